// The blitter against two other software compositors on the same work: an
// image of 64, 256 or 1024 pixels square drawn at one place onto a surface
// that holds the whole draw, blended by its alpha, blended at half opacity,
// scaled by 1.5 (nearest and smooth), rotated by 30 degrees (nearest and
// smooth), rotated and scaled (nearest and smooth), and copied opaque
// (against memcpy of the same rows). Each case is named <case>_<size>/<who>;
// items are destination pixels of the drawn size (the bounding square of a
// rotated draw).
//
// The peers see the same pixels; pixman takes premultiplied colours, so its
// copy of the blended image is premultiplied once up front. SDL has no
// rotation and scales only by nearest sampling.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/media/blitter.h"

namespace {

constexpr int kSizes[] = {64, 256, 1024};
constexpr int kAt = 100;  // margin around the drawn square
constexpr double kAngle = 30.0;
constexpr double kScale = 1.5;

struct Case {
  const char* name;
  bool alpha;  // the image has varied alpha; else it is opaque
  double opacity;
  double scale;
  double angle;
  uint32_t flags;  // ours
  pixman_filter_t filter;
  bool sdl;  // SDL can do it
};

constexpr Case kCases[] = {
    {"alpha_blend", true, 1.0, 1.0, 0.0, 0, PIXMAN_FILTER_NEAREST, true},
    {"opacity_blend", false, 0.5, 1.0, 0.0, 0, PIXMAN_FILTER_NEAREST, true},
    {"scaled_nearest", true, 1.0, kScale, 0.0, 0, PIXMAN_FILTER_NEAREST, true},
    {"scaled_smooth", true, 1.0, kScale, 0.0, BLIT_SMOOTH_SCALE, PIXMAN_FILTER_BILINEAR, false},
    {"rotated_nearest", true, 1.0, 1.0, kAngle, 0, PIXMAN_FILTER_NEAREST, false},
    {"rotated_smooth", true, 1.0, 1.0, kAngle, BLIT_SMOOTH_ROTATE, PIXMAN_FILTER_BILINEAR, false},
    {"rotated_scaled_nearest", true, 1.0, kScale, kAngle, 0, PIXMAN_FILTER_NEAREST, false},
    {"rotated_scaled_smooth", true, 1.0, kScale, kAngle, BLIT_SMOOTH_ROTATE | BLIT_SMOOTH_SCALE,
     PIXMAN_FILTER_BILINEAR, false},
};

struct Images {
  int size;
  std::vector<uint32_t> alpha;          // straight alpha, varied
  std::vector<uint32_t> opaque;         // alpha 255
  std::vector<uint32_t> premultiplied;  // alpha, for pixman
  explicit Images(int n) : size(n), alpha(size_t(n) * n), opaque(size_t(n) * n), premultiplied(size_t(n) * n) {
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        const uint32_t r = x & 0xFF, g = y & 0xFF, b = (x ^ y) & 0xFF, a = (x + y) / 2 & 0xFF;
        const size_t i = size_t(y) * n + x;
        alpha[i] = a << 24 | r << 16 | g << 8 | b;
        opaque[i] = 0xFF000000u | r << 16 | g << 8 | b;
        premultiplied[i] = a << 24 | (r * a / 255) << 16 | (g * a / 255) << 8 | (b * a / 255);
      }
  }
};

const Images& TheImages(int size) {
  static const Images small(64), middle(256), large(1024);
  return size == 64 ? small : size == 256 ? middle : large;
}

int Drawn(const Case& c, int size) { return static_cast<int>(size * c.scale); }

// The square surface that holds the draw (its bounding square when turned)
// with the margin on every side.
int TargetSide(const Case& c, int size) {
  const int drawn = Drawn(c, size);
  const int covered = c.angle != 0.0 ? 2 * DrawRadius(drawn, drawn) : drawn;
  return covered + 2 * kAt;
}

struct Target {
  int side;
  std::vector<uint32_t> pixels;
  explicit Target(int n) : side(n), pixels(size_t(n) * n, 0xFF204060u) {}
};

// ---- ours

void Ours(benchmark::State& state, const Case& c, int size) {
  const Images& images = TheImages(size);
  Target target(TargetSide(c, size));
  std::vector<uint32_t> source = c.alpha ? images.alpha : images.opaque;
  ImageFrame frame;
  frame.width = frame.height = size;
  frame.pixels = reinterpret_cast<uint8_t*>(source.data());
  frame.pixelBytes = static_cast<uint32_t>(source.size() * 4);
  frame.flags = c.alpha ? uint32_t{IMAGE_ALPHA} : 0u;
  BlitSurface surface{target.pixels.data(), target.side, target.side, kNoColour};
  DrawDescriptor d;
  d.angle = c.angle;
  d.width = d.height = Drawn(c, size);
  d.centreX = d.centreY = target.side / 2;
  d.flags = c.flags;
  for (auto _ : state) {
    BlitImage(surface, d, frame, 0, 0, size, size, c.opacity, kNoColour);
    benchmark::ClobberMemory();
  }
  const BlitRect bounds = DrawBounds(d);
  state.SetItemsProcessed(state.iterations() * int64_t(bounds.right - bounds.left) * (bounds.bottom - bounds.top));
}

// ---- pixman

