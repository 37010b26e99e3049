/*
 * Checks a slider's value, drawing, dragging and animation on a fake scene and clock. SetUp builds
 * the fakes and the owner, then Make must run before a test touches the slider. Input reaches its
 * parts as copies of their own handler records through Fire, while ButtonInput answers when the
 * state of the buttons is polled. Results come back three ways: the slider's getters, the image
 * widths ImagePainter collects, and the events Owner sorts into drags, sets and the rest.
 */
#include "engine/widgets/slider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/canvas_object.h"
#include "engine/core/engine_events.h"
#include "engine/core/sprite_object.h"
#include "tests/engine_core/scene_api_fakes.h"
#include "tests/engine_widgets/widget_test_support.h"


namespace {

using scenetest::SceneFixture;
using widgettest::Fire;

// An input module whose mouse buttons the test holds down or lets go.
class ButtonInput : public scenetest::FakeInput {
 public:
  using FakeInput::FakeInput;
  // Resets the whole record first, so a poll carries the button state alone and no pointer
  // position.
  void GetInputData(InputData& out) const override {
    out = InputData{};
    out.state = state;
  }
  uint32_t state = 0;
};

// Records the widths of the images drawn into canvases.
class ImagePainter : public scenetest::FakePainter {
 public:
  void DrawImage(uint32_t*, int32_t, int32_t, uint32_t, const ImageFrame&, const CanvasImageDraw& d) override {
    widths.push_back({d.width, d.sourceWidth});
  }
  std::vector<std::pair<int, int>> widths;
};

// Copies the doubles behind param1 while the event is being handled, so the tests compare values
// and keep no pointer. An id that is neither of the two slider events lands in other, which is
// where the done records of the animated moves show up.
struct Owner : objtest::Probe {
  int OnEvent(const EventRecord& r) override {
    if (r.messageId == EV_SCROLL_CHANGED) {
      const auto* v = reinterpret_cast<const double*>(r.param1);
      drags.push_back({v[0], v[1], v[2]});
    } else if (r.messageId == EV_SLIDER_SET) {
      sets.push_back(*reinterpret_cast<const double*>(r.param1));
    } else {
      other.push_back(r.messageId);
    }
    return 1;
  }
  std::vector<std::vector<double>> drags;
  std::vector<double> sets;
  std::vector<int32_t> other;
};

class SliderTest : public SceneFixture {
 protected:
  void SetUp() override {
    // The base fixture already holds an input module, so that one is deleted before its pointer is
    // replaced. buttons is the same object under its own type, which lets a test change state.
    delete input;
    input = buttons = new ButtonInput(&journal);
    SceneFixture::SetUp();
    SetDefaultCanvasPainter(&images);
    // The images must be registered before Ref looks them up by name.
    paint->images["bar"] = &barImage;
    paint->images["knob"] = &knobImage;
    owner = new Owner();
    om->AddObject(owner, nullptr);
  }
  ImageInfo Ref(const char* name, int frame = 0) {
    ImageInfo ref;
    scene->FindImage(ref, name, frame);
    return ref;
  }
  // A test may call this again in a loop: slider then points to the newest one, while the owner
  // and its recorded events carry over and have to be cleared by the test.
  void Make(const ImageInfo& fill, double value = 0) {
    slider = new Slider();
    scene->AddObject(slider);
    slider->Create(Ref("bar", 0), fill, value);
    slider->SetPosition(400, 300);
    slider->SetThumb(Ref("knob"), owner->GetId());
    slider->EnableDrag(1);
    Step();
  }
  // Columns of the fill image drawn by the last SetValue (the drawn width
  // and the width taken from the image agree).
  int FilledColumns() const {
    // No recorded image counts as zero columns, so a value of 0 passes when nothing is drawn at
    // all.
    if (images.widths.empty()) return 0;
    EXPECT_EQ(images.widths.back().first, images.widths.back().second);
    return images.widths.back().first;
  }
  // Runs frame passes until the value changes (at most ms milliseconds).
  double NextValue(uint32_t ms = 300) {
    // Stops at the first change, so successive calls return successive steps. If the value stands
    // still for the whole time, the old value comes back.
    const double before = slider->GetValue();
    for (uint32_t t = 0; t < ms && slider->GetValue() == before; t += 10) Step(10);
    return slider->GetValue();
  }
  InputData Mouse(double x, int dx = 0) const {
    InputData in;
    // The cast drops the fraction, so a press can land up to one column left of the x asked for.
    in.x = static_cast<int32_t>(x);
    in.y = 300;
    in.dx = dx;
    in.state = 0x10;
    return in;
  }

