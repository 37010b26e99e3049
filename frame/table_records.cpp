/*
 * Keeps the current state of one game table: room and table records, seats, spectators, level
 * titles, match data and score rows. Start data or a seat list replaces the seats, then smaller
 * updates change single fields, and most of those updates tell a listener to redraw. Lookups by
 * user or chair read the same arrays, in which user id 0 marks a free place. Own identity must be
 * set before the hall start data is loaded, because the load checks against it, and level titles
 * must be loaded before seats are filled from wire records, which look them up.
 */
#include "frame/table_records.h"

#include <cstdint>
#include <cstring>

#include "engine/core/engine_log.h"
#include "frame/table_layouts.h"
#include "platform/text.h"

namespace {

// The sum of two values of a record, held at the limits of 32 bits: a
// server's value and its change that do not fit are logged, never wrapped.
int32_t Sum(int32_t a, int32_t b) {
  // Adding in 64 bits cannot overflow for two 32-bit values, so the range test sees the true sum:
  // 2147483647 + 1 gives 2147483648 here and is returned as 2147483647.
  int64_t sum = static_cast<int64_t>(a) + b;
  if (sum > INT32_MAX || sum < INT32_MIN) {
    WriteDailyLog("TableRecords: the sum %d + %d is out of range and is held at the limit", a, b);
    return sum > INT32_MAX ? INT32_MAX : INT32_MIN;
  }
  return static_cast<int32_t>(sum);
}

// A counter of rounds, wins or losses one up, never past its limit.
void CountUp(int32_t& counter) {
  if (counter < INT32_MAX) ++counter;
}

// The result is false in every case, so a loader can log and leave in one statement.
bool Refuse(const char* what, const layout::Result& why) {
  WriteDailyLog("TableRecords: %s record refused: %s", what, why.Reason().c_str());
  return false;
}

}  // namespace

TableRecords::TableRecords() {
  std::memset(&room_, 0, sizeof(room_));
  std::memset(&table_, 0, sizeof(table_));
  // This has to follow the memset of table_, which would otherwise set the number back to 0.
  table_.SetTableNumber(-1);
  ClearSeats();
  for (auto& s : spectators_) std::memset(&s, 0, sizeof(s));
}

void TableRecords::SetOwnIdentity(int32_t userId, int32_t chair, int32_t tableNumber, int32_t lookOn) {
  ownUserId_ = userId;
  ownChair_ = chair;
  ownTable_ = tableNumber;
  ownLookOn_ = lookOn;
}

// Zeroing a seat also frees it, since an occupied seat is recognised by a nonzero userId.
void TableRecords::ClearSeats() {
  for (auto& s : seats_) std::memset(&s, 0, sizeof(s));
}

// Seats are searched before spectators, so a user present in both is answered from the seat. The
// pointer leads into this object's own arrays, and a later load or update changes what it shows.
const PLAYER_RECORD* TableRecords::FindUserRecord(int32_t userId) const {
  // Free places hold user id 0, so without this test a search for 0 would return the first empty
  // seat as a match.
  if (userId == 0) return nullptr;
  for (const auto& s : seats_)
    if (s.userId == userId) return &s;
  for (const auto& s : spectators_)
    if (s.userId == userId) return &s;
  return nullptr;
}

// A spectator is found too, and then the result is the chair in the spectator's record; being
// given a chair does not prove that the user is seated. IsSeatedUser answers that.
int TableRecords::GetUserChair(int32_t userId) const {
  const PLAYER_RECORD* r = FindUserRecord(userId);
  return r ? r->chair : -1;
}

bool TableRecords::IsSeatedUser(int32_t userId) const {
  if (userId == 0) return false;
  for (const auto& s : seats_)
    if (s.userId == userId) return true;
  return false;
}

bool TableRecords::IsSpectatorUser(int32_t userId) const {
  // A seat takes precedence: a user found in both arrays counts as seated, not as a spectator.
  if (userId == 0 || IsSeatedUser(userId)) return false;
  for (const auto& s : spectators_)
    if (s.userId == userId) return true;
  return false;
}

bool TableRecords::IsMemberUser(int32_t userId) const {
  const PLAYER_RECORD* r = FindUserRecord(userId);
  return r && (r->flags & PLAYER_FLAG_MEMBER);
}

