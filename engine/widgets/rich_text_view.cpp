// The rich-text view: construction, the node list and its line layout,
// deleting and re-laying out, trimming old lines, scrolling, scroll bars and
// repainting. The markup parser lives in rich_text_markup.cpp, input,
// selection, the caret and links in rich_text_interaction.cpp.
#include "engine/widgets/rich_text_view.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/core/canvas_object.h"
#include "engine/core/engine_events.h"
#include "engine/core/engine_log.h"
#include "engine/widgets/button.h"
#include "engine/widgets/inline_object.h"
#include "engine/widgets/scroll_bar.h"
#include "platform/text.h"
#include "platform/text.h"

namespace {

constexpr uint32_t kTextCanvasLink = 0x1980a3;
constexpr uint32_t kSelectionLink = 0x19c0a2;
constexpr uint32_t kScrollBarLink = 0x190a3;
constexpr uint32_t kObjectLink = 0x1980a3;
constexpr uint32_t kTextKey = 0xff00ff;
constexpr uint32_t kBackgroundKey = 0xffffff;
constexpr uint32_t kSelectionColour = 0x7ca781;
// A cache row too far away to be near a real scroll position. Repaint uses its cache only if this
// row is less than a text height from scrollY_, so storing it turns the cache off for the next
// drawing.
constexpr int kFarRow = 0xf000000;
constexpr int kDefaultFontVar = 5;
// Bounds that keep the layout arithmetic far from overflowing.
constexpr int kMaxLineGap = 10000;
constexpr int kMaxLineAdvance = 1 << 20;
// Keeps a character's width and height within the 16-bit fields of a node.
constexpr int kMaxGlyphSize = 0x7fff;

bool Hidden(const TextNode* n) { return (n->flags & TN_HIDDEN) != 0; }

// The size a node takes for obj: an inline object's integer size, else the
// object's own.
void ObjectSize(GameObject* obj, int& w, int& h) {
  if (auto* inl = dynamic_cast<InlineObject*>(obj)) {
    w = inl->GetWidthInt();
    h = inl->GetHeightInt();
  } else {
    w = static_cast<int>(obj->GetWidth());
    h = static_cast<int>(obj->GetHeight());
  }
}

// Clips obj to the text rectangle.
void ClipObject(GameObject* obj, const IntRect& r) {
  if (auto* inl = dynamic_cast<InlineObject*>(obj))
    inl->SetClip(r);
  else
    obj->SetClipRect(r.left, r.top, r.right, r.bottom);
}

}  // namespace

RichTextView::RichTextView() = default;

RichTextView::~RichTextView() { DestroyOwnedObjects(); }

// Walks the node lists, so it must run while the nodes still exist; it does not free them. The
// maps keyed by node are emptied here because their keys mean nothing once the pool is reset.
void RichTextView::DestroyOwnedObjects() {
  // Objects that are not on the text canvas are not its children: they go
  // through the deferred destroy, found by id (a gone one is skipped).
  for (TextNode* list : {head_, pendingHead_})
    for (TextNode* n = list; n; n = n->next)
      if (n->flags & TN_OBJECT)
        if (GameObject* obj = FindObject(static_cast<int32_t>(n->code))) DestroyObject(obj, 1);
  for (const auto& [node, id] : links_)
    if (GameObject* link = FindObject(id)) DestroyObject(link, 1);
  links_.clear();
  onShow_.clear();
  shownOnShow_.clear();
}

// ---------------------------------------------------------------- creation

void RichTextView::Create(int width, int height, uint32_t flags, int extra) {
  totalWidth_ = width;
  totalHeight_ = height;
  // The qualified call sets only the object's own size. The view's SetSize needs the text canvas,
  // which does not exist yet.
  GameObject::SetSize(width, height);
  background_ = CreateCanvas(width, height, kBackgroundKey);
  textCanvas_ = CreateCanvas(width, height, kTextKey);
  if (background_) {
    background_->SetPosition(GameObject::GetX(), GameObject::GetY());
    SetBody(background_, kWidgetLinkFlags);
  }
  if (background_ && textCanvas_) {
    textCanvas_->SetPosition(background_->GetX(), background_->GetY());
    textCanvas_->SetDepth(background_->GetDepth() + 0.01);
    background_->AddChild(textCanvas_, kTextCanvasLink);
  }
  extra_ = extra;
  // The flags come before the size because they create the highlight canvas and the scroll bars
  // that SetSize then fits to the view.
  SetViewFlags(flags);
  SetSize(width, height);
  AddFace("宋体");
  AddFace("黑体");
  AddFace("幼圆");
  const int defaultSize = GetIntVar(kDefaultFontVar);
  style_.fontSize = defaultSize > 0 ? defaultSize : 12;
  Clear();
}

// May be called again on a living view: the highlight canvas and the bar in use are created only
// if absent. Taking RTF_SCROLL_BARS away destroys both bars and clears their pointers and shown
// marks, on which the geometry functions rely.
void RichTextView::SetViewFlags(uint32_t flags) {
  flags_ = flags;
  InvalidateCache();
  SetFocusable(1);
  RegisterInputHandlers();
  if (flags_ & RTF_SELECTABLE) {
    SetSelectable(1);
    if (!selection_ && textCanvas_) {
      selection_ = CreateCanvas(10, 10, kTextKey);
      if (selection_) {
        selection_->SetPosition(textCanvas_->GetX(), textCanvas_->GetY());
        selection_->SetDepth(textCanvas_->GetDepth() + 0.01);
        selection_->SetTextColour(kSelectionColour, 1.0);
        selection_->AddFlags(OBJ_INVERT_DEST);
        selection_->Hide();
        textCanvas_->AddChild(selection_, kSelectionLink);
      }
    }
    // Only a selectable view gets a caret; RTF_CARET without RTF_SELECTABLE creates none.
    if (flags_ & RTF_CARET) CreateCaret();
  }
  if (flags_ & RTF_SCROLL_BARS) {
    CreateScrollBars();
    UpdateScrollBars();
  } else {
    if (vBar_) DestroyObject(vBar_, 1);
    if (hBar_) DestroyObject(hBar_, 1);
    vBar_ = hBar_ = nullptr;
    vBarShown_ = hBarShown_ = false;
  }
  if (flags_ & RTF_DECORATION) DecorationHook();
}

void RichTextView::EnableLinks(int on) {
  if (on)
    flags_ |= RTF_LINKS;
  else
    flags_ &= ~RTF_LINKS;
}

void RichTextView::SetTextOffset(int x, int y) {
  textOffsetX_ = x;
  textOffsetY_ = y;
  // SetSize expects the area with the bar included and takes the bar off again, so the full size
  // is passed, not the text size.
  SetSize(FullAreaWidth(), FullAreaHeight());
}

void RichTextView::SetFontSize(int n) { style_.fontSize = std::clamp(n, 1, std::max(1, maxFontSize_)); }

void RichTextView::SetLineSpacing(int n) {
  // A negative value stands for a fixed gap in pixels, one from 0 up for a fraction of the line
  // height. Only the size of n matters: 4 and -4 both store -4, a gap of 4 pixels. Going through
  // double keeps abs defined for the smallest int.
  lineSpacing_ = -std::min(std::abs(static_cast<double>(n)), static_cast<double>(kMaxLineGap));
}

// Names beyond kMaxFaces are ignored. The cut falls on a character boundary, so a double-byte
// character is not left in half.
void RichTextView::AddFace(const char* faceName) {
  if (!faceName || faceCount_ >= kMaxFaces) return;
  std::string_view name(faceName);
  name = name.substr(0, plat::GbkCutLength(name, kFaceLength));
  std::memset(faces_[faceCount_], 0, sizeof faces_[faceCount_]);
  std::memcpy(faces_[faceCount_], name.data(), name.size());
  ++faceCount_;
}

const char* RichTextView::GetFace(int index) const {
  return index >= 0 && index < faceCount_ ? faces_[index] : nullptr;
}

// Nodes keep the returned pointer, which points into faces_, so a slot must not be rewritten while
// nodes use it. Null comes back for an empty name and when the table is full.
const char* RichTextView::FindOrAddFace(const char* name) {
  if (!name || !*name) return nullptr;
  std::string_view wanted = std::string_view(name).substr(0, kFaceLength);
  for (int i = 0; i < faceCount_; ++i)
    if (wanted == faces_[i]) return faces_[i];
  if (faceCount_ >= kMaxFaces) return nullptr;
  AddFace(name);
  return faces_[faceCount_ - 1];
}

