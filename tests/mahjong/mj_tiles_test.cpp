/*
 * Checks the tile rules on fixed cases, then on random hands against a brute-force model. Num and
 * Hon build tile ids and Counts turns them into a table indexed by tile code; the peng, gang and
 * chi predicates read that table, while the option functions read the id list itself and fill an
 * output list. In the random part RandomHands yields a Sample, and CrossCheck puts it to both
 * sides and compares the answers. The rule hooks are shared between tests, so a test that swaps
 * them has to put the old ones back.
 */
#include "mahjong/mj_tiles.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

#include "tests/mahjong/mj_rule_oracle.h"

namespace {

// Id of suit s (0-2), rank r (1-9), copy c (0-3).
constexpr TileId Num(int s, int r, int c = 0) { return s * 36 + c * 9 + (r - 1); }
// Id of honour rank r (1-4 winds, 5-7 dragons), copy c.
constexpr TileId Hon(int r, int c = 0) { return 108 + c * 7 + (r - 1); }

std::vector<int32_t> Counts(std::initializer_list<TileId> ids, int32_t flags = 0) {
  std::vector<int32_t> counts(kCodeCount, 0);
  std::vector<TileId> list(ids);
  MjCountByCode(list.data(), static_cast<int32_t>(list.size()), counts.data(), flags);
  return counts;
}

TEST(MjTiles, IdsSuitsRanksAndCodes) {
  struct Case {
    TileId id;
    int32_t suit, rank;
    TileCode code;
  };
  // The rows sit on both sides of the range borders: 35 and 36 between suits, 107 and 108 before
  // the honours, 135 and 136 before the flowers, 151 and 152 at the end of the known ids. The code
  // is suit * 10 + rank, so id 107 gives 2 * 10 + 9 = 29 and an unknown id gives -1 * 10 + 0 =
  // -10.
  const Case cases[] = {
      {0, 0, 1, 1},     {8, 0, 9, 9},      {9, 0, 1, 1},       {35, 0, 9, 9},     {36, 1, 1, 11},
      {107, 2, 9, 29},  {108, 3, 1, 31},   {114, 3, 7, 37},    {115, 3, 1, 31},   {135, 3, 7, 37},
      {136, 4, 1, 41},  {145, 4, 10, 50},  {151, 4, 16, 56},   {152, -1, 0, -10}, {200, -1, 0, -10},
      {-1, -1, 0, -10}, {-7, -1, 0, -10},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MjTileSuit(c.id), c.suit) << c.id;
    EXPECT_EQ(MjTileRank(c.id), c.rank) << c.id;
    EXPECT_EQ(MjTileCode(c.id, 0), c.code) << c.id;
  }
  // A made code is 0 when the rank is 0, whereas MjTileCode gives -10 for an unknown id; a caller
  // has to know which of the two it holds.
  EXPECT_EQ(MjMakeCode(-1, 0), 0);
  EXPECT_EQ(MjMakeCode(2, 0), 0);
  EXPECT_EQ(MjMakeCode(3, 5), 35);
  // Both start at 99, which is no tile code, so an output left unwritten shows. An id of -1 is not
  // counted and leaves b alone, while 200 is counted.
  TileCode a = 99, b = 99;
  EXPECT_EQ(MjCodePair(36, -1, 0, a, b), 1);
  EXPECT_EQ(a, 11);
  EXPECT_EQ(b, 99);
  EXPECT_EQ(MjCodePair(200, 108, 0, a, b), 2);
  EXPECT_EQ(a, 0);  // the made code of an unknown face
  EXPECT_EQ(b, 31);
  EXPECT_TRUE(MjSameCode(0, 9, 0));
  EXPECT_FALSE(MjSameCode(0, 36, 0));
}

