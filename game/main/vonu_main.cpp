// The program's entry point: opens the engine's host window and runs the UI
// loop until the window is closed.
//   --frames N   run N frame passes, then close the window and end
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/engine_log.h"
#include "engine/core/host_window.h"
#include "platform/sdl_window.h"
#include "platform/ui_loop.h"

namespace {

// The main window: closing it ends the loop; with a frame limit it closes
// itself after that many passes.
class MainHostWindow : public CCorvaneWnd {
 public:
  explicit MainHostWindow(long frameLimit) : frameLimit_(frameLimit) {}
  long Frames() const { return frames_; }

  void OnFrame() override {
    CCorvaneWnd::OnFrame();
    ++frames_;
    if (frameLimit_ > 0 && frames_ == frameLimit_) plat::PostMessage(GetSafeHwnd(), plat::WM_CLOSE, 0, 0);
  }

 protected:
  void OnDestroy() override {
    CCorvaneWnd::OnDestroy();
    plat::PostQuitMessage(0);
  }

 private:
  long frameLimit_;
  long frames_ = 0;
};

int Usage() {
  std::fprintf(stderr, "usage: vonu [--frames N]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  long frameLimit = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
      char* end = nullptr;
      frameLimit = std::strtol(argv[++i], &end, 10);
      if (!end || *end || frameLimit <= 0) return Usage();
    } else {
      return Usage();
    }
  }
  if (!plat::InitUiThread()) {
    std::fprintf(stderr, "vonu: the display could not be opened\n");
    return 1;
  }
  int code = 0;
  {
    MainHostWindow window(frameLimit);
    if (!window.Create("Pelvanu麻将", plat::kWindowResizable, 0, -1, -1, 1024, 738)) {
      std::fprintf(stderr, "vonu: the main window could not be created\n");
      plat::ShutdownUiThread();
      return 1;
    }
    plat::SetMainWindow(window.GetSafeHwnd());
    window.Start(nullptr, nullptr);
    code = plat::RunUiLoop();
    plat::SetMainWindow(0);
    if (frameLimit > 0) std::printf("vonu: %ld frame passes\n", window.Frames());
  }
  plat::ShutdownUiThread();
  return code;
}
