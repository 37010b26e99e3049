#pragma once
// The game's notification sink: the game's own codes are caught before the
// mahjong dispatcher (round start, round result, all hands, the recharge
// address) and the platform's hooks of the game's codes (the end of the
// table, the start data after the table data, the lottery) are taken. Each
// body is checked against the game's table of minimum lengths first (the
// fixed parts of its layout), read once into its record and handed to the
// application; a body that fails is logged and dropped.
#include <cstdint>
#include <vector>

#include "mahjong/mj_notify_base.h"

class CGameApp;

// The game's own codes. The platform's codes the game takes as well keep
// the sink's names (net/notify_codes.h): the end of the table
// (NOTIFY_SESSION_END), 211920 (NOTIFY_211920, taken and not acted on) and
// the lottery's (NOTIFY_LOTTERY_INFO, _UPDATE, _RESULT).
enum GameNotifyId : int32_t {
  GAME_NOTIFY_ROUND_START = 211040,     // a round starts: its start data and the own hand
  GAME_NOTIFY_ROUND_RESULT = 211080,    // the round's result: the game-end record and four results
  GAME_NOTIFY_ALL_HANDS = 229700,       // the four hands of a finished round
  GAME_NOTIFY_RECHARGE_URL = 230002,    // the recharge page's address
};

struct GameNotifyRule {
  int32_t code;
  size_t minLength;
};
// The game's codes with the bytes their records need.
const std::vector<GameNotifyRule>& GameNotifyRules();
const GameNotifyRule* FindGameNotifyRule(int32_t code);

class CGameNotifySink : public MjNotifyBase {
 public:
  explicit CGameNotifySink(CGameApp* app);
  int Dispatch(int32_t code, const uint8_t* body, size_t length) override;
  int OnSessionEnd(const uint8_t* b, size_t n) override;
  int OnTableDataExtra(const uint8_t* extra, size_t n) override;
  int Relay214100(const uint8_t* b, size_t n) override;
  int Relay214101(const uint8_t* b, size_t n) override;
  int Relay214102(const uint8_t* b, size_t n) override;
  // 222170 goes to the game's table view through the application.
  int OnDiscard(const MjDiscardNotice& n) override;

 private:
  // False (and a log line) when the body is shorter than the code's rule.
  bool Check(int32_t code, const uint8_t* body, size_t length) const;
  // Reads a body of the code through its layout; false (and a log line
  // with the reason) when it is refused.
  template <class R, class L>
  bool Read(int32_t code, const L& description, const uint8_t* body, size_t length, R& out) const;
  CGameApp* game_;
};
