#pragma once
// Windows as message targets: a window is a 32-bit id bound to a window
// procedure on the thread that created it, with a class name for lookup.
// Posting to a window puts the message into its thread's queue; sending runs
// the procedure at once on the same thread, or waits until the window's
// thread has answered.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/message_queue.h"

namespace plat {

using WindowProc = std::function<intptr_t(uint32_t window, uint32_t message, intptr_t wparam, intptr_t lparam)>;

// The record of a WM_COPYDATA message (lparam points to it, wparam is the
// sending window). The data is only borrowed for the duration of the call.
struct CopyDataRecord {
  uintptr_t kind;
  uint32_t length;
  const void* data;
};

// Registers a window for the calling thread (which gets its queue); returns
// its id, never 0. The user data is handed back by GetWindowUserData.
uint32_t CreateWindow(std::string_view className, WindowProc proc, void* userData = nullptr);

// On the window's own thread: sends WM_DESTROY, then forgets the window, its
// timers and the messages still waiting for it (disposed of). false when the
// window is gone or belongs to another thread.
bool DestroyWindow(uint32_t window);

bool IsWindow(uint32_t window);
ThreadId GetWindowThread(uint32_t window);  // 0 when gone
void* GetWindowUserData(uint32_t window);   // nullptr when gone
// The oldest live window of the class (names compare without regard to
// ASCII case); 0 when there is none.
uint32_t FindWindow(std::string_view className);

// Posts to the window's thread; false when the window is gone.
bool PostMessage(uint32_t window, uint32_t message, intptr_t wparam, intptr_t lparam,
                 MessageDisposer dispose = nullptr);

template <typename T>
bool PostPayload(uint32_t window, uint32_t message, std::unique_ptr<T>& payload, intptr_t lparam = 0) {
  if (!PostMessage(window, message, reinterpret_cast<intptr_t>(payload.get()), lparam, &DisposeOwned<T>))
    return false;
  payload.release();
  return true;
}

// Runs the window procedure and returns its result (0 when the window is
// gone). From another thread the caller waits, answering messages sent to its
// own windows meanwhile.
intptr_t SendMessage(uint32_t window, uint32_t message, intptr_t wparam, intptr_t lparam);

// As SendMessage, waiting at most timeoutMs for the answer. false when the
// window is gone, was destroyed before answering, or did not answer in time
// (it may still handle the message later; its result is then dropped).
bool SendMessageTimeout(uint32_t window, uint32_t message, intptr_t wparam, intptr_t lparam,
                        uint32_t timeoutMs, intptr_t* result = nullptr);

}  // namespace plat