double RichTextView::GetTextDepth() const { return textCanvas_ ? textCanvas_->GetDepth() + 0.01 : 0.01; }

// ---------------------------------------------------------------- background

void RichTextView::PaintBackground() {
  if (!background_) return;
  background_->Clear();
  if ((flags_ & RTF_BACKGROUND_IMAGE) && !backgroundImage_.empty()) {
    ImageInfo info;
    FindImage(info, backgroundImage_.c_str(), 0);
    if (info.frame) DrawBackgroundImage(info);
  }
  background_->Invalidate();
}

void RichTextView::DrawBackgroundImage(const ImageInfo& frameSetRef) {
  if (!background_) return;
  const int w = background_->PixelWidth(), h = background_->PixelHeight();
  background_->DrawImage(frameSetRef, w / 2, h / 2, w, h, 0.0, 1.0);
}

void RichTextView::ResizeBackground(int width, int height) {
  if (!background_ || width < 1 || height < 1) return;
  background_->ResizeImage(width, height);
  background_->GameObject::SetSize(width, height);
  PaintBackground();
}

void RichTextView::SetBackgroundColour(uint32_t colour) {
  // Colour and picture exclude each other: setting one clears the other's flag, and
  // PaintBackground draws a picture only while its flag is set.
  flags_ = (flags_ | RTF_BACKGROUND_COLOUR) & ~RTF_BACKGROUND_IMAGE;
  backgroundColour_ = colour;
  if (background_) background_->SetColourKey(colour);
  PaintBackground();
}

void RichTextView::SetBackgroundImage(const char* pictureName) {
  if (background_) background_->SetColourKey(kTextKey);
  flags_ = (flags_ | RTF_BACKGROUND_IMAGE) & ~RTF_BACKGROUND_COLOUR;
  backgroundImage_ = pictureName ? pictureName : "";
  PaintBackground();
}

// ---------------------------------------------------------------- geometry

int RichTextView::FullAreaWidth() const {
  // The text width plus a vertical bar that is showing, in other words the width that makes
  // SetSize arrive at the present text width again. A text of 180 beside a bar of 20 gives 200.
  return textWidth_ + ((vBar_ && vBarShown_ && !(flags_ & RTF_SINGLE_LINE)) ? static_cast<int>(vBar_->GetWidth()) : 0);
}

int RichTextView::FullAreaHeight() const {
  return textHeight_ + ((hBar_ && hBarShown_ && (flags_ & RTF_SINGLE_LINE)) ? static_cast<int>(hBar_->GetHeight()) : 0);
}

// The canvas position is its centre. Halves are rounded up so that an odd size is still covered: a
// width of 101 gives 51 on each side.
IntRect RichTextView::GetTextRect() const {
  if (!textCanvas_) return IntRect{};
  const int cx = static_cast<int>(textCanvas_->GetX()), cy = static_cast<int>(textCanvas_->GetY());
  const int hw = (textWidth_ + 1) / 2, hh = (textHeight_ + 1) / 2;
  return IntRect{cx - hw, cy - hh, cx + hw, cy + hh};
}

// Screen to layout coordinates. With the text's top at 50 and scrollY_ at 300, a point at y 70
// becomes 320, which can be compared directly with a node's y and lineTop.
void RichTextView::ToContentPoint(IntPoint& point) const {
  const IntRect r = GetTextRect();
  point.x = point.x - r.left + scrollX_;
  point.y = point.y - r.top + scrollY_;
}

void RichTextView::UpdateClip() {
  if (!textCanvas_) return;
  const IntRect r = GetTextRect();
  textCanvas_->SetClipRect(r.left, r.top, r.right, r.bottom);
  if (caret_) caret_->SetClipRect(r.left, r.top, r.right, r.bottom);
  // Only objects placed by the last drawing need the new rectangle now; PlaceObject clips the
  // others when they come into view.
  for (int32_t id : placed_)
    if (auto* obj = dynamic_cast<InlineObject*>(FindObject(id))) obj->SetClip(r);
}

void RichTextView::SetPosition(double x, double y) {
  Control::SetPosition(x, y);
  UpdateClip();
}

void RichTextView::MoveBy(double dx, double dy) {
  Control::MoveBy(dx, dy);
  UpdateClip();
}

void RichTextView::Scale(double sx, double sy) {
  Control::Scale(sx, sy);
  SetSize(static_cast<int>(FullAreaWidth() * sx), static_cast<int>(FullAreaHeight() * sy));
}

void RichTextView::Show() {
  Control::Show();
  // The highlight stays hidden while nothing is selected, whatever Control::Show did to it.
  if (selection_ && !selStart_) selection_->Hide();
}

void RichTextView::SetDraggable(int on) {
  if (!background_) return;
  // The old handler goes first, so switching dragging on twice does not leave two of them.
  background_->RemoveHandlers(EV_DRAG);
  if (on) background_->AddHandler(EV_DRAG, GetId(), EV_DRAG_MOVE);
}

// Takes the whole area including a visible bar, and ignores sizes below 1 or a missing text
// canvas. It splits the area between text and bar, lets inline objects adapt, lays the text out
// again and redraws without the cache.
void RichTextView::SetSize(int width, int height) {
  if (width <= 0 || height <= 0 || !textCanvas_) return;
  const bool single = (flags_ & RTF_SINGLE_LINE) != 0;
  double cx = GetX() + textOffsetX_, cy = GetY() + textOffsetY_;
  if ((flags_ & RTF_SCROLL_BARS) && !single && vBar_ && vBarShown_) {
    const int bw = static_cast<int>(vBar_->GetWidth());
    textWidth_ = std::max(1, width - bw);
    textHeight_ = height;
    // The text gives up room on the right, so its centre moves left by half the bar: a width of
    // 200 with a bar of 20 leaves 180 for text, centred 10 further left.
    cx -= bw / 2.0;
  } else if ((flags_ & RTF_SCROLL_BARS) && single && hBar_ && hBarShown_) {
    const int bh = static_cast<int>(hBar_->GetHeight());
    textWidth_ = width;
    textHeight_ = std::max(1, height - bh);
    cy -= bh / 2.0;
  } else {
    textWidth_ = width;
    textHeight_ = height;
  }
  textCanvas_->SetPosition(cx, cy);
  textCanvas_->GameObject::SetSize(textWidth_, textHeight_);
  if (selection_) {
    selection_->SetPosition(cx, cy);
    selection_->GameObject::SetSize(textWidth_, textHeight_);
  }
  // The shown scroll bar beside the text area and the canvases' pixels
  // take the new size now, or (drawing held) at the next drawing.
  barPlaced_ = false;
  canvasesSized_ = false;
  if (drawHolds_ == 0) {
    PlaceScrollBar();
    SizeCanvases();
  }
  // Objects may answer the resize event with a new size, and the layout below works with the sizes
  // stored in the nodes, so this has to come first.
  ResizeObjects();
  UpdateClip();
  InvalidateCache();
  if (head_) {
    // The node at the top of the view is remembered across the new layout, so the reader keeps the
    // same text in front of them although its y changes with the wrapping.
    TextNode* firstShown = NodeAtOrBelow(scrollY_);
    const int oldLineTop = firstShown ? firstShown->lineTop : origin_;
    Relayout();
    scrollY_ = firstShown ? firstShown->lineTop : oldLineTop;
    if (!single) contentWidth_ = textWidth_;
    TrimLines();
    ClampScroll();
    EnsureVisible();
  } else {
    contentWidth_ = contentHeight_ = 0;
    scrollY_ = origin_;
  }
  UpdateClip();
  Repaint(0);
}

void RichTextView::PlaceScrollBar() {
  barPlaced_ = true;
  const bool single = (flags_ & RTF_SINGLE_LINE) != 0;
  ScrollBar* bar = single ? hBar_ : vBar_;
  if (!bar || !(flags_ & RTF_SCROLL_BARS) || !(single ? hBarShown_ : vBarShown_)) return;
  const double cx = GetX() + textOffsetX_, cy = GetY() + textOffsetY_;
  if (single) {
    const int bh = static_cast<int>(bar->GetHeight());
    bar->SetSize(static_cast<double>(textWidth_), static_cast<double>(bh));
    bar->SetPosition(cx, cy - bh / 2.0 + textHeight_ / 2.0 + bh / 2.0);
  } else {
    const int bw = static_cast<int>(bar->GetWidth());
    bar->SetSize(static_cast<double>(bw), static_cast<double>(textHeight_));
    // The bar's centre lies half a bar beyond the text's right edge. For a view centred at 100
    // with 180 of text and a bar of 20, the text centre is 90, its edge 180 and the bar's centre
    // 190.
    bar->SetPosition(cx - bw / 2.0 + textWidth_ / 2.0 + bw / 2.0, cy);
  }
}

