#pragma once
// The object that owns its own 32-bit pixel block and draws into it: fills,
// lines, rectangles, images, three-slice strips and text through the shared
// text renderer. Widgets, boards and panels build their faces on canvases.
//
// Colours taken and returned are COLORREFs (0x00BBGGRR); pixels are words
// 0xAARRGGBB. Every operation stays inside the block: rectangles are clipped
// or clamped, points outside are ignored, reads outside give 0.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/canvas_painter.h"
#include "engine/core/game_object.h"
#include "engine/core/image_types.h"
#include "engine/core/text_style.h"

// Module message of the paint module: param is a canvas's heap ImageFrame,
// whose blocks and record the module frees (ENGINE_OK when it took it).
constexpr int PM_FREE_IMAGE = 1035;

// A new single-frame record (4 bytes a pixel) holding frame `index` of a
// source whose frames lie in a grid of framesPerRow columns. False (out
// untouched) when the source is paletted, the index is negative or the cell
// is not inside the source's block.
bool CutGridFrame(ImageFrame& out, const ImageFrame& source, int index);

class CanvasObject : public GameObject {
 public:
  CanvasObject();
  ~CanvasObject() override;

  int GetType() const override { return 3; }
  ImageHandle* GetImage() override { return &image_; }

  // Allocates width x height pixels (a side below 1 or a block too large
  // gives an empty canvas), sets the style from the height, clears to the
  // fill colour. A null painter takes the default one.
  virtual void Create(int width, int height, uint32_t fillColour, CanvasPainter* painter = nullptr);
  static uint32_t MapColour(uint32_t colour, uint32_t transparent);
  virtual void FillRect(int left, int top, int right, int bottom);
  virtual void Clear();
  virtual void SetPixel(int x, int y, uint32_t colour);
  virtual void SetPixelAlpha(int x, int y, double alpha);
  virtual void DrawBorder(uint32_t colour, int thickness);
  virtual void DrawDottedOutline(uint32_t colour);
  virtual void DrawLine(int x1, int y1, int x2, int y2);
  virtual void DrawRect(int x1, int y1, int x2, int y2, int filled);
  virtual void DrawDottedRect(int x1, int y1, int x2, int y2);
  virtual void DrawImage(const ImageInfo& info, int x, int y, int w, int h, double angle, double opacity);
  virtual void DrawThreePart(const ImageInfo& top, const ImageInfo& middle, const ImageInfo& bottom);
  virtual void DrawStripV(const ImageInfo& info);
  virtual void DrawStripH(const ImageInfo& info);
  virtual void InvertRect(int x1, int y1, int x2, int y2);
  virtual void FitAndResize(const char* text, int width);
  virtual void ResizeImage(int w, int h);
  virtual void ClearColourKeyAlpha();
  // The same sweep over the inclusive rectangle only (what one drawing touched).
  void ClearColourKeyAlphaIn(int x1, int y1, int x2, int y2);
  // The same over count pixels of the block (through the painter's vector
  // kernel when the canvas has a painter).
  void ClearKeyAlpha(uint32_t* pixels, size_t count);
  virtual void Tint(uint32_t colour, double amount);
  virtual void MaskAlpha(const ImageInfo& info);
  virtual void HalveBrightness();
  virtual void SetColourKey(uint32_t colour) { fillColour_ = colour; }
  virtual void SetMatteColour(uint32_t colour) { image_.SetMatteColour(colour); }
  virtual void SetFrameKey(uint32_t colour);
  virtual void SetTextColour(uint32_t colour, double alpha);
  virtual void SetFont(int size, int weight, const char* face);
  virtual void SetTextSpacing(int pitch, int rowSpace);
  virtual void SetItalic(int flag) { style_.italic = flag; }
  virtual void SetUnderline(int flag) { style_.underline = flag; }
  virtual void SetTextMargins(int left, int right);
  virtual void SetTextStyle(const TextStyle& style) { style_ = style; }
  virtual void DrawText(int x, int y, const char* text);
  virtual void DrawTextCentred(int cx, int cy, const char* text);
  virtual void DrawTextWrapped(const char* text, int y);
  virtual void RenderText(const char* text, int size, int marginX, int marginY);
  virtual uint32_t GetTextColour() const { return style_.colour; }
  virtual int MeasureText(const char* text, int width);
  virtual uint32_t GetFrameColourKey() const { return image_.GetColourKey(); }
  virtual uint32_t GetColourKey() const { return fillColour_; }
  virtual uint32_t GetMatteColour() const { return image_.GetMatteColour(); }
  virtual uint32_t GetPixelRGB(int x, int y) const;
  virtual int GetPixelAlpha(int x, int y) const;
  virtual int GetImageWidth() const { return image_.GetWidth(); }
  virtual int GetImageHeight() const { return image_.GetHeight(); }
  virtual void GetImageRef(ImageInfo& out) const { image_.GetRef(out); }
  virtual uint32_t* GetPixels() const { return pixels_; }
  virtual void GetTextStyle(TextStyle& out) const { out = style_; }

  // The size of the pixel block (0 x 0 before Create).
  int PixelWidth() const { return frame_ ? frame_->width : 0; }
  int PixelHeight() const { return frame_ ? frame_->height : 0; }
  const TextStyle& Style() const { return style_; }
  CanvasPainter* Painter() const { return painter_; }

  // Longest text RenderText fits (longer texts are cut at a character).
  static constexpr size_t kRenderTextMax = 259;

 private:
  // A new frame record and block of w x h pixels, or false when too large.
  bool NewBlock(int w, int h, uint32_t*& pixels);
  void SetBlock(uint32_t* pixels, int w, int h);
  // Hands the frame to the paint module, or frees it when none takes it.
  void ReleaseFrame();
  uint32_t* Row(int y) const { return pixels_ + static_cast<size_t>(y) * static_cast<size_t>(PixelWidth()); }
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < PixelWidth() && y < PixelHeight(); }
  // Sorts and clamps inclusive corners to the block; false without pixels.
  bool ClampCorners(int& x1, int& y1, int& x2, int& y2) const;
  void Plot(int x, int y, uint32_t word) {
    if (Inside(x, y)) Row(y)[x] = word;
  }
  // Draws one line of text: `text` drawn centred at (cx, cy).
  void DrawCentredBytes(int cx, int cy, std::string_view text);
  int64_t CharWidth(unsigned char lead) const;

  ImageHandle image_;
  uint32_t* pixels_ = nullptr;
  TextStyle style_{};
  CanvasPainter* painter_ = nullptr;
  uint32_t fillColour_ = kNoColour;
  ImageFrame* frame_ = nullptr;
};
