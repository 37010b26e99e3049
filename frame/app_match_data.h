#pragma once
// The application's match data: the state block that the match start
// notice brings (the match's state, its countdown, the rank points needed),
// the sign-up fee of the fee reply, the last result's value and final
// place, and the ranking of the table's scores with its marked entries. The
// application answers the match screens' and the side panel's questions
// from it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "frame/table_layouts.h"
#include "net/body_layouts.h"

class AppMatchData {
 public:
  // An entry of the ranking, kept whole; its user and the value the list is
  // sorted by read through the entry's layout.
  struct RankingEntry {
    std::array<uint8_t, table_layout::kRankingEntrySize> bytes{};
    notify_layout::RankingEntry Fields() const;
  };

  // ---- The match state block ----
  table_layout::MatchState& State() { return state_; }
  const table_layout::MatchState& State() const { return state_; }

  // ---- The sign-up fee: its kind (1 silver taels, 2 tongbao) and amount ----
  void SetSignUpFee(int32_t kind, int32_t amount) {
    signUpFeeKind_ = kind;
    signUpFee_ = amount;
  }
  int32_t SignUpFeeKind() const { return signUpFeeKind_; }
  int32_t SignUpFee() const { return signUpFee_; }

  // ---- The last result's value at 16 and its final place (0 before one) ----
  void SetResultValues(int32_t value16, int32_t place) {
    resultValue16_ = value16;
    finalPlace_ = place;
  }
  int32_t ResultValue16() const { return resultValue16_; }
  int32_t FinalPlace() const { return finalPlace_; }

  // ---- The ranking ----
  // Keeps the whole entries after the ranking's head (at most 100; the sink
  // has cut longer lists).
  void StoreRanking(const uint8_t* bytes, size_t length);
  // Sorts the entries by their value, the own user's first and, while the
  // mark is on, the marked entries next.
  void SortRanking(int32_t ownUserId);
  const std::vector<RankingEntry>& Ranking() const { return ranking_; }
  // Whether the ranking's first entries are marked, and how many.
  void SetRankingMark(bool on, int count) {
    rankingMarked_ = on;
    rankingMarkCount_ = count;
  }
  bool IsRankingMarked() const { return rankingMarked_; }
  int RankingMarkCount() const { return rankingMarkCount_; }

 private:
  table_layout::MatchState state_;
  int32_t signUpFeeKind_ = 0;
  int32_t signUpFee_ = 0;
  int32_t resultValue16_ = 0;
  int32_t finalPlace_ = 0;
  std::vector<RankingEntry> ranking_;
  bool rankingMarked_ = false;
  int rankingMarkCount_ = 0;
};
