/*
 * Builds a message board around its text, runs an optional countdown and sends one of two stored
 * records as the answer. Setup measures the text first, sizes the panel from it and then places
 * the parts by the finished panel's coordinates, so its steps can't be swapped. Button clicks and
 * ticks return to OnEvent as messages to the board itself and lead through OnOk or OnCancel to
 * Answer, which acts once. PlaceBoard centres by the size Setup produced, so it comes afterwards.
 */
#include "frame/system_message_box.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/engine_events.h"
#include "engine/core/engine_log.h"
#include "engine/core/object_module.h"
#include "platform/open_link.h"

namespace {

constexpr const char* kTemplateName = "系统信息框模板";
constexpr const char* kOkPictureName = "系统信息框_确定";
constexpr const char* kCancelPictureName = "系统信息框_取消";
constexpr const char* kClosePictureName = "系统信息框_关闭";
constexpr const char* kHoverSoundName = "SndTouchButton";
constexpr const char* kPressSoundName = "SndHitButton";
constexpr const char* kFace = "宋体";
// Title: "宋体" 12, weight 400, at (5, 6).
constexpr int kTitleSize = 12;
constexpr int kTitleX = 5;
constexpr int kTitleY = 6;
// The answer buttons stand 10 pixels either side of the board's centre; the
// close button 7 pixels inside the right edge, 1 below the top.
constexpr int kButtonGap = 10;
constexpr int kCloseRightInset = 7;
constexpr int kCloseTopInset = 1;
constexpr double kPartAbove = 0.02;
constexpr double kCountdownAbove = 0.01;
// Extra ticks beyond the seconds: the board answers one tick after 0.
constexpr int kExtraTicks = 3;
// Button body flag: the hit test follows the picture's opaque pixels.
constexpr uint32_t kButtonBodyFlags = 4;

// Borrowed, not deleted here: whoever sets it keeps it alive or sets null again. With null the
// title is empty and links go to the platform's opener unsigned.
MessageBoxServices* g_services = nullptr;

// Counts decimal digits without the sign: 0 gives 1, 10 gives 2, -45 gives 2. StartCountdown sizes
// its canvas by it.
int Digits(int n) {
  int d = 1;
  for (n = n < 0 ? -n : n; n >= 10; n /= 10) ++d;
  return d;
}

}  // namespace

void SetMessageBoxServices(MessageBoxServices* services) { g_services = services; }
MessageBoxServices* GetMessageBoxServices() { return g_services; }

int SystemMessageBox::GetFontSize() const {
  const int h = GetIntVar(kFontSizeVar);
  return h > 0 ? h : kDefaultFontSize;
}

std::string SystemMessageBox::GetTemplateName() const { return kTemplateName; }

std::string SystemMessageBox::GetTitleText() const { return g_services ? g_services->GetGameName() : std::string(); }

// Measures the standard OK picture, even when the caller passes another one to Setup. The client
// height, the button row and the countdown all use this value and so stay aligned; a missing
// picture gives 0.
int SystemMessageBox::GetButtonHeight() {
  ImageInfo info;
  FindImage(info, kOkPictureName, 0);
  return info.frame ? info.height : 0;
}

void SystemMessageBox::DrawTitle() {
  CanvasObject* title = TitleCanvas();
  if (!title) return;
  title->Clear();
  title->SetFont(kTitleSize, 400, kFace);
  title->DrawText(kTitleX, kTitleY, GetTitle().c_str());
  title->Invalidate();
}

// x and y are the wanted centre, turned into a relative move: an object at 100 sent to 160 moves
// by 60.
void MoveObjectTo(GameObject& obj, double x, double y) {
  obj.MoveBy(x - obj.GetX(), y - obj.GetY());
  obj.Invalidate();
}

void MoveObjectToDepth(GameObject& obj, double z) { obj.MoveDepth(z - obj.GetDepth()); }

void SetTextWrap(CanvasObject& canvas) {
  TextStyle style;
  canvas.GetTextStyle(style);
  style.wrap = 1;
  canvas.SetTextStyle(style);
}

// The part must not be null. It is placed and given its depth relative to the board before it is
// linked, and it is shown here only if the board is already visible.
void SystemMessageBox::AdoptPart(GameObject* part, double x, double y, double above) {
  MoveObjectTo(*part, x, y);
  MoveObjectToDepth(*part, GetDepth() + above);
  if (IsVisible()) part->Show();
  part->Invalidate();
  AddChild(part, LINK_PART);
}

