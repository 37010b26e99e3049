#pragma once
// What the game-server connection and the notification sink need of the
// application: the player's identity and place, the records, the buffers
// replies are kept in, and the hooks that the layers above fill in. The
// application implements it; tests give a recording fake.
#include <cstddef>
#include <cstdint>
#include <string>

#include "net/player_records.h"

// The root view's operations that notifications drive.
class FrameViewOps {
 public:
  virtual ~FrameViewOps() = default;
  virtual void PlaySound(const std::string& name) {}
  virtual void OnLeaveRequest(const uint8_t* body, size_t length) {}
  virtual void OnPlayerUpdated(const PLAYER_RECORD& record) {}
  virtual void OnTableData() {}
  virtual void ShowEliminationRound() {}
  virtual void OnMatchBegin(const uint8_t* body, size_t length) {}
  virtual void ShowTablesPlaying(const uint8_t* body, size_t length) {}
  virtual void ShowPlayer(const uint8_t* body, size_t length) {}
  virtual void QueueMatchEnd(const uint8_t* body, size_t length) {}
  virtual void QueueMatchResult(const uint8_t* body, size_t length) {}
  virtual void ShowSystemCancel() {}
  virtual void OnSignUpSucceeded() {}
  virtual void OnWithdrawn() {}
  virtual void ShowSystemBoard(const std::string& text, uint32_t colour, int size) {}
  virtual void OnPlayerSeated(const PLAYER_RECORD& record) {}
  virtual void OnPlayerLeft(const PLAYER_RECORD& record) {}
  virtual void RelayEvent20() {}
};

// The views that notifications are relayed to as engine events.
enum class AppView { kSide, kTable, kRoot };

// A fixed buffer of the application that a reply is copied into.
struct ReplyBuffer {
  uint8_t* data = nullptr;
  size_t capacity = 0;
};

class AppServices {
 public:
  virtual ~AppServices() = default;

  // Identity and place.
  virtual int32_t GetUserId() const = 0;
  virtual int32_t GetRoomId() const = 0;
  virtual int32_t GetTableNo() const = 0;
  virtual int32_t GetChairNo() const = 0;
  virtual int32_t GetGameId() const = 0;
  virtual int32_t GetMatchId() const { return 0; }
  virtual bool IsLookOn() const = 0;
  virtual std::string GetGameName() const = 0;  // GBK
  virtual std::string GetMachineId() const = 0;
  virtual int GetVersionMajor() const { return 1; }
  virtual int GetVersionMinor() const { return 1; }

  // Records.
  virtual const PLAYER_RECORD* FindUserRecord(int32_t userId) const = 0;
  virtual std::string GetUserName(int32_t userId) const = 0;
  virtual int GetUserChair(int32_t userId) const = 0;
  virtual bool UpdateSeats(const uint8_t* body, size_t length) { return false; }

  // Room words.
  virtual int32_t GetRoomValueA() const { return 0; }
  virtual int32_t GetRoomValueB() const { return 0; }
  virtual uint32_t GetRoomOptions() const { return 0; }
  bool RoomOptionBit1() const { return GetRoomOptions() & 0x2; }
  bool RoomOptionBit3() const { return GetRoomOptions() & 0x8; }
  bool RoomOptionBit6() const { return GetRoomOptions() & 0x40; }
  bool RoomOptionBit7() const { return GetRoomOptions() & 0x80; }
  virtual void SetRoomFlags(int32_t flags) {}
  virtual bool CanUseBank() const { return false; }
  virtual int HasGameSettings() const { return 0; }

  // Buffers that replies are copied into.
  virtual ReplyBuffer GetGameConfig() { return {}; }
  virtual ReplyBuffer QueryGameInfo() { return {}; }

  // Results and hooks of entering.
  virtual void SetEnterResult(int result) {}
  virtual void OnTableHook65(const uint8_t* body, size_t length) {}
  virtual void OnTableHook66(const uint8_t* body, size_t length) {}
  virtual void OnTableHook67(const uint8_t* body, size_t length) {}
  // The game's own handling of a spectator's enter reply (its connection
  // hands the body over instead of copying it).
  virtual void OnGameEnterAsSpectator(const uint8_t* body, size_t length) {}
  virtual void OnSilverBelowMinimum(const uint8_t* body, size_t length) {}
  virtual void OnSilverAboveMaximum(const uint8_t* body, size_t length) {}
  // The table view's idle-start countdown stops.
  virtual void StopIdleStartCountdown() {}

