// Rounds of the game's table in the real program against the table
// server's scripted rounds: the own seat plays its flower and discards with
// a click on the tile, the quick draw brings the own draw at the next tick
// and the own seat wins on it; the own seat discards with a click on the
// tile and another seat wins on that discard. Each request is checked by the
// server against its script. Beside it a round in play with flowers and the
// melds of every giver, laid by the table's handlers.
#include <gtest/gtest.h>

#include <string>

#include "engine/widgets/button.h"
#include "frame/game_frame_app.h"
#include "game/game_app.h"
#include "game/mj_game.h"
#include "mahjong/mj_requests.h"
#include "tests/game/rig_table_setups.h"
#include "tests/support/app_rig.h"
#include "tools/tableserver/ts_round_script.h"

namespace {

using apprig::AppRig;
using apprig::RigOptions;

using rigtable::FourPlayers;

// The round runs from the start button: the ready request answered with
// the round start, then the dice and the deal on the program's clock.
void StartRound(AppRig& rig, tsv::RoundScript& script, const char* text) {
  // The round start's dice and deal, then the sort of the own hand that
  // begins the play.
  ASSERT_NO_FATAL_FAILURE(rigtable::StartTheScriptedRound(rig, script, text));
  rig.Step(2000);
  ASSERT_GE(rig.Table()->TableRows().GetLastHandIndex(3), 12) << rig.Log();
}

MjTile* OwnTile(MjGame& table, TileId id) {
  const int32_t at = table.TableRows().FindTileInRow(3, id);
  return at >= 0 ? table.HandPlace(3, at) : nullptr;
}

// The own banker (chair 1) holds a flower: it is played, its replacement
// drawn, then a tile discarded with a click; the three other seats (chairs
// 0, 3 and 2) draw and discard in turn, none of them claimable, so the
// quick draw brings the own draw at the next tick: a self-drawn hu.
constexpr const char* kOwnWin = R"(
start banker=1 chair=1 quick=1 dice=3,5,0,0 break=40 head=93 throw-wait=15 claim-wait=8 hand=136,0,1,2,10,11,12,40,41,42,108,109,80,81
expect flower +16=136 draw=5,20,0
expect throw +104=109
push drawn chair=0 tile=200 wall=21
push discard chair=0 tile=50
push drawn chair=3 tile=200 wall=22
push discard chair=3 tile=51
push drawn chair=2 tile=200 wall=23
push discard chair=2 tile=52
expect catch draw=109,24,0x8
expect hu
result winner=1 silver=-10,30,-10,-10
)";

