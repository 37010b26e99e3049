/*
 * Drives the connection's request operations and checks both directions: the bytes each sends and
 * what the caller and the application get back. An operation reads identity values from the fake
 * application, builds a body and hands it to SendAndWait, which the scripted channel overrides to
 * record the request and return a preset code and body. The connection turns that reply into a
 * return value, a text, output arguments or calls to the application's hooks, which the fake logs
 * as strings. Reply settings and logs persist between calls, so a test sets or clears them before
 * each step. The last two tests replace the script with a real connection to a loopback server.
 */
#include "net/game_server_connection.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <map>

#include "platform/clock.h"
#include "platform/text.h"
#include "tests/support/golden_body.h"
#include "tests/support/recording_app.h"

namespace {

// The connection hands out its texts in GBK while the literals here are UTF-8, so expected texts
// are converted before a byte-for-byte comparison.
std::string Gbk(const char* utf8) { return plat::Utf8ToGbk(utf8); }

// The application as the connection sees it, with fixed identity values.
class FakeApp : public testsupport::RecordingApp {
 public:
  // The record is zeroed first so that bytes no assignment reaches have a fixed value when it is
  // copied into a request. The values come back in the expected bodies: flags at +4 of the enter
  // requests, silver at +80 of the safe box transfers. Note that 1001 and 0x1001 (4097) differ, so
  // a swap of user id and flags shows up.
  FakeApp() {
    std::memset(&own, 0, sizeof(own));
    own.userId = 1001;
    own.flags = 0x1001;
    own.silver = 5000;
    plat::SetFieldText(own.nickname, sizeof(own.nickname), "nick");
  }
  // The numeric identity values all differ, so a word found in a body tells which getter it came
  // from; a new one should keep clear of the values already used.
  int32_t GetUserId() const override { return 1001; }
  int32_t GetRoomId() const override { return 22; }
  int32_t GetTableNo() const override { return 33; }
  int32_t GetChairNo() const override { return 2; }
  int32_t GetGameId() const override { return 44; }
  int32_t GetMatchId() const override { return 55; }
  bool IsLookOn() const override { return lookOn; }
  std::string GetGameName() const override { return "vonu"; }
  std::string GetMachineId() const override { return "00aabbccddeeff"; }
  // Returns a pointer into this object, valid as long as the fake lives. Clearing hasOwn makes the
  // lookup return null even for the own id, which is how the enter test reaches its "object does
  // not exist" refusal.
  const PLAYER_RECORD* FindUserRecord(int32_t id) const override { return id == 1001 && hasOwn ? &own : nullptr; }
  std::string GetUserName(int32_t id) const override { return id == 1001 ? "nick" : ""; }
  // User 77 sits on chair 3, and other ids give -1. CallPlayer(77) relies on this: its body must
  // carry 77 at +16 and 3 at +20, although the caller passes just the id.
  int GetUserChair(int32_t id) const override { return id == 77 ? 3 : -1; }
  int32_t GetRoomValueA() const override { return 66; }
  int32_t GetRoomValueB() const override { return 88; }
  uint32_t GetRoomOptions() const override { return options; }
  void SetRoomFlags(int32_t f) override { roomFlags = f; }
  bool CanUseBank() const override { return bank; }
  int HasGameSettings() const override { return 1; }
  // The connection writes the game data straight into the returned buffer and is told its size, so
  // a 100-byte reply has to stop after 64 bytes.
  ReplyBuffer GetGameConfig() override { return {config, sizeof(config)}; }
  ReplyBuffer QueryGameInfo() override { return {info, sizeof(info)}; }
  void SetEnterResult(int r) override { enterResult = r; }
  // Hooks are logged as a name plus the figures they received, so one comparison of the list
  // checks which hooks ran, their order, how often and with what. Here the figure is the size of
  // the kept record: a 40-byte reply gives "65:40".
  void OnTableHook65(const table_layout::KeptRecord& r) override {
    hooks.push_back("65:" + std::to_string(r.bytes.size()));
  }
  void OnTableHook66() override { hooks.push_back("66"); }
  void OnTableHook67() override { hooks.push_back("67"); }
  void StopIdleStartCountdown() override { hooks.push_back("idle"); }
  void OnSilverBelowMinimum(const SilverLimit& l) override {
    hooks.push_back("below:" + std::to_string(l.carried) + ":" + std::to_string(l.limit));
  }
  void OnSilverAboveMaximum(const SilverLimit& l) override {
    hooks.push_back("above:" + std::to_string(l.carried) + ":" + std::to_string(l.limit));
  }
  void OnMatchStartData(const table_layout::MatchStartNotice& s) override {
    hooks.push_back("matchstart:" + std::to_string(s.nextRankPoints));
  }
  // An absent fee is logged as "fee:none", which keeps "called without a fee" apart from "not
  // called", where the list stays empty.
  void OnMatchSignUpFee(const std::optional<SignUpFee>& fee) override {
    hooks.push_back(fee ? "fee:" + std::to_string(fee->kind) + ":" + std::to_string(fee->amount) : "fee:none");
  }
  void OnMatchLate() override { hooks.push_back("late"); }
  void AppendChatLine(const std::string& line) override { chat.push_back(line); }
  void UpdateSeats(const table_layout::SeatsUpdate&) override { hooks.push_back("seats"); }

