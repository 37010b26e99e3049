// The blitter's row kernels for AVX-512 (with its byte and word, and its
// double and quad word instructions), sixteen pixels a step. Only the
// functions marked with the target attribute use these instructions; the
// caller checks HaveAvx512() first.
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include "engine/media/blitter_rows.h"

// Instantiates the shared row kernels for 512-bit vectors: each exported function passes its
// arguments to a template, which does its work through the struct's operations and returns the
// pixels done, a multiple of sixteen. Rows shorter than sixteen therefore return 0 and are left
// wholly to the caller. All three processor features are tested because the code below is compiled
// for all three, the 16-bit lane operations needing the byte and word set and the mask expansion
// the double and quad word set. The answer is kept in a static, and on other architectures stubs
// report false and 0.
bool HaveAvx512() {
  static const bool have = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                           __builtin_cpu_supports("avx512dq");
  return have;
}

// Everything from here to the end of the x86 part is compiled for AVX-512.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f,avx512bw,avx512dq"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw,avx512dq")
// GCC 12's own intrinsics start several results from an undefined vector
// and then warn about it where they are inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "engine/media/blitter_rows_kernels.h"

#define AVX512_FN static inline

namespace {

// Offers the same operations as the narrower traits, so the templates need no special case.
// Comparisons here natively yield bit masks, which are widened to vectors because the kernels
// combine masks with And and AndNot.
struct Avx512 {
  using T = __m512i;
  // Also sizes the kernels' offset arrays, which must hold one whole stored vector: 16 * 4 = 64
  // bytes.
  static constexpr int kPixels = 16;
  AVX512_FN T Load(const void* p) { return _mm512_loadu_si512(p); }
  AVX512_FN void Store(void* p, T v) { _mm512_storeu_si512(p, v); }
  AVX512_FN T Set32(uint32_t v) { return _mm512_set1_epi32(static_cast<int>(v)); }
  AVX512_FN T Zero() { return _mm512_setzero_si512(); }
  AVX512_FN T And(T a, T b) { return _mm512_and_si512(a, b); }
  AVX512_FN T Or(T a, T b) { return _mm512_or_si512(a, b); }
  AVX512_FN T AndNot(T a, T b) { return _mm512_andnot_si512(a, b); }
  AVX512_FN T Add16(T a, T b) { return _mm512_add_epi16(a, b); }
  AVX512_FN T Sub16(T a, T b) { return _mm512_sub_epi16(a, b); }
  // The low half of each product is enough. For kAlphaPartial with a 200 and k 128, c = 25600 >> 8
  // = 100; s 250 over t 50 then gives (250 * 100 + 50 * 155) >> 8 = 127.
  AVX512_FN T Mul16(T a, T b) { return _mm512_mullo_epi16(a, b); }
  AVX512_FN T Shl16(T a, int n) { return _mm512_slli_epi16(a, static_cast<unsigned>(n)); }
  AVX512_FN T Shr16(T a, int n) { return _mm512_srli_epi16(a, static_cast<unsigned>(n)); }
  AVX512_FN T Shl32(T a, int n) { return _mm512_slli_epi32(a, static_cast<unsigned>(n)); }
  AVX512_FN T Shr32(T a, int n) { return _mm512_srli_epi32(a, static_cast<unsigned>(n)); }
  AVX512_FN T Max16(T a, T b) { return _mm512_max_epi16(a, b); }
  AVX512_FN T Add32(T a, T b) { return _mm512_add_epi32(a, b); }
  AVX512_FN T Sub32(T a, T b) { return _mm512_sub_epi32(a, b); }
  static constexpr bool kPermutes = true;
  AVX512_FN T Sra32(T a, int n) { return _mm512_srai_epi32(a, static_cast<unsigned>(n)); }
  // Loads 64 bytes at row. Only the low four bits of an index count, so an index of 16 would wrap
  // to pixel 0; BilinearRow accepts a last offset at most 56 bytes from the first, which makes the
  // neighbour's index at most 15.
  AVX512_FN void PermutePairs(const uint8_t* row, T at, T& first, T& second) {
    const T pixels = Load(row);
    // This permute takes the indices first and the pixels second, the reverse of the 256-bit one.
    first = _mm512_permutexvar_epi32(at, pixels);
    second = _mm512_permutexvar_epi32(_mm512_add_epi32(at, _mm512_set1_epi32(1)), pixels);
  }
  // Keeps the low 32 bits, so negative steps along a turned run come out right in two's
  // complement.
  AVX512_FN T Mul32(T a, T b) { return _mm512_mullo_epi32(a, b); }
  AVX512_FN T Lanes() { return _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15); }
  // Masks are whole lanes of ones, as in the narrower sets.
  AVX512_FN T Eq32(T a, T b) { return _mm512_movm_epi32(_mm512_cmpeq_epi32_mask(a, b)); }
  // 0xCA is the truth table of mask ? a : b, applied to each bit, so a mask that covers only the
  // colour bits mixes two vectors within one pixel.
  AVX512_FN T Select(T mask, T a, T b) { return _mm512_ternarylogic_epi32(mask, a, b, 0xCA); }
  // One mask bit per 16-bit lane; every fourth lane, the alpha, comes from the second vector.
  AVX512_FN T MergeAlpha16(T v, T alpha) { return _mm512_mask_blend_epi16(0x88888888u, v, alpha); }
  // Unpacking and packing work inside each 128-bit quarter alike, so the
  // pixels come back in their order.
  AVX512_FN void Widen(T v, T& lo, T& hi) {
    // lo receives pixels 0, 1, 4, 5, 8, 9, 12, 13 and hi the others, the layout Narrow expects
    // back.
    lo = _mm512_unpacklo_epi8(v, _mm512_setzero_si512());
    hi = _mm512_unpackhi_epi8(v, _mm512_setzero_si512());
  }
  AVX512_FN T Narrow(T lo, T hi) { return _mm512_packus_epi16(lo, hi); }
  // Each shuffle repeats word 3 of its four, so one handles the lower pixel of every quarter and
  // the other the upper.
  AVX512_FN T SpreadAlpha(T v) { return _mm512_shufflehi_epi16(_mm512_shufflelo_epi16(v, 0xff), 0xff); }
  AVX512_FN void GatherPairs(const uint8_t* row, const uint32_t* offset, T& first, T& second) {
    __m128i lo[4], hi[4];
    for (int q = 0; q < 4; ++q) {
      __m128i l[4];
      for (int j = 0; j < 4; ++j)
        l[j] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + offset[q * 4 + j]));
      // Groups the left pixels of two pairs ahead of their right ones, so lo[q] ends with four
      // samples and hi[q] with their right neighbours.
      const __m128i a = _mm_unpacklo_epi32(l[0], l[1]), b = _mm_unpacklo_epi32(l[2], l[3]);
      lo[q] = _mm_unpacklo_epi64(a, b);
      hi[q] = _mm_unpackhi_epi64(a, b);
    }
    // The cast leaves the upper three quarters undefined; the three inserts fill them all.
    first = _mm512_inserti32x4(
        _mm512_inserti32x4(_mm512_inserti32x4(_mm512_castsi128_si512(lo[0]), lo[1], 1), lo[2], 2), lo[3], 3);
    second = _mm512_inserti32x4(
        _mm512_inserti32x4(_mm512_inserti32x4(_mm512_castsi128_si512(hi[0]), hi[1], 1), hi[2], 2), hi[3], 3);
  }
  AVX512_FN void SplitPairs(const uint64_t* pairs, T& low, T& high) {
    const T a = Load(pairs), b = Load(pairs + 8);
    // Indices 0 to 15 name words of a and 16 to 31 words of b. The permute crosses the quarters,
    // so the result needs no reordering afterwards.
    const T even = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
    const T odd = _mm512_setr_epi32(1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31);
    low = _mm512_permutex2var_epi32(a, even, b);
    high = _mm512_permutex2var_epi32(a, odd, b);
  }
};

}  // namespace

