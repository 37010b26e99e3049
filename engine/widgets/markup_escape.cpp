#include "engine/widgets/markup_escape.h"

#include "platform/text.h"

std::string EscapeMarkup(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (plat::IsGbkLead(c) && i + 1 < text.size()) {
      // A two-byte character is copied whole: its second byte is never markup.
      out += text[i];
      out += text[++i];
      continue;
    }
    if (c == 0) break;
    if (c == '#' || c == '<' || c == '>') out += '#';
    out += static_cast<char>(c);
  }
  return out;
}
