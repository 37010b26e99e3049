/*
 * Computes which image a tile shows and where its centre and depth lie, from its placement fields,
 * the screen and the metrics, without touching any sprite. The caller applies the chosen image
 * first and passes the resulting width and height to the position functions, so the order matters.
 * View 3 lies along the bottom of the main view, 1 along the top, 2 at the right and 0 at the
 * left. Meld tiles are measured from MjMeldRowStart, and results are cut to whole pixels.
 */
#include "mahjong/mj_tile_layout.h"

#include <cstdio>

namespace {

bool ValidView(int32_t v) { return v >= 0 && v <= 3; }

// A negative digit means none is appended. Names longer than 23 characters are cut to fit the
// array.
void SetName(char (&out)[24], const char* a, const char* b, int32_t digit = -1) {
  if (digit >= 0) {
    std::snprintf(out, sizeof out, "%s%s%d", a, b, static_cast<int>(digit));
  } else {
    std::snprintf(out, sizeof out, "%s%s", a, b);
  }
}

// Cuts toward zero: 12.7 becomes 12 and -12.7 becomes -12. Moving a term in or out of the call can
// shift a tile by a pixel.
int32_t I(double v) { return static_cast<int32_t>(v); }

}  // namespace

// Suits follow each other in one strip of frames: rank 1 of suits 0 to 4 gives 0, 9, 18, 27 and
// 34. An unknown suit gives 0, the same as rank 1 of suit 0, so MjChooseTileImage checks MjHasFace
// first.
int32_t MjFaceFrameOfTile(TileId id) {
  const int32_t rank = MjTileRank(id);
  switch (MjTileSuit(id)) {
    case 0:
      return rank - 1;
    case 1:
      return rank + 8;
    case 2:
      return rank + 17;
    case 3:
      return rank + 26;
    case 4:
      return rank + 33;
    default:
      return 0;
  }
}

int32_t MjRowInsetX(int32_t screenWidth) { return screenWidth <= 800 ? 15 : 30; }

int32_t MjRowInsetY(int32_t sh) {
  if (sh <= 600) return 0;
  if (sh < 768) return 5;
  if (sh < 900) return 7;
  return 9;
}

// Tiles shrink only while the side panel takes up room, and only on screens narrower than 1024:
// 800 gives 0.75, 1000 gives 0.83.
double MjTileDisplayScale(const MjTileScreen& s) {
  if (!s.sidePanelShown) return 1.0;
  if (s.screenWidth <= 800) return 0.75;
  if (s.screenWidth < 1024) return 0.83;
  return 1.0;
}

// When change stays false the body keeps its present image. That happens for a discard or single
// tile without a face or valid view, a hand tile of an invalid view, a bad facing and any other
// state.
MjTileImage MjChooseTileImage(const MjTilePlacement& t, const MjTileScreen& s) {
  MjTileImage img;
  const int32_t sw = s.screenWidth;
  const int32_t vw = s.mainView.Width(), vh = s.mainView.Height();
  const bool valid = MjHasFace(t.tileId);
  const int32_t f = valid ? MjFaceFrameOfTile(t.tileId) : 0;
  const int32_t v = t.view;
  const char* large = MjLargePrefix(sw, vw, vh);
  const char* lying = MjLyingPrefix(sw, vw, vh);
  const bool small = MjIsSmallScreen(sw, vw, vh);
  char wall[8];
  std::snprintf(wall, sizeof wall, "wa%d", static_cast<int>(MjWallClassOf(s.screenHeight)));
  // Views 0 and 2 share one back image, views 1 and 3 the other.
  const bool side = v == 0 || v == 2;

  switch (t.state) {
    case TILE_WALL:
      // Face images differ in size from the wall's backs, so a turned-up tile names the back it
      // replaces as its reference and is scaled to it, by width at the sides and by height at top
      // and bottom.
      if (t.faceUp && valid && ValidView(v)) {
        SetName(img.name, sw < 1600 ? "800" : "1366", "_middle", v);
        img.frame = f;
        img.scaleRef = side ? MJ_SCALE_TO_WIDTH : MJ_SCALE_TO_HEIGHT;
        SetName(img.refName, wall, side ? "_deal02" : "_deal13");
      } else {
        SetName(img.name, wall, side ? "_deal02" : "_deal13");
      }
      img.change = true;
      return img;
    case TILE_ROW:
      if (t.meldKind == 0) {
        if (v == 3) {
          SetName(img.name, large, "_largecard");
          if (t.faceUp && valid) {
            img.frame = f;
            if (t.locked) img.alpha = 0.6;
          } else {
            img.frame = kTileBackFrame;
          }
          img.change = true;
        } else if (ValidView(v)) {
          // The other players' hand tiles show this image even when faceUp is set and the id is
          // known.
          SetName(img.name, large, "_side", v);
          img.change = true;
        }
        return img;
      }
      if (t.faceUp && valid) {
        // The facing becomes a digit of the image name, turned by half a circle: 0 gives 2 and 3
        // gives 1. Out of range, the function returns before change is set, and the caller logs
        // it.
        if (t.facing < 0 || t.facing > 3) {
          img.badFacing = true;
          return img;
        }
        SetName(img.name, lying, "_middle", (t.facing + 2) % 4);
        img.frame = f;
      } else {
        const char* suffix = side ? "02" : "13";
        if (small) {
          SetName(img.name, "1366_deal", suffix);
        } else {
          SetName(img.name, sw < 1600 ? "1366_back" : "1600_back", suffix);
        }
      }
      img.change = true;
      return img;
    case TILE_THROWN:
      SetName(img.name, large, "_largecard");
      img.frame = valid ? f : kTileBackFrame;
      img.change = true;
      return img;
    case TILE_DISCARD:
      if (valid && ValidView(v)) {
        SetName(img.name, sw <= 1366 ? "800" : "1366", "_middle", v);
        img.frame = f;
        img.change = true;
      }
      return img;
    case TILE_SINGLE:
      if (valid && ValidView(v)) {
        SetName(img.name, lying, "_middle", v);
        img.frame = f;
        img.change = true;
      }
      return img;
    default:
      return img;
  }
}

