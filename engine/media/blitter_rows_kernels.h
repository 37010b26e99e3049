#pragma once
// The row kernels themselves, as templates over a traits type V; included
// only by the files that instantiate them for one instruction set.
#include <cstdint>
#include <cstring>

#include "engine/media/blitter_rows.h"

// V has: type T, kPixels, Load, Store, Set32, Zero, And, Or, AndNot
// (~a & b), Add16, Sub16, Mul16, Shl16, Shr16, Shl32, Shr32, Max16, Eq32,
// Select (mask ? a : b), MergeAlpha16 (the first argument with the alpha
// lanes of the second), Widen (bytes to 16-bit lanes, low and high halves),
// Narrow (back, saturating), SpreadAlpha (each pixel's alpha lane to its
// four lanes), GatherPairs (the pixel at each offset and its right
// neighbour) and SplitPairs (the low and high words of kPixels 64-bit
// pairs); kPermutes says whether it also has the 32-bit lane operations
// some kernels name.
namespace rowkernels {

// The blend of one vector of source pixels s onto destination pixels t,
// opacity kk (k in both 16-bit halves of each lane): channels (s * c + t *
// (255 - c)) >> 8, computed as (t * 255 + (s - t) * c) modulo 2^16, which is
// exact because the true sum lies in [0, 65025]. Not for kKeyed.
template <class V, RowBlend Kind>
inline typename V::T BlendVector(typename V::T s, typename V::T t, typename V::T kk) {
  using T = typename V::T;
  const T alpha32 = V::Set32(0xff000000u);
  auto half = [&](T sh, T th) {
    T c;
    if constexpr (Kind == RowBlend::kKeyedPartial) {
      c = kk;
    } else if constexpr (Kind == RowBlend::kAlphaPartial || Kind == RowBlend::kSmooth) {
      c = V::Shr16(V::Mul16(V::SpreadAlpha(sh), kk), 8);
    } else {
      c = V::SpreadAlpha(sh);
    }
    const T mixed =
        V::Shr16(V::Add16(V::Sub16(V::Shl16(th, 8), th), V::Mul16(V::Sub16(sh, th), c)), 8);
    if constexpr (Kind == RowBlend::kKeyedPartial) return mixed;
    return V::MergeAlpha16(mixed, V::Max16(th, c));
  };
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
    return r;
  } else {
    const T skip = V::Eq32(V::And(s, alpha32), V::Zero());
    return V::Select(skip, t, r);
  }
}

