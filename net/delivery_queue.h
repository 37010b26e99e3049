#pragma once
// The game connection's deliveries on their way from its socket thread to
// the main window: in order, in one hop, and with no allocation once the
// queue's pool has grown to the traffic. The socket thread takes a delivery
// from the pool, fills it and pushes it; a push that finds the window idle
// posts it one WM_SOCKET_DELIVERIES, and the window takes the waiting
// deliveries until none is left, handling them in order and giving each
// back (its record's body keeps its storage for the next message).
//
// While deliveries flow the window may linger: having emptied the queue it
// stays told for a moment and spins for the next one, so that a burst
// decoded read by read costs one post and one wake-up, not one per read.
//
// Without a target window, or once the window is gone, a pushed delivery
// goes straight back to the pool: nobody is there to be told.
//
// The queue is bounded well above the largest burst a server sends (the
// records of a running round on entering, a match's start): a peer that
// sends faster than the window handles is hostile or broken. A push past the
// bound drops what waits, is refused, and marks the queue overflowed; the
// socket thread then closes the connection the way a network error does.
// The pool keeps at most kPooled free deliveries, whose bodies keep at most
// kPooledBytes of storage between them: a burst of the game's size reuses
// its deliveries and their bodies.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "net/message_record.h"
#include "platform/sync.h"

// Posted to the target window when deliveries start to wait: wparam the queue.
constexpr uint32_t WM_SOCKET_DELIVERIES = 2026;

struct Delivery {
  ReceivePrefix prefix;
  MessageRecord record;
};

class DeliveryQueue {
 public:
  DeliveryQueue() = default;
  ~DeliveryQueue();
  DeliveryQueue(const DeliveryQueue&) = delete;
  DeliveryQueue& operator=(const DeliveryQueue&) = delete;

  // The window that handles the deliveries; 0 for none.
  void SetTarget(uint32_t window);

  // The most deliveries, and the most body bytes, waiting at once.
  static constexpr size_t kMaxWaiting = 20000;
  static constexpr size_t kMaxWaitingBytes = 64u << 20;
  // Free deliveries kept for reuse, and the body storage they keep.
  static constexpr size_t kPooled = 4096;
  static constexpr size_t kPooledBytes = 4u << 20;

  // Socket thread: a cleared delivery to fill, and its hand-over; false
  // when there is no window to take it or the queue is past its bound (it
  // went back to the pool).
  Delivery* Take();
  bool Push(Delivery* delivery);
  // The deliveries decoded from one read, in order, under one lock and with
  // at most one post; deliveries is emptied. False as Push is, for the
  // first one refused: it and every one after it went back to the pool.
  bool Push(std::vector<Delivery*>& deliveries);
  // Whether a push found the queue past its bound since the last call; the
  // mark is cleared.
  bool TakeOverflow();
  // A taken delivery that is not pushed after all.
  void GiveBack(Delivery* delivery);

  // The window: moves at most `most` waiting deliveries, in order, into
  // batch (emptied first); true when the window is to take again. Once the
  // queue is found empty the window is idle again, and the next push tells
  // it. Until lingerUntil passes, a told window lingers instead: a take
  // that empties the queue with fewer than `most` leaves it told (true),
  // and a take that finds it empty spins first until deliveries wait or
  // the time is up, so that the window goes idle only on a take that
  // found nothing. done goes back to the pool and is emptied.
  using LingerClock = std::chrono::steady_clock;
  bool TakeWaiting(std::vector<Delivery*>& batch, size_t most = SIZE_MAX,
                   LingerClock::time_point lingerUntil = {});
  void GiveBack(std::vector<Delivery*>& done);

  // Deliveries in use or kept free (waiting, being filled or handled, pooled).
  size_t PoolSize() const;
  // Deliveries waiting for the window; read without taking a lock.
  size_t Waiting() const { return waitingCount_.load(std::memory_order_relaxed); }

 private:
  enum class Pushed { kWaiting, kTell, kRefused };
  // Under waitingLock_: one delivery into the waiting list, or the drop of
  // everything waiting (into dropped) when it has no window or runs past
  // the bound.
  Pushed PushLocked(Delivery* delivery, std::vector<Delivery*>& dropped);
  // Posts the window its WM_SOCKET_DELIVERIES (0: none to tell); false when
  // the window is gone, and then the queue has no target any more.
  bool Tell(uint32_t window);
  // Without the lock: spins until deliveries wait (as many as came while
  // they kept coming, at most `most`) or until passes.
  void AwaitPush(LingerClock::time_point until, size_t most) const;
  // Under poolLock_: a delivery back to the free list (its body keeps its
  // storage within the pool's budget), or freed.
  void Recycle(Delivery* delivery);

  // A body larger than this does not keep its storage in the pool.
  static constexpr size_t kKeptBodyBytes = 64 << 10;

  // The waiting deliveries and the window's state: taken once per push and
  // once per share the window takes. The pool has a lock of its own, so
  // that the socket thread's take never waits on the window's share. When
  // both are held, waitingLock_ is taken first. Each group has cache lines
  // of its own, so that a window watching the count does not take the
  // pool's lines from the socket thread.
  alignas(64) plat::BriefLock waitingLock_;
  uint32_t target_ = 0;
  bool told_ = false;  // the window was told and has not gone idle since
  bool overflowed_ = false;
  // Each with its body's size as it was pushed, so that the window's take
  // keeps the count of bytes without reading the deliveries themselves.
  struct Queued {
    Delivery* delivery;
    size_t bytes;
  };
  std::deque<Queued> waiting_;
  size_t waitingBytes_ = 0;
  std::atomic<size_t> waitingCount_{0};  // waiting_.size(), for readers without the lock

  alignas(64) mutable plat::BriefLock poolLock_;
  std::vector<std::unique_ptr<Delivery>> free_;
  size_t pooledBytes_ = 0;  // body storage the free deliveries keep
  size_t made_ = 0;  // deliveries that exist (in use or free)
};
