/*
 * Runs timed actions on game objects, such as fades, moves, flips, frame animations and delays,
 * singly or in chains of groups. An action waits in pending_ until Add moves it to added_, which
 * owns it, and joins it to the group being built. Run walks list_ in order of adding, ticks what
 * is due and ends with Sweep, which takes out finished and parked actions. list_, byTarget_ and
 * parked_ hold plain pointers into added_, so they must let go of an action before its owner does.
 * A closed group whose last member finishes releases the next step, or counts as one finished
 * member of its parent.
 */
#include "engine/core/actions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/engine_log.h"
#include "engine/core/game_core.h"
#include "engine/core/game_object.h"
#include "engine/core/module_interfaces.h"
#include "engine/core/object_module.h"
#include "platform/clock.h"

// Run looks up the target before a tick and ends the action when it is gone. Kinds not listed here
// default to true, so TickKind may dereference the target for them; kCustom is the exception,
// which Run decides by its targetId.
bool ActionKindNeedsTarget(ActionKind kind) {
  switch (kind) {
    case ActionKind::kDelay:
    case ActionKind::kTimeout:
    case ActionKind::kRepeatEvent:
    case ActionKind::kPlaySound:
    case ActionKind::kSignal:
      return false;
    default:
      return true;
  }
}

namespace {

// Cuts toward zero, so the tests built on it compare whole units: a remaining 2.7 counts as 2. The
// value must fit in 32 bits.
int32_t Trunc(double v) { return static_cast<int32_t>(v); }

// Swings the alpha between low and high by turning the step round at each end. Only arrivals at
// the top count: with count 2 the pulse ends on its second arrival at high, not back at low. A
// negative count does not get to 0 by counting down, so the pulse goes on.
int TickAlphaPulse(ActionParams& p, GameObject& t) {
  double a = t.GetAlpha() + p.step;
  if (a <= p.low) {
    t.SetAlpha(p.low);
    if (p.step < 0) p.step = -p.step;
  } else if (a <= p.high) {
    t.SetAlpha(a);
  } else {
    t.SetAlpha(p.high);
    if (p.step > 0) {
      p.step = -p.step;
      --p.count;
    }
  }
  t.Invalidate();
  return p.count == 0;
}

int TickRotateTo(ActionParams& p, GameObject& t) {
  t.Rotate(p.step);
  int done = 0;
  // Less than one whole step is left, so snap to the target instead of passing it. With step 5 and
  // target 92, 85 leaves 7 and goes on; 90 leaves 2 and becomes 92.
  if (std::abs(Trunc(t.GetAngle() - p.target)) < std::abs(Trunc(p.step))) {
    t.SetAngle(p.target);
    done = 1;
  }
  t.Invalidate();
  return done;
}

// The target is tested before stepping, so arrival is noticed one tick later and an overshoot is
// corrected then. From 0.5 to 1.0 by 0.25, two ticks move the alpha and the third finishes.
int TickFadeTo(ActionParams& p, GameObject& t) {
  double alpha = t.GetAlpha();
  int done = 0;
  if (p.step < 0 && alpha <= p.target) {
    t.SetAlpha(p.target);
    done = 1;
  } else if (p.step > 0 && alpha >= p.target) {
    t.SetAlpha(p.target);
    done = 1;
  } else {
    t.SetAlpha(std::clamp(alpha + p.step, 0.0, 1.0));
  }
  t.Invalidate();
  return done;
}

int TickMoveTo(ActionParams& p, GameObject& t) {
  p.speed += p.acceleration;
  // Only a speeding-up move is capped; without acceleration the given speed stands even above
  // maxSpeed.
  if (p.acceleration > 0 && p.speed > p.maxSpeed) p.speed = p.maxSpeed;
  double cx = t.GetX(), cy = t.GetY();
  double x = p.x, y = p.y;
  double nx = cx, ny = cy;
  if (cx != x && cy == y && std::abs(Trunc(cx - x)) > p.speed) {
    nx = cx + (x > cx ? p.speed : -p.speed);
  } else if (cx != x) {
    // Slanted moves, and the last stretch of a level one, split the speed along the line: from
    // (0,0) to (30,40) at speed 10 the distance is 50 and the step is (6,8). A distance under 1
    // truncates to 0 and must snap, since it is the divisor below.
    double d = Trunc(std::sqrt((cy - y) * (cy - y) + (cx - x) * (cx - x)));
    if (p.speed >= d || d == 0) {
      nx = x;
      ny = y;
    } else {
      nx = cx + p.speed * (x - cx) / d;
      ny = cy + p.speed * (y - cy) / d;
    }
  } else if (cy != y) {
    if (std::abs(Trunc(cy - y)) > p.speed) {
      ny = cy + (y > cy ? p.speed : -p.speed);
    } else {
      nx = x;
      ny = y;
    }
  }
  t.SetPosition(nx, ny);
  t.Invalidate();
  // Exact comparison works because the last step assigns x and y themselves rather than a computed
  // sum.
  return t.GetX() == x && t.GetY() == y;
}

int TickResizeTo(ActionParams& p, GameObject& t) {
  // The first tick only puts the starting size on the target. Later, a size changed by other code
  // between ticks is put back here, and that tick makes no progress.
  if (t.GetWidth() != p.width || t.GetHeight() != p.height) {
    t.SetSize(p.width, p.height);
    t.Invalidate();
    return 0;
  }
  // The sign of the step is ignored and the result stops at the target: 100 toward 130 by 20 gives
  // 120, then 130.
  auto toward = [](int32_t v, int32_t target, int32_t step) {
    step = std::abs(step);
    if (v < target) return std::min(v + step, target);
    if (v > target) return std::max(v - step, target);
    return v;
  };
  p.width = toward(p.width, p.targetWidth, p.stepWidth);
  p.height = toward(p.height, p.targetHeight, p.stepHeight);
  t.SetSize(p.width, p.height);
  t.Invalidate();
  return p.width == p.targetWidth && p.height == p.targetHeight;
}

int TickFlip(ActionParams& p, GameObject& t) {
  ImageHandle* image = t.GetImage();
  if (p.angle != 0) {
    if (p.angle > p.endAngle) p.angle = p.endAngle;
    double c = std::cos(p.angle * 0.0174532924);
    // The cosine changes sign where the picture is edge on, so the swap happens at its narrowest.
    // The outgoing picture is kept in otherImage, so a flip that goes on far enough swaps it back.
    if ((c < 0 && p.side == 0) || (c >= 0 && p.side == 1)) {
      if (image) {
        ImageInfo current;
        image->GetRef(current);
        image->SetRef(p.otherImage);
        t.SetSize(p.otherImage.width, p.otherImage.height);
        p.otherImage = current;
      }
      p.side ^= 1;
    }
    // This replaces the width set by the swap, leaving only the new picture's height. With width0
    // 100, a cosine of 0.5 or -0.5 gives a width of 50.
    t.SetSize(std::fabs(c) * p.width0, t.GetHeight());
  } else {
    t.SetSize(p.width0, t.GetHeight());
  }
  t.Invalidate();
  // The tick at the end angle itself runs, so the flip ends at full width.
  if (p.angle >= p.endAngle) return 1;
  p.angle += p.flipStep;
  return 0;
}

// Modes 0 and 1 derive the frame from the elapsed time, so late or skipped ticks do not slow the
// animation. Mode 4 advances one frame a tick whatever the time, and stops after value ticks if
// value is positive.
int TickFrames(ActionParams& p, GameObject& t, uint32_t elapsed) {
  ImageHandle* image = t.GetImage();
  if (!image || !image->IsValid()) return 1;
  int before = image->GetCurrentFrame();
  switch (p.mode) {
    case 0:
    case 1: {
      image->FrameAtTime(elapsed, p.startFrame);
      int finished = p.hasLimit && elapsed >= p.limit;
      // Mode 0 ends on the last frame of a cycle, the one before startFrame: of 8 frames starting
      // at 3, (8 + 3 - 1) % 8 gives 2. Mode 1 stays on whatever frame the time gave.
      if (finished && p.mode == 0) {
        int count = image->GetFrameCount();
        if (count > 0) image->SetFrame((count + p.startFrame - 1) % count);
      }
      if (image->GetCurrentFrame() != before) t.Invalidate();
      return finished;
    }
    case 3:
      image->SetFrame(p.value);
      t.Invalidate();
      return 1;
    case 4:
      image->NextFrame();
      t.Invalidate();
      ++p.ticks;
      return p.value > 0 && p.ticks >= p.value;
    default:
      return 0;
  }
}

}  // namespace

