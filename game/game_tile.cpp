/*
 * Picks a tile's face image and place, and keeps the two wild-mark sprites in step with the face.
 * PlaceByState drives it: a set-aside flower is imaged, positioned and shown here, every other
 * state goes to the base class, and both paths end by showing or hiding the marks. The image and
 * position rules are free functions over plain placement data, fed with the tile's own fields. The
 * marks are children of the body, so without a body there are none, and the methods using them
 * test for null.
 */
#include "game/game_tile.h"

#include <cstdio>
#include <cstring>

#include "engine/core/engine_events.h"
#include "engine/core/sprite_object.h"

namespace {

// The marks follow the body's moves, turns and depth and hide with it, but
// are neither shown with it nor resized with it.
constexpr uint32_t kWildMarkLink = LINK_HIDE | LINK_POSITION | LINK_DEPTH | LINK_EXTENT | LINK_ROTATION;
static_assert(kWildMarkLink == 0x118082);
constexpr double kCornerAbove = 0.01;
// The gap between two lying faces of an open side hand.
constexpr double kOpenSideGap = 2;

// The length test comes first, so that n - m cannot wrap below zero for a text shorter than the
// tail.
bool EndsWith(const char* text, const char* tail) {
  const size_t n = std::strlen(text), m = std::strlen(tail);
  return n >= m && std::strcmp(text + n - m, tail) == 0;
}

int32_t I(double v) { return static_cast<int32_t>(v); }

bool ValidView(int32_t v) { return v >= 0 && v <= 3; }

}  // namespace

bool GameWildMarksOf(const char* face, GameWildMarkNames& out) {
  out = GameWildMarkNames{};
  if (!face || !*face) return false;
  if (EndsWith(face, "_largecard")) {
    std::snprintf(out.corner, sizeof out.corner, "%s_corner", face);
    std::snprintf(out.mark, sizeof out.mark, "%s_joker_y", face);
    return true;
  }
  // A lying face: <size>_middle<k>; views 0 and 2 lie across, 1 and 3 along.
  const char* middle = std::strstr(face, "_middle");
  // The seven characters of "_middle" and one digit make 8: "800_middle2" passes, "800_middle12"
  // does not.
  if (!middle || std::strlen(middle) != 8) return false;
  const char k = middle[7];
  if (k < '0' || k > '3') return false;
  const int prefix = static_cast<int>(middle - face);
  std::snprintf(out.corner, sizeof out.corner, "%s_corner", face);
  std::snprintf(out.mark, sizeof out.mark, "%.*s_middle_joker_%c", prefix, face, (k - '0') % 2 == 0 ? 'x' : 'y');
  return true;
}

MjTileImage GameChooseTileImage(const MjTilePlacement& t, const MjTileScreen& s) {
  if (t.state == TILE_FLOWER) {
    // The state changes only in a copy; the tile itself stays TILE_FLOWER.
    MjTilePlacement asDiscard = t;
    asDiscard.state = TILE_DISCARD;
    return MjChooseTileImage(asDiscard, s);
  }
  const bool lyingFace = t.faceUp && MjHasFace(t.tileId) &&
                         (t.state == TILE_WALL || t.state == TILE_SINGLE || (t.state == TILE_ROW && t.meldKind != 0));
  const bool outside = !ValidView(t.view) || (t.state == TILE_ROW && (t.facing < 0 || t.facing > 3));
  if (lyingFace && outside) {
    MjTileImage none;
    none.change = true;  // an empty name: no image
    return none;
  }
  return MjChooseTileImage(t, s);
}

// Row place i steps one tile width right in view 3 and left in view 1, and one height less
// OwnGangLift down in view 0 and up in view 2. With L = 0, vw = 900 and w = 40, tile 2 of view 3
// gets x = 300 - 60 - 80 + 80 = 240.
MjPoint GameFlowerPosition(const MjTilePlacement& t, double w, double h, const MjTileLayoutEnv& env,
                           int32_t& depth) {
  const MjMetrics& m = env.metrics;
  const MjRect& r = env.screen.mainView;
  const int32_t L = r.left, T = r.top, R = r.right, B = r.bottom, vw = r.Width(), vh = r.Height();
  const int32_t i = t.rowPlace;
  switch (t.view) {
    case 3:
      return {I(L + vw / 3 - 1.5 * w - 2 * w + w * i), I((B - m.OwnTileHeight - 35) - h)};
    case 1:
      return {I((R - vw / 3) + 1.5 * w - w * i + 80), I(h + m.OwnTileHeight + T - 8)};
    case 0:
      depth = 1000 + i;
      return {I(w + m.OwnTileHeight + L + 17), I((h - m.OwnGangLift) * i + vh / 4 + T) - 35};
    case 2:
      // Depth falls as this column climbs, where view 0's rises as it descends, so in both the
      // tile lower on the screen has the greater depth.
      depth = 1000 - i;
      return {I((vw - m.OwnTileHeight + L - 17) - w), I((B - m.OwnTileHeight - 70) - (h - m.OwnGangLift) * i) - 35};
    default:
      return {0, 0};
  }
}

