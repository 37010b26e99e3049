// A match driven from sign-up to the result by the table server: its scripted
// answers to the match enter, sign-up and withdraw requests and its match
// notifications travel over the client's own connection, go through the
// notification sink and change the root view's match screens.
#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "engine/widgets/button.h"
#include "engine/widgets/image_font.h"
#include "net/comm_thread.h"
#include "net/game_server_connection.h"
#include "net/key_table.h"
#include "net/server_notify_sink.h"
#include "platform/files.h"
#include "platform/message_queue.h"
#include "tests/frame/match_test_support.h"
#include "tests/support/recording_app.h"
#include "tests/support/test_env.h"
#include "tools/tableserver/ts_key_file.h"
#include "tools/tableserver/ts_match_script.h"


namespace {

// The host, the application's own record, the start data and the match result all use this id, so
// that lookups by user find the same player.
constexpr int32_t kOwnUser = 1001;

// The match requests go out on the connection.
class FlowHost : public matchtest::MatchTestHost {
 public:
  // Not owned. It stays null until Begin sets it, and the requests below that use it directly
  // check for that.
  GameServerConnection* conn = nullptr;
  GameServerConnection* GetConnection() override { return conn; }
  // The qualified call goes past the test base's own version to the real MatchHost code, so the
  // request travels over the connection. MatchWithdraw does the same.
  int MatchSignUp() override { return MatchHost::MatchSignUp(); }
  int MatchWithdraw() override { return MatchHost::MatchWithdraw(); }
  int Request201221() override { return conn ? conn->Request201221() : 0; }
  // The reply text is dropped here. What the reply brings reaches the host and view through the
  // application's hooks.
  void EnterRoom() override {
    std::string text;
    if (conn) conn->EnterMatchRoom(text);
  }
};

// The application's match hooks, as the application forwards them.
class FlowApp : public testsupport::RecordingApp {
 public:
  FlowApp() {
    userId = kOwnUser;
    ownRecord.userId = kOwnUser;
  }
  FlowHost* host = nullptr;
  GameFrameView* view = nullptr;
  FrameViewOps* GetFrameView() override { return view; }
  void SetMatchState(int32_t s) override { host->state = s; }
  void SetMatchTable(const table_layout::MatchTableUpdate& t) override {
    // Keeps just the elimination round of the decoded table record, which is the value the tests
    // look at.
    host->round = table_layout::ReadMatchTable(t.table).eliminationRound;
  }
  MATCH_PLAYER_RECORD* FindMatchPlayerMutable(int32_t id) override { return host->FindMatchPlayerMutable(id); }
  bool SendViewEvent(AppView, int32_t, intptr_t, intptr_t) override { return true; }
  // The player and the state values go to the host first and the view is told last, so that it
  // finds the new values there. If the state cannot be read, the assertion leaves this function
  // and the view is not told.
  void OnMatchStartData(const table_layout::MatchStartNotice& start) override {
    MATCH_PLAYER_RECORD p{};
    std::memcpy(p.bytes, start.player.data(), start.player.size());
    host->matchPlayers[p.UserId()] = p;
    table_layout::MatchState state;
    ASSERT_TRUE(table_layout::kMatchState.Read(start.state, state));
    host->countdown = state.countdown;
    host->pointsNeeded = state.pointsNeeded;
    host->stateValue = state.value44;
    view->OnMatchStartData();
  }
  void OnMatchSignUpFee(const std::optional<SignUpFee>&) override { view->ShowSignUpFee(); }
  void OnMatchWashout() override { view->ShowWashout(); }
  void OnMatchStarted() override { view->ShowMatchStarted(); }
  void OnMatchEnd() override { view->ShowMatchEndBitmap(); }
  void OnMatchSystemCancel() override { view->ShowSystemCancel(); }
  void OnMatchSelfCancel() override { view->ShowSelfCancel(); }
  void OnMatchWaitSignUpCheck() override { view->ShowWaitSignUpCheck(); }
  void OnMatchSystemRejected() override { view->ShowSystemRejected(); }
  void OnMatchLate() override { view->ShowMatchLate(); }
};

using MatchRig = matchtest::BasicMatchRig<FlowHost>;

class MatchFlowTest : public ::testing::Test {
 protected:
  // Prepares everything that does not depend on the script: the thread's message queue, a key
  // file, the server and the rig. Starting and connecting are left to Begin, once a test has
  // chosen its answers.
  void SetUp() override {
    plat::EnsureThreadQueue();
    const std::string path = testenv::MakeTempDir("matchflow") + "/keys.bin";
    tsv::Bytes table;
    // The client loads these bytes from the file while the server takes its key from a row of the
    // same table, so both ends of the connection agree.
    for (int i = 0; i < 512; ++i) table.push_back(static_cast<char>(i * 11 + 5));
    ASSERT_TRUE(plat::WriteFileBytes(path, table.data(), table.size()));
    chmod(path.c_str(), 0600);
    std::string why;
    ASSERT_TRUE(keys_.Load(path, &why)) << why;
    tsv::ServerOptions o;
    o.key16 = tsv::RowKey(table, tsv::kGameKeyRow);
    server_ = std::make_unique<tsv::TableServer>(o);
    rig_ = std::make_unique<MatchRig>();
    rig_->host.userId = kOwnUser;
    rig_->host.feeKind = 1;
    rig_->host.fee = 200;
  }
  // The order matters: the answers are installed before the server starts, and the owner thread is
  // named before connecting, so that deliveries reach this thread's queue. The host gets the
  // connection before the rig starts its view. Must be called once, before a test uses conn_ or
  // the view.
  void Begin(const tsv::MatchScript& script) {
    tsv::InstallMatchScript(*server_, script);
    std::string why;
    // Port 0 leaves the choice of a free port to the system; Port() then tells which one it is.
    ASSERT_TRUE(server_->Start(0, &why)) << why;
    conn_ = std::make_unique<GameServerConnection>(&app_, &keys_);
    ASSERT_TRUE(conn_->InitPacketCodec());
    conn_->SetOwnerThread(plat::CurrentThreadId());
    int kind = 0;
    ASSERT_TRUE(conn_->Connect("", "127.0.0.1", server_->Port(), &kind));
    sink_ = std::make_unique<ServerNotifySink>(&app_);
    rig_->host.conn = conn_.get();
    app_.host = &rig_->host;
    app_.view = rig_->Start();
  }
  // The connection goes first and the server after it, so that no new deliveries are posted while
  // the queue is emptied. Messages a test did not wait for still own heap records, which Free
  // releases.
  void TearDown() override {
    if (conn_) conn_->Disconnect();
    conn_.reset();
    server_->Stop();
    plat::Message m;
    while (plat::GetMessage(m, 0) == plat::kGetMessage) Free(m);
  }
  // A socket delivery carries two heap objects as plain integers, and whoever takes it from the
  // queue must delete both exactly once. Other messages own nothing here and are left alone.
  static void Free(const plat::Message& m) {
    if (m.message != WM_SOCKET_DELIVER) return;
    delete reinterpret_cast<ReceivePrefix*>(m.wparam);
    delete reinterpret_cast<MessageRecord*>(m.lparam);
  }
  // Hands deliveries to the sink, a frame pass after each, until the
  // notification arrived; false when it did not come in time.
  bool DeliverUntil(int32_t code) {
    // The ten seconds cover the whole wait, not the gap between messages. Each poll lasts at most
    // 50, so the deadline is looked at even when nothing arrives.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
      plat::Message m;
      if (plat::GetMessage(m, 50) != plat::kGetMessage) continue;
      if (m.message != WM_SOCKET_DELIVER) {
        plat::DispatchMessage(m);
        continue;
      }
      const auto* record = reinterpret_cast<MessageRecord*>(m.lparam);
      // The id is copied because the record is gone after Free, while the comparison comes after
      // the frame pass.
      const int32_t id = record->Id();
      sink_->Dispatch(id, record->body.data(), record->body.size());
      Free(m);
      rig_->Step();
      if (id == code) return true;
    }
    return false;
  }
  int Requests(int32_t id) const {
    int n = 0;
    for (const tsv::Request& r : server_->Requests()) n += r.id == id;
    return n;
  }

