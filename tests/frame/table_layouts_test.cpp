/*
 * Checks that the table's records and the byte blocks that carry them agree in both directions.
 * The tests fill fields mostly with differing numbers, write them out, compare words and texts at
 * fixed offsets, and read the block back, so a swapped or shifted field shows up. Some blocks are
 * also compared whole with a structure's memory or with hand-built golden bytes. Bodies that are
 * too short, or that count too many players, have to be refused. The offsets here are the wire
 * format itself, so they can change only together with the layouts.
 */
#include "frame/table_layouts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/golden_body.h"

namespace {

using namespace table_layout;

// The little-endian word that golden bytes hold at an offset.
int32_t Word(const std::vector<uint8_t>& b, size_t at) {
  // The top byte is made unsigned before its shift, because a byte of 0x80 or more moved by 24
  // would run into the sign of an int. Building the word from bytes gives the same value on any
  // machine.
  return static_cast<int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24);
}
std::string TextAt(const std::vector<uint8_t>& b, size_t at, size_t width) {
  return plat::FieldText(reinterpret_cast<const char*>(b.data() + at), width);
}
// Uses EXPECT, so one wrong word does not hide the others; the offset in the message tells which
// one failed.
void ExpectWords(const std::vector<uint8_t>& b, std::initializer_list<std::pair<size_t, int32_t>> words) {
  for (const auto& [at, value] : words) EXPECT_EQ(Word(b, at), value) << "the word at " << at;
}

TEST(TableLayouts, HallPlayerRecordIsTheSeatRecordsBytes) {
  PLAYER_RECORD r;
  // The whole structure is compared by memcmp further down, so bytes that no line below sets must
  // have a known value.
  std::memset(&r, 0, sizeof(r));
  r.userId = 1001;
  r.flags = PLAYER_FLAG_MEMBER | PLAYER_FLAG_ADMIN;
  r.state = 12;
  // The last element of a reserved block is filled, here and at the record's end, to show that
  // bytes without a meaning are carried over as well.
  r.reserved12[3] = 7;
  plat::SetFieldText(r.nickname, sizeof(r.nickname), "\xd5\xc5\xc8\xfd");  // GBK
  plat::SetFieldText(r.remark, sizeof(r.remark), "rm");
  r.value68 = 68;
  r.value72 = 72;
  r.characterId = 5;
  r.silver = -80;
  r.levelId = 3;
  plat::SetFieldText(r.levelTitle, sizeof(r.levelTitle), "lv");
  // From here to tableNumber each value is its own byte offset, 104 up to 140, so a misplaced
  // field names the place it came from.
  r.points = 104;
  r.experienceShown = 108;
  r.disconnections = 112;
  r.netSpeed = 116;
  r.wins = 120;
  r.losses = 124;
  r.draws = 128;
  r.rounds = 132;
  r.experienceTime = 136;
  r.tableNumber = 140;
  r.chair = 2;
  r.lookOn = 1;
  // The match block starts at 152, so its byte 12 is the low byte of the word at 164, which
  // Extra() returns after reading.
  r.matchBlock[12] = 0x2A;
  r.reserved176[143] = 9;
  const std::vector<uint8_t> bytes = WritePlayerRecord(r);
  // Golden: the hall's record is the seat record's memory, byte for byte.
  ASSERT_EQ(bytes.size(), sizeof(PLAYER_RECORD));
  EXPECT_EQ(std::memcmp(bytes.data(), &r, sizeof(r)), 0);
  ExpectWords(bytes, {{0, 1001}, {4, 0x1001}, {80, -80}, {144, 2}, {148, 1}, {164, 0x2A}});
  EXPECT_EQ(TextAt(bytes, 20, 32), "\xd5\xc5\xc8\xfd");

  PLAYER_RECORD back;
  ASSERT_TRUE(ReadPlayerRecord(bytes.data(), bytes.size(), back));
  EXPECT_EQ(std::memcmp(&back, &r, sizeof(r)), 0);
  EXPECT_EQ(back.Extra(), 0x2A);
  EXPECT_FALSE(ReadPlayerRecord(bytes.data(), bytes.size() - 1, back)) << "a record one byte short";
}

