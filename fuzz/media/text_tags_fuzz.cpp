// The engine's inline text tags ("<c=255>", "<s=14>", ...) and the text
// around them through the renderer's layout and drawing: the first byte
// gives the width, the second the style, the rest is the text. Every tag
// body is also tried alone.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/media/text_renderer.h"

namespace {

// Glyphs as blocks of their font's size: no font library in the loop.
class BlockGlyphs : public plat::GlyphProvider {
 public:
  bool IsReady() override { return true; }
  int FindFace(std::string_view face) override { return face.empty() ? 0 : 1 + static_cast<int>(face.size() % 3); }
  plat::FontMetrics Metrics(const plat::FontSpec& font) override {
    plat::FontMetrics m;
    m.ascent = font.size - 1;
    m.descent = 1;
    m.underlinePosition = 0;
    m.underlineThickness = 1;
    return m;
  }
  std::shared_ptr<const plat::GlyphImage> Glyph(const plat::FontSpec& font, uint32_t cp) override {
    auto g = std::make_shared<plat::GlyphImage>();
    g->width = font.size / 2 + static_cast<int>(cp % 3);
    g->rows = font.size;
    g->top = font.size - 1;
    g->advance = g->width + 1;
    g->coverage.assign(static_cast<size_t>(g->width) * g->rows, static_cast<uint8_t>(cp));
    return g;
  }
};

TextRenderer& Renderer() {
  static BlockGlyphs* glyphs = new BlockGlyphs();
  static TextRenderer* renderer = [] {
    auto* r = new TextRenderer(glyphs);
    r->Setup();
    return r;
  }();
  return *renderer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  TextRenderer& r = Renderer();
  const int32_t width = 1 + data[0] % 96;
  TextStyle style{};
  style.size = 1 + (data[1] & 0x1F);
  style.wideAdvance = style.size;
  style.weight = (data[1] & 0x20) ? 700 : 400;
  style.wrap = (data[1] & 0x40) ? 1 : 0;
  style.underline = (data[1] >> 7) & 1;
  style.pitch = data[1] % 3;
  style.alpha = 255;
  style.colour = 0x00FFFFFF;
  const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
  r.Lock();
  r.ApplyStyle(style);
  const int32_t height = r.Measure(width, text);
  if (height < 1) __builtin_trap();
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * 32, 0);
  r.ApplyStyle(style);
  r.DrawText(pixels.data(), width, 32, 0, 0, text);
  // Each tag body on its own, tested and then applied.
  for (size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1)) {
    const size_t end = text.find('>', at + 1);
    if (end == std::string_view::npos) break;
    std::vector<char> body(text.begin() + static_cast<long>(at + 1), text.begin() + static_cast<long>(end));
    const bool is = r.IsTag(body.data(), body.size());
    if (r.ParseTag(body.data(), body.size()) != is) __builtin_trap();
  }
  TextStyle after;
  r.GetStyle(&after);
  (void)TextRenderer::PlainWidth(after, text);
  std::string label(text.substr(0, 64));
  TextRenderer::ShortenLabel(label);
  r.Unlock();
  return 0;
}
