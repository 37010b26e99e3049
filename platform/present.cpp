/*
 * Copies the changed rectangles of a 32-bit back buffer to a window's SDL surface or to a memory
 * copy. Both targets pass their rectangles through RectsToCopy, which clamps them, so the copy
 * loops need no bounds checks of their own. MakePresentTarget picks the target; the window one
 * finds its SDL window and surface anew at each call.
 */
#include "platform/present.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/sdl_window.h"

namespace plat {

// Right and bottom are clamped from the already clamped left and top, so a reversed rectangle
// becomes empty instead of negative. In 640x480, {-5, 10, 700, 5} becomes {0, 10, 640, 10}.
PresentRect ClampPresentRect(const PresentRect& r, int width, int height) {
  PresentRect c;
  c.left = std::clamp(r.left, 0, std::max(width, 0));
  c.top = std::clamp(r.top, 0, std::max(height, 0));
  c.right = std::clamp(r.right, c.left, std::max(width, c.left));
  c.bottom = std::clamp(r.bottom, c.top, std::max(height, c.top));
  return c;
}

namespace {

// The rectangles to copy: the clamped list, or the whole buffer.
std::vector<PresentRect> RectsToCopy(int width, int height, const PresentRect* rects, size_t count) {
  std::vector<PresentRect> out;
  if (!rects || count == 0) {
    out.push_back({0, 0, width, height});
    return out;
  }
  out.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    PresentRect c = ClampPresentRect(rects[i], width, height);
    // Empty results are dropped, so the list can be empty even when count was not 0.
    if (c.right > c.left && c.bottom > c.top) out.push_back(c);
  }
  return out;
}

}  // namespace

bool MemoryPresentTarget::Present(const uint32_t* pixels, int width, int height, const PresentRect* rects,
                                  size_t count) {
  if (!pixels || width <= 0 || height <= 0) return false;
  // A change of size clears the whole copy, so after it a partial present leaves zeros outside its
  // rectangles.
  if (width != width_ || height != height_) {
    width_ = width;
    height_ = height;
    pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  }
  lastRects_ = RectsToCopy(width, height, rects, count);
  for (const PresentRect& r : lastRects_)
    for (int y = r.top; y < r.bottom; ++y) {
      // Both buffers have the same width, so one pixel offset serves both: at width 640, row 2 and
      // left 10 give 1290.
      const size_t at = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(r.left);
      std::memcpy(&pixels_[at], pixels + at, static_cast<size_t>(r.right - r.left) * 4);
    }
  ++presents_;
  return true;
}

uint32_t MemoryPresentTarget::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

bool WindowPresentTarget::Present(const uint32_t* pixels, int width, int height, const PresentRect* rects,
                                  size_t count) {
  SDL_Window* window = SdlWindowOf(window_);
  if (!window || !pixels || width <= 0 || height <= 0) return false;
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (!surface) return false;
  // The window may be smaller or larger than the buffer for a moment while it
  // is resized: copy only what both hold.
  const int w = std::min(width, surface->w), h = std::min(height, surface->h);
  // Clamping uses the shared size, but source rows below still step by the full buffer width. An
  // 800x600 buffer on a 640x480 surface copies 640 pixels per row and advances 800.
  std::vector<PresentRect> list = RectsToCopy(w, h, rects, count);
  // Nothing visible changed, which counts as success and leaves the window alone.
  if (list.empty()) return true;
  const bool locked = SDL_MUSTLOCK(surface);
  if (locked && SDL_LockSurface(surface) != 0) return false;
  const uint32_t format = surface->format->format;
  // RGB888 in SDL2 is also a 32-bit word with the same colour positions and an unused top byte, so
  // rows can be copied unconverted.
  const bool direct = format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888;
  std::vector<SDL_Rect> sdlRects;
  sdlRects.reserve(list.size());
  for (const PresentRect& r : list) {
    const int rw = r.right - r.left, rh = r.bottom - r.top;
    const uint32_t* from = pixels + static_cast<size_t>(r.top) * width + r.left;
    // Surface rows are pitch bytes apart, which may exceed width times pixel size, so the target
    // is addressed in bytes.
    auto* to = static_cast<uint8_t*>(surface->pixels) + static_cast<size_t>(r.top) * surface->pitch +
               static_cast<size_t>(r.left) * surface->format->BytesPerPixel;
    if (direct) {
      for (int y = 0; y < rh; ++y)
        std::memcpy(to + static_cast<size_t>(y) * surface->pitch, from + static_cast<size_t>(y) * width,
                    static_cast<size_t>(rw) * 4);
    } else {
      SDL_ConvertPixels(rw, rh, SDL_PIXELFORMAT_ARGB8888, from, width * 4, format, to, surface->pitch);
    }
    sdlRects.push_back({r.left, r.top, rw, rh});
  }
  if (locked) SDL_UnlockSurface(surface);
  return SDL_UpdateWindowSurfaceRects(window, sdlRects.data(), static_cast<int>(sdlRects.size())) == 0;
}

// The target keeps no pixels itself; this pushes the window surface again with what it already
// holds.
bool WindowPresentTarget::Repaint() {
  SDL_Window* window = SdlWindowOf(window_);
  return window && SDL_UpdateWindowSurface(window) == 0;
}

// The choice is made once: an id without an SDL window now gets a memory target, which stays one
// even if a window appears later.
std::unique_ptr<PresentTarget> MakePresentTarget(uint32_t window) {
  if (window && SdlWindowOf(window)) return std::make_unique<WindowPresentTarget>(window);
  return std::make_unique<MemoryPresentTarget>();
}

}  // namespace plat
