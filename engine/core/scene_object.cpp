/*
 * Turns scene calls into work for the engine modules: each call looks its module up through the
 * core, checks that it is there, and forwards, creates an object or queues an action. Without a
 * module the calls do nothing or return 0, null or an empty value. The Start functions share one
 * path: MakeAction gets a record from the object module, the caller fills in its parameters, and
 * Post hands it over. The boards and panels are built from the same calls: a canvas is made, sized
 * by measuring its text, drawn, and then faded in by an action. Stops and group marks are posted
 * as messages, so they take effect in the order of posting and not at the call.
 */
#include "engine/core/scene_object.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "engine/core/canvas_object.h"
#include "engine/core/engine_events.h"
#include "engine/core/engine_log.h"
#include "engine/core/game_core.h"
#include "engine/core/image_types.h"
#include "engine/core/memory_pool.h"
#include "engine/core/module_interfaces.h"
#include "engine/core/object_module.h"
#include "engine/core/paint_interface.h"
#include "engine/core/prompt_factory.h"
#include "engine/core/sprite_object.h"

namespace {
// Both stay null until SetPpsWriter runs, and SaveImageAsPps returns 0 while either is null. Each
// pointer is atomic by itself, not the two as a pair, so a reader has to test both.
std::atomic<PpsEncodeFunction> g_ppsEncode{nullptr};
std::atomic<PpsSaveFunction> g_ppsSave{nullptr};

// The face of the engine's own boards.
const char kBoardFace[] = "宋体";
constexpr uint32_t kBoardKey = 0x8000;
// Magenta, which is the same number whether red or blue comes first in the colour.
constexpr uint32_t kTransparentKey = 0xff00ff;
// Passed as the action's interval, so it is the time in milliseconds between two redraws of the
// statistics overlay.
constexpr uint32_t kNoteRefreshMs = 1000;
// Module messages of the resource module: scan a folder, open a pack file,
// open a pack image in memory.
constexpr int kResourceScanDir = 1039;
constexpr int kResourceOpenPack = 1040;
constexpr int kResourceOpenImage = 1041;
}  // namespace

void SetPpsWriter(PpsEncodeFunction encode, PpsSaveFunction save) {
  g_ppsEncode.store(encode);
  g_ppsSave.store(save);
}
PpsEncodeFunction GetPpsEncoder() { return g_ppsEncode.load(); }
PpsSaveFunction GetPpsSaver() { return g_ppsSave.load(); }

// The static_cast relies on whatever is registered under MODULE_OBJECT being an ObjectModule;
// nothing checks it, unlike the dynamic_casts below. The result is null while the scene has no
// core, so callers test it.
ObjectModule* SceneObject::GetObjectModule() const {
  return GetCore() ? static_cast<ObjectModule*>(GetCore()->FindModule(MODULE_OBJECT)) : nullptr;
}
EngineModule* SceneObject::GetPaintModule() const { return GetCore() ? GetCore()->FindModule(MODULE_PAINT) : nullptr; }
EngineModule* SceneObject::GetResourceModule() const {
  return GetCore() ? GetCore()->FindModule(MODULE_RESOURCE) : nullptr;
}
EngineModule* SceneObject::GetMusicModule() const { return GetCore() ? GetCore()->FindModule(MODULE_MUSIC) : nullptr; }
EngineModule* SceneObject::GetInputModule() const { return GetCore() ? GetCore()->FindModule(MODULE_INPUT) : nullptr; }

// This lookup and the ones below give null both when the module is absent and when it does not
// implement the interface, because dynamic_cast passes null through. One null test in the caller
// covers both cases.
InputModuleBase* SceneObject::Input() const { return dynamic_cast<InputModuleBase*>(GetInputModule()); }
PaintModuleBase* SceneObject::Paint() const { return dynamic_cast<PaintModuleBase*>(GetPaintModule()); }
ResourceModuleBase* SceneObject::Resources() const {
  return dynamic_cast<ResourceModuleBase*>(GetResourceModule());
}
MusicModuleBase* SceneObject::Music() const { return dynamic_cast<MusicModuleBase*>(GetMusicModule()); }

// ---------------------------------------------------------------------------
// Engine boards and system events.

