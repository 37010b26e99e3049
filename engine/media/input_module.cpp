/*
 * Turns window mouse and keyboard messages into event records for the object module. The message
 * handlers first bring data_ (position, buttons, keys, hover, focus) up to date, then SendEvent
 * takes records from a pool and posts them; IM_FREE_INPUT_EVENT later brings each one back to
 * FreeEventRecord. Update adds what no message reports: a resting mouse, objects that change under
 * a still pointer, a focus object that is gone, and the pointer crossing the window edge.
 * Initialize must run first, since SendEvent refuses to work without its pools.
 */
#include "engine/media/input_module.h"

#include <cstring>
#include <new>

#include "engine/core/engine_log.h"
#include "engine/core/game_core.h"
#include "engine/core/game_object.h"
#include "engine/core/object_module.h"
#include "platform/input_translate.h"
#include "platform/text.h"

namespace {

// GBK trail bytes: 0x40-0xFE without 0x7F.
bool IsTrailByte(uint8_t b) { return b >= 0x40 && b <= 0xFE && b != 0x7F; }

}  // namespace

InputModule::InputModule() = default;

InputModule::~InputModule() = default;

int InputModule::Initialize() {
  copies_ = std::make_unique<MemoryPool>(kInputCopySize, kRecordsPerBlock);
  events_ = std::make_unique<MemoryPool>(static_cast<uint32_t>(sizeof(PooledEvent)), kRecordsPerBlock);
  outstanding_ = 0;
  SetInterval(100);
  // A cursor chosen before a repeated Initialize is kept.
  if (!cursor_) cursor_ = plat::Cursors().System(plat::SystemCursor::kArrow);
  return 1;
}

// Once the pools are gone, SendEvent returns false and FreeEventRecord returns before it touches
// the record, so a record handed back late is ignored.
void InputModule::Shutdown() {
  if (copies_) copies_->Release();
  if (events_) events_->Release();
  copies_.reset();
  events_.reset();
  outstanding_ = 0;
}

int InputModule::OnMessage(int message, intptr_t param, intptr_t extra) {
  switch (message) {
    case IM_FREE_INPUT_EVENT:
      FreeEventRecord(param);
      break;
    case IM_ENABLE_INPUT:
      enabled_ = 1;
      break;
    case IM_DISABLE_INPUT:
      enabled_ = 0;
      break;
    default:
      break;
  }
  return 1;
}

void InputModule::DiscardMessage(const ModuleMessage& m) {
  // A record handed back and dropped with an overflowing ring still goes back
  // to its pools.
  if (m.message == IM_FREE_INPUT_EVENT) FreeEventRecord(m.param);
}

ObjectModule* InputModule::Objects() const { return dynamic_cast<ObjectModule*>(FindModule(MODULE_OBJECT)); }

// Objects are held by id and looked up at each use, so one that has gone gives null instead of a
// stale pointer.
GameObject* InputModule::Find(int32_t id) const {
  if (id == 0) return nullptr;
  ObjectModule* om = Objects();
  return om ? om->FindById(id) : nullptr;
}

// An id that is not an input trigger gives one plain record without a look at the handlers. An
// input trigger gives one record per matching handler, and true only if at least one was posted;
// OnLButtonDown relies on that to choose its fallback.
bool InputModule::SendEvent(int32_t eventId, int32_t objectId) {
  if (objectId == 0 || !events_ || !copies_) return false;
  GameObject* obj = Find(objectId);
  if (!obj) return false;
  if (!IsInputTrigger(eventId)) {
    void* block = events_->Alloc(sizeof(PooledEvent));
    if (!block) return false;
    auto* ev = new (block) PooledEvent;
    MakeEvent(ev->record, objectId, eventId);
    ++outstanding_;
    PostMessage(MODULE_OBJECT, OM_DELIVER_INPUT, reinterpret_cast<intptr_t>(&ev->record), 0);
    return true;
  }
  bool sent = false;
  int cursor = 0;
  while (EventRecord* handler = obj->NextHandler(eventId, cursor)) {
    void* block = events_->Alloc(sizeof(PooledEvent));
    // Records already posted stay posted, so the result can still be true when the pool runs out
    // halfway.
    if (!block) break;
    auto* ev = new (block) PooledEvent;
    // The handler's record is copied, so the posted one does not depend on the handler still being
    // there at delivery.
    ev->record = *handler;
    if (handler->param2 == 0) {
      // The handler leaves param2 to the input module: a copy of the state.
      void* copy = copies_->Alloc(kInputCopySize);
      // The copy fixes the state at the time of sending; later messages change data_ but not this
      // event. Without a free block the event still goes out, with param2 left 0.
      if (copy) {
        std::memcpy(copy, &data_, sizeof(InputData));
        ev->copy = copy;
        ev->record.param2 = reinterpret_cast<intptr_t>(copy);
      }
    }
    ++outstanding_;
    PostMessage(MODULE_OBJECT, OM_DELIVER_INPUT, reinterpret_cast<intptr_t>(&ev->record), 0);
    sent = true;
  }
  return sent;
}

