/*
 * Carries out safe-box transfers through the bank interface and reports them through the user
 * interface, with a list of recent amounts for each direction. A deposit runs from ConfirmDeposit
 * to Deposit; a take-out runs from QueryChallenge to Take, with the keypad in between when the
 * server gives a challenge. The first step of each checks the field and leaves the sum in amount_,
 * which the second step uses, so the order matters. Successful transfers read the balance again.
 */
#include "panels/safe_box.h"

#include <algorithm>
#include <cstring>

#include "net/game_server_connection.h"
#include "platform/ini.h"
#include "platform/log.h"
#include "platform/text.h"

namespace {
constexpr int32_t kNoProtectPassword = 60000;
constexpr int32_t kDepositLimited = 60092;
constexpr size_t kMaxRecentFields = 100;
constexpr size_t kMaxRecentValue = 1023;
}  // namespace

// balance is written only on success, so a failed request leaves the caller's value alone.
int ConnectionBank::OpenSafeBox(std::string& text, int32_t& balance) {
  if (!connection_) return 0;
  SafeBoxRecord record;
  if (!connection_->OpenSafeBox(text, record)) return 0;
  balance = record.balance;
  return 1;
}

int ConnectionBank::DepositSilver(std::string& text, int32_t& amount, int32_t& code) {
  if (!connection_) return 0;
  return connection_->DepositSilver(text, amount, code);
}

int ConnectionBank::TakeSilver(std::string& text, int32_t amount, int32_t response) {
  if (!connection_) return 0;
  return connection_->TakeSilver(text, amount, response);
}

int ConnectionBank::QuerySafeBoxCode(std::string& text, int32_t& challenge, int32_t& code) {
  if (!connection_) return 0;
  code = 0;
  ProtectCodeRecord record;
  if (!connection_->QuerySafeBoxCode(text, record, code)) return 0;
  challenge = record.challenge;
  return 1;
}

// Zeros are dropped but still count towards the field limit: "100|0|500|" uses three fields and
// gives 100 and 500. A last field without a bar is read as well.
std::vector<int32_t> RecentAmounts::Parse(const std::string& value) {
  std::vector<int32_t> out;
  const std::string v = value.substr(0, kMaxRecentValue);
  size_t start = 0, fields = 0;
  while (start < v.size() && fields < kMaxRecentFields) {
    size_t bar = v.find('|', start);
    if (bar == std::string::npos) bar = v.size();
    ++fields;
    const int32_t n = AmountFromText(v.substr(start, bar - start));
    if (n != 0) out.push_back(n);
    start = bar + 1;
  }
  return out;
}

// The closing bar adds no empty field when read back, because Parse stops once start reaches the
// end.
std::string RecentAmounts::Format(const std::vector<int32_t>& values) {
  std::string s;
  for (int32_t v : values) s += std::to_string(v) + "|";
  return s;
}

void RecentAmounts::Load() {
  values_ = Parse(plat::GetPrivateProfileString("DEPOSIT", key_, "", iniPath_));
}

// A repeated amount neither moves to the end nor causes a write. With 1 to 6 stored, adding 7
// drops 1 and leaves 2 to 7. A failed write is only logged: the list in memory has changed, so the
// result is still true.
bool RecentAmounts::Remember(int32_t amount) {
  if (std::find(values_.begin(), values_.end(), amount) != values_.end()) return false;
  if (values_.size() > 5) values_.erase(values_.begin());
  values_.push_back(amount);
  if (!plat::WritePrivateProfileString("DEPOSIT", key_, Format(values_), iniPath_))
    plat::Diagnostic("safe box: [DEPOSIT] %s could not be written", key_.c_str());
  return true;
}

int32_t AmountFromText(const std::string& text) { return plat::ParseIniInt(text); }

// bank and ui are kept as plain pointers and used without a null check, so both must be valid for
// as long as the flow is used.
SafeBoxFlow::SafeBoxFlow(SafeBoxBank* bank, SafeBoxUi* ui, std::string gameName, std::string gameIniPath)
    : bank_(bank),
      ui_(ui),
      gameName_(std::move(gameName)),
      save_(gameIniPath, "Save"),
      take_(gameIniPath, "Take") {
  save_.Load();
  take_.Load();
  keypad_.SetSettings(KeypadSettings::Load(gameIniPath));
}

bool SafeBoxFlow::Open() { return ReadBalance(true); }

bool SafeBoxFlow::Refresh() { return ReadBalance(false); }

