#pragma once
// Hands a stream of events with owned payloads to their receivers one at a
// time: the next event goes out only when the receiver asks for it with
// Next, which it calls while it handles each delivered event.
//
// Each record is {target, message, payload, length}. The payload travels
// in param1 and belongs to the receiver once delivered: a copy of bytes
// (made with NewEventBlock, freed with FreeEventBlock; param2 its length)
// or a typed record handed over whole (PostOwned, freed with delete; the
// event's definition names its type). Until it is delivered the sender
// owns it: records still waiting when the sender is destroyed are freed,
// and a record whose receiver is gone by the time it is due is freed and
// counts as acknowledged.
#include <cstdint>
#include <deque>
#include <memory>
#include <type_traits>

#include "engine/core/control.h"
#include "engine/core/event_record.h"

class EventSender : public Control {
 public:
  // Private: the sender's own reminder that the oldest record sent is due.
  static constexpr int32_t kDeliverDue = 80000001;

  EventSender() = default;
  ~EventSender() override;
  int OnEvent(const EventRecord& record) override;

  // Copies length bytes of data (none when data is null or length is 0 or
  // less) and posts the record when not busy, else queues it. 1, or 0 when
  // the copy could not be made.
  virtual int Post(int32_t targetId, int32_t messageId, const void* data, int length);
  // Posts event Def with the record in payload as its param1 (param2 0).
  // A successful post (1) takes the record: payload is left empty. A null
  // payload is refused (0).
  template <class Def, class T>
  int PostOwned(int32_t targetId, std::unique_ptr<T>& payload) {
    static_assert(std::is_same_v<typename Def::Param1Type, T*>, "the event's param1 is the payload's type");
    if (!payload) return 0;
    Send({Def::Make(targetId, payload.get()), [](intptr_t p) { delete reinterpret_cast<T*>(p); }});
    payload.release();
    return 1;
  }
  // Acknowledges the last event: posts the oldest queued record (1), or
  // leaves the sender idle when none waits (0).
  virtual int Next();
  // Holds further posts in the queue until Next.
  virtual void SetBusy() { busy_ = 1; }

  int IsBusy() const { return busy_; }
  size_t QueuedCount() const { return queue_.size(); }

 private:
  // A record and how its payload is freed (null: it has none).
  struct Pending {
    EventRecord record;
    void (*release)(intptr_t) = nullptr;
  };
  // Launches the record when not busy, else queues it.
  void Send(const Pending& pending);
  // Sends pending out: delivered to its receiver in the next frame pass.
  void Launch(const Pending& pending);
  static void FreePayload(const Pending& pending);

  std::deque<Pending> queue_;  // waiting for Next
  int busy_ = 0;
  std::deque<Pending> sent_;  // posted, not delivered yet (oldest first)
};
