// The records the panels read, each through its layout: golden bytes for
// every field, a write read back, and a body shorter than the fixed part
// refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "net/body_layouts.h"
#include "panels/safe_box.h"
#include "panels/side_panel_host.h"
#include "panels/side_notices.h"

namespace {

// A body of n bytes with little-endian words and texts at the given offsets.
std::vector<uint8_t> Golden(size_t n, std::initializer_list<std::pair<size_t, int32_t>> words,
                            std::initializer_list<std::pair<size_t, std::string>> texts = {}) {
  std::vector<uint8_t> b(n, 0);
  for (const auto& [at, v] : words)
    for (size_t i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
  for (const auto& [at, t] : texts)
    for (size_t i = 0; i < t.size(); ++i) b[at + i] = static_cast<uint8_t>(t[i]);
  return b;
}

// The record written is the golden body's fixed part (bytes no field names
// stay zero), the golden body reads back as the record, and one byte less
// than the fixed part is refused.
template <class L, class R>
void CheckBothWays(const L& layout, const R& record, const std::vector<uint8_t>& golden) {
  ASSERT_GE(golden.size(), layout.size);
  const std::vector<uint8_t> written = layout.Write(record);
  EXPECT_EQ(written, std::vector<uint8_t>(golden.begin(), golden.begin() + static_cast<long>(layout.size)));
  R read{};
  ASSERT_TRUE(layout.Read(golden.data(), golden.size(), read));
  EXPECT_EQ(layout.Write(read), written);
  R untouched{};
  EXPECT_FALSE(layout.Read(golden.data(), layout.size - 1, untouched));
}

TEST(PanelRecords, SafeBoxReplies) {
  SafeBoxRecord box;
  box.userId = 4321;
  box.balance = -98765;
  CheckBothWays(kSafeBoxRecord, box, Golden(kSafeBoxRecordSize, {{0, 4321}, {4, -98765}}));
  SafeBoxRecord readBox;
  ASSERT_TRUE(kSafeBoxRecord.Read(Golden(kSafeBoxRecordSize, {{0, 4321}, {4, -98765}}), readBox));
  EXPECT_EQ(readBox.balance, -98765);

  ProtectCodeRecord code;
  code.userId = 7;
  code.challenge = 0x12345678;
  CheckBothWays(kProtectCodeRecord, code, Golden(kProtectCodeRecordSize, {{0, 7}, {4, 0x12345678}}));
}

// A notice whose last text runs to the end of the body: the record is
// written as the golden body exactly (the text and its terminator after
// the fixed part), the golden body reads back as the record, and one byte
// less than the fixed part is refused.
template <class L, class R>
void CheckNotice(const L& layout, const R& record, const std::vector<uint8_t>& golden) {
  EXPECT_EQ(layout.Write(record), golden);
  R read{};
  ASSERT_TRUE(layout.Read(golden.data(), golden.size(), read));
  EXPECT_EQ(layout.Write(read), golden);
  R untouched{};
  EXPECT_FALSE(layout.Read(golden.data(), layout.size - 1, untouched));
}

TEST(PanelRecords, ChatNotices) {
  PlayerChatNotice chat;
  chat.senderId = 1002;
  chat.text = "hello";
  CheckNotice(side_notice::kPlayerChat, chat, Golden(54, {{0, 1002}}, {{48, "hello"}}));

  ChatMessageNotice line;
  line.senderId = -3;
  line.type = kChatUserLine;
  line.text = "line\n";
  CheckNotice(side_notice::kChatMessage, line, Golden(42, {{0, -3}, {8, 8}}, {{36, "line\n"}}));
  ChatMessageNotice read;
  ASSERT_TRUE(side_notice::kChatMessage.Read(Golden(42, {{0, -3}, {8, 8}}, {{36, "line\n"}}), read));
  EXPECT_EQ(read.senderId, -3);
  EXPECT_EQ(read.type, kChatUserLine);
  EXPECT_EQ(read.text, "line\n");
  // A body of the fixed part alone has an empty text.
  ASSERT_TRUE(side_notice::kChatMessage.Read(Golden(36, {{8, 2}}), read));
  EXPECT_EQ(read.type, kChatSystemText);
  EXPECT_EQ(read.text, "");
}

TEST(PanelRecords, AChatLinesTextIsReadToTheBodysEndButNoFurtherThanItsBound) {
  // A member's line of 250 bytes comes whole; a longer text is cut at a
  // character's boundary within 256 bytes.
  std::string member, hostile;
  for (int i = 0; i < 125; ++i) member += "\xC4\xE3";  // 你
  hostile = "a" + std::string(100000, '\xB0');
  struct Case {
    const char* name;
    std::string text;
    size_t read;
  } cases[] = {{"a member's line", member, 250}, {"a flood", hostile, side_notice::kChatTextMax - 1}};
  for (const Case& c : cases) {
    PlayerChatNotice chat;
    ASSERT_TRUE(side_notice::kPlayerChat.Read(Golden(48 + c.text.size(), {{0, 1}}, {{48, c.text}}), chat)) << c.name;
    EXPECT_EQ(chat.text, c.text.substr(0, c.read)) << c.name;
    ChatMessageNotice line;
    ASSERT_TRUE(side_notice::kChatMessage.Read(Golden(36 + c.text.size(), {{8, 8}}, {{36, c.text}}), line)) << c.name;
    EXPECT_EQ(line.text, c.text.substr(0, c.read)) << c.name;
  }
  // Any other server text has its own stated bound.
  ServerTextNotice server;
  ASSERT_TRUE(side_notice::kServerText.Read(Golden(16 + 10000, {}, {{16, std::string(10000, 'x')}}), server));
  EXPECT_EQ(server.text.size(), side_notice::kTextMax);
}

TEST(PanelRecords, AmuletSkill) {
  AmuletSkillNotice amulet;
  amulet.flags = 1;
  amulet.userIds = {11, 12, 13, 14, 15, 16, 17, 18};
  amulet.points = {0, 40, 0, 0, 0, 0, 0, -8};
  CheckBothWays(side_notice::kAmuletSkill, amulet,
                Golden(68, {{0, 1}, {4, 11}, {8, 12}, {12, 13}, {16, 14}, {20, 15}, {24, 16}, {28, 17}, {32, 18},
                            {40, 40}, {64, -8}}));
  AmuletSkillNotice read;
  ASSERT_TRUE(side_notice::kAmuletSkill.Read(Golden(68, {{8, 12}, {40, 40}}), read));
  ASSERT_EQ(read.userIds.size(), kAmuletChairs);
  ASSERT_EQ(read.points.size(), kAmuletChairs);
  EXPECT_EQ(read.userIds[1], 12);
  EXPECT_EQ(read.points[1], 40);
}

TEST(PanelRecords, LotteryBroadcast) {
  LotteryBroadcastNotice broadcast;
  broadcast.kind = kLotteryBroadcastKind;
  broadcast.sender = "hall";
  broadcast.message = "win";
  CheckNotice(side_notice::kLotteryBroadcast, broadcast, Golden(56, {{16, 1}}, {{20, "hall"}, {52, "win"}}));
}

TEST(PanelRecords, ServerAndTaskTexts) {
  ServerTextNotice server;
  server.text = "busy";
  CheckNotice(side_notice::kServerText, server, Golden(21, {}, {{16, "busy"}}));

  TaskAwardNotice task;
  task.text = "late";
  task.status = 0;
  CheckBothWays(side_notice::kTaskAward, task, Golden(36, {}, {{8, "late"}}));
  TaskAwardNotice read;
  ASSERT_TRUE(side_notice::kTaskAward.Read(Golden(36, {{32, 1}}, {{8, "late"}}), read));
  EXPECT_EQ(read.text, "late");
  EXPECT_EQ(read.status, 1);
}

TEST(PanelRecords, KeptRankingEntryWhole) {
  notify_layout::RankingEntry entry;
  entry.userId = 1002;
  entry.points = -40;
  entry.value = 3;
  entry.state = -4;
  entry.outFlag = 1;
  entry.nickname = "南风";
  CheckBothWays(notify_layout::kKeptRankingEntryFields, entry,
                Golden(notify_layout::kRankingEntrySize, {{0, 1002}, {4, -40}, {12, 3}, {16, -4}, {20, 1}},
                       {{32, "南风"}}));
  notify_layout::RankingEntry read;
  ASSERT_TRUE(notify_layout::kKeptRankingEntryFields.Read(
      Golden(notify_layout::kRankingEntrySize, {{12, 3}}, {{32, "南风"}}), read));
  EXPECT_EQ(read.value, 3);
  EXPECT_EQ(read.nickname, "南风");
}

}  // namespace
