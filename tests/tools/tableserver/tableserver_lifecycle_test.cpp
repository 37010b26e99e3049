// The table server's connections over their life: finished ones are reaped
// (their threads, records and descriptors go), live ones are bounded, a frame
// left incomplete is dropped after the read time-out, and a message that
// never ends is refused at the client's own cap.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/socket.h"
#include "tests/support/test_env.h"
#include "tools/tableserver/ts_server.h"

using namespace tsv;

namespace {

using Clock = std::chrono::steady_clock;
const Bytes kKey = FromHex("000102030405060708090a0b0c0d0e0f");

int OpenDescriptors() {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) n += e.exists() ? 1 : 0;
  return n;
}

plat::Socket Connect(uint16_t port) {
  std::string why;
  return plat::ConnectTcp("127.0.0.1", port, 3000, &why);
}

// Closes with a reset, so that no port waits in TIME_WAIT on our side.
void Drop(plat::Socket& s) {
  linger l{1, 0};
  setsockopt(s.Handle(), SOL_SOCKET, SO_LINGER, &l, sizeof(l));
  s.Close();
}

// True once the server closed the connection (within the time).
bool ClosedByServer(plat::Socket& s, int timeoutMs) {
  auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (Clock::now() < until) {
    plat::WaitSocket(s.Handle(), plat::kWaitReadable, 100);
    char b[4096];
    int err = 0;
    ssize_t n = s.Receive(b, sizeof b, &err);
    if (n == 0 || (n < 0 && err != EAGAIN && err != EWOULDBLOCK && err != EINTR)) return true;
  }
  return false;
}

std::unique_ptr<TableServer> StartServer(ServerOptions o) {
  o.key16 = kKey;
  auto server = std::make_unique<TableServer>(o);
  std::string why;
  EXPECT_TRUE(server->Start(0, &why)) << why;
  return server;
}

TEST(TableServerLifecycle, ManyDroppedConnectionsLeaveNoDescriptorsOrThreadsBehind) {
  auto server = StartServer({});
  const int before = OpenDescriptors();
  constexpr int kConnections = 40000;
  for (int i = 0; i < kConnections; ++i) {
    plat::Socket s = Connect(server->Port());
    ASSERT_TRUE(s.Valid()) << "connection " << i;
    if (i % 2) WriteAll(s, GreetingBlock());
    Drop(s);
    // One at a time, as the server takes them: a full listen queue would
    // only make the kernel retry the next connection a second later.
    const auto until = Clock::now() + std::chrono::seconds(10);
    while (server->Connections() < i + 1 && Clock::now() < until) std::this_thread::yield();
    ASSERT_EQ(server->Connections(), i + 1);
    if (i % 1000 == 999) {
      ASSERT_TRUE(testenv::WaitUntil([&] { return server->LiveConnections() < 100; })) << i;
    }
  }
  ASSERT_TRUE(testenv::WaitUntil([&] { return server->Connections() == kConnections; }));
  ASSERT_TRUE(testenv::WaitUntil([&] { return server->LiveConnections() == 0; }));
  // The reaping runs at least once a second.
  EXPECT_TRUE(testenv::WaitUntil([&] { return OpenDescriptors() <= before + 4; }))
      << OpenDescriptors() << " descriptors, " << before << " before";
  EXPECT_EQ(server->RefusedConnections(), 0);
  // It still serves.
  plat::Socket s = Connect(server->Port());
  ASSERT_TRUE(s.Valid());
  EXPECT_TRUE(WriteAll(s, GreetingBlock()));
  EXPECT_TRUE(testenv::WaitUntil([&] { return server->Greetings() == kConnections / 2 + 1; }));
  server->Stop();
}

TEST(TableServerLifecycle, ConnectionsPastTheBoundAreRefused) {
  ServerOptions o;
  o.maxConnections = 3;
  auto server = StartServer(o);
  std::vector<plat::Socket> held;
  for (int i = 0; i < 3; ++i) {
    held.push_back(Connect(server->Port()));
    ASSERT_TRUE(WriteAll(held.back(), GreetingBlock()));
  }
  ASSERT_TRUE(testenv::WaitUntil([&] { return server->Greetings() == 3; }));
  plat::Socket extra = Connect(server->Port());
  ASSERT_TRUE(extra.Valid());
  EXPECT_TRUE(ClosedByServer(extra, 5000));
  EXPECT_EQ(server->RefusedConnections(), 1);
  // One held connection goes: a new one is served again.
  Drop(held[0]);
  ASSERT_TRUE(testenv::WaitUntil([&] { return server->LiveConnections() == 2; }));
  plat::Socket again = Connect(server->Port());
  ASSERT_TRUE(WriteAll(again, GreetingBlock()));
  EXPECT_TRUE(testenv::WaitUntil([&] { return server->Greetings() == 4; }));
  server->Stop();
}

TEST(TableServerLifecycle, AFrameLeftIncompleteIsDroppedAfterTheReadTimeOut) {
  ServerOptions o;
  o.readTimeoutMs = 300;
  auto server = StartServer(o);
  // A connection that greets and then waits between messages stays.
  plat::Socket idle = Connect(server->Port());
  ASSERT_TRUE(WriteAll(idle, GreetingBlock()));
  // One that greets and sends half a frame is dropped.
  plat::Socket cut = Connect(server->Port());
  ASSERT_TRUE(WriteAll(cut, GreetingBlock()));
  FrameFields f;
  f.kind = kKindMessage;
  f.messageId = 1;
  f.sequence = 1;
  Bytes frame = Frame(f, "half a frame", true);
  ASSERT_TRUE(WriteAll(cut, frame.substr(0, frame.size() / 2)));
  // One that never greets is dropped too.
  plat::Socket silent = Connect(server->Port());
  EXPECT_TRUE(ClosedByServer(cut, 10000));
  EXPECT_TRUE(ClosedByServer(silent, 10000));
  EXPECT_FALSE(ClosedByServer(idle, 1000));
  std::string problems;
  for (const std::string& p : server->Problems()) problems += p + "\n";
  EXPECT_NE(problems.find("not completed within the read time-out"), std::string::npos) << problems;
  EXPECT_NE(problems.find("no greeting within the read time-out"), std::string::npos) << problems;
  server->Stop();
}

TEST(TableServerLifecycle, AMessageThatNeverEndsIsRefusedAtTheCap) {
  auto server = StartServer({});
  plat::Socket s = Connect(server->Port());
  ASSERT_TRUE(WriteAll(s, GreetingBlock()));
  const std::string part(4000, 'm');
  Bytes burst;
  bool sent = true;
  for (int i = 0; sent && i < static_cast<int>(kMaxMessageBytes / part.size()) + 100; ++i) {
    FrameFields f;
    f.kind = kKindMessage;
    f.messageId = 1;
    f.sequence = i + 1;
    f.part = i + 1;
    f.last = false;
    burst += Frame(f, part, true);
    if (burst.size() > (1u << 20)) {
      sent = WriteAll(s, burst);
      burst.clear();
    }
  }
  if (sent) WriteAll(s, burst);
  EXPECT_TRUE(ClosedByServer(s, 10000));
  std::string problems;
  for (const std::string& p : server->Problems()) problems += p + "\n";
  EXPECT_NE(problems.find("grows past"), std::string::npos) << problems;
  server->Stop();
}

}  // namespace
