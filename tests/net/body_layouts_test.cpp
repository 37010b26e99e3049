// The notification bodies the sink decodes and lends to the views, and the
// replies the connection reads, each through its one layout: golden bytes
// for every field, a write read back, a body one byte short of the fixed
// part refused, and a longer one read to its bounds.
#include "net/body_layouts.h"
#include "tests/support/golden_body.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using notify_layout::LotteryNotice;

// A body whose last text runs to its end: the record is written as the
// golden body exactly, the golden body reads back as the record, and one
// byte less than the fixed part is refused.
template <class L, class R>
void CheckBothWays(const L& layout, const R& record, const std::vector<uint8_t>& golden) {
  EXPECT_EQ(layout.Write(record), golden);
  R read{};
  ASSERT_TRUE(layout.Read(golden.data(), golden.size(), read));
  EXPECT_EQ(layout.Write(read), golden);
  R untouched{};
  EXPECT_FALSE(layout.Read(golden.data(), layout.size - 1, untouched));
}

TEST(BodyLayouts, LotteryNoticesOfTheTableAndTheSidePanel) {
  // The state and the update carry the same words in another order; the
  // state's text starts after its fixed part.
  LotteryNotice info;
  info.userId = 9;
  info.drawsRemaining = 1;
  info.roundsPlayed = 2;
  info.roundsPerDraw = 3;
  info.drawsPerDay = 4;
  info.drawsToday = 5;
  info.text = "text";
  CheckBothWays(notify_layout::kLotteryState, info,
                Golden(45, {{0, 9}, {4, 1}, {8, 2}, {12, 3}, {16, 4}, {20, 5}}, {{40, "text"}}));
  CheckBothWays(notify_layout::kLotteryUpdate, info,
                Golden(29, {{0, 9}, {4, 4}, {8, 3}, {12, 1}, {16, 2}, {20, 5}}, {{24, "text"}}));
  EXPECT_EQ(notify_layout::kLotteryState.size, 40u);
  EXPECT_EQ(notify_layout::kLotteryUpdate.size, 24u);

  LotteryNotice result;
  result.userId = 9;
  result.kind = 1;
  result.amount = 5;
  result.drawsRemaining = 1;
  result.drawsToday = 5;
  result.roundsPlayed = 2;
  result.roundsPerDraw = 3;
  result.drawsPerDay = 4;
  result.prizeText = "cup";
  result.text = "C7";
  CheckBothWays(notify_layout::kLotteryResult, result,
                Golden(51, {{0, 9}, {4, 1}, {8, 5}, {12, 1}, {16, 5}, {20, 2}, {24, 3}, {28, 4}},
                       {{32, "cup"}, {48, "C7"}}));
  EXPECT_EQ(notify_layout::kLotteryResult.size, 48u) << "the prize text is part of every result";
  // A prize text that fills its field ends there: the code is the next text.
  LotteryNotice full;
  ASSERT_TRUE(notify_layout::kLotteryResult.Read(Golden(51, {}, {{32, "0123456789abcdef"}, {48, "C7"}}), full));
  EXPECT_EQ(full.prizeText, "0123456789abcdef");
  EXPECT_EQ(full.text, "C7");
}

