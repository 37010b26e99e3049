// Auto-play's discard: the choice's edge cases as a table through the pure
// function, the weights read from [AI] of the game ini, and the table
// view's side (what the own row holds and which tiles on the table count
// as seen) over a headless table.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <vector>

#include "game/auto_play_choice.h"
#include "game/game_settings.h"
#include "game/mj_game.h"
#include "platform/ini.h"
#include "tests/mahjong/mj_table_fixture.h"
#include "tests/support/test_env.h"

namespace {

using Row = std::array<int32_t, kAiRowPlaces>;

// The concealed codes from place 0 and the meld codes ending at place 17.
Row MakeRow(std::initializer_list<int32_t> concealed, std::initializer_list<int32_t> melds = {}) {
  Row row{};
  size_t i = 0;
  for (int32_t c : concealed) row[i++] = c;
  i = kAiRowPlaces - melds.size();
  for (int32_t c : melds) row[i++] = c;
  return row;
}

struct ChoiceCase {
  const char* name;
  int concealed;
  Row row;
  std::vector<int32_t> seen;
  int32_t position;
};

void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

class DiscardChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(DiscardChoiceTest, ChoosesThePlace) {
  const ChoiceCase& c = GetParam();
  EXPECT_EQ(ChooseDiscard(c.concealed, c.row, c.seen, AiWeights{}).position, c.position);
}

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, DiscardChoiceTest,
    ::testing::Values(
        // No melds: the smallest suit goes (honours count as a suit).
        ChoiceCase{"FewestOfASuit", 7, MakeRow({1, 2, 3, 11, 12, 31, 32}), {}, 3},
        ChoiceCase{"HonoursAreASuit", 5, MakeRow({1, 2, 3, 11, 31}), {}, 3},
        // Equal suits: the lowest place.
        ChoiceCase{"EqualSuitsLowestPlace", 4, MakeRow({21, 1, 22, 2}), {}, 0},
        // Melds of two suits: every shape is 0, place 0 goes.
        ChoiceCase{"MeldsOfTwoSuits", 4, MakeRow({31, 5, 6, 7}, {11, 11, 11, 0, 21, 22, 23}), {}, 0},
        // Melds of one suit (empty places between the hand and the melds
        // are no suit): the meld suit's tiles stay, another suit's goes.
        ChoiceCase{"MeldsOfOneSuit", 4, MakeRow({12, 13, 5, 31}, {11, 11, 11}), {}, 2},
        ChoiceCase{"MeldsOfOneSuitWithAGang", 3, MakeRow({12, 13, 5}, {14, 14, 14, 14, 11, 11, 11}), {}, 2},
        // Every concealed tile of the meld suit: the first concealed one,
        // never a meld tile.
        ChoiceCase{"AllOfTheMeldSuit", 4, MakeRow({11, 12, 15, 19}, {13, 13, 13}), {}, 0},
        // A flower is a suit of its own and goes first (it is played as a
        // flower then).
        ChoiceCase{"AFlower", 6, MakeRow({1, 2, 3, 31, 32, 41}), {}, 5},
        // An empty concealed place is never a candidate.
        ChoiceCase{"EmptyPlacesSkipped", 4, MakeRow({0, 31, 32, 33}), {}, 1},
        ChoiceCase{"OnlyEmptyPlaces", 2, MakeRow({0, 0}, {11, 11, 11}), {}, -1},
        // No concealed tile: no place.
        ChoiceCase{"NoConcealedTile", 0, MakeRow({}, {11, 11, 11, 21, 22, 23}), {}, -1},
        // Seen tiles change the shared total only, never the place.
        ChoiceCase{"SeenTilesLeaveThePlace", 5, MakeRow({1, 2, 3, 11, 31}), {31, 31, 31, 11, 11}, 3},
        // Places past 18 and codes outside 1-48 count for nothing.
        ChoiceCase{"CountClamped", 40, MakeRow({1, 2, 3, 11, 12, 13, 14, 31}), {}, 7},
        ChoiceCase{"ForeignCodes", 3, MakeRow({57, 1, -10}), {-10, 99}, 1}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

TEST(DiscardChoice, WeightsChangeTheTotalAndTheShape) {
  const Row row = MakeRow({1, 2, 3, 31});
  // Shapes 3, 3, 3, 1 and the run 1-2-3.
  EXPECT_EQ(ChooseDiscard(4, row, {}, AiWeights{}).total, 10 + 100);
  AiWeights big{10, 7, 100, 200, 5};
  EXPECT_EQ(ChooseDiscard(4, row, {}, big).total, 100 + 14);
  EXPECT_EQ(ChooseDiscard(4, row, {}, big).position, 3);
  // A negative shape weight keeps the small suits.
  AiWeights negative{-1, 50, 100, 200, 5};
  EXPECT_EQ(ChooseDiscard(4, row, {}, negative).position, 0);
}

// ---- the weights of the game ini -------------------------------------------

TEST(AiWeightsFile, KeysOfSectionAIWithTheirDefaults) {
  const std::string dir = testenv::MakeTempDir("ai-weights");
  EXPECT_EQ(ReadAiWeights(dir + "/none.ini"), AiWeights{});
  EXPECT_EQ(ReadAiWeights(dir + "/none.ini"), (AiWeights{1, 50, 100, 200, 5}));
  std::ofstream(dir + "/game.ini") << "[GAMESET]\r\nweight_shape=9\r\n[AI]\r\nweight_shape=3\r\nWEIGHT_PNPN=-20\r\n"
                                      "weight_use=\r\n";
  // A missing or empty key keeps its default; names compare without case.
  EXPECT_EQ(ReadAiWeights(dir + "/game.ini"), (AiWeights{3, 50, 100, -20, 5}));
}

// ---- the table view's side ------------------------------------------------

class AutoPlayViewTest : public mjtest::EngineFixture {
 protected:
  void Open() {
    StartEngine(1366, 768);
    scene->AddObject(&view);
    view.SetRect(IntRect{1, 25, 1100, 764});
  }
  // A pool tile at a place of a row: concealed or an exposed meld tile.
  MjTile* Put(MjTile*& place, TileId id, bool concealed, bool faceUp = true) {
    MjTile* t = view.GetPoolTile(next++);
    EXPECT_NE(t, nullptr);
    t->ResetState();
    t->inUse = 1;
    t->tileId = id;
    t->concealed = concealed ? 1 : 0;
    t->faceUp = faceUp ? 1 : 0;
    place = t;
    return t;
  }

  // The game's table with a connection the test answers and the own
  // discards noted (the discard request is the play operations' own).
  class Table : public MjGame {
   public:
    using MjGame::MjGame;
    MjConnection* GetConnection() override { return connection; }
    int OPE_ThrowOneCard(int32_t index) override {
      discards.push_back(index);
      return 1;
    }
    MjConnection* connection = nullptr;
    std::vector<int32_t> discards;
  };

  mjtest::FakeMjApp game;
  mjtest::RecordInfo gameInfo{&game};
  Table& view = *new Table(&game, &gameInfo);
  mjtest::Scripted<MjConnection> connection{&game};
  int next = 0;
};

// Tile ids of the codes: 11 is id 36, 12 is 37, 13 is 38, 47, 56 and 65,
// 14 is 39, 15 is 40.
TEST_F(AutoPlayViewTest, TheOwnRowAndTheFaceUpTilesReachTheChoice) {
  Open();
  // Own: 11 and 12 concealed, a chi 13-14-15 exposed; the meld suit is the
  // hand's, so both concealed tiles have shape 2.
  Put(view.HandPlace(3, 0), 36, true);
  Put(view.HandPlace(3, 1), 37, true);
  Put(view.HandPlace(3, 15), 38, false);
  Put(view.HandPlace(3, 16), 39, false);
  Put(view.HandPlace(3, 17), 40, false);
  // Another player's concealed gang shows one face; the others are hidden.
  for (int i = 14; i < 17; ++i) Put(view.HandPlace(1, i), kHiddenTile, false, false);
  Put(view.HandPlace(1, 17), 47, false);
  // A face-up discard of 13, and tiles that are not seen: a discard lying
  // face down and another player's concealed tile.
  Put(view.DiscardPlace(0, 0), 56, false);
  Put(view.DiscardPlace(2, 0), 65, false, false);
  Put(view.HandPlace(2, 0), 65, true);
  // Three copies of 13 seen: one left, so 11-12 is an open run.
  DiscardChoice c = view.ChooseAutoDiscard();
  EXPECT_EQ(c.position, 0);
  EXPECT_EQ(c.total, 4 + 50);
  // The fourth copy in a third player's meld: the open run is gone.
  Put(view.HandPlace(2, 17), 65, false);
  c = view.ChooseAutoDiscard();
  EXPECT_EQ(c.position, 0);
  EXPECT_EQ(c.total, 4);
}

TEST_F(AutoPlayViewTest, AnEmptyHandChoosesNothing) {
  Open();
  Put(view.HandPlace(3, 17), 38, false);
  EXPECT_EQ(view.ChooseAutoDiscard().position, -1);
}

using Decision = MjGame::AutoPlayDecision;

TEST_F(AutoPlayViewTest, TheStepActsEverySecondTickAndTakesHuOverOtherClaims) {
  Open();
  // An offer of peng, gang and hu: hu is taken, on the second tick.
  for (int kind : {MJ_OPTION_PENG, MJ_OPTION_GANG, MJ_OPTION_HU, MJ_OPTION_GUO}) view.TableInput().EnableClaimButton(kind, 1);
  EXPECT_EQ(view.DecideAutoPlayStep().action, Decision::kNone);
  EXPECT_EQ(view.DecideAutoPlayStep().action, Decision::kHu);
  EXPECT_EQ(view.DecideAutoPlayStep().action, Decision::kNone);
  // Any other offer is passed.
  view.TableInput().EnableClaimButton(MJ_OPTION_HU, 0);
  EXPECT_EQ(view.DecideAutoPlayStep().action, Decision::kPass);
  view.TableInput().EnableClaimButton(MJ_OPTION_PENG, 0);
  view.TableInput().EnableClaimButton(MJ_OPTION_GANG, 0);
  view.TableInput().EnableClaimButton(MJ_OPTION_CHI, 1);
  EXPECT_EQ(view.DecideAutoPlayStep().action, Decision::kNone);
  EXPECT_EQ(view.DecideAutoPlayStep().action, Decision::kPass);
}

TEST_F(AutoPlayViewTest, OnTheOwnTurnTheChosenTileIsDiscardedOrPlayedAsAFlower) {
  Open();
  // Another player's turn, nothing offered: no step is counted.
  view.TableClock().SetTurnPointer(2);
  Put(view.HandPlace(3, 0), 108, true);
  Put(view.HandPlace(3, 1), 0, true);
  Put(view.HandPlace(3, 2), 1, true);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(view.DecideAutoPlayStep().action, Decision::kNone);
  // The own turn: the lone honour in the draw place goes.
  view.TableClock().SetTurnPointer(6);
  EXPECT_EQ(view.DecideAutoPlayStep().action, Decision::kNone);
  Decision d = view.DecideAutoPlayStep();
  EXPECT_EQ(d.action, Decision::kDiscard);
  EXPECT_EQ(d.position, 0);
  // A flower chosen is played as a flower.
  view.HandPlace(3, 0)->tileId = 137;
  view.DecideAutoPlayStep();
  d = view.DecideAutoPlayStep();
  EXPECT_EQ(d.action, Decision::kFlower);
  EXPECT_EQ(d.position, 0);
  // Nothing in the draw place: nothing to discard.
  view.HandPlace(3, 0) = nullptr;
  view.DecideAutoPlayStep();
  EXPECT_EQ(view.DecideAutoPlayStep().action, Decision::kNone);
}

TEST_F(AutoPlayViewTest, ASpectatorNeverActs) {
  Open();
  view.TableInput().EnableClaimButton(MJ_OPTION_HU, 1);
  view.TableInput().EnableClaimButton(MJ_OPTION_GUO, 1);
  view.TableClock().SetTurnPointer(6);
  Put(view.HandPlace(3, 0), 108, true);
  game.lookOn = true;
  view.TableClock().SetAutoPlayFlag(1);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(view.DecideAutoPlayStep().action, Decision::kNone);
}

// The clock's tick under auto-play: what each step decides is done with
// the player's own handlers.
TEST_F(AutoPlayViewTest, TheClocksTicksPlayForTheSeat) {
  Open();
  view.connection = &connection;
  game.entered = true;
  gameInfo.Start([](MJ_START_DATA& d) { d.dwStatus = kMjStatusPlaying; });
  view.TableClock().SetAutoPlayFlag(1);
  view.TableClock().SetClockValue(15);
  auto tick2 = [&] {
    view.OnClockTick();
    view.OnClockTick();
  };
  // Hu offered with a peng: the win is declared, which asks the server to
  // end auto-play as a click on the button does (the flag follows its echo).
  view.ClaimOption(MJ_OPTION_HU).enabled = 1;
  for (int kind : {MJ_OPTION_PENG, MJ_OPTION_HU, MJ_OPTION_GUO}) view.TableInput().EnableClaimButton(kind, 1);
  tick2();
  EXPECT_EQ(connection.Count(MJ_REQ_HU), 1);
  EXPECT_EQ(connection.Count(MJ_REQ_GUO), 0);
  ASSERT_EQ(connection.Count(MJ_REQ_RELAY), 1);
  for (const auto& [id, body] : connection.requests)
    if (id == MJ_REQ_RELAY) {
      EXPECT_EQ(mjtest::Word(body, 8), MJ_RELAY_AUTO_PLAY_OFF);
    }
  // A peng alone is passed, its buttons going off.
  view.TableClock().SetAutoPlayFlag(1);
  for (int kind : {MJ_OPTION_PENG, MJ_OPTION_GUO}) view.TableInput().EnableClaimButton(kind, 1);
  tick2();
  EXPECT_EQ(connection.Count(MJ_REQ_GUO), 1);
  EXPECT_EQ(view.TableInput().IsClaimButtonEnabled(MJ_OPTION_PENG), 0);
  // The own turn: the lone honour is discarded, then a chosen flower is
  // played as a flower.
  view.TableClock().SetTurnPointer(6);
  Put(view.HandPlace(3, 0), 108, true);
  Put(view.HandPlace(3, 1), 0, true);
  Put(view.HandPlace(3, 2), 1, true);
  tick2();
  EXPECT_EQ(view.discards, std::vector<int32_t>{0});
  view.HandPlace(3, 0)->tileId = 137;
  tick2();
  EXPECT_EQ(connection.Count(MJ_REQ_FLOWER), 1);
  EXPECT_EQ(view.discards.size(), 1u);
  // Off: the ticks only count the clock down.
  view.TableClock().SetAutoPlayFlag(0);
  const int sent = connection.sent;
  tick2();
  EXPECT_EQ(connection.sent, sent);
  EXPECT_EQ(view.discards.size(), 1u);
}

TEST(AutoPlayView, TheWeightsAreReadWhenTheViewIsMadeAndWithItsParts) {
  mjtest::FakeMjApp game;
  mjtest::RecordInfo info{&game};
  const std::string ini = plat::ResolveProgramPath(game.GetGameIniPath());
  std::ofstream(ini) << "[AI]\r\nweight_Shun=70\r\n";
  {
    MjGame view(&game, &info);
    EXPECT_EQ(view.GetAiWeights().weight_Shun, 70);
    std::ofstream(ini) << "[AI]\r\nweight_Shun=80\r\n";
    view.CreateExtraParts();
    EXPECT_EQ(view.GetAiWeights().weight_Shun, 80);
    EXPECT_EQ(view.GetAiWeights().weight_Jiang, 100);
  }
  std::remove(ini.c_str());
}

}  // namespace
