// The table view's rows: the hands with the drawn tile at place 0, the
// discards; the tile rules of the view (suit, rank, code, wild, flower) and
// the own hand's sort, locks and click events.
#include "mahjong/mj_table_rows.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/core/engine_log.h"
#include "mahjong/mj_game_base.h"
#include "mahjong/mj_game_info.h"

namespace {

bool ValidView(int32_t view) { return MjTableState::ValidView(view); }

}  // namespace

// ---- tiles by the view's rules ----------------------------------------------

int32_t MjTableRows::GetTileSuit(TileId id) const {
  // The suits are id ranges: 36 ids for each of the first three, 28 for the fourth, 8 for each of
  // the last two. An id past the set gives -1, a negative id gives 0.
  if (id < 0) return 0;
  if (id < 36) return 0;
  if (id < 72) return 1;
  if (id < 108) return 2;
  if (id < 136) return 3;
  if (id < 144) return 4;
  if (id < 152) return 5;
  return -1;
}

int32_t MjTableRows::GetTileRank(TileId id) const {
  if (id < 0) return 0;
  // Copies of a tile lie 9 ids apart within a suit: ids 4, 13, 22 and 31 all have rank 5. In the
  // fourth suit they lie 7 apart: ids 110 and 117 both have rank 3.
  if (id < 108) return id % 9 + 1;
  if (id < 136) return (id - 108) % 7 + 1;
  if (id < 144) return id - 135;
  if (id < 152) return id - 143;
  return 0;
}

int32_t MjTableRows::GetTileCode(TileId id) {
  MjGameInfoBase* info = table_.info;
  // The code is suit times ten plus rank: id 40 is suit 1, rank 5, code 15. A substitute tile
  // takes the code of wild tile A unless the info lets it keep its own, so it sorts and counts as
  // that tile. An id past the set gives -10, which is why users of the code as an index check its
  // range.
  TileId of = id;
  if (view_.IsSubstituteTile(id) && info && !info->IsSubstituteOwnCode()) of = info->GetWildTileA();
  return GetTileSuit(of) * 10 + GetTileRank(of);
}

bool MjTableRows::IsFlowerTile(TileId id) const {
  MjGameInfoBase* info = table_.info;
  // Without table info the flower rule is still asked, with no wild tiles; the wild and substitute
  // tests below answer false instead.
  const TileId a = info ? info->GetWildTileA() : kNoTile, b = info ? info->GetWildTileB() : kNoTile;
  return MjIsFlowerTile(id, a, b, view_.GetRuleFlags()) != 0;
}

bool MjGameBase::IsWildTile(TileId id) {
  if (!table_.info) return false;
  return MjIsWildTile(id, table_.info->GetWildTileA(), table_.info->GetWildTileB(), GetRuleFlags()) != 0;
}

bool MjGameBase::IsSubstituteTile(TileId id) {
  if (!table_.info) return false;
  return MjIsSubstituteTile(id, table_.info->GetWildTileA(), table_.info->GetWildTileB(), GetRuleFlags()) != 0;
}

// ---- the table --------------------------------------------------------------

void MjGameBase::ResetTable() {
  // The boards lose the last round's marks and the clock's tick stops; the rows,
  // the thrown tiles and the discards are emptied, their tiles back in the
  // pool. The wall stays: a round starting now deals from it.
  for (MjPlayerBoard* b : table_.boards)
    if (b) b->ResetMarks();
  // The handle is set to 0 after the stop, so a later reset doesn't stop the same action twice.
  if (table_.clockAction) StopAction(table_.clockAction);
  table_.clockAction = 0;
  for (MjTile* t : table_.pool) {
    if (!t || t->state == TILE_FREE || t->state == TILE_WALL) continue;
    t->ResetState();
    t->PlaceByState();
  }
  // The tiles are back in the pool and may be handed out again, so no place may keep pointing at
  // them.
  for (auto& row : table_.hands) row.fill(nullptr);
  table_.thrown.fill(nullptr);
  for (auto& row : table_.discards) row.fill(nullptr);
  clock_.ResetTurnState();
  for (MjClaimOption& c : table_.claims) c.Clear();
}

// ---- rows ---------------------------------------------------------------------

