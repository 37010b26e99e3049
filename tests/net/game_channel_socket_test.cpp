// The game channel's socket and the game connection against the table
// server: the key rows of the packet key table, the CRC on every frame,
// parts of at most 4000 bytes, and Connect with CheckVersion, directly and
// through our test proxy.
#include "net/game_channel_socket.h"

#include <gtest/gtest.h>

#include "net/comm_thread.h"
#include "net/game_server_connection.h"
#include "net_test_util.h"
#include "platform/files.h"
#include "tests/support/test_env.h"
#include "tools/tableserver/ts_server.h"
#include "tools/testproxy/test_proxy.h"
#include "tests/support/recording_app.h"

namespace {

// A private key table file with four different rows, loaded.
class KeyTableFixture {
 public:
  // The bytes written to the file are kept, so RowKey can give the server the same key the client
  // loads. A failed load only leaves loaded_ false, because an ASSERT cannot be used in a
  // constructor; tests that need the rows check Loaded().
  KeyTableFixture() {
    std::string path = testenv::MakeTempDir("keys") + "/keys.bin";
    bytes_ = nettest::TestKeyTable(true);
    nettest::WritePrivateFile(path, bytes_);
    std::string why;
    loaded_ = keys_.Load(path, &why);
  }
  // The AES key of a row, for the server.
  std::string RowKey(int row) const {
    // The key is the first 16 bytes of the row: row 2 starts at 2 * kKeyRowSize. The row must be
    // one of the four in the file.
    return std::string(bytes_.begin() + row * kKeyRowSize, bytes_.begin() + row * kKeyRowSize + 16);
  }
  // Points into the fixture, so a test declares the fixture before the sockets or connections that
  // take the pointer, and it outlives them.
  const PacketKeyTable* Keys() const { return &keys_; }
  bool Loaded() const { return loaded_; }

