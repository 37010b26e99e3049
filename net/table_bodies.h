#pragma once
// The server's table and seat bodies as the notification sink and the
// connection decode them once, each described once by its layout: the
// table entries and the seat lists around them, the match table with its
// players, the seats' names, a player's values after a round, the silver,
// points and wealth updates, a character or member change, a leave
// request, the match's tables still playing, its end and result, and a
// match player's card. The application's hooks take the decoded records
// (net/app_services.h); the frame's records and views read them by name.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "net/player_records.h"
#include "platform/record_layout.h"

namespace table_layout {

using layout::Bytes;
using layout::I32;
using layout::I32s;
using layout::Text;
using layout::U32;

// The seats of a table: the counts of the server's seat lists lie in 0-8.
constexpr int kSeats = 8;

// ---- The server's table records ----

// A table entry: the player's 120-byte wire form, whose chair is its word
// at 16.
struct TableEntry {
  std::vector<uint8_t> wirePlayer;
  int32_t chair = 0;
};
inline constexpr auto kTableEntry = layout::Make<TableEntry>(
    kTableEntrySize, Bytes(0, kWirePlayerSize, &TableEntry::wirePlayer), I32(16, &TableEntry::chair));

// The look-on enter reply's table: the table number, the player count, the
// user ids by chair, then the entries.
struct LookOnTable {
  int32_t tableNumber = 0;
  int32_t count = 0;
  std::vector<int32_t> userIds;
};
inline constexpr auto kLookOnTable =
    layout::Make<LookOnTable>(64, I32(4, &LookOnTable::tableNumber), I32(8, &LookOnTable::count).In(0, kSeats),
                              I32s(12, kSeats, &LookOnTable::userIds));
inline constexpr auto kLookOnTableEntries = layout::EntriesOf(kTableEntry, 64, kTableEntrySize, kSeats);

// A table update: its count, then the entries.
struct TableUpdate {
  int32_t count = 0;
};
inline constexpr auto kTableUpdate = layout::Make<TableUpdate>(60, I32(8, &TableUpdate::count).In(0, kSeats));
inline constexpr auto kTableUpdateEntries = layout::EntriesOf(kTableEntry, 60, kTableEntrySize, kSeats);

// A seat list: the table number, the own chair, the count, then the
// entries, each for the seat of its own chair.
struct SeatList {
  int32_t tableNumber = 0;
  int32_t ownChair = 0;
  int32_t count = 0;
};
inline constexpr auto kSeatList =
    layout::Make<SeatList>(68, I32(8, &SeatList::tableNumber), I32(12, &SeatList::ownChair),
                           I32(16, &SeatList::count).In(0, kSeats));
inline constexpr auto kSeatListEntries = layout::EntriesOf(kTableEntry, 68, kTableEntrySize, kSeats);

// The 244-byte match table record.
struct MatchTable {
  int32_t roomId = 0;
  int32_t matchId = 0;
  int32_t tableNumber = 0;
  int32_t playerCount = 0;  // match player records that follow it (at most 8 are kept)
  std::vector<int32_t> words116;  // six words the replay keeps
  int32_t uploadFlag = 0;         // the replay is uploaded
  std::string text144;
  std::string text160;
  int32_t eliminationRound = 0;
};
inline constexpr auto kMatchTable = layout::Make<MatchTable>(
    sizeof(MATCH_TABLE_RECORD), I32(0, &MatchTable::roomId), I32(4, &MatchTable::matchId),
    I32(8, &MatchTable::tableNumber), I32(12, &MatchTable::playerCount), I32s(116, 6, &MatchTable::words116),
    I32(140, &MatchTable::uploadFlag), Text(144, 16, &MatchTable::text144), Text(160, 16, &MatchTable::text160),
    I32(224, &MatchTable::eliminationRound));

// The 288-byte match player record.
struct MatchPlayer {
  int32_t userId = 0;
  int32_t flags = 0;
  int32_t value8 = 0;   // the seat's value at 68
  int32_t value12 = 0;  // the seat's value at 72
  int32_t characterId = 0;
  std::string nickname;
  std::string remark;
  int32_t word88 = 0;          // not 0: the rank badge is the chair's shown value
  int32_t rankBadge = 0;       // the frame of "bit_Duan"
  int32_t rankPoints = 0;
  int32_t wins = 0;
  int32_t losses = 0;
  int32_t draws = 0;
  int32_t value120 = 0;
  int32_t value124 = 0;
  int32_t value184 = 0;
  int32_t points = 0;
  int32_t silver = 0;
  int32_t matchWins = 0;
  int32_t matchLosses = 0;
  int32_t matchDraws = 0;
  int32_t rounds = 0;
  int32_t disconnections = 0;
  int32_t experienceTime = 0;
  int32_t nextRankPoints = 0;  // the rank points of the next rank
};
using MP = MatchPlayer;
inline constexpr auto kMatchPlayer = layout::Make<MP>(
    sizeof(MATCH_PLAYER_RECORD), I32(0, &MP::userId), I32(4, &MP::flags), I32(8, &MP::value8),
    I32(12, &MP::value12), I32(16, &MP::characterId), Text(20, 32, &MP::nickname), Text(52, 16, &MP::remark),
    I32(88, &MP::word88), I32(96, &MP::rankBadge), I32(100, &MP::rankPoints), I32(108, &MP::wins),
    I32(112, &MP::losses), I32(116, &MP::draws), I32(120, &MP::value120), I32(124, &MP::value124),
    I32(184, &MP::value184), I32(188, &MP::points), I32(192, &MP::silver), I32(196, &MP::matchWins),
    I32(200, &MP::matchLosses), I32(204, &MP::matchDraws), I32(208, &MP::rounds), I32(212, &MP::disconnections),
    I32(216, &MP::experienceTime), I32(264, &MP::nextRankPoints));

// A match player's card (notification 211241, or made from the match
// player record by the root view).
struct MatchPlayerCard {
  int32_t userId = 0;
  std::vector<int32_t> copied4;  // the record's words at 4-15
  int32_t characterId = 0;
  std::string name;
  std::string text2;
  int32_t rankBadge = 0;  // the frame of "bit_Duan"
  int32_t rankPoints = 0;
  int32_t nextRankPoints = 0;
  int32_t wins = 0;
  int32_t losses = 0;
  int32_t draws = 0;
  std::vector<int32_t> copied92;   // the record's words at 120 and 124
  std::vector<int32_t> copied104;  // the record's words at 184-195
  int32_t matchWins = 0;
  int32_t matchLosses = 0;
  int32_t matchDraws = 0;
  std::vector<int32_t> copied128;  // the record's words at 208 and 212
};
using MC = MatchPlayerCard;
constexpr size_t kMatchPlayerCardSize = 160;
inline constexpr auto kMatchPlayerCard = layout::Make<MC>(
    kMatchPlayerCardSize, I32(0, &MC::userId), I32s(4, 3, &MC::copied4), I32(16, &MC::characterId),
    Text(20, 32, &MC::name), Text(52, 16, &MC::text2), I32(68, &MC::rankBadge), I32(72, &MC::rankPoints),
    I32(76, &MC::nextRankPoints), I32(80, &MC::wins), I32(84, &MC::losses), I32(88, &MC::draws),
    I32s(92, 2, &MC::copied92), I32s(104, 3, &MC::copied104), I32(116, &MC::matchWins),
    I32(120, &MC::matchLosses), I32(124, &MC::matchDraws), I32s(128, 2, &MC::copied128));

// The tables still playing in a match (notification 211220).
struct MatchTablesRecord {
  int32_t showImage = 0;  // 16: the text names an image
  int32_t tables = 0;     // 20: tables still playing
  int32_t places = 0;     // 24: places that go through
  std::string text;       // 28: an image name, or a notice for the chat
};
inline constexpr auto kMatchTablesLayout = layout::Make<MatchTablesRecord>(
    28, layout::I32(16, &MatchTablesRecord::showImage), layout::I32(20, &MatchTablesRecord::tables),
    layout::I32(24, &MatchTablesRecord::places), layout::Tail(28, 255, &MatchTablesRecord::text));

// The match is over (notification 211190): its 40 bytes carry nothing the
// client reads; the end animation is queued with the record.
struct MatchEndRecord {};
inline constexpr auto kMatchEndLayout = layout::Make<MatchEndRecord>(40);

// The match's result for the own player (notification 211191, 224 bytes).
struct MatchResultRecord {
  int32_t userId = 0;          // 12: whose match player record is updated
  int32_t value16 = 0;         // 16: kept for the side panel's match list
  int32_t place = 0;           // 20: final place
  int32_t gainedPoints = 0;    // 24: rank points gained
  int32_t coupons = 0;         // 28
  int32_t silver = 0;          // 32
  int32_t awardId = 0;         // 36: above 0 when there is an award to collect
  std::string awardText;       // 44
  int32_t rankBadge = 0;       // 180: new rank badge index
  int32_t rankPoints = 0;      // 184: new rank points
  int32_t nextRankPoints = 0;  // 188: rank points of the next rank
};
inline constexpr auto kMatchResultLayout = layout::Make<MatchResultRecord>(
    224, I32(12, &MatchResultRecord::userId), I32(16, &MatchResultRecord::value16),
    I32(20, &MatchResultRecord::place), I32(24, &MatchResultRecord::gainedPoints),
    I32(28, &MatchResultRecord::coupons), I32(32, &MatchResultRecord::silver),
    I32(36, &MatchResultRecord::awardId), Text(44, 136, &MatchResultRecord::awardText),
    I32(180, &MatchResultRecord::rankBadge), I32(184, &MatchResultRecord::rankPoints),
    I32(188, &MatchResultRecord::nextRankPoints));

constexpr size_t kMatchStateSize = 68;
// The match enter reply's start data (210500): the own match player
// record's first 260 bytes, its next-rank points, and the match state block
// (the frame reads it through its own layout).
struct MatchStartNotice {
  std::vector<uint8_t> player;  // the match player record's bytes 0-259
  int32_t nextRankPoints = 0;   // the match player record's word at 264
  std::vector<uint8_t> state;   // the match state block
};
constexpr size_t kMatchStartPlayerPart = 260;
inline constexpr auto kMatchStartNotice = layout::Make<MatchStartNotice>(
    kMatchStartPlayerPart + kMatchStateSize, Bytes(0, kMatchStartPlayerPart, &MatchStartNotice::player),
    Bytes(kMatchStartPlayerPart, kMatchStateSize, &MatchStartNotice::state),
    I32(296, &MatchStartNotice::nextRankPoints));

// A record kept whole: its bytes as they came.
struct KeptRecord {
  std::vector<uint8_t> bytes;
};
// The match players that follow the match table record, kept whole.
inline constexpr auto kKeptMatchPlayer = layout::Make<KeptRecord>(
    sizeof(MATCH_PLAYER_RECORD), Bytes(0, sizeof(MATCH_PLAYER_RECORD), &KeptRecord::bytes));
inline constexpr auto kMatchTablePlayers =
    layout::EntriesOf(kKeptMatchPlayer, sizeof(MATCH_TABLE_RECORD), sizeof(MATCH_PLAYER_RECORD), kSeats);

// A player after a round (notification 211510): the chair, the changes and
// the values they are added to, the new level.
struct AfterRound {
  int32_t chair = 0;
  int32_t pointsChange = 0;
  int32_t silverChange = 0;
  int32_t points = 0;
  int32_t silver = 0;
  int32_t levelId = 0;
  std::string levelTitle;
};
inline constexpr auto kAfterRound = layout::Make<AfterRound>(
    64, I32(4, &AfterRound::chair), I32(24, &AfterRound::pointsChange), I32(28, &AfterRound::silverChange),
    I32(32, &AfterRound::points), I32(36, &AfterRound::silver), I32(44, &AfterRound::levelId),
    Text(48, 16, &AfterRound::levelTitle));

// A new points value of a chair (notification 211601): applied only when
// the guard word is not negative.
struct WealthValue {
  int32_t chair = 0;
  int32_t guard = 0;
  int32_t value = 0;
};
inline constexpr auto kWealthValue = layout::Make<WealthValue>(
    20, I32(4, &WealthValue::chair), I32(8, &WealthValue::guard), I32(16, &WealthValue::value));

// What moved a player's silver (the kind of notification 211600).
enum SilverChangeKind : int32_t {
  kSilverTakenFromSafeBox = 1,
  kSilverPutIntoSafeBox = 2,
  kSilverAllowanceClaimed = 3,
  kSilverRewardClaimed = 4,
};
// A player's silver moved (notification 211600): the application sets the
// chair's silver when the kind is not 0, and the side panel writes the line
// of the kind. The table's base silver follows when the body holds it
// (bodies of 20 bytes come from servers and stored replays without it).
struct SilverChange {
  int32_t userId = 0;
  int32_t chair = 0;
  int32_t kind = 0;  // SilverChangeKind
  int32_t amount = 0;
  int32_t silver = 0;      // what the player holds now
  int32_t baseSilver = 0;  // the table's base silver; 0 when the body has none
};
inline constexpr auto kSilverChange = layout::Make<SilverChange>(
    20, I32(0, &SilverChange::userId), I32(4, &SilverChange::chair), I32(8, &SilverChange::kind),
    I32(12, &SilverChange::amount), I32(16, &SilverChange::silver));
inline constexpr auto kSilverChangeBase = layout::Make<SilverChange>(24, I32(20, &SilverChange::baseSilver));

// Where a recharge or prize went, and in what (notifications 211930, 211931).
enum PrizeDestination : int32_t { kPrizeToSafeBox = 0, kPrizeToBackupBox = 1, kPrizeIntoGame = 2 };
enum PrizeCurrency : int32_t { kPrizeSilver = 0, kPrizePoints = 1, kPrizeTongbao = 2 };
// A player's wealth update (notifications 211930 and 211931): paid into
// this game, silver or points set the chair's value; the side panel writes
// the line of the first form. The two forms differ in where the chair lies.
struct WealthUpdate {
  int32_t userId = 0;
  int32_t destination = 0;  // PrizeDestination
  int32_t currency = 0;     // PrizeCurrency
  int32_t gameId = 0;
  int32_t value = 0;   // the amount now held
  int32_t amount = 0;  // the amount received
  int32_t flags = 0;   // bit 0 a recharge, bit 1 a recharge activity's reward
  int32_t chair = 0;
};
inline constexpr auto kWealthUpdate = layout::Make<WealthUpdate>(
    116, I32(0, &WealthUpdate::userId), I32(4, &WealthUpdate::destination), I32(8, &WealthUpdate::currency),
    I32(12, &WealthUpdate::gameId), I32(24, &WealthUpdate::value), I32(32, &WealthUpdate::amount),
    I32(40, &WealthUpdate::flags), I32(112, &WealthUpdate::chair));
inline constexpr auto kWealthUpdateHooked = layout::Relocate(kWealthUpdate, 156, {0, 4, 8, 12, 24, 32, 40, 152});

// The seats' names: eight entries of 52 bytes, a nickname at the start of
// each.
struct SeatName {
  std::string nickname;
};
inline constexpr auto kSeatName = layout::Make<SeatName>(52, Text(0, 52, &SeatName::nickname));
inline constexpr auto kSeatNames = layout::EntriesOf(kSeatName, 0, 52, kSeats);

// A change of one player's word (notifications 211430 and 211440): the
// user, the chair and the new character id or member flag.
struct PlayerChange {
  int32_t userId = 0;
  int32_t chair = 0;
  int32_t value = 0;
};
inline constexpr auto kPlayerChange = layout::Make<PlayerChange>(
    12, I32(0, &PlayerChange::userId), I32(4, &PlayerChange::chair), I32(8, &PlayerChange::value));

// A leave request of a seated player (notification 201212): the
// requester and the reason typed.
struct LeaveRequest {
  int32_t userId = 0;
  std::string reason;
};
constexpr uint32_t kLeaveReasonMax = 1024;
inline constexpr auto kLeaveRequest = layout::Make<LeaveRequest>(
    20, I32(0, &LeaveRequest::userId), layout::Tail(20, kLeaveReasonMax, &LeaveRequest::reason));

// ---- The records the hooks take ----

// The look-on table with its entries (211028, the look-on enter reply).
struct LookOnSeats {
  LookOnTable table;
  std::vector<TableEntry> entries;
};
// A table update with its entries (the spectator's enter reply).
struct SeatsUpdate {
  TableUpdate head;
  std::vector<TableEntry> entries;
};
// A seat list with its entries (211700).
struct SeatListUpdate {
  SeatList list;
  std::vector<TableEntry> entries;
};
// The eight seats' names (211910).
struct SeatNames {
  std::vector<SeatName> names;
};
// The match table record and the match players after it, kept whole
// (211150; at most kSeats players are kept).
struct MatchTableUpdate {
  MATCH_TABLE_RECORD table{};
  std::vector<MATCH_PLAYER_RECORD> players;
};

// The spectator's enter reply (210210): in rooms whose seated players take
// character changes only for themselves the seats come first and the
// table record follows the entries they count; otherwise the body is the
// table record alone. The table record is kept whole for the game; a part
// the body does not hold is left out.
struct SpectatorEnter {
  std::optional<SeatsUpdate> seats;
  std::optional<KeptRecord> table;
};

// Each record decoded from a body; refused (out left as it was) when the
// body is short for its head or for the entries the head counts.
layout::Result Read(const uint8_t* body, size_t length, LookOnSeats& out);
layout::Result Read(const uint8_t* body, size_t length, SeatsUpdate& out);
layout::Result Read(const uint8_t* body, size_t length, SeatListUpdate& out);
layout::Result Read(const uint8_t* body, size_t length, SeatNames& out);
// The silver change, with the base silver when the body holds it.
layout::Result Read(const uint8_t* body, size_t length, SilverChange& out);
layout::Result Read(const uint8_t* body, size_t length, MatchTableUpdate& out);

}  // namespace table_layout
