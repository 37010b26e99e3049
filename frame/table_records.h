#pragma once
// The application's picture of the room and the table: the room and table
// records, eight seats and sixty-four spectators, the level titles, the room
// list, the score ring and the match records. The hall's start data fills
// them, notifications change single fields, every layer reads them. Records
// arrive as bytes from the hall or the server and are read through the
// bounded reader: a record too short for what it announces is refused whole.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "frame/table_layouts.h"
#include "net/player_records.h"

// What the records tell the rest of the application when they change.
class TableRecordsListener {
 public:
  virtual ~TableRecordsListener() = default;
  virtual void RefreshUserList() = 0;
  virtual void ResetUserList() = 0;
  virtual void RefreshAdvertBar() = 0;
  virtual void RefreshPlayerCard() = 0;
  // A silver update (211600), for the views.
  virtual void OnSilverChanged(const table_layout::SilverChange& silver) = 0;
  // The first form of a wealth update, for the side panel's line.
  virtual void OnWealthShown(const table_layout::WealthUpdate& update) = 0;
  // The second form, for the application's hook.
  virtual void OnWealthUpdated(const table_layout::WealthUpdate& update) = 0;
  virtual void OnSeatNames(const table_layout::SeatNames& names) = 0;
  // A seated user's character changed and its card is shown.
  virtual bool IsPlayerCardShown(int32_t userId) = 0;
};

// The class holds more than a hundred members as it is the one keeper of
// the room's and the table's records: every read and change of a seat, a
// spectator, the room or the match that a layer makes is one of its operations.
class TableRecords {
 public:
  static constexpr int kSeats = 8;
  static constexpr int kSpectators = 64;
  static constexpr int kScoreRounds = 30;
  static constexpr size_t kHallStartFixed = table_layout::kHallStartHead.size;
  static constexpr size_t kLevelTitleText = table_layout::kLevelTitlesSize;
  static constexpr size_t kRoomListHead = table_layout::kRoomListHeadSize;
  static constexpr size_t kMatchStartSize = table_layout::kMatchStartSize;
  static constexpr size_t kMatchInfoSize = table_layout::kMatchInfoSize;

  TableRecords();
  void SetListener(TableRecordsListener* l) { listener_ = l; }

  // The player's own identity from the command line.
  void SetOwnIdentity(int32_t userId, int32_t chair, int32_t tableNumber, int32_t lookOn);
  // An own chair still unknown (-1) becomes chair 0 at the own table, as
  // the enter replies and the match start take it.
  void TakeChairZeroWhenUnknown(int32_t userId, bool lookOn) {
    if (ownChair_ == -1) SetOwnIdentity(userId, 0, ownTable_, lookOn ? 1 : 0);
  }
  void SetGameId(int32_t id) { gameId_ = id; }
  void SetChairCount(int n) { chairCount_ = n < 0 ? 0 : (n > kSeats ? kSeats : n); }
  void SetMatchMode(bool on) { matchMode_ = on; }
  int32_t OwnUserId() const { return ownUserId_; }
  int32_t OwnChair() const { return ownChair_; }
  int32_t OwnTable() const { return ownTable_; }
  bool IsMatchMode() const { return matchMode_; }

  const ROOM_INFO& Room() const { return room_; }
  ROOM_INFO& MutableRoom() { return room_; }
  const TABLE_INFO& Table() const { return table_; }
  TABLE_INFO& MutableTable() { return table_; }
  const PLAYER_RECORD& Seat(int chair) const { return seats_[ClampSeat(chair)]; }
  // The seat of a chair 0-7 for changing in place; nullptr outside.
  PLAYER_RECORD* MutableSeat(int chair) { return ValidChair(chair) ? &seats_[chair] : nullptr; }
  const PLAYER_RECORD& Spectator(int i) const { return spectators_[i < 0 || i >= kSpectators ? 0 : i]; }
  const std::vector<ROOM_LIST_ENTRY>& RoomList() const { return roomList_; }
  int RoomListMode() const { return roomListMode_; }

  // Lookups by user id: seats first, then spectators.
  const PLAYER_RECORD* FindUserRecord(int32_t userId) const;
  PLAYER_RECORD* FindMutable(int32_t userId) {
    return const_cast<PLAYER_RECORD*>(static_cast<const TableRecords*>(this)->FindUserRecord(userId));
  }
  MATCH_PLAYER_RECORD* FindMatchPlayerMutable(int32_t userId) {
    return const_cast<MATCH_PLAYER_RECORD*>(static_cast<const TableRecords*>(this)->FindMatchPlayer(userId));
  }
  int GetUserChair(int32_t userId) const;
  bool IsSeatedUser(int32_t userId) const;
  bool IsSpectatorUser(int32_t userId) const;
  bool IsMemberUser(int32_t userId) const;
  bool IsAdminUser(int32_t userId) const;
  int32_t GetUserExtra(int32_t userId) const;
  bool IsSeatOccupied(int chair) const;
  int32_t GetSeatUserId(int chair) const;
  std::string GetSeatName(int chair) const;
  std::string GetSeatDisplayName(int chair) const;
  std::string GetUserDisplayName(int32_t userId) const;
  std::string GetUserName(int32_t userId) const;
  std::string GetLevelTitle(int32_t levelId) const;
  const MATCH_PLAYER_RECORD* FindMatchPlayer(int32_t userId) const;
  int32_t GetMatchPlayerValue(int chair) const;

