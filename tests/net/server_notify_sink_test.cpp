/*
 * Feeds a notification sink hand-built message bodies by numeric code and checks what comes out on
 * the application side. One double stands in for both the application and the frame view. It logs
 * calls as strings in append-only lists and keeps a small real seat table that the sink reads and
 * changes. The table-driven tests clear the lists they compare, send one body and compare exact
 * contents, so order and unexpected calls count as well. Many cases repeat a body cut one byte
 * short to pin the minimum length the sink accepts.
 */
#include "net/server_notify_sink.h"

#include <gtest/gtest.h>

#include <array>
#include <algorithm>
#include <cstring>
#include <functional>
#include <map>

#include "platform/text.h"
#include "tests/support/golden_body.h"
#include "tests/support/recording_app.h"

namespace {

// Expected texts are written as UTF-8 literals in this source, but the sink's texts are compared
// in GBK, so literals with Chinese characters go through here before a comparison.
std::string Gbk(const char* utf8) { return plat::Utf8ToGbk(utf8); }

// One board as the sink asked for it. The two ways of showing a board share this record, so what
// text and picture hold depends on the call that filled it.
struct Board {
  std::string text;
  int seconds;
  uint32_t flags;
  std::string picture;
};

// Records everything the sink does to the application and the views.
class RecordingApp : public testsupport::RecordingApp, public FrameViewOps {
 public:
  // The seats array has no initializer, so it is zeroed before use; a userId of 0 is what marks a
  // seat as free. Two Seat calls then leave the player count at 2. Player 7 is the local user, and
  // player 8 has a nickname containing markup so that the tests can see whether names get escaped.
  RecordingApp() {
    for (auto& s : seats) std::memset(&s, 0, sizeof(s));
    Seat(1, 7, "me");
    Seat(2, 8, "<c=255>bob");
  }
  // Overwrites the whole record and raises the count without looking at who sat there, so seating
  // somebody on an occupied chair would count twice.
  void Seat(int chair, int32_t id, const char* nick) {
    PLAYER_RECORD& r = seats[chair];
    std::memset(&r, 0, sizeof(r));
    r.userId = id;
    r.chair = chair;
    // Must equal what GetTableNo returns: the sink applies a leave only when the record, the body
    // and the table agree, as the sit and leave test shows.
    r.tableNumber = 5;
    plat::SetFieldText(r.nickname, sizeof(r.nickname), nick);
    ++players;
  }
  // Identity.
  int32_t GetUserId() const override { return 7; }
  int32_t GetRoomId() const override { return 1; }
  int32_t GetTableNo() const override { return 5; }
  int32_t GetChairNo() const override { return 1; }
  int32_t GetGameId() const override { return 9; }
  bool IsLookOn() const override { return lookOn; }
  std::string GetGameName() const override { return "vonu"; }
  std::string GetMachineId() const override { return "m"; }
  // Id 0 is rejected inside the loop because free seats hold userId 0; otherwise a lookup of 0
  // would return the first empty seat. When an id sits on two chairs, the lower chair wins.
  const PLAYER_RECORD* FindUserRecord(int32_t id) const override {
    for (const auto& s : seats)
      if (id != 0 && s.userId == id) return &s;
    return nullptr;
  }
  // The cast is sound because this method is non-const and the record lies in the object's own
  // seats array. The sink's writes through the pointer therefore show up directly in seats.
  PLAYER_RECORD* FindUserRecordMutable(int32_t id) override { return const_cast<PLAYER_RECORD*>(FindUserRecord(id)); }
  // Returns null for an id that a test did not put in matchPlayers, which lets a ranking contain
  // players without a kept record.
  MATCH_PLAYER_RECORD* FindMatchPlayerMutable(int32_t id) override {
    auto it = matchPlayers.find(id);
    return it == matchPlayers.end() ? nullptr : &it->second;
  }
  std::string GetUserName(int32_t id) const override {
    const PLAYER_RECORD* r = FindUserRecord(id);
    return r ? r->Nickname() : "";
  }
  std::string GetUserDisplayName(int32_t id) const override { return GetUserName(id); }
  std::string GetSeatDisplayName(int chair) const override { return seats[chair].Nickname(); }
  int GetUserChair(int32_t id) const override { return -1; }
  // Seats.
  bool IsEntered() const override { return entered; }
  uint32_t GetRoomOptions() const override { return options; }
  int GetChairCount() const override { return 4; }
  // Bounded by the eight records of the seats array, not by the 4 that GetChairCount reports.
  // Chair 5, for example, is a valid free seat here, while chair 8 gives false, and null from
  // SeatRecord.
  bool IsSeatOccupied(int chair) const override { return chair >= 0 && chair < 8 && seats[chair].userId != 0; }
  PLAYER_RECORD* SeatRecord(int chair) override { return chair >= 0 && chair < 8 ? &seats[chair] : nullptr; }
  int GetPlayerCount() const override { return players; }
  void SetPlayerCount(int n) override { players = n; }
  // Does the real conversion instead of logging a hook, so the seat tests can check the fields
  // that end up in seats.
  void PlayerRecordFromWire(PLAYER_RECORD& r, const WirePlayerForm& wire) const override { FillPlayerRecord(r, wire); }
  void SetSeatsFromTable(const table_layout::LookOnSeats&) override { Hook("SetSeatsFromTable"); }
  void SetSeatNames(const table_layout::SeatNames&) override { Hook("SetSeatNames"); }
  void SetMatchTable(const table_layout::MatchTableUpdate&) override { Hook("SetMatchTable"); }
  void SetSeatsFromList(const table_layout::SeatListUpdate&) override { Hook("SetSeatsFromList"); }
  void UpdatePlayerAfterRound(const table_layout::AfterRound&) override { Hook("UpdatePlayerAfterRound"); }
  void SetPlayerSilver(const table_layout::SilverChange&) override { Hook("SetPlayerSilver"); }
  void SetPlayerPoints(const table_layout::WealthValue&) override { Hook("SetPlayerPoints"); }
  void UpdatePlayerWealth(const table_layout::WealthUpdate&) override { Hook("UpdatePlayerWealth"); }
  void UpdatePlayerWealthHooked(const table_layout::WealthUpdate&) override { Hook("UpdatePlayerWealthHooked"); }
  int SetPlayerCharacter(const table_layout::PlayerChange&) override { return Hook("SetPlayerCharacter"); }
  int SetPlayerFlagBit0(const table_layout::PlayerChange&) override { return Hook("SetPlayerFlagBit0"); }
  void SetEntered() override { Hook("SetEntered"); }
  // Copies the bytes so that a test can inspect them after the sink's call has returned, and puts
  // the length in the hook so that table cases can check the size without looking at the buffer.
  void StoreRanking(const uint8_t* b, size_t n) override {
    ranking.assign(b, b + n);
    Hook("StoreRanking:" + std::to_string(n));
  }
  int SortRanking() override { return Hook("SortRanking"); }
  void SetMatchState(int32_t s) override { Hook("MatchState:" + std::to_string(s)); }
  void SetAdvertText(const std::string& t) override { Hook("Advert:" + t); }
  void ResetExitRequestTime() override { Hook("ResetExitRequestTime"); }
  // Boards and windows.
  bool HasMainWindow() const override { return true; }
  void ShowMessageBoard(const std::string& text, int seconds, uint32_t flags, const std::string& pic) override {
    boards.push_back({text, seconds, flags, pic});
  }
  // Packs the extra arguments into the fields of Board: text and link joined by a bar, the two
  // button captions joined by a slash in picture. The unnamed arguments are dropped and cannot be
  // checked.
  void ShowMessageBoardEx(const std::string& text, const std::string& link, int, int seconds, uint32_t flags,
                          const std::string&, const std::string& ok, const std::string& cancel) override {
    boards.push_back({text + "|" + link, seconds, flags, ok + "/" + cancel});
  }
  void ShowSystemMessageBox(const std::string& t) override { Hook("MessageBox:" + t); }
  // Logs HideWait whatever the arguments are, so the log does not tell a call that passes a text
  // from one that passes null.
  void ShowWaitText(const std::string*, int) override { Hook("HideWait"); }
  void ClearAutoClose() override { Hook("ClearAutoClose"); }
  void CloseConnection() override { Hook("CloseConnection"); }
  void DisconnectServer() override { Hook("Disconnect"); }
  uint32_t GetMainWindow() const override { return 77; }
  bool PostToHall(uint32_t m, intptr_t w, intptr_t l) override {
    return Hook("PostToHall:" + std::to_string(m) + "," + std::to_string(w) + "," + std::to_string(l));
  }
  void AppendChatLine(const std::string& line) override { chat.push_back(line); }
  // Records the event, lets the test look at it, and only then releases memory. The observer has
  // to run first because the advert text is deleted right after it. That delete[] also fixes the
  // ownership rule: the sink must pass an array made with new[] and must not touch it after
  // sending.
  bool SendViewEvent(AppView v, int32_t id, intptr_t p1, intptr_t p2) override {
    // Indexed by the numeric value of AppView, so the order here has to follow the enumerators.
    const char* names[] = {"side", "table", "root"};
    events.push_back(std::string(names[static_cast<int>(v)]) + ":" + std::to_string(id));
    if (viewed) viewed(MakeEvent(0, id, p1, p2));
    if (id == AdvertTextRelay::kId) delete[] reinterpret_cast<char*>(p1);  // the view frees the copy
    return true;
  }
  // What a view sees of each event, while the sink's call lasts.
  std::function<void(const EventRecord&)> viewed;
  // Because the view is this same object, application calls and root view calls land in one hooks
  // list and their relative order can be checked, as in MatchState:600 before Root.QueueMatchEnd.
  FrameViewOps* GetFrameView() override { return this; }
  // The root view.
  void PlaySound(const std::string& name) override { Hook("Sound:" + name); }
  void OnLeaveRequest(const table_layout::LeaveRequest& r) override {
    Hook("Root.OnLeaveRequest:" + std::to_string(r.userId) + ":" + r.reason);
  }
  void OnPlayerUpdated(const PLAYER_RECORD&) override { Hook("Root.OnPlayerUpdated"); }
  void OnTableData() override { Hook("Root.OnTableData"); }
  void ShowEliminationRound() override { Hook("Root.ShowEliminationRound"); }
  void OnMatchBegin() override { Hook("Root.OnMatchBegin"); }
  void ShowTablesPlaying(const table_layout::MatchTablesRecord& r) override {
    Hook("Root.ShowTablesPlaying:" + std::to_string(r.tables) + ":" + std::to_string(r.places) + ":" + r.text);
  }
  void ShowPlayer(const table_layout::MatchPlayerCard& c) override {
    Hook("Root.ShowPlayer:" + std::to_string(c.userId) + ":" + c.name);
  }
  void QueueMatchEnd(const table_layout::MatchEndRecord&) override { Hook("Root.QueueMatchEnd"); }
  void QueueMatchResult(const table_layout::MatchResultRecord& r) override {
    Hook("Root.QueueMatchResult:" + std::to_string(r.userId) + ":" + std::to_string(r.place) + ":" + r.awardText);
  }
  void ShowSystemCancel() override { Hook("Root.ShowSystemCancel"); }
  void OnSignUpSucceeded() override { Hook("Root.OnSignUpSucceeded"); }
  void OnWithdrawn() override { Hook("Root.OnWithdrawn"); }
  void ShowSystemBoard(const std::string& text, uint32_t, int) override { Hook("Root.SystemBoard:" + text); }
  void OnPlayerSeated(const PLAYER_RECORD& r) override { Hook("Root.OnPlayerSeated:" + std::to_string(r.userId)); }
  void OnPlayerLeft(const PLAYER_RECORD& r) override { Hook("Root.OnPlayerLeft:" + std::to_string(r.userId)); }
  void RelayEvent20() override { Hook("Root.RelayEvent20"); }

