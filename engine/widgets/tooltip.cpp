#include "engine/widgets/tooltip.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "engine/core/canvas_object.h"
#include "engine/core/engine_events.h"
#include "engine/widgets/button.h"

namespace {

constexpr uint32_t kWhite = 0xffffff;

// Towards zero, kept inside the int range (NaN gives 0).
int Truncate(double v) {
  if (!(v == v)) return 0;
  return static_cast<int>(std::clamp(std::trunc(v), static_cast<double>(std::numeric_limits<int>::min()),
                                     static_cast<double>(std::numeric_limits<int>::max())));
}

}  // namespace

int Tooltip::OnCreate() {
  canvas_ = CreateCanvas(10, 10, kWhite);
  if (!canvas_) return 1;
  canvas_->SetTopLayer();
  canvas_->SetFont(kFontSize, 400, kWidgetFace);
  canvas_->SetTextColour(0, 1.0);
  canvas_->Invalidate();
  SetBody(canvas_, kWidgetLinkFlags);
  return 1;
}

int Tooltip::Resize(const char* text, int maxWidth) {
  if (!canvas_) return kMargin;
  const uint64_t bytes = text ? std::strlen(text) : 0;
  const uint64_t size = static_cast<uint64_t>(std::max(canvas_->Style().size, 0));
  // Room for the border and the margins on both sides stays inside an int.
  constexpr uint64_t kWidest = std::numeric_limits<int>::max() - 4 * kMargin;
  const uint64_t natural = std::min(bytes * size / 2, kWidest);
  uint64_t width = natural;
  if (maxWidth > 0 && natural >= static_cast<uint64_t>(maxWidth)) width = static_cast<uint64_t>(maxWidth);
  // A box without room for a character still gets a column to measure in.
  const int w = static_cast<int>(std::max<uint64_t>(width, 1));
  // Measured without margins: the margins lie outside the text width.
  canvas_->SetTextMargins(0, 0);
  const int h = std::max(canvas_->MeasureText(text ? text : "", w), 0);
  const int boxH = h > std::numeric_limits<int>::max() - 2 * kMargin ? std::numeric_limits<int>::max() : h + 2 * kMargin;
  canvas_->ResizeImage(w + 2 * kMargin, boxH);
  canvas_->SetSize(w + 2 * kMargin, boxH);
  canvas_->SetTextMargins(kMargin, kMargin);
  return kMargin;
}

void Tooltip::DrawFrame() {
  if (!canvas_) return;
  canvas_->Clear();
  canvas_->DrawBorder(kBorderColour, 1);
}

void Tooltip::SetText(const char* text, int maxWidth) {
  const int margin = Resize(text, maxWidth);
  DrawFrame();
  if (canvas_) {
    canvas_->DrawText(margin, margin, text ? text : "");
    canvas_->Invalidate();
  }
}

void Tooltip::Attach(GameObject* owner, const char* text, int maxWidth) {
  if (!owner) return;
  SetText(text, maxWidth);
  // The records wait in the queue until the next update, when the owner
  // may already be gone: they name it by id.
  owner->AddHandler(EV_MOUSE_ENTER, GetId(), EV_SHOW, owner->GetId(), 0);
  owner->AddHandler(EV_MOUSE_LEAVE, GetId(), EV_HIDE, 0, 0);
}

void Tooltip::FadeIn(double step, int hideAfter) {
  StopActionsOf(GetId());
  if (!IsVisible()) {
    SetAlpha(0);
    Show();
  }
  Invalidate();
  // A fade that gains nothing per tick would leave the tip invisible.
  if (!(step > 0)) {
    SetAlpha(1.0);
    Invalidate();  // drawn now that it is opaque
    if (hideAfter) StartShowHide(this, 0);
    return;
  }
  BeginGroup();
  StartFadeTo(this, step, 1.0);
  if (hideAfter) {
    NextGroup();
    StartShowHide(this, 0);
  }
  EndGroup();
}

void Tooltip::HideTip() {
  StopActionsOf(GetId());
  Hide();
  Invalidate();
}

void Tooltip::PlaceAbove(GameObject* owner) {
  if (!owner) return;
  const double hw = GetWidth() / 2;
  const double hh = GetHeight() / 2;
  int x = Truncate(owner->GetX() + hw);
  int y = Truncate(owner->GetTop() - hh);
  const int screenWidth = GetScreenWidth();
  if (x + hw > screenWidth) x = Truncate(screenWidth - hw);
  if (x - hw < 0) x = Truncate(hw);
  if (y - hh < 0) y = Truncate(hh);
  BringToFront();
  SetPosition(x, y);
  Invalidate();
}

int Tooltip::OnEvent(const EventRecord& record) {
  switch (record.messageId) {
    case EV_SHOW: {
      // Resolved now, not when the mouse entered: the owner may be gone.
      GameObject* owner = record.param1 ? FindObject(static_cast<int32_t>(record.param1)) : nullptr;
      if (!owner) return 1;
      PlaceAbove(owner);
      FadeIn(kFadeStep, 0);
      return 1;
    }
    case EV_HIDE:
      HideTip();
      return 1;
    default:
      return GameObject::OnEvent(record);
  }
}
