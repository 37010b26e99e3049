#pragma once
// The one rule by which the mahjong layer checks what a server record names
// before anything at the table is indexed with it:
//   - a chair is one of the table's n chairs (each has a view); a giver may
//     be nobody (-1) where the record allows it;
//   - a tile id is one of the table's T tiles; 200 (a face-down tile) and
//     -1 (no tile) only where the record allows them;
//   - a wall index is one of the wall's T places;
//   - a count is at most what its array and the body hold: a notification's
//     count is clamped (with a log line), a round start's or a table
//     record's count outside its range refuses the record.
// The mahjong dispatcher, the game's handlers and the readers of the round
// start and of the table record all check through it. A record that fails
// is logged once, with the field and its range, and dropped.
#include <cstdint>
#include <string>

#include "mahjong/mj_records.h"
#include "mahjong/mj_tiles.h"

// The table a record is checked against: its chairs and its tile set.
struct MjTableBounds {
  int32_t chairs = kMjMaxChairs;
  int32_t tiles = kTileIdCount;
  // Bounds from the application's chair count and the table's tile count;
  // a value outside what a table can be (1-4 chairs, 1-168 tiles) stands
  // for the largest table.
  static MjTableBounds Of(int32_t chairCount, int32_t tileCount);
};

// What a tile field may hold besides a tile of the set.
enum MjTileAllow : uint32_t {
  MJ_TILE_FACE = 0,        // only a tile of the set
  MJ_TILE_OR_HIDDEN = 0x1,  // or 200, a face-down tile
  MJ_TILE_OR_NONE = 0x2,    // or -1, no tile
};

bool MjIsChair(int32_t chair, const MjTableBounds& bounds);
bool MjIsTile(TileId id, const MjTableBounds& bounds, uint32_t allow = MJ_TILE_FACE);
bool MjIsWallIndex(int32_t index, const MjTableBounds& bounds);

// The log line of a record dropped or a count clamped (code, then the
// text), through the drop log: at most one line a code a second.
void MjLogRecord(int32_t code, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The checks of one record: each names its field, the first failure is
// kept, and Passed() logs it once.
//
//   MjRecordCheck check(229160, bounds);
//   check.Chair("chair", n.chair);
//   check.Tile("tile", n.tile, MJ_TILE_OR_HIDDEN);
//   check.WallIndex("wall index", n.wallIndex);
//   if (!check.Passed()) return 0;
class MjRecordCheck {
 public:
  MjRecordCheck(int32_t code, const MjTableBounds& bounds) : code_(code), bounds_(bounds) {}

  const MjTableBounds& Bounds() const { return bounds_; }
  // Each answers whether its value passed.
  bool Chair(const char* field, int32_t chair, bool mayBeNobody = false);
  bool Tile(const char* field, TileId id, uint32_t allow = MJ_TILE_FACE);
  bool WallIndex(const char* field, int32_t index);
  // A count that must lie in 0..most (a record's own count).
  bool Count(const char* field, int32_t count, int32_t most);
  // A count brought into 0..most, logged when it changes.
  int32_t Clamp(const char* field, int32_t count, int32_t most);

  // True when every check passed; else logs the first failure and the drop.
  bool Passed();
  // The first failure's text, empty while none.
  const std::string& Failure() const { return failure_; }

 private:
  bool Fail(const char* field, int64_t value, int64_t low, int64_t high);

  int32_t code_;
  MjTableBounds bounds_;
  std::string failure_;
  bool logged_ = false;
};

// The round start (211040, and the end of the table data): its banker,
// current and hand chairs, the tiles in each chair's hand (0-32) and the
// flowers of each chair (0-36).
bool MjCheckStartMessage(MjRecordCheck& check, const MjStartMessage& start);
// The start data's chairs: the banker and the chair to act.
bool MjCheckStartData(MjRecordCheck& check, const MJ_START_DATA& start);
// The table record's counts (melds 0-6 per list, discards and flowers 0-36,
// hand tiles 0-32, per chair) and its start data's chairs. Its lists and
// the wall are read and checked by MjReadTableLists (mj_restore.h).
bool MjCheckTableRecord(MjRecordCheck& check, const MjTableRecord& record);
