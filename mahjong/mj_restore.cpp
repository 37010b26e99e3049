/*
 * Turns a raw table record into an MjTableLists that can be indexed without further range checks.
 * MjReadTableLists checks the table's size first, because the later limits are built from it, then
 * the wall words, then each chair's discards, flowers and melds. ReadIdList handles the flat id
 * rows, while melds are decoded by the record itself and then checked tile by tile. The first bad
 * value stops the run with its reason in `why`, so lists filled before it may already be in `out`.
 */
#include "mahjong/mj_restore.h"

#include <cstdio>

#include "mahjong/mj_checks.h"

namespace {

// Indexed by MjMeldList, so the order must match that enum; the names appear only in failure
// reasons.
const char* const kMeldListName[MJ_MELD_LISTS] = {"peng", "chi", "gang", "concealed gang", "added gang"};

// Callers may use fewer than three %d: the zeros passed for the rest are ignored by snprintf. Text
// beyond 159 characters is cut, not overrun.
std::string Say(const char* format, int a, int b = 0, int c = 0) {
  char text[160];
  std::snprintf(text, sizeof text, format, a, b, c);
  return text;
}

// One chair's row of 36 ids with its count: the ids before the count or
// the first -1.
bool ReadIdList(const std::vector<TileId>& rows, const std::vector<int32_t>& counts, int chair, int32_t tileCount,
                const char* what, std::array<TileId, kMjRowTiles>& ids, int32_t& count, std::string& why) {
  // The count is checked before it bounds the loop below, which keeps the reads inside this
  // chair's row and the writes inside `ids`.
  const int32_t stated = counts[static_cast<size_t>(chair)];
  if (stated < 0 || stated > kMjRowTiles) {
    why = std::string("chair ") + std::to_string(chair) + " states " + std::to_string(stated) + " " + what +
          " entries (0-36)";
    return false;
  }
  ids.fill(kNoTile);
  count = 0;
  // All chairs share one flat array: with 36 ids a row, chair 2 starts at index 72.
  const size_t row = static_cast<size_t>(chair) * kMjRowTiles;
  for (int32_t i = 0; i < stated; ++i) {
    const TileId id = rows[row + static_cast<size_t>(i)];
    // An early -1 ends the list without failing: a stated count of 5 with ids 7, 12, -1 gives a
    // count of 2, and the rest stays kNoTile.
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

bool ValidTile(TileId id, int32_t tileCount) { return MjIsTile(id, MjTableBounds::Of(kMjMaxChairs, tileCount)); }

// The meld counts of a list, one per chair.
const std::vector<int32_t>& MeldCounts(const MjTableParts& s, int list) {
  // The default covers MJ_MELDS_ADDED_GANG; the caller's loop passes only 0 to 4.
  switch (list) {
    case MJ_MELDS_PENG: return s.pengCounts;
    case MJ_MELDS_CHI: return s.chiCounts;
    case MJ_MELDS_GANG: return s.gangCounts;
    case MJ_MELDS_AN_GANG: return s.anGangCounts;
    default: return s.addedGangCounts;
  }
}

}  // namespace

bool MjReadTableLists(const MjTableRecord& record, int32_t tileCount, int32_t playerCount, MjTableLists& out,
                      std::string& why) {
  out = MjTableLists{};
  if (tileCount <= 0 || tileCount > 168 || playerCount <= 0 || playerCount > kMjMaxChairs) {
    why = Say("a table of %d tiles and %d chairs", tileCount, playerCount);
    return false;
  }
  const MJ_START_DATA start = record.StartData();
  const MjTableParts parts = record.Parts();
  out.wallTail = start.nWallTail;
  out.wallHead = start.nWallHead;
  out.tailDraws = start.nTailDraws;
  out.jokerIndex = start.nJokerNO;
  out.flipped = start.nFanID;
  // These two are positions in the wall, so tileCount itself is already out of range. tailDraws
  // below is an amount and may equal tileCount.
  if (out.wallTail < 0 || out.wallTail >= tileCount || out.wallHead < 0 || out.wallHead >= tileCount) {
    why = Say("wall break %d or head %d outside a wall of %d", out.wallTail, out.wallHead, tileCount);
    return false;
  }
  if (out.tailDraws < 0 || out.tailDraws > tileCount) {
    why = Say("%d tiles drawn at the tail of a wall of %d", out.tailDraws, tileCount);
    return false;
  }
  // Without a turned-up tile the joker index is not checked at all, which is why it is set to -1
  // just below instead of keeping the record's value.
  if (out.flipped != kNoTile && (!ValidTile(out.flipped, tileCount) || !ValidTile(out.jokerIndex, tileCount))) {
    why = Say("turned-up tile %d at wall index %d", out.flipped, out.jokerIndex);
    return false;
  }
  if (out.flipped == kNoTile) out.jokerIndex = -1;

  for (int chair = 0; chair < playerCount; ++chair) {
    MjChairLists& c = out.chairs[static_cast<size_t>(chair)];
    if (!ReadIdList(parts.discards, parts.discardCounts, chair, tileCount, "discard", c.discards, c.discardCount,
                    why) ||
        !ReadIdList(parts.flowers, parts.flowerCounts, chair, tileCount, "flower", c.flowers, c.flowerCount, why))
      return false;
    for (int list = 0; list < MJ_MELD_LISTS; ++list) {
      const int32_t count = MeldCounts(parts, list)[static_cast<size_t>(chair)];
      std::vector<MjMeldRecord> melds;
      // Melds gets the count as the record states it; the count is stored and used as a loop bound
      // only after this call succeeds.
      if (layout::Result r = record.Melds(list, chair, count, melds); !r) {
        why = std::string("chair ") + std::to_string(chair) + " states " + std::to_string(count) + " " +
              kMeldListName[list] + " melds (0-6)";
        return false;
      }
      c.meldCounts[static_cast<size_t>(list)] = count;
      // Pengs and chis hold two own tiles and the claimed one; gangs three
      // and the fourth. A concealed gang of another chair may hide its tiles.
      const int key = list == MJ_MELDS_PENG || list == MJ_MELDS_CHI ? 2 : 3;
      for (int32_t m = 0; m < count; ++m) {
        MjMeldRecord& rec = c.melds[static_cast<size_t>(list)][static_cast<size_t>(m)];
        rec = melds[static_cast<size_t>(m)];
        // The bound is inclusive: a peng or chi has tiles 0 to 2 checked, a gang tiles 0 to 3.
        for (int k = 0; k <= key; ++k) {
          const TileId t = rec.tiles[static_cast<size_t>(k)];
          const bool hiddenAllowed = list == MJ_MELDS_AN_GANG;
          if (ValidTile(t, tileCount) || (hiddenAllowed && t == kHiddenTile)) continue;
          why = std::string("chair ") + std::to_string(chair) + " " + kMeldListName[list] + " " + std::to_string(m) +
                " holds tile " + std::to_string(t);
          return false;
        }
        // -1 is accepted beside the real seats: with four players, -1 to 3 pass and 4 fails.
        if (rec.fromChair < -1 || rec.fromChair >= playerCount) {
          why = std::string("chair ") + std::to_string(chair) + " " + kMeldListName[list] + " " + std::to_string(m) +
                " comes from chair " + std::to_string(rec.fromChair);
          return false;
        }
      }
    }
  }
  return true;
}
