/*
 * Renders the table's chat lines and runs the emoticon picker beside them. ChatBox creates a
 * ChatTextView as its child, lays it out over its own area and feeds it markup; the base view's
 * parser is extended by ApplyStyleTag and ApplyObjectTag, which turn tags into style changes,
 * links and emoticon animations. A clicked link passes through DecideChatLink before anything
 * opens. The picker is made on the first toggle, and its open state is kept in step with the input
 * bar's button, which is looked up by name at each use. The pane and the picker may both be
 * absent, so the methods test for them first.
 */
#include "panels/chat_box.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/core/canvas_object.h"
#include "engine/core/engine_events.h"
#include "engine/core/engine_log.h"
#include "engine/core/rect_scene.h"
#include "engine/widgets/button.h"
#include "engine/widgets/inline_object.h"
#include "engine/widgets/rich_text_markup.h"
#include "engine/widgets/scroll_bar.h"
#include "panels/emoticon_picker.h"
#include "panels/panel_services.h"
#include "panels/panel_widgets.h"
#include "panels/sub_system.h"
#include "platform/text.h"

const char* const kEmoticonButtonName = "系统栏表情按钮";

namespace {

constexpr uint32_t kMagenta = 0xFF00FF;
constexpr int kPaneMaxFont = 30;
constexpr int kLinkedMaxFont = 3000;
constexpr int kBarGap = 5;
// The pane follows the bar's moves, depth, showing and hiding.
constexpr uint32_t kPaneLink = 0x1980A2;
constexpr uint32_t kPickerLink = 0x18082;

using markup::ReadNumber;
using markup::TextValue;
using markup::ValueAt;

}  // namespace

// ---------------------------------------------------------------- ChatTextView

void ChatTextView::SetSize(int width, int height) {
  RichTextView::SetSize(width, height);
  // MoveBy is relative, so the base must lay out the text and the bar before the gap is added. A
  // hidden bar or a single-line view gets no shift.
  if (vBar_ && vBarShown_ && !(flags_ & RTF_SINGLE_LINE)) vBar_->MoveBy(kBarGap, 0);
}

void ChatTextView::DrawBackgroundImage(const ImageInfo& picture, int x, int y, int w, int h) {
  CanvasObject* canvas = GetBackgroundCanvas();
  if (!canvas || !picture.frame || w <= 0 || h <= 0) return;
  if (w <= picture.width)
    canvas->DrawImage(picture, x, y, w, h, 0.0, 1.0);
  else
    DrawThreeSliceH(*canvas, picture, x, y, w, h);
  canvas->Invalidate();
}

void ChatTextView::ResetStyle() {
  style_.colour = 0;
  style_.fontSize = 12;
  style_.flags &= ~(TN_BOLD | TN_ITALIC | TN_UNDERLINE);
  // The copy below brings no terminating zero; the cleared buffer supplies it, so kWidgetFace must
  // be shorter than the face field.
  std::memset(style_.face, 0, sizeof style_.face);
  std::memcpy(style_.face, kWidgetFace, std::strlen(kWidgetFace));
}

// Only the first "<" after the tag is looked at, and it must begin "<>"; another tag or a stray
// ">" before it means no link. In "<e=l>abc<>d" tagEnd is 4 and lt is 3, so the link is "abc" and
// parsing resumes at index 10, the "d".
bool ChatTextView::MakeSelfLink(size_t tagEnd) {
  if (tagEnd >= parseText_.size()) return false;
  const std::string_view rest = parseText_.substr(tagEnd + 1);
  const size_t lt = rest.find('<');
  if (lt == std::string_view::npos || lt + 1 >= rest.size() || rest[lt + 1] != '>') return false;
  const size_t gt = rest.find('>');
  if (gt < lt) return false;
  const std::string text(rest.substr(0, lt));
  if (text.empty()) return false;
  AddHyperlink(text, text, std::string());
  // The parser goes on after the "<>".
  parsePos_ = tagEnd + 1 + lt + 2;
  return true;
}

