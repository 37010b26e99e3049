#pragma once
// Locks and events.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace plat {

// A lock that the holding thread may take again (the engine's frame lock).
// Keeps the count of how often it is held.
class RecursiveLock {
 public:
  void Lock() {
    mutex_.lock();
    ++held_;
  }
  void Unlock() {
    --held_;
    mutex_.unlock();
  }
  bool TryLock() {
    if (!mutex_.try_lock()) return false;
    ++held_;
    return true;
  }
  // Only meaningful for the thread that holds the lock.
  int HeldCount() const { return held_; }

 private:
  std::recursive_mutex mutex_;
  int held_ = 0;
};

// One turn of a spin: tells the core that this thread only waits.
inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  _mm_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#else
  std::this_thread::yield();
#endif
}

// A lock for a few dozen instructions between two threads that take it
// often (a queue's hand-over): a thread that finds it held spins, and
// yields only when the holder takes long, where a sleeping lock would make
// every meeting of the two a pair of system calls. Not for anything that
// blocks while held.
class BriefLock {
 public:
  void lock() {
    while (held_.exchange(true, std::memory_order_acquire)) {
      for (int spins = 0; held_.load(std::memory_order_relaxed); ++spins) {
        if (spins < kSpinsBeforeYield) {
          CpuRelax();
        } else {
          std::this_thread::yield();
        }
      }
    }
  }
  bool try_lock() { return !held_.load(std::memory_order_relaxed) && !held_.exchange(true, std::memory_order_acquire); }
  void unlock() { held_.store(false, std::memory_order_release); }

 private:
  // A few microseconds of spinning.
  static constexpr int kSpinsBeforeYield = 64;
  std::atomic<bool> held_{false};
};

class ScopedLock {
 public:
  explicit ScopedLock(RecursiveLock& l) : l_(l) { l_.Lock(); }
  ~ScopedLock() { l_.Unlock(); }
  ScopedLock(const ScopedLock&) = delete;
  ScopedLock& operator=(const ScopedLock&) = delete;

 private:
  RecursiveLock& l_;
};

// An event as the system offers it: manual reset (stays set until Reset) or
// automatic (one waiter takes it and it clears). Several events can be waited
// on together.
class Event {
 public:
  explicit Event(bool manualReset = false, bool initiallySet = false);
  ~Event();
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  void Set();
  void Reset();
  bool IsSet() const;
  // true when the event was set within the time-out (ms; kInfinite waits forever).
  bool Wait(uint32_t timeoutMs);

  static constexpr uint32_t kInfinite = 0xFFFFFFFFu;
  static constexpr int kTimeout = -1;

  // Waits until one of the events is set; returns its index, or kTimeout.
  // When several are set, the lowest index wins.
  static int WaitAny(const std::vector<Event*>& events, uint32_t timeoutMs);

 private:
  struct Waiter;
  bool TakeLocked();
  bool manual_;
  bool set_;
  std::vector<std::shared_ptr<Waiter>> waiters_;
  static std::mutex& Mutex();
};

}  // namespace plat
