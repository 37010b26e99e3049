/*
 * Keeps one message queue per thread and moves posted, sent and timer messages through it. Posting
 * looks the target up in a global map, appends under that queue's mutex and then wakes the owner.
 * The owner's GetMessage or PeekMessage answers sent calls first, then takes a posted message, and
 * only then makes a timer message. A queue is created at its owner's first use and closed by a
 * thread-local holder when the thread ends. Procedures, disposers and wake hooks run with no queue
 * lock held, so they may post or look at queues themselves.
 */
#include "platform/message_queue.h"

#include <chrono>
#include <unordered_map>

#include "platform/clock.h"
#include "platform/message_queue_internal.h"

namespace plat {
namespace detail {
namespace {

std::mutex g_queuesLock;
std::unordered_map<ThreadId, std::shared_ptr<ThreadQueueState>>& Queues() {
  // Allocated once and never freed, so a thread that ends during static destruction can still
  // erase its entry.
  static auto* queues = new std::unordered_map<ThreadId, std::shared_ptr<ThreadQueueState>>();
  return *queues;
}

std::atomic<ThreadId> g_nextThreadId{1};

// Closes the thread's queue when the thread ends.
struct QueueHolder {
  std::shared_ptr<ThreadQueueState> queue;
  // Runs at thread end. Setting closed and swapping the lists out happen under one lock, so a
  // poster holding an older pointer either got its entry in before, and it is disposed of here, or
  // is refused. The disposers run after both locks are released.
  ~QueueHolder() {
    if (!queue) return;
    ForgetThreadWindows(queue->thread);
    std::deque<PostedEntry> posted;
    std::deque<std::shared_ptr<SentCall>> sent;
    {
      std::lock_guard<std::mutex> g(queue->mutex);
      queue->closed = true;
      posted.swap(queue->posted);
      sent.swap(queue->sent);
      queue->timers.clear();
      queue->waker.reset();
    }
    {
      std::lock_guard<std::mutex> g(g_queuesLock);
      Queues().erase(queue->thread);
    }
    for (auto& e : posted) {
      Uncount(e);
      if (e.dispose) e.dispose(e.msg);
    }
    for (auto& call : sent) {
      int expected = SentCall::kPending;
      // Only a call still pending is failed here; one its sender has abandoned is left alone.
      if (call->state.compare_exchange_strong(expected, SentCall::kRunning)) CompleteCall(*call, false, 0);
    }
  }
};

thread_local QueueHolder t_holder;
thread_local ThreadId t_threadId = 0;
// The tally of the posted message this thread took last, and its weight.
thread_local std::shared_ptr<PostTally> t_takenTally;
thread_local size_t t_takenWeight = 0;

// A timer message when one is due (the most overdue one first).
bool TakeTimerLocked(ThreadQueueState& q, Message& out, bool remove) {
  if (q.timers.empty()) return false;
  uint32_t now = TickCount();
  TimerEntry* best = nullptr;
  int32_t bestLate = -1;
  for (TimerEntry& t : q.timers) {
    // The signed difference survives the 32-bit tick wrapping: now 5 and due 0xFFFFFFFB give 10 ms
    // late, not a huge wait. On equal lateness the earlier entry wins.
    int32_t late = static_cast<int32_t>(now - t.due);
    if (late >= 0 && late > bestLate) {
      best = &t;
      bestLate = late;
    }
  }
  if (!best) return false;
  out = Message{best->window, WM_TIMER, static_cast<intptr_t>(best->id), reinterpret_cast<intptr_t>(best->proc)};
  // The next due time counts from now, so missed periods collapse into one message: period 100,
  // due at 1000, taken at 1350 gives 1450. A peek without removal leaves the timer due.
  if (remove) best->due = now + best->period;
  return true;
}

// Timers get a turn only when no posted message waits, so a steady flow of posts holds them back.
bool TakeLocked(ThreadQueueState& q, Message& out, bool remove) {
  if (!q.posted.empty()) {
    PostedEntry& e = q.posted.front();
    out = e.msg;
    if (remove) {
      // Must come before the move below, which empties the tally pointer that Uncount reads.
      Uncount(e);
      t_takenTally = std::move(e.tally);
      t_takenWeight = e.weight;
      q.posted.pop_front();
    }
    return true;
  }
  return TakeTimerLocked(q, out, remove);
}

uint32_t NextTimerDelayLocked(ThreadQueueState& q) {
  if (q.timers.empty()) return kInfiniteWait;
  uint32_t now = TickCount();
  uint32_t best = kInfiniteWait;
  for (const TimerEntry& t : q.timers) {
    // Signed for the same wrap reason; an overdue timer gives a negative value and counts as delay
    // 0.
    int32_t left = static_cast<int32_t>(t.due - now);
    uint32_t d = left <= 0 ? 0 : static_cast<uint32_t>(left);
    if (d < best) best = d;
  }
  return best;
}

}  // namespace

// The map and the thread-local holder share the state, so a poster that already found it can go on
// using its mutex after the thread has ended.
std::shared_ptr<ThreadQueueState> OwnQueue() {
  if (t_holder.queue) return t_holder.queue;
  auto q = std::make_shared<ThreadQueueState>();
  q->thread = CurrentThreadId();
  {
    std::lock_guard<std::mutex> g(g_queuesLock);
    Queues()[q->thread] = q;
  }
  t_holder.queue = q;
  return q;
}

std::shared_ptr<ThreadQueueState> FindQueue(ThreadId thread) {
  std::lock_guard<std::mutex> g(g_queuesLock);
  auto it = Queues().find(thread);
  return it == Queues().end() ? nullptr : it->second;
}

// The hook is copied under the lock but called outside it: it may lock this queue itself, and the
// shared pointer keeps it alive if SetQueueWaker replaces it meanwhile.
void Wake(ThreadQueueState& q) {
  std::shared_ptr<std::function<void()>> waker;
  {
    std::lock_guard<std::mutex> g(q.mutex);
    waker = q.waker;
  }
  q.cv.notify_all();
  if (waker && *waker) (*waker)();
}

namespace {
// Runs add on the queue under its lock unless it is closed, then wakes the thread.
template <typename Add>
bool AddAndWake(ThreadQueueState& q, Add add) {
  std::shared_ptr<std::function<void()>> waker;
  {
    std::lock_guard<std::mutex> g(q.mutex);
    // Checked under the same lock that the holder's destructor takes to empty the queue, so
    // nothing is appended after that.
    if (q.closed) return false;
    add();
    waker = q.waker;
  }
  q.cv.notify_all();
  if (waker && *waker) (*waker)();
  return true;
}
}  // namespace

bool Enqueue(const std::shared_ptr<ThreadQueueState>& q, const Message& m, MessageDisposer dispose,
             const std::shared_ptr<PostTally>& tally, size_t weight) {
  return AddAndWake(*q, [&] {
    // Counted before the entry can be seen, so no receiver subtracts it before it was added.
    if (tally) {
      tally->waiting.fetch_add(1);
      tally->weight.fetch_add(weight);
    }
    q->posted.push_back({m, dispose, tally, weight});
  });
}

void Uncount(const PostedEntry& e) {
  if (!e.tally) return;
  e.tally->waiting.fetch_sub(1);
  e.tally->weight.fetch_sub(e.weight);
}

bool EnqueueSent(const std::shared_ptr<ThreadQueueState>& q, const std::shared_ptr<SentCall>& call) {
  return AddAndWake(*q, [&] { q->sent.push_back(call); });
}

void CompleteCall(SentCall& call, bool ok, intptr_t result) {
  // Result and ok are written before the state, so a sender that reads kDone also sees them.
  call.result = result;
  call.ok = ok;
  call.state.store(SentCall::kDone);
  // Briefly taking the sender's mutex closes a gap: a sender that checks the state under it and
  // then waits cannot miss the notify in between.
  if (call.sender) {
    { std::lock_guard<std::mutex> g(call.sender->mutex); }
    call.sender->cv.notify_all();
  }
}

// The lock is dropped around each call, so the queue may change meanwhile; the call is popped
// first and the loop looks at the front afresh.
void AnswerSentLocked(ThreadQueueState& q, std::unique_lock<std::mutex>& lock) {
  while (!q.sent.empty()) {
    std::shared_ptr<SentCall> call = q.sent.front();
    q.sent.pop_front();
    int expected = SentCall::kPending;
    if (!call->state.compare_exchange_strong(expected, SentCall::kRunning)) continue;  // abandoned
    lock.unlock();
    bool found = false;
    intptr_t result = 0;
    try {
      result = CallWindowProc(call->msg, &found);
    } catch (...) {
      // The sender is released with a failure before the exception travels on, and the lock is
      // retaken because the caller expects to hold it.
      CompleteCall(*call, false, 0);
      lock.lock();
      throw;
    }
    CompleteCall(*call, found, result);
    lock.lock();
  }
}

// Entries are collected under the lock and disposed of or failed after it, since disposers and
// CompleteCall must not run while this mutex is held.
void PurgeWindow(ThreadQueueState& q, uint32_t window) {
  std::vector<PostedEntry> dropped;
  std::vector<std::shared_ptr<SentCall>> failed;
  {
    std::lock_guard<std::mutex> g(q.mutex);
    for (auto it = q.posted.begin(); it != q.posted.end();) {
      if (it->msg.window == window) {
        dropped.push_back(*it);
        it = q.posted.erase(it);
      } else {
        ++it;
      }
    }
    for (auto it = q.sent.begin(); it != q.sent.end();) {
      if ((*it)->msg.window == window) {
        failed.push_back(*it);
        it = q.sent.erase(it);
      } else {
        ++it;
      }
    }
    std::erase_if(q.timers, [window](const TimerEntry& t) { return t.window == window; });
  }
  for (auto& e : dropped) {
    Uncount(e);
    if (e.dispose) e.dispose(e.msg);
  }
  for (auto& call : failed) {
    int expected = SentCall::kPending;
    if (call->state.compare_exchange_strong(expected, SentCall::kRunning)) CompleteCall(*call, false, 0);
  }
}

}  // namespace detail

using namespace detail;

ThreadId CurrentThreadId() {
  if (t_threadId == 0) t_threadId = g_nextThreadId.fetch_add(1);
  return t_threadId;
}

void EnsureThreadQueue() { OwnQueue(); }

bool HasThreadQueue(ThreadId thread) { return FindQueue(thread) != nullptr; }

bool PostThreadMessage(ThreadId thread, uint32_t message, intptr_t wparam, intptr_t lparam,
                       MessageDisposer dispose) {
  auto q = FindQueue(thread);
  // False covers both a missing and a closed queue; in either case the disposer is not run and the
  // caller keeps the payload.
  return q && Enqueue(q, Message{0, message, wparam, lparam}, dispose);
}

bool PostThreadMessage(ThreadId thread, uint32_t message, intptr_t wparam, intptr_t lparam,
                       MessageDisposer dispose, const std::shared_ptr<PostTally>& tally, size_t weight) {
  auto q = FindQueue(thread);
  return q && Enqueue(q, Message{0, message, wparam, lparam}, dispose, tally, weight);
}

// Goes to the back of the queue, so messages posted earlier are still delivered before it.
void PostQuitMessage(int code) { Enqueue(OwnQueue(), Message{0, WM_QUIT, code, 0}, nullptr); }

int GetMessage(Message& out, uint32_t timeoutMs) {
  auto q = OwnQueue();
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs == kInfiniteWait ? 0 : timeoutMs);
  std::unique_lock<std::mutex> lock(q->mutex);
  for (;;) {
    AnswerSentLocked(*q, lock);
    // Tried before the deadline is checked, so a time-out of 0 still returns a message that is
    // already waiting.
    if (TakeLocked(*q, out, true)) return out.message == WM_QUIT ? kGetQuit : kGetMessage;
    uint32_t timerDelay = NextTimerDelayLocked(*q);
    auto now = Clock::now();
    if (timeoutMs != kInfiniteWait && now >= deadline) return kGetTimedOut;
    auto until = timeoutMs == kInfiniteWait ? Clock::time_point::max() : deadline;
    if (timerDelay != kInfiniteWait) {
      // Timers are due on the program clock, which may run faster than the real one.
      auto timerAt = now + std::chrono::milliseconds(RealWaitMs(timerDelay));
      if (timerAt < until) until = timerAt;
    }
    // Whatever ends the wait, even a spurious wake, the loop starts over and checks sent calls,
    // messages, timers and the deadline again.
    if (until == Clock::time_point::max()) {
      q->cv.wait(lock);
    } else {
      q->cv.wait_until(lock, until);
    }
  }
}

