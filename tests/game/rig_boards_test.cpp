// The game's boards through the real program: the settings button of the
// title bar opens the settings board, presses on its rows and OK change the
// application's settings, reach the table view and are in the game ini at
// once; quick draw reaches the server only in the enter request's settings
// word.
#include <gtest/gtest.h>

#include "frame/game_frame_view.h"
#include "game/game_app.h"
#include "game/mj_game.h"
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
}

TEST(RigSettingsBoard, QuickDrawReachesTheServerInTheEnterRequest) {
  RigOptions o = TwoPlayers();
  o.gameIni.push_back({"GAMESET", "QuickCatch", "1"});
  AppRig rig(o);
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  EXPECT_EQ(apprig::WordAt(rig.LastRequest(200110)->body, kEnterSettings), 1);
}

}  // namespace