TEST(MjTiles, ClassesWildAndSubstitute) {
  // These int results are the code itself or 0, so they serve as a condition but must not be
  // compared with 1.
  EXPECT_EQ(MjIsWindCode(31), 31);
  EXPECT_EQ(MjIsWindCode(35), 0);
  EXPECT_EQ(MjIsDragonCode(37), 37);
  EXPECT_EQ(MjIsDragonCode(34), 0);
  EXPECT_TRUE(MjIsHonourCode(33));
  EXPECT_FALSE(MjIsHonourCode(29));
  EXPECT_TRUE(MjIsFlowerCode(41));
  EXPECT_TRUE(MjIsFlowerCode(56));
  EXPECT_FALSE(MjIsFlowerCode(37));
  EXPECT_TRUE(MjIsFlowerTile(140, -1, -1, 0));

  struct Case {
    TileCode code;
    TileId wildA, wildB;
    int32_t flags;
    int32_t wild;
  };
  // Wild tiles are given as ids but compared by code: Num(0, 5, 2) is id 22, and it makes code 5
  // wild.
  const Case cases[] = {
      {5, Num(0, 5, 2), -1, 0x1, 1},        // any copy of the wild face
      {5, Num(0, 5), -1, 0x0, 0},           // wild tiles not in play
      {5, -1, Num(0, 5), 0x1, 0},           // no wild A: nothing is wild
      {15, Num(0, 5), Num(1, 5), 0x1, 1},   // wild B
      {0, Num(0, 5), -1, 0x1, 0},           // no code
      {-10, Num(0, 5), -1, 0x1, 0},
      {31, Hon(1, 3), -1, 0x29, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MjIsWildCode(c.code, c.wildA, c.wildB, c.flags), c.wild) << c.code << " " << c.flags;
  EXPECT_EQ(MjIsWildTile(-1, 0, -1, 0x1), 0);
  EXPECT_EQ(MjIsWildTile(200, 0, -1, 0x1), 0);
  EXPECT_EQ(MjIsWildTile(9, 0, -1, 0x1), 1);
  // 0x5 is 0x1 with 0x4. The substitute is then code 37, the default that AVariantReplacesOneRule
  // swaps for 36.
  EXPECT_EQ(MjSubstituteFor(Num(0, 5), -1, 0x5), 37);
  EXPECT_EQ(MjIsSubstituteCode(37, -1, -1, 0), 37);
  EXPECT_EQ(MjIsSubstituteTile(Hon(7, 1), -1, -1, 0), 37);
  EXPECT_EQ(MjIsSubstituteTile(Hon(6), -1, -1, 0), 0);
}

TEST(MjTiles, ListsAndCounts) {
  // Ids 0, 9 and 18 are copies of code 1 and 36 is code 11. The unusable entries stand between
  // them, so a count that stopped at the first one would lose tiles.
  TileId list[] = {0, -1, 9, 200, 36, 152, 18};
  int32_t counts[kCodeCount] = {};
  EXPECT_EQ(MjCountByCode(list, 7, counts, 0), 4);
  EXPECT_EQ(counts[1], 3);
  EXPECT_EQ(counts[11], 1);
  TileId out[4] = {-1, -1, -1, -1};
  EXPECT_EQ(MjCollectSameCode(list, 7, 27, out, 2, 0), 2);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 9);
  EXPECT_EQ(out[2], -1);  // stopped at the maximum
  // An unknown face matches nothing, not even another unknown face.
  EXPECT_EQ(MjCollectSameCode(list, 7, 200, out, 4, 0), 0);
  // The entries 200 and 152 do have code -10, so a plain comparison of codes would find two
  // matches; the expected 0 rules that out.
  EXPECT_EQ(MjCollectByCode(list, 7, -10, out, 4, 0), 0);
  int32_t values[] = {1, 2, 3};
  EXPECT_EQ(SumInts(values, 3), 6);
  FillMinusOne(values, 2);
  EXPECT_EQ(values[0], -1);
  EXPECT_EQ(values[1], -1);
  EXPECT_EQ(values[2], 3);
  FillMinusOne(values, -3);  // nothing
}

