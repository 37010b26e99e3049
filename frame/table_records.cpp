#include "frame/table_records.h"

#include <cstdint>
#include <cstring>

#include "engine/core/engine_log.h"
#include "platform/byte_reader.h"

namespace {

// The word at an offset the caller has checked against the record's length.
int32_t IntAt(const uint8_t* data, size_t offset) {
  plat::ByteReader r(data, offset + 4);
  r.Seek(offset);
  return r.I32();
}

// Bytes [offset, offset + count * size) lie inside the record, in 64 bits.
bool Fits(size_t length, size_t offset, int64_t count, size_t size) {
  if (count < 0) return false;
  return static_cast<uint64_t>(offset) + static_cast<uint64_t>(count) * size <= length;
}

// The sum of two values of a record, held at the limits of 32 bits: a
// server's value and its change that do not fit are logged, never wrapped.
int32_t Sum(int32_t a, int32_t b) {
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

bool Refuse(const char* what, size_t length) {
  WriteDailyLog("TableRecords: %s record of %zu bytes refused", what, length);
  return false;
}

}  // namespace

TableRecords::TableRecords() {
  std::memset(&room_, 0, sizeof(room_));
  std::memset(&table_, 0, sizeof(table_));
  table_.SetInt(0, -1);
  ClearSeats();
  for (auto& s : spectators_) std::memset(&s, 0, sizeof(s));
}

void TableRecords::SetOwnIdentity(int32_t userId, int32_t chair, int32_t tableNumber, int32_t lookOn) {
  ownUserId_ = userId;
  ownChair_ = chair;
  ownTable_ = tableNumber;
  ownLookOn_ = lookOn;
}

void TableRecords::ClearSeats() {
  for (auto& s : seats_) std::memset(&s, 0, sizeof(s));
}

const PLAYER_RECORD* TableRecords::FindUserRecord(int32_t userId) const {
  if (userId == 0) return nullptr;
  for (const auto& s : seats_)
    if (s.userId == userId) return &s;
  for (const auto& s : spectators_)
    if (s.userId == userId) return &s;
  return nullptr;
}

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
  for (const auto& s : spectators_)
    if (s.userId == userId) return s.flags & PLAYER_FLAG_ADMIN;
  const PLAYER_RECORD* r = FindUserRecord(userId);
  return r && (r->flags & PLAYER_FLAG_ADMIN);
}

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
  if (userId == 0) return nullptr;
  for (const auto& p : matchPlayers_)
    if (p.UserId() == userId) return &p;
  return nullptr;
}

int32_t TableRecords::GetMatchPlayerValue(int chair) const {
  if (!matchMode_ || !ValidChair(chair)) return -1;
  const MATCH_PLAYER_RECORD& p = matchPlayers_[chair];
  return p.Int(88) != 0 ? p.Int(96) : -1;
}

void TableRecords::PlayerRecordFromWire(PLAYER_RECORD& record, const uint8_t* wire) const {
  PlayerRecordFromWireBytes(record, wire);
  plat::SetFieldText(record.levelTitle, sizeof(record.levelTitle), GetLevelTitle(record.levelId));
}

void TableRecords::ResetRoomList(int mode) {
  roomList_.clear();
  roomListMode_ = mode;
}

