#pragma once
// The scroll bar of the panels (user list, score table): a track, a thumb
// whose length is the page's share of the range, an optional grip picture
// on the thumb and optional arrow buttons beyond the track's ends. It keeps
// position, page and range, moves the thumb on a drag or a track press and
// reports every such change to its owner (EV_SCROLL_CHANGED with a pointer
// to {position, page, range} valid during the call, param2 the vertical
// flag). The arrow buttons only send their step events to the owner, which
// steps and sets the values itself.
//
// Ranges that fit (page not below range, or no range at all) leave the
// thumb at the track's start, as long as the track, and every report then
// says position 0.
#include <cstdint>

#include "engine/core/control.h"
#include "engine/core/image_types.h"

class Button;
class CanvasObject;
class SpriteObject;

class PanelScrollBar : public Control {
 public:
  // The bar's own events from its parts.
  static constexpr int32_t kThumbEnter = 80000002;
  static constexpr int32_t kThumbLeave = 80000003;
  static constexpr int32_t kThumbPress = 80000004;
  static constexpr int32_t kThumbClick = 80000005;
  static constexpr int32_t kThumbDrag = 80000006;
  static constexpr int32_t kTrackPress = 80000007;
  // First of the engine string variables that name the skins: 22-26 the
  // vertical bar's track, thumb, grip, up and down button, 27-31 the
  // horizontal bar's track, thumb, grip, left and right button.
  static constexpr int kVerticalSkinVar = 22;
  static constexpr int kHorizontalSkinVar = 27;

  PanelScrollBar() = default;
  ~PanelScrollBar() override = default;

  void SetSize(double w, double h) override;
  int OnEvent(const EventRecord& record) override;

  // vertical: 1 vertical, 0 horizontal. The bar must be registered.
  virtual void Create(int32_t ownerId, int width, int height, int vertical);
  virtual void SetGripImage(const ImageInfo& ref);
  virtual void AddUpButton(const ImageInfo& ref);
  virtual void AddDownButton(const ImageInfo& ref);
  virtual void AddLeftButton(const ImageInfo& ref);
  virtual void AddRightButton(const ImageInfo& ref);
  virtual void SetTrackImage(const ImageInfo& ref);
  virtual void SetThumbImage(const ImageInfo& ref);
  // Track length plus the arrow buttons' lengths, along the bar.
  virtual int GetTotalLength() const;
  virtual int GetThumbLength() const;
  virtual void SetValues(double position, double page, double range);
  virtual void Report();
  virtual void Redraw();
  virtual void SetMinThumbLength(double length) { minThumbLength_ = length; }
  // range - page, truncated (0 when the range fits).
  virtual int GetMaxPosition() const;
  virtual int GetPosition() const;

  // Skins the bar from the engine's string variables for its orientation:
  // every part whose variable names a picture that exists.
  void SkinFromStringVars();

  bool IsVertical() const { return vertical_ != 0; }
  double Position() const { return position_; }
  double Page() const { return page_; }
  double Range() const { return range_; }
  int32_t OwnerId() const { return ownerId_; }
  CanvasObject* Thumb() const { return thumb_; }
  CanvasObject* Track() const { return track_; }
  SpriteObject* Grip() const { return grip_; }
  Button* FirstButton() const { return firstButton_; }
  Button* SecondButton() const { return secondButton_; }

 private:
  double Start() const;
  double End() const;
  double TrackLength() const;
  double ThumbStart() const;
  double AlongLength(const GameObject* obj) const;
  void MakeButton(Button*& slot, const ImageInfo& ref, int32_t messageId);

  int32_t ownerId_ = 0;
  int vertical_ = 1;
  double position_ = 0, page_ = 0, range_ = 0;
  double minThumbLength_ = 15.0;
  CanvasObject* track_ = nullptr;
  CanvasObject* thumb_ = nullptr;
  SpriteObject* grip_ = nullptr;
  Button* firstButton_ = nullptr;
  Button* secondButton_ = nullptr;
  ImageInfo trackImage_{};
  ImageInfo thumbImage_{};
};
