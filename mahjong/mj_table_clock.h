#pragma once
// The table's timing: the countdown clock with its repeating 1000 ms action
// and its default action when time runs out, the turn pointer and the turn
// state that the operations and the handlers share, the own auto-play mode
// with its relays, and the background music and volumes.
//
// The front keeps the clock operations the game's view replaces
// (OnClockTick, AutoPlayStep, PlayBackgroundMusic); they are defined in
// mj_table_clock.cpp.
#include <cstdint>

#include "mahjong/mj_table_state.h"

class MjGameBase;
struct MjRelayHeader;
struct RelayChairWord;

class MjTableClock {
 public:
  MjTableClock(MjGameBase& view, MjTableState& table) : view_(view), table_(table) {}

  // The clock shows and ticks every second; the own auto-play flag goes
  // off (the boards' marks follow the relays only).
  void StartClock();
  void StopClock();
  // The digits' value; 0 without digits.
  int32_t GetClockValue() const;
  // Values below 0 leave the clock as it is.
  void SetClockValue(int32_t n);
  void CountDownClock();
  // The default action when the own clock reaches 0: a claim the server
  // holds is repeated, a choice given up, the drawn tile played or the
  // tile drawn.
  void OnClockExpired();
  // The server says the time for the operation is over: the clock stands at
  // 0 and the default action runs now; the next tick counts as the second
  // at 0, so the action is not run twice.
  void ExpireNow();

  // ---- auto-play ----
  // The auto-play button, a click on the table, a claim or tile click and
  // the default action: asks the server to switch the own auto-play on or
  // off (relays 19840329 and 19840330); the flag changes on the echo.
  // Switching on again is refused for 5 s after it went off, with a line.
  void ToggleAutoPlay();
  // The server's echo of an auto-play relay (229500, sub-ids 19840329 and
  // 19840330, its data the chair word). Only the user seated at that chair
  // may switch it; "off" for the own chair is always taken. 1 when
  // applied, 0 when dropped (logged).
  int OnAutoPlayRelay(const MjRelayHeader& relay, const RelayChairWord& word);
  // The chair's board shows the auto-play mark; for the own chair of a
  // player the flag and the notice follow.
  void OnAutoPlayOn(int32_t chair);
  void OnAutoPlayOff(int32_t chair);
  // Stores the own auto-play flag; the root view loops or stops its
  // auto-play animation to match.
  void SetAutoPlayFlag(int32_t flag);

  // ---- music and volumes ----
  // The music and effects switches of the volume panel, and the sliders'
  // values (0-100) as the volumes.
  void ToggleMusic();
  void ToggleEffects();
  void OnMusicVolume(int value);
  void OnEffectVolume(int value);

  // ---- the turn ----
  int32_t GetTurnPointer() const { return table_.turn.pointerTarget; }
  // The pointer at p at once (a running move stops).
  void SetTurnPointer(int32_t p);
  // The turn passes from one pointer position to another (position 2v is
  // view v; 6 the own seat): the hand turns backwards through the positions
  // between, one every 100 ms; a new move stops the one still running. The
  // own tiles' click events follow when either end is the own seat.
  void MoveTurnPointer(int32_t from, int32_t to);
  // One step of a running move (80001156): the next position of the list.
  void StepTurnPointer();
  // The pending claim kind (MjClaimKind); a change refreshes the own tiles'
  // click events.
  int32_t GetPendingClaim() const { return table_.turn.pendingClaim; }
  void SetPendingClaim(int32_t kind);
  // The turn words cleared; a running pointer move stops.
  void ResetTurnState();
  // The turn of the table record's current chair: the clock's waiting time
  // and the pointer on its seat.
  void BeginTurnState();

 private:
  // The own turn begins with the draw after the claim window closed.
  void DrawAfterClaimWindow();
  // The repeat of a gang the server holds.
  void RepeatHeldGang();
  void StopPointerMove();
  void SendAutoPlayRelay(int32_t subId);
  void SetButtonFace(Button* button, const char* image);
  void ApplyMusicVolume();

  MjGameBase& view_;
  MjTableState& table_;
};
