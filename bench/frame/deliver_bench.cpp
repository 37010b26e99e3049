// 100,000 notifications from a socket thread to the notification sink on
// the UI thread, as the connection hands them over (a pooled delivery filled
// and pushed into the application's delivery queue) and the main window
// takes them (instance check, dispatch under the frame lock, last
// notification kept), against the same notifications dispatched directly.
// Each notification carries its send time; the median and 99th-percentile
// latencies are reported. Run on two cores (taskset -c a,b), the window
// stays on the first and the socket thread on the second, where the
// scheduler would otherwise often put both on one of them.
//
// That stream is no pattern the program has: a socket thread that only
// fills and pushes, 100,000 times in a row, where a real one reads and
// decodes. What a player meets is a burst: the server writes a round's
// records or a claim's notices at once, the game connection's socket
// thread reads and decodes them read by read, and the window's loop takes
// them. deliver/socket_burst/ours sends such bursts from the table server
// over loopback, one after another once the last one was handled: the
// time from the write to the sink, as notifications a second.
#include <benchmark/benchmark.h>

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "frame/game_frame_app.h"
#include "frame/game_frame_wnd.h"
#include "net/delivery_queue.h"
#include "net/message_record.h"
#include "net/message_socket.h"
#include "net/wire_format.h"
#include "platform/message_queue.h"
#include "platform/window_registry.h"
#include "tools/tableserver/ts_server.h"

namespace {

constexpr int kNotifications = 100000;
constexpr int32_t kCode = 211020;
// Notifications the socket thread leaves waiting at most: a burst the
// queue's pool is sized for, well below the queue's bound.
constexpr size_t kMostWaiting = DeliveryQueue::kPooled;

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A sink that measures how long each notification took to arrive.
class TimingSink : public ServerNotifySink {
 public:
  using ServerNotifySink::ServerNotifySink;
  int Dispatch(int32_t, const uint8_t* body, size_t length) override {
    int64_t sent = 0;
    if (body && length >= sizeof(sent)) std::memcpy(&sent, body, sizeof(sent));
    latencies.push_back(NowNs() - sent);
    return 1;
  }
  std::vector<int64_t> latencies;
};

class BenchApp : public GameFrameApp {
 public:
  BenchApp() : GameFrameApp("vonu", 22359, 1, 1), sink(this) {}
  int GetChairCount() const override { return 4; }
  ServerNotifySink* GetNotifySink() override { return &sink; }
  TimingSink sink;
};

// The application and its main window's handler on a window of this (the
// UI) thread, with the delivery queue aimed at that window while it lives.
struct BenchWindow {
  BenchWindow() {
    window = plat::CreateWindow("DeliverBench", [this](uint32_t, uint32_t m, intptr_t w, intptr_t l) -> intptr_t {
      return wnd.WindowProc(m, w, l);
    });
    Queue().SetTarget(window);
  }
  ~BenchWindow() {
    Queue().SetTarget(0);
    plat::DestroyWindow(window);
  }
  BenchWindow(const BenchWindow&) = delete;
  BenchWindow& operator=(const BenchWindow&) = delete;
  DeliveryQueue& Queue() { return *app.Deliveries(); }

  // The UI thread's queue comes before the application and its window.
  struct ThreadQueue {
    ThreadQueue() { plat::EnsureThreadQueue(); }
  } threadQueue;
  BenchApp app;
  CGameFrameWnd wnd{&app};
  uint32_t window = 0;
};

// The cores the process may run on, in order.
std::vector<int> AllowedCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  std::vector<int> cores;
  if (sched_getaffinity(0, sizeof(set), &set) != 0) return cores;
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &set)) cores.push_back(c);
  return cores;
}

// Keeps the calling thread on one core while it lives; nothing when core < 0.
class PinnedToCore {
 public:
  explicit PinnedToCore(int core) {
    if (core < 0 || pthread_getaffinity_np(pthread_self(), sizeof(old_), &old_) != 0) return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(core, &one);
    pinned_ = pthread_setaffinity_np(pthread_self(), sizeof(one), &one) == 0;
  }
  ~PinnedToCore() {
    if (pinned_) pthread_setaffinity_np(pthread_self(), sizeof(old_), &old_);
  }
  PinnedToCore(const PinnedToCore&) = delete;
  PinnedToCore& operator=(const PinnedToCore&) = delete;

 private:
  cpu_set_t old_;
  bool pinned_ = false;
};

std::vector<uint8_t> Body() {
  std::vector<uint8_t> b(64, 0);
  int64_t now = NowNs();
  std::memcpy(b.data(), &now, sizeof(now));
  return b;
}

void Report(benchmark::State& state, std::vector<int64_t>& lat) {
  if (lat.empty()) return;
  std::sort(lat.begin(), lat.end());
  state.counters["median_us"] = static_cast<double>(lat[lat.size() / 2]) / 1000.0;
  state.counters["p99_us"] = static_cast<double>(lat[lat.size() * 99 / 100]) / 1000.0;
  state.counters["notifications"] = static_cast<double>(lat.size());
}

