// The prompt box on the fake clock: its parts, the countdown it shows and the
// time-out, the answer it posts (once, whatever arrives while it fades out),
// and its fade and self-destruction.
#include "engine/widgets/prompt_box.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "engine/core/canvas_object.h"
#include "engine/core/engine_events.h"
#include "engine/widgets/button.h"
#include "tests/engine_core/scene_api_fakes.h"
#include "tests/engine_widgets/widget_test_support.h"

namespace {

// The tests tell the two answers apart by these ids alone: Answers() returns message ids, so the
// values 1 and 2 that Make puts into the records are not looked at.
constexpr int32_t kOk = 80000301;
constexpr int32_t kCancel = 80000302;

class PromptBoxTest : public scenetest::SceneFixture {
 protected:
  // The probe joins the scene and one step runs before `heard` is cleared, so whatever it logs on
  // joining is not taken for an answer.
  void SetUp() override {
    SceneFixture::SetUp();
    owner = new objtest::Probe(&heard);
    scene->AddObject(owner);
    Step();
    heard.clear();
  }
  // A null record asks for no button on that side. The records are locals and end with this call.
  // The id is kept because the box destroys itself later, after which the returned pointer must
  // not be used.
  PromptBox* Make(bool ok, bool cancel, int seconds) {
    auto* box = new PromptBox();
    scene->AddObject(box);
    const EventRecord okRecord = MakeEvent(owner->GetId(), kOk, 1, 0);
    const EventRecord cancelRecord = MakeEvent(owner->GetId(), kCancel, 2, 0);
    box->Create(300, 120, ok ? &okRecord : nullptr, cancel ? &cancelRecord : nullptr, seconds);
    boxId = box->GetId();
    return box;
  }
  // Looks the box up by id, which still works once the box is gone. It speaks of the box made
  // last, as each Make overwrites boxId.
  bool Alive() const { return om->FindById(boxId) != nullptr; }
  std::vector<int32_t> Answers() const { return widgettest::MessagesTo(heard, owner->GetId()); }
  // The numbers drawn so far (the countdown's texts), in order.
  std::vector<std::string> Numbers() const {
    std::vector<std::string> out;
    // The painter's list also takes in other text, so only entries starting with a digit count.
    // The cast is needed because bytes above 0x7F, such as those of the button labels, may be
    // negative as char, which isdigit does not allow.
    for (const auto& d : painter.drawn)
      if (!d.text.empty() && std::isdigit(static_cast<unsigned char>(d.text[0]))) out.push_back(d.text);
    return out;
  }
  void Click(PushButton* button) { widgettest::ClickCentre(button, scene); }

