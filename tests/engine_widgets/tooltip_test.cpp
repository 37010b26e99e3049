#include "engine/widgets/tooltip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/canvas_object.h"
#include "engine/core/engine_events.h"
#include "tests/engine_core/scene_api_fakes.h"

namespace {

using scenetest::SceneFixture;

// Text is half the font size a byte wide and one font size a line high,
// wrapped inside the margins.
class SizedPainter : public scenetest::FakePainter {
 public:
  int32_t Measure(int32_t width, std::string_view text) override {
    const int64_t usable = std::max<int64_t>(1, int64_t{width} - style.leftMargin - style.rightMargin);
    const int64_t px = static_cast<int64_t>(text.size()) * style.size / 2;
    return static_cast<int32_t>(style.size * std::max<int64_t>(1, (px + usable - 1) / usable));
  }
};

class TooltipTest : public SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    SetDefaultCanvasPainter(&sized);
    tip = new Tooltip();
    scene->AddObject(tip);
  }
  objtest::ImageObject* MakeOwner(double x, double y, double w = 40, double h = 20) {
    auto* owner = new objtest::ImageObject(&tiles);
    scene->AddObject(owner);
    owner->SetSize(w, h);
    owner->SetPosition(x, y);
    owner->Show();
    return owner;
  }
  // The input module queues a copy of every handler record of the trigger;
  // the copies reach their targets in the object module's next update.
  static void QueueInput(GameObject* part, int32_t trigger) {
    int cursor = 0;
    std::vector<EventRecord> records;
    while (EventRecord* r = part->NextHandler(trigger, cursor)) records.push_back(*r);
    for (const EventRecord& r : records) part->PostEvent(r);
  }
  // Frame passes until the alpha stops changing; the alphas it went through
  // and the clock times at which they changed.
  void RunFade(std::vector<double>& alphas, std::vector<uint32_t>& times, uint32_t ms = 400) {
    double last = tip->GetAlpha();
    for (uint32_t t = 0; t < ms; t += 10) {
      Step(10);
      if (tip->GetAlpha() != last) {
        last = tip->GetAlpha();
        alphas.push_back(last);
        times.push_back(scene->GetTime());
      }
    }
  }
  CanvasObject* Canvas() const { return tip->GetCanvas(); }

  SizedPainter sized;
  Tooltip* tip = nullptr;
};

TEST_F(TooltipTest, IsAWhiteCanvasReadyOnceAdded) {
  ASSERT_NE(Canvas(), nullptr);
  EXPECT_EQ(tip->GetBody(), Canvas());
  EXPECT_EQ(Canvas()->GetColourKey(), 0xffffffu);
  EXPECT_EQ(Canvas()->Style().size, Tooltip::kFontSize);
  EXPECT_EQ(Canvas()->Style().weight, 400);
  EXPECT_EQ(Canvas()->GetTextColour(), 0u);
  EXPECT_EQ(Canvas()->GetLayer(), static_cast<int32_t>(kTopLayer));
  EXPECT_FALSE(tip->IsVisible());
}

TEST_F(TooltipTest, ResizeFitsTheTextUpToTheLimit) {
  struct Case {
    std::string text;
    int maxWidth;
    int width, height;  // of the box, margins included
  };
  const std::string ten = "0123456789";
  const Case cases[] = {
      {ten, 100, 66, 18},         // 10 bytes x 12 / 2 = 60 < 100: one line
      {ten, 50, 56, 30},          // the limit: two lines
      {ten, 60, 66, 18},          // exactly the limit
      {ten, 0, 66, 18},           // no limit
      {ten, -5, 66, 18},          // no limit either
      {"", 100, 7, 18},           // an empty text keeps one column
      {"\xC4\xE3\xBA\xC3", 100, 30, 18},  // two GBK characters: four bytes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " / " + std::to_string(c.maxWidth));
    // Twice: the margins the first call leaves must not narrow the second.
    for (int round = 0; round < 2; ++round) {
      EXPECT_EQ(tip->Resize(c.text.c_str(), c.maxWidth), Tooltip::kMargin);
      EXPECT_EQ(Canvas()->GetImageWidth(), c.width);
      EXPECT_EQ(Canvas()->GetImageHeight(), c.height);
      EXPECT_EQ(tip->GetWidth(), c.width);
      EXPECT_EQ(tip->GetHeight(), c.height);
      EXPECT_EQ(Canvas()->Style().leftMargin, 3);
      EXPECT_EQ(Canvas()->Style().rightMargin, 3);
    }
  }
}

TEST_F(TooltipTest, SetTextDrawsTheFrameAndTheTextInsideTheMargin) {
  sized.drawn.clear();
  tip->SetText("0123456789", 50);
  ASSERT_EQ(sized.drawn.size(), 1u);
  EXPECT_EQ(sized.drawn[0].x, 3);
  EXPECT_EQ(sized.drawn[0].y, 3);
  EXPECT_EQ(sized.drawn[0].text, "0123456789");
  EXPECT_EQ(Canvas()->GetPixelRGB(0, 0), Tooltip::kBorderColour);
  EXPECT_EQ(Canvas()->GetPixelRGB(55, 29), Tooltip::kBorderColour);
  EXPECT_EQ(Canvas()->GetPixelRGB(1, 1), 0xffffffu);
}

