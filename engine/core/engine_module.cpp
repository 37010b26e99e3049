/*
 * Carries posted messages from the core's list to a module and runs the module's timed update.
 * CollectMessages takes the entries addressed to the module into its ring, and DispatchMessages
 * then empties the ring into OnMessage. Messages to other modules go through the attached core;
 * without one, a send returns false and a post does nothing.
 */
#include "engine/core/engine_module.h"

#include "engine/core/game_core.h"

void ModuleMessageRing::Push(const ModuleMessage& m) {
  // Growing at one below capacity keeps a slot free: with 16 slots, the push that finds 15 waiting
  // moves to 32 first.
  if (count_ >= Capacity() - 1) {
    // Grow to twice the size; entries keep their positions.
    std::vector<ModuleMessage> bigger(items_.size() * 2);
    for (int i = 0, at = read_; i < count_; ++i, at = (at + 1) % Capacity()) bigger[at] = items_[at];
    // Entries that had wrapped past the end move to just after the old end;
    // entries that end exactly at the old end continue right after it too.
    if (read_ + count_ >= Capacity()) {
      // With 16 slots, read_ at 10 and 15 waiting, 9 entries had wrapped; they go to slots 16 to
      // 24 and write_ becomes 25.
      int wrapped = read_ + count_ - Capacity();
      for (int i = 0; i < wrapped; ++i) bigger[Capacity() + i] = items_[i];
      write_ = Capacity() + wrapped;
    }
    items_.swap(bigger);
  }
  items_[write_] = m;
  write_ = (write_ + 1) % Capacity();
  ++count_;
}

bool ModuleMessageRing::Pop(ModuleMessage& out) {
  if (count_ == 0) return false;
  out = items_[read_];
  read_ = (read_ + 1) % Capacity();
  --count_;
  return true;
}

EngineModule::EngineModule() = default;
EngineModule::~EngineModule() = default;

int EngineModule::Tick(uint32_t now) {
  if (!(flags_ & kEnabled)) return 0;
  if (plat::Elapsed(now, lastUpdate_) > interval_) {
    lastUpdate_ = now;
    Update();
  }
  return 1;
}

void EngineModule::AttachCore(GameCore* core) {
  core_ = core;
  ++refs_;
}

int EngineModule::Release() { return --refs_; }

void EngineModule::CollectMessages(std::list<ModuleMessage>& posted) {
  // The limit is tested before new entries are taken, so a large batch can exceed it until the
  // next call. DiscardMessage must see the entries before Clear forgets them.
  if (ring_.Count() > GetQueueLimit()) {
    if (core_) core_->SendMessage(ERROR_REPORT_ID, MM_ERROR_QUEUE_OVERFLOW, GetId(), 0);
    ring_.ForEach([this](const ModuleMessage& m) { DiscardMessage(m); });
    ring_.Clear();
  }
  int id = GetId();
  for (auto it = posted.begin(); it != posted.end();) {
    if (it->target == id) {
      ring_.Push(*it);
      it = posted.erase(it);
    } else {
      ++it;
    }
  }
}

void EngineModule::DispatchMessages() {
  ModuleMessage m;
  while (ring_.Pop(m)) OnMessage(m.message, m.param, m.extra);
  ring_.Clear();
}

EngineModule* EngineModule::FindModule(int id) const { return core_ ? core_->FindModule(id) : nullptr; }

bool EngineModule::SendMessage(int target, int message, intptr_t param, intptr_t extra) {
  return core_ && core_->SendMessage(target, message, param, extra);
}

void EngineModule::PostMessage(int target, int message, intptr_t param, intptr_t extra) {
  if (core_) core_->PostMessage(target, message, param, extra);
}
