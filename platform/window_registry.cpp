/*
 * Maps window ids to shared records in one process-wide table and routes messages through them. A
 * lookup copies the record's pointer under g_windowsLock and lets the lock go before a procedure
 * runs, so procedures can themselves create, find or destroy windows. Posting hands the message to
 * the queue stored in the record. Sending calls the procedure directly on the window's own thread;
 * from another thread it queues a SentCall and waits on the sender's own queue.
 */
#include "platform/window_registry.h"

#include <unistd.h>

#include <chrono>
#include <unordered_map>

#include "platform/message_queue_internal.h"
#include "platform/text.h"

namespace plat {
namespace detail {
namespace {

// Held by shared_ptr so that a record in use outlives its removal from the table.
struct WindowRecord {
  uint32_t id = 0;
  std::string classKey;  // ASCII lower case
  WindowProc proc;
  void* userData = nullptr;
  ThreadId thread = 0;
  std::shared_ptr<ThreadQueueState> queue;
  // Set before WM_DESTROY runs: a nested DestroyWindow then returns false and FindWindow passes
  // the window over, while lookups by id still find it.
  bool destroying = false;
};

std::mutex g_windowsLock;
std::unordered_map<uint32_t, std::shared_ptr<WindowRecord>>& Windows() {
  // Allocated once and never freed, so the table stays usable while other statics are destroyed at
  // exit.
  static auto* windows = new std::unordered_map<uint32_t, std::shared_ptr<WindowRecord>>();
  return *windows;
}

// Ids start at a value derived from the process id, so that the windows of
// two processes rarely share ids; 0 is never handed out.
uint32_t NextWindowId() {
  // Process id 0x1234 gives a first id of 0x12350000. The counter is a plain static, so the caller
  // must hold g_windowsLock.
  static uint32_t next = 0x00010000u | ((static_cast<uint32_t>(getpid()) & 0x7FFFu) << 16);
  uint32_t id = next++;
  if (id == 0) id = next++;
  return id;
}

// The second byte of a GBK character can lie in the range of the capital letters: in 81 41 the 41
// must stay, or the name would become a different character.
std::string FoldClassName(std::string_view name) {
  std::string out(name);
  for (size_t i = 0; i < out.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    if (IsGbkLead(c) && i + 1 < out.size()) {
      ++i;  // the second byte of a two-byte character is not a letter
    } else if (c >= 'A' && c <= 'Z') {
      out[i] = static_cast<char>(c - 'A' + 'a');
    }
  }
  return out;
}

std::shared_ptr<WindowRecord> Find(uint32_t window) {
  std::lock_guard<std::mutex> g(g_windowsLock);
  auto it = Windows().find(window);
  return it == Windows().end() ? nullptr : it->second;
}

}  // namespace

// found tells a missing window apart from a procedure that returned 0 or a window without one.
intptr_t CallWindowProc(const Message& m, bool* found) {
  std::shared_ptr<WindowRecord> rec = Find(m.window);
  *found = rec != nullptr;
  if (!rec || !rec->proc) return 0;
  return rec->proc(m.window, m.message, m.wparam, m.lparam);
}

std::shared_ptr<ThreadQueueState> WindowQueue(uint32_t window) {
  std::shared_ptr<WindowRecord> rec = Find(window);
  return rec ? rec->queue : nullptr;
}

void ForgetThreadWindows(ThreadId thread) {
  // Declared outside the locked block so that it is destroyed after the unlock: what a procedure
  // has captured may call back into this table when released, and the mutex is not recursive.
  std::vector<std::shared_ptr<WindowRecord>> gone;
  {
    std::lock_guard<std::mutex> g(g_windowsLock);
    for (auto it = Windows().begin(); it != Windows().end();) {
      if (it->second->thread == thread) {
        gone.push_back(it->second);
        it = Windows().erase(it);
      } else {
        ++it;
      }
    }
  }
  // Records (and their procedures) are released outside the lock.
}

}  // namespace detail

using namespace detail;

uint32_t CreateWindow(std::string_view className, WindowProc proc, void* userData) {
  auto rec = std::make_shared<WindowRecord>();
  rec->classKey = FoldClassName(className);
  rec->proc = std::move(proc);
  rec->userData = userData;
  rec->thread = CurrentThreadId();
  rec->queue = OwnQueue();
  // One lock covers both choosing the id and storing the record, so two threads cannot settle on
  // the same id.
  std::lock_guard<std::mutex> g(g_windowsLock);
  rec->id = NextWindowId();
  while (Windows().count(rec->id)) rec->id = NextWindowId();
  Windows()[rec->id] = rec;
  return rec->id;
}

bool DestroyWindow(uint32_t window) {
  std::shared_ptr<WindowRecord> rec = Find(window);
  if (!rec || rec->thread != CurrentThreadId() || rec->destroying) return false;
  rec->destroying = true;
  // The window is still in the table here, so the procedure can reach its user data during
  // WM_DESTROY.
  if (rec->proc) rec->proc(window, WM_DESTROY, 0, 0);
  {
    std::lock_guard<std::mutex> g(g_windowsLock);
    Windows().erase(window);
  }
  // Purging comes after the removal; the other way round, new posts could find the window and slip
  // in behind the purge.
  PurgeWindow(*rec->queue, window);
  return true;
}

bool IsWindow(uint32_t window) { return window != 0 && Find(window) != nullptr; }

ThreadId GetWindowThread(uint32_t window) {
  std::shared_ptr<WindowRecord> rec = Find(window);
  return rec ? rec->thread : 0;
}

void* GetWindowUserData(uint32_t window) {
  std::shared_ptr<WindowRecord> rec = Find(window);
  return rec ? rec->userData : nullptr;
}

uint32_t FindWindow(std::string_view className) {
  std::string key = FoldClassName(className);
  std::lock_guard<std::mutex> g(g_windowsLock);
  uint32_t best = 0;
  // The map has no order, so it is scanned to the end and the lowest matching id is kept.
  for (const auto& [id, rec] : Windows())
    if (rec->classKey == key && !rec->destroying && (best == 0 || id < best)) best = id;
  return best;
}

bool PostMessage(uint32_t window, uint32_t message, intptr_t wparam, intptr_t lparam,
                 MessageDisposer dispose) {
  auto q = WindowQueue(window);
  return q && Enqueue(q, Message{window, message, wparam, lparam}, dispose);
}

bool PostMessage(uint32_t window, uint32_t message, intptr_t wparam, intptr_t lparam,
                 MessageDisposer dispose, const std::shared_ptr<PostTally>& tally, size_t weight) {
  auto q = WindowQueue(window);
  return q && Enqueue(q, Message{window, message, wparam, lparam}, dispose, tally, weight);
}

bool SendMessageTimeout(uint32_t window, uint32_t message, intptr_t wparam, intptr_t lparam,
                        uint32_t timeoutMs, intptr_t* result) {
  std::shared_ptr<WindowRecord> rec = Find(window);
  if (!rec) return false;
  // On the window's own thread the call is direct and the timeout plays no part; queueing it would
  // leave the thread waiting for itself.
  if (rec->thread == CurrentThreadId()) {
    intptr_t r = rec->proc ? rec->proc(window, message, wparam, lparam) : 0;
    if (result) *result = r;
    return true;
  }
  auto own = OwnQueue();
  auto call = std::make_shared<SentCall>();
  call->msg = Message{window, message, wparam, lparam};
  call->sender = own;
  if (!EnqueueSent(rec->queue, call)) return false;

  using Clock = std::chrono::steady_clock;
  const bool forever = timeoutMs == kInfiniteWait;
  const auto deadline = Clock::now() + std::chrono::milliseconds(forever ? 0 : timeoutMs);
  bool pastDeadline = false;
  std::unique_lock<std::mutex> lock(own->mutex);
  while (call->state.load() != SentCall::kDone) {
    // Calls sent to this thread are answered before sleeping; otherwise two threads sending to
    // each other would both wait for good. The state is then checked again, as the answer may have
    // come meanwhile.
    if (!own->sent.empty()) {
      AnswerSentLocked(*own, lock);
      continue;
    }
    if (!forever && !pastDeadline && Clock::now() >= deadline) {
      int expected = SentCall::kPending;
      // Only a call nobody has begun can be given up; the exchange settles the race with the
      // thread about to handle it.
      if (call->state.compare_exchange_strong(expected, SentCall::kAbandoned)) return false;
      // Already being handled: its parameters may be borrowed, so the
      // answer is awaited after all.
      pastDeadline = true;
    }
    if (forever || pastDeadline) {
      own->cv.wait(lock);
    } else {
      own->cv.wait_until(lock, deadline);
    }
  }
  if (result) *result = call->result;
  // A late answer still counts as a timeout: with 100 ms allowed, handling begun at 90 and done at
  // 300 returns false at 300, though result has been filled in.
  return call->ok && !pastDeadline;
}

intptr_t SendMessage(uint32_t window, uint32_t message, intptr_t wparam, intptr_t lparam) {
  // Stays 0 when the window is missing, since nothing is written to it then.
  intptr_t r = 0;
  SendMessageTimeout(window, message, wparam, lparam, kInfiniteWait, &r);
  return r;
}

}  // namespace plat
