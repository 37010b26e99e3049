// The socket layer on loopback: connects that stand, fail at once or time
// out, one owner per handle, no SIGPIPE, and a wait that another thread can
// interrupt.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/socket.h"
#include "tests/support/test_env.h"

namespace {

using Clock = std::chrono::steady_clock;

// The bound of a wait for something that comes: only a hang reaches it.
constexpr int kEventMs = 30000;

long long MsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

plat::Socket Listen(int backlog = 8) {
  int err = 0;
  plat::Socket s = plat::ListenTcp(plat::SocketAddress::Loopback4(0), backlog, &err);
  EXPECT_TRUE(s.Valid()) << plat::ErrorText(err);
  return s;
}

plat::Socket AcceptWithin(const plat::Socket& listener, int ms) {
  plat::WaitResult r = plat::WaitSocket(listener.Handle(), plat::kWaitReadable, ms);
  EXPECT_TRUE(r.readable);
  int err = 0;
  return plat::AcceptConnection(listener, nullptr, &err);
}

TEST(Socket, ConnectsToALoopbackListenerAndCarriesBytesBothWays) {
  plat::Socket listener = Listen();
  uint16_t port = listener.LocalAddress().Port();
  std::string error;
  plat::Socket client = plat::ConnectTcp("127.0.0.1", port, kEventMs, &error);
  ASSERT_TRUE(client.Valid()) << error;
  plat::Socket server = AcceptWithin(listener, kEventMs);
  ASSERT_TRUE(server.Valid());
  EXPECT_TRUE(client.IsConnected());
  EXPECT_EQ(client.PeerAddress().Port(), port);

  int err = 0;
  EXPECT_EQ(client.Send("ping", 4, &err), 4);
  ASSERT_TRUE(plat::WaitSocket(server.Handle(), plat::kWaitReadable, kEventMs).readable);
  char buffer[16];
  EXPECT_EQ(server.Peek(buffer, sizeof(buffer), &err), 4);  // still there after a peek
  EXPECT_EQ(server.Receive(buffer, sizeof(buffer), &err), 4);
  EXPECT_EQ(std::string(buffer, 4), "ping");
  EXPECT_EQ(server.Send("pong", 4, &err), 4);
  ASSERT_TRUE(plat::WaitSocket(client.Handle(), plat::kWaitReadable, kEventMs).readable);
  EXPECT_EQ(client.Receive(buffer, sizeof(buffer), &err), 4);
  EXPECT_EQ(std::string(buffer, 4), "pong");

  // Nothing more: a receive says "try again" instead of blocking.
  EXPECT_EQ(client.Receive(buffer, sizeof(buffer), &err), -1);
  EXPECT_EQ(err, EAGAIN);
  // The peer closes: readable with 0 bytes.
  server.Close();
  plat::WaitResult r = plat::WaitSocket(client.Handle(), plat::kWaitReadable, kEventMs);
  EXPECT_TRUE(r.readable);
  EXPECT_TRUE(r.hangup);
  EXPECT_EQ(client.Receive(buffer, sizeof(buffer), &err), 0);
}

TEST(Socket, HandlesAreNonBlockingAndCloseOnExec) {
  int err = 0;
  plat::Socket s = plat::Socket::CreateTcp(AF_INET, &err);
  ASSERT_TRUE(s.Valid());
  EXPECT_TRUE(fcntl(s.Handle(), F_GETFL) & O_NONBLOCK);
  EXPECT_TRUE(fcntl(s.Handle(), F_GETFD) & FD_CLOEXEC);
  plat::Socket listener = Listen();
  plat::Socket client = plat::ConnectTcp("127.0.0.1", listener.LocalAddress().Port(), kEventMs, nullptr);
  plat::Socket accepted = AcceptWithin(listener, kEventMs);
  EXPECT_TRUE(fcntl(accepted.Handle(), F_GETFL) & O_NONBLOCK);
  EXPECT_TRUE(fcntl(accepted.Handle(), F_GETFD) & FD_CLOEXEC);
}

TEST(Socket, RefusedConnectFailsAtOnce) {
  // Refused, and the port cannot be taken by another test meanwhile.
  testenv::ClosedLoopbackPort closed;
  ASSERT_NE(closed.Port(), 0);
  uint16_t port = closed.Port();
  auto start = Clock::now();
  std::string error;
  plat::Socket s = plat::ConnectTcp("127.0.0.1", port, 20000, &error);
  EXPECT_FALSE(s.Valid());
  // Far below the time-out: the refusal ends the connect, not the clock.
  EXPECT_LT(MsSince(start), 10000);
  EXPECT_NE(error.find("refused"), std::string::npos) << error;
}

TEST(Socket, ConnectTimesOutWhenTheListenerNeverAccepts) {
  // A listener whose accept queue is full drops new connection requests, so
  // a further connect hangs until its time-out.
  plat::Socket listener = Listen(0);
  uint16_t port = listener.LocalAddress().Port();
  std::vector<plat::Socket> fillers;
  for (int i = 0; i < 8; ++i) {
    int err = 0;
    plat::Socket f = plat::Socket::CreateTcp(AF_INET, &err);
    f.StartConnect(plat::SocketAddress::Loopback4(port), &err);
    fillers.push_back(std::move(f));
  }
  // The queue is full once the first filler stands.
  ASSERT_TRUE(plat::WaitSocket(fillers[0].Handle(), plat::kWaitWritable, 10000).writable);
  auto start = Clock::now();
  std::string error;
  plat::Socket s = plat::ConnectTcp("127.0.0.1", port, 300, &error);
  long long took = MsSince(start);
  EXPECT_FALSE(s.Valid());
  EXPECT_GE(took, 250);
  EXPECT_LT(took, 300 + 5000);  // ends at its time-out, even on a busy machine
  EXPECT_NE(error.find("timed out"), std::string::npos) << error;
}

TEST(Socket, ReleasedHandleIsNotClosedByItsFormerOwner) {
  int err = 0;
  int fd;
  {
    plat::Socket s = plat::Socket::CreateTcp(AF_INET, &err);
    fd = s.Release();
    EXPECT_FALSE(s.Valid());
  }
  EXPECT_NE(fcntl(fd, F_GETFD), -1);
  plat::Socket owner(fd);
  plat::Socket moved = std::move(owner);
  EXPECT_FALSE(owner.Valid());
  moved.Close();
  moved.Close();  // the second close does nothing
  EXPECT_EQ(fcntl(fd, F_GETFD), -1);
}

TEST(Socket, SendToAClosedPeerFailsWithoutASignal) {
  plat::Socket listener = Listen();
  plat::Socket client = plat::ConnectTcp("127.0.0.1", listener.LocalAddress().Port(), kEventMs, nullptr);
  ASSERT_TRUE(client.Valid());
  AcceptWithin(listener, kEventMs).Close();
  int err = 0;
  ssize_t n = 0;
  // The first sends may still go out; the peer's reset then fails the next.
  EXPECT_TRUE(testenv::WaitUntil([&] { return (n = client.Send("x", 1, &err)) < 0; }, kEventMs));
  EXPECT_EQ(n, -1);
  EXPECT_TRUE(err == EPIPE || err == ECONNRESET) << plat::ErrorText(err);
}

TEST(Socket, WakeUpInterruptsAWait) {
  plat::Socket listener = Listen();
  plat::WakeupFd wake;
  ASSERT_TRUE(wake.Valid());
  auto start = Clock::now();
  std::thread waker([&wake] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    wake.Wake();
  });
  plat::WaitResult r = plat::WaitSocket(listener.Handle(), plat::kWaitReadable, kEventMs, &wake);
  waker.join();
  EXPECT_TRUE(r.woken);
  EXPECT_FALSE(r.readable);
  EXPECT_FALSE(r.timedOut);
  EXPECT_LT(MsSince(start), kEventMs / 2);
  // The wake-up was drained: the next wait runs into its time-out.
  r = plat::WaitSocket(listener.Handle(), plat::kWaitReadable, 20, &wake);
  EXPECT_TRUE(r.timedOut);
  EXPECT_FALSE(r.woken);
}