int32_t MjTableRows::GetLastHandIndex(int32_t view) const {
  // Searches from the far end for the last concealed tile in use, so open melds behind the hand
  // don't count. The result is 0 when just the drawn tile is left and -1 when there is none.
  if (!ValidView(view)) return -1;
  for (int32_t i = kMjLastRowPlace; i >= 0; --i) {
    const MjTile* t = table_.HandPlace(view, i);
    if (t && t->inUse && t->concealed) return i;
  }
  return -1;
}

// Compares exact ids, not codes, and also looks at meld tiles. A caller that needs a concealed
// tile must test that itself, as TakeTileFromRow does.
int32_t MjTableRows::FindTileInRow(int32_t view, TileId id) const {
  if (!ValidView(view)) return -1;
  for (int32_t i = kMjLastRowPlace; i >= 0; --i) {
    const MjTile* t = table_.HandPlace(view, i);
    if (t && t->inUse && t->tileId == id) return i;
  }
  return -1;
}

bool MjTableRows::HasDrawSlotTile(int32_t view) const {
  if (!ValidView(view)) return false;
  const MjTile* t = table_.HandPlace(view, 0);
  return t && t->inUse;
}

// The tile at place 1 speaks for the whole row. An empty place 1 counts as unknown, so
// PlaceDrawnTile then lays the drawn tile face down.
bool MjTableRows::IsRowFaceKnown(int32_t view) const {
  if (!ValidView(view)) return false;
  const MjTile* t = table_.HandPlace(view, 1);
  return t && t->tileId != kHiddenTile;
}

// The caller passes a valid view and a tile already taken out of its row; neither is checked here.
// The fields are set before PlaceByState, which positions the tile from its state.
void MjTableRows::LayThrownTile(int32_t view, MjTile* t) {
  t->inUse = 1;
  t->concealed = 0;
  t->locked = t->selected = t->hovered = 0;
  t->view = view;
  t->depth = kMjThrownDepth;
  t->state = TILE_THROWN;
  table_.ThrownPlace(view) = t;
  t->PlaceByState();
}

void MjTableRows::PlaceHandRow(int32_t view) {
  if (!ValidView(view)) return;
  for (int32_t i = 0; i <= kMjLastRowPlace; ++i)
    if (MjTile* t = table_.HandPlace(view, i)) t->PlaceByState();
  // Tiles may have changed places, and the click event depends on whether a drawn tile is present,
  // so the own row is bound anew.
  if (view == kMjOwnView) RefreshHandClickEvents();
}

void MjTableRows::HideRowFaces(int32_t view) {
  if (!ValidView(view)) return;
  for (MjTile* t : table_.hands[static_cast<size_t>(view)])
    if (t && t->concealed) {
      t->tileId = kHiddenTile;
      t->faceUp = 0;
    }
}

MjTile* MjGameBase::TakeTileFromRow(int32_t view, TileId id) {
  // The first search may also hit a meld tile, so the loop below looks again among concealed
  // tiles. When several tiles share the hidden id, the highest place is taken and the drawn tile
  // comes last.
  if (!ValidView(view) || rows_.FindTileInRow(view, id) < 0) return nullptr;
  for (int32_t i = kMjLastHandPlace; i >= 0; --i) {
    MjTile* t = table_.HandPlace(view, i);
    if (!t || !t->concealed || t->tileId != id) continue;
    table_.HandPlace(view, i) = nullptr;
    // The drawn tile lies apart from the hand, so taking it leaves no gap to close.
    if (i == 0) return t;
    // The concealed tiles above close the gap.
    int32_t j = i;
    // With concealed tiles at places 1 to 13, taking place 5 moves 6 to 13 down to 5 to 12 and
    // leaves 13 empty. The move stops at a gap or an open tile, so melds keep their places.
    while (j + 1 <= kMjLastHandPlace) {
      MjTile* above = table_.HandPlace(view, j + 1);
      if (!above || !above->concealed) break;
      above->rowPlace = j;
      table_.HandPlace(view, j) = above;
      table_.HandPlace(view, j + 1) = nullptr;
      ++j;
    }
    return t;
  }
  return nullptr;
}

// Takes the tile from the thrown place, not from the discard row. It comes back in row state but
// lies in no row yet; the caller has to give it a place.
MjTile* MjTableRows::TakeLastDiscard(int32_t chair) {
  const int32_t view = view_.ChairToView(chair);
  if (!ValidView(view)) return nullptr;
  MjTile* t = table_.ThrownPlace(view);
  if (!t) return nullptr;
  table_.ThrownPlace(view) = nullptr;
  t->faceUp = 1;
  t->inUse = 1;
  t->state = TILE_ROW;
  return t;
}

