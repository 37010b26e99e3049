#pragma once
// The rules the played table judges by: the claim flags of a discard and of
// an added gang, computed with the client's own claim tests under the
// game's rule word (so that every button the client enables finds its
// candidates), the winning hand (RULES.md), the wild tile chosen by the
// turned-up tile, and the round's scoring.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "mahjong/mj_tiles.h"

namespace tsv {

// The game's rule word, as its table view hands it to every claim test.
constexpr int32_t kGameRuleWord = static_cast<int32_t>(0xB00C202Bu);
// The game's tile set: ids 0-143 (ids 0-135 the suits and honours, 136-143
// the eight flowers).
constexpr int32_t kGameTileCount = 144;
constexpr int32_t kGameFirstFlower = 136;
// Sets a winning hand holds besides its pair.
constexpr int kWinningSets = 4;

// The claim flag word of a seat for a discard or an added gang, bit by bit
// as the client reads it.
enum ClaimFlag : int32_t {
  kClaimPeng = 0x1,
  kClaimGang = 0x2,
  kClaimChi = 0x4,
  kClaimHu = 0x8,
  kClaimPass = 0x20,  // set whenever any claim is offered: the pass button
};

// The round's wild tiles (tile ids whose codes are wild; -1 none).
struct Wilds {
  TileId a = -1;
  TileId b = -1;
};

bool IsFlower(TileId id);
bool IsWild(TileId id, const Wilds& w);
// The wild tile a turned-up tile chooses: the next rank of its suit (9 is
// followed by 1), the next wind (north by east) or the next dragon; the id
// is the first copy of that code. -1 for a flower or no tile.
TileId WildFor(TileId flipped);

// Whether the concealed tiles (the winning tile among them) complete a
// winning hand beside `melds` exposed or concealed melds: 4 - melds sets
// and one pair, wild tiles standing for any tile, honour runs (three
// different winds or the three dragons) counting as sets.
bool IsWinningHand(const std::vector<TileId>& concealed, int melds, const Wilds& w);

// What a seat may claim of a discard: peng, gang (only while the wall has
// a replacement), chi (only for the seat that plays next), hu; the pass bit
// with any of them. The options the client computes from the same tests
// find their candidates in `concealed`.
int32_t DiscardClaimFlags(const std::vector<TileId>& concealed, int melds, TileId tile, bool playsNext,
                          bool wallHasTiles, const Wilds& w);
// The tiles of the hand a claim would use (ids, -1 past them), as the
// client's options find them: peng 2, gang 3, chi every candidate.
std::vector<TileId> PengTiles(const std::vector<TileId>& concealed, TileId tile, const Wilds& w);
std::vector<TileId> GangTiles(const std::vector<TileId>& concealed, TileId tile, const Wilds& w);
// Whether the two tiles form a chi with the discard under the client's test.
bool IsChiPair(TileId tile, TileId first, TileId second, const Wilds& w);
// The pairs of the hand that form a chi with the discard (each two ids).
std::vector<std::array<TileId, 2>> ChiPairs(const std::vector<TileId>& concealed, TileId tile, const Wilds& w);
// The concealed gangs of a hand (four ids of one code each; wild tiles
// stand for nothing here).
std::vector<std::array<TileId, 4>> ConcealedGangs(const std::vector<TileId>& concealed);

// The scoring of a won round (RULES.md): the fans and what each seat pays.
struct Score {
  // Fan names, "|"-separated, and each fan's value, in the same order.
  std::vector<std::string> fanNames;
  std::vector<int32_t> fanValues;
  int32_t totalFans = 0;
  int32_t gangFans = 0;
  int32_t wildFans = 0;
  // Silver per chair (the winner's gain, the others' losses).
  std::array<int32_t, 4> silver{};
};
struct WinFacts {
  int winner = -1;
  int discarder = -1;  // -1: self-drawn
  bool robbedGang = false;
  int gangs = 0;        // the winner's gangs
  int wildsInHand = 0;  // wild tiles in the winner's hand
  bool noMelds = false;  // the winner claimed nothing
  int32_t baseSilver = 0;
};
Score ScoreWin(const WinFacts& facts);

}  // namespace tsv
