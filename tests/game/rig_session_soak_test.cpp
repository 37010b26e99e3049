// Rounds that play by themselves in the real program against the table
// server's played table with its three robots, as the local session's
// --autoplay plays them: the player presses start once; from then on the
// game ini's test switch starts each round after its result and toggles
// auto-play, so that the own turns are played by auto-play in some rounds
// and by the clock's default action in others, with the server's short
// waits. Every round reaches its result, every turn is legal (the server
// refuses nothing), and each round's replay is written. A round takes tens
// of seconds of real time (the server's deal and its robots' pauses), so
// the test runs only with VONU_SOAK_ROUNDS set, the number of rounds
// (VONU_SOAK_ROUNDS=20 test_game --gtest_filter='RigSessionSoak.*'). The
// resident memory of the test process every ten rounds is printed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "game/game_app.h"
#include "game/mj_game.h"
#include "tests/support/app_rig.h"
#include "tests/support/test_env.h"
#include "tools/tableserver/ts_play.h"
#include "tools/tableserver/ts_replay_recorder.h"

namespace {

using apprig::AppRig;
using apprig::RigOptions;

int32_t SoakRounds() {
  const char* v = std::getenv("VONU_SOAK_ROUNDS");
  const long n = v ? std::strtol(v, nullptr, 10) : 0;
  return n > 0 && n < 1000000 ? static_cast<int32_t>(n) : 0;
}

// Program time a slice of waiting: the program's clocks (its own turns,
// the next round's start) run five times as fast as the wall clock.
constexpr uint32_t kIdleStepMs = 5 * apprig::kFrameMs;

// The resident set of this process (kB).
long ResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string key;
  long kb = 0;
  while (status >> key) {
    if (key == "VmRSS:") {
      status >> kb;
      return kb;
    }
    status.ignore(4096, '\n');
  }
  return 0;
}

TEST(RigSessionSoak, RoundsPlayByThemselvesAndTheServerRefusesNothing) {
  const int32_t rounds = SoakRounds();
  if (rounds == 0) GTEST_SKIP() << "VONU_SOAK_ROUNDS names no number of rounds";
  RigOptions o;
  o.gameIni.push_back({"AI", "nextReady", "1"});
  o.traceViewEvents = false;
  AppRig rig(o);
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  tsv::TableConfig config;
  config.seed = 40;
  config.quick = true;
  config.drawAtOnce = true;
  tsv::PlayedTable played(config);
  const std::string folder = testenv::MakeTempDir("soak-replays");
  tsv::ReplayRecorder recorder(folder, tsv::ReplayRecorder::Table{101, 3, 0x4, 0, true});
  rig.Server().SetObserver(&recorder);
  played.Install(rig.Server());
  rig.Frames(5);
  rig.ClickOn(rig.Table()->GetStartButton());
  long tenth = 0;
  for (int32_t r = 1; r <= rounds; ++r) {
    // A round of quick waits ends well within a minute of real time, on a
    // loaded machine too.
    ASSERT_TRUE(rig.WaitUntil([&] { return played.Rounds() >= r; }, 120000, kIdleStepMs))
        << "round " << r << ": " << played.Summary() << "\n"
        << rig.Log().substr(rig.Log().size() > 4000 ? rig.Log().size() - 4000 : 0);
    ASSERT_FALSE(rig.Ended()) << "the program ended in round " << r;
    for (const std::string& why : played.TakeRefusals()) ADD_FAILURE() << "round " << r << ": refused " << why;
    if (r == 10) tenth = ResidentKb();
    if (r % 10 == 0) {
      std::printf("soak: round %d: %s; resident %ld kB\n", r, played.Summary().c_str(), ResidentKb());
      std::fflush(stdout);
    }
  }
  const long last = ResidentKb();
  std::printf("soak: %s; resident %ld kB at round 10, %ld kB at round %d\n", played.Summary().c_str(), tenth, last,
              rounds);
  EXPECT_EQ(played.Refused(), 0);
  EXPECT_GE(played.Turns(), rounds);
  ASSERT_TRUE(recorder.WaitFiles(static_cast<size_t>(rounds), 10000));
  played.Stop();
  rig.Server().SetObserver(nullptr);
  EXPECT_TRUE(recorder.Problems().empty()) << recorder.Problems().front();
}

}  // namespace
