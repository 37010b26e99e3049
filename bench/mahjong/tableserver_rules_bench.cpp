// The table server's own rules, per call: its hu decision over 100,000
// random hands (random fourteen tiles, and winning shapes with wild tiles
// standing in), and the robots' discard choice through the auto-play
// heuristic.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "tools/tableserver/ts_mj_rules.h"
#include "tools/tableserver/ts_robots.h"

namespace {

constexpr size_t kHands = 100000;

struct Deal {
  std::vector<TileId> hand;
  tsv::Wilds wilds;
};

// Fourteen tiles of the suits and honours, shuffled.
std::vector<Deal> RandomHands(uint64_t seed) {
  std::mt19937_64 random(seed);
  std::vector<TileId> set(tsv::kGameFirstFlower);
  std::iota(set.begin(), set.end(), 0);
  std::vector<Deal> deals(kHands);
  for (Deal& d : deals) {
    std::shuffle(set.begin(), set.end(), random);
    d.hand.assign(set.begin(), set.begin() + 14);
    d.wilds.a = tsv::WildFor(set[14]);
  }
  return deals;
}

// Four sets and a pair of the suits, then up to four tiles turned into
// wild tiles: every hand wins, and the search meets its wild tiles.
std::vector<Deal> WinningHands(uint64_t seed) {
  std::mt19937_64 random(seed);
  std::uniform_int_distribution<int> suit(0, 2), low(0, 6), rank(0, 8), kind(0, 1), wilds(0, 4);
  std::vector<Deal> deals(kHands);
  for (Deal& d : deals) {
    // The wild code: 5 of the third suit; its ids are 76, 85, 94, 103.
    d.wilds.a = 76;
    for (int s = 0; s < 4; ++s) {
      const int base = suit(random) * 36;
      if (kind(random)) {
        const int r = low(random);
        for (int k = 0; k < 3; ++k) d.hand.push_back(base + r + k);
      } else {
        const int r = rank(random);
        for (int k = 0; k < 3; ++k) d.hand.push_back(base + r + 9 * k);
      }
    }
    const int base = suit(random) * 36, r = rank(random);
    d.hand.push_back(base + r);
    d.hand.push_back(base + r + 27);
    const int n = wilds(random);
    for (int k = 0; k < n; ++k) d.hand[static_cast<size_t>(k * 3)] = 76 + 9 * k;
  }
  return deals;
}

void RunHu(benchmark::State& state, const std::vector<Deal>& deals) {
  size_t i = 0, wins = 0;
  for (auto _ : state) {
    const Deal& d = deals[i];
    wins += tsv::IsWinningHand(d.hand, 0, d.wilds) ? 1 : 0;
    if (++i == deals.size()) i = 0;
  }
  benchmark::DoNotOptimize(wins);
  state.counters["hands"] = static_cast<double>(deals.size());
}

void BM_HuRandom(benchmark::State& state) {
  static const std::vector<Deal> deals = RandomHands(1);
  RunHu(state, deals);
}
BENCHMARK(BM_HuRandom)->Name("tableserver_hu/random_hands");

void BM_HuWinning(benchmark::State& state) {
  static const std::vector<Deal> deals = WinningHands(2);
  RunHu(state, deals);
}
BENCHMARK(BM_HuWinning)->Name("tableserver_hu/winning_hands_with_wilds");

void BM_RobotDiscard(benchmark::State& state) {
  static const std::vector<Deal> deals = RandomHands(3);
  const std::vector<TileId> seen = {0, 9, 40, 77, 110, 120, 121, 130};
  const AiWeights weights;
  size_t i = 0;
  for (auto _ : state) {
    const Deal& d = deals[i];
    benchmark::DoNotOptimize(tsv::ChooseRobotDiscard(d.hand, d.hand.back(), {}, seen, weights));
    if (++i == deals.size()) i = 0;
  }
}
BENCHMARK(BM_RobotDiscard)->Name("tableserver_robot/discard");

}  // namespace