// The caller fills in the action through the returned pointer, which Add leaves valid because only
// ownership moves. It dies in the Sweep after the action finishes, so keep the id rather than the
// pointer.
Action* ActionRunner::NewAction() {
  auto a = std::make_unique<Action>();
  a->id = NextId();
  Action* raw = a.get();
  pending_[raw->id] = std::move(a);
  return raw;
}

int64_t ActionRunner::NewGroup() {
  int64_t id = NextId();
  ActionGroup& g = groups_[id];
  g.id = id;
  return id;
}

// Id 0 means no group. A group that took over another's id in NextGroup is found under both, so
// callers should go on with the record's own id.
ActionGroup* ActionRunner::FindGroup(int64_t id) {
  if (id == 0) return nullptr;
  auto it = groups_.find(id);
  if (it == groups_.end()) {
    auto alias = aliases_.find(id);
    if (alias == aliases_.end()) return nullptr;
    it = groups_.find(alias->second);
    if (it == groups_.end()) return nullptr;
  }
  return &it->second;
}

// A done action stays in added_ until the Sweep but already counts as gone here.
const Action* ActionRunner::Find(int64_t id) const {
  if (auto it = added_.find(id); it != added_.end()) return it->second->done ? nullptr : it->second.get();
  auto it = pending_.find(id);
  return it == pending_.end() ? nullptr : it->second.get();
}

