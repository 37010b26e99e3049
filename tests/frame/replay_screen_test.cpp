// The replay control drawn headless with the generated skin: a writer-made
// replay loaded and sought to its middle, the screen kept as a PNG under the
// build folder's "screens", and pixels probed where the parts must lie.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/canvas_object.h"
#include "engine/core/engine_utils.h"
#include "engine/core/scene_object.h"
#include "engine/core/sprite_object.h"
#include "engine/widgets/button.h"
#include "engine/widgets/slider.h"
#include "frame/game_replay.h"
#include "tests/frame/replay_test_support.h"
#include "tests/support/headless_screen.h"

namespace {

namespace ev = replay_events;
using replaytest::TimedRecord;

class ReplayScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scene = new SceneObject();
    screen.om->AddObject(scene, nullptr);
    screen.paint->Clear(0x303030);
  }
  uint32_t ScreenPixel(double x, double y) const {
    return screen.ScreenPixel(static_cast<int>(x), static_cast<int>(y));
  }

  testenv::HeadlessScreen screen{640, 120};
  SceneObject* scene = nullptr;
  replaytest::SeatHost host;
};

TEST_F(ReplayScreenTest, TheControlShowsItsButtonsBoardAndProgress) {
  auto* player = new GameReplay(&host);
  player->SetPosition(20, 60);
  scene->AddObject(player);
  player->SetTopLayer();
  player->SetDepth(10000.0);
  player->SetInterval(5000);

  const std::vector<TimedRecord> records = {
      {0, 211011, replaytest::SitBody(replaytest::Player(1003, 2, "west", 300))},
      {30000, 211600, replaytest::SilverBody(1, 2500)},
      {60000, 211600, replaytest::SilverBody(0, 900)},
  };
  const std::vector<uint8_t> file = replaytest::GameFile(records);
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("vonu_replay_screen_" + std::to_string(::getpid()) + ".qzrep"))
                               .string();
  ASSERT_EQ(WriteWholeFile(path, file.data(), file.size()), 1);
  ASSERT_TRUE(player->LoadFile(path));
  std::filesystem::remove(path);
  player->Show();
  player->Invalidate();
  player->SeekToTime(45000);  // the first two records: half of the minute
  player->UpdateProgressBoard();
  screen.Step(3);
  ASSERT_TRUE(screen.SaveScreen("replay_player.png"));
  EXPECT_TRUE(screen.watch->Complete());

  // Every button shows its picture's normal frame at its centre.
  for (int32_t e : {ev::kPlay, ev::kRestart, ev::kPreviousStep, ev::kNextStep, ev::kOpenFile}) {
    SCOPED_TRACE(e);
    Button* b = player->GetButton(e);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->IsVisible());
    ImageInfo info;
    b->GetSprite()->GetImageRef(info);
    ASSERT_NE(info.frame, nullptr);
    const int frame = b->IsInputEnabled() ? 0 : 3;
    info.frameIndex = frame;
    EXPECT_TRUE(testenv::NearColour(ScreenPixel(b->GetX(), b->GetY() + 8),
                                    screen.ImagePixel(info, info.width / 2, info.height / 2 + 8)));
  }
  // The parts stand in one row, left to right, none overlapping.
  double right = player->GetBoard()->GetRight();
  for (int32_t e : {ev::kPlay, ev::kRestart, ev::kPreviousStep, ev::kNextStep}) {
    EXPECT_GE(player->GetButton(e)->GetLeft(), right);
    right = player->GetButton(e)->GetRight();
  }
  EXPECT_GE(player->GetSlider()->GetLeft(), right);
  EXPECT_GE(player->GetButton(ev::kOpenFile)->GetLeft(), player->GetSlider()->GetRight());

  // The slider is filled to a half: its fill lies left of the middle and
  // the track shows right of it.
  Slider* s = player->GetSlider();
  EXPECT_NEAR(s->GetValue(), 0.5, 1e-9);
  const double y = s->GetY();
  const uint32_t fillSide = ScreenPixel(s->GetLeft() + s->GetWidth() * 0.25, y);
  const uint32_t trackSide = ScreenPixel(s->GetLeft() + s->GetWidth() * 0.75, y);
  EXPECT_NE(fillSide, trackSide);

  // The board carries the progress text in white over its picture.
  EXPECT_EQ(player->ProgressText(), "00:30/01:00");
  CanvasObject* board = player->GetBoard();
  bool white = false;
  for (int x = static_cast<int>(board->GetLeft()); x < board->GetRight() && !white; ++x)
    for (int yy = static_cast<int>(board->GetTop()); yy < board->GetBottom() && !white; ++yy)
      white = (ScreenPixel(x, yy) & 0xC0C0C0) == 0xC0C0C0;  // a light pixel of the white text
  EXPECT_TRUE(white);
}

}  // namespace
