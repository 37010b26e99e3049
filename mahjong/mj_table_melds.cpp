// The melds in the rows: laid from a row's end in blocks of four places,
// the claimed tile placed and turned by the seat that gave it, the gangs,
// the added gang over its peng and the concealed gangs. Every placement
// first checks that it has its tiles and a free block, and changes nothing
// when it has not.
#include "engine/core/engine_log.h"
#include "mahjong/mj_game_base.h"
#include "mahjong/mj_game_info.h"
#include "mahjong/mj_table_rows.h"

namespace {

// Blocks start at places 17, 13, 9 and so on, and each fills downwards: the first covers 17 to 14.
// A three-tile meld leaves the lowest place of its block empty, which is where an added gang puts
// its fourth tile.
constexpr int32_t kFirstBlock = 17;
constexpr int32_t kBlockStep = 4;

bool ValidView(int32_t view) { return MjTableState::ValidView(view); }

}  // namespace

// Tells whether the hand's last n places are filled without going below the lowest place allowed.
// With the last index at 13 and n = 3 it looks at 13, 12 and 11. Passing 1 as the lowest keeps the
// drawn-tile place 0 out of the count.
bool MjTableRows::HasHandEnd(int32_t view, int32_t n, int32_t lowest) const {
  const int32_t last = GetLastHandIndex(view);
  if (last - (n - 1) < lowest) return false;
  for (int32_t k = 0; k < n; ++k)
    if (!table_.HandPlace(view, last - k)) return false;
  return true;
}

// Returns the first place of the first usable block, or -1. count comes back as the number of
// blocks passed over, which the tiles later store as rowCount. It changes no tile, so callers can
// ask before taking anything.
int32_t MjTableRows::FindFreeMeldBlock(int32_t view, int32_t places, int32_t vacated, int32_t& count) const {
  // The last `vacated` concealed places leave the hand with the meld.
  const int32_t last = GetLastHandIndex(view);
  // A place is usable when it is empty or when its concealed tile is about to leave. With the last
  // index at 13 and three vacated, places 11 to 13 count as free; with two vacated, 11 still
  // blocks a meld starting at 13.
  auto usable = [&](int32_t place) {
    const MjTile* t = table_.HandPlace(view, place);
    return !t || (t->concealed && place <= last && place > last - vacated);
  };
  count = 0;
  for (int32_t start = kFirstBlock; count < kMjMeldBlocks; start -= kBlockStep, ++count) {
    bool free = true;
    for (int32_t k = 0; k < places; ++k)
      if (!usable(start - k)) free = false;
    if (free) return start;
  }
  return -1;
}

// Adds the log line to the search. A negative result must end the placement before a tile has been
// taken, or tiles would be lost from the row.
int32_t MjTableRows::CheckMeldBlock(int32_t view, int32_t places, int32_t vacated, int32_t& count,
                                    const char* what) const {
  const int32_t start = FindFreeMeldBlock(view, places, vacated, count);
  if (start < 0) WriteRunLog("MjGameBase: no free meld block for a %s in the row of view %d", what, view);
  return start;
}

// An id given twice is refused even when the row holds it, because one tile cannot be taken twice
// and the second take would come back empty.
bool MjTableRows::HasRowTiles(int32_t view, const TileId* ids, int32_t n) const {
  for (int32_t k = 0; k < n; ++k) {
    if (FindTileInRow(view, ids[k]) < 0) return false;
    for (int32_t j = 0; j < k; ++j)
      if (ids[j] == ids[k]) return false;
  }
  return true;
}

bool MjTableRows::HasLastDiscard(int32_t chair) const {
  const int32_t view = view_.ChairToView(chair);
  return ValidView(view) && table_.ThrownPlace(view) != nullptr;
}

// Empties the last n hand places into out, highest place first. The last index is read once,
// before any place is cleared. Places below 0 give null, so callers check with HasHandEnd
// beforehand.
void MjTableRows::TakeHandEnd(int32_t view, MjTile** out, int32_t n) {
  const int32_t last = GetLastHandIndex(view);
  for (int32_t k = 0; k < n; ++k) {
    const int32_t at = last - k;
    out[k] = at >= 0 ? table_.HandPlace(view, at) : nullptr;
    if (at >= 0) table_.HandPlace(view, at) = nullptr;
  }
}

