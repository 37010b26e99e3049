/*
 * Paints shapes and text into one array of 32-bit pixels and hands the result to the pps or PNG
 * encoder. Rect, Box, Line and Triangle store pixels through Set, which overwrites colour and
 * alpha, while Ellipse and Text go through Blend, which mixes with what is already there, so
 * drawing order matters. Set and Get do the clipping, so a shape may hang over the edge of a
 * frame. Text depends on the shared glyph source; while that is not ready, text measures 0 and
 * draws nothing, and the other shapes still work.
 */
#include "tools/skingen/skin_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/image_types.h"
#include "engine/media/pps.h"
#include "platform/files.h"
#include "platform/glyphs.h"
#include "platform/image_codec.h"

namespace skin {

// t is clamped, so the result stays between a and b. The cast drops the fraction: halfway from 0
// to 255 gives 127.
Rgb Mix(Rgb a, Rgb b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return {static_cast<int>(a.r + (b.r - a.r) * t), static_cast<int>(a.g + (b.g - a.g) * t),
          static_cast<int>(a.b + (b.b - a.b) * t)};
}

// Each channel saturates separately, so a strong factor can shift the hue: {246, 240, 222} times
// 1.05 gives {255, 252, 233}.
Rgb Shade(Rgb c, double f) {
  auto s = [f](int v) { return std::clamp(static_cast<int>(v * f), 0, 255); };
  return {s(c.r), s(c.g), s(c.b)};
}

// Leaves out untouched on failure, so a caller can load a default first and ignore the result.
bool ParseColour(std::string_view text, Rgb& out) {
  if (!text.empty() && text[0] == '#') text.remove_prefix(1);
  if (text.size() != 6) return false;
  unsigned v = 0;
  for (char ch : text) {
    int d;
    if (ch >= '0' && ch <= '9') d = ch - '0';
    else if (ch >= 'a' && ch <= 'f') d = ch - 'a' + 10;
    else if (ch >= 'A' && ch <= 'F') d = ch - 'A' + 10;
    else return false;
    // Six digits fill exactly 24 bits, so v cannot overflow; c82828 ends up as 200, 40, 40.
    v = v * 16 + static_cast<unsigned>(d);
  }
  out = {static_cast<int>(v >> 16), static_cast<int>((v >> 8) & 0xff), static_cast<int>(v & 0xff)};
  return true;
}

// The lead byte gives the number n of continuation bytes and the top bits of the code point; each
// continuation byte adds six bits. E4 B8 AD becomes 4, then 0x138, then 0x4E2D.
std::vector<uint32_t> DecodeUtf8(std::string_view s) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    size_t n;
    uint32_t cp;
    if (c < 0x80) n = 0, cp = c;
    else if ((c >> 5) == 6) n = 1, cp = c & 0x1F;
    else if ((c >> 4) == 14) n = 2, cp = c & 0x0F;
    else if ((c >> 3) == 30) n = 3, cp = c & 0x07;
    else {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // Checks that the last continuation byte lies inside the text before the loop reads any of
    // them.
    bool ok = i + n < s.size();
    for (size_t k = 1; ok && k <= n; ++k) {
      const auto t = static_cast<unsigned char>(s[i + k]);
      if ((t & 0xC0) != 0x80) ok = false;
      else cp = (cp << 6) | (t & 0x3F);
    }
    // Only the lead byte is skipped, so decoding resumes at the next byte: E4 41 42 gives U+FFFD,
    // then A and B, and no good character is swallowed.
    if (!ok) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += n + 1;
  }
  return out;
}

// Sizes are raised to at least 1, so there is always a pixel to draw on. px_ is declared after the
// three sizes and so is built from the corrected members; its zero words mean fully transparent.
Picture::Picture(int w, int h, int frames)
    : w_(std::max(w, 1)), h_(std::max(h, 1)), frames_(std::max(frames, 1)),
      px_(static_cast<size_t>(w_) * h_ * frames_) {}

void Picture::Set(int f, int x, int y, Rgb c, int a) {
  if (x < 0 || y < 0 || x >= w_ || y >= h_ || f < 0 || f >= frames_) return;
  // Frames follow each other as blocks of h_ rows: in a 10x5 picture, frame 2, x 3, y 1 is word (2
  // * 5 + 1) * 10 + 3 = 113. The size_t cast comes first so that the product is not computed in
  // int.
  px_[(static_cast<size_t>(f) * h_ + y) * w_ + x] = (static_cast<uint32_t>(std::clamp(a, 0, 255)) << 24) |
                                                    (static_cast<uint32_t>(std::clamp(c.r, 0, 255)) << 16) |
                                                    (static_cast<uint32_t>(std::clamp(c.g, 0, 255)) << 8) |
                                                    static_cast<uint32_t>(std::clamp(c.b, 0, 255));
}

