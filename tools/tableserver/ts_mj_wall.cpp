#include "tools/tableserver/ts_mj_wall.h"

#include <algorithm>
#include <numeric>

namespace tsv {
namespace {

// Stacks on each side of the wall.
constexpr int32_t kSidePlaces = Wall::kPlaces / 4;

}  // namespace

void Wall::Lay(std::mt19937_64& random) {
  std::vector<TileId> order(kPlaces);
  std::iota(order.begin(), order.end(), 0);
  std::shuffle(order.begin(), order.end(), random);
  std::uniform_int_distribution<int32_t> die(1, 6);
  std::array<int32_t, 4> dice{};
  for (int32_t& d : dice) d = die(random);
  Lay(order, dice);
}

bool Wall::Lay(const std::vector<TileId>& order, const std::array<int32_t, 4>& dice) {
  if (order.size() != kPlaces) return false;
  std::array<bool, kPlaces> seen{};
  for (TileId id : order) {
    if (id < 0 || id >= kPlaces || seen[static_cast<size_t>(id)]) return false;
    seen[static_cast<size_t>(id)] = true;
  }
  for (int32_t d : dice)
    if (d < 1 || d > 6) return false;
  std::copy(order.begin(), order.end(), tiles_.begin());
  dice_ = dice;
  taken_.fill(false);
  Open();
  return true;
}

void Wall::Open() {
  // The first pair of dice chooses the side and the stack of the break,
  // the second pair the stack behind it whose upper tile is turned up.
  const int32_t first = dice_[0] + dice_[1], second = dice_[2] + dice_[3];
  break_ = (kSidePlaces * ((first - 1) % 4) + 2 * first) % kPlaces;
  flippedIndex_ = ((break_ - 2 * second) % kPlaces + kPlaces) % kPlaces;
  // A flower is never turned up: it changes places with the nearest tile
  // after it that is none.
  for (int32_t step = 1; IsFlower(tiles_[static_cast<size_t>(flippedIndex_)]) && step < kPlaces; ++step) {
    const size_t other = static_cast<size_t>((flippedIndex_ + step) % kPlaces);
    if (!IsFlower(tiles_[other])) std::swap(tiles_[static_cast<size_t>(flippedIndex_)], tiles_[other]);
  }
  wilds_ = Wilds{WildFor(Flipped()), kNoTile};
  head_ = break_;
  tailDrawn_ = 0;
  left_ = kPlaces;
}

WallDraw Wall::DrawHead() {
  for (int32_t guard = 0; left_ > 0 && guard < kPlaces; ++guard) {
    const int32_t at = head_;
    head_ = (head_ + 1) % kPlaces;
    if (taken_[static_cast<size_t>(at)]) continue;
    return Take(at);
  }
  return {};
}

WallDraw Wall::Take(int32_t at) {
  taken_[static_cast<size_t>(at)] = true;
  --left_;
  WallDraw d;
  d.tile = tiles_[static_cast<size_t>(at)];
  d.index = at;
  return d;
}

WallDraw Wall::DrawTail() {
  for (int32_t guard = 0; TailHasTile() && guard < 2 * kPlaces; ++guard) {
    int32_t skipped = 0;
    const int32_t at = MjTailWallIndex(break_, flippedIndex_, kPlaces, tailDrawn_, skipped);
    if (at < 0 || taken_[static_cast<size_t>(at)] || at == flippedIndex_) continue;
    return Take(at);
  }
  return {};
}

}  // namespace tsv
