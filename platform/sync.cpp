/*
 * Lets threads signal events and wait for one or several of them. WaitAny does the waiting for
 * Wait too: it registers one shared Waiter with each event, sleeps on it, and checks the events
 * again whenever Set notifies.
 */
#include "platform/sync.h"

#include <algorithm>
#include <chrono>

namespace plat {

// Every event shares one mutex, so that a wait on several of them sees a
// consistent state. Events are few and rarely touched; this is not a hot path.
struct Event::Waiter {
  std::condition_variable cv;
};

std::mutex& Event::Mutex() {
  static std::mutex m;
  return m;
}

Event::Event(bool manualReset, bool initiallySet) : manual_(manualReset), set_(initiallySet) {}

Event::~Event() = default;

void Event::Set() {
  std::lock_guard<std::mutex> g(Mutex());
  set_ = true;
  for (auto& w : waiters_) w->cv.notify_all();
}

void Event::Reset() {
  std::lock_guard<std::mutex> g(Mutex());
  set_ = false;
}

bool Event::IsSet() const {
  std::lock_guard<std::mutex> g(Mutex());
  return set_;
}

// The caller must hold Mutex(). Clearing an automatic event here lets only one waiter have it.
bool Event::TakeLocked() {
  if (!set_) return false;
  if (!manual_) set_ = false;
  return true;
}

bool Event::Wait(uint32_t timeoutMs) { return WaitAny({this}, timeoutMs) == 0; }

int Event::WaitAny(const std::vector<Event*>& events, uint32_t timeoutMs) {
  std::unique_lock<std::mutex> lock(Mutex());
  auto take = [&]() -> int {
    for (size_t i = 0; i < events.size(); ++i)
      if (events[i]->TakeLocked()) return static_cast<int>(i);
    return kTimeout;
  };
  int got = take();
  if (got != kTimeout || timeoutMs == 0) return got;
  // The mutex stays held from the first check until the wait releases it, so no Set can slip in
  // between.
  auto waiter = std::make_shared<Waiter>();
  for (Event* e : events) e->waiters_.push_back(waiter);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (true) {
    got = take();
    if (got != kTimeout) break;
    if (timeoutMs == kInfinite) {
      waiter->cv.wait(lock);
    } else if (waiter->cv.wait_until(lock, deadline) == std::cv_status::timeout) {
      // An event may have been set while the timed-out thread was getting the mutex back.
      got = take();
      break;
    }
  }
  for (Event* e : events) {
    auto& ws = e->waiters_;
    ws.erase(std::remove(ws.begin(), ws.end(), waiter), ws.end());
  }
  return got;
}

}  // namespace plat
