// The blitter against two other software compositors on the same work: a
// 256 x 256 image drawn onto a 1024 x 768 surface at one place, blended by
// its alpha, blended at half opacity, scaled by 1.5 (nearest and smooth),
// rotated by 30 degrees (nearest and smooth), and copied opaque (against
// memcpy of the same rows). Items are destination pixels of the drawn size.
//
// The peers see the same pixels; pixman takes premultiplied colours, so its
// copy of the blended image is premultiplied once up front. SDL has no
// rotation and scales only by nearest sampling.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <SDL.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/media/blitter.h"

namespace {

constexpr int kSize = 256;               // the image
constexpr int kTargetW = 1024, kTargetH = 768;
constexpr int kAt = 100;                 // top-left corner of every draw
constexpr double kAngle = 30.0;
constexpr double kScale = 1.5;

struct Images {
  std::vector<uint32_t> alpha;     // straight alpha, varied
  std::vector<uint32_t> opaque;    // alpha 255
  std::vector<uint32_t> premultiplied;  // alpha, for pixman
  Images() : alpha(kSize * kSize), opaque(kSize * kSize), premultiplied(kSize * kSize) {
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        const uint32_t r = x, g = y, b = (x ^ y) & 0xFF, a = (x + y) / 2 & 0xFF;
        const size_t i = size_t(y) * kSize + x;
        alpha[i] = a << 24 | r << 16 | g << 8 | b;
        opaque[i] = 0xFF000000u | r << 16 | g << 8 | b;
        premultiplied[i] = a << 24 | (r * a / 255) << 16 | (g * a / 255) << 8 | (b * a / 255);
      }
  }
};

const Images& TheImages() {
  static const Images images;
  return images;
}

struct Target {
  std::vector<uint32_t> pixels = std::vector<uint32_t>(size_t(kTargetW) * kTargetH, 0xFF204060u);
};

// ---- ours

void Ours(benchmark::State& state, bool alpha, double opacity, double scale, double angle, uint32_t flags) {
  const Images& images = TheImages();
  Target target;
  std::vector<uint32_t> source = alpha ? images.alpha : images.opaque;
  ImageFrame frame;
  frame.width = frame.height = kSize;
  frame.pixels = reinterpret_cast<uint8_t*>(source.data());
  frame.pixelBytes = static_cast<uint32_t>(source.size() * 4);
  frame.flags = alpha ? uint32_t{IMAGE_ALPHA} : 0u;
  BlitSurface surface{target.pixels.data(), kTargetW, kTargetH, kNoColour};
  const int drawn = static_cast<int>(kSize * scale);
  DrawDescriptor d;
  d.angle = angle;
  d.width = d.height = drawn;
  d.centreX = d.centreY = kAt + (drawn + 1) / 2;
  d.flags = flags;
  for (auto _ : state) {
    BlitImage(surface, d, frame, 0, 0, kSize, kSize, opacity, kNoColour);
    benchmark::ClobberMemory();
  }
  const BlitRect bounds = DrawBounds(d);
  state.SetItemsProcessed(state.iterations() * int64_t(bounds.right - bounds.left) * (bounds.bottom - bounds.top));
}

// ---- pixman

