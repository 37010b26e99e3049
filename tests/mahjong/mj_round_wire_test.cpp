// A whole round of the own seat over a real connection to the table
// server playing a scripted round: the start button's ready request, the
// dice and the deal of the round the server starts, then the own draw, a
// peng, an exposed, a concealed and an added gang with their replacement
// tiles, a flower and the hu, each request checked by the server against
// its script; checkpoints on the rows, the discards, the melds, the wall
// and the buttons. The same round once more where the server first holds
// the peng (210050) and the table repeats it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/engine_log.h"

#include "mahjong/mj_requests.h"
#include "tests/mahjong/mj_table_fixture.h"
#include "tests/support/loopback_wire.h"
#include "tools/tableserver/ts_mj_bodies.h"
#include "tools/tableserver/ts_round_script.h"

namespace {

using mjtest::TableFixture;

// The own chair 1 (view 3); chair 2 (view 0) is the banker and plays just
// before it. The own hand: a pair of 3-dots (11, 20) for the peng of 2,
// three 7-dots (6, 15, 24) for the gang on the discard of 33, three
// 5-bamboo (40, 49, 58) for the concealed gang once 67 is drawn, and the
// flower 137 for which 76 replaces.
constexpr const char* kRound = R"(
start banker=2 chair=1 dice=3,5,0,0 break=40 head=93 throw-wait=15 claim-wait=8 hand=0,1,11,20,6,15,24,40,49,58,137,100,104
# The banker's discard of 2, which the own seat pengs.
push discard chair=2 tile=2 flags1=0x1
expect peng-announce +16=2 +20=2 +24=11 +28=20 +32=-1
{peng}
# Chair 2 discards 33 later: an exposed gang and its replacement 67.
expect gang +16=2 +20=33 +24=6 +28=15 +32=24 +36=1
expect gang-exposed +16=2 +20=33 +24=6 +28=15 +32=24 draw=67,38
# With 67 the four 5-bamboo are a concealed gang; replacement 76.
expect gang-concealed +16=1 +20=67 +24=40 +28=49 +32=58 draw=76,39
# The flower; replacement 29, the fourth 3-dots.
expect flower +16=137 draw=29,36
# The added gang of 29 on the peng (its tiles in row order), announced
# first; replacement 31.
expect gang +16=1 +20=29 +24=20 +28=11 +32=2 +36=2
expect gang-added +16=1 +20=29 +24=20 +28=11 +32=2 draw=31,37,0x8
# Hu on the replacement tile.
expect hu +16=1 +20=31 +24=2
result winner=1 silver=-10,30,-10,-10
)";

