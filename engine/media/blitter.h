#pragma once
// The software blitter: draws one rectangle of one frame of an ImageFrame
// onto a 32-bit pixel surface in memory, resampled to the drawn size,
// rotated about its centre, clipped, with opacity and a matte colour, from
// true-colour or paletted pixels. It is the only pixel path for images: the
// paint module draws every visible object and the background with it, and
// canvases draw images into their own pixels with it.
//
// All per-pixel work is integer: 8-bit blends take weights that add up to 255
// and divide by 256 (a shift), positions are 10-bit or 16.16 fixed point.
// Floating point is used once per draw, for the angle, the radius and the
// opacity.
#include <cstdint>

#include "engine/core/image_types.h"

// A rectangle: left and top inside, right and bottom outside.
struct BlitRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

// The target: 32-bit pixels stored as the bytes blue, green, red, alpha (the
// word 0xAARRGGBB), rows top-down without padding.
struct BlitSurface {
  uint32_t* pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  // The target's own transparent colour (a canvas's colour key); carried for
  // the owner, not read by the blitter.
  uint32_t colourKey = kNoColour;
};

// Object flag bits the blitter reads.
enum BlitFlags : uint32_t {
  BLIT_CLIP = 0x2,            // clip to the descriptor's clip rectangle
  BLIT_OVER_OPAQUE = 0x8,     // paint only over destination pixels of alpha 255, keep their alpha
  BLIT_SMOOTH_ROTATE = 0x20,  // bilinear rotation, 16.16 fixed point
  BLIT_INVERT = 0x800,        // invert the destination where the image is opaque
  BLIT_SMOOTH_SCALE = 0x4000, // bilinear resampling of true-colour images
};

// One draw.
struct DrawDescriptor {
  double angle = 0.0;  // degrees; positive turns counter-clockwise on the screen
  int32_t centreX = 0;  // centre of the drawn image on the surface
  int32_t centreY = 0;
  int32_t worldX = 0;  // the same centre before the view offset (clip rule only)
  int32_t worldY = 0;
  int32_t width = 0;  // drawn size; the source is resampled to it
  int32_t height = 0;
  int32_t radius = 0;  // half the diagonal of the drawn size; 0 = not known yet
  uint32_t flags = 0;
  BlitRect clip;  // with BLIT_CLIP
};

// Half the diagonal of a drawn size, truncated: trunc(sqrt((w/2)^2 + (h/2)^2))
// with real halves; 0 unless both are above 0.
int32_t DrawRadius(int32_t width, int32_t height);

// The surface rectangle a draw may cover: the square of the radius around
// the centre when the angle is not exactly 0 (the radius is computed and
// stored when not above 0), else the drawn rectangle whose top-left corner is
// the centre less (size + 1) / 2.
BlitRect DrawBounds(DrawDescriptor& descriptor);

// The descriptor's clip rectangle moved by (worldX - centreX, worldY -
// centreY) and cut to the surface.
BlitRect DrawClipRect(const BlitSurface& surface, const DrawDescriptor& descriptor);

// The smooth-rotation blend of one sample into one destination pixel, with
// opacity byte k: c = (a * k) >> 8; over a destination of alpha d != 0 the
// channels become (t * (255 - c) + s * c) >> 8 and alpha max(c, d); over
// alpha 0 the sample's channels with alpha c.
uint32_t BlendPixel(uint32_t destination, uint32_t source, uint8_t opacity);

// Takes the alpha off each of n pixels whose colour (blue, green, red) is
// key: what a canvas does after a draw so that its key colour stays
// transparent.
void ClearKeyAlphaRow(uint32_t* row, int64_t n, uint32_t key);

// Draws the source rectangle (x, y, width, height in the frame block's pixel
// grid, where frame n occupies rows n * frame height onwards) of frame onto
// the surface as the descriptor says, with opacity 0..1 and a matte colour
// (COLORREF; kNoColour for none). May store the radius into the descriptor.
// Whatever the arguments, it reads only inside the frame's pixel block and
// palette and writes only inside the surface.
void BlitImage(const BlitSurface& surface, DrawDescriptor& descriptor, const ImageFrame& frame,
               int32_t sourceX, int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight,
               double opacity, uint32_t matteColour);
