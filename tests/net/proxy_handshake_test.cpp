// The proxy handshakes as bytes: requests written out by hand from the
// protocol documents (SOCKS4 and its 4A extension, RFC 1928 and 1929 for
// SOCKS5, RFC 7231 CONNECT with RFC 7617 Basic credentials), and every kind
// of reply a proxy can give, fed whole and one byte at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "net/proxy_socket.h"

namespace {

using State = ProxyHandshake::State;

// Builds the string byte by byte because the messages contain zeros, at which a plain literal
// converted to a string would end.
std::string B(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s.push_back(static_cast<char>(b));
  return s;
}

// Port 22359 is 0x5757, two equal bytes; the order of the port bytes shows with the other targets,
// whose ports are 80 and 0x1F90.
ProxyTarget Ipv4Target(uint16_t port = 22359) { return ProxyTarget{"127.0.0.1", port, {127, 0, 0, 1}}; }
// The empty address list marks a name that has not been resolved, which leaves it to the proxy to
// look up.
ProxyTarget NameTarget(const std::string& name = "game.example", uint16_t port = 80) {
  return ProxyTarget{name, port, {}};
}
// The loopback address as 16 bytes, with port 8080 (0x1F90).
ProxyTarget Ipv6Target() {
  std::vector<uint8_t> a(16, 0);
  a[15] = 1;
  return ProxyTarget{"::1", 0x1F90, a};
}

// Returns how many bytes the handshake took, which can be fewer than were offered when a reply
// ends early or fails.
size_t Feed(ProxyHandshake& h, const std::string& bytes) {
  return h.Feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Feeds one byte per call, as a proxy that writes byte by byte would be
// read; stops when the handshake no longer takes bytes.
size_t FeedBytewise(ProxyHandshake& h, const std::string& bytes) {
  size_t used = 0;
  for (char c : bytes) {
    // Queued output has to be taken before more input is fed, since feeding at that point fails
    // the handshake. Stopping here keeps a correct exchange from being turned into an error by the
    // loop itself.
    if (h.GetState() != State::kRunning || h.HasOutput()) break;
    size_t n = h.Feed(reinterpret_cast<const uint8_t*>(&c), 1);
    used += n;
    if (n == 0) break;
  }
  return used;
}

TEST(ProxyHandshakeRequest, OpeningRequestsAreTheProtocolBytes) {
  struct Case {
    const char* name;
    int type;
    ProxyTarget target;
    bool logon;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"socks4 address", kProxySocks4, Ipv4Target(), false, B({4, 1, 0x57, 0x57, 127, 0, 0, 1, 0})},
      {"socks4a address", kProxySocks4A, Ipv4Target(), false, B({4, 1, 0x57, 0x57, 127, 0, 0, 1, 0})},
      {"socks4a name", kProxySocks4A, NameTarget(), false,
       B({4, 1, 0, 80, 0, 0, 0, 1, 0}) + "game.example" + B({0})},
      {"socks5 no logon", kProxySocks5, Ipv4Target(), false, B({5, 1, 0})},
      {"socks5 logon", kProxySocks5, Ipv4Target(), true, B({5, 2, 2, 0})},
      {"http", kProxyHttp, NameTarget("game.example", 443), false,
       "CONNECT game.example:443 HTTP/1.1\r\nHost: game.example:443\r\n\r\n"},
      {"http logon", kProxyHttp, NameTarget("game.example", 443), true,
       "CONNECT game.example:443 HTTP/1.1\r\nHost: game.example:443\r\n"
       "Authorization: Basic YWxpY2U6czNjcmV0\r\n"
       "Proxy-Authorization: Basic YWxpY2U6czNjcmV0\r\n\r\n"},
      {"http ipv6 literal", kProxyHttp, Ipv6Target(), false,
       "CONNECT [::1]:8080 HTTP/1.1\r\nHost: [::1]:8080\r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProxyHandshake h(c.type, c.target, c.logon, "alice", "s3cret");
    h.Start();
    EXPECT_EQ(h.GetState(), State::kRunning);
    EXPECT_EQ(h.Step(), 1);
    EXPECT_EQ(h.TakeOutput(), c.expected);
    // Taking the output also empties the queue, which is what lets the reply be fed afterwards.
    EXPECT_FALSE(h.HasOutput());
  }
}

TEST(ProxyHandshakeRequest, Socks5ConnectRequestCarriesEachAddressForm) {
  struct Case {
    const char* name;
    ProxyTarget target;
    std::string expected;
  };
  // The fourth byte selects the form: 1 for four address bytes, 3 for a length and a name (12 for
  // "game.example"), 4 for sixteen bytes. The port follows, high byte first.
  const std::vector<Case> cases = {
      {"ipv4", Ipv4Target(), B({5, 1, 0, 1, 127, 0, 0, 1, 0x57, 0x57})},
      {"name", NameTarget(), B({5, 1, 0, 3, 12}) + "game.example" + B({0, 80})},
      {"ipv6", Ipv6Target(), B({5, 1, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0x1F, 0x90})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProxyHandshake h(kProxySocks5, c.target, false, "", "");
    h.Start();
    h.TakeOutput();
    // Method 0 needs no credentials, so the handshake goes from step 1 directly to step 3.
    EXPECT_EQ(Feed(h, B({5, 0})), 2u);
    EXPECT_EQ(h.Step(), 3);
    EXPECT_EQ(h.TakeOutput(), c.expected);
  }
}

TEST(ProxyHandshakeRequest, Socks5CredentialsFollowMethodTwo) {
  ProxyHandshake h(kProxySocks5, Ipv4Target(), true, "alice", "s3cret");
  h.Start();
  h.TakeOutput();
  EXPECT_EQ(Feed(h, B({5, 2})), 2u);
  EXPECT_EQ(h.Step(), 2);
  // The credentials message has its own version byte, 1, followed by each text behind its length:
  // 5 for the user and 6 for the password.
  EXPECT_EQ(h.TakeOutput(), B({1, 5}) + "alice" + B({6}) + "s3cret");
  EXPECT_EQ(Feed(h, B({1, 0})), 2u);
  EXPECT_EQ(h.Step(), 3);
  EXPECT_EQ(h.TakeOutput(), B({5, 1, 0, 1, 127, 0, 0, 1, 0x57, 0x57}));
}

TEST(ProxyHandshakeRequest, Socks5LogonWithMethodZeroSendsNoCredentials) {
  ProxyHandshake h(kProxySocks5, Ipv4Target(), true, "alice", "s3cret");
  h.Start();
  h.TakeOutput();
  // Both methods were offered, but the proxy's choice decides: method 0 goes straight to the
  // connect request even though credentials are at hand.
  Feed(h, B({5, 0}));
  EXPECT_EQ(h.TakeOutput(), B({5, 1, 0, 1, 127, 0, 0, 1, 0x57, 0x57}));
}

TEST(ProxyHandshakeRequest, Socks5EmptyUserStillOffersBothAndSendsZeroLengths) {
  ProxyHandshake h(kProxySocks5, Ipv4Target(), true, "", "");
  h.Start();
  EXPECT_EQ(h.TakeOutput(), B({5, 2, 2, 0}));
  Feed(h, B({5, 2}));
  // Version 1 and two zero lengths: empty credentials are still sent once the proxy asks for them,
  // rather than treated as no logon.
  EXPECT_EQ(h.TakeOutput(), B({1, 0, 0}));
}

TEST(ProxyHandshakeRequest, LongCredentialsStayOnOneHeaderLine) {
  // 40 + 1 + 45 = 86 bytes encode to 116 characters, long enough for an encoder that wraps its
  // lines to break the header.
  std::string user(40, 'u'), password(45, 'p');
  ProxyHandshake h(kProxyHttp, NameTarget(), true, user, password);
  h.Start();
  std::string request = h.TakeOutput();
  // Request line, Host, two credential lines, the blank line: five CRLFs and
  // no bare line break anywhere.
  size_t crlf = 0;
  for (size_t i = 0; i + 1 < request.size(); ++i)
    if (request[i] == '\r' && request[i + 1] == '\n') ++crlf;
  EXPECT_EQ(crlf, 5u);
  // As many line feeds as CRLF pairs means that no line feed stands without its carriage return.
  EXPECT_EQ(std::count(request.begin(), request.end(), '\n'), 5);
  size_t at = request.find("Proxy-Authorization: Basic ");
  ASSERT_NE(at, std::string::npos);
  // 27 is the length of "Proxy-Authorization: Basic ", so the value runs from there to the end of
  // its line.
  std::string value = request.substr(at + 27, request.find("\r\n", at) - at - 27);
  EXPECT_EQ(value.size(), (user.size() + 1 + password.size() + 2) / 3 * 4);
}

TEST(ProxyHandshakeRequest, RequestsThatCannotBeMadeFailAtStart) {
  struct Case {
    const char* name;
    int type;
    ProxyTarget target;
    int error;
  };
  // SOCKS4 has no way to send a name. A zero byte would end a 4A name early, and a CRLF in the
  // host would add header lines of its own to the CONNECT request. The explicit length 3 keeps the
  // zero inside "a\0b".
  const std::vector<Case> cases = {
      {"socks4 without an address", kProxySocks4, NameTarget(), kProxyErrorUnresolved},
      {"socks4a name with a zero byte", kProxySocks4A, NameTarget(std::string("a\0b", 3)), kProxyErrorRequest},
      {"http header injection", kProxyHttp, NameTarget("evil\r\nX-Injected: 1"), kProxyErrorRequest},
      {"http empty host", kProxyHttp, NameTarget(""), kProxyErrorRequest},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProxyHandshake h(c.type, c.target, false, "", "");
    h.Start();
    EXPECT_EQ(h.GetState(), State::kFailed);
    EXPECT_EQ(h.Error(), c.error);
    // A request that cannot be built leaves nothing queued, so no partial message can reach the
    // proxy.
    EXPECT_FALSE(h.HasOutput());
  }
}

TEST(ProxyHandshakeRequest, OverlongNamesAndCredentialsFailInsteadOfBeingCut) {
  // SOCKS5 lengths are one byte, so 256 is the first size that does not fit. The name is needed
  // only for the connect request, so Start succeeds and the failure comes after the method reply.
  ProxyHandshake longName(kProxySocks5, NameTarget(std::string(256, 'a')), false, "", "");
  longName.Start();
  longName.TakeOutput();
  Feed(longName, B({5, 0}));
  EXPECT_EQ(longName.GetState(), State::kFailed);
  EXPECT_EQ(longName.Error(), kProxyErrorRequest);

  ProxyHandshake longUser(kProxySocks5, Ipv4Target(), true, std::string(256, 'u'), "p");
  longUser.Start();
  longUser.TakeOutput();
  Feed(longUser, B({5, 2}));
  EXPECT_EQ(longUser.GetState(), State::kFailed);
  // The same limit on a user name is reported as a logon error, not as a request error.
  EXPECT_EQ(longUser.Error(), kProxyErrorSocks5Auth);
}

// --- replies ---------------------------------------------------------------

struct ReplyCase {
  const char* name;
  std::string reply;  // what the proxy sends after our last request
  State state;        // where the handshake ends up
  // Stays kProxyOk while the handshake is still running, so the state and the error are needed
  // together to tell waiting from success.
  int error;
  size_t used;        // bytes the handshake takes of the reply
};

// Runs one reply case whole and byte by byte. prepare brings a fresh
// handshake to the step the reply answers.
template <typename Prepare>
void RunReplyCases(const std::vector<ReplyCase>& cases, Prepare prepare) {
  for (const ReplyCase& c : cases) {
    for (bool bytewise : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (bytewise ? " (byte at a time)" : ""));
      // Each run needs its own handshake, because the whole feed has already used up the state
      // that the bytewise feed starts from.
      ProxyHandshake h = prepare();
      size_t used = bytewise ? FeedBytewise(h, c.reply) : Feed(h, c.reply);
      EXPECT_EQ(h.GetState(), c.state);
      EXPECT_EQ(h.Error(), c.error);
      // The count matters where the connection goes on: after success, bytes taken beyond the
      // reply would be lost to the server's stream. For failed cases the number in the table is
      // not compared.
      if (c.state != State::kFailed) {
        EXPECT_EQ(used, c.used);
      }
      if (c.state == State::kDone) {
        EXPECT_EQ(h.Step(), 0);
      }
    }
  }
}

TEST(ProxyHandshakeReply, Socks4) {
  // Port and address complete the fixed 8-byte reply: 2 + 6. The cases vary only the two bytes
  // before them, or cut the reply short.
  const std::string tail = B({0x57, 0x57, 127, 0, 0, 1});
  const std::vector<ReplyCase> cases = {
      {"granted", B({0, 90}) + tail, State::kDone, kProxyOk, 8},
      {"granted, server bytes behind", B({0, 90}) + tail + "HELLO", State::kDone, kProxyOk, 8},
      {"rejected 91", B({0, 91}) + tail, State::kFailed, kProxyErrorRequest, 8},
      {"no identd 92", B({0, 92}) + tail, State::kFailed, kProxyErrorRequest, 8},
      {"identd mismatch 93", B({0, 93}) + tail, State::kFailed, kProxyErrorRequest, 8},
      {"version byte not 0", B({4, 90}) + tail, State::kFailed, kProxyErrorRequest, 8},
      {"short reply waits", B({0, 90, 0}), State::kRunning, kProxyOk, 3},
  };
  // Both variants share one reply format, so one table covers them. An address target is used
  // because plain SOCKS4 cannot start with a name.
  for (int type : {kProxySocks4, kProxySocks4A}) {
    RunReplyCases(cases, [type] {
      ProxyHandshake h(type, Ipv4Target(), false, "", "");
      h.Start();
      h.TakeOutput();
      return h;
    });
  }
}

TEST(ProxyHandshakeReply, Socks5MethodReply) {
  // "None chosen" ends in kRunning because the connect request still has to be sent and answered.
  // Without a logon only method 0 is acceptable; method 2 has an error of its own, apart from
  // methods that are not supported at all.
  const std::vector<ReplyCase> withoutLogon = {
      {"none chosen", B({5, 0}), State::kRunning, kProxyOk, 2},
      {"version 4", B({4, 0}), State::kFailed, kProxyErrorSocks5Version, 2},
      {"no acceptable method", B({5, 0xFF}), State::kFailed, kProxyErrorSocks5Version, 2},
      {"gssapi chosen", B({5, 1}), State::kFailed, kProxyErrorSocks5Method, 2},
      {"logon asked without one", B({5, 2}), State::kFailed, kProxyErrorSocks5NoLogon, 2},
      {"half a reply waits", B({5}), State::kRunning, kProxyOk, 1},
  };
  RunReplyCases(withoutLogon, [] {
    ProxyHandshake h(kProxySocks5, Ipv4Target(), false, "", "");
    h.Start();
    h.TakeOutput();
    return h;
  });
}

TEST(ProxyHandshakeReply, Socks5CredentialsReply) {
  // Any status other than 0 is a refusal, as 1 and 0xFF show. Acceptance leaves the handshake
  // running, with the connect request next.
  const std::vector<ReplyCase> cases = {
      {"accepted", B({1, 0}), State::kRunning, kProxyOk, 2},
      {"refused", B({1, 1}), State::kFailed, kProxyErrorSocks5Auth, 2},
      {"refused with another status", B({1, 0xFF}), State::kFailed, kProxyErrorSocks5Auth, 2},
  };
  RunReplyCases(cases, [] {
    ProxyHandshake h(kProxySocks5, Ipv4Target(), true, "alice", "s3cret");
    h.Start();
    h.TakeOutput();
    Feed(h, B({5, 2}));
    // The credentials must be taken off the queue here; otherwise the reply under test would count
    // as data arriving before the request and fail every case.
    h.TakeOutput();
    return h;
  });
}

TEST(ProxyHandshakeReply, Socks5ConnectReply) {
  const std::string v4 = B({1, 127, 0, 0, 1, 0x10, 0xE1});
  const std::string v6 = B({4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0x10, 0xE1});
  const std::string name20 = B({3, 20}) + std::string(20, 'n') + B({0x10, 0xE1});
  // Used bytes are 3 + 1 + address + 2: 10 for IPv4 and 22 for IPv6. A name adds its length byte,
  // so 20 characters give 27 and an empty name gives 7. A refusal is decided on the first two
  // bytes, which is why one without a tail fails instead of waiting for the rest.
  const std::vector<ReplyCase> cases = {
      {"ipv4 bound address", B({5, 0, 0}) + v4, State::kDone, kProxyOk, 10},
      {"ipv6 bound address", B({5, 0, 0}) + v6, State::kDone, kProxyOk, 22},
      {"name of 20 bound", B({5, 0, 0}) + name20, State::kDone, kProxyOk, 27},
      {"empty name bound", B({5, 0, 0, 3, 0, 0x10, 0xE1}), State::kDone, kProxyOk, 7},
      {"server bytes behind ipv6", B({5, 0, 0}) + v6 + "HELLO", State::kDone, kProxyOk, 22},
      {"server bytes behind name", B({5, 0, 0}) + name20 + "HELLO", State::kDone, kProxyOk, 27},
      {"general failure", B({5, 1, 0}) + v4, State::kFailed, kProxyErrorRequest, 2},
      {"not allowed", B({5, 2, 0}) + v4, State::kFailed, kProxyErrorRequest, 2},
      {"network unreachable", B({5, 3, 0}) + v4, State::kFailed, kProxyErrorRequest, 2},
      {"host unreachable", B({5, 4, 0}) + v4, State::kFailed, kProxyErrorRequest, 2},
      {"refused", B({5, 5, 0}) + v4, State::kFailed, kProxyErrorRequest, 2},
      {"ttl expired", B({5, 6, 0}) + v4, State::kFailed, kProxyErrorRequest, 2},
      {"command not supported", B({5, 7, 0}) + v4, State::kFailed, kProxyErrorRequest, 2},
      {"address type not supported", B({5, 8, 0}) + v4, State::kFailed, kProxyErrorRequest, 2},
      {"refusal without a tail", B({5, 5}), State::kFailed, kProxyErrorRequest, 2},
      {"wrong version", B({4, 0, 0}) + v4, State::kFailed, kProxyErrorRequest, 2},
      {"unknown address type", B({5, 0, 0, 9, 1, 2, 3, 4, 5, 6}), State::kFailed, kProxyErrorRequest, 5},
      {"ipv6 reply still short", B({5, 0, 0}) + v6.substr(0, 12), State::kRunning, kProxyOk, 15},
  };
  RunReplyCases(cases, [] {
    ProxyHandshake h(kProxySocks5, Ipv4Target(), false, "", "");
    h.Start();
    h.TakeOutput();
    // Answers the greeting with method 0, then clears the connect request, so that the next bytes
    // fed are the reply to it.
    Feed(h, B({5, 0}));
    h.TakeOutput();
    return h;
  });
}

TEST(ProxyHandshakeReply, Http) {
  const std::string ok = "HTTP/1.1 200 Connection established\r\n\r\n";
  // Success needs a 200 status line and then the blank line that ends the headers; bytes behind it
  // are left alone. Any other status fails at the end of its own line, as the 403 and 502 cases,
  // which have no blank line, show. The protocol name is compared with its case, and a line
  // without its CRLF keeps the handshake waiting.
  const std::vector<ReplyCase> cases = {
      {"200", ok, State::kDone, kProxyOk, ok.size()},
      {"http 1.0", "HTTP/1.0 200 OK\r\n\r\n", State::kDone, kProxyOk, 19},
      {"headers", "HTTP/1.1 200 OK\r\nVia: test\r\nX-A: b\r\n\r\n", State::kDone, kProxyOk, 38},
      {"server bytes behind", ok + "HELLO", State::kDone, kProxyOk, ok.size()},
      {"407", "HTTP/1.1 407 Proxy Authentication Required\r\n\r\n", State::kFailed, kProxyErrorRequest, 0},
      {"403", "HTTP/1.1 403 Forbidden\r\n", State::kFailed, kProxyErrorRequest, 0},
      {"502", "HTTP/1.1 502 Bad Gateway\r\n", State::kFailed, kProxyErrorRequest, 0},
      {"no status", "HTTP/1.1\r\n", State::kFailed, kProxyErrorRequest, 0},
      {"not http", "SSH-2.0-x\r\n", State::kFailed, kProxyErrorRequest, 0},
      {"not http, lower case", "http/1.1 200 OK\r\n\r\n", State::kFailed, kProxyErrorRequest, 0},
      {"status line waits for its end", "HTTP/1.1 200 OK", State::kRunning, kProxyOk, 15},
      {"headers wait for the blank line", "HTTP/1.1 200 OK\r\nVia: x\r\n", State::kRunning, kProxyOk, 25},
  };
  RunReplyCases(cases, [] {
    ProxyHandshake h(kProxyHttp, NameTarget(), false, "", "");
    h.Start();
    h.TakeOutput();
    return h;
  });
}

TEST(ProxyHandshakeReply, HttpFailsAsSoonAsTheReplyIsKnownBad) {
  ProxyHandshake h(kProxyHttp, NameTarget(), false, "", "");
  h.Start();
  h.TakeOutput();
  // One byte is enough, as no valid reply starts with "X"; a peer that speaks another protocol is
  // not waited for until a line end.
  EXPECT_EQ(Feed(h, "X"), 1u);
  EXPECT_EQ(h.GetState(), State::kFailed);

  ProxyHandshake refused(kProxyHttp, NameTarget(), false, "", "");
  refused.Start();
  refused.TakeOutput();
  const std::string line = "HTTP/1.1 407 Proxy Authentication Required\r\n";
  // The count stops at the end of the status line: the headers of a refusal are not consumed. The
  // status code is kept for the failure text.
  EXPECT_EQ(Feed(refused, line + "Proxy-Authenticate: Basic\r\n\r\n"), line.size());
  EXPECT_EQ(refused.GetState(), State::kFailed);
  EXPECT_NE(refused.FailureText().find("407"), std::string::npos);
}

TEST(ProxyHandshakeReply, HttpLengthsAreBounded) {
  ProxyHandshake status(kProxyHttp, NameTarget(), false, "", "");
  status.Start();
  status.TakeOutput();
  // 3013 characters without a line end: a peer that never finishes the line must not make the
  // handshake collect without limit.
  std::string longStatus = "HTTP/1.1 200 " + std::string(3000, 'x');
  size_t used = Feed(status, longStatus);
  EXPECT_EQ(status.GetState(), State::kFailed);
  // The extra one allows for the byte that first exceeds the limit.
  EXPECT_LE(used, kMaxHttpStatusLine + 1);

  ProxyHandshake headers(kProxyHttp, NameTarget(), false, "", "");
  headers.Start();
  headers.TakeOutput();
  // A good status line followed by 72-byte filler headers and no blank line, until the reply
  // exceeds the header limit by at least 100 bytes.
  std::string reply = "HTTP/1.1 200 OK\r\n";
  while (reply.size() < kMaxHttpReplyHeader + 100) reply += "X-Filler: " + std::string(60, 'f') + "\r\n";
  used = Feed(headers, reply);
  EXPECT_EQ(headers.GetState(), State::kFailed);
  EXPECT_LE(used, kMaxHttpReplyHeader + 1);
  EXPECT_LE(headers.MaxFeed(), kMaxHttpReplyHeader + 1);
}

TEST(ProxyHandshakeReply, MaxFeedNeverReachesPastTheReply) {
  ProxyHandshake h(kProxySocks5, Ipv4Target(), false, "", "");
  h.Start();
  EXPECT_EQ(h.MaxFeed(), 0u);  // our greeting is still queued
  h.TakeOutput();
  EXPECT_EQ(h.MaxFeed(), 2u);
  Feed(h, B({5, 0}));
  h.TakeOutput();
  // The connect reply is read in pieces because its length is not known at first: two bytes for
  // version and result, then three for the reserved byte, the address type and the first byte of
  // the address.
  EXPECT_EQ(h.MaxFeed(), 2u);
  Feed(h, B({5, 0}));
  EXPECT_EQ(h.MaxFeed(), 3u);
  // Type 3 makes that first byte a name length, here 4, so 4 + 2 bytes remain. A caller that reads
  // no more than MaxFeed leaves the server's own bytes in the socket.
  Feed(h, B({0, 3, 4}));
  EXPECT_EQ(h.MaxFeed(), 6u);  // four name bytes and the port
}

TEST(ProxyHandshakeReply, DataBeforeOurRequestFails) {
  ProxyHandshake early(kProxySocks5, Ipv4Target(), false, "", "");
  // Start has not been called, so there is no request this could answer. The bytes are not taken,
  // and the handshake fails rather than keeping them for later.
  EXPECT_EQ(Feed(early, B({5, 0})), 0u);
  EXPECT_EQ(early.GetState(), State::kFailed);
  EXPECT_EQ(early.Error(), kProxyErrorRequest);

  ProxyHandshake queued(kProxySocks5, Ipv4Target(), false, "", "");
  queued.Start();  // greeting not taken yet
  EXPECT_EQ(Feed(queued, B({5, 0})), 0u);
  EXPECT_EQ(queued.GetState(), State::kFailed);
  EXPECT_EQ(queued.Error(), kProxyErrorRequest);
}

TEST(ProxyHandshakeReply, FailureTextsNeverCarryTheCredentials) {
  ProxyHandshake h(kProxySocks5, Ipv4Target(), true, "alice-the-user", "very-secret-pw");
  h.Start();
  h.TakeOutput();
  Feed(h, B({5, 2}));
  h.TakeOutput();
  Feed(h, B({1, 1}));
  // Asserted first, because the two searches below would also succeed on the text of a handshake
  // that never failed.
  ASSERT_EQ(h.GetState(), State::kFailed);
  EXPECT_EQ(h.FailureText().find("alice-the-user"), std::string::npos);
  EXPECT_EQ(h.FailureText().find("very-secret-pw"), std::string::npos);
}

}  // namespace
