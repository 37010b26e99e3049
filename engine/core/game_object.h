#pragma once
// The retained engine object: geometry, flags, name, id, child links that
// make children follow their owner's changes, and handlers that turn
// triggers into event records. Objects do not draw themselves: they offer an
// image and their geometry, and the object module hands both to the paint
// module each frame.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/engine_events.h"
#include "engine/core/event_record.h"

class GameCore;
class GameObject;
class ObjectModule;
class ImageHandle;

struct IntRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;

  bool IsEmpty() const { return right <= left || bottom <= top; }
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  // Left and top inclusive, right and bottom exclusive.
  bool Contains(int32_t x, int32_t y) const { return x >= left && x < right && y >= top && y < bottom; }
  friend bool operator==(const IntRect& a, const IntRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  }
};

// The intersection, or an empty (all zero) rectangle when they do not meet.
IntRect IntersectRect(const IntRect& a, const IntRect& b);
bool RectsIntersect(const IntRect& a, const IntRect& b);
IntRect UnionRect(const IntRect& a, const IntRect& b);

// The block that GetGeometry and SetGeometry copy as a whole and that the
// object module keeps per object and hands to the paint module.
struct ObjectGeometry {
  double x = -100000.0, y = -100000.0;  // centre, in view pixels
  double depth = 0.0;                   // order within a layer, higher in front
  double angle = 0.0;                   // degrees
  double alpha = 1.0;
  double width = 0.0, height = 0.0;
  uint32_t flags = 0;
  int32_t layer = 0;
  int32_t visible = 0;
  IntRect clip;
  int32_t reserved = 0;
};

struct IntPoint {
  int32_t x = 0, y = 0;
};

// (px, py) turned about (cx, cy) by +angle (forward) or -angle, each
// coordinate of the turned offset rounded half away from zero.
IntPoint RotatePoint(int32_t px, int32_t py, int32_t cx, int32_t cy, double angle, bool forward);
// The integer rectangle that holds the object at its angle.
IntRect BoundingRect(const ObjectGeometry& g);
// BoundingRect cut to the clip rectangle when clipping is on.
IntRect ObjectRect(const ObjectGeometry& g);
// Whether the object may cover part of rect (conservative for turned objects).
bool Overlaps(const IntRect& rect, const ObjectGeometry& g);

struct ChildLink {
  GameObject* child = nullptr;
  uint32_t flags = 0;
};

// Receiving `trigger` makes the owner produce {targetId, deliveredId, param1, param2}.
struct HandlerNode {
  int32_t trigger = 0;
  EventRecord record;  // targetId, messageId = delivered id, param1, param2
};

