#pragma once
// The program's one millisecond clock. Times are 32-bit counts that wrap
// after about 49.7 days; compare them only through Elapsed (an unsigned
// 32-bit difference survives the wrap). Tests inject a FakeClock, which may
// start near 2^32.
#include <atomic>
#include <cstdint>

namespace plat {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds of a monotonic count; only differences mean anything.
  virtual uint64_t NowMs() = 0;
  // How long a thread sleeps, in real milliseconds, for this clock to move
  // on by ms (rounded up; kForever stays kForever).
  virtual uint32_t RealWaitMs(uint32_t ms) { return ms; }
};

// A wait with no end.
constexpr uint32_t kForever = 0xFFFFFFFFu;

// The monotonic system clock. At a rate N above 1 (a test aid for long
// unattended runs) it counts N milliseconds for each real one from the
// moment it was made, and waits on it last 1/N as long in real time.
class SystemClock : public Clock {
 public:
  explicit SystemClock(int rate = 1);
  uint64_t NowMs() override;
  uint32_t RealWaitMs(uint32_t ms) override;
  int Rate() const { return rate_; }

 private:
  int rate_;
  uint64_t originUs_;  // the real clock when the clock was made
};

// The clock rate the environment asks for: VONU_CLOCK_RATE, an integer from
// 1 to kMostClockRate; absent or anything else is 1 (bad is then set).
constexpr int kMostClockRate = 16;
int ClockRateFromText(const char* text, bool* bad = nullptr);

// A clock that moves only when told to.
class FakeClock : public Clock {
 public:
  explicit FakeClock(uint64_t start = 0) : now_(start) {}
  uint64_t NowMs() override { return now_.load(); }
  void Set(uint64_t ms) { now_.store(ms); }
  void Advance(uint64_t ms) { now_.fetch_add(ms); }

 private:
  std::atomic<uint64_t> now_;
};

// The clock in force: the system clock (at the environment's rate, read
// once, when the clock is first used) unless a test set another one.
Clock& CurrentClock();
// Installs a clock (not owned; nullptr restores the system clock).
void SetClock(Clock* clock);

// The tick count: the current clock's milliseconds as a 32-bit count.
uint32_t TickCount();

// now - then, as an unsigned 32-bit difference.
inline uint32_t Elapsed(uint32_t now, uint32_t then) { return now - then; }

// The real wait for the current clock to move on by ms.
inline uint32_t RealWaitMs(uint32_t ms) { return CurrentClock().RealWaitMs(ms); }

// Sleeps on the real clock, whatever the program clock's rate.
void SleepMs(uint32_t ms);

}  // namespace plat
