#pragma once
// Engine module 1005: keeps the state of the mouse, the buttons and the keys,
// decides which object is under the mouse (hover), which one has the keyboard
// focus and which one hears every input event (the listener), detects double
// clicks and a resting mouse (dwell), tracks whether the pointer is inside the
// window and applies the cursor. Each window message becomes engine input
// events: one pooled EventRecord per matching handler of the receiving
// object, posted to the object module (1020), which hands it back (1044).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/engine_events.h"
#include "engine/core/event_record.h"
#include "engine/core/host_window.h"
#include "engine/core/memory_pool.h"
#include "engine/core/module_interfaces.h"
#include "platform/cursor.h"

class GameObject;
class ObjectModule;

// The layout that readers of an input event's param2 rely on (the hover id
// at byte 20 among them).
static_assert(offsetof(InputData, x) == 0 && offsetof(InputData, y) == 4);
static_assert(offsetof(InputData, dx) == 8 && offsetof(InputData, dy) == 12);
static_assert(offsetof(InputData, state) == 16);
static_assert(offsetof(InputData, hover) == 20 && offsetof(InputData, focus) == 24);
static_assert(offsetof(InputData, keyData) == 28 && offsetof(InputData, keyDown) == 32);
static_assert(offsetof(InputData, keyUp) == 36 && offsetof(InputData, repeat) == 40);
static_assert(offsetof(InputData, chars) == 44);

// Module messages of the input module.
enum : int {
  IM_ENABLE_INPUT = 1045,
  IM_DISABLE_INPUT = 1046,
};

// Bits of InputData::state.
enum InputState : uint32_t {
  INPUT_LBUTTON = 0x10,
  INPUT_RBUTTON = 0x20,
  INPUT_DWELL_REPORTED = 0x10000,
  INPUT_MBUTTON = 0x80000,
  INPUT_KEY_DOWN = 0x100000,
};

class InputModule : public InputModuleBase, public HostInputSink {
 public:
  // Bytes of one pooled input copy, and records per pool block.
  static constexpr uint32_t kInputCopySize = 52;
  static constexpr uint32_t kRecordsPerBlock = 64;
  static_assert(sizeof(InputData) <= kInputCopySize);

  InputModule();
  ~InputModule() override;

  // EngineModule
  int Initialize() override;
  void Shutdown() override;
  void Update() override;
  int GetId() const override { return MODULE_INPUT; }
  const char* GetName() const override { return "InputModule"; }
  int OnMessage(int message, intptr_t param, intptr_t extra) override;
  int GetQueueLimit() const override { return 1024; }
  void DiscardMessage(const ModuleMessage& m) override;

  // Window messages (client coordinates; keyFlags as the message carries them).
  void OnMouseMove(int x, int y, uint32_t keyFlags) override;
  intptr_t OnMouseWheel(int x, int y, int delta, uint32_t keyFlags) override;
  void OnLButtonDown(int x, int y, uint32_t keyFlags) override;
  void OnLButtonUp(int x, int y, uint32_t keyFlags) override;
  void OnLButtonDblClk(int x, int y, uint32_t keyFlags) override;
  void OnRButtonDown(int x, int y, uint32_t keyFlags) override;
  void OnRButtonUp(int x, int y, uint32_t keyFlags) override;
  void OnMButtonDown(int x, int y, uint32_t keyFlags) override;
  void OnMButtonUp(int x, int y, uint32_t keyFlags) override;
  void OnKeyDown(uint32_t virtualKey, uint32_t repeatCount, uint32_t keyFlags) override;
  void OnKeyUp(uint32_t virtualKey, uint32_t repeatCount, uint32_t keyFlags) override;
  void OnChar(uint32_t charCode, uint32_t repeatCount, uint32_t keyFlags) override;
  // The window lost the keyboard focus.
  void Cancel() override;

