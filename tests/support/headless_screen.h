#pragma once
// A windowless screen for the screenshot tests: the real resource, object
// and paint modules drawing into memory, the generated skin opened (and
// watched for missing names), on a fake clock started near 2^32 that is
// also the process clock while the screen lives.
//
//   testenv::HeadlessScreen screen(640, 120);
//   ... add objects to screen.om ...
//   screen.Step(3);
//   ASSERT_TRUE(screen.SaveScreen("my_screen.png"));
//   EXPECT_EQ(screen.ScreenPixel(x, y), 0x303030u);
//   EXPECT_TRUE(screen.watch->Complete());
//
// Header only: for test binaries that link the engine's media library and
// the skin check.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/game_core.h"
#include "engine/core/image_types.h"
#include "engine/core/object_module.h"
#include "engine/media/paint_module.h"
#include "engine/media/resource_module.h"
#include "platform/clock.h"
#include "platform/image_codec.h"
#include "platform/present.h"
#include "tests/support/skin_check.h"

namespace testenv {

class HeadlessScreen {
 public:
  plat::FakeClock clock{0xFFFFFFFFull - 60000};
  GameCore core{&clock};
  ResourceModule* resources = new ResourceModule();
  ObjectModule* om = new ObjectModule();
  plat::MemoryPresentTarget* present = nullptr;
  GdiPaintModule* paint = nullptr;
  std::unique_ptr<SkinWatch> watch;

  // The skin is opened unless openSkin is false (the watch records either way).
  explicit HeadlessScreen(int width, int height, bool openSkin = true) {
    // Logs go to a program folder of their own, never beside the binary.
    if (!std::getenv("VONU_HOME")) setenv("VONU_HOME", "/tmp", 0);
    plat::SetClock(&clock);
    // The engine's own picture names (the scroll bars'), as the program's
    // start sets them, so that the skin check sees them asked for.
    core.SetDefaults();
    auto target = std::make_unique<plat::MemoryPresentTarget>();
    present = target.get();
    paint = new GdiPaintModule(nullptr, std::move(target));
    core.LoadModule(resources, 1, 0);
    core.LoadModule(om, 1, 0);
    core.LoadModule(paint, 1, 0);
    Resize(width, height);
    watch = std::make_unique<SkinWatch>(openSkin, resources);
  }
  ~HeadlessScreen() { plat::SetClock(nullptr); }
  HeadlessScreen(const HeadlessScreen&) = delete;
  HeadlessScreen& operator=(const HeadlessScreen&) = delete;

  // The back buffer and the object module's view take the new size.
  void Resize(int width, int height) {
    paint->Resize(width, height);
    om->SetViewCentre(width / 2, height / 2);
    om->SetViewSize(width, height);
  }
  // Frame passes, each ms later on the clock.
  void Step(int frames = 1, uint32_t ms = 11) {
    for (int i = 0; i < frames; ++i) {
      clock.Advance(ms);
      core.RunFrame();
    }
  }
  // Lets time pass in frame passes of about 100 ms.
  void Wait(uint32_t ms) {
    while (ms >= 100) {
      Step(1, 100);
      ms -= 100;
    }
    if (ms) Step(1, ms);
  }
  // The presented pixel (0xRRGGBB), 0 outside the screen.
  uint32_t ScreenPixel(int x, int y) const { return present->Pixel(x, y) & 0xFFFFFF; }
  // The pixel (0xAARRGGBB) of an image frame, 0 outside it.
  static uint32_t ImagePixel(const ImageInfo& info, int x, int y) {
    if (!info.frame || !info.frame->pixels || x < 0 || y < 0 || x >= info.width || y >= info.height) return 0;
    const ImageFrame& f = *info.frame;
    const size_t row = static_cast<size_t>(info.sourceY) + static_cast<size_t>(f.height) * info.frameIndex + y;
    const uint8_t* p = f.pixels + (row * f.width + info.sourceX + x) * 4;
    return (uint32_t{p[3]} << 24) | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
  }
  // Keeps the presented screen as a PNG in the build's screens folder.
  bool SaveScreen(const std::string& name) const {
    std::error_code ec;
    std::filesystem::create_directories(ScreensDir(), ec);
    return plat::SavePng(ScreensDir() + "/" + name, present->Pixels().data(), present->Width(),
                         present->Height(), false);
  }
};

// Two colours equal in red, green and blue but for the blender's rounding
// (its weights divide by 256).
inline bool NearColour(uint32_t a, uint32_t b, int tolerance = 2) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int d = static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff);
    if (d < -tolerance || d > tolerance) return false;
  }
  return true;
}

}  // namespace testenv
