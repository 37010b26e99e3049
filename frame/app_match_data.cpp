/*
 * Keeps the ranking as raw entries and orders it by keys worked out from their decoded fields.
 * Storing replaces the whole list; sorting reorders it in place, using the mark set beforehand.
 */
#include "frame/app_match_data.h"

#include <algorithm>
#include <utility>

namespace {
// Sort keys: the own user's entry comes first, the marked entries next.
constexpr int64_t kOwnRankingBonus = 10000000;
// Bonuses are subtracted, as the smallest key comes first: an own value of 500 gives -9999500, a
// marked 300 gives -999700, and both precede an unmarked 200.
constexpr int64_t kMarkedRankingBonus = 1000000;
}  // namespace

notify_layout::RankingEntry AppMatchData::RankingEntry::Fields() const {
  notify_layout::RankingEntry e;
  (void)notify_layout::kKeptRankingEntryFields.Read(bytes.data(), bytes.size(), e);  // a whole kept entry
  return e;
}

void AppMatchData::StoreRanking(const uint8_t* bytes, size_t length) {
  // Cleared before the checks, so a null, short or unreadable body leaves an empty ranking.
  ranking_.clear();
  const size_t first = table_layout::kKeptRanking.offset;
  if (!bytes || length < first) return;
  // The division drops a partial entry at the end.
  const int64_t count =
      std::min<int64_t>((length - first) / table_layout::kRankingEntrySize, table_layout::kKeptRanking.max);
  std::vector<table_layout::KeptRecord> kept;
  if (!table_layout::kKeptRanking.Read(bytes, length, count, kept)) return;
  for (const table_layout::KeptRecord& k : kept) {
    RankingEntry e;
    std::copy(k.bytes.begin(), k.bytes.end(), e.bytes.begin());
    ranking_.push_back(e);
  }
}

void AppMatchData::SortRanking(int32_t ownUserId) {
  const size_t n = ranking_.size();
  std::vector<int64_t> keys(n);
  for (size_t i = 0; i < n; ++i) {
    const notify_layout::RankingEntry entry = ranking_[i].Fields();
    int64_t key = entry.value;
    // The mark goes by position before this sort, and the own entry never gets both bonuses.
    if (entry.userId == ownUserId)
      key -= kOwnRankingBonus;
    else if (rankingMarked_ && static_cast<int>(i) < rankingMarkCount_)
      key -= kMarkedRankingBonus;
    keys[i] = key;
  }
  // Sort by exchange, as the list has always been sorted.
  for (size_t i = 0; i + 1 < n; ++i)
    for (size_t j = i + 1; j < n; ++j)
      if (keys[j] < keys[i]) {
        std::swap(keys[i], keys[j]);
        std::swap(ranking_[i], ranking_[j]);
      }
}