  // Members are destroyed in reverse order, so the keys and the application outlive the connection
  // and the sink that hold pointers to them.
  PacketKeyTable keys_;
  FlowApp app_;
  std::unique_ptr<tsv::TableServer> server_;
  std::unique_ptr<GameServerConnection> conn_;
  std::unique_ptr<ServerNotifySink> sink_;
  std::unique_ptr<MatchRig> rig_;
};

// The first enter request is answered with the sign-up fee, the later ones with start data for the
// own user and a countdown of 120. That is the sequence a player sees who signs up and is let in.
tsv::MatchScript SignUpScript() {
  tsv::MatchScript s;
  s.firstEnterCode = tsv::kMatchSignUpFee;
  tsv::MatchStart start;
  start.userId = kOwnUser;
  start.rankBadge = 1;
  start.rankPoints = 100;
  start.countdown = 120;
  start.pointsNeeded = 300;
  start.stateValue = 8;
  s.laterEnterCode = tsv::kMatchStartData;
  s.laterEnterBody = tsv::MatchStartBody(start);
  return s;
}

}  // namespace

TEST_F(MatchFlowTest, FromSignUpToTheResult) {
  Begin(SignUpScript());
  MatchRig& rig = *rig_;
  std::string text;
  ASSERT_EQ(conn_->EnterMatchRoom(text), 1) << text;
  EXPECT_TRUE(rig.Shows(rig.view->GetWaitAnimation(), "animation_NoSignUp"));
  EXPECT_TRUE(rig.view->GetSignUpButton()->IsVisible());

  // Sign-up: 201231 waits for nothing; 211203 brings a new enter request
  // whose start data starts the countdown.
  rig.view->SendEvent(MakeEvent(rig.view->GetId(), FE_SIGN_UP));
  ASSERT_TRUE(DeliverUntil(tsv::kNoteSignUpDone));
  EXPECT_EQ(Requests(tsv::kReqMatchSignUp), 1);
  // Request 0 is the first enter request and request 1 the sign-up, which must go out without
  // asking for a reply.
  EXPECT_FALSE(server_->Requests().empty() || server_->Requests()[1].replyWanted);
  EXPECT_EQ(Requests(tsv::kReqMatchEnter), 2);
  // The start data brought 120, and the countdown has already gone down by one when the delivery
  // has been handled.
  EXPECT_EQ(rig.host.countdown, 119);
  EXPECT_TRUE(rig.view->GetCountdownLabel()->IsVisible());
  EXPECT_TRUE(rig.view->GetWithdrawButton()->IsVisible());
  ASSERT_EQ(rig.host.chat.size(), 1u);
  // The fee of 200 and its kind 1 come from SetUp; the chat line names the amount in rank points.
  EXPECT_NE(rig.host.chat[0].find("200段位分"), std::string::npos);

  // The match starts: the start sequence ends in 201221.
  ASSERT_TRUE(server_->Push({tsv::kNoteMatchBegin, tsv::Bytes(16, '\0')}));
  ASSERT_TRUE(DeliverUntil(tsv::kNoteMatchBegin));
  EXPECT_EQ(rig.host.state, kMatchStateRunning);
  EXPECT_FALSE(rig.view->GetCountdownLabel()->IsVisible());
  rig.Step(120, 30);
  // The four are the enter request, the sign-up, the second enter request and the one that reports
  // the end of the start sequence.
  ASSERT_TRUE(server_->WaitRequests(4, 5000));
  EXPECT_EQ(Requests(tsv::kReqMatchBeginDone), 1);

  // Two rounds, the tables still playing, the end and the result.
  tsv::MatchRun run;
  run.rounds = {1, 2};
  run.tablesPlaying = 3;
  run.places = 4;
  run.result.userId = kOwnUser;
  run.result.place = 1;
  run.result.gainedPoints = 50;
  run.result.silver = 1000;
  run.result.awardId = 12;
  run.result.awardText = plat::Utf8ToGbk("冠军奖杯");
  run.result.rankBadge = 3;
  run.result.rankPoints = 420;
  run.result.nextRankPoints = 600;
  const std::vector<tsv::Notice> notices = tsv::MatchRunNotices(run);
  ASSERT_EQ(notices.size(), 7u);
  // Sends notices 1 to 4 one at a time. Notice 0 is skipped, since the match has already begun
  // above, and the last two are kept for the burst.
  for (size_t i = 1; i + 2 < notices.size(); ++i) {
    ASSERT_TRUE(server_->Push(notices[i]));
    ASSERT_TRUE(DeliverUntil(notices[i].code));
  }
  EXPECT_EQ(rig.host.round, 2);
  EXPECT_TRUE(rig.view->GetRoundLabel()->IsVisible());
  // The label is checked by its width, which must equal that of the expected text with 3 tables
  // still playing and 4 places.
  const int want = rig.view->GetTablesLabel()->MeasureWidth(plat::Utf8ToGbk(" 还有3桌游戏中，前4名晋级").c_str());
  EXPECT_EQ(static_cast<int>(rig.view->GetTablesLabel()->GetWidth()), want);
  // The last two notices go out together, so the client has to separate and handle them in order.
  // Waiting for the result also works through the one before it.
  ASSERT_TRUE(server_->PushBurst({notices[5], notices[6]}, true));
  ASSERT_TRUE(DeliverUntil(tsv::kNoteMatchResult));
  EXPECT_EQ(rig.host.state, kMatchStateOver);
  rig.Step(4);
  ASSERT_TRUE(rig.view->GetResultBoard());
  EXPECT_TRUE(rig.view->GetResultBoard()->IsVisible());
  EXPECT_TRUE(rig.Shows(rig.view->GetResultActionButton()->GetSprite(), "btn_Award"));
  // The hall's copy of the player must now carry the badge and points of the result, in place of
  // the badge 1 and 100 points from the start data.
  const table_layout::MatchPlayer f = table_layout::ReadMatchPlayer(rig.host.matchPlayers[kOwnUser]);
  EXPECT_EQ(f.rankBadge, 3);
  EXPECT_EQ(f.rankPoints, 420);
  EXPECT_EQ(f.nextRankPoints, 600);
  rig.view->SendEvent(MakeEvent(rig.view->GetId(), FE_AWARD_PAGE));
  ASSERT_FALSE(rig.host.urls.empty());
  // The awardId 12 of the result has to appear in the address of the award page.
  EXPECT_EQ(rig.host.urls.back(), "hall:http://award.example/m?id=5&act=lj&awardid=12");
  EXPECT_TRUE(server_->Problems().empty());
}

