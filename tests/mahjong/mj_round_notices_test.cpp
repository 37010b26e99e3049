// Whole rounds as the table server plays them over loopback, its
// notifications read by the mahjong dispatcher and followed by the table:
// the three other seats draw, discard, peng, chi, gang, lay out a flower
// and one of them wins; the own seat wins on a discard; a drawn round with
// the own draw and discard; a round with a look-on request and a player
// who goes offline and comes back. Checkpoints after each of the server's
// turns on every seat's rows, melds, discards and thrown tile, the pointer
// and the clock; the game over lays every hand open.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <string>

#include "engine/core/engine_log.h"
#include "engine/widgets/button.h"
#include "engine/widgets/image_font.h"
#include "mahjong/mj_notify_base.h"
#include "mahjong/mj_requests.h"
#include "net/comm_thread.h"
#include "platform/text.h"
#include "tests/mahjong/mj_table_fixture.h"
#include "tests/support/loopback_wire.h"
#include "tools/tableserver/ts_mj_bodies.h"
#include "tools/tableserver/ts_round_script.h"

namespace {

using mjtest::TableFixture;

// The own chair 1 sits at view 3; chair 2 (the banker) at view 0, chair 3
// at view 1, chair 0 at view 2. Turn order: view 0, 3, 2, 1.
constexpr int32_t kRoundStart = 211040;
constexpr int32_t kRoundResult = 211080;

// What a view shows at a checkpoint.
struct Seat {
  int concealed;  // tiles of the hand, the drawn one included
  int laid;       // tiles in melds
  int discards;
  TileId thrown;  // -1: none
};

class MjRoundNoticesTest : public TableFixture {
 protected:
  void SetUp() override {
    Start(1366, 768);
    app.SetTable(&table);
    ASSERT_NO_FATAL_FAILURE(wire.MakeServer("mjnotices"));
    tsv::InstallMahjongDefaults(*wire.server);
  }
  void TearDown() override {
    plat::Message m;
    while (plat::GetMessage(m, 0) == plat::kGetMessage) Free(m);
    wire.Finish(real);
    EXPECT_TRUE(script.Problems().empty()) << script.Problems().front();
  }
  static void Free(const plat::Message& m) {
    if (m.message != WM_SOCKET_DELIVER) return;
    delete reinterpret_cast<ReceivePrefix*>(m.wparam);
    delete reinterpret_cast<MessageRecord*>(m.lparam);
  }
  // Loads the round, connects, presses start and plays the dice and the
  // deal of the round start the server answers with.
  void Begin(const std::string& text) {
    std::string why;
    ASSERT_TRUE(script.Load(text, &why)) << why;
    script.Install(*wire.server);
    ASSERT_NO_FATAL_FAILURE(wire.Connect(real));
    table.connection = &real;
    table.OnLayout();
    table.ClearTable();
    table.OnEvent(MakeEvent(table.GetId(), MJ_EV_START));
    ASSERT_TRUE(DeliverUntil(kRoundStart));
    const tsv::Bytes b = tsv::RoundStartBody(script.Start());
    for (size_t at = 0; at < mj_layout::kStartDataSize; at += 4)
      info.Put(at, static_cast<int32_t>(tsv::WordAt(b, at)));
    const int32_t n = static_cast<int32_t>(script.Start().hand.size());
    info.Parts([&](MjTableParts& s) {
      s.chairTileCounts[1] = n;
      for (int32_t i = 0; i <= n; ++i)
        s.ownHand[static_cast<size_t>(i)] = i < n ? script.Start().hand[static_cast<size_t>(i)] : -1;
    });
    table.ClearTable();
    table.RoundFlow().SetPhasePlaying();
    table.RoundFlow().RollDice();
    screen->Wait(3200);
    for (int v = 0; v < 4; ++v)
      for (int p = 0; p <= 13; ++p)
        if (MjTile* t = table.HandPlace(v, p)) t->inUse = 1;
  }
  // Hands the deliveries to the dispatcher, a frame after each, until the
  // notification arrived; the round start and the result are the game's
  // (the result ends in the table's game over).
  bool DeliverUntil(int32_t code) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
      plat::Message m;
      if (plat::GetMessage(m, 50) != plat::kGetMessage) continue;
      if (m.message != WM_SOCKET_DELIVER) {
        plat::DispatchMessage(m);
        continue;
      }
      const auto* record = reinterpret_cast<MessageRecord*>(m.lparam);
      const int32_t id = record->Id();
      if (id == kRoundResult) {
        TakeResult(record->body);
      } else if (id != kRoundStart) {
        sink.Dispatch(id, record->body.data(), record->body.size());
      }
      Free(m);
      Step();
      if (id == code) return true;
    }
    return false;
  }
  void TakeResult(const std::vector<uint8_t>& body) {
    GameEndRecord end;
    if (layout::Result r = mj_layout::kGameEndRecord.Read(body.data(), body.size(), end); !r) {
      ADD_FAILURE() << r.Reason();
      return;
    }
    info.end = end;
    table.OnGameOver(info.end);
  }
  void Click(int32_t event) { table.OnEvent(MakeEvent(table.GetId(), event)); }
  // The own pass, answered with the server's next turn up to its
  // notification `until`.
  void Pass(int32_t until) {
    ASSERT_TRUE(table.TableInput().IsClaimButtonEnabled(MJ_OPTION_GUO));
    Click(MJ_EV_GUO);
    ASSERT_TRUE(DeliverUntil(until));
  }

  void ExpectSeats(const std::array<Seat, 4>& seats, int32_t pointer, int32_t clock) {
    for (int v = 0; v < 4; ++v) {
      SCOPED_TRACE(testing::Message() << "view " << v);
      const Seat& s = seats[static_cast<size_t>(v)];
      int concealed = 0, laid = 0, discards = 0;
      for (int p = 0; p <= kMjLastRowPlace; ++p)
        if (MjTile* t = table.HandPlace(v, p); t && t->inUse) (t->concealed ? concealed : laid)++;
      for (int i = 0; i < kMjDiscardPlaces; ++i) discards += table.DiscardPlace(v, i) ? 1 : 0;
      EXPECT_EQ(concealed, s.concealed);
      EXPECT_EQ(laid, s.laid);
      EXPECT_EQ(discards, s.discards);
      MjTile* thrown = table.ThrownPlace(v);
      EXPECT_EQ(thrown ? thrown->tileId : kNoTile, s.thrown);
      if (thrown) {
        EXPECT_EQ(thrown->faceUp, 1);
      }
    }
    EXPECT_EQ(table.TableClock().GetTurnPointer(), pointer);
    EXPECT_EQ(table.TableClock().GetClockValue(), clock);
  }
  // Every view's hand lies open with the ids of the result's hand.
  void ExpectHandsOpen(const std::array<std::vector<TileId>, 4>& byChair) {
    for (int c = 0; c < 4; ++c) {
      SCOPED_TRACE(testing::Message() << "chair " << c);
      const int32_t v = table.ChairToView(c);
      std::vector<TileId> shown;
      for (int p = 1; p <= kMjLastRowPlace; ++p)
        if (MjTile* t = table.HandPlace(v, p); t && t->inUse && t->meldKind == 0) {
          EXPECT_EQ(t->faceUp, 1) << p;
          shown.push_back(t->tileId);
        }
      std::vector<TileId> want = byChair[static_cast<size_t>(c)];
      std::sort(shown.begin(), shown.end());
      std::sort(want.begin(), want.end());
      EXPECT_EQ(shown, want);
    }
    EXPECT_EQ(table.GetPhase(), 0);
    EXPECT_EQ(table.GetClockAction(), 0);
  }
  std::string Chat() const {
    std::string all;
    for (const std::string& l : app.chatLines) all += plat::GbkToUtf8(l);
    return all;
  }

  wiretest::LoopbackWire wire;
  tsv::RoundScript script;
  MjConnection real{&app, &wire.keys};
  mjtest::MiniApp platform;
  MjNotifyBase sink{&platform, &app};
};

