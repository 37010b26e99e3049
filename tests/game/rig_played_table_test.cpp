// A whole round in the real program at the table server's played table:
// three robot seats, the own seat on auto-play from the first turn (its
// button, then the clock's default action whenever a step comes due), the
// start button pressed with a click, and every request the program sends
// judged by the server against its table, to the result board. Nothing is
// refused.
#include <gtest/gtest.h>

#include <string>

#include "engine/widgets/button.h"
#include "game/game_app.h"
#include "game/mj_game.h"
#include "game/result_board.h"
#include "tests/support/app_rig.h"
#include "tools/tableserver/ts_play.h"

namespace {

using apprig::AppRig;
using apprig::RigOptions;

constexpr int32_t kOwnChair = 1;
// Real time a whole round may take on a loaded machine: only a hang
// reaches it.
constexpr uint32_t kRoundRealMs = 280000;

RigOptions FourSeats() {
  RigOptions o;
  o.hall.chair = kOwnChair;
  o.hall.players.push_back(apprig::Player(1002, 0, "东风", 3000));
  o.hall.players.push_back(apprig::Player(o.hall.userId, kOwnChair, "南风", 5000));
  o.hall.players.push_back(apprig::Player(1003, 2, "西风", 4000));
  o.hall.players.push_back(apprig::Player(1004, 3, "北风", 2000));
  return o;
}

std::string Refusals(tsv::PlayedTable& played, AppRig& rig) {
  std::string all = played.Summary() + "\n";
  for (const tsv::Request& r : rig.Server().Requests()) all += std::to_string(r.id) + " ";
  all += "\n";
  for (const std::string& r : played.TakeRefusals()) all += r + "\n";
  return all;
}

TEST(RigPlayedTable, TheProgramPlaysAWholeRoundWithThreeRobotsOnAutoPlay) {
  AppRig rig(FourSeats());
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  tsv::TableConfig config;
  config.seed = 20261227;
  config.quick = true;
  config.throwWait = 2;
  config.claimWait = 2;
  tsv::PlayedTable played(config);
  played.Install(rig.Server());
  MjGame& table = *rig.Table();

  rig.Frames(5);
  rig.ClickOn(table.GetStartButton());
  ASSERT_TRUE(rig.WaitUntil([&] { return rig.App().IsEntered(); })) << rig.Log();
  // The dice and the deal, then the skill panel's auto-play button.
  Button* autoPlay = nullptr;
  ASSERT_TRUE(rig.WaitUntil([&] {
    autoPlay = table.State().autoPlayButton;
    return autoPlay && autoPlay->IsVisible();
  })) << rig.Log();
  rig.ClickOn(autoPlay);
  ASSERT_TRUE(rig.WaitUntil([&] { return table.IsAutoPlayOn() == 1 || played.Rounds() > 0; }))
      << Refusals(played, rig) << rig.Log();

  ASSERT_TRUE(rig.WaitUntil([&] { return played.Rounds() == 1 && table.GetResultBoard() &&
                                         table.GetResultBoard()->IsVisible(); },
                            kRoundRealMs))
      << Refusals(played, rig) << rig.Log();
  rig.Frames(5);
  ASSERT_TRUE(rig.Screenshot("rig_played_table_result_1366x768.png"));
  EXPECT_GT(played.Turns(), 0);
  EXPECT_EQ(played.Refused(), 0) << Refusals(played, rig);
  EXPECT_EQ(rig.App().Info().LastResult().end.roundNumber, 1);
  played.Stop();
}

}  // namespace
