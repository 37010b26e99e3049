#pragma once
// The object "object_cursor": a table of mouse cursors by id and the current
// one. Buttons and links ask it for the hand or the arrow; the input module
// asks it to apply the cursor again.
#include <map>
#include <string>

#include "engine/core/scene_object.h"
#include "platform/cursor.h"

class CursorObject : public SceneObject {
 public:
  CursorObject();

  // EV_CURSOR_HAND, EV_CURSOR_ARROW, EV_CURSOR_REFRESH; 0 for any other.
  int OnEvent(const EventRecord& record) override;

  // Each returns the cursor stored under id, or 0 when id is taken or the
  // cursor cannot be made. Paths hold at most 259 bytes.
  virtual plat::CursorHandle AddCursorFromFile(const std::string& path, int32_t id);
  virtual plat::CursorHandle AddCursorFromResource(int resourceId, int32_t id);
  virtual plat::CursorHandle AddSystemCursor(plat::SystemCursor kind, int32_t id);
  virtual plat::CursorHandle GetCursorById(int32_t id);
  virtual void ApplyCursor();
  virtual void SetCurrentCursor(plat::CursorHandle cursor);
  virtual int SetCurrentCursorById(int32_t id);
  virtual int SetCurrentSystemCursor(plat::SystemCursor kind);
  virtual int SetCurrentResourceCursor(int resourceId);

  plat::CursorHandle Current() const { return current_; }

 private:
  plat::CursorHandle Store(int32_t id, plat::CursorHandle cursor);
  std::map<int32_t, plat::CursorHandle> table_;
  int32_t lastFound_ = -1;
  plat::CursorHandle current_ = 0;
};
