#pragma once
// The real program in the test process: the game's application object
// (CGameApp) started by its own InitInstance with the hall's command line,
// its real connection to a table server on loopback, the test hall's start
// data and the enter request, and its main window on SDL's dummy driver
// with the root view "GameFrame", the side panel "SubSystem" and the table
// "MainGame". The program clock is an injected clock started near 2^32;
// the rig moves it and runs the UI thread's queue (timers, frame passes,
// deliveries, hall records), and it drives the program through SDL input
// events that the UI loop translates for the host window and the engine's
// input module, as a player's mouse and keyboard would.
//
//   apprig::RigOptions o;                  // 1366 x 768, a silver room with the safe box
//   o.hall.players.push_back(apprig::Player(1002, 1, "南风", 5000));
//   apprig::AppRig rig(o);
//   ASSERT_NO_FATAL_FAILURE(rig.Start());  // up to the table entered (200110 answered)
//   rig.ClickOn(rig.InputBar()->GetEditor());
//   rig.Type("你好");
//   rig.Key(SDLK_RETURN);
//   ASSERT_TRUE(rig.WaitForRequest(201211));
//   EXPECT_EQ(apprig::Utf8(apprig::TextAt(rig.LastRequest(201211)->body, 48)), "你好");
//   ASSERT_TRUE(rig.Deliver(201210, body));  // pushed, and handled by the program
//   EXPECT_NE(rig.ChatText().find("你好"), std::string::npos);
//   ASSERT_TRUE(rig.Screenshot("my_screen_1366x768.png"));
//   EXPECT_TRUE(apprig::Near(rig.Pixel(x, y), 0x336699));
//
// Options (RigOptions): the window size; the room kind (kSilver: room flag
// bit 2 and the safe-box option bit 24; kPoints; kMatch: the game ini's
// [Test] IsMatch=1, the hall's match start data and the server's match
// script; kAsScripted: the hall script's own words); the hall script (own
// identity, seats, spectators, room words and texts, as testhall sends them:
// its fields 0-14 form the command line); the table server's start-up
// defaults (201001, 200110, 201130 "no game is running", 201125, the chat
// echo) and extra script lines (tsv::LoadScript); extra game ini keys;
// whether Start waits for the table (enter) and whether the pointer counts
// as inside the window.
//
// A viewer run (RigOptions::viewerReplay) starts no peers: Start waits until
// the table view has made its replay control, which ReplayControl() gives.
//
// Life: one rig (one application) at a time in a process. Start() sets the
// program folder (a fresh VONU_HOME; the generated skin is read from the
// program's resource folder, where the build puts it), the hall root
// (with the generated character pictures), the packet key, the screen size
// ($VONU_SCREEN_SIZE), the clock and the UI thread, then runs InitInstance;
// with enter it waits until the hall's start data was loaded and the enter
// request answered. Stop() (or the destructor) ends the program as main
// does (ExitInstance, the application and its window destroyed), stops the
// server and the hall, and restores the environment, the clock and the
// program folder; nothing is left running.
//
// Time: Step(ms) moves the clock by ms in frame slices of kFrameMs, running
// the UI queue after each; Pump() runs what waits without moving it.
// StepUntil(condition, ms) steps until the condition holds, within ms of
// program time: deterministic, for what follows from input. What comes over
// a socket arrives on other threads in real time: WaitUntil(condition,
// realMs) runs the queue as things arrive and steps the clock one slice at
// a time while nothing does (idleStepMs of program time a slice: more runs
// the program's own clocks ahead of the wall clock, as a long unattended
// session wants), within realMs of wall time. Deliver(code, body)
// pushes a notification and waits until the main window has handled it;
// WaitForRequest(id, n) waits until the server has n requests of that id.
// Ended() tells whether the program asked to end (WM_QUIT, or the window
// went); QuitCode() gives its code.
//
// Input (client coordinates of the window; names are engine object names):
// MoveTo, Press, Release, Click, DoubleClick (left, right or middle button),
// ClickOn(object or name) at the object's centre, Wheel, KeyDown, KeyUp,
// Key (SDL key codes, e.g. SDLK_RETURN), Type(UTF-8 text, sent as text
// input, GBK inside the program). Each action is followed by
// kInputSettleMs of program time, so that the input module has taken it
// and the object module has delivered its events.
//
// Access: App(), Window(), Frame() ("GameFrame"), Table() ("MainGame", the
// game's MjGame), Side() ("SubSystem"), InputBar(), ChatBox(), Find(name) and
// FindAs<T>(name) over the whole scene, Centre(object), the engine modules;
// Server() (push notifications, script answers, Requests(id) with their
// bodies), Hall() (its recorded posts, exit notices, URLs, room switches),
// SendHall(kind, record) for hall records (4 spectator, 6 quit, 7 card),
// Script(); Skin() (the skin watch of the run: Skin().Complete()); Home(),
// Log() (today's daily log), RunLog() ("GameRun.log"); ChatText() (the chat
// pane's characters, UTF-8); PaneText and TextRect read any rich-text pane.
//
// Screens: Screenshot(name) writes what the window shows as a PNG under the
// build's screens/ folder; Pixel(x, y) is the shown pixel (0xRRGGBB);
// CountPixels(rect, predicate) and the colour helpers probe regions.
#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/game_object.h"
#include "net/player_records.h"
#include "platform/clock.h"
#include "tests/support/skin_check.h"
#include "tools/hall/test_hall.h"
#include "tools/tableserver/ts_match_script.h"
#include "tools/tableserver/ts_server.h"

