// Rebuilding the user list of a full table: eight seated players and 64
// spectators, 72 rows copied, laid out and drawn, as every arrival and
// departure at a crowded table does; on the generated skin.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/support/bench_skin.h"
#include "bench/widgets/headless_engine.h"
#include "panels/user_list.h"
#include "tests/panels/side_panel_fake_host.h"

namespace {

void BM_RebuildUserListOf72Rows(benchmark::State& state) {
  headless::Engine e(800, 600);
  benchskin::Skin skin(e.resources);
  paneltest::FakeSidePanelHost host;
  host.chairs = 8;
  for (int c = 0; c < 8; ++c) host.seats[static_cast<size_t>(c)] = paneltest::Player(c + 1, "player" + std::to_string(c), c);
  for (int s = 0; s < 64; ++s)
    host.spectators[static_cast<size_t>(s)] = paneltest::Player(100 + s, "looker" + std::to_string(s), s % 8, 0, true);
  SetSidePanelHost(&host);
  auto* bar = new UserListBar();
  e.scene->AddObject(bar);
  const int columns[][2] = {{0, 138}, {2, 60}, {1, 60}, {4, 80}, {3, 80}, {5, 80}};
  for (const auto& c : columns) bar->AddColumn(c[0], c[1], "title", 0, 0, 0);
  bar->CreateParts();
  bar->SetPosition(141, 300);
  bar->SetSize(280, 200);
  bar->Layout();
  bar->RebuildRows();
  if (!skin.Check(state)) {
    SetSidePanelHost(nullptr);
    return;
  }
  for (auto _ : state) {
    bar->RebuildRows();
    benchmark::DoNotOptimize(bar->GetList()->Rows().data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(bar->GetList()->Rows().size()));
  state.counters["rows"] = static_cast<double>(bar->GetList()->Rows().size());
  SetSidePanelHost(nullptr);
  skin.Check(state);
}
BENCHMARK(BM_RebuildUserListOf72Rows)->Unit(benchmark::kMicrosecond);

}  // namespace
