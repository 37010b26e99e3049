/*
 * Registers game objects, delivers events to them and turns their changes into frames for the
 * paint module. entries_ holds the objects in the order they were added, byId_ finds them by id,
 * and render_ lists the drawable ones from back to front. A change goes through InvalidateObject,
 * which compares the object with its last snapshot, collects stale areas in dirty_ and re-sorts
 * the object; BuildRenderFrame then packs those areas and the objects that meet them into frame_.
 * Posted events wait in posted_ until their message is dispatched, and delivering_ records which
 * objects have a handler running, so that RemoveObject can postpone their deletion.
 */
#include "engine/core/object_module.h"

#include <algorithm>
#include <cstring>

#include "engine/core/game_core.h"
#include "engine/core/image_types.h"

namespace {

// Render-list order: layer (unsigned), then depth, then id (unsigned).
bool RenderBefore(uint32_t layerA, double depthA, int32_t idA, uint32_t layerB, double depthB, int32_t idB) {
  // The unsigned comparison puts negative layers last: layer -1 becomes 0xFFFFFFFF and is drawn
  // over layer 5.
  if (layerA != layerB) return layerA < layerB;
  if (depthA != depthB) return depthA < depthB;
  return static_cast<uint32_t>(idA) < static_cast<uint32_t>(idB);
}

// A heap record is done with: handed to its completion when it has one,
// else freed.
void DisposeHeapRecord(EventRecord* record, intptr_t completion) {
  if (completion) reinterpret_cast<EventCompletion>(completion)(0, record, 0);
  else delete record;
}

}  // namespace

ObjectModule::ObjectModule() = default;

ObjectModule::~ObjectModule() {
  // Shutdown leaves both the list and the runner empty, so a module already shut down is not taken
  // apart twice.
  if (!entries_.empty() || actions_) Shutdown();
}

int ObjectModule::Initialize() {
  actions_ = std::make_unique<ActionRunner>(*this);
  return 1;
}

void ObjectModule::Shutdown() {
  // While this is set, RemoveObject deletes even an object whose handler is running. Otherwise it
  // would only post a message, the front entry would stay and the loop below would not end.
  shuttingDown_ = true;
  // Objects go first, while everything they may touch on the way out still
  // exists. Their links are cut so that no destruction cascades.
  for (Entry& e : entries_) e.object->GameObject::RemoveAllChildren();
  while (!entries_.empty()) RemoveObject(entries_.front().object->GetId());
  // Then the records: actions and groups are forgotten without finishing.
  actions_.reset();
  // Queued messages are discarded first because each pooled one erases its own record from
  // posted_. The loop after it then releases only records that no queued message refers to.
  Ring().ForEach([this](const ModuleMessage& m) { DiscardMessage(m); });
  for (auto& [key, record] : posted_) ReleaseUndelivered(record);
  posted_.clear();
  render_.clear();
  dirty_.clear();
  delivering_.clear();
  shuttingDown_ = false;
}

// The order matters within one update: events and queued actions are handled first, then the
// actions run, and the frame built last shows what both have changed.
void ObjectModule::Update() {
  DispatchMessages();
  if (actions_) actions_->Run(GetLastUpdate());
  BuildRenderFrame();
}

int ObjectModule::OnMessage(int message, intptr_t param, intptr_t extra) {
  switch (message) {
    case OM_REMOVE_OBJECT:
      RemoveObject(static_cast<int32_t>(param));
      return 0;
    case OM_DELIVER_POOLED: {
      auto it = posted_.find(static_cast<uint32_t>(param));
      if (it == posted_.end()) return 0;
      // The record is copied and its slot erased before delivery, because a handler may post
      // further events and so change posted_ while it runs.
      EventRecord record = it->second;
      posted_.erase(it);
      if (!FindById(record.targetId)) {
        ReleaseUndelivered(record);
        return 0;
      }
      SendEvent(record);
      return 1;
    }
    case OM_SEND_EVENT:
      return param ? SendEvent(*reinterpret_cast<const EventRecord*>(param)) : 0;
    case OM_POST_EVENT:
      return param ? PostEvent(*reinterpret_cast<const EventRecord*>(param)) : 0;
    // The message owns the heap record. It is disposed of after the delivery even when SendEvent
    // found no target.
    case OM_DELIVER_HEAP: {
      auto* record = reinterpret_cast<EventRecord*>(param);
      if (!record) return 0;
      SendEvent(*record);
      DisposeHeapRecord(record, extra);
      return 0;
    }
    case OM_DELIVER_INPUT:
      if (param) SendEvent(*reinterpret_cast<const EventRecord*>(param));
      PostMessage(MODULE_INPUT, IM_FREE_INPUT_EVENT, param, 0);
      return 0;
    case OM_INVALIDATE:
      if (param) InvalidateObject(reinterpret_cast<GameObject*>(param));
      return 0;
    case OM_ADD_ACTION:
      if (actions_) actions_->Add(static_cast<int64_t>(param));
      return 0;
    case OM_BEGIN_GROUP:
      if (actions_) actions_->BeginGroup(static_cast<int64_t>(param));
      return 0;
    case OM_NEXT_GROUP:
      if (actions_) actions_->NextGroup(static_cast<int64_t>(param));
      return 0;
    case OM_END_GROUP:
      if (actions_) actions_->EndGroup();
      return 0;
    case OM_STOP_ACTION:
      if (actions_) actions_->StopAction(static_cast<int32_t>(param));
      return 0;
    case OM_REMOVE_GROUP:
      if (actions_) actions_->RemoveGroup(static_cast<int64_t>(param));
      return 0;
    case OM_STOP_ACTIONS_OF:
      if (actions_) actions_->StopActionsOf(static_cast<int32_t>(param));
      return 0;
    case OM_REPAINT_ALL:
      RepaintAll();
      return 0;
    default:
      return 0;
  }
}