  PLAYER_RECORD own;
  bool hasOwn = true, lookOn = false, bank = true;
  uint32_t options = 0;
  int32_t roomFlags = 0;
  // Starts at -1 because the connection reports 0 or 1, so an unchanged value shows that no result
  // was set.
  int enterResult = -1;
  uint8_t config[64] = {};
  // Large enough for the 26-byte game data string of the spectator test; enlarge it if that string
  // grows past 32 bytes.
  uint8_t info[32] = {};
  std::vector<std::string> hooks, chat;
};

// A channel that records what was sent and answers from a script.
class ScriptedConnection : public GameServerConnection {
 public:
  explicit ScriptedConnection(AppServices* app) : GameServerConnection(app) {}
  bool IsConnected() const override { return connected; }
  // Stands in for the network. The request is recorded before any failure is played, so a failed
  // send still appears in the list. A false return leaves the connection to find the cause itself:
  // timedOut set means a timeout, a lost connection means not connected, and neither means the
  // send failed.
  bool SendAndWait(const RequestOptions& o, const MessageRecord& request, MessageRecord& reply, bool& timedOut,
                   uint32_t timeoutMs) override {
    sent.push_back({request.Id(), o.wait, timeoutMs, request.body});
    if (sendFails) return false;
    if (dropsWhileWaiting) {
      // The drop outlasts the call: connected stays false until the test sets it again.
      connected = false;
      return false;
    }
    if (timeOut) {
      timedOut = true;
      return false;
    }
    // A reply is filled in just for requests that wait. With wait 0 the reply record is left
    // untouched, as nothing would have come back yet.
    if (o.wait) {
      reply.header.id = replyCode;
      reply.body = replyBody;
    }
    return true;
  }
  struct Sent {
    int32_t id;
    int wait;
    uint32_t timeoutMs;
    std::vector<uint8_t> body;
  };
  std::vector<Sent> sent;
  bool connected = true, sendFails = false, timeOut = false, dropsWhileWaiting = false;
  // With 10 the version check and the safe box operations go through, so tests of ordinary replies
  // need to set the body alone.
  int32_t replyCode = 10;
  std::vector<uint8_t> replyBody;
};

// Reads a 32-bit word in the machine's byte order; memcpy allows any offset, aligned or not. A
// word that does not fit reads as 0: in a 16-byte body +12 is the last readable offset. An
// expected 0 therefore proves nothing unless the body's size is checked first.
int32_t Word(const std::vector<uint8_t>& b, size_t at) {
  int32_t v = 0;
  if (at + 4 <= b.size()) std::memcpy(&v, b.data() + at, 4);
  return v;
}
// Does no range check of its own, so at + n must lie within the body. For a chat request, 48 + 80
// ends exactly at its 128 bytes.
std::string Text(const std::vector<uint8_t>& b, size_t at, size_t n) {
  return plat::FieldText(reinterpret_cast<const char*>(b.data() + at), n);
}
// Packs the values as consecutive 4-byte words in the machine's byte order, matching Word.
// Words({1000, 5000}) is 8 bytes long with 5000 at +4, and dropping a value is how tests make a
// reply too short.
std::vector<uint8_t> Words(std::initializer_list<int32_t> w) {
  std::vector<uint8_t> out(w.size() * 4);
  size_t i = 0;
  for (int32_t v : w) std::memcpy(out.data() + 4 * i++, &v, 4);
  return out;
}

// The program's clock, stopped near the wrap for the test's lifetime: the
// connection times its requests and stamps its failure reports on it, so
// that the bodies do not depend on how busy the machine is.
class StoppedClock {
 public:
  // 500 ms before a 32-bit millisecond count wraps to zero. The failure report's tick at +32 is
  // the low 32 bits of this, which read as a signed word are -500.
  static constexpr uint64_t kStart = (1ull << 32) - 500;
  StoppedClock() { plat::SetClock(&clock); }
  // The installed clock is a member of this object, so the program must let go of it before the
  // member is destroyed. The destructor's body runs before that happens.
  ~StoppedClock() { plat::SetClock(nullptr); }
  plat::FakeClock clock{kStart};
};

// Member order matters: the clock is installed before the connection is built and removed after it
// is gone, and the application exists before the connection receives its pointer. Each test gets a
// fresh set, so scripted replies do not carry over from one test to the next.
class ConnectionTest : public ::testing::Test {
 protected:
  StoppedClock stopped;
  FakeApp app;
  ScriptedConnection conn{&app};
  // Needs at least one recorded request, since back() on an empty list is undefined. The reference
  // may dangle after the next send, so tests fetch it anew.
  const ScriptedConnection::Sent& Last() { return conn.sent.back(); }
};

// One row per operation, run with the default application: no room options, not looking on, bank
// allowed. Return values are ignored because most replies here are an empty body, which some
// operations refuse; what counts is the request that went out. Words not listed in a row are not
// checked.
TEST_F(ConnectionTest, EveryRequestHasItsBodyWaitAndTimeout) {
  std::string text;
  int32_t i32 = 0;
  SafeBoxRecord box;
  ProtectCodeRecord protect;
  ReliefConfig relief;
  struct Case {
    const char* name;
    std::function<void()> call;
    int32_t id;
    int wait;
    size_t size;
    std::vector<std::pair<size_t, int32_t>> words;  // offset, value
    uint32_t timeoutS;
  };
  const std::vector<std::pair<size_t, int32_t>> head = {{0, 1001}, {4, 22}, {8, 33}, {12, 2}};
  // Starts from a copy of the common head and appends a row's own words, so the shared list is
  // never changed.
  auto with = [&](std::vector<std::pair<size_t, int32_t>> extra) {
    auto w = head;
    w.insert(w.end(), extra.begin(), extra.end());
    return w;
  };
  // ReportPlayerQuit and LeaveTable share a 96-byte layout: the first words describe the player
  // who goes (77 on chair 3, or the own 1001 on chair 2), +16 is 1 for the report and 0 for
  // leaving, and +28 is the own user id. In the deposit row i32 is assigned inside the call
  // because the operation can write its amount argument back; a value set once outside could be
  // gone by the time the row runs.
  const Case cases[] = {
      {"QueryGameRunning", [&] { conn.QueryGameRunning(); }, 201130, 1, 32, head, 5},
      {"FetchTableData", [&] { conn.FetchTableData(); }, 201140, 1, 32, head, 10},
      {"CheckVersion", [&] { conn.CheckVersion(text, nullptr, nullptr); }, 201001, 1, 0, {}, 15},
      {"Request201165", [&] { conn.Request201165(); }, 201165, 1, 32, head, 10},
      {"ClaimSilverReward", [&] { conn.ClaimSilverReward(text, 500); }, 201303, 1, 192,
       {{0, 1001}, {4, 44}, {8, 22}, {12, 33}, {16, 2}, {20, 500}}, 10},
      {"SendRoundReady", [&] { conn.SendRoundReady(text); }, 201160, 0, 32, head, 10},
      {"Request201161", [&] { conn.Request201161(text); }, 201161, 0, 32, head, 10},
      {"ReportPlayerQuit", [&] { conn.ReportPlayerQuit(77, 3); }, 201120, 0, 96,
       {{0, 77}, {4, 22}, {8, 33}, {12, 3}, {16, 1}, {20, 33}, {24, 2}, {28, 1001}}, 10},
      {"LeaveTable", [&] { conn.LeaveTable(text, 1001, 2); }, 201125, 1, 96,
       {{0, 1001}, {12, 2}, {16, 0}, {28, 1001}}, 10},
      {"Request201210", [&] { conn.Request201210("hi"); }, 201210, 0, 128, head, 10},
      {"SendChat", [&] { conn.SendChat("hi"); }, 201211, 0, 128, head, 10},
      {"CallPlayer", [&] { conn.CallPlayer(77); }, 201200, 0, 40, with({{16, 77}, {20, 3}}), 10},
      {"Request201180", [&] { conn.Request201180(9); }, 201180, 0, 36, with({{16, 9}}), 10},
      {"SendResponseStats", [&] { conn.SendResponseStats(); }, 201020, 0, 16, {{0, 1001}, {4, 0}, {8, 0}}, 10},
      {"Request201221", [&] { conn.Request201221(); }, 201221, 0, 32, {{0, 1001}, {4, 55}, {8, 22}, {12, 88}}, 10},
      {"ReportNotifyFailure", [&] { conn.ReportNotifyFailure(222170, nullptr, 40); }, 201162, 0, 128,
       {{0, 1001}, {4, 22}, {8, 33}, {12, 33}, {16, 0}, {20, 222170}, {28, 40},
        {32, static_cast<int32_t>(StoppedClock::kStart)}},
       10},
      {"Request201230", [&] { conn.Request201230(4); }, 201230, 0, 32, {{0, 22}, {4, 1001}, {8, 4}}, 10},
      {"MatchSignUp", [&] { conn.MatchSignUp(); }, 201231, 0, 56, {{0, 1001}, {4, 44}, {8, 22}}, 10},
      {"MatchWithdraw", [&] { conn.MatchWithdraw(); }, 201232, 0, 56, {{0, 1001}, {4, 44}, {8, 22}}, 10},
      {"SendExitRequest", [&] { conn.SendExitRequest("why"); }, 201212, 0, 84, head, 10},
      {"AnswerExitRequest", [&] { conn.AnswerExitRequest(1, 2); }, 201213, 0, 40, with({{16, 1}, {20, 2}}), 10},
      {"SetLookOnAllowed", [&] { conn.SetLookOnAllowed(3, 4); }, 229560, 0, 40, with({{16, 3}, {20, 4}}), 10},
      {"Request214102", [&] { conn.Request214102(); }, 214102, 0, 428, head, 10},
      {"Request214104", [&] { conn.Request214104(); }, 214104, 0, 428, head, 10},
      {"Request214110", [&] { conn.Request214110(8); }, 214110, 0, 380, with({{52, 8}}), 10},
      {"ChangeTable", [&] { conn.ChangeTable(text); }, 201300, 1, 32, head, 10},
      {"OpenSafeBox", [&] { conn.OpenSafeBox(text, box); }, 200040, 1, 76, {{0, 1001}, {4, 44}}, 10},
      {"DepositSilver", [&] { conn.DepositSilver(text, i32 = 300, i32); }, 200042, 1, 112,
       {{0, 1001}, {4, 44}, {8, 22}, {12, 33}, {16, 2}, {20, 300}, {80, 5000}, {84, 1}}, 10},
      {"TakeSilver", [&] { conn.TakeSilver(text, 400, 1234); }, 200041, 1, 112,
       // +80 carries the own silver, as for a deposit.
       {{20, 400}, {24, 1234}, {80, 5000}, {84, 2}}, 10},
      {"QuerySafeBoxCode", [&] { conn.QuerySafeBoxCode(text, protect, i32); }, 200043, 1, 76, {{0, 1001}, {4, 44}}, 10},
      {"QueryReliefConfig", [&] { conn.QueryReliefConfig(text, 6, relief); }, 214010, 1, 320, with({{20, 6}}), 30},
      {"ClaimRelief", [&] { conn.ClaimRelief(text, 7, 1, i32); }, 214000, 1, 104, with({{52, 7}, {56, 1}}), 30},
      {"ClaimRelief2", [&] { conn.ClaimRelief2(text, 7, 0, i32); }, 214001, 1, 136, with({{52, 7}, {56, 0}}), 30},
      {"EnterGameRoom", [&] { conn.EnterGameRoom(text); }, 200110, 1, 108,
       {{0, 1001}, {4, 0x1001}, {8, 44}, {12, 22}, {16, 33}, {20, 2}, {56, 0}, {72, 1}, {88, 88}}, 30},
      {"EnterMatchRoom", [&] { conn.EnterMatchRoom(text); }, 201220, 1, 176,
       {{0, 1001}, {4, 0x1001}, {8, 44}, {12, 55}, {16, 22}, {20, 33}, {24, 2}, {64, 66}, {68, 88}}, 30},
  };
  for (const Case& c : cases) {
    conn.sent.clear();
    c.call();
    // Stops the test if nothing was sent, before Last() would read an empty list; more than one
    // request for a call fails too.
    ASSERT_EQ(conn.sent.size(), 1u) << c.name;
    const auto& s = Last();
    EXPECT_EQ(s.id, c.id) << c.name;
    EXPECT_EQ(s.wait, c.wait) << c.name;
    EXPECT_EQ(s.timeoutMs, c.timeoutS * 1000) << c.name;
    // The size must hold before the words are compared, because Word returns 0 past the end and
    // rows that expect 0 would pass on a truncated body.
    ASSERT_EQ(s.body.size(), c.size) << c.name;
    for (const auto& [at, value] : c.words) EXPECT_EQ(Word(s.body, at), value) << c.name << " +" << at;
  }
}

TEST_F(ConnectionTest, TextFieldsAreCutToTheirFields) {
  conn.SendChat(std::string(100, 'x'));
  // The operation cuts the message at 61 bytes, well before the 80 bytes left from +48 to the end
  // of the body.
  EXPECT_EQ(Text(Last().body, 48, 80).size(), 61u);
  EXPECT_EQ(Text(Last().body, 16, 32), "00aabbccddeeff");
  conn.Request214102();
  EXPECT_EQ(Text(Last().body, 28, 32), "nick");
  EXPECT_EQ(Text(Last().body, 60, 32), "00aabbccddeeff");
  conn.SendExitRequest(std::string(100, 'r'));
  // The reason text keeps 64 bytes, +16 to +79, and the byte after them is zero, so a full-length
  // text is still terminated within the 84-byte body.
  EXPECT_EQ(Last().body[16 + 63], 'r');
  EXPECT_EQ(Last().body[16 + 64], 0);
}

// Walks one connection through the ways a request can end. The return value, the code and the text
// are separate results, and each stage undoes its own switch before the next so that just one
// cause is active at a time.
TEST_F(ConnectionTest, ReplyHandlingCodesAndTexts) {
  std::string text;
  int32_t length = 0, code = 0;
  std::vector<uint8_t> reply;
  conn.connected = false;
  EXPECT_EQ(conn.SendRequest(text, 201140, length, {}, code, reply, 1), 0);
  EXPECT_EQ(code, RESULT_NOT_CONNECTED);
  EXPECT_EQ(text, Gbk("与服务器连接断开。"));
  conn.connected = true;
  conn.timeOut = true;
  EXPECT_EQ(conn.SendRequest(text, 201140, length, {}, code, reply, 1), 0);
  EXPECT_EQ(code, RESULT_TIMEOUT);
  EXPECT_EQ(text, Gbk("请求处理超时。"));
  conn.timeOut = false;
  conn.sendFails = true;
  // Cleared so that the failure code seen below must have been written by this call.
  code = 0;
  EXPECT_EQ(conn.SendRequest(text, 201160, length, {}, code, reply, 0), 0);  // a failed send is no success
  EXPECT_EQ(code, RESULT_FAILURE);
  EXPECT_EQ(text, Gbk("请求发送失败。"));
  // The stream ends while the request waits: the request fails at once as not connected.
  conn.sendFails = false;
  conn.dropsWhileWaiting = true;
  EXPECT_EQ(conn.SendRequest(text, 201140, length, {}, code, reply, 1), 0);
  EXPECT_EQ(code, RESULT_NOT_CONNECTED);
  EXPECT_EQ(text, Gbk("与服务器连接断开。"));
  conn.dropsWhileWaiting = false;
  // The drop left the channel disconnected; without this the next request would fail as not
  // connected and never see the scripted reply.
  conn.connected = true;
  // With this code the body is the message itself, bare GBK bytes with no terminator. It goes to
  // the text, and the caller gets neither reply bytes nor a length.
  conn.replyCode = RESULT_ERROR_TEXT;
  std::string serverText = Gbk("服务器说不行");
  conn.replyBody.assign(serverText.begin(), serverText.end());
  EXPECT_EQ(conn.SendRequest(text, 201140, length, {}, code, reply, 1), 0);
  EXPECT_EQ(text, serverText);
  EXPECT_TRUE(reply.empty());
  EXPECT_EQ(length, 0);
  // This code yields a text and yet returns 1, so a caller cannot take a filled text as a sign of
  // failure.
  conn.replyCode = 210020;
  conn.replyBody.clear();
  EXPECT_EQ(conn.SendRequest(text, 201140, length, {}, code, reply, 1), 1);
  EXPECT_EQ(text, Gbk("没有空余的旁观位置。"));
}

// The major number decides before the minor: 0.9 is refused as a server still being updated
// although its minor is the higher one. A newer major is written out alone, as is a newer minor
// under the same major, so the caller can tell which part is behind. An accepted version leaves
// both outputs alone.
TEST_F(ConnectionTest, CheckVersionCases) {
  struct Case {
    int32_t major, minor;
    int result;
    const char* text;
    int outMajor, outMinor;
  };
  const Case cases[] = {
      {1, 1, 1, "", -1, -1},
      {2, 0, 0, "您的游戏程序太旧了,必须下载新的程序才能玩游戏。", 2, -1},
      {0, 9, 0, "服务正在更新中，请稍候再试。", -1, -1},
      {1, 9, 0, "您的游戏程序需要更新。", -1, 9},
      {1, 0, 0, "服务正在更新中，请稍候再试。", -1, -1},
  };
  for (const Case& c : cases) {
    conn.replyCode = 10;
    conn.replyBody = Words({c.major, c.minor});
    std::string text;
    // The -1 marks an output the check did not write; the expected columns use the same value.
    int major = -1, minor = -1;
    EXPECT_EQ(conn.CheckVersion(text, &major, &minor), c.result);
    EXPECT_EQ(text, Gbk(c.text));
    EXPECT_EQ(major, c.outMajor);
    EXPECT_EQ(minor, c.outMinor);
  }
  // Four bytes hold the major but no minor, so the reply is refused with the busy text even though
  // major 1 would match.
  conn.replyBody = Words({1});  // too short
  std::string text;
  EXPECT_EQ(conn.CheckVersion(text, nullptr, nullptr), 0);
  EXPECT_EQ(text, Gbk("服务器繁忙，请稍候再试。"));
}

TEST_F(ConnectionTest, EnteringDependsOnTheRoomAndTheReply) {
  std::string text;
  // This option adds a 136-byte extension to the plain 108-byte enter request, giving 244 bytes.
  app.options = 0x40;
  conn.replyCode = 210200;
  conn.replyBody.assign(100, 7);  // longer than the config buffer: cut, not overrun
  EXPECT_EQ(conn.EnterGameRoom(text), 1);
  EXPECT_EQ(Last().body.size(), 244u);
  EXPECT_EQ(Word(Last().body, 108), 1001);  // the extension starts with the own wire record
  EXPECT_EQ(app.enterResult, 0);
  EXPECT_EQ(app.config[63], 7);
  // A spectator enter whose entry count points past the body is dropped.
  app.options = 0x8;
  conn.replyCode = 210210;
  // The 1000 at +8 would place the game data at 60 + 1000 * 136 = 136060 in a 12-byte body. The
  // data is given up, but the enter itself still succeeds and reports its result.
  conn.replyBody = Words({0, 0, 1000});
  EXPECT_EQ(conn.EnterGameRoom(text), 1);
  EXPECT_EQ(app.enterResult, 1);
  conn.replyCode = 210087;
  EXPECT_EQ(conn.EnterGameRoom(text), 0);
  EXPECT_EQ(text, Gbk("进入游戏失败，请等待本局结果提交。"));
  app.hasOwn = false;
  // The earlier enters are still on record; clearing them lets the empty list prove that a missing
  // own record stops the request before it is sent.
  conn.sent.clear();
  EXPECT_EQ(conn.EnterGameRoom(text), 0);
  EXPECT_EQ(text, Gbk("对象不存在。"));
  EXPECT_TRUE(conn.sent.empty());
}

// The enter, match and silver-limit replies reach the application's hooks
// as records; one a byte short of its layout reaches none.
TEST_F(ConnectionTest, RepliesReachTheHooksAsRecords) {
  // The match start record is 328 bytes with the next rank's points at +296. The second match row
  // takes one byte off the end: the points are still there, yet the record is refused whole.
  std::vector<uint8_t> start(328, 0);
  const int32_t nextRank = 1500;
  std::memcpy(start.data() + 296, &nextRank, 4);
  struct Case {
    int32_t code;
    std::vector<uint8_t> body;
    std::vector<std::string> hooks;
  };
  const Case enter[] = {
      {210200, std::vector<uint8_t>(40, 1), {"65:40"}},
      {210210, {}, {"66"}},
      {210220, Words({1}), {"67"}},
  };
  for (const Case& c : enter) {
    // The log only grows, so it is emptied per row; otherwise an earlier row's hook would count
    // against this one.
    app.hooks.clear();
    conn.replyCode = c.code;
    conn.replyBody = c.body;
    std::string text;
    EXPECT_EQ(conn.EnterGameRoom(text), 1) << c.code;
    EXPECT_EQ(app.hooks, c.hooks) << c.code;
  }
  // A short body does not have one meaning for all codes. Match start at 327 bytes calls no hook,
  // while 210521 with 4 of its 8 bytes still calls the fee hook, with no fee. In each case the
  // enter returns 1.
  const Case match[] = {
      {210500, start, {"matchstart:1500"}},
      {210500, std::vector<uint8_t>(start.begin(), start.end() - 1), {}},
      {210521, Words({1, 500}), {"fee:1:500"}},
      {210521, Words({1}), {"fee:none"}},
      {210540, {}, {"late"}},
  };
  for (const Case& c : match) {
    app.hooks.clear();
    conn.replyCode = c.code;
    conn.replyBody = c.body;
    std::string text;
    EXPECT_EQ(conn.EnterMatchRoom(text), 1) << c.code;
    EXPECT_EQ(app.hooks, c.hooks) << c.code << " of " << c.body.size();
  }
  // The carried silver is at +8 and the limit at +12, so the 12-byte body ends just before the
  // limit and no hook runs. These codes are refusals: the request returns 0 whether or not the
  // figures could be read.
  const Case limits[] = {
      {210541, Words({0, 0, 300, 1000}), {"below:300:1000"}},
      {210542, Words({0, 0, 9000, 5000}), {"above:9000:5000"}},
      {210541, Words({0, 0, 300}), {}},
  };
  for (const Case& c : limits) {
    app.hooks.clear();
    conn.replyCode = c.code;
    conn.replyBody = c.body;
    EXPECT_EQ(conn.Request201165(), 0) << c.code;
    EXPECT_EQ(app.hooks, c.hooks) << c.code << " of " << c.body.size();
  }
}

// A spectator's enter reply: the seat entries come first (their count at +8,
// the entries at +60, 136 bytes each), the game data after them. Only a
// spectator that is not looking on reads the entries; otherwise the whole
// body is the game data.
TEST_F(ConnectionTest, ASpectatorsGameDataIsTakenFromBehindTheSeatEntries) {
  const std::string data = "GAMEDATA-after-the-entries";
  struct Case {
    uint32_t options;
    bool lookOn;
    int32_t count;
    size_t dataAt;  // where the game data starts in the body
  };
  // For two entries the data starts at 60 + 2 * 136 = 332, and for none at 60. A dataAt of 0 marks
  // the rows where the body is nothing but game data.
  const Case cases[] = {
      {0x8, false, 2, 60 + 2 * 136},
      {0x8, false, 0, 60},
      {0x8, true, 2, 0},
      {0x0, false, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.options) + (c.lookOn ? " look-on " : " ") + std::to_string(c.count));
    app.hasOwn = true;
    app.options = c.options;
    app.lookOn = c.lookOn;
    // The rows all deliver the same string, so one left from the row before would hide a failure
    // to copy.
    std::memset(app.info, 0, sizeof(app.info));
    // The 0x5A filler makes a wrong start visible: data taken from too early in the body would
    // begin with these bytes instead of the string.
    std::vector<uint8_t> body(60 + 136 * static_cast<size_t>(c.count), 0x5A);
    std::memcpy(&body[8], &c.count, 4);
    // The entries are dropped after the count was written into them, since the 60-byte head is
    // what makes the write at +8 valid.
    if (c.dataAt == 0) body.clear();
    body.insert(body.end(), data.begin(), data.end());
    conn.replyCode = 210210;
    conn.replyBody = body;
    std::string text;
    EXPECT_EQ(conn.EnterGameRoom(text), 1);
    EXPECT_EQ(app.enterResult, c.lookOn ? 0 : 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(app.info), data.size()), data);
  }
}

