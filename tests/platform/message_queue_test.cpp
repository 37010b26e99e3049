/*
 * Exercises window and thread message queues with real threads: posting, sending with and without
 * a time limit, payload ownership, and what becomes of messages when their window or thread goes
 * away. The test thread usually plays the sender, while a LoopThread owns the receiving window and
 * dispatches its messages until WM_QUIT. Events put the threads in a fixed order where a test
 * needs one, and atomics carry results back from window procedures. Objects that a procedure
 * captures by reference are declared before its LoopThread, so they outlive the join in its
 * destructor.
 */
#include "platform/message_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/sync.h"
#include "platform/window_registry.h"

namespace {

using plat::Message;

// A payload that counts how often it is freed.
struct Payload {
  explicit Payload(std::atomic<int>* freed, int value = 0) : freed(freed), value(value) {}
  ~Payload() { ++*freed; }
  std::atomic<int>* freed;
  int value;
};

// A thread with a queue and one window, running a message loop until WM_QUIT.
class LoopThread {
 public:
  explicit LoopThread(plat::WindowProc proc) {
    // The thread starts in the constructor's body, after ready_, window_ and threadId_ are
    // initialised. Started from the initialiser list it could touch them too early, because
    // thread_ is declared first. The window is created on this thread, so the thread owns it and
    // runs its procedure.
    thread_ = std::thread([this, proc] {
      window_ = plat::CreateWindow("TestLoop", proc);
      threadId_ = plat::CurrentThreadId();
      ready_.Set();
      Message m;
      while (plat::GetMessage(m) == plat::kGetMessage) plat::DispatchMessage(m);
    });
    // Window() and Id() read plain fields, so the constructor returns only once the new thread has
    // filled them in.
    ready_.Wait(plat::Event::kInfinite);
  }
  ~LoopThread() { Stop(); }
  void Stop() {
    // After a first Stop the thread is no longer joinable, so the destructor can call Stop again
    // without effect.
    if (!thread_.joinable()) return;
    // The quit goes to the thread and not to its window, so the loop ends even when a test has
    // destroyed the window.
    plat::PostThreadMessage(threadId_, plat::WM_QUIT, 0, 0);
    thread_.join();
  }
  uint32_t Window() const { return window_; }
  plat::ThreadId Id() const { return threadId_; }

