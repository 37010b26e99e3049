#include "mahjong/mj_side_bars.h"

#include "engine/widgets/button.h"

namespace {
constexpr int kBoldWeight = 600;
}  // namespace

void MjAdvertBar::Layout() {
  AdvertBar::Layout();
  // The advert tab one pixel right of the platform's place; the score tab
  // keeps its own.
  if (Button* tab = GetAdvertTab()) {
    tab->MoveBy(1, 0);
    tab->Invalidate();
  }
}

void MjAdvertBar::ShowScoreHistory() { DrawScoreHistory(Metrics().headerHeight, kBoldWeight); }

void MjUserListBar::DrawHeader() { DrawHeaderTitles(kBoldWeight); }

void MjChatBox::Layout() {
  PlaceEmoticonPicker();
  ChatTextView* pane = GetPane();
  if (!pane) return;
  const int w = static_cast<int>(GetWidth()), h = static_cast<int>(GetHeight());
  pane->SetPosition(GetX(), GetY());
  if (w <= 0 || h <= 0) return;
  pane->ResizeBackground(w, h);
  ImageInfo top, row, bottom;
  FindImage(top, kChatBackgroundTop, 0);
  FindImage(row, kChatBackgroundRow, 0);
  FindImage(bottom, kChatBackgroundBottom, 0);
  const int topHeight = top.frame ? top.height : 0, bottomHeight = bottom.frame ? bottom.height : 0;
  if (top.frame) pane->DrawBackgroundImage(top, 0, 0, w, topHeight);
  // The middle rows stop above the bottom piece; a box shorter than the
  // three pieces has none, and its bottom piece overlaps the top one.
  if (row.frame && row.height > 0)
    for (int y = topHeight; y < h - bottomHeight; y += row.height) pane->DrawBackgroundImage(row, 0, y, w, row.height);
  if (bottom.frame) pane->DrawBackgroundImage(bottom, 0, h - bottomHeight, w, bottomHeight);
  pane->SetTextOffset(0, 3);
  pane->SetSize(w - 12, h - 7);
  pane->Invalidate();
  pane->ScheduleRepaint();
}

InputBarStyle MjInputBarStyle() {
  InputBarStyle s;
  s.boxPicture = kMjInputBoxPicture;
  s.editorHeight = 20;
  s.boxTrim = 20;
  s.boxShift = 25;
  s.boxQuarters = 3;
  s.boxDrop = 31;
  s.editorTrim = 15;
  s.quickShift = -5;
  s.sendShift = 0;
  s.recentreKeypad = false;
  s.quickMenuItemWidth = 208;
  s.quickMenuLift = 8;
  s.quickSetBack = 0xE6EDD4;
  s.quickSetFrame = 0x708359;
  s.quickSetItem = 0xE6EDD4;
  s.quickSetHover = 0xCBD6C0;
  s.quickSetPressed = 0xCBD6C0;
  s.quickSetSeparatorDark = 0xDAE3D0;
  s.quickSetSeparatorLight = 0xE9EFDD;
  return s;
}
