#pragma once
// Quick-set silver: six stored amounts ([FIXDEPOSIT] Fix0-Fix5 of the
// per-user file) and the flow that sets the silver carried in the game to
// one of them in one step (the surplus into the safe box, the shortfall out
// of it with the keypad's response).
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "panels/safe_box.h"

struct FixDepositAmounts {
  std::array<int32_t, 6> values{100, 200, 500, 1000, 10000, 30000};
  // An empty Fix5 gives all six defaults.
  static FixDepositAmounts Load(const std::string& userFilePath);
  // Each "Fix%d" written as its decimal text; false when a write failed.
  bool Save(const std::string& userFilePath) const;
  // The board's six field texts: atoi of each (an empty field is 0).
  static FixDepositAmounts FromTexts(const std::array<std::string, 6>& texts);
};

class QuickSetFlow {
 public:
  // current: the silver the own seat carries now (read at each step).
  QuickSetFlow(SafeBoxBank* bank, SafeBoxUi* ui, std::string gameName, std::function<int32_t()> current)
      : bank_(bank), ui_(ui), gameName_(std::move(gameName)), current_(std::move(current)) {}

  // A menu entry (index 0-5) of the amounts; out-of-range indexes are ignored.
  void PickEntry(int index, const FixDepositAmounts& amounts);
  // Sets the carried silver to target. Returns what it did.
  enum class Step { kEqual, kDeposited, kDepositFailed, kKeypad, kTaken, kTakeFailed, kNothing };
  Step QuickSetSilver(int32_t target);
  // After the keypad (mode 1) or a failed challenge query: takes out what is
  // missing; a target of 0 means the last picked entry's amount.
  Step TakeToTarget(int32_t target, int32_t response);
  int32_t PendingTarget() const { return pendingTarget_; }

 private:
  SafeBoxBank* bank_;
  SafeBoxUi* ui_;
  std::string gameName_;
  std::function<int32_t()> current_;
  int32_t pickedAmount_ = 0;
  int32_t pendingTarget_ = 0;
};
