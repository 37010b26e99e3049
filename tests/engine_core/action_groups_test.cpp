#include <gtest/gtest.h>

#include "tests/engine_core/object_test_support.h"

using namespace objtest;

namespace {

using GroupTest = ActionFixture;

TEST_F(GroupTest, LaterStepWaitsAndRunsInTheUpdateTheStepEnds) {
  scene->BeginGroup();
  int64_t fast = scene->StartFadeTo(a, -0.5, 0.0);  // 3 ticks
  int64_t slow = scene->StartFadeTo(b, -0.25, 0.0);  // 5 ticks
  scene->NextGroup();
  int64_t hide = scene->StartShowHide(a, 0);
  scene->EndGroup();
  int updates = 0;
  while (Running(slow)) {
    e.Step(30);
    ++updates;
    if (Running(slow)) {
      EXPECT_EQ(a->IsVisible(), 1) << updates;
    }
    ASSERT_LT(updates, 20);
  }
  EXPECT_FALSE(Running(fast));
  EXPECT_EQ(updates, 5);
  // The hide comes later in the list: it ran in that same update.
  EXPECT_FALSE(Running(hide));
  EXPECT_EQ(a->IsVisible(), 0);
  EXPECT_EQ(e.om->Actions()->GroupCount(), 0u);
}

TEST_F(GroupTest, ThreeStepChainRunsInOrder) {
  std::vector<std::string> order;
  scene->BeginGroup();
  scene->StartDelay(60);
  scene->NextGroup();
  scene->StartShowHide(a, 0);
  scene->StartDelay(60);
  scene->NextGroup();
  scene->StartShowHide(b, 0);
  scene->EndGroup();
  e.Step(30);
  EXPECT_EQ(a->IsVisible(), 1);
  e.Step(30);
  e.Step(30);  // the first delay ends; step two starts
  EXPECT_EQ(a->IsVisible(), 0);
  EXPECT_EQ(b->IsVisible(), 1);
  for (int i = 0; i < 3; ++i) e.Step(30);
  EXPECT_EQ(b->IsVisible(), 0);
}

TEST_F(GroupTest, NestedGroupCountsForItsParent) {
  scene->BeginGroup();
  scene->BeginGroup();
  scene->StartDelay(90);
  scene->EndGroup();
  scene->StartDelay(30);
  scene->NextGroup();
  scene->StartShowHide(a, 0);
  scene->EndGroup();
  for (int i = 0; i < 3; ++i) {
    e.Step(30);
    EXPECT_EQ(a->IsVisible(), 1) << i;
  }
  e.Step(30);  // the inner delay ends at elapsed 90
  EXPECT_EQ(a->IsVisible(), 0);
}

TEST_F(GroupTest, EmptyGroupsAreReplacedOrDropped) {
  // BeginGroup then NextGroup at once: the new group takes the empty one's place.
  int64_t first = scene->BeginGroup();
  int64_t second = scene->NextGroup();
  int64_t d = scene->StartDelay(1000);
  scene->EndGroup();
  e.Step(30);
  EXPECT_TRUE(Running(d));
  ASSERT_NE(e.om->Actions()->FindGroup(first), nullptr);
  EXPECT_EQ(e.om->Actions()->FindGroup(first), e.om->Actions()->FindGroup(second));
  scene->RemoveAction(second);
  e.Step(30);
  EXPECT_FALSE(Running(d));
  // An empty last step is dropped and its chain still ends.
  scene->BeginGroup();
  scene->StartDelay(30);
  scene->NextGroup();
  scene->EndGroup();
  e.Step(30);
  e.Step(30);
  EXPECT_EQ(e.om->Actions()->GroupCount(), 0u);
  EXPECT_EQ(e.om->Actions()->Building(), 0);
}

TEST_F(GroupTest, GroupCallsOutOfOrderChangeNothing) {
  scene->NextGroup();
  scene->EndGroup();
  int64_t d = scene->StartDelay(30);
  e.Step(30);
  EXPECT_EQ(e.om->Actions()->Building(), 0);
  e.Step(30);
  EXPECT_FALSE(Running(d));
  EXPECT_EQ(e.om->Actions()->GroupCount(), 0u);
}

TEST_F(GroupTest, RemoveActionStopsTheGroupItsStepsAndChildren) {
  EventRecord end = MakeEvent(scene->GetId(), 80000200);
  int64_t g = scene->BeginGroup();
  int64_t one = scene->StartFadeTo(a, -0.01, 0.0, 0, &end);
  scene->BeginGroup();
  int64_t inner = scene->StartFadeTo(b, -0.01, 0.0, 0, &end);
  scene->EndGroup();
  scene->NextGroup();
  int64_t later = scene->StartShowHide(a, 0, &end);
  scene->EndGroup();
  int64_t outside = scene->StartFadeTo(scene, -0.01, 0.0);
  e.Step(30);
  e.Step(30);
  scene->RemoveAction(g);
  e.Step(30);
  EXPECT_FALSE(Running(one));
  EXPECT_FALSE(Running(inner));
  EXPECT_FALSE(Running(later));
  EXPECT_TRUE(Running(outside));
  EXPECT_EQ(a->IsVisible(), 1);  // the stopped later step never ran
  EXPECT_EQ(Count("event", 80000200), 0);
  EXPECT_EQ(Count("notify", 80000200), 3);
}

// A group handed out earlier and finished since must not name a later group.
TEST_F(GroupTest, FinishedGroupIdStopsNothingElse) {
  int64_t old = scene->BeginGroup();
  scene->StartDelay(30);
  scene->EndGroup();
  e.Step(30);
  e.Step(30);
  EXPECT_EQ(e.om->Actions()->FindGroup(old), nullptr);
  int64_t now = scene->BeginGroup();
  int64_t fade = scene->StartFadeTo(a, -0.01, 0.0);
  scene->EndGroup();
  EXPECT_NE(now, old);
  scene->RemoveAction(old);
  for (int i = 0; i < 3; ++i) e.Step(30);
  EXPECT_TRUE(Running(fade));
}

TEST_F(GroupTest, StopInTheMiddleOfAnAnimation) {
  EventRecord end = MakeEvent(scene->GetId(), 80000201);
  int64_t id = scene->StartFadeTo(a, -0.1, 0.0, 0, &end);
  e.Step(30);
  e.Step(30);
  double alpha = a->GetAlpha();
  scene->StopAction(id);
  e.Step(30);
  EXPECT_FALSE(Running(id));
  EXPECT_EQ(a->GetAlpha(), alpha);
  EXPECT_EQ(Count("event", 80000201), 0);
  EXPECT_EQ(Count("notify", 80000201), 1);
  // A stop issued right after a start reaches the start first.
  int64_t quick = scene->StartFadeTo(a, -0.1, 0.0, 0, &end);
  scene->StopAction(quick);
  e.Step(30);
  EXPECT_FALSE(Running(quick));
  EXPECT_EQ(a->GetAlpha(), alpha);
}

TEST_F(GroupTest, RemovingATargetStopsItsActionsWithNoticeOnly) {
  EventRecord end = MakeEvent(scene->GetId(), 80000202);
  int64_t fade = scene->StartFadeTo(a, -0.1, 0.0, 0, &end);
  int64_t move = scene->StartMoveTo(a, 0, 0, 1, 0, 0, &end);
  e.Step(30);
  e.om->RemoveObject(a->GetId());
  a = nullptr;
  e.Step(30);
  EXPECT_FALSE(Running(fade));
  EXPECT_FALSE(Running(move));
  EXPECT_EQ(Count("event", 80000202), 0);
  EXPECT_EQ(Count("notify", 80000202), 2);
}

// Removal while the runner walks the list: the end record of the first
// action removes the target of actions before and after it in the list.
TEST_F(GroupTest, TargetRemovedDuringTheWalk) {
  auto* victim = Place(e, 300, 300, 10, 10);
  scene->StartFadeTo(victim, -0.01, 0.0);
  EventRecord kill = MakeEvent(scene->GetId(), 80000203, victim->GetId());
  int64_t trigger = scene->StartShowHide(b, 1, &kill);
  int64_t after = scene->StartMoveTo(victim, 0, 0, 1, 0, 0);
  scene->onEvent = [](Probe* self, const EventRecord& r) {
    if (r.messageId == 80000203) self->Module()->RemoveObject(static_cast<int32_t>(r.param1));
  };
  e.Step(30);
  EXPECT_FALSE(Running(trigger));
  EXPECT_EQ(e.om->FindById(static_cast<int32_t>(kill.param1)), nullptr);
  e.Step(30);
  EXPECT_FALSE(Running(after));
  EXPECT_EQ(e.om->CountActiveActions(), 0);
}

// An action destroys its own target through the destroy action while other
// actions on it keep running: they end with it.
TEST_F(GroupTest, TargetDestroyedWhileActionsRun) {
  EventRecord end = MakeEvent(scene->GetId(), 80000204);
  int64_t pulse = scene->StartAlphaPulse(a, 0.1, -1, 30, 1.0, 0.0, &end);
  scene->BeginGroup();
  scene->StartDelay(60);
  scene->NextGroup();
  scene->StartDestroy(a);
  scene->EndGroup();
  for (int i = 0; i < 6; ++i) e.Step(30);
  EXPECT_FALSE(Running(pulse));
  EXPECT_EQ(e.om->GetObjectCount(), 2);
  EXPECT_EQ(Count("notify", 80000204), 1);
}

}  // namespace
