// Draws the widget demo's pictures into a folder, which the build then
// packs: button, check box and switch frames, scroll-bar and slider parts, a
// frame with a title band, paper for the panels' client areas and digits
// for the image font. Multi-frame pictures are pps files (frames stacked);
// single pictures are PNG or pps.
//   widgetdemo_assets <folder>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/files.h"
#include "tools/skingen/skin_picture.h"

namespace {

using skin::Mix;
using skin::Picture;
using skin::Rgb;
using skin::Shade;

const Rgb kWhite{255, 255, 255};
const Rgb kInk{40, 48, 64};

// The four button looks: normal, hover, pressed, disabled.
Picture Buttons(int w, int h, Rgb base) {
  Picture p(w, h, 4);
  const Rgb looks[4][2] = {{Shade(base, 1.25), Shade(base, 0.85)},
                           {Shade(base, 1.45), Shade(base, 1.0)},
                           {Shade(base, 0.7), Shade(base, 1.0)},
                           {{170, 170, 170}, {130, 130, 130}}};
  for (int f = 0; f < 4; ++f) p.Box(f, 0, 0, w, h, 7, looks[f][0], looks[f][1], Shade(base, f == 3 ? 0.5 : 0.45));
  return p;
}

Picture CheckBox() {
  Picture p(20, 20, 4);
  const Rgb edge[4] = {{90, 100, 120}, {40, 120, 220}, {40, 120, 220}, {150, 150, 150}};
  for (int f = 0; f < 4; ++f) p.Box(f, 1, 1, 19, 19, 3, kWhite, f == 3 ? Rgb{210, 210, 210} : Rgb{225, 232, 240}, edge[f]);
  // The pressed frame is also the checked look: it carries the tick.
  p.Line(2, 5, 10, 8, 14, {30, 140, 60}, 2);
  p.Line(2, 8, 14, 15, 5, {30, 140, 60}, 2);
  return p;
}

Picture Switch() {
  Picture p(60, 26, 2);
  p.Box(0, 0, 0, 60, 26, 13, {150, 150, 155}, {120, 120, 128}, {80, 80, 90});
  p.Box(1, 0, 0, 60, 26, 13, {90, 200, 110}, {40, 150, 70}, {30, 100, 50});
  p.Box(0, 2, 2, 24, 24, 11, kWhite, {215, 215, 220}, {110, 110, 120});
  p.Box(1, 36, 2, 58, 24, 11, kWhite, {215, 215, 220}, {30, 110, 50});
  return p;
}

// A scroll-bar part: a rounded bar along y, the caps kept from stretching
// by the hot spot.
Picture BarPart(int w, int h, int frames, Rgb base, double radius) {
  Picture p(w, h, frames);
  for (int f = 0; f < frames; ++f) {
    const Rgb c = Shade(base, 1.0 + 0.2 * f);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const double a = Picture::RoundedCover(x, y, 1, 1, w - 1, h - 1, radius);
        if (a <= 0) continue;
        const double across = std::abs(x + 0.5 - w / 2.0) / (w / 2.0);
        p.Set(f, x, y, Shade(c, 1.15 - 0.35 * across), static_cast<int>(a * 255));
      }
  }
  return p;
}

Picture Arrow(bool up) {
  Picture p(16, 16, 4);
  const Rgb looks[4] = {{120, 140, 170}, {90, 150, 230}, {60, 90, 150}, {160, 160, 160}};
  for (int f = 0; f < 4; ++f) {
    p.Box(f, 0, 0, 16, 16, 3, Shade(looks[f], 1.2), Shade(looks[f], 0.9), Shade(looks[f], 0.6));
    if (up) p.Triangle(f, 8, 4, 3.5, 11, 12.5, 11, kWhite);
    else p.Triangle(f, 8, 12, 3.5, 5, 12.5, 5, kWhite);
  }
  return p;
}

Picture SliderBar(int w, int h, Rgb top, Rgb bottom) {
  Picture p(w, h);
  p.Box(0, 0, 0, w, h, h / 2.0, top, bottom, Shade(bottom, 0.6));
  return p;
}

// A round knob that glows in and out over its frames.
Picture Knob() {
  Picture p(22, 22, 6);
  for (int f = 0; f < 6; ++f) {
    const double glow = 0.5 + 0.5 * std::sin(f * 3.14159265 / 3);
    p.Box(f, 1, 1, 21, 21, 10, Mix({255, 240, 200}, {255, 255, 255}, glow), {240, 170, 60}, {150, 90, 20});
  }
  return p;
}

