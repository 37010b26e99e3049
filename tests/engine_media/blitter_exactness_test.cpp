// The true-colour draws against a plain per-pixel reference written
// straight from the formulas: axis-aligned (alpha, alpha over opaque, keyed,
// copy; at the source size and resampled nearest or smooth) and turned
// (alpha and keyed by nearest rotation, smooth rotation; at the source size
// and resampled first), over random sizes, alphas, opacities, mattes,
// scales, angles, clip rectangles and positions. Widths run through every
// remainder of the vector widths and rows start at any pixel, so the vector
// kernels, their scalar tails and the line resampling all meet the
// reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/media/blitter.h"

namespace {

struct Rng {
  std::mt19937 gen;
  // The tests pass fixed seeds, so a run repeats its cases. The standard does not fix how the
  // distributions turn the generator's words into values, so another standard library may draw
  // other cases from the same seed. Adding or removing a draw shifts every case after it.
  explicit Rng(uint32_t seed) : gen(seed) {}
  // Both ends are included, so callers pass the last valid index, not the count.
  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen); }
  bool Chance(int percent) { return Int(0, 99) < percent; }
  uint32_t Word() { return gen(); }
};

// Alphas 0 and 255 often, anything otherwise.
uint32_t Pixel(Rng& r) {
  // One pixel in five gets alpha 0, one in five 255, and the other three a random byte that can
  // still hit either edge.
  const int pick = r.Int(0, 4);
  const uint32_t alpha = pick == 0 ? 0 : pick == 1 ? 255 : r.Word() & 0xFF;
  return alpha << 24 | (r.Word() & 0xFFFFFF);
}

uint32_t Channel(uint32_t p, int shift) { return (p >> shift) & 0xFF; }

// (s * c + t * (255 - c)) >> 8 on blue, green and red; alpha 0.
uint32_t Mix(uint32_t s, uint32_t t, uint32_t c) {
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8)
    out |= ((Channel(s, shift) * c + Channel(t, shift) * (255 - c)) >> 8) << shift;
  return out;
}

// One draw with all its inputs, handed alike to the reference and the blitter. The source is
// tightly packed, srcW words to a row.
struct Case {
  int srcW = 0, srcH = 0;
  std::vector<uint32_t> src;
  bool alpha = true;        // frame has an alpha channel
  bool keyed = false;       // frame has a colour key
  // Part of the source to draw, in source pixels. sw and sh may reach past the frame's edge; the
  // references cut them back to it before sampling.
  int sx = 0, sy = 0, sw = 0, sh = 0;
  int drawW = 0, drawH = 0;
  int cx = 0, cy = 0;
  uint32_t flags = 0;
  // Read by the references only when flags holds BLIT_CLIP. It may stick out of the surface or be
  // empty.
  BlitRect clip;
  double opacity = 1.0;
  uint32_t matte = kNoColour;

  std::string Describe() const {
    return "source " + std::to_string(srcW) + "x" + std::to_string(srcH) + " rect " + std::to_string(sx) +
           "," +
           std::to_string(sy) + " " + std::to_string(sw) + "x" + std::to_string(sh) + " drawn " +
           std::to_string(drawW) + "x" + std::to_string(drawH) + " centre " + std::to_string(cx) + "," +
           std::to_string(cy) + " flags " + std::to_string(flags) + " opacity " + std::to_string(opacity) +
           " matte " + std::to_string(matte) + " alpha " + std::to_string(alpha) + " keyed " +
           std::to_string(keyed);
  }
};

