// Thousands of random draws: every kernel, angle, scale, opacity, matte,
// palette, source rectangle (in range or not), frame index, clip rectangle
// and position, on and off the surface. Whatever the arguments, a draw
// writes only inside the surface, its bounds and its clip rectangle, and
// reads only inside the frame's pixel block and palette.
//
// The surface sits between guard bands that must stay as they were. The
// source block and palette sit between guard bands too; each draw is made
// twice with different guard contents, and the two results must be equal,
// so a read of a guard band shows in the output (reads past the guard bands
// are left to the sanitizers).
#include "engine/media/blitter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr size_t kGuardWords = 64;   // around the surface
constexpr size_t kGuardBytes = 256;  // around the source block and the palette

struct Rng {
  std::mt19937 gen;
  explicit Rng(uint32_t seed) : gen(seed) {}
  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen); }
  double Real(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(gen); }
  bool Chance(int percent) { return Int(0, 99) < percent; }
  uint32_t Word() { return gen(); }
  uint8_t Byte() { return static_cast<uint8_t>(gen()); }
};

// A word whose alpha is often one of the edge values the kernels treat
// apart (0, 255) and otherwise anything.
uint32_t RandomPixel(Rng& r) {
  const uint32_t rgb = r.Word() & 0xFFFFFF;
  const int pick = r.Int(0, 3);
  const uint32_t alpha = pick == 0 ? 0 : pick == 1 ? 255 : r.Byte();
  return alpha << 24 | rgb;
}

// A source frame whose pixel block and palette lie between guard bands.
struct GuardedSource {
  std::vector<uint32_t> blockWords;  // 4-byte aligned storage for the block and its guards
  std::vector<uint8_t> paletteBytes;
  ImageFrame frame;
  size_t blockBytes = 0;
  size_t paletteLength = 0;

  uint8_t* Block() { return reinterpret_cast<uint8_t*>(blockWords.data()) + kGuardBytes; }

  void Make(Rng& r) {
    frame = ImageFrame();
    const int w = r.Int(1, 24), h = r.Int(1, 24), frames = r.Int(1, 3);
    const bool paletted = r.Chance(35);
    uint32_t flags = 0;
    if (r.Chance(50)) flags |= IMAGE_ALPHA;
    if (r.Chance(50)) flags |= IMAGE_TRANSPARENT;
    if (paletted) flags |= IMAGE_PALETTED;
    const size_t bytesPerPixel = !paletted ? 4 : (flags & IMAGE_ALPHA) ? 2 : 1;
    const size_t full = size_t(w) * h * frames * bytesPerPixel;
    // Now and then a block shorter than the frames claim, cut anywhere.
    blockBytes = r.Chance(15) ? size_t(r.Int(0, int(full))) : full;
    blockWords.assign((kGuardBytes * 2 + blockBytes + 3) / 4, 0);
    uint8_t* block = Block();
    for (size_t i = 0; i < blockBytes; i += 4) {
      const uint32_t word = RandomPixel(r);
      std::memcpy(block + i, &word, std::min<size_t>(4, blockBytes - i));
    }
    if (paletted) {
      // Palettes of any length: indexes past the end happen.
      paletteLength = size_t(r.Int(1, 256));
      paletteBytes.assign(kGuardBytes * 2 + paletteLength * 3, 0);
      for (size_t i = 0; i < paletteLength * 3; ++i) paletteBytes[kGuardBytes + i] = r.Byte();
      frame.palette = paletteBytes.data() + kGuardBytes;
      frame.paletteCount = static_cast<uint16_t>(paletteLength);
      frame.transparent = r.Chance(50) ? uint32_t(r.Int(0, 255)) : 256;
    } else {
      paletteLength = 0;
      paletteBytes.clear();
      frame.transparent = r.Chance(50) ? r.Word() & 0xFFFFFF : kNoColour;
    }
    frame.serial = 1;
    frame.width = static_cast<uint16_t>(w);
    frame.height = static_cast<uint16_t>(h);
    frame.frameCount = static_cast<uint16_t>(frames);
    frame.flags = flags;
    frame.pixels = block;
    frame.pixelBytes = static_cast<uint32_t>(blockBytes);
  }

