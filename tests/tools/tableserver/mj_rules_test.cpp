// The played table's rules: the winning hand with wild tiles and honour
// runs, the wild tile a turned-up tile chooses, the claim flags of a
// discard (the client's own tests under the game's rule word), and the
// wall drawn at its head and tail as the client lays it.
#include <gtest/gtest.h>

#include <set>

#include "tools/tableserver/ts_mj_rules.h"
#include "tools/tableserver/ts_mj_wall.h"

using namespace tsv;

namespace {

// The id of a code's copy (0-3): codes 1-9, 11-19, 21-29 the suits, 31-37
// the honours.
TileId Id(int code, int copy = 0) {
  if (code < 30) return (code / 10) * 36 + copy * 9 + (code % 10 - 1);
  return 108 + copy * 7 + (code - 31);
}

// Tiles from codes; a code met again takes its next copy.
std::vector<TileId> Hand(std::initializer_list<int> codes) {
  std::vector<TileId> ids;
  int copies[64] = {};
  for (int c : codes) ids.push_back(Id(c, copies[c]++));
  return ids;
}

// Wild tiles of 5-wan's code (the turned-up tile was a 4-wan).
const Wilds kWild5{Id(5), kNoTile};
const Wilds kNoWild{};

struct HandCase {
  const char* name;
  std::vector<int> codes;
  int melds;
  bool wins;
};

class WinningHand : public ::testing::TestWithParam<HandCase> {};

TEST_P(WinningHand, IsJudged) {
  const HandCase& c = GetParam();
  std::vector<TileId> ids;
  int copies[64] = {};
  for (int code : c.codes) ids.push_back(Id(code, copies[code]++));
  EXPECT_EQ(IsWinningHand(ids, c.melds, kWild5), c.wins) << c.name;
}

// 5 (code 5) is the wild tile in every case.
INSTANTIATE_TEST_SUITE_P(
    Cases, WinningHand,
    ::testing::Values(
        HandCase{"four runs and a pair", {1, 2, 3, 12, 13, 14, 22, 23, 24, 26, 27, 28, 9, 9}, 0, true},
        HandCase{"triplets and a pair", {1, 1, 1, 11, 11, 11, 21, 21, 21, 31, 31, 31, 35, 35}, 0, true},
        HandCase{"a wild tile fills a run", {1, 2, 5, 12, 13, 14, 22, 23, 24, 26, 27, 28, 9, 9}, 0, true},
        HandCase{"a wild tile completes the pair", {1, 2, 3, 12, 13, 14, 22, 23, 24, 26, 27, 28, 9, 5}, 0, true},
        HandCase{"two wild tiles are the pair", {1, 2, 3, 12, 13, 14, 22, 23, 24, 26, 27, 28, 5, 5}, 0, true},
        HandCase{"three winds are a set", {31, 32, 34, 12, 13, 14, 22, 23, 24, 26, 27, 28, 9, 9}, 0, true},
        HandCase{"the three dragons are a set", {35, 36, 37, 12, 13, 14, 22, 23, 24, 26, 27, 28, 9, 9}, 0, true},
        HandCase{"a wild tile stands for a wind", {31, 5, 34, 12, 13, 14, 22, 23, 24, 26, 27, 28, 9, 9}, 0, true},
        HandCase{"a wind and a dragon are no set", {31, 32, 35, 12, 13, 14, 22, 23, 24, 26, 27, 28, 9, 9}, 0, false},
        HandCase{"a run does not turn the corner", {8, 9, 1, 12, 13, 14, 22, 23, 24, 26, 27, 28, 7, 7}, 0, false},
        HandCase{"seven pairs are no win", {1, 1, 2, 2, 3, 3, 12, 12, 13, 13, 31, 31, 35, 35}, 0, false},
        HandCase{"one tile short", {1, 2, 3, 12, 13, 14, 22, 23, 24, 26, 27, 28, 9}, 0, false},
        HandCase{"beside three melds", {1, 2, 3, 9, 9}, 3, true},
        HandCase{"beside four melds a pair", {36, 36}, 4, true},
        HandCase{"beside four melds a wild pair", {36, 5}, 4, true},
        HandCase{"beside four melds no pair", {36, 37}, 4, false},
        HandCase{"a near miss", {1, 2, 4, 12, 13, 14, 22, 23, 24, 26, 27, 28, 9, 9}, 0, false},
        HandCase{"wild tiles for a whole set", {5, 5, 5, 12, 13, 14, 22, 23, 24, 26, 27, 28, 9, 9}, 0, true}));

TEST(WildTile, IsTheNextRankOfTheTurnedUpTile) {
  const struct {
    int flipped, wild;
  } kCases[] = {{4, 5}, {9, 1}, {19, 11}, {31, 32}, {34, 31}, {35, 36}, {37, 35}};
  for (const auto& c : kCases)
    EXPECT_EQ(MjTileCode(WildFor(Id(c.flipped, 2)), kGameRuleWord), c.wild) << c.flipped;
  EXPECT_EQ(WildFor(kGameFirstFlower), kNoTile);
  EXPECT_TRUE(IsWild(Id(5, 3), kWild5));
  EXPECT_FALSE(IsWild(Id(15, 0), kWild5));
}

TEST(ClaimFlags, AreTheClientsTestsUnderTheGamesRuleWord) {
  const std::vector<TileId> hand = Hand({1, 1, 1, 2, 3, 4, 31, 32, 33, 12, 13, 14, 9});
  const struct {
    const char* name;
    TileId tile;
    bool next, wall;
    int32_t flags;
  } kCases[] = {
      {"three of the code: peng and gang", Id(1, 3), false, true, kClaimPeng | kClaimGang | kClaimPass},
      {"no gang without a replacement", Id(1, 3), false, false, kClaimPeng | kClaimPass},
      {"a run for the next seat only", Id(4, 0), true, true, kClaimChi | kClaimPass},
      {"no run for another seat", Id(4, 0), false, true, 0},
      {"an honour run", Id(34, 0), true, true, kClaimChi | kClaimPass},
      {"the winning tile", Id(9, 1), false, true, kClaimHu | kClaimPass},
      {"nothing", Id(27, 0), true, true, 0},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(DiscardClaimFlags(hand, 0, c.tile, c.next, c.wall, kNoWild), c.flags) << c.name;
  // A discarded wild tile may be claimed.
  const std::vector<TileId> fives = Hand({5, 5, 11, 12});
  EXPECT_EQ(DiscardClaimFlags(fives, 3, Id(5, 2), false, true, kWild5) & kClaimPeng, kClaimPeng);
  // The options the client offers find the tiles.
  EXPECT_EQ(PengTiles(hand, Id(1, 3), kNoWild).size(), 2u);
  EXPECT_EQ(GangTiles(hand, Id(1, 3), kNoWild).size(), 3u);
  EXPECT_FALSE(ChiPairs(hand, Id(34, 0), kNoWild).empty());
  EXPECT_TRUE(IsChiPair(Id(4, 0), Id(2), Id(3), kNoWild));
  EXPECT_FALSE(IsChiPair(Id(4, 0), Id(1), Id(3), kNoWild));
}

TEST(ConcealedGang, TakesFourOfACodeAndNoWildTile) {
  EXPECT_EQ(ConcealedGangs(Hand({7, 7, 7, 7, 8})).size(), 1u);
  // Wild tiles stand for nothing here: three and a wild tile are no gang.
  EXPECT_TRUE(ConcealedGangs(Hand({7, 7, 7, 5, 8})).empty());
}

TEST(Score, PaysTheWinnerByTheFans) {
  WinFacts self;
  self.winner = 2;
  self.discarder = -1;
  self.baseSilver = 10;
  self.wildsInHand = 1;
  const Score s = ScoreWin(self);
  EXPECT_EQ(s.totalFans, 2);  // the win and self-drawn
  EXPECT_EQ(s.silver[2], 60);
  EXPECT_EQ(s.silver[0], -20);
  EXPECT_EQ(s.fanNames.size(), s.fanValues.size());
  WinFacts discard = self;
  discard.discarder = 3;
  discard.gangs = 1;
  const Score d = ScoreWin(discard);
  EXPECT_EQ(d.totalFans, 2);  // the win and a gang
  EXPECT_EQ(d.gangFans, 1);
  EXPECT_EQ(d.silver[3], -60);
  EXPECT_EQ(d.silver[0], 0);
  EXPECT_EQ(d.silver[2], 60);
}

std::vector<TileId> InOrder() {
  std::vector<TileId> order(Wall::kPlaces);
  for (int i = 0; i < Wall::kPlaces; ++i) order[static_cast<size_t>(i)] = i;
  return order;
}

TEST(TableWall, DrawsTheHeadFromTheBreakAndTheTailByTheClientsRule) {
  Wall wall;
  ASSERT_TRUE(wall.Lay(InOrder(), {3, 4, 2, 1}));
  // Dice 3 + 4: the third side, 7 stacks in; 2 + 1: 3 stacks behind it.
  EXPECT_EQ(wall.Break(), 2 * 36 + 14);
  EXPECT_EQ(wall.FlippedIndex(), wall.Break() - 6);
  EXPECT_EQ(wall.Flipped(), wall.FlippedIndex());
  EXPECT_EQ(MjTileCode(wall.RoundWilds().a, kGameRuleWord), MjTileCode(wall.Flipped(), kGameRuleWord) % 10 == 9
                                                               ? MjTileCode(wall.Flipped(), kGameRuleWord) - 8
                                                               : MjTileCode(wall.Flipped(), kGameRuleWord) + 1);
  for (int i = 0; i < 3; ++i) {
    const WallDraw d = wall.DrawHead();
    EXPECT_EQ(d.index, wall.Break() + i);
    EXPECT_EQ(d.tile, d.index);
  }
  // The tail: the client's own rule, passing over the turned-up tile.
  int32_t drawn = 0, skipped = 0;
  std::vector<int32_t> expected;
  while (expected.size() < 8) {
    const int32_t at = MjTailWallIndex(wall.Break(), wall.FlippedIndex(), Wall::kPlaces, drawn, skipped);
    if (at != wall.FlippedIndex()) expected.push_back(at);
  }
  for (int32_t at : expected) EXPECT_EQ(wall.DrawTail().index, at);
  EXPECT_EQ(wall.TailDraws(), drawn);
  EXPECT_EQ(wall.Left(), Wall::kPlaces - 3 - 8) << "the turned-up tile is still to draw";
}

// Every tile once, the turned-up one from the head alone: the tail passes
// over it, and gives nothing once it is all that is left.
TEST(TableWall, GivesEveryTileOnceTheTurnedUpOneOnlyAtTheHeadThenNothing) {
  std::mt19937_64 random(7);
  Wall wall;
  wall.Lay(random);
  std::set<int32_t> places, tiles;
  auto take = [&](const WallDraw& d) {
    EXPECT_TRUE(places.insert(d.index).second) << d.index;
    EXPECT_TRUE(tiles.insert(d.tile).second) << d.tile;
  };
  for (int i = 0; i < 200 && wall.TailHasTile(); ++i) {
    const bool tail = i % 3 == 0;
    const WallDraw d = tail ? wall.DrawTail() : wall.DrawHead();
    ASSERT_NE(d.tile, kNoTile) << i;
    if (tail) {
      EXPECT_NE(d.index, wall.FlippedIndex());
    }
    take(d);
  }
  if (wall.Left() > 0) {
    // The head had not come to the turned-up tile: the tail cannot give it.
    EXPECT_EQ(wall.Left(), 1);
    EXPECT_EQ(wall.DrawTail().tile, kNoTile);
    const WallDraw last = wall.DrawHead();
    EXPECT_EQ(last.index, wall.FlippedIndex());
    take(last);
  }
  EXPECT_EQ(places.size(), static_cast<size_t>(Wall::kPlaces));
  EXPECT_EQ(wall.Left(), 0);
  EXPECT_FALSE(wall.TailHasTile());
  EXPECT_EQ(wall.DrawHead().tile, kNoTile);
  EXPECT_EQ(wall.DrawTail().tile, kNoTile);
  EXPECT_FALSE(IsFlower(wall.Flipped()));
}

// The head that comes to the turned-up tile draws it, in its turn.
TEST(TableWall, TheHeadDrawsTheTurnedUpTileWhenItComesToIt) {
  Wall wall;
  ASSERT_TRUE(wall.Lay(InOrder(), {3, 4, 2, 1}));
  const int32_t before = (wall.FlippedIndex() - wall.Break() + Wall::kPlaces) % Wall::kPlaces;
  for (int32_t i = 0; i < before; ++i) ASSERT_NE(wall.DrawHead().index, wall.FlippedIndex()) << i;
  const WallDraw d = wall.DrawHead();
  EXPECT_EQ(d.index, wall.FlippedIndex());
  EXPECT_EQ(d.tile, wall.Flipped());
  EXPECT_EQ(wall.Head(), (wall.FlippedIndex() + 1) % Wall::kPlaces);
  EXPECT_TRUE(wall.TailHasTile()) << "the places behind the break are still there";
}

TEST(TableWall, RefusesAWallThatIsNotTheSet) {
  Wall wall;
  std::vector<TileId> order = InOrder();
  order[5] = 6;
  EXPECT_FALSE(wall.Lay(order, {1, 1, 1, 1}));
  EXPECT_FALSE(wall.Lay(std::vector<TileId>(10, 0), {1, 1, 1, 1}));
  EXPECT_FALSE(wall.Lay(InOrder(), {0, 1, 1, 7}));
}

}  // namespace
