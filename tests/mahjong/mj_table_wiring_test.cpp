// The table view's own wiring, headless: the start button's ready request,
// the claim-button row with and without chi, the clock tick and the
// look-on answer routed from their events, the parts of the table redrawn
// when they are shown, and the root view's seat events reaching the table.
#include <gtest/gtest.h>

#include "engine/widgets/button.h"
#include "mahjong/mj_requests.h"
#include "net/game_server_connection.h"
#include "tests/mahjong/mj_table_fixture.h"

namespace {

using mjtest::TableFixture;
using mjtest::Word;

class MjTableWiringTest : public TableFixture {
 protected:
  void Running(bool chiAllowed) {
    mjtest::WriteRunningRound(info);
    info.Start([&](MJ_START_DATA& d) { d.nChiAllowed = chiAllowed ? 1 : 0; });
  }
};

TEST_F(MjTableWiringTest, TheStartButtonSendsTheReadyRequest) {
  Start(1024, 768);
  table.GetStartButton()->Show();
  table.OnEvent(MakeEvent(table.GetId(), MJ_EV_START));
  ASSERT_EQ(connection.Count(kReqRoundReady), 1);
  EXPECT_EQ(connection.lastWait, 0);  // no reply is awaited
  EXPECT_EQ(Word(connection.lastBody, 0), 5);   // the own user
  EXPECT_EQ(Word(connection.lastBody, 12), 1);  // the own chair
  EXPECT_FALSE(table.GetStartButton()->IsVisible());
  // A round in play, or a spectator, sends nothing.
  Running(true);
  table.OnEvent(MakeEvent(table.GetId(), MJ_EV_START));
  info.Start([&](MJ_START_DATA& d) { d.dwStatus = 0; });
  app.lookOn = true;
  table.OnEvent(MakeEvent(table.GetId(), MJ_EV_START));
  EXPECT_EQ(connection.Count(kReqRoundReady), 1);
}

TEST_F(MjTableWiringTest, TheChiButtonAndTheClaimRowFollowTheTablesChiRule) {
  Start(1024, 768);
  IntRect r;
  table.GetRect(r);
  const int32_t W = r.right - r.left;
  const int32_t c = static_cast<int32_t>(table.GetClaimButton(MJ_OPTION_GUO)->GetWidth());
  struct Case {
    bool chi;
    int32_t k;
  } cases[] = {{true, 0}, {false, 1}};
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.chi);
    Running(cs.chi);
    table.OnLayout();
    table.TableInput().ShowClaimButtons(1);
    const int32_t x0 = r.left + W / 2 + (W / 2 + c * (cs.k - 5) - 10) / 2 + c / 2 + 10;
    EXPECT_EQ(table.GetClaimButton(MJ_OPTION_GUO)->GetX(), x0 - 10);
    EXPECT_EQ(table.GetClaimButton(MJ_OPTION_PENG)->GetX(), x0 + 3 * c);
    for (int kind : {MJ_OPTION_PENG, MJ_OPTION_GANG, MJ_OPTION_HU, MJ_OPTION_GUO})
      EXPECT_TRUE(table.GetClaimButton(kind)->IsVisible()) << kind;
    EXPECT_EQ(table.GetClaimButton(MJ_OPTION_CHI)->IsVisible(), cs.chi);
  }
}

TEST_F(MjTableWiringTest, TheClockTickCountsDownAndWaitsAtZero) {
  Start(1024, 768);
  table.TableClock().StartClock();
  table.TableClock().SetClockValue(2);
  const auto tick = [&] { table.OnEvent(MakeEvent(table.GetId(), MJ_FE_CLOCK_TICK)); };
  tick();
  EXPECT_EQ(table.TableClock().GetClockValue(), 1);
  tick();
  EXPECT_EQ(table.TableClock().GetClockValue(), 0);
  // At 0 the waiting relay goes out on the 3rd, 13th and 23rd tick.
  std::vector<int> relayTicks;
  for (int n = 1; n <= 23; ++n) {
    const int before = connection.Count(MJ_REQ_RELAY);
    tick();
    if (connection.Count(MJ_REQ_RELAY) > before) relayTicks.push_back(n);
  }
  EXPECT_EQ(relayTicks, (std::vector<int>{3, 13, 23}));
  EXPECT_EQ(Word(connection.lastBody, 8), MJ_RELAY_CLOCK_TICK);
  EXPECT_EQ(Word(connection.lastBody, 16), 0);  // no data
  EXPECT_EQ(table.TableClock().GetClockValue(), 0);
}

TEST_F(MjTableWiringTest, TheLookOnAnswerGoesToTheServer) {
  Start(1024, 768);
  for (int32_t allowed : {1, 0}) {
    table.OnEvent(MakeEvent(table.GetId(), MJ_FE_LOOK_ON_ANSWERED, 77, allowed));
    ASSERT_EQ(connection.lastId, MJ_REQ_LOOK_ON_ALLOWED);
    ASSERT_EQ(connection.lastBody.size(), 40u);
    EXPECT_EQ(connection.lastWait, 0);
    EXPECT_EQ(Word(connection.lastBody, 16), 77);
    EXPECT_EQ(Word(connection.lastBody, 20), allowed);
  }
}

TEST_F(MjTableWiringTest, PartsShownOrHiddenAreRedrawn) {
  Start(1024, 768);
  table.OnLayout();
  Step();
  Button* start = table.GetStartButton();
  ImageInfo face;
  table.FindImage(face, "btn_StartGame", 0);
  ASSERT_NE(face.frame, nullptr);
  const auto shown = [&] {
    return Near(ScreenPixel(start->GetX(), start->GetY()), ImagePixel(face, face.width / 2, face.height / 2));
  };
  EXPECT_FALSE(shown());
  table.OnEvent(MakeEvent(table.GetId(), FE_RELAY_11));
  Step();
  EXPECT_TRUE(shown());
  table.OnEvent(MakeEvent(table.GetId(), MJ_EV_START));
  Step();
  EXPECT_FALSE(shown());
}

// The root view's seat events, sent by the root view itself, reach the
// table: a player sitting down and leaving binds and clears the board of
// that chair's view, the enter hook shows the start button, and a spectator
// entering rebuilds the table.
TEST_F(MjTableWiringTest, TheRootViewsSeatEventsReachTheTable) {
  Start(1024, 768);
  app.SetTable(&table);
  GameFrameView* root = app.GetRootView();
  ASSERT_NE(root, nullptr);
  MjPlayerBoard* board = table.GetBoard(table.ChairToView(3));
  ASSERT_NE(board, nullptr);
  board->ClearPlayer();
  root->OnPlayerSeated(table.records[3]);
  EXPECT_EQ(board->chair, 3);
  root->OnPlayerLeft(table.records[3]);
  EXPECT_EQ(board->chair, -1);
  root->RelayEvent11();
  EXPECT_TRUE(table.GetStartButton()->IsVisible());
  Running(true);
  app.lookOn = true;
  root->RelayEvent12();
  EXPECT_EQ(table.GetPhase(), 1);  // the running round rebuilt from the record
  app.SetTable(nullptr);
}

}  // namespace
