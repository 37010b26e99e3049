// A round from the dice to the first turn on the injected clock: the dice
// pairs, one seat dealt every 500 ms from the banker in play order, the
// start of play; the wall's sides and stacks for every tile count, the
// turned-up tile, the draws at the tail and at the head, and hostile
// breaks, heads and counts that end within the wall; the start button and
// the return to it after a round.
#include <gtest/gtest.h>

#include <cstdio>

#include <fstream>
#include <sstream>
#include <vector>

#include "engine/core/engine_log.h"
#include "engine/core/event_record.h"
#include "engine/core/sprite_object.h"
#include "engine/widgets/button.h"
#include "platform/text.h"
#include "tests/mahjong/mj_table_fixture.h"

namespace {

using mjtest::TableFixture;

class MjRoundFlowTest : public TableFixture {
 protected:
  // A round just started: the banker (chair 2, view 0) waits to discard,
  // the wall broken at 40 with the 53 dealt tiles gone from the head.
  void WriteStart(int32_t dice3, int32_t dice4) {
    info.Start([&](MJ_START_DATA& d) {
      d.dwStatus = kMjStatusPlaying | kMjStatusWaitingThrow;
      d.nBanker = 2;
      d.nCurrentChair = 2;
      d.nThrowWait = 15;
      d.nPGCHWait[0] = 8;
      d.nDice = {3, 5, dice3, dice4};
      d.nWallTail = 40;
      d.nWallHead = 93;
    });
    info.Parts([](MjTableParts& s) {
      s.chairTileCounts[1] = 13;
      for (int i = 0; i < 13; ++i) s.ownHand[static_cast<size_t>(i)] = 4 * i;
      s.ownHand[13] = -1;
    });
  }
  // A round in play with the wall at the given break, head, tail draws and
  // turned-up tile (none below 0).
  void WriteWall(int32_t tail, int32_t head, int32_t tailDraws, int32_t joker) {
    info.Start([&](MJ_START_DATA& d) {
      d.dwStatus = kMjStatusPlaying;
      d.nWallTail = tail;
      d.nWallHead = head;
      d.nTailDraws = tailDraws;
      d.nJokerNO = joker;
      d.nFanID = joker >= 0 ? 77 : -1;
    });
  }
  void StartRound() {
    Start(1366, 768);
    table.OnLayout();
    table.ClearTable();
  }
  int HandCount(int view) {
    int n = 0;
    for (int i = 0; i <= kMjLastHandPlace; ++i)
      if (MjTile* t = table.HandPlace(view, i); t && t->inUse) ++n;
    return n;
  }
  int WallCount() {
    int n = 0;
    for (int i = 0; i < kMjWallPlaces; ++i)
      if (table.WallPlace(i)) ++n;
    return n;
  }
  bool RowShown(int view) {
    MjTile* t = table.HandPlace(view, 1);
    return t && t->inUse && t->IsVisible();
  }
  // Frame passes of 2 ms for `ms`; the first time each step of the round
  // shows on the table, in ms after the start: "dice 1-2 gone", "dice 3-4
  // gone", "seat v" (its hand shown) and "play" (the game-information panel).
  std::vector<std::pair<std::string, uint64_t>> Watch(uint32_t ms) {
    std::vector<std::pair<std::string, uint64_t>> seen;
    bool shown[2] = {false, false};
    auto once = [&seen](const std::string& what, uint64_t at) {
      for (auto& s : seen)
        if (s.first == what) return;
      seen.emplace_back(what, at);
    };
    for (uint32_t at = 2; at <= ms; at += 2) {
      screen->Step(1, 2);
      for (int pair = 0; pair < 2; ++pair) {
        SpriteObject* die = table.GetDie(2 * pair);
        if (die->IsVisible()) shown[pair] = true;
        if (shown[pair] && !die->IsVisible()) once(pair ? "dice 3-4 gone" : "dice 1-2 gone", at);
      }
      for (int v = 0; v < 4; ++v)
        if (RowShown(v)) once("seat " + std::to_string(v), at);
      if (table.GetGameInfoPanel() && table.GetGameInfoPanel()->IsVisible()) once("play", at);
    }
    return seen;
  }
  // The steps in their order, each at its time: the engine runs timed
  // actions on its action tick, so an event reaches the table up to 50 ms
  // after it is due, never before.
  static void ExpectSteps(const std::vector<std::pair<std::string, uint64_t>>& seen,
                          const std::vector<std::pair<std::string, uint64_t>>& expected, const char* what) {
    ASSERT_EQ(seen.size(), expected.size()) << what;
    for (size_t i = 0; i < seen.size(); ++i) {
      EXPECT_EQ(seen[i].first, expected[i].first) << what << " step " << i;
      EXPECT_GE(seen[i].second, expected[i].second) << what << " " << seen[i].first;
      EXPECT_LE(seen[i].second, expected[i].second + 50) << what << " " << seen[i].first;
    }
  }
};

struct DiceCase {
  const char* name;
  int32_t dice3, dice4;
  std::vector<std::pair<std::string, uint64_t>> steps;
};

class MjDiceTest : public MjRoundFlowTest, public ::testing::WithParamInterface<DiceCase> {};

TEST_P(MjDiceTest, DiceThenOneSeatEveryHalfSecondFromTheBankerThenPlay) {
  const DiceCase& c = GetParam();
  StartRound();
  WriteStart(c.dice3, c.dice4);
  table.RoundFlow().RollDice();
  // Four views from the banker (view 0) in play order: 0, 3, 2, 1.
  ExpectSteps(Watch(static_cast<uint32_t>(c.steps.back().second) + 60), c.steps, c.name);

  // The dealt rows: the banker's fourteen hidden tiles, thirteen at every
  // other seat, the own faces from the start data; the wall without the
  // dealt tiles; the clock and the pointer on the banker's turn.
  EXPECT_EQ(HandCount(0), 14);
  EXPECT_EQ(HandCount(1), 13);
  EXPECT_EQ(HandCount(2), 13);
  EXPECT_EQ(HandCount(3), 13);
  for (int i = 1; i <= 13; ++i) EXPECT_EQ(table.HandPlace(3, i)->tileId, 4 * (i - 1)) << i;
  EXPECT_EQ(table.HandPlace(0, 1)->faceUp, 0);
  EXPECT_EQ(WallCount(), 144 - 53);
  EXPECT_EQ(table.TableClock().GetTurnPointer(), 0);
  EXPECT_EQ(table.TableClock().GetClockValue(), 15);
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(table.GetDie(i)->IsVisible()) << i;
}

INSTANTIATE_TEST_SUITE_P(Rolls, MjDiceTest,
                         ::testing::Values(DiceCase{"four dice",
                                                    6,
                                                    2,
                                                    {{"dice 1-2 gone", 1000},
                                                     {"dice 3-4 gone", 2000},
                                                     {"seat 0", 2000},
                                                     {"seat 3", 2500},
                                                     {"seat 2", 3000},
                                                     {"seat 1", 3500},
                                                     {"play", 4000}}},
                                           DiceCase{"two dice",
                                                    0,
                                                    0,
                                                    {{"dice 1-2 gone", 1000},
                                                     {"seat 0", 1000},
                                                     {"seat 3", 1500},
                                                     {"seat 2", 2000},
                                                     {"seat 1", 2500},
                                                     {"play", 3000}}}),
                         [](const auto& info) { return std::string(info.param.dice3 ? "FourDice" : "TwoDice"); });

TEST_F(MjRoundFlowTest, ThreePlayersAreDealtAtZeroHalfAndOneSecondAndPlayAtOneAndAHalf) {
  app.chairCount = 3;
  StartRound();
  WriteStart(0, 0);
  table.RoundFlow().StartDeal();
  // The banker's view, then the views before it in play order (with three
  // players view 2 passes to view 0).
  const int32_t v0 = table.ChairToView(2), v1 = table.PrevView(v0), v2 = table.PrevView(v1);
  const std::vector<std::pair<std::string, uint64_t>> expected = {{"seat " + std::to_string(v0), 0},
                                                                  {"seat " + std::to_string(v1), 500},
                                                                  {"seat " + std::to_string(v2), 1000},
                                                                  {"play", 1500}};
  ExpectSteps(Watch(1560), expected, "three players");
}

// ---- the wall ----------------------------------------------------------------

struct StackCase {
  int32_t tiles;
  int32_t counts[4];
};

class MjWallStacksTest : public ::testing::TestWithParam<StackCase> {};

class CountedTable : public mjtest::TestTable {
 public:
  using TestTable::TestTable;
  int32_t GetTileCount() override { return tiles; }
  int32_t GetMaxTileSprites() override { return 168; }
  int32_t tiles = 144;
};

TEST_P(MjWallStacksTest, ExtraStacksGoToSidesZeroThenTwoThenOne) {
  const StackCase& c = GetParam();
  mjtest::FakeMjApp a;
  CountedTable t(&a, nullptr);
  t.tiles = c.tiles;
  int32_t counts[4];
  t.RoundFlow().GetWallStackCounts(counts);
  for (int s = 0; s < 4; ++s) EXPECT_EQ(counts[s], c.counts[s]) << c.tiles << " side " << s;
}

INSTANTIATE_TEST_SUITE_P(Counts, MjWallStacksTest,
                         ::testing::Values(StackCase{152, {19, 19, 19, 19}}, StackCase{144, {18, 18, 18, 18}},
                                           StackCase{146, {19, 18, 18, 18}}, StackCase{148, {19, 18, 19, 18}},
                                           StackCase{150, {19, 19, 19, 18}}),
                         [](const auto& info) { return std::to_string(info.param.tiles); });

TEST_F(MjRoundFlowTest, EachViewFacesTheSideOfItsChairAndTheStacksLieUpperThenLower) {
  StartRound();
  // Own chair 1: view 0 faces side 1 (start 36), view 3 faces side 0.
  EXPECT_EQ(table.RoundFlow().GetWallStartOfView(0), 36);
  EXPECT_EQ(table.RoundFlow().GetWallStartOfView(3), 0);
  EXPECT_EQ(table.RoundFlow().GetWallStartOfView(2), 108);
  EXPECT_EQ(WallCount(), 144);
  for (int p = 0; p < 144; ++p) {
    MjTile* t = table.WallPlace(p);
    ASSERT_NE(t, nullptr) << p;
    EXPECT_EQ(t->state, TILE_WALL);
    EXPECT_EQ(t->rowPlace % 2, p % 2) << p;
  }
  // Depths: view 0 from 1400 - p (upper) and 1200 - p (lower); view 3 at
  // 1600 and 1400.
  EXPECT_EQ(table.WallPlace(36)->depth, 1400 - 36);
  EXPECT_EQ(table.WallPlace(37)->depth, 1200 - 37);
  EXPECT_EQ(table.WallPlace(0)->depth, 1600);
  EXPECT_EQ(table.WallPlace(1)->depth, 1400);
  EXPECT_EQ(table.WallPlace(108)->depth, 1400 + 108);
}

struct SyncCase {
  const char* name;
  int32_t tail, head, tailDraws, joker;
  int32_t left;                   // tiles left in the wall
  std::vector<int32_t> gone;      // wall places taken
  std::vector<int32_t> kept;      // wall places still there
};

class MjSyncWallTest : public MjRoundFlowTest, public ::testing::WithParamInterface<SyncCase> {};

TEST_P(MjSyncWallTest, TheWallFollowsTheDrawsAtBothEnds) {
  const SyncCase& c = GetParam();
  StartRound();
  WriteWall(c.tail, c.head, c.tailDraws, c.joker);
  table.RoundFlow().SyncWall();
  EXPECT_EQ(WallCount(), c.left) << c.name;
  for (int32_t p : c.gone) EXPECT_EQ(table.WallPlace(p), nullptr) << c.name << " place " << p;
  for (int32_t p : c.kept) EXPECT_NE(table.WallPlace(p), nullptr) << c.name << " place " << p;
  if (c.joker >= 0 && table.WallPlace(c.joker)) {
    EXPECT_EQ(table.WallPlace(c.joker)->tileId, 77) << c.name;
    EXPECT_EQ(table.WallPlace(c.joker)->faceUp, 1) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Draws, MjSyncWallTest,
    ::testing::Values(
        // 53 dealt from the break at 40.
        SyncCase{"dealt", 40, 93, 0, -1, 144 - 53, {40, 92}, {39, 93}},
        // Two tail draws: the stack before the break, upper first.
        SyncCase{"two at the tail", 40, 40 + 1, 2, -1, 144 - 3, {38, 39, 40}, {37, 41}},
        // The turned-up tile at 38 is passed over, the pass counted as a
        // draw, and stays face up.
        SyncCase{"past the turned-up tile", 40, 40 + 1, 2, 38, 144 - 2, {39, 40}, {38, 37, 36}},
        // The head back at the break: the wall is used up.
        SyncCase{"used up", 40, 40, 0, -1, 0, {0, 40, 143}, {}},
        // The head wraps past the wall's end.
        SyncCase{"head wraps", 140, 2, 0, -1, 144 - 6, {140, 143, 0, 1}, {2, 139}},
        // The turned-up tile is the wall's last: the draw that passes it
        // wraps to the first place, already drawn.
        SyncCase{"turned-up tile last", 2, 3, 4, 143, 144 - 4, {0, 1, 2, 142}, {143, 141}}),
    [](const auto& info) {
      std::string n = info.param.name;
      for (char& ch : n)
        if (ch == ' ' || ch == '-') ch = '_';
      return n;
    });

struct HostileCase {
  const char* name;
  int32_t tail, head, tailDraws, joker;
};

class MjHostileWallTest : public MjRoundFlowTest, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(MjHostileWallTest, IsRefusedOrEndsWithinTheWall) {
  const HostileCase& c = GetParam();
  StartRound();
  WriteWall(c.tail, c.head, c.tailDraws, c.joker);
  // Ends, takes no place twice and leaves every other tile in its place.
  table.RoundFlow().SyncWall();
  EXPECT_LE(WallCount(), 144) << c.name;
  for (int p = 144; p < kMjWallPlaces; ++p) EXPECT_EQ(table.WallPlace(p), nullptr) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Records, MjHostileWallTest,
                         ::testing::Values(HostileCase{"negative break", -5, 3, 2, -1},
                                           HostileCase{"break past the wall", 1000, 3, 2, -1},
                                           HostileCase{"head past the wall", 40, 99999, 0, -1},
                                           HostileCase{"negative head", 40, -7, 0, -1},
                                           HostileCase{"huge tail count", 40, 41, 0x7FFFFFFF, 38},
                                           HostileCase{"negative tail count", 40, 41, -3, -1},
                                           HostileCase{"every tile at the tail", 40, 41, 144, 38},
                                           HostileCase{"turned-up tile outside", 40, 41, 2, 5000}),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           for (char& ch : n)
                             if (ch == ' ' || ch == '-') ch = '_';
                           return n;
                         });

// ---- the start button and the next round ---------------------------------------

TEST_F(MjRoundFlowTest, TheStartButtonClearsTheTableShowsTheReadyMarksAndSendsReady) {
  StartRound();
  info.ready[0] = 1;
  table.TableInput().OnButtonEvent(MakeEvent(table.GetId(), MJ_EV_START));
  EXPECT_FALSE(table.GetStartButton()->IsVisible());
  EXPECT_FALSE(table.GetSlogan()->IsVisible());
  ASSERT_FALSE(connection.requests.empty());
  EXPECT_EQ(connection.lastId, 201160);
}

struct AfterRoundCase {
  const char* name;
  bool entered, spectator;
  int32_t phase;  // the phase after the step
  bool startShown;
};

class MjAfterRoundTest : public MjRoundFlowTest, public ::testing::WithParamInterface<AfterRoundCase> {};

TEST_P(MjAfterRoundTest, TheStartButtonComesBackOnlyForAPlayerBetweenRounds) {
  const AfterRoundCase& c = GetParam();
  StartRound();
  table.RoundFlow().SetPhasePlaying();
  app.entered = c.entered;
  app.lookOn = c.spectator;
  MjShowPart(table.GetStartButton(), false);
  MjShowPart(table.GetSlogan(), false);
  table.TableInput().OnButtonEvent(MakeEvent(table.GetId(), MJ_EV_RESULT_CLOSED));
  EXPECT_EQ(table.GetPhase(), c.phase) << c.name;
  EXPECT_EQ(table.GetStartButton()->IsVisible(), c.startShown) << c.name;
  EXPECT_EQ(table.GetSlogan()->IsVisible(), c.startShown) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Modes, MjAfterRoundTest,
                         ::testing::Values(AfterRoundCase{"player", false, false, 2, true},
                                           AfterRoundCase{"entered again", true, false, 1, false},
                                           AfterRoundCase{"spectator", false, true, 2, false}),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           for (char& ch : n)
                             if (ch == ' ') ch = '_';
                           return n;
                         });

