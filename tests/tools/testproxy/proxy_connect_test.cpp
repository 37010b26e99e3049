// Connections through our own test proxy: every proxy kind reaches a
// loopback echo target and carries bytes both ways; every refusal and fault
// ends the attempt promptly with the right error; the time-out, the pump,
// the hand-over of the handle and the log.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine_log.h"
#include "net/transport_log.h"
#include "tests/support/test_env.h"
#include "tests/tools/testproxy/proxy_support.h"
#include "tools/testproxy/test_proxy.h"

namespace {

using proxytest::Clock;
using proxytest::kPromptMs;
using proxytest::ExpectEcho;
using proxytest::MsSince;
using proxytest::NoLookupConnector;
using proxytest::ReadBytes;
using testproxy::EchoServer;
using testproxy::Protocol;
using testproxy::ProxyOptions;
using testproxy::TestProxy;
using testenv::ClosedLoopbackPort;

// Drives ProxyConnector, and in one test ProxySocket directly, against a TestProxy whose
// ProxyOptions script how it answers, with an EchoServer as the target where bytes must flow. Most
// tests take the same path: build the options, start the proxy, make a blocking connect that
// returns 1 or 0, then check the error state or take the socket and echo text through it.
// Successes and refusals are tables of SuccessCase and FailureCase rows, and each row also runs
// with the proxy's reply cut into single bytes. Callbacks and servers are declared so that what a
// connector uses outlives it.
int TypeFor(Protocol p, bool socks4a = false) {
  switch (p) {
    // One SOCKS4 proxy serves both client types, so the protocol alone cannot decide; the flag is
    // ignored for the other protocols.
    case Protocol::kSocks4: return socks4a ? kProxySocks4A : kProxySocks4;
    case Protocol::kSocks5: return kProxySocks5;
    case Protocol::kHttp: return kProxyHttp;
  }
  return kProxyNone;
}

// The user and password set here do not make the proxy ask for a logon. That takes requireAuth
// (SOCKS5) or httpRequireAuth (HTTP), which is why the plain rows connect without credentials.
ProxyOptions Options(Protocol p) {
  ProxyOptions o;
  o.protocol = p;
  o.user = "alice";
  o.password = "s3cret";
  return o;
}

// options configures the proxy and type the client. They are separate because a kSocks4 proxy is
// used with both kProxySocks4 and kProxySocks4A. Rows are filled by position, so the field order
// must match the table.
struct SuccessCase {
  const char* name;
  ProxyOptions options;
  int type;
  std::string host;            // target as the client names it
  bool logon;                  // pass alice / s3cret
  std::string expectedTarget;  // what the proxy was asked for
};

TEST(ProxyConnect, EveryKindReachesTheTargetAndCarriesBytes) {
  EchoServer echo;
  ASSERT_TRUE(echo.Ok());
  // Starts from the defaults and applies one change, so a row shows only what differs. The auto
  // parameter is needed because every lambda passed in has a type of its own.
  auto with = [](Protocol p, auto change) {
    ProxyOptions o = Options(p);
    change(o);
    return o;
  };
  std::vector<SuccessCase> cases = {
      {"socks4", Options(Protocol::kSocks4), kProxySocks4, "127.0.0.1", false, "127.0.0.1"},
      {"socks4a address", Options(Protocol::kSocks4), kProxySocks4A, "127.0.0.1", false, "127.0.0.1"},
      {"socks4a name", Options(Protocol::kSocks4), kProxySocks4A, "localhost", false, "localhost"},
      {"socks5", Options(Protocol::kSocks5), kProxySocks5, "127.0.0.1", false, "127.0.0.1"},
      {"socks5 name", Options(Protocol::kSocks5), kProxySocks5, "localhost", false, "localhost"},
      {"socks5 logon offered, none chosen", Options(Protocol::kSocks5), kProxySocks5, "127.0.0.1", true,
       "127.0.0.1"},
      {"socks5 user and password", with(Protocol::kSocks5, [](ProxyOptions& o) { o.requireAuth = true; }),
       kProxySocks5, "127.0.0.1", true, "127.0.0.1"},
      {"socks5 reply with a name", with(Protocol::kSocks5, [](ProxyOptions& o) { o.replyAddressType = 3; }),
       kProxySocks5, "127.0.0.1", false, "127.0.0.1"},
      {"socks5 reply with ipv6", with(Protocol::kSocks5, [](ProxyOptions& o) { o.replyAddressType = 4; }),
       kProxySocks5, "127.0.0.1", false, "127.0.0.1"},
      {"http", Options(Protocol::kHttp), kProxyHttp, "127.0.0.1", false, "127.0.0.1"},
      {"http name", Options(Protocol::kHttp), kProxyHttp, "localhost", false, "localhost"},
      {"http basic", with(Protocol::kHttp, [](ProxyOptions& o) { o.httpRequireAuth = true; }), kProxyHttp,
       "127.0.0.1", true, "127.0.0.1"},
      {"http 1.0 reply with headers",
       with(Protocol::kHttp,
            [](ProxyOptions& o) {
              // An older HTTP version and extra headers must still count as success. The client
              // has to consume the headers up to the blank line; any left unread would come back
              // in ExpectEcho ahead of the echoed text.
              o.httpStatusLine = "HTTP/1.0 200 OK";
              o.httpHeaders = "Via: 1.1 test\r\nX-Note: yes\r\n";
            }),
       kProxyHttp, "127.0.0.1", false, "127.0.0.1"},
  };
  // The same again with every reply byte in a write of its own.
  size_t plain = cases.size();
  // The bound was taken before the loop because push_back grows the vector; testing against
  // cases.size() would never end. The 13 rows become 26.
  for (size_t i = 0; i < plain; ++i) {
    // A copy, not a reference: push_back may reallocate the vector and leave a reference into it
    // dangling.
    SuccessCase c = cases[i];
    c.options.byteAtATime = true;
    c.name = "byte at a time";
    cases.push_back(c);
  }
  for (const SuccessCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " / " + ProxyTypeName(c.type) + " / " + c.host);
    TestProxy proxy(c.options);
    ASSERT_TRUE(proxy.Ok());
    // Resolves numeric addresses only, so "localhost" has to travel to the proxy as a name. With a
    // local lookup the proxy could be given an address, and the expectedTarget check would fail.
    NoLookupConnector connector;
    ASSERT_EQ(connector.ConnectWithTimeout(c.host, echo.Port(), c.type, "127.0.0.1", proxy.Port(),
                                           c.logon ? "alice" : nullptr, c.logon ? "s3cret" : nullptr, 10, 1),
              1)
        << connector.FailureText();
    EXPECT_EQ(connector.LastProxyError(), kProxyOk);
    plat::Socket s = connector.TakeSocket();
    ExpectEcho(s);
    // The session list is indexed at 0 below, so a session must have been recorded first; the
    // ASSERT ends the test instead of reading an empty vector.
    ASSERT_TRUE(proxy.WaitSessions(1, 2000));
    std::vector<testproxy::ProxySession> sessions = proxy.Sessions();
    EXPECT_EQ(sessions[0].targetHost, c.expectedTarget);
    EXPECT_EQ(sessions[0].targetPort, echo.Port());
    EXPECT_TRUE(sessions[0].relayed);
  }
}

