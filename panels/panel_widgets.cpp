/*
 * Draws stretched pictures and implements the small input widgets built on them: a 0 to 100
 * slider, a digits-only line editor, and two fields that put such an editor on a background
 * picture, one of them with a drop-down of earlier entries. Each widget builds its canvases once,
 * then has a single routine that redraws or lays out everything from the stored values, and the
 * setters just store and call it. Parts send their events to the widget's own id, where OnEvent
 * turns them into value changes. A field's canvases must exist before its line editor, which is
 * placed on them.
 */
#include "panels/panel_widgets.h"

#include <algorithm>
#include <cmath>

#include "engine/core/canvas_object.h"
#include "engine/core/engine_events.h"
#include "engine/core/engine_log.h"
#include "engine/core/game_core.h"
#include "engine/widgets/button.h"
#include "platform/text.h"

namespace {

constexpr uint32_t kLabelKey = 0xF7F2F1;   // (241, 242, 247)
constexpr uint32_t kLabelText = 0x575757;  // (87, 87, 87)
constexpr uint32_t kHoverTint = 0x0000FF;  // (255, 0, 0)
constexpr uint32_t kMagenta = 0xFF00FF;
// The label follows the thumb's moves but shows and hides on its own.
constexpr uint32_t kFollowMoves = 0x18082;
constexpr int kLabelWidth = 25;
constexpr int kLabelHeight = 20;
constexpr int kSingleLineHeight = 14;

// Offsets add to the picture's own source origin, so a picture that is itself a piece of a larger
// image is cut correctly.
ImageInfo Part(const ImageInfo& picture, int sx, int sy, int sw, int sh) {
  ImageInfo part = picture;
  part.sourceX = picture.sourceX + sx;
  part.sourceY = picture.sourceY + sy;
  part.width = sw;
  part.height = sh;
  return part;
}

void DrawPart(CanvasObject& c, const ImageInfo& picture, int sx, int sy, int sw, int sh, int x, int y, int w,
              int h) {
  // Slices of a very small picture or target can come out empty; they are skipped here so that the
  // callers need not check.
  if (sw <= 0 || sh <= 0 || w <= 0 || h <= 0) return;
  c.DrawImage(Part(picture, sx, sy, sw, sh), x, y, w, h, 0.0, 1.0);
}

}  // namespace

// ---------------------------------------------------------------- drawing helpers

void DrawNineSlice(CanvasObject& canvas, const ImageInfo& picture, int w, int h) {
  const int pw = picture.width, ph = picture.height;
  if (!picture.frame || pw <= 0 || ph <= 0 || w <= 0 || h <= 0) return;
  // Corners are a third of the smaller of picture and target, so they never overlap. A 30x30
  // picture on a 100x20 target gives cw 10 and ch 6: target columns 10, 80, 10 and rows 6, 8, 6,
  // while the source rows are 6, 18, 6.
  const int cw = std::min(w, pw) / 3, ch = std::min(h, ph) / 3;
  // Source and target columns and rows: corner, middle, corner.
  const int sx[3] = {0, cw, pw - cw}, sw[3] = {cw, pw - 2 * cw, cw};
  const int dx[3] = {0, cw, w - cw}, dw[3] = {cw, w - 2 * cw, cw};
  const int sy[3] = {0, ch, ph - ch}, sh[3] = {ch, ph - 2 * ch, ch};
  const int dy[3] = {0, ch, h - ch}, dh[3] = {ch, h - 2 * ch, ch};
  for (int r = 0; r < 3; ++r)
    for (int col = 0; col < 3; ++col)
      DrawPart(canvas, picture, sx[col], sy[r], sw[col], sh[r], dx[col], dy[r], dw[col], dh[r]);
}

void DrawThreeSliceH(CanvasObject& canvas, const ImageInfo& picture, int x, int y, int w, int h) {
  const int pw = picture.width;
  if (!picture.frame || pw <= 0 || w <= 0 || h <= 0) return;
  const int ph = picture.height;
  if (w <= pw) {
    // The two halves meet in the middle: the picture's left w/2 and its
    // right w - w/2 columns.
    const int left = w / 2;
    DrawPart(canvas, picture, 0, 0, left, ph, x, y, left, h);
    DrawPart(canvas, picture, pw - (w - left), 0, w - left, ph, x + left, y, w - left, h);
    return;
  }
  // A 21 pixel picture drawn 50 wide keeps two ends of 10 columns; the 2 columns from its middle
  // are stretched over the 30 pixels between them. Just the middle stretches, so the ends keep
  // their shape across the width.
  const int half = pw / 2;
  DrawPart(canvas, picture, 0, 0, half, ph, x, y, half, h);
  DrawPart(canvas, picture, half, 0, std::min(2, pw - half), ph, x + half, y, w - 2 * half, h);
  DrawPart(canvas, picture, pw - half, 0, half, ph, x + w - half, y, half, h);
}