// Moves the drawn tile from place 0 into the hand, which SortHand keeps in falling code order with
// wild tiles at the end. The move needs a free place right after the last concealed tile, such as
// the one TakeTileFromRow leaves; without it the drawn tile stays at place 0.
void MjGameBase::ShiftRowAfterTake(int32_t view) {
  if (!ValidView(view)) return;
  MjTile* drawn = table_.HandPlace(view, 0);
  if (!drawn || !drawn->inUse) return;
  const TileId id = drawn->tileId;
  const int32_t b = rows_.GetLastHandIndex(view);
  const bool wildToEnd = IsWildTile(id) && !(table_.info && table_.info->IsWildSortedInPlace());
  if (wildToEnd || b < 0) {
    const int32_t to = b + 1;
    if (to < 1 || to > kMjLastRowPlace || table_.HandPlace(view, to)) return;
    table_.HandPlace(view, 0) = nullptr;
    drawn->rowPlace = to;
    table_.HandPlace(view, to) = drawn;
    return;
  }
  const int32_t d = rows_.GetTileCode(id);
  int32_t at = 0;
  for (int32_t i = b; i >= 1; --i) {
    MjTile* t = table_.HandPlace(view, i);
    if (!t) continue;
    // Wild tiles and lower codes are passed over, so the search stops at the last tile whose code
    // is at least the drawn one's. With codes 25, 17, 12 at places 1 to 3 and a drawn 15, it stops
    // at place 2; the 12 moves to 4 and the drawn tile takes 3. If no tile stops it, the drawn
    // tile goes to place 1.
    if (IsWildTile(t->tileId) || rows_.GetTileCode(t->tileId) < d) continue;
    at = i;
    break;
  }
  if (b + 1 > kMjLastRowPlace || table_.HandPlace(view, b + 1)) return;  // a meld lies right after the hand
  // Runs from the far end down, so a tile is moved on before its place is overwritten.
  for (int32_t i = b; i > at; --i) {
    MjTile* t = table_.HandPlace(view, i);
    table_.HandPlace(view, i + 1) = t;
    if (t) t->rowPlace = i + 1;
  }
  table_.HandPlace(view, 0) = nullptr;
  drawn->rowPlace = at + 1;
  table_.HandPlace(view, at + 1) = drawn;
}

// Moves the concealed tiles one place down so that the first becomes the drawn tile: places 1 to
// 13 become 0 to 12. An occupied place 0 leaves the row unchanged.
void MjTableRows::ShiftHandIntoDrawSlot(int32_t view) {
  if (!ValidView(view) || table_.HandPlace(view, 0)) return;
  int32_t i = 1;
  for (; i <= kMjLastRowPlace; ++i) {
    MjTile* t = table_.HandPlace(view, i);
    if (!t || !t->concealed) break;
    t->rowPlace = i - 1;
    table_.HandPlace(view, i - 1) = t;
  }
  // Clears the place the last moved tile came from. When place 1 held no concealed tile, nothing
  // has moved and nothing is cleared.
  if (i - 1 >= 1) table_.HandPlace(view, i - 1) = nullptr;
  if (view == kMjOwnView) LockNonFlowerTiles();
}

// The tile leaves the row but keeps its discard state; the caller sets the new state and place.
MjTile* MjTableRows::PopLastDiscard(int32_t view) {
  if (!ValidView(view)) return nullptr;
  for (int32_t i = kMjDiscardPlaces - 1; i >= 0; --i) {
    MjTile* t = table_.DiscardPlace(view, i);
    if (!t || !t->inUse) continue;
    table_.DiscardPlace(view, i) = nullptr;
    return t;
  }
  return nullptr;
}

void MjTableRows::PlaceDiscardRow(int32_t view) {
  if (!ValidView(view)) return;
  for (int32_t i = 0; i < kMjDiscardPlaces; ++i)
    if (MjTile* t = table_.DiscardPlace(view, i)) t->PlaceByState();
}

