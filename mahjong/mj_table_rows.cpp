// The table view's rows: the hands with the drawn tile at place 0, the melds
// laid from the row's end in blocks of four places, the discards; the tile
// rules of the view (suit, rank, code, wild, flower) and the own hand's sort
// and click events.
#include <algorithm>
#include <utility>
#include <vector>

#include "engine/core/engine_log.h"
#include "engine/widgets/button.h"
#include "mahjong/mj_game_base.h"
#include "mahjong/mj_game_info.h"

namespace {

constexpr int32_t kOwnView = 3;
constexpr int32_t kLastRowPlace = 17;
constexpr int32_t kLastHandPlace = 13;
constexpr int32_t kFirstBlock = 17;
constexpr int32_t kBlockStep = 4;
// The turn pointer's position at the own seat.
constexpr int32_t kOwnTurnPosition = 6;

// Tiles a placement took and cannot lay go back to the pool, so that no
// shown tile is left outside every place.
void Release(MjTile* const* tiles, int32_t n) {
  for (int32_t k = 0; k < n; ++k) {
    if (!tiles[k]) continue;
    tiles[k]->ResetState();
    tiles[k]->PlaceByState();
  }
}

}  // namespace

// ---- tiles by the view's rules ----------------------------------------------

int32_t MjGameBase::GetTileSuit(TileId id) {
  if (id < 0) return 0;
  if (id < 36) return 0;
  if (id < 72) return 1;
  if (id < 108) return 2;
  if (id < 136) return 3;
  if (id < 144) return 4;
  if (id < 152) return 5;
  return -1;
}

int32_t MjGameBase::GetTileRank(TileId id) {
  if (id < 0) return 0;
  if (id < 108) return id % 9 + 1;
  if (id < 136) return (id - 108) % 7 + 1;
  if (id < 144) return id - 135;
  if (id < 152) return id - 143;
  return 0;
}

int32_t MjGameBase::GetTileCode(TileId id) {
  TileId of = id;
  if (IsSubstituteTile(id) && info_ && !info_->IsSubstituteOwnCode()) of = info_->GetWildTileA();
  return GetTileSuit(of) * 10 + GetTileRank(of);
}

bool MjGameBase::IsWildTile(TileId id) {
  if (!info_) return false;
  return MjIsWildTile(id, info_->GetWildTileA(), info_->GetWildTileB(), GetRuleFlags()) != 0;
}

bool MjGameBase::IsFlowerTile(TileId id) {
  const TileId a = info_ ? info_->GetWildTileA() : kNoTile, b = info_ ? info_->GetWildTileB() : kNoTile;
  return MjIsFlowerTile(id, a, b, GetRuleFlags()) != 0;
}

bool MjGameBase::IsSubstituteTile(TileId id) {
  if (!info_) return false;
  return MjIsSubstituteTile(id, info_->GetWildTileA(), info_->GetWildTileB(), GetRuleFlags()) != 0;
}

// ---- rows ---------------------------------------------------------------------

int32_t MjGameBase::GetLastHandIndex(int32_t view) {
  if (!ValidView(view)) return -1;
  for (int32_t i = kLastRowPlace; i >= 0; --i) {
    const MjTile* t = HandPlace(view, i);
    if (t && t->inUse && t->concealed) return i;
  }
  return -1;
}

int32_t MjGameBase::FindTileInRow(int32_t view, TileId id) {
  if (!ValidView(view)) return -1;
  for (int32_t i = kLastRowPlace; i >= 0; --i) {
    const MjTile* t = HandPlace(view, i);
    if (t && t->inUse && t->tileId == id) return i;
  }
  return -1;
}

bool MjGameBase::HasDrawSlotTile(int32_t view) {
  if (!ValidView(view)) return false;
  const MjTile* t = HandPlace(view, 0);
  return t && t->inUse;
}

bool MjGameBase::IsRowFaceKnown(int32_t view) {
  if (!ValidView(view)) return false;
  const MjTile* t = HandPlace(view, 1);
  return t && t->tileId != kHiddenTile;
}

void MjGameBase::PlaceHandRow(int32_t view) {
  if (!ValidView(view)) return;
  for (int32_t i = 0; i <= kLastRowPlace; ++i)
    if (MjTile* t = HandPlace(view, i)) t->PlaceByState();
  if (view == kOwnView) RefreshHandClickEvents();
}

