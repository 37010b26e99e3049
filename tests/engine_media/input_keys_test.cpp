// Keys, characters, focus, losing the window focus and the cursor, driven
// with window messages through the host window.
#include <gtest/gtest.h>

#include "engine/core/cursor_object.h"
#include "tests/engine_media/input_test_rig.h"

using namespace inputtest;

namespace {

class InputKeysTest : public InputRig {
 public:
  void SetUp() override {
    InputRig::SetUp();
    a = AddBox(100, 100, 100, 100);
    a->SetFocusable(1);
    child = AddBox(120, 120, 40, 40, AllInputEvents(), a);
    b = AddBox(300, 100, 100, 100);
    Pass();
  }
  void Focus(GameObject* obj) {
    in->SetFocus(obj->GetId());
    Pass();
    log.clear();
  }
  void Key(uint32_t message, uint32_t vk, int flags = 0x1E) {
    Msg(message, vk, plat::MakeLParam(1, flags));
  }
  void Char(uint8_t byte) { Msg(plat::WM_CHAR, byte, plat::MakeLParam(1, 0)); }
  Box* a = nullptr;
  Box* child = nullptr;
  Box* b = nullptr;
};

TEST_F(InputKeysTest, KeysGoToTheFocusWithTheirState) {
  Focus(a);
  Key(plat::WM_KEYDOWN, 0x41);
  Pass();
  const Heard* down = Last(a, EV_KEY_DOWN);
  ASSERT_TRUE(down && down->hasData);
  EXPECT_EQ(down->data.keyDown, 0x41);
  EXPECT_EQ(down->data.keyData, 0x1Eu);
  EXPECT_EQ(down->data.repeat, 1);
  EXPECT_TRUE(down->data.state & INPUT_KEY_DOWN);
  EXPECT_EQ(Got(b), Names{});
  Key(plat::WM_KEYDOWN, 0x42);
  Key(plat::WM_KEYUP, 0x41, 0xC01E);
  Pass();
  const Heard* up = Last(a, EV_KEY_UP);
  ASSERT_TRUE(up && up->hasData);
  EXPECT_EQ(up->data.keyUp, 0x41);
  EXPECT_EQ(up->data.keyDown, 0x42);  // another key is still the last one pressed
  EXPECT_EQ(up->data.keyData, 0xC01Eu);
  EXPECT_FALSE(up->data.state & INPUT_KEY_DOWN);
  Key(plat::WM_KEYDOWN, 0x41);
  Pass();
  EXPECT_EQ(Last(a, EV_KEY_DOWN)->data.keyUp, 0);  // pressed again
  log.clear();
  // A key released while the left button is held does not end the drag.
  Move(180, 180);
  LDown(180, 180);
  Key(plat::WM_KEYUP, 0x41, 0xC01E);
  Move(185, 180);
  Names heard = Take(a);
  EXPECT_EQ(heard.back(), "EV_DRAG");
  InputData now;
  in->GetInputData(now);
  EXPECT_TRUE(now.state & INPUT_LBUTTON);
}

TEST_F(InputKeysTest, CharactersJoinGbkPairsAndDropControls) {
  struct Row {
    const char* name;
    std::vector<uint8_t> bytes;
    std::vector<std::string> chars;  // the chars of each EV_CHAR
  };
  const Row rows[] = {
      {"letter", {'a'}, {"a"}},
      {"GBK pair", {0xB0, 0xA1}, {"\xB0\xA1"}},
      {"enter", {13}, {}},
      {"backspace then letter", {8, 'z'}, {"z"}},
      {"DEL", {0x7F}, {}},
      {"lead without a trail", {0xB0, ' '}, {" "}},
      {"lead, then a pair", {0xC4, 0x0D, 0xD7, 0xCA}, {"\xD7\xCA"}},
      {"no GBK bytes", {0x80, 0xFF, 'q'}, {"q"}},
  };
  Focus(a);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    for (uint8_t c : r.bytes) Char(c);
    Pass();
    std::vector<std::string> got;
    for (const Heard& h : log)
      if (h.target == a->GetId() && h.id == EV_CHAR && h.hasData) got.push_back(h.data.chars);
    EXPECT_EQ(got, r.chars);
    log.clear();
  }
}

