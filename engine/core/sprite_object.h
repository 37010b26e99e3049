#pragma once
// The object that shows a frame of a cached image: tiles, buttons, icons and
// animations. It is created empty and gets its image through SetImage; when
// the cache frees or replaces the frame, the paint module rebinds the
// reference by its key before drawing.
#include <cstdint>

#include "engine/core/game_object.h"
#include "engine/core/image_types.h"

class SpriteObject : public GameObject {
 public:
  int GetType() const override { return 2; }
  ImageHandle* GetImage() override { return &image_; }

  // Takes the reference; with resize the object takes the image's size
  // (children linked for size are scaled). Invalidates.
  virtual void SetImage(const ImageInfo& info, int resize);
  virtual void SetMatteColour(uint32_t colour) { image_.SetMatteColour(colour); }

  void GetImageRef(ImageInfo& out) const { image_.GetRef(out); }
  int GetFrameCount() const { return image_.GetFrameCount(); }
  int GetCurrentFrame() const { return image_.GetCurrentFrame(); }
  uint32_t GetTotalDuration() const { return image_.GetTotalDuration(); }
  // n is taken as a signed 16-bit number.
  uint32_t GetFrameDelay(int n) const { return image_.GetFrameDelay(static_cast<int16_t>(n)); }
  // n is taken as an unsigned 16-bit number.
  uint32_t SetFrame(int n) { return image_.SetFrame(static_cast<uint16_t>(n)); }
  void FrameAtTime(uint32_t elapsed, int start) { image_.FrameAtTime(elapsed, start); }
  uint32_t NextFrame() { return image_.NextFrame(); }
  // Sum of the delays of frames from .. to - 1 (to wraps past the last frame
  // when it is below from).
  uint32_t DurationBetween(int from, int to) const { return ImageDurationBetween(image_, from, to); }

 private:
  ImageHandle image_;
};
