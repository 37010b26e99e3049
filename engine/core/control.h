#pragma once
// An object that shows itself through a separate body object (a sprite, a
// canvas or another control) and hands geometry questions and child
// management to it. The body's link flags decide which questions go to it.
#include "engine/core/scene_object.h"

class Control : public SceneObject {
 public:
  Control() = default;

  int GetType() const override { return 4; }
  int AddChild(GameObject* obj, uint32_t linkFlags) override;
  uint32_t GetChildFlags(int32_t id) const override;
  void SetChildFlags(int32_t id, uint32_t flags) override;
  void RemoveChild(int32_t id) override;
  void RemoveAllChildren() override;
  void SetInputEnabled(int on) override;
  void SetDraggable(int on) override;
  void SetFlags(uint32_t v) override;
  void AddFlags(uint32_t m) override;
  void ClearFlags(uint32_t m) override;
  void SetLayer(int32_t n) override;
  void SetTopLayer() override;
  int HitTest(int32_t x, int32_t y) override;
  int IsVisible() const override;
  int IsInputEnabled() const override;
  int HasFocusWithin() const override;
  double GetX() const override;
  double GetY() const override;
  double GetDepth() const override;
  double GetDepthAbove() const override;
  double GetWidth() const override;
  double GetHeight() const override;
  double GetAlpha() const override;
  double GetAngle() const override;
  void GetClipRect(IntRect& out) const override;
  uint32_t GetFlags() const override;
  int32_t GetLayer() const override;
  double GetLeft() const override;
  double GetRight() const override;
  double GetTop() const override;
  double GetBottom() const override;

  // Takes obj as the body (an owned-style child linked with linkFlags plus
  // handler copies); an earlier body is unlinked and forgotten.
  virtual void SetBody(GameObject* obj, uint32_t linkFlags);
  // Input on or off (reaching the body), then EV_ENABLED or EV_DISABLED to
  // itself at once; returns what OnEvent returns.
  virtual int SetEnabled(int flag);
  // The body, or the control itself without one.
  virtual GameObject* GetBody();
  virtual void SpareHookWithArg(int32_t) {}
  virtual void SpareHook() {}

 protected:
  void OnChildUnlinked(GameObject* child) override;

 private:
  // The body when all bits of mask are in its link flags, else null.
  GameObject* BodyWith(uint32_t mask) const;
  GameObject* body_ = nullptr;
};
