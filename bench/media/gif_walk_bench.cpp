// The GIF block walk (structure and LZW codes, no pixels) against the whole
// decode of the same files: a still of 256 x 256 and an animation of eight
// such frames. The walk runs before every GIF decode; its share of the
// decode is the ratio of the two.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/byte_reader.h"
#include "platform/gif_walk.h"
#include "platform/image_codec.h"

namespace {

constexpr uint16_t kSide = 256;

// Every pixel a literal code of 9 bits (code size 8), a clear code every
// 250 pixels so that the code width stays.
std::vector<uint8_t> Gif(int frames) {
  plat::ByteWriter out;
  out.Bytes("GIF89a", 6);
  out.U16(kSide);
  out.U16(kSide);
  out.U8(0xF7);
  out.U8(0);
  out.U8(0);
  for (int i = 0; i < 256; ++i) {
    out.U8(static_cast<uint8_t>(i));
    out.U8(static_cast<uint8_t>(255 - i));
    out.U8(static_cast<uint8_t>(i * 7));
  }
  for (int f = 0; f < frames; ++f) {
    out.Bytes("\x21\xF9\x04\x04\x05\x00\x00\x00", 8);
    out.U8(0x2C);
    out.U16(0);
    out.U16(0);
    out.U16(kSide);
    out.U16(kSide);
    out.U8(0);
    out.U8(8);
    std::vector<uint8_t> packed;
    uint32_t acc = 0, bits = 0;
    auto emit = [&](uint32_t code) {
      acc |= code << bits;
      bits += 9;
      while (bits >= 8) {
        packed.push_back(static_cast<uint8_t>(acc));
        acc >>= 8;
        bits -= 8;
      }
    };
    for (int i = 0; i < kSide * kSide; ++i) {
      if (i % 250 == 0) emit(256);
      emit(static_cast<uint32_t>((i / kSide + i % kSide + f * 16) & 0xFF));
    }
    emit(257);
    if (bits) packed.push_back(static_cast<uint8_t>(acc));
    for (size_t i = 0; i < packed.size(); i += 255) {
      const size_t n = std::min<size_t>(255, packed.size() - i);
      out.U8(static_cast<uint8_t>(n));
      out.Bytes(packed.data() + i, n);
    }
    out.U8(0);
  }
  out.U8(0x3B);
  return out.Take();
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
