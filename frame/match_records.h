#pragma once
// The match bodies the root view reads: MATCH_RESULT_RECORD (notification
// 211191) and the match-end body (211190).
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/record_layout.h"
#include "net/player_records.h"
#include "net/table_bodies.h"

constexpr size_t kMatchResultSize = 224;
constexpr size_t kMatchEndBodySize = 40;
// The part of the last result the view keeps.
constexpr size_t kKeptMatchResult = 172;

struct MatchResultRecord {
  int32_t userId = 0;        // 12: whose match player record is updated
  int32_t value16 = 0;       // 16: kept for the side panel's match list
  int32_t place = 0;         // 20: final place
  int32_t gainedPoints = 0;  // 24: rank points gained
  int32_t coupons = 0;       // 28
  int32_t silver = 0;        // 32
  int32_t awardId = 0;       // 36: above 0 when there is an award to collect
  std::string awardText;     // 44
  int32_t rankBadge = 0;     // 180: new rank badge index
  int32_t rankPoints = 0;    // 184: new rank points
  int32_t nextRankPoints = 0;  // 188: rank points of the next rank
};

inline constexpr auto kMatchResultLayout = layout::Make<MatchResultRecord>(
    kMatchResultSize, layout::I32(12, &MatchResultRecord::userId), layout::I32(16, &MatchResultRecord::value16),
    layout::I32(20, &MatchResultRecord::place), layout::I32(24, &MatchResultRecord::gainedPoints),
    layout::I32(28, &MatchResultRecord::coupons), layout::I32(32, &MatchResultRecord::silver),
    layout::I32(36, &MatchResultRecord::awardId), layout::Text(44, 136, &MatchResultRecord::awardText),
    layout::I32(180, &MatchResultRecord::rankBadge), layout::I32(184, &MatchResultRecord::rankPoints),
    layout::I32(188, &MatchResultRecord::nextRankPoints));

// The tables-playing notice (211220) is decoded by the sink.
using table_layout::kMatchTablesLayout;
using table_layout::MatchTablesRecord;

// The award id of a kept result (0 when it is too short).
int32_t ReadMatchResultAwardId(const uint8_t* kept, size_t length);

// The countdown label's text for s seconds left ("比赛倒计时:1天1小时1分0秒").
std::string FormatMatchCountdown(int32_t seconds);
