// The table view's layout: the metrics and rectangles of the screen size
// class, the anchors of the rows and the places of the table's parts.
#include "mahjong/mj_table_layout.h"

#include <algorithm>

#include "engine/core/canvas_object.h"
#include "engine/core/sprite_object.h"
#include "engine/widgets/button.h"
#include "engine/widgets/image_font.h"
#include "frame/game_frame_view.h"
#include "frame/splitter_bar.h"
#include "mahjong/mj_app_base.h"
#include "mahjong/mj_game_base.h"
#include "mahjong/mj_volume_slider.h"
#include "mahjong/mj_game_info.h"
#include "platform/text.h"

// ---- the screen and the metrics ------------------------------------------------

void MjTableLayout::GetMainRect(MjRect& out) const {
  IntRect r;
  GetMainViewRect(r);
  // Without a root view (a table on its own) the table is the main view.
  if (r.right <= r.left || r.bottom <= r.top) view_.GetRect(r);
  out = {r.left, r.top, r.right, r.bottom};
}

// Collects what the tile layout functions need to know about the screen. Without a frame view or a
// splitter the side panel counts as hidden, so a table on its own is laid out at full width.
void MjTableLayout::GetTileScreen(MjTileScreen& out) const {
  out.screenWidth = view_.GetScreenWidth();
  out.screenHeight = view_.GetScreenHeight();
  GetMainRect(out.mainView);
  GameFrameView* frame = GetFrameView();
  SplitterBar* splitter = frame ? frame->GetSplitter() : nullptr;
  out.sidePanelShown = splitter && splitter->IsExpanded();
}

// Both arguments are ignored: the size is read again through GetTileScreen. The scaled step is
// called on the view, not on this class. Variable 50014 is the one OnRelayPlayerState reads as the
// colour of a player's name.
void MjTableLayout::SetupMetrics(int32_t, int32_t) {
  view_.SetIntVar(50013, 0x787800);
  view_.SetIntVar(50014, 0xE6641E);
  view_.SetIntVar(50015, 0x404040);
  view_.SetupMetricsScaled(1.0);
}

// Fills table_.metrics in place from the screen size, the main view size and the scale. Whatever
// reads a metric, such as OwnTileHeight below, must run after this.
void MjTableLayout::SetupMetricsScaled(double scale) {
  MjTileScreen s;
  GetTileScreen(s);
  MjFillMetricsFor(table_.metrics, s.screenWidth, s.screenHeight, s.mainView.Width(), s.mainView.Height(), scale);
}

// ---- rectangles and anchors -------------------------------------------------------

bool MjTableLayout::GetCentreRect(MjRect& out) const {
  // Only the main view's width and height go in, not its corner. The result tells whether out was
  // set, and GetWallRect stops when it was not.
  MjTileScreen s;
  GetTileScreen(s);
  return MjCentreRect(s.mainView.Width(), s.mainView.Height(), s.screenWidth, s.sidePanelShown,
                      view_.GetTileCount(), out);
}

// Starts from the metrics and replaces each pair by the skin picture's size only when both its
// sides are above zero. The row and the column picture are judged separately, so one may come from
// the skin and the other from the metrics.
MjWallTileSize MjTableLayout::GetWallTileSize() const {
  const MjMetrics& m = table_.metrics;
  MjWallTileSize size;
  size.rowWidth = m.WallRowStep;
  size.rowHeight = m.WallRowHeight;
  size.columnWidth = m.WallColumnWidth;
  size.columnHeight = m.WallColumnStep;
  // The skin's wall pictures of the screen's height: rows and columns.
  const int32_t wallClass = MjWallClassOf(view_.GetScreenHeight());
  ImageInfo img;
  view_.FindImage(img, plat::FormatText("wa%d_deal13", wallClass).c_str(), 0);
  if (img.width > 0 && img.height > 0) {
    size.rowWidth = img.width;
    size.rowHeight = img.height;
  }
  // Cleared so that a failed second lookup cannot leave the row picture's size to be taken for the
  // column's.
  img = ImageInfo{};
  view_.FindImage(img, plat::FormatText("wa%d_deal02", wallClass).c_str(), 0);
  if (img.width > 0 && img.height > 0) {
    size.columnWidth = img.width;
    size.columnHeight = img.height;
  }
  return size;
}

