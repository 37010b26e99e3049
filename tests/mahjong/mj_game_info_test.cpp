/*
 * Checks the seat arithmetic that turns chairs into places on the screen, and the accessors that
 * read a round's values out of the raw table record. The seat cases are tables of questions and
 * answers, and one helper runs the rows for the ring's current number of players. The record tests
 * write words at byte offsets with Put, then read them through the named accessors or back through
 * RecordWord. All of it works on RecordInfo, whose flags can also take its records away, and on
 * FakeMjApp, which supplies the own chair, nicknames and screen size.
 */
#include "mahjong/mj_game_info.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "tests/mahjong/mj_test_support.h"

namespace {

using mjtest::FakeMjApp;
using mjtest::RecordInfo;

// The seat ring's answers for a number of players and an own chair (-1:
// not known yet), as tables of cases.
using SeatQuery = int (MjGameInfoBase::*)(int);
// Pointers to member functions let one table hold questions for different queries; a new query of
// the same shape needs only a constant and its rows.
constexpr SeatQuery kChairToView = &MjGameInfoBase::ChairToView;
constexpr SeatQuery kViewToChair = &MjGameInfoBase::ViewToChair;
constexpr SeatQuery kNextView = &MjGameInfoBase::NextView;
constexpr SeatQuery kPrevView = &MjGameInfoBase::PrevView;
constexpr SeatQuery kNextChair = &MjGameInfoBase::NextChair;
constexpr SeatQuery kPrevChair = &MjGameInfoBase::PrevChair;
constexpr SeatQuery kOppositeChair = &MjGameInfoBase::OppositeChair;
// The rows of one query under one setting. `players` selects the rows for a ring, and `ownChair`
// is given to the app before they are asked.
struct SeatAnswers {
  int players, ownChair;
  SeatQuery query;
  std::vector<std::pair<int, int>> answers;  // asked, answer
};
// The own chair sits at view 3 and the views count on from it. With four players and own chair 2,
// chair 3 is view 0, chair 0 view 1, chair 1 view 2 and chair 2 view 3. With three players view 1,
// the opposite place, is left out, so going forward from view 0 leads to 2, then 3, then 0.
// Without an own chair the answer is -1.
const SeatAnswers kSeats[] = {
    // Own chair 2: chair 3 is the next view, 0 the opposite, 1 the previous;
    // chairs from bodies outside the table have no view.
    {4, 2, kChairToView, {{2, 3}, {3, 0}, {0, 1}, {1, 2}, {-1, -1}, {4, -1}, {200, -1}}},
    {4, 2, kViewToChair, {{1, 0}, {3, 2}, {0, 3}, {2, 1}, {4, -1}}},
    {4, -1, kChairToView, {{0, -1}}},
    {4, -1, kViewToChair, {{3, -1}}},
    {4, 2, kNextChair, {{3, 0}}},
    {4, 2, kPrevChair, {{0, 3}}},
    {4, 2, kOppositeChair, {{3, 1}}},
    // The previous chair before the opposite one; chair 3 is not seated, but
    // it is the opposite chair of 1.
    {3, 0, kChairToView, {{1, 0}, {2, 2}, {3, -1}}},
    {3, 1, kChairToView, {{3, 1}}},
    {3, 0, kNextView, {{0, 2}, {1, 2}, {2, 3}, {3, 0}}},
    {3, 0, kPrevView, {{2, 0}, {0, 3}}},
    {3, 0, kNextChair, {{2, 0}}},
    {3, 0, kPrevChair, {{0, 2}}},
};

// The queries that answer two views through their outputs: what the
// outputs hold before the call, and after it (unchanged where the view has
// no answer).
using ViewPairQuery = void (MjGameInfoBase::*)(int view, int& first, int& second);
constexpr ViewPairQuery kNeighbours = &MjGameInfoBase::GetNeighbourViews;
constexpr ViewPairQuery kSides = &MjGameInfoBase::GetSideViews;
// The values before the call matter because some queries leave their outputs alone; 9 is no view,
// so a 9 left over shows at once.
struct ViewPair {
  int view, firstBefore, secondBefore, first, second;
};
struct ViewPairAnswers {
  int players, ownChair;
  ViewPairQuery query;
  std::vector<ViewPair> answers;
};
// View 3 with three players shows both rules at once. It has no sides, so the 1 and 4 put in stay,
// but the exchange still applies to a first output of 1 and they come back as 4 and 1. With five
// players the outputs are not left alone but set to -1.
const ViewPairAnswers kViewPairs[] = {
    // There is no view 7, and the own view has no sides.
    {4, 2, kNeighbours, {{0, 9, 9, 1, 3}, {2, 9, 9, 1, 3}, {1, 9, 9, 0, 2}, {3, 9, 9, 0, 2}, {7, 9, 8, 9, 8}}},
    {4, 2, kSides, {{0, 9, 9, 2, 1}, {1, 9, 9, 0, 2}, {2, 9, 9, 0, 1}, {3, 5, 6, 5, 6}}},
    {3, 0, kNeighbours, {{0, 9, 9, 2, 3}, {1, 9, 9, 0, 2}, {3, 9, 9, 0, 2}, {2, 9, 9, 0, 3}}},
    // Side views with three players: a first output of 1 is exchanged.
    {3, 0, kSides, {{0, 9, 9, 2, 1}, {1, 9, 9, 0, 2}, {2, 9, 9, 0, 1}, {3, 1, 4, 4, 1}}},
    // A count the ring does not know.
    {5, 0, kNeighbours, {{0, 4, 1, -1, -1}}},
};

// Asks the ring every case of its number of players, each with its own
// chair.
void ExpectSeatCases(RecordInfo& ring, FakeMjApp& app) {
  // Counts the questions, since a number of players without any rows would skip everything and
  // pass without testing anything. The caller sets playerCount beforehand; app.chair is left at
  // the value of the last row used.
  int asked = 0;
  for (const SeatAnswers& g : kSeats) {
    if (g.players != ring.playerCount) continue;
    app.chair = g.ownChair;
    for (const auto& [question, answer] : g.answers) {
      ++asked;
      // The difference of the two addresses is the row's index in the table, which identifies a
      // failing row that has no name.
      EXPECT_EQ((ring.*g.query)(question), answer)
          << "table row " << (&g - kSeats) << ": asked " << question << " with own chair " << g.ownChair;
    }
  }
  for (const ViewPairAnswers& g : kViewPairs) {
    if (g.players != ring.playerCount) continue;
    app.chair = g.ownChair;
    const char* what = g.query == kNeighbours ? "neighbours of view " : "sides of view ";
    for (const ViewPair& c : g.answers) {
      ++asked;
      int first = c.firstBefore, second = c.secondBefore;
      (ring.*g.query)(c.view, first, second);
      EXPECT_EQ(first, c.first) << what << c.view << " among " << g.players;
      EXPECT_EQ(second, c.second) << what << c.view << " among " << g.players;
    }
  }
  EXPECT_GT(asked, 0) << ring.playerCount;
}

TEST(SeatRing, FourPlayers) {
  FakeMjApp app;
  RecordInfo ring(&app);
  ExpectSeatCases(ring, app);
  // The tables have left another own chair behind, so it is set again; ChairToView and ViewToChair
  // depend on it.
  app.chair = 2;
  for (int v = 0; v < 4; ++v) {
    EXPECT_EQ(ring.NextView(v), (v + 1) % 4);
    EXPECT_EQ(ring.PrevView(v), (v + 3) % 4);
    EXPECT_EQ(ring.OppositeView(v), (v + 2) % 4);
    // Going to a chair and back must return the same view, so the two conversions are inverses for
    // the four seated chairs.
    EXPECT_EQ(ring.ChairToView(ring.ViewToChair(v)), v);
  }
}

TEST(SeatRing, ThreePlayers) {
  FakeMjApp app;
  RecordInfo ring(&app);
  ring.playerCount = 3;
  ExpectSeatCases(ring, app);
  // Five is a count the ring does not support; the one row for it asks for neighbours and expects
  // -1 twice.
  ring.playerCount = 5;
  ExpectSeatCases(ring, app);
}

TEST(MjGameInfo, StartDataAtItsOffsets) {
  FakeMjApp app;
  RecordInfo info(&app);
  struct Field {
    size_t offset;
    int32_t value;
    // A plain function pointer is enough, because the lambdas capture nothing.
    int32_t (*read)(RecordInfo&);
  };
  const Field fields[] = {
      {32, 7, [](RecordInfo& i) { return i.GetBoutCount(); }},
      {36, 100, [](RecordInfo& i) { return i.GetBaseSilver(); }},
      {40, 20, [](RecordInfo& i) { return i.GetBaseScore(); }},
      {44, 3, [](RecordInfo& i) { return i.GetBankerChair(); }},
      {48, 48, [](RecordInfo& i) { return i.GetWord48(); }},
      {52, 2, [](RecordInfo& i) { return i.GetCurrentChair(); }},
      {56, 0x501, [](RecordInfo& i) { return i.GetStatus(); }},
      {60, 0x2D, [](RecordInfo& i) { return i.GetActionFlags(); }},
      {72, 15, [](RecordInfo& i) { return i.GetThrowWait(); }},
      {76, 76, [](RecordInfo& i) { return i.GetWord76(); }},
      {88, 88, [](RecordInfo& i) { return i.GetWord88(); }},
      {108, 1, [](RecordInfo& i) { return i.GetWord108(); }},
      {128, 120, [](RecordInfo& i) { return i.GetWallTail(); }},
      {132, 17, [](RecordInfo& i) { return i.GetJokerIndex(); }},
      {136, 40, [](RecordInfo& i) { return i.GetWildTileA(); }},
      {140, 41, [](RecordInfo& i) { return i.GetWildTileB(); }},
      {144, 39, [](RecordInfo& i) { return i.GetFlippedTile(); }},
      {148, 5, [](RecordInfo& i) { return i.GetTailDrawCount(); }},
      {152, 60, [](RecordInfo& i) { return i.GetWallHead(); }},
      {156, 8, [](RecordInfo& i) { return i.GetClaimWait(); }},
      {160, 9, [](RecordInfo& i) { return i.GetClaimWait2(); }},
  };
  // All words are written before the first is read, so two accessors sharing an offset, or a write
  // spilling into the next word, would show up as a wrong value.
  for (const Field& f : fields) info.Put(f.offset, f.value);
  for (const Field& f : fields) EXPECT_EQ(f.read(info), f.value) << f.offset;
  // Both answers come from the status word 0x501 written above; with 0x100 alone, further down,
  // the round no longer counts as being played.
  EXPECT_TRUE(info.IsPlaying());
  EXPECT_TRUE(info.IsWaitingThrow());
  info.Put(92, 1), info.Put(96, 2), info.Put(100, 3), info.Put(104, 4);
  int32_t dice[4] = {};
  info.GetDice(dice);
  // The four dice become one number, 1234, so a wrong value and a wrong order both fail in a
  // single check.
  EXPECT_EQ(dice[0] * 1000 + dice[1] * 100 + dice[2] * 10 + dice[3], 1234);
  for (size_t at : {112u, 116u, 120u, 124u, 84u}) info.Put(at, 1);
  EXPECT_TRUE(info.IsChiAllowed() && info.IsAnGangShown() && info.IsWildSortedInPlace() &&
              info.IsSubstituteOwnCode() && info.IsSilverMode());
  info.SetStatus(0x100);
  EXPECT_FALSE(info.IsPlaying());
  // Read straight from the record's bytes, so the setter is tested without relying on the getter.
  EXPECT_EQ(info.RecordWord(56), 0x100);
  info.SetCurrentChair(3);
  EXPECT_EQ(info.RecordWord(52), 3);
  // The words the client does not name keep their bytes through a write.
  info.Put(0, 0x1234);
  info.Put(164, -9);
  info.SetStatus(0x101);
  EXPECT_EQ(info.RecordWord(0), 0x1234);
  EXPECT_EQ(info.RecordWord(164), -9);
  // The same bytes seen as a structure: 17 was written at +132 and the last die, 4, at +104.
  MJ_START_DATA d = info.StartData();
  EXPECT_EQ(d.nJokerNO, 17);
  EXPECT_EQ(d.nDice[3], 4);
  // The tail is an address inside the record itself, 196 bytes from its start.
  EXPECT_EQ(info.GetTableRecordTail(), info.record.Data() + 196);
}

TEST(MjGameInfo, FlippedTileHandEndRecordAndNoRecord) {
  FakeMjApp app;
  RecordInfo info(&app);
  info.Put(144, -1);
  info.Put(136, 40);  // a wild tile set does not make a flipped tile
  EXPECT_FALSE(info.HasFlippedTile());
  // Tile 0 is a real tile, so only -1 stands for none here; a test for zero would lose it.
  info.Put(144, 0);
  EXPECT_TRUE(info.HasFlippedTile());

  // The own hand at +4904, the tile counts at +4888.
  for (int i = 0; i < 32; ++i) info.Put(4904 + 4 * i, i);
  TileId hand[40];
  EXPECT_EQ(info.GetMyHandTiles(hand, 40), 32);  // at most 32
  // A -1 ends the hand. With it in slot 13 the tiles 0 to 12 are left, so the count is 13 and the
  // last one read is 12.
  info.Put(4904 + 4 * 13, -1);
  EXPECT_EQ(info.GetMyHandTiles(hand, 40), 13);
  EXPECT_EQ(hand[12], 12);
  // The caller's limit counts too: the result is the smallest of the limit, 32 and the tiles
  // before the first -1.
  EXPECT_EQ(info.GetMyHandTiles(hand, 5), 5);
  // The counts are four-byte words, so +8 belongs to chair 2. Chair 4 would fall on +4904, where
  // the hand begins, so it has no count and answers 0.
  info.Put(4888 + 8, 14);
  EXPECT_EQ(info.GetChairTileCount(2), 14);
  EXPECT_EQ(info.GetChairTileCount(4), 0);
  EXPECT_EQ(info.GetChairTileCount(-1), 0);

  // Bits 1, 25 and 26 are set and bit 24 is left clear, so the accessor for bit 24 must not react
  // to its neighbours.
  info.end.flags = 0x2 | 0x2000000 | 0x4000000;
  info.end.winner = 3;
  EXPECT_TRUE(info.IsDrawnRound());
  EXPECT_TRUE(info.IsSelfDrawnWin());
  EXPECT_FALSE(info.GetEndBit24());
  EXPECT_TRUE(info.GetEndBit26());
  EXPECT_EQ(info.GetEndChair(), 3);

  // Without records every accessor answers 0.
  RecordInfo empty(&app);
  empty.hasRecord = false;
  empty.hasEnd = false;
  EXPECT_EQ(empty.GetBoutCount(), 0);
  EXPECT_FALSE(empty.HasFlippedTile());
  EXPECT_EQ(empty.GetMyHandTiles(hand, 32), 0);
  EXPECT_EQ(empty.GetEndChair(), 0);
  EXPECT_EQ(empty.GetTableRecordTail(), nullptr);
  empty.SetStatus(1);  // nothing to write into
  // Overrides just enough to be created and leaves the record access alone, so the base class's
  // own answers are seen: no record and an empty hand.
  struct Bare : MjGameInfoBase {
    using MjGameInfoBase::MjGameInfoBase;
    int IsChairReady(int) override { return 0; }
    void ResetTableRecord() override {}
    void SetChairReady(const MjPlayerReady&) override {}
  } base(&app);
  EXPECT_EQ(base.GetMyHandTiles(hand, 32), 0);
  EXPECT_EQ(base.GetTableRecord(), nullptr);
}

TEST(MjGameInfo, CaptionsAndRoundSummary) {
  FakeMjApp app;
  RecordInfo info(&app);
  info.Put(32, 4);
  // The banker is chair 2, whose nickname is set below with characters that need escaping.
  info.Put(44, 2);
  info.Put(36, 500);
  info.Put(40, 30);
  app.seatNames[2] = "a<b>";
  EXPECT_EQ(info.GetBaseCaption(), "\xBB\xF9\xB4\xA1\xB7\xD6");  // points
  std::string points = info.GetRoundSummary();
  EXPECT_NE(points.find("30"), std::string::npos);
  // The last four bytes are the two-byte sign and the line end.
  EXPECT_EQ(points.substr(points.size() - 4), "\xB7\xD6\r\n");  // ends in the points sign
  EXPECT_EQ(points.find("a<b>"), std::string::npos);  // the nickname is escaped
  // The word at +84 switches the stake from points to silver: the summary then shows the base
  // silver of 500 where it showed the base score of 30.
  info.Put(84, 1);
  EXPECT_EQ(info.GetBaseCaption(), "\xBB\xF9\xB4\xA1\xD2\xF8");  // silver
  std::string silver = info.GetRoundSummary();
  EXPECT_NE(silver.find("500"), std::string::npos);
  EXPECT_NE(silver.find("4"), std::string::npos);
  EXPECT_EQ(silver.substr(silver.size() - 4), "\xC1\xBD\r\n");  // taels
  EXPECT_EQ(info.GetGangCaption(), "\xB8\xDC");
  EXPECT_EQ(info.GetExtraCaption(), "");
  EXPECT_EQ(info.GetExtraSummary(), "");
}

TEST(MjGameInfo, LayoutMetricsAndExitCounters) {
  FakeMjApp app;
  RecordInfo info(&app);
  app.screenWidth = 1800;
  app.screenHeight = 1200;
  EXPECT_EQ(info.GetLayoutMetricA(), 250);
  EXPECT_EQ(info.GetLayoutMetricB(), 24);
  // 1800 * 14 / 18 is exactly 1400. In the second setting 720 * 14 / 18 is 560, and 10 more is
  // taken off, giving 550.
  EXPECT_EQ(info.GetLayoutMetricC(), 1400);
  EXPECT_EQ(info.GetLayoutMetricD(), 200);
  EXPECT_EQ(info.GetLayoutMetricE(), 36);
  EXPECT_EQ(info.GetLayoutMetricF(), 4 * 32 + 72);
  EXPECT_EQ(info.GetLayoutMetricG(), 4 * 24 + 68);
  app.screenWidth = 720;
  // The width and the mode change together, so the values below hold for the pair; they do not
  // show which of the two causes a difference.
  info.layoutMode = 2;
  EXPECT_EQ(info.GetLayoutMetricC(), 720 * 14 / 18 - 10);
  EXPECT_EQ(info.GetLayoutMetricE(), 72);
  EXPECT_EQ(info.GetLayoutMetricF(), 4 * 16 + 56);
  EXPECT_EQ(info.GetLayoutMetricG(), 4 * 16 + 68);
  info.exitRequestCount = 3;
  info.lastExitRequestTime = 99;
  // Reset must clear the time as well as the count, so that a new round starts with no exit
  // request remembered.
  info.Reset();
  EXPECT_EQ(info.exitRequestCount, 0);
  EXPECT_EQ(info.lastExitRequestTime, 0u);
}

}  // namespace
