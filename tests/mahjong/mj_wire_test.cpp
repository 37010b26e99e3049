// The mahjong requests through a real connection to the table server: the
// bodies the server records are the bytes the operations built, its default
// answers reach the callers, and every notification it builds by name gets
// through the dispatcher to its handler.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "mahjong/mj_connection.h"
#include "mahjong/mj_notify_base.h"
#include "tests/mahjong/mj_test_support.h"
#include "tests/support/loopback_wire.h"
#include "tools/tableserver/ts_mj_bodies.h"

namespace {

using mjtest::Claim;
using mjtest::MiniApp;
using mjtest::Scripted;

TEST(MjOnTheWire, TheServerRecordsTheBodiesTheOperationsBuild) {
  wiretest::LoopbackWire wire;
  ASSERT_NO_FATAL_FAILURE(wire.MakeServer("mjwire"));
  tsv::MjDefaults defaults;
  // Set to values that the draw check further down can recognise, so that a reply which never
  // arrived does not pass for the server's.
  defaults.drawTile = 77;
  defaults.wallIndex = 12;
  tsv::InstallMahjongDefaults(*wire.server, defaults);

  std::string text;
  int32_t result = 0;
  MjDrawReply drawn;
  // Serves as the relay's payload, and the 4 given to SendRelay is its size in bytes. The
  // operations capture it, text, drawn and result by reference, so these have to outlive the run
  // below.
  int32_t chair = 2;
  // An entry pairs a request id with the call that sends it. The same call serves the real
  // connection and the scripted one, so it has to build the same bytes on both.
  const wiretest::Ops<MjConnection> ops = {
      {222080, [&](MjConnection& c) { c.SendThrow(text, {33}, result); }},
      {229000, [&](MjConnection& c) { c.SendCatch(text, drawn); }},
      {229005, [&](MjConnection& c) { c.SendGuo(text, Claim(3, 44, -1, -1)); }},
      {229010, [&](MjConnection& c) { c.SendPengAnnounce(text, Claim(2, 44, 8, 17)); }},
      {229025, [&](MjConnection& c) { c.SendPeng(text, Claim(2, 44, 8, 17), result); }},
      {229020, [&](MjConnection& c) { c.SendChiAnnounce(text, Claim(0, 4, 2, 3)); }},
      {229030, [&](MjConnection& c) { c.SendChi(text, Claim(0, 4, 2, 3), result); }},
      {229015, [&](MjConnection& c) { c.SendGang(text, Claim(3, 9, 0, 18, 27, 1)); }},
      {229045, [&](MjConnection& c) { c.SendGangById(text, 229045, Claim(3, 9, 0, 18, 27), drawn, result); }},
      {229047, [&](MjConnection& c) { c.SendGangById(text, 229047, Claim(1, 9, 0, 18, 27), drawn, result); }},
      {229049, [&](MjConnection& c) { c.SendGangById(text, 229049, Claim(1, 9, 0, 18, 27), drawn, result); }},
      {229060, [&](MjConnection& c) { c.SendFlower(text, 140, drawn); }},
      {229080, [&](MjConnection& c) { c.SendHu(text, Claim(1, 30, -1, -1, -1, 2)); }},
      {229510, [&](MjConnection& c) { c.SendRelay(19840329, 4, reinterpret_cast<uint8_t*>(&chair), 0); }},
      {229550, [&](MjConnection& c) { c.AskLookOn(text); }},
      {229560, [&](MjConnection& c) { c.SetLookOnAllowed(88, 1); }},
      {201162, [&](MjConnection& c) { c.ReportNotifyFailure(222170, nullptr, 40); }},
  };
  // Keeps the table in step with the server's list: a new request id without an operation here
  // stops the test.
  ASSERT_EQ(ops.size(), tsv::MjRequestIds().size());

  MiniApp app;
  Scripted<MjConnection> scripted(&app);
  MjConnection real(&app, &wire.keys);
  ASSERT_NO_FATAL_FAILURE(wire.Connect(real));
  // Every recorded request reads back as a mahjong request, and the
  // default answers reached the callers.
  const auto each = [&](int32_t id, const tsv::Request& r, std::vector<uint8_t>& received,
                        std::vector<uint8_t>& built) {
    // Bytes 32 to 35 are cleared in both bodies, since a comparison would otherwise fail on them;
    // this is why the lambda takes the bodies by non-const reference.
    if (id == 201162) {
      // The tick differs between the two sends.
      std::fill(received.begin() + 32, received.begin() + 36, 0);
      std::fill(built.begin() + 32, built.begin() + 36, 0);
    }
    std::string why;
    tsv::MjRequestView view;
    EXPECT_TRUE(tsv::ReadMjRequest(r, &view, &why)) << id << ": " << why;
    if (id == 229000) {
      // The server's default draw reply.
      EXPECT_EQ(drawn.tile, 77);
      EXPECT_EQ(drawn.wallIndex, 12);
    }
    if (id == 222080) {
      EXPECT_EQ(view.tiles, (std::vector<int32_t>{33}));
    }
  };
  wiretest::ExpectSameRequests(*wire.server, real, scripted, ops, each);
  wire.Finish(real);
}

TEST(MjOnTheWire, EveryNamedNotificationReachesItsHandler) {
  mjtest::FakeMjApp app;
  mjtest::RecordInfo info(&app);
  mjtest::RecordingTable table;
  // The notices reach the table through the app, so both info and table are set before anything is
  // dispatched.
  app.info = &info;
  app.SetTable(&table);
  MiniApp platform;
  MjNotifyBase sink(&platform, &app);
  std::string why;
  for (const std::string& name : tsv::MjNoticeNames()) {
    // One set of fields serves all the names, so a notice that needs a further field has to get it
    // here.
    tsv::MjFields fields = {{"chair", 1}, {"user", 13}, {"giver", 2}, {"tile", 5}, {"count", 2}, {"data0", 1}};
    tsv::Notice n;
    ASSERT_TRUE(tsv::MjNotice(name, fields, &n, &why)) << why;
    // The table keeps its calls across the loop, so growth by exactly one shows that this notice
    // reached a handler, and reached it once.
    size_t before = table.calls.size();
    std::vector<uint8_t> body(n.body.begin(), n.body.end());
    EXPECT_EQ(sink.Dispatch(n.code, body.data(), body.size()), 7) << name;
    EXPECT_EQ(table.calls.size(), before + 1) << name;
  }
  tsv::Notice n;
  // An unknown name has to be refused, not turned into an empty notice.
  EXPECT_FALSE(tsv::MjNotice("nothing", {}, &n, &why));
}

}  // namespace
