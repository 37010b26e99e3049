#pragma once
// The UI thread's loop. The UI thread is the thread that set up SDL's video:
// it waits in SDL's event queue, which a registered SDL event wakes whenever
// something is posted to the thread's queue or its timers change. Each turn
// it turns the SDL events of the program's windows into window messages and
// runs them, then runs the sent, posted and timer messages of its queue.
#include <cstdint>

#include "platform/message_queue.h"

namespace plat {

// Makes the calling thread the UI thread: initialises SDL's video and events
// (the dummy video driver when there is no display) and hooks the thread's
// queue to SDL's event queue. false when SDL cannot start.
bool InitUiThread();
// Unhooks the queue and shuts SDL's video down (windows must be gone).
void ShutdownUiThread();
bool IsUiThread();
ThreadId UiThreadId();

// One turn of the loop: waits at most waitMs (real time) for something to do
// (sooner when a timer falls due on the program clock), then runs everything waiting. false when WM_QUIT
// came (its code in *quitCode).
bool PumpUiOnce(uint32_t waitMs = 0, int* quitCode = nullptr);

// Runs the loop until WM_QUIT and returns its code.
int RunUiLoop();

// For a UI thread that waits (for a reply, during a pause): keeps the
// windows alive without running the program. Waits at most waitMs for an SDL
// event, then answers the window system: painting, sizes and focus are
// handled at once, a close request is posted for after the wait, and mouse
// and key input is dropped. The queue's posted, sent and timer messages stay
// where they are.
void PumpWindowSystem(uint32_t waitMs = 0);

}  // namespace plat