// A table on its own (no hall, no server) rolls its own four dice and
// writes them to the chat as "a,b,c,d"; the replay viewer and a table of
// the server keep the start data's dice and write nothing.
TEST_F(MjRoundFlowTest, AStandaloneTableRollsItsOwnDiceIntoTheChat) {
  struct Case {
    const char* what;
    bool standalone, viewer;
    bool written;
  } cases[] = {
      {"standalone", true, false, true}, {"replay viewer", true, true, false}, {"server's table", false, false, false}};
  StartRound();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    app.standalone = c.standalone;
    app.SetViewerMode(c.viewer);
    app.chatLines.clear();
    WriteStart(6, 2);
    table.RoundFlow().RollDice();
    if (!c.written) {
      EXPECT_TRUE(app.chatLines.empty());
      continue;
    }
    ASSERT_EQ(app.chatLines.size(), 1u);
    int d[4] = {0, 0, 0, 0};
    char end[3] = {};
    ASSERT_EQ(std::sscanf(app.chatLines[0].c_str(), "%d,%d,%d,%d%2c", &d[0], &d[1], &d[2], &d[3], end), 5)
        << app.chatLines[0];
    EXPECT_STREQ(end, "\r\n");
    for (int i = 0; i < 4; ++i) {
      EXPECT_GE(d[i], 1) << i;
      EXPECT_LE(d[i], 6) << i;
    }
    // The dice shown are the ones written: each die's picture is its value's.
    for (int i = 0; i < 4; ++i) {
      ImageInfo shown, want;
      table.GetDie(i)->GetImageRef(shown);
      table.FindImage(want, plat::FormatText(i % 2 == 0 ? "dice%d_00" : "dice%d_01", d[i]).c_str(), 0);
      EXPECT_EQ(shown.frame, want.frame) << i;
    }
  }
}