// The class holds more than a hundred members as every engine object's
// geometry, flags, links and handlers are its own: each object kind derives
// from it and the modules call these operations directly.
class GameObject {
 public:
  GameObject();
  virtual ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  virtual void Attach(GameCore* core, int32_t id);
  virtual int AddObject(GameObject* obj);
  virtual int OnCreate() { return 1; }
  virtual int GetType() const { return 1; }
  virtual void SetPosition(double x, double y);
  virtual void MoveBy(double dx, double dy);
  virtual void SetExtent(double w, double h);
  virtual void SetDepth(double z);
  virtual void MoveDepth(double dz);
  virtual void BringToFront();
  virtual void Show();
  virtual void Hide();
  virtual void SetAlpha(double a);
  virtual void SetAngle(double a);
  virtual void Rotate(double da);
  virtual void RotateAbout(double cx, double cy, double da);
  virtual void Scale(double sx, double sy);
  virtual void SetSize(double w, double h);
  virtual void SetClipRect(int32_t l, int32_t t, int32_t r, int32_t b);
  virtual void SetActive(int on);
  virtual void SetGeometry(const ObjectGeometry& g) { geo_ = g; }
  virtual void SetScene(GameObject* scene);
  virtual int AddChild(GameObject* obj, uint32_t linkFlags);
  virtual uint32_t GetChildFlags(int32_t id) const;
  virtual void SetChildFlags(int32_t id, uint32_t flags);
  virtual void RemoveChild(int32_t id);
  virtual int HasChild(int32_t id) const;
  virtual int ContainsObject(int32_t id) const;
  virtual void RemoveAllChildren();
  virtual void ClearOwner() { owner_ = nullptr; }
  virtual void SetOwner(GameObject* obj);
  virtual void Broadcast(const EventRecord& record);
  virtual void SetName(const char* text);
  virtual void SetInputEnabled(int on);
  virtual void SetDraggable(int on);
  virtual void SetFocusable(int on);
  virtual void SetFlags(uint32_t v) { geo_.flags = v; }
  virtual void AddFlags(uint32_t m) { geo_.flags |= m; }
  virtual void ClearFlags(uint32_t m) { geo_.flags &= ~m; }
  virtual void SetLayer(int32_t n);
  virtual void SetTopLayer();
  virtual void Invalidate();
  virtual int OnEvent(const EventRecord& record);
  virtual int OnNotify(const EventRecord& record) { return 1; }
  virtual GameObject* GetScene() const { return scene_; }
  virtual void GetGeometry(ObjectGeometry& out) const { out = geo_; }
  virtual int32_t GetId() const { return id_; }
  virtual GameObject* GetOwner() const { return owner_; }
  virtual intptr_t GetUserValue(intptr_t) const { return 0; }
  virtual int HitTest(int32_t x, int32_t y);
  virtual int IsVisible() const { return geo_.visible; }
  virtual int IsActive() const { return !(geo_.flags & OBJ_INACTIVE); }
  virtual int IsInputEnabled() const { return (geo_.flags & OBJ_INPUT) ? 1 : 0; }
  virtual int IsHitTransparent() const { return (geo_.flags & OBJ_HIT_TRANSPARENT) ? 1 : 0; }
  virtual int HasFocusWithin() const;
  virtual int IsFocusable() const { return (geo_.flags & OBJ_FOCUSABLE) ? 1 : 0; }
  virtual double GetX() const { return geo_.x; }
  virtual double GetY() const { return geo_.y; }
  virtual double GetDepth() const { return geo_.depth; }
  virtual double GetDepthAbove() const { return GetDepth() + 0.0000001; }
  virtual double GetWidth() const { return geo_.width; }
  virtual double GetHeight() const { return geo_.height; }
  virtual double GetAlpha() const { return geo_.alpha; }
  virtual double GetAngle() const { return geo_.angle; }
  virtual void GetClipRect(IntRect& out) const { out = geo_.clip; }
  virtual uint32_t GetFlags() const { return geo_.flags; }
  virtual int32_t GetLayer() const { return geo_.layer; }
  // From the object's own fields, whatever a class forwards its getters to.
  virtual double GetLeft() const { return geo_.x - geo_.width * 0.5; }
  virtual double GetRight() const { return geo_.x + geo_.width * 0.5; }
  virtual double GetTop() const { return geo_.y - geo_.height * 0.5; }
  virtual double GetBottom() const { return geo_.y + geo_.height * 0.5; }
  // The image drawn for the object; a plain object has none and is not drawn.
  virtual ImageHandle* GetImage() { return nullptr; }
  virtual void OnSceneMember(GameObject* obj) {}

  // Plain operations.
  bool IsAttached() const { return module_ && id_ != 0; }
  const char* GetName() const { return hasName_ ? name_.c_str() : nullptr; }
  // At once to the target's OnEvent; its result, 0 when not sent.
  int SendEvent(const EventRecord& record);
  // Queued: a copy reaches the target in the object module's next update.
  // The parameters must not be borrowed pointers.
  void PostEvent(const EventRecord& record);
  void AddHandler(int32_t trigger, int32_t targetId, int32_t deliveredId, intptr_t param1 = 0,
                  intptr_t param2 = 0);
  virtual void AddHandler(int32_t trigger, const EventRecord& record);
  void AddSelfHandler(int32_t id) { AddHandler(id, id_, id, 0, 0); }
  void RemoveHandlers(int32_t trigger);
  EventRecord* FindHandler(int32_t trigger);
  // The first handler of `trigger` at list position cursor or later; the
  // cursor moves past it. Null when none is left.
  EventRecord* NextHandler(int32_t trigger, int& cursor);
  const std::vector<HandlerNode>& Handlers() const { return handlers_; }
  const std::vector<ChildLink>& Children() const { return children_; }
  GameCore* GetCore() const { return core_; }
  ObjectModule* GetModule() const { return module_; }
  void LockCore();
  void UnlockCore();
  // The geometry as stored on this object itself (not forwarded).
  const ObjectGeometry& OwnGeometry() const { return geo_; }

 protected:
  // Runs f on every child whose link carries any bit of mask.
  template <typename F>
  void ForLinked(uint32_t mask, F f) {
    // Copy: a call may change the list.
    std::vector<ChildLink> links = children_;
    for (const ChildLink& l : links)
      if (l.flags & mask) f(l.child);
  }
  ChildLink* FindLink(int32_t id);
  ChildLink* FindLinkOf(const GameObject* child);
  // Takes child off this object's own list (not forwarded by any class).
  void UnlinkChild(GameObject* child);
  // Called whenever a child leaves this object's own list.
  virtual void OnChildUnlinked(GameObject* child) {}
  const ChildLink* FindLink(int32_t id) const;

  ObjectGeometry geo_;

 private:
  GameCore* core_ = nullptr;
  ObjectModule* module_ = nullptr;
  int32_t id_ = 0;
  GameObject* owner_ = nullptr;
  GameObject* scene_ = nullptr;
  std::vector<ChildLink> children_;
  std::vector<HandlerNode> handlers_;
  std::string name_;
  bool hasName_ = false;
  IntRect savedCursorClip_;
  bool cursorConfined_ = false;
};
