// A scene over the real resource and paint modules: an image registered
// from a file is saved as a pps file that the decoder reads back, and
// unloading with its file takes the resource entry too.
#include <string>
#include <vector>

#include "engine/core/object_module.h"
#include "engine/core/scene_object.h"
#include "engine/media/pps.h"
#include "platform/files.h"
#include "tests/engine_media/paint_test_support.h"
#include "tests/support/test_env.h"

namespace {

// Runs a scene on top of the paint test engine. The object module has to be loaded into the core
// before the scene is added, and one step is run before a test uses the scene.
class SceneOverMedia : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(e.core.LoadModule(objects, 1, 1), ENGINE_OK);
    objects->AddObject(scene, nullptr);
    e.Step();
  }
  painttest::Engine e{64, 48};
  ObjectModule* objects = new ObjectModule();
  SceneObject* scene = new SceneObject();
};

TEST_F(SceneOverMedia, SavedImageReadsBackAsTheSamePixels) {
  const std::string dir = testenv::MakeTempDir("scenepps");
  const std::string png = dir + "/badge.png";
  std::vector<uint32_t> px(6 * 5);
  // Gives every pixel its own colour at full alpha. The largest product, 29 * 0x030507, fits in 24
  // bits and so never reaches the alpha byte.
  for (size_t i = 0; i < px.size(); ++i) px[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x030507);
  std::string error;
  ASSERT_TRUE(plat::SavePng(png, px.data(), 6, 5, true, &error)) << error;
  EXPECT_EQ(scene->AddResourceFile(png.c_str(), nullptr), MakeResourceKey("badge.imge").rs);
  EXPECT_NE(scene->GetResourceData("badge.imge"), nullptr);

  const std::string saved = dir + "/badge.pps";
  ASSERT_EQ(scene->SaveImageAsPps("badge", saved.c_str()), 1);
  auto bytes = plat::ReadFileBytes(saved);
  ASSERT_TRUE(bytes.has_value());
  ImageFrame back;
  ASSERT_GT(PpsDecode(bytes->data(), bytes->size(), back), 0u);
  EXPECT_EQ(back.width, 6);
  EXPECT_EQ(back.height, 5);
  ImageInfo info;
  scene->FindImage(info, "badge", 0);
  // The decoded file is compared with the frame the engine holds, not with px. Sizes are asserted
  // first because both vectors are built from them.
  ASSERT_NE(info.frame, nullptr);
  ASSERT_EQ(back.pixelBytes, info.frame->pixelBytes);
  EXPECT_EQ(std::vector<uint8_t>(back.pixels, back.pixels + back.pixelBytes),
            std::vector<uint8_t>(info.frame->pixels, info.frame->pixels + info.frame->pixelBytes));
  PpsFreeImage(back);

  const std::string none = dir + "/none.pps";
  // A failed save returns 0 and must not leave an empty file behind.
  EXPECT_EQ(scene->SaveImageAsPps("no such image", none.c_str()), 0);
  EXPECT_FALSE(plat::FileExists(none));

  // Unloading with the file: the resource entry goes as well.
  scene->UnloadImage("badge", 1);
  EXPECT_EQ(scene->GetResourceData("badge.imge"), nullptr);
  EXPECT_EQ(e.paint->CachedFrame(MakeResourceKey("badge.imge")), nullptr);
}

TEST_F(SceneOverMedia, ScreenSizeAndBackgroundComeFromThePaintModule) {
  EXPECT_EQ(scene->GetScreenWidth(), 64);
  EXPECT_EQ(scene->GetScreenHeight(), 48);
  scene->PaintClear(0x0000FF);
  // The scene takes red in the low byte, while the background pixel holds it in bits 16 to 23, so
  // 0x0000FF arrives as 0xFF0000. The mask leaves alpha out.
  EXPECT_EQ(e.paint->Background()[0] & 0xFFFFFF, 0xFF0000u);
}

}  // namespace