// While drawing is held nothing is shown or hidden; Repaint calls this again later with the shown
// marks as they are then, so several changes in between cost one.
void RichTextView::ShowScrollBar(ScrollBar* bar, bool shown) {
  if (drawHolds_ > 0) {
    barShowOwed_ = true;
    drawOwed_ = true;
    return;
  }
  if (!bar) return;
  if (shown) {
    bar->SetDepth((background_ ? background_->GetDepth() : 0.0) + 0.2);
    bar->Show();
  } else {
    bar->Hide();
  }
  bar->Invalidate();
}

void RichTextView::SizeCanvases() {
  if (canvasesSized_ || !textCanvas_) return;
  canvasesSized_ = true;
  // Whatever the canvases showed is cleared: resampling it would be wasted.
  for (CanvasObject* canvas : {textCanvas_, selection_}) {
    if (!canvas) continue;
    if (canvas->PixelWidth() != textWidth_ || canvas->PixelHeight() != textHeight_)
      canvas->ResizeImage(textWidth_, textHeight_);
    canvas->Clear();
    canvas->Invalidate();
  }
  // One entry for each canvas pixel. Repaint compares this size with the canvas before it copies,
  // and DrawNode uses the canvas width as the row length. The casts come before the product so
  // that it is not computed in int.
  cache_.assign(static_cast<size_t>(textWidth_) * static_cast<size_t>(textHeight_), 0u);
}

// Sends each living inline object the new text size, then reads its size back into the node.
// Positions are not touched; the caller lays the text out afterwards.
void RichTextView::ResizeObjects() {
  ResetNodeSearch();
  for (TextNode* n = head_; n; n = n->next) {
    if (!(n->flags & TN_OBJECT)) continue;
    GameObject* obj = FindObject(static_cast<int32_t>(n->code));
    if (!obj) continue;
    SendEvent(MakeEvent(obj->GetId(), kViewResizeEvent, textWidth_, textHeight_));
    TakeObjectSize(n, obj);
  }
}

void RichTextView::TakeObjectSize(TextNode* node, GameObject* obj) {
  int w, h;
  ObjectSize(obj, w, h);
  // The fields have 16 bits. Without the clamp a width of 65536 would be stored as 0.
  node->width = static_cast<uint16_t>(std::clamp(w, 0, 0xffff));
  node->height = static_cast<uint16_t>(std::clamp(h, 0, 0xffff));
}

void RichTextView::SetMaxLines(int n) {
  maxLines_ = n;
  TrimLines();
  ScheduleRepaint();
}

// ---------------------------------------------------------------- nodes

TextNode* RichTextView::NewNode() {
  auto* n = static_cast<TextNode*>(pool_.Alloc(sizeof(TextNode)));
  if (!n) return nullptr;
  *n = TextNode{};
  return n;
}

// Pending nodes are not yet in the list from head_ and have no position. LayoutPending or
// DropPending takes them from here.
void RichTextView::AppendPending(TextNode* node) {
  node->next = nullptr;
  if (pendingTail_)
    pendingTail_->next = node;
  else
    pendingHead_ = node;
  pendingTail_ = node;
  ++pendingCount_;
}

// Turns the first character of text into a pending node in the current style and returns the bytes
// it used.
int RichTextView::AddChar(std::string_view text) {
  if (text.empty()) return 0;
  const auto lead = static_cast<unsigned char>(text[0]);
  TextNode* n = NewNode();
  // Without a node the whole text is reported as used, so the caller's loop ends instead of
  // failing once for each remaining byte.
  if (!n) return static_cast<int>(text.size());
  const int size = std::clamp(style_.fontSize, 1, kMaxGlyphSize);
  int taken = 1;
  if (!plat::IsGbkLead(lead) || text.size() < 2 || text[1] == '\0') {
    // A lead byte with nothing after it is shown as a single byte.
    n->width = static_cast<uint16_t>(size / 2);
    n->height = static_cast<uint16_t>(size);
    n->spacing = charSpacing_;
    n->flags = style_.flags | TN_SINGLE_BYTE;
    // A line break is a node with a size of its own, so an empty line gets the height of the
    // current font.
    if (lead == '\n') n->flags |= TN_LINE_BREAK;
    n->code = lead;
  } else {
    n->width = n->height = static_cast<uint16_t>(size);
    // A double-byte character is as wide as two single-byte ones and gets twice the spacing, so
    // both kinds stay in step.
    n->spacing = 2 * charSpacing_;
    n->flags = style_.flags | TN_DOUBLE_BYTE;
    // The lead byte is the low one: C4 E3 is stored as 0xE3C4. DrawNode unpacks the bytes in the
    // same order.
    n->code = lead | (static_cast<uint32_t>(static_cast<unsigned char>(text[1])) << 8);
    taken = 2;
  }
  n->colour = style_.colour;
  n->face = FindOrAddFace(style_.face);
  AppendPending(n);
  return taken;
}

// Adds text without reading markup, so a "<" or "#" in a link's shown text stays an ordinary
// character. It ends at a zero byte and skips carriage returns.
void RichTextView::AddChars(std::string_view text) {
  size_t pos = 0;
  while (pos < text.size() && text[pos] != '\0') {
    if (text[pos] == '\r') {
      ++pos;
      continue;
    }
    const int taken = AddChar(text.substr(pos));
    pos += taken > 0 ? static_cast<size_t>(taken) : 1;
  }
}

TextNode* RichTextView::MakeObjectNode(GameObject* obj, uint32_t extraFlags) {
  if (!obj) return nullptr;
  if (GetFlags() & OBJ_TOP_LAYER) obj->SetTopLayer();
  ClipObject(obj, GetTextRect());
  obj->SetDepth(GetTextDepth());
  obj->Invalidate();
  TextNode* n = NewNode();
  if (!n) return nullptr;
  n->flags = TN_OBJECT | extraFlags;
  ++lineObjects_;
  TakeObjectSize(n, obj);
  // The node holds the object's id, not a pointer. An object destroyed elsewhere is then simply
  // not found, and drawing skips it.
  n->code = static_cast<uint32_t>(obj->GetId());
  n->spacing = 2 * charSpacing_;
  n->colour = style_.colour;
  AppendPending(n);
  return n;
}

// Makes only a node of the right size; the animation object is created when the node is first
// drawn and destroyed again once a repaint does not draw it. A long text therefore has live
// objects only for what is in view. A code of 0 means there is no object at present.
TextNode* RichTextView::MakeAnimationOnShow(const std::string& picture, const std::string& altText) {
  ImageInfo info;
  FindImage(info, picture.c_str(), 0);
  if (!info.frame) return nullptr;
  TextNode* n = NewNode();
  if (!n) return nullptr;
  n->flags = TN_OBJECT | TN_ON_SHOW;
  ++lineObjects_;
  // The size its object takes: the frames' own.
  n->width = static_cast<uint16_t>(std::clamp(info.width, 0, 0xffff));
  n->height = static_cast<uint16_t>(std::clamp(info.height, 0, 0xffff));
  n->code = 0;
  n->spacing = 2 * charSpacing_;
  n->colour = style_.colour;
  onShow_[n] = OnShowAnimation{picture, altText};
  AppendPending(n);
  return n;
}

GameObject* RichTextView::MakeOnShowObject(TextNode* node) {
  // An object from an earlier drawing is used again. If its id no longer finds anything, the code
  // goes back to 0 and a new object is made from the names kept in onShow_.
  if (node->code != 0)
    if (GameObject* obj = FindObject(static_cast<int32_t>(node->code))) return obj;
  node->code = 0;
  const auto it = onShow_.find(node);
  if (it == onShow_.end()) return nullptr;
  auto* obj = new InlineObject();
  if (!AddObject(obj) && !obj->IsAttached()) {
    delete obj;
    return nullptr;
  }
  obj->SetAnimation(it->second.picture.c_str(), 0, 0);
  obj->SetAltText(it->second.altText);
  if (GetFlags() & OBJ_TOP_LAYER) obj->SetTopLayer();
  obj->SetDepth(GetTextDepth());
  node->code = static_cast<uint32_t>(obj->GetId());
  // DropUnshownObjects goes through this list after a drawing to find objects that are no longer
  // needed.
  shownOnShow_.push_back(node);
  return obj;
}