// The three other seats play a round: peng, chi, gang, a flower, draws and
// discards; chair 0 wins on the banker's discard.
constexpr const char* kOthersPlay = R"(
start banker=2 chair=1 dice=3,5,0,0 break=40 head=93 throw-wait=15 claim-wait=8 hand=0,1,10,19,28,37,46,55,64,73,82,91,100
# The banker (view 0) discards 5; the own seat may only pass.
push discard chair=2 tile=5 flags1=0x20
expect guo
# Chair 3 (view 1) pengs it with 14 and 23 and discards 30.
push peng-announced chair=3
push peng chair=3 giver=2 tile=5 own0=14 own1=23
push discard chair=3 tile=30 flags1=0x20
expect guo
# Chair 2 (view 0) chis 30 with 31 and 32 and discards 33.
push chi-announced chair=2
push chi chair=2 giver=3 tile=30 own0=31 own1=32
push discard chair=2 tile=33 flags1=0x20
expect guo
# Chair 0 (view 2) gangs 33 with 6, 15 and 24, draws its replacement
# from the wall's tail and discards 41.
push gang-announced chair=0 giver=2 tile=33 kind=1
push gang chair=0 giver=2 tile=33 own0=6 own1=15 own2=24 replacement=200 wall=39
push discard chair=0 tile=41 flags1=0x20
expect guo
# Chair 3 draws, lays out the flower 140 with its replacement and discards 42.
push drawn chair=3 tile=200 wall=93
push flower chair=3 tile=140 replacement=200 wall=38
push discard chair=3 tile=42 flags1=0x20
expect guo
# The banker draws and discards 43, on which chair 0 wins.
push drawn chair=2 tile=200 wall=94
push discard chair=2 tile=43 flags1=0x20
expect guo
result winner=0 discarder=2 tile=43 silver=30,0,-30,0 hand0=2,11,20,3,12,21,7,16,25,44 hand1=0,1,10,19,28,37,46,55,64,73,82,91,100 hand2=47,56,65,74,83,92,101,110,119,128 hand3=48,57,66,75,84,93,102,111,120,129
)";

