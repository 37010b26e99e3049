/*
 * Loads and writes the six stored amounts, and moves silver between the game and the safe box
 * until the carried sum equals a target. PickEntry hands the chosen amount to QuickSetSilver,
 * which deposits a surplus at once. For a shortfall it asks for a challenge first: with one, the
 * keypad opens and the step ends there until TakeToTarget is called with the response; without
 * one, TakeToTarget runs straight away. Both steps read the carried silver anew through current_.
 */
#include "panels/quick_set.h"

#include <cstdlib>
#include <memory>

#include "platform/files.h"
#include "platform/ini.h"
#include "platform/log.h"
#include "platform/text.h"

FixDepositAmounts FixDepositAmounts::Load(const std::string& userFilePath) {
  FixDepositAmounts a;
  std::array<std::string, 6> texts;
  for (int i = 0; i < 6; ++i)
    texts[static_cast<size_t>(i)] =
        plat::GetPrivateProfileString("FIXDEPOSIT", plat::FormatText("Fix%d", i), "", userFilePath).substr(0, 31);
  // Fix5 decides for the whole set: when it is empty, amounts found in Fix0 to Fix4 are dropped
  // too and the defaults stay.
  if (texts[5].empty()) return a;
  for (size_t i = 0; i < 6; ++i) a.values[i] = AmountFromText(texts[i]);
  return a;
}

bool FixDepositAmounts::Save(const std::string& userFilePath) const {
  // The user's folder may not exist yet on a first save.
  const std::string native = plat::ResolveProgramPath(userFilePath);
  const size_t slash = native.rfind('/');
  if (slash != std::string::npos && slash > 0) plat::MakeDirectories(native.substr(0, slash));
  bool ok = true;
  // &= does not short-circuit, so the remaining keys are still written after one fails.
  for (int i = 0; i < 6; ++i)
    ok &= plat::WritePrivateProfileString("FIXDEPOSIT", plat::FormatText("Fix%d", i),
                                          std::to_string(values[static_cast<size_t>(i)]), userFilePath);
  if (!ok) plat::Diagnostic("quick-set: [FIXDEPOSIT] could not be written to %s", userFilePath.c_str());
  return ok;
}

FixDepositAmounts FixDepositAmounts::FromTexts(const std::array<std::string, 6>& texts) {
  FixDepositAmounts a;
  for (size_t i = 0; i < 6; ++i) a.values[i] = AmountFromText(texts[i]);
  return a;
}

void QuickSetFlow::PickEntry(int index, const FixDepositAmounts& amounts) {
  if (index < 0 || index >= 6) {
    plat::Diagnostic("quick-set: menu entry %d ignored", index);
    return;
  }
  // Kept before the flow starts, because TakeToTarget falls back to it when called with target 0.
  pickedAmount_ = amounts.values[static_cast<size_t>(index)];
  QuickSetSilver(pickedAmount_);
}

QuickSetFlow::Step QuickSetFlow::QuickSetSilver(int32_t target) {
  const int32_t current = current_();
  if (target == current) {
    ui_->ShowInfoBoard("当前银子等于设定值。", 0, std::string());
    return Step::kEqual;
  }
  if (target < current) {
    ui_->ShowWaitText("正在存银子，请您稍候......", true);
    std::string text;
    int32_t amount = static_cast<int32_t>(static_cast<int64_t>(current) - target);
    int32_t code = 0;
    const int ok = bank_->DepositSilver(text, amount, code);
    ui_->ShowWaitText(std::string(), false);
    // The moved sum is worked out again from current and target, since the bank may overwrite
    // amount. With 1500 carried and a target of 1000 it reports 500. On failure the bank's own
    // text is shown.
    if (ok)
      text = plat::FormatText("设定成功。\r\n\r\n(已经存入保险箱 %d 两，%s当前有银子 %d 两)",
                              static_cast<int>(current - target), gameName_.c_str(), static_cast<int>(target));
    ui_->ShowInfoBoard(text, 0, std::string());
    return ok ? Step::kDeposited : Step::kDepositFailed;
  }
  std::string text;
  int32_t challenge = 0, code = 0;
  if (AskProtectionChallenge(bank_, ui_, text, challenge, code)) {
    pendingTarget_ = target;
    ui_->ShowKeypad(challenge, 1);
    return Step::kKeypad;
  }
  // No challenge (no protection password, or the query failed): the take-out
  // goes with response 0 and reports its own text.
  return TakeToTarget(target, 0);
}

QuickSetFlow::Step QuickSetFlow::TakeToTarget(int32_t target, int32_t response) {
  if (target == 0) target = pickedAmount_;
  // The carried silver may have changed while the keypad was open. With a target of 1000, 300
  // carried takes out 700, while 1200 takes nothing.
  const int32_t current = current_();
  if (current >= target) return Step::kNothing;
  ui_->ShowWaitText("正在取银子，请您稍等......", true);
  std::string text;
  const int32_t amount = static_cast<int32_t>(static_cast<int64_t>(target) - current);
  const int ok = bank_->TakeSilver(text, amount, response);
  ui_->ShowWaitText(std::string(), false);
  if (ok)
    text = plat::FormatText("设定成功。\r\n\r\n(已经从保险箱中取出 %d 两，%s当前有银子 %d 两)", static_cast<int>(amount),
                            gameName_.c_str(), static_cast<int>(target));
  ui_->ShowInfoBoard(text, 0, std::string());
  return ok ? Step::kTaken : Step::kTakeFailed;
}