namespace {

// The lines of a message: runs of bytes up to each newline; the bytes after
// the last newline form a line when there are any.
std::vector<std::string> SplitLines(const char* text) {
  // For "a\n\nb\n" the loop yields "a", "" and "b": the middle newline stands at position 0 of the
  // rest and gives an empty line, and the last one leaves nothing, which ends the loop. The lines
  // are copies, so they outlive text.
  std::vector<std::string> lines;
  if (!text) return lines;
  std::string_view rest(text);
  while (!rest.empty()) {
    size_t nl = rest.find('\n');
    if (nl == std::string_view::npos) {
      lines.emplace_back(rest);
      break;
    }
    lines.emplace_back(rest.substr(0, nl));
    rest.remove_prefix(nl + 1);
  }
  return lines;
}

// An empty line keeps the height of a line of one space and draws nothing.
const char* MeasuredLine(const std::string& line) { return line.empty() ? " " : line.c_str(); }

// Adds up the height of each line wrapped at width, so the result depends on the canvas's text
// settings. ShowMessage therefore sets font and margins before it measures.
int MeasureLines(CanvasObject& canvas, const std::vector<std::string>& lines, int width) {
  int height = 0;
  for (const std::string& line : lines) height += canvas.MeasureText(MeasuredLine(line), width);
  return height;
}

// Statistics of the engine the overlays show.
struct EngineStats {
  long objects = 0;
  long actions = 0;
  double frameRate = 0;
};

// A figure whose module is not found keeps its default of 0, so the callers can print the result
// without testing anything.
EngineStats ReadStats(const GameObject& from) {
  EngineStats s;
  GameCore* core = from.GetCore();
  if (!core) return s;
  if (auto* om = dynamic_cast<ObjectModule*>(core->FindModule(MODULE_OBJECT))) {
    s.objects = om->GetObjectCount();
    s.actions = om->CountActiveActions();
  }
  if (auto* paint = dynamic_cast<PaintModuleBase*>(core->FindModule(MODULE_PAINT)))
    s.frameRate = paint->GetFrameRate();
  return s;
}

// One refresh of the statistics overlay; never finishes by itself.
int RefreshSystemNote(GameObject* target) {
  auto* note = dynamic_cast<CanvasObject*>(target);
  // Answers 1 when the target is gone or is no canvas, as nothing is left to refresh; the 0 at the
  // end keeps the action running.
  if (!note) return 1;
  EngineStats s = ReadStats(*note);
  char line[64];
  note->Clear();
  // Repeated at each refresh, so that the overlay comes back above objects raised since the last
  // one.
  note->BringToFront();
  std::snprintf(line, sizeof line, "实体:%ld", s.objects);
  note->DrawText(0, 0, line);
  std::snprintf(line, sizeof line, "事件:%ld", s.actions);
  note->DrawText(0, 20, line);
  std::snprintf(line, sizeof line, "FPS :%0.1f", s.frameRate);
  note->DrawText(0, 40, line);
  note->Invalidate();
  return 0;
}

// Puts obj's centre (for a control, its body's) at (x, y); the parts linked
// to it follow.
void CentreAt(GameObject& obj, double x, double y) { obj.MoveBy(x - obj.GetX(), y - obj.GetY()); }

// Shows a panel centred on the screen and fades it in.
void PresentCentred(SceneObject& scene, GameObject& panel) {
  // The alpha goes to 0 before Show, so the panel is not drawn at full strength first. It also has
  // to precede StartFadeTo, which compares the current alpha with the target and refuses a fade in
  // the wrong direction.
  CentreAt(panel, scene.GetScreenWidth() / 2, scene.GetScreenHeight() / 2);
  panel.SetAlpha(0);
  panel.Show();
  panel.Invalidate();
  scene.StartFadeTo(&panel, 0.1, 1.0);
}

// A prompt box from the installed factory; without one (or when it fails)
// a bare canvas of that size stands for the box, with no buttons and no
// countdown.
bool MakePanel(SceneObject& scene, int width, int height, const EventRecord* okEvent,
               const EventRecord* cancelEvent, int seconds, PromptParts& out) {
  // The pointer is read once into a local, so removing the factory meanwhile cannot make it null
  // between test and call. The box is built into made and copied to out only when both box and
  // background exist; otherwise the bare canvas below is used.
  if (PromptFactory factory = GetPromptFactory()) {
    PromptParts made;
    if (factory(scene, width, height, okEvent, cancelEvent, seconds, made) && made.box && made.background) {
      out = made;
      return true;
    }
  }
  CanvasObject* canvas = scene.CreateCanvas(width, height, kTransparentKey);
  if (!canvas) return false;
  // Clears the button and countdown pointers, which PlaceMessageParts takes to mean that there is
  // nothing to place.
  out = PromptParts{};
  out.box = canvas;
  out.background = canvas;
  return true;
}

// Lays out the buttons and the countdown of a message panel whose canvas is
// height pixels high: the buttons on a line 20 pixels above its bottom.
void PlaceMessageParts(const PromptParts& parts, int height) {
  const CanvasObject& canvas = *parts.background;
  const double cx = canvas.GetX();
  // GetY is the centre, so half the height leads to the bottom edge. With the centre at 300 and a
  // height of 120 the bottom is at 360 and the buttons are centred at 340.
  const double by = canvas.GetY() + height / 2 - 20;
  GameObject* ok = parts.okButton;
  GameObject* cancel = parts.cancelButton;
  GameObject* countdown = parts.countdown;
  if (ok && cancel) {
    // Leaves 20 pixels between the buttons, 10 on each side of the centre line. With cx 400 and
    // buttons 60 wide, OK is centred at 360 and ends at 390, Cancel is centred at 440 and starts
    // at 410.
    CentreAt(*ok, cx - ok->GetWidth() * 0.5 - 10, by);
    CentreAt(*cancel, cx + cancel->GetWidth() * 0.5 + 10, by);
    // With both buttons present the countdown goes above their line: its bottom edge meets the top
    // edge of the OK button, and its centre is 10 pixels in from the canvas's right edge.
    if (countdown)
      CentreAt(*countdown, canvas.GetRight() - 10, ok->GetY() - ok->GetHeight() * 0.5 - countdown->GetHeight() * 0.5);
  } else if (ok) {
    CentreAt(*ok, cx, by);
    if (countdown) CentreAt(*countdown, canvas.GetRight() - 10, by);
  } else {
    // A lone Cancel button takes the place a lone OK button would.
    if (cancel) CentreAt(*cancel, cx, by);
    if (countdown) CentreAt(*countdown, cx + countdown->GetHeight() * 0.5, by);
  }
}

}  // namespace