  ImagePainter images;
  // Frame 0 serves as the bar and frame 1 as the fill. With 101 columns a value of 0.5 falls
  // between two columns, which makes the rounding visible.
  objtest::TestImage barImage{101, 10, 2};
  objtest::TestImage knobImage{6, 6, 2};
  ButtonInput* buttons = nullptr;
  Owner* owner = nullptr;
  Slider* slider = nullptr;
};

TEST_F(SliderTest, ValueShowsAsFilledColumnsWithTheThumbAtTheirEnd) {
  struct Case {
    double set, kept;
    int columns;
  };
  // Values are clamped to 0..1 and part columns are dropped: 0.5 x 101 = 50.5 gives 50, and 0.999
  // x 101 = 100.899 gives 100, so only a full 1.0 reaches column 101.
  const Case cases[] = {{0.5, 0.5, 50}, {1.5, 1.0, 101}, {-0.5, 0, 0}, {1.0, 1.0, 101},
                        {0.999, 0.999, 100}, {0, 0, 0}};
  Make(Ref("bar", 1));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    images.widths.clear();
    slider->SetValue(c.set);
    EXPECT_DOUBLE_EQ(slider->GetValue(), c.kept);
    EXPECT_EQ(FilledColumns(), c.columns);
    EXPECT_DOUBLE_EQ(slider->Thumb()->GetX(), slider->Fill()->GetLeft() + c.columns);
  }
  // Setting the value from code is silent; EV_SLIDER_SET is for the user's actions.
  EXPECT_TRUE(owner->sets.empty());
}

TEST_F(SliderTest, PressIntoTheBarSetsTheValueAndTellsTheOwner) {
  Make(Ref("bar", 1));
  const double left = slider->Fill()->GetLeft();
  // One press inside the bar and one beyond each end, which clamp to 0 and 1. The tolerance of
  // 0.01 below is about one column, 1 / 101.
  const std::pair<double, double> presses[] = {{left + 50.5, 0.5}, {left - 20, 0}, {left + 500, 1}};
  for (auto [x, value] : presses) {
    Fire(slider->GetBody(), EV_LBUTTON_DOWN, Mouse(x));
    ASSERT_FALSE(owner->sets.empty());
    EXPECT_NEAR(owner->sets.back(), value, 0.01) << x;
    EXPECT_NEAR(slider->GetValue(), value, 0.01) << x;
  }
}

// Every way a drag can end: each must let later SetValue calls through.
TEST_F(SliderTest, DragEndsWhereverTheButtonIsReleased) {
  // The pressed thumb gets the release wherever it happens, and its click
  // after a release on it; kReleaseElsewhere is a release no part heard.
  enum End { kClickOnThumb, kReleaseOnThumb, kReleaseOffThumb, kReleaseOnBar, kReleaseElsewhere };
  for (End end : {kClickOnThumb, kReleaseOnThumb, kReleaseOffThumb, kReleaseOnBar, kReleaseElsewhere}) {
    SCOPED_TRACE(end);
    Make(Ref("bar", 1), 0.5);
    // The owner lives through all rounds, and the counts below are per round.
    owner->drags.clear();
    owner->sets.clear();
    buttons->state = 0x10;
    Fire(slider->Thumb(), EV_DRAG, Mouse(0, 20));
    ASSERT_TRUE(slider->IsDragging());
    ASSERT_EQ(owner->drags.size(), 1u);
    // The drag reports position, lower end and upper end in columns: 0.5 fills 50 of 101, and a
    // move of 20 makes 70.
    EXPECT_EQ(owner->drags[0], (std::vector<double>{70, 0, 101}));
    slider->SetValue(0.1);  // ignored while the drag lasts
    EXPECT_NEAR(slider->GetValue(), 70.0 / 101, 1e-9);

    buttons->state = 0;
    const double onThumb = slider->Thumb()->GetX();
    if (end == kClickOnThumb) Fire(slider->Thumb(), EV_CLICK, Mouse(0));
    // Both events arrive here, yet exactly one EV_SLIDER_SET is expected: the release ends the
    // drag and the click after it must not report again.
    if (end == kReleaseOnThumb) {
      Fire(slider->Thumb(), EV_LBUTTON_UP, Mouse(onThumb));
      Fire(slider->Thumb(), EV_CLICK, Mouse(onThumb));
    }
    if (end == kReleaseOffThumb) Fire(slider->Thumb(), EV_LBUTTON_UP, Mouse(onThumb + 200));
    if (end == kReleaseOnBar) Fire(slider->GetBody(), EV_LBUTTON_UP, Mouse(0));
    // With no event for the release, the slider can notice it only from the polled button state,
    // so this case is checked after the next SetValue.
    if (end != kReleaseElsewhere) {
      EXPECT_FALSE(slider->IsDragging());
      ASSERT_EQ(owner->sets.size(), 1u);
      EXPECT_NEAR(owner->sets[0], 70.0 / 101, 1e-9);
    }
    slider->SetValue(0.25);
    EXPECT_FALSE(slider->IsDragging());
    EXPECT_DOUBLE_EQ(slider->GetValue(), 0.25);
    slider->SetValue(0.75);
    EXPECT_DOUBLE_EQ(slider->GetValue(), 0.75);
  }
}

