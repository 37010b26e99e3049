#pragma once
// The tile auto-play discards for a player in trustee mode: a pure function
// of the own row's tile codes, the codes of the tiles seen face up elsewhere
// and the five weights of the game ini's [AI] section. It holds no engine
// object, so the table view and the test peers' robot seats share it.
//
// The own row has 18 places: the concealed tiles at places 0 to n-1, the
// exposed melds at the high end (four places a meld, from place 17 down).
// Every concealed tile gets the same total T less its own shape term (the
// size of its suit in the hand, while the melds leave that suit open), so
// the tile chosen is the one of the smallest shape, the first in row order.
#include <array>
#include <cstdint>
#include <span>

// Section "AI" of the game ini; each key has its default when missing.
struct AiWeights {
  int32_t weight_shape = 1;   // the suit-size term of a tile
  int32_t weight_Shun = 50;   // a complete run counts twice this, an open two-tile run once
  int32_t weight_Jiang = 100;  // the pairs term
  int32_t weight_PnPn = 200;  // a concealed triplet
  int32_t weight_use = 5;     // a pair or triplet whose code still has unseen copies
  bool operator==(const AiWeights&) const = default;
};

// The places of the own row, and the tile codes the choice counts (0-48:
// suit x 10 + rank, flowers 41-48; 0 is an empty place).
constexpr int kAiRowPlaces = 18;
constexpr int kAiCodeCount = 49;

struct DiscardChoice {
  int32_t position = -1;  // the row place to discard; -1 when no concealed tile is there
  int64_t total = 0;      // T, the part of the score every candidate shares
};

// concealed: n, the count of concealed places (clamped to 0-18); row: the
// codes of the 18 places (0 where a place is empty, and codes outside 1-48
// count as empty); seen: the codes of every other face-up tile that counts
// as seen (the discards of all four seats and the exposed melds of all four
// rows, the own included). The own concealed tiles count as seen by
// themselves. An empty concealed place is never chosen.
DiscardChoice ChooseDiscard(int concealed, const std::array<int32_t, kAiRowPlaces>& row, std::span<const int32_t> seen,
                            const AiWeights& weights);
