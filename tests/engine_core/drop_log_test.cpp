#include "engine/core/drop_log.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine_log.h"
#include "platform/clock.h"
#include "tests/support/test_env.h"

namespace {

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class DropLogTest : public ::testing::Test {
 protected:
  void SetUp() override { plat::SetClock(&clock_); }
  void TearDown() override {
    FlushDropLog();
    plat::SetClock(nullptr);
  }
  std::string Daily() { return testenv::ReadFile(DailyLogPath()); }
  std::string Run() { return testenv::ReadFile(RunLogPath()); }

  // Starts near the wrap of the 32-bit tick count.
  plat::FakeClock clock_{0xFFFFFC00u};
};

TEST_F(DropLogTest, OneLineACodeASecondAndTheFoldedCountWithTheNext) {
  // A flood of one code within a second writes its first line only; its
  // byte counts differ, so the file's repeat folding alone would not help.
  for (int i = 0; i < 5000; ++i) WriteDropLog(900001, "flood body %d of %d bytes dropped", 900001, i);
  // Another code has its own second.
  WriteDropLog(900002, "other body %d dropped", 900002);
  WriteDropLog(900002, "other body %d dropped", 900002);
  std::string log = Daily();
  EXPECT_EQ(Count(log, "flood body 900001"), 1u) << log;
  EXPECT_NE(log.find("flood body 900001 of 0 bytes dropped"), std::string::npos);
  EXPECT_EQ(Count(log, "other body 900002"), 1u);

  // Not yet a second (the tick count wraps meanwhile): still folded.
  clock_.Advance(999);
  WriteDropLog(900001, "flood body %d of %d bytes dropped", 900001, 7);
  EXPECT_EQ(Count(Daily(), "flood body 900001"), 1u);
  // The second is over: the next line carries the count of those folded.
  clock_.Advance(1);
  WriteDropLog(900001, "flood body %d of %d bytes dropped", 900001, 8);
  log = Daily();
  EXPECT_NE(log.find("flood body 900001 of 8 bytes dropped; 5000 more of code 900001 folded"), std::string::npos)
      << log;
  // A code's folded lines that no later line counts go out at the flush.
  FlushDropLog();
  EXPECT_NE(Daily().find("1 more of code 900002 folded"), std::string::npos);
}

TEST_F(DropLogTest, TheRunLogVariantAndNewCodesPastTheTableShareOneSlot) {
  WriteDropRunLog(900010, "run body %d dropped", 900010);
  WriteDropRunLog(900010, "run body %d dropped", 900010);
  EXPECT_EQ(Count(Run(), "run body 900010"), 1u);
  FlushDropLog();
  EXPECT_NE(Run().find("1 more of code 900010 folded"), std::string::npos);

  // A peer sending ever new codes writes at most one line a code up to the
  // table's size, then one line a second for all the rest.
  for (int code = 0; code < 10000; ++code) WriteDropLog(800000 + code, "new code %d dropped", 800000 + code);
  const std::string log = Daily();
  EXPECT_EQ(Count(log, "new code 8"), kDropLogCodes + 1) << "one line per tracked code and one shared";
  FlushDropLog();
  EXPECT_NE(Daily().find(std::to_string(10000 - kDropLogCodes - 1) + " more of other codes folded"),
            std::string::npos);
}

}  // namespace
