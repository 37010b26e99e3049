/*
 * Receives relayed notifications and the idle-start time-out in OnEvent, and passes each decoded
 * record to a hook a derived view can override. It also creates the replay player, runs the
 * idle-start delay and makes the allowance and reward requests through the host.
 * GetIdleStartSeconds has to run before StartIdleTimer, because the delay keeps its initial -1
 * until then. Without a host the requests and the timer do nothing.
 */
#include "frame/main_game_view.h"

#include <cstring>
#include <string>

#include "engine/core/engine_log.h"
#include "frame/game_frame_view.h"
#include "frame/game_replay.h"
#include "frame/match_replay.h"
#include "net/server_notify_sink.h"

int MainGameView::OnEvent(const EventRecord& r) {
  switch (r.messageId) {
    case TableNoticeRelay::kId:
      // Param1 may give null, so each relay case tests its record before calling the hook.
      if (const notify_layout::Notice* notice = TableNoticeRelay::Param1(r); notice && !notice->text.empty())
        OnNotify211920(*notice);
      break;
    case CharacterChangeRelay::kId:
      if (const table_layout::PlayerChange* change = CharacterChangeRelay::Param1(r)) OnCharacterChanged(*change);
      break;
    case LotteryStateRelay::kId:
      if (const notify_layout::LotteryNotice* notice = LotteryStateRelay::Param1(r)) OnNotify214100(*notice);
      break;
    case LotteryUpdateRelay::kId:
      if (const notify_layout::LotteryNotice* notice = LotteryUpdateRelay::Param1(r)) OnNotify214101(*notice);
      break;
    case LotteryResultRelay::kId:
      if (const notify_layout::LotteryNotice* notice = LotteryResultRelay::Param1(r)) OnNotify214102(*notice);
      break;
    case LotteryBroadcastRelay::kId:
      if (const notify_layout::LotteryBroadcastNotice* notice = LotteryBroadcastRelay::Param1(r))
        OnNotify214103(*notice);
      break;
    case ServerErrorTextRelay::kId:
      if (const notify_layout::ServerTextNotice* notice = ServerErrorTextRelay::Param1(r)) OnServerErrorText(*notice);
      break;
    case TaskAwardRelay::kId:
      if (const notify_layout::TaskAwardNotice* notice = TaskAwardRelay::Param1(r)) OnNotify214110(*notice);
      break;
    case MG_IDLE_START_TIMEOUT:
      // The delay has run out, so its id is dropped; otherwise StopIdleTimer would later stop an
      // action that has already ended.
      idleAction_ = 0;
      if (host_) host_->ShowMessageBoard("由于您长时间没有开始游戏，系统请您离开游戏", 10, 48, "cvf抱歉");
      break;
    default:
      break;
  }
  return 1;
}

GameObject* MainGameView::MakeReplayPlayer(bool matchMode) {
  ReplayHost* replayHost = host_ ? host_->GetReplayHost() : nullptr;
  if (!replayHost) return nullptr;
  ReplayPlayer* player = matchMode ? static_cast<ReplayPlayer*>(new MatchReplay(replayHost))
                                   : static_cast<ReplayPlayer*>(new GameReplay(replayHost));
  // A player the scene refuses still belongs to this method and is deleted here.
  if (!AddObject(player)) {
    delete player;
    return nullptr;
  }
  player->SetInterval(5000);
  return player;
}

int MainGameView::CreateReplay() {
  if (!host_ || (!host_->IsRecordingRoom() && !host_->IsViewerMode())) return 0;
  // A second call keeps the existing player and reports success.
  if (replay_) return 1;
  GameObject* player = MakeReplayPlayer(host_->IsMatchMode());
  if (!player) return 0;
  replay_ = player;
  // An override of MakeReplayPlayer may return a player not yet added to the scene; the base
  // version has already added its own.
  if (!player->IsAttached() && !AddObject(player)) {
    replay_ = nullptr;
    return 0;
  }
  player->SetTopLayer();
  player->SetDepth(10000.0);
  // While recording, the player is attached but not shown here; only viewer mode needs its
  // controls.
  if (host_->IsViewerMode()) player->Show();
  player->Invalidate();
  return 1;
}

