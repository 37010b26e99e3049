// The blitter's row kernels for AVX2, eight pixels a step. Only the
// functions marked with the target attribute use AVX2 instructions; the
// caller checks HaveAvx2() first.
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include "engine/media/blitter_rows.h"

bool HaveAvx2() {
  static const bool have = __builtin_cpu_supports("avx2");
  return have;
}

// Everything from here to the end of the x86 part is compiled for AVX2.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#include "engine/media/blitter_rows_kernels.h"

#define AVX2_FN static inline

namespace {

// The traits argument V of rowkernels. The unnamed namespace gives the template instantiations
// internal linkage, so this AVX2 code is not merged with that of another translation unit.
struct Avx2 {
  using T = __m256i;
  static constexpr int kPixels = 8;
  AVX2_FN T Load(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }
  AVX2_FN void Store(void* p, T v) { _mm256_storeu_si256(static_cast<__m256i*>(p), v); }
  AVX2_FN T Set32(uint32_t v) { return _mm256_set1_epi32(static_cast<int>(v)); }
  AVX2_FN T Zero() { return _mm256_setzero_si256(); }
  AVX2_FN T And(T a, T b) { return _mm256_and_si256(a, b); }
  AVX2_FN T Or(T a, T b) { return _mm256_or_si256(a, b); }
  // The first argument is the one complemented, so swapping the two changes the result.
  AVX2_FN T AndNot(T a, T b) { return _mm256_andnot_si256(a, b); }
  AVX2_FN T Add16(T a, T b) { return _mm256_add_epi16(a, b); }
  AVX2_FN T Sub16(T a, T b) { return _mm256_sub_epi16(a, b); }
  // Keeps the low 16 bits, which the blend relies on. With s 10, t 200 and c 128, -190 * 128 wraps
  // to 41216; adding 51000 wraps to 26680, and >> 8 gives 104.
  AVX2_FN T Mul16(T a, T b) { return _mm256_mullo_epi16(a, b); }
  AVX2_FN T Shl16(T a, int n) { return _mm256_slli_epi16(a, n); }
  // Must be a logical shift: blend sums reach 65025, which an arithmetic shift would treat as
  // negative.
  AVX2_FN T Shr16(T a, int n) { return _mm256_srli_epi16(a, n); }
  AVX2_FN T Shl32(T a, int n) { return _mm256_slli_epi32(a, n); }
  AVX2_FN T Shr32(T a, int n) { return _mm256_srli_epi32(a, n); }
  AVX2_FN T Max16(T a, T b) { return _mm256_max_epi16(a, b); }
  AVX2_FN T Add32(T a, T b) { return _mm256_add_epi32(a, b); }
  AVX2_FN T Sub32(T a, T b) { return _mm256_sub_epi32(a, b); }
  static constexpr bool kPermutes = true;
  // Carries the sign, so a 10-bit fixed-point position of -1 becomes row -1 rather than a huge
  // positive one.
  AVX2_FN T Sra32(T a, int n) { return _mm256_srai_epi32(a, n); }
  // Loads 32 bytes at row whatever the indices are. The permute uses only the low three bits of an
  // index, so at + 1 must not pass 7; BilinearRow ensures this by accepting a last offset at most
  // 24 bytes (index 6) from the first.
  AVX2_FN void PermutePairs(const uint8_t* row, T at, T& first, T& second) {
    const T pixels = Load(row);
    first = _mm256_permutevar8x32_epi32(pixels, at);
    second = _mm256_permutevar8x32_epi32(pixels, _mm256_add_epi32(at, _mm256_set1_epi32(1)));
  }
  AVX2_FN T Mul32(T a, T b) { return _mm256_mullo_epi32(a, b); }
  AVX2_FN T Lanes() { return _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7); }
  AVX2_FN T Eq32(T a, T b) { return _mm256_cmpeq_epi32(a, b); }
  // The intrinsic takes its second operand where the mask is set, hence b before a. It decides
  // byte by byte, which lets BlendVector take the colour from one vector and the alpha from
  // another.
  AVX2_FN T Select(T mask, T a, T b) { return _mm256_blendv_epi8(b, a, mask); }
  // Bits 3 and 7 of the immediate pick the alpha words of the two pixels in each 128-bit half.
  AVX2_FN T MergeAlpha16(T v, T alpha) { return _mm256_blend_epi16(v, alpha, 0x88); }
  // Unpacking and packing work inside each 128-bit half alike, so the
  // pixels come back in their order.
  AVX2_FN void Widen(T v, T& lo, T& hi) {
    // lo receives pixels 0, 1, 4, 5 and hi 2, 3, 6, 7; Narrow undoes exactly this order.
    lo = _mm256_unpacklo_epi8(v, _mm256_setzero_si256());
    hi = _mm256_unpackhi_epi8(v, _mm256_setzero_si256());
  }
  AVX2_FN T Narrow(T lo, T hi) { return _mm256_packus_epi16(lo, hi); }
  AVX2_FN T SpreadAlpha(T v) { return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(v, 0xff), 0xff); }
  AVX2_FN void GatherPairs(const uint8_t* row, const uint32_t* offset, T& first, T& second) {
    __m128i l[8];
    // One 8-byte load brings a pixel and its right neighbour, so eight bytes must be readable at
    // each offset.
    for (int j = 0; j < 8; ++j) l[j] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + offset[j]));
    // Interleaving two pairs puts both left pixels before both right ones, so the 64-bit unpacks
    // below can separate them.
    const __m128i a = _mm_unpacklo_epi32(l[0], l[1]), b = _mm_unpacklo_epi32(l[2], l[3]);
    const __m128i c = _mm_unpacklo_epi32(l[4], l[5]), d = _mm_unpacklo_epi32(l[6], l[7]);
    first = _mm256_set_m128i(_mm_unpacklo_epi64(c, d), _mm_unpacklo_epi64(a, b));
    second = _mm256_set_m128i(_mm_unpackhi_epi64(c, d), _mm_unpackhi_epi64(a, b));
  }
  // The even and odd words of two vectors of pairs, put back in pair order
  // (the shuffle works inside each 128-bit half).
  AVX2_FN void SplitPairs(const uint64_t* pairs, T& low, T& high) {
    const __m256 a = _mm256_castsi256_ps(Load(pairs)), b = _mm256_castsi256_ps(Load(pairs + 4));
    // The shuffle leaves samples 0 1, 4 5, 2 3, 6 7; 0xD8 swaps the middle two quarters to restore
    // 0 to 7.
    low = _mm256_permute4x64_epi64(_mm256_castps_si256(_mm256_shuffle_ps(a, b, 0x88)), 0xD8);
    high = _mm256_permute4x64_epi64(_mm256_castps_si256(_mm256_shuffle_ps(a, b, 0xDD)), 0xD8);
  }
};

}  // namespace

