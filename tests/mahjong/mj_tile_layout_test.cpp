/*
 * Checks the tile layout rules with numbers alone: a placement and a screen go in, and an image
 * choice or a point with a depth comes out. Screen and Tile build the inputs, With turns a row
 * tile into a meld tile, and Env adds the metrics that fit a screen. The position functions take
 * the tile size from the caller and, for rows and discards, hand the depth back through a
 * reference. Expected points are mostly written as sums of tile sizes, gaps and insets, so a
 * failing value hints at which part moved.
 */
#include "mahjong/mj_tile_layout.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The side panel counts as shown unless a test says otherwise; only the display scale test hides
// it, because at width 800 the panel decides between 0.75 and 1.0.
MjTileScreen Screen(int32_t sw, int32_t sh, MjRect view, bool sidePanel = true) {
  MjTileScreen s;
  s.screenWidth = sw;
  s.screenHeight = sh;
  s.mainView = view;
  s.sidePanelShown = sidePanel;
  return s;
}

// Screen and main view are separate inputs: the screen width selects the image set, while rows are
// centred in the view. Here the view is 1101 - 1 = 1100 wide, so its middle lies at 1 + 550 = 551,
// a number the expected points below build on.
const MjTileScreen k1366 = Screen(1366, 768, {1, 25, 1101, 764});
const MjTileScreen k1600 = Screen(1600, 900, {1, 25, 1335, 896});
const MjTileScreen k800 = Screen(800, 600, {1, 25, 799, 596});

// Tiles are face up by default, so a case that wants a back passes 0. Row place, row count, meld
// and hover fields keep their defaults until a test sets them.
MjTilePlacement Tile(int32_t state, int32_t view, TileId id = 0, int32_t faceUp = 1) {
  MjTilePlacement t;
  t.state = state;
  t.view = view;
  t.tileId = id;
  t.faceUp = faceUp;
  t.inUse = 1;
  return t;
}

TEST(MjTileLayout, FaceFramesOfEverySuit) {
  struct Case {
    TileId id;
    int32_t frame;
  };
  // 1 wan, 9 wan (copy 1), 1 tiao, 9 bing, east, red dragon, the 8 flowers.
  const Case cases[] = {{0, 0},    {17, 8},   {36, 9},   {107, 26}, {108, 27},
                        {114, 33}, {136, 34}, {143, 41}, {200, 0},  {-1, 0}};
  // A suit spans 36 ids in runs of nine, so the copy drops out: 17 % 9 gives frame 8, and 107 = 72
  // + 35 gives 18 + 8 = 26. Ids without a face also give frame 0, the frame of 1 wan, so MjHasFace
  // must be asked to tell them apart.
  for (const Case& c : cases) EXPECT_EQ(MjFaceFrameOfTile(c.id), c.frame) << c.id;
  EXPECT_TRUE(MjHasFace(143));
  EXPECT_FALSE(MjHasFace(144));
  EXPECT_FALSE(MjHasFace(kHiddenTile));
}

struct ImageCase {
  const char* what;
  MjTilePlacement tile;
  const MjTileScreen* screen;
  const char* name;  // "" when the image is kept
  int32_t frame;
};

// Works on a copy, so the tile passed in stays as it was. Meld kinds 1 to 3 move a TILE_ROW tile
// from the hand images to the meld images, where the facing helps choose the picture.
MjTilePlacement With(MjTilePlacement t, int32_t meldKind, int32_t facing = 0) {
  t.meldKind = meldKind;
  t.facing = facing;
  return t;
}

