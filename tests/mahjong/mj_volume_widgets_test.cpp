// The volume slider (fill, hover tint, drag within the track, ±20 on a
// track press, the value in its change event) and the digit widget (the
// two-digit mode, the suffix, a new digit picture).
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/canvas_object.h"
#include "engine/core/engine_events.h"
#include "engine/core/event_record.h"
#include "engine/core/scene_object.h"
#include "mahjong/mj_digit_widget.h"
#include "mahjong/mj_volume_slider.h"
#include "tests/support/headless_screen.h"

namespace {

// Receives the slider's change events.
class Listener : public SceneObject {
 public:
  // The int behind param1 is copied out during the call, so nothing depends on the pointer
  // afterwards.
  int OnEvent(const EventRecord& e) override {
    if (e.messageId == kChange) values.push_back(*reinterpret_cast<const int*>(e.param1));
    return 1;
  }
  static constexpr int32_t kChange = 80001152;
  std::vector<int> values;
};

class VolumeWidgetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    screen = std::make_unique<testenv::HeadlessScreen>(300, 200);
    scene = new Listener();
    screen->om->AddObject(scene, nullptr);
  }
  // The slider joins the scene before Create, and the change event carries the scene's id, so that
  // changes come back to Listener. A second call puts another slider on the same spot; they stay
  // apart because Send calls one slider directly.
  VolumeSlider* MakeSlider(int value, int enabled = 1) {
    auto* s = new VolumeSlider();
    scene->AddObject(s);
    ImageInfo track, thumb;
    scene->FindImage(track, "slider_bk", 0);
    scene->FindImage(thumb, "slider_bar", 0);
    const EventRecord change = MakeEvent(scene->GetId(), Listener::kChange);
    s->Create(track, thumb, 1, &change, value, enabled);
    s->SetPosition(150, 100);
    s->Redraw();
    return s;
  }
  // Calls OnEvent without any hit testing, so the event id and not the position says which part
  // was touched. param2 points at a local that is gone once Send returns.
  void Send(VolumeSlider* s, int32_t id, int x, int y) {
    InputData in;
    in.x = x;
    in.y = y;
    EventRecord e = MakeEvent(s->GetId(), id);
    e.param2 = reinterpret_cast<intptr_t>(&in);
    s->OnEvent(e);
  }
  std::unique_ptr<testenv::HeadlessScreen> screen;
  Listener* scene = nullptr;
};

TEST_F(VolumeWidgetsTest, TheFillGrowsFromTheTrackBottomWithTheValue) {
  VolumeSlider* s = MakeSlider(50);
  ASSERT_NE(s->Fill(), nullptr);
  const double h = s->Track()->GetHeight();
  // The fill is cut to whole pixels, so a track 101 high would give 50, while the thumb is checked
  // against the uncut middle.
  EXPECT_NEAR(s->Fill()->GetHeight(), static_cast<int>(0.5 * h), 0.5);
  EXPECT_NEAR(s->Fill()->GetBottom(), s->Track()->GetBottom(), 0.5);
  EXPECT_NEAR(s->ThumbCanvas()->GetY(), s->Track()->GetBottom() - 0.5 * h, 0.5);
  s->SetValue(0);
  EXPECT_FALSE(s->Fill()->IsVisible());
  EXPECT_TRUE(screen->watch->Complete());
}

TEST_F(VolumeWidgetsTest, HoverTintsTheThumbAndKeepsTheLabelHidden) {
  VolumeSlider* s = MakeSlider(50);
  const uint32_t plain = s->ThumbCanvas()->GetPixelRGB(5, 5);
  Send(s, PercentSlider::kThumbEnter, 0, 0);
  EXPECT_EQ(s->IsHovered(), 1);
  EXPECT_NE(s->ThumbCanvas()->GetPixelRGB(5, 5), plain);
  EXPECT_FALSE(s->Label()->IsVisible());
  Send(s, PercentSlider::kThumbLeave, 0, 0);
  EXPECT_EQ(s->IsHovered(), 0);
  // The pixel has to come back exactly, so a tint must not leave a trace that builds up over
  // repeated hovers.
  EXPECT_EQ(s->ThumbCanvas()->GetPixelRGB(5, 5), plain);
}