// Releases what an undispatched message still owns: a pooled record, a heap record, or an input
// record that goes back to the input module. During shutdown the input record is not sent back, as
// no new message is posted then.
void ObjectModule::DiscardMessage(const ModuleMessage& m) {
  switch (m.message) {
    case OM_DELIVER_POOLED: {
      auto it = posted_.find(static_cast<uint32_t>(m.param));
      if (it != posted_.end()) {
        ReleaseUndelivered(it->second);
        posted_.erase(it);
      }
      break;
    }
    case OM_DELIVER_HEAP:
      if (m.param) DisposeHeapRecord(reinterpret_cast<EventRecord*>(m.param), m.extra);
      break;
    case OM_DELIVER_INPUT:
      if (!shuttingDown_) PostMessage(MODULE_INPUT, IM_FREE_INPUT_EVENT, m.param, 0);
      break;
    default:
      break;
  }
}

// Compares the layer and depth stored at insertion, not the object's present ones. render_
// therefore stays sorted for binary search even after an object has changed its layer or depth but
// has not been invalidated yet.
bool ObjectModule::EntryBefore(const Entry* a, const Entry* b) {
  return RenderBefore(a->renderLayer, a->renderDepth, a->object->GetId(), b->renderLayer, b->renderDepth,
                      b->object->GetId());
}

bool ObjectModule::Drawable(const ObjectGeometry& g) const {
  return g.visible && !(g.flags & OBJ_INACTIVE) && RectsIntersect(ObjectRect(g), view_);
}

// Expects e.seen to be up to date and e to be absent from render_. The sort keys are copied here
// and must stay unchanged until RemoveRender has found the entry by them. drawnRect remembers the
// clipped area, so that it can be made dirty later even if the object has moved or changed its
// clip.
void ObjectModule::InsertRender(Entry& e) {
  e.inRender = true;
  e.renderLayer = static_cast<uint32_t>(e.seen.layer);
  e.renderDepth = e.seen.depth;
  e.bounds = BoundingRect(e.seen);
  e.drawnRect = (e.seen.flags & OBJ_CLIP) ? IntersectRect(e.bounds, e.seen.clip) : e.bounds;
  auto at = std::upper_bound(render_.begin(), render_.end(), &e, &ObjectModule::EntryBefore);
  render_.insert(at, &e);
}

void ObjectModule::RemoveRender(Entry& e) {
  if (!e.inRender) return;
  e.inRender = false;
  auto at = std::lower_bound(render_.begin(), render_.end(), &e, &ObjectModule::EntryBefore);
  if (at != render_.end() && *at == &e) {
    render_.erase(at);
    return;
  }
  // Reached when the binary search did not land on this entry; a full scan makes sure that no
  // pointer to it stays in render_.
  render_.erase(std::remove(render_.begin(), render_.end(), &e), render_.end());
}