bool PeekMessage(Message& out, bool remove) {
  auto q = OwnQueue();
  std::unique_lock<std::mutex> lock(q->mutex);
  AnswerSentLocked(*q, lock);
  return TakeLocked(*q, out, remove);
}

// Belongs to the calling thread and changes when it next removes a posted message; peeks without
// removal and timer messages leave it as it was.
std::shared_ptr<PostTally> TakenTally(size_t* weight) {
  if (weight) *weight = t_takenWeight;
  return t_takenTally;
}

intptr_t DispatchMessage(const Message& m) {
  // A timer without a procedure falls through and reaches its window like an ordinary message.
  if (m.message == WM_TIMER && m.lparam) {
    reinterpret_cast<TimerProc>(m.lparam)(m.window, static_cast<uint32_t>(m.wparam));
    return 0;
  }
  if (m.window == 0) return 0;
  bool found = false;
  return CallWindowProc(m, &found);
}

size_t PendingMessageCount() {
  auto q = OwnQueue();
  std::lock_guard<std::mutex> g(q->mutex);
  return q->posted.size();
}

void SetQueueWaker(std::function<void()> waker) {
  auto q = OwnQueue();
  std::lock_guard<std::mutex> g(q->mutex);
  q->waker = waker ? std::make_shared<std::function<void()>>(std::move(waker)) : nullptr;
}

uint32_t NextTimerDelay() {
  auto q = OwnQueue();
  std::lock_guard<std::mutex> g(q->mutex);
  return NextTimerDelayLocked(*q);
}

}  // namespace plat
