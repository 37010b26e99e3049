// The per-connection log throttle: runs of one kind of line are counted, and
// no more than its lines a second reach the transport log.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "net/transport_log.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "tests/support/test_env.h"

namespace {

size_t CountOf(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class LogThrottleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::SetClock(&clock_);
    LogInit("ThrottleTest", 0x80008);
    plat::FlushLogs();
    path_ = TransportLogPath();
    std::remove(path_.c_str());
  }
  void TearDown() override {
    plat::FlushLogs();
    LogInit("Game", 0);
    plat::SetClock(nullptr);
  }
  std::string Read() {
    plat::FlushLogs();
    return testenv::ReadFile(path_);
  }
  plat::FakeClock clock_{(1ull << 32) - 500};
  std::string path_;
};

TEST_F(LogThrottleTest, ARunOfOneKindIsOneLineAndItsCount) {
  {
    LogThrottle t;
    t.Write(3, "fault three", "fault three, part 2");
    for (int i = 0; i < 5000; ++i) t.Write(3, "fault three", "fault three, part " + std::to_string(i + 3));
    t.Write(4, "fault four", "fault four, id 1");
  }  // the pending run of four is written as the throttle goes
  const std::string log = Read();
  EXPECT_NE(log.find("fault three, part 2\r\n"), std::string::npos);
  EXPECT_NE(log.find("fault three repeated 5000 times\r\n"), std::string::npos) << log;
  EXPECT_EQ(CountOf(log, "fault four"), 1u);
  EXPECT_EQ(CountOf(log, "\r\n"), 3u);
}

TEST_F(LogThrottleTest, NoMoreThanItsLinesASecondAndTheRestCounted) {
  LogThrottle t(20);
  for (int i = 0; i < 1000; ++i) t.Write(0, "", "line " + std::to_string(i));
  EXPECT_EQ(t.Written(), 20u);
  EXPECT_EQ(t.Dropped(), 980u);
  // Across the clock's wrap: the next second opens with the count.
  clock_.Advance(1000);
  t.Write(0, "", "a new second");
  const std::string log = Read();
  EXPECT_EQ(CountOf(log, "  line "), 20u);
  EXPECT_NE(log.find("980 log lines of this connection were dropped"), std::string::npos) << log;
  EXPECT_NE(log.find("a new second"), std::string::npos);
}

}  // namespace
