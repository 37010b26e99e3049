/*
 * Turns screen and view sizes into tile metrics and into the rectangles of the table. The sizes
 * are first sorted into a size class and a height class, each of which picks a row of a constant
 * table, and MjFillMetrics copies both rows, scaled, into one MjMetrics. The wall and discard
 * functions compute from such a filled MjMetrics, so it has to be filled before they are called.
 * No state is kept between calls.
 */
#include "mahjong/mj_metrics.h"

namespace {

// The fields come from the same list as those of MjMetrics, and the rows below are filled by
// position. A metric added to the list needs a value at the same place in every row, or the later
// values shift to the wrong names.
struct ClassRow {
#define MJ_METRIC_FIELD(name) int32_t name;
  MJ_CLASS_METRICS(MJ_METRIC_FIELD)
#undef MJ_METRIC_FIELD
};

struct HeightRow {
#define MJ_METRIC_FIELD(name) int32_t name;
  MJ_HEIGHT_METRICS(MJ_METRIC_FIELD)
#undef MJ_METRIC_FIELD
};

// Columns: 800, 1024, 1366, 1600.
constexpr ClassRow kClassRows[4] = {
    {50, 72, 20, 36, 10, 26, 10, 20, 36, 10, 26, 28, 10, 27, 15, 26, 29, 27, 15, 28, 36, 26, 28, 10},
    {54, 78, 25, 44, 11, 32, 11, 25, 44, 11, 32, 35, 11, 34, 18, 32, 36, 34, 18, 35, 36, 26, 28, 10},
    {58, 86, 25, 44, 11, 32, 11, 25, 44, 11, 32, 35, 11, 39, 21, 36, 43, 39, 21, 35, 36, 26, 28, 10},
    {64, 94, 29, 50, 13, 36, 13, 29, 50, 13, 36, 41, 13, 46, 24, 42, 49, 46, 24, 41, 44, 32, 34, 12},
};

// Rows: above 900, above 600, 600 and below.
constexpr HeightRow kHeightRows[3] = {
    {14, 26, 20, 22, 7, 25, 44, 11, 32, 35, 11, 25, 44, 32, 35, 11},
    {13, 23, 16, 18, 6, 20, 36, 10, 26, 28, 10, 20, 36, 26, 28, 10},
    {11, 20, 14, 17, 5, 20, 36, 10, 26, 28, 10, 20, 36, 26, 28, 10},
};

// The enum values are widths, not indices, so they are mapped to rows here. An unknown value takes
// row 1, the 1024 set.
int ClassIndex(MjSizeClass c) {
  switch (c) {
    case MJ_CLASS_800:
      return 0;
    case MJ_CLASS_1366:
      return 2;
    case MJ_CLASS_1600:
      return 3;
    default:
      return 1;
  }
}

int32_t Scaled(int32_t v, double scale) { return static_cast<int32_t>(v * scale); }

}  // namespace

// The limits differ in kind: a view exactly 600 high is small, while a screen of exactly 1024 or a
// view of exactly 800 wide is not.
bool MjIsSmallScreen(int32_t screenWidth, int32_t viewWidth, int32_t viewHeight) {
  return screenWidth < 1024 || viewWidth < 800 || viewHeight <= 600;
}

MjSizeClass MjSizeClassOf(int32_t screenWidth, int32_t viewWidth, int32_t viewHeight) {
  // Tested first, so a small main view wins over a wide screen: a 1600 screen with a view 780 wide
  // is still class 800.
  if (MjIsSmallScreen(screenWidth, viewWidth, viewHeight)) return MJ_CLASS_800;
  if (screenWidth > 1599) return MJ_CLASS_1600;
  if (screenWidth > 1365) return MJ_CLASS_1366;
  return MJ_CLASS_1024;
}

MjHeightClass MjHeightClassOf(int32_t screenHeight) {
  if (screenHeight > 900) return MJ_HEIGHT_TALL;
  if (screenHeight > 600) return MJ_HEIGHT_MIDDLE;
  return MJ_HEIGHT_SHORT;
}