TEST(RigPlay, TheOwnSeatPlaysAFlowerDiscardsWithAClickAndWinsOnTheQuickDraw) {
  AppRig rig(FourPlayers());
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  tsv::RoundScript script;
  ASSERT_NO_FATAL_FAILURE(StartRound(rig, script, kOwnWin));
  MjGame& table = *rig.Table();

  // The flower first: only it can be clicked.
  MjTile* flower = OwnTile(table, 136);
  ASSERT_NE(flower, nullptr) << rig.Log();
  rig.ClickOn(flower);
  ASSERT_TRUE(rig.WaitForRequest(MJ_REQ_FLOWER)) << rig.Log();
  rig.Step(400);
  EXPECT_EQ(table.FlowerPlace(3, 0), flower);
  EXPECT_EQ(flower->state, TILE_FLOWER);
  EXPECT_EQ(table.GetBoard(3)->flowerCount, 1);
  ASSERT_TRUE(table.TableRows().HasDrawSlotTile(3)) << "the replacement is drawn";
  EXPECT_EQ(table.HandPlace(3, 0)->tileId, 5);

  // A click on a tile of the own hand discards it.
  MjTile* south = OwnTile(table, 109);
  ASSERT_NE(south, nullptr);
  rig.ClickOn(south);
  ASSERT_TRUE(rig.WaitForRequest(MJ_REQ_THROW)) << rig.Log();
  ASSERT_TRUE(rig.WaitUntil([&] { return table.ThrownPlace(0) != nullptr; })) << rig.Log();
  EXPECT_EQ(table.TableRows().FindTileInRow(3, 109), -1);
  EXPECT_EQ(table.ThrownPlace(0)->tileId, 52);
  // Each discard joined its row at the next seat's draw.
  ASSERT_NE(table.DiscardPlace(3, 0), nullptr);
  EXPECT_EQ(table.DiscardPlace(3, 0), south);
  ASSERT_NE(table.DiscardPlace(2, 0), nullptr);
  EXPECT_EQ(table.DiscardPlace(2, 0)->tileId, 50);
  ASSERT_NE(table.DiscardPlace(1, 0), nullptr);
  EXPECT_EQ(table.DiscardPlace(1, 0)->tileId, 51);
  // Nobody may claim the last discard: the own draw comes at the next tick.
  EXPECT_EQ(table.TableClock().GetTurnPointer(), 6);
  EXPECT_EQ(table.TableClock().GetClockValue(), 1);
  ASSERT_TRUE(rig.Screenshot("rig_play_quick_draw_1366x768.png"));

  // The draw (the clock's default action) brings the self-drawn hu.
  EXPECT_EQ(table.OPE_CatchCard(), 1);
  rig.Frames(3);
  ASSERT_TRUE(table.GetClaimButton(MJ_OPTION_HU)->IsInputEnabled()) << rig.Log();
  rig.ClickOn(table.GetClaimButton(MJ_OPTION_HU));
  ASSERT_TRUE(rig.WaitForRequest(MJ_REQ_HU)) << rig.Log();
  ASSERT_TRUE(rig.WaitUntil([&] { return !rig.App().IsEntered(); }, 10000)) << rig.Log();
  EXPECT_TRUE(script.Problems().empty()) << script.Problems().front();
  EXPECT_EQ(script.StepsLeft(), 0u);
}

// The own banker discards with a click; chair 2 wins on that discard.
constexpr const char* kOtherWins = R"(
start banker=1 chair=1 dice=3,5,0,0 break=40 head=93 throw-wait=15 claim-wait=8 hand=0,1,2,10,11,12,40,41,42,108,109,80,81,82
expect throw +104=82
result winner=2 silver=-10,-30,50,-10
)";

TEST(RigPlay, AnotherSeatWinsOnTheOwnDiscard) {
  AppRig rig(FourPlayers());
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  tsv::RoundScript script;
  ASSERT_NO_FATAL_FAILURE(StartRound(rig, script, kOtherWins));
  MjGame& table = *rig.Table();
  MjTile* tile = OwnTile(table, 82);
  ASSERT_NE(tile, nullptr);
  EXPECT_TRUE(table.TableRows().HasDrawSlotTile(3)) << "the banker holds fourteen tiles";
  rig.ClickOn(tile);
  ASSERT_TRUE(rig.WaitForRequest(MJ_REQ_THROW)) << rig.Log();
  ASSERT_TRUE(rig.WaitUntil([&] { return !rig.App().IsEntered(); }, 10000)) << rig.Log();
  rig.Frames(3);
  EXPECT_EQ(table.ThrownPlace(3), tile);
  EXPECT_EQ(tile->tileId, 82);
  EXPECT_EQ(table.TableRows().GetLastHandIndex(3), 13) << "thirteen tiles stay";
  EXPECT_FALSE(table.TableRows().HasDrawSlotTile(3));
  EXPECT_EQ(rig.App().Info().LastResult().end.winner, 2);
  // The winner's view (chair 2 sits at view 0) gets its hu mark with the
  // win effect, the others none; the cleared table hides it.
  table.ShowHuEffect(0);
  table.ShowHuEffect(1);
  ASSERT_NE(table.GetHuMark(0), nullptr);
  EXPECT_TRUE(table.GetHuMark(0)->IsVisible());
  EXPECT_EQ(table.GetHuMark(1), nullptr);
  table.ClearTable();
  EXPECT_FALSE(table.GetHuMark(0)->IsVisible());
  EXPECT_TRUE(script.Problems().empty()) << script.Problems().front();
  EXPECT_EQ(script.StepsLeft(), 0u);
}

