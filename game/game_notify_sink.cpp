/*
 * Turns notification bodies into records and hands them to the application. Dispatch takes the
 * game's own codes and leaves the rest to the base class; the overridden hooks take further
 * bodies. Read applies the minimum length through Check and then the layout, and round starts also
 * pass a check of their values. For a refused body the game's handler is not called and the result
 * is 0, except at the session end, which returns the base's result.
 */
#include "game/game_notify_sink.h"

#include "engine/core/drop_log.h"
#include "engine/core/engine_log.h"
#include "frame/game_frame_wnd.h"
#include "game/game_app.h"
#include "game/game_records.h"

const std::vector<GameNotifyRule>& GameNotifyRules() {
  // Built once, at the first call, and not changed later, so the pointers FindGameNotifyRule
  // returns stay good. A minimum of 0 sets no lower limit.
  static const std::vector<GameNotifyRule> rules = {
      {NOTIFY_SESSION_END, game_layout::kSessionEnd.size},
      {GAME_NOTIFY_ROUND_START, mj_layout::kStartMessage.size},
      {GAME_NOTIFY_ROUND_RESULT, RoundResult::kBodySize},
      {NOTIFY_211920, 0},
      // Kept as far as it reaches, at most the four hands.
      {GAME_NOTIFY_ALL_HANDS, 0},
      {GAME_NOTIFY_RECHARGE_URL, game_layout::kRechargeAddress.size},
      {NOTIFY_LOTTERY_INFO, notify_layout::kLotteryState.size},
      {NOTIFY_LOTTERY_UPDATE, notify_layout::kLotteryUpdate.size},
      {NOTIFY_LOTTERY_RESULT, notify_layout::kLotteryResult.size},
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
  // Codes outside the table have no minimum and pass.
  if (!rule) return true;
  // A null pointer that comes with a length is refused here, before a layout reads through it;
  // null with length 0 passes where the minimum is 0.
  if ((!body && length > 0) || length < rule->minLength) {
    WriteDropLog(code, "CGameNotifySink: notification %d with %zu bytes (needs %zu) dropped", code, length,
                 rule->minLength);
    return false;
  }
  return true;
}

template <class R, class L>
bool CGameNotifySink::Read(int32_t code, const L& description, const uint8_t* body, size_t length, R& out) const {
  if (!Check(code, body, length)) return false;
  if (layout::Result r = description.Read(body, length, out); !r) {
    WriteDropLog(code, "CGameNotifySink: notification %d dropped: %s", code, r.Reason().c_str());
    return false;
  }
  return true;
}

int CGameNotifySink::Dispatch(int32_t code, const uint8_t* body, size_t length) {
  switch (code) {
    case GAME_NOTIFY_ROUND_START: {
      MjStartMessage start;
      if (!Read(code, mj_layout::kStartMessage, body, length, start)) return 0;
      // Reading the layout is not enough: the values are checked against Bounds() before
      // OnRoundStart sees them.
      MjRecordCheck check(code, Bounds());
      if (!MjCheckStartMessage(check, start) || !check.Passed()) return 0;
      game_->OnRoundStart(start);
      return 1;
    }
    case GAME_NOTIFY_ROUND_RESULT: {
      RoundResult result;
      if (!Check(code, body, length)) return 0;
      // The result is put together from several layouts, so ReadRoundResult takes the place of
      // Read, with Check run first.
      if (layout::Result r = ReadRoundResult(body, length, result); !r) {
        WriteDropLog(code, "CGameNotifySink: notification %d dropped: %s", code, r.Reason().c_str());
        return 0;
      }
      game_->OnRoundResult(result);
      return 1;
    }
    case NOTIFY_211920:
      // Taken and not acted on: the game's table view does not hear it.
      return 1;
    case GAME_NOTIFY_ALL_HANDS:
      // A longer body is logged, not refused: of 600 bytes the first 512 are kept. For a shorter
      // or null one the remaining tiles are zero.
      if (length > game_layout::kAllHandsSize)
        WriteDailyLog("CGameNotifySink: all hands of %zu bytes, the first %zu kept", length,
                      game_layout::kAllHandsSize);
      game_->Info().SetAllHands(ReadAllHands(body, length));
      return 1;
    case GAME_NOTIFY_RECHARGE_URL: {
      RechargeAddress address;
      if (!Read(code, game_layout::kRechargeAddress, body, length, address)) return 0;
      game_->SetRechargePageUrl(address.url);
      return 1;
    }
    default:
      return MjNotifyBase::Dispatch(code, body, length);
  }
}

int CGameNotifySink::OnSessionEnd(const uint8_t* b, size_t n) {
  // The base handles the notice first, and its result is returned even when the game's own reading
  // fails.
  int result = MjNotifyBase::OnSessionEnd(b, n);
  SessionEndNotice end;
  if (!Read(NOTIFY_SESSION_END, game_layout::kSessionEnd, b, n, end)) return result;
  // The end of the table is shown in front of whatever the player is doing.
  if (CGameFrameWnd* wnd = game_->GetMainWnd()) wnd->GetSdlWindow().Raise();
  game_->OnSessionEnd(end);
  return result;
}

int CGameNotifySink::OnTableDataExtra(const uint8_t* extra, size_t n) {
  MjStartMessage start;
  // The extra bytes hold the same record as a round start, so that code picks the rule and names
  // the log lines.
  if (!Read(GAME_NOTIFY_ROUND_START, mj_layout::kStartMessage, extra, n, start)) return 0;
  MjRecordCheck check(GAME_NOTIFY_ROUND_START, Bounds());
  if (!MjCheckStartMessage(check, start) || !check.Passed()) return 0;
  game_->OnRoundStart(start);
  return 1;
}

int CGameNotifySink::OnDiscard(const MjDiscardNotice& n) { return game_->OnDiscard(n); }

int CGameNotifySink::Relay214100(const uint8_t* b, size_t n) {
  // The three lottery relays fill the same notice type, each through its own layout, and return
  // the application's answer.
  LotteryNotice notice;
  if (!Read(NOTIFY_LOTTERY_INFO, notify_layout::kLotteryState, b, n, notice)) return 0;
  return game_->OnLotteryState(notice);
}

int CGameNotifySink::Relay214101(const uint8_t* b, size_t n) {
  LotteryNotice notice;
  if (!Read(NOTIFY_LOTTERY_UPDATE, notify_layout::kLotteryUpdate, b, n, notice)) return 0;
  return game_->OnLotteryStateUpdate(notice);
}

int CGameNotifySink::Relay214102(const uint8_t* b, size_t n) {
  LotteryNotice notice;
  if (!Read(NOTIFY_LOTTERY_RESULT, notify_layout::kLotteryResult, b, n, notice)) return 0;
  return game_->OnLotteryResult(notice);
}
