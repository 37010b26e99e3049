#pragma once
// Where the table draws its parts: the metrics of the screen size class
// that the tiles and boards place themselves by, the rectangles of the
// walls, the discard areas and the table centre, the anchors of the hand
// rows, the places of the clock, the claim buttons, the start button and
// slogan, the dice, the skill and volume panels and the wait sign, and the
// table style.
//
// The front keeps OnLayout and the layout operations the game's view
// replaces (LayoutClock); they are defined in mj_table_layout.cpp.
#include <cstdint>

#include "mahjong/mj_table_state.h"
#include "mahjong/mj_tile_layout.h"

class MjGameBase;

class MjTableLayout {
 public:
  MjTableLayout(MjGameBase& view, MjTableState& table) : view_(view), table_(table) {}

  // The main view rectangle (the table's own without a root view).
  void GetMainRect(MjRect& out) const;
  void GetTileScreen(MjTileScreen& out) const;
  // The metrics for the view's size; also the chat colours of the panels.
  void SetupMetrics(int32_t width, int32_t height);
  void SetupMetricsScaled(double scale);
  bool GetCentreRect(MjRect& out) const;
  // A wall side's rectangle: the four sides meet like a pinwheel around the
  // table's centre without crossing (MjWallRect).
  void GetWallRect(int32_t view, MjRect& out) const;
  // One wall tile of the rows and of the columns, as the skin draws them
  // for the screen's height (the wall metrics without the pictures).
  MjWallTileSize GetWallTileSize() const;
  void GetDiscardRect(int32_t view, MjRect& out) const;
  void GetViewAnchor(int32_t view, MjPoint& out) const;
  void LayoutClaimButtons();
  // The wait sign of rooms that seat their players themselves, until the
  // table is entered.
  void ShowWaitSign();
  void PlaceWaitSign();
  void HideWaitSign();
  void SetTableStyle(int32_t flag);
  void ApplyTableStyleToTiles();
  void RefreshBoardsForStyle();

 private:
  MjGameBase& view_;
  MjTableState& table_;
};
