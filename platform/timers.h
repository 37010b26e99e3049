#pragma once
// Timers as the desktop system keeps them: a timer belongs to a window (or to
// a thread) and is identified by its id; when its period has passed, the
// owning thread's next look at its queue finds a WM_TIMER (wparam = timer id,
// lparam = the timer procedure or 0). Timer messages are made when the queue
// is read, after the posted messages, so at most one is ever pending per
// timer: a thread that falls behind gets one message, not a backlog.
// Periods are measured on the program clock (plat::TickCount).
#include <cstdint>

namespace plat {

// Called by DispatchMessage for a timer that has one, in place of the window procedure.
using TimerProc = void (*)(uint32_t window, uint32_t timerId);

// Starts or restarts the timer (window, id) with the period (ms, at least 1).
// For a window: returns id (0 when the window is gone or id is 0). For
// window 0: a timer of the calling thread with a fresh id, which is returned.
uint32_t SetTimer(uint32_t window, uint32_t id, uint32_t periodMs, TimerProc proc = nullptr);

// Stops the timer; a timer message already taken from the queue is not recalled.
bool KillTimer(uint32_t window, uint32_t id);

}  // namespace plat
