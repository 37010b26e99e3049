#include "engine/widgets/scroll_bar.h"

#include <algorithm>
#include <cmath>

#include "engine/core/canvas_object.h"
#include "engine/core/engine_events.h"
#include "engine/core/sprite_object.h"
#include "engine/widgets/button.h"

namespace {
constexpr uint32_t kPatternLink = 0x1980a2;
constexpr uint32_t kThumbKey = 0x808080;
constexpr uint32_t kTrackKey = 0x808040;
}  // namespace

double ScrollBar::AlongLength(const GameObject* obj) const {
  if (!obj) return 0;
  return static_cast<int>(Vertical() ? obj->GetHeight() : obj->GetWidth());
}

double ScrollBar::Start() const {
  if (!track_) return 0;
  return Vertical() ? track_->GetTop() : track_->GetLeft();
}

double ScrollBar::End() const {
  if (!track_) return 0;
  return Vertical() ? track_->GetBottom() : track_->GetRight();
}

double ScrollBar::Length() const { return track_ ? (Vertical() ? track_->GetHeight() : track_->GetWidth()) : 0; }

double ScrollBar::ThumbStart() const {
  if (!thumb_) return 0;
  return Vertical() ? thumb_->GetTop() : thumb_->GetLeft();
}

void ScrollBar::Create(int32_t ownerId, int width, int height, int orientation, int reserved) {
  ownerId_ = ownerId;
  orientation_ = orientation;
  reserved_ = reserved;
  thumb_ = CreateCanvas(width, height, kNoColour);
  track_ = CreateCanvas(width, height, kNoColour);
  if (!thumb_ || !track_) return;
  thumb_->SetColourKey(kThumbKey);
  const int32_t id = GetId();
  thumb_->AddHandler(EV_MOUSE_ENTER, id, kThumbEnter);
  thumb_->AddHandler(EV_MOUSE_LEAVE, id, kThumbLeave);
  thumb_->AddHandler(EV_LBUTTON_DOWN, id, kThumbPress);
  thumb_->AddHandler(EV_CLICK, id, kThumbClick);
  thumb_->AddHandler(EV_DRAG, id, kThumbDrag);
  track_->SetColourKey(kTrackKey);
  track_->AddHandler(EV_LBUTTON_DOWN, id, kTrackPress);
  SetBody(track_, kWidgetLinkFlags);
  thumb_->SetDepth(track_->GetDepth() + 0.1);
  track_->AddChild(thumb_, LINK_PART_NO_SIZE);
  Redraw();
}

void ScrollBar::SetPatternImage(const ImageInfo& ref) {
  if (!thumb_) return;
  if (!pattern_) {
    pattern_ = CreateSprite(nullptr);
    if (!pattern_) return;
    pattern_->SetImage(ref, 1);
    pattern_->SetPosition(thumb_->GetX(), thumb_->GetY());
    pattern_->SetDepth(thumb_->GetDepth() + 0.5);
    if (thumb_->IsVisible()) pattern_->Show();
    pattern_->Invalidate();
    thumb_->AddChild(pattern_, kPatternLink);
  } else {
    pattern_->SetImage(ref, 1);
  }
}

void ScrollBar::MakeButton(Button*& slot, const ImageInfo& ref, int32_t messageId) {
  if (!track_) return;
  const EventRecord click = MakeEvent(ownerId_, messageId, 0, 0);
  if (slot) {
    slot->SetImage(ref, 1);
    slot->SetClickEvent(click);
  } else {
    auto* button = new Button();
    if (!AddObject(button)) {
      delete button;
      return;
    }
    button->Create(ref, &click, 0, 0x4);
    button->SetDepth(track_->GetDepth() + 0.1);
    track_->AddChild(button, LINK_PART_NO_SIZE);
    slot = button;
  }
  SetScroll(position_, page_, total_, -1);
}

void ScrollBar::SetUpButton(const ImageInfo& ref) {
  if (Vertical()) MakeButton(firstButton_, ref, EV_SCROLL_UP);
}

void ScrollBar::SetDownButton(const ImageInfo& ref) {
  if (Vertical()) MakeButton(secondButton_, ref, EV_SCROLL_DOWN);
}

void ScrollBar::SetLeftButton(const ImageInfo& ref) {
  if (!Vertical()) MakeButton(firstButton_, ref, EV_SCROLL_LEFT);
}

void ScrollBar::SetRightButton(const ImageInfo& ref) {
  if (!Vertical()) MakeButton(secondButton_, ref, EV_SCROLL_RIGHT);
}

void ScrollBar::SetTrackImage(const ImageInfo& ref) {
  if (!track_) return;
  track_->SetColourKey(kNoColour);
  trackImage_ = ref;
  Redraw();
}

void ScrollBar::SetThumbImage(const ImageInfo& ref) {
  if (!thumb_) return;
  const int h = thumb_->GetImageHeight();
  thumb_->ResizeImage(ref.width, h);
  thumb_->SetExtent(ref.width, thumb_->GetHeight());
  thumb_->SetColourKey(kNoColour);
  const int state = thumbImage_.frameIndex;
  thumbImage_ = ref;
  thumbImage_.frameIndex = state;
  Redraw();
}

int ScrollBar::GetTotalLength() const {
  return static_cast<int>(Length() + AlongLength(firstButton_) + AlongLength(secondButton_));
}

int ScrollBar::GetThumbLength() const { return static_cast<int>(AlongLength(thumb_)); }

void ScrollBar::SetStep(double step) {
  if (step > 0) step_ = step;
}

