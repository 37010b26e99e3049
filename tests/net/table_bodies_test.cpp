/*
 * Pins the byte layouts of table, wealth, silver and match records by writing a record, comparing
 * 32-bit words and text fields at literal offsets, then reading the bytes back. The literal
 * offsets matter because a round trip alone would pass if a field moved the same way in writing
 * and reading. Two levels are used: layout objects that handle one head or a run of entries, and
 * Read functions that take a head together with the entries it counts. Buffers cut a byte short
 * and counts out of range must be refused.
 */
#include "net/table_bodies.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/text.h"
#include "tests/support/golden_body.h"

namespace {

using namespace table_layout;

// The little-endian word that golden bytes hold at an offset.
int32_t Word(const std::vector<uint8_t>& b, size_t at) {
  // The top byte is made unsigned before its shift, since a byte of 0x80 or more would otherwise
  // reach the sign bit of an int. The bytes F4 FF FF FF give -12. Four bytes must exist from the
  // offset on, as the indexing is unchecked.
  return static_cast<int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24);
}
std::string TextAt(const std::vector<uint8_t>& b, size_t at, size_t width) {
  // The field's full width is passed, so a text that fills its field needs no terminator; "lv" in
  // a field of 16 comes back as two characters.
  return plat::FieldText(reinterpret_cast<const char*>(b.data() + at), width);
}
void ExpectWords(const std::vector<uint8_t>& b, std::initializer_list<std::pair<size_t, int32_t>> words) {
  for (const auto& [at, value] : words) EXPECT_EQ(Word(b, at), value) << "the word at " << at;
}

// A table record of n entries, each with its chair and user id.
std::vector<uint8_t> WithEntries(std::vector<uint8_t> head, size_t at, const std::vector<std::pair<int, int>>& seats) {
  for (size_t i = 0; i < seats.size(); ++i) {
    TableEntry e;
    // The player block is sized and zeroed first, so that the copy below has room and every byte
    // after the user id is known.
    e.wirePlayer.assign(kWirePlayerSize, 0);
    // The id fills the first four bytes of the entry in the machine's own byte order, so these
    // tests expect a little-endian machine.
    std::memcpy(e.wirePlayer.data(), &seats[i].second, 4);
    e.chair = seats[i].first;
    kTableEntry.WriteAt(head, at + i * kTableEntrySize, e);
  }
  return head;
}

// The three records share one entry form, but their entries start at 64, 60 and 68. Head and
// entries are read by separate layouts here, so the test itself passes the head's count on.
TEST(TableBodies, ServerTableRecordsAndTheirEntries) {
  LookOnTable look{9, 2, {11, 12, 0, 0, 0, 0, 0, 0}};
  std::vector<uint8_t> b = WithEntries(kLookOnTable.Write(look), 64, {{0, 11}, {1, 12}});
  ASSERT_EQ(b.size(), 64 + 2 * 136u);
  // Within an entry the user id is at 0 and the chair at 16. The second entry starts at 64 + 136 =
  // 200, which puts its chair at 216.
  ExpectWords(b, {{4, 9}, {8, 2}, {12, 11}, {16, 12}, {64, 11}, {64 + 16, 0}, {64 + 136, 12}, {64 + 136 + 16, 1}});
  LookOnTable lookBack;
  std::vector<TableEntry> entries;
  ASSERT_TRUE(kLookOnTable.Read(b, lookBack));
  ASSERT_TRUE(kLookOnTableEntries.Read(b.data(), b.size(), lookBack.count, entries));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].chair, 1);
  EXPECT_FALSE(kLookOnTableEntries.Read(b.data(), b.size() - 1, 2, entries)) << "the last entry short";
  // The second 9 is the count. No entries are read here, so the refusal comes from the head's own
  // read.
  EXPECT_FALSE(kLookOnTable.Read(kLookOnTable.Write({9, 9, {}}), lookBack)) << "more than eight seats";

  std::vector<uint8_t> u = WithEntries(kTableUpdate.Write({1}), 60, {{3, 33}});
  ExpectWords(u, {{8, 1}, {60, 33}, {76, 3}});
  TableUpdate update;
  ASSERT_TRUE(kTableUpdate.Read(u, update));
  ASSERT_TRUE(kTableUpdateEntries.Read(u.data(), u.size(), update.count, entries));
  EXPECT_EQ(entries[0].chair, 3);

  std::vector<uint8_t> l = WithEntries(kSeatList.Write({5, 2, 1}), 68, {{2, 44}});
  ExpectWords(l, {{8, 5}, {12, 2}, {16, 1}, {68, 44}, {84, 2}});
  SeatList list;
  ASSERT_TRUE(kSeatList.Read(l, list));
  EXPECT_EQ(list.ownChair, 2);
  // The count is signed, so an upper limit of eight alone would let -1 through.
  EXPECT_FALSE(kSeatList.Read(kSeatList.Write({5, 2, -1}), list)) << "a negative count";
}

