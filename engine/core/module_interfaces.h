#pragma once
// What the object module and the timed actions need of other modules. The
// modules of engine/media implement these; the object module finds them by
// id (GameCore::FindModule) and reaches them only through these operations.
#include <cstdint>
#include <string>

#include "engine/core/engine_events.h"
#include "engine/core/engine_module.h"
#include "engine/core/event_record.h"
#include "platform/cursor.h"

// Module 1004: sounds started by name.
class MusicModuleBase : public EngineModule {
 public:
  // Plays the named sound `plays` times (0 loops); the completion record,
  // when given, is posted when it ends. Returns the channel, 0 when not
  // played.
  virtual intptr_t PlayByName(const std::string& name, int plays, const EventRecord* completion) = 0;
};

// Module 1005: mouse and keyboard state, hover, focus, listener and capture,
// and the cursor it applies.
class InputModuleBase : public EngineModule {
 public:
  // Makes the cursor current (and the pointer shown); the result is 1.
  virtual int SetCursor(plat::CursorHandle cursor) = 0;
  virtual void ShowSystemCursor(int show) = 0;
  // The listener object gets a handler turning trigger into record.
  virtual void AddListenerHandler(int32_t trigger, const EventRecord& record) = 0;
  virtual void RemoveListenerHandlers(int32_t trigger) = 0;
  // Returns the previous listener; 0 removes it.
  virtual int32_t SetListener(int32_t objectId) = 0;
  // While set, only that object and its descendants can be hovered; 0 releases.
  virtual void SetCapture(int32_t objectId) = 0;
  virtual void RefreshHover() = 0;
  // The previous focus id, or 0 when unchanged.
  virtual int32_t SetFocus(int32_t objectId) = 0;
  virtual void GetInputData(InputData& out) const = 0;
};
