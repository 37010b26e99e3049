#pragma once
// The round result as the result board shows it: the body of notification
// 211080 (the game-end record, then the four players' result records, chairs
// 0-3) read once, field by field, through the layouts of those records.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/game_records.h"

// What a chair made of the round.
struct ChairResult {
  // The game-end record's columns of the chair.
  int32_t points = 0;
  int32_t silver = 0;
  int32_t silver2 = 0;  // a second silver amount, added to the first wherever shown
  int32_t winMark = 0;  // above 0 for a winner
  int32_t huCount = 0;
  // The player's result record.
  std::array<int32_t, game_end::kMaxFans> fanValues{};  // value i is fan name i's
  int32_t totalFans = 0;
  int32_t gangFans = 0;
  int32_t wildFans = 0;  // "飞精接精"
  // The two silver amounts added; a sum past the 32-bit range (only a
  // broken record holds one) stops at its end instead of wrapping.
  int32_t SilverTotal() const;
};

struct RoundResult {
  // Bytes a body must hold: the game-end record and four result records.
  static constexpr size_t kBodySize = game_end::kSize + 4 * player_result::kSize;

  int32_t flags = 0;
  int32_t roundNumber = 0;
  int32_t nextDeposit = 0;  // the base deposit of the next round, in silver
  int32_t discarder = -1;   // the chair that gave the winning tile, -1 when self-drawn
  int32_t winner = -1;      // the winning chair (as the server wrote it: check it)
  int32_t winningTile = -1;
  int32_t hasWinner = 0;  // 1 when the round has a winner
  std::string fanNamesText;
  std::array<ChairResult, 4> chairs;

  bool HasWinner() const { return hasWinner == 1; }
  // The 48 fan names of the text, the missing ones empty.
  std::vector<std::string> FanNames() const { return SplitFanNames(fanNamesText); }
  static bool IsChair(int32_t chair) { return chair >= 0 && chair < 4; }
};

// The result of a 211080 body; false (out unchanged) for a body shorter than
// RoundResult::kBodySize.
bool ReadRoundResult(const uint8_t* body, size_t length, RoundResult& out);
