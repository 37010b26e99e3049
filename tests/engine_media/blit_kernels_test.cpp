// The blitter's kernels against values worked out by hand from its
// arithmetic: blends over 256, opacity, matte, palettes, the two special
// modes, resampling, rotation, clipping and out-of-range sources.
#include "engine/media/blitter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/engine_log.h"
#include "tests/support/test_env.h"

namespace {

// A source image whose blocks live in the test.
struct Source {
  // The frame points into these two vectors. Moving a Source keeps their buffers, so the factories
  // can return one by value, but a copy would have a frame that points at the blocks of the
  // original.
  std::vector<uint8_t> pixels;
  std::vector<uint8_t> palette;
  ImageFrame frame;

  // True colour: words 0xAARRGGBB, row by row.
  static Source True(int w, int h, const std::vector<uint32_t>& words, uint32_t flags = 0,
                     int frames = 1) {
    Source s;
    // The block has to reach its final size before Fill runs, because Fill stores its address and
    // its byte count.
    s.pixels.resize(words.size() * 4);
    std::memcpy(s.pixels.data(), words.data(), s.pixels.size());
    s.Fill(w, h, flags, frames);
    return s;
  }
  // Paletted: index bytes (or index, alpha pairs with IMAGE_ALPHA).
  static Source Paletted(int w, int h, const std::vector<uint8_t>& bytes,
                         const std::vector<uint8_t>& rgb, uint32_t transparent, uint32_t flags = 0) {
    Source s;
    s.pixels = bytes;
    s.palette = rgb;
    s.Fill(w, h, flags | IMAGE_PALETTED, 1);
    s.frame.palette = s.palette.data();
    s.frame.paletteCount = static_cast<uint16_t>(rgb.size() / 3);
    // Indices are single bytes, so the tests pass 256 here to say that no index is transparent.
    s.frame.transparent = transparent;
    return s;
  }
  // The height is that of one frame; further frames lie below it in the same block. Nothing here
  // checks the frame count against the block, which lets a test claim more frames than it
  // supplies.
  void Fill(int w, int h, uint32_t flags, int frames) {
    frame.width = static_cast<uint16_t>(w);
    frame.height = static_cast<uint16_t>(h);
    frame.frameCount = static_cast<uint16_t>(frames);
    frame.flags = flags;
    frame.pixels = pixels.data();
    frame.pixelBytes = static_cast<uint32_t>(pixels.size());
  }
};

// A drawing target whose pixels the test can read. The BlitSurface points into px, so whoever
// replaces px must set the pointer again.
struct Surface {
  std::vector<uint32_t> px;
  BlitSurface s;
  Surface(int w, int h, uint32_t fill) : px(static_cast<size_t>(w) * h, fill) {
    s.pixels = px.data();
    s.width = w;
    s.height = h;
  }
  uint32_t At(int x, int y) const { return px[static_cast<size_t>(y) * s.width + x]; }
};

// A descriptor that puts a w x h drawing with its top-left corner at (x, y).
DrawDescriptor At(int x, int y, int w, int h, double angle = 0.0, uint32_t flags = 0) {
  DrawDescriptor d;
  d.angle = angle;
  // The centre is rounded up for odd sizes, and DrawBounds takes off the same amount: x 10 and
  // width 5 give centre 13, and 13 - 3 is 10 again.
  d.centreX = x + (w + 1) / 2;
  d.centreY = y + (h + 1) / 2;
  d.width = w;
  d.height = h;
  d.flags = flags;
  return d;
}

// Draws the whole of a one-frame source at (0, 0) in its own size.
void Draw(Surface& dst, Source& src, double opacity, uint32_t matte = kNoColour, uint32_t flags = 0) {
  DrawDescriptor d = At(0, 0, src.frame.width, src.frame.height, 0.0, flags);
  BlitImage(dst.s, d, src.frame, 0, 0, src.frame.width, src.frame.height, opacity, matte);
}

constexpr uint32_t kS = 0xFFC86432;       // red 200, green 100, blue 50
constexpr uint32_t kHalfS = 0x80C86432;   // the same at alpha 128
constexpr uint32_t kClearS = 0x00C86432;  // the same at alpha 0
constexpr uint32_t kT = 0xFF0A141E;       // red 10, green 20, blue 30
constexpr uint32_t kClearT = 0x000A141E;
constexpr uint32_t kMatte = 0x00112233;  // COLORREF: red 0x33, green 0x22, blue 0x11

struct PixelCase {
  const char* name;
  uint32_t source;
  uint32_t frameFlags;
  uint32_t drawFlags;
  uint32_t destination;
  double opacity;
  // With kNoColour the source is blended with what the surface holds; with a colour it is blended
  // with that colour instead, and the destination's own colour does not enter the result.
  uint32_t matte;
  uint32_t expected;
};

TEST(BlitKernels, TrueColourPixelTable) {
  // Opacity becomes a weight k out of 255, so 0.5 is 127. The alpha kernel scales it by the
  // pixel's alpha, c = 255 * 127 >> 8 = 126, and red becomes (200 * 126 + 10 * 129) >> 8 = 103, or
  // 0x67. The keyed kernel uses k as it is: (200 * 127 + 10 * 128) >> 8 = 104, or 0x68. With the
  // matte, red 0x33 takes the place of the 10: (200 * 128 + 51 * 127) >> 8 = 125, or 0x7D, for a
  // source of alpha 128.
  const PixelCase cases[] = {
      // alpha kernel: (s * a + t * (255 - a)) >> 8 turns 255 into 254
      {"alpha opaque over opaque", kS, IMAGE_ALPHA, 0, kT, 1.0, kNoColour, 0xFFC76331},
      {"alpha over alpha 0 copies", kS, IMAGE_ALPHA, 0, kClearT, 1.0, kNoColour, kS},
      {"alpha 128 over opaque", kHalfS, IMAGE_ALPHA, 0, kT, 1.0, kNoColour, 0xFF683B27},
      {"alpha 128 over alpha 0x40 keeps the larger alpha", kHalfS, IMAGE_ALPHA, 0, 0x400A141E, 1.0, kNoColour, 0x80683B27},
      {"alpha half opacity: k 127, c 126", kS, IMAGE_ALPHA, 0, kT, 0.5, kNoColour, 0xFF673B27},
      {"alpha half opacity over alpha 0", kS, IMAGE_ALPHA, 0, kClearT, 0.5, kNoColour, 0x7EC86432},
      {"alpha opacity 0 draws nothing", kS, IMAGE_ALPHA, 0, kT, 0.0, kNoColour, kT},
      {"alpha source 0 skipped", kClearS, IMAGE_ALPHA, 0, kT, 1.0, kNoColour, kT},
      {"alpha over opacity 1 is full", kHalfS, IMAGE_ALPHA, 0, kT, 1.5, kNoColour, 0xFF683B27},
      {"alpha with matte, opacity 0 draws fully", kHalfS, IMAGE_ALPHA, 0, kClearT, 0.0, kMatte, 0xFF7D4221},
      {"alpha with matte, alpha 0 skipped", kClearS, IMAGE_ALPHA, 0, kT, 1.0, kMatte, kT},
      {"alpha with matte partial", kS, IMAGE_ALPHA, 0, kT, 0.5, kMatte, 0xFF7C4221},
      // paint only over opaque pixels: alpha is kept
      {"over opaque: blended", kHalfS, IMAGE_ALPHA, BLIT_OVER_OPAQUE, kT, 1.0, kNoColour, 0xFF683B27},
      {"over opaque: skips alpha 0xFE", kHalfS, IMAGE_ALPHA, BLIT_OVER_OPAQUE, 0xFE0A141E, 1.0, kNoColour, 0xFE0A141E},
      {"over opaque with matte", kHalfS, IMAGE_ALPHA, BLIT_OVER_OPAQUE, kT, 1.0, kMatte, 0xFF7D4221},
      // keyed kernel
      {"keyed copies all four bytes", kS, IMAGE_TRANSPARENT, 0, kClearT, 1.0, kNoColour, kS},
      {"keyed skips alpha 0", kClearS, IMAGE_TRANSPARENT, 0, kT, 1.0, kNoColour, kT},
      {"keyed partial: constant blend, alpha 255", kS, IMAGE_TRANSPARENT, 0, kClearT, 0.5, kNoColour, 0xFF683B27},
      {"keyed partial with matte", kS, IMAGE_TRANSPARENT, 0, kT, 0.5, kMatte, 0xFF7C4221},
      {"keyed full ignores the matte", kS, IMAGE_TRANSPARENT, 0, kT, 1.0, kMatte, kS},
      {"keyed opacity 0", kS, IMAGE_TRANSPARENT, 0, kT, 0.0, kNoColour, kT},
      {"keyed negative opacity", kS, IMAGE_TRANSPARENT, 0, kT, -1.0, kMatte, kT},
      {"opaque image at partial opacity is keyed", kS, 0, 0, kT, 0.5, kNoColour, 0xFF683B27},
      // plain copy: the pixel as it is, alpha 0 included
      {"plain copy", kClearS, 0, 0, kT, 1.0, kMatte, kClearS},
      // inversion where the image is opaque
      {"invert", kS, IMAGE_TRANSPARENT, BLIT_INVERT, kT, 1.0, kNoColour, 0xFFF5EBE1},
      {"invert skips alpha 0", kClearS, IMAGE_TRANSPARENT, BLIT_INVERT, kT, 1.0, kNoColour, kT},
      {"invert at opacity 0", kS, IMAGE_TRANSPARENT, BLIT_INVERT, kT, 0.0, kNoColour, kT},
      {"invert needs a keyed image", kS, 0, BLIT_INVERT, kT, 1.0, kNoColour, kS},
  };
  for (const PixelCase& c : cases) {
    // 2 x 2 so that the inversion's radius square (1 pixel each way) holds it.
    Source src = Source::True(2, 2, {c.source, c.source, c.source, c.source}, c.frameFlags);
    Surface dst(2, 2, c.destination);
    Draw(dst, src, c.opacity, c.matte, c.drawFlags);
    // The four source pixels are alike, so the four results must be too; a kernel that treats the
    // end of a row differently fails here.
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(dst.px[i], c.expected) << c.name << " pixel " << i << std::hex << " got " << dst.px[i];
  }
}

// Long rows take a four-pixels-at-a-time path; it must give what the
// pixel-by-pixel path gives (one-pixel draws) for every kind of pixel.
TEST(BlitKernels, WideRowsMatchSinglePixels) {
  uint32_t seed = 12345;
  // A fixed seed gives the same pixels on each run. The lowest bits of such a generator repeat
  // after a few steps, so they are shifted away.
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  // 61 is fifteen groups of four and one pixel over, so one draw runs both the grouped path and
  // its remainder.
  const int n = 61;
  std::vector<uint32_t> src(n), dst(n);
  for (int i = 0; i < n; ++i) {
    // Alpha 0, 1 and 255 are the values where kernels branch or round differently, so they are
    // drawn far more often than chance would give; the third entry covers the range between.
    const uint32_t alphas[4] = {0, 255, next() & 0xff, 1};
    src[i] = (next() & 0xffffff) | alphas[next() % 4] << 24;
    dst[i] = (next() & 0xffffff) | alphas[next() % 4] << 24;
  }
  // The opacities stand for a full draw, a partial one, and a weight so small that nearly all of
  // the source is rounded away.
  for (double opacity : {1.0, 0.6, 0.01}) {
    for (uint32_t flags : {uint32_t{IMAGE_ALPHA}, uint32_t{IMAGE_TRANSPARENT}, 0u}) {
      Source row = Source::True(n, 1, src, flags);
      Surface wide(n, 1, 0);
      wide.px = dst;
      // Assigning px may move its buffer, so the surface has to be pointed at it again.
      wide.s.pixels = wide.px.data();
      Draw(wide, row, opacity);
      for (int i = 0; i < n; ++i) {
        // A draw one pixel wide can never fill a group of four, so its result serves as the
        // reference.
        Source one = Source::True(1, 1, {src[i]}, flags);
        Surface single(1, 1, dst[i]);
        Draw(single, one, opacity);
        EXPECT_EQ(wide.px[i], single.px[0]) << "pixel " << i << " opacity " << opacity << " flags " << flags
                                            << std::hex << " src " << src[i] << " dst " << dst[i];
      }
    }
  }
}

// A canvas's key colour loses its alpha after a draw: every row length and
// start meets the vector kernels and their tails.
TEST(BlitKernels, ClearKeyAlphaTakesTheAlphaOffTheKeyColourOnly) {
  const uint32_t key = 0xFF00FF;
  std::vector<uint32_t> row(80);
  uint32_t seed = 7;
  for (size_t i = 0; i < row.size(); ++i) {
    seed = seed * 1103515245u + 12345u;
    // About one pixel in three gets the key colour. The line below makes about half of all pixels
    // opaque and gives the others an arbitrary alpha, so key pixels turn up with many alphas.
    const uint32_t colour = (seed >> 9) % 3 == 0 ? key : (seed >> 8) & 0xFFFFFF;
    row[i] = colour | ((seed >> 20) % 2 ? 0xFF000000u : (seed & 0xFF) << 24);
  }
  // Each start moves the row by one pixel, 4 bytes, so starts 0 to 3 cover each pixel position
  // within a 16-byte block. Lengths run from 0 up to the end of the row.
  for (int start = 0; start < 5; ++start)
    for (int n = 0; n + start <= 80; ++n) {
      std::vector<uint32_t> got = row, want = row;
      ClearKeyAlphaRow(got.data() + start, n, key);
      // The expected row is worked out one pixel at a time: 0xFFFF00FF becomes 0x00FF00FF, and
      // other colours keep their alpha.
      for (int i = start; i < start + n; ++i)
        if ((want[i] & 0xFFFFFF) == key) want[i] &= 0xFFFFFF;
      // The whole row is compared, so a write before the start or past the end of the range fails
      // as well.
      ASSERT_EQ(got, want) << start << " " << n;
    }
}

// The sample's weight is c = alpha * k >> 8, here 255 * 255 >> 8 = 254, and the destination gets
// 255 - c. Red is (200 * 254 + 10 * 1) >> 8 = 198, or 0xC6. A destination of alpha 0 takes the
// sample's colour unblended, with c as its alpha.
TEST(BlitKernels, BlendPixelOfTheSmoothKernels) {
  EXPECT_EQ(BlendPixel(kT, kS, 255), 0xFFC66331u);       // c = 254
  EXPECT_EQ(BlendPixel(kClearT, kS, 255), 0xFEC86432u);  // alpha c
  EXPECT_EQ(BlendPixel(kT, kClearS, 255), 0xFF09131Du);  // c = 0 still scales by 255 / 256
  EXPECT_EQ(BlendPixel(kT, kS, 127), 0xFF673B27u);
}

// Three entries in the order red, green, blue. Entry 0 is the colour of kS, so paletted results
// can be compared with the true-colour ones.
const std::vector<uint8_t> kPalette = {200, 100, 50, 1, 2, 3, 0x10, 0x20, 0x30};

TEST(BlitKernels, PalettedPixelTable) {
  struct Case {
    const char* name;
    // One byte per pixel, or an index and an alpha per pixel when the flags hold IMAGE_ALPHA, so
    // the same two pixels take two or four bytes.
    std::vector<uint8_t> bytes;  // 2 x 1
    uint32_t flags, drawFlags;
    uint32_t transparent;
    double opacity;
    uint32_t matte;
    uint32_t expected[2];
  } cases[] = {
      {"opaque, index 1 transparent", {0, 1}, 0, 0, 1, 1.0, kNoColour, {kS, kT}},
      {"opaque, no transparent index", {0, 1}, 0, 0, 256, 1.0, kNoColour, {kS, 0xFF010203}},
      {"opaque partial", {0, 1}, 0, 0, 1, 0.5, kNoColour, {0xFF683B27, kT}},
      {"opaque partial with matte", {0, 1}, 0, 0, 1, 0.5, kMatte, {0xFF7C4221, kT}},
      {"opaque at opacity 0", {0, 1}, 0, 0, 1, 0.0, kNoColour, {kT, kT}},
      {"index past the palette is black", {7, 0}, 0, 0, 256, 1.0, kNoColour, {0xFF000000, kS}},
      {"alpha pairs", {0, 128, 0, 0}, IMAGE_ALPHA, 0, 256, 1.0, kNoColour, {0xFF683B27, kT}},
      {"alpha 0 with matte is the matte", {0, 128, 0, 0}, IMAGE_ALPHA, 0, 256, 1.0, kMatte, {0xFF7D4221, 0xFF322110}},
      {"alpha, transparent index skipped", {1, 255, 0, 255}, IMAGE_ALPHA, 0, 1, 1.0, kMatte, {kT, 0xFFC76331}},
      {"alpha over opaque", {0, 128, 0, 128}, IMAGE_ALPHA, BLIT_OVER_OPAQUE, 256, 1.0, kNoColour, {0xFF683B27, 0xFF683B27}},
      {"invert reads single indices", {0, 1}, IMAGE_TRANSPARENT, BLIT_INVERT, 1, 0.0, kNoColour, {0xFFF5EBE1, kT}},
      {"invert reads index and alpha", {0, 0, 0, 9}, IMAGE_TRANSPARENT | IMAGE_ALPHA, BLIT_INVERT, 256, 1.0, kNoColour, {kT, 0xFFF5EBE1}},
  };
  for (const Case& c : cases) {
    // Two rows of the same pixels, so the inversion's square covers them.
    std::vector<uint8_t> bytes = c.bytes;
    bytes.insert(bytes.end(), c.bytes.begin(), c.bytes.end());
    Source src = Source::Paletted(2, 2, bytes, kPalette, c.transparent, c.flags);
    Surface dst(2, 2, kT);
    // The second column is made just short of opaque, so one draw shows both the painted and the
    // refused pixel.
    if (c.drawFlags & BLIT_OVER_OPAQUE) dst.px[1] = dst.px[3] = 0xFE0A141E;
    Draw(dst, src, c.opacity, c.matte, c.drawFlags);
    for (int row = 0; row < 2; ++row) {
      EXPECT_EQ(dst.At(0, row), c.expected[0]) << c.name << std::hex << " got " << dst.At(0, row);
      // The second column must keep its 0xFE pixel in that mode, whatever the table holds for it.
      const uint32_t second = (c.drawFlags & BLIT_OVER_OPAQUE) ? 0xFE0A141E : c.expected[1];
      EXPECT_EQ(dst.At(1, row), second) << c.name << std::hex << " got " << dst.At(1, row);
    }
  }
}

TEST(BlitKernels, PalettedWithoutPaletteDrawsNothingAndLogs) {
  Source src = Source::Paletted(1, 1, {0}, kPalette, 256);
  // The flags still say paletted and the indices are still there; only the colours are gone.
  // Reading them would go through a null pointer, so the draw has to stop first.
  src.frame.palette = nullptr;
  Surface dst(1, 1, kT);
  Draw(dst, src, 1.0);
  EXPECT_EQ(dst.px[0], kT);
  EXPECT_NE(testenv::ReadFile(DailyLogPath()).find("256color pic without rgbquad!"), std::string::npos);
}

// ---- Resampling ----

TEST(BlitResample, NearestUpAndDown) {
  // Neighbouring pixels differ in the blue byte alone, enough to see which source column each
  // drawn column came from.
  const uint32_t a = 0xFF0000AA, b = 0xFF0000BB, c = 0xFF0000CC, e = 0xFF0000EE;
  struct Case {
    const char* name;
    Source src;
    int width;
    std::vector<uint32_t> expected;
  } cases[] = {
      // 10-bit positions 512, 768, 1024, 1280, 1536
      {"true colour 2 to 5", Source::True(2, 1, {a, b}), 5, {a, a, b, b, b}},
      {"true colour 4 to 2", Source::True(4, 1, {a, b, c, e}), 2, {a, e}},
      {"true colour 1 to 3", Source::True(1, 1, {a}), 3, {a, a, a}},
      // positions 0, 409, 818, 1227, 1636
      {"paletted 2 to 5", Source::Paletted(2, 1, {0, 1}, kPalette, 256), 5,
       {kS, kS, kS, 0xFF010203, 0xFF010203}},
      {"paletted 4 to 2", Source::Paletted(4, 1, {0, 1, 2, 0}, kPalette, 256), 2, {kS, 0xFF102030}},
  };
  // By reference, since a copied Case would have a frame that points at the blocks of the one in
  // the table.
  for (Case& cs : cases) {
    Surface dst(cs.width, 1, 0);
    DrawDescriptor d = At(0, 0, cs.width, 1);
    BlitImage(dst.s, d, cs.src.frame, 0, 0, cs.src.frame.width, 1, 1.0, kNoColour);
    EXPECT_EQ(dst.px, cs.expected) << cs.name;
  }
}

// Bilinear needs a neighbour on each side, so the first and last source row and column fall back
// to nearest. At (3, 3) the position is 1.5 each way and red is (0x10 + 0x30 + 0x20 + 0x40) / 4 =
// 0x28.
TEST(BlitResample, SmoothIsBilinearInsideAndNearestAtTheEdges) {
  // 3 x 3 to 5 x 5: positions step by 0.5 pixel.
  std::vector<uint32_t> px(9, 0xFF000000);
  auto set = [&](int x, int y, uint32_t v) { px[y * 3 + x] = v; };
  set(1, 1, 0xFF102030);
  set(2, 1, 0xFF305070);
  set(1, 2, 0xFF204060);
  set(2, 2, 0xFF4080C0);
  set(0, 0, 0xFF010101);
  Source src = Source::True(3, 3, px);
  Surface dst(5, 5, 0);
  DrawDescriptor d = At(0, 0, 5, 5, 0.0, BLIT_SMOOTH_SCALE);
  BlitImage(dst.s, d, src.frame, 0, 0, 3, 3, 1.0, kNoColour);
  EXPECT_EQ(dst.At(0, 0), 0xFF010101u);
  EXPECT_EQ(dst.At(1, 1), 0xFF010101u);  // column index 0: nearest
  EXPECT_EQ(dst.At(2, 2), 0xFF102030u);  // fractions 0
  EXPECT_EQ(dst.At(3, 2), 0xFF203850u);  // halfway between (1, 1) and (2, 1)
  EXPECT_EQ(dst.At(3, 3), 0xFF284C70u);  // the mean of four
  EXPECT_EQ(dst.At(4, 4), 0xFF4080C0u);  // last index: nearest

  // Without the flag the same draw is nearest.
  Surface near(5, 5, 0);
  d = At(0, 0, 5, 5);
  BlitImage(near.s, d, src.frame, 0, 0, 3, 3, 1.0, kNoColour);
  EXPECT_EQ(near.At(3, 3), 0xFF4080C0u);  // position 512 + 3 * 512 = 2048: index 2
}

TEST(BlitResample, ScaledDrawClippedToTheSurfaceMatchesTheWholeDraw) {
  std::vector<uint32_t> px(16);
  // The three factors stay below 256 up to 15 times, 15 * 15 = 225 for red, so no channel carries
  // into the next and the 16 pixels all differ.
  for (int i = 0; i < 16; ++i) px[i] = 0xFF000000u | (i * 0x0F0E0D);
  Source src = Source::True(4, 4, px);
  // Clipping has to advance the source position by the columns and rows it skips. Starting again
  // at the first source pixel would shift the picture, which the comparison shows. The part seen
  // is the lower right corner, as 7 + 6 = 13 and 6 + 5 = 11.
  for (uint32_t flags : {0u, static_cast<uint32_t>(BLIT_SMOOTH_SCALE)}) {
    Surface whole(13, 11, 0);
    DrawDescriptor d = At(0, 0, 13, 11, 0.0, flags);
    BlitImage(whole.s, d, src.frame, 0, 0, 4, 4, 1.0, kNoColour);
    Surface part(6, 5, 0);  // the same draw moved 7 left and 6 up
    d = At(-7, -6, 13, 11, 0.0, flags);
    BlitImage(part.s, d, src.frame, 0, 0, 4, 4, 1.0, kNoColour);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 6; ++x) EXPECT_EQ(part.At(x, y), whole.At(x + 7, y + 6)) << x << "," << y;
  }
}

