// The program's entry point. Started by the hall with its command line, it
// connects to the game server, opens the main window and runs the UI loop
// until the window closes; started with the path of an existing file, it
// views that replay without a server; started by hand without either, it
// asks whether to start the hall and ends, and says on standard error how
// a local session starts.
//   --frames N          run N frame passes, then close the window and end
//   --screenshot PATH   with --frames: save what is shown as a PNG first
// Exit status: 0 after a run, 1 when the start-up failed, 2 for bad options.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/media/frame_limited_host.h"
#include "engine/widgets/widget_factories.h"
#include "frame/hall_command_line.h"
#include "game/game_app.h"
#include "net/request_channel.h"
#include "platform/sdl_window.h"
#include "platform/ui_loop.h"

namespace {

// Said on standard error when the program is started by hand, before the
// hall question: the local session of the source tree starts the table
// server, the test hall and the program with its command line.
constexpr const char* kLocalSessionHint =
    "vonu: the hall starts this program with its command line (the fields joined by '|').\n"
    "vonu: for a local session on this machine, run from the source folder: bash scripts/run.sh\n";

// Neither the hall's command line nor a replay file to view.
bool StartedByHand(const std::string& line) {
  HallCommandLine fields;
  return CGameApp::ViewerFile(line).empty() && !ParseHallCommandLine(line, CGameApp::kDefaultPort, fields);
}

int Usage() {
  std::fprintf(stderr, "usage: vonu [--frames N [--screenshot PATH]] [hall command line | replay file]\n");
  return 2;
}

// While the UI thread waits for a reply, the window system is answered and
// the wait box stays up; no frame pass runs.
void WaitPump() {
  if (GameFrameApp* app = GameFrameApp::Current()) app->PresentWaitBox();
  plat::PumpWindowSystem(10);
}

}  // namespace

int main(int argc, char** argv) {
  long frameLimit = 0;
  std::string screenshot;
  std::vector<char*> rest{argv[0]};
  for (int i = 1; i < argc; ++i) {
    int taken = TakeFrameLimitOption(argc, argv, i, frameLimit, screenshot);
    if (taken < 0) return Usage();
    if (taken == 0) rest.push_back(argv[i]);
  }
  InstallEngineHooks();
  if (!plat::InitUiThread()) {
    std::fprintf(stderr, "vonu: the display could not be opened\n");
    return 1;
  }
  SetRequestWaitPump(&WaitPump);
  AppExit exit;
  bool relaunched = false;
  {
    CGameApp app;
    app.SetFrameLimit(frameLimit, screenshot);
    const std::string line = JoinCommandLine(static_cast<int>(rest.size()), rest.data());
    if (StartedByHand(line)) std::fputs(kLocalSessionHint, stderr);
    int code = 1;
    if (app.InitInstance(line)) {
      plat::SetMainWindow(app.GetMainWindow());
      code = plat::RunUiLoop();
      plat::SetMainWindow(0);
      if (frameLimit > 0 && app.GetMainWnd()) std::printf("vonu: %ld frame passes\n", app.GetMainWnd()->Frames());
    }
    (void)app.ExitInstance();
    exit = app.Finish(code);
    // The relaunch, once the old instance has said its last to the hall.
    if (exit.relaunch) relaunched = app.Relaunch() > 0;
  }
  SetRequestWaitPump(nullptr);
  plat::ShutdownUiThread();
  if (exit.relaunch && !relaunched) std::fprintf(stderr, "vonu: the relaunch could not be started\n");
  return exit.code;
}