bool TableRecords::LoadHallStartData(const uint8_t* data, size_t length) {
  if (!data || length < kHallStartFixed) return Refuse("hall start", length);
  TABLE_INFO table;
  std::memcpy(&table, data + sizeof(ROOM_INFO), sizeof(table));
  ROOM_INFO room;
  std::memcpy(&room, data, sizeof(room));
  int64_t players = table.PlayerCount(), spectators = table.SpectatorCount();
  if (players < 0 || spectators < 0) return Refuse("hall start", length);
  size_t playersAt = kHallStartFixed;
  size_t spectatorsAt = playersAt + static_cast<size_t>(players) * sizeof(PLAYER_RECORD);
  if (!Fits(length, playersAt, players + spectators, sizeof(PLAYER_RECORD)))
    return Refuse("hall start", length);
  size_t titlesAt = spectatorsAt + static_cast<size_t>(spectators) * sizeof(PLAYER_RECORD);
  size_t listAt = titlesAt + kLevelTitleText;
  bool titles = room.HasLevelTitles();
  if (titles && !Fits(length, titlesAt, 1, kLevelTitleText)) return Refuse("hall start", length);
  int64_t rooms = room.RoomListCount();
  if (rooms > 0 && !Fits(length, listAt + kRoomListHead, rooms, sizeof(ROOM_LIST_ENTRY)))
    return Refuse("hall start", length);

  room_ = room;
  table_ = table;
  ClearSeats();
  uint32_t options = room_.Options();
  bool filter = (options & 0x40) && !(options & 0x2);
  int copied = 0;
  for (int64_t i = 0; i < players; ++i) {
    PLAYER_RECORD r;
    std::memcpy(&r, data + playersAt + i * sizeof(PLAYER_RECORD), sizeof(r));
    if (filter && r.chair != ownChair_ && r.state == 12) continue;
    if (!ValidChair(r.chair)) continue;
    seats_[r.chair] = r;
    ++copied;
  }
  for (auto& s : spectators_) std::memset(&s, 0, sizeof(s));
  for (int64_t i = 0; i < spectators && i < kSpectators; ++i)
    std::memcpy(&spectators_[i], data + spectatorsAt + i * sizeof(PLAYER_RECORD), sizeof(PLAYER_RECORD));
  if (titles) {
    std::string text = plat::FieldText(reinterpret_cast<const char*>(data + titlesAt), kLevelTitleText);
    levelTitles_.clear();
    size_t start = 0;
    for (int i = 0; i < 60 && start <= text.size(); ++i) {
      size_t bar = text.find('|', start);
      std::string piece = text.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
      if (piece.empty()) break;
      levelTitles_[i] = piece;
      if (bar == std::string::npos) break;
      start = bar + 1;
    }
  }
  table_.SetPlayerCount(copied);
  if (rooms > 0 && IntAt(data, listAt + 8) == rooms) {
    ResetRoomList(IntAt(data, listAt + 12));
    for (int64_t i = 0; i < rooms; ++i) {
      ROOM_LIST_ENTRY e;
      std::memcpy(&e, data + listAt + kRoomListHead + i * sizeof(e), sizeof(e));
      AddRoomListEntry(e);
    }
  }
  const PLAYER_RECORD* own = FindUserRecord(ownUserId_);
  if (!own) return false;
  if (own->lookOn != ownLookOn_) return false;
  return own->chair == ownChair_;
}

bool TableRecords::LoadMatchStartData(const uint8_t* data, size_t length) {
  if (!data || length < kMatchStartSize) return Refuse("match start", length);
  std::memcpy(&room_, data, sizeof(room_));
  std::memcpy(&table_, data + 572, sizeof(table_));
  ClearSeats();
  std::memcpy(&seats_[0], data + 748, sizeof(PLAYER_RECORD));
  std::memcpy(matchInfo_.bytes, data + 1068, kMatchInfoSize);
  ownChair_ = 0;
  return true;
}

