/*
 * Wraps SDL windows and turns SDL events into window messages addressed by program window ids.
 * Create enters a window into two maps under one lock, event translation finds its target there,
 * and Destroy takes it out again. Capture, focus and main window are atomics holding ids, with 0
 * for none; the last mouse point has a lock of its own. Where the driver has no desktop, the class
 * pushes minimise and restore events itself, and the cursor position comes from the last point
 * noted.
 */
#include "platform/sdl_window.h"

#include <SDL.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/text.h"

namespace plat {
namespace {

// Guards both maps below. GetCursorScreenPos takes it while holding g_cursorLock, so code holding
// this lock must not take g_cursorLock, or two threads could deadlock.
std::mutex g_mapLock;
// SDL window id → program window id.
std::unordered_map<uint32_t, uint32_t>& SdlToWindow() {
  // Allocated once and not freed, so a window destroyed while the program exits still finds its
  // map.
  static auto* m = new std::unordered_map<uint32_t, uint32_t>();
  return *m;
}
std::unordered_map<uint32_t, SDL_Window*>& WindowToSdl() {
  static auto* m = new std::unordered_map<uint32_t, SDL_Window*>();
  return *m;
}

std::atomic<uint32_t> g_mainWindow{0};
std::atomic<uint32_t> g_capture{0};
// Written by SetFocus at once and by SDL's focus events later, so it can run ahead of the desktop;
// HasDesktopFocus asks SDL instead.
std::atomic<uint32_t> g_focus{0};

uint32_t WindowOfSdlId(uint32_t sdlId) {
  std::lock_guard<std::mutex> g(g_mapLock);
  auto it = SdlToWindow().find(sdlId);
  return it == SdlToWindow().end() ? 0 : it->second;
}

uint32_t ModifierFlags() {
  // The modifiers as they stand when the event is translated; they are not taken from the event.
  SDL_Keymod mod = SDL_GetModState();
  uint32_t f = 0;
  if (mod & KMOD_SHIFT) f |= MK_SHIFT;
  if (mod & KMOD_CTRL) f |= MK_CONTROL;
  return f;
}

uint32_t ButtonFlags(uint32_t sdlButtons) {
  uint32_t f = ModifierFlags();
  if (sdlButtons & SDL_BUTTON_LMASK) f |= MK_LBUTTON;
  if (sdlButtons & SDL_BUTTON_RMASK) f |= MK_RBUTTON;
  if (sdlButtons & SDL_BUTTON_MMASK) f |= MK_MBUTTON;
  return f;
}

// The hit-test code for the client area, sent in the low word of WM_SETCURSOR's last parameter.
constexpr intptr_t kHitClient = 1;

void Push(std::vector<Message>& out, uint32_t window, uint32_t message, intptr_t w, intptr_t l) {
  // Window 0 means that no window was found; dropping the message here lets callers pass on a
  // failed lookup untested.
  if (window) out.push_back(Message{window, message, w, l});
}

void TranslateWindowEvent(const SDL_WindowEvent& e, std::vector<Message>& out) {
  uint32_t window = WindowOfSdlId(e.windowID);
  if (!window) return;
  SDL_Window* sdl = SDL_GetWindowFromID(e.windowID);
  switch (e.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
      // The event carries the new size but not whether the window is maximised, so that is read
      // from the window's flags.
      intptr_t kind = sdl && (SDL_GetWindowFlags(sdl) & SDL_WINDOW_MAXIMIZED) ? SIZE_MAXIMIZED : SIZE_RESTORED;
      Push(out, window, WM_SIZE, kind, MakeLParam(e.data1, e.data2));
      break;
    }
    case SDL_WINDOWEVENT_MINIMIZED:
      Push(out, window, WM_SIZE, SIZE_MINIMIZED, MakeLParam(0, 0));
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED: {
      // These two events carry no size, so SDL is asked for it; without an SDL window it stays 0
      // by 0.
      int w = 0, h = 0;
      if (sdl) SDL_GetWindowSize(sdl, &w, &h);
      Push(out, window, WM_SIZE, e.event == SDL_WINDOWEVENT_MAXIMIZED ? SIZE_MAXIMIZED : SIZE_RESTORED,
           MakeLParam(w, h));
      break;
    }
    case SDL_WINDOWEVENT_EXPOSED:
      Push(out, window, WM_PAINT, 0, 0);
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      g_focus = window;
      Push(out, window, WM_SETFOCUS, 0, 0);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      // Cleared only while it still names this window: if another window's gain was handled first,
      // that focus must stay.
      if (g_focus == window) g_focus = 0;
      Push(out, window, WM_KILLFOCUS, 0, 0);
      break;
    case SDL_WINDOWEVENT_CLOSE:
      Push(out, window, WM_CLOSE, 0, 0);
      break;
    default:
      break;
  }
}

// The characters a key stands for besides its text (as the system's key
// translation gives them): Enter, Backspace, Tab, Escape and Ctrl+letter.
int ControlCharOf(SDL_Keycode key, SDL_Keymod mod) {
  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return 0x0D;
    case SDLK_BACKSPACE:
      return 0x08;
    case SDLK_TAB:
      return 0x09;
    case SDLK_ESCAPE:
      return 0x1B;
    default:
      break;
  }
  // Ctrl+C gives 'c' - 'a' + 1 = 3, and Ctrl+Z gives 26.
  if ((mod & KMOD_CTRL) && key >= SDLK_a && key <= SDLK_z) return key - SDLK_a + 1;
  return 0;
}

}  // namespace

