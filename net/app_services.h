#pragma once
// What the game-server connection and the notification sink need of the
// application, in four narrow interfaces grouped by concern, and what the
// notifications drive on the root view, in two. Every operation is pure: the
// application implements each one, tests give recording fakes
// (tests/support/recording_app.h), and a hook that an implementer forgets
// fails to compile.
//
// The sink decodes the bodies it owns once and the hooks take the records
// (net/body_layouts.h, net/table_bodies.h); a body still passed as bytes is
// borrowed for the call and read through its layout.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "net/body_layouts.h"
#include "net/player_identity.h"
#include "net/player_records.h"
#include "net/table_bodies.h"

// ---------------------------------------------------------------------------
// The root view: what notifications drive on "GameFrame".

// Seats, the leave request and sounds.
class RootSeatView {
 public:
  virtual ~RootSeatView() = default;
  virtual void PlaySound(const std::string& name) = 0;
  // Another player asks to leave the running game (201212).
  virtual void OnLeaveRequest(const table_layout::LeaveRequest& request) = 0;
  virtual void OnPlayerUpdated(const PLAYER_RECORD& record) = 0;
  virtual void OnTableData() = 0;
  virtual void OnPlayerSeated(const PLAYER_RECORD& record) = 0;
  virtual void OnPlayerLeft(const PLAYER_RECORD& record) = 0;
  // The seats were rebuilt from a list (211700): the table change event
  // 80000020 to both children, then 80000019 to the side view.
  virtual void RelayEvent20() = 0;
};

// Matches and the system board.
class RootMatchView {
 public:
  virtual ~RootMatchView() = default;
  virtual void ShowEliminationRound() = 0;
  // The match begins (211199; its body carries nothing the view reads).
  virtual void OnMatchBegin() = 0;
  // The tables still playing (211220).
  virtual void ShowTablesPlaying(const table_layout::MatchTablesRecord& tables) = 0;
  // A match player's card (211241).
  virtual void ShowPlayer(const table_layout::MatchPlayerCard& card) = 0;
  // The match is over (211190) and its result (211191): each queued for
  // the view to show in the order they came.
  virtual void QueueMatchEnd(const table_layout::MatchEndRecord& end) = 0;
  virtual void QueueMatchResult(const table_layout::MatchResultRecord& result) = 0;
  virtual void ShowSystemCancel() = 0;
  virtual void OnSignUpSucceeded() = 0;
  virtual void OnWithdrawn() = 0;
  virtual void ShowSystemBoard(const std::string& text, uint32_t colour, int size) = 0;
};

// The root view's operations that notifications drive.
class FrameViewOps : public RootSeatView, public RootMatchView {};

// ---------------------------------------------------------------------------
// The application.

// The views that notifications are relayed to as engine events.
enum class AppView { kSide, kTable, kRoot };

// A fixed buffer of the application that a reply is copied into.
struct ReplyBuffer {
  uint8_t* data = nullptr;
  size_t capacity = 0;
};

// The player's place beyond the identity: the game, the match, the room's
// words and the windows.
class AppPlace : public virtual PlayerIdentity {
 public:
  virtual int32_t GetGameId() const = 0;
  virtual int32_t GetMatchId() const = 0;
  virtual bool IsLookOn() const = 0;
  virtual std::string GetGameName() const = 0;  // GBK
  virtual std::string GetMachineId() const = 0;
  virtual int GetVersionMajor() const = 0;
  virtual int GetVersionMinor() const = 0;
  virtual int32_t GetRoomValueA() const = 0;
  virtual int32_t GetRoomValueB() const = 0;
  virtual uint32_t GetRoomOptions() const = 0;
  // The room flags that request 201130 answers with.
  virtual void SetRoomFlags(int32_t flags) = 0;
  virtual bool CanUseBank() const = 0;
  virtual int HasGameSettings() const = 0;
  virtual bool IsEntered() const = 0;
  virtual void SetEntered() = 0;
  virtual uint32_t GetHallWindow() const = 0;
  virtual uint32_t GetMainWindow() const = 0;
  virtual bool HasMainWindow() const = 0;