bool SafeBoxFlow::ReadBalance(bool withWaitText) {
  if (withWaitText) ui_->ShowWaitText("正在打开保险箱，请稍等......", true);
  std::string text;
  int32_t balance = 0;
  const int ok = bank_->OpenSafeBox(text, balance);
  if (withWaitText) ui_->ShowWaitText(std::string(), false);
  if (!ok) {
    ui_->ShowInfoBoard("保险箱打开失败。", 0, std::string());
    return false;
  }
  // opened_ makes the first successful read reach the boards even when the balance is 0, the value
  // balance_ starts with. After that only a change is passed on, and a failed read keeps the last
  // balance.
  if (!opened_ || balance != balance_) {
    balance_ = balance;
    opened_ = true;
    ui_->OnBalance(balance_);
  }
  return true;
}

// A rejected text leaves amount_ as it was; only a sum above 0 replaces it.
bool SafeBoxFlow::TakeAmount(const std::string& fieldText) {
  const int32_t amount = AmountFromText(fieldText);
  if (amount <= 0) {
    ui_->ShowInfoBoard("请输入银子数额。", 0, std::string());
    return false;
  }
  amount_ = amount;
  return true;
}

bool SafeBoxFlow::ConfirmDeposit(const std::string& fieldText) {
  if (!TakeAmount(fieldText)) return false;
  ui_->ShowConfirmBoard(
      plat::FormatText("确定要从【%s】划出【%d两】银子到保险箱?", gameName_.c_str(), static_cast<int>(amount_)),
      EV_SAVE_DEPOSIT, kSaveBoardName);
  ui_->HideBoard(kSaveBoardName);
  return true;
}

bool SafeBoxFlow::Deposit() {
  if (amount_ <= 0) return false;
  ui_->ShowWaitText("正在存银子，请您稍候......", true);
  std::string text;
  // The bank gets a copy because it may write the allowed sum into it, while amount_ must stay the
  // requested sum for the recent list.
  int32_t amount = amount_, code = 0;
  const int ok = bank_->DepositSilver(text, amount, code);
  ui_->ShowWaitText(std::string(), false);
  if (ok) {
    // The result is not checked: the silver has already moved, so a failed balance read does not
    // turn the deposit into a failure.
    Refresh();
    if (save_.Remember(amount_)) ui_->AddRecentAmount(kSaveBoardName, amount_);
    ui_->ShowInfoBoard("银子已经存入保险箱！", EV_SAFEBOX_CLOSE_ALL, kSaveBoardName);
    return true;
  }
  ui_->ShowInfoBoard(text, 0, std::string());
  // The allowed amount is offered only when the reply carried one.
  if (code == kDepositLimited && amount > 0) ui_->SetSaveField(std::to_string(amount));
  return false;
}

int AskProtectionChallenge(SafeBoxBank* bank, SafeBoxUi* ui, std::string& text, int32_t& challenge, int32_t& code) {
  ui->ShowWaitText("正在查询保护密码，请稍等......", true);
  // Cleared first so that a code left from an earlier request cannot be taken for this one's
  // answer, as QueryChallenge branches on it.
  challenge = 0;
  code = 0;
  const int ok = bank->QuerySafeBoxCode(text, challenge, code);
  ui->ShowWaitText(std::string(), false);
  return ok;
}

// Ends in one of three ways: the keypad opens and Take follows later with its response, Take runs
// at once when the code says there is no protection password, or the server's text is shown and
// the take-out board stays open for another try.
bool SafeBoxFlow::QueryChallenge(const std::string& fieldText) {
  if (!TakeAmount(fieldText)) return false;
  std::string text;
  int32_t challenge = 0, code = 0;
  if (AskProtectionChallenge(bank_, ui_, text, challenge, code)) {
    ui_->ShowKeypad(challenge, 0);
    ui_->HideBoard(kTakeBoardName);
    return true;
  }
  if (code == kNoProtectPassword) {
    // No protection password: nothing was typed, so no response goes with
    // it (never one left over from an earlier entry).
    keypad_.ClearResponse();
    ui_->HideBoard(kTakeBoardName);
    return Take(0);
  }
  ui_->ShowInfoBoard(text, 0, std::string());
  return false;
}

// Needs amount_ set by QueryChallenge. The sum enters the recent list only after the bank accepts
// it, and the drop-down gets it only when it is new, so the two stay in step.
bool SafeBoxFlow::Take(int32_t response) {
  if (amount_ <= 0) return false;
  ui_->ShowWaitText("正在取银子，请您稍等......", true);
  std::string text;
  const int ok = bank_->TakeSilver(text, amount_, response);
  ui_->ShowWaitText(std::string(), false);
  if (ok) {
    if (take_.Remember(amount_)) ui_->AddRecentAmount(kTakeBoardName, amount_);
    Refresh();
    ui_->ShowInfoBoard(plat::FormatText("银子已经成功划入 %s", gameName_.c_str()), EV_SAFEBOX_CLOSE_ALL,
                       kTakeBoardName);
    return true;
  }
  ui_->ShowInfoBoard(text, 0, std::string());
  return false;
}