uint32_t Picture::Get(int f, int x, int y) const {
  // Outside the picture reads as 0, the same value as a transparent pixel.
  if (x < 0 || y < 0 || x >= w_ || y >= h_ || f < 0 || f >= frames_) return 0;
  return px_[(static_cast<size_t>(f) * h_ + y) * w_ + x];
}

void Picture::Blend(int f, int x, int y, Rgb c, int a) {
  if (a <= 0) return;
  const uint32_t old = Get(f, x, y);
  const int oa = static_cast<int>(old >> 24);
  // A fully transparent pixel takes the new colour unmixed. Mixing would pull in its stored
  // colour, black after construction or Clear, and darken soft edges drawn on clear ground.
  if (a >= 255 || oa == 0) {
    Set(f, x, y, c, std::max(a, oa));
    return;
  }
  const Rgb oc{static_cast<int>((old >> 16) & 0xff), static_cast<int>((old >> 8) & 0xff),
               static_cast<int>(old & 0xff)};
  const double t = a / 255.0;
  // Coverage closes part of the gap to opaque, so alpha never drops: 128 blended over 128 gives
  // 191.
  Set(f, x, y, Mix(oc, c, t), static_cast<int>(oa + (255 - oa) * t));
}

void Picture::Fill(int f, Rgb c, int a) { Rect(f, 0, 0, w_, h_, c, a); }

// Right and bottom are exclusive, and an empty or inverted rectangle draws nothing. Clipping the
// loop bounds avoids walking pixels that Set would reject.
void Picture::Rect(int f, int l, int t, int r, int b, Rgb c, int a) {
  for (int y = std::max(t, 0); y < std::min(b, h_); ++y)
    for (int x = std::max(l, 0); x < std::min(r, w_); ++x) Set(f, x, y, c, a);
}

void Picture::Clear(int f, int l, int t, int r, int b) {
  // Clear writes px_ directly instead of through Set, so the frame has to be checked here.
  if (f < 0 || f >= frames_) return;
  for (int y = std::max(t, 0); y < std::min(b, h_); ++y)
    for (int x = std::max(l, 0); x < std::min(r, w_); ++x) px_[(static_cast<size_t>(f) * h_ + y) * w_ + x] = 0;
}

double Picture::RoundedCover(double x, double y, double l, double t, double r, double b, double radius) {
  const double px = x + 0.5, py = y + 0.5;
  // Capping the radius at half the shorter side keeps opposite corners from overlapping, so the
  // clamp bounds below stay in order for a rectangle that is not inverted.
  radius = std::max(0.0, std::min({radius, (r - l) / 2, (b - t) / 2}));
  // (cx, cy) is the nearest point of the rectangle shrunk by the radius, and d is the signed
  // distance to the rounded outline, negative inside. With a 10x10 box and radius 3, pixel (1, 0)
  // is 2.92 from (3, 3), so d is -0.08 and the coverage 0.58.
  const double cx = std::clamp(px, l + radius, r - radius), cy = std::clamp(py, t + radius, b - radius);
  const double d = std::hypot(px - cx, py - cy) - radius;
  // Square corners need their own test: with radius 0 an inside pixel is its own nearest point, d
  // is 0, and the formula below would give half coverage everywhere.
  if (radius <= 0) return (px >= l && px <= r && py >= t && py <= b) ? 1.0 : 0.0;
  return std::clamp(0.5 - d, 0.0, 1.0);
}

void Picture::Box(int f, int l, int t, int r, int b, double radius, Rgb top, Rgb bottom, Rgb outline) {
  for (int y = t; y < b; ++y)
    for (int x = l; x < r; ++x) {
      // The outer shape sets the alpha. The inner one, a pixel smaller on each side, chooses
      // between outline and fill, so both borders of the outline are soft. Set overwrites, so the
      // soft rim replaces the background and does not mix with it.
      const double outer = RoundedCover(x, y, l, t, r, b, radius);
      if (outer <= 0) continue;
      const double inner = RoundedCover(x, y, l + 1, t + 1, r - 1, b - 1, std::max(radius - 1, 0.0));
      // Dividing by the height less one makes the last row reach bottom exactly: five rows use 0,
      // 0.25, 0.5, 0.75 and 1. The floor of 1 avoids dividing by zero for a single row.
      const Rgb fill = Mix(top, bottom, (y - t) / std::max(1.0, b - t - 1.0));
      Set(f, x, y, Mix(outline, fill, inner), static_cast<int>(outer * 255));
    }
}