MjTile* MjGameBase::TakeTileFromRow(int32_t view, TileId id) {
  if (!ValidView(view) || FindTileInRow(view, id) < 0) return nullptr;
  for (int32_t i = kLastHandPlace; i >= 0; --i) {
    MjTile* t = HandPlace(view, i);
    if (!t || !t->concealed || t->tileId != id) continue;
    HandPlace(view, i) = nullptr;
    if (i == 0) return t;
    // The concealed tiles above close the gap.
    int32_t j = i;
    while (j + 1 <= kLastHandPlace) {
      MjTile* above = HandPlace(view, j + 1);
      if (!above || !above->concealed) break;
      above->rowPlace = j;
      HandPlace(view, j) = above;
      HandPlace(view, j + 1) = nullptr;
      ++j;
    }
    return t;
  }
  return nullptr;
}

MjTile* MjGameBase::TakeLastDiscard(int32_t chair) {
  const int32_t view = ChairToView(chair);
  if (!ValidView(view)) return nullptr;
  MjTile* t = ThrownPlace(view);
  if (!t) return nullptr;
  ThrownPlace(view) = nullptr;
  t->faceUp = 1;
  t->inUse = 1;
  t->state = TILE_ROW;
  return t;
}

void MjGameBase::ShiftRowAfterTake(int32_t view) {
  if (!ValidView(view)) return;
  MjTile* drawn = HandPlace(view, 0);
  if (!drawn || !drawn->inUse) return;
  const TileId id = drawn->tileId;
  const int32_t b = GetLastHandIndex(view);
  const bool wildToEnd = IsWildTile(id) && !(info_ && info_->IsWildSortedInPlace());
  if (wildToEnd || b < 0) {
    const int32_t to = b + 1;
    if (to < 1 || to > kLastRowPlace || HandPlace(view, to)) return;
    HandPlace(view, 0) = nullptr;
    drawn->rowPlace = to;
    HandPlace(view, to) = drawn;
    return;
  }
  const int32_t d = GetTileCode(id);
  int32_t at = 0;
  for (int32_t i = b; i >= 1; --i) {
    MjTile* t = HandPlace(view, i);
    if (!t) continue;
    if (IsWildTile(t->tileId) || GetTileCode(t->tileId) < d) continue;
    at = i;
    break;
  }
  if (b + 1 > kLastRowPlace || HandPlace(view, b + 1)) return;  // a meld lies right after the hand
  for (int32_t i = b; i > at; --i) {
    MjTile* t = HandPlace(view, i);
    HandPlace(view, i + 1) = t;
    if (t) t->rowPlace = i + 1;
  }
  HandPlace(view, 0) = nullptr;
  drawn->rowPlace = at + 1;
  HandPlace(view, at + 1) = drawn;
}

void MjGameBase::ShiftHandIntoDrawSlot(int32_t view) {
  if (!ValidView(view) || HandPlace(view, 0)) return;
  int32_t i = 1;
  for (; i <= kLastRowPlace; ++i) {
    MjTile* t = HandPlace(view, i);
    if (!t || t->meldKind != 0) break;
    t->rowPlace = i - 1;
    HandPlace(view, i - 1) = t;
  }
  if (i - 1 >= 1) HandPlace(view, i - 1) = nullptr;
  if (view == kOwnView) LockNonFlowerTiles();
}

MjTile* MjGameBase::PopLastDiscard(int32_t view) {
  if (!ValidView(view)) return nullptr;
  for (int32_t i = kMjDiscardPlaces - 1; i >= 0; --i) {
    MjTile* t = DiscardPlace(view, i);
    if (!t || !t->inUse) continue;
    DiscardPlace(view, i) = nullptr;
    return t;
  }
  return nullptr;
}

void MjGameBase::PlaceDiscardRow(int32_t view) {
  if (!ValidView(view)) return;
  for (int32_t i = 0; i < kMjDiscardPlaces; ++i)
    if (MjTile* t = DiscardPlace(view, i)) t->PlaceByState();
}

int32_t MjGameBase::LockNonFlowerTiles() {
  int32_t flowers = 0;
  for (int32_t i = 0; i <= kLastRowPlace; ++i) {
    const MjTile* t = HandPlace(kOwnView, i);
    if (t && t->inUse && t->concealed && IsFlowerTile(t->tileId)) ++flowers;
  }
  if (!flowers) return 0;
  for (int32_t i = 0; i <= kLastRowPlace; ++i) {
    MjTile* t = HandPlace(kOwnView, i);
    if (!t || !t->inUse || !t->concealed) continue;
    t->locked = IsFlowerTile(t->tileId) ? 0 : 1;
    t->selected = 0;
  }
  EnableClaimButtons(0);
  return flowers;
}

