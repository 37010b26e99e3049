/*
 * Checks the records exchanged with the hall: their encryption under a HallLinkKey, their byte
 * layouts and least sizes, and the room and spectator data read from them. The cipher tests
 * compare sizes, round trips and fixed answers, and the layout tests read values back at literal
 * offsets. The later tests build start data by hand, load it into TableRecords, directly or sealed
 * through HallClient, and then query the result. Offsets are written as numbers on purpose, so a
 * changed layout makes a test fail.
 */
#include "frame/hall_records.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>

#include "frame/hall_client.h"
#include "frame/table_records.h"
#include "tests/support/test_env.h"

namespace {

// Byte i is i * 7 + 3 cut to eight bits, so byte 36 is 255 and byte 37 wraps to 6. The known
// answers further down depend on this pattern and must be computed again if it changes.
HallLinkKey TestKey() {
  std::array<uint8_t, kHallKeyBlockSize> block{};
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 7 + 3);
  HallLinkKey k;
  k.Set(block);
  return k;
}

TEST(HallCipher, SizesAndRoundTrips) {
  HallLinkKey key = TestKey();
  struct Case {
    size_t plain, sent;
  };
  // The sent size is the next multiple of 16 above the plain size, and a plain size that is
  // already a multiple gains a whole block: 156 becomes 160, but 272 becomes 288.
  const Case cases[] = {{16, 32}, {156, 160}, {272, 288}, {320, 336}, {532, 544}, {2548, 2560}, {1, 16}};
  for (const Case& c : cases) {
    std::vector<uint8_t> plain(c.plain);
    for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<uint8_t>(i ^ 0x5A);
    std::vector<uint8_t> sent = EncipherHallData(key, plain.data(), plain.size());
    ASSERT_EQ(sent.size(), c.sent) << c.plain;
    EXPECT_NE(std::memcmp(sent.data(), plain.data(), plain.size()), 0);
    std::vector<uint8_t> back = DecipherHallData(key, sent.data(), sent.size());
    // Deciphering returns the padding as well, so the result may be longer than the record and
    // only its leading bytes are compared.
    ASSERT_GE(back.size(), plain.size());
    EXPECT_EQ(std::memcmp(back.data(), plain.data(), plain.size()), 0) << c.plain;
  }
  // A key that was never set yields no data at all, so a caller can tell the failure by the empty
  // result.
  HallLinkKey none;
  EXPECT_TRUE(EncipherHallData(none, "abc", 3).empty());
}

// Known answers computed outside the program, with the key of TestKey()
// (its first 16 bytes, 030a11181f262d343b424950575e656c) over the record
// zero-padded to its cipher size:
//   (printf '<record>'; head -c <pad> /dev/zero) |
//       openssl enc -aes-128-ecb -nopad -K 030a...656c | xxd -p
TEST(HallCipher, KnownAnswers) {
  struct Case {
    const char* plain;
    const char* cipherHex;
  };
  // Both texts start with the same 16 bytes and so share their first cipher block. In the first
  // case the second block is nothing but padding, in the second it holds "-tail" and eleven zeros.
  const Case cases[] = {
      {"hall record 0001", "6984ddefe4343a754dbf4c99c7bf59df4d705945240d0c24f2b86e7d353272ff"},
      {"hall record 0001-tail", "6984ddefe4343a754dbf4c99c7bf59dfadc2487e433cff511898fc30027d514f"},
  };
  HallLinkKey key = TestKey();
  for (const Case& c : cases) {
    std::vector<uint8_t> sent = EncipherHallData(key, c.plain, std::strlen(c.plain));
    std::string hex;
    for (uint8_t byte : sent) hex += "0123456789abcdef"[byte >> 4], hex += "0123456789abcdef"[byte & 15];
    EXPECT_EQ(hex, c.cipherHex) << c.plain;
    std::vector<uint8_t> back = DecipherHallData(key, sent.data(), sent.size());
    ASSERT_GE(back.size(), std::strlen(c.plain));
    EXPECT_EQ(std::string(back.begin(), back.begin() + std::strlen(c.plain)), c.plain);
  }
}

