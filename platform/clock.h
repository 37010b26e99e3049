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
};

// The monotonic system clock.
class SystemClock : public Clock {
 public:
  uint64_t NowMs() override;
};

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

// The clock in force: the system clock unless a test set another one.
Clock& CurrentClock();
// Installs a clock (not owned; nullptr restores the system clock).
void SetClock(Clock* clock);

// The tick count: the current clock's milliseconds as a 32-bit count.
uint32_t TickCount();

// now - then, as an unsigned 32-bit difference.
inline uint32_t Elapsed(uint32_t now, uint32_t then) { return now - then; }

// Sleeps on the real clock.
void SleepMs(uint32_t ms);

}  // namespace plat
