/*
 * Turns keys, characters and clipboard text into edits of the node list kept by the base view.
 * Key-down events go to HandleEditKey first and, if it declines, to the view's OnKey; characters
 * come as separate events through OnChar. Typed and pasted text both end in AppendText, which
 * enforces the length limit. Submit copies the text, records it in the history and sends it to the
 * target. The placeholder is ordinary content told apart only by placeholderShown_, so GetText
 * returns it too while it stands there.
 */
#include "engine/widgets/rich_text_edit.h"

#include "engine/core/canvas_object.h"
#include "engine/core/engine_events.h"
#include "platform/text.h"

namespace {

constexpr uint32_t kEditorFlags = RTF_REPAINT_AT_ONCE | RTF_CARET | RTF_SELECTABLE | RTF_KEEP_END_VISIBLE;
constexpr int kEditorExtra = 512;

enum : int {
  kVkBack = 8,
  kVkTab = 9,
  kVkReturn = 13,
  kVkEscape = 27,
  kVkLeft = 37,
  kVkUp = 38,
  kVkRight = 39,
  kVkDown = 40,
  kVkDelete = 46,
  kVkV = 86,
};

}  // namespace

void RichTextEdit::Create(int width, int height, uint32_t flags) {
  singleLine_ = (flags & RTF_SINGLE_LINE) != 0;
  RichTextView::Create(width, height, flags | kEditorFlags, kEditorExtra);
  SetFontSize(height - 2);
  SetFocusable(1);
  AddSelfHandler(EV_CHAR);
  ScheduleRepaint();
}

// Target 0 stops the sending, though Submit still fills the history. Enter submits only when both
// ids are non-zero, and hideAfterSubmit affects Enter alone, not the submits made on change.
void RichTextEdit::SetSubmitEvent(int32_t targetId, int32_t messageId, int hideAfterSubmit) {
  submitTarget_ = targetId;
  submitMessage_ = messageId;
  hideAfterSubmit_ = hideAfterSubmit != 0;
}

void RichTextEdit::SetNextEditor(RichTextEdit* editor) { nextEditorId_ = editor ? editor->GetId() : 0; }

// ---------------------------------------------------------------- events

int RichTextEdit::OnEvent(const EventRecord& record) {
  switch (record.messageId) {
    case EV_KEY_DOWN:
      // The view's own key-down case is not reached from here, so Ctrl has to be tracked before
      // the key is handled.
      TrackKeys(record);
      if (record.param2) OnKeyDownEvent(*reinterpret_cast<const InputData*>(record.param2));
      return 1;
    case EV_CHAR:
      if (record.param2) OnChar(*reinterpret_cast<const InputData*>(record.param2));
      return 1;
    default:
      return RichTextView::OnEvent(record);
  }
}

void RichTextEdit::OnKeyDownEvent(const InputData& in) {
  ClearPlaceholder();
  if (!HandleEditKey(in.keyDown, in.keyData)) OnKey(in.keyDown, in.keyData);
}

int RichTextEdit::HandleEditKey(int virtualKey, uint32_t keyFlags) {
  const bool history = singleLine_ && (flags_ & RTF_HISTORY) && !history_.empty();
  switch (virtualKey) {
    case kVkBack:
      DeleteBackward();
      SubmitOnChange();
      return 1;
    case kVkTab:
      OnTab();
      return 1;
    case kVkReturn:
      OnEnter();
      return 1;
    case kVkEscape:
      OnEscape();
      return 1;
    case kVkLeft:
      MoveCaretLeft();
      return 1;
    case kVkUp:
      if (history)
        RecallHistory(-1);
      else
        MoveCaretUp();
      return 1;
    case kVkRight:
      MoveCaretRight();
      return 1;
    case kVkDown:
      if (history)
        RecallHistory(+1);
      else
        MoveCaretDown();
      return 1;
    case kVkDelete:
      DeleteForward();
      SubmitOnChange();
      return 1;
    case kVkV:
      // Without Ctrl the key is declined; the letter itself arrives as a character event.
      if (!IsCtrlHeld()) return 0;
      Paste();
      return 1;
    default:
      return 0;
  }
}

