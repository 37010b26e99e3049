/*
 * Cuts a frame image into slices around its transparent hole and stretches them round a client
 * area on a background canvas, with a title canvas and optional content above it. The slices in
 * source_ give the border widths, SetSize lays out target_ from these, and Paint draws each border
 * slice into its target. A frame must therefore be taken before a size is set. Layout works before
 * the canvases exist, because Paint does nothing until both are there.
 */
#include "engine/widgets/frame_panel.h"

#include <algorithm>

#include "engine/core/engine_events.h"
#include "engine/widgets/button.h"

namespace {

constexpr int kTitleFontSize = 14;
constexpr int kTitleX = 7;
constexpr int kTitleY = 5;
constexpr double kAbove = 0.01;  // depth of the title and the content over the background

IntRect Rect(int32_t l, int32_t t, int32_t r, int32_t b) {
  IntRect out;
  out.left = l;
  out.top = t;
  out.right = r;
  out.bottom = b;
  return out;
}

int32_t ClampTo(int64_t v, int64_t lo, int64_t hi) { return static_cast<int32_t>(std::clamp(v, lo, hi)); }

// The reference with its frame index taken modulo the image's frame count,
// so that reading and drawing both stay on a frame the image has.
ImageInfo OnOwnFrame(const ImageInfo& ref) {
  ImageInfo out = ref;
  if (out.IsValid()) {
    const int n = std::max<int>(out.frame->frameCount, 1);
    // The second modulo makes negative indices wrap too: with 4 frames, -1 % 4 is -1, plus 4 is 3.
    out.frameIndex = ((out.frameIndex % n) + n) % n;
  }
  return out;
}

}  // namespace

void FindFramePieces(const ImageInfo& frameRef, IntRect out[FramePanel::kPieceCount]) {
  for (int i = 0; i < FramePanel::kPieceCount; ++i) out[i] = IntRect{};
  if (!frameRef.IsValid()) return;

  // The cell, clipped to the image's frame so that every read is a real
  // pixel and every loop below is bounded by the image's size.
  const ImageFrame& f = *frameRef.frame;
  const int64_t fw = f.width, fh = f.height;
  const int32_t L = ClampTo(frameRef.sourceX, 0, fw);
  const int32_t T = ClampTo(frameRef.sourceY, 0, fh);
  // Summed in 64 bits so that a large width cannot overflow. A cell at sourceX -10 with width 50
  // in a frame 100 wide gives L = 0 and R = 40. Using L as the lower bound keeps R from falling
  // below it.
  const int32_t R = ClampTo(int64_t{frameRef.sourceX} + std::max<int64_t>(frameRef.width, 0), L, fw);
  const int32_t B = ClampTo(int64_t{frameRef.sourceY} + std::max<int64_t>(frameRef.height, 0), T, fh);
  out[FramePanel::kWhole] = Rect(L, T, R, B);
  if (R == L || B == T) {
    // Nothing to scan: the hole is the whole (empty) cell, no borders.
    out[FramePanel::kHole] = out[FramePanel::kWhole];
    for (int i = 1; i < FramePanel::kPieceCount; ++i)
      if (i != FramePanel::kHole) out[i] = Rect(L, T, L, T);
    return;
  }

  ImageHandle image;
  image.SetRef(OnOwnFrame(frameRef));
  auto alpha = [&image](int32_t x, int32_t y) { return image.GetPixelAlpha(x, y); };

  const int32_t W = R - L, H = B - T;
  const int32_t cx = L + W / 2;
  // Skips transparent margins outside the border, so that they are not taken for the hole. With 64
  // rows, margins 0-1 and 62-63 and borders 2-9 and 54-61, y0 is 2, yEnd is 62 and cy is 10.
  int32_t y0 = T;
  while (y0 < B && alpha(cx, y0) == 0) ++y0;
  int32_t yEnd = B;
  while (y0 < yEnd - 1 && alpha(cx, yEnd - 1) == 0) --yEnd;
  int32_t cy = y0;
  while (cy < yEnd && alpha(cx, cy) != 0) ++cy;
  // The column has no gap between its borders, or is transparent throughout; the scan then starts
  // from the middle of the cell.
  if (cy >= yEnd) cy = T + H / 2;

  // Grows the hole from (cx, cy) along one row and one column only. The right and bottom ends are
  // exclusive: in the example above ht is 10 and hb is 54, so the outer margins count as part of
  // the borders.
  int32_t hl = cx, hr = cx, ht = cy, hb = cy;
  while (hl - 1 >= L && alpha(hl - 1, cy) == 0) --hl;
  while (hr < R && alpha(hr, cy) == 0) ++hr;
  while (ht - 1 >= T && alpha(cx, ht - 1) == 0) --ht;
  while (hb < B && alpha(cx, hb) == 0) ++hb;

  out[FramePanel::kTopLeft] = Rect(L, T, hl, ht);
  out[FramePanel::kTop] = Rect(hl, T, hr, ht);
  out[FramePanel::kTopRight] = Rect(hr, T, R, ht);
  out[FramePanel::kLeft] = Rect(L, ht, hl, hb);
  out[FramePanel::kHole] = Rect(hl, ht, hr, hb);
  out[FramePanel::kRight] = Rect(hr, ht, R, hb);
  out[FramePanel::kBottomLeft] = Rect(L, hb, hl, B);
  out[FramePanel::kBottom] = Rect(hl, hb, hr, B);
  out[FramePanel::kBottomRight] = Rect(hr, hb, R, B);
}