TEST(HallCipher, KeyFileMustBePrivateAndWhole) {
  std::string dir = testenv::MakeTempDir("key");
  auto write = [&](const std::string& name, size_t size, mode_t mode) {
    std::string path = dir + "/" + name;
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before its mode is set. The explicit chmod makes the mode independent of the process's
    // umask.
    std::ofstream(path, std::ios::binary) << std::string(size, 'k');
    chmod(path.c_str(), mode);
    return path;
  };
  HallLinkKey k;
  std::string error;
  EXPECT_TRUE(k.Load(write("good", 128, 0600), &error)) << error;
  EXPECT_FALSE(HallLinkKey().Load(write("open", 128, 0644), &error));
  EXPECT_NE(error.find("other users"), std::string::npos);
  EXPECT_EQ(error.find("kkkk"), std::string::npos);  // the bytes are never in the error
  EXPECT_FALSE(HallLinkKey().Load(write("short", 127, 0600), &error));
  EXPECT_FALSE(HallLinkKey().Load(dir + "/missing", &error));
}

TEST(HallRecords, LayoutsAndMinimums) {
  ExitNoticeFields f;
  f.mainWindow = 11;
  f.userId = 22;
  f.disconnectNotice = 1;
  f.roomId = 99;
  auto exit = BuildExitNotice(f);
  ASSERT_EQ(exit.size(), 188u);
  int32_t w;
  std::memcpy(&w, exit.data() + 36, 4);
  EXPECT_EQ(w, 99);
  std::memcpy(&w, exit.data() + 16, 4);
  EXPECT_EQ(w, 1);
  // The text starts at byte 20. Of the 300 characters 255 are kept, at text positions 0 to 254,
  // and position 255 holds the terminating zero.
  auto url = BuildOpenUrl(1, 2, 3, 4, 1, std::string(300, 'u'));
  ASSERT_EQ(url.size(), 532u);
  EXPECT_EQ(url[20 + 254], 'u');
  EXPECT_EQ(url[20 + 255], 0);  // at most 255 characters
  EXPECT_EQ(BuildRoomSwitch({}).size(), 156u);

  WebSignReply reply{5, "sig", 42};
  auto bytes = BuildWebSignReply(reply);
  WebSignReply back;
  ASSERT_TRUE(ParseWebSignReply(bytes.data(), bytes.size(), back));
  EXPECT_EQ(back.userId, 5);
  EXPECT_EQ(back.sign, "sig");
  EXPECT_EQ(back.token, 42u);
  // The reply needs 272 bytes, so one byte less is refused although the content is otherwise
  // valid.
  EXPECT_FALSE(ParseWebSignReply(bytes.data(), 271, back));
  PlayerQuit q;
  EXPECT_FALSE(ParsePlayerQuit(bytes.data(), 15, q));
  EXPECT_EQ(HallRecordMinimum(HALL_KIND_SPECTATOR), 320u);
  EXPECT_EQ(HallRecordMinimum(HALL_KIND_WEB_SIGN), 272u);
  EXPECT_EQ(HallRecordMinimum(HALL_KIND_IGNORED), 0u);
}

// Start data with a room list of three rooms, the player in the middle one.
class AdjacentRoomTest : public ::testing::Test {
 protected:
  void Load(int mode, int32_t silver, int32_t points) {
    // One player record of 320 bytes follows the first 620, and the room list begins 360 bytes
    // after it, at 1300. The list has a head of 128 bytes and then 64 bytes per room, so the rooms
    // lie at 1428, 1492 and 1556.
    std::vector<uint8_t> d(620 + 320 + 360 + 128 + 3 * 64, 0);
    auto put = [&](size_t at, int32_t v) { std::memcpy(d.data() + at, &v, 4); };
    put(328, 3);       // room-list count
    put(444 + 8, 1);   // one player
    PLAYER_RECORD p;
    std::memset(&p, 0, sizeof(p));
    p.userId = 7;
    p.chair = 0;
    p.silver = silver;
    p.points = points;
    std::memcpy(d.data() + 620, &p, sizeof(p));
    size_t list = 620 + 320 + 360;
    put(list + 8, 3);
    put(list + 12, mode);
    for (int i = 0; i < 3; ++i) {
      size_t e = list + 128 + 64 * i;
      put(e, 100 + i);
      put(e + 4, i * 1000);         // silver low (exclusive)
      put(e + 8, (i + 1) * 1000);   // silver high (inclusive)
      put(e + 12, i * 10);
      put(e + 16, (i + 1) * 10);
    }
    // Identity 7 is that of the single player record, whose silver and points the cases vary.
    rec.SetOwnIdentity(7, 0, 0, 0);
    ASSERT_TRUE(rec.LoadHallStartData(d.data(), d.size()));
  }
  TableRecords rec;
};

