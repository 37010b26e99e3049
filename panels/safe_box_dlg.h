#pragma once
// The safe box's boards over the flows of safe_box.h: the overview
// "SafeBoxDlg" (balance, the two transfer buttons, the pay-page picture),
// the deposit board "SaveDepositDlg" and the take-out board
// "TakeDepositDlg" (an amount field with the recent amounts).
#include <string>

#include "panels/safe_box.h"
#include "panels/safe_box_board.h"

class Button;
class HistoryInputBox;

class SaveDepositDlg;
class TakeDepositDlg;

class SafeBoxDlg : public SafeBoxBoard {
 public:
  explicit SafeBoxDlg(SafeBoxFlow* flow) : flow_(flow) {}
  bool Setup(int32_t balance, bool canUseBank, const std::string& payUrl);
  int OnEvent(const EventRecord& record) override;
  void SetBalance(int32_t balance);
  void OpenSaveDepositDlg();
  void OpenTakeDepositDlg();
  void RecentreDialogs();
  // A new recent amount of the named transfer board, offered in its field.
  void AddRecentAmount(const std::string& board, int32_t amount);
  Button* TakeButton() const { return take_; }
  Button* SaveButton() const { return save_; }
  SaveDepositDlg* SaveBoard() const { return saveBoard_; }
  TakeDepositDlg* TakeBoard() const { return takeBoard_; }

 private:
  void Redraw();
  SafeBoxFlow* flow_;
  int32_t balance_ = 0;
  std::string payUrl_;
  Button* take_ = nullptr;
  Button* save_ = nullptr;
  SaveDepositDlg* saveBoard_ = nullptr;
  TakeDepositDlg* takeBoard_ = nullptr;
};

// The deposit (take = false) and take-out boards share their layout rules.
class TransferBoard : public SafeBoxBoard {
 public:
  TransferBoard(SafeBoxFlow* flow, bool take) : flow_(flow), take_(take) {}
  bool Setup(const std::string& gameName);
  int OnEvent(const EventRecord& record) override;
  HistoryInputBox* Field() const { return field_; }
  void SetFieldText(const std::string& text);

 protected:
  SafeBoxFlow* flow_;
  bool take_;
  HistoryInputBox* field_ = nullptr;
};

class SaveDepositDlg : public TransferBoard {
 public:
  explicit SaveDepositDlg(SafeBoxFlow* flow) : TransferBoard(flow, false) {}
};
class TakeDepositDlg : public TransferBoard {
 public:
  explicit TakeDepositDlg(SafeBoxFlow* flow) : TransferBoard(flow, true) {}
};