// Flowers are counted first, because the locks change just when the hand holds one: then the
// flowers can be clicked and the other concealed tiles can't. Without a flower, existing locks and
// the claim buttons stay as they are.
int32_t MjTableRows::LockNonFlowerTiles() {
  int32_t flowers = 0;
  for (int32_t i = 0; i <= kMjLastRowPlace; ++i) {
    const MjTile* t = table_.HandPlace(kMjOwnView, i);
    if (t && t->inUse && t->concealed && IsFlowerTile(t->tileId)) ++flowers;
  }
  if (!flowers) return 0;
  for (int32_t i = 0; i <= kMjLastRowPlace; ++i) {
    MjTile* t = table_.HandPlace(kMjOwnView, i);
    if (!t || !t->inUse || !t->concealed) continue;
    t->locked = IsFlowerTile(t->tileId) ? 0 : 1;
    t->selected = 0;
  }
  view_.TableInput().EnableClaimButtons(0);
  return flowers;
}

void MjTableRows::UnlockAllTiles() {
  for (int32_t i = 0; i <= kMjLastRowPlace; ++i)
    if (MjTile* t = table_.HandPlace(kMjOwnView, i)) t->locked = t->selected = 0;
}

void MjGameBase::SortHand(int32_t view, int32_t first, int32_t last) {
  // An empty range or a single place needs no sorting, so GetLastHandIndex can be passed on even
  // when it gives -1.
  if (!ValidView(view) || first < 0 || last > kMjLastRowPlace || first >= last) return;
  const bool wildLast = !(table_.info && table_.info->IsWildSortedInPlace());
  // What belongs to the id moves with it: its wild mark, and whether it
  // may be clicked or is chosen.
  struct Entry {
    int32_t key;
    TileId id;
    int32_t wildMark, locked, selected;
  };
  std::vector<Entry> entries;
  int32_t wildKey = 0;
  for (int32_t i = first; i <= last; ++i) {
    const MjTile* t = table_.HandPlace(view, i);
    if (!t) continue;
    // Wild tiles get the keys -1, -2 and so on, which puts them behind the real codes in the order
    // they were found. Codes 12, wild, 25, wild become 25, 12, wild, wild.
    const int32_t key = wildLast && IsWildTile(t->tileId) ? --wildKey : rows_.GetTileCode(t->tileId);
    entries.push_back({key, t->tileId, t->wildMark, t->locked, t->selected});
  }
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key > b.key; });
  size_t next = 0;
  // The tiles stay at their places and take over the sorted ids, so rowPlace and the row's
  // pointers remain right. Empty places are skipped as in the first loop, which keeps entries and
  // tiles in step.
  for (int32_t i = first; i <= last && next < entries.size(); ++i) {
    MjTile* t = table_.HandPlace(view, i);
    if (!t) continue;
    t->tileId = entries[next].id;
    t->wildMark = entries[next].wildMark;
    t->locked = entries[next].locked;
    t->selected = entries[next].selected;
    ++next;
  }
}

void MjTableRows::SetTileClickEvent(MjTile* tile) {
  if (!tile) return;
  int32_t event = MJ_EV_TILE_CLICK_NONE;
  // Away from the own turn position a click does nothing. At it, the pending claim decides what a
  // click means; with no such claim, the hand reacts when a tile lies at place 0.
  if (table_.turn.pointerTarget == kMjOwnTurnPosition) {
    switch (table_.turn.pendingClaim) {
      case MJ_OPTION_CHI:
        event = MJ_EV_TILE_CLICK_CHI;
        break;
      case MJ_OPTION_PENG:
        event = MJ_EV_TILE_CLICK_IDLE;
        break;
      case MJ_OPTION_GANG:
        event = MJ_EV_TILE_CLICK_GANG;
        break;
      default:
        event = HasDrawSlotTile(kMjOwnView) ? MJ_EV_TILE_CLICK_TURN : MJ_EV_TILE_CLICK_NONE;
        break;
    }
  }
  tile->BindClick(event);
}

void MjTableRows::RefreshHandClickEvents() {
  if (view_.IsSpectator()) return;
  for (int32_t i = view_.GetRowSize() - 1; i >= 0; --i) {
    // The row size comes from the view and may reach past the places kept here.
    if (i > kMjLastRowPlace) continue;
    MjTile* t = table_.HandPlace(kMjOwnView, i);
    if (t && t->concealed && t->inUse) SetTileClickEvent(t);
  }
}

