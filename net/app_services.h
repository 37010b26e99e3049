#pragma once
// What the game-server connection and the notification sink need of the
// application: the player's identity and place, the records, the buffers
// replies are kept in, and the hooks that the layers above fill in. The
// application implements it; tests give a recording fake.
#include <cstddef>
#include <cstdint>
#include <string>

#include "net/player_records.h"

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
  // Shows the wait cursor while a request runs (nested calls count).
  virtual void BeginWaitCursor() {}
  virtual void EndWaitCursor() {}
};
