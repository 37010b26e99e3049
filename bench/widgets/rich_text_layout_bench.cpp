// A long markup text (a notice of 200 lines with pictures, colours, sizes,
// bold names and links) laid out by a rich-text view: through the layout
// step alone, with drawing held, and through the whole append that draws
// it as well. The difference is what drawing the visible part costs.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/support/bench_skin.h"
#include "bench/widgets/headless_engine.h"
#include "engine/widgets/rich_text_view.h"
#include "platform/text.h"

namespace {

std::string LongMarkup(int lines) {
  std::string text;
  for (int i = 0; i < lines; ++i)
    text += plat::FormatText(
        " <z=qz系统通知> <c=16711680,e=b>player%d<>: <size=%d>round %d<> is over, #rwell played#b and "
        "<url_text=http://a.test/r%d,see the round> \xC4\xE3\xBA\xC3 <c=255>line %d\r\n",
        i % 4, 12 + i % 3 * 2, i, i, i);
  return text;
}

struct Pane {
  headless::Engine engine{800, 600};
  benchskin::Skin skin{engine.resources};
  RichTextView* view = new RichTextView();
  const std::string text = LongMarkup(200);

  Pane() {
    engine.scene->AddObject(view);
    view->Create(300, 240, RTF_SCROLL_BARS | RTF_KEEP_END_VISIBLE | RTF_SELECTABLE | RTF_LINKS | RTF_REPAINT_AT_ONCE,
                 0);
    view->SetPosition(400, 300);
    view->Show();
    // The text once, so that fonts and glyphs are warm.
    view->AppendText(text);
    view->Clear();
    engine.Step();
  }
};

// range(0): 1 draws the text (AppendText), 0 lays it out only (LayoutText
// with drawing held).
void BM_LongMarkup(benchmark::State& state) {
  Pane pane;
  if (!pane.skin.Check(state)) return;
  const bool draw = state.range(0) != 0;
  for (auto _ : state) {
    if (draw) {
      pane.view->AppendText(pane.text);
    } else {
      pane.view->HoldDrawing();
      pane.view->LayoutText(pane.text);
    }
    state.PauseTiming();
    pane.view->Clear();
    if (!draw) pane.view->ReleaseDrawing();
    // The links and pictures of the text go at the next pass.
    pane.engine.Step();
    state.ResumeTiming();
  }
  benchmark::DoNotOptimize(pane.view->GetNodeCount());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(pane.text.size()));
  pane.skin.Check(state);
}
BENCHMARK(BM_LongMarkup)->ArgName("draw")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
