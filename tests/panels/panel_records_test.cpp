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
#include "tests/support/golden_body.h"

namespace {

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
  CheckBothWays(reply_layout::kSafeBoxRecord, box, Golden(32, {{0, 4321}, {4, -98765}}));
  SafeBoxRecord readBox;
  ASSERT_TRUE(reply_layout::kSafeBoxRecord.Read(Golden(32, {{0, 4321}, {4, -98765}}), readBox));
  EXPECT_EQ(readBox.balance, -98765);

  ProtectCodeRecord code;
  code.userId = 7;
  code.challenge = 0x12345678;
  CheckBothWays(reply_layout::kProtectCodeRecord, code, Golden(24, {{0, 7}, {4, 0x12345678}}));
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