// Writes the block from start downwards, putting the claimed tile at claimedAt and the own tiles
// in the places around it. With three places and claimedAt = 1 the order is own[0], claimed,
// own[1]. own must hold places - 1 tiles, none of them null, as each one is written to.
void MjTableRows::LayMeld(int32_t view, int32_t kind, int32_t start, int32_t count, int32_t claimedAt,
                          MjTile* claimed, int32_t giverView, MjTile* const* own, int32_t places) {
  const int32_t upright = view_.OppositeView(view);
  int32_t nextOwn = 0;
  for (int32_t k = 0; k < places; ++k) {
    MjTile* t = k == claimedAt ? claimed : own[nextOwn++];
    t->inUse = 1;
    t->faceUp = 1;
    t->concealed = 0;
    t->locked = t->selected = t->hovered = 0;
    t->state = TILE_ROW;
    t->view = view;
    t->meldKind = kind;
    t->rowPlace = k;
    t->rowCount = count;
    t->turnedPlace = claimedAt;
    // The claimed tile faces the seat that gave it. The others stand upright, and so does the
    // whole block when giverView is -1, as for a concealed gang.
    t->facing = k == claimedAt && ValidView(giverView) ? giverView : upright;
    table_.HandPlace(view, start - k) = t;
  }
}

// For view 3, a tile from view 1 gets place 1 and one from view 2 gets place 2. View 0, and any
// other value, gets place 0.
int32_t MjTableRows::ClaimedPlace(int32_t view, int32_t giverView) {
  // The claimed tile lies at the block's first place from the next seat,
  // the second from the opposite one, the third from the previous one.
  if (giverView == (view + 2) % 4) return 1;
  if (giverView == (view + 3) % 4) return 2;
  return 0;
}

// Writes the claimed tile's id from the message before laying it, so the block shows the announced
// face whatever the tile held before. The place is asked of the view, which answers with
// ClaimedPlace.
void MjTableRows::LayClaimedMeld(int32_t view, int32_t kind, int32_t start, int32_t count, MjTile* claimed,
                                 const MjMeldBody& body, MjTile* const* own, int32_t places) {
  claimed->tileId = body.claimed;
  claimed->view = view;
  const int32_t g = view_.ChairToView(body.giverChair);
  LayMeld(view, kind, start, count, view_.ClaimedTilePlace(view, g), claimed, g, own, places);
}

// Works in two halves: first the tiles, the discard and a free block are checked, then the tiles
// are moved. No check may move below the first take, or a refused meld would leave a torn row.
void MjTableRows::PlaceMeldInRow(int32_t view, int32_t kind, const MjMeldBody& body, int32_t restoring) {
  if (!ValidView(view)) return;
  // Tiles are picked by id only in live play with known faces. When restoring, even a known row
  // gives its end tiles, which then receive the ids from the message.
  const bool byId = !restoring && IsRowFaceKnown(view);
  // A hidden hand gives its last two tiles; restoring, the third from the
  // end is the claimed tile; live, another player's third from the end goes
  // to the drawn-tile place so that the hand keeps a tile to discard.
  const bool thirdLeaves = !byId && (restoring || view != kMjOwnView);
  const int32_t fromHand = byId ? 0 : (thirdLeaves ? 3 : 2);
  const bool drawSlotFree = !table_.HandPlace(view, 0);
  // Counts the places that really become free at the hand's end. For a hidden hand in live play
  // with the drawn-tile place empty, three tiles leave; with it occupied the third stays put and
  // only two are counted, although three were required.
  const int32_t vacated = byId ? (drawSlotFree ? 3 : 2) : (restoring || drawSlotFree ? fromHand : 2);
  int32_t count = 0;
  if (byId ? !HasRowTiles(view, body.own, 2) : !HasHandEnd(view, fromHand, 0)) {
    WriteRunLog("MjGameBase: a meld of view %d misses its tiles in the hand; not placed", view);
    return;
  }
  // A restored meld takes its claimed tile from the hand, so it needs no thrown tile on the table.
  if (!restoring && !HasLastDiscard(body.giverChair)) {
    WriteRunLog("MjGameBase: a meld of view %d finds no tile thrown by chair %d; not placed", view, body.giverChair);
    return;
  }
  const int32_t start = CheckMeldBlock(view, 3, vacated, count, "meld");
  if (start < 0) return;
  MjTile* own[2] = {};
  MjTile* claimed = nullptr;
  if (byId) {
    own[0] = view_.TakeTileFromRow(view, body.own[0]);
    own[1] = view_.TakeTileFromRow(view, body.own[1]);
    // With two tiles gone the hand is closed up so that the drawn-tile place is filled for the
    // coming discard.
    ShiftHandIntoDrawSlot(view);
  } else {
    TakeHandEnd(view, own, 2);
    if (thirdLeaves) {
      MjTile* third[1] = {};
      // This runs after the first two tiles have left, so the end of the hand it finds is the
      // former third tile from the end.
      if (restoring || drawSlotFree) TakeHandEnd(view, third, 1);
      if (restoring) {
        claimed = third[0];
      } else if (third[0]) {
        third[0]->rowPlace = 0;
        table_.HandPlace(view, 0) = third[0];
      }
    }
  }
  // The thrown tile leaves the table only now, when nothing can refuse the meld any more.
  if (!restoring) claimed = TakeLastDiscard(body.giverChair);
  // Tiles from a hidden or restored hand get their faces here; for tiles taken by id this writes
  // the same value again.
  own[0]->tileId = body.own[0];
  own[1]->tileId = body.own[1];
  LayClaimedMeld(view, kind, start, count, claimed, body, own, 3);
}

