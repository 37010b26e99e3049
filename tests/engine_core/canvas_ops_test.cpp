// Canvas drawing: every operation on its own pixel block, clipping of
// rectangles, lines and points outside the canvas, and the text and image
// draws that go through the painter.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/canvas_object.h"

namespace {

// Records what a canvas asks of the renderer and the blitter.
class FakePainter : public CanvasPainter {
 public:
  // The depth is counted so that DrawText can check that it runs under exactly one lock, neither
  // outside it nor nested.
  void Lock() override { log.push_back("lock"); ++locks; }
  void Unlock() override { log.push_back("unlock"); --locks; }
  // There is one current style for the whole painter, as the renderer has. A canvas that applies
  // its own and doesn't put the old one back is noticed through it.
  void GetStyle(TextStyle* out) const override { *out = style; }
  void ApplyStyle(const TextStyle& s) override { style = s; }
  void DrawText(uint32_t* pixels, int32_t width, int32_t height, int32_t x, int32_t y,
                std::string_view text) override {
    log.push_back("text " + std::to_string(x) + "," + std::to_string(y) + " " + std::string(text));
    drawnWith.push_back(style);
    // Marks the drawn point so that tests see the canvas pixels were used.
    if (x >= 0 && y >= 0 && x < width && y < height) pixels[y * width + x] = 0xFF010203;
    EXPECT_EQ(locks, 1);
  }
  // The result mixes both arguments, so a test can tell that the text and the width both arrived:
  // "abc" at width 30 gives 30 + 2.
  int32_t Measure(int32_t width, std::string_view text) override {
    measuredWith = style;
    return static_cast<int32_t>(text.size()) * 10 + width % 7;
  }
  // Only "b" counts as a tag, so "<b>" is markup and "<x>" is three ordinary characters in the
  // wrapping tests.
  bool IsTag(const char* body, size_t length) override { return std::string(body, length) == "b"; }
  CanvasFitResult FitText(int32_t width, int32_t height, uint32_t*, const TextStyle& s, std::string& text,
                          int32_t, int32_t, int32_t size) override {
    // The text is recorded before it is cut to four bytes below, so tests can check both what came
    // in and what is drawn afterwards.
    fitText = text;
    CanvasFitResult r;
    r.x = 2;
    r.y = 3;
    r.style = s;
    r.style.size = size ? size : height / 2;
    text = text.substr(0, 4);
    return r;
  }
  // The comparison ignores alpha, and a match loses only its alpha byte. The key must have the
  // byte order of the pixels, not that of a COLORREF.
  void ClearKeyAlpha(uint32_t* pixels, size_t count, uint32_t key) override {
    for (size_t k = 0; k < count; ++k)
      if ((pixels[k] & 0x00FFFFFFu) == key) pixels[k] &= 0x00FFFFFFu;
  }
  void DrawImage(uint32_t*, int32_t width, int32_t height, uint32_t colourKey, const ImageFrame& frame,
                 const CanvasImageDraw& d) override {
    draws.push_back(d);
    surfaces.push_back({width, height, static_cast<int32_t>(colourKey)});
    frameHeights.push_back(frame.height);
  }