void MjGameBase::UnlockAllTiles() {
  for (int32_t i = 0; i <= kLastRowPlace; ++i)
    if (MjTile* t = HandPlace(kOwnView, i)) t->locked = t->selected = 0;
}

void MjGameBase::SortHand(int32_t view, int32_t first, int32_t last) {
  if (!ValidView(view) || first < 0 || last > kLastRowPlace || first >= last) return;
  const bool wildLast = !(info_ && info_->IsWildSortedInPlace());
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
    const MjTile* t = HandPlace(view, i);
    if (!t) continue;
    const int32_t key = wildLast && IsWildTile(t->tileId) ? --wildKey : GetTileCode(t->tileId);
    entries.push_back({key, t->tileId, t->wildMark, t->locked, t->selected});
  }
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key > b.key; });
  size_t next = 0;
  for (int32_t i = first; i <= last && next < entries.size(); ++i) {
    MjTile* t = HandPlace(view, i);
    if (!t) continue;
    t->tileId = entries[next].id;
    t->wildMark = entries[next].wildMark;
    t->locked = entries[next].locked;
    t->selected = entries[next].selected;
    ++next;
  }
}

void MjGameBase::SetTileClickEvent(MjTile* tile) {
  if (!tile) return;
  int32_t event = MJ_EV_TILE_CLICK_NONE;
  if (turn_.pointerTarget == kOwnTurnPosition) {
    switch (turn_.pendingClaim) {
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
        event = HasDrawSlotTile(kOwnView) ? MJ_EV_TILE_CLICK_TURN : MJ_EV_TILE_CLICK_NONE;
        break;
    }
  }
  tile->BindClick(event);
}

void MjGameBase::RefreshHandClickEvents() {
  if (IsSpectator()) return;
  for (int32_t i = GetRowSize() - 1; i >= 0; --i) {
    if (i > kLastRowPlace) continue;
    MjTile* t = HandPlace(kOwnView, i);
    if (t && t->concealed && t->inUse) SetTileClickEvent(t);
  }
}

// ---- melds --------------------------------------------------------------------

int32_t MjGameBase::BlockForTiles(int32_t view, MjTile* const* taken, int32_t n, int32_t& count, const char* what) {
  for (int32_t k = 0; k < n; ++k) {
    if (taken[k]) continue;
    WriteRunLog("MjGameBase: a %s of view %d misses a tile; not placed", what, view);
    Release(taken, n);
    return -1;
  }
  const int32_t start = FindFreeMeldBlock(view, n, count);
  if (start >= 0) return start;
  WriteRunLog("MjGameBase: no free meld block for a %s in the row of view %d", what, view);
  Release(taken, n);
  return -1;
}

int32_t MjGameBase::FindFreeMeldBlock(int32_t view, int32_t places, int32_t& count) {
  count = 0;
  for (int32_t start = kFirstBlock; count < kMjMeldBlocks; start -= kBlockStep, ++count) {
    bool free = true;
    for (int32_t k = 0; k < places; ++k)
      if (HandPlace(view, start - k)) free = false;
    if (free) return start;
  }
  return -1;
}

void MjGameBase::TakeHandEnd(int32_t view, MjTile** out, int32_t n) {
  const int32_t last = GetLastHandIndex(view);
  for (int32_t k = 0; k < n; ++k) {
    const int32_t at = last - k;
    out[k] = at >= 0 ? HandPlace(view, at) : nullptr;
  }
  for (int32_t k = 0; k < n; ++k)
    if (out[k]) HandPlace(view, last - k) = nullptr;
}

void MjGameBase::LayMeld(int32_t view, int32_t kind, int32_t start, int32_t count, int32_t claimedAt,
                         MjTile* claimed, int32_t giverView, MjTile* const* own, int32_t places) {
  const int32_t upright = OppositeView(view);
  int32_t nextOwn = 0;
  for (int32_t k = 0; k < places; ++k) {
    MjTile* t = k == claimedAt ? claimed : own[nextOwn++];
    t->inUse = 1;
    t->faceUp = 1;
    t->concealed = 0;
    t->locked = t->selected = 0;
    t->state = TILE_ROW;
    t->view = view;
    t->meldKind = kind;
    t->rowPlace = k;
    t->rowCount = count;
    t->turnedPlace = claimedAt;
    t->facing = k == claimedAt && ValidView(giverView) ? giverView : upright;
    HandPlace(view, start - k) = t;
  }
}

