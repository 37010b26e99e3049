// The application base and the main window without a server: flags and
// colours, getters and room tests from the hall's start data, the ranking
// sort, entering, the close decision tree, notification delivery, and the
// timers on the injected clock.
#include "tests/support/kept_words.h"
#include "frame/game_frame_app.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <cstring>
#include <stdexcept>

#include "engine/core/canvas_object.h"
#include "frame/game_frame_wnd.h"
#include "frame/platform_helpers.h"
#include "net/delivery_queue.h"
#include "net/message_record.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/open_link.h"
#include "platform/sdl_window.h"
#include "platform/text.h"
#include "platform/ui_loop.h"
#include "platform/window_registry.h"
#include "frame/game_frame_view.h"
#include <SDL.h>
#include "tests/support/test_env.h"

namespace {

// The source literals are UTF-8 while the application's texts and ini values are GBK, so expected
// strings pass through here before a comparison.
std::string Gbk(const char* utf8) { return plat::Utf8ToGbk(utf8); }

// A connection that answers from a table of reply codes and records what
// went out.
class ScriptedConnection : public GameServerConnection {
 public:
  using GameServerConnection::GameServerConnection;
  // Tests can cut the line by clearing connected; requests are still noted then, but SendAndWait
  // fails.
  bool IsConnected() const override { return connected; }
  bool SendAndWait(const RequestOptions& o, const MessageRecord& request, MessageRecord& reply, bool& timedOut,
                   uint32_t) override {
    // Noted before the connection check, so sent holds attempts as well as answered requests.
    sent.push_back(request.Id());
    if (!connected) return false;
    if (o.wait) {
      auto it = replies.find(request.Id());
      // A request without an entry in replies is answered with 10. A test therefore lists just the
      // requests whose answer matters to it. Without o.wait the reply is left as it came.
      reply.header.id = it == replies.end() ? 10 : it->second;
    }
    return true;
  }
  bool Sent(int32_t id) const { return std::find(sent.begin(), sent.end(), id) != sent.end(); }
  bool connected = true;
  std::map<int32_t, int32_t> replies;
  std::vector<int32_t> sent;
};

// A sink that records the codes and throws for one of them.
class RecordingSink : public ServerNotifySink {
 public:
  using ServerNotifySink::ServerNotifySink;
  int Dispatch(int32_t code, const uint8_t*, size_t) override {
    // Noted before the throw, so a code whose handler fails still appears in dispatched.
    dispatched.push_back(code);
    if (code == throwFor) throw std::runtime_error("handler failed");
    return 1;
  }
  void RecordLast(int32_t code, const uint8_t* b, size_t n, uint32_t tick) override {
    // Keeps the base behaviour and adds the code to recorded, which lets a test tell dispatching
    // and recording apart.
    recorded.push_back(code);
    ServerNotifySink::RecordLast(code, b, n, tick);
  }
  // A code to fail on; -1 matches none of the codes the tests deliver.
  int32_t throwFor = -1;
  std::vector<int32_t> dispatched, recorded;
};

// The application with its outside replaced: requests go to conn, notifications to sink, and
// boards and chat lines become strings to compare. The exit request count and tick are plain
// fields, so a test can set up a history of requests without making any.
class TestApp : public GameFrameApp {
 public:
  TestApp() : GameFrameApp("vonu", 22359, 1, 1), conn(this), sink(this) {}
  int GetChairCount() const override { return 4; }
  GameServerConnection* GetConnection() override { return &conn; }
  ServerNotifySink* GetNotifySink() override { return &sink; }
  void ShowConfirmBoard(const std::string& text, const EventRecord* ok, const EventRecord*, int seconds, uint32_t,
                        const std::string& picture) override {
    // Both kinds of board share one list as text|seconds|picture, and a confirm board with an ok
    // record gets "|ok" at the end. Tests compare the whole string or just its start.
    boards.push_back(text + "|" + std::to_string(seconds) + "|" + picture + (ok ? "|ok" : ""));
  }
  void ShowMessageBoard(const std::string& text, int seconds, uint32_t, const std::string& picture) override {
    boards.push_back(text + "|" + std::to_string(seconds) + "|" + picture);
  }
  void AppendChatLine(const std::string& markup) override { chat.push_back(markup); }
  // Returns at once, so waits in the application cost the tests no time.
  void Pause(uint32_t) override {}
  bool UseLine(const std::string& line) { return ParseCommandLine(line); }
  void UseStandalone(bool on) { SetStandalone(on); }
  int GetExitRequestCount() const override { return exitCount; }
  uint32_t GetLastExitRequestTick() const override { return exitTick; }