// The own banker discards; chair 0 discards a 1-wan that the own seat
// pengs, then the own seat discards again; the other three seats draw and
// discard; the own draw brings the fourth 1-wan, added to the peng with
// the Gang button; the server holds the gang (210050) and chair 3 robs it
// with its hu.
constexpr const char* kRobbedGang = R"(
start banker=1 chair=1 dice=3,5,0,0 break=40 head=93 throw-wait=15 claim-wait=8 hand=0,9,37,38,40,41,42,108,109,80,81,82,83,84
expect throw +104=84
push drawn chair=0 tile=200 wall=21
push discard chair=0 tile=18 flags1=0x21
expect peng-announce +20=18
expect peng +20=18
expect throw +104=83
push drawn chair=0 tile=200 wall=22
push discard chair=0 tile=50
push drawn chair=3 tile=200 wall=23
push discard chair=3 tile=51
push drawn chair=2 tile=200 wall=24
push discard chair=2 tile=52
expect catch draw=27,25,0
expect gang +20=27
expect gang-added +20=27 reply=210050
result winner=3 discarder=1 tile=27 silver=-10,-50,-10,70
)";

TEST(RigPlay, TheOwnAddedGangIsRobbedByAnotherSeatsHu) {
  AppRig rig(FourPlayers());
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  tsv::RoundScript script;
  ASSERT_NO_FATAL_FAILURE(StartRound(rig, script, kRobbedGang));
  MjGame& table = *rig.Table();
  rig.ClickOn(OwnTile(table, 84));
  ASSERT_TRUE(rig.WaitForRequest(MJ_REQ_THROW)) << rig.Log();
  // Chair 0's 1-wan: the peng is offered with the pass.
  ASSERT_TRUE(rig.WaitUntil([&] { return table.TableInput().IsClaimButtonEnabled(MJ_OPTION_PENG) != 0; }))
      << rig.Log();
  EXPECT_TRUE(table.TableInput().IsClaimButtonEnabled(MJ_OPTION_GUO));
  rig.ClickOn(table.GetClaimButton(MJ_OPTION_PENG));
  ASSERT_TRUE(rig.WaitForRequest(MJ_REQ_PENG)) << rig.Log();
  rig.Frames(5);
  // Given by the seat after the own one: the claimed tile lies third.
  ASSERT_NE(table.HandPlace(3, 15), nullptr);
  EXPECT_EQ(table.HandPlace(3, 15)->tileId, 18);
  EXPECT_EQ(table.HandPlace(3, 15)->turnedPlace, 2);
  rig.ClickOn(OwnTile(table, 83));
  ASSERT_TRUE(rig.WaitForRequest(MJ_REQ_THROW, 2)) << rig.Log();
  ASSERT_TRUE(rig.WaitUntil([&] { return table.ThrownPlace(0) != nullptr; })) << rig.Log();
  EXPECT_EQ(table.TableClock().GetTurnPointer(), 6);
  // The own draw (the clock's default action) brings the fourth 1-wan.
  EXPECT_EQ(table.OPE_CatchCard(), 1);
  rig.Frames(5);
  ASSERT_TRUE(table.TableInput().IsClaimButtonEnabled(MJ_OPTION_GANG)) << rig.Log();
  rig.ClickOn(table.GetClaimButton(MJ_OPTION_GANG));
  ASSERT_TRUE(rig.WaitForRequest(MJ_REQ_GANG_ADDED)) << rig.Log();
  rig.Frames(3);
  EXPECT_EQ(table.State().claimPending, 1) << "the server holds the gang";
  // Chair 3 robs it: the round ends with its hu.
  ASSERT_TRUE(rig.WaitUntil([&] { return !rig.App().IsEntered(); }, 10000)) << rig.Log();
  EXPECT_EQ(rig.App().Info().LastResult().end.winner, 3);
  EXPECT_TRUE(script.Problems().empty()) << script.Problems().front();
  EXPECT_EQ(script.StepsLeft(), 0u);
}