// LeaveTable answers the other way round from most operations: 0 means the player may go and 1
// that the table holds him, with the reply's figure quoted in the text. The rest checks how limit
// replies become texts and allowed amounts.
TEST_F(ConnectionTest, LeaveTableAndSafeBoxTexts) {
  std::string text;
  conn.replyCode = 10;
  EXPECT_EQ(conn.LeaveTable(text, 1001, 2), 0);  // the player may go
  conn.replyCode = 210085;
  conn.replyBody = Words({30});
  EXPECT_EQ(conn.LeaveTable(text, 1001, 2), 1);
  EXPECT_NE(text.find("30"), std::string::npos);
  struct Case {
    std::vector<uint8_t> body;
    const char* expected;
  };
  conn.replyCode = 60086;
  // The words are the amount used today and the daily limit. 5000 of 5000 leaves nothing and gives
  // the "until tomorrow" text; 1000 of 5000 below leaves 4000, which is quoted.
  conn.replyBody = Words({5000, 5000});
  EXPECT_EQ(conn.TakeSilver(text, 1, 1), 0);
  EXPECT_EQ(text, Gbk("系统限定每日划入【vonu】不能超过5000两，\r\n今天您已经超限，到明天才能划银。"));
  conn.replyBody = Words({1000, 5000});
  conn.TakeSilver(text, 1, 1);
  EXPECT_EQ(text, Gbk("系统限定每日划入【vonu】不能超过5000两，\r\n今天您最多还可以划入4000两。"));
  conn.replyCode = 60092;
  // On this refusal the deposit puts the allowed amount in place of the requested one: 900 - 100 =
  // 800 overwrites the 5000.
  conn.replyBody = Words({900, 100});
  int32_t amount = 5000, code = 0;
  EXPECT_EQ(conn.DepositSilver(text, amount, code), 0);
  EXPECT_EQ(amount, 800);
  // The server's figures far apart wrap rather than overflow.
  conn.replyBody = Words({INT32_MIN, 1});
  EXPECT_EQ(conn.DepositSilver(text, amount, code), 0);
  EXPECT_EQ(amount, INT32_MAX);
  conn.replyCode = 12345;
  conn.TakeSilver(text, 1, 1);
  EXPECT_EQ(text, Gbk("操作失败！"));
  // A limit reply too short for its figures quotes none: the plain failure text.
  for (int32_t shortCode : {60086, 60095, 60092}) {
    SCOPED_TRACE(shortCode);
    conn.replyCode = shortCode;
    conn.replyBody = Words({5000});
    // A value other than 0, so that the 0 expected below must have been written by the refused
    // deposit.
    amount = 1234;
    if (shortCode == 60092) {
      EXPECT_EQ(conn.DepositSilver(text, amount, code), 0);
      EXPECT_EQ(amount, 0);  // no allowed amount
    } else {
      EXPECT_EQ(conn.TakeSilver(text, 1, 1), 0);
    }
    EXPECT_EQ(text, Gbk("操作失败！"));
  }
  app.bank = false;
  conn.sent.clear();
  EXPECT_EQ(conn.TakeSilver(text, 1, 1), 0);
  EXPECT_TRUE(conn.sent.empty());
}

