// Rounds of the game's table in the real program against the table
// server's scripted rounds: the own seat discards with a click on the tile
// and another seat wins on that discard. Each request is checked by the
// server against its script.
#include <gtest/gtest.h>

#include <string>

#include "engine/widgets/button.h"
#include "frame/game_frame_app.h"
#include "game/game_app.h"
#include "game/mj_game.h"
#include "mahjong/mj_requests.h"
#include "tests/support/app_rig.h"
#include "tools/tableserver/ts_round_script.h"

namespace {

using apprig::AppRig;
using apprig::RigOptions;

RigOptions FourPlayers(int32_t ownSilver = 5000) {
  RigOptions o;
  o.hall.chair = 1;
  o.hall.players.push_back(apprig::Player(1002, 0, "东风", 3000));
  o.hall.players.push_back(apprig::Player(o.hall.userId, 1, "南风", ownSilver));
  o.hall.players.push_back(apprig::Player(1003, 2, "西风", 4000));
  o.hall.players.push_back(apprig::Player(1004, 3, "北风", 2000));
  return o;
}

// The round runs from the start button: the ready request answered with
// the round start, then the dice and the deal on the program's clock.
void StartRound(AppRig& rig, tsv::RoundScript& script, const char* text) {
  std::string why;
  ASSERT_TRUE(script.Load(text, &why)) << why;
  script.Install(rig.Server());
  rig.Frames(5);
  MjGame& table = *rig.Table();
  rig.ClickOn(table.GetStartButton());
  ASSERT_TRUE(rig.WaitUntil([&] { return rig.App().IsEntered(); }, 10000)) << rig.Log();
  table.ClearTable();
  table.RoundFlow().SetPhasePlaying();
  table.RoundFlow().RollDice();
  // The deal, then the sort of the own hand that begins the play.
  rig.Step(3300);
  rig.Step(2000);
  ASSERT_GE(table.TableRows().GetLastHandIndex(3), 12) << rig.Log();
}

MjTile* OwnTile(MjGame& table, TileId id) {
  const int32_t at = table.TableRows().FindTileInRow(3, id);
  return at >= 0 ? table.HandPlace(3, at) : nullptr;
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

}  // namespace
