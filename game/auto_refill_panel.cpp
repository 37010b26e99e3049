/*
 * Builds a small settings dialog from pictures, canvases and widgets, and turns clicks and key
 * releases in it into a stored refill setting. Create makes the parts once and wires them to send
 * private event ids back to the panel; LoadSettings then copies the host's setting into the
 * widgets. OnEvent receives those ids and works on amount_ and enabled_, a working copy that
 * reaches the host only through OK. A part that could not be made stays null, so the code tests
 * each pointer before using it.
 */
#include "game/auto_refill_panel.h"

#include <algorithm>

#include "engine/core/canvas_object.h"
#include "engine/core/engine_events.h"
#include "engine/core/engine_log.h"
#include "engine/widgets/button.h"
#include "frame/platform_helpers.h"
#include "game/game_side_panel.h"
#include "panels/panel_widgets.h"
#include "panels/safe_box.h"
#include "panels/sub_system.h"

namespace {

constexpr const char* kTemplatePicture = "系统信息框模板";
constexpr const char* kClosePicture = "系统信息框_关闭";
constexpr const char* kButtonPicture = "系统通知框_按钮";
constexpr const char* kCheckBoxPicture = "复选框";
constexpr const char* kFace = "宋体";
constexpr uint32_t kMagenta = 0xFF00FF;
constexpr uint32_t kButtonLabelColour = 0x2E23;
constexpr uint32_t kOpaqueHit = 4;
// The client canvas lies this far inside the client area on every side.
constexpr int kClientInset = 15;
constexpr int kUnitWidth = 24, kLabelWidth = 72;
constexpr double kPartDepth = 0.01;

}  // namespace