// The switch picks one instantiation for the whole row; the return after it is reached only by a
// value outside the enumeration.
int64_t BlendRowAvx512(RowBlend kind, const uint8_t* src, uint32_t* dst, int64_t n, uint32_t k) {
  switch (kind) {
    case RowBlend::kAlpha:
      return rowkernels::BlendRow<Avx512, RowBlend::kAlpha>(src, dst, n, k);
    case RowBlend::kAlphaPartial:
      return rowkernels::BlendRow<Avx512, RowBlend::kAlphaPartial>(src, dst, n, k);
    case RowBlend::kKeyedPartial:
      return rowkernels::BlendRow<Avx512, RowBlend::kKeyedPartial>(src, dst, n, k);
    case RowBlend::kKeyed:
      return rowkernels::BlendRow<Avx512, RowBlend::kKeyed>(src, dst, n, k);
    case RowBlend::kSmooth:
      return rowkernels::BlendRow<Avx512, RowBlend::kSmooth>(src, dst, n, k);
  }
  return 0;
}

// fy holds for the whole row while fx varies by column. With both at 128, q is 64 and each of the
// four neighbours weighs 64, adding up to 256.
int64_t BilinearRowAvx512(const uint8_t* r0, const uint8_t* r1, BilinearColumns cols, int64_t n, uint32_t fy,
                          uint32_t* out) {
  return rowkernels::BilinearRow<Avx512>(r0, r1, cols, n, fy, out);
}

