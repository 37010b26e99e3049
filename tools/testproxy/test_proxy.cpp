/*
 * Accepts loopback connections and plays the proxy side of a SOCKS4, SOCKS5 or HTTP CONNECT
 * handshake, or echoes bytes back as the target. An accept thread hands each connection to a
 * worker thread, which runs the subclass's Serve. In the proxy, Serve picks a protocol handler,
 * which reads the request, connects to the target and writes the reply. The session is then
 * recorded under a mutex, and bytes are relayed if the handshake succeeded. The stopping flag is
 * shared by these loops, and threads are joined before the members they use are destroyed.
 */
#include "tools/testproxy/test_proxy.h"

#include <arpa/inet.h>
#include <openssl/evp.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <tuple>

namespace testproxy {
namespace {

using Clock = std::chrono::steady_clock;
// Waits are cut into slices of this length so that a thread blocked on a quiet socket notices the
// stopping flag soon.
constexpr int kSliceMs = 50;
constexpr int kIoTimeoutMs = 10000;
constexpr size_t kMaxHttpRequest = 16384;

// Sends everything (the sockets are non-blocking).
bool SendAll(const plat::Socket& s, const char* data, size_t length, const std::atomic<bool>& stopping) {
  // One deadline covers the whole buffer and is not renewed by partial sends. It is looked at only
  // when the socket takes nothing, so a send that keeps progressing is not cut off.
  const auto deadline = Clock::now() + std::chrono::milliseconds(kIoTimeoutMs);
  while (length > 0) {
    int err = 0;
    ssize_t n = s.Send(data, length, &err);
    if (n > 0) {
      data += n;
      length -= static_cast<size_t>(n);
      continue;
    }
    // EAGAIN means the send buffer is full: wait for room and try again. Any other error ends the
    // transfer.
    if (n < 0 && err != EAGAIN) return false;
    if (stopping.load() || Clock::now() > deadline) return false;
    plat::WaitSocket(s.Handle(), plat::kWaitWritable, kSliceMs);
  }
  return true;
}

// Waits for s to become readable; false on stop or after the I/O time-out.
bool WaitReadable(const plat::Socket& s, const std::atomic<bool>& stopping, int timeoutMs = kIoTimeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!stopping.load()) {
    plat::WaitResult r = plat::WaitSocket(s.Handle(), plat::kWaitReadable, kSliceMs);
    // A hangup or error counts as readable, so that the caller's Receive runs and finds out what
    // happened.
    if (r.readable || r.hangup || r.error) return true;
    if (Clock::now() > deadline) return false;
  }
  return false;
}

std::string Base64(const std::string& bytes) {
  // Three bytes become four characters, rounded up, plus the zero that EVP_EncodeBlock appends.
  // For 4 bytes that is (4 + 2) / 3 * 4 + 1 = 9, and the returned n is 8, which leaves the zero
  // out of the string.
  std::vector<unsigned char> out((bytes.size() + 2) / 3 * 4 + 1);
  int n = EVP_EncodeBlock(out.data(), reinterpret_cast<const unsigned char*>(bytes.data()),
                          static_cast<int>(bytes.size()));
  return std::string(reinterpret_cast<char*>(out.data()), static_cast<size_t>(n));
}

std::string PortBytes(uint16_t port) {
  // High byte first, the network order SOCKS uses: 4321 becomes 0x10 0xE1.
  return std::string{static_cast<char>(port >> 8), static_cast<char>(port & 0xFF)};
}

uint16_t ReadPort(const std::string& two) {
  // The casts to uint8_t keep a byte above 0x7F from being sign-extended where char is signed:
  // 0x10 0xE1 gives 4096 + 225 = 4321. The caller must pass at least two bytes.
  return static_cast<uint16_t>((static_cast<uint8_t>(two[0]) << 8) | static_cast<uint8_t>(two[1]));
}

// Connects to the target the client asked for (a short blocking connect).
plat::Socket ConnectTarget(const std::string& host, uint16_t port) {
  std::string error;
  return plat::ConnectTcp(host, port, 3000, &error);
}

}  // namespace

uint16_t FreeLoopbackPort() {
  int err = 0;
  // Asking for port 0 lets the system choose one. Nothing reserves it for the caller after the
  // return, and 0 is returned when listening failed.
  plat::Socket s = plat::ListenTcp(plat::SocketAddress::Loopback4(0), 1, &err);
  return s.Valid() ? s.LocalAddress().Port() : 0;
}

