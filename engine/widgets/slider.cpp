/*
 * Shows a fraction by cutting a fill picture to length, and turns drags and presses back into that
 * fraction. SetValue, ValueFromX and the timed ticks store value_ and then call Redraw, which
 * clamps it, draws the fill and places the thumb. Moves by the user are reported to the owner,
 * while SetValue reports nothing. Setup runs in the order Create, SetThumb, EnableDrag: SetThumb
 * returns without a fill, EnableDrag without a thumb, and SetThumb also names the owner.
 */
#include "engine/widgets/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/canvas_object.h"
#include "engine/core/engine_events.h"
#include "engine/core/sprite_object.h"
#include "engine/media/input_module.h"
#include "engine/widgets/button.h"

namespace {
constexpr int kCoreFontSizeVar = 5;
}  // namespace

void Slider::Create(const ImageInfo& trackRef, const ImageInfo& fillRef, double initialValue) {
  SpriteObject* body = CreateSprite(nullptr);
  if (!body) return;
  body->SetImage(trackRef, 1);
  SetBody(body, kWidgetLinkFlags);
  fillImage_ = fillRef;
  fill_ = CreateCanvas(fillRef.width, fillRef.height, kNoColour);
  if (fill_) {
    fill_->SetPosition(body->GetX(), body->GetY());
    fill_->SetDepth(body->GetDepthAbove());
    body->AddChild(fill_, kWidgetLinkFlags);
  }
  SetValue(initialValue);
}

void Slider::SetThumb(const ImageInfo& thumbRef, int32_t ownerId) {
  if (!fill_) return;
  if (!thumb_) {
    thumb_ = CreateSprite(nullptr);
    if (!thumb_) return;
  }
  thumb_->SetImage(thumbRef, 1);
  thumb_->SetDepth(fill_->GetDepth() + 0.01);
  // On a hidden slider the thumb's animation is left for Show to start.
  if (IsVisible()) {
    thumb_->Show();
    StartFrameAnimation(thumb_, 0, -1, 0, 0);
  }
  thumb_->Invalidate();
  if (GameObject* body = GetBody(); body != this && !body->HasChild(thumb_->GetId())) {
    body->AddChild(thumb_, kWidgetLinkFlags);
  }
  ownerId_ = ownerId;
  Redraw();
}

void Slider::SetValue(double value) {
  if (dragging_) {
    // A drag ends with the button's release; when that came outside the
    // slider's parts the drag is over all the same.
    InputData in;
    GetInputData(in);
    if (in.state & INPUT_LBUTTON) return;
    dragging_ = 0;
  }
  // Only the upper bound is applied here; Redraw raises a negative value to 0.
  if (value > 1.0) value = 1.0;
  value_ = value;
  Redraw();
  // Setting a value directly drops the report that a running AnimateTo would have sent.
  doneEvent_ = EventRecord{};
}

void Slider::AnimateTo(double target, double step, int intervalMs, const EventRecord* doneEvent) {
  doneEvent_ = doneEvent ? *doneEvent : EventRecord{};
  // The sign of step is dropped because each tick takes its direction from the target; a step of 0
  // would never get there.
  animStep_ = step == 0 ? 0.01 : std::fabs(step);
  // The value never leaves 0..1: a target outside it would never be
  // reached, and the move would tick on for ever without its done record.
  target_ = std::isnan(target) ? value_ : std::clamp(target, 0.0, 1.0);
  animInterval_ = intervalMs;
  // Outdates a tick still pending from an earlier move: with 5 waiting, the count becomes 105 and
  // the tick marked 5 is ignored when it arrives, so two moves do not run side by side.
  generation_ += 100;
  StartTick();
}

void Slider::StartTick() {
  const EventRecord end =
      MakeEvent(GetId(), kTick, static_cast<intptr_t>(static_cast<uint32_t>(generation_)), 0);
  StartTimeout(static_cast<uint32_t>(std::max(animInterval_, 0)), &end);
}