void MjGameBase::LayClaimedMeld(int32_t view, int32_t kind, int32_t start, int32_t count, MjTile* claimed,
                                const MjMeldBody& body, MjTile* const* own, int32_t places) {
  claimed->tileId = body.claimed;
  claimed->view = view;
  // The claimed tile lies at the block's first place from the next seat,
  // the second from the opposite one, the third from the previous one.
  const int32_t g = ChairToView(body.giverChair);
  int32_t at = 0;
  if (g == (view + 2) % 4) at = 1;
  if (g == (view + 3) % 4) at = 2;
  LayMeld(view, kind, start, count, at, claimed, g, own, places);
}

void MjGameBase::PlaceMeldInRow(int32_t view, int32_t kind, const MjMeldBody& body, int32_t restoring) {
  MjTile* own[2] = {};
  MjTile* claimed = nullptr;
  if (view == 3 && !restoring && IsRowFaceKnown(3)) {
    own[0] = TakeTileFromRow(3, body.own[0]);
    own[1] = TakeTileFromRow(3, body.own[1]);
    ShiftHandIntoDrawSlot(3);
  } else {
    TakeHandEnd(view, own, 2);
    if (restoring) {
      MjTile* third[1] = {};
      TakeHandEnd(view, third, 1);
      claimed = third[0];
    } else if (view != 3) {
      // The hidden hand keeps a tile to discard: the third from the end
      // goes to the drawn-tile place.
      MjTile* third[1] = {};
      TakeHandEnd(view, third, 1);
      if (third[0] && !HandPlace(view, 0)) {
        third[0]->rowPlace = 0;
        HandPlace(view, 0) = third[0];
      }
    }
  }
  if (!claimed && !restoring) claimed = TakeLastDiscard(body.giverChair);
  if (own[0]) own[0]->tileId = body.own[0];
  if (own[1]) own[1]->tileId = body.own[1];
  MjTile* const taken[3] = {own[0], own[1], claimed};
  int32_t count = 0;
  const int32_t start = BlockForTiles(view, taken, 3, count, "meld");
  if (start < 0) return;
  LayClaimedMeld(view, kind, start, count, claimed, body, own, 3);
}

void MjGameBase::PlaceMeld(int32_t view, int32_t kind, const MjMeldBody& body, int32_t restoring) {
  switch (view) {
    case 0:
      PlaceMeldNext(kind, body, restoring);
      break;
    case 1:
      PlaceMeldOpposite(kind, body, restoring);
      break;
    case 2:
      PlaceMeldPrevious(kind, body, restoring);
      break;
    case 3:
      PlaceMeldOwn(kind, body, restoring);
      break;
    default:
      break;
  }
}

void MjGameBase::PlaceMeldNext(int32_t kind, const MjMeldBody& body, int32_t restoring) {
  PlaceMeldInRow(0, kind, body, restoring);
}
void MjGameBase::PlaceMeldOpposite(int32_t kind, const MjMeldBody& body, int32_t restoring) {
  PlaceMeldInRow(1, kind, body, restoring);
}
void MjGameBase::PlaceMeldPrevious(int32_t kind, const MjMeldBody& body, int32_t restoring) {
  PlaceMeldInRow(2, kind, body, restoring);
}
void MjGameBase::PlaceMeldOwn(int32_t kind, const MjMeldBody& body, int32_t restoring) {
  PlaceMeldInRow(3, kind, body, restoring);
}

void MjGameBase::PlaceGangInRow(int32_t view, const MjMeldBody& body, int32_t restoring) {
  MjTile* own[3] = {};
  if (view == 3 && !restoring && IsRowFaceKnown(3)) {
    for (int k = 0; k < 3; ++k) own[k] = TakeTileFromRow(3, body.own[k]);
  } else {
    TakeHandEnd(view, own, 3);
  }
  for (int k = 0; k < 3; ++k)
    if (own[k]) own[k]->tileId = body.own[k];
  MjTile* claimed = restoring ? FindFreeTile() : TakeLastDiscard(body.giverChair);
  MjTile* const taken[4] = {own[0], own[1], own[2], claimed};
  int32_t count = 0;
  const int32_t start = BlockForTiles(view, taken, 4, count, "gang");
  if (start < 0) return;
  LayClaimedMeld(view, MJ_OPTION_GANG, start, count, claimed, body, own, 4);
}

void MjGameBase::PlaceGang(int32_t view, const MjMeldBody& body, int32_t restoring) {
  switch (view) {
    case 0:
      PlaceGangNext(body, restoring);
      break;
    case 1:
      PlaceGangOpposite(body, restoring);
      break;
    case 2:
      PlaceGangPrevious(body, restoring);
      break;
    case 3:
      PlaceGangOwn(body, restoring);
      break;
    default:
      break;
  }
}

