#include "game/game_records.h"
#include "platform/text.h"

std::vector<std::string> SplitFanNames(const std::string& text) {
  std::vector<std::string> names(game_end::kMaxFans);
  // A GBK trail byte may be 0x7C: only a "|" outside a pair splits.
  int index = 0;
  for (size_t i = 0; i < text.size() && index < game_end::kMaxFans; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '|') {
      ++index;
      continue;
    }
    names[index] += text[i];
    if (plat::IsGbkLead(c) && i + 1 < text.size()) names[index] += text[++i];
  }
  return names;
}

std::vector<std::string> GameEndRecord::FanNames() const {
  plat::ByteReader r(bytes.data(), bytes.size());
  (void)r.Seek(game_end::kFanNames);
  return SplitFanNames(r.FixedText(game_end::kFanNamesSize));  // ends at the first zero
}
