#pragma once
// The one operation that requests need of the message transport: send a
// request and, when it waits, block until its reply or its time-out.
#include <cstdint>

#include "net/message_record.h"

struct RequestOptions {
  int32_t socket = 0;
  int32_t reserved = 0;
  int32_t wait = 0;  // 1: the request waits for its reply
};

// Called on the waiting thread, about every kRequestPumpSliceMs, while a
// request waits for its reply: the UI thread uses it to keep its window alive
// and to draw the wait dialog (it must not run frame passes or dispatch game
// events). Null: the thread simply sleeps until the reply.
using RequestWaitPump = void (*)();
constexpr uint32_t kRequestPumpSliceMs = 15;
void SetRequestWaitPump(RequestWaitPump pump);
RequestWaitPump CurrentRequestWaitPump();

class RequestChannel {
 public:
  virtual ~RequestChannel() = default;
  virtual bool IsConnected() const = 0;
  // Sends the request. With options.wait the reply is awaited at most
  // timeoutMs; timedOut tells a time-out from a failed send. True when the
  // frames went out (and, when waiting, the reply came).
  virtual bool SendAndWait(const RequestOptions& options, const MessageRecord& request, MessageRecord& reply,
                           bool& timedOut, uint32_t timeoutMs) = 0;
};
