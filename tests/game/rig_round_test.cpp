// A round of the real program against the table server's scripted round:
// the start button's ready request answered with the round start, the
// dice and the deal on the program's clock, and the own claims made with
// the table's buttons, each request checked by the server against its
// script; a peng the server first holds (210050) is repeated by the table
// and laid once.
#include <gtest/gtest.h>

#include <string>

#include "engine/widgets/button.h"
#include "game/game_app.h"
#include "game/mj_game.h"
#include "mahjong/mj_requests.h"
#include "tests/support/app_rig.h"
#include "tools/tableserver/ts_round_script.h"

namespace {

using apprig::AppRig;
using apprig::RigOptions;

RigOptions FourPlayers() {
  RigOptions o;
  o.hall.chair = 1;
  o.hall.players.push_back(apprig::Player(1002, 0, "东风", 3000));
  o.hall.players.push_back(apprig::Player(o.hall.userId, 1, "南风", 5000));
  o.hall.players.push_back(apprig::Player(1003, 2, "西风", 4000));
  o.hall.players.push_back(apprig::Player(1004, 3, "北风", 2000));
  return o;
}

// The banker (chair 2, view 0) discards 2, which the own seat pengs with
// 11 and 20; the server holds the peng once.
constexpr const char* kRound = R"(
start banker=2 chair=1 dice=3,5,0,0 break=40 head=93 throw-wait=15 claim-wait=8 hand=0,1,11,20,6,15,24,40,49,58,100,104,108
expect peng-announce +16=2 +20=2 +24=11 +28=20
expect peng +16=2 +20=2 +24=11 +28=20 reply=210050
expect peng +16=2 +20=2 +24=11 +28=20
)";

TEST(RigRound, TheStartButtonBringsTheDealAndThePengButtonItsMeld) {
  AppRig rig(FourPlayers());
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  tsv::RoundScript script;
  std::string why;
  ASSERT_TRUE(script.Load(kRound, &why)) << why;
  script.Install(rig.Server());
  rig.Frames(5);
  MjGame& table = *rig.Table();

  // The start button: the ready request, answered with the round start,
  // which the game's application takes.
  rig.ClickOn(table.GetStartButton());
  ASSERT_TRUE(rig.WaitUntil([&] { return rig.App().IsEntered(); }, 10000)) << rig.Log();
  // The game starts the round's dice and deal from its round start; here
  // the table view's own start of them.
  table.ClearTable();
  table.RoundFlow().SetPhasePlaying();
  table.RoundFlow().RollDice();
  rig.Step(3300);
  EXPECT_EQ(table.TableRows().GetLastHandIndex(3), 13);
  EXPECT_EQ(table.HandPlace(3, 3)->tileId, 11);
  EXPECT_EQ(table.TableRows().GetLastHandIndex(0), 13);
  EXPECT_NE(table.HandPlace(0, 0), nullptr) << "the banker's fourteenth tile";
  EXPECT_TRUE(table.GetGameInfoPanel()->IsVisible());
  ASSERT_TRUE(rig.Screenshot("rig_round_dealt_1366x768.png"));

  // The banker's discard of 2, offered for a peng as the discard notice
  // offers it.
  MjTile* thrown = table.FindFreeTile();
  ASSERT_NE(thrown, nullptr);
  thrown->ResetState();
  thrown->tileId = 2;
  thrown->faceUp = thrown->inUse = 1;
  thrown->state = TILE_THROWN;
  thrown->view = 0;
  table.ThrownPlace(0) = thrown;
  thrown->PlaceByState();
  MjClaimOption& peng = table.ClaimOption(MJ_OPTION_PENG);
  peng.giverChair = 2;
  peng.tile = 2;
  peng.candidateCount = 2;
  peng.candidates[0] = 11;
  peng.candidates[1] = 20;
  table.TableInput().EnableClaimButton(MJ_OPTION_PENG, 1);
  table.TableClock().SetTurnPointer(0);
  rig.Frames(3);

  // The Peng button: announced, then held by the server.
  rig.ClickOn(table.GetClaimButton(MJ_OPTION_PENG));
  ASSERT_TRUE(rig.WaitForRequest(MJ_REQ_PENG)) << rig.Log();
  rig.Frames(3);
  EXPECT_EQ(table.State().claimPending, 1);
  EXPECT_EQ(table.TableClock().GetPendingClaim(), MJ_OPTION_PENG);
  EXPECT_EQ(table.TableRows().FindTileInRow(3, 2), -1);
  // Repeated (as the clock's default action does): laid once.
  EXPECT_EQ(table.OPE_Peng(), 1);
  rig.Frames(3);
  EXPECT_GE(table.TableRows().FindTileInRow(3, 2), 0);
  EXPECT_EQ(table.ThrownPlace(0), nullptr);
  EXPECT_EQ(table.TableClock().GetTurnPointer(), 6);
  EXPECT_EQ(table.State().claimPending, 0);
  ASSERT_TRUE(rig.Screenshot("rig_round_peng_1366x768.png"));
  EXPECT_EQ(rig.Requests(MJ_REQ_PENG_ANNOUNCE).size(), 1u);
  EXPECT_EQ(rig.Requests(MJ_REQ_PENG).size(), 2u);
  EXPECT_TRUE(script.Problems().empty()) << script.Problems().front();
  EXPECT_EQ(script.StepsLeft(), 0u);
}

}  // namespace