int ChatTextView::ApplyStyleTag(std::string_view tag) {
  // Reported as taken with the style unchanged, so the tag leaves no trace in the line.
  if (tag.find("notify") != std::string_view::npos) return 1;
  const int maxFont = std::max(1, maxFontSize_);
  int taken = markup::ApplyLookKeys(tag, style_);
  // Sizes that are not above 0 are refused, but the tag is still taken, so
  // that it does not show as text.
  if (size_t at = ValueAt(tag, "s="); at != std::string_view::npos) {
    // Twips to pixels at 96 per inch: 240 becomes 16, while anything below 15 rounds down to 0 and
    // is refused. The 64-bit product cannot overflow for large numbers.
    const int64_t height = int64_t{ReadNumber(tag.substr(at))} * 96 / 1440;
    if (height > 0)
      style_.fontSize = static_cast<int>(std::min<int64_t>(height, maxFont));
    else
      WriteRunLog("chat pane: font size in twips refused");
    taken = 1;
  }
  if (size_t at = ValueAt(tag, "size="); at != std::string_view::npos) {
    const int height = ReadNumber(tag.substr(at));
    if (height > 0)
      style_.fontSize = std::min(height, maxFont);
    else
      WriteRunLog("chat pane: font size %d refused", height);
    taken = 1;
  }
  // Runs after both size keys, so it adds to a size given in the same tag: 16 becomes 17, and 30
  // stays 30 under a maximum of 30.
  if (style_.flags & TN_BOLD) style_.fontSize = std::min(style_.fontSize + 1, maxFont);
  if (markup::ApplyFaceKey(tag, style_)) taken = 1;
  // Where the tag's ">" is in the text being parsed (self links read on
  // from there); npos for a tag that is not part of it.
  size_t tagEnd = std::string_view::npos;
  // The tag is located by its address inside parseText_, so a tag held in another buffer gets no
  // position. The strict comparison leaves at least one byte after the tag, which makes the read
  // of parseText_[tagEnd] valid.
  if (!parseText_.empty() && tag.data() >= parseText_.data() &&
      tag.data() + tag.size() < parseText_.data() + parseText_.size()) {
    tagEnd = static_cast<size_t>(tag.data() - parseText_.data()) + tag.size();
    if (parseText_[tagEnd] != '>') tagEnd = std::string_view::npos;
  }
  bool selfLinked = false;
  const bool linksOn = (flags_ & RTF_LINKS) != 0;
  if (tag.find("e=l") != std::string_view::npos) {
    if (linksOn && tagEnd != std::string_view::npos) selfLinked = MakeSelfLink(tagEnd);
    taken = 1;
  }
  const bool selfUrl = tag.find("url=l") != std::string_view::npos;
  if (selfUrl) {
    // A tag with both "e=l" and "url=l" makes one link: the first success has already moved
    // parsePos_ past the text.
    if (linksOn && !selfLinked && tagEnd != std::string_view::npos) MakeSelfLink(tagEnd);
    taken = 1;
  }
  // "url=l" is a self link only: its "url=" does not make a second link "l".
  if (size_t at = ValueAt(tag, "url="); at != std::string_view::npos && !selfUrl) {
    const std::string url(TextValue(tag, at));
    AddHyperlink(url, url, std::string());
    taken = 1;
  }
  if (const std::vector<std::string> e = markup::UrlTextValue(tag); !e.empty()) {
    // A non-empty result must hold at least two parts; the third is optional and defaults to an
    // empty string.
    AddHyperlink(e[0], e[1], e.size() >= 3 ? e[2] : std::string());
    taken = 1;
  }
  return taken;
}

int ChatTextView::ApplyObjectTag(std::string_view tag) {
  if (tag.find('#') == std::string_view::npos) return RichTextView::ApplyObjectTag(tag);
  // Five bytes are the "#" and its four code bytes. Returning 0 reports the tag as not taken.
  if (tag.size() < 5 || !LineHasRoomForObject()) return 0;
  const std::string code(tag.substr(1, 4));
  const std::string picture = kEmoticonPrefix + code;
  // Its object is made only while its line is on screen.
  return MakeAnimationOnShow(picture, "#" + code) ? 1 : 0;
}

