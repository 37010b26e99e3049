// The game's table at play over a headless engine: its rule word on every
// claim kind with wild tiles, its 144-tile wall, the own discard against
// each answer of the server, the discard notice of every seat (hidden and
// known hands, the quick draw, the claims offered), the flowers and gangs of
// other seats, the claimed tile's place by its giver, the clock's tick and
// the concealed gangs offered after a draw.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/core/cursor_object.h"
#include "engine/widgets/button.h"
#include "game/mj_game.h"
#include "mahjong/mj_notify_base.h"
#include "mahjong/mj_requests.h"
#include "tests/mahjong/mj_table_fixture.h"

namespace {

// The game's table with a connection of the test's.
class PlayTable : public MjGame {
 public:
  using MjGame::MjGame;
  MjConnection* GetConnection() override { return connection; }
  void AutoPlayStep() override { ++autoSteps; }
  MjConnection* connection = nullptr;
  int autoSteps = 0;
};

// Tile ids by code: code c of suit s, the k-th copy (0-3).
constexpr TileId Id(int code, int copy = 0) {
  return code < 30 ? (code / 10) * 36 + (code % 10 - 1) + 9 * copy : 108 + (code - 31) + 7 * copy;
}

class GamePlayTest : public mjtest::EngineFixture {
 protected:
  void SetUp() override {
    StartEngine(1366, 768);
    connection.replyCode = MJ_RESULT_SUCCESS;
    view.connection = &connection;
    scene->AddObject(&view);
    view.SetRect(IntRect{1, 25, 1100, 764});
    // The tiles start free; a test lays the wall when it needs one.
    view.ResetTable();
    info.Start([](MJ_START_DATA& d) {
      d.nThrowWait = 15;
      d.nPGCHWait[0] = 8;
      d.nChiAllowed = 1;
    });
  }
  // A pool tile laid at a place of a view's row.
  MjTile* Put(int view, int place, TileId id, bool faceUp = true) {
    MjTile* t = view_.FindFreeTile();
    EXPECT_NE(t, nullptr);
    t->ResetState();
    t->inUse = 1;
    t->concealed = 1;
    t->tileId = faceUp ? id : kHiddenTile;
    t->faceUp = faceUp ? 1 : 0;
    t->state = TILE_ROW;
    t->view = view;
    t->rowPlace = place;
    view_.HandPlace(view, place) = t;
    return t;
  }
  // An own hand from place 1 (and a drawn tile at place 0 when given).
  void OwnHand(std::vector<TileId> ids, TileId drawn = kNoTile) {
    for (size_t i = 0; i < ids.size(); ++i) Put(3, static_cast<int>(i) + 1, ids[i]);
    if (drawn != kNoTile) Put(3, 0, drawn);
  }
  void HiddenHand(int view, int n, bool drawn) {
    for (int i = 1; i <= n; ++i) Put(view, i, kHiddenTile, false);
    if (drawn) Put(view, 0, kHiddenTile, false);
  }
  MjDiscardNotice Discard(int chair, TileId tile, std::vector<int32_t> flags = {0, 0, 0, 0}) {
    MjDiscardNotice n;
    n.chair = chair;
    n.tile = tile;
    n.claimFlags = flags;
    return n;
  }

