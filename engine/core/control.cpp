/*
 * Forwards an object's state to one body child held in body_, falling back to GameObject behaviour
 * without one. Child management, input, flags and layer go to the body whatever its link says,
 * while geometry, visibility, alpha and clip questions pass through BodyWith, which checks the
 * link's flags first. SetBody makes that link with the base AddChild, since the override here
 * would send children into a body.
 */
#include "engine/core/control.h"

// Finds the body's link among the control's own children and requires every bit of mask in it. For
// LINK_SIZE | LINK_POSITION, a link carrying only one of the two gives null, so the caller uses
// its GameObject value.
GameObject* Control::BodyWith(uint32_t mask) const {
  if (!body_) return nullptr;
  for (const ChildLink& l : Children())
    if (l.child == body_) return (l.flags & mask) == mask ? body_ : nullptr;
  return nullptr;
}

// Keeps body_ from pointing at a child that is no longer linked; other children leave it alone.
void Control::OnChildUnlinked(GameObject* child) {
  if (child == body_) body_ = nullptr;
}

int Control::AddChild(GameObject* obj, uint32_t linkFlags) {
  return body_ ? body_->AddChild(obj, linkFlags) : GameObject::AddChild(obj, linkFlags);
}

// Children added while a body exists live in the body, so it is asked first; an id it lacks is
// looked up in the control's own list.
uint32_t Control::GetChildFlags(int32_t id) const {
  if (body_ && body_->HasChild(id)) return body_->GetChildFlags(id);
  return GameObject::GetChildFlags(id);
}

void Control::SetChildFlags(int32_t id, uint32_t flags) {
  if (body_) body_->SetChildFlags(id, flags); else GameObject::SetChildFlags(id, flags);
}

void Control::RemoveChild(int32_t id) {
  if (body_) body_->RemoveChild(id); else GameObject::RemoveChild(id);
}

void Control::RemoveAllChildren() {
  if (body_) body_->RemoveAllChildren(); else GameObject::RemoveAllChildren();
}

void Control::SetInputEnabled(int on) {
  if (body_) body_->SetInputEnabled(on); else GameObject::SetInputEnabled(on);
}

void Control::SetDraggable(int on) {
  if (body_) body_->SetDraggable(on); else GameObject::SetDraggable(on);
}

void Control::SetFlags(uint32_t v) {
  if (body_) body_->SetFlags(v); else GameObject::SetFlags(v);
}

void Control::AddFlags(uint32_t m) {
  if (body_) body_->AddFlags(m); else GameObject::AddFlags(m);
}

void Control::ClearFlags(uint32_t m) {
  if (body_) body_->ClearFlags(m); else GameObject::ClearFlags(m);
}

void Control::SetLayer(int32_t n) {
  if (body_) body_->SetLayer(n); else GameObject::SetLayer(n);
}

void Control::SetTopLayer() {
  if (body_) body_->SetTopLayer(); else GameObject::SetTopLayer();
}

int Control::HitTest(int32_t x, int32_t y) {
  GameObject* b = BodyWith(LINK_EXTENT | LINK_POSITION);
  return b ? b->HitTest(x, y) : GameObject::HitTest(x, y);
}

int Control::IsVisible() const {
  // Both bits are needed; a link with only one leaves the control answering from its own state.
  GameObject* b = BodyWith(LINK_SHOW | LINK_HIDE);
  return b ? b->IsVisible() : GameObject::IsVisible();
}

int Control::IsInputEnabled() const { return body_ ? body_->IsInputEnabled() : GameObject::IsInputEnabled(); }
int Control::HasFocusWithin() const { return body_ ? body_->HasFocusWithin() : GameObject::HasFocusWithin(); }

double Control::GetX() const {
  GameObject* b = BodyWith(LINK_POSITION);
  return b ? b->GetX() : GameObject::GetX();
}

double Control::GetY() const {
  GameObject* b = BodyWith(LINK_POSITION);
  return b ? b->GetY() : GameObject::GetY();
}

double Control::GetDepth() const {
  GameObject* b = BodyWith(LINK_DEPTH);
  return b ? b->GetDepth() : GameObject::GetDepth();
}

double Control::GetDepthAbove() const {
  GameObject* b = BodyWith(LINK_DEPTH);
  return b ? b->GetDepthAbove() : GameObject::GetDepthAbove();
}

double Control::GetWidth() const {
  GameObject* b = BodyWith(LINK_EXTENT);
  return b ? b->GetWidth() : GameObject::GetWidth();
}

double Control::GetHeight() const {
  GameObject* b = BodyWith(LINK_EXTENT);
  return b ? b->GetHeight() : GameObject::GetHeight();
}

double Control::GetAlpha() const {
  GameObject* b = BodyWith(LINK_ALPHA);
  return b ? b->GetAlpha() : GameObject::GetAlpha();
}

double Control::GetAngle() const {
  GameObject* b = BodyWith(LINK_ROTATION);
  return b ? b->GetAngle() : GameObject::GetAngle();
}

void Control::GetClipRect(IntRect& out) const {
  if (GameObject* b = BodyWith(LINK_CLIP)) b->GetClipRect(out); else GameObject::GetClipRect(out);
}

// Ignores the link flags, as SetFlags does, so with a body the control's own flags, including the
// OBJ_HIT_TRANSPARENT set by SetBody, are not what it returns.
uint32_t Control::GetFlags() const { return body_ ? body_->GetFlags() : GameObject::GetFlags(); }
int32_t Control::GetLayer() const { return body_ ? body_->GetLayer() : GameObject::GetLayer(); }

double Control::GetLeft() const {
  GameObject* b = BodyWith(LINK_SIZE | LINK_POSITION);
  return b ? b->GetLeft() : GameObject::GetLeft();
}

double Control::GetRight() const {
  GameObject* b = BodyWith(LINK_EXTENT | LINK_POSITION);
  return b ? b->GetRight() : GameObject::GetRight();
}

double Control::GetTop() const {
  GameObject* b = BodyWith(LINK_SIZE | LINK_POSITION);
  return b ? b->GetTop() : GameObject::GetTop();
}

double Control::GetBottom() const {
  GameObject* b = BodyWith(LINK_EXTENT | LINK_POSITION);
  return b ? b->GetBottom() : GameObject::GetBottom();
}

void Control::SetBody(GameObject* obj, uint32_t linkFlags) {
  if (body_) {
    // The local copy is needed because OnChildUnlinked can null body_ during the unlink.
    GameObject* old = body_;
    UnlinkChild(old);
    old->ClearOwner();
    body_ = nullptr;
  }
  if (obj) {
    // The qualified calls act on the control itself, and LINK_HANDLERS is added whatever the
    // caller passed.
    GameObject::AddChild(obj, linkFlags | LINK_HANDLERS);
    GameObject::AddFlags(OBJ_HIT_TRANSPARENT);
    body_ = obj;
  }
  Invalidate();
}

// The event carries the control's own id even when the input switch went to the body.
int Control::SetEnabled(int flag) {
  SetInputEnabled(flag);
  Invalidate();
  return OnEvent(MakeEvent(GetId(), flag ? EV_ENABLED : EV_DISABLED));
}

GameObject* Control::GetBody() { return body_ ? body_ : this; }