// ---------------------------------------------------------------- PercentSlider

void PercentSlider::Create(const ImageInfo& track, const ImageInfo& thumb, int orientation,
                           const EventRecord* changeEvent, int value, int enabled) {
  trackImage_ = track;
  thumbImage_ = thumb;
  orientation_ = orientation;
  if (changeEvent) change_ = *changeEvent;
  // An initial value out of range is clamped, whereas SetValue ignores one.
  value_ = std::clamp(value, 0, 100);
  enabled_ = enabled;
  track_ = CreateCanvas(std::max(track.width, 1), std::max(track.height, 1), kMagenta);
  thumb_ = CreateCanvas(std::max(thumb.width, 1), std::max(thumb.height, 1), kMagenta);
  label_ = CreateCanvas(kLabelWidth, kLabelHeight, kMagenta);
  if (!track_ || !thumb_ || !label_) return;
  AddThumbTrackHandlers(thumb_, track_, GetId());
  SetBody(track_, LINK_PART);
  label_->SetColourKey(kLabelKey);
  label_->SetFont(12, 400, kWidgetFace);
  label_->SetTextColour(kLabelText, 1.0);
  label_->SetDepth(track_->GetDepth() + 0.2);
  // Starts hidden: Redraw refreshes the number only while the label is visible, and the thumb's
  // enter and press messages show it.
  label_->Hide();
  thumb_->SetDepth(track_->GetDepth() + 0.1);
  thumb_->AddChild(label_, kFollowMoves);
  track_->AddChild(thumb_, LINK_PART_NO_SIZE);
  // Placed beside the thumb just once: to its left on a vertical slider, above it on a horizontal
  // one. Later moves of the thumb, beginning with the Redraw below, carry the label along.
  if (IsVertical())
    label_->SetPosition(thumb_->GetLeft() - 18, thumb_->GetY());
  else
    label_->SetPosition(thumb_->GetX(), thumb_->GetTop() - 20);
  Redraw();
}

void PercentSlider::SetSliderEnabled(int flag) {
  enabled_ = flag;
  Redraw();
}

void PercentSlider::DrawLabel() {
  if (!label_) return;
  label_->Clear();
  label_->DrawRect(1, 1, 23, 18, 0);
  label_->DrawTextCentred(12, 10, plat::FormatText("%d", value_).c_str());
  label_->Invalidate();
}

// Repaints track and thumb from the stored state and puts the thumb where the value says. Every
// change of value, hover or enabled state ends here, so the picture cannot lag behind the fields.
// Nothing is sent to the receiver.
void PercentSlider::Redraw() {
  if (!track_ || !thumb_) return;
  track_->Clear();
  track_->DrawImage(trackImage_, 0, 0, 0, 0, 0.0, 1.0);
  if (!enabled_) track_->Tint(0, 0.2);
  track_->Invalidate();
  thumb_->Clear();
  thumb_->DrawImage(thumbImage_, 0, 0, 0, 0, 0.0, 1.0);
  if (!enabled_)
    thumb_->Tint(0, 0.2);
  else if (hover_)
    thumb_->Tint(kHoverTint, 0.2);
  // Vertical sliders count from the bottom: on a 200 pixel track a fraction of 0.25 puts the thumb
  // 50 pixels above the lower end. Horizontal ones count from the left.
  const double f = GetFraction();
  if (IsVertical())
    thumb_->SetPosition(GetX(), GetBottom() - f * trackImage_.height);
  else
    thumb_->SetPosition(GetLeft() + f * trackImage_.width, GetY());
  thumb_->Invalidate();
  if (!enabled_) {
    label_->Hide();
    label_->Invalidate();
  } else if (label_->IsVisible()) {
    DrawLabel();
  }
}

