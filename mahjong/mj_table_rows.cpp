// The table view's rows: the hands with the drawn tile at place 0, the
// discards; the tile rules of the view (suit, rank, code, wild, flower) and
// the own hand's sort, locks and click events.
#include "mahjong/mj_table_rows.h"

#include <algorithm>
#include <vector>

#include "mahjong/mj_game_base.h"
#include "mahjong/mj_game_info.h"

namespace {

bool ValidView(int32_t view) { return MjTableState::ValidView(view); }

}  // namespace

// ---- tiles by the view's rules ----------------------------------------------

int32_t MjTableRows::GetTileSuit(TileId id) const {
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
  if (id < 108) return id % 9 + 1;
  if (id < 136) return (id - 108) % 7 + 1;
  if (id < 144) return id - 135;
  if (id < 152) return id - 143;
  return 0;
}

int32_t MjTableRows::GetTileCode(TileId id) {
  MjGameInfoBase* info = table_.info;
  TileId of = id;
  if (view_.IsSubstituteTile(id) && info && !info->IsSubstituteOwnCode()) of = info->GetWildTileA();
  return GetTileSuit(of) * 10 + GetTileRank(of);
}

bool MjTableRows::IsFlowerTile(TileId id) const {
  MjGameInfoBase* info = table_.info;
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
  for (MjTile* t : table_.pool) {
    if (!t) continue;
    t->ResetState();
    t->PlaceByState();
  }
  table_.ClearPlaces();
  clock_.ResetTurnState();
  for (MjClaimOption& c : table_.claims) c.Clear();
}

// ---- rows ---------------------------------------------------------------------

int32_t MjTableRows::GetLastHandIndex(int32_t view) const {
  if (!ValidView(view)) return -1;
  for (int32_t i = kMjLastRowPlace; i >= 0; --i) {
    const MjTile* t = table_.HandPlace(view, i);
    if (t && t->inUse && t->concealed) return i;
  }
  return -1;
}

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

bool MjTableRows::IsRowFaceKnown(int32_t view) const {
  if (!ValidView(view)) return false;
  const MjTile* t = table_.HandPlace(view, 1);
  return t && t->tileId != kHiddenTile;
}

void MjTableRows::PlaceHandRow(int32_t view) {
  if (!ValidView(view)) return;
  for (int32_t i = 0; i <= kMjLastRowPlace; ++i)
    if (MjTile* t = table_.HandPlace(view, i)) t->PlaceByState();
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
  if (!ValidView(view) || rows_.FindTileInRow(view, id) < 0) return nullptr;
  for (int32_t i = kMjLastHandPlace; i >= 0; --i) {
    MjTile* t = table_.HandPlace(view, i);
    if (!t || !t->concealed || t->tileId != id) continue;
    table_.HandPlace(view, i) = nullptr;
    if (i == 0) return t;
    // The concealed tiles above close the gap.
    int32_t j = i;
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
    if (IsWildTile(t->tileId) || rows_.GetTileCode(t->tileId) < d) continue;
    at = i;
    break;
  }
  if (b + 1 > kMjLastRowPlace || table_.HandPlace(view, b + 1)) return;  // a meld lies right after the hand
  for (int32_t i = b; i > at; --i) {
    MjTile* t = table_.HandPlace(view, i);
    table_.HandPlace(view, i + 1) = t;
    if (t) t->rowPlace = i + 1;
  }
  table_.HandPlace(view, 0) = nullptr;
  drawn->rowPlace = at + 1;
  table_.HandPlace(view, at + 1) = drawn;
}

void MjTableRows::ShiftHandIntoDrawSlot(int32_t view) {
  if (!ValidView(view) || table_.HandPlace(view, 0)) return;
  int32_t i = 1;
  for (; i <= kMjLastRowPlace; ++i) {
    MjTile* t = table_.HandPlace(view, i);
    if (!t || t->meldKind != 0) break;
    t->rowPlace = i - 1;
    table_.HandPlace(view, i - 1) = t;
  }
  if (i - 1 >= 1) table_.HandPlace(view, i - 1) = nullptr;
  if (view == kMjOwnView) LockNonFlowerTiles();
}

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
    const int32_t key = wildLast && IsWildTile(t->tileId) ? --wildKey : rows_.GetTileCode(t->tileId);
    entries.push_back({key, t->tileId, t->wildMark, t->locked, t->selected});
  }
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key > b.key; });
  size_t next = 0;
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
    if (i > kMjLastRowPlace) continue;
    MjTile* t = table_.HandPlace(kMjOwnView, i);
    if (t && t->concealed && t->inUse) SetTileClickEvent(t);
  }
}