bool TableRecords::IsAdminUser(int32_t userId) const {
  if (userId == 0) return false;
  // Unlike the other lookups, this one asks the spectator record first and lets it decide, so a
  // user in both arrays is judged by the spectator flags. Only a user absent from there is looked
  // up among the seats.
  for (const auto& s : spectators_)
    if (s.userId == userId) return s.flags & PLAYER_FLAG_ADMIN;
  const PLAYER_RECORD* r = FindUserRecord(userId);
  return r && (r->flags & PLAYER_FLAG_ADMIN);
}

// 0 is returned both for an unknown user and for a record whose extra word is 0, so callers cannot
// tell the two apart.
int32_t TableRecords::GetUserExtra(int32_t userId) const {
  const PLAYER_RECORD* r = FindUserRecord(userId);
  return r ? r->Extra() : 0;
}

bool TableRecords::IsSeatOccupied(int chair) const { return ValidChair(chair) && seats_[chair].userId != 0; }

int32_t TableRecords::GetSeatUserId(int chair) const { return ValidChair(chair) ? seats_[chair].userId : 0; }

std::string TableRecords::GetSeatName(int chair) const {
  return ValidChair(chair) ? seats_[chair].Nickname() : std::string();
}

std::string TableRecords::GetSeatDisplayName(int chair) const {
  return ValidChair(chair) ? seats_[chair].DisplayName() : std::string();
}

std::string TableRecords::GetUserDisplayName(int32_t userId) const {
  const PLAYER_RECORD* r = FindUserRecord(userId);
  return r ? r->DisplayName() : std::string();
}

std::string TableRecords::GetUserName(int32_t userId) const {
  const PLAYER_RECORD* r = FindUserRecord(userId);
  return r ? r->Nickname() : std::string();
}

std::string TableRecords::GetLevelTitle(int32_t levelId) const {
  auto it = levelTitles_.find(levelId);
  return it == levelTitles_.end() ? std::string() : it->second;
}

const MATCH_PLAYER_RECORD* TableRecords::FindMatchPlayer(int32_t userId) const {
  // Unused match records are zeroed and would match id 0.
  if (userId == 0) return nullptr;
  for (const auto& p : matchPlayers_)
    if (p.UserId() == userId) return &p;
  return nullptr;
}

int32_t TableRecords::GetMatchPlayerValue(int chair) const {
  if (!matchMode_ || !ValidChair(chair)) return -1;
  const table_layout::MatchPlayer p = table_layout::ReadMatchPlayer(matchPlayers_[chair]);
  // The badge counts only while word88 is nonzero; otherwise the answer is the same -1 as outside
  // match mode or for a bad chair.
  return p.word88 != 0 ? p.rankBadge : -1;
}

void TableRecords::PlayerRecordFromWire(PLAYER_RECORD& record, const WirePlayerForm& wire) const {
  FillPlayerRecord(record, wire);
  // The title is looked up by the levelId left in the record by the fill, so the two steps cannot
  // be swapped. An id without a known title yields an empty text.
  plat::SetFieldText(record.levelTitle, sizeof(record.levelTitle), GetLevelTitle(record.levelId));
}

void TableRecords::ResetRoomList(int mode) {
  roomList_.clear();
  roomListMode_ = mode;
}

