// The played table on its own clock: a simple player in the test (it draws
// when the table waits for its draw, discards its drawn tile, plays its
// flowers, wins when it may and passes every other claim) plays whole
// rounds with the three robots; requests that are not legal at that moment
// are refused with the code the client knows and counted; and the claims
// of a discard go by their rank and the seats' order.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "tools/tableserver/ts_game_bodies.h"
#include "tools/tableserver/ts_mj_table.h"

using namespace tsv;

namespace {

constexpr int32_t kUser = 1001;
constexpr int32_t kReady = 201160;
// The table's clock steps this far at a time.
constexpr int64_t kStepMs = 20;

int32_t Word(const Bytes& b, size_t at) { return at + 4 <= b.size() ? static_cast<int32_t>(WordAt(b, at)) : 0; }

// The body of a play request: the head, then words at their offsets.
Bytes Body(size_t size, int32_t chair, std::initializer_list<std::pair<size_t, int32_t>> words) {
  Bytes b(size, '\0');
  SetWordAt(b, 0, kUser);
  SetWordAt(b, 12, static_cast<uint32_t>(chair));
  for (auto [at, v] : words) SetWordAt(b, at, static_cast<uint32_t>(v));
  return b;
}

Bytes ThrowBody(int32_t chair, TileId tile) {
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

TableConfig Quick(uint64_t seed) {
  TableConfig c;
  c.seed = seed;
  c.quick = true;
  return c;
}

TEST(PlayedTable, PlaysWholeRoundsToTheirResultsAndTheNextRound) {
  for (uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
    Driver d(Quick(seed));
    d.Table().SeatPlayer(1, kUser);
    for (int round = 1; round <= 3; ++round) {
      ASSERT_EQ(d.Ready().code, 10) << d.Refusals();
      ASSERT_TRUE(d.PlayRound(30 * 60 * 1000)) << "seed " << seed << " round " << round;
      EXPECT_EQ(d.Table().Rounds(), round);
    }
    EXPECT_EQ(d.Table().Refused(), 0) << "seed " << seed << "\n" << d.Refusals();
    EXPECT_GT(d.Table().Turns(), 3 * 4);
    // Each round: its start, its all-hands record and its result, then the
    // robots ready.
    EXPECT_EQ(d.Count(kNoteRoundStart), 3u);
    EXPECT_EQ(d.Count(kNoteAllHands), 3u);
    EXPECT_EQ(d.Count(kNoteRoundResult), 3u);
    EXPECT_EQ(d.Count(kReady), 9u);
  }
}

TEST(PlayedTable, TheRoundStartNamesTheWallAndTheOwnHand) {
  Driver d(Quick(11));
  d.Table().SeatPlayer(2, kUser);
  Driver& table = d;
  ASSERT_EQ(table.Send(kReady, Body(32, 2, {})).code, 10);
  const Notice* start = d.Last(kNoteRoundStart);
  ASSERT_NE(start, nullptr);
  const Bytes& b = start->body;
  const Wall& wall = d.Table().TableWall();
  EXPECT_EQ(Word(b, 44), d.Table().Banker());
  EXPECT_EQ(Word(b, 128), wall.Break());
  EXPECT_EQ(Word(b, 152), wall.Head());
  EXPECT_EQ(Word(b, 148), wall.TailDraws());
  EXPECT_EQ(Word(b, 132), wall.FlippedIndex());
  EXPECT_EQ(Word(b, 144), wall.Flipped());
  EXPECT_EQ(Word(b, 136), wall.RoundWilds().a);
  EXPECT_EQ(Word(b, 112), 1) << "chi is offered";
  EXPECT_EQ(Word(b, 200), 2);
  const std::vector<TileId>& hand = d.Table().Hand(2);
  EXPECT_EQ(Word(b, 204 + 8), static_cast<int32_t>(hand.size()));
  for (size_t i = 0; i < hand.size(); ++i) EXPECT_EQ(Word(b, 220 + 4 * i), hand[i]);
  EXPECT_EQ(Word(b, 220 + 4 * hand.size()), -1);
  // The banker holds fourteen, the others thirteen, nobody a flower.
  for (int32_t c = 0; c < 4; ++c) {
    EXPECT_EQ(d.Table().Hand(c).size(), c == d.Table().Banker() ? 14u : 13u);
    EXPECT_EQ(Word(b, 204 + 4 * static_cast<size_t>(c)), static_cast<int32_t>(d.Table().Hand(c).size()));
    for (TileId id : d.Table().Hand(c)) EXPECT_FALSE(IsFlower(id));
  }
}

TEST(PlayedTable, RequestsNotLegalNowAreRefusedWithTheirCodesAndCounted) {
  Driver d(Quick(3));
  d.Table().SeatPlayer(1, kUser);
  // Before the round: a discard, a draw.
  EXPECT_EQ(d.Send(222080, ThrowBody(1, 5)).code, 229450);
  EXPECT_EQ(d.Send(229000, Body(96, 1, {})).code, 229101);
  ASSERT_EQ(d.Ready().code, 10);
  ASSERT_EQ(d.Table().Banker(), 0) << "a robot deals and acts first";
  const TileId own = d.Table().Hand(1).front();
  const struct {
    const char* name;
    int32_t id;
    Bytes body;
    int32_t code;
  } kCases[] = {
      {"a discard out of turn", 222080, ThrowBody(1, own), 229450},
      {"a draw out of turn", 229000, Body(96, 1, {}), 229101},
      {"a flower out of turn", 229060, Body(44, 1, {{16, 136}}), 229101},
      {"a peng with no discard", 229025, Body(64, 1, {{16, 0}, {20, own}}), 10100},
      {"a self-drawn hu out of turn", 229080, Body(48, 1, {{16, 1}, {20, own}, {24, 2}}), 10100},
      {"another chair's head", 229000, Body(96, 2, {}), 229101},
      {"a short body", 229025, Body(20, 1, {}), 10100},
      {"a discard naming 40 tiles", 222080, Body(108, 1, {{100, 40}, {104, own}}), 229450},
      {"a second ready", kReady, Body(32, 1, {}), 10100},
  };
  int32_t refused = d.Table().Refused();
  for (const auto& c : kCases) {
    EXPECT_EQ(d.Send(c.id, c.body).code, c.code) << c.name;
    EXPECT_EQ(d.Table().Refused(), ++refused) << c.name;
  }
  EXPECT_EQ(d.Refusals().find("throw"), 0u);
  // Still the same round, and it plays on.
  EXPECT_EQ(d.Table().Rounds(), 0);
  EXPECT_EQ(d.Count(kNoteRoundStart), 1u);
}

}  // namespace