TEST(TableBodies, SingleFieldUpdates) {
  const std::vector<uint8_t> after = kAfterRound.Write({1, 2, 3, 4, 5, 6, "lv"});
  ASSERT_EQ(after.size(), 64u);
  ExpectWords(after, {{4, 1}, {24, 2}, {28, 3}, {32, 4}, {36, 5}, {44, 6}});
  EXPECT_EQ(TextAt(after, 48, 16), "lv");

  const std::vector<uint8_t> value = kWealthValue.Write({2, 1, 500});
  ASSERT_EQ(value.size(), 20u);
  ExpectWords(value, {{4, 2}, {8, 1}, {16, 500}});

  // One update is written in both forms. They agree up to offset 40 and differ in where the chair
  // goes: 112 in the form of 116 bytes, 152 in the form of 156.
  const WealthUpdate w{7, kPrizeIntoGame, kPrizePoints, 3, 99, 800, 2, 4};
  const std::vector<uint8_t> shown = kWealthUpdate.Write(w), hooked = kWealthUpdateHooked.Write(w);
  ASSERT_EQ(shown.size(), 116u);
  ASSERT_EQ(hooked.size(), 156u);
  ExpectWords(shown, {{0, 7}, {4, 2}, {8, 1}, {12, 3}, {24, 99}, {32, 800}, {40, 2}, {112, 4}});
  ExpectWords(hooked, {{0, 7}, {24, 99}, {32, 800}, {40, 2}, {112, 0}, {152, 4}});
  WealthUpdate back;
  ASSERT_TRUE(kWealthUpdateHooked.Read(hooked, back));
  EXPECT_EQ(back.chair, 4);
  EXPECT_FALSE(kWealthUpdateHooked.Read(shown, back)) << "the first form is too short for the second";

  std::vector<uint8_t> names;
  // Empty names keep their 52 bytes, so the eighth name starts at 7 * 52 = 364 whatever stands
  // before it.
  kSeatNames.Write(names, {{"a"}, {"b"}, {}, {}, {}, {}, {}, {"h"}});
  ASSERT_EQ(names.size(), 8 * 52u);
  EXPECT_EQ(TextAt(names, 52, 52), "b");
  EXPECT_EQ(TextAt(names, 7 * 52, 52), "h");

  const std::vector<uint8_t> change = kPlayerChange.Write({1001, 3, 1});
  ExpectWords(change, {{0, 1001}, {4, 3}, {8, 1}});

  std::vector<uint8_t> leave = kLeaveRequest.Write({55, "reason"});
  ExpectWords(leave, {{0, 55}});
  EXPECT_EQ(TextAt(leave, 20, leave.size() - 20), "reason");
  LeaveRequest request;
  ASSERT_TRUE(kLeaveRequest.Read(leave, request));
  EXPECT_EQ(request.reason, "reason");
  leave.resize(20);
  // The request still holds "reason" from the read above, so the empty text below shows that a
  // read without a reason clears the old one.
  ASSERT_TRUE(kLeaveRequest.Read(leave, request)) << "a request without a reason";
  EXPECT_EQ(request.reason, "");
}


