// The volume panel's slider: the fill bar, the hover tint and the mouse.
#include "mahjong/mj_volume_slider.h"

#include <algorithm>

#include "engine/core/canvas_object.h"
#include "engine/core/engine_events.h"

namespace {

// Paints a slider from separate canvases: the thumb's place and the fill bar's height follow the
// fraction the base reports. Redraw repaints the whole set, while hover events change hover_ and
// repaint just the thumb. DrawThumb checks no pointers itself, so its callers test thumb_ first.
constexpr uint32_t kKey = 0xFF00FF;
constexpr uint32_t kHoverTint = 0x9BE565;  // (101, 229, 155)
constexpr double kHoverAmount = 0.3;
constexpr double kDisabledAmount = 0.2;

}  // namespace

void VolumeSlider::Create(const ImageInfo& track, const ImageInfo& thumb, int orientation,
                          const EventRecord* changeEvent, int value, int enabled) {
  FindImage(fillImage_, kVolumeFillPicture, 0);
  // At least 1 by 1, so a picture without a size still gets a canvas.
  fill_ = CreateCanvas(std::max(fillImage_.width, 1), std::max(fillImage_.height, 1), kKey);
  PercentSlider::Create(track, thumb, orientation, changeEvent, value, enabled);
  if (!fill_ || !track_) return;
  fill_->SetDepth(track_->GetDepth() + 0.05);
  track_->AddChild(fill_, LINK_PART_NO_SIZE);
  Redraw();
}

void VolumeSlider::DrawThumb() {
  // Starting from a cleared canvas keeps the tints of successive repaints from piling up.
  thumb_->Clear();
  thumb_->DrawImage(thumbImage_, 0, 0, 0, 0, 0.0, 1.0);
  if (!enabled_)
    thumb_->Tint(0, kDisabledAmount);
  else if (hover_)
    thumb_->Tint(kHoverTint, kHoverAmount);
  thumb_->Invalidate();
}

void VolumeSlider::DrawFill() {
  if (!fill_ || !track_) return;
  // The cast rounds down: 0.25 of a 200-high track gives 50, but 0.004 gives 0.8, so 0, and the
  // bar is hidden.
  const int h = static_cast<int>(GetFraction() * trackImage_.height);
  if (h < 1 || fillImage_.width < 1) {
    fill_->Hide();
    fill_->Invalidate();
    return;
  }
  fill_->ResizeImage(fillImage_.width, h);
  fill_->Clear();
  fill_->DrawImage(fillImage_, 0, 0, fillImage_.width, h, 0.0, 1.0);
  fill_->SetSize(fillImage_.width, h);
  // The y given is the bar's middle. With the track's bottom at 300 and h 50 it is 275, so the bar
  // spans 250 to 300 and its foot stays put as it grows.
  fill_->SetPosition(track_->GetX(), track_->GetBottom() - h / 2.0);
  fill_->Show();
  fill_->Invalidate();
}

void VolumeSlider::Redraw() {
  if (!track_ || !thumb_) return;
  track_->Clear();
  track_->DrawImage(trackImage_, 0, 0, 0, 0, 0.0, 1.0);
  if (!enabled_) track_->Tint(0, kDisabledAmount);
  track_->Invalidate();
  DrawThumb();
  const double f = GetFraction();
  if (IsVertical())
    thumb_->SetPosition(track_->GetX(), track_->GetBottom() - f * trackImage_.height);
  else
    thumb_->SetPosition(track_->GetLeft() + f * trackImage_.width, track_->GetY());
  DrawFill();
  if (!label_) return;
  if (!enabled_)
    HideLabel();
  else if (label_->IsVisible())
    DrawLabel();
}

void VolumeSlider::HideLabel() {
  if (!label_) return;
  label_->Hide();
  label_->Invalidate();
}

int VolumeSlider::OnEvent(const EventRecord& record) {
  const int32_t id = record.messageId;
  // The range test relies on the thumb and track ids being consecutive; other ids skip
  // PercentSlider and go straight to Control.
  if (id < kThumbEnter || id > kTrackPress) return Control::OnEvent(record);
  if (!enabled_ || !track_ || !thumb_) return 1;
  switch (id) {
    case kThumbEnter:
      hover_ = 1;
      DrawThumb();
      // The value is drawn for the label, which stays hidden.
      DrawLabel();
      return 1;
    case kThumbLeave:
      hover_ = 0;
      DrawThumb();
      HideLabel();
      return 1;
    // Handled here, so the base's slider code doesn't see a press or click.
    case kThumbPress:
    case kThumbClick:
      HideLabel();
      return 1;
    default:
      // The drag within the track and the ±20 of a track press are the base's.
      return PercentSlider::OnEvent(record);
  }
}
