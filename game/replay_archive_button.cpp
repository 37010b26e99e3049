/*
 * Runs a control made of a button, a clock hand and digits. OnCreate builds the parts and leaves
 * the control hidden; SetCountdown stores a repeating action and a start value, and each tick then
 * lowers the digits until the control hides. Arm ends the countdown and points the button's click
 * at a given view.
 */
#include "game/replay_archive_button.h"

#include "engine/core/event_record.h"
#include "engine/core/sprite_object.h"
#include "engine/widgets/button.h"
#include "engine/widgets/image_font.h"
#include "mahjong/mj_table_events.h"
#include "mahjong/mj_table_state.h"

namespace {

// The clock hand's frame beside the button.
constexpr int kHandFrame = 4;
constexpr double kDigitsDepth = 10500;

}  // namespace

int ReplayArchiveButton::OnCreate() {
  Control::OnCreate();
  auto* button = new Button();
  if (AddObject(button)) {
    button_ = button;
    ImageInfo image;
    FindImage(image, kSaveImage, 0);
    const EventRecord click = MakeEvent(GetId(), kMjGameOpenSavedReplay);
    button->Create(image, &click, 0, 0);
    button->SetSound(Button::kSoundHover, "SndTouchButton");
    button->SetSound(Button::kSoundPress, "SndHitButton");
    button->SetHandCursor(1);
  } else {
    delete button;
  }
  hand_ = CreateSprite("clock_hand_big");
  if (hand_) hand_->SetFrame(kHandFrame);
  auto* digits = new ImageNumber();
  if (AddObject(digits)) {
    digits_ = digits;
    digits->Create("digit_Clock_big", 0);
    digits->SetDepth(kDigitsDepth);
    if (hand_) digits->SetPosition(hand_->GetX(), hand_->GetY());
  } else {
    delete digits;
  }
  Hide();
  return 1;
}

void ReplayArchiveButton::SetCountdown(int64_t action, int32_t seconds) {
  countdown_ = action;
  if (digits_) digits_->SetValue(seconds);
}

int ReplayArchiveButton::OnEvent(const EventRecord& record) {
  // The target is compared too, so a tick meant for another object does not move these digits.
  if (record.messageId == MJ_FE_CLOCK_TICK && record.targetId == GetId() && digits_) {
    // A start value of 3 goes to 2, then 1, and the third tick stops the action and hides the
    // control.
    if (digits_->GetValue() >= 2) {
      digits_->SetValue(digits_->GetValue() - 1);
    } else {
      if (countdown_) StopAction(countdown_);
      countdown_ = 0;
      Hide();
      Invalidate();
    }
  }
  return Control::OnEvent(record);
}

void ReplayArchiveButton::Arm(int32_t viewId) {
  // The countdown is ended before the test for the button, so it stops even when no button was
  // made.
  if (countdown_) StopAction(countdown_);
  countdown_ = 0;
  MjShowPart(hand_, false);
  MjShowPart(digits_, false);
  if (!button_) return;
  ImageInfo image;
  FindImage(image, kPlayImage, 0);
  button_->SetImage(image, 1);
  button_->SetClickEvent(MakeEvent(viewId, kMjGameOpenSavedReplay));
  button_->Invalidate();
}
