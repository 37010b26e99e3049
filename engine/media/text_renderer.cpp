/*
 * Lays out GBK text with inline tags, draws it into a pixel buffer, measures its height and fits
 * short labels into a box. DrawText and Measure both run Layout, which walks the bytes, passes tag
 * bodies to ParseTag and characters to PlaceGlyph, and ends lines through NewLine. When drawing,
 * NewLine alternates between moving on and rewinding to the index, x and style saved at the line's
 * start. Changing the font marks it unresolved, and DrawGlyph looks the face up when it next needs
 * it. The layout state lives in members, so one renderer handles one text at a time.
 */
#include "engine/media/text_renderer.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "engine/core/engine_log.h"
#include "engine/core/engine_utils.h"
#include "platform/text.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// The label arithmetic divides unsigned 32-bit values, so a negative
// numerator becomes a large quotient that a later minimum discards.
int32_t UnsignedDiv(int64_t numerator, int64_t denominator) {
  // -4 / 2 becomes 4294967292 / 2 = 2147483646, which FitText's minimum with the height limit
  // discards.
  uint32_t d = static_cast<uint32_t>(denominator);
  if (d == 0) return INT32_MAX;
  return static_cast<int32_t>(static_cast<uint32_t>(numerator) / d);
}

// Copies a face name into a style's field, cut at a character boundary.
void CopyFace(char (&out)[32], std::string_view face) {
  plat::SetFieldText(out, sizeof(out), face);
}

// The spacing and margin tags: "name=value" sets the field, "/name" takes it
// from the text's start style.
int32_t TextStyle::*SpacingField(std::string_view name, bool* restore) {
  static constexpr std::pair<std::string_view, int32_t TextStyle::*> kFields[] = {
      {"rowspace", &TextStyle::rowSpace},
      {"pitch", &TextStyle::pitch},
      {"rightmargin", &TextStyle::rightMargin},
      {"leftmargin", &TextStyle::leftMargin},
  };
  *restore = !name.empty() && name[0] == '/';
  if (*restore) name.remove_prefix(1);
  for (const auto& [fieldName, field] : kFields)
    if (name == fieldName) return field;
  return nullptr;
}

std::string_view FaceOf(const TextStyle& style) {
  return std::string_view(style.face, strnlen(style.face, sizeof(style.face)));
}

}  // namespace

// The provider is borrowed: the destructor does not delete it, so one passed in must outlive the
// renderer.
TextRenderer::TextRenderer(plat::GlyphProvider* glyphs)
    : glyphs_(glyphs ? glyphs : &plat::GlyphSource::Shared()) {}

TextRenderer::~TextRenderer() = default;

bool TextRenderer::Setup() {
  style_ = TextStyle{};
  lineStyle_ = TextStyle{};
  startStyle_ = TextStyle{};
  halfAdvance_ = 0;
  fontMade_ = false;
  fontResolved_ = false;
  SetColour(0);
  ready_ = glyphs_->IsReady();
  if (!ready_) {
    WriteDailyLog("字体创建错误，m_hBitmap==NULL||m_data==NULL");
    ShowLastError("字体创建");
  }
  return ready_;
}

void TextRenderer::Release() {
  fontMade_ = false;
  fontResolved_ = false;
  ready_ = false;
}

void TextRenderer::Lock() { semaphore_.acquire(); }
void TextRenderer::Unlock() { semaphore_.release(); }

void TextRenderer::SetFont(int32_t size, int32_t weight, const char* face, int32_t italic, int32_t underline) {
  // SetSize and several tags pass style_.face itself, so the name is built in a local buffer
  // before the style changes.
  char name[32];
  CopyFace(name, face ? std::string_view(face, strnlen(face, 256)) : std::string_view());
  if (fontMade_ && size == style_.size && weight == style_.weight && italic == style_.italic &&
      underline == style_.underline && std::memcmp(name, style_.face, sizeof(name)) == 0)
    return;
  size = std::min(size, kSizeLimit);
  style_.size = size;
  style_.wideAdvance = size;
  // Rounded up: sizes 15 and 16 both give a one-byte advance of 8.
  halfAdvance_ = (size + 1) / 2;
  style_.weight = weight;
  style_.italic = italic;
  style_.underline = underline;
  std::memcpy(style_.face, name, sizeof(name));
  fontMade_ = true;
  // The lookup waits for ResolveFont, called from DrawGlyph, so measuring text full of size tags
  // asks the glyph source for nothing.
  fontResolved_ = false;
}

