// A round of the real program against the table server's scripted round:
// the start button's ready request answered with the round start, the
// dice and the deal on the program's clock, and the own claims made with
// the table's buttons, each request checked by the server against its
// script; a peng the server first holds (210050) is repeated by the table
// and laid once.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/event_record.h"
#include "engine/widgets/button.h"
#include "game/game_app.h"
#include "game/mj_game.h"
#include "mahjong/mj_requests.h"
#include "tests/game/rig_table_setups.h"
#include "tests/support/app_rig.h"
#include "tools/tableserver/ts_bytes.h"
#include "tools/tableserver/ts_game_bodies.h"
#include "tools/tableserver/ts_round_script.h"

namespace {

using apprig::AppRig;
using apprig::RigOptions;

using rigtable::FourPlayers;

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
  // The round start rolls the dice and deals from the wall.
  EXPECT_EQ(table.GetPhase(), 1);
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

// A round of the own chair 1 (banker chair 2): the ready request brings
// the round start, the dice and the deal.
constexpr const char* kQuietRound = R"(
start banker=2 chair=1 dice=3,5,0,0 break=40 head=93 throw-wait=15 claim-wait=8 hand=0,1,11,20,6,15,24,40,49,58,100,104,108
)";

class RigRoundFlow : public ::testing::Test {
 protected:
  void StartRound(RigOptions o) {
    rig = std::make_unique<AppRig>(std::move(o));
    ASSERT_NO_FATAL_FAILURE(rig->Start());
    ASSERT_NO_FATAL_FAILURE(rigtable::StartTheScriptedRound(*rig, script, kQuietRound));
    ASSERT_EQ(Table().TableRows().GetLastHandIndex(3), 13);
  }
  MjGame& Table() { return *rig->Table(); }
  bool Asked(const std::string& key) {
    for (const std::string& name : rig->Skin().Asked())
      if (name == key) return true;
    return false;
  }
  // The round's result as the server sends it.
  bool DeliverResult(int32_t winner, bool selfDrawn) {
    tsv::GameRoundResult r;
    r.winner = winner;
    r.silver[1] = 30;
    tsv::Bytes body = tsv::RoundResultBody(r);
    if (selfDrawn) tsv::SetWordAt(body, 0, 0x2000000u);
    else tsv::SetWordAt(body, 532, 2u);
    return rig->Deliver(tsv::kNoteRoundResult, body);
  }
  std::unique_ptr<AppRig> rig;
  tsv::RoundScript script;
};

TEST_F(RigRoundFlow, TheRoundStartDealsFromTheWallAndTellsTheNicknameOnce) {
  ASSERT_NO_FATAL_FAILURE(StartRound(FourPlayers()));
  // The 53 tiles dealt from the break on are gone from the wall, the rest
  // stay where the wall was laid.
  int wall = 0;
  for (int i = 0; i < kMjWallPlaces; ++i)
    if (Table().WallPlace(i)) ++wall;
  EXPECT_EQ(wall, 144 - 53);
  for (int i = 40; i < 93; ++i) EXPECT_EQ(Table().WallPlace(i), nullptr) << i;
  EXPECT_FALSE(Table().GetStartButton()->IsVisible());
  ASSERT_TRUE(rig->WaitForRequest(tsv::kReqGameNickname)) << rig->Log();
  const tsv::Request nick = *rig->LastRequest(tsv::kReqGameNickname);
  EXPECT_EQ(apprig::Utf8(apprig::TextAt(nick.body, 16)), "南风");

  // A second round start (the result board still shown): the table is
  // cleared first, dealt again, and the nickname is not sent again.
  ASSERT_TRUE(DeliverResult(1, true));
  ASSERT_TRUE(Table().GetResultBoard()->IsVisible());
  EXPECT_EQ(Table().GetPhase(), 0);
  tsv::GameRoundStart again = script.Start();
  again.round = 2;
  ASSERT_TRUE(rig->Deliver(tsv::kNoteRoundStart, tsv::RoundStartBody(again)));
  rig->Step(3300);
  EXPECT_EQ(Table().TableRows().GetLastHandIndex(3), 13);
  wall = 0;
  for (int i = 0; i < kMjWallPlaces; ++i)
    if (Table().WallPlace(i)) ++wall;
  EXPECT_EQ(wall, 144 - 53) << "every tile laid once";
  int used = 0;
  for (int i = 0; i < 168; ++i)
    if (MjTile* t = Table().GetPoolTile(i); t && t->state != TILE_FREE) ++used;
  EXPECT_EQ(used, 144 - 53 + 4 * 13 + 1);
  rig->Step(500);
  EXPECT_EQ(rig->Requests(tsv::kReqGameNickname).size(), 1u);
}

