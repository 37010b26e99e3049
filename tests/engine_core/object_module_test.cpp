/*
 * Drives the object module inside a small engine that has a fake clock and a paint module
 * recording each frame it is handed. Registered objects belong to the module, so tests create them
 * with new and never delete them, and they save an id before a removal that would leave the
 * pointer dangling. Sent events run at once, while posted ones, and removals asked for inside a
 * handler, wait for the next Step. Step also hands over a frame when something is dirty. Tests
 * call Invalidate to bring the render list and the dirty rectangles up to date after changing an
 * object. Unless a test moves it, the view covers (0, 0) to (800, 600).
 */
#include <gtest/gtest.h>

#include "tests/engine_core/object_test_support.h"

using namespace objtest;

namespace {

// The area may be covered by several rectangles together; no single one has to hold it. An empty
// area gives true, as the loops find no pixel to refuse.
bool Covers(const std::vector<IntRect>& rects, const IntRect& area) {
  // Every pixel of area lies in some rectangle (areas in tests are small).
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) {
      bool in = false;
      for (const IntRect& r : rects) in = in || r.Contains(x, y);
      if (!in) return false;
    }
  return true;
}

TEST(ObjectModuleTest, RegistrationGivesIdsDepthsAndNames) {
  Engine e;
  auto* a = e.Add(new Probe());
  auto* b = e.Add(new Probe());
  EXPECT_EQ(a->GetId(), 1);
  EXPECT_EQ(b->GetId(), 2);
  // The first registered object gets -9999, so objects start deep below 0 and an explicit depth
  // such as 10 brings one forward.
  EXPECT_EQ(a->GetDepth(), 1 - 10000.0);
  EXPECT_TRUE(a->IsAttached());
  b->SetName("board");
  b->SetName("");  // ignored
  EXPECT_EQ(e.om->FindByName("board"), b);
  EXPECT_EQ(e.om->FindByName("Board"), nullptr);
  EXPECT_EQ(e.om->FindById(1), a);
  EXPECT_EQ(e.om->FindById(3), nullptr);
  EXPECT_EQ(e.om->GetObjectCount(), 2);
  EXPECT_EQ(e.om->GetName(), std::string("ObjectModule"));
  EXPECT_EQ(e.om->AddObject(a, nullptr), 0);  // registered once only
  EXPECT_EQ(e.om->GetObjectCount(), 2);
  EXPECT_STREQ(EngineEventName(EV_CLICK), "EV_CLICK");
  EXPECT_STREQ(EngineEventName(19840325), "EV_MOUSE_ENTER");
  EXPECT_EQ(EngineEventName(19840341), nullptr);
}

TEST(ObjectModuleTest, SendIsAtOncePostIsNextUpdateInOrder) {
  Engine e;
  std::vector<Heard> log;
  auto* a = e.Add(new Probe(&log));
  auto* b = e.Add(new Probe(&log));
  // The 42 comes from the Probe's own OnEvent, so the handler's result travels back through the
  // module to the sender. A record that reaches nobody gives 0.
  EXPECT_EQ(a->SendEvent(MakeEvent(b->GetId(), 80000001, 1)), 42);
  EXPECT_EQ(a->SendEvent(MakeEvent(99, 80000001)), 0);  // nobody has id 99
  EXPECT_EQ(a->SendEvent(MakeEvent(b->GetId(), 0)), 0);  // no message id
  ASSERT_EQ(log.size(), 1u);
  a->PostEvent(MakeEvent(b->GetId(), 80000002, 1));
  a->PostEvent(MakeEvent(a->GetId(), 80000002, 2));
  a->PostEvent(MakeEvent(b->GetId(), 80000002, 3));
  EXPECT_EQ(log.size(), 1u);
  // A record posted while the module delivers waits for a later update.
  b->onEvent = [](Probe* self, const EventRecord& r) {
    if (r.param1 == 3) self->PostEvent(MakeEvent(self->GetId(), 80000003, 4));
  };
  e.Step();
  // One sent record and the three posted ones make 4. The record posted by the handler makes it 5
  // only after the second Step, so a handler that keeps posting to itself cannot hold one update
  // open forever.
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[1].param1, 1);
  EXPECT_EQ(log[2].target, a->GetId());
  EXPECT_EQ(log[3].param1, 3);
  e.Step();
  ASSERT_EQ(log.size(), 5u);
  EXPECT_EQ(log[4].message, 80000003);
}