// ---- tile lists and claim options ----------------------------------------------

void MjTableRows::ClearTileList(TileId* list) {
  for (int32_t k = 0; k < kTileListSize; ++k) list[k] = kNoTile;
}

int32_t MjTableRows::CountTileList(const TileId* list) {
  int32_t n = 0;
  for (int32_t k = 0; k < kTileListSize; ++k)
    if (list[k] != kNoTile) ++n;
  return n;
}

void MjTableRows::RemoveTileFromList(TileId* list, TileId id) {
  // The entry is blanked and later ones don't move up. CountTileList and SetRowTileIds pass over
  // such holes, so lists needn't be packed.
  for (int32_t k = 0; k < kTileListSize; ++k)
    if (list[k] == id) list[k] = kNoTile;
}

namespace {

using MjOptionTest = int32_t (*)(const TileId*, int32_t, TileId, TileId, TileId, int32_t, TileId*);

int32_t FindOptions(MjTableState& table, int32_t flags, MjOptionTest test, int32_t bit, const TileId* list,
                           TileId tile, TileId* out) {
  const TileId a = table.info ? table.info->GetWildTileA() : kNoTile;
  const TileId b = table.info ? table.info->GetWildTileB() : kNoTile;
  // The test fills the output list and returns a set of bits, of which the one asked for decides
  // the answer.
  return (test(list, kTileListSize, tile, a, b, flags, out) & bit) ? 1 : 0;
}

}  // namespace

int32_t MjTableRows::FindPengOptions(const TileId* list, TileId tile, TileId* out) {
  return FindOptions(table_, view_.GetRuleFlags(), MjPengOptions, MJ_CAN_PENG, list, tile, out);
}

int32_t MjTableRows::FindGangOptions(const TileId* list, TileId tile, TileId* out) {
  return FindOptions(table_, view_.GetRuleFlags(), MjGangOptions, MJ_CAN_GANG, list, tile, out);
}

int32_t MjTableRows::FindChiOptions(const TileId* list, TileId tile, TileId* out) {
  return FindOptions(table_, view_.GetRuleFlags(), MjChiOptions, MJ_CAN_CHI, list, tile, out);
}

int32_t MjTableRows::FindSameTilesInRow(TileId id, TileId* out) {
  // The tiles are added behind what the list already holds, so the caller must have cleared it or
  // filled it from the front. The returned number includes those earlier entries.
  int32_t at = 0;
  while (at < kTileListSize && out[at] != kNoTile) ++at;
  // Suit and rank are compared directly instead of the code, so a substitute tile isn't matched as
  // the wild tile it stands for. Meld tiles count as well, and the given id itself is left out.
  const int32_t suit = GetTileSuit(id), rank = GetTileRank(id);
  for (int32_t i = 0; i <= kMjLastRowPlace && at < kTileListSize; ++i) {
    const MjTile* t = table_.HandPlace(kMjOwnView, i);
    if (!t || !t->inUse || t->tileId == id) continue;
    if (GetTileSuit(t->tileId) == suit && GetTileRank(t->tileId) == rank) out[at++] = t->tileId;
  }
  return at;
}

// ---- the drawn tile and the revealed rows ---------------------------------------

MjTile* MjGameBase::PlaceDrawnTile(int32_t view, int32_t wallIndex, TileId id) {
  if (!ValidView(view) || wallIndex < 0 || wallIndex >= kMjWallPlaces) return nullptr;
  MjTile* t = table_.WallPlace(wallIndex);
  if (!t) return nullptr;
  if (table_.HandPlace(view, 0)) {
    WriteRunLog("MjGameBase: view %d already holds a drawn tile; wall place %d stays", view, wallIndex);
    return nullptr;
  }
  // The row's own faces decide whether the new tile is shown. In a hidden row the given id is
  // dropped and the hidden id written instead.
  const bool known = rows_.IsRowFaceKnown(view);
  // The wall lets go of the tile only after the checks above, so a refused draw leaves the wall
  // unchanged.
  table_.WallPlace(wallIndex) = nullptr;
  t->inUse = 1;
  t->concealed = 1;
  t->view = view;
  t->rowPlace = 0;
  t->rowCount = GetHandSize();
  t->state = TILE_ROW;
  t->meldKind = 0;
  t->locked = t->selected = t->hovered = 0;
  t->facing = OppositeView(view);
  t->tileId = known ? id : kHiddenTile;
  t->faceUp = known ? 1 : 0;
  table_.HandPlace(view, 0) = t;
  t->PlaceByState();
  return t;
}