void RichTextEdit::OnChar(const InputData& in) {
  // Unsigned, because a double-byte lead held in a signed char would be negative and fall under
  // the control-character test below.
  const auto lead = static_cast<unsigned char>(in.chars[0]);
  // Control characters (Enter, Tab, Backspace and every Ctrl combination)
  // arrive as key-down events; as characters they insert nothing.
  if (lead < 0x20 || lead == 0x7f) return;
  char bytes[3] = {in.chars[0], 0, 0};
  if (plat::IsGbkLead(lead)) {
    if (in.chars[1] == 0) return;  // half a character
    bytes[1] = in.chars[1];
  }
  // Text from an input method comes without a key-down: the first character
  // ends the hint too, so that a later key does not clear what was typed.
  ClearPlaceholder();
  AppendText(bytes);
  SubmitOnChange();
}

void RichTextEdit::OnMouseDown(int x, int y) {
  RichTextView::OnMouseDown(x, y);
  // The hint goes at the first click; the flag stays until the first key or
  // Focus.
  if (placeholderShown_) Clear();
}

// ---------------------------------------------------------------- keys

void RichTextEdit::OnEnter() {
  if (singleLine_ && submitTarget_ != 0 && submitMessage_ != 0) {
    Submit();
    if (hideAfterSubmit_) {
      Hide();
      Invalidate();
    }
    return;
  }
  AppendText("\r\n");
}

void RichTextEdit::OnTab() {
  if (nextEditorId_ == 0) return;
  if (auto* next = dynamic_cast<RichTextEdit*>(FindObject(nextEditorId_))) next->Focus();
}

void RichTextEdit::OnEscape() { SetFocus(0); }

void RichTextEdit::Paste() {
  PasteFromClipboard();
  SubmitOnChange();
}

void RichTextEdit::SubmitOnChange() {
  if (flags_ & RTF_SUBMIT_ON_CHANGE) Submit();
}

void RichTextEdit::RecallHistory(int step) {
  const int n = static_cast<int>(history_.size());
  if (n == 0) return;
  Clear();
  // The index wraps at both ends. With 3 entries, a step back from 0 gives (0 + 3 - 1) % 3 = 2 and
  // a step forward from 2 gives (2 + 3 + 1) % 3 = 0; adding n again keeps larger backward steps
  // from going negative.
  historyIndex_ = ((historyIndex_ + n + step) % n + n) % n;
  AppendText(history_[historyIndex_]);
  SelectAll();
}

// ---------------------------------------------------------------- text

int RichTextEdit::NodeLength(const TextNode* node) {
  if (node->flags & TN_OBJECT) return kObjectLength;
  return (node->flags & TN_DOUBLE_BYTE) ? 2 : 1;
}

std::string RichTextEdit::GetText() const {
  std::string text;
  for (const TextNode* n = head_; n; n = n->next) {
    if (n->flags & TN_OBJECT) {
      text += "[控件]";
    } else if (n->flags & TN_DOUBLE_BYTE) {
      // The low byte of code is the first byte of the pair: 0xE3C4 is written as C4 E3.
      text += static_cast<char>(n->code & 0xff);
      text += static_cast<char>((n->code >> 8) & 0xff);
    } else {
      text += static_cast<char>(n->code & 0xff);
    }
  }
  return text;
}

int RichTextEdit::GetTextLength() const {
  int length = 0;
  for (const TextNode* n = head_; n; n = n->next) length += NodeLength(n);
  return length;
}

