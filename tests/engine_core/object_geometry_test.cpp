/*
 * Checks single game objects and small owner trees, mostly as plain locals with no engine behind
 * them, along with the free functions that turn a geometry into rectangles and points. An owner
 * passes movement, alpha, size, visibility and handlers on to a child according to flags kept on
 * the link, so a typical test links the objects, changes the owner and reads the child. Tests that
 * link local objects cut those links before the scope ends. The last test runs a whole Engine,
 * because it sends and posts events through the object module.
 */
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "tests/engine_core/object_test_support.h"

using namespace objtest;

namespace {

// x and y are the centre, not a corner: Geo(100, 100, 40, 20) covers 80 to 120 across and 90 to
// 110 down.
ObjectGeometry Geo(double x, double y, double w, double h, double angle = 0) {
  ObjectGeometry g;
  g.x = x;
  g.y = y;
  g.width = w;
  g.height = h;
  g.angle = angle;
  return g;
}

TEST(ObjectGeometryTest, NewObjectDefaults) {
  GameObject o;
  EXPECT_EQ(o.GetX(), -100000.0);
  EXPECT_EQ(o.GetY(), -100000.0);
  EXPECT_EQ(o.GetAlpha(), 1.0);
  EXPECT_EQ(o.IsVisible(), 0);
  EXPECT_EQ(o.GetLayer(), 0);
  EXPECT_EQ(o.GetId(), 0);
  EXPECT_EQ(o.GetName(), nullptr);
  EXPECT_EQ(o.GetType(), 1);
  EXPECT_FALSE(o.IsAttached());
}

// Depth stops at 999989 whether it is reached by adding or set outright. A layer that is too low
// is not raised to 0: -1 lands on 1000000, just as 5000000 does.
TEST(ObjectGeometryTest, DepthAndLayerCaps) {
  GameObject o;
  o.MoveDepth(999980.0);
  o.MoveDepth(100.0);
  EXPECT_EQ(o.GetDepth(), 999989.0);
  o.SetDepth(2000000.0);
  EXPECT_EQ(o.GetDepth(), 999989.0);
  struct { int32_t in, out; } layers[] = {{5000000, 1000000}, {-1, 1000000}, {12, 12}, {1000000, 1000000}};
  for (auto c : layers) {
    o.SetLayer(c.in);
    EXPECT_EQ(o.GetLayer(), c.out) << c.in;
  }
}

// SetTopLayer goes beyond the 1000000 that SetLayer allows, so 1000100 stays above whatever
// SetLayer can give. The links here have flags 0, which shows that the top layer passes down
// without any flag asking for it.
TEST(ObjectGeometryTest, TopLayerReachesEveryDescendant) {
  GameObject a, b, c;
  a.AddChild(&b, 0);
  b.AddChild(&c, 0);
  a.SetTopLayer();
  for (GameObject* o : {&a, &b, &c}) {
    EXPECT_EQ(o->GetLayer(), 1000100);
    EXPECT_TRUE(o->GetFlags() & OBJ_TOP_LAYER);
  }
  // A child added to a top-layer object joins it.
  GameObject d;
  a.AddChild(&d, 0);
  EXPECT_EQ(d.GetLayer(), 1000100);
  a.RemoveAllChildren();
  b.RemoveAllChildren();
}

// AddChild returns 1 for a new link. It returns 0 for null, for the object itself and for a link
// that would close a loop, and also for a child that is already linked, although in that case the
// old flags are replaced by the new ones. A result of 0 therefore does not mean that nothing
// changed.
TEST(ObjectGeometryTest, AddChildCountsAndReplacesFlags) {
  GameObject owner, child;
  EXPECT_EQ(owner.AddChild(nullptr, 1), 0);
  EXPECT_EQ(owner.AddChild(&owner, 1), 0);
  EXPECT_EQ(owner.AddChild(&child, LINK_POSITION), 1);
  EXPECT_EQ(child.GetOwner(), &owner);
  EXPECT_EQ(owner.AddChild(&child, LINK_ALPHA), 0);
  ASSERT_EQ(owner.Children().size(), 1u);
  EXPECT_EQ(owner.Children()[0].flags, LINK_ALPHA);
  GameObject grandchild;
  child.AddChild(&grandchild, LINK_INVALIDATE);
  EXPECT_EQ(grandchild.AddChild(&owner, LINK_INVALIDATE), 0);  // would loop
  EXPECT_EQ(owner.GetOwner(), nullptr);
  child.RemoveAllChildren();
  owner.RemoveAllChildren();
  EXPECT_EQ(child.GetOwner(), nullptr);
}

TEST(ObjectGeometryTest, ChildrenFollowByLinkFlags) {
  GameObject owner, moves, still;
  owner.AddChild(&moves, LINK_POSITION | LINK_ALPHA | LINK_DEPTH | LINK_ROTATION);
  owner.AddChild(&still, 0);
  owner.SetPosition(0, 0);
  moves.SetPosition(10, 0);
  still.SetPosition(10, 0);
  // The owner goes from (0, 0) to (5, 7), so the position-linked child goes from (10, 0) to (15,
  // 7). The child linked with flags 0 stays where it was.
  owner.MoveBy(5, 7);
  EXPECT_DOUBLE_EQ(moves.GetX(), 15);
  EXPECT_DOUBLE_EQ(moves.GetY(), 7);
  EXPECT_DOUBLE_EQ(still.GetX(), 10);
  owner.SetAlpha(0.5);
  EXPECT_EQ(moves.GetAlpha(), 0.5);
  EXPECT_EQ(still.GetAlpha(), 1.0);
  // Turning by 90 degrees swings the child about the owner's centre.
  owner.Rotate(90);
  // The child sits at offset (10, 0) from the owner at (5, 7). A quarter turn makes the offset (0,
  // -10), giving (5, -3): up on screen, as y grows downwards. The tolerance leaves room for
  // trigonometric rounding.
  EXPECT_NEAR(moves.GetX(), 5, 1e-3);
  EXPECT_NEAR(moves.GetY(), 7 - 10, 1e-3);
  EXPECT_EQ(moves.GetAngle(), 90);
  owner.RemoveAllChildren();
}

TEST(ObjectGeometryTest, SetSizeScalesOrSizesChildren) {
  GameObject owner, child;
  owner.AddChild(&child, LINK_SIZE);
  owner.SetSize(-5, 10);
  EXPECT_EQ(owner.GetWidth(), 0);
  EXPECT_EQ(owner.GetHeight(), 10);
  EXPECT_EQ(child.GetWidth(), 0);  // previous size 0 x 0: the same size
  // The owner's width was 0, so there is no ratio to scale by, and the child takes the owner's new
  // size.
  owner.SetSize(20, 10);
  EXPECT_EQ(child.GetWidth(), 20);
  EXPECT_EQ(child.GetHeight(), 10);
  child.SetSize(4, 4);
  owner.SetSize(40, 5);  // now scaled by 2 x 0.5
  EXPECT_EQ(child.GetWidth(), 8);
  EXPECT_EQ(child.GetHeight(), 2);
  owner.RemoveAllChildren();
}

// Both children start hidden, and the first owner.Show() must leave them so. Only the child that
// the owner's Hide() turned off may come back with it. The link flags must read the same
// afterwards, with no trace of the hiding left in them.
TEST(ObjectGeometryTest, HideWithOwnerRestoresOnlyWhatItHid) {
  GameObject owner, wasVisible, wasHidden;
  owner.AddChild(&wasVisible, LINK_HIDE_WITH_OWNER);
  owner.AddChild(&wasHidden, LINK_HIDE_WITH_OWNER);
  owner.Show();
  wasVisible.Show();
  owner.Hide();
  EXPECT_EQ(wasVisible.IsVisible(), 0);
  owner.Show();
  EXPECT_EQ(wasVisible.IsVisible(), 1);
  EXPECT_EQ(wasHidden.IsVisible(), 0);
  EXPECT_EQ(owner.Children()[0].flags, LINK_HIDE_WITH_OWNER);
  owner.RemoveAllChildren();
}

// The centre is cut to a whole number before the half size is applied: 10.7 with width 3 gives 10
// - 1.5 = 8.5, so 8, and 11.5, so 11. A turned object gets a square around its half diagonal, here
// sqrt(15 * 15 + 20 * 20) = 25. A zero width gives an empty rectangle at the centre, whatever the
// height and angle.
TEST(ObjectGeometryTest, BoundingRects) {
  struct Case {
    ObjectGeometry g;
    IntRect want;
  } cases[] = {
      {Geo(100, 100, 40, 20), {80, 90, 120, 110}},
      {Geo(100, 100, 41, 21), {79, 89, 120, 110}},
      {Geo(10.7, 10.7, 3, 3), {8, 8, 11, 11}},
      {Geo(100, 100, 30, 40, 45), {75, 75, 125, 125}},  // radius 25
      {Geo(100, 100, 0, 40, 45), {100, 100, 100, 100}},
  };
  for (const Case& c : cases) {
    IntRect r = BoundingRect(c.g);
    EXPECT_EQ(r, c.want) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
  }
}

// At 90 degrees the 40 x 20 box stands upright and covers 90 to 110 across and 80 to 120 down. So
// (100, 85) now hits although it lies above the unturned box, and (115, 100) misses although the
// unturned box held it.
TEST(ObjectGeometryTest, HitTests) {
  struct Case {
    ObjectGeometry g;
    int x, y;
    int want;
  } cases[] = {
      {Geo(100, 100, 40, 20), 80, 90, 1},    // left and top inclusive
      {Geo(100, 100, 40, 20), 120, 100, 0},  // right exclusive
      {Geo(100, 100, 40, 20), 100, 110, 0},  // bottom exclusive
      {Geo(100, 100, 40, 20, 90), 100, 85, 1},
      {Geo(100, 100, 40, 20, 90), 115, 100, 0},
      {Geo(100, 100, 40, 20, 90), 100, 118, 1},
      {Geo(100, 100, 40, 20, 180), 119, 100, 1},
  };
  for (const Case& c : cases) {
    GameObject o;
    o.SetGeometry(c.g);
    EXPECT_EQ(o.HitTest(c.x, c.y), c.want) << c.g.angle << " at " << c.x << "," << c.y;
  }
}

TEST(ObjectGeometryTest, ClipRectLimitsHits) {
  GameObject o;
  o.SetGeometry(Geo(100, 100, 40, 20));
  // The clip is in the same coordinates as the object, not relative to it. It cuts the box 80..120
  // down to 90..120, so x 85 misses and x 95 still hits.
  o.SetClipRect(90, 0, 200, 200);
  EXPECT_EQ(o.HitTest(85, 100), 0);
  EXPECT_EQ(o.HitTest(95, 100), 1);
  EXPECT_TRUE(ObjectRect(o.OwnGeometry()) == (IntRect{90, 90, 120, 110}));
}

TEST(ObjectGeometryTest, PixelHitTestAsksTheImage) {
  // The object's image handle is given a pointer into img, so img is declared first and outlives
  // the object.
  TestImage img(10, 10);
  img.SetAlpha(2, 3, 0);
  ImageObject o(&img);
  o.SetGeometry(Geo(50, 50, 20, 20));  // the image drawn at twice its size
  o.AddFlags(OBJ_PIXEL_HIT);
  // Local (lx, ly) = point - centre + 10.5; pixel = trunc(l / 2).
  EXPECT_EQ(o.HitTest(45, 47), 0);  // lx 5.5 -> 2, ly 7.5 -> 3: transparent
  // Both local values are 7.5, so the pixel is (3, 3), the opaque neighbour of the cleared one.
  EXPECT_EQ(o.HitTest(47, 47), 1);
  EXPECT_EQ(o.HitTest(70, 50), 0);  // outside the rectangle
  ImageObject empty;
  empty.SetGeometry(Geo(50, 50, 20, 20));
  empty.AddFlags(OBJ_PIXEL_HIT);
  EXPECT_EQ(empty.HitTest(50, 50), 0);  // a handle without a frame is never opaque
}

// Rectangles that merely touch do not overlap: the box of Geo(60, 60, 20, 20) starts at 50, where
// the first rectangle ends. Reaching 51 shares one pixel and counts.
TEST(ObjectGeometryTest, Overlaps) {
  struct Case {
    IntRect rect;
    ObjectGeometry g;
    bool want;
  } cases[] = {
      {{0, 0, 50, 50}, Geo(60, 60, 20, 20), false},
      {{0, 0, 51, 51}, Geo(60, 60, 20, 20), true},
      {{0, 0, 50, 50}, Geo(50, 50, 20, 20), true},
      {{55, 55, 65, 65}, Geo(60, 60, 100, 4, 30), true},     // centre inside
      {{0, 0, 200, 200}, Geo(100, 100, 10, 10, 45), true},   // rectangle holds it
      {{98, 98, 102, 102}, Geo(100, 100, 400, 400, 45), true},  // it holds the rectangle
      {{0, 0, 10, 10}, Geo(100, 100, 20, 20, 45), false},
      {{0, 0, 100, 100}, Geo(115, 115, 40, 40, 45), true},   // the turned square reaches in
      {{0, 0, 100, 100}, Geo(130, 130, 40, 40, 45), false},  // only its bounding square would
  };
  for (const Case& c : cases) EXPECT_EQ(Overlaps(c.rect, c.g), c.want) << c.g.x << " angle " << c.g.angle;
}

TEST(ObjectGeometryTest, RotatePointRoundsHalvesAwayFromZero) {
  EXPECT_EQ(RotatePoint(110, 100, 100, 100, 0, true).x, 110);
  IntPoint p = RotatePoint(110, 100, 100, 100, 90, true);
  EXPECT_EQ(p.x, 100);
  EXPECT_EQ(p.y, 90);  // a positive angle turns counter-clockwise on screen
  // With false the same 90 degrees turns the other way: y becomes 110 instead of 90.
  IntPoint q = RotatePoint(110, 100, 100, 100, 90, false);
  EXPECT_EQ(q.y, 110);
}

TEST(ObjectGeometryTest, HandlersAndFocus) {
  GameObject o;
  // A cursor handler alone does not switch input on; the click handler added next does.
  o.AddHandler(EV_CURSOR_REFRESH, 5, 77);
  EXPECT_FALSE(o.IsInputEnabled());
  o.AddHandler(EV_CLICK, 5, 80000001, 1, 2);
  o.AddHandler(EV_CLICK, 5, 80000001, 3, 4);  // same trigger, target and id: refused
  o.AddHandler(EV_CLICK, 6, 80000001);
  EXPECT_TRUE(o.IsInputEnabled());
  int cursor = 0;
  std::vector<int32_t> targets;
  while (EventRecord* r = o.NextHandler(EV_CLICK, cursor)) targets.push_back(r->targetId);
  EXPECT_EQ(targets, (std::vector<int32_t>{5, 6}));
  EXPECT_EQ(o.FindHandler(EV_CLICK)->param1, 1);
  o.SetDraggable(1);
  // The second call must add nothing: three handlers are present already (one cursor, two click)
  // and dragging brings three more, once.
  o.SetDraggable(1);
  EXPECT_EQ(o.Handlers().size(), 3u + 3u);
  o.SetDraggable(0);
  // Switching dragging off takes the drag handler away but leaves the button-down handler in
  // place.
  EXPECT_EQ(o.FindHandler(EV_DRAG), nullptr);
  EXPECT_NE(o.FindHandler(EV_LBUTTON_DOWN), nullptr);
  o.RemoveHandlers(EV_CLICK);
  EXPECT_EQ(o.FindHandler(EV_CLICK), nullptr);

  GameObject parent, child, grandchild;
  parent.AddChild(&child, 0);
  child.AddChild(&grandchild, 0);
  EXPECT_EQ(parent.HasFocusWithin(), 0);
  grandchild.AddFlags(OBJ_HAS_FOCUS);
  // The focus flag sits two levels down, so the search has to go through the whole tree and not
  // just the direct children.
  EXPECT_EQ(parent.HasFocusWithin(), 1);
  parent.RemoveAllChildren();
  child.RemoveAllChildren();
}

TEST(ObjectGeometryTest, HandlersCopyToLinkedChildren) {
  GameObject owner, copies, plain;
  owner.AddChild(&copies, LINK_HANDLERS);
  owner.AddChild(&plain, 0);
  // The links exist before the handler is added, so this call is what copies it. The copy also
  // switches input on for the child that receives it.
  owner.AddHandler(EV_CLICK, 9, 80000005);
  EXPECT_NE(copies.FindHandler(EV_CLICK), nullptr);
  EXPECT_TRUE(copies.IsInputEnabled());
  EXPECT_EQ(plain.FindHandler(EV_CLICK), nullptr);
  owner.RemoveAllChildren();
}

TEST(ObjectGeometryTest, RootEventsShowHideDragAndFree) {
  Engine e;
  auto* o = Place(e, 100, 100, 10, 10);
  InputData in;
  in.dx = 3;
  in.dy = -2;
  // The record carries only the address of a local. That works because SendEvent runs the receiver
  // before it returns; a posted record would be delivered later.
  e.om->SendEvent(MakeEvent(o->GetId(), EV_DRAG_MOVE, 0, reinterpret_cast<intptr_t>(&in)));
  EXPECT_EQ(o->GetX(), 103);
  EXPECT_EQ(o->GetY(), 98);
  e.om->SendEvent(MakeEvent(o->GetId(), EV_HIDE));
  EXPECT_EQ(o->IsVisible(), 0);
  e.om->SendEvent(MakeEvent(o->GetId(), EV_SHOW));
  EXPECT_EQ(o->IsVisible(), 1);
  // sizeof counts the terminating zero, so the heap block holds a complete C string.
  const char text[] = "freed by the receiver";
  // The sanitizer build checks that the block is freed.
  o->PostEvent(MakeEvent(o->GetId(), EV_FREE_PARAM, NewEventBlock(text, sizeof text)));
  // The posted record is delivered in this frame pass, and the receiver frees the block then.
  e.Step();
}

}  // namespace