TEST_F(MjRoundNoticesTest, TheOtherSeatsPlayARoundAndOneOfThemWins) {
  ASSERT_NO_FATAL_FAILURE(Begin(kOthersPlay));
  // Dealt: the banker's fourteen, thirteen each else.
  ExpectSeats({Seat{14, 0, 0, -1}, Seat{13, 0, 0, -1}, Seat{13, 0, 0, -1}, Seat{13, 0, 0, -1}}, 0,
              table.TableClock().GetClockValue());
  ASSERT_TRUE(DeliverUntil(MJ_NOTIFY_DISCARD));
  // The banker's 5 lies thrown; the turn points at the own seat.
  ExpectSeats({Seat{13, 0, 0, 5}, Seat{13, 0, 0, -1}, Seat{13, 0, 0, -1}, Seat{13, 0, 0, -1}}, 6, 8);
  EXPECT_EQ(table.TableInput().IsClaimButtonEnabled(MJ_OPTION_PENG), 0);

  ASSERT_NO_FATAL_FAILURE(Pass(MJ_NOTIFY_DISCARD));
  // Chair 3's peng of 5 and its discard of 30.
  ExpectSeats({Seat{13, 0, 0, -1}, Seat{10, 3, 0, 30}, Seat{13, 0, 0, -1}, Seat{13, 0, 0, -1}}, 0, 8);

  ASSERT_NO_FATAL_FAILURE(Pass(MJ_NOTIFY_DISCARD));
  // The banker's chi of 30 and its discard of 33.
  ExpectSeats({Seat{10, 3, 0, 33}, Seat{10, 3, 0, -1}, Seat{13, 0, 0, -1}, Seat{13, 0, 0, -1}}, 6, 8);

  ASSERT_NO_FATAL_FAILURE(Pass(MJ_NOTIFY_DISCARD));
  // Chair 0's gang of 33 with its replacement, and its discard of 41.
  ExpectSeats({Seat{10, 3, 0, -1}, Seat{10, 3, 0, -1}, Seat{10, 4, 0, 41}, Seat{13, 0, 0, -1}}, 2, 8);
  EXPECT_EQ(table.WallPlace(39), nullptr);

  ASSERT_NO_FATAL_FAILURE(Pass(MJ_NOTIFY_DISCARD));
  // Chair 3 drew (41 joined chair 0's discards), laid out a flower and discarded 42.
  ExpectSeats({Seat{10, 3, 0, -1}, Seat{10, 3, 0, 42}, Seat{10, 4, 1, -1}, Seat{13, 0, 0, -1}}, 0, 8);
  EXPECT_EQ(table.GetBoard(1)->flowerCount, 1);
  EXPECT_EQ(table.WallPlace(93), nullptr);
  EXPECT_EQ(table.WallPlace(38), nullptr);

  ASSERT_NO_FATAL_FAILURE(Pass(MJ_NOTIFY_DISCARD));
  ExpectSeats({Seat{10, 3, 0, 43}, Seat{10, 3, 1, -1}, Seat{10, 4, 1, -1}, Seat{13, 0, 0, -1}}, 6, 8);

  ASSERT_NO_FATAL_FAILURE(Pass(kRoundResult));
  ASSERT_NO_FATAL_FAILURE(ExpectHandsOpen({std::vector<TileId>{2, 11, 20, 3, 12, 21, 7, 16, 25, 44},
                                           {0, 1, 10, 19, 28, 37, 46, 55, 64, 73, 82, 91, 100},
                                           {47, 56, 65, 74, 83, 92, 101, 110, 119, 128},
                                           {48, 57, 66, 75, 84, 93, 102, 111, 120, 129}}));
  // The winner (chair 0, view 2) shows the winning tile first.
  ASSERT_NE(table.HandPlace(2, 0), nullptr);
  EXPECT_EQ(table.HandPlace(2, 0)->tileId, 43);
  EXPECT_FALSE(table.GetClaimButton(MJ_OPTION_GUO)->IsVisible());
  EXPECT_EQ(script.StepsLeft(), 0u);
}

