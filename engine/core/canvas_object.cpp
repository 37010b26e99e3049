/*
 * Draws in software into one block of 32-bit words, alpha in the top byte and blue in the lowest,
 * while colours come in with red lowest and are converted on the way. Create or ResizeImage
 * allocates the block, and SetBlock hands it to the frame that image_ refers to. Shapes write
 * words directly; images and text go through the painter, and image draws are followed by a pass
 * that takes the alpha from pixels in the key colour. Without a block, drawing leaves no pixels.
 * Writers mark the image changed, but only some of them also invalidate the object.
 */
#include "engine/core/canvas_object.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/engine_module.h"
#include "engine/core/game_core.h"
#include "platform/image_codec.h"
#include "platform/text.h"

namespace {

// Held but not owned: replacing it deletes nothing. Create reads it once, so a later change does
// not reach canvases that already have a painter.
CanvasPainter* g_defaultPainter = nullptr;

// truncate(value × 255) of a fraction, kept to 0..255.
uint8_t FractionByte(double value) {
  // The negated test also sends NaN to 0, which a plain comparison would let through to an
  // undefined cast. 0.5 gives 127.
  if (!(value > 0.0)) return 0;
  if (value >= 1.0) return 255;
  return static_cast<uint8_t>(value * 255.0);
}

// Swaps red and blue back and drops the alpha: 0xFF112233 becomes 0x00332211.
uint32_t ColourOfWord(uint32_t p) { return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16); }

int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Saturates instead of casting, since a cast of a double outside the int range is undefined. NaN
// fails the first test and gives INT32_MIN.
int TruncToInt(double v) {
  if (!(v > -2147483648.0)) return INT32_MIN;
  if (!(v < 2147483647.0)) return INT32_MAX;
  return static_cast<int>(v);
}

}  // namespace

void SetDefaultCanvasPainter(CanvasPainter* painter) { g_defaultPainter = painter; }
CanvasPainter* DefaultCanvasPainter() { return g_defaultPainter; }

// Copies one cell of a grid sheet into a frame of its own, whose pixels the caller must delete.
// Cells count from the left, row by row: with 4 per row and cells of 10 by 8, index 6 is row 1,
// column 2, and starts at byte 8 * 160 + 80 = 1360. Paletted frames are refused because the
// offsets assume four bytes a pixel.
bool CutGridFrame(ImageFrame& out, const ImageFrame& source, int index) {
  if (index < 0 || !source.pixels || (source.flags & IMAGE_PALETTED)) return false;
  const uint64_t w = source.width, h = source.height;
  const uint64_t g = std::max<uint32_t>(source.framesPerRow, 1);
  const uint64_t rowBytes = g * w * 4;
  const uint64_t start = (static_cast<uint64_t>(index) / g) * h * rowBytes + w * (index % g) * 4;
  if (w == 0 || h == 0) return false;
  // The last byte of the cell's last row must lie inside the block.
  if (start + (h - 1) * rowBytes + w * 4 > source.pixelBytes) return false;
  auto* block = new uint8_t[w * h * 4];
  for (uint64_t r = 0; r < h; ++r) std::memcpy(block + r * w * 4, source.pixels + start + r * rowBytes, w * 4);
  out = ImageFrame{};
  out.width = source.width;
  out.height = source.height;
  out.pixels = block;
  out.pixelBytes = static_cast<uint32_t>(w * h * 4);
  out.transparent = source.transparent;
  out.frameCount = 1;
  // The delays are not copied to the cell, so the flag that announces them must go too.
  out.flags = source.flags & ~static_cast<uint32_t>(IMAGE_DELAYS);
  out.hotSpotX = source.hotSpotX;
  out.hotSpotY = source.hotSpotY;
  out.framesPerRow = 1;
  return true;
}

CanvasObject::CanvasObject() = default;

CanvasObject::~CanvasObject() { ReleaseFrame(); }

// The members are emptied before the frame is given away, so nothing here still points at it. The
// paint module is asked first; a non-zero answer means it took the frame, otherwise the arrays and
// the frame are deleted here.
void CanvasObject::ReleaseFrame() {
  if (!frame_) return;
  ImageFrame* frame = frame_;
  frame_ = nullptr;
  pixels_ = nullptr;
  image_.SetRef(ImageInfo{});
  GameCore* core = GetCore();
  if (core && core->SendMessage(MODULE_PAINT, PM_FREE_IMAGE, reinterpret_cast<intptr_t>(frame), 0)) return;
  delete[] frame->delays;
  delete[] frame->palette;
  delete[] frame->pixels;
  delete frame;
}

