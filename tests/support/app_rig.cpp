/*
 * Runs the whole game inside the test process, against a hall and a table server it starts itself,
 * and plays it through SDL events. Start builds the home folder, environment, clock, peers and
 * application in that order; Stop takes them down from the application outwards. Program time
 * moves only through Step, which runs the queue after each slice, while WaitUntil also spends real
 * time so that the peers can answer. Input helpers push an event and then step. Lookups start from
 * the application on each call and give null when a link is absent.
 */
#include "tests/support/app_rig.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "engine/core/drop_log.h"
#include "engine/core/object_module.h"
#include "engine/media/input_module.h"
#include "engine/media/paint_module.h"
#include "engine/widgets/rich_text_view.h"
#include "engine/widgets/widget_factories.h"
#include "frame/replay_player.h"
#include "game/game_app.h"
#include "game/main_frame.h"
#include "game/mj_game.h"
#include "net/request_channel.h"
#include "panels/chat_box.h"
#include "panels/input_bar.h"
#include "panels/sub_system.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/message_queue.h"
#include "platform/sdl_window.h"
#include "platform/text.h"
#include "platform/ui_loop.h"
#include "tests/support/test_env.h"
#include "tools/tableserver/ts_key_file.h"

namespace apprig {
namespace {

// The environment the rig sets for the program, restored by Stop.
constexpr const char* kScreenSizeVariable = "VONU_SCREEN_SIZE";
// Restore clears these so that no value reaches the next rig in the process. Unlike VONU_HOME,
// their earlier values are not kept.
constexpr const char* kHallVariables[] = {"VONU_HALL_ROOT", "VONU_HALL_KEY_FILE", "VONU_HALL_RUNTIME_DIR"};
// Frame slices Start lets pass once the table is entered, so that the first
// layout and paint have run.
constexpr int kSettleFrames = 10;
// Text input events carry at most this many bytes of UTF-8.
constexpr size_t kTextEventBytes = sizeof(SDL_TextInputEvent::text) - 1;

// While a request waits for its reply the window system is answered and the
// wait box stays up, as in the program.
void WaitPump() {
  if (GameFrameApp* app = GameFrameApp::Current()) app->PresentWaitBox();
  // This leaves posted messages and timers in the queue, so their handlers do not run in the
  // middle of the request.
  plat::PumpWindowSystem(10);
}

uint8_t SdlButton(Button b) {
  switch (b) {
    case Button::kRight: return SDL_BUTTON_RIGHT;
    case Button::kMiddle: return SDL_BUTTON_MIDDLE;
    default: return SDL_BUTTON_LEFT;
  }
}

// A key that is no modifier gives KMOD_NONE, so KeyDown and KeyUp can apply the result to any key
// without changing the modifier state.
SDL_Keymod ModifierOf(SDL_Keycode key) {
  switch (key) {
    case SDLK_LCTRL: return KMOD_LCTRL;
    case SDLK_RCTRL: return KMOD_RCTRL;
    case SDLK_LSHIFT: return KMOD_LSHIFT;
    case SDLK_RSHIFT: return KMOD_RSHIFT;
    case SDLK_LALT: return KMOD_LALT;
    case SDLK_RALT: return KMOD_RALT;
    default: return KMOD_NONE;
  }
}

// The byte length of the UTF-8 character that starts with c.
size_t Utf8Length(unsigned char c) {
  // Tested from the highest lead byte down: 0xE9 gives 3. A stray continuation byte counts as one,
  // so a walk over malformed text still moves on.
  if (c >= 0xF0) return 4;
  if (c >= 0xE0) return 3;
  if (c >= 0xC0) return 2;
  return 1;
}

}  // namespace

PLAYER_RECORD Player(int32_t userId, int32_t chair, const std::string& nicknameUtf8, int32_t silver, int32_t table,
                     int32_t characterId) {
  PLAYER_RECORD r = testhall::MakePlayer(userId, chair, Gbk(nicknameUtf8), table, 0, silver);
  r.characterId = characterId;
  return r;
}

std::string Gbk(const std::string& utf8) { return plat::Utf8ToGbk(utf8); }
std::string Utf8(const std::string& gbk) { return plat::GbkToUtf8(gbk); }

// Copies the bytes because the offset need not be aligned. When fewer than four bytes remain the
// result is 0, which a caller cannot tell from a stored zero: in a body of 10, offset 6 is read
// and offset 7 gives 0.
int32_t WordAt(const tsv::Bytes& body, size_t offset) {
  if (offset + 4 > body.size()) return 0;
  int32_t v = 0;
  std::memcpy(&v, body.data() + offset, 4);
  return v;
}

// A size of 0 means up to the end of the body, and a longer field is cut there: offset 16 and size
// 32 in a body of 20 read 4 bytes.
std::string TextAt(const tsv::Bytes& body, size_t offset, size_t size) {
  if (offset >= body.size()) return {};
  size_t n = body.size() - offset;
  if (size != 0 && size < n) n = size;
  return plat::FieldText(body.data() + offset, n);
}

std::string PaneText(const RichTextView& pane) {
  std::string text;
  for (const TextNode* n = pane.GetHead(); n; n = n->next) {
    if (n->flags & TN_LINE_BREAK) {
      text += '\n';
    } else if (n->flags & TN_DOUBLE_BYTE) {
      // The first GBK byte sits in the low half of the code: 0xE9C2 is written as C2 E9. Nodes
      // with none of the three flags add nothing.
      text += static_cast<char>(n->code & 0xFF);
      text += static_cast<char>((n->code >> 8) & 0xFF);
    } else if (n->flags & TN_SINGLE_BYTE) {
      text += static_cast<char>(n->code & 0xFF);
    }
  }
  return text;
}

// Finds the first occurrence of the text and returns one box around all its nodes, so a match that
// wraps covers both lines. Line breaks are left out of the searched text, so a match may run
// across one. Empty or absent text gives an empty rectangle.
IntRect TextRect(const RichTextView& pane, const std::string& gbk) {
  // The pane's characters in order, with the node each byte came from.
  std::string text;
  // One entry for each byte of text, two for a double-byte node, so that an index found in text is
  // valid here as well.
  std::vector<const TextNode*> owner;
  for (const TextNode* n = pane.GetHead(); n; n = n->next) {
    if (n->flags & TN_DOUBLE_BYTE) {
      text += static_cast<char>(n->code & 0xFF);
      text += static_cast<char>((n->code >> 8) & 0xFF);
      owner.insert(owner.end(), 2, n);
    } else if (n->flags & TN_SINGLE_BYTE) {
      text += static_cast<char>(n->code & 0xFF);
      owner.push_back(n);
    }
  }
  const size_t at = gbk.empty() ? std::string::npos : text.find(gbk);
  if (at == std::string::npos) return {};
  // Starts inside out, so the first node sets all four edges.
  IntRect r{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (size_t i = at; i < at + gbk.size(); ++i) {
    const TextNode* n = owner[i];
    r.left = std::min(r.left, n->x);
    r.top = std::min(r.top, n->y);
    r.right = std::max(r.right, n->x + n->width);
    r.bottom = std::max(r.bottom, n->Bottom());
  }
  const IntRect view = pane.GetTextRect();
  // Node positions count from the start of the content. With the view at 100 and a scroll of 20, a
  // node at 50 is shown at 130.
  const int dx = view.left - pane.GetScrollX(), dy = view.top - pane.GetScrollY();
  return IntRect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// Compares the three low bytes one by one and ignores the top one. The tolerance is inclusive:
// 0x102030 and 0x122030 are near at 2 but not at 1.
bool Near(uint32_t a, uint32_t b, int tolerance) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (d < -tolerance || d > tolerance) return false;
  }
  return true;
}

AppRig::AppRig(RigOptions options) : options_(std::move(options)) {}

AppRig::~AppRig() { Stop(); }

// ---------------------------------------------------------------- life

void AppRig::MakeHome() {
  const char* old = std::getenv("VONU_HOME");
  hadHome_ = old != nullptr;
  // Copied before setenv, which may invalidate the pointer from getenv. hadHome_ keeps an unset
  // variable apart from one set to nothing.
  savedHome_ = old ? old : "";
  home_ = testenv::MakeTempDir("rig-home");
  setenv("VONU_HOME", home_.c_str(), 1);
  plat::ResetProgramDirForTest();
  // The program folder holds no skin: the program reads the build's
  // generated skin beside itself, where the test process finds it too.
  plat::IniFile ini;
  ini.SetString("Test", "TraceViewEvents", options_.traceViewEvents ? "1" : "0");
  ini.SetString("Test", "IsMatch", options_.room == RoomKind::kMatch ? "1" : "0");
  for (const IniKey& k : options_.gameIni) ini.SetString(k.section, k.key, k.value);
  ASSERT_TRUE(ini.Save(home_ + "/vonu.ini"));
}

void AppRig::StartPeers() {
  // A reference, not a copy: the room flags and the server's address written here are what Start
  // later builds the command line from.
  testhall::HallScript& s = options_.hall;
  switch (options_.room) {
    case RoomKind::kSilver:
      s.roomFlags |= testhall::kSilverRoomFlag;
      s.roomOptions |= testhall::kSafeBoxRoomOption;
      break;
    case RoomKind::kPoints:
      s.roomFlags &= ~testhall::kSilverRoomFlag;
      break;
    case RoomKind::kMatch:
      s.matchMode = true;
      break;
    case RoomKind::kAsScripted:
      break;
  }
  std::string error;
  hall_ = std::make_unique<testhall::TestHall>(s);
  ASSERT_TRUE(hall_->MakeRoot(testenv::MakeTempDir("rig-hall"), "", &error)) << error;
  // The hall root holds the generated character pictures.
  ASSERT_EQ(symlink((testenv::GeneratedHallRoot() + "/Share").c_str(), (hall_->Root() + "/Share").c_str()), 0);

  const std::string keyPath = hall_->Root() + "/packet.key";
  ASSERT_TRUE(testhall::WritePacketKeyFile(keyPath, &error)) << error;
  tsv::Bytes table;
  ASSERT_TRUE(tsv::ReadKeyFile(keyPath, &table, &error)) << error;
  tsv::ServerOptions o;
  // The server takes its key from the same file that the environment names to the game, so both
  // ends use one table.
  o.key16 = tsv::RowKey(table, tsv::kGameKeyRow);
  server_ = std::make_unique<tsv::TableServer>(o);
  // Scripts go in before the server listens, so its answers are ready for the first connection.
  // The defaults come first and the case's own script file last.
  tsv::InstallStartupDefaults(*server_, options_.server);
  if (options_.room == RoomKind::kMatch) tsv::InstallMatchScript(*server_, options_.match);
  if (!options_.serverScript.empty()) {
    ASSERT_TRUE(tsv::LoadScript(options_.serverScript, *server_, &error)) << error;
  }
  // Port 0 lets the system choose a free port, so the number can be read only after this call.
  ASSERT_TRUE(server_->Start(0, &error)) << error;
  if (options_.onServer) options_.onServer(*server_);
  s.serverHost = "127.0.0.1";
  s.serverPort = server_->Port();
  // The hall was built before the port was known, so it needs the completed script before it
  // starts.
  hall_->Script() = s;
  setenv(testhall::kPacketKeyFileVariable, keyPath.c_str(), 1);
  ASSERT_TRUE(hall_->Start(&error)) << error;
}

void AppRig::Start() {
  ASSERT_EQ(app_, nullptr) << "the rig runs once";
  ASSERT_EQ(GameFrameApp::Current(), nullptr) << "one application at a time in a process";
  // A failed ASSERT leaves only the helper it stands in; this wrapper makes Start end too.
  ASSERT_NO_FATAL_FAILURE(MakeHome());
  setenv(kScreenSizeVariable, (std::to_string(options_.width) + "x" + std::to_string(options_.height)).c_str(), 1);
  plat::SetClock(&clock_);
  // A fresh program: the drop log folds none of its lines into an earlier
  // run's, whose clock started at the same tick.
  FlushDropLog();
  InstallEngineHooks();
  ASSERT_TRUE(plat::InitUiThread());
  // Set only after success, since Stop shuts down the UI thread and RunQueue pumps it on the
  // strength of this flag.
  uiThread_ = true;
  SetRequestWaitPump(&WaitPump);
  skin_ = std::make_unique<testenv::SkinWatch>(false);
  // A replay run has no hall and no server: the command line is just the path of the replay file,
  // and the run is ready when the replay control exists.
  const bool viewer = !options_.viewerReplay.empty();
  std::string commandLine;
  if (viewer) {
    const std::string replays = home_ + "/replays";
    ASSERT_TRUE(plat::MakeDirectories(replays));
    commandLine = replays + "/viewer.qzrep";
    ASSERT_TRUE(plat::WriteFileBytes(commandLine, options_.viewerReplay.data(), options_.viewerReplay.size()));
  } else {
    ASSERT_NO_FATAL_FAILURE(StartPeers());
    commandLine = testhall::BuildCommandLine(options_.hall);
  }

  app_ = std::make_unique<CGameApp>();
  ASSERT_TRUE(app_->InitInstance(commandLine)) << Log();
  plat::SetMainWindow(app_->GetMainWindow());
  ASSERT_NE(Window(), nullptr);
  if (InputModule* in = Input()) {
    const bool inside = options_.pointerInside;
    // The options fix the answer, so the machine's real pointer has no say. The flag is captured
    // by value and does not tie the probe to the rig.
    in->SetPointerProbe([inside] { return inside; });
  }
  ASSERT_NE(Frame(), nullptr) << "the root view GameFrame";
  ASSERT_NE(Table(), nullptr) << "the table MainGame";
  ASSERT_NE(Side(), nullptr) << "the side panel SubSystem";
  if (viewer) {
    ASSERT_TRUE(StepUntil([&] { return ReplayControl() != nullptr; })) << "no replay control\n" << Log();
    Frames(kSettleFrames);
    return;
  }
  // Without enter the case takes over here and can watch the start-up itself.
  if (!options_.enter) return;
  const int32_t enter = options_.room == RoomKind::kMatch ? tsv::kReqMatchEnter : 200110;
  // Both signs are needed: the hall has sent its start data and the server has received the
  // request to enter. The peers answer in real time, so stepping the clock alone would not do.
  ASSERT_TRUE(WaitUntil([&] { return hall_->StartDataSent() > 0 && !Requests(enter).empty(); }))
      << "the table was not entered\n" << Log();
  Frames(kSettleFrames);
}

// The application ends first, while its peers and the UI thread still exist, and the environment
// is restored last. Each part is checked before it is taken down, so this works after a Start that
// failed half way and when the destructor calls it again.
void AppRig::Stop() {
  if (app_) {
    // As main ends the program: the application's end, then the
    // application with its window and engine.
    (void)app_->ExitInstance();
    plat::SetMainWindow(0);
    app_.reset();
  }
  if (uiThread_) {
    // What the window left in the queue goes with it.
    plat::Message m;
    while (plat::PeekMessage(m, true)) {
    }
    SetRequestWaitPump(nullptr);
    plat::ShutdownUiThread();
    uiThread_ = false;
  }
  if (hall_) hall_->Vanish();
  if (server_) server_->Stop();
  hall_.reset();
  server_.reset();
  skin_.reset();
  Restore();
}

void AppRig::Restore() {
  // An empty home_ means that MakeHome has not changed anything, or that this has already run;
  // without the check a second call could undo settings made since.
  if (home_.empty()) return;
  unsetenv(testhall::kPacketKeyFileVariable);
  unsetenv(kScreenSizeVariable);
  for (const char* v : kHallVariables) unsetenv(v);
  if (hadHome_)
    setenv("VONU_HOME", savedHome_.c_str(), 1);
  else
    unsetenv("VONU_HOME");
  plat::ResetProgramDirForTest();
  // The clock is a member of the rig and must not stay installed once the rig is gone.
  plat::SetClock(nullptr);
  home_.clear();
}

// Also true before Start, when there is no application yet.
bool AppRig::Ended() const { return quit_ || !app_ || !app_->GetMainWnd() || app_->GetMainWindow() == 0; }

// ---------------------------------------------------------------- time

bool AppRig::RunQueue(uint32_t waitMs) {
  if (quit_ || !uiThread_) return false;
  int code = 0;
  if (plat::PumpUiOnce(waitMs, &code)) return true;
  // Once the quit message is seen the queue is not pumped again, so the first exit code is kept.
  quit_ = true;
  quitCode_ = code;
  return false;
}

void AppRig::Pump() { RunQueue(0); }

// Time advances at most one frame at a time because a timer that falls behind gives one message,
// not one for each missed period; a single large jump would swallow ticks. A remainder gets a
// shorter last slice, and 0 does nothing.
void AppRig::Step(uint32_t ms) {
  while (ms > 0) {
    const uint32_t slice = ms < kFrameMs ? ms : kFrameMs;
    clock_.Advance(slice);
    ms -= slice;
    RunQueue(0);
  }
}

// Spends program time only. The condition is tested before each frame and once more at the end, so
// a maxMs of 0 still tests it once; other limits round up to whole frames.
bool AppRig::StepUntil(const std::function<bool()>& condition, uint32_t maxMs) {
  for (uint32_t t = 0; t < maxMs; t += kFrameMs) {
    if (condition()) return true;
    Step(kFrameMs);
  }
  return condition();
}

// The limit is real time. Each turn waits up to a frame for something to arrive, then moves
// program time by idleStepMs, whatever the wait really took; 0 holds the program's clock still.
bool AppRig::WaitUntil(const std::function<bool()>& condition, uint32_t realMs, uint32_t idleStepMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(realMs);
  for (;;) {
    if (condition()) return true;
    if (quit_ || std::chrono::steady_clock::now() >= deadline) return condition();
    // What arrives meanwhile runs at once; program time follows the wait.
    RunQueue(kFrameMs);
    // Tested again before the step, so that program time does not move on once the condition
    // holds.
    if (condition()) return true;
    Step(idleStepMs);
  }
}

// ---------------------------------------------------------------- input

uint32_t AppRig::SdlWindowId() const {
  CMainFrame* w = Window();
  return w && w->GetSdlWindow().Handle() ? SDL_GetWindowID(w->GetSdlWindow().Handle()) : 0;
}

void AppRig::PushSdl(const void* event) {
  // SDL_PushEvent wants a modifiable event and copies it into its queue, so a local copy is
  // enough. It returns 1 only when the event was queued; 0 means that a filter dropped it.
  SDL_Event e = *static_cast<const SDL_Event*>(event);
  EXPECT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

void AppRig::MoveTo(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = SdlWindowId();
  e.motion.x = x;
  e.motion.y = y;
  // The relative motion needs the old position, so it is worked out before the members are
  // updated.
  e.motion.xrel = x - mouseX_;
  e.motion.yrel = y - mouseY_;
  e.motion.state = buttons_;
  mouseX_ = x;
  mouseY_ = y;
  PushSdl(&e);
  Step(kInputSettleMs);
}

void AppRig::Press(int x, int y, Button button) {
  // Moves only when the pointer is elsewhere, so the second click of a double click has no motion
  // before it.
  if (x != mouseX_ || y != mouseY_) MoveTo(x, y);
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.windowID = SdlWindowId();
  e.button.button = SdlButton(button);
  e.button.state = SDL_PRESSED;
  e.button.clicks = 1;
  e.button.x = x;
  e.button.y = y;
  // SDL_BUTTON turns the button's number into its bit: left, 1, becomes 1 and right, 3, becomes 4.
  // Later motion events carry these bits, which makes them a drag.
  buttons_ |= SDL_BUTTON(e.button.button);
  PushSdl(&e);
  Step(kInputSettleMs);
}

void AppRig::Release(int x, int y, Button button) {
  // A release at another point first sends the motion with the button still held, so Press
  // followed by Release elsewhere is a full drag.
  if (x != mouseX_ || y != mouseY_) MoveTo(x, y);
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONUP;
  e.button.windowID = SdlWindowId();
  e.button.button = SdlButton(button);
  e.button.state = SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = x;
  e.button.y = y;
  buttons_ &= ~SDL_BUTTON(e.button.button);
  PushSdl(&e);
  Step(kInputSettleMs);
}

void AppRig::Click(int x, int y, Button button) {
  Press(x, y, button);
  Release(x, y, button);
}

// Both presses carry a click count of 1, so only their closeness in time and place marks them as a
// double click.
void AppRig::DoubleClick(int x, int y) {
  Click(x, y);
  Click(x, y);
}

// The object's own position is used as its centre, with fractions cut off. Null gives the default
// point, so ClickOn checks for null first.
Point AppRig::Centre(const GameObject* object) {
  if (!object) return {};
  return {static_cast<int>(object->GetX()), static_cast<int>(object->GetY())};
}

void AppRig::ClickOn(const GameObject* object, Button button) {
  ASSERT_NE(object, nullptr) << "nothing to click on";
  const Point p = Centre(object);
  Click(p.x, p.y, button);
}

void AppRig::ClickOn(const char* name, Button button) {
  GameObject* o = Find(name);
  ASSERT_NE(o, nullptr) << "no object named " << name;
  ClickOn(o, button);
}

void AppRig::Wheel(int x, int y, int notches) {
  MoveTo(x, y);
  // The wheel message carries the desktop's pointer position.
  if (CMainFrame* w = Window()) SDL_WarpMouseInWindow(w->GetSdlWindow().Handle(), x, y);
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.windowID = SdlWindowId();
  e.wheel.y = notches;
  e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  PushSdl(&e);
  Step(kInputSettleMs);
}

void AppRig::KeyDown(SDL_Keycode key) {
  // Pushed events do not change SDL's own keyboard state, so it is set by hand. It is set before
  // the event is filled, so a modifier's own press already includes it; KeyUp clears it first for
  // the same reason.
  SDL_SetModState(static_cast<SDL_Keymod>(SDL_GetModState() | ModifierOf(key)));
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.windowID = SdlWindowId();
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = key;
  e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
  e.key.keysym.mod = static_cast<Uint16>(SDL_GetModState());
  PushSdl(&e);
  Step(kInputSettleMs);
}

void AppRig::KeyUp(SDL_Keycode key) {
  SDL_SetModState(static_cast<SDL_Keymod>(SDL_GetModState() & ~ModifierOf(key)));
  SDL_Event e{};
  e.type = SDL_KEYUP;
  e.key.windowID = SdlWindowId();
  e.key.state = SDL_RELEASED;
  e.key.keysym.sym = key;
  e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
  e.key.keysym.mod = static_cast<Uint16>(SDL_GetModState());
  PushSdl(&e);
  Step(kInputSettleMs);
}

void AppRig::Key(SDL_Keycode key) {
  KeyDown(key);
  KeyUp(key);
}

// Splits the text into events without cutting a character. With SDL's 32-byte field 31 bytes are
// usable: ten three-byte characters take 30, and the eleventh opens the next event. All of them
// are queued before the single step at the end.
void AppRig::Type(const std::string& utf8) {
  size_t at = 0;
  while (at < utf8.size()) {
    // Whole characters, as many as one text event holds.
    size_t n = 0;
    while (at + n < utf8.size()) {
      const size_t c = Utf8Length(static_cast<unsigned char>(utf8[at + n]));
      if (n + c > kTextEventBytes) break;
      n += c;
    }
    if (n == 0) break;
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = SdlWindowId();
    // A character cut short at the end of the input may count past it, so the copy stops at the
    // real end. The zeroed event supplies the terminator.
    std::memcpy(e.text.text, utf8.data() + at, std::min(n, utf8.size() - at));
    PushSdl(&e);
    at += n;
  }
  Step(kInputSettleMs);
}

// ---------------------------------------------------------------- the program

CMainFrame* AppRig::Window() const { return app_ ? app_->MainFrame() : nullptr; }

GameFrameView* AppRig::Frame() const { return app_ ? app_->GetRootView() : nullptr; }

MjGame* AppRig::Table() const {
  GameFrameView* root = Frame();
  // The cast also gives null when the name belongs to an object of another type, so callers need
  // only one check.
  return root ? dynamic_cast<MjGame*>(root->FindObjectByName("MainGame")) : nullptr;
}

ReplayPlayer* AppRig::ReplayControl() const {
  MjGame* table = Table();
  return table ? dynamic_cast<ReplayPlayer*>(table->GetReplayPlayer()) : nullptr;
}

SubSystem* AppRig::Side() const {
  GameFrameView* root = Frame();
  return root ? dynamic_cast<SubSystem*>(root->FindObjectByName("SubSystem")) : nullptr;
}

SystemInputBar* AppRig::InputBar() const {
  SubSystem* side = Side();
  return side ? dynamic_cast<SystemInputBar*>(side->FindObjectByName("InputBar")) : nullptr;
}

::ChatBox* AppRig::ChatBox() const {
  SubSystem* side = Side();
  return side ? dynamic_cast<::ChatBox*>(side->FindObjectByName("ChatBox")) : nullptr;
}

GameCore* AppRig::Core() const {
  CMainFrame* w = Window();
  return w ? w->GetCore() : nullptr;
}

ObjectModule* AppRig::Objects() const {
  GameCore* core = Core();
  return core ? dynamic_cast<ObjectModule*>(core->FindModule(MODULE_OBJECT)) : nullptr;
}

InputModule* AppRig::Input() const {
  GameCore* core = Core();
  return core ? dynamic_cast<InputModule*>(core->FindModule(MODULE_INPUT)) : nullptr;
}

GdiPaintModule* AppRig::Paint() const {
  GameCore* core = Core();
  return core ? dynamic_cast<GdiPaintModule*>(core->FindModule(MODULE_PAINT)) : nullptr;
}

// Searches the whole object module, not just the children of one view as the lookups above do.
GameObject* AppRig::Find(const char* name) const {
  ObjectModule* om = Objects();
  return om ? om->FindByName(name) : nullptr;
}

std::string AppRig::ChatText() const {
  ::ChatBox* box = ChatBox();
  return box && box->GetPane() ? Utf8(PaneText(*box->GetPane())) : std::string();
}

// ---------------------------------------------------------------- the peers

bool AppRig::Deliver(int32_t code, const tsv::Bytes& body, uint32_t realMs) {
  CMainFrame* w = Window();
  if (!w || !server_) return false;
  // Read before the push, so that a quick delivery is not missed. Any delivery raises the count,
  // not only that of this notice.
  const long before = w->DeliveredCount();
  if (!server_->Push(tsv::Notice{code, body})) return false;
  // The window is looked up again each time because handling the notice may close it.
  return WaitUntil([&] { return Window() && Window()->DeliveredCount() > before; }, realMs);
}

// An id of 0 selects the requests of every kind.
std::vector<tsv::Request> AppRig::Requests(int32_t id) const {
  std::vector<tsv::Request> out;
  if (!server_) return out;
  for (tsv::Request& r : server_->Requests())
    if (id == 0 || r.id == id) out.push_back(std::move(r));
  return out;
}

std::optional<tsv::Request> AppRig::LastRequest(int32_t id) const {
  std::vector<tsv::Request> all = Requests(id);
  if (all.empty()) return std::nullopt;
  return all.back();
}

// The count covers all matching requests the server holds, not those since this call: to wait for
// a second one, pass 2.
bool AppRig::WaitForRequest(int32_t id, size_t count, uint32_t realMs) {
  return WaitUntil([&] { return Requests(id).size() >= count; }, realMs);
}

bool AppRig::SendHall(uint32_t kind, const std::vector<uint8_t>& record) {
  if (!app_ || !hall_) return false;
  // Acknowledged once the game's link has queued it for the main window.
  if (!hall_->SendToGame(app_->GetMainWindow(), kind, record, true)) return false;
  // The record is only queued so far; this frame lets the main window handle it before the caller
  // looks.
  Step(kFrameMs);
  return true;
}

bool AppRig::SendHall(uint32_t kind, const PLAYER_RECORD& record) {
  const auto* p = reinterpret_cast<const uint8_t*>(&record);
  return SendHall(kind, std::vector<uint8_t>(p, p + sizeof(record)));
}

// ---------------------------------------------------------------- files

std::string AppRig::Log() const {
  char day[16];
  // The file name follows the real local date at the time of the call, not the rig's clock.
  std::time_t now = std::time(nullptr);
  std::strftime(day, sizeof(day), "%Y%m%d", std::localtime(&now));
  return testenv::ReadFile(home_ + "/Game" + day + ".log");
}

std::string AppRig::RunLog() const { return testenv::ReadFile(home_ + "/GameRun.log"); }

// ---------------------------------------------------------------- screens

int AppRig::Width() const {
  CMainFrame* w = Window();
  return w ? w->GetClientWidth() : 0;
}

int AppRig::Height() const {
  CMainFrame* w = Window();
  return w ? w->GetClientHeight() : 0;
}

bool AppRig::Screenshot(const std::string& name) const {
  GdiPaintModule* paint = Paint();
  if (!paint) return false;
  std::string error;
  plat::MakeDirectories(testenv::ScreensDir());
  const bool ok = paint->SaveScreenshot(testenv::ScreensDir() + "/" + name, &error);
  // A failed save fails the test as well, so a caller may ignore the result; a missing paint
  // module only returns false.
  EXPECT_TRUE(ok) << error;
  return ok;
}

// Gives the colour without its top byte. Points outside the window also give 0, the same as black.
uint32_t AppRig::Pixel(int x, int y) const {
  GdiPaintModule* paint = Paint();
  const int w = Width(), h = Height();
  if (!paint || x < 0 || y < 0 || x >= w || y >= h) return 0;
  const std::vector<uint32_t>& shown = paint->PresentedBuffer();
  // Rows follow each other without gaps: at a width of 800 the point (5, 2) is entry 1605. The
  // size check covers a buffer that does not match the window's present size.
  const size_t at = static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x);
  return at < shown.size() ? shown[at] & 0xFFFFFF : 0;
}

int AppRig::CountPixels(const IntRect& rect, const std::function<bool(uint32_t)>& test) const {
  int n = 0;
  // Clipped to the window so that points outside are not counted as black. Right and bottom are
  // exclusive: {-5, 0, 10, 2} tests 20 pixels.
  const int left = std::max(0, rect.left), top = std::max(0, rect.top);
  const int right = std::min(Width(), rect.right), bottom = std::min(Height(), rect.bottom);
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) n += test(Pixel(x, y)) ? 1 : 0;
  return n;
}

}  // namespace apprig
