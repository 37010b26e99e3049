// The game's smaller records both ways: golden bytes (each named word where
// the server writes it) and read after write through the same layout. The
// round result is in result_board_test.cpp, the lottery notices in
// lottery_panel_test.cpp, the request bodies in game_connection_test.cpp.
#include "game/game_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/game_info.h"

namespace {

std::vector<uint8_t> Body(size_t size, std::initializer_list<std::pair<size_t, int32_t>> words) {
  std::vector<uint8_t> b(size, 0);
  for (auto [at, v] : words) std::memcpy(b.data() + at, &v, 4);
  return b;
}

TEST(GameRecords, TheEndOfTheTable) {
  const auto b = Body(28, {{4, 2}, {8, 1}, {20, -15}, {24, -200}});
  SessionEndNotice e;
  ASSERT_TRUE(game_layout::kSessionEnd.Read(b, e));
  EXPECT_EQ(e.chair, 2);
  EXPECT_EQ(e.forced, 1);
  EXPECT_EQ(e.pointsDeducted, -15);
  EXPECT_EQ(e.silverDeducted, -200);
  EXPECT_EQ(game_layout::kSessionEnd.Write(e), b);
  EXPECT_FALSE(game_layout::kSessionEnd.Read(b.data(), 27, e));
}

TEST(GameRecords, TheRechargeAddressIsTheWholeBody) {
  const std::string text = "http://pay.example/x";
  RechargeAddress a;
  ASSERT_TRUE(game_layout::kRechargeAddress.Read(reinterpret_cast<const uint8_t*>(text.data()), text.size(), a));
  EXPECT_EQ(a.url, text);
  const std::vector<uint8_t> written = game_layout::kRechargeAddress.Write(a);
  EXPECT_EQ(std::string(written.begin(), written.end()), text + '\0');
  ASSERT_TRUE(game_layout::kRechargeAddress.Read(nullptr, 0, a));
  EXPECT_EQ(a.url, "");
}

// 229700: the body kept as it came, at most the four hands of 32 ids.
TEST(GameRecords, TheAllHandsBodyAsFarAsItReaches) {
  CGameInformation info(nullptr);
  std::vector<uint8_t> hands = Body(600, {{0, 77}, {4 * 32, 78}, {508, 79}, {512, 80}});
  info.SetAllHands(ReadAllHands(hands.data(), hands.size()));
  EXPECT_EQ(info.GetAllHands().tiles[0], 77);
  EXPECT_EQ(info.GetAllHands().tiles[32], 78);  // the second chair's first
  EXPECT_EQ(info.GetAllHands().tiles[127], 79);
  hands.resize(512);
  EXPECT_EQ(game_layout::kAllHands.Write(info.GetAllHands()), hands);
  info.SetAllHands(ReadAllHands(hands.data(), 6));
  EXPECT_EQ(info.GetAllHands().tiles[0], 77);
  EXPECT_EQ(info.GetAllHands().tiles[1], 0);
  info.SetAllHands(ReadAllHands(nullptr, 0));
  EXPECT_EQ(info.GetAllHands().tiles[0], 0);
}

// The round start into the table record: the start data whole, the tile
// counts, the own hand and the flowers at the table record's places, the
// other parts of the record as they were.
TEST(GameRecords, TheRoundStartGoesIntoTheTableRecord) {
  CGameInformation info(nullptr);
  std::vector<uint8_t> before(MjTableRecord::kSize, 0);
  std::memcpy(before.data() + 3636, "\x07\x00\x00\x00", 4);  // a discard of the table before
  MjTableRecord old;
  old.Assign(before.data(), before.size());
  info.NTF_GameTableInfo(old);
  std::vector<uint8_t> start = Body(940, {{0, 11}, {32, 4}, {164, 99}, {204 + 4, 13}, {220, 40}, {348, 136},
                                          {924 + 12, 2}});
  MjStartMessage m;
  ASSERT_TRUE(mj_layout::kStartMessage.Read(start, m));
  info.NTF_GameStart(m);
  const std::vector<uint8_t>& t = info.GetTableRecord()->Bytes();
  auto at = [&t](size_t offset) {
    int32_t v;
    std::memcpy(&v, t.data() + offset, 4);
    return v;
  };
  EXPECT_EQ(at(0), 11);  // the start data byte for byte, the words it does not name too
  EXPECT_EQ(at(164), 99);
  EXPECT_EQ(info.GetBoutCount(), 4);
  EXPECT_EQ(at(4888 + 4), 13);
  EXPECT_EQ(at(4904), 40);
  EXPECT_EQ(at(4228), 136);
  EXPECT_EQ(at(4804 + 12), 2);
  EXPECT_EQ(at(3636), 7);
}

}  // namespace
