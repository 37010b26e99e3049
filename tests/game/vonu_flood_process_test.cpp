// Floods of a hostile server against the real program run as a process, the
// way the hall starts it: every board code many times over, then a burst of
// chat lines cut short by SIGTERM. The program's resident memory stays
// bounded, its main window keeps its timers running between the floods'
// turns (the statistics request goes on arriving), and SIGTERM ends it in
// the middle of a burst. The figures are printed for the record;
// VONU_FLOOD_SCALE multiplies the counts (20 sends every code 10,000 times).
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/game/flood_bodies.h"
#include "tests/game/vonu_process_fixture.h"

#if defined(VONU_PROGRAM)

namespace {

using testhall::HallScript;

class VonuFloodProcess : public vonutest::ProcessTest {
 protected:
  void SetUp() override { MakeHome("vonu-flood", {{"StatsPeriodMs", "150"}, {"TraceViewEvents", "0"}}); }

  // The program's resident memory in KiB (0 once it ended).
  long ResidentKiB() const {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
      if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
  }

  size_t StatsRequests() const {
    size_t n = 0;
    for (const auto& r : server->Requests()) n += r.id == 201020;
    return n;
  }

  // The statistics timer of the main window fires twice more: the window
  // still turns its loop after what it was sent.
  bool Answers() {
    const size_t before = StatsRequests();
    const auto t0 = std::chrono::steady_clock::now();
    const bool answered = testenv::WaitUntil([&] { return StatsRequests() >= before + 2; }, 120000);
    longestAnswerMs = std::max(longestAnswerMs,
                               std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    return answered;
  }
  // The longest wait for the timer's two turns (two periods of 150 ms when
  // the window keeps up).
  double longestAnswerMs = 0;
};

TEST_F(VonuFloodProcess, BoardFloodsLeaveTheProgramSmallAndTurning) {
  // The server refuses the leave a timed-out board asks for, so that the
  // program stays for the whole flood.
  Begin(HallScript{}, tsv::StartupDefaults(), "reply 201125 210086\n");
  Launch();
  ASSERT_TRUE(server->WaitRequests(2, 20000)) << Log();
  ASSERT_TRUE(Answers()) << Log();
  const long entered = ResidentKiB();
  std::printf("flood process: entered, resident %ld KiB\n", entered);
  const int n = 500 * floodtest::Scale();
  constexpr int kBurst = 1000;
  long most = entered;
  for (const floodtest::BoardCode& c : floodtest::kBoardCodes) {
    SCOPED_TRACE(c.code);
    // In bursts of a thousand, each within what the window keeps waiting
    // even on a slow machine; between them the window's timer fires.
    for (int from = 0; from < n; from += kBurst) {
      std::vector<tsv::Notice> notices;
      for (int i = from; i < std::min(n, from + kBurst); ++i) notices.push_back({c.code, c.body(i, script.userId)});
      ASSERT_TRUE(server->PushBurst(notices, true));
      ASSERT_TRUE(Answers()) << "the window stopped turning during the flood of " << c.code;
      ASSERT_EQ(WaitExit(0), -1) << "the flood of " << c.code << " ended the program";
    }
    const long now = ResidentKiB();
    most = std::max(most, now);
    std::printf("flood process: %d x %d, resident %ld KiB\n", n, c.code, now);
  }
  std::printf("flood process: the longest wait for two turns of a 150 ms timer was %.0f ms\n", longestAnswerMs);
  std::fflush(stdout);
#if !defined(__SANITIZE_ADDRESS__)
  // The address checker's shadow and the freed memory it holds back make a
  // checked build's figure no measure of the program's own.
  EXPECT_LT(most, 150 * 1024) << "resident memory past 150 MB";
#endif
  EXPECT_EQ(WaitExit(0), -1) << "a flood of boards ended the program";
}

TEST_F(VonuFloodProcess, SigtermEndsTheProgramInTheMiddleOfABurst) {
  Begin(HallScript{}, tsv::StartupDefaults());
  Launch();
  ASSERT_TRUE(server->WaitRequests(2, 20000)) << Log();
  ASSERT_TRUE(Answers()) << Log();
  tsv::Head from;
  from.userId = 1002;
  from.roomId = script.roomId;
  from.table = script.tableNumber;
  from.chair = 1;
  std::vector<tsv::Notice> lines;
  for (int i = 0; i < 10000 * floodtest::Scale(); ++i)
    lines.push_back({201210, tsv::ChatBody(from, "machine", "line " + std::to_string(i))});
  // The burst may outrun what the window keeps waiting: then the program
  // closes the link as a broken peer's, and the write fails part way.
  server->PushBurst(lines, true);
  const auto t0 = std::chrono::steady_clock::now();
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  // The bound only keeps a deaf program from hanging the test.
  const int status = WaitExit(20000);
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  std::printf("flood process: SIGTERM during a burst of %zu chat lines ended the program in %.0f ms\n", lines.size(),
              ms);
  std::fflush(stdout);
  EXPECT_GE(status, 0) << "the program did not end after SIGTERM";
}

}  // namespace

#endif  // VONU_PROGRAM