// The two zeros drop italic and underline, so a size tag also ends an italic or underlined run.
void TextRenderer::SetSize(int32_t size) { SetFont(size, style_.weight, style_.face, 0, 0); }

void TextRenderer::SetColour(uint32_t colour) {
  style_.colour = colour;
  red_ = colour & 0xFF;
  green_ = (colour >> 8) & 0xFF;
  blue_ = (colour >> 16) & 0xFF;
}

void TextRenderer::ApplyStyle(const TextStyle& style) {
  char face[32];
  std::memcpy(face, style.face, sizeof(face));
  face[31] = 0;
  SetFont(style.size, style.weight, face, style.italic, style.underline);
  SetColour(style.colour);
  // The rest of the style comes along; the font fields stay as SetFont made
  // them, so the two-byte advance always equals the size.
  TextStyle font = style_;
  style_ = style;
  std::memcpy(style_.face, font.face, sizeof(style_.face));
  style_.size = font.size;
  style_.wideAdvance = font.size;
}

void TextRenderer::GetStyle(TextStyle* out) const {
  if (out) *out = style_;
}

void TextRenderer::ResolveFont() {
  if (fontResolved_) return;
  font_.face = glyphs_->FindFace(FaceOf(style_));
  font_.size = style_.size;
  font_.bold = style_.weight >= 600;
  font_.italic = style_.italic != 0;
  metrics_ = style_.size > 0 ? glyphs_->Metrics(font_) : plat::FontMetrics{};
  fontResolved_ = true;
}

// ---------------------------------------------------------------------------
// Tags

bool TextRenderer::ParseTag(const char* body, size_t length) {
  if (!body || length == 0) return false;
  return ApplyTag(std::string_view(body, std::min<size_t>(length, 256)));
}

// Applies the tag for real, then puts back what ApplyTag can change, including x_ and lineStartX_,
// which the break and leftmargin tags move.
bool TextRenderer::IsTag(const char* body, size_t length) {
  TextStyle style = style_;
  uint32_t remembered = rememberedColour_;
  int32_t half = halfAdvance_;
  bool made = fontMade_, resolved = fontResolved_;
  int64_t x = x_, lineStartX = lineStartX_;
  bool accepted = ParseTag(body, length);
  style_ = style;
  SetColour(style.colour);
  rememberedColour_ = remembered;
  halfAdvance_ = half;
  fontMade_ = made;
  // Parsing clears this flag but leaves font_ and metrics_ alone, so the old value is true again
  // once the style is back.
  fontResolved_ = resolved;
  x_ = x;
  lineStartX_ = lineStartX;
  return accepted;
}