// Waiting, parked and stopped but unfinished actions are counted too; pending ones are not.
int ActionRunner::CountActive() const {
  int n = 0;
  for (const auto& [id, a] : added_)
    if (!a->done) ++n;
  return n;
}

// Looks outward through the parents, because a group nested in a later step has no previous of its
// own yet must wait with that step. A finished group is erased, so a previous that is no longer
// found does not hold anything back.
bool ActionRunner::ChainWaiting(int64_t groupId) {
  for (ActionGroup* g = FindGroup(groupId); g; g = FindGroup(g->parent))
    if (g->previous && FindGroup(g->previous)) return true;
  return false;
}

void ActionRunner::Add(int64_t actionId) {
  auto it = pending_.find(actionId);
  if (it == pending_.end()) return;
  std::unique_ptr<Action> owned = std::move(it->second);
  pending_.erase(it);
  Action& a = *owned;
  added_.emplace(a.id, std::move(owned));
  if (ActionGroup* g = FindGroup(building_)) {
    a.group = g->id;
    ++g->running;
    a.waiting = ChainWaiting(g->id);
  }
  // Rising order numbers keep list_ sorted, which the binary search in Insert relies on.
  a.order = ++addCounter_;
  a.listed = true;
  list_.push_back(&a);
  if (a.targetId != 0) byTarget_[a.targetId].push_back(&a);
}

// The message carries the bare pointer, so the text must outlive it; the calls here pass string
// literals.
void ActionRunner::Report(const char* text) {
  module_.PostMessage(ERROR_REPORT_ID, MM_ERROR_MODULE_FAILED, reinterpret_cast<intptr_t>(text), 0);
}

void ActionRunner::BeginGroup(int64_t groupId) {
  ActionGroup* g = FindGroup(groupId);
  if (!g) return;
  if (ActionGroup* c = FindGroup(building_)) {
    // The nested group counts as one member of its parent. NextGroup adds neither a child nor a
    // count, so a whole nested chain is that one member, entered under its first step.
    c->children.push_back(g->id);
    g->parent = c->id;
    ++c->running;
  }
  g->previous = 0;
  g->running = 0;
  g->open = true;
  building_ = g->id;
}

void ActionRunner::NextGroup(int64_t groupId) {
  ActionGroup* c = FindGroup(building_);
  if (!c) {
    Report("can't NextGroup without BeginGroup!");
    groups_.erase(groupId);
    return;
  }
  ActionGroup* g = FindGroup(groupId);
  if (!g || g == c) return;
  // running counts unfinished members, so an open group whose members have all finished is treated
  // like an empty one. Its record is reused and actions added next need not wait for it.
  if (c->running > 0) {
    c->next = g->id;
    c->open = false;
    g->previous = c->id;
    g->parent = c->parent;
    g->open = true;
    building_ = g->id;
    return;
  }
  // An empty group is replaced by the new one: the record being built stays,
  // and both ids name it.
  int64_t newId = g->id;
  groups_.erase(newId);
  aliases_[newId] = c->id;
  c = FindGroup(building_);
  c->alias = newId;
}