TEST(TableLayouts, HallPlayerTextsKeepWithinTheirFields) {
  // The numbers become 0x61616161 and the record is still accepted: reading checks the length, not
  // the values. The texts have no ending zero, so only the field width stops them, 32 giving 31
  // characters and 16 giving 15.
  std::vector<uint8_t> bytes(sizeof(PLAYER_RECORD), 'a');  // no text ends in its field
  PLAYER_RECORD r;
  ASSERT_TRUE(ReadPlayerRecord(bytes.data(), bytes.size(), r));
  EXPECT_EQ(r.Nickname(), std::string(31, 'a')) << "cut to the field less one";
  EXPECT_EQ(r.Remark(), std::string(15, 'a'));
}

TEST(TableLayouts, RoomListIsTheEntriesBytes) {
  ROOM_LIST_ENTRY e{};
  e.roomId = 100;
  e.silverLow = 1;
  e.silverHigh = 2;
  e.pointsLow = -3;
  e.pointsHigh = 4;
  e.reserved[0] = 5;
  // The entry goes through the row type on the way out and again on the way back; comparing memory
  // at both ends catches a field lost in either conversion.
  const std::vector<uint8_t> bytes = kRoomListRow.Write(FromRoomListEntry(e));
  ASSERT_EQ(bytes.size(), sizeof(e));
  EXPECT_EQ(std::memcmp(bytes.data(), &e, sizeof(e)), 0);
  RoomListRow row;
  ASSERT_TRUE(kRoomListRow.Read(bytes, row));
  const ROOM_LIST_ENTRY back = ToRoomListEntry(row);
  EXPECT_EQ(std::memcmp(&back, &e, sizeof(e)), 0);

  // The count comes first and the mode second, at 8 and 12 of a head of 128 bytes.
  const std::vector<uint8_t> head = kRoomListHead.Write({3, 2});
  EXPECT_EQ(head.size(), 128u);
  ExpectWords(head, {{8, 3}, {12, 2}});
  RoomListHead h;
  ASSERT_TRUE(kRoomListHead.Read(head, h));
  EXPECT_EQ(h.count, 3);
  EXPECT_EQ(h.mode, 2);
}

TEST(TableLayouts, MatchRecordsAtTheirPlaces) {
  MatchTable t;
  t.roomId = 1;
  t.matchId = 2;
  t.tableNumber = 3;
  t.playerCount = 4;
  // Six words in a row, from 116 to 136, directly before the upload flag at 140.
  t.words116 = {5, 6, 7, 8, 9, 10};
  t.uploadFlag = 1;
  t.text144 = "a";
  t.text160 = "b";
  t.eliminationRound = 11;
  std::vector<uint8_t> table = kMatchTable.Write(t);
  ASSERT_EQ(table.size(), 244u);
  ExpectWords(table, {{0, 1}, {4, 2}, {8, 3}, {12, 4}, {116, 5}, {136, 10}, {140, 1}, {224, 11}});
  EXPECT_EQ(TextAt(table, 144, 16), "a");
  EXPECT_EQ(TextAt(table, 160, 16), "b");
  MATCH_TABLE_RECORD kept{};
  // WriteMatchTable writes into a record that exists already and touches only the named fields,
  // whereas kMatchTable.Write makes a fresh block. Byte 200 lies between the second text and the
  // word at 224.
  kept.bytes[200] = 0x77;  // a byte no field names stays
  WriteMatchTable(kept, t);
  EXPECT_EQ(kept.bytes[200], 0x77);
  const MatchTable back = ReadMatchTable(kept);
  EXPECT_EQ(back.words116, t.words116);
  EXPECT_EQ(back.eliminationRound, 11);
  EXPECT_EQ(back.text160, "b");

  MatchPlayer p;
  p.userId = 1;
  p.flags = 2;
  p.value8 = 3;
  p.value12 = 4;
  p.characterId = 5;
  p.nickname = "nick";
  p.remark = "rem";
  p.word88 = 1;
  p.rankBadge = 6;
  p.rankPoints = 7;
  p.wins = 8;
  p.losses = 9;
  p.draws = 10;
  p.value120 = 11;
  p.value124 = 12;
  p.value184 = 13;
  p.points = 14;
  p.silver = 15;
  p.matchWins = 16;
  p.matchLosses = 17;
  p.matchDraws = 18;
  p.rounds = 19;
  p.disconnections = 20;
  p.experienceTime = 21;
  p.nextRankPoints = 22;
  // Cleared first, since WriteMatchPlayer fills in named fields only.
  MATCH_PLAYER_RECORD player{};
  WriteMatchPlayer(player, p);
  const std::vector<uint8_t> bytes(player.bytes, player.bytes + sizeof(player.bytes));
  ExpectWords(bytes, {{0, 1},    {4, 2},    {8, 3},    {12, 4},   {16, 5},   {88, 1},   {96, 6},
                      {100, 7},  {108, 8},  {112, 9},  {116, 10}, {120, 11}, {124, 12}, {184, 13},
                      {188, 14}, {192, 15}, {196, 16}, {200, 17}, {204, 18}, {208, 19}, {212, 20},
                      {216, 21}, {264, 22}});
  EXPECT_EQ(TextAt(bytes, 20, 32), "nick");
  EXPECT_EQ(TextAt(bytes, 52, 16), "rem");
  const MatchPlayer read = ReadMatchPlayer(player);
  EXPECT_EQ(read.nickname, "nick");
  EXPECT_EQ(read.nextRankPoints, 22);
  EXPECT_EQ(read.matchDraws, 18);

  // The card of that player, and the card's own layout.
  const MatchPlayerCard card = CardOfMatchPlayer(read);
  const std::vector<uint8_t> c = kMatchPlayerCard.Write(card);
  ASSERT_EQ(c.size(), 160u);
  ExpectWords(c, {{0, 1},    {4, 2},    {8, 3},    {12, 4},   {16, 5},   {68, 6},   {72, 7},   {76, 22},
                  {80, 8},   {84, 9},   {88, 10},  {92, 11},  {96, 12},  {100, 0},  {104, 13}, {108, 14},
                  {112, 15}, {116, 16}, {120, 17}, {124, 18}, {128, 19}, {132, 20}, {136, 0}});
  EXPECT_EQ(TextAt(c, 20, 32), "nick");
  EXPECT_EQ(TextAt(c, 52, 16), "rem");
  MatchPlayerCard cardBack;
  ASSERT_TRUE(kMatchPlayerCard.Read(c, cardBack));
  EXPECT_EQ(cardBack.copied104, card.copied104);
  EXPECT_EQ(cardBack.name, "nick");
  EXPECT_FALSE(kMatchPlayerCard.Read(c.data(), c.size() - 1, cardBack));
}

