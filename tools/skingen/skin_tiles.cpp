/*
 * Draws mahjong tile pictures chosen by the look option of a sheet entry. The default look builds
 * the full strip: each frame but the last gets an ivory plate and, where its number has a label,
 * one or two characters in the ink of its group. Back, corner, joker and plate return a single
 * frame instead. Label, SuitInk and the tables share one frame numbering, so a change to the order
 * must be made in all of them.
 */
#include "tools/skingen/skin_tiles.h"

#include <algorithm>
#include <string>

namespace skin {

namespace {

const char8_t* const kRanks[9] = {u8"一", u8"二", u8"三", u8"四", u8"五", u8"六", u8"七", u8"八", u8"九"};
const char8_t* const kHonours[7] = {u8"东风", u8"南风", u8"西风", u8"北风", u8"红中", u8"发财", u8"白板"};
const char8_t* const kFlowers[8] = {u8"春", u8"夏", u8"秋", u8"冬", u8"梅", u8"兰", u8"竹", u8"菊"};

const Rgb kIvory{246, 240, 222};
const Rgb kBack{40, 120, 80};
const Rgb kEdge{150, 140, 118};

Rgb SuitInk(int frame) {
  if (frame < 9) return {180, 30, 30};
  if (frame < 18) return {20, 120, 50};
  if (frame < 27) return {30, 60, 160};
  // Among the honours, 31 is 红中 in red and 32 is 发财 in green; the winds and 白板 are near black.
  if (frame < 34) return frame == 31 ? Rgb{190, 20, 20} : frame == 32 ? Rgb{20, 120, 50} : Rgb{30, 30, 40};
  return {130, 50, 140};
}

// The program's literals are GBK; the pictures' labels are UTF-8.
std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// The frame number less the start of its group indexes the table: frame 10 is kRanks[1] plus 条, so
// 二条. Frames from 43 up have no label.
std::string Label(int frame) {
  if (frame < 0) return {};
  if (frame < 9) return U8(kRanks[frame]) + U8(u8"万");
  if (frame < 18) return U8(kRanks[frame - 9]) + U8(u8"条");
  if (frame < 27) return U8(kRanks[frame - 18]) + U8(u8"筒");
  if (frame < 34) return U8(kHonours[frame - 27]);
  if (frame < 42) return U8(kFlowers[frame - 34]);
  if (frame == 42) return U8(u8"财神");
  return {};
}

void DrawFacePlate(Picture& p, int f, Rgb face) {
  const int w = p.Width(), h = p.Height();
  // The corner radius shrinks with small tiles: a 15 pixel short side gives 3, and from 20 up it
  // stays 4.
  const double radius = std::min(4.0, std::min(w, h) / 5.0);
  p.Box(f, 0, 0, w, h, radius, Shade(face, 1.05), Shade(face, 0.9), kEdge);
}

void DrawBack(Picture& p, int f) {
  const int w = p.Width(), h = p.Height();
  const double radius = std::min(4.0, std::min(w, h) / 5.0);
  p.Box(f, 0, 0, w, h, radius, Shade(kBack, 1.2), Shade(kBack, 0.85), Shade(kBack, 0.5));
  // the ivory edge of the tile's face side
  const int band = std::max(2, std::min(w, h) / 6);
  // Drawn after the box because Rect overwrites, and kept a pixel inside so that the outline stays
  // visible. A 40x60 tile gets a band of 6 rows, 53 to 58.
  p.Rect(f, 1, h - band - 1, w - 1, h - 1, kIvory);
}

}  // namespace

const char* TileFaceLabel(int frame) {
  // The strings are static, so the pointer returned for a label stays valid after the call.
  static std::string labels[kTileStripFrames];
  if (frame < 0 || frame >= kTileStripFrames) return "";
  if (labels[frame].empty()) labels[frame] = Label(frame);
  return labels[frame].c_str();
}

Picture DrawTiles(const SheetEntry& e) {
  const std::string look = e.Option("look", "face");
  const int w = e.width, h = e.height;
  if (look == "back") {
    Picture p(w, h, 1);
    DrawBack(p, 0);
    return p;
  }
  // The two marks a wild tile wears over its face: a corner triangle and a
  // round "精" badge, both on a clear picture of the face's size.
  if (look == "corner") {
    Picture p(w, h, 1);
    // A third of the shorter side, at least 6: a 30x40 tile gets a triangle with legs of 10 along
    // the top and left edges.
    const double side = std::max(6, std::min(w, h) / 3);
    p.Triangle(0, 0, 0, side, 0, 0, side, {200, 40, 40});
    return p;
  }
  if (look == "joker") {
    Picture p(w, h, 1);
    // On a 30x40 tile the badge is 12 across and spans x 17 to 29 and y 1 to 13, a pixel in from
    // the upper right corner.
    const int d = std::max(10, std::min(w, h) * 2 / 5);
    p.Ellipse(0, w - d - 1, 1, w - 1, d + 1, {230, 180, 40});
    p.Label(0, w - d - 1, 1, w - 1, d + 1, U8(u8"精"), {170, 20, 20}, {250, 230, 150});
    return p;
  }
  if (look == "plate") {
    Picture p(w, h, 1);
    Rgb c{40, 40, 40};
    // The result can be ignored: an unreadable colour leaves c at the dark grey set above.
    ParseColour(e.Option("colour", "#282828"), c);
    const double radius = std::min(6.0, std::min(w, h) / 4.0);
    p.Box(0, 0, 0, w, h, radius, c, c, Shade(c, 0.6));
    return p;
  }
  Picture p(w, h, kTileStripFrames);
  for (int f = 0; f < kTileStripFrames; ++f) {
    if (f == kTileStripFrames - 1) {
      DrawBack(p, f);
      continue;
    }
    DrawFacePlate(p, f, kIvory);
    const std::string label = Label(f);
    // Frames 43 to 46 stop here and stay blank plates.
    if (label.empty()) continue;
    const Rgb ink = SuitInk(f);
    // Two characters: one above the other on an upright face, side by side
    // on a face wider than high.
    const size_t cut = label.size() > 3 ? 3 : label.size();
    const std::string first = label.substr(0, cut), second = label.substr(cut);
    const int pad = std::max(1, std::min(w, h) / 12);
    if (second.empty()) {
      p.Label(f, pad, pad, w - pad, h - pad, first, ink, kIvory);
    } else if (h >= w) {
      p.Label(f, pad, pad, w - pad, h / 2, first, ink, kIvory);
      p.Label(f, pad, h / 2, w - pad, h - pad, second, ink, kIvory);
    } else {
      p.Label(f, pad, pad, w / 2, h - pad, first, ink, kIvory);
      p.Label(f, w / 2, pad, w - pad, h - pad, second, ink, kIvory);
    }
  }
  return p;
}

}  // namespace skin
