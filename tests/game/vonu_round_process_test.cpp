// The real program as this game's client: the test hall launches `vonu`
// against the table server, which answers the enter request and then pushes
// a scripted round start (211040) and round result (211080). Both reach the
// game's sink and its information (the program's log lines read the round
// back from the records), and the round's chat lines reach the side panel.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "platform/ini.h"
#include "tests/support/test_env.h"
#include "tools/hall/test_hall.h"
#include "tools/tableserver/ts_game_bodies.h"
#include "tools/tableserver/ts_key_file.h"
#include "tools/tableserver/ts_server.h"

extern char** environ;

#if defined(VONU_PROGRAM)

namespace {

class VonuRound : public ::testing::Test {
 protected:
  void SetUp() override {
    home = testenv::MakeTempDir("vonu-round-home");
    setenv("VONU_HOME", home.c_str(), 1);
    setenv("VONU_HEADLESS", "1", 1);
    // The views write a line for every event they get.
    plat::IniFile ini;
    ini.SetString("Test", "TraceViewEvents", "1");
    ASSERT_TRUE(ini.Save(home + "/vonu.ini"));
  }
  void TearDown() override {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (hall) hall->Vanish();
    if (server) server->Stop();
    unsetenv(testhall::kPacketKeyFileVariable);
  }
  std::string Log() {
    char day[16];
    std::time_t now = std::time(nullptr);
    std::strftime(day, sizeof(day), "%Y%m%d", std::localtime(&now));
    return testenv::ReadFile(home + "/Game" + day + ".log");
  }

  std::string home;
  std::unique_ptr<testhall::TestHall> hall;
  std::unique_ptr<tsv::TableServer> server;
  pid_t pid = 0;
};

TEST_F(VonuRound, AScriptedRoundReachesTheSinkAndTheGameInformation) {
  testhall::HallScript s;
  std::string error;
  hall = std::make_unique<testhall::TestHall>(s);
  ASSERT_TRUE(hall->MakeRoot(testenv::MakeTempDir("vonu-round-hall"), "", &error)) << error;
  std::string keyPath = hall->Root() + "/packet.key";
  ASSERT_TRUE(testhall::WritePacketKeyFile(keyPath, &error)) << error;
  tsv::Bytes table;
  ASSERT_TRUE(tsv::ReadKeyFile(keyPath, &table, &error)) << error;
  tsv::ServerOptions o;
  o.key16 = tsv::RowKey(table, tsv::kGameKeyRow);
  server = std::make_unique<tsv::TableServer>(o);
  tsv::StartupDefaults d;
  d.runningCode = 10;  // closing leaves the table
  tsv::InstallStartupDefaults(*server, d);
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
  ASSERT_TRUE(tsv::LoadScript(tsv::GameRoundScript(200110, 210200, start, result), *server, &error)) << error;
  ASSERT_TRUE(server->Start(0, &error)) << error;
  s.serverPort = server->Port();
  hall->Script().serverPort = s.serverPort;
  setenv(testhall::kPacketKeyFileVariable, keyPath.c_str(), 1);
  ASSERT_TRUE(hall->Start(&error)) << error;

  std::vector<std::string> args = {VONU_PROGRAM, "--frames", "300", testhall::BuildCommandLine(hall->Script())};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
  ASSERT_TRUE(hall->WaitUntil([&] { return !hall->ExitNotices().empty(); }, 20000)) << Log();
  int status = 0;
  ASSERT_TRUE(testenv::WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 10000));
  pid = 0;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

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
