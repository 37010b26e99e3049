#include "engine/core/scene_object.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/game_core.h"
#include "engine/core/image_types.h"
#include "engine/core/module_interfaces.h"
#include "engine/core/object_module.h"

ObjectModule* SceneObject::GetObjectModule() const {
  return GetCore() ? static_cast<ObjectModule*>(GetCore()->FindModule(MODULE_OBJECT)) : nullptr;
}
EngineModule* SceneObject::GetPaintModule() const { return GetCore() ? GetCore()->FindModule(MODULE_PAINT) : nullptr; }
EngineModule* SceneObject::GetResourceModule() const {
  return GetCore() ? GetCore()->FindModule(MODULE_RESOURCE) : nullptr;
}
EngineModule* SceneObject::GetMusicModule() const { return GetCore() ? GetCore()->FindModule(MODULE_MUSIC) : nullptr; }
EngineModule* SceneObject::GetInputModule() const { return GetCore() ? GetCore()->FindModule(MODULE_INPUT) : nullptr; }

uint32_t SceneObject::GetTime() const { return GetCore() ? GetCore()->GetTime() : 0; }

void SceneObject::SetIntVar(int id, int value) {
  if (GetCore()) GetCore()->SetIntVar(id, value);
}

int SceneObject::GetIntVar(int id) const { return GetCore() ? GetCore()->GetIntVar(id) : -2; }

void SceneObject::SetStringVar(int id, const char* text) {
  if (GetCore() && text) GetCore()->SetStringVar(id, text);
}

const char* SceneObject::GetStringVar(int id) const { return GetCore() ? GetCore()->GetStringVar(id) : nullptr; }

void SceneObject::GetViewRect(IntRect& out) const {
  if (ObjectModule* m = GetObjectModule()) m->GetViewRect(out); else out = IntRect{};
}

void SceneObject::RepaintAll() {
  if (ObjectModule* m = GetObjectModule()) m->RepaintAll();
}

GameObject* SceneObject::CreateObject() {
  ObjectModule* m = GetObjectModule();
  return m ? m->NewObject(this) : nullptr;
}

GameObject* SceneObject::FindObjectByName(const char* name) const {
  ObjectModule* m = GetObjectModule();
  return m ? m->FindByName(name) : nullptr;
}

GameObject* SceneObject::FindObject(int32_t id) const {
  ObjectModule* m = GetObjectModule();
  return m ? m->FindById(id) : nullptr;
}

void SceneObject::DestroyObject(GameObject* obj, int deferred) {
  if (!obj) return;
  if (deferred) {
    obj->Hide();
    obj->Invalidate();
    StartDestroy(obj);
    return;
  }
  if (GetCore()) GetCore()->SendMessage(MODULE_OBJECT, OM_REMOVE_OBJECT, obj->GetId(), 0);
}

InputModuleBase* SceneObject::Input() const { return dynamic_cast<InputModuleBase*>(GetInputModule()); }

void SceneObject::AddListenerHandler(int32_t trigger, const EventRecord& record) {
  if (InputModuleBase* in = Input()) in->AddListenerHandler(trigger, record);
}

void SceneObject::RemoveListenerHandlers(int32_t trigger) {
  if (InputModuleBase* in = Input()) in->RemoveListenerHandlers(trigger);
}

int32_t SceneObject::SetInputListener(int32_t objectId) {
  InputModuleBase* in = Input();
  return in ? in->SetListener(objectId) : 0;
}

void SceneObject::SetInputOption(int32_t objectId) {
  if (InputModuleBase* in = Input()) in->SetCapture(objectId);
}

void SceneObject::RefreshHover() {
  if (InputModuleBase* in = Input()) in->RefreshHover();
}

int SceneObject::SetCursor(plat::CursorHandle cursor) {
  InputModuleBase* in = Input();
  return in ? in->SetCursor(cursor) : 0;
}

int SceneObject::SetCursorFromFile(const std::string& path) {
  InputModuleBase* in = Input();
  return in ? in->SetCursor(plat::Cursors().FromFile(path)) : 0;
}

void SceneObject::ShowSystemCursor(int show) {
  if (InputModuleBase* in = Input()) in->ShowSystemCursor(show);
}

int32_t SceneObject::SetFocus(int32_t objectId) {
  InputModuleBase* in = Input();
  return in ? in->SetFocus(objectId) : 0;
}

InputData& SceneObject::GetInputData(InputData& out) const {
  if (InputModuleBase* in = Input()) in->GetInputData(out); else out = InputData{};
  return out;
}

