#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testenv {
// The per-process program folder the tests run in (a fresh temporary folder).
const std::string& HomeDir();
// A fresh empty folder below HomeDir().
std::string MakeTempDir(const std::string& tag);
// Reads a whole file; empty when missing.
std::string ReadFile(const std::string& path);
// Polls the condition until it holds or the bound passes; the bound is
// generous because tests share a busy machine. Returns the last result.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 10000);

// A loopback port on which nothing listens, held for the object's lifetime:
// its socket is bound but never listens, so connections to it are refused
// and no other test can take the port meanwhile. Port() is 0 on failure.
class ClosedLoopbackPort {
 public:
  ClosedLoopbackPort();
  ~ClosedLoopbackPort();
  ClosedLoopbackPort(const ClosedLoopbackPort&) = delete;
  ClosedLoopbackPort& operator=(const ClosedLoopbackPort&) = delete;
  uint16_t Port() const { return port_; }

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
};

// A table server program started for a test, its output in a file. Port()
// is the port its first line names once it listens, 0 when it ended first or
// named none within the bound. The server is ended and waited for with the
// object.
class TableServerProcess {
 public:
  TableServerProcess(const std::string& program, const std::vector<std::string>& args, const std::string& outPath,
                     int timeoutMs = 30000);
  ~TableServerProcess();
  TableServerProcess(const TableServerProcess&) = delete;
  TableServerProcess& operator=(const TableServerProcess&) = delete;
  uint16_t Port() const { return port_; }
  // What the server printed so far, for a failure's message.
  std::string Output() const { return ReadFile(outPath_); }

 private:
  std::string outPath_;
  int pid_ = 0;
  uint16_t port_ = 0;
};
}  // namespace testenv