// Leaves out untouched when the view is invalid or there is no centre rectangle, so a caller
// should pass in a rectangle it can live with.
void MjTableLayout::GetWallRect(int32_t view, MjRect& out) const {
  MjRect c;
  if (!MjTableState::ValidView(view) || !GetCentreRect(c)) return;
  const MjRoundFlow& flow = view_.RoundFlow();
  // Facing walls share the longer length, which keeps the two sides equal: with 18 stacks at view
  // 1 and 17 at view 3, both rows are measured with 18.
  const int32_t rowStacks = std::max(flow.GetWallStacksOfView(1), flow.GetWallStacksOfView(3));
  const int32_t columnStacks = std::max(flow.GetWallStacksOfView(0), flow.GetWallStacksOfView(2));
  out = MjWallRect(view, c, rowStacks, columnStacks, GetWallTileSize(), table_.metrics);
}

// Follows the wall of the same view. If GetWallRect sets nothing, MjDiscardRect works from the
// default rectangle.
void MjTableLayout::GetDiscardRect(int32_t view, MjRect& out) const {
  MjRect wall;
  GetWallRect(view, wall);
  out = MjDiscardRect(view, wall, table_.metrics);
}

// Gives a point in front of each hand row: view 0 at the left, 1 at the top, 2 at the right and 3
// at the bottom. With L = 0, h = 60 and LeftHandStep = 20, view 0 gets x = 20 + 20 + 60 + 35 =
// 135. An unknown view gets the origin.
void MjTableLayout::GetViewAnchor(int32_t view, MjPoint& out) const {
  const MjMetrics& m = table_.metrics;
  IntRect r;
  view_.GetRect(r);
  const int32_t L = r.left, T = r.top, R = r.right, B = r.bottom, W = R - L, H = B - T;
  const int32_t h = m.OwnTileHeight;
  switch (view) {
    case 0:
      out = {L + h / 3 + m.LeftHandStep + h + 35, T + H / 2};
      break;
    case 1:
      out = {L + W / 2, m.TopHandDepth + h / 2 + T + 35};
      break;
    case 2:
      out = {R - h / 3 - h - m.RightHandStep - 35, T + H / 2};
      break;
    case 3:
      out = {L + W / 2, B - h - 35};
      break;
    default:
      out = {0, 0};
      break;
  }
}

// ---- the places of the parts --------------------------------------------------------

void MjGameBase::LayoutClock() {
  // The half width is taken in whole pixels, so a width of 801 gives 400. Without a hand sprite hw
  // is 0 and the digits stand one pixel right of the middle; with one they start from the hand's
  // own x plus one.
  IntRect r;
  GetRect(r);
  SpriteObject* hand = table_.clockHand;
  const double W = r.right - r.left, H = r.bottom - r.top;
  const double hw = hand ? hand->GetWidth() : 0;
  const double y = r.top + H / 2 - 35;
  if (hand) hand->SetPosition(r.left + static_cast<int>(W) / 2 - hw * 0.5, y);
  if (table_.clockDigits) table_.clockDigits->SetPosition(r.left + static_cast<int>(W) / 2 - hw * 0.5 + 1, y);
}

