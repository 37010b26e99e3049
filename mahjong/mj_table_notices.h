#pragma once
// What the table does on the server's notifications: the dispatcher hands
// each one to a handler of the front's MjTableView interface (the game's
// view replaces several), defined in mj_table_notices.cpp; this room holds
// the table-side steps the handlers share.
#include <cstdint>

#include "mahjong/mj_table_state.h"

class MjGameBase;

class MjTableNotices {
 public:
  MjTableNotices(MjGameBase& view, MjTableState& table) : view_(view), table_(table) {}

  // A spectator at the table asks to see the own hand: the request board
  // whose buttons answer it, with the hello sound. False (logged) when the
  // user is not at the table.
  bool OpenLookOnRequest(int32_t spectator);
  // The chat line of a look-on answer: who allowed or refused whom.
  void WriteLookOnAnswer(int32_t watched, int32_t spectator, bool allowed);

 private:
  MjGameBase& view_;
  MjTableState& table_;
};