  objtest::Probe* owner = nullptr;
  int32_t boxId = 0;
};

TEST_F(PromptBoxTest, PartsFollowWhatWasAskedFor) {
  struct Case {
    bool ok, cancel;
    int seconds;
  };
  // Both 0 and -1 seconds mean no countdown. The third case has a countdown but no OK button,
  // which leads to the else branch below.
  const Case cases[] = {{true, true, 5}, {true, false, 0}, {false, true, 3}, {false, false, -1}};
  for (const Case& c : cases) {
    PromptBox* box = Make(c.ok, c.cancel, c.seconds);
    ASSERT_NE(box->GetBackground(), nullptr);
    EXPECT_EQ(box->GetBackground()->PixelWidth(), 300);
    EXPECT_EQ(box->GetOkButton() != nullptr, c.ok);
    EXPECT_EQ(box->GetCancelButton() != nullptr, c.cancel);
    EXPECT_EQ(box->GetCountdownCanvas() != nullptr, c.seconds > 0);
    EXPECT_EQ(box->GetReserved(), nullptr);
    EXPECT_EQ(box->GetLayer(), static_cast<int32_t>(kTopLayer));
    for (PushButton* b : {box->GetOkButton(), box->GetCancelButton()}) {
      if (!b) continue;
      EXPECT_EQ(b->GetWidth(), 80);
      EXPECT_EQ(b->GetHeight(), 30);
      // Depths rise in steps of 0.001 from box to buttons to countdown. They are compared with a
      // tolerance because such sums are not exact in a double.
      EXPECT_NEAR(b->GetDepth(), box->GetDepth() + 0.001, 1e-9);
    }
    if (CanvasObject* cd = box->GetCountdownCanvas()) {
      EXPECT_EQ(cd->PixelWidth(), 40);
      EXPECT_EQ(cd->PixelHeight(), 20);
      EXPECT_NEAR(cd->GetDepth(), box->GetDepth() + 0.002, 1e-9);
      if (PushButton* ok = box->GetOkButton()) {
        // 5 pixels to the right of the OK button.
        EXPECT_EQ(cd->GetX(), ok->GetX() + 40 + 20 + 5);
        EXPECT_EQ(cd->GetY(), ok->GetY());
      } else {
        // Without an OK button it stays where a new canvas is made.
        const CanvasObject* fresh = scene->CreateCanvas(1, 1, 0xff00ff);
        EXPECT_EQ(cd->GetX(), fresh->GetX());
        EXPECT_EQ(cd->GetY(), fresh->GetY());
      }
    }
  }
  EXPECT_EQ(Make(true, true, 0)->GetOkButton()->GetLabel(), "\xC8\xB7\xB6\xA8");
  EXPECT_EQ(Make(true, true, 0)->GetCancelButton()->GetLabel(), "\xC8\xA1\xCF\xFB");
}

TEST_F(PromptBoxTest, CountdownShowsTheSecondsAndCancelsOneTickAfterZero) {
  struct Case {
    int seconds;
    int first;                        // the number shown first
    uint32_t quietUntil, answeredBy;  // ms; each tick re-arms its delay, so a
                                      // long countdown runs a little late
  };
  // With 5 seconds the box shows 5 at once and 0 after 5 s, then cancels on the next tick at about
  // 6 s, between 5900 and 6300. 150 is cut to 99, so the cancel comes on the hundredth tick.
  const Case cases[] = {{5, 5, 5900, 6300}, {1, 1, 1900, 2300}, {150, 99, 99000, 103000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    heard.clear();
    painter.drawn.clear();
    Make(true, true, c.seconds);
    // No time has passed yet, so the first number must be drawn by Create itself and not by the
    // first tick.
    ASSERT_FALSE(Numbers().empty());
    EXPECT_EQ(Numbers().front(), std::to_string(c.first));
    Run(c.quietUntil);
    EXPECT_TRUE(Answers().empty());
    // Run takes a duration, not a point in time, hence the difference.
    Run(c.answeredBy - c.quietUntil);
    EXPECT_EQ(Answers(), std::vector<int32_t>{kCancel});
    // Every number from the first down to 0, once each.
    std::vector<std::string> expected;
    for (int n = c.first; n >= 0; --n) expected.push_back(std::to_string(n));
    EXPECT_EQ(Numbers(), expected);
    Run(500);  // faded out and gone
    EXPECT_FALSE(Alive());
  }
}

TEST_F(PromptBoxTest, NoButtonsWithACountdownClosesAndPostsNothing) {
  Make(false, false, 2);
  // From 2 the box closes on the third tick, at about 3 s: it is still there at 2.9 s, and 3.7 s
  // leaves room for the fade.
  Run(2900);
  EXPECT_TRUE(Alive());
  Run(800);
  EXPECT_FALSE(Alive());
  EXPECT_TRUE(Answers().empty());
}

TEST_F(PromptBoxTest, AnswersOnceWhateverComesWhileItFades) {
  struct Case {
    const char* name;
    int first;  // 0 OK click, 1 Cancel click, 2 time-out
    int32_t answer;
  };
  const Case cases[] = {{"ok", 0, kOk}, {"cancel", 1, kCancel}, {"timeout", 2, kCancel}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    heard.clear();
    // One second times out at about 2 s, within the 2100 ms run below. Three seconds keep the
    // countdown from ending by itself in the click cases.
    PromptBox* box = Make(true, true, c.first == 2 ? 1 : 3);
    PushButton* ok = box->GetOkButton();
    PushButton* cancel = box->GetCancelButton();
    // Side by side, so that each click lands on its own button.
    cancel->MoveBy(200, 0);
    if (c.first == 0) Click(ok);
    if (c.first == 1) Click(cancel);
    if (c.first == 2) Run(2100);
    ASSERT_TRUE(box->IsClosing());
    Step();
    // While the box fades: more clicks and ticks, a time-out tick included.
    Click(ok);
    Click(cancel);
    // Sent by hand, so that a tick surely reaches the box during the fade.
    scene->SendEvent(MakeEvent(boxId, EV_PROMPT_TICK));
    EXPECT_TRUE(Alive());
    Run(1500);
    EXPECT_EQ(Answers(), std::vector<int32_t>{c.answer});
    EXPECT_FALSE(Alive());
  }
}

TEST_F(PromptBoxTest, ClosedByTheOwnerItAnswersNothing) {
  // The one-second countdown would cancel at about 2 s, so the 2500 ms run shows that closing also
  // stops the time-out from answering.
  PromptBox* box = Make(true, true, 1);
  box->Close();
  box->Close();
  Click(box->GetOkButton());
  Run(2500);
  EXPECT_TRUE(Answers().empty());
  EXPECT_FALSE(Alive());
}

TEST_F(PromptBoxTest, ClosingFadesOutBeforeTheBoxGoes) {
  PromptBox* box = Make(true, false, 0);
  Click(box->GetOkButton());
  // Long enough for the fade to have begun and too short for it to end, so alpha lies strictly
  // between 0 and 1. The button must fade along with the box.
  Run(100);
  ASSERT_TRUE(Alive());
  EXPECT_LT(box->GetAlpha(), 1.0);
  EXPECT_GT(box->GetAlpha(), 0.0);
  EXPECT_LT(box->GetOkButton()->GetAlpha(), 1.0);
  Run(600);
  EXPECT_FALSE(Alive());
  EXPECT_EQ(Answers(), std::vector<int32_t>{kOk});
}

TEST_F(PromptBoxTest, DraggingTheBackgroundMovesTheWholeBox) {
  PromptBox* box = Make(true, true, 5);
  const double x = box->GetX(), okX = box->GetOkButton()->GetX(), cdY = box->GetCountdownCanvas()->GetY();
  InputData drag;
  // Unequal amounts with opposite signs, so that swapped axes or a lost sign would show.
  drag.dx = 7;
  drag.dy = -3;
  widgettest::Fire(box->GetBackground(), EV_DRAG, drag, scene);
  EXPECT_EQ(box->GetX(), x + 7);
  EXPECT_EQ(box->GetOkButton()->GetX(), okX + 7);
  EXPECT_EQ(box->GetCountdownCanvas()->GetY(), cdY - 3);
}

}  // namespace