// For setting the value from code: a value outside 0 to 100 is ignored, and no change event is
// sent, so a receiver may call this without being called back.
void PercentSlider::SetValue(int value) {
  if (value < 0 || value > 100) return;
  value_ = value;
  Redraw();
}

void PercentSlider::FireChange() {
  if (change_.targetId == 0) return;
  // The record is copied so that the stored one keeps its own param1. The receiver gets a pointer
  // to the slider's live value, not the number itself.
  EventRecord e = change_;
  e.param1 = reinterpret_cast<intptr_t>(&value_);
  SendEvent(e);
}

void PercentSlider::SetValueFromMouse(int value) {
  value = std::clamp(value, 0, 100);
  // A drag sends many messages that give the same whole percent; only a real change is redrawn and
  // reported. The value is stored before FireChange, since the event points at it.
  if (value == value_) return;
  value_ = value;
  Redraw();
  FireChange();
}

int PercentSlider::OnEvent(const EventRecord& record) {
  const int32_t id = record.messageId;
  // The thumb and track messages are taken as one continuous range of ids; an id inside it without
  // a case below is still consumed.
  if (id < kThumbEnter || id > kTrackPress) return Control::OnEvent(record);
  // A disabled slider swallows its mouse messages, except the click, which does no more than hide
  // the label.
  if (!enabled_ && id != kThumbClick) return 1;
  const auto* in = reinterpret_cast<const InputData*>(record.param2);
  switch (id) {
    case kThumbEnter:
      hover_ = 1;
      Redraw();
      DrawLabel();
      label_->Show();
      label_->Invalidate();
      return 1;
    case kThumbLeave:
      hover_ = 0;
      Redraw();
      label_->Hide();
      label_->Invalidate();
      return 1;
    case kThumbPress:
      DrawLabel();
      label_->Show();
      label_->Invalidate();
      return 1;
    case kThumbClick:
      label_->Hide();
      label_->Invalidate();
      return 1;
    case kThumbDrag: {
      if (!in || !track_ || !thumb_) return 1;
      if (IsVertical()) {
        const double h = track_->GetHeight();
        // While the thumb's centre is beyond either end of the track the value stays as it is.
        // This also keeps a track of no height out of the division.
        if (h < 1 || thumb_->GetY() < track_->GetTop() || thumb_->GetY() > track_->GetBottom()) return 1;
        // A pointer 45 pixels above the bottom of a 150 pixel track gives 45 * 100 / 150 = 30.
        // Fractions are cut off, and SetValueFromMouse clamps a pointer beyond the ends.
        SetValueFromMouse(static_cast<int>((track_->GetBottom() - in->y) * 100 / h));
      } else {
        const double w = track_->GetWidth();
        if (w < 1 || thumb_->GetX() < track_->GetLeft() || thumb_->GetX() > track_->GetRight()) return 1;
        SetValueFromMouse(static_cast<int>((in->x - track_->GetLeft()) * 100 / w));
      }
      return 1;
    }
    case kTrackPress: {
      if (!in || !thumb_) return 1;
      int step = 0;
      if (IsVertical()) {
        // y grows downwards, so a press below the thumb lowers the value and one above raises it.
        // A press level with the thumb changes nothing, and a step past 0 or 100 stops there.
        if (in->y > thumb_->GetBottom()) step = -kPressStep;
        else if (in->y < thumb_->GetTop()) step = kPressStep;
      } else {
        if (in->x < thumb_->GetLeft()) step = -kPressStep;
        else if (in->x > thumb_->GetRight()) step = kPressStep;
      }
      if (step != 0) SetValueFromMouse(value_ + step);
      return 1;
    }
  }
  return 1;
}

// ---------------------------------------------------------------- RichLineBox

