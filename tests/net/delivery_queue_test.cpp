#include "net/delivery_queue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/message_queue.h"
#include "platform/window_registry.h"

namespace {

// A window on this thread that takes every waiting delivery when told, as
// the main window does, and notes the ids in order.
struct Receiver {
  DeliveryQueue queue;
  std::vector<int32_t> ids;
  int told = 0;
  uint32_t window = 0;
  std::vector<Delivery*> batch;

  Receiver() {
    plat::EnsureThreadQueue();
    window = plat::CreateWindow("DeliveryTest", [this](uint32_t, uint32_t m, intptr_t w, intptr_t) -> intptr_t {
      if (m != WM_SOCKET_DELIVERIES || reinterpret_cast<DeliveryQueue*>(w) != &queue) return 0;
      ++told;
      for (queue.TakeWaiting(batch); !batch.empty(); queue.TakeWaiting(batch)) {
        for (Delivery* d : batch) ids.push_back(d->record.Id());
        queue.GiveBack(batch);
      }
      return 0;
    });
    queue.SetTarget(window);
  }
  ~Receiver() { plat::DestroyWindow(window); }
  void Push(int32_t id, size_t bodyBytes = 16) {
    Delivery* d = queue.Take();
    d->record.header.id = id;
    d->record.body.assign(bodyBytes, 0x5A);
    EXPECT_TRUE(queue.Push(d));
  }
  void Run() {
    plat::Message m;
    while (plat::PeekMessage(m)) plat::DispatchMessage(m);
  }
};

TEST(DeliveryQueue, DeliversInOrderAndTellsTheWindowOncePerIdleSpell) {
  Receiver r;
  for (int32_t id = 1; id <= 5; ++id) r.Push(id);
  r.Run();
  EXPECT_EQ(r.ids, (std::vector<int32_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(r.told, 1);
  r.Push(6);
  r.Run();
  EXPECT_EQ(r.ids.back(), 6);
  EXPECT_EQ(r.told, 2);
}

TEST(DeliveryQueue, RecordsComeFromThePoolAndComeBackCleared) {
  Receiver r;
  for (int round = 0; round < 50; ++round) {
    for (int32_t id = 0; id < 4; ++id) r.Push(id, 100);
    r.Run();
  }
  // Four at a time, over and over: four records in all.
  EXPECT_EQ(r.queue.PoolSize(), 4u);
  Delivery* d = r.queue.Take();
  EXPECT_EQ(d->record.Id(), 0);
  EXPECT_TRUE(d->record.body.empty());
  EXPECT_GE(d->record.body.capacity(), 100u);
  EXPECT_EQ(d->prefix.instanceId, 0);
  r.queue.GiveBack(d);
}

TEST(DeliveryQueue, WithoutAWindowDeliveriesGoBack) {
  DeliveryQueue q;
  Delivery* d = q.Take();
  d->record.header.id = 7;
  EXPECT_FALSE(q.Push(d));  // no target
  plat::EnsureThreadQueue();
  uint32_t gone = plat::CreateWindow("Gone", [](uint32_t, uint32_t, intptr_t, intptr_t) -> intptr_t { return 0; });
  plat::DestroyWindow(gone);
  q.SetTarget(gone);
  EXPECT_FALSE(q.Push(q.Take()));  // the window is gone
  EXPECT_EQ(q.PoolSize(), 1u);     // the same record every time
  std::vector<Delivery*> batch;
  q.TakeWaiting(batch);
  EXPECT_TRUE(batch.empty());
}

// A window that is told but never takes: the deliveries pile up.
struct DeafWindow {
  DeliveryQueue queue;
  uint32_t window = 0;
  DeafWindow() {
    plat::EnsureThreadQueue();
    window = plat::CreateWindow("Deaf", [](uint32_t, uint32_t, intptr_t, intptr_t) -> intptr_t { return 0; });
    queue.SetTarget(window);
  }
  ~DeafWindow() { plat::DestroyWindow(window); }
  bool Push(int32_t id, size_t bodyBytes) {
    Delivery* d = queue.Take();
    d->record.header.id = id;
    d->record.body.assign(bodyBytes, 0x5A);
    return queue.Push(d);
  }
};

TEST(DeliveryQueue, PastItsBoundWhatWaitsIsDroppedAndTheOverflowIsTold) {
  DeafWindow w;
  for (size_t i = 0; i < DeliveryQueue::kMaxWaiting; ++i) ASSERT_TRUE(w.Push(static_cast<int32_t>(i), 8)) << i;
  EXPECT_FALSE(w.queue.TakeOverflow());
  EXPECT_FALSE(w.Push(-1, 8));
  EXPECT_TRUE(w.queue.TakeOverflow());
  EXPECT_FALSE(w.queue.TakeOverflow()) << "told once";
  EXPECT_EQ(w.queue.Waiting(), 0u);
  // The pool keeps only a few of the records the flood made.
  EXPECT_EQ(w.queue.PoolSize(), DeliveryQueue::kPooled);
  // The error event that closes the connection finds room.
  EXPECT_TRUE(w.Push(2, 0));

  // The bytes waiting are bounded too.
  DeafWindow big;
  const size_t body = 1u << 20;
  for (size_t i = 0; i < DeliveryQueue::kMaxWaitingBytes / body; ++i) ASSERT_TRUE(big.Push(1, body)) << i;
  EXPECT_FALSE(big.Push(1, body));
  EXPECT_TRUE(big.queue.TakeOverflow());
}

TEST(DeliveryQueue, ABurstReusesItsDeliveriesAndTheirBodiesWithinThePoolsBudget) {
  DeafWindow w;
  std::vector<Delivery*> batch;
  // A burst the size of a round's records on entering, twice over: the
  // second takes the first one's deliveries and bodies.
  constexpr size_t kBurst = 2000, kBody = 1000;
  for (int round = 0; round < 2; ++round) {
    for (size_t i = 0; i < kBurst; ++i) ASSERT_TRUE(w.Push(static_cast<int32_t>(i), kBody));
    EXPECT_FALSE(w.queue.TakeWaiting(batch));
    ASSERT_EQ(batch.size(), kBurst);
    w.queue.GiveBack(batch);
    EXPECT_EQ(w.queue.PoolSize(), kBurst) << round;
  }
  for (size_t i = 0; i < kBurst; ++i) batch.push_back(w.queue.Take());
  for (const Delivery* d : batch) EXPECT_GE(d->record.body.capacity(), kBody);
  w.queue.GiveBack(batch);
  // Large bodies keep no more storage between them than the budget.
  constexpr size_t kLarge = 60u << 10;
  const size_t many = 2 * DeliveryQueue::kPooledBytes / kLarge;
  for (size_t i = 0; i < many; ++i) ASSERT_TRUE(w.Push(1, kLarge));
  EXPECT_FALSE(w.queue.TakeWaiting(batch));
  w.queue.GiveBack(batch);
  const size_t pooled = w.queue.PoolSize();
  size_t kept = 0;
  for (size_t i = 0; i < pooled; ++i) batch.push_back(w.queue.Take());
  EXPECT_EQ(w.queue.PoolSize(), pooled) << "every one came from the pool";
  for (const Delivery* d : batch) kept += d->record.body.capacity();
  EXPECT_LE(kept, DeliveryQueue::kPooledBytes);
  w.queue.GiveBack(batch);
}

TEST(DeliveryQueue, TheWindowTakesAtMostWhatItAsksAndHearsWhetherMoreWait) {
  DeafWindow w;
  for (int32_t id = 0; id < 10; ++id) ASSERT_TRUE(w.Push(id, 4));
  std::vector<Delivery*> batch;
  EXPECT_TRUE(w.queue.TakeWaiting(batch, 4));
  ASSERT_EQ(batch.size(), 4u);
  EXPECT_EQ(batch[0]->record.Id(), 0);
  w.queue.GiveBack(batch);
  EXPECT_TRUE(w.queue.TakeWaiting(batch, 4));
  EXPECT_EQ(batch[0]->record.Id(), 4);
  w.queue.GiveBack(batch);
  EXPECT_FALSE(w.queue.TakeWaiting(batch, 4));
  EXPECT_EQ(batch.size(), 2u);
  w.queue.GiveBack(batch);
  EXPECT_EQ(w.queue.Waiting(), 0u);
}

// A window that only counts how often it is told; the test takes.
struct CountingWindow {
  DeliveryQueue queue;
  int told = 0;
  uint32_t window = 0;
  std::vector<Delivery*> batch;
  CountingWindow() {
    plat::EnsureThreadQueue();
    window = plat::CreateWindow("Counting", [this](uint32_t, uint32_t m, intptr_t, intptr_t) -> intptr_t {
      if (m == WM_SOCKET_DELIVERIES) ++told;
      return 0;
    });
    queue.SetTarget(window);
  }
  ~CountingWindow() { plat::DestroyWindow(window); }
  void Push(int32_t id) {
    Delivery* d = queue.Take();
    d->record.header.id = id;
    ASSERT_TRUE(queue.Push(d));
  }
  int Told() {
    plat::Message m;
    while (plat::PeekMessage(m)) plat::DispatchMessage(m);
    return told;
  }
  std::vector<int32_t> Ids() const {
    std::vector<int32_t> ids;
    for (const Delivery* d : batch) ids.push_back(d->record.Id());
    return ids;
  }
};

TEST(DeliveryQueue, ALingeringWindowStaysToldUntilATakeFindsNothing) {
  using Clock = DeliveryQueue::LingerClock;
  const auto later = Clock::now() + std::chrono::hours(1);
  CountingWindow w;
  for (int32_t id = 1; id <= 3; ++id) w.Push(id);
  EXPECT_EQ(w.Told(), 1);
  // Emptied with room for more: still told, so the next push posts nothing.
  EXPECT_TRUE(w.queue.TakeWaiting(w.batch, 64, later));
  EXPECT_EQ(w.Ids(), (std::vector<int32_t>{1, 2, 3}));
  w.queue.GiveBack(w.batch);
  w.Push(4);
  EXPECT_EQ(w.Told(), 1);
  EXPECT_TRUE(w.queue.TakeWaiting(w.batch, 64, later));
  EXPECT_EQ(w.Ids(), (std::vector<int32_t>{4}));
  w.queue.GiveBack(w.batch);
  // A take that finds nothing by its time makes the window idle.
  EXPECT_FALSE(w.queue.TakeWaiting(w.batch, 64, Clock::now() + std::chrono::milliseconds(1)));
  EXPECT_TRUE(w.batch.empty());
  w.Push(5);
  EXPECT_EQ(w.Told(), 2);
  // A take that fills what it asked for and empties the queue goes idle:
  // the window has no room left to linger with.
  EXPECT_FALSE(w.queue.TakeWaiting(w.batch, 1, later));
  w.queue.GiveBack(w.batch);
  w.Push(6);
  EXPECT_EQ(w.Told(), 3);
  // Once its time is up a window goes idle as soon as the queue is empty.
  EXPECT_FALSE(w.queue.TakeWaiting(w.batch, 64, Clock::now() - std::chrono::seconds(1)));
  EXPECT_EQ(w.Ids(), (std::vector<int32_t>{6}));
  w.queue.GiveBack(w.batch);
  // An idle window's take does not linger, however long it may.
  EXPECT_FALSE(w.queue.TakeWaiting(w.batch, 64, later));
  EXPECT_TRUE(w.batch.empty());
  w.Push(7);
  EXPECT_EQ(w.Told(), 4);
}

TEST(DeliveryQueue, ALingeringWindowTakesWhatArrivesFromAnotherThreadWithoutAPost) {
  CountingWindow w;
  w.Push(1);
  EXPECT_EQ(w.Told(), 1);
  EXPECT_TRUE(w.queue.TakeWaiting(w.batch, 64, DeliveryQueue::LingerClock::now() + std::chrono::hours(1)));
  w.queue.GiveBack(w.batch);
  std::thread socket([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::vector<Delivery*> read;
    for (int32_t id = 2; id <= 4; ++id) {
      read.push_back(w.queue.Take());
      read.back()->record.header.id = id;
    }
    EXPECT_TRUE(w.queue.Push(read));
  });
  // Spins until they come (the hour is only a bound).
  w.queue.TakeWaiting(w.batch, 64, DeliveryQueue::LingerClock::now() + std::chrono::hours(1));
  socket.join();
  EXPECT_EQ(w.Ids(), (std::vector<int32_t>{2, 3, 4}));
  w.queue.GiveBack(w.batch);
  EXPECT_EQ(w.Told(), 1);
}

TEST(DeliveryQueue, AReadsDeliveriesGoInOrderUnderOnePostAndPastTheBoundAsOnePushWould) {
  Receiver r;
  auto read = [&](int32_t first, size_t count) {
    std::vector<Delivery*> ds;
    for (size_t i = 0; i < count; ++i) {
      ds.push_back(r.queue.Take());
      ds.back()->record.header.id = first + static_cast<int32_t>(i);
    }
    return ds;
  };
  std::vector<Delivery*> ds = read(1, 5);
  EXPECT_TRUE(r.queue.Push(ds));
  EXPECT_TRUE(ds.empty());
  r.Run();
  EXPECT_EQ(r.ids, (std::vector<int32_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(r.told, 1);
  // A read that runs past the bound: the window, told by its first
  // delivery, finds the queue emptied, and hears what comes next.
  r.ids.clear();
  ds = read(100, DeliveryQueue::kMaxWaiting + 3);
  EXPECT_FALSE(r.queue.Push(ds));
  EXPECT_TRUE(ds.empty());
  EXPECT_TRUE(r.queue.TakeOverflow());
  EXPECT_EQ(r.queue.Waiting(), 0u);
  EXPECT_LE(r.queue.PoolSize(), DeliveryQueue::kPooled);
  r.Push(kConnectionError, 0);
  r.Run();
  EXPECT_EQ(r.ids, (std::vector<int32_t>{kConnectionError}));
  EXPECT_EQ(r.told, 2);
  // Without a window every one goes back.
  DeliveryQueue alone;
  std::vector<Delivery*> lost{alone.Take(), alone.Take()};
  EXPECT_FALSE(alone.Push(lost));
  EXPECT_TRUE(lost.empty());
  EXPECT_EQ(alone.PoolSize(), 2u);
}

TEST(DeliveryQueue, FromAnotherThreadEveryDeliveryArrivesInOrder) {
  Receiver r;
  constexpr int kCount = 20000;
  std::thread socket([&] {
    for (int32_t id = 0; id < kCount; ++id) {
      Delivery* d = r.queue.Take();
      d->record.header.id = id;
      d->record.body.assign(static_cast<size_t>(id % 200), static_cast<uint8_t>(id));
      r.queue.Push(d);
    }
  });
  plat::Message m;
  while (r.ids.size() < static_cast<size_t>(kCount) && plat::GetMessage(m, 5000) == plat::kGetMessage)
    plat::DispatchMessage(m);
  socket.join();
  ASSERT_EQ(r.ids.size(), static_cast<size_t>(kCount));
  for (int32_t id = 0; id < kCount; ++id) ASSERT_EQ(r.ids[static_cast<size_t>(id)], id);
}

}  // namespace