TEST_F(TooltipTest, ShowsAboveItsOwnerAndStaysOnTheScreen) {
  struct Case {
    const char* what;
    double ownerX, ownerY;
    int x, y;  // the tip's centre (the box is 66 x 18)
  };
  const Case cases[] = {
      {"left edge at the owner's centre, bottom on its top", 400, 300, 433, 281},
      {"right screen edge", 790, 300, 767, 281},
      {"top screen edge", 400, 10, 433, 9},
      {"left screen edge", -100, 300, 33, 281},
      {"top right corner", 799, 5, 767, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    objtest::ImageObject* owner = MakeOwner(c.ownerX, c.ownerY);
    tip->Attach(owner, "0123456789", 100);
    tip->HideTip();
    QueueInput(owner, EV_MOUSE_ENTER);
    Step();
    EXPECT_TRUE(tip->IsVisible());
    EXPECT_EQ(tip->GetX(), c.x);
    EXPECT_EQ(tip->GetY(), c.y);
    EXPECT_LE(tip->GetRight(), 800);
    EXPECT_GE(tip->GetLeft(), 0);
    EXPECT_GE(tip->GetTop(), 0);
    EXPECT_GE(tip->GetDepth(), owner->GetDepth());
  }
}

TEST_F(TooltipTest, FadesInOnEnterAndHidesAtOnceOnLeave) {
  objtest::ImageObject* owner = MakeOwner(400, 300);
  tip->Attach(owner, "tip", 100);
  QueueInput(owner, EV_MOUSE_ENTER);
  Step();
  EXPECT_TRUE(tip->IsVisible());
  std::vector<double> alphas;
  std::vector<uint32_t> times;
  RunFade(alphas, times);
  const double expected[] = {0.2, 0.4, 0.6, 0.8, 1.0};
  ASSERT_EQ(alphas.size(), std::size(expected));
  for (size_t i = 0; i < alphas.size(); ++i) EXPECT_NEAR(alphas[i], expected[i], 1e-9) << i;
  for (size_t i = 1; i < times.size(); ++i) EXPECT_GE(times[i] - times[i - 1], kMinActionInterval) << i;
  EXPECT_TRUE(tip->IsVisible());

  // Leave part-way through a second fade: hidden at once, the fade stops.
  tip->HideTip();
  QueueInput(owner, EV_MOUSE_ENTER);
  Step();
  Run(60);
  const double part = tip->GetAlpha();
  EXPECT_GT(part, 0.0);
  EXPECT_LT(part, 1.0);
  QueueInput(owner, EV_MOUSE_LEAVE);
  Step();
  EXPECT_FALSE(tip->IsVisible());
  Run(300);
  EXPECT_FALSE(tip->IsVisible());
  EXPECT_EQ(tip->GetAlpha(), part);
  EXPECT_EQ(om->CountActiveActions(), 0);
}

TEST_F(TooltipTest, FadeInVariants) {
  struct Case {
    const char* what;
    double step;
    int hideAfter;
    bool visibleAtEnd;
    double alphaAtEnd;
  };
  const Case cases[] = {
      {"plain fade", 0.5, 0, true, 1.0},
      {"fade, then hidden", 0.5, 1, false, 1.0},
      {"no step: full at once", 0, 0, true, 1.0},
      {"negative step: full at once", -0.3, 0, true, 1.0},
      {"no step, then hidden", 0, 1, false, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tip->HideTip();
    Step();
    tip->FadeIn(c.step, c.hideAfter);
    EXPECT_TRUE(tip->IsVisible());
    Run(400);
    EXPECT_EQ(tip->IsVisible() != 0, c.visibleAtEnd);
    EXPECT_NEAR(tip->GetAlpha(), c.alphaAtEnd, 1e-9);
  }
}

TEST_F(TooltipTest, AnOwnerGoneBeforeTheShowArrivesShowsNothing) {
  objtest::ImageObject* owner = MakeOwner(400, 300);
  tip->Attach(owner, "tip", 100);
  const EventRecord* show = owner->FindHandler(EV_MOUSE_ENTER);
  ASSERT_NE(show, nullptr);
  // The record names the owner by id, not by address.
  EXPECT_EQ(show->targetId, tip->GetId());
  EXPECT_EQ(show->messageId, EV_SHOW);
  EXPECT_EQ(show->param1, owner->GetId());
  QueueInput(owner, EV_MOUSE_ENTER);
  om->RemoveObject(owner->GetId());
  Step();
  EXPECT_FALSE(tip->IsVisible());
  Run(200);
  EXPECT_FALSE(tip->IsVisible());

  // A show record without an owner shows nothing either.
  scene->SendEvent(MakeEvent(tip->GetId(), EV_SHOW, 0, 0));
  EXPECT_FALSE(tip->IsVisible());
}

TEST_F(TooltipTest, AttachWithoutOwnerChangesNothing) {
  tip->Attach(nullptr, "0123456789", 100);
  EXPECT_EQ(Canvas()->GetImageWidth(), 10);
  EXPECT_EQ(Canvas()->GetImageHeight(), 10);
}

}  // namespace
