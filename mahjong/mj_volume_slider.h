#pragma once
// The volume panel's slider (one for the music, one for the sound effects):
// the panels' percent slider with a fill bar that grows from the track's
// bottom with the value, its own hover tint, and its value label redrawn on
// hover but kept hidden.
#include <cstdint>

#include "engine/core/image_types.h"
#include "panels/panel_widgets.h"

class CanvasObject;

// The fill bar's picture.
inline constexpr const char* kVolumeFillPicture = "slider_fill";

class VolumeSlider : public PercentSlider {
 public:
  VolumeSlider() = default;
  ~VolumeSlider() override = default;

  // As the base slider's, with the fill bar under the thumb.
  void Create(const ImageInfo& track, const ImageInfo& thumb, int orientation, const EventRecord* changeEvent,
              int value, int enabled) override;
  void Redraw() override;
  // The thumb's and the track's events (a disabled slider ignores them);
  // every other event goes to the base's handling.
  int OnEvent(const EventRecord& record) override;

  CanvasObject* Fill() const { return fill_; }
  int IsHovered() const { return hover_; }

 private:
  // The thumb's picture, tinted dark when disabled or green while hovered.
  void DrawThumb();
  void DrawFill();
  void HideLabel();

  CanvasObject* fill_ = nullptr;
  ImageInfo fillImage_{};
};
