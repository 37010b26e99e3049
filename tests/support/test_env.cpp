/*
 * Gives tests their folders, bounded waiting, a port that refuses connections and a table server
 * in a process of its own. The server's output goes to a file, which the constructor reads again
 * and again through WaitUntil until it names a port or the process ends. The port and process
 * objects release what they hold in their destructors.
 */
#include "tests/support/test_env.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <atomic>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <thread>

// Handed to posix_spawn, so that the server inherits the test's environment.
extern char** environ;

namespace testenv {
namespace {
std::string g_home;

// The port the table server names in its "listening" line, once the line is
// whole; 0 before.
uint16_t ListeningPort(const std::string& out) {
  const std::string head = "tableserver: listening on 127.0.0.1:";
  const size_t at = out.find(head);
  if (at == std::string::npos) return 0;
  const size_t from = at + head.size(), end = out.find('\n', from);
  // Without the line feed a port still being written, such as "40" of "40123", would be taken for
  // the whole.
  if (end == std::string::npos) return 0;
  uint16_t port = 0;
  const auto [stop, error] = std::from_chars(out.data() + from, out.data() + end, port);
  // The digits must reach up to the line feed and fit 16 bits; "70000" gives 0.
  return error == std::errc() && stop == out.data() + end ? port : 0;
}
}  // namespace

const std::string& HomeDir() {
  // The first call settles the folder; a later change of VONU_HOME has no effect.
  if (g_home.empty()) {
    const char* h = std::getenv("VONU_HOME");
    g_home = h ? h : "/tmp";
  }
  return g_home;
}

std::string MakeTempDir(const std::string& tag) {
  static std::atomic<int> counter{0};
  std::string dir = HomeDir() + "/" + tag + "." + std::to_string(counter++);
  // The counter starts at 0 in each process, so a folder such as "flow.0" may be left from an
  // earlier one in the same home.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (condition()) return true;
    // Asked once more, since the condition may have come true between the check above and the
    // deadline.
    if (std::chrono::steady_clock::now() >= deadline) return condition();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

ClosedLoopbackPort::ClosedLoopbackPort() {
  // The address below keeps port 0, so bind picks a free port and getsockname tells which.
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof(a);
  if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0 &&
      ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port_ = ntohs(a.sin_port);
}

ClosedLoopbackPort::~ClosedLoopbackPort() {
  if (fd_ >= 0) ::close(fd_);
}

TableServerProcess::TableServerProcess(const std::string& program, const std::vector<std::string>& args,
                                       const std::string& outPath, int timeoutMs)
    : outPath_(outPath) {
  std::vector<std::string> all = {program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers lead into the strings of "all", which must be complete by now and outlive the
  // spawn.
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // After the open, so that errors go to the same file as the output.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return;
  pid_ = pid;
  WaitUntil(
      [&] {
        if (const uint16_t port = ListeningPort(ReadFile(outPath_))) {
          port_ = port;
          return true;
        }
        // waitpid gives 0 while the server runs. Once it gives the pid the process is reaped and
        // the number may be used again, so pid_ is cleared to keep the destructor from signalling
        // a stranger.
        if (waitpid(pid_, nullptr, WNOHANG) != pid_) return false;
        pid_ = 0;  // it ended without naming a port
        return true;
      },
      timeoutMs);
}

TableServerProcess::~TableServerProcess() {
  // A server that ran past the bound without naming a port still has its pid here and is ended
  // too.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}
}  // namespace testenv