// ---------------------------------------------------------------------------
// LoopbackServer

LoopbackServer::~LoopbackServer() { StopServing(); }

// Called from the body of a subclass constructor, when the members that Serve uses already exist.
// If listening fails no thread starts, Port() stays 0 and Ok() is false.
void LoopbackServer::StartServing(bool ipv6) {
  plat::SocketAddress address;
  if (ipv6)
    plat::SocketAddress::FromNumeric("::1", 0, address);
  else
    address = plat::SocketAddress::Loopback4(0);
  int err = 0;
  listener_ = plat::ListenTcp(address, 16, &err);
  if (!listener_.Valid()) return;
  // The port is stored before the thread starts and not changed afterwards, so Port() needs no
  // lock.
  port_ = listener_.LocalAddress().Port();
  thread_ = std::thread([this] { Run(); });
}

void LoopbackServer::StopServing() {
  // The flag must be set before the wake-up, and the accept thread joined before the workers, so
  // that no worker is added while they are being joined. A second call, from the base destructor,
  // finds nothing left to join.
  stopping_ = true;
  stop_.Wake();
  if (thread_.joinable()) thread_.join();
  std::lock_guard<std::mutex> g(lock_);
  for (std::thread& t : workers_)
    if (t.joinable()) t.join();
  workers_.clear();
}

void LoopbackServer::Run() {
  while (!stopping_.load()) {
    // Watching stop_ along with the listener lets StopServing end this wait without a connection
    // arriving.
    plat::WaitResult r = plat::WaitSocket(listener_.Handle(), plat::kWaitReadable, -1, &stop_);
    if (r.woken || r.failed) break;
    int err = 0;
    plat::Socket c = plat::AcceptConnection(listener_, nullptr, &err);
    if (!c.Valid()) continue;
    // Counted before the worker starts, so Accepted() can run ahead of the sessions a TestProxy
    // has recorded.
    ++accepted_;
    std::lock_guard<std::mutex> g(lock_);
    // The lambda is mutable because the socket it captured must be moved out again into Serve.
    // Finished threads stay in workers_ until StopServing joins them.
    workers_.emplace_back([this, c = std::move(c)]() mutable { Serve(std::move(c)); });
  }
}

// ---------------------------------------------------------------------------
// EchoServer

EchoServer::EchoServer(std::string greeting, bool ipv6) : greeting_(std::move(greeting)) { StartServing(ipv6); }

EchoServer::~EchoServer() { StopServing(); }

void EchoServer::Serve(plat::Socket c) {
  if (!greeting_.empty() && !SendAll(c, greeting_.data(), greeting_.size(), stopping_)) return;
  char buffer[4096];
  // The minute is an idle limit: it starts anew after each chunk.
  while (WaitReadable(c, stopping_, 60000)) {
    int e = 0;
    ssize_t n = c.Receive(buffer, sizeof(buffer), &e);
    if (n == 0 || (n < 0 && e != EAGAIN)) return;
    if (n > 0 && !SendAll(c, buffer, static_cast<size_t>(n), stopping_)) return;
  }
}

// ---------------------------------------------------------------------------
// TestProxy

TestProxy::TestProxy(ProxyOptions options) : options_(std::move(options)) { StartServing(false); }

TestProxy::~TestProxy() { StopServing(); }

std::vector<ProxySession> TestProxy::Sessions() const {
  std::lock_guard<std::mutex> g(sessionsLock_);
  return sessions_;
}

