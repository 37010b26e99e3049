// Drawing glyph coverage into pixel buffers: colour, opacity, blending over
// what is there, and clipping at the buffer's edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/msgbox.h"
#include "tests/engine_media/text_test_support.h"

namespace {

using texttest::BlockGlyphs;
using texttest::Canvas;
using texttest::MakeStyle;

#define NI "\xC4\xE3"  // 你

TEST(TextDraw, RealGlyphsInkOnlyTheirCell) {
  if (!plat::GlyphSource::Shared().IsReady()) GTEST_SKIP() << "no font face installed";
  TextRenderer renderer;
  ASSERT_TRUE(renderer.Setup());
  renderer.ApplyStyle(MakeStyle(16, 0x00336699));
  Canvas canvas(40, 30);
  renderer.DrawText(canvas.pixels.data(), 40, 30, 3, 4, NI "A");
  int inside = 0;
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) {
      if (!canvas.Inked(x, y)) continue;
      // The two-byte cell is 16 × 16 at (3, 4), the half cell 8 × 16 after it.
      EXPECT_TRUE(x >= 3 && x < 3 + 16 + 8 && y >= 4 && y < 20) << x << "," << y;
      // Drawn on a transparent buffer the pixel takes the colour itself.
      EXPECT_EQ(canvas.At(x, y) & 0xFFFFFF, 0x996633u);
      ++inside;
    }
  }
  EXPECT_GT(inside, 30);
  // Both characters left ink.
  int left = 0, right = 0;
  for (int y = 4; y < 20; ++y)
    for (int x = 3; x < 27; ++x) (x < 19 ? left : right) += canvas.Inked(x, y);
  EXPECT_GT(left, 10);
  EXPECT_GT(right, 5);
}

// One-byte characters advance by half a cell and are drawn in the middle of
// it: a Latin word reads evenly, with no wide gap after a narrow letter
// ("pl ayer").
TEST(TextDraw, RealLatinLettersSitEvenlyInTheirHalfCells) {
  if (!plat::GlyphSource::Shared().IsReady()) GTEST_SKIP() << "no font face installed";
  TextRenderer renderer;
  ASSERT_TRUE(renderer.Setup());
  for (int size : {12, 14, 16}) {
    SCOPED_TRACE(size);
    renderer.ApplyStyle(MakeStyle(size));
    const char* word = "player";
    const int cell = (size + 1) / 2, width = 6 * cell;
    Canvas canvas(width, size);
    renderer.DrawText(canvas.pixels.data(), width, size, 0, 0, word);
    std::vector<bool> inked(width, false);
    for (int x = 0; x < width; ++x)
      for (int y = 0; y < size; ++y) inked[x] = inked[x] || canvas.Inked(x, y);
    for (int i = 0; i < 6; ++i) {
      SCOPED_TRACE(word[i]);
      int first = -1, last = -1;
      for (int x = i * cell; x < (i + 1) * cell; ++x)
        if (inked[x]) {
          if (first < 0) first = x;
          last = x;
        }
      ASSERT_GE(first, 0) << "each letter leaves ink in its own cell";
      EXPECT_NEAR((first + last) / 2.0 - i * cell, (cell - 1) / 2.0, 1.0) << "in the middle of its cell";
    }
    // No blank column run inside the word is wider than a letter's sides.
    int run = 0, widest = 0;
    for (int x = 0; x < width; ++x) {
      run = inked[x] ? 0 : run + 1;
      widest = std::max(widest, run);
    }
    EXPECT_LE(widest, cell / 2);
  }
}

TEST(TextDraw, BoldRealGlyphsHaveMoreInk) {
  if (!plat::GlyphSource::Shared().IsReady()) GTEST_SKIP() << "no font face installed";
  TextRenderer renderer;
  renderer.Setup();
  auto ink = [&](int weight) {
    TextStyle s = MakeStyle(20);
    s.weight = weight;
    renderer.ApplyStyle(s);
    Canvas canvas(30, 30);
    renderer.DrawText(canvas.pixels.data(), 30, 30, 0, 0, NI);
    long sum = 0;
    for (uint32_t p : canvas.pixels) sum += p >> 24;
    return sum;
  };
  EXPECT_GT(ink(700), ink(400));
}

TEST(TextDraw, OpacityAndBlending) {
  struct Case {
    const char* name;
    int alpha;
    uint32_t background;
    uint32_t expected;
  } cases[] = {
      // Colour 0x0000FF (red) at full coverage 255.
      {"opaque on transparent", 255, 0x00000000, 0xFFFF0000},
      {"half on transparent", 128, 0x00000000, 0x7FFF0000},     // v = 128 * 255 >> 8
      {"opaque on white", 255, 0xFFFFFFFF, 0xFFFE0000},         // (255*255 + 255*0) >> 8
      {"half on white", 128, 0xFFFFFFFF, 0xFFFE7F7F},           // (255*127 + 255*128) >> 8, 255*128 >> 8
      {"half on half-blue", 128, 0x400000FF, 0x7F7E007F},       // alpha max(127, 0x40)
      {"invisible", 0, 0xFF102030, 0xFF0F1F2F},                 // v 0 still scales what is there
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BlockGlyphs glyphs;
    TextRenderer renderer(&glyphs);
    renderer.Setup();
    TextStyle s = MakeStyle(8, 0x0000FF);
    s.alpha = c.alpha;
    renderer.ApplyStyle(s);
    Canvas canvas(8, 8, c.background);
    renderer.DrawText(canvas.pixels.data(), 8, 8, 0, 0, "a");
    EXPECT_EQ(canvas.At(1, 1), c.expected);
    EXPECT_EQ(canvas.At(5, 1), c.background);  // right of the 4-pixel cell
  }
}