// Gives a zeroed block, or null and false when a side or the total size is not allowed. It is
// allocated as bytes because the frame's pixels are later deleted as a byte array.
bool CanvasObject::NewBlock(int w, int h, uint32_t*& pixels) {
  pixels = nullptr;
  if (w < 1 || h < 1 || w > static_cast<int>(plat::kMaxImageSide) || h > static_cast<int>(plat::kMaxImageSide) ||
      !plat::ImageSizeAllowed(static_cast<uint64_t>(w), static_cast<uint64_t>(h), 1))
    return false;
  pixels = reinterpret_cast<uint32_t*>(new uint8_t[static_cast<size_t>(w) * static_cast<size_t>(h) * 4]());
  return true;
}

// Takes ownership of the block and deletes the previous one, unless it is handed the block it
// already has, as ResizeImage does for an unchanged size. A null block gives a frame of 0 by 0.
// The key returns to kNoColour, so a key from SetFrameKey lasts only until the next call.
void CanvasObject::SetBlock(uint32_t* pixels, int w, int h) {
  if (!frame_) frame_ = new ImageFrame();
  if (frame_->pixels != reinterpret_cast<uint8_t*>(pixels)) delete[] reinterpret_cast<uint8_t*>(frame_->pixels);
  frame_->serial = 1;
  frame_->width = static_cast<uint16_t>(pixels ? w : 0);
  frame_->height = static_cast<uint16_t>(pixels ? h : 0);
  frame_->pixels = reinterpret_cast<uint8_t*>(pixels);
  frame_->pixelBytes = pixels ? static_cast<uint32_t>(static_cast<uint64_t>(w) * h * 4) : 0;
  frame_->transparent = kNoColour;
  frame_->frameCount = 1;
  frame_->flags = IMAGE_TRANSPARENT | IMAGE_ALPHA;
  frame_->framesPerRow = 1;
  pixels_ = pixels;
  ImageInfo info;
  // Reading the reference first keeps its other fields, such as the matte, across a resize.
  image_.GetRef(info);
  info.serial = 1;
  info.frame = frame_;
  info.width = frame_->width;
  info.height = frame_->height;
  image_.SetRef(info);
}

// When the block cannot be made the canvas still gets its frame, of size zero, and the object
// keeps the requested size; the drawing methods then find no pixels and return.
void CanvasObject::Create(int width, int height, uint32_t fillColour, CanvasPainter* painter) {
  painter_ = painter ? painter : DefaultCanvasPainter();
  fillColour_ = fillColour;
  style_ = TextStyle{};
  style_.size = height / 2;
  style_.weight = 400;
  style_.wrap = 1;
  style_.alpha = 255;
  uint32_t* pixels = nullptr;
  NewBlock(width, height, pixels);
  SetBlock(pixels, width, height);
  // Starts from an empty record, unlike SetBlock, so nothing from an earlier image stays in the
  // reference.
  ImageInfo info;
  info.serial = 1;
  info.frame = frame_;
  info.width = frame_->width;
  info.height = frame_->height;
  image_.SetRef(info);  // matte none, key zero
  geo_.width = width;
  geo_.height = height;
  Clear();
  Invalidate();
}