const char* MjLargePrefix(int32_t screenWidth, int32_t viewWidth, int32_t viewHeight) {
  switch (MjSizeClassOf(screenWidth, viewWidth, viewHeight)) {
    case MJ_CLASS_800:
      return "800";
    case MJ_CLASS_1366:
      return "1366";
    case MJ_CLASS_1600:
      return "1600";
    default:
      return "1024";
  }
}

const char* MjLyingPrefix(int32_t screenWidth, int32_t viewWidth, int32_t viewHeight) {
  if (MjIsSmallScreen(screenWidth, viewWidth, viewHeight)) return "800";
  // Screens from 1024 to 1599 share one set here, so class 1024 pairs "1024" upright images with
  // "1366" lying ones.
  return screenWidth < 1600 ? "1366" : "1600";
}

// Uses the limits of MjHeightClassOf but counts the other way: a screen 600 high is 1 here and
// MJ_HEIGHT_SHORT, 2, there.
int32_t MjWallClassOf(int32_t screenHeight) {
  if (screenHeight <= 600) return 1;
  if (screenHeight <= 900) return 2;
  return 3;
}

void MjFillMetrics(MjMetrics& out, MjSizeClass sizeClass, MjHeightClass heightClass, double scale) {
  const ClassRow& c = kClassRows[ClassIndex(sizeClass)];
  // Keeps the table index within 0 to 2; a value outside becomes the middle set. The enum's order
  // must match the order of kHeightRows.
  const int hi = heightClass < MJ_HEIGHT_TALL || heightClass > MJ_HEIGHT_SHORT ? 1 : heightClass;
  const HeightRow& h = kHeightRows[hi];
// Expands to one assignment for each name in the list, so a new metric is copied without a change
// here.
#define MJ_COPY_CLASS(name) out.name = Scaled(c.name, scale);
#define MJ_COPY_HEIGHT(name) out.name = Scaled(h.name, scale);
  MJ_CLASS_METRICS(MJ_COPY_CLASS)
  MJ_HEIGHT_METRICS(MJ_COPY_HEIGHT)
#undef MJ_COPY_CLASS
#undef MJ_COPY_HEIGHT
  out.sizeClass = sizeClass;
  // Records the set really used, which is the middle one if the argument was out of range.
  out.heightClass = static_cast<MjHeightClass>(hi);
}

void MjFillMetricsFor(MjMetrics& out, int32_t screenWidth, int32_t screenHeight, int32_t viewWidth,
                      int32_t viewHeight, double scale) {
  MjFillMetrics(out, MjSizeClassOf(screenWidth, viewWidth, viewHeight), MjHeightClassOf(screenHeight), scale);
}

int32_t MjCentreOffsetX(double scale) { return static_cast<int32_t>(25 * scale); }
int32_t MjCentreOffsetY(double scale) { return static_cast<int32_t>(37 * scale); }
int32_t MjCentreWidth(double scale, int32_t tileCount) {
  // At scale 0.75 the widths are 120 and 157, the latter cut from 157.5.
  return static_cast<int32_t>((tileCount == 108 ? 160 : 210) * scale);
}
int32_t MjCentreHeight(double scale) { return static_cast<int32_t>(110 * scale); }

bool MjCentreRect(int32_t mainViewWidth, int32_t mainViewHeight, int32_t screenWidth, bool sidePanelShown,
                  int32_t tileCount, MjRect& out) {
  if (mainViewWidth < 1) return false;
  const double g = (screenWidth <= 800 && sidePanelShown) ? 0.75 : 1.0;
  const int32_t cw = MjCentreWidth(g, tileCount);
  const int32_t ch = MjCentreHeight(g);
  // Right and bottom are added from left and top, so halving cannot alter the size. A 1000 by 700
  // view with 108 tiles at scale 1 gives left 500 + 25 - 80 = 445 and top 350 - 55 - 37 = 258.
  out.left = mainViewWidth / 2 + MjCentreOffsetX(g) - cw / 2;
  out.top = mainViewHeight / 2 - ch / 2 - MjCentreOffsetY(g);
  out.right = out.left + cw;
  out.bottom = out.top + ch;
  return true;
}