TEST(MjTiles, PengAndGangRefuseInvalidIdsAndUnclaimableWilds) {
  auto counts = Counts({Num(0, 5), Num(0, 5, 1), Num(0, 5, 2)});
  EXPECT_EQ(MjCanPeng(counts.data(), Num(0, 5, 3), -1, -1, 0), 1);
  EXPECT_EQ(MjCanGang(counts.data(), Num(0, 5, 3), -1, -1, 0), 2);
  // Ids from server bodies: each indexes nothing and claims nothing.
  std::vector<int32_t> full(kCodeCount, 4);
  // The table holds four of every code, so the counts alone would allow a claim and the refusal
  // has to come from the id. The code -10 would index before the start of the table.
  for (TileId bad : {-1, 152, 200, 1000, -100}) {
    EXPECT_EQ(MjCanPeng(full.data(), bad, -1, -1, 0), 0) << bad;
    EXPECT_EQ(MjCanGang(full.data(), bad, -1, -1, 0), 0) << bad;
    EXPECT_EQ(MjCanChi(full.data(), bad, -1, -1, 0x20), 0) << bad;
  }
  // A discarded wild tile: refused without 0x8, claimable with it.
  EXPECT_EQ(MjCanPeng(counts.data(), Num(0, 5, 3), Num(0, 5), -1, 0x1), 0);
  EXPECT_EQ(MjCanGang(counts.data(), Num(0, 5, 3), Num(0, 5), -1, 0x1), 0);
  EXPECT_EQ(MjCanPeng(counts.data(), Num(0, 5, 3), Num(0, 5), -1, 0x9), 1);
  EXPECT_EQ(MjCanGang(counts.data(), Num(0, 5, 3), Num(0, 5), -1, 0x9), 2);
  // Two copies are a peng, not a gang.
  auto two = Counts({Hon(2), Hon(2, 1)});
  EXPECT_EQ(MjCanPeng(two.data(), Hon(2, 2), -1, -1, 0), 1);
  EXPECT_EQ(MjCanGang(two.data(), Hon(2, 2), -1, -1, 0), 0);
}