void Picture::Bevel(int f, int l, int t, int r, int b, Rgb face, bool sunken, int width) {
  Rect(f, l, t, r, b, face);
  const Rgb light = Shade(face, 1.35), dark = Shade(face, 0.55);
  // Each pass draws a ring one pixel further in. The lower and right strokes come last, so they
  // own the lower-left and upper-right corners.
  for (int i = 0; i < width; ++i) {
    const Rgb a = sunken ? dark : light, z = sunken ? light : dark;
    Rect(f, l + i, t + i, r - i, t + i + 1, a);
    Rect(f, l + i, t + i, l + i + 1, b - i, a);
    Rect(f, l + i, b - i - 1, r - i, b - i, z);
    Rect(f, r - i - 1, t + i, r - i, b - i, z);
  }
}

void Picture::Ellipse(int f, double l, double t, double r, double b, Rgb c, int a) {
  const double cx = (l + r) / 2, cy = (t + b) / 2, rx = (r - l) / 2, ry = (b - t) / 2;
  if (rx <= 0 || ry <= 0) return;
  for (int y = static_cast<int>(t); y < static_cast<int>(std::ceil(b)); ++y)
    for (int x = static_cast<int>(l); x < static_cast<int>(std::ceil(r)); ++x) {
      const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
      // The normalised distance is scaled by the shorter half-axis to approximate pixels; for a
      // circle this is exact. The result sets a soft edge about one pixel wide.
      const double d = (std::sqrt(dx * dx + dy * dy) - 1.0) * std::min(rx, ry);
      const double cover = std::clamp(0.5 - d, 0.0, 1.0);
      if (cover > 0) Blend(f, x, y, c, static_cast<int>(cover * a));
    }
}

void Picture::Line(int f, int x0, int y0, int x1, int y1, Rgb c, int thick) {
  // About two samples per pixel of the longer axis leave no gaps after rounding, and the added 1
  // keeps n above zero when both ends coincide.
  const int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0)) * 2 + 1;
  for (int i = 0; i <= n; ++i) {
    const double t = static_cast<double>(i) / n;
    const int x = static_cast<int>(std::lround(x0 + (x1 - x0) * t));
    const int y = static_cast<int>(std::lround(y0 + (y1 - y0) * t));
    // The pen is a square that grows right and down from the point, so a thick line is not centred
    // on its coordinates.
    for (int dy = 0; dy < thick; ++dy)
      for (int dx = 0; dx < thick; ++dx) Set(f, x + dx, y + dy, c);
  }
}

void Picture::Triangle(int f, double ax, double ay, double bx, double by, double cx, double cy, Rgb c) {
  auto edge = [](double x0, double y0, double x1, double y1, double x, double y) {
    return (x1 - x0) * (y - y0) - (y1 - y0) * (x - x0);
  };
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) {
      const double px = x + 0.5, py = y + 0.5;
      const double e0 = edge(ax, ay, bx, by, px, py), e1 = edge(bx, by, cx, cy, px, py),
                   e2 = edge(cx, cy, ax, ay, px, py);
      // The three signs agree for a point inside, all positive or all negative depending on the
      // order of the corners, so either winding works. Points on an edge count as inside.
      if ((e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0)) Set(f, x, y, c);
    }
}

namespace {

// Shared by TextWidth and Text so that both measure and draw with the same face and minimum size.
plat::FontSpec Font(int size, bool bold) {
  plat::GlyphSource& glyphs = plat::GlyphSource::Shared();
  plat::FontSpec font;
  font.face = glyphs.IsReady() ? glyphs.FindFace("") : 0;
  font.size = std::max(size, 4);
  font.bold = bold;
  return font;
}

}  // namespace

int Picture::TextWidth(std::string_view utf8, int size, bool bold) {
  plat::GlyphSource& glyphs = plat::GlyphSource::Shared();
  if (!glyphs.IsReady()) return 0;
  const plat::FontSpec font = Font(size, bold);
  int w = 0;
  for (uint32_t cp : DecodeUtf8(utf8)) {
    auto g = glyphs.Glyph(font, cp);
    // A missing glyph counts as half the size, the same step Text takes; the two must agree or
    // Label would centre wrongly.
    w += g ? g->advance : size / 2;
  }
  return w;
}

