// The table server's start-up defaults and its body builders: every body is
// compared with a layout worked out by hand, and the defaults are asked for
// by the client's own game connection, so that both sides must agree.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <memory>

#include "net/comm_thread.h"
#include "net/game_server_connection.h"
#include "net/key_table.h"
#include "net/message_record.h"
#include "platform/files.h"
#include "platform/message_queue.h"
#include "platform/socket.h"
#include "tests/support/test_env.h"
#include "tools/tableserver/ts_bodies.h"
#include "tools/tableserver/ts_key_file.h"
#include "tools/tableserver/ts_server.h"
#include "tests/support/recording_app.h"

using namespace tsv;

namespace {

// The words and texts a body must hold at given offsets; every other byte
// of the body must be zero.
struct Field {
  size_t offset;
  Bytes bytes;
};
// The bytes come from BodyWriter, so they take its byte order. A negative number goes in as its
// 32-bit pattern, -20 as 0xFFFFFFEC.
Field W(size_t offset, uint32_t v) { return {offset, BodyWriter().Word(v).Get()}; }
Field T(size_t offset, const std::string& text) { return {offset, text}; }

// Lays the fields over a zero-filled body of the wanted size and compares byte by byte, so a stray
// non-zero byte in a gap fails too. Where two fields overlap, the later one wins. A failed ASSERT
// leaves this helper alone; the calling test goes on to its next check.
void ExpectLayout(const Bytes& body, size_t size, const std::vector<Field>& fields) {
  ASSERT_EQ(body.size(), size);
  Bytes want(size, '\0');
  for (const Field& f : fields) {
    // Without this check a field that runs past the end would make replace() lengthen the expected
    // body, or throw when its offset lies beyond the end.
    ASSERT_LE(f.offset + f.bytes.size(), size) << "field at " << f.offset;
    want.replace(f.offset, f.bytes.size(), f.bytes);
  }
  for (size_t i = 0; i < size; ++i)
    ASSERT_EQ(static_cast<uint8_t>(body[i]), static_cast<uint8_t>(want[i])) << "byte " << i;
}

// Neighbouring fields get different values, so that two swapped words show up in the comparison.
// The user id is also part of the nickname, which tells two samples apart by their text as well.
Player Sample(int32_t userId, int32_t chair) {
  Player p;
  p.userId = userId;
  p.flags = 0x1001;
  p.state = 12;
  p.table = 3;
  p.chair = chair;
  p.value68 = 68;
  p.value72 = 72;
  p.netSpeed = 5;
  p.characterId = 9;
  p.nickname = "\xD5\xC5\xC8\xFD" + std::to_string(userId);
  p.remark = "remark";
  p.silver = 5000;
  p.levelId = 4;
  p.points = -20;
  p.disconnections = 2;
  p.wins = 11;
  p.losses = 12;
  p.draws = 13;
  p.rounds = 36;
  p.experienceTime = 3600;
  return p;
}

// The wire form of Sample() at a base offset.
std::vector<Field> WireFields(const Player& p, size_t base) {
  // The texts take 32 bytes (36 to 67) and 16 bytes (68 to 83), and the last word ends at 120, the
  // size of the wire form. Several values are written here as plain numbers instead of being read
  // from p, so a change in Sample() must be repeated here.
  return {W(base + 0, p.userId),   W(base + 4, p.flags),       W(base + 8, p.state),
          W(base + 12, p.table),   W(base + 16, p.chair),      W(base + 20, 68),
          W(base + 24, 72),        W(base + 28, 5),            W(base + 32, 9),
          T(base + 36, p.nickname), T(base + 68, "remark"),    W(base + 84, 5000),
          W(base + 88, 4),         W(base + 92, static_cast<uint32_t>(-20)), W(base + 96, 2),
          W(base + 100, 11),       W(base + 104, 12),          W(base + 108, 13),
          W(base + 112, 36),       W(base + 116, 3600)};
}

// Takes its first list by value and returns it extended, so calls can be nested to put several
// players into one expected body.
std::vector<Field> Join(std::vector<Field> a, const std::vector<Field>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(TableServerBodies, WirePlayerAndTableEntryFollowTheWireForm) {
  Player p = Sample(1001, 2);
  ExpectLayout(WirePlayer(p), 120, WireFields(p, 0));
  // The entry is the 120 bytes of the wire form followed by 16 zero bytes.
  ExpectLayout(TableEntry(p), 136, WireFields(p, 0));
  ExpectLayout(SitBody(p), 120, WireFields(p, 0));
}

TEST(TableServerBodies, TextsAreCutToTheirFieldLessOne) {
  // Nothing but the two texts is set: the layout below also demands that a default player's
  // numbers are written as zeros.
  Player p;
  p.nickname = std::string(40, 'n');
  p.remark = std::string(16, 'r');
  Bytes w = WirePlayer(p);
  ExpectLayout(w, 120, {T(36, std::string(31, 'n')), T(68, std::string(15, 'r'))});
  Bytes chat = ChatBody({}, std::string(40, 'm'), std::string(80, 'x'));
  ExpectLayout(chat, 128, {T(16, std::string(31, 'm')), T(48, std::string(61, 'x'))});
}

TEST(TableServerBodies, TableRecordsHoldTheirCountsAndEntries) {
  Player a = Sample(1001, 0), b = Sample(1002, 1);
  // Built from a C string, so a zero byte among these would cut the value short.
  const Bytes extra = "\x01\x02\x03";
  {
    SCOPED_TRACE("211028");
    // Entries start at 64 and are 136 bytes apart: the second is at 200 and the extra bytes follow
    // at 64 + 272 = 336. The user ids are also listed ahead of the entries, from 12 on.
    ExpectLayout(TableDataBody(3, {a, b}, extra), 64 + 2 * 136 + 3,
                 Join(Join({W(4, 3), W(8, 2), W(12, 1001), W(16, 1002), T(336, extra)}, WireFields(a, 64)),
                      WireFields(b, 200)));
  }
  {
    SCOPED_TRACE("211700");
    ExpectLayout(SeatListBody(3, 1, {a, b}), 68 + 2 * 136,
                 Join(Join({W(8, 3), W(12, 1), W(16, 2)}, WireFields(a, 68)), WireFields(b, 204)));
  }
  {
    SCOPED_TRACE("seat update");
    ExpectLayout(SeatUpdateBody({a}, extra), 60 + 136 + 3, Join({W(8, 1), T(196, extra)}, WireFields(a, 60)));
    // Without players or extra bytes the fixed 60-byte part is left, with a count of zero.
    ExpectLayout(SeatUpdateBody({}), 60, {});
  }
  {
    SCOPED_TRACE("more than eight players");
    std::vector<Player> many(10, a);
    // Ten players are given and eight are kept. The count word must be cut along with the entries,
    // or a reader would look for two entries that are not there.
    Bytes body = TableDataBody(3, many);
    EXPECT_EQ(body.size(), 64u + 8 * 136);
    EXPECT_EQ(WordAt(body, 8), 8u);
  }
}

TEST(TableServerBodies, ShortNotificationsHaveTheirLayouts) {
  Head h{1001, 101, 3, 2};
  ExpectLayout(LeaveBody(1002, 1, 3, true), 36, {W(0, 1002), W(4, 1), W(28, 3), W(32, 1)});
  // The false flag is a zero word at 32; ExpectLayout checks it although no field names it.
  ExpectLayout(LeaveBody(1002, 1, 3, false), 36, {W(0, 1002), W(4, 1), W(28, 3)});
  ExpectLayout(ChatBody(h, "abc", "hello"), 128,
               {W(0, 1001), W(4, 101), W(8, 3), W(12, 2), T(16, "abc"), T(48, "hello")});
  ExpectLayout(PlayerCallBody(h, 1003, 3), 40, {W(0, 1001), W(4, 101), W(8, 3), W(12, 2), W(16, 1003), W(20, 3)});
  ExpectLayout(SilverBody(2, 1, 7500), 20, {W(4, 2), W(8, 1), W(16, 7500)});
}

// Each array has eight words, one for each chair, whatever the number of players: chair 3 of the
// first array is at 96 + 12 = 108 and holds 103. The values of the four large arrays lie in
// separate ranges, so an exchanged array or chair is noticed.
TEST(TableServerBodies, RoundResultPutsEachArrayByChair) {
  RoundResult r;
  r.players = 4;
  for (int i = 0; i < 8; ++i) {
    r.first[i] = 100 + i;
    r.second[i] = 200 + i;
    r.third[i] = -(300 + i);
    r.fourth[i] = 400 + i;
    r.levelIds[i] = i + 1;
  }
  r.levelTitles[1] = "title";
  // The last title slot runs from 400 to 415. A title of 20 characters that was not cut to 15
  // would run on into the bytes after it.
  r.levelTitles[7] = std::string(20, 't');
  r.leaveOutMask = 0x81;
  std::vector<Field> f = {W(8, 4), T(288 + 16, "title"), T(288 + 7 * 16, std::string(15, 't')), W(420, 0x81)};
  for (int i = 0; i < 8; ++i) {
    f.push_back(W(96 + 4 * i, 100 + i));
    f.push_back(W(128 + 4 * i, 200 + i));
    f.push_back(W(160 + 4 * i, static_cast<uint32_t>(-(300 + i))));
    f.push_back(W(192 + 4 * i, 400 + i));
    f.push_back(W(256 + 4 * i, i + 1));
  }
  ExpectLayout(RoundResultBody(r), kRoundResultBytes, f);
}

TEST(TableServerDefaults, OptionsAreReadAndBadOnesNamed) {
  StartupDefaults d;
  std::string why;
  // All the options are parsed into the same defaults, so the checks below also show that a later
  // option leaves the earlier ones as they were.
  for (const char* w : {"version=2.7", "enter=210210", "enter-body=0a0b", "running=10", "room-flags=16384",
                        "leave=210085", "leave-seconds=45"})
    EXPECT_TRUE(ParseStartupDefault(w, &d, &why)) << w << ": " << why;
  EXPECT_EQ(d.versionMajor, 2);
  EXPECT_EQ(d.versionMinor, 7);
  EXPECT_EQ(d.enterCode, 210210);
  EXPECT_EQ(d.enterBody, "\x0a\x0b");
  EXPECT_EQ(d.runningCode, 10);
  EXPECT_EQ(d.roomFlags, 16384);
  EXPECT_EQ(d.leaveCode, 210085);
  EXPECT_EQ(d.leaveSeconds, 45);
  // The list covers a missing minor number, letters for digits, codes that the option does not
  // take, a negative time, an odd number of hex digits, an unknown name and a name without a
  // value. The code 10 is good for running but not for enter.
  for (const char* w : {"version=2", "version=a.b", "enter=10", "running=5", "leave=210088", "leave-seconds=-1",
                        "enter-body=0", "colour=red", "enter"}) {
    // Cleared each time, so that the reason for the previous option cannot pass for this one's.
    why.clear();
    EXPECT_FALSE(ParseStartupDefault(w, &d, &why)) << w;
    EXPECT_FALSE(why.empty()) << w;
  }
  TableServer server(ServerOptions{});
  EXPECT_FALSE(LoadScript("defaults enter=1\n", server, &why));
  EXPECT_EQ(why.substr(0, 7), "line 1:");
}

// The client's application: one own player at chair 2 of table 3.
class OwnApp : public testsupport::RecordingApp {
 public:
  OwnApp() {
    // The record is zeroed as raw memory first, so the fields not set below read as zero.
    std::memset(&own_, 0, sizeof(own_));
    own_.userId = 1001;
    own_.chair = 2;
    own_.tableNumber = 3;
  }
  int32_t GetUserId() const override { return 1001; }
  int32_t GetRoomId() const override { return 101; }
  int32_t GetTableNo() const override { return 3; }
  int32_t GetChairNo() const override { return 2; }
  int32_t GetGameId() const override { return 45; }
  bool IsLookOn() const override { return false; }
  std::string GetGameName() const override { return "g"; }
  std::string GetMachineId() const override { return "m"; }
  const PLAYER_RECORD* FindUserRecord(int32_t id) const override { return id == 1001 ? &own_ : nullptr; }
  std::string GetUserName(int32_t) const override { return "own"; }
  int GetUserChair(int32_t id) const override { return id == 1001 ? 2 : -1; }
  void SetRoomFlags(int32_t flags) override { roomFlags = flags; }
  void SetEnterResult(int r) override { enterResult = r; }
  ReplyBuffer GetGameConfig() override { return {config, sizeof(config)}; }
  ReplyBuffer QueryGameInfo() override { return {info, sizeof(info)}; }
  // Both results start at -1, which tells a setter that was never called from one that was called
  // with 0.
  int32_t roomFlags = -1;
  int enterResult = -1;
  uint8_t config[256] = {};
  uint8_t info[256] = {};

 private:
  PLAYER_RECORD own_;
};

// A table server with defaults (or a script) and the client's connection.
class DefaultsTest : public ::testing::Test {
 protected:
  // The queue must exist before the connection posts its deliveries to this thread.
  void SetUp() override {
    plat::EnsureThreadQueue();
    path = testenv::MakeTempDir("defaults") + "/keys.bin";
    Bytes table;
    for (int i = 0; i < 512; ++i) table.push_back(static_cast<char>(i * 7 + 3));
    ASSERT_TRUE(plat::WriteFileBytes(path, table.data(), table.size()));
    chmod(path.c_str(), 0600);
    std::string why;
    ASSERT_TRUE(keys.Load(path, &why)) << why;
    ServerOptions o;
    // The server takes its key from the same table that the client loads from the file. With
    // another row or other bytes the two sides could not read each other.
    o.key16 = RowKey(table, kGameKeyRow);
    server = std::make_unique<TableServer>(o);
  }
  // The script is loaded before the server starts, so the answers are in place for the first
  // request. Port 0 leaves the choice to the system, and the real port is read back once the
  // server runs.
  void Connect(const std::string& script) {
    std::string why;
    ASSERT_TRUE(LoadScript(script, *server, &why)) << why;
    ASSERT_TRUE(server->Start(0, &why)) << why;
    conn = std::make_unique<GameServerConnection>(&app, &keys);
    ASSERT_TRUE(conn->InitPacketCodec());
    conn->SetOwnerThread(plat::CurrentThreadId());
    int kind = 0;
    ASSERT_TRUE(conn->Connect("", "127.0.0.1", server->Port(), &kind));
  }
  // Also called in the middle of tests that need a fresh server for each case. It therefore has to
  // cope with no connection, and with a server that was never started.
  void TearDown() override {
    if (conn) conn->Disconnect();
    conn.reset();
    server->Stop();
    // Deliveries posted to this thread are not read here.
    plat::Message m;
    while (plat::GetMessage(m, 0) == plat::kGetMessage) {
      if (m.message == WM_SOCKET_DELIVER) {
        // Each delivery carries two heap objects that belong to whoever takes the message, so
        // dropping the message alone would leak them.
        delete reinterpret_cast<ReceivePrefix*>(m.wparam);
        delete reinterpret_cast<MessageRecord*>(m.lparam);
      }
    }
  }
  std::string path;
  PacketKeyTable keys;
  OwnApp app;
  std::unique_ptr<TableServer> server;
  std::unique_ptr<GameServerConnection> conn;
};

TEST_F(DefaultsTest, PlainDefaultsLetTheClientStartEnterAndLeave) {
  Connect("defaults\n");
  std::string text;
  int major = 0, minor = 0;
  EXPECT_EQ(conn->CheckVersion(text, &major, &minor), 1) << text;
  EXPECT_EQ(conn->EnterGameRoom(text), 1) << text;
  EXPECT_EQ(app.enterResult, 0);
  // The seat update without players went into the game configuration.
  EXPECT_EQ(app.config[8], 0);
  EXPECT_EQ(conn->QueryGameRunning(), 0) << "no game is running: leaving needs no forced exit";
  EXPECT_EQ(app.roomFlags, 0);
  EXPECT_EQ(conn->LeaveTable(text, 1001, 2), 0);
  // The requests stand in the order of the calls above, one for each call.
  auto requests = server->Requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[0].id, 201001);
  EXPECT_EQ(requests[1].id, 200110);
  EXPECT_EQ(requests[1].body.size(), 108u);
  EXPECT_EQ(requests[2].id, 201130);
  EXPECT_EQ(requests[3].id, 201125);
  EXPECT_TRUE(server->Problems().empty());
}

TEST_F(DefaultsTest, EachOptionGivesItsAnswer) {
  // The flags 16388 are 16384 + 4, so more than one bit has to come through.
  Connect("defaults version=1.1 enter=210210 running=210030 room-flags=16388 leave=210085 leave-seconds=30\n");
  std::string text;
  EXPECT_EQ(conn->EnterGameRoom(text), 1);
  EXPECT_EQ(app.enterResult, 1) << "a spectator's reply for a player who does not look on";
  EXPECT_EQ(conn->QueryGameRunning(), 1) << "a game runs";
  EXPECT_EQ(app.roomFlags, 16388);
  EXPECT_EQ(conn->LeaveTable(text, 1001, 2), 1);
  EXPECT_NE(text.find("30"), std::string::npos);
}

TEST_F(DefaultsTest, RefusalsComeThrough) {
  struct Case {
    const char* script;
    int enter, leave;
  } cases[] = {
      {"defaults enter=210087 leave=210087\n", 0, 1},
      {"defaults enter=210220 leave=210086\n", 1, 1},
      {"defaults version=2.0\n", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    // Each case needs its own server, since the script is loaded before the start. The fixture's
    // own SetUp has already run, so its objects are put away first.
    TearDown();
    SetUp();
    Connect(c.script);
    std::string text;
    int major = 0, minor = 0;
    bool newer = std::string(c.script).find("version=2") != std::string::npos;
    EXPECT_EQ(conn->CheckVersion(text, &major, &minor), newer ? 0 : 1);
    if (newer) {
      EXPECT_EQ(major, 2);
    }
    // A refused version does not stop the client from entering: the third case expects 1 here
    // after a version check that gave 0.
    EXPECT_EQ(conn->EnterGameRoom(text), c.enter);
    EXPECT_EQ(conn->LeaveTable(text, 1001, 2), c.leave);
    if (c.leave) {
      EXPECT_FALSE(text.empty());
    }
  }
}

// The chat lines (201210) that reached this thread, in order.
std::vector<Bytes> ChatLinesDelivered() {
  std::vector<Bytes> lines;
  plat::Message m;
  // Takes what is already queued and does not wait, so the caller must first make sure that the
  // line has had time to arrive.
  while (plat::PeekMessage(m, true)) {
    if (m.message != WM_SOCKET_DELIVER) continue;
    // Both objects are owned from here on, so they are freed for other notifications as well. The
    // chat body is copied out because its record goes at the end of this pass.
    std::unique_ptr<ReceivePrefix> prefix(reinterpret_cast<ReceivePrefix*>(m.wparam));
    std::unique_ptr<MessageRecord> record(reinterpret_cast<MessageRecord*>(m.lparam));
    if (record && record->Id() == kNoteChat) lines.emplace_back(record->body.begin(), record->body.end());
  }
  return lines;
}

TEST_F(DefaultsTest, AChatLineComesBackToTheTableUnlessTheEchoIsOff) {
  for (const char* script : {"defaults\n", "defaults chat-echo=0\n"}) {
    SCOPED_TRACE(script);
    TearDown();
    SetUp();
    Connect(script);
    ASSERT_EQ(conn->SendChat("\xC4\xE3\xBA\xC3 all"), 1);
    // The server reads its requests in order: the echo of the line, if
    // any, goes out before the reply to the next request.
    (void)conn->QueryGameRunning();
    std::vector<Bytes> lines = ChatLinesDelivered();
    const bool echo = std::string(script).find("chat-echo=0") == std::string::npos;
    // Must stop the test on a mismatch, since lines[0] is read below.
    ASSERT_EQ(lines.size(), echo ? 1u : 0u);
    if (!echo) continue;
    ASSERT_TRUE(server->WaitRequests(2, 5000));
    EXPECT_EQ(lines[0], server->Requests()[0].body) << "the request's own body";
    EXPECT_EQ(lines[0].substr(48, 8), "\xC4\xE3\xBA\xC3 all");
  }
  std::string why;
  StartupDefaults d;
  EXPECT_FALSE(ParseStartupDefault("chat-echo=yes", &d, &why));
}

TEST_F(DefaultsTest, AScriptReplyAfterTheDefaultsReplacesOne) {
  // The later reply takes the place of the default for 201001 alone: the version becomes 3.0,
  // while entering is still answered by the defaults.
  Connect("defaults\nreply 201001 10 words=3,0\n");
  std::string text;
  int major = 0, minor = 0;
  EXPECT_EQ(conn->CheckVersion(text, &major, &minor), 0);
  EXPECT_EQ(major, 3);
  EXPECT_EQ(conn->EnterGameRoom(text), 1);
}

#ifdef TABLESERVER_PATH
TEST_F(DefaultsTest, TheCommandAnswersTheStartUpWithItsDefaultsFlagAndAMatchRoomWithItsMatchFlag) {
  for (const bool match : {false, true}) {
    SCOPED_TRACE(match ? "--defaults --match" : "--defaults");
    TearDown();
    SetUp();
    // The server takes a free port of the system's choosing and names it.
    std::vector<std::string> args = {"--key-file", path, "--port", "0", "--defaults"};
    if (match) args.push_back("--match");
    // This local server is a separate process and hides the fixture's, which is never started
    // here. It reads the key file the fixture wrote, so it shares the client's table.
    testenv::TableServerProcess server(TABLESERVER_PATH, args, testenv::MakeTempDir("defaults-command") + "/out.txt");
    ASSERT_NE(server.Port(), 0) << server.Output();
    conn = std::make_unique<GameServerConnection>(&app, &keys);
    ASSERT_TRUE(conn->InitPacketCodec());
    conn->SetOwnerThread(plat::CurrentThreadId());
    int kind = 0;
    ASSERT_TRUE(conn->Connect("", "127.0.0.1", server.Port(), &kind));
    std::string text;
    int major = 0, minor = 0;
    EXPECT_EQ(conn->CheckVersion(text, &major, &minor), 1) << text;
    EXPECT_EQ(conn->EnterGameRoom(text), 1) << text;
    // A match room's first enter is answered with the sign-up (210521).
    EXPECT_EQ(conn->EnterMatchRoom(text), match ? 1 : 0) << text;
    EXPECT_EQ(conn->LeaveTable(text, 1001, 2), 0);
    // The process goes at the end of this pass, before the next TearDown, so the client hangs up
    // first.
    conn->Disconnect();
  }
}
#endif

}  // namespace
