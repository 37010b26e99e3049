#pragma once
// The decoded image as the whole engine uses it, and the reference to a
// cached image that sprites and canvases hold. The paint module owns the
// cache of frames; the pps codec, the blitter, sprites and canvases all read
// and write this one record.
#include <cstdint>

#include "engine/core/resource_key.h"

enum ImageFrameFlags : uint32_t {
  IMAGE_TRANSPARENT = 0x1,   // has transparent pixels
  IMAGE_COLOUR_BLOCK = 0x2,  // pps image with a 32-byte colour block
  IMAGE_PALETTED = 0x4,
  IMAGE_ALPHA = 0x8,
  IMAGE_DELAYS = 0x10,       // has a delay table
  IMAGE_CHANGED = 0x200,
};

constexpr uint32_t kNoColour = 0xff00ff;  // COLORREF meaning transparent / no colour

struct ImageFrame {
  uint32_t serial = 0;  // given when cached; 0 outside the cache
  uint16_t width = 0;   // one frame
  uint16_t height = 0;
  // All frames, frame n starting at row n * height: 4 bytes a pixel (blue,
  // green, red, alpha), 1 (palette index) or 2 (palette index, alpha).
  uint8_t* pixels = nullptr;
  uint32_t pixelBytes = 0;
  // True colour: a COLORREF; paletted: the transparent index, 256 for none.
  uint32_t transparent = 0;
  uint16_t frameCount = 1;
  uint32_t flags = 0;
  uint8_t* palette = nullptr;  // entries of red, green, blue
  uint16_t paletteCount = 0;
  uint32_t* delays = nullptr;  // milliseconds per frame
  int16_t hotSpotX = 0;        // first half of a pps hot-spot word
  int16_t hotSpotY = 0;        // second half
  uint32_t framesPerRow = 1;
  uint32_t addedMs = 0;  // engine time at which the frame entered the cache
};

// The reference to a cached image. Valid while its serial equals the frame's.
struct ImageInfo {
  uint32_t serial = 0;
  ImageFrame* frame = nullptr;
  int32_t sourceX = 0;
  int32_t sourceY = 0;
  int32_t width = 0;  // one frame
  int32_t height = 0;
  int32_t frameIndex = 0;
  uint32_t matteColour = kNoColour;
  ResourceKey key;  // name + ".imge"

  bool IsValid() const { return frame && serial != 0 && frame->serial == serial; }
};
