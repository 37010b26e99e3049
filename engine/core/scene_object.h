#pragma once
// The object from which every panel, board, view and widget derives. It adds
// no fields, only the scene operations through which code above the engine
// reaches the engine's modules: module getters, the clock and the core's
// variables, creation and lookup of objects, and the timed actions.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/actions.h"
#include "engine/core/game_object.h"
#include "platform/cursor.h"

class EngineModule;
class InputModuleBase;

class SceneObject : public GameObject {
 public:
  SceneObject() = default;

  // Module getters: null when the module is not loaded.
  virtual ObjectModule* GetObjectModule() const;
  virtual EngineModule* GetPaintModule() const;
  virtual EngineModule* GetResourceModule() const;
  virtual EngineModule* GetMusicModule() const;
  virtual EngineModule* GetInputModule() const;

  // Clock and variables (the variable operations check for a core).
  virtual uint32_t GetTime() const;
  virtual void SetIntVar(int id, int value);
  // -1 for an id never set, -2 without a core.
  virtual int GetIntVar(int id) const;
  virtual void SetStringVar(int id, const char* text);
  virtual const char* GetStringVar(int id) const;
  virtual void GetViewRect(IntRect& out) const;
  virtual void RepaintAll();

  // Objects.
  virtual GameObject* CreateObject();
  virtual GameObject* FindObjectByName(const char* name) const;
  virtual GameObject* FindObject(int32_t id) const;
  // deferred: hidden now, removed at the object module's next update; else
  // removed before the call returns (unless it is inside one of its own
  // handlers, when the module defers it).
  virtual void DestroyObject(GameObject* obj, int deferred);

  // Input routing and the cursor, through the input module (nothing, or 0,
  // without one).
  virtual void AddListenerHandler(int32_t trigger, const EventRecord& record);
  virtual void RemoveListenerHandlers(int32_t trigger);
  virtual int32_t SetInputListener(int32_t objectId);
  virtual void SetInputOption(int32_t objectId);
  virtual void RefreshHover();
  virtual int SetCursor(plat::CursorHandle cursor);
  // The cursor from an image file (a program path).
  virtual int SetCursorFromFile(const std::string& path);
  virtual void ShowSystemCursor(int show);
  virtual int32_t SetFocus(int32_t objectId);
  virtual InputData& GetInputData(InputData& out) const;

  // Groups and stopping; groups are named by id.
  virtual int64_t BeginGroup();
  virtual int64_t NextGroup();
  virtual void EndGroup();
  virtual void RemoveAction(int64_t groupId);
  virtual void StopActionsOf(int32_t objectId);
  virtual void StopAction(int64_t actionId);

  // Timed actions: each returns the new action's id, 0 when it refuses. End
  // records are copied.
  virtual uint32_t GetMinActionInterval() const { return kMinActionInterval; }
  virtual int64_t StartAlphaPulse(GameObject* target, double step, int count, uint32_t interval, double high,
                                  double low, const EventRecord* end = nullptr);
  virtual int64_t StartRotateTo(GameObject* target, double step, double targetAngle, uint32_t interval,
                                const EventRecord* end = nullptr);
  virtual int64_t StartFadeTo(GameObject* target, double step, double targetAlpha, uint32_t interval = 0,
                              const EventRecord* end = nullptr);
  virtual int64_t StartShowHide(GameObject* target, int show, const EventRecord* end = nullptr);
  virtual int64_t StartMoveTo(GameObject* target, int x, int y, double speed, double acceleration,
                              double maxSpeed, const EventRecord* end = nullptr);
  virtual int64_t StartDelay(uint32_t ms, const EventRecord* end = nullptr);
  virtual int64_t StartTimeout(uint32_t ms, const EventRecord* end = nullptr);
  virtual int64_t StartRepeatEvent(uint32_t interval, int count, const EventRecord* record);
  // Modes: 0 play cycles (value cycles, -1 endless), 1 play value frames,
  // 3 set frame value, 4 step value frames (0 or less: endless). Mode 2 is
  // refused.
  virtual int64_t StartFrameAnimation(GameObject* sprite, int mode, int value, int startFrame,
                                      uint32_t interval, const EventRecord* end = nullptr);
  virtual int64_t StartPlaySound(const char* name, int plays, const EventRecord* completion = nullptr);
  virtual int64_t StartDestroy(GameObject* target, const EventRecord* end = nullptr);
  virtual int64_t StartResizeTo(GameObject* target, int width, int height, int targetWidth, int targetHeight,
                                int stepWidth, int stepHeight, const EventRecord* end = nullptr);
  virtual int64_t StartFlip(GameObject* target, int step, int endAngle, const ImageInfo& otherImage,
                            uint32_t interval, const EventRecord* end = nullptr);
  virtual int64_t StartSignal(SignalFunction function, const void* payload, size_t length);

 protected:
  // A new action of that kind (null when it must be refused); posted by Post.
  InputModuleBase* Input() const;
  Action* MakeAction(ActionKind kind, GameObject* target, uint32_t interval, const EventRecord* end);
  int64_t Post(Action* action);
};
