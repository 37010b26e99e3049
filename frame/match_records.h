#pragma once
// The match records the root view reads, each decoded by the sink: the
// match's end (211190), its result (MATCH_RESULT_RECORD, 211191) and the
// tables still playing (211220).
#include <cstddef>
#include <cstdint>
#include <string>

#include "net/table_bodies.h"

using table_layout::kMatchEndLayout;
using table_layout::kMatchResultLayout;
using table_layout::kMatchTablesLayout;
using table_layout::MatchEndRecord;
using table_layout::MatchResultRecord;
using table_layout::MatchTablesRecord;

// The countdown label's text for s seconds left ("比赛倒计时:1天1小时1分0秒").
std::string FormatMatchCountdown(int32_t seconds);
