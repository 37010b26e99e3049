// The interactive side of the rich-text view: input events, hit tests,
// mouse selection with autoscroll, word selection, copying, the blinking
// caret with the input-method position, caret movement, hyperlinks with
// their hover effects, and the cursor over links.
#include <algorithm>
#include <climits>

#include "engine/core/canvas_object.h"
#include "engine/core/engine_events.h"
#include "engine/widgets/button.h"
#include "engine/widgets/inline_object.h"
#include "engine/widgets/rich_text_view.h"
#include "platform/clipboard.h"
#include "platform/ime.h"
#include "platform/input_translate.h"
#include "platform/open_link.h"

namespace {

constexpr int kVirtualKeyControl = 0x11;
constexpr int kVirtualKeyC = 'C';

bool Hidden(const TextNode* n) { return (n->flags & TN_HIDDEN) != 0; }

const InputData* InputOf(const EventRecord& record) { return reinterpret_cast<const InputData*>(record.param2); }

RichTextClipboard& ClipboardSlot() {
  static RichTextClipboard clipboard{[](const std::string& text) { return plat::SetClipboardText(text); },
                                     [] { return plat::GetClipboardText(); }};
  return clipboard;
}

}  // namespace

// An empty member puts the platform clipboard back for that direction, so passing a default record
// resets both. The slot is shared, so the change applies to every view.
void RichTextView::SetClipboard(RichTextClipboard clipboard) {
  RichTextClipboard& slot = ClipboardSlot();
  slot.set = clipboard.set ? std::move(clipboard.set)
                           : [](const std::string& text) { return plat::SetClipboardText(text); };
  slot.get = clipboard.get ? std::move(clipboard.get) : [] { return plat::GetClipboardText(); };
}

const RichTextClipboard& RichTextView::Clipboard() { return ClipboardSlot(); }

// ---------------------------------------------------------------- events

void RichTextView::SetViewHandler(GameObject* obj, int32_t trigger) {
  if (!obj) return;
  obj->RemoveHandlers(trigger);
  obj->AddHandler(trigger, GetId(), trigger);
}

void RichTextView::RegisterInputHandlers() {
  SetViewHandler(textCanvas_, EV_MOUSE_HOVER);
  for (int32_t id : {EV_FOCUS_LOST, EV_WHEEL_UP, EV_WHEEL_DOWN}) SetViewHandler(this, id);
}

void RichTextView::SetSelectable(int on) {
  if (on) {
    flags_ |= RTF_SELECTABLE;
    for (int32_t id : {EV_LBUTTON_DOWN, EV_LBUTTON_UP, EV_DRAG, EV_DBLCLICK}) SetViewHandler(textCanvas_, id);
    // Key up keeps the Ctrl fallback of IsCtrlHeld up to date.
    for (int32_t id : {EV_KEY_DOWN, EV_KEY_UP}) SetViewHandler(this, id);
    return;
  }
  // Button-up and key-up stay registered, so a drag or a held Ctrl that began earlier can still
  // end.
  if (textCanvas_)
    for (int32_t id : {EV_LBUTTON_DOWN, EV_DRAG, EV_DBLCLICK}) textCanvas_->RemoveHandlers(id);
  RemoveHandlers(EV_KEY_DOWN);
  flags_ &= ~RTF_SELECTABLE;
}

bool RichTextView::IsCtrlHeld() const { return ctrlHeld_ || plat::ControlKeyHeld(); }

void RichTextView::TrackKeys(const EventRecord& record) {
  const InputData* in = InputOf(record);
  if (!in) return;
  if (record.messageId == EV_KEY_DOWN && in->keyDown == kVirtualKeyControl) ctrlHeld_ = true;
  if (record.messageId == EV_KEY_UP && in->keyUp == kVirtualKeyControl) ctrlHeld_ = false;
}

