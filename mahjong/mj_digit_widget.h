#pragma once
// The number display of the table's clock and of the base stake on the
// game-information panel: the engine's image number with a two-digit mode
// (7 shows "07", 10 shows "10") and a digit picture that can be exchanged.
#include <cstdint>

#include "engine/widgets/image_font.h"

class DigitWidget : public ImageNumber {
 public:
  DigitWidget() = default;
  ~DigitWidget() override = default;

  // "%d%s" of the value and the suffix while the suffix is shown; else the
  // value, with a leading zero below 10 in the two-digit mode.
  void Refresh() override;
  // The glyphs "0" to "9" from frames 0-9 of the picture, the canvas two
  // frames wide and one high; other glyphs are dropped. A missing picture
  // is logged and changes nothing.
  virtual void SetDigitImage(const char* imageName);
  // The two-digit mode; shown from the next refresh.
  virtual void SetZeroPad(int32_t flag) { zeroPad_ = flag; }

  int32_t GetZeroPad() const { return zeroPad_; }
  // The text the last refresh drew.
  const std::string& GetShownText() const { return shown_; }

 private:
  int32_t zeroPad_ = 0;
  std::string shown_;
};
