// The run command of the local session (scripts/run.sh) over a build folder
// of stand-ins: it goes on only once the table server serves, it hands a
// match room to the server and to the game's ini, and whether the session
// ends with the hall or with Ctrl-C, nothing of it is left running: not the
// server, not the game, not a game that started itself again.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/ini.h"
#include "platform/socket.h"
#include "tests/support/test_env.h"

extern char** environ;

namespace {

// Stands in for the game: it notes its process id, starts a copy of itself
// that outlives it (as a relaunch after a lost connection does) and ends,
// or, with FAKE_GAME_STAYS=1, stays and ignores the polite request to end.
constexpr const char* kFakeGame = R"(#!/bin/sh
echo $$ > "$FAKE_DIR/game.pid"
sleep 300 &
echo $! > "$FAKE_DIR/relaunched.pid"
if [ "${FAKE_GAME_STAYS:-0}" = 1 ]; then
  trap '' TERM
  while :; do sleep 1; done
fi
exit 0
)";
// Notes the clock rate its environment hands it, and ends.
constexpr const char* kRateNotingGame = R"(#!/bin/sh
echo "${VONU_CLOCK_RATE-unset}" > "$FAKE_DIR/game.rate"
exit 0
)";
// A table server that cannot serve.
constexpr const char* kBrokenServer = R"(#!/bin/sh
echo "tableserver: cannot listen on the port" >&2
exit 1
)";
// Notes its arguments, then serves as the real one.
constexpr const char* kNotingServer = R"(#!/bin/sh
echo "$@" > "$FAKE_DIR/server.args"
exec "$REAL_TABLESERVER" "$@"
)";
// Plays its rounds and ends by itself with its line, as the played table
// with --rounds does: FAKE_REFUSED requests refused, status 1 when any.
constexpr const char* kRoundsServer = R"(#!/bin/sh
echo "$@" > "$FAKE_DIR/server.args"
echo "tableserver: listening on 127.0.0.1:1"
sleep 2
echo "tableserver: 3 rounds, 200 turns, $FAKE_REFUSED refused"
[ "$FAKE_REFUSED" = 0 ]
)";
// Notes that a hall was started.
constexpr const char* kNotingHall = R"(#!/bin/sh
touch "$FAKE_DIR/hall.started"
)";

