// The table view's replay control: in the replay viewer the game's player
// stands over the table's parts.
#include "frame/root_view_host.h"
#include "game/game_replay_player.h"
#include "game/mj_game.h"
#include "mahjong/mj_app_base.h"

namespace {

// The viewer waits at most this long between two records.
constexpr int32_t kViewerInterval = 5000;
constexpr double kReplayDepth = 80000;

}  // namespace

GameObject* MjGame::MakeReplayPlayer(bool) {
  ReplayHost* replayHost = host_ ? host_->GetReplayHost() : nullptr;
  if (!replayHost) return nullptr;
  auto* player = new GameReplayPlayer(replayHost);
  if (!AddObject(player)) {
    delete player;
    return nullptr;
  }
  player->SetInterval(kViewerInterval);
  return player;
}

int MjGame::CreateReplay() {
  if (!table_.app || !table_.app->IsViewerMode()) return 0;
  if (!MainGameView::CreateReplay()) return 0;
  if (GameObject* player = GetReplayPlayer()) {
    player->MoveDepth(kReplayDepth - player->GetDepth());
    player->Invalidate();
  }
  return 1;
}