void SystemMessageBox::Setup(const std::string& text, const EventRecord* ok, const EventRecord* cancel, int seconds,
                             uint32_t flags, const char* iconPicture, const char* okPicture,
                             const char* cancelPicture) {
  // 1. Flags and the icon's width.
  flags_ = flags;
  // Stays 0 when the picture can't be found, so the text isn't shifted for an icon that won't
  // appear.
  iconWidth_ = 0;
  if ((flags_ & kIcon) && iconPicture && *iconPicture) {
    ImageInfo info;
    FindImage(info, iconPicture, 0);
    if (info.frame) iconWidth_ = info.width;
  }
  const int h = GetFontSize();
  const int g = GetIconGap();
  const int margin = GetMargin();

  // 2. The text canvas.
  textCanvas_ = CreateCanvas(10, 10, kColourKey);
  if (textCanvas_) {
    textCanvas_->SetTextColour(0x000000, 1.0);
    textCanvas_->SetFont(h, 400, kFace);
    textCanvas_->SetTextSpacing(0, h / 3);
    SetTextWrap(*textCanvas_);
  }

  // 3. The text block's size.
  if (!textCanvas_ || !ComputeTextSize(textCanvas_, text, h)) {
    // Fallback when no size was computed: the width comes from the column count, and the row count
    // sets a least height, so a short text still gets a full block. 20 columns at font size 12
    // give 240 pixels.
    textWidth_ = GetTextColumns() * h;
    const int measured = textCanvas_ ? textCanvas_->MeasureText(text.c_str(), textWidth_) : 0;
    textHeight_ = std::max(measured, GetTextRows() * h);
  }

  // A text block taller than any screen (a server text of many lines) is
  // cut, so that the board's canvases stay of a sane size.
  if (textHeight_ > kMaxTextHeight) {
    WriteDailyLog("SystemMessageBox: a text %d pixels high is cut to %d", textHeight_, kMaxTextHeight);
    textHeight_ = kMaxTextHeight;
  }
  // The width shares the height's upper limit, and the lower limit of 1 keeps the canvas from
  // being resized to nothing.
  textWidth_ = std::clamp(textWidth_, 1, kMaxTextHeight);
  textHeight_ = std::max(textHeight_, 1);

  // 4. The canvas takes the text block's size.
  if (textCanvas_) {
    textCanvas_->ResizeImage(textWidth_, textHeight_);
    textCanvas_->SetSize(textWidth_, textHeight_);
  }

  // 5. Client size.
  const int buttonHeight = GetButtonHeight();
  // With a gap of 20 and a text 240 wide, a plain board is 20 + 240 + 0 + 20 = 280 wide; an icon
  // of 32 makes it 10 + 240 + 32 + 20 = 302.
  const int clientWidth = ((flags_ & kIcon) ? g / 2 : g) + textWidth_ + iconWidth_ + g;
  const int clientHeight = buttonHeight + 2 * margin + textHeight_ + h;

  // 6. The panel from the template: frame 0 the frame, frame 1 the client.
  ImageInfo frame, client;
  const std::string templateName = GetTemplateName();
  FindImage(frame, templateName.c_str(), 0);
  FindImage(client, templateName.c_str(), 1);
  CreateWithClientImage(frame, client, clientWidth, clientHeight);
  SetTitle(GetTitleText().c_str());

  // 7. The text canvas becomes the client object, at the text block's place.
  if (textCanvas_) {
    SetContent(textCanvas_);
    // Positions are centres, hence the added halves. In the example above the text spans 20 to 260
    // of 280 without an icon, and 52 to 292 of 302 with one.
    const double cx = BoardLeft() + ClientLeft() + iconWidth_ + g + textWidth_ / 2;
    const double cy = BoardTop() + ClientTop() + margin + textHeight_ / 2;
    MoveObjectTo(*textCanvas_, cx, cy);
    // 8. The text.
    DrawBoxText(textCanvas_, text);
    textCanvas_->Invalidate();
  }

  // 9. Icon, buttons, countdown.
  CreateIcon(iconPicture);
  CreateButtons(ok, cancel, okPicture, cancelPicture);
  StartCountdown(seconds);
}

// Centres the text vertically: 40 pixels of text in a block of 60 start at 10. Text taller than a
// cut block starts at 0, so its beginning stays readable.
void SystemMessageBox::DrawBoxText(CanvasObject* canvas, const std::string& text) {
  canvas->Clear();
  const int measured = canvas->MeasureText(text.c_str(), textWidth_);
  const int y = std::max(0, (textHeight_ - measured) / 2);
  canvas->DrawText(0, y, text.c_str());
}