// Heap texts posted to an object that is gone before delivery, or still
// waiting when the module shuts down, are freed (the leak checker of the
// sanitizer build sees a lost block).
TEST(ObjectModuleTest, PostedBlocksOfGoneTargetsAreFreed) {
  // The log lives outside the engine's scope because the probes write to it through a pointer, and
  // it is read again after shutdown to show that the late text was freed without being delivered.
  std::vector<Heard> log;
  {
    Engine e;
    auto* a = e.Add(new Probe(&log));
    auto* b = e.Add(new Probe(&log));
    // Kept as a number, since the records must still name this target after the object itself is
    // deleted.
    const int32_t gone = b->GetId();
    a->PostEvent(MakeEvent(gone, EV_SYSTEM_TEXT, NewEventBlock("hello", 6)));
    a->PostEvent(MakeEvent(gone, EV_FREE_PARAM, NewEventBlock("x", 2)));
    e.om->RemoveObject(gone);
    e.Step();
    EXPECT_TRUE(log.empty());
    // Still queued at shutdown.
    a->PostEvent(MakeEvent(a->GetId(), EV_SYSTEM_TEXT, NewEventBlock("late", 5)));
  }
  EXPECT_TRUE(log.empty());
}

TEST(ObjectModuleTest, ModuleRequestsCarryRecords) {
  Engine e;
  std::vector<Heard> log;
  auto* a = e.Add(new Probe(&log));
  EventRecord r = MakeEvent(a->GetId(), 80000010);
  e.core.SendMessage(MODULE_OBJECT, OM_SEND_EVENT, reinterpret_cast<intptr_t>(&r), 0);
  e.core.SendMessage(MODULE_OBJECT, OM_POST_EVENT, reinterpret_cast<intptr_t>(&r), 0);
  EXPECT_EQ(log.size(), 1u);
  // The completion is passed as a plain function pointer, so the lambda cannot capture a local; a
  // static is reachable without capture. It is set to 0 separately because the initialiser runs
  // once, even if the test is repeated in the same process.
  static int completions = 0;
  completions = 0;
  auto* heap = new EventRecord(MakeEvent(a->GetId(), 80000011));
  e.core.PostMessage(MODULE_OBJECT, OM_DELIVER_HEAP, reinterpret_cast<intptr_t>(heap),
                     reinterpret_cast<intptr_t>(+[](intptr_t, EventRecord* rec, intptr_t) {
                       ++completions;
                       delete rec;
                     }));
  // With 0 there is no completion to delete the record, and the test keeps no pointer to it, so
  // freeing it is left to the receiving side.
  e.core.PostMessage(MODULE_OBJECT, OM_DELIVER_HEAP,
                     reinterpret_cast<intptr_t>(new EventRecord(MakeEvent(a->GetId(), 80000012))), 0);
  e.Step();
  // One sent, one posted and two heap records make 4. The posted event comes before the heap
  // records, which keep their own order, and only the first of those had a completion to count.
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[1].message, 80000010);
  EXPECT_EQ(log[2].message, 80000011);
  EXPECT_EQ(log[3].message, 80000012);
  EXPECT_EQ(completions, 1);
}

