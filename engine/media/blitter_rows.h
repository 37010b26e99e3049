#pragma once
// Row kernels of the blitter, written once over a small set of vector
// operations and compiled for SSE2 (always there on x86-64), for AVX2 and
// for AVX-512 (both chosen at run time). Each kernel works on whole vectors and returns how
// many pixels it did; the caller finishes the row with the scalar kernel.
//
// Every result is the exact integer result of the scalar formulas: all
// intermediate values are kept in 16-bit lanes where they provably fit, or
// are computed modulo 2^16 where only the low 16 bits of an exact sum below
// 65536 are needed.
#include <cstdint>

// The blends that have a vector kernel (true-colour source, no matte).
// Every kind but kSmooth leaves the destination alone under source alpha 0.
enum class RowBlend {
  kAlpha,         // weight a; alpha max(d, a); a copy over alpha 0
  kAlphaPartial,  // weight (a * k) >> 8; alpha max(d, c); colour and c over alpha 0
  kKeyedPartial,  // weight k; alpha 255
  kKeyed,         // a copy
  kSmooth,        // as kAlphaPartial, alpha 0 included (BlendPixel)
};

// The columns of a smooth (bilinear) row: per column the byte offset of its
// left pixel in a source row and its fraction byte in both 16-bit halves;
// offsets never decrease, and a source row may be read only below limit
// bytes.
struct BilinearColumns {
  const uint32_t* offset;
  const uint32_t* fraction;  // fx | fx << 16
  uint32_t limit;
};

// AVX2 versions (blitter_avx2.cpp); call only when HaveAvx2().
bool HaveAvx2();
int64_t BlendRowAvx2(RowBlend kind, const uint8_t* src, uint32_t* dst, int64_t n, uint32_t k);
int64_t BilinearRowAvx2(const uint8_t* r0, const uint8_t* r1, BilinearColumns cols, int64_t n,
                        uint32_t fy, uint32_t* out);
int64_t BilinearPairsAvx2(const uint64_t* top, const uint64_t* bottom, const uint32_t* fraction, int64_t n,
                          uint32_t* out);
// One row of nearest samples: out gets the pixel at each byte offset of
// row, for offsets that never decrease; a step's pixels are moved from one
// load of the row where they lie close together. Reads row only below
// limit bytes.
// Turned bilinear samples from a block, blended as RowBlend::kSmooth (see
// rowkernels::TurnedBilinearBlend).
int64_t TurnedBilinearBlendAvx2(const uint8_t* block, int32_t stride, int32_t x, int32_t y, int32_t dx,
                                int32_t dy, int64_t n, uint32_t k, uint32_t* dst);
// Turned nearest samples from a block (see rowkernels::TurnedNearestRow).
int64_t TurnedNearestRowAvx2(const uint8_t* block, int32_t stride, int32_t a, int32_t b, int32_t da, int32_t db,
                             int32_t kv, int64_t n, uint32_t* out);
int64_t ExpandRowAvx2(const uint8_t* row, const uint32_t* offset, int64_t n, uint32_t limit, uint8_t* out);
int64_t ClearKeyAlphaAvx2(uint32_t* row, int64_t n, uint32_t key);

// AVX-512 versions (blitter_avx512.cpp); call only when HaveAvx512().
bool HaveAvx512();
int64_t BlendRowAvx512(RowBlend kind, const uint8_t* src, uint32_t* dst, int64_t n, uint32_t k);
int64_t BilinearRowAvx512(const uint8_t* r0, const uint8_t* r1, BilinearColumns cols, int64_t n,
                          uint32_t fy, uint32_t* out);
int64_t BilinearPairsAvx512(const uint64_t* top, const uint64_t* bottom, const uint32_t* fraction, int64_t n,
                            uint32_t* out);
int64_t TurnedBilinearBlendAvx512(const uint8_t* block, int32_t stride, int32_t x, int32_t y, int32_t dx,
                                  int32_t dy, int64_t n, uint32_t k, uint32_t* dst);
int64_t TurnedNearestRowAvx512(const uint8_t* block, int32_t stride, int32_t a, int32_t b, int32_t da, int32_t db,
                               int32_t kv, int64_t n, uint32_t* out);
int64_t ExpandRowAvx512(const uint8_t* row, const uint32_t* offset, int64_t n, uint32_t limit, uint8_t* out);
int64_t ClearKeyAlphaAvx512(uint32_t* row, int64_t n, uint32_t key);

