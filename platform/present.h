#pragma once
// Showing a 32-bit back buffer: pixels are words 0xAARRGGBB (bytes blue,
// green, red, alpha), rows top-down without padding. A target receives the
// whole buffer and the rectangles that changed; only those are copied.
//
// Two targets: the desktop window of a window id (its SDL window surface,
// converted when the surface is not ARGB8888 / RGB888), and a memory surface
// that keeps a copy of what was presented, for headless runs and tests.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace plat {

// Left and top inside, right and bottom outside.
struct PresentRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// The rectangle cut to 0..width, 0..height (empty rectangles stay empty,
// with right >= left and bottom >= top).
PresentRect ClampPresentRect(const PresentRect& r, int width, int height);

class PresentTarget {
 public:
  virtual ~PresentTarget() = default;
  // Shows the given rectangles of the buffer (width x height pixels); a null
  // list or a count of 0 shows the whole buffer. Rectangles are clamped to the
  // buffer. False when nothing could be shown.
  virtual bool Present(const uint32_t* pixels, int width, int height, const PresentRect* rects,
                       size_t count) = 0;
  // Shows the last presented picture again (the window was exposed).
  virtual bool Repaint() = 0;
};

// Keeps what was presented in its own buffer, which follows the size of the
// presented buffer (new areas are zero).
class MemoryPresentTarget : public PresentTarget {
 public:
  bool Present(const uint32_t* pixels, int width, int height, const PresentRect* rects,
               size_t count) override;
  bool Repaint() override { ++repaints_; return true; }

  int Width() const { return width_; }
  int Height() const { return height_; }
  const std::vector<uint32_t>& Pixels() const { return pixels_; }
  // 0 outside the surface.
  uint32_t Pixel(int x, int y) const;
  // How often Present ran, and the clamped rectangles of the last one.
  int PresentCount() const { return presents_; }
  int RepaintCount() const { return repaints_; }
  const std::vector<PresentRect>& LastRects() const { return lastRects_; }

 private:
  int width_ = 0, height_ = 0;
  std::vector<uint32_t> pixels_;
  std::vector<PresentRect> lastRects_;
  int presents_ = 0;
  int repaints_ = 0;
};

// The SDL window of a window id, looked up at each present (false while the
// window has no desktop window).
class WindowPresentTarget : public PresentTarget {
 public:
  explicit WindowPresentTarget(uint32_t window) : window_(window) {}
  bool Present(const uint32_t* pixels, int width, int height, const PresentRect* rects,
               size_t count) override;
  bool Repaint() override;

 private:
  uint32_t window_;
};

// The window's target when the window id has an SDL window, else a memory
// surface.
std::unique_ptr<PresentTarget> MakePresentTarget(uint32_t window);

}  // namespace plat