// The safe box, its protection code and the relief configuration come back
// as their records; a reply that ends before the words read is refused and
// leaves the caller's record as it was.
TEST_F(ConnectionTest, RecordRepliesAreReadThroughTheirLayouts) {
  std::string text;
  int32_t code = 0;
  conn.replyBody = Golden(32, {{0, 1001}, {4, 700}});
  SafeBoxRecord box;
  ASSERT_EQ(conn.OpenSafeBox(text, box), 1);
  EXPECT_EQ(box.balance, 700);
  conn.replyBody = Golden(24, {{0, 1001}, {4, 0x1234}});
  ProtectCodeRecord protect;
  ASSERT_EQ(conn.QuerySafeBoxCode(text, protect, code), 1);
  EXPECT_EQ(protect.challenge, 0x1234);
  // Seven bytes cut into the word at +4, which needs eight. Both the balance and the challenge are
  // read there, so the same body serves for both refusals.
  conn.replyBody.resize(7);
  SafeBoxRecord untouchedBox;
  EXPECT_EQ(conn.OpenSafeBox(text, untouchedBox), 0);
  EXPECT_EQ(untouchedBox.balance, 0);
  ProtectCodeRecord untouchedCode;
  EXPECT_EQ(conn.QuerySafeBoxCode(text, untouchedCode, code), 0);
  EXPECT_EQ(untouchedCode.challenge, 0);

  conn.replyBody = Golden(124, {{4, 3}, {64, 1000}, {68, 2000}, {72, 1}, {80, 500}});
  ReliefConfig relief;
  ASSERT_EQ(conn.QueryReliefConfig(text, 6, relief), 1);
  EXPECT_EQ(relief.value, 3);
  EXPECT_EQ(relief.opensAt, 1000);
  EXPECT_EQ(relief.closesAt, 2000);
  EXPECT_EQ(relief.active, 1);
  EXPECT_EQ(relief.threshold, 500);
  // The last word read is the threshold at +80, so 84 bytes are enough and the 40 behind them may
  // be missing. At 83 the reply is refused, and even the earlier fields that did arrive are not
  // stored.
  conn.replyBody.resize(84);
  ASSERT_EQ(conn.QueryReliefConfig(text, 6, relief), 1);
  EXPECT_EQ(relief.threshold, 500);
  conn.replyBody.resize(83);
  ReliefConfig untouched;
  EXPECT_EQ(conn.QueryReliefConfig(text, 6, untouched), 0);
  EXPECT_EQ(untouched.active, 0);
  EXPECT_EQ(untouched.threshold, 0);
}