void Slider::Redraw() {
  value_ = std::clamp(value_, 0.0, 1.0);
  if (!fill_) return;
  fill_->Clear();
  // Truncated to whole pixels: a picture 200 wide at 0.337 gives 67. Narrowing the source to the
  // same width crops the picture instead of squeezing it.
  const int w = static_cast<int>(fillImage_.width * value_);
  if (w > 0) {
    ImageInfo part = fillImage_;
    part.width = w;
    fill_->DrawImage(part, 0, 0, w, fill_->GetImageHeight(), 0, 1.0);
  }
  fill_->Invalidate();
  if (thumb_) {
    thumb_->SetPosition(fill_->GetLeft() + w, fill_->GetY());
    thumb_->Invalidate();
  }
}

CanvasObject* Slider::GetLabelCanvas() {
  if (!labelCanvas_) labelCanvas_ = CreateLabelCanvas();
  return labelCanvas_;
}

void Slider::DrawLabel(const char* text, uint32_t colour, int size) {
  CanvasObject* c = GetLabelCanvas();
  if (!c || !text) return;
  // The size applies to this text alone, as the old one is put back at the end; the colour stays
  // set.
  const int oldSize = c->Style().size;
  c->SetFont(size != 0 ? size : oldSize, 400, kWidgetFace);
  c->SetTextColour(colour, 1.0);
  c->Clear();
  c->DrawTextCentred(static_cast<int>(c->GetImageWidth() / 2), static_cast<int>(c->GetImageHeight() / 2), text);
  c->SetFont(oldSize, 400, kWidgetFace);
}

void Slider::EnableDrag(int flag) {
  if (!thumb_) return;
  GameObject* body = GetBody();
  if (flag) {
    thumb_->AddHandler(EV_DRAG, GetId(), kThumbDrag);
    thumb_->AddHandler(EV_CLICK, GetId(), kDragEnd);
    // A release on any of the slider's parts ends a drag too.
    thumb_->AddHandler(EV_LBUTTON_UP, GetId(), kRelease);
    if (fill_) {
      fill_->AddHandler(EV_LBUTTON_DOWN, GetId(), kBarPress);
      fill_->AddHandler(EV_LBUTTON_UP, GetId(), kRelease);
    }
    if (body != this) {
      body->AddHandler(EV_LBUTTON_DOWN, GetId(), kBarPress);
      body->AddHandler(EV_LBUTTON_UP, GetId(), kRelease);
    }
  } else {
    thumb_->RemoveHandlers(EV_DRAG);
    thumb_->RemoveHandlers(EV_CLICK);
    thumb_->RemoveHandlers(EV_LBUTTON_UP);
    if (fill_) {
      fill_->RemoveHandlers(EV_LBUTTON_DOWN);
      fill_->RemoveHandlers(EV_LBUTTON_UP);
    }
    if (body != this) {
      body->RemoveHandlers(EV_LBUTTON_DOWN);
      body->RemoveHandlers(EV_LBUTTON_UP);
    }
    dragging_ = 0;
  }
}

CanvasObject* Slider::CreateLabelCanvas() {
  if (!fill_) return nullptr;
  CanvasObject* c = CreateCanvas(fill_->GetImageWidth(), fill_->GetImageHeight(), kNoColour);
  if (!c) return nullptr;
  c->SetExtent(fill_->GetWidth(), fill_->GetHeight());
  c->SetDepth(fill_->GetDepthAbove());
  c->SetPosition(GetX(), GetY());
  int size = GetIntVar(kCoreFontSizeVar);
  // Holds the text to two thirds of the canvas height: an image 24 high lowers a size of 18 to 16.
  const int cap = c->GetImageHeight() * 2 / 3;
  if (cap < size) size = cap;
  c->SetFont(size, 400, kWidgetFace);
  if (fill_->IsVisible()) c->Show();
  fill_->AddChild(c, kWidgetLinkFlags);
  return c;
}