 private:
  std::thread thread_;
  plat::Event ready_{true};
  uint32_t window_ = 0;
  plat::ThreadId threadId_ = 0;
};

TEST(MessageQueueTest, PostToVanishedWindowFailsAndThePayloadStaysWithTheSender) {
  std::atomic<int> freed{0};
  uint32_t w = plat::CreateWindow("Gone", [](uint32_t, uint32_t, intptr_t, intptr_t) -> intptr_t { return 0; });
  ASSERT_TRUE(plat::IsWindow(w));
  ASSERT_TRUE(plat::DestroyWindow(w));
  EXPECT_FALSE(plat::IsWindow(w));

  auto payload = std::make_unique<Payload>(&freed, 7);
  // The pointer is passed without std::move, and the call empties it only when the post succeeds.
  // The checks below show that the sender still holds a live object with value 7.
  EXPECT_FALSE(plat::PostPayload(w, plat::WM_USER, payload));
  ASSERT_NE(payload, nullptr);
  EXPECT_EQ(payload->value, 7);
  EXPECT_EQ(freed, 0);
  EXPECT_FALSE(plat::SendMessageTimeout(w, plat::WM_USER, 0, 0, 100));
}

TEST(MessageQueueTest, PostToEndedThreadFailsAndThePayloadStaysWithTheSender) {
  std::atomic<int> freed{0};
  plat::ThreadId id = 0;
  std::thread([&] {
    plat::EnsureThreadQueue();
    // Written by the other thread but read only after join, so a plain variable is enough.
    id = plat::CurrentThreadId();
  }).join();
  EXPECT_FALSE(plat::HasThreadQueue(id));
  auto payload = std::make_unique<Payload>(&freed);
  EXPECT_FALSE(plat::PostThreadPayload(id, plat::WM_USER, payload));
  EXPECT_NE(payload, nullptr);
  EXPECT_EQ(freed, 0);
}

TEST(MessageQueueTest, PayloadsLeftBehindAreFreedWithTheirWindowOrThread) {
  std::atomic<int> freed{0};
  uint32_t w = plat::CreateWindow("Left", [](uint32_t, uint32_t, intptr_t, intptr_t) -> intptr_t { return 0; });
  auto a = std::make_unique<Payload>(&freed);
  ASSERT_TRUE(plat::PostPayload(w, plat::WM_USER, a));
  EXPECT_EQ(a, nullptr);  // the queue owns it now
  ASSERT_TRUE(plat::PostMessage(w, plat::WM_USER + 1, 0, 0));
  // Destroying the window discards both waiting messages. Only the first carries a payload, so the
  // count becomes 1.
  plat::DestroyWindow(w);
  EXPECT_EQ(freed, 1);
  Message m;
  EXPECT_FALSE(plat::PeekMessage(m));  // the plain message went with the window

  // A thread that ends with messages waiting frees their payloads.
  plat::Event posted(true), go(true);
  plat::ThreadId id = 0;
  std::thread t([&] {
    // The queue is set up before the id is announced, so the post from the test thread finds one.
    plat::EnsureThreadQueue();
    id = plat::CurrentThreadId();
    posted.Set();
    // Holds the thread until the payload is in its queue. It then ends without reading any
    // message, which leaves the queue's cleanup to free the payload and raises the count from 1 to
    // 2.
    go.Wait(plat::Event::kInfinite);
  });
  posted.Wait(plat::Event::kInfinite);
  auto b = std::make_unique<Payload>(&freed);
  ASSERT_TRUE(plat::PostThreadPayload(id, plat::WM_USER, b));
  go.Set();
  t.join();
  EXPECT_EQ(freed, 2);
}

TEST(MessageQueueTest, MessagesFromEachThreadArriveInPostingOrder) {
  constexpr int kSenders = 4;
  constexpr int kEach = 2000;
  plat::EnsureThreadQueue();
  plat::ThreadId me = plat::CurrentThreadId();
  std::vector<std::thread> senders;
  for (int s = 0; s < kSenders; ++s)
    senders.emplace_back([=] {
      for (int i = 0; i < kEach; ++i) ASSERT_TRUE(plat::PostThreadMessage(me, plat::WM_USER, s, i));
    });
  // next[s] is the number expected from sender s. Messages of different senders may interleave
  // freely, for example 0/0, 2/0, 0/1, but a lost, repeated or reordered one makes lparam differ
  // from next[wparam].
  std::vector<int> next(kSenders, 0);
  Message m;
  for (int got = 0; got < kSenders * kEach; ++got) {
    ASSERT_EQ(plat::GetMessage(m, 5000), plat::kGetMessage);
    ASSERT_EQ(m.message, plat::WM_USER);
    ASSERT_EQ(m.lparam, next[m.wparam]) << "sender " << m.wparam;
    ++next[m.wparam];
  }
  for (auto& t : senders) t.join();
  for (int s = 0; s < kSenders; ++s) EXPECT_EQ(next[s], kEach);
}

TEST(MessageQueueTest, GetMessageTimesOutAndReportsQuit) {
  Message m;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(plat::GetMessage(m, 30), plat::kGetTimedOut);
  // The wait is 30 ms, and the check allows 5 ms less for differences between timers.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(25));
  plat::PostQuitMessage(3);
  // A limit of 0 suffices because the quit is already pending. Its exit code, 3, arrives in
  // wparam.
  EXPECT_EQ(plat::GetMessage(m, 0), plat::kGetQuit);
  EXPECT_EQ(m.wparam, 3);
}

TEST(MessageQueueTest, SendRunsTheProcedureOnTheWindowsThread) {
  std::atomic<plat::ThreadId> ranOn{0};
  LoopThread loop([&](uint32_t, uint32_t msg, intptr_t w, intptr_t l) -> intptr_t {
    ranOn = plat::CurrentThreadId();
    return msg == plat::WM_USER ? w + l : 0;
  });
  // The result of the procedure travels back to the sender: 40 + 2 = 42. The procedure stored its
  // thread id before it returned, so ranOn is set by now.
  EXPECT_EQ(plat::SendMessage(loop.Window(), plat::WM_USER, 40, 2), 42);
  EXPECT_EQ(ranOn.load(), loop.Id());
  intptr_t result = 0;
  EXPECT_TRUE(plat::SendMessageTimeout(loop.Window(), plat::WM_USER, 1, 1, 1000, &result));
  EXPECT_EQ(result, 2);
}

TEST(MessageQueueTest, SendWithTimeOutGivesUpOnABusyThreadAndTheMessageIsDropped) {
  std::atomic<int> handled{0};
  plat::Event busy(true), release(true);
  LoopThread loop([&](uint32_t, uint32_t msg, intptr_t, intptr_t) -> intptr_t {
    if (msg == plat::WM_USER + 1) {
      busy.Set();
      release.Wait(plat::Event::kInfinite);
    }
    if (msg == plat::WM_USER) ++handled;
    return 0;
  });
  ASSERT_TRUE(plat::PostMessage(loop.Window(), plat::WM_USER + 1, 0, 0));
  // Only when the procedure is known to be blocked does the timed send start. Otherwise the loop
  // could answer within the 50 ms.
  busy.Wait(plat::Event::kInfinite);
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(plat::SendMessageTimeout(loop.Window(), plat::WM_USER, 0, 0, 50));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(45));
  release.Set();
  // The abandoned message is not handled later: its arguments may be gone.
  EXPECT_EQ(plat::SendMessage(loop.Window(), plat::WM_USER + 2, 0, 0), 0);
  // The answer to WM_USER + 2 proves that the loop is running again, so this zero is not just read
  // too early.
  EXPECT_EQ(handled, 0);
}

