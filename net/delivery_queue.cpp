#include "net/delivery_queue.h"

#include <utility>

#include "platform/window_registry.h"

DeliveryQueue::~DeliveryQueue() {
  for (Delivery* d : waiting_) delete d;
}

void DeliveryQueue::SetTarget(uint32_t window) {
  std::vector<Delivery*> dropped;
  {
    std::lock_guard<std::mutex> hold(waitingLock_);
    target_ = window;
    told_ = false;
    // What waited for an earlier window is nobody's now.
    dropped.assign(waiting_.begin(), waiting_.end());
    waiting_.clear();
    waitingBytes_ = 0;
    waitingCount_.store(0, std::memory_order_relaxed);
  }
  GiveBack(dropped);
}

Delivery* DeliveryQueue::Take() {
  Delivery* d = nullptr;
  {
    std::lock_guard<std::mutex> hold(poolLock_);
    if (free_.empty()) {
      ++made_;
    } else {
      d = free_.back().release();
      free_.pop_back();
      pooledBytes_ -= d->record.body.capacity();
    }
  }
  if (!d) return new Delivery();
  // Cleared here, by the thread that fills it, rather than by the window
  // that gave it back: its memory moves between the threads once.
  d->prefix = ReceivePrefix{};
  d->record.header = AppHeader{};
  d->record.body.clear();
  return d;
}

bool DeliveryQueue::Push(Delivery* delivery) {
  uint32_t tell = 0;
  std::vector<Delivery*> dropped;
  {
    std::lock_guard<std::mutex> hold(waitingLock_);
    const size_t bytes = delivery->record.body.size();
    if (target_ == 0) {
      dropped.push_back(delivery);
    } else if (waiting_.size() >= kMaxWaiting || waitingBytes_ + bytes > kMaxWaitingBytes) {
      // Past the bound: the connection is going to be closed, and what
      // waits would only have the window follow a broken peer's flood.
      overflowed_ = true;
      dropped.assign(waiting_.begin(), waiting_.end());
      dropped.push_back(delivery);
      waiting_.clear();
      waitingBytes_ = 0;
      waitingCount_.store(0, std::memory_order_relaxed);
    } else {
      waiting_.push_back(delivery);
      waitingBytes_ += bytes;
      waitingCount_.store(waiting_.size(), std::memory_order_relaxed);
      if (!told_) {
        told_ = true;
        tell = target_;
      }
    }
  }
  if (!dropped.empty()) {
    GiveBack(dropped);
    return false;
  }
  if (tell && !plat::PostMessage(tell, WM_SOCKET_DELIVERIES, reinterpret_cast<intptr_t>(this), 0)) {
    // The window is gone: what waits for it is dropped.
    SetTarget(0);
    return false;
  }
  return true;
}

bool DeliveryQueue::TakeOverflow() {
  std::lock_guard<std::mutex> hold(waitingLock_);
  return std::exchange(overflowed_, false);
}

void DeliveryQueue::Recycle(Delivery* d) {
  if (free_.size() >= kPooled) {
    --made_;
    delete d;
    return;
  }
  const size_t kept = d->record.body.capacity();
  if (kept > kKeptBodyBytes || pooledBytes_ + kept > kPooledBytes) {
    d->record.body.clear();
    d->record.body.shrink_to_fit();
  }
  pooledBytes_ += d->record.body.capacity();
  free_.emplace_back(d);
}

void DeliveryQueue::GiveBack(std::vector<Delivery*>& done) {
  {
    std::lock_guard<std::mutex> hold(poolLock_);
    for (Delivery* d : done) Recycle(d);
  }
  done.clear();
}

void DeliveryQueue::GiveBack(Delivery* delivery) {
  if (!delivery) return;
  std::lock_guard<std::mutex> hold(poolLock_);
  Recycle(delivery);
}

bool DeliveryQueue::TakeWaiting(std::vector<Delivery*>& batch, size_t most) {
  batch.clear();
  std::lock_guard<std::mutex> hold(waitingLock_);
  const size_t count = waiting_.size() < most ? waiting_.size() : most;
  const auto end = waiting_.begin() + static_cast<std::ptrdiff_t>(count);
  batch.assign(waiting_.begin(), end);
  waiting_.erase(waiting_.begin(), end);
  for (const Delivery* d : batch) waitingBytes_ -= d->record.body.size();
  waitingCount_.store(waiting_.size(), std::memory_order_relaxed);
  if (waiting_.empty()) {
    told_ = false;
    return false;
  }
  return true;
}

size_t DeliveryQueue::PoolSize() const {
  std::lock_guard<std::mutex> hold(poolLock_);
  return made_;
}