TEST(MjTileLayout, ImageForEveryPlaceStateAndFacing) {
  MjTilePlacement locked = Tile(TILE_ROW, 3, 9);
  locked.locked = 1;
  // Backs share one picture per axis, 02 for views 0 and 2 and 13 for views 1 and 3, while wall,
  // meld and discard faces have one per direction. The widths sit on both sides of the limits: a
  // discard still uses the 800 set at 1366 and moves to the 1366 set at 1600.
  const ImageCase cases[] = {
      {"wall back, side", Tile(TILE_WALL, 0, 5, 0), &k1366, "wa2_deal02", 0},
      {"wall back, top", Tile(TILE_WALL, 1, 5, 0), &k1366, "wa2_deal13", 0},
      {"wall back, short screen", Tile(TILE_WALL, 3, 5, 0), &k800, "wa1_deal13", 0},
      {"wall face below 1600", Tile(TILE_WALL, 2, 36), &k1366, "800_middle2", 9},
      {"wall face from 1600", Tile(TILE_WALL, 3, 36), &k1600, "1366_middle3", 9},
      {"own hand face", Tile(TILE_ROW, 3, 108), &k1366, "1366_largecard", 27},
      {"own hand hidden", Tile(TILE_ROW, 3, 200, 0), &k1366, "1366_largecard", 47},
      {"own hand small", Tile(TILE_ROW, 3, 1), &k800, "800_largecard", 1},
      {"other hand ignores faceUp", Tile(TILE_ROW, 1, 3, 1), &k1366, "1366_side1", 0},
      {"other hand small", Tile(TILE_ROW, 0, 3, 0), &k800, "800_side0", 0},
      {"meld own facing", With(Tile(TILE_ROW, 3, 40), 1, 1), &k1366, "1366_middle3", 13},
      {"meld turned", With(Tile(TILE_ROW, 3, 40), 1, 2), &k1366, "1366_middle0", 13},
      {"meld lying small", With(Tile(TILE_ROW, 0, 40), 3, 3), &k800, "800_middle1", 13},
      {"meld lying 1600", With(Tile(TILE_ROW, 1, 40), 2, 0), &k1600, "1600_middle2", 13},
      {"gang back side small", With(Tile(TILE_ROW, 2, 40, 0), 2), &k800, "1366_deal02", 0},
      {"gang back top", With(Tile(TILE_ROW, 1, 40, 0), 2), &k1366, "1366_back13", 0},
      {"gang back side 1600", With(Tile(TILE_ROW, 0, 40, 0), 2), &k1600, "1600_back02", 0},
      {"thrown face whatever faceUp", Tile(TILE_THROWN, 1, 140, 0), &k1366, "1366_largecard", 38},
      {"thrown hidden", Tile(TILE_THROWN, 1, 200), &k1366, "1366_largecard", 47},
      {"discard at 1366", Tile(TILE_DISCARD, 1, 20), &k1366, "800_middle1", 2},
      {"discard above 1366", Tile(TILE_DISCARD, 0, 20), &k1600, "1366_middle0", 2},
      {"discard hidden keeps", Tile(TILE_DISCARD, 0, 200), &k1366, "", 0},
      {"revealed row at 1366", Tile(TILE_SINGLE, 2, 20), &k1366, "1366_middle2", 2},
      {"revealed row small", Tile(TILE_SINGLE, 3, 20), &k800, "800_middle3", 2},
      {"revealed hidden keeps", Tile(TILE_SINGLE, 3, 144), &k1366, "", 0},
      {"free keeps", Tile(TILE_FREE, 3, 20), &k1366, "", 0},
      {"flower state keeps", Tile(TILE_FLOWER, 3, 20), &k1366, "", 0},
      {"locked own", locked, &k1366, "1366_largecard", 0},
  };
  for (const ImageCase& c : cases) {
    SCOPED_TRACE(c.what);
    const MjTileImage img = MjChooseTileImage(c.tile, *c.screen);
    EXPECT_EQ(img.change, c.name[0] != 0);
    EXPECT_STREQ(img.name, c.name);
    EXPECT_EQ(img.frame, c.frame);
    EXPECT_FALSE(img.badFacing);
  }
  // Locking dims the tile to 0.6 without changing its picture: id 9 still shows frame 9 % 9 = 0 of
  // the own hand image.
  EXPECT_DOUBLE_EQ(MjChooseTileImage(locked, k1366).alpha, 0.6);
}

