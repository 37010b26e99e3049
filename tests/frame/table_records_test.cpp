/*
 * Checks how the table's records are loaded from the hall's start data and then changed by round
 * results, seat lists and single-player updates. StartData lays out the start body byte by byte,
 * and the fixture's Load hands it to the shared record object. The own identity has to be set
 * before loading, because loading compares it with the player list. Later messages are decoded
 * through the table layouts first, and the tests then look at seats, lookups, match players and
 * score sums. Tests that run several cases of a load mostly use a new object for each, so nothing
 * carries over.
 */
#include "tests/support/kept_words.h"
#include "frame/table_records.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Cleared whole because Build copies the raw record, and so that flags, counters and the look-on
// mark start at zero.
PLAYER_RECORD Player(int32_t userId, int32_t chair, const char* nick = "p", int32_t state = 0) {
  PLAYER_RECORD r;
  std::memset(&r, 0, sizeof(r));
  r.userId = userId;
  r.chair = chair;
  r.state = state;
  plat::SetFieldText(r.nickname, sizeof(r.nickname), nick);
  return r;
}

// Builds hall start data: room, table, players, spectators, titles, room list.
struct StartData {
  ROOM_INFO room{};
  std::vector<PLAYER_RECORD> players, spectators;
  std::string titles;
  int roomListCount = 0;
  int headCount = -1;  // -1: the same as roomListCount
  int mode = 1;
  // Puts the body together in its fixed order: room, table, players, spectators, titles and, if
  // there is one, the room list. The counts are worked out here on copies, so a test only fills
  // the vectors and can build the same data again after a change.
  std::vector<uint8_t> Build() const {
    ROOM_INFO r = room;
    // Only this mark tells whether titles are present; their 360 bytes are appended either way, so
    // what follows keeps its distance.
    PutWord(r, 320, titles.empty() ? 0 : 1);
    PutWord(r, 328, roomListCount);
    TABLE_INFO t{};
    std::memset(&t, 0, sizeof(t));
    PutWord(t, 8, static_cast<int32_t>(players.size()));
    PutWord(t, 12, static_cast<int32_t>(spectators.size()));
    // Room and table take 444 + 176 = 620 bytes, which is where the first player starts.
    std::vector<uint8_t> out(sizeof(r) + sizeof(t.bytes));
    std::memcpy(out.data(), &r, sizeof(r));
    std::memcpy(out.data() + sizeof(r), t.bytes, sizeof(t.bytes));
    for (const auto& p : players) out.insert(out.end(), reinterpret_cast<const uint8_t*>(&p), reinterpret_cast<const uint8_t*>(&p) + 320);
    for (const auto& p : spectators) out.insert(out.end(), reinterpret_cast<const uint8_t*>(&p), reinterpret_cast<const uint8_t*>(&p) + 320);
    std::vector<uint8_t> text(360, 0);
    // The titles have to fit into the 360 bytes; the zeros behind them end the text.
    std::memcpy(text.data(), titles.data(), titles.size());
    out.insert(out.end(), text.begin(), text.end());
    // Without entries the head is left out as well.
    if (roomListCount > 0) {
      std::vector<uint8_t> head(128, 0);
      // A test can make the head disagree with the room's count on purpose; the entries that
      // follow still go by roomListCount.
      int32_t hc = headCount < 0 ? roomListCount : headCount;
      std::memcpy(head.data() + 8, &hc, 4);
      std::memcpy(head.data() + 12, &mode, 4);
      out.insert(out.end(), head.begin(), head.end());
      for (int i = 0; i < roomListCount; ++i) {
        ROOM_LIST_ENTRY e{};
        // Entry 2, for example, gets id 102 and the silver range 2000 to 3000.
        e.roomId = 100 + i;
        e.silverLow = i * 1000;
        e.silverHigh = (i + 1) * 1000;
        out.insert(out.end(), reinterpret_cast<const uint8_t*>(&e), reinterpret_cast<const uint8_t*>(&e) + 64);
      }
    }
    return out;
  }
};

