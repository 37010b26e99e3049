// Collecting one frame's render list for a table-sized scene: about 400
// drawn objects (tiles, boards, buttons), a tenth of them changing per frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/game_core.h"
#include "engine/core/image_types.h"
#include "engine/core/object_module.h"
#include "platform/clock.h"

namespace {

// Measures how the object module gathers a scene of tiles into a render frame, with no painting
// done. Table loads the core with that module and a paint module that just counts the nodes it is
// sent, then builds one frame untimed. CollectFrame moves a tenth of the tiles, builds again, and
// reports the average node count.
class NullPaint : public EngineModule {
 public:
  int Initialize() override { return 1; }
  void Shutdown() override {}
  void Update() override {}
  int GetId() const override { return MODULE_PAINT; }
  const char* GetName() const override { return "PaintModule"; }
  int OnMessage(int message, intptr_t param, intptr_t) override {
    if (message == PM_PRESENT_FRAME) nodes += reinterpret_cast<const RenderFrame*>(param)->nodes.size();
    return 0;
  }
  size_t nodes = 0;
};

class Tile : public GameObject {
 public:
  ImageHandle* GetImage() override { return &handle; }
  ImageHandle handle;
};

struct Table {
  plat::FakeClock clock;
  GameCore core{&clock};
  ObjectModule* om = new ObjectModule();
  NullPaint* paint = new NullPaint();
  std::vector<Tile*> tiles;

  explicit Table(int count, double angle) {
    core.LoadModule(om, 1, 0);
    core.LoadModule(paint, 1, 1);
    om->SetViewCentre(512, 384);
    om->SetViewSize(1024, 768);
    for (int i = 0; i < count; ++i) {
      auto* t = new Tile();
      t->SetPosition(20 + (i % 34) * 29, 20 + (i / 34) * 60);
      t->SetSize(28, 40);
      // Every tenth tile is turned: 400 objects at angle 30 give 40 rotated tiles, while angle 0
      // leaves them upright.
      if (i % 10 == 0) t->SetAngle(angle);
      t->Show();
      om->AddObject(t, nullptr);
      tiles.push_back(t);
    }
    om->BuildRenderFrame();
  }
};

void CollectFrame(benchmark::State& state) {
  Table table(static_cast<int>(state.range(0)), static_cast<double>(state.range(1)));
  size_t dirty = table.tiles.size() / 10;
  size_t next = 0;
  double dy = 1;
  for (auto _ : state) {
    for (size_t k = 0; k < dirty; ++k) {
      // The stride of 7 spreads the changes without hitting a tile twice in one frame: with 400
      // tiles k ends at 39, and 39 * 7 = 273 stays below 400.
      Tile* t = table.tiles[(next + k * 7) % table.tiles.size()];
      t->MoveBy(0, dy);
      t->Invalidate();
    }
    next = (next + 1) % table.tiles.size();
    // Alternating the sign makes tiles jitter about their places instead of drifting away over a
    // long run.
    dy = -dy;
    table.om->BuildRenderFrame();
  }
  state.counters["nodes/frame"] =
      benchmark::Counter(static_cast<double>(table.paint->nodes), benchmark::Counter::kAvgIterations);
}

BENCHMARK(CollectFrame)->Args({400, 0})->Args({400, 30})->Args({1000, 0})->ArgNames({"objects", "angle"});

}  // namespace