bool IsDigitText(std::string_view text) {
  // Without this check all_of would accept empty text, and Paste relies on blank text being
  // refused.
  if (text.empty()) return false;
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void RichLineBox::OnChar(const InputData& in) {
  if (!(lineFlags_ & kInputAllowed)) return;
  // The character itself: the digit keys also type "!@#$%^&*()" with Shift.
  if (in.chars[0] < '0' || in.chars[0] > '9' || in.chars[1] != 0) return;
  RichTextEdit::OnChar(in);
}

void RichLineBox::OnKeyDownEvent(const InputData& in) {
  if (lineFlags_ & kInputAllowed) RichTextEdit::OnKeyDownEvent(in);
}

// Adds the clipboard's text if it is a whole number once the outer white space is gone: "
// 1200\r\n" becomes "1200", while "12 00", "-5" and blank text are refused and logged. The whole
// paste is refused, never just the wrong characters.
void RichLineBox::Paste() {
  if (!(lineFlags_ & kInputAllowed)) return;
  const RichTextClipboard& clipboard = Clipboard();
  if (!clipboard.get) return;
  std::string text = clipboard.get();
  const size_t first = text.find_first_not_of(" \t\r\n");
  const size_t last = text.find_last_not_of(" \t\r\n");
  text = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
  if (!IsDigitText(text)) {
    WriteRunLog("amount field: a paste that is not a whole number is refused");
    return;
  }
  AppendText(text);
  SubmitOnChange();
}

// Used for pastes and for text set by the program. It checks neither for digits nor for
// kInputAllowed, so a caller that needs those rules must apply them first, as Paste does. Returns
// 0 when nothing is added because the text is empty or the field is full.
int RichLineBox::AppendText(std::string_view text) {
  if (const size_t end = text.find('\0'); end != std::string_view::npos) text = text.substr(0, end);
  if (text.empty()) return 0;
  if (maxLength_ > 0 && GetTextLength() >= maxLength_) return 0;
  // Bold is done with markup around the new text: "12" is passed on as "<e=b>12<>".
  const std::string wrapped = (lineFlags_ & kBoldText) ? "<e=b>" + std::string(text) + "<>" : std::string(text);
  // The editor cuts what passes the maximum from the new text.
  const int r = RichTextEdit::AppendText(wrapped);
  ScheduleRepaint();
  return r;
}

void RichLineBox::Focus() {
  SetFocus(GetId());
  ClearPlaceholder();
  PlaceCaret(caretNode_);
}

// ---------------------------------------------------------------- AmountField

bool AmountField::CreateCanvases(const char* who, ImageInfo& picture, bool drawPicture) {
  FindImage(picture, kInputBoxPicture, 0);
  const int pw = picture.width, ph = picture.height;
  if (!picture.frame || pw <= 0 || ph <= 0) {
    WriteRunLog("%s: the picture %s is missing", who, kInputBoxPicture);
    if (GameCore* core = GetCore()) core->SendMessage(1010, 1002, 0, 0);
    return false;
  }
  body_ = CreateCanvas(pw, ph, kNoColour);
  background_ = CreateCanvas(pw, ph, kNoColour);
  if (!body_ || !background_) return false;
  body_->Show();
  body_->Invalidate();
  SetBody(body_, LINK_PART);
  // A field that draws its background in its own layout passes false here.
  if (drawPicture) background_->DrawImage(picture, 0, 0, 0, 0, 0.0, 1.0);
  background_->SetDepth(body_->GetDepth() + 0.1);
  body_->AddChild(background_, LINK_PART);
  return true;
}

bool AmountField::CreateLineBox(int w, int h) {
  auto* line = new RichLineBox();
  // Deleted only when the add failed and the box is not attached either; an attached box is still
  // held elsewhere and must not be freed here.
  if (!AddObject(line) && !line->IsAttached()) {
    delete line;
    return false;
  }
  line_ = line;
  line_->Create(w, h, RTF_SINGLE_LINE | RTF_HISTORY);
  line_->SetBackgroundColour(kLineBackground);
  line_->SetTextColour(0);
  line_->SetDepth(body_->GetDepth() + 0.2);
  // A new field takes the keyboard focus as soon as its line editor exists.
  line_->Focus();
  body_->AddChild(line_, LINK_PART_NO_SIZE);
  return true;
}

// Both canvases must exist. They are left cleared, so the caller has to draw the background again
// after each resize.
void AmountField::ResizeCanvases(int w, int h) {
  body_->ResizeImage(w, h);
  body_->SetSize(w, h);
  body_->Clear();
  background_->ResizeImage(w, h);
  background_->SetSize(w, h);
  background_->Clear();
}

void AmountField::Focus() {
  if (line_) line_->Focus();
}

void AmountField::Clear() {
  if (line_) line_->Clear();
}

void AmountField::AppendText(const std::string& text) {
  if (!line_) return;
  line_->AppendText(text);
  line_->Focus();
}

std::string AmountField::GetText() const { return line_ ? line_->GetText() : std::string(); }

// Applies only to an existing line editor; a limit set before that is not remembered.
void AmountField::SetMaxLength(int bytes) {
  if (line_) line_->SetMaxLength(bytes);
}

// ---------------------------------------------------------------- InputBox

int InputBox::OnCreate() {
  ImageInfo picture;
  // The result is 1 on failure too, so the later methods check the parts they use.
  if (!CreateCanvases("input box", picture, true)) return 1;
  const int pw = picture.width, ph = picture.height;
  if (!CreateLineBox(pw - 4, ph - 4)) return 1;
  FillInner(2, 2, pw - 2, ph - 2, kLineBackground);
  return 1;
}

// A size of 0 stands for the picture's own size, and a negative one is ignored.
void InputBox::SetSize(int w, int h) {
  if (w < 0 || h < 0) return;
  width_ = w;
  height_ = h;
  SetBackground();
}

void InputBox::SetWidth(int w) {
  if (w < 0) return;
  width_ = w;
  SetBackground();
}

void InputBox::SetHeight(int h) {
  if (h < 0) return;
  height_ = h;
  SetBackground();
}

void InputBox::SetBackground() {
  if (!body_ || !background_) return;
  ImageInfo picture;
  FindImage(picture, kInputBoxPicture, 0);
  // Width and height fall back separately: with width 200 and height 0 the field is 200 wide and
  // as high as the picture.
  const int w = width_ ? width_ : picture.width;
  const int h = height_ ? height_ : picture.height;
  if (w <= 0 || h <= 0) return;
  ResizeCanvases(w, h);
  DrawNineSlice(*background_, picture, w, h);
  background_->SetPosition(GetX(), GetY());
  background_->Show();
  background_->Invalidate();
  if (line_) {
    // The editor either fills the field inside a 2 pixel border or is one line high, depending on
    // its OBJ_PIXEL_HIT flag: in a field 30 high that is 26 or 14. Both are centred on the
    // background.
    const int lineHeight = (line_->GetFlags() & OBJ_PIXEL_HIT) ? h - 4 : kSingleLineHeight;
    line_->SetSize(w - 4, lineHeight);
    line_->SetPosition(background_->GetX(), background_->GetY());
    line_->Show();
    line_->Invalidate();
  }
  // Comes after the nine slices, because it paints over their middle and leaves a 2 pixel frame of
  // the picture.
  FillInner(2, 2, w - 2, h - 2, kLineBackground);
}

// x1 and y1 are exclusive. Magenta means no fill and leaves the picture as it is.
void InputBox::FillInner(int x0, int y0, int x1, int y1, uint32_t colour) {
  if (colour == kMagenta || !background_) return;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) background_->SetPixel(x, y, colour);
  background_->Invalidate();
}

