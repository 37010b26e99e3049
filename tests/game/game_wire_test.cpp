// The game's requests through a real connection to the table server: the
// server records the bytes the operations built, and its answer to the
// record-stream request reaches the caller.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game_connection.h"
#include "tests/mahjong/mj_test_support.h"
#include "tests/support/loopback_wire.h"
#include "tools/tableserver/ts_game_bodies.h"

namespace {

using mjtest::MiniApp;
using mjtest::Scripted;

// Sends three game requests through a real connection to a loopback server and gives the same
// operations to a scripted connection for comparison. The server's answers are set before anything
// is sent, and the operations leave their results in locals that the callback checks.
class NamedApp : public MiniApp {
 public:
  std::string GetUserName(int32_t user) const override { return user == 5 ? "player5" : ""; }
};

TEST(GameOnTheWire, TheServerRecordsTheGameRequests) {
  wiretest::LoopbackWire wire;
  ASSERT_NO_FATAL_FAILURE(wire.MakeServer("gamewire"));
  tsv::Answer records;
  // The length is given because the bytes contain zeros; without it the string would end after the
  // first byte.
  records.body = std::string("\x01\x00\x00\x00\x40\x3a\x03\x00\x00\x00\x00\x00", 12);
  wire.server->Answer(tsv::kReqServerRecords, records);
  tsv::Answer throwReply;
  throwReply.code = 10;
  wire.server->Answer(222080, throwReply);

  std::string text;
  std::vector<uint8_t> stream;
  int32_t throwCode = 0;
  const wiretest::Ops<CGameConnection> ops = {
      {tsv::kReqGameNickname, [&](CGameConnection& c) { c.Request400003(); }},
      {tsv::kReqServerRecords,
       [&](CGameConnection& c) {
         // Emptied first, so bytes from an earlier run of this operation cannot pass the check
         // below.
         stream.clear();
         c.RequestServerRecords(text, stream);
       }},
      {222080, [&](CGameConnection& c) { throwCode = c.SendThrowTile(text, 45); }},
  };

  // Declared before both connections that point to it, so it is destroyed after them.
  NamedApp app;
  Scripted<CGameConnection> scripted(&app);
  CGameConnection real(&app, &wire.keys);
  ASSERT_NO_FATAL_FAILURE(wire.Connect(real));
  // The answers reached the callers.
  const auto each = [&](int32_t id, const tsv::Request&, std::vector<uint8_t>&, std::vector<uint8_t>&) {
    if (id == tsv::kReqServerRecords) {
      EXPECT_EQ(std::string(stream.begin(), stream.end()), records.body) << "the record stream reached the caller";
    }
    if (id == 222080) {
      // The variable starts at 0, so 10 can only come from the answer set above.
      EXPECT_EQ(throwCode, 10);
    }
  };
  wiretest::ExpectSameRequests(*wire.server, real, scripted, ops, each);
  wire.Finish(real);
}

}  // namespace
