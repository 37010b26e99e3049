#pragma once
// The room's and the table's records as the hall and the server send them,
// each described once by its layout: the hall's start data with its player
// records, level titles and room list; the match start, match table, match
// player and match state records; the server's table entries and the seat
// lists around them; the round result and the single-field updates of a
// player. TableRecords, the application and the root view read these
// records only through these layouts (records kept whole keep their bytes
// and are read through their layout whenever a field is needed).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "net/body_layouts.h"
#include "net/player_records.h"
#include "net/table_bodies.h"
#include "platform/record_layout.h"

namespace table_layout {

using layout::Bytes;
using layout::I32;
using layout::I32s;
using layout::Text;
using layout::U32;

// ---- The hall's start data (hall record kind 1) ----

// ROOM_INFO and TABLE_INFO, kept whole; the table's player and spectator
// records follow, then the level titles and the room list.
struct HallStartHead {
  std::vector<uint8_t> room;   // ROOM_INFO
  std::vector<uint8_t> table;  // TABLE_INFO
};
inline constexpr auto kHallStartHead = layout::Make<HallStartHead>(
    sizeof(ROOM_INFO) + sizeof(TABLE_INFO), Bytes(0, sizeof(ROOM_INFO), &HallStartHead::room),
    Bytes(sizeof(ROOM_INFO), sizeof(TABLE_INFO), &HallStartHead::table));

// A player's 320-byte record as the hall gives it (start data, spectator
// and player card records, the match start's own record).
struct HallPlayer {
  int32_t userId = 0;
  uint32_t flags = 0;  // bit 0 member, bit 12 administrator
  int32_t state = 0;   // 12: may be left out of the start data
  std::vector<uint8_t> reserved12;
  std::string nickname;
  std::string remark;
  int32_t value68 = 0;
  int32_t value72 = 0;
  int32_t characterId = 0;
  int32_t silver = 0;
  int32_t levelId = 0;
  std::string levelTitle;
  int32_t points = 0;
  int32_t experienceShown = 0;
  int32_t disconnections = 0;
  int32_t netSpeed = 0;
  int32_t wins = 0;
  int32_t losses = 0;
  int32_t draws = 0;
  int32_t rounds = 0;
  int32_t experienceTime = 0;
  int32_t tableNumber = 0;
  int32_t chair = 0;
  int32_t lookOn = 0;
  std::vector<uint8_t> matchBlock;  // the user's extra word at its 12
  std::vector<uint8_t> reserved176;
};
using HP = HallPlayer;
inline constexpr auto kHallPlayer = layout::Make<HP>(
    sizeof(PLAYER_RECORD), I32(0, &HP::userId), U32(4, &HP::flags), I32(8, &HP::state), Bytes(12, 8, &HP::reserved12),
    Text(20, 32, &HP::nickname), Text(52, 16, &HP::remark), I32(68, &HP::value68), I32(72, &HP::value72),
    I32(76, &HP::characterId), I32(80, &HP::silver), I32(84, &HP::levelId), Text(88, 16, &HP::levelTitle),
    I32(104, &HP::points), I32(108, &HP::experienceShown), I32(112, &HP::disconnections), I32(116, &HP::netSpeed),
    I32(120, &HP::wins), I32(124, &HP::losses), I32(128, &HP::draws), I32(132, &HP::rounds),
    I32(136, &HP::experienceTime), I32(140, &HP::tableNumber), I32(144, &HP::chair), I32(148, &HP::lookOn),
    Bytes(152, 24, &HP::matchBlock), Bytes(176, 144, &HP::reserved176));

// The program's seat record of a hall player record, and back (texts cut
// to their fields less one byte).
PLAYER_RECORD ToPlayerRecord(const HallPlayer& p);
HallPlayer FromPlayerRecord(const PLAYER_RECORD& r);
// The seat record of the hall player record at the start of `bytes`; false
// when they are shorter than the record.
bool ReadPlayerRecord(const uint8_t* bytes, size_t length, PLAYER_RECORD& out);
// The 320 bytes of a seat record in the hall's form.
std::vector<uint8_t> WritePlayerRecord(const PLAYER_RECORD& r);

// The level titles: a text of up to 60 names divided by '|'.
struct LevelTitles {
  std::string text;
};
constexpr size_t kLevelTitlesSize = 360;
inline constexpr auto kLevelTitles =
    layout::Make<LevelTitles>(kLevelTitlesSize, Text(0, kLevelTitlesSize, &LevelTitles::text));

// The room list's head: its count (it must repeat the room record's) and
// the list's mode.
struct RoomListHead {
  int32_t count = 0;
  int32_t mode = 0;
};
constexpr size_t kRoomListHeadSize = 128;
inline constexpr auto kRoomListHead = layout::Make<RoomListHead>(
    kRoomListHeadSize, I32(8, &RoomListHead::count), I32(12, &RoomListHead::mode));

// A room of the room list, its wealth bounds (low exclusive, high
// inclusive).
struct RoomListRow {
  int32_t roomId = 0;
  int32_t silverLow = 0;
  int32_t silverHigh = 0;
  int32_t pointsLow = 0;
  int32_t pointsHigh = 0;
  std::vector<uint8_t> reserved;
};
inline constexpr auto kRoomListRow = layout::Make<RoomListRow>(
    sizeof(ROOM_LIST_ENTRY), I32(0, &RoomListRow::roomId), I32(4, &RoomListRow::silverLow),
    I32(8, &RoomListRow::silverHigh), I32(12, &RoomListRow::pointsLow), I32(16, &RoomListRow::pointsHigh),
    Bytes(20, 44, &RoomListRow::reserved));
ROOM_LIST_ENTRY ToRoomListEntry(const RoomListRow& row);
RoomListRow FromRoomListEntry(const ROOM_LIST_ENTRY& e);

// ---- Match records ----

// The match start data (hall record kind 1 in match rooms): the room and
// table records, the own player record and the match information.
struct MatchStart {
  std::vector<uint8_t> room;    // ROOM_INFO
  std::vector<uint8_t> table;   // TABLE_INFO
  std::vector<uint8_t> player;  // the own hall player record
  std::vector<uint8_t> info;    // the match information, kept whole
};
constexpr size_t kMatchStartSize = 2548;
constexpr size_t kMatchInfoSize = 1480;
inline constexpr auto kMatchStart = layout::Make<MatchStart>(
    kMatchStartSize, Bytes(0, sizeof(ROOM_INFO), &MatchStart::room), Bytes(572, sizeof(TABLE_INFO), &MatchStart::table),
    Bytes(748, sizeof(PLAYER_RECORD), &MatchStart::player), Bytes(1068, kMatchInfoSize, &MatchStart::info));

// The match information's texts: the match title and the award page's
// address.
struct MatchInfo {
  std::string title;
  std::string awardPage;
};
inline constexpr auto kMatchInfo = layout::Make<MatchInfo>(kMatchInfoSize, Text(72, 128, &MatchInfo::title),
                                                           Text(200, 256, &MatchInfo::awardPage));

// The match ranking's entries, kept whole (the sink has read them through
// their own layout).
using notify_layout::kRankingEntrySize;
inline constexpr auto kKeptRankingEntry =
    layout::Make<KeptRecord>(kRankingEntrySize, Bytes(0, kRankingEntrySize, &KeptRecord::bytes));
inline constexpr auto kKeptRanking = layout::EntriesOf(kKeptRankingEntry, notify_layout::kRankingEntries.offset,
                                                       kRankingEntrySize, notify_layout::kRankingMax);

// A kept match table or match player record read through its layout, and
// its fields written back (bytes no field names keep their values).
MatchTable ReadMatchTable(const MATCH_TABLE_RECORD& r);
void WriteMatchTable(MATCH_TABLE_RECORD& r, const MatchTable& t);
MatchPlayer ReadMatchPlayer(const MATCH_PLAYER_RECORD& r);
void WriteMatchPlayer(MATCH_PLAYER_RECORD& r, const MatchPlayer& p);

// The card of a match player record.
MatchPlayerCard CardOfMatchPlayer(const MatchPlayer& p);

// The 68-byte match state block.
struct MatchState {
  int32_t state = 0;         // below 500 not started, 500-599 running, 600 and above over
  int32_t countdown = 0;     // seconds to the match's start
  int32_t pointsNeeded = 0;  // rank points needed for promotion
  int32_t value44 = 0;       // passed on with the match-state event
};
inline constexpr auto kMatchState =
    layout::Make<MatchState>(kMatchStateSize, I32(8, &MatchState::state), I32(32, &MatchState::countdown),
                             I32(36, &MatchState::pointsNeeded), I32(44, &MatchState::value44));

// ---- A round's result and the players' single-field updates ----

// A player's level title in the round result, by chair.
struct LevelTitle {
  std::string text;
};
inline constexpr auto kLevelTitle = layout::Make<LevelTitle>(16, Text(0, 16, &LevelTitle::text));

// The 432-byte round result the game hands over at each round's end (the
// first bytes of its own result): four rows of words by chair, the
// players' level ids and titles, and the chairs left out. The number of
// players counts entries of the rows, so it lies within the eight chairs.
// Every row holds a word (a title) for each of the eight chairs.
struct RoundResultRecord {
  int32_t playerCount = 0;
  std::vector<int32_t> first = Chairs();   // points before the round
  std::vector<int32_t> second = Chairs();  // silver before the round
  std::vector<int32_t> third = Chairs();   // the round's points change
  std::vector<int32_t> fourth = Chairs();  // the round's silver change
  std::vector<int32_t> levelIds = Chairs();
  uint32_t leftOut = 0;  // a bit per chair left out
  std::vector<LevelTitle> levelTitles = std::vector<LevelTitle>(kSeats);

  static std::vector<int32_t> Chairs() { return std::vector<int32_t>(kSeats); }
};
constexpr size_t kRoundResultSize = 432;
inline constexpr auto kRoundResult = layout::Make<RoundResultRecord>(
    kRoundResultSize, I32(8, &RoundResultRecord::playerCount).In(0, kSeats),
    I32s(96, kSeats, &RoundResultRecord::first), I32s(128, kSeats, &RoundResultRecord::second),
    I32s(160, kSeats, &RoundResultRecord::third), I32s(192, kSeats, &RoundResultRecord::fourth),
    I32s(256, kSeats, &RoundResultRecord::levelIds), U32(420, &RoundResultRecord::leftOut));
inline constexpr auto kRoundResultTitles = layout::EntriesOf(kLevelTitle, 288, 16, kSeats);

// The round result with its titles; refused (out left as it was) for a
// body shorter than 432 bytes or a number of players outside 0-8.
layout::Result Read(const uint8_t* body, size_t length, RoundResultRecord& out);
// The 432 bytes of a round result (bytes no field names are zero).
std::vector<uint8_t> Write(const RoundResultRecord& record);

}  // namespace table_layout