// Turns the run-time kind into a template argument, so the choice is made once a row and not per
// pixel. k is an opacity byte that has no effect on kAlpha and kKeyed.
int64_t BlendRowAvx2(RowBlend kind, const uint8_t* src, uint32_t* dst,
                                                     int64_t n, uint32_t k) {
  switch (kind) {
    case RowBlend::kAlpha:
      return rowkernels::BlendRow<Avx2, RowBlend::kAlpha>(src, dst, n, k);
    case RowBlend::kAlphaPartial:
      return rowkernels::BlendRow<Avx2, RowBlend::kAlphaPartial>(src, dst, n, k);
    case RowBlend::kKeyedPartial:
      return rowkernels::BlendRow<Avx2, RowBlend::kKeyedPartial>(src, dst, n, k);
    case RowBlend::kKeyed:
      return rowkernels::BlendRow<Avx2, RowBlend::kKeyed>(src, dst, n, k);
    case RowBlend::kSmooth:
      return rowkernels::BlendRow<Avx2, RowBlend::kSmooth>(src, dst, n, k);
  }
  return 0;
}

int64_t BilinearRowAvx2(const uint8_t* r0, const uint8_t* r1, BilinearColumns cols, int64_t n, uint32_t fy,
                        uint32_t* out) {
  return rowkernels::BilinearRow<Avx2>(r0, r1, cols, n, fy, out);
}