// The face's half-width glyphs are proportional: "%" is ten pixels wide at
// size 12, in a six-pixel cell. Its right part is narrowed into the cell,
// not cut off, and nothing lands beside the cell.
class WideHalfGlyphs : public BlockGlyphs {
 public:
  std::shared_ptr<const plat::GlyphImage> Glyph(const plat::FontSpec& font, uint32_t cp) override {
    auto g = std::make_shared<plat::GlyphImage>();
    g->width = 10;
    g->rows = font.size;
    g->top = font.size - 1;
    g->coverage.assign(size_t(g->width) * g->rows, 0);
    for (int r = 0; r < g->rows; ++r)
      for (int c = 7; c < 10; ++c) g->coverage[size_t(r) * g->width + c] = 255;  // ink only on the right
    return g;
  }
};

TEST(TextDraw, AGlyphWiderThanItsCellKeepsItsRightPart) {
  WideHalfGlyphs glyphs;
  TextRenderer renderer(&glyphs);
  renderer.Setup();
  renderer.ApplyStyle(MakeStyle(12));
  Canvas canvas(20, 12);
  renderer.DrawText(canvas.pixels.data(), 20, 12, 2, 0, "%");
  EXPECT_TRUE(canvas.Inked(2 + 5, 6));   // the cell's last column carries the right part
  EXPECT_FALSE(canvas.Inked(2, 6));      // its left columns stay as empty as the glyph's
  for (int x = 2 + 6; x < 20; ++x) EXPECT_FALSE(canvas.Inked(x, 6)) << x;
  for (int x = 0; x < 2; ++x) EXPECT_FALSE(canvas.Inked(x, 6)) << x;
}

TEST(TextDraw, ClipsAtEveryEdge) {
  struct Case {
    const char* name;
    int x, y;
    int rightMargin;  // negative: lets a character run past the right edge
    int inked;        // pixels of the 16 × 16 buffer that get ink
  } cases[] = {
      {"inside", 4, 4, 0, 12 * 12},
      {"left", -5, 0, 0, 7 * 12},
      {"top", 0, -4, 0, 12 * 8},
      {"right", 10, 0, -8, 6 * 12},
      {"bottom", 0, 10, 0, 12 * 6},
      {"corner", -3, -3, 0, 9 * 9},
      {"far outside", 50, 50, -100, 0},
      {"far left", -50, -50, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BlockGlyphs glyphs;
    TextRenderer renderer(&glyphs);
    renderer.Setup();
    TextStyle s = MakeStyle(12);
    s.wrap = 0;
    s.rightMargin = c.rightMargin;
    renderer.ApplyStyle(s);
    // The buffer sits between two guard rows that must stay untouched.
    const int w = 16, h = 16;
    std::vector<uint32_t> block(size_t(w) * (h + 2), 0xABCDEF01u);
    uint32_t* pixels = block.data() + w;
    std::fill(pixels, pixels + w * h, 0u);
    renderer.DrawText(pixels, w, h, c.x, c.y, NI);
    int inked = 0;
    for (int i = 0; i < w * h; ++i) inked += (pixels[i] >> 24) != 0;
    EXPECT_EQ(inked, c.inked);
    for (int i = 0; i < w; ++i) {
      EXPECT_EQ(block[i], 0xABCDEF01u);
      EXPECT_EQ(block[size_t(w) * (h + 1) + i], 0xABCDEF01u);
    }
  }
}

TEST(TextDraw, NothingIsReadPastTheText) {
  BlockGlyphs glyphs;
  TextRenderer renderer(&glyphs);
  renderer.Setup();
  renderer.ApplyStyle(MakeStyle(12));
  // A lead byte at the end of an exactly sized block: laid out as a two-byte
  // character with nothing to draw.
  std::unique_ptr<char[]> text(new char[3]{'a', 'b', '\xC4'});
  Canvas canvas(40, 20);
  renderer.DrawText(canvas.pixels.data(), 40, 20, 0, 0, std::string_view(text.get(), 3));
  EXPECT_EQ(glyphs.Drawn(), "ab");
  EXPECT_EQ(canvas.Runs(3), (std::vector<std::pair<int, int>>{{0, 12}}));
  // The zero-terminated form stops at the terminator.
  glyphs.requests.clear();
  renderer.DrawText(canvas.pixels.data(), 40, 20, 0, 0, static_cast<const char*>(nullptr));
  EXPECT_TRUE(glyphs.requests.empty());
}

TEST(TextDraw, WithoutGlyphsLayoutStillWorks) {
  struct NoFaces : BlockGlyphs {
    bool IsReady() override { return false; }
  } glyphs;
  plat::SetMessageBoxSink([](const std::string&, const std::string&) {});
  TextRenderer renderer(&glyphs);
  EXPECT_FALSE(renderer.Setup());
  renderer.ApplyStyle(MakeStyle(12));
  Canvas canvas(40, 20);
  renderer.DrawText(canvas.pixels.data(), 40, 20, 0, 0, "ab");
  EXPECT_EQ(canvas.InkCount(), 0);
  EXPECT_EQ(renderer.Measure(12, "abc"), 24);
}

}  // namespace
