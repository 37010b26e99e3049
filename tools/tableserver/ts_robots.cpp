#include "tools/tableserver/ts_robots.h"

#include <algorithm>
#include <array>

namespace tsv {
namespace {

// The code the auto-play choice counts a tile by (0: no tile).
int32_t AiCode(TileId id) {
  const int32_t code = id >= 0 && id < kGameTileCount ? MjTileCode(id, kGameRuleWord) : 0;
  return code > 0 && code < kAiCodeCount ? code : 0;
}

}  // namespace

RobotClaim ChooseRobotClaim(int32_t flags, std::mt19937_64& random) {
  if (flags & kClaimHu) return RobotClaim::kHu;
  if (flags & kClaimGang) return RobotClaim::kGang;
  if (flags & kClaimPeng) return RobotClaim::kPeng;
  if ((flags & kClaimChi) && std::uniform_int_distribution<int>(0, 1)(random) == 1) return RobotClaim::kChi;
  return RobotClaim::kPass;
}

TileId ChooseRobotDiscard(const std::vector<TileId>& concealed, TileId drawn, const std::vector<TileId>& meldTiles,
                          const std::vector<TileId>& seen, const AiWeights& weights) {
  // Place 0 the drawn tile (when it is in the hand), then the rest by code.
  std::vector<TileId> order = concealed;
  std::stable_sort(order.begin(), order.end(), [](TileId a, TileId b) { return AiCode(a) < AiCode(b); });
  if (auto at = std::find(order.begin(), order.end(), drawn); at != order.end()) std::rotate(order.begin(), at, at + 1);
  if (order.empty() || order.size() > static_cast<size_t>(kAiRowPlaces)) return order.empty() ? kNoTile : order[0];
  std::array<int32_t, kAiRowPlaces> row{};
  for (size_t i = 0; i < order.size(); ++i) row[i] = AiCode(order[i]);
  // The melds from the last place down, four places a meld.
  for (size_t i = 0; i < meldTiles.size() && i + order.size() < static_cast<size_t>(kAiRowPlaces); ++i)
    row[static_cast<size_t>(kAiRowPlaces) - 1 - i] = AiCode(meldTiles[i]);
  std::vector<int32_t> seenCodes;
  for (TileId id : seen) seenCodes.push_back(AiCode(id));
  const DiscardChoice choice = ChooseDiscard(static_cast<int>(order.size()), row, seenCodes, weights);
  return choice.position >= 0 && static_cast<size_t>(choice.position) < order.size()
             ? order[static_cast<size_t>(choice.position)]
             : order[0];
}

int32_t RobotDelayMs(bool quick, std::mt19937_64& random) {
  return quick ? std::uniform_int_distribution<int32_t>(20, 80)(random)
               : std::uniform_int_distribution<int32_t>(600, 1600)(random);
}

}  // namespace tsv