// Works in two phases: everything is first read into locals, then the members are replaced. A
// refusal in the first phase leaves the old state whole. A false from the closing identity check
// is different, because the new data is already in place by then.
bool TableRecords::LoadHallStartData(const uint8_t* data, size_t length) {
  using namespace table_layout;
  HallStartHead head;
  if (layout::Result r = kHallStartHead.Read(data, length, head); !r) return Refuse("hall start", r);
  ROOM_INFO room;
  TABLE_INFO table;
  std::memcpy(room.bytes, head.room.data(), sizeof(room.bytes));
  std::memcpy(table.bytes, head.table.data(), sizeof(table.bytes));
  // The counts are widened to 64 bits so that their sum below cannot overflow, and negative ones
  // are refused before they are used as lengths.
  const int64_t players = table.PlayerCount(), spectators = table.SpectatorCount();
  if (players < 0 || spectators < 0)
    return Refuse("hall start", layout::Result::BadCount(std::min(players, spectators), 0));
  // The players and the spectators in one run of records, then the titles
  // and the room list after them.
  std::vector<PLAYER_RECORD> people;
  const size_t playersAt = kHallStartHead.size;
  if (layout::Result r = layout::ReadEntries(kHallPlayer, data, length, playersAt, kHallPlayer.size,
                                             players + spectators,
                                             [&](int, const HallPlayer& p) { people.push_back(ToPlayerRecord(p)); });
      !r)
    return Refuse("hall start", r);
  // Offsets are worked out from the records actually read: 3 players and 2 spectators at 320 bytes
  // each put the titles 1600 bytes after playersAt.
  const size_t titlesAt = playersAt + people.size() * kHallPlayer.size;
  LevelTitles titles;
  const bool hasTitles = room.HasLevelTitles();
  if (hasTitles) {
    if (layout::Result r = kLevelTitles.Read(data + titlesAt, length - titlesAt, titles); !r)
      return Refuse("hall start", r);
  }
  // The room list's place allows for the 360 title bytes even when the room has no titles.
  const size_t listAt = titlesAt + kLevelTitlesSize;
  const int64_t rooms = room.RoomListCount();
  RoomListHead listHead;
  std::vector<RoomListRow> rows;
  if (rooms > 0) {
    // Without titles nothing has yet checked that the data reaches listAt, and an unsigned length
    // - listAt would wrap to a huge number. A rest of 0 goes to the read with a null pointer
    // instead.
    const size_t rest = length > listAt ? length - listAt : 0;
    if (layout::Result r = table_layout::kRoomListHead.Read(rest ? data + listAt : nullptr, rest, listHead); !r)
      return Refuse("hall start", r);
    if (layout::Result r = layout::ReadEntries(kRoomListRow, data, length, listAt + kRoomListHeadSize,
                                               kRoomListRow.size, rooms,
                                               [&](int, const RoomListRow& row) { rows.push_back(row); });
        !r)
      return Refuse("hall start", r);
  }

  // From here on the members change; every read that can refuse the data lies above.
  room_ = room;
  table_ = table;
  ClearSeats();
  uint32_t options = room_.Options();
  // The filter is on when the kEnterExtension bit is set and the kNoForcedExit bit is clear. It
  // then drops players in state 12, except the one in the own chair.
  bool filter = (options & room_bits::kEnterExtension) && !(options & room_bits::kNoForcedExit);
  int copied = 0;
  for (int64_t i = 0; i < players; ++i) {
    const PLAYER_RECORD& r = people[static_cast<size_t>(i)];
    if (filter && r.chair != ownChair_ && r.state == 12) continue;
    // The chair comes from the data and is about to be an index, so a record with an impossible
    // one is passed over.
    if (!ValidChair(r.chair)) continue;
    seats_[r.chair] = r;
    ++copied;
  }
  for (auto& s : spectators_) std::memset(&s, 0, sizeof(s));
  // Spectator records follow the players in `people`, hence the offset. Those beyond kSpectators
  // are dropped.
  for (int64_t i = 0; i < spectators && i < kSpectators; ++i)
    spectators_[i] = people[static_cast<size_t>(players + i)];
  // Title numbers are positions in the text, starting at 0, and the first empty piece ends the
  // list: "A|B||C" stores 0 = A and 1 = B, and C is never reached. A room without titles keeps
  // those loaded earlier.
  if (hasTitles) {
    levelTitles_.clear();
    size_t start = 0;
    // `start` may equal the text's size after a closing '|'; substr then gives an empty piece and
    // the loop ends. One position further would make substr throw.
    for (int i = 0; i < 60 && start <= titles.text.size(); ++i) {
      size_t bar = titles.text.find('|', start);
      std::string piece = titles.text.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
      if (piece.empty()) break;
      levelTitles_[i] = piece;
      if (bar == std::string::npos) break;
      start = bar + 1;
    }
  }
  // The table's own count is replaced by the number of records kept: if 4 are sent and one is
  // filtered out, it becomes 3.
  table_.SetPlayerCount(copied);
  // The list is replaced only when its head repeats the room record's count; on a mismatch the
  // previous list and mode stay.
  if (rooms > 0 && listHead.count == rooms) {
    ResetRoomList(listHead.mode);
    for (const RoomListRow& row : rows) AddRoomListEntry(ToRoomListEntry(row));
  }
  // The result tells whether the data agrees with the identity given to SetOwnIdentity: the own
  // user must be present with the same lookOn value and the same chair.
  const PLAYER_RECORD* own = FindUserRecord(ownUserId_);
  if (!own) return false;
  if (own->lookOn != ownLookOn_) return false;
  return own->chair == ownChair_;
}