// ---- Rotation ----

// Source pixel (x, y) of a 4 x 4 test image.
uint32_t P(int x, int y) { return 0xFF000000u | static_cast<uint32_t>(y * 16 + x); }
// Its alpha is not 0xFF, so it can never equal a pixel of the grid, and untouched places can be
// told from drawn ones.
constexpr uint32_t kBg = 0x11111111;

Source Grid4() {
  std::vector<uint32_t> px;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) px.push_back(P(x, y));
  return Source::True(4, 4, px);
}

// Draws the 4 x 4 grid centred at (2, 2) on a 4 x 4 surface (radius 2, so
// the walked square is the whole surface).
Surface Rotate(double angle, uint32_t flags = 0, double opacity = 1.0) {
  Source src = Grid4();
  Surface dst(4, 4, kBg);
  DrawDescriptor d = At(0, 0, 4, 4, angle, flags);
  BlitImage(dst.s, d, src.frame, 0, 0, 4, 4, opacity, kNoColour);
  EXPECT_EQ(d.radius, 2);  // computed and stored
  return dst;
}

// Rows are listed from the top, four values each, so the tables below read like the picture.
void ExpectGrid(const Surface& dst, const std::vector<uint32_t>& rows, const char* name) {
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(dst.At(x, y), rows[y * 4 + x]) << name << " at " << x << "," << y << std::hex
                                                << " got " << dst.At(x, y);
}