// The blend of one run of pixels.
template <class V, RowBlend Kind>
inline int64_t BlendRow(const uint8_t* src, uint32_t* dst, int64_t n, uint32_t k) {
  using T = typename V::T;
  int64_t i = 0;
  if constexpr (Kind == RowBlend::kKeyed) {
    const T alpha32 = V::Set32(0xff000000u);
    for (; i + V::kPixels <= n; i += V::kPixels) {
      const T s = V::Load(src + i * 4);
      const T skip = V::Eq32(V::And(s, alpha32), V::Zero());
      V::Store(dst + i, V::Select(skip, V::Load(dst + i), s));
    }
    return i;
  }
  const T kk = V::Set32(k | k << 16);
  for (; i + V::kPixels <= n; i += V::kPixels)
    V::Store(dst + i, BlendVector<V, Kind>(V::Load(src + i * 4), V::Load(dst + i), kk));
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
// source and rows that have one below. Where a vector's pixels and their
// right neighbours lie among the vector's width of pixels from its first,
// as when the image is enlarged, they are moved from one load of each row
// (V::kPermutes, V::Sub32 and V::PermutePairs: the pixel at each lane's
// index and the one after it); else each pair is loaded by itself.
template <class V>
inline int64_t BilinearRow(const uint8_t* r0, const uint8_t* r1, BilinearColumns cols, int64_t n, uint32_t fy,
                           uint32_t* out) {
  using T = typename V::T;
  const T fyy = V::Set32(fy | fy << 16);
  int64_t i = 0;
  for (; i + V::kPixels <= n; i += V::kPixels) {
    T p00, p10, p01, p11;
    const uint32_t first = cols.offset[i];
    if constexpr (V::kPermutes) {
      constexpr uint32_t kSpan = V::kPixels * 4;
      if (cols.offset[i + V::kPixels - 1] - first <= kSpan - 8 && first <= cols.limit && cols.limit - first >= kSpan) {
        const T at = V::Shr32(V::Sub32(V::Load(cols.offset + i), V::Set32(first)), 2);
        V::PermutePairs(r0 + first, at, p00, p10);
        V::PermutePairs(r1 + first, at, p01, p11);
        V::Store(out + i, BilinearMix<V>(p00, p10, p01, p11, V::Load(cols.fraction + i), fyy));
        continue;
      }
    }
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

// Bilinear samples along a turned run, blended onto dst as kSmooth blends
// with opacity byte k: sample i lies at (x + i * dx, y + i * dy) in 16.16
// from the corner of a block whose rows are stride bytes apart, and it and
// its neighbours to the right and below lie inside the block. Needs V's
// Lanes (0, 1, 2, ... in 32-bit lanes), Add32 and Mul32.
template <class V>
inline int64_t TurnedBilinearBlend(const uint8_t* block, int32_t stride, int32_t x, int32_t y, int32_t dx,
                                   int32_t dy, int64_t n, uint32_t k, uint32_t* dst) {
  using T = typename V::T;
  const T byte = V::Set32(0xffu), rowBytes = V::Set32(static_cast<uint32_t>(stride));
  const T kk = V::Set32(k | k << 16);
  T X = V::Add32(V::Set32(static_cast<uint32_t>(x)), V::Mul32(V::Lanes(), V::Set32(static_cast<uint32_t>(dx))));
  T Y = V::Add32(V::Set32(static_cast<uint32_t>(y)), V::Mul32(V::Lanes(), V::Set32(static_cast<uint32_t>(dy))));
  const T stepX = V::Set32(static_cast<uint32_t>(dx * V::kPixels));
  const T stepY = V::Set32(static_cast<uint32_t>(dy * V::kPixels));
  int64_t i = 0;
  for (; i + V::kPixels <= n; i += V::kPixels) {
    alignas(64) uint32_t at[V::kPixels];
    V::Store(at, V::Add32(V::Mul32(V::Shr32(Y, 16), rowBytes), V::Shl32(V::Shr32(X, 16), 2)));
    T p00, p10, p01, p11;
    V::GatherPairs(block, at, p00, p10);
    V::GatherPairs(block + stride, at, p01, p11);
    const T fx = V::And(V::Shr32(X, 8), byte), fy = V::And(V::Shr32(Y, 8), byte);
    const T s = BilinearMix<V>(p00, p10, p01, p11, V::Or(fx, V::Shl32(fx, 16)), V::Or(fy, V::Shl32(fy, 16)));
    V::Store(dst + i, BlendVector<V, RowBlend::kSmooth>(s, V::Load(dst + i), kk));
    X = V::Add32(X, stepX);
    Y = V::Add32(Y, stepY);
  }
  return i;
}

// Nearest samples along a turned run into out: sample i is the pixel at
// column (a + i * da) >> 10 and row kv - ((b + i * db) >> 10) of a block
// whose rows are stride bytes apart, and lies inside the block. Needs V's
// Lanes, Add32, Sub32, Mul32 and Sra32.
template <class V>
inline int64_t TurnedNearestRow(const uint8_t* block, int32_t stride, int32_t a, int32_t b, int32_t da, int32_t db,
                                int32_t kv, int64_t n, uint32_t* out) {
  using T = typename V::T;
  const T rowBytes = V::Set32(static_cast<uint32_t>(stride)), top = V::Set32(static_cast<uint32_t>(kv));
  T A = V::Add32(V::Set32(static_cast<uint32_t>(a)), V::Mul32(V::Lanes(), V::Set32(static_cast<uint32_t>(da))));
  T B = V::Add32(V::Set32(static_cast<uint32_t>(b)), V::Mul32(V::Lanes(), V::Set32(static_cast<uint32_t>(db))));
  const T stepA = V::Set32(static_cast<uint32_t>(da * V::kPixels));
  const T stepB = V::Set32(static_cast<uint32_t>(db * V::kPixels));
  int64_t i = 0;
  for (; i + V::kPixels <= n; i += V::kPixels) {
    alignas(64) uint32_t at[V::kPixels];
    V::Store(at, V::Add32(V::Mul32(V::Sub32(top, V::Sra32(B, 10)), rowBytes), V::Shl32(V::Sra32(A, 10), 2)));
    for (int j = 0; j < V::kPixels; ++j) std::memcpy(out + i + j, block + at[j], 4);
    A = V::Add32(A, stepA);
    B = V::Add32(B, stepB);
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
