#pragma once
// A proxy server of our own on loopback, for tests: SOCKS4/4A, SOCKS5 (no
// authentication or user name and password) and HTTP CONNECT, relaying to
// the target after a successful handshake, with switches for every way a
// proxy can fail or misbehave. Plus a loopback echo server as the target.
//
// The protocol parsing here is written independently of the client's.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/socket.h"

namespace testproxy {

// A TCP server on loopback with a free port: every connection it accepts is
// served on a thread of its own. Subclasses call StopServing first thing in
// their destructor, so that no thread outlives what it uses.
class LoopbackServer {
 public:
  virtual ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  uint16_t Port() const { return port_; }
  bool Ok() const { return listener_.Valid(); }
  int Accepted() const { return accepted_.load(); }

 protected:
  LoopbackServer() = default;
  void StartServing(bool ipv6);
  void StopServing();
  virtual void Serve(plat::Socket client) = 0;

  std::atomic<bool> stopping_{false};

 private:
  void Run();

  plat::Socket listener_;
  uint16_t port_ = 0;
  plat::WakeupFd stop_;
  std::atomic<int> accepted_{0};
  std::thread thread_;
  std::mutex lock_;
  std::vector<std::thread> workers_;
};

// Sends `greeting` to every new connection and then echoes whatever it
// receives.
class EchoServer : public LoopbackServer {
 public:
  explicit EchoServer(std::string greeting = "", bool ipv6 = false);
  ~EchoServer() override;

 private:
  void Serve(plat::Socket client) override;
  std::string greeting_;
};

enum class Protocol { kSocks4, kSocks5, kHttp };

struct ProxyOptions {
  Protocol protocol = Protocol::kSocks5;

  // SOCKS5: demand user name and password (method 2) with these values.
  bool requireAuth = false;
  std::string user;
  std::string password;
  // SOCKS5: answer the greeting with this method whatever was offered
  // (-1: choose normally), and with this version byte.
  int forceMethod = -1;
  uint8_t methodReplyVersion = 5;

  // SOCKS4: the reply code (90 granted, 91-93 refusals).
  uint8_t socks4Code = 90;
  // SOCKS5: the reply code (0 succeeded, 1-8 refusals), and how the bound
  // address of the reply is written: 1 IPv4, 3 a name, 4 IPv6 (any other
  // value is written as given, followed by four bytes).
  uint8_t socks5Code = 0;
  uint8_t replyAddressType = 1;
  std::string replyName = "proxy.example.test";

  // HTTP: status line and extra header lines of the reply (each line
  // ending in CRLF); rawHttpReply replaces the whole reply when not empty.
  std::string httpStatusLine = "HTTP/1.1 200 Connection established";
  std::string httpHeaders;
  std::string rawHttpReply;
  // HTTP: demand Proxy-Authorization with user and password above.
  bool httpRequireAuth = false;

  // Faults.
  bool byteAtATime = false;        // every reply byte in a write of its own
  bool neverAnswer = false;        // read the first request, then stay silent
  bool closeMidHandshake = false;  // after the first request: one reply byte, then close
  bool sendBeforeRequest = false;  // send a byte as soon as the client connects
  // Bytes sent in the same write as the final reply (as if the target's
  // first bytes came with it). The relay starts after them.
  std::string extraAfterReply;
};

// What one client sent, for tests to look at.
struct ProxySession {
  std::string handshakeBytes;  // everything read before the relay started
  std::string targetHost;      // as the client named it (name or address text)
  uint16_t targetPort = 0;
  bool authenticated = false;
  bool relayed = false;
};

class TestProxy : public LoopbackServer {
 public:
  explicit TestProxy(ProxyOptions options);
  ~TestProxy() override;

  // Sessions so far (copies, safe while the proxy runs).
  std::vector<ProxySession> Sessions() const;
  // Waits up to timeoutMs for at least n sessions to have finished their
  // handshake part (relay started or connection ended).
  bool WaitSessions(size_t n, int timeoutMs) const;

 private:
  void Serve(plat::Socket client) override;
  bool HandleSocks4(plat::Socket& client, ProxySession& s, plat::Socket& target);
  bool HandleSocks5(plat::Socket& client, ProxySession& s, plat::Socket& target);
  bool HandleHttp(plat::Socket& client, ProxySession& s, plat::Socket& target);
  bool ReadExact(plat::Socket& c, ProxySession& s, size_t n, std::string& out);
  bool WriteReply(plat::Socket& c, const std::string& reply, bool final);
  void Relay(plat::Socket& client, plat::Socket& target);
  void Record(const ProxySession& s);

  ProxyOptions options_;
  mutable std::mutex sessionsLock_;
  std::vector<ProxySession> sessions_;
};

// A real proxy daemon started for a test on a free loopback port, with its
// configuration in a folder of its own, stopped (and waited for) at the end.
class ProxyDaemon {
 public:
  enum class Kind { kDante, kTinyproxy };
  // With a user, tinyproxy demands Basic credentials.
  ProxyDaemon(Kind kind, const std::string& folder, const std::string& user = "",
              const std::string& password = "");
  ~ProxyDaemon();
  ProxyDaemon(const ProxyDaemon&) = delete;
  ProxyDaemon& operator=(const ProxyDaemon&) = delete;

  // The binary's path, or empty when it is not installed.
  static std::string FindBinary(Kind kind);

  // False when the daemon could not be started; Error() says why.
  bool Ok() const { return pid_ > 0 && error_.empty(); }
  const std::string& Error() const { return error_; }
  uint16_t Port() const { return port_; }
  std::string LogText() const;

 private:
  // Starts the daemon once on a fresh free port: true when it listens; false
  // with Error() set on a failure, or without when it lost the port.
  bool Start(const std::string& binary, const std::string& folder, const std::string& user,
             const std::string& password);
  void Stop();
  Kind kind_;
  std::string logPath_;
  int pid_ = 0;
  uint16_t port_ = 0;
  std::string error_;
};

// A loopback port that was free a moment ago.
uint16_t FreeLoopbackPort();

}  // namespace testproxy
