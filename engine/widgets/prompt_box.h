#pragma once
// A box with an optional OK ("确定") and Cancel ("取消") button and an
// optional countdown in seconds after which it cancels itself. On OK it posts
// the owner's OK record, on Cancel or time-out the Cancel record; then it
// fades out and destroys itself. It answers once: the first of OK, Cancel
// and time-out wins, and whatever arrives while it fades out is ignored.
// The caller places the box and its parts (through the accessors).
#include <cstdint>

#include "engine/core/control.h"
#include "engine/core/event_record.h"

class CanvasObject;
class PushButton;

class PromptBox : public Control {
 public:
  // The countdown never shows more than this.
  static constexpr int kMaxSeconds = 99;
  static constexpr int kCountdownWidth = 40;
  static constexpr int kCountdownHeight = 20;
  static constexpr uint32_t kTickMs = 1000;

  PromptBox() = default;
  int OnEvent(const EventRecord& record) override;

  // okEvent / cancelEvent null: no such button. seconds 0 or less: no
  // countdown. The box must be registered. Returns the background canvas.
  virtual CanvasObject* Create(int width, int height, const EventRecord* okEvent, const EventRecord* cancelEvent,
                               int seconds);
  virtual CanvasObject* GetBackground() const { return background_; }
  virtual PushButton* GetOkButton() const { return okButton_; }
  virtual PushButton* GetCancelButton() const { return cancelButton_; }
  virtual GameObject* GetReserved() const { return reserved_; }
  virtual CanvasObject* GetCountdownCanvas() const { return countdown_; }
  // Draws the remaining seconds on the countdown canvas.
  virtual void DrawCountdown();
  // Stops the countdown and fades the box out, then destroys it. From then
  // on the box answers nothing; closing again does nothing.
  virtual void Close();

  int Seconds() const { return seconds_; }
  // True once the box has answered or been closed.
  bool IsClosing() const { return closing_; }

 private:
  PushButton* MakeButton(const char* label, int32_t clickId, uint32_t colour);
  void StartTick();
  // Posts record (unless absent) and closes, unless already closing.
  void Answer(const EventRecord& record);

  CanvasObject* background_ = nullptr;
  PushButton* okButton_ = nullptr;
  PushButton* cancelButton_ = nullptr;
  GameObject* reserved_ = nullptr;
  CanvasObject* countdown_ = nullptr;
  int seconds_ = 0;
  EventRecord okEvent_;
  EventRecord cancelEvent_;
  bool closing_ = false;
};
