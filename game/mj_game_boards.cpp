// The table view's game boards: the settings board and the result board,
// made with the slogan; the settings button shows and hides the first, the
// round's end shows the second.
#include "frame/game_frame_view.h"
#include "game/mj_game.h"
#include "game/result_board.h"
#include "game/settings_board.h"
#include "mahjong/mj_app_base.h"

namespace {

// The header's picture of a character: 48 x 48.
constexpr int kHeaderPictureClass = 2;

}  // namespace

void MjGame::CreateSlogan() {
  auto* settings = new GameSettingsBoard(dynamic_cast<GameSettingsStore*>(table_.app));
  if (AddObject(settings))
    settingsBoard_ = settings;
  else
    delete settings;
  auto* result = new GameResult(this);
  if (AddObject(result))
    resultBoard_ = result;
  else
    delete result;
  MjGameBase::CreateSlogan();
}

void MjGame::OnPanelToggle() {
  if (!settingsBoard_) return;
  if (settingsBoard_->IsVisible())
    settingsBoard_->Close();
  else
    settingsBoard_->Open();
}

void MjGame::ShowResultBoard(const RoundResult& result) {
  if (resultBoard_) resultBoard_->ShowResult(result);
}

std::string MjGame::GetResultSeatName(int chair) { return table_.app ? table_.app->GetSeatName(chair) : std::string(); }

int32_t MjGame::GetResultOwnChair() { return table_.app ? table_.app->GetChairNo() : 0; }

std::string MjGame::GetResultCharacterImage(int32_t characterId) {
  std::string path;
  GetCharacterImagePath(path, characterId, kHeaderPictureClass);
  return path;
}
