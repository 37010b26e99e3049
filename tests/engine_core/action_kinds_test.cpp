/*
 * Each test starts one kind of action through the scene, advances a simulated clock with Step
 * until Running turns false, and checks what the target or the log shows after each update. A
 * start call returns an id, or 0 when it refuses its arguments, so refusals need no update.
 * Accepted actions do nothing until the next Step. Delays, repeated events and frame animations
 * count time from their first tick, which sees elapsed 0, while a timeout counts from its
 * creation; the expected update counts depend on that difference.
 */
#include <gtest/gtest.h>

#include "engine/core/module_interfaces.h"
#include "tests/engine_core/object_test_support.h"

using namespace objtest;

namespace {

class ActionTest : public ActionFixture {
 protected:
  void SetUp() override {
    ActionFixture::SetUp();
    target = a;
  }
  // Steps until the action is gone; the number of updates it took.
  int RunOut(int64_t id, uint32_t ms = 30, int limit = 200) {
    // An action that never ends makes this return the limit, so the caller sees a wrong count and
    // the test doesn't hang.
    int n = 0;
    while (Running(id) && n < limit) {
      e.Step(ms);
      ++n;
    }
    return n;
  }

  ImageObject* target = nullptr;
};

TEST_F(ActionTest, FadeSteadilyAndLandsExactly) {
  EventRecord end = MakeEvent(scene->GetId(), 80000100);
  int64_t id = scene->StartFadeTo(target, -0.2, 0.0, 0, &end);
  ASSERT_NE(id, 0);
  std::vector<double> seen;
  // Subtracting 0.2 repeatedly from 1.0 need not reach 0 exactly in binary floating point. The
  // exact comparison of the last value therefore holds only if the final tick sets the target
  // alpha itself.
  while (Running(id)) {
    e.Step(30);
    seen.push_back(target->GetAlpha());
    ASSERT_LT(seen.size(), 20u);
  }
  EXPECT_NEAR(seen[0], 0.8, 1e-9);
  EXPECT_NEAR(seen[1], 0.6, 1e-9);
  for (double a : seen) EXPECT_GE(a, 0.0);
  EXPECT_EQ(seen.back(), 0.0);
  EXPECT_EQ(Count("event", 80000100), 1);
  EXPECT_EQ(Count("notify", 80000100), 1);
}

TEST_F(ActionTest, FadeRefusals) {
  struct Case {
    double alpha, step, targetAlpha;
    bool accepted;
  } cases[] = {
      {1.0, 0.0, 0.0, false},   // no step
      {0.5, 0.1, 0.2, false},   // up toward a lower alpha
      {0.5, -0.1, 0.8, false},  // down toward a higher alpha
      {0.5, 0.1, 0.8, true},
      {0.5, -0.1, 0.5, true},
  };
  // No update runs in this loop, so accepted fades stay pending and each case starts from the
  // alpha set here. In the last row the alpha already equals the target, which is not a wrong
  // direction and is accepted.
  for (const Case& c : cases) {
    target->SetAlpha(c.alpha);
    EXPECT_EQ(scene->StartFadeTo(target, c.step, c.targetAlpha) != 0, c.accepted) << c.step << " " << c.targetAlpha;
  }
  EXPECT_EQ(scene->StartFadeTo(nullptr, -0.1, 0), 0);
  Probe loose;  // not registered: no object module
  EXPECT_EQ(loose.StartDelay(10), 0);
}

TEST_F(ActionTest, AlphaPulseCountsTopsAndFinishes) {
  target->SetAlpha(0.65);
  int64_t id = scene->StartAlphaPulse(target, 0.1, 2, 30, 1.0, 0.2);
  int tops = 0;
  double lowest = 1.0;
  // Steps of 0.1 from 0.65 give values such as 0.95 and 1.05 and miss 1.0, so the exact comparison
  // counts a top only if the pulse is held to its limit. A top must also last a single update, or
  // it would be counted twice.
  while (Running(id)) {
    e.Step(30);
    tops += target->GetAlpha() == 1.0;
    lowest = std::min(lowest, target->GetAlpha());
    ASSERT_LT(tops, 5);
  }
  EXPECT_EQ(tops, 2);
  EXPECT_EQ(lowest, 0.2);
  EXPECT_EQ(target->GetAlpha(), 1.0);
}

TEST_F(ActionTest, MoveTakesFourTicksForOneHundredPixels) {
  target->SetPosition(0, 50);
  target->Invalidate();
  int64_t id = scene->StartMoveTo(target, 100, 50, 30, 0, 0);
  std::vector<double> xs;
  while (Running(id)) {
    e.Step(30);
    xs.push_back(target->GetX());
    ASSERT_LT(xs.size(), 10u);
  }
  // At 30 pixels a tick the last 10 pixels are a shortened step, from 90 to 100, and not an
  // overshoot to 120.
  EXPECT_EQ(xs, (std::vector<double>{30, 60, 90, 100}));
  // A diagonal move ends exactly on the point, and accelerates to its cap.
  id = scene->StartMoveTo(target, 40, 10, 5, 10, 20);
  // The way from (100, 50) to (40, 10) is about 72 pixels. A steady 5 a tick would need 15
  // updates, so finishing within 10 shows that the speed grew.
  EXPECT_LE(RunOut(id), 10);
  EXPECT_EQ(target->GetX(), 40);
  EXPECT_EQ(target->GetY(), 10);
}

TEST_F(ActionTest, RotateLandsOnTheTargetAngle) {
  int64_t id = scene->StartRotateTo(target, 30, 90, 0);
  // 90 at 30 a tick takes three updates because the first tick already turns the target; unlike a
  // delay, no update is spent at elapsed 0.
  EXPECT_EQ(RunOut(id), 3);
  EXPECT_EQ(target->GetAngle(), 90);
}

TEST_F(ActionTest, DelayTicksFirstAtZeroAndEndsAfterItsTime) {
  EventRecord end = MakeEvent(scene->GetId(), 80000101);
  int64_t id = scene->StartDelay(500, &end);
  e.Step(100);  // first tick, elapsed 0
  EXPECT_TRUE(Running(id));
  for (int i = 0; i < 4; ++i) e.Step(100);
  EXPECT_TRUE(Running(id));  // elapsed 400
  e.Step(100);
  EXPECT_FALSE(Running(id));
  EXPECT_EQ(Count("event", 80000101), 1);
}

TEST_F(ActionTest, TimesCountAcrossTheClockWrap) {
  e.Step(0xFFFFFF00u - e.core.GetTime());  // 256 ms before the 32-bit clock wraps
  int64_t delay = scene->StartDelay(500);
  int64_t timeout = scene->StartTimeout(450);
  e.Step(100);
  // Five updates bring the clock to 500 - 256 = 244. The timeout is over at 500 since creation,
  // while the delay has counted 400 since its first tick. Elapsed time must come from 32-bit
  // unsigned subtraction, where 244 - 0xFFFFFF00 is 500.
  for (int i = 0; i < 4; ++i) e.Step(100);
  EXPECT_LT(e.core.GetTime(), 1000u);  // wrapped
  EXPECT_FALSE(Running(timeout));
  EXPECT_TRUE(Running(delay));
  e.Step(100);
  EXPECT_FALSE(Running(delay));
}

TEST_F(ActionTest, TimeoutCountsFromCreation) {
  int64_t id = scene->StartTimeout(100);
  e.Step(60);
  e.Step(40);  // 100 since creation: not more than 100
  EXPECT_TRUE(Running(id));
  // This makes 111 since creation. A timeout ends only once its time is exceeded, while a delay
  // ends on reaching it.
  e.Step(11);
  EXPECT_FALSE(Running(id));
}

TEST_F(ActionTest, RepeatEventCatchesUpWhenLate) {
  EventRecord tick = MakeEvent(scene->GetId(), 80000102);
  int64_t id = scene->StartRepeatEvent(100, 3, &tick);
  ASSERT_NE(id, 0);
  e.Step(11);  // first tick, elapsed 0: nothing sent
  EXPECT_EQ(Count("event", 80000102), 0);
  // Elapsed jumps from 0 to 350, so the events due at 100, 200 and 300 all go out in one update.
  // The third uses up the count and ends the action.
  e.Step(350);
  EXPECT_EQ(Count("event", 80000102), 3);
  EXPECT_FALSE(Running(id));
  EventRecord nobody = MakeEvent(999, 1);
  EXPECT_EQ(scene->StartRepeatEvent(100, 3, &nobody), 0);
  EXPECT_EQ(scene->StartRepeatEvent(0, 3, &tick), 0);
  EXPECT_EQ(scene->StartRepeatEvent(100, 3, nullptr), 0);
}

TEST_F(ActionTest, RepeatEventStopsWhenItsReceiverGoes) {
  // The receiver writes to the fixture's log, so its events can still be counted after it has been
  // removed.
  auto* receiver = e.Add(new Probe(&log));
  EventRecord tick = MakeEvent(receiver->GetId(), 80000103);
  int64_t id = scene->StartRepeatEvent(30, 0, &tick);
  e.Step(30);
  e.Step(30);
  EXPECT_EQ(Count("event", 80000103), 1);
  e.om->RemoveObject(receiver->GetId());
  e.Step(30);
  e.Step(30);
  EXPECT_FALSE(Running(id));
  EXPECT_EQ(Count("event", 80000103), 1);
}

TEST_F(ActionTest, ShowHideResizeAndDestroy) {
  target->Hide();
  scene->StartShowHide(target, 1);
  e.Step(30);
  EXPECT_EQ(target->IsVisible(), 1);

  target->SetSize(20, 20);
  int64_t id = scene->StartResizeTo(target, 20, 20, 50, 10, 20, 4);
  std::vector<std::pair<double, double>> sizes;
  while (Running(id)) {
    e.Step(30);
    sizes.push_back({target->GetWidth(), target->GetHeight()});
    ASSERT_LT(sizes.size(), 10u);
  }
  // The two sides move independently and stop at their own targets: width 20, 40, 50 and height
  // 20, 16, 12, 10. The action lasts until the slower side lands, which takes three updates.
  EXPECT_EQ(sizes, (std::vector<std::pair<double, double>>{{40, 16}, {50, 12}, {50, 10}}));

  // The id is kept because the pointer can't be used once the object is removed.
  int32_t targetId = target->GetId();
  scene->DestroyObject(target, 1);
  EXPECT_EQ(target->IsVisible(), 0);
  e.Step(30);  // the destroy action posts the removal
  EXPECT_NE(e.om->FindById(targetId), nullptr);
  e.Step(30);
  EXPECT_EQ(e.om->FindById(targetId), nullptr);
}

TEST_F(ActionTest, FrameAnimationModes) {
  TestImage img(4, 4, 3, {100, 100, 200});
  auto* sprite = Place(e, 50, 50, 4, 4, &img);
  struct Case {
    int mode, value, start;
    std::vector<int> frames;  // frame after each update of 30 ms
    bool finishes;
  } cases[] = {
      // One cycle of 400 ms from frame 0, then the frame before the start.
      {0, 1, 0, {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2}, true},
      {3, 2, 0, {2}, true},
      {4, 2, 0, {1, 2}, true},
  };
  // Update n sees elapsed 30 * (n - 1). In the first case frame 0 lasts through 90, frame 1 covers
  // 120 to 180 and frame 2 starts at 210; update 15 sees 420, past the 400 ms cycle, and ends it.
  for (const Case& c : cases) {
    sprite->handle.SetFrame(0);
    int64_t id = scene->StartFrameAnimation(sprite, c.mode, c.value, c.start, 30);
    ASSERT_NE(id, 0);
    std::vector<int> seen;
    while (Running(id) && seen.size() < 30) {
      e.Step(30);
      seen.push_back(sprite->handle.GetCurrentFrame());
    }
    EXPECT_EQ(!Running(id), c.finishes) << c.mode;
    EXPECT_EQ(seen, c.frames) << c.mode;
  }
  // Endless until stopped.
  int64_t id = scene->StartFrameAnimation(sprite, 0, -1, 0, 30);
  for (int i = 0; i < 40; ++i) e.Step(30);
  EXPECT_TRUE(Running(id));
  scene->StopAction(id);
  e.Step(30);
  EXPECT_FALSE(Running(id));
  EXPECT_EQ(scene->StartFrameAnimation(sprite, 2, 100, 0, 30), 0);
  // A sprite without a valid image finishes at once.
  id = scene->StartFrameAnimation(target, 0, -1, 0, 30);
  e.Step(30);
  EXPECT_FALSE(Running(id));
}

TEST_F(ActionTest, FlipShrinksSwapsAndGrows) {
  TestImage front(20, 10), back(20, 10);
  back.frame.serial = 9;
  auto* card = Place(e, 50, 50, 20, 10, &front);
  int64_t id = scene->StartFlip(card, 45, 180, back.Info(), 30);
  std::vector<int> widths;
  while (Running(id)) {
    e.Step(30);
    widths.push_back(static_cast<int>(card->GetWidth() + 0.5));
    ASSERT_LT(widths.size(), 10u);
  }
  // The width follows 20 * |cos(angle)| at 0, 45, 90, 135 and 180 degrees. The first update still
  // shows angle 0, hence five values for four turns of 45.
  EXPECT_EQ(widths, (std::vector<int>{20, 14, 0, 14, 20}));
  EXPECT_EQ(card->handle.GetSerial(), 9u);  // showing the other side
}

// The payload is a buffer that holds an int pointer, so it is read as int** and the counter is
// reached through its first element.
void RecordSignal(void* payload) { *static_cast<int**>(payload)[0] += 1; }

TEST_F(ActionTest, SignalCallsWithItsCopiedPayload) {
  int calls = 0;
  int* where = &calls;
  EXPECT_NE(scene->StartSignal(&RecordSignal, &where, sizeof where), 0);
  char big[61] = {};
  // A payload of 61 bytes is refused. Had it been queued, RecordSignal would read a null pointer
  // from these zero bytes.
  EXPECT_EQ(scene->StartSignal(&RecordSignal, big, sizeof big), 0);
  e.Step(30);
  EXPECT_EQ(calls, 1);
}

class FakeMusic : public MusicModuleBase {
 public:
  int Initialize() override { return 1; }
  void Shutdown() override {}
  void Update() override {}
  int GetId() const override { return MODULE_MUSIC; }
  const char* GetName() const override { return "MusicModule"; }
  int OnMessage(int, intptr_t, intptr_t) override { return 0; }
  intptr_t PlayByName(const std::string& name, int plays, const EventRecord* completion) override {
    // One string holds all three arguments: "SndHitButton" played twice with a completion record
    // becomes "SndHitButtonx2+end".
    played.push_back(name + "x" + std::to_string(plays) + (completion ? "+end" : ""));
    return 1;
  }
  void Stop(intptr_t) override {}
  void Resume(intptr_t, bool) override {}
  void Pause(intptr_t) override {}
  void UnloadByName(const std::string&) override {}
  void StopAll() override {}
  void SetMuted(int) override {}
  std::vector<std::string> played;
};

TEST_F(ActionTest, PlaySoundGoesToTheMusicModule) {
  EXPECT_NE(scene->StartPlaySound("SndThrow", 1), 0);  // no music module: nothing played
  // This update uses up the first sound before the module is loaded, so it can't show up in the
  // list checked below.
  e.Step(30);
  auto* music = new FakeMusic();
  e.core.LoadModule(music, 1, 0);
  EventRecord done = MakeEvent(scene->GetId(), 80000104);
  EXPECT_NE(scene->StartPlaySound("SndHitButton", 2, &done), 0);
  // 31 characters is the longest name accepted; one more is refused at the start call and so never
  // reaches the module.
  EXPECT_EQ(scene->StartPlaySound(std::string(32, 'a').c_str(), 1), 0);
  EXPECT_NE(scene->StartPlaySound(std::string(31, 'a').c_str(), 1), 0);
  e.Step(30);
  EXPECT_EQ(music->played, (std::vector<std::string>{"SndHitButtonx2+end", std::string(31, 'a') + "x1"}));
}

}  // namespace