SdlWindow::~SdlWindow() { Destroy(); }

namespace {

// The window object behind an SDL window.
constexpr const char* kSelfData = "plat.SdlWindow";

// What a desktop tells the UI loop when a window's state changes, for the
// windows of the dummy and offscreen drivers, which have no window system.
void PushWindowEvent(SDL_Window* window, Uint8 event) {
  // The event goes through SDL's ordinary queue, so TranslateSdlEvent later makes a WM_SIZE of it.
  // SDL copies the event, so a local is enough.
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.timestamp = SDL_GetTicks();
  e.window.windowID = SDL_GetWindowID(window);
  e.window.event = event;
  SDL_PushEvent(&e);
}

// The last mouse point seen over one of the program's windows.
std::mutex g_cursorLock;
// False until a point is noted, and again once the window it was noted over is destroyed. The
// values below count only while this is true.
bool g_cursorSeen = false;
uint32_t g_cursorWindow = 0;
int g_cursorX = 0, g_cursorY = 0;

}  // namespace

bool SdlWindow::Create(uint32_t window, const std::string& titleGbk, int x, int y, int width, int height,
                       unsigned flags) {
  // An object holds one window at a time; the earlier one is gone even if creating the new one
  // then fails.
  Destroy();
  Uint32 sdlFlags = 0;
  if (flags & kWindowResizable) sdlFlags |= SDL_WINDOW_RESIZABLE;
  if (flags & kWindowHidden) sdlFlags |= SDL_WINDOW_HIDDEN;
  if (flags & kWindowBorderless) sdlFlags |= SDL_WINDOW_BORDERLESS;
  std::string title = GbkToUtf8(titleGbk);
  // A negative coordinate centres the window on that axis alone: x = -1 with y = 50 centres it
  // across and keeps y at 50.
  int px = x < 0 ? SDL_WINDOWPOS_CENTERED : x;
  int py = y < 0 ? SDL_WINDOWPOS_CENTERED : y;
  handle_ = SDL_CreateWindow(title.c_str(), px, py, width, height, sdlFlags);
  if (!handle_) return false;
  // Lets FlashWindowOnce get from the SDL window back to this object, which must therefore stay at
  // its address while the window exists.
  SDL_SetWindowData(handle_, kSelfData, this);
  window_ = window;
  minimisedHere_ = false;
  std::lock_guard<std::mutex> g(g_mapLock);
  // Until this entry is in, an event for the window finds no program id and is dropped. The entry
  // after it serves SdlWindowOf.
  SdlToWindow()[SDL_GetWindowID(handle_)] = window;
  WindowToSdl()[window] = handle_;
  return true;
}

void SdlWindow::Destroy() {
  if (!handle_) return;
  {
    // The entries go while handle_ can still give its SDL id, and before the window is destroyed,
    // so later lookups do not hand out a dead pointer.
    std::lock_guard<std::mutex> g(g_mapLock);
    SdlToWindow().erase(SDL_GetWindowID(handle_));
    WindowToSdl().erase(window_);
  }
  // Capture, focus and cursor remember only ids, so each is dropped here if it names this window;
  // otherwise a new window given the same id would inherit them.
  if (g_capture == window_) ReleaseCapture();
  if (g_focus == window_) g_focus = 0;
  {
    std::lock_guard<std::mutex> g(g_cursorLock);
    if (g_cursorWindow == window_) g_cursorSeen = false;
  }
  SDL_SetWindowData(handle_, kSelfData, nullptr);
  SDL_DestroyWindow(handle_);
  handle_ = nullptr;
  window_ = 0;
}