void ActionRunner::EndGroup() {
  ActionGroup* c = FindGroup(building_);
  if (!c) {
    Report("can't EndGroup without BeginGroup!");
    return;
  }
  int64_t parent = c->parent;
  if (c->running > 0) {
    c->open = false;
    building_ = parent;
    return;
  }
  ActionGroup* prev = FindGroup(c->previous);
  if (prev) {
    // The step before is still running; with its link cut, its end goes up to the parent, which
    // still counts the chain as one member. Otherwise the chain is over and the parent's count
    // drops here. The parent needs no finishing now, as it is still open and its own EndGroup
    // deals with a count of zero.
    prev->next = 0;
  } else if (ActionGroup* p = FindGroup(parent)) {
    // No step before it, or that step finished already: the chain ends here.
    --p->running;
    p->children.erase(std::remove(p->children.begin(), p->children.end(), c->id), p->children.end());
  }
  EraseGroup(c->id);
  building_ = parent;
}

void ActionRunner::EraseGroup(int64_t groupId) {
  auto it = groups_.find(groupId);
  if (it == groups_.end()) return;
  if (it->second.alias) aliases_.erase(it->second.alias);
  groups_.erase(it);
}

// Reaches added actions only; one still pending is left as it is.
void ActionRunner::StopAction(int32_t lowId) {
  auto it = added_.find(static_cast<int64_t>(lowId));
  if (it != added_.end() && !it->second->done) Stop(*it->second);
}

void ActionRunner::RemoveGroup(int64_t groupId) {
  ActionGroup* g = FindGroup(groupId);
  if (!g) return;
  int64_t id = g->id;
  // Copied first so that the recursion does not depend on the record. Group records stay: the
  // stopped actions finish in Run and count their groups down as usual.
  std::vector<int64_t> children = g->children;
  int64_t next = g->next;
  for (int64_t c : children) RemoveGroup(c);
  if (next) RemoveGroup(next);
  for (auto& [actionId, a] : added_)
    if (a->group == id && !a->done) Stop(*a);
}

void ActionRunner::StopActionsOf(int32_t objectId) {
  if (objectId == 0) return;
  auto it = byTarget_.find(objectId);
  if (it == byTarget_.end()) return;
  // Stopping may bring parked ones back, which leaves this list alone.
  for (Action* a : it->second)
    if (!a->done && !a->stopped) Stop(*a);
}

// Only marks the action; Run finishes it, with the end event notified but not sent. A parked one
// must return to list_, as Run does not look anywhere else.
void ActionRunner::Stop(Action& a) {
  a.stopped = true;
  if (a.parked) Unpark(a);
}

namespace {

// A frame animation that shows the frame for the time since it started and
// never finishes by itself: while its sprite is not drawn its ticks change
// nothing that can be seen.
bool Parkable(const Action& a) {
  // A limit rules parking out because only a tick can notice that it has passed.
  return a.kind == ActionKind::kFrameAnimation && (a.params.mode == 0 || a.params.mode == 1) &&
         !a.params.hasLimit && a.started && !a.waiting && !a.stopped && !a.done;
}

}  // namespace

void ActionRunner::Park(Action& a) {
  a.parked = true;  // out of the run list at the sweep
  // byTarget_ keeps the action as well, so StopActionsOf still reaches it while parked.
  parked_[a.targetId].push_back(&a);
}

void ActionRunner::Unpark(Action& a) {
  a.parked = false;
  if (auto it = parked_.find(a.targetId); it != parked_.end()) {
    auto& list = it->second;
    list.erase(std::remove(list.begin(), list.end(), &a), list.end());
    if (list.empty()) parked_.erase(it);
  }
  // Parked and brought back before the Sweep, it is still in list_; a second entry would tick it
  // twice.
  if (!a.listed) Insert(a);
}

void ActionRunner::Insert(Action& a) {
  auto at = std::lower_bound(list_.begin(), list_.end(), a.order,
                             [](const Action* x, uint64_t order) { return x->order < order; });
  const size_t index = static_cast<size_t>(at - list_.begin());
  list_.insert(at, &a);
  a.listed = true;
  // A run under way keeps its place: one put back before it is met at the
  // next run, as it would have been in the list.
  if (running_ && index <= runIndex_) ++runIndex_;
}

