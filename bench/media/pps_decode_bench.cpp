// pps decode throughput against zlib's own inflate of the same zlib parts.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <vector>

#include "engine/media/pps.h"

namespace {

constexpr uint16_t kSide = 256;

// A skin-like picture: flat panels, gradients, an anti-aliased edge band and
// a little noise, with an alpha channel.
std::vector<uint8_t> Picture() {
  std::vector<uint8_t> px(static_cast<size_t>(kSide) * kSide * 4);
  // The fixed seed gives the same noise on each run, so all the pps benchmarks start from one and
  // the same picture.
  std::mt19937 rng(7);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      uint8_t* p = &px[(static_cast<size_t>(y) * kSide + x) * 4];
      // Three bands by row: 0 to 95 flat, 96 to 191 gradients, 192 to 255 noise in the first byte,
      // which stays within 0x80 to 0x87.
      if (y < 96) {
        p[0] = 0x30; p[1] = 0x60; p[2] = 0x90;
      } else if (y < 192) {
        p[0] = static_cast<uint8_t>(x); p[1] = static_cast<uint8_t>(y); p[2] = static_cast<uint8_t>(x + y);
      } else {
        p[0] = static_cast<uint8_t>(0x80 + (rng() & 7)); p[1] = 0x40; p[2] = static_cast<uint8_t>(x / 4);
      }
      p[3] = (x < 8 || x >= kSide - 8) ? static_cast<uint8_t>(x < 8 ? x * 32 : (kSide - x) * 32) : 255;
    }
  }
  return px;
}

// Hands the source picture back through pixels as well, because callers take its size as the
// expected decoded length. The frame merely borrows that buffer, so there is nothing to free here.
std::vector<uint8_t> Encoded(int coding, std::vector<uint8_t>& pixels) {
  pixels = Picture();
  ImageFrame f;
  f.width = f.height = kSide;
  f.flags = IMAGE_ALPHA;
  f.pixels = pixels.data();
  f.pixelBytes = static_cast<uint32_t>(pixels.size());
  return PpsEncode(f, nullptr, coding);
}

// Reads four bytes, lowest first: 10 02 00 00 in hex gives 0x210, or 528. The top byte is widened
// to unsigned before the shift, since a value of 0x80 or more would not fit a signed int. The
// caller must make sure that at + 3 is inside the data.
uint32_t Word(const std::vector<uint8_t>& d, size_t at) {
  return d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (static_cast<uint32_t>(d[at + 3]) << 24);
}

void Decode(benchmark::State& state, int coding) {
  std::vector<uint8_t> pixels;
  std::vector<uint8_t> data = Encoded(coding, pixels);
  for (auto _ : state) {
    ImageFrame out;
    uint32_t n = PpsDecode(data.data(), data.size(), out);
    benchmark::DoNotOptimize(out.pixels);
    // Success is judged by the decoded byte count, 256 * 256 * 4 = 262144. SkipWithError does not
    // leave the loop body, so the image is still freed after a failure.
    if (n != pixels.size()) state.SkipWithError("decode failed");
    PpsFreeImage(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(pixels.size()));
}

void BM_PpsDecodeOurs(benchmark::State& state) { Decode(state, PPS_CODING_ZLIB); }

// The two zlib parts of the same file, inflated by zlib alone into planes.
void BM_PpsDecodeZlib(benchmark::State& state) {
  std::vector<uint8_t> pixels;
  std::vector<uint8_t> data = Encoded(PPS_CODING_ZLIB, pixels);
  const size_t record = 32;
  // With the record at 32, the two compressed sizes sit at 40 and 44 and the colour stream starts
  // at 52, with the alpha stream right behind it. These offsets must follow any change in what
  // PpsEncode writes.
  uint32_t colourSize = Word(data, record + 8), alphaSize = Word(data, record + 12);
  const uint8_t* colour = &data[record + 20];
  const uint8_t* alpha = colour + colourSize;
  // Three colour bytes and one alpha byte per pixel add up to the size of the interleaved picture,
  // so both decoders can report the same bytes per pass. Merging the planes into pixels is not
  // part of this timing.
  std::vector<uint8_t> colourPlane(static_cast<size_t>(kSide) * kSide * 3), alphaPlane(static_cast<size_t>(kSide) * kSide);
  for (auto _ : state) {
    // uncompress reads these as the room available and overwrites them with the length produced,
    // so they are set afresh on each pass.
    uLongf a = colourPlane.size(), b = alphaPlane.size();
    if (uncompress(colourPlane.data(), &a, colour, colourSize) != Z_OK ||
        uncompress(alphaPlane.data(), &b, alpha, alphaSize) != Z_OK)
      state.SkipWithError("inflate failed");
    benchmark::DoNotOptimize(colourPlane.data());
    benchmark::DoNotOptimize(alphaPlane.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(pixels.size()));
}

void BM_PpsDecodeRunLength(benchmark::State& state) { Decode(state, PPS_CODING_RLE); }

}  // namespace

BENCHMARK(BM_PpsDecodeOurs)->Name("pps_decode/ours");
BENCHMARK(BM_PpsDecodeZlib)->Name("pps_decode/zlib");
BENCHMARK(BM_PpsDecodeRunLength)->Name("pps_decode_rle/ours");