  // No forced-exit request; the start data's players are not filtered.
  bool RoomOptionBit1() const { return GetRoomOptions() & room_bits::kNoForcedExit; }
  // Seated players take character changes only for themselves.
  bool RoomOptionBit3() const { return GetRoomOptions() & room_bits::kOwnCharacterOnly; }
  // The enter request carries the enter extension.
  bool RoomOptionBit6() const { return GetRoomOptions() & room_bits::kEnterExtension; }
  // Part of the idle-start time-out of the table view.
  bool RoomOptionBit7() const { return GetRoomOptions() & room_bits::kIdleStart; }
};

// Seats and records: the seat and spectator tables, the ranking and the
// buffers replies are copied into.
class AppSeats {
 public:
  virtual ~AppSeats() = default;
  virtual const PLAYER_RECORD* FindUserRecord(int32_t userId) const = 0;
  virtual PLAYER_RECORD* FindUserRecordMutable(int32_t userId) = 0;
  virtual MATCH_PLAYER_RECORD* FindMatchPlayerMutable(int32_t userId) = 0;
  virtual std::string GetUserName(int32_t userId) const = 0;
  virtual std::string GetUserDisplayName(int32_t userId) const = 0;
  virtual std::string GetSeatDisplayName(int chair) const = 0;
  virtual int GetUserChair(int32_t userId) const = 0;
  virtual int GetChairCount() const = 0;
  virtual bool IsSeatOccupied(int chair) const = 0;
  // The seat record of a chair 0-7 (nullptr outside).
  virtual PLAYER_RECORD* SeatRecord(int chair) = 0;
  virtual int GetPlayerCount() const = 0;
  virtual void SetPlayerCount(int n) = 0;
  virtual void PlayerRecordFromWire(PLAYER_RECORD& record, const WirePlayerForm& wire) const = 0;
  // The seats from the server's table records, decoded by the sink or the
  // connection (net/table_bodies.h): a table update (the spectator's enter
  // reply), the look-on table (211028), a seat list (211700).
  virtual void UpdateSeats(const table_layout::SeatsUpdate& update) = 0;
  virtual void SetSeatsFromTable(const table_layout::LookOnSeats& table) = 0;
  virtual void SetSeatsFromList(const table_layout::SeatListUpdate& list) = 0;
  // 211910: the seats' names.
  virtual void SetSeatNames(const table_layout::SeatNames& names) = 0;
  // 211150: the match table and its players.
  virtual void SetMatchTable(const table_layout::MatchTableUpdate& table) = 0;
  // 211510: a player's values after a round.
  virtual void UpdatePlayerAfterRound(const table_layout::AfterRound& after) = 0;
  // 211600 and 211601: a chair's new silver or points.
  virtual void SetPlayerSilver(const table_layout::SilverChange& silver) = 0;
  virtual void SetPlayerPoints(const table_layout::WealthValue& points) = 0;
  // 211930 and 211931: a player's wealth, the second form also to the
  // application's own handling.
  virtual void UpdatePlayerWealth(const table_layout::WealthUpdate& update) = 0;
  virtual void UpdatePlayerWealthHooked(const table_layout::WealthUpdate& update) = 0;
  // 211430: a character change; 1 when it applied (the views hear of it).
  virtual int SetPlayerCharacter(const table_layout::PlayerChange& change) = 0;
  // 211440: sets or clears the member flag (bit 0) of a player; 1 when it changed.
  virtual int SetPlayerFlagBit0(const table_layout::PlayerChange& change) = 0;
  // The ranking area of match rooms (header and at most 100 entries) and its sort.
  virtual void StoreRanking(const uint8_t* bytes, size_t length) = 0;
  virtual int SortRanking() = 0;
  virtual void SetMatchState(int32_t state) = 0;
  virtual void SetAdvertText(const std::string& text) = 0;
  // The game-information object's exit-request time goes back to 0.
  virtual void ResetExitRequestTime() = 0;
  // Buffers that replies are copied into.
  virtual ReplyBuffer GetGameConfig() = 0;
  virtual ReplyBuffer QueryGameInfo() = 0;
};

