// The game's boards through the real program: the settings button of the
// title bar opens the settings board, presses on its rows and OK change the
// application's settings, reach the table view and are in the game ini at
// once; quick draw reaches the server only in the enter request's settings
// word; the result board shown from a round result's body takes clicks on
// its rows and its close button.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/widgets/button.h"
#include "frame/game_frame_view.h"
#include "game/game_app.h"
#include "game/mj_game.h"
#include "game/result_board.h"
#include "game/settings_board.h"
#include "tests/support/app_rig.h"

namespace {

using apprig::AppRig;
using apprig::RigOptions;

RigOptions TwoPlayers() {
  RigOptions o;
  o.hall.players.push_back(apprig::Player(o.hall.userId, 0, "东风", 5000));
  o.hall.players.push_back(apprig::Player(1002, 1, "南风", 3000));
  return o;
}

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

}  // namespace