class TableRecordsTest : public ::testing::Test {
 protected:
  TableRecords rec;
  void SetUp() override {
    std::memset(&base.room, 0, sizeof(base.room));
    // User 7 on chair 1, not looking on. A body passed to Load needs a matching player record to
    // be accepted.
    rec.SetOwnIdentity(7, 1, 3, 0);
  }
  // The body is gone when this returns, so tests reading rec afterwards also rely on it holding
  // its own copies.
  bool Load(const StartData& d) {
    auto bytes = d.Build();
    return rec.LoadHallStartData(bytes.data(), bytes.size());
  }
  StartData base;
};

// The start data is accepted only if the own user is listed on the expected chair with the
// expected look-on mark. Being listed elsewhere is refused just like not being listed.
TEST_F(TableRecordsTest, HallStartDataChecksTheOwnRecord) {
  struct Case {
    const char* name;
    std::vector<PLAYER_RECORD> players;
    int32_t ownLookOn;
    bool expected;
  };
  PLAYER_RECORD lookingOn = Player(7, 1);
  lookingOn.lookOn = 1;
  const Case cases[] = {
      {"own record on its chair", {Player(5, 0), Player(7, 1)}, 0, true},
      {"own record missing", {Player(5, 0)}, 0, false},
      {"own record on another chair", {Player(7, 2)}, 0, false},
      {"looks on against the command line", {lookingOn}, 0, false},
  };
  for (const Case& c : cases) {
    TableRecords r;
    r.SetOwnIdentity(7, 1, 3, c.ownLookOn);
    StartData d = base;
    d.players = c.players;
    auto bytes = d.Build();
    EXPECT_EQ(r.LoadHallStartData(bytes.data(), bytes.size()), c.expected) << c.name;
  }
}

TEST_F(TableRecordsTest, ShortStartDataIsRefusedWhole) {
  StartData d = base;
  d.players = {Player(7, 1)};
  d.roomListCount = 2;
  auto bytes = d.Build();
  // The cuts are an empty body, one byte short of room and table, inside the first player, and one
  // byte short of the last room entry.
  for (size_t cut : {size_t(0), size_t(619), size_t(620 + 100), bytes.size() - 1}) {
    TableRecords r;
    r.SetOwnIdentity(7, 1, 3, 0);
    EXPECT_FALSE(r.LoadHallStartData(bytes.data(), cut)) << cut;
    // Even the last cut, which still holds the complete player, must leave the seat empty: lengths
    // are checked before anything is stored.
    EXPECT_FALSE(r.IsSeatOccupied(1));
  }
  // A count that would overflow the size computation.
  auto huge = bytes;
  int32_t big = 0x7FFFFFFF;
  // The player count is at offset 8 of the table. Multiplied by 320 in 32 bits, 0x7FFFFFFF wraps
  // to -320, which a careless length check would let through.
  std::memcpy(huge.data() + 444 + 8, &big, 4);
  EXPECT_FALSE(rec.LoadHallStartData(huge.data(), huge.size()));
}

TEST_F(TableRecordsTest, StartDataFiltersIdlePlayersOnlyWithTheOption) {
  StartData d = base;
  // State 12 marks the player the option is about. Of these four, chair 9 is dropped both times
  // and chair 2 only in the first load, which gives 2 players and then 3.
  d.players = {Player(7, 1), Player(8, 2, "idle", 12), Player(9, 3), Player(10, 9)};
  PutWord(d.room, 292, 0x40);  // bit 6 set, bit 1 clear
  ASSERT_TRUE(Load(d));
  EXPECT_FALSE(rec.IsSeatOccupied(2));
  EXPECT_EQ(rec.Table().PlayerCount(), 2);  // chair 9 is outside the table too
  PutWord(d.room, 292, 0x42);
  // The same object is loaded a second time, so a load has to work over earlier contents too.
  ASSERT_TRUE(Load(d));
  EXPECT_TRUE(rec.IsSeatOccupied(2));
  EXPECT_EQ(rec.Table().PlayerCount(), 3);
}

