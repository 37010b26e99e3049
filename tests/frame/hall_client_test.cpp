/*
 * Exercises HallClient without a running hall, by handing it byte records built and enciphered
 * here and checking what comes out. The helpers lay out plain records, seal them under one fixed
 * key, and the client fixture holds that same key, so a sealed record can be read back. Results
 * are seen in three ways: the returned code, the strings and bytes the handlers collect, and the
 * seats and counts in the shared TableRecords. A second fixture points the hall folder at a
 * temporary directory through environment variables, to test finding the key file and launching
 * the hall program.
 */
#include "tests/support/kept_words.h"
#include "frame/hall_client.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "frame/table_records.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/msgbox.h"
#include "tests/support/test_env.h"

namespace {

// Gives a fixed, non-repeating start to the key: 3, 10, 17 and so on. The cast keeps the low byte,
// so index 36 gives 255 and index 37 would give 262, stored as 6.
std::array<uint8_t, kHallKeyBlockSize> TestKey() {
  std::array<uint8_t, kHallKeyBlockSize> k{};
  for (size_t i = 0; i < k.size(); ++i) k[i] = static_cast<uint8_t>(i * 7 + 3);
  return k;
}

// The whole struct is zeroed first because Append copies it byte for byte; fields not set here
// must still have defined values. Table 3 matches the table number the client fixture uses.
PLAYER_RECORD Player(int32_t userId, int32_t chair, int32_t lookOn = 0) {
  PLAYER_RECORD r;
  std::memset(&r, 0, sizeof(r));
  r.userId = userId;
  r.chair = chair;
  r.lookOn = lookOn;
  r.tableNumber = 3;
  return r;
}

// Copies the object's memory as it lies, so T must be trivially copyable and hold no pointers that
// matter to the reader.
template <typename T>
void Append(std::vector<uint8_t>& out, const T& v) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(&v);
  out.insert(out.end(), p, p + sizeof(T));
}

// Ordinary start data with the given players, no spectators, no room list.
std::vector<uint8_t> StartData(const std::vector<PLAYER_RECORD>& players) {
  // The order is fixed: room, table, one record per player, then a zeroed block for the level
  // title text. The player count in the table is taken from the list, so count and contents agree
  // unless Recounted changes them.
  ROOM_INFO room;
  std::memset(room.bytes, 0, sizeof(room.bytes));
  PutWord(room, 0, 101);
  TABLE_INFO table;
  std::memset(table.bytes, 0, sizeof(table.bytes));
  PutWord(table, 8, static_cast<int32_t>(players.size()));
  std::vector<uint8_t> out;
  Append(out, room);
  Append(out, table);
  for (const auto& p : players) Append(out, p);
  out.resize(out.size() + TableRecords::kLevelTitleText, 0);
  return out;
}

// A record as the hall sends it: enciphered under the test key.
std::vector<uint8_t> Sealed(const std::vector<uint8_t>& plain) {
  HallLinkKey k;
  k.Set(TestKey());
  return EncipherHallData(k, plain.data(), plain.size());
}

// Start data whose table counts the given players and spectators.
std::vector<uint8_t> Recounted(std::vector<uint8_t> d, int32_t players, int32_t spectators) {
  // Only the two counts are overwritten, at bytes 8 and 12 of the table that follows the room; no
  // records are added or removed. Taking the vector by value leaves the caller's data alone.
  std::memcpy(d.data() + sizeof(ROOM_INFO) + 8, &players, 4);
  std::memcpy(d.data() + sizeof(ROOM_INFO) + 12, &spectators, 4);
  return d;
}

// Sets up a client that has a key, a command line and handlers but no connection. The identity
// given to the records repeats the command line's user 7, chair 1 and table 3, so both objects
// agree on who the local player is.
class HallClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HallCommandLine c;
    c.gameId = 45;
    c.roomId = 101;
    c.hallWindow = 5150;
    c.userId = 7;
    c.tableNumber = 3;
    c.chair = 1;
    client.SetCommandLine(c);
    client.Key().Set(TestKey());
    records.SetOwnIdentity(7, 1, 3, 0);
    HallClient::Handlers h;
    h.spectatorJoined = [this](const PLAYER_RECORD& r) { seen.push_back("spectator " + std::to_string(r.userId)); };
    h.playerQuit = [this](const PlayerQuit& q) { seen.push_back("quit " + std::to_string(q.userId)); };
    h.playerCard = [this](const PLAYER_RECORD& r) { seen.push_back("card " + std::to_string(r.userId)); };
    h.passOn = [this](uint32_t kind, const uint8_t* data, size_t n) {
      passed.push_back(kind);
      // The bytes are copied so that the test can compare them after the call has returned.
      passedBytes.assign(data, data + n);
    };
    client.SetHandlers(h);
  }
  HallClient client;
  TableRecords records;
  std::vector<std::string> seen;
  std::vector<uint32_t> passed;
  std::vector<uint8_t> passedBytes;
};

