// The cost of the engine's heartbeat: an idle frame pass over five modules,
// a module message from post to delivery, and a window message from post to
// its window procedure.
#include <benchmark/benchmark.h>

#include "engine/core/game_core.h"
#include "platform/clock.h"
#include "platform/message_queue.h"
#include "platform/window_registry.h"

namespace {

class IdleModule : public EngineModule {
 public:
  explicit IdleModule(int id) : id_(id) {}
  int Initialize() override { return 1; }
  void Shutdown() override {}
  void Update() override { DispatchMessages(); }
  int GetId() const override { return id_; }
  const char* GetName() const override { return "IdleModule"; }
  int OnMessage(int, intptr_t param, intptr_t) override {
    received += param;
    return ENGINE_OK;
  }
  int64_t received = 0;

 private:
  int id_;
};

struct FiveModules {
  plat::FakeClock clock{1000};
  GameCore core{&clock};
  IdleModule* paint = nullptr;
  FiveModules() {
    for (int id = MODULE_RESOURCE; id <= MODULE_INPUT; ++id) {
      auto* m = new IdleModule(id);
      if (id == MODULE_PAINT) paint = m;
      core.LoadModule(m, 1, id % 2);
    }
  }
};

void BM_IdleFramePass(benchmark::State& state) {
  FiveModules five;
  for (auto _ : state) five.core.RunFrame();  // the clock stands still: no module is due
}
BENCHMARK(BM_IdleFramePass);

void BM_ModuleMessageRoundTrip(benchmark::State& state) {
  FiveModules five;
  for (auto _ : state) {
    five.core.PostMessage(MODULE_PAINT, 1033, 1, 0);
    five.clock.Advance(11);  // every module is due
    five.core.RunFrame();
  }
  benchmark::DoNotOptimize(five.paint->received);
}
BENCHMARK(BM_ModuleMessageRoundTrip);

void BM_WindowMessageRoundTrip(benchmark::State& state) {
  int64_t sum = 0;
  uint32_t window = plat::CreateWindow("Bench", [&sum](uint32_t, uint32_t, intptr_t w, intptr_t) -> intptr_t {
    sum += w;
    return 0;
  });
  plat::Message m;
  for (auto _ : state) {
    plat::PostMessage(window, plat::WM_USER, 1, 0);
    while (plat::PeekMessage(m)) plat::DispatchMessage(m);
  }
  benchmark::DoNotOptimize(sum);
  plat::DestroyWindow(window);
}
BENCHMARK(BM_WindowMessageRoundTrip);

}  // namespace