// The distances dx and dy from the centre run from -2 to 1, not evenly about 0, so a quarter turn
// pushes one row or column out of the image and leaves background. At 90 degrees the top row has
// dy = -2 and u = 4, past column 3. At 45 degrees two neighbouring places can land on the same
// source pixel: (0, 0) and (1, 0) both give u = 2, v = 0.
TEST(BlitRotate, ExactQuarterTurnsAndAnArbitraryAngle) {
  // 90: u = 2 - dy, v = 2 + dx; the source's right edge runs along the top.
  ExpectGrid(Rotate(90.0),
             {kBg, kBg, kBg, kBg,  //
              P(3, 0), P(3, 1), P(3, 2), P(3, 3),  //
              P(2, 0), P(2, 1), P(2, 2), P(2, 3),  //
              P(1, 0), P(1, 1), P(1, 2), P(1, 3)},
             "90");
  // 180: u = 4 - i, v = 4 - j.
  ExpectGrid(Rotate(180.0),
             {kBg, kBg, kBg, kBg,  //
              kBg, P(3, 3), P(2, 3), P(1, 3),  //
              kBg, P(3, 2), P(2, 2), P(1, 2),  //
              kBg, P(3, 1), P(2, 1), P(1, 1)},
             "180");
  // 270: u = 2 + dy, v = 2 - dx.
  ExpectGrid(Rotate(270.0),
             {kBg, P(0, 3), P(0, 2), P(0, 1),  //
              kBg, P(1, 3), P(1, 2), P(1, 1),  //
              kBg, P(2, 3), P(2, 2), P(2, 1),  //
              kBg, P(3, 3), P(3, 2), P(3, 1)},
             "270");
  // 45 degrees: cosine and sine both trunc(0.7071 * 1024) = 724.
  ExpectGrid(Rotate(45.0),
             {P(2, 0), P(2, 0), P(3, 1), kBg,  //
              P(1, 0), P(2, 1), P(2, 2), P(3, 2),  //
              P(0, 1), P(1, 2), P(2, 2), P(2, 3),  //
              kBg, P(0, 2), P(1, 3), kBg},
             "45");
}

