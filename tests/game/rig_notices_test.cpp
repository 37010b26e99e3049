// The real program follows the other seats' turns as the table server's
// scripted round sends them: the own discard shown back, another seat's
// peng of it and its discard with the pass offered, the next seat's draw
// and discard; checkpoints on every seat's rows, melds, thrown tiles and
// discards, the pointer and the clock, with a screen of the pass offered;
// a spectator's look-on request asked twice shows one board; the game over
// refreshes the advert page's ranking while an advert is shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/widgets/button.h"
#include "engine/core/object_module.h"
#include "engine/widgets/image_font.h"
#include "frame/request_boards.h"
#include "frame/web_view.h"
#include "game/game_app.h"
#include "game/mj_game.h"
#include "mahjong/mj_notify_base.h"
#include "mahjong/mj_requests.h"
#include "panels/advert_bar.h"
#include "platform/web_view.h"
#include "tests/game/rig_table_setups.h"
#include "tests/support/app_rig.h"
#include "tools/tableserver/ts_round_script.h"

namespace {

using apprig::AppRig;
using apprig::RigOptions;

using rigtable::FourPlayers;

// The own chair 1 (view 3) is the banker and discards 109; chair 0 (view
// 2) pengs it and discards 5; chair 3 (view 1) draws and discards 6.
constexpr const char* kRound = R"(
start banker=1 chair=1 dice=3,5,0,0 break=40 head=93 throw-wait=15 claim-wait=8 hand=0,1,10,19,28,37,46,55,64,73,82,91,100,109
expect throw +104=109
push discard chair=1 tile=109
push peng-announced chair=0
push peng chair=0 giver=1 tile=109 own0=110 own1=111
push discard chair=0 tile=5 flags1=0x20
expect guo
push drawn chair=3 tile=200 wall=93
push discard chair=3 tile=6 flags1=0x20
)";

struct Seat {
  int concealed;
  int laid;
  int discards;
  TileId thrown;
};

void ExpectSeats(MjGame& table, const std::array<Seat, 4>& seats) {
  for (int v = 0; v < 4; ++v) {
    SCOPED_TRACE(testing::Message() << "view " << v);
    int concealed = 0, laid = 0, discards = 0;
    for (int p = 0; p <= kMjLastRowPlace; ++p)
      if (MjTile* t = table.HandPlace(v, p); t && t->inUse) (t->concealed ? concealed : laid)++;
    for (int i = 0; i < kMjDiscardPlaces; ++i) discards += table.DiscardPlace(v, i) ? 1 : 0;
    const Seat& s = seats[static_cast<size_t>(v)];
    EXPECT_EQ(concealed, s.concealed);
    EXPECT_EQ(laid, s.laid);
    EXPECT_EQ(discards, s.discards);
    MjTile* thrown = table.ThrownPlace(v);
    EXPECT_EQ(thrown ? thrown->tileId : kNoTile, s.thrown);
  }
}

