#pragma once
// The engine's text renderer: lays GBK text out character by character with
// its own advances (a two-byte character advances by the font size, a
// one-byte character by (size + 1) / 2), pitch, margins, row spacing and
// wrapping, understands a small set of inline tags ("<color=255>", "<size=16>",
// "<bold>", "</bold>", ...) and the markup escape of outside texts ("#<",
// "#>" and "##" are the plain characters), and copies each glyph's coverage
// into a 32-bit pixel buffer (blue, green, red, alpha) in the current colour
// and opacity.
// Glyphs come from a platform glyph source; the layout never depends on the
// face, so measuring is exact whatever font is installed.
//
// Every line is laid out twice: a measuring pass finds the line's height (the
// largest size on it), then a drawing pass lays the same bytes out again and
// draws them, so that all glyphs of a line share its bottom.
#include <cstdint>
#include <memory>
#include <semaphore>
#include <string>
#include <string_view>

#include "engine/media/text_style.h"
#include "platform/glyphs.h"

// What FitText works on: the target's size and pixels and the style that
// the fitted size, pitch, row space and left margin are written into.
struct TextFitRecord {
  int32_t width = 0;
  int32_t height = 0;
  uint32_t* pixels = nullptr;
  int32_t pixelBytes = 0;
  TextStyle style{};
};

struct TextPoint {
  int32_t x = 0;
  int32_t y = 0;
};

class TextRenderer {
 public:
  // Glyph bitmaps never exceed this size; a font at least this big draws nothing.
  static constexpr int32_t kSizeLimit = 300;

  // glyphs: where glyph bitmaps come from; null means the shared platform source.
  explicit TextRenderer(plat::GlyphProvider* glyphs = nullptr);
  virtual ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  // Opens the glyph source and zeroes the styles. When no face can be opened
  // the failure is logged and shown; layout still works, glyphs are not drawn.
  virtual bool Setup();
  virtual void Release();

  // The renderer's semaphore (count 1), taken by callers around drawing.
  virtual void Lock();
  virtual void Unlock();

  virtual void SetFont(int32_t size, int32_t weight, const char* face, int32_t italic, int32_t underline);
  virtual void SetSize(int32_t size);
  virtual void SetColour(uint32_t colour);
  virtual void ApplyStyle(const TextStyle& style);
  virtual void GetStyle(TextStyle* out) const;
  const TextStyle& Style() const { return style_; }
  int32_t HalfAdvance() const { return halfAdvance_; }

  // Draws text into width × height pixels with the current style, the first
  // line's top at y and lines starting at x. Drawing stops silently at the
  // buffer's bottom, or at a character that does not fit when wrap is off.
  virtual void DrawText(uint32_t* pixels, int32_t width, int32_t height, int32_t x, int32_t y,
                        std::string_view text);
  void DrawText(uint32_t* pixels, int32_t width, int32_t height, int32_t x, int32_t y, const char* text) {
    DrawText(pixels, width, height, x, y, std::string_view(text ? text : ""));
  }

  // The height the text needs at this width: the bottom of its last line
  // (1 for an empty text).
  virtual int32_t Measure(int32_t width, std::string_view text);
  int32_t Measure(int32_t width, const char* text) { return Measure(width, std::string_view(text ? text : "")); }

  // Parses and applies one tag body (the bytes between "<" and ">"); true
  // when it is a tag.
  virtual bool ParseTag(const char* body, size_t length);
  // The same test without changing anything.
  virtual bool IsTag(const char* body, size_t length);

  // Chooses a font size, pitch, row space and left margin that make a short
  // label fill width × height, writes them into fit->style and returns where
  // to draw it. May shorten text with "..". marginX, marginY and forcedSize
  // of 0 take the defaults.
  virtual TextPoint FitText(int32_t width, int32_t height, std::string& text, TextFitRecord* fit,
                            int32_t marginX, int32_t marginY, int32_t forcedSize);

  // The width of one line as canvases count it for centring: each byte below
  // 0x81 adds (size + 1) / 2 + pitch, each two-byte character size + 2 × pitch;
  // tags count as characters.
  static int32_t PlainWidth(const TextStyle& style, std::string_view text);

  // Shortens a label with ".." (FitText's rule); never cuts a character.
  static void ShortenLabel(std::string& text);

 private:
  bool ApplyTag(std::string_view body);
  bool NewLine();
  void PlaceGlyph(std::string_view character, int64_t advance);
  void DrawGlyph(std::string_view character, int64_t advance, int64_t top);
  void Layout(uint32_t* pixels, int32_t width, int32_t height, int32_t x, int32_t y, std::string_view text,
              bool measureOnly);
  void ResolveFont();

  plat::GlyphProvider* glyphs_;
  bool ready_ = false;

  int32_t halfAdvance_ = 0;
  TextStyle style_{};
  TextStyle startStyle_{};
  TextStyle lineStyle_{};
  uint32_t rememberedColour_ = 0;      // what "/color" goes back to
  uint32_t lineRememberedColour_ = 0;  // its value when the line began
  uint8_t blue_ = 0, green_ = 0, red_ = 0;

  // The font of the current style as the glyph source knows it, made on
  // first use after a change.
  bool fontMade_ = false;
  bool fontResolved_ = false;
  plat::FontSpec font_{};
  plat::FontMetrics metrics_{};

  // Layout state of the text being drawn or measured.
  uint32_t* pixels_ = nullptr;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int64_t x_ = 0;
  int64_t lineTop_ = 0;
  int64_t lineHeight_ = 0;
  int64_t lineBottom_ = 0;
  size_t index_ = 0;
  size_t lineStartIndex_ = 0;
  int64_t lineStartX_ = 0;
  bool measureOnly_ = false;
  bool drawingPass_ = false;

  std::binary_semaphore semaphore_{1};
};