void RichTextView::DropOnShowObject(TextNode* node) {
  if (node->code == 0) return;
  const auto id = static_cast<int32_t>(node->code);
  node->code = 0;
  placed_.erase(std::remove(placed_.begin(), placed_.end(), id), placed_.end());
  if (textCanvas_) textCanvas_->RemoveChild(id);
  if (GameObject* obj = FindObject(id)) DestroyObject(obj, 1);
}

// PlaceObject marks the nodes it drew; here the mark is cleared for the next round, and unmarked
// nodes lose their object. The list is packed in place: of a, b and c with b not drawn, a and c
// remain in order.
void RichTextView::DropUnshownObjects() {
  size_t kept = 0;
  for (TextNode* n : shownOnShow_) {
    if (n->flags & TN_SHOWN_NOW) {
      n->flags &= ~TN_SHOWN_NOW;
      shownOnShow_[kept++] = n;
    } else {
      DropOnShowObject(n);
    }
  }
  shownOnShow_.resize(kept);
}

void RichTextView::AppendObject(GameObject* obj) {
  if (!obj) return;
  int w, h;
  ObjectSize(obj, w, h);
  // An object larger than the text area is told that area first, so that it can shrink before its
  // size goes into the node.
  if (w > textWidth_ || h > textHeight_) SendEvent(MakeEvent(obj->GetId(), kViewResizeEvent, textWidth_, textHeight_));
  if (selStart_ && (flags_ & RTF_CARET)) {
    DeleteSelection();
  } else if (!(flags_ & RTF_CARET)) {
    caretNode_ = nullptr;
  }
  DropPending();
  MakeObjectNode(obj, 0);
  LayoutPending();
  EnsureVisible();
  ScheduleRepaint();
}

// Takes over the block. It can be freed right after AppendText, because the characters have been
// turned into nodes by then.
int RichTextView::AppendTextAndFree(char* heapText) {
  if (!heapText) return 0;
  const int r = AppendText(heapText);
  FreeEventBlock(reinterpret_cast<intptr_t>(heapText));
  return r;
}

int RichTextView::AppendText(std::string_view markup) {
  if (!LayoutText(markup)) return 0;
  ScheduleRepaint();
  return 1;
}

// Appends or inserts the markup without drawing it. It returns 0 for empty text, which includes
// text that begins with a zero byte. In a view with a caret the text replaces the selection;
// otherwise the caret node is dropped so that the text goes to the end.
int RichTextView::LayoutText(std::string_view markup) {
  const size_t end = markup.find('\0');
  if (end != std::string_view::npos) markup = markup.substr(0, end);
  if (markup.empty()) return 0;
  // What the steps below ask to be drawn is owed, not drawn.
  HoldDrawing();
  if (selStart_) {
    if (flags_ & RTF_CARET) {
      DeleteForward();
      ClearSelection();
    } else {
      caretNode_ = nullptr;
    }
  } else if (!(flags_ & RTF_CARET)) {
    caretNode_ = nullptr;
  }
  ParseMarkup(markup);
  EnsureVisible();
  // The hold is taken off by hand because ReleaseDrawing would repaint at once. The drawing stays
  // owed to the caller: AppendText schedules it, and an outer hold performs it on release.
  --drawHolds_;
  drawOwed_ = true;  // the new text
  return 1;
}

void RichTextView::ReleaseDrawing() {
  // Only the release of the outermost hold draws, once for everything owed. A release without a
  // hold does nothing.
  if (drawHolds_ == 0 || --drawHolds_ > 0 || !drawOwed_) return;
  Repaint(1);
}

void RichTextView::DropPending() {
  for (TextNode* n = pendingHead_; n;) {
    // FreeNode gives the memory back to the pool, so the next pointer is read before it.
    TextNode* next = n->next;
    FreeNode(n);
    n = next;
  }
  pendingHead_ = pendingTail_ = nullptr;
  pendingCount_ = 0;
}

// ---------------------------------------------------------------- layout

TextNode* RichTextView::Visible(TextNode* node) {
  while (node && Hidden(node)) node = node->next;
  return node;
}

TextNode* RichTextView::LastShown() const {
  if (!last_ || !Hidden(last_)) return last_;
  // One walk instead of stepping back node by node.
  TextNode* shown = nullptr;
  for (TextNode* n = head_; n && n != last_; n = n->next)
    if (!Hidden(n)) shown = n;
  return shown;
}

int RichTextView::LineAdvance(int lineHeight) const {
  const double advance = lineSpacing_ >= 0 ? (1.0 + lineSpacing_) * lineHeight : lineHeight - lineSpacing_;
  return static_cast<int>(std::clamp(advance, 0.0, static_cast<double>(kMaxLineAdvance)));
}

int RichTextView::LineGap(int lineHeight) const {
  const double gap = lineSpacing_ >= 0 ? lineHeight * lineSpacing_ : -lineSpacing_;
  return static_cast<int>(std::clamp(gap, 0.0, static_cast<double>(kMaxLineAdvance)));
}

int RichTextView::LineHeightOf(const TextNode* node) const {
  // Shown nodes of a wrapped line all stand on its bottom edge, so one of them is enough to tell
  // the height of the whole line.
  return node ? std::max(0, node->Bottom() - node->lineTop) : 0;
}

// Moves the pending nodes into the list. With a caret inside the text they go in before the caret
// node; otherwise they are appended, and only the new nodes need laying out.
void RichTextView::LayoutPending() {
  if (!pendingHead_) return;
  TextNode* chain = pendingHead_;
  pendingTail_->next = nullptr;
  pendingHead_ = pendingTail_ = nullptr;
  pendingCount_ = 0;
  if ((flags_ & RTF_CARET) && caretNode_ && head_ && OwnsNode(caretNode_)) {
    // Insertion before the caret node: the rest is laid out again after it.
    TextNode* caret = caretNode_;
    // CutAt puts the cursor back to where the text before the caret ends, so the new chain
    // continues there and the cut-off rest follows it. No node is freed on the way.
    CutAt(caret);
    Relink(chain);
    Relink(caret);
    caretNode_ = caret;
    RecountLines();
    InvalidateCache();
    return;
  }
  caretNode_ = (flags_ & RTF_CARET) ? caretNode_ : nullptr;
  Relink(chain);
  TrimLines();
}