// Sets the buttons in one row, a button width c apart, in the right half of the table. With L = 0,
// W = 1000, c = 43, a tall screen and chi allowed, x0 = 500 + 137 + 21 + 10 = 668, which puts guo
// at 658, hu at 711 and chi at 840.
void MjTableLayout::LayoutClaimButtons() {
  IntRect r;
  view_.GetRect(r);
  Button* guo = table_.guoButton;
  const int32_t L = r.left, B = r.bottom, W = r.right - r.left;
  const int32_t c = guo ? static_cast<int32_t>(guo->GetWidth()) : 43;
  const int32_t hb = guo ? static_cast<int32_t>(guo->GetHeight()) : 43;
  const bool shortScreen = view_.GetScreenHeight() <= 600;
  const int32_t m = shortScreen ? 0 : 10, gap = shortScreen ? 5 : 15;
  // Without chi the row has one button fewer, and k = 1 moves its start right by about half a
  // button to keep it balanced; the chi button is then left where it is.
  const int32_t k = table_.IsChiAllowed() ? 0 : 1;
  // With B = 768, hb = 43, OwnTileHeight = 60 and a gap of 15 this is -21 + 768 - 60 - 15 - 35 =
  // 637, just above the own hand.
  const int32_t y = -hb / 2 + B - table_.metrics.OwnTileHeight - gap - 35;
  const int32_t x0 = L + W / 2 + (W / 2 + c * (k - 5) - 10) / 2 + c / 2 + m;
  if (guo) guo->SetPosition(x0 - 10, y);
  if (table_.huButton) table_.huButton->SetPosition(x0 + c, y);
  if (table_.gangButton) table_.gangButton->SetPosition(x0 + 2 * c, y);
  if (table_.pengButton) table_.pengButton->SetPosition(x0 + 3 * c, y);
  if (table_.chiButton && !k) table_.chiButton->SetPosition(x0 + 4 * c, y);
}

// The metrics come first because the claim buttons and the start button are placed by
// OwnTileHeight. Parts that do not exist are skipped, so this can run while the table is still
// incomplete.
void MjGameBase::OnLayout() {
  MjTableState& t = table_;
  IntRect r;
  GetRect(r);
  const int32_t L = r.left, T = r.top, B = r.bottom, W = r.right - r.left, H = r.bottom - r.top;
  layout_.SetupMetrics(W, H);
  LayoutClock();
  layout_.LayoutClaimButtons();
  if (t.startButton) {
    const double y = B - t.metrics.OwnTileHeight - 35 - t.startButton->GetHeight() * 0.5 + 10 +
                     (GetScreenHeight() <= 600 ? 15 : 0);
    t.startButton->SetPosition(W / 2, y);
    // The slogan hangs from the start button's bottom edge, so the button must already have its
    // new place.
    if (t.slogan) t.slogan->SetPosition(W / 2 + 5, t.startButton->GetBottom() + t.slogan->GetHeight() * 0.5 + 8);
  }
  if (t.waitSign) t.waitSign->SetPosition(L + W / 2, T + H / 2 - 35);
  if (t.askCardViewButton)
    t.askCardViewButton->SetPosition(L + t.askCardViewButton->GetWidth() * 0.5,
                                     B - t.askCardViewButton->GetHeight() * 0.5);
  // Even dice go 53 to the left of the middle and odd ones 53 to the right, all at one height, so
  // dice 0 and 2 share a place, as do 1 and 3.
  for (int i = 0; i < 4; ++i) {
    SpriteObject* die = t.dice[static_cast<size_t>(i)];
    if (die) die->SetPosition(L + W / 2 + (i % 2 == 0 ? -53 : 53), T + (H - 99) / 2 - 35);
  }
  LayoutGameInfoPanel();
  // The banner is moved only while it is visible, since its place depends on the end chair held by
  // the game information.
  if (t.huBanner && t.huBanner->IsVisible() && t.info) {
    MjPoint p;
    layout_.GetViewAnchor(ChairToView(t.info->GetEndChair()), p);
    t.huBanner->SetPosition(p.x, p.y);
  }
  if (t.skillPanel) {
    const double pw = t.skillPanel->GetWidth(), ph = t.skillPanel->GetHeight();
    const bool slidIn = t.hideSkillButton && t.hideSkillButton->IsVisible();
    // With the hide button visible the whole panel stands inside the left edge. Otherwise it is
    // pushed out until 40 pixels remain: a width of 200 puts its centre at L - 60.
    t.skillPanel->SetPosition(slidIn ? L + pw * 0.5 : L - pw * 0.5 + 40, B - ph * 0.5 + 2);
    // The buttons are measured from the panel's new left edge and so travel with it. The auto-play
    // button's width is the step: with a = 3 and w = 30 they stand at 18, 49, 79 and 115.
    const double a = t.skillPanel->GetLeft() + 3;
    const double w = t.autoPlayButton ? t.autoPlayButton->GetWidth() : 0;
    const double cy = t.skillPanel->GetY();
    if (t.autoPlayButton) t.autoPlayButton->SetPosition(a + w / 2, cy + 3);
    if (t.volumeButton) t.volumeButton->SetPosition(a + w / 2 + w + 1, cy + 3);
    if (t.sortButton) t.sortButton->SetPosition(a + w / 2 + 2 * w + 1, cy + 3);
    if (t.hideSkillButton) t.hideSkillButton->SetPosition(a + 3 * w + 22, cy);
    if (t.showSkillButton) t.showSkillButton->SetPosition(a + 3 * w + 22, cy);
  }
  if (t.volumePanel) {
    const double pw = t.volumePanel->GetWidth(), ph = t.volumePanel->GetHeight();
    t.volumePanel->SetPosition(L + pw * 0.5, B - 13 - ph * 0.5);
    // Read after the panel has moved, because the switches and sliders are fixed offsets from its
    // top left corner.
    const double pl = t.volumePanel->GetLeft(), pt = t.volumePanel->GetTop();
    if (t.musicButton) t.musicButton->SetPosition(pl + 57, pt + 265);
    if (t.effectsButton) t.effectsButton->SetPosition(pl + 161, pt + 265);
    // The sliders stand above their switches.
    if (t.musicSlider) t.musicSlider->SetPosition(pl + 57, pt + 140);
    if (t.effectSlider) t.effectSlider->SetPosition(pl + 161, pt + 140);
  }
  for (MjPlayerBoard* board : t.boards)
    if (board) board->Layout();
  RepaintAll();
}

