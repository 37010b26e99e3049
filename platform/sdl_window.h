#pragma once
// The desktop window behind a registered window id, over SDL2 (SDL's dummy
// video driver when there is no display). The UI loop turns the SDL events
// of such a window into the window messages of its id: sizes, painting,
// focus, closing, mouse, keys and characters (GBK, one WM_CHAR per byte).
//
// Without a desktop (the dummy or offscreen driver) the window keeps what a
// window system would: its position, whether it is minimised (the size
// messages follow as from a desktop), how often it was raised and flashed,
// and where the mouse was last seen over it.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/message_queue.h"

struct SDL_Window;
union SDL_Event;

namespace plat {

enum SdlWindowFlags : unsigned {
  kWindowResizable = 0x1,
  kWindowHidden = 0x2,
  // No system caption or frame: the program draws its own chrome.
  kWindowBorderless = 0x4,
};

class SdlWindow {
 public:
  SdlWindow() = default;
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // Opens the desktop window for the window id (the UI thread must be set
  // up). The title is GBK. false when SDL cannot make the window.
  bool Create(uint32_t window, const std::string& titleGbk, int x, int y, int width, int height,
              unsigned flags = 0);
  void Destroy();
  bool IsOpen() const { return handle_ != nullptr; }
  SDL_Window* Handle() const { return handle_; }
  uint32_t Window() const { return window_; }

  void ClientSize(int* width, int* height) const;
  // Asks for a new client size; the size message follows through the UI loop.
  void SetClientSize(int width, int height);
  // The client area's top-left corner on the desktop; false without a window.
  bool Position(int* x, int* y) const;
  // Moves the window to (x, y) and gives its client area the size; the size
  // message follows through the UI loop when the size changed.
  void SetBounds(int x, int y, int width, int height);
  // Shows the window minimised; WM_SIZE with SIZE_MINIMIZED follows.
  void Minimize();
  // Shows a minimised (or maximised) window at its own size again.
  void Restore();
  bool IsMinimized() const;
  // Brings the window to the front of the desktop (and gives it the input focus).
  void Raise();
  // Flashes the window's taskbar entry once when it has not the focus;
  // false when nothing was flashed.
  bool Flash();
  // How often the window was raised and flashed (what a desktop would show).
  int RaiseCount() const { return raises_; }
  int FlashCount() const { return flashes_; }
  void SetTitle(const std::string& titleGbk);

 private:
  SDL_Window* handle_ = nullptr;
  uint32_t window_ = 0;
  // A window that SDL cannot minimise (no desktop) records it here.
  bool minimisedHere_ = false;
  int raises_ = 0;
  int flashes_ = 0;
};

// True when SDL's video runs on a desktop (not the dummy or offscreen
// driver, which have no window system).
bool HasDesktopVideo();

// The mouse pointer on the desktop. Without a desktop: the last mouse point
// seen over one of the program's windows, moved by that window's position;
// false when none was seen.
bool GetCursorScreenPos(int* x, int* y);
// Notes where the mouse was seen over a window (client coordinates); the
// UI loop notes every mouse event it translates.
void NoteCursorAt(uint32_t window, int x, int y);

// The desktop window of a window id, or nullptr.
SDL_Window* SdlWindowOf(uint32_t window);

// The application's main window (for flashing and message boxes).
void SetMainWindow(uint32_t window);
uint32_t MainWindow();

// True when the window has the keyboard focus of the desktop.
bool HasDesktopFocus(uint32_t window);
// SdlWindow::Flash of the window of a window id; false when nothing was
// flashed.
bool FlashWindowOnce(uint32_t window);

// Mouse capture and keyboard focus as the program's windows see them.
void SetCapture(uint32_t window);
void ReleaseCapture();
uint32_t GetCapture();
void SetFocus(uint32_t window);
uint32_t GetFocus();

// The virtual-key code of an SDL key code (0 when it has none).
uint32_t VirtualKeyOf(int sdlKey);

// Appends the window messages an SDL event stands for.
void TranslateSdlEvent(const SDL_Event& event, std::vector<Message>& out);

}  // namespace plat