int64_t SceneObject::BeginGroup() {
  ObjectModule* m = GetObjectModule();
  int64_t id = m ? m->NewGroup() : 0;
  if (id) m->PostMessage(MODULE_OBJECT, OM_BEGIN_GROUP, static_cast<intptr_t>(id), 0);
  return id;
}

int64_t SceneObject::NextGroup() {
  ObjectModule* m = GetObjectModule();
  int64_t id = m ? m->NewGroup() : 0;
  if (id) m->PostMessage(MODULE_OBJECT, OM_NEXT_GROUP, static_cast<intptr_t>(id), 0);
  return id;
}

void SceneObject::EndGroup() {
  if (ObjectModule* m = GetObjectModule()) m->PostMessage(MODULE_OBJECT, OM_END_GROUP, 0, 0);
}

void SceneObject::RemoveAction(int64_t groupId) {
  if (ObjectModule* m = GetObjectModule(); m && groupId)
    m->PostMessage(MODULE_OBJECT, OM_REMOVE_GROUP, static_cast<intptr_t>(groupId), 0);
}

void SceneObject::StopActionsOf(int32_t objectId) {
  if (ObjectModule* m = GetObjectModule()) m->PostMessage(MODULE_OBJECT, OM_STOP_ACTIONS_OF, objectId, 0);
}

void SceneObject::StopAction(int64_t actionId) {
  if (ObjectModule* m = GetObjectModule())
    m->PostMessage(MODULE_OBJECT, OM_STOP_ACTION, static_cast<int32_t>(actionId), 0);
}

Action* SceneObject::MakeAction(ActionKind kind, GameObject* target, uint32_t interval, const EventRecord* end) {
  ObjectModule* m = GetObjectModule();
  if (!m) return nullptr;
  bool needsTarget = kind != ActionKind::kDelay && kind != ActionKind::kTimeout &&
                     kind != ActionKind::kPlaySound && kind != ActionKind::kSignal &&
                     kind != ActionKind::kRepeatEvent;
  if (needsTarget && (!target || !target->IsAttached())) return nullptr;
  Action* a = m->NewAction();
  if (!a) return nullptr;
  a->kind = kind;
  a->targetId = target ? target->GetId() : 0;
  a->interval = interval;
  if (end) a->end = *end;
  return a;
}

int64_t SceneObject::Post(Action* action) {
  ObjectModule* m = GetObjectModule();
  return m ? m->PostAction(action) : 0;
}

namespace {
uint32_t AtLeastMin(uint32_t interval) { return std::max(interval, kMinActionInterval); }
double AbsTrunc(double v) { return std::fabs(std::trunc(v)); }
}  // namespace

int64_t SceneObject::StartAlphaPulse(GameObject* target, double step, int count, uint32_t interval, double high,
                                     double low, const EventRecord* end) {
  Action* a = MakeAction(ActionKind::kAlphaPulse, target, AtLeastMin(interval), end);
  if (!a) return 0;
  a->params.step = step;
  a->params.high = high;
  a->params.low = low;
  a->params.count = count;
  return Post(a);
}

int64_t SceneObject::StartRotateTo(GameObject* target, double step, double targetAngle, uint32_t interval,
                                   const EventRecord* end) {
  Action* a = MakeAction(ActionKind::kRotateTo, target, AtLeastMin(interval), end);
  if (!a) return 0;
  a->params.step = step;
  a->params.target = targetAngle;
  return Post(a);
}

int64_t SceneObject::StartFadeTo(GameObject* target, double step, double targetAlpha, uint32_t interval,
                                 const EventRecord* end) {
  if (!target || step == 0) return 0;
  double alpha = target->GetAlpha();
  if ((step < 0 && alpha < targetAlpha) || (step > 0 && alpha > targetAlpha)) return 0;
  Action* a = MakeAction(ActionKind::kFadeTo, target, AtLeastMin(interval), end);
  if (!a) return 0;
  a->params.step = step;
  a->params.target = targetAlpha;
  return Post(a);
}

int64_t SceneObject::StartShowHide(GameObject* target, int show, const EventRecord* end) {
  Action* a = MakeAction(ActionKind::kShowHide, target, kMinActionInterval, end);
  if (!a) return 0;
  a->params.show = show;
  return Post(a);
}

int64_t SceneObject::StartMoveTo(GameObject* target, int x, int y, double speed, double acceleration,
                                 double maxSpeed, const EventRecord* end) {
  Action* a = MakeAction(ActionKind::kMoveTo, target, kMinActionInterval, end);
  if (!a) return 0;
  a->params.speed = AbsTrunc(speed);
  a->params.acceleration = AbsTrunc(acceleration);
  a->params.maxSpeed = AbsTrunc(maxSpeed);
  if (a->params.maxSpeed == 0) a->params.maxSpeed = 99999999.0;
  a->params.x = x;
  a->params.y = y;
  return Post(a);
}

