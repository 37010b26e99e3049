// The start-up flow as processes: the test hall launches the stand-in game,
// which reads its command line, connects the hall link, receives its start
// data, passes the version check against the table server, enters the
// table, asks for its web sign and says goodbye with the exit notice; and a
// game whose hall vanishes ends within about two seconds.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <thread>

#include "frame/platform_helpers.h"
#include "platform/ini.h"
#include "tests/support/hall_session.h"
#include "tests/support/test_env.h"
#include "tools/hall/test_hall.h"
#include "tools/tableserver/ts_key_file.h"
#include "tools/tableserver/ts_server.h"
#include "tools/testproxy/test_proxy.h"

// The test of the hall program passes it to posix_spawn, so that the program inherits this
// process's environment.
extern char** environ;

namespace {

using testhall::HallScript;
using testhall::TestHall;

#if defined(HALL_TEST_CLIENT)

// A hall and a table server with its defaults, sharing a new packet key;
// the stand-in game is launched by the hall.
class StartupFlowTest : public ::testing::Test, protected testenv::HallSession {
 protected:
  // Hides the base's Begin, hence the qualified call; the arguments these tests share are fixed
  // here.
  void Begin(const HallScript& s, const tsv::StartupDefaults& defaults) {
    HallSession::Begin(s, defaults, "", 0, "flow");
  }
  int Launch(const char* actions) {
    // The launched game inherits the actions through the environment. They are removed right after
    // the launch, so that no later child of this process sees them.
    setenv("HALL_TEST_CLIENT_ACTIONS", actions, 1);
    int pid = hall->LaunchClient(HALL_TEST_CLIENT);
    unsetenv("HALL_TEST_CLIENT_ACTIONS");
    return pid;
  }
  // The first test also calls this itself between its cases, so End runs before the first Begin
  // too.
  void TearDown() override { End(); }
};

int32_t Word(const tsv::Bytes& b, size_t offset) { return static_cast<int32_t>(tsv::WordAt(b, offset)); }

// Checks the enter body field by field; every byte no field covers is zero.
void CheckEnterBody(const tsv::Bytes& body, const HallScript& s, bool withExtra) {
  // The own record adds 136 bytes behind the short body: 108 + 136 = 244. The size is asserted
  // first because the reads below use fixed offsets.
  ASSERT_EQ(body.size(), withExtra ? 244u : 108u);
  std::string machineId = GetMachineId();
  ASSERT_FALSE(machineId.empty());
  // Shorter than its 32-byte field, so at least one zero byte follows the id.
  ASSERT_LT(machineId.size(), 32u);
  struct {
    const char* name;
    size_t offset;
    int32_t want;
  } words[] = {{"user", 0, s.userId},       {"flags", 4, 1},          {"game", 8, s.gameId},
               {"room", 12, s.roomId},      {"table", 16, s.tableNumber}, {"chair", 20, s.chair},
               {"look-on", 56, s.lookOn},   {"settings", 72, 1},      {"room value B", 88, s.roomValueB}};
  // One flag for each byte of the body. A word at offset 72 marks 72 to 75, and what is left
  // unmarked at the end must be zero.
  std::vector<bool> covered(body.size(), false);
  for (const auto& w : words) {
    EXPECT_EQ(Word(body, w.offset), w.want) << w.name;
    std::fill(covered.begin() + w.offset, covered.begin() + w.offset + 4, true);
  }
  // The id and its zero padding together fill bytes 24 to 55; an id of 20 characters is followed
  // by 12 zeros.
  EXPECT_EQ(body.substr(24, 32), machineId + std::string(32 - machineId.size(), '\0')) << "machine id";
  std::fill(covered.begin() + 24, covered.begin() + 56, true);
  if (withExtra) {
    // The own player in the wire form.
    const size_t e = 108;
    EXPECT_EQ(Word(body, e + 0), s.userId);
    EXPECT_EQ(Word(body, e + 4), 1);
    EXPECT_EQ(Word(body, e + 12), s.tableNumber);
    EXPECT_EQ(Word(body, e + 16), s.chair);
    // At byte 192 of the body (108 + 84); the amount is the one the test gave its own player.
    EXPECT_EQ(Word(body, e + 84), 2500) << "silver";
    // Must match the name the test makes its player with: user 1201 gives "flow1201".
    std::string nick = "flow" + std::to_string(s.userId);
    // One byte more than the name, so that its closing zero is compared too.
    EXPECT_EQ(body.substr(e + 36, nick.size() + 1), nick + std::string(1, '\0'));
    for (size_t o : {0, 4, 12, 16, 84}) std::fill(covered.begin() + e + o, covered.begin() + e + o + 4, true);
    // The name's whole 32-byte field counts as covered, though only the name and its closing zero
    // were compared.
    std::fill(covered.begin() + e + 36, covered.begin() + e + 68, true);
  }
  // In the short body this leaves bytes 60 to 71, 76 to 87 and 92 to 107.
  for (size_t i = 0; i < body.size(); ++i) {
    if (covered[i]) continue;
    EXPECT_EQ(body[i], '\0') << "byte " << i;
  }
}

// Runs the whole flow three times: a player without and with the own record, and a spectator,
// whose enter request is answered with another code.
TEST_F(StartupFlowTest, TheGameChecksItsVersionEntersAndSaysGoodbye) {
  struct Case {
    const char* name;
    uint32_t roomOptions;
    int32_t lookOn;
    int32_t enterCode;
  } cases[] = {
      {"a player, short enter body", 0, 0, 210200},
      {"a player, with the own record", 0x40, 0, 210200},
      {"a spectator", 0x40, 1, 210210},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Ends the session of the case before; the last one is ended by the framework's own call.
    TearDown();
    HallScript s;
    s.userId = 1201;
    s.tableNumber = 5;
    // A spectator looks on at chair 0 while the other player sits at 1; a player takes chair 2 and
    // the other 3.
    s.chair = c.lookOn ? 0 : 2;
    s.lookOn = c.lookOn;
    s.roomOptions = c.roomOptions;
    s.roomValueB = 77;
    // The name and the silver come back in CheckEnterBody, which expects "flow" with the user id,
    // and 2500.
    PLAYER_RECORD own = testhall::MakePlayer(s.userId, s.chair, "flow1201", s.tableNumber, s.lookOn, 2500);
    own.flags = PLAYER_FLAG_MEMBER;
    (c.lookOn ? s.spectators : s.players).push_back(own);
    s.players.push_back(testhall::MakePlayer(1202, c.lookOn ? 1 : 3, "other", s.tableNumber));
    tsv::StartupDefaults d;
    d.enterCode = c.enterCode;
    Begin(s, d);
    ASSERT_NE(Launch(""), 0);
    // The notice is the game's last step, so the requests and counts read below are complete.
    ASSERT_TRUE(hall->WaitUntil([&] { return !hall->ExitNotices().empty(); }, 15000));

    auto requests = server->Requests();
    // Asserted, since both entries are indexed below: first the version check, then the enter
    // request.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].id, 201001);
    EXPECT_TRUE(requests[0].body.empty());
    EXPECT_TRUE(requests[0].replyWanted);
    EXPECT_EQ(requests[1].id, 200110);
    // Compared with the session's own script, not the local s. Bit 0x40 of the room options
    // decides between 244 and 108 bytes.
    CheckEnterBody(requests[1].body, script, c.roomOptions & 0x40);
    EXPECT_TRUE(server->Problems().empty());

    // Exactly once each: a repeated start data or web sign would fail here.
    EXPECT_EQ(hall->StartDataSent(), 1u);
    EXPECT_EQ(hall->SignsAnswered(), 1u);
    testhall::ExitNoticeRecord r = hall->ExitNotices()[0];
    EXPECT_EQ(r.kind, static_cast<uint32_t>(HALL_KIND_EXIT));
    // The check returns what is wrong with the notice, and an empty text when it fits the script.
    EXPECT_EQ(testhall::CheckExitNotice(script, r), "");
    EXPECT_EQ(r.fields.roomId, script.roomId);
    // The version was accepted: neither of its values was handed out.
    EXPECT_EQ(r.fields.version1, 0);
    EXPECT_EQ(r.fields.version2, 0);
  }
}

// A server of version 2.0 refuses the game, which must then leave without entering and report that
// version to the hall.
TEST_F(StartupFlowTest, ARefusedVersionCarriesTheServerVersionInTheExitNotice) {
  tsv::StartupDefaults d;
  d.versionMajor = 2;
  d.versionMinor = 0;
  Begin(HallScript{}, d);
  ASSERT_NE(Launch(""), 0);
  ASSERT_TRUE(hall->WaitUntil([&] { return !hall->ExitNotices().empty(); }, 15000));
  auto requests = server->Requests();
  ASSERT_EQ(requests.size(), 1u) << "no enter request after a refused version";
  EXPECT_EQ(requests[0].id, 201001);
  // Only the major number is compared: the minor one is 0 here, which an accepted version leaves
  // in the notice as well.
  EXPECT_EQ(hall->ExitNotices()[0].fields.version1, 2);
}

TEST_F(StartupFlowTest, TheGameReachesTheTableServerThroughTheHallsProxy) {
  testproxy::ProxyOptions po;
  po.protocol = testproxy::Protocol::kSocks5;
  testproxy::TestProxy proxy(po);
  ASSERT_TRUE(proxy.Ok());
  Begin(HallScript{}, tsv::StartupDefaults());
  // After Begin, which starts the session, and before the launch, so that the game starts with the
  // proxy already set. The macro is needed because a fatal failure inside a helper returns only
  // from the helper.
  ASSERT_NO_FATAL_FAILURE(SetHallProxy(proxy.Port()));
  ASSERT_NE(Launch(""), 0);
  ASSERT_TRUE(hall->WaitUntil([&] { return !hall->ExitNotices().empty(); }, 15000));
  auto sessions = proxy.Sessions();
  // A single session, so nothing but the connection to the table server went through the proxy.
  ASSERT_EQ(sessions.size(), 1u);
  // The proxy was asked for the table server's own port, which shows that the game did not go
  // round it.
  EXPECT_EQ(sessions[0].targetPort, server->Port());
  EXPECT_TRUE(sessions[0].relayed);
  ASSERT_EQ(server->Requests().size(), 2u);
  EXPECT_EQ(server->Requests()[1].id, 200110);
}

TEST_F(StartupFlowTest, TheWatchdogEndsTheGameSoonAfterTheHallVanishes) {
  Begin(HallScript{}, tsv::StartupDefaults());
  // This action keeps the game running after its sign instead of saying goodbye.
  int pid = Launch("watchdog");
  ASSERT_NE(pid, 0);
  // Entered and signed: the game now only watches its hall.
  ASSERT_TRUE(hall->WaitUntil([&] { return hall->SignsAnswered() == 1; }, 15000));
  // The version check and the enter request; both must be through before the hall goes, or the
  // test would measure a game still starting.
  ASSERT_TRUE(server->WaitRequests(2, 5000));
  // Taken before the hall goes, so the measured time includes the vanishing itself.
  auto t0 = std::chrono::steady_clock::now();
  hall->Vanish();
  // Signal 0 only asks whether the process exists. The bound of 5 seconds lies above the 2.5
  // allowed below, so a late end is told apart from none.
  bool ended = testenv::WaitUntil([&] { return kill(pid, 0) != 0; }, 5000);
  auto took = std::chrono::steady_clock::now() - t0;
  EXPECT_TRUE(ended);
  EXPECT_LE(took, std::chrono::milliseconds(2500));
  EXPECT_TRUE(hall->ExitNotices().empty()) << "the watchdog ends the game without a notice";
}

#endif

#if defined(HALL_TEST_CLIENT) && defined(TESTHALL_PROGRAM)
// The test hall program with its own table server, end to end.
TEST(StartupFlowProgram, TheHallStartsATableServerAndTheGameEntersIt) {
  // Runs the hall as a program of its own and judges it by its exit status and what it printed,
  // since its objects are out of reach here.
  std::string root = testenv::MakeTempDir("flowprog");
  std::string out = root + "/out.txt";
  // Room options 64 is the bit 0x40 of the tests above, so the enter request carries the own
  // record; the hall gets a subfolder, which keeps the output file out of its root.
  std::vector<std::string> args = {TESTHALL_PROGRAM, "--client", HALL_TEST_CLIENT, "--root", root + "/hall",
                                   "--hall-id", "7400", "--room-options", "64", "--room-value-b", "77",
                                   "--table-server", "--table-defaults", "enter=210220", "--timeout", "20"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  // Checked only after the file actions are released, since a failed assertion leaves the test at
  // once.
  ASSERT_EQ(spawned, 0);
  int status = 0;
  // This wait has no bound of its own; the program is given a timeout of 20 in its arguments.
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  std::string text = testenv::ReadFile(out);
  // The exit status below has a meaning only when the program ended by itself and not by a signal.
  ASSERT_TRUE(WIFEXITED(status)) << text;
  EXPECT_EQ(WEXITSTATUS(status), 0) << text;
  // Each step must have left its line. The 244 bytes show the own record was sent, and versions
  // 0/0 that the version was accepted, as in the first test.
  for (const char* line : {"hall_test_client: start data loaded", "hall_test_client: version accepted",
                           "hall_test_client: enter done (result 0)", "hall_test_client: web sign 5f1c0a9e",
                           "testhall: table request 201001, 0 bytes", "testhall: table request 200110, 244 bytes: e9030000",
                           "versions 0/0"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  // The steps can all be there and a check still have complained, so the output is searched for
  // complaints too.
  EXPECT_EQ(text.find("table problem"), std::string::npos) << text;
  EXPECT_EQ(text.find("wrong"), std::string::npos) << text;
}
#endif

}  // namespace
