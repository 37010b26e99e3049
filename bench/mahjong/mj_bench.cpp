// The own hand's draw and sort beside a plain stable sort; the chi options of a 14-tile hand with the variant's rule word, beside the
// brute-force model the tests check them against; and a round's mahjong
// notifications through the dispatcher to a table view that counts them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "mahjong/mj_game_base.h"
#include "mahjong/mj_notify_base.h"
#include "mahjong/mj_tiles.h"
#include "tests/mahjong/mj_rule_oracle.h"
#include "tests/mahjong/mj_test_support.h"

namespace {

// Two runs, a pair, three winds and a wild tile, padded to the table view's 32.
std::vector<TileId> Hand() {
  std::vector<TileId> hand = {2, 3, 5, 6, 7, 38, 39, 40, 76, 85, 108, 110, 111, 37};
  hand.resize(kTileListSize, -1);
  return hand;
}
constexpr TileId kClaim = 4;   // a 5 of the first suit
constexpr TileId kWildA = 40;  // a 5 of the second suit
constexpr TileId kWildB = 41;

void BM_ChiOptionsOurs(benchmark::State& state) {
  std::vector<TileId> hand = Hand();
  TileId out[kTileListSize];
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        MjChiOptions(hand.data(), kTileListSize, kClaim, kWildA, kWildB, kVariantRuleFlags, out));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ChiOptionsOurs)->Name("chi_options/ours");

void BM_ChiOptionsOracle(benchmark::State& state) {
  std::vector<TileId> hand32 = Hand();
  std::vector<int> hand(hand32.begin(), hand32.end());
  mjoracle::Rules rules;
  rules.wildA = kWildA;
  rules.wildB = kWildB;
  rules.flags = kVariantRuleFlags;
  for (auto _ : state) benchmark::DoNotOptimize(mjoracle::ChiOptions(hand, kClaim, rules));
}
BENCHMARK(BM_ChiOptionsOracle)->Name("chi_options/oracle");

class CountingTable : public mjtest::RecordingTable {
 public:
  int OnPlayerStarted(int) override { return ++handled; }
  int OnDiscard(const MjDiscardNotice&) override { return ++handled; }
  int OnTileDrawn(const MjTileDrawnNotice&) override { return ++handled; }
  int OnPengDone(const MjMeldDone&) override { return ++handled; }
  int OnChiDone(const MjMeldDone&) override { return ++handled; }
  int OnGangDone(int32_t, const MjGangDone&) override { return ++handled; }
  int OnRelay(const MjRelayNotice&) override { return ++handled; }
  int handled = 0;
};

std::vector<uint8_t> Body(size_t size, std::initializer_list<std::pair<size_t, int32_t>> words) {
  std::vector<uint8_t> b(size, 0);
  for (auto [at, v] : words) mjtest::PutWord(b, at, v);
  return b;
}

void BM_DispatchRound(benchmark::State& state) {
  mjtest::FakeMjApp app;
  mjtest::RecordInfo info(&app);
  CountingTable table;
  app.info = &info;
  app.SetTable(&table);
  mjtest::MiniApp platform;
  MjNotifyBase sink(&platform, &app);
  // Four ready players, then 80 turns of draw and discard with a peng, a chi,
  // a gang and an auto-play relay among them.
  std::vector<std::pair<int32_t, std::vector<uint8_t>>> round;
  for (int c = 0; c < 4; ++c) round.push_back({201160, Body(16, {{12, c}})});
  for (int turn = 0; turn < 80; ++turn) {
    int c = turn % 4;
    round.push_back({229160, Body(12, {{0, c}, {4, turn}, {8, turn + 20}})});
    round.push_back({222170, Body(88, {{4, c}, {24, 0x21}, {84, turn}})});
    if (turn % 20 == 5) round.push_back({229185, Body(64, {{12, (c + 1) % 4}, {16, c}, {20, turn}})});
    if (turn % 20 == 10) round.push_back({229190, Body(64, {{12, (c + 1) % 4}, {16, c}, {20, turn}})});
    if (turn % 20 == 15) round.push_back({229195, Body(48, {{12, c}, {16, (c + 3) % 4}, {20, turn}})});
    if (turn % 40 == 0) round.push_back({229500, Body(24, {{8, 19840329}, {16, 4}, {20, c}})});
  }
  for (auto _ : state) {
    for (const auto& [code, body] : round) {
      benchmark::DoNotOptimize(sink.Dispatch(code, body.data(), body.size()));
      sink.RecordLast(code, body.data(), body.size(), 0);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(round.size()));
}
BENCHMARK(BM_DispatchRound)->Name("dispatch/round");

// The own hand as the table keeps it: tiles standing in places, their ids
// sorted by code. A drawn tile joining a hand of 13 (and leaving again),
// and a full sort of 14 with two wild tiles, beside a plain stable sort of
// the same codes.
class BenchTable : public MjGameBase {
 public:
  using MjGameBase::MjGameBase;
  int32_t GetRuleFlags() override { return kVariantRuleFlags; }
};

struct OwnHandBench {
  mjtest::FakeMjApp app;
  mjtest::RecordInfo info{&app};
  BenchTable view{&app, &info};
  MjTile tiles[15];
  OwnHandBench() {
    info.Put(offsetof(MJ_START_DATA, nWildA), 78);
    info.Put(offsetof(MJ_START_DATA, nWildB), -1);
    for (MjTile& t : tiles) {
      t.inUse = t.concealed = 1;
      t.state = TILE_ROW;
      t.view = 3;
    }
  }
};

// Fourteen ids, two of them wild (78 and 87), in no order.
constexpr TileId kHand14[14] = {5, 87, 120, 40, 3, 99, 78, 14, 60, 111, 27, 101, 8, 70};

void BM_DrawIntoHand(benchmark::State& state) {
  OwnHandBench b;
  std::vector<TileId> ids(kHand14 + 1, kHand14 + 14);
  for (int i = 1; i <= 13; ++i) {
    b.tiles[i].tileId = ids[static_cast<size_t>(i - 1)];
    b.tiles[i].rowPlace = i;
    b.view.HandPlace(3, i) = &b.tiles[i];
  }
  b.view.SortHand(3, 1, 13);
  MjTile& drawn = b.tiles[14];
  drawn.tileId = 44;
  for (auto _ : state) {
    drawn.rowPlace = 0;
    b.view.HandPlace(3, 0) = &drawn;
    b.view.ShiftRowAfterTake(3);
    benchmark::DoNotOptimize(b.view.TakeTileFromRow(3, 44));
  }
}
BENCHMARK(BM_DrawIntoHand)->Name("own_hand/draw_and_shift");

void BM_SortHand14(benchmark::State& state) {
  OwnHandBench b;
  for (int i = 0; i < 14; ++i) {
    b.tiles[i].rowPlace = i;
    b.view.HandPlace(3, i) = &b.tiles[i];
  }
  for (auto _ : state) {
    for (int i = 0; i < 14; ++i) b.tiles[i].tileId = kHand14[i];
    b.view.SortHand(3, 0, 13);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SortHand14)->Name("own_hand/sort_14");

void BM_StableSort14(benchmark::State& state) {
  std::vector<int32_t> codes(14);
  for (auto _ : state) {
    for (int i = 0; i < 14; ++i) codes[static_cast<size_t>(i)] = MjTileCode(kHand14[i], 0);
    std::stable_sort(codes.begin(), codes.end(), [](int32_t a, int32_t b) { return a > b; });
    benchmark::DoNotOptimize(codes.data());
  }
}
BENCHMARK(BM_StableSort14)->Name("own_hand/std_stable_sort_14");

}  // namespace