TEST_F(TableRecordsTest, TitlesAndRoomList) {
  StartData d = base;
  d.players = {Player(7, 1)};
  // The piece after "b" is empty and ends the list, so "c" is not reached and index 3 gives an
  // empty text.
  d.titles = "a|b||c";
  d.roomListCount = 3;
  ASSERT_TRUE(Load(d));
  EXPECT_EQ(rec.GetLevelTitle(0), "a");
  EXPECT_EQ(rec.GetLevelTitle(1), "b");
  EXPECT_EQ(rec.GetLevelTitle(3), "");  // stops at the first empty piece
  ASSERT_EQ(rec.RoomList().size(), 3u);
  EXPECT_EQ(rec.RoomList()[2].roomId, 102);
  EXPECT_EQ(rec.RoomListMode(), 1);
  // A head whose count differs leaves the list as it was.
  TableRecords other;
  other.SetOwnIdentity(7, 1, 3, 0);
  // The head now says 2 while the room says 3. The load as a whole still succeeds; only the list
  // is not taken.
  d.headCount = 2;
  d.mode = 0;
  auto bytes = d.Build();
  EXPECT_TRUE(other.LoadHallStartData(bytes.data(), bytes.size()));
  EXPECT_TRUE(other.RoomList().empty());
  EXPECT_EQ(other.RoomListMode(), 0);
}

TEST_F(TableRecordsTest, NamesAndLookups) {
  StartData d = base;
  PLAYER_RECORD own = Player(7, 1, "me");
  // 19 characters for a field of 16 bytes: 15 remain, as the last byte is kept for the ending
  // zero.
  plat::SetFieldText(own.remark, sizeof(own.remark), "0123456789abcdefXYZ");
  own.flags = PLAYER_FLAG_MEMBER;
  PLAYER_RECORD both = Player(9, 2, "both");
  d.players = {own, both};
  PLAYER_RECORD spectatorAdmin = Player(9, 2, "both");
  // User 9 is listed twice, and only the spectator record has the admin flag. This lets the checks
  // below tell which record a lookup uses.
  spectatorAdmin.flags = PLAYER_FLAG_ADMIN;
  d.spectators = {spectatorAdmin, Player(11, -1, "watcher")};
  ASSERT_TRUE(Load(d));
  EXPECT_EQ(rec.Seat(1).Remark(), "0123456789abcde");  // cut to 15
  EXPECT_EQ(rec.GetSeatDisplayName(1), "me[0123456789abcde]");
  EXPECT_EQ(rec.GetUserDisplayName(11), "watcher");
  EXPECT_TRUE(rec.IsMemberUser(7));
  EXPECT_TRUE(rec.IsSeatedUser(9));
  EXPECT_FALSE(rec.IsSpectatorUser(9));  // seated and listed as a spectator
  EXPECT_TRUE(rec.IsSpectatorUser(11));
  EXPECT_TRUE(rec.IsAdminUser(9));  // the spectator record wins
  // An unknown user gives -1 or an empty text rather than a failure.
  EXPECT_EQ(rec.GetUserChair(42), -1);
  EXPECT_EQ(rec.GetUserName(42), "");
}