// The panel is made first and sized afterwards, because the text can only be measured on a canvas
// that has its font. Returns the background canvas and not the box around it; the two are the same
// object only when the bare canvas stands in. Null means that no panel could be made.
GameObject* SceneObject::ShowMessage(const char* text, const EventRecord* okEvent, const EventRecord* cancelEvent,
                                     int seconds) {
  PromptParts parts;
  // 10 x 10 is only a starting size; the measured one replaces it below.
  if (!MakePanel(*this, 10, 10, okEvent, cancelEvent, seconds, parts)) return nullptr;
  CanvasObject* canvas = parts.background;
  // Engine variables 8, 9 and 10 supply the text colour, the panel's colour key and the colour of
  // the second border.
  canvas->SetTextColour(static_cast<uint32_t>(GetIntVar(8)), 1.0);
  canvas->SetFont(15, 400, kBoardFace);
  canvas->SetTextMargins(10, 10);
  const std::vector<std::string> lines = SplitLines(text);
  // Widens the panel in steps of 50 until it is at least as wide as high, or 500 wide. If the
  // lines take 280 at width 200, h is 350 and w becomes 250; if they then take 230, h is 300 and w
  // becomes 300; if they take 200 there, h is 270 and the loop stops. At 500 the height may still
  // exceed the width.
  int w = 200;
  int h = 70 + MeasureLines(*canvas, lines, w);
  while (w < h && w < 500) {
    w += 50;
    h = 70 + MeasureLines(*canvas, lines, w);
  }
  // The pixel image and the object's size are set separately and have to agree. Both come before
  // the drawing, which needs the final dimensions.
  canvas->ResizeImage(w, h);
  canvas->SetSize(w, h);
  canvas->SetColourKey(static_cast<uint32_t>(GetIntVar(9)));
  canvas->Clear();
  canvas->DrawBorder(0, 2);
  canvas->DrawBorder(static_cast<uint32_t>(GetIntVar(10)), 1);
  // Advances by the same measurement that gave h, including the height of empty lines, so the
  // drawn text takes up exactly the h - 70 pixels counted for it.
  int y = 10;
  for (const std::string& line : lines) {
    if (!line.empty()) canvas->DrawTextWrapped(line.c_str(), y);
    y += canvas->MeasureText(MeasuredLine(line), w);
  }
  // Has to follow the resizing, since the positions come from the canvas's final height and right
  // edge.
  PlaceMessageParts(parts, h);
  // The panel itself at the depth; its buttons and countdown stay above it.
  GameObject& box = *parts.box;
  // MoveDepth takes a difference, not a depth: a box at depth 5 is moved by 99995. Moving the box
  // rather than setting the canvas's depth takes the linked parts along.
  box.MoveDepth(100000.0 - box.GetDepth());
  PresentCentred(*this, box);
  return canvas;
}

// Shows a snapshot: the figures are read once and never refreshed, unlike those of
// ToggleSystemNote. The two null records and the -1 ask for a panel without buttons or countdown.
GameObject* SceneObject::ShowSystemDetail() {
  PromptParts parts;
  if (!MakePanel(*this, 300, 200, nullptr, nullptr, -1, parts)) return nullptr;
  CanvasObject* canvas = parts.background;
  canvas->SetColourKey(kBoardKey);
  canvas->Clear();
  canvas->DrawBorder(0, 1);
  canvas->SetTextColour(0xffffff, 1.0);
  canvas->SetFont(15, 400, kBoardFace);
  const EngineStats s = ReadStats(*this);
  char line[96];
  canvas->DrawText(100, 0, "<size=20>系统详情");
  std::snprintf(line, sizeof line, "实体:%d", static_cast<int>(s.objects));
  canvas->DrawText(10, 20, line);
  std::snprintf(line, sizeof line, "事件:%d", static_cast<int>(s.actions));
  canvas->DrawText(10, 40, line);
  std::snprintf(line, sizeof line, "内存申请:%ld Byte", static_cast<long>(MemoryPool::AllocatedBytes()));
  canvas->DrawText(10, 60, line);
  std::snprintf(line, sizeof line, "内存使用:%ld Byte", static_cast<long>(MemoryPool::UsedBytes()));
  canvas->DrawText(10, 80, line);
  std::snprintf(line, sizeof line, "FPS:%.1f 帧", s.frameRate);
  canvas->DrawText(10, 100, line);
  PresentCentred(*this, *parts.box);
  return canvas;
}

// The overlay is created at the first call and found by its name afterwards; turning it off hides
// it but keeps the object. A call with flag 0 also creates it when it does not exist yet.
void SceneObject::ToggleSystemNote(int flag) {
  auto* note = dynamic_cast<CanvasObject*>(FindObjectByName(kSystemNoteName));
  if (!note) {
    note = CreateCanvas(100, 100, kTransparentKey);
    if (!note) return;
    note->SetTopLayer();
    note->SetPosition(50, 50);
    note->SetName(kSystemNoteName);
    note->SetTextColour(255, 1.0);
    note->SetFont(15, 400, kBoardFace);
    note->Invalidate();
  }
  // Without this, each repeated call to show the overlay would add another refresh action. The
  // stop goes by object id, so it has to be posted before the new action, or it would hit that one
  // too.
  StopActionsOf(note->GetId());
  if (!flag) {
    note->Hide();
    note->Invalidate();
    return;
  }
  note->BringToFront();
  note->Show();
  note->Invalidate();
  Action* a = MakeAction(ActionKind::kCustom, note, kNoteRefreshMs, nullptr);
  if (!a) return;
  // Captures nothing and works on the target it is handed at each tick, so the action holds no
  // pointer to the note or to this scene.
  a->tick = [](Action&, GameObject* target, uint32_t) { return RefreshSystemNote(target); };
  Post(a);
}

// Uses one board again and again, found by its name. A null text shows the board with its previous
// drawing and size. Returns the id of the last action posted, which is the pending hide when there
// is one and otherwise the fade; 0 when the board cannot be created.
int64_t SceneObject::ShowSystemBoard(const char* text, int seconds) {
  auto* board = dynamic_cast<CanvasObject*>(FindSystemBoard());
  if (!board) {
    board = CreateCanvas(10, 10, kTransparentKey);
    if (!board) return 0;
    board->SetTopLayer();
    board->SetName(kSystemBoardName);
    board->SetTextColour(0, 1.0);
    board->SetFont(15, 400, kBoardFace);
    board->SetDraggable(1);
  }
  // A new showing replaces the fade and the pending hide of the last one.
  StopActionsOf(board->GetId());
  if (text) {
    TextStyle style{};
    board->GetTextStyle(style);
    // Estimates the width as half the font size per byte, which suits GBK text, where a full-width
    // character takes two bytes. At size 15, 20 bytes give 150 pixels; 100 bytes give 750, which
    // an 800-pixel screen cuts to 400, and the text wraps. The 64-bit arithmetic keeps the product
    // of a long text from overflowing before the cut.
    const uint64_t half = static_cast<uint64_t>(std::max(GetScreenWidth() / 2, 0));
    uint64_t w = static_cast<uint64_t>(std::strlen(text)) * static_cast<uint32_t>(style.size) / 2;
    if (w >= half) w = half;
    const int width = static_cast<int>(w);
    // The text is measured at its own width, and 20 is added to both dimensions afterwards, 10 for
    // each side.
    const int height = board->MeasureText(text, width) + 20;
    board->ResizeImage(width + 20, height);
    board->SetSize(width + 20, height);
    board->SetColourKey(kBoardKey);
    board->SetTextMargins(10, 10);
    board->Clear();
    board->DrawText(0, 10, text);
    board->DrawBorder(0, 2);
    board->DrawBorder(0xffffff, 1);
  }
  board->BringToFront();
  board->Show();
  // Done at each showing, so a board that was dragged away returns to the centre.
  board->SetPosition(GetScreenWidth() / 2, GetScreenHeight() / 2);
  // Must come before StartFadeTo, which reads the alpha to judge the direction of the fade.
  board->SetAlpha(0);
  board->Invalidate();
  int64_t last = StartFadeTo(board, 0.1, 1.0);
  // With seconds below 1 no hide is scheduled, and the board stays until HideSystemBoard or
  // another showing changes it.
  if (seconds >= 1) {
    EventRecord hide;
    MakeEvent(hide, board->GetId(), EV_HIDE);
    // Does the work of StartDelay by hand, because that posts the action before a target id could
    // be set on it. For 3 seconds the interval is 3000 ms, after which the end record sends
    // EV_HIDE to the board.
    if (Action* a = MakeAction(ActionKind::kDelay, nullptr, static_cast<uint32_t>(seconds) * 1000u, &hide)) {
      a->params.ms = a->interval;
      // Held by the board's id, so that hiding the board stops it.
      a->targetId = board->GetId();
      if (int64_t id = Post(a)) last = id;
    }
  }
  return last;
}