int ObjectModule::AddObject(GameObject* obj, GameObject* creator) {
  if (!obj || (obj->GetId() != 0 && FindById(obj->GetId()) == obj)) return 0;  // once only
  ++idCounter_;
  obj->Attach(GetCore(), idCounter_);
  // Later objects start above earlier ones in the same layer: id 1 gets depth -9999 and id 2 gets
  // -9998.
  obj->SetDepth(idCounter_ - 10000.0);
  entries_.push_back(Entry{});
  auto it = std::prev(entries_.end());
  it->object = obj;
  // The snapshot is taken after the depth is set, since InsertRender sorts by it.
  obj->GetGeometry(it->seen);
  byId_[idCounter_] = it;
  {
    plat::ScopedLock hold(ModuleLock());
    if (Drawable(it->seen)) {
      AddDirtyRect(IntersectRect(ObjectRect(it->seen), view_));
      InsertRender(*it);
    }
  }
  // The creator's scene is passed on before OnCreate, which runs last and outside the lock, when
  // the object can already be found by its id.
  if (creator && creator->GetScene()) obj->SetScene(creator->GetScene());
  return obj->OnCreate();
}

GameObject* ObjectModule::NewObject(GameObject* creator) {
  auto* obj = new GameObject();
  AddObject(obj, creator);
  return obj;
}

bool ObjectModule::InDelivery(GameObject* obj) const {
  for (int32_t id : delivering_)
    if (obj->ContainsObject(id)) return true;
  return false;
}

void ObjectModule::RemoveObject(int32_t id) {
  auto found = byId_.find(id);
  if (found == byId_.end()) return;
  Entry& e = *found->second;
  GameObject* obj = e.object;
  if (!shuttingDown_ && InDelivery(obj)) {
    // Never under a running handler of the object: at the next update.
    PostMessage(MODULE_OBJECT, OM_REMOVE_OBJECT, id, 0);
    return;
  }
  if (actions_) actions_->StopActionsOf(id);
  {
    plat::ScopedLock hold(ModuleLock());
    if (e.inRender) AddDirtyRect(e.drawnRect);
    // The object may have moved since its last snapshot, so its present area is made dirty as well
    // as the area it was last drawn in.
    if (obj->IsVisible() && obj->IsActive()) {
      ObjectGeometry now;
      obj->GetGeometry(now);
      AddDirtyRect(ObjectRect(now));
    }
    RemoveRender(e);
  }
  // The entry leaves both containers before the delete, so a lookup by this id during destruction
  // finds nothing.
  auto it = found->second;
  byId_.erase(found);
  entries_.erase(it);
  delete obj;
}

// Takes view coordinates and adds the view's corner to get scene coordinates. Layer and depth are
// read live, so the whole list is scanned instead of stopping at the topmost entry. In layer 0 an
// object must lie above hitDepthFloor_; in a higher layer any depth will do. On a full tie the
// entry met first is kept.
GameObject* ObjectModule::ObjectAt(int32_t x, int32_t y) {
  plat::ScopedLock hold(ModuleLock());
  int32_t px = x + view_.left, py = y + view_.top;
  GameObject* best = nullptr;
  uint32_t bestLayer = 0;
  double bestDepth = hitDepthFloor_;
  for (Entry* e : render_) {
    GameObject* o = e->object;
    if (!o->IsInputEnabled() || o->IsHitTransparent() || !o->HitTest(px, py)) continue;
    uint32_t layer = static_cast<uint32_t>(o->GetLayer());
    double depth = o->GetDepth();
    if (layer > bestLayer || (layer == bestLayer && depth > bestDepth)) {
      best = o;
      bestLayer = layer;
      bestDepth = depth;
    }
  }
  return best;
}

int32_t ObjectModule::FindFocusable(int32_t id) {
  for (GameObject* o = FindById(id); o; o = o->GetOwner())
    if (o->IsFocusable()) return o->GetId();
  return 0;
}

GameObject* ObjectModule::FindByName(const char* name) {
  if (!name) return nullptr;
  for (Entry& e : entries_) {
    const char* n = e.object->GetName();
    if (n && std::strcmp(n, name) == 0) return e.object;
  }
  return nullptr;
}

GameObject* ObjectModule::FindById(int32_t id) const {
  auto it = byId_.find(id);
  return it == byId_.end() ? nullptr : it->second->object;
}

bool ObjectModule::WouldDraw(const GameObject& obj) const {
  ObjectGeometry g;
  obj.GetGeometry(g);
  return Drawable(g);
}

void ObjectModule::SetViewSize(int32_t width, int32_t height) {
  // An odd size puts the extra pixel on the left and top: width 801 gives left = centre - 401 and
  // right = centre + 400, while 800 gives 400 on both sides.
  view_.left = centreX_ - (width + 1) / 2;
  view_.right = view_.left + width;
  view_.top = centreY_ - (height + 1) / 2;
  view_.bottom = view_.top + height;
  RecheckAll();
}