// Any angle: the pixels drawn are exactly those whose position the
// formulas put inside the image (nearest: u, v; smooth: X, Y), and the
// nearest kernel takes the source pixel (u, v).
TEST(BlitRotate, ArbitraryAnglesCoverWhatTheFormulasSay) {
  // Odd, unequal sides make a mix-up of width and height show, and the 20 x 20 surface leaves
  // untouched pixels all round the square of side 8.
  const int w = 7, h = 5, n = 20;
  std::vector<uint32_t> px;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px.push_back(0xFF000000u | static_cast<uint32_t>(y * 16 + x));
  Source src = Source::True(w, h, px);
  for (double angle : {17.0, 123.5, -40.0, 300.0, 360.0, 1.0}) {
    // The factor is 3.14159 / 180, and its last digits matter because the products are truncated.
    // At 360 degrees the cosine falls just short of 1 and gives 1023, where a more exact pi would
    // give 1024.
    const double theta = angle * 0.01745327777777778;
    const int64_t r = 4;  // trunc(sqrt(3.5^2 + 2.5^2))
    const int cx = 10, cy = 9;
    for (bool smooth : {false, true}) {
      // The smooth kernel keeps 16 fraction bits, the nearest one 10. The truncation happens at
      // this scale, so the two get different coefficients from one angle.
      const int64_t scale = smooth ? 65536 : 1024;
      const int64_t c = static_cast<int64_t>(std::trunc(std::cos(theta) * scale));
      const int64_t sn = static_cast<int64_t>(std::trunc(std::sin(theta) * scale));
      Surface dst(n, n, 0);
      DrawDescriptor d;
      d.angle = angle;
      d.centreX = cx;
      d.centreY = cy;
      d.width = w;
      d.height = h;
      d.flags = smooth ? uint32_t{BLIT_SMOOTH_ROTATE} : 0u;
      BlitImage(dst.s, d, src.frame, 0, 0, w, h, 1.0, kNoColour);
      ASSERT_EQ(d.radius, r);
      int drawn = 0;
      for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
          const int64_t i = x - (cx - r), j = y - (cy - r);
          bool inside = false;
          uint32_t want = 0;
          // The right and bottom edges of the square are left out, so it is 2 * r wide and dx ends
          // at r - 1.
          if (i >= 0 && i < 2 * r && j >= 0 && j < 2 * r) {
            const int64_t dx = i - r, dy = j - r;
            if (smooth) {
              // (w + 1) << 15 is half of w + 1 in 16.16, so an even width keeps its half pixel: 7
              // gives 4.0, while 4 would give 2.5. The nearest formula below divides whole numbers
              // and drops it.
              const int64_t X = ((w + 1) << 15) + c * dx - sn * dy, Y = ((h + 1) << 15) + sn * dx + c * dy;
              inside = X >= 0 && (X >> 16) < w && Y >= 0 && (Y >> 16) < h;
            } else {
              const int64_t u = (w + 1) / 2 + ((c * dx - sn * dy) >> 10);
              // The double negation sets the rounding. The shift rounds down, so v rounds up while
              // u rounds down: if sn * dx + c * dy is 100, then -100 >> 10 is -1 and v is one row
              // further. Adding the shifted sum instead would give no step, and a different source
              // row.
              const int64_t v = (h + 1) / 2 - ((-sn * dx - c * dy) >> 10);
              inside = u >= 0 && u < w && v >= 0 && v < h;
              if (inside) want = px[v * w + u];
            }
          }
          drawn += inside;
          if (smooth) {
            // Only coverage is checked for the smooth kernel. The source is opaque, so even black
            // pixel (0, 0) leaves an alpha on the cleared surface and counts as drawn.
            EXPECT_EQ(dst.At(x, y) != 0, inside) << angle << " smooth at " << x << "," << y;
          } else {
            EXPECT_EQ(dst.At(x, y), want) << angle << " at " << x << "," << y;
          }
        }
      }
      // Keeps the loops from passing on an empty picture, should the formulas put almost nothing
      // inside.
      EXPECT_GT(drawn, 10) << angle;
    }
  }
}