TEST_F(HallClientTest, RecordsForTheMainWindowAreCheckedByKind) {
  std::vector<uint8_t> card = [] {
    std::vector<uint8_t> v;
    Append(v, Player(33, 2));
    return v;
  }();
  std::vector<uint8_t> quit(16, 0);
  // The second word, 44, is the user id the quit handler is expected to report.
  int32_t quitWords[4] = {5150, 44, 3, 2};
  std::memcpy(quit.data(), quitWords, 16);
  std::vector<uint8_t> junk(17, 0xAB);

  // The short spectator is cut to 200 bytes before sealing, so its length is at fault and not its
  // key. The start record recounted to 5 players still carries only two. With both counts at
  // 0x7FFFFFFF, even their sum overflows a signed 32-bit integer, so a size check done in that
  // width would go wrong.
  struct Case {
    const char* name;
    uint32_t kind;
    std::vector<uint8_t> bytes;
    HallCopyResult result;
    std::string seen;
  } cases[] = {
      {"spectator", HALL_KIND_SPECTATOR, Sealed(card), HallCopyResult::kSpectatorJoined, "spectator 33"},
      {"short spectator", HALL_KIND_SPECTATOR, Sealed(std::vector<uint8_t>(card.begin(), card.begin() + 200)),
       HallCopyResult::kRefused, ""},
      {"card", HALL_KIND_PLAYER_CARD, Sealed(card), HallCopyResult::kPlayerCard, "card 33"},
      {"short card", HALL_KIND_PLAYER_CARD, junk, HallCopyResult::kRefused, ""},
      {"quit", HALL_KIND_PLAYER_QUIT, Sealed(quit), HallCopyResult::kPlayerQuit, "quit 44"},
      {"empty quit", HALL_KIND_PLAYER_QUIT, {}, HallCopyResult::kRefused, ""},
      {"ignored", HALL_KIND_IGNORED, junk, HallCopyResult::kIgnored, ""},
      {"other kind", 99, junk, HallCopyResult::kPassedOn, ""},
      {"start", HALL_KIND_START_DATA, Sealed(StartData({Player(7, 1), Player(8, 0)})), HallCopyResult::kStartLoaded,
       ""},
      {"start short of its count", HALL_KIND_START_DATA,
       Sealed(Recounted(StartData({Player(7, 1), Player(8, 0)}), 5, 0)), HallCopyResult::kStartFailed, ""},
      {"start below the fixed part", HALL_KIND_START_DATA, junk, HallCopyResult::kStartFailed, ""},
      {"start counting more than any record holds", HALL_KIND_START_DATA,
       Sealed(Recounted(StartData({Player(7, 1)}), 0x7FFFFFFF, 0x7FFFFFFF)), HallCopyResult::kStartFailed, ""},
  };
  // All cases share one client and one set of records, which are not reset between rounds; only
  // the collected results are cleared.
  for (const Case& c : cases) {
    seen.clear();
    passed.clear();
    EXPECT_EQ(client.HandleCopyData(c.kind, c.bytes.data(), c.bytes.size(), records), c.result) << c.name;
    EXPECT_EQ(seen.empty() ? "" : seen[0], c.seen) << c.name;
    // Every record then goes on unchanged.
    ASSERT_EQ(passed.size(), 1u) << c.name;
    // The expected bytes are the sealed ones, so the handler must receive the record as it
    // arrived, not its deciphered form, even when it was refused.
    EXPECT_EQ(passed[0], c.kind);
    EXPECT_EQ(passedBytes, c.bytes) << c.name;
  }
}

TEST_F(HallClientTest, SpectatorsCountAndStartDataFillsTheSeats) {
  auto start = Sealed(StartData({Player(7, 1), Player(8, 0)}));
  ASSERT_EQ(client.HandleCopyData(HALL_KIND_START_DATA, start.data(), start.size(), records),
            HallCopyResult::kStartLoaded);
  // Seats follow the chair in each record, not the order of the list: user 7 comes first but sits
  // in chair 1.
  EXPECT_EQ(records.Seat(0).userId, 8);
  EXPECT_EQ(records.Seat(1).userId, 7);
  std::vector<uint8_t> guest;
  // The last argument sets lookOn to 1. The start data counted no spectators, so this single
  // record must bring the count to 1.
  Append(guest, Player(50, 0, 1));
  auto wire = Sealed(guest);
  client.HandleCopyData(HALL_KIND_SPECTATOR, wire.data(), wire.size(), records);
  EXPECT_EQ(records.Table().SpectatorCount(), 1);
  EXPECT_TRUE(records.IsSpectatorUser(50));
}

TEST_F(HallClientTest, WithoutAKeyNothingIsRead) {
  // This client has neither key nor handlers. The start data is well formed and sealed as in the
  // tests that load it, so the absent key is what makes it fail.
  HallClient bare;
  auto wire = Sealed(StartData({Player(7, 1)}));
  EXPECT_EQ(bare.HandleCopyData(HALL_KIND_START_DATA, wire.data(), wire.size(), records),
            HallCopyResult::kStartFailed);
  std::vector<uint8_t> card(336, 0);
  EXPECT_EQ(bare.HandleCopyData(HALL_KIND_PLAYER_CARD, card.data(), card.size(), records), HallCopyResult::kRefused);
}