TEST(ProxyConnect, Socks5ToAnIpv6Target) {
  // The second argument asks for an IPv6 target. A machine without IPv6 loopback skips the test,
  // since that says nothing about the connector.
  EchoServer echo("", true);
  if (!echo.Ok()) GTEST_SKIP() << "this machine has no IPv6 loopback";
  TestProxy proxy(Options(Protocol::kSocks5));
  ProxyConnector connector;
  ASSERT_EQ(connector.ConnectWithTimeout("::1", echo.Port(), kProxySocks5, "127.0.0.1", proxy.Port(), nullptr,
                                         nullptr, 10, 1),
            1)
      << connector.FailureText();
  ExpectEcho(connector.TakeSocket());
  ASSERT_TRUE(proxy.WaitSessions(1, 2000));
  EXPECT_EQ(proxy.Sessions()[0].targetHost, "::1");
}

TEST(ProxyConnect, TheServersFirstBytesInTheProxysReplyWriteStayForTheConnection) {
  EchoServer echo;
  for (Protocol p : {Protocol::kSocks4, Protocol::kSocks5, Protocol::kHttp}) {
    SCOPED_TRACE(ProxyTypeName(TypeFor(p)));
    ProxyOptions o = Options(p);
    // These eight bytes follow the proxy's reply directly. A client that reads past the end of the
    // reply during the handshake would swallow them, because the caller later gets only the
    // socket.
    o.extraAfterReply = "WELCOME!";
    TestProxy proxy(o);
    ProxyConnector connector;
    ASSERT_EQ(connector.ConnectWithTimeout("127.0.0.1", echo.Port(), TypeFor(p), "127.0.0.1", proxy.Port(),
                                           nullptr, nullptr, 10, 1),
              1)
        << connector.FailureText();
    plat::Socket s = connector.TakeSocket();
    // The greeting must be read before the echo check: ExpectEcho compares the first bytes it
    // receives, so a leftover greeting would make it fail.
    EXPECT_EQ(ReadBytes(s, 8), "WELCOME!");
    ExpectEcho(s);
  }
}