// A face in the wall comes from a different image set than the backs beside it, so it names the
// back it must match: by height in the top wall, by width in a side wall. A back needs no scaling.
TEST(MjTileLayout, FaceUpWallTileIsScaledToTheWallImage) {
  MjTileImage img = MjChooseTileImage(Tile(TILE_WALL, 1, 0), k1366);
  EXPECT_EQ(img.scaleRef, MJ_SCALE_TO_HEIGHT);
  EXPECT_STREQ(img.refName, "wa2_deal13");
  img = MjChooseTileImage(Tile(TILE_WALL, 0, 0), k1600);
  EXPECT_EQ(img.scaleRef, MJ_SCALE_TO_WIDTH);
  EXPECT_STREQ(img.refName, "wa2_deal02");
  EXPECT_EQ(MjChooseTileImage(Tile(TILE_WALL, 0, 0, 0), k1600).scaleRef, MJ_SCALE_NONE);
}

// Only facings 0 to 3 select a picture. Any of these others must set badFacing and leave change
// false, so the result does not ask for a new image.
TEST(MjTileLayout, FacingOutsideTheFourIsReported) {
  for (int32_t facing : {-1, 4, 99}) {
    const MjTileImage img = MjChooseTileImage(With(Tile(TILE_ROW, 3, 40), 1, facing), k1366);
    EXPECT_TRUE(img.badFacing) << facing;
    EXPECT_FALSE(img.change) << facing;
  }
}

// Each limit is tested on both sides: 800 is the last width of the smallest scale and 1023 the
// last at 0.83. The vertical inset steps up at 601, 768 and 900.
TEST(MjTileLayout, DisplayScaleAndInsets) {
  EXPECT_DOUBLE_EQ(MjTileDisplayScale(Screen(800, 600, {}, true)), 0.75);
  EXPECT_DOUBLE_EQ(MjTileDisplayScale(Screen(801, 600, {}, true)), 0.83);
  EXPECT_DOUBLE_EQ(MjTileDisplayScale(Screen(1023, 600, {}, true)), 0.83);
  EXPECT_DOUBLE_EQ(MjTileDisplayScale(Screen(1024, 600, {}, true)), 1.0);
  EXPECT_DOUBLE_EQ(MjTileDisplayScale(Screen(800, 600, {}, false)), 1.0);
  EXPECT_EQ(MjRowInsetX(800), 15);
  EXPECT_EQ(MjRowInsetX(801), 30);
  const std::pair<int32_t, int32_t> insetsY[] = {{600, 0}, {601, 5}, {767, 5}, {768, 7}, {899, 7}, {900, 9}};
  for (auto [sh, inset] : insetsY) EXPECT_EQ(MjRowInsetY(sh), inset) << sh;
}

MjTileLayoutEnv Env(const MjTileScreen& s) {
  MjTileLayoutEnv env;
  env.screen = s;
  MjFillMetricsFor(env.metrics, s.screenWidth, s.screenHeight, s.mainView.Width(), s.mainView.Height(), 1.0);
  return env;
}

TEST(MjTileLayout, OwnHandRowHoverSelectAndDrawnPlace) {
  const MjTileLayoutEnv env = Env(k1366);  // L 1, W 1100, B 764, inset y 7
  const double w = 58, h = 86;
  MjTilePlacement t = Tile(TILE_ROW, 3);
  t.rowCount = 14;
  int32_t depth = 0;
  // Points are tile centres, hence the 43, half of the height 86; the result is 679. Across, the
  // row is 58 * 14 + 12 = 824 wide around 551, so place 0 is centred at 551 + 412 - 29 = 934 and
  // place 1 at 864.
  const int32_t baseY = static_cast<int32_t>((764 - 7 - 35) - 43.0);
  t.rowPlace = 0;
  const MjPoint p0 = MjRowPosition(t, w, h, env, depth);
  EXPECT_EQ(depth, 2800);
  EXPECT_EQ(p0.x, static_cast<int32_t>((58 * 14 + 12) * 0.5 + 1 + 550 - 29));
  EXPECT_EQ(p0.y, baseY);
  t.rowPlace = 1;
  const MjPoint p1 = MjRowPosition(t, w, h, env, depth);
  EXPECT_EQ(depth, 2799);
  EXPECT_EQ(p0.x - p1.x, 58 + 12);  // the drawn tile stands 12 apart at the right end

  struct Case {
    int32_t hovered, locked, selected, lift;
  };
  // Hovering lifts a tile by 10 only while it is unlocked, but a selected tile is lifted even when
  // locked. A lifted tile has the smaller y, here 669 instead of 679.
  const Case cases[] = {{1, 0, 0, 10}, {1, 1, 0, 0}, {0, 1, 1, 10}, {1, 1, 1, 10}, {0, 0, 0, 0}};
  for (const Case& c : cases) {
    t.hovered = c.hovered;
    t.locked = c.locked;
    t.selected = c.selected;
    EXPECT_EQ(MjRowPosition(t, w, h, env, depth).y, baseY - c.lift)
        << c.hovered << c.locked << c.selected;
  }
}

