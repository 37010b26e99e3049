#include "panels/panel_scroll_bar.h"

#include <algorithm>
#include <cmath>

#include "engine/core/canvas_object.h"
#include "engine/core/engine_events.h"
#include "engine/core/sprite_object.h"
#include "engine/widgets/button.h"

namespace {
constexpr uint32_t kThumbKey = 0x808080;
constexpr uint32_t kTrackKey = 0x808040;
constexpr uint32_t kGripLink = 0x1980A2;
// A position inside [0, top]; 0 for a range that fits or is not a number.
double ClampPosition(double p, double top) {
  if (!(top > 0) || !std::isfinite(top)) return 0;
  if (!(p > 0)) return 0;  // negative or not a number
  return std::min(p, top);
}
}  // namespace

double PanelScrollBar::AlongLength(const GameObject* obj) const {
  if (!obj) return 0;
  return static_cast<int>(IsVertical() ? obj->GetHeight() : obj->GetWidth());
}

double PanelScrollBar::Start() const {
  if (!track_) return 0;
  return IsVertical() ? track_->GetTop() : track_->GetLeft();
}

double PanelScrollBar::End() const {
  if (!track_) return 0;
  return IsVertical() ? track_->GetBottom() : track_->GetRight();
}

double PanelScrollBar::TrackLength() const {
  if (!track_) return 0;
  return IsVertical() ? track_->GetHeight() : track_->GetWidth();
}

double PanelScrollBar::ThumbStart() const {
  if (!thumb_) return 0;
  return IsVertical() ? thumb_->GetTop() : thumb_->GetLeft();
}

void PanelScrollBar::Create(int32_t ownerId, int width, int height, int vertical) {
  ownerId_ = ownerId;
  vertical_ = vertical;
  thumb_ = CreateCanvas(width, height, kNoColour);
  track_ = CreateCanvas(width, height, kNoColour);
  if (!thumb_ || !track_) return;
  const int32_t id = GetId();
  thumb_->SetColourKey(kThumbKey);
  thumb_->AddHandler(EV_MOUSE_ENTER, id, kThumbEnter);
  thumb_->AddHandler(EV_MOUSE_LEAVE, id, kThumbLeave);
  thumb_->AddHandler(EV_LBUTTON_DOWN, id, kThumbPress);
  thumb_->AddHandler(EV_CLICK, id, kThumbClick);
  thumb_->AddHandler(EV_DRAG, id, kThumbDrag);
  track_->SetColourKey(kTrackKey);
  track_->AddHandler(EV_LBUTTON_DOWN, id, kTrackPress);
  SetBody(track_, LINK_PART);
  thumb_->SetDepth(track_->GetDepth() + 0.1);
  track_->AddChild(thumb_, LINK_PART_NO_SIZE);
  Redraw();
}

void PanelScrollBar::SetGripImage(const ImageInfo& ref) {
  if (!thumb_) return;
  if (grip_) {
    grip_->SetImage(ref, 1);
    return;
  }
  grip_ = CreateSprite(nullptr);
  if (!grip_) return;
  grip_->SetImage(ref, 1);
  grip_->SetPosition(thumb_->GetX(), thumb_->GetY());
  grip_->SetDepth(thumb_->GetDepth() + 0.5);
  if (thumb_->IsVisible()) grip_->Show();
  grip_->Invalidate();
  thumb_->AddChild(grip_, kGripLink);
}

void PanelScrollBar::MakeButton(Button*& slot, const ImageInfo& ref, int32_t messageId) {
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
    button->Create(ref, &click, 0, 4);
    button->SetDepth(track_->GetDepth() + 0.1);
    track_->AddChild(button, LINK_PART_NO_SIZE);
    slot = button;
  }
  SetValues(position_, page_, range_);
}

void PanelScrollBar::AddUpButton(const ImageInfo& ref) {
  if (IsVertical()) MakeButton(firstButton_, ref, EV_SCROLL_UP);
}
void PanelScrollBar::AddDownButton(const ImageInfo& ref) {
  if (IsVertical()) MakeButton(secondButton_, ref, EV_SCROLL_DOWN);
}
void PanelScrollBar::AddLeftButton(const ImageInfo& ref) {
  if (!IsVertical()) MakeButton(firstButton_, ref, EV_SCROLL_LEFT);
}
void PanelScrollBar::AddRightButton(const ImageInfo& ref) {
  if (!IsVertical()) MakeButton(secondButton_, ref, EV_SCROLL_RIGHT);
}

void PanelScrollBar::SetTrackImage(const ImageInfo& ref) {
  if (!track_) return;
  track_->SetColourKey(kNoColour);
  trackImage_ = ref;
  Redraw();
}

void PanelScrollBar::SetThumbImage(const ImageInfo& ref) {
  if (!thumb_) return;
  thumb_->ResizeImage(ref.width, thumb_->GetImageHeight());
  thumb_->SetExtent(ref.width, thumb_->GetHeight());
  thumb_->SetColourKey(kNoColour);
  thumbImage_ = ref;
  Redraw();
}

