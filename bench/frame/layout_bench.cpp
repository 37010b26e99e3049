// The root view's layout pass at 1920x1080 on the generated skin, with the
// table decoration (the pattern tiled over the background, the halo scaled
// into the table, the four corners) and the window chrome, beside copying
// one pre-tiled surface of the same background pixels. Both runs check that
// their background hashes the same.
#include <benchmark/benchmark.h>

#include "bench/support/bench_skin.h"
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/game_core.h"
#include "engine/core/object_module.h"
#include "engine/media/blitter.h"
#include "engine/media/paint_module.h"
#include "engine/media/resource_module.h"
#include "frame/game_frame_view.h"
#include "frame/main_game_view.h"
#include "platform/clock.h"
#include "platform/present.h"
#include "tests/support/recording_app.h"

namespace {

constexpr int kW = 1920, kH = 1080;

class BenchHost : public testsupport::RecordingRootViewHost {
 public:
  bool GetWorkArea(IntRect& out) const override {
    out = {0, 0, kW, kH};
    return true;
  }
};

class BenchView : public GameFrameView {
 public:
  using GameFrameView::GameFrameView;
  void CreateGameParts() override {
    AttachMainGame(new MainGameView(GetHost()));
    SetSidePanelWidth(GetSidePanelWidth());
    SetDefaultSidePanelWidth(GetSidePanelWidth());
  }
};

uint64_t Hash(const std::vector<uint32_t>& pixels) {
  uint64_t h = 1469598103934665603ull;
  for (uint32_t p : pixels) {
    h ^= p;
    h *= 1099511628211ull;
  }
  return h;
}

struct Rig {
  plat::FakeClock clock{0xFFFFF000ull};
  GameCore core{&clock};
  ResourceModule* resources = new ResourceModule();
  ObjectModule* om = new ObjectModule();
  GdiPaintModule* paint = new GdiPaintModule(nullptr, std::make_unique<plat::MemoryPresentTarget>());
  BenchHost host;
  std::unique_ptr<benchskin::Skin> skin;
  BenchView* view = nullptr;

  Rig() {
    if (!std::getenv("VONU_HOME")) setenv("VONU_HOME", "/tmp", 0);
    core.LoadModule(resources, 1, 0);
    core.LoadModule(om, 1, 0);
    core.LoadModule(paint, 1, 0);
    paint->Resize(kW, kH);
    om->SetViewCentre(kW / 2, kH / 2);
    om->SetViewSize(kW, kH);
    skin = std::make_unique<benchskin::Skin>(resources);
    view = new BenchView(&host);
    om->AddObject(view, nullptr);
    view->Layout();
  }
};

void LayoutOurs(benchmark::State& state) {
  Rig rig;
  if (!rig.skin->Check(state)) return;
  uint64_t hash = 0;
  for (auto _ : state) {
    rig.view->Layout();
    benchmark::ClobberMemory();
  }
  hash = Hash(rig.paint->Background());
  state.counters["hash_low"] = static_cast<double>(hash & 0xFFFFFF);
  state.SetItemsProcessed(state.iterations());
  rig.skin->Check(state);
}

void LayoutPretiled(benchmark::State& state) {
  Rig rig;
  if (!rig.skin->Check(state)) return;
  // One surface holding what the decoration draws, copied row by row onto
  // the background: what a cached decoration would cost at the least.
  const std::vector<uint32_t> tiled = rig.paint->Background();
  BlitSurface surface;
  rig.paint->GetSurface(surface);
  rig.view->PaintClear(0);
  for (auto _ : state) {
    for (int y = 0; y < surface.height; ++y)
      std::memcpy(surface.pixels + static_cast<size_t>(y) * surface.width,
                  tiled.data() + static_cast<size_t>(y) * kW, static_cast<size_t>(kW) * 4);
    benchmark::ClobberMemory();
  }
  // The layout pass again over the copy must leave the same pixels.
  const uint64_t copied = Hash(rig.paint->Background());
  rig.view->Layout();
  if (copied != Hash(rig.paint->Background()) || copied != Hash(tiled))
    state.SkipWithError("the pre-tiled surface does not hash as the layout pass");
  state.counters["hash_low"] = static_cast<double>(copied & 0xFFFFFF);
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(LayoutOurs)->Name("layout/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(LayoutPretiled)->Name("layout/pretiled")->Unit(benchmark::kMicrosecond);