// The drawn image, resampled as the formulas say.
std::vector<uint32_t> Resampled(const Case& c, int sw, int sh, int w, int h) {
  std::vector<uint32_t> out(size_t(w) * h);
  auto at = [&](int64_t x, int64_t y) { return c.src[size_t(c.sy + y) * c.srcW + c.sx + x]; };
  // Equal sizes copy the pixels even when BLIT_SMOOTH_SCALE is set. If only one side differs, both
  // go through the resampling below.
  if (w == sw && h == sh) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) out[size_t(y) * w + x] = at(x, y);
    return out;
  }
  if (c.flags & BLIT_SMOOTH_SCALE) {
    // 16.16 steps that spread the drawn pixels from the first source pixel to the last: 3 source
    // pixels drawn 5 wide give 131072 / 4 = 32768, half a pixel each. A side of one pixel gets
    // step 0, which also avoids dividing by zero.
    const int64_t stepX = (sw <= 1 || w <= 1) ? 0 : ((int64_t(sw) << 16) - 0x10000) / (w - 1);
    const int64_t stepY = (sh <= 1 || h <= 1) ? 0 : ((int64_t(sh) << 16) - 0x10000) / (h - 1);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int64_t px = x * stepX, py = y * stepY;
        const int64_t ix = std::clamp<int64_t>(px >> 16, 0, sw - 1);
        const int64_t iy = std::clamp<int64_t>(py >> 16, 0, sh - 1);
        uint32_t v;
        // Samples in the first or last source row or column are copied without blending. On the
        // last ones this keeps ix + 1 and iy + 1 inside the rectangle; on the first ones it is
        // part of the formula, so with a step of half a pixel, drawn pixel 1 is source pixel 0
        // unchanged.
        if (ix == 0 || iy == 0 || ix == sw - 1 || iy == sh - 1) {
          v = at(ix, iy);
        } else {
          const uint32_t fx = (px >> 8) & 0xFF, fy = (py >> 8) & 0xFF, q = fx * fy >> 8;
          // The four weights always add up to 256, however q was rounded: fx = fy = 128 gives q =
          // 64 and four weights of 64. Alpha is blended like the colours, and the colours are not
          // weighted by it.
          const uint32_t w00 = 256 - fx - fy + q, w10 = fx - q, w01 = fy - q, w11 = q;
          v = 0;
          for (int shift = 0; shift < 32; shift += 8)
            v |= ((Channel(at(ix, iy), shift) * w00 + Channel(at(ix + 1, iy), shift) * w10 +
                   Channel(at(ix, iy + 1), shift) * w01 + Channel(at(ix + 1, iy + 1), shift) * w11) >>
                  8)
                 << shift;
        }
        out[size_t(y) * w + x] = v;
      }
    return out;
  }
  // Nearest sampling counts in 1/1024 pixels, and the added 0x200 rounds to the closest source
  // pixel. With 3 source pixels drawn 5 wide the step is 2048 / 4 = 512, and the drawn pixels read
  // sources 0, 1, 1, 2, 2.
  const int64_t stepX = (sw <= 1 || w <= 1) ? 0 : ((int64_t(sw) << 10) - 0x400) / (w - 1);
  const int64_t stepY = (sh <= 1 || h <= 1) ? 0 : ((int64_t(sh) << 10) - 0x400) / (h - 1);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      out[size_t(y) * w + x] = at(std::min<int64_t>((0x200 + x * stepX) >> 10, sw - 1),
                                  std::min<int64_t>((0x200 + y * stepY) >> 10, sh - 1));
  return out;
}

// One destination pixel under the alpha, keyed or copy kernel.
void Apply(const Case& c, uint32_t& d, uint32_t s) {
  const uint32_t a = s >> 24, da = d >> 24;
  // Only opacities strictly between 0 and 1 scale the weight; 1.5 draws like 1. The byte is
  // truncated, so 0.5 becomes 127 and 0.003 becomes 0, which still counts as partial.
  const bool partial = c.opacity > 0.0 && c.opacity < 1.0;
  const uint32_t k = partial ? uint32_t(c.opacity * 255.0) : 0;
  const bool matte = c.matte != kNoColour;
  // The matte's lowest and third bytes change places to match the pixel layout: 0x112233 becomes
  // 0x332211. Its top byte is a threshold, and source pixels with alpha at or below it are
  // skipped.
  const uint32_t m = (c.matte & 0xFF) << 16 | (c.matte & 0xFF00) | ((c.matte >> 16) & 0xFF);
  const uint32_t t = c.matte >> 24;
  if (!c.alpha) {
    // The plain copy comes before the alpha and matte tests: it writes even pixels with alpha 0
    // and ignores a matte.
    if (!c.keyed && c.opacity >= 1.0) {  // plain copy
      d = s;
      return;
    }
    if (c.opacity <= 0.0 || (matte ? a <= t : a == 0)) return;
    // Without an alpha channel the source alpha only decides whether the pixel is drawn. The
    // opacity byte alone is the weight, a blended pixel comes out opaque, and at full opacity the
    // source word is stored as it is.
    d = partial ? Mix(s, matte ? m : d, k) | 0xFF000000u : s;
    return;
  }
  if (!partial && !matte && c.opacity == 0.0) return;
  if (matte ? a <= t : a == 0) return;
  const bool overOpaque = c.flags & BLIT_OVER_OPAQUE;
  // Over opaque, destination pixels with any alpha but 255 stay untouched, and those drawn keep
  // their 255.
  if (overOpaque && da != 255) return;
  // Opacity scales the source alpha with the same division by 256: alpha 255 at k = 127 weighs
  // 32385 >> 8 = 126.
  const uint32_t w = partial ? (a * k) >> 8 : a;
  if (matte) {
    // A matte replaces the destination as the colour blended against, so the old destination
    // colour has no part in the result.
    d = Mix(s, m, w) | (overOpaque ? (d & 0xFF000000u) : 0xFF000000u);
  } else if (overOpaque) {
    d = Mix(s, d, w) | (d & 0xFF000000u);
  } else if (da != 0) {
    // The new alpha is the larger of the two, not their sum: 100 under a weight of 126 becomes
    // 126.
    d = Mix(s, d, w) | std::max(da, w) << 24;
  } else {
    // A fully transparent destination has no colour worth blending, so the source colour goes in
    // unmixed and the weight becomes its alpha.
    d = (s & 0xFFFFFF) | w << 24;
  }
}