TEST(MjTiles, ChiCases) {
  struct Case {
    const char* what;
    // The backing array of this list lives as long as the cases array it initialises. Copying a
    // Case would not extend that, so the loop takes them by reference.
    std::initializer_list<TileId> hand;
    TileId claim, wildA, wildB;
    int32_t flags;
    int32_t result;
  };
  // Runs go by neighbouring codes: the 9 of suit 0 is code 9 and the next suit's 1 is code 11, so
  // the gap at 10 keeps a run from crossing suits. With 0x20 honours form runs too, and winds need
  // not be adjacent: 31 goes with 32 and 34. In the substitute rows wild A is code 5 and 37 counts
  // as 5, so 4 and 37 with a claimed 6 make 4 5 6.
  const Case cases[] = {
      {"1 with 2 3", {Num(0, 2), Num(0, 3)}, Num(0, 1, 1), -1, -1, 0, 4},
      {"1 with 2 only", {Num(0, 2), Num(0, 4)}, Num(0, 1, 1), -1, -1, 0, 0},
      {"9 with 7 8", {Num(1, 7), Num(1, 8)}, Num(1, 9), -1, -1, 0, 4},
      {"9 with 8 and the next suit's 1", {Num(0, 8), Num(1, 1)}, Num(0, 9), -1, -1, 0, 0},
      {"2 with 1 3", {Num(2, 1), Num(2, 3)}, Num(2, 2), -1, -1, 0, 4},
      {"2 with 3 4", {Num(2, 3), Num(2, 4)}, Num(2, 2), -1, -1, 0, 4},
      {"5 with 3 4", {Num(0, 3), Num(0, 4)}, Num(0, 5, 2), -1, -1, 0, 4},
      {"5 with 6 7", {Num(0, 6), Num(0, 7)}, Num(0, 5, 2), -1, -1, 0, 4},
      {"5 with 5 6", {Num(0, 5), Num(0, 6)}, Num(0, 5, 2), -1, -1, 0, 0},
      {"mixed suits", {Num(0, 3), Num(1, 4)}, Num(0, 5), -1, -1, 0, 0},
      {"two other winds", {Hon(2), Hon(4)}, Hon(1, 1), -1, -1, 0x20, 4},
      {"two copies of one wind", {Hon(2), Hon(2, 1)}, Hon(1, 1), -1, -1, 0x20, 0},
      {"winds without honour runs", {Hon(2), Hon(4)}, Hon(1, 1), -1, -1, 0, 0},
      {"both other dragons", {Hon(5), Hon(7)}, Hon(6, 2), -1, -1, 0x20, 4},
      {"one other dragon", {Hon(5), Hon(5, 1)}, Hon(6, 2), -1, -1, 0x20, 0},
      {"dragon with winds", {Hon(1), Hon(2)}, Hon(6), -1, -1, 0x20, 0},
      {"no chi at all", {Num(0, 2), Num(0, 3)}, Num(0, 1, 1), -1, -1, 0x100, 0},
      {"0x4 without 0x1", {Num(0, 2), Num(0, 3)}, Num(0, 1, 1), -1, -1, 0x4, 0},
      {"0x8 without 0x1", {Num(0, 2), Num(0, 3)}, Num(0, 1, 1), -1, -1, 0x8, 0},
      {"0x20 with 0x4", {Num(0, 2), Num(0, 3)}, Num(0, 1, 1), Num(2, 9), -1, 0x25, 0},
      {"claimed wild refused", {Num(0, 2), Num(0, 3)}, Num(0, 1, 1), Num(0, 1), -1, 0x1, 0},
      {"claimed wild allowed with 0x8", {Num(0, 2), Num(0, 3)}, Num(0, 1, 1), Num(0, 1), -1, 0x9, 4},
      {"wild in hand out of the run", {Num(0, 2), Num(0, 3)}, Num(0, 1, 1), Num(0, 3, 2), -1, 0x1, 0},
      {"wild in hand keeps its code with 0x8", {Num(0, 2), Num(0, 3)}, Num(0, 1, 1), Num(0, 3, 2), -1, 0x9, 4},
      {"wild B out of the run", {Num(0, 2), Num(0, 3)}, Num(0, 1, 1), Num(2, 9), Num(0, 2, 3), 0x1, 0},
      {"substitute stands for wild A", {Num(0, 4), Hon(7)}, Num(0, 6), Num(0, 5), -1, 0x5, 4},
      {"claimed substitute is wild A", {Num(0, 4), Num(0, 6)}, Hon(7, 3), Num(0, 5), -1, 0x5, 4},
      {"substitute without the rule", {Num(0, 4), Hon(7)}, Num(0, 6), Num(0, 5), -1, 0x1, 0},
      {"claimed flower never chis", {136, 137}, 138, -1, -1, 0, 0},
      {"claimed flower with honour runs", {137, 138}, 136, -1, -1, 0x29, 0},
      {"variant word", {Num(1, 4), Num(1, 6)}, Num(1, 5, 3), Num(2, 2), Num(2, 3), kVariantRuleFlags, 4},
  };
  for (const Case& c : cases) {
    auto counts = Counts(c.hand);
    EXPECT_EQ(MjCanChi(counts.data(), c.claim, c.wildA, c.wildB, c.flags), c.result) << c.what;
  }
}

TEST(MjTiles, AVariantReplacesOneRule) {
  // The red dragon (36) as the substitute: it stands for wild A in a chi.
  MjTileHooks variant{};
  variant.substituteCode = [](int32_t, int32_t, int32_t) { return 36; };
  // The swap holds for later calls too, since the rule functions take no hooks argument. The
  // checks up to the restore use EXPECT, because an ASSERT would return early and leave the
  // variant in place for other tests.
  MjTileHooks previous = MjReplaceHooks(variant);
  auto counts = Counts({Num(0, 4), Hon(6)});
  EXPECT_EQ(MjSubstituteFor(Num(0, 5), -1, 0x5), 36);
  EXPECT_EQ(MjCanChi(counts.data(), Num(0, 6), Num(0, 5), -1, 0x5), 4);
  TileId list[3] = {Num(0, 4), Hon(6), -1};
  TileId out[3];
  EXPECT_EQ(MjChiOptions(list, 3, Num(0, 6), Num(0, 5), -1, 0x5, out), 4);
  EXPECT_EQ(out[0], Num(0, 4));
  EXPECT_EQ(out[1], Hon(6));
  EXPECT_EQ(MjTileCode(Num(1, 1), 0), 11);  // the other rules stay
  MjReplaceHooks(previous);
  EXPECT_EQ(MjSubstituteFor(Num(0, 5), -1, 0x5), 37);
  EXPECT_EQ(MjCanChi(counts.data(), Num(0, 6), Num(0, 5), -1, 0x5), 0);
}

