#include "mahjong/mj_scene_base.h"

#include <algorithm>

#include "engine/core/canvas_object.h"
#include "engine/core/sprite_object.h"
#include "engine/widgets/button.h"
#include "frame/splitter_bar.h"
#include "frame/main_game_view.h"

namespace {

constexpr int kTableTop = 25;
constexpr int kBottomEdge = 4;
constexpr int kScrollPictureVar = 27;

ImageInfo Find(SceneObject& s, const char* name) {
  ImageInfo info;
  s.FindImage(info, name, 0);
  return info;
}

}  // namespace

void MjSceneBase::InitFrameProperties() {
  SetIntVar(FP_LIST_METRIC_A, 25);
  SetIntVar(FP_LIST_METRIC_B, 22);
  SetIntVar(FP_LIST_ROW_HEIGHT, 26);
  SetIntVar(FP_LIST_COLUMN_WIDTH, 70);
  int scrollHeight = 0;
  if (const char* name = GetStringVar(kScrollPictureVar); name && *name) scrollHeight = Find(*this, name).height;
  SetIntVar(FP_SCROLL_PICTURE_HEIGHT, scrollHeight);
  SetIntVar(FP_BOARD_Z, 1);
}

void MjSceneBase::CreateFrameButtons() {
  GameFrameView::CreateFrameButtons();
  if (splitter_ && WorkAreaWidth() < kMjCollapseBelowWidth && splitter_->IsExpanded()) {
    splitter_->SetCollapsed(1);
    sideWidth_ = 0;
  }
}

void MjSceneBase::Layout() {
  const int W = ScreenW(), H = ScreenH();
  if (W < 1 || H < 1) return;
  AdvertWindowOps* advert = nullptr;
  if (GameObject* bar = FindObjectByName("AdvertBar")) advert = dynamic_cast<AdvertWindowOps*>(bar);
  if (advert && advert->IsAdvertShown()) advert->HideAdvertWindow();
  const bool expanded = !splitter_ || splitter_->IsExpanded();
  const int splitterW = splitter_ ? static_cast<int>(splitter_->GetWidth()) : 0;
  IntRect side;
  side.left = expanded ? W - sideWidth_ - kMjSideMargin : W;
  side.top = kTableTop;
  side.right = side.left + defaultSideWidth_;
  side.bottom = H - kBottomEdge;
  IntRect table;
  table.left = kMjSideMargin;
  table.top = kTableTop;
  table.right = (expanded ? W - sideWidth_ - kMjSideMargin : W - kMjSideMargin) - splitterW;
  table.bottom = H - kBottomEdge;
  sideRect_ = side;
  tableRect_ = table;
  if (subSystem_) subSystem_->SetRect(side);
  if (mainGame_) mainGame_->SetRect(table);
  UpdateTableDecoration();
  PlaceMatchWidgets(table);
  if (autoPlay_) autoPlay_->SetPosition(table.left + table.Width() / 2, table.top + table.Height() / 2 - 35);
  if (advert && advert->IsAdvertShown()) advert->ShowAdvertWindow();
}

void MjSceneBase::PaintTableCorners(bool halo) {
  if (!mainGame_) return;
  IntRect r;
  mainGame_->GetRect(r);
  const int w = r.Width(), h = r.Height(), m = std::min(w, h);
  if (halo) {
    const ImageInfo img = Find(*this, "TableHalo");
    if (img.frame && m > 0) PaintDrawImage(img, r.left + (w - m) / 2, r.top + (h - m) / 2, m, m, 0);
  }
  const int k = kMjCornerInset;
  const ImageInfo lt = Find(*this, "TableCornerLT");
  if (lt.frame) PaintDrawImage(lt, r.left + k, r.top + k, lt.width, lt.height, 0);
  const ImageInfo rt = Find(*this, "TableCornerRT");
  if (rt.frame) PaintDrawImage(rt, r.right - k - rt.width, r.top + k, rt.width, rt.height, 0);
  const ImageInfo lb = Find(*this, "TableCornerLB");
  if (lb.frame) PaintDrawImage(lb, r.left + k, r.bottom - k - lb.height, lb.width, lb.height, 0);
  const ImageInfo rb = Find(*this, "TableCornerRB");
  if (rb.frame) PaintDrawImage(rb, r.right - k - rb.width, r.bottom - k - rb.height, rb.width, rb.height, 0);
}

