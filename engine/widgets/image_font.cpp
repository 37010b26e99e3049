#include "engine/widgets/image_font.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>

#include "engine/core/canvas_object.h"
#include "engine/widgets/button.h"
#include "platform/text.h"

namespace {

constexpr int64_t kIntMax = std::numeric_limits<int>::max();
constexpr int64_t kIntMin = std::numeric_limits<int>::min();

int ClampInt(int64_t v) { return static_cast<int>(std::clamp(v, kIntMin, kIntMax)); }

// One character of a GBK text: a byte above 0x80 opens a double-byte
// character, whose code is lead x 256 + trail. A lead byte with nothing
// after it stands alone as a single byte.
struct Character {
  uint32_t code = 0;
  bool wide = false;
  size_t bytes = 1;
};

Character CharacterAt(std::string_view text, size_t pos) {
  Character c;
  const auto lead = static_cast<unsigned char>(text[pos]);
  c.code = lead;
  if (plat::IsGbkLead(lead) && pos + 1 < text.size()) {
    c.wide = true;
    c.bytes = 2;
    c.code = lead * 256u + static_cast<unsigned char>(text[pos + 1]);
  }
  return c;
}

// Runs f(character, isLast) over the text.
template <typename F>
void ForEachCharacter(std::string_view text, F f) {
  for (size_t pos = 0; pos < text.size();) {
    const Character c = CharacterAt(text, pos);
    pos += c.bytes;
    f(c, pos >= text.size());
  }
}

}  // namespace

// ---------------------------------------------------------------- ImageFont

void ImageFont::Create(int cellWidth, int lineHeight, uint32_t flags) {
  cellWidth_ = std::max(cellWidth, 0);
  lineHeight_ = std::max(lineHeight, 0);
  flags_ = flags;
  canvas_ = CreateCanvas(cellWidth_, lineHeight_, kNoColour);
  if (canvas_) SetBody(canvas_, kWidgetLinkFlags);
}

const ImageInfo* ImageFont::FindGlyph(uint32_t code) const {
  auto it = glyphs_.find(code);
  return it == glyphs_.end() ? nullptr : &it->second;
}

void ImageFont::AddGlyph(const char* character, const ImageInfo& frameSet) {
  if (!character || !*character) return;
  glyphs_[CharacterAt(character, 0).code] = frameSet;
}

void ImageFont::AddGlyphs(const char* characters, const char* imageName) {
  if (!characters) return;
  ImageInfo image;
  FindImage(image, imageName, 0);
  if (!image.frame) return;
  const int frames = std::max<int>(image.frame->frameCount, 1);
  int k = 0;
  ForEachCharacter(characters, [&](const Character& c, bool) {
    // Characters beyond the image's last frame get no glyph.
    if (k >= frames) return;
    ImageInfo glyph = image;
    glyph.frameIndex = k++;
    // A fixed-width single byte takes the left half of the cell.
    if (!c.wide && !(flags_ & kProportional)) glyph.width = image.width / 2;
    glyphs_[c.code] = glyph;
  });
}

int ImageFont::MeasureWidth(const char* text) const {
  if (!text) return 0;
  const int64_t cell = cellWidth_, half = cellWidth_ / 2, spacing = spacing_;
  int64_t width = 0;
  ForEachCharacter(text, [&](const Character& c, bool last) {
    if (flags_ & kProportional) {
      const ImageInfo* glyph = FindGlyph(c.code);
      width += glyph ? glyph->width : (c.wide ? cell : half);
      if (!last) width += spacing;
    } else if (c.wide) {
      width += cell + (last ? 0 : spacing);
    } else {
      width += half + (last ? 0 : spacing / 2);
    }
  });
  // Negative spacing may pull the characters together, never below nothing.
  return ClampInt(std::max<int64_t>(width, 0));
}

void ImageFont::SetText(const char* text) {
  if (!canvas_) return;
  const int width = MeasureWidth(text);
  canvas_->ResizeImage(width, lineHeight_);
  canvas_->SetSize(width, lineHeight_);
  canvas_->Clear();
  DrawText(canvas_, 0, 0, text, kAlignLeft);
  Align();
}

