// A running table rebuilt from the table record: the wall brought in line
// with the draws, the discards, the thrown tile, the flowers, the four hands
// and every kind of meld, the panels, the clock and the turn; for a player
// (who tells the table by the relay) and for a spectator (who sends
// nothing and sees no faces); a record whose counts, tiles, chairs or wall
// indexes leave their ranges is refused whole. Also the name boards bound
// at the entry with the start button or the wait sign.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/core/canvas_object.h"
#include "engine/core/engine_log.h"
#include "engine/widgets/button.h"
#include "engine/widgets/image_font.h"
#include "mahjong/mj_restore.h"
#include "tests/mahjong/mj_table_fixture.h"

namespace {

using mjtest::TableFixture;
using mjtest::Word;

// The table record's words as the server writes them.
namespace tr {
constexpr size_t kSize = 5132;
constexpr size_t kCurrentChair = 52, kStatus = 56, kJokerIndex = 132, kTailDraws = 148, kWallHead = 152;
constexpr size_t kPengMelds = 196, kChiMelds = 884, kGangMelds = 1572, kMeldCounts = 672, kMeld = 28;
constexpr size_t kDiscards = 3636, kDiscardCounts = 4212, kFlowerCounts = 4804;
constexpr size_t kChairTileCounts = 4888, kOwnHand = 4904;
}  // namespace tr
using tr::kStatus;

class MjRestoreTest : public TableFixture {
 protected:
  void Put(size_t at, int32_t v) { info.Put(at, v); }
  void WriteRunningRound() { mjtest::WriteRunningRound(info); }
  int WallCount() {
    int n = 0;
    for (int i = 0; i < kMjWallPlaces; ++i)
      if (table.WallPlace(i)) ++n;
    return n;
  }
  int RelaysSent() { return connection.lastId == MJ_REQ_RELAY ? connection.sent : 0; }
  static std::string RunLogText() {
    std::ifstream in(RunLogPath());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST_F(MjRestoreTest, APlayerGetsTheRunningTableBackAndTellsTheTable) {
  Start(1366, 768);
  WriteRunningRound();
  table.OnLayout();
  table.ResetAll();

  // The relay that tells the other clients this player is back.
  ASSERT_EQ(RelaysSent(), 1);
  EXPECT_EQ(Word(connection.lastBody, 8), MJ_RELAY_TABLE_RESET);

  // The wall: the turned-up tile face up in its place, the two tail draws
  // and the 53 tiles from the break gone.
  ASSERT_NE(table.WallPlace(38), nullptr);
  EXPECT_EQ(table.WallPlace(38)->tileId, 77);
  EXPECT_EQ(table.WallPlace(38)->faceUp, 1);
  EXPECT_EQ(table.WallPlace(39), nullptr);
  EXPECT_EQ(table.WallPlace(36), nullptr);
  EXPECT_NE(table.WallPlace(37), nullptr);
  for (int p = 40; p < 93; ++p) EXPECT_EQ(table.WallPlace(p), nullptr) << p;
  EXPECT_NE(table.WallPlace(93), nullptr);
  EXPECT_EQ(WallCount(), 144 - 53 - 2);

  // Discards at the discarders' views; chair 3's last one is the thrown tile.
  struct DiscardCase {
    int view;
    std::vector<TileId> ids;
  } discards[] = {{2, {30, 31, 32}}, {0, {40, 41}}, {1, {70, 71, 72}}, {3, {}}};
  for (const DiscardCase& c : discards) {
    SCOPED_TRACE(c.view);
    for (int i = 0; i < kMjDiscardPlaces; ++i) {
      MjTile* t = table.DiscardPlace(c.view, i);
      if (i >= static_cast<int>(c.ids.size())) {
        EXPECT_EQ(t, nullptr) << i;
        continue;
      }
      ASSERT_NE(t, nullptr) << i;
      EXPECT_EQ(t->tileId, c.ids[static_cast<size_t>(i)]);
      EXPECT_EQ(t->state, TILE_DISCARD);
      EXPECT_EQ(t->rowPlace, i);
      EXPECT_TRUE(t->IsVisible());
    }
  }
  MjTile* thrown = table.ThrownPlace(1);
  ASSERT_NE(thrown, nullptr);
  EXPECT_EQ(thrown->tileId, 115);
  EXPECT_EQ(thrown->state, TILE_THROWN);
  EXPECT_TRUE(thrown->IsVisible());

  // The own hand: ten known tiles, sorted by code from high to low, no drawn tile.
  EXPECT_EQ(table.HandPlace(3, 0), nullptr);
  int32_t last = 999;
  for (int i = 1; i <= 10; ++i) {
    MjTile* t = table.HandPlace(3, i);
    ASSERT_NE(t, nullptr) << i;
    EXPECT_EQ(t->inUse, 1);
    EXPECT_EQ(t->faceUp, 1);
    EXPECT_EQ(t->concealed, 1);
    EXPECT_EQ(t->rowPlace, i);
    const int32_t code = table.TableRows().GetTileCode(t->tileId);
    EXPECT_LE(code, last) << i;
    last = code;
    EXPECT_EQ(t->GetClickEvent(), MJ_EV_TILE_CLICK_NONE) << "not the own turn";
  }
  for (int i = 11; i <= 13; ++i) EXPECT_EQ(table.HandPlace(3, i), nullptr) << i;
  // The peng from chair 0 (view 2, the previous seat) with the claimed tile
  // last, turned to the giver; the added fourth makes it a gang.
  struct MeldCase {
    int view, place;
    TileId id;
    int32_t meldKind, meldPlace, facing, faceUp;
  } melds[] = {
      {3, 17, 0, 2, 0, 1, 1},    {3, 16, 9, 2, 1, 1, 1},    {3, 15, 18, 2, 2, 2, 1},   {3, 14, 27, 2, 3, 1, 1},
      // chair 2: the gang's claimed tile from chair 3 (view 1, the next seat of view 0) first
      {0, 17, 31, 2, 0, 1, 1},   {0, 16, 4, 2, 1, 2, 1},    {0, 15, 13, 2, 2, 2, 1},   {0, 14, 22, 2, 3, 2, 1},
      // chair 3: the chi from chair 2 (view 0, the previous seat of view 1) last
      {1, 17, 45, 3, 0, 3, 1},   {1, 16, 46, 3, 1, 3, 1},   {1, 15, 47, 3, 2, 0, 1},
      // chair 0: three face-down tiles and the fourth, hidden as the record wants
      {2, 17, 200, 2, 0, 0, 0},  {2, 16, 200, 2, 1, 0, 0},  {2, 15, 200, 2, 2, 0, 0},  {2, 14, 80, 2, 3, 0, 0},
  };
  for (const MeldCase& c : melds) {
    SCOPED_TRACE(std::to_string(c.view) + "/" + std::to_string(c.place));
    MjTile* t = table.HandPlace(c.view, c.place);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->tileId, c.id);
    EXPECT_EQ(t->meldKind, c.meldKind);
    EXPECT_EQ(t->rowPlace, c.meldPlace);
    EXPECT_EQ(t->facing, c.facing);
    EXPECT_EQ(t->faceUp, c.faceUp);
    EXPECT_EQ(t->concealed, 0);
    EXPECT_EQ(t->inUse, 1);
    EXPECT_TRUE(t->IsVisible());
  }
  // The other hands: ten hidden tiles each beside their melds.
  for (int view = 0; view < 3; ++view) {
    SCOPED_TRACE(view);
    EXPECT_EQ(table.TableRows().GetLastHandIndex(view), 10);
    EXPECT_EQ(table.HandPlace(view, 1)->tileId, kHiddenTile);
    EXPECT_TRUE(table.HandPlace(view, 1)->IsVisible());
  }

  // Every tile is in one place at most, and every shown tile in one.
  std::map<const MjTile*, int> places;
  for (int i = 0; i < kMjWallPlaces; ++i)
    if (MjTile* t = table.WallPlace(i)) ++places[t];
  for (int v = 0; v < 4; ++v) {
    for (int i = 0; i < kMjRowPlaces; ++i)
      if (MjTile* t = table.HandPlace(v, i)) ++places[t];
    for (int i = 0; i < kMjDiscardPlaces; ++i)
      if (MjTile* t = table.DiscardPlace(v, i)) ++places[t];
    if (MjTile* t = table.ThrownPlace(v)) ++places[t];
  }
  for (auto [t, n] : places) EXPECT_EQ(n, 1);
  for (int i = 0; i < kMjPoolSize; ++i) {
    MjTile* t = table.GetPoolTile(i);
    if (t && t->IsVisible()) {
      EXPECT_EQ(places.count(t), 1u) << "pool tile " << i << " state " << t->state;
    }
  }

  // Panels, dice, clock and turn of the running round.
  EXPECT_EQ(table.GetPhase(), 1);
  ASSERT_NE(table.GetGameInfoPanel(), nullptr);
  EXPECT_TRUE(table.GetGameInfoPanel()->IsVisible());
  EXPECT_TRUE(table.GetBoard(0)->GetBankerDice()->IsVisible());  // chair 2 is the banker
  EXPECT_FALSE(table.GetBoard(3)->GetBankerDice()->IsVisible());
  EXPECT_TRUE(table.GetClockHand()->IsVisible());
  EXPECT_NE(table.GetClockAction(), 0);
  EXPECT_EQ(table.TableClock().GetClockValue(), 8);  // the claim countdown: no discard is awaited
  EXPECT_EQ(table.TableClock().GetTurnPointer(), 0);  // chair 2 at view 0
  EXPECT_EQ(table.TurnState().drewThisTurn, 1);
  EXPECT_TRUE(table.GetSkillPanel()->IsVisible());
  for (int kind = MJ_OPTION_PENG; kind <= MJ_OPTION_GUO; ++kind) {
    EXPECT_TRUE(table.GetClaimButton(kind)->IsVisible()) << kind;
    EXPECT_EQ(table.TableInput().IsClaimButtonEnabled(kind), 0) << kind;
  }

  for (int c = 0; c < 4; ++c) table.GetBoard(table.ChairToView(c))->SetPlayer(c);
  table.OnLayout();
  Step(40);
  ASSERT_TRUE(screen->SaveScreen("mahjong_table_restored_1366x768.png"));
  watch->Allow("");
  EXPECT_TRUE(watch->Complete());
  // Probes: the own tiles, a meld tile and the thrown tile show their images.
  auto probe = [&](MjTile* t, const char* what) { ExpectTileShown(t, what); };
  for (int i = 1; i <= 10; ++i) probe(table.HandPlace(3, i), "own hand");
  probe(table.HandPlace(1, 16), "top chi");
  probe(thrown, "thrown");
  probe(table.HandPlace(3, 14), "the added gang's fourth tile");
  // The clock hand under its digits, pointing at view 0 (frame 0).
  ImageInfo hand;
  table.GetClockHand()->GetImageRef(hand);
  ASSERT_NE(hand.frame, nullptr);
  EXPECT_EQ(hand.frameIndex, 0);
  EXPECT_TRUE(Near(ScreenPixel(table.GetClockHand()->GetX() - hand.width / 2 + 3, table.GetClockHand()->GetY()),
                   ImagePixel(hand, 3, hand.height / 2)));
  ImageInfo turned;
  table.WallPlace(38)->GetBodySprite()->GetImageRef(turned);
  EXPECT_EQ(turned.frameIndex, MjFaceFrameOfTile(77)) << "the turned-up tile shows its face";
}

TEST_F(MjRestoreTest, ASpectatorSeesTheTableWithoutFacesAndSendsNothing) {
  app.lookOn = true;
  Start(1024, 768);
  WriteRunningRound();
  table.OnLayout();
  // The spectator's entry binds the boards of the occupied chairs, then rebuilds.
  table.records[0].userId = 0;  // chair 0 stood up
  table.OnEvent(MakeEvent(table.GetId(), FE_RELAY_12));
  EXPECT_EQ(connection.sent, 0);
  EXPECT_EQ(table.GetBoard(2)->chair, -1);
  EXPECT_EQ(table.GetBoard(0)->chair, 2);
  EXPECT_EQ(table.GetPhase(), 1);
  for (int i = 1; i <= 10; ++i) {
    MjTile* t = table.HandPlace(3, i);
    ASSERT_NE(t, nullptr) << i;
    EXPECT_EQ(t->tileId, kHiddenTile) << i;
    EXPECT_EQ(t->faceUp, 0) << i;
    EXPECT_EQ(t->GetClickEvent(), 0) << "a spectator's tiles take no clicks";
  }
  EXPECT_EQ(table.HandPlace(3, 17)->tileId, 0);  // the melds are open to everybody
  EXPECT_EQ(table.WallPlace(38)->tileId, 77);
  for (int kind = MJ_OPTION_PENG; kind <= MJ_OPTION_GUO; ++kind)
    EXPECT_FALSE(table.GetClaimButton(kind)->IsVisible()) << kind;
  EXPECT_FALSE(table.GetSkillPanel()->IsVisible());
  EXPECT_TRUE(table.GetAskCardViewButton()->IsVisible());
}

TEST_F(MjRestoreTest, ADiscardAwaitedGivesTheCurrentChairItsDrawnTileAndNoThrownTile) {
  Start(1024, 768);
  WriteRunningRound();
  Put(kStatus, kMjStatusPlaying | kMjStatusWaitingThrow);
  Put(tr::kCurrentChair, 1);  // the own turn
  Put(tr::kChairTileCounts + 4 * 1, 11);
  Put(tr::kOwnHand + 40, 140);  // a flower drawn last
  table.OnLayout();
  table.ResetAll();
  for (int v = 0; v < 4; ++v) EXPECT_EQ(table.ThrownPlace(v), nullptr) << v;
  EXPECT_EQ(table.DiscardPlace(1, 3)->tileId, 115);  // stays a discard
  ASSERT_TRUE(table.TableRows().HasDrawSlotTile(3));
  EXPECT_EQ(table.TableClock().GetClockValue(), 15);  // the discard countdown
  EXPECT_EQ(table.TableClock().GetTurnPointer(), 6);
  // A flower in the hand: only flowers may be played.
  int locked = 0, flowers = 0;
  for (int i = 0; i <= 13; ++i) {
    MjTile* t = table.HandPlace(3, i);
    if (!t || !t->inUse || !t->concealed) continue;
    if (table.TableRows().IsFlowerTile(t->tileId)) {
      ++flowers;
      EXPECT_EQ(t->locked, 0);
    } else {
      ++locked;
      EXPECT_EQ(t->locked, 1);
    }
    EXPECT_EQ(t->GetClickEvent(), MJ_EV_TILE_CLICK_TURN);
  }
  EXPECT_EQ(flowers, 1);
  EXPECT_EQ(locked, 10);
}

TEST_F(MjRestoreTest, ARebuildOverARebuiltTableLaysEveryTileOnce) {
  Start(1024, 768);
  WriteRunningRound();
  auto shown = [this] {
    int n = 0;
    for (int i = 0; i < kMjPoolSize; ++i)
      if (table.GetPoolTile(i) && table.GetPoolTile(i)->IsVisible()) ++n;
    return n;
  };
  table.ResetAll();
  const int first = shown();
  // The wall, 4 x 13 in the hands, the melds' fourth tiles, the discards
  // and the thrown tile.
  EXPECT_EQ(first, (144 - 53 - 2) + 52 + 3 + 9);
  table.ResetAll();
  EXPECT_EQ(shown(), first);
  EXPECT_EQ(WallCount(), 144 - 53 - 2);
}

TEST_F(MjRestoreTest, WithThreePlayersTheEmptySeatHasNoHand) {
  app.chairCount = 3;
  app.chair = 0;
  Start(1024, 768);
  Put(kStatus, kMjStatusPlaying);
  Put(tr::kWallHead, 40);
  table.ResetAll();
  EXPECT_EQ(table.GetPhase(), 1);
  for (int view : {0, 2, 3}) EXPECT_NE(table.HandPlace(view, 1), nullptr) << view;
  for (int i = 0; i < kMjRowPlaces; ++i) EXPECT_EQ(table.HandPlace(1, i), nullptr) << i;
}

// Records whose lists or wall words leave their ranges: refused whole,
// logged with the reason, nothing sent and the table left as it was.
struct BadRecordCase {
  const char* what;
  size_t offset;
  int32_t value;
  const char* logged;
};

class MjBadRecordTest : public MjRestoreTest, public ::testing::WithParamInterface<BadRecordCase> {};

TEST_P(MjBadRecordTest, IsLoggedAndNotUsed) {
  const BadRecordCase c = GetParam();
  Start(1024, 768);
  WriteRunningRound();
  Put(c.offset, c.value);
  table.ResetAll();
  EXPECT_EQ(connection.sent, 0);
  EXPECT_EQ(table.GetPhase(), 0);
  EXPECT_EQ(WallCount(), 144);
  for (int v = 0; v < 4; ++v) {
    EXPECT_EQ(table.DiscardPlace(v, 0), nullptr);
    EXPECT_EQ(table.HandPlace(v, 1), nullptr);
  }
  EXPECT_NE(RunLogText().find(c.logged), std::string::npos) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Records, MjBadRecordTest,
    ::testing::Values(
        BadRecordCase{"discard count past 36", tr::kDiscardCounts + 4 * 2, 37, "states 37 discard entries"},
        BadRecordCase{"negative flower count", tr::kFlowerCounts + 4 * 1, -1, "states -1 flower entries"},
        BadRecordCase{"discard outside the tile set", tr::kDiscards + 4 * (36 * 3 + 1), 144, "discard 1 is tile 144"},
        BadRecordCase{"seven pengs", tr::kPengMelds + tr::kMeldCounts + 4, 7, "states 7 peng melds"},
        BadRecordCase{"a chi tile outside the set", tr::kChiMelds + tr::kMeld * 18 + 8, 160, "chi 0 holds tile 160"},
        BadRecordCase{"a gang from chair 4", tr::kGangMelds + tr::kMeld * 12 + 16, 4, "comes from chair 4"},
        BadRecordCase{"head past the wall", tr::kWallHead, 144, "head 144 outside"},
        BadRecordCase{"tail draws past the wall", tr::kTailDraws, 145, "145 tiles drawn"},
        BadRecordCase{"turned-up tile outside the wall", tr::kJokerIndex, 168, "at wall index 168"}));

TEST(MjTableLists, AShortBodyKeepsZerosAndAListEndsAtItsFirstEnd) {
  std::vector<uint8_t> body(tr::kSize - 1, 0);
  MjTableRecord record;
  record.Assign(body.data(), body.size());
  MjTableLists lists;
  std::string why;
  EXPECT_TRUE(MjReadTableLists(record, 144, 4, lists, why)) << why;
  EXPECT_FALSE(MjReadTableLists(record, 0, 4, lists, why));
  EXPECT_NE(why.find("a table of 0 tiles"), std::string::npos) << why;
  // A list ends at its first -1 before its count.
  body.assign(tr::kSize, 0);
  const int32_t ids[] = {5, -1, 7};
  std::memcpy(body.data() + tr::kDiscards, ids, sizeof ids);
  const int32_t three = 3;
  std::memcpy(body.data() + tr::kDiscardCounts, &three, 4);
  record.Assign(body.data(), body.size());
  ASSERT_TRUE(MjReadTableLists(record, 144, 4, lists, why)) << why;
  EXPECT_EQ(lists.chairs[0].discardCount, 1);
}

// The name boards at the entry: every occupied chair bound, ready chairs
// marked, then the start button, the wait sign or nothing.
struct EntryCase {
  bool roomBit1;
  int32_t reenter;
  bool spectator;
  bool entered;
  bool start, waitSign;
};

class MjEntryTest : public TableFixture, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(MjEntryTest, BoardsAreBoundThenTheStartOrTheWaitSignShows) {
  const EntryCase c = GetParam();
  app.lookOn = c.spectator;
  app.entered = c.entered;
  Start(1024, 768);
  table.roomBit1 = c.roomBit1;
  table.reenter = c.reenter;
  table.records[3].userId = 0;  // chair 3 is free
  info.ready[2] = 1;
  table.OnEvent(MakeEvent(table.GetId(), FE_RELAY_11));
  EXPECT_EQ(table.GetBoard(3)->chair, 1);
  EXPECT_EQ(table.GetBoard(2)->chair, 0);
  EXPECT_EQ(table.GetBoard(0)->chair, 2);
  EXPECT_EQ(table.GetBoard(1)->chair, -1);
  ASSERT_NE(table.GetBoard(0)->GetStatusAnimation(), nullptr);
  EXPECT_TRUE(table.GetBoard(0)->GetStatusAnimation()->IsVisible());
  EXPECT_EQ(table.GetBoard(3)->GetStatusAnimation(), nullptr);
  EXPECT_EQ(table.GetStartButton()->IsVisible(), c.start);
  EXPECT_EQ(table.GetSlogan()->IsVisible(), c.start);
  EXPECT_EQ(table.GetWaitSign() != nullptr && table.GetWaitSign()->IsVisible(), c.waitSign);
}

INSTANTIATE_TEST_SUITE_P(Rooms, MjEntryTest,
                         ::testing::Values(EntryCase{false, 0, false, false, true, false},
                                           EntryCase{false, 0, true, false, false, false},
                                           EntryCase{true, 0, false, false, false, true},
                                           EntryCase{true, 0, false, true, false, false},
                                           EntryCase{true, 0, true, false, false, false},
                                           EntryCase{true, 1, false, false, true, false},
                                           EntryCase{true, 1, true, false, false, false}));

}  // namespace
