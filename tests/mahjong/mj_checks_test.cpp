// The table's one rule for what a record names, on its own and as the
// mahjong dispatcher, the round start and the table record use it.
#include "mahjong/mj_checks.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/core/engine_log.h"
#include "mahjong/mj_notify_base.h"
#include "tests/mahjong/mj_test_support.h"

namespace {

using mjtest::FakeMjApp;
using mjtest::MiniApp;
using mjtest::PutWord;
using mjtest::RecordInfo;
using mjtest::RecordingTable;

// The file is read afresh on each call, so a caller sees what has been logged up to that moment. A
// file that cannot be opened gives an empty string.
std::string RunLog() {
  std::ifstream in(RunLogPath());
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(MjChecks, RangesOfChairsTilesAndWallIndexes) {
  const MjTableBounds three = MjTableBounds::Of(3, 144);
  EXPECT_TRUE(MjIsChair(2, three));
  EXPECT_FALSE(MjIsChair(3, three));
  EXPECT_FALSE(MjIsChair(-1, three));
  EXPECT_TRUE(MjIsTile(143, three));
  EXPECT_FALSE(MjIsTile(144, three));
  EXPECT_FALSE(MjIsTile(kHiddenTile, three));
  // Values that are not tiles are let in by flag, one flag for each: the hidden flag does not
  // admit kNoTile, and -2, being neither value, fails even with both flags set.
  EXPECT_TRUE(MjIsTile(kHiddenTile, three, MJ_TILE_OR_HIDDEN));
  EXPECT_FALSE(MjIsTile(kNoTile, three, MJ_TILE_OR_HIDDEN));
  EXPECT_TRUE(MjIsTile(kNoTile, three, MJ_TILE_OR_NONE));
  EXPECT_FALSE(MjIsTile(-2, three, MJ_TILE_OR_HIDDEN | MJ_TILE_OR_NONE));
  EXPECT_TRUE(MjIsWallIndex(0, three));
  EXPECT_TRUE(MjIsWallIndex(143, three));
  EXPECT_FALSE(MjIsWallIndex(144, three));
  EXPECT_FALSE(MjIsWallIndex(-1, three));
  // A table that cannot be stands for the largest one.
  const MjTableBounds odd = MjTableBounds::Of(0, 9000);
  // Both arguments are out of range here, 0 chairs and 9000 tiles, and each is replaced by its own
  // maximum.
  EXPECT_EQ(odd.chairs, 4);
  EXPECT_EQ(odd.tiles, kTileIdCount);
}

TEST(MjChecks, TheFirstFailureIsKeptAndLoggedOnce) {
  StartRunLog();
  MjRecordCheck check(229160, MjTableBounds::Of(4, 144));
  EXPECT_TRUE(check.Chair("drawer", 3));
  EXPECT_FALSE(check.WallIndex("wall index", 144));
  // Chair 7 is outside 0..3 as well, but the wall index failed first, so Failure() must go on
  // naming the wall index.
  EXPECT_FALSE(check.Chair("drawer", 7));
  EXPECT_EQ(check.Failure(), "wall index 144 outside 0..143");
  EXPECT_FALSE(check.Passed());
  // The second call is deliberate: asking again must give the same answer without writing a second
  // log line.
  EXPECT_FALSE(check.Passed());
  const std::string log = RunLog();
  EXPECT_NE(log.find("mahjong record 229160: dropped: wall index 144 outside 0..143"), std::string::npos);
  // The first and the last place of the word are the same only if it occurs once; the check above
  // has already ruled out that it is absent.
  EXPECT_EQ(log.find("dropped"), log.rfind("dropped"));
  // A count is clamped into its range with a line of its own.
  MjRecordCheck counts(229580, MjTableBounds{});
  EXPECT_EQ(counts.Clamp("tile count", 40, 32), 32);
  EXPECT_EQ(counts.Clamp("tile count", -3, 32), 0);
  EXPECT_EQ(counts.Clamp("tile count", 5, 32), 5);
  // Clamping is not a failure: 40 became 32 and -3 became 0, yet the record still passes.
  EXPECT_TRUE(counts.Passed());
  EXPECT_NE(RunLog().find("tile count 40 clamped to 32"), std::string::npos);
}

TEST(MjChecks, RoundStartsAndTableRecords) {
  const MjTableBounds bounds = MjTableBounds::Of(3, 144);
  // Builds a start message that is valid at a table of three. The start bytes come from a real
  // MjTableRecord, so the cases below can spoil a field by its byte offset in the record's own
  // layout.
  auto start = [] {
    MjStartMessage m;
    MJ_START_DATA d;
    d.nBanker = 1;
    d.nCurrentChair = 1;
    MjTableRecord r;
    r.SetStartData(d);
    m.startData.assign(r.Data(), r.Data() + mj_layout::kStartDataSize);
    m.handChair = 2;
    m.chairTileCounts = {13, 14, 13, 0};
    m.flowerCounts = {0, 2, 0, 0};
    return m;
  };
  {
    MjRecordCheck check(211040, bounds);
    EXPECT_TRUE(MjCheckStartMessage(check, start()));
  }
  // `what` is both the label of the case and the text the failure must begin with, so it has to
  // follow the wording of the checker.
  struct Case {
    const char* what;
    void (*spoil)(MjStartMessage&);
  };
  // Each row breaks one field of an otherwise valid message. Byte 44 turns the banker from 1 into
  // 3, the first chair beyond 0..2. The last row shows that the fourth chair's flower count is
  // checked even though only three chairs are seated.
  const Case cases[] = {
      {"banker", [](MjStartMessage& m) { m.startData[44] = 3; }},
      {"current chair", [](MjStartMessage& m) { m.startData[52] = 0xFF, m.startData[53] = 0xFF; }},
      {"hand chair", [](MjStartMessage& m) { m.handChair = -1; }},
      {"hand tiles", [](MjStartMessage& m) { m.chairTileCounts[1] = 33; }},
      {"flowers", [](MjStartMessage& m) { m.flowerCounts[3] = 37; }},
  };
  for (const Case& c : cases) {
    MjStartMessage m = start();
    c.spoil(m);
    MjRecordCheck check(211040, bounds);
    EXPECT_FALSE(MjCheckStartMessage(check, m)) << c.what;
    // rfind with position 0 can match only at the start, so this asks whether the failure begins
    // with the field's name.
    EXPECT_EQ(check.Failure().rfind(c.what, 0), 0u) << check.Failure();
  }

  MjTableRecord record;
  MJ_START_DATA d;
  d.nBanker = 2;
  d.nCurrentChair = 0;
  record.SetStartData(d);
  MjTableParts parts = record.Parts();
  parts.pengCounts[1] = 2;
  parts.discardCounts[0] = 36;
  // `parts` is a local value, so an edit reaches the record only through SetParts; the same holds
  // for `d` and SetStartData below.
  record.SetParts(parts);
  {
    MjRecordCheck check(211028, bounds);
    EXPECT_TRUE(MjCheckTableRecord(check, record));
  }
  parts.anGangCounts[2] = 7;
  record.SetParts(parts);
  MjRecordCheck melds(211028, bounds);
  EXPECT_FALSE(MjCheckTableRecord(melds, record));
  // The message says 7, not 9: the two pengs of chair 1 are not added to the seven gangs of chair
  // 2.
  EXPECT_EQ(melds.Failure(), "melds 7 outside 0..6");
  // The melds are made valid again first, so that the refusal below can come only from banker 3 at
  // a table of three.
  parts.anGangCounts[2] = 0;
  record.SetParts(parts);
  d.nBanker = 3;
  record.SetStartData(d);
  MjRecordCheck banker(211028, bounds);
  EXPECT_FALSE(MjCheckTableRecord(banker, record));
}

// The members point at one another, so their order matters: `app` has to exist before `info` and
// `sink` are given its address. A copy would still point into the original.
struct Sink {
  Sink() {
    app.info = &info;
    app.SetTable(&table);
  }
  // The shortest body the rule for `code` accepts, all zero. The code must have a rule, since the
  // result of the lookup is dereferenced unchecked. Zero is a valid tile and a valid wall place,
  // so only the word a test overwrites can cause a drop.
  std::vector<uint8_t> Body(int32_t code) { return std::vector<uint8_t>(FindMjNotifyRule(code)->minLength, 0); }
  MiniApp platform;
  FakeMjApp app;
  RecordInfo info{&app};
  RecordingTable table;
  MjNotifyBase sink{&platform, &app};
};

// The tile and wall words the dispatcher checks, and what each may hold
// besides a tile of the set or a wall place.
struct TileWord {
  int32_t code;
  size_t at;
  bool wallIndex;
  // Read only for tile words; a wall word has no permitted extras in this table.
  uint32_t allow;
};
const TileWord kTileWords[] = {
    {229160, 4, false, MJ_TILE_OR_HIDDEN},  {229160, 8, true, 0},
    {229185, 20, false, MJ_TILE_FACE},      {229185, 24, false, MJ_TILE_OR_HIDDEN},
    {229190, 20, false, MJ_TILE_FACE},      {229190, 28, false, MJ_TILE_OR_HIDDEN},
    {229195, 40, false, MJ_TILE_OR_HIDDEN}, {229195, 44, true, 0},
    {229197, 40, false, MJ_TILE_OR_HIDDEN}, {229197, 44, true, 0},
    {229199, 40, false, MJ_TILE_OR_HIDDEN}, {229199, 44, true, 0},
    {229210, 16, false, MJ_TILE_FACE},      {229210, 20, false, MJ_TILE_OR_HIDDEN | MJ_TILE_OR_NONE},
    {229210, 24, true, 0},
};

TEST(MjChecks, TheDispatcherDropsTilesAndWallIndexesOutsideTheTable) {
  for (const TileWord& w : kTileWords) {
    // 143 is the last tile and wall place of a 144-tile table and 144 the first outside it; the
    // others lie further out or below zero.
    for (int32_t value : {143, 144, 151, -1, -2, 200, 1000}) {
      // A new Sink for each value, so that the number of calls counts this one dispatch.
      Sink s;
      s.table.tileCount = 144;
      std::vector<uint8_t> body = s.Body(w.code);
      PutWord(body, w.at, value);
      bool valid = value >= 0 && value < 144;
      // The extras are taken from MjIsTile itself, so the test demands that the dispatcher and the
      // shared rule agree.
      if (!w.wallIndex) valid = valid || MjIsTile(value, MjTableBounds::Of(4, 144), w.allow);
      const int expected = valid ? 7 : 0;
      EXPECT_EQ(s.sink.Dispatch(w.code, body.data(), body.size()), expected) << w.code << " +" << w.at << " " << value;
      // A dropped record must not reach the table at all, which the return value alone would not
      // show.
      EXPECT_EQ(s.table.calls.size(), valid ? 1u : 0u) << w.code << " +" << w.at << " " << value;
    }
  }
  // A flower without a replacement names no wall place.
  Sink s;
  std::vector<uint8_t> flower = s.Body(229210);
  PutWord(flower, 20, -1);
  // The same -1 at +24 is dropped in the loop above, where the tile at +20 is 0; it passes here
  // because the tile is -1 too.
  PutWord(flower, 24, -1);
  EXPECT_EQ(s.sink.Dispatch(229210, flower.data(), flower.size()), 7);
  // A discarded tile outside the set still reaches the table (its face stays hidden).
  std::vector<uint8_t> discard = s.Body(222170);
  PutWord(discard, 84, 999);
  EXPECT_EQ(s.sink.Dispatch(222170, discard.data(), discard.size()), 7);
  EXPECT_EQ(s.table.discard.tile, 999);
  // A revealed hand's tiles are tiles of the set (or none).
  std::vector<uint8_t> hand(12 + 4 * 2, 0);
  // The count at +8 says two tiles, which follow at +12 and +16. Below, one bad tile in the second
  // place refuses the whole hand.
  PutWord(hand, 8, 2);
  PutWord(hand, 16, -1);
  EXPECT_EQ(s.sink.Dispatch(229580, hand.data(), hand.size()), 7);
  PutWord(hand, 16, 152);
  EXPECT_EQ(s.sink.Dispatch(229580, hand.data(), hand.size()), 0);
}

}  // namespace
