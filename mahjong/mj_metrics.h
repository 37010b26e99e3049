#pragma once
// Sizes of the table for every screen size class: the metrics the tile
// sprites and the boards place themselves by, and the rectangles of the
// walls, the discard areas and the table centre.
//
// Everything here is plain arithmetic over fixed tables: no allocation, no
// engine object, so the tiles may recompute it at every placement.
#include <cstdint>

// A rectangle of view coordinates (left, top, right, bottom).
struct MjRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  bool operator==(const MjRect&) const = default;
};

struct MjPoint {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const MjPoint&) const = default;
};

// Screen size classes of the upright tile images.
enum MjSizeClass : int32_t {
  MJ_CLASS_800 = 800,
  MJ_CLASS_1024 = 1024,
  MJ_CLASS_1366 = 1366,
  MJ_CLASS_1600 = 1600,
};

// Sets of the height metrics: screen height above 900, above 600, else.
enum MjHeightClass : int32_t {
  MJ_HEIGHT_TALL = 0,
  MJ_HEIGHT_MIDDLE = 1,
  MJ_HEIGHT_SHORT = 2,
};

// The small class: a screen narrower than 1024, or a main view narrower than
// 800 or at most 600 high.
bool MjIsSmallScreen(int32_t screenWidth, int32_t viewWidth, int32_t viewHeight);
MjSizeClass MjSizeClassOf(int32_t screenWidth, int32_t viewWidth, int32_t viewHeight);
MjHeightClass MjHeightClassOf(int32_t screenHeight);
// Prefix of the upright images: "800", "1024", "1366" or "1600".
const char* MjLargePrefix(int32_t screenWidth, int32_t viewWidth, int32_t viewHeight);
// Prefix of the lying images: "800", "1366" or "1600".
const char* MjLyingPrefix(int32_t screenWidth, int32_t viewWidth, int32_t viewHeight);
// Wall image class 1-3 ("wa1" to "wa3") by screen height.
int32_t MjWallClassOf(int32_t screenHeight);

// The metrics that follow the size class, in table order.
#define MJ_CLASS_METRICS(X)   \
  X(OwnTileWidth)             \
  X(OwnTileHeight)            \
  X(LeftMeldStep)             \
  X(TopMeldTurnedWidth)       \
  X(LeftGangLift)             \
  X(TopMeldWidth)             \
  X(TopGangLift)              \
  X(RightMeldStep)            \
  X(OwnMeldTurnedWidth)       \
  X(RightGangLift)            \
  X(OwnMeldWidth)             \
  X(SideMeldTurnedLength)     \
  X(OwnGangLift)              \
  X(SideHandOverlap)          \
  X(LeftHandStep)             \
  X(TopHandStep)              \
  X(TopHandDepth)             \
  X(RightHandOverlap)         \
  X(RightHandStep)            \
  X(TopMeldTurnedLength)      \
  X(CompactTurnedWidth)       \
  X(CompactWidth)             \
  X(CompactTurnedLength)      \
  X(CompactLift)

// The metrics that follow the screen height, in table order.
#define MJ_HEIGHT_METRICS(X) \
  X(WallColumnStep)          \
  X(WallColumnWidth)         \
  X(WallRowStep)             \
  X(WallRowHeight)           \
  X(WallUpperOffset)         \
  X(LeftDiscardStep)         \
  X(LeftDiscardWidth)        \
  X(LeftDiscardLift)         \
  X(TopDiscardWidth)         \
  X(TopDiscardStep)          \
  X(TopDiscardLift)          \
  X(RightDiscardStep)        \
  X(RightDiscardWidth)       \
  X(OwnDiscardWidth)         \
  X(OwnDiscardStep)          \
  X(DiscardRowOverlap)

struct MjMetrics {
#define MJ_METRIC_FIELD(name) int32_t name = 0;
  MJ_CLASS_METRICS(MJ_METRIC_FIELD)
  MJ_HEIGHT_METRICS(MJ_METRIC_FIELD)
#undef MJ_METRIC_FIELD
  MjSizeClass sizeClass = MJ_CLASS_1024;
  MjHeightClass heightClass = MJ_HEIGHT_MIDDLE;
  bool operator==(const MjMetrics&) const = default;
};

// Copies the tables' values of the class and height set, each multiplied by
// scale and cut towards zero.
void MjFillMetrics(MjMetrics& out, MjSizeClass sizeClass, MjHeightClass heightClass, double scale = 1.0);
// The same from the screen and the main view.
void MjFillMetricsFor(MjMetrics& out, int32_t screenWidth, int32_t screenHeight, int32_t viewWidth,
                      int32_t viewHeight, double scale = 1.0);

// Table centre sizes for a scale (cut to integers); the centre is narrower
// with a 108-tile set.
int32_t MjCentreOffsetX(double scale);
int32_t MjCentreOffsetY(double scale);
int32_t MjCentreWidth(double scale, int32_t tileCount);
int32_t MjCentreHeight(double scale);

// The centre rectangle from the main view's size; false (out untouched) when
// the view is narrower than 1 pixel. The scale is 0.75 on a screen at most
// 800 wide with the side panel shown.
bool MjCentreRect(int32_t mainViewWidth, int32_t mainViewHeight, int32_t screenWidth, bool sidePanelShown,
                  int32_t tileCount, MjRect& out);
// The size of one wall tile as the skin draws it: of the top and bottom
// rows, and of the side columns.
struct MjWallTileSize {
  int32_t rowWidth = 0, rowHeight = 0;
  int32_t columnWidth = 0, columnHeight = 0;
};
// The wall rectangle of a view position. The four sides turn like a
// pinwheel around the centre's middle: the top row holds the top left
// corner, the right column the top right, the bottom row the bottom right
// and the left column the bottom left, and each side ends where the next
// begins, so no two sides cross. rowStacks and columnStacks are the most
// stacks a row (views 1, 3) or a column (views 0, 2) holds. The tiles stand
// at the rectangle as the tile sprites place them: the first stack of a row
// at its left (view 1) or right (view 3) end, centred on its bottom edge;
// the first stack of a column at its top (view 2) or bottom (view 0) edge,
// centred on its left edge.
MjRect MjWallRect(int32_t view, const MjRect& centre, int32_t rowStacks, int32_t columnStacks,
                  const MjWallTileSize& tile, const MjMetrics& m);
// The discard area of a view position from its wall rectangle.
MjRect MjDiscardRect(int32_t view, const MjRect& wall, const MjMetrics& m);