  TextStyle style{};
  TextStyle measuredWith{};
  std::vector<TextStyle> drawnWith;
  std::vector<std::string> log;
  std::vector<CanvasImageDraw> draws;
  std::vector<std::vector<int32_t>> surfaces;
  std::vector<int> frameHeights;
  std::string fitText;
  int locks = 0;
};

// A COLORREF has red in its low byte while a canvas pixel is 0xAARRGGBB, so this colour reads back
// as 0xFFFF0000.
constexpr uint32_t kRed = 0x0000FF;  // COLORREF

// The canvas is given the address of the painter. Members are destroyed in reverse order, so the
// painter must stay declared first to outlive the canvas.
struct Canvas {
  FakePainter painter;
  CanvasObject c;
  Canvas(int w, int h, uint32_t fill = kNoColour) { c.Create(w, h, fill, &painter); }
  // Rows are packed without padding and nothing is range-checked here: the point must be inside
  // and the canvas must have pixels.
  uint32_t At(int x, int y) const { return c.GetPixels()[y * c.PixelWidth() + x]; }
  // The points whose pixel is opaque, as "x,y" strings.
  std::vector<std::string> Opaque() const {
    // Points come out row by row from the top, so expected lists need that order whatever way a
    // shape was drawn. The vertical line from y = 5 up to 1 is listed from 1 to 5.
    std::vector<std::string> out;
    for (int y = 0; y < c.PixelHeight(); ++y)
      for (int x = 0; x < c.PixelWidth(); ++x)
        if (At(x, y) >> 24) out.push_back(std::to_string(x) + "," + std::to_string(y));
    return out;
  }
};

TEST(CanvasColours, MapColourAndCreate) {
  // Mapping swaps red and blue and sets full alpha. When the colour is the same as the key, as in
  // the next check, the result has alpha 0.
  EXPECT_EQ(CanvasObject::MapColour(0x0000FF, kNoColour), 0xFFFF0000u);
  EXPECT_EQ(CanvasObject::MapColour(kNoColour, kNoColour), 0x00FF00FFu);
  // Without a fill colour the pixels are all zero, not the mapped key colour 0x00FF00FF.
  Canvas clear(4, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(clear.At(x, y), 0u);
  Canvas grey(4, 3, 0x808080);
  EXPECT_EQ(grey.At(3, 2), 0xFF808080u);
  EXPECT_EQ(grey.c.GetWidth(), 4);
  EXPECT_EQ(grey.c.Style().size, 1);
  EXPECT_EQ(grey.c.Style().weight, 400);
  EXPECT_EQ(grey.c.Style().wrap, 1);
  EXPECT_EQ(grey.c.Style().alpha, 255);
  ImageInfo ref;
  grey.c.GetImageRef(ref);
  EXPECT_EQ(ref.serial, 1u);
  EXPECT_TRUE(grey.c.GetImage()->IsValid());
  EXPECT_EQ(grey.c.GetPixelRGB(0, 0), 0x808080u);
  EXPECT_EQ(grey.c.GetPixelAlpha(-1, 0), 0);
  // x = 4 is the first column past a width of 4; reads outside the canvas give 0.
  EXPECT_EQ(grey.c.GetPixelRGB(4, 0), 0u);
}

TEST(CanvasColours, TooLargeOrEmptyCanvasHasNoPixels) {
  // 70000 doesn't fit the 16-bit width of an image frame. With 65535 x 65535 each side fits, but
  // the block would need about 17 GB, more than the 32-bit pixelBytes can hold.
  for (auto [w, h] : std::vector<std::pair<int, int>>{{0, 5}, {5, -1}, {70000, 1}, {65535, 65535}}) {
    Canvas c(w, h, 0x808080);
    EXPECT_EQ(c.c.GetPixels(), nullptr) << w << "x" << h;
    // Every operation is safe on it.
    c.c.FillRect(0, 0, 10, 10);
    c.c.DrawLine(0, 0, 5, 5);
    c.c.DrawRect(0, 0, 5, 5, 1);
    c.c.InvertRect(0, 0, 5, 5);
    c.c.SetPixel(0, 0, 1);
    c.c.DrawText(0, 0, "a");
    c.c.Tint(1, 0.5);
    EXPECT_EQ(c.c.GetPixelAlpha(0, 0), 0);
  }
}

// Shapes drawn in the text colour (red) onto a transparent 6 x 6 canvas.
struct ShapeCase {
  const char* name;
  std::function<void(CanvasObject&)> draw;
  std::vector<std::string> opaque;
};

TEST(CanvasShapes, Table) {
  // Sloping lines leave out their far end and round the minor axis down: (0,0) to (3,1) keeps y =
  // 0 at x = 2, where the exact value is 0.67. Straight lines and rectangles include both ends.
  // The long diagonal spans 4,000,000,000, more than an int32_t holds, and must be cut to the
  // canvas before it is walked.
  const std::vector<ShapeCase> cases = {
      {"x-major line leaves out its far end", [](CanvasObject& c) { c.DrawLine(0, 0, 3, 1); }, {"0,0", "1,0", "2,0"}},
      {"vertical line has both ends",
       [](CanvasObject& c) { c.DrawLine(2, 5, 2, 1); },
       {"2,1", "2,2", "2,3", "2,4", "2,5"}},
      {"horizontal line cut to the canvas", [](CanvasObject& c) { c.DrawLine(-100, 1, 1, 1); }, {"0,1", "1,1"}},
      {"y-major line", [](CanvasObject& c) { c.DrawLine(0, 0, 1, 3); }, {"0,0", "0,1", "0,2"}},
      {"far-away diagonal walks only the canvas",
       [](CanvasObject& c) { c.DrawLine(-2000000000, -2000000000, 2000000000, 2000000000); },
       {"0,0", "1,1", "2,2", "3,3", "4,4", "5,5"}},
      {"rect with equal x draws nothing", [](CanvasObject& c) { c.DrawRect(2, 0, 2, 4, 1); }, {}},
      {"filled rect clamped", [](CanvasObject& c) { c.DrawRect(-5, -5, 1, 1, 1); }, {"0,0", "1,0", "0,1", "1,1"}},
      {"outline rect, corners sorted",
       [](CanvasObject& c) { c.DrawRect(2, 2, 0, 0, 0); },
       {"0,0", "1,0", "2,0", "0,1", "2,1", "0,2", "1,2", "2,2"}},
      {"rect far outside clamps onto the edge",
       [](CanvasObject& c) { c.DrawRect(100, 0, 200, 1, 1); },
       {}},
      {"dotted rect every second pixel",
       [](CanvasObject& c) { c.DrawDottedRect(0, 0, 4, 2); },
       {"0,0", "2,0", "4,0", "0,2", "2,2", "4,2"}},
      {"set pixel outside ignored",
       [](CanvasObject& c) {
         c.SetPixel(-1, 0, kRed);
         // Without a check on x this would be index 6 of the block, which is the pixel 0,1 of the
         // next row.
         c.SetPixel(6, 0, kRed);
         c.SetPixel(5, 5, kRed);
       },
       {"5,5"}},
      {"border of huge thickness fills without running away",
       [](CanvasObject& c) { c.DrawBorder(kRed, 1 << 30); },
       {}},
  };
  for (const ShapeCase& k : cases) {
    Canvas c(6, 6);
    c.c.SetTextColour(kRed, 1.0);
    k.draw(c.c);
    // The case is recognised by the word "huge" in its name, and its empty list is not compared:
    // the border must cover all 36 pixels. Renaming the case would make it fail.
    if (std::string(k.name).find("huge") != std::string::npos) {
      EXPECT_EQ(c.Opaque().size(), 36u) << k.name;
      continue;
    }
    EXPECT_EQ(c.Opaque(), k.opaque) << k.name;
    // This looks at every pixel that is not zero, so it also catches one that got a colour but no
    // alpha, which Opaque leaves out.
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 6; ++x)
        if (c.At(x, y)) {
          EXPECT_EQ(c.At(x, y), 0xFFFF0000u) << k.name;
        }
  }
}

TEST(CanvasShapes, FillRectIsClippedAndUsesFillColour) {
  Canvas c(4, 4);
  // FillRect takes the colour set here and not the text colour. Pure green reads the same in both
  // byte orders.
  c.c.SetColourKey(0x00FF00);
  c.c.FillRect(-10, 2, 100, 100);
  c.c.FillRect(3, 0, 1, 1);  // right below left: nothing
  EXPECT_EQ(c.Opaque(), (std::vector<std::string>{"0,2", "1,2", "2,2", "3,2", "0,3", "1,3", "2,3", "3,3"}));
  EXPECT_EQ(c.At(0, 3), 0xFF00FF00u);
  // Drawing has to set this flag on the frame set, or a user of the image couldn't tell that its
  // pixels are new.
  EXPECT_TRUE(c.c.GetImage()->GetFrameSet()->flags & IMAGE_CHANGED);
}

TEST(CanvasShapes, DottedOutlineAndBorder) {
  Canvas c(5, 3);
  c.c.DrawDottedOutline(kRed);
  // Dots fall on every second pixel along the edge, so the middle row has none: its two edge
  // pixels are at odd positions.
  EXPECT_EQ(c.Opaque(), (std::vector<std::string>{"0,0", "2,0", "4,0", "0,2", "2,2", "4,2"}));
  Canvas b(4, 4);
  b.c.DrawBorder(kRed, 1);
  // A border of 1 on a 4 x 4 canvas leaves the inner 2 x 2 block untouched: 16 - 4 = 12.
  EXPECT_EQ(b.Opaque().size(), 12u);
  EXPECT_EQ(b.At(1, 1), 0u);
}

TEST(CanvasPixels, ColourOperations) {
  Canvas c(3, 1, 0x204080);  // opaque pixels 0xFF804020
  c.c.SetPixelAlpha(0, 0, 0.0);
  c.c.SetPixelAlpha(9, 0, 0.5);  // outside: ignored
  c.c.SetPixelAlpha(2, 0, 7.0);  // kept to 255
  EXPECT_EQ(c.At(0, 0), 0x00804020u);
  EXPECT_EQ(c.At(2, 0), 0xFF804020u);
  c.c.HalveBrightness();
  EXPECT_EQ(c.At(0, 0), 0x00804020u);  // transparent pixels keep their colour
  // Each channel is halved separately: 80, 40, 20 become 40, 20, 10 in hexadecimal.
  EXPECT_EQ(c.At(1, 0), 0xFF402010u);
  // The corners are given in reverse and lie outside, so they have to be sorted and then clipped.
  // Inverting turns 40, 20, 10 into BF, DF, EF; alpha is kept, and transparent pixels are passed
  // over.
  c.c.InvertRect(5, 5, -5, -5);
  EXPECT_EQ(c.At(1, 0), 0xFFBFDFEFu);
  EXPECT_EQ(c.At(0, 0), 0x00804020u);
  c.c.Tint(0x0000FF, 1.0);  // k = 255: (v * 0 + 255 * 255) >> 8 = 254
  EXPECT_EQ(c.At(1, 0), 0xFFFE0000u);
  // A frame key makes its colour transparent.
  c.c.SetFrameKey(0x0000FE);
  // The tint left red at 0xFE, and the key 0x0000FE is that same red in COLORREF order, so this
  // pixel matches and loses its alpha.
  EXPECT_EQ(c.At(1, 0) >> 24, 0u);
  EXPECT_EQ(c.c.GetFrameColourKey(), 0x0000FEu);
}

TEST(CanvasPixels, ResizeResamples) {
  Canvas c(2, 1);
  c.c.SetPixel(0, 0, 0x000001);
  c.c.SetPixel(1, 0, 0x000002);
  // Doubling the width repeats the nearest source pixel and blends nothing: target columns 0 to 3
  // take source columns 0, 0, 1, 1.
  c.c.ResizeImage(4, 1);
  ASSERT_EQ(c.c.PixelWidth(), 4);
  EXPECT_EQ(c.c.GetPixelRGB(0, 0), 1u);
  EXPECT_EQ(c.c.GetPixelRGB(1, 0), 1u);
  EXPECT_EQ(c.c.GetPixelRGB(2, 0), 2u);
  EXPECT_EQ(c.c.GetPixelRGB(3, 0), 2u);
  EXPECT_EQ(c.c.GetImageWidth(), 4);
  ImageInfo ref;
  c.c.GetImageRef(ref);
  // The frame record has to follow the new block: 4 x 1 pixels of 4 bytes.
  EXPECT_EQ(ref.frame->pixelBytes, 16u);
  c.c.ResizeImage(0, 5);  // refused
  EXPECT_EQ(c.c.PixelWidth(), 4);
  c.c.ResizeImage(100000, 1);  // too large for a frame: refused
  EXPECT_EQ(c.c.PixelWidth(), 4);
  c.c.ResizeImage(4, 1);  // same size: a copy
  EXPECT_EQ(c.c.GetPixelRGB(3, 0), 2u);
}

TEST(CanvasPixels, MaskAlphaTakesTheReferencedFrame) {
  uint8_t block[2 * 1 * 2 * 4] = {};
  // One frame is 2 x 1 pixels, or 8 bytes, so frame 1 starts at byte 8 and its first alpha byte is
  // 3 further on.
  block[8 + 3] = 255;  // frame 1, pixel 0 opaque
  ImageFrame f;
  f.width = 2;
  f.height = 1;
  f.frameCount = 2;
  f.pixels = block;
  f.pixelBytes = sizeof block;
  ImageInfo info;
  info.frame = &f;
  info.frameIndex = 1;
  Canvas c(2, 1, 0x808080);
  c.c.MaskAlpha(info);
  EXPECT_EQ(c.c.GetPixelAlpha(0, 0), 255);
  EXPECT_EQ(c.c.GetPixelAlpha(1, 0), 0);
  // A frame index past the block, or another size, changes nothing.
  Canvas d(2, 1, 0x808080);
  // Frame 7 would start at byte 56 of a 16-byte block. The second attempt uses a valid index but a
  // frame 3 wide on a canvas 2 wide.
  info.frameIndex = 7;
  d.c.MaskAlpha(info);
  f.width = 3;
  info.frameIndex = 0;
  d.c.MaskAlpha(info);
  EXPECT_EQ(d.c.GetPixelAlpha(1, 0), 255);
}

// The frame only points into the block, which the caller owns and must keep alive and unresized
// while the frame is in use. Frames are stacked from top to bottom, and every pixel is opaque
// white.
ImageFrame StackedFrame(std::vector<uint8_t>& block, int w, int h, int frames) {
  block.assign(size_t(w) * h * frames * 4, 0xFF);
  ImageFrame f;
  f.width = static_cast<uint16_t>(w);
  f.height = static_cast<uint16_t>(h);
  f.frameCount = static_cast<uint16_t>(frames);
  f.pixels = block.data();
  f.pixelBytes = static_cast<uint32_t>(block.size());
  return f;
}

// The reference keeps a pointer to the frame but its own copy of the size, so a test can make the
// two disagree.
ImageInfo RefTo(ImageFrame& f, int frameIndex = 0) {
  ImageInfo info;
  info.serial = 5;
  info.frame = &f;
  info.width = f.width;
  info.height = f.height;
  info.frameIndex = frameIndex;
  return info;
}

TEST(CanvasImages, DrawImageDescriptor) {
  std::vector<uint8_t> block;
  ImageFrame f = StackedFrame(block, 8, 6, 3);
  Canvas c(20, 10);
  c.c.DrawImage(RefTo(f, 2), 1, 2, 0, -1, 30.0, 0.5);
  ASSERT_EQ(c.painter.draws.size(), 1u);
  const CanvasImageDraw& d = c.painter.draws[0];
  EXPECT_EQ(d.width, 20);  // 0: the canvas width
  EXPECT_EQ(d.height, 6);  // negative: the image's height
  // The offset to the centre is half the size rounded up, (20 + 1) / 2 = 10 and (6 + 1) / 2 = 3,
  // so the centre is (11, 5). The radius below is built from these two halves.
  EXPECT_EQ(d.centreX, 1 + 21 / 2);
  EXPECT_EQ(d.centreY, 2 + 7 / 2);
  EXPECT_EQ(d.radius, 10);  // trunc(sqrt(100 + 9))
  EXPECT_EQ(d.sourceY, 12);  // frame 2 of 6-row frames
  EXPECT_EQ(d.sourceHeight, 6);
  EXPECT_DOUBLE_EQ(d.angle, 30.0);
  EXPECT_DOUBLE_EQ(d.opacity, 0.5);
  EXPECT_EQ(c.painter.surfaces[0], (std::vector<int32_t>{20, 10, static_cast<int32_t>(kNoColour)}));
  ImageInfo none;
  // A reference without a frame must not reach the painter, so the count of draws stays at 1.
  c.c.DrawImage(none, 0, 0, 0, 0, 0, 1);
  EXPECT_EQ(c.painter.draws.size(), 1u);
}

// A painter that covers the whole surface with the opaque key colour shows
// which pixels a drawing's colour-key sweep reaches: the destination with a
// pixel of margin, or the circle of a rotated image.
class KeyFloodPainter : public FakePainter {
 public:
  void DrawImage(uint32_t* pixels, int32_t width, int32_t height, uint32_t colourKey, const ImageFrame& frame,
                 const CanvasImageDraw& d) override {
    FakePainter::DrawImage(pixels, width, height, colourKey, frame, d);
    // Alpha is forced to 255, so a pixel found transparent afterwards can only have been cleared
    // by the sweep.
    const uint32_t key = CanvasObject::MapColour(colourKey, ~0u) | 0xFF000000u;
    for (int32_t i = 0; i < width * height; ++i) pixels[i] = key;
  }
};

TEST(CanvasImages, TheColourKeySweepCoversTheDrawnArea) {
  std::vector<uint8_t> block;
  ImageFrame f = StackedFrame(block, 4, 3, 1);
  struct Case {
    const char* name;
    int x, y, w, h;
    double angle;
    int left, top, right, bottom;  // the swept rectangle, inclusive
  };
  const Case cases[] = {
      {"upright", 5, 4, 4, 3, 0.0, 4, 3, 10, 8},
      {"at the corner", 0, 0, 2, 2, 0.0, 0, 0, 3, 3},
      // centre (7, 6), radius trunc(sqrt(4 + 2.25)) = 2, two pixels more
      {"rotated", 5, 4, 4, 3, 45.0, 3, 2, 11, 10},
      {"past the edge", 18, 12, 6, 6, 0.0, 17, 11, 19, 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeyFloodPainter painter;
    CanvasObject canvas;
    canvas.Create(20, 14, kNoColour, &painter);
    canvas.DrawImage(RefTo(f), c.x, c.y, c.w, c.h, c.angle, 1.0);
    for (int y = 0; y < 14; ++y)
      for (int x = 0; x < 20; ++x) {
        // An upright drawing is swept from x - 1 to x + w + 1 and likewise in y: the first case
        // gives 5 - 1 = 4 to 5 + 4 + 1 = 10, and 3 to 8. The result is then cut to the canvas,
        // whose last pixel is (19, 13).
        const bool swept = x >= c.left && x <= c.right && y >= c.top && y <= c.bottom;
        ASSERT_EQ(canvas.GetPixels()[y * 20 + x] >> 24, swept ? 0u : 0xFFu) << x << "," << y;
      }
  }
  // A drawing wholly outside the canvas sweeps nothing; one of the canvas
  // size (width or height 0) sweeps it all.
  KeyFloodPainter painter;
  CanvasObject canvas;
  canvas.Create(20, 14, kNoColour, &painter);
  canvas.DrawImage(RefTo(f), 40, 40, 4, 3, 0.0, 1.0);
  EXPECT_EQ(canvas.GetPixels()[0] >> 24, 0xFFu);
  canvas.DrawImage(RefTo(f), 0, 0, 0, 0, 0.0, 1.0);
  for (int i = 0; i < 20 * 14; ++i) ASSERT_EQ(canvas.GetPixels()[i] >> 24, 0u) << i;
}

TEST(CanvasImages, GridFramesAreCutOutFirst) {
  // A 2 x 2 grid of 2 x 1 frames; frame 3 is the bottom-right cell.
  std::vector<uint32_t> grid = {1, 2, 3, 4, 5, 6, 7, 8};
  ImageFrame f;
  f.width = 2;
  f.height = 1;
  f.frameCount = 4;
  // With two frames a row, the block's rows are 1 2 3 4 and 5 6 7 8. Frame 3 is column 1 of row 1,
  // so it holds 7 and 8.
  f.framesPerRow = 2;
  f.pixels = reinterpret_cast<uint8_t*>(grid.data());
  f.pixelBytes = 32;
  f.flags = IMAGE_DELAYS;
  ImageFrame cell;
  ASSERT_TRUE(CutGridFrame(cell, f, 3));
  EXPECT_EQ(reinterpret_cast<uint32_t*>(cell.pixels)[0], 7u);
  EXPECT_EQ(reinterpret_cast<uint32_t*>(cell.pixels)[1], 8u);
  // The cut-out cell is a single frame, so the flag for per-frame delays must not be carried over.
  EXPECT_EQ(cell.flags & IMAGE_DELAYS, 0u);
  // A successful cut allocates the pixels with new[], and the caller has to free them.
  delete[] cell.pixels;
  // Cells outside the block are refused.
  ImageFrame out;
  EXPECT_FALSE(CutGridFrame(out, f, 4));
  EXPECT_FALSE(CutGridFrame(out, f, -1));
  // Cell 3 ends at byte 32, so a block of 28 bytes would be read past its end.
  f.pixelBytes = 28;
  EXPECT_FALSE(CutGridFrame(out, f, 3));
  f.pixelBytes = 32;
  Canvas c(4, 4);
  c.c.DrawImage(RefTo(f, 3), 0, 0, 2, 1, 0, 1);
  ASSERT_EQ(c.painter.draws.size(), 1u);
  // The source starts at row 0 because the painter gets the cut-out cell. A stacked image would
  // have an offset of 3 frames here.
  EXPECT_EQ(c.painter.draws[0].sourceY, 0);
  c.c.DrawImage(RefTo(f, 9), 0, 0, 2, 1, 0, 1);  // no such cell: nothing drawn
  EXPECT_EQ(c.painter.draws.size(), 1u);
}

// (y, height, sourceY, sourceHeight) of each recorded draw.
std::vector<std::vector<int>> Rows(const FakePainter& p) {
  std::vector<std::vector<int>> out;
  for (const CanvasImageDraw& d : p.draws)
    out.push_back({d.centreY - (d.height + 1) / 2, d.height, d.sourceY, d.sourceHeight});
  return out;
}

TEST(CanvasImages, StripsAndThreeParts) {
  std::vector<uint8_t> block;
  ImageFrame f = StackedFrame(block, 4, 30, 1);
  f.hotSpotY = -10;
  Canvas c(4, 100);
  c.c.DrawStripV(RefTo(f));
  // The caps are half the height plus the hot spot, 15 - 10 = 5 rows. They keep their size, and
  // the 20 rows between them stretch to fill 90.
  EXPECT_EQ(Rows(c.painter), (std::vector<std::vector<int>>{{0, 5, 0, 5}, {5, 90, 5, 20}, {95, 5, 25, 5}}));

  Canvas small(4, 7);
  small.c.DrawStripV(RefTo(f));
  // Two caps of 5 don't fit in 7 rows, so the top one gets 4 and the bottom one 3, with no middle.
  // The bottom part is taken from the image's last rows, 27 to 29.
  EXPECT_EQ(Rows(small.painter), (std::vector<std::vector<int>>{{0, 4, 0, 4}, {4, 3, 27, 3}}));

  std::vector<uint8_t> b2;
  ImageFrame g = StackedFrame(b2, 40, 2, 1);
  g.hotSpotX = -100;  // a cap below 1: the image is stretched whole
  Canvas wide(100, 2);
  wide.c.DrawStripH(RefTo(g));
  ASSERT_EQ(wide.painter.draws.size(), 1u);
  EXPECT_EQ(wide.painter.draws[0].width, 100);
  EXPECT_EQ(wide.painter.draws[0].sourceWidth, 40);

  std::vector<uint8_t> b3;
  ImageFrame t = StackedFrame(b3, 4, 15, 1);
  Canvas three(4, 20);
  three.c.DrawThreePart(RefTo(t), RefTo(t), RefTo(t));
  // Two ends of 15 rows don't fit in 20, so each is squeezed whole into 10 and the middle is left
  // out. On the canvas 50 high the ends keep 15 and the middle stretches to 20.
  EXPECT_EQ(Rows(three.painter), (std::vector<std::vector<int>>{{0, 10, 0, 15}, {10, 10, 0, 15}}));
  Canvas tall(4, 50);
  tall.c.DrawThreePart(RefTo(t), RefTo(t), RefTo(t));
  EXPECT_EQ(Rows(tall.painter),
            (std::vector<std::vector<int>>{{0, 15, 0, 15}, {15, 20, 0, 15}, {35, 15, 0, 15}}));
}

TEST(CanvasImages, ArgumentsFarOutsideStayInside) {
  // Under the sanitizers: no overflow in the arithmetic, nothing written
  // outside the block.
  std::vector<uint8_t> block;
  ImageFrame f = StackedFrame(block, 4, 4, 1);
  Canvas c(4, 4, 0x808080);
  c.c.FillRect(100, 0, 200, 4);
  c.c.FillRect(-200, -200, -100, -100);
  c.c.DrawImage(RefTo(f), INT32_MAX, INT32_MIN, INT32_MAX, INT32_MAX, 0, 1);
  ImageInfo tall = RefTo(f);
  // The reference now claims a size far beyond its 4 x 4 frame, so sums and products built from it
  // can overflow 32 bits.
  tall.height = INT32_MAX;
  tall.width = INT32_MAX;
  c.c.DrawStripV(tall);
  c.c.DrawStripH(tall);
  ImageInfo negative = RefTo(f);
  negative.height = INT32_MIN;
  c.c.DrawThreePart(negative, negative, negative);
  ImageInfo far = RefTo(f, INT32_MAX);
  c.c.MaskAlpha(far);
  c.c.SetFont(INT32_MAX, 400, "");
  c.c.SetTextSpacing(INT32_MAX, INT32_MAX);
  c.c.SetTextMargins(INT32_MIN, INT32_MIN);
  c.c.DrawTextCentred(INT32_MAX, INT32_MIN, "ab\xD7\xCA");
  c.c.DrawTextWrapped("abcdefgh", INT32_MAX);
  c.c.InvertRect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
  // The canvas began opaque, and none of these calls may clear or mask any of its 16 pixels.
  EXPECT_EQ(c.Opaque().size(), 16u);
}

TEST(CanvasText, DrawTextAppliesTheCanvasStyleUnderTheLock) {
  Canvas c(40, 20);
  // 99 marks the painter's own style. The canvas has to replace it for the drawing and restore it
  // afterwards.
  c.painter.style.size = 99;
  c.c.SetFont(12, 700, "face");
  c.c.SetTextColour(0x123456, 0.5);
  c.c.DrawText(3, 4, "ab");
  EXPECT_EQ(c.painter.log, (std::vector<std::string>{"lock", "text 3,4 ab", "unlock"}));
  ASSERT_EQ(c.painter.drawnWith.size(), 1u);
  EXPECT_EQ(c.painter.drawnWith[0].size, 12);
  EXPECT_EQ(c.painter.drawnWith[0].weight, 700);
  EXPECT_STREQ(c.painter.drawnWith[0].face, "face");
  // 0.5 * 255 is 127.5 and is cut down, not rounded.
  EXPECT_EQ(c.painter.drawnWith[0].alpha, 127);
  EXPECT_EQ(c.painter.style.size, 99);  // the renderer's style is back
  EXPECT_EQ(c.At(3, 4), 0xFF010203u);
  EXPECT_TRUE(c.c.GetImage()->GetFrameSet()->flags & IMAGE_CHANGED);
}

TEST(CanvasText, CentredMeasuresBytes) {
  Canvas c(40, 20);
  c.c.SetFont(12, 400, "");
  c.c.DrawTextCentred(20, 10, "ab");  // 2 x 6
  c.c.DrawTextCentred(20, 10, "\xD7\xCA");  // one two-byte character: 12
  c.c.SetTextSpacing(1, -1);
  c.c.DrawTextCentred(20, 10, "ab");  // 2 x 7
  c.c.DrawTextCentred(20, 10, nullptr);
  // Each byte is half the font size wide, so "ab" and the one two-byte character both measure 12
  // and start at 20 - 6 = 14, with y at 10 - 6 = 4. One pixel of spacing makes it 2 x 7, starting
  // at 13. The null text adds no entry, not even a lock.
  EXPECT_EQ(c.painter.log, (std::vector<std::string>{"lock", "text 14,4 ab", "unlock", "lock",
                                                     "text 14,4 \xD7\xCA", "unlock", "lock", "text 13,4 ab",
                                                     "unlock"}));
  EXPECT_EQ(c.c.Style().rowSpace, 0);
}

TEST(CanvasText, WrappedLinesAndEllipsis) {
  // 10-pixel font: each letter 5 wide; 20 pixels give 4 letters a line; a
  // 25-pixel canvas shows two lines, the second with "...".
  Canvas c(20, 25);
  c.c.SetFont(10, 400, "");
  c.c.DrawTextWrapped("abcdefghijkl", 0);
  std::vector<std::string> texts;
  for (const std::string& s : c.painter.log)
    if (s.rfind("text", 0) == 0) texts.push_back(s);
  // Text remains after the second and last line, so that line keeps one letter and gives its other
  // three places to the dots.
  EXPECT_EQ(texts, (std::vector<std::string>{"text 0,0 abcd", "text 0,10 e..."}));

  // A tag stays whole in its line and counts as one character.
  Canvas t(20, 100);
  t.c.SetFont(10, 400, "");
  t.c.DrawTextWrapped("<b>abcd<x>", 0);
  texts.clear();
  for (const std::string& s : t.painter.log)
    if (s.rfind("text", 0) == 0) texts.push_back(s);
  // "<b>" counts as one of the four characters, so the line ends after "abc" and starts one
  // character width further left, at -5. "<x>" is no tag and fills three places of the next line.
  EXPECT_EQ(texts, (std::vector<std::string>{"text -5,0 <b>abc", "text 0,10 d<x>"}));

  // The ellipsis never splits a two-byte character.
  Canvas g(20, 25);
  g.c.SetFont(10, 400, "");
  // The literal is split after \xCA because a hex escape takes in all the hex digits that follow,
  // and "ab" would become part of it.
  g.c.DrawTextWrapped("abcd\xD7\xCA" "ab" "cdef", 0);
  texts.clear();
  for (const std::string& s : g.painter.log)
    if (s.rfind("text", 0) == 0) texts.push_back(s);
  ASSERT_EQ(texts.size(), 2u);
  // The search starts at 5 to skip the space after "text" and find the one before the drawn
  // string. Three dots would leave one byte and cut the character in half, so both bytes stay and
  // only two dots fit.
  EXPECT_EQ(texts[1].substr(texts[1].find(' ', 5) + 1), "\xD7\xCA..");
}

TEST(CanvasText, MeasureFitAndRender) {
  Canvas c(40, 20);
  c.c.SetFont(14, 400, "");
  EXPECT_EQ(c.c.MeasureText("abc", 30), 30 + 30 % 7);
  EXPECT_EQ(c.painter.measuredWith.size, 14);
  // The new height is the measured one: 4 x 10 plus 21 % 7, which is 0, gives 40.
  c.c.FitAndResize("abcd", 21);
  EXPECT_EQ(c.c.PixelWidth(), 21);
  EXPECT_EQ(c.c.PixelHeight(), 40);
  EXPECT_EQ(c.c.GetHeight(), 40);

  std::string longText(300, 'x');
  c.painter.log.clear();
  c.c.RenderText(longText.c_str(), 8, 0, 0);
  // The text is cut to the limit before it is fitted. The painter then shortens it to four
  // letters, and that shortened text is drawn at the position the fit returned.
  EXPECT_EQ(c.painter.fitText.size(), CanvasObject::kRenderTextMax);
  EXPECT_EQ(c.c.Style().size, 8);
  EXPECT_EQ(c.painter.log, (std::vector<std::string>{"lock", "text 2,3 xxxx", "unlock"}));
}

TEST(CanvasLife, DestroyedWithoutAnEngineFreesItsFrame) {
  // Under the sanitizers this shows the block and record are freed once.
  auto* c = new CanvasObject();
  // No painter is needed as long as nothing is drawn through it; creating, resizing and destroying
  // work on the pixel block alone.
  c->Create(8, 8, 0x808080, nullptr);
  c->ResizeImage(16, 2);
  delete c;
  CanvasObject never;  // destroyed before Create
}

}  // namespace