void Pixman(benchmark::State& state, const Case& c, int size) {
  const Images& images = TheImages(size);
  Target target(TargetSide(c, size));
  std::vector<uint32_t> source = c.alpha ? images.premultiplied : images.opaque;
  pixman_image_t* src = pixman_image_create_bits(c.alpha ? PIXMAN_a8r8g8b8 : PIXMAN_x8r8g8b8, size, size,
                                                 source.data(), size * 4);
  pixman_image_t* dst =
      pixman_image_create_bits(PIXMAN_a8r8g8b8, target.side, target.side, target.pixels.data(), target.side * 4);
  pixman_image_t* mask = nullptr;
  if (c.opacity < 1.0) {
    const pixman_color_t colour{0, 0, 0, static_cast<uint16_t>(c.opacity * 0xFFFF)};
    mask = pixman_image_create_solid_fill(&colour);
  }
  const int drawn = Drawn(c, size);
  int outW = drawn, outH = drawn;
  int outX = target.side / 2 - (drawn + 1) / 2, outY = outX;
  if (c.scale != 1.0 || c.angle != 0.0) {
    pixman_transform_t t;
    pixman_transform_init_identity(&t);
    if (c.angle != 0.0) {
      // Destination pixels of the square around the centre map back to the
      // source: move the square's centre to the origin, turn back, scale
      // back, move to the image's centre.
      const int radius = DrawRadius(drawn, drawn);
      outX = outY = target.side / 2 - radius;
      outW = outH = 2 * radius;
      const double rad = c.angle * M_PI / 180.0;
      pixman_transform_translate(&t, nullptr, pixman_int_to_fixed(-radius), pixman_int_to_fixed(-radius));
      pixman_transform_rotate(&t, nullptr, pixman_double_to_fixed(std::cos(rad)),
                              pixman_double_to_fixed(-std::sin(rad)));
      pixman_transform_scale(&t, nullptr, pixman_double_to_fixed(1.0 / c.scale),
                             pixman_double_to_fixed(1.0 / c.scale));
      pixman_transform_translate(&t, nullptr, pixman_int_to_fixed(size / 2), pixman_int_to_fixed(size / 2));
    } else {
      pixman_transform_init_scale(&t, pixman_double_to_fixed(1.0 / c.scale), pixman_double_to_fixed(1.0 / c.scale));
    }
    pixman_image_set_transform(src, &t);
    pixman_image_set_filter(src, c.filter, nullptr, 0);
  }
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst, 0, 0, 0, 0, outX, outY, outW, outH);
    benchmark::ClobberMemory();
  }
  if (mask) pixman_image_unref(mask);
  pixman_image_unref(src);
  pixman_image_unref(dst);
  state.SetItemsProcessed(state.iterations() * int64_t(outW) * outH);
}

// ---- SDL

void Sdl(benchmark::State& state, const Case& c, int size, SDL_BlendMode mode) {
  const Images& images = TheImages(size);
  Target target(TargetSide(c, size));
  std::vector<uint32_t> source = c.alpha ? images.alpha : images.opaque;
  SDL_Surface* src =
      SDL_CreateRGBSurfaceWithFormatFrom(source.data(), size, size, 32, size * 4, SDL_PIXELFORMAT_ARGB8888);
  SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormatFrom(target.pixels.data(), target.side, target.side, 32,
                                                        target.side * 4, SDL_PIXELFORMAT_ARGB8888);
  SDL_SetSurfaceBlendMode(src, mode);
  if (c.opacity < 1.0) SDL_SetSurfaceAlphaMod(src, static_cast<uint8_t>(c.opacity * 255));
  const int drawn = Drawn(c, size);
  for (auto _ : state) {
    SDL_Rect to{kAt, kAt, drawn, drawn};
    if (c.scale != 1.0)
      SDL_BlitScaled(src, nullptr, dst, &to);
    else
      SDL_BlitSurface(src, nullptr, dst, &to);
    benchmark::ClobberMemory();
  }
  SDL_FreeSurface(src);
  SDL_FreeSurface(dst);
  state.SetItemsProcessed(state.iterations() * int64_t(drawn) * drawn);
}

// ---- memcpy of the same rows

void Memcpy(benchmark::State& state, int size) {
  const Images& images = TheImages(size);
  Target target(size + 2 * kAt);
  for (auto _ : state) {
    for (int y = 0; y < size; ++y)
      std::memcpy(&target.pixels[size_t(kAt + y) * target.side + kAt], &images.opaque[size_t(y) * size], size * 4u);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(size) * size);
}

constexpr Case kOpaqueCopy = {"opaque_copy", false, 1.0, 1.0, 0.0, 0, PIXMAN_FILTER_NEAREST, true};

// Every case at every size, ours beside its peers.
const bool kRegistered = [] {
  using benchmark::RegisterBenchmark;
  using benchmark::State;
  for (const Case& c : kCases)
    for (int size : kSizes) {
      const std::string name = std::string(c.name) + "_" + std::to_string(size);
      RegisterBenchmark((name + "/ours").c_str(), [&c, size](State& s) { Ours(s, c, size); });
      RegisterBenchmark((name + "/pixman").c_str(), [&c, size](State& s) { Pixman(s, c, size); });
      if (c.sdl)
        RegisterBenchmark((name + "/sdl").c_str(), [&c, size](State& s) { Sdl(s, c, size, SDL_BLENDMODE_BLEND); });
    }
  for (int size : kSizes) {
    const std::string name = "opaque_copy_" + std::to_string(size);
    RegisterBenchmark((name + "/ours").c_str(), [size](State& s) { Ours(s, kOpaqueCopy, size); });
    RegisterBenchmark((name + "/sdl").c_str(), [size](State& s) { Sdl(s, kOpaqueCopy, size, SDL_BLENDMODE_NONE); });
    RegisterBenchmark((name + "/memcpy").c_str(), [size](State& s) { Memcpy(s, size); });
  }
  return true;
}();

}  // namespace