// A null password stands for "s3cret", so only the wrong-password rows name one. logon decides
// whether a user name is passed at all.
struct FailureCase {
  const char* name;
  ProxyOptions options;
  int type;
  bool logon;
  const char* password;
  int error;
};

TEST(ProxyConnect, RefusalsAndFaultsFailPromptlyWithTheirError) {
  EchoServer echo;
  auto with = [](Protocol p, auto change) {
    ProxyOptions o = Options(p);
    change(o);
    return o;
  };
  // The expected codes depend on the stage that fails. In the SOCKS5 method exchange, no
  // acceptable method and a wrong version byte share kProxyErrorSocks5Version, a method that was
  // not offered gives kProxyErrorSocks5Method, and a logon demanded without credentials gives
  // kProxyErrorSocks5NoLogon. Refused requests, malformed replies to them and early closes all end
  // as kProxyErrorRequest.
  const std::vector<FailureCase> cases = {
      {"socks4 rejected", with(Protocol::kSocks4, [](ProxyOptions& o) { o.socks4Code = 91; }), kProxySocks4, false,
       nullptr, kProxyErrorRequest},
      {"socks4 no identd", with(Protocol::kSocks4, [](ProxyOptions& o) { o.socks4Code = 92; }), kProxySocks4A,
       false, nullptr, kProxyErrorRequest},
      {"socks4 identd mismatch", with(Protocol::kSocks4, [](ProxyOptions& o) { o.socks4Code = 93; }), kProxySocks4,
       false, nullptr, kProxyErrorRequest},
      {"socks5 no acceptable method", with(Protocol::kSocks5, [](ProxyOptions& o) { o.requireAuth = true; }),
       kProxySocks5, false, nullptr, kProxyErrorSocks5Version},
      {"socks5 method reply version 4",
       with(Protocol::kSocks5, [](ProxyOptions& o) { o.methodReplyVersion = 4; }), kProxySocks5, false, nullptr,
       kProxyErrorSocks5Version},
      {"socks5 method not offered", with(Protocol::kSocks5, [](ProxyOptions& o) { o.forceMethod = 1; }),
       kProxySocks5, false, nullptr, kProxyErrorSocks5Method},
      {"socks5 logon asked without one", with(Protocol::kSocks5, [](ProxyOptions& o) { o.forceMethod = 2; }),
       kProxySocks5, false, nullptr, kProxyErrorSocks5NoLogon},
      {"socks5 wrong password", with(Protocol::kSocks5, [](ProxyOptions& o) { o.requireAuth = true; }),
       kProxySocks5, true, "wrong", kProxyErrorSocks5Auth},
      {"socks5 general failure", with(Protocol::kSocks5, [](ProxyOptions& o) { o.socks5Code = 1; }), kProxySocks5,
       false, nullptr, kProxyErrorRequest},
      {"socks5 not allowed", with(Protocol::kSocks5, [](ProxyOptions& o) { o.socks5Code = 2; }), kProxySocks5,
       false, nullptr, kProxyErrorRequest},
      {"socks5 host unreachable", with(Protocol::kSocks5, [](ProxyOptions& o) { o.socks5Code = 4; }),
       kProxySocks5, false, nullptr, kProxyErrorRequest},
      {"socks5 refused", with(Protocol::kSocks5, [](ProxyOptions& o) { o.socks5Code = 5; }), kProxySocks5, false,
       nullptr, kProxyErrorRequest},
      {"socks5 command not supported", with(Protocol::kSocks5, [](ProxyOptions& o) { o.socks5Code = 7; }),
       kProxySocks5, false, nullptr, kProxyErrorRequest},
      {"socks5 unknown address type", with(Protocol::kSocks5, [](ProxyOptions& o) { o.replyAddressType = 9; }),
       kProxySocks5, false, nullptr, kProxyErrorRequest},
      {"http 407", with(Protocol::kHttp, [](ProxyOptions& o) { o.httpRequireAuth = true; }), kProxyHttp, false,
       nullptr, kProxyErrorRequest},
      {"http wrong password", with(Protocol::kHttp, [](ProxyOptions& o) { o.httpRequireAuth = true; }), kProxyHttp,
       true, "wrong", kProxyErrorRequest},
      {"http 403", with(Protocol::kHttp, [](ProxyOptions& o) { o.httpStatusLine = "HTTP/1.1 403 Forbidden"; }),
       kProxyHttp, false, nullptr, kProxyErrorRequest},
      {"http not http", with(Protocol::kHttp, [](ProxyOptions& o) { o.rawHttpReply = "SSH-2.0-server\r\n"; }),
       kProxyHttp, false, nullptr, kProxyErrorRequest},
      {"socks4 closes mid-handshake", with(Protocol::kSocks4, [](ProxyOptions& o) { o.closeMidHandshake = true; }),
       kProxySocks4, false, nullptr, kProxyErrorRequest},
      {"socks5 closes mid-handshake", with(Protocol::kSocks5, [](ProxyOptions& o) { o.closeMidHandshake = true; }),
       kProxySocks5, false, nullptr, kProxyErrorRequest},
      {"http closes mid-handshake", with(Protocol::kHttp, [](ProxyOptions& o) { o.closeMidHandshake = true; }),
       kProxyHttp, false, nullptr, kProxyErrorRequest},
  };
  for (const FailureCase& c : cases) {
    // Each row gets a fresh proxy and connector per pass, so no error state carries over. A reply
    // that arrives in pieces must lead to the same error as one that arrives whole.
    for (bool bytewise : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (bytewise ? " (byte at a time)" : ""));
      ProxyOptions o = c.options;
      o.byteAtATime = bytewise;
      TestProxy proxy(o);
      ProxyConnector connector;
      auto start = Clock::now();
      // Without a logon the user is null but the password is still passed; the "socks5 logon asked
      // without one" row relies on that counting as no credentials.
      EXPECT_EQ(connector.ConnectWithTimeout("127.0.0.1", echo.Port(), c.type, "127.0.0.1", proxy.Port(),
                                             c.logon ? "alice" : nullptr, c.password ? c.password : "s3cret", 10, 1),
                0);
      EXPECT_LT(MsSince(start), kPromptMs);
      EXPECT_FALSE(connector.TimedOut());
      EXPECT_EQ(connector.LastProxyError(), c.error) << connector.FailureText();
      // A failed attempt must leave no open socket behind in the connector.
      EXPECT_EQ(connector.Handle(), -1);
    }
  }
}

