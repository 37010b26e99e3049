#pragma once
// What a canvas needs to draw text and images into its own pixels. The
// engine's text renderer and software blitter live above the core, so a
// canvas reaches them through this interface; the paint module installs its
// painter as the default at start-up, and Create may name another one.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/image_types.h"
#include "engine/core/text_style.h"

// Where FitText wants a label drawn, and the style it chose for it.
struct CanvasFitResult {
  int32_t x = 0;
  int32_t y = 0;
  TextStyle style{};
};

// One image draw onto a 32-bit surface (bytes blue, green, red, alpha): the
// source rectangle of the frame block, resampled to width x height about
// the centre, turned by angle degrees, with opacity 0..1 and a matte colour.
struct CanvasImageDraw {
  double angle = 0.0;
  int32_t centreX = 0, centreY = 0;
  int32_t width = 0, height = 0;
  int32_t radius = 0;
  int32_t sourceX = 0, sourceY = 0, sourceWidth = 0, sourceHeight = 0;
  double opacity = 1.0;
  uint32_t matteColour = kNoColour;
};

class CanvasPainter {
 public:
  virtual ~CanvasPainter() = default;

  // Text, over the shared renderer. Lock and Unlock guard a drawing.
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
  virtual void GetStyle(TextStyle* out) const = 0;
  virtual void ApplyStyle(const TextStyle& style) = 0;
  virtual void DrawText(uint32_t* pixels, int32_t width, int32_t height, int32_t x, int32_t y,
                        std::string_view text) = 0;
  // The height the text needs at this width with the current style.
  virtual int32_t Measure(int32_t width, std::string_view text) = 0;
  // Whether the bytes between "<" and ">" are a tag, changing nothing.
  virtual bool IsTag(const char* body, size_t length) = 0;
  // Fits a short label into width x height (see the renderer's FitText);
  // may shorten text.
  virtual CanvasFitResult FitText(int32_t width, int32_t height, uint32_t* pixels, const TextStyle& style,
                                  std::string& text, int32_t marginX, int32_t marginY, int32_t size) = 0;

  // Images, over the software blitter: reads only inside the frame's blocks
  // and writes only inside the surface.
  virtual void DrawImage(uint32_t* pixels, int32_t width, int32_t height, uint32_t colourKey,
                         const ImageFrame& frame, const CanvasImageDraw& draw) = 0;
  // Takes the alpha off each of count pixels whose colour (blue, green, red;
  // alpha 0) is key, as a canvas keeps its key colour transparent.
  virtual void ClearKeyAlpha(uint32_t* pixels, size_t count, uint32_t key) = 0;
};

// The painter canvases use when Create names none; null until installed.
void SetDefaultCanvasPainter(CanvasPainter* painter);
CanvasPainter* DefaultCanvasPainter();
