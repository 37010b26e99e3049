#pragma once
// TCP sockets of the program: POSIX stream sockets, always non-blocking and
// close-on-exec, sends that never raise SIGPIPE, name look-up for IPv4 and
// IPv6, connects with a real time-out and a poll-based wait that another
// thread can interrupt through a wake-up descriptor.
//
// Failures come back as an errno value; ErrorText turns one into a line for
// the log.
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// "Connection refused (111)": strerror text and the number.
std::string ErrorText(int err);

// An IPv4 or IPv6 socket address.
class SocketAddress {
 public:
  SocketAddress();
  SocketAddress(const sockaddr* address, socklen_t length);

  // A numeric address ("127.0.0.1", "::1"); false for anything else.
  static bool FromNumeric(const std::string& text, uint16_t port, SocketAddress& out);
  static SocketAddress Loopback4(uint16_t port);

  bool Valid() const { return length_ != 0; }
  int Family() const;  // AF_INET, AF_INET6 or AF_UNSPEC
  uint16_t Port() const;
  void SetPort(uint16_t port);
  // The raw address bytes in network order: 4 for IPv4, 16 for IPv6.
  std::vector<uint8_t> AddressBytes() const;
  // "127.0.0.1:80", "[::1]:80".
  std::string ToText() const;
  // The address alone, without the port.
  std::string HostText() const;

  const sockaddr* Raw() const { return reinterpret_cast<const sockaddr*>(&storage_); }
  socklen_t Length() const { return length_; }

 private:
  sockaddr_storage storage_;
  socklen_t length_;
};

// Looks a host up (numeric forms need no look-up). family: AF_UNSPEC for both
// kinds, AF_INET or AF_INET6 for one. The system's order is kept. On failure
// the list is empty and *error (when given) says why.
std::vector<SocketAddress> ResolveHost(const std::string& host, uint16_t port, int family,
                                       std::string* error);

enum class ConnectStatus { kConnected, kInProgress, kFailed };

// A socket handle with one owner: it is closed exactly once, by Close, by the
// destructor or by whoever took it over through Release.
class Socket {
 public:
  Socket() = default;
  explicit Socket(int fd) : fd_(fd) {}
  ~Socket();
  Socket(Socket&& other) noexcept;
  Socket& operator=(Socket&& other) noexcept;
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  // A new non-blocking, close-on-exec TCP socket of the family.
  static Socket CreateTcp(int family, int* err);

  bool Valid() const { return fd_ >= 0; }
  int Handle() const { return fd_; }
  // Gives up ownership without closing; the handle is -1 afterwards.
  int Release();
  void Close();

  // Starts a connect. kFailed leaves the reason in *err.
  ConnectStatus StartConnect(const SocketAddress& address, int* err);
  // After the socket reported writable during a connect: 0 when the
  // connection stands, else its errno (SO_ERROR).
  int PendingError() const;

  // One send (MSG_NOSIGNAL) or receive. -1 with *err on failure (EAGAIN when
  // nothing could move now); a receive of 0 means the peer closed.
  ssize_t Send(const void* data, size_t length, int* err) const;
  ssize_t Receive(void* buffer, size_t length, int* err) const;
  // Looks at received bytes without taking them.
  ssize_t Peek(void* buffer, size_t length, int* err) const;

  bool SetBlocking(bool blocking, int* err) const;
  bool SetNoDelay(bool on) const;
  // True while the socket has a peer (connected and not shut down by us).
  bool IsConnected() const;
  SocketAddress PeerAddress() const;
  SocketAddress LocalAddress() const;

 private:
  int fd_ = -1;
};

// Connects to host:port, trying each address of the look-up in turn, and
// waits at most timeoutMs in all. An invalid socket on failure, with the
// reason in *error.
Socket ConnectTcp(const std::string& host, uint16_t port, int timeoutMs, std::string* error);

// A listening socket bound to the address (port 0 picks a free one; read it
// back with LocalAddress). SO_REUSEADDR is set.
Socket ListenTcp(const SocketAddress& address, int backlog, int* err);
// Takes one waiting connection (non-blocking, close-on-exec); invalid with
// *err = EAGAIN when none waits.
Socket AcceptConnection(const Socket& listener, SocketAddress* peer, int* err);

// A descriptor another thread writes to so that a wait returns early
// (an eventfd). Wake may be called from any thread, any number of times.
class WakeupFd {
 public:
  WakeupFd();
  ~WakeupFd();
  WakeupFd(const WakeupFd&) = delete;
  WakeupFd& operator=(const WakeupFd&) = delete;

  bool Valid() const { return fd_ >= 0; }
  int Handle() const { return fd_; }
  void Wake();
  // Clears pending wake-ups; true when there was one.
  bool Drain();

 private:
  int fd_ = -1;
};

// What to wait for and what happened.
enum : unsigned {
  kWaitReadable = 1,
  kWaitWritable = 2,
};

struct WaitResult {
  bool readable = false;
  bool writable = false;
  bool hangup = false;  // the peer closed (data may still be readable)
  bool error = false;   // a socket error is pending (read it with PendingError)
  bool woken = false;   // the wake-up descriptor fired (and was drained)
  bool timedOut = false;
  bool failed = false;  // poll itself failed; errorCode holds why
  int errorCode = 0;
};

// Waits up to timeoutMs (-1: no limit) for the socket's events or the
// wake-up. fd may be -1 to wait on the wake-up alone. EINTR is retried
// within the same time-out.
WaitResult WaitSocket(int fd, unsigned events, int timeoutMs, WakeupFd* wake = nullptr);

}  // namespace plat