TEST(Socket, ResolvesNumericFormsAndLoopbackNames) {
  std::string error;
  auto v4 = plat::ResolveHost("127.0.0.1", 80, AF_UNSPEC, &error);
  ASSERT_EQ(v4.size(), 1u);
  EXPECT_EQ(v4[0].ToText(), "127.0.0.1:80");
  auto v6 = plat::ResolveHost("::1", 81, AF_UNSPEC, &error);
  ASSERT_EQ(v6.size(), 1u);
  EXPECT_EQ(v6[0].ToText(), "[::1]:81");
  EXPECT_EQ(v6[0].AddressBytes().size(), 16u);
  EXPECT_TRUE(plat::ResolveHost("::1", 81, AF_INET, &error).empty());
  auto local = plat::ResolveHost("localhost", 82, AF_INET, &error);
  ASSERT_FALSE(local.empty()) << error;
  EXPECT_EQ(local[0].HostText(), "127.0.0.1");
  error.clear();
  EXPECT_TRUE(plat::ResolveHost("", 80, AF_UNSPEC, &error).empty());
  EXPECT_FALSE(error.empty());
}

TEST(Socket, ErrorTextNamesTheError) {
  EXPECT_EQ(plat::ErrorText(ECONNREFUSED), "Connection refused (111)");
}

}  // namespace