// The own seat wins on the banker's discard of 13 (5-dots).
constexpr const char* kOwnWins = R"(
start banker=2 chair=1 dice=3,5,0,0 break=40 head=93 throw-wait=15 claim-wait=8 hand=0,9,18,1,10,19,2,11,20,3,12,21,4
push discard chair=2 tile=13 flags1=0x28
expect hu +16=2 +20=13
result winner=1 discarder=2 tile=13 silver=-30,30,0,0 hand0=5,6,7,14,15,16,23,24,25,32,33,34,41 hand1=0,9,18,1,10,19,2,11,20,3,12,21,4 hand2=42,43,44,50,51,52,59,60,61,68,69,70,77 hand3=78,79,80,86,87,88,95,96,97,104,105,106,113
)";

TEST_F(MjRoundNoticesTest, TheOwnSeatWinsOnADiscard) {
  ASSERT_NO_FATAL_FAILURE(Begin(kOwnWins));
  ASSERT_TRUE(DeliverUntil(MJ_NOTIFY_DISCARD));
  ExpectSeats({Seat{13, 0, 0, 13}, Seat{13, 0, 0, -1}, Seat{13, 0, 0, -1}, Seat{13, 0, 0, -1}}, 6, 8);
  EXPECT_TRUE(table.TableInput().IsClaimButtonEnabled(MJ_OPTION_HU));
  EXPECT_TRUE(table.TableInput().IsClaimButtonEnabled(MJ_OPTION_GUO));
  EXPECT_FALSE(table.TableInput().IsClaimButtonEnabled(MJ_OPTION_PENG));
  Click(MJ_EV_HU);
  ASSERT_TRUE(DeliverUntil(kRoundResult));
  ASSERT_NO_FATAL_FAILURE(ExpectHandsOpen({std::vector<TileId>{5, 6, 7, 14, 15, 16, 23, 24, 25, 32, 33, 34, 41},
                                           {0, 9, 18, 1, 10, 19, 2, 11, 20, 3, 12, 21, 4},
                                           {42, 43, 44, 50, 51, 52, 59, 60, 61, 68, 69, 70, 77},
                                           {78, 79, 80, 86, 87, 88, 95, 96, 97, 104, 105, 106, 113}}));
  ASSERT_NE(table.HandPlace(3, 0), nullptr);
  EXPECT_EQ(table.HandPlace(3, 0)->tileId, 13);
  EXPECT_EQ(table.HandPlace(3, 0)->faceUp, 1);
  Step(5);
  ASSERT_TRUE(screen->SaveScreen("mahjong_round_own_win_1366x768.png"));
  ExpectTileShown(table.HandPlace(3, 0), "the winning tile");
}

