#pragma once
// The row kernels themselves, as templates over a traits type V; included
// only by the files that instantiate them for one instruction set.
#include <cstdint>

#include "engine/media/blitter_rows.h"

// V has: type T, kPixels, Load, Store, Set32, Zero, And, Or, AndNot
// (~a & b), Add16, Sub16, Mul16, Shl16, Shr16, Shl32, Shr32, Max16, Eq32,
// Select (mask ? a : b), MergeAlpha16 (the first argument with the alpha
// lanes of the second), Widen (bytes to 16-bit lanes, low and high halves),
// Narrow (back, saturating), SpreadAlpha (each pixel's alpha lane to its
// four lanes), GatherPairs (the pixel at each offset and its right
// neighbour) and SplitPairs (the low and high words of kPixels 64-bit
// pairs).
namespace rowkernels {

// The blend of one run of pixels: channels (s * c + t * (255 - c)) >> 8,
// computed as (t * 255 + (s - t) * c) modulo 2^16, which is exact because
// the true sum lies in [0, 65025].
template <class V, RowBlend Kind>
inline int64_t BlendRow(const uint8_t* src, uint32_t* dst, int64_t n, uint32_t k) {
  using T = typename V::T;
  const T kk = V::Set32(k | k << 16);
  const T alpha32 = V::Set32(0xff000000u);
  auto half = [&](T s, T t) {
    T c;
    if constexpr (Kind == RowBlend::kKeyedPartial) {
      c = kk;
    } else if constexpr (Kind == RowBlend::kAlphaPartial || Kind == RowBlend::kSmooth) {
      c = V::Shr16(V::Mul16(V::SpreadAlpha(s), kk), 8);
    } else {
      c = V::SpreadAlpha(s);
    }
    const T mixed =
        V::Shr16(V::Add16(V::Sub16(V::Shl16(t, 8), t), V::Mul16(V::Sub16(s, t), c)), 8);
    if constexpr (Kind == RowBlend::kKeyedPartial) return mixed;
    return V::MergeAlpha16(mixed, V::Max16(t, c));
  };
  int64_t i = 0;
  if constexpr (Kind == RowBlend::kKeyed) {
    for (; i + V::kPixels <= n; i += V::kPixels) {
      const T s = V::Load(src + i * 4);
      const T skip = V::Eq32(V::And(s, alpha32), V::Zero());
      V::Store(dst + i, V::Select(skip, V::Load(dst + i), s));
    }
    return i;
  }
  for (; i + V::kPixels <= n; i += V::kPixels) {
    const T s = V::Load(src + i * 4);
    const T t = V::Load(dst + i);
    T sLo, sHi, tLo, tHi;
    V::Widen(s, sLo, sHi);
    V::Widen(t, tLo, tHi);
    T r = V::Narrow(half(sLo, tLo), half(sHi, tHi));
    if constexpr (Kind == RowBlend::kKeyedPartial) {
      r = V::Or(r, alpha32);
    } else {
      // Over alpha 0 the colour is the source's; the alpha, max(0, c), is
      // already right.
      const T bare = V::Eq32(V::And(t, alpha32), V::Zero());
      r = V::Select(V::AndNot(alpha32, bare), s, r);
    }
    if constexpr (Kind == RowBlend::kSmooth) {
      V::Store(dst + i, r);
    } else {
      const T skip = V::Eq32(V::And(s, alpha32), V::Zero());
      V::Store(dst + i, V::Select(skip, t, r));
    }
  }
  return i;
}

// The bilinear sample of four neighbours with fractions fx and fy (each in
// both 16-bit halves of a lane): weights 256 - fx - fy + q, fx - q, fy - q
// and q (q = fx * fy >> 8), two channels a lane pair; no product or sum
// passes 255 * 256.
template <class V>
inline typename V::T BilinearMix(typename V::T p00, typename V::T p10, typename V::T p01, typename V::T p11,
                                 typename V::T fx, typename V::T fy) {
  using T = typename V::T;
  const T full = V::Set32(256u | 256u << 16);
  const T low = V::Set32(0x00ff00ffu);
  const T q = V::Shr16(V::Mul16(fx, fy), 8);
  const T w11 = q, w10 = V::Sub16(fx, q), w01 = V::Sub16(fy, q);
  const T w00 = V::Add16(V::Sub16(V::Sub16(full, fx), fy), q);
  auto weigh = [&](T a, T b, T c, T d) {
    return V::Add16(V::Add16(V::Mul16(a, w00), V::Mul16(b, w10)), V::Add16(V::Mul16(c, w01), V::Mul16(d, w11)));
  };
  const T rb = weigh(V::And(p00, low), V::And(p10, low), V::And(p01, low), V::And(p11, low));
  const T ga = weigh(V::Shr16(p00, 8), V::Shr16(p10, 8), V::Shr16(p01, 8), V::Shr16(p11, 8));
  return V::Or(V::Shr16(rb, 8), V::AndNot(low, ga));
}

// One row of bilinear samples, columns that have a right neighbour in the
// source and rows that have one below.
template <class V>
inline int64_t BilinearRow(const uint8_t* r0, const uint8_t* r1, BilinearColumns cols, int64_t n, uint32_t fy,
                           uint32_t* out) {
  using T = typename V::T;
  const T fyy = V::Set32(fy | fy << 16);
  int64_t i = 0;
  for (; i + V::kPixels <= n; i += V::kPixels) {
    T p00, p10, p01, p11;
    V::GatherPairs(r0, cols.offset + i, p00, p10);
    V::GatherPairs(r1, cols.offset + i, p01, p11);
    V::Store(out + i, BilinearMix<V>(p00, p10, p01, p11, V::Load(cols.fraction + i), fyy));
  }
  return i;
}

// Bilinear samples from neighbours fetched beforehand: top[k] holds sample
// k's upper left and upper right pixels (low and high word), bottom[k] the
// two below them, fraction[k] its fx | fy << 16.
template <class V>
inline int64_t BilinearPairs(const uint64_t* top, const uint64_t* bottom, const uint32_t* fraction, int64_t n,
                             uint32_t* out) {
  using T = typename V::T;
  const T byte = V::Set32(0xffu);
  int64_t i = 0;
  for (; i + V::kPixels <= n; i += V::kPixels) {
    T p00, p10, p01, p11;
    V::SplitPairs(top + i, p00, p10);
    V::SplitPairs(bottom + i, p01, p11);
    const T f = V::Load(fraction + i);
    const T fx = V::And(f, byte), fy = V::Shr32(f, 16);
    V::Store(out + i, BilinearMix<V>(p00, p10, p01, p11, V::Or(fx, V::Shl32(fx, 16)), V::Or(fy, V::Shl32(fy, 16))));
  }
  return i;
}

// Pixels whose colour is key lose their alpha.
template <class V>
inline int64_t ClearKeyAlpha(uint32_t* row, int64_t n, uint32_t key) {
  using T = typename V::T;
  const T colour = V::Set32(0x00ffffffu), k = V::Set32(key);
  int64_t i = 0;
  for (; i + V::kPixels <= n; i += V::kPixels) {
    const T p = V::Load(row + i);
    const T c = V::And(p, colour);
    V::Store(row + i, V::Select(V::Eq32(c, k), c, p));
  }
  return i;
}

}  // namespace rowkernels
