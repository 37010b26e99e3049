// The table view's game boards: the settings board and the result board,
// made with the slogan; the settings button shows and hides the first, the
// round's end shows the second; the settings' sounds, music and volumes.
#include <algorithm>

#include "engine/core/engine_log.h"
#include "engine/media/music_module.h"
#include "frame/game_frame_view.h"
#include "game/mj_game.h"
#include "game/result_board.h"
#include "game/settings_board.h"
#include "mahjong/mj_app_base.h"

namespace {

// The header's picture of a character: 48 x 48.
constexpr int kHeaderPictureClass = 2;
constexpr const char* kBackgroundMusic = "SndBKMusic";
// The background music loops for as long as anyone plays.
constexpr int kBackgroundMusicPlays = 10000;
constexpr float kPerCent = 0.01f;

// The cast goes across from the app to its settings interface, so a null app and an app that keeps
// no settings both give null; callers test for it.
GameSettings* SettingsOf(MjAppBase* app) {
  auto* store = dynamic_cast<GameSettingsStore*>(app);
  return store ? &store->Settings() : nullptr;
}

}  // namespace

void MjGame::CreateSlogan() {
  auto* settings = new GameSettingsBoard(dynamic_cast<GameSettingsStore*>(table_.app));
  // A board that AddObject turns down is deleted here and its member is not set, which is why the
  // toggle and the result display test their pointers first.
  if (AddObject(settings))
    settingsBoard_ = settings;
  else
    delete settings;
  auto* result = new GameResult(this);
  if (AddObject(result))
    resultBoard_ = result;
  else
    delete result;
  if (const GameSettings* settings = SettingsOf(table_.app)) {
    // Settings hold whole percents, the table holds fractions: 70 becomes 0.7.
    table_.musicVolume = static_cast<float>(settings->BKVolume) * kPerCent;
    table_.effectVolume = static_cast<float>(settings->SoundVolume) * kPerCent;
  }
  MjGameBase::CreateSlogan();
}

void MjGame::OnMusicVolume(int value) {
  MjGameBase::OnMusicVolume(value);
  // The base gets the raw value, while the stored setting stays within 0 to 100: 130 is kept as
  // 100.
  if (GameSettings* settings = SettingsOf(table_.app)) settings->BKVolume = std::clamp(value, 0, 100);
}

void MjGame::OnEffectVolume(int value) {
  MjGameBase::OnEffectVolume(value);
  if (GameSettings* settings = SettingsOf(table_.app)) settings->SoundVolume = std::clamp(value, 0, 100);
}

// Brings the music in line with the settings and can be called repeatedly: a channel already
// playing only has its mute state renewed and does not start over.
void MjGame::PlayBackgroundMusic() {
  const GameSettings* settings = SettingsOf(table_.app);
  auto* music = dynamic_cast<MusicModule*>(GetMusicModule());
  if (!settings || !music) return;
  const int silent = settings->KeepSilence ? 1 : 0;
  music->SetMuted(silent);
  if (settings->BKMusic) {
    if (music->IsPlaying(table_.musicChannel)) return;
    // The mute is lifted just for the start and the volume, then restored, so under KeepSilence
    // the music still starts and holds a channel, but muted.
    music->SetMuted(0);
    table_.musicChannel = music->PlayByName(kBackgroundMusic, kBackgroundMusicPlays, nullptr);
    music->SetChannelAttribute(table_.musicChannel, MusicModule::kVolumeAttribute, table_.musicVolume);
    music->SetMuted(silent);
    return;
  }
  music->SetMuted(0);
  music->UnloadByName(kBackgroundMusic);
  music->SetMuted(silent);
  // Forgets the unloaded music's channel, so the next call does not ask about a stale one.
  table_.musicChannel = 0;
}

void MjGame::OnPanelToggle() {
  if (!settingsBoard_) return;
  if (settingsBoard_->IsVisible())
    settingsBoard_->Close();
  else
    settingsBoard_->Open();
}

void MjGame::ShowResultBoard(const RoundResult& result) {
  if (!resultBoard_) return;
  resultBoard_->ShowResult(result);
  // Logged after ShowResult, since the chair is read back from the board.
  WriteDailyLog("MainGame: the result board shows round %d for chair %d", result.end.roundNumber,
                resultBoard_->GetShownChair());
}

std::string MjGame::GetResultSeatName(int chair) { return table_.app ? table_.app->GetSeatName(chair) : std::string(); }

// Without an app this gives 0, which is also a real chair number.
int32_t MjGame::GetResultOwnChair() { return table_.app ? table_.app->GetChairNo() : 0; }

std::string MjGame::GetResultCharacterImage(int32_t characterId) {
  std::string path;
  GetCharacterImagePath(path, characterId, kHeaderPictureClass);
  return path;
}
