#pragma once
// Posted messages counted for their poster: a tally counts the messages
// posted with it that still wait in a queue, and their weight (what the
// poster says each one is worth, its bytes say). A poster reads it to bound
// what it leaves waiting for a slower thread; a thread that passes such a
// message on keeps it counted.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/message_queue.h"

namespace plat {

struct PostTally {
  std::atomic<size_t> waiting{0};
  std::atomic<size_t> weight{0};
};

// As PostThreadMessage and PostMessage, the message counted in tally with
// the weight until it leaves the queue (taken, or dropped undelivered).
bool PostThreadMessage(ThreadId thread, uint32_t message, intptr_t wparam, intptr_t lparam,
                       MessageDisposer dispose, const std::shared_ptr<PostTally>& tally, size_t weight);
bool PostMessage(uint32_t window, uint32_t message, intptr_t wparam, intptr_t lparam,
                 MessageDisposer dispose, const std::shared_ptr<PostTally>& tally, size_t weight);

// The tally and weight of the posted message the calling thread took last
// (null when it was posted without one).
std::shared_ptr<PostTally> TakenTally(size_t* weight);

}  // namespace plat