  // The hall's start data (kind 1). False when it is short for its counts or
  // the own record is missing, looks on against the command line or sits on
  // another chair.
  bool LoadHallStartData(const uint8_t* data, size_t length);
  bool LoadMatchStartData(const uint8_t* data, size_t length);
  const RawRecord<kMatchInfoSize>& MatchInfo() const { return matchInfo_; }
  std::string MatchTitle() const;
  // The address of the match's award page.
  std::string MatchAwardPage() const;
  // The match table record and its match players (at most 8 kept); the
  // room, table and seats follow it.
  void SetMatchTable(const table_layout::MatchTableUpdate& update) { SetMatchTable(update.table, update.players); }
  void SetMatchTable(const MATCH_TABLE_RECORD& table, const std::vector<MATCH_PLAYER_RECORD>& players);
  const MATCH_TABLE_RECORD& MatchTable() const { return matchTable_; }

  // A spectator joined (hall kind 4): stored over the user's own record when
  // the user watches already, else in the first free slot, which the
  // table's spectator count then counts. false when no slot is free.
  bool AddSpectator(const PLAYER_RECORD& record);
  // A spectator left: the record is cleared and no longer counted. false
  // when the user is no spectator (a seated player stays).
  bool RemoveSpectator(int32_t userId);

  // The server's table records, decoded where they arrive (net/table_bodies.h).
  void SetSeatsFromTable(const table_layout::LookOnSeats& table);
  void UpdateSeats(const table_layout::SeatsUpdate& update);
  void SetSeatsFromList(const table_layout::SeatListUpdate& list);

  // A round's end: the seats' (or match players') silver and points, the
  // seats' levels and counters, and a row of the score history.
  void OnRoundResult(const table_layout::RoundResultRecord& result);
  void UpdatePlayerAfterRound(const table_layout::AfterRound& after);
  void SetPlayerSilver(const table_layout::SilverChange& silver);
  void SetPlayerPoints(const table_layout::WealthValue& points);
  // `hooked`: the second form (211931), also handed to the application.
  void UpdatePlayerWealth(const table_layout::WealthUpdate& update, bool hooked);
  void SetSeatNames(const table_layout::SeatNames& names);
  // 1 when the change applied.
  int SetPlayerCharacter(const table_layout::PlayerChange& change);
  int SetPlayerFlagBit0(const table_layout::PlayerChange& change);

  void PlayerRecordFromWire(PLAYER_RECORD& record, const WirePlayerForm& wire) const;

  void ClearScoreRows();
  int AddScoreRow(const int32_t* values);
  int ScoreRoundCount() const { return scoreRounds_; }
  int32_t Score(int round, int seat) const { return scores_[round % kScoreRounds][ClampSeat(seat)]; }
  int32_t ScoreTotal(int seat) const { return totals_[ClampSeat(seat)]; }
  const table_layout::RoundResultRecord& LastRoundResult() const { return lastResult_; }

  void ResetRoomList(int mode);
  void AddRoomListEntry(const ROOM_LIST_ENTRY& e) { roomList_.push_back(e); }

 private:
  static int ClampSeat(int c) { return c < 0 || c >= kSeats ? 0 : c; }
  static bool ValidChair(int c) { return c >= 0 && c < kSeats; }
  void ClearSeats();
  void ReadEntries(const std::vector<table_layout::TableEntry>& entries, bool skipOwnChair, bool byOwnChair);
  void SetWealthValue(int chair, bool silver, int32_t value);
  void Notify(void (TableRecordsListener::*f)()) {
    if (listener_) (listener_->*f)();
  }

  TableRecordsListener* listener_ = nullptr;
  int32_t ownUserId_ = 0;
  int32_t ownChair_ = -1;
  int32_t ownTable_ = -1;
  int32_t ownLookOn_ = 0;
  int32_t gameId_ = 0;
  int chairCount_ = kSeats;
  bool matchMode_ = false;

  ROOM_INFO room_{};
  TABLE_INFO table_{};
  std::array<PLAYER_RECORD, kSeats> seats_{};
  std::array<PLAYER_RECORD, kSpectators> spectators_{};
  std::map<int32_t, std::string> levelTitles_;
  std::vector<ROOM_LIST_ENTRY> roomList_;
  int roomListMode_ = 0;

  int32_t scores_[kScoreRounds][kSeats]{};
  int32_t totals_[kSeats]{};
  int scoreRounds_ = 0;

  MATCH_TABLE_RECORD matchTable_{};
  std::array<MATCH_PLAYER_RECORD, kSeats> matchPlayers_{};
  RawRecord<kMatchInfoSize> matchInfo_{};
  table_layout::RoundResultRecord lastResult_;
};