// Returns the edge where meld 0 begins: an x for views 1 and 3, a y for views 0 and 2. Melds then
// run right in view 3, left in view 1, up in view 2 and down in view 0. The edge is measured from
// a centred full hand of handSize tiles.
int32_t MjMeldRowStart(int32_t v, const MjTileLayoutEnv& env) {
  const MjMetrics& m = env.metrics;
  const MjRect& r = env.screen.mainView;
  const int32_t L = r.left, T = r.top, vw = r.Width(), vh = r.Height(), q = env.handSize;
  switch (v) {
    case 0:
      return (q * m.LeftHandStep + m.SideHandOverlap + 12) / 2 -
             2 * (m.LeftHandStep + 2 * m.SideMeldTurnedLength + 4 * m.LeftMeldStep + 31) + vh / 2 -
             m.SideHandOverlap + T;
    case 1:
      // From the left end of the centred hand this leaves room for four melds, two hand tiles and
      // 50 more; the melds then fill it from the right.
      return 2 * m.TopHandStep + 4 * m.TopMeldTurnedWidth + 8 * m.TopMeldWidth + 50 - (q * m.TopHandStep + 10) / 2 +
             L + vw / 2;
    case 2:
      return 4 * (m.SideMeldTurnedLength + 2 * m.RightMeldStep + m.RightHandStep) - 8 -
             (q * m.RightHandStep + m.RightHandOverlap + 12) / 2 + m.RightHandOverlap + vh / 2 + T;
    default:
      // Left end of the full hand, including its gap of 12: 14 tiles of 60 in a view 1000 wide
      // give (1000 - 840 - 12) / 2 = 74, plus the view's left.
      return (vw - m.OwnTileWidth * q - 12) / 2 + L;
  }
}

MjPoint MjWallPosition(const MjTilePlacement& t, const MjRect& r, const MjMetrics& m) {
  const int32_t i = t.rowPlace;
  // Two places make a stack, so places 4 and 5 are both stack 2, and the odd one is shifted by
  // WallUpperOffset below.
  const int32_t p = i / 2;
  MjPoint pt;
  switch (t.view) {
    case 3:
      pt = {r.right - p * m.WallRowStep, r.bottom};
      break;
    case 1:
      pt = {r.left + p * m.WallRowStep, r.bottom};
      break;
    case 2:
      pt = {r.left, r.top + p * m.WallColumnStep};
      break;
    default:
      pt = {r.left, r.bottom - p * m.WallColumnStep};
      break;
  }
  if (i % 2 != 0) pt.y += m.WallUpperOffset;
  return pt;
}

