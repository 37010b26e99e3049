#include "game/mj_game.h"

#include "engine/core/engine_log.h"
#include "engine/core/event_record.h"
#include "frame/replay_app_host.h"
#include "frame/replay_player.h"
#include "game/game_views.h"
#include "mahjong/mj_app_base.h"
#include "platform/ini.h"

MjGame::MjGame(MjAppBase* app, MjGameInfoBase* info, RootViewHost* host)
    : MjGameBase(app, info, host), game_(app) {
  trace_ = app && ViewEventTraceOn(app->GetGameIniPath());
}

int MjGame::OnEvent(const EventRecord& record) {
  if (trace_) TraceViewEvent("MainGame", record);
  return MjGameBase::OnEvent(record);
}

void MjGame::OnSceneStart() {
  MjGameBase::OnSceneStart();
  WriteDailyLog("MainGame scene start");
  // The viewer: the replay named on the command line plays in this view.
  if (!game_ || !game_->IsViewerMode() || replayFile_.empty()) return;
  if (!OpenReplayInViewer(*this, replayFile_)) return;
  WriteDailyLog("MainGame: the replay %s is open", replayFile_.c_str());
  // [Test] ReplayAutoPlay=1 presses the play button at once (unattended runs).
  auto* player = static_cast<ReplayPlayer*>(GetReplayPlayer());
  if (player && plat::GetPrivateProfileInt("Test", "ReplayAutoPlay", 0, game_->GetGameIniPath()) != 0)
    player->OnEvent(MakeEvent(player->GetId(), replay_events::kPlay));
}

const PLAYER_RECORD* MjGame::GetSeatRecord(int chair) {
  if (!game_ || !game_->Records().IsSeatOccupied(chair)) return nullptr;
  return &game_->Records().Seat(chair);
}

int32_t MjGame::GetSeatUserId(int chair) { return game_ ? game_->Records().GetSeatUserId(chair) : 0; }

int32_t MjGame::GetMatchPlayerValue(int chair) { return game_ ? game_->Records().GetMatchPlayerValue(chair) : -1; }

MainGameView* MakeGameTableView(MjAppBase* app, MjGameInfoBase* info, RootViewHost* host,
                                const std::string& replayFile) {
  auto* view = new MjGame(app, info, host);
  view->SetReplayFile(replayFile);
  return view;
}
