// The game's rounds at the table: the round start from 211040 (the table
// cleared when it must be, the dice and the deal from the wall), the round
// result from 211080 (the result board, the winners' voices, the relief
// check) and the step after the result that readies the table for the next
// round; the test switch that lets rounds follow each other unattended.
#include <string>

#include "engine/core/event_record.h"
#include "engine/widgets/button.h"
#include "game/game_app.h"
#include "game/game_connection.h"
#include "game/game_notify_sink.h"
#include "game/mj_game.h"
#include "game/replay_archive_button.h"
#include "game/result_board.h"
#include "mahjong/mj_app_base.h"
#include "mahjong/mj_checks.h"
#include "mahjong/mj_game_info.h"
#include "mahjong/mj_player_actions.h"
#include "panels/advert_bar.h"
#include "panels/sub_system.h"
#include "platform/ini.h"

namespace {

// The game ini's test switch: rounds start by themselves after a result.
constexpr const char* kTestSection = "AI";
constexpr const char* kNextReadyKey = "nextReady";
// With the switch on: the start after this long, auto-play after this long.
constexpr uint32_t kNextReadyStartMs = 2000;
constexpr uint32_t kNextReadyAutoPlayMs = 15000;
// The advert page's element that refreshes the ranking shown there.
constexpr const char* kRefreshRanking = "刷新排名";
// The action voice of a self-drawn win.
constexpr const char* kSelfDrawnVoice = "zimo";

}  // namespace

bool MjGame::NextReadyOn() {
  return table_.app && plat::GetPrivateProfileInt(kTestSection, kNextReadyKey, 0, table_.app->GetGameIniPath()) != 0;
}

void MjGame::OnRoundStart(const MjStartMessage&, int32_t clearFlag) {
  MjAppBase* app = table_.app;
  BlinkReliefButton(true);
  StopIdleStartTimer();
  MjShowPart(table_.startButton, false);
  MjShowPart(table_.slogan, false);
  clock_.StopClock();
  if (replayArchive_ && replayArchive_->IsVisible()) MjShowPart(replayArchive_, false);
  const bool resultShown = resultBoard_ && resultBoard_->IsVisible();
  if (IsViewerMode()) {
    if (resultBoard_) resultBoard_->Hide();
    ClearTable();
  } else if (clearFlag || resultShown) {
    ClearTable();
  }
  ResetTable();
  layout_.HideWaitSign();
  flow_.SetPhasePlaying();
  flow_.RollDice();
  // The advert page shows a ranking that changes with every round.
  if (app && !app->GetAdvertText().empty())
    if (auto* advert = dynamic_cast<AdvertBar*>(FindObjectByName(kAdvertBarName))) advert->ClickPageElement(kRefreshRanking);
  if (nicknameSent_ || !app || IsSpectator() || IsViewerMode()) return;
  if (auto* connection = dynamic_cast<CGameConnection*>(app->GetConnection())) {
    connection->Request400003();
    nicknameSent_ = true;
  }
}

void MjGame::OnRoundResult(const RoundResult& result) {
  ShowResultBoard(result);
  // The table's game over: the clock stops and every hand lies open.
  OnGameOver(result.end);
  MjGameInfoBase* info = table_.info;
  const GameEndRecord& end = result.end;
  if (end.hasWinner > 0 && info) {
    if (info->IsSelfDrawnWin()) {
      if (MjIsChair(end.winner, MjTableBounds::Of(GetPlayerCount(), GetTileCount())))
        rows_.PlayActionVoice(ChairToView(end.winner), kSelfDrawnVoice);
      else
        MjLogRecord(GAME_NOTIFY_ROUND_RESULT, "the self-drawn winner's chair %d is no seat; no voice", end.winner);
    } else {
      for (int32_t chair = 0; chair < GetPlayerCount() && chair < kMjMaxChairs; ++chair)
        if (end.HuCount(chair) != 0)
          rows_.PlayActionVoice(ChairToView(chair), MjPlayerActions::GetActionVoiceName(MJ_VOICE_WIN));
    }
  }
  if (auto* game = dynamic_cast<CGameApp*>(table_.app)) game->CheckReliefAfterRound();
  if (!NextReadyOn()) return;
  ShowStartAfterRound();
  const EventRecord start = MakeEvent(GetId(), MJ_EV_START);
  StartDelay(kNextReadyStartMs, &start);
  const EventRecord autoPlay = MakeEvent(GetId(), MJ_EV_AUTO_PLAY);
  StartDelay(kNextReadyAutoPlayMs, &autoPlay);
}

void MjGame::ShowStartAfterRound() {
  if (resultBoard_) resultBoard_->Hide();
  MjAppBase* app = table_.app;
  if (app && app->IsEntered()) return;
  flow_.SetPhaseWaiting();
  if (!app || !app->IsMatchMode()) {
    ClearTable();
    if (!IsSpectator() && !IsViewerMode()) {
      MjShowPart(table_.startButton, true);
      MjShowPart(table_.slogan, true);
      // The silver is topped up from the safe box when auto-refill asks for it.
      if (auto* game = dynamic_cast<CGameApp*>(app)) game->TakeForAutoRefill();
    }
  }
  const int32_t chairs = app ? app->GetChairCount() : 0;
  for (int32_t chair = 0; chair < chairs; ++chair)
    if (table_.info && table_.info->IsChairReady(chair))
      if (MjPlayerBoard* b = GetBoard(ChairToView(chair))) b->ShowReady();
  StartIdleStartTimer();
}

void MjGame::StartPlay() {
  input_.PlaySortEffect();
  RestoreFlowers();
  flow_.PrepareFirstTurn();
  clock_.StartClock();
  clock_.BeginTurnState();
  input_.ShowSkillPanel();
  flow_.ShowGameInfoPanel(1);
  flow_.ShowBankerDice();
}