void Slider::Show() {
  GameObject::Show();
  if (thumb_) StartFrameAnimation(thumb_, 0, -1, 0, 0);
}

void Slider::Hide() {
  GameObject::Hide();
  if (thumb_) StopActionsOf(thumb_->GetId());
}

// The caller must have checked fill_. With the fill's left edge at 100 and a width of 200, x 150
// gives offset 50 and value 0.25; x 90 is held at 100 and gives 0.
void Slider::ValueFromX(double x, double& offset, double& width) {
  width = fill_->GetWidth();
  x = std::clamp(x, fill_->GetLeft(), std::max(fill_->GetLeft(), fill_->GetRight()));
  offset = x - fill_->GetLeft();
  // An empty fill has no fraction to show.
  value_ = width > 0 ? offset / width : 0;
  Redraw();
}

void Slider::NotifyValue() {
  // The event carries the address of this local copy, which is gone once the method returns, so
  // the receiver must read the double during SendEvent.
  double v = value_;
  SendEvent(MakeEvent(ownerId_, EV_SLIDER_SET, reinterpret_cast<intptr_t>(&v), 0));
}

void Slider::EndDrag() {
  dragging_ = 0;
  NotifyValue();
}

int Slider::OnEvent(const EventRecord& record) {
  switch (record.messageId) {
    case kThumbDrag: {
      const auto* in = reinterpret_cast<const InputData*>(record.param2);
      if (!fill_ || !thumb_ || !in) return 1;
      dragging_ = 1;
      // Laid out like a scroll bar's report: the offset in pixels, a page that stays 0, and the
      // fill's width as the total. The owner gets the fraction itself when the drag ends.
      double values[3] = {0, 0, 0};
      ValueFromX(thumb_->GetX() + in->dx, values[0], values[2]);
      SendEvent(MakeEvent(ownerId_, EV_SCROLL_CHANGED, reinterpret_cast<intptr_t>(values), 0));
      return 1;
    }
    case kDragEnd:
      EndDrag();
      return 1;
    case kRelease: {
      // Only a drag in progress ends here: a plain release after a press
      // was already answered by the press. A release on the thumb is
      // followed by its click, which ends the drag; answering here too
      // would tell the owner twice.
      if (!dragging_) return 1;
      const auto* in = reinterpret_cast<const InputData*>(record.param2);
      if (in && thumb_ && thumb_->HitTest(in->x, in->y)) return 1;
      EndDrag();
      return 1;
    }
    case kBarPress: {
      const auto* in = reinterpret_cast<const InputData*>(record.param2);
      if (!fill_ || !in) return 1;
      double offset = 0, width = 0;
      ValueFromX(in->x, offset, width);
      NotifyValue();
      return 1;
    }
    case kTick: {
      // A tick carries only the low 32 bits of the count, so a larger generation_ is refused
      // rather than matched by its lower half.
      if ((generation_ >> 32) != 0 || static_cast<uint32_t>(record.param1) != static_cast<uint32_t>(generation_) ||
          record.param1 < 0) {
        return 1;
      }
      // Closer than one step, the value snaps to the target instead of stepping past it and back.
      // From 0.50 to 0.53 by 0.02, the first tick gives 0.52 and the second, 0.01 away, lands on
      // 0.53.
      if (std::fabs(value_ - target_) < animStep_) {
        value_ = target_;
        Redraw();
        // Copied and cleared before sending, so a handler that starts another AnimateTo keeps the
        // record it passes in.
        const EventRecord done = doneEvent_;
        doneEvent_ = EventRecord{};
        if (done.targetId || done.messageId) SendEvent(done);
      } else {
        value_ += value_ < target_ ? animStep_ : -animStep_;
        Redraw();
        generation_ += 1;
        StartTick();
      }
      return 1;
    }
    default:
      GameObject::OnEvent(record);
      return 1;
  }
}
