/*
 * Opens a TCP connection to a target and, when a proxy type is set, talks the proxy into relaying
 * it. Connect fills target_ and addresses_ and starts the first connect; from there OnReady moves
 * the phase from kConnecting through kHandshake to kConnected. In the handshake phase
 * ProxyHandshake turns reply bytes into the next request, while ProxySocket moves that output into
 * pending_, sends it and reads the answers. Errors of either class end in ProxySocket::Fail, which
 * closes the socket before it calls OnProxyError. SetProxy has to come before Connect, which
 * copies the logon into the handshake.
 */
#include "net/proxy_socket.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>

#include "net/base64.h"
#include "net/transport_log.h"

namespace {

// Size of the stack buffer in ReadHandshake and so the most one Peek can return. A longer HTTP
// header is read in several rounds.
constexpr size_t kPeekChunk = 4096;

// High byte first, as the SOCKS requests want it: port 1080 (0x0438) is appended as 04 38.
void AppendPort(std::string& out, uint16_t port) {
  out.push_back(static_cast<char>(port >> 8));
  out.push_back(static_cast<char>(port & 0xFF));
}

void AppendBytes(std::string& out, const std::vector<uint8_t>& bytes) {
  out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// A host name we may put into a request: not empty, at most 255 bytes, and
// nothing that could end a field or a header line early.
bool IsSafeHostName(const std::string& host) {
  // SOCKS5 stores the name's length in a single byte, so 255 is the longest name that fits.
  if (host.empty() || host.size() > 255) return false;
  // The loop variable is unsigned so that bytes from 0x80 up pass; as negative chars they would
  // fall under the 0x20 test.
  for (unsigned char c : host)
    if (c <= 0x20 || c == 0x7F) return false;
  return true;
}

// Text from the proxy, cut and reduced to printable ASCII for the log.
std::string Printable(const std::string& text, size_t max = 120) {
  // Works on a copy of the first max characters; the two dots at the end tell the reader that the
  // text was cut.
  std::string out;
  for (unsigned char c : text.substr(0, max)) out.push_back(c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?');
  if (text.size() > max) out += "..";
  return out;
}

// HandleSocks4 also comes here when the first reply byte is not 0. A code of 90 in such a reply
// lands in the default and is reported as malformed.
std::string Socks4Refusal(uint8_t code) {
  switch (code) {
    case 91: return "the proxy rejected the request (91)";
    case 92: return "the proxy cannot reach the client's identd (92)";
    case 93: return "the client's identd reported another user (93)";
    default: return "malformed SOCKS4 reply (code " + std::to_string(code) + ")";
  }
}

// The reply code is the index into the table, so the order of the texts matters. Codes 0 to 8 have
// a text; 9 and above give "unknown reply code".
std::string Socks5Refusal(uint8_t code) {
  static const char* const kTexts[] = {
      "succeeded",          "general SOCKS server failure", "connection not allowed by ruleset",
      "network unreachable", "host unreachable",            "connection refused",
      "TTL expired",        "command not supported",        "address type not supported",
  };
  std::string text = code < sizeof(kTexts) / sizeof(kTexts[0]) ? kTexts[code] : "unknown reply code";
  return "the proxy refused the connect: " + text + " (" + std::to_string(code) + ")";
}

// The name is preferred; the address is turned into text when the name is empty. The buffer starts
// as an empty string, so a failed conversion logs an empty host, not garbage.
std::string TargetText(const ProxyTarget& t) {
  std::string host = t.host;
  if (host.empty() && (t.address.size() == 4 || t.address.size() == 16)) {
    char text[INET6_ADDRSTRLEN] = "";
    inet_ntop(t.address.size() == 4 ? AF_INET : AF_INET6, t.address.data(), text, sizeof(text));
    host = text;
  }
  return Printable(host, 64) + ":" + std::to_string(t.port);
}

}  // namespace

// Returns string literals, so the pointer stays valid and is not null even for an unknown type.
const char* ProxyTypeName(int type) {
  switch (type) {
    case kProxyNone: return "direct";
    case kProxySocks4: return "SOCKS4";
    case kProxySocks4A: return "SOCKS4A";
    case kProxySocks5: return "SOCKS5";
    case kProxyHttp: return "HTTP";
    default: return "unknown";
  }
}

// ---------------------------------------------------------------------------
// ProxyHandshake

ProxyHandshake::ProxyHandshake(int type, ProxyTarget target, bool useLogon, std::string user,
                               std::string password)
    : type_(type),
      target_(std::move(target)),
      useLogon_(useLogon),
      user_(std::move(user)),
      password_(std::move(password)) {}

// Dropping output_ makes HasOutput() false, so no half-made request goes out after a failure.
// step_ keeps its value and still shows how far the handshake got.
void ProxyHandshake::Fail(int error, std::string why) {
  state_ = State::kFailed;
  error_ = error;
  failure_ = std::move(why);
  output_.clear();
  reply_.clear();
}

// Leaving kRunning ends the loop in Feed at once, so bytes behind the reply are not counted as
// used.
void ProxyHandshake::Finish() {
  state_ = State::kDone;
  step_ = 0;
  reply_.clear();
  http_.clear();
}

// Queues the first request and sets need_ to the size of the first SOCKS reply. HTTP leaves need_
// alone because its reply is handled byte by byte. A return through Fail leaves no output, so the
// caller has to look at the state before it sends.
void ProxyHandshake::Start() {
  state_ = State::kRunning;
  step_ = 1;
  reply_.clear();
  http_.clear();
  statusChecked_ = false;
  switch (type_) {
    case kProxySocks4:
    case kProxySocks4A: {
      std::string r{'\x04', '\x01'};
      AppendPort(r, target_.port);
      // Only a 4-byte address fits the request. Without one SOCKS4A falls back to the name, and
      // plain SOCKS4 has to give up.
      if (target_.address.size() == 4) {
        AppendBytes(r, target_.address);
        r.push_back('\0');  // empty user id
      } else if (type_ == kProxySocks4A) {
        if (!IsSafeHostName(target_.host))
          return Fail(kProxyErrorRequest, "target name not usable in a request");
        r += std::string("\0\0\0\x01", 4);
        r.push_back('\0');
        r += target_.host;
        r.push_back('\0');
      } else {
        return Fail(kProxyErrorUnresolved, "SOCKS4 cannot carry a target name");
      }
      output_ = r;
      // The whole 8-byte reply is collected, although two of its bytes decide, so that the rest
      // does not stay behind as connection data.
      need_ = 8;
      return;
    }
    case kProxySocks5:
      // With a logon both methods are offered, 2 (user name and password) and 0 (none), so the
      // proxy may still skip the logon. The explicit lengths keep the zero bytes in the strings.
      output_ = useLogon_ ? std::string("\x05\x02\x02\x00", 4) : std::string("\x05\x01\x00", 3);
      need_ = 2;
      return;
    case kProxyHttp: {
      // HTTP sends the name even when an address is known, so the name is checked in every case
      // here.
      if (!IsSafeHostName(target_.host)) return Fail(kProxyErrorRequest, "target name not usable in a request");
      // An IPv6 literal goes in brackets so that its colons are not read as
      // the port's.
      std::string authority = target_.host.find(':') != std::string::npos ? "[" + target_.host + "]" : target_.host;
      // The host ::1 with port 443 becomes [::1]:443, and example.org becomes example.org:443.
      authority += ":" + std::to_string(target_.port);
      std::string r = "CONNECT " + authority + " HTTP/1.1\r\nHost: " + authority + "\r\n";
      if (useLogon_) {
        std::string credentials = Base64Codec::EncodeText(user_ + ":" + password_);
        r += "Authorization: Basic " + credentials + "\r\n";
        r += "Proxy-Authorization: Basic " + credentials + "\r\n";
      }
      // The empty line ends the request header; without it the proxy would go on waiting for more
      // header lines.
      r += "\r\n";
      output_ = r;
      return;
    }
    // kProxyNone ends here too: a direct connection has no handshake.
    default:
      return Fail(kProxyErrorRequest, "unknown proxy type " + std::to_string(type_));
  }
}

// The swap leaves output_ empty. That matters to Feed, which treats bytes arriving while output is
// still queued as an error.
std::string ProxyHandshake::TakeOutput() {
  std::string out;
  out.swap(output_);
  return out;
}

// The extra 1 for HTTP lets the byte that breaks the limit reach HandleHttpByte, which then fails.
// For SOCKS the result is what is missing up to need_, so a read of this size cannot run past the
// current part of the reply.
size_t ProxyHandshake::MaxFeed() const {
  if (state_ != State::kRunning || HasOutput()) return 0;
  if (type_ == kProxyHttp) return kMaxHttpReplyHeader + 1 - http_.size();
  return need_ - reply_.size();
}

// SOCKS replies gather in reply_ until need_ bytes are there; the handler then raises need_,
// queues an answer, finishes or fails. Take a SOCKS5 connect reply of 10 bytes with an IPv4
// address, followed by 3 bytes from the server: need_ goes 2, 5, 10, and Feed returns 10, leaving
// the 3 untouched.
size_t ProxyHandshake::Feed(const uint8_t* data, size_t length) {
  if (length == 0) return 0;
  if (state_ == State::kIdle) {
    Fail(kProxyErrorRequest, "the proxy sent data before the request");
    return 0;
  }
  // After kDone or kFailed nothing more is taken.
  if (state_ != State::kRunning) return 0;
  if (HasOutput()) {
    Fail(kProxyErrorRequest, "the proxy sent data before our request went out");
    return 0;
  }
  size_t used = 0;
  while (used < length && state_ == State::kRunning && !HasOutput()) {
    if (type_ == kProxyHttp) {
      http_.push_back(static_cast<char>(data[used++]));
      HandleHttpByte();
      continue;
    }
    size_t take = std::min(length - used, need_ - reply_.size());
    reply_.insert(reply_.end(), data + used, data + used + take);
    used += take;
    // A partial reply stays in reply_ and the next call goes on from there.
    if (reply_.size() < need_) break;
    if (type_ == kProxySocks5)
      HandleSocks5();
    else
      HandleSocks4();
  }
  return used;
}

// Runs with all 8 bytes present. Success is a first byte of 0 and code 90; the port and address
// that follow are not used.
void ProxyHandshake::HandleSocks4() {
  if (reply_[0] != 0 || reply_[1] != 90) return Fail(kProxyErrorRequest, Socks4Refusal(reply_[1]));
  Finish();
}

// Used after the method reply when no logon is wanted, or after the credentials were accepted. An
// address of 4 or 16 bytes is sent as such; with none, the name goes to the proxy for it to
// resolve.
void ProxyHandshake::SendSocks5Connect() {
  std::string r{'\x05', '\x01', '\x00'};
  if (target_.address.size() == 4) {
    r.push_back('\x01');
    AppendBytes(r, target_.address);
  } else if (target_.address.size() == 16) {
    r.push_back('\x04');
    AppendBytes(r, target_.address);
  } else {
    if (!IsSafeHostName(target_.host)) return Fail(kProxyErrorRequest, "target name not usable in a request");
    r.push_back('\x03');
    // The cast loses nothing, since IsSafeHostName has limited the size to 255.
    r.push_back(static_cast<char>(target_.host.size()));
    r += target_.host;
  }
  AppendPort(r, target_.port);
  output_ = r;
  step_ = 3;
  // Feed counts need_ from the start of reply_. If the old two bytes stayed, the next round would
  // judge them as the connect reply.
  reply_.clear();
  need_ = 2;
}

// Called with exactly need_ bytes in reply_; step_ says which reply they are: 1 the method, 2 the
// credentials, 3 the connect.
void ProxyHandshake::HandleSocks5() {
  switch (step_) {
    case 1:  // method reply
      if (reply_[0] != 5)
        return Fail(kProxyErrorSocks5Version, "method reply of version " + std::to_string(reply_[0]));
      // Tested before the other values so that "no method accepted" is not reported as a chosen
      // method 255.
      if (reply_[1] == 0xFF) return Fail(kProxyErrorSocks5Version, "the proxy accepts none of the offered methods");
      if (reply_[1] == 0) return SendSocks5Connect();
      if (reply_[1] != 2)
        return Fail(kProxyErrorSocks5Method, "the proxy chose method " + std::to_string(reply_[1]));
      // A separate error code lets the caller tell a missing logon from a refused one.
      if (!useLogon_) return Fail(kProxyErrorSocks5NoLogon, "the proxy asks for a user name and password");
      // Both lengths travel in one byte; a length of 256 would be sent as 0.
      if (user_.size() > 255 || password_.size() > 255)
        return Fail(kProxyErrorSocks5Auth, "user name or password longer than 255 bytes");
      output_.clear();
      // The logon message is version 1, then each text behind its length: user "ab" with password
      // "xyz" gives 01 02 61 62 03 78 79 7A.
      output_.push_back('\x01');
      output_.push_back(static_cast<char>(user_.size()));
      output_ += user_;
      output_.push_back(static_cast<char>(password_.size()));
      output_ += password_;
      step_ = 2;
      reply_.clear();
      need_ = 2;
      return;
    case 2:  // credentials reply
      if (reply_[1] != 0)
        return Fail(kProxyErrorSocks5Auth,
                    "the proxy refused the user name and password (status " + std::to_string(reply_[1]) + ")");
      return SendSocks5Connect();
    case 3:  // connect reply: version and code, then the address type, then the rest
      // The reply is read in stages because its length depends on its content. Version and code
      // come first, so a refusal is reported even if the proxy sends no more than these two bytes.
      if (reply_.size() == 2) {
        if (reply_[0] != 5) return Fail(kProxyErrorRequest, "connect reply of version " + std::to_string(reply_[0]));
        if (reply_[1] != 0) return Fail(kProxyErrorRequest, Socks5Refusal(reply_[1]));
        need_ = 5;
        return;
      }
      // Five bytes reach the address type and the first address byte, which for a name is its
      // length. A complete reply has at least 7 bytes, so this size cannot be mistaken for the
      // end.
      if (reply_.size() == 5) {
        // need_ counts the whole reply, including the five bytes already read: 4 head bytes, the
        // address and 2 port bytes. A name of 9 bytes gives 7 + 9 = 16.
        switch (reply_[3]) {
          case 1: need_ = 10; break;                // IPv4 address and port
          case 3: need_ = 7 + size_t{reply_[4]}; break;  // name length, name, port
          case 4: need_ = 22; break;                // IPv6 address and port
          default:
            return Fail(kProxyErrorRequest, "connect reply with address type " + std::to_string(reply_[3]));
        }
        return;
      }
      // The address and port in the reply are not used, but they had to be read off, or they would
      // appear as the server's first data.
      return Finish();
    default:
      return Fail(kProxyErrorRequest, "reply in an unexpected step");
  }
}

// Runs after each byte added to http_. The first phase waits for the status line, the second for
// the empty line that ends the header.
void ProxyHandshake::HandleHttpByte() {
  static const char kPrefix[] = "HTTP/";
  // Comparing just the part received so far makes a wrong protocol fail on its first bad byte,
  // without waiting for a full line.
  size_t shared = std::min<size_t>(http_.size(), 5);
  if (http_.compare(0, shared, kPrefix, shared) != 0)
    return Fail(kProxyErrorRequest, "the proxy's reply does not begin with HTTP/: " + Printable(http_));
  if (!statusChecked_) {
    if (http_.size() >= 2 && http_.compare(http_.size() - 2, 2, "\r\n") == 0) {
      std::string status = http_.substr(0, http_.size() - 2);
      // The digit after the first space decides: "HTTP/1.1 200 OK" passes, as does any other 2xx,
      // and "HTTP/1.1 407 ..." is refused with the line in the log. The size test covers a line
      // that ends right after the space.
      size_t space = status.find(' ');
      if (space == std::string::npos || space + 1 >= status.size() || status[space + 1] != '2')
        return Fail(kProxyErrorRequest, "the proxy refused the connect: " + Printable(status));
      statusChecked_ = true;
    } else if (http_.size() > kMaxHttpStatusLine) {
      return Fail(kProxyErrorRequest, "the proxy's status line is longer than " +
                                          std::to_string(kMaxHttpStatusLine) + " bytes");
    }
    return;
  }
  // The status line is still part of http_, so its own line end counts and a reply without header
  // lines is recognised too.
  if (http_.size() >= 4 && http_.compare(http_.size() - 4, 4, "\r\n\r\n") == 0) return Finish();
  if (http_.size() > kMaxHttpReplyHeader)
    return Fail(kProxyErrorRequest,
                "the proxy's reply header is longer than " + std::to_string(kMaxHttpReplyHeader) + " bytes");
}

// ---------------------------------------------------------------------------
// ProxySocket

ProxySocket::ProxySocket() = default;

ProxySocket::~ProxySocket() = default;

// Changes the type alone; proxy address and logon stay as they were set before.
void ProxySocket::SetProxy(int type) { type_ = type; }

// Clears the logon so that credentials meant for an earlier proxy are not offered to this one.
void ProxySocket::SetProxy(int type, const std::string& proxyHost, int proxyPort) {
  type_ = type;
  proxyHost_ = proxyHost;
  proxyPort_ = proxyPort;
  user_.clear();
  password_.clear();
  useLogon_ = false;
}

// Empty texts count as a logon too: useLogon_ is set whatever they hold.
void ProxySocket::SetProxy(int type, const std::string& proxyHost, int proxyPort, const std::string& user,
                           const std::string& password) {
  type_ = type;
  proxyHost_ = proxyHost;
  proxyPort_ = proxyPort;
  user_ = user;
  password_ = password;
  useLogon_ = true;
}

std::string ProxySocket::Where() const {
  std::string text = type_ == kProxyNone
                         ? std::string("direct connection")
                         : std::string(ProxyTypeName(type_)) + " proxy " + Printable(proxyHost_, 64) + ":" +
                               std::to_string(proxyPort_);
  return text + " to " + TargetText(target_);
}

// Order matters here. why may refer to text inside handshake_, and Close destroys that, so it is
// copied and logged first. Close also resets the request kind and the phase, so the kind is saved
// before and kFailed is set after. The hook runs last, when the object has settled.
void ProxySocket::Fail(int error, const std::string& why) {
  lastError_ = error;
  failure_ = why;
  LogPrintf("ProxySocket: %s failed (error %d): %s", Where().c_str(), error, why.c_str());
  int kind = requestKind_;
  Close();
  phase_ = Phase::kFailed;
  OnProxyError(kind);
}

// The last errors, the failure text, the target and the proxy settings survive, so they can still
// be read afterwards and Connect can be called again.
void ProxySocket::Close() {
  socket_.Close();
  phase_ = Phase::kIdle;
  requestKind_ = kProxyRequestNone;
  handshake_.reset();
  pending_.clear();
  addresses_.clear();
}

// The handle is moved out first, so that Close resets the remaining state without closing the
// connection.
plat::Socket ProxySocket::TakeSocket() {
  plat::Socket s = std::move(socket_);
  Close();
  return s;
}

// No reason text is asked for: a name that does not resolve here is no error yet, since most proxy
// types can take the name.
std::vector<plat::SocketAddress> ProxySocket::ResolveTarget(const std::string& host, uint16_t port, int family) {
  return plat::ResolveHost(host, port, family, nullptr);
}

// A false return means Fail has already run, and with it OnProxyError.
bool ProxySocket::Connect(const std::string& host, int port) {
  Close();
  lastError_ = kProxyOk;
  socketError_ = 0;
  failure_.clear();
  // An out-of-range port is stored as 0, since the plain cast would wrap 65616 round to 80.
  target_ = ProxyTarget{host, static_cast<uint16_t>(port > 0 && port <= 65535 ? port : 0), {}};
  if (port <= 0 || port > 65535) {
    Fail(kProxyErrorConnect, "target port " + std::to_string(port) + " out of range");
    return false;
  }
  std::string why;
  if (type_ == kProxyNone) {
    addresses_ = plat::ResolveHost(host, static_cast<uint16_t>(port), AF_UNSPEC, &why);
    if (addresses_.empty()) {
      socketError_ = EINVAL;
      Fail(kProxyErrorConnect, why);
      return false;
    }
    // Set once an attempt really starts; earlier failures report kProxyRequestNone to the hook.
    requestKind_ = kProxyRequestConnect;
    if (!StartNextAddress()) {
      Fail(kProxyErrorConnect, "cannot connect: " + plat::ErrorText(socketError_));
      return false;
    }
    return true;
  }
  if (type_ != kProxyHttp) {
    // The address form whenever the name resolves here; SOCKS4 and SOCKS4A
    // carry only IPv4, SOCKS5 takes IPv6 when there is no IPv4 address.
    std::vector<plat::SocketAddress> found = ResolveTarget(host, target_.port, AF_INET);
    if (found.empty() && type_ == kProxySocks5) found = ResolveTarget(host, target_.port, AF_INET6);
    // The proxy gets the first address found; the others are not tried.
    if (!found.empty()) target_.address = found.front().AddressBytes();
    if (found.empty() && type_ == kProxySocks4) {
      socketError_ = EINVAL;
      Fail(kProxyErrorUnresolved, "the target name does not resolve and SOCKS4 cannot carry a name");
      return false;
    }
  }
  return StartProxyConnect();
}

// Needs no look-up for the target. The address is also kept as text in target_.host because the
// HTTP request is built from that.
bool ProxySocket::Connect(const plat::SocketAddress& address) {
  Close();
  lastError_ = kProxyOk;
  socketError_ = 0;
  failure_.clear();
  target_ = ProxyTarget{address.HostText(), address.Port(), address.AddressBytes()};
  if (!address.Valid() || address.Port() == 0) {
    socketError_ = EINVAL;
    Fail(kProxyErrorConnect, "no target address");
    return false;
  }
  if (type_ == kProxyNone) {
    addresses_ = {address};
    requestKind_ = kProxyRequestConnect;
    if (!StartNextAddress()) {
      Fail(kProxyErrorConnect, "cannot connect: " + plat::ErrorText(socketError_));
      return false;
    }
    return true;
  }
  // Refused before any connection to the proxy is opened.
  if (target_.address.size() == 16 && (type_ == kProxySocks4 || type_ == kProxySocks4A)) {
    socketError_ = EINVAL;
    Fail(kProxyErrorUnresolved, "SOCKS4 cannot carry an IPv6 address");
    return false;
  }
  return StartProxyConnect();
}

bool ProxySocket::StartProxyConnect() {
  // Relies on the four proxy types being numbered 1 to 4 without a gap.
  if (type_ < kProxySocks4 || type_ > kProxyHttp) {
    socketError_ = EINVAL;
    Fail(kProxyErrorConnect, "unknown proxy type " + std::to_string(type_));
    return false;
  }
  if (proxyPort_ <= 0 || proxyPort_ > 65535) {
    socketError_ = EINVAL;
    Fail(kProxyErrorConnect, "proxy port " + std::to_string(proxyPort_) + " out of range");
    return false;
  }
  std::string why;
  addresses_ = plat::ResolveHost(proxyHost_, static_cast<uint16_t>(proxyPort_), AF_UNSPEC, &why);
  if (addresses_.empty()) {
    socketError_ = EINVAL;
    Fail(kProxyErrorConnect, why);
    return false;
  }
  // The handshake gets its own copies of target and logon and stays idle until ConnectFinished
  // starts it.
  handshake_.emplace(type_, target_, useLogon_, user_, password_);
  requestKind_ = kProxyRequestConnect;
  if (!StartNextAddress()) {
    Fail(kProxyErrorConnect, "cannot connect to the proxy: " + plat::ErrorText(socketError_));
    return false;
  }
  return true;
}

// Works through addresses_ from the front until a connect gets under way. False means the list ran
// out, with socketError_ holding the error of the last one tried.
bool ProxySocket::StartNextAddress() {
  while (!addresses_.empty()) {
    current_ = addresses_.front();
    addresses_.erase(addresses_.begin());
    int err = 0;
    socket_ = plat::Socket::CreateTcp(current_.Family(), &err);
    if (socket_.Valid() && socket_.StartConnect(current_, &err) != plat::ConnectStatus::kFailed) {
      // Even a connect that stood at once is finished through the first
      // writable report, so that every path runs the same way.
      phase_ = Phase::kConnecting;
      return true;
    }
    // The failed handle is closed before the next candidate gets its own.
    socket_.Close();
    socketError_ = err;
  }
  return false;
}

// Reading is wanted all through the handshake so that a close by the proxy is noticed. Writing is
// asked for only while bytes wait, because a socket with room to send would otherwise wake the
// poll again and again.
unsigned ProxySocket::WantedEvents() const {
  switch (phase_) {
    case Phase::kConnecting: return plat::kWaitWritable;
    case Phase::kHandshake: return plat::kWaitReadable | (pending_.empty() ? 0u : plat::kWaitWritable);
    default: return 0;
  }
}

// No deadline is kept here: a timed-out poll changes nothing, and the owner decides when to give
// up.
void ProxySocket::OnReady(const plat::WaitResult& result) {
  if (result.timedOut || result.failed) return;
  if (phase_ == Phase::kConnecting) {
    // A failed connect may show up as error or hang-up instead of writable, so all three lead to
    // the check below.
    if (!result.writable && !result.error && !result.hangup) return;
    int err = socket_.PendingError();
    if (err == 0 && !socket_.IsConnected()) err = ENOTCONN;
    if (err != 0) {
      socketError_ = err;
      // Taken now because StartNextAddress overwrites current_.
      std::string where = current_.ToText();
      socket_.Close();
      if (StartNextAddress()) return;
      Fail(kProxyErrorConnect, "cannot connect to " + where + ": " + plat::ErrorText(err));
      return;
    }
    ConnectFinished();
    return;
  }
  if (phase_ != Phase::kHandshake) return;
  if (result.error) {
    int err = socket_.PendingError();
    socketError_ = err;
    Fail(kProxyErrorRequest, "socket error during the handshake: " + plat::ErrorText(err));
    return;
  }
  // Flush can fail and close the socket, which is why the phase is tested again before reading. A
  // hang-up is read as well, so that a last refusal from the proxy is seen before the close.
  if (result.writable && !pending_.empty()) Flush();
  if (phase_ == Phase::kHandshake && (result.readable || result.hangup)) ReadHandshake();
}

// The remaining addresses are dropped: once TCP stands, a failed handshake is not repeated at
// another address.
void ProxySocket::ConnectFinished() {
  addresses_.clear();
  if (type_ == kProxyNone) {
    Complete();
    return;
  }
  phase_ = Phase::kHandshake;
  handshake_->Start();
  if (handshake_->GetState() == ProxyHandshake::State::kFailed) {
    Fail(handshake_->Error(), handshake_->FailureText());
    return;
  }
  pending_ = handshake_->TakeOutput();
  Flush();
}

// Sends as much as the socket takes: of 40 bytes with 25 accepted, 15 stay in pending_. After an
// error Fail has emptied pending_ and changed the phase, so callers have to check the phase.
void ProxySocket::Flush() {
  while (!pending_.empty()) {
    int err = 0;
    ssize_t n = socket_.Send(pending_.data(), pending_.size(), &err);
    if (n < 0) {
      if (err == EAGAIN) return;  // the rest goes when the socket is writable again
      socketError_ = err;
      Fail(kProxyErrorRequest, "sending to the proxy failed: " + plat::ErrorText(err));
      return;
    }
    pending_.erase(0, static_cast<size_t>(n));
  }
}

void ProxySocket::ReadHandshake() {
  uint8_t buffer[kPeekChunk];
  while (phase_ == Phase::kHandshake) {
    // While a request is unsent, one byte is enough to notice early data or a close. The minimum
    // of 1 avoids a zero-length peek, whose result of 0 would look like a closed connection.
    size_t want = pending_.empty() ? std::min(kPeekChunk, std::max<size_t>(1, handshake_->MaxFeed())) : 1;
    int err = 0;
    // Peek first: only the bytes of the proxy's reply are taken off the
    // socket, whatever follows them stays for the connection's owner.
    ssize_t n = socket_.Peek(buffer, want, &err);
    if (n < 0) {
      if (err == EAGAIN) return;
      socketError_ = err;
      Fail(kProxyErrorRequest, "receiving from the proxy failed: " + plat::ErrorText(err));
      return;
    }
    if (n == 0) {
      Fail(kProxyErrorRequest, "the proxy closed the connection during the handshake");
      return;
    }
    // The handshake cannot notice this itself: its output has already moved to pending_.
    if (!pending_.empty()) {
      Fail(kProxyErrorRequest, "the proxy sent data before our request went out");
      return;
    }
    size_t used = handshake_->Feed(buffer, static_cast<size_t>(n));
    if (used > 0) {
      // Takes off exactly the bytes Feed claimed. In an HTTP reply the peeked piece may run past
      // the empty line, and those bytes have to stay.
      ssize_t got = socket_.Receive(buffer, used, &err);
      if (got != static_cast<ssize_t>(used)) {
        socketError_ = got < 0 ? err : 0;
        Fail(kProxyErrorRequest, "receiving from the proxy failed: bytes went missing");
        return;
      }
    }
    switch (handshake_->GetState()) {
      case ProxyHandshake::State::kFailed:
        Fail(handshake_->Error(), handshake_->FailureText());
        return;
      case ProxyHandshake::State::kDone:
        Complete();
        return;
      default:
        break;
    }
    if (handshake_->HasOutput()) {
      pending_ = handshake_->TakeOutput();
      Flush();
      // The rest waits for the next writable report.
      if (!pending_.empty()) return;
    } else if (used == 0) {
      // Nothing was used and nothing is to be sent, so another round would peek at the same bytes
      // forever.
      return;
    }
  }
}

// The hook comes last, with the phase already kConnected, so an override may call TakeSocket from
// it.
void ProxySocket::Complete() {
  phase_ = Phase::kConnected;
  requestKind_ = kProxyRequestNone;
  handshake_.reset();
  pending_.clear();
  OnConnected();
}

// err may be null. EAGAIN during the handshake looks to the caller like a socket that is not ready
// yet; ENOTCONN tells it that there is no connection.
bool ProxySocket::MayCarryTraffic(int* err) {
  lastError_ = kProxyOk;
  if (IsHandshaking() || !socket_.Valid()) {
    if (err) *err = IsHandshaking() ? EAGAIN : ENOTCONN;
    return false;
  }
  return true;
}

ssize_t ProxySocket::Send(const void* data, size_t length, int* err) {
  return MayCarryTraffic(err) ? socket_.Send(data, length, err) : -1;
}

ssize_t ProxySocket::Receive(void* buffer, size_t length, int* err) {
  return MayCarryTraffic(err) ? socket_.Receive(buffer, length, err) : -1;
}
