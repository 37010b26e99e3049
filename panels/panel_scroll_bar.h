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

#include "engine/core/engine_events.h"
#include "engine/widgets/scroll_bar.h"

class PanelScrollBar : public ScrollBarBase {
 public:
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
  virtual void SetGripImage(const ImageInfo& ref) { SetGrip(ref); }
  // Arrow buttons: up and down on vertical bars, left and right on
  // horizontal ones.
  virtual void AddUpButton(const ImageInfo& ref) { MakeStepButton(EV_SCROLL_UP, ref); }
  virtual void AddDownButton(const ImageInfo& ref) { MakeStepButton(EV_SCROLL_DOWN, ref); }
  virtual void AddLeftButton(const ImageInfo& ref) { MakeStepButton(EV_SCROLL_LEFT, ref); }
  virtual void AddRightButton(const ImageInfo& ref) { MakeStepButton(EV_SCROLL_RIGHT, ref); }
  virtual void SetTrackImage(const ImageInfo& ref) { SetTrackPicture(ref); }
  // The thumb shows its picture's own frame: no hover or pressed state.
  virtual void SetThumbImage(const ImageInfo& ref) { SetThumbPicture(ref, false); }
  virtual void SetValues(double position, double page, double range);
  virtual void Report();
  // The parts drawn and invalidated.
  void Redraw() override;
  // range - page, truncated (0 when the range fits).
  virtual int GetMaxPosition() const;
  virtual int GetPosition() const;

  // Skins the bar from the engine's string variables for its orientation:
  // every part whose variable names a picture that exists.
  void SkinFromStringVars();

  double Position() const { return position_; }
  double Page() const { return page_; }
  double Range() const { return range_; }
  SpriteObject* Grip() const { return grip_; }

 protected:
  void Relayout() override { SetValues(position_, page_, range_); }

 private:
  double position_ = 0, page_ = 0, range_ = 0;
};
