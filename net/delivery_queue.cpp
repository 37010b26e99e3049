#include "net/delivery_queue.h"

#include <utility>

#include "platform/window_registry.h"

void DeliveryQueue::SetTarget(uint32_t window) {
  std::vector<Delivery*> dropped;
  {
    std::lock_guard<std::mutex> hold(lock_);
    target_ = window;
    told_ = false;
    // What waited for an earlier window is nobody's now.
    dropped.swap(waiting_);
  }
  for (Delivery* d : dropped) GiveBack(d);
}

Delivery* DeliveryQueue::Take() {
  std::lock_guard<std::mutex> hold(lock_);
  if (free_.empty()) {
    all_.push_back(std::make_unique<Delivery>());
    return all_.back().get();
  }
  Delivery* d = free_.back();
  free_.pop_back();
  return d;
}

bool DeliveryQueue::Push(Delivery* delivery) {
  uint32_t tell = 0;
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (target_ != 0) {
      waiting_.push_back(delivery);
      if (!told_) {
        told_ = true;
        tell = target_;
      }
      delivery = nullptr;
    }
  }
  if (delivery) {
    GiveBack(delivery);
    return false;
  }
  if (tell && !plat::PostMessage(tell, WM_SOCKET_DELIVERIES, reinterpret_cast<intptr_t>(this), 0)) {
    // The window is gone: what waits for it is dropped.
    SetTarget(0);
    return false;
  }
  return true;
}

void DeliveryQueue::Recycle(Delivery* d) {
  d->prefix = ReceivePrefix{};
  d->record.header = AppHeader{};
  d->record.body.clear();
  if (d->record.body.capacity() > kKeptBodyBytes) d->record.body.shrink_to_fit();
  free_.push_back(d);
}

void DeliveryQueue::GiveBack(Delivery* delivery) {
  if (!delivery) return;
  std::lock_guard<std::mutex> hold(lock_);
  Recycle(delivery);
}

void DeliveryQueue::TakeWaiting(std::vector<Delivery*>& batch) {
  batch.clear();
  std::lock_guard<std::mutex> hold(lock_);
  batch.swap(waiting_);
  if (batch.empty()) told_ = false;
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
  return all_.size();
}