// Positions up to count nodes from first, starting at the cursor, and returns the cursor behind
// them. The nodes must already be linked behind the earlier ones, because a line that grows taller
// is placed again from its first node. lineCount_ counts closed lines; an open last line is not in
// it.
IntPoint RichTextView::LayoutNodes(int cursorX, int cursorY, TextNode* first, int count) {
  if (flags_ & RTF_SINGLE_LINE) {
    int rx = cursorX;
    TextNode* prev = nullptr;
    TextNode* n = first;
    for (int i = 0; i < count && n; ++i, n = n->next) {
      if (Hidden(n)) {
        n->x = prev ? prev->x : rx;
        n->y = prev ? prev->y : 0;
        n->lineTop = cursorY;
        continue;
      }
      n->x = rx;
      rx += n->Advance();
      // Glyphs stand one pixel above the bottom edge: a height of 16 in a text area of 20 gives y
      // = 3.
      n->y = std::max(0, textHeight_ - n->height - 1);
      n->lineTop = cursorY;
      prev = n;
    }
    contentWidth_ = std::max(contentWidth_, rx);
    lastLineHeight_ = textHeight_;
    return IntPoint{rx, cursorY};
  }

  const int W = textWidth_;
  int lineH = lastLineHeight_;
  const int earlierH = lastLineHeight_;
  // mx measures the line including nodes still waiting, while px is where the next node is placed.
  // They differ while a run is open, because a node's y is known only when the tallest node of its
  // line is.
  int mx = cursorX, px = cursorX, y = cursorY;
  bool continuing = cursorX != 0;  // the first run continues a line laid out earlier
  TextNode* runStart = first;

  // Places the run [runStart, upTo] on the line at y.
  auto placeRun = [&](TextNode* upTo) {
    if (continuing && px != 0 && lineH > earlierH) {
      // The line grew taller: its earlier part is placed again too.
      for (TextNode* m = Visible(head_); m && m != runStart; m = Visible(m->next)) {
        if (m->lineTop == y) {
          runStart = m;
          break;
        }
      }
      px = 0;
      ResetNodeSearch();
      // The line is drawn again: nothing from it on comes from the cache.
      if (y < cacheLimit_.y || (y == cacheLimit_.y && cacheLimit_.x >= 0)) cacheLimit_ = IntPoint{-1, y};
    }
    continuing = false;
    TextNode* prev = nullptr;
    for (TextNode* m = runStart; m; m = m->next) {
      if (Hidden(m)) {
        // A hidden node takes no room but still gets the place of the node before it, so its
        // position is never left over from an old layout.
        m->x = prev ? prev->x : px;
        m->y = prev ? prev->y : y;
        m->lineTop = y;
      } else {
        m->x = px;
        px += m->Advance();
        m->lineTop = y;
        m->y = y + lineH - m->height;
        prev = m;
      }
      if (m == upTo) break;
    }
  };

  TextNode* n = first;
  TextNode* lastSeen = nullptr;
  bool open = false;  // a run is waiting to be placed
  for (int i = 0; i < count && n; ++i, n = n->next) {
    lastSeen = n;
    if (Hidden(n)) {
      if (!open) {
        runStart = n;
        open = true;
      }
      continue;
    }
    const int w = n->Advance();
    // Without the test for mx > 0 a node wider than the text would be pushed on from an empty line
    // for no gain; as it is, such a node gets a line to itself.
    if (mx > 0 && mx + w > W) {
      // The line laid out so far (earlier or in this call) is closed.
      ++lineCount_;
      y += LineAdvance(lineH);
      mx = px = 0;
      lineH = 0;
      continuing = false;
      if (!open) runStart = n;
    }
    if (!open) {
      runStart = n;
      open = true;
    }
    mx += w;
    lineH = std::max(lineH, static_cast<int>(n->height));
    // The break node belongs to the line it ends and counts for its height.
    bool ends = (n->flags & TN_LINE_BREAK) != 0;
    if (!ends) {
      // The next visible node of this call would not fit.
      TextNode* next = n->next;
      int j = i + 1;
      while (next && j < count && Hidden(next)) {
        next = next->next;
        ++j;
      }
      // Looking ahead closes the line as soon as it is full. With a width of 100 and nodes of 40,
      // the second node brings mx to 80, the third would need 120, so the line is placed and
      // closed after two.
      if (next && j < count && mx + next->Advance() > W) ends = true;
    }
    if (ends) {
      placeRun(n);
      ++lineCount_;
      y += LineAdvance(lineH);
      mx = px = 0;
      lineH = 0;
      open = false;
    }
  }
  // The last line is placed but stays open. The returned x and lastLineHeight_ let the next append
  // go on in it.
  if (open && lastSeen) placeRun(lastSeen);
  contentWidth_ = std::max(contentWidth_, px);
  lastLineHeight_ = lineH;
  return IntPoint{px, y};
}

// ---------------------------------------------------------------- list surgery

bool RichTextView::OwnsNode(const TextNode* node) const {
  if (!node) return false;
  // Compares addresses only, so a pointer to a node already freed can be asked about without being
  // read.
  for (const TextNode* n = head_; n; n = n->next)
    if (n == node) return true;
  return false;
}

TextNode* RichTextView::NodeBefore(const TextNode* node) const {
  TextNode* before = nullptr;
  for (TextNode* n = head_; n; n = n->next) {
    if (n == node) return before;
    before = n;
  }
  return nullptr;
}

// Splits the list before node and sets the cursor to the end of what remains. The cut-off chain is
// not freed: the caller must hold on to it and either relink or free it. A node that is not in the
// list changes nothing.
void RichTextView::CutAt(TextNode* node) {
  if (!node) return;
  TextNode* before = nullptr;
  TextNode* lastVisible = nullptr;
  TextNode* n = head_;
  for (; n && n != node; n = n->next) {
    before = n;
    if (!Hidden(n)) lastVisible = n;
  }
  if (!n) return;  // not in the list
  ResetNodeSearch();
  int cut = 0;
  for (TextNode* m = node; m; m = m->next) ++cut;
  nodeCount_ = std::max(0, nodeCount_ - cut);
  if (!before) {
    head_ = last_ = nullptr;
  } else {
    before->next = nullptr;
    last_ = before;
  }
  if (!lastVisible) {
    cursorX_ = 0;
    cursorY_ = origin_;
    lastLineHeight_ = 0;
  } else if ((lastVisible->flags & TN_LINE_BREAK) && !(flags_ & RTF_SINGLE_LINE)) {
    lastLineHeight_ = 0;
    cursorX_ = 0;
    // After a line break the text goes on in a new line: a line at 40 that is 16 high with a gap
    // of 4 puts the cursor at 60.
    cursorY_ = lastVisible->lineTop + LineAdvance(LineHeightOf(lastVisible));
  } else {
    cursorX_ = lastVisible->x + lastVisible->Advance();
    cursorY_ = lastVisible->lineTop;
    lastLineHeight_ = (flags_ & RTF_SINGLE_LINE) ? textHeight_ : LineHeightOf(lastVisible);
  }
  InvalidateCache();
}

// Appends a chain behind last_ and lays it out from the cursor, usually after CutAt. Null is
// allowed and does nothing, which is what DeleteRange passes when it deletes to the end.
void RichTextView::Relink(TextNode* node) {
  if (!node) return;
  int count = 0;
  TextNode* tail = node;
  for (TextNode* m = node; m; m = m->next) {
    ++count;
    tail = m;
  }
  // The link is made before the layout, since LayoutNodes may walk from head_ into the new nodes.
  if (last_)
    last_->next = node;
  else
    head_ = node;
  const IntPoint c = LayoutNodes(cursorX_, cursorY_, node, count);
  cursorX_ = c.x;
  cursorY_ = c.y;
  last_ = tail;
  nodeCount_ += count;
  contentHeight_ = std::max(0, tail->Bottom() - origin_);
}

// Works the totals out again from the stored positions after an insertion or deletion in the
// middle. A change of lineTop counts the line before it as closed: three lines give 2, and 3 if
// the last one ends with a break, which agrees with what LayoutNodes counts.
void RichTextView::RecountLines() {
  int lines = 0, count = 0, width = 0, bottom = origin_;
  bool any = false;
  int lineTop = 0;
  for (TextNode* n = head_; n; n = n->next) {
    ++count;
    if (Hidden(n)) continue;
    if (any && n->lineTop != lineTop) ++lines;
    lineTop = n->lineTop;
    any = true;
    width = std::max(width, n->x + n->Advance());
    bottom = std::max(bottom, n->Bottom());
  }
  // A closing line break ends a line of its own.
  TextNode* tail = LastShown();
  if (tail && (tail->flags & TN_LINE_BREAK) && !(flags_ & RTF_SINGLE_LINE)) ++lines;
  lineCount_ = lines;
  nodeCount_ = count;
  contentHeight_ = std::max(0, bottom - origin_);
  contentWidth_ = width;
}

void RichTextView::Relayout() {
  TextNode* h = head_;
  if (!h) return;
  // Cutting at the head empties the list and puts the cursor at origin_, so text whose older lines
  // were trimmed stays at its shifted start.
  CutAt(h);
  lineCount_ = 0;
  contentWidth_ = 0;
  Relink(h);
  RecountLines();
}

// Deletes from `from` up to but not including `to`. Equal arguments mean that one node, and a null
// `to` means everything to the end.
void RichTextView::DeleteRange(TextNode* from, TextNode* to) {
  if (!from || !OwnsNode(from)) return;
  if (to == from) to = from->next;
  // `to` must follow `from`; anything else deletes to the end.
  bool found = to == nullptr;
  for (TextNode* m = from->next; m && !found; m = m->next) found = m == to;
  if (!found) to = nullptr;
  // The range must leave the list before its nodes are freed: CutAt reads the list up to this
  // point, and FreeNode does not unlink.
  CutAt(from);
  for (TextNode* m = from; m && m != to;) {
    TextNode* next = m->next;
    FreeNode(m);
    m = next;
  }
  Relink(to);
  RecountLines();
  // The caret ends up before the first node that was kept after the gap, or at the end of the text
  // if there is none.
  caretNode_ = (flags_ & RTF_CARET) ? to : nullptr;
  ClampScroll();
  ScheduleRepaint();
}

void RichTextView::DeleteNode(TextNode* node) { DeleteRange(node, node); }

void RichTextView::DeleteNodeAt(int index) {
  if (TextNode* n = NodeByIndex(index)) DeleteNode(n);
}

void RichTextView::DeleteSelection() {
  // Both ends are copied first because ClearSelection gives them up. The end node is not part of
  // the selection, and a null end means the selection runs to the end of the text.
  TextNode* from = selStart_;
  TextNode* to = selEnd_;
  ClearSelection();
  if (!from || from == to) return;
  DeleteRange(from, to ? to : nullptr);
  if (!to) caretNode_ = nullptr;
}

