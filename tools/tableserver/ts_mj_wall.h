#pragma once
// The played table's wall, laid as the client lays it: 144 places in
// stacks of two; the dice choose the break; the deal and every ordinary
// draw take the head, forwards from the break; replacement tiles (for
// flowers and gangs) come from the tail, backwards from the break two by
// two through the client's own tail rule, passing over the turned-up tile
// whose next rank is the wild tile. That tile stays in the wall until the
// head comes to it: the head draws it as any other (a returning client
// empties every place from the break to the head). The shuffle is seeded,
// or injected whole by a test.
#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "tools/tableserver/ts_mj_rules.h"

namespace tsv {

struct WallDraw {
  TileId tile = kNoTile;  // kNoTile: the wall is used up
  int32_t index = -1;     // the wall place it came from
};

class Wall {
 public:
  static constexpr int32_t kPlaces = kGameTileCount;

  // A new wall: the tiles in place order (a test's own), or shuffled
  // from the generator; then the dice, the break and the turned-up tile.
  void Lay(std::mt19937_64& random);
  // False when `order` is not the 144 tiles each once.
  bool Lay(const std::vector<TileId>& order, const std::array<int32_t, 4>& dice);

  WallDraw DrawHead();
  WallDraw DrawTail();
  // Tiles still to draw, the turned-up one among them until the head takes it.
  int32_t Left() const { return left_; }
  // Whether the tail still gives a tile (it passes over the turned-up one):
  // a replacement for a gang.
  bool TailHasTile() const { return left_ > (taken_[static_cast<size_t>(flippedIndex_)] ? 0 : 1); }

  const std::array<int32_t, 4>& Dice() const { return dice_; }
  int32_t Break() const { return break_; }
  int32_t Head() const { return head_; }
  // The tail rule's draw counter (passes over the turned-up tile count).
  int32_t TailDraws() const { return tailDrawn_; }
  int32_t FlippedIndex() const { return flippedIndex_; }
  TileId Flipped() const { return tiles_[static_cast<size_t>(flippedIndex_)]; }
  Wilds RoundWilds() const { return wilds_; }
  TileId At(int32_t index) const { return tiles_[static_cast<size_t>(index)]; }
  bool Taken(int32_t index) const { return taken_[static_cast<size_t>(index)]; }

 private:
  // Takes the tile at a free place of the wall.
  WallDraw Take(int32_t at);
  // The break, the turned-up tile and the wild tiles from the dice.
  void Open();

  std::array<TileId, kPlaces> tiles_{};
  std::array<bool, kPlaces> taken_{};
  std::array<int32_t, 4> dice_{};
  int32_t break_ = 0, head_ = 0, tailDrawn_ = 0, flippedIndex_ = 0, left_ = 0;
  Wilds wilds_;
};

}  // namespace tsv