// A match starts with only the own player known, so that record goes into seat 0 and the own chair
// becomes 0. SetMatchTable later puts everyone in their real chairs.
bool TableRecords::LoadMatchStartData(const uint8_t* data, size_t length) {
  using namespace table_layout;
  MatchStart start;
  if (layout::Result r = kMatchStart.Read(data, length, start); !r) return Refuse("match start", r);
  std::memcpy(room_.bytes, start.room.data(), sizeof(room_.bytes));
  std::memcpy(table_.bytes, start.table.data(), sizeof(table_.bytes));
  ClearSeats();
  (void)ReadPlayerRecord(start.player.data(), start.player.size(), seats_[0]);  // the layout's own part is whole
  std::memcpy(matchInfo_.bytes, start.info.data(), sizeof(matchInfo_.bytes));
  ownChair_ = 0;
  return true;
}

std::string TableRecords::MatchTitle() const {
  table_layout::MatchInfo info;
  (void)table_layout::kMatchInfo.Read(matchInfo_.bytes, sizeof(matchInfo_.bytes), info);  // kept whole
  return info.title;
}

std::string TableRecords::MatchAwardPage() const {
  table_layout::MatchInfo info;
  (void)table_layout::kMatchInfo.Read(matchInfo_.bytes, sizeof(matchInfo_.bytes), info);  // kept whole
  return info.awardPage;
}

void TableRecords::SetMatchTable(const MATCH_TABLE_RECORD& table, const std::vector<MATCH_PLAYER_RECORD>& players) {
  using namespace table_layout;
  matchTable_ = table;
  const table_layout::MatchTable head = ReadMatchTable(table);
  // All match records are zeroed before the copy, so a table with fewer players than the last one
  // leaves nobody behind. Players beyond the array are ignored.
  for (auto& p : matchPlayers_) std::memset(p.bytes, 0, sizeof(p.bytes));
  for (size_t i = 0; i < players.size() && i < matchPlayers_.size(); ++i) matchPlayers_[i] = players[i];
  // Apply: the room, table and seats follow the match table.
  room_.SetRoomId(head.roomId);
  table_.SetTableNumber(head.tableNumber);
  table_.SetPlayerCount(head.playerCount);
  ClearSeats();
  // A match player's index is also the chair. Empty places are written too: they get a chair and
  // table number but keep userId 0, so they still count as free.
  for (int i = 0; i < kSeats; ++i) {
    const MatchPlayer p = ReadMatchPlayer(matchPlayers_[i]);
    PLAYER_RECORD& s = seats_[i];
    s.userId = p.userId;
    s.flags = static_cast<uint32_t>(p.flags);
    plat::SetFieldText(s.nickname, sizeof(s.nickname), p.nickname);
    plat::SetFieldText(s.remark, sizeof(s.remark), p.remark);
    s.value68 = p.value8;
    s.value72 = p.value12;
    s.characterId = p.characterId;
    s.silver = p.silver;
    s.disconnections = p.disconnections;
    s.wins = p.matchWins;
    s.losses = p.matchLosses;
    s.draws = p.matchDraws;
    s.rounds = p.rounds;
    s.experienceTime = p.experienceTime;
    s.tableNumber = head.tableNumber;
    s.chair = i;
    std::memset(s.matchBlock, 0, sizeof(s.matchBlock));
    // The own chair is found by user id, replacing the provisional 0 from the match start. The
    // test for 0 keeps an unset own id from matching an empty place.
    if (s.userId != 0 && s.userId == ownUserId_) {
      ownChair_ = i;
      ownTable_ = head.tableNumber;
    }
  }
}