int RichTextView::OnEvent(const EventRecord& record) {
  // Computed for each message, but only mouse and key events carry an InputData in param2; the
  // other cases must not read through it.
  const InputData* in = InputOf(record);
  switch (record.messageId) {
    case EV_MOUSE_HOVER:
      if (in) OnMouseMove(in->x, in->y);
      return 0;
    case EV_LBUTTON_DOWN:
      if (in) OnMouseDown(in->x, in->y);
      return 0;
    case EV_LBUTTON_UP:
      if (in) OnMouseUp(in->x, in->y);
      return 0;
    case EV_DRAG:
      if (in && (flags_ & RTF_SELECTABLE)) OnDrag(in->x, in->y);
      return 0;
    case EV_DBLCLICK:
      if (in) OnDoubleClick(in->x, in->y);
      return 0;
    case EV_SCROLL_LEFT:
      // The horizontal bar's step buttons step a single-line view.
      if (flags_ & RTF_SINGLE_LINE) ScrollLinesUp();
      return 0;
    case EV_SCROLL_RIGHT:
      if (flags_ & RTF_SINGLE_LINE) ScrollLinesDown();
      return 0;
    case EV_WHEEL_UP:
    case EV_SCROLL_UP:
      ScrollLinesUp();
      return 0;
    case EV_WHEEL_DOWN:
    case EV_SCROLL_DOWN:
      ScrollLinesDown();
      return 0;
    case EV_KEY_DOWN:
      TrackKeys(record);
      if (in) OnKey(in->keyDown, in->keyData);
      return 0;
    case EV_KEY_UP:
      TrackKeys(record);
      return 0;
    case EV_FOCUS_LOST:
      OnFocusLost();
      return 0;
    case EV_SCROLL_CHANGED:
      // param1 is the address of a double, not the value; it counts from origin_, which is added
      // to get the position for ScrollTo.
      if (record.param1) ScrollTo(origin_ + *reinterpret_cast<const double*>(record.param1));
      return 0;
    case EV_SYSTEM_TEXT:
    case kRichAppendEvent:
      // The text is ours to free; the base handler must not see it.
      return AppendTextAndFree(reinterpret_cast<char*>(record.param1));
    case kRichRepaintEvent:
      Repaint(1);
      return 0;
    case kRichCopyEvent:
      Copy();
      return 0;
    case kRichPointEvent:
      OnPointEvent(record.param1, record.param2);
      return 0;
    case kRichClearEvent:
      Clear();
      return 0;
    case kRichOpenTextLinkEvent: {
      // A node address from outside: used only when it is one of ours.
      auto* node = reinterpret_cast<TextNode*>(record.param1);
      if (node && OwnsNode(node)) OpenTextLinkAt(node);
      return 0;
    }
    case kLinkClickedEvent:
      if (record.param1) OpenLink(reinterpret_cast<const char*>(record.param1));
      return 0;
    default:
      return Control::OnEvent(record);
  }
}

// ---------------------------------------------------------------- hit tests

namespace {

// Whether py lies in the band of node's line: from its top to its bottom
// plus the gap below the line.
bool InBand(const TextNode* n, int py, int gap) { return py >= n->lineTop && py < n->Bottom() + gap; }

}  // namespace

// Ranges are half-open, so neighbouring glyphs do not both match: x 10 with advance 8 covers 10 to
// 17. The line gap belongs to the line above it, which leaves no dead strip between lines. Null
// when the point is on no visible node.
TextNode* RichTextView::NodeAt(int px, int py) const {
  for (TextNode* n = head_; n; n = n->next) {
    if (Hidden(n)) continue;
    if (n->x <= px && px < n->x + n->Advance() && InBand(n, py, LineGap(LineHeightOf(n)))) return n;
  }
  return nullptr;
}