// Applies an unturned case to surface, which must hold the pixels from before the draw. The image
// is resampled whole, then only the pixels left by the clip rectangle and the surface are blended.
void Reference(const Case& c, std::vector<uint32_t>& surface, int surfW, int surfH) {
  const int sw = std::min(c.sw, c.srcW - c.sx), sh = std::min(c.sh, c.srcH - c.sy);
  if (sw <= 0 || sh <= 0) return;
  const int w = c.drawW, h = c.drawH;
  const std::vector<uint32_t> image = Resampled(c, sw, sh, w, h);
  BlitRect clip{0, 0, surfW, surfH};
  if (c.flags & BLIT_CLIP) clip = c.clip;  // world = centre: no move
  clip.left = std::max(clip.left, 0);
  clip.top = std::max(clip.top, 0);
  clip.right = std::min(clip.right, surfW);
  clip.bottom = std::min(clip.bottom, surfH);
  // Odd sizes put the extra pixel before the centre: width 5 at centre 10 covers columns 7 to 11,
  // width 4 covers 8 to 11.
  const int x0 = c.cx - (w + 1) / 2, y0 = c.cy - (h + 1) / 2;
  for (int y = std::max(y0, clip.top); y < std::min(y0 + h, clip.bottom); ++y)
    for (int x = std::max(x0, clip.left); x < std::min(x0 + w, clip.right); ++x)
      Apply(c, surface[size_t(y) * surfW + x], image[size_t(y - y0) * w + (x - x0)]);
}

Case RandomCase(Rng& r, int surfW, int surfH) {
  Case c;
  c.srcW = r.Int(1, 70);
  c.srcH = r.Int(1, 40);
  c.src.resize(size_t(c.srcW) * c.srcH);
  // Runs of one alpha now and then, as real images have.
  for (size_t i = 0; i < c.src.size(); ++i)
    c.src[i] = (i > 0 && r.Chance(30)) ? (c.src[i - 1] & 0xFF000000u) | (r.Word() & 0xFFFFFF) : Pixel(r);
  c.alpha = r.Chance(70);
  // A key is set only on frames without an alpha channel, so each case belongs to one of the
  // alpha, keyed or copy kernels.
  c.keyed = !c.alpha && r.Chance(50);
  c.sx = r.Int(0, c.srcW - 1);
  c.sy = r.Int(0, c.srcH - 1);
  // Up to three pixels more than the frame holds, and further past its edge when sx is not 0, so
  // the blitter's trimming is compared too.
  c.sw = r.Int(1, c.srcW + 3);
  c.sh = r.Int(1, c.srcH + 3);
  const int sw = std::min(c.sw, c.srcW - c.sx), sh = std::min(c.sh, c.srcH - c.sy);
  // One case in four keeps the trimmed source size on both sides; the rest take each side at
  // random, which may enlarge one and shrink the other.
  const int scale = r.Int(0, 3);
  c.drawW = scale == 0 ? sw : r.Int(1, 3 * sw + 40);
  c.drawH = scale == 0 ? sh : r.Int(1, 3 * sh + 20);
  // The centre can lie far enough out that nothing touches the surface, and then the blitter must
  // leave every pixel alone.
  c.cx = r.Int(-c.drawW / 2 - 4, surfW + c.drawW / 2 + 4);
  c.cy = r.Int(-c.drawH / 2 - 4, surfH + c.drawH / 2 + 4);
  if (r.Chance(50)) c.flags |= BLIT_SMOOTH_SCALE;
  if (r.Chance(20)) c.flags |= BLIT_OVER_OPAQUE;
  if (r.Chance(30)) {
    c.flags |= BLIT_CLIP;
    // Left may land at or beyond right, and top at or beyond bottom, so empty clip rectangles
    // occur.
    c.clip = {r.Int(-5, surfW), r.Int(-5, surfH), r.Int(0, surfW + 5), r.Int(0, surfH + 5)};
  }
  const int pick = r.Int(0, 5);
  c.opacity = pick == 0 ? 1.0 : pick == 1 ? 0.0 : pick == 2 ? 1.5 : r.Int(1, 999) / 1000.0;
  // Half of the mattes keep a zero top byte, which skips only alpha 0; the others carry a random
  // threshold.
  if (r.Chance(15)) c.matte = r.Word() & (r.Chance(50) ? 0xFFFFFFu : 0xFFFFFFFFu);
  return c;
}

