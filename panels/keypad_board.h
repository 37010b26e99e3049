#pragma once
// The keypad board "NumKeyPadDlg": ten shuffled digit keys, backspace and OK
// in four columns and three rows, a display of one '*' per typed digit. It
// reports a confirmed entry to "TakeDepositDlg" (mode 0, EV_TAKE_FROM_KEYPAD)
// or "InputBar" (mode 1, SystemInputBar::kTakeToTarget), which read the
// response once through TakeResponse.
#include <array>
#include <functional>

#include "panels/keypad.h"
#include "panels/safe_box_board.h"

class Button;
class InputBox;

class NumKeyPadDlg : public SafeBoxBoard {
 public:
  enum Events : int32_t {
    kConfirm = 80000015,
    kClose = 80000016,
    kDigit = 80000017,  // param1: key 0-9
    kBackspace = 80000018,
  };
  // What the board shows for a wrong length (the information board).
  using BoardSink = std::function<void(const std::string& text)>;

  bool Setup(int32_t challenge, const KeypadSettings& settings, BoardSink sink);
  int OnEvent(const EventRecord& record) override;
  // Shows the keypad for an entry: while it is visible nothing changes;
  // otherwise challenge and mode are taken, the digits wiped, the keys
  // reshuffled and the board centred and shown.
  void Open(int32_t challenge, int32_t mode);
  void Show() override;
  void Confirm();
  void CloseKeypad();
  int32_t TakeResponse() { return entry().TakeResponse(); }
  KeypadEntry& Entry() { return entry(); }
  // Types into another entry (the safe box's, whose take-out reads it);
  // null goes back to the board's own.
  void UseEntry(KeypadEntry* external) { external_ = external; }
  Button* Key(int i) const { return i >= 0 && i < 12 ? keys_[static_cast<size_t>(i)] : nullptr; }
  InputBox* Display() const { return display_; }

 private:
  void LabelDigitKeys();
  void UpdateDisplay();
  KeypadEntry& entry() { return external_ ? *external_ : own_; }
  KeypadEntry own_;
  KeypadEntry* external_ = nullptr;
  std::array<Button*, 12> keys_{};
  InputBox* display_ = nullptr;
  BoardSink sink_;
};