// A press on the track moves the value 20 towards it, clamped; a drag sets
// it from the pointer while the thumb lies on the track.
TEST_F(VolumeWidgetsTest, TrackPressesAndDragsMoveTheValue) {
  struct Case {
    int value;
    bool above;
    int expected;
    size_t events;
  } cases[] = {{90, true, 100, 1}, {10, false, 0, 1}, {100, true, 100, 0}, {50, false, 30, 1}};
  // 90 + 20 is clamped to 100 and 10 - 20 to 0, with one event each; 50 - 20 gives 30. At 100 a
  // press above changes nothing, and then no event may be sent.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    scene->values.clear();
    VolumeSlider* s = MakeSlider(c.value);
    // Three pixels beyond the thumb's edge puts the press on the wanted side of it.
    const double y = c.above ? s->ThumbCanvas()->GetTop() - 3 : s->ThumbCanvas()->GetBottom() + 3;
    Send(s, PercentSlider::kTrackPress, 150, static_cast<int>(y));
    EXPECT_EQ(s->GetValue(), c.expected);
    EXPECT_EQ(scene->values.size(), c.events);
    if (c.events) {
      EXPECT_EQ(scene->values.back(), c.expected);
    }
  }
  VolumeSlider* s = MakeSlider(50);
  const double bottom = s->Track()->GetBottom(), h = s->Track()->GetHeight();
  // A quarter of the height above the bottom stands for 25.
  Send(s, PercentSlider::kThumbDrag, 150, static_cast<int>(bottom - h / 4));
  EXPECT_EQ(s->GetValue(), 25);
  Send(s, PercentSlider::kThumbDrag, 150, static_cast<int>(bottom + 50));
  EXPECT_EQ(s->GetValue(), 0) << "below the track: clamped";
  VolumeSlider* off = MakeSlider(50, 0);
  // The thumb stands at mid-track, so on an enabled slider this press above it would give 70.
  Send(off, PercentSlider::kTrackPress, 150, static_cast<int>(off->Track()->GetTop()));
  EXPECT_EQ(off->GetValue(), 50) << "a disabled slider";
}

TEST_F(VolumeWidgetsTest, DigitsPadBelowTenUnlessASuffixIsShown) {
  auto* d = new DigitWidget();
  scene->AddObject(d);
  d->Create("digit_Clock_big", 0);
  d->SetZeroPad(1);
  struct Case {
    int value;
    const char* text;
  } cases[] = {{7, "07"}, {0, "00"}, {10, "10"}, {123, "123"}};
  // Padding fills up to two digits and cuts nothing, so 123 stays whole.
  for (const Case& c : cases) {
    d->SetValue(c.value);
    EXPECT_EQ(d->GetShownText(), c.text);
  }
  d->SetSuffix("s");
  // Zero padding is still on here, yet the suffix wins over it. The value is set again after each
  // change of mode, before the text is read.
  d->SetValue(7);
  EXPECT_EQ(d->GetShownText(), "7s");
  d->ClearSuffix();
  d->SetZeroPad(0);
  d->SetValue(7);
  EXPECT_EQ(d->GetShownText(), "7");
  // Another digit picture: the canvas two of its frames wide.
  ImageInfo small;
  scene->FindImage(small, "digit_basesdeposit_small", 0);
  d->SetDigitImage("digit_basesdeposit_small");
  EXPECT_EQ(d->GetCellWidth(), small.width * 2);
  EXPECT_EQ(d->GetLineHeight(), small.height);
  EXPECT_NE(d->FindGlyph('9'), nullptr);
  d->SetDigitImage("no_such_digits");
  EXPECT_EQ(d->GetCellWidth(), small.width * 2) << "a missing picture changes nothing";
  // The miss for the made-up name is expected, so it has to be allowed before Complete is asked.
  screen->watch->Allow("no_such_digits.imge");
  EXPECT_TRUE(screen->watch->Complete());
}

}  // namespace
