#include "platform/clock.h"

#include <chrono>
#include <thread>

namespace plat {
namespace {
SystemClock g_system;
std::atomic<Clock*> g_clock{nullptr};
}  // namespace

uint64_t SystemClock::NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

Clock& CurrentClock() {
  Clock* c = g_clock.load();
  return c ? *c : g_system;
}

void SetClock(Clock* clock) { g_clock.store(clock); }

uint32_t TickCount() { return static_cast<uint32_t>(CurrentClock().NowMs()); }

void SleepMs(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace plat