  // The constant true becomes 1 in the hooks that return int, so SetPlayerCharacter,
  // SetPlayerFlagBit0 and SortRanking report a nonzero result to the sink.
  bool Hook(const std::string& h) {
    hooks.push_back(h);
    return true;
  }
  std::array<PLAYER_RECORD, 8> seats;
  int players = 0;
  // Plain switches that a test sets to change what the sink is told; entered and options together
  // decide whether seat changes still apply.
  bool lookOn = false, entered = false;
  uint32_t options = 0;
  std::vector<std::string> hooks, chat, events;
  std::vector<Board> boards;
  std::vector<uint8_t> ranking;
  std::map<int32_t, MATCH_PLAYER_RECORD> matchPlayers;
};

// Builds a zeroed body and writes 32-bit words at byte offsets. A word that would not fit entirely
// is silently left out, which lets one word list serve several sizes: with size 12, a word at 8 is
// kept and a word at 12 is dropped.
std::vector<uint8_t> Body(size_t size, std::initializer_list<std::pair<size_t, int32_t>> words = {}) {
  std::vector<uint8_t> b(size, 0);
  for (auto [at, v] : words)
    if (at + 4 <= b.size()) std::memcpy(b.data() + at, &v, 4);
  return b;
}
// Writes no terminator and does not check the size, so the caller must leave room. The terminator
// comes from the zeros already in the body: "no" at offset 16 of 20 bytes leaves two of them.
void PutText(std::vector<uint8_t>& b, size_t at, const std::string& t) { std::memcpy(b.data() + at, t.data(), t.size()); }

// The member order matters: app is built before the sink that receives its address and destroyed
// after it. The framework creates a new fixture for each test, so seats, counts and lists start
// from the constructor's state.
class SinkTest : public ::testing::Test {
 protected:
  RecordingApp app;
  ServerNotifySink sink{&app};
  void Send(int32_t code, const std::vector<uint8_t>& b) { sink.Dispatch(code, b.data(), b.size()); }
};

// Runs one body per row and compares both lists whole, so an empty list asserts that nothing of
// that kind happened. Chat lines and boards are not looked at here; the tests further down cover
// them.
TEST_F(SinkTest, RelaysAndHooksByCode) {
  struct Case {
    int32_t code;
    std::vector<uint8_t> body;
    std::vector<std::string> events, hooks;
  };
  // Event order is part of the expectation: 211900 goes to side and then table, 214100 to table
  // and then side. Values in hooks can be traced to the body or the double: StoreRanking:88 is a
  // 24-byte header plus one 64-byte entry, and in PostToHall 77 is the double's main window and 99
  // the id sent at offset 0.
  const Case cases[] = {
      {201210, Body(48), {"side:80000058"}, {}},
      {211200, Body(36), {"side:80000059"}, {}},
      {211900, Body(68), {"side:80000061", "table:80000061"}, {}},
      {211920, Body(8), {"table:80000063"}, {}},
      {214100, Body(40), {"table:80000066", "side:80000066"}, {}},
      {214101, Body(24), {"table:80000067", "side:80000067"}, {}},
      {214102, Body(48), {"table:80000068", "side:80000068"}, {}},
      {214100, Body(39), {}, {}},  // the lottery's notices one byte short
      {214101, Body(23), {}, {}},
      {214102, Body(47), {}, {}},
      {214103, Body(52), {"table:80000069", "side:80000069"}, {}},
      {60031, Body(16), {"table:80000070", "side:80000070"}, {}},
      {214110, Body(36), {"table:80000071", "side:80000071"}, {}},
      {211242, Body(12, {{8, 3}}), {"table:80000028", "side:80000028"}, {}},
      {211430, Body(12), {"table:80000064", "side:80000064"}, {"SetPlayerCharacter"}},
      {211440, Body(12), {"table:80000065", "side:80000065"}, {"SetPlayerFlagBit0"}},
      {211190, Body(40), {"side:80000026"}, {"MatchState:600", "Root.QueueMatchEnd"}},
      {211190, Body(39), {}, {}},  // the match's end one byte short: nothing changes
      {211910, Body(416), {}, {"SetSeatNames"}},
      {211510, Body(64), {}, {"UpdatePlayerAfterRound"}},
      {211600, Body(24), {}, {"SetPlayerSilver"}},
      {211600, Body(20), {}, {"SetPlayerSilver"}},  // without the base silver
      {211600, Body(19), {}, {}},
      {211601, Body(20), {}, {"SetPlayerPoints"}},
      {211930, Body(116), {}, {"UpdatePlayerWealth"}},
      {211931, Body(156), {}, {"UpdatePlayerWealthHooked"}},
      {211700, Body(68), {}, {"SetSeatsFromList", "Root.RelayEvent20"}},
      {211150, Body(244), {}, {"SetMatchTable", "Root.ShowEliminationRound", "SetEntered"}},
      {211028, Body(64, {{8, 0}}), {}, {"SetSeatsFromTable", "Root.OnTableData"}},
      {211000, Body(0), {}, {"ClearAutoClose", "HideWait", "CloseConnection"}},
      {201212, Body(20, {{0, 8}}), {}, {"Root.OnLeaveRequest:8:"}},
      {211020, Body(4, {{0, 8}}), {}, {"Root.OnPlayerUpdated"}},
      {211025, Body(4, {{0, 99}}), {}, {"PostToHall:37127,77,99"}},
      {211199, Body(4), {}, {"MatchState:500", "Root.OnMatchBegin"}},
      {211220, Body(28, {{20, 3}, {24, 2}}), {}, {"Root.ShowTablesPlaying:3:2:"}},
      {211241, Body(160, {{0, 8}}), {}, {"Root.ShowPlayer:8:"}},
      {211191, Golden(224, {{12, 8}, {20, 2}}, {{44, "cup"}}), {}, {"Root.QueueMatchResult:8:2:cup"}},
      {211191, Body(223), {}, {}},
      {211201, Body(4), {}, {"Root.ShowSystemCancel"}},
      {211203, Body(4), {}, {"Root.OnSignUpSucceeded"}},
      {211204, Body(4), {}, {"Root.OnWithdrawn"}},
      {211170, Body(24 + 64, {{4, 1}}), {}, {"StoreRanking:88", "SortRanking"}},
      {211202, Body(4), {}, {}},
      {999999, Body(4), {}, {}},
  };
  for (const Case& c : cases) {
    // The lists only grow, so without clearing them a row would also see the calls of the rows
    // before it.
    app.events.clear();
    app.hooks.clear();
    Send(c.code, c.body);
    EXPECT_EQ(app.events, c.events) << c.code;
    EXPECT_EQ(app.hooks, c.hooks) << c.code;
  }
}

// The root view's hooks take the records the sink decoded; a body one byte
// short of its layout's fixed part reaches no hook.
TEST_F(SinkTest, RootHooksTakeDecodedRecordsAndRefuseShortBodies) {
  struct Case {
    int32_t code;
    size_t fixed;  // the layout's fixed part
    std::vector<uint8_t> body;
    std::string hook;
  };
  // Takes the body by value and appends the text with its terminator after the fixed part, the
  // place where these layouts carry their variable text.
  auto withText = [](std::vector<uint8_t> b, const std::string& t) {
    b.insert(b.end(), t.begin(), t.end());
    b.push_back(0);
    return b;
  };
  std::vector<uint8_t> card = Body(160, {{0, 55}, {72, 40}});
  PutText(card, 20, "abc");
  const Case cases[] = {
      {201212, 20, withText(Body(20, {{0, 8}}), "home"), "Root.OnLeaveRequest:8:home"},
      {211220, 28, withText(Body(28, {{20, 4}, {24, 1}}), "wait"), "Root.ShowTablesPlaying:4:1:wait"},
      {211241, 160, card, "Root.ShowPlayer:55:abc"},
  };
  for (const Case& c : cases) {
    app.hooks.clear();
    Send(c.code, c.body);
    EXPECT_EQ(app.hooks, std::vector<std::string>{c.hook}) << c.code;
    app.hooks.clear();
    // Cuts to one byte less than the fixed part, which removes the trailing text too. For 201212
    // the full body is 20 + 5 = 25 bytes and the second send has 19.
    Send(c.code, std::vector<uint8_t>(c.body.begin(), c.body.begin() + static_cast<ptrdiff_t>(c.fixed - 1)));
    EXPECT_TRUE(app.hooks.empty()) << c.code;
  }
}

// The notices the views take come as the records of their bodies, lent
// for the call: each view sees the fields at their places, and a body one
// byte short of its layout's fixed part reaches no view.
TEST_F(SinkTest, NoticesReachTheViewsAsTheRecordsOfTheirBodies) {
  std::vector<std::string> seen;
  // Turns each event into a string during the sink's call, since the records are only lent for
  // that long. Param1 is asked before the id is compared, so a branch needs both a matching id and
  // a non-null record. An event that matches no branch is stored as an empty string, which then
  // fails the comparison.
  app.viewed = [&](const EventRecord& r) {
    std::string what;
    if (const auto* c = PlayerChatRelay::Param1(r); r.messageId == PlayerChatRelay::kId && c)
      what = "chat:" + std::to_string(c->senderId) + ":" + c->text;
    if (const auto* c = ChatMessageRelay::Param1(r); r.messageId == ChatMessageRelay::kId && c)
      what = "line:" + std::to_string(c->senderId) + ":" + std::to_string(c->type) + ":" + c->text;
    // Reads the last of the eight entries in both arrays to catch a shifted or shortened layout.
    // The test body has 18 at offset 32 for the id and 40 at offset 64 for the points, and 64 + 4
    // is exactly the 68 bytes of the fixed part.
    if (const auto* a = AmuletSkillRelay::Param1(r); r.messageId == AmuletSkillRelay::kId && a)
      what = "amulet:" + std::to_string(a->flags) + ":" + std::to_string(a->userIds.at(7)) + ":" +
             std::to_string(a->points.at(7));
    if (const auto* t = TableNoticeRelay::Param1(r); r.messageId == TableNoticeRelay::kId && t)
      what = "table:" + t->text;
    if (const auto* c = CharacterChangeRelay::Param1(r); r.messageId == CharacterChangeRelay::kId && c)
      what = "character:" + std::to_string(c->userId) + ":" + std::to_string(c->value);
    if (const auto* c = MemberFlagRelay::Param1(r); r.messageId == MemberFlagRelay::kId && c)
      what = "member:" + std::to_string(c->userId) + ":" + std::to_string(c->value);
    if (const auto* b = LotteryBroadcastRelay::Param1(r); r.messageId == LotteryBroadcastRelay::kId && b)
      what = "broadcast:" + std::to_string(b->kind) + ":" + b->sender + ":" + b->message;
    if (const auto* e = ServerErrorTextRelay::Param1(r); r.messageId == ServerErrorTextRelay::kId && e)
      what = "error:" + e->text;
    if (const auto* t = TaskAwardRelay::Param1(r); r.messageId == TaskAwardRelay::kId && t)
      what = "task:" + t->text + ":" + std::to_string(t->status);
    // These notices travel in the first parameter alone, so the second has to stay zero.
    EXPECT_EQ(r.param2, 0) << r.messageId;
    seen.push_back(what);
  };
  auto texts = [](std::vector<uint8_t> b, std::initializer_list<std::pair<size_t, std::string>> at) {
    for (const auto& [offset, t] : at) PutText(b, offset, t);
    return b;
  };
  struct Case {
    int32_t code;
    size_t fixed;  // the layout's fixed part
    std::vector<uint8_t> body;
    std::vector<std::string> seen;
  };
  // A string listed twice means that two views receive the notice. Some bodies also carry a word
  // that must not be mistaken for the value: 211430 has 2 at offset 4 and 6 at offset 8, and the
  // expected result is character:8:6.
  const Case cases[] = {
      {201210, 48, texts(Body(54, {{0, 8}}), {{48, "hello"}}), {"chat:8:hello"}},
      {211200, 36, texts(Body(42, {{0, 8}, {8, 2}}), {{36, "line"}}), {"line:8:2:line"}},
      {211900, 68, Body(68, {{0, 1}, {32, 18}, {64, 40}}), {"amulet:1:18:40", "amulet:1:18:40"}},
      {211920, 0, texts(Body(40), {{32, "code"}}), {"table:code"}},
      {211430, 12, Body(12, {{0, 8}, {4, 2}, {8, 6}}), {"character:8:6", "character:8:6"}},
      {211440, 12, Body(12, {{0, 8}, {4, 2}, {8, 1}}), {"member:8:1", "member:8:1"}},
      {214103, 52, texts(Body(60, {{16, 1}}), {{20, "hall"}, {52, "win"}}), {"broadcast:1:hall:win", "broadcast:1:hall:win"}},
      {60031, 16, texts(Body(24), {{16, "busy"}}), {"error:busy", "error:busy"}},
      {214110, 36, texts(Body(36, {{32, 0}}), {{8, "late"}}), {"task:late:0", "task:late:0"}},
  };
  for (const Case& c : cases) {
    seen.clear();
    Send(c.code, c.body);
    EXPECT_EQ(seen, c.seen) << c.code;
    // A fixed size of 0 means there is no shorter body to try; going on would form an end iterator
    // one before the start of the body.
    if (c.fixed == 0) continue;
    seen.clear();
    Send(c.code, std::vector<uint8_t>(c.body.begin(), c.body.begin() + static_cast<long>(c.fixed) - 1));
    EXPECT_TRUE(seen.empty()) << c.code;
  }
}

TEST_F(SinkTest, BoardsAndTheirTexts) {
  struct Case {
    int32_t code;
    std::vector<uint8_t> body;
    const char* text;
    int seconds;
  };
  // Relies on Body dropping words that do not fit. Size 4 carries only player 8, size 12 adds the
  // 40 at offset 8, and size 16 adds the 50 at offset 12, which are the round limits quoted in the
  // texts for 211136 and 211134.
  auto named = [](int32_t code, size_t size) { return Body(size, {{0, 8}, {8, 40}, {12, 50}}); };
  // Times are packed as hour * 100 + minute: 830 at offset 28 is printed as 8 hours 30 minutes and
  // 1200 at offset 60 as 12 hours 00 minutes, with the minutes padded to two digits.
  std::vector<uint8_t> hours = Body(64, {{8, 1}, {28, 830}, {60, 1200}});
  std::vector<uint8_t> message = Body(20);
  PutText(message, 8, Gbk("维护"));
  std::vector<uint8_t> idle = Body(12, {{0, 7}, {4, 1}, {8, 3}});
  // Player 8's nickname starts with a colour tag, and the expected texts show the escaping rule: a
  // # goes before both < and >, so <c=255> turns into #<c=255#> and is displayed literally.
  const Case cases[] = {
      {211120, Body(0), "有玩家未入座，游戏结束。", 5},
      // Names on boards are escaped: the board's text is markup.
      {211110, named(211110, 4), "#<c=255#>bob的银子不够了，这一桌游戏结束。", 5},
      {211130, named(211130, 4), "#<c=255#>bob的积分不够了，这一桌游戏结束。", 5},
      {211132, named(211132, 4), "#<c=255#>bob的积分超出限制，这一桌游戏结束。", 5},
      {211134, named(211134, 16), "#<c=255#>bob的总局数超出限制(50局)，这一桌游戏结束。", 30},
      {211136, named(211136, 12), "这一桌的局数超出限制(40局)，游戏结束。", 30},
      {211137, Body(12), "已超出限定时间，不能继续游戏。", 60},
      {211137, hours, "已超出限定时间，不能继续游戏。下列时间段开放：\r\n\r\n8点30分 ~ 12点00分\r\n", 60},
      {211138, message, "维护", 60},
      {211800, idle, "您已经连续3局未参与本桌游戏了，请您换张桌子！", 5},
  };
  for (const Case& c : cases) {
    app.boards.clear();
    Send(c.code, c.body);
    // Has to be an ASSERT because the next lines index boards[0]; a failure ends the whole test,
    // including the rows that follow.
    ASSERT_EQ(app.boards.size(), 1u) << c.code;
    EXPECT_EQ(app.boards[0].text, Gbk(c.text)) << c.code;
    EXPECT_EQ(app.boards[0].seconds, c.seconds) << c.code;
    EXPECT_EQ(app.boards[0].flags, 1u) << c.code;
  }
  std::vector<uint8_t> finished = Body(64);
  // The body holds one string at offset 32 in which a bar separates the message from the link. The
  // double joins text and link with a bar again, which is why the expected value below looks like
  // the input.
  PutText(finished, 32, Gbk("比赛结束|http://x/r"));
  app.boards.clear();
  app.hooks.clear();
  Send(211410, finished);
  ASSERT_EQ(app.boards.size(), 1u);
  EXPECT_EQ(app.boards[0].text, Gbk("比赛结束") + "|http://x/r");
  EXPECT_EQ(app.hooks.front(), "Disconnect");  // closed before the board shows
}

TEST_F(SinkTest, ChatLinesEscapeOtherPlayersNames) {
  // Offset 0 names the caller and offset 16 the one called, here the local player 7. The colour
  // tag before the second name belongs to the line itself and stays unescaped, unlike the one
  // inside the first name.
  Send(201200, Body(20, {{0, 8}, {16, 7}}));
  ASSERT_EQ(app.chat.size(), 1u);
  EXPECT_EQ(app.chat[0], Gbk(" #<c=255#>bob呼叫 <c=32768>me\n"));
  EXPECT_EQ(app.hooks.back(), "Sound:SndAhoo");
  // The word at offset 20 is the answer: 0 gives the refusing line and 1 the agreeing line. The
  // agreeing case below is also expected to reset the exit request time.
  Send(201213, Body(24, {{0, 8}, {16, 7}, {20, 0}}));
  EXPECT_EQ(app.chat.back(), Gbk(" <c=2906200>#<c=255#>bob拒绝me的退出请求 \r\n"));
  // The answering player's name is escaped too, in the second slot.
  Send(201213, Body(24, {{0, 7}, {16, 8}, {20, 1}}));
  EXPECT_EQ(app.chat.back(), Gbk(" <c=2906200>me答应#<c=255#>bob的退出请求 \r\n"));
  EXPECT_EQ(app.hooks.back(), "ResetExitRequestTime");
  Send(211230, {});
  EXPECT_EQ(app.chat.back(), Gbk(" <z=qz系统通知>#r 游戏超时，本局结束!\r\n"));
  std::vector<uint8_t> fail = Body(20);
  // The body is all zeros, so the text at offset 16 is empty and the sink falls back to its
  // built-in sign-up failure message. With "no" written there, the next send shows that text
  // instead.
  Send(211205, fail);
  EXPECT_EQ(app.hooks.back(), "Root.SystemBoard:" + Gbk("报名失败,请重试!"));
  PutText(fail, 16, "no");
  Send(211206, fail);
  EXPECT_EQ(app.hooks.back(), "Root.SystemBoard:no");
}

TEST_F(SinkTest, SeatsFollowSitAndLeave) {
  uint8_t wire[120];
  PLAYER_RECORD p;
  std::memset(&p, 0, sizeof(p));
  p.userId = 30;
  p.chair = 3;
  p.tableNumber = 5;
  // Produces the 120-byte wire form that the sink converts back through the double's
  // PlayerRecordFromWire, so the test does not have to know the offsets inside it.
  PlayerRecordToWireBytes(wire, p);
  std::vector<uint8_t> sit(wire, wire + 120);
  Send(211011, sit);
  EXPECT_EQ(app.seats[3].userId, 30);
  // The constructor seated two players, so this arrival makes three.
  EXPECT_EQ(app.players, 3);
  // A free chair while the count already equals the chair count: the count stays.
  app.players = 4;
  // Chair 0 is still free, but the count was just set by hand to 4, the value GetChairCount
  // returns. The record must be stored while the count is held at that ceiling.
  p.userId = 31;
  p.chair = 0;
  PlayerRecordToWireBytes(wire, p);
  Send(211011, std::vector<uint8_t>(wire, wire + 120));
  EXPECT_EQ(app.seats[0].userId, 31);
  EXPECT_EQ(app.players, 4);
  // Out-of-range chairs and short bodies change nothing.
  p.chair = 8;
  PlayerRecordToWireBytes(wire, p);
  Send(211011, std::vector<uint8_t>(wire, wire + 120));
  Send(211011, std::vector<uint8_t>(wire, wire + 119));
  EXPECT_EQ(app.players, 4);
  // Leaving: the record must be on that table and chair and not looking on.
  Send(211010, Body(36, {{0, 30}, {4, 3}, {28, 6}}));  // another table
  EXPECT_EQ(app.seats[3].userId, 30);
  // Offsets 0, 4 and 28 carry the user, the chair and the table. Now that table 5 matches, the
  // seat is cleared and the count falls from 4 to 3; the send before it differed only in naming
  // table 6.
  Send(211010, Body(36, {{0, 30}, {4, 3}, {28, 5}}));
  EXPECT_EQ(app.seats[3].userId, 0);
  EXPECT_EQ(app.players, 3);
  EXPECT_EQ(app.hooks.back(), "Root.OnPlayerLeft:30");
  // After entering, seat changes apply only with room option bit 12.
  app.entered = true;
  p.chair = 3;
  PlayerRecordToWireBytes(wire, p);
  Send(211011, std::vector<uint8_t>(wire, wire + 120));
  EXPECT_EQ(app.seats[3].userId, 0);
  // 0x1000 is 1 << 12. The body is the same one that was ignored just before, so the option alone
  // makes the difference.
  app.options = 0x1000;
  Send(211011, std::vector<uint8_t>(wire, wire + 120));
  EXPECT_EQ(app.seats[3].userId, 31);
}

TEST_F(SinkTest, PlayerValuesAndCountsAreBounded) {
  // A 20-byte header with the entry count at offset 0, followed by one 52-byte entry. Within the
  // entry the user id is at 0, points at 8, silver at 12 and the title at 20, so absolute offsets
  // are 20, 28, 32 and 40.
  std::vector<uint8_t> values = Body(20 + 52, {{0, 1}, {20, 8}, {28, 111}, {32, 222}, {36, 3}});
  PutText(values, 40, "0123456789abcdefghij");
  Send(211030, values);
  EXPECT_EQ(app.seats[2].points, 111);
  EXPECT_EQ(app.seats[2].silver, 222);
  // The title field has 16 bytes, one of them for the terminator, so 15 of the 20 characters sent
  // survive.
  EXPECT_EQ(plat::FieldText(app.seats[2].levelTitle, 16), "0123456789abcde");
  // Two entries would need 20 + 2 * 52 = 124 bytes and the body has 72. The message is refused as
  // a whole: even the complete first entry is not applied, and the points stay at 111.
  Send(211030, Body(20 + 52, {{0, 2}, {20, 8}, {28, 999}}));  // two entries announced, one present
  EXPECT_EQ(app.seats[2].points, 111);
  app.hooks.clear();
  // Two entries need at least the header, one full entry and the 16-byte fixed part of the last,
  // 24 + 64 + 16 = 104 bytes; this body has 88.
  Send(211170, Body(24 + 64, {{4, 2}}));  // more than the body holds
  EXPECT_TRUE(app.hooks.empty());
}

TEST_F(SinkTest, ALongRankingKeepsItsFirstHundredEntries) {
  std::vector<uint8_t> b = Body(24 + 64 * 101, {{0, 77}, {4, 101}});
  // Gives each entry a distinct id, 1000 to 1100, so the last one stored shows where the list was
  // cut.
  for (int i = 0; i < 101; ++i) {
    int32_t id = 1000 + i;
    std::memcpy(b.data() + 24 + 64 * i, &id, 4);
  }
  Send(211170, b);
  // 24 + 64 * 100 = 6424: the 101st entry is gone, and sorting runs after storing.
  EXPECT_EQ(app.hooks, (std::vector<std::string>{"StoreRanking:6424", "SortRanking"}));
  ASSERT_EQ(app.ranking.size(), 24u + 64 * 100);
  int32_t head0, count, last;
  std::memcpy(&head0, app.ranking.data(), 4);
  std::memcpy(&count, app.ranking.data() + 4, 4);
  // Entry 99 is the last of the hundred kept, so its id is 1000 + 99 = 1099.
  std::memcpy(&last, app.ranking.data() + 24 + 64 * 99, 4);
  EXPECT_EQ(head0, 77);   // the header is copied
  EXPECT_EQ(count, 100);  // and its count kept at the entries stored
  EXPECT_EQ(last, 1099);
  // A body that announces more than 100 but holds fewer is still refused.
  app.hooks.clear();
  Send(211170, Body(24 + 64, {{4, 101}}));
  EXPECT_TRUE(app.hooks.empty());
}

TEST_F(SinkTest, ARankingWhoseLastEntryHoldsOnlyItsFixedPartIsStoredWhole) {
  MATCH_PLAYER_RECORD& player = app.matchPlayers[42];
  // Fills the kept record with a recognisable byte so that the checks at the end can tell which
  // bytes the sink wrote.
  std::memset(player.bytes, 0xAB, sizeof(player.bytes));
  // Two entries; the second brings its 16 bytes and no more.
  Send(211170, Body(24 + 64 + 16, {{4, 2}, {24, 41}, {24 + 64, 42}, {24 + 68, 500}, {24 + 72, 600}, {24 + 76, 7}}));
  // The body has 104 bytes, but two full entries are stored: 24 + 2 * 64 = 152. The last entry is
  // padded with 64 - 16 = 48 zero bytes.
  EXPECT_EQ(app.hooks, (std::vector<std::string>{"StoreRanking:152", "SortRanking"}));
  ASSERT_EQ(app.ranking.size(), 152u);
  EXPECT_EQ(app.ranking[24 + 64 + 12], 7);
  EXPECT_EQ(std::count(app.ranking.begin() + 24 + 64 + 16, app.ranking.end(), 0), 48) << "the missing bytes are zeros";
  int32_t value, points, silver;
  // The fields change order on the way. The entry holds points, silver and value at 4, 8 and 12,
  // while the kept record has value, points and silver at 184, 188 and 192. Player 41 has no kept
  // record, so that entry is only stored in the ranking.
  std::memcpy(&value, player.bytes + 184, 4);
  std::memcpy(&points, player.bytes + 188, 4);
  std::memcpy(&silver, player.bytes + 192, 4);
  EXPECT_EQ(value, 7);
  EXPECT_EQ(points, 500);
  EXPECT_EQ(silver, 600);
  // Bytes 180 and 196 lie on either side of the twelve bytes written, 184 to 195, and must still
  // hold the fill value.
  EXPECT_EQ(player.bytes[180], 0xAB) << "the rest of the kept record stays";
  EXPECT_EQ(player.bytes[196], 0xAB);
}

// Sends each listed code a null body and then a single byte. The list is kept by hand, so a newly
// handled code has to be added here to be covered. No effects are compared; the one value checked
// is the code that RecordLast leaves in Last.
TEST_F(SinkTest, EveryCodeWithAnEmptyBodyIsSafe) {
  const int32_t codes[] = {201200, 211400, 201210, 211030, 211000, 201212, 201213, 211025, 211020, 211120,
                           211110, 211130, 211132, 211134, 211136, 211137, 211138, 211200, 211410, 211800,
                           211900, 211910, 211920, 211011, 211010, 211028, 211150, 211170, 210530, 211199,
                           211220, 211241, 211190, 211191, 211210, 211230, 211201, 211202, 211203, 211204,
                           211205, 211206, 211242, 211243, 211510, 211600, 211601, 211930, 211931, 211700,
                           211430, 211440, 214100, 214101, 214102, 214103, 60031,  214110};
  for (int32_t code : codes) {
    sink.Dispatch(code, nullptr, 0);
    uint8_t one = 0xFF;
    sink.Dispatch(code, &one, 1);
    sink.RecordLast(code, &one, 1, 0);
    EXPECT_EQ(sink.Last().code, code);
  }
}

TEST_F(SinkTest, AdvertTextIsCopiedAndHandedOver) {
  // 32 bytes of header and 300 of text area, of which 299 are filled and the last stays zero as
  // the terminator. The text is longer than the sink keeps, so the hook below must show 255
  // characters.
  std::vector<uint8_t> b = Body(32 + 300);
  std::memset(b.data() + 32, 'a', 299);
  Send(211400, b);
  ASSERT_FALSE(app.hooks.empty());
  EXPECT_EQ(app.hooks.back().size(), std::string("Advert:").size() + 255);
  // The event carries a heap copy of the text, which the double's SendViewEvent frees as the
  // receiving view would.
  EXPECT_EQ(app.events.back(), "side:80000060");
}

}  // namespace