TEST(MjTileLayout, DrawnPlaceStandsApartInEveryRow) {
  const MjTileLayoutEnv env = Env(k1366);
  struct Case {
    int32_t view;
    double w, h;
    int32_t gapX, gapY;  // place 0 minus place 1
  };
  // Side tiles overlap, so a tile 60 high advances only 60 - 39 = 21; with the gap of 25, places 0
  // and 1 are 46 apart. The sign tells at which end place 0 stands.
  const Case cases[] = {
      {1, 36, 50, -(36 + 10), 0},        // top row: place 0 at the left end, 10 apart
      {0, 30, 60, 0, 60 - 39 + 25},      // left column: place 0 lowest, 25 apart
      {2, 30, 60, 0, -(60 - 39 + 25)},   // right column: place 0 highest
  };
  for (const Case& c : cases) {
    MjTilePlacement t = Tile(TILE_ROW, c.view, 200, 0);
    t.rowCount = 13;
    int32_t depth = 0;
    t.rowPlace = 0;
    const MjPoint a = MjRowPosition(t, c.w, c.h, env, depth);
    t.rowPlace = 1;
    const MjPoint b = MjRowPosition(t, c.w, c.h, env, depth);
    EXPECT_EQ(a.x - b.x, c.gapX) << c.view;
    EXPECT_EQ(a.y - b.y, c.gapY) << c.view;
  }
}

TEST(MjTileLayout, FourthGangTileOfTheOwnRowIsLifted) {
  const MjTileLayoutEnv env = Env(k1366);
  MjTilePlacement t = Tile(TILE_ROW, 3, 10);
  t.meldKind = 2;
  t.rowCount = 1;
  int32_t depth = 0;
  t.rowPlace = 1;
  const MjPoint second = MjRowPosition(t, 32, 44, env, depth);
  EXPECT_EQ(depth, 2799);
  // Place 3 does not extend the meld: it shares the x of place 1, is raised by OwnGangLift and
  // gets the greater depth, 2800 against 2799.
  t.rowPlace = 3;
  const MjPoint fourth = MjRowPosition(t, 32, 44, env, depth);
  EXPECT_EQ(depth, 2800);
  EXPECT_EQ(fourth.x, second.x);
  EXPECT_EQ(second.y - fourth.y, env.metrics.OwnGangLift);
  // Melds start where the left end of a full hand row would be: (1100 - 812 - 12) / 2 + 1 = 139,
  // the same as 551 - 412 above.
  const int32_t o = MjMeldRowStart(3, env);
  EXPECT_EQ(o, (1100 - 58 * 14 - 12) / 2 + 1);
  EXPECT_EQ(second.x, static_cast<int32_t>(o + 108 + 44 + 16.0));
  t.rowPlace = 5;  // outside a meld
  EXPECT_EQ(MjRowPosition(t, 32, 44, env, depth).x, 0);
}

TEST(MjTileLayout, DiscardRowsOfTheOwnArea) {
  const MjTileLayoutEnv env = Env(k1366);
  const MjRect area{300, 500, 560, 566};
  const double w = 26, h = 36;
  MjTilePlacement t = Tile(TILE_DISCARD, 3, 1);
  struct Case {
    int32_t place, depth, x, y;
  };
  // The area is 260 wide and a tile 26, so ten fit in a row and places 10 and 20 start again at x
  // 313. The depth grows by 100 per row and stays the same within it.
  const Case cases[] = {
      {0, 100, 313, 536},
      {9, 100, 313 + 9 * 26, 536},
      {10, 200, 313, 500 + 72 - 10},
      {20, 300, 313, 500 + 54},  // half a tile below the first row, above both
  };
  for (const Case& c : cases) {
    t.rowPlace = c.place;
    int32_t depth = 0;
    EXPECT_EQ(MjDiscardPosition(t, w, h, area, env, depth), (MjPoint{c.x, c.y})) << c.place;
    EXPECT_EQ(depth, c.depth) << c.place;
  }
  // An unknown view yields the point 0, 0 and must leave the caller's depth untouched, which is
  // why it starts at a recognisable 42.
  t.view = 7;
  int32_t depth = 42;
  EXPECT_EQ(MjDiscardPosition(t, w, h, area, env, depth), (MjPoint{0, 0}));
  EXPECT_EQ(depth, 42);
}