// The arguments are tested first, while the player is not looking on, so those refusals cannot
// come from the look-on state. ClaimRelief takes 0 or 1 as its last input and refuses 2; the
// silver claim refuses a negative amount.
TEST_F(ConnectionTest, RefusalsThatSendNothing) {
  std::string text;
  int32_t result = 5;
  conn.sent.clear();
  EXPECT_EQ(conn.ClaimRelief(text, 1, 2, result), 0);
  EXPECT_EQ(conn.ClaimSilverReward(text, -1), 0);
  EXPECT_EQ(conn.Request201302(text), 0);  // room option bits 1 and 7 are clear
  app.lookOn = true;
  EXPECT_EQ(conn.ChangeTable(text), 0);
  SafeBoxRecord box;
  EXPECT_EQ(conn.OpenSafeBox(text, box), 0);
  EXPECT_TRUE(conn.sent.empty());
  app.lookOn = false;
  // This refusal comes from the server, after the request was sent, and is also shown to the
  // player as a line in the chat.
  conn.replyCode = 210550;
  EXPECT_EQ(conn.ChangeTable(text), 0);
  ASSERT_EQ(app.chat.size(), 1u);
  EXPECT_EQ(app.chat[0], Gbk(" <z=qz系统通知> <c=255>您的换桌操作过于频繁，请稍等片刻!\r\n"));
}