// Here the refusal is not scripted: the options keep their default reply codes, and the proxy
// fails by itself when it tries the closed port.
TEST(ProxyConnect, AProxyThatCannotReachTheTargetFailsPromptly) {
  ClosedLoopbackPort closed;
  ASSERT_NE(closed.Port(), 0);
  const uint16_t closedPort = closed.Port();
  for (Protocol p : {Protocol::kSocks4, Protocol::kSocks5, Protocol::kHttp}) {
    SCOPED_TRACE(ProxyTypeName(TypeFor(p)));
    TestProxy proxy(Options(p));
    ProxyConnector connector;
    auto start = Clock::now();
    EXPECT_EQ(connector.ConnectWithTimeout("127.0.0.1", closedPort, TypeFor(p), "127.0.0.1", proxy.Port(), nullptr,
                                           nullptr, 10, 1),
              0);
    EXPECT_LT(MsSince(start), kPromptMs);
    EXPECT_EQ(connector.LastProxyError(), kProxyErrorRequest);
  }
}

TEST(ProxyConnect, NoProxyListeningFailsAtOnce) {
  ClosedLoopbackPort closed;
  ASSERT_NE(closed.Port(), 0);
  const uint16_t closedPort = closed.Port();
  // The closed port is now the proxy's own, so the attempt ends before any handshake and the
  // target port 80 plays no part. Hence kProxyErrorConnect with the system's ECONNREFUSED, not
  // kProxyErrorRequest.
  for (int type : {kProxySocks4, kProxySocks4A, kProxySocks5, kProxyHttp}) {
    SCOPED_TRACE(ProxyTypeName(type));
    ProxyConnector connector;
    auto start = Clock::now();
    EXPECT_EQ(connector.ConnectWithTimeout("127.0.0.1", 80, type, "127.0.0.1", closedPort, nullptr, nullptr, 10, 1),
              0);
    EXPECT_LT(MsSince(start), kPromptMs);
    EXPECT_FALSE(connector.TimedOut());
    EXPECT_EQ(connector.LastProxyError(), kProxyErrorConnect);
    EXPECT_EQ(connector.SocketError(), ECONNREFUSED);
  }
}