void FramePanel::CreateWithClientImage(const ImageInfo& frameRef, const ImageInfo& clientRef, int clientWidth,
                                       int clientHeight) {
  clientImage_ = OnOwnFrame(clientRef);
  CreateCommon(frameRef, clientWidth, clientHeight);
}

void FramePanel::CreateWithClientColour(const ImageInfo& frameRef, uint32_t clientColour, int clientWidth,
                                        int clientHeight) {
  clientColour_ = clientColour;
  CreateCommon(frameRef, clientWidth, clientHeight);
}

void FramePanel::CreateCommon(const ImageInfo& frameRef, int clientWidth, int clientHeight) {
  // The frame comes first because SetSize reads the border widths from source_. On a first
  // creation both calls only fill in the rectangles.
  SetFrameImage(frameRef);
  SetSize(clientWidth, clientHeight);
  if (background_ && titleCanvas_) {
    // Made once: a second creation only takes the new frame and size.
    return;
  }
  // These sizes are placeholders until Paint sets the real ones. Each canvas is made only if
  // missing, so a creation that failed halfway can be repeated.
  if (!background_) background_ = CreateCanvas(100, 100, kNoColour);
  if (!titleCanvas_) titleCanvas_ = CreateCanvas(0, 0, kNoColour);
  if (!background_ || !titleCanvas_) return;  // not registered with a scene
  background_->SetTopLayer();
  titleCanvas_->SetTopLayer();
  Paint();
  titleCanvas_->SetDepth(background_->GetDepth() + kAbove);
  background_->AddChild(titleCanvas_, LINK_PART);
  SetBody(background_, LINK_PART);
  if (content_) {
    // Content installed before creation joins the panel now.
    Adopt(content_);
    Paint();
  }
}

void FramePanel::SetTitle(const char* text) {
  title_ = text ? text : "";
  DrawTitle();
}

void FramePanel::SetFrameImage(const ImageInfo& frameRef) {
  frameImage_ = OnOwnFrame(frameRef);
  FindFramePieces(frameImage_, source_);
  if (background_) {
    // The borders are already the new ones while the canvas still has the old outer size: a width
    // of 200 with borders going from 10 to 20 a side leaves a client width of 160.
    const int w = static_cast<int>(background_->GetWidth()) - LeftBorder() - RightBorder();
    const int h = static_cast<int>(background_->GetHeight()) - TopBorder() - BottomBorder();
    SetSize(w, h);
  }
}

void FramePanel::SetSize(int clientWidth, int clientHeight) {
  // A frame wider than the panel it replaces would leave a negative client
  // area: it is empty instead.
  const int32_t cw = std::clamp(clientWidth, 0, kMaxClientSide);
  const int32_t ch = std::clamp(clientHeight, 0, kMaxClientSide);
  const int32_t bl = LeftBorder(), br = RightBorder(), bt = TopBorder(), bb = BottomBorder();
  // Borders of 8, but 24 at the top, round a 200 by 100 client give a panel of 216 by 132 with the
  // client at (8, 24, 208, 124).
  const int32_t W = bl + br + cw, H = bt + bb + ch;
  target_[kWhole] = Rect(0, 0, W, H);
  target_[kTopLeft] = Rect(0, 0, bl, bt);
  target_[kTop] = Rect(bl, 0, W - br, bt);
  target_[kTopRight] = Rect(W - br, 0, W, bt);
  target_[kLeft] = Rect(0, bt, bl, H - bb);
  target_[kClient] = Rect(bl, bt, W - br, H - bb);
  target_[kRight] = Rect(W - br, bt, W, H - bb);
  target_[kBottomLeft] = Rect(0, H - bb, bl, H);
  target_[kBottom] = Rect(bl, H - bb, W - br, H);
  target_[kBottomRight] = Rect(W - br, H - bb, W, H);
  Paint();
}