TEST(BlitRotate, SmoothRotationBlendsFourNeighbours) {
  Source src = Grid4();
  Surface dst(4, 4, 0);  // alpha 0: BlendPixel takes the sample with alpha c = 254
  // With an even width the smooth centre lies at 2.5 and not at a whole pixel, so the middle of
  // the surface falls between four source pixels.
  DrawDescriptor d = At(0, 0, 4, 4, 90.0, BLIT_SMOOTH_ROTATE);
  BlitImage(dst.s, d, src.frame, 0, 0, 4, 4, 1.0, kNoColour);
  // (2, 2): X = Y = 2.5 in 16.16, bilinear with all weights 64: (34 + 35 + 50 + 51) / 4
  EXPECT_EQ(dst.At(2, 2), 0xFE00002Au);
  // (0, 2): Y = 0.5, first row: nearest at (2, 0)
  EXPECT_EQ(dst.At(0, 2), 0xFE000002u);
  // (2, 0): X = 4.5, outside
  EXPECT_EQ(dst.At(2, 0), 0u);
}

// Unrotated, opacity 0 leaves the surface alone. The rotated alpha kernel still visits each pixel
// inside the image, and with weight 0 for the source it only darkens the destination: red 10 * 255
// >> 8 = 9.
TEST(BlitRotate, AlphaRotatedTakesOpacityZeroAsPartial) {
  Source src = Source::True(4, 4, std::vector<uint32_t>(16, kS), IMAGE_ALPHA);
  Surface dst(4, 4, kT);
  DrawDescriptor d = At(0, 0, 4, 4, 90.0);
  BlitImage(dst.s, d, src.frame, 0, 0, 4, 4, 0.0, kNoColour);
  EXPECT_EQ(dst.At(1, 1), 0xFF09131Du);  // c = 0: t * 255 >> 8
  EXPECT_EQ(dst.At(1, 0), kT);           // outside the image
}