TEST(BlitterExactness, AxisDrawsMatchTheFormulas) {
  constexpr int kSurfW = 97, kSurfH = 61;
  Rng r(20261221);
  for (int round = 0; round < 3000; ++round) {
    const Case c = RandomCase(r, kSurfW, kSurfH);
    std::vector<uint32_t> dest(size_t(kSurfW) * kSurfH);
    for (uint32_t& p : dest) p = Pixel(r);
    // The copy must be taken before either side draws, since both blend with what is already
    // there.
    std::vector<uint32_t> expected = dest;
    Reference(c, expected, kSurfW, kSurfH);

    std::vector<uint32_t> src = c.src;
    ImageFrame frame;
    frame.width = static_cast<uint16_t>(c.srcW);
    frame.height = static_cast<uint16_t>(c.srcH);
    frame.pixels = reinterpret_cast<uint8_t*>(src.data());
    frame.pixelBytes = static_cast<uint32_t>(src.size() * 4);
    frame.flags = (c.alpha ? uint32_t{IMAGE_ALPHA} : 0u) | (c.keyed ? uint32_t{IMAGE_TRANSPARENT} : 0u);
    BlitSurface surface{dest.data(), kSurfW, kSurfH, kNoColour};
    DrawDescriptor d;
    d.width = c.drawW;
    d.height = c.drawH;
    // World and centre are equal because the references use the clip rectangle where it stands,
    // without moving it.
    d.centreX = d.worldX = c.cx;
    d.centreY = d.worldY = c.cy;
    d.flags = c.flags;
    d.clip = c.clip;
    BlitImage(surface, d, frame, c.sx, c.sy, c.sw, c.sh, c.opacity, c.matte);

    // The whole surface is compared, so a pixel written outside the drawn rectangle fails as well
    // as a wrong blend.
    for (size_t i = 0; i < dest.size(); ++i) {
      if (dest[i] != expected[i]) {
        ADD_FAILURE() << "round " << round << ": " << c.Describe() << "\npixel " << i % kSurfW << ","
                      << i / kSurfW << " is " << std::hex << dest[i] << ", expected " << expected[i];
        return;
      }
    }
  }
}

// ---- Turned draws ----

// One destination pixel under the alpha-rotated (partial when 0 <= opacity
// < 1) or keyed-rotated kernel.
void ApplyRotated(const Case& c, uint32_t& d, uint32_t s) {
  const uint32_t a = s >> 24, da = d >> 24;
  const bool matte = c.matte != kNoColour;
  const uint32_t m = (c.matte & 0xFF) << 16 | (c.matte & 0xFF00) | ((c.matte >> 16) & 0xFF);
  const uint32_t t = c.matte >> 24;
  const uint32_t k = (c.opacity > 0.0 && c.opacity < 1.0) ? uint32_t(c.opacity * 255.0) : 0;
  if (matte ? a <= t : a == 0) return;
  if (!c.alpha) {
    if (c.opacity <= 0.0) return;
    d = c.opacity < 1.0 ? Mix(s, matte ? m : d, k) | 0xFF000000u : s;
    return;
  }
  // Opacity 0 counts as partial here. The weight is then 0 but the pixel is still written, and the
  // blend turns a destination channel of 200 into 199.
  const bool partial = c.opacity >= 0.0 && c.opacity < 1.0;
  const uint32_t w = partial ? (a * k) >> 8 : a;
  if (matte) {
    d = Mix(s, m, w) | 0xFF000000u;
  } else if (da != 0) {
    d = Mix(s, d, w) | std::max(da, w) << 24;
  } else {
    d = (s & 0xFFFFFF) | w << 24;
  }
}