TEST_F(AdjacentRoomTest, RangesDecide) {
  struct Case {
    int mode;
    int32_t silver, points;
    bool previous;
    int32_t expected;
  };
  // Mode 1 goes by silver and mode 0 by points, while with mode 7 even -50 is let through. For
  // example, 1000 silver fits room 100, whose range is above 0 up to 1000, but 2000 does not fit
  // room 102, which starts above 2000.
  const Case cases[] = {
      {1, 500, 0, true, 100},   {1, 0, 0, true, -1},       // exactly the lower bound may not switch
      {1, 1000, 0, true, 100},  // exactly the upper bound may
      {1, 2500, 0, false, 102}, {1, 2000, 0, false, -1},  {1, 3000, 0, false, 102},
      {1, 3500, 0, false, -1},
      {0, 0, 5, true, 100},     {0, 0, 15, true, -1},     {7, -50, -50, false, 102},
  };
  for (const Case& c : cases) {
    // Fresh records keep the room list and player of one case from reaching the next.
    TableRecords fresh;
    rec = fresh;
    Load(c.mode, c.silver, c.points);
    EXPECT_EQ(FindAdjacentRoom(rec, 101, false, c.previous), c.expected)
        << "mode " << c.mode << " silver " << c.silver << " points " << c.points;
  }
  // The records still hold the last case, mode 7, where the ranges do not decide. The -1 answers
  // below therefore come from the running round, the missing neighbour and the unlisted room.
  EXPECT_EQ(FindAdjacentRoom(rec, 101, true, false), -1);   // a round is running
  EXPECT_EQ(FindAdjacentRoom(rec, 100, false, true), -1);   // nothing before the first room
  EXPECT_EQ(FindAdjacentRoom(rec, 555, false, false), -1);  // not listed
}

}  // namespace

namespace {

// The match start data carries the table record as the hall sent it; a
// spectator that joins afterwards must not overflow its count.
TEST(HallRecords, SpectatorCountAtItsLimitStaysThere) {
  HallClient client;
  client.Key() = TestKey();
  // The client is put in match mode before the data arrives, because the start data below has the
  // size and layout of a match.
  client.SetMatchMode(true);
  TableRecords records;
  records.SetOwnIdentity(7, 0, 0, 0);
  std::vector<uint8_t> start(TableRecords::kMatchStartSize, 0);
  const int32_t most = INT32_MAX;
  std::memcpy(start.data() + 572 + 12, &most, 4);  // the table's spectator count
  auto sealed = EncipherHallData(client.Key(), start.data(), start.size());
  ASSERT_EQ(client.HandleCopyData(HALL_KIND_START_DATA, sealed.data(), sealed.size(), records),
            HallCopyResult::kStartLoaded);
  // Confirms that the count was really loaded from the record; otherwise the check after the join
  // would prove nothing.
  ASSERT_EQ(records.Table().SpectatorCount(), INT32_MAX);
  PLAYER_RECORD guest;
  std::memset(&guest, 0, sizeof(guest));
  guest.userId = 50;
  sealed = EncipherHallData(client.Key(), &guest, sizeof(guest));
  EXPECT_EQ(client.HandleCopyData(HALL_KIND_SPECTATOR, sealed.data(), sealed.size(), records),
            HallCopyResult::kSpectatorJoined);
  EXPECT_EQ(records.Table().SpectatorCount(), INT32_MAX);
  // The guest is still registered as a spectator; the limit holds back the number, not the person.
  EXPECT_TRUE(records.IsSpectatorUser(50));
}

}  // namespace