  ScriptedConnection conn;
  RecordingSink sink;
  std::vector<std::string> boards, chat;
  int exitCount = 0;
  uint32_t exitTick = 0;
};

// One program folder per test with the game ini; the same folder is the
// resource folder with the skin ini, as beside a program in its build.
class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home = testenv::MakeTempDir("app");
    // The variable is set before the reset, so a program folder looked up from here on is this
    // test's own.
    setenv("VONU_HOME", home.c_str(), 1);
    plat::ResetProgramDirForTest();
    plat::SetResourceDirForTest(home);
    ASSERT_TRUE(plat::MakeDirectories(home + "/skins"));
  }
  void TearDown() override {
    // Some tests set a screen size; it is removed here so that it cannot reach the next test in
    // the same process.
    unsetenv("VONU_SCREEN_SIZE");
    plat::ResetProgramDirForTest();
    plat::SetResourceDirForTest(savedResources);
  }
  void WriteIni(const std::string& file, std::initializer_list<std::array<const char*, 3>> values) {
    plat::IniFile ini;
    // Loads what is there before setting the new values, so a second call on the same file adds to
    // the first. Each entry is section, key and value.
    ini.Load(home + "/" + file);
    for (const auto& v : values) ini.SetString(v[0], v[1], Gbk(v[2]));
    ASSERT_TRUE(ini.Save(home + "/" + file));
  }
  // The hall's start data: the room record, the table record and the own
  // player at chair 2 of table 3.
  std::vector<uint8_t> StartData(uint32_t roomFlags, uint32_t options, uint32_t options3, int lookOn = 0) {
    // A fixed part followed by one player record, all zero at first. Texts are copied without a
    // terminator and rely on those zeros to end them.
    std::vector<uint8_t> b(TableRecords::kHallStartFixed + sizeof(PLAYER_RECORD), 0);
    auto put = [&](size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); };
    auto text = [&](size_t at, const std::string& t) { std::memcpy(b.data() + at, t.data(), t.size()); };
    put(0, 101);  // room id
    put(12, 9);   // room tag
    put(16, roomFlags);
    text(20, "site");
    text(84, "adverts.example");
    text(148, "notices.example");
    text(212, "group");
    put(292, options);
    put(308, options3);
    // The table record starts at 444 inside the fixed part, so its fields are written as offsets
    // from there.
    put(444 + 0, 3);  // table number
    put(444 + 8, 1);  // one player
    PLAYER_RECORD own{};
    own.userId = 1001;
    // A spectator is put at chair 0 and a player at chair 2. Line uses the same rule, and the two
    // must agree on user, table and chair.
    own.chair = lookOn ? 0 : 2;
    own.tableNumber = 3;
    own.lookOn = lookOn;
    own.silver = 700;
    std::memcpy(b.data() + TableRecords::kHallStartFixed, &own, sizeof(own));
    return b;
  }
  std::string Line(int lookOn = 0) {
    // The command line as one quoted argument with fields split by bars. The getters later return
    // 45 as the game, 101 as the room, 7001 as the hall window, 1001 as the user and 3 as the
    // table.
    return plat::FormatText("\"45|127.0.0.1|101|7001|0|1001|3|%d|%d|0|vonu|22359|0|0|0\"", lookOn ? 0 : 2, lookOn);
  }
  // Takes the two steps of a start in order, the command line and then the hall's data. It does
  // not mark the table as entered; tests that need this call SetEntered themselves.
  void Enter(TestApp& app, uint32_t roomFlags, uint32_t options, uint32_t options3 = 0, int lookOn = 0) {
    ASSERT_TRUE(app.UseLine(Line(lookOn)));
    auto data = StartData(roomFlags, options, options3, lookOn);
    ASSERT_TRUE(app.LoadHallStartData(data.data(), data.size()));
  }
  std::string home;
  // Initialised when the fixture object is built, which is before SetUp points the resource folder
  // at the temporary one.
  const std::string savedResources = plat::ResourceDir();
};

TEST_F(AppTest, FlagsAndColoursComeFromTheIniFiles) {
  WriteIni("skins/skin.ini", {{"CommColors", "AdvText", "255 0 0"},
                              {"CommColors", "AdvHeader", ""},
                              {"CommColors", "TitleText", "1 2 3"}});
  {
    TestApp app;
    EXPECT_FALSE(app.IsMatchMode()) << "no [Test] IsMatch";
    // The ini lists red, green, blue and the colour holds red in its lowest byte: "255 0 0"
    // becomes 0x0000FF, and "1 2 3" below becomes 0x030201.
    EXPECT_EQ(app.GetAdvTextColor(), 0x0000FFu);
    EXPECT_EQ(app.GetAdvHeaderColor(), 0x355808u) << "an empty value gives the default";
    EXPECT_EQ(app.GetAdvBkColor(), 0xE5F1E1u);
    EXPECT_EQ(app.GetAdvGridColor(), 0xD9E6D8u);
    EXPECT_EQ(app.GetPlayerViewHeaderColor(), 0u);
    EXPECT_EQ(app.GetTitleTextColor(), 0x030201u);
    EXPECT_EQ(app.GetGameCode(), "vonu");
    EXPECT_EQ(app.GetVersionMajor(), 1);
    EXPECT_EQ(app.GetVersionMinor(), 1);
  }
  struct {
    const char* value;
    // The value is read as a number and not as a plain 1: 7 switches match mode on too.
    bool match;
  } modes[] = {{"0", false}, {"1", true}, {"7", true}};
  for (const auto& m : modes) {
    // The file is written before each application is made, so every value is tried on a fresh
    // object.
    WriteIni("vonu.ini", {{"Test", "IsMatch", m.value}});
    TestApp app;
    EXPECT_EQ(app.IsMatchMode(), m.match) << m.value;
  }
  struct {
    const char* size;
    // The first two sizes sit on both sides of the limit: a width of 800 is still small, 801 is
    // not.
    bool small;
  } screens[] = {{"800x600", true}, {"801x600", false}, {"1366x768", false}};
  for (const auto& s : screens) {
    setenv("VONU_SCREEN_SIZE", s.size, 1);
    TestApp app;
    app.ReadScreenMetrics();
    EXPECT_EQ(app.IsSmallScreen(), s.small) << s.size;
  }
  TestApp app;
  EXPECT_FALSE(app.IsStandalone());
  app.SetViewerMode(true);
  EXPECT_TRUE(app.IsViewerMode());
  EXPECT_TRUE(app.IsStandalone()) << "viewer mode implies standalone";
}

