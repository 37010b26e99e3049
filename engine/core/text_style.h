#pragma once
// The style of a text: what canvases keep and hand to the text renderer.
// Defined with the engine core so that canvases can keep one.
// The layout is fixed (80 bytes) because canvases copy it whole.
#include <cstddef>
#include <cstdint>

struct TextStyle {
  char face[32];         // font face name (GBK), zero-terminated
  uint32_t colour;       // COLORREF 0x00BBGGRR
  int32_t size;          // character height in pixels
  int32_t wideAdvance;   // advance of a two-byte character, kept equal to size
  int32_t weight;        // 400 normal, 700 bold
  int32_t pitch;         // extra pixels between characters (twice for two-byte ones)
  int32_t rowSpace;      // extra pixels between lines
  int32_t leftMargin;    // x at which lines begin
  int32_t rightMargin;   // pixels kept free at the right edge
  int32_t wrap;          // 1: a character that does not fit starts a new line
  int32_t underline;     // 1: underlined
  int32_t italic;        // 1: italic
  int32_t alpha;         // opacity 0..255
};
static_assert(sizeof(TextStyle) == 80, "TextStyle is an 80-byte record");
static_assert(offsetof(TextStyle, colour) == 32 && offsetof(TextStyle, size) == 36 &&
                  offsetof(TextStyle, weight) == 44 && offsetof(TextStyle, leftMargin) == 56 &&
                  offsetof(TextStyle, alpha) == 76,
              "TextStyle fields keep their offsets");