// Finds the first visible node whose bottom lies below py, or null when the text ends above it. A
// hint is a node plus the greatest bottom of the visible nodes before it; while that bound is not
// greater than py, nothing before the node can be the answer and the walk may start there.
TextNode* RichTextView::NodeAtOrBelow(int py) const {
  // Resume from the latest hint that lies wholly above py; the result
  // becomes a hint in the slot that was not used, so that one slot still
  // serves when the view scrolls back.
  int used = -1;
  for (int i = 0; i < 2; ++i) {
    const NodeSearchHint& h = searchHints_[i];
    if (h.node && h.bound <= py && (used < 0 || h.bound > searchHints_[used].bound)) used = i;
  }
  TextNode* n = used >= 0 ? searchHints_[used].node : head_;
  int bound = used >= 0 ? searchHints_[used].bound : INT_MIN;
  for (; n; n = n->next) {
    if (Hidden(n)) continue;
    if (n->Bottom() > py) break;
    bound = std::max(bound, n->Bottom());
  }
  if (n && (used < 0 || n != searchHints_[used].node)) {
    int slot;
    if (used >= 0)
      slot = 1 - used;
    else if (!searchHints_[0].node || !searchHints_[1].node)
      slot = searchHints_[0].node ? 1 : 0;
    else  // after a walk from the head: keep the hint further down
      slot = searchHints_[0].bound > searchHints_[1].bound ? 1 : 0;
    searchHints_[slot] = NodeSearchHint{n, bound};
  }
  return n;
}

// Needed whenever nodes are removed or lines move: a hint keeps a raw node address and a bottom
// from the layout of its time.
void RichTextView::ResetNodeSearch() const {
  for (NodeSearchHint& h : searchHints_) h = NodeSearchHint{};
}

namespace {

// One step of the caret hit test on node n; true when it decided.
bool CaretStep(TextNode* n, int px, int py, int gap, bool multiLine, TextNode*& out) {
  if (InBand(n, py, gap)) {
    // The caret goes before the glyph for its left half and before the next visible node for the
    // rest. With x 10 and width 8, px 10 to 13 gives n and 14 onwards the next one; a null result
    // means the end of the text.
    if (n->x <= px && px < n->x + n->width / 2) {
      out = n;
      return true;
    }
    if (n->x + n->width / 2 <= px && px < n->x + n->Advance()) {
      TextNode* next = n->next;
      while (next && Hidden(next)) next = next->next;
      out = next;
      return true;
    }
  }
  if (multiLine && (n->flags & TN_LINE_BREAK) && n->Bottom() > py) {
    out = n;
    return true;
  }
  return false;
}

}  // namespace

TextNode* RichTextView::CaretNodeAt(int px, int py) const { return CaretSearch(px, py, false); }

TextNode* RichTextView::CaretNodeAtOrAfter(int px, int py) const { return CaretSearch(px, py, true); }

// Nodes are tried in order and the first decision wins; null stands for the end of the text. With
// stopAtLineEnd a point right of a wrapped line, which has no break to catch it, yields the start
// of the next line instead of running on.
TextNode* RichTextView::CaretSearch(int px, int py, bool stopAtLineEnd) const {
  const bool multi = !(flags_ & RTF_SINGLE_LINE);
  for (TextNode* n = head_; n; n = n->next) {
    if (Hidden(n)) continue;
    TextNode* out = nullptr;
    if (CaretStep(n, px, py, LineGap(LineHeightOf(n)), multi, out)) return out;
    if (!stopAtLineEnd) continue;
    TextNode* next = Visible(n->next);
    // The point lies past this line: the selection ends where the next
    // line starts.
    if (next && next->lineTop > py && n->lineTop <= py) return next;
  }
  return nullptr;
}

// Null counts as the end of the text, behind every node. The order is found by walking the list
// from the head.
bool RichTextView::ComesBefore(const TextNode* a, const TextNode* b) const {
  if (a == b || !a) return false;
  if (!b) return true;
  for (const TextNode* n = head_; n; n = n->next) {
    if (n == a) return true;
    if (n == b) return false;
  }
  return false;
}

// ---------------------------------------------------------------- selection