bool Alive(pid_t pid) {
  if (pid <= 0) return false;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  // The state follows the command's closing parenthesis; a zombie has ended.
  const size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

pid_t PidIn(const std::string& path) {
  std::ifstream in(path);
  pid_t pid = 0;
  in >> pid;
  return pid;
}

class RunScript : public ::testing::Test {
 protected:
  void SetUp() override {
    fake = testenv::MakeTempDir("runsh");
    home = testenv::MakeTempDir("runsh-home");
  }
  void TearDown() override {
    // A case that failed still ends its session: asked first, so that the
    // script stops what it started.
    if (script > 0) {
      kill(script, SIGTERM);
      if (WaitExit(10000) < 0) {
        kill(script, SIGKILL);
        waitpid(script, nullptr, 0);
      }
    }
    for (const char* name : {"/game.pid", "/relaunched.pid"})
      if (pid_t p = PidIn(fake + name); Alive(p)) kill(p, SIGKILL);
  }
  // Writes an executable stand-in (or links the real program) at the
  // build folder's relative path.
  void Put(const std::string& relative, const std::string& text) {
    const std::string path = fake + "/" + relative;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << text;
    ASSERT_EQ(chmod(path.c_str(), 0700), 0);
  }
  void Link(const std::string& relative, const std::string& target) {
    const std::string path = fake + "/" + relative;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
  }
  // Starts the run command with the options, headless, over the stand-ins.
  void Run(const std::vector<std::string>& options, bool gameStays = false) {
    std::vector<std::string> args = {"/bin/bash", RUN_SCRIPT, "--no-build"};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<std::string> env = {"VONU_BUILD_DIR=" + fake, "VONU_HOME=" + home, "FAKE_DIR=" + fake,
                                    "FAKE_REFUSED=" + refused,
                                    "REAL_TABLESERVER=" TABLESERVER_PROGRAM, "SDL_VIDEODRIVER=dummy",
                                    "SDL_AUDIODRIVER=dummy", std::string("FAKE_GAME_STAYS=") + (gameStays ? "1" : "0")};
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    for (char** e = environ; *e; ++e) {
      const std::string v = *e;
      if (v.rfind("PATH=", 0) == 0 || v.rfind("HOME=", 0) == 0 || v.rfind("TMPDIR=", 0) == 0) env.push_back(v);
    }
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, (fake + "/out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, (fake + "/err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int rc = posix_spawn(&script, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(rc, 0);
  }
  // The run command's exit status, or -1 when it has not ended within ms.
  int WaitExit(int ms) {
    int status = 0;
    if (!testenv::WaitUntil([&] { return waitpid(script, &status, WNOHANG) == script; }, ms)) return -1;
    script = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  // What the run command printed, for a failure's message.
  std::string Output() const {
    return "out:\n" + testenv::ReadFile(fake + "/out.txt") + "err:\n" + testenv::ReadFile(fake + "/err.txt");
  }
  // The table server's port, as the run command announced it.
  uint16_t AnnouncedPort() {
    const std::string out = testenv::ReadFile(fake + "/out.txt");
    const size_t at = out.find("127.0.0.1:");
    return at == std::string::npos ? 0 : static_cast<uint16_t>(std::atoi(out.c_str() + at + 10));
  }
  static bool Serving(uint16_t port) {
    std::string error;
    return plat::ConnectTcp("127.0.0.1", port, 1000, &error).Valid();
  }
  // Nothing of the session is left: the game, its relaunch, the server.
  // A process the run command killed last ends a moment after the signal,
  // when the kernel gets to it; one left running stays for minutes.
  void ExpectNothingLeft(uint16_t port) {
    const pid_t game = PidIn(fake + "/game.pid"), relaunched = PidIn(fake + "/relaunched.pid");
    ASSERT_GT(game, 0) << "the hall started no game\n" << Output();
    ASSERT_GT(relaunched, 0) << Output();
    EXPECT_TRUE(testenv::WaitUntil([&] { return !Alive(game); }, 20000));
    EXPECT_TRUE(testenv::WaitUntil([&] { return !Alive(relaunched); }, 20000)) << "a relaunched game was left running";
    ASSERT_NE(port, 0);
    EXPECT_FALSE(Serving(port)) << "the table server was left running";
  }

  std::string fake, home;
  std::string refused = "0";
  std::vector<std::string> extraEnv;  // more of the run command's environment
  pid_t script = 0;
};

TEST_F(RunScript, GoesOnOnlyOnceTheTableServerServes) {
  ASSERT_NO_FATAL_FAILURE(Put("tools/tableserver/tableserver", kBrokenServer));
  ASSERT_NO_FATAL_FAILURE(Put("tools/hall/testhall", kNotingHall));
  ASSERT_NO_FATAL_FAILURE(Put("game/vonu", kFakeGame));
  ASSERT_NO_FATAL_FAILURE(Run({}));
  EXPECT_EQ(WaitExit(20000), 1);
  const std::string err = testenv::ReadFile(fake + "/err.txt");
  EXPECT_NE(err.find("the table server is not serving"), std::string::npos) << err;
  EXPECT_NE(err.find("cannot listen on the port"), std::string::npos) << "the server's own words\n" << err;
  EXPECT_FALSE(std::filesystem::exists(fake + "/hall.started"));
}

TEST_F(RunScript, TheHallEndingLeavesNothingRunning) {
  ASSERT_NO_FATAL_FAILURE(Link("tools/tableserver/tableserver", TABLESERVER_PROGRAM));
  ASSERT_NO_FATAL_FAILURE(Link("tools/hall/testhall", TESTHALL_PROGRAM));
  ASSERT_NO_FATAL_FAILURE(Put("game/vonu", kFakeGame));
  // The stand-in never talks to the hall: the hall ends at its time-out,
  // long enough for the stand-in to have started its copy on a busy
  // machine (the end of the session would take the stand-in with it).
  ASSERT_NO_FATAL_FAILURE(Run({"--timeout", "10"}));
  EXPECT_EQ(WaitExit(60000), 1) << Output();
  EXPECT_NE(testenv::ReadFile(fake + "/out.txt").find("testhall: timed out"), std::string::npos) << Output();
  ExpectNothingLeft(AnnouncedPort());
}

TEST_F(RunScript, CtrlCLeavesNothingRunning) {
  ASSERT_NO_FATAL_FAILURE(Link("tools/tableserver/tableserver", TABLESERVER_PROGRAM));
  ASSERT_NO_FATAL_FAILURE(Link("tools/hall/testhall", TESTHALL_PROGRAM));
  ASSERT_NO_FATAL_FAILURE(Put("game/vonu", kFakeGame));
  ASSERT_NO_FATAL_FAILURE(Run({}, true));
  ASSERT_TRUE(testenv::WaitUntil([&] { return Alive(PidIn(fake + "/relaunched.pid")); }, 20000))
      << testenv::ReadFile(fake + "/err.txt");
  const uint16_t port = AnnouncedPort();
  ASSERT_TRUE(Serving(port));
  // The terminal's Ctrl-C reaches the script (the server and the hall have
  // process groups of their own).
  ASSERT_EQ(kill(script, SIGINT), 0);
  EXPECT_EQ(WaitExit(30000), 130);
  ExpectNothingLeft(port);
}

TEST_F(RunScript, AMatchRoomReachesTheServerAndTheGamesIni) {
  ASSERT_NO_FATAL_FAILURE(Put("tools/tableserver/tableserver", kNotingServer));
  ASSERT_NO_FATAL_FAILURE(Link("tools/hall/testhall", TESTHALL_PROGRAM));
  ASSERT_NO_FATAL_FAILURE(Put("game/vonu", kFakeGame));
  for (const bool match : {true, false}) {
    SCOPED_TRACE(match ? "--match" : "an ordinary room");
    std::vector<std::string> options = {"--timeout", "1"};
    if (match) options.push_back("--match");
    ASSERT_NO_FATAL_FAILURE(Run(options));
    EXPECT_EQ(WaitExit(30000), 1) << Output();
    ASSERT_NE(testenv::ReadFile(fake + "/out.txt").find("testhall: timed out"), std::string::npos)
        << "the session ended before its hall did\n" << Output();
    EXPECT_EQ(testenv::ReadFile(fake + "/server.args").find("--match") != std::string::npos, match);
    // The game's program folder is the session's own.
    plat::IniFile ini;
    ini.Load(fake + "/session/game/vonu.ini");
    EXPECT_EQ(ini.GetString("Test", "IsMatch", "0"), match ? "1" : "0") << Output();
    EXPECT_FALSE(std::filesystem::exists(home + "/vonu.ini")) << "the program folder the environment named";
  }
}

}  // namespace

namespace {

TEST_F(RunScript, AutoplayAndRoundsReachTheSessionsIniAndThePlayedTable) {
  ASSERT_NO_FATAL_FAILURE(Put("tools/tableserver/tableserver", kNotingServer));
  ASSERT_NO_FATAL_FAILURE(Link("tools/hall/testhall", TESTHALL_PROGRAM));
  ASSERT_NO_FATAL_FAILURE(Put("game/vonu", kFakeGame));
  ASSERT_NO_FATAL_FAILURE(Run({"--autoplay", "--rounds", "7", "--timeout", "1"}));
  EXPECT_EQ(WaitExit(30000), 1) << Output();
  const std::string args = testenv::ReadFile(fake + "/server.args");
  // An unattended run's seats never run short of the stake.
  for (const char* option : {"--play", "--quick", "--start-first", "--rounds 7", "--replays ", "--start-silver 10000000"})
    EXPECT_NE(args.find(option), std::string::npos) << option << " in " << args;
  EXPECT_NE(args.find(fake + "/session/replays"), std::string::npos) << args;
  plat::IniFile ini;
  ASSERT_TRUE(ini.Load(fake + "/session/game/vonu.ini")) << Output();
  EXPECT_EQ(ini.GetString("AI", "nextReady", ""), "1");
  const std::string out = testenv::ReadFile(fake + "/out.txt");
  EXPECT_NE(out.find("tableserver: 0 rounds"), std::string::npos) << "the server's line ends the session\n" << Output();
}

TEST_F(RunScript, AfterItsRoundsTheStatusSaysWhetherTheServerRefusedAnything) {
  ASSERT_NO_FATAL_FAILURE(Put("tools/tableserver/tableserver", kRoundsServer));
  ASSERT_NO_FATAL_FAILURE(Link("tools/hall/testhall", TESTHALL_PROGRAM));
  ASSERT_NO_FATAL_FAILURE(Put("game/vonu", kFakeGame));
  for (const char* r : {"0", "2"}) {
    SCOPED_TRACE(std::string(r) + " refused");
    refused = r;
    ASSERT_NO_FATAL_FAILURE(Run({"--rounds", "3"}));
    EXPECT_EQ(WaitExit(30000), refused == "0" ? 0 : 1) << Output();
    EXPECT_NE(testenv::ReadFile(fake + "/out.txt").find("tableserver: 3 rounds, 200 turns, " + refused + " refused"),
              std::string::npos)
        << Output();
  }
}

}  // namespace

namespace {

// The clock rate of an unattended soak reaches the game the hall starts and
// the table server, and the run command says what it is; a value that is no
// rate reaches the game, which runs in real time then, and not the server.
TEST_F(RunScript, TheClockRateReachesTheGameThroughTheHallAndTheServer) {
  ASSERT_NO_FATAL_FAILURE(Put("tools/tableserver/tableserver", kNotingServer));
  ASSERT_NO_FATAL_FAILURE(Link("tools/hall/testhall", TESTHALL_PROGRAM));
  ASSERT_NO_FATAL_FAILURE(Put("game/vonu", kRateNotingGame));
  struct Case {
    const char* rate;  // nullptr: not set
    const char* said;  // what the run command says of it
    bool toServer;
  };
  const Case cases[] = {{"8", "VONU_CLOCK_RATE=8: the game's clock runs", true},
                        {"abc", "VONU_CLOCK_RATE=\"abc\" is not a rate", false},
                        {nullptr, nullptr, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate ? std::string("rate ") + c.rate : std::string("no rate"));
    std::filesystem::remove(fake + "/game.rate");
    extraEnv.clear();
    if (c.rate) extraEnv.push_back(std::string("VONU_CLOCK_RATE=") + c.rate);
    ASSERT_NO_FATAL_FAILURE(Run({"--timeout", "3"}));
    EXPECT_EQ(WaitExit(30000), 1) << Output();
    EXPECT_EQ(testenv::ReadFile(fake + "/game.rate"), std::string(c.rate ? c.rate : "unset") + "\n") << Output();
    const std::string out = testenv::ReadFile(fake + "/out.txt");
    if (c.said) EXPECT_NE(out.find(c.said), std::string::npos) << Output();
    else EXPECT_EQ(out.find("VONU_CLOCK_RATE"), std::string::npos) << Output();
    const std::string args = testenv::ReadFile(fake + "/server.args");
    EXPECT_EQ(args.find(std::string("--clock-rate ") + (c.rate ? c.rate : "")) != std::string::npos, c.toServer)
        << args;
    EXPECT_EQ(args.find("--clock-rate") != std::string::npos, c.toServer) << args;
    const size_t silver = args.find("--start-silver ");
    ASSERT_NE(silver, std::string::npos) << args;
    EXPECT_EQ(std::strtol(args.c_str() + silver + 15, nullptr, 10), 10000) << "a played session's silver: " << args;
  }
}

}  // namespace