TEST_F(ConnectionTest, ResponseStatisticsAreCappedAndReset) {
  // A request answered after 70 real seconds, while the program clock ran
  // four times as far.
  struct SlowChannel : ScriptedConnection {
    using ScriptedConnection::ScriptedConnection;
    plat::FakeClock* program = nullptr;
    plat::FakeClock real{7};
    bool SendAndWait(const RequestOptions& o, const MessageRecord& rq, MessageRecord& rp, bool& t,
                     uint32_t ms) override {
      // Both clocks move inside the wait, between the connection's readings before and after it,
      // so the time counts as part of the round trip.
      real.Advance(70000);
      program->Advance(280000);
      return ScriptedConnection::SendAndWait(o, rq, rp, t, ms);
    }
  } slow(&app);
  // Has to be set before the first request, since the wait advances the clock through this
  // pointer.
  slow.program = &stopped.clock;
  slow.SetRoundTripClock(&slow.real);
  slow.FetchTableData();
  // The running totals keep the full 70000 ms. The 60000 cap is applied when the report body is
  // built, to the total and to the largest value alike.
  EXPECT_EQ(slow.StatTotalMs(), 70000u);
  EXPECT_EQ(slow.StatLargestMs(), 70000u);
  EXPECT_EQ(slow.StatCount(), 1u);
  slow.SendResponseStats();
  EXPECT_EQ(Word(slow.sent.back().body, 4), 60000);
  EXPECT_EQ(Word(slow.sent.back().body, 8), 60000);
  // Sending the report empties the statistics, and the report, which waits for no reply, does not
  // count as a request itself.
  EXPECT_EQ(slow.StatCount(), 0u);
}

}  // namespace

