// The game's side of the hall link against the test hall, both in this
// process: the hall serves its socket on its own threads, the game's main
// window lives on the test thread and its wait dialog on a communication
// thread, as in the program.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <filesystem>
#include <memory>
#include <thread>

#include "frame/hall_client.h"
#include "frame/table_records.h"
#include "net/comm_thread.h"
#include "platform/ini.h"
#include "platform/message_queue.h"
#include "platform/window_registry.h"
#include "tests/support/test_env.h"
#include "tests/tools/hall/hall_link_support.h"
#include "tools/hall/test_hall.h"

// The fixture tests start a hall from a HallScript, connect a client to it, call the client and
// compare the outcome with what the hall recorded and what reached the game's records. Start data
// comes as a message to the main window, whose handler gives it to HandleCopyData and so to
// TableRecords; this moves on only while the test thread pumps messages. Web sign answers go to
// the communication thread's dialog instead, so those tests call StartCommThread after Begin. The
// hall fills its records on other threads, so tests wait for an entry before they read it. The
// other tests cover the match switch in an ini file and, where the build names the programs, a
// launched game and the hall program itself.
extern char** environ;

namespace {

using testhall::HallScript;
using testhall::MakePlayer;
using testhall::SignMode;
using testhall::TestHall;

// The bound of a wait for something that comes (a hall's answer, a record
// the hall keeps): only a hang reaches it.
constexpr uint32_t kEventMs = 30000;

// The entry is zeroed first, so fields not set here have a known value when the hall sends it.
ROOM_LIST_ENTRY Room(int32_t id, int32_t silverLow, int32_t silverHigh) {
  ROOM_LIST_ENTRY e{};
  e.roomId = id;
  e.silverLow = silverLow;
  e.silverHigh = silverHigh;
  return e;
}

// Holds one hall and one connected game at a time. Begin may be called again within a test, which
// gives every case of a loop a new hall with empty records.
class HallLinkTest : public ::testing::Test {
 protected:
  void TearDown() override { End(); }

  // Starts the hall with the script and, when asked, connects the game.
  void Begin(const HallScript& s, bool connectGame = true) {
    // Ending the former link first also clears results, wireSizes and closed, so front() and index
    // 0 belong to the new run.
    End();
    // The copy is what the helpers and many checks read later; a change to the caller's script
    // after Begin has no effect here.
    script = s;
    ASSERT_NO_FATAL_FAILURE(halltest::StartHall(script, "hall", hall));
    if (!connectGame) return;
    HallCommandLine line;
    ASSERT_NO_FATAL_FAILURE(halltest::ConnectClient(script, client, line));
    records = std::make_unique<TableRecords>();
    records->SetOwnIdentity(line.userId, line.chair, line.tableNumber, line.lookOn);
    records->SetMatchMode(script.matchMode);
    // The window belongs to the thread that creates it, so this thread needs its queue before
    // CreateWindow. Its messages are handled when Pump dispatches them.
    plat::EnsureThreadQueue();
    window = plat::CreateWindow("CGameFrameWnd", [this](uint32_t, uint32_t msg, intptr_t, intptr_t lp) -> intptr_t {
      if (msg == plat::WM_CLOSE) closed = true;
      if (msg != plat::WM_HALL_COPYDATA) return 0;
      // The handler takes ownership of the message passed in lp and frees it on return, so nothing
      // may keep a pointer into its payload.
      std::unique_ptr<plat::HallMessage> m(reinterpret_cast<plat::HallMessage*>(lp));
      // The size is noted before the payload is handled, so it is the enciphered length as it
      // travelled, which tests compare with HallCipherSize.
      wireSizes.push_back(m->payload.size());
      results.push_back(client->HandleCopyData(m->kind, m->payload.data(), m->payload.size(), *records));
      return 1;
    });
  }

  void StartCommThread() { halltest::StartCommThread(*client, comm); }

  // The order matters. The communication thread works with the client, so it stops before the
  // client goes; the window's handler uses client and records, so the window is destroyed before
  // either. Every step copes with a part that was never started, which lets Begin and TearDown
  // call this in any state.
  void End() {
    if (comm) comm->Stop();
    comm.reset();
    if (window) plat::DestroyWindow(window);
    window = 0;
    client.reset();
    hall.reset();
    records.reset();
    results.clear();
    wireSizes.clear();
    closed = false;
    halltest::ClearHallVariables();
  }

