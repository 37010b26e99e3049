#pragma once
// The table's rows: the view's tile rules (suit, rank, code, wild, flower),
// the hand rows with the drawn tile at place 0 and the concealed tiles from
// place 1, the discard rows, the own hand's sort, locks and click events,
// and the melds laid from a row's end in blocks of four places
// (mj_table_melds.cpp).
//
// The front keeps the row operations the game's view replaces (SortHand,
// TakeTileFromRow, ShiftRowAfterTake, IsSubstituteTile, IsWildTile,
// ResetTable, PlaceMeld, PlaceGang, PlaceAnGangOther); they are defined in
// this room's files and called through the front.
#include <cstdint>

#include "mahjong/mj_table_state.h"

class MjGameBase;
class MjTile;

class MjTableRows {
 public:
  MjTableRows(MjGameBase& view, MjTableState& table) : view_(view), table_(table) {}

  // ---- tiles by the view's rules ----
  int32_t GetTileSuit(TileId id) const;
  int32_t GetTileRank(TileId id) const;
  // The code of the id; a substitute tile has the wild tile's code unless
  // the round keeps its own.
  int32_t GetTileCode(TileId id);
  bool IsFlowerTile(TileId id) const;

  // ---- rows ----
  // The last concealed place of a row, -1 when none.
  int32_t GetLastHandIndex(int32_t view) const;
  int32_t FindTileInRow(int32_t view, TileId id) const;
  void PlaceHandRow(int32_t view);
  bool HasDrawSlotTile(int32_t view) const;
  bool IsRowFaceKnown(int32_t view) const;
  // The concealed tiles of a row lose their faces (id 200).
  void HideRowFaces(int32_t view);
  MjTile* TakeLastDiscard(int32_t chair);
  void ShiftHandIntoDrawSlot(int32_t view);
  MjTile* PopLastDiscard(int32_t view);
  void PlaceDiscardRow(int32_t view);
  int32_t LockNonFlowerTiles();
  void UnlockAllTiles();
  void SetTileClickEvent(MjTile* tile);
  void RefreshHandClickEvents();

  // ---- melds (mj_table_melds.cpp) ----
  void PlaceMeldNext(int32_t kind, const MjMeldBody& body, int32_t restoring);
  void PlaceMeldOpposite(int32_t kind, const MjMeldBody& body, int32_t restoring);
  void PlaceMeldPrevious(int32_t kind, const MjMeldBody& body, int32_t restoring);
  void PlaceMeldOwn(int32_t kind, const MjMeldBody& body, int32_t restoring);
  void PlaceGangNext(const MjMeldBody& body, int32_t restoring);
  void PlaceGangOpposite(const MjMeldBody& body, int32_t restoring);
  void PlaceGangPrevious(const MjMeldBody& body, int32_t restoring);
  void PlaceGangOwn(const MjMeldBody& body, int32_t restoring);
  void PlaceBuGang(int32_t view, const MjMeldBody& body, int32_t restoring);
  void PlaceAnGang(int32_t view, const MjMeldBody& body, int32_t restoring);
  void PlaceAnGangOwn(const MjMeldBody& body, int32_t restoring);
  // The concealed gang of any view, as the front's PlaceAnGangOther lays it.
  void PlaceAnGangInRow(int32_t view, const MjMeldBody& body, int32_t restoring);

 private:
  // The meld placements' shared steps: the first free block of four places
  // from the row's end (its start, or -1) and its number.
  int32_t FindFreeMeldBlock(int32_t view, int32_t places, int32_t& count) const;
  // The block for a meld of n taken tiles; -1 (logged, the tiles back in
  // the pool) when a tile is missing or no block is free.
  int32_t BlockForTiles(int32_t view, MjTile* const* taken, int32_t n, int32_t& count, const char* what);
  // The hand tiles at the last concealed places, taken out of the row (null
  // entries when missing).
  void TakeHandEnd(int32_t view, MjTile** out, int32_t n);
  void LayClaimedMeld(int32_t view, int32_t kind, int32_t start, int32_t count, MjTile* claimed,
                      const MjMeldBody& body, MjTile* const* own, int32_t places);
  void PlaceMeldInRow(int32_t view, int32_t kind, const MjMeldBody& body, int32_t restoring);
  void PlaceGangInRow(int32_t view, const MjMeldBody& body, int32_t restoring);
  void LayMeld(int32_t view, int32_t kind, int32_t start, int32_t count, int32_t claimedAt, MjTile* claimed,
               int32_t giverView, MjTile* const* own, int32_t places);

  MjGameBase& view_;
  MjTableState& table_;
};