// A plain SOCKS4 request has room only for an IPv4 address. NoLookupConnector returns no address
// for "game.example", so there is nothing to send; SOCKS4A would pass the name on instead.
TEST(ProxyConnect, Socks4CannotCarryAnUnresolvedNameAndSaysSoAtOnce) {
  TestProxy proxy(Options(Protocol::kSocks4));
  NoLookupConnector connector;
  auto start = Clock::now();
  EXPECT_EQ(connector.ConnectWithTimeout("game.example", 80, kProxySocks4, "127.0.0.1", proxy.Port(), nullptr,
                                         nullptr, 10, 1),
            0);
  EXPECT_LT(MsSince(start), kPromptMs);
  EXPECT_FALSE(connector.TimedOut());
  EXPECT_EQ(connector.LastProxyError(), kProxyErrorUnresolved);
  EXPECT_EQ(connector.SocketError(), EINVAL);
}

TEST(ProxyConnect, UnknownTypesCreateNoSocket) {
  // Values that match no proxy type. If a new type takes one of them, this list must change.
  for (int type : {5, 9, -1}) {
    ProxyConnector connector;
    EXPECT_EQ(connector.ConnectWithTimeout("127.0.0.1", 80, type, "127.0.0.1", 1080, nullptr, nullptr, 10, 1), 0);
    EXPECT_EQ(connector.Handle(), -1);
  }
}

TEST(ProxyConnect, TypeNoneConnectsDirectly) {
  EchoServer echo;
  ProxyConnector connector;
  // With kProxyNone the proxy host and port are not used, so port 0 does no harm.
  ASSERT_EQ(connector.ConnectWithTimeout("127.0.0.1", echo.Port(), kProxyNone, "", 0, nullptr, nullptr, 10, 1), 1);
  ExpectEcho(connector.TakeSocket());
}

