#include "net/delivery_queue.h"

#include <utility>

#include "platform/window_registry.h"

DeliveryQueue::~DeliveryQueue() {
  for (Delivery* d : waiting_) delete d;
}

void DeliveryQueue::SetTarget(uint32_t window) {
  std::deque<Delivery*> dropped;
  {
    std::lock_guard<std::mutex> hold(lock_);
    target_ = window;
    told_ = false;
    // What waited for an earlier window is nobody's now.
    dropped.swap(waiting_);
    waitingBytes_ = 0;
  }
  for (Delivery* d : dropped) GiveBack(d);
}

Delivery* DeliveryQueue::Take() {
  std::lock_guard<std::mutex> hold(lock_);
  if (free_.empty()) {
    ++made_;
    return new Delivery();
  }
  Delivery* d = free_.back().release();
  free_.pop_back();
  pooledBytes_ -= d->record.body.capacity();
  return d;
}

bool DeliveryQueue::Push(Delivery* delivery) {
  uint32_t tell = 0;
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (target_ == 0) {
      Recycle(delivery);
      return false;
    }
    const size_t bytes = delivery->record.body.size();
    if (waiting_.size() >= kMaxWaiting || waitingBytes_ + bytes > kMaxWaitingBytes) {
      // Past the bound: the connection is going to be closed, and what
      // waits would only have the window follow a broken peer's flood.
      overflowed_ = true;
      for (Delivery* d : waiting_) Recycle(d);
      waiting_.clear();
      waitingBytes_ = 0;
      Recycle(delivery);
      return false;
    }
    waiting_.push_back(delivery);
    waitingBytes_ += bytes;
    if (!told_) {
      told_ = true;
      tell = target_;
    }
  }
  if (tell && !plat::PostMessage(tell, WM_SOCKET_DELIVERIES, reinterpret_cast<intptr_t>(this), 0)) {
    // The window is gone: what waits for it is dropped.
    SetTarget(0);
    return false;
  }
  return true;
}

bool DeliveryQueue::TakeOverflow() {
  std::lock_guard<std::mutex> hold(lock_);
  return std::exchange(overflowed_, false);
}

void DeliveryQueue::Recycle(Delivery* d) {
  if (free_.size() >= kPooled) {
    --made_;
    delete d;
    return;
  }
  d->prefix = ReceivePrefix{};
  d->record.header = AppHeader{};
  d->record.body.clear();
  const size_t kept = d->record.body.capacity();
  if (kept > kKeptBodyBytes || pooledBytes_ + kept > kPooledBytes) d->record.body.shrink_to_fit();
  pooledBytes_ += d->record.body.capacity();
  free_.emplace_back(d);
}

void DeliveryQueue::GiveBack(Delivery* delivery) {
  if (!delivery) return;
  std::lock_guard<std::mutex> hold(lock_);
  Recycle(delivery);
}

bool DeliveryQueue::TakeWaiting(std::vector<Delivery*>& batch, size_t most) {
  batch.clear();
  std::lock_guard<std::mutex> hold(lock_);
  while (!waiting_.empty() && batch.size() < most) {
    Delivery* d = waiting_.front();
    waiting_.pop_front();
    waitingBytes_ -= d->record.body.size();
    batch.push_back(d);
  }
  if (waiting_.empty()) {
    told_ = false;
    return false;
  }
  return true;
}

void DeliveryQueue::GiveBack(std::vector<Delivery*>& done) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    for (Delivery* d : done) Recycle(d);
  }
  done.clear();
}

size_t DeliveryQueue::PoolSize() const {
  std::lock_guard<std::mutex> hold(lock_);
  return made_;
}

size_t DeliveryQueue::Waiting() const {
  std::lock_guard<std::mutex> hold(lock_);
  return waiting_.size();
}