void InputBox::SetLineFlags(uint32_t flags) {
  if (line_) line_->SetLineFlags(flags);
}

uint32_t InputBox::GetLineFlags() const { return line_ ? line_->GetLineFlags() : 0; }

// ---------------------------------------------------------------- DropDownList

void DropDownList::RemoveItemByText(const char* text) {
  if (text) {
    // Walks the links rather than the items, so removing the first item needs no special case.
    // Only the first match is removed; another item with the same label stays.
    for (TextButton** link = FirstItemLink(); *link; link = &(*link)->next) {
      TextButton* item = *link;
      if (item->GetLabel() != text) continue;
      *link = item->next;
      item->next = nullptr;
      // Unlinked and detached before it is destroyed, so that neither the item chain nor the
      // parent keeps a pointer to it, and its id can still be read.
      RemoveChild(item->GetId());
      DestroyObject(item, 1);
      break;
    }
  }
  Layout();
}

// ---------------------------------------------------------------- HistoryInputBox

int HistoryInputBox::OnCreate() {
  ImageInfo button, field;
  FindImage(button, kHistoryDropPicture, 0);
  // The picture is left undrawn because Relayout at the end draws it at the final width.
  if (!CreateCanvases("history box", field, false)) return 1;
  CreateLineBox(std::max(field.width - 20, 1), std::max(field.height - 4, 1));
  auto* drop = new Button();
  if (AddObject(drop) || drop->IsAttached()) {
    drop_ = drop;
    // The button's event comes back to this object, where OnEvent opens or closes the list.
    const EventRecord click = MakeEvent(GetId(), kToggleEvent);
    drop_->Create(button, &click, 0, 0);
    drop_->SetSound(Button::kSoundHover, kTouchSound);
    drop_->SetSound(Button::kSoundPress, kHitSound);
    drop_->SetFireOnPress();
    drop_->SetDepth(body_->GetDepth() + 0.2);
    body_->AddChild(drop_, LINK_PART_NO_SIZE);
  } else {
    delete drop;
  }
  Relayout();
  return 1;
}

