#pragma once
// The side panel's bar of three buttons under the user list (or the match
// list), "DepositOptionBar": "充值" opens the recharge page, "低保" claims the
// relief allowance (hidden: nothing in this game shows it) and "自动补银"
// opens the auto-refill panel. Every button sends its event to the side
// panel "SubSystem" (game_side_panel.h). The visible buttons share the
// bar's width with equal gaps.
#include <array>
#include <cstdint>

#include "engine/core/control.h"

class Button;

inline constexpr const char* kDepositOptionBarName = "DepositOptionBar";

// The bar's buttons' events to the side panel.
enum DepositOptionEvent : int32_t {
  DEPOSIT_EV_AUTO_REFILL = 80000136,  // "自动补银": the auto-refill panel opens
  DEPOSIT_EV_RELIEF = 80000137,       // "低保": the relief allowance is claimed at the table
  DEPOSIT_EV_RECHARGE = 80000138,     // "充值": the recharge page opens or closes
};

class DepositOptionBar : public Control {
 public:
  // The buttons in the order of their places, left to right.
  enum Place { kRecharge = 0, kRelief = 1, kAutoRefill = 2, kPlaces = 3 };

  DepositOptionBar() = default;
  ~DepositOptionBar() override = default;

  // The body "压底色块" and the three buttons (the relief one hidden).
  int OnCreate() override;
  // The visible buttons spread over the bar's width: n buttons leave n + 1
  // equal gaps, hidden ones take no place.
  void Layout();
  int CountVisibleButtons() const;

  Button* GetButton(Place place) const { return buttons_[place]; }
  int GetButtonWidth() const { return buttonWidth_; }
  int GetButtonHeight() const { return buttonHeight_; }

 private:
  Button* MakeButton(const char* picture, int32_t eventId, bool shown);

  std::array<Button*, kPlaces> buttons_{};
  int buttonWidth_ = 0;
  int buttonHeight_ = 0;
};