class CGameApp;
class CMainFrame;
class ChatBox;
class GameCore;
class GameFrameView;
class GdiPaintModule;
class InputModule;
class MjGame;
class ReplayPlayer;
class ObjectModule;
class RichTextView;
class SubSystem;
class SystemInputBar;

namespace apprig {

// The program time of one frame slice: the object module's and the paint
// module's interval, two of the engine timer's 5 ms periods.
constexpr uint32_t kFrameMs = 10;
// The input module takes its window messages at its update, every 100 ms,
// and the object module delivers the events it made one slice later: the
// program time an input action is given before the next one.
constexpr uint32_t kInputSettleMs = 100 + kFrameMs;

enum class RoomKind {
  kSilver,      // silver stakes; the own player may use the safe box
  kPoints,      // points stakes
  kMatch,       // a match room (sign-up, countdown, rounds)
  kAsScripted,  // the hall script's room words as they are
};

struct IniKey {
  std::string section, key, value;
};

struct RigOptions {
  int width = 1366;
  int height = 768;
  RoomKind room = RoomKind::kSilver;
  testhall::HallScript hall;
  tsv::StartupDefaults server;
  std::string serverScript;  // lines of tsv::LoadScript, after the defaults
  // Called once the server listens, before the program connects (a test
  // installs its own answers there, such as a played table).
  std::function<void(tsv::TableServer&)> onServer;
  tsv::MatchScript match;    // the server's match answers in kMatch rooms
  std::vector<IniKey> gameIni;  // extra keys of the game ini (vonu.ini)
  bool traceViewEvents = true;  // the views write a daily-log line per event
  bool enter = true;            // Start waits until the table is entered
  bool pointerInside = true;    // the input module sees the pointer inside
  // A replay viewer run: the program starts with the path of this file
  // (written as replays/viewer.qzrep in the program folder) as its only
  // argument, without a hall or a server.
  std::vector<uint8_t> viewerReplay;
};

enum class Button { kLeft, kRight, kMiddle };

struct Point {
  int x = 0, y = 0;
};

// A seated player of the hall script (UTF-8 nickname, GBK in the record).
PLAYER_RECORD Player(int32_t userId, int32_t chair, const std::string& nicknameUtf8, int32_t silver = 0,
                     int32_t table = 3, int32_t characterId = 0);
// Text conversions between the test's UTF-8 and the program's GBK.
std::string Gbk(const std::string& utf8);
std::string Utf8(const std::string& gbk);
// Fields of a recorded request body: the little-endian word at offset (0
// past the end) and the zero-terminated text at offset (GBK).
int32_t WordAt(const tsv::Bytes& body, size_t offset);
std::string TextAt(const tsv::Bytes& body, size_t offset, size_t size = 0);
// The characters of a rich-text pane (GBK; line breaks as "\n", inline
// objects left out).
std::string PaneText(const RichTextView& pane);
// Where the pane shows the first run of its characters equal to the text
// (GBK), in client coordinates; empty when it holds no such run.
IntRect TextRect(const RichTextView& pane, const std::string& gbk);
// Two colours 0xRRGGBB equal but for the blender's rounding.
bool Near(uint32_t a, uint32_t b, int tolerance = 2);
// Red, green and blue of 0xRRGGBB.
inline int Red(uint32_t c) { return static_cast<int>((c >> 16) & 0xFF); }
inline int Green(uint32_t c) { return static_cast<int>((c >> 8) & 0xFF); }
inline int Blue(uint32_t c) { return static_cast<int>(c & 0xFF); }

class AppRig {
 public:
  explicit AppRig(RigOptions options = {});
  ~AppRig();
  AppRig(const AppRig&) = delete;
  AppRig& operator=(const AppRig&) = delete;

