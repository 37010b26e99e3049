#pragma once
// The notification bodies the side panel writes chat and notice lines from,
// each described once by its layout: the panel reads a body through it when
// the event arrives (a body shorter than the layout's fixed part is logged
// and dropped) and hands the record to its handler. Offsets are bytes from
// the start of the body as the notification sink hands it over; texts are
// GBK. A text followed by a field of its own has a fixed width; the last
// text of a body runs to its end, but no further than its bound: a chat
// line's 256 bytes (a member's line may be 250), any other server text's
// notify_layout::kServerTextMax.
#include <cstdint>
#include <string>
#include <vector>

#include "net/body_layouts.h"
#include "net/table_bodies.h"
#include "platform/record_layout.h"

// Another player's chat line (201210).
struct PlayerChatNotice {
  int32_t senderId = 0;
  std::string text;
};

// A typed chat line (211200): the server's own text or a user's line.
struct ChatMessageNotice {
  int32_t senderId = 0;
  int32_t type = 0;
  std::string text;
};
// The line types of 211200 the panel writes.
inline constexpr int32_t kChatSystemText = 2;  // the server's own text, as it is
inline constexpr int32_t kChatUserLine = 8;    // a user's line under the user's name

// The members' amulet (211900): points given back to the players of the
// table, one user id and one amount per chair.
inline constexpr uint32_t kAmuletChairs = 8;
struct AmuletSkillNotice {
  int32_t flags = 0;  // bit 0: amulet lines follow
  std::vector<int32_t> userIds;
  std::vector<int32_t> points;
};

// A player's silver moved (211600) and a recharge or prize paid (211930)
// reach the panel through the application as the records the sink decoded
// (net/table_bodies.h).
using SilverNotice = table_layout::SilverChange;
using PrizeNotice = table_layout::WealthUpdate;

// The lottery's state (214100), its update (214101) and a draw's result
// (214102) reach the panel as the sink decoded them.
using notify_layout::LotteryNotice;

// A broadcast (214103); kind 1 is the lottery's.
inline constexpr int32_t kLotteryBroadcastKind = 1;
struct LotteryBroadcastNotice {
  int32_t kind = 0;
  std::string sender;
  std::string message;
};

// The error text of a reply with code 60031.
struct ServerTextNotice {
  std::string text;
};

// A task's award (214110); status 0 is a failure.
struct TaskAwardNotice {
  std::string text;
  int32_t status = 0;
};

namespace side_notice {
using layout::I32;
using layout::I32s;
using layout::Tail;
using layout::Text;

// The most bytes a chat line's text is read to, and any other body's last text.
inline constexpr uint32_t kChatTextMax = 256;
inline constexpr uint32_t kTextMax = notify_layout::kServerTextMax;

inline constexpr auto kPlayerChat = layout::Make<PlayerChatNotice>(
    48, I32(0, &PlayerChatNotice::senderId), Tail(48, kChatTextMax, &PlayerChatNotice::text));
inline constexpr auto kChatMessage =
    layout::Make<ChatMessageNotice>(36, I32(0, &ChatMessageNotice::senderId), I32(8, &ChatMessageNotice::type),
                                    Tail(36, kChatTextMax, &ChatMessageNotice::text));
inline constexpr auto kAmuletSkill = layout::Make<AmuletSkillNotice>(
    36 + 4 * kAmuletChairs, I32(0, &AmuletSkillNotice::flags), I32s(4, kAmuletChairs, &AmuletSkillNotice::userIds),
    I32s(36, kAmuletChairs, &AmuletSkillNotice::points));
inline constexpr auto kLotteryBroadcast = layout::Make<LotteryBroadcastNotice>(
    52, I32(16, &LotteryBroadcastNotice::kind), Text(20, 32, &LotteryBroadcastNotice::sender),
    Tail(52, kTextMax, &LotteryBroadcastNotice::message));
inline constexpr auto kServerText = layout::Make<ServerTextNotice>(16, Tail(16, kTextMax, &ServerTextNotice::text));
inline constexpr auto kTaskAward = layout::Make<TaskAwardNotice>(36, Text(8, 24, &TaskAwardNotice::text),
                                                                 I32(32, &TaskAwardNotice::status));
}  // namespace side_notice
