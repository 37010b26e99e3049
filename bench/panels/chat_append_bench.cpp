// Appending a chat line that holds two emoticons to a chat pane that
// already keeps its full number of lines (so every append also drops the
// oldest line), as the table's chat does all evening.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/support/bench_skin.h"
#include "bench/widgets/headless_engine.h"
#include "panels/chat_box.h"
#include "panels/chat_markup.h"

namespace {

void BM_AppendLineWithTwoEmoticonsToAFullPane(benchmark::State& state) {
  headless::Engine e(800, 600);
  benchskin::Skin skin(e.resources);
  auto* box = new ChatBox();
  e.scene->AddObject(box);
  box->SetPosition(150, 300);
  box->SetSize(240, 400);
  box->Layout();
  box->Show();
  ChatSpeaker speaker;
  speaker.nickname = "player7";
  speaker.nameColour = 0xE6641E;
  speaker.textColour = 0x147800;
  const std::string line = ChatPlayerLine(speaker, "good game #_001 well played #_002 again");
  ChatTextView* pane = box->GetPane();
  while (pane->GetLineCount() < pane->GetMaxLines()) box->AppendText(line);
  e.Step();
  if (!skin.Check(state)) return;
  int appended = 0;
  for (auto _ : state) {
    box->AppendText(line);
    // The object module frees the dropped lines' emoticons at its update.
    if (++appended % 64 == 0) e.Step();
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["lines"] = pane->GetLineCount();
  skin.Check(state);
}
BENCHMARK(BM_AppendLineWithTwoEmoticonsToAFullPane)->Unit(benchmark::kMicrosecond);

}  // namespace