// The smooth kernels' blend with opacity byte k.
uint32_t SmoothBlend(uint32_t d, uint32_t s, uint32_t k) {
  const uint32_t c = ((s >> 24) * k) >> 8, da = d >> 24;
  if (da != 0) return Mix(s, d, c) | std::max(c, da) << 24;
  return (s & 0xFFFFFF) | c << 24;
}

// trunc(opacity * 255) taken as a byte.
uint32_t OpacityByte(double opacity) {
  // Values above 1 wrap instead of saturating: 1.5 gives 382, which as a byte is 126.
  return static_cast<uint8_t>(static_cast<int32_t>(std::trunc(opacity * 255.0)));
}

// Walks the destination and turns each pixel's offset from the centre back into the drawn image,
// so the turned image has no holes. The image is resampled to its drawn size first, then rotated.
void ReferenceRotated(const Case& c, double angle, std::vector<uint32_t>& surface, int surfW, int surfH) {
  const int sw = std::min(c.sw, c.srcW - c.sx), sh = std::min(c.sh, c.srcH - c.sy);
  if (sw <= 0 || sh <= 0) return;
  const int64_t w = c.drawW, h = c.drawH;
  const std::vector<uint32_t> image = Resampled(c, sw, sh, c.drawW, c.drawH);
  BlitRect clip{0, 0, surfW, surfH};
  if (c.flags & BLIT_CLIP) clip = c.clip;
  clip.left = std::max(clip.left, 0);
  clip.top = std::max(clip.top, 0);
  clip.right = std::min(clip.right, surfW);
  clip.bottom = std::min(clip.bottom, surfH);
  const bool smooth = c.flags & BLIT_SMOOTH_ROTATE;
  const int64_t scale = smooth ? 65536 : 1024;
  int64_t cs, sn;
  // Quarter turns take exact factors. Through the general branch, 90 degrees would give a sine
  // just below 1 and truncate to 1023 instead of 1024. Only these three values are matched; -90
  // and 360 take the general branch.
  if (angle == 90.0) {
    cs = 0, sn = scale;
  } else if (angle == 180.0) {
    cs = -scale, sn = 0;
  } else if (angle == 270.0) {
    cs = 0, sn = -scale;
  } else {
    const double theta = angle * 0.01745327777777778;
    cs = static_cast<int64_t>(std::trunc(std::cos(theta) * scale));
    sn = static_cast<int64_t>(std::trunc(std::sin(theta) * scale));
  }
  // Half the diagonal, truncated, bounds the square that is visited: a 30 by 40 image gives 25, so
  // 50 by 50 pixels around the centre.
  const int64_t r = static_cast<int64_t>(std::trunc(std::sqrt(w / 2.0 * (w / 2.0) + h / 2.0 * (h / 2.0))));
  const uint32_t k = OpacityByte(c.opacity);
  auto at = [&](int64_t x, int64_t y) { return image[size_t(y * w + x)]; };
  for (int64_t j = 0; j < 2 * r; ++j)
    for (int64_t i = 0; i < 2 * r; ++i) {
      const int64_t x = c.cx - r + i, y = c.cy - r + j;
      if (x < clip.left || x >= clip.right || y < clip.top || y >= clip.bottom) continue;
      const int64_t dx = i - r, dy = j - r;
      uint32_t& d = surface[size_t(y) * surfW + size_t(x)];
      if (!smooth) {
        const int64_t u = (w + 1) / 2 + ((cs * dx - sn * dy) >> 10);
        // The sum is negated before the shift and again after it. The shift rounds down, so v
        // rounds up: a sum of 1500 gives l = -2 and moves v by 2, where shifting it directly would
        // move it by 1.
        const int64_t l = (-sn * dx - cs * dy) >> 10;
        const int64_t v = (h + 1) / 2 - l;
        if (u >= 0 && u < w && v >= 0 && v < h) ApplyRotated(c, d, at(u, v));
        continue;
      }
      // The middle is (w + 1) / 2 in 16.16 with its half kept, so width 4 turns about 2.5, where
      // the nearest formula uses 2.
      const int64_t X = ((w + 1) << 15) + cs * dx - sn * dy, Y = ((h + 1) << 15) + sn * dx + cs * dy;
      if (X < 0 || Y < 0 || (X >> 16) >= w || (Y >> 16) >= h) continue;
      const int64_t xi = X >> 16, yi = Y >> 16;
      uint32_t s;
      // As in smooth scaling, the outermost rows and columns are copied, which keeps xi + 1 and yi
      // + 1 inside the image.
      if (X < 0x10000 || Y < 0x10000 || xi == w - 1 || yi == h - 1) {
        s = at(xi, yi);
      } else {
        const uint32_t fx = (X >> 8) & 0xFF, fy = (Y >> 8) & 0xFF, q = fx * fy >> 8;
        const uint32_t w00 = 256 - fx - fy + q, w10 = fx - q, w01 = fy - q, w11 = q;
        s = 0;
        for (int shift = 0; shift < 32; shift += 8)
          s |= ((Channel(at(xi, yi), shift) * w00 + Channel(at(xi + 1, yi), shift) * w10 +
                 Channel(at(xi, yi + 1), shift) * w01 + Channel(at(xi + 1, yi + 1), shift) * w11) >>
                8)
               << shift;
      }
      d = SmoothBlend(d, s, k);
    }
}

