// The game's requests through a real connection to the table server: the
// server records the bytes the operations built, and its answer to the
// record-stream request reaches the caller.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "game/game_connection.h"
#include "net/key_table.h"
#include "platform/message_queue.h"
#include "tests/mahjong/mj_test_support.h"
#include "tests/net/net_test_util.h"
#include "tests/support/test_env.h"
#include "tools/tableserver/ts_game_bodies.h"
#include "tools/tableserver/ts_server.h"

namespace {

using mjtest::MiniApp;
using mjtest::Scripted;

class NamedApp : public MiniApp {
 public:
  std::string GetUserName(int32_t user) const override { return user == 5 ? "player5" : ""; }
};

TEST(GameOnTheWire, TheServerRecordsTheGameRequests) {
  std::string dir = testenv::MakeTempDir("gamewire");
  std::string keyPath = dir + "/keys.bin";
  nettest::WritePrivateFile(keyPath, nettest::TestKeyTable(true));
  PacketKeyTable keys;
  std::string why;
  ASSERT_TRUE(keys.Load(keyPath, &why)) << why;
  tsv::ServerOptions o;
  o.key16.assign(reinterpret_cast<const char*>(keys.Row(kGameChannelKeyRow)), 16);
  tsv::TableServer server(o);
  tsv::Answer records;
  records.body = std::string("\x01\x00\x00\x00\x40\x3a\x03\x00\x00\x00\x00\x00", 12);
  server.Answer(tsv::kReqServerRecords, records);
  tsv::Answer throwReply;
  throwReply.code = 10;
  server.Answer(222080, throwReply);
  ASSERT_TRUE(server.Start(0, &why)) << why;

  std::string text;
  std::vector<uint8_t> stream;
  int32_t throwCode = 0;
  using Op = std::function<void(CGameConnection&)>;
  const std::vector<std::pair<int32_t, Op>> ops = {
      {tsv::kReqGameNickname, [&](CGameConnection& c) { c.Request400003(); }},
      {tsv::kReqServerRecords, [&](CGameConnection& c) { c.RequestServerRecords(text, stream); }},
      {222080, [&](CGameConnection& c) { throwCode = c.SendThrowTile(text, 45); }},
  };

  NamedApp app;
  Scripted<CGameConnection> scripted(&app);
  CGameConnection real(&app, &keys);
  ASSERT_TRUE(real.InitPacketCodec());
  plat::EnsureThreadQueue();
  real.SetOwnerThread(plat::CurrentThreadId());
  int kind = 0;
  ASSERT_TRUE(real.Connect("", "127.0.0.1", server.Port(), &kind));
  for (const auto& [id, op] : ops) {
    scripted.sent = 0;
    op(scripted);
    ASSERT_EQ(scripted.sent, 1) << id;
    size_t before = server.Requests().size();
    stream.clear();
    op(real);
    for (int i = 0; i < 500 && server.Requests().size() == before; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), before + 1) << id;
    const tsv::Request& r = requests.back();
    EXPECT_EQ(r.id, id);
    EXPECT_EQ(r.replyWanted, scripted.lastWait == 1) << id;
    EXPECT_EQ(std::vector<uint8_t>(r.body.begin(), r.body.end()), scripted.lastBody) << id;
    if (id == tsv::kReqServerRecords)
      EXPECT_EQ(std::string(stream.begin(), stream.end()), records.body) << "the record stream reached the caller";
    if (id == 222080) EXPECT_EQ(throwCode, 10);
  }
  real.Disconnect();
  server.Stop();
  EXPECT_TRUE(server.Problems().empty());
}

}  // namespace
