/*
 * Builds the common shell that derived boards fill. BuildBoard has to succeed first, because it
 * sets depth_, content_ and close_, which the other methods and the derived boards read.
 * MakeButton and PlaceOkCancel then add buttons whose clicks carry the board's own id, so the
 * board's OnEvent decides what they do. CentreOnScreen and Close move and hide the finished board
 * without rebuilding it.
 */
#include "panels/safe_box_board.h"

#include <algorithm>

#include "engine/core/engine_events.h"
#include "engine/widgets/button.h"

namespace {
constexpr const char* kTemplate = "系统信息框模板";
constexpr const char* kClosePicture = "系统信息框_关闭";
constexpr const char* kFace = "宋体";
// The low byte is red: 0x23 is 35, 0x2E is 46, and the third byte, blue, is 0.
constexpr uint32_t kLabelColour = 0x002E23;  // (35, 46, 0)
constexpr uint32_t kMagenta = 0xFF00FF;
}  // namespace

bool SafeBoxBoard::BuildBoard(const char* name, int width, int height, const char* title, double depth,
                              int contentInset, int32_t closeEvent) {
  SetName(name);
  ImageInfo frame, client;
  FindImage(frame, kTemplate, 0);
  FindImage(client, kTemplate, 1);
  // Stops before the frame, the canvas or a button is made, so a caller that gets false must not
  // go on to use them.
  if (!frame.frame) return false;
  depth_ = depth;
  inset_ = contentInset;
  CreateWithClientImage(frame, client, width, height);
  SetDepth(depth);
  SetTitle(title);
  // The client canvas carries the board's texts; boards with an inset draw
  // their content that far inside it.
  content_ = GetClientCanvas();
  if (content_) {
    content_->SetFont(12, 400, kFace);
    content_->SetTextColour(0, 1.0);
    content_->SetTextSpacing(0, 4);
    content_->Show();
    content_->Invalidate();
  }
  ImageInfo closeImage;
  FindImage(closeImage, kClosePicture, 0);
  close_ = new Button();
  // A refused button still belongs to this method and is deleted. close_ goes back to null so that
  // GetCloseButton hands out no dangling pointer, and the board is built without it.
  if (!AddObject(close_)) {
    delete close_;
    close_ = nullptr;
  } else {
    const EventRecord click = MakeEvent(GetId(), closeEvent);
    close_->Create(closeImage, &click, 0, 4);
    close_->SetSound(Button::kSoundHover, "SndTouchButton");
    close_->SetSound(Button::kSoundPress, "SndHitButton");
    // Positions are centres: with the board's right edge at 400 and a button 20 wide, x is 383,
    // which leaves 7 pixels to the edge.
    close_->SetPosition(GetRight() - 7 - close_->GetWidth() / 2, GetTop() + close_->GetHeight() / 2 + 1);
    close_->SetDepth(depth + 0.02);
    AddChild(close_, LINK_PART);
  }
  SetDraggable(1);
  return true;
}

void SafeBoxBoard::DrawTitle() {
  CanvasObject* t = TitleCanvas();
  if (!t) return;
  t->Clear();
  t->SetFont(12, 400, kFace);
  t->DrawText(5, 6, GetTitle().c_str());
  t->Invalidate();
}

double SafeBoxBoard::ClientX() const {
  IntRect r;
  GetClientRect(r);
  return GetLeft() + r.left;
}

double SafeBoxBoard::ClientY() const {
  IntRect r;
  GetClientRect(r);
  return GetTop() + r.top;
}

Button* SafeBoxBoard::MakeButton(const char* picture, const char* label, int32_t eventId, double x, double y,
                                 int labelSize, int w, int h) {
  auto* b = new Button();
  if (!AddObject(b)) {
    delete b;
    return nullptr;
  }
  ImageInfo image;
  FindImage(image, picture, 0);
  const EventRecord click = MakeEvent(GetId(), eventId);
  b->Create(image, &click, 0, 4);
  // The default 0 by 0 keeps the size that Create gave the button.
  if (w > 0 && h > 0) b->SetSize(w, h);
  b->SetSound(Button::kSoundHover, "SndTouchButton");
  b->SetSound(Button::kSoundPress, "SndHitButton");
  if (label && *label) {
    if (CanvasObject* c = b->GetLabelCanvas()) c->SetFont(labelSize, 400, kFace);
    b->DrawLabel(label, kLabelColour, labelSize);
  }
  b->SetPosition(ClientX() + x, ClientY() + y);
  b->SetDepth(depth_ + 0.02);
  AddChild(b, LINK_PART);
  return b;
}

void SafeBoxBoard::PlaceOkCancel(int32_t okEvent, int32_t cancelEvent) {
  IntRect r;
  GetClientRect(r);
  const double y = r.Height() * 7.0 / 8.0 - 2;
  ImageInfo image;
  FindImage(image, "系统通知框_按钮", 0);
  // With a client width of 260 and 72 wide buttons the centres are 82 and 178, so the facing edges
  // lie at 118 and 142.
  const double w = image.frame ? image.width : 72;
  const double cx = r.Width() / 2.0;
  ok_ = MakeButton("系统通知框_按钮", "确定", okEvent, cx - 12 - w / 2, y);
  cancel_ = MakeButton("系统通知框_按钮", "取消", cancelEvent, cx + 12 + w / 2, y);
}

void SafeBoxBoard::CentreOnScreen() {
  // MoveBy takes a distance, so an already centred board moves by 0.
  MoveBy(GetScreenWidth() / 2.0 - GetX(), GetScreenHeight() / 2.0 - GetY());
  Invalidate();
}

void SafeBoxBoard::Close() {
  Hide();
  Invalidate();
}
