// The clock's and the stake's digits.
#include "mahjong/mj_digit_widget.h"

#include "engine/core/canvas_object.h"
#include "engine/core/engine_log.h"
#include "platform/text.h"

void DigitWidget::Refresh() {
  const int v = GetValue();
  // The suffix takes precedence over the two-digit mode: 7 with a suffix gets no leading zero.
  if (flags_ & kHasSuffix)
    shown_ = plat::FormatText("%d%s", v, GetSuffix().c_str());
  else if (zeroPad_ && v < 10)
    shown_ = plat::FormatText("0%d", v);
  else
    shown_ = plat::FormatText("%d", v);
  SetText(shown_.c_str());
}

void DigitWidget::SetDigitImage(const char* imageName) {
  ImageInfo image;
  FindImage(image, imageName, 0);
  // Tested before anything is changed, so a missing picture leaves the old glyphs and sizes whole.
  if (!image.frame) {
    WriteRunLog("DigitWidget: no digit picture \"%s\"", imageName ? imageName : "");
    return;
  }
  cellWidth_ = image.width * 2;
  lineHeight_ = image.height;
  if (canvas_) {
    canvas_->ResizeImage(cellWidth_, lineHeight_);
    canvas_->SetSize(cellWidth_, lineHeight_);
  }
  glyphs_.clear();
  // A frame count of 0 or less counts as one frame, giving only the glyph "0".
  const int frames = image.frame->frameCount > 0 ? image.frame->frameCount : 1;
  for (int i = 0; i < 10 && i < frames; ++i) {
    const char digit[2] = {static_cast<char>('0' + i), 0};
    ImageInfo glyph = image;
    glyph.frameIndex = i;
    AddGlyph(digit, glyph);
  }
  // Sets the text again, now that the glyphs and the canvas size are new.
  Refresh();
}