// The list holds visible objects that lie in the view, sorted by layer and then by depth, back to
// front. An object that is hidden or outside has index -1. With equal layers and untouched depths,
// the one registered later is in front.
TEST(ObjectModuleTest, RenderListOrderAndMembership) {
  Engine e;
  auto* back = Place(e, 100, 100, 10, 10);
  auto* front = Place(e, 100, 100, 10, 10);
  auto* top = Place(e, 100, 100, 10, 10);
  top->SetLayer(5);
  top->Invalidate();
  auto* hidden = new ImageObject();
  hidden->SetPosition(50, 50);
  hidden->SetSize(10, 10);
  e.om->AddObject(hidden, nullptr);
  auto* outside = Place(e, -500, 100, 10, 10);
  EXPECT_EQ(e.om->RenderOrder(), (std::vector<int32_t>{back->GetId(), front->GetId(), top->GetId()}));
  EXPECT_EQ(e.om->GetRenderIndex(back->GetId()), 0);
  EXPECT_EQ(e.om->GetRenderIndex(hidden->GetId()), -1);
  EXPECT_EQ(e.om->GetRenderIndex(outside->GetId()), -1);
  back->SetDepth(10);
  back->Invalidate();
  EXPECT_EQ(e.om->RenderOrder(), (std::vector<int32_t>{front->GetId(), back->GetId(), top->GetId()}));
  hidden->Show();
  hidden->Invalidate();
  EXPECT_NE(e.om->GetRenderIndex(hidden->GetId()), -1);
  EXPECT_EQ(e.om->IsRenderOrderSorted(), 1);
  // Changed without Invalidate: the list keeps the old picture.
  front->SetDepth(500);
  EXPECT_EQ(e.om->IsRenderOrderSorted(), 0);
  EXPECT_DOUBLE_EQ(e.om->MaxDepthInLayer(0), 500);
  EXPECT_DOUBLE_EQ(e.om->MaxDepthInLayer(77), 0);
}

// Two rectangles with the same left and right edges, or the same top and bottom, are joined
// however far apart they are: rows 10..20 and 400..410 become 10..410, gap included. Those that
// merely overlap are kept as they are.
TEST(ObjectModuleTest, DirtyRectangleMerging) {
  struct Case {
    const char* name;
    std::vector<IntRect> add;
    std::vector<IntRect> want;
  } cases[] = {
      {"same columns merge tall", {{10, 10, 50, 20}, {10, 400, 50, 410}}, {{10, 10, 50, 410}}},
      {"same rows merge wide", {{10, 10, 20, 20}, {300, 10, 310, 20}}, {{10, 10, 310, 20}}},
      {"partial overlap stays apart", {{10, 10, 50, 50}, {30, 30, 70, 70}}, {{10, 10, 50, 50}, {30, 30, 70, 70}}},
      {"contained is dropped", {{10, 10, 50, 50}, {20, 20, 30, 30}}, {{10, 10, 50, 50}}},
      {"container replaces", {{20, 20, 30, 30}, {10, 10, 50, 50}}, {{10, 10, 50, 50}}},
      {"outside the view is ignored", {{-100, -100, -50, -50}}, {}},
      {"clipped to the view", {{790, 590, 900, 700}}, {{790, 590, 800, 600}}},
  };
  for (const Case& c : cases) {
    // Each case needs a fresh engine so that no rectangles are left over. The Engine constructor
    // has already drawn the first full-view repaint, which would otherwise contain, and so
    // swallow, the rectangles added here.
    Engine e;
    for (const IntRect& r : c.add) e.om->AddDirtyRect(r);
    EXPECT_EQ(e.om->DirtyRects(), c.want) << c.name;
  }
}

TEST(ObjectModuleTest, FrameDrawsImagesOverDirtyRectsInOrder) {
  Engine e;
  TestImage img(10, 10);
  auto* a = Place(e, 100, 100, 20, 20, &img);
  auto* b = Place(e, 300, 300, 20, 20, &img);
  auto* c = Place(e, 105, 105, 20, 20, &img);
  auto* plain = new GameObject();  // no image: never drawn
  plain->SetPosition(100, 100);
  plain->SetSize(50, 50);
  plain->Show();
  e.om->AddObject(plain, nullptr);
  e.Step();
  ASSERT_EQ(e.paint->frames.size(), 1u);
  EXPECT_EQ(e.LastFrame()->ids, (std::vector<int32_t>{a->GetId(), b->GetId(), c->GetId()}));
  // Only what meets a dirty rectangle is drawn again.
  b->Invalidate();
  e.Step();
  EXPECT_EQ(e.LastFrame()->ids, (std::vector<int32_t>{b->GetId()}));
  EXPECT_EQ(e.LastFrame()->rects, (std::vector<IntRect>{{290, 290, 310, 310}}));
  // Nothing dirty: no frame.
  e.Step();
  EXPECT_EQ(e.paint->frames.size(), 2u);
  // Full redraw widens the frame to the whole view: invalidating one object now brings back all
  // three images.
  e.om->SetFullRedraw(1);
  a->Invalidate();
  e.Step();
  EXPECT_EQ(e.LastFrame()->rects, (std::vector<IntRect>{{0, 0, 800, 600}}));
  EXPECT_EQ(e.LastFrame()->ids.size(), 3u);
}

