#pragma once
// Scroll bars: a track and a thumb whose length is the visible page's share
// of the track, with an optional grip pattern on the thumb and step buttons
// beyond the track's ends. A bar scrolls nothing itself: it tells its owner
// the position the user dragged or pressed to (EV_SCROLL_CHANGED with
// {position, page, total}) and the owner scrolls and sets the bar again.
//
// ScrollBarBase holds the parts and the arithmetic every bar shares (the
// track's extent, the thumb's place, drags and presses turned into
// positions); ScrollBar is the engine's bar, set through SetScroll. Other
// bars (the panels' own) derive from the base with their own skins, values
// and reports.
#include <cstdint>

#include "engine/core/control.h"
#include "engine/core/image_types.h"

class Button;
class CanvasObject;
class SpriteObject;

// The private events a thumb and a track send their widget (scroll bars,
// sliders), registered by AddThumbTrackHandlers.
struct ThumbTrackEvents {
  static constexpr int32_t kThumbEnter = 80000002;
  static constexpr int32_t kThumbLeave = 80000003;
  static constexpr int32_t kThumbPress = 80000004;
  static constexpr int32_t kThumbClick = 80000005;
  static constexpr int32_t kThumbDrag = 80000006;
  static constexpr int32_t kTrackPress = 80000007;

  // The thumb's enter, leave, press, click and drag and the track's press go
  // to the object widgetId.
  static void AddThumbTrackHandlers(CanvasObject* thumb, CanvasObject* track, int32_t widgetId);
};

class ScrollBarBase : public Control, public ThumbTrackEvents {
 public:
  ScrollBarBase() = default;

  virtual void SetMinThumbLength(double length) { minThumbLength_ = length; }
  // Track length plus the lengths of the step buttons, along the bar.
  virtual int GetTotalLength() const;
  virtual int GetThumbLength() const;
  // Draws the track and the thumb: each its image as a three-part strip
  // along the bar, or a plain black border without one.
  virtual void Redraw();

  bool IsVertical() const { return orientation_ != 0; }
  int32_t OwnerId() const { return ownerId_; }
  CanvasObject* Thumb() const { return thumb_; }
  CanvasObject* Track() const { return track_; }
  Button* FirstButton() const { return firstButton_; }
  Button* SecondButton() const { return secondButton_; }

 protected:
  // The track and its thumb, width x height each, keyed until they have
  // pictures, the track the bar's body linked with bodyLink; orientation
  // nonzero: vertical. The bar must be registered.
  void CreateParts(int32_t ownerId, int width, int height, int orientation, uint32_t bodyLink);
  // The grip picture on the thumb, made on first use.
  void SetGrip(const ImageInfo& ref);
  // The step button whose click sends messageId to the owner: EV_SCROLL_UP
  // and EV_SCROLL_DOWN on vertical bars, EV_SCROLL_LEFT and EV_SCROLL_RIGHT
  // on horizontal ones (nothing on the other kind), the first (up, left)
  // beyond the track's start, the second beyond its end; made on first use,
  // then Relayout.
  void MakeStepButton(int32_t messageId, const ImageInfo& ref);
  void SetTrackPicture(const ImageInfo& ref);
  // keepState: the thumb keeps its frame (hover, pressed) instead of ref's.
  void SetThumbPicture(const ImageInfo& ref, bool keepState);
  // The track takes what the step buttons leave of the bar's length; false
  // (nothing changed) when nothing is left.
  bool ResizeTrack(double w, double h);
  // Lays the thumb and the buttons out again from the current values.
  virtual void Relayout() = 0;

  bool HasParts() const { return thumb_ && track_; }
  // The track's extent along the bar.
  double Start() const;
  double End() const;
  double Length() const;
  double ThumbStart() const;
  double AlongLength(const GameObject* obj) const;
  // The thumb thumbLength long, offset pixels past the track's start (held
  // one pixel inside the start and inside the end), then the step buttons
  // just beyond the track's ends.
  void PlaceThumb(double thumbLength, double offset);
  // The position, from 0 to top (the total less the page), that a drag of
  // the thumb by the mouse's delta asks for; false (no position) when the
  // mouse is off the track. A thumb with no room to move gives 0.
  bool DragPosition(const InputData* in, double top, double& position) const;
  // The position, from 0 to top, of the pressed share of total, truncated;
  // false without a track.
  bool PressPosition(const InputData* in, double total, double top, double& position) const;
  // p held inside [0, top]; 0 when top is not above 0 or either is not a
  // finite number.
  static double ClampPosition(double p, double top);

  int32_t ownerId_ = 0;
  int orientation_ = 1;
  double minThumbLength_ = 15.0;
  // Each part with the picture it is drawn from.
  CanvasObject* track_ = nullptr;
  ImageInfo trackImage_{};
  CanvasObject* thumb_ = nullptr;
  ImageInfo thumbImage_{};
  SpriteObject* grip_ = nullptr;
  Button* firstButton_ = nullptr;
  Button* secondButton_ = nullptr;
};

class ScrollBar : public ScrollBarBase {
 public:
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
  virtual void SetStep(double step);
  virtual void SetScroll(double position, double page, double total, double step);
  virtual void NotifyOwner();

  double Position() const { return position_; }
  double Page() const { return page_; }
  double Total() const { return total_; }
  double Step() const { return step_; }
  int ThumbState() const { return thumbImage_.frameIndex; }
  SpriteObject* Pattern() const { return grip_; }

 protected:
  void Relayout() override { SetScroll(position_, page_, total_, -1); }

 private:
  void SetThumbState(int state);

  int reserved_ = 0;
  double position_ = 0, page_ = 0, total_ = 0;
  double step_ = 0;
};