void RichTextView::DeleteBackward() {
  if (selStart_) {
    DeleteSelection();
    EnsureVisible();
    return;
  }
  if (!caretShown_ || !head_ || caretNode_ == head_) return;
  // A null caret node stands for a caret behind the last node, so the last node is then the one to
  // delete.
  TextNode* prev = caretNode_ ? NodeBefore(caretNode_) : last_;
  if (!prev) return;
  if (scrollX_ > 0) scrollX_ = std::max(0, scrollX_ - prev->width);
  TextNode* caret = caretNode_;
  DeleteNode(prev);
  caretNode_ = caret;
  EnsureVisible();
}

void RichTextView::DeleteForward() {
  if (selStart_) {
    DeleteSelection();
    EnsureVisible();
    return;
  }
  if (!caretShown_ || !caretNode_) return;
  DeleteNode(caretNode_);
  EnsureVisible();
}

void RichTextView::DeleteObjectNode(int32_t objectId, int destroy) {
  for (TextNode* n = head_; n; n = n->next) {
    if (!(n->flags & TN_OBJECT) || static_cast<int32_t>(n->code) != objectId) continue;
    if (!destroy) {
      if (textCanvas_) textCanvas_->RemoveChild(objectId);
      placed_.erase(std::remove(placed_.begin(), placed_.end(), objectId), placed_.end());
      // Without the object flag FreeNode leaves the object alone, so with destroy at 0 it outlives
      // its node and stays the caller's to deal with.
      n->flags &= ~TN_OBJECT;
      n->code = 0;
    }
    DeleteNode(n);
    return;
  }
}

TextNode* RichTextView::NodeByIndex(int index) const {
  if (index < 0) return nullptr;
  TextNode* n = head_;
  for (int i = 0; n && i < index; ++i) n = n->next;
  return n;
}

// The node keeps its index and its place in the list, and nothing is laid out again here: the text
// closes up only with the next layout.
void RichTextView::HideNode(int index) {
  TextNode* n = NodeByIndex(index);
  if (!n) return;
  n->flags |= TN_HIDDEN;
  if (n->flags & TN_OBJECT)
    if (GameObject* obj = FindObject(static_cast<int32_t>(n->code))) {
      obj->Hide();
      obj->Invalidate();
    }
  InvalidateCache();
  ResetNodeSearch();
}

void RichTextView::ShowNode(int index) {
  if (TextNode* n = NodeByIndex(index)) n->flags &= ~TN_HIDDEN;
  InvalidateCache();
  ResetNodeSearch();
}

void RichTextView::ShowAllNodes() {
  for (TextNode* n = head_; n; n = n->next) n->flags &= ~TN_HIDDEN;
  InvalidateCache();
  ResetNodeSearch();
}

// Releases everything that hangs on a node, then the node itself. It does not unlink, so callers
// must have taken the node out of its list or be about to set the list's ends themselves.
void RichTextView::FreeNode(TextNode* node) {
  if (!node) return;
  if (node->flags & TN_ON_SHOW) {
    shownOnShow_.erase(std::remove(shownOnShow_.begin(), shownOnShow_.end(), node), shownOnShow_.end());
    // The maps are keyed by address and the pool may hand the address out again, so an entry left
    // behind would attach itself to an unrelated new node.
    onShow_.erase(node);
  }
  if (node->flags & TN_OBJECT) {
    const auto id = static_cast<int32_t>(node->code);
    placed_.erase(std::remove(placed_.begin(), placed_.end(), id), placed_.end());
    if (GameObject* obj = FindObject(id)) DestroyObject(obj, 1);
  }
  // Only a link's first node is in the link map (and carries the mark).
  if (auto it = node->flags & TN_LINK_FIRST ? links_.find(node) : links_.end(); it != links_.end()) {
    if (hoveredLinkId_ == it->second) hoveredLinkId_ = 0;
    if (GameObject* link = FindObject(it->second)) DestroyObject(link, 1);
    links_.erase(it);
  }
  if (node == selStart_ || node == selEnd_) ClearSelection();
  if (node == caretNode_) caretNode_ = nullptr;
  // Freeing a node before a hint keeps it valid; freeing the hint does not.
  for (const NodeSearchHint& h : searchHints_)
    if (h.node == node) ResetNodeSearch();
  pool_.Free(node);
}

void RichTextView::RegisterLink(TextNode* first, int32_t hyperlinkId) {
  // emplace keeps an entry that already exists, so a node's first link stays.
  if (first) links_.emplace(first, hyperlinkId);
}

// Empties the view but leaves style, flags and size as they are. Objects are destroyed through the
// nodes, so that comes before the list is dropped and the pool reset.
void RichTextView::Clear() {
  HidePlacedObjects();
  ClearSelection();
  DestroyOwnedObjects();
  cursorX_ = cursorY_ = 0;
  origin_ = scrollX_ = scrollY_ = 0;
  cacheRow_ = kFarRow;
  cacheLimit_ = IntPoint{};
  contentWidth_ = contentHeight_ = 0;
  lastLineHeight_ = 0;
  lineCount_ = nodeCount_ = 0;
  caretNode_ = nullptr;
  head_ = last_ = nullptr;
  pendingHead_ = pendingTail_ = nullptr;
  pendingCount_ = 0;
  hoveredLinkId_ = 0;
  // Only the first two faces are kept. The slots behind them may be filled anew because the nodes
  // that pointed to them are dropped in this same call.
  faceCount_ = std::min(faceCount_, 2);
  if (drawHolds_ > 0) {
    drawOwed_ = true;  // the drawing clears the canvas
  } else if (textCanvas_) {
    textCanvas_->Clear();
    textCanvas_->Invalidate();
  }
  pool_.Reset();
  ResetNodeSearch();
  UpdateScrollBars();
  if (caretShown_) PlaceCaret(nullptr);
}

// ---------------------------------------------------------------- trimming

bool RichTextView::RemoveFirstLine() {
  if (lineCount_ < 2 || !head_) return false;
  const int top = head_->lineTop;
  int bottom = origin_;
  TextNode* n = head_;
  int removed = 0;
  // The last node is never freed here, so the list does not become empty and last_ stays valid.
  while (n && n->lineTop == top && n != last_) {
    bottom = std::max(bottom, n->Bottom());
    TextNode* next = n->next;
    FreeNode(n);
    ++removed;
    n = next;
  }
  if (removed == 0) return false;
  head_ = n;
  nodeCount_ = std::max(0, nodeCount_ - removed);
  const int shift = bottom - origin_;
  origin_ = bottom;
  contentHeight_ = std::max(0, contentHeight_ - shift);
  // The scroll position changes only if the removed line was in view; otherwise the same text
  // stays on screen.
  if (scrollY_ < origin_) scrollY_ = origin_;
  --lineCount_;
  InvalidateCache();
  return true;
}

void RichTextView::TrimLines() {
  const int maxLines = std::max(1, maxLines_);
  // Every pass drops at least one node, so this ends.
  while (lineCount_ > maxLines)
    if (!RemoveFirstLine()) break;
  if (contentHeight_ > textHeight_) {
    if ((flags_ & RTF_CARET) && last_) {
      const int h = LineHeightOf(last_);
      // A view with a caret gets one more line of room below the text. The height is worked out
      // afresh from the last node, so repeated calls do not add line upon line.
      contentHeight_ = std::max(0, last_->Bottom() - origin_) + h + LineGap(h);
    }
  } else {
    scrollY_ = origin_;
  }
}

// ---------------------------------------------------------------- scrolling

void RichTextView::ClampScroll() {
  if (flags_ & RTF_SINGLE_LINE) {
    scrollX_ = std::clamp(scrollX_, 0, std::max(0, contentWidth_ - textWidth_));
  } else {
    // Scroll positions count from origin_: with an origin of 20, a content of 300 and a text
    // height of 100, the range is 20 to 220.
    scrollY_ = std::clamp(scrollY_, origin_, origin_ + std::max(0, contentHeight_ - textHeight_));
  }
}

int RichTextView::AutoTextHeight() const {
  if (!(flags_ & RTF_SINGLE_LINE)) return contentHeight_;
  // One line whose glyphs stand a pixel above the bottom edge: its content
  // height follows the text height, so the line's own height decides.
  int tallest = 0;
  for (const TextNode* n = head_; n; n = n->next)
    if (!Hidden(n)) tallest = std::max(tallest, static_cast<int>(n->height));
  return tallest > 0 ? tallest + 1 : 0;
}