  // Whether the object under the stored position test says (x, y) hits it;
  // 0 for id 0 or an unknown id.
  virtual bool HitTest(int32_t x, int32_t y, int32_t objectId);
  // Whether objectId may become the hover object under the capture.
  virtual bool QueryCapture(int32_t objectId);
  virtual void UpdateHover(int32_t x, int32_t y);
  // Turns a client point into view coordinates in place and makes it the
  // stored position.
  virtual void SetMousePosition(int32_t& x, int32_t& y);
  virtual void FreeEventRecord(intptr_t record);
  void RefreshHover() override;
  virtual void ClearHover();
  void UpdateCursor() override;
  virtual void SetHoverDelay(uint32_t ms) { hoverDelay_ = ms; }
  void SetCapture(int32_t objectId) override { capture_ = objectId; }
  int32_t SetListener(int32_t objectId) override;
  int32_t SetFocus(int32_t objectId) override;
  int SetCursor(plat::CursorHandle cursor) override;
  void ShowSystemCursor(int show) override;
  void AddListenerHandler(int32_t trigger, const EventRecord& record) override;
  void RemoveListenerHandlers(int32_t trigger) override;
  // Raises eventId on the object: 1 when something was posted.
  virtual bool SendEvent(int32_t eventId, int32_t objectId);

  void GetInputData(InputData& out) const override { out = data_; }

  // Inspection.
  int32_t GetListener() const { return listener_; }
  int32_t GetCapture() const { return capture_; }
  int32_t GetHover() const { return data_.hover; }
  int32_t GetFocus() const { return data_.focus; }
  bool IsInputEnabled() const { return enabled_ != 0; }
  bool IsCursorShown() const { return cursorShown_ != 0; }
  plat::CursorHandle GetCursor() const { return cursor_; }
  // Event records handed out and not yet given back.
  int OutstandingRecords() const { return outstanding_; }

  // Tells whether the pointer is inside the host window; the desktop's
  // answer unless a test installs its own (an empty function restores it).
  void SetPointerProbe(std::function<bool()> probe) { pointerProbe_ = std::move(probe); }

 private:
  // An event record with the input copy it carries, when it carries one.
  struct PooledEvent {
    EventRecord record;
    void* copy = nullptr;
  };
  static_assert(offsetof(PooledEvent, record) == 0);

  ObjectModule* Objects() const;
  GameObject* Find(int32_t id) const;
  // SendEvent to the listener, then to the other receiver.
  void SendBoth(int32_t eventId, int32_t other);
  bool PointerInside();
  bool Moved() const { return data_.dx != 0 || data_.dy != 0; }
  void SetState(uint32_t clear, uint32_t set) { data_.state = (data_.state & ~clear) | set; }
  // A press goes to the object under the pointer: the update re-decides the
  // hover only every 100 ms, so an object that took input again under a
  // resting pointer (a button enabled again) may not be the hover yet, or a
  // disabled one may still be. Re-decides it at the press point when the
  // object there is not the hover; nothing while a button is held.
  void HoverAtPress(int32_t x, int32_t y);
  // The steps of a button message: position, state bits (the dwell report
  // always cleared), then the events.
  void Press(int& x, int& y, uint32_t clear, uint32_t set, int32_t eventId);
  void Release(int& x, int& y, uint32_t button, int32_t upId, int32_t clickId);

  uint8_t pendingLead_ = 0;
  std::unique_ptr<MemoryPool> copies_;
  std::unique_ptr<MemoryPool> events_;
  InputData data_;
  int32_t listener_ = 0;
  uint32_t hoverDelay_ = 500;
  uint32_t hoverElapsed_ = 0;
  uint32_t lastPressTime_ = 0;
  int32_t lastPressX_ = 0, lastPressY_ = 0;
  bool pressPending_ = false;  // lastPress* describe a press that may start a double click
  uint32_t doubleClickTime_ = 500;
  uint32_t lastUpdateTime_ = 0;
  bool updatedBefore_ = false;
  plat::CursorHandle cursor_ = 0;
  int cursorShown_ = 1;
  int insideWindow_ = 0;
  int pressSeen_ = 0;
  int enabled_ = 1;
  int32_t capture_ = 0;
  int outstanding_ = 0;
  std::function<bool()> pointerProbe_;
};