void Pixman(benchmark::State& state, bool alpha, double opacity, double scale, double angle,
            pixman_filter_t filter) {
  const Images& images = TheImages();
  Target target;
  std::vector<uint32_t> source = alpha ? images.premultiplied : images.opaque;
  pixman_image_t* src = pixman_image_create_bits(alpha ? PIXMAN_a8r8g8b8 : PIXMAN_x8r8g8b8, kSize, kSize,
                                                 source.data(), kSize * 4);
  pixman_image_t* dst =
      pixman_image_create_bits(PIXMAN_a8r8g8b8, kTargetW, kTargetH, target.pixels.data(), kTargetW * 4);
  pixman_image_t* mask = nullptr;
  if (opacity < 1.0) {
    const pixman_color_t c{0, 0, 0, static_cast<uint16_t>(opacity * 0xFFFF)};
    mask = pixman_image_create_solid_fill(&c);
  }
  int outW = static_cast<int>(kSize * scale), outH = outW, outX = kAt, outY = kAt;
  if (scale != 1.0 || angle != 0.0) {
    pixman_transform_t t;
    pixman_transform_init_identity(&t);
    if (angle != 0.0) {
      // Destination pixels of the square around the centre map back to the
      // source: move the square's centre to the origin, turn back, move to
      // the image's centre.
      const int radius = DrawRadius(outW, outH);
      const int centre = kAt + (outW + 1) / 2;
      outX = outY = centre - radius;
      outW = outH = 2 * radius;
      const double rad = angle * M_PI / 180.0;
      pixman_transform_translate(&t, nullptr, pixman_int_to_fixed(-radius), pixman_int_to_fixed(-radius));
      pixman_transform_rotate(&t, nullptr, pixman_double_to_fixed(std::cos(rad)),
                              pixman_double_to_fixed(-std::sin(rad)));
      pixman_transform_scale(&t, nullptr, pixman_double_to_fixed(1.0 / scale), pixman_double_to_fixed(1.0 / scale));
      pixman_transform_translate(&t, nullptr, pixman_int_to_fixed(kSize / 2), pixman_int_to_fixed(kSize / 2));
    } else {
      pixman_transform_init_scale(&t, pixman_double_to_fixed(1.0 / scale), pixman_double_to_fixed(1.0 / scale));
    }
    pixman_image_set_transform(src, &t);
    pixman_image_set_filter(src, filter, nullptr, 0);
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

void Sdl(benchmark::State& state, bool alpha, double opacity, double scale, SDL_BlendMode mode) {
  const Images& images = TheImages();
  Target target;
  std::vector<uint32_t> source = alpha ? images.alpha : images.opaque;
  SDL_Surface* src =
      SDL_CreateRGBSurfaceWithFormatFrom(source.data(), kSize, kSize, 32, kSize * 4, SDL_PIXELFORMAT_ARGB8888);
  SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormatFrom(target.pixels.data(), kTargetW, kTargetH, 32, kTargetW * 4,
                                                        SDL_PIXELFORMAT_ARGB8888);
  SDL_SetSurfaceBlendMode(src, mode);
  if (opacity < 1.0) SDL_SetSurfaceAlphaMod(src, static_cast<uint8_t>(opacity * 255));
  const int drawn = static_cast<int>(kSize * scale);
  for (auto _ : state) {
    SDL_Rect to{kAt, kAt, drawn, drawn};
    if (scale != 1.0)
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

void Memcpy(benchmark::State& state) {
  const Images& images = TheImages();
  Target target;
  for (auto _ : state) {
    for (int y = 0; y < kSize; ++y)
      std::memcpy(&target.pixels[size_t(kAt + y) * kTargetW + kAt], &images.opaque[size_t(y) * kSize], kSize * 4);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kSize) * kSize);
}

// All pairs, registered by name.
const bool kRegistered = [] {
  using benchmark::RegisterBenchmark;
  using benchmark::State;
  RegisterBenchmark("alpha_blend/ours", [](State& s) { Ours(s, true, 1.0, 1.0, 0.0, 0); });
  RegisterBenchmark("alpha_blend/pixman", [](State& s) { Pixman(s, true, 1.0, 1.0, 0.0, PIXMAN_FILTER_NEAREST); });
  RegisterBenchmark("alpha_blend/sdl", [](State& s) { Sdl(s, true, 1.0, 1.0, SDL_BLENDMODE_BLEND); });

  RegisterBenchmark("opacity_blend/ours", [](State& s) { Ours(s, false, 0.5, 1.0, 0.0, 0); });
  RegisterBenchmark("opacity_blend/pixman", [](State& s) { Pixman(s, false, 0.5, 1.0, 0.0, PIXMAN_FILTER_NEAREST); });
  RegisterBenchmark("opacity_blend/sdl", [](State& s) { Sdl(s, false, 0.5, 1.0, SDL_BLENDMODE_BLEND); });

  RegisterBenchmark("scaled_nearest/ours", [](State& s) { Ours(s, true, 1.0, kScale, 0.0, 0); });
  RegisterBenchmark("scaled_nearest/pixman",
                    [](State& s) { Pixman(s, true, 1.0, kScale, 0.0, PIXMAN_FILTER_NEAREST); });
  RegisterBenchmark("scaled_nearest/sdl", [](State& s) { Sdl(s, true, 1.0, kScale, SDL_BLENDMODE_BLEND); });

  RegisterBenchmark("scaled_smooth/ours", [](State& s) { Ours(s, true, 1.0, kScale, 0.0, BLIT_SMOOTH_SCALE); });
  RegisterBenchmark("scaled_smooth/pixman",
                    [](State& s) { Pixman(s, true, 1.0, kScale, 0.0, PIXMAN_FILTER_BILINEAR); });

  RegisterBenchmark("rotated_nearest/ours", [](State& s) { Ours(s, true, 1.0, 1.0, kAngle, 0); });
  RegisterBenchmark("rotated_nearest/pixman",
                    [](State& s) { Pixman(s, true, 1.0, 1.0, kAngle, PIXMAN_FILTER_NEAREST); });

  RegisterBenchmark("rotated_smooth/ours", [](State& s) { Ours(s, true, 1.0, 1.0, kAngle, BLIT_SMOOTH_ROTATE); });
  RegisterBenchmark("rotated_smooth/pixman",
                    [](State& s) { Pixman(s, true, 1.0, 1.0, kAngle, PIXMAN_FILTER_BILINEAR); });

  RegisterBenchmark("opaque_copy/ours", [](State& s) { Ours(s, false, 1.0, 1.0, 0.0, 0); });
  RegisterBenchmark("opaque_copy/sdl", [](State& s) { Sdl(s, false, 1.0, 1.0, SDL_BLENDMODE_NONE); });
  RegisterBenchmark("opaque_copy/memcpy", Memcpy);
  return true;
}();

}  // namespace
