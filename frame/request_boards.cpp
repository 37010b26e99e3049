/*
 * Lays out and runs three kinds of question board on top of SystemMessageBox: two player-request
 * notices and a box with a small editor. Each Setup first stores what its own hooks will read
 * (name length, escaped reason, editor rows) and only then calls the base Setup. ComputeTextSize
 * turns those values into textWidth_ and textHeight_, and DrawBoxText paints within that block, so
 * the two must agree on every offset. An answer leaves through OnOk or OnCancel, and answered_
 * keeps late ticks and a repeated OK from answering again.
 */
#include "frame/request_boards.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/engine_events.h"
#include "engine/widgets/markup_escape.h"
#include "platform/text.h"

namespace {

constexpr const char* kNoticeTemplate = "系统通知框模板";
constexpr const char* kAvatarBackground = "系统通知框_头像背景";
constexpr const char* kLabelButtonPicture = "系统通知框_按钮";
constexpr const char* kAgreePicture = "同意";
constexpr const char* kRefusePicture = "拒绝";
constexpr const char* kAcceptLabel = "接受";
constexpr const char* kAgreeLabel = "同意";
constexpr const char* kRefuseLabel = "拒绝";
constexpr const char* kViewCardsFormat = "<c=255>%s<c=0> 请求看牌!";
constexpr const char* kLeaveFormat = "<c=255>%s<c=0> 请求退出!";
constexpr const char* kFace = "宋体";
constexpr const char* kHoverSound = "SndTouchButton";
constexpr const char* kPressSound = "SndHitButton";
constexpr uint32_t kRuleColour = 0xbdd0b4;
constexpr uint32_t kRuleShadeColour = 0xdeeed7;
constexpr uint32_t kNoticeFlags =
    SystemMessageBox::kCancelButton | SystemMessageBox::kTimeoutCancels | SystemMessageBox::kIcon;
constexpr uint32_t kChoiceFlags = SystemMessageBox::kCancelButton | SystemMessageBox::kTimeoutCancels;
// The avatar background lies just below the avatar.
constexpr double kBelowAvatar = 1e-7;
// The rule lies 5 pixels under the first line.
constexpr int kRuleGap = 5;
// The editor's frame around its text area.
constexpr int kEditorPadding = 6;
// Extra ticks beyond the seconds: the board answers one tick after 0.
constexpr int kExtraTicks = 3;

// The board's first line with the requester's name, shown as typed.
std::string NoticeText(const char* format, const std::string& name) {
  // Only the name is escaped, so the colour tags in the format still work while tags typed into a
  // name show as plain characters.
  return plat::FormatText(format, EscapeMarkup(name).c_str());
}

}  // namespace

// ---------------------------------------------------------------- notices

std::string NoticeRequestBox::GetTemplateName() const { return kNoticeTemplate; }

// Counts bytes of the unescaped name, in whole font heights. Up to 15 bytes the minimum of 12
// applies; 20 bytes give (20 + 10) / 2 = 15, so 180 pixels at h = 12.
int NoticeRequestBox::NoticeWidth(int h) const { return h * std::max((nameLength_ + 10) / 2, 12); }

// The base makes the icon; without one there is nothing to put a background behind. The background
// copies the icon's place, depth and visibility once, then becomes its child.
void NoticeRequestBox::CreateIcon(const char* picture) {
  SystemMessageBox::CreateIcon(picture);
  if (!icon_) return;
  avatarBackground_ = CreateSprite(kAvatarBackground);
  if (!avatarBackground_) return;
  MoveObjectTo(*avatarBackground_, icon_->GetX(), icon_->GetY());
  MoveObjectToDepth(*avatarBackground_, icon_->GetDepth() - kBelowAvatar);
  if (icon_->IsVisible()) avatarBackground_->Show();
  avatarBackground_->Invalidate();
  icon_->AddChild(avatarBackground_, LINK_PART);
}

