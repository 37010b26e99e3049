#pragma once
// Engine event ids (input and object events), the object module's request
// numbers, and the flag words of objects and of child links.
#include <cstdint>

struct EventRecord;

enum EngineEvent : int32_t {
  EV_MOUSE_ENTER = 19840325,
  EV_MOUSE_LEAVE = 19840326,
  EV_MOUSE_HOVER = 19840327,
  EV_LBUTTON_DOWN = 19840328,
  EV_LBUTTON_UP = 19840329,
  EV_CLICK = 19840330,
  EV_DRAG = 19840331,
  EV_RBUTTON_DOWN = 19840332,
  EV_RBUTTON_UP = 19840333,
  EV_RCLICK = 19840334,
  EV_RDRAG = 19840335,
  EV_BUTTON_RELEASE = 19840336,
  EV_DBLCLICK = 19840337,
  EV_HOVER_DWELL = 19840338,
  EV_MOUSE_MOVE = 19840339,
  EV_MBUTTON = 19840340,
  EV_WHEEL_UP = 19840342,
  EV_WHEEL_DOWN = 19840343,
  EV_KEY_DOWN = 19840345,
  EV_KEY_UP = 19840346,
  EV_CHAR = 19840347,
  EV_INPUT_START = 19840348,
  EV_INPUT_CANCEL = 19840349,
  EV_WINDOW_ENTER = 19840350,
  EV_WINDOW_LEAVE = 19840351,
  EV_FOCUS_GAINED = 19840352,
  EV_FOCUS_LOST = 19840353,
  EV_ENABLED = 19840355,
  EV_DISABLED = 19840356,
  EV_CURSOR_HAND = 19840357,
  EV_CURSOR_ARROW = 19840358,
  EV_CURSOR_REFRESH = 19840360,
  EV_SCROLL_CHANGED = 19840362,
  EV_SCROLL_RIGHT = 19840363,
  EV_SCROLL_LEFT = 19840364,
  EV_SCROLL_UP = 19840365,
  EV_SCROLL_DOWN = 19840366,
  EV_DRAG_MOVE = 19840372,
  EV_SLIDER_SET = 19840374,
  EV_SHOW = 19840375,
  EV_HIDE = 19840376,
  EV_SYSTEM_TEXT = 19840388,
  EV_FREE_PARAM = 19840389,
  EV_PROMPT_OK = 19840392,
  EV_PROMPT_CANCEL = 19840393,
  EV_PROMPT_TICK = 19840394,
};

// Triggers in this range are input: a handler for one makes its object take
// part in input.
inline bool IsInputTrigger(int32_t id) { return id > 19840324 && id < 19840354; }

// The name of an engine event id ("EV_CLICK"), or nullptr for ids without one.
const char* EngineEventName(int32_t id);

// Requests to the object module (module 1002).
enum ObjectModuleMessage : int {
  OM_REMOVE_OBJECT = 1015,    // param: object id
  OM_DELIVER_POOLED = 1016,   // param: heap EventRecord, freed after delivery
  OM_SEND_EVENT = 1017,       // param: EventRecord (borrowed)
  OM_POST_EVENT = 1018,       // param: EventRecord (copied)
  OM_DELIVER_HEAP = 1019,     // param: heap EventRecord; extra: completion or 0
  OM_DELIVER_INPUT = 1020,    // param: EventRecord of the input module, handed back with 1044
  OM_INVALIDATE = 1021,       // param: object (sent at once)
  OM_IGNORED = 1022,
  OM_ADD_ACTION = 1023,       // param: Action (heap, owned by the module from then on)
  OM_BEGIN_GROUP = 1024,      // param: group id
  OM_NEXT_GROUP = 1025,       // param: group id
  OM_END_GROUP = 1026,
  OM_STOP_ACTION = 1027,      // param: action id (low 32 bits)
  OM_REMOVE_GROUP = 1028,     // param: group id
  OM_STOP_ACTIONS_OF = 1029,  // param: object id
  OM_REPAINT_ALL = 1030,
};

// Messages to other modules that the object module sends.
enum : int {
  PM_PRESENT_FRAME = 1033,     // to the paint module; param: const RenderFrame*
  IM_FREE_INPUT_EVENT = 1044,  // to the input module; param: its EventRecord
};

// A completion function of request 1019: called with (0, record, 0).
using EventCompletion = void (*)(intptr_t, EventRecord*, intptr_t);

enum ObjectFlags : uint32_t {
  OBJ_INPUT = 0x1,
  OBJ_CLIP = 0x2,
  OBJ_PIXEL_HIT = 0x4,
  OBJ_OPAQUE_DEST_ONLY = 0x8,
  OBJ_SMOOTH_ROTATE = 0x20,
  OBJ_TOP_LAYER = 0x40,
  OBJ_HIT_TRANSPARENT = 0x80,
  OBJ_FOCUSABLE = 0x100,
  OBJ_HAS_FOCUS = 0x200,
  OBJ_CLIP_FOLLOWS_MOVES = 0x400,
  OBJ_INVERT_DEST = 0x800,
  OBJ_INACTIVE = 0x1000,
  OBJ_SMOOTH_RESAMPLE = 0x4000,
  OBJ_CONFINE_CURSOR = 0x8000,
};

enum LinkFlags : uint32_t {
  LINK_OWNED = 0x1,
  LINK_ROTATION = 0x2,
  LINK_ALPHA = 0x8,
  LINK_INPUT = 0x10,
  LINK_INVALIDATE = 0x20,
  LINK_SIZE = 0x40,
  LINK_EXTENT = 0x80,
  LINK_HIDE_WITH_OWNER = 0x1000,
  LINK_HIDDEN_BY_OWNER = 0x2000,
  LINK_CLIP = 0x4000,
  LINK_DEPTH = 0x8000,
  LINK_POSITION = 0x10000,
  LINK_BROADCAST = 0x20000,
  LINK_HANDLERS = 0x40000,
  LINK_SHOW = 0x80000,
  LINK_HIDE = 0x100000,
  LINK_PART = 0x1bc0eb,          // the usual link of a part to its composite
  LINK_PART_NO_SIZE = 0x1bc0ab,  // the same without size
};

constexpr uint32_t kTopLayer = 1000100;
constexpr uint32_t kMaxLayer = 1000000;
constexpr double kMaxDepth = 999989.0;

// The record that every input event carries in param2 (a copy, valid while
// the event is delivered).
struct InputData {
  int32_t x = 0, y = 0;    // mouse position in view coordinates
  int32_t dx = 0, dy = 0;  // movement since the previous mouse message
  uint32_t state = 0;      // 0x10 left, 0x20 right, 0x80000 middle down, ...
  int32_t hover = 0;
  int32_t focus = 0;
  uint32_t keyData = 0;
  int32_t keyDown = 0;
  int32_t keyUp = 0;
  int32_t repeat = 0;
  char chars[4] = {0, 0, 0, 0};  // one byte and 0, or a GBK lead and trail byte
};
