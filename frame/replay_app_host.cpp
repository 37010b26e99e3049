/*
 * Connects the replay control to the running application: it hands out the current identity, room
 * and seats, and writes recorded ones back into the application's table records. The own identity
 * lives both in the hall's command line and in those records, so setters that touch it change
 * both. A game table is applied at once and must come before its players, who take their table
 * number from it. A match table and its players are gathered first and reach the records together
 * when the elimination round is shown.
 */
#include "frame/replay_app_host.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "frame/game_frame_app.h"
#include "engine/core/engine_log.h"
#include "frame/game_frame_view.h"
#include "frame/main_game_view.h"
#include "frame/platform_helpers.h"

std::string AppReplayHost::GetGameCode() const { return app_.GetGameCode(); }
std::string AppReplayHost::GetGameName() const { return app_.GetGameName(); }
int32_t AppReplayHost::GetGameId() const { return app_.GetGameId(); }
int AppReplayHost::GetVersionMajor() const { return app_.GetVersionMajor(); }
int AppReplayHost::GetVersionMinor() const { return app_.GetVersionMinor(); }
int32_t AppReplayHost::GetUserId() const { return app_.GetUserId(); }
int32_t AppReplayHost::GetRoomId() const { return app_.GetRoomId(); }
int32_t AppReplayHost::GetTableNo() const { return app_.GetTableNo(); }
int32_t AppReplayHost::GetChairNo() const { return app_.GetChairNo(); }

// Clearing lookOn, in the command line and in the records, makes the recorded user a seated player
// instead of an onlooker. The table number is kept, while SetRoomFromReplay keeps the user and
// chair, so the two can run in either order.
void AppReplayHost::SetOwnSeat(int32_t userId, int32_t chair) {
  HallCommandLine& line = app_.Hall().MutableCommandLine();
  line.userId = userId;
  line.chair = chair;
  line.lookOn = 0;
  TableRecords& records = app_.Records();
  records.SetOwnIdentity(userId, chair, records.OwnTable(), 0);
}

void AppReplayHost::EnterViewerMode() { app_.SetViewerMode(true); }

void AppReplayHost::ShowConfirmBoard(const std::string& text, int seconds) {
  app_.ShowConfirmBoard(text, nullptr, nullptr, seconds, 0, std::string());
}

ServerNotifySink* AppReplayHost::GetNotifySink() { return app_.GetNotifySink(); }

void AppReplayHost::SetRoomFromReplay(const replay::GameTableBlock& b) {
  TableRecords& records = app_.Records();
  ROOM_INFO& room = records.MutableRoom();
  room.SetRoomId(b.roomId);
  // The block carries no third option word, so the room's present one is passed back unchanged.
  room.SetOptionWords(static_cast<uint32_t>(b.roomFlags), static_cast<uint32_t>(b.roomOptions), room.Options3());
  records.MutableTable().SetTableNumber(b.tableNo);
  records.MutableTable().SetPlayerCount(b.playerCount);
  // The table number is held in the table record, the own identity and the command line; all three
  // have to agree.
  records.SetOwnIdentity(records.OwnUserId(), records.OwnChair(), b.tableNo, 0);
  app_.Hall().MutableCommandLine().tableNumber = b.tableNo;
}

// A seat without a record is ignored.
void AppReplayHost::PlayerFromReplay(int seat, const replay::GamePlayerBlock& b) {
  PLAYER_RECORD* record = app_.Records().MutableSeat(seat);
  if (!record) return;
  replay::RecordFromPlayerBlock(b, *record);
  // Has to follow the conversion, which clears the whole record, and relies on SetRoomFromReplay
  // having set the table's number.
  record->tableNumber = app_.Records().Table().TableNumber();
}

void AppReplayHost::SendMainGameEvent3() {
  if (GameFrameView* root = app_.GetRootView()) root->SendMainGameEvent3();
}

