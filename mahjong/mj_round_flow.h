#pragma once
// A round from the start button to the first turn: the start button and
// the ready request, the round's phase, the wall with its four sides and the
// turned-up tile (mj_table_wall.cpp), the start of play, the game-
// information panel with the wild tile and the base stake, the wait for the
// next round, and the rebuild of a running table from the table record
// (mj_table_restore.cpp).
//
// The front keeps the operations of this room the game's view replaces
// (OnStartClicked, ShowStartAfterRound, LayoutGameInfoPanel,
// RestoreDiscards, RestoreFlowers, PlaceInitialHands, EmptyPlaces) and
// ResetAll; they are defined in this room's files.
#include <cstdint>

#include "mahjong/mj_table_state.h"

class MjGameBase;
struct MjTableLists;

class MjRoundFlow {
 public:
  MjRoundFlow(MjGameBase& view, MjTableState& table) : view_(view), table_(table) {}

  void SetPhasePlaying() { table_.phase = 1; }
  void SetPhaseOver() { table_.phase = 0; }
  void SetPhaseWaiting() { table_.phase = 2; }

  // ---- the wall (mj_table_wall.cpp) ----
  // Stacks per wall side for the tile count, and the side in front of a
  // view position: (view + own chair) mod 4.
  void GetWallStackCounts(int32_t out[4]) const;
  int32_t GetWallStacksOfView(int32_t view) const;
  int32_t GetWallStartOfView(int32_t view) const;
  void BuildWall();
  void ShowWall(int32_t flag);
  // The wall laid afresh and shown, the turn state cleared.
  void SetUpWall();
  // Brings the wall in line with the table record: the turned-up tile face
  // up, the tiles drawn at the tail and at the head taken away.
  void SyncWall();

  // ---- dice and deal ----
  // The dice of the table record (standalone outside the replay viewer: a
  // fresh roll, written to the chat), two or four of them tumbling one pair
  // a second; 80001108 follows with the number of pairs.
  void RollDice();
  // 80001108: the last pair hidden, the deal begins.
  void OnDiceDone(int32_t pairs);
  // The wall brought in line, the hands laid, and one seat shown every
  // 500 ms from the banker in play order (80001109), then 80001110.
  void StartDeal();
  // 80001109: a seat's hand shown.
  void DealToView(int32_t view);

  // ---- thrown tiles and discards ----
  bool HasThrownTile(int32_t view) const;
  // The thrown tile becomes the next discard of its view, placed.
  void MoveThrownToDiscards(int32_t view);
  // The concealed ids in use of places 0 to 13 (the list set to -1 first);
  // their number.
  int32_t GetHandTileIds(int32_t view, TileId* out) const;

  // ---- start of play ----
  // Claim buttons laid out, disabled and shown; on the own turn the flower
  // check and the self-draw offers.
  void PrepareFirstTurn();
  void ShowBankerDice();
  // Made on first use; shown fading in, or hidden.
  void ShowGameInfoPanel(int32_t flag);

  // ---- the rebuild of a running table (mj_table_restore.cpp) ----
  // The lists of the table record, checked; false (logged) when they
  // cannot be used.
  bool ReadTableLists(MjTableLists& out, const char* who);
  void RestoreThrownTile();
  void BuildHandRows();
  void RestoreMelds();

 private:
  MjGameBase& view_;
  MjTableState& table_;
};
