/*
 * Paints the wait dialog into a pixel buffer in layers, each over the one before: panel colour,
 * stretched skin picture, wait text, colour bar. Paint drives the whole sequence from the
 * snapshot. Background supplies the skin, trying each path once and answering later calls from
 * pictures_. The text renderer belongs to the caller, so its style is changed under its lock and
 * put back afterwards.
 */
#include "net/wait_dialog_paint.h"

#include <algorithm>
#include <cstring>

#include "engine/media/text_renderer.h"
#include "platform/files.h"
#include "platform/image_codec.h"
#include "platform/text.h"

namespace {

struct Rect {
  int x, y, w, h;
};
constexpr Rect kTextField = {25, 18, 261, 27};
constexpr Rect kBar = {7, 48, 295, 13};

// Turns a 0x00BBGGRR colour into an opaque 0xAARRGGBB word by swapping red and blue: 0x000000FF,
// pure red, becomes 0xFFFF0000.
uint32_t Argb(uint32_t colorref) {
  return 0xFF000000u | (colorref & 0xFF) << 16 | (colorref & 0xFF00) | (colorref >> 16 & 0xFF);
}

void Fill(std::vector<uint32_t>& p, int stride, Rect r, uint32_t argb) {
  for (int y = r.y; y < r.y + r.h; ++y)
    std::fill(p.begin() + y * stride + r.x, p.begin() + y * stride + r.x + r.w, argb);
}

plat::ImageFormat FormatOf(const std::string& path) {
  const size_t dot = path.find_last_of('.');
  const std::string_view ext = dot == std::string::npos ? std::string_view() : std::string_view(path).substr(dot);
  if (plat::EqualsNoCase(ext, ".png")) return plat::ImageFormat::kPng;
  if (plat::EqualsNoCase(ext, ".jpg") || plat::EqualsNoCase(ext, ".jpeg")) return plat::ImageFormat::kJpeg;
  if (plat::EqualsNoCase(ext, ".gif")) return plat::ImageFormat::kGif;
  return plat::ImageFormat::kBmp;
}

}  // namespace

WaitDialogPainter::WaitDialogPainter(TextRenderer* text) : text_(text) {}
WaitDialogPainter::~WaitDialogPainter() = default;

// A file that fails to load is kept as a picture of width 0, so later paints get null without
// touching the disk again. The returned pointer stays valid while more paths are added, because
// map nodes do not move.
const WaitDialogPainter::Picture* WaitDialogPainter::Background(const std::string& gbkPath) {
  if (gbkPath.empty()) return nullptr;
  auto it = pictures_.find(gbkPath);
  if (it == pictures_.end()) {
    Picture pic;
    std::string native = plat::NativePath(gbkPath);
    if (!plat::IsDirectory(native)) {
      if (auto bytes = plat::ReadFileBytes(native, 64u << 20)) {
        plat::DecodedImage img;
        std::string error;
        if (plat::DecodeImageBytes(bytes->data(), bytes->size(), FormatOf(native), img, error) && img.width > 0) {
          pic.width = static_cast<int>(img.width);
          pic.height = static_cast<int>(img.height);
          pic.pixels.resize(static_cast<size_t>(pic.width) * pic.height);
          // Bytes in the order B, G, R, A, read as little-endian words, already have the
          // 0xAARRGGBB form of the output.
          std::memcpy(pic.pixels.data(), img.bgra.data(), pic.pixels.size() * 4);
        }
      }
    }
    it = pictures_.emplace(gbkPath, std::move(pic)).first;
  }
  return it->second.width > 0 ? &it->second : nullptr;
}

void WaitDialogPainter::Paint(const WaitDialogSnapshot& s, std::vector<uint32_t>& p) {
  p.assign(static_cast<size_t>(kWidth) * kHeight, kButtonFace);
  if (const Picture* bg = Background(s.backgroundPath)) {
    for (int y = 0; y < kHeight; ++y) {
      // Nearest-pixel scaling: with a picture 136 rows high, y = 34 takes row 34 * 136 / 68 = 68
      // and the last y, 67, takes row 134. As y stays below kHeight, the row stays inside the
      // picture.
      const uint32_t* row = bg->pixels.data() + static_cast<size_t>(y * bg->height / kHeight) * bg->width;
      for (int x = 0; x < kWidth; ++x) p[y * kWidth + x] = row[x * bg->width / kWidth] | 0xFF000000u;
    }
  }
  if (text_ && !s.text.empty()) {
    // The field is transparent: the text stands on what is painted below.
    std::vector<uint32_t> field(static_cast<size_t>(kTextField.w) * kTextField.h);
    for (int y = 0; y < kTextField.h; ++y)
      std::memcpy(field.data() + y * kTextField.w, p.data() + (kTextField.y + y) * kWidth + kTextField.x,
                  kTextField.w * 4);
    text_->Lock();
    TextStyle saved;
    text_->GetStyle(&saved);
    TextStyle style{};
    std::strcpy(style.face, "宋体");
    style.size = style.wideAdvance = 12;
    style.weight = 400;
    style.wrap = 1;
    style.alpha = 255;
    style.colour = 0;  // the static field's black text
    text_->ApplyStyle(style);
    text_->DrawText(field.data(), kTextField.w, kTextField.h, 0, 0, s.text);
    text_->ApplyStyle(saved);
    text_->Unlock();
    for (int y = 0; y < kTextField.h; ++y)
      std::memcpy(p.data() + (kTextField.y + y) * kWidth + kTextField.x, field.data() + y * kTextField.w,
                  kTextField.w * 4);
  }
  // The bar: its background in the end colour, then six bands of a sixth
  // of its width each, the last reaching the right edge.
  Fill(p, kWidth, kBar, Argb(s.barBackground));
  // 295 / 6 gives 49, and six bands of 49 would cover 294 pixels. The last band therefore runs
  // from 252 to the bar's edge at 302, 50 wide, and leaves no column in the background colour.
  int band = kBar.w / WaitBar::kBands;
  for (int i = 0; i < WaitBar::kBands; ++i) {
    int left = kBar.x + i * band;
    int right = i == WaitBar::kBands - 1 ? kBar.x + kBar.w : left + band;
    Fill(p, kWidth, {left, kBar.y, right - left, kBar.h}, Argb(s.bands[i]));
  }
}