void MainGameView::GetIdleStartSeconds() {
  // Both bits must be set: options of 0x40 alone mask to 0x40, not 0xC0, and leave the seconds
  // unchanged.
  if (host_ && (host_->GetRoomOptions() & kIdleStartRoomBits) == kIdleStartRoomBits)
    idleSeconds_ = host_->GetIdleStartConfigSeconds();
}

int MainGameView::StartIdleTimer() {
  // Stopping first makes a repeated call restart the delay instead of running two.
  StopIdleTimer();
  if (!host_ || (host_->GetRoomOptions() & kIdleStartRoomBits) != kIdleStartRoomBits) return 0;
  // StopIdleTimer is virtual, so an id can remain here if an override keeps it; the running delay
  // is then reported.
  if (idleAction_) return static_cast<int>(idleAction_ & 0xFFFFFFFF);
  // The non-positive value itself is the result, so -1 means that no time was configured.
  if (idleSeconds_ <= 0) return idleSeconds_;
  const EventRecord end = MakeEvent(GetId(), MG_IDLE_START_TIMEOUT);
  // Seconds become milliseconds: 30 gives 30000. The event is addressed to this view and comes
  // back through OnEvent.
  idleAction_ = StartDelay(static_cast<uint32_t>(idleSeconds_) * 1000u, &end);
  return static_cast<int>(idleAction_ & 0xFFFFFFFF);
}

void MainGameView::StopIdleTimer() {
  if (!idleAction_) return;
  StopAction(idleAction_);
  idleAction_ = 0;
}

void MainGameView::SendRequest201302() {
  if (!host_ || !(host_->GetRoomOptions() & 0x2)) return;
  std::string text;  // not shown
  host_->Request201302(text);
}

void MainGameView::QueryAllowanceConfig(int32_t kind) {
  if (!host_) return;
  const std::string wait = "正在获取低保配置，请稍等......";
  // The wait text stays up during the request and is taken down before the result is handed on, so
  // it cannot cover what the host shows next.
  host_->ShowWaitText(&wait, 1);
  std::string text;
  ReliefConfig config;
  const int result = host_->QueryReliefConfig(text, kind, config);
  host_->ShowWaitText(nullptr, 0);
  host_->OnAllowanceConfig(result, text, kind, config);
}

void MainGameView::ClaimAllowance(int32_t kind, int32_t value) {
  if (!host_) return;
  const std::string wait = "正在领取低保，请稍等......";
  host_->ShowWaitText(&wait, 1);
  std::string text;
  int32_t amount = 0;
  const int result = host_->ClaimRelief(text, kind, value, amount);
  host_->ShowWaitText(nullptr, 0);
  host_->OnAllowanceClaim(result, text, kind, value, amount);
}

void MainGameView::ClaimAllowance2(int32_t kind, int32_t value) {
  if (!host_) return;
  const std::string wait = "正在领取低保，请稍等......";
  host_->ShowWaitText(&wait, 1);
  std::string text;
  int32_t amount = 0;
  // Differs from ClaimAllowance only in the host request; both report through OnAllowanceClaim.
  const int result = host_->ClaimRelief2(text, kind, value, amount);
  host_->ShowWaitText(nullptr, 0);
  host_->OnAllowanceClaim(result, text, kind, value, amount);
}

void MainGameView::ClaimSilverReward(int32_t value) {
  if (!host_) return;
  const std::string wait = "正在领取银子奖励，请稍等......";
  host_->ShowWaitText(&wait, 1);
  std::string text;
  const int result = host_->ClaimSilverReward(text, value);
  host_->ShowWaitText(nullptr, 0);
  // Only a result of 0 is reported, with the text the request gave; success shows nothing here.
  if (!result) host_->ShowMessageBoard(text, 10, 48, "cvf抱歉");
}

GameFrameView* GetFrameView() { return GetCurrentFrameView(); }
