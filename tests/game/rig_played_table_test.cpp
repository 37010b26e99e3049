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
#include "mahjong/mj_requests.h"
#include "tests/support/app_rig.h"
#include "tests/support/played_walls.h"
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
// auto-play button. The panel slides in as play starts: its buttons are
// clicked once it has arrived (its hide button then shows), since a click
// at a sliding button's place lands beside it.
void StartOnAutoPlay(AppRig& rig, tsv::PlayedTable& played) {
  MjGame& table = *rig.Table();
  rig.Frames(5);
  rig.ClickOn(table.GetStartButton());
  ASSERT_TRUE(rig.WaitUntil([&] { return rig.App().IsEntered(); })) << rig.Log();
  Button* autoPlay = nullptr;
  ASSERT_TRUE(rig.WaitUntil([&] {
    autoPlay = table.State().autoPlayButton;
    const Button* hide = table.State().hideSkillButton;
    return autoPlay && autoPlay->IsVisible() && hide && hide->IsVisible();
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

// ---- dealt rounds against the robots ------------------------------------------------

// The own seat at chair 0, just after the banker (chair 1), against the
// three robots on a dealt wall; the waits are long enough for the clicks,
// and the own draws come when the table says nobody claimed.
struct DealtRound {
  tsv::PlayedTable played;
  AppRig rig;
  // passingRobots: the chairs whose robots pass every claim.
  explicit DealtRound(const playedwalls::Scenario& s, uint32_t passingRobots = 0)
      : played(LongWaits(playedwalls::ScenarioTable(s), passingRobots)), rig(Options(played)) {}

  static tsv::TableConfig LongWaits(tsv::TableConfig c, uint32_t passingRobots) {
    c.throwWait = 15;
    c.claimWait = 8;
    c.drawAtOnce = true;
    c.passingRobots = passingRobots;
    return c;
  }
  static RigOptions Options(tsv::PlayedTable& played) {
    RigOptions o;
    o.hall.chair = 0;
    o.hall.players.push_back(apprig::Player(o.hall.userId, 0, "东风", 5000));
    o.hall.players.push_back(apprig::Player(1002, 1, "南风", 3000));
    o.hall.players.push_back(apprig::Player(1003, 2, "西风", 4000));
    o.hall.players.push_back(apprig::Player(1004, 3, "北风", 2000));
    o.onServer = [&played](tsv::TableServer& server) { played.Install(server); };
    return o;
  }
  void Start() {
    ASSERT_NO_FATAL_FAILURE(rig.Start());
    rig.Frames(5);
    rig.ClickOn(rig.Table()->GetStartButton());
    ASSERT_TRUE(rig.WaitUntil([&] { return rig.App().IsEntered(); })) << rig.Log();
  }
  bool Offered(int option, uint32_t realMs = 30000) {
    return rig.WaitUntil([&] { return rig.Table()->TableInput().IsClaimButtonEnabled(option) != 0; }, realMs);
  }
  MjTile* OwnTile(TileId id) {
    MjGame& table = *rig.Table();
    const int32_t at = table.TableRows().FindTileInRow(kMjOwnView, id);
    return at >= 0 ? table.HandPlace(kMjOwnView, at) : nullptr;
  }
  // The round's result on its board, with nothing refused.
  void ExpectWinOnTheBoard(int32_t winner, const char* screenshot) {
    MjGame& table = *rig.Table();
    ASSERT_TRUE(rig.WaitUntil([&] { return table.GetResultBoard() && table.GetResultBoard()->IsVisible(); }, 30000))
        << Refusals(played, rig) << rig.Log();
    rig.Frames(5);
    ASSERT_TRUE(rig.Screenshot(screenshot));
    EXPECT_EQ(played.Rounds(), 1);
    EXPECT_EQ(rig.App().Info().LastResult().end.winner, winner);
    EXPECT_EQ(played.Refused(), 0) << Refusals(played, rig);
    played.Stop();
  }
};

// The own seat pengs the banker's dragon with its button, throws its 28 with
// a click, draws the fourth dragon and adds it to the peng with the Gang
// button: the robot after it, waiting on that dragon, robs the gang.
TEST(RigPlayedTable, ARobotRobsTheOwnAddedGangAndTheBoardShowsItsWin) {
  const playedwalls::RobbedGang g;
  DealtRound round(g.s);
  ASSERT_NO_FATAL_FAILURE(round.Start());
  AppRig& rig = round.rig;
  MjGame& table = *rig.Table();
  ASSERT_TRUE(round.Offered(MJ_OPTION_PENG)) << Refusals(round.played, rig) << rig.Log();
  rig.ClickOn(table.GetClaimButton(MJ_OPTION_PENG));
  ASSERT_TRUE(rig.WaitForRequest(MJ_REQ_PENG)) << rig.Log();
  rig.Frames(5);
  MjTile* thrown = round.OwnTile(g.s.hands[0][11]);
  ASSERT_NE(thrown, nullptr);
  rig.ClickOn(thrown);
  ASSERT_TRUE(rig.WaitForRequest(MJ_REQ_THROW)) << rig.Log();
  // The own draw brings the fourth dragon.
  ASSERT_TRUE(round.Offered(MJ_OPTION_GANG)) << Refusals(round.played, rig) << rig.Log();
  rig.Frames(5);
  rig.ClickOn(table.GetClaimButton(MJ_OPTION_GANG));
  ASSERT_TRUE(rig.WaitForRequest(MJ_REQ_GANG_ADDED)) << rig.Log();
  ASSERT_NO_FATAL_FAILURE(round.ExpectWinOnTheBoard(3, "rig_played_table_robbed_gang_1366x768.png"));
}

// The own seat may win on the banker's dragon and passes it with its
// button: the peng of the robot after it, held for that win, goes on. The
// own seat throws its drawn 6 with a click; the robot draws the fourth
// dragon and adds it to its peng; the own seat robs it with the Hu button.
TEST(RigPlayedTable, APassReleasesARobotsHeldPengAndTheOwnSeatRobsItsAddedGang) {
  const playedwalls::PlayerRobsGang g;
  DealtRound round(g.s);
  ASSERT_NO_FATAL_FAILURE(round.Start());
  AppRig& rig = round.rig;
  MjGame& table = *rig.Table();
  ASSERT_TRUE(round.Offered(MJ_OPTION_GUO)) << Refusals(round.played, rig) << rig.Log();
  EXPECT_TRUE(table.TableInput().IsClaimButtonEnabled(MJ_OPTION_HU));
  int melds = 0;
  round.played.WithTable([&](const tsv::MjTable& t) { melds = t.MeldCount(3); });
  EXPECT_EQ(melds, 0) << "the robot's peng waits for the own seat";
  rig.ClickOn(table.GetClaimButton(MJ_OPTION_GUO));
  ASSERT_TRUE(rig.WaitForRequest(MJ_REQ_GUO)) << rig.Log();
  ASSERT_TRUE(rig.WaitUntil([&] {
    round.played.WithTable([&](const tsv::MjTable& t) { melds = t.MeldCount(3); });
    return melds == 1;
  })) << Refusals(round.played, rig);
  // The own draw brings the 6, thrown with a click.
  MjTile* drawn = nullptr;
  ASSERT_TRUE(rig.WaitUntil([&] { return (drawn = round.OwnTile(g.s.draws[2])) != nullptr; }, 30000))
      << Refusals(round.played, rig) << rig.Log();
  rig.Frames(30);
  rig.ClickOn(round.OwnTile(g.s.draws[2]));
  ASSERT_TRUE(rig.WaitForRequest(MJ_REQ_THROW)) << rig.Log();
  // The robot's added gang offers the win on its tile.
  ASSERT_TRUE(round.Offered(MJ_OPTION_HU)) << Refusals(round.played, rig) << rig.Log();
  rig.ClickOn(table.GetClaimButton(MJ_OPTION_HU));
  ASSERT_TRUE(rig.WaitForRequest(MJ_REQ_HU)) << rig.Log();
  ASSERT_NO_FATAL_FAILURE(round.ExpectWinOnTheBoard(0, "rig_played_table_own_robbing_win_1366x768.png"));
}

// The own seat pengs the banker's dragon with its button while the robot
// after it, which may win on it, still decides: the peng is held. The
// robot passes its win; the table's time-out lets the clock's default
// action repeat the peng, which is made: the meld lies in the own row.
TEST(RigPlayedTable, AHeldPengIsRepeatedAndMadeWhenTheWinThatHeldItIsPassed) {
  const playedwalls::Scenario s = playedwalls::DragonDiscard(true, true);
  DealtRound round(s, 1u << 3);
  ASSERT_NO_FATAL_FAILURE(round.Start());
  AppRig& rig = round.rig;
  MjGame& table = *rig.Table();
  ASSERT_TRUE(round.Offered(MJ_OPTION_PENG)) << Refusals(round.played, rig) << rig.Log();
  rig.ClickOn(table.GetClaimButton(MJ_OPTION_PENG));
  ASSERT_TRUE(rig.WaitForRequest(MJ_REQ_PENG, 2)) << Refusals(round.played, rig) << rig.Log();
  int32_t melds = 0;
  ASSERT_TRUE(rig.WaitUntil([&] {
    round.played.WithTable([&](const tsv::MjTable& t) { melds = t.MeldCount(0); });
    return melds == 1 && table.State().claimPending == 0;
  })) << Refusals(round.played, rig) << rig.Log();
  rig.Frames(5);
  bool inRow = false;
  for (int i = 0; i <= kMjLastRowPlace; ++i)
    if (const MjTile* t = table.HandPlace(kMjOwnView, i); t && t->inUse && t->meldKind == MJ_OPTION_PENG) inRow = true;
  EXPECT_TRUE(inRow) << "the peng lies in the own row";
  for (int option = MJ_OPTION_PENG; option <= MJ_OPTION_GUO; ++option)
    EXPECT_EQ(table.TableInput().IsClaimButtonEnabled(option), 0) << "claim button " << option << " is off";
  ASSERT_TRUE(rig.Screenshot("rig_played_table_released_peng_1366x768.png"));
  EXPECT_EQ(round.played.Rounds(), 0);
  EXPECT_EQ(round.played.Refused(), 0) << Refusals(round.played, rig);
  round.played.Stop();
}

}  // namespace