// A drawn round: the own seat draws and discards between the others' turns.
constexpr const char* kDrawnRound = R"(
start banker=2 chair=1 dice=3,5,0,0 break=40 head=93 throw-wait=15 claim-wait=8 hand=0,1,10,19,28,37,46,55,64,73,82,91,100
push discard chair=2 tile=5 flags1=0x20
expect catch draw=60,93
expect throw +104=60
push discard chair=1 tile=60
push drawn chair=0 tile=200 wall=94
push discard chair=0 tile=70 flags1=0x20
expect guo
result hand0=2,11,20,3,12,21,7,16,25,44,45,53,62 hand1=0,1,10,19,28,37,46,55,64,73,82,91,100 hand2=47,56,65,74,83,92,101,110,119,128,129,130,131 hand3=48,57,66,75,84,93,102,111,120,121,122,123,124
)";

TEST_F(MjRoundNoticesTest, ADrawnRoundWithTheOwnDrawAndDiscard) {
  ASSERT_NO_FATAL_FAILURE(Begin(kDrawnRound));
  ASSERT_TRUE(DeliverUntil(MJ_NOTIFY_DISCARD));
  ExpectSeats({Seat{13, 0, 0, 5}, Seat{13, 0, 0, -1}, Seat{13, 0, 0, -1}, Seat{13, 0, 0, -1}}, 6, 8);
  // Nobody claims: the own draw, then the discard the server shows back.
  ASSERT_EQ(table.OPE_CatchCard(), 1);
  screen->Wait(300);
  ASSERT_NE(table.HandPlace(3, 0), nullptr);
  EXPECT_EQ(table.HandPlace(3, 0)->tileId, 60);
  EXPECT_EQ(table.SendThrow(60), MJ_RESULT_SUCCESS);
  ASSERT_TRUE(DeliverUntil(MJ_NOTIFY_DISCARD));
  ExpectSeats({Seat{13, 0, 1, -1}, Seat{13, 0, 0, -1}, Seat{13, 0, 0, -1}, Seat{13, 0, 0, 60}}, 4, 8);
  ASSERT_TRUE(DeliverUntil(MJ_NOTIFY_DISCARD));
  // Chair 0 drew (the own 60 joined the own discards) and discarded 70.
  ExpectSeats({Seat{13, 0, 1, -1}, Seat{13, 0, 0, -1}, Seat{13, 0, 0, 70}, Seat{13, 0, 1, -1}}, 2, 8);
  ASSERT_NO_FATAL_FAILURE(Pass(kRoundResult));
  ASSERT_NO_FATAL_FAILURE(ExpectHandsOpen({std::vector<TileId>{2, 11, 20, 3, 12, 21, 7, 16, 25, 44, 45, 53, 62},
                                           {0, 1, 10, 19, 28, 37, 46, 55, 64, 73, 82, 91, 100},
                                           {47, 56, 65, 74, 83, 92, 101, 110, 119, 128, 129, 130, 131},
                                           {48, 57, 66, 75, 84, 93, 102, 111, 120, 121, 122, 123, 124}}));
  EXPECT_EQ(info.end.hasWinner, 0);
}

