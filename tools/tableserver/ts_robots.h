#pragma once
// The robot seats' choices: the discard by the client's own auto-play
// heuristic (the same pure function over the same row of codes), the claims
// by the server's own simple rule, and the short human-looking delay
// before each act.
#include <cstdint>
#include <random>
#include <vector>

#include "game/auto_play_choice.h"
#include "tools/tableserver/ts_mj_rules.h"

namespace tsv {

// What a robot does with a discard (or an added gang) it may claim.
enum class RobotClaim { kPass, kChi, kPeng, kGang, kHu };

// The robots' claim rule: hu whenever allowed, then gang, then peng
// whenever possible; chi one time in two (from the seeded generator).
RobotClaim ChooseRobotClaim(int32_t flags, std::mt19937_64& random);

// The tile a robot discards: its concealed tiles laid as the client lays
// the own row (the drawn tile at place 0, the others sorted by code, the
// melds' tiles at the high end), handed to the auto-play choice with the
// tiles seen face up. kNoTile when the hand is empty.
TileId ChooseRobotDiscard(const std::vector<TileId>& concealed, TileId drawn, const std::vector<TileId>& meldTiles,
                          const std::vector<TileId>& seen, const AiWeights& weights);

// The delay before a robot acts: 0.6 to 1.6 s, or 20 to 80 ms when quick.
int32_t RobotDelayMs(bool quick, std::mt19937_64& random);

}  // namespace tsv
