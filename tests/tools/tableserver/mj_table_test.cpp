// The played table on its own clock: a simple player in the test
// (tests/support/played_driver.h) plays whole rounds with the three
// robots; requests that are not legal at that moment
// are refused with the code the client knows and counted; and the claims
// of a discard go by their rank and the seats' order.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <random>

#include "mahjong/mj_restore.h"
#include "tests/support/played_driver.h"
#include "tools/tableserver/ts_game_bodies.h"
#include "tools/tableserver/ts_mj_table.h"

using namespace tsv;
using namespace playeddriver;
using playedwalls::DragonDiscard;
using playedwalls::kNothing;
using playedwalls::Scenario;
using playedwalls::ScenarioTable;
using playedwalls::Tiles;

namespace {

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

// The record of a running round that a returning player is answered with
// holds the round as the table stands: the start data with the wall as far
// as it was drawn, every seat's melds, discards and flowers, the concealed
// counts, the player's hand and, while a discard waits, its claim flags.
TEST(PlayedTable, TheRecordOfARunningRoundIsTheTableAsItStands) {
  Driver d(Quick(5));
  d.Table().SeatPlayer(1, kUser);
  ASSERT_EQ(d.Ready().code, 10);
  // Play until some melds and discards lie on the table.
  for (int i = 0; i < 4000 && d.Table().Turns() < 30 && d.Table().Rounds() == 0; ++i) d.PlayRound(kStepMs);
  ASSERT_EQ(d.Table().Rounds(), 0);
  const MjTable& t = d.Table();
  const Bytes b = TableRecordBody(t.RestoreRecord(d.Now()));
  ASSERT_EQ(b.size(), 5132u);
  EXPECT_EQ(Word(b, 128), t.TableWall().Break());
  EXPECT_EQ(Word(b, 152), t.TableWall().Head());
  EXPECT_EQ(Word(b, 148), t.TableWall().TailDraws());
  EXPECT_EQ(Word(b, 44), t.Banker());
  EXPECT_EQ(Word(b, 56) & 0x1, 1) << "playing";
  int melds = 0;
  for (size_t c = 0; c < 4; ++c) {
    const int32_t chair = static_cast<int32_t>(c);
    SCOPED_TRACE(chair);
    int listed = 0;
    for (size_t list = 0; list < 5; ++list) listed += Word(b, 196 + 688 * list + 672 + 4 * c);
    const int added = Word(b, 196 + 688 * 4 + 672 + 4 * c);
    EXPECT_EQ(listed - added, t.MeldCount(chair)) << "an added gang is listed with its peng";
    melds += listed;
    ASSERT_EQ(Word(b, 4212 + 4 * c), static_cast<int32_t>(t.Discards(chair).size()));
    for (size_t i = 0; i < t.Discards(chair).size(); ++i) EXPECT_EQ(Word(b, 3636 + 144 * c + 4 * i), t.Discards(chair)[i]);
    ASSERT_EQ(Word(b, 4804 + 4 * c), static_cast<int32_t>(t.Flowers(chair).size()));
    EXPECT_EQ(Word(b, 4888 + 4 * c), static_cast<int32_t>(t.Hand(chair).size()));
  }
  EXPECT_GT(melds + static_cast<int>(t.Discards(0).size()), 0);
  const std::vector<TileId>& own = t.Hand(1);
  for (size_t i = 0; i < 32; ++i) EXPECT_EQ(Word(b, 4904 + 4 * i), i < own.size() ? own[i] : -1);
}

struct ClaimCase {
  const char* name;
  bool chi3, peng2, hu1, hu3;
  int32_t winner;  // -1: a meld, by meldChair
  int32_t meldCode, meldChair;
};

class ClaimPriority : public ::testing::TestWithParam<ClaimCase> {};

// The player (chair 0, the banker) discards a 5 of the third suit; chair 3
// plays next, then 2, then 1.
TEST_P(ClaimPriority, GoesByRankThenByTheNearerSeat) {
  const ClaimCase& c = GetParam();
  Tiles t;
  const TileId discard = t.Of({25})[0];
  Scenario s;
  s.banker = 0;
  s.hands[0] = t.Of({2, 3, 5, 6, 8, 9, 13, 16, 19, 32, 35, 37, 27});
  s.hands[0].push_back(discard);
  // Chair 3: a run for the chi, or a hand that wins on the 5.
  s.hands[3] = c.hu3 ? t.Of({21, 22, 23, 24, 26, 32, 32, 32, 35, 35, 37, 37, 37})
                     : c.chi3 ? t.Of({23, 24, 31, 33, 34, 36, 1, 4, 7, 11, 14, 17, 12}) : t.Of(kNothing);
  s.hands[2] = c.peng2 ? t.Of({25, 25, 31, 33, 34, 36, 1, 4, 7, 11, 14, 17, 12}) : t.Of(kNothing);
  s.hands[1] = c.hu1 ? t.Of({26, 27, 2, 3, 4, 12, 13, 14, 28, 28, 28, 36, 36}) : t.Of(kNothing);
  const auto dealt = Dealt(s);
  ASSERT_FALSE(::testing::Test::HasFailure());
  Driver& d = *dealt;
  ASSERT_EQ(d.Send(222080, ThrowBody(0, discard)).code, 10) << d.Refusals();
  d.Run(2000);
  if (c.winner >= 0) {
    const Notice* result = d.Last(kNoteRoundResult);
    ASSERT_NE(result, nullptr) << c.name;
    EXPECT_EQ(Word(result->body, 536), c.winner) << c.name;
    EXPECT_EQ(Word(result->body, 532), 0) << c.name << ": the player gave the tile";
    EXPECT_EQ(Word(result->body, 540), discard);
    return;
  }
  const Notice* meld = d.Last(c.meldCode);
  ASSERT_NE(meld, nullptr) << c.name;
  EXPECT_EQ(Word(meld->body, 12), c.meldChair) << c.name;
  EXPECT_EQ(Word(meld->body, 16), 0);
  EXPECT_EQ(Word(meld->body, 20), discard);
  EXPECT_EQ(d.Count(kNoteRoundResult), 0u);
  EXPECT_EQ(d.Table().Refused(), 0) << d.Refusals();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClaimPriority,
    ::testing::Values(ClaimCase{"peng over chi", true, true, false, false, -1, 229185, 2},
                      ClaimCase{"hu over peng", false, true, false, true, 3, 0, 0},
                      ClaimCase{"the nearer hu", false, false, true, true, 3, 0, 0},
                      ClaimCase{"hu of a farther seat over a nearer peng", false, true, true, false, 1, 0, 0}));

// A robot's discard the player would peng while a seat that may win on it
// is still deciding: the peng is held (210050); the win takes the tile.
TEST(PlayedTable, AClaimThatAWinMayStillBeatIsHeld) {
  // The banker holds four runs, a 9 and a lone dragon, which its auto-play
  // choice throws; the player, next, holds two of it; chair 3 wins on it.
  const auto dealt = Dealt(DragonDiscard(true, true));
  Driver& d = *dealt;
  // The robot's discard comes after the deal.
  const TileId tile = d.AwaitDiscard();
  const Notice* discard = d.Last(222170);
  ASSERT_NE(discard, nullptr);
  ASSERT_EQ(MjTileCode(tile, kGameRuleWord), 37);
  ASSERT_EQ(Word(discard->body, 24) & (kClaimPeng | kClaimPass), kClaimPeng | kClaimPass);
  ASSERT_EQ(Word(discard->body, 24 + 12) & kClaimHu, kClaimHu);
  const std::vector<TileId>& hand = d.Table().Hand(0);
  const Bytes peng = Body(64, 0, {{16, 1}, {20, tile}, {24, hand[0]}, {28, hand[1]}, {32, -1}});
  EXPECT_EQ(d.Send(229025, peng).code, 210050);
  d.Run(1000);
  const Notice* result = d.Last(kNoteRoundResult);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(Word(result->body, 536), 3);
  EXPECT_EQ(Word(result->body, 532), 1);
  EXPECT_EQ(d.Table().Refused(), 0) << d.Refusals();
}

// The same peng held for chair 3's win, when chair 3 passes that win: the
// time-out (229165) tells the player its claim may go on, and the peng
// repeated is made.
TEST(PlayedTable, AHeldClaimIsReleasedWhenTheHigherClaimIsPassed) {
  const Scenario s = DragonDiscard(true, true);
  TableConfig c = ScenarioTable(s);
  c.passingRobots = 1u << 3;
  const auto dealt = Dealt(s, 0, c);
  Driver& d = *dealt;
  const TileId tile = d.AwaitDiscard();
  ASSERT_EQ(Word(d.Last(222170)->body, 24 + 12) & kClaimHu, kClaimHu) << "chair 3 may win on it";
  const std::vector<TileId>& hand = d.Table().Hand(0);
  const Bytes peng = Body(64, 0, {{16, 1}, {20, tile}, {24, hand[0]}, {28, hand[1]}, {32, -1}});
  EXPECT_EQ(d.Send(229025, peng).code, 210050);
  EXPECT_EQ(d.Count(229165), 0u);
  d.Run(1000);
  EXPECT_EQ(d.Count(229165), 1u) << "the release";
  EXPECT_EQ(d.Last(kNoteRoundResult), nullptr);
  EXPECT_EQ(d.Send(229025, peng).code, 10) << d.Refusals();
  EXPECT_EQ(d.Table().MeldCount(0), 1);
  ASSERT_NE(d.Last(229185), nullptr);
  EXPECT_EQ(Word(d.Last(229185)->body, 12), 0);
  EXPECT_EQ(d.Table().PlayerExpected(), MjTable::Expecting::kTurn);
  EXPECT_EQ(d.Table().Refused(), 0) << d.Refusals();
}

// Any body of any length for every play request, at any moment of a
// round, is judged without reading past it: refused (and counted) or
// answered, never more.
TEST(PlayedTable, BodiesOfAnyLengthAndWordsAreJudgedSafely) {
  Driver d(Quick(21));
  d.Table().SeatPlayer(1, kUser);
  ASSERT_EQ(d.Ready().code, 10);
  std::mt19937_64 random(5);
  const int32_t ids[] = {222080, 229000, 229005, 229010, 229015, 229020, 229025,
                         229030, 229045, 229047, 229049, 229060, 229080, 229510};
  for (int round = 0; round < 400; ++round) {
    for (int32_t id : ids) {
      const size_t size = std::uniform_int_distribution<size_t>(0, 140)(random);
      Bytes body(size, '\0');
      for (char& ch : body) ch = static_cast<char>(random());
      // Half of them carry the player's head, so that they reach the table.
      if (size >= 16 && round % 2) SetWordAt(body, 12, 1);
      Request r;
      r.id = id;
      r.body = body;
      r.replyWanted = true;
      Answer a;
      TableOutput out;
      d.Table().OnRequest(r, d.Now(), &a, &out);
    }
    d.Run(kStepMs * 10);
  }
  EXPECT_GT(d.Table().Refused(), 0);
  d.Refusals();
}

// The player's own claims and gangs, each on a dealt wall: a peng, a chi
// and a gang on a robot's discard (announced, then made), a concealed gang,
// and what is refused beside them.
struct OwnPlay : public ::testing::Test {
  Tiles t;
  Scenario s;
  std::unique_ptr<Driver> d;
  TileId discard = kNoTile;
  // The banker (chair 1, just before the player) throws its lone dragon.
  void SetUpBanker() {
    s.banker = 1;
    s.hands[1] = t.Of({1, 2, 3, 11, 12, 13, 22, 23, 24, 14, 15, 16, 9, 37});
  }
  void Deal() {
    d = Dealt(s);
    ASSERT_FALSE(HasFailure());
  }
  void WaitDiscard() {
    discard = d->AwaitDiscard();
    ASSERT_NE(discard, kNoTile);
  }
  // The banker's dragon to a player who holds `own` (its first tiles the
  // dragons), the seats after it claiming nothing of it: dealt, and the
  // discard come.
  void DealTheDragon(std::initializer_list<int> own) {
    SetUpBanker();
    s.hands[0] = t.Of(own);
    s.hands[2] = t.Of(kNothing);
    s.hands[3] = t.Of({2, 5, 8, 12, 15, 18, 21, 27, 29, 32, 34, 36, 35});
    ASSERT_NO_FATAL_FAILURE(Deal());
    ASSERT_NO_FATAL_FAILURE(WaitDiscard());
  }
  // The player's peng of the discard with its first two tiles (announced
  // first when told): answered done; the pair.
  std::vector<TileId> Peng(bool announce) {
    const std::vector<TileId> pair = {d->Table().Hand(0)[0], d->Table().Hand(0)[1]};
    if (announce) d->Send(229010, Claim({pair[0], pair[1]}));
    EXPECT_EQ(d->Send(229025, Claim({pair[0], pair[1]})).code, 10) << d->Refusals();
    return pair;
  }
  Bytes Claim(std::initializer_list<TileId> own, int32_t kind = 0) {
    std::vector<TileId> ids(own);
    ids.resize(3, -1);
    return Body(64, 0, {{16, 1}, {20, discard}, {24, ids[0]}, {28, ids[1]}, {32, ids[2]}, {36, kind}});
  }
};

TEST_F(OwnPlay, APengOnTheDiscardThenTheOwnDiscard) {
  ASSERT_NO_FATAL_FAILURE(DealTheDragon({37, 37, 31, 33, 4, 7, 17, 18, 26, 28, 25, 6, 19}));
  Peng(true);
  ASSERT_FALSE(HasFailure());
  EXPECT_EQ(d->Table().MeldCount(0), 1);
  EXPECT_EQ(d->Table().Hand(0).size(), 11u);
  EXPECT_TRUE(d->Table().Discards(1).empty()) << "the claimed tile left the discards";
  const Notice* echo = d->Last(229185);
  ASSERT_NE(echo, nullptr);
  EXPECT_EQ(Word(echo->body, 12), 0);
  EXPECT_EQ(Word(echo->body, 20), discard);
  ASSERT_EQ(d->Table().PlayerExpected(), MjTable::Expecting::kTurn);
  EXPECT_EQ(d->Send(222080, ThrowBody(0, d->Table().Hand(0)[3])).code, 10);
  EXPECT_EQ(d->Table().Refused(), 0) << d->Refusals();
}

TEST_F(OwnPlay, AChiOnTheDiscardOfTheSeatBefore) {
  s.banker = 1;
  // The lone 9 of the first suit goes; the player holds 7 and 8.
  s.hands[1] = t.Of({31, 31, 31, 11, 12, 13, 22, 23, 24, 14, 15, 16, 35, 9});
  s.hands[0] = t.Of({7, 8, 32, 33, 4, 17, 18, 26, 28, 25, 6, 19, 36});
  s.hands[2] = t.Of({1, 4, 34, 11, 14, 17, 21, 27, 29, 12, 15, 18, 37});
  s.hands[3] = t.Of({2, 5, 32, 2, 5, 32, 21, 27, 28, 1, 34, 36, 37});
  ASSERT_NO_FATAL_FAILURE(Deal());
  ASSERT_NO_FATAL_FAILURE(WaitDiscard());
  ASSERT_EQ(MjTileCode(discard, kGameRuleWord), 9) << "the banker throws its 9";
  ASSERT_EQ(Word(d->Last(222170)->body, 24) & kClaimChi, kClaimChi);
  const TileId seven = d->Table().Hand(0)[0], eight = d->Table().Hand(0)[1];
  d->Send(229020, Claim({seven, eight}));
  const Answer a = d->Send(229030, Claim({seven, eight}));
  ASSERT_EQ(a.code, 10) << d->Refusals();
  ASSERT_NE(d->Last(229190), nullptr);
  EXPECT_EQ(d->Table().MeldCount(0), 1);
  EXPECT_EQ(d->Table().PlayerExpected(), MjTable::Expecting::kTurn);
  EXPECT_EQ(d->Table().Refused(), 0) << d->Refusals();
}

TEST_F(OwnPlay, AGangOnTheDiscardDrawsItsReplacementFromTheTail) {
  ASSERT_NO_FATAL_FAILURE(DealTheDragon({37, 37, 37, 31, 4, 7, 17, 18, 26, 28, 25, 6, 19}));
  ASSERT_EQ(Word(d->Last(222170)->body, 24) & kClaimGang, kClaimGang);
  const std::vector<TileId>& h = d->Table().Hand(0);
  const std::vector<TileId> three = {h[0], h[1], h[2]};
  const int32_t tailBefore = d->Table().TableWall().TailDraws();
  const Answer announce = d->Send(229015, Claim({three[0], three[1], three[2]}, 1));
  EXPECT_EQ(announce.code, 10);
  EXPECT_EQ(announce.body.size(), 48u);
  const Answer a = d->Send(229045, Claim({three[0], three[1], three[2]}));
  ASSERT_EQ(a.code, 10) << d->Refusals();
  ASSERT_EQ(a.body.size(), 32u);
  const int32_t replacement = Word(a.body, 4), wallIndex = Word(a.body, 8);
  EXPECT_GT(d->Table().TableWall().TailDraws(), tailBefore);
  EXPECT_TRUE(d->Table().TableWall().Taken(wallIndex));
  EXPECT_EQ(d->Table().TableWall().At(wallIndex), replacement);
  EXPECT_EQ(d->Table().Hand(0).back(), replacement);
  ASSERT_NE(d->Last(229195), nullptr);
  EXPECT_EQ(Word(d->Last(229195)->body, 40), replacement);
  EXPECT_EQ(d->Table().Refused(), 0) << d->Refusals();
}

TEST_F(OwnPlay, AConcealedGangOnTheOwnTurnAndNoFlowerThatIsNotInTheHand) {
  s.banker = 0;
  s.hands[0] = t.Of({35, 35, 35, 35, 31, 4, 7, 17, 18, 26, 28, 25, 6, 19});
  s.hands[1] = t.Of(kNothing);
  s.hands[2] = t.Of({2, 5, 8, 12, 15, 18, 21, 27, 29, 32, 34, 36, 37});
  s.hands[3] = t.Of({3, 6, 9, 13, 16, 19, 22, 24, 26, 33, 31, 36, 34});
  ASSERT_NO_FATAL_FAILURE(Deal());
  const std::vector<TileId> h = d->Table().Hand(0);
  const std::vector<TileId> gang = {h[0], h[1], h[2], h[3]};
  const Answer a = d->Send(229047, Body(64, 0, {{16, 0}, {20, gang[0]}, {24, gang[1]}, {28, gang[2]}, {32, gang[3]}}));
  ASSERT_EQ(a.code, 10) << d->Refusals();
  EXPECT_EQ(d->Table().MeldCount(0), 1);
  ASSERT_NE(d->Last(229197), nullptr);
  EXPECT_EQ(Word(a.body, 4), d->Table().Hand(0).back());
  // A second gang of the same tiles is no longer there to make.
  EXPECT_EQ(d->Send(229047, Body(64, 0, {{16, 0}, {20, gang[0]}, {24, gang[1]}, {28, gang[2]}, {32, gang[3]}})).code,
            10100);
  EXPECT_EQ(d->Table().Refused(), 1);
  // A flower that is not in the hand is not played.
  EXPECT_EQ(d->Send(229060, Body(44, 0, {{16, 143}})).code, 229101);
  EXPECT_EQ(d->Table().Refused(), 2);
}

TEST_F(OwnPlay, NoTileIsAddedToAPengWithoutTheFourthInTheHand) {
  ASSERT_NO_FATAL_FAILURE(DealTheDragon({37, 37, 31, 33, 4, 7, 17, 18, 26, 28, 25, 6, 19}));
  const std::vector<TileId> pair = Peng(false);
  ASSERT_FALSE(HasFailure());
  // Without the fourth tile in the hand no gang is added.
  const Answer refused = d->Send(229049, Body(64, 0, {{16, 0}, {20, 5}, {24, discard}, {28, pair[0]}, {32, pair[1]}}));
  EXPECT_EQ(refused.code, 10100);
  EXPECT_EQ(d->Table().Refused(), 1);
  d->Refusals();
}

// After its peng the player draws the fourth tile of it and adds it to the
// peng, announced first; nobody can rob it, and it brings a replacement from
// the tail. The robots between draw lone honours and throw them.
TEST_F(OwnPlay, TheFourthTileIsAddedToTheOwnPeng) {
  SetUpBanker();
  s.hands[0] = t.Of({37, 37, 31, 33, 4, 7, 17, 18, 26, 28, 25, 6, 19});
  s.hands[3] = t.Of({1, 2, 3, 4, 5, 6, 11, 12, 13, 14, 15, 16, 9});
  s.hands[2] = t.Of({29, 22, 23, 24, 25, 26, 7, 8, 9, 17, 18, 19, 27});
  s.draws = t.Of({32, 34, 35, 37});
  ASSERT_NO_FATAL_FAILURE(Deal());
  ASSERT_NO_FATAL_FAILURE(WaitDiscard());
  const std::vector<TileId> pair = Peng(false);
  ASSERT_FALSE(HasFailure());
  const TileId claimed = discard;
  // The 28 goes: nobody can claim it.
  ASSERT_EQ(MjTileCode(d->Table().Hand(0)[7], kGameRuleWord), 28);
  ASSERT_EQ(d->Send(222080, ThrowBody(0, d->Table().Hand(0)[7])).code, 10);
  ASSERT_TRUE(d->RunUntil(MjTable::Expecting::kDraw)) << d->Refusals();
  const Answer draw = d->Send(229000, Body(96, 0, {}));
  ASSERT_EQ(draw.code, 10);
  const TileId fourth = Word(draw.body, 4);
  ASSERT_EQ(fourth, s.draws[3]);
  const Bytes gang = Body(64, 0, {{16, 0}, {20, fourth}, {24, claimed}, {28, pair[0]}, {32, pair[1]}, {36, 2}});
  EXPECT_EQ(d->Send(229015, gang).code, 10) << d->Refusals();
  const Answer added = d->Send(229049, gang);
  ASSERT_EQ(added.code, 10) << d->Refusals();
  ASSERT_EQ(added.body.size(), 32u);
  EXPECT_EQ(Word(added.body, 4), d->Table().Hand(0).back());
  const Notice* echo = d->Last(229199);
  ASSERT_NE(echo, nullptr);
  EXPECT_EQ(Word(echo->body, 20), fourth);
  EXPECT_EQ(d->Table().MeldCount(0), 1) << "the peng became the gang";
  EXPECT_EQ(d->Table().PlayerExpected(), MjTable::Expecting::kTurn);
  EXPECT_EQ(d->Table().Refused(), 0) << d->Refusals();
}

// The first round starts by itself a moment after the player entered when
// the table is told so, and only the first: the next one waits for the
// player's ready. A ready that comes first starts the round once.
TEST(PlayedTable, TheFirstRoundStartsByItselfOnceThePlayerEnteredWhenToldSo) {
  for (bool startFirst : {false, true}) {
    TableConfig c = Quick(2);
    c.startFirst = startFirst;
    Driver d(c);
    d.Table().SeatPlayer(1, kUser);
    d.Table().PlayerEntered(d.Now());
    d.Run(5000);
    ASSERT_EQ(d.Count(kNoteRoundStart), startFirst ? 1u : 0u) << startFirst;
    if (!startFirst) continue;
    ASSERT_TRUE(d.PlayRound(30 * 60 * 1000));
    d.Run(5000);
    EXPECT_EQ(d.Count(kNoteRoundStart), 1u) << "the second round waits for the ready";
    EXPECT_EQ(d.Ready().code, 10);
    EXPECT_EQ(d.Count(kNoteRoundStart), 2u);
    EXPECT_EQ(d.Table().Refused(), 0) << d.Refusals();
  }
  TableConfig c = Quick(2);
  c.startFirst = true;
  Driver d(c);
  d.Table().SeatPlayer(1, kUser);
  d.Table().PlayerEntered(d.Now());
  ASSERT_EQ(d.Ready().code, 10);
  d.Run(5000);
  EXPECT_EQ(d.Count(kNoteRoundStart), 1u) << "the ready started it";
  EXPECT_EQ(d.Table().Refused(), 0) << d.Refusals();
}

struct RaceCase {
  const char* name;
  bool chair3Wins;
  int32_t notice;  // what chair 3's claim makes
};

class DrawRace : public ::testing::TestWithParam<RaceCase> {};

// The player, next to draw, draws as soon as the discard comes (it claims
// nothing of it) while chair 3 is still deciding: chair 3's claim takes the
// tile, and the draw, which crossed it, gets no tile and is not refused. A
// draw after that is out of turn and refused.
TEST_P(DrawRace, ADrawThatAClaimForestalledIsNotRefused) {
  const RaceCase& c = GetParam();
  const auto dealt = Dealt(DragonDiscard(c.chair3Wins));
  Driver& d = *dealt;
  ASSERT_NE(d.AwaitDiscard(), kNoTile);
  EXPECT_EQ(d.Send(229000, Body(96, 0, {})).code, 229101);
  const Notice* claim = d.Last(c.notice);
  ASSERT_NE(claim, nullptr) << c.name;
  EXPECT_EQ(Word(claim->body, c.chair3Wins ? 536 : 12), 3) << c.name;
  EXPECT_EQ(d.Table().Refused(), 0) << c.name << "\n" << d.Refusals();
  EXPECT_EQ(d.Send(229000, Body(96, 0, {})).code, 229101);
  EXPECT_EQ(d.Table().Refused(), 1) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, DrawRace,
                         ::testing::Values(RaceCase{"a win on the discard", true, kNoteRoundResult},
                                           RaceCase{"a peng of the discard", false, 229185}));

// A robot won on the discard while the player still held its chance to
// claim it: what the player sent on that discard before it heard the
// result changes nothing and is not refused; the same requests on another
// tile, and acts that name no window, still are.
TEST(PlayedTable, RequestsThatCrossedTheResultAreNotRefused) {
  const Scenario s = DragonDiscard(true, true);
  const auto dealt = Dealt(s);
  Driver& d = *dealt;
  const TileId tile = d.AwaitDiscard();
  ASSERT_NE(tile, kNoTile);
  ASSERT_EQ(Word(d.Last(222170)->body, 24) & kClaimPeng, kClaimPeng);
  d.Run(1000);
  ASSERT_NE(d.Last(kNoteRoundResult), nullptr);
  ASSERT_EQ(Word(d.Last(kNoteRoundResult)->body, 536), 3);
  const TileId other = s.hands[0][2];
  const struct {
    const char* name;
    int32_t id;
    Bytes body;
    int32_t code;
    bool refused;
  } kCases[] = {
      {"the pass on the won discard", 229005, Body(40, 0, {{16, 1}, {20, tile}}), 10, false},
      {"a peng of it", 229025, Body(64, 0, {{16, 1}, {20, tile}, {24, s.hands[0][0]}, {28, s.hands[0][1]}}), 210050,
       false},
      {"a win on it", 229080, Body(48, 0, {{16, 1}, {20, tile}, {24, 1}}), 210050, false},
      {"the draw it forestalled", 229000, Body(96, 0, {}), 229101, false},
      {"a second draw", 229000, Body(96, 0, {}), 229101, true},
      {"a pass on another tile", 229005, Body(40, 0, {{16, 1}, {20, other}}), 10100, true},
      {"a pass naming another discarder", 229005, Body(40, 0, {{16, 2}, {20, tile}}), 10100, true},
      {"a self-drawn win", 229080, Body(48, 0, {{16, 0}, {20, other}, {24, 2}}), 10100, true},
      {"a discard", 222080, ThrowBody(0, other), 229450, true},
  };
  int32_t refused = d.Table().Refused();
  for (const auto& c : kCases) {
    EXPECT_EQ(d.Send(c.id, c.body).code, c.code) << c.name;
    if (c.refused) ++refused;
    EXPECT_EQ(d.Table().Refused(), refused) << c.name << "\n" << d.Refusals();
  }
}

// The banker's lone dragon, which nobody can claim: a table told to draw
// at once tells the player, who draws next, at once (229165), so that it
// need not wait for its clock; otherwise the time-out comes only when the
// claim time is up.
TEST(PlayedTable, ATableThatDrawsAtOnceTellsThePlayerAtOnceThatNobodyClaimed) {
  for (bool atOnce : {true, false}) {
    SCOPED_TRACE(atOnce ? "told at once" : "told when the time is up");
    Tiles t;
    Scenario s;
    s.banker = 1;
    s.hands[1] = t.Of({1, 2, 3, 11, 12, 13, 21, 22, 23, 14, 15, 16, 9, 37});
    s.hands[0] = t.Of({37, 31, 33, 4, 7, 17, 18, 26, 28, 24, 6, 19, 2});
    s.hands[3] = t.Of(kNothing);
    s.hands[2] = t.Of(kNothing);
    TableConfig c = ScenarioTable(s);
    c.drawAtOnce = atOnce;
    c.claimWait = 8;
    const auto dealt = Dealt(s, 0, c);
    Driver& d = *dealt;
    ASSERT_NE(d.AwaitDiscard(), kNoTile);
    d.Run(kStepMs);
    ASSERT_EQ(d.Table().PlayerExpected(), MjTable::Expecting::kDraw);
    EXPECT_EQ(d.Count(229165), atOnce ? 1u : 0u);
    if (!atOnce) {
      d.Run(8000 + 1200);
      EXPECT_EQ(d.Count(229165), 1u) << "the claim time ran out";
    }
    EXPECT_EQ(d.Send(229000, Body(96, 0, {})).code, 10);
    EXPECT_EQ(d.Table().Refused(), 0) << d.Refusals();
  }
}

// The robot after the player waits on the dragon that the player adds to
// its peng, and robs the added gang with its win. The player's gang
// request, sent right after its announcement or only after the result
// crossed it, is held (210050) and not refused; one naming another tile
// after the result is.
TEST(PlayedTable, ARobotRobsThePlayersAddedGang) {
  for (bool late : {false, true}) {
    SCOPED_TRACE(late ? "the gang request after the result" : "the gang request at once");
    const playedwalls::RobbedGang g;
    const auto dealt = Dealt(g.s);
    Driver& d = *dealt;
    const TileId dragon = d.AwaitDiscard();
    ASSERT_EQ(MjTileCode(dragon, kGameRuleWord), 37);
    const std::vector<TileId> hand = d.Table().Hand(0);
    const Bytes peng = Body(64, 0, {{16, 1}, {20, dragon}, {24, hand[0]}, {28, hand[1]}, {32, -1}});
    d.Send(229010, peng);
    ASSERT_EQ(d.Send(229025, peng).code, 10) << d.Refusals();
    const auto thrown = std::find_if(hand.begin(), hand.end(),
                                     [&](TileId id) { return MjTileCode(id, kGameRuleWord) == g.playerDiscard; });
    ASSERT_NE(thrown, hand.end());
    ASSERT_EQ(d.Send(222080, ThrowBody(0, *thrown)).code, 10);
    // Chair 3 pengs it and throws its 1; the others throw lone winds.
    ASSERT_TRUE(d.RunUntil(MjTable::Expecting::kDraw)) << d.Refusals();
    ASSERT_EQ(d.Table().MeldCount(3), 1) << "chair 3 penged the player's discard";

    const Answer draw = d.Send(229000, Body(96, 0, {}));
    ASSERT_EQ(draw.code, 10);
    const TileId fourth = Word(draw.body, 4);
    ASSERT_EQ(fourth, g.s.draws[2]);
    const Bytes gang = Body(64, 0, {{16, 0}, {20, fourth}, {24, dragon}, {28, hand[0]}, {32, hand[1]}, {36, 2}});
    ASSERT_EQ(d.Send(229015, gang).code, 10) << d.Refusals();
    if (!late) {
      EXPECT_EQ(d.Send(229049, gang).code, 210050);
    }
    d.Run(1000);
    const Notice* result = d.Last(kNoteRoundResult);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(Word(result->body, 536), 3);
    EXPECT_EQ(Word(result->body, 532), 0) << "the player gave the tile";
    EXPECT_EQ(Word(result->body, 540), fourth);
    if (late) {
      EXPECT_EQ(d.Send(229049, gang).code, 210050);
    }
    EXPECT_EQ(d.Table().Refused(), 0) << d.Refusals();
    const Bytes other = Body(64, 0, {{16, 0}, {20, hand[2]}, {24, dragon}, {28, hand[0]}, {32, hand[1]}, {36, 2}});
    EXPECT_EQ(d.Send(229049, other).code, 10100);
    EXPECT_EQ(d.Table().Refused(), 1);
  }
}

// The player may win on the banker's dragon, which chair 3 pengs: the peng
// is held while the player decides, and released when the player passes
// its win. Chair 3 later adds the fourth dragon to that peng; the player,
// offered the win on it with the announcement, robs the added gang.
TEST(PlayedTable, ARobotsPengHeldForThePlayersWinGoesOnWhenThePlayerPassesAndThePlayerRobsItsAddedGang) {
  const playedwalls::PlayerRobsGang g;
  const auto dealt = Dealt(g.s);
  Driver& d = *dealt;
  const TileId dragon = d.AwaitDiscard();
  ASSERT_EQ(MjTileCode(dragon, kGameRuleWord), 37);
  ASSERT_EQ(Word(d.Last(222170)->body, 24) & kClaimHu, kClaimHu) << "the player may win on it";
  ASSERT_EQ(Word(d.Last(222170)->body, 24 + 12) & kClaimPeng, kClaimPeng) << "chair 3 may peng it";
  // Chair 3 has decided long since; its peng waits for the player.
  d.Run(2000 + kStepMs);
  EXPECT_EQ(d.Last(229185), nullptr);
  EXPECT_NE(d.Last(229170), nullptr) << "chair 3 announced its peng";
  EXPECT_EQ(d.Table().PlayerExpected(), MjTable::Expecting::kClaim);
  EXPECT_EQ(d.Send(229005, Body(40, 0, {{16, 1}, {20, dragon}})).code, 10);
  const Notice* peng = d.Last(229185);
  ASSERT_NE(peng, nullptr) << "the pass released the peng";
  EXPECT_EQ(Word(peng->body, 12), 3);
  EXPECT_EQ(Word(peng->body, 20), dragon);
  // The player draws the 6 and throws it; chair 3 draws the fourth dragon.
  ASSERT_TRUE(d.RunUntil(MjTable::Expecting::kDraw)) << d.Refusals();
  const Answer draw = d.Send(229000, Body(96, 0, {}));
  ASSERT_EQ(draw.code, 10);
  ASSERT_EQ(Word(draw.body, 4), g.s.draws[2]);
  ASSERT_EQ(d.Send(222080, ThrowBody(0, Word(draw.body, 4))).code, 10);
  for (int i = 0; i < 2000 && !d.Last(229180); ++i) d.Run(kStepMs);
  const Notice* announced = d.Last(229180);
  ASSERT_NE(announced, nullptr) << d.Refusals();
  const TileId fourth = Word(announced->body, 8);
  EXPECT_EQ(fourth, g.s.draws[3]);
  EXPECT_EQ(Word(announced->body, 0), 3);
  EXPECT_EQ(Word(announced->body, 12), 2) << "added to a peng";
  EXPECT_EQ(Word(announced->body, 16) & kClaimHu, kClaimHu) << "the player may rob it";
  EXPECT_EQ(d.Send(229080, Body(48, 0, {{16, 3}, {20, fourth}, {24, 4}})).code, 10) << d.Refusals();
  const Notice* result = d.Last(kNoteRoundResult);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(Word(result->body, 536), 0);
  EXPECT_EQ(Word(result->body, 532), 3) << "chair 3 gave the tile";
  EXPECT_EQ(Word(result->body, 540), fourth);
  EXPECT_EQ(d.Count(229199), 0u) << "the robbed gang was never made";
  EXPECT_EQ(d.Table().Refused(), 0) << d.Refusals();
}

// A robot's tile added to its peng, the player passing the robbery: the
// record of the table then keeps the peng among the pengs, where it was
// claimed (the client lays the pengs first and adds the fourth tile to the
// one of its code), and names the added tile last in the added gang; the
// client's own reading of the record finds both.
TEST(PlayedTable, TheRecordKeepsARobotsAddedGangWithItsPeng) {
  const auto dealt = Dealt(playedwalls::PlayerRobsGang().s);
  Driver& d = *dealt;
  AddedGangSeen seen;
  ASSERT_NO_FATAL_FAILURE(PlayToARobotsAddedGang(d, seen));

  const Bytes b = TableRecordBody(d.Table().RestoreRecord(d.Now()));
  MjTableRecord record;
  record.Assign(reinterpret_cast<const uint8_t*>(b.data()), b.size());
  MjTableLists lists;
  std::string why;
  ASSERT_TRUE(MjReadTableLists(record, 144, 4, lists, why)) << why;
  const MjChairLists& c = lists.chairs[3];
  const int32_t counts[MJ_MELD_LISTS] = {1, 0, 0, 0, 1};
  for (int list = 0; list < MJ_MELD_LISTS; ++list) EXPECT_EQ(c.meldCounts[list], counts[list]) << "list " << list;
  const MjMeldRecord& p = c.melds[MJ_MELDS_PENG][0];
  EXPECT_EQ(p.tiles[0], seen.pengOwn[0]);
  EXPECT_EQ(p.tiles[1], seen.pengOwn[1]);
  EXPECT_EQ(p.tiles[2], seen.dragon);
  EXPECT_EQ(p.fromChair, 1);
  const MjMeldRecord& a = c.melds[MJ_MELDS_ADDED_GANG][0];
  std::vector<TileId> three(a.tiles.begin(), a.tiles.begin() + 3), peng3 = {seen.pengOwn[0], seen.pengOwn[1], seen.dragon};
  std::sort(three.begin(), three.end());
  std::sort(peng3.begin(), peng3.end());
  EXPECT_EQ(three, peng3) << "the three of the peng";
  EXPECT_EQ(a.tiles[3], seen.fourth);
  EXPECT_EQ(a.fromChair, 1);
  EXPECT_EQ(Word(b, 4888 + 4 * 3), static_cast<int32_t>(d.Table().Hand(3).size()));
  EXPECT_EQ(d.Table().Refused(), 0) << d.Refusals();
}

}  // namespace