// A spectator asks to see the own hand, and chair 0 goes offline and comes
// back while the own seat draws and discards.
constexpr const char* kLookOnAndOffline = R"(
start banker=2 chair=1 dice=3,5,0,0 break=40 head=93 throw-wait=15 claim-wait=8 hand=0,1,10,19,28,37,46,55,64,73,82,91,100
push offline user=11
push look-on-request user=21
push discard chair=2 tile=5 flags1=0x20
expect catch draw=60,93
expect throw +104=60
push discard chair=1 tile=60
push relay user=11 sub=19840324 data0=0
push drawn chair=0 tile=200 wall=94
push discard chair=0 tile=70 flags1=0x20
)";

TEST_F(MjRoundNoticesTest, ALookOnRequestAndAPlayerOfflineAndBack) {
  PLAYER_RECORD spectator{};
  spectator.userId = 21;
  std::strncpy(spectator.nickname, "guest", sizeof spectator.nickname - 1);
  app.users.push_back(spectator);
  ASSERT_NO_FATAL_FAILURE(Begin(kLookOnAndOffline));
  ASSERT_TRUE(DeliverUntil(MJ_NOTIFY_DISCARD));
  EXPECT_NE(Chat().find("east掉线了!"), std::string::npos) << Chat();
  EXPECT_EQ(table.GetBoard(2)->IsOffline(), 1);
  EXPECT_EQ(table.TableNotices().OpenLookOnRequests(), (std::vector<int32_t>{21}));
  // The own player allows it from the board: the answer goes to the server.
  const size_t before = wire.server->Requests().size();
  table.OnEvent(MakeEvent(table.GetId(), MJ_FE_LOOK_ON_ANSWERED, 21, 1));
  ASSERT_TRUE(wire.server->WaitRequests(before + 1, 3000));
  EXPECT_EQ(wire.server->Requests().back().id, MJ_REQ_LOOK_ON_ALLOWED);
  ExpectSeats({Seat{13, 0, 0, 5}, Seat{13, 0, 0, -1}, Seat{13, 0, 0, -1}, Seat{13, 0, 0, -1}}, 6, 8);
  // The own draw and discard.
  ASSERT_EQ(table.OPE_CatchCard(), 1);
  screen->Wait(300);
  EXPECT_EQ(table.SendThrow(60), MJ_RESULT_SUCCESS);
  ASSERT_TRUE(DeliverUntil(MJ_NOTIFY_DISCARD));
  ExpectSeats({Seat{13, 0, 1, -1}, Seat{13, 0, 0, -1}, Seat{13, 0, 0, -1}, Seat{13, 0, 0, 60}}, 4, 8);
  ASSERT_TRUE(DeliverUntil(MJ_NOTIFY_DISCARD));
  // Back: the line, the mark off, and chair 0 plays on.
  EXPECT_NE(Chat().find("east重新回到了游戏!"), std::string::npos) << Chat();
  EXPECT_EQ(table.GetBoard(2)->IsOffline(), 0);
  ExpectSeats({Seat{13, 0, 1, -1}, Seat{13, 0, 0, -1}, Seat{13, 0, 0, 70}, Seat{13, 0, 1, -1}}, 2, 8);
}

}  // namespace
