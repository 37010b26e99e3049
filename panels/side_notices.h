#pragma once
// The notification records the side panel writes chat and notice lines
// from. The sink decodes each body once through its layout (a body shorter
// than the layout's fixed part is logged and dropped there) and lends the
// record to the panel's handler for the call; texts are GBK, the last text
// of a body cut at its bound: a chat line's 256 bytes, any other server
// text's notify_layout::kServerTextMax.
#include "net/body_layouts.h"
#include "net/table_bodies.h"

// Another player's chat line (201210) and a typed chat line (211200).
using notify_layout::ChatMessageNotice;
using notify_layout::kChatSystemText;
using notify_layout::kChatUserLine;
using notify_layout::PlayerChatNotice;

// The members' amulet (211900).
using notify_layout::AmuletSkillNotice;

// A player's silver moved (211600) and a recharge or prize paid (211930)
// reach the panel through the application as the records the sink decoded.
using SilverNotice = table_layout::SilverChange;
using PrizeNotice = table_layout::WealthUpdate;

// The lottery's state (214100), its update (214101), a draw's result
// (214102) and a broadcast (214103).
using notify_layout::kLotteryBroadcastKind;
using notify_layout::LotteryBroadcastNotice;
using notify_layout::LotteryNotice;

// The error text of a reply with code 60031, and a task's award (214110).
using notify_layout::ServerTextNotice;
using notify_layout::TaskAwardNotice;
