// The table view's game boards: the settings board, made with the slogan
// and shown from the settings button.
#include "game/mj_game.h"
#include "game/settings_board.h"
#include "mahjong/mj_app_base.h"

void MjGame::CreateSlogan() {
  auto* board = new GameSettingsBoard(dynamic_cast<GameSettingsStore*>(game_));
  if (AddObject(board))
    settingsBoard_ = board;
  else
    delete board;
  MjGameBase::CreateSlogan();
}

void MjGame::OnPanelToggle() {
  if (!settingsBoard_) return;
  if (settingsBoard_->IsVisible())
    settingsBoard_->Close();
  else
    settingsBoard_->Open();
}
