/*
 * Shows a message box through SDL, or answers for the user when there is no display.
 * ShowMessageBox asks IsHeadless first: headless, the GBK texts go to the installed sink, or as
 * UTF-8 to standard error, and the default button is returned. Otherwise SDL draws the box, and
 * the same default stands in when SDL fails or reports no button.
 */
#include "platform/msgbox.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/text.h"

namespace plat {
namespace {
std::mutex g_sinkLock;
MessageBoxSink g_sink;

// Yes/No is tested before OK/Cancel. For example, 0x104 (kMbYesNo with kMbDefButton2) gives kIdNo,
// while a plain OK box ignores kMbDefButton2.
int DefaultAnswer(unsigned flags) {
  bool second = flags & kMbDefButton2;
  if (flags & kMbYesNo) return second ? kIdNo : kIdYes;
  if (flags & kMbOkCancel) return second ? kIdCancel : kIdOk;
  return kIdOk;
}
}  // namespace

bool IsHeadless() {
  // An empty value or "0" does not force headless mode; the checks below then decide.
  const char* h = std::getenv("VONU_HEADLESS");
  if (h && *h && std::strcmp(h, "0") != 0) return true;
  const char* drv = std::getenv("SDL_VIDEODRIVER");
  if (drv && std::strcmp(drv, "dummy") == 0) return true;
  return !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY");
}

void SetMessageBoxSink(MessageBoxSink sink) {
  std::lock_guard<std::mutex> g(g_sinkLock);
  g_sink = std::move(sink);
}

int ShowMessageBox(const std::string& textGbk, const std::string& captionGbk, unsigned flags) {
  if (IsHeadless()) {
    // The sink is copied under the lock and called after its release, so it may itself call
    // SetMessageBoxSink without deadlock.
    MessageBoxSink sink;
    {
      std::lock_guard<std::mutex> g(g_sinkLock);
      sink = g_sink;
    }
    if (sink) {
      sink(textGbk, captionGbk);
    } else {
      std::fprintf(stderr, "[message box] %s: %s\n", GbkToUtf8(captionGbk).c_str(),
                   GbkToUtf8(textGbk).c_str());
    }
    return DefaultAnswer(flags);
  }
  std::string text = GbkToUtf8(textGbk);
  std::string caption = GbkToUtf8(captionGbk);
  SDL_MessageBoxButtonData buttons[2];
  int count = 0;
  auto add = [&](int id, const char* label, bool isDefault) {
    buttons[count].flags = isDefault ? SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT : 0;
    buttons[count].buttonid = id;
    buttons[count].text = label;
    ++count;
  };
  bool second = flags & kMbDefButton2;
  if (flags & kMbYesNo) {
    add(kIdYes, "\xE6\x98\xAF", !second);  // 是
    add(kIdNo, "\xE5\x90\xA6", second);    // 否
  } else if (flags & kMbOkCancel) {
    add(kIdOk, "\xE7\xA1\xAE\xE5\xAE\x9A", !second);    // 确定
    add(kIdCancel, "\xE5\x8F\x96\xE6\xB6\x88", second);  // 取消
  } else {
    add(kIdOk, "\xE7\xA1\xAE\xE5\xAE\x9A", true);
  }
  // The icon is a value, not single bits: kMbIconWarning (0x30) contains the bits of kMbIconError
  // (0x10), so the masked field is compared whole.
  unsigned icon = flags & 0xF0;
  SDL_MessageBoxData data{};
  data.flags = icon == kMbIconError     ? SDL_MESSAGEBOX_ERROR
               : icon == kMbIconWarning ? SDL_MESSAGEBOX_WARNING
                                        : SDL_MESSAGEBOX_INFORMATION;
  data.title = caption.c_str();
  data.message = text.c_str();
  data.numbuttons = count;
  data.buttons = buttons;
  int answer = -1;
  if (SDL_ShowMessageBox(&data, &answer) != 0 || answer < 0) return DefaultAnswer(flags);
  return answer;
}

}  // namespace plat