  // Match replies.
  virtual void OnMatchStartData(const uint8_t* body, size_t length) {}
  virtual void OnMatchSignUpFee(const uint8_t* body, size_t length) {}
  virtual void OnMatchWashout(const uint8_t* body, size_t length) {}
  virtual void OnMatchStarted(const uint8_t* body, size_t length) {}
  virtual void OnMatchEnd(const uint8_t* body, size_t length) {}
  virtual void OnMatchSystemCancel(const uint8_t* body, size_t length) {}
  virtual void OnMatchSelfCancel(const uint8_t* body, size_t length) {}
  virtual void OnMatchWaitSignUpCheck(const uint8_t* body, size_t length) {}
  virtual void OnMatchSystemRejected(const uint8_t* body, size_t length) {}
  virtual void OnMatchLate(const uint8_t* body, size_t length) {}
  virtual void ShowStatusAndClose(const std::string& text) {}

  // A line of rich-text markup for the chat pane.
  virtual void AppendChatLine(const std::string& markup) {}
  // Seats and records, for the notification sink.
  virtual bool IsEntered() const { return false; }
  virtual void SetEntered() {}
  virtual int GetChairCount() const { return 8; }
  virtual bool IsSeatOccupied(int chair) const { return false; }
  // The seat record of a chair 0-7 (nullptr outside).
  virtual PLAYER_RECORD* SeatRecord(int chair) { return nullptr; }
  virtual PLAYER_RECORD* FindUserRecordMutable(int32_t userId) { return nullptr; }
  virtual MATCH_PLAYER_RECORD* FindMatchPlayerMutable(int32_t userId) { return nullptr; }
  virtual int GetPlayerCount() const { return 0; }
  virtual void SetPlayerCount(int n) {}
  virtual std::string GetUserDisplayName(int32_t userId) const { return {}; }
  virtual std::string GetSeatDisplayName(int chair) const { return {}; }
  virtual void PlayerRecordFromWire(PLAYER_RECORD& record, const uint8_t* wire) const {}
  virtual bool SetSeatsFromTable(const uint8_t* body, size_t length) { return false; }
  virtual bool SetSeatsFromList(const uint8_t* body, size_t length) { return false; }
  virtual bool SetSeatNames(const uint8_t* body, size_t length) { return false; }
  virtual bool SetMatchTable(const uint8_t* body, size_t length) { return false; }
  virtual bool UpdatePlayerAfterRound(const uint8_t* body, size_t length) { return false; }
  virtual bool SetPlayerSilver(const uint8_t* body, size_t length) { return false; }
  virtual bool SetPlayerPoints(const uint8_t* body, size_t length) { return false; }
  virtual bool UpdatePlayerWealth(const uint8_t* body, size_t length) { return false; }
  virtual bool UpdatePlayerWealthHooked(const uint8_t* body, size_t length) { return false; }
  virtual int SetPlayerCharacter(const uint8_t* body, size_t length) { return 0; }
  virtual int SetPlayerFlagBit0(const uint8_t* body, size_t length) { return 0; }
  // The ranking area of match rooms and its sort.
  virtual void StoreRanking(const uint8_t* bytes, size_t length) {}
  virtual void SortRanking() {}
  virtual void SetMatchState(int32_t state) {}
  virtual void SetAdvertText(const std::string& text) {}
  // The game-information object's exit-request time.
  virtual void ResetExitRequestTime() {}

  // Boards, windows and the connection.
  virtual bool HasMainWindow() const { return false; }
  virtual void ShowMessageBoard(const std::string& text, int seconds, uint32_t flags, const std::string& picture) {}
  virtual void ShowMessageBoardEx(const std::string& text, const std::string& link, int signFlag, int seconds,
                                  uint32_t flags, const std::string& picture, const std::string& okPicture,
                                  const std::string& cancelPicture) {}
  virtual void ShowSystemMessageBox(const std::string& text) {}
  virtual void ShowWaitText(const std::string* text, int on) {}
  virtual void ClearAutoClose() {}
  virtual void CloseConnection() {}
  virtual void DisconnectServer() {}
  virtual uint32_t GetHallWindow() const { return 0; }
  virtual uint32_t GetMainWindow() const { return 0; }
  virtual bool PostToHall(uint32_t message, intptr_t wparam, intptr_t lparam) { return false; }

  // Views: an engine event {id, param1, param2} handed at once to the
  // view's event handler; false when the view does not exist.
  virtual bool SendViewEvent(AppView view, int32_t eventId, intptr_t param1, intptr_t param2) { return false; }
  virtual FrameViewOps* GetFrameView() { return nullptr; }

  // Shows the wait cursor while a request runs (nested calls count).
  virtual void BeginWaitCursor() {}
  virtual void EndWaitCursor() {}
};
