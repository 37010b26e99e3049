/*
 * Spawns programs with this process's environment and finds the running executable through /proc.
 * Each successful spawn gets its own detached thread that blocks in waitpid until that child ends,
 * so the caller is not held up.
 */
#include "platform/process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <thread>

extern char** environ;

namespace plat {

int StartProcess(const std::string& nativePath, const std::vector<std::string>& args) {
  if (nativePath.empty()) return 0;
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(nativePath.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, nativePath.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return 0;
  // Reap the child when it ends so it leaves no zombie behind.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return static_cast<int>(pid);
}

std::string ExecutablePath() {
  char buf[PATH_MAX];
  // readlink adds no terminating zero, so the string is built from the returned length.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  return n > 0 ? std::string(buf, n) : std::string();
}

}  // namespace plat
