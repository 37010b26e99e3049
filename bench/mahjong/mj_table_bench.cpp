// The table at 1366x768: laying out and placing the full table (144 tiles,
// the boards, the buttons), composing a whole frame of it, and composing a
// frame after one tile moved, on the generated skin (bench/support/bench_skin.h).
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/support/bench_skin.h"
#include "engine/core/game_core.h"
#include "engine/core/object_module.h"
#include "engine/core/scene_object.h"
#include "engine/media/paint_module.h"
#include "engine/media/resource_module.h"
#include "mahjong/mj_game_base.h"
#include "platform/clock.h"
#include "platform/present.h"
#include "tests/mahjong/mj_test_support.h"

namespace {

// Times a full mahjong table that is presented into memory: laying it out, drawing all of it, and
// drawing it after one tile changes. Table's constructor sets the global clock, loads the modules,
// deals four hands from the wall and runs a first frame, all outside the timed loops. The
// benchmarks then repeat Place or Frame, checking the skin before and after.
class BenchTable : public MjGameBase {
 public:
  using MjGameBase::MjGameBase;
  int32_t GetMaxTileSprites() override { return 144; }
  int32_t GetTileCount() override { return 144; }
};

struct Table {
  static constexpr int kWidth = 1366, kHeight = 768;
  // Starts 60,000 ticks below the 32-bit limit; at 11 a frame, the 5,455th Frame call carries it
  // past.
  plat::FakeClock clock{0xFFFFFFFFull - 60000};
  GameCore core{&clock};
  ResourceModule* resources = new ResourceModule();
  ObjectModule* om = new ObjectModule();
  GdiPaintModule* paint = nullptr;
  SceneObject* scene = nullptr;
  std::unique_ptr<benchskin::Skin> skin;
  mjtest::FakeMjApp app;
  BenchTable* table = nullptr;

  Table() {
    // Set before the paint module, skin and table are made, so this clock is already the global
    // one then.
    plat::SetClock(&clock);
    paint = new GdiPaintModule(nullptr, std::make_unique<plat::MemoryPresentTarget>());
    core.LoadModule(resources, 1, 0);
    core.LoadModule(om, 1, 0);
    core.LoadModule(paint, 1, 0);
    paint->Resize(kWidth, kHeight);
    om->SetViewCentre(kWidth / 2, kHeight / 2);
    om->SetViewSize(kWidth, kHeight);
    skin = std::make_unique<benchskin::Skin>(resources);
    scene = new SceneObject();
    om->AddObject(scene, nullptr);
    table = new BenchTable(&app, nullptr);
    scene->AddObject(table);
    table->SetRect(IntRect{1, 25, kWidth * 3 / 4, kHeight - 4});
    // Deal: the own hand face up, the others' backs, the rest stays wall.
    int taken = 0;
    for (int view = 0; view < 4; ++view)
      for (int i = 0; i < 14; ++i) {
        // Takes from the high end: 4 * 14 = 56 tiles leave places 143 to 88, and 0 to 87 stay
        // wall. The place is a reference, so clearing it keeps the tile from standing in both wall
        // and hand.
        MjTile*& place = table->WallPlace(143 - taken++);
        MjTile* t = place;
        place = nullptr;
        t->ResetState();
        t->tileId = view == 3 ? i * 7 : kHiddenTile;
        t->faceUp = view == 3;
        t->state = TILE_ROW;
        t->view = view;
        t->rowPlace = i;
        t->rowCount = 14;
        t->inUse = 1;
        table->HandPlace(view, i) = t;
      }
    for (int c = 0; c < 4; ++c)
      if (MjPlayerBoard* b = table->GetBoard(table->ChairToView(c))) b->SetPlayer(c);
    Place();
    core.RunFrame();
  }
  // Runs before the members are destroyed, so the global pointer does not outlive the clock.
  ~Table() { plat::SetClock(nullptr); }
  bool Check(benchmark::State& state) const { return skin->Check(state); }
  void Place() {
    table->OnLayout();
    for (int i = 0; i < kMjPoolSize; ++i)
      if (MjTile* t = table->GetPoolTile(i)) t->PlaceByState();
  }
  void Frame() {
    // Without the advance no module would be due and RunFrame would pass idle.
    clock.Advance(11);
    core.RunFrame();
  }
};

void BM_TableLayout(benchmark::State& state) {
  Table t;
  if (!t.Check(state)) return;
  for (auto _ : state) t.Place();
  t.Check(state);
}
BENCHMARK(BM_TableLayout);

void BM_TableComposeFull(benchmark::State& state) {
  Table t;
  if (!t.Check(state)) return;
  for (auto _ : state) {
    t.table->RepaintAll();
    t.Frame();
  }
  t.Check(state);
}
BENCHMARK(BM_TableComposeFull);

void BM_TableComposeOneTileMoved(benchmark::State& state) {
  Table t;
  if (!t.Check(state)) return;
  MjTile* tile = t.table->HandPlace(3, 5);
  int lift = 0;
  for (auto _ : state) {
    // Goes 1, 0, 1 and so on, so the tile differs from the previous frame each time; a constant
    // would change it only once.
    tile->hovered = lift ^= 1;
    tile->PlaceByState();
    t.Frame();
  }
  t.Check(state);
}
BENCHMARK(BM_TableComposeOneTileMoved);

}  // namespace
