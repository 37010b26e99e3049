#pragma once
// The object from which every panel, board, view and widget derives. It adds
// no fields, only the scene operations through which code above the engine
// reaches the engine's modules: module getters, the engine's overlay boards,
// screen size, the clock and the core's variables, resources and images,
// background painting, input routing, creation and lookup of objects, sound,
// and the timed actions. Every operation but the variable ones needs a
// registered object; without the module it reaches it does nothing and
// returns 0 or null.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/actions.h"
#include "engine/core/game_object.h"
#include "platform/cursor.h"

class CanvasObject;
class EngineModule;
class InputModuleBase;
class MusicModuleBase;
class PaintModuleBase;
class ResourceModuleBase;
class SpriteObject;

// Names of the engine's overlay canvases.
inline constexpr const char* kSystemBoardName = "object-systemboard";
inline constexpr const char* kSystemNoteName = "object_systemnote";
// Longest path SaveImageAsPps takes.
inline constexpr size_t kMaxPpsPath = 259;

class SceneObject : public GameObject {
 public:
  SceneObject() = default;

  // Module getters: null when the module is not loaded.
  virtual ObjectModule* GetObjectModule() const;
  virtual EngineModule* GetPaintModule() const;
  virtual EngineModule* GetResourceModule() const;
  virtual EngineModule* GetMusicModule() const;
  virtual EngineModule* GetInputModule() const;

  // Engine boards and system events.
  // A message panel sized to the text, centred on the screen, fading in;
  // returns the panel's canvas (its owner is the box), or null. With the
  // prompt factory installed (prompt_factory.h) the panel is a prompt box:
  // its OK and Cancel buttons post okEvent and cancelEvent, a countdown of
  // seconds cancels it, and it destroys itself once answered. Without the
  // factory it is a bare canvas.
  virtual GameObject* ShowMessage(const char* text, const EventRecord* okEvent, const EventRecord* cancelEvent,
                                  int seconds);
  // A 300 x 200 panel with the engine's statistics, centred, fading in;
  // returns its canvas (a prompt box's without buttons when installed).
  virtual GameObject* ShowSystemDetail();
  // Shows (flag non-zero) or hides the statistics overlay, refreshed every
  // second while shown.
  virtual void ToggleSystemNote(int flag);
  // Shows the system board with the text (null: as last drawn), centred,
  // fading in; hides it after seconds when seconds >= 1. Returns the id of
  // the last action it started.
  virtual int64_t ShowSystemBoard(const char* text, int seconds);
  // Sends {int var 16, int var 17, param1, param2}; 0 without sending when
  // either variable is 0.
  virtual int SendSystemEvent(intptr_t param1, intptr_t param2);
  virtual void HideSystemBoard();
  virtual GameObject* FindSystemBoard() const;

  // Screen, clock and variables (the variable operations check for a core).
  virtual int GetScreenWidth() const;
  virtual int GetScreenHeight() const;
  virtual uint32_t GetTime() const;
  virtual void SetIntVar(int id, int value);
  // -1 for an id never set, -2 without a core.
  virtual int GetIntVar(int id) const;
  virtual void SetStringVar(int id, const char* text);
  virtual const char* GetStringVar(int id) const;
  virtual void GetViewRect(IntRect& out) const;

  // Resources and images.
  // The first hash of the new key, 0 when the file cannot be opened.
  virtual uint32_t AddResourceFile(const char* path, const char* alias);
  // The send results of module messages 1039-1041 to the resource module.
  virtual int AddResourceDir(const char* directory);
  virtual int OpenResourcePack(const char* path);
  virtual int OpenResourcePackById(const void* image, size_t size);
  // The reference to the image at frame (wrapped); the zero reference and a
  // run-log line when there is no such image, a line too for a frame
  // outside the image.
  virtual ImageInfo& FindImage(ImageInfo& out, const char* name, int frame);
  // closeFile: the resource entry (and a loose file's handle) goes too.
  virtual void UnloadImage(const char* name, int closeFile);
  // 1 when the image was written as a pps file at the program path; 0 for a
  // missing image, a path longer than kMaxPpsPath or a failed write.
  virtual int SaveImageAsPps(const char* name, const char* path);
  // The bytes of the resource (name with its category extension), or null.
  virtual const uint8_t* GetResourceData(const char* name);

