#include "frame/match_records.h"

#include <algorithm>
#include <cstring>

int32_t ReadMatchResultAwardId(const uint8_t* kept, size_t length) {
  MatchResultRecord r;
  // The kept part holds the award id; the layout reads a whole record.
  uint8_t whole[kMatchResultSize] = {};
  if (!kept) return 0;
  std::memcpy(whole, kept, std::min(length, sizeof whole));
  if (!kMatchResultLayout.Read(whole, sizeof whole, r)) return 0;
  return r.awardId;
}
