/*
 * Provides non-blocking TCP sockets, IPv4 and IPv6 addresses, and a poll-based wait that a wake-up
 * descriptor can cut short. ConnectTcp ties the pieces together: ResolveHost turns a name into
 * addresses, each one gets a fresh Socket, StartConnect begins the connect, WaitSocket waits for
 * it to become writable, and PendingError tells how it ended. A Socket owns its descriptor and can
 * only be moved, so returning one hands ownership to the caller. Send, Receive and WaitSocket
 * retry when a signal interrupts them, and failures are passed back as errno values rather than
 * thrown.
 */
#include "platform/socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace plat {

std::string ErrorText(int err) {
  char buffer[256];
  // The GNU strerror_r returns the text, which may not be in buffer.
  const char* text = strerror_r(err, buffer, sizeof(buffer));
  return std::string(text) + " (" + std::to_string(err) + ")";
}

// ---------------------------------------------------------------------------
// SocketAddress

SocketAddress::SocketAddress() : length_(0) {
  std::memset(&storage_, 0, sizeof(storage_));
}

SocketAddress::SocketAddress(const sockaddr* address, socklen_t length) : SocketAddress() {
  // A null pointer, another family or a length too short for the family leaves length_ at 0, which
  // is what Valid() tests.
  if (!address) return;
  if ((address->sa_family == AF_INET && length >= sizeof(sockaddr_in)) ||
      (address->sa_family == AF_INET6 && length >= sizeof(sockaddr_in6))) {
    // The length is that of the family's own structure, not the caller's. A sockaddr_storage
    // passed with its full size still ends up with sizeof(sockaddr_in) for IPv4, so equal
    // addresses have equal lengths.
    length_ = address->sa_family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
    std::memcpy(&storage_, address, length_);
  }
}

bool SocketAddress::FromNumeric(const std::string& text, uint16_t port, SocketAddress& out) {
  sockaddr_in v4{};
  if (inet_pton(AF_INET, text.c_str(), &v4.sin_addr) == 1) {
    v4.sin_family = AF_INET;
    v4.sin_port = htons(port);
    out = SocketAddress(reinterpret_cast<sockaddr*>(&v4), sizeof(v4));
    return true;
  }
  sockaddr_in6 v6{};
  if (inet_pton(AF_INET6, text.c_str(), &v6.sin6_addr) == 1) {
    v6.sin6_family = AF_INET6;
    v6.sin6_port = htons(port);
    out = SocketAddress(reinterpret_cast<sockaddr*>(&v6), sizeof(v6));
    return true;
  }
  return false;
}

SocketAddress SocketAddress::Loopback4(uint16_t port) {
  SocketAddress a;
  FromNumeric("127.0.0.1", port, a);
  return a;
}

int SocketAddress::Family() const {
  // The other accessors branch on this result, so an address without a length gives port 0, no
  // bytes and an empty host text.
  return length_ ? storage_.ss_family : AF_UNSPEC;
}

uint16_t SocketAddress::Port() const {
  if (Family() == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in*>(&storage_)->sin_port);
  if (Family() == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6*>(&storage_)->sin6_port);
  return 0;
}

void SocketAddress::SetPort(uint16_t port) {
  // An address that is not valid matches neither family and stays unchanged.
  if (Family() == AF_INET) reinterpret_cast<sockaddr_in*>(&storage_)->sin_port = htons(port);
  if (Family() == AF_INET6) reinterpret_cast<sockaddr_in6*>(&storage_)->sin6_port = htons(port);
}

std::vector<uint8_t> SocketAddress::AddressBytes() const {
  if (Family() == AF_INET) {
    const auto* a = reinterpret_cast<const uint8_t*>(&reinterpret_cast<const sockaddr_in*>(&storage_)->sin_addr);
    return std::vector<uint8_t>(a, a + 4);
  }
  if (Family() == AF_INET6) {
    const auto* a = reinterpret_cast<const uint8_t*>(&reinterpret_cast<const sockaddr_in6*>(&storage_)->sin6_addr);
    return std::vector<uint8_t>(a, a + 16);
  }
  return {};
}

std::string SocketAddress::HostText() const {
  char text[INET6_ADDRSTRLEN] = "";
  if (Family() == AF_INET)
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(&storage_)->sin_addr, text, sizeof(text));
  else if (Family() == AF_INET6)
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(&storage_)->sin6_addr, text, sizeof(text));
  return text;
}

