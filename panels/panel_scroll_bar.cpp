/*
 * Turns position, page and range into a thumb length and place, and mouse input on the parts back
 * into a position. SetValues is where the three numbers are stored and the thumb is moved; drags,
 * track presses and resizing all go through it. OnEvent stores the new position first and then
 * calls Report, which sends the stored values to the owner.
 */
#include "panels/panel_scroll_bar.h"

#include <algorithm>
#include <cmath>

#include "engine/core/canvas_object.h"
#include "engine/core/engine_events.h"

void PanelScrollBar::Create(int32_t ownerId, int width, int height, int vertical) {
  CreateParts(ownerId, width, height, vertical, LINK_PART);
}

void PanelScrollBar::SkinFromStringVars() {
  const int first = IsVertical() ? kVerticalSkinVar : kHorizontalSkinVar;
  auto picture = [&](int slot, ImageInfo& out) {
    const char* name = GetStringVar(first + slot);
    // Cleared before each lookup, so a picture found for an earlier slot cannot pass for this one.
    out = ImageInfo{};
    if (!name || !*name) return false;
    FindImage(out, name, 0);
    return out.frame != nullptr;
  };
  ImageInfo ref;
  if (picture(0, ref)) SetTrackImage(ref);
  if (picture(1, ref)) SetThumbImage(ref);
  if (picture(2, ref)) SetGripImage(ref);
  if (picture(3, ref)) IsVertical() ? AddUpButton(ref) : AddLeftButton(ref);
  if (picture(4, ref)) IsVertical() ? AddDownButton(ref) : AddRightButton(ref);
}

int PanelScrollBar::GetMaxPosition() const {
  const double top = range_ - page_;
  return (top > 0 && std::isfinite(top)) ? static_cast<int>(top) : 0;
}

int PanelScrollBar::GetPosition() const { return std::isfinite(position_) ? static_cast<int>(position_) : 0; }

void PanelScrollBar::SetValues(double position, double page, double range) {
  // Stored as given, even before the parts exist; only the thumb's place is clamped, so
  // GetPosition can return a value beyond GetMaxPosition.
  position_ = position;
  page_ = page;
  range_ = range;
  if (range == 0 || !HasParts()) return;

  const double length = Length();
  const double top = range - page;
  // A range that fits has nothing to scroll: the thumb fills the track.
  const bool fits = !(top > 0) || !std::isfinite(top) || !std::isfinite(length * page / range);
  double t = fits ? length : std::max(length * page / range, minThumbLength_);
  if (!(t > 0)) t = minThumbLength_;
  // With length 200, page 50 and range 200 the thumb is 50 long (if the minimum is smaller);
  // position 75 of 150 puts it (200 - 50) * 75 / 150 = 75 along the track.
  PlaceThumb(t, fits ? 0 : (length - t) * ClampPosition(position, top) / top);
}

void PanelScrollBar::Report() {
  double values[3] = {position_, page_, range_};
  SendEvent(MakeEvent(ownerId_, EV_SCROLL_CHANGED, reinterpret_cast<intptr_t>(values), orientation_));
}

void PanelScrollBar::Redraw() {
  ScrollBarBase::Redraw();
  if (track_) track_->Invalidate();
  if (thumb_) thumb_->Invalidate();
}

void PanelScrollBar::SetSize(double w, double h) {
  if (!ResizeTrack(w, h)) return;
  Redraw();
  SetValues(position_, page_, range_);
}

int PanelScrollBar::OnEvent(const EventRecord& record) {
  const auto* in = reinterpret_cast<const InputData*>(record.param2);
  double position = 0;
  switch (record.messageId) {
    case kThumbEnter:
    case kThumbLeave:
    case kThumbPress:
    case kThumbClick:
      Redraw();
      return 1;
    case kThumbDrag:
      // Input that gives no position is consumed without a report.
      if (!DragPosition(in, range_ - page_, position)) return 1;
      SetValues(position, page_, range_);
      Report();
      return 1;
    case kTrackPress:
      if (!PressPosition(in, range_, range_ - page_, position)) return 1;
      SetValues(position, page_, range_);
      Report();
      return 1;
    default:
      return Control::OnEvent(record);
  }
}