TEST(MjTiles, ConcealedGangs) {
  auto hand = Counts({Num(1, 3), Num(1, 3, 1), Num(1, 3, 2), Num(1, 3, 3), Num(0, 7), Num(0, 7, 1), Num(0, 7, 2),
                      Num(0, 7, 3), Hon(1), Hon(1, 1), Hon(1, 2)});
  TileCode code = -5;
  EXPECT_EQ(MjFindAnGang(hand.data(), -1, -1, -1, 0, code), 2);
  EXPECT_EQ(code, 7);  // the lowest code held four times
  // A wild code held four times is passed over without 0x8, kept with it.
  EXPECT_EQ(MjFindAnGang(hand.data(), -1, Num(0, 7), -1, 0x1, code), 2);
  EXPECT_EQ(code, 13);
  EXPECT_EQ(MjFindAnGang(hand.data(), -1, Num(0, 7), -1, 0x9, code), 2);
  EXPECT_EQ(code, 7);
  auto three = Counts({Hon(1), Hon(1, 1), Hon(1, 2)});
  EXPECT_EQ(MjFindAnGang(three.data(), -1, -1, -1, 0, code), 0);
  EXPECT_EQ(code, 0);

  TileId list[kTileListSize];
  FillMinusOne(list, kTileListSize);
  TileId own[] = {Num(2, 1), Num(2, 1, 1), 5, Num(2, 1, 2), Num(2, 1, 3)};
  std::copy(std::begin(own), std::end(own), list);
  TileId out[kTileListSize];
  EXPECT_EQ(MjHandAnGangOptions(list, kTileListSize, -1, -1, 0, out), 2);
  EXPECT_EQ(std::vector<TileId>(out, out + 5),
            (std::vector<TileId>{Num(2, 1), Num(2, 1, 1), Num(2, 1, 2), Num(2, 1, 3), -1}));
}

TEST(MjTiles, ClaimOptionLists) {
  TileId list[kTileListSize];
  FillMinusOne(list, kTileListSize);
  // A claimed 5 with 3, 4, 6 and 7 in hand, in the hand's order.
  TileId hand[] = {Num(0, 7), Num(0, 3), Hon(1), Num(0, 4), Num(0, 6)};
  std::copy(std::begin(hand), std::end(hand), list);
  TileId out[kTileListSize];
  // The pairs are ordered by where their first tile stands in the hand: 7 with 6, 3 with 4, then 4
  // with 6. The result is 4 however many pairs are found, so the -1 marks the end.
  EXPECT_EQ(MjChiOptions(list, kTileListSize, Num(0, 5, 1), -1, -1, 0, out), 4);
  EXPECT_EQ(std::vector<TileId>(out, out + 7),
            (std::vector<TileId>{Num(0, 7), Num(0, 6), Num(0, 3), Num(0, 4), Num(0, 4), Num(0, 6), -1}));
  // A short option list stops when it is full.
  TileId small[4] = {Num(0, 3), Num(0, 4), Num(0, 6), Num(0, 7)};
  TileId smallOut[4];
  // Three pairs fit the claim but four slots hold two, so 6 with 7 is dropped. A full list has no
  // closing -1, so a reader must also stop at its size.
  EXPECT_EQ(MjChiOptions(small, 4, Num(0, 5, 1), -1, -1, 0, smallOut), 4);
  EXPECT_EQ(std::vector<TileId>(smallOut, smallOut + 4),
            (std::vector<TileId>{Num(0, 3), Num(0, 4), Num(0, 4), Num(0, 6)}));

  TileId pengHand[] = {Num(0, 5), Num(1, 5), Num(0, 5, 2), Num(0, 5, 3)};
  // Four slots are overwritten; the fifth still holds the 6 of the hand before, which does not
  // match the claimed 5 and so must not be listed.
  std::copy(std::begin(pengHand), std::end(pengHand), list);
  EXPECT_EQ(MjPengOptions(list, kTileListSize, Num(0, 5, 1), -1, -1, 0, out), 1);
  EXPECT_EQ(std::vector<TileId>(out, out + 3), (std::vector<TileId>{Num(0, 5), Num(0, 5, 2), -1}));
  EXPECT_EQ(MjGangOptions(list, kTileListSize, Num(0, 5, 1), -1, -1, 0, out), 2);
  EXPECT_EQ(std::vector<TileId>(out, out + 4), (std::vector<TileId>{Num(0, 5), Num(0, 5, 2), Num(0, 5, 3), -1}));
  EXPECT_EQ(MjGangOptions(list, kTileListSize, 200, -1, -1, 0, out), 0);
  EXPECT_EQ(out[0], -1);
}

