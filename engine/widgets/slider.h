#pragma once
// A slider: a fraction 0..1 shown as the filled part of a bar, with an
// optional animated thumb at the fill's end and an optional label. The user
// drags the thumb or presses into the bar; the slider can also move itself
// towards a target value step by step on timeouts.
#include <cstdint>

#include "engine/core/control.h"
#include "engine/core/event_record.h"
#include "engine/core/image_types.h"

class CanvasObject;
class SpriteObject;

class Slider : public Control {
 public:
  // Private events from the slider's own parts.
  static constexpr int32_t kThumbDrag = 80000001;
  static constexpr int32_t kTick = 80000002;
  static constexpr int32_t kDragEnd = 80000003;
  static constexpr int32_t kBarPress = 80000004;
  // A left-button release on any part (ends a drag).
  static constexpr int32_t kRelease = 80000005;

  Slider() = default;

  void Show() override;
  void Hide() override;
  int OnEvent(const EventRecord& record) override;

  // The slider must be registered.
  virtual void Create(const ImageInfo& trackRef, const ImageInfo& fillRef, double initialValue);
  virtual void SetThumb(const ImageInfo& thumbRef, int32_t ownerId);
  // Ignored while a drag is in progress; above 1 becomes 1.
  virtual void SetValue(double value);
  virtual void AnimateTo(double target, double step, int intervalMs, const EventRecord* doneEvent);
  virtual void Redraw();
  virtual CanvasObject* GetLabelCanvas();
  virtual void DrawLabel(const char* text, uint32_t colour, int size);
  virtual void EnableDrag(int flag);
  virtual double GetValue() const { return value_; }
  virtual CanvasObject* CreateLabelCanvas();

  bool IsDragging() const { return dragging_ != 0; }
  CanvasObject* Fill() const { return fill_; }
  SpriteObject* Thumb() const { return thumb_; }
  uint64_t Generation() const { return generation_; }

 private:
  // Sets the value from a bar x (clamped to the fill); the fill offset in
  // pixels and the fill width through the out parameters.
  void ValueFromX(double x, double& offset, double& width);
  void StartTick();
  // Tells the owner the value (EV_SLIDER_SET).
  void NotifyValue();
  void EndDrag();

  ImageInfo fillImage_{};
  CanvasObject* labelCanvas_ = nullptr;
  CanvasObject* fill_ = nullptr;
  SpriteObject* thumb_ = nullptr;
  EventRecord doneEvent_{};
  uint64_t generation_ = 0;
  int32_t ownerId_ = 0;
  int dragging_ = 0;
  double value_ = 0;
  double target_ = 0;
  double animStep_ = 0.01;
  int animInterval_ = 100;
};