bool TableRecords::SetMatchTable(const uint8_t* data, size_t length) {
  if (!data || length < sizeof(matchTable_)) return Refuse("match table", length);
  MATCH_TABLE_RECORD head;
  std::memcpy(head.bytes, data, sizeof(head.bytes));
  int64_t n = head.Int(12);
  if (n < 0) return Refuse("match table", length);
  if (n > kSeats) n = kSeats;
  if (!Fits(length, sizeof(head.bytes), n, sizeof(MATCH_PLAYER_RECORD))) return Refuse("match table", length);
  matchTable_ = head;
  for (auto& p : matchPlayers_) std::memset(p.bytes, 0, sizeof(p.bytes));
  for (int64_t i = 0; i < n; ++i)
    std::memcpy(matchPlayers_[i].bytes, data + sizeof(head.bytes) + i * sizeof(MATCH_PLAYER_RECORD),
                sizeof(MATCH_PLAYER_RECORD));
  // Apply: the room, table and seats follow the match table.
  room_.SetInt(0, matchTable_.Int(0));
  int32_t tableNumber = matchTable_.Int(8);
  table_.SetInt(0, tableNumber);
  table_.SetPlayerCount(matchTable_.Int(12));
  ClearSeats();
  for (int i = 0; i < kSeats; ++i) {
    const MATCH_PLAYER_RECORD& p = matchPlayers_[i];
    PLAYER_RECORD& s = seats_[i];
    s.userId = p.Int(0);
    s.flags = static_cast<uint32_t>(p.Int(4));
    plat::SetFieldText(s.nickname, sizeof(s.nickname), p.Text(20, 32));
    plat::SetFieldText(s.remark, sizeof(s.remark), p.Text(52, 16));
    s.value68 = p.Int(8);
    s.value72 = p.Int(12);
    s.characterId = p.Int(16);
    s.silver = p.Int(192);
    s.disconnections = p.Int(212);
    s.wins = p.Int(196);
    s.losses = p.Int(200);
    s.draws = p.Int(204);
    s.rounds = p.Int(208);
    s.experienceTime = p.Int(216);
    s.tableNumber = tableNumber;
    s.chair = i;
    std::memset(s.matchBlock, 0, sizeof(s.matchBlock));
    if (s.userId != 0 && s.userId == ownUserId_) {
      ownChair_ = i;
      ownTable_ = tableNumber;
    }
  }
  return true;
}

bool TableRecords::AddSpectator(const PLAYER_RECORD& record) {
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
    if (table_.SpectatorCount() < INT32_MAX) table_.SetInt(12, table_.SpectatorCount() + 1);
    return true;
  }
  return false;
}

bool TableRecords::RemoveSpectator(int32_t userId) {
  if (userId == 0 || IsSeatedUser(userId)) return false;
  for (auto& s : spectators_) {
    if (s.userId != userId) continue;
    s = PLAYER_RECORD{};
    if (table_.SpectatorCount() > 0) table_.SetInt(12, table_.SpectatorCount() - 1);
    return true;
  }
  return false;
}

bool TableRecords::ReadEntries(const uint8_t* entries, int count, bool skipOwnChair, bool byOwnChair) {
  for (int i = 0; i < count; ++i) {
    const uint8_t* entry = entries + static_cast<size_t>(i) * kTableEntrySize;
    int32_t chair = IntAt(entry, 16);
    int target = byOwnChair ? chair : i;
    if (!ValidChair(target)) continue;
    if (skipOwnChair && chair == ownChair_) continue;
    PlayerRecordFromWire(seats_[target], entry);
  }
  return true;
}

bool TableRecords::SetSeatsFromTable(const uint8_t* data, size_t length) {
  if (!data || length < 64) return Refuse("look-on table", length);
  int64_t n = IntAt(data, 8);
  if (n < 0 || n > kSeats || !Fits(length, 64, n, kTableEntrySize)) return Refuse("look-on table", length);
  for (int i = 0; i < n; ++i)
    if (IntAt(data, 12 + 4 * i) == ownUserId_ && ownUserId_ != 0) ownChair_ = i;
  ownTable_ = IntAt(data, 4);
  table_.SetInt(0, ownTable_);
  table_.SetPlayerCount(static_cast<int32_t>(n));
  ClearSeats();
  return ReadEntries(data + 64, static_cast<int>(n), false, false);
}

bool TableRecords::UpdateSeats(const uint8_t* data, size_t length) {
  if (!data || length < 60) return Refuse("table update", length);
  int64_t n = IntAt(data, 8);
  if (n < 0 || n > kSeats || !Fits(length, 60, n, kTableEntrySize)) return Refuse("table update", length);
  return ReadEntries(data + 60, static_cast<int>(n), true, false);
}

bool TableRecords::SetSeatsFromList(const uint8_t* data, size_t length) {
  if (!data || length < 68) return Refuse("seat list", length);
  int64_t n = IntAt(data, 16);
  if (n < 0 || n > kSeats || !Fits(length, 68, n, kTableEntrySize)) return Refuse("seat list", length);
  ownTable_ = IntAt(data, 8);
  ownChair_ = IntAt(data, 12);
  table_.SetInt(0, ownTable_);
  table_.SetPlayerCount(static_cast<int32_t>(n));
  ClearSeats();
  return ReadEntries(data + 68, static_cast<int>(n), false, true);
}

