#include "platform/ui_loop.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include <SDL.h>

#include <chrono>
#include <cstring>

#include "platform/clock.h"
#include "platform/sdl_window.h"
#include "platform/timers.h"
#include "platform/window_registry.h"

namespace {

using plat::Message;

class UiLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(plat::InitUiThread());
    window = plat::CreateWindow("UiTest", [this](uint32_t, uint32_t msg, intptr_t w, intptr_t l) -> intptr_t {
      got.push_back(Message{0, msg, w, l});
      return 0;
    });
  }
  void TearDown() override {
    sdl.Destroy();
    plat::DestroyWindow(window);
    plat::ShutdownUiThread();
  }
  bool Seen(uint32_t msg) const {
    for (const Message& m : got)
      if (m.message == msg) return true;
    return false;
  }
  // Pumps until the message was seen or the time is up.
  bool PumpUntil(uint32_t msg, int turns = 50) {
    for (int i = 0; i < turns && !Seen(msg); ++i) plat::PumpUiOnce(100);
    return Seen(msg);
  }

  uint32_t window = 0;
  plat::SdlWindow sdl;
  std::vector<Message> got;
};

// Window surfaces are presented as they are: SDL is told not to put an
// accelerated renderer behind them.
TEST_F(UiLoopTest, TheVideoStartsWithoutFramebufferAcceleration) {
  const char* hint = SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
  ASSERT_NE(hint, nullptr);
  EXPECT_STREQ(hint, "0");
}

TEST_F(UiLoopTest, APostFromAnotherThreadWakesTheLoop) {
  EXPECT_TRUE(plat::IsUiThread());
  std::thread([w = window] {
    plat::SleepMs(20);
    plat::PostMessage(w, plat::WM_USER, 1, 2);
  }).detach();
  // Woken by the post, long before a wait that only a hang outlasts ends.
  const uint32_t waitMs = 60000;
  auto start = std::chrono::steady_clock::now();
  plat::PumpUiOnce(waitMs);
  if (!Seen(plat::WM_USER)) plat::PumpUiOnce(0);
  EXPECT_TRUE(Seen(plat::WM_USER));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(waitMs / 2));
}

TEST_F(UiLoopTest, SdlWindowEventsBecomeWindowMessages) {
  ASSERT_TRUE(sdl.Create(window, "\xC2\xE9\xBD\xAB", -1, -1, 320, 200, plat::kWindowResizable));
  EXPECT_EQ(plat::SdlWindowOf(window), sdl.Handle());
  sdl.SetClientSize(400, 300);
  ASSERT_TRUE(PumpUntil(plat::WM_SIZE));
  const Message* size = nullptr;
  for (const Message& m : got)
    if (m.message == plat::WM_SIZE) size = &m;
  ASSERT_NE(size, nullptr);
  EXPECT_EQ(plat::LowWord(size->lparam), 400);
  EXPECT_EQ(plat::HighWord(size->lparam), 300);
}

// Without a desktop the window still answers as one: it is placed where it
// is asked to be, minimised and restored with the size messages a desktop
// sends, raised and flashed, and the pointer's desktop position follows the
// mouse events seen over it.
TEST_F(UiLoopTest, ABorderlessWindowIsPlacedMinimisedAndRestoredAndKnowsThePointer) {
  ASSERT_FALSE(plat::HasDesktopVideo()) << "the tests run on the dummy driver";
  ASSERT_TRUE(sdl.Create(window, "t", 30, 40, 320, 200, plat::kWindowBorderless));
  EXPECT_TRUE(SDL_GetWindowFlags(sdl.Handle()) & SDL_WINDOW_BORDERLESS) << "no system caption";
  int x = 0, y = 0;
  ASSERT_TRUE(sdl.Position(&x, &y));
  EXPECT_EQ(x, 30);
  EXPECT_EQ(y, 40);

  sdl.SetBounds(100, 120, 400, 300);
  ASSERT_TRUE(PumpUntil(plat::WM_SIZE));
  EXPECT_EQ(plat::LowWord(got.back().lparam), 400);
  EXPECT_EQ(plat::HighWord(got.back().lparam), 300);
  ASSERT_TRUE(sdl.Position(&x, &y));
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 120);

  got.clear();
  sdl.Minimize();
  EXPECT_TRUE(sdl.IsMinimized());
  ASSERT_TRUE(PumpUntil(plat::WM_SIZE));
  EXPECT_EQ(got.back().wparam, plat::SIZE_MINIMIZED);
  got.clear();
  sdl.Restore();
  EXPECT_FALSE(sdl.IsMinimized());
  ASSERT_TRUE(PumpUntil(plat::WM_SIZE));
  EXPECT_EQ(got.back().wparam, plat::SIZE_RESTORED);
  EXPECT_EQ(plat::LowWord(got.back().lparam), 400);

  sdl.Raise();
  EXPECT_EQ(sdl.RaiseCount(), 1);
  EXPECT_TRUE(plat::FlashWindowOnce(window)) << "a window without the input focus flashes";
  EXPECT_EQ(sdl.FlashCount(), 1);

  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = SDL_GetWindowID(sdl.Handle());
  e.motion.x = 15;
  e.motion.y = 7;
  std::vector<Message> out;
  plat::TranslateSdlEvent(e, out);
  ASSERT_TRUE(plat::GetCursorScreenPos(&x, &y));
  EXPECT_EQ(x, 115);
  EXPECT_EQ(y, 127);
  sdl.SetBounds(200, 220, 400, 300);
  ASSERT_TRUE(plat::GetCursorScreenPos(&x, &y));
  EXPECT_EQ(x, 215) << "the point seen last, over the window where it is now";
  sdl.Destroy();
  EXPECT_FALSE(plat::GetCursorScreenPos(&x, &y)) << "no window, no pointer";
}

