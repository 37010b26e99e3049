// The replay control drawn headless with the generated skin: a writer-made
// replay loaded and sought to its middle, the screen kept as a PNG under the
// build folder's "screens", and pixels probed where the parts must lie.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/canvas_object.h"
#include "engine/core/engine_utils.h"
#include "engine/core/game_core.h"
#include "engine/core/object_module.h"
#include "engine/core/scene_object.h"
#include "engine/core/sprite_object.h"
#include "engine/media/paint_module.h"
#include "engine/media/resource_module.h"
#include "engine/widgets/button.h"
#include "engine/widgets/slider.h"
#include "frame/game_replay.h"
#include "platform/clock.h"
#include "platform/image_codec.h"
#include "platform/present.h"
#include "tests/frame/replay_test_support.h"
#include "tests/support/skin_check.h"

namespace {

namespace ev = replay_events;
using replaytest::TimedRecord;

class ReplayScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("VONU_HOME")) setenv("VONU_HOME", "/tmp", 0);
    plat::SetClock(&clock);
    auto target = std::make_unique<plat::MemoryPresentTarget>();
    present = target.get();
    paint = new GdiPaintModule(nullptr, std::move(target));
    core.LoadModule(resources, 1, 0);
    core.LoadModule(om, 1, 0);
    core.LoadModule(paint, 1, 0);
    paint->Resize(kWidth, kHeight);
    om->SetViewCentre(kWidth / 2, kHeight / 2);
    om->SetViewSize(kWidth, kHeight);
    watch = std::make_unique<testenv::SkinWatch>(true, resources);
    scene = new SceneObject();
    om->AddObject(scene, nullptr);
    paint->Clear(0x303030);
  }
  void TearDown() override { plat::SetClock(nullptr); }
  void Step(int frames = 3) {
    for (int i = 0; i < frames; ++i) {
      clock.Advance(11);
      core.RunFrame();
    }
  }
  uint32_t ScreenPixel(double x, double y) const {
    return present->Pixel(static_cast<int>(x), static_cast<int>(y)) & 0xFFFFFF;
  }
  // The pixel (0xRRGGBB) of an image frame at (x, y).
  static uint32_t ImagePixel(const ImageInfo& info, int x, int y) {
    const ImageFrame& f = *info.frame;
    const size_t row = static_cast<size_t>(info.sourceY) + static_cast<size_t>(f.height) * info.frameIndex + y;
    const uint8_t* p = f.pixels + (row * f.width + info.sourceX + x) * 4;
    return (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
  }
  // Equal but for the blender's rounding (its weights divide by 256).
  static bool Near(uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8) {
      const int d = static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff);
      if (d < -2 || d > 2) return false;
    }
    return true;
  }
  std::string ScreensDir() const {
    std::filesystem::path p =
        std::filesystem::path(testenv::GeneratedSkinDir()).parent_path().parent_path() / "screens";
    std::filesystem::create_directories(p);
    return p.string();
  }

  static constexpr int kWidth = 640;
  static constexpr int kHeight = 120;
  plat::FakeClock clock{0xFFFFFFFFull - 60000};
  GameCore core{&clock};
  ResourceModule* resources = new ResourceModule();
  ObjectModule* om = new ObjectModule();
  plat::MemoryPresentTarget* present = nullptr;
  GdiPaintModule* paint = nullptr;
  std::unique_ptr<testenv::SkinWatch> watch;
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
  Step();
  ASSERT_TRUE(plat::SavePng(ScreensDir() + "/replay_player.png", present->Pixels().data(), present->Width(),
                            present->Height(), false));
  EXPECT_TRUE(watch->Complete());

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
    EXPECT_TRUE(Near(ScreenPixel(b->GetX(), b->GetY() + 8), ImagePixel(info, info.width / 2, info.height / 2 + 8)));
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
