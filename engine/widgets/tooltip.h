#pragma once
// A small white box of wrapped text that appears above its owner while the
// mouse rests on the owner. The tooltip is ready once it is added to its
// parent (its canvas is made in OnCreate); Attach ties it to an owner, whose
// mouse enter and leave then show and hide it.
#include <cstdint>

#include "engine/core/control.h"
#include "engine/core/event_record.h"

class CanvasObject;

class Tooltip : public Control {
 public:
  // Pixels between the border and the text.
  static constexpr int kMargin = 3;
  static constexpr uint32_t kBorderColour = 0xe7bfc8;
  static constexpr int kFontSize = 12;
  // Alpha gained per tick while the tip fades in.
  static constexpr double kFadeStep = 0.2;

  Tooltip() = default;

  int OnCreate() override;
  // EV_SHOW (param1: the owner's id) places the tip above the owner and
  // fades it in; an owner that is gone by then shows nothing. EV_HIDE hides
  // it at once.
  int OnEvent(const EventRecord& record) override;

  // Sizes the box to the text (at most maxWidth wide; maxWidth below 1
  // sets no limit), draws the frame and the wrapped text.
  virtual void SetText(const char* text, int maxWidth);
  // Sets the text and makes the owner's mouse enter and leave show and hide
  // the tip. The owner is named by id in the records, never by address.
  virtual void Attach(GameObject* owner, const char* text, int maxWidth);
  // Stops any running fade or hide; a hidden tip is shown at alpha 0 and
  // then fades towards 1 by step per tick (at once for a step of 0 or
  // less); with hideAfter it is hidden once the fade is done.
  virtual void FadeIn(double step, int hideAfter);
  virtual void HideTip();
  // White box with a one-pixel border.
  virtual void DrawFrame();
  // Bottom on the owner's top, left edge at the owner's centre, kept on
  // the screen.
  virtual void PlaceAbove(GameObject* owner);
  // Sizes the canvas for the text; returns the margin.
  virtual int Resize(const char* text, int maxWidth);
  virtual CanvasObject* GetCanvas() const { return canvas_; }

 private:
  CanvasObject* canvas_ = nullptr;
};