// Red 0x0000FF becomes 0xFFFF0000; if it is also the key it becomes 0x00FF0000, invisible but with
// its colour bits intact.
uint32_t CanvasObject::MapColour(uint32_t colour, uint32_t transparent) {
  const uint32_t alpha = colour == transparent ? 0u : 0xFF000000u;
  return alpha | ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

// Right and bottom are exclusive, unlike in DrawRect: left -5 and right 3 fill columns 0 to 2.
void CanvasObject::FillRect(int left, int top, int right, int bottom) {
  if (!pixels_) return;
  left = std::clamp(left, 0, PixelWidth());
  top = std::clamp(top, 0, PixelHeight());
  // With left as the lower bound, a reversed rectangle becomes an empty span instead of a backward
  // fill.
  right = std::clamp(right, left, PixelWidth());
  bottom = std::clamp(bottom, top, PixelHeight());
  const uint32_t word = MapColour(fillColour_, frame_->transparent);
  for (int y = top; y < bottom; ++y) std::fill(Row(y) + left, Row(y) + right, word);
  image_.MarkChanged();
}

void CanvasObject::Clear() {
  if (!pixels_) return;
  // A fill in the key colour zeroes whole words, colour bits included, where MapColour would have
  // kept the colour under a zero alpha.
  if (frame_->transparent == fillColour_)
    std::memset(pixels_, 0, frame_->pixelBytes);
  else
    std::fill(pixels_, pixels_ + frame_->pixelBytes / 4, MapColour(fillColour_, frame_->transparent));
  image_.MarkChanged();
}

// Does not mark the image changed; the outline methods call this in a loop and mark once at the
// end.
void CanvasObject::SetPixel(int x, int y, uint32_t colour) {
  if (Inside(x, y)) Row(y)[x] = MapColour(colour, frame_->transparent);
}

// Replaces only the top byte, so the colour survives even at alpha 0. Like SetPixel, it leaves
// marking the change to the caller.
void CanvasObject::SetPixelAlpha(int x, int y, double alpha) {
  if (!Inside(x, y)) return;
  uint32_t& p = Row(y)[x];
  p = (p & 0x00FFFFFFu) | (static_cast<uint32_t>(FractionByte(alpha)) << 24);
}

// Each pass draws one ring further in: thickness 2 on a 10 by 10 block covers rows and columns 0,
// 1, 8 and 9.
void CanvasObject::DrawBorder(uint32_t colour, int thickness) {
  const int w = PixelWidth(), h = PixelHeight();
  // The limit keeps a huge thickness from looping long after the block is full.
  thickness = std::clamp(thickness, 0, std::max(w, h));
  for (int t = 0; t < thickness; ++t) {
    for (int x = 0; x < w; ++x) {
      SetPixel(x, t, colour);
      SetPixel(x, h - 1 - t, colour);
    }
    for (int y = 0; y < h; ++y) {
      SetPixel(t, y, colour);
      SetPixel(w - 1 - t, y, colour);
    }
  }
  image_.MarkChanged();
}

// Dots start at 0 on each side and skip every second pixel, so a width of 5 gets columns 0, 2 and
// 4. With an even width the last column is reached only by the vertical loop.
void CanvasObject::DrawDottedOutline(uint32_t colour) {
  const int w = PixelWidth(), h = PixelHeight();
  for (int x = 0; x < w; x += 2) {
    SetPixel(x, 0, colour);
    SetPixel(x, h - 1, colour);
  }
  for (int y = 0; y < h; y += 2) {
    SetPixel(0, y, colour);
    SetPixel(w - 1, y, colour);
  }
  image_.MarkChanged();
}

// Sloped lines step along the longer axis from its smaller end and truncate the other coordinate;
// an exact diagonal steps along y. The far end is left out: from (0,0) to (4,2) the points are
// (0,0), (1,0), (2,1) and (3,1).
void CanvasObject::DrawLine(int x1, int y1, int x2, int y2) {
  if (!pixels_) return;
  const uint32_t word = MapColour(style_.colour, frame_->transparent);
  const int64_t w = PixelWidth(), h = PixelHeight();
  // Widened before subtracting, because the difference of two ints can overflow an int.
  const int64_t dx = int64_t{x2} - x1, dy = int64_t{y2} - y1;
  if (dx == 0 || dy == 0) {
    // Straight lines: both ends included, cut to the block first.
    const int64_t left = std::max<int64_t>(std::min(x1, x2), 0), right = std::min<int64_t>(std::max(x1, x2), w - 1);
    const int64_t top = std::max<int64_t>(std::min(y1, y2), 0), bottom = std::min<int64_t>(std::max(y1, y2), h - 1);
    for (int64_t y = top; y <= bottom; ++y)
      for (int64_t x = left; x <= right; ++x) Row(static_cast<int>(y))[x] = word;
  } else if (std::llabs(dx) > std::llabs(dy)) {
    const int x0 = x1 < x2 ? x1 : x2;
    // Held as doubles so that yb - ya below cannot overflow either.
    const double ya = x1 < x2 ? y1 : y2, yb = x1 < x2 ? y2 : y1;
    const int64_t n = std::llabs(dx);
    // Only the steps whose x lies on the block are walked.
    const int64_t from = std::max<int64_t>(0, -int64_t{x0}), to = std::min<int64_t>(n, w - x0);
    for (int64_t j = from; j < to; ++j)
      Plot(static_cast<int>(x0 + j), TruncToInt(ya + static_cast<double>(j) * (yb - ya) / static_cast<double>(n)),
           word);
  } else {
    const int y0 = y1 < y2 ? y1 : y2;
    const double xa = y1 < y2 ? x1 : x2, xb = y1 < y2 ? x2 : x1;
    const int64_t n = std::llabs(dy);
    const int64_t from = std::max<int64_t>(0, -int64_t{y0}), to = std::min<int64_t>(n, h - y0);
    for (int64_t j = from; j < to; ++j)
      Plot(TruncToInt(xa + static_cast<double>(j) * (xb - xa) / static_cast<double>(n)), static_cast<int>(y0 + j),
           word);
  }
  image_.MarkChanged();
  Invalidate();
}

// Sorts the corners and pulls them onto the block, both ends inclusive. False means there is no
// block; the corners are then untouched and must not be used.
bool CanvasObject::ClampCorners(int& x1, int& y1, int& x2, int& y2) const {
  if (!pixels_) return false;
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  const int w = PixelWidth() - 1, h = PixelHeight() - 1;
  x1 = std::clamp(x1, 0, w);
  x2 = std::clamp(x2, 0, w);
  y1 = std::clamp(y1, 0, h);
  y2 = std::clamp(y2, 0, h);
  return true;
}

void CanvasObject::DrawRect(int x1, int y1, int x2, int y2, int filled) {
  // A rectangle one pixel wide or high draws nothing. This also drops one lying beside the block:
  // columns 20 to 30 on a width of 10 are clamped to 9 and 9.
  if (!ClampCorners(x1, y1, x2, y2) || x1 == x2 || y1 == y2) return;
  const uint32_t word = MapColour(style_.colour, frame_->transparent);
  if (filled) {
    // One row filled, the others copied from it.
    const size_t bytes = static_cast<size_t>(x2 - x1 + 1) * 4;
    std::fill(Row(y1) + x1, Row(y1) + x2 + 1, word);
    for (int y = y1 + 1; y <= y2; ++y) std::memcpy(Row(y) + x1, Row(y1) + x1, bytes);
  } else {
    std::fill(Row(y1) + x1, Row(y1) + x2 + 1, word);
    std::fill(Row(y2) + x1, Row(y2) + x2 + 1, word);
    for (int y = y1; y <= y2; ++y) Row(y)[x1] = Row(y)[x2] = word;
  }
  image_.MarkChanged();
  Invalidate();
}

// Opposite sides share their dot positions, counted from the clamped top left corner, so cutting a
// rectangle at the block's edge can shift its pattern.
void CanvasObject::DrawDottedRect(int x1, int y1, int x2, int y2) {
  if (!ClampCorners(x1, y1, x2, y2) || x1 == x2 || y1 == y2) return;
  const uint32_t word = MapColour(style_.colour, frame_->transparent);
  for (int x = x1; x <= x2; x += 2) Row(y1)[x] = Row(y2)[x] = word;
  for (int y = y1; y <= y2; y += 2) Row(y)[x1] = Row(y)[x2] = word;
  image_.MarkChanged();
  Invalidate();
}

// A width or height of 0 means the canvas's own, a negative one the image's own. The painter gets
// the target as a centre and a size: x 10 with width 5 is centred on 13.
void CanvasObject::DrawImage(const ImageInfo& info, int x, int y, int w, int h, double angle, double opacity) {
  if (!info.frame || !pixels_ || !painter_) return;
  if (w == 0) w = PixelWidth();
  if (w < 0) w = info.width;
  if (h == 0) h = PixelHeight();
  if (h < 0) h = info.height;
  CanvasImageDraw d;
  d.angle = angle;
  d.centreX = Clamp32(int64_t{x} + (int64_t{w} + 1) / 2);
  d.centreY = Clamp32(int64_t{y} + (int64_t{h} + 1) / 2);
  d.width = w;
  d.height = h;
  // Half the diagonal, the farthest a corner gets from the centre when rotated: 5 for a 6 by 8
  // target.
  if (w > 0 && h > 0) d.radius = TruncToInt(std::sqrt((w / 2.0) * (w / 2.0) + (h / 2.0) * (h / 2.0)));
  d.opacity = opacity;
  d.matteColour = info.matteColour;
  d.sourceX = info.sourceX;
  d.sourceWidth = info.width;
  d.sourceHeight = info.height;
  const ImageFrame& frame = *info.frame;
  // Grid sheets are cut to a single cell first. Other frames lie one below the other, so the
  // source row moves down instead: frame 3 of height 32 starts 96 rows further on.
  if (frame.framesPerRow > 1) {
    ImageFrame cell;
    if (!CutGridFrame(cell, frame, info.frameIndex)) return;
    d.sourceY = info.sourceY;
    painter_->DrawImage(pixels_, PixelWidth(), PixelHeight(), frame_->transparent, cell, d);
    // The cell belongs to this call, and the painter has finished with it by now.
    delete[] cell.pixels;
  } else {
    d.sourceY = static_cast<int32_t>(int64_t{info.sourceY} + int64_t{info.frameIndex} * frame.height);
    painter_->DrawImage(pixels_, PixelWidth(), PixelHeight(), frame_->transparent, frame, d);
  }
  // The image's own size was zero or negative too, so there is no target area to limit the pass
  // to, and the whole block is scanned.
  if (w <= 0 || h <= 0) {
    ClearColourKeyAlpha();
    return;
  }
  // Only the drawn pixels can have taken the key colour: the destination
  // (a pixel of margin for the centre's rounding), or the circle a rotated
  // image turns in.
  const int64_t reach = angle == 0.0 ? 0 : int64_t{d.radius} + 2;
  const int64_t left = angle == 0.0 ? int64_t{x} - 1 : int64_t{d.centreX} - reach;
  const int64_t top = angle == 0.0 ? int64_t{y} - 1 : int64_t{d.centreY} - reach;
  const int64_t right = angle == 0.0 ? int64_t{x} + w + 1 : int64_t{d.centreX} + reach;
  const int64_t bottom = angle == 0.0 ? int64_t{y} + h + 1 : int64_t{d.centreY} + reach;
  // An area wholly outside must stop here: ClampCorners would pull it onto the edge of the block,
  // and edge pixels would lose their alpha.
  if (right < 0 || bottom < 0 || left >= PixelWidth() || top >= PixelHeight()) {
    image_.MarkChanged();
    Invalidate();
    return;
  }
  ClearColourKeyAlphaIn(Clamp32(left), Clamp32(top), Clamp32(right), Clamp32(bottom));
}

// Caps keep their height and the middle fills the rest: caps of 10 in a height of 50 leave it 30
// rows from row 10. When the caps alone fill the height, each is squeezed into half of it and the
// middle is dropped.
void CanvasObject::DrawThreePart(const ImageInfo& top, const ImageInfo& middle, const ImageInfo& bottom) {
  const int c = TruncToInt(GetHeight());
  if (c <= 0) return;
  const int a = std::max(top.height, 0), b = std::max(bottom.height, 0);
  if (int64_t{c} > int64_t{a} + b) {
    // A cap of height 0 has to be skipped, because DrawImage would read the 0 as the full canvas
    // height. The test on half below has the same reason.
    if (a > 0) DrawImage(top, 0, 0, 0, a, 0.0, 1.0);
    DrawImage(middle, 0, a, 0, c - a - b, 0.0, 1.0);
    if (b > 0) DrawImage(bottom, 0, c - b, 0, b, 0.0, 1.0);
  } else {
    const int half = c / 2;
    if (half <= 0) return;
    DrawImage(top, 0, 0, 0, half, 0.0, 1.0);
    DrawImage(bottom, 0, c - half, 0, half, 0.0, 1.0);
  }
}

namespace {

// One three-slice draw along one axis: offset and length of the source part
// and the target position and length.
struct StripPart {
  int sourceOffset, sourceLength, at, length;
};

// The parts of a strip of an image `size` long (frame size F, end cap from
// the hot spot) drawn over c pixels. A cap that is zero or negative draws the
// whole image stretched.
std::vector<StripPart> StripParts(int size, int frameSize, int hotSpot, int c) {
  std::vector<StripPart> parts;
  if (c <= 0 || size <= 0 || size > 65535) return parts;
  const int cap = (size + 1) / 2 + hotSpot;
  if (cap <= 0) {
    parts.push_back({0, size, 0, c});
  } else if (int64_t{c} > 2 * int64_t{cap}) {
    parts.push_back({0, cap, 0, cap});
    if (frameSize - 2 * cap > 0) parts.push_back({cap, frameSize - 2 * cap, cap, c - 2 * cap});
    parts.push_back({size - cap, cap, c - cap, cap});
  } else {
    const int l = (c + 1) / 2;
    parts.push_back({0, l, 0, l});
    // The second half goes right below the first (for an odd c the first is
    // one row longer, so the last row is covered too).
    if (c - l > 0) parts.push_back({size - (c - l), c - l, l, c - l});
  }
  return parts;
}

}  // namespace

// The slice is chosen by moving the source row; DrawImage adds the offset of the current frame on
// top. The parts have lengths above zero, so only the width of 0 is read as the full canvas width.
void CanvasObject::DrawStripV(const ImageInfo& info) {
  if (!info.frame) return;
  for (const StripPart& p : StripParts(info.height, info.frame->height, info.frame->hotSpotY, TruncToInt(GetHeight()))) {
    ImageInfo part = info;
    part.sourceY = Clamp32(int64_t{info.sourceY} + p.sourceOffset);
    part.height = p.sourceLength;
    DrawImage(part, 0, p.at, 0, p.length, 0.0, 1.0);
  }
}

// The same slicing along x, with the cap taken from the horizontal hot spot and each part drawn at
// full canvas height.
void CanvasObject::DrawStripH(const ImageInfo& info) {
  if (!info.frame) return;
  for (const StripPart& p : StripParts(info.width, info.frame->width, info.frame->hotSpotX, TruncToInt(GetWidth()))) {
    ImageInfo part = info;
    part.sourceX = Clamp32(int64_t{info.sourceX} + p.sourceOffset);
    part.width = p.sourceLength;
    DrawImage(part, p.at, 0, p.length, 0, 0.0, 1.0);
  }
}

// Invisible pixels are left alone, since flipping their colour bits would serve nothing and could
// disturb the key colour under them.
void CanvasObject::InvertRect(int x1, int y1, int x2, int y2) {
  if (!ClampCorners(x1, y1, x2, y2)) return;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) {
      uint32_t& p = Row(y)[x];
      if (p >> 24) p ^= 0x00FFFFFFu;
    }
  // Inverting can produce the key colour, as black does when the key is white, so those pixels
  // must lose their alpha.
  ClearColourKeyAlpha();
}

