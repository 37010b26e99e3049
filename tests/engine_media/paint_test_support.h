#pragma once
// An engine with the resource module and the paint module on a fake clock,
// presenting into a memory surface, its canvases drawing text with block
// glyphs; and in-memory images to draw.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_core.h"
#include "engine/core/image_types.h"
#include "engine/media/paint_module.h"
#include "engine/media/resource_module.h"
#include "engine/media/text_renderer.h"
#include "tests/engine_media/text_test_support.h"
#include "platform/clock.h"
#include "platform/image_codec.h"
#include "platform/present.h"
#include "tests/support/test_env.h"

namespace painttest {

struct Engine {
  plat::FakeClock clock{0xFFFFF000ull};
  GameCore core{&clock};
  texttest::BlockGlyphs glyphs;
  TextRenderer renderer{&glyphs};
  ResourceModule* resources = new ResourceModule();
  plat::MemoryPresentTarget* screen = new plat::MemoryPresentTarget();
  GdiPaintModule* paint =
      new GdiPaintModule(&renderer, std::unique_ptr<plat::PresentTarget>(screen));

  explicit Engine(int width = 64, int height = 48) {
    renderer.Setup();
    core.LoadModule(resources, 1, 1);
    EXPECT_EQ(core.LoadModule(paint, 1, 1), ENGINE_OK);
    paint->Resize(width, height);
  }
  // One frame pass after ms milliseconds.
  void Step(uint32_t ms = 11) {
    clock.Advance(ms);
    core.RunFrame();
  }
  // Registers a PNG file of w x h pixels of one colour word as name.png.
  void AddPng(const std::string& name, int w, int h, uint32_t word) {
    std::vector<uint32_t> px(size_t(w) * h, word);
    const std::string path = testenv::MakeTempDir("paintpng") + "/" + name + ".png";
    std::string error;
    ASSERT_TRUE(plat::SavePng(path, px.data(), w, h, true, &error)) << error;
    EXPECT_EQ(resources->AddFile(path), MakeResourceKey(name + ".imge"));
  }
};

// A true-colour image of one colour word per frame, stacked.
struct MemImage {
  std::vector<uint32_t> block;
  ImageFrame frame;
  MemImage(int w, int h, std::vector<uint32_t> frameWords) {
    for (uint32_t word : frameWords) block.insert(block.end(), size_t(w) * h, word);
    frame.serial = 1;
    frame.width = static_cast<uint16_t>(w);
    frame.height = static_cast<uint16_t>(h);
    frame.frameCount = static_cast<uint16_t>(frameWords.size());
    frame.pixels = reinterpret_cast<uint8_t*>(block.data());
    frame.pixelBytes = static_cast<uint32_t>(block.size() * 4);
    frame.flags = IMAGE_ALPHA;
  }
  ImageInfo Ref(int frameIndex = 0) {
    ImageInfo info;
    info.serial = frame.serial;
    info.frame = &frame;
    info.width = frame.width;
    info.height = frame.height;
    info.frameIndex = frameIndex;
    return info;
  }
};

// Equal but for the blitter's rounding (its blends divide by 256): each of
// the first `channels` bytes within 1.
inline bool WithinOne(uint32_t a, uint32_t b, int channels = 4) {
  for (int shift = 0; shift < 8 * channels; shift += 8) {
    const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
    if (d < -1 || d > 1) return false;
  }
  return true;
}

}  // namespace painttest