int GameTile::OnCreate() {
  CreateBody();
  if (body_) {
    wildCorner_ = CreateSprite("1366_largecard_corner");
    if (wildCorner_) {
      body_->AddChild(wildCorner_, kWildMarkLink);
      wildCorner_->SetDepth(body_->GetDepth() + kCornerAbove);
      wildCorner_->Hide();
    }
    wildMark_ = CreateSprite("1366_largecard_joker_y");
    if (wildMark_) {
      body_->AddChild(wildMark_, kWildMarkLink);
      wildMark_->SetDepth(body_->GetDepth());
      wildMark_->Hide();
    }
  }
  CreateShadowAndBack();
  BindInputHandlers();
  return 1;
}

void GameTile::ChooseFaceImage() {
  MjTileScreen s;
  if (host_) host_->GetTileScreen(s);
  const MjTileImage img = GameChooseTileImage(*this, s);
  ApplyFaceImage(img, s);
  GameWildMarkNames marks;
  if (!img.change || !GameWildMarksOf(img.name, marks)) return;  // no face: the marks keep their images
  for (auto [sprite, name] : {std::pair{wildCorner_, marks.corner}, std::pair{wildMark_, marks.mark}}) {
    if (!sprite) continue;
    ImageInfo info;
    FindImage(info, name, 0);
    sprite->SetImage(info, 1);
  }
}

void GameTile::FlowerPosition(MjPoint& out) {
  const double w = body_ ? body_->GetWidth() : 0, h = body_ ? body_->GetHeight() : 0;
  out = GameFlowerPosition(*this, w, h, Env(), depth);
}

void GameTile::RowPosition(MjPoint& out) {
  if (meldKind != kGameOpenHandTile) {
    MjTile::RowPosition(out);
    return;
  }
  // Clearing the meld kind in a copy gets the hand place from MjRowPosition, while the tile keeps
  // kGameOpenHandTile, by which GameChooseTileImage tells a lying face.
  MjTilePlacement inHand = *this;
  inHand.meldKind = 0;
  const MjTileLayoutEnv env = Env();
  const double w = body_ ? body_->GetWidth() : 0;
  double h = body_ ? body_->GetHeight() : 0;
  // A side column of lying faces steps by their own height, a tile's
  // shadow apart, where standing backs overlap.
  if (view == 0 || view == 2) h += env.metrics.SideHandOverlap - kOpenSideGap;
  // For a side face 40 high and an overlap of 15, h is 40 + 15 - 2 = 53 here.
  out = MjRowPosition(inHand, w, h, env, depth);
}

int32_t GameTile::IsWild() { return host_ && host_->IsWildTile(tileId) ? 1 : 0; }

void GameTile::ShowWildMarks(int32_t flag) {
  const bool shown = flag && inUse == 1 && faceUp == 1 && MjHasFace(tileId);
  for (SpriteObject* sprite : {wildCorner_, wildMark_}) {
    if (!sprite) continue;
    if (shown) {
      sprite->Show();
    } else {
      sprite->Hide();
    }
    sprite->Invalidate();
  }
}

void GameTile::PlaceByState() {
  if (state != TILE_FLOWER) {
    MjTile::PlaceByState();
    // Every state that shows the tile marks a wild face; a hidden tile hides its marks.
    ShowWildMarks(IsVisible() ? IsWild() : 0);
    return;
  }
  // The order matters: the position is reckoned from the body's size, so the image comes first,
  // and FlowerPosition may rewrite the depth field, so SetTileDepth follows it.
  BeginPlacement();
  ChooseFaceImage();
  MjPoint p;
  FlowerPosition(p);
  SetPosition(p.x, p.y);
  SetTileDepth(depth);
  Show();
  ShowWildMarks(IsWild());
  Invalidate();
}