// Sets the object's size and the block's size to the measured height but draws no text; what was
// on the canvas is scaled. Without a painter the height is 0 and the block stays as it was.
void CanvasObject::FitAndResize(const char* text, int width) {
  const int height = MeasureText(text, width);
  SetSize(width, height);
  ResizeImage(width, height);
}

// Scales by picking the nearest source pixel in steps of 1/1024, with 512 added for rounding. From
// 3 to 5 pixels the step is 512 and the columns read are 0, 1, 1, 2, 2. If no block can be made,
// the old picture stays.
void CanvasObject::ResizeImage(int w, int h) {
  if (w < 1 || h < 1) return;
  const int sw = PixelWidth(), sh = PixelHeight();
  if (pixels_ && sw == w && sh == h) {
    // The same size keeps its pixels, and its block.
    SetBlock(pixels_, w, h);
    image_.MarkChanged();
    Invalidate();
    return;
  }
  uint32_t* block = nullptr;
  if (!NewBlock(w, h, block)) return;
  if (pixels_) {
    const int64_t stepX = (sw < 2 || w < 2) ? 0 : (int64_t{sw - 1} * 1024) / (w - 1);
    const int64_t stepY = (sh < 2 || h < 2) ? 0 : (int64_t{sh - 1} * 1024) / (h - 1);
    for (int j = 0; j < h; ++j) {
      const int64_t sy = std::min<int64_t>((512 + j * stepY) >> 10, sh - 1);
      const uint32_t* from = Row(static_cast<int>(sy));
      uint32_t* to = block + static_cast<size_t>(j) * w;
      for (int i = 0; i < w; ++i) to[i] = from[std::min<int64_t>((512 + i * stepX) >> 10, sw - 1)];
      // The ends of a row take the ends of the source row.
      to[0] = from[0];
      // The step is rounded down, so a long row can end short: from 1000 to 2000 pixels the last
      // sample would be column 998, not 999.
      to[w - 1] = from[sw - 1];
    }
  }
  // Has to follow the copy, because it deletes the block the rows were read from.
  SetBlock(block, w, h);
  image_.MarkChanged();
  Invalidate();
}