// Fills only the room and table fields; the others keep their defaults. Flags and options are
// stored as signed words with the same bits, and SetRoomFromReplay casts them back.
replay::GameTableBlock AppReplayHost::GetReplayTableBlock() const {
  const TableRecords& records = app_.Records();
  replay::GameTableBlock b;
  b.roomId = records.Room().RoomId();
  b.tableNo = records.OwnTable();
  b.roomFlags = static_cast<int32_t>(records.Room().Flags());
  b.silverRoom = records.Room().IsSilverRoom() ? 1 : 0;
  b.roomOptions = static_cast<int32_t>(records.Room().Options());
  return b;
}

int AppReplayHost::GetChairCount() const { return app_.GetChairCount(); }

// The pointer leads into the live records, so later changes to the seat show through it.
const PLAYER_RECORD* AppReplayHost::GetSeatRecord(int chair) const {
  if (chair < 0 || chair >= TableRecords::kSeats) return nullptr;
  return &app_.Records().Seat(chair);
}

void AppReplayHost::ApplyMatchTableFromReplay(const replay::MatchTableBlock& block) {
  pendingTable_ = block;
  // Players of an earlier match table are wiped, so this must run before the MatchPlayerFromReplay
  // calls for the new table.
  for (MATCH_PLAYER_RECORD& p : pendingPlayers_) std::memset(p.bytes, 0, sizeof(p.bytes));
}

void AppReplayHost::MatchPlayerFromReplay(int index, const replay::MatchPlayerBlock& block, int32_t) {
  if (index < 0 || index >= replay::kMaxSeats) return;
  replay::MatchPlayerFromBlock(block, pendingPlayers_[static_cast<size_t>(index)]);
}

void AppReplayHost::ShowEliminationRound() {
  if (pendingTable_) {
    // The records' own match table step: the room, the table and the seats
    // follow the match table and its players.
    MATCH_TABLE_RECORD table{};
    replay::MatchTableFromBlock(*pendingTable_, table);
    // Keeps the range below within pendingPlayers_ whatever count the block holds; a negative
    // count gives an empty list.
    const int count = std::clamp(pendingTable_->playerCount, 0, static_cast<int>(replay::kMaxSeats));
    app_.Records().SetMatchTable(table, {pendingPlayers_.begin(), pendingPlayers_.begin() + count});
    // The gathered table is used once: a second call only shows the board and leaves the records
    // as they are by then.
    pendingTable_.reset();
  }
  if (FrameViewOps* root = app_.GetFrameView()) root->ShowEliminationRound();
}

replay::MatchTableBlock AppReplayHost::GetReplayMatchTable() const {
  replay::MatchTableBlock b;
  b.matchId = app_.GetMatchId();
  b.tableNo = app_.Records().OwnTable();
  b.roomId = app_.Records().Room().RoomId();
  b.playerCount = app_.GetPlayerCount();
  return b;
}

// Goes from the seat to its user id and from there to the match player, so the result depends on
// who sits there now.
const MATCH_PLAYER_RECORD* AppReplayHost::GetMatchPlayer(int index) const {
  if (index < 0 || index >= TableRecords::kSeats) return nullptr;
  return app_.Records().FindMatchPlayer(app_.Records().Seat(index).userId);
}

std::string AppReplayHost::GetMatchTitle() const { return app_.GetMatchTitle(); }
int32_t AppReplayHost::GetMatchId() const { return app_.GetMatchId(); }
std::string AppReplayHost::GetHallRoot() const { return ::GetHallRoot(); }
std::string AppReplayHost::GetUserDisplayName() const { return app_.GetUserDisplayName(app_.GetUserId()); }

bool OpenReplayInViewer(MainGameView& table, const std::string& path) {
  table.CreateReplay();
  // CreateReplay has to run first. The cast is not checked at run time, so whatever control the
  // view returns must be a ReplayPlayer.
  auto* player = static_cast<ReplayPlayer*>(table.GetReplayPlayer());
  if (!player) {
    WriteDailyLog("OpenReplayInViewer: the table view made no replay control for %s", path.c_str());
    return false;
  }
  return player->LoadFile(path);
}
