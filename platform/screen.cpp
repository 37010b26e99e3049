/*
 * Reads the first display's size and usable area through SDL, with the environment's size tried
 * before it in both functions. On failure the outputs are left untouched.
 */
#include "platform/screen.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

namespace plat {

namespace {

bool SizeFromEnvironment(int* width, int* height) {
  const char* v = std::getenv("VONU_SCREEN_SIZE");
  int w = 0, h = 0;
  // Each side must be 1 to 65535: "1280x720" is taken, while "1280" or "0x720" counts as unset.
  if (!v || std::sscanf(v, "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0 || w > 65535 || h > 65535) return false;
  *width = w;
  *height = h;
  return true;
}

}  // namespace

bool GetScreenSize(int* width, int* height) {
  if (SizeFromEnvironment(width, height)) return true;
  // Tested after the environment, so a size given there needs no SDL video.
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0 || mode.w <= 0 || mode.h <= 0) return false;
  *width = mode.w;
  *height = mode.h;
  return true;
}

bool GetWorkArea(ScreenRect* out) {
  int w = 0, h = 0;
  if (SizeFromEnvironment(&w, &h)) {
    *out = {0, 0, w, h};
    return true;
  }
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
  SDL_Rect r;
  if (SDL_GetDisplayUsableBounds(0, &r) != 0 || r.w <= 0 || r.h <= 0) return false;
  *out = {r.x, r.y, r.w, r.h};
  return true;
}

}  // namespace plat