TEST(TableLayouts, MatchStartAndStateBlocks) {
  // The four blocks have fixed sizes and places: the room fills 0 to 443, the table starts at 572,
  // the player at 572 + 176 = 748, and the info at 748 + 320 = 1068, ending at 2548. A different
  // fill byte for each makes the borders visible.
  MatchStart s;
  s.room.assign(444, 1);
  s.table.assign(176, 2);
  s.player.assign(320, 3);
  s.info.assign(1480, 4);
  const std::vector<uint8_t> b = kMatchStart.Write(s);
  ASSERT_EQ(b.size(), 2548u);
  EXPECT_EQ(b[0], 1);
  EXPECT_EQ(b[443], 1);
  EXPECT_EQ(b[444], 0) << "the bytes between the room and the table";
  EXPECT_EQ(b[572], 2);
  EXPECT_EQ(b[748], 3);
  EXPECT_EQ(b[1068], 4);
  EXPECT_EQ(b[2547], 4);
  MatchStart back;
  ASSERT_TRUE(kMatchStart.Read(b, back));
  EXPECT_EQ(back.info, s.info);

  std::vector<uint8_t> info(1480, 0);
  // Copied without an ending zero; the zeroed bytes behind it end the text.
  std::memcpy(info.data() + 72, "title", 5);
  std::memcpy(info.data() + 200, "http://award", 12);
  MatchInfo i;
  ASSERT_TRUE(kMatchInfo.Read(info, i));
  EXPECT_EQ(i.title, "title");
  EXPECT_EQ(i.awardPage, "http://award");

  const std::vector<uint8_t> state = kMatchState.Write({500, 60, 30, 7});
  ASSERT_EQ(state.size(), 68u);
  ExpectWords(state, {{8, 500}, {32, 60}, {36, 30}, {44, 7}});

  MatchStartNotice n;
  n.player.assign(260, 9);
  n.state = state;
  // These points sit at 296, which is 260 + 36, on top of the state's third value. They have to be
  // written after the state block, or the 30 already there would win over the 88.
  n.nextRankPoints = 88;
  const std::vector<uint8_t> notice = kMatchStartNotice.Write(n);
  ASSERT_EQ(notice.size(), 328u);
  EXPECT_EQ(notice[259], 9);
  // The next-rank points lie inside the state block.
  ExpectWords(notice, {{260 + 8, 500}, {296, 88}});
  MatchStartNotice nb;
  ASSERT_TRUE(kMatchStartNotice.Read(notice, nb));
  EXPECT_EQ(nb.nextRankPoints, 88);
  MatchState st;
  ASSERT_TRUE(kMatchState.Read(nb.state, st));
  EXPECT_EQ(st.state, 500);
}