TEST_F(MatchFlowTest, RefusedSignUpAndAcceptedWithdrawal) {
  tsv::MatchScript script = SignUpScript();
  // The server refuses the sign-up and sends its reason as a notification, which the view shows on
  // the system board.
  script.signUpAccepted = false;
  script.signUpRefusal = plat::Utf8ToGbk("报名人数已满");
  Begin(script);
  MatchRig& rig = *rig_;
  std::string text;
  ASSERT_EQ(conn_->EnterMatchRoom(text), 1) << text;
  rig.view->SendEvent(MakeEvent(rig.view->GetId(), FE_SIGN_UP));
  ASSERT_TRUE(DeliverUntil(tsv::kNoteSignUpFailed));
  ASSERT_TRUE(rig.view->GetSystemBoard());
  EXPECT_TRUE(rig.view->GetSystemBoard()->IsVisible());
  EXPECT_EQ(Requests(tsv::kReqMatchEnter), 1) << "no new enter request after a refusal";
  EXPECT_TRUE(rig.view->GetSignUpButton()->IsVisible());

  // Entered again with the start data, the player withdraws.
  ASSERT_EQ(conn_->EnterMatchRoom(text), 1) << text;
  rig.view->SendEvent(MakeEvent(rig.view->GetId(), FE_WITHDRAW));
  ASSERT_TRUE(DeliverUntil(tsv::kNoteWithdrawDone));
  EXPECT_EQ(Requests(tsv::kReqMatchWithdraw), 1);
  // One enter request at the start, one made by the test after the refusal and one that the
  // accepted withdrawal sets off.
  EXPECT_EQ(Requests(tsv::kReqMatchEnter), 3);
  // Sign-up and withdrawal exclude each other, so the two buttons must not be visible together.
  EXPECT_FALSE(rig.view->GetWithdrawButton()->IsVisible() && rig.view->GetSignUpButton()->IsVisible());
}

