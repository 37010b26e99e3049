// The axis-aligned true-colour draws (alpha, alpha over opaque, keyed,
// copy; at the source size and resampled nearest or smooth) against a
// plain per-pixel reference written straight from the blend formulas, over
// random sizes, alphas, opacities, mattes, scales, clip rectangles and
// positions. Widths run through every remainder of the vector widths and
// rows start at any pixel, so the vector kernels, their scalar tails and
// the line resampling all meet the reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/media/blitter.h"

namespace {

struct Rng {
  std::mt19937 gen;
  explicit Rng(uint32_t seed) : gen(seed) {}
  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen); }
  bool Chance(int percent) { return Int(0, 99) < percent; }
  uint32_t Word() { return gen(); }
};

// Alphas 0 and 255 often, anything otherwise.
uint32_t Pixel(Rng& r) {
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

struct Case {
  int srcW = 0, srcH = 0;
  std::vector<uint32_t> src;
  bool alpha = true;        // frame has an alpha channel
  bool keyed = false;       // frame has a colour key
  int sx = 0, sy = 0, sw = 0, sh = 0;
  int drawW = 0, drawH = 0;
  int cx = 0, cy = 0;
  uint32_t flags = 0;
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
  if (w == sw && h == sh) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) out[size_t(y) * w + x] = at(x, y);
    return out;
  }
  if (c.flags & BLIT_SMOOTH_SCALE) {
    const int64_t stepX = (sw <= 1 || w <= 1) ? 0 : ((int64_t(sw) << 16) - 0x10000) / (w - 1);
    const int64_t stepY = (sh <= 1 || h <= 1) ? 0 : ((int64_t(sh) << 16) - 0x10000) / (h - 1);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int64_t px = x * stepX, py = y * stepY;
        const int64_t ix = std::clamp<int64_t>(px >> 16, 0, sw - 1);
        const int64_t iy = std::clamp<int64_t>(py >> 16, 0, sh - 1);
        uint32_t v;
        if (ix == 0 || iy == 0 || ix == sw - 1 || iy == sh - 1) {
          v = at(ix, iy);
        } else {
          const uint32_t fx = (px >> 8) & 0xFF, fy = (py >> 8) & 0xFF, q = fx * fy >> 8;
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
  const bool partial = c.opacity > 0.0 && c.opacity < 1.0;
  const uint32_t k = partial ? uint32_t(c.opacity * 255.0) : 0;
  const bool matte = c.matte != kNoColour;
  const uint32_t m = (c.matte & 0xFF) << 16 | (c.matte & 0xFF00) | ((c.matte >> 16) & 0xFF);
  const uint32_t t = c.matte >> 24;
  if (!c.alpha) {
    if (!c.keyed && c.opacity >= 1.0) {  // plain copy
      d = s;
      return;
    }
    if (c.opacity <= 0.0 || (matte ? a <= t : a == 0)) return;
    d = partial ? Mix(s, matte ? m : d, k) | 0xFF000000u : s;
    return;
  }
  if (!partial && !matte && c.opacity == 0.0) return;
  if (matte ? a <= t : a == 0) return;
  const bool overOpaque = c.flags & BLIT_OVER_OPAQUE;
  if (overOpaque && da != 255) return;
  const uint32_t w = partial ? (a * k) >> 8 : a;
  if (matte) {
    d = Mix(s, m, w) | (overOpaque ? (d & 0xFF000000u) : 0xFF000000u);
  } else if (overOpaque) {
    d = Mix(s, d, w) | (d & 0xFF000000u);
  } else if (da != 0) {
    d = Mix(s, d, w) | std::max(da, w) << 24;
  } else {
    d = (s & 0xFFFFFF) | w << 24;
  }
}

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
  c.keyed = !c.alpha && r.Chance(50);
  c.sx = r.Int(0, c.srcW - 1);
  c.sy = r.Int(0, c.srcH - 1);
  c.sw = r.Int(1, c.srcW + 3);
  c.sh = r.Int(1, c.srcH + 3);
  const int sw = std::min(c.sw, c.srcW - c.sx), sh = std::min(c.sh, c.srcH - c.sy);
  const int scale = r.Int(0, 3);
  c.drawW = scale == 0 ? sw : r.Int(1, 3 * sw + 40);
  c.drawH = scale == 0 ? sh : r.Int(1, 3 * sh + 20);
  c.cx = r.Int(-c.drawW / 2 - 4, surfW + c.drawW / 2 + 4);
  c.cy = r.Int(-c.drawH / 2 - 4, surfH + c.drawH / 2 + 4);
  if (r.Chance(50)) c.flags |= BLIT_SMOOTH_SCALE;
  if (r.Chance(20)) c.flags |= BLIT_OVER_OPAQUE;
  if (r.Chance(30)) {
    c.flags |= BLIT_CLIP;
    c.clip = {r.Int(-5, surfW), r.Int(-5, surfH), r.Int(0, surfW + 5), r.Int(0, surfH + 5)};
  }
  const int pick = r.Int(0, 5);
  c.opacity = pick == 0 ? 1.0 : pick == 1 ? 0.0 : pick == 2 ? 1.5 : r.Int(1, 999) / 1000.0;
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
    d.centreX = d.worldX = c.cx;
    d.centreY = d.worldY = c.cy;
    d.flags = c.flags;
    d.clip = c.clip;
    BlitImage(surface, d, frame, c.sx, c.sy, c.sw, c.sh, c.opacity, c.matte);

    for (size_t i = 0; i < dest.size(); ++i) {
      if (dest[i] != expected[i]) {
        ADD_FAILURE() << "round " << round << ": " << c.Describe() << "\npixel " << i % kSurfW << ","
                      << i / kSurfW << " is " << std::hex << dest[i] << ", expected " << expected[i];
        return;
      }
    }
  }
}

// One wide row over every start offset and width up to two vector widths
// past 16, so each blend kernel meets each remainder and alignment.
TEST(BlitterExactness, EveryWidthAndOffset) {
  constexpr int kSurfW = 64;
  Rng r(7);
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
          c.sx = at % 3;
          c.sw = c.drawW = width;
          c.sh = c.drawH = 1;
          c.cx = at + (width + 1) / 2;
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