// The window's loop until the sink has had `want` notifications: its
// messages first, then a share of the waiting deliveries a turn (this
// loop's next turn comes at once; the program's comes with its next pass of
// the UI loop). False when nothing came for 5 s.
bool PumpUntil(BenchWindow& bench, size_t want) {
  while (bench.app.sink.latencies.size() < want) {
    plat::Message m;
    if (plat::PeekMessage(m)) {
      plat::DispatchMessage(m);
    } else if (bench.Queue().Waiting() > 0) {
      bench.wnd.OnDeliveries(bench.Queue());
    } else if (plat::GetMessage(m, 5000) == plat::kGetMessage) {
      plat::DispatchMessage(m);
    } else {
      return false;
    }
  }
  return true;
}

void BM_DeliverOurs(benchmark::State& state) {
  const std::vector<int> cores = AllowedCores();
  const bool twoCores = cores.size() >= 2;
  PinnedToCore onFirst(twoCores ? cores[0] : -1);
  BenchWindow bench;
  BenchApp& app = bench.app;
  DeliveryQueue& queue = bench.Queue();
  for (auto _ : state) {
    app.sink.latencies.clear();
    app.sink.latencies.reserve(kNotifications);
    std::thread socket([&] {
      PinnedToCore onSecond(twoCores ? cores[1] : -1);
      for (int i = 0; i < kNotifications; ++i) {
        // A loaded machine may keep the window from running for a while:
        // the socket thread waits rather than run past the queue's bound,
        // which would close a real connection.
        while (queue.Waiting() >= kMostWaiting) std::this_thread::yield();
        Delivery* d = queue.Take();
        d->record.header.id = kCode;
        const int64_t now = NowNs();
        d->record.body.resize(64);
        std::memcpy(d->record.body.data(), &now, sizeof(now));
        queue.Push(d);
      }
    });
    const bool lost = !PumpUntil(bench, kNotifications);
    socket.join();
    if (lost) {
      state.SkipWithError("notifications were lost on the way");
      break;
    }
    state.PauseTiming();
    Report(state, app.sink.latencies);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kNotifications);
  state.counters["pool"] = static_cast<double>(queue.PoolSize());
}
BENCHMARK(BM_DeliverOurs)->Name("deliver/ours")->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DeliverDirect(benchmark::State& state) {
  BenchApp app;
  for (auto _ : state) {
    app.sink.latencies.clear();
    app.sink.latencies.reserve(kNotifications);
    for (int i = 0; i < kNotifications; ++i) {
      std::vector<uint8_t> body = Body();
      app.sink.Dispatch(kCode, body.data(), body.size());
    }
    state.PauseTiming();
    Report(state, app.sink.latencies);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kNotifications);
}
BENCHMARK(BM_DeliverDirect)->Name("deliver/direct")->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// Bursts of notifications the size of a round's records on entering, as
// the table server writes them, through the game connection's socket
// thread into the window's loop.
constexpr int kBursts = 200;
constexpr int kBurstNotifications = 200;
constexpr size_t kBurstBody = 64;
const uint8_t kBenchKey[16] = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3};

void BM_DeliverSocketBurst(benchmark::State& state) {
  BenchWindow bench;
  BenchApp& app = bench.app;
  DeliveryQueue& queue = bench.Queue();
  tsv::ServerOptions options;
  options.key16 = std::string(reinterpret_cast<const char*>(kBenchKey), sizeof(kBenchKey));
  tsv::TableServer server(options);
  MessageSocket socket(kBenchKey, 128, kStageAes, 0, true, 4000);
  // The application owns the queue; the socket only borrows it here.
  socket.SetDeliveryQueue(std::shared_ptr<DeliveryQueue>(&queue, [](DeliveryQueue*) {}));
  std::string why;
  if (!server.Start(0, &why) ||
      !socket.Open("127.0.0.1", server.Port(), 5, 0, plat::CurrentThreadId(), kGreetingText, kGreetingLength) ||
      !server.WaitConnections(1, 5000)) {
    state.SkipWithError("no loopback connection");
    return;
  }
  // The bursts' bytes, coded and framed before the clock runs.
  tsv::Codec codec(options.key16);
  std::vector<tsv::Bytes> bursts(kBursts);
  int32_t sequence = 0, message = 0;
  for (tsv::Bytes& burst : bursts) {
    for (int i = 0; i < kBurstNotifications; ++i) {
      tsv::Record r;
      r.head[1] = kCode;
      r.body.assign(kBurstBody, static_cast<char>(i));
      for (const tsv::Bytes& f : tsv::MessageFrames(codec.Encode(r, tsv::kStageAes, tsv::kStageStored),
                                                    tsv::kKindMessage, ++message, false, true, sequence))
        burst += f;
    }
  }
  bool lost = false;
  for (auto _ : state) {
    app.sink.latencies.clear();
    for (const tsv::Bytes& burst : bursts) {
      const size_t want = app.sink.latencies.size() + kBurstNotifications;
      if (!server.SendBytes(burst)) {
        lost = true;
        break;
      }
      if (!PumpUntil(bench, want)) {
        lost = true;
        break;
      }
    }
    if (lost) break;
  }
  if (lost) state.SkipWithError("notifications were lost on the way");
  state.SetItemsProcessed(state.iterations() * kBursts * kBurstNotifications);
  state.counters["pool"] = static_cast<double>(queue.PoolSize());
  socket.Close();
  server.Stop();
}
BENCHMARK(BM_DeliverSocketBurst)->Name("deliver/socket_burst/ours")->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
