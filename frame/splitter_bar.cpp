/*
 * Draws a narrow bar with an arrow and turns a press on the arrow into a width change of the side
 * panel. OnCreate builds the two canvases and routes the arrow's mouse events back to this object.
 * The owner then calls SetBarGeometry and after it Layout, which sizes, places and redraws both
 * parts. OnEvent flips collapsed_, which also decides the arrow picture.
 */
#include "frame/splitter_bar.h"

#include "engine/core/canvas_object.h"
#include "engine/core/engine_events.h"
#include "frame/game_frame_view.h"

namespace {

constexpr uint32_t kKey = 0xFF00FF;
constexpr const char* kBackground = "左右分隔条_bg";
constexpr const char* kArrowRight = "箭头右";
constexpr const char* kArrowLeft = "箭头左";

}  // namespace

int SplitterBar::OnCreate() {
  SetName("SplitterBar");
  ImageInfo right;
  FindImage(right, kArrowRight, 0);
  const int wa = right.width;
  const int ha = right.height;
  // Without an arrow picture the width falls back to 6. The height of 10 is provisional, as Layout
  // recreates the body at the bar's size.
  body_ = CreateCanvas(wa < 1 ? 6 : wa, 10, kKey);
  if (body_) {
    SetBody(body_, LINK_PART);
    body_->Show();
  }
  arrow_ = CreateCanvas(wa < 1 ? 6 : wa, ha > 0 ? ha : 85, kKey);
  if (arrow_) {
    const int32_t me = GetId();
    arrow_->AddHandler(EV_LBUTTON_DOWN, me, kArrowPress);
    arrow_->AddHandler(EV_MOUSE_ENTER, me, kArrowEnter);
    arrow_->AddHandler(EV_MOUSE_LEAVE, me, kArrowLeave);
    arrow_->SetInputEnabled(1);
    arrow_->Show();
    AddChild(arrow_, LINK_PART_NO_SIZE);
  }
  return 1;
}

void SplitterBar::SetBarGeometry(double cx, double cy, double w, double h) {
  barX_ = cx;
  barY_ = cy;
  barW_ = w;
  barH_ = h;
}

// A view set through SetFrameView wins over the current one; callers still test the result for
// null.
GameFrameView* SplitterBar::FrameView() const {
  if (view_) return view_;
  return GetCurrentFrameView();
}

void SplitterBar::Layout() {
  if (body_) {
    const int w = static_cast<int>(barW_), h = static_cast<int>(barH_);
    // Fractions are cut and 1 is the least: a width of 6.8 gives 6 pixels, 0 gives 1.
    body_->Create(w > 0 ? w : 1, h > 0 ? h : 1, kKey);
    body_->SetPosition(barX_, barY_);
  }
  if (arrow_) {
    arrow_->SetPosition(barX_, barY_);
    arrow_->SetDepth(GetDepth() + 0.001);
  }
  Redraw();
}

void SplitterBar::Redraw() {
  if (body_) {
    ImageInfo bg;
    FindImage(bg, kBackground, 0);
    body_->Clear();
    if (bg.frame) body_->DrawImage(bg, 0, 0, 0, 0, 0, 1.0);
    body_->Invalidate();
  }
  ShowArrowFrame(0);
}

void SplitterBar::ShowArrowFrame(int n) {
  if (!arrow_) return;
  ImageInfo pic;
  FindImage(pic, collapsed_ ? kArrowLeft : kArrowRight, n);
  arrow_->Clear();
  if (pic.frame) arrow_->DrawImage(pic, 0, 0, -1, -1, 0, 1.0);
  arrow_->Invalidate();
}

int SplitterBar::OnEvent(const EventRecord& record) {
  GameFrameView* view = FrameView();
  auto sound = [&](const char* name) {
    if (view) {
      view->PlaySound(name);
    } else {
      PlaySound(name, 1, nullptr);
    }
  };
  switch (record.messageId) {
    case kArrowEnter:
      ShowArrowFrame(1);
      sound("SndTouchButton");
      break;
    case kArrowLeave:
      ShowArrowFrame(0);
      break;
    case kArrowPress:
      sound("SndHitButton");
      // collapsed_ flips before the view lays out, so both that layout and the arrow picture see
      // the new state. Without a view only the arrow changes.
      if (!collapsed_) {
        collapsed_ = 1;
        if (view) view->SetSidePanelWidth(0);
      } else {
        collapsed_ = 0;
        if (view) view->SetSidePanelWidth(view->GetSidePanelWidth());
      }
      if (view) view->Layout();
      ShowArrowFrame(0);
      break;
    default:
      break;
  }
  return Control::OnEvent(record);
}