// Passes each view to the row operation of its seat, with view 3 as the own one. Any other view is
// ignored.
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

// This and the next three fix the view number, 0 to 3, and share PlaceMeldInRow.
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

// Like PlaceMeldInRow, but with three tiles from the hand and four places in the block. All checks
// come before the first tile is taken.
void MjTableRows::PlaceGangInRow(int32_t view, const MjMeldBody& body, int32_t restoring) {
  if (!ValidView(view)) return;
  const bool byId = !restoring && IsRowFaceKnown(view);
  if (byId ? !HasRowTiles(view, body.own, 3) : !HasHandEnd(view, 3, 0)) {
    WriteRunLog("MjGameBase: a gang of view %d misses its tiles in the hand; not placed", view);
    return;
  }
  // When restoring, the hand gives three tiles and the fourth comes from the pool, so a free tile
  // must exist; in live play the giver's thrown tile must still be there.
  if (restoring ? !table_.FindFreeTile() : !HasLastDiscard(body.giverChair)) {
    WriteRunLog("MjGameBase: a gang of view %d has no claimed tile; not placed", view);
    return;
  }
  int32_t count = 0;
  // Four places are needed but three are vacated: for a block starting at 13 with the hand ending
  // there, place 10 must already be empty.
  const int32_t start = CheckMeldBlock(view, 4, 3, count, "gang");
  if (start < 0) return;
  MjTile* own[3] = {};
  if (byId) {
    for (int k = 0; k < 3; ++k) own[k] = view_.TakeTileFromRow(view, body.own[k]);
  } else {
    TakeHandEnd(view, own, 3);
  }
  for (int k = 0; k < 3; ++k) own[k]->tileId = body.own[k];
  // The free tile is looked up again here; the steps since the check only empty hand places.
  MjTile* claimed = restoring ? table_.FindFreeTile() : TakeLastDiscard(body.giverChair);
  if (restoring) {
    claimed->ResetState();
    claimed->state = TILE_ROW;
  }
  LayClaimedMeld(view, MJ_OPTION_GANG, start, count, claimed, body, own, 4);
}

// Passes each view to the gang operation of its seat, as PlaceMeld does for melds.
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

// Turns a peng already in the row into a gang by adding a tile at the block's fourth place. The
// peng is found by tile code, not by id, since the added tile has an id of its own.
void MjTableRows::PlaceBuGang(int32_t view, const MjMeldBody& body, int32_t restoring) {
  if (!ValidView(view)) return;
  const int32_t c = GetTileCode(body.claimed);
  int32_t start = -1;
  // Visits the same starts as FindFreeMeldBlock: 17, then 13, and so on down to the last block.
  for (int32_t i = kFirstBlock; i >= kFirstBlock - kBlockStep * (kMjMeldBlocks - 1); i -= kBlockStep) {
    const MjTile* t = table_.HandPlace(view, i);
    if (t && t->inUse && t->meldKind == MJ_OPTION_PENG && GetTileCode(t->tileId) == c) {
      start = i;
      break;
    }
  }
  // The fourth place has to be empty; for a peng starting at 13 that is place 10.
  if (start < 0 || table_.HandPlace(view, start - 3)) {
    WriteRunLog("MjGameBase: an added gang of code %d finds no peng in the row of view %d", c, view);
    return;
  }
  // The added tile: a free tile when restoring, the tile of that id from a
  // known hand, else the drawn tile.
  const bool byId = !restoring && IsRowFaceKnown(view);
  if (restoring ? !table_.FindFreeTile() : (byId ? FindTileInRow(view, body.claimed) < 0 : !HasDrawSlotTile(view))) {
    WriteRunLog("MjGameBase: an added gang of view %d misses its tile; not placed", view);
    return;
  }
  MjTile* added = nullptr;
  if (restoring) {
    added = table_.FindFreeTile();
    added->ResetState();
  } else if (byId) {
    added = view_.TakeTileFromRow(view, body.claimed);
    view_.ShiftRowAfterTake(view);
  } else {
    added = table_.HandPlace(view, 0);
    table_.HandPlace(view, 0) = nullptr;
  }
  const MjTile* peng = table_.HandPlace(view, start);
  // All three tiles change kind, so the same peng can no longer be found by a repeated added gang.
  for (int32_t k = 0; k < 3; ++k)
    if (MjTile* t = table_.HandPlace(view, start - k)) t->meldKind = MJ_OPTION_GANG;
  added->tileId = body.claimed;
  added->inUse = 1;
  added->faceUp = 1;
  added->concealed = 0;
  added->locked = added->selected = added->hovered = 0;
  added->state = TILE_ROW;
  added->view = view;
  added->facing = view_.OppositeView(view);
  // The added tile takes over the turned place and block number of the peng, so the four tiles
  // place themselves as one block.
  added->turnedPlace = peng->turnedPlace;
  added->rowCount = peng->rowCount;
  added->meldKind = MJ_OPTION_GANG;
  added->rowPlace = 3;
  table_.HandPlace(view, start - 3) = added;
}