// For hand tiles (meldKind 0) rowCount is the length of the row, which is centred. For meld tiles
// it is used as the number of melds before this one, and rowPlace must be 0 to 3; otherwise the
// coordinate along the row is 0. An invalid view leaves depth unchanged.
MjPoint MjRowPosition(const MjTilePlacement& t, double w, double h, const MjTileLayoutEnv& env, int32_t& depth) {
  const MjMetrics& m = env.metrics;
  const MjRect& r = env.screen.mainView;
  const int32_t L = r.left, T = r.top, R = r.right, B = r.bottom, vw = r.Width(), vh = r.Height();
  const int32_t i = t.rowPlace, n = t.rowCount;
  const int32_t sh = env.screen.screenHeight;
  const int32_t insetX = MjRowInsetX(env.screen.screenWidth), insetY = MjRowInsetY(sh);
  const bool meldPlace = i >= 0 && i <= 3;
  MjPoint pt;
  switch (t.view) {
    case 3: {
      depth = 2800 - i;
      if (t.meldKind == 0) {
        // Place 0 is the rightmost tile and stands 12 apart. With w 60, n 14 and a view 1000 wide
        // from 0, place 0 is centred at 896 and place 1 at 824.
        pt.x = I(((w * n + 12) * 0.5 + L + vw / 2) - w * i - w * 0.5);
        if (i != 0) pt.x -= 12;
        pt.y = I((B - insetY - 35) - h * 0.5);
        // Selection lifts even a locked tile; hovering does not.
        if (t.selected || (t.hovered && !t.locked)) pt.y -= 10;
        return pt;
      }
      const int32_t g = m.OwnMeldTurnedWidth + 2 * m.OwnMeldWidth, o = MjMeldRowStart(3, env);
      int32_t x0 = 0;
      // One meld is a turned tile and two upright ones wide. With turnedPlace 0 the turned tile
      // comes first, otherwise last. For start 100, n 1, upright 40 and turned 50, places 0 to 2
      // begin at 230, 280 and 320, or else at 230, 270 and 310. Place 3 shares place 1's start.
      if (t.turnedPlace) {
        x0 = i == 3 ? o + m.OwnMeldWidth + n * g : o + n * g + m.OwnMeldWidth * i;
      } else if (i == 0) {
        x0 = o + n * g;
      } else if (i == 1 || i == 3) {
        x0 = o + n * g + m.OwnMeldTurnedWidth;
      } else {
        x0 = o + m.OwnMeldWidth + n * g + m.OwnMeldTurnedWidth;
      }
      pt.x = meldPlace ? I(x0 + w * 0.5) : 0;
      pt.y = I((B - insetY - 35) - h * 0.5);
      // The fourth tile lies on top of place 1, so it is raised and its depth must exceed that
      // tile's 2799.
      if (i == 3) {
        pt.y -= m.OwnGangLift;
        depth = 2800;
      }
      return pt;
    }
    case 1: {
      depth = 2400 + i;
      pt.y = I(h * 0.5 + insetY + T + 35);
      if (t.meldKind == 0) {
        pt.x = I((L + vw / 2) - (w * n + 10) * 0.5 + w * i + w * 0.5);
        if (i != 0) pt.x += 10;
        return pt;
      }
      const int32_t g = m.TopMeldTurnedWidth + 2 * m.TopMeldWidth, o = MjMeldRowStart(1, env);
      // Here x1 is the right edge of the tile, because these melds grow leftwards; half the width
      // is taken off to reach the centre.
      int32_t x1 = 0;
      if (t.turnedPlace) {
        x1 = i == 3 ? o - g * n - m.TopMeldWidth : o - g * n - i * m.TopMeldWidth;
      } else if (i == 0) {
        x1 = o - g * n;
      } else if (i == 1 || i == 3) {
        x1 = o - g * n - m.TopMeldTurnedWidth;
      } else {
        x1 = o - g * n - m.TopMeldWidth - m.TopMeldTurnedWidth;
      }
      pt.x = meldPlace ? I(x1 - w * 0.5) : 0;
      if (i == 3) pt.y -= m.TopGangLift;
      return pt;
    }
    case 2: {
      pt.x = I((R - insetX - 35) - w * 0.5);
      if (t.meldKind == 0) {
        depth = 2400 + i;
        // Tiles in a side column overlap, so the step is less than the height: 60 high with an
        // overlap of 20 gives 40.
        const int32_t d = I(h - m.SideHandOverlap);
        const int32_t y0 = vh / 2 + T - (d * n + m.SideHandOverlap + 25) / 2;
        pt.y = I(y0 + h * 0.5) + d * i - 35;
        if (i != 0) pt.y += 25;
        return pt;
      }
      // This column grows upwards and lower tiles cover higher ones, so depth falls by three per
      // meld: place 2 of meld 0 has 2398, place 0 of meld 1 has 2397. The fourth tile is put back
      // to 2400 to lie on top.
      depth = 2400 - 3 * n - i;
      const int32_t g = m.SideMeldTurnedLength + 2 * m.RightMeldStep, o = MjMeldRowStart(2, env);
      int32_t y1 = 0;
      if (t.turnedPlace) {
        if (i == 3) {
          y1 = o - g * n - m.RightGangLift - m.RightMeldStep;
          depth = 2400;
        } else {
          y1 = o - i * m.RightMeldStep - g * n;
        }
      } else if (i == 0) {
        y1 = o - g * n;
      } else if (i == 1) {
        y1 = o - g * n - m.SideMeldTurnedLength;
      } else if (i == 2) {
        y1 = o - g * n - m.RightMeldStep - m.SideMeldTurnedLength;
      } else {
        y1 = o - g * n - m.RightGangLift - m.SideMeldTurnedLength;
        depth = 2400;
      }
      pt.y = meldPlace ? I(y1 - h * 0.5) - (sh <= 600 ? 50 : 35) : 0;
      return pt;
    }
    case 0: {
      pt.x = I(w * 0.5 + insetX + L + 35);
      if (t.meldKind == 0) {
        depth = 2400 - i;
        const int32_t d = I(h - m.SideHandOverlap);
        const int32_t y0 = T + (d * n + m.SideHandOverlap + 25) / 2 + vh / 2;
        pt.y = I(y0 - h * 0.5) - d * i - 35;
        if (i != 0) pt.y -= 25;
      } else {
        // The mirror of view 2: melds grow downwards, so depth rises and place 3 needs no separate
        // value.
        depth = 2400 + 3 * n + i;
        const int32_t g = m.SideMeldTurnedLength + 2 * m.LeftMeldStep, o = MjMeldRowStart(0, env);
        int32_t y1 = 0;
        if (t.turnedPlace) {
          y1 = i == 3 ? o + n * g + m.LeftMeldStep - m.LeftGangLift : o + n * g + i * m.LeftMeldStep;
        } else if (i == 0) {
          y1 = o + n * g;
        } else if (i == 1) {
          y1 = o + n * g + m.SideMeldTurnedLength;
        } else if (i == 2) {
          y1 = o + n * g + m.SideMeldTurnedLength + m.LeftMeldStep;
        } else {
          y1 = o + n * g + m.SideMeldTurnedLength - m.LeftGangLift;
        }
        if (!meldPlace) return {pt.x, 0};
        pt.y = I(y1 + h * 0.5);
      }
      if (sh <= 600) pt.y += 15;
      return pt;
    }
    default:
      return pt;
  }
}

