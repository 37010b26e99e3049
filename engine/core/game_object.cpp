/*
 * Implements the base of the engine's objects: placement, visibility, owner and child links, hit
 * tests and event handlers, plus the geometry and heap blocks they use. A change is made to geo_
 * and then handed by ForLinked to the children whose link has the matching flag, so one call can
 * run down a whole tree. SetPosition, SetDepth and SetAngle work through differences, which keeps
 * linked children at their offsets. Events leave through the object module, so Attach must come
 * before SendEvent or PostEvent has an effect.
 */
#include "engine/core/game_object.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/core/game_core.h"
#include "engine/core/image_types.h"
#include "engine/core/object_module.h"
#include "platform/cursor.h"

// A length of 0 still allocates one byte, so a result of 0 means that the allocation failed. With
// null data the block is left unfilled.
intptr_t NewEventBlock(const void* data, size_t length) {
  void* block = std::malloc(length ? length : 1);
  if (block && data && length) std::memcpy(block, data, length);
  return reinterpret_cast<intptr_t>(block);
}

void FreeEventBlock(intptr_t block) { std::free(reinterpret_cast<void*>(block)); }

void ReleaseUndelivered(const EventRecord& record) {
  // Under other message ids param1 may be a number or a borrowed pointer, so it must not be freed.
  if ((record.messageId == EV_SYSTEM_TEXT || record.messageId == EV_FREE_PARAM) && record.param1)
    FreeEventBlock(record.param1);
}

// ---- rectangles and geometry ----

IntRect IntersectRect(const IntRect& a, const IntRect& b) {
  // Rectangles that lie apart give crossed edges: spans 0 to 10 and 20 to 30 yield left 20 and
  // right 10. Such a result is replaced by the zero rectangle.
  IntRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
  if (r.IsEmpty()) return IntRect{};
  return r;
}

bool RectsIntersect(const IntRect& a, const IntRect& b) { return !IntersectRect(a, b).IsEmpty(); }

