/*
 * Checks the byte layout of player and notification records, so that a moved field, a changed
 * width or a lost sign fails here. Player records go from one filled sample through the writer,
 * where words and texts are compared at fixed offsets, and then through the reader. Notification
 * records are written from named fields and probed the same way, and some of them are also read
 * back. The offsets are literals, not taken from the layouts, so writer and reader cannot agree on
 * a wrong place unnoticed.
 */
#include "net/player_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "net/body_layouts.h"

namespace {

// Copies four bytes in the machine's own byte order; memcpy keeps this legal at any alignment. The
// offset is not checked, so at + 4 must not exceed the vector's size.
int32_t WordAt(const std::vector<uint8_t>& b, size_t at) {
  int32_t v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

PLAYER_RECORD FullPlayer() {
  PLAYER_RECORD p;
  // Zeroing first gives the fields that are not set below, and the tails of the text fields, a
  // known value.
  std::memset(&p, 0, sizeof(p));
  p.userId = 5;
  p.flags = 0x1001;
  p.state = 12;
  p.tableNumber = 33;
  p.chair = 2;
  p.value68 = 68;
  p.value72 = 72;
  p.netSpeed = 9;
  p.characterId = 4;
  p.silver = 1234;
  p.levelId = 6;
  // A negative value shows that the sign survives the trip through the wire bytes.
  p.points = -3;
  p.disconnections = 1;
  p.wins = 10;
  p.losses = 11;
  p.draws = 12;
  p.rounds = 33;
  p.experienceTime = 600;
  plat::SetFieldText(p.nickname, sizeof(p.nickname), "\xD5\xC5\xC8\xFD");  // two GBK characters
  plat::SetFieldText(p.remark, sizeof(p.remark), "rm");
  return p;
}

TEST(WirePlayer, EveryFieldHasItsGoldenPlace) {
  // The 0xEE fill makes a byte the writer skips stand out: without it, the zero check on byte 67
  // could pass on untouched memory.
  std::vector<uint8_t> wire(kWirePlayerSize, 0xEE);
  PlayerRecordToWireBytes(wire.data(), FullPlayer());
  const struct {
    size_t at;
    int32_t value;
  } words[] = {{0, 5},   {4, 0x1001}, {8, 12},    {12, 33},  {16, 2},   {20, 68},  {24, 72},
               {28, 9},  {32, 4},     {84, 1234}, {88, 6},   {92, -3},  {96, 1},   {100, 10},
               {104, 11}, {108, 12},  {112, 33},  {116, 600}};
  for (const auto& w : words) EXPECT_EQ(WordAt(wire, w.at), w.value) << "at " << w.at;
  // The explicit length 5 takes in the terminating zero after the four name bytes. The nickname's
  // field runs from 36 to 67, as the remark starts at 68.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(wire.data() + 36), 5), std::string("\xD5\xC5\xC8\xFD\0", 5));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(wire.data() + 68), 3), std::string("rm\0", 3));
  EXPECT_EQ(wire[67], 0) << "the nickname's field is zero-filled";
}

TEST(WirePlayer, AWrittenRecordReadsBack) {
  const PLAYER_RECORD p = FullPlayer();
  uint8_t wire[kWirePlayerSize];
  PlayerRecordToWireBytes(wire, p);
  PLAYER_RECORD back;
  std::memset(&back, 0, sizeof(back));
  PlayerRecordFromWireBytes(back, wire);
  EXPECT_EQ(back.userId, p.userId);
  EXPECT_EQ(back.flags, p.flags);
  EXPECT_EQ(back.chair, p.chair);
  EXPECT_EQ(back.tableNumber, p.tableNumber);
  EXPECT_EQ(back.silver, p.silver);
  EXPECT_EQ(back.points, p.points);
  EXPECT_EQ(back.rounds, p.rounds);
  EXPECT_EQ(back.Nickname(), p.Nickname());
  EXPECT_EQ(back.Remark(), "rm");
  // FullPlayer leaves this field at zero, so the reader must derive it: 600 seconds / 60 = 10.
  EXPECT_EQ(back.experienceShown, 10);  // minutes of the experience time
}

// The notification records the sink decodes: each written record has its
// golden bytes, and reads back.
TEST(NotifyRecords, WrittenRecordsHaveTheirGoldenBytesAndReadBack) {
  using namespace notify_layout;
  const std::vector<uint8_t> left = kPlayerLeft.Write({.userId = 7, .chair = 3, .tableNumber = 5, .agreed = 1});
  // The size is asserted, not just expected, because WordAt would read past a shorter vector.
  ASSERT_EQ(left.size(), 36u);
  EXPECT_EQ(WordAt(left, 0), 7);
  EXPECT_EQ(WordAt(left, 4), 3);
  EXPECT_EQ(WordAt(left, 28), 5);
  EXPECT_EQ(WordAt(left, 32), 1);
  PlayerLeft leftBack;
  ASSERT_TRUE(kPlayerLeft.Read(left, leftBack));
  EXPECT_EQ(leftBack.tableNumber, 5);

  const std::vector<uint8_t> call = kPlayerCall.Write({.caller = 1, .called = 2});
  EXPECT_EQ(call.size(), 20u);
  EXPECT_EQ(WordAt(call, 16), 2);
  const std::vector<uint8_t> answer = kExitAnswer.Write({.asker = 1, .answerer = 2, .agreed = 1});
  EXPECT_EQ(WordAt(answer, 16), 2);
  EXPECT_EQ(WordAt(answer, 20), 1);
  const std::vector<uint8_t> idle = kIdleRounds.Write({.userId = 1, .chair = 2, .rounds = 3});
  EXPECT_EQ(WordAt(idle, 8), 3);
  EXPECT_EQ(WordAt(kPlayerRounds.Write({.userId = 1, .limit = 99}), 12), 99);
  EXPECT_EQ(WordAt(kValueAt8.Write({.value = 8}), 8), 8);

  std::vector<uint8_t> ranking = kRankingHead.Write({.count = 2});
  // The entries are appended behind the 24-byte head and stand 64 bytes apart, so the second
  // userId is at 24 + 64 = 88.
  kRankingEntries.Write(ranking, {{.userId = 1, .points = 2, .silver = 3, .value = 4, .nickname = ""}, {.userId = 5, .nickname = ""}});
  ASSERT_EQ(ranking.size(), kRankingEntries.End(2));
  EXPECT_EQ(WordAt(ranking, 4), 2);
  EXPECT_EQ(WordAt(ranking, 24 + 12), 4);
  EXPECT_EQ(WordAt(ranking, 24 + 64), 5);
  std::vector<RankingEntry> entries;
  ASSERT_TRUE(kRankingEntries.Read(ranking.data(), ranking.size(), 2, entries));
  EXPECT_EQ(entries[0].silver, 3);

  std::vector<uint8_t> values = kPlayerValuesHead.Write({.count = 1});
  kPlayerValuesEntries.Write(values, {{.userId = 9, .points = 1, .silver = 2, .levelId = 3, .levelTitle = "lv"}});
  EXPECT_EQ(WordAt(values, 20), 9);
  EXPECT_EQ(WordAt(values, 20 + 16), 3);
  EXPECT_EQ(values[20 + 20], 'l');

  Notice advert;
  std::vector<uint8_t> text = kAdvertText.Write({.text = "ad"});
  // 35 bytes are 32 of fixed part, 2 of text and 1 zero.
  ASSERT_EQ(text.size(), 35u) << "the text and its zero follow the fixed part";
  ASSERT_TRUE(kAdvertText.Read(text, advert));
  EXPECT_EQ(advert.text, "ad");
}

}  // namespace
