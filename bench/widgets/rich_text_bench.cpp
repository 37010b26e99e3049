// The chat pane's hot paths: appending one chat line (an icon, colours, a
// bold name) to a view that already keeps 1000 lines, so that every append
// also drops the oldest line; and repainting the pane, with the pixel cache
// and without it, in place and after scrolling by one line.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/support/bench_skin.h"
#include "bench/widgets/headless_engine.h"
#include "engine/widgets/rich_text_view.h"
#include "platform/text.h"

namespace {

constexpr int kLines = 1000;

struct Pane {
  headless::Engine engine{800, 600};
  benchskin::Skin skin{engine.resources};
  RichTextView* view = new RichTextView();
  int lines = 0;

  Pane() {
    engine.scene->AddObject(view);
    view->Create(300, 240, RTF_SCROLL_BARS | RTF_KEEP_END_VISIBLE | RTF_SELECTABLE | RTF_LINKS, 0);
    view->SetPosition(400, 300);
    view->Show();
    view->SetMaxLines(kLines);
    for (int i = 0; i < kLines + 10; ++i) Append();
    Step();
  }
  void Append() {
    view->AppendText(plat::FormatText(
        " <z=qz系统通知> <c=16711680,e=b>player%d<>: hello there, #rred#b blue <c=255>line %d\r\n", lines % 4, lines));
    ++lines;
  }
  void Step() { engine.Step(); }
};

void BM_AppendChatLine(benchmark::State& state) {
  Pane pane;
  if (!pane.skin.Check(state)) return;
  for (auto _ : state) {
    pane.Append();
    // The delayed repaint runs as it would in the frame pass.
    pane.Step();
  }
  benchmark::DoNotOptimize(pane.view->GetNodeCount());
  state.SetItemsProcessed(state.iterations());
  pane.skin.Check(state);
}
BENCHMARK(BM_AppendChatLine);

// range(0): 1 with the pixel cache; range(1): 1 scrolls a line between repaints.
void BM_RepaintPane(benchmark::State& state) {
  Pane pane;
  if (!pane.skin.Check(state)) return;
  const bool cache = state.range(0) != 0;
  const bool scroll = state.range(1) != 0;
  pane.view->ScrollTo(pane.view->GetOrigin() + pane.view->GetContentHeight() / 2);
  pane.view->Repaint(0);
  int step = 16;
  for (auto _ : state) {
    if (scroll) {
      pane.view->ScrollTo(pane.view->GetScrollY() + step);
      step = -step;
    }
    pane.view->Repaint(cache ? 1 : 0);
  }
  state.SetItemsProcessed(state.iterations());
  pane.skin.Check(state);
}
BENCHMARK(BM_RepaintPane)->ArgNames({"cache", "scroll"})->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1});

}  // namespace