// Compares colour bits only, so a key pixel is found whatever its alpha, and its colour is kept.
// The loop below does the work when there is no painter.
void CanvasObject::ClearKeyAlpha(uint32_t* pixels, size_t count) {
  const uint32_t key = MapColour(frame_->transparent, ~0u) & 0x00FFFFFFu;
  if (painter_) {
    painter_->ClearKeyAlpha(pixels, count, key);
    return;
  }
  for (uint32_t *p = pixels, *end = pixels + count; p != end; ++p)
    if ((*p & 0x00FFFFFFu) == key) *p &= 0x00FFFFFFu;
}

void CanvasObject::ClearColourKeyAlpha() {
  if (!pixels_) return;
  ClearKeyAlpha(pixels_, frame_->pixelBytes / 4);
  image_.MarkChanged();
  Invalidate();
}

void CanvasObject::ClearColourKeyAlphaIn(int x1, int y1, int x2, int y2) {
  if (!ClampCorners(x1, y1, x2, y2)) return;
  // Row by row, because the area is not contiguous in the block while ClearKeyAlpha takes one
  // unbroken run.
  for (int y = y1; y <= y2; ++y) ClearKeyAlpha(Row(y) + x1, static_cast<size_t>(x2 - x1 + 1));
  image_.MarkChanged();
  Invalidate();
}