  // Runs the main window's messages until the condition holds.
  bool Pump(const std::function<bool()>& done, uint32_t ms = kEventMs) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // The condition is looked at before the clock and before each message, so one that already
    // holds succeeds at once and later messages stay queued. The wait for a message is kept short
    // because another thread may fulfil the condition without posting anything here.
    while (!done()) {
      if (std::chrono::steady_clock::now() >= until) return false;
      plat::Message m;
      if (plat::GetMessage(m, 10) == plat::kGetMessage) plat::DispatchMessage(m);
    }
    return true;
  }

  // Announces the window and waits for the hall's answer.
  HallCopyResult AnnounceAndStart() {
    EXPECT_TRUE(client->AnnounceGameWindow(window, script.matchMode));
    // A wait that runs out gives kPassedOn, a value no caller expects, so a missing answer fails
    // the caller's comparison. Since the first result is returned, use this once per Begin: a
    // second call would find the old result and return it at once.
    if (!Pump([&] { return !results.empty(); })) return HallCopyResult::kPassedOn;
    return results.front();
  }

  // The script of the current hall, as given to the last Begin.
  HallScript script;
  std::unique_ptr<TestHall> hall;
  std::unique_ptr<HallClient> client;
  std::unique_ptr<TableRecords> records;
  // Empty unless the test calls StartCommThread; only the web sign tests need it.
  std::unique_ptr<CGameCommThread> comm;
  uint32_t window = 0;
  std::vector<HallCopyResult> results;
  std::vector<size_t> wireSizes;
  // Set by WM_CLOSE and cleared by Begin; a test that expects a second close must clear it itself.
  bool closed = false;
};

