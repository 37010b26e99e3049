// The real program as this game's client: the test hall launches `vonu`
// against the table server, which answers the enter request and then pushes
// a scripted round start (211040) and round result (211080). Both reach the
// game's sink and its information (the program's log lines read the round
// back from the records), and the round's chat lines reach the side panel.
#include <gtest/gtest.h>

#include <string>

#include "tests/game/vonu_process_fixture.h"
#include "tools/tableserver/ts_game_bodies.h"

#if defined(VONU_PROGRAM)

namespace {

class VonuRound : public vonutest::ProcessTest {
 protected:
  void SetUp() override { MakeHome("vonu-round-home"); }
};

TEST_F(VonuRound, AScriptedRoundReachesTheSinkAndTheGameInformation) {
  testhall::HallScript s;
  tsv::StartupDefaults d;
  d.runningCode = 10;  // closing leaves the table
  tsv::GameRoundStart start;
  start.round = 6;
  start.banker = 2;
  start.handChair = s.chair;
  start.ownTiles = 14;
  tsv::GameRoundResult result;
  result.round = 6;
  result.winner = 2;
  result.silver[2] = 300;
  result.fanNames = "a|b";
  ASSERT_NO_FATAL_FAILURE(Begin(s, d, tsv::GameRoundScript(200110, 210200, start, result)));

  Launch({"--frames", "300"});
  ASSERT_TRUE(hall->WaitUntil([&] { return !hall->ExitNotices().empty(); }, 20000)) << Log();
  const int status = WaitExit(10000);
  ASSERT_NE(status, -1) << "the program did not end";
  EXPECT_EQ(status, 0);

  const std::string log = Log();
  const size_t started = log.find("CGameApp: round 6 starts, banker chair 2, 14 tiles in hand");
  const size_t ended = log.find("CGameApp: round 6 ends, 1 winner(s)");
  EXPECT_NE(started, std::string::npos) << log;
  EXPECT_NE(ended, std::string::npos) << log;
  EXPECT_LT(started, ended);
  EXPECT_EQ(log.find("CGameNotifySink: "), std::string::npos) << "no body was dropped\n" << log;
  // The round's chat lines went to the side view (event 80000057).
  EXPECT_NE(log.find("SubSystem event 80000057", started), std::string::npos) << log;
}

}  // namespace

#endif