  // ---- Life ----
  // Use as ASSERT_NO_FATAL_FAILURE(rig.Start()).
  void Start();
  void Stop();
  bool Started() const { return app_ != nullptr; }
  // The program asked to end (WM_QUIT came, or the main window is gone).
  bool Ended() const;
  int QuitCode() const { return quitCode_; }

  // ---- Time ----
  void Step(uint32_t ms = kFrameMs);
  void Frames(int n) { Step(static_cast<uint32_t>(n) * kFrameMs); }
  void Pump();
  bool StepUntil(const std::function<bool()>& condition, uint32_t maxMs = 5000);
  bool WaitUntil(const std::function<bool()>& condition, uint32_t realMs = 10000, uint32_t idleStepMs = kFrameMs);
  plat::FakeClock& Clock() { return clock_; }

  // ---- Input ----
  void MoveTo(int x, int y);
  void Press(int x, int y, Button button = Button::kLeft);
  void Release(int x, int y, Button button = Button::kLeft);
  void Click(int x, int y, Button button = Button::kLeft);
  void DoubleClick(int x, int y);
  void ClickOn(const GameObject* object, Button button = Button::kLeft);
  void ClickOn(const char* name, Button button = Button::kLeft);
  void Wheel(int x, int y, int notches);
  void KeyDown(SDL_Keycode key);
  void KeyUp(SDL_Keycode key);
  void Key(SDL_Keycode key);
  void Type(const std::string& utf8);
  // The centre of an object in client coordinates.
  static Point Centre(const GameObject* object);

  // ---- The program ----
  CGameApp& App() const { return *app_; }
  CMainFrame* Window() const;
  GameFrameView* Frame() const;
  MjGame* Table() const;
  // The table view's replay control (null outside a viewer run).
  ReplayPlayer* ReplayControl() const;
  SubSystem* Side() const;
  SystemInputBar* InputBar() const;
  ::ChatBox* ChatBox() const;
  GameObject* Find(const char* name) const;
  template <typename T>
  T* FindAs(const char* name) const {
    return dynamic_cast<T*>(Find(name));
  }
  GameCore* Core() const;
  ObjectModule* Objects() const;
  InputModule* Input() const;
  GdiPaintModule* Paint() const;
  // The chat pane's text (UTF-8).
  std::string ChatText() const;

  // ---- The peers ----
  tsv::TableServer& Server() const { return *server_; }
  testhall::TestHall& Hall() const { return *hall_; }
  const testhall::HallScript& Script() const { return options_.hall; }
  // Pushes a notification and waits until the main window handled it (one
  // more delivery than before the push).
  bool Deliver(int32_t code, const tsv::Bytes& body, uint32_t realMs = 10000);
  // The server's requests of an id (0: all), in order.
  std::vector<tsv::Request> Requests(int32_t id = 0) const;
  std::optional<tsv::Request> LastRequest(int32_t id) const;
  bool WaitForRequest(int32_t id, size_t count = 1, uint32_t realMs = 10000);
  // A hall record to the main window (enciphered like the hall's own).
  bool SendHall(uint32_t kind, const std::vector<uint8_t>& record);
  bool SendHall(uint32_t kind, const PLAYER_RECORD& record);

  // ---- Files ----
  const std::string& Home() const { return home_; }
  std::string Log() const;
  std::string RunLog() const;
  testenv::SkinWatch& Skin() { return *skin_; }

  // ---- Screens ----
  bool Screenshot(const std::string& name) const;
  uint32_t Pixel(int x, int y) const;
  int Width() const;
  int Height() const;
  // Pixels of the rectangle (clipped to the window) for which the test holds.
  int CountPixels(const IntRect& rect, const std::function<bool(uint32_t)>& test) const;

 private:
  void MakeHome();
  void StartPeers();
  void Restore();
  void PushSdl(const void* event);
  uint32_t SdlWindowId() const;
  // One turn of the UI queue; false once WM_QUIT came.
  bool RunQueue(uint32_t waitMs);

  RigOptions options_;
  plat::FakeClock clock_{0xFFFFFFFFull - 60000};
  std::string home_;
  std::string savedHome_;
  bool hadHome_ = false;
  bool uiThread_ = false;
  bool quit_ = false;
  int quitCode_ = 0;
  int mouseX_ = 0, mouseY_ = 0;
  uint32_t buttons_ = 0;
  std::unique_ptr<testenv::SkinWatch> skin_;
  std::unique_ptr<testhall::TestHall> hall_;
  std::unique_ptr<tsv::TableServer> server_;
  std::unique_ptr<CGameApp> app_;
};

}  // namespace apprig