 private:
  std::vector<uint8_t> bytes_;
  PacketKeyTable keys_;
  bool loaded_ = false;
};

// Port 0 leaves the choice of a free port to the system; callers read it back with Port(). A
// server that does not start comes back as null, which each caller asserts against.
std::unique_ptr<tsv::TableServer> Server(const std::string& key16) {
  tsv::ServerOptions o;
  o.key16 = key16;
  auto s = std::make_unique<tsv::TableServer>(o);
  std::string why;
  if (!s->Start(0, &why)) return nullptr;
  return s;
}

// Sends one request and waits for its reply. The timedOut flag stays here, so a caller sees a
// timeout and any other failure alike as false.
bool Ask(MessageSocket& s, int32_t id, size_t bodySize, MessageRecord* reply, uint32_t waitMs) {
  RequestOptions o;
  o.wait = 1;
  MessageRecord request;
  request.header.id = id;
  request.body.assign(bodySize, 0x5C);
  bool timedOut = false;
  // No CRC asked for: the channel puts one on every frame anyway.
  return s.SendAndWait(o, request, *reply, timedOut, waitMs, 0, 0, false);
}

TEST(GameChannelSocket, TakesItsKeyFromTheTableAndChecksEveryFrame) {
  KeyTableFixture keys;
  ASSERT_TRUE(keys.Loaded());
  struct Case {
    int row;  // -1: SetCodec with a null key (row 0)
    int serverRow;
    bool answered;
  };
  // The first two cases give both ends the same row. In the last the client uses row 2 and the
  // server row 1, so no reply may come back.
  for (const Case& c : {Case{-1, 0, true}, Case{2, 2, true}, Case{2, 1, false}}) {
    SCOPED_TRACE(c.row);
    auto server = Server(keys.RowKey(c.serverRow));
    ASSERT_TRUE(server);
    tsv::Answer a;
    a.body.assign(6000, 'z');
    server->Answer(42, a);
    GameChannelSocket s(keys.Keys(), nullptr, 0, 0, 0);
    EXPECT_TRUE(s.CrcAlways());
    EXPECT_EQ(s.MaxPart(), 4000u);
    if (c.row < 0)
      ASSERT_TRUE(s.SetCodec(nullptr, 0, kStageAes, 0));
    else
      ASSERT_TRUE(s.SelectPacketKey(c.row, kStageAes, 0));
    ASSERT_TRUE(s.Open("127.0.0.1", server->Port(), 5, 0, 0, kGreetingText, kGreetingLength));
    MessageRecord reply;
    // The case without an answer waits only 300 ms, since silence is what it expects; the others
    // get up to 3000 ms.
    EXPECT_EQ(Ask(s, 42, 9000, &reply, c.answered ? 3000 : 300), c.answered);
    if (!c.answered) {
      s.Close();
      server->Stop();
      EXPECT_FALSE(server->Problems().empty());  // the server could not read it
      continue;
    }
    EXPECT_EQ(reply.body.size(), 6000u);
    auto requests = server->Requests();
    ASSERT_EQ(requests.size(), 1u);
    // 9000 bytes in parts of at most 4000 make 4000 + 4000 + 1000, so three.
    EXPECT_EQ(requests[0].parts, 3);
    // Every frame: a CRC, and a part of at most 4000 bytes.
    const std::string& raw = requests[0].raw;
    // The word at the start of a frame counts what follows it, hence the + 4 to reach the next
    // frame. A full part gives 56 + 4000 = 4056, and the next frame starts 4060 bytes on. The 60
    // in the condition keeps the words read here inside raw.
    for (size_t at = 0; at + 60 <= raw.size(); at += tsv::WordAt(raw, at) + 4) {
      EXPECT_EQ(tsv::WordAt(raw, at + 12), 1u);
      EXPECT_LE(tsv::WordAt(raw, at), 4056u);
    }
    s.Close();
    server->Stop();
    EXPECT_TRUE(server->Problems().empty());
  }
}

// Three ways to lack a row: a table never loaded, no table at all, and row 4 of a table whose rows
// are 0 to 3. Each is refused by the return value, before any socket is opened.
TEST(GameChannelSocket, ARowTheTableDoesNotHaveIsRefused) {
  PacketKeyTable empty;
  GameChannelSocket s(&empty, nullptr, 0, 0, 0);
  EXPECT_FALSE(s.SelectPacketKey(2, kStageAes, 0));
  GameChannelSocket none(nullptr, nullptr, 0, 0, 0);
  EXPECT_FALSE(none.SelectPacketKey(2, kStageAes, 0));
  KeyTableFixture keys;
  GameChannelSocket far(keys.Keys(), nullptr, 0, 0, 0);
  EXPECT_FALSE(far.SelectPacketKey(4, kStageAes, 0));
}

// The game connection with its key table, directly and through the proxy.
class GameConnectionTest : public ::testing::TestWithParam<bool> {};

// Stands in for the running game with fixed ids. It knows no other users: lookups give null, an
// empty name and chair -1.
class VersionApp : public testsupport::RecordingApp {
 public:
  int32_t GetUserId() const override { return 1; }
  int32_t GetRoomId() const override { return 2; }
  int32_t GetTableNo() const override { return 3; }
  int32_t GetChairNo() const override { return 0; }
  int32_t GetGameId() const override { return 4; }
  bool IsLookOn() const override { return false; }
  std::string GetGameName() const override { return "g"; }
  std::string GetMachineId() const override { return "m"; }
  const PLAYER_RECORD* FindUserRecord(int32_t) const override { return nullptr; }
  std::string GetUserName(int32_t) const override { return ""; }
  int GetUserChair(int32_t) const override { return -1; }
};

ProxySettings ThroughSocks5(uint16_t port) {
  ProxySettings ps;
  ps.need = true;
  ps.type = kProxySocks5;
  ps.host = "127.0.0.1";
  ps.port = port;
  return ps;
}

TEST_P(GameConnectionTest, ConnectsAndChecksTheVersion) {
  plat::EnsureThreadQueue();
  const bool viaProxy = GetParam();
  KeyTableFixture keys;
  ASSERT_TRUE(keys.Loaded());
  // The server must hold the row the connection uses, or it could not read the version request.
  auto server = Server(keys.RowKey(kGameChannelKeyRow));
  ASSERT_TRUE(server);
  tsv::Answer version;
  // The length is given because the literal holds zero bytes; without it the string would end
  // after the first byte. The body is two little-endian 32-bit words, each 1.
  version.body = std::string("\x01\0\0\0\x01\0\0\0", 8);
  server->Answer(201001, version);
  // Set before Connect, since the push goes out when the client connects.
  server->PushOnConnect({222333, "welcome"});

  // The proxy runs in the direct case too, so that the session count below can show it was not
  // used.
  testproxy::ProxyOptions po;
  po.protocol = testproxy::Protocol::kSocks5;
  testproxy::TestProxy proxy(po);
  ASSERT_TRUE(proxy.Ok());

  VersionApp app;
  GameServerConnection conn(&app, keys.Keys());
  ASSERT_TRUE(conn.InitPacketCodec());
  // Notifications are posted to this thread, whose queue was made at the top of the test. It is
  // named before Connect, as the welcome push can arrive at once.
  conn.SetOwnerThread(plat::CurrentThreadId());
  if (viaProxy) conn.SetProxySettings(ThroughSocks5(proxy.Port()));
  int kind = 0;
  ASSERT_TRUE(conn.Connect("", "127.0.0.1", server->Port(), &kind));
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(conn.ServerPort(), server->Port());
  EXPECT_EQ(conn.ServerHost(), "127.0.0.1");
  std::string text;
  int major = 0, minor = 0;
  EXPECT_EQ(conn.CheckVersion(text, &major, &minor), 1) << text;
  EXPECT_EQ(proxy.Sessions().size(), viaProxy ? 1u : 0u);

  // The greeting's notification reached the owner thread.
  plat::Message m;
  int32_t delivered = 0;
  // Other messages are skipped. If none arrives within 3000 ms the loop ends with delivered still
  // 0, and the check after it fails.
  while (!delivered && plat::GetMessage(m, 3000) == plat::kGetMessage) {
    if (m.message != WM_SOCKET_DELIVER) continue;
    // The message carries two raw pointers that now belong to the receiver; the unique_ptrs free
    // them.
    std::unique_ptr<ReceivePrefix> p(reinterpret_cast<ReceivePrefix*>(m.wparam));
    std::unique_ptr<MessageRecord> r(reinterpret_cast<MessageRecord*>(m.lparam));
    delivered = r->Id();
    EXPECT_EQ(p->instanceId, conn.GetInstanceId());
  }
  EXPECT_EQ(delivered, 222333);
  auto requests = server->Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].id, 201001);
  EXPECT_TRUE(server->Problems().empty());

  conn.Disconnect();
  EXPECT_FALSE(conn.IsConnected());
  // Not connected: nothing is sent.
  EXPECT_EQ(conn.CheckVersion(text, &major, &minor), 0);
  // Still the one request from before: the second CheckVersion returned 0 without reaching the
  // server.
  EXPECT_EQ(server->Requests().size(), 1u);
}

// The proxy itself answers with the refusal, so Connect fails before any packet is exchanged and
// no codec is set up. The kind goes from 0 to 1, and the instance id is 0 after the failure.
TEST(GameConnection, AProxyThatCannotReachTheServerSetsTheErrorKind) {
  KeyTableFixture keys;
  testproxy::ProxyOptions po;
  po.protocol = testproxy::Protocol::kSocks5;
  po.socks5Code = 5;  // connection refused
  testproxy::TestProxy proxy(po);
  ASSERT_TRUE(proxy.Ok());
  VersionApp app;
  GameServerConnection conn(&app, keys.Keys());
  conn.SetProxySettings(ThroughSocks5(proxy.Port()));
  int kind = 0;
  EXPECT_FALSE(conn.Connect("", "127.0.0.1", testproxy::FreeLoopbackPort(), &kind));
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(conn.GetInstanceId(), 0);
}

// Two named instantiations, so a failing run's name tells which route it took.
INSTANTIATE_TEST_SUITE_P(Direct, GameConnectionTest, ::testing::Values(false));
INSTANTIATE_TEST_SUITE_P(ThroughProxy, GameConnectionTest, ::testing::Values(true));

}  // namespace
