// What an update visits: an action whose interval has not passed costs no
// lookup; a looping frame animation of a sprite that is not drawn leaves the
// run list and, when the sprite is drawn again, shows the frame its time
// says, like a twin that was drawn all along; such a parked animation still
// ends with its sprite, its group or a stop.
#include <gtest/gtest.h>

#include "engine/core/module_interfaces.h"
#include "tests/engine_core/object_test_support.h"

using namespace objtest;

namespace {

class RunListTest : public ActionFixture {
 protected:
  // Three frames of 100, 100 and 200 ms; both sprites start together.
  void SetUp() override {
    ActionFixture::SetUp();
    seen = Place(e, 300, 300, 4, 4, &img);
    parked = Place(e, 340, 300, 4, 4, &img2);
    seenId = scene->StartFrameAnimation(seen, 0, -1, 0, 30);
    parkedId = scene->StartFrameAnimation(parked, 0, -1, 0, 30);
    e.Step(30);
  }
  size_t RunList() const { return e.om->Actions()->RunListSize(); }
  void HideParked() {
    parked->Hide();
    parked->Invalidate();
  }
  void ShowParked() {
    parked->Show();
    parked->Invalidate();
  }

  TestImage img{4, 4, 3, {100, 100, 200}};
  TestImage img2{4, 4, 3, {100, 100, 200}};
  ImageObject* seen = nullptr;
  ImageObject* parked = nullptr;
  int64_t seenId = 0, parkedId = 0;
};

TEST_F(RunListTest, HiddenAnimationWaitsOffTheListAndComesBackAtItsFrame) {
  EXPECT_EQ(RunList(), 2u);
  HideParked();
  e.Step(30);  // its next tick finds it hidden
  EXPECT_EQ(RunList(), 1u);
  EXPECT_TRUE(Running(parkedId));
  // Time goes on through every frame while it is hidden; drawn again, it
  // shows what its twin shows, at once and from then on.
  for (int i = 0; i < 11; ++i) e.Step(30);
  ShowParked();
  EXPECT_EQ(parked->handle.GetCurrentFrame(), seen->handle.GetCurrentFrame());
  EXPECT_EQ(RunList(), 2u);
  for (int i = 0; i < 20; ++i) {
    e.Step(30);
    ASSERT_EQ(parked->handle.GetCurrentFrame(), seen->handle.GetCurrentFrame()) << i;
  }
}

TEST_F(RunListTest, SpriteOutsideTheViewWaitsUntilTheViewMovesOverIt) {
  parked->SetPosition(2000, 300);
  parked->Invalidate();
  e.Step(30);
  EXPECT_EQ(RunList(), 1u);
  for (int i = 0; i < 7; ++i) e.Step(30);
  e.om->SetViewCentre(1900, 300);
  EXPECT_EQ(RunList(), 2u);
  EXPECT_EQ(parked->handle.GetCurrentFrame(), seen->handle.GetCurrentFrame());
}

TEST_F(RunListTest, ParkedAnimationEndsWithItsSpriteWithNoticeOnly) {
  const EventRecord end = MakeEvent(scene->GetId(), 80000120);
  const int64_t id = scene->StartFrameAnimation(parked, 0, -1, 0, 30, &end);
  HideParked();
  e.Step(30);
  e.Step(30);
  ASSERT_EQ(RunList(), 1u);
  scene->DestroyObject(parked, 0);
  e.Step(30);
  EXPECT_FALSE(Running(id));
  EXPECT_FALSE(Running(parkedId));
  EXPECT_EQ(Count("notify", 80000120), 1);
  EXPECT_EQ(Count("event", 80000120), 0);
}

TEST_F(RunListTest, StopAndRemoveActionReachParkedAnimations) {
  const int64_t group = scene->BeginGroup();
  const int64_t member = scene->StartFrameAnimation(parked, 0, -1, 0, 30);
  scene->EndGroup();
  HideParked();
  e.Step(30);
  e.Step(30);
  ASSERT_EQ(RunList(), 1u);
  scene->RemoveAction(group);
  scene->StopAction(parkedId);
  e.Step(30);
  EXPECT_FALSE(Running(member));
  EXPECT_FALSE(Running(parkedId));
  EXPECT_EQ(e.om->Actions()->FindGroup(group), nullptr);
  EXPECT_TRUE(Running(seenId));
}

// Counts the lookups by id that an update makes.
class CountingModule : public ObjectModule {
 public:
  GameObject* FindById(int32_t id) const override {
    ++lookups;
    return ObjectModule::FindById(id);
  }
  mutable int lookups = 0;
};

TEST(RunListLookups, ActionsNotDueCostNoLookup) {
  plat::FakeClock clock{0xFFFFF000ull};
  GameCore core{&clock};
  auto* om = new CountingModule();
  core.LoadModule(om, 1, 0);
  om->SetViewCentre(400, 300);
  om->SetViewSize(800, 600);
  auto* scene = new SceneObject();
  om->AddObject(scene, nullptr);
  for (int i = 0; i < 50; ++i) {
    auto* o = new ImageObject();
    o->SetPosition(10 + i, 10);
    o->SetSize(4, 4);
    o->Show();
    om->AddObject(o, nullptr);
    scene->StartFadeTo(o, -0.01, 0.0, 200);
  }
  auto step = [&](uint32_t ms) {
    clock.Advance(ms);
    core.RunFrame();
  };
  step(11);  // every fade ticks for the first time
  om->lookups = 0;
  for (int i = 0; i < 10; ++i) step(11);  // 110 ms: none is due
  EXPECT_EQ(om->lookups, 0);
  step(100);  // all are due
  EXPECT_EQ(om->lookups, 50);
}

}  // namespace