// Entering, silver limits and match hooks: what the enter replies and the
// room's limits hand to the application.
class AppEnterHooks {
 public:
  virtual ~AppEnterHooks() = default;
  virtual void SetEnterResult(int result) = 0;
  // Entered as a player (reply 210200, kept whole as the game's data, which
  // the game reads through its own layout): a chair of -1 becomes 0, the
  // root view's table event 11 follows.
  virtual void OnTableHook65(const table_layout::KeptRecord& enterReply) = 0;
  // Entered as a spectator (reply 210210): entered, the root view's event 12.
  virtual void OnTableHook66() = 0;
  // Entered otherwise (reply 210220): entered, the root view's event 13.
  virtual void OnTableHook67() = 0;
  // The game's own handling of a spectator's enter reply (its connection
  // hands the decoded reply over instead of copying it).
  virtual void OnGameEnterAsSpectator(const table_layout::SpectatorEnter& reply) = 0;
  // Replies 210541 and 210542 to a ready or idle-start request.
  virtual void OnSilverBelowMinimum(const SilverLimit& limit) = 0;
  virtual void OnSilverAboveMaximum(const SilverLimit& limit) = 0;
  // The table view's idle-start countdown stops.
  virtual void StopIdleStartCountdown() = 0;
  // The match enter replies; the ones without a record carry nothing the
  // program reads. The sign-up fee is missing when the reply holds none.
  virtual void OnMatchStartData(const table_layout::MatchStartNotice& start) = 0;
  virtual void OnMatchSignUpFee(const std::optional<SignUpFee>& fee) = 0;
  virtual void OnMatchWashout() = 0;
  virtual void OnMatchStarted() = 0;
  virtual void OnMatchEnd() = 0;
  virtual void OnMatchSystemCancel() = 0;
  virtual void OnMatchSelfCancel() = 0;
  virtual void OnMatchWaitSignUpCheck() = 0;
  virtual void OnMatchSystemRejected() = 0;
  virtual void OnMatchLate() = 0;
  virtual void ShowStatusAndClose(const std::string& text) = 0;
};

// Boards, chat and sounds: what the user sees, the views' events, the hall
// and the connection's end.
class AppBoards {
 public:
  virtual ~AppBoards() = default;
  virtual void ShowMessageBoard(const std::string& text, int seconds, uint32_t flags,
                                const std::string& picture) = 0;
  virtual void ShowMessageBoardEx(const std::string& text, const std::string& link, int signFlag, int seconds,
                                  uint32_t flags, const std::string& picture, const std::string& okPicture,
                                  const std::string& cancelPicture) = 0;
  // A plain message box of the main window (210530): the text, no caption,
  // an OK button that only closes it.
  virtual void ShowSystemMessageBox(const std::string& text) = 0;
  // text null (or on 0) hides the wait text.
  virtual void ShowWaitText(const std::string* text, int on) = 0;
  // A line of rich-text markup for the chat pane.
  virtual void AppendChatLine(const std::string& markup) = 0;
  // An engine event {id, param1, param2} handed at once to the view's event
  // handler; false when the view does not exist.
  virtual bool SendViewEvent(AppView view, int32_t eventId, intptr_t param1, intptr_t param2) = 0;
  // The root view, null before it exists.
  virtual FrameViewOps* GetFrameView() = 0;
  virtual bool PostToHall(uint32_t message, intptr_t wparam, intptr_t lparam) = 0;
  // The main window may no longer close by itself (211000).
  virtual void ClearAutoClose() = 0;
  virtual void CloseConnection() = 0;
  virtual void DisconnectServer() = 0;
  // Shows the wait cursor while a request runs (nested calls count).
  virtual void BeginWaitCursor() = 0;
  virtual void EndWaitCursor() = 0;
};

// The whole of what the connection and the sink are given.
class AppServices : public AppPlace, public AppSeats, public AppEnterHooks, public AppBoards {};
