// The program's entry point: opens the engine's host window with the engine
// modules and runs the UI loop until the window is closed.
//   --frames N          run N frame passes, then close the window and end
//   --screenshot PATH   with --frames: save what is shown as a PNG first
#include <cstdio>
#include <string>

#include "engine/core/game_core.h"
#include "engine/core/object_module.h"
#include "engine/core/rect_scene.h"
#include "engine/media/frame_limited_host.h"
#include "engine/media/paint_module.h"
#include "engine/media/resource_module.h"
#include "engine/widgets/widget_factories.h"
#include "platform/sdl_window.h"
#include "platform/ui_loop.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: vonu [--frames N [--screenshot PATH]]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  long frameLimit = 0;
  std::string screenshot;
  for (int i = 1; i < argc; ++i)
    if (TakeFrameLimitOption(argc, argv, i, frameLimit, screenshot) != 1) return Usage();
  InstallEngineHooks();
  if (!plat::InitUiThread()) {
    std::fprintf(stderr, "vonu: the display could not be opened\n");
    return 1;
  }
  int code = 0;
  {
    FrameLimitedHost window("vonu", frameLimit, screenshot);
    if (!window.Create("Pelvanu麻将", plat::kWindowResizable, 0, -1, -1, 1024, 738)) {
      std::fprintf(stderr, "vonu: the main window could not be created\n");
      plat::ShutdownUiThread();
      return 1;
    }
    plat::SetMainWindow(window.GetSafeHwnd());
    // The object module owns the root once it is added.
    window.Start(new RectScene(), ResourceModule::Instance());
    // The table's green until the views draw over it.
    if (auto* paint = dynamic_cast<GdiPaintModule*>(window.GetCore()->FindModule(MODULE_PAINT))) {
      paint->Clear(0x00305A1E);
      window.GetCore()->SendMessage(MODULE_OBJECT, OM_REPAINT_ALL, 0, 0);
    }
    code = plat::RunUiLoop();
    plat::SetMainWindow(0);
    if (frameLimit > 0) std::printf("vonu: %ld frame passes\n", window.Frames());
  }
  plat::ShutdownUiThread();
  return code;
}
