#pragma once
// The arithmetic of a tile sprite: which image it shows for its place, state
// and facing, and where its centre lies. Plain functions over the tile's
// placement fields, the screen and the table view's metrics; no allocation,
// no engine object (the tile sprite applies the results).
#include <cstdint>

#include "mahjong/mj_metrics.h"
#include "mahjong/mj_tiles.h"

// Placement states of a tile sprite.
enum MjTileState : int32_t {
  TILE_FREE = 0,
  TILE_WALL = 1,
  TILE_ROW = 2,
  TILE_FLOWER = 4,  // a played flower (the game's tiles)
  TILE_DISCARD = 5,
  TILE_THROWN = 6,
  TILE_SINGLE = 7,
};

// The depth of a thrown tile: over the discards.
constexpr int32_t kMjThrownDepth = 3000;

// Frames of the upright strip that are no face.
constexpr int32_t kTileBackFrame = 47;
constexpr int32_t kWildDrawFrame = 42;
// Faces are drawn for these ids only.
constexpr TileId kFaceIdCount = 144;

// The fields the table view writes before a tile places itself.
struct MjTilePlacement {
  TileId tileId = kHiddenTile;
  int32_t faceUp = 0;
  int32_t facing = 0;
  int32_t selected = 0;
  int32_t inUse = 0;
  int32_t locked = 0;
  int32_t turnedPlace = 0;
  int32_t meldKind = 0;
  int32_t view = -1;
  int32_t rowPlace = -1;
  int32_t rowCount = 0;
  int32_t hovered = 0;
  int32_t depth = 2400;
  int32_t state = TILE_FREE;
  int32_t concealed = 0;  // the tile belongs to the concealed hand
  int32_t wildMark = 0;   // a face-up wild tile carries the wild mark
};

// The screen as a tile sees it at one placement.
struct MjTileScreen {
  int32_t screenWidth = 1024;
  int32_t screenHeight = 768;
  MjRect mainView;       // the main view rectangle
  bool sidePanelShown = false;
};

enum MjTileScaleRef : int32_t {
  MJ_SCALE_NONE = 0,
  MJ_SCALE_TO_HEIGHT = 1,  // scale to the height of refName
  MJ_SCALE_TO_WIDTH = 2,   // scale to the width of refName
};

// What ChooseFaceImage applies to the body.
struct MjTileImage {
  bool change = false;     // false: the body keeps its image
  bool badFacing = false;  // a lying face asked for with a facing outside 0-3
  char name[24] = {};
  int32_t frame = 0;
  MjTileScaleRef scaleRef = MJ_SCALE_NONE;
  char refName[24] = {};
  double alpha = 1.0;
};

// Face frame of an id in the face strips (0 for an id of no suit).
int32_t MjFaceFrameOfTile(TileId id);
inline bool MjHasFace(TileId id) { return id >= 0 && id < kFaceIdCount; }
MjTileImage MjChooseTileImage(const MjTilePlacement& t, const MjTileScreen& s);
// 0.75 or 0.83 on narrow screens with the side panel shown, else 1.0.
double MjTileDisplayScale(const MjTileScreen& s);
int32_t MjRowInsetX(int32_t screenWidth);
int32_t MjRowInsetY(int32_t screenHeight);

// Everything the position operations read besides the tile's own fields.
struct MjTileLayoutEnv {
  MjTileScreen screen;
  MjMetrics metrics;     // already multiplied by the display scale
  int32_t handSize = 14;
};

// w and h are the body's size after the image was applied. Operations that
// set the depth write it into `depth`.
int32_t MjMeldRowStart(int32_t view, const MjTileLayoutEnv& env);
MjPoint MjWallPosition(const MjTilePlacement& t, const MjRect& wall, const MjMetrics& m);
MjPoint MjRowPosition(const MjTilePlacement& t, double w, double h, const MjTileLayoutEnv& env, int32_t& depth);
MjPoint MjThrownPosition(const MjTilePlacement& t, double w, double h, const MjTileLayoutEnv& env);
MjPoint MjDiscardPosition(const MjTilePlacement& t, double w, double h, const MjRect& area,
                          const MjTileLayoutEnv& env, int32_t& depth);
MjPoint MjSinglePosition(const MjTilePlacement& t, double w, double h, const MjTileLayoutEnv& env, int32_t& depth);
