// SDL events turned into window messages by the platform layer and handed
// to the input module through the host window.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

#include "platform/input_translate.h"
#include "platform/sdl_window.h"
#include "platform/text.h"
#include "platform/ui_loop.h"
#include "tests/engine_media/input_test_rig.h"

using namespace inputtest;

namespace {

// Every test starts with one focusable box covering 100 to 200 on both axes, so the point (150,
// 150) used below lies inside it. The rig is opened with a desktop window because the events must
// carry the id of a real SDL window.
class InputSdlTest : public InputRig {
 public:
  void SetUp() override {
    // The UI thread has to be set up before Open, which creates the SDL window.
    ASSERT_TRUE(plat::InitUiThread());
    Open(800, 600, true);
    // SDL returns 0 when it has no id to give, so 0 here would mean that the events could not name
    // this window.
    sdlId = SDL_GetWindowID(wnd->GetSdlWindow().Handle());
    ASSERT_NE(sdlId, 0u);
    a = AddBox(100, 100, 100, 100);
    a->SetFocusable(1);
    Pass();
  }
  void TearDown() override {
    // The window goes first, while the UI thread it was created on is still set up.
    Close();
    plat::ShutdownUiThread();
  }
  // Translates the event (of this window) and hands every message to it.
  std::vector<plat::Message> Feed(SDL_Event e) {
    // SDL_Event is a union, so the window id is written through the member that matches the type.
    // A type missing from this switch keeps the id its caller gave it.
    switch (e.type) {
      case SDL_MOUSEMOTION: e.motion.windowID = sdlId; break;
      case SDL_MOUSEBUTTONDOWN: case SDL_MOUSEBUTTONUP: e.button.windowID = sdlId; break;
      case SDL_MOUSEWHEEL: e.wheel.windowID = sdlId; break;
      case SDL_KEYDOWN: case SDL_KEYUP: e.key.windowID = sdlId; break;
      case SDL_TEXTINPUT: e.text.windowID = sdlId; break;
      case SDL_WINDOWEVENT: e.window.windowID = sdlId; break;
      default: break;
    }
    // One event can become several messages, such as two for a motion. They are dispatched in
    // order and also returned, so a test can check the translation and its effect separately.
    std::vector<plat::Message> out;
    plat::TranslateSdlEvent(e, out);
    for (const plat::Message& m : out) Msg(m.message, m.wparam, m.lparam);
    return out;
  }
  static SDL_Event Motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
  }
  static SDL_Event Button(bool down, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    return e;
  }
  static SDL_Event Key(bool down, int repeat = 0) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = SDLK_a;
    e.key.keysym.scancode = SDL_SCANCODE_A;
    e.key.repeat = static_cast<Uint8>(repeat);
    return e;
  }
  static SDL_Event Text(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // The event was zeroed, so leaving out the last byte keeps the text terminated even when it is
    // cut.
    std::strncpy(e.text.text, utf8, sizeof(e.text.text) - 1);
    return e;
  }
  Box* a = nullptr;
  uint32_t sdlId = 0;
};

TEST_F(InputSdlTest, MouseEventsBecomeHoverPressAndClick) {
  auto moved = Feed(Motion(150, 150));
  ASSERT_EQ(moved.size(), 2u);
  EXPECT_EQ(moved[0].message, plat::WM_SETCURSOR);
  EXPECT_EQ(moved[1].message, plat::WM_MOUSEMOVE);
  EXPECT_EQ(Take(a), (Names{"EV_MOUSE_ENTER", "EV_MOUSE_HOVER"}));
  auto pressed = Feed(Button(true, 150, 150));
  ASSERT_EQ(pressed.size(), 1u);
  EXPECT_EQ(pressed[0].message, plat::WM_LBUTTONDOWN);
  Feed(Button(false, 150, 150));
  // One Take covers press and release. The press also gives the box the focus, since SetUp made it
  // focusable.
  EXPECT_EQ(Take(a), (Names{"EV_INPUT_START", "EV_LBUTTON_DOWN", "EV_FOCUS_GAINED", "EV_LBUTTON_UP", "EV_CLICK",
                            "EV_BUTTON_RELEASE", "EV_MOUSE_HOVER"}));
  // The desktop's own double-click count does not matter: the module decides.
  SDL_Event second = Button(true, 150, 150);
  // Just one pass, 101 ms on the fake clock, lies between the first click and this press, and the
  // press is heard as EV_DBLCLICK instead of another EV_LBUTTON_DOWN.
  second.button.clicks = 2;
  Feed(second);
  EXPECT_EQ(Take(a), Names{"EV_DBLCLICK"});
  Feed(Button(false, 150, 150));
  Take(a);
}

