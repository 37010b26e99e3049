// The happy paths through real proxy servers started on loopback for the
// test: dante for SOCKS4 and SOCKS5 without authentication, tinyproxy
// for HTTP CONNECT with and without Basic credentials. A missing server is a
// failure, not a skip: the build machines install both.
//
// SOCKS5 user name and password are tested against our own proxy only:
// dante checks them against the system's user accounts, which a test cannot
// set up without privileges. Dante takes no SOCKS4A target names either (it
// reads 0.0.0.1 as the address), so those too go to our own proxy only.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_env.h"
#include "tests/tools/testproxy/proxy_support.h"
#include "tools/testproxy/test_proxy.h"

namespace {

using proxytest::ExpectEcho;
using proxytest::NoLookupConnector;
using testproxy::EchoServer;
using testproxy::ProxyDaemon;

TEST(RealProxy, DanteCarriesSocks4AndSocks5) {
  ASSERT_FALSE(ProxyDaemon::FindBinary(ProxyDaemon::Kind::kDante).empty())
      << "danted is not installed (package dante-server)";
  ProxyDaemon dante(ProxyDaemon::Kind::kDante, testenv::MakeTempDir("dante"));
  ASSERT_TRUE(dante.Ok()) << dante.Error();
  EchoServer echo;
  struct Case {
    int type;
    const char* host;
    const char* user;  // nullptr: no logon offered
  };
  const Case cases[] = {
      {kProxySocks4, "127.0.0.1", nullptr},
      {kProxySocks4A, "127.0.0.1", nullptr},  // dante has no SOCKS4A names; the address form
      {kProxySocks5, "127.0.0.1", nullptr},
      {kProxySocks5, "localhost", nullptr},
      {kProxySocks5, "127.0.0.1", ""},  // both methods offered, dante picks none
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(ProxyTypeName(c.type)) + " " + c.host + (c.user ? " with logon" : ""));
    NoLookupConnector connector;
    ASSERT_EQ(connector.ConnectWithTimeout(c.host, echo.Port(), c.type, "127.0.0.1", dante.Port(), c.user, "", 10, 1),
              1)
        << connector.FailureText() << "\n" << dante.LogText();
    ExpectEcho(connector.TakeSocket());
  }
}

TEST(RealProxy, TinyproxyCarriesHttpConnect) {
  ASSERT_FALSE(ProxyDaemon::FindBinary(ProxyDaemon::Kind::kTinyproxy).empty())
      << "tinyproxy is not installed (package tinyproxy)";
  ProxyDaemon tinyproxy(ProxyDaemon::Kind::kTinyproxy, testenv::MakeTempDir("tinyproxy"));
  ASSERT_TRUE(tinyproxy.Ok()) << tinyproxy.Error();
  EchoServer echo;
  for (const char* host : {"127.0.0.1", "localhost"}) {
    SCOPED_TRACE(host);
    ProxyConnector connector;
    ASSERT_EQ(connector.ConnectWithTimeout(host, echo.Port(), kProxyHttp, "127.0.0.1", tinyproxy.Port(), nullptr,
                                           nullptr, 10, 1),
              1)
        << connector.FailureText() << "\n" << tinyproxy.LogText();
    ExpectEcho(connector.TakeSocket());
  }
}

TEST(RealProxy, TinyproxyWithBasicCredentials) {
  ASSERT_FALSE(ProxyDaemon::FindBinary(ProxyDaemon::Kind::kTinyproxy).empty())
      << "tinyproxy is not installed (package tinyproxy)";
  ProxyDaemon tinyproxy(ProxyDaemon::Kind::kTinyproxy, testenv::MakeTempDir("tinyproxy-auth"), "alice", "s3cret");
  ASSERT_TRUE(tinyproxy.Ok()) << tinyproxy.Error();
  EchoServer echo;

  ProxyConnector good;
  ASSERT_EQ(good.ConnectWithTimeout("127.0.0.1", echo.Port(), kProxyHttp, "127.0.0.1", tinyproxy.Port(), "alice",
                                    "s3cret", 10, 1),
            1)
      << good.FailureText() << "\n" << tinyproxy.LogText();
  ExpectEcho(good.TakeSocket());

  ProxyConnector wrong;
  auto start = proxytest::Clock::now();
  EXPECT_EQ(wrong.ConnectWithTimeout("127.0.0.1", echo.Port(), kProxyHttp, "127.0.0.1", tinyproxy.Port(), "alice",
                                     "wrong", 10, 1),
            0);
  EXPECT_LT(proxytest::MsSince(start), proxytest::kPromptMs);
  EXPECT_FALSE(wrong.TimedOut());
  EXPECT_EQ(wrong.LastProxyError(), kProxyErrorRequest);
  // tinyproxy answers refused Basic credentials with 401.
  EXPECT_NE(wrong.FailureText().find("401"), std::string::npos) << wrong.FailureText();

  ProxyConnector none;
  EXPECT_EQ(none.ConnectWithTimeout("127.0.0.1", echo.Port(), kProxyHttp, "127.0.0.1", tinyproxy.Port(), nullptr,
                                    nullptr, 10, 1),
            0);
  EXPECT_EQ(none.LastProxyError(), kProxyErrorRequest);
}

}  // namespace