// Blends visible pixels towards the colour by amount, from 0 to 1. The shift divides by 256 while
// the weights add up to 255, so results land slightly low: a channel of 200 at amount 0 becomes
// 199.
void CanvasObject::Tint(uint32_t colour, double amount) {
  if (!pixels_) return;
  const uint32_t k = FractionByte(amount);
  const uint32_t r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
  for (uint32_t *p = pixels_, *end = pixels_ + frame_->pixelBytes / 4; p != end; ++p) {
    if (!(*p >> 24)) continue;
    const uint32_t pb = ((*p & 0xFF) * (255 - k) + b * k) >> 8;
    const uint32_t pg = (((*p >> 8) & 0xFF) * (255 - k) + g * k) >> 8;
    const uint32_t pr = (((*p >> 16) & 0xFF) * (255 - k) + r * k) >> 8;
    *p = (*p & 0xFF000000u) | (pr << 16) | (pg << 8) | pb;
  }
  image_.MarkChanged();
}

// Hides pixels where the mask's alpha is exactly 0; partial alpha in the mask changes nothing. The
// mask frame must have the canvas's exact size.
void CanvasObject::MaskAlpha(const ImageInfo& info) {
  const ImageFrame* f = info.frame;
  if (!pixels_ || !f || !f->pixels || f->width != PixelWidth() || f->height != PixelHeight()) return;
  const bool paletted = f->flags & IMAGE_PALETTED;
  if (paletted && !(f->flags & IMAGE_ALPHA)) return;
  if (info.frameIndex < 0 || info.frameIndex >= f->frameCount) return;
  const uint64_t count = uint64_t{f->width} * f->height;
  const uint64_t unit = paletted ? 2 : 4;
  const uint64_t start = static_cast<uint64_t>(info.frameIndex) * count * unit;
  if (start + count * unit > f->pixelBytes) return;  // the current frame is not in the block
  // Alpha is the last byte of each unit, the second for paletted pixels and the fourth otherwise.
  // In a 32-bit mask of 10 by 10, frame 2 starts at 800 and its first alpha is at 803.
  const uint8_t* alpha = f->pixels + start + (unit - 1);
  for (uint64_t i = 0; i < count; ++i)
    if (!alpha[i * unit]) pixels_[i] &= 0x00FFFFFFu;
  image_.MarkChanged();
}

