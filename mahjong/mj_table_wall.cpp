// The table view's wall: four sides of stacks of two, the side in front of
// each view, laid from the pool and brought in line with the table record.
#include "engine/core/engine_log.h"
#include "mahjong/mj_app_base.h"
#include "mahjong/mj_game_base.h"
#include "mahjong/mj_restore.h"
#include "mahjong/mj_round_flow.h"
#include "mahjong/mj_tile_layout.h"

namespace {

// The wall side in front of a view position.
int32_t SideOfView(int32_t view, const MjTableState& table) {
  const int32_t own = table.app ? table.app->GetChairNo() : 0;
  return ((view + (own > 0 ? own : 0)) % 4 + 4) % 4;
}

}  // namespace

void MjRoundFlow::GetWallStackCounts(int32_t out[4]) const {
  const int32_t tiles = view_.GetTileCount();
  const int32_t base = tiles / 8, rest = tiles % 8;
  for (int s = 0; s < 4; ++s) out[s] = base;
  if (rest >= 2) ++out[0];
  if (rest >= 4) ++out[2];
  if (rest >= 6) ++out[1];
}

int32_t MjRoundFlow::GetWallStacksOfView(int32_t view) const {
  if (!MjTableState::ValidView(view)) return 0;
  int32_t counts[4];
  GetWallStackCounts(counts);
  return counts[SideOfView(view, table_)];
}

int32_t MjRoundFlow::GetWallStartOfView(int32_t view) const {
  if (!MjTableState::ValidView(view)) return 0;
  int32_t counts[4];
  GetWallStackCounts(counts);
  const int32_t side = SideOfView(view, table_);
  int32_t start = 0;
  for (int s = 0; s < side; ++s) start += 2 * counts[s];
  return start;
}

void MjRoundFlow::BuildWall() {
  // The tiles of a wall laid before go back to the pool first.
  for (MjTile*& t : table_.wall) {
    if (t && t->state == TILE_WALL) {
      t->ResetState();
      t->PlaceByState();
    }
    t = nullptr;
  }
  for (int32_t view = 0; view < 4; ++view) {
    const int32_t n = GetWallStacksOfView(view), s = GetWallStartOfView(view);
    for (int32_t j = 0; j < n; ++j) {
      for (int32_t half = 0; half < 2; ++half) {
        const int32_t p = s + 2 * j + half;
        if (p < 0 || p >= kMjWallPlaces) return;
        MjTile* t = table_.FindFreeTile();
        if (!t) return;  // the pool is used up: the wall stays incomplete
        t->ResetState();
        t->state = TILE_WALL;
        t->view = view;
        t->rowCount = 2 * n;
        t->rowPlace = 2 * j + half;
        const bool upper = half == 0;
        switch (view) {
          case 0:
            t->depth = (upper ? 1400 : 1200) - p;
            break;
          case 1:
            t->depth = upper ? 1200 : 1000;
            break;
          case 2:
            t->depth = (upper ? 1400 : 1200) + p;
            break;
          default:
            t->depth = upper ? 1600 : 1400;
            break;
        }
        table_.WallPlace(p) = t;
        t->PlaceByState();
      }
    }
  }
}

void MjRoundFlow::ShowWall(int32_t flag) {
  for (MjTile* t : table_.wall) {
    if (!t) continue;
    t->inUse = flag;
    MjShowPart(t, flag != 0);
  }
}

void MjRoundFlow::SetUpWall() {
  BuildWall();
  ShowWall(1);
  view_.TableClock().ResetTurnState();
}

void MjRoundFlow::SyncWall() {
  MjTableLists lists;
  if (!ReadTableLists(lists, "SyncWall")) return;
  const int32_t count = view_.GetTileCount();
  auto take = [this](int32_t p) {
    MjTile*& place = table_.WallPlace(p);
    if (!place) return;
    place->ResetState();
    place->PlaceByState();
    place = nullptr;
  };
  if (lists.flipped != kNoTile) {
    if (MjTile* t = table_.WallPlace(lists.jokerIndex)) {
      t->tileId = lists.flipped;
      t->faceUp = 1;
      t->PlaceByState();
    }
  }
  // The tail: backwards from the break in stacks of two, passing over the
  // turned-up tile (a pass counts as a draw).
  int32_t drawn = 0, skipped = 0;
  for (int32_t guard = 0; drawn < lists.tailDraws && guard <= count; ++guard) {
    const int32_t p = MjTailWallIndex(lists.wallTail, lists.jokerIndex, count, drawn, skipped);
    if (p < 0 || p >= count) break;
    take(p);
  }
  // The head: forwards from the break up to the next tile to draw; a head
  // at the break means the wall is used up.
  if (lists.wallHead == lists.wallTail) {
    for (int32_t p = 0; p < kMjWallPlaces; ++p) take(p);
    return;
  }
  for (int32_t p = lists.wallTail; p != lists.wallHead; p = (p + 1) % count) take(p);
}
