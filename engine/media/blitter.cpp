#include "engine/media/blitter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <type_traits>
#include <vector>

#include "engine/core/engine_log.h"
#include "engine/media/blitter_rows_kernels.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Degrees to radians as the engine has always converted them (pi taken as
// 3.14159), kept so that rotated pixels land where they always did.
constexpr double kDegreesToRadians = 0.01745327777777778;

// Largest number of pixels the resampled window of one draw may have. A
// window is never larger than the visible part of a draw (or, rotated, its
// bounding box in the image), so only absurd draws meet the limit; they draw
// nothing. Draws hold one line of the window, or rotated ones index tables
// of its rows and columns, or a tile's part of it.
constexpr int64_t kMaxResampledPixels = int64_t{1} << 24;

inline uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

inline int32_t Clamp32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// Blue, green and red of (s * c + t * (255 - c)) >> 8, two channels at a
// time (every lane stays below 65536); alpha 0.
inline uint32_t Mix(uint32_t s, uint32_t t, uint32_t c) {
  const uint32_t ic = 255 - c;
  const uint32_t rb = (((s & 0xff00ffu) * c + (t & 0xff00ffu) * ic) >> 8) & 0xff00ffu;
  const uint32_t g = (((s & 0xff00u) * c + (t & 0xff00u) * ic) >> 8) & 0xff00u;
  return rb | g;
}

// Bilinear weights 256 - fx - fy + q, fx - q, fy - q, q (q = fx * fy >> 8)
// on the pixels (x, y), (x + 1, y), (x, y + 1), (x + 1, y + 1); every byte is
// the weighted sum >> 8.
inline uint32_t Bilinear(uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11, uint32_t fx,
                         uint32_t fy) {
  const uint32_t q = (fx * fy) >> 8;
  const uint32_t w00 = 256 - fx - fy + q, w10 = fx - q, w01 = fy - q, w11 = q;
#if defined(__SSE2__)
  // The same sums in 16-bit lanes, one lane a channel: the weights add up to
  // 256, so no sum passes 255 * 256 and every lane stays exact.
  const __m128i zero = _mm_setzero_si128();
  const __m128i top = _mm_unpacklo_epi8(
      _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(p00)), _mm_cvtsi32_si128(static_cast<int>(p10))), zero);
  const __m128i bottom = _mm_unpacklo_epi8(
      _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(p01)), _mm_cvtsi32_si128(static_cast<int>(p11))), zero);
  const __m128i wTop = _mm_unpacklo_epi64(_mm_set1_epi16(static_cast<int16_t>(w00)),
                                          _mm_set1_epi16(static_cast<int16_t>(w10)));
  const __m128i wBottom = _mm_unpacklo_epi64(_mm_set1_epi16(static_cast<int16_t>(w01)),
                                             _mm_set1_epi16(static_cast<int16_t>(w11)));
  __m128i sum = _mm_add_epi16(_mm_mullo_epi16(top, wTop), _mm_mullo_epi16(bottom, wBottom));
  sum = _mm_srli_epi16(_mm_add_epi16(sum, _mm_srli_si128(sum, 8)), 8);
  return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(sum, sum)));
#else
  const uint32_t rb = ((p00 & 0xff00ffu) * w00 + (p10 & 0xff00ffu) * w10 +
                       (p01 & 0xff00ffu) * w01 + (p11 & 0xff00ffu) * w11) >>
                      8;
  const uint32_t ga = ((p00 >> 8) & 0xff00ffu) * w00 + ((p10 >> 8) & 0xff00ffu) * w10 +
                      ((p01 >> 8) & 0xff00ffu) * w01 + ((p11 >> 8) & 0xff00ffu) * w11;
  return (rb & 0xff00ffu) | (ga & 0xff00ff00u);
#endif
}

// ---- Sources: how one pixel of the source grid becomes a BGRA word. ----

// Four bytes a pixel: blue, green, red, alpha.
struct TrueSource {
  static constexpr bool kPaletted = false;
  static constexpr size_t kBytes = 4;
  const uint8_t* base;
  size_t stride;
  bool FetchAt(const uint8_t* p, uint32_t& px) const {
    px = Load32(p);
    return true;
  }
  uint32_t SampleAt(const uint8_t* p) const { return Load32(p); }
  bool Fetch(const uint8_t* row, int64_t x, uint32_t& px) const {
    return FetchAt(row + static_cast<size_t>(x) * kBytes, px);
  }
};

// One palette index a pixel, or index and alpha pairs; the transparent
// index is never drawn (Fetch), but sampled (Sample) by the smooth kernels.
template <bool WithAlpha>
struct PaletteSource {
  static constexpr bool kPaletted = true;
  static constexpr size_t kBytes = WithAlpha ? 2 : 1;
  const uint8_t* base;
  size_t stride;
  const uint32_t* lut;
  uint32_t transparent;
  uint32_t SampleAt(const uint8_t* p) const {
    if constexpr (WithAlpha) return (lut[p[0]] & 0xffffffu) | static_cast<uint32_t>(p[1]) << 24;
    return lut[p[0]];
  }
  bool FetchAt(const uint8_t* p, uint32_t& px) const {
    if (p[0] == transparent) return false;
    px = SampleAt(p);
    return true;
  }
  bool Fetch(const uint8_t* row, int64_t x, uint32_t& px) const {
    return FetchAt(row + static_cast<size_t>(x) * kBytes, px);
  }
};

// ---- Pixel operations. ----

struct OpParams {
  uint32_t k = 0;  // opacity byte of partial draws
  uint32_t m = 0;  // matte channels as a BGRA word (alpha 0)
  uint32_t t = 0;  // matte threshold (its top byte)
};

// The alpha kernels. True-colour sources with a matte draw when a > T,
// paletted ones when a >= T; without a matte alpha 0 is skipped.
template <bool Pal, bool Matte, bool Partial, bool OverOpaque>
struct AlphaOp {
  OpParams p;
  void operator()(uint32_t& d, uint32_t s) const {
    const uint32_t a = s >> 24;
    if constexpr (Matte) {
      if (Pal ? a < p.t : a <= p.t) return;
    } else {
      if (a == 0) return;
    }
    const uint32_t da = d >> 24;
    if constexpr (OverOpaque) {
      if (da != 255) return;
    }
    const uint32_t c = Partial ? (a * p.k) >> 8 : a;
    if constexpr (Matte) {
      d = Mix(s, p.m, c) | (OverOpaque ? (d & 0xff000000u) : 0xff000000u);
    } else if constexpr (OverOpaque) {
      d = Mix(s, d, c) | (d & 0xff000000u);
    } else if (da != 0) {
      d = Mix(s, d, c) | std::max(da, c) << 24;
    } else {
      d = Partial ? (s & 0xffffffu) | c << 24 : s;
    }
  }
};

// The keyed and paletted-opaque kernels: a full draw copies the pixel, a
// partial one blends with a constant weight and writes alpha 255.
template <bool Pal, bool Matte, bool Partial>
struct KeyedOp {
  OpParams p;
  void operator()(uint32_t& d, uint32_t s) const {
    if constexpr (!Pal) {
      const uint32_t a = s >> 24;
      if (Matte ? a <= p.t : a == 0) return;
    }
    if constexpr (Partial) {
      d = Mix(s, Matte ? p.m : d, p.k) | 0xff000000u;
    } else {
      d = s;
    }
  }
};

struct InvertOp {
  void operator()(uint32_t& d, uint32_t s) const {
    if ((s >> 24) == 0) return;
    d = ~d | 0xff000000u;
  }
};

// The smooth-rotation kernels: BlendPixel with opacity byte p.k, nothing
// skipped.
struct SmoothOp {
  OpParams p;
  void operator()(uint32_t& d, uint32_t s) const { d = BlendPixel(d, s, static_cast<uint8_t>(p.k)); }
};

// ---- Vector row kernels. ----

#if defined(__SSE2__)
struct Sse2 {
  using T = __m128i;
  static constexpr int kPixels = 4;
  static T Load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
  static void Store(void* p, T v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }
  static T Set32(uint32_t v) { return _mm_set1_epi32(static_cast<int>(v)); }
  static T Zero() { return _mm_setzero_si128(); }
  static T And(T a, T b) { return _mm_and_si128(a, b); }
  static T Or(T a, T b) { return _mm_or_si128(a, b); }
  static T AndNot(T a, T b) { return _mm_andnot_si128(a, b); }
  static T Add16(T a, T b) { return _mm_add_epi16(a, b); }
  static T Sub16(T a, T b) { return _mm_sub_epi16(a, b); }
  static T Mul16(T a, T b) { return _mm_mullo_epi16(a, b); }
  static T Shl16(T a, int n) { return _mm_slli_epi16(a, n); }
  static T Shr16(T a, int n) { return _mm_srli_epi16(a, n); }
  static T Shl32(T a, int n) { return _mm_slli_epi32(a, n); }
  static T Shr32(T a, int n) { return _mm_srli_epi32(a, n); }
  static T Max16(T a, T b) { return _mm_max_epi16(a, b); }
  static constexpr bool kPermutes = false;
  static T Eq32(T a, T b) { return _mm_cmpeq_epi32(a, b); }
  static T Select(T mask, T a, T b) {
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
  }
  static T MergeAlpha16(T v, T alpha) {
    return Select(_mm_set1_epi64x(static_cast<long long>(0xffff000000000000ull)), alpha, v);
  }
  static void Widen(T v, T& lo, T& hi) {
    lo = _mm_unpacklo_epi8(v, _mm_setzero_si128());
    hi = _mm_unpackhi_epi8(v, _mm_setzero_si128());
  }
  static T Narrow(T lo, T hi) { return _mm_packus_epi16(lo, hi); }
  static T SpreadAlpha(T v) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xff), 0xff); }
  static void GatherPairs(const uint8_t* row, const uint32_t* offset, T& first, T& second) {
    auto pair = [&](int j) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + offset[j])); };
    const __m128i a = _mm_unpacklo_epi32(pair(0), pair(1)), b = _mm_unpacklo_epi32(pair(2), pair(3));
    first = _mm_unpacklo_epi64(a, b);
    second = _mm_unpackhi_epi64(a, b);
  }
  static void SplitPairs(const uint64_t* pairs, T& low, T& high) {
    const __m128 a = _mm_castsi128_ps(Load(pairs)), b = _mm_castsi128_ps(Load(pairs + 2));
    low = _mm_castps_si128(_mm_shuffle_ps(a, b, 0x88));
    high = _mm_castps_si128(_mm_shuffle_ps(a, b, 0xDD));
  }
};
#endif