// A silver room judges the round by the silver change in fourth, other rooms by the points change
// in third. With third -5 and fourth 10 the same round is a win in the first case and a loss in
// the third.
TEST_F(TableRecordsTest, RoundResultCountsByTheRoomsCurrency) {
  struct Case {
    bool silverRoom;
    int32_t third, fourth;
    int wins, losses, draws;
  };
  const Case cases[] = {
      {true, -5, 10, 1, 0, 0}, {true, 5, -10, 0, 1, 0}, {false, -5, 10, 0, 1, 0},
      {false, 5, -10, 1, 0, 0}, {true, 5, 0, 0, 0, 1},
  };
  for (const Case& c : cases) {
    TableRecords r;
    r.SetOwnIdentity(7, 0, 3, 0);
    StartData d = base;
    // Bit 0x4 of the room's word at 16 makes it a silver room.
    PutWord(d.room, 16, c.silverRoom ? 0x4 : 0);
    d.players = {Player(7, 0)};
    auto bytes = d.Build();
    ASSERT_TRUE(r.LoadHallStartData(bytes.data(), bytes.size()));
    table_layout::RoundResultRecord res;
    res.first[0] = 100;
    res.second[0] = 200;
    res.third[0] = c.third;
    res.fourth[0] = c.fourth;
    r.OnRoundResult(res);
    const PLAYER_RECORD& s = r.Seat(0);
    // The seat gets the result's base plus its change: in the first case 200 + 10 = 210 silver and
    // 100 - 5 = 95 points.
    EXPECT_EQ(s.silver, 200 + c.fourth);
    EXPECT_EQ(s.points, 100 + c.third);
    EXPECT_EQ(s.wins, c.wins);
    EXPECT_EQ(s.losses, c.losses);
    EXPECT_EQ(s.draws, c.draws);
    EXPECT_EQ(s.rounds, 1);
    // The score row takes the same column that decided the win.
    EXPECT_EQ(r.Score(0, 0), c.silverRoom ? c.fourth : c.third);
  }
}

// A round's result takes each seat's level, leaves out the chairs its mask
// names and the chairs past the table's chair count, and is kept; in a
// match its first players' columns go to the match players instead.
TEST_F(TableRecordsTest, RoundResultTakesLevelsLeavesOutMaskedChairsAndServesTheMatch) {
  StartData d = base;
  d.players = {Player(7, 1), Player(8, 0), Player(9, 2)};
  ASSERT_TRUE(Load(d));
  // Two chairs leave 0 and 1 in play, so the player on chair 2 is passed over although the result
  // has values for it.
  rec.SetChairCount(2);
  table_layout::RoundResultRecord res;
  res.playerCount = 2;
  res.first = {10, 20, 30, 0, 0, 0, 0, 0};
  res.second = {100, 200, 300, 0, 0, 0, 0, 0};
  res.fourth = {1, 2, 3, 0, 0, 0, 0, 0};
  res.levelIds = {4, 5, 6, 0, 0, 0, 0, 0};
  res.levelTitles[1].text = "\xb8\xdf\xca\xd6";
  res.leftOut = 0x1;  // chair 0
  rec.OnRoundResult(res);
  EXPECT_EQ(rec.Seat(0).rounds, 0) << "left out";
  EXPECT_EQ(rec.Seat(0).silver, 0);
  EXPECT_EQ(rec.Seat(1).levelId, 5);
  EXPECT_EQ(plat::FieldText(rec.Seat(1).levelTitle, sizeof(rec.Seat(1).levelTitle)), "\xb8\xdf\xca\xd6");
  EXPECT_EQ(rec.Seat(1).silver, 202);
  EXPECT_EQ(rec.Seat(1).points, 20);
  EXPECT_EQ(rec.Seat(1).draws, 1) << "no points change outside a silver room";
  EXPECT_EQ(rec.Seat(2).rounds, 0) << "past the chair count";
  EXPECT_EQ(rec.LastRoundResult().levelTitles[1].text, "\xb8\xdf\xca\xd6");
  // The kept result is complete, including the columns of chairs that were left out.
  EXPECT_EQ(rec.LastRoundResult().fourth, res.fourth);

  rec.SetMatchMode(true);
  // One player more than the result's playerCount of 2, to show where the columns stop.
  std::vector<MATCH_PLAYER_RECORD> players(3);
  for (int k = 0; k < 3; ++k) {
    table_layout::MatchPlayer p;
    p.userId = 8 + k;
    // WriteMatchPlayer sets named fields only, so the bytes between them are cleared beforehand.
    std::memset(players[k].bytes, 0, sizeof(players[k].bytes));
    table_layout::WriteMatchPlayer(players[k], p);
  }
  rec.SetMatchTable(MATCH_TABLE_RECORD{}, players);
  rec.OnRoundResult(res);
  // Dereferences the lookup directly, so it may be asked only for users put into the match above.
  const auto match = [&](int32_t userId) { return table_layout::ReadMatchPlayer(*rec.FindMatchPlayer(userId)); };
  // Columns go by the player's place in the match, not by chair, and the mask for chair 0 does not
  // hold back the first one. The silver here is first plus fourth, 10 + 1 = 11.
  EXPECT_EQ(match(8).silver, 11);
  EXPECT_EQ(match(9).silver, 22);
  EXPECT_EQ(match(9).points, 20);
  EXPECT_EQ(match(10).silver, 0) << "past the result's players";
}