void ChatTextView::OpenLink(const std::string& url) {
  PanelServices* services = GetPanelServices();
  const ChatLinkDecision d = DecideChatLink(url, services);
  switch (d.kind) {
    // Both opening cases use services without a null test, so they depend on DecideChatLink
    // choosing them only when services exist.
    case ChatLinkDecision::kOpenLocal:
      if (!services->OpenLocalPath(d.nativePath)) WriteRunLog("chat link: the local path could not be opened");
      break;
    case ChatLinkDecision::kOpenAddress:
      services->OpenUrl(url, d.signFlag);
      break;
    case ChatLinkDecision::kRefuse:
      break;
  }
}

void ChatTextView::OnFocusLost() {
  RichTextView::OnFocusLost();
  ClearSelection();
}

// ---------------------------------------------------------------- ChatBox

int ChatBox::OnCreate() {
  SetName(kChatBoxName);
  auto* pane = new ChatTextView();
  // The pane is deleted only if the engine has not attached it. pane_ is then still null, and the
  // other methods turn into no-ops for the text.
  if (!AddObject(pane) && !pane->IsAttached()) {
    delete pane;
    return 1;
  }
  pane_ = pane;
  pane_->Create(100, 50, kPaneFlags, kPaneExtra);
  AddChild(pane_, kPaneLink);
  pane_->SetBackgroundColour(kMagenta);
  pane_->Show();
  pane_->SetMaxFontSize(kPaneMaxFont);
  pane_->SetFontSize(12);
  pane_->SetTextColour(0);
  pane_->SetLineSpacing(5);
  // Last, because it needs pane_ set and the pane's background created.
  Layout();
  return 1;
}

void ChatBox::Layout() {
  // Comes before the pane test and the size test, so the picker follows the side panel even when
  // there is no pane to lay out.
  PlaceEmoticonPicker();
  if (!pane_) return;
  const int w = static_cast<int>(GetWidth()), h = static_cast<int>(GetHeight());
  pane_->SetPosition(GetX(), GetY());
  if (w <= 0 || h <= 0) return;
  // The background gets its new size before the pictures are painted on it. With a top picture 20
  // high and rows of 30 in a height of 100, rows start at 20, 50 and 80.
  pane_->ResizeBackground(w, h);
  ImageInfo top, row;
  FindImage(top, kChatBackgroundTop, 0);
  FindImage(row, kChatBackgroundRow, 0);
  if (top.frame) pane_->DrawBackgroundImage(top, 0, 0, w, top.height);
  // A missing or empty row picture stops the rows at once.
  if (row.frame && row.height > 0)
    for (int y = top.frame ? top.height : 0; y < h; y += row.height) pane_->DrawBackgroundImage(row, 0, y, w, row.height);
  pane_->SetTextOffset(0, 3);
  pane_->SetSize(w - 12, h - 7);
  pane_->Invalidate();
  pane_->ScheduleRepaint();
}

void ChatBox::ToggleEmoticonPicker() {
  auto* button = dynamic_cast<Button*>(FindObjectByName(kEmoticonButtonName));
  if (!picker_) {
    auto* picker = new EmoticonPicker();
    if (!AddObject(picker) && !picker->IsAttached()) {
      delete picker;
      return;
    }
    picker_ = picker;
    // Size first, then the focus handler, then position and content, and focus last: placing needs
    // the picker's width and height, and the handler must exist before focus can be lost.
    picker_->Create(kPickerColumns, kPickerRows, kPickerCell, kPickerMargin);
    AddChild(picker_, kPickerLink);
    picker_->Show();
    picker_->SetFocusable(1);
    picker_->Invalidate();
    picker_->AddHandler(EV_FOCUS_LOST, GetId(), kPickerFocusLost, 0, 0);
    PlaceEmoticonPicker();
    LoadEmoticons();
    SetFocus(picker_->GetId());
    if (button) button->SetChecked(1);
    return;
  }
  // Without the button an open picker counts as open.
  const bool open = button ? button->IsChecked() != 0 : picker_->IsVisible() != 0;
  if (open) {
    // Hidden before the focus is dropped, so the focus-lost event finds the picker closed and only
    // unchecks the button.
    picker_->Hide();
    SetFocus(0);
    if (button) button->SetChecked(0);
    picker_->Invalidate();
  } else {
    picker_->Show();
    PlaceEmoticonPicker();
    SetFocus(picker_->GetId());
    if (button) button->SetChecked(1);
    picker_->Invalidate();
  }
}

