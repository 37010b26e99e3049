/*
 * Hands SDL a one-pixel text input rectangle once a window has keyboard focus.
 */
#include "platform/ime.h"

#include <SDL.h>

namespace plat {

void SetImePosition(int x, int y) {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  if (!SDL_GetKeyboardFocus()) return;
  SDL_Rect rect{x, y, 1, 1};
  SDL_SetTextInputRect(&rect);
}

}  // namespace plat
