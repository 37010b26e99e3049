// The game's boards through the real program: the settings button of the
// title bar opens the settings board, presses on its rows and OK change the
// application's settings, reach the table view and are in the game ini at
// once; quick draw reaches the server only in the enter request's settings
// word; the result board shown from a round result's body takes clicks on
// its rows and its close button; at the end of a round played against the
// table server (auto-play declaring the win offered), the server's result
// shows the board and its close button brings the start button back.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/widgets/button.h"
#include "frame/game_frame_view.h"
#include "game/game_app.h"
#include "game/mj_game.h"
#include "game/result_board.h"
#include "game/settings_board.h"
#include "mahjong/mj_requests.h"
#include "tests/game/rig_table_setups.h"
#include "tests/support/app_rig.h"
#include "tools/tableserver/ts_bytes.h"
#include "tools/tableserver/ts_round_script.h"

namespace {

using apprig::AppRig;
using apprig::RigOptions;

using rigtable::TwoPlayers;

// The enter request's settings word.
constexpr size_t kEnterSettings = 72;

TEST(RigSettingsBoard, TheSettingsButtonOpensTheBoardAndOkWritesTheIni) {
  RigOptions o = TwoPlayers();
  o.gameIni.push_back({"GAMESET", "SoundEffect", "1"});
  AppRig rig(o);
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  GameSettingsBoard* board = rig.Table()->GetSettingsBoard();
  ASSERT_NE(board, nullptr);
  EXPECT_FALSE(board->IsVisible());
  EXPECT_EQ(apprig::WordAt(rig.LastRequest(200110)->body, kEnterSettings), 0) << "quick draw is off";

  rig.ClickOn(rig.Frame()->GetTitleButton(3));
  ASSERT_TRUE(board->IsVisible());
  EXPECT_TRUE(board->IsChecked(GameSettingsBoard::kSoundEffect));
  rig.ClickOn(board->GetLabel(GameSettingsBoard::kMusic));
  rig.ClickOn(board->GetBox(GameSettingsBoard::kRejectLookOn));
  rig.ClickOn(board->GetLabel(GameSettingsBoard::kQuickCatch));
  EXPECT_TRUE(board->IsChecked(GameSettingsBoard::kMusic));
  EXPECT_TRUE(board->IsChecked(GameSettingsBoard::kRejectLookOn));
  rig.Frames(3);
  ASSERT_TRUE(rig.Screenshot("rig_settings_board_1366x768.png"));
  // The board stands over the table: its OK button is drawn where it is.
  const apprig::Point ok = AppRig::Centre(board->GetOkButton());
  EXPECT_GT(apprig::Blue(rig.Pixel(ok.x, ok.y - 6)), apprig::Red(rig.Pixel(ok.x, ok.y - 6)) + 40);

  rig.ClickOn(board->GetOkButton());
  EXPECT_FALSE(board->IsVisible());
  const GameSettings& s = rig.App().Settings();
  EXPECT_EQ(s.BKMusic, 1);
  EXPECT_EQ(s.SoundEffect, 1);
  EXPECT_EQ(s.KeepSilence, 0);
  EXPECT_EQ(s.RejectKanPaiAsk, 1);
  EXPECT_EQ(s.QuickCatch, 1);
  EXPECT_EQ(rig.App().IsNotifyBlocked(), 1) << "look-on requests are refused from now on";
  EXPECT_EQ(rig.App().HasGameSettings(), 1);
  EXPECT_EQ(ReadGameSettings(rig.App().GetGameIniPath()), s) << "written at once";
  EXPECT_NE(rig.Log().find("MainGame event 80000085"), std::string::npos) << rig.Log();
  EXPECT_TRUE(rig.Skin().Complete());
}

TEST(RigSettingsBoard, QuickDrawReachesTheServerInTheEnterRequest) {
  RigOptions o = TwoPlayers();
  o.gameIni.push_back({"GAMESET", "QuickCatch", "1"});
  AppRig rig(o);
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  EXPECT_EQ(apprig::WordAt(rig.LastRequest(200110)->body, kEnterSettings), 1);
}

// A won round: chair 1 ("南风") wins on chair 0's discard with two fans.
RoundResult WonRound() {
  RoundResult r;
  r.end.discarder = 0;
  r.end.winner = 1;
  r.end.hasWinner = 1;
  r.end.winMarks[1] = 1;
  r.end.silver[0] = -200;
  r.end.silver[1] = 200;
  r.end.nextDeposit = 500;
  r.end.fanNames = "\xC6\xBD\xBA\xFA|\xD7\xD4\xC3\xFE";  // "平胡|自摸"
  r.players[1].fanValues[0] = 1;
  r.players[1].fanValues[1] = 2;
  r.players[1].totalFans = 3;
  return r;
}

TEST(RigResultBoard, RowClicksSwitchTheChairAndCloseTellsTheTable) {
  AppRig rig(TwoPlayers());
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  GameResult* board = rig.Table()->GetResultBoard();
  ASSERT_NE(board, nullptr);
  EXPECT_FALSE(board->IsVisible());
  rig.Table()->ShowResultBoard(WonRound());
  EXPECT_TRUE(board->IsVisible());
  EXPECT_EQ(board->GetShownChair(), 1);
  EXPECT_EQ(board->GetFanList()->GetRowCount(), 2);
  EXPECT_EQ(apprig::Utf8(board->GetScoreRow(1)->GetRowData().seatName), "南风");
  rig.Frames(3);
  ASSERT_TRUE(rig.Screenshot("rig_result_board_1366x768.png"));

  // The own row (chair 0, who gave the winning tile) shows the own header.
  rig.ClickOn(board->GetScoreRow(0));
  EXPECT_EQ(board->GetShownChair(), 0);
  EXPECT_EQ(board->GetFanList()->GetRowCount(), 0);
  EXPECT_EQ(board->GetScoreRow(0)->GetRowData().status, apprig::Gbk("点炮"));
  rig.ClickOn(board->GetCloseButton());
  EXPECT_NE(rig.Log().find("MainGame event 80001145"), std::string::npos) << rig.Log();
  EXPECT_TRUE(rig.Skin().Complete());
}

TEST(RigResultBoard, TheRoundsResultShowsItAndItsCloseButtonBringsTheStartButtonBack) {
  AppRig rig(rigtable::FourPlayers());
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  MjGame& table = *rig.Table();
  GameResult* board = table.GetResultBoard();
  ASSERT_NE(board, nullptr);
  tsv::RoundScript script;
  ASSERT_NO_FATAL_FAILURE(rigtable::StartTheScriptedRound(rig, script, rigtable::kWinningRound));
  ASSERT_EQ(table.TableRows().GetLastHandIndex(3), 13);

  // The banker's discard may be won (or passed); the seat plays on
  // auto-play, whose second tick declares the win.
  rigtable::OfferTheWin(table);
  table.TableInput().EnableClaimButton(MJ_OPTION_GUO, 1);
  table.TableClock().SetClockValue(8);
  table.TableClock().SetAutoPlayFlag(1);
  rig.Step(1000);
  EXPECT_TRUE(rig.Requests(MJ_REQ_HU).empty()) << "auto-play acts every second tick";
  rig.Step(1100);
  ASSERT_TRUE(rig.WaitForRequest(MJ_REQ_HU)) << rig.Log();
  ASSERT_TRUE(rig.WaitUntil([&] { return board->IsVisible() != 0; }, 10000)) << rig.Log();
  EXPECT_TRUE(rig.Requests(MJ_REQ_GUO).empty());
  // Declaring the win asks the server to end auto-play.
  const std::vector<tsv::Request> relays = rig.Requests(MJ_REQ_RELAY);
  ASSERT_FALSE(relays.empty()) << "declaring the win ends auto-play";
  EXPECT_EQ(static_cast<int32_t>(tsv::WordAt(relays.back().body, 8)), MJ_RELAY_AUTO_PLAY_OFF);

  // The server's result on the board: the winner's header, every chair's
  // name, silver and status.
  EXPECT_EQ(board->GetShownChair(), 1);
  const char* names[4] = {"东风", "南风", "西风", "北风"};
  const int32_t silver[4] = {-30, 90, -30, -30};
  for (int chair = 0; chair < 4; ++chair) {
    SCOPED_TRACE(chair);
    const ResultRowData& row = board->GetScoreRow(chair)->GetRowData();
    EXPECT_EQ(apprig::Utf8(row.seatName), names[chair]);
    EXPECT_EQ(row.silver, silver[chair]);
    EXPECT_EQ(apprig::Utf8(row.status), chair == 1 ? "自摸" : "");
  }
  EXPECT_TRUE(board->IsCounting());
  rig.Frames(3);
  ASSERT_TRUE(rig.Screenshot("rig_round_result_1366x768.png"));
  // The board stands over the table's centre, its close button on top.
  IntRect r;
  table.GetRect(r);
  EXPECT_DOUBLE_EQ(board->GetX(), r.left + r.Width() / 2);

  // Its close button: the board goes and the start button is back.
  rig.ClickOn(board->GetCloseButton());
  rig.Frames(3);
  EXPECT_FALSE(board->IsVisible());
  EXPECT_FALSE(board->IsCounting());
  EXPECT_TRUE(table.GetStartButton()->IsVisible());
  EXPECT_TRUE(script.Problems().empty()) << script.Problems().front();
  EXPECT_EQ(script.StepsLeft(), 0u);
  EXPECT_TRUE(rig.Skin().Complete());
}

}  // namespace