// Each view has one spot, set in from its edge towards the middle. Neither rowPlace nor a depth is
// involved; PlaceByState uses a fixed depth.
MjPoint MjThrownPosition(const MjTilePlacement& t, double w, double h, const MjTileLayoutEnv& env) {
  const MjMetrics& m = env.metrics;
  const MjRect& r = env.screen.mainView;
  const int32_t L = r.left, T = r.top, B = r.bottom, vw = r.Width(), vh = r.Height();
  switch (t.view) {
    case 0:
      return {I(w * 4 / 3 + m.LeftHandStep + L + 35), vh / 2 + T - 35};
    case 1:
      return {vw / 2 + L, I(h * 2 / 3 + T + m.TopHandDepth + 35)};
    case 2:
      return {I((vw + L - m.RightHandStep - 35) - w * 4 / 3), vh / 2 + T - 35};
    case 3:
      return {vw / 2 + L, I((B - m.OwnTileHeight - 35) - h)};
    default:
      return {0, 0};
  }
}

MjPoint MjDiscardPosition(const MjTilePlacement& t, double w, double h, const MjRect& a, const MjTileLayoutEnv& env,
                          int32_t& depth) {
  const int32_t i = t.rowPlace;
  const int32_t o = env.metrics.DiscardRowOverlap;
  // Side discards stand in columns of K, top and bottom ones in rows of 10. On a screen 600 high,
  // place 12 is the fifth tile of the second column.
  const int32_t K = env.screen.screenHeight > 600 ? 10 : 8;
  switch (t.view) {
    case 3:
      if (i < 10) {
        depth = 100;
        return {I(a.left + w * i + w * 0.5), I(a.top + h)};
      }
      if (i < 20) {
        depth = 200;
        return {I(a.left + w * (i - 10) + w * 0.5), I(a.top + 2 * h - o)};
      }
      // The third row lies halfway over the first two and needs the greatest depth. It has no
      // upper limit, so place 30 and beyond simply run on.
      depth = 300;
      return {I(a.left + w * (i - 20) + w * 0.5), I(a.top + 1.5 * h)};
    case 1:
      if (i < 10) {
        // Here the first row is the lower one on the screen, so it gets the greater depth and
        // covers the second.
        depth = 200;
        return {I(a.right - w * i - w * 0.5), a.bottom};
      }
      if (i < 20) {
        depth = 100;
        return {I(a.right - w * (i - 10) - w * 0.5), I(a.bottom - h + o)};
      }
      depth = 300;
      return {I(a.right - w * (i - 20) - w * 0.5), I(a.bottom - h)};
    case 0:
      if (i < K) {
        // Tiles run downwards and each covers part of the one before, so depth rises with the
        // place; view 2 runs upwards and lets it fall.
        depth = 100 + i;
        return {I(a.right - w * 0.5), I(a.top + (h - o) * i + h * 0.5)};
      }
      if (i < 2 * K) {
        depth = 200 + i - K;
        return {I(a.right - 1.5 * w), I(a.top + (h - o) * (i - K) + h * 0.5)};
      }
      depth = 300 + i - 2 * K;
      return {I(a.right - w), I(a.top + (h - o) * (i - 2 * K) + h * 0.5)};
    case 2:
      if (i < K) {
        depth = 100 - i;
        return {a.left, I(a.bottom - (h - o) * i)};
      }
      if (i < 2 * K) {
        depth = 200 - (i - K);
        return {I(a.left + w), I(a.bottom - (h - o) * (i - K))};
      }
      depth = 300 - i;
      return {I(a.left + w * 0.5), I(a.bottom - (h - o) * (i - 2 * K) - o)};
    default:
      return {0, 0};
  }
}