// The vector part of a blend run: AVX-512 and AVX2 where the processor has
// them, then SSE2, each only when at least one of its vectors is left (a
// short row costs no calls that do nothing); returns how many pixels are
// done.
int64_t BlendRow(RowBlend kind, const uint8_t* src, uint32_t* dst, int64_t n, uint32_t k) {
  int64_t i = n >= 16 && HaveAvx512() ? BlendRowAvx512(kind, src, dst, n, k) : 0;
  if (n - i >= 8 && HaveAvx2()) i += BlendRowAvx2(kind, src + i * 4, dst + i, n - i, k);
#if defined(__SSE2__)
  if (n - i < 4) return i;
  src += i * 4;
  dst += i;
  n -= i;
  switch (kind) {
    case RowBlend::kAlpha:
      i += rowkernels::BlendRow<Sse2, RowBlend::kAlpha>(src, dst, n, k);
      break;
    case RowBlend::kAlphaPartial:
      i += rowkernels::BlendRow<Sse2, RowBlend::kAlphaPartial>(src, dst, n, k);
      break;
    case RowBlend::kKeyedPartial:
      i += rowkernels::BlendRow<Sse2, RowBlend::kKeyedPartial>(src, dst, n, k);
      break;
    case RowBlend::kKeyed:
      i += rowkernels::BlendRow<Sse2, RowBlend::kKeyed>(src, dst, n, k);
      break;
    case RowBlend::kSmooth:
      i += rowkernels::BlendRow<Sse2, RowBlend::kSmooth>(src, dst, n, k);
      break;
  }
#endif
  return i;
}

// The same for bilinear rows.
int64_t BilinearRow(const uint8_t* r0, const uint8_t* r1, BilinearColumns cols, int64_t n, uint32_t fy,
                    uint32_t* out) {
  int64_t i = n >= 16 && HaveAvx512() ? BilinearRowAvx512(r0, r1, cols, n, fy, out) : 0;
  if (n - i >= 8 && HaveAvx2())
    i += BilinearRowAvx2(r0, r1, {cols.offset + i, cols.fraction + i, cols.limit}, n - i, fy, out + i);
#if defined(__SSE2__)
  if (n - i >= 4) i += rowkernels::BilinearRow<Sse2>(r0, r1, {cols.offset + i, cols.fraction + i, cols.limit}, n - i, fy, out + i);
#endif
  return i;
}

// The same for bilinear samples from fetched neighbours.
int64_t BilinearPairs(const uint64_t* top, const uint64_t* bottom, const uint32_t* fraction, int64_t n,
                      uint32_t* out) {
  int64_t i = n >= 16 && HaveAvx512() ? BilinearPairsAvx512(top, bottom, fraction, n, out) : 0;
  if (n - i >= 8 && HaveAvx2()) i += BilinearPairsAvx2(top + i, bottom + i, fraction + i, n - i, out + i);
#if defined(__SSE2__)
  if (n - i >= 4) i += rowkernels::BilinearPairs<Sse2>(top + i, bottom + i, fraction + i, n - i, out + i);
#endif
  return i;
}

// The blend run that does what Op does, if there is one.
template <class Op>
constexpr std::optional<RowBlend> VectorBlend() {
  if constexpr (std::is_same_v<Op, AlphaOp<false, false, false, false>>) return RowBlend::kAlpha;
  if constexpr (std::is_same_v<Op, AlphaOp<false, false, true, false>>) return RowBlend::kAlphaPartial;
  if constexpr (std::is_same_v<Op, KeyedOp<false, false, true>>) return RowBlend::kKeyedPartial;
  if constexpr (std::is_same_v<Op, KeyedOp<false, false, false>>) return RowBlend::kKeyed;
  if constexpr (std::is_same_v<Op, SmoothOp>) return RowBlend::kSmooth;
  return std::nullopt;
}

// One run of n source pixels (bytes as the source stores them) drawn onto
// dst: the vector blend where there is one, then pixel by pixel.
template <class Src, class Op>
void ApplyRun(const Src& src, const Op& op, const uint8_t* run, uint32_t* dst, int64_t n) {
  int64_t i = 0;
  if constexpr (!Src::kPaletted && VectorBlend<Op>().has_value()) i = BlendRow(*VectorBlend<Op>(), run, dst, n, op.p.k);
  for (; i < n; ++i) {
    uint32_t s;
    if (src.Fetch(run, i, s)) op(dst[i], s);
  }
}

// ---- Geometry. ----

struct Placement {
  int64_t left, top, right, bottom;  // the visible part, surface pixels
  bool Empty() const { return left >= right || top >= bottom; }
};

Placement Intersect(int64_t x, int64_t y, int64_t w, int64_t h, const BlitRect& clip) {
  return {std::max<int64_t>(x, clip.left), std::max<int64_t>(y, clip.top),
          std::min<int64_t>(x + w, clip.right), std::min<int64_t>(y + h, clip.bottom)};
}

// Axis-aligned: the image placed with its top-left corner at (x0, y0), the
// visible part v; the feed gives the image's rows (Feed::Row(v) starts at
// the first visible column).
//
// The kernels take their source and operation by value: as locals the
// compiler knows that writing a destination pixel cannot change them.
template <class Src, class Feed, class Op>
void DrawAxis(const BlitSurface& surface, const Placement& v, int64_t x0, int64_t y0, Feed& feed,
              const Src src, const Op op) {
  const int64_t n = v.right - v.left;
  for (int64_t y = v.top; y < v.bottom; ++y) {
    ApplyRun(src, op, feed.Row(y - y0), surface.pixels + static_cast<size_t>(y) * surface.width + v.left, n);
  }
}

template <class Feed>
void CopyRows(const BlitSurface& surface, const Placement& v, int64_t y0, Feed& feed) {
  const size_t bytes = static_cast<size_t>(v.right - v.left) * 4;
  for (int64_t y = v.top; y < v.bottom; ++y) {
    std::memcpy(surface.pixels + static_cast<size_t>(y) * surface.width + v.left, feed.Row(y - y0), bytes);
  }
}

// The square of side 2R around the centre that every rotated kernel walks,
// cut to the clip rectangle; cosine and sine in fixed point.
struct Rotation {
  int64_t c = 0, s = 0;  // cosine and sine times the scale
  int64_t r = 0;         // radius
  int64_t x0 = 0, y0 = 0;  // the square's corner on the surface
  int64_t i0 = 0, i1 = 0, j0 = 0, j1 = 0;  // visible columns and rows of the square
  bool Empty() const { return i0 >= i1 || j0 >= j1; }
};

Rotation SetupRotation(double angle, int64_t scale, int64_t cx, int64_t cy, int64_t radius,
                       const BlitRect& clip) {
  Rotation rot;
  if (angle == 0.0) {
    rot.c = scale;
  } else if (angle == 90.0) {
    rot.s = scale;
  } else if (angle == 180.0) {
    rot.c = -scale;
  } else if (angle == 270.0) {
    rot.s = -scale;
  } else {
    const double theta = angle * kDegreesToRadians;
    rot.c = static_cast<int64_t>(std::trunc(std::cos(theta) * static_cast<double>(scale)));
    rot.s = static_cast<int64_t>(std::trunc(std::sin(theta) * static_cast<double>(scale)));
  }
  rot.r = std::max<int64_t>(radius, 0);
  rot.x0 = cx - rot.r;
  rot.y0 = cy - rot.r;
  rot.i0 = std::max<int64_t>(0, clip.left - rot.x0);
  rot.i1 = std::min<int64_t>(2 * rot.r, clip.right - rot.x0);
  rot.j0 = std::max<int64_t>(0, clip.top - rot.y0);
  rot.j1 = std::min<int64_t>(2 * rot.r, clip.bottom - rot.y0);
  return rot;
}

// The range [lo, hi] that a linear form a * dx + b * dy takes over the
// visible square (dx = i - R, dy = j - R).
void LinearRange(const Rotation& rot, int64_t a, int64_t b, int64_t& lo, int64_t& hi) {
  const int64_t dx0 = rot.i0 - rot.r, dx1 = rot.i1 - 1 - rot.r;
  const int64_t dy0 = rot.j0 - rot.r, dy1 = rot.j1 - 1 - rot.r;
  const int64_t v[4] = {a * dx0 + b * dy0, a * dx1 + b * dy0, a * dx0 + b * dy1, a * dx1 + b * dy1};
  lo = *std::min_element(v, v + 4);
  hi = *std::max_element(v, v + 4);
}

