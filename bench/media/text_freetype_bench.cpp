// A chat line of 40 Chinese characters: our renderer with its glyph cache
// warm, against FreeType loading and rendering the same glyphs uncached.
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>
#include <vector>

#include "engine/media/text_renderer.h"
#include "platform/glyphs.h"

namespace {

// 40 two-byte characters, as a chat line would hold them.
const std::string kChineseLine = "玩家摸到了精牌红中东风碰杠胡牌啦系统通知获得银子两本局结束请您换张桌子游戏超时出";

void BM_ChatLine_Ours(benchmark::State& state) {
  TextRenderer renderer;
  renderer.Setup();
  renderer.SetFont(14, 400, "宋体", 0, 0);
  renderer.SetColour(0xFFFFFF);
  // Room for 40 characters of 14 pixels and 8 spare: 568 pixels.
  const int width = 40 * 14 + 8, height = 20;
  std::vector<uint32_t> pixels(size_t(width) * height);
  renderer.DrawText(pixels.data(), width, height, 0, 2, kChineseLine);  // warm the cache
  for (auto _ : state) {
    renderer.DrawText(pixels.data(), width, height, 0, 2, kChineseLine);
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * 40);
}
BENCHMARK(BM_ChatLine_Ours)->Name("chat_line/ours");

// Measures glyph loading and rasterising without placing the bitmaps in a line, whereas the
// benchmark above also draws into a pixel buffer.
void BM_ChatLine_FreeType(benchmark::State& state) {
  plat::FontSpec spec;
  spec.face = plat::GlyphSource::Shared().FindFace("宋体");
  spec.size = 14;
  // Describe supplies the file and face index, so FreeType opens the face that the glyph source
  // found for this name.
  plat::GlyphSource::FaceInfo info = plat::GlyphSource::Shared().Describe(spec);
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  // FreeType returns zero on success, and the || keeps FT_New_Face from running with a library
  // that failed to start.
  if (FT_Init_FreeType(&lib) || FT_New_Face(lib, info.file.c_str(), info.index, &face)) {
    state.SkipWithError("no face");
    return;
  }
  FT_Set_Pixel_Sizes(face, 0, 14);
  std::vector<uint32_t> codes;
  // Stepping by two works because the line holds two-byte characters alone; a one-byte character
  // would shift all the pairs after it. The conversion is done before timing starts.
  for (size_t i = 0; i < kChineseLine.size(); i += 2) codes.push_back(plat::GbkCodePoint(std::string_view(kChineseLine).substr(i, 2)));
  for (auto _ : state) {
    for (uint32_t c : codes) {
      // The glyph slot belongs to the face and is overwritten by the next load, so nothing is kept
      // from one character to the next.
      FT_Load_Char(face, c, FT_LOAD_RENDER);
      benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
    }
  }
  state.SetItemsProcessed(state.iterations() * 40);
  // The face goes first, because closing the library destroys the faces still open in it.
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
}
BENCHMARK(BM_ChatLine_FreeType)->Name("chat_line/freetype");

}  // namespace
