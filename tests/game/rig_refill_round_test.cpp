// The top-up after a round through the real program: a round played
// against the table server to its result, with auto-refill asking for more
// silver than the seat carries. However the table comes back to its start
// button (the result board's close button, its countdown run out, or the
// result itself under the test switch that plays rounds unattended), the
// safe box's take-out board opens with the shortfall, the keypad asks for
// the protection password, and the password sends the take-out.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "engine/widgets/button.h"
#include "game/game_app.h"
#include "game/mj_game.h"
#include "game/result_board.h"
#include "mahjong/mj_requests.h"
#include "panels/keypad_board.h"
#include "panels/safe_box_dlg.h"
#include "tests/game/rig_table_setups.h"
#include "tests/support/app_rig.h"
#include "tools/tableserver/ts_bytes.h"
#include "tools/tableserver/ts_round_script.h"

namespace {

using apprig::AppRig;
using apprig::RigOptions;

// Auto-refill keeps this much silver at the table; the seat carries 5000.
constexpr int32_t kRefillAmount = 8000;

enum class Back { kCloseButton, kCountdown, kTestSwitch };
const char* Name(Back b) {
  return b == Back::kCloseButton ? "CloseButton" : b == Back::kCountdown ? "Countdown" : "TestSwitch";
}

RigOptions FourPlayers(Back back) {
  RigOptions o = rigtable::FourPlayers();
  if (back == Back::kTestSwitch) o.gameIni.push_back({"AI", "nextReady", "1"});
  return o;
}

using rigtable::AnswerTheSafeBox;
using rigtable::ShownKeypad;

class RigRefillAfterRound : public ::testing::TestWithParam<Back> {};

TEST_P(RigRefillAfterRound, TheStartButtonBackTakesTheShortfallAfterThePassword) {
  const Back back = GetParam();
  AppRig rig(FourPlayers(back));
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  AnswerTheSafeBox(rig);
  rig.App().SetAutoRefill(kRefillAmount, 1);
  MjGame& table = *rig.Table();
  GameResult* board = table.GetResultBoard();
  ASSERT_NE(board, nullptr);
  tsv::RoundScript script;
  ASSERT_NO_FATAL_FAILURE(rigtable::StartTheScriptedRound(rig, script, rigtable::kWinningRound));
  ASSERT_EQ(table.TableRows().GetLastHandIndex(3), 13);

  // The banker's discard won with the Hu button; the server ends the round.
  ASSERT_NO_FATAL_FAILURE(rigtable::WinWithTheHuButton(rig));
  ASSERT_TRUE(rig.WaitUntil([&] { return !rig.App().IsEntered() && table.GetPhase() != 1; }, 10000)) << rig.Log();
  if (back != Back::kTestSwitch) {
    EXPECT_TRUE(rig.Requests(kReqOpenSafeBox).empty()) << "nothing is taken while the board shows the result";
  }

  switch (back) {
    case Back::kCloseButton:
      ASSERT_TRUE(board->IsVisible());
      rig.ClickOn(board->GetCloseButton());
      break;
    case Back::kCountdown:
      ASSERT_TRUE(board->IsVisible());
      // 15 down to 0, then the board closes itself.
      ASSERT_TRUE(rig.StepUntil([&] { return !board->IsVisible(); }, 17000));
      break;
    case Back::kTestSwitch:
      EXPECT_FALSE(board->IsVisible()) << "the result itself readies the table";
      break;
  }
  ASSERT_TRUE(rig.StepUntil([&] { return table.GetStartButton()->IsVisible(); })) << "the start again";

  // The shortfall of the silver the seat carries now.
  const int32_t shortfall = kRefillAmount - rig.App().OwnSilver();
  ASSERT_GT(shortfall, 0);
  ASSERT_TRUE(rig.WaitForRequest(kReqOpenSafeBox)) << rig.Log();
  ASSERT_TRUE(rig.WaitForRequest(kReqQuerySafeBoxCode)) << rig.Log();
  NumKeyPadDlg* keypad = nullptr;
  ASSERT_TRUE(rig.WaitUntil([&] { return (keypad = ShownKeypad(rig)) != nullptr; })) << rig.Log();
  auto* take = rig.FindAs<TakeDepositDlg>("TakeDepositDlg");
  ASSERT_NE(take, nullptr);
  EXPECT_EQ(take->Field()->GetText(), std::to_string(shortfall));
  for (int d : {1, 2, 3, 4, 5, 6, 7, 8})
    for (int k = 0; k < 10; ++k)
      if (keypad->Entry().DigitOnKey(k) == d) rig.ClickOn(keypad->Key(k));
  rig.ClickOn(keypad->Key(11));
  ASSERT_TRUE(rig.WaitForRequest(kReqTakeSilver)) << rig.Log();
  EXPECT_EQ(apprig::WordAt(rig.LastRequest(kReqTakeSilver)->body, 20), shortfall);
  EXPECT_EQ(rig.Requests(kReqTakeSilver).size(), 1u) << "one top-up for the round";
  EXPECT_EQ(script.StepsLeft(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Ways, RigRefillAfterRound,
                         ::testing::Values(Back::kCloseButton, Back::kCountdown, Back::kTestSwitch),
                         [](const ::testing::TestParamInfo<Back>& i) { return Name(i.param); });

}  // namespace