class MjRoundWireTest : public TableFixture {
 protected:
  void SetUp() override {
    Start(1366, 768);
    ASSERT_NO_FATAL_FAILURE(wire.MakeServer("mjround"));
    tsv::InstallMahjongDefaults(*wire.server);
  }
  void TearDown() override {
    wire.Finish(real);
    EXPECT_TRUE(script.Problems().empty()) << script.Problems().front();
  }
  void Load(bool heldPeng) {
    std::string text = kRound;
    const std::string peng = heldPeng ? "expect peng +20=2 reply=210050\nexpect peng +20=2\n" : "expect peng +20=2\n";
    text.replace(text.find("{peng}"), 6, peng);
    std::string why;
    ASSERT_TRUE(script.Load(text, &why)) << why;
    script.Install(*wire.server);
    ASSERT_NO_FATAL_FAILURE(wire.Connect(real));
    table.connection = &real;
  }
  // The round start as the game information keeps it: the start data and
  // the own hand of the server's 211040.
  void TakeRoundStart() {
    const tsv::Bytes b = tsv::RoundStartBody(script.Start());
    for (size_t at = 0; at < sizeof(MJ_START_DATA); at += 4) info.Put(at, static_cast<int32_t>(tsv::WordAt(b, at)));
    const int32_t n = static_cast<int32_t>(script.Start().hand.size());
    info.Parts([&](MjTableParts& s) {
      s.chairTileCounts[1] = n;
      for (int32_t i = 0; i <= n; ++i)
        s.ownHand[static_cast<size_t>(i)] = i < n ? script.Start().hand[static_cast<size_t>(i)] : -1;
    });
  }
  // A discard of chair 2 (view 0) just thrown, with the claim offered.
  void DiscardOffered(TileId tile, int32_t kind, std::vector<TileId> candidates) {
    MjTile* t = table.FindFreeTile();
    ASSERT_NE(t, nullptr);
    t->ResetState();
    t->tileId = tile;
    t->faceUp = t->inUse = 1;
    t->state = TILE_THROWN;
    t->view = 0;
    table.ThrownPlace(0) = t;
    t->PlaceByState();
    MjClaimOption& o = table.ClaimOption(kind);
    o.giverChair = 2;
    o.tile = tile;
    o.candidateCount = static_cast<int32_t>(candidates.size());
    for (size_t i = 0; i < candidates.size(); ++i) o.candidates[i] = candidates[i];
    table.TableInput().EnableClaimButton(kind, 1);
    table.TableClock().SetTurnPointer(0);
  }
  int MeldTiles(int32_t kind) {
    int n = 0;
    for (int p = 0; p <= kMjLastRowPlace; ++p)
      if (MjTile* t = table.HandPlace(3, p); t && t->inUse && t->meldKind == kind) ++n;
    return n;
  }
  static std::string RunLog() {
    std::ifstream in(RunLogPath());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void Click(int32_t event) { table.OnEvent(MakeEvent(table.GetId(), event)); }
  void PlayRound(bool heldPeng);

  wiretest::LoopbackWire wire;
  tsv::RoundScript script;
  MjConnection real{&app, &wire.keys};
};

void MjRoundWireTest::PlayRound(bool heldPeng) {
  ASSERT_NO_FATAL_FAILURE(Load(heldPeng));
  table.OnLayout();
  table.ClearTable();
  // The start button: the ready request, which the server answers with the
  // round start.
  Click(MJ_EV_START);
  ASSERT_TRUE(wire.server->WaitRequests(1, 3000));
  TakeRoundStart();
  table.ClearTable();
  table.RoundFlow().SetPhasePlaying();
  table.RoundFlow().RollDice();
  screen->Wait(3200);
  // Dealt: the banker's fourteen, thirteen each else, the own faces.
  EXPECT_EQ(table.TableRows().GetLastHandIndex(3), 13);
  EXPECT_EQ(table.HandPlace(3, 1)->tileId >= 0 && table.HandPlace(3, 1)->tileId < 144, true);
  EXPECT_TRUE(table.GetGameInfoPanel()->IsVisible());

  // The peng of the banker's 2, by the Peng button.
  DiscardOffered(2, MJ_OPTION_PENG, {11, 20});
  Click(MJ_EV_PENG);
  if (heldPeng) {
    // Held: nothing laid, the claim kept for the clock to repeat.
    EXPECT_EQ(MeldTiles(MJ_OPTION_PENG), 0);
    EXPECT_EQ(table.State().claimPending, 1);
    EXPECT_EQ(table.TableClock().GetPendingClaim(), MJ_OPTION_PENG);
    EXPECT_EQ(table.OPE_Peng(), 1);
  }
  EXPECT_EQ(MeldTiles(MJ_OPTION_PENG), 3);
  EXPECT_EQ(table.TableClock().GetTurnPointer(), 6);
  EXPECT_EQ(table.ThrownPlace(0), nullptr);
  // The game's discard: the tile the hand keeps at place 0 leaves it.
  MjTile* discard = table.HandPlace(3, 0);
  ASSERT_NE(discard, nullptr);
  table.HandPlace(3, 0) = nullptr;
  discard->ResetState();
  discard->PlaceByState();

  // The exposed gang on chair 2's 33, by the Gang button; the replacement
  // 67 comes from wall place 38, the last before the break.
  table.TableClock().SetTurnPointer(0);
  DiscardOffered(33, MJ_OPTION_GANG, {6, 15, 24});
  Click(MJ_EV_GANG);
  EXPECT_EQ(MeldTiles(MJ_OPTION_GANG), 4);
  screen->Wait(400);
  ASSERT_NE(table.HandPlace(3, 0), nullptr) << RunLog();
  EXPECT_EQ(table.HandPlace(3, 0)->tileId, 67);
  EXPECT_EQ(table.WallPlace(38), nullptr);

  // The concealed gang of the four 5-bamboo; replacement 76.
  EXPECT_EQ(table.PlayerActions().OPE_AnGang(67), 1);
  screen->Wait(400);
  ASSERT_NE(table.HandPlace(3, 0), nullptr);
  EXPECT_EQ(table.HandPlace(3, 0)->tileId, 76);

  // The flower 137 leaves the hand, 76 joins it; replacement 29.
  const int32_t flowerAt = table.TableRows().FindTileInRow(3, 137);
  ASSERT_GE(flowerAt, 0);
  EXPECT_EQ(table.OPE_Flower(flowerAt), 1);
  EXPECT_LT(table.TableRows().FindTileInRow(3, 137), 0);
  screen->Wait(400);
  ASSERT_NE(table.HandPlace(3, 0), nullptr);
  EXPECT_EQ(table.HandPlace(3, 0)->tileId, 29);

  // The added gang of 29 on the peng; its replacement 31 offers hu.
  EXPECT_EQ(table.PlayerActions().OPE_BuGang(29), 1);
  screen->Wait(400);
  ASSERT_NE(table.HandPlace(3, 0), nullptr);
  EXPECT_EQ(table.HandPlace(3, 0)->tileId, 31);
  EXPECT_TRUE(table.TableInput().IsClaimButtonEnabled(MJ_OPTION_HU));

  // Hu, by the Hu button.
  Click(MJ_EV_HU);
  ASSERT_TRUE(wire.server->WaitRequests(wire.server->Requests().size(), 1000));
  EXPECT_EQ(script.StepsLeft(), 0u);  // the result went out with the hu's answer
}

TEST_F(MjRoundWireTest, TheOwnSeatPlaysAWholeRoundAgainstTheServer) { PlayRound(false); }

TEST_F(MjRoundWireTest, AHeldPengIsRepeatedWithoutASecondAnnouncement) { PlayRound(true); }

}  // namespace