TEST_F(AppTest, GettersAndRoomTestsReadTheRecords) {
  // Each row sets raw bits and lists what the getters must make of them. The second and third rows
  // differ only in lookOn, which shows that spectating alone takes the bank away while leaving the
  // forced exit allowed.
  struct Case {
    const char* name;
    uint32_t flags, options, options3;
    int lookOn;
    bool silver, keepPlaying, bank, forcedExit, recording, bit18;
  } cases[] = {
      {"plain", 0, 0, 0, 0, false, false, false, true, false, false},
      {"silver room with the safe box", 0x4, 1u << 24, 0, 0, true, false, true, true, false, false},
      {"a spectator never banks", 0x4, 1u << 24, 0, 1, true, false, false, true, false, false},
      {"keep playing, no forced exit", 0x4000, 0x2, 0, 0, false, true, false, false, false, false},
      {"recording and bit 18", 0, 0, (1u << 17) | (1u << 18), 0, false, false, false, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestApp app;
    Enter(app, c.flags, c.options, c.options3, c.lookOn);
    EXPECT_EQ(app.GetUserId(), 1001);
    EXPECT_EQ(app.GetRoomId(), 101);
    EXPECT_EQ(app.GetTableNo(), 3);
    EXPECT_EQ(app.GetChairNo(), c.lookOn ? 0 : 2);
    EXPECT_EQ(app.GetGameId(), 45);
    EXPECT_EQ(app.GetGameName(), "vonu");
    EXPECT_EQ(app.GetServerPort(), 22359);
    EXPECT_EQ(app.GetHallWindow(), 7001u);
    EXPECT_EQ(app.IsLookOn(), c.lookOn != 0);
    EXPECT_EQ(app.GetSiteName(), "site");
    EXPECT_EQ(app.GetGroupName(), "group");
    EXPECT_EQ(app.GetNoticeHost(), "notices.example");
    EXPECT_EQ(app.GetRoomTag(), 9);
    EXPECT_EQ(app.IsSilverRoom(), c.silver);
    EXPECT_EQ(app.IsKeepPlayingRoom(), c.keepPlaying);
    EXPECT_EQ(app.CanUseBank(), c.bank);
    EXPECT_EQ(app.CanRequestForcedExit(), c.forcedExit);
    EXPECT_EQ(app.IsRecordingRoom(), c.recording);
    EXPECT_EQ(app.RoomOption3Bit18(), c.bit18);
    // Computed from the row's own options, so it needs no column in the table.
    EXPECT_EQ(app.RoomOptionBit1(), (c.options & 0x2) != 0);
  }
  TestApp app;
  Enter(app, 0, 0);
  // The plain room allowed a forced exit in the table above, so the count of 2 is the one thing
  // that can forbid it here.
  app.exitCount = 2;
  EXPECT_FALSE(app.CanRequestForcedExit()) << "two exit requests were made";
}

TEST_F(AppTest, AdvertAndPayAddresses) {
  TestApp app;
  Enter(app, 0, 0);
  // Without an ini entry the address is built from the advert host in the start data and the game
  // id 45. The pay address has no such fallback and stays empty.
  EXPECT_EQ(app.GetAdvertUrl(), "http://adverts.example/advert/window/45/cv.htm");
  EXPECT_EQ(app.GetPayUrl(), "");
  // Written while the application is running: the same object must return the new addresses, with
  // the blanks around them removed.
  WriteIni("vonu.ini", {{"ADVERT", "WWW3", "  http://a.example/x.htm "}, {"ADVERT", "Pay", " http://p.example "}});
  EXPECT_EQ(app.GetAdvertUrl(), "http://a.example/x.htm");
  EXPECT_EQ(app.GetPayUrl(), "http://p.example");
}

TEST_F(AppTest, TheOwnEntrySortsFirstThenTheMarkedOnes) {
  TestApp app;
  Enter(app, 0, 0);
  auto ranking = [](std::initializer_list<std::pair<int32_t, int32_t>> entries) {
    // A 24-byte head and then 64 bytes for each entry, with the user id at the start of the entry
    // and the value to sort by 12 bytes in.
    std::vector<uint8_t> b(24 + 64 * entries.size(), 0);
    size_t i = 0;
    for (auto [id, value] : entries) {
      std::memcpy(b.data() + 24 + 64 * i, &id, 4);
      std::memcpy(b.data() + 24 + 64 * i + 12, &value, 4);
      ++i;
    }
    return b;
  };
  auto order = [&] {
    std::vector<int32_t> ids;
    for (const auto& e : app.Ranking()) ids.push_back(e.Fields().userId);
    return ids;
  };
  auto b = ranking({{7, 5}, {1001, 900}, {8, 3}});
  app.StoreRanking(b.data(), b.size());
  // The list is sorted even though the call returns 0.
  EXPECT_EQ(app.SortRanking(), 0) << "no table view answers";
  // The own user 1001 comes first in spite of the value 900; the others follow by rising value, 8
  // with 3 before 7 with 5.
  EXPECT_EQ(order(), (std::vector<int32_t>{1001, 8, 7}));
  b = ranking({{7, 5}, {8, 3}, {9, 1}, {1001, 2}});
  app.StoreRanking(b.data(), b.size());
  // The mark has to follow StoreRanking, as it applies to the entries just stored. It lifts 7 with
  // value 5 above 9 and 8, whose values are lower, but not above the own entry.
  app.SetRankingMark(true, 1);  // the first entry is marked
  app.SortRanking();
  EXPECT_EQ(order(), (std::vector<int32_t>{1001, 7, 9, 8}));
}

TEST_F(AppTest, EnteringSendsTheRequestOfTheModeUnlessStandalone) {
  {
    TestApp app;
    Enter(app, 0, 0);
    // Set after Enter, so the start data is complete and the mode alone keeps the request from
    // going out.
    app.UseStandalone(true);
    EXPECT_EQ(app.EnterRoomSlot(), 1);
    EXPECT_TRUE(app.conn.sent.empty()) << "a replay enters without a request";
  }
  {
    TestApp app;
    Enter(app, 0, 0);
    // This answer admits the player, and exactly one request may have been sent for it.
    app.conn.replies[200110] = 210200;
    EXPECT_EQ(app.EnterRoomSlot(), 1);
    EXPECT_EQ(app.conn.sent, (std::vector<int32_t>{200110}));
  }
  {
    TestApp app;
    Enter(app, 0, 0);
    // The same request with another answer: entering fails and the caller gets 0.
    app.conn.replies[200110] = 210087;
    EXPECT_EQ(app.EnterRoomSlot(), 0);
  }
}

TEST_F(AppTest, MatchStartDataSeatsMatchPlayerZeroAndKeepsTheStateBlock) {
  TestApp app;
  Enter(app, 0, 0);
  // The smallest body the notice accepts; the last line of this test shows that 327 bytes are
  // refused.
  std::vector<uint8_t> start(328, 0);
  auto put = [&](size_t at, int32_t v) { std::memcpy(start.data() + at, &v, 4); };
  put(0, 1001);                       // match player 0: the own user
  std::memcpy(start.data() + 20, "me", 2);
  put(192, 4000);                     // silver
  // The state block begins at 260, so its state lies at 268 and its countdown at 292.
  put(260 + 8, 550);                  // the state block's state
  put(260 + 32, 12);                  // its countdown
  // The block sits inside the player's data, which is why this word is at 296 in the notice but at
  // 264 in the stored player.
  put(296, 77);                       // match player 0's word at 264
  table_layout::MatchStartNotice notice;
  ASSERT_TRUE(table_layout::kMatchStartNotice.Read(start, notice));
  app.OnMatchStartData(notice);
  EXPECT_EQ(app.GetMatchState(), 550);
  EXPECT_TRUE(app.IsMatchStarted());
  EXPECT_EQ(app.GetMatchCountdown(), 12);
  // Match player 0 must also fill the record of seat 0, with id, silver and nickname.
  const PLAYER_RECORD& seat = app.Records().Seat(0);
  EXPECT_EQ(seat.userId, 1001);
  EXPECT_EQ(seat.silver, 4000);
  EXPECT_EQ(seat.Nickname(), "me");
  ASSERT_NE(app.FindMatchPlayer(1001), nullptr);
  EXPECT_EQ(WordOf(*app.FindMatchPlayer(1001), 264), 77);
  EXPECT_FALSE(table_layout::kMatchStartNotice.Read(start.data(), 327, notice)) << "the connection refuses it";
}

TEST_F(AppTest, SilverLimitsAndAllowanceTexts) {
  TestApp app;
  Enter(app, 0, 0);
  app.OnSilverBelowMinimum({.carried = 300, .limit = 1000});
  ASSERT_EQ(app.boards.size(), 1u);
  EXPECT_EQ(app.boards[0], Gbk("对不起，您的银子不够啦！|10|cvf没钱"));
  // Three calls, two chat lines: a failure without text gets the standard message, a failure with
  // text shows that text escaped, and the call with 1 adds no line.
  app.OnAllowanceConfig(0, "", 0, ReliefConfig{});
  app.OnAllowanceConfig(0, "<b>", 0, ReliefConfig{});
  app.OnAllowanceConfig(1, "ignored", 0, ReliefConfig{});
  ASSERT_EQ(app.chat.size(), 2u);
  EXPECT_EQ(app.chat[0], Gbk(" <z=qz系统通知> <c=255>获取低保活动配置失败!\r\n"));
  EXPECT_EQ(app.chat[1].find("<b>"), std::string::npos) << "the server's text is escaped";
  app.OnAllowanceClaim(1, "", 0, 0, 500);
  // The amount of 500 from the claim has to appear in the text of the board.
  EXPECT_EQ(app.boards.back(), Gbk("已赠送银子500两到游戏中!|10|cvf财神"));
}

TEST_F(AppTest, AnAddressOpensWholeAsOneArgumentAndItsWaitTextIsCutOnACharacter) {
  // 31 ASCII bytes, then a two-byte character across the 32-byte limit.
  std::string url = "http://example.com/abcdefghijkl" + Gbk("页") + "?a=1;b=$(x) c";
  // The two-byte character would fill bytes 32 and 33. Cutting at 32 would leave half of it, so
  // the text ends after 31 bytes and the dots follow.
  std::string text = GameFrameApp::UrlWaitText(url);
  EXPECT_EQ(text, Gbk("正在打开") + "http://example.com/abcdefghijkl" + "...");
  // The launcher is called from another thread than the test's, so every access to launched takes
  // this lock.
  std::mutex lock;
  std::vector<std::string> launched;
  plat::SetLinkLauncher([&](const std::string& program, const std::vector<std::string>& args) {
    std::lock_guard<std::mutex> g(lock);
    launched = args;
    // The program goes in front of its arguments, so one list shows the complete command.
    launched.insert(launched.begin(), program);
    return true;
  });
  TestApp app;
  Enter(app, 0, 0);
  // The characters ; & $ ( ) mean something to a shell. They must arrive unchanged inside a single
  // argument.
  std::string ascii = "http://example.com/a;b&c=$(d)";
  app.OpenUrl(ascii, 0);
  EXPECT_TRUE(testenv::WaitUntil([&] {
    std::lock_guard<std::mutex> g(lock);
    return !launched.empty();
  }, 5000));
  // The launcher refers to locals of this test, so it is taken out before they go.
  plat::SetLinkLauncher(nullptr);
  std::lock_guard<std::mutex> g(lock);
  ASSERT_EQ(launched.size(), 2u) << "the opener and the address, no shell";
  EXPECT_EQ(launched[0], "xdg-open");
  EXPECT_EQ(launched[1], ascii);
}

// ---------------------------------------------------------------------------
// The main window's close tree and deliveries (no desktop window needed).

class WindowTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // Five seconds before the 32-bit tick count wraps, so a test that advances further also runs
    // its timers across the wrap.
    clock.Set((1ull << 32) - 5000);
    plat::SetClock(&clock);
  }
  void TearDown() override {
    // The clock is a member of the fixture, so the global pointer to it is cleared before the
    // fixture is destroyed.
    plat::SetClock(nullptr);
    AppTest::TearDown();
  }
  plat::FakeClock clock;
};

