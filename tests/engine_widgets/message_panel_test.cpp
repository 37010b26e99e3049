// The scene's message panel and detail panel once the widget library has
// installed its prompt box: the panel's size, where its buttons and
// countdown go, the answers it posts, and the bare canvas without the
// factory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/canvas_object.h"
#include "engine/core/engine_events.h"
#include "engine/core/prompt_factory.h"
#include "engine/widgets/button.h"
#include "engine/widgets/prompt_box.h"
#include "engine/widgets/widget_factories.h"
#include "tests/engine_core/scene_api_fakes.h"
#include "tests/engine_widgets/widget_test_support.h"

namespace {

constexpr int32_t kOk = 80000501;
constexpr int32_t kCancel = 80000502;

class MessagePanelTest : public scenetest::SceneFixture {
 protected:
  void SetUp() override {
    // Installed before the base SetUp, so the factory is in place while the scene is built. It is
    // global state, which is why TearDown takes it out again for the tests that follow.
    InstallWidgetFactories();
    SceneFixture::SetUp();
    owner = new objtest::Probe(&heard);
    scene->AddObject(owner);
    // Lets the events of adding the owner pass, so that the log starts empty for the panel.
    Step();
    heard.clear();
  }
  void TearDown() override {
    SetPromptFactory(nullptr);
    SceneFixture::TearDown();
  }
  // Each null record leaves out its button. The two records are locals that end with this call,
  // while answers come much later, so the panel cannot rely on their addresses. box is set anew
  // each time and is null if the canvas has no PromptBox as owner.
  CanvasObject* Show(const char* text, bool ok, bool cancel, int seconds) {
    const EventRecord okRecord = MakeEvent(owner->GetId(), kOk);
    const EventRecord cancelRecord = MakeEvent(owner->GetId(), kCancel);
    auto* canvas = dynamic_cast<CanvasObject*>(
        scene->ShowMessage(text, ok ? &okRecord : nullptr, cancel ? &cancelRecord : nullptr, seconds));
    box = canvas ? dynamic_cast<PromptBox*>(canvas->GetOwner()) : nullptr;
    return canvas;
  }
  // A click that lands on the button's centre.
  void Click(PushButton* button) { widgettest::ClickCentre(button, scene); }
  std::vector<int32_t> Answers() const { return widgettest::MessagesTo(heard, owner->GetId()); }

  objtest::Probe* owner = nullptr;
  // Points to the panel of the last Show and dangles once that panel has closed, so tests take its
  // id first and look that up afterwards.
  PromptBox* box = nullptr;
};

struct Layout {
  const char* name;
  const char* text;
  bool ok, cancel;
  int seconds;
  int width, height;
  // Centres on the 800 x 600 screen; -1 where there is no such part.
  int okX, okY, cancelX, cancelY, countX, countY;
};

class MessageLayoutTest : public MessagePanelTest, public ::testing::WithParamInterface<Layout> {};

// The canvas is centred at y 300, so a height of 70 puts its bottom at 335 and the button line at
// 315; a height of 90 gives 345 and 325.
TEST_P(MessageLayoutTest, PartsSitOnTheLineTwentyPixelsAboveTheBottom) {
  const Layout& l = GetParam();
  CanvasObject* canvas = Show(l.text, l.ok, l.cancel, l.seconds);
  ASSERT_NE(canvas, nullptr);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(canvas->PixelWidth(), l.width);
  EXPECT_EQ(canvas->PixelHeight(), l.height);
  EXPECT_EQ(canvas->GetX(), 400);
  EXPECT_EQ(canvas->GetY(), 300);
  auto check = [](GameObject* part, int x, int y, const char* what) {
    SCOPED_TRACE(what);
    // A negative x means that the part must not exist at all, not merely be hidden.
    if (x < 0) {
      EXPECT_EQ(part, nullptr);
      return;
    }
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->GetX(), x);
    EXPECT_EQ(part->GetY(), y);
  };
  check(box->GetOkButton(), l.okX, l.okY, "ok");
  check(box->GetCancelButton(), l.cancelX, l.cancelY, "cancel");
  check(box->GetCountdownCanvas(), l.countX, l.countY, "countdown");
}