// Splits the body at semicolons and applies the pieces in order until one is unknown. The result
// is true once a piece has been applied: "size=16;foo;bold" sets the size, stops at foo and still
// counts as a tag, while "foo;size=16" does not.
bool TextRenderer::ApplyTag(std::string_view source) {
  // Names are matched in lower case; two-byte characters are left alone.
  std::string body(source);
  for (size_t i = 0; i < body.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(body[i]);
    if (plat::IsGbkLead(c)) {
      ++i;
    } else if (c >= 'A' && c <= 'Z') {
      body[i] = static_cast<char>(c - 'A' + 'a');
    }
  }
  const size_t n = body.size();
  size_t start = 0;
  while (start < n && IsBlank(body[start])) ++start;
  size_t colon = body.find(':', start);
  std::string_view token = std::string_view(body).substr(start, (colon == std::string::npos ? n : colon) - start);
  // Accepted without changing the style: "<script:1>" vanishes from the text, since only the part
  // before the colon is compared.
  if (token == "script" || token == "//") return true;

  bool applied = false;
  size_t pos = 0;
  for (;;) {
    while (pos < n && (IsBlank(body[pos]) || body[pos] == ';')) ++pos;
    if (pos >= n) break;
    // In "bold;size=20" the first round yields the name bold with an empty value, the second size
    // with 20. A blank before '=' stays in the name, one after it is skipped.
    size_t nameEnd = pos;
    while (nameEnd < n && body[nameEnd] != '=' && body[nameEnd] != ';') ++nameEnd;
    size_t valueStart = nameEnd;
    while (valueStart < n && (IsBlank(body[valueStart]) || body[valueStart] == '=')) ++valueStart;
    size_t valueEnd = valueStart;
    while (valueEnd < n && body[valueEnd] != ';') ++valueEnd;
    std::string_view name = std::string_view(body).substr(pos, nameEnd - pos);
    std::string_view value = std::string_view(body).substr(valueStart, valueEnd - valueStart);
    pos = valueEnd;

    const TextStyle& s = style_;
    bool restore = false;
    if (name == "color" || name == "c") {
      // One earlier colour is kept: after "<c=1><c=2>", "/color" goes back to 1, and a second
      // "/color" stays there.
      rememberedColour_ = s.colour;
      SetColour(static_cast<uint32_t>(TextToInt(value)));
    } else if (name == "rgb") {
      size_t first = value.find(',');
      size_t second = first == std::string_view::npos ? first : value.find(',', first + 1);
      if (second == std::string_view::npos || value.find(',', second + 1) != std::string_view::npos) break;
      uint32_t r = TextToInt(value.substr(0, first)) & 0xFF;
      uint32_t g = TextToInt(value.substr(first + 1, second - first - 1)) & 0xFF;
      uint32_t b = TextToInt(value.substr(second + 1)) & 0xFF;
      rememberedColour_ = s.colour;
      SetColour(r | (g << 8) | (b << 16));
    } else if (name == "/color") {
      SetColour(rememberedColour_);
    } else if (name == "size") {
      SetSize(TextToInt(value));
    } else if (name == "/size") {
      // Goes back to the size Layout saved at the text's start, not to the previous tag:
      // "<size=16><size=24></size>" gives the starting size, not 16.
      SetSize(startStyle_.size);
    } else if (name == "fontname") {
      std::string face(value);
      if (!face.empty() && (face.front() == '"' || face.front() == '\'')) face.erase(0, 1);
      if (!face.empty() && (face.back() == '"' || face.back() == '\'')) face.pop_back();
      SetFont(s.size, s.weight, face.c_str(), 0, 0);
    } else if (name == "/fontname") {
      char face[32];
      std::memcpy(face, startStyle_.face, sizeof(face));
      face[31] = 0;
      SetFont(s.size, s.weight, face, 0, 0);
    } else if (name == "bold") {
      SetFont(s.size, value.empty() ? 700 : TextToInt(value), s.face, 0, 0);
    } else if (name == "/bold") {
      SetFont(s.size, startStyle_.weight, s.face, 0, 0);
    } else if (name == "underline") {
      SetFont(s.size, s.weight, s.face, s.italic, 1);
    } else if (name == "/underline") {
      SetFont(s.size, s.weight, s.face, s.italic, 0);
    } else if (name == "italic") {
      SetFont(s.size, s.weight, s.face, 1, s.underline);
    } else if (name == "/italic") {
      SetFont(s.size, s.weight, s.face, 0, s.underline);
    } else if (int32_t TextStyle::*field = SpacingField(name, &restore)) {
      style_.*field = restore ? startStyle_.*field : TextToInt(value);
      // A new left margin can move the line's start to the right, not back to the left. The
      // drawing pass rewinds to this start, and NewLine uses the margin for the lines after it.
      if (field == &TextStyle::leftMargin && !restore)
        lineStartX_ = std::max<int64_t>(lineStartX_, style_.leftMargin);
    } else if (name == "break") {
      // Puts x_ at the right limit, so Layout's check after the tag finds the line full and ends
      // it.
      x_ = static_cast<int64_t>(width_) - style_.rightMargin;
    } else {
      break;
    }
    applied = true;
  }
  return applied;
}

// ---------------------------------------------------------------------------
// Layout and drawing

