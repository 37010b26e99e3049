#pragma once
// The record of all messaging between engine objects: a target object id, a
// message id and two parameters. Parameters are integers, object ids or
// pointers as each message id defines; a record that is posted (delivered at
// a later update) carries ids or a heap copy that its receiver frees, and only
// a record sent at once may carry a borrowed pointer.
#include <cstddef>
#include <cstdint>

struct EventRecord {
  int32_t targetId = 0;
  int32_t messageId = 0;
  intptr_t param1 = 0;
  intptr_t param2 = 0;
};

inline EventRecord& MakeEvent(EventRecord& out, int32_t targetId, int32_t messageId,
                              intptr_t param1 = 0, intptr_t param2 = 0) {
  out.targetId = targetId;
  out.messageId = messageId;
  out.param1 = param1;
  out.param2 = param2;
  return out;
}

inline EventRecord MakeEvent(int32_t targetId, int32_t messageId, intptr_t param1 = 0,
                             intptr_t param2 = 0) {
  EventRecord r;
  return MakeEvent(r, targetId, messageId, param1, param2);
}

// Heap blocks that travel in a posted record's parameter (EV_SYSTEM_TEXT,
// EV_FREE_PARAM): made with NewEventBlock, freed by the receiver with
// FreeEventBlock.
intptr_t NewEventBlock(const void* data, size_t length);
void FreeEventBlock(intptr_t block);

// Frees what a posted record owns when it can no longer be delivered (its
// target is gone, or the module shuts down first): the heap block of
// EV_SYSTEM_TEXT and EV_FREE_PARAM, which the receiver would have freed.
void ReleaseUndelivered(const EventRecord& record);