std::string SocketAddress::ToText() const {
  // The brackets keep the colons of an IPv6 address apart from the one before the port.
  if (Family() == AF_INET6) return "[" + HostText() + "]:" + std::to_string(Port());
  if (Family() == AF_INET) return HostText() + ":" + std::to_string(Port());
  return "(no address)";
}

std::vector<SocketAddress> ResolveHost(const std::string& host, uint16_t port, int family,
                                       std::string* error) {
  std::vector<SocketAddress> out;
  SocketAddress numeric;
  // Numeric text is settled here without asking the resolver. If its family is not the one asked
  // for, the list stays empty instead of falling back to a look-up.
  if (SocketAddress::FromNumeric(host, port, numeric)) {
    if (family == AF_UNSPEC || family == numeric.Family()) {
      out.push_back(numeric);
    } else if (error) {
      *error = "address " + host + " is not of the family asked for";
    }
    return out;
  }
  if (host.empty()) {
    if (error) *error = "empty host name";
    return out;
  }
  addrinfo hints{};
  hints.ai_family = family;
  // Without a fixed socket type, getaddrinfo may list the same address once for each type.
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  addrinfo* list = nullptr;
  int rc = getaddrinfo(host.c_str(), nullptr, &hints, &list);
  if (rc != 0) {
    // EAI_SYSTEM means the real reason is in errno; the other codes have their own text from
    // gai_strerror.
    if (error) *error = "cannot resolve " + host + ": " + (rc == EAI_SYSTEM ? ErrorText(errno) : gai_strerror(rc));
    return out;
  }
  for (addrinfo* a = list; a; a = a->ai_next) {
    SocketAddress address(a->ai_addr, a->ai_addrlen);
    if (!address.Valid()) continue;
    // The look-up was made without a service, so the port has to be filled in here. It is done
    // before the comparison, as the entries already in out carry the port too.
    address.SetPort(port);
    // Duplicates are dropped so that ConnectTcp does not try the same address twice; the first
    // occurrence keeps its place.
    bool seen = false;
    for (const SocketAddress& s : out)
      if (s.Length() == address.Length() && std::memcmp(s.Raw(), address.Raw(), s.Length()) == 0) seen = true;
    if (!seen) out.push_back(address);
  }
  // The addresses were copied into out, so nothing refers to the list any more.
  freeaddrinfo(list);
  if (out.empty() && error) *error = "cannot resolve " + host + ": no usable address";
  return out;
}

// ---------------------------------------------------------------------------
// Socket

Socket::~Socket() { Close(); }

// The source is set to -1 so that its destructor does not close the descriptor now owned here.
Socket::Socket(Socket&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

Socket& Socket::operator=(Socket&& other) noexcept {
  // Without this test a self-move would close the descriptor and lose the handle.
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

Socket Socket::CreateTcp(int family, int* err) {
  int fd = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
  if (fd < 0 && err) *err = errno;
  return Socket(fd);
}

int Socket::Release() {
  int fd = fd_;
  fd_ = -1;
  return fd;
}

void Socket::Close() {
  if (fd_ < 0) return;
  // The descriptor is gone after close whatever it returns (EINTR included),
  // so it is never closed a second time.
  ::close(fd_);
  fd_ = -1;
}

ConnectStatus Socket::StartConnect(const SocketAddress& address, int* err) {
  if (fd_ < 0 || !address.Valid()) {
    if (err) *err = fd_ < 0 ? EBADF : EINVAL;
    return ConnectStatus::kFailed;
  }
  for (;;) {
    // After an interrupted connect the next turn calls connect again. It then reports EALREADY
    // while the attempt is running, or EISCONN once it has succeeded, and both are mapped to a
    // status below.
    if (::connect(fd_, address.Raw(), address.Length()) == 0) return ConnectStatus::kConnected;
    if (errno == EINTR) continue;  // the connect goes on in the background
    if (errno == EINPROGRESS || errno == EALREADY || errno == EAGAIN) return ConnectStatus::kInProgress;
    if (errno == EISCONN) return ConnectStatus::kConnected;
    if (err) *err = errno;
    return ConnectStatus::kFailed;
  }
}

int Socket::PendingError() const {
  if (fd_ < 0) return EBADF;
  int value = 0;
  socklen_t length = sizeof(value);
  // Reading SO_ERROR also clears it, so a second call can return 0 for a connect that failed. Keep
  // the first result.
  if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &value, &length) != 0) return errno;
  return value;
}

