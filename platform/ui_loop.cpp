#include "platform/ui_loop.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "platform/clock.h"
#include "platform/msgbox.h"
#include "platform/sdl_window.h"
#include "platform/window_registry.h"

namespace plat {
namespace {

std::atomic<ThreadId> g_uiThread{0};
std::atomic<uint32_t> g_wakeEvent{0};
std::atomic<bool> g_wakePending{false};

// Called on the posting thread: one SDL event at a time is enough to wake the loop.
void WakeUiThread() {
  uint32_t type = g_wakeEvent.load();
  if (!type || g_wakePending.exchange(true)) return;
  SDL_Event e{};
  e.type = type;
  if (SDL_PushEvent(&e) <= 0) g_wakePending = false;
}

// Longest sleep of one turn when nothing is due: posts and SDL events wake it earlier.
constexpr uint32_t kIdleWaitMs = 500;

}  // namespace

bool InitUiThread() {
  if (g_uiThread.load() == CurrentThreadId()) return true;
  if (IsHeadless() && !SDL_getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  // Closing a window is the window's own business (WM_CLOSE), not a quit.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // The back buffer is presented as a plain window surface: without this SDL
  // would probe for an accelerated renderer behind the first surface and
  // keep a software GL renderer (a hundred megabytes and thirty threads) for the
  // life of the process, for the same pixels.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
  Uint32 type = SDL_RegisterEvents(1);
  if (type == static_cast<Uint32>(-1)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return false;
  }
  g_wakeEvent = type;
  g_wakePending = false;
  g_uiThread = CurrentThreadId();
  SetQueueWaker(&WakeUiThread);
  return true;
}

void ShutdownUiThread() {
  if (g_uiThread.load() != CurrentThreadId()) return;
  SetQueueWaker(nullptr);
  g_wakeEvent = 0;
  g_uiThread = 0;
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool IsUiThread() { return g_uiThread.load() != 0 && g_uiThread.load() == CurrentThreadId(); }

ThreadId UiThreadId() { return g_uiThread.load(); }

namespace {
// Takes every SDL event waiting and hands the window messages they stand for
// to the handler; the wake-up event only clears its flag.
template <typename Handler>
void DrainSdlEvents(Handler handle) {
  SDL_Event e;
  std::vector<Message> messages;
  while (SDL_PollEvent(&e) > 0) {
    if (e.type == g_wakeEvent.load()) {
      g_wakePending = false;
      continue;
    }
    messages.clear();
    TranslateSdlEvent(e, messages);
    for (const Message& m : messages) handle(m);
  }
}
}  // namespace

bool PumpUiOnce(uint32_t waitMs, int* quitCode) {
  if (waitMs > 0 && PendingMessageCount() == 0) {
    // The next timer is due on the program clock; the wait is real.
    uint32_t wait = std::min(waitMs, RealWaitMs(NextTimerDelay()));
    if (wait > 0) SDL_WaitEventTimeout(nullptr, static_cast<int>(std::min<uint32_t>(wait, 0x7FFFFFFF)));
  }
  DrainSdlEvents([](const Message& m) { DispatchMessage(m); });
  // Everything already waiting, each due timer once; what handlers post now
  // waits for the next turn when the turn has run long enough.
  size_t budget = PendingMessageCount() + 64;
  Message m;
  while (budget-- > 0 && PeekMessage(m, true)) {
    if (m.message == WM_QUIT) {
      if (quitCode) *quitCode = static_cast<int>(m.wparam);
      return false;
    }
    DispatchMessage(m);
  }
  return true;
}

void PumpWindowSystem(uint32_t waitMs) {
  if (waitMs > 0) SDL_WaitEventTimeout(nullptr, static_cast<int>(std::min<uint32_t>(waitMs, 0x7FFFFFFF)));
  DrainSdlEvents([](const Message& m) {
    switch (m.message) {
      case WM_PAINT:
      case WM_SIZE:
      case WM_SETFOCUS:
      case WM_KILLFOCUS:
        DispatchMessage(m);
        break;
      case WM_CLOSE:
        PostMessage(m.window, m.message, m.wparam, m.lparam);
        break;
      default:
        break;  // input waits for no one
    }
  });
  // Posts that woke the thread meanwhile must wake the loop again later.
  if (PendingMessageCount() > 0) WakeUiThread();
}

int RunUiLoop() {
  int code = 0;
  while (PumpUiOnce(kIdleWaitMs, &code)) {
  }
  return code;
}

}  // namespace plat