TEST(MessageQueueTest, SendersAnswerMessagesSentToThemWhileTheyWait) {
  // The main thread sends to the worker, whose procedure sends back to a
  // window of the main thread before it answers.
  plat::EnsureThreadQueue();
  std::atomic<plat::ThreadId> backOn{0};
  uint32_t mine = plat::CreateWindow("Back", [&](uint32_t, uint32_t, intptr_t w, intptr_t) -> intptr_t {
    backOn = plat::CurrentThreadId();
    return w * 2;
  });
  LoopThread loop([&](uint32_t, uint32_t msg, intptr_t w, intptr_t) -> intptr_t {
    return msg == plat::WM_USER ? plat::SendMessage(mine, plat::WM_USER, w, 0) + 1 : 0;
  });
  // Both threads are inside a send at once: 10 goes to the worker, which sends it back to this
  // thread and gets 20, then answers 21. If this thread did not run the procedure of its own
  // window while waiting, neither send could finish.
  EXPECT_EQ(plat::SendMessage(loop.Window(), plat::WM_USER, 10, 0), 21);
  EXPECT_EQ(backOn.load(), plat::CurrentThreadId());
  plat::DestroyWindow(mine);
}

TEST(MessageQueueTest, SendToAWindowDestroyedBeforeItAnswersFails) {
  plat::Event busy(true), release(true);
  std::atomic<uint32_t> victim{0};
  LoopThread loop([&](uint32_t, uint32_t msg, intptr_t, intptr_t) -> intptr_t {
    if (msg == plat::WM_USER + 1) {
      busy.Set();
      release.Wait(plat::Event::kInfinite);
      plat::DestroyWindow(victim);
    }
    return 5;
  });
  // The loop's own window is destroyed by its procedure while a send waits.
  victim = loop.Window();
  ASSERT_TRUE(plat::PostMessage(loop.Window(), plat::WM_USER + 1, 0, 0));
  busy.Wait(plat::Event::kInfinite);
  // Starts as true so that the false checked below can only come from the send. Should the sender
  // be slower than the 20 ms sleep, it meets a window that is already gone, and the send fails as
  // well.
  std::atomic<bool> sendResult{true};
  std::thread sender([&] { sendResult = plat::SendMessageTimeout(loop.Window(), plat::WM_USER, 0, 0, 5000); });
  // Let the sender queue its message, then let the loop destroy the window.
  plat::SleepMs(20);
  release.Set();
  sender.join();
  EXPECT_FALSE(sendResult);
  EXPECT_FALSE(plat::IsWindow(loop.Window()));
}

TEST(MessageQueueTest, FindWindowIgnoresAsciiCaseAndIsWindowFollowsDestroy) {
  auto proc = [](uint32_t, uint32_t, intptr_t, intptr_t) -> intptr_t { return 0; };
  uint32_t a = plat::CreateWindow("Vrx Socket Window", proc);
  uint32_t b = plat::CreateWindow("vrx socket window", proc);
  EXPECT_NE(a, 0u);
  EXPECT_NE(a, b);
  // Both windows match when case is ignored, and the one created first is found. The second turns
  // up only after the first is destroyed.
  EXPECT_EQ(plat::FindWindow("VRX SOCKET WINDOW"), a);
  plat::DestroyWindow(a);
  EXPECT_EQ(plat::FindWindow("Vrx Socket Window"), b);
  plat::DestroyWindow(b);
  EXPECT_EQ(plat::FindWindow("Vrx Socket Window"), 0u);
  EXPECT_FALSE(plat::IsWindow(0));
}

TEST(MessageQueueTest, DestroyWindowIsRefusedFromAnotherThread) {
  uint32_t w = plat::CreateWindow("Mine", [](uint32_t, uint32_t, intptr_t, intptr_t) -> intptr_t { return 0; });
  // Starts as true, so the refusal must come from the call itself.
  bool destroyed = true;
  std::thread([&] { destroyed = plat::DestroyWindow(w); }).join();
  EXPECT_FALSE(destroyed);
  EXPECT_TRUE(plat::IsWindow(w));
  EXPECT_TRUE(plat::DestroyWindow(w));
}

}  // namespace
