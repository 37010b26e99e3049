#pragma once
// How the own player acts on the table: the request senders, which fill one
// mahjong request from the table's state and hand it to the mahjong
// connection, and the player operations (OPE_*), which run one action from
// the click or the clock's default action to the server's reply and then
// change the table. The draw replies that travel with delayed events are
// kept here.
//
// The front keeps the operations of this room that the game's view
// replaces (CheckSelfDrawOptions); their bodies belong in
// mj_player_actions.cpp.
#include <cstddef>
#include <cstdint>

#include "mahjong/mj_table_state.h"

class MjGameBase;

class MjPlayerActions {
 public:
  MjPlayerActions(MjGameBase& view, MjTableState& table) : view_(view), table_(table) {}

  // The table relay 229510; 10100 when there is no connection.
  int32_t SendRelay(int32_t subId, int32_t length, const uint8_t* data, int wait);

  // The own turn begins with a tile to discard (nothing yet).
  void OnMustDiscard() {}
  // The hu offer on the own draw from the start data's flags (nothing yet).
  void CheckSelfDrawHu(int32_t flags) {}

  // A draw reply that travels with a delayed event: the view keeps the copy
  // and the event carries its index, so a dropped event loses nothing and
  // leaks nothing. -1 when every slot is taken.
  int32_t KeepDrawReply(const uint8_t* reply, size_t length);
  // Hands the kept reply out (false for an index that holds none) and frees
  // its slot.
  bool TakeDrawReply(intptr_t index, uint8_t out[kMjDrawReplySize]);

 private:
  MjGameBase& view_;
  MjTableState& table_;
};