  // Background painting. A width or height below 1 means the screen's.
  virtual void PaintDrawImage(const ImageInfo& info, int x, int y, int width, int height, double angle);
  // Tiles the background with the image from its top-left corner until
  // width x height is covered.
  virtual void PaintTileImage(const ImageInfo& info, int width, int height);
  virtual void PaintClear(uint32_t colour);
  virtual void RepaintAll();

  // Input routing through the input module (nothing, or 0, without one).
  virtual void AddListenerHandler(int32_t trigger, const EventRecord& record);
  virtual void RemoveListenerHandlers(int32_t trigger);
  virtual int32_t SetInputListener(int32_t objectId);
  virtual void SetInputOption(int32_t objectId);
  virtual void RefreshHover();

  // Objects, registered with this scene as creator.
  virtual GameObject* CreateObject();
  // A sprite showing the image, sized to it.
  virtual SpriteObject* CreateSprite(const char* imageName);
  virtual CanvasObject* CreateCanvas(int width, int height, uint32_t colourKey);
  // A soft shadow canvas made from obj's alpha, linked behind obj; null for
  // an object without an image.
  virtual CanvasObject* CreateGlow(GameObject* obj);
  virtual GameObject* FindObjectByName(const char* name) const;
  virtual GameObject* FindObject(int32_t id) const;
  // deferred: hidden now, removed at the object module's next update; else
  // removed before the call returns (unless it is inside one of its own
  // handlers, when the module defers it).
  virtual void DestroyObject(GameObject* obj, int deferred);

  // Sound through the music module; a channel is what PlaySound returned,
  // 0 standing for the MIDI player.
  virtual intptr_t PlaySound(const char* path, int plays, const EventRecord* completion);
  virtual void StopSound(intptr_t channel);
  virtual void ResumeSound(intptr_t channel, int restart);
  virtual void PauseSound(intptr_t channel);
  virtual void UnloadSound(const char* path);
  virtual void StopAllSounds();
  virtual void SetMusicOption(int flag);

  // Groups and stopping; groups are named by id.
  virtual int64_t BeginGroup();
  virtual int64_t NextGroup();
  virtual void EndGroup();
  virtual void RemoveAction(int64_t groupId);
  virtual void StopActionsOf(int32_t objectId);
  virtual void StopAction(int64_t actionId);

  // Cursor, focus and input state through the input module.
  virtual int SetCursor(plat::CursorHandle cursor);
  // The cursor from an image file (a program path).
  virtual int SetCursorFromFile(const std::string& path);
  virtual void ShowSystemCursor(int show);
  // The same as AddListenerHandler, RemoveListenerHandlers, SetInputListener.
  virtual void AddListenerHandler2(int32_t trigger, const EventRecord& record);
  virtual void RemoveListenerHandlers2(int32_t trigger);
  virtual int32_t SetFocus(int32_t objectId);
  virtual int32_t SetInputListener2(int32_t objectId);
  virtual InputData& GetInputData(InputData& out) const;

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
  // The modules behind the getters, as the interfaces the scene uses.
  InputModuleBase* Input() const;
  PaintModuleBase* Paint() const;
  ResourceModuleBase* Resources() const;
  // A resource module request answered with a count: the count, 0 on failure.
  int CountResources(int message, intptr_t param, intptr_t extra);
  MusicModuleBase* Music() const;
  // A new action of that kind (null when it must be refused); posted by Post.
  Action* MakeAction(ActionKind kind, GameObject* target, uint32_t interval, const EventRecord* end);
  int64_t Post(Action* action);
};