TEST_F(WindowTest, TheCloseDecisionTree) {
  // Each row gives the server's answers and the state of the room, then the outcome. The answer 10
  // to 201130 means that no game runs, 210030 that one does. An empty board means that none may be
  // shown, while an empty chat leaves the chat unchecked.
  struct Case {
    const char* name;
    int lookOn;
    uint32_t flags, options;
    int32_t running;       // the 201130 reply
    int32_t leave;         // the 201125 reply
    uint32_t exitAgo;      // ms since the last exit request, 0 = none
    bool entered;
    bool closes;
    const char* board;     // the start of the board shown (UTF-8), or ""
    const char* chat;      // the start of the chat line, or ""
  } cases[] = {
      {"no game runs: leave", 0, 0, 0, 10, 10, 0, true, true, "", ""},
      {"a spectator leaves at once", 1, 0, 0, 210030, 10, 0, true, true, "", ""},
      {"29 s after an exit request", 0, 0, 0, 210030, 10, 29000, true, false, "", " <c=2906200>已经请求退出，请耐心等候其他玩家回应(1秒)"},
      {"a forced exit may be asked", 0, 0, 0, 210030, 10, 0, true, false, "", ""},
      {"a keep-playing room", 0, 0x4000, 0x2, 210030, 10, 0, true, false, "生命不息，战斗不止", ""},
      {"the stake warning", 0, 0, 0x2, 210030, 10, 0, true, false, "游戏还没有结束", ""},
      {"the server refuses the leave", 0, 0, 0, 10, 210086, 0, true, false, "生命不息，战斗不止", ""},
  };
  // The window is never created in this test: OnCloseRequest decides from the application and the
  // replies alone.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestApp app;
    Enter(app, c.flags, c.options, 0, c.lookOn);
    if (c.entered) app.SetEntered();
    app.conn.replies[201130] = c.running;
    app.conn.replies[201125] = c.leave;
    // Places the last exit request in the past of the fake clock. With 29000 the message has to
    // say one second, what is left of a wait of 30.
    app.exitTick = c.exitAgo ? plat::TickCount() - c.exitAgo : 0;
    CGameFrameWnd wnd(&app);
    EXPECT_EQ(wnd.OnCloseRequest(), c.closes);
    // The leave request goes out when the window closes and also in the row the server refuses.
    // That row is recognised by the word "refuses" in its name, so renaming it changes this check.
    EXPECT_EQ(app.conn.Sent(201125), c.closes || std::string(c.name).find("refuses") != std::string::npos);
    if (*c.board) {
      ASSERT_FALSE(app.boards.empty());
      // Only the start is compared, since the recorded board goes on with its seconds and picture.
      EXPECT_EQ(app.boards.back().rfind(Gbk(c.board), 0), 0u) << plat::GbkToUtf8(app.boards.back());
    } else {
      EXPECT_TRUE(app.boards.empty());
    }
    if (*c.chat) {
      ASSERT_EQ(app.chat.size(), 1u);
      EXPECT_EQ(app.chat[0].rfind(Gbk(c.chat), 0), 0u) << plat::GbkToUtf8(app.chat[0]);
    }
  }
}

