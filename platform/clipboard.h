#pragma once
// The desktop clipboard for plain text. Texts are GBK inside the program and
// UTF-8 on the desktop. Without a usable desktop clipboard (video not
// started, or the dummy driver) the text is kept inside the process, so
// copying and pasting still work headless.
#include <string>

namespace plat {

// Puts the text on the clipboard; false when the desktop refused it (the
// in-process copy is kept either way).
bool SetClipboardText(const std::string& gbk);

// The clipboard's text, or an empty text when it holds none.
std::string GetClipboardText();

}  // namespace plat
