#pragma once
// Thread message queues, the way the desktop system keeps them: every thread
// that asks for one has a queue of posted messages; messages sent to its
// windows from other threads wait beside them and are answered whenever the
// thread looks at its queue; its timers produce timer messages.
//
// A message's parameters are plain integers. When a parameter carries a heap
// record, its ownership moves to the receiver with a successful post and stays
// with the sender when the post fails (the target is gone): the sender frees
// it then. A disposer given with the post frees the record should the message
// be dropped undelivered later (its queue or window went away first).
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/clock.h"

namespace plat {

struct Message {
  uint32_t window;  // target window id; 0 for a thread message
  uint32_t message;
  intptr_t wparam;
  intptr_t lparam;
};

// Window message numbers the program uses (the system's values).
constexpr uint32_t WM_NULL = 0x0000;
constexpr uint32_t WM_CREATE = 0x0001;
constexpr uint32_t WM_DESTROY = 0x0002;
constexpr uint32_t WM_SIZE = 0x0005;
constexpr uint32_t WM_SETFOCUS = 0x0007;
constexpr uint32_t WM_KILLFOCUS = 0x0008;
constexpr uint32_t WM_PAINT = 0x000F;
constexpr uint32_t WM_CLOSE = 0x0010;
constexpr uint32_t WM_QUIT = 0x0012;
constexpr uint32_t WM_ERASEBKGND = 0x0014;
constexpr uint32_t WM_SHOWWINDOW = 0x0018;
constexpr uint32_t WM_SETCURSOR = 0x0020;
constexpr uint32_t WM_GETMINMAXINFO = 0x0024;
constexpr uint32_t WM_WINDOWPOSCHANGING = 0x0046;
constexpr uint32_t WM_COPYDATA = 0x004A;
constexpr uint32_t WM_KEYDOWN = 0x0100;
constexpr uint32_t WM_KEYUP = 0x0101;
constexpr uint32_t WM_CHAR = 0x0102;
constexpr uint32_t WM_TIMER = 0x0113;
constexpr uint32_t WM_MOUSEMOVE = 0x0200;
constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr uint32_t WM_LBUTTONUP = 0x0202;
constexpr uint32_t WM_LBUTTONDBLCLK = 0x0203;
constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr uint32_t WM_RBUTTONUP = 0x0205;
constexpr uint32_t WM_MBUTTONDOWN = 0x0207;
constexpr uint32_t WM_MBUTTONUP = 0x0208;
constexpr uint32_t WM_MOUSEWHEEL = 0x020A;
constexpr uint32_t WM_USER = 0x0400;

// WM_SIZE kinds.
constexpr intptr_t SIZE_RESTORED = 0;
constexpr intptr_t SIZE_MINIMIZED = 1;
constexpr intptr_t SIZE_MAXIMIZED = 2;

// Key and button state flags of mouse messages.
constexpr uint32_t MK_LBUTTON = 0x0001;
constexpr uint32_t MK_RBUTTON = 0x0002;
constexpr uint32_t MK_SHIFT = 0x0004;
constexpr uint32_t MK_CONTROL = 0x0008;
constexpr uint32_t MK_MBUTTON = 0x0010;

// Two signed 16-bit halves in one parameter, as mouse and size messages carry them.
inline intptr_t MakeLParam(int low, int high) {
  return static_cast<intptr_t>(static_cast<uint32_t>((static_cast<uint32_t>(high) & 0xFFFF) << 16 |
                                                     (static_cast<uint32_t>(low) & 0xFFFF)));
}
inline int LowWord(intptr_t v) { return static_cast<uint16_t>(static_cast<uint32_t>(v) & 0xFFFF); }
inline int HighWord(intptr_t v) { return static_cast<uint16_t>((static_cast<uint32_t>(v) >> 16) & 0xFFFF); }
inline int SignedLow(intptr_t v) { return static_cast<int16_t>(static_cast<uint32_t>(v) & 0xFFFF); }
inline int SignedHigh(intptr_t v) { return static_cast<int16_t>((static_cast<uint32_t>(v) >> 16) & 0xFFFF); }

// A wait with no end.
constexpr uint32_t kInfiniteWait = kForever;

// Frees what a message dropped undelivered carries.
using MessageDisposer = void (*)(const Message&);

// The 32-bit id of the calling thread (handed out on first use, never 0).
using ThreadId = uint32_t;
ThreadId CurrentThreadId();

// Gives the calling thread its queue (as the system does at the first look at
// the queue). The queue goes away when the thread ends: its waiting messages
// are disposed of and its windows destroyed.
void EnsureThreadQueue();
bool HasThreadQueue(ThreadId thread);

// Posts a message to a thread's queue; false when the thread has no queue.
bool PostThreadMessage(ThreadId thread, uint32_t message, intptr_t wparam, intptr_t lparam,
                       MessageDisposer dispose = nullptr);

// Posts WM_QUIT (wparam = code) to the calling thread's queue.
void PostQuitMessage(int code);

enum GetMessageResult : int { kGetTimedOut = -1, kGetQuit = 0, kGetMessage = 1 };

// Waits for the next posted or timer message of the calling thread, answering
// messages sent from other threads meanwhile. kGetQuit for WM_QUIT (the
// message is still filled in), kGetTimedOut when nothing came in time.
// timeoutMs is real time; timers wake the wait when the program clock
// reaches their time, however fast it runs.
int GetMessage(Message& out, uint32_t timeoutMs = kInfiniteWait);

// Looks at the queue without waiting (sent messages are answered first).
bool PeekMessage(Message& out, bool remove = true);

// Runs a message: a window message goes to its window procedure, a timer
// message with a timer procedure to that procedure. Returns the procedure's
// result (0 for a thread message or a window that is gone).
intptr_t DispatchMessage(const Message& m);

// Messages waiting in the calling thread's queue (posted ones only).
size_t PendingMessageCount();

// The calling thread's wake hook: called on the posting thread after a
// message was put into this thread's queue or a timer changed. The UI loop
// sets one that pushes an SDL event. nullptr removes it.
void SetQueueWaker(std::function<void()> waker);

// Milliseconds of the program clock until the calling thread's next timer is
// due: 0 when one is due, kInfiniteWait when it has none (a real wait for it:
// plat::RealWaitMs).
uint32_t NextTimerDelay();

// A record moved with a message: on success the queue owns it, on failure
// the caller's pointer still does.
template <typename T>
void DisposeOwned(const Message& m) {
  delete reinterpret_cast<T*>(m.wparam);
}

template <typename T>
bool PostThreadPayload(ThreadId thread, uint32_t message, std::unique_ptr<T>& payload,
                       intptr_t lparam = 0) {
  if (!PostThreadMessage(thread, message, reinterpret_cast<intptr_t>(payload.get()), lparam,
                         &DisposeOwned<T>))
    return false;
  payload.release();
  return true;
}

}  // namespace plat