// The count returned may be smaller than length when the send buffer fills up; the caller must
// send the rest itself.
ssize_t Socket::Send(const void* data, size_t length, int* err) const {
  for (;;) {
    ssize_t n = ::send(fd_, data, length, MSG_NOSIGNAL);
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    if (err) *err = errno == EWOULDBLOCK ? EAGAIN : errno;
    return -1;
  }
}

namespace {
ssize_t ReceiveWith(int fd, void* buffer, size_t length, int flags, int* err) {
  for (;;) {
    ssize_t n = ::recv(fd, buffer, length, flags);
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    // Both names for "would block" are folded into EAGAIN, so callers need to test only one value.
    if (err) *err = errno == EWOULDBLOCK ? EAGAIN : errno;
    return -1;
  }
}
}  // namespace

ssize_t Socket::Receive(void* buffer, size_t length, int* err) const {
  return ReceiveWith(fd_, buffer, length, 0, err);
}

ssize_t Socket::Peek(void* buffer, size_t length, int* err) const {
  return ReceiveWith(fd_, buffer, length, MSG_PEEK, err);
}

bool Socket::SetBlocking(bool blocking, int* err) const {
  int flags = fcntl(fd_, F_GETFL);
  // The current flags are read first so that only O_NONBLOCK changes and the other status flags
  // survive.
  if (flags < 0 || fcntl(fd_, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK) < 0) {
    if (err) *err = errno;
    return false;
  }
  return true;
}

bool Socket::SetNoDelay(bool on) const {
  int value = on ? 1 : 0;
  return setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &value, sizeof(value)) == 0;
}

bool Socket::IsConnected() const {
  if (fd_ < 0) return false;
  sockaddr_storage peer;
  socklen_t length = sizeof(peer);
  // getpeername fails while a connect is still in progress, so such a socket does not count as
  // connected.
  return getpeername(fd_, reinterpret_cast<sockaddr*>(&peer), &length) == 0;
}

SocketAddress Socket::PeerAddress() const {
  sockaddr_storage a;
  socklen_t length = sizeof(a);
  if (fd_ < 0 || getpeername(fd_, reinterpret_cast<sockaddr*>(&a), &length) != 0) return {};
  return SocketAddress(reinterpret_cast<sockaddr*>(&a), length);
}

SocketAddress Socket::LocalAddress() const {
  sockaddr_storage a;
  socklen_t length = sizeof(a);
  if (fd_ < 0 || getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &length) != 0) return {};
  return SocketAddress(reinterpret_cast<sockaddr*>(&a), length);
}

// ---------------------------------------------------------------------------
// Connect, listen, accept

namespace {
using SteadyClock = std::chrono::steady_clock;

// Never returns a negative number, because poll would take that as no limit. Fractions are cut
// off: 1.9 ms left gives 1.
int RemainingMs(SteadyClock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}
}  // namespace

Socket ConnectTcp(const std::string& host, uint16_t port, int timeoutMs, std::string* error) {
  std::string why;
  std::vector<SocketAddress> addresses = ResolveHost(host, port, AF_UNSPEC, &why);
  if (addresses.empty()) {
    if (error) *error = why;
    return Socket();
  }
  // One deadline serves all addresses. With 5000 ms, a first address refused after 2000 ms leaves
  // 3000 ms for the others. Zero or a negative value checks once without waiting.
  const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0);
  for (const SocketAddress& address : addresses) {
    int err = 0;
    Socket s = Socket::CreateTcp(address.Family(), &err);
    if (!s.Valid()) {
      // why is overwritten by each failure, so the caller gets the reason of the last address
      // tried.
      why = "cannot create a socket: " + ErrorText(err);
      continue;
    }
    ConnectStatus status = s.StartConnect(address, &err);
    if (status == ConnectStatus::kInProgress) {
      WaitResult w = WaitSocket(s.Handle(), kWaitWritable, RemainingMs(deadline));
      if (w.failed) {
        err = w.errorCode;
        status = ConnectStatus::kFailed;
      } else if (w.timedOut) {
        why = "connect to " + address.ToText() + " timed out";
        break;  // the time-out covers all addresses
      } else {
        // A failed connect also ends the wait, so only the socket's pending error tells success
        // from failure.
        err = s.PendingError();
        status = err == 0 ? ConnectStatus::kConnected : ConnectStatus::kFailed;
      }
    }
    if (status == ConnectStatus::kConnected) return s;
    why = "connect to " + address.ToText() + " failed: " + ErrorText(err);
    if (RemainingMs(deadline) == 0) break;
  }
  if (error) *error = why;
  return Socket();
}

