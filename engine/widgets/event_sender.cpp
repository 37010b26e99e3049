#include "engine/widgets/event_sender.h"

#include "engine/core/engine_log.h"

EventSender::~EventSender() {
  for (const EventRecord& r : sent_) FreePayload(r);
  for (const EventRecord& r : queue_) FreePayload(r);
}

void EventSender::FreePayload(const EventRecord& record) {
  if (record.param1 && record.param2 > 0) FreeEventBlock(record.param1);
}

int EventSender::Post(int32_t targetId, int32_t messageId, const void* data, int length) {
  EventRecord record = MakeEvent(targetId, messageId);
  if (data && length > 0) {
    record.param1 = NewEventBlock(data, static_cast<size_t>(length));
    if (!record.param1) return 0;
    record.param2 = length;
  }
  if (busy_) {
    queue_.push_back(record);
  } else {
    busy_ = 1;
    Launch(record);
  }
  return 1;
}

int EventSender::Next() {
  busy_ = 0;
  if (queue_.empty()) return 0;
  busy_ = 1;
  EventRecord front = queue_.front();
  queue_.pop_front();
  Launch(front);
  return 1;
}

void EventSender::Launch(const EventRecord& record) {
  // The record goes out through the sender itself, so that the payload has
  // an owner until the receiver has it: were it posted straight to a
  // receiver that is gone by then, it would be dropped with the copy.
  sent_.push_back(record);
  PostEvent(MakeEvent(GetId(), kDeliverDue));
}

int EventSender::OnEvent(const EventRecord& record) {
  if (record.messageId != kDeliverDue) return Control::OnEvent(record);
  if (sent_.empty()) return 0;
  const EventRecord due = sent_.front();
  sent_.pop_front();
  if (due.targetId != 0 && due.messageId != 0 && FindObject(due.targetId)) {
    SendEvent(due);  // the payload is the receiver's from here on
    return 0;
  }
  WriteRunLog("EventSender: receiver %d of event %d is gone; event dropped", due.targetId, due.messageId);
  FreePayload(due);
  // No receiver will acknowledge it.
  Next();
  return 0;
}