namespace {

// How long after the round start the first notice of that code came.
int64_t FirstNoticeAfterStart(Driver& d, int32_t code) {
  const int64_t start = d.Now();
  return RunUntilNotice(d, code) ? d.Now() - start : -1;
}

struct RateCase {
  int32_t rate;
  int64_t dealMs;  // the deal at that rate, in real time
};

// A game whose clock runs N times the real one deals in 1/N of the time and
// the robots think N times as fast; the time-out of a player who does not
// act stays real (one second of the clock and the grace after it).
class FastGameClock : public ::testing::TestWithParam<RateCase> {};

TEST_P(FastGameClock, TheDealAndTheRobotsKeepPaceAndThePlayersTimeOutStaysReal) {
  const RateCase& c = GetParam();
  constexpr int64_t kPlayerTimeOutMs = 1000 + 1200;
  for (int32_t banker : {0, 1}) {
    SCOPED_TRACE(banker == 1 ? "the player deals" : "a robot deals");
    TableConfig config = Quick(3);
    config.clockRate = c.rate;
    config.firstBanker = banker;
    Driver d(config);
    d.Table().SeatPlayer(1, kUser);
    ASSERT_EQ(d.Ready().code, 10);
    if (banker == 1) {
      const int64_t at = FirstNoticeAfterStart(d, 229165);
      EXPECT_GE(at, c.dealMs + kPlayerTimeOutMs);
      EXPECT_LE(at, c.dealMs + kPlayerTimeOutMs + kStepMs);
    } else {
      const int64_t at = FirstNoticeAfterStart(d, 222170);
      EXPECT_GE(at, c.dealMs + 20 / c.rate);
      EXPECT_LE(at, c.dealMs + 80 / c.rate + kStepMs);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, FastGameClock,
                         ::testing::Values(RateCase{1, 6000}, RateCase{8, 750}, RateCase{16, 375}));

}  // namespace