void FramePanel::DrawTitle() {
  if (!titleCanvas_) return;
  titleCanvas_->Clear();
  titleCanvas_->SetFont(kTitleFontSize, 400, kWidgetFace);
  titleCanvas_->DrawText(kTitleX, kTitleY, title_.c_str());
  titleCanvas_->Invalidate();
}

void FramePanel::SizeTo(GameObject* obj, const IntRect& target) {
  obj->SetSize(target.Width(), target.Height());
  // Only a canvas has a pixel block to resize; other content keeps its own.
  if (obj->GetType() == 3) static_cast<CanvasObject*>(obj)->ResizeImage(target.Width(), target.Height());
}

void FramePanel::PlaceOn(GameObject* obj, const IntRect& target) const {
  // Adds half the object's own size, so obj must have its final size by now: background left 100,
  // target.left 8 and width 200 give x = 208. The callers make sure that background_ exists.
  obj->SetPosition(background_->GetLeft() + obj->GetWidth() * 0.5 + target.left,
                   background_->GetTop() + obj->GetHeight() * 0.5 + target.top);
}

void FramePanel::Paint() {
  if (!background_ || !titleCanvas_) return;
  SizeTo(background_, target_[kWhole]);
  SizeTo(titleCanvas_, target_[kTop]);
  if (content_) {
    SizeTo(content_, target_[kClient]);
    PlaceOn(content_, target_[kClient]);
  }
  // Comes after the resize so that DrawTitle, which derived classes replace, works on a canvas of
  // the final size.
  DrawTitle();
  PlaceOn(titleCanvas_, target_[kTop]);

  background_->Clear();
  static constexpr Piece kBorderPieces[] = {kTopLeft, kTop,        kTopRight, kLeft,
                                            kRight,   kBottomLeft, kBottom,   kBottomRight};
  for (Piece p : kBorderPieces) {
    const IntRect& s = source_[p];
    const IntRect& t = target_[p];
    // A zero width or height would mean "the whole canvas" to DrawImage.
    if (s.IsEmpty() || t.IsEmpty()) continue;
    ImageInfo piece = frameImage_;
    piece.sourceX = s.left;
    piece.sourceY = s.top;
    piece.width = s.Width();
    piece.height = s.Height();
    background_->DrawImage(piece, t.left, t.top, t.Width(), t.Height(), 0.0, 1.0);
  }

  const IntRect& c = target_[kClient];
  if (clientImage_.frame) {
    if (!c.IsEmpty()) background_->DrawImage(clientImage_, c.left, c.top, c.Width(), c.Height(), 0.0, 1.0);
  } else if (!c.IsEmpty()) {
    // The fill colour is set through the text style, so the canvas's own style is saved and put
    // back.
    TextStyle saved;
    background_->GetTextStyle(saved);
    background_->SetTextColour(clientColour_, 1.0);
    // Target rectangles exclude their right and bottom edges: a client from 8 to 208 is drawn from
    // 8 to 207.
    background_->DrawRect(c.left, c.top, c.right - 1, c.bottom - 1, 1);
    background_->SetTextStyle(saved);
  }
  background_->Invalidate();
}

void FramePanel::Adopt(GameObject* obj) {
  obj->SetDepth(background_->GetDepth() + kAbove);
  if (IsVisible()) obj->Show();
  obj->Invalidate();
  background_->AddChild(obj, LINK_PART);
}

CanvasObject* FramePanel::GetClientCanvas() {
  if (content_) return content_->GetType() == 3 ? static_cast<CanvasObject*>(content_) : nullptr;
  if (!background_) return nullptr;  // not created yet
  const IntRect& c = target_[kClient];
  CanvasObject* canvas = CreateCanvas(c.Width(), c.Height(), kNoColour);
  // content_ stays null on failure, so a later call tries again.
  if (!canvas) return nullptr;
  canvas->SetTopLayer();
  PlaceOn(canvas, c);
  Adopt(canvas);
  content_ = canvas;
  return canvas;
}

void FramePanel::SetContent(GameObject* obj) {
  // Without this, installing the current content again would destroy the very object being
  // installed.
  if (obj == content_) return;
  if (content_) {
    GameObject* old = content_;
    content_ = nullptr;
    // Unlinked now so that it no longer follows the panel until it goes.
    if (background_) background_->RemoveChild(old->GetId());
    DestroyObject(old, 1);
  }
  if (!obj || !background_) {
    // A null obj leaves the panel without content, and GetClientCanvas may then make a new canvas.
    // Before creation obj is only remembered, and CreateCommon adopts it.
    content_ = obj;
    return;
  }
  Adopt(obj);
  content_ = obj;
}
