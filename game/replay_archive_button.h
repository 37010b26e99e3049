#pragma once
// The replay archive button beside the table's tools: a button "录像存档"
// with a clock hand and its digits that count down once a second (the
// repeating tick 80000107 addressed to the control) and hide the control
// below 2. Nothing in this program starts the countdown or shows the
// control; once the server's records of a round are saved as a replay,
// the button becomes "录像回放" and its click opens the file in a viewer.
#include <cstdint>

#include "engine/core/control.h"

class Button;
class ImageNumber;
class SpriteObject;

// The button's click before it is armed: to the control itself, which
// ignores it; armed, to the table view, which opens the saved replay.
constexpr int32_t kMjGameOpenSavedReplay = 80000143;

class ReplayArchiveButton : public Control {
 public:
  static constexpr const char* kSaveImage = "录像存档";
  static constexpr const char* kPlayImage = "录像回放";

  int OnCreate() override;
  int OnEvent(const EventRecord& record) override;

  // The countdown's repeating action (0: none) and its digits' value.
  void SetCountdown(int64_t action, int32_t seconds);
  int64_t GetCountdownAction() const { return countdown_; }
  // The countdown stopped, the hand and digits hidden, the button "录像回放"
  // sending kMjGameOpenSavedReplay to the view.
  void Arm(int32_t viewId);

  Button* GetButton() const { return button_; }
  SpriteObject* GetHand() const { return hand_; }
  ImageNumber* GetDigits() const { return digits_; }

 private:
  Button* button_ = nullptr;
  SpriteObject* hand_ = nullptr;
  ImageNumber* digits_ = nullptr;
  int64_t countdown_ = 0;
};