// The records the hooks take: a head and the entries it counts are read
// together or not at all.
TEST(TableBodies, RecordsWithEntriesAreReadWhole) {
  const std::vector<uint8_t> look = WithEntries(kLookOnTable.Write({9, 2, {11, 12, 0, 0, 0, 0, 0, 0}}), 64,
                                                {{0, 11}, {1, 12}});
  LookOnSeats seats;
  // The type of the last argument picks the Read overload, so the caller must pair the bytes with
  // the right record type.
  ASSERT_TRUE(Read(look.data(), look.size(), seats));
  EXPECT_EQ(seats.table.tableNumber, 9);
  ASSERT_EQ(seats.entries.size(), 2u);
  EXPECT_EQ(seats.entries[1].chair, 1);
  LookOnSeats untouched;
  // The 335 bytes still hold one whole entry, yet not even that one may be handed over.
  EXPECT_FALSE(Read(look.data(), look.size() - 1, untouched)) << "the last entry short";
  EXPECT_TRUE(untouched.entries.empty());

  const std::vector<uint8_t> update = WithEntries(kTableUpdate.Write({1}), 60, {{3, 33}});
  SeatsUpdate u;
  ASSERT_TRUE(Read(update.data(), update.size(), u));
  ASSERT_EQ(u.entries.size(), 1u);
  EXPECT_EQ(u.entries[0].chair, 3);
  EXPECT_FALSE(Read(update.data(), 59, u)) << "a head short of its fixed part";

  std::vector<uint8_t> list = WithEntries(kSeatList.Write({5, 2, 1}), 68, {{2, 44}});
  SeatListUpdate l;
  ASSERT_TRUE(Read(list.data(), list.size(), l));
  EXPECT_EQ(l.list.ownChair, 2);
  ASSERT_EQ(l.entries.size(), 1u);
  const int32_t tooMany = 9;
  // Offset 16 holds the seat list's count. Nine is over the eight seats, and would also need 68 +
  // 9 * 136 = 1292 bytes.
  std::memcpy(list.data() + 16, &tooMany, 4);
  EXPECT_FALSE(Read(list.data(), list.size(), l)) << "more entries than seats";

  std::vector<uint8_t> names;
  kSeatNames.Write(names, {{"a"}, {"b"}, {}, {}, {}, {}, {}, {"h"}});
  SeatNames n;
  ASSERT_TRUE(Read(names.data(), names.size(), n));
  ASSERT_EQ(n.names.size(), 8u);
  EXPECT_EQ(n.names[7].nickname, "h");
  EXPECT_FALSE(Read(names.data(), names.size() - 1, n)) << "the eighth name short";
}

TEST(TableBodies, MatchTableKeepsItsPlayersWhole) {
  MatchTable t;
  t.roomId = 3;
  t.tableNumber = 5;
  t.playerCount = 2;
  std::vector<uint8_t> body = kMatchTable.Write(t);
  body.resize(sizeof(MATCH_TABLE_RECORD) + 2 * sizeof(MATCH_PLAYER_RECORD), 0);
  const int32_t second = 77;
  std::memcpy(body.data() + sizeof(MATCH_TABLE_RECORD) + sizeof(MATCH_PLAYER_RECORD), &second, 4);
  MatchTableUpdate m;
  ASSERT_TRUE(Read(body.data(), body.size(), m));
  // The table record is compared byte for byte, so bytes that no named field covers must come
  // through too.
  EXPECT_EQ(std::vector<uint8_t>(m.table.bytes, m.table.bytes + sizeof(m.table.bytes)),
            std::vector<uint8_t>(body.begin(), body.begin() + sizeof(MATCH_TABLE_RECORD)));
  ASSERT_EQ(m.players.size(), 2u);
  EXPECT_EQ(m.players[1].UserId(), 77);
  EXPECT_FALSE(Read(body.data(), body.size() - 1, m)) << "the second player short";
  t.playerCount = -1;
  const std::vector<uint8_t> negative = kMatchTable.Write(t);
  // These bytes hold a table without players, so the read must refuse -1 and not take it for an
  // empty list.
  EXPECT_FALSE(Read(negative.data(), negative.size(), m)) << "a negative count";
}