  // Fills every guard band with one byte.
  void Poison(uint8_t value) {
    uint8_t* base = reinterpret_cast<uint8_t*>(blockWords.data());
    const size_t total = blockWords.size() * 4;
    std::memset(base, value, kGuardBytes);
    std::memset(base + kGuardBytes + blockBytes, value, total - kGuardBytes - blockBytes);
    if (!paletteBytes.empty()) {
      std::memset(paletteBytes.data(), value, kGuardBytes);
      std::memset(paletteBytes.data() + kGuardBytes + paletteLength * 3, value, kGuardBytes);
    }
  }
};

struct Draw {
  DrawDescriptor descriptor;
  int32_t sourceX = 0, sourceY = 0, sourceWidth = 0, sourceHeight = 0;
  double opacity = 1.0;
  uint32_t matte = kNoColour;

  std::string Describe() const {
    const DrawDescriptor& d = descriptor;
    return "angle " + std::to_string(d.angle) + " centre " + std::to_string(d.centreX) + "," +
           std::to_string(d.centreY) + " world " + std::to_string(d.worldX) + "," + std::to_string(d.worldY) +
           " size " + std::to_string(d.width) + "x" + std::to_string(d.height) + " radius " +
           std::to_string(d.radius) + " flags " + std::to_string(d.flags) + " clip " + std::to_string(d.clip.left) +
           "," + std::to_string(d.clip.top) + "," + std::to_string(d.clip.right) + "," +
           std::to_string(d.clip.bottom) + " source " + std::to_string(sourceX) + "," + std::to_string(sourceY) +
           " " + std::to_string(sourceWidth) + "x" + std::to_string(sourceHeight) + " opacity " +
           std::to_string(opacity) + " matte " + std::to_string(matte);
  }
};

Draw RandomDraw(Rng& r, const ImageFrame& frame, int surfaceW, int surfaceH) {
  Draw draw;
  DrawDescriptor& d = draw.descriptor;
  const int pick = r.Int(0, 9);
  d.angle = pick < 4 ? 0.0 : pick == 4 ? 90.0 * r.Int(-4, 4) : r.Real(-720.0, 720.0);
  // Drawn sizes from nothing (and below) to several times the source.
  auto size = [&](int source) {
    const int s = r.Int(0, 9);
    if (s == 0) return r.Int(-3, 0);
    if (s == 1) return source;
    if (s == 2 && r.Chance(10)) return r.Int(200, 5000);  // mostly off the surface
    return std::max(1, int(source * r.Real(0.1, 4.0)));
  };
  d.width = size(frame.width);
  d.height = size(frame.height);
  // Centres anywhere from well off one side to well off the other.
  // Mostly over the surface or across its edges, now and then well off it.
  const int reachX = (r.Chance(80) ? std::abs(d.width) / 2 : surfaceW + std::abs(d.width)) + 2;
  const int reachY = (r.Chance(80) ? std::abs(d.height) / 2 : surfaceH + std::abs(d.height)) + 2;
  d.centreX = r.Int(-reachX, surfaceW + reachX);
  d.centreY = r.Int(-reachY, surfaceH + reachY);
  if (r.Chance(2)) d.centreX = r.Chance(50) ? INT32_MAX / 4 : -INT32_MAX / 4;
  d.worldX = d.centreX + (r.Chance(50) ? 0 : r.Int(-20, 20));
  d.worldY = d.centreY + (r.Chance(50) ? 0 : r.Int(-20, 20));
  d.radius = r.Chance(80) ? 0 : r.Int(-2, 40);
  const uint32_t allFlags[] = {BLIT_CLIP, BLIT_OVER_OPAQUE, BLIT_SMOOTH_ROTATE, BLIT_INVERT, BLIT_SMOOTH_SCALE};
  for (uint32_t f : allFlags)
    if (r.Chance(f == BLIT_CLIP ? 40 : 25)) d.flags |= f;
  d.clip.left = r.Int(-10, surfaceW + 10);
  d.clip.top = r.Int(-10, surfaceH + 10);
  d.clip.right = r.Int(-10, surfaceW + 10);
  d.clip.bottom = r.Int(-10, surfaceH + 10);

  // Source rectangles inside the frame, across its edges, or far off; frame
  // indexes past the frame count.
  const int frameIndex = r.Int(0, frame.frameCount + 1);
  if (r.Chance(60)) {
    draw.sourceX = 0;
    draw.sourceY = frameIndex * frame.height;
    draw.sourceWidth = frame.width;
    draw.sourceHeight = frame.height;
  } else {
    draw.sourceX = r.Int(-30, frame.width + 30);
    draw.sourceY = frameIndex * frame.height + r.Int(-30, frame.height + 30);
    draw.sourceWidth = r.Int(-3, frame.width + 30);
    draw.sourceHeight = r.Int(-3, frame.height + 30);
    if (r.Chance(3)) draw.sourceX = r.Chance(50) ? INT32_MAX - 5 : INT32_MIN + 5;
  }
  const int o = r.Int(0, 5);
  draw.opacity = o == 0 ? 1.0 : o == 1 ? 0.0 : r.Real(-0.5, 1.5);
  draw.matte = r.Chance(60) ? kNoColour : r.Word() & 0xFFFFFF;
  return draw;
}