// Without a window the size is 0 by 0; either pointer may be null.
void SdlWindow::ClientSize(int* width, int* height) const {
  int w = 0, h = 0;
  if (handle_) SDL_GetWindowSize(handle_, &w, &h);
  if (width) *width = w;
  if (height) *height = h;
}

void SdlWindow::SetClientSize(int width, int height) {
  if (handle_) SDL_SetWindowSize(handle_, width, height);
}

bool SdlWindow::Position(int* x, int* y) const {
  int px = 0, py = 0;
  if (handle_) SDL_GetWindowPosition(handle_, &px, &py);
  if (x) *x = px;
  if (y) *y = py;
  return handle_ != nullptr;
}

void SdlWindow::SetBounds(int x, int y, int width, int height) {
  if (!handle_) return;
  SDL_SetWindowPosition(handle_, x, y);
  SDL_SetWindowSize(handle_, width, height);
}

void SdlWindow::Minimize() {
  if (!handle_) return;
  SDL_MinimizeWindow(handle_);
  // With a desktop the event is left to the window system. Without one the state is kept here, and
  // a second call while minimised pushes no second event.
  if (HasDesktopVideo() || minimisedHere_) return;
  minimisedHere_ = true;
  PushWindowEvent(handle_, SDL_WINDOWEVENT_MINIMIZED);
}

void SdlWindow::Restore() {
  if (!handle_) return;
  SDL_RestoreWindow(handle_);
  // The mark is set only without a desktop, so a restore reported by the window system is not
  // pushed a second time.
  if (!minimisedHere_) return;
  minimisedHere_ = false;
  PushWindowEvent(handle_, SDL_WINDOWEVENT_RESTORED);
}

bool SdlWindow::IsMinimized() const {
  // Either mark is enough: the one Minimize sets without a desktop, or the flag SDL keeps.
  return handle_ && (minimisedHere_ || (SDL_GetWindowFlags(handle_) & SDL_WINDOW_MINIMIZED));
}

void SdlWindow::Raise() {
  if (!handle_) return;
  // Counts requests, not outcomes: a window system may decline to raise the window.
  ++raises_;
  SDL_RaiseWindow(handle_);
}

bool SdlWindow::Flash() {
  // A window that already has the input focus is not flashed, and false tells the caller so.
  if (!handle_ || (SDL_GetWindowFlags(handle_) & SDL_WINDOW_INPUT_FOCUS)) return false;
  ++flashes_;
  // Without a desktop the flash is only counted, yet still reported as done.
  if (HasDesktopVideo()) SDL_FlashWindow(handle_, SDL_FLASH_BRIEFLY);
  return true;
}

void SdlWindow::SetTitle(const std::string& titleGbk) {
  if (handle_) SDL_SetWindowTitle(handle_, GbkToUtf8(titleGbk).c_str());
}

SDL_Window* SdlWindowOf(uint32_t window) {
  // The lock covers the lookup only; the returned pointer is good until Destroy runs for that
  // window.
  std::lock_guard<std::mutex> g(g_mapLock);
  auto it = WindowToSdl().find(window);
  return it == WindowToSdl().end() ? nullptr : it->second;
}

void SetMainWindow(uint32_t window) { g_mainWindow = window; }
uint32_t MainWindow() { return g_mainWindow; }

bool HasDesktopFocus(uint32_t window) {
  SDL_Window* sdl = SdlWindowOf(window);
  return sdl && (SDL_GetWindowFlags(sdl) & SDL_WINDOW_INPUT_FOCUS);
}

bool FlashWindowOnce(uint32_t window) {
  SDL_Window* sdl = SdlWindowOf(window);
  // Both steps can come up empty, for an id not in the map or an SDL window with no object set on
  // it; either gives false.
  auto* self = sdl ? static_cast<SdlWindow*>(SDL_GetWindowData(sdl, kSelfData)) : nullptr;
  return self && self->Flash();
}

bool HasDesktopVideo() {
  // Before video starts there is no driver to ask, which counts as having no desktop.
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
}

void NoteCursorAt(uint32_t window, int x, int y) {
  std::lock_guard<std::mutex> g(g_cursorLock);
  g_cursorSeen = true;
  g_cursorWindow = window;
  // Kept relative to the window; the window's position is added when the point is asked for, so
  // the point moves along with the window.
  g_cursorX = x;
  g_cursorY = y;
}