// Values and changes from the server that do not fit in 32 bits are held at
// the limit; counters stop at theirs.
TEST_F(TableRecordsTest, SumsOutOfRangeAreHeldAtTheLimit) {
  TableRecords r;
  r.SetOwnIdentity(7, 0, 3, 0);
  StartData d = base;
  PutWord(d.room, 16, 0x4);  // a silver room
  PLAYER_RECORD own = Player(7, 0);
  // The counters start at their limit, so one more round or win would wrap to a negative number if
  // it were simply added.
  own.rounds = INT32_MAX;
  own.wins = INT32_MAX;
  d.players = {own};
  auto bytes = d.Build();
  ASSERT_TRUE(r.LoadHallStartData(bytes.data(), bytes.size()));
  table_layout::RoundResultRecord res;
  // Both sums step just past the range: the points are the smallest value minus 1, the silver the
  // largest plus 1.
  res.first[0] = INT32_MIN;
  res.second[0] = INT32_MAX;
  res.third[0] = -1;
  res.fourth[0] = 1;  // a win
  r.OnRoundResult(res);
  EXPECT_EQ(r.Seat(0).silver, INT32_MAX);
  EXPECT_EQ(r.Seat(0).points, INT32_MIN);
  EXPECT_EQ(r.Seat(0).rounds, INT32_MAX);
  EXPECT_EQ(r.Seat(0).wins, INT32_MAX);
  r.OnRoundResult(res);
  // Two rounds of one silver each. The score total still grows although the seat's own values are
  // stuck at their limits.
  EXPECT_EQ(r.ScoreTotal(0), 2);

  int32_t row[8] = {INT32_MAX, INT32_MIN};
  // Drops the two rounds above, so the totals start from zero again.
  r.ClearScoreRows();
  r.AddScoreRow(row);
  r.AddScoreRow(row);
  EXPECT_EQ(r.ScoreTotal(0), INT32_MAX);
  EXPECT_EQ(r.ScoreTotal(1), INT32_MIN);

  std::vector<uint8_t> after(64, 0);
  // The points are word 24 plus word 32 and the silver word 28 plus word 36, so one goes past the
  // upper limit and the other past the lower.
  const int32_t words[][2] = {{24, INT32_MAX}, {32, 1}, {28, INT32_MIN}, {36, -1}};
  for (const auto& w : words) std::memcpy(after.data() + w[0], &w[1], 4);
  table_layout::AfterRound decoded;
  ASSERT_TRUE(table_layout::kAfterRound.Read(after, decoded));
  r.UpdatePlayerAfterRound(decoded);
  EXPECT_EQ(r.Seat(0).points, INT32_MAX);
  EXPECT_EQ(r.Seat(0).silver, INT32_MIN);
}

TEST_F(TableRecordsTest, ScoreRingKeepsTheLastThirtyRounds) {
  int32_t row[8] = {};
  // One round more than the ring's 30 rows: round 31 takes row 0, and row 1 still holds round 2.
  for (int round = 1; round <= 31; ++round) {
    row[0] = round;
    rec.AddScoreRow(row);
  }
  EXPECT_EQ(rec.ScoreRoundCount(), 31);
  EXPECT_EQ(rec.Score(0, 0), 31);  // the first row was overwritten
  EXPECT_EQ(rec.Score(1, 0), 2);
  // The total, 496, still includes the overwritten round 1; adding up the rows that are left would
  // give 495.
  EXPECT_EQ(rec.ScoreTotal(0), 31 * 32 / 2);
  rec.ClearScoreRows();
  EXPECT_EQ(rec.ScoreRoundCount(), 0);
  EXPECT_EQ(rec.ScoreTotal(0), 0);
}