// Here every sample brings its own fx and fy, and its four neighbours were fetched beforehand, so
// no source row is read.
int64_t BilinearPairsAvx512(const uint64_t* top, const uint64_t* bottom, const uint32_t* fraction, int64_t n,
                            uint32_t* out) {
  return rowkernels::BilinearPairs<Avx512>(top, bottom, fraction, n, out);
}

int64_t TurnedBilinearBlendAvx512(const uint8_t* block, int32_t stride, int32_t x, int32_t y, int32_t dx,
                                  int32_t dy, int64_t n, uint32_t k, uint32_t* dst) {
  return rowkernels::TurnedBilinearBlend<Avx512>(block, stride, x, y, dx, dy, n, k, dst);
}

// Positions are 10-bit fixed point and rows count down from kv: with kv 9, b = 2048 gives row 9 -
// 2 = 7.
int64_t TurnedNearestRowAvx512(const uint8_t* block, int32_t stride, int32_t a, int32_t b, int32_t da, int32_t db,
                               int32_t kv, int64_t n, uint32_t* out) {
  return rowkernels::TurnedNearestRow<Avx512>(block, stride, a, b, da, db, kv, n, out);
}

int64_t ExpandRowAvx512(const uint8_t* row, const uint32_t* offset, int64_t n, uint32_t limit, uint8_t* out) {
  int64_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const uint32_t first = offset[i];
    // The offsets ascend, so the last decides for all sixteen. At unchanged size it lies 60 bytes
    // on and passes; at half size it lies 120 on and the pixels are copied singly. The load also
    // has to end by limit.
    if (offset[i + 15] - first < 64 && first + 64 <= limit) {
      // The sixteen lie among the sixteen pixels from the first on.
      const __m512i at =
          _mm512_srli_epi32(_mm512_sub_epi32(_mm512_loadu_si512(offset + i), _mm512_set1_epi32(static_cast<int>(first))), 2);
      _mm512_storeu_si512(out + i * 4, _mm512_permutexvar_epi32(at, _mm512_loadu_si512(row + first)));
    } else {
      // Copies four bytes a pixel, with no reading beyond the pixel itself.
      for (int64_t k = i; k < i + 16; ++k) std::memcpy(out + k * 4, row + offset[k], 4);
    }
  }
  return i;
}

// Matching pixels keep their colour and lose only the alpha; the rest are stored back unchanged.
int64_t ClearKeyAlphaAvx512(uint32_t* row, int64_t n, uint32_t key) { return rowkernels::ClearKeyAlpha<Avx512>(row, n, key); }

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC diagnostic pop
#pragma GCC pop_options
#endif

#else
// These stubs let callers link on any architecture, a count of 0 meaning that nothing was drawn.
bool HaveAvx512() { return false; }
int64_t BlendRowAvx512(RowBlend, const uint8_t*, uint32_t*, int64_t, uint32_t) { return 0; }
int64_t BilinearRowAvx512(const uint8_t*, const uint8_t*, BilinearColumns, int64_t, uint32_t, uint32_t*) {
  return 0;
}
int64_t BilinearPairsAvx512(const uint64_t*, const uint64_t*, const uint32_t*, int64_t, uint32_t*) { return 0; }
int64_t TurnedBilinearBlendAvx512(const uint8_t*, int32_t, int32_t, int32_t, int32_t, int32_t, int64_t, uint32_t,
                                  uint32_t*) {
  return 0;
}
int64_t TurnedNearestRowAvx512(const uint8_t*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int64_t, uint32_t*) {
  return 0;
}
int64_t ExpandRowAvx512(const uint8_t*, const uint32_t*, int64_t, uint32_t, uint8_t*) { return 0; }
int64_t ClearKeyAlphaAvx512(uint32_t*, int64_t, uint32_t) { return 0; }
#endif
