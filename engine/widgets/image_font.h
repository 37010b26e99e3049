#pragma once
// Texts drawn with glyphs cut from images instead of a system font.
//
//   ImageFont    a glyph table keyed by character code (a byte, or lead byte
//                x 256 + trail byte for a GBK pair); the text is drawn into
//                a canvas sized to it, anchored at the control's own centre
//                and aligned left, right or centred on it.
//   ImageNumber  an ImageFont whose glyphs "0" to "9" are the ten frames of
//                one image; shows an integer with an optional suffix and can
//                count towards a target step by step.
#include <cstdint>
#include <map>
#include <string>

#include "engine/core/control.h"
#include "engine/core/event_record.h"
#include "engine/core/image_types.h"

class CanvasObject;

class ImageFont : public Control {
 public:
  enum : uint32_t {
    kAlignLeft = 0x1,   // the anchor is the left edge
    kAlignRight = 0x4,  // the anchor is the right edge (neither: centred)
    kHasSuffix = 0x8,   // ImageNumber: a suffix follows the value
    kProportional = 0x10,
  };

  ImageFont() = default;

  // Moves the control and its canvas, then aligns the canvas on the anchor.
  void MoveBy(double dx, double dy) override;

  // cellWidth is a double-byte character's cell (single bytes take half);
  // lineHeight is the canvas height. Negative sizes count as 0.
  virtual void Create(int cellWidth, int lineHeight, uint32_t flags);
  // character: one byte or a double-byte pair; replaces an earlier glyph of
  // that code.
  virtual void AddGlyph(const char* character, const ImageInfo& frameSet);
  // The k-th character of the text gets frame k of the image, while both
  // last; a missing image adds nothing.
  virtual void AddGlyphs(const char* characters, const char* imageName);
  // Sizes the canvas to the text, draws it and aligns it.
  virtual void SetText(const char* text);
  // Draws the text into canvas with its pen starting at x (alignFlags 0x1),
  // a quarter of the text's cells left of x (0x2), else half of them.
  virtual void DrawText(CanvasObject* canvas, int x, int y, const char* text, uint32_t alignFlags);
  virtual void Align();
  virtual void SetSpacing(int pixels) { spacing_ = pixels; }

  CanvasObject* GetCanvas() const { return canvas_; }
  uint32_t GetFontFlags() const { return flags_; }
  int GetCellWidth() const { return cellWidth_; }
  int GetLineHeight() const { return lineHeight_; }
  int GetSpacing() const { return spacing_; }
  // The glyph of a character code, or null.
  const ImageInfo* FindGlyph(uint32_t code) const;
  // The width SetText gives the text.
  int MeasureWidth(const char* text) const;

 protected:
  CanvasObject* canvas_ = nullptr;
  std::map<uint32_t, ImageInfo> glyphs_;
  uint32_t flags_ = 0;
  int cellWidth_ = 0;
  int lineHeight_ = 0;
  int spacing_ = 0;
};

class ImageNumber : public ImageFont {
 public:
  ImageNumber() = default;

  // Digit glyphs from the frames of the image (2 x the frame width is the
  // cell, so a digit is one frame wide); an image with fewer than ten
  // frames leaves the digits beyond its last frame without glyphs.
  virtual void Create(const char* imageName, uint32_t flags);
  virtual int GetValue() const { return value_; }
  virtual void SetValue(int v);
  // Shown from the next refresh on.
  virtual void SetSuffix(const char* text);
  virtual void ClearSuffix();
  // Kept inside the int range.
  virtual void AddValue(int delta);
  virtual void Refresh();
  // Steps the value towards target by |step| (1 for 0) every intervalMs
  // (the minimum action interval for 0 or less) and ends on target; the
  // end record is delivered then. Returns the action's id (0 when refused).
  virtual int64_t CountTo(int target, int step, int intervalMs, const EventRecord* endEvent);
  virtual void StopCounting();

  const std::string& GetSuffix() const { return suffix_; }

 private:
  int value_ = 0;
  std::string suffix_;
};