// A frame: a title band 28 pixels high over thin borders around a
// transparent middle; the panel finds the borders from that middle.
Picture FrameImage(Rgb band, int top, int side) {
  const int w = 64, h = 64;
  Picture p(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double a = Picture::RoundedCover(x, y, 0, 0, w, h, 8);
      if (a <= 0) continue;
      const bool inside = x >= side && x < w - side && y >= top && y < h - side;
      if (inside) continue;
      Rgb c = y < top ? Mix(Shade(band, 1.35), Shade(band, 0.8), static_cast<double>(y) / top) : Shade(band, 0.8);
      if (x == 0 || y == 0 || x == w - 1 || y == h - 1) c = Shade(band, 0.45);
      if (x == side - 1 || x == w - side || y == top - 1 || y == h - side) c = Shade(band, 0.55);
      p.Set(0, x, y, c, static_cast<int>(a * 255));
    }
  return p;
}

Picture Paper() {
  Picture p(32, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const int grain = ((x * 7 + y * 13) % 11) - 5;
      p.Set(0, x, y, {250 + grain / 2, 244 + grain / 2, 226 + grain});
    }
  return p;
}

// Digits 0-9 as seven-segment glyphs 18 pixels wide, one frame each. An
// image font takes a one-byte glyph from the left half of a frame twice as
// wide (frameWidth 36); an image number takes the whole frame.
Picture Digits(int frameWidth, Rgb on) {
  const int h = 28;
  Picture p(frameWidth, h, 10);
  // Segments a b c d e f g as bits 0..6.
  static const int kSegments[10] = {0x3f, 0x06, 0x5b, 0x4f, 0x66, 0x6d, 0x7d, 0x07, 0x7f, 0x6f};
  for (int d = 0; d < 10; ++d) {
    const int s = kSegments[d];
    auto seg = [&](int bit, int x0, int y0, int x1, int y1) {
      if (s & (1 << bit)) p.Line(d, x0, y0, x1, y1, on, 3);
    };
    seg(0, 4, 2, 12, 2);
    seg(1, 13, 3, 13, 11);
    seg(2, 13, 15, 13, 23);
    seg(3, 4, 24, 12, 24);
    seg(4, 2, 15, 2, 23);
    seg(5, 2, 3, 2, 11);
    seg(6, 4, 13, 12, 13);
  }
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: widgetdemo_assets <folder>\n");
    return 2;
  }
  std::string dir = argv[1];
  if (!dir.empty() && dir.back() != '/') dir += '/';
  if (!plat::MakeDirectories(dir)) {
    std::fprintf(stderr, "widgetdemo_assets: cannot make %s\n", dir.c_str());
    return 1;
  }
  bool ok = true;
  ok &= Buttons(100, 32, {60, 110, 200}).SavePps(dir + "demo_btn.pps");
  ok &= Buttons(100, 32, {200, 80, 60}).SavePps(dir + "demo_btn_red.pps");
  ok &= CheckBox().SavePps(dir + "demo_check.pps");
  ok &= Switch().SavePps(dir + "demo_switch.pps");
  // Caps of 4 (track) and 6 (thumb) pixels; the middle stretches.
  ok &= BarPart(16, 32, 1, {70, 80, 100}, 6).SavePps(dir + "demo_sb_track.pps", 0, -12);
  ok &= BarPart(16, 32, 3, {110, 150, 210}, 6).SavePps(dir + "demo_sb_thumb.pps", 0, -10);
  ok &= Arrow(true).SavePps(dir + "demo_sb_up.pps");
  ok &= Arrow(false).SavePps(dir + "demo_sb_down.pps");
  ok &= SliderBar(220, 12, {90, 95, 110}, {60, 64, 76}).SavePps(dir + "demo_slider_track.pps");
  ok &= SliderBar(220, 12, {250, 200, 90}, {220, 120, 40}).SavePps(dir + "demo_slider_fill.pps");
  ok &= Knob().SavePps(dir + "demo_slider_knob.pps", 0, 0, 120);
  ok &= FrameImage({50, 90, 160}, 28, 6).SavePng(dir + "demo_frame.png");
  ok &= FrameImage({150, 100, 50}, 28, 5).SavePps(dir + "demo_frame_brown.pps");
  ok &= Paper().SavePps(dir + "demo_paper.pps");
  ok &= Digits(18, {255, 210, 70}).SavePps(dir + "demo_digits.pps");
  ok &= Digits(36, {120, 220, 255}).SavePps(dir + "demo_glyphs.pps");
  if (!ok) {
    std::fprintf(stderr, "widgetdemo_assets: a picture could not be written into %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