void RichTextView::OnMouseDown(int x, int y) {
  SetFocus(GetId());
  IntPoint p{x, y};
  ToContentPoint(p);
  // Links take the whole character under the point, not the caret's halves.
  if (TextNode* hit = NodeAt(p.x, p.y)) {
    if (hit->flags & TN_TEXT_LINK) {
      OpenTextLinkAt(hit);
    } else if (hit->flags & TN_LINK) {
      if (Hyperlink* link = FindLinkObject(hit)) link->OnClick(x, y);
    }
  }
  if (!(flags_ & RTF_SELECTABLE)) return;
  ClearSelection();
  TextNode* at = CaretNodeAt(p.x, p.y);
  caretNode_ = at;
  if (flags_ & RTF_CARET) PlaceCaret(at);
  // Kept in content coordinates, so that scrolling during the drag does not shift where the
  // selection began.
  anchor_ = endPoint_ = p;
  dragging_ = true;
}

// The selection stays; CollectCopyText returns nothing until this flag is down.
void RichTextView::OnMouseUp(int, int) { dragging_ = false; }

void RichTextView::OnDrag(int x, int y) {
  if (!(flags_ & RTF_SELECTABLE) || !dragging_) return;
  const IntRect r = GetTextRect();
  // A pointer above the text is moved to its top-left corner and one below to its bottom-right, so
  // whole lines are taken. Since y then equals the edge row, the test further down scrolls one
  // step per drag event. For rows 100 to 199, y 90 becomes 100 and scrolls up, y 230 becomes 199
  // and scrolls down.
  if (y < r.top) {
    x = r.left;
    y = r.top;
  } else if (y >= r.bottom) {
    x = r.right - 1;
    y = r.bottom - 1;
  } else {
    x = std::clamp(x, r.left, r.right - 1);
  }
  if (y == r.top) {
    ScrollUpStep();
  } else if (y == r.bottom - 1) {
    ScrollDownStep();
  }
  // Sideways scrolling moves half a glyph per event, at least 1, and stops at the content's edge:
  // at font size 16, content width 300 and text width 200, 96 + 8 is held at 100.
  const int half = std::max(1, style_.fontSize / 2);
  if (x == r.left && scrollX_ > 0) {
    scrollX_ = std::max(0, scrollX_ - half);
    ScheduleRepaint();
  } else if (x == r.right - 1 && scrollX_ < contentWidth_ - textWidth_) {
    scrollX_ = std::min(scrollX_ + half, std::max(0, contentWidth_ - textWidth_));
    ScheduleRepaint();
  }
  // Converted only now, since the steps above may have changed the scroll offsets.
  IntPoint p{x, y};
  ToContentPoint(p);
  endPoint_ = p;
  PaintHighlight();
}

void RichTextView::PaintHighlight() {
  TextNode* a = CaretNodeAt(anchor_.x, anchor_.y);
  TextNode* e = CaretNodeAtOrAfter(endPoint_.x, endPoint_.y);
  // A backward drag arrives with the ends reversed; the selection has to run from selStart_ up to
  // but not including selEnd_, with null for the end of the text.
  if (ComesBefore(e, a)) std::swap(a, e);
  if (a == e) {
    // Nothing between the two points.
    selStart_ = selEnd_ = nullptr;
    if (selection_) {
      selection_->Clear();
      selection_->Hide();
      selection_->Invalidate();
    }
    return;
  }
  selStart_ = a;
  selEnd_ = e;
  DrawSelection();
}

void RichTextView::DrawSelection() {
  if (!selection_ || !selStart_) return;
  if (drawHolds_ > 0) {
    drawOwed_ = true;
    return;
  }
  selection_->Show();
  selection_->Clear();
  for (TextNode* n = selStart_; n && n != selEnd_; n = n->next) {
    if (Hidden(n)) continue;
    const int gap = LineGap(LineHeightOf(n));
    const int left = n->x - scrollX_, top = n->lineTop - scrollY_;
    // The gap is included so that the rectangles of neighbouring lines meet.
    const int right = n->x + n->Advance() - scrollX_, bottom = n->Bottom() + gap - scrollY_;
    if (right > left && bottom > top) selection_->DrawRect(left, top, right - 1, bottom - 1, 1);
  }
  selection_->Invalidate();
}