TEST_F(InputSdlTest, WheelKeysAndTextReachTheFocus) {
  in->SetFocus(a->GetId());
  Pass();
  // The frame above delivers what the focus change caused; clearing the log keeps it out of the
  // lists compared below.
  log.clear();
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = -1;
  auto turned = Feed(wheel);
  ASSERT_EQ(turned.size(), 1u);
  EXPECT_EQ(turned[0].message, plat::WM_MOUSEWHEEL);
  // The wheel delta is a signed high word: one step of -1 becomes -120, which would read as 65416
  // if taken unsigned.
  EXPECT_EQ(plat::SignedHigh(turned[0].wparam), -120);
  EXPECT_EQ(Take(a), Names{"EV_WHEEL_DOWN"});

  Feed(Key(true));
  Feed(Key(false));
  Names keys = Take(a);
  EXPECT_EQ(keys, (Names{"EV_KEY_DOWN", "EV_KEY_UP"}));
  log.clear();

  // Text input arrives as UTF-8 and reaches the focus as GBK characters.
  auto typed = Feed(Text("a\xE5\x95\x8A"));  // "a" and U+554A
  // Three messages for two characters: "a" is one GBK byte and U+554A is two, B0 A1. The module
  // joins that pair into a single EV_CHAR.
  ASSERT_EQ(typed.size(), 3u);
  Pass();
  std::vector<std::string> chars;
  for (const Heard& h : log)
    if (h.target == a->GetId() && h.id == EV_CHAR && h.hasData) chars.push_back(h.data.chars);
  EXPECT_EQ(chars, (std::vector<std::string>{"a", "\xB0\xA1"}));
  EXPECT_EQ(plat::Utf8ToGbk("\xE5\x95\x8A"), "\xB0\xA1");
}

TEST_F(InputSdlTest, KeyMessagesCarryTheVirtualKeyAndFlags) {
  in->SetFocus(a->GetId());
  Pass();
  log.clear();
  Feed(Key(true, 1));
  Pass();
  // Last points into the log, which may reallocate when more events are recorded, so this pointer
  // must not be used after the next Feed.
  const Heard* down = Last(a, EV_KEY_DOWN);
  ASSERT_TRUE(down && down->hasData);
  // SDLK_a is 0x61, but the virtual key is that of the capital letter, 0x41.
  EXPECT_EQ(down->data.keyDown, 0x41);
  EXPECT_EQ(down->data.repeat, 1);
  EXPECT_EQ(down->data.keyData & 0x4000u, 0x4000u);  // the key was already down
  EXPECT_EQ(down->data.keyData & 0xFFu, static_cast<uint32_t>(SDL_SCANCODE_A));
  Feed(Key(false));
  Pass();
  const Heard* up = Last(a, EV_KEY_UP);
  ASSERT_TRUE(up && up->hasData);
  EXPECT_EQ(up->data.keyUp, 0x41);
  // A release sets both bits: 0x4000 for a key that was down before and 0x8000 for one going up.
  EXPECT_EQ(up->data.keyData & 0xC000u, 0xC000u);
}

TEST_F(InputSdlTest, FocusLossCancels) {
  Feed(Motion(150, 150));
  Feed(Button(true, 150, 150));
  // The button stays held from here on, so the focus loss has a press to cancel.
  Take(a);
  SDL_Event lost{};
  lost.type = SDL_WINDOWEVENT;
  lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  auto msgs = Feed(lost);
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].message, plat::WM_KILLFOCUS);
  // The box hears EV_LBUTTON_UP although no release was fed, and no EV_CLICK, so a cancelled press
  // does not count as a click.
  EXPECT_EQ(Take(a), (Names{"EV_INPUT_CANCEL", "EV_LBUTTON_UP", "EV_MOUSE_LEAVE", "EV_FOCUS_LOST"}));
}

// SDL does not use 0 as a window id, and the other value belongs to no window here.
TEST(InputPointerTest, NoDesktopWindowMeansOutside) {
  EXPECT_FALSE(plat::PointerInWindow(0));
  EXPECT_FALSE(plat::PointerInWindow(0x7FFFFFF0u));
}

}  // namespace
