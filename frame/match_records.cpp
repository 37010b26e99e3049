#include "frame/match_records.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr size_t kRankBadgeAt = 96;
constexpr size_t kRankPointsAt = 100;
constexpr size_t kNextRankPointsAt = 264;
}  // namespace

int32_t ReadMatchResultAwardId(const uint8_t* kept, size_t length) {
  MatchResultRecord r;
  // The kept part holds the award id; the layout reads a whole record.
  uint8_t whole[kMatchResultSize] = {};
  if (!kept) return 0;
  std::memcpy(whole, kept, std::min(length, sizeof whole));
  if (!kMatchResultLayout.Read(whole, sizeof whole, r)) return 0;
  return r.awardId;
}

MatchPlayerFields ReadMatchPlayer(const MATCH_PLAYER_RECORD& r) {
  MatchPlayerFields f;
  f.rankBadge = r.Int(kRankBadgeAt);
  f.rankPoints = r.Int(kRankPointsAt);
  f.nextRankPoints = r.Int(kNextRankPointsAt);
  return f;
}

void WriteMatchPlayer(MATCH_PLAYER_RECORD& r, const MatchPlayerFields& f) {
  r.SetInt(kRankBadgeAt, f.rankBadge);
  r.SetInt(kRankPointsAt, f.rankPoints);
  r.SetInt(kNextRankPointsAt, f.nextRankPoints);
}