void RichTextView::OnDoubleClick(int x, int y) {
  if (!(flags_ & RTF_SELECTABLE)) return;
  IntPoint p{x, y};
  ToContentPoint(p);
  TextNode* n = NodeAt(p.x, p.y);
  if (!n) return;
  // The press before the double click started a drag, and copying is refused while one runs.
  dragging_ = false;
  if (n->flags & TN_DOUBLE_BYTE) {
    selStart_ = n;
    selEnd_ = n->next;
  } else {
    auto isBreak = [](const TextNode* m) { return (m->flags & TN_LINE_BREAK) || ((m->flags & TN_SINGLE_BYTE) && m->code == ' '); };
    TextNode* start = head_;
    for (TextNode* m = head_; m && m != n; m = m->next)
      if (isBreak(m)) start = m->next;
    TextNode* end = n;
    while (end && !isBreak(end)) end = end->next;
    // In "ab cd", a click on c gives start c and end null, so cd is selected; one on the space
    // gives start a and end at the space, so ab is. Only a break right behind another break, or at
    // the very start, leaves nothing between.
    if (start == end) return;
    selStart_ = start;
    selEnd_ = end;
  }
  DrawSelection();
}

void RichTextView::SelectAll() {
  if (!head_) return;
  dragging_ = false;
  selStart_ = head_;
  selEnd_ = nullptr;
  DrawSelection();
}

void RichTextView::ClearSelection() {
  // A hidden highlight is left as it is: drawing one clears it first.
  if (selection_ && selection_->IsVisible()) {
    selection_->Hide();
    selection_->Clear();
    selection_->Invalidate();
  }
  selStart_ = selEnd_ = nullptr;
  dragging_ = false;
}

// ---------------------------------------------------------------- copying

std::string RichTextView::NodeText(const TextNode* node) const {
  if (!node || Hidden(node)) return {};
  if (node->flags & TN_OBJECT) {
    if (InlineObject* obj = ObjectOf(node)) return obj->GetAltText();
    if (node->flags & TN_ON_SHOW)
      if (const auto it = onShow_.find(node); it != onShow_.end()) return it->second.altText;
    return {};
  }
  if (node->flags & TN_LINE_BREAK) return "\n";
  std::string out(1, static_cast<char>(node->code & 0xff));
  if (node->flags & TN_DOUBLE_BYTE) out += static_cast<char>((node->code >> 8) & 0xff);
  return out;
}

std::string RichTextView::CollectCopyText() const {
  // Copying is refused for a password view, and while a drag runs the selection is not final.
  if ((flags_ & RTF_PASSWORD) || dragging_ || !selStart_) return {};
  std::string text;
  for (const TextNode* n = selStart_; n && n != selEnd_; n = n->next) text += NodeText(n);
  return text;
}

void RichTextView::Copy() {
  const std::string text = CollectCopyText();
  if (text.empty()) return;
  const RichTextClipboard& clipboard = Clipboard();
  if (clipboard.set) clipboard.set(text);
}

void RichTextView::PasteFromClipboard() {
  const RichTextClipboard& clipboard = Clipboard();
  if (!clipboard.get) return;
  const std::string text = clipboard.get();
  if (!text.empty()) AppendText(text);
}

void RichTextView::OnKey(int virtualKey, uint32_t) {
  if (virtualKey == kVirtualKeyC && IsCtrlHeld()) Copy();
}

void RichTextView::OnFocusLost() {
  // After the focus is gone the release of Ctrl may not arrive here, and the flag would stay set.
  ctrlHeld_ = false;
  caretNode_ = nullptr;
  HideCaret();
  if (flags_ & RTF_HIDE_ON_FOCUS_LOSS) {
    Hide();
    Invalidate();
  }
}

// ---------------------------------------------------------------- caret

