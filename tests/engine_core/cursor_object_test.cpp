/*
 * Checks CursorObject against a fake cursor backend that records what is applied and describes a
 * handle as text such as "system:1". The fixture installs the backend for each test, and the tests
 * then drive the object by direct calls or by events and compare the descriptions. The confinement
 * test sends button events to a placed object in an Engine. The last test loads a FakeInput module
 * into the Engine and reads from its fields what the cursor object passed on.
 */
#include <gtest/gtest.h>

#include <utility>

#include "engine/core/cursor_object.h"
#include "engine/core/module_interfaces.h"
#include "platform/files.h"
#include "tests/engine_core/object_test_support.h"
#include "tests/support/test_env.h"

using namespace objtest;

namespace {

class CursorTest : public ::testing::Test {
 protected:
  // Runs after the members are built, so the fixture's cursor object is constructed before the
  // fake is installed.
  void SetUp() override { plat::SetCursorBackend(&fake); }
  // The backend pointer is global and must be reset before the fake is destroyed with the fixture.
  void TearDown() override { plat::SetCursorBackend(nullptr); }
  std::string Current() const { return fake.Describe(cursor.Current()); }
  std::string LastApplied() const { return fake.applied.empty() ? "" : fake.Describe(fake.applied.back()); }

  plat::FakeCursorBackend fake;
  CursorObject cursor;
};

TEST_F(CursorTest, NamedAndWithoutACursorAtFirst) {
  EXPECT_STREQ(cursor.GetName(), "object_cursor");
  EXPECT_EQ(cursor.Current(), 0);
  // With no current cursor there is nothing to hand to the backend, so the applied list stays
  // empty.
  cursor.ApplyCursor();
  EXPECT_TRUE(fake.applied.empty());
  // An event that is not about cursors is answered with 0, the handled ones below with 1.
  EXPECT_EQ(cursor.OnEvent(MakeEvent(0, EV_CLICK)), 0);
}

TEST_F(CursorTest, HandAndArrowPreferTheRegisteredCursors) {
  // Table id 1 serves the hand event and id 0 the arrow event. With nothing registered under them
  // the system cursors are used.
  struct Case {
    bool registered;
    int32_t event;
    const char* want;
  } cases[] = {
      {false, EV_CURSOR_HAND, "system:1"},
      {false, EV_CURSOR_ARROW, "system:0"},
      {true, EV_CURSOR_HAND, "resource:291"},
      {true, EV_CURSOR_ARROW, "resource:288"},
  };
  for (const Case& c : cases) {
    // A new object for each row keeps the cursors registered in one row out of the next.
    CursorObject co;
    if (c.registered) {
      EXPECT_NE(co.AddCursorFromResource(288, 0), 0);
      EXPECT_NE(co.AddCursorFromResource(291, 1), 0);
    }
    EXPECT_EQ(co.OnEvent(MakeEvent(0, c.event)), 1);
    EXPECT_EQ(fake.Describe(co.Current()), c.want);
    EXPECT_EQ(LastApplied(), c.want);
  }
}

TEST_F(CursorTest, TableKeepsTheFirstCursorOfAnId) {
  std::string dir = testenv::MakeTempDir("cursor");
  std::string file = dir + "/hand.png";
  // One byte is enough content, because the fake backend does not need a real image.
  ASSERT_TRUE(plat::WriteFileBytes(file, "x", 1));
  plat::CursorHandle first = cursor.AddCursorFromFile(file, 5);
  ASSERT_NE(first, 0);
  // A taken id refuses every later cursor tried here, whether from a file or the system, and keeps
  // the first handle.
  EXPECT_EQ(cursor.AddCursorFromFile(file, 5), 0);
  EXPECT_EQ(cursor.AddSystemCursor(plat::SystemCursor::kWait, 5), 0);
  EXPECT_EQ(cursor.GetCursorById(5), first);
  EXPECT_EQ(cursor.AddCursorFromFile(dir + "/missing.png", 6), 0);
  EXPECT_EQ(cursor.GetCursorById(6), 0);
  EXPECT_EQ(cursor.AddCursorFromFile(std::string(260, 'a'), 7), 0);
  EXPECT_EQ(cursor.AddCursorFromResource(12345, 8), 0);
  // An id without a cursor gives 0, and the next call shows that a known id still works
  // afterwards.
  EXPECT_EQ(cursor.SetCurrentCursorById(6), 0);
  EXPECT_EQ(cursor.SetCurrentCursorById(5), 1);
  EXPECT_EQ(Current(), "file:" + file);
}

TEST_F(CursorTest, RefreshAppliesTheCurrentCursorAgain) {
  cursor.SetCurrentSystemCursor(plat::SystemCursor::kIBeam);
  // Counted after the cursor was set, so that only the refresh can account for the one extra
  // entry.
  size_t before = fake.applied.size();
  EXPECT_EQ(cursor.OnEvent(MakeEvent(0, EV_CURSOR_REFRESH)), 1);
  EXPECT_EQ(fake.applied.size(), before + 1);
  cursor.SetCurrentCursor(0);  // ignored
  EXPECT_EQ(Current(), "system:2");
  EXPECT_EQ(cursor.SetCurrentResourceCursor(291), 1);
  EXPECT_EQ(Current(), "resource:291");
}

TEST_F(CursorTest, ObjectConfinesThePointerWhileTheButtonIsHeld) {
  Engine e;
  // Centred at 100 with size 50, the object covers 100 - 25 = 75 to 125, the same area as the clip
  // rectangle set next. The confinement is expected to match that rectangle.
  auto* o = Place(e, 100, 100, 50, 50);
  o->SetClipRect(75, 75, 125, 125);
  o->AddFlags(OBJ_CONFINE_CURSOR);
  uint32_t window = static_cast<uint32_t>(e.core.GetHostWindow());
  e.om->SendEvent(MakeEvent(o->GetId(), EV_LBUTTON_DOWN));
  plat::CursorRect r;
  ASSERT_TRUE(fake.GetConfine(window, r));
  EXPECT_EQ(r.left, 75);
  EXPECT_EQ(r.bottom, 125);
  // Releasing the button must lift the confinement, otherwise the pointer would stay locked in the
  // rectangle.
  e.om->SendEvent(MakeEvent(o->GetId(), EV_LBUTTON_UP));
  EXPECT_FALSE(fake.GetConfine(window, r));
  // Without the confine flag nothing happens.
  o->ClearFlags(OBJ_CONFINE_CURSOR);
  e.om->SendEvent(MakeEvent(o->GetId(), EV_LBUTTON_DOWN));
  EXPECT_FALSE(fake.GetConfine(window, r));
}

// Stands in for the input module and stores the arguments of the calls it gets, so the test can
// read them back.
class FakeInput : public InputModuleBase {
 public:
  int Initialize() override { return 1; }
  void Shutdown() override {}
  void Update() override {}
  int GetId() const override { return MODULE_INPUT; }
  const char* GetName() const override { return "InputModule"; }
  int OnMessage(int, intptr_t, intptr_t) override { return 0; }
  int SetCursor(plat::CursorHandle c) override {
    cursor = c;
    return 1;
  }
  void ShowSystemCursor(int show) override { shown = show; }
  void AddListenerHandler(int32_t trigger, const EventRecord&) override { triggers.push_back(trigger); }
  // Removals are stored as the negated trigger, so one list shows both the kind and the order of
  // the calls.
  void RemoveListenerHandlers(int32_t trigger) override { triggers.push_back(-trigger); }
  // Returns the previous listener, as SetFocus does for the focus, which lets the test follow a
  // chain of calls.
  int32_t SetListener(int32_t id) override { return std::exchange(listener, id); }
  void SetCapture(int32_t id) override { capture = id; }
  void RefreshHover() override { ++refreshes; }
  int32_t SetFocus(int32_t id) override { return std::exchange(focus, id); }
  void GetInputData(InputData& out) const override {
    out = InputData{};
    // Any value but 0 would do; it tells the module's data from the 0 given when no module is
    // loaded.
    out.x = 12;
  }
  plat::CursorHandle cursor = 0;
  int shown = 1, refreshes = 0;
  int32_t listener = 0, capture = 0, focus = 0;
  std::vector<int32_t> triggers;
};

TEST_F(CursorTest, SceneCursorAndInputOperationsReachTheInputModule) {
  Engine e;
  auto* cursorObject = e.Add(new CursorObject());
  InputData data;
  EXPECT_EQ(cursorObject->SetInputListener(5), 0);  // no input module yet
  EXPECT_EQ(cursorObject->GetInputData(data).x, 0);
  auto* input = new FakeInput();
  e.core.LoadModule(input, 1, 1);
  // The result is the previous listener. It is 0, not 5, because the call made before the module
  // was loaded reached nobody.
  EXPECT_EQ(cursorObject->SetInputListener(cursorObject->GetId()), 0);
  EXPECT_EQ(cursorObject->SetInputListener(0), cursorObject->GetId());
  cursorObject->AddListenerHandler(EV_RBUTTON_DOWN, MakeEvent(1, 2));
  cursorObject->RemoveListenerHandlers(EV_RBUTTON_DOWN);
  EXPECT_EQ(input->triggers, (std::vector<int32_t>{EV_RBUTTON_DOWN, -EV_RBUTTON_DOWN}));
  // Arrives at the module as SetCapture, which is why capture is compared with 9 below.
  cursorObject->SetInputOption(9);
  cursorObject->RefreshHover();
  cursorObject->ShowSystemCursor(0);
  EXPECT_EQ(cursorObject->SetFocus(3), 0);
  EXPECT_EQ(cursorObject->SetFocus(4), 3);
  EXPECT_EQ(input->capture, 9);
  EXPECT_EQ(input->refreshes, 1);
  EXPECT_EQ(input->shown, 0);
  EXPECT_EQ(cursorObject->GetInputData(data).x, 12);
  plat::CursorHandle hand = fake.System(plat::SystemCursor::kHand);
  EXPECT_EQ(cursorObject->SetCursor(hand), 1);
  EXPECT_EQ(input->cursor, hand);
  // The 1 is FakeInput's own answer and does not mean the file loaded: the failed load passes
  // handle 0 on, as the next line checks.
  EXPECT_EQ(cursorObject->SetCursorFromFile("no such file.cur"), 1);
  EXPECT_EQ(input->cursor, 0);
}

}  // namespace