// The receiver and the message are configured through engine variables 16 and 17. While either is
// 0 nothing is sent and the result is 0.
int SceneObject::SendSystemEvent(intptr_t param1, intptr_t param2) {
  const int target = GetIntVar(16);
  const int message = GetIntVar(17);
  if (target == 0 || message == 0) return 0;
  EventRecord r;
  return SendEvent(MakeEvent(r, target, message, param1, param2));
}

// Stops the actions first, so that neither a running fade nor a pending hide works on the hidden
// board. The board itself is kept for the next ShowSystemBoard.
void SceneObject::HideSystemBoard() {
  GameObject* board = FindSystemBoard();
  if (!board) return;
  StopActionsOf(board->GetId());
  board->Hide();
  board->Invalidate();
}

GameObject* SceneObject::FindSystemBoard() const { return FindObjectByName(kSystemBoardName); }

// ---------------------------------------------------------------------------
// Screen, clock and variables.

int SceneObject::GetScreenWidth() const {
  PaintModuleBase* p = Paint();
  return p ? p->GetWidth() : 0;
}

int SceneObject::GetScreenHeight() const {
  PaintModuleBase* p = Paint();
  return p ? p->GetHeight() : 0;
}

uint32_t SceneObject::GetTime() const { return GetCore() ? GetCore()->GetTime() : 0; }

void SceneObject::SetIntVar(int id, int value) {
  if (GetCore()) GetCore()->SetIntVar(id, value);
}

// Returns -2 without a core, so that this case differs from a variable holding 0.
int SceneObject::GetIntVar(int id) const { return GetCore() ? GetCore()->GetIntVar(id) : -2; }

void SceneObject::SetStringVar(int id, const char* text) {
  if (GetCore() && text) GetCore()->SetStringVar(id, text);
}

const char* SceneObject::GetStringVar(int id) const { return GetCore() ? GetCore()->GetStringVar(id) : nullptr; }

void SceneObject::GetViewRect(IntRect& out) const {
  if (ObjectModule* m = GetObjectModule()) m->GetViewRect(out); else out = IntRect{};
}

// ---------------------------------------------------------------------------
// Resources and images.

uint32_t SceneObject::AddResourceFile(const char* path, const char* alias) {
  ResourceModuleBase* r = Resources();
  if (!r || !path) return 0;
  // A null alias becomes an empty view, because building a string_view from a null pointer is
  // undefined. Only the first of the key's three hashes is returned, so the result does not
  // identify the resource as fully as the key does.
  return r->AddFile(path, alias ? std::string_view(alias) : std::string_view()).rs;
}

// The resource module answers a folder scan or a pack opening with the number
// of entries it visited, which the core's send would report as a failure
// (only its "done" code counts as success there): ask the module itself, so
// that an opened pack is reported as opened and a missing one as 0.
int SceneObject::CountResources(int message, intptr_t param, intptr_t extra) {
  EngineModule* m = GetResourceModule();
  if (!m) return 0;
  const int count = m->OnMessage(message, param, extra);
  return count > 0 ? count : 0;
}

int SceneObject::AddResourceDir(const char* directory) {
  if (!directory) return 0;
  // The path travels as a bare pointer inside an integer. That works because CountResources calls
  // the module directly; a queued message could be handled after the caller's string is gone.
  return CountResources(kResourceScanDir, reinterpret_cast<intptr_t>(directory), 0);
}

int SceneObject::OpenResourcePack(const char* path) {
  if (!path) return 0;
  return CountResources(kResourceOpenPack, reinterpret_cast<intptr_t>(path), 0);
}

int SceneObject::OpenResourcePackById(const void* image, size_t size) {
  if (!image) return 0;
  return CountResources(kResourceOpenImage, reinterpret_cast<intptr_t>(image), static_cast<intptr_t>(size));
}

// Always writes out, leaving it empty when there is no image. A frame beyond the end is logged but
// still answered, since the paint module takes it modulo the frame count: frame 7 of a 5-frame
// image gives frame 2.
ImageInfo& SceneObject::FindImage(ImageInfo& out, const char* name, int frame) {
  const char* shown = name ? name : "";
  ImageInfo info;
  if (PaintModuleBase* p = Paint(); p && name) p->GetImageInfo(info, name, frame);
  if (!info.frame) {
    WriteRunLog("res \"%s\" does not exists!", shown);
    out = ImageInfo{};
    return out;
  }
  if (frame < 0 || frame >= static_cast<int>(info.frame->frameCount))
    WriteRunLog("res \"%s\" invalid frame(%d)!", shown, frame);
  out = info;
  return out;
}

