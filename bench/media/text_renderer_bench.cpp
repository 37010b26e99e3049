// Text renderer: drawing one mixed line (glyphs cached after the first pass)
// and measuring a longer wrapped text.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/media/text_renderer.h"

namespace {

// Fields not set here stay zero through the empty initialiser.
TextStyle BenchStyle(int size) {
  TextStyle s{};
  s.size = s.wideAdvance = size;
  s.weight = 400;
  s.wrap = 1;
  s.alpha = 255;
  s.colour = 0x00FFFFFF;
  return s;
}

// 40 characters: 16 two-byte and 24 one-byte ones.
const std::string kMixedLine = "Pelvanu玩家摸到了精牌: 红中x2,东风碰杠 score 88 胡牌啦!!";

// Cycles through six parts, 43 characters a round, and stops at the first part that reaches 200.
// Four rounds make 172, then 6, 7, 8 and 8 more bring it to 201, ending after a closing tag.
// Markup characters count too.
std::string LongText() {
  std::string text;
  const std::string parts[] = {"系统通知: ", "<c=255>", "player42", "</color>", "获得了银子 1200 两。", "\n"};
  size_t characters = 0;
  for (int i = 0; characters < 200; ++i) {
    const std::string& p = parts[i % 6];
    text += p;
    for (size_t k = 0; k < p.size(); ++k) {
      // A byte above 0x80 leads a two-byte character, so its second byte is skipped and the pair
      // counts once.
      if (static_cast<unsigned char>(p[k]) > 0x80) ++k;
      ++characters;
    }
  }
  return text;
}

// There is no warm-up draw, so the first pass of the loop also bears the cost of filling the glyph
// cache.
void BM_DrawMixedLine(benchmark::State& state) {
  TextRenderer renderer;
  renderer.Setup();
  renderer.ApplyStyle(BenchStyle(14));
  const int width = 600, height = 20;
  std::vector<uint32_t> pixels(size_t(width) * height);
  for (auto _ : state) {
    renderer.DrawText(pixels.data(), width, height, 0, 2, kMixedLine);
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * 40);
}
BENCHMARK(BM_DrawMixedLine);

void BM_Measure200(benchmark::State& state) {
  TextRenderer renderer;
  renderer.Setup();
  renderer.ApplyStyle(BenchStyle(12));
  const std::string text = LongText();
  for (auto _ : state) {
    benchmark::DoNotOptimize(renderer.Measure(180, text));
    // Applied again so that the next Measure starts from the same style, whatever the colour tags
    // in the text did to it. This call is inside the timed loop and counts towards the result.
    renderer.ApplyStyle(BenchStyle(12));
  }
  state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_Measure200);

}  // namespace
