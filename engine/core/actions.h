#pragma once
// Timed actions: small records that the object module steps in every update
// until their tick reports that they are finished, then delivers their end
// record. Actions may be arranged in groups whose members run side by side
// and whose steps run one after the other.
//
// Everything deferred here refers to objects and groups by id: a target that
// is gone finishes its action as stopped, and a group id that was finished
// is simply not found.
//
// An update visits the run list only; an action whose interval has not
// passed costs no lookup there (a target that goes away stops its actions
// at once, through the index of actions by target). A looping frame
// animation whose sprite is not drawn (hidden, inactive or outside the
// view) leaves the run list until the sprite is drawn again, when its frame
// is set for the time that passed; its frames follow the clock, so what is
// seen never differs.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/event_record.h"
#include "engine/core/image_types.h"

class GameObject;
class ObjectModule;

enum class ActionKind {
  kCustom,
  kAlphaPulse,
  kRotateTo,
  kFadeTo,
  kShowHide,
  kMoveTo,
  kDelay,
  kTimeout,
  kRepeatEvent,
  kFrameAnimation,
  kPlaySound,
  kDestroy,
  kResizeTo,
  kFlip,
  kSignal,
};

// Whether actions of the kind act on a target object (a custom action acts
// on one only when it names one). A repeated event is held by the id of its
// receiver instead.
bool ActionKindNeedsTarget(ActionKind kind);

constexpr uint32_t kMinActionInterval = 30;
constexpr size_t kMaxSignalPayload = 60;
constexpr size_t kMaxSoundName = 31;

using SignalFunction = void (*)(void* payload);

// The parameters of every kind (each kind reads its own).
struct ActionParams {
  double step = 0, high = 0, low = 0, target = 0;
  double speed = 0, acceleration = 0, maxSpeed = 0;
  int32_t count = 0, x = 0, y = 0;
  int32_t show = 0;
  uint32_t ms = 0, createdAt = 0;
  int32_t sent = 0;
  EventRecord record;  // repeat event
  int32_t mode = 0, value = 0, startFrame = 0;
  uint32_t limit = 0;
  bool hasLimit = false;
  int32_t ticks = 0;
  std::string name;  // sound
  int32_t plays = 0;
  int32_t width = 0, height = 0, targetWidth = 0, targetHeight = 0, stepWidth = 0, stepHeight = 0;
  int32_t flipStep = 0, endAngle = 0, side = 0, width0 = 0, angle = 0;
  ImageInfo otherImage;
  SignalFunction function = nullptr;
  unsigned char payload[kMaxSignalPayload] = {};
};

struct Action;
// A tick of a custom action: non-zero when finished. target is null for
// actions without one.
using ActionTick = std::function<int(Action& action, GameObject* target, uint32_t elapsed)>;

struct Action {
  int64_t id = 0;
  int64_t group = 0;     // the group being built when it was added, 0 for none
  int32_t targetId = 0;  // 0 for kinds without a target
  uint64_t order = 0;    // its place in the run list: the order of adding
  bool waiting = false;
  bool stopped = false;
  bool done = false;  // finished; swept after the current run
  bool parked = false;  // a frame animation of a sprite not drawn, out of the run list
  bool listed = false;  // in the run list (a parked action until the sweep)
  bool started = false;
  uint32_t start = 0;
  uint32_t lastTick = 0;
  uint32_t interval = 0;
  ActionKind kind = ActionKind::kCustom;
  ActionParams params;
  ActionTick tick;  // kCustom only
  EventRecord end;  // delivered when finished; ignored when its message id is 0
};

struct ActionGroup {
  int64_t id = 0;
  int64_t parent = 0;
  int64_t previous = 0;  // previous step of a chain
  int64_t next = 0;      // next step
  std::vector<int64_t> children;
  int32_t running = 0;  // members not finished yet
  bool open = true;     // not yet closed by NextGroup or EndGroup
  int64_t alias = 0;    // another id that names this group (see NextGroup)
};

// The action list and the groups, owned by the object module.
class ActionRunner {
 public:
  explicit ActionRunner(ObjectModule& module) : module_(module) {}
  ~ActionRunner() = default;

  int64_t NextId() { return ++counter_; }
  // A new action record with a new id, kept until it is added (or forgotten).
  Action* NewAction();
  // A new group with a new id.
  int64_t NewGroup();

  // Module messages.
  void Add(int64_t actionId);
  void BeginGroup(int64_t groupId);
  void NextGroup(int64_t groupId);
  void EndGroup();
  void StopAction(int32_t lowId);
  void RemoveGroup(int64_t groupId);
  void StopActionsOf(int32_t objectId);
  // The object module drew the object again after it was not drawn: its
  // parked animations come back, at the frame for the time that passed.
  void TargetDrawn(int32_t objectId);

  // One run over the run list with now = the module's update time.
  void Run(uint32_t now);

  int CountActive() const;
  const Action* Find(int64_t id) const;
  ActionGroup* FindGroup(int64_t id);
  int64_t Building() const { return building_; }
  size_t GroupCount() const { return groups_.size(); }
  // Actions in the run list, parked ones apart.
  size_t RunListSize() const { return list_.size(); }

 private:
  bool ChainWaiting(int64_t groupId);
  void Finish(Action& a, bool normal);
  void MemberFinished(int64_t groupId);
  void FinishGroup(int64_t groupId);
  void Release(int64_t groupId);
  void EraseGroup(int64_t groupId);
  void Report(const char* text);
  // Whether the kind's tick finished; target is live for kinds with one.
  int TickKind(Action& a, GameObject* target, uint32_t elapsed);
  // Marks the action stopped; a parked one comes back to be finished.
  void Stop(Action& a);
  void Park(Action& a);
  void Unpark(Action& a);
  // Puts a back into the run list at its place.
  void Insert(Action& a);
  // Takes finished and parked actions out of the run list, and frees the
  // finished ones.
  void Sweep();

  ObjectModule& module_;
  int64_t counter_ = 0;
  uint64_t addCounter_ = 0;
  // Every added action not yet swept, by id; the lists below point into it.
  std::unordered_map<int64_t, std::unique_ptr<Action>> added_;
  std::vector<Action*> list_;  // the run list, in the order of adding
  std::unordered_map<int32_t, std::vector<Action*>> byTarget_;
  std::unordered_map<int32_t, std::vector<Action*>> parked_;  // by target
  bool running_ = false;
  size_t runIndex_ = 0;    // the run's place in the run list while it runs
  uint32_t lastRun_ = 0;   // now of the last run
  std::unordered_map<int64_t, std::unique_ptr<Action>> pending_;
  std::map<int64_t, ActionGroup> groups_;
  std::map<int64_t, int64_t> aliases_;
  int64_t building_ = 0;
};