// Returns true when the record was stored, whether as a replacement or as a new entry, and false
// when no place is free.
bool TableRecords::AddSpectator(const PLAYER_RECORD& record) {
  // A user already listed is overwritten in place, so repeated announcements neither take a second
  // slot nor raise the count.
  if (record.userId != 0)
    for (auto& s : spectators_)
      if (s.userId == record.userId) {
        s = record;
        return true;
      }
  for (auto& s : spectators_) {
    if (s.userId != 0) continue;
    s = record;
    // The count comes from the hall's start data: one beyond its range is
    // left as it is.
    if (table_.SpectatorCount() < INT32_MAX) table_.SetSpectatorCount(table_.SpectatorCount() + 1);
    return true;
  }
  return false;
}

bool TableRecords::RemoveSpectator(int32_t userId) {
  // A seated user is refused here, so the call leaves alone even a spectator entry that such a
  // user still has.
  if (userId == 0 || IsSeatedUser(userId)) return false;
  for (auto& s : spectators_) {
    if (s.userId != userId) continue;
    s = PLAYER_RECORD{};
    // The count arrives with the hall's data and may disagree with the array, so it is not taken
    // below 0.
    if (table_.SpectatorCount() > 0) table_.SetSpectatorCount(table_.SpectatorCount() - 1);
    return true;
  }
  return false;
}

// Fills seats from wire entries without clearing first, so seats with no entry keep their
// contents; callers wanting a fresh table call ClearSeats before.
void TableRecords::ReadEntries(const std::vector<table_layout::TableEntry>& entries, bool skipOwnChair,
                               bool byOwnChair) {
  for (size_t i = 0; i < entries.size(); ++i) {
    const table_layout::TableEntry& e = entries[i];
    // With byOwnChair an entry goes to the chair it names, otherwise to its position in the list:
    // the first entry with chair 5 lands in seat 5 or in seat 0 respectively.
    const int target = byOwnChair ? e.chair : static_cast<int>(i);
    if (!ValidChair(target)) continue;
    // The comparison uses the chair named in the entry, even when the target seat is chosen by
    // position.
    if (skipOwnChair && e.chair == ownChair_) continue;
    // The entry keeps the wire form whole; it is read through its layout.
    WirePlayerForm wire;
    (void)kWirePlayer.Read(e.wirePlayer, wire);  // the entry's layout took all 120 bytes
    PlayerRecordFromWire(seats_[target], wire);
  }
}

void TableRecords::SetSeatsFromTable(const table_layout::LookOnSeats& table) {
  const table_layout::LookOnTable& head = table.table;
  // The own chair is the own user's position in the id list. When the user is not listed, as when
  // only looking on, the previous value stays.
  for (int i = 0; i < head.count; ++i)
    if (head.userIds[i] == ownUserId_ && ownUserId_ != 0) ownChair_ = i;
  ownTable_ = head.tableNumber;
  table_.SetTableNumber(ownTable_);
  table_.SetPlayerCount(head.count);
  ClearSeats();
  ReadEntries(table.entries, false, false);
}

// A partial update: seats are not cleared, and the entry naming the own chair is skipped so that
// the own record stays as it is.
void TableRecords::UpdateSeats(const table_layout::SeatsUpdate& update) { ReadEntries(update.entries, true, false); }

// Here the sender states the own chair directly, and each entry names its seat, so the list may
// have gaps or any order.
void TableRecords::SetSeatsFromList(const table_layout::SeatListUpdate& list) {
  ownTable_ = list.list.tableNumber;
  ownChair_ = list.list.ownChair;
  table_.SetTableNumber(ownTable_);
  table_.SetPlayerCount(list.list.count);
  ClearSeats();
  ReadEntries(list.entries, false, true);
}

void TableRecords::ClearScoreRows() {
  std::memset(scores_, 0, sizeof(scores_));
  std::memset(totals_, 0, sizeof(totals_));
  scoreRounds_ = 0;
}