TEST(ObjectModuleTest, FrameRectsAreRelativeToTheView) {
  Engine e;
  TestImage img(4, 4);
  e.om->SetViewCentre(500, 400);  // view 100,100 .. 900,700
  auto* a = Place(e, 200, 200, 20, 20, &img);
  // This frame uses up what moving the view and placing the object left dirty, so the next one
  // holds the object's rectangle alone: 190..210 minus the view origin 100 gives 90..110.
  e.Step();
  a->Invalidate();
  e.Step();
  EXPECT_EQ(e.LastFrame()->rects, (std::vector<IntRect>{{90, 90, 110, 110}}));
  EXPECT_EQ(e.om->LastFrame().nodes[0].geometry.x, 100);
  EXPECT_EQ(e.om->LastFrame().viewCentreX, 500);
}

// The area to repaint is where the object was last drawn, which can differ from where it is now.
// Each case changes the object in another way, and the next frame must cover that old place or its
// picture would stay on screen.
TEST(ObjectModuleTest, MovedThenHiddenOrRemovedLeavesNoGhost) {
  TestImage img(4, 4);
  struct Case {
    const char* name;
    void (*change)(Engine&, ImageObject*);
  } cases[] = {
      {"moved and hidden, one invalidation",
       [](Engine&, ImageObject* o) {
         // By the time of the single Invalidate the object is hidden and at (300, 300), so its
         // current state no longer tells that 90..110 needs repainting.
         o->SetPosition(300, 300);
         o->Hide();
         o->Invalidate();
       }},
      {"moved, drawn, then hidden",
       [](Engine& e, ImageObject* o) {
         o->SetPosition(300, 300);
         o->Invalidate();
         e.Step();
         e.paint->frames.clear();
         o->Hide();
         o->Invalidate();
       }},
      {"moved without invalidation, then removed",
       [](Engine& e, ImageObject* o) {
         o->SetPosition(300, 300);
         e.om->RemoveObject(o->GetId());
       }},
      {"hidden without invalidation, then removed",
       [](Engine& e, ImageObject* o) {
         // No Invalidate follows the hiding, so the removal itself has to mark the old place
         // dirty.
         o->Hide();
         e.om->RemoveObject(o->GetId());
       }},
  };
  for (const Case& c : cases) {
    Engine e;
    auto* o = Place(e, 100, 100, 20, 20, &img);
    e.Step();
    // The case name decides the expected place: just the one containing "drawn" had a frame at
    // (300, 300) before the last change. Renaming a case can therefore change what is checked.
    bool moved = std::string(c.name).find("drawn") != std::string::npos;
    IntRect drawn = moved ? IntRect{290, 290, 310, 310} : IntRect{90, 90, 110, 110};
    e.paint->frames.clear();
    c.change(e, o);
    e.Step();
    ASSERT_FALSE(e.paint->frames.empty()) << c.name;
    EXPECT_TRUE(Covers(e.LastFrame()->rects, drawn)) << c.name;
  }
}

// No frame goes out while the window is minimised, yet the dirty area is not thrown away: after
// restoring, the object is drawn without a new Invalidate.
TEST(ObjectModuleTest, MinimisedWindowKeepsDirtyRectsForLater) {
  Engine e;
  TestImage img(4, 4);
  e.om->SetMinimised(true);
  auto* a = Place(e, 100, 100, 10, 10, &img);
  e.Step();
  EXPECT_TRUE(e.paint->frames.empty());
  e.om->SetMinimised(false);
  e.Step();
  ASSERT_EQ(e.paint->frames.size(), 1u);
  EXPECT_EQ(e.LastFrame()->ids, (std::vector<int32_t>{a->GetId()}));
}