TEST_F(WindowTest, AfterTheTableWasLeftACloseAsksNothingAndEnds) {
  // A board that timed out left the table (201125 answered, the hall told)
  // and posted the close: the server would say a game runs, but it is not
  // asked again.
  TestApp app;
  Enter(app, 0, 0, 0, 0);
  app.SetEntered();
  app.conn.replies[201130] = 210030;
  // This alone marks the table as left. The answer 210030 set above would hold the window open if
  // the close still asked for it.
  app.SendExitNotice();
  CGameFrameWnd wnd(&app);
  EXPECT_TRUE(wnd.OnCloseRequest());
  EXPECT_FALSE(app.conn.Sent(201130));
  EXPECT_FALSE(app.conn.Sent(201125));
  EXPECT_TRUE(app.boards.empty());
}

TEST_F(WindowTest, AMatchRunningKeepsTheWindow) {
  WriteIni("vonu.ini", {{"Test", "IsMatch", "1"}});
  TestApp app;
  ASSERT_TRUE(app.IsMatchMode());
  // State 550 means a match is running, and the close is turned down without a single request.
  // With 600 the same window closes and sends its leave request.
  app.SetMatchState(550);
  CGameFrameWnd wnd(&app);
  EXPECT_FALSE(wnd.OnCloseRequest());
  EXPECT_TRUE(app.conn.sent.empty());
  app.SetMatchState(600);
  EXPECT_TRUE(wnd.OnCloseRequest());
  EXPECT_TRUE(app.conn.Sent(201125));
}

// A delivery as the communication thread hands it over.
std::pair<ReceivePrefix*, MessageRecord*> Delivery(int32_t code, int32_t instance) {
  // Both records come from new and go to OnServerMessage as raw pointers; the tests do not delete
  // them. This function hides the type of the same name, so code below writes ::Delivery for the
  // type.
  auto* p = new ReceivePrefix();
  p->instanceId = instance;
  auto* r = new MessageRecord();
  r->header.id = code;
  r->body = {1, 2, 3, 4};
  return {p, r};
}

TEST_F(WindowTest, DeliveriesReachTheSinkAndAFailedOneIsReported) {
  TestApp app;
  Enter(app, 0, 0);
  CGameFrameWnd wnd(&app);
  // A delivery counts only if it carries this id. The one with another id must be neither
  // dispatched nor recorded.
  int32_t current = app.conn.GetInstanceId();
  auto [p1, r1] = Delivery(211020, current + 1);  // an older connection's
  wnd.OnServerMessage(p1, r1);
  EXPECT_TRUE(app.sink.dispatched.empty());
  EXPECT_TRUE(app.sink.recorded.empty());
  // The handler throws for this code. The window has to catch it, send 201162 and go on, which the
  // third delivery proves by arriving normally.
  app.sink.throwFor = 211030;
  auto [p2, r2] = Delivery(211030, current);
  wnd.OnServerMessage(p2, r2);
  EXPECT_TRUE(app.conn.Sent(201162)) << "the failed dispatch is reported";
  auto [p3, r3] = Delivery(211020, current);
  wnd.OnServerMessage(p3, r3);
  EXPECT_EQ(app.sink.dispatched, (std::vector<int32_t>{211030, 211020}));
  EXPECT_EQ(app.sink.recorded, (std::vector<int32_t>{211030, 211020})) << "recorded in both outcomes";
}

TEST_F(WindowTest, ABurstIsHandledAFixedShareAtATime) {
  TestApp app;
  Enter(app, 0, 0);
  CGameFrameWnd wnd(&app);
  DeliveryQueue& queue = *app.Deliveries();
  // The window made next receives its messages through this thread's queue, so the queue is set up
  // first.
  plat::EnsureThreadQueue();
  // A target for the queue to notify that does nothing itself, so the shares are taken only by the
  // calls to OnDeliveries below.
  const uint32_t told = plat::CreateWindow("Told", [](uint32_t, uint32_t, intptr_t, intptr_t) -> intptr_t { return 0; });
  queue.SetTarget(told);
  // Three full shares and five more, so the fourth turn has to stop at the end of the queue and
  // not at its limit.
  const size_t burst = 3 * CGameFrameWnd::kDeliveriesPerTurn + 5;
  for (size_t i = 0; i < burst; ++i) {
    ::Delivery* d = queue.Take();
    // Without the current id the delivery would be dropped before the sink and the count below
    // would not rise.
    d->prefix.instanceId = app.conn.GetInstanceId();
    d->record.header.id = 211020;
    ASSERT_TRUE(queue.Push(d));
  }
  for (size_t share = 1; share <= 4; ++share) {
    wnd.OnDeliveries(queue);
    EXPECT_EQ(app.sink.dispatched.size(), std::min(burst, share * CGameFrameWnd::kDeliveriesPerTurn)) << share;
  }
  EXPECT_EQ(queue.Waiting(), 0u);
  // The target is cleared before its window goes, so the queue is left with no id of a destroyed
  // window.
  queue.SetTarget(0);
  plat::DestroyWindow(told);
}