bool TextRenderer::NewLine() {
  // Measuring needs a single pass, so a line end moves on at once. Drawing moves on after the
  // drawing pass; after the measuring pass it falls through to the rewind.
  if (measureOnly_ || drawingPass_) {
    // A line that took nothing would repeat forever: nothing more fits.
    if (index_ == lineStartIndex_) return false;
    lineTop_ += style_.rowSpace + lineHeight_;
    lineHeight_ = measureOnly_ ? 1 : style_.size;
    lineBottom_ = lineTop_ + lineHeight_;
    x_ = lineStartX_ = style_.leftMargin;
    lineStartIndex_ = index_;
    drawingPass_ = false;
    lineStyle_ = style_;
    lineRememberedColour_ = rememberedColour_;
    return true;
  }
  // The line has been measured: lay it out again from its start and draw it.
  drawingPass_ = true;
  index_ = lineStartIndex_;
  x_ = lineStartX_;
  // Tags in the line are applied again during the drawing pass, so both the style and the
  // remembered colour must start as they did in the first.
  ApplyStyle(lineStyle_);
  rememberedColour_ = lineRememberedColour_;
  return true;
}

void TextRenderer::PlaceGlyph(std::string_view character, int64_t advance) {
  // The height grows to the largest size on the line. Glyphs hang from its bottom: on a line of
  // height 20 starting at 0, size 12 is drawn from row 8.
  if (lineHeight_ < style_.size) {
    lineHeight_ = style_.size;
    lineBottom_ = lineTop_ + style_.size;
  }
  if (drawingPass_ && !measureOnly_ && pixels_ && (character[0] != ' ' || style_.underline))
    DrawGlyph(character, advance, lineBottom_ - style_.size);
  x_ += advance;
}

void TextRenderer::DrawGlyph(std::string_view character, int64_t advance, int64_t top) {
  const int32_t size = style_.size;
  if (!ready_ || size <= 0 || advance <= 0) return;
  // The character cell: size rows, advance columns, clipped to the buffer.
  int64_t r0 = std::max<int64_t>(0, -top), r1 = std::min<int64_t>(size, height_ - top);
  int64_t k0 = std::max<int64_t>(0, -x_), k1 = std::min<int64_t>(advance, width_ - x_);
  if (r0 >= r1 || k0 >= k1) return;
  ResolveFont();
  std::shared_ptr<const plat::GlyphImage> glyph;
  unsigned char c = static_cast<unsigned char>(character[0]);
  if (c > ' ' && (character.size() == 2 || !plat::IsGbkLead(c))) {
    // A one-byte character fills half a cell: its glyph comes from the
    // face's half-width form, so that narrow letters are not left at the
    // cell's left edge ("pl ayer").
    plat::FontSpec spec = font_;
    spec.halfWidth = character.size() == 1;
    glyph = glyphs_->Glyph(spec, plat::GbkCodePoint(character));
  }
  const int64_t glyphTop = metrics_.ascent - (glyph ? glyph->top : 0);
  const int64_t glyphLeft = glyph ? glyph->left : 0;
  const int64_t underlineTop = style_.underline ? metrics_.ascent + metrics_.underlinePosition : INT64_MAX;
  const int64_t underlineBottom = style_.underline ? underlineTop + metrics_.underlineThickness : INT64_MIN;
  const uint32_t alpha = static_cast<uint32_t>(std::clamp(style_.alpha, 0, 255));
  const uint32_t blue = blue_, green = green_, red = red_;
  // Mixes the text colour into pixel t by coverage v, first scaled by the style's alpha: alpha 128
  // turns 255 into 127. Half coverage, 128, of red 255 over opaque black gives 255 * 128 >> 8 =
  // 127.
  auto blend = [&](uint32_t& t, uint32_t v) {
    if (alpha != 255) v = alpha * v >> 8;
    const uint32_t ta = t >> 24;
    if (ta != 0) {
      const uint32_t rest = 255 - v;
      const uint32_t b = (blue * v + (t & 0xFF) * rest) >> 8;
      const uint32_t g = (green * v + ((t >> 8) & 0xFF) * rest) >> 8;
      const uint32_t r = (red * v + ((t >> 16) & 0xFF) * rest) >> 8;
      t = b | (g << 8) | (r << 16) | (std::max(v, ta) << 24);
    } else {
      t = blue | (green << 8) | (red << 16) | (v << 24);
    }
  };
  for (int64_t r = r0; r < r1; ++r) {
    uint32_t* row = pixels_ + (top + r) * static_cast<int64_t>(width_) + x_;
    if (r >= underlineTop && r < underlineBottom) {
      for (int64_t k = k0; k < k1; ++k) blend(row[k], 255);
      continue;
    }
    const int64_t gy = r - glyphTop;
    if (!glyph || gy < 0 || gy >= glyph->rows) continue;
    // Only the columns where the glyph's bitmap and the clipped cell meet.
    const uint8_t* source = glyph->coverage.data() + gy * glyph->width - glyphLeft;
    const int64_t extent = glyphLeft + glyph->width;
    if (extent > advance && glyphLeft >= 0) {
      // A glyph wider than its cell (a face without a half-width form, or
      // an odd size whose half cell is a column short of half the em) is
      // narrowed into the cell instead of losing its right part: each cell
      // column takes the mean of the strongest and the average coverage of
      // the glyph columns it stands for.
      for (int64_t k = k0; k < k1; ++k) {
        // With 12 glyph columns in an 8-column cell, cell column 0 stands for glyph column 0 and
        // cell column 1 for glyph columns 1 and 2. The s0 + 1 keeps the range from being empty, so
        // the division below has a divisor of at least 1.
        const int64_t s0 = k * extent / advance;
        const int64_t s1 = std::min(std::max(s0 + 1, (k + 1) * extent / advance), extent);
        uint32_t sum = 0, peak = 0;
        for (int64_t s = std::max(s0, glyphLeft); s < s1; ++s) {
          sum += source[s];
          peak = std::max<uint32_t>(peak, source[s]);
        }
        // Coverages 200 and 0 give a peak of 200 and a mean of 100, so the result is 150.
        const uint32_t v = (peak + static_cast<uint32_t>(sum / (s1 - s0))) / 2;
        if (v) blend(row[k], v);
      }
      continue;
    }
    const int64_t from = std::max(k0, glyphLeft), to = std::min(k1, extent);
    for (int64_t k = from; k < to; ++k)
      if (const uint32_t v = source[k]) blend(row[k], v);
  }
}

