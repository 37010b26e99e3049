// The melds in the rows: laid from a row's end in blocks of four places,
// the claimed tile placed and turned by the seat that gave it, the gangs,
// the added gang over its peng and the concealed gangs.
#include "engine/core/engine_log.h"
#include "mahjong/mj_game_base.h"
#include "mahjong/mj_game_info.h"
#include "mahjong/mj_table_rows.h"

namespace {

constexpr int32_t kFirstBlock = 17;
constexpr int32_t kBlockStep = 4;

bool ValidView(int32_t view) { return MjTableState::ValidView(view); }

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

int32_t MjTableRows::BlockForTiles(int32_t view, MjTile* const* taken, int32_t n, int32_t& count, const char* what) {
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

int32_t MjTableRows::FindFreeMeldBlock(int32_t view, int32_t places, int32_t& count) const {
  count = 0;
  for (int32_t start = kFirstBlock; count < kMjMeldBlocks; start -= kBlockStep, ++count) {
    bool free = true;
    for (int32_t k = 0; k < places; ++k)
      if (table_.HandPlace(view, start - k)) free = false;
    if (free) return start;
  }
  return -1;
}

void MjTableRows::TakeHandEnd(int32_t view, MjTile** out, int32_t n) {
  const int32_t last = GetLastHandIndex(view);
  for (int32_t k = 0; k < n; ++k) {
    const int32_t at = last - k;
    out[k] = at >= 0 ? table_.HandPlace(view, at) : nullptr;
  }
  for (int32_t k = 0; k < n; ++k)
    if (out[k]) table_.HandPlace(view, last - k) = nullptr;
}

void MjTableRows::LayMeld(int32_t view, int32_t kind, int32_t start, int32_t count, int32_t claimedAt,
                          MjTile* claimed, int32_t giverView, MjTile* const* own, int32_t places) {
  const int32_t upright = view_.OppositeView(view);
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
    table_.HandPlace(view, start - k) = t;
  }
}

void MjTableRows::LayClaimedMeld(int32_t view, int32_t kind, int32_t start, int32_t count, MjTile* claimed,
                                 const MjMeldBody& body, MjTile* const* own, int32_t places) {
  claimed->tileId = body.claimed;
  claimed->view = view;
  // The claimed tile lies at the block's first place from the next seat,
  // the second from the opposite one, the third from the previous one.
  const int32_t g = view_.ChairToView(body.giverChair);
  int32_t at = 0;
  if (g == (view + 2) % 4) at = 1;
  if (g == (view + 3) % 4) at = 2;
  LayMeld(view, kind, start, count, at, claimed, g, own, places);
}

void MjTableRows::PlaceMeldInRow(int32_t view, int32_t kind, const MjMeldBody& body, int32_t restoring) {
  MjTile* own[2] = {};
  MjTile* claimed = nullptr;
  if (view == kMjOwnView && !restoring && IsRowFaceKnown(kMjOwnView)) {
    own[0] = view_.TakeTileFromRow(kMjOwnView, body.own[0]);
    own[1] = view_.TakeTileFromRow(kMjOwnView, body.own[1]);
    ShiftHandIntoDrawSlot(kMjOwnView);
  } else {
    TakeHandEnd(view, own, 2);
    if (restoring) {
      MjTile* third[1] = {};
      TakeHandEnd(view, third, 1);
      claimed = third[0];
    } else if (view != kMjOwnView) {
      // The hidden hand keeps a tile to discard: the third from the end
      // goes to the drawn-tile place.
      MjTile* third[1] = {};
      TakeHandEnd(view, third, 1);
      if (third[0] && !table_.HandPlace(view, 0)) {
        third[0]->rowPlace = 0;
        table_.HandPlace(view, 0) = third[0];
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
      rows_.PlaceMeldNext(kind, body, restoring);
      break;
    case 1:
      rows_.PlaceMeldOpposite(kind, body, restoring);
      break;
    case 2:
      rows_.PlaceMeldPrevious(kind, body, restoring);
      break;
    case 3:
      rows_.PlaceMeldOwn(kind, body, restoring);
      break;
    default:
      break;
  }
}

void MjTableRows::PlaceMeldNext(int32_t kind, const MjMeldBody& body, int32_t restoring) {
  PlaceMeldInRow(0, kind, body, restoring);
}
void MjTableRows::PlaceMeldOpposite(int32_t kind, const MjMeldBody& body, int32_t restoring) {
  PlaceMeldInRow(1, kind, body, restoring);
}
void MjTableRows::PlaceMeldPrevious(int32_t kind, const MjMeldBody& body, int32_t restoring) {
  PlaceMeldInRow(2, kind, body, restoring);
}
void MjTableRows::PlaceMeldOwn(int32_t kind, const MjMeldBody& body, int32_t restoring) {
  PlaceMeldInRow(3, kind, body, restoring);
}

void MjTableRows::PlaceGangInRow(int32_t view, const MjMeldBody& body, int32_t restoring) {
  MjTile* own[3] = {};
  if (view == kMjOwnView && !restoring && IsRowFaceKnown(kMjOwnView)) {
    for (int k = 0; k < 3; ++k) own[k] = view_.TakeTileFromRow(kMjOwnView, body.own[k]);
  } else {
    TakeHandEnd(view, own, 3);
  }
  for (int k = 0; k < 3; ++k)
    if (own[k]) own[k]->tileId = body.own[k];
  MjTile* claimed = restoring ? table_.FindFreeTile() : TakeLastDiscard(body.giverChair);
  MjTile* const taken[4] = {own[0], own[1], own[2], claimed};
  int32_t count = 0;
  const int32_t start = BlockForTiles(view, taken, 4, count, "gang");
  if (start < 0) return;
  LayClaimedMeld(view, MJ_OPTION_GANG, start, count, claimed, body, own, 4);
}

void MjGameBase::PlaceGang(int32_t view, const MjMeldBody& body, int32_t restoring) {
  switch (view) {
    case 0:
      rows_.PlaceGangNext(body, restoring);
      break;
    case 1:
      rows_.PlaceGangOpposite(body, restoring);
      break;
    case 2:
      rows_.PlaceGangPrevious(body, restoring);
      break;
    case 3:
      rows_.PlaceGangOwn(body, restoring);
      break;
    default:
      break;
  }
}

void MjTableRows::PlaceGangNext(const MjMeldBody& body, int32_t restoring) { PlaceGangInRow(0, body, restoring); }
void MjTableRows::PlaceGangOpposite(const MjMeldBody& body, int32_t restoring) { PlaceGangInRow(1, body, restoring); }
void MjTableRows::PlaceGangPrevious(const MjMeldBody& body, int32_t restoring) { PlaceGangInRow(2, body, restoring); }
void MjTableRows::PlaceGangOwn(const MjMeldBody& body, int32_t restoring) { PlaceGangInRow(3, body, restoring); }

void MjTableRows::PlaceBuGang(int32_t view, const MjMeldBody& body, int32_t restoring) {
  if (!ValidView(view)) return;
  const int32_t c = GetTileCode(body.claimed);
  int32_t start = -1;
  for (int32_t i = kFirstBlock; i >= kFirstBlock - kBlockStep * (kMjMeldBlocks - 1); i -= kBlockStep) {
    const MjTile* t = table_.HandPlace(view, i);
    if (t && t->inUse && t->meldKind == MJ_OPTION_PENG && GetTileCode(t->tileId) == c) {
      start = i;
      break;
    }
  }
  if (start < 0 || table_.HandPlace(view, start - 3)) {
    WriteRunLog("MjGameBase: an added gang of code %d finds no peng in the row of view %d", c, view);
    return;
  }
  MjTile* added = nullptr;
  if (restoring) {
    added = table_.FindFreeTile();
  } else if (IsRowFaceKnown(view)) {
    added = view_.TakeTileFromRow(view, body.claimed);
    view_.ShiftRowAfterTake(view);
  } else {
    added = table_.HandPlace(view, 0);
    table_.HandPlace(view, 0) = nullptr;
  }
  if (!added) return;
  const MjTile* peng = table_.HandPlace(view, start);
  for (int32_t k = 0; k < 3; ++k)
    if (MjTile* t = table_.HandPlace(view, start - k)) t->meldKind = MJ_OPTION_GANG;
  added->tileId = body.claimed;
  added->inUse = 1;
  added->faceUp = 1;
  added->concealed = 0;
  added->state = TILE_ROW;
  added->view = view;
  added->facing = view_.OppositeView(view);
  added->turnedPlace = peng->turnedPlace;
  added->rowCount = peng->rowCount;
  added->meldKind = MJ_OPTION_GANG;
  added->rowPlace = 3;
  table_.HandPlace(view, start - 3) = added;
}

void MjTableRows::PlaceAnGangInRow(int32_t view, const MjMeldBody& body, int32_t restoring) {
  MjTile* own[3] = {};
  MjTile* fourth = nullptr;
  const bool knownOwn = view == kMjOwnView && !restoring && IsRowFaceKnown(kMjOwnView);
  if (knownOwn) {
    for (int k = 0; k < 3; ++k) own[k] = view_.TakeTileFromRow(kMjOwnView, body.own[k]);
    fourth = view_.TakeTileFromRow(kMjOwnView, body.claimed);
    view_.ShiftRowAfterTake(kMjOwnView);
  } else {
    TakeHandEnd(view, own, 3);
    if (restoring) {
      fourth = table_.FindFreeTile();
    } else {
      fourth = table_.HandPlace(view, 0);
      table_.HandPlace(view, 0) = nullptr;
    }
  }
  MjTile* const taken[4] = {own[0], own[1], own[2], fourth};
  int32_t count = 0;
  const int32_t start = BlockForTiles(view, taken, 4, count, "concealed gang");
  if (start < 0) return;
  const bool ownPlayer = view == kMjOwnView && !view_.IsSpectator();
  // The own player knows the tiles of the own gang.
  if (ownPlayer)
    for (int k = 0; k < 3; ++k) own[k]->tileId = body.own[k];
  LayMeld(view, MJ_OPTION_GANG, start, count, 3, fourth, -1, own, 4);
  for (int k = 0; k < 3; ++k) {
    own[k]->faceUp = 0;
    own[k]->turnedPlace = 1;
  }
  fourth->tileId = body.claimed;
  fourth->turnedPlace = 1;
  const bool shown = table_.info && table_.info->IsAnGangShown();
  fourth->faceUp = ownPlayer ? 1 : (shown ? 1 : 0);
}

void MjTableRows::PlaceAnGang(int32_t view, const MjMeldBody& body, int32_t restoring) {
  if (view == kMjOwnView) {
    PlaceAnGangOwn(body, restoring);
  } else if (ValidView(view)) {
    view_.PlaceAnGangOther(view, body, restoring);
  }
}

void MjGameBase::PlaceAnGangOther(int32_t view, const MjMeldBody& body, int32_t restoring) {
  rows_.PlaceAnGangInRow(view, body, restoring);
}

void MjTableRows::PlaceAnGangOwn(const MjMeldBody& body, int32_t restoring) {
  PlaceAnGangInRow(kMjOwnView, body, restoring);
}