TEST(BodyLayouts, ChatLines) {
  notify_layout::PlayerChatNotice chat;
  chat.senderId = 1002;
  chat.text = "hello";
  CheckBothWays(notify_layout::kPlayerChat, chat, Golden(54, {{0, 1002}}, {{48, "hello"}}));

  notify_layout::ChatMessageNotice line;
  line.senderId = -3;
  line.type = notify_layout::kChatUserLine;
  line.text = "line\n";
  CheckBothWays(notify_layout::kChatMessage, line, Golden(42, {{0, -3}, {8, 8}}, {{36, "line\n"}}));
  notify_layout::ChatMessageNotice read;
  ASSERT_TRUE(notify_layout::kChatMessage.Read(Golden(42, {{0, -3}, {8, 8}}, {{36, "line\n"}}), read));
  EXPECT_EQ(read.senderId, -3);
  EXPECT_EQ(read.type, notify_layout::kChatUserLine);
  EXPECT_EQ(read.text, "line\n");
  // A body of the fixed part alone has an empty text.
  ASSERT_TRUE(notify_layout::kChatMessage.Read(Golden(36, {{8, 2}}), read));
  EXPECT_EQ(read.type, notify_layout::kChatSystemText);
  EXPECT_EQ(read.text, "");
  EXPECT_EQ(notify_layout::kPlayerChat.size, 48u);
  EXPECT_EQ(notify_layout::kChatMessage.size, 36u);
}

TEST(BodyLayouts, AChatLinesTextIsReadToTheBodysEndButNoFurtherThanItsBound) {
  // A member's line of 250 bytes comes whole; a longer text is cut at a
  // character's boundary within 256 bytes.
  std::string member, hostile;
  for (int i = 0; i < 125; ++i) member += "\xC4\xE3";  // 你
  hostile = "a" + std::string(100000, '\xB0');
  struct Case {
    const char* name;
    std::string text;
    size_t read;
  } cases[] = {{"a member's line", member, 250}, {"a flood", hostile, notify_layout::kChatTextMax - 1}};
  for (const Case& c : cases) {
    notify_layout::PlayerChatNotice chat;
    ASSERT_TRUE(notify_layout::kPlayerChat.Read(Golden(48 + c.text.size(), {{0, 1}}, {{48, c.text}}), chat))
        << c.name;
    EXPECT_EQ(chat.text, c.text.substr(0, c.read)) << c.name;
    notify_layout::ChatMessageNotice line;
    ASSERT_TRUE(notify_layout::kChatMessage.Read(Golden(36 + c.text.size(), {{8, 8}}, {{36, c.text}}), line))
        << c.name;
    EXPECT_EQ(line.text, c.text.substr(0, c.read)) << c.name;
  }
  // The other texts that run to a body's end have the server text's bound.
  const std::string flood(10000, 'x');
  notify_layout::ServerTextNotice server;
  ASSERT_TRUE(notify_layout::kServerText.Read(Golden(16 + flood.size(), {}, {{16, flood}}), server));
  EXPECT_EQ(server.text.size(), notify_layout::kServerTextMax);
  notify_layout::LotteryBroadcastNotice broadcast;
  ASSERT_TRUE(notify_layout::kLotteryBroadcast.Read(Golden(52 + flood.size(), {}, {{52, flood}}), broadcast));
  EXPECT_EQ(broadcast.message.size(), notify_layout::kServerTextMax);
  notify_layout::Notice table;
  ASSERT_TRUE(notify_layout::kTableNotice.Read(Golden(32 + flood.size(), {}, {{32, flood}}), table));
  EXPECT_EQ(table.text.size(), notify_layout::kServerTextMax);
}

TEST(BodyLayouts, AmuletSkill) {
  notify_layout::AmuletSkillNotice amulet;
  amulet.flags = 1;
  amulet.userIds = {11, 12, 13, 14, 15, 16, 17, 18};
  amulet.points = {0, 40, 0, 0, 0, 0, 0, -8};
  CheckBothWays(notify_layout::kAmuletSkill, amulet,
                Golden(68, {{0, 1}, {4, 11}, {8, 12}, {12, 13}, {16, 14}, {20, 15}, {24, 16}, {28, 17}, {32, 18},
                            {40, 40}, {64, -8}}));
  notify_layout::AmuletSkillNotice read;
  ASSERT_TRUE(notify_layout::kAmuletSkill.Read(Golden(68, {{8, 12}, {40, 40}}), read));
  ASSERT_EQ(read.userIds.size(), notify_layout::kAmuletChairs);
  ASSERT_EQ(read.points.size(), notify_layout::kAmuletChairs);
  EXPECT_EQ(read.userIds[1], 12);
  EXPECT_EQ(read.points[1], 40);
  // A longer body is read for its chairs only.
  ASSERT_TRUE(notify_layout::kAmuletSkill.Read(Golden(200, {{8, 12}, {40, 40}, {68, 99}}), read));
  EXPECT_EQ(read.points.size(), notify_layout::kAmuletChairs);
}