bool GetCursorScreenPos(int* x, int* y) {
  int cx = 0, cy = 0;
  if (HasDesktopVideo()) {
    SDL_GetGlobalMouseState(&cx, &cy);
  } else {
    std::lock_guard<std::mutex> g(g_cursorLock);
    if (!g_cursorSeen) return false;
    int wx = 0, wy = 0;
    // A point noted at (10, 20) in a window at (100, 50) gives (110, 70).
    if (SDL_Window* sdl = SdlWindowOf(g_cursorWindow)) SDL_GetWindowPosition(sdl, &wx, &wy);
    cx = wx + g_cursorX;
    cy = wy + g_cursorY;
  }
  if (x) *x = cx;
  if (y) *y = cy;
  return true;
}

void SetCapture(uint32_t window) {
  // The id is kept even when no SDL window belongs to it; SDL's own mouse capture is requested
  // only when one does.
  g_capture = window;
  if (SdlWindowOf(window)) SDL_CaptureMouse(SDL_TRUE);
}

void ReleaseCapture() {
  // Swapping in 0 and testing the old value in one step makes a repeated release do nothing.
  if (g_capture.exchange(0)) SDL_CaptureMouse(SDL_FALSE);
}

uint32_t GetCapture() { return g_capture; }

void SetFocus(uint32_t window) {
  // Stored before SDL is asked, so GetFocus gives the new window without waiting for the focus
  // event.
  g_focus = window;
  SDL_Window* sdl = SdlWindowOf(window);
  if (sdl && !(SDL_GetWindowFlags(sdl) & SDL_WINDOW_INPUT_FOCUS)) SDL_SetWindowInputFocus(sdl);
}

uint32_t GetFocus() { return g_focus; }

uint32_t VirtualKeyOf(int sdlKey) {
  // Letters take the code of their capital whether or not Shift is held: SDLK_c gives 'C', 0x43.
  if (sdlKey >= SDLK_a && sdlKey <= SDLK_z) return 'A' + (sdlKey - SDLK_a);
  if (sdlKey >= SDLK_0 && sdlKey <= SDLK_9) return '0' + (sdlKey - SDLK_0);
  if (sdlKey >= SDLK_F1 && sdlKey <= SDLK_F12) return 0x70 + (sdlKey - SDLK_F1);
  // SDL numbers keypad 1 to 9 in a row with 0 after them, so keypad 0 needs its own case below.
  // Keypad 5 gives 0x65.
  if (sdlKey >= SDLK_KP_1 && sdlKey <= SDLK_KP_9) return 0x61 + (sdlKey - SDLK_KP_1);
  switch (sdlKey) {
    case SDLK_KP_0: return 0x60;
    case SDLK_BACKSPACE: return 0x08;
    case SDLK_TAB: return 0x09;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return 0x0D;
    // The left and right keys of a pair share one code.
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return 0x10;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return 0x11;
    case SDLK_LALT:
    case SDLK_RALT: return 0x12;
    case SDLK_PAUSE: return 0x13;
    case SDLK_CAPSLOCK: return 0x14;
    case SDLK_ESCAPE: return 0x1B;
    case SDLK_SPACE: return 0x20;
    case SDLK_PAGEUP: return 0x21;
    case SDLK_PAGEDOWN: return 0x22;
    case SDLK_END: return 0x23;
    case SDLK_HOME: return 0x24;
    case SDLK_LEFT: return 0x25;
    case SDLK_UP: return 0x26;
    case SDLK_RIGHT: return 0x27;
    case SDLK_DOWN: return 0x28;
    case SDLK_PRINTSCREEN: return 0x2C;
    case SDLK_INSERT: return 0x2D;
    case SDLK_DELETE: return 0x2E;
    case SDLK_KP_MULTIPLY: return 0x6A;
    case SDLK_KP_PLUS: return 0x6B;
    case SDLK_KP_MINUS: return 0x6D;
    case SDLK_KP_PERIOD: return 0x6E;
    case SDLK_KP_DIVIDE: return 0x6F;
    case SDLK_SEMICOLON: return 0xBA;
    case SDLK_EQUALS: return 0xBB;
    case SDLK_COMMA: return 0xBC;
    case SDLK_MINUS: return 0xBD;
    case SDLK_PERIOD: return 0xBE;
    case SDLK_SLASH: return 0xBF;
    case SDLK_BACKQUOTE: return 0xC0;
    case SDLK_LEFTBRACKET: return 0xDB;
    case SDLK_BACKSLASH: return 0xDC;
    case SDLK_RIGHTBRACKET: return 0xDD;
    case SDLK_QUOTE: return 0xDE;
    // For 0 TranslateSdlEvent sends neither a key message nor a control character.
    default: return 0;
  }
}