int32_t MjTableRows::SetRowTileIds(int32_t view, int32_t from, const TileId* list) {
  if (!ValidView(view) || from < 0) return 0;
  int32_t written = 0, next = 0;
  for (int32_t i = from; i < view_.GetRowSize() && i <= kMjLastRowPlace; ++i) {
    while (next < kTileListSize && list[next] == kNoTile) ++next;
    if (next >= kTileListSize) break;
    MjTile* t = table_.HandPlace(view, i);
    // An empty place uses up no id; the next tile in the row gets it.
    if (!t) continue;
    // A list longer than the hand stops at the melds.
    if (!t->concealed && t->meldKind != 0) break;
    t->tileId = list[next++];
    ++written;
  }
  return written;
}

void MjTableRows::LayOpen(int32_t view, int32_t first, int32_t last) {
  for (int32_t i = 0; i <= kMjLastRowPlace && i < view_.GetRowSize(); ++i) {
    MjTile* t = table_.HandPlace(view, i);
    // With first at 1 the drawn tile's place is left untouched. Tiles behind last, such as the
    // melds, are just turned face up and keep their state.
    if (!t || i < (first == 0 ? 0 : 1)) continue;
    t->faceUp = 1;
    if (i < first || i > last) continue;
    t->inUse = 1;
    // An opened tile is no longer part of the concealed hand, so GetLastHandIndex and the own-hand
    // helpers below pass over it.
    t->concealed = 0;
    t->locked = t->selected = t->hovered = 0;
    t->facing = view_.OppositeView(view);
    t->state = TILE_SINGLE;
    t->rowPlace = i;
    t->rowCount = view_.GetHandSize();
  }
}

int32_t MjTableRows::RevealHand(int32_t view, const TileId* list) {
  // Writing starts at place 1, so n ids cover places 1 to n in a row without gaps. The sort needs
  // the ids in place, and the tiles are opened after it.
  const int32_t n = SetRowTileIds(view, 1, list);
  if (n == 0) return 0;
  view_.SortHand(view, 1, n);
  LayOpen(view, 1, n);
  return n;
}

int32_t MjTableRows::RevealHandFromStart(int32_t view, const TileId* list) {
  const int32_t n = SetRowTileIds(view, 0, list);
  if (n == 0) return 0;
  // Starting at place 0, n ids cover places 0 to n - 1, which takes a tile at place 0 and no gaps.
  view_.SortHand(view, 0, n - 1);
  LayOpen(view, 0, n - 1);
  return n;
}

int32_t MjTableRows::RevealHandWithTile(int32_t view, TileId tile, const TileId* list) {
  const int32_t n = SetRowTileIds(view, 0, list);
  if (n == 0) return 0;
  const int32_t at = FindTileInRow(view, tile);
  MjTile* first = table_.HandPlace(view, 0);
  // A match at n or beyond lies outside the ids just written, for instance in a meld, and isn't
  // moved to the front. The whole hand is then sorted, place 0 included.
  if (at >= 0 && at < n && first) {
    // The winning tile stays first.
    MjTile* found = table_.HandPlace(view, at);
    std::swap(found->tileId, first->tileId);
    view_.SortHand(view, 1, n - 1);
  } else {
    view_.SortHand(view, 0, n - 1);
  }
  LayOpen(view, 0, n - 1);
  return n;
}

MjTile* MjTableRows::ShowWinningTile(int32_t view, TileId tile) {
  if (!ValidView(view)) return nullptr;
  MjTile* t = table_.HandPlace(view, 0);
  if (!t) {
    // An empty place 0 is filled from the pool; a tile already there is reused and takes the new
    // id. The tile isn't positioned here, which is left to the caller.
    t = table_.FindFreeTile();
    if (!t) return nullptr;
    t->ResetState();
    table_.HandPlace(view, 0) = t;
  }
  t->tileId = tile;
  t->inUse = 1;
  t->faceUp = 1;
  t->concealed = 0;
  t->view = view;
  t->state = TILE_SINGLE;
  t->facing = view_.OppositeView(view);
  t->rowPlace = 0;
  t->rowCount = view_.GetHandSize();
  return t;
}

