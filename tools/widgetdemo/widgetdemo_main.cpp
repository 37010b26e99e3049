// The widget demo: opens a host window with the engine's modules and shows
// every widget of the engine on one screen, its pictures read from a pack
// the build made.
//   --pack PATH         the demo pack (default: the one the build wrote)
//   --frames N          run N frame passes, then close the window and end
//   --screenshot PATH   with --frames: save what is shown as a PNG first
//   --click X,Y         press and release the left button there (may be
//                       repeated; one click every kClickFrames passes)
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/media/frame_limited_host.h"
#include "engine/media/resource_module.h"
#include "platform/text.h"
#include "platform/ui_loop.h"
#include "tools/widgetdemo/demo_scene.h"
#include "tools/widgetdemo/demo_window_run.h"

#ifndef WIDGETDEMO_PACK
#define WIDGETDEMO_PACK "widgetdemo.cvr"
#endif

namespace {

// The input module looks at the mouse every 100 ms: a click's move, press
// and release are that far apart in frame passes (at least 5 ms each).
constexpr long kStepFrames = 24;
constexpr long kClickFrames = 3 * kStepFrames;

// Plays the scripted clicks while the frame passes run.
class DemoWindow : public FrameLimitedHost {
 public:
  DemoWindow(long frameLimit, std::string screenshot)
      : FrameLimitedHost("widgetdemo", frameLimit, std::move(screenshot)) {}
  void AddClick(int x, int y) { clicks_.emplace_back(x, y); }

 protected:
  void OnFramePass(long frames) override { PlayClicks(frames); }

 private:
  // Click i moves the mouse at pass kStepFrames * (3i + 1), presses one
  // step later and releases one step after that.
  void PlayClicks(long frames) {
    if (frames % kStepFrames != 0) return;
    const long step = frames / kStepFrames - 1;
    if (step < 0 || step / 3 >= static_cast<long>(clicks_.size())) return;
    const auto [x, y] = clicks_[static_cast<size_t>(step / 3)];
    const intptr_t at = static_cast<intptr_t>((x & 0xFFFF) | ((y & 0xFFFF) << 16));
    static constexpr uint32_t kMessages[] = {plat::WM_MOUSEMOVE, plat::WM_LBUTTONDOWN, plat::WM_LBUTTONUP};
    plat::PostMessage(GetSafeHwnd(), kMessages[step % 3], step % 3 == 1 ? 1 : 0, at);
  }

  std::vector<std::pair<int, int>> clicks_;
};

int Usage() {
  std::fprintf(stderr, "usage: widgetdemo [--pack PATH] [--frames N [--screenshot PATH]] [--click X,Y]...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  long frameLimit = 0;
  std::string screenshot;
  std::string pack = WIDGETDEMO_PACK;
  std::vector<std::pair<int, int>> clicks;
  for (int i = 1; i < argc; ++i) {
    if (const int taken = TakeFrameLimitOption(argc, argv, i, frameLimit, screenshot)) {
      if (taken < 0) return Usage();
    } else if (std::strcmp(argv[i], "--pack") == 0 && i + 1 < argc) {
      pack = argv[++i];
    } else if (std::strcmp(argv[i], "--click") == 0 && i + 1 < argc) {
      int x = 0, y = 0;
      char tail = 0;
      if (std::sscanf(argv[++i], "%d,%d%c", &x, &y, &tail) != 2 || x < 0 || y < 0 || x > 0xFFFF || y > 0xFFFF)
        return Usage();
      clicks.emplace_back(x, y);
    } else {
      return Usage();
    }
  }
  return RunDemoWindow(
      "widgetdemo", "控件演示", kDemoWidth, kDemoHeight,
      [&] {
        auto window = std::make_unique<DemoWindow>(frameLimit, screenshot);
        for (const auto& [x, y] : clicks) window->AddClick(x, y);
        return window;
      },
      [&](FrameLimitedHost& window) {
        // The resource module takes GBK paths; the command line is UTF-8.
        auto* scene = new DemoScene(plat::Utf8ToGbk(pack));
        window.Start(scene, ResourceModule::Instance());  // the object module owns the scene now
        return scene->PackOpened();
      });
}
