#include "platform/clipboard.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

void ExpectRoundTrips() {
  // "麻将" in GBK, between ASCII, with a line break.
  const std::string text = "a\xC2\xE9\xBD\xAB\nb";
  EXPECT_TRUE(plat::SetClipboardText(text));
  EXPECT_EQ(plat::GetClipboardText(), text);
  EXPECT_TRUE(plat::SetClipboardText("second"));
  EXPECT_EQ(plat::GetClipboardText(), "second");
  EXPECT_TRUE(plat::SetClipboardText(""));
  EXPECT_EQ(plat::GetClipboardText(), "");
}

TEST(Clipboard, KeepsTextWithoutVideo) {
  ASSERT_FALSE(SDL_WasInit(SDL_INIT_VIDEO));
  ExpectRoundTrips();
}

TEST(Clipboard, KeepsTextOnDriverWithoutClipboard) {
  // The test environment runs SDL's dummy video driver, which has no
  // clipboard of its own.
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  ExpectRoundTrips();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