TEST_F(WindowTest, AfterEachShareTheWindowIsToldOfTheNextDeliveryAgain) {
  TestApp app;
  Enter(app, 0, 0);
  CGameFrameWnd wnd(&app);
  DeliveryQueue& queue = *app.Deliveries();
  plat::EnsureThreadQueue();
  int told = 0;
  const uint32_t window = plat::CreateWindow("Told", [&told](uint32_t, uint32_t m, intptr_t, intptr_t) -> intptr_t {
    // Counts the notifications and not the deliveries: one message may stand for a whole burst.
    if (m == WM_SOCKET_DELIVERIES) ++told;
    return 0;
  });
  queue.SetTarget(window);
  auto push = [&](size_t count) {
    for (size_t i = 0; i < count; ++i) {
      ::Delivery* d = queue.Take();
      d->prefix.instanceId = app.conn.GetInstanceId();
      d->record.header.id = 211020;
      ASSERT_TRUE(queue.Push(d));
    }
  };
  auto run = [] {
    // Runs the posted messages on this thread, without which told would not change.
    plat::Message m;
    while (plat::PeekMessage(m)) plat::DispatchMessage(m);
  };
  const size_t share = CGameFrameWnd::kDeliveriesPerTurn;
  size_t handled = 0;
  int tells = 0;
  // The sizes lie below, at and just above one share, and at three shares, the places where
  // handing over between turns could go wrong.
  for (size_t burst : {size_t{1}, size_t{10}, share, share + 1, 3 * share}) {
    SCOPED_TRACE(burst);
    push(burst);
    run();
    // One notification for the burst whatever its size: the later pushes find the window already
    // told.
    EXPECT_EQ(told, ++tells);
    handled += burst;
    // Three turns are enough for the largest burst. The limit of ten makes a stuck queue fail the
    // test instead of hanging it.
    for (int turn = 0; turn < 10 && app.sink.dispatched.size() < handled; ++turn) {
      wnd.OnDeliveries(queue);
      // This window was never made: it keeps no timer for the next share.
      EXPECT_FALSE(wnd.IsTimerRunning(kTimerDeliveries));
    }
    ASSERT_EQ(app.sink.dispatched.size(), handled);
    // The share lingered for more and then went idle: the next push tells it.
    push(1);
    run();
    // A second notification proves that the queue had gone idle. If it still believed the window
    // told, this delivery would wait unnoticed.
    EXPECT_EQ(told, ++tells);
    wnd.OnDeliveries(queue);
    ASSERT_EQ(app.sink.dispatched.size(), ++handled);
  }
  queue.SetTarget(0);
  plat::DestroyWindow(window);
}

TEST_F(WindowTest, ALostConnectionShowsItsBoard) {
  struct {
    bool entered;
    int lookOn;
    const char* text;
    bool notice;
  } cases[] = {
      {false, 0, "与服务器连接断开。", false},
      {true, 1, "与服务器连接断开。", true},
      {true, 0, "断线了！请尽快重入房间续玩。\r\n\r\n您的位置【site_group】。", true},
  };
  for (const auto& c : cases) {
    TestApp app;
    Enter(app, 0, 0, 0, c.lookOn);
    // The notice flag follows this alone: it is set for a player and a spectator who had entered,
    // and stays clear for one who had not.
    if (c.entered) app.SetEntered();
    CGameFrameWnd wnd(&app);
    // The board needs the window; the flag and the closing do not.
    wnd.OnServerDisconnected();
    EXPECT_EQ(app.GetDisconnectNotice(), c.notice);
    EXPECT_TRUE(app.boards.empty()) << "no window, no board";
  }
}

// ---------------------------------------------------------------------------
// Timers, with a desktop window on the fake clock.

class TimerTest : public WindowTest {
 protected:
  void SetUp() override {
    // The base sets the fake clock first, so the UI thread starts on it and its timers run by
    // Advance.
    WindowTest::SetUp();
    ASSERT_TRUE(plat::InitUiThread());
  }
  void TearDown() override {
    // What a test left in the queue (a quit among it) goes with it.
    plat::Message m;
    while (plat::PeekMessage(m, true)) {
    }
    // The UI thread ends while the fake clock is still in place; the base removes the clock
    // afterwards.
    plat::ShutdownUiThread();
    WindowTest::TearDown();
  }
  // Moves the fake clock and runs what fell due; false when WM_QUIT came.
  bool Advance(uint32_t ms) {
    clock.Advance(ms);
    bool alive = true;
    // A handler may post further messages, so one pass might not be enough. The loop ends early
    // when the pump reports the end.
    for (int i = 0; i < 5 && alive; ++i) alive = plat::PumpUiOnce(0);
    return alive;
  }
  // Enters the standalone application and opens its main window; the root
  // view (nullptr when the window did not open).
  GameFrameView* OpenMainWindow(TestApp& app) {
    Enter(app, 0, 0);
    // The hall window 7001 from the command line does not exist here, and outside standalone mode
    // the watchdog would end the loop after a second.
    app.UseStandalone(true);
    EXPECT_TRUE(app.CreateMainWindow());
    return app.GetRootView();
  }
};

TEST_F(TimerTest, StatisticsWatchdogAndAutoClose) {
  TestApp app;
  Enter(app, 0, 0);
  app.UseStandalone(true);  // no hall: the watchdog stays quiet
  CGameFrameWnd wnd(&app);
  ASSERT_TRUE(wnd.Create("vonu", plat::kWindowHidden, 0, 0, 0, 320, 200));
  EXPECT_TRUE(wnd.IsTimerRunning(kTimerWatchdog));
  EXPECT_EQ(wnd.StartStatsTimer60(), kTimerStats);
  EXPECT_EQ(wnd.StatsPeriodMs(), 60000u);
  // One second short of the period, in a jump that also crosses the tick wrap. A wrongly compared
  // due time would send the statistics now or miss them in the next step.
  ASSERT_TRUE(Advance(59000));
  EXPECT_FALSE(app.conn.Sent(201020));
  ASSERT_TRUE(Advance(1000));
  EXPECT_TRUE(app.conn.Sent(201020)) << "timer 5 sends the statistics";
  // A quitting player: the auto-close timer closes the window after 3 s
  // (standalone: without a leave request).
  wnd.OnPlayerQuit(PlayerQuit{7001, 1002, 3, 1});
  EXPECT_TRUE(wnd.IsTimerRunning(kTimerAutoClose));
  // One millisecond short of the three seconds, so the next step pins down the exact moment of the
  // close.
  ASSERT_TRUE(Advance(2999));
  EXPECT_NE(wnd.GetSafeHwnd(), 0u);
  // The result is not checked, because closing the window may also end the loop.
  Advance(1);
  EXPECT_FALSE(wnd.IsTimerRunning(kTimerAutoClose)) << "it runs once";
  EXPECT_EQ(wnd.GetSafeHwnd(), 0u) << "the close ran and the window went";
}

