/*
 * Runs the engine window with its standard modules and, when a limit is set, closes it after that
 * many frame passes. OnFrame counts the passes, saves the picture at the limit and posts WM_CLOSE;
 * OnDestroy then posts the quit message that ends the loop.
 */
#include "engine/media/frame_limited_host.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "engine/core/game_core.h"
#include "engine/core/object_module.h"
#include "engine/media/input_module.h"
#include "engine/media/music_module.h"
#include "engine/media/paint_module.h"
#include "platform/ui_loop.h"

HostModuleFactory StandardEngineModules() {
  HostModuleFactory f;
  f.object = [] { return new ObjectModule(); };
  f.paint = [] { return new GdiPaintModule(); };
  f.music = [] { return new MusicModule(); };
  f.input = [] { return new InputModule(); };
  return f;
}

int TakeFrameLimitOption(int argc, char** argv, int& i, long& frameLimit, std::string& screenshot) {
  const bool frames = std::strcmp(argv[i], "--frames") == 0;
  if (!frames && std::strcmp(argv[i], "--screenshot") != 0) return 0;
  if (i + 1 >= argc) return -1;
  const char* value = argv[++i];
  if (!frames) {
    screenshot = value;
    return 1;
  }
  char* end = nullptr;
  frameLimit = std::strtol(value, &end, 10);
  // The end pointer must have moved and stand on the terminator, so "12x", "abc" and "0" all give
  // -1. frameLimit is overwritten even then.
  return end && end != value && !*end && frameLimit > 0 ? 1 : -1;
}

FrameLimitedHost::FrameLimitedHost(std::string name, long frameLimit, std::string screenshot)
    : CCorvaneWnd(StandardEngineModules()),
      name_(std::move(name)),
      frameLimit_(frameLimit),
      screenshot_(std::move(screenshot)) {}

void FrameLimitedHost::OnFrame() {
  CCorvaneWnd::OnFrame();
  ++frames_;
  OnFramePass(frames_);
  // Equality rather than >= posts the close once, though more passes may run before the message is
  // handled.
  if (frameLimit_ > 0 && frames_ == frameLimit_) {
    if (!screenshot_.empty()) SaveScreenshot();
    plat::PostMessage(GetSafeHwnd(), plat::WM_CLOSE, 0, 0);
  }
}

void FrameLimitedHost::OnDestroy() {
  CCorvaneWnd::OnDestroy();
  plat::PostQuitMessage(0);
}

void FrameLimitedHost::SaveScreenshot() {
  // A failed save only sets the flag; OnFrame still closes the window.
  auto* paint = dynamic_cast<GdiPaintModule*>(GetCore()->FindModule(MODULE_PAINT));
  std::string error;
  if (!paint || !paint->SaveScreenshot(screenshot_, &error)) {
    std::fprintf(stderr, "%s: no screenshot: %s\n", name_.c_str(), paint ? error.c_str() : "no paint module");
    screenshotFailed_ = true;
  }
}