bool AutoRefillPanel::Create() {
  ImageInfo frame, client;
  FindImage(frame, kTemplatePicture, 0);
  FindImage(client, kTemplatePicture, 1);
  // Only the frame picture is required. A missing picture for a button or the check box is logged
  // and that part left out, and Create still returns true.
  if (!frame.frame) {
    WriteRunLog("auto-refill panel: the picture %s is missing", kTemplatePicture);
    return false;
  }
  CreateWithClientImage(frame, client, kWidth, kHeight);
  SetTitle("自动补银");

  // The client canvas, 15 pixels inside the client area, carries the text.
  IntRect area;
  GetClientRect(area);
  // At least one pixel each way, so a client area of 30 pixels or less never asks for an empty or
  // negative canvas.
  const int cw = std::max(1, area.Width() - 2 * kClientInset), ch = std::max(1, area.Height() - 2 * kClientInset);
  client_ = CreateCanvas(cw, ch, kMagenta);
  if (!client_) return false;
  SetContent(client_);
  // Positions are centres, not corners: cx and cy are the middle of the client area in the panel's
  // own coordinates, and the parts below are placed by half their sizes.
  const double cx = GetLeft() + area.left + area.Width() / 2.0, cy = GetTop() + area.top + area.Height() / 2.0;
  client_->SetPosition(cx, cy);
  client_->SetFont(12, 400, kFace);
  client_->SetTextColour(0, 1.0);
  client_->SetTextSpacing(0, 4);
  client_->DrawTextWrapped("当银两小于下面所示银两值时，系统将自动为您从保险箱中取银补足", 0);
  client_->Invalidate();
  const double depth = client_->GetDepth() + kPartDepth;
  const double clientTop = client_->GetTop();

  // The amount box, centred, 36 pixels below the canvas top, and "两" beside it.
  amountBox_ = new InputBox();
  if (AddObject(amountBox_)) {
    amountBox_->SetWidth(kAmountWidth);
    amountBox_->SetMaxLength(kAmountMaxLength);
    amountBox_->SetPosition(cx, clientTop + 36 + amountBox_->GetHeight() / 2);
    amountBox_->SetDepth(depth);
    AddChild(amountBox_, LINK_PART);
    // The key release happens in the inner line box, so the handler goes there and names this
    // panel as the receiver.
    if (RichLineBox* line = amountBox_->GetLineBox()) line->AddHandler(EV_KEY_UP, GetId(), REFILL_EV_AMOUNT_CHANGED, 0, 0);
  } else {
    delete amountBox_;
    amountBox_ = nullptr;
  }
  // Without an amount box the row is laid out as if one 22 pixels high stood there: centre at 36 +
  // 11 = 47, bottom at 36 + 22 = 58.
  const double rowY = amountBox_ ? amountBox_->GetY() : clientTop + 47;
  const double rowBottom = amountBox_ ? amountBox_->GetBottom() : clientTop + 58;
  if (CanvasObject* unit = CreateCanvas(kUnitWidth, amountBox_ ? static_cast<int>(amountBox_->GetHeight()) : 22, kMagenta)) {
    unit->SetFont(12, 400, kFace);
    unit->SetTextColour(0, 1.0);
    unit->DrawTextCentred(kUnitWidth / 2, static_cast<int>(unit->GetHeight() / 2), "两");
    unit->SetPosition((amountBox_ ? amountBox_->GetRight() : cx + kAmountWidth / 2.0) + kUnitWidth / 2.0, rowY);
    unit->SetDepth(depth);
    AddChild(unit, LINK_PART);
    unit->Invalidate();
  }

  // The check box and its label, centred together, 12 pixels below the row.
  ImageInfo box;
  FindImage(box, kCheckBoxPicture, 0);
  const int bw = box.frame ? box.width : 16, bh = box.frame ? box.height : 16;
  const double checkY = rowBottom + 12 + bh / 2.0;
  // Box and label are centred as one strip. With a 16-pixel box the strip is 88 wide, so it starts
  // at cx - 44 and the label's centre falls at cx + 8.
  const double checkLeft = cx - (bw + kLabelWidth) / 2.0;
  checkBox_ = new ToggleButton();
  if (box.frame && AddObject(checkBox_)) {
    checkBox_->Create(box, 0);
    // On and off send the same event; the handler reads the new state from the box, and the id in
    // param2 tells the box from its label.
    const EventRecord toggled = MakeEvent(GetId(), REFILL_EV_CHECK, 0, checkBox_->GetId());
    checkBox_->SetOnEvent(toggled);
    checkBox_->SetOffEvent(toggled);
    checkBox_->SetPosition(checkLeft + bw / 2.0, checkY);
    checkBox_->SetDepth(depth);
    AddChild(checkBox_, LINK_PART);
  } else {
    if (!box.frame) WriteRunLog("auto-refill panel: the picture %s is missing", kCheckBoxPicture);
    delete checkBox_;
    checkBox_ = nullptr;
  }
  checkLabel_ = CreateCanvas(kLabelWidth, bh, kMagenta);
  if (checkLabel_) {
    checkLabel_->SetFont(12, 400, kFace);
    checkLabel_->SetTextColour(0, 1.0);
    checkLabel_->DrawTextCentred(kLabelWidth / 2, bh / 2, "开启自动补银");
    checkLabel_->SetPosition(checkLeft + bw + kLabelWidth / 2.0, checkY);
    checkLabel_->SetDepth(depth);
    checkLabel_->SetInputEnabled(1);
    checkLabel_->AddHandler(EV_LBUTTON_DOWN, GetId(), REFILL_EV_CHECK, 0, checkLabel_->GetId());
    AddChild(checkLabel_, LINK_PART);
    checkLabel_->Invalidate();
  }

  // The close button at the top right; OK and Cancel 15 pixels above the bottom.
  close_ = MakeButton(kClosePicture, nullptr, REFILL_EV_CLOSE, 0, 0);
  // Placed only now because the offset from the corner needs the button's own size.
  if (close_)
    close_->SetPosition(GetRight() - close_->GetWidth() / 2 - 7, GetTop() + close_->GetHeight() / 2 + 1);
  ImageInfo button;
  FindImage(button, kButtonPicture, 0);
  // The fallback size only keeps the arithmetic defined: without this picture MakeButton returns
  // null for both buttons. At 72 wide the centres lie 48 either side of cx, leaving a 24-pixel
  // gap.
  const double w = button.frame ? button.width : 72, h = button.frame ? button.height : 26;
  const double buttonY = GetBottom() - 15 - h / 2;
  ok_ = MakeButton(kButtonPicture, "确定", REFILL_EV_OK, cx - 12 - w / 2, buttonY);
  cancel_ = MakeButton(kButtonPicture, "取消", REFILL_EV_CLOSE, cx + 12 + w / 2, buttonY);
  return true;
}