void InputModule::FreeEventRecord(intptr_t record) {
  if (!record || !events_) return;
  // What was posted is the address of ev->record, so this cast needs record to be the first member
  // of PooledEvent.
  auto* ev = reinterpret_cast<PooledEvent*>(record);
  // Only the copy this module attached goes back, never a handler's own param2.
  if (ev->copy && copies_) copies_->Free(ev->copy);
  ev->copy = nullptr;
  events_->Free(ev);
  if (outstanding_ > 0) --outstanding_;
}

// The listener is served first. An id of 0 is skipped by SendEvent, and an object that is both
// listener and other gets the event twice.
void InputModule::SendBoth(int32_t eventId, int32_t other) {
  SendEvent(eventId, listener_);
  SendEvent(eventId, other);
}

// Changes x and y in place from client to view coordinates, so callers must call it once per
// message and use the changed values afterwards. With view.left 100 and a stored x of 245, a
// client x of 350 becomes 250 and dx is 5.
void InputModule::SetMousePosition(int32_t& x, int32_t& y) {
  if (ObjectModule* om = Objects()) {
    IntRect view;
    om->GetViewRect(view);
    x -= view.left;
    y -= view.top;
  }
  // Each mouse message restarts the dwell time, even one without movement.
  hoverElapsed_ = 0;
  data_.dx = x - data_.x;
  data_.dy = y - data_.y;
  data_.x = x;
  data_.y = y;
  // The first movement after a reported dwell sends EV_MOUSE_MOVE once and clears the bit, which
  // lets Update report a dwell again.
  if (Moved() && (data_.state & INPUT_DWELL_REPORTED)) {
    SendBoth(EV_MOUSE_MOVE, data_.hover);
    data_.state &= ~INPUT_DWELL_REPORTED;
  }
}

void InputModule::OnMouseMove(int x, int y, uint32_t) {
  if (!enabled_) return;
  SetMousePosition(x, y);
  // The left button wins when both are held, and the hover is then left alone. A right button held
  // without movement reaches the last branch, where UpdateHover does not switch to another object.
  if (data_.state & INPUT_LBUTTON) {
    if (Moved()) SendBoth(EV_DRAG, data_.hover);
  } else if ((data_.state & INPUT_RBUTTON) && Moved()) {
    SendBoth(EV_RDRAG, data_.hover);
  } else {
    SendEvent(EV_MOUSE_HOVER, listener_);
    UpdateHover(x, y);
  }
}

// Expects view coordinates. The old object gets its leave event before the new one gets enter and
// hover, and a new object is accepted only if QueryCapture allows it.
void InputModule::UpdateHover(int32_t x, int32_t y) {
  ObjectModule* om = Objects();
  if (!om) return;
  GameObject* o = om->ObjectAt(x, y);
  if (!o) {
    if (data_.hover) {
      SendEvent(EV_MOUSE_LEAVE, data_.hover);
      data_.hover = 0;
    }
    return;
  }
  const int32_t id = o->GetId();
  if (id == data_.hover) {
    SendEvent(EV_MOUSE_HOVER, id);
    return;
  }
  // The pressed object keeps the hover while a button is held.
  if (data_.state & (INPUT_LBUTTON | INPUT_RBUTTON)) return;
  pressPending_ = false;  // a hover change cancels a pending double click
  lastPressTime_ = 0;
  SendEvent(EV_MOUSE_LEAVE, data_.hover);
  if (!QueryCapture(id)) {
    // The old object was told it lost the mouse: it is no longer the hover.
    data_.hover = 0;
    return;
  }
  // Stored before the events are sent, so that their state copies already name the new object.
  data_.hover = id;
  SendEvent(EV_MOUSE_ENTER, id);
  SendEvent(EV_MOUSE_HOVER, id);
}

