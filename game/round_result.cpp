/*
 * Turns the raw bytes of a notification body into a RoundResult through tables that pair byte
 * offsets with struct members. The game-end record is read first, then each chair is filled from
 * two places: its columns inside that record and its own result record behind it. The values
 * gather in a local result, which reaches the caller after the last read has succeeded.
 */
#include "game/round_result.h"

#include <algorithm>

#include "platform/record_layout.h"

namespace {

using layout::I32;

// The game-end record's own fields.
constexpr auto kEndRecord = layout::Make<RoundResult>(
    game_end::kSize, I32(game_end::kFlags, &RoundResult::flags), I32(game_end::kRoundNumber, &RoundResult::roundNumber),
    I32(game_end::kNextDeposit, &RoundResult::nextDeposit), I32(game_end::kDiscarder, &RoundResult::discarder),
    I32(game_end::kWinner, &RoundResult::winner), I32(game_end::kWinningTile, &RoundResult::winningTile),
    I32(game_end::kHasWinner, &RoundResult::hasWinner),
    layout::Text(game_end::kFanNames, game_end::kFanNamesSize, &RoundResult::fanNamesText));

// The game-end record's columns of chair 0; chair c's lie 4 x c further on.
constexpr auto kChairColumns = layout::Make<ChairResult>(
    game_end::kHuCounts + 4, I32(game_end::kPoints, &ChairResult::points), I32(game_end::kSilver, &ChairResult::silver),
    I32(game_end::kSilver2, &ChairResult::silver2), I32(game_end::kWinMarks, &ChairResult::winMark),
    I32(game_end::kHuCounts, &ChairResult::huCount));

// A player's result record.
constexpr auto kPlayerResult = layout::Make<ChairResult>(
    player_result::kSize, I32(player_result::kTotalFans, &ChairResult::totalFans),
    I32(player_result::kGangFans, &ChairResult::gangFans), I32(player_result::kWildFans, &ChairResult::wildFans));

// One fan value of the record's 48, from +12 on.
struct FanValue {
  int32_t value = 0;
};
constexpr auto kFanValue = layout::Make<FanValue>(4, I32(0, &FanValue::value));

}  // namespace

int32_t ChairResult::SilverTotal() const {
  // Widened before adding, so 2147483647 + 1 gives 2147483648 here and is then clamped back to
  // 2147483647.
  const int64_t sum = int64_t{silver} + silver2;
  return static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

bool ReadRoundResult(const uint8_t* body, size_t length, RoundResult& out) {
  // This one check covers the offsets computed below, since chair 3's record ends exactly at
  // kBodySize; bytes beyond that are ignored.
  if (!body || length < RoundResult::kBodySize) return false;
  RoundResult r;
  if (!kEndRecord.Read(body, game_end::kSize, r)) return false;
  for (int c = 0; c < 4; ++c) {
    ChairResult& chair = r.chairs[static_cast<size_t>(c)];
    // For chair 2 the columns start 8 bytes in, and its record follows two whole player records.
    const size_t column = 4 * static_cast<size_t>(c);
    const size_t record = game_end::kSize + player_result::kSize * static_cast<size_t>(c);
    // The length shrinks by the same shift, keeping the bound at the game-end record's end.
    if (!kChairColumns.Read(body + column, game_end::kSize - column, chair)) return false;
    if (!kPlayerResult.Read(body + record, player_result::kSize, chair)) return false;
    if (!layout::ReadEntries(kFanValue, body + record, player_result::kSize, player_result::kFanValues,
                             kFanValue.size, game_end::kMaxFans,
                             [&](int i, const FanValue& v) { chair.fanValues[static_cast<size_t>(i)] = v.value; }))
      return false;
  }
  out = std::move(r);
  return true;
}