// ---- choosing among the own tiles ------------------------------------------------

template <typename F>
void MjTableRows::ForOwnConcealed(F&& f) {
  // Walks the own tiles in rising place order, the drawn tile first. The helpers below rely on
  // that order where they pick the first match.
  for (int32_t i = 0; i <= kMjLastRowPlace; ++i) {
    MjTile* t = table_.HandPlace(kMjOwnView, i);
    if (t && t->inUse && t->concealed) f(*t, i);
  }
}

void MjTableRows::UnlockChiCandidates() {
  const MjClaimOption& chi = table_.ClaimOption(MJ_OPTION_CHI);
  // The count is held within the candidate array before it bounds the loop. With no candidates the
  // whole concealed hand ends up locked.
  const int32_t n = std::clamp(chi.candidateCount, 0, kMjMaxCandidates);
  ForOwnConcealed([&](MjTile& t, int32_t) {
    t.locked = 1;
    for (int32_t k = 0; k < n; ++k)
      if (chi.candidates[k] == t.tileId) t.locked = 0;
  });
}

void MjTableRows::CountOwnCodes(int32_t* counts) {
  for (int32_t k = 0; k < kCodeCount; ++k) counts[k] = 0;
  for (int32_t i = 0; i <= kMjLastRowPlace; ++i) {
    const MjTile* t = table_.HandPlace(kMjOwnView, i);
    // Gang and chi tiles are left out, as they can't become part of another gang. Peng tiles do
    // count: three in a peng and the fourth in the hand make 4.
    if (!t || !t->inUse || t->meldKind == MJ_OPTION_GANG || t->meldKind == MJ_OPTION_CHI) continue;
    const int32_t code = GetTileCode(t->tileId);
    if (code >= 0 && code < kCodeCount) ++counts[code];
  }
}

void MjTableRows::UnlockAnGangCandidates() {
  int32_t counts[kCodeCount];
  CountOwnCodes(counts);
  ForOwnConcealed([&](MjTile& t, int32_t) {
    const int32_t code = GetTileCode(t.tileId);
    // Locks are set on concealed tiles alone, so with a peng on the table just the fourth tile in
    // the hand can be clicked.
    t.locked = code >= 0 && code < kCodeCount && counts[code] == 4 ? 0 : 1;
  });
}

int32_t MjTableRows::CountAnGangOptions() {
  int32_t counts[kCodeCount];
  CountOwnCodes(counts);
  int32_t n = 0, only = -1;
  for (int32_t code = 0; code < kCodeCount; ++code)
    if (counts[code] == 4) {
      ++n;
      only = code;
    }
  // With a single possible gang there is nothing to choose, so its first concealed tile is
  // selected at once. With several, the number is returned and no tile is marked.
  if (n != 1) return n;
  bool marked = false;
  ForOwnConcealed([&](MjTile& t, int32_t) {
    if (!marked && GetTileCode(t.tileId) == only) {
      t.selected = 1;
      marked = true;
    }
  });
  return n;
}

bool MjTableRows::HasLockedTiles() {
  bool locked = false;
  ForOwnConcealed([&](MjTile& t, int32_t) { locked = locked || t.locked; });
  return locked;
}

int32_t MjTableRows::GetSelectedTileIds(TileId* out) {
  // The list is cleared first, so the places behind the selected ids read as empty.
  ClearTileList(out);
  int32_t n = 0;
  ForOwnConcealed([&](MjTile& t, int32_t) {
    if (t.selected && n < kTileListSize) out[n++] = t.tileId;
  });
  return n;
}

int32_t MjTableRows::CountFlowersInHand() {
  int32_t n = 0;
  ForOwnConcealed([&](MjTile& t, int32_t) { n += IsFlowerTile(t.tileId) ? 1 : 0; });
  return n;
}

int32_t MjTableRows::FindFirstFlowerInHand() {
  int32_t place = -1;
  ForOwnConcealed([&](MjTile& t, int32_t i) {
    if (place < 0 && IsFlowerTile(t.tileId)) place = i;
  });
  // Place 0 is returned both for a flower there and for a hand without flowers; CountFlowersInHand
  // tells the two apart.
  return place < 0 ? 0 : place;
}
