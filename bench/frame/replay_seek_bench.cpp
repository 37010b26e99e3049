// Seeking in a replay: the replay control's seek to 90 % of a 5,000-record
// replay (redrawing suspended, the slider and the board drawn once at the
// end) beside feeding the same records one step at a time with no delays,
// as playback at full speed would. Both start from the recorded start; the
// control lives on a headless engine, so every step that moves the slider
// redraws it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "bench/support/bench_skin.h"
#include "bench/widgets/headless_engine.h"
#include "engine/widgets/slider.h"
#include "frame/game_replay.h"
#include "frame/replay_file.h"
#include "net/server_notify_sink.h"
#include "tests/support/recording_app.h"

namespace {

constexpr int kRecords = 5000;

// A sink that reads every body it is handed and keeps a sum.
class CountingSink : public ServerNotifySink {
 public:
  CountingSink() : ServerNotifySink(nullptr) {}
  int Dispatch(int32_t code, const uint8_t* body, size_t length) override {
    uint32_t sum = static_cast<uint32_t>(code);
    for (size_t i = 0; i < length; ++i) sum = sum * 31 + body[i];
    total += sum;
    ++fed;
    return 1;
  }
  uint64_t total = 0;
  uint64_t fed = 0;
};

class Host : public testsupport::RecordingReplayHost {
 public:
  std::string GetGameCode() const override { return "PVMJ"; }
  int GetVersionMajor() const override { return 1; }
  int GetVersionMinor() const override { return 1; }
  ServerNotifySink* GetNotifySink() override { return &sink; }
  CountingSink sink;
};

std::vector<uint8_t> MakeReplay() {
  replay::Header h;
  h.gameCode = "PVMJ";
  h.versionMajor = 1;
  h.versionMinor = 1;
  h.userId = 1;
  replay::Recording rec;
  rec.Begin(h);
  replay::GameTableBlock t;
  t.playerCount = 4;
  rec.AppendBytes(replay::EncodeTableBlock(t));
  for (int i = 0; i < 4; ++i) {
    replay::GamePlayerBlock p;
    p.userId = 100 + i;
    p.chair = i;
    rec.AppendBytes(replay::EncodePlayerBlock(p));
  }
  std::vector<uint8_t> body(200);
  int32_t elapsed = 0;
  for (int i = 0; i < kRecords; ++i) {
    elapsed += 100 + (i * 37) % 1900;
    for (size_t b = 0; b < body.size(); ++b) body[b] = static_cast<uint8_t>(i + b);
    rec.AppendRecord(elapsed, 222170 + i % 7, body.data(), 40 + (i * 13) % 160);
  }
  return *rec.FileBytes(20261227, 120000);
}

struct Fixture {
  headless::Engine engine{800, 600};
  benchskin::Skin skin{engine.resources};
  Host host;
  GameReplay* player = nullptr;
  Fixture() {
    player = new GameReplay(&host);
    engine.scene->AddObject(player);
    const std::vector<uint8_t> file = MakeReplay();
    player->ParseFile(file.data(), file.size());
    player->GetSlider()->Show();
  }
  int32_t Target() const { return static_cast<int32_t>(player->GetTotalTime() * 0.9); }
};

void BM_SeekOurs(benchmark::State& state) {
  Fixture f;
  if (!f.skin.Check(state)) return;
  const int32_t target = f.Target();
  for (auto _ : state) {
    f.player->Restart();
    f.player->SeekToTime(target);
    benchmark::DoNotOptimize(f.host.sink.total);
  }
  state.counters["records"] = f.player->GetPlayedCount();
  f.skin.Check(state);
}
BENCHMARK(BM_SeekOurs)->Name("seek/ours")->Unit(benchmark::kMillisecond);

void BM_SeekForward(benchmark::State& state) {
  Fixture f;
  if (!f.skin.Check(state)) return;
  f.player->Restart();
  f.player->SeekToTime(f.Target());
  const int32_t count = f.player->GetPlayedCount();
  for (auto _ : state) {
    f.player->Restart();
    while (f.player->GetPlayedCount() < count) {
      f.player->Step();
      f.player->UpdateProgressBoard();
    }
    benchmark::DoNotOptimize(f.host.sink.total);
  }
  state.counters["records"] = count;
  f.skin.Check(state);
}
BENCHMARK(BM_SeekForward)->Name("seek/forward")->Unit(benchmark::kMillisecond);

// From the end back to 90 %: the table is restored and played up again.
void BM_SeekBack(benchmark::State& state) {
  Fixture f;
  if (!f.skin.Check(state)) return;
  const int32_t target = f.Target();
  for (auto _ : state) {
    state.PauseTiming();
    f.player->SeekTo(kRecords);
    state.ResumeTiming();
    f.player->SeekToTime(target);
    benchmark::DoNotOptimize(f.host.sink.total);
  }
  f.skin.Check(state);
}
BENCHMARK(BM_SeekBack)->Name("seek/ours_back")->Unit(benchmark::kMillisecond);

}  // namespace
