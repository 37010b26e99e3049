// The rows of the table view: melds laid from the row's end by the giver's
// seat (live and restored), the block limit, an added gang without its
// peng, and the own hand's sort and drawn-tile insertion with wild tiles
// kept last unless the table sorts them in place.
#include <gtest/gtest.h>

#include <vector>

#include "tests/mahjong/mj_table_fixture.h"

namespace {

using mjtest::TableFixture;

class MjRowsTest : public TableFixture {
 protected:
  // Thirteen tiles in use at places 1-13 of every row; the own row with ids.
  void Deal(std::vector<TileId> own = {}) {
    if (!started) Start(1024, 768);
    started = true;
    table.ResetTable();
    table.RoundFlow().BuildHandRows();
    for (int v = 0; v < 4; ++v)
      for (int i = 1; i <= 13; ++i) {
        MjTile* t = table.HandPlace(v, i);
        ASSERT_NE(t, nullptr);
        t->inUse = 1;
        if (v == 3 && i - 1 < static_cast<int>(own.size())) {
          t->tileId = own[static_cast<size_t>(i - 1)];
          t->faceUp = 1;
        }
      }
  }
  void Throw(int view, TileId id) {
    MjTile* t = table.FindFreeTile();
    ASSERT_NE(t, nullptr);
    t->ResetState();
    t->tileId = id;
    t->inUse = 1;
    t->state = TILE_THROWN;
    t->view = view;
    table.ThrownPlace(view) = t;
  }
  static MjMeldBody Body(int giverChair, TileId claimed, TileId a, TileId b, TileId c = kNoTile) {
    MjMeldBody m;
    m.giverChair = giverChair;
    m.claimed = claimed;
    m.own[0] = a;
    m.own[1] = b;
    m.own[2] = c;
    return m;
  }
  int FreeTiles() {
    int n = 0;
    for (int i = 0; i < kMjPoolSize; ++i)
      if (table.GetPoolTile(i) && table.GetPoolTile(i)->state == TILE_FREE) ++n;
    return n;
  }
  MjTile* Concealed(int view, int place) {
    MjTile* t = table.FindFreeTile();
    if (!t) return nullptr;
    t->ResetState();
    t->inUse = t->concealed = 1;
    t->state = TILE_ROW;
    t->view = view;
    t->rowPlace = place;
    table.HandPlace(view, place) = t;
    return t;
  }
  bool started = false;
  std::vector<TileId> OwnIds(int first, int last) {
    std::vector<TileId> ids;
    for (int i = first; i <= last; ++i) ids.push_back(table.HandPlace(3, i) ? table.HandPlace(3, i)->tileId : -2);
    return ids;
  }
};

// Where a claimed tile lies in the block: by the giver's seat as seen from
// the claimer, turned towards the giver; the own tiles turned upright.
struct MeldCase {
  int view;            // the claimer
  int giverView;
  int claimedPlace;    // 17, 16 or 15
};

class MjMeldPlaceTest : public MjRowsTest, public ::testing::WithParamInterface<MeldCase> {};

TEST_P(MjMeldPlaceTest, TheClaimedTileLiesTowardsTheGiver) {
  const MeldCase c = GetParam();
  Deal({30, 29, 28, 20, 19, 18, 10, 9, 8, 7, 6, 5, 4});
  Throw(c.giverView, 11);
  const int giver = table.ViewToChair(c.giverView);
  const bool own = c.view == 3;
  table.PlaceMeld(c.view, MJ_OPTION_PENG, Body(giver, 11, own ? 20 : 2, own ? 29 : 38), 0);
  EXPECT_EQ(table.ThrownPlace(c.giverView), nullptr);
  for (int place = 15; place <= 17; ++place) {
    MjTile* t = table.HandPlace(c.view, place);
    ASSERT_NE(t, nullptr) << place;
    const bool claimed = place == c.claimedPlace;
    EXPECT_EQ(t->facing, claimed ? c.giverView : (c.view + 2) % 4) << place;
    EXPECT_EQ(t->turnedPlace, 17 - c.claimedPlace) << place;
    EXPECT_EQ(t->rowPlace, 17 - place);
    EXPECT_EQ(t->meldKind, MJ_OPTION_PENG);
    EXPECT_EQ(t->concealed, 0);
    EXPECT_EQ(t->faceUp, 1);
    if (claimed) EXPECT_EQ(t->tileId, 11);
  }
  // The hand keeps a tile to discard at the drawn-tile place.
  ASSERT_NE(table.HandPlace(c.view, 0), nullptr);
  EXPECT_EQ(table.TableRows().GetLastHandIndex(c.view), 10);
  if (own) EXPECT_EQ(table.TableRows().FindTileInRow(3, 19), table.TableRows().FindTileInRow(3, 18) - 1) << "the hand closed up";
}

INSTANTIATE_TEST_SUITE_P(Seats, MjMeldPlaceTest,
                         ::testing::Values(MeldCase{0, 1, 17}, MeldCase{0, 2, 16}, MeldCase{0, 3, 15},
                                           MeldCase{3, 0, 17}, MeldCase{3, 1, 16}, MeldCase{3, 2, 15},
                                           MeldCase{1, 0, 15}));

TEST_F(MjRowsTest, AFifthMeldFindsNoBlockAndGivesItsTilesBack) {
  Deal();
  for (int m = 0; m < 4; ++m) table.PlaceMeld(2, MJ_OPTION_PENG, Body(1, 8 + m, 1, 2), 1);
  EXPECT_EQ(table.TableRows().GetLastHandIndex(2), 1);
  const std::vector<int> blocks = {17, 16, 15, 13, 12, 11, 9, 8, 7, 5, 4, 3};
  for (int place : blocks) EXPECT_EQ(table.HandPlace(2, place)->meldKind, MJ_OPTION_PENG) << place;
  // Two more hand tiles make three for a fifth peng, which has no block.
  ASSERT_NE(Concealed(2, 0), nullptr);
  ASSERT_NE(Concealed(2, 2), nullptr);
  int free = FreeTiles();
  table.PlaceMeld(2, MJ_OPTION_PENG, Body(1, 70, 71, 72), 1);
  EXPECT_EQ(FreeTiles(), free + 3);  // the hand tiles it took are back in the pool
  for (int place = 0; place <= 2; ++place) EXPECT_EQ(table.HandPlace(2, place), nullptr) << place;
  for (int place : blocks) EXPECT_EQ(table.HandPlace(2, place)->meldKind, MJ_OPTION_PENG) << place;
  // A gang without the tiles for it lays nothing either.
  ASSERT_NE(Concealed(2, 1), nullptr);
  free = FreeTiles();
  table.PlaceGang(2, Body(1, 60, 61, 62, 63), 1);
  EXPECT_EQ(FreeTiles(), free + 1);
}

TEST_F(MjRowsTest, AnAddedGangWithoutItsPengChangesNothing) {
  Deal();
  table.PlaceMeld(1, MJ_OPTION_PENG, Body(0, 0, 9, 18), 1);
  const int free = FreeTiles();
  table.TableRows().PlaceBuGang(1, Body(0, 1, 1, 1), 1);  // 2-dots: no such peng
  EXPECT_EQ(FreeTiles(), free);
  EXPECT_EQ(table.HandPlace(1, 14), nullptr);
  EXPECT_EQ(table.HandPlace(1, 17)->meldKind, MJ_OPTION_PENG);
  table.TableRows().PlaceBuGang(1, Body(0, 27, 0, 9, 18), 1);  // 1-dots: the peng becomes a gang
  ASSERT_NE(table.HandPlace(1, 14), nullptr);
  EXPECT_EQ(table.HandPlace(1, 14)->tileId, 27);
  EXPECT_EQ(table.HandPlace(1, 14)->rowPlace, 3);
  for (int place = 14; place <= 17; ++place) EXPECT_EQ(table.HandPlace(1, place)->meldKind, MJ_OPTION_GANG);
}

TEST_F(MjRowsTest, AnotherPlayersConcealedGangShowsItsFourthTileOnlyWhenTheTableSaysSo) {
  for (int shown : {0, 1}) {
    SCOPED_TRACE(shown);
    Deal();
    info.Put(offsetof(MJ_START_DATA, nAnGangShown), shown);
    table.TableRows().PlaceAnGang(0, Body(-1, 80, kHiddenTile, kHiddenTile, kHiddenTile), 1);
    for (int place = 15; place <= 17; ++place) EXPECT_EQ(table.HandPlace(0, place)->faceUp, 0);
    EXPECT_EQ(table.HandPlace(0, 14)->faceUp, shown);
    EXPECT_EQ(table.HandPlace(0, 14)->tileId, 80);
  }
}

// The own hand sorted from high codes to low; wild tiles (78 and its kind)
// last in their order, or by their code when the table sorts them in place.
struct SortCase {
  int inPlace;
  std::vector<TileId> hand, sorted;
};

class MjSortTest : public MjRowsTest, public ::testing::WithParamInterface<SortCase> {};

TEST_P(MjSortTest, KeepsWildTilesLastUnlessSortedInPlace) {
  const SortCase c = GetParam();
  Deal(c.hand);
  info.Put(offsetof(MJ_START_DATA, nWildA), 78);
  info.Put(offsetof(MJ_START_DATA, nWildInPlace), c.inPlace);
  const int n = static_cast<int>(c.hand.size());
  table.SortHand(3, 1, n);
  EXPECT_EQ(OwnIds(1, n), c.sorted);
}

INSTANTIATE_TEST_SUITE_P(Hands, MjSortTest,
                         ::testing::Values(SortCase{0, {87, 5, 78, 40, 100}, {100, 40, 5, 87, 78}},
                                           SortCase{1, {87, 5, 78, 40, 100}, {87, 78, 100, 40, 5}},
                                           SortCase{0, {5, 14, 23}, {5, 14, 23}}));  // equal codes keep their order

TEST_F(MjRowsTest, ADrawnTileJoinsTheHandInCodeOrderOrAtTheEndWhenWild) {
  struct Case {
    int inPlace;
    TileId drawn;
    std::vector<TileId> expected;
  } cases[] = {{0, 40, {100, 40, 5, 87}},
               {0, 78, {100, 5, 87, 78}},
               // sorted in place, the drawn wild tile passes the wild tiles and
               // the lower codes and goes first
               {1, 78, {78, 87, 100, 5}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drawn);
    Deal(c.inPlace ? std::vector<TileId>{87, 100, 5} : std::vector<TileId>{100, 5, 87});
    info.Put(offsetof(MJ_START_DATA, nWildA), 78);
    info.Put(offsetof(MJ_START_DATA, nWildInPlace), c.inPlace);
    for (int i = 4; i <= 13; ++i) table.HandPlace(3, i) = nullptr;  // a hand of three
    MjTile* drawn = table.FindFreeTile();
    ASSERT_NE(drawn, nullptr);
    drawn->ResetState();
    drawn->tileId = c.drawn;
    drawn->inUse = drawn->concealed = 1;
    drawn->state = TILE_ROW;
    table.HandPlace(3, 0) = drawn;
    table.ShiftRowAfterTake(3);
    EXPECT_EQ(table.HandPlace(3, 0), nullptr);
    EXPECT_EQ(OwnIds(1, 4), c.expected);
  }
}

}  // namespace