void RichTextView::CreateCaret() {
  if (caret_ || !textCanvas_) return;
  caret_ = CreateCanvas(1, 10, 0);
  if (!caret_) return;
  GameObject* parent = selection_ ? static_cast<GameObject*>(selection_) : textCanvas_;
  caret_->SetDepth(parent->GetDepth() + 0.01);
  const IntRect r = GetTextRect();
  caret_->SetClipRect(r.left, r.top, r.right, r.bottom);
  caret_->SetColourKey(caretColour_);
  caret_->Clear();
  caret_->Hide();
  // The caret keeps its own visibility when the highlight is hidden.
  parent->AddChild(caret_, kCaretLinkFlags);
}

void RichTextView::SetCaretColour(uint32_t colour) {
  caretColour_ = colour;
  if (!caret_) return;
  caret_->SetColourKey(colour);
  caret_->Clear();
  caret_->Invalidate();
}

void RichTextView::SetTextColour(uint32_t colour) {
  style_.colour = colour;
  SetCaretColour(colour);
}

void RichTextView::PlaceCaret(TextNode* node) {
  if (!caret_ || !textCanvas_) return;
  // A node no longer in the list is treated like null: the caret goes to the end of the text.
  if (node && !OwnsNode(node)) node = nullptr;
  caretNode_ = node;
  if (drawHolds_ > 0) {
    // The drawing places it (and the input-method window).
    caretShown_ = true;
    drawOwed_ = true;
    return;
  }
  const bool single = (flags_ & RTF_SINGLE_LINE) != 0;
  int x = 0, bottom = 0, height = 0;
  TextNode* lastShown = node ? nullptr : LastShown();
  if (node) {
    height = LineHeightOf(node);
    bottom = node->Bottom();
    x = node->x;
  } else if (lastShown) {
    height = LineHeightOf(lastShown);
    // After a closing line break the caret stands on the empty line below, which has no node to
    // measure. With lineTop 40, height 16 and a line advance of 20, bottom is 76 and the caret
    // spans 60 to 76.
    if (!single && (lastShown->flags & TN_LINE_BREAK)) {
      x = 0;
      bottom = lastShown->lineTop + LineAdvance(height) + height;
    } else {
      x = lastShown->x + lastShown->Advance();
      bottom = lastShown->Bottom();
    }
  } else {
    // An empty view: a single line uses its full text height, several lines start at origin_ with
    // the font size.
    height = single ? textHeight_ : style_.fontSize;
    bottom = (single ? 0 : origin_) + height;
  }
  height = std::max(1, height);
  const IntRect r = GetTextRect();
  const int left = r.left + x - scrollX_;
  const int top = r.top + bottom - height - scrollY_;
  caret_->ResizeImage(1, height);
  caret_->GameObject::SetSize(1, height);
  caret_->SetColourKey(caretColour_);
  caret_->Clear();
  caret_->Show();
  // The vertical position given is the caret's middle; dividing by 2.0 keeps the half for odd
  // heights, so top 100 and height 15 give 107.5.
  caret_->SetPosition(left + 1, top + height / 2.0);
  caret_->Invalidate();
  // The old pulse must end before a new one starts, and alpha goes back to 1 because the pulse may
  // have stopped while faded.
  StopActionsOf(caret_->GetId());
  caret_->SetAlpha(1.0);
  caretBlink_ = StartAlphaPulse(caret_, 1.0, -1, 500, 1.0, 0.0);
  caretShown_ = true;
  plat::SetImePosition(left, top);
}

void RichTextView::HideCaret() {
  caretShown_ = false;
  if (!caret_) return;
  StopActionsOf(caret_->GetId());
  caret_->Hide();
  caret_->Invalidate();
}