void MjSceneBase::RebuildChrome() {
  CreateTitleBar();
  CreateLeftBorder();
  CreateRightBorder();
  CreateBottomBorder();
  LayoutSplitter();
}

void MjSceneBase::UpdateTableDecoration() {
  const int W = ScreenW(), H = ScreenH();
  const ImageInfo pattern = Find(*this, "TablePatten");
  if (pattern.frame && pattern.width > 0 && pattern.height > 0)
    for (int y = 0; y < H; y += pattern.height)
      for (int x = 0; x < W; x += pattern.width) PaintDrawImage(pattern, x, y, pattern.width, pattern.height, 0);
  PaintTableCorners(true);
  RebuildChrome();
}

void MjSceneBase::ShowAutoPlay(int on) {
  if (!autoPlay_) {
    autoPlay_ = CreateSprite("animation_autoplaying");
    if (!autoPlay_) return;
    autoPlay_->SetDepth(kAutoPlayDepth);
    IntRect t;
    GetMainViewRect(t);
    autoPlay_->SetPosition(t.left + t.Width() / 2, t.top + t.Height() / 2 - 35);
  }
  StopActionsOf(autoPlay_->GetId());
  if (on) {
    StartFrameAnimation(autoPlay_, 0, -1, 0, 0);
    autoPlay_->Show();
  } else {
    autoPlay_->Hide();
  }
  autoPlay_->Invalidate();
}

void MjSceneBase::ShowRequestBoard(GameObject* board) {
  if (!board) return;
  const int n = GetIntVar(FP_BOARD_Z) + 1;
  SetIntVar(FP_BOARD_Z, n);
  board->SetDepth(kDialogDepth + 10.0 * n);
  const double bw = board->GetWidth(), bh = board->GetHeight();
  const double x = ScreenW() - bw / 2 - 4;
  board->SetPosition(x, ScreenH() + bh / 2);
  board->Show();
  board->Invalidate();
  StartMoveTo(board, static_cast<int>(x), static_cast<int>(ScreenH() - bh / 2), 15.0, 0.0, 15.0);
  if (host_) host_->FlashMainWindow();
}

std::string MjSceneBase::GetPropsShopAddress() const {
  const std::string host = host_ ? host_->GetShopHost() : std::string();
  return host.empty() ? std::string() : host + "/props";
}

void MjSceneBase::OpenRechargePage() {
  const std::string url = GetRechargeAddress();
  if (url.empty() || !host_) return;
  if (host_->IsStandalone()) {
    host_->OpenUrl(url);
  } else {
    host_->AskHallOpenUrl(url, 1);
  }
}

void MjSceneBase::OpenPropsShop() {
  const std::string url = GetPropsShopAddress();
  if (url.empty() || !host_) return;
  if (host_->IsStandalone()) {
    host_->OpenUrl(url);
  } else {
    host_->AskHallOpenUrl(url, 1);
  }
}

int MjSceneBase::OnEvent(const EventRecord& record) {
  switch (record.messageId) {
    case MJ_SE_CLEAR_NEGATIVE:
      OpenPropsShop();
      return 1;
    case MJ_SE_RECHARGE:
      OpenRechargePage();
      return 1;
    case FE_BOARD_CLOSE:
      if (clearNegativeButton_) clearNegativeButton_->Hide();
      break;
    default:
      break;
  }
  return GameFrameView::OnEvent(record);
}