// The own banker discards; chair 0 discards a 7-wan, which the own seat
// gangs with its three (replacement 67, the fourth 5-tiao); the four
// 5-tiao make a concealed gang (replacement 76), discarded; chair 0's
// 1-wan is penged; the three others draw and discard; the own draw is
// answered first with a tile outside the set (refused: the hand stays as
// it was) and then with the fourth 1-wan, added to the peng (replacement
// 31, a self-drawn hu).
constexpr const char* kOwnGangs = R"(
start banker=1 chair=1 dice=3,5,0,0 break=40 head=93 throw-wait=15 claim-wait=8 hand=6,15,24,40,49,58,0,9,84,83,108,109,80,81
expect throw +104=84
push drawn chair=0 tile=200 wall=21
push discard chair=0 tile=33 flags1=0x22
expect gang +20=33 +36=1
expect gang-exposed +20=33 draw=67,38
expect gang-concealed +20=67 draw=76,39
expect throw +104=76
push drawn chair=0 tile=200 wall=22
push discard chair=0 tile=18 flags1=0x21
expect peng-announce +20=18
expect peng +20=18
expect throw +104=83
push drawn chair=0 tile=200 wall=23
push discard chair=0 tile=50
push drawn chair=3 tile=200 wall=24
push discard chair=3 tile=51
push drawn chair=2 tile=200 wall=25
push discard chair=2 tile=52
expect catch draw=152,26,0
expect catch draw=27,26,0
expect gang +20=27 +36=2
expect gang-added +20=27 draw=31,37,0x8
expect hu
result winner=1 silver=-10,30,-10,-10
)";

TEST(RigPlay, TheTilesTheServerGivesForTheOwnDrawAndGangsReachTheHand) {
  AppRig rig(FourPlayers());
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  tsv::RoundScript script;
  ASSERT_NO_FATAL_FAILURE(StartRound(rig, script, kOwnGangs));
  MjGame& table = *rig.Table();
  // The replacement is laid a moment after the gang's reply.
  auto drawn = [&](TileId tile) {
    return rig.WaitUntil([&] {
      const MjTile* t = table.HandPlace(3, 0);
      return t && t->inUse && t->tileId == tile;
    });
  };
  rig.ClickOn(OwnTile(table, 84));
  ASSERT_TRUE(rig.WaitForRequest(MJ_REQ_THROW)) << rig.Log();

  // The gang on chair 0's 7-wan: its replacement tile.
  ASSERT_TRUE(rig.WaitUntil([&] { return table.TableInput().IsClaimButtonEnabled(MJ_OPTION_GANG) != 0; }))
      << rig.Log();
  rig.ClickOn(table.GetClaimButton(MJ_OPTION_GANG));
  ASSERT_TRUE(rig.WaitForRequest(MJ_REQ_GANG_EXPOSED)) << rig.Log();
  ASSERT_TRUE(drawn(67)) << rig.Log();
  EXPECT_EQ(table.HandPlace(3, 0)->faceUp, 1);

  // The concealed gang of the four 5-tiao: its replacement tile. The Gang
  // button went off with the exposed gang and is on again, under the
  // pointer that has rested on it since that click: the next click, at
  // once, reaches it.
  ASSERT_TRUE(rig.WaitUntil([&] { return table.TableInput().IsClaimButtonEnabled(MJ_OPTION_GANG) != 0; }))
      << rig.Log();
  rig.ClickOn(table.GetClaimButton(MJ_OPTION_GANG));
  ASSERT_TRUE(rig.WaitForRequest(MJ_REQ_GANG_CONCEALED)) << rig.Log();
  ASSERT_TRUE(drawn(76)) << rig.Log();
  rig.ClickOn(table.HandPlace(3, 0));
  ASSERT_TRUE(rig.WaitForRequest(MJ_REQ_THROW, 2)) << rig.Log();

  // Chair 0's 1-wan: the peng, then the own discard.
  ASSERT_TRUE(rig.WaitUntil([&] { return table.TableInput().IsClaimButtonEnabled(MJ_OPTION_PENG) != 0; }))
      << rig.Log();
  rig.ClickOn(table.GetClaimButton(MJ_OPTION_PENG));
  ASSERT_TRUE(rig.WaitForRequest(MJ_REQ_PENG)) << rig.Log();
  rig.Frames(5);
  rig.ClickOn(OwnTile(table, 83));
  ASSERT_TRUE(rig.WaitForRequest(MJ_REQ_THROW, 3)) << rig.Log();
  ASSERT_TRUE(rig.WaitUntil([&] { return table.ThrownPlace(0) != nullptr; })) << rig.Log();
  EXPECT_EQ(table.TableClock().GetTurnPointer(), 6);

  // The own draw (the clock's default action): a reply naming a tile
  // outside the set is refused and the hand stays as it was; the next
  // draw brings the fourth 1-wan.
  const int32_t last = table.TableRows().GetLastHandIndex(3);
  EXPECT_EQ(table.OPE_CatchCard(), 0);
  EXPECT_FALSE(table.TableRows().HasDrawSlotTile(3));
  EXPECT_EQ(table.TableRows().GetLastHandIndex(3), last);
  EXPECT_NE(rig.Log().find("draw reply refused: the field at +4 holds 152"), std::string::npos) << rig.Log();
  EXPECT_EQ(table.OPE_CatchCard(), 1);
  ASSERT_TRUE(drawn(27)) << rig.Log();

  // The fourth 1-wan added to the peng: its replacement tile makes the hu.
  rig.Frames(5);
  ASSERT_TRUE(table.TableInput().IsClaimButtonEnabled(MJ_OPTION_GANG)) << rig.Log();
  rig.ClickOn(table.GetClaimButton(MJ_OPTION_GANG));
  ASSERT_TRUE(rig.WaitForRequest(MJ_REQ_GANG_ADDED)) << rig.Log();
  ASSERT_TRUE(drawn(31)) << rig.Log();
  rig.Frames(3);
  ASSERT_TRUE(table.GetClaimButton(MJ_OPTION_HU)->IsInputEnabled()) << rig.Log();
  rig.ClickOn(table.GetClaimButton(MJ_OPTION_HU));
  ASSERT_TRUE(rig.WaitForRequest(MJ_REQ_HU)) << rig.Log();
  ASSERT_TRUE(rig.WaitUntil([&] { return !rig.App().IsEntered(); }, 10000)) << rig.Log();
  EXPECT_TRUE(script.Problems().empty()) << script.Problems().front();
  EXPECT_EQ(script.StepsLeft(), 0u);
}