void SystemMessageBox::CreateIcon(const char* picture) {
  if (!(flags_ & kIcon) || !picture || !*picture) return;
  icon_ = CreateSprite(picture);
  if (!icon_) return;
  const int g = GetIconGap();
  // The icon starts half a gap inside the client: with a gap of 20, an icon of 32 spans 10 to 42
  // and leaves 10 before the text.
  const double left = BoardLeft() + ClientLeft() + g / 2;
  const double top = BoardTop() + ClientTop() + GetMargin();
  AdoptPart(icon_, left + icon_->GetWidth() / 2, top + icon_->GetHeight() / 2);
  if (flags_ & kIconLoops) StartFrameAnimation(icon_, 0, -1, 0, 0);
}

// Until AddObject succeeds the button belongs to this method, which deletes it on failure. Callers
// must expect null. The click is addressed to the board's own id, so it arrives in OnEvent.
Button* SystemMessageBox::MakeBoardButton(const char* picture, int32_t clickId) {
  auto* button = new Button();
  if (!AddObject(button)) {
    delete button;
    return nullptr;
  }
  ImageInfo image;
  FindImage(image, picture, 0);
  const EventRecord click = MakeEvent(GetId(), clickId);
  button->Create(image, &click, 0, kButtonBodyFlags);
  button->SetSound(Button::kSoundHover, kHoverSoundName);
  button->SetSound(Button::kSoundPress, kPressSoundName);
  return button;
}

Button* SystemMessageBox::CreateOkButton(const char* picture) {
  return MakeBoardButton(picture && *picture ? picture : kOkPictureName, EV_BOX_OK);
}

Button* SystemMessageBox::CreateCancelButton(const char* picture) {
  return MakeBoardButton(picture && *picture ? picture : kCancelPictureName, EV_BOX_CANCEL);
}

void SystemMessageBox::CreateButtons(const EventRecord* ok, const EventRecord* cancel, const char* okPicture,
                                     const char* cancelPicture) {
  const int h = GetFontSize();
  const int buttonHeight = GetButtonHeight();
  // The row lies one font height below the text, matching Setup's client height. For margin 10,
  // text 60, font 12 and button 24 its centre is at 94 of 116, leaving a margin of 10 below.
  const double rowY = BoardTop() + ClientTop() + GetMargin() + textHeight_ + h + buttonHeight / 2;
  const double centreX = BoardLeft() + static_cast<int>(GetWidth()) / 2;
  okButton_ = CreateOkButton(okPicture);
  // Created before OK is placed, because OK takes the centre when it stands alone. With the centre
  // at 200 and buttons 60 wide, the pair is centred at 160 and 240.
  if (flags_ & kCancelButton) cancelButton_ = CreateCancelButton(cancelPicture);
  if (okButton_) {
    const double w = okButton_->GetWidth();
    const double x = cancelButton_ ? centreX - kButtonGap - w / 2 : centreX;
    AdoptPart(okButton_, x, rowY);
  }
  if (cancelButton_) AdoptPart(cancelButton_, centreX + kButtonGap + cancelButton_->GetWidth() / 2, rowY);
  // Copied, so the caller's records need not outlive Setup.
  okRecord_ = ok ? *ok : EventRecord{};
  cancelRecord_ = cancel ? *cancel : EventRecord{};
  CreateCloseButton();
}

// Closing counts as cancel on a board with the cancel flag and as OK on any other, where it also
// opens a link that was set.
void SystemMessageBox::CreateCloseButton() {
  closeButton_ = MakeBoardButton(kClosePictureName, (flags_ & kCancelButton) ? EV_BOX_CANCEL : EV_BOX_OK);
  if (!closeButton_) return;
  const double w = closeButton_->GetWidth(), hh = closeButton_->GetHeight();
  AdoptPart(closeButton_, GetRight() - kCloseRightInset - w / 2, GetTop() + kCloseTopInset + hh / 2);
}

void SystemMessageBox::DrawCountdown() {
  if (!countdown_) return;
  char text[16];
  std::snprintf(text, sizeof text, "%d", secondsLeft_);
  countdown_->Clear();
  countdown_->DrawTextCentred(countdown_->PixelWidth() / 2, countdown_->PixelHeight() / 2, text);
  countdown_->Invalidate();
}

