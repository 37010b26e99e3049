#pragma once
// Helpers of the text renderer tests: a glyph source whose glyphs fill their
// whole character cell (so every drawn cell shows exactly where the layout put
// it) and that records what it was asked for.
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/media/text_renderer.h"
#include "platform/glyphs.h"

namespace texttest {

struct Request {
  uint32_t codePoint;
  plat::FontSpec font;
};

class BlockGlyphs : public plat::GlyphProvider {
 public:
  bool IsReady() override { return true; }
  int FindFace(std::string_view face) override {
    auto it = faces.find(std::string(face));
    if (it != faces.end()) return it->second;
    int id = static_cast<int>(faces.size());
    faces.emplace(std::string(face), id);
    return id;
  }
  // The baseline is the cell's last row and the underline sits on it.
  plat::FontMetrics Metrics(const plat::FontSpec& font) override {
    plat::FontMetrics m;
    m.ascent = font.size - 1;
    m.descent = 1;
    m.underlinePosition = 0;
    m.underlineThickness = 1;
    return m;
  }
  std::shared_ptr<const plat::GlyphImage> Glyph(const plat::FontSpec& font, uint32_t cp) override {
    requests.push_back({cp, font});
    auto g = std::make_shared<plat::GlyphImage>();
    g->width = 400;
    g->rows = font.size;
    g->top = font.size - 1;
    g->left = 0;
    g->coverage.assign(size_t(g->width) * g->rows, 255);
    return g;
  }
  // The drawn characters as text (code points below 0x100 as bytes, others "?").
  std::string Drawn() const {
    std::string s;
    for (const Request& r : requests) s += r.codePoint < 0x100 ? char(r.codePoint) : '?';
    return s;
  }
  std::map<std::string, int> faces;
  std::vector<Request> requests;
};

// A style as canvases make it: face "", weight 400, wrap on, fully opaque.
inline TextStyle MakeStyle(int size, uint32_t colour = 0xFFFFFF) {
  TextStyle s{};
  s.size = s.wideAdvance = size;
  s.weight = 400;
  s.wrap = 1;
  s.alpha = 255;
  s.colour = colour;
  return s;
}

// A 32-bit pixel buffer with helpers to find where ink landed.
struct Canvas {
  int width, height;
  std::vector<uint32_t> pixels;
  Canvas(int w, int h, uint32_t fill = 0) : width(w), height(h), pixels(size_t(w) * h, fill) {}
  uint32_t At(int x, int y) const { return pixels[size_t(y) * width + x]; }
  bool Inked(int x, int y) const { return (At(x, y) >> 24) != 0; }
  // Runs [begin, end) of inked columns on one row.
  std::vector<std::pair<int, int>> Runs(int y) const {
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < width; ++x) {
      if (!Inked(x, y)) continue;
      int begin = x;
      while (x < width && Inked(x, y)) ++x;
      runs.emplace_back(begin, x);
    }
    return runs;
  }
  // Rows [first, last] that hold ink in a column; {-1, -1} when none.
  std::pair<int, int> InkRows(int x) const {
    int first = -1, last = -1;
    for (int y = 0; y < height; ++y)
      if (Inked(x, y)) {
        if (first < 0) first = y;
        last = y;
      }
    return {first, last};
  }
  int InkCount() const {
    int n = 0;
    for (uint32_t p : pixels) n += (p >> 24) != 0;
    return n;
  }
};

}  // namespace texttest