void SceneObject::UnloadImage(const char* name, int closeFile) {
  PaintModuleBase* p = Paint();
  if (!p || !name) return;
  if (closeFile) {
    ImageInfo info;
    // The resource key is only known through the image, so it has to be fetched before the image
    // is forgotten. This may load the image for a moment; the UnloadImage at the end drops it
    // again.
    p->GetImageInfo(info, name, 0);
    if (ResourceModuleBase* r = Resources(); r && info.key != ResourceKey{}) r->Remove(info.key);
  }
  p->UnloadImage(name);
}

// Returns 1 only when the image was found, encoded and saved. A null name is caught by FindImage,
// which leaves the frame null, so the code after that test can use name.
int SceneObject::SaveImageAsPps(const char* name, const char* path) {
  if (!path) return 0;
  if (std::strlen(path) > kMaxPpsPath) {
    WriteRunLog("pps path too long (%zu bytes): \"%.64s...\"", std::strlen(path), path);
    return 0;
  }
  ImageInfo info;
  FindImage(info, name, 0);
  if (!info.frame) return 0;
  PpsEncodeFunction encode = GetPpsEncoder();
  PpsSaveFunction save = GetPpsSaver();
  if (!encode || !save) return 0;
  static const uint8_t kColourBlock[32] = {};
  const std::vector<uint8_t> block = encode(*info.frame, kColourBlock, 6);
  // An empty block is how the encoder reports failure, and nothing is written then.
  if (block.empty()) {
    WriteRunLog("res \"%s\" cannot be encoded as pps", name);
    return 0;
  }
  return save(block.data(), block.size(), path) ? 1 : 0;
}

const uint8_t* SceneObject::GetResourceData(const char* name) {
  ResourceModuleBase* r = Resources();
  if (!r || !name) return nullptr;
  // The name is hashed as it stands, so it must be the full key text with its extension, such as
  // "x.imge" and not "x".
  const ResourceKey key = MakeResourceKey(name);
  return r->Exists(key) ? r->GetData(key) : nullptr;
}

// ---------------------------------------------------------------------------
// Background painting.

void SceneObject::PaintDrawImage(const ImageInfo& info, int x, int y, int width, int height, double angle) {
  PaintModuleBase* p = Paint();
  if (!p) return;
  // Each dimension is replaced by itself: width 0 with height 50 paints a strip as wide as the
  // whole drawing.
  if (width < 1) width = p->GetWidth();
  if (height < 1) height = p->GetHeight();
  p->DrawToBackground(&info, x, y, width, height, angle);
}

void SceneObject::PaintTileImage(const ImageInfo& info, int width, int height) {
  if (PaintModuleBase* p = Paint()) p->TileBackground(&info, width, height);
}

void SceneObject::PaintClear(uint32_t colour) {
  if (PaintModuleBase* p = Paint()) p->Clear(colour);
}

void SceneObject::RepaintAll() {
  if (ObjectModule* m = GetObjectModule()) m->RepaintAll();
}

GameObject* SceneObject::CreateObject() {
  ObjectModule* m = GetObjectModule();
  return m ? m->NewObject(this) : nullptr;
}

// An image that is missing or not named does not stop the creation: the sprite is registered with
// an empty image reference. Null is returned only when there is no object module. The module owns
// the sprite from AddObject on, so the caller must not delete it.
SpriteObject* SceneObject::CreateSprite(const char* imageName) {
  ObjectModule* m = GetObjectModule();
  if (!m) return nullptr;
  auto* sprite = new SpriteObject();
  ImageInfo info;
  if (PaintModuleBase* p = Paint(); p && imageName) p->GetImageInfo(info, imageName, 0);
  sprite->SetImage(info, 1);
  m->AddObject(sprite, this);
  return sprite;
}

CanvasObject* SceneObject::CreateCanvas(int width, int height, uint32_t colourKey) {
  ObjectModule* m = GetObjectModule();
  if (!m) return nullptr;
  auto* canvas = new CanvasObject();
  // The pixels are made before the canvas is registered, so the module never sees it without its
  // size.
  canvas->Create(width, height, colourKey);
  m->AddObject(canvas, this);
  return canvas;
}

