// The program's real views behind the notification sink, on SDL's dummy
// screen: the game's application in a session of its own (no hall, no
// server) with the table's players seated, its root view "GameFrame" with
// the boards and the match screens, the side panel "SubSystem" with its chat
// pane and notices, and the game's table "MainGame" over the mahjong table.
// Built twice: fuzz_views_game in an ordinary room, fuzz_views_match in a
// match room (VONU_FUZZ_MATCH), whose root view shows the match screens.
//
// An input is a run of notifications, as a server sends them one after
// another: a byte naming the code (the table below, modulo its size), a
// two-byte little-endian length and the body (cut at the input's end). Each
// goes through the application's sink under the engine's frame lock, as the
// main window hands it on; after every few the program runs frame passes on
// its injected clock, so that boards are made, slide, count down and go and
// the panes lay out what they took. At most kMaxSteps notifications an
// input, so that a long input is a long run, not one body.
//
// One application serves the run (its start reads the whole skin). A run
// whose notifications ended the program (a board that left the table) has
// the next input start a fresh one.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/widgets/widget_factories.h"
#include "fuzz/views/views_codes.h"
#include "frame/game_frame_view.h"
#include "game/game_app.h"
#include "net/request_channel.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/sdl_window.h"
#include "platform/ui_loop.h"
#include "platform/window_registry.h"
#include "tools/hall/test_hall.h"

namespace {

constexpr int kMaxSteps = 64;
// Notifications between two runs of frame passes, and the program time
// those passes take.
constexpr int kStepsPerPass = 4;
constexpr uint32_t kPassMs = 20;
constexpr uint32_t kFrameMs = 10;

#ifdef VONU_FUZZ_MATCH
constexpr bool kMatch = true;
#else
constexpr bool kMatch = false;
#endif

plat::FakeClock g_clock{0xFFFFFFFFull - 60000};

void WaitPump() { plat::PumpWindowSystem(0); }

// The program folder (the run's own, or a fresh one), the screen, the clock
// and the UI thread: once a run.
void SetUpProcess() {
  static std::string home;
  if (const char* given = std::getenv("VONU_HOME"); given && *given)
    home = given;
  else
    home = "/tmp/vonu-views-fuzz-" + std::to_string(getpid());
  (void)plat::MakeDirectories(home);
  setenv("VONU_HOME", home.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  plat::ResetProgramDirForTest();
  plat::SetResourceDirForTest(VONU_RESOURCE_DIR);
  plat::IniFile ini;
  ini.SetString("Test", "TraceViewEvents", "0");
  ini.SetString("Test", "IsMatch", kMatch ? "1" : "0");
  (void)ini.Save(home + "/vonu.ini");
  plat::SetClock(&g_clock);
  InstallEngineHooks();
  if (!plat::InitUiThread()) std::abort();
  SetRequestWaitPump(&WaitPump);
}

// Runs the UI thread's queue for ms of program time; false once the program
// asked to end.
bool Run(uint32_t ms) {
  for (uint32_t t = 0; t < ms; t += kFrameMs) {
    g_clock.Advance(kFrameMs);
    if (!plat::PumpUiOnce(0, nullptr)) return false;
  }
  return true;
}

// The game's application in a session of its own, as a viewer run is.
class SessionApp : public CGameApp {
 public:
  using CGameApp::SetStandalone;
};

// The application, seated at its table: four players, the own one at
// chair 0.
std::unique_ptr<CGameApp> StartProgram() {
  auto app = std::make_unique<SessionApp>();
  app->SetStandalone(true);
  if (!app->InitInstance("")) std::abort();
  plat::SetMainWindow(app->GetMainWindow());
  testhall::HallScript s;
  s.matchMode = kMatch;
  for (int32_t chair = 0; chair < 4; ++chair)
    s.players.push_back(testhall::MakePlayer(s.userId + chair, chair, "p" + std::to_string(chair), s.tableNumber, 0,
                                             1000 * (chair + 1)));
  const std::vector<uint8_t> start = kMatch ? testhall::BuildMatchStartData(s) : testhall::BuildHallStartData(s);
  if (kMatch)
    (void)app->Records().LoadMatchStartData(start.data(), start.size());
  else
    (void)app->Records().LoadHallStartData(start.data(), start.size());
  app->SetEntered();
  (void)Run(100);
  return std::unique_ptr<CGameApp>(app.release());
}

void StopProgram(std::unique_ptr<CGameApp>& app) {
  if (!app) return;
  (void)app->ExitInstance();
  plat::SetMainWindow(0);
  app.reset();
  plat::Message m;
  while (plat::PeekMessage(m, true)) {
  }
}

bool Alive(CGameApp& app) { return app.GetMainWnd() && plat::IsWindow(app.GetMainWindow()) && app.GetRootView(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (SetUpProcess(), true);
  (void)ready;
  static std::unique_ptr<CGameApp> app;
  if (app && !Alive(*app)) StopProgram(app);
  if (!app) app = StartProgram();

  size_t at = 0;
  for (int step = 0; step < kMaxSteps && at + 3 <= size; ++step) {
    const int32_t code = viewsfuzz::kCodes[data[at] % viewsfuzz::kPicks];
    size_t length = data[at + 1] | static_cast<size_t>(data[at + 2]) << 8;
    at += 3;
    if (length > size - at) length = size - at;
    // A copy of its own size, so that a read past the body is seen.
    std::vector<uint8_t> body(data + at, data + at + length);
    at += length;
    GameFrameView* root = app->GetRootView();
    if (!root) break;
    root->LockCore();
    try {
      (void)app->Sink().Dispatch(code, body.empty() ? nullptr : body.data(), body.size());
    } catch (...) {
      // The main window logs and reports a failed dispatch; so does the run.
    }
    root->UnlockCore();
    if ((step + 1) % kStepsPerPass == 0 && !Run(kPassMs)) break;
    if (!Alive(*app)) break;
  }
  if (Alive(*app)) (void)Run(kPassMs);
  return 0;
}