// Returns null when the picture is missing or the object cannot be added. On success the button is
// linked to the panel as a part, and its click arrives in OnEvent as eventId.
Button* AutoRefillPanel::MakeButton(const char* picture, const char* label, int32_t eventId, double x, double y) {
  ImageInfo image;
  FindImage(image, picture, 0);
  if (!image.frame) {
    WriteRunLog("auto-refill panel: the picture %s is missing", picture);
    return nullptr;
  }
  auto* b = new Button();
  if (!AddObject(b)) {
    delete b;
    return nullptr;
  }
  const EventRecord click = MakeEvent(GetId(), eventId);
  b->Create(image, &click, 0, kOpaqueHit);
  b->SetSound(Button::kSoundHover, "SndTouchButton");
  b->SetSound(Button::kSoundPress, "SndHitButton");
  if (label) {
    if (CanvasObject* c = b->GetLabelCanvas()) c->SetFont(12, 400, kFace);
    b->DrawLabel(label, kButtonLabelColour, 12);
  }
  b->SetPosition(x, y);
  b->SetDepth((client_ ? client_->GetDepth() : GetDepth()) + kPartDepth);
  AddChild(b, LINK_PART);
  return b;
}

// Overwrites whatever was typed or ticked before. The closing call to OnAmountChanged sets the OK
// button for the freshly filled box.
void AutoRefillPanel::LoadSettings() {
  const AutoRefillSettings& s = host_.AutoRefill();
  amount_ = s.nFixDeposit;
  enabled_ = s.bAutoFix ? 1 : 0;
  // The box shows the stored state either way: a change left by Cancel is
  // not shown again.
  if (checkBox_) checkBox_->SetState(enabled_);
  if (amountBox_) {
    amountBox_->Clear();
    amountBox_->AppendText(IntToText(amount_));
  }
  OnAmountChanged();
}

void AutoRefillPanel::OnAmountChanged() {
  const std::string text = amountBox_ ? amountBox_->GetText() : std::string();
  // An emptied box keeps the last amount in amount_, but OK is disabled.
  if (!text.empty()) amount_ = AmountFromText(text);
  if (ok_) ok_->SetEnabled(!text.empty() && amount_ > 0 ? 1 : 0);
}

// Only hides: the widgets and the working copy keep their values until LoadSettings runs again.
void AutoRefillPanel::Close() {
  Hide();
  Invalidate();
}

int AutoRefillPanel::OnEvent(const EventRecord& record) {
  switch (record.messageId) {
    case REFILL_EV_CLOSE:
      Close();
      return 1;
    case REFILL_EV_OK: {
      // Read afresh from the box, since amount_ may still hold an older value after the box was
      // emptied. An amount of 0 stores nothing, yet the panel closes all the same.
      amount_ = amountBox_ ? AmountFromText(amountBox_->GetText()) : 0;
      if (amount_ > 0) {
        // Stored before the top-up is started, because the shortfall is reckoned from the stored
        // amount. If no side panel is found under that name, the setting is still kept.
        host_.SetAutoRefill(amount_, enabled_);
        if (auto* side = dynamic_cast<GameSidePanel*>(FindObjectByName(kSubSystemName))) side->TakeForAutoRefill();
      }
      Close();
      return 1;
    }
    case REFILL_EV_CHECK:
      if (checkBox_ && record.param2 == checkBox_->GetId()) {
        enabled_ = checkBox_->GetState() == 1 ? 1 : 0;
      } else if (checkBox_ && checkLabel_ && record.param2 == checkLabel_->GetId()) {
        checkBox_->SetState(enabled_ ? 0 : 1);
      }
      return 1;
    case REFILL_EV_AMOUNT_CHANGED:
      OnAmountChanged();
      return 1;
    default:
      // The engine's input (the drag it was made draggable with, the mouse
      // moving over it) is the frame's; any other private id closes it.
      if (record.messageId < REFILL_EV_CLOSE) return FramePanel::OnEvent(record);
      Close();
      return 1;
  }
}