TEST(RigNotices, TheOtherSeatsTurnsReachTheTable) {
  AppRig rig(FourPlayers());
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  tsv::RoundScript script;
  // The round start rolls the dice and deals from the wall.
  ASSERT_NO_FATAL_FAILURE(rigtable::StartTheScriptedRound(rig, script, kRound));
  MjGame& table = *rig.Table();
  ASSERT_NE(table.HandPlace(3, 0), nullptr) << "the banker's fourteenth tile";

  // The own discard, shown back by the server's discard notice.
  std::string text;
  EXPECT_EQ(rig.App().Connection().SendThrowTile(text, 109), MJ_RESULT_SUCCESS);
  ASSERT_TRUE(rig.WaitUntil([&] { return table.ThrownPlace(2) != nullptr; })) << rig.Log();
  rig.Frames(3);
  // Chair 0 pengs the 109 and discards 5; the own seat may pass.
  ExpectSeats(table, {Seat{13, 0, 0, -1}, Seat{13, 0, 0, -1}, Seat{10, 3, 0, 5}, Seat{13, 0, 0, -1}});
  EXPECT_EQ(table.TableRows().FindTileInRow(3, 109), -1);
  EXPECT_EQ(table.TableClock().GetTurnPointer(), 2);
  EXPECT_EQ(table.TableClock().GetClockValue(), 8);
  EXPECT_TRUE(table.TableInput().IsClaimButtonEnabled(MJ_OPTION_GUO));
  EXPECT_FALSE(table.TableInput().IsClaimButtonEnabled(MJ_OPTION_PENG));
  ASSERT_TRUE(rig.Screenshot("rig_notices_pass_offered_1366x768.png"));

  rig.ClickOn(table.GetClaimButton(MJ_OPTION_GUO));
  ASSERT_TRUE(rig.WaitUntil([&] { return table.ThrownPlace(1) != nullptr; })) << rig.Log();
  rig.Frames(3);
  // Chair 3 drew (the 5 joined chair 0's discards) and discarded 6.
  ExpectSeats(table, {Seat{13, 0, 0, -1}, Seat{13, 0, 0, 6}, Seat{10, 3, 1, -1}, Seat{13, 0, 0, -1}});
  EXPECT_EQ(table.TableClock().GetTurnPointer(), 0);
  EXPECT_TRUE(script.Problems().empty()) << script.Problems().front();
  EXPECT_EQ(script.StepsLeft(), 0u);
}

// The look-on request boards the program shows.
std::vector<ViewCardsRequestBox*> RequestBoards(const AppRig& rig) {
  std::vector<ViewCardsRequestBox*> found;
  ObjectModule* om = rig.Objects();
  int seen = 0;
  for (int32_t id = 1; seen < om->GetObjectCount() && id < (1 << 24); ++id) {
    GameObject* o = om->FindById(id);
    if (!o) continue;
    ++seen;
    if (auto* b = dynamic_cast<ViewCardsRequestBox*>(o); b && !b->HasAnswered() && b->IsVisible()) found.push_back(b);
  }
  return found;
}

TEST(RigNotices, ASpectatorAskingTwiceGetsOneRequestBoard) {
  RigOptions o = FourPlayers();
  o.hall.spectators.push_back(testhall::MakePlayer(2001, 1, apprig::Gbk("看客"), o.hall.tableNumber, 1, 100));
  AppRig rig(o);
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  const int32_t spectator = 2001;
  ASSERT_TRUE(rigtable::AskToLookOn(rig, spectator));
  rig.Step(3000);  // the board slides in
  ASSERT_EQ(RequestBoards(rig).size(), 1u);
  ASSERT_TRUE(rigtable::AskToLookOn(rig, spectator));
  rig.Step(3000);
  const std::vector<ViewCardsRequestBox*> boards = RequestBoards(rig);
  ASSERT_EQ(boards.size(), 1u);
  ASSERT_TRUE(rig.Screenshot("rig_notices_look_on_request_1366x768.png"));
  // The board that is left answers.
  rig.ClickOn(boards[0]->GetOkButton());
  ASSERT_TRUE(rig.WaitForRequest(MJ_REQ_LOOK_ON_ALLOWED)) << rig.Log();
  EXPECT_EQ(rig.Requests(MJ_REQ_LOOK_ON_ALLOWED).size(), 1u);
  EXPECT_EQ(apprig::WordAt(rig.LastRequest(MJ_REQ_LOOK_ON_ALLOWED)->body, 16), spectator);
}

TEST(RigNotices, TheGameOverRefreshesTheAdvertRanking) {
  AppRig rig(FourPlayers());
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  plat::NullWebView* page = rigtable::AdvertPageWithRankingLink(rig);
  ASSERT_NE(page, nullptr);
  auto clicked = [&] { return rigtable::RankingRefreshes(*page); };
  // Without an advert the page is left alone.
  rig.App().SetAdvertText("");
  rig.Table()->OnGameOver(GameEndRecord{});
  EXPECT_EQ(clicked(), 0);
  rig.App().SetAdvertText("advert");
  rig.Table()->OnGameOver(GameEndRecord{});
  EXPECT_EQ(clicked(), 1);
  EXPECT_EQ(rig.Table()->GetPhase(), 0);
}

}  // namespace