// Catches an object that came under the pointer since the last move. It must run before SetState
// records a left or right button, because a held one makes it return at once. Calling UpdateHover
// only on a difference avoids an extra EV_MOUSE_HOVER.
void InputModule::HoverAtPress(int32_t x, int32_t y) {
  // A held button keeps the hover on the pressed object.
  if (data_.state & (INPUT_LBUTTON | INPUT_RBUTTON)) return;
  ObjectModule* om = Objects();
  if (!om) return;
  GameObject* o = om->ObjectAt(x, y);
  if ((o ? o->GetId() : 0) != data_.hover) UpdateHover(x, y);
}

// While a capture is set, only objects the capturing object contains may take the hover. A capture
// whose object is gone, hidden or inactive is dropped here, so it cannot block the mouse for good.
bool InputModule::QueryCapture(int32_t objectId) {
  if (!capture_) return true;
  GameObject* c = Find(capture_);
  if (!c || !c->IsVisible() || !c->IsActive()) {
    capture_ = 0;
    return true;
  }
  return c->ContainsObject(objectId) != 0;
}

bool InputModule::HitTest(int32_t x, int32_t y, int32_t objectId) {
  GameObject* o = Find(objectId);
  if (!o) return false;
  // The same point ObjectAt tests for the stored position.
  IntRect view;
  // Objects() is not null here, because Find got its object through it.
  Objects()->GetViewRect(view);
  return o->HitTest(x + view.left, y + view.top) != 0;
}

void InputModule::OnLButtonDown(int x, int y, uint32_t) {
  // Stands before the enabled test, so the first press is announced even while input is disabled.
  // It happens once, until Cancel clears pressSeen_.
  if (!pressSeen_) {
    SendBoth(EV_INPUT_START, data_.hover);
    pressSeen_ = 1;
  }
  if (!enabled_) return;
  SetMousePosition(x, y);
  HoverAtPress(x, y);
  SetState(INPUT_DWELL_REPORTED, INPUT_LBUTTON);
  const uint32_t now = GetLastUpdate();
  // The second press must hit the very same pixel and come in less than doubleClickTime_: with
  // 500, a gap of 499 counts and 500 does not. Clearing pressPending_ makes a third press start a
  // new pair.
  if (pressPending_ && plat::Elapsed(now, lastPressTime_) < doubleClickTime_ && x == lastPressX_ &&
      y == lastPressY_) {
    pressPending_ = false;
    lastPressTime_ = 0;
    // A receiver for which no double click event was sent gets an ordinary press instead, so quick
    // clicking is not lost on it.
    for (int32_t receiver : {listener_, data_.hover})
      if (!SendEvent(EV_DBLCLICK, receiver)) SendEvent(EV_LBUTTON_DOWN, receiver);
  } else {
    pressPending_ = true;
    lastPressTime_ = now;
    lastPressX_ = x;
    lastPressY_ = y;
    SendBoth(EV_LBUTTON_DOWN, data_.hover);
  }
  // Comes after the press events, whose state copies therefore still carry the old focus.
  SetFocus(data_.hover);
}

// Also serves the middle button going up, where set is 0 and the hover is not checked. The state
// changes before the event is sent, so the copy shows the new button state.
void InputModule::Press(int& x, int& y, uint32_t clear, uint32_t set, int32_t eventId) {
  SetMousePosition(x, y);
  if (set) HoverAtPress(x, y);  // a button goes down
  SetState(clear | INPUT_DWELL_REPORTED, set);
  SendBoth(eventId, data_.hover);
}

