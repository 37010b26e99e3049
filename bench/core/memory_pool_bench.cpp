// The record pool under a pane's load: a window of records of one size, the
// oldest given back for each new one. One give-back and one allocation
// should cost the same whether the window holds a thousand records or a
// million (apart from the memory the oldest record sits in going cold).
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/memory_pool.h"

namespace {

constexpr uint32_t kRecord = 48;  // a text node's size

void BM_PoolWindow(benchmark::State& state) {
  MemoryPool pool(kRecord, 1024);
  std::vector<void*> window(static_cast<size_t>(state.range(0)));
  for (void*& p : window) p = pool.Alloc(kRecord);
  size_t oldest = 0;
  for (auto _ : state) {
    pool.Free(window[oldest]);
    window[oldest] = pool.Alloc(kRecord);
    benchmark::DoNotOptimize(window[oldest]);
    if (++oldest == window.size()) oldest = 0;
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["blocks"] = pool.GetBlockCount();
}
BENCHMARK(BM_PoolWindow)->Name("pool/window")->Arg(1000)->Arg(100000)->Arg(1000000);

}  // namespace
