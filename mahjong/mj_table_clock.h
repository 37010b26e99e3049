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

  int32_t GetTurnPointer() const { return table_.turn.pointerTarget; }
  void SetTurnPointer(int32_t p);
  void ResetTurnState() { table_.turn = MjTurnState{}; }
  // The turn of the table record's current chair: the clock's waiting time
  // and the pointer on its seat.
  void BeginTurnState();

 private:
  MjGameBase& view_;
  MjTableState& table_;
};
