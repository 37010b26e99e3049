// The game's tile arithmetic: the wild marks of every face image, the image
// of a set-aside flower and of a face lying outside the four views, and the
// flower rows' places.
#include "game/game_tile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs tables of cases through three calls: the mark names for a face image, the image chosen for
// a placed tile, and the point and depth of a flower in its row. Screen and Tile fill in the few
// fields that the cases vary, and one loop per table makes the call and labels a failure with its
// case. The flower places are worked out from the same metrics the call receives, so they follow
// those numbers instead of fixed pixels.
MjTileScreen Screen(int32_t sw, int32_t sh, MjRect view) {
  MjTileScreen s;
  s.screenWidth = sw;
  s.screenHeight = sh;
  s.mainView = view;
  return s;
}

MjTilePlacement Tile(int32_t state, int32_t view, TileId id, int32_t faceUp = 1) {
  MjTilePlacement t;
  t.state = state;
  t.view = view;
  t.tileId = id;
  t.faceUp = faceUp;
  t.inUse = 1;
  return t;
}

TEST(GameTileMarks, EveryFaceImageHasItsCornerAndJokerMark) {
  struct Case {
    const char* face;
    const char* corner;  // "" when the image has no marks
    const char* mark;
  } cases[] = {
      {"1366_largecard", "1366_largecard_corner", "1366_largecard_joker_y"},
      {"800_largecard", "800_largecard_corner", "800_largecard_joker_y"},
      {"800_middle0", "800_middle0_corner", "800_middle_joker_x"},
      {"1366_middle1", "1366_middle1_corner", "1366_middle_joker_y"},
      {"1600_middle2", "1600_middle2_corner", "1600_middle_joker_x"},
      {"1600_middle3", "1600_middle3_corner", "1600_middle_joker_y"},
      {"1366_side1", "", ""},  {"1366_back02", "", ""}, {"1366_deal13", "", ""},
      {"wa2_deal02", "", ""},  {"1366_middle4", "", ""}, {"", "", ""},
  };
  for (const Case& c : cases) {
    GameWildMarkNames names;
    // The expected result comes from the corner column: an empty string starts with its
    // terminator, so those rows expect false. The names must then be empty strings and not null,
    // because EXPECT_STREQ tells the two apart.
    EXPECT_EQ(GameWildMarksOf(c.face, names), *c.corner != 0) << c.face;
    EXPECT_STREQ(names.corner, c.corner) << c.face;
    EXPECT_STREQ(names.mark, c.mark) << c.face;
  }
}

TEST(GameTileImages, FlowersLieLikeDiscardsAndStrayFacesShowNothing) {
  const MjTileScreen s1366 = Screen(1366, 768, {1, 25, 1101, 764});
  const MjTileScreen s1600 = Screen(1600, 900, {1, 25, 1335, 896});
  MjTilePlacement meld = Tile(TILE_ROW, 1, 40);
  meld.meldKind = 1;
  // The view stays valid at 1, so only the facing of 7 can make this face a stray one.
  meld.facing = 7;
  struct Case {
    const char* what;
    MjTilePlacement tile;
    const MjTileScreen* screen;
    // True in every row, even where the name is empty: a stray face must report a change to no
    // image.
    bool change;
    const char* name;
    // Flowers advance one frame per id: 136 gives 34 and 143 gives 41.
    int32_t frame;
  } cases[] = {
      {"own flower", Tile(TILE_FLOWER, 3, 136), &s1366, true, "800_middle3", 34},
      {"left flower, wide screen", Tile(TILE_FLOWER, 0, 143), &s1600, true, "1366_middle0", 41},
      {"the same as a discard", Tile(TILE_DISCARD, 0, 143), &s1600, true, "1366_middle0", 41},
      {"meld face turned outside 0-3", meld, &s1366, true, "", 0},
      {"wall face of no view", Tile(TILE_WALL, 5, 40), &s1366, true, "", 0},
      {"wall back of no view", Tile(TILE_WALL, 5, 40, 0), &s1366, true, "wa2_deal13", 0},
      {"revealed face of no view", Tile(TILE_SINGLE, -1, 40), &s1366, true, "", 0},
      {"own hand face", Tile(TILE_ROW, 3, 0), &s1366, true, "1366_largecard", 0},
  };
  for (const Case& c : cases) {
    const MjTileImage img = GameChooseTileImage(c.tile, *c.screen);
    EXPECT_EQ(img.change, c.change) << c.what;
    EXPECT_STREQ(img.name, c.name) << c.what;
    EXPECT_EQ(img.frame, c.frame) << c.what;
  }
}

TEST(GameTileFlowers, EachViewsRowRunsFromItsOwnPlace) {
  MjTileLayoutEnv env;
  env.screen = Screen(1366, 768, {1, 25, 1101, 764});
  MjFillMetricsFor(env.metrics, 1366, 768, 1100, 739);
  // These repeat the view rectangle above: 1101 - 1 = 1100 wide and 764 - 25 = 739 high. Change
  // them together with it and the metrics call.
  const int32_t L = 1, T = 25, R = 1101, B = 764, vw = 1100, vh = 739;
  const int32_t th = env.metrics.OwnTileHeight, lift = env.metrics.OwnGangLift;
  const double w = 32, h = 44;
  struct Case {
    // For view 3, 1100 / 3 is an integer division giving 366, so place 0 starts at 1 + 366 - 112 =
    // 255 and place 2 at 319.
    int32_t view, place;
    MjPoint at;
    int32_t depth;  // 7: kept
  } cases[] = {
      {3, 0, {static_cast<int32_t>(L + vw / 3 - 3.5 * w), static_cast<int32_t>(B - th - 35 - h)}, 7},
      {3, 2, {static_cast<int32_t>(L + vw / 3 - 3.5 * w + 2 * w), static_cast<int32_t>(B - th - 35 - h)}, 7},
      {1, 1, {static_cast<int32_t>(R - vw / 3 + 1.5 * w - w + 80), static_cast<int32_t>(h + th + T - 8)}, 7},
      {0, 3, {static_cast<int32_t>(w + th + L + 17), static_cast<int32_t>((h - lift) * 3 + vh / 4 + T) - 35}, 1003},
      {2, 3,
       {static_cast<int32_t>(vw - th + L - 17 - w), static_cast<int32_t>(B - th - 70 - (h - lift) * 3) - 35},
       997},
      {4, 0, {0, 0}, 7},
  };
  for (const Case& c : cases) {
    MjTilePlacement t = Tile(TILE_FLOWER, c.view, 136);
    t.rowPlace = c.place;
    // Seeded with 7 so that an untouched depth shows. At place 3, view 0 expects 1003 and view 2
    // expects 997.
    int32_t depth = 7;
    EXPECT_EQ(GameFlowerPosition(t, w, h, env, depth), c.at) << c.view << "/" << c.place;
    EXPECT_EQ(depth, c.depth) << c.view << "/" << c.place;
  }
}

}  // namespace
