/*
 * Reads round results and all-hands bodies into records. The first reader refuses a short body,
 * the second fills it up with zeros.
 */
#include "game/game_records.h"

#include <algorithm>

layout::Result ReadRoundResult(const uint8_t* body, size_t length, RoundResult& out) {
  if (!body) length = 0;
  if (length < game_layout::kRoundResultSize) return layout::Result::Short(length, game_layout::kRoundResultSize);
  // Filled apart from out and moved over at the end, so a refusal midway leaves out unchanged.
  RoundResult r;
  if (layout::Result e = mj_layout::kGameEndRecord.Read(body, length, r.end); !e) return e;
  if (layout::Result e = table_layout::Read(body, length, r.platform); !e) return e;
  std::vector<PlayerResultRecord> players;
  if (layout::Result e = game_layout::kPlayerResults.Read(body, length, 4, players); !e) return e;
  for (size_t c = 0; c < r.players.size(); ++c) r.players[c] = players[c];
  out = std::move(r);
  return {};
}

AllHands ReadAllHands(const uint8_t* body, size_t length) {
  // Zeroed at full size, so a body of 100 bytes leaves the last 412 zero.
  std::vector<uint8_t> kept(game_layout::kAllHandsSize, 0);
  if (body) std::copy_n(body, std::min(length, kept.size()), kept.begin());
  AllHands hands;
  (void)game_layout::kAllHands.Read(kept, hands);  // exactly the fixed part
  return hands;
}