TEST_F(MatchFlowTest, FinalStatesOfTheEnterReply) {
  struct Case {
    int32_t code;
    const char* bitmap;
  } cases[] = {
      {tsv::kMatchWashout, "bit_Washout"},          {tsv::kMatchStarted, "bit_MatchStarted"},
      {tsv::kMatchEnd, "bit_MatchEnd"},             {tsv::kMatchSystemCancel, "bit_SystemCancel"},
      {tsv::kMatchSelfCancel, "bit_SelfCancel"},    {tsv::kMatchWaitSignUpCheck, "bit_WaitSignUpCheck"},
      {tsv::kMatchSystemRejected, "bit_SystemRejected"}, {tsv::kMatchLate, "bit_MatchLate"},
  };
  tsv::MatchScript script;
  // The script's own first answer is served before those queued below. It repeats the first case,
  // and the extra enter request ahead of the loop uses it up, so that request and case stay in
  // step.
  script.firstEnterCode = cases[0].code;
  Begin(script);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bitmap);
    tsv::Answer a;
    a.code = c.code;
    // Each queued answer serves a single enter request, in the order of the table.
    server_->AnswerOnce(tsv::kReqMatchEnter, a);
  }
  std::string text;
  ASSERT_EQ(conn_->EnterMatchRoom(text), 1);  // the first answer
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bitmap);
    // The request returns 1 for these final states too: the call reports that an answer was
    // handled, and the bitmap shows which state it was.
    ASSERT_EQ(conn_->EnterMatchRoom(text), 1);
    EXPECT_TRUE(rig_->Shows(rig_->view->GetWaitAnimation(), c.bitmap));
  }
}
