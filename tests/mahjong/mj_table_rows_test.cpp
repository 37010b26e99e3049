// The rows of the table view: melds laid from the row's end by the giver's
// seat (live and restored), the block limit, an added gang without its
// peng, and the own hand's sort and drawn-tile insertion with wild tiles
// kept last unless the table sorts them in place.
#include <gtest/gtest.h>

#include <vector>

#include "tests/mahjong/mj_table_fixture.h"

namespace {

using mjtest::TableFixture;

// Builds small known rows of tiles, runs one row operation of the table and compares places, ids
// and facings afterwards. A test first calls Deal, which starts the screen once and refills the
// rows, then adds what the case needs with Throw or Concealed and describes a claim with Body.
// View 3 is the own hand, with known ids, and the other views stand for hidden hands. Hand tiles
// count up from place 1, place 0 holds the drawn tile, and melds fill down from place 17. The
// value-parameterized classes below reuse these helpers for their tables of cases.
class MjRowsTest : public TableFixture {
 protected:
  // Thirteen tiles in use at places 1-13 of every row; the own row with ids.
  void Deal(std::vector<TileId> own = {}) {
    // Start runs once per test, but loops call Deal again for each case, so the flag keeps the
    // screen while the rows are rebuilt below.
    if (!started) Start(1024, 768);
    started = true;
    mjtest::EmptyTable(table);
    table.RoundFlow().BuildHandRows();
    for (int v = 0; v < 4; ++v)
      for (int i = 1; i <= 13; ++i) {
        MjTile* t = table.HandPlace(v, i);
        // A failed ASSERT leaves only this helper, not the calling test, which then goes on with a
        // partly dealt table.
        ASSERT_NE(t, nullptr);
        t->inUse = 1;
        // Place i takes own[i - 1]. With a list shorter than thirteen, the later places stay in
        // use but get no id here, so a test that needs a shorter hand must clear them itself.
        if (v == 3 && i - 1 < static_cast<int>(own.size())) {
          t->tileId = own[static_cast<size_t>(i - 1)];
          t->faceUp = 1;
        }
      }
  }
  // Puts a free pool tile straight into the thrown slot of the view, without running the discard
  // path. A live claim (last argument 0 in PlaceMeld) needs this tile.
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
  // The giver is a chair, not a view, so callers that think in views convert with ViewToChair.
  // Leaving out the last tile gives a peng or chi; a gang passes it.
  static MjMeldBody Body(int giverChair, TileId claimed, TileId a, TileId b, TileId c = kNoTile) {
    MjMeldBody m;
    m.giverChair = giverChair;
    m.claimed = claimed;
    m.own[0] = a;
    m.own[1] = b;
    m.own[2] = c;
    return m;
  }
  // Comparing this count before and after a call shows whether a refused meld or gang took tiles
  // from the pool.
  int FreeTiles() {
    int n = 0;
    for (int i = 0; i < kMjPoolSize; ++i)
      if (table.GetPoolTile(i) && table.GetPoolTile(i)->state == TILE_FREE) ++n;
    return n;
  }
  // Returns null when the pool is exhausted, as ASSERT macros cannot be used in a function that
  // returns a value; callers assert on the result.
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
    // An empty place yields -2, which no expected list here contains, so a gap in the hand fails
    // the comparison instead of dereferencing null.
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
  // Ids nine apart within a suit are the same kind, so 20 and 29 match the thrown 11, and the own
  // hand holds them at places 4 and 2. The other rows were dealt no ids, so the meld's ids must
  // come from the body.
  table.PlaceMeld(c.view, MJ_OPTION_PENG, Body(giver, 11, own ? 20 : 2, own ? 29 : 38), 0);
  EXPECT_EQ(table.ThrownPlace(c.giverView), nullptr);
  for (int place = 15; place <= 17; ++place) {
    MjTile* t = table.HandPlace(c.view, place);
    ASSERT_NE(t, nullptr) << place;
    const bool claimed = place == c.claimedPlace;
    // Views run round the table modulo 4, so the tiles not claimed face the opposite view: 1 for
    // the own row, 2 for view 0.
    EXPECT_EQ(t->facing, claimed ? c.giverView : (c.view + 2) % 4) << place;
    // The three tiles of the block share the offset of the turned one, counted from place 17: a
    // claimed tile at 15 gives 2 on each of them.
    EXPECT_EQ(t->turnedPlace, 17 - c.claimedPlace) << place;
    EXPECT_EQ(t->rowPlace, 17 - place);
    EXPECT_EQ(t->meldKind, MJ_OPTION_PENG);
    EXPECT_EQ(t->concealed, 0);
    EXPECT_EQ(t->faceUp, 1);
    if (claimed) {
      EXPECT_EQ(t->tileId, 11);
    }
  }
  // The hand keeps a tile to discard at the drawn-tile place.
  ASSERT_NE(table.HandPlace(c.view, 0), nullptr);
  // A live peng takes two of the thirteen hand tiles and the thrown one. Eleven remain, one of
  // them at place 0, so the last hand place is 10.
  EXPECT_EQ(table.TableRows().GetLastHandIndex(c.view), 10);
  if (own) {
    // 19 and 18 were dealt to places 5 and 6, behind both taken tiles, so they must still be
    // neighbours after the hand moves up.
    EXPECT_EQ(table.TableRows().FindTileInRow(3, 19), table.TableRows().FindTileInRow(3, 18) - 1) << "the hand closed up";
  }
}

// The expected place is 18 minus the steps from claimer to giver, modulo 4. Claimer 1 and giver 0
// are three steps apart, which gives 15; claimer 0 and giver 1 are one step apart, which gives 17.
INSTANTIATE_TEST_SUITE_P(Seats, MjMeldPlaceTest,
                         ::testing::Values(MeldCase{0, 1, 17}, MeldCase{0, 2, 16}, MeldCase{0, 3, 15},
                                           MeldCase{3, 0, 17}, MeldCase{3, 1, 16}, MeldCase{3, 2, 15},
                                           MeldCase{1, 0, 15}));

TEST_F(MjRowsTest, AFifthMeldFindsNoBlockAndLeavesTheRowUnchanged) {
  Deal();
  for (int m = 0; m < 4; ++m) table.PlaceMeld(2, MJ_OPTION_PENG, Body(1, 8 + m, 1, 2), 1);
  // A restored peng has no thrown tile to use and takes three from the hand: 13 - 4 * 3 leaves one
  // tile, at place 1.
  EXPECT_EQ(table.TableRows().GetLastHandIndex(2), 1);
  // Blocks start four places apart (17, 13, 9, 5). The place after a block's three tiles is left
  // open; in the first block that is 14, where a gang's fourth tile goes.
  const std::vector<int> blocks = {17, 16, 15, 13, 12, 11, 9, 8, 7, 5, 4, 3};
  for (int place : blocks) EXPECT_EQ(table.HandPlace(2, place)->meldKind, MJ_OPTION_PENG) << place;
  // Two more hand tiles make three for a fifth peng, which has no block.
  ASSERT_NE(Concealed(2, 0), nullptr);
  ASSERT_NE(Concealed(2, 2), nullptr);
  // Pointers are compared rather than ids, so a tile swapped for another with the same id would be
  // noticed.
  MjTile* before[3] = {table.HandPlace(2, 0), table.HandPlace(2, 1), table.HandPlace(2, 2)};
  const int free = FreeTiles();
  table.PlaceMeld(2, MJ_OPTION_PENG, Body(1, 70, 71, 72), 1);
  EXPECT_EQ(FreeTiles(), free);
  for (int place = 0; place <= 2; ++place) EXPECT_EQ(table.HandPlace(2, place), before[place]) << place;
  for (int place : blocks) EXPECT_EQ(table.HandPlace(2, place)->meldKind, MJ_OPTION_PENG) << place;
  // A gang without a block takes nothing either, and neither does a live
  // peng without its thrown tile.
  table.PlaceGang(2, Body(1, 60, 61, 62, 63), 1);
  EXPECT_EQ(FreeTiles(), free);
  for (int place = 0; place <= 2; ++place) EXPECT_EQ(table.HandPlace(2, place), before[place]) << place;
}

TEST_F(MjRowsTest, AnAddedGangWithoutItsPengChangesNothing) {
  Deal();
  table.PlaceMeld(1, MJ_OPTION_PENG, Body(0, 0, 9, 18), 1);
  const int free = FreeTiles();
  // Tile 1 is the kind next to 0, so the only peng in the row does not match, and the call must
  // neither fill place 14 nor take a free tile.
  table.TableRows().PlaceBuGang(1, Body(0, 1, 1, 1), 1);  // 2-dots: no such peng
  EXPECT_EQ(FreeTiles(), free);
  EXPECT_EQ(table.HandPlace(1, 14), nullptr);
  EXPECT_EQ(table.HandPlace(1, 17)->meldKind, MJ_OPTION_PENG);
  // 27 is the fourth of the ids 0, 9, 18 and 27. It goes to place 14, whose offset in the block is
  // 17 - 14 = 3, and the three peng tiles change their kind to gang with it.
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
    info.Start([&](MJ_START_DATA& d) { d.nAnGangShown = shown; });
    // A concealed gang has no giver, hence chair -1. The one known id, 80, must land on the fourth
    // tile at place 14 whether or not that tile is shown.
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
  info.Start([&](MJ_START_DATA& d) { d.nWildA = 78; });
  info.Start([&](MJ_START_DATA& d) { d.nWildInPlace = c.inPlace; });
  const int n = static_cast<int>(c.hand.size());
  // The range includes both ends and starts at 1, leaving the drawn-tile place out of the sort.
  table.SortHand(3, 1, n);
  EXPECT_EQ(OwnIds(1, n), c.sorted);
}

// 78 and 87 are nine apart and so both wild. Sorted in place, their code is higher than that of
// 100, which puts them first; 87 stays ahead of 78 in either mode because equal keys are not
// swapped.
INSTANTIATE_TEST_SUITE_P(Hands, MjSortTest,
                         ::testing::Values(SortCase{0, {87, 5, 78, 40, 100}, {100, 40, 5, 87, 78}},
                                           SortCase{1, {87, 5, 78, 40, 100}, {87, 78, 100, 40, 5}},
                                           SortCase{0, {5, 14, 23}, {5, 14, 23}},  // equal codes keep their order
                                           // a spectator's hidden hand: one key for every tile
                                           SortCase{0, std::vector<TileId>(13, kHiddenTile), std::vector<TileId>(13, kHiddenTile)}));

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
    // The hand is dealt in the order its mode expects, with the wild 87 first when sorted in place
    // and last otherwise, so the insertion of the drawn tile is the one change under test.
    Deal(c.inPlace ? std::vector<TileId>{87, 100, 5} : std::vector<TileId>{100, 5, 87});
    info.Start([&](MJ_START_DATA& d) { d.nWildA = 78; });
    info.Start([&](MJ_START_DATA& d) { d.nWildInPlace = c.inPlace; });
    for (int i = 4; i <= 13; ++i) table.HandPlace(3, i) = nullptr;  // a hand of three
    MjTile* drawn = table.FindFreeTile();
    ASSERT_NE(drawn, nullptr);
    drawn->ResetState();
    drawn->tileId = c.drawn;
    drawn->inUse = drawn->concealed = 1;
    drawn->state = TILE_ROW;
    table.HandPlace(3, 0) = drawn;
    // Nothing has been taken here; the call moves the tile from place 0 into the hand. 40 stops
    // between 100 and 5, and the later tiles move up one place.
    table.ShiftRowAfterTake(3);
    EXPECT_EQ(table.HandPlace(3, 0), nullptr);
    EXPECT_EQ(OwnIds(1, 4), c.expected);
  }
}

}  // namespace

