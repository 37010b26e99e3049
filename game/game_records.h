#pragma once
// The game's records, each described once by its layout: the round result
// 211080 (the game-end record, then four player result records, chairs
// 0-3), the lottery record and the lottery notifications 214100-214102,
// the end of the table 211000 as the game reads it, the all-hands body
// 229700, the recharge address 230002 and the game's own requests 400003
// and 240000.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "frame/table_layouts.h"
#include "mahjong/mj_records.h"
#include "mahjong/mj_requests.h"
#include "net/body_layouts.h"
#include "platform/record_layout.h"

// A player's result record: 240 bytes per chair after the game-end record.
struct PlayerResultRecord {
  std::vector<int32_t> fanValues = std::vector<int32_t>(GameEndRecord::kMaxFans);  // value i: fan name i's
  int32_t totalFans = 0;
  int32_t gangFans = 0;
  int32_t wildFans = 0;  // "飞精接精"

  int32_t FanValue(int i) const {
    return i >= 0 && static_cast<size_t>(i) < fanValues.size() ? fanValues[static_cast<size_t>(i)] : 0;
  }
};

namespace game_layout {
constexpr auto kPlayerResult = layout::Make<PlayerResultRecord>(
    240, layout::I32s(12, GameEndRecord::kMaxFans, &PlayerResultRecord::fanValues),
    layout::I32(204, &PlayerResultRecord::totalFans), layout::I32(208, &PlayerResultRecord::gangFans),
    layout::I32(216, &PlayerResultRecord::wildFans));
// 211080: the game-end record, then the four result records.
constexpr auto kPlayerResults =
    layout::EntriesOf(kPlayerResult, mj_layout::kGameEndRecordSize, kPlayerResult.size, 4);
constexpr size_t kRoundResultSize = kPlayerResults.End(4);
}  // namespace game_layout

// The round result 211080 as the application, the table view, the result
// board and the frame's records read it.
struct RoundResult {
  GameEndRecord end;
  // The frame's part: the first 432 bytes of the game-end record read as
  // the frame's round result (the seats' counters, wealth and score row).
  table_layout::RoundResultRecord platform;
  std::array<PlayerResultRecord, 4> players;
  static_assert(table_layout::kRoundResultSize <= mj_layout::kGameEndRecordSize);

  // Bytes a body holds at least: the game-end record and four result records.
  static constexpr size_t kBodySize = game_layout::kRoundResultSize;

  // The result record of a chair (chair 0's for one outside 0-3).
  const PlayerResultRecord& Player(int chair) const {
    return players[GameEndRecord::IsChair(chair) ? static_cast<size_t>(chair) : 0];
  }
};

// The lottery record: the user it belongs to (-1 until a lottery
// notification sets it) and the lottery panel's words.
struct LotteryRecord {
  int32_t userId = -1;
  int32_t drawsRemaining = 0;  // word 1
  int32_t roundsPlayed = 0;    // word 2
  int32_t roundsPerDraw = 0;   // word 3: N rounds earn one draw
  int32_t drawsPerDay = 0;     // word 4: D draws allowed a day
  int32_t drawsToday = 0;      // word 5: U draws used today
};

// A lottery notification (214100 state, 214101 update, 214102 result), as
// the sink's layouts read it.
using notify_layout::LotteryNotice;

// The end of the table because a player left (211000), as the game reads it.
struct SessionEndNotice {
  int32_t chair = 0;           // the player who left
  int32_t forced = 0;          // non-zero: he forced his way out
  int32_t pointsDeducted = 0;  // both shown negated
  int32_t silverDeducted = 0;
};

// The four hands of a finished round (229700), 4 x 32 tile ids. The body
// is kept as it came, at most 512 bytes, the rest zero.
struct AllHands {
  std::vector<TileId> tiles = std::vector<TileId>(4 * kTileListSize);
};

// The recharge page address (230002): the whole body is the text.
struct RechargeAddress {
  std::string url;
};

namespace game_layout {
using layout::I32;
using layout::I32s;
using layout::Text;
using SE = SessionEndNotice;
using AH = AllHands;
using RQ = MjRequestFields;

constexpr auto kSessionEnd = layout::Make<SE>(28, I32(4, &SE::chair), I32(8, &SE::forced),
                                              I32(20, &SE::pointsDeducted), I32(24, &SE::silverDeducted));

constexpr auto kRechargeAddress = layout::Make<RechargeAddress>(0, layout::Tail(0, 0xFFFF, &RechargeAddress::url));

constexpr size_t kAllHandsSize = 512;
constexpr auto kAllHands = layout::Make<AllHands>(kAllHandsSize, I32s(0, 4 * kTileListSize, &AH::tiles));

// 400003: the request head and the own nickname.
constexpr auto kNicknameRequest = layout::Make<RQ>(48, I32(0, &RQ::userId), I32(4, &RQ::roomId),
                                                   I32(8, &RQ::tableNo), I32(12, &RQ::chairNo),
                                                   Text(16, 32, &RQ::nickname));
// 240000: the request head and 16 zero bytes.
constexpr auto kServerRecordsRequest = layout::Make<RQ>(32, I32(0, &RQ::userId), I32(4, &RQ::roomId),
                                                        I32(8, &RQ::tableNo), I32(12, &RQ::chairNo));
}  // namespace game_layout

// The round result of a 211080 body; refused (out unchanged) for a body
// shorter than the game-end record and the four result records, or whose
// frame's part is refused (a number of players outside 0-8).
layout::Result ReadRoundResult(const uint8_t* body, size_t length, RoundResult& out);

// The four hands of a 229700 body as far as it reaches (the rest zero; a
// longer body's bytes past the hands are not read).
AllHands ReadAllHands(const uint8_t* body, size_t length);