TEST_F(SliderTest, ReleaseWithoutADragSendsNothing) {
  Make(Ref("bar", 1), 0.5);
  Fire(slider->GetBody(), EV_LBUTTON_UP, Mouse(0));
  Fire(slider->Fill(), EV_LBUTTON_UP, Mouse(0));
  EXPECT_TRUE(owner->sets.empty());
}

TEST_F(SliderTest, EmptyFillGivesZeroNotADivisionByZero) {
  ImageInfo empty = Ref("bar", 1);
  // The value is a position divided by the fill's width, so a width of 0 needs its own answer: 0
  // for the press and three zeros for the drag.
  empty.width = 0;
  Make(empty, 0.5);
  Fire(slider->GetBody(), EV_LBUTTON_DOWN, Mouse(410));
  buttons->state = 0x10;
  Fire(slider->Thumb(), EV_DRAG, Mouse(0, 5));
  ASSERT_EQ(owner->sets.size(), 1u);
  EXPECT_EQ(owner->sets[0], 0);
  ASSERT_EQ(owner->drags.size(), 1u);
  EXPECT_EQ(owner->drags[0], (std::vector<double>{0, 0, 0}));
  EXPECT_EQ(slider->GetValue(), 0);
}

TEST_F(SliderTest, AnimatedMoveStepsToTheTargetAndSendsDoneOnce) {
  Make(Ref("bar", 1), 0);
  const EventRecord done = MakeEvent(owner->GetId(), 4242, 0, 0);
  // The step's sign does not matter, the target gives the direction. The last step is shortened:
  // 0.3 + 0.1 would pass 0.35, so the value stops there.
  slider->AnimateTo(0.35, -0.1, 100, &done);
  for (double v : {0.1, 0.2, 0.3, 0.35}) EXPECT_NEAR(NextValue(), v, 1e-9);
  EXPECT_DOUBLE_EQ(NextValue(500), 0.35);  // the move is over
  EXPECT_EQ(owner->other, (std::vector<int32_t>{4242}));
}

TEST_F(SliderTest, NewMoveReplacesARunningOneAndStepZeroIsOneHundredth) {
  Make(Ref("bar", 1), 0.5);
  slider->AnimateTo(1.0, 0.2, 100, nullptr);
  // Half the interval of 100 ms, so the first move has not ticked when the second one starts.
  Run(50);
  slider->AnimateTo(0.0, 0, 100, nullptr);  // the first move's tick is still pending
  // The old move's tick falls due first and is ignored: the value only goes down.
  EXPECT_NEAR(NextValue(), 0.49, 1e-9);
  EXPECT_NEAR(NextValue(), 0.48, 1e-9);
  EXPECT_TRUE(owner->other.empty());
}

// The value stays in 0..1, so a move towards a target beyond it ends at the
// edge with its done record instead of ticking for ever.
TEST_F(SliderTest, MoveTowardsATargetOutsideTheBarEndsAtItsEdge) {
  // From 0.5 in steps of 0.25 the edge is reached after two ticks, while the target itself can
  // never be equalled.
  const std::pair<double, double> cases[] = {{1.5, 1.0}, {-0.5, 0.0}};
  for (auto [target, edge] : cases) {
    SCOPED_TRACE(target);
    Make(Ref("bar", 1), 0.5);
    owner->other.clear();
    const EventRecord done = MakeEvent(owner->GetId(), 4242, 0, 0);
    slider->AnimateTo(target, 0.25, 100, &done);
    Run(1000);
    EXPECT_DOUBLE_EQ(slider->GetValue(), edge);
    EXPECT_EQ(owner->other, (std::vector<int32_t>{4242}));
    const uint64_t generation = slider->Generation();
    Run(1000);
    EXPECT_EQ(slider->Generation(), generation);  // no tick left
  }
}

TEST_F(SliderTest, HideStopsTheThumbAnimationAndShowRestartsIt) {
  objtest::TestImage animated{6, 6, 2, {40, 40}};
  // Replaces the knob before Make, because SetThumb gets its image reference there.
  paint->images["knob"] = &animated;
  Make(Ref("bar", 1));
  auto framesSeen = [&] {
    std::vector<int> seen;
    for (int t = 0; t < 20; ++t) {
      Step(10);
      const int f = slider->Thumb()->GetCurrentFrame();
      // Notes a frame only when it differs from the last one, so a size of 1 means the animation
      // stood still for the 200 ms watched.
      if (seen.empty() || seen.back() != f) seen.push_back(f);
    }
    return seen;
  };
  slider->Show();
  EXPECT_GT(framesSeen().size(), 1u);
  slider->Hide();
  Step();
  EXPECT_FALSE(slider->IsVisible());
  EXPECT_EQ(framesSeen().size(), 1u);
  slider->Show();
  EXPECT_GT(framesSeen().size(), 1u);
}

}  // namespace