// Another player's hand that holds fewer than three tiles gives no peng,
// and nothing moves.
TEST_F(MjRowsTest, AHiddenHandOfTwoTilesGivesNoMeldAndKeepsItsRow) {
  Deal();
  // Two tiles remain, at places 1 and 2. A live peng would use both and leave none to discard.
  for (int i = 3; i <= 13; ++i) table.HandPlace(0, i) = nullptr;
  Throw(1, 11);
  const MjTile* before[3] = {table.HandPlace(0, 0), table.HandPlace(0, 1), table.HandPlace(0, 2)};
  table.PlaceMeld(0, MJ_OPTION_PENG, Body(table.ViewToChair(1), 11, 2, 38), 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(table.HandPlace(0, i), before[i]) << i;
  EXPECT_NE(table.ThrownPlace(1), nullptr) << "the thrown tile stays";
  EXPECT_EQ(table.HandPlace(0, 17), nullptr);
}

TEST_F(MjRowsTest, TheOwnChiLaysTheClaimedTileFirstFacingTheNextSeat) {
  Deal({30, 29, 28, 20, 19, 18, 10, 9, 8, 7, 6, 5, 4});
  Throw(0, 2);
  // The claimed tile leads and the own tiles follow in the order of the body: 10 at place 16, then
  // 20 at 15.
  table.PlaceMeld(3, MJ_OPTION_CHI, Body(table.ViewToChair(0), 2, 10, 20), 0);
  EXPECT_EQ(table.HandPlace(3, 17)->tileId, 2);
  EXPECT_EQ(table.HandPlace(3, 17)->facing, 0);
  EXPECT_EQ(table.HandPlace(3, 16)->tileId, 10);
  EXPECT_EQ(table.HandPlace(3, 15)->tileId, 20);
  for (int place = 15; place <= 17; ++place) EXPECT_EQ(table.HandPlace(3, place)->meldKind, MJ_OPTION_CHI);
  // 10 was dealt to place 7, so finding it at 16 shows that it moved from the hand into the meld.
  EXPECT_EQ(table.TableRows().FindTileInRow(3, 10), 16);
}

TEST_F(MjRowsTest, AWinnersRevealShowsTheWinningTileFirstAndTheHandSorted) {
  Deal();
  const TileId list[kTileListSize] = {5, 100, 40, 63, 0, -1};
  TileId full[kTileListSize];
  // The initializer fills the rest of the list with 0, which is a valid tile id. Copying the five
  // real entries into a cleared list keeps those zeros from counting as tiles.
  MjTableRows::ClearTileList(full);
  for (int k = 0; k < 5; ++k) full[k] = list[k];
  ASSERT_NE(Concealed(1, 0), nullptr);
  // The 5 counts the winning tile too: 63 goes to place 0 and the other four are sorted from place
  // 1.
  EXPECT_EQ(table.TableRows().RevealHandWithTile(1, 63, full), 5);
  EXPECT_EQ(table.HandPlace(1, 0)->tileId, 63);
  std::vector<TileId> rest;
  for (int i = 1; i <= 4; ++i) rest.push_back(table.HandPlace(1, i)->tileId);
  EXPECT_EQ(rest, (std::vector<TileId>{100, 40, 5, 0}));
  for (int i = 0; i <= 4; ++i) {
    EXPECT_EQ(table.HandPlace(1, i)->state, TILE_SINGLE) << i;
    EXPECT_EQ(table.HandPlace(1, i)->faceUp, 1) << i;
    EXPECT_EQ(table.HandPlace(1, i)->facing, 3) << i;
  }
  // The same list again gives five tiles, so the first reveal must not have consumed it. Without a
  // winning tile named, the sorted hand starts at place 1 with 100, and ShowWinningTile then fills
  // place 0.
  EXPECT_EQ(table.TableRows().RevealHand(2, full), 5);
  EXPECT_EQ(table.HandPlace(2, 1)->tileId, 100);
  MjTile* win = table.TableRows().ShowWinningTile(2, 77);
  ASSERT_NE(win, nullptr);
  EXPECT_EQ(table.HandPlace(2, 0), win);
  EXPECT_EQ(win->state, TILE_SINGLE);
}

TEST_F(MjRowsTest, TileListsAndSameTiles) {
  Deal({0, 9, 50, 18});
  TileId list[kTileListSize];
  MjTableRows::ClearTileList(list);
  EXPECT_EQ(MjTableRows::CountTileList(list), 0);
  // The entries are spread out on purpose: counting must not stop at the first gap, and removing 7
  // must clear both copies and leave only the 8.
  list[3] = 7;
  list[9] = 7;
  list[10] = 8;
  MjTableRows::RemoveTileFromList(list, 7);
  EXPECT_EQ(MjTableRows::CountTileList(list), 1);
  TileId same[kTileListSize];
  MjTableRows::ClearTileList(same);
  same[0] = 99;  // appended after what the list holds
  // The tile asked for, 0, is not listed itself; its copies 9 and 18 follow the 99, and 50 is of
  // another suit.
  EXPECT_EQ(table.TableRows().FindSameTilesInRow(0, same), 3);
  EXPECT_EQ(same[1], 9);
  EXPECT_EQ(same[2], 18);
  // A peng of 1-dots is offered on 27 from the hand's two copies.
  TileId hand[kTileListSize], out[kTileListSize];
  MjTableRows::ClearTileList(hand);
  hand[0] = 0;
  hand[1] = 9;
  hand[2] = 50;
  EXPECT_EQ(table.TableRows().FindPengOptions(hand, 27, out), 1);
  // A gang on a thrown tile needs three copies in the hand, and this hand has only 0 and 9.
  EXPECT_EQ(table.TableRows().FindGangOptions(hand, 27, out), 0);
  EXPECT_EQ(table.TableRows().GetTileCode(140), 45);
  EXPECT_EQ(table.TableRows().GetTileCode(151), 58);
}

TEST_F(MjRowsTest, ADrawnTileComesFromItsWallPlaceFaceUpOnlyWhenTheRowIsKnown) {
  Deal({30, 29});
  for (int i = 3; i <= 13; ++i) table.HandPlace(3, i) = nullptr;
  // The drawn-tile places must be empty first, since a draw is refused while place 0 is occupied.
  table.HandPlace(3, 0) = table.HandPlace(0, 0) = nullptr;
  const int wallIndex = 20, next = 21;
  for (int w : {wallIndex, next}) {
    table.WallPlace(w) = table.FindFreeTile();
    table.WallPlace(w)->ResetState();
    table.WallPlace(w)->state = TILE_WALL;
  }
  MjTile* t = table.PlaceDrawnTile(3, wallIndex, 77);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(table.WallPlace(wallIndex), nullptr);
  EXPECT_EQ(table.HandPlace(3, 0), t);
  EXPECT_EQ(t->tileId, 77);
  EXPECT_EQ(t->faceUp, 1);
  EXPECT_EQ(table.PlaceDrawnTile(3, wallIndex, 78), nullptr) << "an empty wall place";
  EXPECT_EQ(table.PlaceDrawnTile(3, next, 78), nullptr) << "the row holds a drawn tile already";
  // The refused draw must leave its wall tile where it was; the next draw, for view 0, uses it.
  EXPECT_NE(table.WallPlace(next), nullptr);
  MjTile* hidden = table.PlaceDrawnTile(0, next, 78);
  ASSERT_NE(hidden, nullptr);
  // The id 78 was passed in, but a hidden row must not reveal it, so the tile carries the hidden
  // id instead.
  EXPECT_EQ(hidden->tileId, kHiddenTile);
  EXPECT_EQ(table.PlaceDrawnTile(0, -1, 78), nullptr);
  EXPECT_EQ(table.PlaceDrawnTile(0, kMjWallPlaces, 78), nullptr);
}

// Draws and discards at random: from place 1 the codes never rise (wild
// tiles, kept last, aside) and every tile stays in exactly one place.
TEST_F(MjRowsTest, RandomDrawsAndDiscardsKeepTheHandOrderedAndWhole) {
  for (int wildInPlace : {0, 1}) {
    SCOPED_TRACE(wildInPlace);
    Deal();
    info.Start([&](MJ_START_DATA& d) { d.nWildA = 78; });
    info.Start([&](MJ_START_DATA& d) { d.nWildInPlace = wildInPlace; });
    // A fixed seed for each mode, 7 or 8, makes a failing step repeatable.
    SeedRandomInRange(7 + wildInPlace);
    std::vector<TileId> ids;
    // Ids may repeat, both here and in later draws, so the check for lost or doubled tiles below
    // counts pool tiles by pointer.
    for (int i = 1; i <= 13; ++i) ids.push_back(RandomInRange(0, 135));
    for (int i = 1; i <= 13; ++i) table.HandPlace(3, i)->tileId = ids[static_cast<size_t>(i - 1)];
    table.SortHand(3, 1, 13);
    for (int step = 0; step < 300; ++step) {
      int wall = RandomInRange(0, kMjWallPlaces - 1);
      // Walks on from the random place, wrapping at the end, to the next wall tile. If a full
      // round finds none, a fresh tile is laid so that the draw cannot fail for lack of a wall.
      for (int k = 0; k < kMjWallPlaces && !table.WallPlace(wall); ++k) wall = (wall + 1) % kMjWallPlaces;
      if (!table.WallPlace(wall)) {
        table.WallPlace(wall) = table.FindFreeTile();
        table.WallPlace(wall)->ResetState();
        table.WallPlace(wall)->state = TILE_WALL;
      }
      ASSERT_NE(table.PlaceDrawnTile(3, wall, RandomInRange(0, 135)), nullptr);
      // The discard: a random hand tile, or the drawn tile itself.
      const int place = RandomInRange(0, 13);
      MjTile* out = table.TakeTileFromRow(3, table.HandPlace(3, place)->tileId);
      ASSERT_NE(out, nullptr);
      table.ShiftRowAfterTake(3);
      // Reset so the tile can be used again; 300 draws outnumber the tiles in the pool.
      out->ResetState();
      int shown = 0;
      // Starts above the tile codes so that the first plain tile passes the comparison.
      int32_t previous = 1000;
      bool wildSeen = false;
      for (int i = 0; i <= kMjLastRowPlace; ++i) {
        const MjTile* t = table.HandPlace(3, i);
        if (i == 0) {
          ASSERT_EQ(t, nullptr) << "step " << step;
          continue;
        }
        if (!t) continue;
        ++shown;
        // Wild tiles skip the code comparison in both modes and leave the previous code untouched,
        // so the plain tiles around them are still compared with each other.
        if (table.IsWildTile(t->tileId)) {
          wildSeen = true;
          continue;
        }
        if (!wildInPlace) {
          ASSERT_FALSE(wildSeen) << "a wild tile before a plain one, step " << step;
        }
        const int32_t code = table.TableRows().GetTileCode(t->tileId);
        ASSERT_LE(code, previous) << "step " << step << " place " << i;
        previous = code;
      }
      // Thirteen tiles, one drawn and one discarded: any other count means the shift lost or
      // doubled a tile.
      ASSERT_EQ(shown, 13) << "step " << step;
      for (int a = 0; a < kMjPoolSize; ++a) {
        const MjTile* t = table.GetPoolTile(a);
        int places = 0;
        for (int i = 0; i < kMjRowPlaces; ++i) places += table.HandPlace(3, i) == t ? 1 : 0;
        ASSERT_LE(places, 1);
      }
    }
  }
}

TEST_F(MjRowsTest, VoiceNamesFollowTheSeatsGenderAndAreBounded) {
  Deal();
  // Records are indexed by chair, so the view is converted first. View 3 keeps its default record
  // and gets the male prefix.
  table.records[table.ViewToChair(0)].value68 = 1;
  EXPECT_EQ(table.TableRows().VoiceFileName(0, "peng1"), "female_peng1.wav");
  EXPECT_EQ(table.TableRows().VoiceFileName(3, "11"), "male_11.wav");
  // A name that is too long gives an empty result rather than a shortened file name.
  EXPECT_EQ(table.TableRows().VoiceFileName(3, std::string(300, 'a')), "");
}