TEST(MjTiles, TailWallIndex) {
  int32_t drawn = 0, skipped = 7;
  std::vector<int32_t> got;
  // The tail is taken in stacks of two, with drawn carrying the position between calls. The
  // results follow 10 - 2 * (drawn / 2 + 1) + drawn % 2, so drawn = 3 gives 10 - 4 + 1 = 7.
  for (int i = 0; i < 6; ++i) got.push_back(MjTailWallIndex(10, -1, 136, drawn, skipped));
  EXPECT_EQ(got, (std::vector<int32_t>{8, 9, 6, 7, 4, 5}));
  EXPECT_EQ(drawn, 6);
  EXPECT_EQ(skipped, 0);

  drawn = 0;
  EXPECT_EQ(MjTailWallIndex(1, -1, 136, drawn, skipped), 135);  // -1 + wall size

  // The turned-up tile is passed over: one further, drawn advances by two.
  drawn = 0;
  // The first draw would be 8, the turned-up tile, so 9 is taken; with drawn at 2 the next call
  // begins the stack at 6.
  EXPECT_EQ(MjTailWallIndex(10, 8, 136, drawn, skipped), 9);
  EXPECT_EQ(skipped, 1);
  EXPECT_EQ(drawn, 2);
  EXPECT_EQ(MjTailWallIndex(10, 8, 136, drawn, skipped), 6);
  EXPECT_EQ(skipped, 0);

  // Every result is a wall index: the last index skipped wraps to 0, and a
  // long run of tail draws wraps more than once.
  drawn = 0;
  EXPECT_EQ(MjTailWallIndex(1, 135, 136, drawn, skipped), 0);
  EXPECT_EQ(skipped, 1);
  // By the pattern above, drawn = 300 from start 3 lands on 3 - 302 = -299, and the wall size has
  // to be added three times to reach 109.
  for (int32_t d : {0, 1, 137, 300, 1001}) {
    drawn = d;
    int32_t index = MjTailWallIndex(3, -1, 136, drawn, skipped);
    EXPECT_GE(index, 0) << d;
    EXPECT_LT(index, 136) << d;
  }
  drawn = 0;
  EXPECT_EQ(MjTailWallIndex(10, -1, 0, drawn, skipped), -1);
}