void TableRecords::ClearScoreRows() {
  std::memset(scores_, 0, sizeof(scores_));
  std::memset(totals_, 0, sizeof(totals_));
  scoreRounds_ = 0;
}

int TableRecords::AddScoreRow(const int32_t* values) {
  int row = scoreRounds_ % kScoreRounds;
  for (int i = 0; i < chairCount_; ++i) {
    scores_[row][i] = values[i];
    totals_[i] = Sum(totals_[i], values[i]);
  }
  return ++scoreRounds_;
}

bool TableRecords::OnRoundResult(const uint8_t* data, size_t length) {
  if (!data || length < kRoundResultSize) return Refuse("round result", length);
  std::memcpy(lastResult_.bytes, data, kRoundResultSize);
  const auto& r = lastResult_;
  auto first = [&](int i) { return r.Int(96 + 4 * i); };
  auto second = [&](int i) { return r.Int(128 + 4 * i); };
  auto third = [&](int i) { return r.Int(160 + 4 * i); };
  auto fourth = [&](int i) { return r.Int(192 + 4 * i); };
  bool silverRoom = room_.IsSilverRoom();
  if (matchMode_) {
    int n = r.Int(8);
    for (int k = 0; k < n && k < kSeats; ++k) {
      matchPlayers_[k].SetInt(188, Sum(first(k), third(k)));
      matchPlayers_[k].SetInt(192, Sum(first(k), fourth(k)));
    }
  } else {
    uint32_t mask = static_cast<uint32_t>(r.Int(420));
    for (int i = 0; i < chairCount_; ++i) {
      PLAYER_RECORD& s = seats_[i];
      if (s.userId == 0 || (mask & (1u << i))) continue;
      s.levelId = r.Int(256 + 4 * i);
      plat::SetFieldText(s.levelTitle, sizeof(s.levelTitle), r.Text(288 + 16 * i, 16));
      s.silver = Sum(second(i), fourth(i));
      s.points = Sum(first(i), third(i));
      CountUp(s.rounds);
      int32_t change = silverRoom ? fourth(i) : third(i);
      if (change > 0) CountUp(s.wins);
      else if (change < 0) CountUp(s.losses);
      else CountUp(s.draws);
    }
  }
  int32_t row[kSeats];
  for (int i = 0; i < kSeats; ++i) row[i] = silverRoom ? fourth(i) : third(i);
  AddScoreRow(row);
  Notify(&TableRecordsListener::RefreshAdvertBar);
  Notify(&TableRecordsListener::RefreshUserList);
  Notify(&TableRecordsListener::ResetUserList);
  Notify(&TableRecordsListener::RefreshPlayerCard);
  return true;
}

bool TableRecords::UpdatePlayerAfterRound(const uint8_t* data, size_t length) {
  if (!data || length < 64) return Refuse("player after round", length);
  int chair = IntAt(data, 4);
  if (IsSeatOccupied(chair)) {
    PLAYER_RECORD& s = seats_[chair];
    s.levelId = IntAt(data, 44);
    plat::SetFieldText(s.levelTitle, sizeof(s.levelTitle), plat::FieldText(reinterpret_cast<const char*>(data + 48), 16));
    s.points = Sum(IntAt(data, 32), IntAt(data, 24));
    s.silver = Sum(IntAt(data, 36), IntAt(data, 28));
    CountUp(s.losses);
    CountUp(s.rounds);
  }
  Notify(&TableRecordsListener::RefreshUserList);
  Notify(&TableRecordsListener::RefreshPlayerCard);
  return true;
}

void TableRecords::SetWealthValue(int chair, bool silver, int32_t value) {
  if (matchMode_) {
    matchPlayers_[chair].SetInt(silver ? 192 : 188, value);
  } else if (silver) {
    seats_[chair].silver = value;
  } else {
    seats_[chair].points = value;
  }
}

