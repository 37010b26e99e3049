#include "net/delivery_queue.h"

#include <utility>

#include "platform/sync.h"
#include "platform/window_registry.h"

DeliveryQueue::~DeliveryQueue() {
  for (const Queued& w : waiting_) delete w.delivery;
}

void DeliveryQueue::SetTarget(uint32_t window) {
  std::vector<Delivery*> dropped;
  {
    std::lock_guard<plat::BriefLock> hold(waitingLock_);
    target_ = window;
    told_ = false;
    // What waited for an earlier window is nobody's now.
    for (const Queued& w : waiting_) dropped.push_back(w.delivery);
    waiting_.clear();
    waitingBytes_ = 0;
    waitingCount_.store(0, std::memory_order_relaxed);
  }
  GiveBack(dropped);
}

Delivery* DeliveryQueue::Take() {
  Delivery* d = nullptr;
  {
    std::lock_guard<plat::BriefLock> hold(poolLock_);
    if (free_.empty()) {
      ++made_;
    } else {
      d = free_.back().release();
      free_.pop_back();
      pooledBytes_ -= d->record.body.capacity();
      // The window handled the next one on its core: fetch it for writing
      // while this one is filled.
      if (!free_.empty()) {
        const Delivery* next = free_.back().get();
        __builtin_prefetch(next, 1);
        __builtin_prefetch(reinterpret_cast<const char*>(next) + sizeof(Delivery) - 1, 1);
        if (next->record.body.capacity() > 0) __builtin_prefetch(next->record.body.data(), 1);
      }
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

DeliveryQueue::Pushed DeliveryQueue::PushLocked(Delivery* delivery, std::vector<Delivery*>& dropped) {
  const size_t bytes = delivery->record.body.size();
  if (target_ == 0) {
    dropped.push_back(delivery);
    return Pushed::kRefused;
  }
  if (waiting_.size() >= kMaxWaiting || waitingBytes_ + bytes > kMaxWaitingBytes) {
    // Past the bound: the connection is going to be closed, and what
    // waits would only have the window follow a broken peer's flood.
    overflowed_ = true;
    for (const Queued& w : waiting_) dropped.push_back(w.delivery);
    dropped.push_back(delivery);
    waiting_.clear();
    waitingBytes_ = 0;
    return Pushed::kRefused;
  }
  waiting_.push_back({delivery, bytes});
  waitingBytes_ += bytes;
  if (told_) return Pushed::kWaiting;
  told_ = true;
  return Pushed::kTell;
}

bool DeliveryQueue::Tell(uint32_t window) {
  if (window && !plat::PostMessage(window, WM_SOCKET_DELIVERIES, reinterpret_cast<intptr_t>(this), 0)) {
    // The window is gone: what waits for it is dropped.
    SetTarget(0);
    return false;
  }
  return true;
}

bool DeliveryQueue::Push(Delivery* delivery) {
  uint32_t tell = 0;
  std::vector<Delivery*> dropped;
  Pushed pushed;
  {
    std::lock_guard<plat::BriefLock> hold(waitingLock_);
    pushed = PushLocked(delivery, dropped);
    if (pushed == Pushed::kTell) tell = target_;
    waitingCount_.store(waiting_.size(), std::memory_order_relaxed);
  }
  if (pushed == Pushed::kRefused) {
    GiveBack(dropped);
    return false;
  }
  return Tell(tell);
}

bool DeliveryQueue::Push(std::vector<Delivery*>& deliveries) {
  uint32_t tell = 0;
  std::vector<Delivery*> dropped;
  bool refused = false;
  {
    std::lock_guard<plat::BriefLock> hold(waitingLock_);
    for (size_t i = 0; i < deliveries.size() && !refused; ++i) {
      const Pushed pushed = PushLocked(deliveries[i], dropped);
      if (pushed == Pushed::kTell) tell = target_;
      if (pushed == Pushed::kRefused) {
        dropped.insert(dropped.end(), deliveries.begin() + static_cast<std::ptrdiff_t>(i) + 1, deliveries.end());
        refused = true;
      }
    }
    waitingCount_.store(waiting_.size(), std::memory_order_relaxed);
  }
  deliveries.clear();
  if (!dropped.empty()) GiveBack(dropped);
  // A window told by the first of them is told even when a later one was
  // refused: it is to find the queue and what is pushed after.
  return Tell(tell) && !refused;
}

bool DeliveryQueue::TakeOverflow() {
  std::lock_guard<plat::BriefLock> hold(waitingLock_);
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
    std::lock_guard<plat::BriefLock> hold(poolLock_);
    for (Delivery* d : done) Recycle(d);
  }
  done.clear();
}

void DeliveryQueue::GiveBack(Delivery* delivery) {
  if (!delivery) return;
  std::lock_guard<plat::BriefLock> hold(poolLock_);
  Recycle(delivery);
}

namespace {
// A lingering window's look at the count comes every this many pauses.
constexpr int kPausesPerLook = 32;
}  // namespace

void DeliveryQueue::AwaitPush(LingerClock::time_point until, size_t most) const {
  // The count is looked at only now and then, and taken only once it stops
  // growing (or reaches what the window takes): a socket thread that
  // pushes one delivery after another keeps the count's cache line, and
  // the window takes them many at a time.
  size_t seen = 0;
  for (;;) {
    for (int i = 0; i < kPausesPerLook; ++i) plat::CpuRelax();
    const size_t waiting = waitingCount_.load(std::memory_order_relaxed);
    if (waiting != 0 && (waiting == seen || waiting >= most)) return;
    seen = waiting;
    if (LingerClock::now() >= until) return;
  }
}

bool DeliveryQueue::TakeWaiting(std::vector<Delivery*>& batch, size_t most, LingerClock::time_point lingerUntil) {
  batch.clear();
  const bool mayLinger = lingerUntil != LingerClock::time_point{};
  std::unique_lock<plat::BriefLock> hold(waitingLock_);
  // A lingering window that finds fewer than it may take lets them gather
  // first, while they keep coming: one take of many costs the socket
  // thread far less than many takes of one, each of which moves the
  // queue's cache lines between the two cores.
  if (mayLinger && waiting_.size() < most && told_ && LingerClock::now() < lingerUntil) {
    hold.unlock();
    AwaitPush(lingerUntil, most);
    hold.lock();
  }
  const size_t count = waiting_.size() < most ? waiting_.size() : most;
  const auto end = waiting_.begin() + static_cast<std::ptrdiff_t>(count);
  for (auto w = waiting_.begin(); w != end; ++w) {
    batch.push_back(w->delivery);
    waitingBytes_ -= w->bytes;
  }
  waiting_.erase(waiting_.begin(), end);
  waitingCount_.store(waiting_.size(), std::memory_order_relaxed);
  if (!waiting_.empty()) return true;
  // A lingering window that has room for more stays told.
  if (!batch.empty() && batch.size() < most && mayLinger && LingerClock::now() < lingerUntil) return true;
  told_ = false;
  return false;
}

size_t DeliveryQueue::PoolSize() const {
  std::lock_guard<plat::BriefLock> hold(poolLock_);
  return made_;
}
