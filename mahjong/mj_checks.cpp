/*
 * Tests the chairs, tiles, wall places and counts of a record against the bounds of one table
 * before they are used as indexes. The plain predicates decide; MjRecordCheck wraps them for one
 * record, keeping the text of the first failure and its log state. The functions for whole records
 * run their checks through a caller's MjRecordCheck without stopping at a failure, and leave the
 * logging to its Passed().
 */
#include "mahjong/mj_checks.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "engine/core/drop_log.h"

namespace {

// The most tiles a table's pool holds.
constexpr int32_t kMostTiles = 168;
// Tiles a chair's hand may hold in a round start or a table record.
constexpr int32_t kMostHandTiles = kTileListSize;

}  // namespace

// Each value is judged on its own: Of(3, 200) keeps the 3 chairs, but 200 is above 168 and becomes
// kTileIdCount.
MjTableBounds MjTableBounds::Of(int32_t chairCount, int32_t tileCount) {
  MjTableBounds b;
  b.chairs = chairCount >= 1 && chairCount <= kMjMaxChairs ? chairCount : kMjMaxChairs;
  b.tiles = tileCount >= 1 && tileCount <= kMostTiles ? tileCount : kTileIdCount;
  return b;
}

bool MjIsChair(int32_t chair, const MjTableBounds& bounds) { return chair >= 0 && chair < bounds.chairs; }

bool MjIsTile(TileId id, const MjTableBounds& bounds, uint32_t allow) {
  if (id >= 0 && id < bounds.tiles) return true;
  if (id == kHiddenTile && (allow & MJ_TILE_OR_HIDDEN)) return true;
  return id == kNoTile && (allow & MJ_TILE_OR_NONE);
}

bool MjIsWallIndex(int32_t index, const MjTableBounds& bounds) { return index >= 0 && index < bounds.tiles; }

void MjLogRecord(int32_t code, const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  // vsnprintf cuts a longer text to 511 characters and still ends it with a zero.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // At most one line a code a second: a flood of bad records folds.
  WriteDropRunLog(code, "mahjong record %d: %s", code, text);
}

bool MjRecordCheck::Fail(const char* field, int64_t value, int64_t low, int64_t high) {
  // Later failures leave the first text alone, so the log names the field that failed first. The
  // result is false either way, which lets callers write "test || Fail(...)".
  if (failure_.empty()) {
    char text[200];
    std::snprintf(text, sizeof text, "%s %lld outside %lld..%lld", field, static_cast<long long>(value),
                  static_cast<long long>(low), static_cast<long long>(high));
    failure_ = text;
  }
  return false;
}

bool MjRecordCheck::Chair(const char* field, int32_t chair, bool mayBeNobody) {
  if (MjIsChair(chair, bounds_) || (mayBeNobody && chair == -1)) return true;
  // The logged range follows the rule applied: with 4 chairs, chair 5 gives "5 outside 0..3", or
  // "-1..3" where nobody is allowed.
  return Fail(field, chair, mayBeNobody ? -1 : 0, bounds_.chairs - 1);
}

bool MjRecordCheck::Tile(const char* field, TileId id, uint32_t allow) {
  if (MjIsTile(id, bounds_, allow)) return true;
  // The longer name, with the extra values allowed, is built only while Fail would still keep it.
  if (failure_.empty()) {
    char name[120];
    std::snprintf(name, sizeof name, "%s (tile%s%s)", field, allow & MJ_TILE_OR_HIDDEN ? ", 200" : "",
                  allow & MJ_TILE_OR_NONE ? ", -1" : "");
    return Fail(name, id, 0, bounds_.tiles - 1);
  }
  return false;
}

bool MjRecordCheck::WallIndex(const char* field, int32_t index) {
  return MjIsWallIndex(index, bounds_) || Fail(field, index, 0, bounds_.tiles - 1);
}

bool MjRecordCheck::Count(const char* field, int32_t count, int32_t most) {
  return (count >= 0 && count <= most) || Fail(field, count, 0, most);
}

int32_t MjRecordCheck::Clamp(const char* field, int32_t count, int32_t most) {
  // Raising a negative most to 0 keeps the range valid, since std::clamp needs low <= high. With
  // most 36, 40 becomes 36 and -3 becomes 0. Unlike Count, this sets no failure, so the record can
  // still pass.
  const int32_t clamped = std::clamp(count, 0, std::max(most, 0));
  if (clamped != count) MjLogRecord(code_, "%s %d clamped to %d", field, count, clamped);
  return clamped;
}

bool MjRecordCheck::Passed() {
  if (failure_.empty()) return true;
  if (!logged_) MjLogRecord(code_, "dropped: %s", failure_.c_str());
  logged_ = true;
  return false;
}

bool MjCheckStartData(MjRecordCheck& check, const MJ_START_DATA& start) {
  check.Chair("banker", start.nBanker);
  check.Chair("current chair", start.nCurrentChair);
  // Answers for everything checked so far, so an earlier failure on the same check object also
  // makes this false.
  return check.Failure().empty();
}

bool MjCheckStartMessage(MjRecordCheck& check, const MjStartMessage& start) {
  MjCheckStartData(check, start.Start());
  check.Chair("hand chair", start.handChair);
  for (size_t c = 0; c < start.chairTileCounts.size(); ++c)
    check.Count("hand tiles", start.chairTileCounts[c], kMostHandTiles);
  for (size_t c = 0; c < start.flowerCounts.size(); ++c)
    check.Count("flowers", start.flowerCounts[c], kMjRowTiles);
  return check.Failure().empty();
}

bool MjCheckTableRecord(MjRecordCheck& check, const MjTableRecord& record) {
  MjCheckStartData(check, record.StartData());
  const MjTableParts p = record.Parts();
  for (const std::vector<int32_t>* melds :
       {&p.pengCounts, &p.chiCounts, &p.gangCounts, &p.anGangCounts, &p.addedGangCounts})
    for (int32_t n : *melds) check.Count("melds", n, kMjMeldsPerChair);
  for (int32_t n : p.discardCounts) check.Count("discards", n, kMjRowTiles);
  for (int32_t n : p.flowerCounts) check.Count("flowers", n, kMjRowTiles);
  for (int32_t n : p.chairTileCounts) check.Count("hand tiles", n, kMostHandTiles);
  return check.Failure().empty();
}