// Clears the whole canvas, so it has to run before anything else is drawn on the block. At a font
// size of 12 the two rule lines lie at y = 17 and y = 18.
void NoticeRequestBox::DrawFirstLine(CanvasObject* canvas, const std::string& text) {
  const int h = GetFontSize();
  canvas->Clear();
  canvas->SetTextColour(0x000000, 1.0);
  canvas->SetFont(h, 700, kFace);
  canvas->DrawText(0, 0, text.c_str());
  const int w = canvas->PixelWidth();
  canvas->SetTextColour(kRuleColour, 1.0);
  canvas->DrawLine(0, h + kRuleGap, w - 1, h + kRuleGap);
  canvas->SetTextColour(kRuleShadeColour, 1.0);
  canvas->DrawLine(0, h + kRuleGap + 1, w - 1, h + kRuleGap + 1);
  // Back to black, because the rule borrowed the text colour and LeaveRequestBox draws its reason
  // next without setting one.
  canvas->SetTextColour(0x000000, 1.0);
}

Button* NoticeRequestBox::MakeLabelButton(const char* label, int32_t clickId) {
  Button* button = MakeBoardButton(kLabelButtonPicture, clickId);
  if (button) button->DrawLabel(label, 0x000000, GetFontSize());
  return button;
}

// ---------------------------------------------------------------- view cards

void ViewCardsRequestBox::Setup(const std::string& requesterName, const char* avatarPicture,
                                const EventRecord* accept, const EventRecord* refuse) {
  // The raw length, not the escaped one: escaping could lengthen the string and widen the board
  // for characters nobody sees.
  nameLength_ = static_cast<int>(requesterName.size());
  firstLine_ = NoticeText(kViewCardsFormat, requesterName);
  SystemMessageBox::Setup(firstLine_, accept, refuse, 0, kNoticeFlags, avatarPicture, kAgreePicture,
                          kRefusePicture);
}

Button* ViewCardsRequestBox::CreateAcceptButton() { return MakeLabelButton(kAcceptLabel, EV_BOX_OK); }
Button* ViewCardsRequestBox::CreateRefuseButton() { return MakeLabelButton(kRefuseLabel, EV_BOX_CANCEL); }

// Two font heights: one for the name line, one for the gap that holds the rule.
int ViewCardsRequestBox::ComputeTextSize(CanvasObject* canvas, const std::string& text, int h) {
  textWidth_ = NoticeWidth(h);
  textHeight_ = 2 * h;
  return 1;
}

void ViewCardsRequestBox::DrawBoxText(CanvasObject* canvas, const std::string& text) { DrawFirstLine(canvas, text); }

// ---------------------------------------------------------------- leave request

void LeaveRequestBox::Setup(const std::string& requesterName, const std::string& reason, const char* avatarPicture,
                            const EventRecord* agree, const EventRecord* refuse, int seconds) {
  nameLength_ = static_cast<int>(requesterName.size());
  // Escaped once and kept, so that measuring and drawing work on the same string.
  reason_ = EscapeMarkup(reason);
  firstLine_ = NoticeText(kLeaveFormat, requesterName);
  SystemMessageBox::Setup(firstLine_, agree, refuse, seconds, kNoticeFlags, avatarPicture, kAgreePicture,
                          kRefusePicture);
}

Button* LeaveRequestBox::CreateAgreeButton() { return MakeLabelButton(kAgreeLabel, EV_BOX_OK); }
Button* LeaveRequestBox::CreateRefuseButton() { return MakeLabelButton(kRefuseLabel, EV_BOX_CANCEL); }

int LeaveRequestBox::ComputeTextSize(CanvasObject* canvas, const std::string& text, int h) {
  textWidth_ = NoticeWidth(h);
  // The 2 * h on top of the measured reason is the space DrawBoxText skips before the reason. A
  // reason measuring 36 pixels at h = 12 makes a block 60 high.
  textHeight_ = canvas->MeasureText(reason_.c_str(), textWidth_) + 2 * h;
  return 1;
}

void LeaveRequestBox::DrawBoxText(CanvasObject* canvas, const std::string& text) {
  DrawFirstLine(canvas, text);
  canvas->SetFont(GetFontSize(), 400, kFace);
  canvas->DrawText(0, 2 * GetFontSize(), reason_.c_str());
}

void LeaveRequestBox::StartCountdown(int seconds) {
  // The ticks only: no number is shown.
  secondsLeft_ = seconds;
  // Without a positive number of seconds no tick is started, and the board waits for a click.
  if (seconds < 1) return;
  const EventRecord tick = MakeEvent(GetId(), EV_BOX_TICK);
  // With 30 seconds, 33 ticks are asked for: the 30th brings secondsLeft_ to 0 and the 31st to -1,
  // which answers. The count must stay at least seconds + 1 or the board would never time out.
  StartRepeatEvent(kTickMs, seconds + kExtraTicks, &tick);
}

