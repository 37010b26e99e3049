/*
 * Builds the password board and turns its button events into edits of a KeypadEntry, either the
 * board's own or one lent through UseEntry. Setup places the widgets, Open resets the entry and
 * shows the board, and every press comes back through OnEvent, which changes the entry and redraws
 * the asterisks from it. A confirmed entry closes the board and sends one event to the receiver
 * chosen by the mode.
 */
#include "panels/keypad_board.h"

#include "engine/widgets/button.h"
#include "panels/input_bar.h"
#include "panels/sub_system.h"
#include "panels/panel_widgets.h"
#include "platform/text.h"

namespace {
constexpr const char* kKeyPicture = "系统通知框_按钮";
constexpr uint32_t kKeyLabelColour = 0x002D22;  // (34, 45, 0)
constexpr double kDepth = 89980;
}  // namespace

bool NumKeyPadDlg::Setup(int32_t challenge, const KeypadSettings& settings, BoardSink sink) {
  sink_ = std::move(sink);
  // An external entry keeps the settings its owner gave it; the challenge below goes to whichever
  // entry is in use.
  if (!external_) entry().SetSettings(settings);
  entry().SetChallenge(challenge);
  if (!BuildBoard(kKeypadBoardName, 190, 180, "请输入保护密码", kDepth, 0, kClose)) return false;
  display_ = new InputBox();
  if (AddObject(display_)) {
    display_->SetSize(166, 32);
    display_->SetMaxLength(KeypadEntry::kMaxDigits);
    // The display takes no keyboard input: the physical keyboard types nothing.
    display_->SetLineFlags(0);
    display_->SetPosition(ClientX() + 12 + 83, ClientY() + 12 + 16);
    display_->SetDepth(kDepth + 0.02);
    AddChild(display_, LINK_PART);
  } else {
    delete display_;
    display_ = nullptr;
  }
  // The keys fill four columns row by row: i = 6 gives column 2, row 1, so x = 29 + 88 = 117 and y
  // = 71 + 41 = 112.
  for (int i = 0; i < 12; ++i) {
    const int32_t ev = i < 10 ? kDigit : (i == 10 ? kBackspace : kConfirm);
    const char* label = i == 10 ? "←" : (i == 11 ? "确定" : "");
    Button* b = MakeButton(kKeyPicture, nullptr, ev, 29 + 44 * (i % 4), 71 + 41 * (i / 4), 18, 34, 30);
    if (b && i < 10) {
      // The record carries the key's index, not its digit, so a reshuffle needs new labels but no
      // new click records.
      EventRecord click = MakeEvent(GetId(), kDigit, i);
      b->SetClickEvent(click);
    }
    if (b && i >= 10) b->DrawLabel(label, kKeyLabelColour, i == 11 ? 14 : 18);
    keys_[static_cast<size_t>(i)] = b;
  }
  LabelDigitKeys();
  return true;
}

void NumKeyPadDlg::LabelDigitKeys() {
  for (int k = 0; k < 10; ++k) {
    Button* b = keys_[static_cast<size_t>(k)];
    if (!b) continue;
    if (CanvasObject* c = b->GetLabelCanvas()) c->Clear();
    b->DrawLabel(plat::FormatText("%d", static_cast<int>(entry().DigitOnKey(k))).c_str(), kKeyLabelColour, 18);
    b->Invalidate();
  }
}

void NumKeyPadDlg::UpdateDisplay() {
  if (!display_) return;
  display_->Clear();
  display_->AppendText(entry().Masked());
}

void NumKeyPadDlg::Show() {
  bool all = true;
  for (Button* b : keys_) all = all && b;
  // Map and labels change together, otherwise a key would type a digit other than the one it
  // shows.
  if (all) {
    entry().Shuffle();
    LabelDigitKeys();
  }
  SafeBoxBoard::Show();
}

void NumKeyPadDlg::Open(int32_t challenge, int32_t mode) {
  if (IsVisible()) return;
  entry().SetChallenge(challenge);
  entry().ClearDigits();
  entry().SetMode(mode);
  UpdateDisplay();
  CentreOnScreen();
  Show();
  Invalidate();
}

void NumKeyPadDlg::Confirm() {
  if (entry().Confirm() == KeypadEntry::ConfirmResult::kBadLength) {
    if (sink_)
      sink_(plat::FormatText("保护密码至少要有%d位,不能超过%d位。", KeypadEntry::kMinDigits, KeypadEntry::kMaxDigits));
    return;
  }
  UpdateDisplay();
  // Any mode other than 0 or 1 has no receiver: the keypad then closes without sending an event.
  const char* target = entry().Mode() == 0 ? kTakeBoardName : (entry().Mode() == 1 ? kInputBarName : nullptr);
  const int32_t ev = entry().Mode() == 0 ? EV_TAKE_FROM_KEYPAD : SystemInputBar::kTakeToTarget;
  // Closing wipes the typed digits but not the response, which the receiver still has to take.
  CloseKeypad();
  if (target) {
    if (GameObject* receiver = FindObjectByName(target)) receiver->OnEvent(MakeEvent(receiver->GetId(), ev));
  }
}

void NumKeyPadDlg::CloseKeypad() {
  // Nothing typed stays behind a closed keypad.
  entry().ClearDigits();
  UpdateDisplay();
  Close();
}

int NumKeyPadDlg::OnEvent(const EventRecord& record) {
  switch (record.messageId) {
    case kConfirm: Confirm(); break;
    case kClose:
      // Cancelling drops the response too, unlike the close that follows a confirmed entry.
      entry().ClearResponse();
      CloseKeypad();
      break;
    case kDigit:
      if (display_) entry().PressKey(record.param1);
      UpdateDisplay();
      break;
    case kBackspace:
      entry().Backspace();
      UpdateDisplay();
      break;
    default: break;
  }
  return SafeBoxBoard::OnEvent(record);
}
