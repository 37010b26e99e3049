// The notification bodies the sink decodes for more than one reader, each
// through its one layout: golden bytes for every field, a write read back,
// and a body one byte short of the fixed part refused.
#include "net/body_layouts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using notify_layout::LotteryNotice;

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

}  // namespace
