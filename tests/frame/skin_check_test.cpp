// The skin check of the screen tests: a picture or sound that the code asks
// for and the generated skin lacks is listed, and fails the check unless
// the test allows it.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/image_types.h"
#include "platform/text.h"
#include "tests/frame/board_test_support.h"

namespace {

class SkinCheckTest : public boardtest::BoardScreen {};

TEST_F(SkinCheckTest, AMissingNameFailsTheCheck) {
  ImageInfo info;
  scene_->FindImage(info, plat::Utf8ToGbk("系统信息框模板").c_str(), 0);
  EXPECT_NE(info.frame, nullptr);
  scene_->PlaySound("SndHi", 1, nullptr);
  EXPECT_TRUE(watch_->Complete());

  scene_->FindImage(info, plat::Utf8ToGbk("不存在的图片").c_str(), 0);
  EXPECT_EQ(info.frame, nullptr);
  scene_->PlaySound("SndNoSuchSound", 1, nullptr);
  EXPECT_EQ(watch_->Missing(), std::vector<std::string>({"SndNoSuchSound.sound", "不存在的图片.imge"}));
  const ::testing::AssertionResult result = watch_->Complete();
  EXPECT_FALSE(result);
  EXPECT_NE(std::string(result.message()).find("不存在的图片.imge"), std::string::npos);

  const std::vector<std::string> asked = watch_->Asked();
  for (const char* name : {"系统信息框模板.imge", "SndHi.sound", "不存在的图片.imge"})
    EXPECT_NE(std::find(asked.begin(), asked.end(), name), asked.end()) << name;

  watch_->Allow("不存在的图片.imge");
  watch_->Allow("SndNoSuchSound.sound");
  EXPECT_TRUE(watch_->Complete());
}

TEST_F(SkinCheckTest, TheCharacterPicturesAreUnderTheHallRoot) {
  for (const char* file : {"32x32.png", "48x48.png", "135x270.png"})
    EXPECT_TRUE(plat::FileExists(testenv::GeneratedHallRoot() + "/Share/Image/Character/0/" + file)) << file;
}

}  // namespace
