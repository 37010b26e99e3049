#pragma once
// The real program as a process, headless, in a fresh program folder, with
// the test hall that launches it with its command line and the table server
// it plays against (testenv::HallSession), and the waiting, log reading and
// clean-up around the child process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ini.h"
#include "tests/support/hall_session.h"
#include "tests/support/test_env.h"
#include "tools/hall/test_hall.h"

extern char** environ;

namespace vonutest {

class ProcessTest : public ::testing::Test, protected testenv::HallSession {
 protected:
  // A fresh program folder named after tag as VONU_HOME, headless; its
  // vonu.ini's [Test] section makes the table view and the side panel write
  // a line for every event they get, and holds the extra keys.
  void MakeHome(const std::string& tag, const std::vector<std::pair<std::string, std::string>>& testKeys = {}) {
    home = testenv::MakeTempDir(tag);
    setenv("VONU_HOME", home.c_str(), 1);
    setenv("VONU_HEADLESS", "1", 1);
    plat::IniFile ini;
    ini.SetString("Test", "TraceViewEvents", "1");
    for (const auto& [key, value] : testKeys) ini.SetString("Test", key, value);
    ASSERT_TRUE(ini.Save(home + "/vonu.ini"));
  }
  void TearDown() override {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      pid = 0;
    }
    End();
  }

  // Starts the program with exactly these arguments (the first is the
  // program) and this process's environment; its standard error goes to
  // stderrPath when one is given.
  void Spawn(std::vector<std::string> args, const std::string& stderrPath = "") {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!stderrPath.empty())
      posix_spawn_file_actions_addopen(&actions, 2, stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(rc, 0);
  }

#if defined(VONU_PROGRAM)
  // Starts the program with the extra options and the hall's command line.
  void Launch(const std::vector<std::string>& options = {}) {
    std::vector<std::string> args = {VONU_PROGRAM};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(testhall::BuildCommandLine(hall->Script()));
    Spawn(std::move(args));
  }
#endif

  // Waits for the program to end; its exit status, or -1 when it did not
  // end within ms.
  int WaitExit(int ms) {
    int status = 0;
    bool ended = testenv::WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, ms);
    if (!ended) return -1;
    pid = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  // Today's program log.
  std::string Log() {
    char day[16];
    std::time_t now = std::time(nullptr);
    std::strftime(day, sizeof(day), "%Y%m%d", std::localtime(&now));
    return testenv::ReadFile(home + "/Game" + day + ".log");
  }

  std::string home;
  pid_t pid = 0;
};

}  // namespace vonutest