void ScrollBar::SetScroll(double position, double page, double total, double step) {
  position_ = position;
  page_ = page;
  total_ = total;
  if (total == 0 || !thumb_ || !track_) return;
  SetStep(step);

  const double length = Length();
  double thumbLength = std::max(length * page / total, minThumbLength_);
  if (!std::isfinite(thumbLength)) thumbLength = minThumbLength_;
  // A page larger than the content must not give a thumb longer than the track.
  if (thumbLength > length && length > 0) thumbLength = length;
  if (Vertical()) {
    thumb_->ResizeImage(thumb_->GetImageWidth(), static_cast<int>(thumbLength));
    thumb_->SetExtent(thumb_->GetWidth(), thumbLength);
  } else {
    thumb_->ResizeImage(static_cast<int>(thumbLength), thumb_->GetImageHeight());
    thumb_->SetExtent(thumbLength, thumb_->GetHeight());
  }
  Redraw();

  const double start = Start(), end = End();
  // When the content fits the page there is nothing to scroll: the thumb
  // rests at the start.
  const double range = total - page;
  const double offset = range > 0 ? position * (length - thumbLength) / range : 0;
  double centre = start + offset + thumbLength / 2;
  if (centre - thumbLength / 2 < start + 1) centre = start + thumbLength / 2 + 1;
  if (centre + thumbLength / 2 > end) centre = end - thumbLength / 2;
  if (Vertical()) {
    thumb_->SetPosition(track_->GetX(), centre);
  } else {
    thumb_->SetPosition(centre, track_->GetY());
  }
  thumb_->Invalidate();

  if (firstButton_) {
    const double half = AlongLength(firstButton_) / 2;
    if (Vertical()) firstButton_->SetPosition(track_->GetX(), start - half);
    else firstButton_->SetPosition(start - half, track_->GetY());
    firstButton_->Invalidate();
  }
  if (secondButton_) {
    const double half = AlongLength(secondButton_) / 2;
    if (Vertical()) secondButton_->SetPosition(track_->GetX(), end + half);
    else secondButton_->SetPosition(end + half, track_->GetY());
    secondButton_->Invalidate();
  }
}

void ScrollBar::NotifyOwner() {
  double values[3] = {position_, page_, total_};
  SendEvent(MakeEvent(ownerId_, EV_SCROLL_CHANGED, reinterpret_cast<intptr_t>(values), 0));
}

void ScrollBar::Redraw() {
  // Each part is its image as a three-part strip along the bar, or a plain
  // black border without one.
  auto draw = [this](CanvasObject* part, const ImageInfo& image) {
    if (!part) return;
    part->Clear();
    if (!image.frame) {
      part->DrawBorder(0x000000, 1);
    } else if (Vertical()) {
      part->DrawStripV(image);
    } else {
      part->DrawStripH(image);
    }
  };
  draw(track_, trackImage_);
  draw(thumb_, thumbImage_);
}

void ScrollBar::SetSize(double w, double h) {
  if (!track_) return;
  // The track takes what the step buttons leave of the length.
  const int length = static_cast<int>(Vertical() ? h : w) - static_cast<int>(AlongLength(firstButton_)) -
                     static_cast<int>(AlongLength(secondButton_));
  if (length <= 0) return;
  // The object size, which the thumb and the step buttons (linked without
  // the size flag) do not follow.
  if (Vertical()) {
    track_->ResizeImage(static_cast<int>(w), length);
    track_->GameObject::SetSize(w, length);
  } else {
    track_->ResizeImage(length, static_cast<int>(h));
    track_->GameObject::SetSize(length, h);
  }
  track_->Invalidate();
  SetScroll(position_, page_, total_, -1);
}

void ScrollBar::SetThumbState(int state) {
  thumbImage_.frameIndex = state;
  Redraw();
}

int ScrollBar::OnEvent(const EventRecord& record) {
  switch (record.messageId) {
    case kThumbEnter: SetThumbState(1); return 1;
    case kThumbLeave: SetThumbState(0); return 1;
    case kThumbPress: SetThumbState(2); return 1;
    case kThumbClick: SetThumbState(1); return 1;
    case kThumbDrag: {
      const auto* in = reinterpret_cast<const InputData*>(record.param2);
      if (!in || !thumb_) return 1;
      const double mouse = Vertical() ? in->y : in->x;
      const double delta = Vertical() ? in->dy : in->dx;
      const double start = Start();
      if (mouse < start || mouse > End()) return 1;
      const double range = total_ - page_;
      const double room = Length() - GetThumbLength();
      // A thumb that fills the track (or content that fits) has nowhere to go.
      double pos = (range > 0 && room > 0) ? (ThumbStart() + delta - start) * range / room : 0;
      pos = std::clamp(pos, 0.0, std::max(range, 0.0));
      SetScroll(pos, page_, total_, -1);
      NotifyOwner();
      return 1;
    }
    case kTrackPress: {
      const auto* in = reinterpret_cast<const InputData*>(record.param2);
      const double length = Length();
      if (!in || length <= 0) return 1;
      const double mouse = Vertical() ? in->y : in->x;
      double pos = std::trunc((mouse - Start()) * total_ / length);
      if (pos < 0) pos = 0;
      const double last = std::trunc(total_ - page_);
      if (pos > last) pos = std::max(last, 0.0);
      SetScroll(pos, page_, total_, -1);
      NotifyOwner();
      return 1;
    }
    default:
      return GameObject::OnEvent(record);
  }
}
