#pragma once
// The game's tile sprite: the mahjong tile with the two marks of a wild
// tile ("精") over every face image, and the flowers a player has set aside
// laid out in front of their owner (state TILE_FLOWER, drawn like a
// discard). The marks are shown or hidden at every placement from the
// table's wild-tile test.
#include <cstdint>

#include "mahjong/mj_tile.h"

class SpriteObject;

// The meld kind of a tile of another view's hand shown face up (the replay
// viewer lays every hand open): drawn lying, as a meld's face is, but
// standing in its hand row's place.
constexpr int32_t kGameOpenHandTile = 4;

// The names of a face image's two wild marks: its corner mark and its
// "joker" mark ("1366_largecard" gives "1366_largecard_corner" and
// "1366_largecard_joker_y"; "800_middle2" gives "800_middle2_corner" and
// "800_middle_joker_x"). False for an image that is no face (backs, sides,
// wall tiles), which has no marks.
struct GameWildMarkNames {
  char corner[32] = {};
  char mark[32] = {};
};
bool GameWildMarksOf(const char* faceImage, GameWildMarkNames& out);

// The image a game tile shows: the mahjong tile's choice, a set-aside
// flower drawn as a discard, and no image at all for a face lying in a
// view or facing outside 0-3 (a meld, wall or revealed-row face).
MjTileImage GameChooseTileImage(const MjTilePlacement& t, const MjTileScreen& s);

// The centre of a set-aside flower; views 0 and 2 set `depth`, the own and
// the top views keep it.
MjPoint GameFlowerPosition(const MjTilePlacement& t, double w, double h, const MjTileLayoutEnv& env,
                           int32_t& depth);

class GameTile : public MjTile {
 public:
  using MjTile::MjTile;

  int OnCreate() override;
  void PlaceByState() override;
  void ChooseFaceImage() override;

  void FlowerPosition(MjPoint& out);
  // A hand tile shown face up (kGameOpenHandTile) takes its hand row's
  // place; every other row tile the base's.
  void RowPosition(MjPoint& out) override;
  // Both marks shown when the flag is set and the tile shows a face in use;
  // else both hidden.
  void ShowWildMarks(int32_t flag);
  int32_t IsWild();

  SpriteObject* GetWildCorner() const { return wildCorner_; }
  SpriteObject* GetWildMark() const { return wildMark_; }

 private:
  SpriteObject* wildCorner_ = nullptr;
  SpriteObject* wildMark_ = nullptr;
};
