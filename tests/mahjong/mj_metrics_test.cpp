/*
 * Checks how the mahjong table's sizes are chosen and laid out. Screen and main view pick a size
 * class, the screen height picks a height set, and the two together fill an MjMetrics. The rect
 * functions then turn those metrics, the stack counts and the tile sizes into places for the walls
 * and discards around a centre rect. The later tests follow that order, filling the metrics before
 * they ask for a rect, and the last one goes on to derive single tile boxes from the wall rects.
 */
#include "mahjong/mj_metrics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "mahjong/mj_tile_layout.h"

namespace {

TEST(MjMetrics, SizeClassFromScreenAndMainView) {
  struct Case {
    int32_t sw, vw, vh;
    MjSizeClass cls;
    const char *large, *lying;
  };
  // The rows sit on both sides of the limits. A screen 1365 wide still takes the 1024 class but
  // the 1366 lying prefix, so the two prefixes can differ. A 1366 screen whose main view is only
  // 600 high falls to the 800 class: a small view overrules a wide screen.
  const Case cases[] = {
      {800, 800, 575, MJ_CLASS_800, "800", "800"},         // 800x600
      {1024, 1000, 743, MJ_CLASS_1024, "1024", "1366"},    // 1024x768
      {1366, 1000, 743, MJ_CLASS_1366, "1366", "1366"},    // 1366x768
      {1365, 1000, 743, MJ_CLASS_1024, "1024", "1366"},
      {1600, 1200, 875, MJ_CLASS_1600, "1600", "1600"},    // 1600x900
      {1920, 1500, 1055, MJ_CLASS_1600, "1600", "1600"},   // 1920x1080
      {1280, 780, 700, MJ_CLASS_800, "800", "800"},        // main view narrower than 800
      {1366, 1000, 600, MJ_CLASS_800, "800", "800"},       // main view at most 600 high
      {1366, 1000, 601, MJ_CLASS_1366, "1366", "1366"},
      {1023, 1000, 743, MJ_CLASS_800, "800", "800"},
      {1599, 1000, 743, MJ_CLASS_1366, "1366", "1366"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sw << " " << c.vw << "x" << c.vh);
    EXPECT_EQ(MjSizeClassOf(c.sw, c.vw, c.vh), c.cls);
    EXPECT_STREQ(MjLargePrefix(c.sw, c.vw, c.vh), c.large);
    EXPECT_STREQ(MjLyingPrefix(c.sw, c.vw, c.vh), c.lying);
  }
}

TEST(MjMetrics, HeightSetsAndWallClasses) {
  struct Case {
    int32_t sh;
    MjHeightClass cls;
    int32_t wall, columnStep, discardOverlap;
  };
  // Each limit belongs to the lower class: 900 is still middle and 901 tall, 600 is still short
  // and 601 middle.
  const Case cases[] = {
      {1080, MJ_HEIGHT_TALL, 3, 14, 11}, {901, MJ_HEIGHT_TALL, 3, 14, 11},  {900, MJ_HEIGHT_MIDDLE, 2, 13, 10},
      {768, MJ_HEIGHT_MIDDLE, 2, 13, 10}, {601, MJ_HEIGHT_MIDDLE, 2, 13, 10}, {600, MJ_HEIGHT_SHORT, 1, 11, 10},
      {480, MJ_HEIGHT_SHORT, 1, 11, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sh);
    EXPECT_EQ(MjHeightClassOf(c.sh), c.cls);
    EXPECT_EQ(MjWallClassOf(c.sh), c.wall);
    MjMetrics m;
    // The width and the 1000x700 view stay fixed, so the size class is the same in each row and
    // only the screen height can change the two values read below.
    MjFillMetricsFor(m, 1366, c.sh, 1000, 700, 1.0);
    EXPECT_EQ(m.WallColumnStep, c.columnStep);
    EXPECT_EQ(m.DiscardRowOverlap, c.discardOverlap);
  }
}

TEST(MjMetrics, EveryClassColumnOfTheTables) {
  // One row per class: first, a middle and the last metric of the class
  // table, and the columns that differ most.
  struct Case {
    MjSizeClass cls;
    int32_t ownW, ownH, sideOverlap, topDepth, compactTurnedW, compactLift, leftMeldStep;
  };
  const Case cases[] = {
      {MJ_CLASS_800, 50, 72, 27, 29, 36, 10, 20},
      {MJ_CLASS_1024, 54, 78, 34, 36, 36, 10, 25},
      {MJ_CLASS_1366, 58, 86, 39, 43, 36, 10, 25},
      {MJ_CLASS_1600, 64, 94, 46, 49, 44, 12, 29},
  };
  for (const Case& c : cases) {
    MjMetrics m;
    MjFillMetrics(m, c.cls, MJ_HEIGHT_TALL);
    SCOPED_TRACE(c.cls);
    EXPECT_EQ(m.OwnTileWidth, c.ownW);
    EXPECT_EQ(m.OwnTileHeight, c.ownH);
    EXPECT_EQ(m.SideHandOverlap, c.sideOverlap);
    EXPECT_EQ(m.TopHandDepth, c.topDepth);
    EXPECT_EQ(m.CompactTurnedWidth, c.compactTurnedW);
    EXPECT_EQ(m.CompactLift, c.compactLift);
    EXPECT_EQ(m.LeftMeldStep, c.leftMeldStep);
  }
  MjMetrics tall, shortSet;
  MjFillMetrics(tall, MJ_CLASS_1024, MJ_HEIGHT_TALL);
  MjFillMetrics(shortSet, MJ_CLASS_1024, MJ_HEIGHT_SHORT);
  EXPECT_EQ(tall.LeftDiscardWidth, 44);
  EXPECT_EQ(tall.OwnDiscardStep, 35);
  EXPECT_EQ(shortSet.WallRowHeight, 17);
  EXPECT_EQ(shortSet.WallUpperOffset, 5);
  EXPECT_EQ(shortSet.TopDiscardStep, 28);
}

TEST(MjMetrics, ScaledCopyCutsTowardsZero) {
  MjMetrics m;
  MjFillMetrics(m, MJ_CLASS_1366, MJ_HEIGHT_MIDDLE, 0.83);
  EXPECT_EQ(m.OwnTileWidth, 48);   // 58 x 0.83 = 48.14
  EXPECT_EQ(m.OwnTileHeight, 71);  // 86 x 0.83 = 71.38
  EXPECT_EQ(m.WallRowStep, 13);    // 16 x 0.83 = 13.28
  // A second struct filled from the same arguments is compared as a whole, so a result that
  // depended on anything else could show up here, even in a field the lines above do not read.
  MjMetrics same;
  MjFillMetrics(same, MJ_CLASS_1366, MJ_HEIGHT_MIDDLE, 0.83);
  EXPECT_EQ(m, same);
}

TEST(MjMetrics, CentreRect) {
  // The rect starts at -1 so that a write by the refused call, which gets a view width of 0, would
  // be visible.
  MjRect r{-1, -1, -1, -1};
  EXPECT_FALSE(MjCentreRect(0, 700, 1366, false, 144, r));
  EXPECT_EQ(r, (MjRect{-1, -1, -1, -1}));

  // With the side panel shown, the 210x110 centre lies 25 right of and 37 above the view's middle
  // (500, 350), which gives 420, 258 to 630, 368.
  ASSERT_TRUE(MjCentreRect(1000, 700, 1366, true, 144, r));
  EXPECT_EQ(r, (MjRect{500 + 25 - 105, 350 - 55 - 37, 500 + 25 - 105 + 210, 350 - 55 - 37 + 110}));
  ASSERT_TRUE(MjCentreRect(1000, 700, 1366, false, 108, r));
  EXPECT_EQ(r.Width(), 160);
  // A narrow screen with the side panel shown draws the centre at 0.75.
  ASSERT_TRUE(MjCentreRect(600, 500, 800, true, 144, r));
  // Every part is scaled by 0.75 and then cut: 210 gives 157, 110 gives 82, the shift of 25 gives
  // 18 and that of 37 gives 27. The halves 78 and 41 come from the sizes already cut.
  EXPECT_EQ(r.Width(), 157);
  EXPECT_EQ(r.Height(), 82);
  EXPECT_EQ(r.left, 300 + 18 - 78);
  EXPECT_EQ(r.top, 250 - 41 - 27);
}

TEST(MjMetrics, WallAndDiscardRectsAroundTheCentre) {
  MjMetrics m;
  MjFillMetrics(m, MJ_CLASS_1366, MJ_HEIGHT_MIDDLE);  // cs 13, cw 23, rs 16, rh 18, u 6
  const MjRect c{400, 200, 610, 310};
  const MjWallTileSize tile{16, 24, 23, 19};
  // Rows of 18 stacks are 17 x 16 + 16 = 288 long and 24 + 6 thick; columns
  // 17 x 13 + 19 + 6 = 246 long and 23 thick; the wall of 288 + 23 + 2 by
  // 246 + 30 + 2 stands around the centre's middle (505, 255).
  const int32_t left = 505 - 313 / 2, top = 255 - 278 / 2, right = left + 313, bottom = top + 278;
  // The wall box is 349, 116 to 662, 394. The insets 11, 9, 8 and 12 are the halves of 23, 19, 16
  // and 24 cut to whole pixels, because wall positions are the middles of tiles, not their
  // corners. The left column thus becomes 360, 148 to 383, 379.
  EXPECT_EQ(MjWallRect(0, c, 18, 18, tile, m), (MjRect{left + 11, bottom - 246, left + 11 + 23, bottom - 9 - 6}));
  EXPECT_EQ(MjWallRect(1, c, 18, 18, tile, m), (MjRect{left + 8, top + 12 - 12 - 18, left + 288, top + 12}));
  EXPECT_EQ(MjWallRect(2, c, 18, 18, tile, m), (MjRect{right - 11, top + 9, right - 11 + 23, top + 246}));
  EXPECT_EQ(MjWallRect(3, c, 18, 18, tile, m), (MjRect{right - 288, bottom - 18 - 30, right - 8, bottom - 18}));
  // A view outside 0 to 3 gives an empty rect, here and for the discards below.
  EXPECT_EQ(MjWallRect(4, c, 18, 18, tile, m), MjRect{});

  const MjRect d{100, 100, 200, 300};
  EXPECT_EQ(MjDiscardRect(0, d, m), (MjRect{80 - 72, 135, 80, 135 + 10 + 200}));
  EXPECT_EQ(MjDiscardRect(1, d, m), (MjRect{185 - 260, 90 - 56 - 10, 185, 90}));
  EXPECT_EQ(MjDiscardRect(2, d, m), (MjRect{215, 270 - 200 - 10, 215 + 72, 270}));
  EXPECT_EQ(MjDiscardRect(3, d, m), (MjRect{115, 306, 115 + 260, 306 + 56 + 10}));
  EXPECT_EQ(MjDiscardRect(-1, d, m), MjRect{});
}

// The four sides' tiles as the tile sprites place them never cross, for
// every size class, height set and wall size: each side ends where the next
// one begins.
TEST(MjMetrics, TheWallsSidesMeetWithoutCrossing) {
  struct Box {
    int32_t left, top, right, bottom;
    // The comparisons are strict, so boxes that share an edge do not cross.
    bool Crosses(const Box& o) const { return left < o.right && o.left < right && top < o.bottom && o.top < bottom; }
  };
  struct Case {
    MjSizeClass cls;
    MjHeightClass height;
    MjWallTileSize tile;
    int32_t rows, columns;
  } cases[] = {
      {MJ_CLASS_800, MJ_HEIGHT_SHORT, {14, 22, 20, 16}, 18, 18},
      {MJ_CLASS_1024, MJ_HEIGHT_MIDDLE, {16, 24, 23, 19}, 18, 18},
      {MJ_CLASS_1366, MJ_HEIGHT_MIDDLE, {16, 24, 23, 19}, 19, 19},
      {MJ_CLASS_1600, MJ_HEIGHT_TALL, {20, 29, 26, 21}, 19, 18},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.cls << "/" << k.height);
    MjMetrics m;
    MjFillMetrics(m, k.cls, k.height);
    const MjRect c{400, 200, 610, 310};
    std::vector<Box> sides[4];
    for (int32_t view = 0; view < 4; ++view) {
      const bool row = view == 1 || view == 3;
      const int32_t w = row ? k.tile.rowWidth : k.tile.columnWidth, h = row ? k.tile.rowHeight : k.tile.columnHeight;
      const MjRect r = MjWallRect(view, c, k.rows, k.columns, k.tile, m);
      // A stack holds two tiles, so a side of 18 stacks has the places 0 to 35.
      for (int32_t i = 0; i < 2 * (row ? k.rows : k.columns); ++i) {
        MjTilePlacement t;
        t.view = view;
        t.rowPlace = i;
        const MjPoint p = MjWallPosition(t, r, m);
        // The position is the tile's middle. The right and bottom edges are counted from the left
        // and top ones, so an odd size keeps its full length: 23 runs from -11 to +12.
        sides[view].push_back({p.x - w / 2, p.y - h / 2, p.x - w / 2 + w, p.y - h / 2 + h});
      }
    }
    for (int32_t a = 0; a < 4; ++a)
      for (int32_t b = a + 1; b < 4; ++b)
        for (const Box& x : sides[a])
          for (const Box& y : sides[b]) ASSERT_FALSE(x.Crosses(y)) << "views " << a << " and " << b;
    // Each side ends within a few pixels of the next: the left column
    // under the top row, the right column beside it, the bottom row under
    // the right column and beside the left column.
    Box all[4];
    for (int32_t v = 0; v < 4; ++v) {
      // The union starts from a real tile, since an empty box would pull the left and top edges to
      // 0.
      all[v] = sides[v].front();
      for (const Box& b : sides[v])
        all[v] = {std::min(all[v].left, b.left), std::min(all[v].top, b.top), std::max(all[v].right, b.right),
                  std::max(all[v].bottom, b.bottom)};
    }
    for (int32_t gap : {all[0].top - all[1].bottom, all[2].left - all[1].right, all[3].top - all[2].bottom,
                        all[3].left - all[0].right}) {
      EXPECT_GE(gap, 0);
      EXPECT_LE(gap, 3);
    }
  }
}

}  // namespace