TEST(MjTiles, RandomInRangeIsSeededOnce) {
  EXPECT_EQ(RandomInRange(3, 3), 3);
  SeedRandomInRange(1234);
  std::vector<int32_t> first, second;
  for (int i = 0; i < 20; ++i) first.push_back(RandomInRange(1, 6));
  SeedRandomInRange(1234);
  for (int i = 0; i < 20; ++i) second.push_back(RandomInRange(1, 6));
  EXPECT_EQ(first, second);
  // Successive calls are not one value repeated (the dice did when the
  // generator was reseeded from the time on every call).
  EXPECT_GT(std::set<int32_t>(first.begin(), first.end()).size(), 2u);
  for (int32_t v : first) {
    EXPECT_GE(v, 1);
    EXPECT_LE(v, 6);
  }
  for (int i = 0; i < 50; ++i) {
    int32_t v = RandomInRange(6, 1);
    EXPECT_GE(v, 1);
    EXPECT_LE(v, 6);
  }
  // This range has 2^32 values, a size that becomes 0 in 32 bits, and the difference of its ends
  // does not fit an int32_t.
  int32_t wide = RandomInRange(INT32_MIN, INT32_MAX);
  (void)wide;  // the whole range neither divides by zero nor overflows
}

// ---------------------------------------------------------------------------
// The randomised cross-check against the brute-force model.

struct Sample {
  std::vector<TileId> hand;  // kTileListSize entries, -1 padding
  TileId claim;
  mjoracle::Rules rules;
};

// All draws come from one generator, so with a given standard library the seed fixes the whole
// series of samples. Adding, dropping or reordering a draw changes the samples after it, and with
// them the hit counts that CrossCheck tests.
class RandomHands {
 public:
  explicit RandomHands(uint32_t seed) : rng_(seed) {}

  Sample Next(bool variantWord) {
    Sample s;
    s.hand.assign(kTileListSize, -1);
    std::vector<TileId> pool;
    // Mode 0 draws from all tiles, the other modes from a few faces. Mode 2 also adds the next
    // code up, so a base of code 4 brings in the 5s.
    int mode = Pick(0, 3);
    if (mode == 0) {
      for (TileId id = 0; id < kTileIdCount; ++id) pool.push_back(id);
    } else {
      // A few kinds only, so that runs, pairs and quads come up often.
      int kinds = Pick(2, 6);
      for (int k = 0; k < kinds; ++k) {
        // The same face can be picked twice, which puts its ids in the pool twice. A hand may
        // therefore hold more than four of one code, and both sides have to agree on that too.
        TileId base = Pick(0, 135);
        TileCode code = MjTileCodeOf(base);
        for (TileId id = 0; id < kTileIdCount; ++id)
          if (MjTileCodeOf(id) == code || (mode == 2 && MjTileCodeOf(id) == code + 1)) pool.push_back(id);
      }
    }
    std::shuffle(pool.begin(), pool.end(), rng_);
    int size = Pick(0, kTileListSize);
    for (int i = 0; i < size && i < static_cast<int>(pool.size()); ++i) {
      // A taken slot moves the search to the next one, so -1 gaps remain between tiles. At most
      // kTileListSize tiles are placed, which leaves a free slot for each and lets the loop end.
      int at = Pick(0, kTileListSize - 1);
      while (s.hand[at] != -1) at = (at + 1) % kTileListSize;
      s.hand[at] = pool[i];
    }
    if (Pick(0, 20) == 0) s.hand[Pick(0, kTileListSize - 1)] = Pick(0, 1) ? 200 : 152;
    int claimKind = Pick(0, 30);
    // Three of the 31 outcomes give an id of no tile. About half of the other claims are then
    // redrawn from the pool, so that they often match the hand.
    s.claim = claimKind == 0 ? 200 : claimKind == 1 ? -1 : claimKind == 2 ? 152 : Pick(0, 151);
    if (claimKind > 2 && !pool.empty() && Pick(0, 1)) s.claim = pool[Pick(0, static_cast<int>(pool.size()) - 1)];
    s.rules.wildA = Pick(0, 4) == 0 ? -1 : Pick(0, 135);
    s.rules.wildB = Pick(0, 2) == 0 ? -1 : Pick(0, 135);
    // A wild A drawn at random would seldom be the claimed face, and the refusal that 0x8 lifts
    // would then hardly be reached.
    if (Pick(0, 3) == 0 && s.claim >= 0 && s.claim < 136) s.rules.wildA = s.claim;  // a claimed wild tile
    if (variantWord) {
      s.rules.flags = kVariantRuleFlags;
    } else {
      const int32_t bits[] = {0x1, 0x4, 0x8, 0x20, 0x100, 0x2, 0x10, 0x40000};
      s.rules.flags = 0;
      for (int32_t b : bits)
        if (Pick(0, 2) == 0) s.rules.flags |= b;
    }
    return s;
  }