void TextRenderer::Layout(uint32_t* pixels, int32_t width, int32_t height, int32_t x, int32_t y,
                          std::string_view text, bool measureOnly) {
  lineBottom_ = y;
  if (style_.size >= kSizeLimit) return;
  pixels_ = pixels;
  width_ = width;
  height_ = height;
  measureOnly_ = measureOnly;
  startStyle_ = style_;
  rememberedColour_ = lineRememberedColour_ = style_.colour;
  x_ = x;
  if (style_.leftMargin > 0 && x_ < style_.leftMargin) x_ = style_.leftMargin;
  lineStartX_ = x_;
  lineTop_ = y;
  lineHeight_ = 1;
  lineBottom_ = static_cast<int64_t>(y) + 1;
  index_ = lineStartIndex_ = 0;
  lineStyle_ = style_;
  drawingPass_ = false;

  const size_t n = text.size();
  bool stopped = false;
  while (index_ < n && !stopped) {
    const unsigned char c = static_cast<unsigned char>(text[index_]);
    if (c == '\n') {
      ++index_;
      // The line feed is consumed first, so an empty line has taken a byte and NewLine does not
      // take it for a line without progress.
      stopped = !NewLine();
      continue;
    }
    // "#<", "#>" and "##" (the markup escape that outside texts pass
    // through) stand for the plain second character, never a tag.
    const size_t skip =
        c == '#' && index_ + 1 < n && (text[index_ + 1] == '<' || text[index_ + 1] == '>' || text[index_ + 1] == '#')
            ? 1
            : 0;
    if (c == '<' && !skip) {
      // A tag: ">" within the next 256 bytes and a body ParseTag accepts.
      size_t limit = std::min(n, index_ + 257);
      size_t close = index_ + 1;
      while (close < limit && text[close] != '>') ++close;
      if (close < limit && close > index_ + 1 && ParseTag(text.data() + index_ + 1, close - index_ - 1)) {
        index_ = close + 1;
        // When a text ends in a tag, its last line has so far been measured but not drawn; this
        // asks NewLine for the drawing pass.
        bool endsText = index_ >= n && !drawingPass_ && !measureOnly_;
        if (x_ >= static_cast<int64_t>(width_) - style_.rightMargin || endsText) stopped = !NewLine();
        continue;
      }
    }
    // One character: one byte, or a lead byte and its trail (a lead byte at
    // the very end stands alone).
    const bool wide = !skip && plat::IsGbkLead(c);
    const size_t bytes = wide ? std::min<size_t>(2, n - index_) : 1;
    const int64_t advance = wide ? style_.wideAdvance : halfAdvance_;
    // Pitch is counted per byte, so a two-byte character gets it twice.
    const int64_t pitch = wide ? 2 * static_cast<int64_t>(style_.pitch) : style_.pitch;
    // At x 90 of 100 with size 16 and no pitch or margin, a one-byte character ends at 98 and
    // fits; a two-byte one would end at 106 and does not.
    if (x_ + pitch + advance <= static_cast<int64_t>(width_) - style_.rightMargin) {
      if (x_ != lineStartX_) x_ += pitch;
      PlaceGlyph(text.substr(index_ + skip, bytes), advance);
      index_ += skip + bytes;
      if (index_ >= n && !drawingPass_ && !measureOnly_) stopped = !NewLine();
      continue;
    }
    if (!style_.wrap) {
      // The text ends here, but the part of the line before this character
      // still gets its drawing pass.
      stopped = drawingPass_ || measureOnly_ || !NewLine();
    } else if (drawingPass_ && height_ < style_.rowSpace + lineTop_ + style_.size + lineHeight_) {
      stopped = true;  // the next line would leave the buffer
    } else {
      // NewLine has put x_ back at a line's start. A character that still passes the width there,
      // such as 16 columns in a buffer of 10, would fail again on the next round, so the layout
      // stops.
      stopped = !NewLine() || static_cast<int64_t>(width_) < x_ + advance;
    }
  }
  // A text that runs to its end leaves the style its last tags set for the next call; a stopped
  // one gets the starting style back.
  if (stopped) ApplyStyle(startStyle_);
  pixels_ = nullptr;
}