// A spectator's table is cleared at every round start: a second start
// deals again with every tile laid once.
TEST(RigRoundSpectator, EveryRoundStartClearsTheTable) {
  RigOptions o = rigtable::FourPlayersWatched();
  AppRig rig(o);
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  tsv::RoundScript script;
  std::string why;
  ASSERT_TRUE(script.Load(kQuietRound, &why)) << why;
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    // The first round's wall is taken up to 100, the second's up to 93.
    tsv::GameRoundStart start = script.Start();
    start.round = round;
    start.wallHead = round == 1 ? 100 : 93;
    ASSERT_TRUE(rig.Deliver(tsv::kNoteRoundStart, tsv::RoundStartBody(start)));
    rig.Step(3300);
    int used = 0, wall = 0;
    for (int i = 0; i < 168; ++i)
      if (MjTile* t = rig.Table()->GetPoolTile(i); t && t->state != TILE_FREE) ++used;
    for (int i = 0; i < kMjWallPlaces; ++i)
      if (rig.Table()->WallPlace(i)) ++wall;
    EXPECT_EQ(wall, 144 - (start.wallHead - 40));
    EXPECT_EQ(used, wall + 4 * 13 + 1);
    EXPECT_EQ(rig.Table()->HandPlace(3, 1)->tileId, kHiddenTile) << "no own faces for a spectator";
  }
  EXPECT_TRUE(rig.Requests(tsv::kReqGameNickname).empty()) << "a spectator tells no nickname";
}

TEST_F(RigRoundFlow, AWinOnADiscardSpeaksAtEachWinnersViewAndASelfDrawnOneAtTheWinners) {
  // Chair 3 is a woman's seat: her voices are hers alone in this run.
  RigOptions o = FourPlayers();
  o.hall.players[3].value68 = 1;
  o.gameIni.push_back({"GAMESET", "SoundEffect", "1"});
  ASSERT_NO_FATAL_FAILURE(StartRound(std::move(o)));
  ASSERT_TRUE(DeliverResult(3, false));
  EXPECT_TRUE(Asked("female_hu1.sound"));
  EXPECT_FALSE(Asked("female_zimo.sound"));
  EXPECT_TRUE(Table().GetResultBoard()->IsVisible());
  EXPECT_EQ(Table().GetPhase(), 0);
  // Closing the board readies the table for the next round.
  Table().OnEvent(MakeEvent(Table().GetId(), MJ_EV_RESULT_CLOSED));
  rig->Frames(3);
  EXPECT_FALSE(Table().GetResultBoard()->IsVisible());
  EXPECT_TRUE(Table().GetStartButton()->IsVisible());
  EXPECT_EQ(Table().GetPhase(), 2);
  EXPECT_EQ(Table().TableRows().GetLastHandIndex(3), -1);

  ASSERT_TRUE(DeliverResult(3, true));
  EXPECT_TRUE(Asked("female_zimo.sound"));
  // A winner's chair outside the table speaks nowhere.
  tsv::GameRoundResult r;
  r.winner = 9;
  tsv::Bytes body = tsv::RoundResultBody(r);
  tsv::SetWordAt(body, 0, 0x2000000u);
  ASSERT_TRUE(rig->Deliver(tsv::kNoteRoundResult, body));
  EXPECT_NE(rig->RunLog().find("self-drawn winner's chair 9 is no seat"), std::string::npos) << rig->RunLog();
}

TEST_F(RigRoundFlow, TheTestSwitchStartsTheNextRoundAndAutoPlayUnattended) {
  RigOptions o = FourPlayers();
  o.gameIni.push_back({"AI", "nextReady", "1"});
  // The server passes every relay on to the table: auto-play follows its echo.
  o.serverScript += "reply 229510 10 echo=229500\n";
  ASSERT_NO_FATAL_FAILURE(StartRound(std::move(o)));
  ASSERT_TRUE(DeliverResult(0, false));
  // The result itself readies the table.
  EXPECT_FALSE(Table().GetResultBoard()->IsVisible());
  EXPECT_TRUE(Table().GetStartButton()->IsVisible());
  const size_t ready = rig->Requests(tsv::kReqStartReady).size();
  rig->Step(1900);
  EXPECT_EQ(rig->Requests(tsv::kReqStartReady).size(), ready);
  rig->Step(200);
  ASSERT_TRUE(rig->WaitForRequest(tsv::kReqStartReady, ready + 1)) << "the start 2000 ms after the result";
  EXPECT_EQ(Table().IsAutoPlayOn(), 0);
  // The next round is played (auto-play switches only during a round).
  Table().GetGameInfo()->SetStatus(kMjStatusPlaying);
  rig->Step(12800);
  EXPECT_EQ(Table().IsAutoPlayOn(), 0);
  rig->Step(200);
  ASSERT_TRUE(rig->WaitUntil([&] { return Table().IsAutoPlayOn() == 1; })) << "auto-play 15000 ms after the result";
}

TEST_F(RigRoundFlow, WithoutTheTestSwitchTheResultWaitsForItsBoard) {
  ASSERT_NO_FATAL_FAILURE(StartRound(FourPlayers()));
  ASSERT_TRUE(DeliverResult(0, false));
  const size_t ready = rig->Requests(tsv::kReqStartReady).size();
  rig->Step(3000);
  EXPECT_TRUE(Table().GetResultBoard()->IsVisible());
  EXPECT_EQ(rig->Requests(tsv::kReqStartReady).size(), ready);
  EXPECT_EQ(Table().IsAutoPlayOn(), 0);
}

}  // namespace
