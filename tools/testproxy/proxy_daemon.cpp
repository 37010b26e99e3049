// Real proxy servers for the tests, each started on a free loopback port with
// its own configuration file and log in a folder of its own.
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "tools/testproxy/test_proxy.h"

extern char** environ;

namespace testproxy {
namespace {

std::string CurrentUserName() {
  struct passwd* pw = getpwuid(geteuid());
  return pw && pw->pw_name ? pw->pw_name : "nobody";
}

bool WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out);
}

bool IsExecutable(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

// How a started daemon came up.
enum class Startup { kListening, kEnded, kSilent };

// Waits until something accepts connections on the loopback port while the
// daemon still runs. A daemon that could not bind its port ends.
Startup WaitListening(uint16_t port, int pid, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    std::string error;
    plat::Socket s = plat::ConnectTcp("127.0.0.1", port, 200, &error);
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return Startup::kEnded;
    if (s.Valid()) return Startup::kListening;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return Startup::kSilent;
}

}  // namespace

std::string ProxyDaemon::FindBinary(Kind kind) {
  const char* name = kind == Kind::kDante ? "danted" : "tinyproxy";
  for (const char* dir : {"/usr/sbin/", "/usr/bin/", "/sbin/", "/bin/", "/usr/local/sbin/", "/usr/local/bin/"}) {
    std::string path = std::string(dir) + name;
    if (IsExecutable(path)) return path;
  }
  return "";
}

ProxyDaemon::ProxyDaemon(Kind kind, const std::string& folder, const std::string& user, const std::string& password)
    : kind_(kind) {
  std::string binary = FindBinary(kind);
  if (binary.empty()) {
    error_ = std::string(kind == Kind::kDante ? "danted" : "tinyproxy") + " is not installed";
    return;
  }
  // The free port is only known to be free until someone else takes it
  // (tests run side by side): a daemon that loses the race ends, and is
  // started again on another port.
  for (int attempt = 0; attempt < 5; ++attempt) {
    error_.clear();
    if (Start(binary, folder, user, password)) return;
    if (!error_.empty()) return;
  }
  error_ = binary + " kept losing its port: " + LogText();
}

bool ProxyDaemon::Start(const std::string& binary, const std::string& folder, const std::string& user,
                        const std::string& password) {
  port_ = FreeLoopbackPort();
  if (port_ == 0) {
    error_ = "no free loopback port";
    return false;
  }
  std::string config = folder + "/proxy.conf";
  logPath_ = folder + "/proxy.log";
  std::string me = CurrentUserName();
  std::ostringstream text;
  std::vector<std::string> args;
  if (kind_ == Kind::kDante) {
    text << "logoutput: " << logPath_ << "\n"
         << "internal: 127.0.0.1 port = " << port_ << "\n"
         << "external: 127.0.0.1\n"
         << "clientmethod: none\n"
         << "socksmethod: none\n"
         << "user.privileged: " << me << "\n"
         << "user.unprivileged: " << me << "\n"
         << "client pass { from: 127.0.0.0/8 to: 0.0.0.0/0 }\n"
         << "socks pass { from: 127.0.0.0/8 to: 127.0.0.0/8 command: connect }\n";
    args = {binary, "-f", config, "-N", "1", "-p", folder + "/proxy.pid"};
  } else {
    text << "Port " << port_ << "\n"
         << "Listen 127.0.0.1\n"
         << "Timeout 30\n"
         << "MaxClients 16\n"
         << "Allow 127.0.0.1\n"
         << "LogFile \"" << logPath_ << "\"\n"
         << "LogLevel Info\n"
         << "PidFile \"" << folder << "/proxy.pid\"\n";
    if (!user.empty()) text << "BasicAuth " << user << " " << password << "\n";
    args = {binary, "-d", "-c", config};
  }
  if (!WriteText(config, text.str())) {
    error_ = "cannot write " + config;
    return false;
  }
  // Output of the daemon goes to a file beside its log, so that the test's
  // own output stays readable.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  std::string out = folder + "/proxy.out";
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    error_ = "cannot start " + binary;
    return false;
  }
  pid_ = pid;
  // Generous: the machine may be busy with other tests and builds.
  Startup startup = WaitListening(port_, pid_, 30000);
  if (startup == Startup::kListening) return true;
  if (startup == Startup::kEnded) {
    pid_ = 0;  // reaped
    return false;
  }
  error_ = binary + " did not start listening on port " + std::to_string(port_) + ": " + LogText();
  Stop();
  return false;
}

ProxyDaemon::~ProxyDaemon() { Stop(); }

void ProxyDaemon::Stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  int status = 0;
  for (;;) {
    pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_ || (r < 0 && errno == ECHILD)) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  pid_ = 0;
}

std::string ProxyDaemon::LogText() const {
  std::ifstream in(logPath_, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  std::ifstream out(logPath_.substr(0, logPath_.size() - 4) + ".out", std::ios::binary);
  s << out.rdbuf();
  return s.str();
}

}  // namespace testproxy
