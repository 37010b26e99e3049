#pragma once
// The auto-refill panel "自动补银": the player switches the automatic top-up
// of the table silver from the safe box on or off and types the amount to
// keep at the table. It changes the stored setting only on OK with an
// amount above 0, and then runs the top-up at once through the side panel
// "SubSystem" (game_side_panel.h). The side panel makes it on first use,
// refreshes it from the setting each time it shows it, and keeps it.
#include <cstdint>

#include "engine/widgets/frame_panel.h"
#include "game/game_settings.h"

class Button;
class CanvasObject;
class InputBox;
class ToggleButton;

// What the game's side panel and this panel need of the application.
class GameSideHost {
 public:
  virtual ~GameSideHost() = default;
  // The stored auto-refill setting, and a new one stored and written.
  virtual const AutoRefillSettings& AutoRefill() const = 0;
  virtual void SetAutoRefill(int32_t amount, int32_t on) = 0;
  // With auto-refill on, the stored amount less the own seat's silver when
  // that is above 0 (true); else false.
  virtual bool GetAutoRefillShortfall(int32_t& out) const = 0;
  // The recharge page opened (or its window closed).
  virtual int ToggleRechargeDialog() = 0;
};

// The panel's events to itself.
enum AutoRefillEvent : int32_t {
  REFILL_EV_CLOSE = 80000000,         // the close button and "取消": the panel is hidden
  REFILL_EV_OK = 80000001,            // "确定": the setting stored (amount above 0), the top-up run
  REFILL_EV_CHECK = 80000002,         // the check box (param2 its id) or its label (param2 the label's id)
  REFILL_EV_AMOUNT_CHANGED = 80000003,  // a key let go in the amount box: OK follows the amount
};

class AutoRefillPanel : public FramePanel {
 public:
  static constexpr int kWidth = 260, kHeight = 160;
  static constexpr int kAmountWidth = 90, kAmountMaxLength = 8;

  explicit AutoRefillPanel(GameSideHost& host) : host_(host) {}
  ~AutoRefillPanel() override = default;

  // The frame, its text, the amount box, the check box and the buttons;
  // false when the frame's picture is missing.
  bool Create();
  // The amount and the check box from the stored setting.
  void LoadSettings();
  // OK is enabled exactly when the amount box starts with an amount above 0.
  void OnAmountChanged();
  int OnEvent(const EventRecord& record) override;

  int GetAmount() const { return amount_; }
  int GetEnabled() const { return enabled_; }
  InputBox* GetAmountBox() const { return amountBox_; }
  ToggleButton* GetCheckBox() const { return checkBox_; }
  CanvasObject* GetCheckLabel() const { return checkLabel_; }
  Button* GetOkButton() const { return ok_; }
  Button* GetCancelButton() const { return cancel_; }
  Button* GetCloseButton() const { return close_; }
  CanvasObject* GetTextCanvas() const { return client_; }

 private:
  Button* MakeButton(const char* picture, const char* label, int32_t eventId, double x, double y);
  void Close();

  GameSideHost& host_;
  CanvasObject* client_ = nullptr;
  InputBox* amountBox_ = nullptr;
  ToggleButton* checkBox_ = nullptr;
  CanvasObject* checkLabel_ = nullptr;
  Button* ok_ = nullptr;
  Button* cancel_ = nullptr;
  Button* close_ = nullptr;
  int enabled_ = 0;
  int amount_ = 0;
};