// Makes a soft shadow from the object's alpha: the values are copied into a canvas one pixel
// larger on each side, blurred, and the canvas is linked to the object as a child. Returns null
// when there is no object, image or module.
CanvasObject* SceneObject::CreateGlow(GameObject* obj) {
  if (!obj) return nullptr;
  ImageHandle* image = obj->GetImage();
  if (!image) return nullptr;
  const int w = std::max(image->GetWidth(), 0);
  const int h = std::max(image->GetHeight(), 0);
  const int W = w + 2, H = h + 2;
  CanvasObject* shadow = CreateCanvas(W, H, kTransparentKey);
  if (!shadow) return nullptr;
  // Places the canvas by its centre. For an object at left 100 and width 20 the centre is 112, and
  // the 22-pixel canvas starts at 101. Image column 0 lies in canvas column 1, so it lands at 102:
  // the shadow is shifted 2 pixels right, and likewise 2 down.
  shadow->SetPosition(obj->GetLeft() + w / 2 + 2, obj->GetTop() + h / 2 + 2);
  // A hair less than the object's own depth, which keeps the two next to each other in drawing
  // order.
  shadow->SetDepth(obj->GetDepth() - 0.0000001);
  if (obj->IsVisible()) shadow->Show();
  obj->AddChild(shadow, 0x1bc0eb);
  uint32_t* pixels = shadow->GetPixels();
  // The copy at the end writes W x H pixels, so a canvas that did not get exactly that size is
  // returned undrawn.
  if (!pixels || shadow->PixelWidth() != W || shadow->PixelHeight() != H) return shadow;  // too large

  const size_t cells = static_cast<size_t>(W) * static_cast<size_t>(H);
  std::vector<uint32_t> mask(cells, 0);
  // Fills the top byte only and leaves the colour bytes 0, which makes the shadow black with the
  // image's opacity. The offset of 1 in both directions leaves an empty rim for the blur to spread
  // into.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      mask[static_cast<size_t>(y + 1) * W + (x + 1)] = static_cast<uint32_t>(image->GetPixelAlpha(x, y) & 0xff) << 24;
  // A 3 x 3 box blur of each byte through a summed-area table.
  std::vector<uint32_t> sums(cells);
  std::vector<uint32_t> out(cells, 0);
  // Reads 0 left of and above the canvas, so the window formula below needs no special case for
  // the first row and column.
  auto at = [&](int x, int y) -> uint32_t {
    return x < 0 || y < 0 ? 0 : sums[static_cast<size_t>(y) * W + x];
  };
  // Each pass blurs one byte of the pixels and rebuilds sums from scratch for it.
  for (int shift = 0; shift < 32; shift += 8) {
    for (int y = 0; y < H; ++y) {
      uint32_t row = 0;
      for (int x = 0; x < W; ++x) {
        row += (mask[static_cast<size_t>(y) * W + x] >> shift) & 0xff;
        // Each cell holds the total of the rectangle from the top-left corner down to itself: the
        // running sum of this row plus the total above. A total that wraps around 32 bits does no
        // harm, because the differences taken below are small and come out right in unsigned
        // arithmetic.
        sums[static_cast<size_t>(y) * W + x] = row + (y > 0 ? sums[static_cast<size_t>(y - 1) * W + x] : 0);
      }
    }
    for (int y = 0; y < H; ++y) {
      // The window is cut at the canvas's edges and the sum divided by the cells really in it. For
      // a 1 x 1 opaque image on its 3 x 3 canvas, the centre gets 255 / 9 = 28, an edge cell 255 /
      // 6 = 42 and a corner 255 / 4 = 63.
      const int y0 = std::max(y - 1, 0), y1 = std::min(y + 1, H - 1);
      for (int x = 0; x < W; ++x) {
        const int x0 = std::max(x - 1, 0), x1 = std::min(x + 1, W - 1);
        // Takes off the parts left of and above the window and adds back the corner that was taken
        // off twice. For x = 3, y = 3 inside the canvas this is at(4,4) - at(1,4) - at(4,1) +
        // at(1,1).
        const uint32_t sum = at(x1, y1) - at(x0 - 1, y1) - at(x1, y0 - 1) + at(x0 - 1, y0 - 1);
        const uint32_t count = static_cast<uint32_t>((y1 - y0 + 1) * (x1 - x0 + 1));
        // An average of bytes is at most 255, so it stays within its own byte and can be combined
        // with the other passes.
        out[static_cast<size_t>(y) * W + x] |= (sum / count) << shift;
      }
    }
  }
  std::memcpy(pixels, out.data(), cells * sizeof(uint32_t));
  shadow->Invalidate();
  return shadow;
}

GameObject* SceneObject::FindObjectByName(const char* name) const {
  ObjectModule* m = GetObjectModule();
  return m ? m->FindByName(name) : nullptr;
}

GameObject* SceneObject::FindObject(int32_t id) const {
  ObjectModule* m = GetObjectModule();
  return m ? m->FindById(id) : nullptr;
}

// Deferred, the object disappears from view now and is destroyed by a queued action. Otherwise the
// removal is sent at once and obj may already be deleted on return, so the caller must not use the
// pointer again.
void SceneObject::DestroyObject(GameObject* obj, int deferred) {
  if (!obj) return;
  if (deferred) {
    obj->Hide();
    obj->Invalidate();
    StartDestroy(obj);
    return;
  }
  if (GetCore()) GetCore()->SendMessage(MODULE_OBJECT, OM_REMOVE_OBJECT, obj->GetId(), 0);
}

// ---------------------------------------------------------------------------
// Sound.

intptr_t SceneObject::PlaySound(const char* path, int plays, const EventRecord* completion) {
  MusicModuleBase* m = Music();
  return m && path ? m->PlayByName(path, plays, completion) : 0;
}

void SceneObject::StopSound(intptr_t channel) {
  if (MusicModuleBase* m = Music()) m->Stop(channel);
}

void SceneObject::ResumeSound(intptr_t channel, int restart) {
  if (MusicModuleBase* m = Music()) m->Resume(channel, restart != 0);
}

void SceneObject::PauseSound(intptr_t channel) {
  if (MusicModuleBase* m = Music()) m->Pause(channel);
}

void SceneObject::UnloadSound(const char* path) {
  if (MusicModuleBase* m = Music(); m && path) m->UnloadByName(path);
}

void SceneObject::StopAllSounds() {
  if (MusicModuleBase* m = Music()) m->StopAll();
}

// Sets the music module's muted flag, so a nonzero value turns the sound off rather than on.
void SceneObject::SetMusicOption(int flag) {
  if (MusicModuleBase* m = Music()) m->SetMuted(flag);
}

void SceneObject::AddListenerHandler(int32_t trigger, const EventRecord& record) {
  if (InputModuleBase* in = Input()) in->AddListenerHandler(trigger, record);
}

void SceneObject::RemoveListenerHandlers(int32_t trigger) {
  if (InputModuleBase* in = Input()) in->RemoveListenerHandlers(trigger);
}

int32_t SceneObject::SetInputListener(int32_t objectId) {
  InputModuleBase* in = Input();
  return in ? in->SetListener(objectId) : 0;
}

// Sets the object that captures input, whatever the name suggests.
void SceneObject::SetInputOption(int32_t objectId) {
  if (InputModuleBase* in = Input()) in->SetCapture(objectId);
}

void SceneObject::RefreshHover() {
  if (InputModuleBase* in = Input()) in->RefreshHover();
}

int SceneObject::SetCursor(plat::CursorHandle cursor) {
  InputModuleBase* in = Input();
  return in ? in->SetCursor(cursor) : 0;
}

int SceneObject::SetCursorFromFile(const std::string& path) {
  InputModuleBase* in = Input();
  return in ? in->SetCursor(plat::Cursors().FromFile(path)) : 0;
}

void SceneObject::ShowSystemCursor(int show) {
  if (InputModuleBase* in = Input()) in->ShowSystemCursor(show);
}

