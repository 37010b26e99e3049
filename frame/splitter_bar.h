#pragma once
// The narrow bar between the table and the side panel, with an arrow that
// collapses the side panel or restores it. The root view creates it once and
// adds it to itself; the table scene of the mahjong layer does the same.
#include <cstdint>

#include "engine/core/control.h"

class CanvasObject;
class GameFrameView;

class SplitterBar : public Control {
 public:
  enum : int32_t {
    kArrowEnter = 80000002,
    kArrowLeave = 80000003,
    kArrowPress = 80000004,
  };
  SplitterBar() = default;

  int OnCreate() override;
  int OnEvent(const EventRecord& record) override;

  // After the owner set the bar's size and centre: the body takes the bar's
  // size, the arrow sits at its centre just above it.
  virtual void Layout();
  virtual void Redraw();
  virtual void SetCollapsed(int flag) { collapsed_ = flag; }
  virtual int IsCollapsed() const { return collapsed_; }
  virtual int IsExpanded() const { return collapsed_ ? 0 : 1; }

  // The bar's size and centre, set by the owner before Layout.
  void SetBarGeometry(double cx, double cy, double w, double h);
  double GetBarWidth() const { return barW_; }
  double GetBarHeight() const { return barH_; }

  // The root view whose side width the arrow changes (the owner by default).
  void SetFrameView(GameFrameView* view) { view_ = view; }
  CanvasObject* GetBodyCanvas() const { return body_; }
  CanvasObject* GetArrow() const { return arrow_; }

 private:
  // Shows frame n of the current arrow picture.
  void ShowArrowFrame(int n);
  GameFrameView* FrameView() const;

  CanvasObject* body_ = nullptr;
  CanvasObject* arrow_ = nullptr;
  int collapsed_ = 0;
  GameFrameView* view_ = nullptr;
  // The bar's own size as the owner set it.
  double barX_ = 0, barY_ = 0, barW_ = 0, barH_ = 0;
};
