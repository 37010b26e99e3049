/*
 * Answers both queries from SDL's current state when called, not from queued events.
 */
#include "platform/input_translate.h"

#include <SDL.h>

#include "platform/sdl_window.h"

namespace plat {

bool PointerInWindow(uint32_t window) {
  SDL_Window* sdl = SdlWindowOf(window);
  if (!sdl) return false;
  int px = 0, py = 0;
  SDL_GetGlobalMouseState(&px, &py);
  int x = 0, y = 0, w = 0, h = 0;
  SDL_GetWindowPosition(sdl, &x, &y);
  SDL_GetWindowSize(sdl, &w, &h);
  int top = 0, left = 0, bottom = 0, right = 0;
  // SDL's window position and size exclude the frame, so the borders widen the rectangle. If they
  // can't be read, the client area alone is tested.
  if (SDL_GetWindowBordersSize(sdl, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
  // Left and top inclusive, right and bottom exclusive.
  return px >= x - left && px < x + w + right && py >= y - top && py < y + h + bottom;
}

bool ControlKeyHeld() { return (SDL_GetModState() & KMOD_CTRL) != 0; }

}  // namespace plat