TEST(BlitRotate, ScaledAndRotatedMatchesAnUnscaledRotationOfTheResampledImage) {
  // A 3 x 2 image drawn as 9 x 7 at an angle is its 9 x 7 resampling,
  // rotated; the rotated kernels resample only the part they can reach.
  Source small = Source::True(3, 2, {P(0, 0), P(1, 0), P(2, 0), P(0, 1), P(1, 1), P(2, 1)});
  Surface resampled(9, 7, 0);
  DrawDescriptor d = At(0, 0, 9, 7);
  BlitImage(resampled.s, d, small.frame, 0, 0, 3, 2, 1.0, kNoColour);
  // The unrotated draw above supplies the reference, already 9 x 7, so the direct draw below needs
  // no resampling and only rotates.
  Source big = Source::True(9, 7, resampled.px);
  for (double angle : {90.0, 33.0, -71.0}) {
    for (uint32_t flags : {0u, uint32_t{BLIT_SMOOTH_ROTATE}}) {
      // The radius is 5 and the centre is at x 8, so the square spans 3 to 12. Moved by -6 it
      // starts at -3, and the kernel must skip three columns without shifting the rest.
      for (int shift : {0, -6}) {  // whole, and partly off the surface
        Surface scaled(16, 16, kBg), direct(16, 16, kBg);
        DrawDescriptor ds = At(3 + shift, 4, 9, 7, angle, flags);
        BlitImage(scaled.s, ds, small.frame, 0, 0, 3, 2, 1.0, kNoColour);
        DrawDescriptor dd = At(3 + shift, 4, 9, 7, angle, flags);
        BlitImage(direct.s, dd, big.frame, 0, 0, 9, 7, 1.0, kNoColour);
        EXPECT_EQ(scaled.px, direct.px) << angle << " flags " << flags << " shift " << shift;
      }
    }
  }
}