void ChatBox::LoadEmoticons() {
  if (!picker_) return;
  const uint8_t* data = GetResourceData(kEmoticonIndexName);
  if (!data) {
    WriteRunLog("chat box: the emoticon index is missing");
  } else {
    // The resource is read as a C string, so it must end in a zero byte. AddEmoticon only appends,
    // so loading a second time would list each emoticon twice.
    for (const EmoticonEntry& e : ParseEmoticonIndex(reinterpret_cast<const char*>(data)))
      picker_->AddEmoticon(e.name, e.code, e.value);
  }
  picker_->DrawPage();
}

void ChatBox::PlaceEmoticonPicker() {
  if (!picker_) return;
  IntRect r;
  int inputBarHeight = 0;
  GameObject* sub = FindObjectByName(kSubSystemName);
  if (auto* geometry = dynamic_cast<SidePanelGeometry*>(sub)) {
    geometry->GetPanelRect(r);
    inputBarHeight = geometry->GetInputBarHeight();
  } else if (auto* scene = dynamic_cast<RectScene*>(sub)) {
    scene->GetRect(r);
  } else {
    // No side panel: above the bar's own bottom right corner.
    r.left = static_cast<int32_t>(GetLeft());
    r.top = static_cast<int32_t>(GetTop());
    r.right = static_cast<int32_t>(GetRight());
    r.bottom = static_cast<int32_t>(GetBottom());
  }
  // Positions are centres, hence the halves. For a 360 x 288 picker, a panel corner at (1000, 700)
  // and an input bar 40 high, the centre is (770, 516): the right edge lies 50 pixels inside the
  // panel and the bottom edge touches the bar at 660.
  const double w = picker_->GetWidth(), h = picker_->GetHeight();
  picker_->SetPosition(static_cast<int>(r.right - w / 2 - 50), static_cast<int>(r.bottom - inputBarHeight - h / 2));
  picker_->SetDepth(kPickerDepth);
  picker_->Invalidate();
  picker_->DrawPage();
}

void ChatBox::Clear() {
  if (pane_) pane_->Clear();
}

void ChatBox::AppendText(std::string_view markup) {
  if (!pane_) return;
  // Without this a colour or size left by the previous line would carry into the new one.
  pane_->ResetStyle();
  pane_->AppendText(markup);
  pane_->ScrollToEnd();
}

void ChatBox::AppendLinkedText(std::string_view markup) {
  if (!pane_) return;
  pane_->ResetStyle();
  // Both settings are read while the markup is parsed, so they have to be in place before
  // AppendText. Links that were already on are left on.
  const bool wasOn = (pane_->GetViewFlags() & RTF_LINKS) != 0;
  const int maxFont = pane_->GetMaxFontSize();
  if (!wasOn) pane_->EnableLinks(1);
  pane_->SetMaxFontSize(kLinkedMaxFont);
  pane_->AppendText(markup);
  pane_->ScrollToEnd();
  if (!wasOn) pane_->EnableLinks(0);
  // The maximum the pane had before: left at 300, every later chat line
  // could ask for letters ten times the pane's 30 pixels.
  pane_->SetMaxFontSize(maxFont);
}

int ChatBox::OnEvent(const EventRecord& record) {
  if (record.messageId != kPickerFocusLost) return Control::OnEvent(record);
  auto* button = dynamic_cast<Button*>(FindObjectByName(kEmoticonButtonName));
  const auto* in = reinterpret_cast<const InputData*>(record.param2);
  // If the picker were hidden on a press of its own button, the click that follows would find it
  // closed and open it again. Leaving both states alone lets ToggleEmoticonPicker see an open
  // picker and close it.
  if (picker_ && picker_->IsVisible()) {
    // A press on the button itself: its own click toggles the picker.
    if (button && in && button->HitTest(in->x, in->y)) return 1;
    if (button) button->SetChecked(0);
    picker_->Hide();
    picker_->Invalidate();
  } else if (button) {
    button->SetChecked(0);
  }
  return 1;
}