// The listener gets both release events wherever the button goes up. Pressed on A and released
// over B, A gets the up event but neither the click nor EV_BUTTON_RELEASE.
void InputModule::Release(int& x, int& y, uint32_t button, int32_t upId, int32_t clickId) {
  SetMousePosition(x, y);
  SetState(button | INPUT_DWELL_REPORTED, 0);
  SendEvent(upId, listener_);
  SendEvent(EV_BUTTON_RELEASE, listener_);
  SendEvent(upId, data_.hover);
  // A click only when the button goes up over the object it went down on.
  if (HitTest(x, y, data_.hover)) {
    SendEvent(clickId, data_.hover);
    SendEvent(EV_BUTTON_RELEASE, data_.hover);
  }
}

void InputModule::OnLButtonUp(int x, int y, uint32_t) {
  if (!enabled_) return;
  Release(x, y, INPUT_LBUTTON, EV_LBUTTON_UP, EV_CLICK);
  // The hover stood still while the left button was down, so it is now matched to what lies under
  // the pointer.
  UpdateHover(x, y);
}

void InputModule::OnLButtonDblClk(int x, int y, uint32_t) {
  if (!enabled_) return;
  SetMousePosition(x, y);
  HoverAtPress(x, y);
  // The left button is recorded as up, so moves after this message are not taken as drags.
  SetState(INPUT_LBUTTON | INPUT_DWELL_REPORTED, 0);
  for (int32_t receiver : {listener_, data_.hover}) {
    SendEvent(EV_DBLCLICK, receiver);
    SendEvent(EV_LBUTTON_DOWN, receiver);
  }
}

void InputModule::OnRButtonDown(int x, int y, uint32_t) {
  if (enabled_) Press(x, y, 0, INPUT_RBUTTON, EV_RBUTTON_DOWN);
}

void InputModule::OnRButtonUp(int x, int y, uint32_t) {
  if (enabled_) Release(x, y, INPUT_RBUTTON, EV_RBUTTON_UP, EV_RCLICK);
}

void InputModule::OnMButtonDown(int x, int y, uint32_t) {
  if (enabled_) Press(x, y, 0, INPUT_MBUTTON, EV_MBUTTON);
}

void InputModule::OnMButtonUp(int x, int y, uint32_t) {
  if (enabled_) Press(x, y, INPUT_MBUTTON, 0, EV_MBUTTON);
}

intptr_t InputModule::OnMouseWheel(int x, int y, int delta, uint32_t) {
  if (!enabled_) return 0;
  SetMousePosition(x, y);
  // The turn is the low 16 bits read as signed: a delta of 65416 becomes -120, a turn down.
  const int16_t turn = static_cast<int16_t>(delta & 0xFFFF);
  if (turn == 0) return 0;
  // Wheel events go to the focus object, not to the hover object.
  const int32_t id = turn < 0 ? EV_WHEEL_DOWN : EV_WHEEL_UP;
  intptr_t result = 0;
  // The result is that of the last receiver present: the focus object if there is one, else the
  // listener.
  for (int32_t receiver : {listener_, data_.focus})
    if (receiver) result = SendEvent(id, receiver) ? 1 : 0;
  return result;
}

void InputModule::OnKeyDown(uint32_t virtualKey, uint32_t repeatCount, uint32_t keyFlags) {
  if (!enabled_) return;
  data_.keyData = keyFlags;
  data_.state |= INPUT_KEY_DOWN;
  data_.keyDown = static_cast<int32_t>(virtualKey);
  // One key is not kept as both the last pressed and the last released.
  if (data_.keyUp == data_.keyDown) data_.keyUp = 0;
  data_.repeat = static_cast<int32_t>(repeatCount);
  SendBoth(EV_KEY_DOWN, data_.focus);
}

