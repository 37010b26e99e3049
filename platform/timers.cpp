/*
 * Adds, restarts and removes timers in the owning queue's list, under that queue's mutex. SetTimer
 * overwrites an entry with the same window and id instead of adding a second. Nothing fires here:
 * an entry only carries its due time, and the queue is woken to take notice.
 */
#include "platform/timers.h"

#include <algorithm>

#include "platform/clock.h"
#include "platform/message_queue_internal.h"

namespace plat {

using namespace detail;

namespace {
std::atomic<uint32_t> g_nextThreadTimer{1};

// The timer of that window and id in the queue's list (the queue locked).
auto FindTimer(ThreadQueueState& q, uint32_t window, uint32_t id) {
  return std::find_if(q.timers.begin(), q.timers.end(),
                      [&](const TimerEntry& t) { return t.window == window && t.id == id; });
}
}

uint32_t SetTimer(uint32_t window, uint32_t id, uint32_t periodMs, TimerProc proc) {
  std::shared_ptr<ThreadQueueState> q;
  if (window == 0) {
    q = OwnQueue();
    id = g_nextThreadTimer.fetch_add(1);
    // The counter wraps to 0 after 2^32 ids, and 0 means failure to the caller.
    if (id == 0) id = g_nextThreadTimer.fetch_add(1);
  } else {
    if (id == 0) return 0;
    q = WindowQueue(window);
    if (!q) return 0;
  }
  uint32_t period = std::max<uint32_t>(periodMs, 1);
  {
    std::lock_guard<std::mutex> g(q->mutex);
    if (q->closed) return 0;
    TimerEntry entry{window, id, period, TickCount() + period, proc};
    auto it = FindTimer(*q, window, id);
    if (it != q->timers.end()) {
      *it = entry;
    } else {
      q->timers.push_back(entry);
    }
  }
  // The owner may be asleep until a later timer, so it must work out its wait again.
  Wake(*q);
  return id;
}

// With window 0 only the calling thread's own timers can be found.
bool KillTimer(uint32_t window, uint32_t id) {
  std::shared_ptr<ThreadQueueState> q = window == 0 ? OwnQueue() : WindowQueue(window);
  if (!q) return false;
  std::lock_guard<std::mutex> g(q->mutex);
  auto it = FindTimer(*q, window, id);
  if (it == q->timers.end()) return false;
  q->timers.erase(it);
  return true;
}

}  // namespace plat
