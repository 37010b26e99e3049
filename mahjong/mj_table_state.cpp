/*
 * Resets claim records, maps claim kinds to buttons, and finds free tiles by each tile's own
 * state, without consulting the place arrays.
 */
#include "mahjong/mj_table_state.h"

#include "engine/widgets/button.h"
#include "mahjong/mj_game_info.h"
#include "mahjong/mj_tile.h"

void MjClaimOption::Clear() {
  giverChair = -1;
  tile = kNoTile;
  candidateCount = 0;
  for (TileId& t : candidates) t = kNoTile;
  enabled = 0;
  otherMayHu = 0;
  robGangKind = 0;
}

Button* MjTableState::ClaimButton(int kind) const {
  switch (kind) {
    case MJ_OPTION_PENG:
      return pengButton;
    case MJ_OPTION_GANG:
      return gangButton;
    case MJ_OPTION_CHI:
      return chiButton;
    case MJ_OPTION_HU:
      return huButton;
    case MJ_OPTION_GUO:
      return guoButton;
    default:
      return nullptr;
  }
}

bool MjTableState::IsChiAllowed() const { return info && info->IsChiAllowed(); }

MjTile* MjTableState::FindFreeTile() const {
  for (MjTile* t : pool)
    if (t && t->state == TILE_FREE) return t;
  return nullptr;
}

// Only the pointers go: a tile that was in a place keeps its state, so FindFreeTile passes over it
// until that state becomes TILE_FREE.
void MjTableState::ClearPlaces() {
  wall.fill(nullptr);
  for (auto& row : hands) row.fill(nullptr);
  thrown.fill(nullptr);
  for (auto& row : discards) row.fill(nullptr);
}

void MjShowPart(GameObject* part, bool shown) {
  // Table parts are null until made, so callers may pass them unchecked.
  if (!part) return;
  if (shown) {
    part->Show();
  } else {
    part->Hide();
  }
  part->Invalidate();
}