void TranslateSdlEvent(const SDL_Event& e, std::vector<Message>& out) {
  switch (e.type) {
    case SDL_WINDOWEVENT:
      TranslateWindowEvent(e.window, out);
      break;
    case SDL_MOUSEMOTION: {
      uint32_t window = WindowOfSdlId(e.motion.windowID);
      if (window) NoteCursorAt(window, e.motion.x, e.motion.y);
      // Sent ahead of the move so the window can choose its cursor first. The shift binds before
      // the |, putting the mouse message in the high word above the hit code.
      Push(out, window, WM_SETCURSOR, window, kHitClient | static_cast<intptr_t>(WM_MOUSEMOVE) << 16);
      Push(out, window, WM_MOUSEMOVE, ButtonFlags(e.motion.state), MakeLParam(e.motion.x, e.motion.y));
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      uint32_t window = WindowOfSdlId(e.button.windowID);
      if (window) NoteCursorAt(window, e.button.x, e.button.y);
      bool down = e.type == SDL_MOUSEBUTTONDOWN;
      uint32_t message = 0;
      switch (e.button.button) {
        case SDL_BUTTON_LEFT: message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
        case SDL_BUTTON_RIGHT: message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
        case SDL_BUTTON_MIDDLE: message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
        default: break;
      }
      // Other buttons leave message at 0 and send nothing, though their point has been noted.
      if (message)
        Push(out, window, message, ButtonFlags(SDL_GetMouseState(nullptr, nullptr)),
             MakeLParam(e.button.x, e.button.y));
      break;
    }
    case SDL_MOUSEWHEEL: {
      uint32_t window = WindowOfSdlId(e.wheel.windowID);
      int x = 0, y = 0;
      // The point and held buttons come from SDL's current mouse state, not from the wheel event.
      uint32_t buttons = SDL_GetMouseState(&x, &y);
      // One notch is 120, the unit of WM_MOUSEWHEEL: y = -2 gives -240, or 240 when SDL marks the
      // direction as flipped. A purely sideways scroll gives 0 and sends nothing.
      int delta = e.wheel.y * 120;
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) delta = -delta;
      if (delta) Push(out, window, WM_MOUSEWHEEL, MakeLParam(ButtonFlags(buttons), delta), MakeLParam(x, y));
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      uint32_t window = WindowOfSdlId(e.key.windowID);
      uint32_t vk = VirtualKeyOf(e.key.keysym.sym);
      if (!vk) break;
      bool down = e.type == SDL_KEYDOWN;
      // Repeat count 1; high word: bit 14 the key was already down, bit 15 it is going up.
      uint32_t high = (e.key.keysym.scancode & 0xFF);
      // A key going up was down before, so both bits are set: scancode 4 gives 0xC004 on release
      // and 0x4004 on a repeat.
      if (!down) high |= 0xC000;
      else if (e.key.repeat) high |= 0x4000;
      intptr_t lp = MakeLParam(1, static_cast<int>(high));
      Push(out, window, down ? WM_KEYDOWN : WM_KEYUP, vk, lp);
      if (down) {
        int c = ControlCharOf(e.key.keysym.sym, static_cast<SDL_Keymod>(e.key.keysym.mod));
        // Follows its WM_KEYDOWN with the same key data; ordinary text comes through SDL_TEXTINPUT
        // instead.
        if (c) Push(out, window, WM_CHAR, c, lp);
      }
      break;
    }
    case SDL_QUIT:
      // Only an interrupt or a termination request gets here (closing the
      // last window does not quit by itself): the main window is asked to close.
      Push(out, MainWindow(), WM_CLOSE, 0, 0);
      break;
    case SDL_TEXTINPUT: {
      uint32_t window = WindowOfSdlId(e.text.windowID);
      std::string gbk = Utf8ToGbk(e.text.text);
      // A two-byte GBK character goes out as two WM_CHAR messages, lead byte first, so the
      // receiver has to join them. Reading the bytes as unsigned keeps those from 0x80 up from
      // turning negative.
      for (unsigned char c : gbk) Push(out, window, WM_CHAR, c, MakeLParam(1, 0));
      break;
    }
    default:
      break;
  }
}

}  // namespace plat
