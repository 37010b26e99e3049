#pragma once
// Walls for the played table that deal each chair the hand a test names:
// tests of the server's table and tests through the real program play
// the same dealt rounds with the robots.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "tools/tableserver/ts_mj_table.h"
#include "tools/tableserver/ts_mj_wall.h"

namespace playedwalls {

// A wall whose deal gives each chair the hand named (the banker's holds
// fourteen), its head then the tiles named in order, the turned-up tile a
// 9 of the third suit (the wild tiles: its 1s), the rest in id order.
struct Scenario {
  int32_t banker = 0;
  std::array<std::vector<TileId>, 4> hands;
  std::vector<TileId> draws;
};

// The table of short waits that deals the scenario's wall every round.
inline tsv::TableConfig ScenarioTable(const Scenario& s, uint64_t seed = 9) {
  tsv::TableConfig c;
  c.seed = seed;
  c.quick = true;
  c.firstBanker = s.banker;
  c.dice = {1, 2, 1, 1};
  tsv::Wall probe;
  std::vector<TileId> order(tsv::Wall::kPlaces);
  for (int i = 0; i < tsv::Wall::kPlaces; ++i) order[static_cast<size_t>(i)] = i;
  probe.Lay(order, c.dice);
  const int32_t at = probe.Break(), flipped = probe.FlippedIndex();
  std::vector<TileId> placed(tsv::Wall::kPlaces, -1);
  std::vector<bool> used(tsv::Wall::kPlaces, false);
  auto put = [&](int32_t place, TileId id) {
    placed[static_cast<size_t>(place % tsv::Wall::kPlaces)] = id;
    used[static_cast<size_t>(id)] = true;
  };
  std::array<size_t, 4> next{};
  int32_t k = 0;
  auto deal = [&](int32_t chair) {
    put(at + k++, s.hands[static_cast<size_t>(chair)][next[static_cast<size_t>(chair)]++]);
  };
  for (int r = 0; r < 3; ++r)
    for (int32_t i = 0, c = s.banker; i < 4; ++i, c = (c + 3) % 4)
      for (int n = 0; n < 4; ++n) deal(c);
  for (int32_t i = 0, c = s.banker; i < 4; ++i, c = (c + 3) % 4) deal(c);
  deal(s.banker);
  for (TileId id : s.draws) put(at + k++, id);
  put(flipped, 2 * 36 + 8 + 9);  // a 9 of the third suit
  TileId free = 0;
  for (auto& p : placed) {
    if (p >= 0) continue;
    while (used[static_cast<size_t>(free)]) ++free;
    p = free;
    used[static_cast<size_t>(free)] = true;
  }
  c.wall = placed;
  return c;
}

// Ids of codes (suit x 10 + rank for the suits, 31-37 for the winds and
// dragons), each code's copies from copy 0 on (a code met again takes its
// next copy; no code is asked for more than four times).
struct Tiles {
  int copies[64] = {};
  std::vector<TileId> Of(std::initializer_list<int> codes) {
    std::vector<TileId> ids;
    for (int code : codes)
      ids.push_back(code < 30 ? (code / 10) * 36 + copies[code]++ * 9 + (code % 10 - 1)
                              : 108 + copies[code]++ * 7 + (code - 31));
    return ids;
  }
};

// Singles that claim nothing and win nothing on the codes the scenarios
// discard (filler for the seats without a part).
constexpr std::initializer_list<int> kNothing = {1, 4, 7, 11, 14, 17, 31, 33, 36, 12, 15, 18, 34};

// The banker (chair 1, just before the player at chair 0) throws its lone
// dragon; chair 3 wins on it or pengs it; the player may peng it too.
inline Scenario DragonDiscard(bool chair3Wins, bool playerPengs = false) {
  Tiles t;
  Scenario s;
  s.banker = 1;
  s.hands[1] = t.Of({1, 2, 3, 11, 12, 13, 21, 22, 23, 14, 15, 16, 9, 37});
  s.hands[3] = chair3Wins ? t.Of({32, 32, 32, 34, 34, 34, 5, 6, 7, 25, 26, 27, 37})
                          : t.Of({37, 37, 1, 4, 7, 11, 14, 17, 31, 33, 36, 12, 15});
  s.hands[0] = playerPengs ? t.Of({37, 37, 31, 33, 4, 7, 17, 18, 26, 28, 24, 6, 19})
                          : t.Of({37, 31, 33, 4, 7, 17, 18, 26, 28, 24, 6, 19, 2});  // claims nothing of it
  s.hands[2] = t.Of(kNothing);
  return s;
}

// The player's peng of the banker's dragon, its fourth drawn later and
// added to the peng, and the seat after the player (chair 3) waiting on
// that dragon by a run of the three dragons (a wild tile standing for the
// white one) once it has penged the player's discard and thrown its lone
// 1, the first tile of its row outside the meld's suit: the robot robs the
// added gang. The player sits at chair 0, after the
// banker (chair 1); the seats between throw lone winds that nobody claims.
struct RobbedGang {
  Scenario s;
  int playerDiscard = 28;  // the code the player throws after its peng
  RobbedGang() {
    Tiles t;
    s.banker = 1;
    s.hands[1] = t.Of({1, 2, 3, 11, 12, 13, 22, 23, 24, 14, 15, 16, 9, 37});
    s.hands[0] = t.Of({37, 37, 4, 7, 14, 17, 24, 27, 9, 12, 25, 28, 36});
    s.hands[3] = t.Of({1, 5, 5, 13, 14, 15, 16, 17, 18, 21, 36, 28, 28});
    s.hands[2] = t.Of({22, 23, 24, 25, 26, 27, 8, 8, 11, 12, 13, 14, 15});
    s.draws = t.Of({32, 34, 37});
  }
};

// The player (chair 0, after the banker at chair 1) waits on the dragon by
// a run of the three dragons and may win on the banker's lone one; chair 3
// pengs it, and its peng is held until the player passes that win. Chair 3
// throws its lone 7, draws the fourth dragon later and adds it to its peng:
// the player robs that added gang. The seats between throw tiles nobody
// claims; the player throws its drawn 6.
struct PlayerRobsGang {
  Scenario s;
  PlayerRobsGang() {
    Tiles t;
    s.banker = 1;
    s.hands[1] = t.Of({1, 2, 3, 11, 12, 13, 22, 23, 24, 14, 15, 16, 9, 37});
    s.hands[0] = t.Of({1, 2, 3, 4, 5, 6, 11, 12, 13, 35, 36, 8, 8});
    s.hands[3] = t.Of({37, 37, 7, 17, 18, 19, 25, 26, 27, 31, 32, 33, 34});
    s.hands[2] = t.Of({14, 15, 16, 17, 22, 23, 24, 25, 26, 27, 28, 28, 36});
    s.draws = t.Of({35, 29, 6, 37});
  }
};

}  // namespace playedwalls