int TableRecords::AddScoreRow(const int32_t* values) {
  // The rows form a ring: round number kScoreRounds, counted from 0, overwrites row 0. The totals
  // still include the overwritten rounds.
  int row = scoreRounds_ % kScoreRounds;
  for (int i = 0; i < chairCount_; ++i) {
    scores_[row][i] = values[i];
    totals_[i] = Sum(totals_[i], values[i]);
  }
  // Returns the number of rounds so far, this one included, not the row that was written. `values`
  // must hold at least chairCount_ numbers.
  return ++scoreRounds_;
}

// Match mode updates the match player records, other rooms the seats. The score row is added in
// both cases, before the listener is told, so a redraw already finds it.
void TableRecords::OnRoundResult(const table_layout::RoundResultRecord& r) {
  using namespace table_layout;
  lastResult_ = r;
  const bool silverRoom = room_.IsSilverRoom();
  if (matchMode_) {
    for (int k = 0; k < r.playerCount && k < kSeats; ++k) {
      MatchPlayer p = ReadMatchPlayer(matchPlayers_[k]);
      // The new value is built from the result's own starting figure, not from the stored one, so
      // an outdated record is corrected: 1200 before the round and a change of -300 store 900.
      p.points = Sum(r.first[k], r.third[k]);
      p.silver = Sum(r.first[k], r.fourth[k]);
      WriteMatchPlayer(matchPlayers_[k], p);
    }
  } else {
    for (int i = 0; i < chairCount_; ++i) {
      PLAYER_RECORD& s = seats_[i];
      // Bit i stands for chair i: a leftOut of 5 (binary 101) skips chairs 0 and 2. They keep
      // their old level, wealth and counters.
      if (s.userId == 0 || (r.leftOut & (1u << i))) continue;
      s.levelId = r.levelIds[i];
      plat::SetFieldText(s.levelTitle, sizeof(s.levelTitle), r.levelTitles[i].text);
      s.silver = Sum(r.second[i], r.fourth[i]);
      s.points = Sum(r.first[i], r.third[i]);
      CountUp(s.rounds);
      // Win, loss or draw follows the sign of the change in the room's currency. In a silver room,
      // +50 silver with -10 points counts as a win.
      int32_t change = silverRoom ? r.fourth[i] : r.third[i];
      if (change > 0) CountUp(s.wins);
      else if (change < 0) CountUp(s.losses);
      else CountUp(s.draws);
    }
  }
  // The row takes the same currency as the win test and covers every chair in play, including
  // those left out above.
  AddScoreRow((silverRoom ? r.fourth : r.third).data());
  Notify(&TableRecordsListener::RefreshAdvertBar);
  Notify(&TableRecordsListener::RefreshUserList);
  Notify(&TableRecordsListener::ResetUserList);
  Notify(&TableRecordsListener::RefreshPlayerCard);
}

// Like the round result, this computes wealth from the value and change in the message, so the
// seat's earlier figures do not matter. An empty or invalid chair is skipped, yet the listener is
// still told to refresh.
void TableRecords::UpdatePlayerAfterRound(const table_layout::AfterRound& a) {
  if (IsSeatOccupied(a.chair)) {
    PLAYER_RECORD& s = seats_[a.chair];
    s.levelId = a.levelId;
    plat::SetFieldText(s.levelTitle, sizeof(s.levelTitle), a.levelTitle);
    s.points = Sum(a.points, a.pointsChange);
    s.silver = Sum(a.silver, a.silverChange);
    CountUp(s.losses);
    CountUp(s.rounds);
  }
  Notify(&TableRecordsListener::RefreshUserList);
  Notify(&TableRecordsListener::RefreshPlayerCard);
}

// The chair is used as an index unchecked, so callers must validate it first. In match mode the
// value goes into the packed match record through a read and a write back, and the seat is left
// alone.
void TableRecords::SetWealthValue(int chair, bool silver, int32_t value) {
  if (matchMode_) {
    table_layout::MatchPlayer p = table_layout::ReadMatchPlayer(matchPlayers_[chair]);
    (silver ? p.silver : p.points) = value;
    table_layout::WriteMatchPlayer(matchPlayers_[chair], p);
  } else if (silver) {
    seats_[chair].silver = value;
  } else {
    seats_[chair].points = value;
  }
}