TEST_F(TimerTest, TheWatchdogEndsTheLoopWhenTheHallIsGone) {
  TestApp app;
  // Standalone mode stays off, unlike in the test before, so the watchdog looks for the hall and
  // does not find it.
  Enter(app, 0, 0);  // a hall window that no hall has
  CGameFrameWnd wnd(&app);
  ASSERT_TRUE(wnd.Create("vonu", plat::kWindowHidden, 0, 0, 0, 320, 200));
  ASSERT_TRUE(Advance(999));
  EXPECT_FALSE(Advance(1)) << "WM_QUIT after the first second";
  EXPECT_TRUE(app.conn.sent.empty()) << "no leave request and no board";
  EXPECT_TRUE(app.boards.empty());
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------
// What the application hands the other layers: the replay host, the boards'
// services, the current root view and the title-bar test of its window.

TEST_F(AppTest, TheReplayHostAndTheBoardServicesAreTheApplications) {
  std::mutex lock;
  std::vector<std::string> launched;
  plat::SetLinkLauncher([&](const std::string&, const std::vector<std::string>& args) {
    std::lock_guard<std::mutex> g(lock);
    // Only the arguments are kept, and the address is the last of them.
    launched.insert(launched.end(), args.begin(), args.end());
    return true;
  });
  {
    // The inner block ends the application before the checks after it, which need to see its
    // services removed.
    TestApp app;
    Enter(app, 0, 0);
    ReplayHost* replay = app.GetReplayHost();
    ASSERT_NE(replay, nullptr) << "without it the table view makes no replay control";
    EXPECT_EQ(replay->GetGameCode(), "vonu");
    EXPECT_EQ(replay->GetNotifySink(), &app.sink);
    EXPECT_EQ(replay->GetUserId(), 1001);

    MessageBoxServices* services = GetMessageBoxServices();
    ASSERT_EQ(services, &app.BoxServices()) << "installed when the application starts";
    EXPECT_EQ(services->GetGameName(), app.GetGameName());
    const std::string link = "http://pay.example/p?a=1";
    // The services take the flag as a number and the application as a bool; both values must give
    // the same address.
    EXPECT_EQ(services->BuildSignedUrl(link, 1), app.BuildSignedUrl(link, true));
    EXPECT_EQ(services->BuildSignedUrl(link, 0), app.BuildSignedUrl(link, false));
    // Refused at once, so the first launch seen below belongs to the real link.
    EXPECT_FALSE(services->OpenUrl(""));
    EXPECT_TRUE(services->OpenUrl(link));
    // The address is opened on a worker thread, so the test waits up to five seconds for it.
    EXPECT_TRUE(testenv::WaitUntil([&] {
      std::lock_guard<std::mutex> g(lock);
      return !launched.empty();
    }, 5000)) << "the address went to the application's URL worker";
  }
  plat::SetLinkLauncher(nullptr);
  EXPECT_EQ(GetMessageBoxServices(), nullptr) << "removed with the application";
  std::lock_guard<std::mutex> g(lock);
  ASSERT_FALSE(launched.empty());
  EXPECT_EQ(launched.back(), "http://pay.example/p?a=1");
}

// What a mouse does over the main window, as SDL reports it.
void PushMouse(uint32_t type, SDL_Window* window, int x, int y, bool leftDown) {
  // A motion event carries the held buttons as a mask and a button event names its one button, so
  // leftDown counts for motion only.
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.windowID = SDL_GetWindowID(window);
    e.motion.x = x;
    e.motion.y = y;
    e.motion.state = leftDown ? SDL_BUTTON_LMASK : 0;
  } else {
    e.button.windowID = SDL_GetWindowID(window);
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
  }
  SDL_PushEvent(&e);
}

TEST_F(TimerTest, TheMainWindowIsBorderlessAndItsRootViewFitsMinimisesAndDragsIt) {
  // Set before the window opens, because the work area the window must fill is taken from it.
  setenv("VONU_SCREEN_SIZE", "1366x768", 1);
  TestApp app;
  GameFrameView* root = OpenMainWindow(app);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(GetCurrentFrameView(), root);
  plat::SdlWindow& sdl = app.GetMainWnd()->GetSdlWindow();
  EXPECT_TRUE(SDL_GetWindowFlags(sdl.Handle()) & SDL_WINDOW_BORDERLESS) << "the root view draws the caption";
  ASSERT_TRUE(Advance(20));
  IntRect r;
  ASSERT_TRUE(app.GetWindowRect(r));
  EXPECT_EQ(r, (IntRect{0, 0, 1366, 768})) << "the window starts on the whole work area";
  EXPECT_EQ(root->IsFitToWorkArea(), 1);

  // The fit button restores the default size at the saved place, and fits again.
  const auto press = [&](int32_t id) { (void)root->OnEvent(MakeEvent(root->GetId(), id)); };
  // Sent straight to the root view, as the button's record would arrive. The rectangle is read
  // only after Advance has run the messages this causes.
  press(FE_FIT_TOGGLE);
  ASSERT_TRUE(Advance(20));
  ASSERT_TRUE(app.GetWindowRect(r));
  EXPECT_EQ(r, (IntRect{100, 100, 1150, 700}));
  EXPECT_EQ(app.GetMainWnd()->GetClientWidth(), 1050) << "the size message reached the window";
  press(FE_FIT_TOGGLE);
  ASSERT_TRUE(Advance(20));
  ASSERT_TRUE(app.GetWindowRect(r));
  EXPECT_EQ(r, (IntRect{0, 0, 1366, 768}));

  press(FE_MINIMIZE);
  EXPECT_TRUE(sdl.IsMinimized());
  sdl.Restore();
  ASSERT_TRUE(Advance(20));

  // Dragging the title bar of the restored window moves it with the pointer.
  press(FE_FIT_TOGGLE);
  // Back at 100,100 with a size of 1050 x 600, the starting point for the drag. The pointer first
  // rests on the title bar, then presses, then moves.
  ASSERT_TRUE(Advance(20));
  PushMouse(SDL_MOUSEMOTION, sdl.Handle(), 300, 10, false);
  ASSERT_TRUE(Advance(120));
  PushMouse(SDL_MOUSEBUTTONDOWN, sdl.Handle(), 300, 10, true);
  ASSERT_TRUE(Advance(120));
  // From 300,10 to 360,30 is 60 to the right and 20 down, so the window goes from 100,100 to
  // 160,120.
  PushMouse(SDL_MOUSEMOTION, sdl.Handle(), 360, 30, true);
  ASSERT_TRUE(Advance(120));
  ASSERT_TRUE(app.GetWindowRect(r));
  EXPECT_EQ(r.left, 160);
  EXPECT_EQ(r.top, 120);
  EXPECT_EQ(r.Width(), 1050) << "moved at its size";
  PushMouse(SDL_MOUSEBUTTONUP, sdl.Handle(), 300, 10, false);
  ASSERT_TRUE(Advance(120));
  EXPECT_EQ(root->GetDragOrigin().x, -1) << "the drag ended with the button";

  // Destroyed by hand while the application still exists, so the test can see that both pointers
  // to the root view are cleared.
  app.GetMainWnd()->DestroyWindow();
  EXPECT_EQ(app.GetRootView(), nullptr) << "the root view went with the window";
  EXPECT_EQ(GetCurrentFrameView(), nullptr);
}