TEST(TableLayouts, RoundResultRowsAndTitlesBothWays) {
  RoundResultRecord r;
  r.playerCount = 4;
  // The marks sit on different chairs from row to row. The first row starts at 96 and the next
  // three follow 32 bytes apart, so the second row's chair 1 is at 128 + 4 = 132.
  r.first = {1, 0, 0, 0, 0, 0, 0, 8};
  r.second = {0, 20, 0, 0, 0, 0, 0, 0};
  r.third = {0, 0, -3, 0, 0, 0, 0, 0};
  r.fourth = {100, 0, 0, 0, 0, 0, 0, 800};
  // The level ids start at 256, not straight after the fourth row, which ends at 224; chair 7 is
  // at 256 + 28 = 284.
  r.levelIds = {0, 0, 0, 0, 0, 0, 0, 19};
  r.leftOut = 0x5;
  r.levelTitles = {{"t0"}, {"\xd0\xc2\xca\xd6"}, {}, {}, {}, {}, {}, {"t7"}};
  // Golden: each row of eight words by chair, the titles 16 bytes apart.
  const std::vector<uint8_t> golden =
      Golden(432, {{8, 4}, {96, 1}, {124, 8}, {132, 20}, {168, -3}, {192, 100}, {220, 800}, {284, 19}, {420, 5}},
             {{288, "t0"}, {304, "\xd0\xc2\xca\xd6"}, {400, "t7"}});
  EXPECT_EQ(Write(r), golden);

  RoundResultRecord back;
  ASSERT_TRUE(Read(golden.data(), golden.size(), back));
  EXPECT_EQ(back.playerCount, 4);
  EXPECT_EQ(back.first, r.first);
  EXPECT_EQ(back.second, r.second);
  EXPECT_EQ(back.third, r.third);
  EXPECT_EQ(back.fourth, r.fourth);
  EXPECT_EQ(back.levelIds, r.levelIds);
  EXPECT_EQ(back.leftOut, 5u);
  ASSERT_EQ(back.levelTitles.size(), 8u);
  EXPECT_EQ(back.levelTitles[1].text, "\xd0\xc2\xca\xd6");
  EXPECT_EQ(back.levelTitles[7].text, "t7");
  EXPECT_EQ(back.levelTitles[2].text, "");
  // A body longer than the record is read for its first 432 bytes.
  std::vector<uint8_t> longer = golden;
  // The added tail is 0x7F, so anything read from beyond the record would show when it is written
  // out again.
  longer.resize(2232, 0x7F);
  ASSERT_TRUE(Read(longer.data(), longer.size(), back));
  EXPECT_EQ(Write(back), golden);
}

// A body short of the record or counting more players than the rows hold
// is refused with its reason, and the record is left as it was.
TEST(TableLayouts, RoundResultRefusesAShortBodyAndAPlayerCountPastTheRows) {
  struct Case {
    const char* name;
    size_t length;
    int32_t players;
    const char* reason;
  };
  const Case cases[] = {
      {"one byte short", 431, 4, "431 bytes, fewer than the 432"},
      {"no body", 0, 4, "0 bytes, fewer than the 432"},
      {"nine players", 432, 9, "the field at +8 holds 9, outside 0..8"},
      {"a negative count", 432, -1, "the field at +8 holds -1, outside 0..8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The body is built at full length; c.length alone tells the reader how much it may use. The
    // 55 at offset 96 would appear in first[0] if a refused read had stored anything.
    std::vector<uint8_t> body = Golden(432, {{8, c.players}, {96, 55}});
    RoundResultRecord kept;
    kept.first[0] = 77;
    // An empty body comes with a null pointer, so the length has to be checked before a byte is
    // touched.
    layout::Result why = Read(c.length ? body.data() : nullptr, c.length, kept);
    ASSERT_FALSE(why);
    EXPECT_NE(why.Reason().find(c.reason), std::string::npos) << why.Reason();
    EXPECT_EQ(kept.first[0], 77);
  }
  // Both ends of the allowed range are accepted; 8 fills the rows exactly.
  for (int32_t players : {0, 8}) {
    RoundResultRecord r;
    EXPECT_TRUE(Read(Golden(432, {{8, players}}).data(), 432, r));
    EXPECT_EQ(r.playerCount, players);
  }
}

}  // namespace