// Source columns and rows [u0, u1) x [v0, v1) that a rotated kernel may read
// (for the smooth kernels the bilinear neighbours included), cut to w x h.
struct Window {
  int64_t u0 = 0, u1 = 0, v0 = 0, v1 = 0;
  bool Empty() const { return u0 >= u1 || v0 >= v1; }
};

Window RotatedWindow(const Rotation& rot, bool smooth, int64_t w, int64_t h) {
  int64_t lo, hi;
  Window win;
  if (smooth) {
    LinearRange(rot, rot.c, -rot.s, lo, hi);
    const int64_t bx = (w + 1) << 15;
    win.u0 = (bx + lo) >> 16;
    win.u1 = ((bx + hi) >> 16) + 2;
    LinearRange(rot, rot.s, rot.c, lo, hi);
    const int64_t by = (h + 1) << 15;
    win.v0 = (by + lo) >> 16;
    win.v1 = ((by + hi) >> 16) + 2;
  } else {
    LinearRange(rot, rot.c, -rot.s, lo, hi);
    win.u0 = (w + 1) / 2 + (lo >> 10);
    win.u1 = (w + 1) / 2 + (hi >> 10) + 1;
    LinearRange(rot, -rot.s, -rot.c, lo, hi);  // row offset L; v = (h + 1) / 2 - L
    win.v0 = (h + 1) / 2 - (hi >> 10);
    win.v1 = (h + 1) / 2 - (lo >> 10) + 1;
  }
  win.u0 = std::max<int64_t>(win.u0, 0);
  win.v0 = std::max<int64_t>(win.v0, 0);
  win.u1 = std::min(win.u1, w);
  win.v1 = std::min(win.v1, h);
  return win;
}