TEST_F(InputKeysTest, FocusFollowsTheOwnerChain) {
  // A press focuses the first focusable object up from the hover.
  Move(140, 140);
  LDown(140, 140);
  Pass();
  EXPECT_EQ(in->GetFocus(), a->GetId());
  EXPECT_TRUE(a->GetFlags() & OBJ_HAS_FOCUS);
  EXPECT_NE(Last(a, EV_FOCUS_GAINED), nullptr);
  EXPECT_EQ(Last(child, EV_FOCUS_GAINED), nullptr);
  LUp(140, 140);
  log.clear();
  struct Row {
    const char* name;
    GameObject* target;
    int32_t result;
    Names a;
  };
  const Row rows[] = {
      {"the focus again", a, 0, {}},
      {"its child", child, 0, {}},
      {"nothing focusable", b, a->GetId(), {"EV_FOCUS_LOST"}},
      {"back", child, 0, {"EV_FOCUS_GAINED"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(in->SetFocus(r.target->GetId()), r.result);
    EXPECT_EQ(Take(a), r.a);
  }
  EXPECT_EQ(in->GetFocus(), a->GetId());
  // A hidden focus object loses the focus at the next update.
  a->Hide();
  a->Invalidate();
  Pass();
  EXPECT_EQ(in->GetFocus(), 0);
  EXPECT_FALSE(a->GetFlags() & OBJ_HAS_FOCUS);
  EXPECT_EQ(Take(a), Names{"EV_FOCUS_LOST"});
}

TEST_F(InputKeysTest, LosingTheWindowFocusCancelsEverything) {
  Box* listener = AddBox(700, 500, 10, 10);
  in->SetListener(listener->GetId());
  Move(180, 180);
  LDown(180, 180);
  Char(0xB0);  // a lead byte waiting for its trail
  in->ShowSystemCursor(0);
  EXPECT_FALSE(cursors.backend.shown);
  Pass();
  log.clear();
  Msg(plat::WM_KILLFOCUS, 0, 0);
  Pass();
  EXPECT_EQ(Got(listener), Names{"EV_INPUT_CANCEL"});
  EXPECT_EQ(Got(a), (Names{"EV_INPUT_CANCEL", "EV_LBUTTON_UP", "EV_MOUSE_LEAVE", "EV_FOCUS_LOST"}));
  InputData zero;
  in->GetInputData(zero);
  EXPECT_EQ(zero.state, 0u);
  EXPECT_EQ(zero.hover, 0);
  EXPECT_EQ(zero.focus, 0);
  EXPECT_EQ(zero.x, 0);
  // The pointer is shown again and known to be shown, so a hide works.
  EXPECT_TRUE(cursors.backend.shown);
  EXPECT_TRUE(in->IsCursorShown());
  in->ShowSystemCursor(0);
  EXPECT_FALSE(cursors.backend.shown);
  // The listener and the capture stay; the lead byte does not.
  EXPECT_EQ(in->GetListener(), listener->GetId());
  Move(180, 180);
  Pass();
  in->SetFocus(a->GetId());
  Char('a');
  Pass();
  const Heard* ch = Last(a, EV_CHAR);
  ASSERT_TRUE(ch && ch->hasData);
  EXPECT_EQ(std::string(ch->data.chars), "a");
  log.clear();
  // The next press reports the start of input again.
  LDown(180, 180);
  Pass();
  Names heard = Got(a);
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.front(), "EV_INPUT_START");
  EXPECT_EQ(Got(listener).front(), "EV_INPUT_START");
}

TEST_F(InputKeysTest, CursorIsAppliedDirectlyOrThroughTheCursorObject) {
  plat::FakeCursorBackend& fake = cursors.backend;
  const plat::CursorHandle arrow = fake.System(plat::SystemCursor::kArrow);
  const plat::CursorHandle hand = fake.System(plat::SystemCursor::kHand);
  EXPECT_EQ(in->GetCursor(), arrow);
  fake.applied.clear();
  Msg(plat::WM_SETCURSOR, 0, 0);
  EXPECT_EQ(fake.applied, std::vector<plat::CursorHandle>{arrow});
  EXPECT_EQ(in->SetCursor(hand), 1);
  EXPECT_EQ(fake.applied.back(), hand);
  // A cursor that could not be made changes nothing.
  EXPECT_EQ(in->SetCursor(0), 0);
  EXPECT_EQ(in->GetCursor(), hand);
  // While the pointer is hidden nothing is applied.
  in->ShowSystemCursor(0);
  fake.applied.clear();
  Msg(plat::WM_SETCURSOR, 0, 0);
  EXPECT_TRUE(fake.applied.empty());
  in->ShowSystemCursor(1);
  // With a cursor object, it applies its own current cursor.
  auto* cursorObject = new CursorObject();
  om->AddObject(cursorObject, nullptr);
  cursorObject->AddSystemCursor(plat::SystemCursor::kIBeam, 0);
  cursorObject->SetCurrentCursorById(0);
  fake.applied.clear();
  Msg(plat::WM_SETCURSOR, 0, 0);
  EXPECT_EQ(fake.applied, std::vector<plat::CursorHandle>{fake.System(plat::SystemCursor::kIBeam)});
}

}  // namespace