// Each case varies one shape of the start data. A head count of -1 leaves the script's own default
// in place, and a cut above 0 shortens the data. A room list whose head says 2 while 3 rooms
// follow still loads the start data but lists no rooms, whereas data cut short fails as a whole.
TEST_F(HallLinkTest, StartDataOfEveryShapeThroughTheLink) {
  struct Case {
    const char* name;
    int players, spectators, rooms;
    int lookOn = 0;
    int headCount = -1;
    size_t cut = 0;
    HallCopyResult result = HallCopyResult::kStartLoaded;
    size_t listed = 0;
  } cases[] = {
      {"own seat only", 0, 0, 0},
      {"full table with spectators and rooms", 3, 2, 3, 0, -1, 0, HallCopyResult::kStartLoaded, 3},
      {"looking on", 2, 1, 0, 1},
      {"room list head disagrees", 1, 0, 3, 0, 2, 0, HallCopyResult::kStartLoaded, 0},
      {"short of a player", 2, 0, 0, 0, -1, 320 + 360, HallCopyResult::kStartFailed},
      {"short of a room entry", 1, 0, 3, 0, -1, 64, HallCopyResult::kStartFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HallScript s;
    s.lookOn = c.lookOn;
    s.chair = c.lookOn ? 0 : 2;
    // Other players skip chair 2, which is the own seat: three players get chairs 0, 1 and 3.
    // Their ids 2000, 2001 and 2002 are looked up again at the end of the case.
    for (int i = 0; i < c.players; ++i)
      s.players.push_back(MakePlayer(2000 + i, i < 2 ? i : i + 1, "p", s.tableNumber, 0, 100 * i));
    for (int i = 0; i < c.spectators; ++i) s.spectators.push_back(MakePlayer(3000 + i, 0, "g", s.tableNumber, 1));
    for (int i = 0; i < c.rooms; ++i) s.rooms.push_back(Room(100 + i, i * 1000, (i + 1) * 1000));
    s.roomListHeadCount = c.headCount;
    s.cutStartData = c.cut;
    Begin(s);
    ASSERT_EQ(AnnounceAndStart(), c.result);
    // The plain size is built from the same script, cut included, so the expected wire length
    // follows each case without fixed numbers.
    size_t plain = testhall::BuildHallStartData(s).size();
    EXPECT_EQ(wireSizes.front(), HallCipherSize(plain));
    // The answer has already arrived, so the post that asked for it is read without a wait.
    ASSERT_EQ(hall->Posts().size(), 1u);
    EXPECT_EQ(hall->Posts()[0].message, HALL_MSG_GAME_WINDOW);
    EXPECT_EQ(hall->Posts()[0].wParam, window);
    EXPECT_EQ(hall->Posts()[0].lParam, s.tableNumber);
    // After a failed start the contents of the records are left unchecked.
    if (c.result != HallCopyResult::kStartLoaded) continue;
    // A user who looks on counts as a spectator too: one scripted spectator plus the own user
    // makes 2.
    EXPECT_EQ(records->Table().SpectatorCount(), c.spectators + c.lookOn);
    EXPECT_EQ(records->RoomList().size(), c.listed);
    if (c.lookOn) {
      EXPECT_TRUE(records->IsSpectatorUser(s.userId));
    } else {
      EXPECT_EQ(records->Seat(s.chair).userId, s.userId);
    }
    for (int i = 0; i < c.players; ++i) EXPECT_TRUE(records->IsSeatedUser(2000 + i));
  }
}

// The same room words are checked twice, on the parsed command line and in the room records after
// the start. Bit 17 and the combined options show that high bits survive, and the names must come
// through as the same GBK bytes, without conversion.
TEST_F(HallLinkTest, TheCommandLineCarriesTheRoomWordsAndTheStartDataTheRoomTexts) {
  HallScript s;
  s.roomFlags = 0x4004;
  s.roomOptions = testhall::kSafeBoxRoomOption | 0x2;
  s.roomOptions3 = 1u << 17;
  s.siteName = "\xB2\xE2\xCA\xD4\xD5\xBE";  // GBK
  s.groupName = "Group \xB6\xFE";
  Begin(s);
  HallCommandLine line;
  ASSERT_TRUE(ParseHallCommandLine(testhall::BuildCommandLine(s), 22359, line));
  EXPECT_EQ(line.roomFlags, 0x4004);
  EXPECT_EQ(static_cast<uint32_t>(line.roomOptions), s.roomOptions);
  EXPECT_EQ(line.roomOptions3, 1 << 17);
  ASSERT_EQ(AnnounceAndStart(), HallCopyResult::kStartLoaded);
  EXPECT_EQ(records->Room().Flags(), 0x4004u);
  EXPECT_EQ(records->Room().Options(), s.roomOptions);
  EXPECT_EQ(records->Room().Options3(), 1u << 17);
  EXPECT_EQ(records->Room().SiteName(), s.siteName);
  EXPECT_EQ(records->Room().GroupName(), s.groupName);
}

// Leaving a match room writes 0 over the key instead of removing it. An ordinary room without an
// ini counts as success yet creates no file, and other sections keep their keys.
TEST(TestHallGameIni, TheMatchSwitchFollowsTheRoomKind) {
  struct Case {
    const char* name;
    const char* before;  // the ini's text, nullptr: no file
    bool match;
    const char* isMatch;  // the key afterwards, nullptr: no file
  } cases[] = {
      {"a match room, no ini yet", nullptr, true, "1"},
      {"back to an ordinary room", "[Test]\nIsMatch=1\n[GAMESET]\nKeepSilence=1\n", false, "0"},
      {"an ordinary room, no ini", nullptr, false, nullptr},
      {"a match room keeps the other keys", "[GAMESET]\nKeepSilence=1\n", true, "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = testenv::MakeTempDir("gameini") + "/vonu.ini";
    if (c.before) {
      // The temporary stream closes at the end of this statement, so the text is on disk before
      // the switch reads it.
      std::ofstream(path) << c.before;
    }
    ASSERT_TRUE(testhall::SetGameMatchSwitch(path, c.match));
    if (!c.isMatch) {
      EXPECT_FALSE(std::filesystem::exists(path));
      continue;
    }
    plat::IniFile ini;
    ASSERT_TRUE(ini.Load(path));
    // The empty default tells a missing key apart from a stored 0.
    EXPECT_EQ(ini.GetString("Test", "IsMatch", ""), c.isMatch);
    if (c.before) {
      EXPECT_EQ(ini.GetString("GAMESET", "KeepSilence", ""), "1");
    }
  }
}

// In match mode the announcement is a different message and carries the user id where an ordinary
// one carries the table number; the own user is then found in seat 0.
TEST_F(HallLinkTest, MatchStartDataArrivesAfterTheMatchAnnouncement) {
  HallScript s;
  s.matchMode = true;
  Begin(s);
  ASSERT_EQ(AnnounceAndStart(), HallCopyResult::kStartLoaded);
  EXPECT_EQ(wireSizes.front(), 2560u);
  EXPECT_EQ(hall->Posts()[0].message, HALL_MSG_MATCH_WINDOW);
  EXPECT_EQ(hall->Posts()[0].lParam, s.userId);
  EXPECT_EQ(records->Seat(0).userId, s.userId);
  EXPECT_EQ(records->MatchTitle(), "match");
}

TEST_F(HallLinkTest, OpenUrlAndRoomSwitchTravelEnciphered) {
  HallScript s;
  // The own silver of 6000 lies in room 102's range of 5000 to 9000, which makes it the target of
  // the forward switch below.
  s.rooms = {Room(100, 0, 1000), Room(101, 1000, 5000), Room(102, 5000, 9000)};
  s.players = {MakePlayer(s.userId, s.chair, "me", s.tableNumber, 0, 6000)};
  Begin(s);
  ASSERT_EQ(AnnounceAndStart(), HallCopyResult::kStartLoaded);

  ASSERT_TRUE(client->AskHallOpenUrl("http://shop.test/item?id=5", 1));
  ASSERT_TRUE(hall->WaitUntil([&] { return !hall->OpenUrls().empty(); }, kEventMs));
  testhall::OpenUrlRecord url = hall->OpenUrls()[0];
  EXPECT_EQ(url.wireLength, 544u);
  EXPECT_EQ(url.url, "http://shop.test/item?id=5");
  EXPECT_EQ(url.mainWindow, static_cast<int32_t>(window));
  EXPECT_EQ(url.userId, s.userId);
  EXPECT_EQ(url.gameId, s.gameId);
  EXPECT_EQ(url.roomId, s.roomId);
  EXPECT_EQ(url.flag, 1);

  // A round under way: no switch and no close.
  EXPECT_FALSE(client->NextRoom(*records, true));
  // 6000 silver fits the next room's range; the previous room's it does
  // not, and the hall is asked with target -1.
  struct Case {
    bool previous;
    int32_t target;
  } cases[] = {{false, 102}, {true, -1}};
  for (const Case& c : cases) {
    closed = false;
    // Counting from the size before the call ties the new record to this case, as both cases share
    // one hall.
    size_t before = hall->RoomSwitches().size();
    ASSERT_TRUE(c.previous ? client->PrevRoom(*records, false) : client->NextRoom(*records, false));
    ASSERT_TRUE(hall->WaitUntil([&] { return hall->RoomSwitches().size() == before + 1; }, kEventMs));
    testhall::RoomSwitchRecord r = hall->RoomSwitches().back();
    EXPECT_EQ(r.wireLength, 160u);
    EXPECT_EQ(r.fields.targetRoom, c.target);
    EXPECT_EQ(r.fields.mode, 1);
    EXPECT_EQ(r.fields.userId, s.userId);
    EXPECT_EQ(r.fields.gameId, s.gameId);
    EXPECT_EQ(r.fields.roomId, s.roomId);
    EXPECT_EQ(r.fields.tableNumber, s.tableNumber);
    EXPECT_EQ(r.fields.chair, s.chair);
    // The close arrives as a window message, so it is seen only if the queue is pumped after the
    // switch.
    EXPECT_TRUE(Pump([&] { return closed; })) << "the main window closes after a sent switch";
  }
  EXPECT_EQ(hall->RoomSwitches().size(), 2u) << "nothing was sent during the round";

  hall->Vanish();
  closed = false;
  EXPECT_FALSE(client->NextRoom(*records, false));
  // This wait is expected to run to its end, so its bound is short. A switch that could not be
  // sent must leave the game open.
  EXPECT_FALSE(Pump([&] { return closed; }, 200));
  EXPECT_FALSE(client->AskHallOpenUrl("http://shop.test/"));
}

TEST_F(HallLinkTest, WebSignAnswersByUserAndToken) {
  struct Case {
    const char* name;
    SignMode mode;
    std::string expected;
  } cases[] = {
      {"same user", SignMode::kAnswer, "5f1c0a9e"},
      {"another user", SignMode::kOtherUser, ""},
      {"no answer", SignMode::kNoReply, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HallScript s;
    s.signMode = c.mode;
    Begin(s);
    StartCommThread();
    std::string busy;
    HallClient::Handlers h;
    // The handler refers to the local string, so the client must not start another sign wait after
    // this iteration; the next Begin replaces the client.
    h.busy = [&](bool on) { busy += on ? "+" : "-"; };
    client->SetHandlers(h);
    // An answer is waited for as long as only a hang takes; another user's
    // answer ends that wait well before its end.
    auto t0 = std::chrono::steady_clock::now();
    // Without a reply the wait runs its full length, hence 300 ms for that case alone.
    EXPECT_EQ(client->GetWebSign(c.mode == SignMode::kNoReply ? 300 : kEventMs), c.expected);
    if (c.mode == SignMode::kOtherUser) {
      EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(kEventMs / 2))
          << "the answer ends the wait";
    }
    EXPECT_EQ(busy, "+-") << "the wait cursor shows during the wait only";
    ASSERT_EQ(hall->Posts().size(), 1u);
    EXPECT_EQ(hall->Posts()[0].message, HALL_MSG_WEB_SIGN);
    EXPECT_EQ(hall->Posts()[0].wParam, comm->DialogWindow());
    EXPECT_EQ(client->SignRegistry().PendingCount(), 1u) << "requests stay pending";
  }
  // The signed address carries the sign as its last parameter.
  Begin(HallScript{});
  StartCommThread();
  EXPECT_EQ(client->BuildSignedUrl("http://pay.test/p?x=1", true), "http://pay.test/p?x=1&uid=1001&sign=5f1c0a9e");
}

TEST_F(HallLinkTest, LateAndStrayWebSignAnswersAreHarmless) {
  HallScript s;
  s.signMode = SignMode::kLate;
  s.signDelayMs = 500;
  Begin(s);
  StartCommThread();
  // The wait of 100 ms ends well before the answer, which is delayed by 500 ms.
  EXPECT_EQ(client->GetWebSign(100), "");
  // The answer comes after the wait ended and still finds its request.
  ASSERT_TRUE(hall->WaitUntil([&] { return hall->SignsAnswered() == 1; }, kEventMs));
  EXPECT_EQ(client->SignRegistry().PendingCount(), 1u);

  // Answers naming no request, or too short to read, are dropped.
  WebSignReply stray;
  stray.userId = s.userId;
  stray.sign = "zz";
  stray.token = 424242;
  // The sends succeed although the game drops the contents: true tells that the message went out,
  // not that it was accepted.
  EXPECT_TRUE(hall->SendToGame(comm->DialogWindow(), HALL_KIND_WEB_SIGN, BuildWebSignReply(stray), true));
  EXPECT_TRUE(hall->SendToGame(comm->DialogWindow(), HALL_KIND_WEB_SIGN, std::vector<uint8_t>(100, 1), true));
  EXPECT_TRUE(hall->SendToGame(comm->DialogWindow(), HALL_KIND_WEB_SIGN, std::vector<uint8_t>(37, 1), false));
  // A dropped answer changes nothing that could be waited for, so the dialog's thread gets a
  // moment to handle all three before the count is read.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(client->SignRegistry().PendingCount(), 1u);
}

TEST_F(HallLinkTest, ExitNoticeFieldsAsTheHallRecordsThem) {
  struct Case {
    bool disconnect;
    uint32_t kind;
  } cases[] = {{false, HALL_KIND_EXIT}, {true, HALL_KIND_EXIT_AFTER_DISCONNECT}};
  for (const Case& c : cases) {
    Begin(HallScript{});
    ASSERT_EQ(AnnounceAndStart(), HallCopyResult::kStartLoaded);
    ExitNoticeState state;
    state.disconnectNotice = c.disconnect;
    state.version1 = 11;
    state.version2 = 22;
    // The room id is taken from the loaded records, so the start data must have arrived before the
    // notice is filled in.
    state.roomId = records->Room().RoomId();
    ASSERT_TRUE(client->SendExitNotice(window, state));
    ASSERT_TRUE(hall->WaitUntil([&] { return !hall->ExitNotices().empty(); }, kEventMs));
    testhall::ExitNoticeRecord r = hall->ExitNotices()[0];
    EXPECT_EQ(r.kind, c.kind);
    // An empty text means the notice agrees with the script; otherwise the text shows up in the
    // failure.
    EXPECT_EQ(testhall::CheckExitNotice(script, r), "");
    EXPECT_EQ(r.fields.mainWindow, static_cast<int32_t>(window));
    EXPECT_EQ(r.fields.disconnectNotice, c.disconnect ? 1 : 0);
    EXPECT_EQ(r.fields.version1, 11);
    EXPECT_EQ(r.fields.version2, 22);
    EXPECT_EQ(r.fields.roomId, script.roomId);
  }
  // A relaunch tells the hall nothing.
  Begin(HallScript{});
  ExitNoticeState restart;
  restart.restart = true;
  EXPECT_FALSE(client->SendExitNotice(window, restart));
  EXPECT_FALSE(hall->WaitUntil([&] { return !hall->ExitNotices().empty(); }, 200));
}

TEST_F(HallLinkTest, PostsToTheHallFrameWindow) {
  Begin(HallScript{});
  ASSERT_TRUE(client->PostToHallFrame(HALL_FRAME_BECOME_MEMBER, script.userId, 0));
  ASSERT_TRUE(hall->WaitUntil([&] { return !hall->Posts().empty(); }, kEventMs));
  testhall::PostRecord p = hall->Posts()[0];
  EXPECT_EQ(p.target, script.hallId + testhall::kFrameWindowOffset);
  EXPECT_EQ(p.message, HALL_FRAME_BECOME_MEMBER);
  EXPECT_EQ(p.wParam, script.userId);
  hall->Vanish();
  EXPECT_FALSE(client->PostToHallFrame(HALL_FRAME_BECOME_MEMBER, script.userId, 0));

  HallScript noFrame;
  // A hall may be alive and still have no frame window; such a post then fails although the link
  // works.
  noFrame.hasFrameWindow = false;
  Begin(noFrame);
  EXPECT_TRUE(client->IsHallAlive());
  EXPECT_FALSE(client->PostToHallFrame(HALL_FRAME_CHANGE_CLOTHING, noFrame.userId, 0));
  EXPECT_FALSE(hall->WaitUntil([&] { return !hall->Posts().empty(); }, 200));
}

TEST_F(HallLinkTest, TheWatchdogSeesTheHallVanish) {
  Begin(HallScript{});
  ASSERT_TRUE(client->IsHallAlive());
  hall->Vanish();
  // The link's reader thread hears the hall go, on its own time; the main
  // window's next look then finds no hall.
  EXPECT_TRUE(testenv::WaitUntil([&] { return !client->IsHallAlive(); }, kEventMs));
  EXPECT_FALSE(client->AnnounceGameWindow(window, false));
  EXPECT_EQ(client->GetWebSign(), "");
}

#ifdef HALL_TEST_CLIENT
TEST_F(HallLinkTest, ALaunchedGameAnnouncesStartsAndSaysGoodbye) {
  struct Case {
    const char* actions;
    uint32_t kind;
  } cases[] = {{"", HALL_KIND_EXIT}, {"disconnect", HALL_KIND_EXIT_AFTER_DISCONNECT}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.actions);
    // Only the hall is started here, because the launched process is the client.
    Begin(HallScript{}, false);
    // The child inherits the variable at launch, so it is set before and removed right after,
    // leaving nothing for later tests.
    setenv("HALL_TEST_CLIENT_ACTIONS", c.actions, 1);
    EXPECT_NE(hall->LaunchClient(HALL_TEST_CLIENT), 0);
    unsetenv("HALL_TEST_CLIENT_ACTIONS");
    ASSERT_TRUE(hall->WaitUntil([&] { return !hall->ExitNotices().empty(); }, kEventMs));
    testhall::ExitNoticeRecord r = hall->ExitNotices()[0];
    EXPECT_EQ(r.kind, c.kind);
    EXPECT_EQ(testhall::CheckExitNotice(script, r), "");
    EXPECT_EQ(r.fields.roomId, script.roomId) << "the notice came after the start data";
    EXPECT_EQ(hall->StartDataSent(), 1u);
  }
}
#endif

#if defined(HALL_TEST_CLIENT) && defined(TESTHALL_PROGRAM)
TEST(TestHallProgram, RunsAGameToItsEnd) {
  std::string root = testenv::MakeTempDir("hallprog");
  std::vector<std::string> args = {TESTHALL_PROGRAM, "--client", HALL_TEST_CLIENT, "--root", root,
                                   "--hall-id", "7300", "--players", "2002:1,2003:3", "--spectators",
                                   "3001", "--rooms", "100:0:1000,101:1000:5000", "--timeout", "20"};
  std::vector<char*> argv;
  // The pointers lead into the strings of args, so args must stay unchanged until the spawn; the
  // list ends with a null pointer as posix_spawn requires.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // A program ended by a signal has no exit status, so this is checked before WEXITSTATUS is read.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}
#endif

}  // namespace