int64_t SceneObject::StartDelay(uint32_t ms, const EventRecord* end) {
  Action* a = MakeAction(ActionKind::kDelay, nullptr, ms, end);
  if (!a) return 0;
  a->params.ms = ms;
  return Post(a);
}

int64_t SceneObject::StartTimeout(uint32_t ms, const EventRecord* end) {
  Action* a = MakeAction(ActionKind::kTimeout, nullptr, 0, end);
  if (!a) return 0;
  a->params.createdAt = GetTime();
  a->params.ms = ms;
  return Post(a);
}

int64_t SceneObject::StartRepeatEvent(uint32_t interval, int count, const EventRecord* record) {
  if (!record || interval == 0 || !FindObject(record->targetId)) return 0;
  Action* a = MakeAction(ActionKind::kRepeatEvent, nullptr, interval, nullptr);
  if (!a) return 0;
  // Held by id: stopping the actions of the receiver stops this one too.
  a->targetId = record->targetId;
  a->params.ms = interval;
  a->params.count = count;
  a->params.sent = 0;
  a->params.record = *record;
  return Post(a);
}

int64_t SceneObject::StartFrameAnimation(GameObject* sprite, int mode, int value, int startFrame,
                                         uint32_t interval, const EventRecord* end) {
  if (mode == 2) return 0;
  if (!sprite) return 0;
  ImageHandle* image = sprite->GetImage();
  uint32_t limit = 0;
  bool hasLimit = false;
  if (mode == 0) {
    interval = kMinActionInterval;
    hasLimit = value != -1;
    if (hasLimit && image) limit = image->GetTotalDuration() * static_cast<uint32_t>(value);
  } else if (mode == 1) {
    interval = kMinActionInterval;
    hasLimit = value != -1;
    if (hasLimit && image) {
      int current = image->GetCurrentFrame();
      limit = ImageDurationBetween(*image, current, current + value);
    }
  }
  Action* a = MakeAction(ActionKind::kFrameAnimation, sprite, interval, end);
  if (!a) return 0;
  a->params.mode = mode;
  a->params.value = value;
  a->params.startFrame = startFrame;
  a->params.limit = limit;
  a->params.hasLimit = hasLimit;
  return Post(a);
}

int64_t SceneObject::StartPlaySound(const char* name, int plays, const EventRecord* completion) {
  if (!name || std::strlen(name) > kMaxSoundName) return 0;
  Action* a = MakeAction(ActionKind::kPlaySound, nullptr, 0, nullptr);
  if (!a) return 0;
  a->params.name = name;
  a->params.plays = plays;
  if (completion) a->params.record = *completion;
  return Post(a);
}

int64_t SceneObject::StartDestroy(GameObject* target, const EventRecord* end) {
  return Post(MakeAction(ActionKind::kDestroy, target, kMinActionInterval, end));
}

int64_t SceneObject::StartResizeTo(GameObject* target, int width, int height, int targetWidth, int targetHeight,
                                   int stepWidth, int stepHeight, const EventRecord* end) {
  Action* a = MakeAction(ActionKind::kResizeTo, target, kMinActionInterval, end);
  if (!a) return 0;
  a->params.width = width;
  a->params.height = height;
  a->params.targetWidth = targetWidth;
  a->params.targetHeight = targetHeight;
  a->params.stepWidth = stepWidth;
  a->params.stepHeight = stepHeight;
  return Post(a);
}

int64_t SceneObject::StartFlip(GameObject* target, int step, int endAngle, const ImageInfo& otherImage,
                               uint32_t interval, const EventRecord* end) {
  Action* a = MakeAction(ActionKind::kFlip, target, AtLeastMin(interval), end);
  if (!a) return 0;
  a->params.flipStep = step;
  a->params.endAngle = endAngle;
  a->params.side = 0;
  a->params.otherImage = otherImage;
  a->params.width0 = static_cast<int32_t>(target->GetWidth());
  a->params.angle = 0;
  return Post(a);
}

int64_t SceneObject::StartSignal(SignalFunction function, const void* payload, size_t length) {
  if (!function || length > kMaxSignalPayload || (length && !payload)) return 0;
  Action* a = MakeAction(ActionKind::kSignal, nullptr, kMinActionInterval, nullptr);
  if (!a) return 0;
  a->params.function = function;
  if (length) std::memcpy(a->params.payload, payload, length);
  return Post(a);
}
