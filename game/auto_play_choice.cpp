#include "game/auto_play_choice.h"

#include <algorithm>

namespace {

// Suits by code / 10: the three numbered suits, honours, flowers.
constexpr int kSuits = 5;
// A code has four copies in the set.
constexpr int32_t kCopies = 4;
// Runs start at codes 0 to 30 (honours never start one).
constexpr int kLastRunStart = 30;

bool IsTileCode(int32_t code) { return code > 0 && code < kAiCodeCount; }

}  // namespace

DiscardChoice ChooseDiscard(int concealed, const std::array<int32_t, kAiRowPlaces>& row, std::span<const int32_t> seen,
                            const AiWeights& w) {
  const int n = std::clamp(concealed, 0, kAiRowPlaces);

  // Copies of each code still unseen: four less the own concealed tiles and
  // the other face-up tiles.
  std::array<int32_t, kAiCodeCount> unseen;
  unseen.fill(kCopies);
  for (int i = 0; i < n; ++i)
    if (IsTileCode(row[i])) --unseen[row[i]];
  for (int32_t code : seen)
    if (IsTileCode(code)) --unseen[code];

  // The concealed tiles by code and by suit.
  std::array<int32_t, kAiCodeCount> hand{};
  std::array<int32_t, kSuits> suitCount{};
  for (int i = 0; i < n; ++i) {
    if (!IsTileCode(row[i])) continue;
    ++hand[row[i]];
    ++suitCount[row[i] / 10];
  }

  // The suits of the exposed melds (the tiles after the concealed places);
  // the meld suit is the one with the most tiles, the lowest on a tie.
  std::array<int32_t, kSuits> meldCount{};
  for (int i = n; i < kAiRowPlaces; ++i)
    if (IsTileCode(row[i])) ++meldCount[row[i] / 10];
  int suitsInMelds = 0, meldSuit = 0;
  for (int s = 0; s < kSuits; ++s) {
    if (meldCount[s] > 0) ++suitsInMelds;
    if (meldCount[s] > meldCount[meldSuit]) meldSuit = s;
  }

  // Shape: the tile's suit size, while no meld or a meld of its own suit
  // alone lies open.
  std::array<int64_t, kAiRowPlaces> shape{};
  int64_t shapeSum = 0;
  for (int i = 0; i < n; ++i) {
    if (!IsTileCode(row[i])) continue;
    const int suit = row[i] / 10;
    if (suitsInMelds == 0 || (suitsInMelds == 1 && suit == meldSuit))
      shape[i] = int64_t{suitCount[suit]} * w.weight_shape;
    shapeSum += shape[i];
  }

  // Pairs: one pair is the eyes; every other pair whose code can still come
  // adds the pair weight and the bonus.
  int64_t pairs = 0, live = 0;
  for (int c = 0; c < kAiCodeCount; ++c) {
    if (hand[c] != 2) continue;
    ++pairs;
    if (unseen[c] > 0) ++live;
  }
  if (live == pairs) --live;
  const int64_t pairsTerm = pairs == 0 ? 0 : w.weight_Jiang + live * (int64_t{w.weight_Jiang} + w.weight_use);

  // Triplets, taken out of the hand.
  int64_t tripletsTerm = 0;
  for (int c = 0; c < kAiCodeCount; ++c) {
    if (hand[c] != 3) continue;
    tripletsTerm += w.weight_PnPn + (unseen[c] != 0 ? int64_t{w.weight_use} : 0);
    hand[c] = 0;
  }

  // Complete runs, then two-tile runs whose third tile can still come.
  int64_t runsTerm = 0, openRunsTerm = 0;
  for (int k = 0; k <= kLastRunStart; ++k) {
    while (hand[k] > 0 && hand[k + 1] > 0 && hand[k + 2] > 0) {
      --hand[k];
      --hand[k + 1];
      --hand[k + 2];
      runsTerm += 2 * int64_t{w.weight_Shun};
    }
  }
  for (int k = 0; k <= kLastRunStart; ++k) {
    while (hand[k] > 0 && hand[k + 1] > 0 && unseen[k + 2] > 0) {
      --hand[k];
      --hand[k + 1];
      openRunsTerm += w.weight_Shun;
    }
  }

  DiscardChoice choice;
  choice.total = pairsTerm + tripletsTerm + runsTerm + openRunsTerm + shapeSum;
  int64_t best = 0;
  for (int i = 0; i < n; ++i) {
    if (!IsTileCode(row[i])) continue;
    const int64_t score = choice.total - shape[i];
    if (choice.position < 0 || score > best) {
      choice.position = i;
      best = score;
    }
  }
  return choice;
}