void MjGameBase::PlaceGangNext(const MjMeldBody& body, int32_t restoring) { PlaceGangInRow(0, body, restoring); }
void MjGameBase::PlaceGangOpposite(const MjMeldBody& body, int32_t restoring) { PlaceGangInRow(1, body, restoring); }
void MjGameBase::PlaceGangPrevious(const MjMeldBody& body, int32_t restoring) { PlaceGangInRow(2, body, restoring); }
void MjGameBase::PlaceGangOwn(const MjMeldBody& body, int32_t restoring) { PlaceGangInRow(3, body, restoring); }

void MjGameBase::PlaceBuGang(int32_t view, const MjMeldBody& body, int32_t restoring) {
  if (!ValidView(view)) return;
  const int32_t c = GetTileCode(body.claimed);
  int32_t start = -1;
  for (int32_t i = kFirstBlock; i >= kFirstBlock - kBlockStep * (kMjMeldBlocks - 1); i -= kBlockStep) {
    const MjTile* t = HandPlace(view, i);
    if (t && t->inUse && t->meldKind == MJ_OPTION_PENG && GetTileCode(t->tileId) == c) {
      start = i;
      break;
    }
  }
  if (start < 0 || HandPlace(view, start - 3)) {
    WriteRunLog("MjGameBase: an added gang of code %d finds no peng in the row of view %d", c, view);
    return;
  }
  MjTile* added = nullptr;
  if (restoring) {
    added = FindFreeTile();
  } else if (IsRowFaceKnown(view)) {
    added = TakeTileFromRow(view, body.claimed);
    ShiftRowAfterTake(view);
  } else {
    added = HandPlace(view, 0);
    HandPlace(view, 0) = nullptr;
  }
  if (!added) return;
  const MjTile* peng = HandPlace(view, start);
  for (int32_t k = 0; k < 3; ++k)
    if (MjTile* t = HandPlace(view, start - k)) t->meldKind = MJ_OPTION_GANG;
  added->tileId = body.claimed;
  added->inUse = 1;
  added->faceUp = 1;
  added->concealed = 0;
  added->state = TILE_ROW;
  added->view = view;
  added->facing = OppositeView(view);
  added->turnedPlace = peng->turnedPlace;
  added->rowCount = peng->rowCount;
  added->meldKind = MJ_OPTION_GANG;
  added->rowPlace = 3;
  HandPlace(view, start - 3) = added;
}

void MjGameBase::PlaceAnGangInRow(int32_t view, const MjMeldBody& body, int32_t restoring) {
  MjTile* own[3] = {};
  MjTile* fourth = nullptr;
  const bool knownOwn = view == 3 && !restoring && IsRowFaceKnown(3);
  if (knownOwn) {
    for (int k = 0; k < 3; ++k) own[k] = TakeTileFromRow(3, body.own[k]);
    fourth = TakeTileFromRow(3, body.claimed);
    ShiftRowAfterTake(3);
  } else {
    TakeHandEnd(view, own, 3);
    if (restoring) {
      fourth = FindFreeTile();
    } else {
      fourth = HandPlace(view, 0);
      HandPlace(view, 0) = nullptr;
    }
  }
  MjTile* const taken[4] = {own[0], own[1], own[2], fourth};
  int32_t count = 0;
  const int32_t start = BlockForTiles(view, taken, 4, count, "concealed gang");
  if (start < 0) return;
  // The own player knows the tiles of the own gang.
  if (view == 3 && !IsSpectator())
    for (int k = 0; k < 3; ++k) own[k]->tileId = body.own[k];
  LayMeld(view, MJ_OPTION_GANG, start, count, 3, fourth, -1, own, 4);
  for (int k = 0; k < 3; ++k) {
    own[k]->faceUp = 0;
    own[k]->turnedPlace = 1;
  }
  fourth->tileId = body.claimed;
  fourth->turnedPlace = 1;
  const bool shown = info_ && info_->IsAnGangShown();
  fourth->faceUp = view == 3 && !IsSpectator() ? 1 : (shown ? 1 : 0);
}

void MjGameBase::PlaceAnGang(int32_t view, const MjMeldBody& body, int32_t restoring) {
  if (view == 3) {
    PlaceAnGangOwn(body, restoring);
  } else if (ValidView(view)) {
    PlaceAnGangOther(view, body, restoring);
  }
}

void MjGameBase::PlaceAnGangOther(int32_t view, const MjMeldBody& body, int32_t restoring) {
  PlaceAnGangInRow(view, body, restoring);
}

void MjGameBase::PlaceAnGangOwn(const MjMeldBody& body, int32_t restoring) { PlaceAnGangInRow(3, body, restoring); }