// One line of text adds 20 to the height of 70. The panel reaches from x 300 to 500: with an OK
// button the countdown stands at 490, 10 from the right edge, and without one at 410. Only with
// both buttons does it move up, to y 300.
INSTANTIATE_TEST_SUITE_P(
    Panels, MessageLayoutTest,
    ::testing::Values(
        // Empty text: 200 x 70; OK alone on the centre line, 20 above the bottom (335).
        Layout{"EmptyOkAlone", "", true, false, 0, 200, 70, 400, 315, -1, -1, -1, -1},
        // Both buttons either side of the centre; the countdown at the right
        // edge, just above the OK button.
        Layout{"BothWithCountdown", "hello", true, true, 9, 200, 90, 350, 325, 450, 325, 490, 300},
        Layout{"OkWithCountdown", "hello", true, false, 9, 200, 90, 400, 325, -1, -1, 490, 325},
        // A lone Cancel button takes the OK button's place.
        Layout{"CancelWithCountdown", "hello", false, true, 9, 200, 90, -1, -1, 400, 325, 410, 325},
        Layout{"CountdownAlone", "hello", false, false, 9, 200, 90, -1, -1, -1, -1, 410, 325},
        Layout{"Nothing", "", false, false, 0, 200, 70, -1, -1, -1, -1, -1, -1}),
    [](const ::testing::TestParamInfo<Layout>& p) { return std::string(p.param.name); });

TEST_F(MessagePanelTest, PanelFadesInAboveEverythingAndAnswersTheOwner) {
  CanvasObject* canvas = Show("question", true, true, 0);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(canvas->GetDepth(), 100000.0);
  EXPECT_GT(box->GetOkButton()->GetDepth(), canvas->GetDepth());
  // Buttons start invisible and fade in like the canvas; 400 ms are enough for both to reach full
  // alpha.
  EXPECT_EQ(box->GetOkButton()->GetAlpha(), 0);
  Run(400);
  EXPECT_DOUBLE_EQ(canvas->GetAlpha(), 1.0);
  EXPECT_DOUBLE_EQ(box->GetCancelButton()->GetAlpha(), 1.0);
  const int32_t id = box->GetId();
  Click(box->GetCancelButton());
  // Leaves time for the answer to arrive and the panel to close. Comparing the whole list also
  // rules out a second answer.
  Run(1000);
  EXPECT_EQ(Answers(), std::vector<int32_t>{kCancel});
  EXPECT_EQ(om->FindById(id), nullptr);
}

TEST_F(MessagePanelTest, AnswerDuringTheFadeInStillClosesThePanel) {
  Show("quick", true, false, 0);
  ASSERT_NE(box, nullptr);
  const int32_t id = box->GetId();
  // A single pass leaves the fade unfinished, so the click comes while the panel is still fading
  // in. The fade must not keep it from closing.
  Step();
  Click(box->GetOkButton());
  Run(1500);
  EXPECT_EQ(Answers(), std::vector<int32_t>{kOk});
  EXPECT_EQ(om->FindById(id), nullptr);
}

TEST_F(MessagePanelTest, TimedOutPanelCancelsAndGoes) {
  Show("later", true, true, 2);
  const int32_t id = box->GetId();
  // Covers the 2 seconds of the countdown and the closing after it. Running out sends the same
  // record as a click on Cancel.
  Run(4000);
  EXPECT_EQ(Answers(), std::vector<int32_t>{kCancel});
  EXPECT_EQ(om->FindById(id), nullptr);
}

TEST_F(MessagePanelTest, DetailPanelIsABoxWithoutButtonsThatStays) {
  auto* canvas = dynamic_cast<CanvasObject*>(scene->ShowSystemDetail());
  ASSERT_NE(canvas, nullptr);
  auto* detail = dynamic_cast<PromptBox*>(canvas->GetOwner());
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(detail->GetOkButton(), nullptr);
  EXPECT_EQ(detail->GetCancelButton(), nullptr);
  EXPECT_EQ(detail->GetCountdownCanvas(), nullptr);
  EXPECT_EQ(canvas->PixelWidth(), 300);
  EXPECT_EQ(canvas->PixelHeight(), 200);
  EXPECT_EQ(canvas->GetX(), 400);
  EXPECT_EQ(canvas->GetY(), 300);
  // Samples the middle column, 10 pixels above the bottom edge of the 200-pixel panel.
  EXPECT_EQ(canvas->GetPixelRGB(150, 190), 0x8000u);
  // Well beyond the time in which a message panel closes; this one has no countdown and has to
  // stay, fully opaque.
  Run(5000);
  EXPECT_EQ(om->FindById(detail->GetId()), detail);
  EXPECT_DOUBLE_EQ(canvas->GetAlpha(), 1.0);
}

TEST_F(MessagePanelTest, WithoutTheFactoryThePanelIsABareCanvas) {
  // Has to come before Show, which is when the panel is built. The canvas keeps the size for empty
  // text, 200 x 70, but the records and the 5 seconds bring no prompt box with them.
  SetPromptFactory(nullptr);
  CanvasObject* canvas = Show("", true, true, 5);
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(box, nullptr);
  EXPECT_EQ(canvas->PixelWidth(), 200);
  EXPECT_EQ(canvas->PixelHeight(), 70);
  EXPECT_EQ(canvas->GetX(), 400);
}

}  // namespace