// Fits the background, line editor and button to the current width; the height is always the
// picture's. The editor and the button are each optional, so a field that lacks one is still laid
// out.
void HistoryInputBox::Relayout() {
  if (!body_ || !background_) return;
  ImageInfo field;
  FindImage(field, kInputBoxPicture, 0);
  const int w = width_ ? width_ : field.width;
  const int h = field.height;
  if (w <= 0 || h <= 0) return;
  ResizeCanvases(w, h);
  DrawThreeSliceH(*background_, field, 0, 0, w, h);
  background_->SetPosition(GetX(), GetY());
  background_->Invalidate();
  const int buttonWidth = drop_ ? static_cast<int>(drop_->GetWidth()) : 0;
  if (line_) {
    const int lineWidth = std::max(w - buttonWidth, 1);
    line_->SetSize(lineWidth, std::max(h - 4, 1));
    // Positions are centres, hence the half width: a 150 wide field with a 20 wide button has a
    // 130 wide editor, centred 3 + 65 = 68 pixels from the left edge.
    line_->SetPosition(background_->GetLeft() + 3 + lineWidth / 2.0, background_->GetY());
    line_->Show();
    line_->Invalidate();
  }
  if (drop_) {
    drop_->SetPosition(background_->GetRight() + 1 - buttonWidth / 2.0, line_ ? line_->GetY() : GetY());
    drop_->Show();
    drop_->Invalidate();
  }
}

void HistoryInputBox::SetWidth(int w) {
  if (w < 0) return;
  width_ = w;
  Relayout();
}

// Adds an entry to the drop-down, which is created with the first one. Equal texts are not merged.
void HistoryInputBox::AddHistoryEntry(const std::string& text) {
  if (!list_) {
    auto* list = new DropDownList();
    if (!AddObject(list) && !list->IsAttached()) {
      delete list;
      return;
    }
    list_ = list;
    const int w = static_cast<int>(body_ ? body_->GetWidth() : GetWidth());
    list_->Create(std::max(w - 2, 1), 20, 12, kListKey);
    list_->SetTopLayer();
    list_->SetFocusable(1);
    list_->SetDepth(kListDepth);
  }
  // At the limit the oldest entry makes room. Its item goes first, because the item's click record
  // points at the text that pop_front frees.
  if (entries_.size() >= kMaxEntries) {
    list_->RemoveItemByText(entries_.front().c_str());
    entries_.pop_front();
  }
  entries_.push_back(text);
  // The record points at the stored copy, since the caller's text may be gone by the time of a
  // click. An entry must therefore stay in place as long as its item exists.
  const EventRecord pick = MakeEvent(GetId(), kPickEvent, reinterpret_cast<intptr_t>(entries_.back().c_str()),
                                     reinterpret_cast<intptr_t>(list_));
  list_->AddItem(text.c_str(), &pick, kItemColour, 0);
}

void HistoryInputBox::ToggleDropDown() {
  // Before the first entry there is no list, and the button does nothing.
  if (!list_) return;
  if (list_->IsVisible()) {
    list_->Hide();
    list_->Invalidate();
    return;
  }
  SetFocus(list_->GetId());
  // Worked out at each opening, as the field may have moved and the list grown. The list's right
  // edge lines up with the button's, and its top meets the button's bottom.
  if (drop_) list_->SetPosition(drop_->GetRight() - list_->GetWidth() / 2, drop_->GetBottom() + list_->GetHeight() / 2);
  list_->Show();
  list_->Invalidate();
}

int HistoryInputBox::OnEvent(const EventRecord& record) {
  switch (record.messageId) {
    case kToggleEvent:
      ToggleDropDown();
      return 1;
    case kPickEvent: {
      const auto* text = reinterpret_cast<const char*>(record.param1);
      // A pick replaces the text instead of adding to it. AppendText also returns the focus to the
      // editor, and the list is then hidden.
      Clear();
      if (text) AppendText(text);
      if (list_) {
        list_->Hide();
        list_->Invalidate();
      }
      return 1;
    }
    default:
      return Control::OnEvent(record);
  }
}