int RichTextEdit::AppendText(std::string_view markup) {
  const size_t end = markup.find('\0');
  if (end != std::string_view::npos) markup = markup.substr(0, end);
  if (markup.empty()) return 0;
  if (maxLength_ <= 0) return RichTextView::AppendText(markup);
  // With a selection there may still be room once it is replaced, so only input without one is
  // refused up front.
  if (!HasSelection() && GetTextLength() >= maxLength_) {
    OnMaxLength();
    return 0;
  }
  // Replace the selection first, so that the insertion point is known.
  if (HasSelection()) {
    DeleteForward();
    ClearSelection();
  }
  // A null caretNode_ means the end of the text, where the new nodes follow last_.
  TextNode* after = OwnsNode(caretNode_) ? caretNode_ : nullptr;
  TextNode* before = after ? NodeBefore(after) : last_;
  const int r = RichTextView::AppendText(markup);
  // The new nodes run from after `before` up to `after`. (Old lines dropped
  // at the line limit take `before` with them; the run then starts at the
  // head.)
  TextNode* first = (before && OwnsNode(before)) ? before->next : head_;
  int inserted = 0;
  for (TextNode* n = first; n && n != after; n = n->next) inserted += NodeLength(n);
  // Room left for the new nodes, measured after insertion because markup is not one byte per node.
  // Limit 10, 8 already there and 5 pasted: 10 - (13 - 5) = 2, so everything after the first 2
  // units goes. A double-byte character that only half fits goes whole.
  const int budget = maxLength_ - (GetTextLength() - inserted);
  int kept = 0;
  for (TextNode* n = first; n && n != after; n = n->next) {
    kept += NodeLength(n);
    if (kept > budget) {
      // Only the new input is cut: what the user had stays.
      DeleteRange(n, after);
      caretNode_ = after;
      EnsureVisible();
      ScheduleRepaint();
      OnMaxLength();
      // n was in the deleted range, so the walk must not go on.
      break;
    }
  }
  return r;
}

// Leaves the stored text alone: GetText still returns the real characters, while CollectCopyText
// returns nothing.
void RichTextEdit::SetPassword(int on) {
  if (on)
    flags_ |= RTF_PASSWORD;
  else
    flags_ &= ~RTF_PASSWORD;
  ScheduleRepaint();
}

// ---------------------------------------------------------------- submit, history

void RichTextEdit::AddHistory(const std::string& text) {
  if (!(flags_ & RTF_HISTORY)) return;
  history_.push_back(text);
  historyIndex_ = static_cast<int>(history_.size()) - 1;
}

void RichTextEdit::Submit() {
  const std::string text = GetText();
  AddHistory(text);
  if (submitTarget_ == 0) return;
  const intptr_t block = NewEventBlock(text.c_str(), text.size() + 1);
  if (!block) return;
  // The receiver is the one to free the block, so without a receiver it has to be freed here or it
  // would leak.
  if (!FindObject(submitTarget_)) {
    FreeEventBlock(block);
    return;
  }
  SendEvent(MakeEvent(submitTarget_, submitMessage_, block, reinterpret_cast<intptr_t>(this)));
}

// ---------------------------------------------------------------- focus, input

void RichTextEdit::ClearPlaceholder() {
  if (!placeholderShown_) return;
  Clear();
  placeholderShown_ = false;
}

void RichTextEdit::Focus() {
  BringToFront();
  SetFocus(GetId());
  ClearPlaceholder();
  PlaceCaret(caretNode_);
}

void RichTextEdit::DisableInput() {
  SetSelectable(0);
  RemoveHandlers(EV_CHAR);
  RemoveHandlers(EV_KEY_DOWN);
}

void RichTextEdit::EnableInput() {
  // Off first, so that no handler is ever registered twice.
  DisableInput();
  // SetSelectable(0) leaves the button-up and key-up handlers registered, so DisableInput has not
  // removed them.
  if (textCanvas_) textCanvas_->RemoveHandlers(EV_LBUTTON_UP);
  RemoveHandlers(EV_KEY_UP);
  SetSelectable(1);
  AddSelfHandler(EV_CHAR);
  // SetSelectable(1) has just registered key-down; that entry is replaced, not doubled.
  RemoveHandlers(EV_KEY_DOWN);
  AddSelfHandler(EV_KEY_DOWN);
}

void RichTextEdit::SetPlaceholder(const std::string& text, uint32_t colour) {
  Clear();
  const uint32_t typed = style_.colour;
  style_.colour = colour;
  // The base version is called directly, so the hint is not cut by the length limit.
  RichTextView::AppendText(text);
  // Typed text takes the colour it had, not the hint's.
  style_.colour = typed;
  placeholderShown_ = true;
}
