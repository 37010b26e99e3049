#pragma once
// Draws the wait dialog from its snapshot into a 32-bit pixel buffer (words
// 0xAARRGGBB, rows top-down), for the UI thread to present while it is
// blocked in a request. The layout is the dialog's: a 310 x 68 panel, the
// wait text in a static field at (25, 18) of 261 x 27, and the colour bar at
// (7, 48) of 295 x 13; the skin picture is stretched over the whole panel,
// else the panel takes the button-face colour.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "net/comm_thread.h"

class TextRenderer;

class WaitDialogPainter {
 public:
  static constexpr int kWidth = 310;
  static constexpr int kHeight = 68;
  static constexpr uint32_t kButtonFace = 0xFFF0F0F0;

  // text: the renderer to draw the wait text with (not owned; null draws no
  // text, for tests of the rest).
  explicit WaitDialogPainter(TextRenderer* text);
  ~WaitDialogPainter();
  // Paints the dialog into a kWidth x kHeight buffer.
  void Paint(const WaitDialogSnapshot& s, std::vector<uint32_t>& pixels);

 private:
  struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
  };
  const Picture* Background(const std::string& gbkPath);

  TextRenderer* text_;
  std::map<std::string, Picture> pictures_;  // by path; an empty picture for one that failed
};
