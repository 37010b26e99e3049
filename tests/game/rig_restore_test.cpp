// A running round seen three ways through the real program against the
// table server: a player who played it from the start (the server's
// scripted round), a player who comes back during it and a spectator who
// looks on, both of them rebuilt from the table record the server answers
// their entry with. The two rebuilt tables hold every tile once and the
// same wall, rows, melds, discards, thrown tile, flowers and clock as the
// played one, field by field (the spectator sees no faces of the own hand).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/widgets/button.h"
#include "game/game_app.h"
#include "game/mj_game.h"
#include "mahjong/mj_notify_base.h"
#include "mahjong/mj_restore.h"
#include "net/game_server_connection.h"
#include "tests/mahjong/mj_table_fixture.h"
#include "tests/game/rig_table_setups.h"
#include "tests/support/app_rig.h"
#include "tools/tableserver/ts_mj_bodies.h"
#include "tools/tableserver/ts_round_script.h"

namespace {

using apprig::AppRig;
using apprig::RigOptions;

using rigtable::FourPlayers;

// The own chair 1 (view 3) holds the flowers 137 and 138, chair 0 (view 2)
// the flower 136; the banker chair 2 (view 0) breaks the wall at 40, the
// turned-up tile 77 lies at 38.
constexpr const char* kStart =
    "start banker=2 chair=1 dice=3,5,0,0 break=40 head=93 joker=38 flipped=77 wild=78 throw-wait=15 claim-wait=8 "
    "hand=0,1,4,5,8,9,12,13,16,17,21,22,24 flowers0=136 flowers1=137,138\n";
const std::vector<TileId> kOwnHand = {0, 1, 4, 5, 8, 9, 12, 13, 16, 17, 21, 22, 24};

// What a table shows, place by place.
struct TableView {
  std::set<int> wall;
  TileId flipped = kNoTile;
  struct Seat {
    int concealed = 0;
    std::vector<TileId> faces;  // the concealed tiles' ids, sorted
    std::vector<std::vector<TileId>> melds;
    std::vector<TileId> discards;
    TileId thrown = kNoTile;
    std::vector<TileId> flowers;
    int boardFlowers = 0;
  } seats[4];
  int clock = 0;
  int phase = 0;
  std::vector<int> claims;  // the claim buttons' enabled flags
  int tilesInUse = 0;
  int tilesPlaced = 0;  // every place counted once per sprite
  bool samePlaceTwice = false;
};

TableView Look(MjGame& table) {
  TableView v;
  std::set<MjTile*> placed;
  auto place = [&](MjTile* t) {
    if (!t) return;
    if (!placed.insert(t).second) v.samePlaceTwice = true;
  };
  for (int i = 0; i < kMjWallPlaces; ++i)
    if (MjTile* t = table.WallPlace(i)) {
      place(t);
      v.wall.insert(i);
      if (t->faceUp) v.flipped = t->tileId;
    }
  for (int view = 0; view < 4; ++view) {
    TableView::Seat& s = v.seats[view];
    std::map<int, std::vector<TileId>> melds;
    for (int i = 0; i <= kMjLastRowPlace; ++i) {
      MjTile* t = table.HandPlace(view, i);
      if (!t || !t->inUse) continue;
      place(t);
      if (t->concealed && t->meldKind == 0) {
        ++s.concealed;
        s.faces.push_back(t->tileId);
      } else {
        melds[t->rowCount].push_back(t->tileId);
      }
    }
    std::sort(s.faces.begin(), s.faces.end());
    for (auto& [block, ids] : melds) {
      std::sort(ids.begin(), ids.end());
      s.melds.push_back(ids);
    }
    for (int i = 0; i < kMjDiscardPlaces; ++i)
      if (MjTile* t = table.DiscardPlace(view, i)) {
        place(t);
        s.discards.push_back(t->tileId);
      }
    if (MjTile* t = table.ThrownPlace(view)) {
      place(t);
      s.thrown = t->tileId;
    }
    for (int i = 0; i < kMjDiscardPlaces; ++i)
      if (MjTile* t = table.FlowerPlace(view, i)) {
        place(t);
        s.flowers.push_back(t->tileId);
      }
    if (MjPlayerBoard* b = table.GetBoard(view)) s.boardFlowers = b->flowerCount;
  }
  for (int i = 0; i < 168; ++i)
    if (MjTile* t = table.GetPoolTile(i); t && t->state != TILE_FREE) ++v.tilesInUse;
  v.tilesPlaced = static_cast<int>(placed.size());
  v.clock = table.TableClock().GetClockValue();
  v.phase = table.GetPhase();
  for (int kind = MJ_OPTION_PENG; kind <= MJ_OPTION_GUO; ++kind)
    v.claims.push_back(table.ClaimOption(kind).enabled);
  return v;
}

void ExpectSame(const TableView& played, const TableView& restored, bool spectator) {
  EXPECT_EQ(restored.wall, played.wall);
  EXPECT_EQ(restored.flipped, played.flipped);
  for (int view = 0; view < 4; ++view) {
    SCOPED_TRACE("view " + std::to_string(view));
    const TableView::Seat &p = played.seats[view], &r = restored.seats[view];
    EXPECT_EQ(r.concealed, p.concealed);
    if (view == kMjOwnView && !spectator) {
      EXPECT_EQ(r.faces, p.faces);
    }
    EXPECT_EQ(r.melds, p.melds);
    EXPECT_EQ(r.discards, p.discards);
    EXPECT_EQ(r.thrown, p.thrown);
    EXPECT_EQ(r.flowers, p.flowers);
    EXPECT_EQ(r.boardFlowers, p.boardFlowers);
  }
  EXPECT_EQ(restored.clock, played.clock);
  EXPECT_EQ(restored.phase, played.phase);
  EXPECT_EQ(restored.claims, played.claims);
  EXPECT_FALSE(restored.samePlaceTwice);
  EXPECT_EQ(restored.tilesInUse, restored.tilesPlaced) << "every tile in use lies in one place";
}

using rigtable::Push;

// The round from the start button as far as the banker's second discard:
// the dice, the deal from the wall, the flowers set aside; the banker
// (chair 2) discards 2, which chair 3 pengs with 11 and 20 and answers with
// 30; play goes on from chair 3 to chair 2, which draws at 93, sets the
// flower 139 aside for a replacement from the back of the wall (39: the
// turned-up tile at 38 is passed over) and discards 50.
TableView PlayTheRound(int width, int height, std::string screenshot) {
  AppRig rig(FourPlayers(width, height));
  EXPECT_NO_FATAL_FAILURE(rig.Start());
  tsv::RoundScript script;
  EXPECT_NO_FATAL_FAILURE(rigtable::StartTheScriptedRound(rig, script, kStart));
  MjGame& table = *rig.Table();
  EXPECT_TRUE(Push(rig, "discard", {{"chair", 2}, {"tile", 2}}));
  EXPECT_TRUE(Push(rig, "peng-announced", {{"chair", 3}}));
  EXPECT_TRUE(Push(rig, "peng", {{"chair", 3}, {"giver", 2}, {"tile", 2}, {"own0", 11}, {"own1", 20}}));
  EXPECT_TRUE(Push(rig, "discard", {{"chair", 3}, {"tile", 30}}));
  EXPECT_TRUE(Push(rig, "drawn", {{"chair", 2}, {"tile", 200}, {"wall", 93}}));
  EXPECT_TRUE(Push(rig, "flower", {{"chair", 2}, {"tile", 139}, {"replacement", 200}, {"wall", 39}}));
  EXPECT_TRUE(Push(rig, "discard", {{"chair", 2}, {"tile", 50}}));
  rig.Step(2000);  // two seconds off the clock
  EXPECT_TRUE(rig.Screenshot(screenshot));
  return Look(table);
}

// The table record of that moment, as the server keeps it: chair 2's
// discard waits for claims (the record's current chair is the one to act
// after it, chair 1), nobody may claim it, the clock has `clock` seconds
// left.
std::vector<uint8_t> RecordOfTheRound(int32_t clock) {
  mjtest::RecordInfo record(nullptr);
  record.Start([](MJ_START_DATA& d) {
    rigtable::RoundInPlay(d);
    d.dwStatus = kMjStatusPlaying | kMjStatusClaimPending;
    d.nCurrentChair = 1;
    d.nBaseScore = 10;
    d.nWallHead = 94;
    d.nTailDraws = 2;  // the replacement at 39 and the turned-up tile passed over
  });
  record.Parts([clock](MjTableParts& s) {
    mjtest::PutRow(s.discards, s.discardCounts, 3, {30});
    mjtest::PutRow(s.discards, s.discardCounts, 2, {50});
    mjtest::PutRow(s.flowers, s.flowerCounts, 0, {136});
    mjtest::PutRow(s.flowers, s.flowerCounts, 1, {137, 138});
    mjtest::PutRow(s.flowers, s.flowerCounts, 2, {139});
    s.chairTileCounts = {13, 13, 13, 10};
    s.ownHand.assign(kTileListSize, -1);
    std::copy(kOwnHand.begin(), kOwnHand.end(), s.ownHand.begin());
    s.clockSeconds = clock;
  });
  mjtest::PutMelds(record, MJ_MELDS_PENG, 3, {mjtest::Meld({11, 20, 2}, 2)});
  const std::vector<uint8_t>& bytes = record.record.Bytes();
  return {bytes.begin(), bytes.end()};
}

TableView Restore(int width, int height, bool spectator, const std::vector<uint8_t>& record,
                  const std::string& screenshot) {
  RigOptions o = FourPlayers(width, height);
  if (spectator) {
    // The spectator watches chair 1, where another player sits.
    o.hall.lookOn = 1;
    o.hall.players[1] = apprig::Player(1005, 1, "南风", 5000);
    PLAYER_RECORD me = apprig::Player(o.hall.userId, 1, "看客", 100);
    me.lookOn = 1;
    o.hall.spectators.push_back(me);
  }
  o.server.enterCode = kReplyEnteredAsSpectator;
  o.server.enterBody.assign(record.begin(), record.end());
  o.server.enterBodySet = true;
  AppRig rig(o);
  EXPECT_NO_FATAL_FAILURE(rig.Start());
  MjGame& table = *rig.Table();
  EXPECT_TRUE(rig.StepUntil([&] { return table.GetPhase() == 1; }));
  rig.Frames(10);
  EXPECT_TRUE(rig.Screenshot(screenshot));
  TableView v = Look(table);
  if (spectator) {
    for (int i = 0; i <= kMjLastRowPlace; ++i)
      if (MjTile* t = table.HandPlace(kMjOwnView, i); t && t->inUse && t->concealed) {
        EXPECT_EQ(t->tileId, kHiddenTile) << "a spectator sees no own faces";
      }
  }
  return v;
}

class RigRestore : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(RigRestore, AComingBackPlayerAndASpectatorSeeTheTableThePlayerWhoPlayedSees) {
  const auto [w, h] = GetParam();
  const std::string size = std::to_string(w) + "x" + std::to_string(h);
  const TableView played = PlayTheRound(w, h, "rig_restore_played_" + size + ".png");
  ASSERT_EQ(played.seats[kMjOwnView].flowers, (std::vector<TileId>{137, 138}));
  ASSERT_EQ(played.seats[2].flowers, (std::vector<TileId>{136}));
  ASSERT_EQ(played.seats[1].melds, (std::vector<std::vector<TileId>>{{2, 11, 20}})) << "chair 3's peng";
  ASSERT_EQ(played.seats[1].discards, (std::vector<TileId>{30}));
  ASSERT_EQ(played.seats[0].thrown, 50);
  ASSERT_EQ(played.seats[0].flowers, (std::vector<TileId>{139})) << "chair 2's flower in play";
  ASSERT_EQ(played.seats[0].boardFlowers, 1);
  ASSERT_EQ(played.wall.size(), 144u - 53u - 2u);
  ASSERT_EQ(played.wall.count(39), 0u) << "the flower's replacement left the back of the wall";
  const std::vector<uint8_t> record = RecordOfTheRound(played.clock);
  {
    SCOPED_TRACE("a player back at the table");
    ExpectSame(played, Restore(w, h, false, record, "rig_restore_player_" + size + ".png"), false);
  }
  {
    SCOPED_TRACE("a spectator");
    ExpectSame(played, Restore(w, h, true, record, "rig_restore_spectator_" + size + ".png"), true);
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, RigRestore,
                         ::testing::Values(std::make_pair(1366, 768), std::make_pair(1024, 768)));

}  // namespace
