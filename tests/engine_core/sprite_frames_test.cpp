// Sprites over cached frames: the reference they take, the frame they show
// and the animation steps the timed actions use.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/sprite_object.h"

namespace {

// An image of 2 x 2 pixels per frame that owns its blocks. The frame points into block and delays,
// and info points at the frame, so a copy would still refer to the original; each test keeps its
// own and lets it outlive the draws on the sprite.
struct Animation {
  std::vector<uint8_t> block;
  std::vector<uint32_t> delays;
  ImageFrame frame;
  ImageInfo info;
  explicit Animation(std::vector<uint32_t> d) : delays(std::move(d)) {
    block.assign(2 * 2 * delays.size() * 4, 0xFF);
    frame.serial = 7;
    frame.width = 2;
    frame.height = 2;
    frame.frameCount = static_cast<uint16_t>(delays.size());
    frame.pixels = block.data();
    frame.pixelBytes = static_cast<uint32_t>(block.size());
    frame.flags = IMAGE_DELAYS | IMAGE_ALPHA;
    frame.delays = delays.data();
    // Has to equal the serial of the frame, which is what keeps the reference valid.
    info.serial = 7;
    info.frame = &frame;
    info.width = 2;
    info.height = 2;
  }
};

TEST(SpriteImage, SetImageTakesTheReferenceAndOptionallyTheSize) {
  Animation a({100, 100, 200});
  SpriteObject s;
  EXPECT_EQ(s.GetType(), 2);
  EXPECT_FALSE(s.GetImage()->IsValid());
  // With 0 as second argument the sprite takes the image but keeps its own size, still 0 here;
  // with 1 it takes 2 x 2 from the image.
  s.SetImage(a.info, 0);
  EXPECT_TRUE(s.GetImage()->IsValid());
  EXPECT_EQ(s.GetWidth(), 0);
  s.SetImage(a.info, 1);
  EXPECT_EQ(s.GetWidth(), 2);
  EXPECT_EQ(s.GetHeight(), 2);
  s.SetMatteColour(0x112233);
  ImageInfo out;
  s.GetImageRef(out);
  EXPECT_EQ(out.matteColour, 0x112233u);
  // A cache that frees the frame zeroes it: the reference goes stale.
  a.frame.serial = 0;
  EXPECT_FALSE(s.GetImage()->IsValid());
}

// SetFrame and NextFrame return the delay of the frame they arrive at. From frame 1, NextFrame
// reaches frame 2 and gives 200.
TEST(SpriteImage, FrameSteps) {
  Animation a({100, 100, 200, 50});
  SpriteObject s;
  s.SetImage(a.info, 1);
  EXPECT_EQ(s.GetFrameCount(), 4);
  EXPECT_EQ(s.SetFrame(5), 100u);  // 5 mod 4
  EXPECT_EQ(s.GetCurrentFrame(), 1);
  EXPECT_TRUE(a.frame.flags & IMAGE_CHANGED);
  EXPECT_EQ(s.NextFrame(), 200u);
  EXPECT_EQ(s.GetTotalDuration(), 450u);
  // The end frame is not counted: 50 for frame 3 and 100 for frame 0 make 150.
  EXPECT_EQ(s.DurationBetween(3, 1), 150u);  // wraps: 3, 0
  EXPECT_EQ(s.DurationBetween(2, 2), 0u);
  EXPECT_EQ(s.SetFrame(-1), 50u);  // taken as 65535: frame 3
  EXPECT_EQ(s.GetCurrentFrame(), 3);
}

TEST(SpriteImage, FrameAtTime) {
  Animation a({100, 100, 200});
  SpriteObject s;
  s.SetImage(a.info, 1);
  // One round lasts 400, and time wraps on it. 250 less the two delays of 100 leaves 50, inside
  // frame 2; 499 wraps to 99, still in frame 0.
  const std::vector<std::pair<uint32_t, int>> cases = {{0, 0}, {99, 0}, {100, 1}, {250, 2}, {400, 0}, {499, 0}};
  for (auto [elapsed, expected] : cases) {
    s.FrameAtTime(elapsed, 0);
    EXPECT_EQ(s.GetCurrentFrame(), expected) << elapsed;
  }
}

TEST(SpriteImage, SingleFrameAndNoFrame) {
  Animation a({100});
  SpriteObject s;
  EXPECT_EQ(s.SetFrame(3), 0u);
  EXPECT_EQ(s.GetFrameCount(), 0);
  s.SetImage(a.info, 1);
  // A single frame has nothing to step to, so the result is 0 and not its delay of 100.
  EXPECT_EQ(s.SetFrame(3), 0u);
  EXPECT_EQ(s.NextFrame(), 0u);
  EXPECT_EQ(s.GetCurrentFrame(), 0);
}

TEST(SpriteImage, FrameCountOfZeroReadsTheFirstFrame) {
  Animation a({100});
  a.frame.frameCount = 0;
  SpriteObject s;
  s.SetImage(a.info, 1);
  EXPECT_EQ(s.GetImage()->GetPixelAlpha(1, 1), 255);
  EXPECT_TRUE(s.GetImage()->IsOpaqueAt(0, 0));
}

}  // namespace