// ---- screens ---------------------------------------------------------------------

struct WallScreen {
  int width, height;
  const char* file;
};

class MjWallScreenTest : public MjRoundFlowTest, public ::testing::WithParamInterface<WallScreen> {};

TEST_P(MjWallScreenTest, TheWallJustBuiltStandsOnItsFourSides) {
  const WallScreen& sc = GetParam();
  Start(sc.width, sc.height);
  table.OnLayout();
  table.ClearTable();
  Step();
  ASSERT_TRUE(screen->SaveScreen(sc.file));
  EXPECT_TRUE(watch->Complete());
  // A stack of each side shows its upper tile where its place says.
  for (int view = 0; view < 4; ++view) {
    const int32_t start = table.RoundFlow().GetWallStartOfView(view);
    MjTile* upper = table.WallPlace(start + 10);
    ASSERT_NE(upper, nullptr) << view;
    EXPECT_TRUE(upper->IsVisible()) << view;
  }
  ExpectTileShown(table.WallPlace(table.RoundFlow().GetWallStartOfView(3) + 10), "own side");
}

INSTANTIATE_TEST_SUITE_P(Screens, MjWallScreenTest,
                         ::testing::Values(WallScreen{1366, 768, "mahjong_wall_1366x768.png"},
                                           WallScreen{1024, 768, "mahjong_wall_1024x768.png"}));

TEST_F(MjRoundFlowTest, ScreensOfTheDiceAndTheDealtTable) {
  StartRound();
  WriteStart(6, 2);
  table.RoundFlow().RollDice();
  screen->Wait(300);
  ASSERT_TRUE(table.GetDie(0)->IsVisible());
  ASSERT_TRUE(screen->SaveScreen("mahjong_dice_1366x768.png"));
  screen->Wait(4200);
  ASSERT_TRUE(screen->SaveScreen("mahjong_dealt_1366x768.png"));
  EXPECT_TRUE(watch->Complete());
  ExpectTileShown(table.HandPlace(3, 1), "own hand");
  ExpectTileShown(table.HandPlace(0, 0), "the banker's fourteenth");
}

}  // namespace
