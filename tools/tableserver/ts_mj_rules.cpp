#include "tools/tableserver/ts_mj_rules.h"

#include <algorithm>

namespace tsv {
namespace {

// Codes: suit * 10 + rank; 1-9, 11-19, 21-29 the suits, 31-34 the winds,
// 35-37 the dragons.
constexpr int kFirstWind = 31, kLastWind = 34, kFirstDragon = 35, kLastDragon = 37;

using Counts = std::array<int8_t, kCodeCount>;

TileCode CodeOf(TileId id) { return MjTileCode(id, kGameRuleWord); }

// Takes the code's tile when the hand has one, else a wild tile; false
// (nothing taken) when neither is left. Each taking is noted for undoing.
struct Taker {
  Counts& counts;
  int& wilds;
  int taken[3] = {0, 0, 0};  // codes taken; 0 for a wild
  int n = 0;
  bool Take(int code) {
    if (code > 0 && counts[static_cast<size_t>(code)] > 0) {
      --counts[static_cast<size_t>(code)];
      taken[n++] = code;
      return true;
    }
    if (wilds > 0) {
      --wilds;
      taken[n++] = 0;
      return true;
    }
    return false;
  }
  void Undo() {
    while (n > 0) {
      const int code = taken[--n];
      if (code) ++counts[static_cast<size_t>(code)];
      else ++wilds;
    }
  }
};

// Whether the counts and the wild tiles make exactly `need` sets.
bool Sets(Counts& counts, int& wilds, int need);

// Tries the set of these three codes (0: a wild tile's place).
bool TrySet(Counts& counts, int& wilds, int need, int a, int b, int c) {
  Taker t{counts, wilds};
  bool ok = t.Take(a) && t.Take(b) && t.Take(c) && Sets(counts, wilds, need - 1);
  t.Undo();
  return ok;
}

bool Sets(Counts& counts, int& wilds, int need) {
  int lowest = 0;
  for (int c = 1; c < kCodeCount; ++c)
    if (counts[static_cast<size_t>(c)] > 0) {
      lowest = c;
      break;
    }
  if (!lowest) return wilds == 3 * need;
  if (need == 0) return false;
  const int c = lowest;
  // Every code below c is used up: a set holding c takes c itself and,
  // for the places of lower codes, wild tiles (a set of wild tiles alone
  // is never needed while real tiles are left: it could take them).
  if (TrySet(counts, wilds, need, c, c, c)) return true;
  if (c < kFirstWind) {
    const int rank = c % 10;
    for (int low = rank - 2; low <= rank; ++low) {
      if (low < 1 || low + 2 > 9) continue;
      const int first = c - (rank - low);
      // Places below c can only be wild.
      const int a = first < c ? 0 : first, b = first + 1 < c ? 0 : first + 1;
      if (TrySet(counts, wilds, need, a, b, first + 2)) return true;
    }
    return false;
  }
  // Honour runs: three different winds, or the three dragons.
  const int from = c <= kLastWind ? kFirstWind : kFirstDragon, to = c <= kLastWind ? kLastWind : kLastDragon;
  for (int x = from; x <= to; ++x)
    for (int y = x + 1; y <= to; ++y) {
      if (x == c || y == c) continue;
      if (TrySet(counts, wilds, need, c, x < c ? 0 : x, y < c ? 0 : y)) return true;
    }
  return false;
}

// The ids of a list as the claim tests take them, -1 past the hand.
std::vector<TileId> Listed(const std::vector<TileId>& concealed) {
  std::vector<TileId> ids(std::max<size_t>(concealed.size(), kTileListSize), kNoTile);
  std::copy(concealed.begin(), concealed.end(), ids.begin());
  return ids;
}

std::vector<TileId> FirstOf(const std::vector<TileId>& out, size_t n) {
  std::vector<TileId> ids;
  for (TileId id : out)
    if (id != kNoTile && ids.size() < n) ids.push_back(id);
  return ids;
}

}  // namespace

bool IsFlower(TileId id) { return id >= kGameFirstFlower && id < kGameTileCount; }

bool IsWild(TileId id, const Wilds& w) { return MjIsWildTile(id, w.a, w.b, kGameRuleWord) != 0; }

TileId WildFor(TileId flipped) {
  if (flipped < 0 || flipped >= kGameFirstFlower) return kNoTile;
  const TileCode code = CodeOf(flipped);
  TileCode next = code + 1;
  if (code < kFirstWind) {
    if (code % 10 == 9) next = code - 8;
  } else if (code == kLastWind) {
    next = kFirstWind;
  } else if (code == kLastDragon) {
    next = kFirstDragon;
  }
  for (TileId id = 0; id < kGameFirstFlower; ++id)
    if (CodeOf(id) == next) return id;
  return kNoTile;
}

bool IsWinningHand(const std::vector<TileId>& concealed, int melds, const Wilds& w) {
  const int need = kWinningSets - melds;
  if (need < 0 || concealed.size() != static_cast<size_t>(3 * need + 2)) return false;
  Counts counts{};
  int wilds = 0;
  for (TileId id : concealed) {
    if (id < 0 || id >= kGameFirstFlower) return false;
    if (IsWild(id, w)) ++wilds;
    else ++counts[static_cast<size_t>(CodeOf(id))];
  }
  // The pair: two of a code, a code and a wild tile, or two wild tiles.
  for (int c = 1; c < kCodeCount; ++c) {
    const size_t at = static_cast<size_t>(c);
    if (counts[at] == 0) continue;
    const int fromHand = std::min<int>(counts[at], 2);
    if (2 - fromHand > wilds) continue;
    counts[at] = static_cast<int8_t>(counts[at] - fromHand);
    wilds -= 2 - fromHand;
    const bool ok = Sets(counts, wilds, need);
    counts[at] = static_cast<int8_t>(counts[at] + fromHand);
    wilds += 2 - fromHand;
    if (ok) return true;
    // With a second tile of the code a wild partner is never better.
  }
  if (wilds >= 2) {
    wilds -= 2;
    return Sets(counts, wilds, need);
  }
  return false;
}

std::vector<TileId> PengTiles(const std::vector<TileId>& concealed, TileId tile, const Wilds& w) {
  std::vector<TileId> ids = Listed(concealed), out(ids.size(), kNoTile);
  if (!MjPengOptions(ids.data(), static_cast<int32_t>(ids.size()), tile, w.a, w.b, kGameRuleWord, out.data()))
    return {};
  return FirstOf(out, 2);
}

std::vector<TileId> GangTiles(const std::vector<TileId>& concealed, TileId tile, const Wilds& w) {
  std::vector<TileId> ids = Listed(concealed), out(ids.size(), kNoTile);
  if (!MjGangOptions(ids.data(), static_cast<int32_t>(ids.size()), tile, w.a, w.b, kGameRuleWord, out.data()))
    return {};
  return FirstOf(out, 3);
}

bool IsChiPair(TileId tile, TileId first, TileId second, const Wilds& w) {
  if (first == second || first < 0 || second < 0) return false;
  for (const auto& pair : ChiPairs({first, second}, tile, w))
    if ((pair[0] == first && pair[1] == second) || (pair[0] == second && pair[1] == first)) return true;
  return false;
}

std::vector<std::array<TileId, 2>> ChiPairs(const std::vector<TileId>& concealed, TileId tile, const Wilds& w) {
  std::vector<TileId> ids = Listed(concealed), out(ids.size(), kNoTile);
  std::vector<std::array<TileId, 2>> pairs;
  if (!MjChiOptions(ids.data(), static_cast<int32_t>(ids.size()), tile, w.a, w.b, kGameRuleWord, out.data()))
    return pairs;
  for (size_t i = 0; i + 1 < out.size() && out[i] != kNoTile && out[i + 1] != kNoTile; i += 2)
    pairs.push_back({out[i], out[i + 1]});
  return pairs;
}

std::vector<std::array<TileId, 4>> ConcealedGangs(const std::vector<TileId>& concealed) {
  std::vector<std::array<TileId, 4>> gangs;
  Counts counts{};
  for (TileId id : concealed)
    if (id >= 0 && id < kGameFirstFlower) ++counts[static_cast<size_t>(CodeOf(id))];
  for (int c = 1; c < kCodeCount; ++c) {
    if (counts[static_cast<size_t>(c)] != 4) continue;
    std::array<TileId, 4> g{};
    size_t n = 0;
    for (TileId id : concealed)
      if (n < 4 && id >= 0 && id < kGameFirstFlower && CodeOf(id) == c) g[n++] = id;
    gangs.push_back(g);
  }
  return gangs;
}

int32_t DiscardClaimFlags(const std::vector<TileId>& concealed, int melds, TileId tile, bool playsNext,
                          bool wallHasTiles, const Wilds& w) {
  int32_t flags = 0;
  if (!PengTiles(concealed, tile, w).empty()) flags |= kClaimPeng;
  if (wallHasTiles && !GangTiles(concealed, tile, w).empty()) flags |= kClaimGang;
  if (playsNext && !ChiPairs(concealed, tile, w).empty()) flags |= kClaimChi;
  std::vector<TileId> with = concealed;
  with.push_back(tile);
  if (IsWinningHand(with, melds, w)) flags |= kClaimHu;
  if (flags) flags |= kClaimPass;
  return flags;
}

Score ScoreWin(const WinFacts& f) {
  Score s;
  auto fan = [&s](const char* name, int32_t value) {
    s.fanNames.push_back(name);
    s.fanValues.push_back(value);
    s.totalFans += value;
  };
  fan("平胡", 1);
  if (f.discarder < 0) fan("自摸", 1);
  if (f.robbedGang) fan("抢杠", 1);
  if (f.noMelds) fan("门清", 1);
  if (f.wildsInHand == 0) {
    fan("无财神", 1);
    s.wildFans = 1;
  }
  if (f.gangs > 0) {
    fan("杠", f.gangs);
    s.gangFans = f.gangs;
  }
  const int32_t stake = f.baseSilver * s.totalFans;
  for (int c = 0; c < 4; ++c) {
    if (c == f.winner) continue;
    // Self-drawn: every seat pays; on a discard the discarder pays for all.
    const int32_t pays = f.discarder < 0 ? stake : (c == f.discarder ? 3 * stake : 0);
    s.silver[static_cast<size_t>(c)] = -pays;
    s.silver[static_cast<size_t>(f.winner)] += pays;
  }
  return s;
}

}  // namespace tsv