Socket ListenTcp(const SocketAddress& address, int backlog, int* err) {
  Socket s = Socket::CreateTcp(address.Family(), err);
  if (!s.Valid()) return s;
  int one = 1;
  // This has to come before bind, which is where the option takes effect.
  setsockopt(s.Handle(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
  if (::bind(s.Handle(), address.Raw(), address.Length()) != 0 || ::listen(s.Handle(), backlog) != 0) {
    // errno is saved before s goes out of scope, since closing the descriptor may change it.
    if (err) *err = errno;
    return Socket();
  }
  return s;
}

Socket AcceptConnection(const Socket& listener, SocketAddress* peer, int* err) {
  sockaddr_storage a;
  for (;;) {
    // accept4 overwrites length with the size of the peer address, so it is set anew for each try.
    socklen_t length = sizeof(a);
    int fd = ::accept4(listener.Handle(), reinterpret_cast<sockaddr*>(&a), &length,
                       SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd >= 0) {
      if (peer) *peer = SocketAddress(reinterpret_cast<sockaddr*>(&a), length);
      return Socket(fd);
    }
    // ECONNABORTED means that this client gave up before it was accepted; the next waiting one is
    // tried.
    if (errno == EINTR || errno == ECONNABORTED) continue;
    if (err) *err = errno == EWOULDBLOCK ? EAGAIN : errno;
    return Socket();
  }
}

// ---------------------------------------------------------------------------
// Wake-up and wait

WakeupFd::WakeupFd() : fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

WakeupFd::~WakeupFd() {
  if (fd_ >= 0) ::close(fd_);
}

void WakeupFd::Wake() {
  uint64_t one = 1;
  // A full counter (never in practice) still leaves the descriptor readable.
  ssize_t n;
  do {
    n = ::write(fd_, &one, sizeof(one));
  } while (n < 0 && errno == EINTR);
}

// One read returns the sum of all wake-ups and resets the counter to 0. Three calls of Wake give 3
// here and a single true; the next Drain finds nothing and returns false.
bool WakeupFd::Drain() {
  uint64_t value = 0;
  ssize_t n;
  do {
    n = ::read(fd_, &value, sizeof(value));
  } while (n < 0 && errno == EINTR);
  return n == sizeof(value) && value != 0;
}

WaitResult WaitSocket(int fd, unsigned events, int timeoutMs, WakeupFd* wake) {
  WaitResult r;
  pollfd fds[2];
  nfds_t count = 0;
  // An index of -1 marks a descriptor that is not polled. The wake-up takes slot 0 when there is
  // no socket and slot 1 otherwise.
  int socketIndex = -1, wakeIndex = -1;
  if (fd >= 0) {
    fds[count].fd = fd;
    // With reading asked for, the peer's close is reported as a hang-up too.
    fds[count].events = static_cast<short>(((events & kWaitReadable) ? POLLIN | POLLRDHUP : 0) |
                                           ((events & kWaitWritable) ? POLLOUT : 0));
    fds[count].revents = 0;
    socketIndex = static_cast<int>(count++);
  }
  if (wake && wake->Valid()) {
    fds[count].fd = wake->Handle();
    fds[count].events = POLLIN;
    fds[count].revents = 0;
    wakeIndex = static_cast<int>(count++);
  }
  const bool forever = timeoutMs < 0;
  // A fixed deadline makes a retry after EINTR wait only for the time that remains.
  const auto deadline = SteadyClock::now() + std::chrono::milliseconds(forever ? 0 : timeoutMs);
  for (;;) {
    int n = ::poll(fds, count, forever ? -1 : RemainingMs(deadline));
    if (n < 0) {
      if (errno == EINTR) continue;
      r.failed = true;
      r.errorCode = errno;
      return r;
    }
    if (n == 0) {
      r.timedOut = true;
      return r;
    }
    break;
  }
  // Several flags can be set together, for example readable and hangup when the peer sent its last
  // data and closed.
  if (socketIndex >= 0) {
    short re = fds[socketIndex].revents;
    r.readable = (re & (POLLIN | POLLPRI)) != 0;
    r.writable = (re & POLLOUT) != 0;
    r.hangup = (re & (POLLHUP | POLLRDHUP)) != 0;
    r.error = (re & (POLLERR | POLLNVAL)) != 0;
  }
  if (wakeIndex >= 0 && (fds[wakeIndex].revents & POLLIN)) {
    // Without draining, the descriptor would stay readable and the next wait would return at once.
    wake->Drain();
    r.woken = true;
  }
  return r;
}

}  // namespace plat
