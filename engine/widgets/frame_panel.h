#pragma once
// The engine's framed board: a background canvas with a nine-slice frame
// drawn from one frame image, a title line in the frame's top edge, and a
// client area filled with a client image or a plain colour, on which the
// owner places a client canvas or another content object.
//
// The borders are found in the frame image itself: the panel looks for the
// transparent hole in the middle of the frame cell (along the cell's middle
// column and the first transparent row below the top border) and takes the
// four border widths from it. Message boards, request boards and the other
// dialogs derive from this class and replace DrawTitle.
//
// Made in three steps like every widget: constructed, added to its parent,
// then CreateWithClientImage or CreateWithClientColour.
#include <cstdint>
#include <string>

#include "engine/core/canvas_object.h"
#include "engine/core/control.h"
#include "engine/core/game_object.h"
#include "engine/core/image_types.h"

class FramePanel : public Control {
 public:
  // Order of the source and target rectangles. Sources are in frame-image
  // pixels, targets in panel pixels (origin at the panel's top-left); piece
  // kHole is the transparent middle of the frame among the sources and the
  // client area among the targets, kWhole the frame cell or the whole panel.
  enum Piece {
    kWhole = 0,
    kTopLeft,
    kTop,
    kTopRight,
    kLeft,
    kHole,
    kRight,
    kBottomLeft,
    kBottom,
    kBottomRight,
    kPieceCount
  };
  static constexpr int kClient = kHole;
  // Largest client width or height SetSize takes (canvases are at most
  // 65535 pixels a side).
  static constexpr int kMaxClientSide = 65535;

  FramePanel() = default;
  ~FramePanel() override = default;

  // Both take a frame-set reference as SceneObject::FindImage returns it;
  // the cell it names is the frame. The panel must be registered (added to
  // its parent) first.
  virtual void CreateWithClientImage(const ImageInfo& frameRef, const ImageInfo& clientRef, int clientWidth,
                                     int clientHeight);
  // clientColour 0xff00ff leaves the client area transparent.
  virtual void CreateWithClientColour(const ImageInfo& frameRef, uint32_t clientColour, int clientWidth,
                                      int clientHeight);
  // Stores the title and redraws only the title line.
  virtual void SetTitle(const char* text);
  // Takes a new frame; a created panel keeps its outer size, so its client
  // area shrinks or grows by the change in border widths.
  virtual void SetFrameImage(const ImageInfo& frameRef);
  // Lays the pieces out for that client size and repaints. (The object
  // geometry's own SetSize stays reachable for a double pair.)
  using Control::SetSize;
  virtual void SetSize(int clientWidth, int clientHeight);
  virtual void Resize(int clientWidth, int clientHeight) { SetSize(clientWidth, clientHeight); }
  // Draws the title into the title canvas: size 14, weight 400, at (7, 5).
  virtual void DrawTitle();
  // Sizes and repaints everything once both canvases exist.
  virtual void Paint();

  // The client area {left, top, right, bottom} in panel pixels.
  void GetClientRect(IntRect& out) const { out = target_[kClient]; }
  // The client canvas, made on first use over the client area. After
  // SetContent it is the installed object when that is a canvas; an
  // installed object of another kind gives null (see GetContent).
  CanvasObject* GetClientCanvas();
  // Installs obj in the client canvas's place; the previous content object
  // is destroyed (deferred). The caller positions obj; Paint later sizes it
  // to the client area.
  void SetContent(GameObject* obj);

  const std::string& GetTitle() const { return title_; }
  uint32_t GetClientColour() const { return clientColour_; }
  const IntRect& SourceRect(int piece) const { return source_[ClampPiece(piece)]; }
  const IntRect& TargetRect(int piece) const { return target_[ClampPiece(piece)]; }
  int LeftBorder() const { return source_[kHole].left - source_[kWhole].left; }
  int RightBorder() const { return source_[kWhole].right - source_[kHole].right; }
  int TopBorder() const { return source_[kHole].top - source_[kWhole].top; }
  int BottomBorder() const { return source_[kWhole].bottom - source_[kHole].bottom; }
  CanvasObject* Background() const { return background_; }
  CanvasObject* TitleCanvas() const { return titleCanvas_; }
  GameObject* GetContent() const { return content_; }

 private:
  static int ClampPiece(int piece) { return piece >= 0 && piece < kPieceCount ? piece : kWhole; }
  void CreateCommon(const ImageInfo& frameRef, int clientWidth, int clientHeight);
  // Centres obj on a target rectangle of the panel.
  void PlaceOn(GameObject* obj, const IntRect& target) const;
  // Gives a content or title object the size of a target rectangle.
  static void SizeTo(GameObject* obj, const IntRect& target);
  void Adopt(GameObject* obj);

  std::string title_;
  ImageInfo frameImage_{};
  ImageInfo clientImage_{};
  uint32_t clientColour_ = kNoColour;
  CanvasObject* titleCanvas_ = nullptr;
  CanvasObject* background_ = nullptr;
  GameObject* content_ = nullptr;
  IntRect source_[kPieceCount]{};
  IntRect target_[kPieceCount]{};
};

// The ten source pieces of a frame cell, in FramePanel::Piece order, found
// from the transparent hole in its middle. The cell is first clipped to the
// image's frame; an empty or missing cell gives empty pieces (no borders).
void FindFramePieces(const ImageInfo& frameRef, IntRect out[FramePanel::kPieceCount]);