void LeaveRequestBox::OnTick() {
  // Ticks may still be due after a click or after the timeout itself; they must not answer again.
  if (answered_) return;
  if (--secondsLeft_ >= 0) return;
  // kNoticeFlags contains kTimeoutCancels, so a timeout here refuses.
  if (flags_ & kTimeoutCancels) OnCancel();
  else OnOk();
}

// ---------------------------------------------------------------- text input

void ListChoiceBox::Setup(const std::string& text, const EventRecord* ok, const EventRecord* cancel, int rows) {
  // Zero or negative rows fall back to the default, which keeps the editor's height positive.
  rows_ = rows > 0 ? rows : kDefaultRows;
  SystemMessageBox::Setup(text, ok, cancel, 0, kChoiceFlags, nullptr, nullptr, nullptr);
}

// Works before and after the editor exists: the stored value is applied when DrawBoxText creates
// it, where 0 means no limit is set.
void ListChoiceBox::SetInputLimit(int bytes) {
  inputLimit_ = bytes;
  if (editor_) editor_->SetMaxLength(bytes);
}

int ListChoiceBox::ComputeTextSize(CanvasObject* canvas, const std::string& text, int h) {
  textWidth_ = GetTextColumns() * h;
  const int measured = canvas->MeasureText(text.c_str(), textWidth_);
  // The editor's rows and frame are added below the text. With h = 12, 3 rows and a text taking 48
  // pixels this is 36 + 48 + 6 = 90.
  textHeight_ = h * rows_ + std::max(measured, GetTextRows() * h) + kEditorPadding;
  return 1;
}

void ListChoiceBox::DrawBoxText(CanvasObject* canvas, const std::string& text) {
  canvas->Clear();
  canvas->DrawText(0, 0, text.c_str());
  // A redraw repaints the text only; creating the editor again would lose what was typed.
  if (editor_) return;
  const int h = GetFontSize();
  auto* editor = new RichTextEdit();
  // Until AddObject accepts the editor it belongs to this method, so a refusal deletes it here and
  // editor_ stays null for the next draw to try again.
  if (!AddObject(editor)) {
    delete editor;
    return;
  }
  editor_ = editor;
  editor_->Create(textWidth_ + kEditorPadding, h * rows_ + kEditorPadding, 0);
  editor_->SetSize(textWidth_, h * rows_);
  editor_->SetBackgroundColour(kEditorBackground);
  editor_->SetFontSize(h);
  editor_->SetTextColour(0x000000);
  if (CanvasObject* background = editor_->GetBackgroundCanvas()) {
    background->DrawBorder(kEditorBorder, 1);
    background->Invalidate();
  }
  if (inputLimit_ > 0) editor_->SetMaxLength(inputLimit_);
  // Centred on the text block, its bottom edge on the block's bottom edge.
  const double blockBottom = canvas->GetY() + textHeight_ / 2;
  // Positions are centres: a canvas at y = 200 with a block 90 high ends at 245, so an editor 42
  // high is centred at 224.
  MoveObjectTo(*editor_, canvas->GetX(), blockBottom - editor_->GetHeight() / 2);
  MoveObjectToDepth(*editor_, canvas->GetDepth());
  if (IsVisible()) editor_->Show();
  editor_->Invalidate();
  AddChild(editor_, LINK_PART);
}

void ListChoiceBox::OnOk() {
  if (answered_) return;
  // A copy, so that okRecord_ itself never holds the pointer to the typed text.
  EventRecord record = okRecord_;
  const std::string typed = editor_ ? editor_->GetText() : std::string();
  // The receiver owns the text; it is freed here when nobody takes it.
  if (record.targetId != 0 && record.messageId != 0 && FindObject(record.targetId)) {
    // The size includes the closing zero. The block is made only once a live receiver is known, so
    // the other branch has nothing to free.
    record.param1 = NewEventBlock(typed.c_str(), typed.size() + 1);
    Answer(record);
  } else {
    Answer(EventRecord{});
  }
}