void CanvasObject::HalveBrightness() {
  if (!pixels_) return;
  for (uint32_t *p = pixels_, *end = pixels_ + frame_->pixelBytes / 4; p != end; ++p)
    if (*p >> 24) *p = (*p & 0xFF000000u) | ((*p >> 1) & 0x007F7F7Fu);
  image_.MarkChanged();
}

// Pixels already in this colour turn invisible at once, and later shapes in it are drawn
// invisible. Pixels hidden by the previous key do not come back.
void CanvasObject::SetFrameKey(uint32_t colour) {
  if (!frame_) return;
  frame_->transparent = colour;
  ClearColourKeyAlpha();
}

// Lines and rectangles use this colour too, but not its alpha.
void CanvasObject::SetTextColour(uint32_t colour, double alpha) {
  style_.colour = colour;
  style_.alpha = FractionByte(alpha);
}

void CanvasObject::SetFont(int size, int weight, const char* face) {
  style_.size = size;
  style_.weight = weight;
  std::memset(style_.face, 0, sizeof style_.face);
  if (face) {
    std::string_view f(face);
    // Cuts the name at a character boundary so that no two-byte character is split, leaving a zero
    // byte at the end.
    const size_t n = plat::GbkCutLength(f, sizeof style_.face - 1);
    std::memcpy(style_.face, f.data(), n);
  }
}

// A negative value leaves that setting as it is.
void CanvasObject::SetTextSpacing(int pitch, int rowSpace) {
  if (pitch >= 0) style_.pitch = pitch;
  if (rowSpace >= 0) style_.rowSpace = rowSpace;
}

void CanvasObject::SetTextMargins(int left, int right) {
  style_.leftMargin = left;
  style_.rightMargin = right;
}

// The painter may be shared with other canvases, so its style is saved and put back, all under its
// lock. The image is marked changed, but redrawing the object is left to the caller.
void CanvasObject::DrawText(int x, int y, const char* text) {
  if (!painter_ || !text) return;
  painter_->Lock();
  TextStyle saved{};
  painter_->GetStyle(&saved);
  painter_->ApplyStyle(style_);
  if (pixels_) painter_->DrawText(pixels_, PixelWidth(), PixelHeight(), x, y, text);
  painter_->ApplyStyle(saved);
  painter_->Unlock();
  image_.MarkChanged();
}

