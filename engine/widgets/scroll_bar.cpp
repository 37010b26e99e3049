/*
 * Runs a scroll bar made of a track canvas, a thumb canvas on it and optional step buttons at its
 * two ends. Position, page and total are turned into a thumb length and offset along the track,
 * and a drag of the thumb or a press on the track is turned back into a position. The mouse events
 * of both canvases reach OnEvent, which stores the new position through SetScroll and then
 * notifies the owner. The step buttons send their click event straight to the owner instead. The
 * parts must be created before pictures, buttons or sizes are set, as those calls return early
 * without them.
 */
#include "engine/widgets/scroll_bar.h"

#include <algorithm>
#include <cmath>

#include "engine/core/canvas_object.h"
#include "engine/core/engine_events.h"
#include "engine/core/sprite_object.h"
#include "engine/widgets/button.h"

namespace {
constexpr uint32_t kGripLink = 0x1980a2;
// Colour keys for the border-only look; SetThumbPicture and SetTrackPicture replace them with
// kNoColour once a picture is drawn.
constexpr uint32_t kThumbKey = 0x808080;
constexpr uint32_t kTrackKey = 0x808040;
}  // namespace

// ---------------------------------------------------------------- ThumbTrackEvents

void ThumbTrackEvents::AddThumbTrackHandlers(CanvasObject* thumb, CanvasObject* track, int32_t widgetId) {
  // Each canvas event is registered under the widget's id with a message number of its own, which
  // is what OnEvent switches on.
  thumb->AddHandler(EV_MOUSE_ENTER, widgetId, kThumbEnter);
  thumb->AddHandler(EV_MOUSE_LEAVE, widgetId, kThumbLeave);
  thumb->AddHandler(EV_LBUTTON_DOWN, widgetId, kThumbPress);
  thumb->AddHandler(EV_CLICK, widgetId, kThumbClick);
  thumb->AddHandler(EV_DRAG, widgetId, kThumbDrag);
  track->AddHandler(EV_LBUTTON_DOWN, widgetId, kTrackPress);
}

// ---------------------------------------------------------------- ScrollBarBase

double ScrollBarBase::AlongLength(const GameObject* obj) const {
  // Cut to whole pixels, and 0 for a missing part, so a bar without step buttons needs no special
  // case in the length sums.
  if (!obj) return 0;
  return static_cast<int>(IsVertical() ? obj->GetHeight() : obj->GetWidth());
}

double ScrollBarBase::Start() const {
  if (!track_) return 0;
  return IsVertical() ? track_->GetTop() : track_->GetLeft();
}

double ScrollBarBase::End() const {
  if (!track_) return 0;
  return IsVertical() ? track_->GetBottom() : track_->GetRight();
}

double ScrollBarBase::Length() const { return track_ ? (IsVertical() ? track_->GetHeight() : track_->GetWidth()) : 0; }

double ScrollBarBase::ThumbStart() const {
  if (!thumb_) return 0;
  return IsVertical() ? thumb_->GetTop() : thumb_->GetLeft();
}

void ScrollBarBase::CreateParts(int32_t ownerId, int width, int height, int orientation, uint32_t bodyLink) {
  ownerId_ = ownerId;
  orientation_ = orientation;
  thumb_ = CreateCanvas(width, height, kNoColour);
  track_ = CreateCanvas(width, height, kNoColour);
  if (!thumb_ || !track_) return;
  thumb_->SetColourKey(kThumbKey);
  track_->SetColourKey(kTrackKey);
  AddThumbTrackHandlers(thumb_, track_, GetId());
  // The track is the widget's body, so the bar's position is the track's and the thumb and buttons
  // are placed relative to it.
  SetBody(track_, bodyLink);
  thumb_->SetDepth(track_->GetDepth() + 0.1);
  track_->AddChild(thumb_, LINK_PART_NO_SIZE);
  Redraw();
}