// ---- a table in play ----------------------------------------------------------------

// The round in play as the notifications and claims leave it, through the
// table's own handlers in the real program: every seat has discarded, the
// own seat holds a peng and a chi from the seat before it, a peng from the
// one opposite and a gang from the one after it; each other seat holds a
// peng from another giver; flowers lie in three flower rows.
class RigPlayScreens : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(RigPlayScreens, ARoundInPlayWithFlowersAndMeldsOfEveryGiver) {
  RigOptions o = FourPlayers();
  o.width = GetParam().first;
  o.height = GetParam().second;
  AppRig rig(o);
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  tsv::RoundScript script;
  ASSERT_NO_FATAL_FAILURE(StartRound(rig, script, R"(
start banker=1 chair=1 dice=3,5,0,0 break=40 head=93 throw-wait=15 claim-wait=8 hand=0,9,37,38,108,115,72,81,90,136,137,140,141,50
)"));
  MjGame& table = *rig.Table();
  int wall = 100;
  // A seat's discard: its draw, then the notice.
  auto discard = [&](int chair, TileId tile) {
    const int view = table.ChairToView(chair);
    // A seat that just claimed holds its tile to discard already.
    if (view != 3 && !table.HandPlace(view, 0)) {
      ASSERT_NE(table.PlaceDrawnTile(view, wall++, kHiddenTile), nullptr);
    }
    MjDiscardNotice n;
    n.chair = chair;
    n.tile = tile;
    ASSERT_EQ(table.OnDiscardNotice(n), 1);
  };
  auto meld = [&](int chair, int kind, int giver, TileId claimed, TileId a, TileId b) {
    MjMeldBody body;
    body.ownerChair = chair;
    body.giverChair = giver;
    body.claimed = claimed;
    body.own[0] = a;
    body.own[1] = b;
    table.PlaceMeld(table.ChairToView(chair), kind, body, 0);
  };
  // The own flowers first.
  for (TileId f : {136, 137, 140, 141}) ASSERT_TRUE(table.LayFlower(3, table.TakeTileFromRow(3, f), 2400));
  table.ShiftRowAfterTake(3);
  table.TableRows().PlaceHandRow(3);
  // The turn passes from the own seat to chair 0 (view 2), chair 3 (view 1,
  // opposite) and chair 2 (view 0, just before the own seat).
  discard(2, 18);
  meld(1, MJ_OPTION_PENG, 2, 18, 0, 9);
  discard(2, 36);
  meld(1, MJ_OPTION_CHI, 2, 36, 37, 38);
  discard(3, 122);
  meld(1, MJ_OPTION_PENG, 3, 122, 108, 115);
  discard(0, 99);
  MjMeldBody gang;
  gang.ownerChair = 1;
  gang.giverChair = 0;
  gang.claimed = 99;
  gang.own[0] = 72;
  gang.own[1] = 81;
  gang.own[2] = 90;
  table.PlaceGang(3, gang, 0);
  table.TableRows().PlaceHandRow(3);
  // Each other seat pengs a discard of another: chair 2 (view 0) from
  // chair 0 (view 2, opposite it), chair 3 (view 1) from chair 0 (view 2,
  // just before it), chair 0 (view 2) from chair 3 (view 1, after it).
  const struct {
    int chair, giver;
    TileId claimed, a, b;
  } others[] = {{2, 0, 51, 60, 69}, {3, 0, 52, 61, 70}, {0, 3, 89, 98, 107}};
  for (const auto& m : others) {
    discard(m.giver, m.claimed);
    meld(m.chair, MJ_OPTION_PENG, m.giver, m.claimed, m.a, m.b);
    table.TableRows().PlaceHandRow(table.ChairToView(m.chair));
  }
  // Flowers of two other seats.
  for (int chair : {2, 3}) {
    const int view = table.ChairToView(chair);
    if (!table.HandPlace(view, 0)) {
      ASSERT_NE(table.PlaceDrawnTile(view, wall++, kHiddenTile), nullptr);
    }
    MjFlowerDone f;
    f.chair = chair;
    f.flower = chair == 2 ? 138 : 139;
    f.replacement = kNoTile;
    ASSERT_EQ(table.OnFlowerDone(f), 1);
  }
  rig.Frames(10);

  // The own melds: the claimed tile by its giver (before 0, opposite 1,
  // after 2), every block from place 17 down.
  const struct {
    int top;
    TileId claimed;
    int place;
  } ownMelds[] = {{17, 18, 0}, {13, 36, 0}, {9, 122, 1}, {5, 99, 2}};
  for (const auto& m : ownMelds) {
    MjTile* t = table.HandPlace(3, m.top - m.place);
    ASSERT_NE(t, nullptr) << m.claimed;
    EXPECT_EQ(t->tileId, m.claimed);
    EXPECT_EQ(t->turnedPlace, m.place);
  }
  // The other seats' pengs: view 0's from the seat opposite it (place 1),
  // view 1's from the seat before it (0), view 2's from the one after it (2).
  const int places[3] = {1, 0, 2}, givers[3] = {2, 2, 1};
  for (int view = 0; view < 3; ++view) {
    MjTile* top = table.HandPlace(view, 17);
    ASSERT_NE(top, nullptr) << view;
    EXPECT_EQ(top->turnedPlace, places[view]) << view;
    EXPECT_EQ(table.HandPlace(view, 17 - places[view])->facing, givers[view]) << view;
  }
  EXPECT_EQ(table.FlowerPlace(3, 1)->tileId, 137);
  EXPECT_EQ(table.FlowerPlace(0, 0)->tileId, 138);
  EXPECT_EQ(table.FlowerPlace(1, 0)->tileId, 139);
  for (MjTile* t : {table.FlowerPlace(3, 0), table.FlowerPlace(0, 0), table.FlowerPlace(1, 0),
                    table.HandPlace(3, 17), table.HandPlace(0, 17)})
    EXPECT_TRUE(t->IsVisible());
  ASSERT_TRUE(rig.Screenshot("rig_play_melds_" + std::to_string(o.width) + "x" + std::to_string(o.height) + ".png"));
}

INSTANTIATE_TEST_SUITE_P(Sizes, RigPlayScreens, ::testing::Values(std::make_pair(1366, 768), std::make_pair(1024, 768)),
                         [](const ::testing::TestParamInfo<std::pair<int, int>>& info) {
                           return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

}  // namespace