// ---- the wait sign and the table style -------------------------------------------------

void MjTableLayout::ShowWaitSign() {
  if (table_.app && table_.app->IsEntered()) return;
  // The sprite is made on the first call and kept for later ones. If it cannot be made, the table
  // goes on without a sign.
  if (!table_.waitSign) {
    table_.waitSign = view_.CreateSprite("waitsolo");
    if (!table_.waitSign) return;
    table_.waitSign->SetDepth(52000);
  }
  PlaceWaitSign();
  view_.StartFrameAnimation(table_.waitSign, 0, -1, 0, 0);  // looping
  MjShowPart(table_.waitSign, true);
  PlaceWaitSign();
}

void MjTableLayout::PlaceWaitSign() {
  if (!table_.waitSign) return;
  IntRect r;
  view_.GetRect(r);
  const int32_t W = r.right - r.left, H = r.bottom - r.top;
  // The style decides the height: with r.top = 0 and H = 700 a nonzero style gives 315 and style 0
  // gives 280.
  table_.waitSign->SetPosition(r.left + W / 2, table_.tableStyle ? r.top + H / 2 - 35 : r.top + (4 * H) / 10);
}

// Stops the endless frame animation that ShowWaitSign started, then hides the sprite but keeps it
// for the next showing.
void MjTableLayout::HideWaitSign() {
  if (!table_.waitSign) return;
  view_.StopActionsOf(table_.waitSign->GetId());
  MjShowPart(table_.waitSign, false);
}

// The flag is stored first because the tiles and the wait sign read it from the table state.
void MjTableLayout::SetTableStyle(int32_t flag) {
  table_.tableStyle = flag;
  ApplyTableStyleToTiles();
  RefreshBoardsForStyle();
  PlaceWaitSign();
}

// Each pooled tile holds its own copy of the style, so the copy is renewed before the tile places
// itself again.
void MjTableLayout::ApplyTableStyleToTiles() {
  for (MjTile* t : table_.pool) {
    if (!t) continue;
    t->tableStyle = table_.tableStyle;
    t->PlaceByState();
  }
}

void MjTableLayout::RefreshBoardsForStyle() {
  // In phase 0 the boards are left alone; later, boards with a negative chair are skipped.
  if (table_.phase == 0) return;
  for (MjPlayerBoard* b : table_.boards)
    if (b && b->chair >= 0) b->RelayoutStatus();
}
