#pragma once
// The safe box: the overview with the balance, moving silver from the game
// into the safe box (200042) and taking it out (200043 for the challenge,
// then 200041 with the keypad's response), the wait texts, the boards and
// the recent amounts of [DEPOSIT] Save and Take in the game ini.
//
// The flows talk to the server through SafeBoxBank and to the user through
// SafeBoxUi, so that the boards, the input bar and the tests drive the same
// code. The application's bank, boards and flow are safe_box_dlg.h's.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "net/body_layouts.h"
#include "panels/keypad.h"

class GameServerConnection;

// The object names of the safe box's boards.
inline constexpr const char* kSafeBoxBoardName = "SafeBoxDlg";
inline constexpr const char* kSaveBoardName = "SaveDepositDlg";
inline constexpr const char* kTakeBoardName = "TakeDepositDlg";
inline constexpr const char* kSetDepositBoardName = "SetDepositDlg";
inline constexpr const char* kKeypadBoardName = "NumKeyPadDlg";

// The platform requests of the safe box; each returns 1 on success.
class SafeBoxBank {
 public:
  virtual ~SafeBoxBank() = default;
  virtual int OpenSafeBox(std::string& text, int32_t& balance) = 0;
  // amount in/out: on 60092 the amount the server allows.
  virtual int DepositSilver(std::string& text, int32_t& amount, int32_t& code) = 0;
  virtual int TakeSilver(std::string& text, int32_t amount, int32_t response) = 0;
  virtual int QuerySafeBoxCode(std::string& text, int32_t& challenge, int32_t& code) = 0;
};

// The bank over the platform connection.
class ConnectionBank : public SafeBoxBank {
 public:
  explicit ConnectionBank(GameServerConnection* connection) : connection_(connection) {}
  int OpenSafeBox(std::string& text, int32_t& balance) override;
  int DepositSilver(std::string& text, int32_t& amount, int32_t& code) override;
  int TakeSilver(std::string& text, int32_t amount, int32_t response) override;
  int QuerySafeBoxCode(std::string& text, int32_t& challenge, int32_t& code) override;

 private:
  GameServerConnection* connection_;
};

// Local ids of the safe-box boards' events.
enum SafeBoxEvents : int32_t {
  EV_SAFEBOX_TAKE_BOARD = 80000002,
  EV_SAFEBOX_SAVE_BOARD = 80000003,
  EV_SAFEBOX_CLOSE = 80000004,
  EV_SAFEBOX_REFRESH = 80000005,
  EV_SAFEBOX_CLOSE_ALL = 80000006,
  EV_SAVE_CONFIRM = 80000007,
  EV_SAVE_CANCEL = 80000008,
  EV_SAVE_DEPOSIT = 80000009,
  EV_TAKE_CONFIRM = 80000010,
  EV_TAKE_CANCEL = 80000011,
  EV_TAKE_FROM_KEYPAD = 80000012,  // the keypad confirmed a take-out's response
  EV_SETDEPOSIT_SAVE = 80000019,
  EV_SETDEPOSIT_CLOSE = 80000020,
};

// What the flows show. okEvent/okTarget: the event the board's OK delivers
// (0 for none) and the object it goes to.
class SafeBoxUi {
 public:
  virtual ~SafeBoxUi() = default;
  virtual void ShowWaitText(const std::string& text, bool on) = 0;
  // The information board (10 s, flags 0x30, picture "cvf打牌").
  virtual void ShowInfoBoard(const std::string& text, int32_t okEvent, const std::string& okTarget) = 0;
  // The confirmation board (10 s, flags 0x35, picture "cvf打牌").
  virtual void ShowConfirmBoard(const std::string& text, int32_t okEvent, const std::string& okTarget) = 0;
  // The keypad shown for an entry (mode 0 take-out, 1 quick-set).
  virtual void ShowKeypad(int32_t challenge, int32_t mode) = 0;
  // The overview's balance changed (repaint it).
  virtual void OnBalance(int32_t balance) = 0;
  // The named board closes.
  virtual void HideBoard(const std::string& name) = 0;
  // The amount field's text of the deposit board after 60092.
  virtual void SetSaveField(const std::string& text) = 0;
  // A new amount in the recent list of the named transfer board: its
  // field's drop-down offers it too.
  virtual void AddRecentAmount(const std::string& board, int32_t amount) = 0;
};

// The recent amounts of one [DEPOSIT] key: oldest first, at most six.
class RecentAmounts {
 public:
  RecentAmounts(std::string iniPath, std::string key) : iniPath_(std::move(iniPath)), key_(std::move(key)) {}
  // "a|b|...|" split into at most 100 fields, zeros dropped.
  void Load();
  // Kept in place when present; else the oldest goes when more than five,
  // the amount is appended and the list written back. True when it was new.
  bool Remember(int32_t amount);
  const std::vector<int32_t>& Values() const { return values_; }
  static std::vector<int32_t> Parse(const std::string& value);
  static std::string Format(const std::vector<int32_t>& values);

 private:
  std::string iniPath_;
  std::string key_;
  std::vector<int32_t> values_;
};

// The decimal value of a field's text as the boards read it.
int32_t AmountFromText(const std::string& text);

// Asks for the protection code's challenge with the wait text shown
// meanwhile: 1 with the challenge; 0 with the server's text and code
// (60000: the user has no protection password).
int AskProtectionChallenge(SafeBoxBank* bank, SafeBoxUi* ui, std::string& text, int32_t& challenge, int32_t& code);

class SafeBoxFlow {
 public:
  SafeBoxFlow(SafeBoxBank* bank, SafeBoxUi* ui, std::string gameName, std::string gameIniPath);

  // The overview: balance read (with the wait text); false on failure
  // ("保险箱打开失败。").
  bool Open();
  // The same without the wait text (after a transfer).
  bool Refresh();
  int32_t Balance() const { return balance_; }
  bool HasBalance() const { return opened_; }

  // Deposit board OK: the amount checked, then the confirmation board whose
  // OK is EV_SAVE_DEPOSIT.
  bool ConfirmDeposit(const std::string& fieldText);
  // EV_SAVE_DEPOSIT.
  bool Deposit();
  // Take-out board OK: the challenge asked; the keypad, or on 60000 the
  // take-out at once with response 0.
  bool QueryChallenge(const std::string& fieldText);
  // EV_TAKE_FROM_KEYPAD: the keypad's response (read once) goes with it.
  bool Take(int32_t response);

  RecentAmounts& SaveList() { return save_; }
  RecentAmounts& TakeList() { return take_; }
  KeypadEntry& Keypad() { return keypad_; }
  const std::string& GameName() const { return gameName_; }

 private:
  // Open and Refresh: the balance read, the wait text shown meanwhile when
  // asked for; a new balance goes to the boards.
  bool ReadBalance(bool withWaitText);
  // The field's amount as the pending one; false (with the board asking
  // for an amount) when it is not above 0.
  bool TakeAmount(const std::string& fieldText);

  SafeBoxBank* bank_;
  SafeBoxUi* ui_;
  std::string gameName_;
  bool opened_ = false;
  int32_t balance_ = 0;
  int32_t amount_ = 0;
  RecentAmounts save_;
  RecentAmounts take_;
  KeypadEntry keypad_;
};