// The three calls ending in 2 forward to those without it and share their state, so handlers added
// through one form are removed through the other as well.
void SceneObject::AddListenerHandler2(int32_t trigger, const EventRecord& record) {
  AddListenerHandler(trigger, record);
}

void SceneObject::RemoveListenerHandlers2(int32_t trigger) { RemoveListenerHandlers(trigger); }

int32_t SceneObject::SetInputListener2(int32_t objectId) { return SetInputListener(objectId); }

int32_t SceneObject::SetFocus(int32_t objectId) {
  InputModuleBase* in = Input();
  return in ? in->SetFocus(objectId) : 0;
}

InputData& SceneObject::GetInputData(InputData& out) const {
  if (InputModuleBase* in = Input()) in->GetInputData(out); else out = InputData{};
  return out;
}

namespace {
// A new group id, posted to the module with message (OM_BEGIN_GROUP or
// OM_NEXT_GROUP); 0 without a module.
int64_t OpenGroup(ObjectModule* m, int message) {
  // The id is available at once, but the group opens only when the module handles the message. An
  // id of 0 stands for failure and is never posted.
  int64_t id = m ? m->NewGroup() : 0;
  if (id) m->PostMessage(MODULE_OBJECT, message, static_cast<intptr_t>(id), 0);
  return id;
}
}  // namespace

int64_t SceneObject::BeginGroup() { return OpenGroup(GetObjectModule(), OM_BEGIN_GROUP); }

int64_t SceneObject::NextGroup() { return OpenGroup(GetObjectModule(), OM_NEXT_GROUP); }

void SceneObject::EndGroup() {
  if (ObjectModule* m = GetObjectModule()) m->PostMessage(MODULE_OBJECT, OM_END_GROUP, 0, 0);
}

// Takes a group id from BeginGroup or NextGroup, not the id of a single action, which goes to
// StopAction. An id of 0 is ignored, so the result of a failed BeginGroup can be passed on.
void SceneObject::RemoveAction(int64_t groupId) {
  if (ObjectModule* m = GetObjectModule(); m && groupId)
    m->PostMessage(MODULE_OBJECT, OM_REMOVE_GROUP, static_cast<intptr_t>(groupId), 0);
}

// Queued, and by id rather than pointer, so the object may be gone by the time the message is
// handled. Post it before any new action for the same object that is meant to run.
void SceneObject::StopActionsOf(int32_t objectId) {
  if (ObjectModule* m = GetObjectModule()) m->PostMessage(MODULE_OBJECT, OM_STOP_ACTIONS_OF, objectId, 0);
}

void SceneObject::StopAction(int64_t actionId) {
  if (ObjectModule* m = GetObjectModule())
    m->PostMessage(MODULE_OBJECT, OM_STOP_ACTION, static_cast<int32_t>(actionId), 0);
}

// The shared first half of the Start functions. Nothing runs until the returned record goes
// through Post. The target is kept as an id and the end record is copied, so the caller's record
// may be a local. Null comes back without a module or when a kind that needs a target has none
// attached.
Action* SceneObject::MakeAction(ActionKind kind, GameObject* target, uint32_t interval, const EventRecord* end) {
  ObjectModule* m = GetObjectModule();
  if (!m) return nullptr;
  if (ActionKindNeedsTarget(kind) && (!target || !target->IsAttached())) return nullptr;
  Action* a = m->NewAction();
  if (!a) return nullptr;
  a->kind = kind;
  a->targetId = target ? target->GetId() : 0;
  a->interval = interval;
  if (end) a->end = *end;
  return a;
}

// Accepts null and answers 0, which lets StartDestroy pass on the result of MakeAction untested.
int64_t SceneObject::Post(Action* action) {
  ObjectModule* m = GetObjectModule();
  return m ? m->PostAction(action) : 0;
}

namespace {
uint32_t AtLeastMin(uint32_t interval) { return std::max(interval, kMinActionInterval); }
// Drops the sign and the fraction: -3.7 gives 3 and 0.5 gives 0.
double AbsTrunc(double v) { return std::fabs(std::trunc(v)); }
}  // namespace

int64_t SceneObject::StartAlphaPulse(GameObject* target, double step, int count, uint32_t interval, double high,
                                     double low, const EventRecord* end) {
  Action* a = MakeAction(ActionKind::kAlphaPulse, target, AtLeastMin(interval), end);
  if (!a) return 0;
  a->params.step = step;
  a->params.high = high;
  a->params.low = low;
  a->params.count = count;
  return Post(a);
}

int64_t SceneObject::StartRotateTo(GameObject* target, double step, double targetAngle, uint32_t interval,
                                   const EventRecord* end) {
  Action* a = MakeAction(ActionKind::kRotateTo, target, AtLeastMin(interval), end);
  if (!a) return 0;
  a->params.step = step;
  a->params.target = targetAngle;
  return Post(a);
}

int64_t SceneObject::StartFadeTo(GameObject* target, double step, double targetAlpha, uint32_t interval,
                                 const EventRecord* end) {
  if (!target || step == 0) return 0;
  double alpha = target->GetAlpha();
  // Refuses a step that leads away from the target, as well as the zero step above, since the fade
  // would never arrive: from alpha 1.0 to 0 a step of 0.1 returns 0. Nothing is posted then, so
  // the end event is not sent either. An alpha already at the target passes. The alpha is the one
  // at the time of the call.
  if ((step < 0 && alpha < targetAlpha) || (step > 0 && alpha > targetAlpha)) return 0;
  Action* a = MakeAction(ActionKind::kFadeTo, target, AtLeastMin(interval), end);
  if (!a) return 0;
  a->params.step = step;
  a->params.target = targetAlpha;
  return Post(a);
}

int64_t SceneObject::StartShowHide(GameObject* target, int show, const EventRecord* end) {
  Action* a = MakeAction(ActionKind::kShowHide, target, kMinActionInterval, end);
  if (!a) return 0;
  a->params.show = show;
  return Post(a);
}

