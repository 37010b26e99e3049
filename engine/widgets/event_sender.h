#pragma once
// Hands a stream of events with copied payloads to their receivers one at a
// time: the next event goes out only when the receiver asks for it with
// Next, which it calls while it handles each delivered event.
//
// Each record is {target, message, payload copy, length}. The copy (made
// with NewEventBlock; null for no payload) travels in param1 and belongs to
// the receiver, which frees it with FreeEventBlock after handling the event.
// Until it is delivered the sender owns it: records still waiting when the
// sender is destroyed are freed, and a record whose receiver is gone by the
// time it is due is freed and counts as acknowledged.
#include <cstdint>
#include <deque>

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
  // Acknowledges the last event: posts the oldest queued record (1), or
  // leaves the sender idle when none waits (0).
  virtual int Next();
  // Holds further posts in the queue until Next.
  virtual void SetBusy() { busy_ = 1; }

  int IsBusy() const { return busy_; }
  size_t QueuedCount() const { return queue_.size(); }

 private:
  // Sends record out: delivered to its receiver in the next frame pass.
  void Launch(const EventRecord& record);
  static void FreePayload(const EventRecord& record);

  std::deque<EventRecord> queue_;  // waiting for Next
  int busy_ = 0;
  std::deque<EventRecord> sent_;  // posted, not delivered yet (oldest first)
};
