#pragma once
// The panel screen tests' fixture: the windowless panel engine at 800 x 600
// over a dark backdrop with the generated skin opened and watched; a screen
// is kept as a PNG under the build folder's screens/ and probed pixel by
// pixel.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/image_codec.h"
#include "tests/panels/panel_test_support.h"
#include "tests/support/headless_screen.h"
#include "tests/support/skin_check.h"

namespace paneltest {

class ScreenTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 800;
  static constexpr int kHeight = 600;
  static constexpr uint32_t kBackdrop = 0x303030;

  void SetUp() override {
    if (!std::getenv("VONU_HOME")) setenv("VONU_HOME", "/tmp", 0);
    e.core.SetDefaults();  // the engine's picture names, as the program's start sets them
    watch = std::make_unique<testenv::SkinWatch>(true, e.resources);
    e.paint->Clear(kBackdrop);
  }
  // Three frame passes, then the presented screen as screens/<name>.
  void Save(const std::string& name) {
    for (int i = 0; i < 3; ++i) e.Step();
    std::error_code ec;
    std::filesystem::create_directories(testenv::ScreensDir(), ec);
    const auto& px = e.paint->PresentedBuffer();
    ASSERT_EQ(px.size(), static_cast<size_t>(kWidth) * kHeight);
    EXPECT_TRUE(plat::SavePng(testenv::ScreensDir() + "/" + name, px.data(), kWidth, kHeight, false));
  }
  // The presented pixel (0xRRGGBB).
  uint32_t Pixel(double x, double y) const {
    const auto& px = e.paint->PresentedBuffer();
    const int ix = static_cast<int>(x), iy = static_cast<int>(y);
    if (ix < 0 || iy < 0 || ix >= kWidth || iy >= kHeight || px.size() != static_cast<size_t>(kWidth) * kHeight) {
      ADD_FAILURE() << "no presented pixel at " << x << "," << y;
      return 0;
    }
    return px[static_cast<size_t>(iy) * kWidth + static_cast<size_t>(ix)] & 0xFFFFFF;
  }
  static bool Near(uint32_t a, uint32_t b) { return testenv::NearColour(a, b); }

  Engine e{kWidth, kHeight};
  std::unique_ptr<testenv::SkinWatch> watch;
};

}  // namespace paneltest