TEST_F(UiLoopTest, TranslatesMouseKeysAndText) {
  ASSERT_TRUE(sdl.Create(window, "t", 0, 0, 100, 100));
  uint32_t sdlId = SDL_GetWindowID(sdl.Handle());
  std::vector<Message> out;
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.windowID = sdlId;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 12;
  e.button.y = -3;
  plat::TranslateSdlEvent(e, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].window, window);
  EXPECT_EQ(out[0].message, plat::WM_LBUTTONDOWN);
  EXPECT_EQ(plat::SignedLow(out[0].lparam), 12);
  EXPECT_EQ(plat::SignedHigh(out[0].lparam), -3);

  out.clear();
  e = SDL_Event{};
  e.type = SDL_KEYDOWN;
  e.key.windowID = sdlId;
  e.key.keysym.sym = SDLK_RETURN;
  plat::TranslateSdlEvent(e, out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].message, plat::WM_KEYDOWN);
  EXPECT_EQ(out[0].wparam, 0x0D);
  EXPECT_EQ(out[1].message, plat::WM_CHAR);
  EXPECT_EQ(out[1].wparam, 0x0D);

  out.clear();
  e = SDL_Event{};
  e.type = SDL_TEXTINPUT;
  e.text.windowID = sdlId;
  std::strcpy(e.text.text, "a\xE9\xBA\xBB");  // "a麻": one byte, then the two GBK bytes
  plat::TranslateSdlEvent(e, out);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].wparam, 'a');
  EXPECT_EQ(out[1].wparam, 0xC2);
  EXPECT_EQ(out[2].wparam, 0xE9);

  // A termination request asks the main window to close.
  out.clear();
  plat::SetMainWindow(window);
  e = SDL_Event{};
  e.type = SDL_QUIT;
  plat::TranslateSdlEvent(e, out);
  plat::SetMainWindow(0);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].window, window);
  EXPECT_EQ(out[0].message, plat::WM_CLOSE);

  // Events of windows that are not the program's give nothing.
  e.type = SDL_TEXTINPUT;
  out.clear();
  e.text.windowID = sdlId + 100;
  plat::TranslateSdlEvent(e, out);
  EXPECT_TRUE(out.empty());
}

TEST_F(UiLoopTest, QuitEndsTheLoopWithItsCode) {
  plat::PostMessage(window, plat::WM_USER, 0, 0);
  plat::PostQuitMessage(4);
  EXPECT_EQ(plat::RunUiLoop(), 4);
  EXPECT_TRUE(Seen(plat::WM_USER));
}

TEST_F(UiLoopTest, WhileWaitingOnlyTheWindowSystemIsAnswered) {
  ASSERT_TRUE(sdl.Create(window, "t", 0, 0, 100, 100));
  uint32_t sdlId = SDL_GetWindowID(sdl.Handle());
  plat::PostMessage(window, plat::WM_USER, 0, 0);
  plat::SetTimer(window, 1, 1);
  plat::SleepMs(5);
  auto push = [&](uint8_t windowEvent) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = sdlId;
    e.window.event = windowEvent;
    e.window.data1 = 120;
    e.window.data2 = 90;
    SDL_PushEvent(&e);
  };
  push(SDL_WINDOWEVENT_EXPOSED);
  push(SDL_WINDOWEVENT_SIZE_CHANGED);
  push(SDL_WINDOWEVENT_CLOSE);
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.windowID = sdlId;
  key.key.keysym.sym = SDLK_a;
  SDL_PushEvent(&key);
  got.clear();
  plat::PumpWindowSystem(0);
  EXPECT_TRUE(Seen(plat::WM_PAINT));
  EXPECT_TRUE(Seen(plat::WM_SIZE));
  EXPECT_FALSE(Seen(plat::WM_CLOSE));
  EXPECT_FALSE(Seen(plat::WM_KEYDOWN));
  EXPECT_FALSE(Seen(plat::WM_USER));
  EXPECT_FALSE(Seen(plat::WM_TIMER));
  // After the wait the close request and the queue are handled in order.
  got.clear();
  plat::PumpUiOnce(0);
  ASSERT_GE(got.size(), 3u);
  EXPECT_EQ(got[0].message, plat::WM_USER);
  EXPECT_EQ(got[1].message, plat::WM_CLOSE);
  EXPECT_TRUE(Seen(plat::WM_TIMER));
  EXPECT_FALSE(Seen(plat::WM_KEYDOWN));
  plat::KillTimer(window, 1);
}

TEST_F(UiLoopTest, TimersRunInTheLoop) {
  plat::SetTimer(window, 1, 5);
  EXPECT_TRUE(PumpUntil(plat::WM_TIMER));
  plat::KillTimer(window, 1);
}

}  // namespace

namespace {

// On a program clock that runs 16 times the real one, a 4 s timer wakes the
// loop after a quarter of a real second, well before a wait of the real
// clock's 4 s would end.
TEST_F(UiLoopTest, AFastClocksTimerWakesTheLoopAfterItsShareOfRealTime) {
  plat::SystemClock fast(16);
  plat::SetClock(&fast);
  plat::SetTimer(window, 1, 4000);
  auto start = std::chrono::steady_clock::now();
  for (int turn = 0; turn < 20 && !Seen(plat::WM_TIMER); ++turn) plat::PumpUiOnce(60000);
  auto took = std::chrono::steady_clock::now() - start;
  plat::KillTimer(window, 1);
  plat::SetClock(nullptr);
  EXPECT_TRUE(Seen(plat::WM_TIMER));
  EXPECT_LT(took, std::chrono::milliseconds(2000));
}

}  // namespace