void TextRenderer::DrawText(uint32_t* pixels, int32_t width, int32_t height, int32_t x, int32_t y,
                            std::string_view text) {
  Layout(pixels, width, height, x, y, text, false);
}

int32_t TextRenderer::Measure(int32_t width, std::string_view text) {
  Layout(nullptr, width, 999999, 0, 0, text, true);
  return Clamp32(lineBottom_);
}

// ---------------------------------------------------------------------------
// Labels

int32_t TextRenderer::PlainWidth(const TextStyle& style, std::string_view text) {
  int64_t width = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (!plat::IsGbkLead(static_cast<unsigned char>(text[i]))) {
      width += (static_cast<int64_t>(style.size) + 1) / 2 + style.pitch;
    } else {
      width += static_cast<int64_t>(style.size) + 2 * static_cast<int64_t>(style.pitch);
      ++i;
    }
  }
  return Clamp32(width);
}

void TextRenderer::ShortenLabel(std::string& text) {
  const size_t length = text.size();
  if (length < 3) {
    text.clear();
  } else if (length < 5) {
    text.resize(plat::IsGbkLead(static_cast<unsigned char>(text[0])) ? 2 : 1);
  } else {
    int high = 0;
    // An odd number of high bytes hints that the last four begin inside a character, so one byte
    // more is kept before the exact cut.
    for (size_t i = length - 4; i < length; ++i) high += static_cast<unsigned char>(text[i]) >= 0x80;
    size_t keep = high % 2 ? length - 3 : length - 4;
    // Trail bytes may look like ASCII; the cut must still fall between characters.
    text.resize(plat::GbkCutLength(text, keep));
    // "abcdefgh" becomes "abcd.." and then "ab..": the old dots fall within the bytes removed, so
    // they do not pile up and the text shrinks with each call.
    text += "..";
  }
}