// Lays four tiles of the player's own hand as a gang. No seat gave a tile, so the message's
// claimed id stands for the fourth one.
void MjTableRows::PlaceAnGangInRow(int32_t view, const MjMeldBody& body, int32_t restoring) {
  if (!ValidView(view)) return;
  const bool byId = !restoring && IsRowFaceKnown(view);
  const TileId four[4] = {body.own[0], body.own[1], body.own[2], body.claimed};
  // A hidden hand gives its last three tiles (the hand proper, above the
  // drawn-tile place, when the drawn tile is the fourth).
  bool tiles = false;
  if (byId)
    tiles = HasRowTiles(view, four, 4);
  else if (restoring)
    tiles = HasHandEnd(view, 3, 0) && table_.FindFreeTile();
  else
    tiles = HasDrawSlotTile(view) && HasHandEnd(view, 3, 1);
  if (!tiles) {
    WriteRunLog("MjGameBase: a concealed gang of view %d misses its tiles; not placed", view);
    return;
  }
  // With known faces, four tiles leave the row. If there is a drawn tile, closing the row refills
  // one place, so only three end places become free; without one all four do.
  const int32_t vacated = byId ? (HasDrawSlotTile(view) ? 3 : 4) : 3;
  int32_t count = 0;
  const int32_t start = CheckMeldBlock(view, 4, vacated, count, "concealed gang");
  if (start < 0) return;
  MjTile* own[3] = {};
  MjTile* fourth = nullptr;
  if (byId) {
    for (int k = 0; k < 3; ++k) own[k] = view_.TakeTileFromRow(view, body.own[k]);
    fourth = view_.TakeTileFromRow(view, body.claimed);
    view_.ShiftRowAfterTake(view);
  } else {
    TakeHandEnd(view, own, 3);
    if (restoring) {
      fourth = table_.FindFreeTile();
      fourth->ResetState();
    } else {
      fourth = table_.HandPlace(view, 0);
      table_.HandPlace(view, 0) = nullptr;
    }
  }
  const bool ownPlayer = view == kMjOwnView && !view_.IsSpectator();
  // The own player knows the tiles of the own gang.
  if (ownPlayer)
    for (int k = 0; k < 3; ++k) own[k]->tileId = body.own[k];
  // Must come before the faces are set below, because it turns each tile face up and writes 3 as
  // the turned place.
  LayMeld(view, MJ_OPTION_GANG, start, count, 3, fourth, -1, own, 4);
  for (int k = 0; k < 3; ++k) {
    own[k]->faceUp = 0;
    own[k]->turnedPlace = 1;
  }
  fourth->tileId = body.claimed;
  fourth->turnedPlace = 1;
  // The own player sees the fourth tile's face. For others it stays down unless the game
  // information says concealed gangs are shown; without that information it stays down.
  const bool shown = table_.info && table_.info->IsAnGangShown();
  fourth->faceUp = ownPlayer ? 1 : (shown ? 1 : 0);
}

// The other seats go through the view's own operation, which leads back to PlaceAnGangInRow, so a
// view that replaces it affects those seats but not the own one.
void MjTableRows::PlaceAnGang(int32_t view, const MjMeldBody& body, int32_t restoring) {
  if (view == kMjOwnView) {
    PlaceAnGangOwn(body, restoring);
  } else if (ValidView(view)) {
    view_.PlaceAnGangOther(view, body, restoring);
  }
}

int32_t MjGameBase::ClaimedTilePlace(int32_t view, int32_t giverView) { return MjTableRows::ClaimedPlace(view, giverView); }

void MjGameBase::PlaceAnGangOther(int32_t view, const MjMeldBody& body, int32_t restoring) {
  rows_.PlaceAnGangInRow(view, body, restoring);
}

void MjTableRows::PlaceAnGangOwn(const MjMeldBody& body, int32_t restoring) {
  PlaceAnGangInRow(kMjOwnView, body, restoring);
}