// Four objects share one spot, so order alone picks the winner, starting with the last registered.
// Each step then takes the current winner out, by the transparent flag or by disabling its input,
// and the next one behind must answer.
TEST(ObjectModuleTest, ObjectAtPicksLayerThenDepth) {
  Engine e;
  auto* under = Place(e, 100, 100, 40, 40);
  auto* over = Place(e, 100, 100, 40, 40);
  auto* topLow = Place(e, 100, 100, 40, 40);
  auto* transparent = Place(e, 100, 100, 40, 40);
  for (GameObject* o : {under, over, topLow, transparent}) o->SetInputEnabled(1);
  EXPECT_EQ(e.om->ObjectAt(100, 100), transparent);
  transparent->AddFlags(OBJ_HIT_TRANSPARENT);
  EXPECT_EQ(e.om->ObjectAt(100, 100), topLow);
  topLow->SetInputEnabled(0);
  EXPECT_EQ(e.om->ObjectAt(100, 100), over);  // the later one is in front
  // The layer is compared before the depth: this object wins although -50000 puts it behind the
  // others by depth.
  under->SetTopLayer();
  under->SetDepth(-50000);
  under->Invalidate();
  EXPECT_EQ(e.om->ObjectAt(100, 100), under);
  EXPECT_EQ(e.om->ObjectAt(300, 300), nullptr);
  // Window points are taken relative to the view.
  e.om->SetViewCentre(450, 350);
  EXPECT_EQ(e.om->ObjectAt(50, 50), under);
}

// The search starts at the given object and climbs through its owners until one is focusable. It
// gives 0 when none is.
TEST(ObjectModuleTest, FindFocusableWalksUpOwners) {
  Engine e;
  auto* panel = e.Add(new Probe());
  auto* part = e.Add(new Probe());
  panel->AddChild(part, LINK_PART);
  EXPECT_EQ(e.om->FindFocusable(part->GetId()), 0);
  panel->SetFocusable(1);
  EXPECT_EQ(e.om->FindFocusable(part->GetId()), panel->GetId());
}

TEST(ObjectModuleTest, RemovingAnOwnerTakesOwnedChildrenOnly) {
  Engine e;
  auto* owner = e.Add(new Probe());
  auto* owned = e.Add(new Probe());
  auto* linked = e.Add(new Probe());
  owner->AddChild(owned, LINK_OWNED);
  owner->AddChild(linked, LINK_POSITION);
  // Read before the removal, which deletes the owned child together with its owner. The child
  // linked by position survives with its owner reset to null.
  int32_t ownedId = owned->GetId();
  e.om->RemoveObject(owner->GetId());
  EXPECT_EQ(e.om->FindById(ownedId), nullptr);
  EXPECT_EQ(e.om->FindById(linked->GetId()), linked);
  EXPECT_EQ(linked->GetOwner(), nullptr);
  e.om->RemoveObject(12345);  // not registered: nothing
  EXPECT_EQ(e.om->GetObjectCount(), 1);
}

TEST(ObjectModuleTest, ChildDestroyedFirstUnlinksFromOwner) {
  Engine e;
  auto* owner = e.Add(new Probe());
  auto* child = e.Add(new Probe());
  owner->AddChild(child, LINK_OWNED | LINK_POSITION);
  // An outside removal must also drop the entry in the owner's child list, since the owner goes
  // through that list whenever it moves.
  e.om->RemoveObject(child->GetId());
  EXPECT_TRUE(owner->Children().empty());
  owner->MoveBy(1, 1);  // would reach a deleted child otherwise
}

