/*
 * Checks how a Control passes questions, changes, children and handlers on to the body object
 * joined to it by SetBody, with the link flags deciding which answers come from the body. Pair
 * gives the two different geometry, so an expected number shows who answered. The registration
 * tests use an Engine instead, because removal and lookup by id go through its object module. Two
 * short RectScene tests close the file: one on layout, one on attaching a root.
 */
#include <gtest/gtest.h>

#include "engine/core/control.h"
#include "engine/core/rect_scene.h"
#include "tests/engine_core/object_test_support.h"

using namespace objtest;

namespace {

// Keeps the id of each event it gets and answers 7, a value a test can recognise when SetEnabled
// hands it back.
class RecordingControl : public Control {
 public:
  int OnEvent(const EventRecord& r) override {
    heard.push_back(r.messageId);
    return 7;
  }
  std::vector<int32_t> heard;
};

// The control and its body sit in different places so that every answer
// shows where it came from.
struct Pair {
  RecordingControl control;
  GameObject body;
  // Positions are centres: the control spans 10 - 4/2 = 8 to 12 across and 17 to 23 down, the body
  // 80 to 120 and 170 to 230. Only the body is given visible and layer values.
  Pair() {
    ObjectGeometry c, b;
    c.x = 10, c.y = 20, c.width = 4, c.height = 6, c.depth = 1, c.alpha = 0.5, c.angle = 0;
    b.x = 100, b.y = 200, b.width = 40, b.height = 60, b.depth = 2, b.alpha = 0.25, b.angle = 0;
    b.visible = 1;
    b.layer = 3;
    control.SetGeometry(c);
    body.SetGeometry(b);
  }
  // Both objects are plain members and body is destroyed first, so the link is cut before either
  // goes.
  ~Pair() { control.SetBody(nullptr, 0); }
};

TEST(ControlTest, WithoutABodyItAnswersItself) {
  Pair p;
  EXPECT_EQ(p.control.GetBody(), &p.control);
  EXPECT_EQ(p.control.GetType(), 4);
  EXPECT_EQ(p.control.GetX(), 10);
  EXPECT_EQ(p.control.GetWidth(), 4);
  GameObject child;
  EXPECT_EQ(p.control.AddChild(&child, 0), 1);
  p.control.RemoveAllChildren();
}

TEST(ControlTest, QuestionsGoToTheBodyByItsLinkFlags) {
  // In the second row the rectangle is mixed: right is the body's 100 + 40/2 = 120, while left
  // stays the control's 10 - 4/2 = 8. The last row shows that LINK_SHOW alone leaves visibility
  // with the control.
  struct Case {
    const char* name;
    uint32_t link;
    double x, width, left, right, top, bottom, depth, alpha;
    int visible;
  } cases[] = {
      {"position only", LINK_POSITION, 100, 4, 8, 12, 17, 23, 1, 0.5, 0},
      {"extent and position", LINK_EXTENT | LINK_POSITION, 100, 40, 8, 120, 17, 230, 1, 0.5, 0},
      {"all", LINK_SIZE | LINK_EXTENT | LINK_POSITION | LINK_DEPTH | LINK_ALPHA | LINK_SHOW | LINK_HIDE,
       100, 40, 80, 120, 170, 230, 2, 0.25, 1},
      {"show without hide", LINK_SHOW, 10, 4, 8, 12, 17, 23, 1, 0.5, 0},
  };
  for (const Case& c : cases) {
    Pair p;
    p.control.SetBody(&p.body, c.link);
    EXPECT_EQ(p.control.GetBody(), &p.body);
    EXPECT_EQ(p.control.GetX(), c.x) << c.name;
    EXPECT_EQ(p.control.GetWidth(), c.width) << c.name;
    EXPECT_EQ(p.control.GetLeft(), c.left) << c.name;
    EXPECT_EQ(p.control.GetRight(), c.right) << c.name;
    EXPECT_EQ(p.control.GetTop(), c.top) << c.name;
    EXPECT_EQ(p.control.GetBottom(), c.bottom) << c.name;
    EXPECT_EQ(p.control.GetDepth(), c.depth) << c.name;
    EXPECT_EQ(p.control.GetAlpha(), c.alpha) << c.name;
    EXPECT_EQ(p.control.IsVisible(), c.visible) << c.name;
    // Unconditional ones always come from the body.
    EXPECT_EQ(p.control.GetLayer(), 3) << c.name;
  }
}

TEST(ControlTest, HitTestNeedsExtentAndPosition) {
  Pair p;
  p.control.SetBody(&p.body, LINK_POSITION);
  EXPECT_EQ(p.control.HitTest(100, 200), 0);  // the control's own 4 x 6 at (10, 20)
  EXPECT_EQ(p.control.HitTest(10, 20), 1);
  // Linking the same body again puts the new flags in force; (100, 200) is the body's centre.
  p.control.SetBody(&p.body, LINK_POSITION | LINK_EXTENT);
  EXPECT_EQ(p.control.HitTest(100, 200), 1);
}

TEST(ControlTest, SetBodyReplacesTheOldBodyAndMarksItselfTransparent) {
  Pair p;
  GameObject other;
  p.control.SetBody(&p.body, LINK_POSITION);
  p.control.SetBody(&other, LINK_ALPHA);
  EXPECT_EQ(p.body.GetOwner(), nullptr);
  ASSERT_EQ(p.control.Children().size(), 1u);
  EXPECT_EQ(p.control.Children()[0].child, &other);
  // SetBody adds LINK_HANDLERS by itself; the caller passed only LINK_ALPHA.
  EXPECT_EQ(p.control.Children()[0].flags, LINK_ALPHA | LINK_HANDLERS);
  EXPECT_TRUE(p.control.IsHitTransparent());
  // Flags questions and changes go to the body, the hit-transparent mark stays own.
  p.control.AddFlags(OBJ_FOCUSABLE);
  EXPECT_TRUE(other.GetFlags() & OBJ_FOCUSABLE);
  EXPECT_TRUE(p.control.GetFlags() & OBJ_FOCUSABLE);
  // Children and handlers reach the body.
  GameObject part;
  p.control.AddChild(&part, LINK_POSITION);
  EXPECT_EQ(part.GetOwner(), &other);
  EXPECT_EQ(p.control.GetChildFlags(part.GetId()), LINK_POSITION);
  p.control.AddHandler(EV_CLICK, 5, 80000001);
  EXPECT_NE(other.FindHandler(EV_CLICK), nullptr);
  EXPECT_TRUE(other.IsInputEnabled());
  // part is destroyed before other, so it is taken out of the child list first.
  other.RemoveAllChildren();
}

TEST(ControlTest, SetEnabledReachesTheBodyAndTellsItself) {
  Pair p;
  p.control.SetBody(&p.body, LINK_POSITION);
  p.body.SetInputEnabled(1);
  // The 7 is RecordingControl's answer to the event, returned through SetEnabled.
  EXPECT_EQ(p.control.SetEnabled(0), 7);
  EXPECT_FALSE(p.body.IsInputEnabled());
  EXPECT_FALSE(p.control.IsInputEnabled());
  // Exactly one event was heard, so neither SetBody nor the body's own SetInputEnabled reported to
  // the control.
  EXPECT_EQ(p.control.heard, (std::vector<int32_t>{EV_DISABLED}));
  p.control.SetEnabled(1);
  EXPECT_EQ(p.control.heard.back(), EV_ENABLED);
}

TEST(ControlTest, RegisteredBodyGoesWithItsControl) {
  Engine e;
  auto* control = e.Add(new Control());
  control->SetPosition(50, 50);
  auto* body = Place(e, 50, 50, 10, 10);
  control->SetBody(body, LINK_PART);
  // The id is kept because the body must not be touched through its pointer once the control is
  // removed.
  int32_t bodyId = body->GetId();
  // The control's own geometry setters reach the body through the link.
  control->SetPosition(60, 60);
  EXPECT_EQ(body->GetX(), 60);
  e.om->RemoveObject(control->GetId());
  EXPECT_EQ(e.om->FindById(bodyId), nullptr);
  // A body removed on its own is forgotten by its control.
  auto* c2 = e.Add(new Control());
  auto* b2 = Place(e, 50, 50, 10, 10);
  c2->SetBody(b2, LINK_PART);
  e.om->RemoveObject(b2->GetId());
  EXPECT_EQ(c2->GetBody(), c2);
  // c2 was never given a position here, so -100000 instead of the body's 50 shows it answers for
  // itself again.
  EXPECT_EQ(c2->GetX(), 0 - 100000.0);
}

TEST(RectSceneTest, SetRectAlwaysLaysOut) {
  struct Scene : RectScene {
    int layouts = 0;
    void OnLayout() override { ++layouts; }
  } s;
  IntRect r{1, 2, 3, 4}, out;
  s.SetRect(r);
  // The same rectangle again changes nothing, yet must still count as a second layout.
  s.SetRect(r);
  s.GetRect(out);
  EXPECT_EQ(out, r);
  EXPECT_EQ(s.layouts, 2);
  EXPECT_EQ(s.GetType(), 1);
}

TEST(RectSceneTest, HostWindowAddsTheRootThroughTheObjectModule) {
  Engine e;
  auto* root = new RectScene();
  // The call goes through the interface pointer, as a host window would make it, and must end in a
  // registered object.
  HostObjectSink* sink = e.om;
  sink->AddSceneRoot(root);
  EXPECT_TRUE(root->IsAttached());
  EXPECT_EQ(e.om->FindById(root->GetId()), root);
}

}  // namespace
