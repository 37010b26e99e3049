#pragma once
// A scene with a stored rectangle and the hooks that laid-out scenes
// override: layout (on SetRect and on every resize of the host window), the
// start of the table, and copy-data from another program.
#include "engine/core/host_window.h"
#include "engine/core/scene_object.h"

class RectScene : public SceneObject, public HostSceneRoot {
 public:
  RectScene() = default;

  void OnLayout() override {}
  virtual void OnSceneStart() {}
  // A copy-data message the host window received (the data is borrowed).
  void OnCopyData(const plat::CopyDataRecord& data) override {}
  // Stores the rectangle, then lays out (also when it is unchanged).
  virtual void SetRect(const IntRect& rect) {
    rect_ = rect;
    OnLayout();
  }
  virtual void GetRect(IntRect& out) const { out = rect_; }

 private:
  IntRect rect_;
};
