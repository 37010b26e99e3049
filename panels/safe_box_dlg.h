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

class GameFrameApp;
class NumKeyPadDlg;

// The application's safe box, made on first use: the bank over its
// connection, these boards as the flows' UI, and the flow.
SafeBoxBank* AppSafeBoxBank(GameFrameApp* app);
SafeBoxUi* AppSafeBoxUiFor(GameFrameApp* app);
SafeBoxFlow* AppSafeBoxFlow(GameFrameApp* app);
// The keypad's response for the input bar's take-out (read once).
int32_t TakeKeypadResponse(GameFrameApp* app);

// The input bar's "保 险 箱" entry with its boards: the balance asked for
// (wait text, failure board), the overview made on first use as a child of
// "InputBar" (else of the root view), centred and shown with "snd_msg".
// Null when the safe box could not be opened.
SafeBoxDlg* OpenSafeBoxBoards(GameFrameApp* app);
// The keypad board of the application's flow (made on first use).
NumKeyPadDlg* ShowSafeBoxKeypad(GameFrameApp* app, int32_t challenge, int32_t mode);
// After a quick-set: the overview's balance read again when it is shown.
void RefreshSafeBoxIfShown(GameFrameApp* app);