int64_t BilinearPairsAvx2(const uint64_t* top, const uint64_t* bottom, const uint32_t* fraction, int64_t n,
                          uint32_t* out) {
  return rowkernels::BilinearPairs<Avx2>(top, bottom, fraction, n, out);
}

// Bits 16 up of a position give the column or row and bits 8 to 15 the fraction: x = 0x28000 means
// column 2, fraction 128, halfway to column 3.
int64_t TurnedBilinearBlendAvx2(const uint8_t* block, int32_t stride, int32_t x, int32_t y, int32_t dx,
                                int32_t dy, int64_t n, uint32_t k, uint32_t* dst) {
  return rowkernels::TurnedBilinearBlend<Avx2>(block, stride, x, y, dx, dy, n, k, dst);
}

int64_t TurnedNearestRowAvx2(const uint8_t* block, int32_t stride, int32_t a, int32_t b, int32_t da, int32_t db,
                             int32_t kv, int64_t n, uint32_t* out) {
  return rowkernels::TurnedNearestRow<Avx2>(block, stride, a, b, da, db, kv, n, out);
}

int64_t ExpandRowAvx2(const uint8_t* row, const uint32_t* offset, int64_t n, uint32_t limit, uint8_t* out) {
  int64_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const uint32_t first = offset[i];
    // Offsets never decrease, so testing the last one covers all eight. Doubling a row gives 0, 0,
    // 4, 4, 8, 8, 12, 12, which passes and becomes lanes 0, 0, 1, 1, 2, 2, 3, 3; halving gives a
    // last offset of 56 and fails. The second test keeps the 32-byte load below limit.
    if (offset[i + 7] - first < 32 && first + 32 <= limit) {
      // The eight lie among the eight pixels from the first on.
      const __m256i at = _mm256_srli_epi32(
          _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(offset + i)),
                           _mm256_set1_epi32(static_cast<int>(first))),
          2);
      const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + first));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i * 4), _mm256_permutevar8x32_epi32(pixels, at));
    } else {
      // Reads just the four bytes of each pixel, so it also serves near the row's end, where a
      // full load would pass limit.
      for (int64_t k = i; k < i + 8; ++k) std::memcpy(out + k * 4, row + offset[k], 4);
    }
  }
  return i;
}

// The key is compared with the pixel after its alpha is masked off, so a key with a nonzero top
// byte matches nothing.
int64_t ClearKeyAlphaAvx2(uint32_t* row, int64_t n, uint32_t key) { return rowkernels::ClearKeyAlpha<Avx2>(row, n, key); }

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#else
// With false here and 0 from the kernels below, the whole row falls to the caller's scalar code.
bool HaveAvx2() { return false; }
int64_t BlendRowAvx2(RowBlend, const uint8_t*, uint32_t*, int64_t, uint32_t) { return 0; }
int64_t BilinearRowAvx2(const uint8_t*, const uint8_t*, BilinearColumns, int64_t, uint32_t, uint32_t*) {
  return 0;
}
int64_t BilinearPairsAvx2(const uint64_t*, const uint64_t*, const uint32_t*, int64_t, uint32_t*) { return 0; }
int64_t TurnedBilinearBlendAvx2(const uint8_t*, int32_t, int32_t, int32_t, int32_t, int32_t, int64_t, uint32_t,
                                uint32_t*) {
  return 0;
}
int64_t TurnedNearestRowAvx2(const uint8_t*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int64_t, uint32_t*) {
  return 0;
}
int64_t ExpandRowAvx2(const uint8_t*, const uint32_t*, int64_t, uint32_t, uint8_t*) { return 0; }
int64_t ClearKeyAlphaAvx2(uint32_t*, int64_t, uint32_t) { return 0; }
#endif