void ActionRunner::TargetDrawn(int32_t objectId) {
  if (parked_.empty()) return;
  auto it = parked_.find(objectId);
  if (it == parked_.end()) return;
  // Taken out of parked_ before the loop, so the map no longer names these actions when they
  // rejoin list_.
  const std::vector<Action*> back = std::move(it->second);
  parked_.erase(it);
  GameObject* target = module_.FindById(objectId);
  ImageHandle* image = target ? target->GetImage() : nullptr;
  for (Action* a : back) {
    a->parked = false;
    // The frame its tick at the last run would have shown, as if it had.
    if (image && image->IsValid()) image->FrameAtTime(plat::Elapsed(lastRun_, a->start), a->params.startFrame);
    a->lastTick = lastRun_;
    if (!a->listed) Insert(*a);
  }
}

// Parked actions leave list_ only, while finished ones also leave byTarget_ and are then
// destroyed. This must not happen during the walk in Run, which still holds a reference to the
// current action.
void ActionRunner::Sweep() {
  std::vector<Action*> finished;
  list_.erase(std::remove_if(list_.begin(), list_.end(),
                             [&](Action* a) {
                               if (a->done) finished.push_back(a);
                               if (!a->done && !a->parked) return false;
                               a->listed = false;
                               return true;
                             }),
              list_.end());
  for (Action* a : finished) {
    if (a->targetId != 0) {
      auto it = byTarget_.find(a->targetId);
      if (it != byTarget_.end()) {
        auto& list = it->second;
        list.erase(std::remove(list.begin(), list.end(), a), list.end());
        if (list.empty()) byTarget_.erase(it);
      }
    }
    added_.erase(a->id);
  }
}

// Lets a step start, together with the groups nested in it. Since children holds only the first
// step of a nested chain, its later steps keep waiting for their own predecessors.
void ActionRunner::Release(int64_t groupId) {
  ActionGroup* g = FindGroup(groupId);
  if (!g) return;
  int64_t id = g->id;
  std::vector<int64_t> children = g->children;
  // Waiting actions have not ticked, so none is parked.
  for (Action* a : list_)
    if (a->group == id) a->waiting = false;
  for (int64_t c : children) Release(c);
}

void ActionRunner::FinishGroup(int64_t groupId) {
  ActionGroup* g = FindGroup(groupId);
  if (!g) return;
  int64_t id = g->id, next = g->next, parent = g->parent;
  // Gone before its next step is released, so that actions added to that
  // step later do not wait for it.
  EraseGroup(id);
  if (ActionGroup* n = FindGroup(next)) {
    // The released actions may tick in the same run if they stand after the current one in list_.
    n->previous = 0;
    Release(next);
    if (n->running == 0 && !n->open) FinishGroup(next);
  } else if (parent) {
    MemberFinished(parent);
  }
}

void ActionRunner::MemberFinished(int64_t groupId) {
  ActionGroup* g = FindGroup(groupId);
  if (!g) return;
  // An open group stays even at zero, because more members may still be added; EndGroup settles
  // it.
  if (--g->running <= 0 && !g->open) FinishGroup(g->id);
}

void ActionRunner::Finish(Action& a, bool normal) {
  // Set before the events go out, so a handler that looks up or stops this action finds it
  // finished. The group is told last, after the end event, and only then can the next step be
  // released.
  a.done = true;
  if (a.end.messageId != 0) {
    if (normal) module_.SendEvent(a.end);
    module_.NotifyEvent(a.end);
  }
  if (a.group) MemberFinished(a.group);
}

