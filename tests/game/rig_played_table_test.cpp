// A whole round in the real program at the table server's played table:
// three robot seats, the own seat on auto-play from the first turn (its
// button, then the clock's default action whenever a step comes due), the
// start button pressed with a click, and every request the program sends
// judged by the server against its table, to the result board. Nothing is
// refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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

tsv::TableConfig QuickTable(uint64_t seed) {
  tsv::TableConfig config;
  config.seed = seed;
  config.quick = true;
  config.throwWait = 2;
  config.claimWait = 2;
  return config;
}

// The start button clicked, the dice and the deal, then the skill panel's
// auto-play button.
void StartOnAutoPlay(AppRig& rig, tsv::PlayedTable& played) {
  MjGame& table = *rig.Table();
  rig.Frames(5);
  rig.ClickOn(table.GetStartButton());
  ASSERT_TRUE(rig.WaitUntil([&] { return rig.App().IsEntered(); })) << rig.Log();
  Button* autoPlay = nullptr;
  ASSERT_TRUE(rig.WaitUntil([&] {
    autoPlay = table.State().autoPlayButton;
    return autoPlay && autoPlay->IsVisible();
  })) << rig.Log();
  rig.ClickOn(autoPlay);
  ASSERT_TRUE(rig.WaitUntil([&] { return table.IsAutoPlayOn() == 1 || played.Rounds() > 0; }))
      << Refusals(played, rig) << rig.Log();
}

TEST(RigPlayedTable, TheProgramPlaysAWholeRoundWithThreeRobotsOnAutoPlay) {
  tsv::PlayedTable played(QuickTable(20261227));
  RigOptions o = FourSeats();
  o.onServer = [&](tsv::TableServer& server) { played.Install(server); };
  AppRig rig(o);
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  MjGame& table = *rig.Table();
  ASSERT_NO_FATAL_FAILURE(StartOnAutoPlay(rig, played));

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

// A table told to start the first round by itself: the program enters,
// nobody clicks start, and the round comes, dealt and shown, with no ready
// sent and nothing refused.
TEST(RigPlayedTable, TheFirstRoundComesWithNoClickWhenTheTableStartsIt) {
  tsv::TableConfig config = QuickTable(20261228);
  config.startFirst = true;
  tsv::PlayedTable played(config);
  RigOptions o = FourSeats();
  o.onServer = [&](tsv::TableServer& server) { played.Install(server); };
  AppRig rig(o);
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  bool inRound = false;
  ASSERT_TRUE(rig.WaitUntil([&] {
    played.WithTable([&](const tsv::MjTable& t) { inRound = t.InRound(); });
    return inRound && rig.App().IsEntered();
  })) << Refusals(played, rig) << rig.Log();
  for (const tsv::Request& r : rig.Server().Requests()) EXPECT_NE(r.id, 201160) << "no ready was sent";
  EXPECT_EQ(played.Refused(), 0) << Refusals(played, rig);
  played.Stop();
}

// The player's program ends in the middle of the round; the table waits
// for its seat. Started again, it enters the table and is answered with
// the table record of the round as it stands: the own hand, every seat's
// discards and flowers are the server's, and the round plays on from there
// to its result, with nothing refused.
TEST(RigPlayedTable, APlayerWhoComesBackIsRestoredFromTheLiveTableAndPlaysOn) {
  tsv::PlayedTable played(QuickTable(20261227));
  RigOptions o = FourSeats();
  o.onServer = [&](tsv::TableServer& server) { played.Install(server); };
  {
    AppRig first(o);
    ASSERT_NO_FATAL_FAILURE(first.Start());
    ASSERT_NO_FATAL_FAILURE(StartOnAutoPlay(first, played));
    ASSERT_TRUE(first.WaitUntil([&] { return played.Turns() >= 12 || played.Rounds() > 0; }, kRoundRealMs))
        << Refusals(played, first);
    ASSERT_EQ(played.Rounds(), 0) << "the round is still being played";
    // The table stands still from here until the player is back.
    played.Stop();
  }
  // The table stays still while the restored table is compared with it.
  o.onServer = [&](tsv::TableServer& server) { played.Attach(server); };
  AppRig back(o);
  ASSERT_NO_FATAL_FAILURE(back.Start());
  MjGame& table = *back.Table();
  ASSERT_TRUE(back.WaitUntil([&] { return table.GetPhase() == 1; })) << back.Log();
  back.Frames(10);
  ASSERT_TRUE(back.Screenshot("rig_played_table_restored_1366x768.png"));
  played.WithTable([&](const tsv::MjTable& t) {
    std::vector<TileId> own, shown;
    own = t.Hand(kOwnChair);
    for (int i = 0; i <= kMjLastHandPlace; ++i)
      if (MjTile* tile = table.HandPlace(kMjOwnView, i); tile && tile->inUse && tile->concealed)
        shown.push_back(tile->tileId);
    std::sort(own.begin(), own.end());
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, own);
    for (int32_t chair = 0; chair < 4; ++chair) {
      SCOPED_TRACE(chair);
      const int32_t view = table.ChairToView(chair);
      size_t discards = 0, flowers = 0;
      for (int i = 0; i < kMjDiscardPlaces; ++i) discards += table.DiscardPlace(view, i) ? 1 : 0;
      if (table.ThrownPlace(view)) ++discards;
      for (int i = 0; i < kMjRowTiles; ++i) flowers += table.FlowerPlace(view, i) ? 1 : 0;
      EXPECT_EQ(discards, t.Discards(chair).size());
      EXPECT_EQ(flowers, t.Flowers(chair).size());
    }
  });
  // The round goes on from where it stood.
  played.StartClock();
  ASSERT_TRUE(back.WaitUntil([&] { return played.Rounds() == 1 && table.GetResultBoard() &&
                                          table.GetResultBoard()->IsVisible(); },
                             kRoundRealMs))
      << Refusals(played, back) << back.Log();
  EXPECT_EQ(played.Refused(), 0) << Refusals(played, back);
  played.Stop();
}

}  // namespace
