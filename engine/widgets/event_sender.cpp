#include "engine/widgets/event_sender.h"

#include "engine/core/engine_log.h"

EventSender::~EventSender() {
  for (const Pending& p : sent_) FreePayload(p);
  for (const Pending& p : queue_) FreePayload(p);
}

void EventSender::FreePayload(const Pending& pending) {
  if (pending.record.param1 && pending.release) pending.release(pending.record.param1);
}

int EventSender::Post(int32_t targetId, int32_t messageId, const void* data, int length) {
  Pending pending{MakeEvent(targetId, messageId)};
  if (data && length > 0) {
    pending.record.param1 = NewEventBlock(data, static_cast<size_t>(length));
    if (!pending.record.param1) return 0;
    pending.record.param2 = length;
    pending.release = FreeEventBlock;
  }
  Send(pending);
  return 1;
}

void EventSender::Send(const Pending& pending) {
  if (busy_) {
    queue_.push_back(pending);
  } else {
    busy_ = 1;
    Launch(pending);
  }
}

int EventSender::Next() {
  busy_ = 0;
  if (queue_.empty()) return 0;
  busy_ = 1;
  Pending front = queue_.front();
  queue_.pop_front();
  Launch(front);
  return 1;
}

void EventSender::Launch(const Pending& pending) {
  // The record goes out through the sender itself, so that the payload has
  // an owner until the receiver has it: were it posted straight to a
  // receiver that is gone by then, it would be dropped with the payload.
  sent_.push_back(pending);
  PostEvent(MakeEvent(GetId(), kDeliverDue));
}

int EventSender::OnEvent(const EventRecord& record) {
  if (record.messageId != kDeliverDue) return Control::OnEvent(record);
  if (sent_.empty()) return 0;
  const Pending due = sent_.front();
  sent_.pop_front();
  if (due.record.targetId != 0 && due.record.messageId != 0 && FindObject(due.record.targetId)) {
    SendEvent(due.record);  // the payload is the receiver's from here on
    return 0;
  }
  WriteRunLog("EventSender: receiver %d of event %d is gone; event dropped", due.record.targetId,
              due.record.messageId);
  FreePayload(due);
  // No receiver will acknowledge it.
  Next();
  return 0;
}