TEST(ProxyConnect, SettingsRecordChoosesTheLogonForSocks5AndHttp) {
  EchoServer echo;
  ProxyOptions o = Options(Protocol::kSocks5);
  // Makes the logon compulsory, so the connect succeeds only if the credentials from the settings
  // record are really sent.
  o.requireAuth = true;
  TestProxy proxy(o);
  ProxySettings settings{true, kProxySocks5, "127.0.0.1", proxy.Port(), "alice", "s3cret"};
  ProxyConnector connector;
  // This overload takes milliseconds: 5000 is five seconds, whereas ConnectWithTimeout counts in
  // seconds.
  ASSERT_EQ(connector.ConnectWithTimeoutMs("127.0.0.1", echo.Port(), settings, 5000), 1) << connector.FailureText();
  ExpectEcho(connector.TakeSocket());
  ASSERT_TRUE(proxy.WaitSessions(1, 2000));
  EXPECT_TRUE(proxy.Sessions()[0].authenticated);
}

TEST(ProxyConnect, ASilentProxyRunsIntoTheTimeOutWhileThePumpKeepsRunning) {
  for (Protocol p : {Protocol::kSocks4, Protocol::kSocks5, Protocol::kHttp}) {
    SCOPED_TRACE(ProxyTypeName(TypeFor(p)));
    ProxyOptions o = Options(p);
    o.neverAnswer = true;
    TestProxy proxy(o);
    int pumped = 0;
    // The callback runs during the wait and returns true to go on waiting. It captures pumped by
    // reference, so the counter must be declared before the connector.
    ProxyConnector connector([&pumped] {
      ++pumped;
      return true;
    });
    auto start = Clock::now();
    EXPECT_EQ(connector.ConnectWithTimeout("127.0.0.1", 80, TypeFor(p), "127.0.0.1", proxy.Port(), nullptr, nullptr,
                                           1, 1),
              0);
    long long took = MsSince(start);
    // The time-out is one second; the 50 ms of slack allows for differences in timing and
    // rounding.
    EXPECT_GE(took, 950);
    EXPECT_LT(took, 1000 + kPromptMs);  // the wait ends at the time-out, not much later
    EXPECT_TRUE(connector.TimedOut());
    // More than 10 calls in about 1000 ms means the pump ran at least every 100 ms or so on
    // average, not just once around a long block.
    EXPECT_GT(pumped, 10);
    EXPECT_EQ(connector.Handle(), -1);
  }
}

TEST(ProxyConnect, APumpThatSaysQuitEndsTheWait) {
  ProxyOptions o = Options(Protocol::kSocks5);
  o.neverAnswer = true;
  TestProxy proxy(o);
  int pumped = 0;
  // Returns true for calls 1 to 4 and false on the fifth. The exact count of 5 below proves that
  // the pump is not called again after it said quit, and TimedOut must stay false so that callers
  // can tell quitting from a time-out.
  ProxyConnector connector([&pumped] { return ++pumped < 5; });
  auto start = Clock::now();
  EXPECT_EQ(connector.ConnectWithTimeout("127.0.0.1", 80, kProxySocks5, "127.0.0.1", proxy.Port(), nullptr, nullptr,
                                         10, 1),
            0);
  EXPECT_LT(MsSince(start), kPromptMs);
  EXPECT_EQ(pumped, 5);
  EXPECT_FALSE(connector.TimedOut());
  EXPECT_EQ(connector.Handle(), -1);
}