MjRect MjWallRect(int32_t view, const MjRect& c, int32_t rowStacks, int32_t columnStacks,
                  const MjWallTileSize& tile, const MjMetrics& m) {
  const int32_t cs = m.WallColumnStep, cw = m.WallColumnWidth, rs = m.WallRowStep, rh = m.WallRowHeight,
                u = m.WallUpperOffset;
  // A stack's tiles: the upper one u higher than the lower one.
  const int32_t rowBand = tile.rowHeight + u, columnBand = tile.columnWidth;
  // The stacks overlap by step, so n stacks take n - 1 steps and one full tile: 17 stacks at step
  // 16 with a tile 20 wide make 276.
  const int32_t rowLength = (rowStacks - 1) * rs + tile.rowWidth;
  const int32_t columnLength = (columnStacks - 1) * cs + tile.columnHeight + u;
  // The whole wall around the centre's middle, a gap between two sides.
  constexpr int32_t kGap = 2;
  // Each edge of the whole holds one side's length and the thickness of the side that meets it at
  // the corner, which leaves room for the pinwheel.
  const int32_t width = rowLength + columnBand + kGap, height = columnLength + rowBand + kGap;
  const int32_t left = (c.left + c.right) / 2 - width / 2, top = (c.top + c.bottom) / 2 - height / 2;
  const int32_t right = left + width, bottom = top + height;
  MjRect r;
  switch (view) {
    case 0:
      // Sprites are centred on this edge, so it lies half a tile inside the wall's outer border.
      r.left = left + columnBand / 2;
      r.right = r.left + cw;
      r.bottom = bottom - tile.columnHeight / 2 - u;
      r.top = bottom - columnLength;
      break;
    case 1:
      r.left = left + tile.rowWidth / 2;
      r.right = left + rowLength;
      r.bottom = top + tile.rowHeight / 2;
      // The height is 2 * u + rh, for instance 12 + 18 = 30 in the unscaled middle set.
      r.top = r.bottom - 2 * u - rh;
      break;
    case 2:
      r.left = right - columnBand / 2;
      r.right = r.left + cw;
      r.top = top + tile.columnHeight / 2;
      r.bottom = top + columnLength;
      break;
    case 3:
      r.right = right - tile.rowWidth / 2;
      r.left = right - rowLength;
      // Leaves u free below the lower tile, as view 0 does with its own bottom edge.
      r.bottom = bottom - rowBand + tile.rowHeight / 2;
      r.top = r.bottom - 2 * u - rh;
      break;
    default:
      break;
  }
  return r;
}

// Each area lies outside d on its own side and holds two lines of ten tiles. In the unscaled
// middle set views 0 and 2 are 72 by 210, views 1 and 3 are 260 by 66. Another view gives an empty
// rectangle.
MjRect MjDiscardRect(int32_t view, const MjRect& d, const MjMetrics& m) {
  MjRect r;
  switch (view) {
    case 0:
      r.right = d.left - 20;
      r.left = r.right - 2 * m.LeftDiscardWidth;
      r.top = d.top + 35;
      r.bottom = r.top + m.LeftDiscardLift + 10 * m.LeftDiscardStep;
      break;
    case 1:
      r.right = d.right - 15;
      r.left = r.right - 10 * m.TopDiscardWidth;
      r.bottom = d.top - 10;
      r.top = r.bottom - 2 * m.TopDiscardStep - m.TopDiscardLift;
      break;
    case 2:
      r.left = d.right + 15;
      r.right = r.left + 2 * m.RightDiscardWidth;
      r.bottom = d.bottom - 30;
      // Grows upwards from the bottom, while view 0 grows down from its top. The lift is the left
      // side's, as the list has none for the right.
      r.top = r.bottom - 10 * m.RightDiscardStep - m.LeftDiscardLift;
      break;
    case 3:
      r.left = d.left + 15;
      r.right = r.left + 10 * m.OwnDiscardWidth;
      r.top = d.bottom + 6;
      r.bottom = r.top + 2 * m.OwnDiscardStep + m.DiscardRowOverlap;
      break;
    default:
      break;
  }
  return r;
}