TEST(MjTileLayout, SideDiscardColumnsHoldFewerOnShortScreens) {
  MjTilePlacement t = Tile(TILE_DISCARD, 0, 1);
  const MjRect area{100, 100, 172, 310};
  int32_t depth = 0;
  // Place 8 is the ninth tile. At 1366 it still fits the first column, with depth 100 + 8; at 800
  // a column holds eight, so it opens the second one, a tile width further left, with depth 200.
  t.rowPlace = 8;
  EXPECT_EQ(MjDiscardPosition(t, 36, 26, area, Env(k1366), depth).x, 100 + 172 - 100 - 18);
  EXPECT_EQ(depth, 108);
  EXPECT_EQ(MjDiscardPosition(t, 36, 26, area, Env(k800), depth).x, 172 - 54);  // second column at K = 8
  EXPECT_EQ(depth, 200);
}

TEST(MjTileLayout, WallStacksUpperAndLower) {
  MjMetrics m;
  MjFillMetrics(m, MJ_CLASS_1366, MJ_HEIGHT_MIDDLE);
  const MjRect wall{100, 50, 400, 80};
  struct Case {
    int32_t view, place, x, y;
  };
  // Two places form a stack, so place / 2 counts stacks and an odd place lies 6 lower. Stacks are
  // 16 apart along the horizontal walls and 13 along the side walls: place 4 of view 3 is stack 2,
  // at 400 - 32 = 368. An unknown view falls back to the left and bottom edges, not to 0, 0.
  const Case cases[] = {
      {3, 0, 400, 80}, {3, 1, 400, 86}, {3, 4, 400 - 32, 80}, {1, 5, 132, 86},
      {2, 2, 100, 63}, {0, 2, 100, 67}, {9, 0, 100, 80},
  };
  for (const Case& c : cases) {
    MjTilePlacement t = Tile(TILE_WALL, c.view);
    t.rowPlace = c.place;
    EXPECT_EQ(MjWallPosition(t, wall, m), (MjPoint{c.x, c.y})) << c.view << " " << c.place;
  }
}

TEST(MjTileLayout, ThrownAndRevealedPositions) {
  const MjTileLayoutEnv env = Env(k1366);
  MjTilePlacement t = Tile(TILE_THROWN, 3, 1);
  // Thrown tiles are centred on the view at 551, whatever their width. The own one lands at y 557;
  // the top one works out at 160.33, which is cut to 160.
  EXPECT_EQ(MjThrownPosition(t, 58, 86, env), (MjPoint{551, 764 - 86 - 35 - 86}));
  t.view = 1;
  EXPECT_EQ(MjThrownPosition(t, 58, 86, env), (MjPoint{551, static_cast<int32_t>(86 * 2 / 3.0 + 25 + 43 + 35)}));
  t.view = -1;
  EXPECT_EQ(MjThrownPosition(t, 58, 86, env), (MjPoint{0, 0}));

  MjTilePlacement s = Tile(TILE_SINGLE, 1, 1);
  s.rowCount = 14;
  int32_t depth = 0;
  s.rowPlace = 0;
  const MjPoint a = MjSinglePosition(s, 32, 44, env, depth);
  s.rowPlace = 1;
  const MjPoint b = MjSinglePosition(s, 32, 44, env, depth);
  // In the revealed top row, places 0 and 1 are a tile width plus 8 apart, 40 in all, against a
  // gap of 10 in the hidden top row.
  EXPECT_EQ(b.x - a.x, 32 + 8);
  EXPECT_EQ(depth, 2401);
}

}  // namespace