// The count is checked before the deadline, so even a zero time-out looks once. The inner scope
// releases the lock before the sleep, since Record needs it to add a session.
bool TestProxy::WaitSessions(size_t n, int timeoutMs) const {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    {
      std::lock_guard<std::mutex> g(sessionsLock_);
      if (sessions_.size() >= n) return true;
    }
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void TestProxy::Record(const ProxySession& s) {
  std::lock_guard<std::mutex> g(sessionsLock_);
  sessions_.push_back(s);
}

// Takes no more than n bytes off the socket, so whatever the client sent after the handshake is
// left for Relay. With n = 0 it succeeds at once, as for an empty SOCKS5 user name. The bytes join
// handshakeBytes only once all n have arrived.
bool TestProxy::ReadExact(plat::Socket& c, ProxySession& s, size_t n, std::string& out) {
  out.clear();
  while (out.size() < n) {
    if (!WaitReadable(c, stopping_)) return false;
    char buffer[512];
    size_t want = n - out.size() < sizeof(buffer) ? n - out.size() : sizeof(buffer);
    int err = 0;
    ssize_t got = c.Receive(buffer, want, &err);
    if (got == 0 || (got < 0 && err != EAGAIN)) return false;
    if (got > 0) out.append(buffer, static_cast<size_t>(got));
  }
  s.handshakeBytes += out;
  return true;
}

bool TestProxy::WriteReply(plat::Socket& c, const std::string& reply, bool final) {
  std::string bytes = reply;
  // Joining the extra bytes to the reply puts both in one buffer for SendAll. Refusals that a
  // handler writes as its final reply carry them too.
  if (final) bytes += options_.extraAfterReply;
  if (!options_.byteAtATime) return SendAll(c, bytes.data(), bytes.size(), stopping_);
  for (char b : bytes) {
    if (!SendAll(c, &b, 1, stopping_)) return false;
    // The pause makes it likely that the client sees the reply in several reads.
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
  }
  return true;
}

void TestProxy::Serve(plat::Socket client) {
  ProxySession s;
  plat::Socket target;
  // The length is given explicitly because the byte sent is itself a zero.
  if (options_.sendBeforeRequest) SendAll(client, "\x00", 1, stopping_);
  bool ok = false;
  switch (options_.protocol) {
    case Protocol::kSocks4: ok = HandleSocks4(client, s, target); break;
    case Protocol::kSocks5: ok = HandleSocks5(client, s, target); break;
    case Protocol::kHttp: ok = HandleHttp(client, s, target); break;
  }
  s.relayed = ok && target.Valid();
  // Recorded before the relay, so WaitSessions can return while the connection is still open.
  // Record stores a copy, so relayed has to be set first. Failed handshakes are recorded as well.
  Record(s);
  if (s.relayed) Relay(client, target);
}

// Holds a connection open without a word until the client or the test ends.
static void StaySilent(plat::Socket& c, const std::atomic<bool>& stopping) {
  char buffer[256];
  // Incoming bytes are read and dropped, because reading is how the client's close shows up.
  while (WaitReadable(c, stopping, 60000)) {
    int err = 0;
    ssize_t n = c.Receive(buffer, sizeof(buffer), &err);
    if (n == 0 || (n < 0 && err != EAGAIN)) return;
  }
}

bool TestProxy::HandleSocks4(plat::Socket& c, ProxySession& s, plat::Socket& target) {
  std::string head;
  if (!ReadExact(c, s, 8, head)) return false;
  // The user id, then with an address 0.0.0.x (x not 0) the target name,
  // each ending in a zero byte.
  auto readText = [&](std::string& text) {
    std::string one;
    // One byte per read, so nothing behind the zero is consumed. The zero counts towards the 256
    // reads, which leaves at most 255 bytes of text.
    for (int i = 0; i < 256; ++i) {
      if (!ReadExact(c, s, 1, one)) return false;
      if (one[0] == '\0') return true;
      text += one;
    }
    return false;
  };
  std::string userId, name;
  if (!readText(userId)) return false;
  // Points into head, which must stay unchanged until inet_ntop below has read the address.
  const uint8_t* a = reinterpret_cast<const uint8_t*>(head.data() + 4);
  bool socks4a = a[0] == 0 && a[1] == 0 && a[2] == 0 && a[3] != 0;
  if (socks4a && !readText(name)) return false;
  if (options_.neverAnswer) {
    StaySilent(c, stopping_);
    return false;
  }
  if (options_.closeMidHandshake) {
    WriteReply(c, std::string(1, '\0'), false);
    return false;
  }
  s.targetPort = ReadPort(head.substr(2, 2));
  if (socks4a) {
    s.targetHost = name;
  } else {
    char text[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, a, text, sizeof(text));
    s.targetHost = text;
  }
  uint8_t code = options_.socks4Code;
  if (code == 90) {
    target = ConnectTarget(s.targetHost, s.targetPort);
    // A configured grant becomes refusal 91 when the target cannot be reached. With another
    // configured code no connection is tried.
    if (!target.Valid()) code = 91;
  }
  std::string reply{'\0', static_cast<char>(code)};
  reply += PortBytes(s.targetPort) + std::string("\x7f\x00\x00\x01", 4);
  return WriteReply(c, reply, true) && code == 90;
}

bool TestProxy::HandleSocks5(plat::Socket& c, ProxySession& s, plat::Socket& target) {
  std::string greeting, methods;
  if (!ReadExact(c, s, 2, greeting) || greeting[0] != 5) return false;
  // The cast keeps counts above 127 from turning negative and then into a huge size.
  if (!ReadExact(c, s, static_cast<uint8_t>(greeting[1]), methods)) return false;
  if (options_.neverAnswer) {
    StaySilent(c, stopping_);
    return false;
  }
  if (options_.closeMidHandshake) {
    WriteReply(c, "\x05", false);
    return false;
  }
  // Searching for a char matters here: the string literal "\x00" would be an empty string, which
  // is found in anything.
  bool offersNone = methods.find('\x00') != std::string::npos;
  bool offersLogon = methods.find('\x02') != std::string::npos;
  // Offered 0 and 2, this picks 2 with requireAuth and 0 without. Offered only 2 without
  // requireAuth, it answers 0xFF, no acceptable method, and the handler ends after that reply.
  int method = options_.requireAuth ? (offersLogon ? 2 : 0xFF) : (offersNone ? 0 : 0xFF);
  if (options_.forceMethod >= 0) method = options_.forceMethod;
  if (!WriteReply(c, std::string{static_cast<char>(options_.methodReplyVersion), static_cast<char>(method)}, false))
    return false;
  if (method == 2) {
    std::string version, length, user, password;
    // The order of these reads is the wire order, kept by the short circuit. length is used twice,
    // so the user name must be read before the password's length overwrites it.
    if (!ReadExact(c, s, 1, version) || !ReadExact(c, s, 1, length) ||
        !ReadExact(c, s, static_cast<uint8_t>(length[0]), user) || !ReadExact(c, s, 1, length) ||
        !ReadExact(c, s, static_cast<uint8_t>(length[0]), password))
      return false;
    s.authenticated = version[0] == 1 && user == options_.user && password == options_.password;
    if (!WriteReply(c, std::string{'\x01', s.authenticated ? '\x00' : '\x01'}, false) || !s.authenticated)
      return false;
  } else if (method != 0) {
    return false;
  }
  std::string request, address, port;
  // Only version 5 with command 1, connect, goes on; anything else closes without a reply.
  if (!ReadExact(c, s, 4, request) || request[0] != 5 || request[1] != 1) return false;
  switch (request[3]) {
    case 1: {
      if (!ReadExact(c, s, 4, address)) return false;
      char text[INET_ADDRSTRLEN];
      inet_ntop(AF_INET, address.data(), text, sizeof(text));
      s.targetHost = text;
      break;
    }
    case 3: {
      std::string length;
      if (!ReadExact(c, s, 1, length) || !ReadExact(c, s, static_cast<uint8_t>(length[0]), address)) return false;
      s.targetHost = address;
      break;
    }
    case 4: {
      if (!ReadExact(c, s, 16, address)) return false;
      char text[INET6_ADDRSTRLEN];
      inet_ntop(AF_INET6, address.data(), text, sizeof(text));
      s.targetHost = text;
      break;
    }
    default:
      return false;
  }
  if (!ReadExact(c, s, 2, port)) return false;
  s.targetPort = ReadPort(port);
  uint8_t code = options_.socks5Code;
  if (code == 0) {
    target = ConnectTarget(s.targetHost, s.targetPort);
    // Whatever made the connection fail, the client is told 5, connection refused.
    if (!target.Valid()) code = 5;
  }
  std::string reply{'\x05', static_cast<char>(code), '\x00', static_cast<char>(options_.replyAddressType)};
  switch (options_.replyAddressType) {
    case 1: reply += std::string("\x7f\x00\x00\x01", 4); break;
    case 3:
      // The length goes into one byte, so replyName may have at most 255 bytes. The default name
      // has 18, making a reply of 4 + 1 + 18 + 2 = 25 bytes.
      reply.push_back(static_cast<char>(options_.replyName.size()));
      reply += options_.replyName;
      break;
    case 4: reply += std::string(15, '\0') + "\x01"; break;
    default: reply += std::string(4, '\0'); break;
  }
  // A fixed bound port, not that of the real connection to the target.
  reply += PortBytes(4321);
  return WriteReply(c, reply, true) && code == 0;
}

bool TestProxy::HandleHttp(plat::Socket& c, ProxySession& s, plat::Socket& target) {
  std::string request, one;
  // Reads byte by byte up to the blank line, so that data sent right behind the request is not
  // swallowed. The size test comes first because compare would throw on a start position that
  // wrapped around.
  while (request.size() < 4 || request.compare(request.size() - 4, 4, "\r\n\r\n") != 0) {
    if (request.size() > kMaxHttpRequest || !ReadExact(c, s, 1, one)) return false;
    request += one;
  }
  if (options_.neverAnswer) {
    StaySilent(c, stopping_);
    return false;
  }
  if (options_.closeMidHandshake) {
    WriteReply(c, "HTTP/1.1 2", false);
    return false;
  }
  // "CONNECT host:port HTTP/1.1"
  size_t lineEnd = request.find("\r\n");
  std::string line = request.substr(0, lineEnd);
  // In "CONNECT a.test:443 HTTP/1.1" the spaces are at 7 and 18, so the authority is the 18 - 7 -
  // 1 = 10 characters between them. A line with a single space has first == last and is refused.
  size_t first = line.find(' '), last = line.rfind(' ');
  if (line.compare(0, 8, "CONNECT ") != 0 || first == last) return false;
  std::string authority = line.substr(first + 1, last - first - 1);
  // The last colon separates the port, since an IPv6 address has colons of its own: "[::1]:443"
  // gives "[::1]", and the brackets are removed below.
  size_t colon = authority.rfind(':');
  if (colon == std::string::npos) return false;
  s.targetHost = authority.substr(0, colon);
  if (s.targetHost.size() > 2 && s.targetHost.front() == '[' && s.targetHost.back() == ']')
    s.targetHost = s.targetHost.substr(1, s.targetHost.size() - 2);
  s.targetPort = static_cast<uint16_t>(std::stoi(authority.substr(colon + 1)));
  // The line breaks on both sides make the match cover a whole header line, so a longer credential
  // that merely starts the same does not count.
  std::string expected = "\r\nProxy-Authorization: Basic " + Base64(options_.user + ":" + options_.password) + "\r\n";
  s.authenticated = request.find(expected) != std::string::npos;
  std::string reply;
  bool granted = false;
  if (!options_.rawHttpReply.empty()) {
    reply = options_.rawHttpReply;
    // "HTTP/1.1 " is 9 characters long, so index 9 holds the first digit of the status, and a 2
    // there means the tunnel is granted.
    granted = reply.compare(0, 9, "HTTP/1.1 ") == 0 && reply.size() > 9 && reply[9] == '2';
  } else if (options_.httpRequireAuth && !s.authenticated) {
    reply = "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"test\"\r\n\r\n";
  } else {
    // httpHeaders brings its own line ends; the last CRLF here is the blank line that closes the
    // header.
    reply = options_.httpStatusLine + "\r\n" + options_.httpHeaders + "\r\n";
    granted = options_.httpStatusLine.size() > 9 && options_.httpStatusLine[9] == '2';
  }
  if (granted) {
    // The connection is made before anything is answered, so a 502 can still replace the prepared
    // reply, even a raw one.
    target = ConnectTarget(s.targetHost, s.targetPort);
    if (!target.Valid()) {
      reply = "HTTP/1.1 502 Bad Gateway\r\n\r\n";
      granted = false;
    }
  }
  return WriteReply(c, reply, true) && granted;
}

void TestProxy::Relay(plat::Socket& client, plat::Socket& target) {
  char buffer[4096];
  while (!stopping_.load()) {
    // Both sides are polled without waiting, and the thread sleeps briefly only when neither had
    // data. This lets one thread serve both directions.
    plat::WaitResult a = plat::WaitSocket(client.Handle(), plat::kWaitReadable, 0);
    plat::WaitResult b = plat::WaitSocket(target.Handle(), plat::kWaitReadable, 0);
    bool moved = false;
    for (auto [from, to, ready] : {std::tuple{&client, &target, a.readable || a.hangup},
                                   std::tuple{&target, &client, b.readable || b.hangup}}) {
      if (!ready) continue;
      int err = 0;
      ssize_t n = from->Receive(buffer, sizeof(buffer), &err);
      // The end of either side ends the relay in both directions.
      if (n == 0 || (n < 0 && err != EAGAIN)) return;
      if (n > 0) {
        // The chunk is sent completely before the next read, so both directions can share one
        // buffer.
        if (!SendAll(*to, buffer, static_cast<size_t>(n), stopping_)) return;
        moved = true;
      }
    }
    if (!moved) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace testproxy
