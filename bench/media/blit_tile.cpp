// A 64 x 64 tile drawn onto a 1024 x 768 surface: plain, with opacity,
// scaled (nearest and smooth) and rotated (nearest and smooth). Items are
// destination pixels of the drawn size.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "engine/media/blitter.h"

namespace {
// Tiles land all over the surface, as the objects of a frame do.
constexpr int kSpreadX = 800, kSpreadY = 560;

// Owns both pixel buffers, while surface and frame hold raw pointers into them. Resizing either
// vector, or copying a Scene, would leave those pointers aimed at the wrong memory, so Run builds
// one and keeps it in place.
struct Scene {
  std::vector<uint32_t> target;
  std::vector<uint8_t> tile;
  BlitSurface surface;
  ImageFrame frame;

  explicit Scene(uint32_t frameFlags) : target(1024 * 768, 0xFF204060), tile(64 * 64 * 4) {
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 64; ++x) {
        // With IMAGE_ALPHA the tile fades in from left to right: column 0 has alpha 0, column 32
        // has 128 and column 63 has 252. Without the flag it is opaque throughout.
        const uint32_t alpha = (frameFlags & IMAGE_ALPHA) ? static_cast<uint32_t>((x * 4) & 0xff) : 0xff;
        // Packs alpha, red, green and blue from the high byte down. With the ramp on, x = 10 and y
        // = 20 give 0x28285080.
        const uint32_t px = alpha << 24 | static_cast<uint32_t>(x * 4) << 16 | static_cast<uint32_t>(y * 4) << 8 | 0x80;
        std::memcpy(&tile[(y * 64 + x) * 4], &px, 4);
      }
    }
    surface.pixels = target.data();
    surface.width = 1024;
    surface.height = 768;
    frame.width = 64;
    frame.height = 64;
    frame.pixels = tile.data();
    frame.pixelBytes = static_cast<uint32_t>(tile.size());
    frame.flags = frameFlags;
  }
};

// The surface is not cleared between draws, so blending cases mix with what earlier passes left
// there.
void Run(benchmark::State& state, uint32_t frameFlags, int size, double angle, uint32_t flags,
         double opacity) {
  Scene scene(frameFlags);
  int i = 0;
  for (auto _ : state) {
    DrawDescriptor d;
    d.angle = angle;
    // The strides 37 and 53 share no factor with 800 and 560, so the positions repeat only after
    // 5600 draws. Centres stay within 100 to 899 across and 100 to 659 down, which keeps even the
    // 96-pixel tile clear of the surface edges.
    d.centreX = 100 + (i * 37) % kSpreadX;
    d.centreY = 100 + (i * 53) % kSpreadY;
    d.width = size;
    d.height = size;
    d.flags = flags;
    BlitImage(scene.surface, d, scene.frame, 0, 0, 64, 64, opacity, kNoColour);
    ++i;
  }
  benchmark::DoNotOptimize(scene.target.data());
  state.SetItemsProcessed(state.iterations() * size * size);
}

void BM_BlitPlain(benchmark::State& s) { Run(s, 0, 64, 0.0, 0, 1.0); }
// The tile's pixels are the same opaque ones as in the plain case, so the two differ by the frame
// flag alone.
void BM_BlitKeyed(benchmark::State& s) { Run(s, IMAGE_TRANSPARENT, 64, 0.0, 0, 1.0); }
void BM_BlitAlpha(benchmark::State& s) { Run(s, IMAGE_ALPHA, 64, 0.0, 0, 1.0); }
void BM_BlitOpacity(benchmark::State& s) { Run(s, IMAGE_ALPHA, 64, 0.0, 0, 0.5); }
void BM_BlitFade(benchmark::State& s) { Run(s, 0, 64, 0.0, 0, 0.5); }
void BM_BlitScaledUp(benchmark::State& s) { Run(s, 0, 96, 0.0, 0, 1.0); }
void BM_BlitScaledDown(benchmark::State& s) { Run(s, 0, 48, 0.0, 0, 1.0); }
void BM_BlitScaledSmooth(benchmark::State& s) { Run(s, 0, 96, 0.0, BLIT_SMOOTH_SCALE, 1.0); }
void BM_BlitRotated(benchmark::State& s) { Run(s, 0, 64, 30.0, 0, 1.0); }
// Differs from BM_BlitRotated in two ways, smoothing and per-pixel alpha, so the gap between them
// is not the price of smoothing alone.
void BM_BlitRotatedSmooth(benchmark::State& s) { Run(s, IMAGE_ALPHA, 64, 30.0, BLIT_SMOOTH_ROTATE, 1.0); }

BENCHMARK(BM_BlitPlain);
BENCHMARK(BM_BlitKeyed);
BENCHMARK(BM_BlitAlpha);
BENCHMARK(BM_BlitOpacity);
BENCHMARK(BM_BlitFade);
BENCHMARK(BM_BlitScaledUp);
BENCHMARK(BM_BlitScaledDown);
BENCHMARK(BM_BlitScaledSmooth);
BENCHMARK(BM_BlitRotated);
BENCHMARK(BM_BlitRotatedSmooth);

}  // namespace
