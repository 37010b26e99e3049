#pragma once
// The run of a demo program (the widget demo, the panel demo): the engine's
// hooks, the UI thread, the demo's window as the main window, its scene
// started, and the loop until the window closes.
#include <cstdio>
#include <functional>
#include <memory>

#include "engine/media/frame_limited_host.h"
#include "engine/widgets/widget_factories.h"
#include "platform/ui_loop.h"

// makeWindow is called once the UI thread runs; startScene once the window
// exists, returning false when the scene has nothing to show. The result is
// the loop's exit code, or 1 when the display or the window could not be
// opened (said on stderr after `name`), the scene had nothing to show or
// the screenshot failed.
inline int RunDemoWindow(const char* name, const char* title, int width, int height,
                         const std::function<std::unique_ptr<FrameLimitedHost>()>& makeWindow,
                         const std::function<bool(FrameLimitedHost&)>& startScene) {
  InstallEngineHooks();
  if (!plat::InitUiThread()) {
    std::fprintf(stderr, "%s: the display could not be opened\n", name);
    return 1;
  }
  int code = 0;
  bool shown = false;
  bool screenshotFailed = false;
  {
    const std::unique_ptr<FrameLimitedHost> window = makeWindow();
    if (!window->Create(title, plat::kWindowResizable, 0, -1, -1, width, height)) {
      std::fprintf(stderr, "%s: the window could not be created\n", name);
      plat::ShutdownUiThread();
      return 1;
    }
    plat::SetMainWindow(window->GetSafeHwnd());
    shown = startScene(*window);
    code = plat::RunUiLoop();
    screenshotFailed = window->ScreenshotFailed();
    plat::SetMainWindow(0);
  }
  plat::ShutdownUiThread();
  if (code == 0 && (!shown || screenshotFailed)) code = 1;
  return code;
}
