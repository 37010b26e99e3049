// Mouse input: hover, presses and clicks, double clicks, drags, the wheel,
// dwell, capture, the listener, disabled input and the window test, driven
// with window messages through the host window.
#include <gtest/gtest.h>

#include "tests/engine_media/input_test_rig.h"

using namespace inputtest;

namespace {

class InputMouseTest : public InputRig {
 protected:
  void SetUp() override {
    InputRig::SetUp();
    a = AddBox(100, 100, 100, 100);
    b = AddBox(300, 100, 100, 100);
    Pass();
  }
  Box* a = nullptr;
  Box* b = nullptr;
};

TEST_F(InputMouseTest, HoverEntersAndLeaves) {
  struct Row {
    int x, y;
    Names a, b;
  };
  const Row rows[] = {
      {150, 150, {"EV_MOUSE_ENTER", "EV_MOUSE_HOVER"}, {}},
      {160, 150, {"EV_MOUSE_HOVER"}, {}},
      {350, 150, {"EV_MOUSE_LEAVE"}, {"EV_MOUSE_ENTER", "EV_MOUSE_HOVER"}},
      {500, 500, {}, {"EV_MOUSE_LEAVE"}},
      {510, 500, {}, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.x);
    Move(r.x, r.y);
    Pass();
    EXPECT_EQ(Got(a), r.a);
    EXPECT_EQ(Got(b), r.b);
  }
  // The record that came with the enter: position, movement and hover.
  Move(350, 150);
  Pass();
  const Heard* enter = Last(b, EV_MOUSE_ENTER);
  ASSERT_TRUE(enter && enter->hasData);
  EXPECT_EQ(enter->data.x, 350);
  EXPECT_EQ(enter->data.y, 150);
  EXPECT_EQ(enter->data.dx, -160);
  EXPECT_EQ(enter->data.hover, b->GetId());
  EXPECT_EQ(in->GetHover(), b->GetId());
  Pass();
  EXPECT_EQ(in->OutstandingRecords(), 0);  // every record came back with 1044
}

TEST_F(InputMouseTest, PressReleaseAndClick) {
  Move(150, 150);
  EXPECT_EQ(Take(a), (Names{"EV_MOUSE_ENTER", "EV_MOUSE_HOVER"}));
  struct Row {
    const char* name;
    uint32_t message;
    int x, y;
    Names a, b;
  };
  const Row rows[] = {
      {"first press", plat::WM_LBUTTONDOWN, 150, 150, {"EV_INPUT_START", "EV_LBUTTON_DOWN"}, {}},
      {"release", plat::WM_LBUTTONUP, 150, 150, {"EV_LBUTTON_UP", "EV_CLICK", "EV_BUTTON_RELEASE", "EV_MOUSE_HOVER"}, {}},
      {"second press", plat::WM_LBUTTONDOWN, 152, 150, {"EV_LBUTTON_DOWN"}, {}},
      {"drag out", plat::WM_MOUSEMOVE, 350, 150, {"EV_DRAG"}, {}},
      {"drag on", plat::WM_MOUSEMOVE, 360, 150, {"EV_DRAG"}, {}},
      {"release outside", plat::WM_LBUTTONUP, 360, 150, {"EV_LBUTTON_UP", "EV_MOUSE_LEAVE"}, {"EV_MOUSE_ENTER", "EV_MOUSE_HOVER"}},
      {"right press", plat::WM_RBUTTONDOWN, 360, 150, {}, {"EV_RBUTTON_DOWN"}},
      {"right drag", plat::WM_MOUSEMOVE, 150, 150, {}, {"EV_RDRAG"}},
      // No hover decision on a right release: the next update makes it.
      {"right release outside", plat::WM_RBUTTONUP, 150, 150, {}, {"EV_RBUTTON_UP"}},
      {"update, then a move", plat::WM_MOUSEMOVE, 151, 150, {"EV_MOUSE_ENTER", "EV_MOUSE_HOVER", "EV_MOUSE_HOVER"},
       {"EV_MOUSE_LEAVE"}},
      {"right press", plat::WM_RBUTTONDOWN, 151, 150, {"EV_RBUTTON_DOWN"}, {}},
      {"right release", plat::WM_RBUTTONUP, 151, 150, {"EV_RBUTTON_UP", "EV_RCLICK", "EV_BUTTON_RELEASE"}, {}},
      {"middle press", plat::WM_MBUTTONDOWN, 151, 150, {"EV_MBUTTON"}, {}},
      {"middle release", plat::WM_MBUTTONUP, 151, 150, {"EV_MBUTTON"}, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Msg(r.message, 0, plat::MakeLParam(r.x, r.y));
    Pass();
    EXPECT_EQ(Got(a), r.a);
    EXPECT_EQ(Got(b), r.b);
  }
}

TEST_F(InputMouseTest, ButtonStateTravelsWithTheEvents) {
  Move(150, 150);
  LDown(150, 150);
  Move(155, 153);
  Pass();
  const Heard* down = Last(a, EV_LBUTTON_DOWN);
  const Heard* drag = Last(a, EV_DRAG);
  ASSERT_TRUE(down && drag && down->hasData && drag->hasData);
  EXPECT_EQ(down->data.state & INPUT_LBUTTON, INPUT_LBUTTON);
  EXPECT_EQ(drag->data.dx, 5);
  EXPECT_EQ(drag->data.dy, 3);
  LUp(155, 153);
  RDown(155, 153);
  Pass();
  const Heard* rdown = Last(a, EV_RBUTTON_DOWN);
  ASSERT_TRUE(rdown && rdown->hasData);
  EXPECT_EQ(rdown->data.state & (INPUT_LBUTTON | INPUT_RBUTTON), INPUT_RBUTTON);
}

// The second of two presses, as the object under the mouse hears it.
TEST(InputDoubleClickTest, LimitsOfTimeDistanceAndHover) {
  struct Row {
    const char* name;
    int passes;        // frame passes of 101 ms between the presses (at least 1)
    int secondX;       // x of the second press (the first is at 150)
    bool hoverChange;  // the mouse visits another object in between
    bool handlesDouble;
    const char* second;
  };
  const Row rows[] = {
      {"101 ms", 1, 150, false, true, "EV_DBLCLICK"},
      {"404 ms", 4, 150, false, true, "EV_DBLCLICK"},
      {"505 ms", 5, 150, false, true, "EV_LBUTTON_DOWN"},
      {"no double-click handler", 1, 150, false, false, "EV_LBUTTON_DOWN"},
      {"one pixel apart", 1, 151, false, true, "EV_LBUTTON_DOWN"},
      {"hover changed between", 1, 150, true, true, "EV_LBUTTON_DOWN"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    struct Rig : InputRig {
      void TestBody() override {}
    } rig;
    rig.SetUp();
    std::vector<int32_t> triggers = AllInputEvents();
    if (!r.handlesDouble) std::erase(triggers, EV_DBLCLICK);
    Box* a = rig.AddBox(100, 100, 100, 100, triggers);
    rig.AddBox(300, 100, 100, 100);
    rig.Pass();
    rig.Move(150, 150);
    rig.Click(150, 150);
    rig.Pass(r.passes);
    if (r.hoverChange) {  // over the box at 300
      rig.Move(350, 150);
      rig.Move(150, 150);
    }
    rig.Got(a);
    rig.LDown(r.secondX, 150);
    Names heard;
    for (const std::string& n : rig.Take(a))
      if (n == "EV_DBLCLICK" || n == "EV_LBUTTON_DOWN") heard.push_back(n);
    EXPECT_EQ(heard, Names{r.second});
    if (std::string(r.second) == "EV_DBLCLICK") {
      // A third press soon after is a plain press again.
      rig.LUp(r.secondX, 150);
      rig.Take(a);
      rig.LDown(r.secondX, 150);
      EXPECT_EQ(rig.Take(a), Names{"EV_LBUTTON_DOWN"});
    }
    rig.TearDown();
  }
}

TEST_F(InputMouseTest, DwellOnceUntilTheNextMovement) {
  Move(150, 150);
  Take(a);
  // Events raised by an update are delivered in the next pass.
  Pass(3);  // 404 ms with the pass of Take
  EXPECT_EQ(Got(a), Names{});
  Pass();   // 505 ms: raised
  EXPECT_EQ(Take(a), Names{"EV_HOVER_DWELL"});
  Pass(6);
  EXPECT_EQ(Got(a), Names{});
  Move(151, 150);
  EXPECT_EQ(Take(a), (Names{"EV_MOUSE_MOVE", "EV_MOUSE_HOVER"}));
  Pass(5);
  EXPECT_EQ(Got(a), Names{"EV_HOVER_DWELL"});
  // A click without movement restarts the count but is no movement.
  Click(151, 150);
  EXPECT_EQ(Take(a), (Names{"EV_INPUT_START", "EV_LBUTTON_DOWN", "EV_LBUTTON_UP", "EV_CLICK",
                            "EV_BUTTON_RELEASE", "EV_MOUSE_HOVER"}));
  Pass(3);
  EXPECT_EQ(Got(a), Names{});
  Pass(2);
  EXPECT_EQ(Got(a), Names{"EV_HOVER_DWELL"});
}

TEST_F(InputMouseTest, WheelGoesToTheFocusObject) {
  a->SetFocusable(1);
  Move(150, 150);
  Click(150, 150);
  EXPECT_EQ(Take(a), (Names{"EV_MOUSE_ENTER", "EV_MOUSE_HOVER", "EV_INPUT_START", "EV_LBUTTON_DOWN",
                            "EV_FOCUS_GAINED", "EV_LBUTTON_UP", "EV_CLICK", "EV_BUTTON_RELEASE",
                            "EV_MOUSE_HOVER"}));
  Move(350, 150);
  Take(a);
  Got(b);
  struct Row {
    int delta;
    intptr_t result;
    Names a;
  };
  const Row rows[] = {{-120, 1, {"EV_WHEEL_DOWN"}}, {240, 1, {"EV_WHEEL_UP"}}, {0, 0, {}}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.delta);
    EXPECT_EQ(Msg(plat::WM_MOUSEWHEEL, plat::MakeLParam(0, r.delta), plat::MakeLParam(350, 150)), r.result);
    EXPECT_EQ(Take(a), r.a);
    EXPECT_EQ(Got(b), Names{});
  }
  in->SetFocus(0);
  Take(a);
  EXPECT_EQ(Msg(plat::WM_MOUSEWHEEL, plat::MakeLParam(0, -120), plat::MakeLParam(350, 150)), 0);
}

TEST_F(InputMouseTest, CaptureKeepsTheHoverInsideTheCapturingObject) {
  Box* inner = AddBox(120, 120, 40, 40, AllInputEvents(), a);
  Pass();
  in->SetCapture(a->GetId());
  Move(180, 180);
  EXPECT_EQ(Take(a), (Names{"EV_MOUSE_ENTER", "EV_MOUSE_HOVER"}));
  Move(140, 140);  // the child belongs to the capturing object
  EXPECT_EQ(Take(a), Names{"EV_MOUSE_LEAVE"});
  EXPECT_EQ(Got(inner), (Names{"EV_MOUSE_ENTER", "EV_MOUSE_HOVER"}));
  Move(350, 150);
  Move(355, 150);
  Pass();
  EXPECT_EQ(Got(b), Names{});
  EXPECT_EQ(Got(inner), Names{"EV_MOUSE_LEAVE"});  // once, not again for the next move
  EXPECT_EQ(in->GetHover(), 0);
  // A hidden capture object releases the capture.
  a->Hide();
  a->Invalidate();
  Move(356, 150);
  EXPECT_EQ(Take(b), (Names{"EV_MOUSE_ENTER", "EV_MOUSE_HOVER"}));
  EXPECT_EQ(in->GetCapture(), 0);
}

TEST_F(InputMouseTest, ListenerHearsFirstAndItsHandlersCanBeManaged) {
  Box* listener = AddBox(700, 500, 10, 10);
  Pass();
  EXPECT_EQ(in->SetListener(listener->GetId()), 0);
  EXPECT_EQ(in->GetListener(), listener->GetId());
  in->AddListenerHandler(EV_LBUTTON_UP, MakeEvent(b->GetId(), 80000101, 5, 77));
  Move(150, 150);
  Click(150, 150);
  Pass();
  EXPECT_EQ(Got(listener), (Names{"EV_MOUSE_HOVER", "EV_INPUT_START", "EV_LBUTTON_DOWN", "EV_LBUTTON_UP",
                                    "EV_BUTTON_RELEASE"}));
  const Heard* forwarded = Last(b, 80000101);
  ASSERT_NE(forwarded, nullptr);
  EXPECT_EQ(forwarded->param1, 5);
  EXPECT_EQ(forwarded->param2, 77);  // the handler's own parameter is kept
  // The listener heard each event before the hover object.
  size_t listenerDown = 0, hoverDown = 0;
  for (size_t i = 0; i < log.size(); ++i) {
    if (log[i].id != EV_LBUTTON_DOWN) continue;
    (log[i].target == listener->GetId() ? listenerDown : hoverDown) = i + 1;
  }
  EXPECT_LT(listenerDown, hoverDown);
  log.clear();
  in->RemoveListenerHandlers(EV_LBUTTON_UP);
  Click(150, 150);
  Pass();
  EXPECT_EQ(Last(b, 80000101), nullptr);
  EXPECT_EQ(Last(listener, EV_LBUTTON_UP), nullptr);
  EXPECT_EQ(in->SetListener(0), listener->GetId());
  Pass();
  EXPECT_EQ(in->OutstandingRecords(), 0);
}

TEST_F(InputMouseTest, DisabledInputRaisesOnlyTheFirstPressReport) {
  GameCore* core = wnd->GetCore();
  Move(150, 150);
  Take(a);
  core->SendMessage(MODULE_INPUT, IM_DISABLE_INPUT, 0, 0);
  EXPECT_FALSE(in->IsInputEnabled());
  Move(350, 150);
  Click(350, 150);
  Msg(plat::WM_KEYDOWN, 0x41, plat::MakeLParam(1, 0x1E));
  Msg(plat::WM_CHAR, 'a', plat::MakeLParam(1, 0x1E));
  EXPECT_EQ(Take(a), Names{"EV_INPUT_START"});
  EXPECT_EQ(Got(b), Names{});
  core->SendMessage(MODULE_INPUT, IM_ENABLE_INPUT, 0, 0);
  Move(350, 150);
  EXPECT_EQ(Take(b), (Names{"EV_MOUSE_ENTER", "EV_MOUSE_HOVER"}));
  EXPECT_EQ(Got(a), Names{"EV_MOUSE_LEAVE"});
}

// An object that takes input again under a resting pointer gets the next
// press before the update has re-decided the hover; one that stopped taking
// input does not.
TEST_F(InputMouseTest, APressGoesToTheObjectUnderThePointerBeforeTheUpdate) {
  Box* under = AddBox(500, 300, 200, 200);
  Box* top = AddBox(550, 350, 50, 50);  // added later: drawn above
  Pass();
  Move(575, 375);
  Click(575, 375);
  Take(top);
  top->SetInputEnabled(0);
  Pass();  // the update hands the hover to the object underneath
  EXPECT_EQ(Take(top), Names{"EV_MOUSE_LEAVE"});
  EXPECT_EQ(in->GetHover(), under->GetId());
  Got(under);
  const Names clicked = {"EV_MOUSE_ENTER",  "EV_MOUSE_HOVER",    "EV_LBUTTON_DOWN", "EV_LBUTTON_UP",
                         "EV_CLICK",        "EV_BUTTON_RELEASE", "EV_MOUSE_HOVER"};
  top->SetInputEnabled(1);
  Click(575, 375);
  EXPECT_EQ(Take(top), clicked);
  EXPECT_EQ(Got(under), Names{"EV_MOUSE_LEAVE"});
  // Input off with no update since: the press goes underneath.
  top->SetInputEnabled(0);
  Click(575, 375);
  EXPECT_EQ(Take(under), clicked);
  EXPECT_EQ(Got(top), Names{"EV_MOUSE_LEAVE"});
}

TEST_F(InputMouseTest, UpdateDropsAHiddenHoverAndTracksTheWindow) {
  Box* listener = AddBox(700, 500, 10, 10);
  Pass();
  in->SetListener(listener->GetId());
  Move(150, 150);
  Take(a);
  Got(listener);
  a->Hide();
  a->Invalidate();
  Pass();  // the update finds the hover object hidden
  EXPECT_EQ(Take(a), Names{"EV_MOUSE_LEAVE"});
  EXPECT_EQ(in->GetHover(), 0);
  Got(listener);
  cursors.backend.applied.clear();
  inside = true;
  Pass();
  EXPECT_EQ(Take(listener), Names{"EV_WINDOW_ENTER"});
  EXPECT_FALSE(cursors.backend.applied.empty());  // the cursor was applied on entering
  Pass();
  EXPECT_EQ(Got(listener), Names{});
  Move(350, 150);
  Take(b);
  Got(listener);
  inside = false;
  Pass();
  EXPECT_EQ(Take(listener), Names{"EV_WINDOW_LEAVE"});
  EXPECT_EQ(Got(b), Names{"EV_WINDOW_LEAVE"});
}

// More handed-back records than the module's ring holds: the dropped ones
// still return to the pools.
TEST_F(InputMouseTest, RecordsDroppedByAFullRingGoBackToThePools) {
  for (int i = 0; i < 1100; ++i) a->AddHandler(EV_MOUSE_HOVER, a->GetId(), 80000000 + i);
  Move(150, 150);
  EXPECT_GT(in->OutstandingRecords(), 1100);
  // Short passes: the object module delivers, the input module only collects.
  for (int i = 0; i < 3; ++i) {
    clock.Advance(11);
    wnd->GetCore()->RunFrame();
  }
  Pass(2);
  EXPECT_EQ(in->OutstandingRecords(), 0);
  EXPECT_NE(Last(a, 80000000 + 1099), nullptr);
  in->FreeEventRecord(0);  // ignored
}

// With an odd client size the view starts at -1: refreshing the hover must
// not move the stored position.
TEST(InputViewOffsetTest, RefreshHoverKeepsThePosition) {
  struct Rig : InputRig {
    void SetUp() override { Open(801, 601); }
    void TestBody() override {}
  } rig;
  rig.SetUp();
  IntRect view;
  rig.om->GetViewRect(view);
  ASSERT_EQ(view.left, -1);
  Box* a = rig.AddBox(100, 100, 100, 100);
  rig.Pass();
  rig.Move(150, 150);
  rig.Take(a);
  InputData before;
  rig.in->GetInputData(before);
  rig.in->RefreshHover();
  InputData after;
  rig.in->GetInputData(after);
  EXPECT_EQ(after.x, before.x);
  EXPECT_EQ(after.y, before.y);
  EXPECT_EQ(after.dx, 0);
  EXPECT_EQ(rig.Take(a), Names{"EV_MOUSE_HOVER"});
  // A click where the hover test found the object is a click.
  rig.Click(150, 150);
  Names heard = rig.Take(a);
  EXPECT_NE(std::find(heard.begin(), heard.end(), "EV_CLICK"), heard.end());
  rig.TearDown();
}

}  // namespace
