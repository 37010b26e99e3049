/*
 * Turns the kept bytes of the mahjong records into structs through their layouts, and back. Each
 * read builds a new copy, so a change reaches the table record only through a setter. The table
 * record's buffer stays at kSize bytes, which the fixed offsets rely on.
 */
#include "mahjong/mj_records.h"

#include <algorithm>

#include "platform/text.h"

MJ_START_DATA MjStartMessage::Start() const {
  MJ_START_DATA d;
  (void)mj_layout::kStartData.Read(startData, d);
  return d;
}

// Added in 64 bits: 2000000000 twice gives 2147483647, not a negative number.
int32_t GameEndRecord::SilverTotal(int chair) const {
  const int64_t sum = int64_t{Column(silver, chair)} + Column(silver2, chair);
  return static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

// Chair 2, tile 5 is entry 2 * 32 + 5 = 69. The hand count is not consulted.
TileId GameEndRecord::HandTile(int chair, int i) const {
  if (!IsChair(chair) || i < 0 || i >= kTileListSize) return kNoTile;
  const size_t at = static_cast<size_t>(chair) * kTileListSize + static_cast<size_t>(i);
  return at < hands.size() ? hands[at] : kNoTile;
}

// "A||B" gives "A", an empty name and "B"; text after the 48th separator is dropped.
std::vector<std::string> GameEndRecord::FanNames() const {
  std::vector<std::string> names(kMaxFans);
  // Split at "|" outside two-byte characters (a GBK trail byte may be 0x7C).
  size_t index = 0;
  for (size_t i = 0; i < fanNames.size() && index < names.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(fanNames[i]);
    if (c == '|') {
      ++index;
      continue;
    }
    names[index] += fanNames[i];
    if (plat::IsGbkLead(c) && i + 1 < fanNames.size()) names[index] += fanNames[++i];
  }
  return names;
}

// The old bytes are zeroed before the copy, so the body must not point into this record.
void MjTableRecord::Assign(const uint8_t* body, size_t length) {
  const size_t n = body ? std::min(length, kSize) : 0;
  bytes_.assign(kSize, 0);
  std::copy(body, body + n, bytes_.begin());
}

MJ_START_DATA MjTableRecord::StartData() const {
  MJ_START_DATA d;
  (void)mj_layout::kStartData.Read(bytes_, d);
  return d;
}

void MjTableRecord::SetStartData(const MJ_START_DATA& start) { mj_layout::kStartData.WriteInto(bytes_, start); }

// Unlike Assign, a shorter start leaves the remaining old bytes in place.
void MjTableRecord::SetStartBytes(const std::vector<uint8_t>& start) {
  std::copy_n(start.begin(), std::min(start.size(), mj_layout::kStartDataSize), bytes_.begin());
}

MjTableParts MjTableRecord::Parts() const {
  MjTableParts s;
  (void)mj_layout::kTableParts.Read(bytes_, s);
  return s;
}

void MjTableRecord::SetParts(const MjTableParts& parts) { mj_layout::kTableParts.WriteInto(bytes_, parts); }

layout::Result MjTableRecord::Melds(int list, int chair, int32_t count, std::vector<MjMeldRecord>& out) const {
  constexpr int kLists = sizeof(mj_layout::kMeldBlocks) / sizeof(mj_layout::kMeldBlocks[0]);
  // Checked first, because MeldEntries indexes kMeldBlocks unchecked. List 1, chair 2 starts at
  // 884 + 28 * 6 * 2 = 1220.
  if (list < 0 || list >= kLists) return layout::Result::BadCount(list, kLists - 1);
  if (chair < 0 || chair >= kMjMaxChairs) return layout::Result::BadCount(chair, kMjMaxChairs - 1);
  return mj_layout::MeldEntries(list, chair).Read(bytes_.data(), bytes_.size(), count, out);
}