// Angles the kernels treat apart (the quarter turns, 0 by the smooth and
// nearest formulas only when turned, 360) and any other.
double RandomAngle(Rng& r) {
  const double angles[] = {90.0, 180.0, 270.0, 360.0, -90.0, 45.0, 0.5};
  if (r.Chance(40)) return angles[r.Int(0, 6)];
  const double angle = r.Int(-36000, 36000) / 100.0 + (r.Chance(50) ? 0.0 : 0.001);
  // Exactly 0 is replaced, because an unturned draw follows the axis-aligned formulas and not
  // those of ReferenceRotated.
  return angle == 0.0 ? 0.001 : angle;
}

// Draws the case turned by the blitter onto dest and compares it with the
// formulas' pixels; the first pixel that differs is reported.
bool TurnedDrawMatches(const Case& c, double angle, std::vector<uint32_t>& dest,
                       const std::vector<uint32_t>& expected, int surfW, int surfH, int round) {
  std::vector<uint32_t> src = c.src;
  ImageFrame frame;
  frame.width = static_cast<uint16_t>(c.srcW);
  frame.height = static_cast<uint16_t>(c.srcH);
  frame.pixels = reinterpret_cast<uint8_t*>(src.data());
  frame.pixelBytes = static_cast<uint32_t>(src.size() * 4);
  frame.flags = c.alpha ? uint32_t{IMAGE_ALPHA} : 0u;
  BlitSurface surface{dest.data(), surfW, surfH, kNoColour};
  DrawDescriptor d;
  d.angle = angle;
  d.width = c.drawW;
  d.height = c.drawH;
  d.centreX = d.worldX = c.cx;
  d.centreY = d.worldY = c.cy;
  d.flags = c.flags;
  d.clip = c.clip;
  BlitImage(surface, d, frame, c.sx, c.sy, c.sw, c.sh, c.opacity, c.matte);
  for (size_t i = 0; i < dest.size(); ++i) {
    if (dest[i] != expected[i]) {
      ADD_FAILURE() << "round " << round << ": " << c.Describe() << " angle " << angle << "\npixel "
                    << i % surfW << "," << i / surfW << " is " << std::hex << dest[i] << ", expected "
                    << expected[i];
      return false;
    }
  }
  return true;
}

