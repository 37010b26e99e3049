#pragma once
// The played table on a clock of the test's: a simple player (it draws
// when the table waits for its draw, discards its drawn tile, plays its
// flowers, wins when it may and passes every other claim) and what the
// table told it, for the tests of the table itself and of what its
// records bring back in the program's table view.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "tests/support/played_walls.h"
#include "tools/tableserver/ts_bytes.h"
#include "tools/tableserver/ts_mj_rules.h"
#include "tools/tableserver/ts_mj_table.h"

namespace playeddriver {

using namespace tsv;
using playedwalls::Scenario;
using playedwalls::ScenarioTable;

constexpr int32_t kUser = 1001;
constexpr int32_t kReady = 201160;
// The table's clock steps this far at a time.
constexpr int64_t kStepMs = 20;

inline int32_t Word(const Bytes& b, size_t at) { return at + 4 <= b.size() ? static_cast<int32_t>(WordAt(b, at)) : 0; }

// The body of a play request: the head, then words at their offsets.
inline Bytes Body(size_t size, int32_t chair, std::initializer_list<std::pair<size_t, int32_t>> words) {
  Bytes b(size, '\0');
  SetWordAt(b, 0, kUser);
  SetWordAt(b, 12, static_cast<uint32_t>(chair));
  for (auto [at, v] : words) SetWordAt(b, at, static_cast<uint32_t>(v));
  return b;
}

inline Bytes ThrowBody(int32_t chair, TileId tile) {
  Bytes b = Body(108, chair, {{100, 1}, {104, tile}});
  return b;
}

class Driver {
 public:
  explicit Driver(TableConfig config, int32_t chair = 1) : table_(std::move(config)), chair_(chair) {}

  MjTable& Table() { return table_; }
  int64_t Now() const { return now_; }

  Answer Send(int32_t id, const Bytes& body) {
    Request r;
    r.id = id;
    r.body = body;
    r.replyWanted = true;
    Answer a;
    TableOutput out;
    EXPECT_TRUE(table_.OnRequest(r, now_, &a, &out)) << id;
    Take(out.notices);
    Take(a.pushes);
    return a;
  }
  Answer Ready() { return Send(kReady, Body(32, chair_, {})); }

  void Run(int64_t ms) {
    for (int64_t until = now_ + ms; now_ < until;) {
      now_ += kStepMs;
      TableOutput out;
      table_.Tick(now_, &out);
      Take(out.notices);
    }
  }

  // Runs the clock until a discard comes; its tile (kNoTile: none came).
  TileId AwaitDiscard() {
    for (int i = 0; i < 1000 && !Last(222170); ++i) Run(kStepMs);
    return Last(222170) ? Word(Last(222170)->body, 84) : kNoTile;
  }
  // Runs the clock until the table waits for e from the player.
  bool RunUntil(MjTable::Expecting e) {
    for (int i = 0; i < 2000 && table_.PlayerExpected() != e; ++i) Run(kStepMs);
    return table_.PlayerExpected() == e;
  }

  // Plays as the simple player until the round's result (false when it
  // does not come within the time).
  bool PlayRound(int64_t limitMs) {
    const size_t results = Count(kNoteRoundResult);
    for (int64_t until = now_ + limitMs; now_ < until;) {
      if (Count(kNoteRoundResult) > results) return true;
      Act();
      Run(kStepMs);
    }
    return Count(kNoteRoundResult) > results;
  }

  size_t Count(int32_t code) const {
    return static_cast<size_t>(std::count_if(seen_.begin(), seen_.end(), [&](const Notice& n) { return n.code == code; }));
  }
  const std::vector<Notice>& Seen() const { return seen_; }
  const Notice* Last(int32_t code) const {
    for (auto it = seen_.rbegin(); it != seen_.rend(); ++it)
      if (it->code == code) return &*it;
    return nullptr;
  }
  std::string Refusals() {
    std::string all;
    for (const std::string& r : table_.TakeRefusals()) all += r + "\n";
    return all;
  }

 private:
  void Take(const std::vector<Notice>& notices) {
    for (const Notice& n : notices) {
      seen_.push_back(n);
      if (n.code == 222170) lastDiscard_ = n;
    }
  }

