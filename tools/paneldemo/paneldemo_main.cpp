// The panel demo: opens a host window with the engine's modules and shows the
// side panel's kit (chat box, emoticon picker, menu, scroll bars, slider,
// amount fields) drawn from the generated default skin.
//   --skins DIR         the folder of the generated packs (default: the build's)
//   --frames N          run N frame passes, then close the window and end
//   --screenshot PATH   with --frames: save what is shown as a PNG first
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/media/frame_limited_host.h"
#include "engine/media/resource_module.h"
#include "engine/widgets/widget_factories.h"
#include "platform/text.h"
#include "platform/ui_loop.h"
#include "tools/paneldemo/panel_demo_scene.h"

#ifndef PANELDEMO_SKINS
#define PANELDEMO_SKINS "skins"
#endif

namespace {
int Usage() {
  std::fprintf(stderr, "usage: paneldemo [--skins DIR] [--frames N [--screenshot PATH]]\n");
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  long frameLimit = 0;
  std::string screenshot;
  std::string skins = PANELDEMO_SKINS;
  for (int i = 1; i < argc; ++i) {
    if (const int taken = TakeFrameLimitOption(argc, argv, i, frameLimit, screenshot)) {
      if (taken < 0) return Usage();
    } else if (std::strcmp(argv[i], "--skins") == 0 && i + 1 < argc) {
      skins = argv[++i];
    } else {
      return Usage();
    }
  }
  InstallEngineHooks();
  if (!plat::InitUiThread()) {
    std::fprintf(stderr, "paneldemo: the display could not be opened\n");
    return 1;
  }
  int code = 0;
  int packs = 0;
  bool screenshotFailed = false;
  {
    FrameLimitedHost window("paneldemo", frameLimit, screenshot);
    if (!window.Create("面板演示", plat::kWindowResizable, 0, -1, -1, kPanelDemoWidth, kPanelDemoHeight)) {
      std::fprintf(stderr, "paneldemo: the window could not be created\n");
      plat::ShutdownUiThread();
      return 1;
    }
    plat::SetMainWindow(window.GetSafeHwnd());
    auto* scene = new PanelDemoScene(plat::Utf8ToGbk(skins));
    window.Start(scene, ResourceModule::Instance());  // the object module owns the scene now
    packs = scene->PacksOpened();
    code = plat::RunUiLoop();
    screenshotFailed = window.ScreenshotFailed();
    plat::SetMainWindow(0);
  }
  plat::ShutdownUiThread();
  if (packs == 0) std::fprintf(stderr, "paneldemo: no pack of the skin opened\n");
  if (code == 0 && (packs == 0 || screenshotFailed)) code = 1;
  return code;
}