int64_t SceneObject::StartMoveTo(GameObject* target, int x, int y, double speed, double acceleration,
                                 double maxSpeed, const EventRecord* end) {
  Action* a = MakeAction(ActionKind::kMoveTo, target, kMinActionInterval, end);
  if (!a) return 0;
  a->params.speed = AbsTrunc(speed);
  a->params.acceleration = AbsTrunc(acceleration);
  a->params.maxSpeed = AbsTrunc(maxSpeed);
  // A maximum of 0 means practically no limit. The fraction is already gone here, so a maximum of
  // 0.5 counts as 0 too.
  if (a->params.maxSpeed == 0) a->params.maxSpeed = 99999999.0;
  a->params.x = x;
  a->params.y = y;
  return Post(a);
}

int64_t SceneObject::StartDelay(uint32_t ms, const EventRecord* end) {
  Action* a = MakeAction(ActionKind::kDelay, nullptr, ms, end);
  if (!a) return 0;
  a->params.ms = ms;
  return Post(a);
}

int64_t SceneObject::StartTimeout(uint32_t ms, const EventRecord* end) {
  Action* a = MakeAction(ActionKind::kTimeout, nullptr, 0, end);
  if (!a) return 0;
  // Records the time of the call, which StartDelay does not, so that time spent waiting in the
  // queue can count towards ms.
  a->params.createdAt = GetTime();
  a->params.ms = ms;
  return Post(a);
}

int64_t SceneObject::StartRepeatEvent(uint32_t interval, int count, const EventRecord* record) {
  // The receiver has to exist at the time of the call, and an interval of 0 is refused. The record
  // is copied below, so the caller need not keep it.
  if (!record || interval == 0 || !FindObject(record->targetId)) return 0;
  Action* a = MakeAction(ActionKind::kRepeatEvent, nullptr, interval, nullptr);
  if (!a) return 0;
  // Held by id: stopping the actions of the receiver stops this one too.
  a->targetId = record->targetId;
  a->params.ms = interval;
  a->params.count = count;
  a->params.sent = 0;
  a->params.record = *record;
  return Post(a);
}

int64_t SceneObject::StartFrameAnimation(GameObject* sprite, int mode, int value, int startFrame,
                                         uint32_t interval, const EventRecord* end) {
  // Mode 2 is refused outright. Modes 0 and 1 replace the caller's interval with the minimum one,
  // and other modes use it as given.
  if (mode == 2) return 0;
  if (!sprite) return 0;
  ImageHandle* image = sprite->GetImage();
  uint32_t limit = 0;
  bool hasLimit = false;
  if (mode == 0 || mode == 1) {
    // value counts whole loops (mode 0) or frames (mode 1); -1 runs for ever.
    interval = kMinActionInterval;
    // A separate flag is needed because 0 is also a possible limit: with -1 the limit stays 0 but
    // must not end the animation.
    hasLimit = value != -1;
    if (hasLimit && image) {
      const int current = image->GetCurrentFrame();
      // Turns the count into a duration. In mode 0, 3 loops of an image lasting 800 give 2400; in
      // mode 1, 3 frames from current frame 2 give the time between frames 2 and 5.
      limit = mode == 0 ? image->GetTotalDuration() * static_cast<uint32_t>(value)
                        : ImageDurationBetween(*image, current, current + value);
    }
  }
  Action* a = MakeAction(ActionKind::kFrameAnimation, sprite, interval, end);
  if (!a) return 0;
  a->params.mode = mode;
  a->params.value = value;
  a->params.startFrame = startFrame;
  a->params.limit = limit;
  a->params.hasLimit = hasLimit;
  return Post(a);
}

int64_t SceneObject::StartPlaySound(const char* name, int plays, const EventRecord* completion) {
  if (!name || std::strlen(name) > kMaxSoundName) return 0;
  Action* a = MakeAction(ActionKind::kPlaySound, nullptr, 0, nullptr);
  if (!a) return 0;
  a->params.name = name;
  a->params.plays = plays;
  // Kept in the parameters and not as the action's end record, because it belongs to the end of
  // the sound and not to the end of the action that starts it.
  if (completion) a->params.record = *completion;
  return Post(a);
}

int64_t SceneObject::StartDestroy(GameObject* target, const EventRecord* end) {
  return Post(MakeAction(ActionKind::kDestroy, target, kMinActionInterval, end));
}

int64_t SceneObject::StartResizeTo(GameObject* target, int width, int height, int targetWidth, int targetHeight,
                                   int stepWidth, int stepHeight, const EventRecord* end) {
  Action* a = MakeAction(ActionKind::kResizeTo, target, kMinActionInterval, end);
  if (!a) return 0;
  a->params.width = width;
  a->params.height = height;
  a->params.targetWidth = targetWidth;
  a->params.targetHeight = targetHeight;
  a->params.stepWidth = stepWidth;
  a->params.stepHeight = stepHeight;
  return Post(a);
}

int64_t SceneObject::StartFlip(GameObject* target, int step, int endAngle, const ImageInfo& otherImage,
                               uint32_t interval, const EventRecord* end) {
  Action* a = MakeAction(ActionKind::kFlip, target, AtLeastMin(interval), end);
  if (!a) return 0;
  a->params.flipStep = step;
  a->params.endAngle = endAngle;
  a->params.side = 0;
  // Only the reference is stored, so the image must stay loaded until the flip is over; unloading
  // it makes the reference invalid.
  a->params.otherImage = otherImage;
  // The width at the time of the call, cut to whole pixels: 64.9 is kept as 64.
  a->params.width0 = static_cast<int32_t>(target->GetWidth());
  a->params.angle = 0;
  return Post(a);
}

int64_t SceneObject::StartSignal(SignalFunction function, const void* payload, size_t length) {
  // A null payload is accepted only with length 0, and anything above kMaxSignalPayload is refused
  // rather than cut.
  if (!function || length > kMaxSignalPayload || (length && !payload)) return 0;
  Action* a = MakeAction(ActionKind::kSignal, nullptr, kMinActionInterval, nullptr);
  if (!a) return 0;
  a->params.function = function;
  // Copies the bytes, so the caller's buffer may go away after the call. The length is not stored,
  // so function has to know the layout of what it receives.
  if (length) std::memcpy(a->params.payload, payload, length);
  return Post(a);
}