void TableRecords::SetPlayerSilver(const table_layout::SilverChange& silver) {
  // A message of kind 0 stores nothing, but the refreshes and OnSilverChanged below still happen.
  if (silver.kind != 0 && IsSeatOccupied(silver.chair)) SetWealthValue(silver.chair, true, silver.silver);
  Notify(&TableRecordsListener::RefreshUserList);
  Notify(&TableRecordsListener::RefreshPlayerCard);
  if (listener_) listener_->OnSilverChanged(silver);
}

void TableRecords::SetPlayerPoints(const table_layout::WealthValue& v) {
  // A negative guard blocks the store only; the refreshes follow regardless.
  if (v.guard >= 0 && IsSeatOccupied(v.chair)) SetWealthValue(v.chair, false, v.value);
  Notify(&TableRecordsListener::RefreshUserList);
  Notify(&TableRecordsListener::RefreshPlayerCard);
}

void TableRecords::UpdatePlayerWealth(const table_layout::WealthUpdate& w, bool hooked) {
  using table_layout::kPrizeIntoGame, table_layout::kPrizePoints, table_layout::kPrizeSilver;
  // The value is stored only if the named user still sits in that chair, so a late message cannot
  // alter the wealth of somebody who has since taken the seat. It must also be meant for the game,
  // and for this game's id.
  if (ValidChair(w.chair) && seats_[w.chair].userId == w.userId && w.destination == kPrizeIntoGame &&
      w.gameId == gameId_) {
    if (w.currency == kPrizeSilver || w.currency == kPrizePoints) {
      SetWealthValue(w.chair, w.currency == kPrizeSilver, w.value);
      Notify(&TableRecordsListener::RefreshUserList);
    }
  }
  // The listener hears of the update even when nothing was stored; `hooked` only selects which of
  // the two callbacks gets it.
  if (listener_) {
    if (hooked) listener_->OnWealthUpdated(w);
    else listener_->OnWealthShown(w);
  }
}

void TableRecords::SetSeatNames(const table_layout::SeatNames& names) {
  // Stops at the shorter of the chairs in play and the names sent. Empty seats are passed over, so
  // no name appears without a user.
  for (int i = 0; i < chairCount_ && i < static_cast<int>(names.names.size()); ++i) {
    if (seats_[i].userId == 0) continue;
    plat::SetFieldText(seats_[i].nickname, sizeof(seats_[i].nickname), names.names[i].nickname);
  }
  if (listener_) listener_->OnSeatNames(names);
}

// Returns 1 only if the character really changed; an unknown user, a chair that disagrees with the
// record, a negative value or a repeat of the current one gives 0 and no refresh.
int TableRecords::SetPlayerCharacter(const table_layout::PlayerChange& c) {
  if (!ValidChair(c.chair) || c.value < 0) return 0;
  PLAYER_RECORD* p = FindMutable(c.userId);
  if (!p || p->chair != c.chair || p->characterId == c.value) return 0;
  // With this room option set, a client that is not looking on accepts changes of its own
  // character only.
  if ((room_.Options() & room_bits::kOwnCharacterOnly) && !ownLookOn_ && c.userId != ownUserId_) return 0;
  p->characterId = c.value;
  Notify(&TableRecordsListener::RefreshUserList);
  // The card is redrawn only if it is showing this very user, who must be seated.
  if (IsSeatedUser(c.userId) && listener_ && listener_->IsPlayerCardShown(c.userId)) listener_->RefreshPlayerCard();
  return 1;
}

// Brings the member flag in line with c.value, any nonzero value meaning set. The result is 1 only
// when the bit flipped, so the caller can tell a change from a repeat; the listener is not
// notified here.
int TableRecords::SetPlayerFlagBit0(const table_layout::PlayerChange& c) {
  if (!ValidChair(c.chair)) return 0;
  PLAYER_RECORD* p = FindMutable(c.userId);
  if (!p || p->chair != c.chair) return 0;
  const bool member = p->flags & PLAYER_FLAG_MEMBER;
  if (c.value && !member) {
    p->flags |= PLAYER_FLAG_MEMBER;
    return 1;
  }
  if (!c.value && member) {
    p->flags &= ~PLAYER_FLAG_MEMBER;
    return 1;
  }
  return 0;
}
