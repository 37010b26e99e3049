/*
 * Checks when a timer's message falls due, where it stands in the queue and when a timer ceases to
 * exist. The fixture cases set timers, move a fake clock by hand and empty the queue; the window
 * procedure notes the id of each WM_TIMER dispatched to it. Clock and queue outlive a single case,
 * so TearDown empties the one and takes its own clock out of the other. The last case uses no
 * fixture and really waits.
 */
#include "platform/timers.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/clock.h"
#include "platform/message_queue.h"
#include "platform/window_registry.h"

namespace {

using plat::Message;

// Timers on a fake clock that starts just below the 32-bit wrap.
class TimersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::SetClock(&clock);
    window = plat::CreateWindow("TimerHost", [this](uint32_t, uint32_t msg, intptr_t w, intptr_t) -> intptr_t {
      if (msg == plat::WM_TIMER) fired.push_back(static_cast<uint32_t>(w));
      return 0;
    });
  }
  void TearDown() override {
    plat::DestroyWindow(window);
    Message m;
    while (plat::PeekMessage(m)) {
    }
    // The clock is a member of the fixture, so the pointer to it must not stay installed after the
    // case.
    plat::SetClock(nullptr);
  }
  // Everything the queue holds now, dispatched; returns the timer ids seen.
  std::vector<uint32_t> Drain() {
    fired.clear();
    Message m;
    while (plat::PeekMessage(m)) plat::DispatchMessage(m);
    return fired;
  }

  // Sixteen ticks below 2^32: ten ticks on it reads 0xFFFFFFFA, twenty ticks on 0x100000004.
  plat::FakeClock clock{0xFFFFFFF0ull};
  uint32_t window = 0;
  std::vector<uint32_t> fired;
};

TEST_F(TimersTest, FiresAfterItsPeriodAcrossTheClockWrap) {
  ASSERT_EQ(plat::SetTimer(window, 7, 10), 7u);
  clock.Advance(9);
  EXPECT_TRUE(Drain().empty());
  EXPECT_EQ(plat::NextTimerDelay(), 1u);
  clock.Advance(1);  // now past 2^32
  EXPECT_EQ(Drain(), std::vector<uint32_t>{7});
  EXPECT_TRUE(Drain().empty());  // re-armed for another period
  clock.Advance(10);
  EXPECT_EQ(Drain(), std::vector<uint32_t>{7});
}

TEST_F(TimersTest, AThreadThatFallsBehindGetsOneMessagePerTimer) {
  plat::SetTimer(window, 1, 5);
  plat::SetTimer(window, 2, 20);
  // This is 200 periods of timer 1 and 50 of timer 2, yet each leaves one message. Timer 1 was due
  // at 5 and timer 2 at 20, which gives the order.
  clock.Advance(1000);
  std::vector<uint32_t> got = Drain();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], 1u);  // the most overdue first
  EXPECT_EQ(got[1], 2u);
  EXPECT_TRUE(Drain().empty());
}

TEST_F(TimersTest, PostedMessagesComeBeforeTimerMessages) {
  plat::SetTimer(window, 1, 5);
  clock.Advance(5);
  plat::PostMessage(window, plat::WM_USER, 0, 0);
  Message m;
  ASSERT_TRUE(plat::PeekMessage(m));
  EXPECT_EQ(m.message, plat::WM_USER);
  ASSERT_TRUE(plat::PeekMessage(m, false));
  EXPECT_EQ(m.message, plat::WM_TIMER);
  ASSERT_TRUE(plat::PeekMessage(m, false));  // looking does not take it
  EXPECT_EQ(m.message, plat::WM_TIMER);
}

TEST_F(TimersTest, KillAndRestart) {
  plat::SetTimer(window, 3, 10);
  EXPECT_TRUE(plat::KillTimer(window, 3));
  EXPECT_FALSE(plat::KillTimer(window, 3));
  clock.Advance(50);
  EXPECT_TRUE(Drain().empty());

  // Setting a running timer again restarts it with the new period.
  plat::SetTimer(window, 4, 10);
  clock.Advance(8);
  plat::SetTimer(window, 4, 30);
  // Sixteen ticks after the first SetTimer its period of 10 would be over; the restarted one has
  // run 8 of 30, and 22 more complete it.
  clock.Advance(8);
  EXPECT_TRUE(Drain().empty());
  clock.Advance(22);
  EXPECT_EQ(Drain(), std::vector<uint32_t>{4});
}

TEST_F(TimersTest, TimersGoWithTheirWindow) {
  plat::SetTimer(window, 5, 10);
  plat::DestroyWindow(window);
  clock.Advance(20);
  EXPECT_TRUE(Drain().empty());
  EXPECT_EQ(plat::SetTimer(window, 5, 10), 0u);
  EXPECT_EQ(plat::SetTimer(12345, 5, 10), 0u);
}

// The timer procedure is a plain function and cannot capture the fixture, so it reports through
// globals.
uint32_t g_procWindow = 0, g_procId = 0;
void RecordTimer(uint32_t window, uint32_t id) {
  g_procWindow = window;
  g_procId = id;
}

TEST_F(TimersTest, ATimerProcedureTakesThePlaceOfTheWindowProcedure) {
  plat::SetTimer(window, 9, 10, &RecordTimer);
  clock.Advance(10);
  EXPECT_TRUE(Drain().empty());
  EXPECT_EQ(g_procWindow, window);
  EXPECT_EQ(g_procId, 9u);
}

TEST_F(TimersTest, ThreadTimersGetFreshIds) {
  // With no window the id passed in is not used; the returned one is needed to kill the timer.
  uint32_t a = plat::SetTimer(0, 0, 10);
  uint32_t b = plat::SetTimer(0, 0, 10);
  EXPECT_NE(a, 0u);
  EXPECT_NE(a, b);
  clock.Advance(10);
  int timers = 0;
  Message m;
  while (plat::PeekMessage(m))
    if (m.message == plat::WM_TIMER && m.window == 0) ++timers;
  EXPECT_EQ(timers, 2);
  EXPECT_TRUE(plat::KillTimer(0, a));
  EXPECT_TRUE(plat::KillTimer(0, b));
}

TEST(TimersRealClockTest, GetMessageWakesForATimer) {
  uint32_t id = plat::SetTimer(0, 0, 5);
  Message m;
  ASSERT_EQ(plat::GetMessage(m, 2000), plat::kGetMessage);
  EXPECT_EQ(m.message, plat::WM_TIMER);
  EXPECT_EQ(static_cast<uint32_t>(m.wparam), id);
  plat::KillTimer(0, id);
}

}  // namespace