TextPoint TextRenderer::FitText(int32_t width, int32_t height, std::string& text, TextFitRecord* fit,
                                int32_t marginX, int32_t marginY, int32_t forcedSize) {
  TextPoint result;
  const int64_t W = width, H = height;
  int64_t hm = 0, vm = 0;
  bool shortened = false;
  for (;;) {
    const int64_t L = static_cast<int64_t>(text.size());
    if (L == 0) return result;
    if (marginX != 0) hm = marginX;
    if (marginY != 0) vm = marginY;
    // A byte is half the size wide. With default margins, half a size is left at each side: L * s
    // / 2 + s = W, hence s = 2W / (L + 2).
    int64_t s = marginX == 0 ? UnsignedDiv(2 * W, L + 2) : UnsignedDiv(2 * W - 4 * hm, L);
    int64_t t = marginY == 0 ? 2 * H / 3 : H - 2 * vm;
    s = std::min(s, t);
    if (marginX == 0) hm = s / 2;
    if (marginY == 0) vm = s / 4;
    int64_t size = forcedSize != 0 ? forcedSize : s;
    // An even size makes a one-byte cell exactly half of it; 15 becomes 14.
    size = 2 * (size / 2);
    const int64_t minimum = std::max<int64_t>(std::min(W, H) / 5, 12);

    if (forcedSize != 0) {
      while (W - 2 * hm - size * static_cast<int64_t>(text.size()) / 2 < 0) {
        ShortenLabel(text);
        shortened = true;
        if (text.size() < 3) {
          text.clear();
          return result;
        }
      }
    }
    const int64_t len = static_cast<int64_t>(text.size());

    int64_t one = 0, two = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      if (plat::IsGbkLead(static_cast<unsigned char>(text[i]))) {
        ++two;
        ++i;
      } else {
        ++one;
      }
    }
    const bool allTwoByte = one == 0;
    const bool hasOneByte = one > 0;
    if (plat::IsGbkLead(static_cast<unsigned char>(text[0]))) {
      --two;
    } else {
      --one;
    }
    // Gaps in units of pitch, two for a two-byte character as in Layout. Two such characters in
    // 120 x 30 with default margins get size 20, units 2 and side 20, so the pitch is (120 - 40 -
    // 40) / 2 = 20 and x is 20: they cover columns 20 to 39 and 80 to 99.
    const int64_t units = one + 2 * two;

    const int64_t textW = size * len / 2;
    int64_t side = std::max((W - textW) / (units + 2), hm);
    int64_t y = (H - size) / 2;
    int64_t pitch = (len > 2 || (len > 1 && hasOneByte)) && units > 0 ? (W - 2 * side - textW) / units : 0;
    int64_t rowSpace = 0;
    int64_t x = (W - units * pitch - textW) / 2;
    int64_t leftMargin = x;

    // Splitting needs an even number of two-byte characters, so that both rows hold the same
    // count; a shortened label or a forced size stays on one row.
    if (len % 4 == 0 && allTwoByte && !shortened && forcedSize == 0) {
      // Two rows of len / 4 characters each.
      int64_t s2 = marginX == 0 ? 2 * W / (len / 2 + 2) : 4 * (W - 2 * hm) / len;
      int64_t t2 = marginY == 0 ? H / 3 : (H - 2 * vm) / 2;
      s2 = std::min(s2, t2);
      if (marginX == 0) hm = s2 / 2;
      if (marginY == 0) vm = s2 / 2;
      if (size <= s2) {
        size = 2 * (s2 / 2);
        // Four characters in 100 x 60 with default margins: size 20, gaps 2, row width 40, side 15
        // and pad 6, giving pitch 15, row space 60 - 2 * 26 = 8 and rows from 6 to 25 and 34 to
        // 53.
        const int64_t gaps = (2 * two - 2) / 2;
        const int64_t rowW = size * len / 4;
        side = std::max((W - rowW) / (gaps + 2), hm);
        const int64_t pad = std::max<int64_t>((H - 4 * (s2 / 2)) / 3, marginY);
        pitch = len < 5 || gaps == 0 ? 0 : (W - 2 * side - rowW) / gaps;
        x = (W - gaps * pitch - rowW) / 2;
        rowSpace = H - 2 * (size + pad);
        // NewLine starts the second row at the left margin, so it must equal x to line up with the
        // first.
        leftMargin = x;
        y = pad;
      }
    }

    if (fit) {
      fit->style.size = Clamp32(size);
      fit->style.wideAdvance = Clamp32(size);
      fit->style.pitch = Clamp32(pitch);
      fit->style.rowSpace = Clamp32(rowSpace);
      fit->style.leftMargin = Clamp32(leftMargin);
    }
    result.x = Clamp32(x);
    result.y = Clamp32(y);

    // Below the minimum size the label is shortened and the whole fit is done again, overwriting
    // what fit received; the shortened flag keeps it on one row from then on.
    if (size < minimum && len > 4 && forcedSize == 0) {
      ShortenLabel(text);
      shortened = true;
      continue;
    }
    return result;
  }
}