void RichTextView::EnsureVisible() {
  if ((flags_ & RTF_AUTO_HEIGHT) && !autoSizing_) {
    const int wanted = AutoTextHeight();
    // The view takes the wanted height only if the screen has more than that left beside the
    // present height. Empty text, which wants 0, leaves the size alone.
    if (GetScreenHeight() - static_cast<int>(GetHeight()) > wanted && wanted > 0 && textHeight_ != wanted) {
      // The resize lays the text out again and comes back here; that pass
      // only scrolls.
      autoSizing_ = true;
      // The difference between the full and the text height is that of a visible horizontal bar.
      // It is added because SetSize takes it off again.
      SetSize(FullAreaWidth(), wanted + FullAreaHeight() - textHeight_);
      autoSizing_ = false;
      Invalidate();
      return;
    }
  }
  if (!(flags_ & RTF_KEEP_END_VISIBLE)) return;
  if (!(flags_ & RTF_SINGLE_LINE)) {
    if (!caretNode_) {
      ScrollToEnd();
    } else if (caretNode_->lineTop + LineHeightOf(caretNode_) >= scrollY_ + textHeight_ ||
               caretNode_->lineTop < scrollY_) {
      // A caret line that reaches the lower edge or lies above the view is brought to the top, as
      // far as ScrollTo's limits allow.
      ScrollTo(caretNode_->lineTop);
    }
    return;
  }
  const int end = caretNode_ ? caretNode_->x + caretNode_->width : contentWidth_;
  if (end - scrollX_ >= textWidth_) {
    // An end at 305 in a text width of 200 gives a scroll of 107, which leaves 2 pixels behind the
    // end.
    scrollX_ = end - textWidth_ + 2;
    ScheduleRepaint();
  }
}

void RichTextView::ScrollTo(double position) {
  const int p = static_cast<int>(position);
  if (flags_ & RTF_SINGLE_LINE) {
    scrollX_ = std::clamp(p, 0, std::max(0, contentWidth_ - textWidth_));
  } else {
    scrollY_ = std::clamp(p, origin_, origin_ + std::max(0, contentHeight_ - textHeight_));
  }
  ScheduleRepaint();
  // A highlight is drawn anew at once, even if the text's own repaint is only scheduled.
  if (selStart_) DrawSelection();
}

void RichTextView::ScrollToTop() {
  if (scrollY_ == origin_) return;
  scrollY_ = origin_;
  ScheduleRepaint();
}

void RichTextView::ScrollToEnd() {
  if (flags_ & RTF_SINGLE_LINE) {
    if (contentWidth_ < textWidth_) return;
    scrollX_ = contentWidth_ - textWidth_;
  } else {
    if (contentHeight_ < textHeight_) return;
    scrollY_ = origin_ + contentHeight_ - textHeight_;
  }
  ScheduleRepaint();
}

// Goes up three lines, measured by the line at the top of the view, or back by one text width in a
// single-line view.
void RichTextView::ScrollUpStep() {
  if (flags_ & RTF_SINGLE_LINE) {
    if (scrollX_ > 0) ScrollTo(scrollX_ - textWidth_);
    return;
  }
  if (scrollY_ <= origin_) return;
  TextNode* n = NodeAtOrBelow(scrollY_);
  const int h = n ? LineHeightOf(n) : style_.fontSize;
  ScrollTo(std::max(origin_, scrollY_ - 3 * h));
}

void RichTextView::ScrollDownStep() {
  if (flags_ & RTF_SINGLE_LINE) {
    if (contentWidth_ >= textWidth_) ScrollTo(scrollX_ + textWidth_);
    return;
  }
  if (contentHeight_ < textHeight_) return;
  TextNode* n = NodeAtOrBelow(scrollY_);
  const int h = n ? LineHeightOf(n) : style_.fontSize;
  ScrollTo(std::min(scrollY_ + 3 * h, origin_ + contentHeight_ - textHeight_));
}

void RichTextView::ScrollLinesUp() { ScrollUpStep(); }
void RichTextView::ScrollLinesDown() { ScrollDownStep(); }

// ---------------------------------------------------------------- scroll bars

void RichTextView::CreateScrollBars() {
  const bool single = (flags_ & RTF_SINGLE_LINE) != 0;
  // A reference to the member itself, so creating or dropping the bar below also sets hBar_ or
  // vBar_.
  ScrollBar*& bar = single ? hBar_ : vBar_;
  if (bar) return;
  const int first = single ? 27 : 22;
  // The five pictures come from consecutive string variables: 27 to 31 for the horizontal bar, 22
  // to 26 for the vertical one, in the order track, thumb, pattern and the two buttons.
  auto image = [&](int var) {
    ImageInfo info;
    const char* name = GetStringVar(var);
    FindImage(info, name ? name : "", 0);
    return info;
  };
  const ImageInfo track = image(first);
  bar = new ScrollBar();
  if (!AddObject(bar) && !bar->IsAttached()) {
    delete bar;
    bar = nullptr;
    return;
  }
  if (single)
    bar->Create(GetId(), 100, std::max(1, track.height), 0, 0);
  else
    bar->Create(GetId(), std::max(1, track.width), 100, 1, 0);
  if (background_) background_->AddChild(bar, kScrollBarLink);
  bar->SetTrackImage(track);
  bar->SetThumbImage(image(first + 1));
  bar->SetPatternImage(image(first + 2));
  if (single) {
    bar->SetLeftButton(image(first + 3));
    bar->SetRightButton(image(first + 4));
  } else {
    bar->SetUpButton(image(first + 3));
    bar->SetDownButton(image(first + 4));
  }
  // A new bar starts hidden and marked as not shown, so it takes no room until UpdateScrollBars
  // finds the content larger than the view.
  bar->Hide();
  (single ? hBarShown_ : vBarShown_) = false;
}

void RichTextView::UpdateScrollBars() {
  // SetSize below ends in a repaint that calls this function again; the mark makes that inner call
  // return at once.
  if (!(flags_ & RTF_SCROLL_BARS) || updatingBars_) return;
  updatingBars_ = true;
  const bool single = (flags_ & RTF_SINGLE_LINE) != 0;
  ScrollBar* bar = single ? hBar_ : vBar_;
  if (bar) {
    bool& shown = single ? hBarShown_ : vBarShown_;
    const int content = single ? contentWidth_ : contentHeight_;
    const int visible = single ? textWidth_ : textHeight_;
    // (While drawing is held, the bar object is shown or hidden at the
    // drawing; the text area changes at once.)
    if (content > visible && !shown) {
      ShowScrollBar(bar, true);
      // The mark must be set before SetSize, which reads it to decide whether the bar takes room.
      // With a bar of 20, a text width of 200 becomes 180.
      shown = true;
      SetSize(textWidth_, textHeight_);  // the text area gives the bar its room
    } else if (content <= visible && shown) {
      const int across = static_cast<int>(single ? bar->GetHeight() : bar->GetWidth());
      ShowScrollBar(bar, false);
      shown = false;
      // The way back: the bar's room is added to the text size, 180 + 20, and with the mark
      // already off SetSize gives all 200 to the text.
      SetSize(textWidth_ + (single ? 0 : across), textHeight_ + (single ? across : 0));
    }
    // Read only now because the resize above may have changed them all. The bar counts from 0, so
    // the origin is taken off the scroll position.
    const int position = single ? scrollX_ : scrollY_ - origin_;
    const int extent = single ? contentWidth_ : contentHeight_;
    const int page = std::min(single ? textWidth_ : textHeight_, extent);
    // Setting the bar draws its thumb again: only a change is set, and
    // while drawing is held it is owed. (The bar keeps what it was set to;
    // its own resizes set it again.)
    if (bar->Position() != position || bar->Page() != page || bar->Total() != extent ||
        (lastDrawnFontSize_ > 0 && bar->Step() != lastDrawnFontSize_)) {
      if (drawHolds_ > 0)
        drawOwed_ = true;
      else
        bar->SetScroll(position, page, extent, lastDrawnFontSize_);
    }
  }
  updatingBars_ = false;
}

// ---------------------------------------------------------------- repainting

void RichTextView::InvalidateCache() { cacheRow_ = kFarRow; }