void InputModule::OnKeyUp(uint32_t virtualKey, uint32_t repeatCount, uint32_t keyFlags) {
  if (!enabled_) return;
  data_.keyData = keyFlags;
  data_.state &= ~INPUT_KEY_DOWN;  // only the key bit: a held button keeps dragging
  data_.keyUp = static_cast<int32_t>(virtualKey);
  // Releasing key 65 when 66 was pressed last leaves keyDown at 66.
  if (data_.keyDown == data_.keyUp) data_.keyDown = 0;
  data_.repeat = static_cast<int32_t>(repeatCount);
  SendBoth(EV_KEY_UP, data_.focus);
}

// A two-byte character arrives as two messages and is sent as one event. 0xD6 is only stored; 0xD0
// after it sends both bytes together. If 0x31 follows instead, 0xD6 is dropped and 0x31 is sent
// alone.
void InputModule::OnChar(uint32_t charCode, uint32_t, uint32_t) {
  if (!enabled_) return;
  const uint8_t byte = static_cast<uint8_t>(charCode & 0xFF);
  if (pendingLead_ && IsTrailByte(byte)) {
    data_.chars[0] = static_cast<char>(pendingLead_);
    data_.chars[1] = static_cast<char>(byte);
    pendingLead_ = 0;
  } else {
    // A lead byte without a valid trail is dropped, and the byte stands alone.
    pendingLead_ = 0;
    if (plat::IsGbkLead(byte)) {
      pendingLead_ = byte;
      return;
    }
    // Control characters, DEL and the bytes that are no GBK character.
    if (byte < 32 || byte >= 0x7F) return;
    data_.chars[0] = static_cast<char>(byte);
    data_.chars[1] = 0;
  }
  data_.chars[2] = data_.chars[3] = 0;
  SendBoth(EV_CHAR, data_.focus);
}

// The events and SetFocus(0) must come before data_ is reset, since they take their receivers and
// button bits from it. The listener and the capture are kept.
void InputModule::Cancel() {
  if (!enabled_) return;
  SendBoth(EV_INPUT_CANCEL, data_.hover);
  if (data_.state & INPUT_LBUTTON) SendEvent(EV_LBUTTON_UP, data_.hover);
  if (data_.state & INPUT_RBUTTON) SendEvent(EV_RBUTTON_UP, data_.hover);
  SendEvent(EV_MOUSE_LEAVE, data_.hover);
  data_.hover = 0;
  SetFocus(0);
  // The pointer is shown again, and recorded as shown so that a later hide
  // takes effect.
  plat::Cursors().ShowPointer(true);
  cursorShown_ = 1;
  data_ = InputData{};
  pressSeen_ = 0;
  pendingLead_ = 0;
  pressPending_ = false;
  lastPressTime_ = 0;
}

// Replays the stored position as a mouse move, so it does nothing while input is disabled and also
// restarts the dwell time.
void InputModule::RefreshHover() {
  // The stored position is in view coordinates; OnMouseMove takes client ones.
  int x = data_.x, y = data_.y;
  if (ObjectModule* om = Objects()) {
    IntRect view;
    om->GetViewRect(view);
    x += view.left;
    y += view.top;
  }
  OnMouseMove(x, y, 0);
}

void InputModule::ClearHover() {
  SendEvent(EV_MOUSE_LEAVE, data_.hover);
  data_.hover = 0;
}

int32_t InputModule::SetListener(int32_t objectId) {
  int32_t old = listener_;
  listener_ = objectId;
  return old;
}

// Returns the previous focus id, or 0 both when nothing changed and when nothing had the focus.
// The object that gets the focus is the one FindFocusable names, which need not be objectId.
int32_t InputModule::SetFocus(int32_t objectId) {
  ObjectModule* om = Objects();
  const int32_t f = om ? om->FindFocusable(objectId) : 0;
  if (f == data_.focus) return 0;
  const int32_t old = data_.focus;
  if (GameObject* o = Find(old)) {
    o->ClearFlags(OBJ_HAS_FOCUS);
    SendEvent(EV_FOCUS_LOST, old);
  }
  if (GameObject* n = Find(f)) {
    n->AddFlags(OBJ_HAS_FOCUS);
    SendEvent(EV_FOCUS_GAINED, f);
  }
  data_.focus = f;
  return old;
}

