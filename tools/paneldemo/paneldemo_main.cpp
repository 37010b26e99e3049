// The panel demo: opens a host window with the engine's modules and shows the
// side panel's kit (chat box, emoticon picker, menu, scroll bars, slider,
// amount fields) drawn from the generated default skin.
//   --skins DIR         the folder of the generated packs (default: the build's)
//   --frames N          run N frame passes, then close the window and end
//   --screenshot PATH   with --frames: save what is shown as a PNG first
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "engine/media/frame_limited_host.h"
#include "engine/media/resource_module.h"
#include "platform/text.h"
#include "tools/paneldemo/panel_demo_scene.h"
#include "tools/widgetdemo/demo_window_run.h"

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
  int packs = -1;  // not started
  const int code = RunDemoWindow(
      "paneldemo", "面板演示", kPanelDemoWidth, kPanelDemoHeight,
      [&] { return std::make_unique<FrameLimitedHost>("paneldemo", frameLimit, screenshot); },
      [&](FrameLimitedHost& window) {
        auto* scene = new PanelDemoScene(plat::Utf8ToGbk(skins));
        window.Start(scene, ResourceModule::Instance());  // the object module owns the scene now
        packs = scene->PacksOpened();
        return packs > 0;
      });
  if (packs == 0) std::fprintf(stderr, "paneldemo: no pack of the skin opened\n");
  return code;
}
