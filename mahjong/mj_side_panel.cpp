/*
 * Builds the side panel's bars and fits them between the panel's top and bottom edges. OnCreate
 * makes the bars if there is a host; Layout looks them up again, places the upper ones from the
 * top, anchors the input bar to the bottom and gives the chat box the height left over. In match
 * mode a match list replaces the advert bar, the user list and the painted background behind them.
 * Positions are centres, so the placing code works with half sizes.
 */
#include "mahjong/mj_side_panel.h"

#include <algorithm>

#include "engine/core/canvas_object.h"
#include "engine/core/engine_log.h"
#include "mahjong/mj_side_bars.h"
#include "panels/match_list.h"
#include "panels/side_panel_host.h"

namespace {

constexpr uint32_t kMagenta = 0xFF00FF;
constexpr const char* kSystemBarPicture = "bit_SystemBar";
// The separator strip is the system bar's bottom piece.
constexpr int kSeparatorFrame = 2;

// Adds a bar to the panel; a bar the panel could not take is freed.
template <typename T>
void AddBar(SubSystem& panel, T* bar) {
  // Deleted only when it was refused and is also unattached; freeing an attached bar would leave
  // its holder with a dangling pointer.
  if (!panel.AddObject(bar) && !bar->IsAttached()) delete bar;
}

}  // namespace

int MjSidePanel::OnCreate() {
  SetName(kSubSystemName);
  // The creation steps below use Host() without testing it, so a missing host has to end the work
  // here.
  if (!Host()) {
    WriteRunLog("side panel: no application to serve it; no bars are built");
    return 1;
  }
  CreateRoomBars();
  CreateChatBox();
  CreateInputBar();
  return 1;
}

void MjSidePanel::CreateRoomBars() {
  if (Host()->IsMatchMode()) {
    CreateMatchListBar();
    return;
  }
  // The sizes here are provisional, since DrawSystemBar fits both canvases to the panel's width on
  // layout.
  systemBar_ = CreateCanvas(100, 100, kMagenta);
  separator_ = CreateCanvas(100, 25, kMagenta);
  CreateAdvertBar();
  CreateUserListBar();
}

void MjSidePanel::CreateAdvertBar() { AddBar(*this, new MjAdvertBar()); }
void MjSidePanel::CreateChatBox() { AddBar(*this, new MjChatBox()); }
void MjSidePanel::CreateUserListBar() { SetUpUserListBar(new MjUserListBar()); }
void MjSidePanel::CreateInputBar() { SetUpInputBar(new MjInputBar()); }

// The chat box takes what the other bars leave: a panel 700 high with a gap of 10 and bars of 60,
// 40, 200 and 50 leaves 340. On a short panel the result can be zero or negative, which
// PlaceChatBox answers by hiding the box.
int MjSidePanel::GetChatBoxHeight() {
  IntRect r;
  GetRect(r);
  const int h = r.Height();
  if (Host()->IsMatchMode()) return h - GetOperateBarHeight() - GetMatchListBarHeight() - GetInputBarHeight();
  const int gap = GetScreenHeight() > kSmallScreenHeight ? kChatGap : kSmallScreenChatGap;
  return h - gap - GetAdvertBarHeight() - GetOperateBarHeight() - GetUserListBarHeight() - GetInputBarHeight();
}

// ---------------------------------------------------------------- layout

void MjSidePanel::PlaceBar(GameObject* bar, int width, int height, double top) {
  IntRect r;
  GetRect(r);
  // The size is set first because the centre is worked out from the bar's own height: top 100 and
  // height 30 give y 115.
  bar->SetSize(width, height);
  bar->SetPosition(r.left + r.Width() / 2, static_cast<int>(top + bar->GetHeight() / 2));
  bar->Invalidate();
}

void MjSidePanel::PlaceAdvertBar(AdvertBar* bar, int top) {
  IntRect r;
  GetRect(r);
  PlaceBar(bar, r.Width() - kBarInset, GetAdvertBarHeight(), top);
  // The rectangle is read from the bar's edges, so this must follow PlaceBar, which sets them.
  bar->SetBarRect(IntRect{static_cast<int32_t>(bar->GetLeft()), static_cast<int32_t>(bar->GetTop()),
                          static_cast<int32_t>(bar->GetRight()), static_cast<int32_t>(bar->GetBottom())});
  bar->Layout();
}