// An estimate from the style, not a measured width: at size 15 and pitch 1 a two-byte character
// counts 17 and a single byte 9.
int64_t CanvasObject::CharWidth(unsigned char lead) const {
  const int64_t size = style_.size, pitch = style_.pitch;
  return plat::IsGbkLead(lead) ? size + 2 * pitch : (size + 1) / 2 + pitch;
}

void CanvasObject::DrawCentredBytes(int cx, int cy, std::string_view text) {
  int64_t width = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    width += CharWidth(c);
    // The second byte of the pair is already counted in the width of the first.
    if (plat::IsGbkLead(c)) ++i;
  }
  // The view may not end in a zero byte, which DrawText needs.
  const std::string copy(text);
  DrawText(Clamp32(cx - width / 2), Clamp32(int64_t{cy} - style_.size / 2), copy.c_str());
}

void CanvasObject::DrawTextCentred(int cx, int cy, const char* text) {
  if (!text) return;
  DrawCentredBytes(cx, cy, text);
}

// Collects characters until the next would pass the right margin, then draws the line centred on
// the canvas. The margins only limit how much fits; they do not move the centre.
void CanvasObject::DrawTextWrapped(const char* text, int y) {
  if (!text) return;
  const std::string_view all(text);
  const int64_t size = style_.size, w = PixelWidth(), h = PixelHeight(), rowSpace = style_.rowSpace;
  const int64_t limit = w - style_.rightMargin;
  int64_t centre = int64_t{y} + size / 2;
  size_t pos = 0;
  auto drawLine = [&](std::string line, bool moreFollows) {
    // The last line that fits gets an ellipsis when more text follows.
    if (moreFollows && h - 2 * size - rowSpace < centre - size / 2 && line.size() > 2) {
      const size_t cut = line.size() - 3;
      // If cutting three bytes would split a two-byte character, one more byte is kept to complete
      // it and two dots replace the rest.
      if (plat::GbkCutLength(line, cut) == cut)
        line.replace(cut, 3, "...");
      else
        line.replace(cut + 1, 2, "..");
    }
    DrawCentredBytes(static_cast<int>(w / 2), Clamp32(centre), line);
    centre += size + rowSpace;
    return !(h - size < centre - size / 2);
  };
  std::string line;
  int64_t running = style_.leftMargin;
  while (pos < all.size()) {
    const auto c = static_cast<unsigned char>(all[pos]);
    size_t length = plat::IsGbkLead(c) && pos + 1 < all.size() ? 2 : 1;
    const int64_t advance = CharWidth(c);
    if (c == '<') {
      // The search stops after 255 bytes, and the painter decides whether the text between is a
      // tag. For "<b>" close is 1 and the length 3.
      const size_t close = all.substr(pos + 1, 255).find('>');
      if (close != std::string_view::npos && painter_ && painter_->IsTag(all.data() + pos + 1, close))
        length = close + 2;  // the whole tag stays in the line; only "<" counts
    }
    // The test for an empty line lets a character wider than the limit take a line of its own;
    // without it the loop would never move on.
    if (running + advance > limit && !line.empty()) {
      if (!drawLine(line, true)) return;
      line.clear();
      running = style_.leftMargin;
    }
    line.append(all.substr(pos, length));
    running += advance;
    pos += length;
  }
  if (!line.empty()) drawLine(line, false);
}

// The painter picks a style and position that suit the canvas. The fitted style replaces the
// current one, so later text and measurements use it as well.
void CanvasObject::RenderText(const char* text, int size, int marginX, int marginY) {
  if (!text || !painter_) return;
  std::string_view all(text);
  std::string copy(all.substr(0, plat::GbkCutLength(all, kRenderTextMax)));
  CanvasFitResult fit = painter_->FitText(PixelWidth(), PixelHeight(), pixels_, style_, copy, marginX, marginY, size);
  style_ = fit.style;
  DrawText(fit.x, fit.y, copy.c_str());
}

// Measures with this canvas's style and then restores the painter's own. A null text counts as
// empty.
int CanvasObject::MeasureText(const char* text, int width) {
  if (!painter_) return 0;
  TextStyle saved{};
  painter_->GetStyle(&saved);
  painter_->ApplyStyle(style_);
  const int height = painter_->Measure(width, text ? text : "");
  painter_->ApplyStyle(saved);
  return height;
}

// Outside the block the result is 0, the same as for a black pixel.
uint32_t CanvasObject::GetPixelRGB(int x, int y) const { return Inside(x, y) ? ColourOfWord(Row(y)[x]) : 0; }

int CanvasObject::GetPixelAlpha(int x, int y) const { return Inside(x, y) ? static_cast<int>(Row(y)[x] >> 24) : 0; }