int Picture::Text(int f, int x, int y, std::string_view utf8, int size, Rgb c, bool bold) {
  plat::GlyphSource& glyphs = plat::GlyphSource::Shared();
  if (!glyphs.IsReady()) return 0;
  const plat::FontSpec font = Font(size, bold);
  // y is the top of the cell, so the ascent moves down to the baseline, from which each glyph's
  // own top offset is measured upwards.
  const int baseline = y + glyphs.Metrics(font).ascent;
  int pen = x;
  for (uint32_t cp : DecodeUtf8(utf8)) {
    auto g = glyphs.Glyph(font, cp);
    if (!g) {
      pen += size / 2;
      continue;
    }
    for (int row = 0; row < g->rows; ++row)
      for (int col = 0; col < g->width; ++col) {
        const int a = g->coverage[static_cast<size_t>(row) * g->width + col];
        if (a) Blend(f, pen + g->left + col, baseline - g->top + row, c, a);
      }
    pen += g->advance;
  }
  return pen - x;
}

void Picture::Label(int f, int l, int t, int r, int b, std::string_view utf8, Rgb c, Rgb halo, int size) {
  if (utf8.empty() || r - l < 4 || b - t < 4) return;
  // The automatic size is six tenths of the height, kept within 8 to 16: a height of 20 gives 12,
  // one of 40 gives 16. The loop below also shrinks a size the caller asked for, leaving two
  // pixels of width for the halo.
  if (size <= 0) size = std::clamp((b - t) * 6 / 10, 8, 16);
  while (size > 8 && TextWidth(utf8, size) > r - l - 2) --size;
  const int w = TextWidth(utf8, size);
  // Text still too wide at size 8 makes the offset negative and spills evenly over both sides of
  // the rectangle.
  const int x = l + (r - l - w) / 2, y = t + (b - t - size) / 2;
  // The halo is eight copies shifted by one pixel. They must be drawn before the label itself,
  // which would otherwise be covered.
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (dx || dy) Text(f, x + dx, y + dy, utf8, size, halo);
  Text(f, x, y, utf8, size, c);
}

bool Picture::Opaque() const {
  for (const uint32_t px : px_)
    if ((px >> 24) != 0xFF) return false;
  return true;
}

std::vector<uint8_t> Picture::EncodePps(int hotX, int hotY, uint32_t delay, bool alpha) const {
  std::vector<uint8_t> bytes(px_.size() * 4);
  for (size_t i = 0; i < px_.size(); ++i) {
    // Shifting fixes the byte order as blue, green, red, alpha whatever the host's endianness.
    bytes[i * 4 + 0] = static_cast<uint8_t>(px_[i]);
    bytes[i * 4 + 1] = static_cast<uint8_t>(px_[i] >> 8);
    bytes[i * 4 + 2] = static_cast<uint8_t>(px_[i] >> 16);
    bytes[i * 4 + 3] = static_cast<uint8_t>(px_[i] >> 24);
  }
  // The frame descriptor keeps bare pointers to delays and bytes, so both vectors must live until
  // PpsEncode returns.
  std::vector<uint32_t> delays(static_cast<size_t>(frames_), delay);
  ImageFrame f;
  f.width = static_cast<uint16_t>(w_);
  f.height = static_cast<uint16_t>(h_);
  f.frameCount = static_cast<uint16_t>(frames_);
  f.pixels = bytes.data();
  f.pixelBytes = static_cast<uint32_t>(bytes.size());
  f.transparent = kNoColour;
  f.flags = alpha ? IMAGE_ALPHA | IMAGE_TRANSPARENT : 0u;
  if (delay && frames_ > 1) {
    f.flags |= IMAGE_DELAYS;
    f.delays = delays.data();
  }
  if (hotX || hotY) {
    f.flags |= kPpsHotSpot;
    f.hotSpotX = static_cast<int16_t>(hotX);
    f.hotSpotY = static_cast<int16_t>(hotY);
  }
  return PpsEncode(f, nullptr, PPS_CODING_BEST);
}

bool Picture::SavePps(const std::string& path, int hotX, int hotY, uint32_t delay) const {
  const std::vector<uint8_t> out = EncodePps(hotX, hotY, delay);
  // An empty result counts as a failed encoding, and no file is written for it.
  return !out.empty() && plat::WriteFileBytes(path, out.data(), out.size());
}

bool Picture::SavePng(const std::string& path) const {
  std::string error;
  // The frames are already contiguous rows, so the strip is passed as one image of height h_ *
  // frames_.
  if (plat::SavePng(path, px_.data(), w_, h_ * frames_, true, &error)) return true;
  std::fprintf(stderr, "picture: %s: %s\n", path.c_str(), error.c_str());
  return false;
}

}  // namespace skin