void PanelScrollBar::SkinFromStringVars() {
  const int first = IsVertical() ? kVerticalSkinVar : kHorizontalSkinVar;
  auto picture = [&](int slot, ImageInfo& out) {
    const char* name = GetStringVar(first + slot);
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

int PanelScrollBar::GetTotalLength() const {
  return static_cast<int>(TrackLength() + AlongLength(firstButton_) + AlongLength(secondButton_));
}

int PanelScrollBar::GetThumbLength() const { return static_cast<int>(AlongLength(thumb_)); }

int PanelScrollBar::GetMaxPosition() const {
  const double top = range_ - page_;
  return (top > 0 && std::isfinite(top)) ? static_cast<int>(top) : 0;
}

int PanelScrollBar::GetPosition() const { return std::isfinite(position_) ? static_cast<int>(position_) : 0; }

void PanelScrollBar::SetValues(double position, double page, double range) {
  position_ = position;
  page_ = page;
  range_ = range;
  if (range == 0 || !thumb_ || !track_) return;

  const double length = TrackLength();
  const double top = range - page;
  // A range that fits has nothing to scroll: the thumb fills the track.
  const bool fits = !(top > 0) || !std::isfinite(top) || !std::isfinite(length * page / range);
  double t = fits ? length : std::max(length * page / range, minThumbLength_);
  if (!(t > 0)) t = minThumbLength_;
  if (IsVertical()) {
    thumb_->ResizeImage(thumb_->GetImageWidth(), static_cast<int>(t));
    thumb_->SetExtent(thumb_->GetWidth(), t);
  } else {
    thumb_->ResizeImage(static_cast<int>(t), thumb_->GetImageHeight());
    thumb_->SetExtent(t, thumb_->GetHeight());
  }
  Redraw();

  const double s = Start(), e = End();
  const double offset = fits ? 0 : (length - t) * ClampPosition(position, top) / top;
  double c = s + t / 2 + offset;
  if (c - t / 2 < s + 1) c = s + t / 2 + 1;
  if (c + t / 2 > e) c = e - t / 2;
  if (IsVertical())
    thumb_->SetPosition(track_->GetX(), c);
  else
    thumb_->SetPosition(c, track_->GetY());
  thumb_->Invalidate();

  if (firstButton_) {
    const double half = AlongLength(firstButton_) / 2;
    if (IsVertical())
      firstButton_->SetPosition(track_->GetX(), s - half);
    else
      firstButton_->SetPosition(s - half, track_->GetY());
    firstButton_->Invalidate();
  }
  if (secondButton_) {
    const double half = AlongLength(secondButton_) / 2;
    if (IsVertical())
      secondButton_->SetPosition(track_->GetX(), e + half);
    else
      secondButton_->SetPosition(e + half, track_->GetY());
    secondButton_->Invalidate();
  }
}

void PanelScrollBar::Report() {
  double values[3] = {position_, page_, range_};
  SendEvent(MakeEvent(ownerId_, EV_SCROLL_CHANGED, reinterpret_cast<intptr_t>(values), vertical_));
}

void PanelScrollBar::Redraw() {
  auto draw = [this](CanvasObject* part, const ImageInfo& image) {
    if (!part) return;
    part->Clear();
    if (!image.frame)
      part->DrawBorder(0, 1);
    else if (IsVertical())
      part->DrawStripV(image);
    else
      part->DrawStripH(image);
    part->Invalidate();
  };
  draw(track_, trackImage_);
  draw(thumb_, thumbImage_);
}

void PanelScrollBar::SetSize(double w, double h) {
  if (!track_) return;
  const int length = static_cast<int>(IsVertical() ? h : w) - static_cast<int>(AlongLength(firstButton_)) -
                     static_cast<int>(AlongLength(secondButton_));
  if (length <= 0) return;
  if (IsVertical()) {
    track_->ResizeImage(static_cast<int>(w), length);
    track_->GameObject::SetSize(w, length);
  } else {
    track_->ResizeImage(length, static_cast<int>(h));
    track_->GameObject::SetSize(length, h);
  }
  Redraw();
  SetValues(position_, page_, range_);
}

int PanelScrollBar::OnEvent(const EventRecord& record) {
  switch (record.messageId) {
    case kThumbEnter:
    case kThumbLeave:
    case kThumbPress:
    case kThumbClick:
      Redraw();
      return 1;
    case kThumbDrag: {
      const auto* in = reinterpret_cast<const InputData*>(record.param2);
      if (!in || !thumb_) return 1;
      const double mouse = IsVertical() ? in->y : in->x;
      const double moved = IsVertical() ? in->dy : in->dx;
      const double s = Start();
      if (mouse < s || mouse > End()) return 1;
      const double top = range_ - page_;
      const double room = TrackLength() - GetThumbLength();
      const double p = room > 0 ? (ThumbStart() + moved - s) * top / room : 0;
      SetValues(ClampPosition(p, top), page_, range_);
      Report();
      return 1;
    }
    case kTrackPress: {
      const auto* in = reinterpret_cast<const InputData*>(record.param2);
      const double length = TrackLength();
      if (!in || !track_ || length <= 0) return 1;
      const double mouse = IsVertical() ? in->y : in->x;
      const double p = std::trunc((mouse - Start()) * range_ / length);
      SetValues(ClampPosition(p, range_ - page_), page_, range_);
      Report();
      return 1;
    }
    default:
      return Control::OnEvent(record);
  }
}
