#include "game/game_notify_sink.h"

#include "engine/core/engine_log.h"
#include "game/game_app.h"
#include "frame/game_frame_wnd.h"
#include "game/game_records.h"

const std::vector<GameNotifyRule>& GameNotifyRules() {
  static const std::vector<GameNotifyRule> rules = {
      {GAME_NOTIFY_SESSION_END, 28},
      {GAME_NOTIFY_ROUND_START, mj_start_message::kSize},
      {GAME_NOTIFY_ROUND_RESULT, game_end::kSize + 4 * player_result::kSize},
      {GAME_NOTIFY_211920, 0},
      {GAME_NOTIFY_ALL_HANDS, 0},
      {GAME_NOTIFY_RECHARGE_URL, 0},
      {GAME_NOTIFY_LOTTERY_STATE, 24},
      {GAME_NOTIFY_LOTTERY_UPDATE, 24},
      {GAME_NOTIFY_LOTTERY_RESULT, 32},
  };
  return rules;
}

const GameNotifyRule* FindGameNotifyRule(int32_t code) {
  for (const auto& rule : GameNotifyRules())
    if (rule.code == code) return &rule;
  return nullptr;
}

CGameNotifySink::CGameNotifySink(CGameApp* app) : MjNotifyBase(app, app), game_(app) {}

bool CGameNotifySink::Check(int32_t code, const uint8_t* body, size_t length) const {
  const GameNotifyRule* rule = FindGameNotifyRule(code);
  if (!rule) return true;
  if ((!body && length > 0) || length < rule->minLength) {
    WriteDailyLog("CGameNotifySink: notification %d with %zu bytes (needs %zu) dropped", code, length,
                  rule->minLength);
    return false;
  }
  return true;
}

int CGameNotifySink::Dispatch(int32_t code, const uint8_t* body, size_t length) {
  switch (code) {
    case GAME_NOTIFY_ROUND_START:
      if (!Check(code, body, length)) return 0;
      game_->OnRoundStart(body, length);
      return 1;
    case GAME_NOTIFY_ROUND_RESULT:
      if (!Check(code, body, length)) return 0;
      game_->OnRoundResult(body, length);
      return 1;
    case GAME_NOTIFY_211920:
      return 1;
    case GAME_NOTIFY_ALL_HANDS:
      if (length > AllHandsBuffer::kSize)
        WriteDailyLog("CGameNotifySink: all hands of %zu bytes, the first %zu kept", length, AllHandsBuffer::kSize);
      game_->Info().AllHands().Assign(body, length);
      return 1;
    case GAME_NOTIFY_RECHARGE_URL: {
      plat::ByteReader r(body, length);
      game_->SetRechargePageUrl(r.FixedText(length));
      return 1;
    }
    case GAME_NOTIFY_DISCARD:
      // The variant's table view takes the discard notice once it exists;
      // until then the mahjong route serves it.
    default:
      return MjNotifyBase::Dispatch(code, body, length);
  }
}

int CGameNotifySink::OnSessionEnd(const uint8_t* b, size_t n) {
  int result = MjNotifyBase::OnSessionEnd(b, n);
  if (!Check(GAME_NOTIFY_SESSION_END, b, n)) return result;
  // The end of the table is shown in front of whatever the player is doing.
  if (CGameFrameWnd* wnd = game_->GetMainWnd()) wnd->GetSdlWindow().Raise();
  game_->OnSessionEnd(b, n);
  return result;
}

int CGameNotifySink::OnTableDataExtra(const uint8_t* extra, size_t n) {
  if (!Check(GAME_NOTIFY_ROUND_START, extra, n)) return 0;
  game_->OnRoundStart(extra, n);
  return 1;
}

int CGameNotifySink::Relay214100(const uint8_t* b, size_t n) {
  if (!Check(GAME_NOTIFY_LOTTERY_STATE, b, n)) return 0;
  return game_->OnLotteryState(b, n);
}

int CGameNotifySink::Relay214101(const uint8_t* b, size_t n) {
  if (!Check(GAME_NOTIFY_LOTTERY_UPDATE, b, n)) return 0;
  return game_->OnLotteryStateUpdate(b, n);
}

int CGameNotifySink::Relay214102(const uint8_t* b, size_t n) {
  if (!Check(GAME_NOTIFY_LOTTERY_RESULT, b, n)) return 0;
  return game_->OnLotteryResult(b, n);
}
