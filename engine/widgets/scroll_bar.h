#pragma once
// A scroll bar: a track and a thumb whose length is the visible page's share
// of the track, with an optional grip pattern and step buttons. It scrolls
// nothing itself: it tells its owner the position the user dragged or
// pressed to (EV_SCROLL_CHANGED with {position, page, total}) and the owner
// scrolls and sets the bar again through SetScroll.
#include <cstdint>

#include "engine/core/control.h"
#include "engine/core/image_types.h"

class Button;
class CanvasObject;
class SpriteObject;

class ScrollBar : public Control {
 public:
  // Private events from the bar's own parts.
  static constexpr int32_t kThumbEnter = 80000002;
  static constexpr int32_t kThumbLeave = 80000003;
  static constexpr int32_t kThumbPress = 80000004;
  static constexpr int32_t kThumbClick = 80000005;
  static constexpr int32_t kThumbDrag = 80000006;
  static constexpr int32_t kTrackPress = 80000007;

  ScrollBar() = default;

  void SetSize(double w, double h) override;
  int OnEvent(const EventRecord& record) override;

  // orientation: 1 vertical, 0 horizontal. The bar must be registered.
  virtual void Create(int32_t ownerId, int width, int height, int orientation, int reserved);
  virtual void SetPatternImage(const ImageInfo& ref);
  // Step buttons: up and down for vertical bars, left and right for
  // horizontal ones (each does nothing on the other kind). A click sends the
  // owner the step event; the bar itself does not move.
  virtual void SetUpButton(const ImageInfo& ref);
  virtual void SetDownButton(const ImageInfo& ref);
  virtual void SetLeftButton(const ImageInfo& ref);
  virtual void SetRightButton(const ImageInfo& ref);
  virtual void SetTrackImage(const ImageInfo& ref);
  virtual void SetThumbImage(const ImageInfo& ref);
  // Track length plus the lengths of the step buttons, along the bar.
  virtual int GetTotalLength() const;
  virtual int GetThumbLength() const;
  virtual void SetStep(double step);
  virtual void SetScroll(double position, double page, double total, double step);
  virtual void NotifyOwner();
  virtual void Redraw();
  virtual void SetMinThumbLength(double length) { minThumbLength_ = length; }

  double Position() const { return position_; }
  double Page() const { return page_; }
  double Total() const { return total_; }
  double Step() const { return step_; }
  int ThumbState() const { return thumbImage_.frameIndex; }
  CanvasObject* Thumb() const { return thumb_; }
  CanvasObject* Track() const { return track_; }
  SpriteObject* Pattern() const { return pattern_; }
  Button* FirstButton() const { return firstButton_; }
  Button* SecondButton() const { return secondButton_; }

 private:
  bool Vertical() const { return orientation_ != 0; }
  // The track's extent along the bar.
  double Start() const;
  double End() const;
  double Length() const;
  double ThumbStart() const;
  double AlongLength(const GameObject* obj) const;
  void SetThumbState(int state);
  void MakeButton(Button*& slot, const ImageInfo& ref, int32_t messageId);

  CanvasObject* thumb_ = nullptr;
  int orientation_ = 1;
  int reserved_ = 0;
  int32_t ownerId_ = 0;
  double position_ = 0, page_ = 0, total_ = 0;
  double minThumbLength_ = 15.0;
  double step_ = 0;
  Button* firstButton_ = nullptr;
  Button* secondButton_ = nullptr;
  ImageInfo thumbImage_{};
  ImageInfo trackImage_{};
  CanvasObject* track_ = nullptr;
  SpriteObject* pattern_ = nullptr;
};