bool TableRecords::SetPlayerSilver(const uint8_t* data, size_t length) {
  if (!data || length < 20) return Refuse("silver", length);
  int chair = IntAt(data, 4);
  if (IntAt(data, 8) != 0 && IsSeatOccupied(chair)) SetWealthValue(chair, true, IntAt(data, 16));
  Notify(&TableRecordsListener::RefreshUserList);
  Notify(&TableRecordsListener::RefreshPlayerCard);
  if (listener_) listener_->OnSilverChanged(data, length);
  return true;
}

bool TableRecords::SetPlayerPoints(const uint8_t* data, size_t length) {
  if (!data || length < 20) return Refuse("points", length);
  int chair = IntAt(data, 4);
  if (IntAt(data, 8) >= 0 && IsSeatOccupied(chair)) SetWealthValue(chair, false, IntAt(data, 16));
  Notify(&TableRecordsListener::RefreshUserList);
  Notify(&TableRecordsListener::RefreshPlayerCard);
  return true;
}

bool TableRecords::UpdatePlayerWealth(const uint8_t* data, size_t length, bool hooked) {
  size_t chairAt = hooked ? 152 : 112;
  if (!data || length < chairAt + 4) return Refuse("wealth", length);
  int chair = IntAt(data, chairAt);
  if (ValidChair(chair) && seats_[chair].userId == IntAt(data, 0) && IntAt(data, 4) == 2 &&
      IntAt(data, 12) == gameId_) {
    int selector = IntAt(data, 8);
    if (selector == 0 || selector == 1) {
      SetWealthValue(chair, selector == 0, IntAt(data, 24));
      Notify(&TableRecordsListener::RefreshUserList);
    }
  }
  if (listener_) {
    if (hooked) listener_->OnWealthUpdated(data, length);
    else listener_->OnWealthShown(data, length);
  }
  return true;
}

bool TableRecords::SetSeatNames(const uint8_t* data, size_t length) {
  constexpr size_t kEntry = 52;
  if (!data || length < kEntry * kSeats) return Refuse("seat names", length);
  for (int i = 0; i < chairCount_; ++i) {
    if (seats_[i].userId == 0) continue;
    plat::SetFieldText(seats_[i].nickname, sizeof(seats_[i].nickname),
                 plat::FieldText(reinterpret_cast<const char*>(data + kEntry * i), kEntry));
  }
  if (listener_) listener_->OnSeatNames(data, length);
  return true;
}

int TableRecords::SetPlayerCharacter(const uint8_t* data, size_t length) {
  if (!data || length < 12) {
    Refuse("character", length);
    return 0;
  }
  int32_t userId = IntAt(data, 0), chair = IntAt(data, 4), id = IntAt(data, 8);
  if (!ValidChair(chair) || id < 0) return 0;
  PLAYER_RECORD* r = FindMutable(userId);
  if (!r || r->chair != chair || r->characterId == id) return 0;
  if ((room_.Options() & 0x8) && !ownLookOn_ && userId != ownUserId_) return 0;
  r->characterId = id;
  Notify(&TableRecordsListener::RefreshUserList);
  if (IsSeatedUser(userId) && listener_ && listener_->IsPlayerCardShown(userId)) listener_->RefreshPlayerCard();
  return 1;
}

int TableRecords::SetPlayerFlagBit0(const uint8_t* data, size_t length) {
  if (!data || length < 12) {
    Refuse("member flag", length);
    return 0;
  }
  int32_t userId = IntAt(data, 0), chair = IntAt(data, 4), on = IntAt(data, 8);
  if (!ValidChair(chair)) return 0;
  PLAYER_RECORD* r = FindMutable(userId);
  if (!r || r->chair != chair) return 0;
  bool member = r->flags & PLAYER_FLAG_MEMBER;
  if (on && !member) {
    r->flags |= PLAYER_FLAG_MEMBER;
    return 1;
  }
  if (!on && member) {
    r->flags &= ~PLAYER_FLAG_MEMBER;
    return 1;
  }
  return 0;
}