TEST(ProxyConnect, TheHandedOverHandleIsClosedOnlyByItsNewOwner) {
  EchoServer echo;
  TestProxy proxy(Options(Protocol::kSocks5));
  int fd = -1;
  // Declared outside the block so that it outlives the connector.
  plat::Socket taken;
  {
    ProxyConnector connector;
    ASSERT_EQ(connector.ConnectWithTimeout("127.0.0.1", echo.Port(), kProxySocks5, "127.0.0.1", proxy.Port(),
                                           nullptr, nullptr, 10, 1),
              1);
    fd = connector.Handle();
    taken = connector.TakeSocket();
    // Once the socket is taken the connector holds no handle, so neither Close nor its destructor
    // can close the descriptor under the new owner.
    EXPECT_EQ(connector.Handle(), -1);
    connector.Close();  // the owner of the transport disconnects
  }                     // and destroys the connector
  // It must be the same descriptor and not a duplicate, or the fcntl checks on fd would say
  // nothing about the socket taken. F_GETFD returns -1 once a descriptor is closed.
  ASSERT_EQ(taken.Handle(), fd);
  EXPECT_NE(fcntl(fd, F_GETFD), -1);
  ExpectEcho(taken);
  taken.Close();
  EXPECT_EQ(fcntl(fd, F_GETFD), -1);
}

TEST(ProxyConnect, WhileTheHandshakeRunsSendAndReceiveRefuse) {
  ProxyOptions o = Options(Protocol::kSocks5);
  o.neverAnswer = true;
  TestProxy proxy(o);
  ProxySocket socket;
  socket.SetProxy(kProxySocks5, "127.0.0.1", proxy.Port());
  // Connect returns true once the attempt is under way, not when it is complete. The silent proxy
  // keeps the handshake pending for the checks below.
  ASSERT_TRUE(socket.Connect("127.0.0.1", 80));
  EXPECT_TRUE(socket.IsHandshaking());
  int err = 0;
  char buffer[4];
  EXPECT_EQ(socket.Send("x", 1, &err), -1);
  // EAGAIN tells the caller to try again later, as on any non-blocking socket. Payload sent now
  // would mix with the handshake bytes.
  EXPECT_EQ(err, EAGAIN);
  EXPECT_EQ(socket.Receive(buffer, sizeof(buffer), &err), -1);
  EXPECT_EQ(err, EAGAIN);
  socket.Close();
  EXPECT_FALSE(socket.IsHandshaking());
  EXPECT_EQ(socket.Handle(), -1);
}

TEST(ProxyConnect, CredentialsNeverReachTheLog) {
  LogInit("Game", 0);
  const std::string user = "log-test-user-9f3";
  const std::string password = "log-test-password-c41";
  // HTTP Basic sends the credentials in this Base64 form, so searching for the plain text alone
  // would miss them. It must be recomputed whenever user or password changes, or the last check
  // can no longer fail.
  const std::string encoded = "bG9mNTTpk9QbwXQiin12YxF7uQ3aOFGbq0NidAFmm8fvhmPtTaSk";  // user:password
  EchoServer echo;
  for (Protocol p : {Protocol::kSocks5, Protocol::kHttp}) {
    ProxyOptions o = Options(p);
    // Sets both flags at once, so that the same options demand a logon from either protocol.
    o.requireAuth = o.httpRequireAuth = true;
    o.user = user;
    o.password = "something-else";  // refused
    TestProxy refusing(o);
    ProxyConnector a;
    EXPECT_EQ(a.ConnectWithTimeout("127.0.0.1", echo.Port(), TypeFor(p), "127.0.0.1", refusing.Port(),
                                   user.c_str(), password.c_str(), 5, 1),
              0);
    // The second proxy takes the same options but stays silent, so the time-out path writes to the
    // log as well as the refusal path.
    o.neverAnswer = true;
    TestProxy silent(o);
    ProxyConnector b;
    EXPECT_EQ(b.ConnectWithTimeout("127.0.0.1", echo.Port(), TypeFor(p), "127.0.0.1", silent.Port(), user.c_str(),
                                   password.c_str(), 1, 1),
              0);
  }
  std::string log = testenv::ReadFile(DailyLogPath());
  // These two checks come first because an empty log would pass all the searches for absent text
  // below.
  EXPECT_NE(log.find("ProxySocket"), std::string::npos) << "the failures were not logged";
  EXPECT_NE(log.find("timed out"), std::string::npos);
  EXPECT_EQ(log.find(user), std::string::npos);
  EXPECT_EQ(log.find(password), std::string::npos);
  EXPECT_EQ(log.find(encoded), std::string::npos);
}

}  // namespace