TEST(BodyLayouts, TableNotice) {
  // The layout has no fixed part: its text is written and read at 32.
  notify_layout::Notice notice;
  notice.text = "code";
  const std::vector<uint8_t> golden = Golden(37, {}, {{32, "code"}});
  EXPECT_EQ(notify_layout::kTableNotice.Write(notice), golden);
  notify_layout::Notice read;
  ASSERT_TRUE(notify_layout::kTableNotice.Read(golden, read));
  EXPECT_EQ(read.text, "code");
  // A body that ends before the text has none (the table view then does
  // nothing); it is not refused.
  notify_layout::Notice none{"old"};
  ASSERT_TRUE(notify_layout::kTableNotice.Read(Golden(20, {{0, 5}}), none));
  EXPECT_EQ(none.text, "");
}

TEST(BodyLayouts, LotteryBroadcast) {
  notify_layout::LotteryBroadcastNotice broadcast;
  broadcast.kind = notify_layout::kLotteryBroadcastKind;
  broadcast.sender = "hall";
  broadcast.message = "win";
  CheckBothWays(notify_layout::kLotteryBroadcast, broadcast, Golden(56, {{16, 1}}, {{20, "hall"}, {52, "win"}}));
  // A sender that fills its field ends there: the message is the next text.
  notify_layout::LotteryBroadcastNotice full;
  ASSERT_TRUE(notify_layout::kLotteryBroadcast.Read(
      Golden(56, {{16, 1}}, {{20, std::string(32, 's')}, {52, "win"}}), full));
  EXPECT_EQ(full.sender, std::string(32, 's'));
  EXPECT_EQ(full.message, "win");
}

TEST(BodyLayouts, ServerAndTaskTexts) {
  notify_layout::ServerTextNotice server;
  server.text = "busy";
  CheckBothWays(notify_layout::kServerText, server, Golden(21, {}, {{16, "busy"}}));

  notify_layout::TaskAwardNotice task;
  task.text = "late";
  task.status = 0;
  CheckBothWays(notify_layout::kTaskAward, task, Golden(36, {}, {{8, "late"}}));
  notify_layout::TaskAwardNotice read;
  ASSERT_TRUE(notify_layout::kTaskAward.Read(Golden(36, {{32, 1}}, {{8, "late"}}), read));
  EXPECT_EQ(read.text, "late");
  EXPECT_EQ(read.status, 1);
  // A text that fills its 24 bytes ends before the status.
  ASSERT_TRUE(notify_layout::kTaskAward.Read(Golden(40, {{32, 0}}, {{8, std::string(24, 't')}}), read));
  EXPECT_EQ(read.text, std::string(24, 't'));
  EXPECT_EQ(read.status, 0);
}

TEST(BodyLayouts, ReliefConfiguration) {
  ReliefConfig c;
  c.value = 3;
  c.opensAt = 1000;
  c.closesAt = 2000;
  c.active = 1;
  c.threshold = 500;
  CheckBothWays(reply_layout::kReliefConfig, c, Golden(84, {{4, 3}, {64, 1000}, {68, 2000}, {72, 1}, {80, 500}}));
  // The whole record of 124 bytes reads the same.
  ReliefConfig whole;
  ASSERT_TRUE(reply_layout::kReliefConfig.Read(Golden(124, {{80, 500}, {120, 9}}), whole));
  EXPECT_EQ(whole.threshold, 500);
}

}  // namespace
