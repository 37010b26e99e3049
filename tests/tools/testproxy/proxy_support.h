#pragma once
// Shared pieces of the proxy connection tests.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "net/proxy_connector.h"
#include "platform/socket.h"

namespace proxytest {

using Clock = std::chrono::steady_clock;

inline long long MsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// How long a call that must fail without waiting may take at most: well
// inside the 10-second time-out the tests give, so that a failure that waits
// for the time-out is caught, yet loose enough for a busy machine.
constexpr long long kPromptMs = 8000;

// A connector that never asks the name service, so that a target name goes
// to the proxy as a name and no lookup leaves the machine.
class NoLookupConnector : public ProxyConnector {
 protected:
  std::vector<plat::SocketAddress> ResolveTarget(const std::string& host, uint16_t port, int family) override {
    plat::SocketAddress numeric;
    if (plat::SocketAddress::FromNumeric(host, port, numeric) && numeric.Family() == family) return {numeric};
    return {};
  }
};

// Reads exactly n bytes within timeoutMs.
inline std::string ReadBytes(const plat::Socket& s, size_t n, int timeoutMs = 3000) {
  std::string out;
  auto start = Clock::now();
  while (out.size() < n && MsSince(start) < timeoutMs) {
    plat::WaitResult r = plat::WaitSocket(s.Handle(), plat::kWaitReadable, 50);
    if (!r.readable && !r.hangup) continue;
    char buffer[1024];
    int err = 0;
    ssize_t got = s.Receive(buffer, std::min(sizeof(buffer), n - out.size()), &err);
    if (got == 0 || (got < 0 && err != EAGAIN)) break;
    if (got > 0) out.append(buffer, static_cast<size_t>(got));
  }
  return out;
}

// Sends a text through the connection to the echo target and checks that
// it comes back.
inline void ExpectEcho(const plat::Socket& s, const std::string& text = "bytes through the proxy") {
  ASSERT_TRUE(s.Valid());
  int err = 0;
  ASSERT_EQ(s.Send(text.data(), text.size(), &err), static_cast<ssize_t>(text.size()));
  EXPECT_EQ(ReadBytes(s, text.size()), text);
}

}  // namespace proxytest