// Records the frame events the side panel gets.
class RecordingSide : public RectScene {
 public:
  int OnEvent(const EventRecord& r) override {
    // Keeps param2 as a plain number. What param1 points to is borrowed for the event, so the two
    // values needed from it are copied at once.
    events.push_back({r.messageId, r.param2});
    // The borrowed silver and wealth records, read while the event lasts.
    if (r.messageId == SilverChangeRelay::kId) silverHeld = SilverChangeRelay::Param1(r)->silver;
    if (r.messageId == WealthChangeRelay::kId) wealthReceived = WealthChangeRelay::Param1(r)->amount;
    return 1;
  }
  std::vector<std::pair<int32_t, intptr_t>> events;
  // -1 means that no such record has come, which cannot be confused with an amount of 0.
  int32_t silverHeld = -1, wealthReceived = -1;
};

// The host operations the root view and the match screens ask of the real
// application, and what the records tell the views.
TEST_F(TimerTest, TheApplicationGivesTheRootViewItsWindowFilesAndMatchData) {
  TestApp app;
  GameFrameView* root = OpenMainWindow(app);
  ASSERT_NE(root, nullptr);
  plat::SdlWindow& sdl = app.GetMainWnd()->GetSdlWindow();
  app.FlashMainWindow();
  EXPECT_EQ(sdl.FlashCount(), 1) << "a window without the focus flashes";
  app.BringMainWindowToFront();
  EXPECT_EQ(sdl.RaiseCount(), 1);

  EXPECT_EQ(app.GetCharacterDir(7), GetHallRoot() + "Share\\Image\\Character\\7\\");
  EXPECT_EQ(app.GetShopHost(), "http://shop.localhost") << "the default, never an empty address";
  // Read again at the next call, with the blanks and the closing slash removed so that a path can
  // be added to it.
  WriteIni("vonu.ini", {{"ADVERT", "Shop", " https://shop.example/ "}});
  EXPECT_EQ(app.GetShopHost(), "https://shop.example");

  app.OnMatchSignUpFee(SignUpFee{.kind = 2, .amount = 30});
  EXPECT_EQ(app.GetSignUpFeeKind(), 2);
  EXPECT_EQ(app.GetSignUpFee(), 30);
  // An empty optional must leave the stored kind and amount alone and not reset them to 0.
  app.OnMatchSignUpFee(std::nullopt);
  EXPECT_EQ(app.GetSignUpFee(), 30) << "a reply without the fee changes nothing";
  app.SetMatchResultValues(12, 3);
  EXPECT_EQ(app.GetMatchResultValue16(), 12);
  EXPECT_EQ(app.GetMatchFinalPlace(), 3);

  // New seat names go on to the children; a character change redraws the
  // card that shows the player.
  auto* side = new RecordingSide;
  root->AttachSubSystem(side);
  // Eight names of 52 bytes each; the zeros leave every seat empty but number 2, which is filled
  // next.
  std::vector<uint8_t> names(52 * 8, 0);
  std::memcpy(names.data() + 52 * 2, "Bob", 3);
  table_layout::SeatNames seatNames;
  ASSERT_TRUE(table_layout::Read(names.data(), names.size(), seatNames));
  app.SetSeatNames(seatNames);
  ASSERT_FALSE(side->events.empty());
  EXPECT_EQ(side->events.back().first, SeatNamesRelay::kId);
  // The card has to be open on user 1001 first, because the character change redraws only the card
  // that shows that player.
  root->ShowPlayerCardAtCursor(1001, 0);
  ASSERT_NE(root->GetPlayerBoard(), nullptr);
  ASSERT_TRUE(root->GetPlayerBoard()->IsVisible());
  // User, chair and the new character. The 6 must come back as the character shown on the card.
  const int32_t change[3] = {1001, 2, 6};
  EXPECT_EQ(app.SetPlayerCharacter({.userId = change[0], .chair = change[1], .value = change[2]}), 1);
  EXPECT_EQ(root->GetShownCharacterId(), 6) << "the shown card was filled again";
  app.GetMainWnd()->DestroyWindow();
}

TEST_F(TimerTest, SilverAndWealthRecordsReachTheSidePanel) {
  TestApp app;
  GameFrameView* root = OpenMainWindow(app);
  ASSERT_NE(root, nullptr);
  auto* side = new RecordingSide;
  root->AttachSubSystem(side);
  // The start data gave this player 700. The new 900 has to reach the side panel through the relay
  // and also replace the amount in the stored record, which the last check reads.
  app.SetPlayerSilver({.chair = 2, .kind = table_layout::kSilverTakenFromSafeBox, .silver = 900});
  app.UpdatePlayerWealth({.amount = 70});
  EXPECT_EQ(side->silverHeld, 900);
  EXPECT_EQ(side->wealthReceived, 70);
  EXPECT_EQ(app.FindUserRecord(1001)->silver, 900);
  // The window goes before the application does, and the root view with its attached panel ends
  // with it.
  app.GetMainWnd()->DestroyWindow();
}

}  // namespace