void ObjectModule::SetViewCentre(int32_t x, int32_t y) {
  int32_t dx = x - centreX_, dy = y - centreY_;
  view_.left += dx;
  view_.right += dx;
  view_.top += dy;
  view_.bottom += dy;
  centreX_ = x;
  centreY_ = y;
  RecheckAll();
}

// Rebuilds render_ from fresh snapshots after the view has changed. TargetDrawn is called for each
// drawable object, including those that were on screen before, unlike in InvalidateObject.
void ObjectModule::RecheckAll() {
  plat::ScopedLock hold(ModuleLock());
  for (Entry* e : render_) e->inRender = false;
  render_.clear();
  // Everything on screen moved or the screen changed size: what was drawn
  // before is stale everywhere.
  AddDirtyRect(view_);
  for (auto& [id, it] : byId_) {
    Entry& e = *it;
    e.object->GetGeometry(e.seen);
    if (Drawable(e.seen)) {
      InsertRender(e);
      if (actions_) actions_->TargetDrawn(id);
    }
  }
}

void ObjectModule::AddSceneRoot(HostSceneRoot* root) {
  if (auto* obj = dynamic_cast<GameObject*>(root)) AddObject(obj, nullptr);
}

void ObjectModule::RepaintAll() {
  AddDirtyRect(view_);
  BuildRenderFrame();
}

// The search starts from 0, so a layer that is empty or has only negative depths gives 0.
double ObjectModule::MaxDepthInLayer(int32_t layer) const {
  double best = 0.0;
  for (const Entry& e : entries_)
    if (e.object->GetLayer() == layer) best = std::max(best, e.object->GetDepth());
  return best;
}

int ObjectModule::GetRenderIndex(int32_t id) const {
  for (size_t i = 0; i < render_.size(); ++i)
    if (render_[i]->object->GetId() == id) return static_cast<int>(i);
  return -1;
}

// Checks the live layers and depths, not the stored sort keys. A result of 0 can therefore mean
// that an object has changed without being invalidated since. Ids are not compared.
int ObjectModule::IsRenderOrderSorted() const {
  for (size_t i = 1; i < render_.size(); ++i) {
    const GameObject* a = render_[i - 1]->object;
    const GameObject* b = render_[i]->object;
    uint32_t la = static_cast<uint32_t>(a->GetLayer()), lb = static_cast<uint32_t>(b->GetLayer());
    if (la > lb) return 0;
    if (la == lb && a->GetDepth() > b->GetDepth()) return 0;
  }
  return 1;
}

std::vector<int32_t> ObjectModule::RenderOrder() const {
  std::vector<int32_t> ids;
  ids.reserve(render_.size());
  for (const Entry* e : render_) ids.push_back(e->object->GetId());
  return ids;
}

Action* ObjectModule::NewAction() { return actions_ ? actions_->NewAction() : nullptr; }

int64_t ObjectModule::NewGroup() { return actions_ ? actions_->NewGroup() : 0; }

int64_t ObjectModule::PostAction(Action* action) {
  if (!action) return 0;
  int64_t id = action->id;
  PostMessage(MODULE_OBJECT, OM_ADD_ACTION, static_cast<intptr_t>(id), 0);
  return id;
}

void ObjectModule::InvalidateObject(GameObject* obj) {
  if (!obj) return;
  auto found = byId_.find(obj->GetId());
  if (found == byId_.end() || found->second->object != obj) return;
  Entry& e = *found->second;
  plat::ScopedLock hold(ModuleLock());
  ObjectGeometry now;
  obj->GetGeometry(now);
  // This refers to the stored snapshot itself, so the comparisons and old rectangles must be
  // finished before e.seen is overwritten below.
  const ObjectGeometry& old = e.seen;
  IntRect newRect = ObjectRect(now);
  bool drawable = Drawable(now);
  if (!e.inRender && !drawable) {
    // Neither on screen before nor now: nothing to redraw.
    e.seen = now;
    return;
  }
  if (now.x == old.x && now.y == old.y && now.width == old.width && now.height == old.height &&
      now.angle == old.angle) {
    AddDirtyRect(newRect);
  } else {
    AddDirtyRect(ObjectRect(old));
    AddDirtyRect(newRect);
  }
  // Where it was last placed on screen, whatever changed since.
  if (e.inRender && !(e.drawnRect == newRect)) AddDirtyRect(e.drawnRect);
  const bool wasDrawn = e.inRender;
  // Must come before InsertRender, which overwrites the stored keys that the search in
  // RemoveRender relies on.
  RemoveRender(e);
  e.seen = now;
  if (drawable) {
    InsertRender(e);
    if (!wasDrawn && actions_) actions_->TargetDrawn(obj->GetId());
  }
}

