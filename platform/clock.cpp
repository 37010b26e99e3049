/*
 * Turns the real steady clock into the program's milliseconds, and program waits back into real
 * ones. Callers reach it through CurrentClock, which gives the clock set by SetClock or else one
 * static system clock, made on first use at the environment's rate. TickCount cuts that clock's
 * 64-bit count to 32 bits.
 */
#include "platform/clock.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/log.h"

namespace plat {
namespace {

uint64_t RealUs() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// The rate the environment asks for, read once.
struct EnvironmentRate {
  const char* text = std::getenv("VONU_CLOCK_RATE");
  bool bad = false;
  int rate = ClockRateFromText(text, &bad);
};

// The system clock at the environment's rate. The rate is said once, after
// the clock exists, since the log that hears it may read the clock.
SystemClock& ProgramSystemClock() {
  static const EnvironmentRate asked;
  static SystemClock clock(asked.rate);
  static std::atomic<bool> said{false};
  // The flag is raised before Diagnostic runs, so a log that reads the clock comes back here,
  // finds it raised and gets the clock at once.
  if (!said.load(std::memory_order_relaxed) && !said.exchange(true)) {
    if (asked.bad)
      Diagnostic("clock: VONU_CLOCK_RATE=\"%.32s\" is not a rate from 1 to %d; the clock runs in real time",
                 asked.text, kMostClockRate);
    else if (asked.rate > 1)
      Diagnostic("clock: VONU_CLOCK_RATE=%d: the program clock runs %d times the real clock", asked.rate,
                 asked.rate);
  }
  return clock;
}

std::atomic<Clock*> g_clock{nullptr};

}  // namespace

SystemClock::SystemClock(int rate)
    : rate_(rate >= 1 && rate <= kMostClockRate ? rate : 1), originUs_(RealUs()) {}

uint64_t SystemClock::NowMs() {
  const uint64_t us = RealUs();
  if (rate_ == 1) return us / 1000;
  // Multiplying before dividing keeps the fraction: at rate 4, 1500 microseconds after the start
  // count as 6 ms, not 4.
  return originUs_ / 1000 + (us - originUs_) * static_cast<uint64_t>(rate_) / 1000;
}

uint32_t SystemClock::RealWaitMs(uint32_t ms) {
  if (ms == kForever || rate_ == 1) return ms;
  // Rounded up so that the wait is not too short: 10 ms at rate 4 give (10 + 3) / 4 = 3. The
  // 64-bit sum cannot wrap.
  return static_cast<uint32_t>((static_cast<uint64_t>(ms) + rate_ - 1) / rate_);
}

int ClockRateFromText(const char* text, bool* bad) {
  if (bad) *bad = false;
  if (!text) return 1;
  const size_t length = std::strlen(text);
  int rate = 0;
  // One or two digits without a leading zero: "16" passes, while "", "08" and "100" are bad.
  bool digits = length >= 1 && length <= 2 && text[0] != '0';
  for (size_t i = 0; digits && i < length; ++i) {
    if (text[i] < '0' || text[i] > '9')
      digits = false;
    else
      rate = rate * 10 + (text[i] - '0');
  }
  if (!digits || rate > kMostClockRate) {
    if (bad) *bad = true;
    return 1;
  }
  return rate;
}

Clock& CurrentClock() {
  Clock* c = g_clock.load();
  return c ? *c : ProgramSystemClock();
}

void SetClock(Clock* clock) { g_clock.store(clock); }

uint32_t TickCount() { return static_cast<uint32_t>(CurrentClock().NowMs()); }

void SleepMs(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace plat