TEST(BlitterExactness, TurnedDrawsMatchTheFormulas) {
  Rng r(20261227);
  for (int round = 0; round < 4000; ++round) {
    // Mostly small surfaces, where clipping meets every edge; now and then
    // one wide enough for long vector runs.
    const bool wide = r.Chance(15);
    const int surfW = wide ? 211 : 97, surfH = wide ? 150 : 61;
    Case c = RandomCase(r, surfW, surfH);
    // ReferenceRotated has no rule for this flag, so a case that kept it would be compared with
    // the wrong formula.
    c.flags &= ~uint32_t{BLIT_OVER_OPAQUE};
    if (wide) {
      // The source is replaced, so its rectangle, drawn size and centre are set again to fit it;
      // flags, opacity, matte and alpha stay as drawn.
      c.srcW = r.Int(20, 90);
      c.srcH = r.Int(20, 70);
      c.src.resize(size_t(c.srcW) * c.srcH);
      for (uint32_t& p : c.src) p = Pixel(r);
      c.sx = r.Int(0, 8);
      c.sy = r.Int(0, 8);
      c.sw = c.srcW - c.sx;
      c.sh = c.srcH - c.sy;
      const bool scaled = r.Chance(50);
      c.drawW = scaled ? r.Int(10, 2 * c.sw) : c.sw;
      c.drawH = scaled ? r.Int(10, 2 * c.sh) : c.sh;
      c.cx = r.Int(surfW / 4, surfW * 3 / 4);
      c.cy = r.Int(surfH / 4, surfH * 3 / 4);
    }
    c.keyed = false;
    if (r.Chance(50)) c.flags |= BLIT_SMOOTH_ROTATE;
    const double angle = RandomAngle(r);
    std::vector<uint32_t> dest(size_t(surfW) * surfH);
    for (uint32_t& p : dest) p = Pixel(r);
    std::vector<uint32_t> expected = dest;
    ReferenceRotated(c, angle, expected, surfW, surfH);

    if (!TurnedDrawMatches(c, angle, dest, expected, surfW, surfH, round)) return;
  }
}

// Sources large enough that turned draws go tile by tile, each tile from a
// block of its own, on a surface wide enough for several tiles across:
// every tile edge and block meets the formulas.
TEST(BlitterExactness, LargeTurnedDrawsMatchTheFormulas) {
  constexpr int kSurfW = 720, kSurfH = 420;
  Rng r(4242);
  for (int round = 0; round < 40; ++round) {
    Case c;
    c.srcW = 300 + r.Int(0, 40);
    c.srcH = 240 + r.Int(0, 30);
    c.src.resize(size_t(c.srcW) * c.srcH);
    for (uint32_t& p : c.src) p = Pixel(r);
    c.alpha = r.Chance(75);
    c.sx = r.Int(0, 5);
    c.sy = r.Int(0, 5);
    c.sw = c.srcW - c.sx;
    c.sh = c.srcH - c.sy;
    const int scale = r.Int(0, 2);  // as is, larger, smaller
    c.drawW = scale == 0 ? c.sw : scale == 1 ? c.sw * 3 / 2 : c.sw * 2 / 3;
    c.drawH = scale == 0 ? c.sh : scale == 1 ? c.sh * 3 / 2 + 1 : c.sh * 2 / 3;
    c.cx = r.Int(kSurfW / 3, kSurfW * 2 / 3);
    c.cy = r.Int(kSurfH / 3, kSurfH * 2 / 3);
    if (r.Chance(50)) c.flags |= BLIT_SMOOTH_ROTATE;
    if (r.Chance(50)) c.flags |= BLIT_SMOOTH_SCALE;
    if (r.Chance(30)) {
      c.flags |= BLIT_CLIP;
      // Left stays at or below 200 and right at or above 300, with top and bottom apart likewise,
      // so this clip is never empty.
      c.clip = {r.Int(0, 200), r.Int(0, 150), r.Int(300, kSurfW), r.Int(250, kSurfH)};
    }
    c.opacity = r.Chance(70) ? 1.0 : r.Int(1, 999) / 1000.0;
    const double angle = RandomAngle(r);
    std::vector<uint32_t> dest(size_t(kSurfW) * kSurfH);
    for (uint32_t& p : dest) p = Pixel(r);
    std::vector<uint32_t> expected = dest;
    ReferenceRotated(c, angle, expected, kSurfW, kSurfH);

    if (!TurnedDrawMatches(c, angle, dest, expected, kSurfW, kSurfH, round)) return;
  }
}