void RichTextView::ScheduleRepaint() {
  // Further requests are dropped until Repaint clears the mark, so many changes in a row share one
  // drawing.
  if (repaintPending_) return;
  if (flags_ & RTF_REPAINT_AT_ONCE) {
    Repaint(1);
    return;
  }
  repaintPending_ = true;
  const EventRecord later = MakeEvent(GetId(), kRichRepaintEvent);
  // If the delay cannot be started the view is drawn right away; otherwise the pending mark would
  // block every later request.
  if (!StartDelay(5, &later)) Repaint(1);
}

// Takes the objects of the last drawing off the canvas but does not destroy them. PlaceObject puts
// those still in view back.
void RichTextView::HidePlacedObjects() {
  for (int32_t id : placed_) {
    GameObject* obj = FindObject(id);
    if (!obj) continue;
    if (auto* inl = dynamic_cast<InlineObject*>(obj)) {
      inl->HideInView();
    } else {
      obj->Hide();
      obj->Invalidate();
    }
    if (textCanvas_) textCanvas_->RemoveChild(id);
  }
  placed_.clear();
}

// Draws the visible part of the text. With useCache, characters already on the canvas are copied
// from the last picture instead of being drawn again; 0 forces a full drawing.
void RichTextView::Repaint(int useCache) {
  repaintPending_ = false;
  if (!textCanvas_) return;
  if (drawHolds_ > 0) {
    // Layout only: what the repaint does besides drawing. The canvas keeps
    // its last picture, which the cache row and limit still describe.
    drawOwed_ = true;
    if (!useCache) InvalidateCache();
    // The dragged selection follows the new layout (its highlight is owed).
    if (dragging_) PaintHighlight();
    UpdateScrollBars();
    return;
  }
  drawOwed_ = false;
  if (barShowOwed_) {
    barShowOwed_ = false;
    const bool single = (flags_ & RTF_SINGLE_LINE) != 0;
    ShowScrollBar(single ? hBar_ : vBar_, single ? hBarShown_ : vBarShown_);
  }
  if (!barPlaced_) PlaceScrollBar();
  SizeCanvases();
  if (flags_ & RTF_CARET) useCache = 0;
  lastRepaintTime_ = GetTime();
  if (caretShown_) PlaceCaret(caretNode_);
  // The old picture helps only if it overlaps the new view in height, was scrolled sideways by the
  // same amount and matches the canvas in size. It is copied before Clear wipes the canvas.
  const bool cacheOk = useCache && std::abs(scrollY_ - cacheRow_) < textHeight_ && scrollX_ == cacheScrollX_ &&
                       textCanvas_->GetPixels() &&
                       cache_.size() == static_cast<size_t>(textCanvas_->PixelWidth()) * textCanvas_->PixelHeight();
  if (cacheOk) std::copy(textCanvas_->GetPixels(), textCanvas_->GetPixels() + cache_.size(), cache_.begin());
  HidePlacedObjects();
  textCanvas_->Clear();
  TextNode* lastVisited = nullptr;
  // Lines are sorted from top to bottom, so the loop can end at the first line below the view. A
  // short node in a tall line may lie below the edge on its own, hence the second test on y.
  for (TextNode* n = NodeAtOrBelow(scrollY_); n && n->lineTop < scrollY_ + textHeight_; n = n->next) {
    if (Hidden(n)) continue;
    lastVisited = n;
    if (n->y >= scrollY_ + textHeight_) continue;
    if (n->x + n->Advance() > scrollX_ && n->x < scrollX_ + textWidth_) DrawNode(n, cacheOk);
  }
  DropUnshownObjects();
  // Nodes after this last visited one were not on the picture, so text appended later is drawn,
  // not copied from an empty part of the cache.
  cacheLimit_ = lastVisited ? IntPoint{lastVisited->x, lastVisited->lineTop} : IntPoint{-1, -1};
  textCanvas_->Invalidate();
  Invalidate();
  // Set only after the drawing, since DrawNode still needs the row of the old picture while it
  // copies.
  cacheRow_ = scrollY_;
  cacheScrollX_ = scrollX_;
  if (dragging_)
    PaintHighlight();
  else if (selStart_)
    DrawSelection();
  UpdateScrollBars();
}

void RichTextView::DrawNode(TextNode* node, bool useCache) {
  if (node->flags & (TN_NO_DRAW | TN_HIDDEN)) return;
  if (node->flags & TN_OBJECT) {
    PlaceObject(node);
    return;
  }
  const int cx = node->x - scrollX_, cy = node->y - scrollY_;
  const int w = textCanvas_->PixelWidth(), h = textCanvas_->PixelHeight();
  // A node is copied only if it lay wholly inside the old picture, lies wholly inside the new view
  // and does not come after the cache limit. A node cut by an edge is drawn in full instead, as
  // the picture holds only part of it.
  if (useCache && node->y >= cacheRow_ && node->Bottom() <= cacheRow_ + textHeight_ && node->y >= scrollY_ &&
      node->Bottom() <= scrollY_ + textHeight_ &&
      (node->lineTop < cacheLimit_.y || (node->lineTop == cacheLimit_.y && node->x <= cacheLimit_.x))) {
    uint32_t* pixels = textCanvas_->GetPixels();
    const int left = std::max(0, cx), right = std::min(w, cx + node->Advance());
    for (int row = 0; row < node->height && right > left; ++row) {
      // With the old picture starting at 100 and the view now at 130, a node at y 150 is copied
      // from row 50 to row 20.
      const int from = node->y - cacheRow_ + row, to = cy + row;
      if (from < 0 || from >= h || to < 0 || to >= h) continue;
      std::copy(cache_.begin() + static_cast<size_t>(from) * w + left,
                cache_.begin() + static_cast<size_t>(from) * w + right, pixels + static_cast<size_t>(to) * w + left);
    }
    return;
  }
  char bytes[3] = {0, 0, 0};
  if (flags_ & RTF_PASSWORD) {
    bytes[0] = '*';
    // One star for each byte, so the hidden text takes as many cells as the real one.
    if (node->flags & TN_DOUBLE_BYTE) bytes[1] = '*';
  } else if (node->flags & TN_LINE_BREAK) {
    return;
  } else {
    bytes[0] = static_cast<char>(node->code & 0xff);
    if (node->flags & TN_DOUBLE_BYTE) bytes[1] = static_cast<char>((node->code >> 8) & 0xff);
  }
  textCanvas_->SetItalic((node->flags & TN_ITALIC) ? 1 : 0);
  // 700 and 400 are the usual font weights for bold and normal.
  textCanvas_->SetFont(node->height, (node->flags & TN_BOLD) ? 700 : 400, node->face);
  textCanvas_->SetUnderline((node->flags & TN_UNDERLINE) ? 1 : 0);
  textCanvas_->SetTextColour(node->colour, 1.0);
  textCanvas_->DrawText(cx, cy, bytes);
  // UpdateScrollBars uses this as the bar's step, so a step of the bar follows the font drawn
  // last.
  lastDrawnFontSize_ = node->height;
}

InlineObject* RichTextView::ObjectOf(const TextNode* node) const {
  if (!node || !(node->flags & TN_OBJECT)) return nullptr;
  return dynamic_cast<InlineObject*>(FindObject(static_cast<int32_t>(node->code)));
}

// Puts a node's object at the node's place and enters it in placed_, through which UpdateClip and
// the next HidePlacedObjects find it.
void RichTextView::PlaceObject(TextNode* node) {
  if (!textCanvas_) return;
  GameObject* obj = nullptr;
  if (node->flags & TN_ON_SHOW) {
    obj = MakeOnShowObject(node);
    // Tells DropUnshownObjects to keep this object after the present drawing.
    if (obj) node->flags |= TN_SHOWN_NOW;
  } else {
    obj = FindObject(static_cast<int32_t>(node->code));
  }
  if (!obj) return;
  const IntRect r = GetTextRect();
  // Objects are positioned by their centre: with the text's left edge at 100, a node at x 30, no
  // scrolling and a width of 21, it lies at 100 + 30 + 11 = 141.
  obj->SetPosition(r.left + node->x - scrollX_ + (node->width + 1) / 2,
                   r.top + node->y - scrollY_ + (node->height + 1) / 2);
  ClipObject(obj, r);
  auto* inl = dynamic_cast<InlineObject*>(obj);
  // In a hidden view the object is placed but not shown, so it does not appear on screen without
  // its text.
  if (IsVisible()) {
    if (inl)
      inl->ShowInView(lastRepaintTime_);
    else
      obj->Show();
  }
  obj->SetDepth(textCanvas_->GetDepth() + 0.001);
  obj->Invalidate();
  textCanvas_->AddChild(obj, kObjectLink);
  placed_.push_back(obj->GetId());
}