void MjSidePanel::DrawSystemBar(int operateTop, int advert, int userList) {
  IntRect r;
  GetRect(r);
  const int W = r.Width(), cx = r.left + W / 2;
  if (W < 1) return;
  if (systemBar_) {
    // Layout starts the user list 2 pixels below the advert height, so 6 extra pixels leave 4
    // beneath it. With advert 60 and user list 200 the background is 266 high and the list covers
    // 62 to 262.
    const int s = userList + advert + 6;
    systemBar_->Clear();
    systemBar_->ResizeImage(W, std::max(1, s));
    systemBar_->SetSize(W, s);
    ImageInfo top, middle, bottom;
    FindImage(top, kSystemBarPicture, 0);
    FindImage(middle, kSystemBarPicture, 1);
    FindImage(bottom, kSystemBarPicture, 2);
    if (top.frame) systemBar_->DrawThreePart(top, middle, bottom);
    systemBar_->SetDepth(GetDepth());
    systemBar_->SetPosition(cx, operateTop + s / 2);
    systemBar_->Show();
    systemBar_->Invalidate();
  }
  if (separator_) {
    ImageInfo strip;
    FindImage(strip, kSystemBarPicture, kSeparatorFrame);
    // A missing picture gives a strip of height 0, while the image behind it is still kept at
    // least 1 pixel high.
    const int h2 = strip.frame ? strip.height : 0;
    separator_->Clear();
    separator_->ResizeImage(W, std::max(1, h2));
    separator_->SetSize(W, h2);
    if (strip.frame) separator_->DrawImage(strip, 0, 0, strip.width, strip.height, 0.0, 1.0);
    // Its lower edge about the user list's top edge.
    separator_->SetPosition(cx, operateTop + advert - (h2 - 5) / 2);
    separator_->Show();
    separator_->Invalidate();
  }
}

void MjSidePanel::PlaceChatBox(int chatHeight) {
  ChatBox* box = FindChatBox();
  if (!box) return;
  IntRect r;
  GetRect(r);
  // With no room left the box is hidden and its own Layout is not run; a later call with enough
  // height shows it again.
  if (chatHeight < 1) {
    box->Hide();
    box->Invalidate();
    return;
  }
  // Puts the box's lower edge at the input bar's top: with panel top 0, height 700, input bar 40
  // and chat height 200, the centre is 560 and the box covers 460 to 660.
  box->SetPosition(r.left + (r.Width() + 1) / 2, r.top + r.Height() - GetInputBarHeight() - chatHeight / 2);
  box->SetSize(r.Width() - kBarInset, chatHeight);
  box->Show();
  box->Invalidate();
  // Comes last because MjChatBox::Layout arranges its text pane and background by the box's
  // current position and size.
  box->Layout();
}

void MjSidePanel::PlaceInputBar() {
  SystemInputBar* bar = FindInputBar();
  if (!bar) return;
  IntRect r;
  GetRect(r);
  const int input = GetInputBarHeight();
  bar->SetSize(r.Width() - kBarInset, input);
  // Measured from the bottom edge, so the input bar keeps its place whatever the bars above take
  // up.
  bar->SetPosition(r.left + r.Width() / 2, r.bottom - input / 2);
  bar->Invalidate();
  bar->Layout();
}

void MjSidePanel::Layout() {
  if (!Host()) return;
  IntRect r;
  GetRect(r);
  const int T = r.top, W = r.Width();
  const int operate = GetOperateBarHeight();
  if (GameObject* bar = FindObjectByName(kOperateBarName)) PlaceBar(bar, W - kBarInset, operate, T);
  // Zero in match mode, where no advert bar is built, so that no space is reserved for one.
  const int advert = Host()->IsMatchMode() ? 0 : GetAdvertBarHeight();
  if (AdvertBar* bar = FindAdvertBar()) PlaceAdvertBar(bar, T);
  if (SystemMatchListBar* bar = FindMatchListBar()) {
    PlaceBar(bar, W - kBarInset, GetMatchListBarHeight(), T + operate);
    bar->Show();
    bar->Layout();
  }
  if (UserListBar* bar = FindUserListBar()) {
    const int userList = GetUserListBarHeight();
    PlaceBar(bar, W - kBarInset, userList, T + operate + advert + 2);
    bar->Show();
    bar->Layout();
    DrawSystemBar(T + operate, advert, userList);
  }
  // Both modes end with these two.
  PlaceChatBox(GetChatBoxHeight());
  PlaceInputBar();
}
