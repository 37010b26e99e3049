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

// What an engine object offers to be drawn and hit-tested with.
class ImageHandleBase {
 public:
  virtual ~ImageHandleBase() = default;
  virtual bool IsEmpty() const = 0;
  virtual bool IsOpaqueAt(int x, int y) const = 0;
  virtual int GetWidth() const = 0;
  virtual int GetHeight() const = 0;
  virtual bool IsValid() const { return true; }
};

// Which image, which frame and which part of it an object shows. The handle
// never owns the frame: cached frames belong to the paint module's cache, a
// canvas's frame to the canvas.
class ImageHandle : public ImageHandleBase {
 public:
  bool IsEmpty() const override { return false; }
  // Opaque at (x, y) of the referenced part of the current frame.
  bool IsOpaqueAt(int x, int y) const override;
  int GetWidth() const override { return info_.width; }
  int GetHeight() const override { return info_.height; }
  bool IsValid() const override { return info_.IsValid(); }

  virtual void SetRef(const ImageInfo& info) { info_ = info; }
  virtual void GetRef(ImageInfo& out) const { out = info_; }
  const ImageInfo& Ref() const { return info_; }
  virtual ImageFrame* GetFrameSet() const { return info_.frame; }
  virtual void SetFrameSet(ImageFrame* frame) { info_.frame = frame; }
  virtual void MarkChanged();
  virtual void ClearChanged();
  virtual uint32_t GetColourKey() const { return info_.frame ? info_.frame->transparent : kNoColour; }
  virtual int GetSourceX() const { return info_.sourceX; }
  virtual int GetSourceY() const { return info_.sourceY; }
  virtual uint32_t GetFrameDelay(int n) const;
  virtual uint32_t GetTotalDuration() const;
  virtual int GetCurrentFrame() const { return info_.frameIndex; }
  virtual uint32_t GetMatteColour() const { return info_.matteColour; }
  virtual int GetHotSpotX() const { return info_.frame ? info_.frame->hotSpotX : 0; }
  virtual int GetHotSpotY() const { return info_.frame ? info_.frame->hotSpotY : 0; }
  // COLORREF and alpha of frame point (x, y) of the current frame, without
  // the source offset; 0 outside the frame.
  virtual uint32_t GetPixelRGB(int x, int y) const;
  virtual int GetPixelAlpha(int x, int y) const;
  virtual int GetFrameCount() const { return info_.frame ? info_.frame->frameCount : 0; }
  virtual void GetKey(ResourceKey& out) const { out = info_.key; }
  virtual uint32_t GetSerial() const { return info_.serial; }
  virtual void SetSize(int w, int h) {
    info_.width = w;
    info_.height = h;
  }
  // frameIndex = n mod frameCount; marks the frame changed when the index
  // moves. Returns the delay of the new current frame (0 without frames).
  virtual uint32_t SetFrame(int n);
  // Shows the frame that is on screen `elapsed` ms after frame `start` began.
  virtual void FrameAtTime(uint32_t elapsed, int start);
  virtual uint32_t NextFrame();
  virtual void SetMatteColour(uint32_t colour) { info_.matteColour = colour; }

 private:
  // Byte offset of frame point (x, y) of frame f, or -1 outside the block.
  long PixelIndex(int f, int x, int y) const;
  // The bytes of frame point (x, y) of the current frame and their count,
  // or null outside the frame or the block.
  const uint8_t* PixelAt(int x, int y, int& size) const;
  ImageInfo info_;
};

// Sum of the delays of frames from .. to - 1 (to wraps past the last frame
// when it is below from); 0 when from equals to.
uint32_t ImageDurationBetween(const ImageHandle& image, int from, int to);