TEST_F(TableRecordsTest, WireFormRoundTripsAndTablesAreBounded) {
  PLAYER_RECORD p = Player(5, 2, "\xD5\xC5\xC8\xFD");  // a GBK nickname
  p.silver = 1234;
  p.experienceTime = 600;
  p.points = -3;
  uint8_t wire[120];
  PlayerRecordToWireBytes(wire, p);
  PLAYER_RECORD back;
  // The wire form has 120 bytes against the record's 320, so the rest must not be left undefined.
  std::memset(&back, 0, sizeof(back));
  PlayerRecordFromWireBytes(back, wire);
  EXPECT_EQ(back.userId, 5);
  EXPECT_EQ(back.Nickname(), p.Nickname());
  EXPECT_EQ(back.silver, 1234);
  EXPECT_EQ(back.points, -3);
  // The time of 600 comes back in the shown field as 10, a sixtieth of it.
  EXPECT_EQ(back.experienceShown, 10);

  // A seat list with two entries, one of them on chair 3.
  std::vector<uint8_t> list(68 + 2 * 136, 0);
  auto put = [&](size_t at, int32_t v) { std::memcpy(list.data() + at, &v, 4); };
  put(8, 4);
  put(12, 3);
  put(16, 2);
  std::memcpy(list.data() + 68, wire, 120);
  PlayerRecordToWireBytes(list.data() + 68 + 136, Player(7, 3));
  table_layout::SeatListUpdate seats;
  ASSERT_TRUE(table_layout::Read(list.data(), list.size(), seats));
  rec.SetSeatsFromList(seats);
  // The fixture put the own user on chair 1; the list moves him to 3.
  EXPECT_EQ(rec.OwnChair(), 3);
  EXPECT_EQ(rec.GetSeatUserId(2), 5);
  EXPECT_EQ(rec.GetSeatUserId(3), 7);
  EXPECT_FALSE(table_layout::Read(list.data(), list.size() - 1, seats));
  put(16, 9);  // more entries than seats
  EXPECT_FALSE(table_layout::Read(list.data(), list.size(), seats));
}

TEST_F(TableRecordsTest, CharacterAndMemberUpdates) {
  StartData d = base;
  d.players = {Player(7, 1), Player(8, 2)};
  ASSERT_TRUE(Load(d));
  // Builds the twelve-byte body of a change: user id, chair and new value.
  auto rec3 = [](int32_t a, int32_t b, int32_t c) {
    std::vector<uint8_t> v(12);
    std::memcpy(v.data(), &a, 4);
    std::memcpy(v.data() + 4, &b, 4);
    std::memcpy(v.data() + 8, &c, 4);
    return v;
  };
  struct Case {
    std::vector<uint8_t> body;
    int expected;
  };
  // The order matters, as the cases run on one object: the second repeats the first and reports 0
  // because nothing changes. The user and the chair must belong together, and a negative character
  // is refused.
  const Case characters[] = {
      {rec3(8, 2, 5), 1}, {rec3(8, 2, 5), 0} /* same id again */, {rec3(8, 3, 6), 0} /* wrong chair */,
      {rec3(8, 9, 6), 0}, {rec3(8, 2, -1), 0}, {rec3(99, 2, 6), 0},
  };
  auto change = [](const std::vector<uint8_t>& body) {
    table_layout::PlayerChange c;
    EXPECT_TRUE(table_layout::kPlayerChange.Read(body, c));
    return c;
  };
  for (const Case& c : characters) EXPECT_EQ(rec.SetPlayerCharacter(change(c.body)), c.expected);
  // Setting the flag and clearing it both report 1, since both change something; repeating a value
  // or naming the wrong chair reports 0.
  const Case members[] = {{rec3(8, 2, 1), 1}, {rec3(8, 2, 1), 0}, {rec3(8, 2, 0), 1}, {rec3(8, 1, 1), 0}};
  for (const Case& c : members) EXPECT_EQ(rec.SetPlayerFlagBit0(change(c.body)), c.expected);
}

}  // namespace