int InputModule::SetCursor(plat::CursorHandle cursor) {
  if (!cursor) return 0;  // a cursor that could not be made changes nothing
  // A different cursor also makes a hidden pointer visible; setting the current one again leaves
  // it hidden.
  if (cursor != cursor_) {
    cursor_ = cursor;
    ShowSystemCursor(1);
  }
  UpdateCursor();
  return 1;
}

void InputModule::ShowSystemCursor(int show) {
  // Folds every non-zero value to 1 so that it compares with cursorShown_, and only a real change
  // reaches ShowPointer.
  const int want = show ? 1 : 0;
  if (want == cursorShown_) return;
  cursorShown_ = want;
  plat::Cursors().ShowPointer(want != 0);
}

void InputModule::UpdateCursor() {
  if (!cursorShown_) return;
  if (ObjectModule* om = Objects()) {
    // An object of this name takes over the cursor. It is called directly instead of through the
    // queue, so the record can live on the stack.
    if (GameObject* c = om->FindByName("object_cursor")) {
      EventRecord r;
      c->OnEvent(MakeEvent(r, c->GetId(), EV_CURSOR_REFRESH));
      return;
    }
  }
  if (cursor_) plat::Cursors().Apply(cursor_);
}

void InputModule::AddListenerHandler(int32_t trigger, const EventRecord& record) {
  if (GameObject* l = Find(listener_)) l->AddHandler(trigger, record);
}

void InputModule::RemoveListenerHandlers(int32_t trigger) {
  if (GameObject* l = Find(listener_)) l->RemoveHandlers(trigger);
}

bool InputModule::PointerInside() {
  if (pointerProbe_) return pointerProbe_();
  GameCore* core = GetCore();
  return core && plat::PointerInWindow(static_cast<uint32_t>(core->GetHostWindow()));
}

void InputModule::Update() {
  // Runs first, so records handed back and enable or disable requests take effect before this pass
  // sends anything.
  DispatchMessages();
  const uint32_t now = GetLastUpdate();
  // Dwell: the mouse has rested for hoverDelay since its last message.
  if (updatedBefore_) {
    const uint32_t step = plat::Elapsed(now, lastUpdateTime_);
    // The sum stops at the maximum instead of wrapping: at UINT32_MAX - 5 a step of 10 would
    // otherwise give 4 and the rest would seem to have just begun.
    hoverElapsed_ = hoverElapsed_ > UINT32_MAX - step ? UINT32_MAX : hoverElapsed_ + step;
  }
  if (hoverElapsed_ >= hoverDelay_ && !(data_.state & INPUT_DWELL_REPORTED)) {
    SendBoth(EV_HOVER_DWELL, data_.hover);
    data_.state |= INPUT_DWELL_REPORTED;
  }
  lastUpdateTime_ = now;
  updatedBefore_ = true;

  if (ObjectModule* om = Objects()) {
    // Objects can move, hide or vanish under a still mouse, which sends no message. The check is
    // skipped during a left press, so the pressed object keeps the hover.
    if (!(data_.state & INPUT_LBUTTON)) {
      GameObject* o = om->ObjectAt(data_.x, data_.y);
      auto usable = [](GameObject* g) { return g && g->IsVisible() && g->IsActive() && g->IsInputEnabled(); };
      if (data_.hover) {
        GameObject* h = om->FindById(data_.hover);
        if (!usable(o) || !h || o != h) RefreshHover();
      } else if (usable(o)) {
        RefreshHover();
      }
    }
    if (data_.focus) {
      GameObject* f = om->FindById(data_.focus);
      if (!f || !f->IsVisible() || !f->IsActive()) SetFocus(0);
    }
  }

  const bool inside = PointerInside();
  // insideWindow_ holds the last known side, so each crossing is reported once: entering to the
  // listener alone, leaving to the hover object too.
  if (inside && !insideWindow_) {
    if (cursorShown_) UpdateCursor();
    SendEvent(EV_WINDOW_ENTER, listener_);
    insideWindow_ = 1;
  } else if (!inside && insideWindow_) {
    SendBoth(EV_WINDOW_LEAVE, data_.hover);
    insideWindow_ = 0;
  }
}
