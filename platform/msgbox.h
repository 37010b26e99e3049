#pragma once
// A system message box. Texts are GBK. Without a display (SDL's dummy video
// driver, or VONU_HEADLESS set) nothing is shown: the box is written to the
// log sink and answers with its default button.
#include <functional>
#include <string>

namespace plat {

enum MessageBoxFlags : unsigned {
  kMbOk = 0x0,
  kMbOkCancel = 0x1,
  kMbYesNo = 0x4,
  kMbIconError = 0x10,
  kMbIconQuestion = 0x20,
  kMbIconWarning = 0x30,
  kMbIconInfo = 0x40,
  kMbDefButton2 = 0x100,
};

enum MessageBoxResult : int { kIdOk = 1, kIdCancel = 2, kIdYes = 6, kIdNo = 7 };

// True when there is no display to show windows on.
bool IsHeadless();

int ShowMessageBox(const std::string& textGbk, const std::string& captionGbk, unsigned flags);

// Where headless boxes are reported (GBK text and caption); tests may replace
// it. The default writes them to standard error as UTF-8.
using MessageBoxSink = std::function<void(const std::string& text, const std::string& caption)>;
void SetMessageBoxSink(MessageBoxSink sink);

}  // namespace plat
