#include "platform/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/message_queue.h"
#include "platform/timers.h"

namespace {

struct RateCase {
  const char* text;  // nullptr: the variable is not set
  int rate;
  bool bad;
};

TEST(ClockRateTest, TheEnvironmentsRateIsAnIntegerFromOneToSixteen) {
  const RateCase cases[] = {
      {nullptr, 1, false}, {"1", 1, false},  {"8", 8, false},   {"16", 16, false}, {"0", 1, true},
      {"17", 1, true},     {"99", 1, true},  {"100", 1, true},  {"08", 1, true},   {"", 1, true},
      {"-4", 1, true},     {"+4", 1, true},  {" 4", 1, true},   {"4 ", 1, true},   {"4x", 1, true},
      {"2.5", 1, true},    {"eight", 1, true},
  };
  for (const RateCase& c : cases) {
    SCOPED_TRACE(c.text ? std::string("\"") + c.text + "\"" : std::string("unset"));
    bool bad = !c.bad;
    EXPECT_EQ(plat::ClockRateFromText(c.text, &bad), c.rate);
    EXPECT_EQ(bad, c.bad);
  }
}

TEST(ClockRateTest, ARateOutsideTheRangeRunsInRealTime) {
  for (int rate : {-3, 0, 17, 1000}) EXPECT_EQ(plat::SystemClock(rate).Rate(), 1) << rate;
  EXPECT_EQ(plat::SystemClock().Rate(), 1);
  EXPECT_EQ(plat::SystemClock(12).Rate(), 12);
}

struct WaitCase {
  int rate;
  uint32_t programMs;
  uint32_t realMs;
};

// A wait on the program clock lasts 1/N as long in real time, rounded up so
// that the clock has moved on at least as far when it ends.
TEST(ClockRateTest, AWaitOnTheClockLastsItsShareOfRealTime) {
  const WaitCase cases[] = {
      {1, 0, 0},
      {1, 5, 5},
      {1, 2000, 2000},
      {8, 0, 0},
      {8, 1, 1},
      {8, 5, 1},
      {8, 16, 2},
      {8, 17, 3},
      {8, 2000, 250},
      {12, 6000, 500},
      {16, 1000, 63},
      {16, 0xFFFFFFFEu, 0x10000000u},
      {1, plat::kForever, plat::kForever},
      {16, plat::kForever, plat::kForever},
  };
  for (const WaitCase& c : cases) {
    plat::SystemClock clock(c.rate);
    EXPECT_EQ(clock.RealWaitMs(c.programMs), c.realMs) << "rate " << c.rate << ", " << c.programMs << " ms";
  }
  plat::FakeClock fake;
  EXPECT_EQ(fake.RealWaitMs(2000), 2000u);
}

// The clock counts N of its milliseconds for each real one. Each reading is
// bracketed by readings of the real clock, so the check holds however long
// the machine takes between them.
TEST(ClockRateTest, TheClockRunsItsRateTimesTheRealClock) {
  for (int rate : {1, 4, 16}) {
    SCOPED_TRACE(rate);
    plat::SystemClock real;
    plat::SystemClock fast(rate);
    const uint64_t before0 = real.NowMs();
    const uint64_t first = fast.NowMs();
    const uint64_t after0 = real.NowMs();
    plat::SleepMs(30);
    const uint64_t before1 = real.NowMs();
    const uint64_t second = fast.NowMs();
    const uint64_t after1 = real.NowMs();
    // Whole milliseconds of the real clock: one of slack at each end.
    EXPECT_GE(second - first + 2 * rate, (before1 - after0) * rate);
    EXPECT_LE(second - first, (after1 - before0 + 2) * rate);
    EXPECT_GE(second - first, 30u * rate - 2 * rate);
  }
}

// The clock starts where the real clock stands when it is made.
TEST(ClockRateTest, AFastClockStartsAtTheRealTime) {
  plat::SystemClock real;
  const uint64_t before = real.NowMs();
  plat::SystemClock fast(16);
  const uint64_t start = fast.NowMs();
  const uint64_t after = real.NowMs();
  EXPECT_GE(start, before);
  EXPECT_LE(start, before + (after - before + 1) * 16);
}

// A timer of the program clock wakes a thread's wait after its share of real
// time: a 4 s timer at rate 16 comes after a quarter of a real second, well
// before the real clock's 4 s.
TEST(ClockRateTest, TimersComeAfterTheirShareOfRealTime) {
  plat::SystemClock fast(16);
  plat::SetClock(&fast);
  const uint32_t id = plat::SetTimer(0, 0, 4000);
  const uint32_t due = plat::NextTimerDelay();
  EXPECT_GT(due, 3900u);
  EXPECT_LE(due, 4000u);
  EXPECT_LE(plat::RealWaitMs(due), 250u);
  plat::Message m;
  const auto start = std::chrono::steady_clock::now();
  const int got = plat::GetMessage(m, 60000);
  const auto took = std::chrono::steady_clock::now() - start;
  plat::KillTimer(0, id);
  plat::SetClock(nullptr);
  ASSERT_EQ(got, plat::kGetMessage);
  EXPECT_EQ(m.message, plat::WM_TIMER);
  EXPECT_EQ(static_cast<uint32_t>(m.wparam), id);
  EXPECT_LT(took, std::chrono::milliseconds(2000));
}

}  // namespace