  void Act() {
    const std::vector<TileId>& hand = table_.Hand(chair_);
    switch (table_.PlayerExpected()) {
      case MjTable::Expecting::kDraw:
        Send(229000, Body(96, chair_, {}));
        break;
      case MjTable::Expecting::kTurn: {
        if (auto f = std::find_if(hand.begin(), hand.end(), IsFlower); f != hand.end()) {
          Send(229060, Body(44, chair_, {{16, *f}}));
          break;
        }
        if (IsWinningHand(hand, table_.MeldCount(chair_), table_.TableWall().RoundWilds())) {
          Send(229080, Body(48, chair_, {{16, chair_}, {20, hand.back()}, {24, 2}}));
          break;
        }
        Send(222080, ThrowBody(chair_, table_.Hand(chair_).back()));
        break;
      }
      case MjTable::Expecting::kClaim: {
        const int32_t from = Word(lastDiscard_.body, 4), tile = Word(lastDiscard_.body, 84);
        const int32_t flags = Word(lastDiscard_.body, 24 + 4 * static_cast<size_t>(chair_));
        if (flags & kClaimHu) Send(229080, Body(48, chair_, {{16, from}, {20, tile}, {24, 1}}));
        else Send(229005, Body(40, chair_, {{16, from}, {20, tile}}));
        break;
      }
      case MjTable::Expecting::kNothing: break;
    }
  }

 private:
  MjTable table_;
  int32_t chair_;
  int64_t now_ = 1000000;
  std::vector<Notice> seen_;
  Notice lastDiscard_;
};

// A table on the scenario's wall with the player at `chair`, its round
// started; every chair holds the hand the scenario named.
inline std::unique_ptr<Driver> Dealt(const Scenario& s, int32_t chair = 0, TableConfig config = {}) {
  if (config.wall.empty()) config = ScenarioTable(s);
  auto d = std::make_unique<Driver>(config, chair);
  d->Table().SeatPlayer(chair, kUser);
  EXPECT_EQ(d->Ready().code, 10);
  for (int32_t c = 0; c < 4; ++c) {
    std::vector<TileId> want = s.hands[static_cast<size_t>(c)], got = d->Table().Hand(c);
    std::sort(want.begin(), want.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want) << "chair " << c << " was dealt its hand";
  }
  return d;
}

inline TableConfig Quick(uint64_t seed) {
  TableConfig c;
  c.seed = seed;
  c.quick = true;
  return c;
}

// Runs the clock until the table has told the player a notice of that code
// (null: it did not come within the time).
inline const Notice* RunUntilNotice(Driver& d, int32_t code, int steps = 2000) {
  for (int i = 0; i < steps && !d.Last(code); ++i) d.Run(kStepMs);
  return d.Last(code);
}

// The round of playedwalls::PlayerRobsGang with the player (chair 0)
// passing both its win on the banker's dragon and the robbery of chair
// 3's added gang: it ends once chair 3 has added its fourth dragon to its
// peng and drawn its replacement.
struct AddedGangSeen {
  TileId dragon = kNoTile;              // the banker's, which chair 3 penged
  TileId pengOwn[2] = {kNoTile, kNoTile};  // chair 3's own two of the peng
  TileId fourth = kNoTile;              // the dragon added
};
inline void PlayToARobotsAddedGang(Driver& d, AddedGangSeen& seen) {
  seen.dragon = d.AwaitDiscard();
  ASSERT_EQ(MjTileCode(seen.dragon, kGameRuleWord), 37);
  d.Run(2000 + kStepMs);
  ASSERT_EQ(d.Send(229005, Body(40, 0, {{16, 1}, {20, seen.dragon}})).code, 10);
  const Notice* peng = d.Last(229185);
  ASSERT_NE(peng, nullptr);
  seen.pengOwn[0] = Word(peng->body, 24);
  seen.pengOwn[1] = Word(peng->body, 28);
  ASSERT_TRUE(d.RunUntil(MjTable::Expecting::kDraw)) << d.Refusals();
  const Answer draw = d.Send(229000, Body(96, 0, {}));
  ASSERT_EQ(draw.code, 10);
  ASSERT_EQ(d.Send(222080, ThrowBody(0, Word(draw.body, 4))).code, 10);
  const Notice* announced = RunUntilNotice(d, 229180);
  ASSERT_NE(announced, nullptr) << d.Refusals();
  seen.fourth = Word(announced->body, 8);
  ASSERT_EQ(d.Send(229005, Body(40, 0, {{16, 3}, {20, seen.fourth}})).code, 10) << d.Refusals();
  ASSERT_NE(RunUntilNotice(d, 229199, 200), nullptr) << "the gang was made, with its replacement";
}

}  // namespace playeddriver
