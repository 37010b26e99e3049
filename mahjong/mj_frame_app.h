#pragma once
// What the mahjong layer needs of the platform application: the narrow set
// of its operations that the game information, the dispatcher and the
// mahjong application base call. The platform application implements them;
// tests give recording fakes. The request connection and the notification
// sink reach the rest of the application through AppServices.
#include <cstdint>
#include <string>

#include "net/player_identity.h"

// The own place is the one identity's (for a spectator the watched chair;
// -1 until known).
class MjFrameApp : public virtual PlayerIdentity {
 public:
  virtual ~MjFrameApp() = default;

  virtual bool IsLookOn() const = 0;
  // Seats per table.
  virtual int GetChairCount() const = 0;
  // The chair of a seated user, -1 when the user holds no seat.
  virtual int GetUserChair(int32_t userId) const = 0;
  // The seated player's nickname (GBK, empty when the seat is free).
  virtual std::string GetSeatName(int chair) const = 0;
  // The extra word (+164) of that user's player record, 0 when not found.
  virtual int32_t GetUserExtra(int32_t userId) const = 0;
  // The round flag: set when a round starts, cleared when its result arrives.
  virtual bool IsEntered() const = 0;

  // Standalone (no hall, no connection) and the restart at the end.
  virtual bool IsStandalone() const = 0;
  virtual void SetRestartFlag() = 0;
  // The platform's information board (text GBK, seconds, icon number, picture name).
  virtual void ShowMessageBoard(const std::string& text, int seconds, int icon, const std::string& picture) = 0;

  // The player's sound switch (true: no effects or voices), as the
  // platform application answers it.
  virtual bool IsSoundOff() const = 0;
  // The platform's sound request: an embedded sound resource and a flag.
  virtual int PlaySound(int soundId, uint32_t flag) = 0;

  // The screen the layout metrics are computed for; small: at most 800 wide.
  virtual int GetScreenWidth() const = 0;
  virtual int GetScreenHeight() const = 0;
  virtual bool IsSmallScreen() const = 0;

  // Start-up and shut-down of the platform application.
  virtual bool InitInstance() = 0;
  virtual int ExitInstance() = 0;
};