  mjtest::Scripted<MjConnection> connection{&app};
  PlayTable& view = *new PlayTable(&app, &info);
  MjGame& view_ = view;
};

// ---- the rule word ----------------------------------------------------------------

struct RuleCase {
  const char* name;
  int kind;  // MJ_OPTION_PENG, _GANG, _CHI
  std::vector<TileId> hand;
  TileId tile;
  int32_t flags;  // the rule word handed to the test
  bool offered;
};
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

class RuleWordTest : public ::testing::TestWithParam<RuleCase> {};

constexpr int32_t kWord = static_cast<int32_t>(0xB00C202Bu);
// The wild tile of these cases is 1-wan's first copy: code 1 is wild.
constexpr TileId kWild = Id(1);

TEST_P(RuleWordTest, DecidesTheClaim) {
  const RuleCase& c = GetParam();
  TileId hand[kTileListSize], out[kTileListSize];
  for (TileId& t : hand) t = kNoTile;
  for (size_t i = 0; i < c.hand.size(); ++i) hand[i] = c.hand[i];
  int32_t r = 0;
  if (c.kind == MJ_OPTION_PENG) r = MjPengOptions(hand, kTileListSize, c.tile, kWild, kNoTile, c.flags, out);
  if (c.kind == MJ_OPTION_GANG) r = MjGangOptions(hand, kTileListSize, c.tile, kWild, kNoTile, c.flags, out);
  if (c.kind == MJ_OPTION_CHI) r = MjChiOptions(hand, kTileListSize, c.tile, kWild, kNoTile, c.flags, out);
  EXPECT_EQ(r != 0, c.offered);
}

INSTANTIATE_TEST_SUITE_P(
    GameWord, RuleWordTest,
    ::testing::Values(
        // A discarded wild tile may be claimed (0x8), by peng, gang and chi.
        RuleCase{"PengOfAWildTile", MJ_OPTION_PENG, {Id(1, 1), Id(1, 2), Id(15)}, Id(1, 3), kWord, true},
        RuleCase{"PengOfAWildTileWithoutTheClaimBit", MJ_OPTION_PENG, {Id(1, 1), Id(1, 2)}, Id(1, 3),
                 kWord & ~MJ_RULE_CLAIM_WILD, false},
        RuleCase{"GangOfAWildTile", MJ_OPTION_GANG, {Id(1, 1), Id(1, 2), Id(1, 3)}, kWild, kWord, true},
        RuleCase{"ChiOfAWildTile", MJ_OPTION_CHI, {Id(2), Id(3)}, Id(1, 1), kWord, true},
        RuleCase{"ChiWithAWildTileInHand", MJ_OPTION_CHI, {Id(1, 1), Id(3)}, Id(2), kWord, true},
        // Wild tiles stand in for nothing: no peng of a pair made with one.
        RuleCase{"NoPengWithAWildTileForAPair", MJ_OPTION_PENG, {Id(5), Id(1, 1)}, Id(5, 1), kWord, false},
        // Chi is on (0x100 clear), and honour runs count (0x20).
        RuleCase{"ChiOfARun", MJ_OPTION_CHI, {Id(14), Id(15)}, Id(16), kWord, true},
        RuleCase{"ChiOfThreeWinds", MJ_OPTION_CHI, {Id(31), Id(32)}, Id(33), kWord, true},
        RuleCase{"ChiOfTheDragons", MJ_OPTION_CHI, {Id(35), Id(36)}, Id(37), kWord, true},
        RuleCase{"NoChiOfWindsWithoutHonourRuns", MJ_OPTION_CHI, {Id(31), Id(32)}, Id(33),
                 kWord & ~MJ_RULE_HONOUR_RUNS, false},
        RuleCase{"PengOfAPair", MJ_OPTION_PENG, {Id(24), Id(24, 1)}, Id(24, 2), kWord, true}),
    [](const ::testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

TEST_F(GamePlayTest, TheGameHas144TilesInAPoolOf168AndItsRuleWord) {
  EXPECT_EQ(view.GetTileCount(), 144);
  EXPECT_EQ(view.GetMaxTileSprites(), 144);
  EXPECT_EQ(view.GetRuleFlags(), kWord);
  EXPECT_NE(view.GetPoolTile(167), nullptr) << "168 sprites are made";
  EXPECT_FALSE(view.IsSubstituteTile(Id(2)));
  // The wall has 144 places, each a tile of its own from the first 144
  // sprites, face down; the pool's last 24 stay free.
  view.ResetTable();
  view.RoundFlow().SetUpWall();
  std::set<const MjTile*> laid;
  for (int i = 0; i < kMjWallPlaces; ++i) {
    MjTile* t = view.WallPlace(i);
    EXPECT_EQ(t != nullptr, i < 144) << i;
    if (!t) continue;
    laid.insert(t);
    EXPECT_EQ(t->tileId, kHiddenTile);
  }
  EXPECT_EQ(laid.size(), 144u);
  for (int i = 144; i < 168; ++i) EXPECT_EQ(laid.count(view.GetPoolTile(i)), 0u) << i;
}

// ---- the own discard ----------------------------------------------------------------

struct ThrowCase {
  const char* name;
  int32_t reply;
  bool drawn;  // the own draw place holds a tile
  int place;
  int result;
};
void PrintTo(const ThrowCase& c, std::ostream* os) { *os << c.name; }

class OwnDiscardTest : public GamePlayTest, public ::testing::WithParamInterface<ThrowCase> {};

TEST_P(OwnDiscardTest, ThrowsOrLeavesTheHand) {
  const ThrowCase& c = GetParam();
  connection.replyCode = c.reply;
  OwnHand({Id(2), Id(5), Id(9), Id(31)}, c.drawn ? Id(12) : kNoTile);
  view.TableClock().SetTurnPointer(6);
  MjTile* chosen = c.place <= kMjLastRowPlace ? view.HandPlace(3, c.place) : nullptr;
  const TileId id = chosen ? chosen->tileId : kNoTile;
  const int sentBefore = connection.Count(MJ_REQ_THROW);
  EXPECT_EQ(view.OPE_ThrowOneCard(c.place), c.result);
  if (c.result) {
    ASSERT_EQ(view.ThrownPlace(3), chosen);
    EXPECT_EQ(chosen->state, TILE_THROWN);
    EXPECT_EQ(chosen->depth, 3000);
    EXPECT_EQ(view.TableRows().FindTileInRow(3, id), -1);
    EXPECT_FALSE(view.TableRows().HasDrawSlotTile(3)) << "the drawn tile went into the hand";
    EXPECT_EQ(view.TableRows().GetLastHandIndex(3), 4);
    EXPECT_EQ(view.TableClock().GetTurnPointer(), 4) << "the next seat's turn";
    EXPECT_EQ(view.TableClock().GetClockValue(), 8);
  } else {
    EXPECT_EQ(view.ThrownPlace(3), nullptr);
    if (chosen) {
      EXPECT_EQ(view.HandPlace(3, c.place), chosen);
    }
    EXPECT_EQ(view.TableClock().GetTurnPointer(), 6);
  }
  // Nothing is sent when it is not the own turn or the place is empty.
  EXPECT_EQ(connection.Count(MJ_REQ_THROW) - sentBefore, c.drawn && chosen ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, OwnDiscardTest,
    ::testing::Values(ThrowCase{"Done", MJ_RESULT_SUCCESS, true, 2, 1},
                      ThrowCase{"TheDrawnTile", MJ_RESULT_SUCCESS, true, 0, 1},
                      ThrowCase{"Refused", MJ_RESULT_THROW_REFUSED, true, 2, 0},
                      ThrowCase{"NotSent", MJ_RESULT_FAILURE, true, 2, 0},
                      ThrowCase{"NotTheOwnTurn", MJ_RESULT_SUCCESS, false, 2, 0},
                      ThrowCase{"AnEmptyPlace", MJ_RESULT_SUCCESS, true, 9, 0},
                      ThrowCase{"APlaceOutsideTheRow", MJ_RESULT_SUCCESS, true, 40, 0}),
    [](const ::testing::TestParamInfo<ThrowCase>& info) { return std::string(info.param.name); });

// ---- the discard notice -----------------------------------------------------------------

// Own chair 1 (view 3); the turn passes from it to chair 0 (view 2), chair
// 3 (view 1) and chair 2 (view 0), whose discard the own seat may chi.
TEST_F(GamePlayTest, AHiddenHandsDiscardShowsTheNoticesTileAndAnIdOutsideTheSetStaysHidden) {
  HiddenHand(0, 5, true);
  EXPECT_EQ(view.OnDiscardNotice(Discard(2, Id(23))), 1);
  ASSERT_NE(view.ThrownPlace(0), nullptr);
  EXPECT_EQ(view.ThrownPlace(0)->tileId, Id(23));
  EXPECT_EQ(view.ThrownPlace(0)->faceUp, 1);
  EXPECT_EQ(view.HandPlace(0, 0), nullptr) << "the tile left the draw place";
  EXPECT_EQ(view.TableClock().GetTurnPointer(), 6) << "the own seat is next";
  EXPECT_EQ(view.TurnState().discardPending, 1);

  HiddenHand(1, 5, true);
  EXPECT_EQ(view.OnDiscardNotice(Discard(3, 144)), 1);
  ASSERT_NE(view.ThrownPlace(1), nullptr);
  EXPECT_EQ(view.ThrownPlace(1)->tileId, kHiddenTile);
  EXPECT_EQ(view.HandPlace(1, 0), nullptr);
}

TEST_F(GamePlayTest, AKnownHandGivesTheTileOfTheIdAndAMissingOneIsSkipped) {
  for (int i = 1; i <= 4; ++i) Put(1, i, Id(20 + i));
  EXPECT_EQ(view.OnDiscardNotice(Discard(3, Id(22))), 1);
  ASSERT_NE(view.ThrownPlace(1), nullptr);
  EXPECT_EQ(view.ThrownPlace(1)->tileId, Id(22));
  EXPECT_EQ(view.TableRows().FindTileInRow(1, Id(22)), -1);
  // An id the known hand does not hold throws nothing; the turn still moves.
  view.ThrownPlace(1)->state = TILE_DISCARD;
  view.DiscardPlace(1, 0) = view.ThrownPlace(1);
  view.ThrownPlace(1) = nullptr;
  EXPECT_EQ(view.OnDiscardNotice(Discard(3, Id(29))), 1);
  EXPECT_EQ(view.ThrownPlace(1), nullptr);
  EXPECT_EQ(view.TableClock().GetTurnPointer(), 0);
}

TEST_F(GamePlayTest, TheOwnDiscardShownLocallyIsNotShownAgain) {
  OwnHand({Id(2), Id(5)});
  EXPECT_EQ(view.OnDiscardNotice(Discard(1, Id(5))), 1);
  EXPECT_EQ(view.ThrownPlace(3), nullptr);
  EXPECT_GE(view.TableRows().FindTileInRow(3, Id(5)), 0);
}

TEST_F(GamePlayTest, TheClaimsOfADiscardFollowTheOwnFlagWord) {
  OwnHand({Id(12), Id(13), Id(15), Id(15, 1), Id(15, 2)});
  HiddenHand(0, 5, true);
  // Chair 2 (view 0, just before the own seat) discards a 4-tiao: peng,
  // gang and chi for the own chair, hu for chair 0.
  EXPECT_EQ(view.OnDiscardNotice(Discard(2, Id(14), {0x8, 0x1 | 0x2 | 0x4 | 0x20, 0, 0})), 1);
  EXPECT_EQ(view.TableClock().GetTurnPointer(), 6);
  for (int kind : {MJ_OPTION_PENG, MJ_OPTION_GANG, MJ_OPTION_CHI, MJ_OPTION_GUO}) {
    EXPECT_EQ(view.ClaimOption(kind).giverChair, 2) << kind;
    EXPECT_EQ(view.ClaimOption(kind).tile, Id(14)) << kind;
  }
  EXPECT_GT(view.ClaimOption(MJ_OPTION_CHI).candidateCount, 0);
  EXPECT_EQ(view.ClaimOption(MJ_OPTION_PENG).otherMayHu, 1);
  EXPECT_TRUE(view.GetClaimButton(MJ_OPTION_CHI)->IsInputEnabled());
  EXPECT_TRUE(view.GetClaimButton(MJ_OPTION_GUO)->IsInputEnabled());
  EXPECT_FALSE(view.GetClaimButton(MJ_OPTION_HU)->IsInputEnabled());

  // Another seat's discard offers no chi; pass only by its own bit.
  HiddenHand(2, 5, true);
  view.OnDiscardNotice(Discard(0, Id(14, 1), {0, 0x1, 0, 0}));
  EXPECT_EQ(view.ClaimOption(MJ_OPTION_CHI).candidateCount, 0);
  EXPECT_TRUE(view.GetClaimButton(MJ_OPTION_PENG)->IsInputEnabled());
  EXPECT_FALSE(view.GetClaimButton(MJ_OPTION_GUO)->IsInputEnabled());
}

TEST_F(GamePlayTest, TheQuickDrawJumpsTheClockWhenNobodyMayClaim) {
  info.Start([](MJ_START_DATA& d) { d.nQuickPass = 1; });
  OwnHand({Id(2), Id(5)});
  HiddenHand(0, 5, true);
  view.OnDiscardNotice(Discard(2, Id(31)));
  EXPECT_EQ(view.TurnState().discardPending, 0);
  EXPECT_EQ(view.TableClock().GetClockValue(), 1) << "the own draw comes at the next tick";
  // A claim word anywhere keeps the wait; the discard stays open.
  HiddenHand(0, 5, true);
  view.OnDiscardNotice(Discard(2, Id(32), {0, 0, 0, 0x1}));
  EXPECT_EQ(view.TurnState().discardPending, 1);
  EXPECT_EQ(view.TableClock().GetClockValue(), 8);
  // Off: the wait runs.
  info.Start([](MJ_START_DATA& d) { d.nQuickPass = 0; });
  HiddenHand(0, 5, true);
  view.OnDiscardNotice(Discard(2, Id(33)));
  EXPECT_EQ(view.TableClock().GetClockValue(), 8);
}

// ---- flowers and gangs of other seats -------------------------------------------------------

TEST_F(GamePlayTest, AnotherSeatsFlowerGoesIntoItsFlowerRowAndItsReplacementIntoTheDrawPlace) {
  view.RoundFlow().SetUpWall();
  HiddenHand(0, 5, true);
  MjFlowerDone f;
  f.chair = 2;
  f.flower = 137;
  f.replacement = Id(7);
  f.replacementWallIndex = 100;
  ASSERT_NE(view.WallPlace(100), nullptr);
  EXPECT_EQ(view.OnFlowerDone(f), 1);
  ASSERT_NE(view.FlowerPlace(0, 0), nullptr);
  EXPECT_EQ(view.FlowerPlace(0, 0)->tileId, 137);
  EXPECT_EQ(view.FlowerPlace(0, 0)->state, TILE_FLOWER);
  EXPECT_EQ(view.FlowerPlace(0, 0)->depth, 1000);
  EXPECT_NE(view.HandPlace(0, 0), nullptr) << "the replacement";
  EXPECT_EQ(view.WallPlace(100), nullptr);
  EXPECT_EQ(view.GetBoard(0)->flowerCount, 1);
  EXPECT_EQ(view.TableClock().GetTurnPointer(), 0);
  // Without a replacement the turn passes on; an empty draw place lays nothing.
  f.replacement = kNoTile;
  f.flower = 138;
  view.HandPlace(0, 0) = nullptr;
  EXPECT_EQ(view.OnFlowerDone(f), 1);
  EXPECT_EQ(view.FlowerPlace(0, 1), nullptr);
  EXPECT_EQ(view.TableClock().GetTurnPointer(), 6);
  EXPECT_EQ(view.TableClock().GetClockValue(), 8);
}

TEST_F(GamePlayTest, AConcealedGangAddsThreeSecondsAndAGangOnADiscardRestartsTheDiscardWait) {
  view.RoundFlow().SetUpWall();
  HiddenHand(1, 4, true);
  view.TableClock().SetClockValue(5);
  MjGangDone g;
  g.chair = 3;
  g.giverChair = -1;
  g.tile = Id(9);
  g.own = {Id(9, 1), Id(9, 2), Id(9, 3)};
  g.replacement = kHiddenTile;
  g.replacementWallIndex = 101;
  EXPECT_EQ(view.OnGangDone(MJ_NOTIFY_GANG_DONE_B, g), 1);
  EXPECT_EQ(view.TableClock().GetClockValue(), 8);
  EXPECT_EQ(view.HandPlace(1, 17)->meldKind, MJ_OPTION_GANG);
  EXPECT_NE(view.HandPlace(1, 0), nullptr) << "the replacement";
  EXPECT_EQ(view.TableClock().GetTurnPointer(), 2);

  // Chair 2 (view 0) gangs the opposite seat's discard.
  HiddenHand(0, 4, false);
  MjTile* thrown = view.FindFreeTile();
  thrown->ResetState();
  thrown->inUse = thrown->faceUp = 1;
  thrown->tileId = Id(27);
  thrown->state = TILE_THROWN;
  thrown->view = 1;
  view.ThrownPlace(1) = thrown;
  g.chair = 2;
  g.giverChair = 3;
  g.tile = Id(27);
  g.own = {Id(27, 1), Id(27, 2), Id(27, 3)};
  g.replacementWallIndex = 102;
  EXPECT_EQ(view.OnGangDone(MJ_NOTIFY_GANG_DONE_A, g), 1);
  EXPECT_EQ(view.TableClock().GetClockValue(), 15);
  EXPECT_EQ(view.ThrownPlace(1), nullptr);
  // The giver plays just before the claimer: the claimed tile is the first.
  EXPECT_EQ(view.HandPlace(0, 17), thrown);
  EXPECT_EQ(thrown->facing, 1);
}

// ---- the claimed tile's place ------------------------------------------------------------

struct PlaceCase {
  int view, giver, place;
};

TEST_F(GamePlayTest, TheClaimedTilesPlaceFollowsItsGiver) {
  // Before the claimer, opposite it, after it; a giver that is no
  // neighbour (the claimer itself, no view) lies in the centre.
  const PlaceCase cases[] = {{3, 0, 0}, {3, 1, 1}, {3, 2, 2}, {0, 1, 0}, {0, 2, 1}, {0, 3, 2},
                             {1, 2, 0}, {1, 3, 1}, {1, 0, 2}, {2, 3, 0}, {2, 0, 1}, {2, 1, 2},
                             {3, 3, 1}, {2, -1, 1}};
  for (const PlaceCase& c : cases)
    EXPECT_EQ(view.ClaimedTilePlace(c.view, c.giver), c.place) << c.view << " from " << c.giver;
}

// ---- the clock ------------------------------------------------------------------------------

TEST_F(GamePlayTest, AtZeroTheWaitingRelayGoesOnTheThirdThirteenthAndTwentyThirdTick) {
  view.TableClock().SetClockValue(2);
  view.State().autoPlay = 1;
  view.OnClockTick();
  view.OnClockTick();
  EXPECT_EQ(view.autoSteps, 2) << "auto-play steps while the clock is above 0";
  std::vector<int> relays;
  for (int tick = 1; tick <= 25; ++tick) {
    const int before = connection.Count(MJ_REQ_RELAY);
    view.OnClockTick();
    if (connection.Count(MJ_REQ_RELAY) > before) relays.push_back(tick);
  }
  EXPECT_EQ(relays, (std::vector<int>{3, 13, 23}));
  EXPECT_EQ(view.autoSteps, 2) << "none at 0";
}

// ---- the concealed gangs after a draw --------------------------------------------------------

TEST_F(GamePlayTest, FourTilesOfACodeOfferAGangUnlessTheyLieInAMeld) {
  info.Start([](MJ_START_DATA& d) { d.nWildA = Id(1); });
  // Four of the wild code make a concealed gang: they stand in for nothing here.
  OwnHand({Id(1, 1), Id(1, 2), Id(1, 3), Id(5)}, Id(1));
  EXPECT_EQ(view.CheckSelfDrawOptions(), 1);
  EXPECT_TRUE(view.GetClaimButton(MJ_OPTION_GANG)->IsInputEnabled());
  // Without the drawn tile: nothing.
  view.HandPlace(3, 0)->inUse = 0;
  view.HandPlace(3, 0) = nullptr;
  EXPECT_EQ(view.CheckSelfDrawOptions(), 0);
}

// ---- the own tiles, the chi choice, see cards --------------------------------------------

TEST_F(GamePlayTest, TheOwnTilesTurnTheCursorIntoTheHandAndBack) {
  OwnHand({Id(2), Id(5)});
  MjTile* t = view.HandPlace(3, 1);
  CursorObject* cursor = view.GetCursorObject();
  ASSERT_NE(cursor, nullptr);
  const plat::CursorHandle arrow = cursor->GetCursorById(0), hand = cursor->GetCursorById(1);
  ASSERT_NE(arrow, 0);
  ASSERT_NE(hand, 0);
  EXPECT_EQ(cursor->Current(), arrow);
  InputData moved;
  moved.dx = 3;
  view.OnTileEvent(MakeEvent(view.GetId(), MJ_EV_TILE_ENTER, reinterpret_cast<intptr_t>(t), 0));
  EXPECT_EQ(cursor->Current(), hand);
  EXPECT_EQ(t->hovered, 1);
  view.OnTileEvent(MakeEvent(view.GetId(), MJ_EV_TILE_LEAVE, reinterpret_cast<intptr_t>(t),
                             reinterpret_cast<intptr_t>(&moved)));
  EXPECT_EQ(cursor->Current(), arrow);
  EXPECT_EQ(t->hovered, 0);
  // A tile of an exposed meld changes nothing.
  t->meldKind = MJ_OPTION_PENG;
  view.OnTileEvent(MakeEvent(view.GetId(), MJ_EV_TILE_ENTER, reinterpret_cast<intptr_t>(t), 0));
  EXPECT_EQ(cursor->Current(), arrow);
  EXPECT_EQ(t->hovered, 0);
}

// The seat just before the own one (chair 2, view 0) discarded a 4-tiao.
void OfferChi(GamePlayTest& f, PlayTable& view, std::vector<TileId> candidates) {
  MjTile* thrown = view.FindFreeTile();
  thrown->ResetState();
  thrown->inUse = thrown->faceUp = 1;
  thrown->tileId = Id(14);
  thrown->state = TILE_THROWN;
  thrown->view = 0;
  view.ThrownPlace(0) = thrown;
  MjClaimOption& chi = view.ClaimOption(MJ_OPTION_CHI);
  chi.Clear();
  chi.giverChair = 2;
  chi.tile = Id(14);
  for (size_t i = 0; i < candidates.size(); ++i) chi.candidates[i] = candidates[i];
  chi.candidateCount = static_cast<int32_t>(candidates.size());
  view.TableInput().ShowClaimButtons(1);
  view.TableInput().EnableClaimButton(MJ_OPTION_CHI, 1);
  view.TableClock().SetTurnPointer(6);
}

TEST_F(GamePlayTest, AChiOfOneWayIsSentAtOnceAndTheClaimedTileLiesFirst) {
  OwnHand({Id(12), Id(13), Id(31), Id(32)});
  OfferChi(*this, view, {Id(12), Id(13)});
  MjTile* claimed = view.ThrownPlace(0);
  view.OnChiClicked();
  EXPECT_EQ(connection.Count(MJ_REQ_CHI), 1);
  EXPECT_EQ(connection.Count(MJ_REQ_CHI_ANNOUNCE), 0);
  EXPECT_EQ(view.State().chiNormal, 1);
  // From the seat before: the claimed tile takes the block's first place.
  EXPECT_EQ(view.HandPlace(3, 17), claimed);
  EXPECT_EQ(claimed->meldKind, MJ_OPTION_CHI);
  EXPECT_EQ(claimed->turnedPlace, 0);
  EXPECT_EQ(view.TableRows().FindTileInRow(3, Id(12)), 16);
}

TEST_F(GamePlayTest, AChiOfSeveralWaysIsChosenWithTheCancelButton) {
  OwnHand({Id(12), Id(13), Id(15), Id(16)});
  OfferChi(*this, view, {Id(12), Id(13), Id(15), Id(16)});
  view.OnChiClicked();
  EXPECT_EQ(connection.Count(MJ_REQ_CHI), 0);
  EXPECT_EQ(connection.Count(MJ_REQ_CHI_ANNOUNCE), 1);
  EXPECT_EQ(view.State().chiNormal, 0);
  EXPECT_EQ(view.TableClock().GetPendingClaim(), MJ_OPTION_CHI);
  // Pressed again: the choice is given up.
  view.OnChiClicked();
  EXPECT_EQ(view.State().chiNormal, 1);
  EXPECT_EQ(view.TableClock().GetPendingClaim(), MJ_OPTION_NONE);
}

TEST_F(GamePlayTest, TheSpectatorsSeeCardsWaitsFifteenSecondsAndStaysOffOnceAllowed) {
  app.lookOn = true;
  view.RoundFlow().SetPhasePlaying();
  HiddenHand(3, 5, false);
  Button* ask = view.GetAskCardViewButton();
  ASSERT_NE(ask, nullptr);
  view.AskLookOn();
  EXPECT_EQ(connection.Count(MJ_REQ_ASK_LOOK_ON), 1);
  EXPECT_FALSE(ask->IsInputEnabled());
  EXPECT_NE(view.GetLookOnAction(), -1);
  screen->Step(14, 1000);
  EXPECT_FALSE(ask->IsInputEnabled()) << "14 s";
  screen->Step(2, 1000);
  EXPECT_TRUE(ask->IsInputEnabled()) << "after 15 s it may ask again";

  view.AskLookOn();
  EXPECT_EQ(connection.Count(MJ_REQ_ASK_LOOK_ON), 2);
  MjLookOnAnswer yes;
  yes.watchedChair = 1;
  yes.spectator = app.userId;
  yes.allowed = 1;
  view.OnLookOnAnswer(yes);
  EXPECT_EQ(view.GetLookOnAction(), -1);
  screen->Step(16, 1000);
  EXPECT_FALSE(ask->IsInputEnabled()) << "allowed: no more asking";
  // A spectator who sees the hand already asks nothing.
  Put(3, 1, Id(5));
  view.AskLookOn();
  EXPECT_EQ(connection.Count(MJ_REQ_ASK_LOOK_ON), 2);
}

}  // namespace