// The silver change and the wealth update carry every field the
// application and the side panel read, from one layout each.
TEST(TableBodies, SilverChangeAndWealthUpdateBothWays) {
  const SilverChange s{7, 2, kSilverRewardClaimed, 300, -12, 50};
  std::vector<uint8_t> silver = kSilverChange.Write(s);
  // The base silver has a layout of its own because it is an optional tail: 20 bytes make a valid
  // change, and this adds the last four.
  kSilverChangeBase.WriteInto(silver, s);
  ASSERT_EQ(silver.size(), 24u);
  ExpectWords(silver, {{0, 7}, {4, 2}, {8, 4}, {12, 300}, {16, -12}, {20, 50}});
  SilverChange sBack;
  ASSERT_TRUE(Read(silver.data(), silver.size(), sBack));
  EXPECT_EQ(sBack.amount, 300);
  EXPECT_EQ(sBack.silver, -12);
  EXPECT_EQ(sBack.baseSilver, 50);
  SilverChange without;
  ASSERT_TRUE(Read(silver.data(), 20, without)) << "servers and stored replays send no base silver";
  EXPECT_EQ(without.silver, -12);
  EXPECT_EQ(without.baseSilver, 0);
  EXPECT_FALSE(Read(silver.data(), 19, without));

  const WealthUpdate w{7, kPrizeIntoGame, kPrizeSilver, 3, 99, 800, 1, 4};
  const std::vector<uint8_t> hooked = kWealthUpdateHooked.Write(w);
  WealthUpdate back;
  ASSERT_TRUE(kWealthUpdateHooked.Read(hooked, back));
  EXPECT_EQ(back.amount, 800);
  EXPECT_EQ(back.flags, 1);
  EXPECT_EQ(back.chair, 4);
  // The longer form passes the first form's length check, so success does not prove that the right
  // form was used. The chair of 4 left from the read above is overwritten by the zero at 112.
  ASSERT_TRUE(kWealthUpdate.Read(hooked, back));
  EXPECT_EQ(back.chair, 0) << "the first form reads its chair at 112";
  EXPECT_FALSE(kWealthUpdateHooked.Read(hooked.data(), 155, back));
}

// The match's end carries nothing but its length; its result every field
// the result board and the match player record take.
TEST(TableBodies, MatchEndAndResultBothWays) {
  EXPECT_EQ(kMatchEndLayout.Write(MatchEndRecord{}), std::vector<uint8_t>(40, 0));
  MatchEndRecord end;
  EXPECT_TRUE(kMatchEndLayout.Read(Golden(40, {{0, 9}}), end));
  EXPECT_FALSE(kMatchEndLayout.Read(Golden(39, {}), end));

  const std::string award = plat::Utf8ToGbk("冠军奖杯");
  MatchResultRecord r;
  r.userId = 1001;
  r.value16 = 12;
  r.place = 3;
  r.gainedPoints = 35;
  r.coupons = 6;
  r.silver = 800;
  r.awardId = 9;
  r.awardText = award;
  r.rankBadge = 4;
  r.rankPoints = 1200;
  r.nextRankPoints = 1500;
  const std::vector<uint8_t> golden = Golden(
      224, {{12, 1001}, {16, 12}, {20, 3}, {24, 35}, {28, 6}, {32, 800}, {36, 9}, {180, 4}, {184, 1200}, {188, 1500}},
      {{44, award}});
  // All 224 bytes are compared, so the gaps between the fields must be written as zeros.
  EXPECT_EQ(kMatchResultLayout.Write(r), golden);
  MatchResultRecord back;
  ASSERT_TRUE(kMatchResultLayout.Read(golden, back));
  // Writing the record back checks every field at once: one read from a wrong place would change
  // the bytes.
  EXPECT_EQ(kMatchResultLayout.Write(back), golden);
  EXPECT_EQ(back.awardText, award);
  EXPECT_EQ(back.nextRankPoints, 1500);
  // An award text that fills its field ends before the rank badge.
  MatchResultRecord full;
  // The text runs from 44 to 44 + 136 = 180 with no terminator, so only the field's width keeps
  // the read out of the badge.
  ASSERT_TRUE(kMatchResultLayout.Read(Golden(224, {{180, 4}}, {{44, std::string(136, 'a')}}), full));
  EXPECT_EQ(full.awardText, std::string(136, 'a'));
  EXPECT_EQ(full.rankBadge, 4);
  MatchResultRecord untouched;
  EXPECT_FALSE(kMatchResultLayout.Read(golden.data(), 223, untouched));
  EXPECT_EQ(untouched.place, 0);
}

}  // namespace