void ImageFont::DrawText(CanvasObject* canvas, int x, int y, const char* text, uint32_t alignFlags) {
  if (!canvas || !text) return;
  const int64_t n = static_cast<int64_t>(std::strlen(text));
  const int64_t cell = cellWidth_, half = cellWidth_ / 2, spacing = spacing_;
  int64_t pen = x;
  if (!(alignFlags & 0x1)) pen -= (spacing + cell) * n / ((alignFlags & 0x2) ? 4 : 2);
  // A draw of width or height 0 would mean the whole canvas: such a glyph
  // is left out, and so is one whose place lies outside the int range.
  auto draw = [&](const ImageInfo& glyph, int64_t left, int64_t top, int64_t w, int64_t h) {
    if (w <= 0 || h <= 0 || left != ClampInt(left) || top != ClampInt(top) || w > kIntMax || h > kIntMax) return;
    canvas->DrawImage(glyph, static_cast<int>(left), static_cast<int>(top), static_cast<int>(w),
                      static_cast<int>(h), 0, 1.0);
  };
  ForEachCharacter(text, [&](const Character& c, bool) {
    const ImageInfo* glyph = FindGlyph(c.code);
    if (flags_ & kProportional) {
      if (!glyph) {
        pen += c.wide ? spacing + cell : spacing / 2 + half;
        return;
      }
      // Centred on the line; every term is an int, so the sum fits.
      const auto top = static_cast<int64_t>(std::trunc(y + lineHeight_ / 2.0 - glyph->height / 2.0));
      draw(*glyph, pen, top, glyph->width, glyph->height);
      pen += spacing + glyph->width;
      return;
    }
    if (glyph) draw(*glyph, pen, y, c.wide ? cell : half, lineHeight_);
    pen += c.wide ? spacing + cell : spacing / 2 + half;
  });
  canvas->Invalidate();
}

void ImageFont::Align() {
  if (!canvas_) return;
  const ObjectGeometry& anchor = OwnGeometry();
  const double w = canvas_->GetWidth();
  double x = anchor.x;
  if (flags_ & kAlignLeft) x = anchor.x + w / 2;
  else if (flags_ & kAlignRight) x = anchor.x - w / 2;
  canvas_->SetPosition(x, anchor.y);
  canvas_->Invalidate();
}

void ImageFont::MoveBy(double dx, double dy) {
  Control::MoveBy(dx, dy);
  Align();
}

// ---------------------------------------------------------------- ImageNumber

void ImageNumber::Create(const char* imageName, uint32_t flags) {
  ImageInfo image;
  FindImage(image, imageName, 0);
  ImageFont::Create(ClampInt(int64_t{image.width} * 2), image.height, flags);
  if (!image.frame) return;
  // Only the frames the image has: a short image must not wrap round to
  // show a wrong digit.
  const int frames = std::max<int>(image.frame->frameCount, 1);
  for (int i = 0; i < 10 && i < frames; ++i) {
    const char digit[2] = {static_cast<char>('0' + i), 0};
    ImageInfo glyph = image;
    glyph.frameIndex = i;
    AddGlyph(digit, glyph);
  }
}

void ImageNumber::SetValue(int v) {
  value_ = v;
  Refresh();
}

void ImageNumber::SetSuffix(const char* text) {
  suffix_ = text ? text : "";
  flags_ |= kHasSuffix;
}

void ImageNumber::ClearSuffix() {
  flags_ &= ~kHasSuffix;
  Refresh();
}

void ImageNumber::AddValue(int delta) {
  value_ = ClampInt(int64_t{value_} + delta);
  Refresh();
}

void ImageNumber::Refresh() {
  std::string text = std::to_string(value_);
  if (flags_ & kHasSuffix) text += suffix_;
  SetText(text.c_str());
}

int64_t ImageNumber::CountTo(int target, int step, int intervalMs, const EventRecord* endEvent) {
  const uint32_t interval = intervalMs > 0 ? static_cast<uint32_t>(intervalMs) : GetMinActionInterval();
  Action* a = MakeAction(ActionKind::kCustom, this, interval, endEvent);
  if (!a) return 0;
  const int64_t stride = step == 0 ? 1 : std::min(std::abs(int64_t{step}), kIntMax);
  a->tick = [target, stride](Action&, GameObject* object, uint32_t) -> int {
    // The action holds the number by id: object is this number while it lives.
    auto* number = static_cast<ImageNumber*>(object);
    if (!number) return 1;
    const int64_t gap = int64_t{target} - number->GetValue();
    if (std::abs(gap) <= stride) {
      number->SetValue(target);
      return 1;
    }
    number->AddValue(static_cast<int>(gap > 0 ? stride : -stride));
    return 0;
  };
  return Post(a);
}

void ImageNumber::StopCounting() { StopActionsOf(GetId()); }
