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
#include <string>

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

  // ---- tile lists of 32 entries, -1 for an empty one ----
  static void ClearTileList(TileId* list);
  static int32_t CountTileList(const TileId* list);
  // Every entry equal to id becomes -1.
  static void RemoveTileFromList(TileId* list, TileId id);
  // The claim tests over a list with the round's wild tiles and the view's
  // rule word: 1 when the claim is possible, the candidates in out.
  int32_t FindPengOptions(const TileId* list, TileId tile, TileId* out);
  int32_t FindGangOptions(const TileId* list, TileId tile, TileId* out);
  int32_t FindChiOptions(const TileId* list, TileId tile, TileId* out);
  // Appends to out, in row order, the id of every tile of the own row (hand
  // and melds) of the same suit and rank as id, id itself left out; the
  // number of entries out then holds.
  int32_t FindSameTilesInRow(TileId id, TileId* out);

  // ---- rows ----
  // The last concealed place of a row, -1 when none.
  int32_t GetLastHandIndex(int32_t view) const;
  int32_t FindTileInRow(int32_t view, TileId id) const;
  void PlaceHandRow(int32_t view);
  // The tile becomes view's thrown tile, face and id as the caller set them.
  void LayThrownTile(int32_t view, MjTile* tile);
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

  // ---- choosing among the own concealed tiles ----
  // Only the chi option's candidates stay clickable.
  void UnlockChiCandidates();
  // Only the tiles of codes held four times stay clickable.
  void UnlockAnGangCandidates();
  // The number of codes the own row holds four times (melds other than a
  // peng left out); with exactly one, its first concealed tile is selected.
  int32_t CountAnGangOptions();
  bool HasLockedTiles();
  // The selected tiles' ids (the list cleared first); their number.
  int32_t GetSelectedTileIds(TileId* out);
  int32_t CountFlowersInHand();
  // The place of the first flower, 0 when there is none.
  int32_t FindFirstFlowerInHand();

  // ---- the rows laid open at game over ----
  // Writes the list's ids (skipping -1) into the row's tiles from place
  // `from` on, up to the melds; the number written.
  int32_t SetRowTileIds(int32_t view, int32_t from, const TileId* list);
  // The hand from place 1, sorted and laid open; its size.
  int32_t RevealHand(int32_t view, const TileId* list);
  // The same from place 0.
  int32_t RevealHandFromStart(int32_t view, const TileId* list);
  // From place 0 with the winning tile kept first.
  int32_t RevealHandWithTile(int32_t view, TileId tile, const TileId* list);
  // The winning tile laid open at place 0 (a free tile when the place is
  // empty); null when none is free.
  MjTile* ShowWinningTile(int32_t view, TileId tile);

  // ---- sounds (mj_table_rows_voices.cpp) ----
  // Nothing while the application's sound is off.
  void PlayEffect(const char* name);
  // "male_%d.wav" or "female_%d.wav" by the seat's gender and the tile's
  // code, at the effect volume.
  void PlayTileVoice(int32_t view, TileId id);
  void PlayActionVoice(int32_t view, const char* action);
  // The voice file of a view's seat: the gender's prefix, "_", the part and
  // ".wav"; empty when it would not fit the engine's 259 characters.
  std::string VoiceFileName(int32_t view, const std::string& part);
  // The win picture at the view's anchor with fifty particles and "SndWin".
  void ShowHuEffect(int32_t view);

  // ---- melds (mj_table_melds.cpp) ----
  // The claimed tile's place in its block by the giver's view (the
  // front's ClaimedTilePlace).
  static int32_t ClaimedPlace(int32_t view, int32_t giverView);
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
  // The meld placements' shared steps, each checked before a tile moves:
  // the first free block of four places from the row's end once the last
  // `vacated` concealed places have left the hand (its start, or -1, and
  // the number of blocks before it), logged when there is none.
  int32_t FindFreeMeldBlock(int32_t view, int32_t places, int32_t vacated, int32_t& count) const;
  int32_t CheckMeldBlock(int32_t view, int32_t places, int32_t vacated, int32_t& count, const char* what) const;
  // Whether the n last concealed places hold tiles, the lowest at `lowest`
  // or above (a hidden hand of fewer tiles gives no meld).
  bool HasHandEnd(int32_t view, int32_t n, int32_t lowest) const;
  // Whether the view's row holds these n different ids.
  bool HasRowTiles(int32_t view, const TileId* ids, int32_t n) const;
  bool HasLastDiscard(int32_t chair) const;
  // The hand tiles at the last concealed places, taken out of the row.
  void TakeHandEnd(int32_t view, MjTile** out, int32_t n);
  // The claimed tile's place in its block by the giver's view.
  // Places first..last laid open (state 7); every tile from place 0 or 1
  // (as first) face up.
  void LayOpen(int32_t view, int32_t first, int32_t last);
  template <typename F>
  void ForOwnConcealed(F&& f);
  void CountOwnCodes(int32_t* counts);
  void LayClaimedMeld(int32_t view, int32_t kind, int32_t start, int32_t count, MjTile* claimed,
                      const MjMeldBody& body, MjTile* const* own, int32_t places);
  void PlaceMeldInRow(int32_t view, int32_t kind, const MjMeldBody& body, int32_t restoring);
  void PlaceGangInRow(int32_t view, const MjMeldBody& body, int32_t restoring);
  void LayMeld(int32_t view, int32_t kind, int32_t start, int32_t count, int32_t claimedAt, MjTile* claimed,
               int32_t giverView, MjTile* const* own, int32_t places);

  MjGameBase& view_;
  MjTableState& table_;
};