// An empty rectangle is not skipped: joining {0,0,0,0} with {10,10,20,20} gives {0,0,20,20}.
IntRect UnionRect(const IntRect& a, const IntRect& b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

namespace {

constexpr double kDegToRad = 0.01745327777777778;  // pi taken as 3.14159

// Halves go away from zero, 2.5 to 3 and -2.5 to -3, while Trunc cuts towards zero, -2.7 to -2.
int32_t RoundAway(double v) { return static_cast<int32_t>(v > 0 ? v + 0.5 : v - 0.5); }
int32_t Trunc(double v) { return static_cast<int32_t>(v); }

// Sign of the cross product (q - p) x (r - p); tiny magnitudes count as 0.
int Side(const IntPoint& p, const IntPoint& q, const IntPoint& r) {
  // The products are taken in double because two large differences multiplied would overflow 32
  // bits.
  double c = static_cast<double>(q.x - p.x) * (r.y - p.y) - static_cast<double>(q.y - p.y) * (r.x - p.x);
  if (std::fabs(c) < 0.0000001) return 0;
  return c > 0 ? 1 : -1;
}

// p lies within segment ab (given that it lies on its line).
bool Within(const IntPoint& p, const IntPoint& a, const IntPoint& b) {
  // The arrows from p to the two ends point opposite ways when p is between them. On a line from 0
  // to 10, p = 4 gives -4 * 6 = -24, and p = 12 gives -12 * -2 = 24; an end itself gives 0.
  double dot = static_cast<double>(a.x - p.x) * (b.x - p.x) + static_cast<double>(a.y - p.y) * (b.y - p.y);
  return std::fabs(dot) < 0.0000001 || dot < 0;
}

bool SegmentsMeet(const IntPoint& a, const IntPoint& b, const IntPoint& c, const IntPoint& d) {
  int s1 = Side(c, d, a), s2 = Side(c, d, b), s3 = Side(a, b, c), s4 = Side(a, b, d);
  // A true crossing has the ends of each segment on opposite sides of the other. The tests below
  // catch segments that only touch or lie on one line.
  if (s1 * s2 == -1 && s3 * s4 == -1) return true;
  if (s1 == 0 && Within(a, c, d)) return true;
  if (s2 == 0 && Within(b, c, d)) return true;
  if (s3 == 0 && Within(c, a, b)) return true;
  if (s4 == 0 && Within(d, a, b)) return true;
  return false;
}

}  // namespace

// Screen y grows downwards, so the y distance is flipped before and after the turn and a positive
// forward angle runs counterclockwise. Turning (10, 0) by 90 degrees about (0, 0) gives (0, -10),
// straight above the centre.
IntPoint RotatePoint(int32_t px, int32_t py, int32_t cx, int32_t cy, double angle, bool forward) {
  if (angle == 0.0) return {px, py};
  double a = angle * kDegToRad * (forward ? 1.0 : -1.0);
  double dx = px - cx, dyUp = cy - py;
  double nx = dx * std::cos(a) - dyUp * std::sin(a);
  double ny = dx * std::sin(a) + dyUp * std::cos(a);
  return {cx + RoundAway(nx), cy - RoundAway(ny)};
}

IntRect BoundingRect(const ObjectGeometry& g) {
  IntRect r;
  if (g.angle == 0.0) {
    // The half size is rounded up for odd sizes: at x = 10, a width of 5 spans 7 to 12 and a width
    // of 4 spans 8 to 12.
    int32_t halfW = (Trunc(g.width) + 1) / 2, halfH = (Trunc(g.height) + 1) / 2;
    r.left = Trunc(g.x - halfW);
    r.top = Trunc(g.y - halfH);
    r.right = Trunc(r.left + g.width);
    r.bottom = Trunc(r.top + g.height);
    return r;
  }
  // A turned object gets the square around the circle through its corners, which holds it at any
  // angle: 6 by 8 has radius 5 and gives a 10 by 10 square.
  double radius = (g.width > 0 && g.height > 0)
                      ? std::sqrt((g.width / 2) * (g.width / 2) + (g.height / 2) * (g.height / 2))
                      : 0.0;
  return {Trunc(g.x - radius), Trunc(g.y - radius), Trunc(g.x + radius), Trunc(g.y + radius)};
}

IntRect ObjectRect(const ObjectGeometry& g) {
  IntRect b = BoundingRect(g);
  if (g.flags & OBJ_CLIP) return IntersectRect(b, g.clip);
  return b;
}

bool Overlaps(const IntRect& rect, const ObjectGeometry& g) {
  IntRect b = BoundingRect(g);
  if (g.angle == 0.0) return RectsIntersect(b, rect);
  int32_t cx = Trunc(g.x), cy = Trunc(g.y);
  IntPoint outline[4] = {{b.left, b.top}, {b.left, b.bottom}, {b.right, b.bottom}, {b.right, b.top}};
  for (IntPoint& p : outline) p = RotatePoint(p.x, p.y, cx, cy, g.angle, true);
  IntPoint box[4] = {{rect.left, rect.top}, {rect.left, rect.bottom}, {rect.right, rect.bottom},
                     {rect.right, rect.top}};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (SegmentsMeet(outline[i], outline[(i + 1) % 4], box[j], box[(j + 1) % 4])) return true;
  // With no edges meeting, one shape can still lie inside the other. Either the rectangle holds
  // the object's centre, or the rectangle's centre, turned back by the angle, falls in the
  // unturned box.
  if (rect.Contains(cx, cy)) return true;
  IntPoint centre = RotatePoint((rect.left + 1 + rect.right) / 2, (rect.top + 1 + rect.bottom) / 2, cx, cy,
                                g.angle, false);
  return b.Contains(centre.x, centre.y);
}

// ---- GameObject ----

GameObject::GameObject() = default;

GameObject::~GameObject() {
  handlers_.clear();
  name_.clear();
  hasName_ = false;
  // Plain calls: the derived parts are gone already.
  GameObject::SetOwner(nullptr);
  // The list is emptied first, so calls that come back here during the loop find no children.
  std::vector<ChildLink> links;
  links.swap(children_);
  for (const ChildLink& l : links) {
    GameObject* child = l.child;
    // The owner is cleared before the removal, because a child destroyed with its owner still set
    // would call UnlinkChild on this half-destroyed object.
    child->ClearOwner();
    if ((l.flags & LINK_OWNED) && IsAttached()) module_->RemoveObject(child->GetId());
  }
}

// The object module is looked up only here, so it must be loaded before objects are attached.
void GameObject::Attach(GameCore* core, int32_t id) {
  core_ = core;
  module_ = core ? static_cast<ObjectModule*>(core->FindModule(MODULE_OBJECT)) : nullptr;
  id_ = id;
}

int GameObject::AddObject(GameObject* obj) {
  if (!module_ || !obj) return 0;
  return module_->AddObject(obj, this);
}

// Moving from x = 100 to 130 becomes a move by 30, so a linked child at 110 lands on 140.
void GameObject::SetPosition(double x, double y) { MoveBy(x - geo_.x, y - geo_.y); }

void GameObject::MoveBy(double dx, double dy) {
  geo_.x += dx;
  geo_.y += dy;
  // Without OBJ_CLIP_FOLLOWS_MOVES the clip stays put and the object slides behind it.
  if ((geo_.flags & OBJ_CLIP_FOLLOWS_MOVES) && (geo_.flags & OBJ_CLIP)) {
    geo_.clip.left = Trunc(geo_.clip.left + dx);
    geo_.clip.right = Trunc(geo_.clip.right + dx);
    geo_.clip.top = Trunc(geo_.clip.top + dy);
    geo_.clip.bottom = Trunc(geo_.clip.bottom + dy);
  }
  ForLinked(LINK_POSITION, [&](GameObject* c) { c->MoveBy(dx, dy); });
}

// Linked children take the same width and height as this object, unlike Scale, which multiplies
// their own.
void GameObject::SetExtent(double w, double h) {
  geo_.width = w;
  geo_.height = h;
  ForLinked(LINK_EXTENT, [&](GameObject* c) { c->SetExtent(w, h); });
}

void GameObject::SetDepth(double z) { MoveDepth(z - geo_.depth); }

// Linked children receive the full dz, and each applies the kMaxDepth limit for itself.
void GameObject::MoveDepth(double dz) {
  geo_.depth += dz;
  if (geo_.depth > kMaxDepth) geo_.depth = kMaxDepth;
  ForLinked(LINK_DEPTH, [&](GameObject* c) { c->MoveDepth(dz); });
}

void GameObject::BringToFront() {
  // One above the highest depth in this object's own layer; other layers are not considered.
  if (IsAttached()) SetDepth(module_->MaxDepthInLayer(GetLayer()) + 1.0);
}

void GameObject::Show() {
  geo_.visible = 1;
  // The loop uses a copy because a child's Show may change children_. The flag is therefore
  // cleared in the live link, which is looked up again and may be gone.
  std::vector<ChildLink> links = children_;
  for (const ChildLink& l : links) {
    if (l.flags & LINK_SHOW) {
      l.child->Show();
    } else if ((l.flags & LINK_HIDE_WITH_OWNER) && (l.flags & LINK_HIDDEN_BY_OWNER)) {
      if (ChildLink* live = FindLinkOf(l.child)) live->flags &= ~LINK_HIDDEN_BY_OWNER;
      l.child->Show();
    }
  }
}

void GameObject::Hide() {
  geo_.visible = 0;
  std::vector<ChildLink> links = children_;
  for (const ChildLink& l : links) {
    if (l.flags & LINK_HIDE) {
      l.child->Hide();
    } else if ((l.flags & LINK_HIDE_WITH_OWNER) && l.child->IsVisible()) {
      // Only a child that was visible is marked, so a later Show brings back what this Hide hid
      // and leaves children that were already hidden as they were.
      if (ChildLink* live = FindLinkOf(l.child)) live->flags |= LINK_HIDDEN_BY_OWNER;
      l.child->Hide();
    }
  }
}

void GameObject::SetAlpha(double a) {
  geo_.alpha = a;
  ForLinked(LINK_ALPHA, [&](GameObject* c) { c->SetAlpha(a); });
}

void GameObject::SetAngle(double a) { Rotate(a - geo_.angle); }

void GameObject::Rotate(double da) {
  geo_.angle += da;
  double cx = geo_.x, cy = geo_.y;
  ForLinked(LINK_ROTATION, [&](GameObject* c) { c->RotateAbout(cx, cy, da); });
}

// The same turn as RotatePoint but without rounding, so many small steps do not drift. The
// position changes before Rotate, so that this object's own linked children turn about its new
// centre.
void GameObject::RotateAbout(double cx, double cy, double da) {
  double a = da * kDegToRad;
  double dx = geo_.x - cx, dyUp = cy - geo_.y;
  double nx = dx * std::cos(a) - dyUp * std::sin(a);
  double ny = dx * std::sin(a) + dyUp * std::cos(a);
  SetPosition(cx + nx, cy - ny);
  Rotate(da);
}

void GameObject::Scale(double sx, double sy) {
  geo_.width *= sx;
  geo_.height *= sy;
  ForLinked(LINK_SIZE, [&](GameObject* c) { c->Scale(sx, sy); });
}

void GameObject::SetSize(double w, double h) {
  if (w < 0) w = 0;
  if (h < 0) h = 0;
  // Children are scaled by the ratio: going from 100x50 to 200x50 makes a 40x10 child 80x10. A
  // zero side has no ratio to divide by, so the children then take the new size itself.
  if (geo_.width != 0 && geo_.height != 0) {
    double sx = w / geo_.width, sy = h / geo_.height;
    ForLinked(LINK_SIZE, [&](GameObject* c) { c->Scale(sx, sy); });
  } else {
    ForLinked(LINK_SIZE, [&](GameObject* c) { c->SetSize(w, h); });
  }
  geo_.width = w;
  geo_.height = h;
}

void GameObject::SetClipRect(int32_t l, int32_t t, int32_t r, int32_t b) {
  geo_.clip = {l, t, r, b};
  geo_.flags |= OBJ_CLIP;
  ForLinked(LINK_CLIP, [&](GameObject* c) { c->SetClipRect(l, t, r, b); });
}

void GameObject::SetActive(int on) {
  if (on) geo_.flags &= ~OBJ_INACTIVE; else geo_.flags |= OBJ_INACTIVE;
  Invalidate();
}

void GameObject::SetScene(GameObject* scene) {
  scene_ = scene;
  // A scene object may be its own scene; it is then not reported to itself as a member.
  if (scene && scene != this) scene->OnSceneMember(this);
}

ChildLink* GameObject::FindLink(int32_t id) {
  for (ChildLink& l : children_)
    if (l.child->GetId() == id) return &l;
  return nullptr;
}

ChildLink* GameObject::FindLinkOf(const GameObject* child) {
  for (ChildLink& l : children_)
    if (l.child == child) return &l;
  return nullptr;
}

const ChildLink* GameObject::FindLink(int32_t id) const {
  for (const ChildLink& l : children_)
    if (l.child->GetId() == id) return &l;
  return nullptr;
}

// Returns the new number of children. The 0 covers a refusal and also an object that is already a
// child here, whose link flags are replaced.
int GameObject::AddChild(GameObject* obj, uint32_t linkFlags) {
  if (!obj || obj == this) return 0;
  // An owner of this object cannot become its child: the links would loop.
  for (GameObject* up = owner_; up; up = up->GetOwner())
    if (up == obj) return 0;
  for (ChildLink& l : children_) {
    if (l.child == obj) {
      l.flags = linkFlags;
      return 0;
    }
  }
  // SetOwner takes the object off its former owner's list, so that it is linked in one place at a
  // time.
  obj->SetOwner(this);
  if ((geo_.flags & OBJ_TOP_LAYER) && static_cast<uint32_t>(geo_.layer) == kTopLayer) obj->SetTopLayer();
  children_.push_back({obj, linkFlags});
  return static_cast<int>(children_.size());
}

// The 0 for an id that is not a child looks the same as a link without flags.
uint32_t GameObject::GetChildFlags(int32_t id) const {
  const ChildLink* l = FindLink(id);
  return l ? l->flags : 0;
}

void GameObject::SetChildFlags(int32_t id, uint32_t flags) {
  if (ChildLink* l = FindLink(id)) l->flags = flags;
}

// Called from the child's SetOwner, which then sets the owner itself, so the child's owner is not
// touched here. RemoveChild works from the owner's side and clears it.
void GameObject::UnlinkChild(GameObject* child) {
  for (auto it = children_.begin(); it != children_.end(); ++it) {
    if (it->child == child) {
      children_.erase(it);
      OnChildUnlinked(child);
      return;
    }
  }
}

void GameObject::RemoveChild(int32_t id) {
  for (auto it = children_.begin(); it != children_.end(); ++it) {
    if (it->child->GetId() == id) {
      GameObject* child = it->child;
      // The link goes before OnChildUnlinked is called, so that the hook sees the list without
      // this child.
      children_.erase(it);
      child->ClearOwner();
      OnChildUnlinked(child);
      return;
    }
  }
}

int GameObject::HasChild(int32_t id) const { return FindLink(id) ? 1 : 0; }

// Searches the whole tree below and counts the object itself, whereas HasChild looks at direct
// children only.
int GameObject::ContainsObject(int32_t id) const {
  if (id_ == id) return 1;
  for (const ChildLink& l : children_)
    if (l.child->ContainsObject(id)) return 1;
  return 0;
}

void GameObject::RemoveAllChildren() {
  std::vector<ChildLink> links;
  // The hook sees an empty list and may add children without disturbing the loop. Unlike in the
  // destructor, LINK_OWNED children are not removed from the module.
  links.swap(children_);
  for (const ChildLink& l : links) {
    l.child->ClearOwner();
    OnChildUnlinked(l.child);
  }
}

// Only the old owner's list is updated; AddChild is what enters the object in the new owner's
// list.
void GameObject::SetOwner(GameObject* obj) {
  // The owner's own list, whatever its class forwards child calls to.
  if (owner_) owner_->UnlinkChild(this);
  owner_ = obj;
}

void GameObject::Broadcast(const EventRecord& record) {
  ForLinked(LINK_BROADCAST, [&](GameObject* c) { c->OnEvent(record); });
}

// Null or empty text is ignored, so a name can be replaced but not cleared.
void GameObject::SetName(const char* text) {
  if (!text || !*text) return;
  name_ = text;
  hasName_ = true;
}

void GameObject::SetInputEnabled(int on) {
  if (on) geo_.flags |= OBJ_INPUT; else geo_.flags &= ~OBJ_INPUT;
  ForLinked(LINK_INPUT, [&](GameObject* c) { c->SetInputEnabled(on); });
}

void GameObject::SetDraggable(int on) {
  if (on) {
    AddHandler(EV_LBUTTON_DOWN, id_, EV_LBUTTON_DOWN);
    AddHandler(EV_LBUTTON_UP, id_, EV_LBUTTON_UP);
    // The drag trigger is delivered back to this object as EV_DRAG_MOVE, which OnEvent turns into
    // a move. Switching off removes every EV_DRAG handler here, but the two button handlers stay.
    AddHandler(EV_DRAG, id_, EV_DRAG_MOVE);
  } else {
    RemoveHandlers(EV_DRAG);
  }
}

void GameObject::SetFocusable(int on) {
  if (on) geo_.flags |= OBJ_FOCUSABLE; else geo_.flags &= ~OBJ_FOCUSABLE;
}

void GameObject::SetLayer(int32_t n) {
  uint32_t u = static_cast<uint32_t>(n);
  // The comparison is unsigned, so a negative layer counts as huge and ends at kMaxLayer.
  geo_.layer = static_cast<int32_t>(std::min(u, kMaxLayer));
}

void GameObject::SetTopLayer() {
  geo_.flags |= OBJ_TOP_LAYER;
  geo_.layer = static_cast<int32_t>(kTopLayer);
  // The top layer passes to all children, whatever their link flags are.
  std::vector<ChildLink> links = children_;
  for (const ChildLink& l : links) l.child->SetTopLayer();
}

void GameObject::Invalidate() {
  if (IsAttached()) module_->InvalidateObject(this);
  ForLinked(LINK_INVALIDATE, [](GameObject* c) { c->Invalidate(); });
}

int GameObject::OnEvent(const EventRecord& record) {
  switch (record.messageId) {
    case EV_LBUTTON_DOWN:
      if ((geo_.flags & OBJ_CLIP) && (geo_.flags & OBJ_CONFINE_CURSOR)) {
        uint32_t window = core_ ? static_cast<uint32_t>(core_->GetHostWindow()) : 0;
        plat::CursorRect saved;
        // The confinement in force is saved at the press, so that the release can restore it, or
        // lift confinement when there was none.
        cursorConfined_ = plat::Cursors().GetConfine(window, saved);
        savedCursorClip_ = {saved.left, saved.top, saved.right, saved.bottom};
        plat::CursorRect r{geo_.clip.left, geo_.clip.top, geo_.clip.right, geo_.clip.bottom};
        plat::Cursors().Confine(window, &r);
      }
      break;
    case EV_LBUTTON_UP:
      if ((geo_.flags & OBJ_CLIP) && (geo_.flags & OBJ_CONFINE_CURSOR)) {
        uint32_t window = core_ ? static_cast<uint32_t>(core_->GetHostWindow()) : 0;
        plat::CursorRect r{savedCursorClip_.left, savedCursorClip_.top, savedCursorClip_.right,
                           savedCursorClip_.bottom};
        plat::Cursors().Confine(window, cursorConfined_ ? &r : nullptr);
        cursorConfined_ = false;
      }
      break;
    case EV_DRAG:
    case EV_DRAG_MOVE:
      // Here param2 is the address of an InputData with the distance moved; a drag event without
      // it is ignored.
      if (record.param2) {
        const InputData* input = reinterpret_cast<const InputData*>(record.param2);
        MoveBy(input->dx, input->dy);
        Invalidate();
      }
      break;
    case EV_SHOW:
      Show();
      Invalidate();
      break;
    case EV_HIDE:
      Hide();
      Invalidate();
      break;
    case EV_SYSTEM_TEXT:
    case EV_FREE_PARAM:
      // This is the receiver's duty to free the block, so an override that passes the event on
      // here must not free it as well.
      if (record.param1) FreeEventBlock(record.param1);
      break;
    default:
      break;
  }
  return 1;
}

// A point outside the clip misses at once. Unturned objects without OBJ_PIXEL_HIT need only the
// box test; the rest have the point mapped into the object.
int GameObject::HitTest(int32_t x, int32_t y) {
  if ((geo_.flags & OBJ_CLIP) && !geo_.clip.Contains(x, y)) return 0;
  bool pixel = geo_.flags & OBJ_PIXEL_HIT;
  if (!pixel && geo_.angle == 0.0) return BoundingRect(geo_).Contains(x, y) ? 1 : 0;
  ImageHandle* image = pixel ? GetImage() : nullptr;
  if (pixel && !image) return 0;
  if (geo_.angle == 0.0 && !BoundingRect(geo_).Contains(x, y)) return 0;
  // The point is turned back by the angle instead of turning the object, so that it can be
  // compared with the unturned box.
  IntPoint p = RotatePoint(x, y, Trunc(geo_.x), Trunc(geo_.y), geo_.angle, false);
  // Measures from the left edge as BoundingRect places it: with x = 10 and width 5, a point at 7
  // gives 7 - 10 + 3 = 0.
  double lx = p.x - geo_.x + (geo_.width + 1) * 0.5;
  double ly = p.y - geo_.y + (geo_.height + 1) * 0.5;
  if (!pixel) return (lx >= 0 && lx < geo_.width && ly >= 0 && ly <= geo_.height) ? 1 : 0;
  int iw = image->GetWidth(), ih = image->GetHeight();
  if (iw == 0 || ih == 0) return 0;
  // Maps from the drawn size to image pixels: a 100-pixel image drawn 200 wide has sx = 2, so lx =
  // 50 reads column 25. A zero scale is refused before the division.
  double sx = geo_.width / iw, sy = geo_.height / ih;
  if (sx == 0 || sy == 0) return 0;
  return image->IsOpaqueAt(Trunc(lx / sx), Trunc(ly / sy)) ? 1 : 0;
}

int GameObject::HasFocusWithin() const {
  if (geo_.flags & OBJ_HAS_FOCUS) return 1;
  for (const ChildLink& l : children_)
    if (l.child->HasFocusWithin()) return 1;
  return 0;
}

int GameObject::SendEvent(const EventRecord& record) {
  // Zero is the default of both record fields, so a record that was not filled in is refused.
  if (!IsAttached() || record.targetId == 0 || record.messageId == 0) return 0;
  return module_->SendEvent(record);
}

void GameObject::PostEvent(const EventRecord& record) {
  if (!IsAttached() || record.targetId == 0 || record.messageId == 0) return;
  module_->PostEvent(record);
}

void GameObject::AddHandler(int32_t trigger, int32_t targetId, int32_t deliveredId, intptr_t param1,
                            intptr_t param2) {
  AddHandler(trigger, MakeEvent(targetId, deliveredId, param1, param2));
}

// A handler with the same trigger, target and message id is not added again, even when its
// parameters differ: the first parameters stay. An input trigger also enables input, and linked
// children get the same record, so their input reports to the same target.
void GameObject::AddHandler(int32_t trigger, const EventRecord& record) {
  for (const HandlerNode& h : handlers_)
    if (h.trigger == trigger && h.record.targetId == record.targetId &&
        h.record.messageId == record.messageId)
      return;
  handlers_.push_back({trigger, record});
  if (IsInputTrigger(trigger)) {
    SetInputEnabled(1);
    Invalidate();
    ForLinked(LINK_HANDLERS, [&](GameObject* c) { c->AddHandler(trigger, record); });
  }
}

// Works on this object only; handlers that AddHandler copied to children stay, and so does the
// input flag.
void GameObject::RemoveHandlers(int32_t trigger) {
  handlers_.erase(std::remove_if(handlers_.begin(), handlers_.end(),
                                 [trigger](const HandlerNode& h) { return h.trigger == trigger; }),
                  handlers_.end());
}

// The pointer leads into handlers_, so adding or removing a handler may make it invalid.
EventRecord* GameObject::FindHandler(int32_t trigger) {
  for (HandlerNode& h : handlers_)
    if (h.trigger == trigger) return &h.record;
  return nullptr;
}

// Start with cursor 0 and pass it back unchanged. For triggers A, B, A, a search for A returns the
// first with cursor 1, the third with cursor 3, then nullptr.
EventRecord* GameObject::NextHandler(int32_t trigger, int& cursor) {
  for (int i = std::max(cursor, 0); i < static_cast<int>(handlers_.size()); ++i) {
    if (handlers_[i].trigger == trigger) {
      cursor = i + 1;
      return &handlers_[i].record;
    }
  }
  return nullptr;
}

// This is the recursive lock that RunFrame holds, so frame passes on other threads wait until each
// LockCore has had its UnlockCore.
void GameObject::LockCore() {
  if (core_) core_->Lock();
}

void GameObject::UnlockCore() {
  if (core_) core_->Unlock();
}