TEST(ObjectModuleTest, AnObjectIsNeverDeletedInsideItsOwnHandler) {
  Engine e;
  std::vector<Heard> log;
  auto* victim = e.Add(new Probe(&log));
  auto* owned = e.Add(new Probe(&log));
  victim->AddChild(owned, LINK_OWNED);
  victim->onEvent = [](Probe* self, const EventRecord& r) {
    if (r.messageId == 80000020) {
      self->DestroyObject(self, 0);
      // Still alive here: the module put the removal off.
      self->SetName("still here");
    }
  };
  int32_t id = victim->GetId();
  // The owned child asks for its owner's removal from inside its own handler
  // too: the owner holds an object whose handler runs.
  owned->onEvent = [](Probe* self, const EventRecord& r) {
    if (r.messageId == 80000021) self->DestroyObject(self->GetOwner(), 0);
  };
  e.om->SendEvent(MakeEvent(owned->GetId(), 80000021));
  // The handler has returned, yet the object is still registered and still receives the next
  // event: removal waits for the update, not just for the end of the handler. Asking for it a
  // second time is harmless to the count, which ends at 0.
  EXPECT_EQ(e.om->FindById(id), victim);
  e.om->SendEvent(MakeEvent(id, 80000020));
  EXPECT_EQ(e.om->FindById(id), victim);
  EXPECT_STREQ(victim->GetName(), "still here");
  e.Step();
  EXPECT_EQ(e.om->FindById(id), nullptr);
  EXPECT_EQ(e.om->GetObjectCount(), 0);
}

// An object made through CreateObject takes over its creator's scene, and the scene hears of it
// through OnSceneMember.
TEST(ObjectModuleTest, SceneIsPassedFromTheCreator) {
  struct Scene : SceneObject {
    int members = 0;
    void OnSceneMember(GameObject*) override { ++members; }
  };
  Engine e;
  auto* scene = e.Add(new Scene());
  scene->SetScene(scene);
  GameObject* made = scene->CreateObject();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetScene(), scene);
  EXPECT_EQ(scene->members, 1);
  EXPECT_EQ(scene->GetIntVar(123456), -1);
  // This object is never registered, which gives -2; the registered scene gives -1 for a number
  // that nothing has set.
  Probe loose;
  EXPECT_EQ(loose.GetIntVar(5), -2);
}

// A tree of 1000 objects with actions running, shut down in the middle; the
// sanitizer build checks that nothing is used after it is freed or leaked.
TEST(ObjectModuleTest, LargeTreeWithRunningActionsShutsDownClean) {
  auto e = std::make_unique<Engine>();
  TestImage img(8, 8, 3, {100, 100, 100});
  std::vector<ImageObject*> all;
  auto* root = Place(*e, 400, 300, 50, 50, &img);
  all.push_back(root);
  for (int i = 1; i < 1000; ++i) {
    // Each object takes up to four children: 1 to 4 hang under the root, 5 to 8 under object 1.
    // The parent's index is always smaller than i, so it exists already.
    ImageObject* parent = all[(i - 1) / 4];
    auto* o = Place(*e, 10 + i % 780, 10 + (i / 780) * 50, 16, 16, &img);
    parent->AddChild(o, i % 3 ? LINK_PART : LINK_POSITION);
    all.push_back(o);
  }
  // Every seventh of 1000 objects makes 143, and three actions on each make 429, which is why more
  // than 400 are expected below.
  for (int i = 0; i < 1000; i += 7) {
    root->StartFadeTo(all[i], -0.01, 0.0);
    root->StartMoveTo(all[i], 0, 0, 3, 0, 0);
    root->StartFrameAnimation(all[i], 0, -1, 0, 0);
  }
  EventRecord tick = MakeEvent(all[5]->GetId(), 80000030);
  root->StartRepeatEvent(50, 0, &tick);
  root->BeginGroup();
  // The fake clock moves 240 ms in this test, far less than this delay, so the group is still
  // waiting at shutdown with its destroy step not yet run.
  root->StartDelay(10000);
  root->NextGroup();
  root->StartDestroy(all[3]);
  root->EndGroup();
  for (int i = 0; i < 5; ++i) e->Step(40);
  EXPECT_GT(e->om->CountActiveActions(), 400);
  // Object 5, the target of the repeating event, hangs under object 1, so this removal reaches
  // into a part of the tree that running actions refer to.
  all[1]->DestroyObject(all[1], 1);
  e->om->PostEvent(MakeEvent(all[2]->GetId(), 80000031));
  e->Step(40);
  e->om->PostEvent(MakeEvent(all[2]->GetId(), 80000032));
  // The last posted event is still queued here. The explicit reset also matters for order: img was
  // declared after e and would otherwise be destroyed first, while objects in the engine still
  // hold handles to it.
  e.reset();
}

}  // namespace