void RichTextView::MoveCaretLeft() {
  if (dragging_) return;
  // With a selection the key only drops it and goes to its start. The node is saved first, because
  // ClearSelection resets selStart_.
  if (selStart_) {
    TextNode* start = selStart_;
    ClearSelection();
    PlaceCaret(start);
    return;
  }
  if (!caretShown_ || !head_ || caretNode_ == head_) return;
  TextNode* prev = caretNode_ ? NodeBefore(caretNode_) : last_;
  while (prev && Hidden(prev)) prev = NodeBefore(prev);
  if (!prev) return;
  caretNode_ = prev;
  if (prev->x < scrollX_) {
    scrollX_ = prev->x;
    Repaint(0);
  } else if (prev->lineTop < scrollY_) {
    ScrollUpStep();
  }
  PlaceCaret(prev);
}

void RichTextView::MoveCaretRight() {
  if (selStart_) {
    TextNode* end = selEnd_;
    ClearSelection();
    PlaceCaret(end);
    return;
  }
  if (!caretShown_ || !caretNode_) return;
  TextNode* passed = caretNode_;
  TextNode* next = Visible(passed->next);
  if (!next) {
    ScrollToEnd();
    // The caret after the last glyph stands one pixel right of it: a
    // single-line view scrolls two pixels further so that it stays inside.
    if ((flags_ & RTF_SINGLE_LINE) && contentWidth_ - scrollX_ >= textWidth_) {
      scrollX_ = contentWidth_ - textWidth_ + 2;
      Repaint(0);
    }
    PlaceCaret(nullptr);
    return;
  }
  caretNode_ = next;
  if (flags_ & RTF_SINGLE_LINE) {
    const int rightEnd = passed->x + passed->Advance();
    // Brings the passed glyph's right end and two pixels more into view: with an end at 205 and
    // text width 200, scrollX_ goes from 0 to 7.
    if (rightEnd + 2 > scrollX_ + textWidth_) {
      scrollX_ = std::max(0, rightEnd - textWidth_ + 2);
      Repaint(0);
    }
  } else if (next->Bottom() > scrollY_ + textHeight_) {
    ScrollDownStep();
  }
  PlaceCaret(next);
}

TextNode* RichTextView::LastOfLine(TextNode* lineStart) const {
  TextNode* lastOnLine = lineStart;
  for (TextNode* n = lineStart; n && n->lineTop == lineStart->lineTop; n = Visible(n->next)) lastOnLine = n;
  return lastOnLine;
}

// Moves the caret one line, aiming at its present x. The column is not remembered: after a short
// line the caret goes on from where it landed there.
void RichTextView::MoveCaretVertically(bool up) {
  if (!head_ || dragging_) return;
  if (selStart_) {
    TextNode* to = up ? selStart_ : selEnd_;
    ClearSelection();
    // Unlike left and right, the move then continues from that end of the selection.
    caretNode_ = to;
  }
  TextNode* first = Visible(head_);
  if (!first) return;
  // Where the caret stands: x and the top of its line.
  int x = 0, lineTop = first->lineTop;
  if (caretNode_) {
    x = caretNode_->x;
    lineTop = caretNode_->lineTop;
  } else {
    TextNode* lastShown = LastShown();
    if (!lastShown) return;
    if (lastShown->flags & TN_LINE_BREAK) {
      x = 0;
      lineTop = lastShown->lineTop + LineAdvance(LineHeightOf(lastShown));
    } else {
      x = lastShown->x + lastShown->Advance();
      lineTop = lastShown->lineTop;
    }
  }
  // The first node of the target line.
  TextNode* target = nullptr;
  if (up) {
    // target changes at each new lineTop, so it ends as the first node of the nearest line above:
    // with lines at 0, 20 and 40 and the caret at 40, it ends on the line at 20.
    for (TextNode* n = first; n && n->lineTop < lineTop; n = Visible(n->next))
      if (!target || n->lineTop != target->lineTop) target = n;
    if (!target) return;
    if (target->lineTop < scrollY_) ScrollUpStep();
  } else {
    for (TextNode* n = first; n; n = Visible(n->next))
      if (n->lineTop > lineTop) {
        target = n;
        break;
      }
    if (!target) {
      ScrollToEnd();
      PlaceCaret(nullptr);
      return;
    }
    if (target->Bottom() > scrollY_ + textHeight_) ScrollDownStep();
  }
  TextNode* hit = CaretNodeAt(x, target->lineTop);
  TextNode* lastOnLine = LastOfLine(target);
  // A search right of a short or wrapped line can return null or a node further down, so the
  // result counts only when it is on the target line.
  const bool onLine = hit && hit->lineTop == target->lineTop;
  if (!onLine) {
    // A shorter line: its last node; the end when that line ends the text.
    hit = (lastOnLine == last_ && !(lastOnLine->flags & TN_LINE_BREAK)) ? nullptr : lastOnLine;
  }
  PlaceCaret(hit);
}