 private:
  // Uses the model's decoding, so that an error in MjTileCode cannot also shape the hands it is
  // tested on.
  static TileCode MjTileCodeOf(TileId id) {
    mjoracle::Face f = mjoracle::FaceOf(id);
    return f.suit * 10 + f.rank;
  }
  int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  std::mt19937 rng_;
};

// The real functions work from the counts or the list, the model from the raw ids, and the first
// difference ends the run with its hand printed. ASSERT returns from the function, so the return
// type has to stay void.
void CrossCheck(bool variantWord, uint32_t seed, int rounds) {
  RandomHands hands(seed);
  int chiHits = 0, pengHits = 0, gangHits = 0, quadHits = 0;
  for (int i = 0; i < rounds; ++i) {
    Sample s = hands.Next(variantWord);
    const mjoracle::Rules& r = s.rules;
    int32_t counts[kCodeCount] = {};
    MjCountByCode(s.hand.data(), kTileListSize, counts, r.flags);
    int32_t peng = MjCanPeng(counts, s.claim, r.wildA, r.wildB, r.flags);
    int32_t gang = MjCanGang(counts, s.claim, r.wildA, r.wildB, r.flags);
    int32_t chi = MjCanChi(counts, s.claim, r.wildA, r.wildB, r.flags);
    TileCode quad = 0;
    MjFindAnGang(counts, s.claim, r.wildA, r.wildB, r.flags, quad);
    TileId out[kTileListSize];
    MjChiOptions(s.hand.data(), kTileListSize, s.claim, r.wildA, r.wildB, r.flags, out);
    std::vector<TileId> listed;
    // The array is not initialised above, so this filter relies on MjChiOptions writing -1 to the
    // slots it does not use.
    for (TileId id : out)
      if (id >= 0) listed.push_back(id);

    std::vector<int> hand(s.hand.begin(), s.hand.end());
    auto describe = [&] {
      std::string t = "hand";
      for (TileId id : s.hand)
        if (id >= 0) t += " " + std::to_string(id);
      return t + " claim " + std::to_string(s.claim) + " wilds " + std::to_string(r.wildA) + "," +
             std::to_string(r.wildB) + " flags " + std::to_string(r.flags);
    };
    ASSERT_EQ(peng, mjoracle::Peng(hand, s.claim, r)) << describe();
    ASSERT_EQ(gang, mjoracle::Gang(hand, s.claim, r)) << describe();
    ASSERT_EQ(chi, mjoracle::Chi(hand, s.claim, r)) << describe();
    ASSERT_EQ(quad, mjoracle::AnGangCode(hand, r)) << describe();
    std::vector<int> expected = mjoracle::ChiOptions(hand, s.claim, r);
    ASSERT_EQ(listed, std::vector<TileId>(expected.begin(), expected.end())) << describe();
    chiHits += chi != 0;
    pengHits += peng != 0;
    gangHits += gang != 0;
    quadHits += quad != 0;
  }
  // The sample reaches every outcome often enough to mean something.
  EXPECT_GT(chiHits, rounds / 50);
  // With 60000 rounds the floors are 1200 for chi and peng and 300 for gangs and quads. A change
  // to RandomHands that starves one of them fails here.
  EXPECT_GT(pengHits, rounds / 50);
  EXPECT_GT(gangHits, rounds / 200);
  EXPECT_GT(quadHits, rounds / 200);
}

TEST(MjTilesCrossCheck, VariantWordAgainstTheModel) { CrossCheck(true, 20261227, 60000); }
TEST(MjTilesCrossCheck, RandomWordsAgainstTheModel) { CrossCheck(false, 4242, 60000); }

}  // namespace
