/*
 * Keeps a table of cursor handles by id and one current handle, which ApplyCursor hands to the
 * platform. The Add methods only fill the table; the SetCurrent methods and the hand and arrow
 * events choose a handle and apply it at once. A failed choice leaves the current cursor as it
 * was.
 */
#include "engine/core/cursor_object.h"

namespace {
constexpr size_t kMaxPath = 259;
}

CursorObject::CursorObject() { SetName("object_cursor"); }

int CursorObject::OnEvent(const EventRecord& record) {
  switch (record.messageId) {
    case EV_CURSOR_HAND:
      // An entry under id 1 replaces the system hand, as id 0 does for the arrow below.
      if (table_.count(1)) SetCurrentCursorById(1); else SetCurrentSystemCursor(plat::SystemCursor::kHand);
      return 1;
    case EV_CURSOR_ARROW:
      if (table_.count(0)) SetCurrentCursorById(0); else SetCurrentSystemCursor(plat::SystemCursor::kArrow);
      return 1;
    case EV_CURSOR_REFRESH:
      ApplyCursor();
      return 1;
    default:
      return 0;
  }
}

plat::CursorHandle CursorObject::Store(int32_t id, plat::CursorHandle cursor) {
  // A zero handle is not stored, so the id stays free for another attempt.
  if (cursor) table_[id] = cursor;
  return cursor;
}

plat::CursorHandle CursorObject::AddCursorFromFile(const std::string& path, int32_t id) {
  if (table_.count(id) || path.size() > kMaxPath) return 0;
  return Store(id, plat::Cursors().FromFile(path));
}

plat::CursorHandle CursorObject::AddCursorFromResource(int resourceId, int32_t id) {
  if (table_.count(id)) return 0;
  // Only the low 16 bits count: 65537 loads resource 1.
  return Store(id, plat::Cursors().FromResource(resourceId & 0xffff));
}

plat::CursorHandle CursorObject::AddSystemCursor(plat::SystemCursor kind, int32_t id) {
  if (table_.count(id)) return 0;
  return Store(id, plat::Cursors().System(kind));
}

plat::CursorHandle CursorObject::GetCursorById(int32_t id) {
  auto it = table_.find(id);
  if (it == table_.end()) return 0;
  // Changes only on a hit, so a failed lookup keeps the earlier id.
  lastFound_ = id;
  return it->second;
}

void CursorObject::ApplyCursor() {
  if (current_) plat::Cursors().Apply(current_);
}

void CursorObject::SetCurrentCursor(plat::CursorHandle cursor) {
  if (!cursor) return;
  current_ = cursor;
  ApplyCursor();
}

int CursorObject::SetCurrentCursorById(int32_t id) {
  plat::CursorHandle c = GetCursorById(id);
  if (!c) return 0;
  current_ = c;
  ApplyCursor();
  return 1;
}

int CursorObject::SetCurrentSystemCursor(plat::SystemCursor kind) {
  // Bypasses the table, so no id is taken and lastFound_ stays unchanged.
  plat::CursorHandle c = plat::Cursors().System(kind);
  if (!c) return 0;
  current_ = c;
  ApplyCursor();
  return 1;
}

int CursorObject::SetCurrentResourceCursor(int resourceId) {
  plat::CursorHandle c = plat::Cursors().FromResource(resourceId & 0xffff);
  if (!c) return 0;
  current_ = c;
  ApplyCursor();
  return 1;
}
