// The real program as a process, headless: the test hall launches `vonu`
// against the table server with its command line. The program connects,
// passes 201001, announces its window (0x9105), gets the start data, enters
// (200110), sends 201020 from its statistics timer, delivers a pushed
// notification to the sink and the side panel, and closes with the
// leave request and the exit notice. Each start-up failure gives its text,
// its exit notice and its exit status; a vanished hall ends the program
// within about a second.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/image_codec.h"
#include "tests/game/vonu_process_fixture.h"
#include "tests/support/skin_check.h"
#include "tests/support/test_env.h"
#include "tools/replaywriter/replay_script.h"

#if defined(VONU_PROGRAM)

namespace {

using testhall::HallScript;

class VonuProcess : public vonutest::ProcessTest {
 protected:
  // The statistics timer runs every 150 ms here instead of every 60 s.
  void SetUp() override { MakeHome("vonu-home", {{"StatsPeriodMs", "150"}}); }

  std::vector<int32_t> RequestIds() {
    std::vector<int32_t> ids;
    for (const auto& r : server->Requests()) ids.push_back(r.id);
    return ids;
  }

  static bool Has(const std::vector<int32_t>& ids, int32_t id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
  }
};

TEST_F(VonuProcess, TheMainRoadFromTheHallToTheTableAndBack) {
  tsv::StartupDefaults d;
  d.runningCode = 10;  // no game runs: closing leaves the table
  // After the enter reply the server pushes a chat notification (201210):
  // a sender, the line "hi" at 48.
  const std::string chat = "01020304" + std::string(2 * 44, '0') + "686900";
  Begin(HallScript{}, d, "reply 200110 210200 push=201210:" + chat + "\n");
  Launch({"--frames", "400"});
  ASSERT_TRUE(hall->WaitUntil([&] { return !hall->ExitNotices().empty(); }, 20000)) << Log();
  EXPECT_EQ(WaitExit(10000), 0);

  std::vector<int32_t> ids = RequestIds();
  ASSERT_GE(ids.size(), 4u);
  EXPECT_EQ(ids[0], 201001);
  EXPECT_EQ(ids[1], 200110);
  EXPECT_TRUE(Has(ids, 201020)) << "the statistics timer";
  EXPECT_TRUE(Has(ids, 201130));
  EXPECT_EQ(ids.back(), 201125) << "the leave request comes last";

  bool announced = false;
  for (const auto& p : hall->Posts()) announced |= p.message == 0x9105 && p.lParam == script.tableNumber;
  EXPECT_TRUE(announced);
  EXPECT_EQ(hall->StartDataSent(), 1u);
  testhall::ExitNoticeRecord r = hall->ExitNotices()[0];
  EXPECT_EQ(r.kind, static_cast<uint32_t>(HALL_KIND_EXIT));
  EXPECT_EQ(testhall::CheckExitNotice(script, r), "");

  std::string log = Log();
  EXPECT_NE(log.find("MainGame scene start"), std::string::npos);
  EXPECT_NE(log.find("SubSystem event 80000058"), std::string::npos) << log;
  EXPECT_EQ(log.find("ServerNotifySink: notification 201210 dropped"), std::string::npos) << log;
  // Every picture the program asked for on its way was in the skin.
  const std::string run = testenv::ReadFile(home + "/GameRun.log");
  EXPECT_NE(run.find("GameCore Start"), std::string::npos);
  EXPECT_EQ(run.find("does not exist"), std::string::npos) << run;
}

TEST_F(VonuProcess, EachStartUpFailureGivesItsTextNoticeAndStatus) {
  struct Case {
    const char* name;
    bool noServer;
    bool proxy;
    int32_t versionMajor;
    const char* text;
  } cases[] = {
      {"no server", true, false, 1, "无法连接游戏服务器，请稍后再试。"},
      {"the proxy refuses", false, true, 1, "无法连接代理服务器【127.0.0.1】，请检查设置是否正确。"},
      {"the version is refused", false, false, 2, "您的游戏程序太旧了,必须下载新的程序才能玩游戏。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    // Ports nothing listens on, held until the case ends.
    testenv::ClosedLoopbackPort noServer, noProxy;
    ASSERT_NE(noServer.Port(), 0);
    ASSERT_NE(noProxy.Port(), 0);
    tsv::StartupDefaults d;
    d.versionMajor = c.versionMajor;
    Begin(HallScript{}, d, "", c.noServer ? noServer.Port() : 0);
    if (c.proxy) {
      ASSERT_NO_FATAL_FAILURE(SetHallProxy(noProxy.Port()));
    }
    auto t0 = std::chrono::steady_clock::now();
    Launch();
    EXPECT_EQ(WaitExit(20000), 1);
    auto took = std::chrono::steady_clock::now() - t0;
    // The text stays up for its pause (2 s, or 3 s for the version).
    EXPECT_GE(took, std::chrono::milliseconds(c.versionMajor == 1 ? 1900 : 2900));
    EXPECT_NE(Log().find(c.text), std::string::npos) << Log();
    // The hall's reader acknowledged the notice before the program ended;
    // the hall's worker records it on its own time.
    ASSERT_TRUE(hall->WaitUntil([&] { return !hall->ExitNotices().empty(); }, 20000));
    ASSERT_EQ(hall->ExitNotices().size(), 1u);
    EXPECT_EQ(hall->ExitNotices()[0].kind, static_cast<uint32_t>(HALL_KIND_EXIT));
    if (c.versionMajor == 2) {
      EXPECT_EQ(hall->ExitNotices()[0].fields.version1, 2);
    }
    EXPECT_EQ(hall->StartDataSent(), 0u) << "no window was announced";
  }
}

TEST_F(VonuProcess, TheWatchdogEndsTheProgramSoonAfterTheHallVanishes) {
  Begin(HallScript{}, tsv::StartupDefaults());
  Launch();
  ASSERT_TRUE(server->WaitRequests(2, 15000)) << Log();
  hall->Vanish();
  // Timer 1 runs every 1000 ms and the program ends at its next turn; the
  // bound only keeps a broken watchdog from hanging the test.
  EXPECT_EQ(WaitExit(8000), 0);
  EXPECT_TRUE(hall->ExitNotices().empty()) << "no exit notice when the hall is gone";
}

TEST_F(VonuProcess, ALostConnectionRelaunchesWithTheRelaunchLineAndNoExitNotice) {
  tsv::StartupDefaults d;
  Begin(HallScript{}, d);
  Launch({"--frames", "300"});
  ASSERT_TRUE(server->WaitRequests(2, 15000)) << Log();
  server->Stop();  // the connection drops: a network error of the game
  EXPECT_EQ(WaitExit(15000), 0);
  // The new instance starts with look-on 0 and re-enter 1 and all fifteen
  // fields; it finds no server and says goodbye itself.
  ASSERT_TRUE(hall->WaitUntil([&] { return !hall->ExitNotices().empty(); }, 20000)) << Log();
  std::string log = Log();
  size_t first = log.find("started with");
  size_t second = log.find("started with", first + 1);
  ASSERT_NE(second, std::string::npos) << log;
  std::string relaunchLine = log.substr(second, log.find('\n', second) - second);
  EXPECT_NE(relaunchLine.find("|1001|3|0|0|1|vonu|"), std::string::npos) << relaunchLine;
  EXPECT_EQ(hall->ExitNotices().size(), 1u) << "only the relaunched instance sent one";
  EXPECT_NE(log.find("无法连接游戏服务器"), std::string::npos);
}

// A writer-made replay of this game: two seated players, two more sit down
// and one speaks within the first 300 ms.
std::string ViewerScript() {
  return std::string(R"(layout game
game vonu
game-id 359
version 1 1
recorder 1001 0
started 20261227 081500
saved 20261227 083000
table room=22 table=33 flags=4 silver-room=1 seats=4
player chair=0 id=1001 name="东风" silver=1000 points=10
player chair=1 id=1002 name="南风" silver=2000 points=20
at 0 sit chair=2 id=1003 name="西风" silver=300
at 100 sit chair=3 id=1004 name="北风" silver=400
at 200 chat id=1003 chair=2 table=33 room=22 text="你好"
at 300 silver chair=0 silver=900
)");
}

TEST_F(VonuProcess, AViewerRunPlaysAReplayInTheRootViewWithTheGeneratedSkin) {
  // The program folder ($VONU_HOME) holds no skin: the build's generated
  // skin is found beside the executable.
  ASSERT_FALSE(plat::FileExists(home + "/skins"));
  std::vector<std::string> errors;
  auto file = replaywriter::BuildReplay(ViewerScript(), errors);
  ASSERT_TRUE(file.has_value()) << (errors.empty() ? "" : errors[0]);
  const std::string replay = home + "/table.qzrep";
  ASSERT_TRUE(plat::WriteFileBytes(replay, file->data(), file->size()));

  setenv("VONU_SCREEN_SIZE", "1024x768", 1);
  std::string dir = testenv::ScreensDir();
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  std::string shot = dir + "/vonu_viewer_1024x768.png";
  Spawn({VONU_PROGRAM, "--frames", "90", "--screenshot", shot, replay});
  EXPECT_EQ(WaitExit(20000), 0);
  unsetenv("VONU_SCREEN_SIZE");

  // The file was opened in the table view and its records reached the
  // sink's handlers in order, with no hall and no server.
  // Loading feeds the first record (a player sits: 80000014 to the views)
  // and plays on by itself: the second sitting, then the chat line
  // (80000058 to the side view).
  const std::string log = Log();
  EXPECT_EQ(log.find("ReplayPlayer: "), std::string::npos) << log;
  EXPECT_EQ(log.find("ServerNotifySink: "), std::string::npos) << log;
  const size_t firstSit = log.find("MainGame event 80000014");
  const size_t open = log.find("the replay " + replay + " is open");
  ASSERT_NE(open, std::string::npos) << log;
  EXPECT_LT(firstSit, open) << log;
  const size_t secondSit = log.find("MainGame event 80000014", open);
  ASSERT_NE(secondSit, std::string::npos) << "played on after the load\n" << log;
  EXPECT_NE(log.find("SubSystem event 80000058", secondSit), std::string::npos)
      << "the recorded chat line reached the side view after the second sitting\n" << log;

  auto bytes = plat::ReadFileBytes(shot);
  ASSERT_TRUE(bytes.has_value()) << shot;
  plat::DecodedImage image;
  std::string error;
  ASSERT_TRUE(plat::DecodeImageBytes(bytes->data(), bytes->size(), plat::ImageFormat::kPng, image, error)) << error;
  ASSERT_EQ(image.width, 1024u);
  ASSERT_EQ(image.height, 768u);
  auto rgb = [&](uint32_t x, uint32_t y) {
    const uint8_t* p = image.bgra.data() + 4 * (y * image.width + x);
    return std::array<int, 3>{p[2], p[1], p[0]};
  };
  // The table's middle is the green felt; the close button at the title
  // bar's right end is red; the title bar itself is neither.
  auto felt = rgb(image.width * 3 / 8, image.height / 2);
  EXPECT_GT(felt[1], felt[0] + 20);
  EXPECT_GT(felt[1], felt[2] + 20);
  auto close = rgb(image.width - 14, 12);
  EXPECT_GT(close[0], close[1] + 60) << "the close button";
  auto bar = rgb(image.width / 2, 4);
  EXPECT_GT(bar[2], bar[1]) << "the title bar";
  // The table view starts 1 pixel in and below the 24-pixel title bar; the
  // table's corner piece lies 13 pixels inside its top-left corner: warm,
  // not felt.
  auto corner = rgb(1 + 13 + 6, 25 + 13 + 6);
  EXPECT_GT(corner[0], corner[2] + 60) << "the table's corner piece";
  // The table is seen from the recording player's chair: the own name
  // board stands at the bottom of the table, right of the replay control.
  auto own = rgb(470, image.height - 30);
  EXPECT_GT(own[2], own[1] + 20) << "the own name board";
  // The side panel stands beside the table: its chat area low in the right
  // column is light.
  auto chat = rgb(image.width - 120, image.height * 3 / 4);
  EXPECT_GT(std::min({chat[0], chat[1], chat[2]}), 200) << "the side panel's chat area";
  EXPECT_EQ(log.find("GameScene: 0 of"), std::string::npos) << "the game's packs opened";
  EXPECT_NE(log.find(" game packs opened"), std::string::npos) << log;
}

TEST_F(VonuProcess, WithoutACommandLineTheProgramAsksForTheHallAndSaysHowALocalSessionStarts) {
  struct Case {
    std::vector<std::string> args;
    bool byHand;
    const char* logged = "no hall command line";
  } cases[] = {
      {{VONU_PROGRAM}, true},
      {{VONU_PROGRAM, "45|127.0.0.1|101"}, true},  // fewer than the ten fields
      // Out-of-range fields: the chair, the port.
      {{VONU_PROGRAM, "45|127.0.0.1|101|0|0|1001|3|99|0|0"}, true, "the chair 99 lies outside 0-7"},
      {{VONU_PROGRAM, "45|127.0.0.1|101|0|0|1001|3|1|0|0|vonu|70000"}, true, "the server port 70000 lies outside"},
      {{VONU_PROGRAM, "--frames", "5", home + "/vonu.ini"}, false},  // an existing file: the viewer
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    const std::string errors = home + "/stderr.txt";
    Spawn(c.args, errors);
    if (!c.byHand) {
      EXPECT_EQ(WaitExit(20000), 0);
      EXPECT_EQ(testenv::ReadFile(errors).find("scripts/run.sh"), std::string::npos);
      continue;
    }
    EXPECT_EQ(WaitExit(10000), 1);
    // The hall's question is asked (headless: answered no), and the
    // terminal learns how to start a session on this machine.
    EXPECT_NE(Log().find(c.logged), std::string::npos) << Log();
    EXPECT_NE(testenv::ReadFile(errors).find("bash scripts/run.sh"), std::string::npos) << testenv::ReadFile(errors);
  }
}

}  // namespace

#endif
