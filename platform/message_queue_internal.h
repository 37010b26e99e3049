#pragma once
// The shared state behind thread queues, windows and timers. Only the
// platform's message substrate includes this.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/message_queue.h"
#include "platform/post_tally.h"
#include "platform/timers.h"

namespace plat::detail {

struct ThreadQueueState;

// A message sent from another thread, waiting for its answer. The target
// moves it from pending to running before it calls the procedure; a sender
// whose time-out passes while it is still pending abandons it, and the target
// then skips it (its parameters may point into the sender's stack).
struct SentCall {
  enum State : int { kPending, kRunning, kAbandoned, kDone };
  Message msg{};
  std::atomic<int> state{kPending};
  intptr_t result = 0;
  bool ok = false;  // the window was there to answer
  std::shared_ptr<ThreadQueueState> sender;
};

struct PostedEntry {
  Message msg;
  MessageDisposer dispose;
  std::shared_ptr<PostTally> tally;  // counts the entry while it waits; may be null
  size_t weight = 0;
};

struct TimerEntry {
  uint32_t window;
  uint32_t id;
  uint32_t period;
  uint32_t due;  // program clock
  TimerProc proc;
};

struct ThreadQueueState {
  ThreadId thread = 0;
  std::mutex mutex;
  std::condition_variable cv;
  std::deque<PostedEntry> posted;
  std::deque<std::shared_ptr<SentCall>> sent;
  std::vector<TimerEntry> timers;
  std::shared_ptr<std::function<void()>> waker;
  bool closed = false;
};

// The calling thread's queue, made when missing.
std::shared_ptr<ThreadQueueState> OwnQueue();
std::shared_ptr<ThreadQueueState> FindQueue(ThreadId thread);

// Appends a posted message and wakes the thread; false when the queue is closed.
bool Enqueue(const std::shared_ptr<ThreadQueueState>& q, const Message& m, MessageDisposer dispose,
             const std::shared_ptr<PostTally>& tally = nullptr, size_t weight = 0);
// An entry leaves its queue: its tally no longer counts it.
void Uncount(const PostedEntry& e);
// Adds a sent message; false when the queue is closed.
bool EnqueueSent(const std::shared_ptr<ThreadQueueState>& q, const std::shared_ptr<SentCall>& call);
// Notifies the thread that its queue or its timers changed.
void Wake(ThreadQueueState& q);

// Finishes a sent call and wakes its sender.
void CompleteCall(SentCall& call, bool ok, intptr_t result);
// Answers every sent message waiting in q (lock held on entry and on return;
// released around each procedure).
void AnswerSentLocked(ThreadQueueState& q, std::unique_lock<std::mutex>& lock);

// Drops everything of one window from its queue: posted messages are
// disposed of, sent ones fail, timers stop.
void PurgeWindow(ThreadQueueState& q, uint32_t window);

// Window registry side.
// Calls the window's procedure; *found = false when the window is gone.
intptr_t CallWindowProc(const Message& m, bool* found);
// The queue of the window's thread (nullptr when the window is gone).
std::shared_ptr<ThreadQueueState> WindowQueue(uint32_t window);
// Forgets every window of a thread that ends (no messages are sent).
void ForgetThreadWindows(ThreadId thread);

}  // namespace plat::detail
