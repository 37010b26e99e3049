// The GIF block walk (structure and LZW codes, no pixels) against the whole
// decode of the same files: a still of 256 x 256 and an animation of eight
// such frames. The walk runs before every GIF decode; its share of the
// decode is the ratio of the two.
#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

#include "platform/gif_walk.h"
#include "platform/image_codec.h"
#include "tests/support/gif_writer.h"

namespace {

constexpr uint16_t kSide = 256;

// Every pixel a literal code of 9 bits (code size 8), with clear codes often
// enough that the code width stays.
std::vector<uint8_t> Gif(int frames) {
  std::vector<std::array<uint8_t, 3>> palette(256);
  for (int i = 0; i < 256; ++i) {
    palette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 7)};
  }
  testgif::GifWriter gif(kSide, kSide, palette);
  std::vector<uint8_t> indices(size_t{kSide} * kSide);
  for (int f = 0; f < frames; ++f) {
    for (int i = 0; i < kSide * kSide; ++i) {
      indices[i] = static_cast<uint8_t>((i / kSide + i % kSide + f * 16) & 0xFF);
    }
    gif.Control(5, -1, 4, 1).Image(0, 0, kSide, kSide, indices, 8);
  }
  return gif.Trailer().Take();
}

void BM_GifWalk(benchmark::State& state) {
  const std::vector<uint8_t> file = Gif(static_cast<int>(state.range(0)));
  plat::GifLayout layout;
  std::string error;
  for (auto _ : state) {
    const bool ok = plat::WalkGif(file.data(), file.size(), layout, error);
    benchmark::DoNotOptimize(ok);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
}
BENCHMARK(BM_GifWalk)->Arg(1)->Arg(8);

void BM_GifDecode(benchmark::State& state) {
  const std::vector<uint8_t> file = Gif(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    plat::DecodedImage img;
    std::string error;
    const bool ok = plat::DecodeImageBytes(file.data(), file.size(), plat::ImageFormat::kGif, img, error);
    if (!ok) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(img.bgra.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
}
BENCHMARK(BM_GifDecode)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);

}  // namespace
