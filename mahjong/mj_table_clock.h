#pragma once
// The table's timing: the countdown clock with its repeating 1000 ms action
// and its default action when time runs out, the turn pointer and the turn
// state that the operations and the handlers share, the own auto-play mode,
// and the background music and volumes.
//
// The front keeps the clock operations the game's view replaces
// (OnClockTick, AutoPlayStep, PlayBackgroundMusic); OnClockTick is defined
// in mj_table_clock.cpp.
#include <cstdint>

#include "mahjong/mj_table_state.h"

class MjGameBase;

class MjTableClock {
 public:
  MjTableClock(MjGameBase& view, MjTableState& table) : view_(view), table_(table) {}

  // The clock shows and ticks every second; auto-play's mark goes off.
  void StartClock();
  void StopClock();
  int32_t GetClockValue() const;
  // Values below 0 leave the clock as it is.
  void SetClockValue(int32_t n);
  void CountDownClock();
  // The default action when the own clock reaches 0.
  void OnClockExpired();

  // Auto-play on or off; the time it went off is kept.
  void ToggleAutoPlay();
  // Stores the own auto-play flag; the root view loops or stops its
  // auto-play animation to match.
  void SetAutoPlayFlag(int32_t flag);

  // The music and effects switches of the volume panel, and the sliders'
  // values (0-100) as the volumes.
  void ToggleMusic();
  void ToggleEffects();
  void OnMusicVolume(int value);
  void OnEffectVolume(int value);

  int32_t GetTurnPointer() const { return table_.turn.pointerTarget; }
  void SetTurnPointer(int32_t p);
  // The turn passes from one pointer position to another (position 2v is
  // view v; 6 the own seat). For now the pointer goes there at once; the
  // own tiles' click events follow when either end is the own seat.
  void MoveTurnPointer(int32_t from, int32_t to);
  // The pending claim kind (MjClaimKind); a change refreshes the own tiles'
  // click events.
  int32_t GetPendingClaim() const { return table_.turn.pendingClaim; }
  void SetPendingClaim(int32_t kind);
  void ResetTurnState() { table_.turn = MjTurnState{}; }
  // The turn of the table record's current chair: the clock's waiting time
  // and the pointer on its seat.
  void BeginTurnState();

 private:
  MjGameBase& view_;
  MjTableState& table_;
};