// ---- Clipping and sources out of range ----

TEST(BlitClip, EveryEdgeOfTheSurface) {
  Source src = Grid4();
  // A position of -4 or 5 only touches the surface, as the image is 4 wide and the surface 5, so
  // nothing may be drawn. At -2 just the columns 2 and 3 of the image are left.
  struct Case {
    const char* name;
    int x, y;
  } cases[] = {{"left", -2, 1}, {"top", 1, -3}, {"right", 3, 0}, {"bottom", 0, 3},
               {"all round", -1, -1}, {"left of it", -4, 0}, {"above it", 0, -4},
               {"beyond the right", 5, 0}, {"beyond the bottom", 0, 5}};
  for (const Case& c : cases) {
    Surface dst(5, 5, kBg);
    DrawDescriptor d = At(c.x, c.y, 4, 4);
    BlitImage(dst.s, d, src.frame, 0, 0, 4, 4, 1.0, kNoColour);
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 5; ++x) {
        const int u = x - c.x, v = y - c.y;
        const uint32_t want = (u >= 0 && u < 4 && v >= 0 && v < 4) ? P(u, v) : kBg;
        EXPECT_EQ(dst.At(x, y), want) << c.name << " at " << x << "," << y;
      }
    }
  }
}

// The clip rectangle belongs to the world position and moves with it: {0, 1, 2, 9} shifted by (1,
// 0) is {1, 1, 3, 9}, and the surface cuts the bottom to 5. Right and bottom are exclusive.
TEST(BlitClip, ClipRectangleMovesByWorldMinusCentre) {
  DrawDescriptor d = At(0, 0, 4, 4, 0.0, BLIT_CLIP);
  d.worldX = d.centreX + 1;  // moved one right
  d.worldY = d.centreY;
  d.clip = {0, 1, 2, 9};
  Surface dst(5, 5, kBg);
  BlitRect r = DrawClipRect(dst.s, d);
  EXPECT_EQ(r.left, 1);
  EXPECT_EQ(r.top, 1);
  EXPECT_EQ(r.right, 3);
  EXPECT_EQ(r.bottom, 5);  // cut to the surface
  Source src = Grid4();
  BlitImage(dst.s, d, src.frame, 0, 0, 4, 4, 1.0, kNoColour);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) {
      // The image ends at row 4, above the clip's bottom of 5, so the smaller limit decides.
      const bool inside = x >= 1 && x < 3 && y >= 1 && y < 4;
      EXPECT_EQ(dst.At(x, y), inside ? P(x, y) : kBg) << x << "," << y;
    }
  // The rotated kernels obey it too.
  Surface rot(4, 4, kBg);
  DrawDescriptor dr = At(0, 0, 4, 4, 90.0, BLIT_CLIP);
  // World and centre are equal here, so the rectangle stays at {0, 0, 2, 2}. Unclipped, (2, 1) and
  // (0, 2) would show P(3, 2) and P(2, 0).
  dr.worldX = dr.centreX;
  dr.worldY = dr.centreY;
  dr.clip = {0, 0, 2, 2};
  BlitImage(rot.s, dr, src.frame, 0, 0, 4, 4, 1.0, kNoColour);
  EXPECT_EQ(rot.At(0, 1), P(3, 0));
  EXPECT_EQ(rot.At(2, 1), kBg);
  EXPECT_EQ(rot.At(0, 2), kBg);
}