// The same operations through a real connection to the table server: the
// bodies the server records are the bytes the operations built, and the
// reply-wanted flag on the wire is the operation's wait flag.
#include "tests/support/loopback_wire.h"

namespace {

TEST(ConnectionOnTheWire, TheServerRecordsTheBodiesTheOperationsBuild) {
  // The failure report's tick is the same in both sends.
  StoppedClock stopped;
  wiretest::LoopbackWire wire;
  ASSERT_NO_FATAL_FAILURE(wire.MakeServer("wirekeys"));

  std::string text;
  int32_t i32 = 0;
  SafeBoxRecord box;
  ProtectCodeRecord protect;
  ReliefConfig relief;
  // Each operation runs on both connections, so it must build the same body twice. That is why the
  // deposit assigns i32 = 300 inside its lambda: the first run may change it.
  const wiretest::Ops<GameServerConnection> ops = {
      // First, while neither connection has timed a request yet.
      {201020, [&](GameServerConnection& c) { c.SendResponseStats(); }},
      {201130, [&](GameServerConnection& c) { c.QueryGameRunning(); }},
      {201140, [&](GameServerConnection& c) { c.FetchTableData(); }},
      {201303, [&](GameServerConnection& c) { c.ClaimSilverReward(text, 500); }},
      {201160, [&](GameServerConnection& c) { c.SendRoundReady(text); }},
      {201120, [&](GameServerConnection& c) { c.ReportPlayerQuit(77, 3); }},
      {201125, [&](GameServerConnection& c) { c.LeaveTable(text, 1001, 2); }},
      {201211, [&](GameServerConnection& c) { c.SendChat("hi there"); }},
      {201200, [&](GameServerConnection& c) { c.CallPlayer(77); }},
      {201162, [&](GameServerConnection& c) { c.ReportNotifyFailure(222170, nullptr, 40); }},
      {201212, [&](GameServerConnection& c) { c.SendExitRequest("why"); }},
      {229560, [&](GameServerConnection& c) { c.SetLookOnAllowed(3, 4); }},
      {214102, [&](GameServerConnection& c) { c.Request214102(); }},
      {201300, [&](GameServerConnection& c) { c.ChangeTable(text); }},
      {200040, [&](GameServerConnection& c) { c.OpenSafeBox(text, box); }},
      {200042, [&](GameServerConnection& c) { c.DepositSilver(text, i32 = 300, i32); }},
      {200041, [&](GameServerConnection& c) { c.TakeSilver(text, 400, 1234); }},
      {214010, [&](GameServerConnection& c) { c.QueryReliefConfig(text, 6, relief); }},
      {214001, [&](GameServerConnection& c) { c.ClaimRelief2(text, 7, 0, i32); }},
      {200110, [&](GameServerConnection& c) { c.EnterGameRoom(text); }},
  };
  // Every operation in the list gets an answer registered before the connection is made, so those
  // that wait have a reply to return with.
  for (const auto& [id, op] : ops) wire.server->Answer(id, tsv::Answer{});

  FakeApp app;
  // Both connections share one application, so a difference between their bodies comes from the
  // connection and not from the identity values.
  ScriptedConnection scripted(&app);
  GameServerConnection real(&app, &wire.keys);
  // A fatal assertion inside a helper ends just the helper; this wrapper ends the test as well, so
  // nothing is sent over a connection that was never made.
  ASSERT_NO_FATAL_FAILURE(wire.Connect(real));
  wiretest::ExpectSameRequests(*wire.server, real, scripted, ops);
  wire.Finish(real);
}

// With the program clock running 16 times the real one (the test aid for
// long unattended runs), a request the server answers after 120 ms counts
// as the real round trip: at least the server's wait, and no longer than
// the real time the request took; the report carries it.
TEST(ConnectionOnTheWire, UnderAFastClockTheStatisticsHoldTheRealRoundTrip) {
  constexpr int kRate = 16;
  constexpr uint32_t kServerWaitMs = 120;
  plat::SystemClock fast(kRate);
  plat::SetClock(&fast);
  wiretest::LoopbackWire wire;
  ASSERT_NO_FATAL_FAILURE(wire.MakeServer("fastclock"));
  tsv::Answer slow;
  slow.delayMs = kServerWaitMs;
  wire.server->Answer(201140, slow);
  wire.server->Answer(201020, tsv::Answer{});
  FakeApp app;
  GameServerConnection real(&app, &wire.keys);
  ASSERT_NO_FATAL_FAILURE(wire.Connect(real));

  // Read before the request and again after it, so this span encloses the round trip and can serve
  // as its upper bound.
  const uint32_t before = plat::TickCount();
  real.FetchTableData();
  const uint32_t programMs = plat::Elapsed(plat::TickCount(), before);
  ASSERT_EQ(real.StatCount(), 1u);
  const uint32_t roundTrip = real.StatTotalMs();
  EXPECT_GE(roundTrip, kServerWaitMs);
  // (a millisecond either side for the two clocks' rounding)
  EXPECT_LE(roundTrip, programMs / kRate + 2) << "the program clock read " << programMs << " ms";
  EXPECT_EQ(real.StatLargestMs(), roundTrip);

  ASSERT_EQ(real.SendResponseStats(), 1);
  // The report does not wait for a reply, so it may still be on its way when the call returns. The
  // server's list is read once it has seen both the fetch and the report.
  ASSERT_TRUE(testenv::WaitUntil([&] { return wire.server->RequestsSeen() >= 2; }));
  const std::vector<tsv::Request> seen = wire.server->Requests();
  ASSERT_EQ(seen.back().id, 201020);
  const std::vector<uint8_t> report(seen.back().body.begin(), seen.back().body.end());
  // The round trip is far below the 60000 cap, so the report carries it unchanged, and with a
  // single request the total and the largest value are equal.
  EXPECT_EQ(Word(report, 4), static_cast<int32_t>(roundTrip));
  EXPECT_EQ(Word(report, 8), static_cast<int32_t>(roundTrip));
  wire.Finish(real);
  plat::SetClock(nullptr);
}

}  // namespace
