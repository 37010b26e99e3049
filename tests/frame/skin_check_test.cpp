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

// The engine names the scroll bars' pictures itself (the core's string
// variables 22-31): the skin holds them, each bar's parts one thickness
// (a bar is as thick as its track, a list's as its thumb), the thumbs with
// their three states, tracks and thumbs with end caps shorter than half
// their length so that their middles stretch.
TEST_F(SkinCheckTest, TheEnginesScrollBarPicturesAreInTheSkin) {
  struct Bar {
    int firstVar;
    bool vertical;
  };
  for (const Bar bar : {Bar{22, true}, Bar{27, false}}) {
    SCOPED_TRACE(bar.vertical ? "vertical" : "horizontal");
    ImageInfo parts[5];
    for (int i = 0; i < 5; ++i) {
      const char* name = core_.GetStringVar(bar.firstVar + i);
      ASSERT_NE(name, nullptr);
      scene_->FindImage(parts[i], name, 0);
      ASSERT_NE(parts[i].frame, nullptr) << name;
    }
    const ImageInfo &track = parts[0], &thumb = parts[1], &first = parts[3], &second = parts[4];
    auto thickness = [&](const ImageInfo& i) { return bar.vertical ? i.width : i.height; };
    auto length = [&](const ImageInfo& i) { return bar.vertical ? i.height : i.width; };
    auto cap = [&](const ImageInfo& i) {
      return (length(i) + 1) / 2 + (bar.vertical ? i.frame->hotSpotY : i.frame->hotSpotX);
    };
    EXPECT_GE(thickness(track), 12);
    for (const ImageInfo* part : {&thumb, &first, &second}) EXPECT_EQ(thickness(*part), thickness(track));
    EXPECT_EQ(thumb.frame->frameCount, 3);
    for (const ImageInfo* strip : {&track, &thumb}) {
      EXPECT_GT(cap(*strip), 0);
      EXPECT_LT(2 * cap(*strip), length(*strip));
    }
  }
  EXPECT_TRUE(watch_->Complete());
}

TEST_F(SkinCheckTest, TheCharacterPicturesAreUnderTheHallRoot) {
  for (const char* file : {"32x32.png", "48x48.png", "135x270.png"})
    EXPECT_TRUE(plat::FileExists(testenv::GeneratedHallRoot() + "/Share/Image/Character/0/" + file)) << file;
}

}  // namespace
