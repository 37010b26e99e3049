#pragma once
// The base of every engine module, the module messages they exchange and the
// ring in which a module's posted messages wait for its next step.
#include <cstdint>
#include <vector>
#include <list>

#include "platform/sync.h"

class GameCore;

// Module ids.
enum : int {
  MODULE_RESOURCE = 1001,
  MODULE_OBJECT = 1002,
  MODULE_PAINT = 1003,
  MODULE_MUSIC = 1004,
  MODULE_INPUT = 1005,
  ERROR_REPORT_ID = 1010,  // the target of error reports; no module has it
};

// Module message numbers of the core.
enum : int {
  MM_ERROR_MODULE_FAILED = 1002,   // a module failed in a protected step, and other failures
  MM_ERROR_DUPLICATE_ID = 1003,    // a module with the same id is loaded
  MM_ERROR_INIT_FAILED = 1004,     // Initialize failed
  MM_ERROR_QUEUE_OVERFLOW = 1005,  // a ring held more than its limit
  MM_ERROR_COLOUR_DEPTH = 1006,    // the screen's colour depth is not supported
  MM_CORE_ENABLE = 1008,
  MM_CORE_DISABLE = 1009,
  MM_CORE_LOAD = 1010,
  MM_CORE_UNLOAD = 1011,
};

constexpr int ENGINE_OK = 10000;  // handled, or success

struct ModuleMessage {
  int32_t target;   // module id; 0 = a core command
  int32_t message;  // module message number
  intptr_t param;
  intptr_t extra;
};

// A growable circular array of messages. A module always drains all of it and
// then empties it, so the write index never wraps in practice.
class ModuleMessageRing {
 public:
  ModuleMessageRing() : items_(16) {}
  void Push(const ModuleMessage& m);
  bool Pop(ModuleMessage& out);
  void Clear() { read_ = write_ = count_ = 0; }
  int Count() const { return count_; }
  int Capacity() const { return static_cast<int>(items_.size()); }
  // The waiting messages, oldest first.
  template <typename F>
  void ForEach(F f) const {
    for (int i = 0, at = read_; i < count_; ++i, at = (at + 1) % Capacity()) f(items_[at]);
  }

 private:
  std::vector<ModuleMessage> items_;
  int read_ = 0;
  int write_ = 0;
  int count_ = 0;
};

class EngineModule {
 public:
  enum Flags : uint32_t { kEnabled = 0x1, kInitialised = 0x2, kProtected = 0x40 };

  EngineModule();
  virtual ~EngineModule();
  EngineModule(const EngineModule&) = delete;
  EngineModule& operator=(const EngineModule&) = delete;

  virtual int Initialize() = 0;
  virtual void Shutdown() = 0;
  virtual void Update() = 0;
  virtual int GetId() const = 0;
  virtual const char* GetName() const = 0;
  virtual int OnMessage(int message, intptr_t param, intptr_t extra) = 0;
  // Most messages that may wait in the ring.
  virtual int GetQueueLimit() const { return 8192; }
  // Runs Update when enabled and the interval has passed; returns whether the
  // module is enabled.
  virtual int Tick(uint32_t now);
  // Frees whatever a message that is dropped undelivered owns (a ring
  // overflow, or the core going away). Nothing by default.
  virtual void DiscardMessage(const ModuleMessage& m) {}

  void SetInterval(uint32_t ms) { interval_ = ms; }
  uint32_t GetInterval() const { return interval_; }
  uint32_t GetFlags() const { return flags_; }
  void SetFlags(uint32_t f) { flags_ = f; }
  uint32_t GetLastUpdate() const { return lastUpdate_; }
  void Enable() { flags_ |= kEnabled; }
  void Disable() { flags_ &= ~kEnabled; }
  bool IsEnabled() const { return flags_ & kEnabled; }
  void SetProtected(bool on) { flags_ = on ? (flags_ | kProtected) : (flags_ & ~kProtected); }
  bool IsProtected() const { return flags_ & kProtected; }
  void AttachCore(GameCore* core);
  int Release();
  int RefCount() const { return refs_; }

  // Moves this module's entries of the core's posted list into the ring,
  // after dropping the ring when it holds more than the queue limit.
  void CollectMessages(std::list<ModuleMessage>& posted);
  // Delivers every waiting message to OnMessage, oldest first.
  void DispatchMessages();
  const ModuleMessageRing& Ring() const { return ring_; }

  EngineModule* FindModule(int id) const;
  bool SendMessage(int target, int message, intptr_t param, intptr_t extra);
  void PostMessage(int target, int message, intptr_t param, intptr_t extra);
  GameCore* GetCore() const { return core_; }
  plat::RecursiveLock& ModuleLock() { return lock_; }

 private:
  int refs_ = 0;
  plat::RecursiveLock lock_;
  uint32_t interval_ = 10;
  uint32_t lastUpdate_ = 0;
  uint32_t flags_ = 0;
  ModuleMessageRing ring_;
  GameCore* core_ = nullptr;
};
