#pragma once
// Glyphs for the engine's text renderer: FreeType outlines rendered into 8-bit
// coverage bitmaps, faces found through fontconfig. Face names are GBK bytes.
// The program's usual Chinese face names ("宋体", "黑体", "幼圆") and the empty
// name all mean WenQuanYi Micro Hei; any other name is looked up through
// fontconfig and falls back to the same face when no such family is
// installed. Sizes are pixel heights of the em square. Bold and italic come
// from the family's own styles when it has them and are synthesised
// (emboldened or slanted outlines) when it has not.
// One-byte characters take half a character cell: they are drawn from the
// family's monospaced face when it has one ("WenQuanYi Micro Hei Mono" for
// the default family), so that every Latin letter sits in the middle of its
// cell, and each glyph wider than half the em is condensed to that width.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// One rendered glyph. The coverage bitmap is rows × width bytes, row by row,
// 0 empty to 255 fully covered.
struct GlyphImage {
  int width = 0;
  int rows = 0;
  int left = 0;     // from the pen position to the bitmap's first column
  int top = 0;      // from the baseline up to the bitmap's first row
  int advance = 0;  // the face's own advance in pixels
  std::vector<uint8_t> coverage;
};

// A face at one size and style.
struct FontSpec {
  int face = 0;  // from FindFace
  int size = 12;  // pixel height
  bool bold = false;
  bool italic = false;
  bool halfWidth = false;  // a one-byte character's glyph, in half a cell
};

// Vertical metrics of a FontSpec in pixels. ascent + descent is the size, so
// a character cell of size rows holds the face's whole ascent and descent.
struct FontMetrics {
  int ascent = 0;              // baseline row, counted from the cell's top
  int descent = 0;             // rows below the baseline
  int underlinePosition = 0;   // first underline row, below the baseline
  int underlineThickness = 1;  // at least 1
};

// What a text renderer needs of a glyph source; tests give their own.
class GlyphProvider {
 public:
  virtual ~GlyphProvider() = default;
  // False when no face at all could be opened.
  virtual bool IsReady() = 0;
  // A face id for a GBK face name; every name gives a usable face when the
  // source is ready.
  virtual int FindFace(std::string_view faceGbk) = 0;
  virtual FontMetrics Metrics(const FontSpec& font) = 0;
  // The glyph of a Unicode code point, or null when the face cannot render
  // anything for it. The image stays valid while the pointer is held.
  virtual std::shared_ptr<const GlyphImage> Glyph(const FontSpec& font, uint32_t codePoint) = 0;
};

class GlyphSource : public GlyphProvider {
 public:
  static constexpr size_t kDefaultCacheLimit = 4096;
  // The family the Chinese face names and unknown names stand for.
  static constexpr const char* kDefaultFamily = "WenQuanYi Micro Hei";
  // A family's monospaced face is the family named with this after it.
  static constexpr const char* kMonospacedSuffix = " Mono";

  explicit GlyphSource(size_t cacheLimit = kDefaultCacheLimit);
  ~GlyphSource() override;
  GlyphSource(const GlyphSource&) = delete;
  GlyphSource& operator=(const GlyphSource&) = delete;

  // The program's one source, made on first use.
  static GlyphSource& Shared();

  bool IsReady() override;
  int FindFace(std::string_view faceGbk) override;
  FontMetrics Metrics(const FontSpec& font) override;
  std::shared_ptr<const GlyphImage> Glyph(const FontSpec& font, uint32_t codePoint) override;

  // Why the source is not ready (UTF-8), empty when it is.
  std::string LastError();

  // What a face id stands for (UTF-8): the font file, its family, and whether
  // a style is synthesised for that face.
  struct FaceInfo {
    std::string file;
    int index = 0;
    std::string family;
    bool syntheticBold = false;
    bool syntheticItalic = false;
  };
  FaceInfo Describe(const FontSpec& font);

  // Cache counters, for tests and diagnostics.
  size_t CachedGlyphs();
  size_t CacheHits();
  size_t CacheMisses();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::mutex mutex_;
};

// The Unicode code point of one GBK character (one byte, or a lead byte and
// its trail byte); U+FFFD when the bytes are no GBK character. Reads at most
// two bytes and never past the view.
uint32_t GbkCodePoint(std::string_view character);

}  // namespace plat