// A resampled image large enough to be turned tile by tile, by either
// sampling and either rotation, in every quadrant and next to the quarter
// turns, enlarged and reduced, odd sizes, whole and clipped: each tile
// resamples only what it reaches, and the turned samples are read in
// vectors.
TEST(BlitterExactness, ResampledTurnedDrawsInEveryQuadrant) {
  // Large enough for the bigger image at any angle: 541 by 283 has a radius of 305, and around the
  // centre 351, 311 the visited square spans columns 46 to 655 and rows 6 to 615. Only the clip
  // rectangle cuts these draws.
  constexpr int kSurfW = 697, kSurfH = 633;
  const double angles[] = {1.0, 30.0, 89.5, 120.0, 179.0, 210.0, 271.0, 300.0, 359.5};
  struct Size {
    int w, h;
  };
  // Both sizes differ from the 361 by 189 source rectangle, so every draw is resampled.
  const Size drawn[] = {{541, 283}, {239, 125}};
  Rng r(9090);
  Case c;
  c.srcW = 363;
  c.srcH = 191;
  c.src.resize(size_t(c.srcW) * c.srcH);
  for (uint32_t& p : c.src) p = Pixel(r);
  c.sx = 1;
  c.sy = 2;
  c.sw = 361;
  c.sh = 189;
  c.cx = kSurfW / 2 + 3;
  c.cy = kSurfH / 2 - 5;
  int round = 0;
  for (const uint32_t sampling : {uint32_t{BLIT_SMOOTH_SCALE}, 0u})
    for (const uint32_t rotation : {uint32_t{BLIT_SMOOTH_ROTATE}, 0u})
      for (const Size& size : drawn)
        for (const bool clipped : {false, true})
          for (const double angle : angles) {
            c.drawW = size.w;
            c.drawH = size.h;
            c.flags = sampling | rotation | (clipped ? uint32_t{BLIT_CLIP} : 0u);
            c.clip = {c.cx - 150, c.cy - 97, c.cx + 121, c.cy + 133};
            c.alpha = round % 4 != 1;
            c.opacity = round % 3 == 0 ? 0.6 : 1.0;
            std::vector<uint32_t> dest(size_t(kSurfW) * kSurfH);
            for (uint32_t& p : dest) p = Pixel(r);
            std::vector<uint32_t> expected = dest;
            ReferenceRotated(c, angle, expected, kSurfW, kSurfH);
            // round is increased only here, after alpha and opacity were chosen from it, so a
            // failure reports the number that produced the case.
            if (!TurnedDrawMatches(c, angle, dest, expected, kSurfW, kSurfH, round++)) return;
          }
}

// One wide row over every start offset and width up to two vector widths
// past 16, so each blend kernel meets each remainder and alignment.
TEST(BlitterExactness, EveryWidthAndOffset) {
  constexpr int kSurfW = 64;
  Rng r(7);
  // As bytes these are 255, 127, 0 and 254; the 0 checks that a partial draw of weight 0 still
  // runs through the blend.
  const double opacities[] = {1.0, 0.5, 0.003, 0.999};
  for (const bool alpha : {true, false})
    for (const double opacity : opacities) {
      if (!alpha && opacity == 1.0) continue;  // plain copy
      for (int width = 1; width <= 40; ++width)
        for (int at = 0; at < 8; ++at) {
          Case c;
          c.srcW = width + 3;
          c.srcH = 1;
          c.src.resize(size_t(c.srcW));
          for (uint32_t& p : c.src) p = Pixel(r);
          c.alpha = alpha;
          // The offset into the source varies apart from the one into the surface. It is at most 2
          // and the row has three spare pixels, so the width is never trimmed.
          c.sx = at % 3;
          c.sw = c.drawW = width;
          c.sh = c.drawH = 1;
          // Cancels the centring, so the row starts exactly at column at. The last column reached
          // is 7 + 39 = 46, inside the 64.
          c.cx = at + (width + 1) / 2;
          // A height of 1 at centre 1 lands in row 0; row 1 is there to show writes past the end
          // of the row.
          c.cy = 1;
          c.opacity = opacity;
          std::vector<uint32_t> dest(size_t(kSurfW) * 2);
          for (uint32_t& p : dest) p = Pixel(r);
          std::vector<uint32_t> expected = dest;
          Reference(c, expected, kSurfW, 2);
          ImageFrame frame;
          frame.width = static_cast<uint16_t>(c.srcW);
          frame.height = 1;
          frame.pixels = reinterpret_cast<uint8_t*>(c.src.data());
          frame.pixelBytes = static_cast<uint32_t>(c.src.size() * 4);
          frame.flags = alpha ? uint32_t{IMAGE_ALPHA} : 0u;
          BlitSurface surface{dest.data(), kSurfW, 2, kNoColour};
          DrawDescriptor d;
          d.width = width;
          d.height = 1;
          d.centreX = d.worldX = c.cx;
          d.centreY = d.worldY = c.cy;
          BlitImage(surface, d, frame, c.sx, 0, width, 1, opacity, kNoColour);
          ASSERT_EQ(dest, expected) << c.Describe();
        }
    }
}

}  // namespace