void RichTextView::MoveCaretUp() { MoveCaretVertically(true); }
void RichTextView::MoveCaretDown() { MoveCaretVertically(false); }

// ---------------------------------------------------------------- links

Hyperlink* RichTextView::FindLinkObject(const TextNode* node) const {
  if (!node) return nullptr;
  const TextNode* start = nullptr;
  bool passed = false;
  for (const TextNode* n = head_; n; n = n->next) {
    if (n->flags & TN_LINK_FIRST) start = n;
    if (n == node) passed = true;
    if (passed && (n->flags & TN_LINK_LAST)) {
      if (!start) return nullptr;
      auto it = links_.find(start);
      if (it == links_.end()) return nullptr;
      return dynamic_cast<Hyperlink*>(FindObject(it->second));
    }
  }
  return nullptr;
}

// The address is the link's own visible text, put together from the unbroken run of TN_TEXT_LINK
// nodes around node. A plain node or an object ends a run: text gathered before node was met is
// thrown away, and after that the walk stops. In "aa bb" with both words linked and the space
// plain, a node in bb drops aa at the space and returns bb.
std::string RichTextView::TextLinkAt(const TextNode* node) const {
  std::string url;
  bool found = false;
  for (const TextNode* n = head_; n; n = n->next) {
    if (!(n->flags & TN_TEXT_LINK) || (n->flags & TN_OBJECT)) {
      if (found) break;
      url.clear();
      continue;
    }
    if (n == node) found = true;
    url += NodeText(n);
  }
  return found ? url : std::string();
}

void RichTextView::OpenTextLinkAt(TextNode* node) {
  if (!node || !(node->flags & TN_TEXT_LINK)) return;
  const std::string url = TextLinkAt(node);
  if (!url.empty()) OpenLink(url);
}

void RichTextView::OpenLink(const std::string& url) { plat::OpenLink(url); }

void RichTextView::LeaveHoveredLink(int x, int y) {
  if (!hoveredLinkId_) return;
  // Looked up by id, since the link object may be gone; the id is reset either way.
  if (auto* old = dynamic_cast<Hyperlink*>(FindObject(hoveredLinkId_))) old->OnMouseLeave(x, y);
  hoveredLinkId_ = 0;
}

void RichTextView::OnMouseMove(int x, int y) {
  IntPoint p{x, y};
  ToContentPoint(p);
  TextNode* n = NodeAt(p.x, p.y);
  if (n && (n->flags & TN_LINK) && !(n->flags & TN_TEXT_LINK)) {
    Hyperlink* link = FindLinkObject(n);
    if (link) {
      // Leave and enter are sent only when the link changes, old link first, so moving within one
      // link does not restart its effect.
      if (link->GetId() != hoveredLinkId_) {
        LeaveHoveredLink(x, y);
        link->OnMouseEnter(x, y);
      }
      link->ShowHandCursor(x, y);
      hoveredLinkId_ = link->GetId();
      return;
    }
  }
  LeaveHoveredLink(x, y);
  if (n && (n->flags & TN_TEXT_LINK))
    ShowHandCursor();
  else
    ShowArrowCursor();
}

void RichTextView::ShowHandCursor() { ShowHandOrArrowCursor(*this, true); }
void RichTextView::ShowArrowCursor() { ShowHandOrArrowCursor(*this, false); }
