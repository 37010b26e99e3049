#include "mahjong/mj_restore.h"

#include <cstdio>

#include "platform/byte_reader.h"

namespace {

namespace tr = mj_table_record;

// The meld blocks of the record in MjMeldList order.
constexpr size_t kMeldBlockStart[MJ_MELD_LISTS] = {tr::kPengMelds, tr::kChiMelds, tr::kGangMelds, tr::kAnGangMelds,
                                                   tr::kAddedGangMelds};
const char* const kMeldListName[MJ_MELD_LISTS] = {"peng", "chi", "gang", "concealed gang", "added gang"};

std::string Say(const char* format, int a, int b = 0, int c = 0) {
  char text[160];
  std::snprintf(text, sizeof text, format, a, b, c);
  return text;
}

int32_t WordAt(plat::ByteReader& r, size_t offset) {
  r.Seek(offset);
  return r.I32();
}

// A list of 36 ids with its count: the ids before the count or the first -1.
bool ReadIdList(plat::ByteReader& r, size_t listAt, size_t countAt, int chair, int32_t tileCount, const char* what,
                std::array<TileId, tr::kRowLength>& ids, int32_t& count, std::string& why) {
  const int32_t stated = WordAt(r, countAt + 4 * static_cast<size_t>(chair));
  if (stated < 0 || stated > static_cast<int32_t>(tr::kRowLength)) {
    why = std::string("chair ") + std::to_string(chair) + " states " + std::to_string(stated) + " " + what +
          " entries (0-36)";
    return false;
  }
  ids.fill(kNoTile);
  count = 0;
  r.Seek(listAt + 4 * tr::kRowLength * static_cast<size_t>(chair));
  for (int32_t i = 0; i < stated; ++i) {
    const TileId id = r.I32();
    if (id == kNoTile) break;
    if (id < 0 || id >= tileCount) {
      why = std::string("chair ") + std::to_string(chair) + " " + what + " " + std::to_string(i) + " is tile " +
            std::to_string(id);
      return false;
    }
    ids[static_cast<size_t>(count++)] = id;
  }
  return true;
}

bool ValidTile(TileId id, int32_t tileCount) { return id >= 0 && id < tileCount; }

}  // namespace

bool MjReadTableLists(const uint8_t* record, size_t size, int32_t tileCount, int32_t playerCount, MjTableLists& out,
                      std::string& why) {
  out = MjTableLists{};
  if (!record || size < tr::kSize) {
    why = Say("the table record holds %d of %d bytes", record ? static_cast<int>(size) : 0,
              static_cast<int>(tr::kSize));
    return false;
  }
  if (tileCount <= 0 || tileCount > 168 || playerCount <= 0 || playerCount > kMjMaxChairs) {
    why = Say("a table of %d tiles and %d chairs", tileCount, playerCount);
    return false;
  }
  plat::ByteReader r(record, tr::kSize);
  out.wallTail = WordAt(r, offsetof(MJ_START_DATA, nWallTail));
  out.wallHead = WordAt(r, offsetof(MJ_START_DATA, nWallHead));
  out.tailDraws = WordAt(r, offsetof(MJ_START_DATA, nTailDraws));
  out.jokerIndex = WordAt(r, offsetof(MJ_START_DATA, nJokerNO));
  out.flipped = WordAt(r, offsetof(MJ_START_DATA, nFanID));
  if (out.wallTail < 0 || out.wallTail >= tileCount || out.wallHead < 0 || out.wallHead >= tileCount) {
    why = Say("wall break %d or head %d outside a wall of %d", out.wallTail, out.wallHead, tileCount);
    return false;
  }
  if (out.tailDraws < 0 || out.tailDraws > tileCount) {
    why = Say("%d tiles drawn at the tail of a wall of %d", out.tailDraws, tileCount);
    return false;
  }
  if (out.flipped != kNoTile && (!ValidTile(out.flipped, tileCount) || !ValidTile(out.jokerIndex, tileCount))) {
    why = Say("turned-up tile %d at wall index %d", out.flipped, out.jokerIndex);
    return false;
  }
  if (out.flipped == kNoTile) out.jokerIndex = -1;

  for (int chair = 0; chair < playerCount; ++chair) {
    MjChairLists& c = out.chairs[static_cast<size_t>(chair)];
    if (!ReadIdList(r, tr::kDiscards, tr::kDiscardCounts, chair, tileCount, "discard", c.discards, c.discardCount,
                    why) ||
        !ReadIdList(r, tr::kFlowers, tr::kFlowerCounts, chair, tileCount, "flower", c.flowers, c.flowerCount, why))
      return false;
    for (int list = 0; list < MJ_MELD_LISTS; ++list) {
      const size_t block = kMeldBlockStart[list];
      const int32_t count = WordAt(r, block + tr::kMeldCounts + 4 * static_cast<size_t>(chair));
      if (count < 0 || count > static_cast<int32_t>(tr::kMeldsPerChair)) {
        why = std::string("chair ") + std::to_string(chair) + " states " + std::to_string(count) + " " +
              kMeldListName[list] + " melds (0-6)";
        return false;
      }
      c.meldCounts[static_cast<size_t>(list)] = count;
      r.Seek(block + sizeof(MjMeldRecord) * tr::kMeldsPerChair * static_cast<size_t>(chair));
      // Pengs and chis hold two own tiles and the claimed one; gangs three
      // and the fourth. A concealed gang of another chair may hide its tiles.
      const int key = list == MJ_MELDS_PENG || list == MJ_MELDS_CHI ? 2 : 3;
      for (int32_t m = 0; m < count; ++m) {
        MjMeldRecord& rec = c.melds[static_cast<size_t>(list)][static_cast<size_t>(m)];
        for (int32_t& t : rec.tiles) t = r.I32();
        rec.fromChair = r.I32();
        for (int32_t& w : rec.reserved) w = r.I32();
        for (int k = 0; k <= key; ++k) {
          const TileId t = rec.tiles[k];
          const bool hiddenAllowed = list == MJ_MELDS_AN_GANG;
          if (ValidTile(t, tileCount) || (hiddenAllowed && t == kHiddenTile)) continue;
          why = std::string("chair ") + std::to_string(chair) + " " + kMeldListName[list] + " " + std::to_string(m) +
                " holds tile " + std::to_string(t);
          return false;
        }
        if (rec.fromChair < -1 || rec.fromChair >= playerCount) {
          why = std::string("chair ") + std::to_string(chair) + " " + kMeldListName[list] + " " + std::to_string(m) +
                " comes from chair " + std::to_string(rec.fromChair);
          return false;
        }
      }
    }
  }
  if (!r.Ok()) {
    why = "the table record ends early";
    return false;
  }
  return true;
}
