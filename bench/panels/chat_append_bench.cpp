// The chat pane of a long evening: a pane that keeps 100, 1,000 or 10,000
// lines of chat, each with two looping emoticons. Its idle frame pass (the
// visible emoticons animate, the others wait off screen) should cost the
// same whatever the pane holds; so should appending a line to the full
// pane, which also drops the oldest line and, at the object module's next
// updates, its emoticons.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/support/bench_skin.h"
#include "bench/widgets/headless_engine.h"
#include "panels/chat_box.h"
#include "panels/chat_markup.h"

namespace {

struct FullPane {
  headless::Engine e{800, 600};
  benchskin::Skin skin{e.resources};
  ChatBox* box = new ChatBox();
  ChatTextView* pane = nullptr;
  std::string line;

  explicit FullPane(int lines) {
    e.scene->AddObject(box);
    box->SetPosition(150, 300);
    box->SetSize(240, 400);
    box->Layout();
    box->Show();
    ChatSpeaker speaker;
    speaker.nickname = "player7";
    speaker.nameColour = 0xE6641E;
    speaker.textColour = 0x147800;
    line = ChatPlayerLine(speaker, "good game #_001 well played #_002 again");
    pane = box->GetPane();
    pane->SetMaxLines(lines);
    while (pane->GetLineCount() < pane->GetMaxLines()) box->AppendText(line);
    // The repaint, the emoticons' first frames and any dropped lines settle.
    for (int i = 0; i < 8; ++i) e.Step();
  }
};

void BM_ChatIdleFramePass(benchmark::State& state) {
  FullPane f(static_cast<int>(state.range(0)));
  if (!f.skin.Check(state)) return;
  for (auto _ : state) f.e.Step();
  state.SetItemsProcessed(state.iterations());
  state.counters["lines"] = f.pane->GetLineCount();
  state.counters["actions"] = f.e.om->CountActiveActions();
  state.counters["objects"] = f.e.om->GetObjectCount();
  f.skin.Check(state);
}
BENCHMARK(BM_ChatIdleFramePass)->ArgName("lines")->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_AppendLineWithTwoEmoticonsToAFullPane(benchmark::State& state) {
  FullPane f(static_cast<int>(state.range(0)));
  if (!f.skin.Check(state)) return;
  int appended = 0;
  for (auto _ : state) {
    f.box->AppendText(f.line);
    // The object module frees the dropped lines' emoticons at its update.
    if (++appended % 64 == 0) f.e.Step();
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["lines"] = f.pane->GetLineCount();
  f.skin.Check(state);
}
BENCHMARK(BM_AppendLineWithTwoEmoticonsToAFullPane)
    ->ArgName("lines")
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
