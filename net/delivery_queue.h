#pragma once
// The game connection's deliveries on their way from its socket thread to
// the main window: in order, in one hop, and with no allocation once the
// queue's pool has grown to the traffic. The socket thread takes a delivery
// from the pool, fills it and pushes it; a push that finds the window idle
// posts it one WM_SOCKET_DELIVERIES, and the window takes the waiting
// deliveries until none is left, handling them in order and giving each
// back (its record's body keeps its storage for the next message).
//
// Without a target window, or once the window is gone, a pushed delivery
// goes straight back to the pool: nobody is there to be told.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "net/message_record.h"

// Posted to the target window when deliveries start to wait: wparam the queue.
constexpr uint32_t WM_SOCKET_DELIVERIES = 2026;

struct Delivery {
  ReceivePrefix prefix;
  MessageRecord record;
};

class DeliveryQueue {
 public:
  DeliveryQueue() = default;
  DeliveryQueue(const DeliveryQueue&) = delete;
  DeliveryQueue& operator=(const DeliveryQueue&) = delete;

  // The window that handles the deliveries; 0 for none.
  void SetTarget(uint32_t window);

  // Socket thread: a cleared delivery to fill, and its hand-over; false
  // when there is no window to take it (it went back to the pool).
  Delivery* Take();
  bool Push(Delivery* delivery);
  // A taken delivery that is not pushed after all.
  void GiveBack(Delivery* delivery);

  // The window: moves the waiting deliveries, in order, into batch (emptied
  // first); an empty batch means the window is idle again, and the next push
  // tells it. done goes back to the pool and is emptied.
  void TakeWaiting(std::vector<Delivery*>& batch);
  void GiveBack(std::vector<Delivery*>& done);

  // Deliveries made so far, waiting or not (the pool's size).
  size_t PoolSize() const;

 private:
  void Recycle(Delivery* delivery);

  // A body larger than this does not keep its storage in the pool.
  static constexpr size_t kKeptBodyBytes = 64 << 10;

  mutable std::mutex lock_;
  uint32_t target_ = 0;
  bool told_ = false;  // the window was told and has not found the queue empty since
  std::vector<Delivery*> waiting_;
  std::vector<Delivery*> free_;
  std::vector<std::unique_ptr<Delivery>> all_;
};
