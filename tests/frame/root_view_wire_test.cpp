// The root view's exit flows against the table server: what they put on the
// wire, and what a refused or granted leave does to the client.
#include <chrono>
#include <cstring>
#include <thread>

#include <gtest/gtest.h>

#include "net/game_server_connection.h"
#include "tests/frame/root_view_test_support.h"
#include "tests/support/loopback_wire.h"
#include "tests/support/recording_app.h"

using rootview::MakePlayer;
using rootview::Rig;

namespace {

// The body a request would carry, built by the connection without a peer.
class CapturingConnection : public GameServerConnection {
 public:
  explicit CapturingConnection(AppServices* app) : GameServerConnection(app) {}
  // Claims a connection, so that code asking for one first goes on to build its request.
  bool IsConnected() const override { return true; }
  // Keeps a copy of the body in place of sending it. The tests use these bodies as the expected
  // bytes for what the server received.
  bool SendAndWait(const RequestOptions& o, const MessageRecord& request, MessageRecord& reply, bool& timedOut,
                   uint32_t timeoutMs) override {
    bodies.push_back(request.body);
    // Only a request that waits has its reply filled in, and then with success.
    if (o.wait) reply.header.id = RESULT_SUCCESS;
    return true;
  }
  // One entry for each request, in the order sent; the tests index it by that order.
  std::vector<std::vector<uint8_t>> bodies;
};

// The recording host, but with the requests going out on a real connection.
class WireHost : public rootview::RecordingHost {
 public:
  // Not owned here: the fixture holds the connection and sets this pointer before the view starts.
  GameServerConnection* connection = nullptr;
  GameServerConnection* GetConnection() override { return connection; }
  // Calls RootViewHost directly, passing over the recording host, so the question really goes to
  // the server.
  int QueryGameRunning() override { return RootViewHost::QueryGameRunning(); }
  int LeaveTable(std::string& text) override {
    // Noted by hand because the call below skips the recording host, and the tests still ask
    // whether LeaveTable was called.
    calls.push_back("LeaveTable");
    return RootViewHost::LeaveTable(text);
  }
  int SendExitRequest(const std::string& reason) override { return RootViewHost::SendExitRequest(reason); }
  int AnswerExitRequest(int32_t requester, int32_t agree) override {
    return RootViewHost::AnswerExitRequest(requester, agree);
  }
};

class RootViewWire : public ::testing::Test {
 protected:
  // The order matters: the server must exist before the connection, and the connection must be in
  // the wire host before the view starts on it. A fatal failure in a helper ends the set-up there.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(loopback.MakeServer("rootwire"));
    server = loopback.server.get();
    app.userId = 1001;
    app.chairNo = 2;
    real = std::make_unique<GameServerConnection>(&app, &loopback.keys);
    ASSERT_NO_FATAL_FAILURE(loopback.Connect(*real));
    rig = std::make_unique<RigWithWire>();
    rig->wire.connection = real.get();
    rig->wire.userId = 1001;
    // StartOn puts the view on the wire host and not on the rig's own plain recording host.
    rig->StartOn(&rig->wire);
  }
  // GoogleTest runs this even after a failed SetUp, hence the null checks. The client disconnects
  // before the server stops.
  void TearDown() override {
    if (real) real->Disconnect();
    if (server) {
      server->Stop();
      EXPECT_TRUE(server->Problems().empty());
    }
  }
  // The last recorded request of an id, waiting for one that does not wait.
  tsv::Request LastOf(int32_t id) {
    // Tries up to 1000 times with 2 ms pauses, so about two seconds at least before it gives up
    // with an empty request.
    for (int i = 0; i < 1000; ++i) {
      // The scan does not stop at a match, so the latest request with this id wins.
      for (const tsv::Request& r : server->Requests())
        if (r.id == id) found = r;
      if (found.id == id) return found;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return {};
  }
  std::vector<uint8_t> Bytes(const tsv::Request& r) { return std::vector<uint8_t>(r.body.begin(), r.body.end()); }

  struct RigWithWire : Rig {
    RigWithWire() : Rig(1280, 720) {}
    WireHost wire;
  };
  // Members are destroyed from last to first: the rig goes before the connection its host points
  // to, and that goes before the app and the keys it was given.
  wiretest::LoopbackWire loopback;
  tsv::TableServer* server = nullptr;  // the loopback's
  testsupport::RecordingApp app;
  std::unique_ptr<GameServerConnection> real;
  std::unique_ptr<RigWithWire> rig;
  tsv::Request found;
};

TEST_F(RootViewWire, ForcedExitRequestCarriesTheTypedReason) {
  tsv::Answer running;
  running.code = 210030;  // a game is running
  server->Answer(201130, running);
  rig->view->RequestExit();
  ASSERT_EQ(rig->view->boards.size(), 1u);
  ASSERT_EQ(rig->view->boards[0].kind, "list");
  const std::string reason = plat::Utf8ToGbk("急事");
  // The size counts the closing zero: the two characters take 4 bytes in GBK, so the block is 5
  // bytes long.
  rig->view->OnEvent(MakeEvent(rig->view->GetId(), ExitReasonGiven::kId, NewEventBlock(reason.c_str(), reason.size() + 1)));
  const tsv::Request r = LastOf(201212);
  ASSERT_EQ(r.id, 201212);
  CapturingConnection capture(&app);
  capture.SendExitRequest(reason);
  ASSERT_EQ(capture.bodies.size(), 1u);
  EXPECT_EQ(Bytes(r), capture.bodies[0]);
  EXPECT_NE(r.body.find(reason), std::string::npos);
  EXPECT_EQ(rig->wire.exitCount, 1);
}

TEST_F(RootViewWire, LeaveRequestAnswersGoOutAs201213) {
  rig->wire.records[42] = MakePlayer(42, "戊");
  const table_layout::LeaveRequest request{.userId = 42, .reason = ""};
  rig->view->OnLeaveRequest(request);
  ASSERT_EQ(rig->view->boards.size(), 1u);
  const EventRecord agree = rig->view->boards[0].ok;
  // Replaying the recorded agree event does the work of pressing the button on the board.
  rig->view->OnEvent(agree);
  tsv::Request r = LastOf(201213);
  ASSERT_EQ(r.id, 201213);
  CapturingConnection capture(&app);
  // Agreement is captured first and refusal second, so bodies[0] and bodies[1] are the two
  // expected answers.
  capture.AnswerExitRequest(42, 1);
  capture.AnswerExitRequest(42, 0);
  EXPECT_EQ(Bytes(r), capture.bodies[0]);
  // Left unanswered, the next board refuses by itself.
  rig->view->OnLeaveRequest(request);
  // Counted before the wait, so that the agreement already sent cannot pass for the refusal.
  const size_t before = server->Requests().size();
  // This wait runs on the rig's fake clock and outlasts the board's countdown.
  rig->Wait(32000);
  ASSERT_TRUE(server->WaitRequests(before + 1, 5000));
  found = {};
  r = LastOf(201213);
  EXPECT_EQ(Bytes(r), capture.bodies[1]);
}

TEST_F(RootViewWire, RefusedLeaveStaysAndGrantedLeaveEnds) {
  tsv::Answer none;
  none.code = 10;  // no game running: leave at once
  server->Answer(201130, none);
  tsv::Answer refused;
  refused.code = 210087;
  // Holds for one request, so the second RequestExit below meets the server's usual answer.
  server->AnswerOnce(201125, refused);
  rig->view->RequestExit();
  EXPECT_TRUE(rig->wire.Called("LeaveTable"));
  EXPECT_FALSE(rig->wire.Called("ExitNotice"));
  EXPECT_FALSE(rig->wire.Called("Close"));
  ASSERT_EQ(rig->view->boards.size(), 1u);
  EXPECT_EQ(rig->view->boards[0].text, "离开游戏失败，请等待本局结果提交。");
  CapturingConnection capture(&app);
  std::string text;
  // The user and chair must match the 1001 and 2 given to the app in SetUp, or the bodies would
  // differ.
  capture.LeaveTable(text, 1001, 2);
  EXPECT_EQ(Bytes(LastOf(201125)), capture.bodies[0]);

  rig->view->RequestExit();
  EXPECT_TRUE(rig->wire.Called("ExitNotice"));
  EXPECT_TRUE(rig->wire.Called("StopComm"));
  EXPECT_TRUE(rig->wire.Called("Close"));
  // Still the one board from the refusal: a granted leave adds none.
  EXPECT_EQ(rig->view->boards.size(), 1u);
}

}  // namespace
