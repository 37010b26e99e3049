#pragma once
// Engine module 1002: owns every engine object. It registers objects and
// gives them ids, finds them by id and by name, delivers events at once or
// at its next update, runs the timed actions, keeps the render list (the
// visible objects in drawing order) and the dirty rectangles, finds the
// object under a point, and at the end of each update hands a render frame
// to the paint module.
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/actions.h"
#include "engine/core/engine_module.h"
#include "engine/core/game_object.h"
#include "engine/core/host_window.h"
#include "engine/core/render_frame.h"

class ObjectModule : public EngineModule, public HostObjectSink {
 public:
  ObjectModule();
  ~ObjectModule() override;

  int Initialize() override;
  void Shutdown() override;
  void Update() override;
  int GetId() const override { return MODULE_OBJECT; }
  const char* GetName() const override { return "ObjectModule"; }
  int OnMessage(int message, intptr_t param, intptr_t extra) override;
  int GetQueueLimit() const override { return 1048576; }
  void DiscardMessage(const ModuleMessage& m) override;

  // Registers obj (the module owns it from then on); returns its OnCreate.
  virtual int AddObject(GameObject* obj, GameObject* creator);
  virtual GameObject* NewObject(GameObject* creator);
  // Stops the object's actions, unregisters it, dirties where it was drawn
  // and deletes it. An object that is inside one of its own event handlers
  // (or holds such a descendant) is removed at the next update instead.
  virtual void RemoveObject(int32_t id);
  // The object that input at window point (x, y) goes to.
  virtual GameObject* ObjectAt(int32_t x, int32_t y);
  virtual int32_t FindFocusable(int32_t id);
  virtual GameObject* FindByName(const char* name);
  virtual GameObject* FindById(int32_t id) const;
  // Whether the object as it is now would be in the render list (visible,
  // active, inside the view), invalidated or not.
  bool WouldDraw(const GameObject& obj) const;
  void SetViewSize(int32_t width, int32_t height) override;
  void SetViewCentre(int32_t x, int32_t y) override;
  void RepaintAll() override;
  // The host window's scene root (a RectScene), registered without a creator.
  void AddSceneRoot(HostSceneRoot* root) override;
  virtual double MaxDepthInLayer(int32_t layer) const;
  virtual int GetRenderIndex(int32_t id) const;
  virtual int IsRenderOrderSorted() const;
  virtual void SetHitDepthFloor(double depth) { hitDepthFloor_ = depth; }
  virtual void SetFullRedraw(int flag) { fullRedraw_ = flag != 0; }
  // A new action record (null before Initialize); post it with
  // PostAction or as module message 1023 with its id.
  virtual Action* NewAction();
  // A new group id (0 before Initialize).
  virtual int64_t NewGroup();
  virtual void InvalidateObject(GameObject* obj);
  virtual int SendEvent(const EventRecord& record);
  // Queues a copy for the next update; returns 1.
  virtual int PostEvent(const EventRecord& record);
  virtual int NotifyEvent(const EventRecord& record);

  void GetViewRect(IntRect& out) const { out = view_; }
  int GetObjectCount() const { return static_cast<int>(byId_.size()); }
  int CountActiveActions() const { return actions_ ? actions_->CountActive() : 0; }
  ActionRunner* Actions() { return actions_.get(); }
  // Posts an action made by NewAction; returns its id, 0 for null.
  int64_t PostAction(Action* action);

  // The host window tells whether the main window is minimised; no frame is
  // built meanwhile and the dirty rectangles wait.
  void SetMinimised(bool on) override { minimised_ = on; }
  void AddDirtyRect(const IntRect& rect);
  const std::vector<IntRect>& DirtyRects() const { return dirty_; }
  // Builds the render frame and sends it to the paint module when there is
  // anything dirty.
  void BuildRenderFrame();
  // The frame as last built (for diagnostics and benchmarks).
  const RenderFrame& LastFrame() const { return frame_; }
  // Ids in the render list, in drawing order.
  std::vector<int32_t> RenderOrder() const;

 private:
  struct Entry {
    GameObject* object = nullptr;
    ObjectGeometry seen;  // the geometry as the module saw it last
    bool inRender = false;
    // Key under which it sits in the render list, and what it covers there.
    uint32_t renderLayer = 0;
    double renderDepth = 0;
    IntRect drawnRect;
    IntRect bounds;  // BoundingRect of seen, for the quick tests
  };
  using EntryList = std::list<Entry>;

  // Render-list order of two entries, by the key they were inserted under.
  static bool EntryBefore(const Entry* a, const Entry* b);
  bool Drawable(const ObjectGeometry& g) const;
  void InsertRender(Entry& e);
  void RemoveRender(Entry& e);
  void RecheckAll();
  bool InDelivery(GameObject* obj) const;
  template <typename F>
  int Deliver(int32_t targetId, F call);

  EntryList entries_;  // registration order
  std::map<int32_t, EntryList::iterator> byId_;
  std::vector<Entry*> render_;
  std::vector<IntRect> dirty_;
  int32_t idCounter_ = 0;
  int32_t centreX_ = 0, centreY_ = 0;
  IntRect view_;
  bool fullRedraw_ = false;
  bool minimised_ = false;
  double hitDepthFloor_ = -9999999.99999;
  std::unique_ptr<ActionRunner> actions_;
  // Copies of posted events, waiting for delivery (module message 1016).
  std::map<uint32_t, EventRecord> posted_;
  uint32_t postedCounter_ = 0;
  std::vector<int32_t> delivering_;  // ids whose handlers are running
  RenderFrame frame_;
  bool shuttingDown_ = false;
};