BlitRect Intersect(const BlitRect& a, const BlitRect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

TEST(BlitRandom, DrawsStayInsideTheirRectanglesAndTheirSource) {
  Rng r(0x5EED1234);
  GuardedSource source;
  constexpr uint32_t kSurfaceGuard = 0xA5C3E1F7;
  int changedDraws = 0;
  const int kDraws = 12000;
  for (int n = 0; n < kDraws; ++n) {
    if (n % 8 == 0) source.Make(r);
    const int w = r.Int(1, 48), h = r.Int(1, 48);
    const size_t area = size_t(w) * h;
    std::vector<uint32_t> start(area);
    for (uint32_t& p : start) p = RandomPixel(r);
    Draw draw = RandomDraw(r, source.frame, w, h);

    // The rectangle the draw may write: its bounds, cut to the clip
    // rectangle when it clips, cut to the surface.
    BlitSurface probe{nullptr, w, h, kNoColour};
    DrawDescriptor copy = draw.descriptor;
    BlitRect allowed = Intersect(DrawBounds(copy), BlitRect{0, 0, w, h});
    if (draw.descriptor.flags & BLIT_CLIP) allowed = Intersect(allowed, DrawClipRect(probe, draw.descriptor));

    std::vector<uint32_t> results[2];
    for (int pass = 0; pass < 2; ++pass) {
      source.Poison(pass == 0 ? 0x00 : 0xFF);
      std::vector<uint32_t> buffer(kGuardWords * 2 + area, kSurfaceGuard);
      std::copy(start.begin(), start.end(), buffer.begin() + kGuardWords);
      BlitSurface surface{buffer.data() + kGuardWords, w, h, kNoColour};
      DrawDescriptor d = draw.descriptor;
      BlitImage(surface, d, source.frame, draw.sourceX, draw.sourceY, draw.sourceWidth, draw.sourceHeight,
                draw.opacity, draw.matte);
      for (size_t i = 0; i < kGuardWords; ++i) {
        ASSERT_EQ(buffer[i], kSurfaceGuard) << "written before the surface, draw " << n << ": " << draw.Describe();
        ASSERT_EQ(buffer[kGuardWords + area + i], kSurfaceGuard)
            << "written after the surface, draw " << n << ": " << draw.Describe();
      }
      results[pass].assign(buffer.begin() + kGuardWords, buffer.end() - kGuardWords);
    }
    ASSERT_EQ(results[0], results[1]) << "the source's guard bands were read, draw " << n << ": " << draw.Describe();
    const std::vector<uint32_t>& out = results[0];
    bool changed = false;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const size_t i = size_t(y) * w + x;
        if (out[i] == start[i]) continue;
        changed = true;
        const bool inside = x >= allowed.left && x < allowed.right && y >= allowed.top && y < allowed.bottom;
        ASSERT_TRUE(inside) << "pixel " << x << "," << y << " of " << w << "x" << h
                            << " changed outside its rectangle, draw " << n << ": " << draw.Describe();
      }
    changedDraws += changed;
  }
  // The draws are not all off the surface or empty.
  EXPECT_GT(changedDraws, kDraws / 20);
}

}  // namespace