// Returns nonzero when the action has finished. elapsed counts from the first tick, not from Add.
int ActionRunner::TickKind(Action& a, GameObject* target, uint32_t elapsed) {
  ActionParams& p = a.params;
  switch (a.kind) {
    case ActionKind::kCustom:
      return a.tick ? a.tick(a, target, elapsed) : 1;
    case ActionKind::kAlphaPulse:
      return TickAlphaPulse(p, *target);
    case ActionKind::kRotateTo:
      return TickRotateTo(p, *target);
    case ActionKind::kFadeTo:
      return TickFadeTo(p, *target);
    case ActionKind::kShowHide:
      if (p.show) target->Show(); else target->Hide();
      target->Invalidate();
      return 1;
    case ActionKind::kMoveTo:
      return TickMoveTo(p, *target);
    case ActionKind::kDelay:
      return elapsed >= p.ms;
    case ActionKind::kTimeout: {
      GameCore* core = module_.GetCore();
      uint32_t now = core ? core->GetTime() : 0;
      // Measured from createdAt, so time spent waiting in a chain counts, unlike for kDelay.
      return plat::Elapsed(now, p.createdAt) > p.ms;
    }
    case ActionKind::kRepeatEvent: {
      // Catches up after a long gap: with ms 100, elapsed 350 makes 3 due, so if 1 was sent the
      // loop sends 2 more, within count. An ms of 0 yields none due instead of a division by zero.
      int32_t due = p.ms ? static_cast<int32_t>(elapsed / p.ms) : 0;
      while (p.sent < due && !(p.count > 0 && p.sent >= p.count)) {
        ++p.sent;
        // The target may go in its own handler; the record is a copy.
        if (!module_.SendEvent(p.record) && !module_.FindById(p.record.targetId)) return 1;
      }
      return p.count > 0 && p.sent >= p.count;
    }
    case ActionKind::kFrameAnimation:
      return TickFrames(p, *target, elapsed);
    case ActionKind::kPlaySound: {
      auto* music = dynamic_cast<MusicModuleBase*>(module_.FindModule(MODULE_MUSIC));
      if (music) music->PlayByName(p.name, p.plays, p.record.messageId ? &p.record : nullptr);
      return 1;
    }
    case ActionKind::kDestroy:
      module_.PostMessage(MODULE_OBJECT, OM_REMOVE_OBJECT, a.targetId, 0);
      return 1;
    case ActionKind::kResizeTo:
      return TickResizeTo(p, *target);
    case ActionKind::kFlip:
      return TickFlip(p, *target);
    case ActionKind::kSignal:
      if (p.function) p.function(p.payload);
      return 1;
  }
  return 1;
}

void ActionRunner::Run(uint32_t now) {
  // An index, not an iterator: a finishing action may add others, which then
  // tick in this same run, and stopped or redrawn parked ones come back into
  // the list (Insert keeps the index on the current action). Finished and
  // parked actions leave the list after the walk.
  running_ = true;
  for (runIndex_ = 0; runIndex_ < list_.size(); ++runIndex_) {
    // The reference survives growth of list_ during the tick, because the list holds pointers and
    // the action itself does not move.
    Action& a = *list_[runIndex_];
    // Waiting is tested before stopped, so a stopped action of a later step finishes only once its
    // step is released, and the chain unwinds in order.
    if (a.done || a.waiting || a.parked) continue;
    if (a.stopped) {
      Finish(a, false);
      continue;
    }
    // Not due: nothing more to do. (A target that went away has stopped
    // its actions already.)
    if (a.started && plat::Elapsed(now, a.lastTick) < a.interval) continue;
    GameObject* target = nullptr;
    // This kind's target is the receiver in its event record, not targetId; it is only checked
    // here, and the tick gets a null target.
    if (a.kind == ActionKind::kRepeatEvent) {
      if (!module_.FindById(a.params.record.targetId)) {
        Finish(a, false);
        continue;
      }
    } else if (a.kind == ActionKind::kCustom ? a.targetId != 0 : ActionKindNeedsTarget(a.kind)) {
      target = module_.FindById(a.targetId);
      if (!target) {
        Finish(a, false);
        continue;
      }
    }
    if (!a.started) {
      a.started = true;
      a.start = now;
    }
    a.lastTick = now;
    int finished = 0;
    // A throwing tick ends its own action, as a normal finish with its end event. If it escaped,
    // running_ would stay set and the Sweep would be skipped.
    try {
      finished = TickKind(a, target, plat::Elapsed(now, a.start));
    } catch (...) {
      WriteDailyLog("ObjectModule: action %lld failed", static_cast<long long>(a.id));
      finished = 1;
    }
    if (a.done) continue;
    // The tick may have removed its own target, which stops the action.
    if (a.stopped) {
      Finish(a, false);
    } else if (finished) {
      Finish(a, true);
    } else if (Parkable(a) && !module_.WouldDraw(*target)) {
      Park(a);
    }
  }
  running_ = false;
  // Set after the walk, so a TargetDrawn call during a run still works from the time of the run
  // before.
  lastRun_ = now;
  Sweep();
}