int64_t FloorDiv(int64_t a, int64_t b) {  // b > 0
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// The columns [i0, i1) of a row within [from, to) where lo <= f0 + step *
// (i - from) <= hi: the row's pixels that can land inside the image.
void Span(int64_t f0, int64_t step, int64_t lo, int64_t hi, int64_t from, int64_t to, int64_t& i0,
          int64_t& i1) {
  int64_t t0, t1;
  if (step == 0) {
    t0 = 0;
    t1 = (f0 < lo || f0 > hi) ? 0 : to - from;
  } else if (step > 0) {
    t0 = -FloorDiv(f0 - lo, step);  // ceil((lo - f0) / step)
    t1 = FloorDiv(hi - f0, step) + 1;
  } else {
    t0 = -FloorDiv(hi - f0, -step);  // ceil((f0 - hi) / -step)
    t1 = FloorDiv(f0 - lo, -step) + 1;
  }
  i0 = std::max(i0, from + std::max<int64_t>(t0, 0));
  i1 = std::min(i1, from + std::min(t1, to - from));
}

// ---- Resampling. ----
//
// A feed hands out the rows of the image at its drawn size w x h, each row
// from column u0 to column u1 (exclusive): straight from the source when the
// sizes agree, else resampled one row at a time into a line buffer that is
// kept while consecutive rows sample the same source row.

// The source rectangle (sx, sy, sw, sh) of a grid of pixels.
struct Grid {
  const uint8_t* base;
  size_t stride;
  int64_t sx, sy, sw, sh;
  const uint8_t* Row(int64_t y) const { return base + static_cast<size_t>(sy + y) * stride; }
};

template <size_t Bytes>
class DirectRows {
 public:
  DirectRows(const Grid& grid, int64_t u0) : grid_(grid), first_(static_cast<size_t>(grid.sx + u0) * Bytes) {}
  const uint8_t* Row(int64_t v) const { return grid_.Row(v) + first_; }

 private:
  Grid grid_;
  size_t first_;
};

// Nearest sampling along one axis: index min((start + i * step) >> 10, last).
// True-colour images step from one half in 10-bit fixed point so that the
// first and last pixels meet the edges; paletted ones step size / drawn from 0.
struct NearestAxis {
  int64_t start, step, last;
  NearestAxis(bool paletted, int64_t size, int64_t drawn) : last(size - 1) {
    if (paletted) {
      start = 0;
      step = size * 1024 / drawn;
    } else {
      start = 0x200;
      step = (size <= 1 || drawn <= 1) ? 0 : ((size << 10) - 0x400) / (drawn - 1);
    }
  }
  int64_t operator()(int64_t i) const { return std::min((start + i * step) >> 10, last); }
};

template <size_t Bytes>
class NearestRows {  // 4 bytes a pixel: true colour; 1 or 2: paletted
 public:
  NearestRows(const Grid& grid, int64_t w, int64_t h, int64_t u0, int64_t u1)
      : grid_(grid), rows_(Bytes != 4, grid.sh, h), line_(static_cast<size_t>(u1 - u0) * Bytes) {
    const NearestAxis cols(Bytes != 4, grid.sw, w);
    offsets_.resize(static_cast<size_t>(u1 - u0));
    for (int64_t i = u0; i < u1; ++i) offsets_[i - u0] = static_cast<uint32_t>((grid.sx + cols(i)) * Bytes);
  }
  const uint8_t* Row(int64_t v) {
    const int64_t r = rows_(v);
    if (r != last_) {
      last_ = r;
      Expand(grid_.Row(r), 0, offsets_.size(), line_.data());
    }
    return line_.data();
  }

  // Columns [from, to) of row v into out (true colour).
  void Fill(int64_t v, size_t from, size_t to, uint32_t* out) const {
    Expand(grid_.Row(rows_(v)), from, to, reinterpret_cast<uint8_t*>(out));
  }

 private:
  void Expand(const uint8_t* row, size_t from, size_t to, uint8_t* out) const {
    const int64_t n = static_cast<int64_t>(to - from);
    const uint32_t* offsets = offsets_.data() + from;
    int64_t i = 0;
    if constexpr (Bytes == 4) {
      // The vector kernels read only inside the source rectangle's row.
      const uint32_t limit = static_cast<uint32_t>((grid_.sx + grid_.sw) * 4);
      if (n >= 16 && HaveAvx512()) i = ExpandRowAvx512(row, offsets, n, limit, out);
      if (n - i >= 8 && HaveAvx2()) i += ExpandRowAvx2(row, offsets + i, n - i, limit, out + i * 4);
    }
    for (; i < n; ++i) std::memcpy(out + i * Bytes, row + offsets[i], Bytes);
  }

  Grid grid_;
  NearestAxis rows_;
  std::vector<uint8_t> line_;
  std::vector<uint32_t> offsets_;  // byte offsets into a source row
  int64_t last_ = -1;
};

// Smooth (bilinear) sampling of true-colour images: positions in 16.16 from
// 0 by ((size << 16) - 0x10000) / (drawn - 1); pixels in the first or last
// source column or row are taken nearest, the others bilinear.
struct SmoothAxis {
  int64_t step, size;
  SmoothAxis(int64_t s, int64_t drawn)
      : step((s <= 1 || drawn <= 1) ? 0 : ((s << 16) - 0x10000) / (drawn - 1)), size(s) {}
  int64_t Index(int64_t i) const { return std::clamp<int64_t>((i * step) >> 16, 0, size - 1); }
  uint32_t Fraction(int64_t i) const { return static_cast<uint32_t>(i * step >> 8) & 0xff; }
  bool Edge(int64_t index) const { return index == 0 || index == size - 1; }
};

class SmoothRows {
 public:
  SmoothRows(const Grid& grid, int64_t w, int64_t h, int64_t u0, int64_t u1)
      : grid_(grid), rows_(grid.sh, h), line_(static_cast<size_t>(u1 - u0)),
        limit_(static_cast<uint32_t>((grid.sx + grid.sw) * 4)) {
    const SmoothAxis cols(grid.sw, w);
    const size_t n = static_cast<size_t>(u1 - u0);
    offsets_.resize(n);
    fractions_.resize(n);
    // Indexes grow with the column, so the edge columns are a run at each
    // end and the bilinear ones lie in between.
    interiorBegin_ = n;
    interiorEnd_ = n;
    for (size_t i = 0; i < n; ++i) {
      const int64_t index = cols.Index(u0 + static_cast<int64_t>(i));
      const uint32_t fx = cols.Fraction(u0 + static_cast<int64_t>(i));
      offsets_[i] = static_cast<uint32_t>((grid.sx + index) * 4);
      fractions_[i] = fx | fx << 16;
      if (!cols.Edge(index)) {
        if (interiorBegin_ == n) interiorBegin_ = i;
        interiorEnd_ = i + 1;
      }
    }
  }

  const uint8_t* Row(int64_t v) {
    const int64_t index = rows_.Index(v);
    const uint32_t fy = rows_.Fraction(v);
    if (index != lastIndex_ || fy != lastFraction_) {
      lastIndex_ = index;
      lastFraction_ = fy;
      Fill(v, 0, line_.size(), line_.data());
    }
    return reinterpret_cast<const uint8_t*>(line_.data());
  }

  // Columns [from, to) of row v into out.
  void Fill(int64_t v, size_t from, size_t to, uint32_t* out) const {
    const int64_t index = rows_.Index(v);
    const uint32_t fy = rows_.Fraction(v);
    const uint8_t* r0 = grid_.Row(index);
    auto nearest = [&](size_t a, size_t b) {
      for (size_t i = a; i < b; ++i) out[i - from] = Load32(r0 + offsets_[i]);
    };
    if (rows_.Edge(index)) {
      nearest(from, to);
      return;
    }
    const uint8_t* r1 = r0 + grid_.stride;
    const size_t b = std::clamp(interiorBegin_, from, to), e = std::clamp(interiorEnd_, from, to);
    nearest(from, b);
    size_t i = b + static_cast<size_t>(BilinearRow(r0, r1, {offsets_.data() + b, fractions_.data() + b, limit_},
                                                   static_cast<int64_t>(e - b), fy, out + (b - from)));
    for (; i < e; ++i) {
      const uint8_t* p0 = r0 + offsets_[i];
      const uint8_t* p1 = r1 + offsets_[i];
      out[i - from] = Bilinear(Load32(p0), Load32(p0 + 4), Load32(p1), Load32(p1 + 4), fractions_[i] & 0xff, fy);
    }
    nearest(e, to);
  }

 private:
  Grid grid_;
  SmoothAxis rows_;
  std::vector<uint32_t> line_;
  std::vector<uint32_t> offsets_;    // source byte offset of each column's left pixel
  std::vector<uint32_t> fractions_;  // fx | fx << 16
  size_t interiorBegin_ = 0, interiorEnd_ = 0;
  uint32_t limit_ = 0;  // bytes of a source row up to the rectangle's right edge
  int64_t lastIndex_ = -1;
  uint32_t lastFraction_ = 0;
};

enum class Resampling { kNone, kSmooth, kNearest };

// Calls f(feed) with the feed for a source format: paletted images are
// always resampled nearest.
template <class Src, class F>
void WithFeed(const Grid& grid, Resampling mode, int64_t w, int64_t h, int64_t u0, int64_t u1, F&& f) {
  constexpr size_t kBytes = Src::kBytes;
  if (mode == Resampling::kNone) {
    DirectRows<kBytes> feed(grid, u0);
    f(feed);
  } else if (Src::kPaletted || mode == Resampling::kNearest) {
    NearestRows<kBytes> feed(grid, w, h, u0, u1);
    f(feed);
  } else {
    SmoothRows feed(grid, w, h, u0, u1);
    f(feed);
  }
}

// ---- Turned draws. ----
//
// The rotated kernels find, for each row of the destination square, the
// run of pixels that land inside the image (the positions are linear along
// a row). For true-colour sources each run's samples are fetched into a
// line buffer, which is blended onto the row like an axis-aligned run.
// Large sources are turned tile by tile, each tile from a small copy of the
// part it reaches (ForEachTile).

// Where the rotated kernels find pixel (u, v) of the drawn image, for (u,
// v) inside the window: rows[v - v0] + cols[u - u0] bytes from the
// source's base. The tables hold the source rectangle's corner and, for a
// draw resampled by nearest sampling, each axis's sampling, so that no
// resampled copy of the image is made.
struct PixelTables {
  int64_t u0 = 0, v0 = 0;
  std::vector<int64_t> rows;  // below 0 where a tile's block holds a row from further right
  std::vector<uint32_t> cols;
  bool plainCols = true;  // cols[k] = cols[0] + 4 * k (true colour, not resampled)
  int64_t stride = 0;     // rows[k] = k * stride and cols[k] = 4 * k (a block of whole rows); else 0

  const uint8_t* At(const uint8_t* base, int64_t u, int64_t v) const {
    return base + rows[static_cast<size_t>(v - v0)] + cols[static_cast<size_t>(u - u0)];
  }
  bool Holds(int64_t u, int64_t v) const {
    return u >= u0 && v >= v0 && u - u0 < static_cast<int64_t>(cols.size()) &&
           v - v0 < static_cast<int64_t>(rows.size());
  }
};

// Tables for the window of the image at its drawn size w x h over the
// grid's source rectangle, nearest-resampled when the sizes differ.
PixelTables SourceTables(const Grid& grid, size_t bytes, bool paletted, int64_t w, int64_t h,
                         const Window& win) {
  PixelTables t;
  t.u0 = win.u0;
  t.v0 = win.v0;
  const bool resample = w != grid.sw || h != grid.sh;
  const NearestAxis colAxis(paletted, grid.sw, w), rowAxis(paletted, grid.sh, h);
  t.rows.resize(static_cast<size_t>(win.v1 - win.v0));
  for (size_t k = 0; k < t.rows.size(); ++k) {
    const int64_t v = win.v0 + static_cast<int64_t>(k);
    t.rows[k] = static_cast<int64_t>(static_cast<size_t>(grid.sy + (resample ? rowAxis(v) : v)) * grid.stride);
  }
  t.cols.resize(static_cast<size_t>(win.u1 - win.u0));
  for (size_t k = 0; k < t.cols.size(); ++k) {
    const int64_t u = win.u0 + static_cast<int64_t>(k);
    t.cols[k] = static_cast<uint32_t>(static_cast<size_t>(grid.sx + (resample ? colAxis(u) : u)) * bytes);
  }
  t.plainCols = !resample && bytes == 4;
  return t;
}

// Row j of the square: its pixels [first, last) land inside the image, and
// for smooth kernels those in [inner, innerEnd) have neighbours to the
// right and below.
struct RowRun {
  int64_t first = 0, last = 0, inner = 0, innerEnd = 0;
};

// Calls draw(j, run) for the rows of the square in order, with run(j) the
// row's run. The destination of the next row's run is fetched into the
// caches while a row is drawn: rows lie a surface width apart, where the
// processor does not look ahead by itself.
template <class RunOf, class Draw>
void WalkRows(const BlitSurface& surface, const Rotation& rot, RunOf&& runOf, Draw&& draw) {
  if (rot.j0 >= rot.j1) return;
  RowRun run = runOf(rot.j0);
  for (int64_t j = rot.j0; j < rot.j1; ++j) {
    RowRun next;
    if (j + 1 < rot.j1) {
      next = runOf(j + 1);
      const uint32_t* row = surface.pixels + static_cast<size_t>(rot.y0 + j + 1) * surface.width + rot.x0;
      for (int64_t i = next.first; i < next.last; i += 16) __builtin_prefetch(row + i, 1);
    }
    if (run.first < run.last) draw(j, run);
    run = next;
  }
}

// The vector part of a turned nearest run of n samples from a block of
// whole rows into out: sample i at column cu + ((a + i * da) >> 10) and row
// cv - ((b + i * db) >> 10) of the block. Only where the run lies inside the
// block and its positions fit 32 bits; returns how many samples are done.
int64_t TurnedNearest(const uint8_t* block, const PixelTables& px, int64_t cu, int64_t cv, int64_t a, int64_t b,
                      int64_t da, int64_t db, int64_t n, uint32_t* out) {
  if (!HaveAvx2() || n <= 0 || px.stride <= 0) return 0;
  const int64_t cols = static_cast<int64_t>(px.cols.size()), rows = static_cast<int64_t>(px.rows.size());
  if (cols >= 0x8000 || rows >= 0x8000 || px.stride * rows > std::numeric_limits<int32_t>::max()) return 0;
  const int64_t a0 = a + cu * 1024, aEnd = a0 + da * (n - 1), bEnd = b + db * (n - 1);
  const int64_t fits = int64_t{1} << 30;
  for (const int64_t v : {a0, aEnd, b, bEnd})
    if (v <= -fits || v >= fits) return 0;
  if (cv <= -0x8000 || cv >= 0x8000) return 0;
  auto inside = [&](int64_t A, int64_t B) {
    const int64_t u = A >> 10, v = cv - (B >> 10);
    return u >= 0 && u < cols && v >= 0 && v < rows;
  };
  if (!inside(a0, b) || !inside(aEnd, bEnd)) return 0;
  const auto stride = static_cast<int32_t>(px.stride);
  const auto top = static_cast<int32_t>(cv), step = static_cast<int32_t>(da), drop = static_cast<int32_t>(db);
  int64_t i = HaveAvx512() ? TurnedNearestRowAvx512(block, stride, static_cast<int32_t>(a0), static_cast<int32_t>(b),
                                                     step, drop, top, n, out)
                           : 0;
  i += TurnedNearestRowAvx2(block, stride, static_cast<int32_t>(a0 + da * i), static_cast<int32_t>(b + db * i), step,
                            drop, top, n - i, out + i);
  return i;
}

// A whole turned nearest run from a block of whole rows into out: in
// vectors, then the rest one by one.
void TurnedNearestLine(const uint8_t* block, const PixelTables& px, int64_t cu, int64_t cv, int64_t a, int64_t b,
                       int64_t da, int64_t db, int64_t n, uint32_t* out) {
  const int64_t done = TurnedNearest(block, px, cu, cv, a, b, da, db, n, out);
  a += da * done;
  b += db * done;
  for (int64_t i = done; i < n; ++i, a += da, b += db)
    out[i] = Load32(block + px.rows[static_cast<size_t>(cv - (b >> 10))] + 4 * (cu + (a >> 10)));
}

// A whole turned nearest run through the tables into out: sample i at row
// cv - ((b + i * db) >> 10) and column cu + ((a + i * da) >> 10) of the
// window. A function of its own, so that its loop keeps its positions in
// registers.
void TurnedTablesLine(const uint8_t* base, const PixelTables& px, int64_t cu, int64_t cv, int64_t a, int64_t b,
                      int64_t da, int64_t db, int64_t n, uint32_t* out) {
  const int64_t* rows = px.rows.data();
  const uint32_t* cols = px.cols.data();
  if (px.plainCols) {
    const int64_t left = int64_t{cols[0]} + 4 * cu;
    for (int64_t i = 0; i < n; ++i, a += da, b += db) out[i] = Load32(base + (left + rows[cv - (b >> 10)] + 4 * (a >> 10)));
  } else {
    for (int64_t i = 0; i < n; ++i, a += da, b += db) out[i] = Load32(base + rows[cv - (b >> 10)] + cols[cu + (a >> 10)]);
  }
}

// Nearest rotation, 10-bit: column u = (w + 1) / 2 + ((C dx - S dy) >> 10),
// row offset L = (-S dx - C dy) >> 10, row v = (h + 1) / 2 - L.
template <class Src, class Op>
void DrawRotated(const BlitSurface& surface, const Rotation& rot, const Src src, const PixelTables& px, int64_t w,
                 int64_t h, const Op op) {
  const int64_t cw = (w + 1) / 2, ch = (h + 1) / 2;
  auto runOf = [&](int64_t j) {
    const int64_t dy = j - rot.r, dx = rot.i0 - rot.r;
    RowRun r;
    r.first = rot.i0;
    r.last = rot.i1;
    Span(rot.c * dx - rot.s * dy, rot.c, -cw * 1024, (w - cw) * 1024 - 1, rot.i0, rot.i1, r.first, r.last);
    Span(-rot.s * dx - rot.c * dy, -rot.s, (ch - h + 1) * 1024, ch * 1024 + 1023, rot.i0, rot.i1, r.first, r.last);
    return r;
  };
  // u and v count from the window's corner.
  const int64_t cu = cw - px.u0, cv = ch - px.v0;
  const int64_t* rows = px.rows.data();
  const uint32_t* cols = px.cols.data();
  std::vector<uint32_t> line(static_cast<size_t>(rot.i1 - rot.i0));
  WalkRows(surface, rot, runOf, [&](int64_t j, const RowRun& run) {
    const int64_t dy = j - rot.r, dx = run.first - rot.r;
    int64_t a = rot.c * dx - rot.s * dy, b = -rot.s * dx - rot.c * dy;
    const int64_t n = run.last - run.first;
    // u and v are linear along the run: its ends inside the window keep
    // every read inside it.
    const int64_t aEnd = a + rot.c * (n - 1), bEnd = b - rot.s * (n - 1);
    if (!px.Holds(cw + (a >> 10), ch - (b >> 10)) || !px.Holds(cw + (aEnd >> 10), ch - (bEnd >> 10))) return;
    uint32_t* dst = surface.pixels + static_cast<size_t>(rot.y0 + j) * surface.width + rot.x0 + run.first;
    if constexpr (!Src::kPaletted) {
      if (px.stride > 0) {
        TurnedNearestLine(src.base, px, cu, cv, a, b, rot.c, -rot.s, n, line.data());
      } else {
        TurnedTablesLine(src.base, px, cu, cv, a, b, rot.c, -rot.s, n, line.data());
      }
      ApplyRun(TrueSource{}, op, reinterpret_cast<const uint8_t*>(line.data()), dst, n);
    } else {
      for (int64_t i = 0; i < n; ++i, a += rot.c, b -= rot.s) {
        uint32_t s;
        if (src.FetchAt(src.base + rows[cv - (b >> 10)] + cols[cu + (a >> 10)], s)) op(dst[i], s);
      }
    }
  });
}

// The bilinear sample at (X, Y) in 16.16 of a pixel that has neighbours to
// its right and below.
template <class Src>
uint32_t SampleBilinear(const Src& src, const PixelTables& px, int64_t x, int64_t y) {
  const int64_t xi = x >> 16, yi = y >> 16;
  const uint8_t* r0 = src.base + px.rows[static_cast<size_t>(yi - px.v0)];
  const uint8_t* r1 = src.base + px.rows[static_cast<size_t>(yi + 1 - px.v0)];
  const uint32_t c0 = px.cols[static_cast<size_t>(xi - px.u0)], c1 = px.cols[static_cast<size_t>(xi + 1 - px.u0)];
  return Bilinear(src.SampleAt(r0 + c0), src.SampleAt(r0 + c1), src.SampleAt(r1 + c0), src.SampleAt(r1 + c1),
                  static_cast<uint32_t>(x >> 8) & 0xff, static_cast<uint32_t>(y >> 8) & 0xff);
}

// The vector part of a turned bilinear run of n samples from a block of
// whole rows, blended onto dst as the smooth kernels blend (opacity byte
// k): sample i at (x + i * dx, y + i * dy) in 16.16 in the drawn image.
// Only where the run and its neighbours lie inside the block and its
// positions fit 32 bits; returns how many samples are done.
int64_t TurnedBilinear(const uint8_t* block, const PixelTables& px, int64_t x, int64_t y, int64_t dx, int64_t dy,
                       int64_t n, uint32_t k, uint32_t* dst) {
  if (!HaveAvx2() || n <= 0 || px.stride <= 0) return 0;
  const int64_t cols = static_cast<int64_t>(px.cols.size()), rows = static_cast<int64_t>(px.rows.size());
  if (cols >= 0x8000 || rows >= 0x8000 || px.stride * rows > std::numeric_limits<int32_t>::max()) return 0;
  const int64_t bx = x - px.u0 * 65536, by = y - px.v0 * 65536;
  auto inside = [&](int64_t X, int64_t Y) { return X >= 0 && Y >= 0 && (X >> 16) + 1 < cols && (Y >> 16) + 1 < rows; };
  if (!inside(bx, by) || !inside(bx + dx * (n - 1), by + dy * (n - 1))) return 0;
  const auto stride = static_cast<int32_t>(px.stride);
  int64_t i = HaveAvx512() ? TurnedBilinearBlendAvx512(block, stride, static_cast<int32_t>(bx), static_cast<int32_t>(by),
                                                       static_cast<int32_t>(dx), static_cast<int32_t>(dy), n, k, dst)
                           : 0;
  i += TurnedBilinearBlendAvx2(block, stride, static_cast<int32_t>(bx + dx * i), static_cast<int32_t>(by + dy * i),
                               static_cast<int32_t>(dx), static_cast<int32_t>(dy), n - i, k, dst + i);
  return i;
}

// Smooth rotation, 16.16: X = ((w + 1) << 15) + C dx - S dy, Y = ((h + 1) <<
// 15) + S dx + C dy; bilinear inside, nearest along the edges; BlendPixel.
template <class Src>
void DrawRotatedSmooth(const BlitSurface& surface, const Rotation& rot, const Src src, const PixelTables& px,
                       int64_t w, int64_t h, const SmoothOp op) {
  const int64_t bx = (w + 1) << 15, by = (h + 1) << 15;
  auto runOf = [&](int64_t j) {
    const int64_t dy = j - rot.r, dx = rot.i0 - rot.r;
    const int64_t x0 = bx + rot.c * dx - rot.s * dy, y0 = by + rot.s * dx + rot.c * dy;
    RowRun r;
    r.first = rot.i0;
    r.last = rot.i1;
    Span(x0, rot.c, 0, (w << 16) - 1, rot.i0, rot.i1, r.first, r.last);
    Span(y0, rot.s, 0, (h << 16) - 1, rot.i0, rot.i1, r.first, r.last);
    // Bilinear where 0x10000 <= X < (w - 1) << 16, likewise Y: a run inside
    // the run; the others are sampled nearest.
    r.inner = r.first;
    r.innerEnd = r.last;
    Span(x0, rot.c, 0x10000, ((w - 1) << 16) - 1, rot.i0, rot.i1, r.inner, r.innerEnd);
    Span(y0, rot.s, 0x10000, ((h - 1) << 16) - 1, rot.i0, rot.i1, r.inner, r.innerEnd);
    if (r.inner >= r.innerEnd) r.inner = r.innerEnd = r.last;
    return r;
  };
  const size_t longest = static_cast<size_t>(rot.i1 - rot.i0);
  std::vector<uint32_t> line(longest), fraction(longest);
  std::vector<uint64_t> top(longest), bottom(longest);
  WalkRows(surface, rot, runOf, [&](int64_t j, const RowRun& run) {
    const int64_t from = run.first, to = run.last;
    const int64_t dy = j - rot.r, dx = from - rot.r;
    const int64_t x = bx + rot.c * dx - rot.s * dy, y = by + rot.s * dx + rot.c * dy;
    const int64_t n = to - from;
    if (!px.Holds(x >> 16, y >> 16) || !px.Holds((x + rot.c * (n - 1)) >> 16, (y + rot.s * (n - 1)) >> 16)) return;
    const int64_t inner = run.inner, innerEnd = run.innerEnd;
    // The samples go to line[i - from].
    uint32_t* out = line.data();
    auto nearest = [&](int64_t a, int64_t b) {
      int64_t xi = x + rot.c * (a - from), yi = y + rot.s * (a - from);
      for (int64_t i = a; i < b; ++i, xi += rot.c, yi += rot.s)
        out[i - from] = src.SampleAt(px.At(src.base, xi >> 16, yi >> 16));
    };
    nearest(from, inner);
    uint32_t* dst = surface.pixels + static_cast<size_t>(rot.y0 + j) * surface.width + rot.x0 + from;
    // The inner samples go straight onto the row where a vector kernel can
    // take them; the rest through the line.
    int64_t done = 0;
    if constexpr (!Src::kPaletted) {
      done = TurnedBilinear(src.base, px, x + rot.c * (inner - from), y + rot.s * (inner - from), rot.c, rot.s,
                            innerEnd - inner, op.p.k, dst + (inner - from));
    }
    const int64_t rest = inner + done;
    int64_t xi = x + rot.c * (rest - from), yi = y + rot.s * (rest - from);
    if constexpr (!Src::kPaletted) {
      // The neighbours first, then the weights in vectors.
      const int64_t* rows = px.rows.data();
      const uint32_t* cols = px.cols.data();
      for (int64_t i = rest; i < innerEnd; ++i, xi += rot.c, yi += rot.s) {
        const int64_t u = (xi >> 16) - px.u0, v = (yi >> 16) - px.v0;
        const uint8_t* r0 = src.base + rows[v];
        const uint8_t* r1 = src.base + rows[v + 1];
        const uint32_t c0 = cols[u], c1 = cols[u + 1];
        const size_t k = static_cast<size_t>(i - rest);
        top[k] = Load32(r0 + c0) | uint64_t{Load32(r0 + c1)} << 32;
        bottom[k] = Load32(r1 + c0) | uint64_t{Load32(r1 + c1)} << 32;
        fraction[k] = (static_cast<uint32_t>(xi >> 8) & 0xff) | (static_cast<uint32_t>(yi >> 8) & 0xff) << 16;
      }
      const int64_t m = innerEnd - rest;
      int64_t k = BilinearPairs(top.data(), bottom.data(), fraction.data(), m, out + (rest - from));
      for (; k < m; ++k) {
        const uint64_t t = top[static_cast<size_t>(k)], b = bottom[static_cast<size_t>(k)];
        const uint32_t f = fraction[static_cast<size_t>(k)];
        out[rest - from + k] = Bilinear(static_cast<uint32_t>(t), static_cast<uint32_t>(t >> 32), static_cast<uint32_t>(b),
                                  static_cast<uint32_t>(b >> 32), f & 0xff, f >> 16);
      }
    } else {
      for (int64_t i = inner; i < innerEnd; ++i, xi += rot.c, yi += rot.s) out[i - from] = SampleBilinear(src, px, xi, yi);
    }
    nearest(innerEnd, to);
    const auto* samples = reinterpret_cast<const uint8_t*>(line.data());
    if (done == 0) {
      ApplyRun(TrueSource{}, op, samples, dst, n);
    } else {
      ApplyRun(TrueSource{}, op, samples, dst, inner - from);
      ApplyRun(TrueSource{}, op, samples + (rest - from) * 4, dst + (rest - from), to - rest);
    }
  });
}

// The part of the drawn image one tile of the square reaches: for each row
// v0 + k of the image, the columns lo[k]..hi[k] (none when lo > hi).
struct Footprint {
  int64_t v0 = 0;
  std::vector<int64_t> lo, hi;
};

// A tile's corners in the image's coordinates (p along the image's rows, q
// across them), in order round it, with the slope dp / dq of each side that
// starts at a corner.
struct Parallelogram {
  double p[4], q[4], slope[4];
};

// floor(x) as an integer, for |x| < 2^62.
inline int64_t FloorToInt(double x) {
  const auto i = static_cast<int64_t>(x);
  return i - (static_cast<double>(i) > x);
}

// The range [pMin, pMax] of p over the parallelogram cut to qLo <= q <=
// qHi; false when they do not meet.
bool StripRange(const Parallelogram& g, double qLo, double qHi, double& pMin, double& pMax) {
  pMin = std::numeric_limits<double>::infinity();
  pMax = -pMin;
  for (int k = 0; k < 4; ++k) {
    if (g.q[k] >= qLo && g.q[k] <= qHi) {
      pMin = std::min(pMin, g.p[k]);
      pMax = std::max(pMax, g.p[k]);
    }
    const int n = (k + 1) % 4;
    for (const double edge : {qLo, qHi}) {
      if ((g.q[k] - edge) * (g.q[n] - edge) >= 0) continue;  // the side does not cross it
      const double at = g.p[k] + (edge - g.q[k]) * g.slope[k];
      pMin = std::min(pMin, at);
      pMax = std::max(pMax, at);
    }
  }
  return pMin <= pMax;
}

// Which columns of which rows of the drawn image the tile's pixels can read,
// a column to spare at each side (nearest: u = (w + 1) / 2 + (a >> 10), v =
// (h + 1) / 2 - (b >> 10); smooth: X >> 16 and the column to its right, Y >>
// 16 and the row below), cut to the window.
Footprint TileFootprint(const Rotation& tile, bool smooth, int64_t w, int64_t h, const Window& win) {
  // The tile's corners in the image's coordinates, in order round it.
  const double dx[2] = {double(tile.i0 - tile.r), double(tile.i1 - 1 - tile.r)};
  const double dy[2] = {double(tile.j0 - tile.r), double(tile.j1 - 1 - tile.r)};
  const int order[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const double c = double(tile.c), s = double(tile.s);
  Parallelogram g;
  double (&p)[4] = g.p;
  double (&q)[4] = g.q;
  for (int k = 0; k < 4; ++k) {
    const double x = dx[order[k][0]], y = dy[order[k][1]];
    p[k] = smooth ? double((w + 1) << 15) + c * x - s * y : c * x - s * y;
    q[k] = smooth ? double((h + 1) << 15) + s * x + c * y : -s * x - c * y;
  }
  for (int k = 0; k < 4; ++k) {
    const int n = (k + 1) % 4;
    g.slope[k] = q[n] != q[k] ? (p[n] - p[k]) / (q[n] - q[k]) : 0.0;  // a side along q crosses no edge
  }
  const double qMin = *std::min_element(q, q + 4), qMax = *std::max_element(q, q + 4);
  const double unit = smooth ? 65536.0 : 1024.0;
  const double perUnit = 1.0 / unit;  // a power of two: multiplying by it divides exactly
  const int64_t cw = (w + 1) / 2, ch = (h + 1) / 2;
  int64_t vLo, vHi;
  if (smooth) {
    vLo = FloorToInt(qMin * perUnit) - 1;
    vHi = FloorToInt(qMax * perUnit) + 2;
  } else {
    vLo = ch - FloorToInt(qMax * perUnit) - 1;
    vHi = ch - FloorToInt(qMin * perUnit) + 1;
  }
  vLo = std::max(vLo, win.v0);
  vHi = std::min(vHi, win.v1 - 1);
  Footprint f;
  f.v0 = vLo;
  if (vHi >= vLo) {
    f.lo.reserve(static_cast<size_t>(vHi + 1 - vLo));
    f.hi.reserve(static_cast<size_t>(vHi + 1 - vLo));
  }
  for (int64_t v = vLo; v <= vHi; ++v) {
    // The q of the pixels that read row v.
    const double lo = smooth ? double(v - 1) * unit : double(ch - v) * unit;
    const double hi = smooth ? double(v + 1) * unit - 1 : double(ch - v) * unit + unit - 1;
    double pMin, pMax;
    int64_t uLo = 1, uHi = 0;
    if (StripRange(g, lo - 1, hi + 1, pMin, pMax)) {
      uLo = FloorToInt((pMin - 1) * perUnit) - 1 + (smooth ? 0 : cw);
      uHi = FloorToInt((pMax + 1) * perUnit) + 2 + (smooth ? 0 : cw);
      uLo = std::max(uLo, win.u0);
      uHi = std::min(uHi, win.u1 - 1);
    }
    f.lo.push_back(uLo);
    f.hi.push_back(uHi);
  }
  return f;
}

// A turned draw whose source is large, or smoothly resampled: the square is
// walked in tiles, and each tile first copies what it reaches of the image
// into a small block, so that the turned reads stay in the caches and their
// address translations. make(tile, block, tables) fills the block and the
// tables that find the drawn image's pixels in it (false: the tile reaches
// nothing); draw(tile, block source, tables) turns the tile from it.
template <class Make, class Draw>
void ForEachTile(const Rotation& rot, int64_t tileWidth, int64_t tileHeight, Make&& make, Draw&& draw) {
  std::vector<uint32_t> block;
  PixelTables px;
  for (int64_t tj = rot.j0; tj < rot.j1; tj += tileHeight) {
    for (int64_t ti = rot.i0; ti < rot.i1; ti += tileWidth) {
      Rotation tile = rot;
      tile.i0 = ti;
      tile.i1 = std::min(ti + tileWidth, rot.i1);
      tile.j0 = tj;
      tile.j1 = std::min(tj + tileHeight, rot.j1);
      if (make(tile, block, px)) draw(tile, TrueSource{reinterpret_cast<const uint8_t*>(block.data()), 0}, px);
    }
  }
}

// Tiles of a resampled image: square ones, each resampling the part of the
// image it reaches.
constexpr int64_t kResampledTileWidth = 256, kResampledTileHeight = 256;
// Tiles of an image read through the source tables: wide bands, each
// copying the run of source pixels it reaches in each source row (about the
// band's own area), so that a band's rows are drawn in long runs.
constexpr int64_t kBandWidth = 512, kBandHeight = 64;

// The block of a resampled image: the rectangle round what the tile reaches
// of it, of which only the columns each row's footprint names are
// resampled (a turned tile reaches about half of its rectangle); the
// footprint's margin keeps every read of the tile inside what is filled.
template <class Feed>
bool ResampledBlock(const Feed& feed, const Rotation& tile, bool smooth, int64_t w, int64_t h,
                    const Window& win, std::vector<uint32_t>& block, PixelTables& px) {
  const Footprint f = TileFootprint(tile, smooth, w, h, win);
  size_t first = f.lo.size(), last = 0;  // the rows that reach anything
  int64_t left = win.u1, right = win.u0 - 1;
  for (size_t k = 0; k < f.lo.size(); ++k) {
    if (f.lo[k] > f.hi[k]) continue;
    first = std::min(first, k);
    last = k;
    left = std::min(left, f.lo[k]);
    right = std::max(right, f.hi[k]);
  }
  if (first == f.lo.size()) return false;
  const size_t width = static_cast<size_t>(right + 1 - left);
  const size_t height = last + 1 - first;
  block.resize(width * height);
  px.u0 = left;
  px.v0 = f.v0 + static_cast<int64_t>(first);
  px.rows.resize(height);
  px.cols.resize(width);
  for (size_t k = 0; k < height; ++k) {
    px.rows[k] = static_cast<int64_t>(k * width * 4);
    const int64_t lo = f.lo[first + k], hi = f.hi[first + k];
    if (lo > hi) continue;
    feed.Fill(px.v0 + static_cast<int64_t>(k), static_cast<size_t>(lo - win.u0), static_cast<size_t>(hi + 1 - win.u0),
              block.data() + k * width + static_cast<size_t>(lo - left));
  }
  for (size_t k = 0; k < width; ++k) px.cols[k] = static_cast<uint32_t>(k * 4);
  px.plainCols = true;
  px.stride = static_cast<int64_t>(width * 4);
  return true;
}

// The block of an image read through the source tables: for each source row
// the tile's reach comes from (rows of a resampled image repeat one), the
// source pixels of that reach, once; the tables keep their columns and find
// each row in the block (the footprint's margin keeps every read of the
// tile inside its row's copy).
bool SourceBlock(const uint8_t* base, const PixelTables& t, const Rotation& tile, bool smooth, int64_t w, int64_t h,
                 const Window& win, std::vector<uint32_t>& block, PixelTables& px) {
  const Footprint f = TileFootprint(tile, smooth, w, h, win);
  const size_t n = f.lo.size();
  px.u0 = t.u0;
  px.v0 = f.v0;
  px.cols = t.cols;
  px.plainCols = t.plainCols;
  px.stride = 0;
  px.rows.assign(n, 0);
  auto row = [&](size_t k) { return t.rows[static_cast<size_t>(f.v0 + static_cast<int64_t>(k) - t.v0)]; };
  auto col = [&](int64_t u) { return int64_t{t.cols[static_cast<size_t>(u - t.u0)]}; };
  size_t used = 0;  // bytes
  for (int pass = 0; pass < 2; ++pass) {
    // The first pass measures the block, the second fills it.
    used = 0;
    for (size_t k = 0; k < n;) {
      if (f.lo[k] > f.hi[k]) {
        ++k;
        continue;
      }
      const int64_t source = row(k);
      int64_t left = col(f.lo[k]), right = col(f.hi[k]);
      size_t m = k + 1;
      for (; m < n && row(m) == source; ++m)
        if (f.lo[m] <= f.hi[m]) {
          left = std::min(left, col(f.lo[m]));
          right = std::max(right, col(f.hi[m]));
        }
      const size_t bytes = static_cast<size_t>(right + 4 - left);
      if (pass == 1) {
        std::memcpy(reinterpret_cast<uint8_t*>(block.data()) + used, base + source + left, bytes);
        // Pixel (u, v) at used + (cols[u] - left) bytes into the block.
        for (size_t r = k; r < m; ++r) px.rows[r] = static_cast<int64_t>(used) - left;
      }
      used += bytes;
      k = m;
    }
    if (used == 0) return false;
    if (pass == 0) block.resize(used / 4);
  }
  return true;
}

// Turned true-colour draws from a source rectangle of more than this many
// bytes go tile by tile: read along a slant, a larger image meets more pages
// and cache lines in a row than the caches hold.
constexpr int64_t kDirectSourceBytes = int64_t{256} << 10;

// ---- Kernel choice. ----

enum class Kernel {
  kInvert,
  kAlphaOverOpaque,
  kAlpha,
  kSmoothRotation,
  kAlphaRotated,
  kKeyed,
  kCopy,
  kKeyedRotated,
};

enum class Geometry { kAxis, kRotated, kSmooth };

Kernel ChooseKernel(bool paletted, uint32_t frameFlags, uint32_t flags, bool angleZero,
                    double opacity) {
  const bool alpha = frameFlags & IMAGE_ALPHA;
  const bool smooth = flags & BLIT_SMOOTH_ROTATE;
  if ((flags & BLIT_INVERT) && (frameFlags & IMAGE_TRANSPARENT)) return Kernel::kInvert;
  if (alpha) {
    if (angleZero) return (flags & BLIT_OVER_OPAQUE) ? Kernel::kAlphaOverOpaque : Kernel::kAlpha;
    return smooth ? Kernel::kSmoothRotation : Kernel::kAlphaRotated;
  }
  if (paletted) {
    if (angleZero) return Kernel::kKeyed;  // paletted opaque
  } else if (angleZero) {
    return ((frameFlags & IMAGE_TRANSPARENT) || opacity < 1.0) ? Kernel::kKeyed : Kernel::kCopy;
  }
  return smooth ? Kernel::kSmoothRotation : Kernel::kKeyedRotated;
}

Geometry KernelGeometry(Kernel k) {
  switch (k) {
    case Kernel::kInvert:
    case Kernel::kAlphaRotated:
    case Kernel::kKeyedRotated:
      return Geometry::kRotated;
    case Kernel::kSmoothRotation:
      return Geometry::kSmooth;
    default:
      return Geometry::kAxis;
  }
}

// Calls f(std::bool_constant<a>, std::bool_constant<b>, std::bool_constant<c>).
template <class F>
void WithFlags(bool a, bool b, bool c, F&& f) {
  using T = std::true_type;
  using N = std::false_type;
  if (a) {
    if (b) {
      c ? f(T{}, T{}, T{}) : f(T{}, T{}, N{});
    } else {
      c ? f(T{}, N{}, T{}) : f(T{}, N{}, N{});
    }
  } else if (b) {
    c ? f(N{}, T{}, T{}) : f(N{}, T{}, N{});
  } else {
    c ? f(N{}, N{}, T{}) : f(N{}, N{}, N{});
  }
}

// Everything a kernel needs once the source is settled.
struct Job {
  const BlitSurface* surface;
  Kernel kernel;
  int64_t x0, y0;  // top-left corner of axis-aligned draws
  Placement visible;  // their visible part
  Rotation rot;    // rotated draws
  int64_t w, h;    // the drawn image's size
  const Grid* grid;  // the source rectangle
  Resampling mode;
  Window win;      // the part of the drawn image the draw can read
  double opacity;
  bool matte;
  OpParams params;
};

// Runs the job's kernel; axis-aligned kernels read the image's rows from
// the feed, rotated ones (feed null) read src's grid through the tables.
template <class Src, class Feed>
void RunKernel(const Job& job, const Src& src, Feed* feed, const PixelTables* tables) {
  constexpr bool kPal = Src::kPaletted;
  const BlitSurface& surface = *job.surface;
  const double op = job.opacity;
  auto axis = [&](const auto& fn) {
    if (feed) DrawAxis(surface, job.visible, job.x0, job.y0, *feed, src, fn);
  };
  // Large or smoothly resampled true-colour images are turned tile by
  // tile from blocks filled by resampling or through the tables.
  const bool tiled = !kPal && (job.mode == Resampling::kSmooth || job.grid->sw * job.grid->sh * 4 > kDirectSourceBytes);
  auto tiles = [&](bool smooth, const auto& draw) {
    if (job.mode == Resampling::kSmooth) {
      const SmoothRows feed(*job.grid, job.w, job.h, job.win.u0, job.win.u1);
      ForEachTile(job.rot, kResampledTileWidth, kResampledTileHeight,
                  [&](const Rotation& tile, std::vector<uint32_t>& block, PixelTables& px) {
                    return ResampledBlock(feed, tile, smooth, job.w, job.h, job.win, block, px);
                  },
                  draw);
    } else if (job.mode == Resampling::kNearest) {
      const NearestRows<4> feed(*job.grid, job.w, job.h, job.win.u0, job.win.u1);
      ForEachTile(job.rot, kResampledTileWidth, kResampledTileHeight,
                  [&](const Rotation& tile, std::vector<uint32_t>& block, PixelTables& px) {
                    return ResampledBlock(feed, tile, smooth, job.w, job.h, job.win, block, px);
                  },
                  draw);
    } else if (tables) {
      ForEachTile(job.rot, kBandWidth, kBandHeight,
                  [&](const Rotation& tile, std::vector<uint32_t>& block, PixelTables& px) {
                    return SourceBlock(src.base, *tables, tile, smooth, job.w, job.h, job.win, block, px);
                  },
                  draw);
    }
  };
  auto rotated = [&](const auto& fn) {
    if constexpr (!kPal) {
      if (tiled) {
        tiles(false, [&](const Rotation& tile, const TrueSource& block, const PixelTables& px) {
          DrawRotated(surface, tile, block, px, job.w, job.h, fn);
        });
        return;
      }
    }
    if (tables) DrawRotated(surface, job.rot, src, *tables, job.w, job.h, fn);
  };
  switch (job.kernel) {
    case Kernel::kInvert:
      if (!kPal && op == 0.0) return;  // paletted inversion ignores opacity
      rotated(InvertOp{});
      return;
    case Kernel::kAlpha:
    case Kernel::kAlphaOverOpaque: {
      const bool partial = op > 0.0 && op < 1.0;
      if (!partial && !job.matte && op == 0.0) return;
      WithFlags(job.matte, partial, job.kernel == Kernel::kAlphaOverOpaque, [&](auto m, auto p, auto o) {
        axis(AlphaOp<kPal, decltype(m)::value, decltype(p)::value, decltype(o)::value>{job.params});
      });
      return;
    }
    case Kernel::kAlphaRotated: {
      const bool partial = op >= 0.0 && op < 1.0;
      WithFlags(job.matte, partial, false, [&](auto m, auto p, auto) {
        rotated(AlphaOp<kPal, decltype(m)::value, decltype(p)::value, false>{job.params});
      });
      return;
    }
    case Kernel::kKeyed:
    case Kernel::kKeyedRotated: {
      if (op <= 0.0) return;
      const bool partial = op < 1.0;
      WithFlags(job.matte, partial, job.kernel == Kernel::kKeyedRotated, [&](auto m, auto p, auto r) {
        const KeyedOp<kPal, decltype(m)::value, decltype(p)::value> fn{job.params};
        if constexpr (decltype(r)::value) {
          rotated(fn);
        } else {
          axis(fn);
        }
      });
      return;
    }
    case Kernel::kSmoothRotation:
      if constexpr (!kPal) {
        if (tiled) {
          tiles(true, [&](const Rotation& tile, const TrueSource& block, const PixelTables& px) {
            DrawRotatedSmooth(surface, tile, block, px, job.w, job.h, SmoothOp{job.params});
          });
          return;
        }
      }
      if (tables) DrawRotatedSmooth(surface, job.rot, src, *tables, job.w, job.h, SmoothOp{job.params});
      return;
    case Kernel::kCopy:
      if constexpr (!kPal) {
        if (feed) CopyRows(surface, job.visible, job.y0, *feed);
      }
      return;
  }
}

// trunc(opacity * 255) as a byte, as the smooth kernels take it.
uint8_t OpacityByte(double opacity) {
  const double v = std::trunc(opacity * 255.0);
  if (!(v > -2147483648.0 && v < 2147483648.0)) return 0;
  return static_cast<uint8_t>(static_cast<int32_t>(v));
}

}  // namespace

int32_t DrawRadius(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return 0;
  const double hw = width / 2.0, hh = height / 2.0;
  return Clamp32(static_cast<int64_t>(std::trunc(std::sqrt(hw * hw + hh * hh))));
}

BlitRect DrawBounds(DrawDescriptor& d) {
  if (d.angle != 0.0) {
    if (d.radius <= 0) d.radius = DrawRadius(d.width, d.height);
    const int64_t r = d.radius;
    return {Clamp32(int64_t{d.centreX} - r), Clamp32(int64_t{d.centreY} - r),
            Clamp32(int64_t{d.centreX} + r), Clamp32(int64_t{d.centreY} + r)};
  }
  const int64_t left = int64_t{d.centreX} - (int64_t{d.width} + 1) / 2;
  const int64_t top = int64_t{d.centreY} - (int64_t{d.height} + 1) / 2;
  return {Clamp32(left), Clamp32(top), Clamp32(left + d.width), Clamp32(top + d.height)};
}

BlitRect DrawClipRect(const BlitSurface& surface, const DrawDescriptor& d) {
  const int64_t mx = int64_t{d.worldX} - d.centreX, my = int64_t{d.worldY} - d.centreY;
  BlitRect r;
  r.left = Clamp32(std::max<int64_t>(d.clip.left + mx, 0));
  r.top = Clamp32(std::max<int64_t>(d.clip.top + my, 0));
  r.right = Clamp32(std::min<int64_t>(d.clip.right + mx, surface.width));
  r.bottom = Clamp32(std::min<int64_t>(d.clip.bottom + my, surface.height));
  return r;
}

uint32_t BlendPixel(uint32_t d, uint32_t s, uint8_t k) {
  const uint32_t c = ((s >> 24) * k) >> 8;
  const uint32_t da = d >> 24;
  if (da != 0) return Mix(s, d, c) | std::max(c, da) << 24;
  return (s & 0xffffffu) | c << 24;
}

void ClearKeyAlphaRow(uint32_t* row, int64_t n, uint32_t key) {
  int64_t i = n >= 16 && HaveAvx512() ? ClearKeyAlphaAvx512(row, n, key) : 0;
  if (n - i >= 8 && HaveAvx2()) i += ClearKeyAlphaAvx2(row + i, n - i, key);
#if defined(__SSE2__)
  i += rowkernels::ClearKeyAlpha<Sse2>(row + i, n - i, key);
#endif
  for (; i < n; ++i)
    if ((row[i] & 0x00ffffffu) == key) row[i] &= 0x00ffffffu;
}

void BlitImage(const BlitSurface& surface, DrawDescriptor& d, const ImageFrame& frame,
               int32_t sourceX, int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight,
               double opacity, uint32_t matteColour) {
  if (!surface.pixels || surface.width <= 0 || surface.height <= 0) return;
  if (!frame.pixels || frame.width == 0 || frame.height == 0) return;
  const bool paletted = frame.flags & (IMAGE_COLOUR_BLOCK | IMAGE_PALETTED);
  const int bytes = paletted ? ((frame.flags & IMAGE_ALPHA) ? 2 : 1) : 4;

  // The source grid: all frames stacked, cut to the rows the block holds.
  const int64_t gridW = frame.width;
  int64_t gridH = frame.frameCount > 1 ? int64_t{frame.height} * frame.frameCount : frame.height;
  gridH = std::min<int64_t>(gridH, frame.pixelBytes / (gridW * bytes));
  if (sourceX < 0 || sourceY < 0) return;
  const int64_t sw = std::min<int64_t>(sourceWidth, gridW - sourceX);
  const int64_t sh = std::min<int64_t>(sourceHeight, gridH - sourceY);
  if (sw <= 0 || sh <= 0) return;

  uint32_t lut[256];
  if (paletted) {
    if (!frame.palette) {
      WriteDailyLog("256color pic without rgbquad!");
      return;
    }
    // A colour block holds ten entries; indices past the palette are black.
    size_t entries = std::min<size_t>(frame.paletteCount, 256);
    if (frame.flags & IMAGE_COLOUR_BLOCK) entries = std::min<size_t>(entries, 32 / 3);
    for (size_t i = 0; i < 256; ++i) {
      lut[i] = 0xff000000u;
      if (i < entries) {
        const uint8_t* e = frame.palette + i * 3;
        lut[i] |= uint32_t{e[0]} << 16 | uint32_t{e[1]} << 8 | e[2];
      }
    }
  }

  const bool angleZero = d.angle == 0.0;
  const Kernel kernel = ChooseKernel(paletted, frame.flags, d.flags, angleZero, opacity);
  const Geometry geometry = KernelGeometry(kernel);
  // Rotated kernels walk the radius square; inversion does so at angle 0 too.
  if (geometry != Geometry::kAxis && d.radius <= 0) d.radius = DrawRadius(d.width, d.height);

  const bool resample = d.width != sw || d.height != sh;
  if (resample && (d.width <= 0 || d.height <= 0)) return;
  const int64_t w = resample ? d.width : sw;
  const int64_t h = resample ? d.height : sh;

  BlitRect clip{0, 0, surface.width, surface.height};
  if (d.flags & BLIT_CLIP) clip = DrawClipRect(surface, d);
  if (clip.left >= clip.right || clip.top >= clip.bottom) return;

  Job job;
  job.surface = &surface;
  job.kernel = kernel;
  job.x0 = int64_t{d.centreX} - (w + 1) / 2;
  job.y0 = int64_t{d.centreY} - (h + 1) / 2;
  job.w = w;
  job.h = h;
  job.opacity = opacity;
  job.matte = matteColour != kNoColour;
  job.params.m = (matteColour & 0xff) << 16 | (matteColour & 0xff00) | ((matteColour >> 16) & 0xff);
  job.params.t = matteColour >> 24;
  job.params.k = kernel == Kernel::kSmoothRotation ? OpacityByte(opacity)
                 : (opacity > 0.0 && opacity < 1.0) ? static_cast<uint32_t>(opacity * 255.0)
                                                    : 0;

  // The part of the (resampled) image this draw can read.
  Window win{0, w, 0, h};
  if (geometry == Geometry::kAxis) {
    const Placement v = Intersect(job.x0, job.y0, w, h, clip);
    if (v.Empty()) return;
    job.visible = v;
    win = {v.left - job.x0, v.right - job.x0, v.top - job.y0, v.bottom - job.y0};
  } else {
    job.rot = SetupRotation(d.angle, geometry == Geometry::kSmooth ? 65536 : 1024, d.centreX,
                            d.centreY, d.radius, clip);
    if (job.rot.Empty()) return;
    if (resample) {
      win = RotatedWindow(job.rot, geometry == Geometry::kSmooth, w, h);
      if (win.Empty()) return;
    }
  }

  if (resample && (win.u1 - win.u0) * (win.v1 - win.v0) > kMaxResampledPixels) return;
  const Grid grid{frame.pixels, static_cast<size_t>(gridW) * bytes, sourceX, sourceY, sw, sh};
  const Resampling mode = !resample                         ? Resampling::kNone
                          : (d.flags & BLIT_SMOOTH_SCALE) ? Resampling::kSmooth
                                                           : Resampling::kNearest;
  job.grid = &grid;
  job.mode = mode;
  job.win = win;
  auto run = [&](auto source) {
    using Src = decltype(source);
    if (geometry == Geometry::kAxis) {
      WithFeed<Src>(grid, mode, w, h, win.u0, win.u1,
                    [&](auto& feed) { RunKernel(job, source, &feed, static_cast<const PixelTables*>(nullptr)); });
      return;
    }
    // Rotated kernels read the drawn image through index tables, but for a
    // smoothly resampled true-colour image, which is resampled tile by tile.
    PixelTables tables;
    if (Src::kPaletted || mode != Resampling::kSmooth)
      tables = SourceTables(grid, Src::kBytes, Src::kPaletted, w, h, win);
    RunKernel(job, source, static_cast<DirectRows<Src::kBytes>*>(nullptr), &tables);
  };
  const uint8_t* base = frame.pixels;
  const size_t stride = grid.stride;
  const uint32_t transparent = frame.transparent;
  if (!paletted) {
    run(TrueSource{base, stride});
  } else if (bytes == 2) {
    run(PaletteSource<true>{base, stride, lut, transparent});
  } else {
    run(PaletteSource<false>{base, stride, lut, transparent});
  }
}
