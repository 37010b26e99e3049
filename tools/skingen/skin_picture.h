#pragma once
// Pictures drawn by the build's asset generators (the default skin and the
// widget demo): frames of one size stacked top to bottom, 0xAARRGGBB words,
// with soft-edged shapes, gradients, lines and labels in the CJK face, saved
// as pps (every frame, delays, hot spot) or PNG.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace skin {

struct Rgb {
  int r = 0, g = 0, b = 0;
};

Rgb Mix(Rgb a, Rgb b, double t);
Rgb Shade(Rgb c, double f);
// "#rrggbb" or "rrggbb"; false when it is neither.
bool ParseColour(std::string_view text, Rgb& out);

class Picture {
 public:
  Picture(int w, int h, int frames = 1);

  int Width() const { return w_; }
  int Height() const { return h_; }
  int Frames() const { return frames_; }
  const std::vector<uint32_t>& Pixels() const { return px_; }

  void Set(int f, int x, int y, Rgb c, int a = 255);
  // Blends c over the pixel with coverage a (0..255).
  void Blend(int f, int x, int y, Rgb c, int a);
  uint32_t Get(int f, int x, int y) const;
  void Fill(int f, Rgb c, int a = 255);
  void Rect(int f, int l, int t, int r, int b, Rgb c, int a = 255);
  // Clears a rectangle to fully transparent.
  void Clear(int f, int l, int t, int r, int b);

  // Coverage of a rounded rectangle at pixel centre (x + 0.5, y + 0.5), with
  // one pixel of soft edge.
  static double RoundedCover(double x, double y, double l, double t, double r, double b, double radius);
  // A rounded box with a vertical gradient from top to bottom and a
  // one-pixel outline.
  void Box(int f, int l, int t, int r, int b, double radius, Rgb top, Rgb bottom, Rgb outline);
  // A square-cornered raised (or sunken) box: light upper-left edge, dark
  // lower-right edge.
  void Bevel(int f, int l, int t, int r, int b, Rgb face, bool sunken, int width = 2);
  // A filled ellipse inside the rectangle, soft edge.
  void Ellipse(int f, double l, double t, double r, double b, Rgb c, int a = 255);
  void Line(int f, int x0, int y0, int x1, int y1, Rgb c, int thick = 2);
  void Triangle(int f, double ax, double ay, double bx, double by, double cx, double cy, Rgb c);

  // UTF-8 text in the CJK face at a pixel size, its left end at x and the
  // cell's top at y; returns the advance. Glyphs that do not fit are cut.
  int Text(int f, int x, int y, std::string_view utf8, int size, Rgb c, bool bold = false);
  // The advance of a text at that size.
  static int TextWidth(std::string_view utf8, int size, bool bold = false);
  // The label centred in the rectangle; the size shrinks (down to 8) until it
  // fits the width. An outline of halo colour keeps it readable on any face.
  void Label(int f, int l, int t, int r, int b, std::string_view utf8, Rgb c, Rgb halo, int size = 0);

  // Whether every pixel of every frame is opaque.
  bool Opaque() const;
  // pps with every frame (delay per frame in ms when > 0, hot spot when not
  // both 0); GBK program path. Without alpha the picture is written as an
  // opaque image with no alpha channel (Opaque() must hold).
  std::vector<uint8_t> EncodePps(int hotX = 0, int hotY = 0, uint32_t delay = 0, bool alpha = true) const;
  bool SavePps(const std::string& path, int hotX = 0, int hotY = 0, uint32_t delay = 0) const;
  // PNG of the whole strip (every frame).
  bool SavePng(const std::string& path) const;

 private:
  int w_, h_, frames_;
  std::vector<uint32_t> px_;
};

// The code points of a UTF-8 text (bad bytes give U+FFFD).
std::vector<uint32_t> DecodeUtf8(std::string_view utf8);

}  // namespace skin