TEST(BlitClip, DrawBoundsAndRadius) {
  DrawDescriptor d = At(10, 20, 5, 3);
  BlitRect b = DrawBounds(d);
  EXPECT_EQ(b.left, 10);
  EXPECT_EQ(b.top, 20);
  EXPECT_EQ(b.right, 15);
  EXPECT_EQ(b.bottom, 23);
  EXPECT_EQ(d.radius, 0);  // not needed at angle 0
  // Once there is an angle, the bounds are the square of the radius about the centre, whatever the
  // drawn size: 11 to 15 across instead of 10 to 15. DrawBounds also stores the radius in the
  // descriptor.
  d.angle = 30.0;
  b = DrawBounds(d);
  EXPECT_EQ(d.radius, 2);  // trunc(sqrt(2.5^2 + 1.5^2)) = trunc(2.92)
  EXPECT_EQ(b.left, d.centreX - 2);
  EXPECT_EQ(b.bottom, d.centreY + 2);
  // A side of 0 gives radius 0 outright; the half diagonal alone would be 2.5, cut to 2.
  EXPECT_EQ(DrawRadius(0, 5), 0);
  // The half diagonal is 70.71, and the fraction is dropped.
  EXPECT_EQ(DrawRadius(100, 100), 70);
}

TEST(BlitSource, RectanglesAndFramesOutOfRange) {
  const uint32_t a = 0xFF0000AA, b = 0xFF0000BB, c = 0xFF0000CC;
  // Two frames of 3 x 1 stacked, and a frame count that claims a third.
  Source src = Source::True(3, 1, {a, b, c, c, b, a}, 0, 3);
  struct Case {
    const char* name;
    // The source rectangle, then the drawn width. The frames are stacked, so sy picks the frame:
    // with height 1, row 1 is the second one.
    int sx, sy, sw, sh, drawW;
    std::vector<uint32_t> expected;
  } cases[] = {
      {"whole first frame", 0, 0, 3, 1, 3, {a, b, c, kBg}},
      {"second frame", 0, 1, 3, 1, 3, {c, b, a, kBg}},
      {"reaching beyond the right is shortened", 1, 0, 5, 1, 2, {b, c, kBg, kBg}},
      {"shortened, then resampled", 1, 0, 5, 1, 4, {b, b, c, c}},
      {"starting at the right edge", 3, 0, 2, 1, 2, {kBg, kBg, kBg, kBg}},
      {"starting beyond it", 7, 0, 2, 1, 2, {kBg, kBg, kBg, kBg}},
      {"negative x", -1, 0, 3, 1, 3, {kBg, kBg, kBg, kBg}},
      {"frame the block does not hold", 0, 2, 3, 1, 3, {kBg, kBg, kBg, kBg}},
      {"empty source", 0, 0, 0, 1, 3, {kBg, kBg, kBg, kBg}},
      {"drawn width 0", 0, 0, 3, 1, 0, {kBg, kBg, kBg, kBg}},
      {"negative drawn width", 0, 0, 3, 1, -3, {kBg, kBg, kBg, kBg}},
  };
  for (const Case& cs : cases) {
    Surface dst(4, 1, kBg);
    DrawDescriptor d = At(0, 0, cs.drawW, 1);
    BlitImage(dst.s, d, src.frame, cs.sx, cs.sy, cs.sw, cs.sh, 1.0, kNoColour);
    EXPECT_EQ(dst.px, cs.expected) << cs.name;
  }
  // A 16-bit height x frame count (65535 x 2) no longer wraps.
  Source tall;
  // Two frames of 65535 rows make 131070 rows, which cut to 16 bits would be 65534. Row 65635 lies
  // beyond that but well inside the block, so it shows whether the product is kept at full width.
  tall.pixels.assign(static_cast<size_t>(65535) * 2 * 4, 0xAB);
  tall.Fill(1, 65535, 0, 2);
  Surface one(1, 1, kBg);
  DrawDescriptor d = At(0, 0, 1, 1);
  BlitImage(one.s, d, tall.frame, 0, 65535 + 100, 1, 1, 1.0, kNoColour);
  EXPECT_EQ(one.px[0], 0xABABABABu);
}

TEST(BlitSource, NothingHappensWithoutPixelsOrSurface) {
  Source src = Grid4();
  Surface dst(4, 4, kBg);
  DrawDescriptor d = At(0, 0, 4, 4);
  // A default surface and a default frame have no pixels. The first draw has nothing to compare
  // and just has to return; the second must leave the surface as it was.
  BlitSurface none;
  BlitImage(none, d, src.frame, 0, 0, 4, 4, 1.0, kNoColour);
  ImageFrame empty;
  BlitImage(dst.s, d, empty, 0, 0, 4, 4, 1.0, kNoColour);
  EXPECT_EQ(dst.px, std::vector<uint32_t>(16, kBg));
}

}  // namespace