void ScrollBarBase::SetGrip(const ImageInfo& ref) {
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

void ScrollBarBase::MakeStepButton(int32_t messageId, const ImageInfo& ref) {
  // A button whose direction does not match the bar's orientation is ignored, so a caller may set
  // all four on any bar.
  const bool forVertical = messageId == EV_SCROLL_UP || messageId == EV_SCROLL_DOWN;
  if (forVertical != IsVertical()) return;
  Button*& slot = (messageId == EV_SCROLL_UP || messageId == EV_SCROLL_LEFT) ? firstButton_ : secondButton_;
  if (!track_) return;
  // The click is addressed to ownerId_, not to this bar: a step does not move the thumb until the
  // owner calls SetScroll.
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
  Relayout();
}

void ScrollBarBase::SetTrackPicture(const ImageInfo& ref) {
  if (!track_) return;
  track_->SetColourKey(kNoColour);
  trackImage_ = ref;
  Redraw();
}

void ScrollBarBase::SetThumbPicture(const ImageInfo& ref, bool keepState) {
  if (!thumb_) return;
  thumb_->ResizeImage(ref.width, thumb_->GetImageHeight());
  thumb_->SetExtent(ref.width, thumb_->GetHeight());
  thumb_->SetColourKey(kNoColour);
  // With keepState the current frame survives the change of picture, so a thumb under the mouse
  // keeps its hover look.
  const int state = thumbImage_.frameIndex;
  thumbImage_ = ref;
  if (keepState) thumbImage_.frameIndex = state;
  Redraw();
}

int ScrollBarBase::GetTotalLength() const {
  return static_cast<int>(Length() + AlongLength(firstButton_) + AlongLength(secondButton_));
}

int ScrollBarBase::GetThumbLength() const { return static_cast<int>(AlongLength(thumb_)); }

void ScrollBarBase::Redraw() {
  auto draw = [this](CanvasObject* part, const ImageInfo& image) {
    if (!part) return;
    part->Clear();
    // Without a picture the part is a black outline one pixel wide.
    if (!image.frame) {
      part->DrawBorder(0x000000, 1);
    } else if (IsVertical()) {
      part->DrawStripV(image);
    } else {
      part->DrawStripH(image);
    }
  };
  draw(track_, trackImage_);
  draw(thumb_, thumbImage_);
}

bool ScrollBarBase::ResizeTrack(double w, double h) {
  if (!track_) return false;
  // w and h cover the whole bar, buttons included: a vertical bar 200 high with two 16-pixel
  // buttons gets a track of 168. When nothing is left for the track, the old size stays and the
  // result is false.
  const int length = static_cast<int>(IsVertical() ? h : w) - static_cast<int>(AlongLength(firstButton_)) -
                     static_cast<int>(AlongLength(secondButton_));
  if (length <= 0) return false;
  // The object size, which the thumb and the step buttons (linked without
  // the size flag) do not follow.
  if (IsVertical()) {
    track_->ResizeImage(static_cast<int>(w), length);
    track_->GameObject::SetSize(w, length);
  } else {
    track_->ResizeImage(length, static_cast<int>(h));
    track_->GameObject::SetSize(length, h);
  }
  return true;
}

void ScrollBarBase::PlaceThumb(double thumbLength, double offset) {
  if (IsVertical()) {
    thumb_->ResizeImage(thumb_->GetImageWidth(), static_cast<int>(thumbLength));
    thumb_->SetExtent(thumb_->GetWidth(), thumbLength);
  } else {
    thumb_->ResizeImage(static_cast<int>(thumbLength), thumb_->GetImageHeight());
    thumb_->SetExtent(thumbLength, thumb_->GetHeight());
  }
  Redraw();

  const double start = Start(), end = End();
  // Positions are centres. With a track from 100 to 300, a thumb of 40 and offset 80, the centre
  // is 200. Offset 0 gives 120, which the next line moves to 121 to keep one pixel free at the
  // start.
  double centre = start + offset + thumbLength / 2;
  if (centre - thumbLength / 2 < start + 1) centre = start + thumbLength / 2 + 1;
  // Tested last so that the end wins: a thumb as long as the track is pushed one pixel on by the
  // line above and brought back here.
  if (centre + thumbLength / 2 > end) centre = end - thumbLength / 2;
  if (IsVertical()) {
    thumb_->SetPosition(track_->GetX(), centre);
  } else {
    thumb_->SetPosition(centre, track_->GetY());
  }
  thumb_->Invalidate();

  if (firstButton_) {
    const double half = AlongLength(firstButton_) / 2;
    if (IsVertical()) firstButton_->SetPosition(track_->GetX(), start - half);
    else firstButton_->SetPosition(start - half, track_->GetY());
    firstButton_->Invalidate();
  }
  if (secondButton_) {
    const double half = AlongLength(secondButton_) / 2;
    if (IsVertical()) secondButton_->SetPosition(track_->GetX(), end + half);
    else secondButton_->SetPosition(end + half, track_->GetY());
    secondButton_->Invalidate();
  }
}

double ScrollBarBase::ClampPosition(double p, double top) {
  // Written as a negated comparison so that a NaN top also gives 0.
  if (!(top > 0) || !std::isfinite(top)) return 0;
  if (!(p > 0)) return 0;  // negative or not a number
  return std::min(p, top);
}

bool ScrollBarBase::DragPosition(const InputData* in, double top, double& position) const {
  if (!in || !thumb_) return false;
  const double mouse = IsVertical() ? in->y : in->x;
  const double delta = IsVertical() ? in->dy : in->dx;
  const double start = Start();
  // A drag with the mouse beyond either end of the track leaves the position as it was.
  if (mouse < start || mouse > End()) return false;
  // A thumb that fills the track has nowhere to go.
  const double room = Length() - GetThumbLength();
  // Thumb travel is scaled to the scroll range. With a track of 200, a thumb of 40 and top 400,
  // the room is 160; a thumb 80 along that is dragged by 4 gives 84 * 400 / 160 = 210.
  position = ClampPosition(room > 0 ? (ThumbStart() + delta - start) * top / room : 0, top);
  return true;
}

bool ScrollBarBase::PressPosition(const InputData* in, double total, double top, double& position) const {
  const double length = Length();
  if (!in || length <= 0) return false;
  const double mouse = IsVertical() ? in->y : in->x;
  // The pressed point becomes the position. On a track of 200 with total 1000, a press 50 along
  // gives 250; one at 180 gives 900, which a top of 700 cuts to 700.
  position = ClampPosition(std::trunc((mouse - Start()) * total / length), top);
  return true;
}

// ---------------------------------------------------------------- ScrollBar

void ScrollBar::Create(int32_t ownerId, int width, int height, int orientation, int reserved) {
  reserved_ = reserved;
  CreateParts(ownerId, width, height, orientation, kWidgetLinkFlags);
}

void ScrollBar::SetPatternImage(const ImageInfo& ref) { SetGrip(ref); }

void ScrollBar::SetUpButton(const ImageInfo& ref) { MakeStepButton(EV_SCROLL_UP, ref); }
void ScrollBar::SetDownButton(const ImageInfo& ref) { MakeStepButton(EV_SCROLL_DOWN, ref); }
void ScrollBar::SetLeftButton(const ImageInfo& ref) { MakeStepButton(EV_SCROLL_LEFT, ref); }
void ScrollBar::SetRightButton(const ImageInfo& ref) { MakeStepButton(EV_SCROLL_RIGHT, ref); }
void ScrollBar::SetTrackImage(const ImageInfo& ref) { SetTrackPicture(ref); }
void ScrollBar::SetThumbImage(const ImageInfo& ref) { SetThumbPicture(ref, true); }

void ScrollBar::SetStep(double step) {
  // Zero or a negative step keeps the old one; the calls inside this class pass -1 for that.
  if (step > 0) step_ = step;
}

void ScrollBar::SetScroll(double position, double page, double total, double step) {
  position_ = position;
  page_ = page;
  total_ = total;
  // The values are stored even when no thumb can be placed, and a total of 0 would divide by zero
  // below.
  if (total == 0 || !HasParts()) return;
  SetStep(step);

  const double length = Length();
  // With length 200, page 250 and total 1000 the thumb is 50 long, if the minimum allows; position
  // 300 then puts it at 300 * 150 / 750 = 60.
  double thumbLength = std::max(length * page / total, minThumbLength_);
  if (!std::isfinite(thumbLength)) thumbLength = minThumbLength_;
  // A page larger than the content must not give a thumb longer than the track.
  if (thumbLength > length && length > 0) thumbLength = length;
  // When the content fits the page there is nothing to scroll: the thumb
  // rests at the start.
  const double range = total - page;
  PlaceThumb(thumbLength, range > 0 ? position * (length - thumbLength) / range : 0);
}

void ScrollBar::NotifyOwner() {
  // The array holds position, page and total in that order and lives on this stack frame, so a
  // handler must copy what it wants to keep.
  double values[3] = {position_, page_, total_};
  SendEvent(MakeEvent(ownerId_, EV_SCROLL_CHANGED, reinterpret_cast<intptr_t>(values), 0));
}

void ScrollBar::SetSize(double w, double h) {
  if (!ResizeTrack(w, h)) return;
  track_->Invalidate();
  // The stored values are applied again because the thumb's length and place, and the buttons'
  // places, derive from the new track.
  SetScroll(position_, page_, total_, -1);
}

void ScrollBar::SetThumbState(int state) {
  // The state is the picture's frame: 0 at rest, 1 under the mouse, 2 pressed.
  thumbImage_.frameIndex = state;
  Redraw();
}

int ScrollBar::OnEvent(const EventRecord& record) {
  const auto* in = reinterpret_cast<const InputData*>(record.param2);
  double position = 0;
  switch (record.messageId) {
    case kThumbEnter: SetThumbState(1); return 1;
    case kThumbLeave: SetThumbState(0); return 1;
    case kThumbPress: SetThumbState(2); return 1;
    case kThumbClick: SetThumbState(1); return 1;
    case kThumbDrag:
      if (!DragPosition(in, total_ - page_, position)) return 1;
      SetScroll(position, page_, total_, -1);
      // The owner is told from the mouse cases here and not from SetScroll, so an owner that
      // answers by calling SetScroll starts no loop.
      NotifyOwner();
      return 1;
    case kTrackPress:
      // Positions are whole steps: the last one is total - page truncated.
      if (!PressPosition(in, total_, std::trunc(total_ - page_), position)) return 1;
      SetScroll(position, page_, total_, -1);
      NotifyOwner();
      return 1;
    default:
      return GameObject::OnEvent(record);
  }
}