// Zero or fewer seconds means no timeout: the board waits for a click. The canvas allows half the
// font size per digit, so 30 seconds at size 12 need 12 pixels.
void SystemMessageBox::StartCountdown(int seconds) {
  secondsLeft_ = seconds;
  if (seconds <= 0) return;
  const int h = GetFontSize();
  const int width = std::max(1, h * Digits(seconds) / 2);
  countdown_ = CreateCanvas(width, h, kColourKey);
  if (countdown_) {
    countdown_->SetFont(h, 400, kFace);
    countdown_->SetTextColour(0x000000, 1.0);
    const double textRight = BoardLeft() + ClientLeft() + iconWidth_ + GetIconGap() + textWidth_;
    const double rowY = BoardTop() + ClientTop() + GetMargin() + textHeight_ + h + GetButtonHeight() / 2;
    const double above = (textCanvas_ ? textCanvas_->GetDepth() - GetDepth() : kPartAbove) + kCountdownAbove;
    AdoptPart(countdown_, textRight - width, rowY, above);
    DrawCountdown();
  }
  const EventRecord tick = MakeEvent(GetId(), EV_BOX_TICK);
  // Started even if the canvas failed, so the timeout still works. For 3 seconds 6 ticks are
  // requested: three draw 2, 1 and 0, the fourth answers, and Answer stops the rest.
  StartRepeatEvent(kTickMs, seconds + kExtraTicks, &tick);
}

void SystemMessageBox::OnTick() {
  if (answered_) return;
  --secondsLeft_;
  if (secondsLeft_ >= 0) DrawCountdown();
  if (secondsLeft_ < 0) {
    if (flags_ & kTimeoutCancels) OnCancel();
    else OnOk();
  }
}

void SystemMessageBox::SetLink(const std::string& url, int signFlag) {
  link_ = url;
  signFlag_ = signFlag;
}

// Reached by a click and also by a timeout without kTimeoutCancels, so either can open the link. A
// link that fails to open is only logged; the answer still goes out.
void SystemMessageBox::OnOk() {
  if (answered_) return;
  if (!link_.empty()) {
    // The address is opened only through the link opener, whose scheme
    // rules refuse anything but web addresses.
    bool opened;
    if (g_services) {
      opened = g_services->OpenUrl(g_services->BuildSignedUrl(link_, signFlag_));
    } else {
      opened = plat::OpenLink(link_);
    }
    if (!opened) WriteDailyLog("SystemMessageBox: the board's link could not be opened");
  }
  Answer(okRecord_);
}

void SystemMessageBox::OnCancel() {
  if (answered_) return;
  Answer(cancelRecord_);
}

void SystemMessageBox::Answer(const EventRecord& record) {
  if (answered_) return;
  // Set before SendEvent, so a handler that leads back into this board can't make it answer twice.
  // A record with a zero target or message is not sent, yet the board still closes.
  answered_ = true;
  StopActionsOf(GetId());
  if (record.targetId != 0 && record.messageId != 0) SendEvent(record);
  // Hidden now and removed at the next update. The removal is queued behind
  // the stop of the board's actions, which would also stop a destroy action.
  Hide();
  Invalidate();
  // Posted instead of deleting the board here: OnEvent still calls the base class after the answer
  // and needs a living object.
  if (ObjectModule* objects = GetObjectModule()) objects->PostMessage(MODULE_OBJECT, OM_REMOVE_OBJECT, GetId(), 0);
}

int SystemMessageBox::OnEvent(const EventRecord& record) {
  switch (record.messageId) {
    case EV_BOX_TICK:
      OnTick();
      break;
    case EV_BOX_OK:
      OnOk();
      break;
    case EV_BOX_CANCEL:
      OnCancel();
      break;
    default:
      break;
  }
  return FramePanel::OnEvent(record);
}

void PlaceBoard(SystemMessageBox& board, double z) {
  MoveObjectToDepth(board, z);
  // Centred with its corner on whole pixels.
  const int w = static_cast<int>(board.GetWidth()), h = static_cast<int>(board.GetHeight());
  const int left = (board.GetScreenWidth() - w) / 2, top = (board.GetScreenHeight() - h) / 2;
  // Halved as a double to keep the corner whole: a board 301 wide on a 1024 screen gets left 361
  // and centre 511.5, where a centre of 512 would put its edge at 361.5.
  MoveObjectTo(board, left + w / 2.0, top + h / 2.0);
  board.SetDraggable(1);
  board.Show();
  board.Invalidate();
}
