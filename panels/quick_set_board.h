#pragma once
// The quick-set board "SetDepositDlg": the six amounts in six fields; OK
// writes them as [FIXDEPOSIT] Fix0-Fix5 of the user's file and closes.
#include <array>
#include <string>

#include "panels/quick_set.h"
#include "panels/safe_box_board.h"

class InputBox;

class SetDepositDlg : public SafeBoxBoard {
 public:
  explicit SetDepositDlg(std::string userFilePath) : userFile_(std::move(userFilePath)) {}
  bool Setup();
  int OnEvent(const EventRecord& record) override;
  void SetValues(const FixDepositAmounts& amounts);
  // Reads the six fields, stores and writes them, closes the board.
  FixDepositAmounts Save();
  InputBox* Field(int i) const { return i >= 0 && i < 6 ? fields_[static_cast<size_t>(i)] : nullptr; }
  const FixDepositAmounts& Values() const { return values_; }

 private:
  std::string userFile_;
  std::array<InputBox*, 6> fields_{};
  FixDepositAmounts values_;
};
