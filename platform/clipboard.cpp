#include "platform/clipboard.h"

#include <SDL.h>

#include <cstring>
#include <mutex>

#include "platform/text.h"

namespace plat {
namespace {

std::mutex g_lock;
std::string g_local;  // GBK

// True when SDL's video runs on a driver that has a real clipboard.
bool DesktopClipboard() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
}

}  // namespace

bool SetClipboardText(const std::string& gbk) {
  {
    std::lock_guard<std::mutex> hold(g_lock);
    g_local = gbk;
  }
  if (!DesktopClipboard()) return true;
  return SDL_SetClipboardText(GbkToUtf8(gbk).c_str()) == 0;
}

std::string GetClipboardText() {
  if (DesktopClipboard()) {
    char* text = SDL_GetClipboardText();
    if (text) {
      std::string utf8(text);
      SDL_free(text);
      // An empty desktop clipboard may still mean "nothing we can read"; the
      // copy kept here is then the better answer.
      if (!utf8.empty()) return Utf8ToGbk(utf8);
    }
  }
  std::lock_guard<std::mutex> hold(g_lock);
  return g_local;
}

}  // namespace plat
