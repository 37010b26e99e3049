/*
 * Reads single pixels of an image and steps through its frames. The pixel queries go through
 * PixelAt, which turns frame and coordinates into an index, checks it against the pixel block and
 * reports the pixel size that tells the caller how to decode the bytes. The current frame index
 * belongs to the handle, the change flag to the ImageFrame it points to.
 */
#include "engine/core/image_types.h"

long ImageHandle::PixelIndex(int f, int x, int y) const {
  const ImageFrame* fr = info_.frame;
  if (!fr || !fr->pixels || x < 0 || y < 0 || x >= fr->width || y >= fr->height) return -1;
  if (f < 0) f = 0;
  if (fr->frameCount > 0) f %= fr->frameCount;  // a damaged count of 0 reads frame 0
  long W = fr->width, H = fr->height;
  long index;
  // Frames sit side by side, framesPerRow to a row. With 4 per row, 10 x 8 frames, f = 5 and (3,
  // 2): ((1 * 8 + 2) * 4 + 1) * 10 + 3 = 413.
  if (fr->framesPerRow > 1) {
    long n = fr->framesPerRow;
    index = (((f / n) * H + y) * n + (f % n)) * W + x;
  } else {
    index = (static_cast<long>(f) * H + y) * W + x;
  }
  return index;
}

namespace {
// Bytes a pixel takes in a frame's block.
int PixelSize(const ImageFrame& f) {
  if (f.framesPerRow > 1 || !(f.flags & IMAGE_PALETTED)) return 4;
  return (f.flags & IMAGE_ALPHA) ? 2 : 1;
}
}  // namespace

const uint8_t* ImageHandle::PixelAt(int x, int y, int& size) const {
  long i = PixelIndex(info_.frameIndex, x, y);
  if (i < 0) return nullptr;
  size = PixelSize(*info_.frame);
  // Tests the pixel's end, not its start: index 413 at 4 bytes needs a block of 1656 bytes.
  if (static_cast<unsigned long>((i + 1) * size) > info_.frame->pixelBytes) return nullptr;
  return info_.frame->pixels + i * size;
}

bool ImageHandle::IsOpaqueAt(int x, int y) const {
  const ImageFrame* fr = info_.frame;
  if (!fr || x < 0 || y < 0 || x >= info_.width || y >= info_.height) return false;
  int size = 0;
  // x and y count from the handle's source corner here, while GetPixelRGB and GetPixelAlpha take
  // frame coordinates.
  const uint8_t* p = PixelAt(x + info_.sourceX, y + info_.sourceY, size);
  if (!p) return false;
  if (size == 4) return p[3] != 0;
  if (size == 2) return p[0] != fr->transparent && p[1] != 0;
  return p[0] != fr->transparent;
}

uint32_t ImageHandle::GetPixelRGB(int x, int y) const {
  const ImageFrame* fr = info_.frame;
  int size = 0;
  const uint8_t* p = PixelAt(x, y, size);
  if (!p) return 0;
  // Bytes 0 and 2 change places to match the palette branch: pixel bytes 10, 20, 30 and a palette
  // entry 30, 20, 10 both give 0x0A141E.
  if (size == 4) return p[2] | (p[1] << 8) | (p[0] << 16);
  if (!fr->palette || p[0] >= fr->paletteCount) return 0;
  const uint8_t* e = fr->palette + p[0] * 3;
  return e[0] | (e[1] << 8) | (e[2] << 16);
}

int ImageHandle::GetPixelAlpha(int x, int y) const {
  const ImageFrame* fr = info_.frame;
  int size = 0;
  const uint8_t* p = PixelAt(x, y, size);
  if (!p) return 0;
  if (size == 4) return p[3];
  if (size == 2) return p[1];
  return p[0] == fr->transparent ? 0 : 255;
}

void ImageHandle::MarkChanged() {
  if (info_.frame) info_.frame->flags |= IMAGE_CHANGED;
}

void ImageHandle::ClearChanged() {
  if (info_.frame) info_.frame->flags &= ~static_cast<uint32_t>(IMAGE_CHANGED);
}

uint32_t ImageHandle::GetFrameDelay(int n) const {
  const ImageFrame* fr = info_.frame;
  if (!fr || !fr->delays || fr->frameCount == 0) return 0;
  return fr->delays[static_cast<unsigned>(n) % fr->frameCount];
}

uint32_t ImageHandle::GetTotalDuration() const {
  const ImageFrame* fr = info_.frame;
  if (!fr || !fr->delays) return 0;
  uint32_t total = 0;
  for (int k = 0; k < fr->frameCount; ++k) total += fr->delays[k];
  return total;
}

uint32_t ImageHandle::SetFrame(int n) {
  const ImageFrame* fr = info_.frame;
  if (!fr || fr->frameCount <= 1) return 0;
  int index = static_cast<int>(static_cast<unsigned>(n) % fr->frameCount);
  if (index != info_.frameIndex) {
    info_.frameIndex = index;
    MarkChanged();
  }
  return GetFrameDelay(index);
}

// Unlike SetFrame, this leaves IMAGE_CHANGED as it is.
uint32_t ImageHandle::NextFrame() {
  const ImageFrame* fr = info_.frame;
  if (!fr || fr->frameCount <= 1) return 0;
  info_.frameIndex = (info_.frameIndex + 1) % fr->frameCount;
  return GetFrameDelay(info_.frameIndex);
}

// Adds up delays from start and picks the first frame that ends after elapsed. With delays 100,
// 50, 200, start 1 and elapsed 400, the time wraps to 50; frame 1 ends at 50, so frame 2 is
// chosen. If all delays are 0, the frame stays.
void ImageHandle::FrameAtTime(uint32_t elapsed, int start) {
  const ImageFrame* fr = info_.frame;
  if (!fr || fr->frameCount <= 1 || !fr->delays) return;
  uint32_t total = GetTotalDuration();
  if (total > 0) elapsed %= total;
  uint32_t sum = 0;
  int count = fr->frameCount;
  for (int i = 0; i < count; ++i) {
    int k = static_cast<int>((static_cast<unsigned>(start) + i) % count);
    sum += fr->delays[k];
    if (elapsed < sum) {
      if (k != info_.frameIndex) SetFrame(k);
      return;
    }
  }
}

uint32_t ImageDurationBetween(const ImageHandle& image, int from, int to) {
  // The frame at to is not counted. With 4 frames, 3 to 1 becomes 3 to 5 and adds the delays of
  // frames 3 and 0; equal ends give 0.
  if (to < from) to += image.GetFrameCount();
  uint32_t sum = 0;
  for (int k = from; k < to; ++k) sum += image.GetFrameDelay(static_cast<uint16_t>(k));
  return sum;
}