MjPoint MjSinglePosition(const MjTilePlacement& t, double w, double h, const MjTileLayoutEnv& env, int32_t& depth) {
  const MjMetrics& m = env.metrics;
  const MjRect& r = env.screen.mainView;
  const int32_t L = r.left, T = r.top, R = r.right, B = r.bottom, vw = r.Width(), vh = r.Height();
  const int32_t i = t.rowPlace, n = t.rowCount;
  const int32_t insetX = MjRowInsetX(env.screen.screenWidth), insetY = MjRowInsetY(env.screen.screenHeight);
  // Place 0 stands 8 apart from the rest; each view applies the shift away from place 0, and the
  // centring counts the same 8.
  const int32_t apart = i != 0 ? 8 : 0;
  switch (t.view) {
    case 0: {
      depth = 2400 - i;
      const int32_t c = m.LeftGangLift;
      const int32_t y0 = I((vh + T) - (vh - (h - c) * n - c - 8) * 0.5);
      return {I(w * 0.5 + L + insetX + 35), I(y0 - (h - c) * i - h * 0.5) - apart};
    }
    case 1: {
      depth = 2400 + i;
      // With w 50, n 14 and a view 1000 wide from 0, the row starts at 146, place 0 is centred at
      // 171 and place 1 at 229.
      const int32_t x0 = I((vw - (w * n + 8)) * 0.5 + L);
      return {I(w * 0.5 + w * i + x0) + apart, I(h * 0.5 + insetY + T + 35)};
    }
    case 2: {
      depth = 2400 + i;
      const int32_t c = m.RightGangLift;
      const int32_t y0 = I((vh - (c + (h - c) * n + 8)) * 0.5 + T);
      return {I((R - insetX - 35) - w * 0.5), I(h * 0.5 + (h - c) * i + y0) + apart};
    }
    // Serves view 3 and also any invalid view, running leftwards from the right end of the centred
    // row.
    default: {
      depth = 2800 - i;
      const int32_t x0 = I(R - (vw - (w * n + 8)) * 0.5);
      return {I(x0 - w * i - w * 0.5) - apart, I((B - insetY - 35) - h * 0.5)};
    }
  }
}