TEST_F(HallClientTest, WithoutAHallNothingIsSent) {
  // No connection was made: every operation towards the hall declines.
  EXPECT_FALSE(client.IsHallAlive());
  EXPECT_FALSE(client.AnnounceGameWindow(12, false));
  EXPECT_FALSE(client.SendExitNotice(12, ExitNoticeState{}));
  EXPECT_FALSE(client.AskHallOpenUrl("http://example.test/"));
  EXPECT_FALSE(client.PostToHallFrame(HALL_FRAME_CHANGE_CLOTHING, 7, 0));
  // A wait that only a hang outlasts: without a hall none of it is spent.
  const uint32_t longWaitMs = 60000;
  // The limit is half the wait, 30 seconds, which leaves ample room for a slow machine yet still
  // catches a call that sits out the full 60.
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(client.GetWebSign(longWaitMs), "");
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(longWaitMs / 2)) << "no wait without a hall";
  // A sign request that could not be sent must not stay registered as pending.
  EXPECT_EQ(client.SignRegistry().PendingCount(), 0u);
  // The query is still appended, with an empty sign.
  EXPECT_EQ(client.BuildSignedUrl("http://pay.test/p", true), "http://pay.test/p?uid=7&sign=");
  // An address that already has a query is extended with & instead of ?, and uid is the user id
  // from the command line.
  EXPECT_EQ(client.BuildSignedUrl("http://pay.test/p?a=1", true), "http://pay.test/p?a=1&uid=7&sign=");
  EXPECT_EQ(client.BuildSignedUrl("http://pay.test/p", false), "http://pay.test/p");
  EXPECT_FALSE(client.SendRoomSwitch(records, false, 102));

  // In standalone mode Connect must report failure, and the hall must still count as not alive.
  client.SetStandalone(true);
  EXPECT_FALSE(client.Connect(100));
  EXPECT_FALSE(client.IsHallAlive());
}

// Environment variables belong to the whole process, so the key file variable is cleared before
// each test, in case it was inherited, and both are cleared afterwards so that later tests don't
// see them.
class HallFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = testenv::MakeTempDir("hallroot");
    setenv("VONU_HALL_ROOT", root.c_str(), 1);
    unsetenv(kHallKeyFileVariable);
  }
  void TearDown() override {
    unsetenv("VONU_HALL_ROOT");
    unsetenv(kHallKeyFileVariable);
    // The sink set in a test captures a local string by reference, so it must be dropped before
    // anything else can show a box.
    plat::SetMessageBoxSink(nullptr);
  }
  std::string root;
};

TEST_F(HallFolderTest, TheKeyFileIsNamedBySettingOrLiesInTheHallFolder) {
  EXPECT_EQ(HallClient::KeyFilePath(), root + "/hall.key");
  // The setting is read at each call, so changing it takes effect without a new client.
  setenv(kHallKeyFileVariable, "/elsewhere/k.bin", 1);
  EXPECT_EQ(HallClient::KeyFilePath(), "/elsewhere/k.bin");

  std::string path = root + "/secret.key";
  auto k = TestKey();
  ASSERT_TRUE(plat::WriteFileBytes(path, k.data(), k.size()));
  chmod(path.c_str(), 0600);
  setenv(kHallKeyFileVariable, path.c_str(), 1);
  HallClient client;
  std::string error;
  ASSERT_TRUE(client.LoadKey(&error)) << error;
  // The key file is raw bytes: what was written must come back unchanged.
  EXPECT_EQ(std::memcmp(client.Key().Key(), k.data(), k.size()), 0);
}

TEST_F(HallFolderTest, StartingTheHallRunsTheProgramItsSettingsName) {
  HallClient client;
  EXPECT_EQ(client.StartHall(), 0) << "no hall program named";

  std::string marker = root + "/started";
  std::string script = root + "/hall.sh";
  // The script's only effect is to create the marker file, which proves that it ran. The quotes
  // keep a path with spaces in one piece.
  std::string body = "#!/bin/sh\necho started > '" + marker + "'\n";
  ASSERT_TRUE(plat::WriteFileBytes(script, body.data(), body.size()));
  // Without the execute bit the script could not be started as a program.
  chmod(script.c_str(), 0700);
  plat::IniFile ini;
  ini.SetString("SYSTEM", "ExePath", script);
  // The settings must be on disk in the hall folder before the offer is made, since the client is
  // given no path to the program.
  ASSERT_TRUE(ini.Save(root + "/rvtg.ini"));

  std::string asked;
  plat::SetMessageBoxSink([&](const std::string& text, const std::string&) { asked = text; });
  client.OfferToStartHall();  // headless: the box answers yes
  EXPECT_EQ(asked, kStartFromHallQuestion);
  // The script runs in its own process and may finish after the call returns, so the marker is
  // polled for up to 200 times 10 ms, about 2 seconds.
  for (int i = 0; i < 200 && !plat::FileExists(marker); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(plat::FileExists(marker));
}

}  // namespace