void ObjectModule::AddDirtyRect(const IntRect& rect) {
  IntRect r = IntersectRect(rect, view_);
  if (r.IsEmpty()) return;
  // Callers such as InvalidateObject already hold this lock, so the code relies on the same thread
  // being able to take it again.
  plat::ScopedLock hold(ModuleLock());
  for (IntRect& e : dirty_) {
    IntRect u = UnionRect(r, e);
    if (u == r) {
      e = r;
      return;
    }
    if (u == e) return;
    // Rectangles that span the same columns or rows are joined even across a gap: {0,0,10,10} and
    // {0,50,10,60} become {0,0,10,60}. The joined rectangle is not checked against the others, so
    // dirty_ may hold overlapping areas.
    if ((r.left == e.left && r.right == e.right) || (r.top == e.top && r.bottom == e.bottom)) {
      e = u;
      return;
    }
  }
  dirty_.push_back(r);
}

void ObjectModule::BuildRenderFrame() {
  // While minimised, the dirty areas are kept, so they are still redrawn by the first build
  // afterwards.
  if (dirty_.empty() || minimised_) return;
  {
    plat::ScopedLock hold(ModuleLock());
    frame_.viewCentreX = centreX_;
    frame_.viewCentreY = centreY_;
    frame_.rects.clear();
    frame_.nodes.clear();
    ++frame_.serial;
    if (fullRedraw_) {
      frame_.rects.push_back({0, 0, view_.Width(), view_.Height()});
    } else {
      for (const IntRect& d : dirty_)
        frame_.rects.push_back({d.left - view_.left, d.top - view_.top, d.right - view_.left, d.bottom - view_.top});
    }
    IntRect all = dirty_.front();
    for (const IntRect& d : dirty_) all = UnionRect(all, d);
    // Right and bottom edges are exclusive: a rectangle ending at 10 does not meet one starting at
    // 10.
    auto meets = [](const IntRect& a, const IntRect& b) {
      return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    };
    for (Entry* e : render_) {
      if (!fullRedraw_) {
        // The bounding square holds a turned object too: a cheap first test.
        if (!meets(e->bounds, all)) continue;
        bool over = false;
        for (const IntRect& d : dirty_)
          if (meets(e->bounds, d) && (e->seen.angle == 0.0 || Overlaps(d, e->seen))) {
            over = true;
            break;
          }
        if (!over) continue;
      }
      ImageHandle* image = e->object->GetImage();
      if (!image) continue;
      DrawNode node;
      // The node uses the snapshot that the entry was sorted and tested with, shifted from scene
      // to view coordinates.
      node.geometry = e->seen;
      node.geometry.x -= view_.left;
      node.geometry.y -= view_.top;
      node.image = image;
      node.objectId = e->object->GetId();
      frame_.nodes.push_back(node);
    }
    dirty_.clear();
  }
  // Sent after the lock is released and dirty_ is cleared, so areas marked dirty during
  // presentation wait for the next frame. The receiver gets a pointer to the member frame_, which
  // the next build refills.
  SendMessage(MODULE_PAINT, PM_PRESENT_FRAME, reinterpret_cast<intptr_t>(&frame_), 0);
}

// The target's id stays on delivering_ while the call runs, which makes RemoveObject postpone
// deleting it. Deliveries may nest, so the ids form a stack, and the destructor of pop removes the
// last one even if the handler throws. A missing target gives 0.
template <typename F>
int ObjectModule::Deliver(int32_t targetId, F call) {
  GameObject* obj = FindById(targetId);
  if (!obj) return 0;
  delivering_.push_back(targetId);
  struct Pop {
    std::vector<int32_t>& v;
    ~Pop() { v.pop_back(); }
  } pop{delivering_};
  return call(obj);
}

int ObjectModule::SendEvent(const EventRecord& record) {
  return Deliver(record.targetId, [&](GameObject* o) { return o->OnEvent(record); });
}

int ObjectModule::NotifyEvent(const EventRecord& record) {
  return Deliver(record.targetId, [&](GameObject* o) { return o->OnNotify(record); });
}

int ObjectModule::PostEvent(const EventRecord& record) {
  if (!GetCore()) return 1;
  uint32_t key = ++postedCounter_;
  // Key 0 is skipped when the counter wraps round: after 0xFFFFFFFF the next key is 1.
  if (key == 0) key = ++postedCounter_;
  // The record is stored by value before its message is posted, and the message carries only the
  // key, so the caller's record need not outlive this call.
  posted_[key] = record;
  PostMessage(MODULE_OBJECT, OM_DELIVER_POOLED, static_cast<intptr_t>(key), 0);
  return 1;
}
