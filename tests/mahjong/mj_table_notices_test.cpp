// The table's handlers of the server's notifications, each body sent
// through the mahjong dispatcher to a real table view: every code from
// every seat with the rows, melds, discards, buttons, clock and pointer
// after it; the own seat's echoes of its own operations applied once; the
// bodies with chairs, tiles and wall places outside the table dropped with
// nothing on the table touched.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <sstream>

#include "engine/core/drop_log.h"
#include "engine/core/engine_log.h"
#include "engine/widgets/button.h"
#include "engine/widgets/image_font.h"
#include "frame/request_boards.h"
#include "mahjong/mj_notify_base.h"
#include "mahjong/mj_requests.h"
#include "platform/text.h"
#include "tests/mahjong/mj_table_fixture.h"

namespace {

using mjtest::PutWord;
using mjtest::TableFixture;
using mjtest::Word;

// Chairs: the own chair 1 sits at view 3; chair 2 at view 0 (it plays just
// before the own seat), chair 3 at view 1, chair 0 at view 2.
constexpr int32_t kOwnChair = 1;
constexpr int32_t kViewOfChair[4] = {2, 3, 0, 1};
constexpr int32_t kThrowWait = 15;
constexpr int32_t kClaimWait = 8;
// The own hand: a pair of 3-dots (2, 11) for a peng of 20, 4- and 5-dots
// (3, 4) for a chi of 2-dots or 6-dots, three 9-dots (8, 17, 26) for a gang
// of 35.
const std::vector<TileId> kHand = {2, 11, 3, 4, 8, 17, 26, 40, 50, 60, 70, 108, 112};

// Our texts are GBK.
std::string Gbk(const char* utf8) { return plat::Utf8ToGbk(utf8); }

std::vector<uint8_t> Body(size_t size, std::initializer_list<std::pair<size_t, int32_t>> words) {
  std::vector<uint8_t> b(size, 0);
  for (const auto& [at, v] : words)
    if (at + 4 <= size) PutWord(b, at, v);
  return b;
}

class MjTableNoticesTest : public TableFixture {
 protected:
  void SetUp() override {
    Start(1366, 768);
    app.SetTable(&table);
    info.Start([](MJ_START_DATA& d) {
      d.dwStatus = kMjStatusPlaying;
      d.nBanker = 2;
      d.nCurrentChair = 2;
      d.nThrowWait = kThrowWait;
      d.nPGCHWait[0] = kClaimWait;
      d.nChiAllowed = 1;
      d.nWallTail = 40;
      d.nWallHead = 40 + 53;
    });
    table.OnLayout();
    table.ClearTable();
    info.Parts([&](MjTableParts& s) {
      s.chairTileCounts[kOwnChair] = static_cast<int32_t>(kHand.size());
      for (size_t i = 0; i < kHand.size(); ++i) s.ownHand[i] = kHand[i];
      s.ownHand[kHand.size()] = -1;
    });
    table.RoundFlow().SyncWall();
    table.RoundFlow().BuildHandRows();
    table.PlaceInitialHands();
    for (int v = 0; v < 4; ++v)
      for (int p = 1; p <= 13; ++p)
        if (MjTile* t = table.HandPlace(v, p)) t->inUse = 1;
    table.RoundFlow().SetPhasePlaying();
    table.TableLayout().LayoutClaimButtons();
    table.TableInput().ShowClaimButtons(1);
    table.TableClock().StartClock();
    table.TableClock().SetTurnPointer(0);
    table.TableClock().SetClockValue(10);
    for (int c = 0; c < 4; ++c)
      if (MjPlayerBoard* b = table.GetBoard(table.ChairToView(c))) b->SetPlayer(c);
  }
  int Send(int32_t code, const std::vector<uint8_t>& body) { return sink.Dispatch(code, body.data(), body.size()); }
  // 222170: chair c discards the tile with the claim flag words of chairs 0-3.
  int Discard(int32_t chair, TileId tile, std::array<int32_t, 4> flags = {}) {
    return Send(MJ_NOTIFY_DISCARD, Body(88, {{4, chair}, {24, flags[0]}, {28, flags[1]}, {32, flags[2]},
                                             {36, flags[3]}, {84, tile}}));
  }
  int Drawn(int32_t chair, TileId tile, int32_t wall) {
    return Send(MJ_NOTIFY_TILE_DRAWN, Body(12, {{0, chair}, {4, tile}, {8, wall}}));
  }
  int MeldDone(int32_t code, int32_t chair, int32_t giver, TileId claimed, TileId a, TileId b) {
    return Send(code, Body(64, {{12, chair}, {16, giver}, {20, claimed}, {24, a}, {28, b}, {32, -1}}));
  }
  int GangDone(int32_t code, int32_t chair, int32_t giver, TileId tile, std::array<TileId, 3> own, TileId replacement,
               int32_t wall) {
    return Send(code, Body(64, {{12, chair}, {16, giver}, {20, tile}, {24, own[0]}, {28, own[1]}, {32, own[2]},
                                {40, replacement}, {44, wall}}));
  }
  int Flower(int32_t chair, TileId flower, TileId replacement, int32_t wall) {
    return Send(MJ_NOTIFY_FLOWER_DONE, Body(28, {{12, chair}, {16, flower}, {20, replacement}, {24, wall}}));
  }
  int Relay(int32_t sender, int32_t sub, int32_t chair) {
    return Send(MJ_NOTIFY_RELAY, Body(24, {{4, sender}, {8, sub}, {16, 4}, {20, chair}}));
  }
  // A thrown tile of a view, as a discard leaves it.
  MjTile* Thrown(int32_t view, TileId id) {
    MjTile* t = table.FindFreeTile();
    t->ResetState();
    t->tileId = id;
    t->faceUp = t->inUse = 1;
    t->state = TILE_THROWN;
    t->view = view;
    table.ThrownPlace(view) = t;
    t->PlaceByState();
    return t;
  }
  // The concealed tiles of a view's row, and its meld tiles of a kind.
  int Concealed(int32_t view) {
    int n = 0;
    for (int p = 0; p <= kMjLastRowPlace; ++p)
      if (MjTile* t = table.HandPlace(view, p); t && t->inUse && t->concealed) ++n;
    return n;
  }
  int MeldTiles(int32_t view, int32_t kind) {
    int n = 0;
    for (int p = 0; p <= kMjLastRowPlace; ++p)
      if (MjTile* t = table.HandPlace(view, p); t && t->inUse && !t->concealed && t->meldKind == kind) ++n;
    return n;
  }
  int Discards(int32_t view) {
    int n = 0;
    for (int i = 0; i < kMjDiscardPlaces; ++i) n += table.DiscardPlace(view, i) ? 1 : 0;
    return n;
  }
  bool Enabled(int kind) { return table.TableInput().IsClaimButtonEnabled(kind) != 0; }
  std::vector<int> EnabledButtons() {
    std::vector<int> on;
    for (int kind = MJ_OPTION_PENG; kind <= MJ_OPTION_GUO; ++kind)
      if (Enabled(kind)) on.push_back(kind);
    return on;
  }
  int32_t Clock() { return table.TableClock().GetClockValue(); }
  // The tiles of a view's row laid in melds.
  int Laid(int32_t view) {
    int n = 0;
    for (int p = 0; p <= kMjLastRowPlace; ++p)
      if (MjTile* t = table.HandPlace(view, p); t && t->inUse && !t->concealed) ++n;
    return n;
  }
  int32_t Pointer() { return table.TableClock().GetTurnPointer(); }
  // Every place of the table and the turn, to see that nothing changed.
  std::vector<intptr_t> Snapshot() {
    std::vector<intptr_t> s;
    for (int i = 0; i < kMjWallPlaces; ++i) s.push_back(reinterpret_cast<intptr_t>(table.WallPlace(i)));
    for (int v = 0; v < 4; ++v) {
      for (int p = 0; p < kMjRowPlaces; ++p) s.push_back(reinterpret_cast<intptr_t>(table.HandPlace(v, p)));
      for (int p = 0; p < kMjDiscardPlaces; ++p) s.push_back(reinterpret_cast<intptr_t>(table.DiscardPlace(v, p)));
      s.push_back(reinterpret_cast<intptr_t>(table.ThrownPlace(v)));
      if (MjPlayerBoard* b = table.GetBoard(v)) s.push_back(b->flowerCount * 10 + b->offline);
    }
    for (int i = 0; i < kMjPoolSize; ++i)
      if (MjTile* t = table.GetPoolTile(i)) s.push_back(t->tileId * 1000 + t->state * 10 + t->faceUp);
    s.push_back(Clock());
    s.push_back(Pointer());
    s.push_back(table.TurnState().discardPending);
    s.push_back(static_cast<intptr_t>(EnabledButtons().size()));
    s.push_back(static_cast<intptr_t>(app.chatLines.size()));
    return s;
  }
  static std::string RunLog() {
    std::ifstream in(RunLogPath());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  mjtest::MiniApp platform;
  MjNotifyBase sink{&platform, &app};
};

// ---- discards ---------------------------------------------------------------------------

TEST_F(MjTableNoticesTest, ADiscardFromEachSeatIsThrownAndPassesTheTurn) {
  for (int32_t chair : {2, 3, 0}) {
    SCOPED_TRACE(chair);
    const int32_t e = kViewOfChair[chair];
    const int32_t before = Concealed(e);
    table.TableClock().SetTurnPointer(2 * e);
    ASSERT_EQ(Discard(chair, 20 + chair), 1);
    MjTile* t = table.ThrownPlace(e);
    ASSERT_NE(t, nullptr);
    // The faces are hidden: the last concealed tile leaves the row with the id.
    EXPECT_EQ(t->tileId, 20 + chair);
    EXPECT_EQ(t->faceUp, 1);
    EXPECT_EQ(t->state, TILE_THROWN);
    EXPECT_EQ(t->depth, 3000);
    EXPECT_EQ(Concealed(e), before - 1);
    EXPECT_EQ(Clock(), kClaimWait);
    EXPECT_EQ(table.TurnState().discardPending, 1);
    EXPECT_EQ(table.TurnState().drewThisTurn, 0);
    EXPECT_EQ(Pointer(), 2 * table.PrevView(e));
    // The claims offered carry the discard.
    EXPECT_EQ(table.ClaimOption(MJ_OPTION_PENG).giverChair, chair);
    EXPECT_EQ(table.ClaimOption(MJ_OPTION_GUO).tile, 20 + chair);
    EXPECT_TRUE(EnabledButtons().empty());
  }
  // A drawn tile is the one thrown when the faces are hidden.
  MjTile* drawn = table.PlaceDrawnTile(1, 100, 77);
  ASSERT_NE(drawn, nullptr);
  ASSERT_EQ(Discard(3, 77), 1);
  EXPECT_EQ(table.ThrownPlace(1), drawn);
  EXPECT_EQ(table.HandPlace(1, 0), nullptr);
  // The earlier thrown tile of that view joined its discards.
  EXPECT_EQ(Discards(1), 1);
}

TEST_F(MjTableNoticesTest, TheClaimsOfADiscardComeFromTheOwnHandAndTheFlagWords) {
  struct Case {
    int32_t chair;
    TileId tile;
    int32_t ownFlags;
    std::vector<int> buttons;
    int32_t pengCandidates, gangCandidates, chiCandidates;
  };
  const Case cases[] = {
      // The player just before the own seat: chi too.
      {2, 20, MJ_CLAIM_PENG | MJ_CLAIM_GUO, {MJ_OPTION_PENG, MJ_OPTION_GUO}, 2, 0, 2},
      {2, 5, MJ_CLAIM_CHI | MJ_CLAIM_GUO, {MJ_OPTION_CHI, MJ_OPTION_GUO}, 0, 0, 2},
      {2, 35, MJ_CLAIM_PENG | MJ_CLAIM_GANG | MJ_CLAIM_GUO, {MJ_OPTION_PENG, MJ_OPTION_GANG, MJ_OPTION_GUO}, 3, 3, 0},
      // The same chi tile from another seat fills no chi option.
      {3, 5, MJ_CLAIM_GUO, {MJ_OPTION_GUO}, 0, 0, 0},
      {0, 5, 0, {}, 0, 0, 0},
      // Hu and pass only.
      {0, 20, 0x28, {MJ_OPTION_HU, MJ_OPTION_GUO}, 2, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.chair << " " << c.tile);
    std::array<int32_t, 4> flags = {};
    flags[kOwnChair] = c.ownFlags;
    ASSERT_EQ(Discard(c.chair, c.tile, flags), 1);
    EXPECT_EQ(EnabledButtons(), c.buttons);
    EXPECT_GE(table.ClaimOption(MJ_OPTION_PENG).candidateCount, c.pengCandidates ? 2 : 0);
    EXPECT_EQ(table.ClaimOption(MJ_OPTION_PENG).candidateCount > 0, c.pengCandidates > 0);
    EXPECT_EQ(table.ClaimOption(MJ_OPTION_GANG).candidateCount > 0, c.gangCandidates > 0);
    EXPECT_EQ(table.ClaimOption(MJ_OPTION_CHI).candidateCount > 0, c.chiCandidates > 0);
    for (int kind = MJ_OPTION_PENG; kind <= MJ_OPTION_GUO; ++kind) {
      EXPECT_EQ(table.ClaimOption(kind).tile, c.tile);
      EXPECT_EQ(table.ClaimOption(kind).giverChair, c.chair);
    }
  }
  // Another player may hu: every option says so; the chi option carries
  // the whole flag word of the chair after the own seat (view 2).
  std::array<int32_t, 4> flags = {MJ_CLAIM_PENG, MJ_CLAIM_CHI, 0, MJ_CLAIM_HU};
  ASSERT_EQ(Discard(2, 5, flags), 1);
  EXPECT_EQ(table.ClaimOption(MJ_OPTION_PENG).otherMayHu, 1);
  EXPECT_EQ(table.ClaimOption(MJ_OPTION_CHI).otherMayHu, MJ_CLAIM_PENG);
}

TEST_F(MjTableNoticesTest, ThreePlayersAndASpectator) {
  // Three players: view 1 is no seat, and only chair 0 (view 2) besides the
  // discarder tells whether another player may hu.
  app.chairCount = 3;
  table.State().playerCount = 3;
  ASSERT_EQ(table.ChairToView(2), 0);
  ASSERT_EQ(table.ChairToView(0), 2);
  ASSERT_EQ(Discard(2, 20, {0, MJ_CLAIM_GUO, 0, MJ_CLAIM_HU}), 1);
  EXPECT_EQ(table.ClaimOption(MJ_OPTION_PENG).otherMayHu, 0);
  ASSERT_EQ(Discard(2, 21, {MJ_CLAIM_HU, MJ_CLAIM_GUO, 0, 0}), 1);
  EXPECT_EQ(table.ClaimOption(MJ_OPTION_PENG).otherMayHu, 1);
  // With three players view 2 plays after the own seat.
  EXPECT_EQ(Pointer(), 6);
  // A spectator sees the discard and is offered nothing.
  table.TableInput().EnableClaimButtons(0);
  app.lookOn = true;
  ASSERT_EQ(Discard(0, 22, {0, MJ_CLAIM_PENG | MJ_CLAIM_GUO, 0, 0}), 1);
  ASSERT_NE(table.ThrownPlace(2), nullptr);
  EXPECT_EQ(table.ThrownPlace(2)->tileId, 22);
  EXPECT_TRUE(EnabledButtons().empty());
}

TEST_F(MjTableNoticesTest, TheQuickPassGivesTheOwnDrawOneSecond) {
  info.Start([](MJ_START_DATA& d) { d.nQuickPass = 1; });
  // From the player just before: the pointer lands on the own seat.
  ASSERT_EQ(Discard(2, 20), 1);
  EXPECT_EQ(Pointer(), 6);
  EXPECT_EQ(Clock(), 1);
  EXPECT_EQ(table.TurnState().discardPending, 0);
  // Claimable by somebody: the claim clock.
  ASSERT_EQ(Discard(2, 21, {0, 0, 0, MJ_CLAIM_PENG}), 1);
  EXPECT_EQ(Clock(), kClaimWait);
  EXPECT_EQ(table.TurnState().discardPending, 1);
  // Nobody may claim, but the turn goes elsewhere.
  ASSERT_EQ(Discard(3, 22), 1);
  EXPECT_EQ(Clock(), kClaimWait);
  EXPECT_EQ(table.TurnState().discardPending, 0);
}

TEST_F(MjTableNoticesTest, TheOwnDiscardAndAFaceOutsideTheSet) {
  // The own discard is already on the table: the own row holds no drawn tile.
  const auto before = Snapshot();
  ASSERT_EQ(Discard(kOwnChair, 40), 1);
  EXPECT_EQ(Snapshot(), before);
  // With a drawn tile the own discard is shown and nothing is offered.
  table.PlaceDrawnTile(3, 100, 77);
  ASSERT_EQ(Discard(kOwnChair, 40, {0, MJ_CLAIM_GUO, 0, 0}), 1);
  ASSERT_NE(table.ThrownPlace(3), nullptr);
  EXPECT_EQ(table.ThrownPlace(3)->tileId, 40);
  EXPECT_LT(table.TableRows().FindTileInRow(3, 40), 0);
  EXPECT_GE(table.TableRows().FindTileInRow(3, 77), 1);  // the drawn tile joined the hand
  EXPECT_EQ(Pointer(), 4);
  EXPECT_TRUE(EnabledButtons().empty());
  // A tile id outside the set: the face stays hidden, the rest applies.
  ASSERT_EQ(Discard(3, 999, {0, MJ_CLAIM_GUO, 0, 0}), 1);
  ASSERT_NE(table.ThrownPlace(1), nullptr);
  EXPECT_EQ(table.ThrownPlace(1)->tileId, kHiddenTile);
  EXPECT_EQ(table.ThrownPlace(1)->faceUp, 0);
  EXPECT_EQ(Pointer(), 0);
  EXPECT_EQ(EnabledButtons(), (std::vector<int>{MJ_OPTION_GUO}));
}

TEST_F(MjTableNoticesTest, ADiscardFromARowWithoutTiles) {
  // A discard while the deal has not reached the seat: nothing to throw, logged.
  for (int p = 0; p <= kMjLastRowPlace; ++p) {
    MjTile*& t = table.HandPlace(1, p);
    if (t) t->ResetState();
    t = nullptr;
  }
  StartRunLog();
  ASSERT_EQ(Discard(3, 30), 1);
  EXPECT_EQ(table.ThrownPlace(1), nullptr);
  EXPECT_NE(RunLog().find("holds no tile to discard"), std::string::npos);
  EXPECT_EQ(Pointer(), 0);
}

// ---- draws, time-outs and announcements ------------------------------------------------------

TEST_F(MjTableNoticesTest, ADrawFromEachSeat) {
  int32_t wall = 100;
  for (int32_t chair : {2, 3, 0, kOwnChair}) {
    SCOPED_TRACE(chair);
    const int32_t a = kViewOfChair[chair];
    const int32_t b = table.NextView(a);
    Thrown(b, 60 + chair);
    table.TableInput().EnableClaimButton(MJ_OPTION_GUO, 1);
    MjTile* fromWall = table.WallPlace(wall);
    ASSERT_NE(fromWall, nullptr);
    ASSERT_EQ(Drawn(chair, chair == kOwnChair ? 90 : kHiddenTile, wall), 1);
    EXPECT_EQ(table.HandPlace(a, 0), fromWall);
    EXPECT_EQ(table.WallPlace(wall), nullptr);
    EXPECT_EQ(fromWall->tileId, a == 3 ? 90 : kHiddenTile);
    EXPECT_EQ(table.ThrownPlace(b), nullptr);
    EXPECT_EQ(Discards(b), 1);
    EXPECT_EQ(Clock(), kThrowWait);
    EXPECT_EQ(Pointer(), 2 * a);
    EXPECT_EQ(table.TurnState().drewThisTurn, 1);
    EXPECT_TRUE(EnabledButtons().empty());
    ++wall;
  }
  // The own draw shown by the own operation is not drawn again.
  const auto before = Snapshot();
  ASSERT_EQ(Drawn(kOwnChair, 91, wall), 1);
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(MjTableNoticesTest, TheTimeOutRunsTheDefaultAction) {
  table.State().autoPlaySteps = 5;
  table.TableInput().EnableClaimButton(MJ_OPTION_PENG, 1);
  ASSERT_EQ(Send(MJ_NOTIFY_OPERATION_TIMEOUT, {}), 1);
  EXPECT_EQ(table.State().autoPlaySteps, 0);
  EXPECT_EQ(Clock(), 0);
  EXPECT_TRUE(EnabledButtons().empty());
}

TEST_F(MjTableNoticesTest, AnnouncementsRestartTheClaimClockWhereHigherClaimsWait) {
  table.TableClock().SetClockValue(3);
  ASSERT_EQ(Send(MJ_NOTIFY_PENG_ANNOUNCED, Body(16, {{12, 2}})), 1);
  EXPECT_EQ(Clock(), 3);
  ASSERT_EQ(Send(MJ_NOTIFY_CHI_ANNOUNCED, Body(16, {{12, 2}})), 1);
  EXPECT_EQ(Clock(), kClaimWait);
  table.TableClock().SetClockValue(3);
  // A gang on a discard keeps the clock; an added gang restarts it and,
  // with the own hu flag, offers to rob it.
  auto gang = [&](int32_t kind, int32_t ownFlags) {
    std::vector<uint8_t> b = Body(32, {{0, 3}, {4, 2}, {8, 44}, {12, kind}});
    PutWord(b, 16 + 4 * kOwnChair, ownFlags);
    return Send(MJ_NOTIFY_GANG_ANNOUNCED, b);
  };
  ASSERT_EQ(gang(1, 0), 1);
  EXPECT_EQ(Clock(), 3);
  EXPECT_TRUE(EnabledButtons().empty());
  ASSERT_EQ(gang(2, MJ_CLAIM_HU), 1);
  EXPECT_EQ(Clock(), kClaimWait);
  EXPECT_EQ(EnabledButtons(), (std::vector<int>{MJ_OPTION_HU, MJ_OPTION_GUO}));
  const MjClaimOption& hu = table.ClaimOption(MJ_OPTION_HU);
  EXPECT_EQ(hu.robGangKind, 2);
  EXPECT_EQ(hu.tile, 44);
  EXPECT_EQ(hu.giverChair, 2);
  // A spectator is offered nothing.
  table.TableInput().EnableClaimButtons(0);
  app.lookOn = true;
  ASSERT_EQ(gang(2, MJ_CLAIM_HU), 1);
  EXPECT_TRUE(EnabledButtons().empty());
}

// ---- melds, gangs and flowers made ------------------------------------------------------------

TEST_F(MjTableNoticesTest, PengAndChiDoneFromEachSeat) {
  for (int32_t code : {MJ_NOTIFY_PENG_DONE, MJ_NOTIFY_CHI_DONE}) {
    for (int32_t chair : {2, 3, 0}) {
      SCOPED_TRACE(testing::Message() << code << " " << chair);
      const int32_t a = kViewOfChair[chair];
      const int32_t kind = code == MJ_NOTIFY_PENG_DONE ? MJ_OPTION_PENG : MJ_OPTION_CHI;
      const int32_t giver = table.ViewToChair(table.NextView(a));
      const TileId claimed = code == MJ_NOTIFY_PENG_DONE ? 91 + chair : 95 + chair;
      Thrown(table.NextView(a), claimed);
      const int before = Concealed(a), melds = MeldTiles(a, kind);
      table.TableInput().EnableClaimButton(MJ_OPTION_GUO, 1);
      ASSERT_EQ(MeldDone(code, chair, giver, claimed, kHiddenTile, kHiddenTile), 1);
      EXPECT_EQ(MeldTiles(a, kind), melds + 3);
      EXPECT_EQ(Concealed(a), before - 2);
      EXPECT_EQ(table.ThrownPlace(table.NextView(a)), nullptr);
      EXPECT_EQ(Clock(), kThrowWait);
      EXPECT_EQ(Pointer(), 2 * a);
      EXPECT_EQ(table.TurnState().drewThisTurn, 0);
      EXPECT_TRUE(EnabledButtons().empty());
    }
  }
}

TEST_F(MjTableNoticesTest, TheOwnSeatsEchoesAreAppliedOnce) {
  // The own peng of chair 2's 20 with 2 and 11: laid by the notification
  // the first time (the own operation did not lay it), never again.
  Thrown(0, 20);
  ASSERT_EQ(MeldDone(MJ_NOTIFY_PENG_DONE, kOwnChair, 2, 20, 2, 11), 1);
  EXPECT_EQ(MeldTiles(3, MJ_OPTION_PENG), 3);
  const auto once = Snapshot();
  ASSERT_EQ(MeldDone(MJ_NOTIFY_PENG_DONE, kOwnChair, 2, 20, 2, 11), 1);
  EXPECT_EQ(Snapshot(), once);
  // The own discard after the peng.
  if (MjTile* t = table.HandPlace(3, 0)) {
    table.HandPlace(3, 0) = nullptr;
    t->ResetState();
  }
  // The own concealed gang of 8, 17, 26 and the drawn 35.
  table.PlaceDrawnTile(3, 100, 35);
  const int laid = Laid(3);
  ASSERT_EQ(GangDone(MJ_NOTIFY_GANG_DONE_B, kOwnChair, -1, 35, {8, 17, 26}, 45, 101), 1);
  EXPECT_EQ(Laid(3), laid + 4);
  ASSERT_NE(table.HandPlace(3, 0), nullptr);
  EXPECT_EQ(table.HandPlace(3, 0)->tileId, 45);
  const auto gang = Snapshot();
  ASSERT_EQ(GangDone(MJ_NOTIFY_GANG_DONE_B, kOwnChair, -1, 35, {8, 17, 26}, 46, 102), 1);
  EXPECT_EQ(Snapshot(), gang);
  // The own flower: once it has left the hand (and the board counts it)
  // its echo changes nothing.
  MjTile* flower = table.HandPlace(3, 0);
  flower->tileId = 137;
  ASSERT_EQ(Flower(kOwnChair, 137, 60, 103), 1);
  EXPECT_EQ(table.GetBoard(3)->flowerCount, 1);
  EXPECT_LT(table.TableRows().FindTileInRow(3, 137), 0);
  ASSERT_NE(table.HandPlace(3, 0), nullptr);
  EXPECT_EQ(table.HandPlace(3, 0)->tileId, 60);
  const auto flowered = Snapshot();
  ASSERT_EQ(Flower(kOwnChair, 137, 61, 104), 1);
  EXPECT_EQ(Snapshot(), flowered);
  EXPECT_EQ(table.GetBoard(3)->flowerCount, 1);
  // A spectator applies the watched chair's.
  app.lookOn = true;
  MjTile* another = table.HandPlace(3, 0);
  another->tileId = 138;
  ASSERT_EQ(Flower(kOwnChair, 138, 62, 105), 1);
  EXPECT_EQ(table.GetBoard(3)->flowerCount, 2);
}

TEST_F(MjTableNoticesTest, TheOwnFlowersReplacementIsDrawnOnce) {
  // The own flower 137 drawn, played by the own operation; the server's
  // reply names the replacement 60 from wall place 103, drawn 200 ms later.
  ASSERT_NE(table.PlaceDrawnTile(3, 100, 137), nullptr);
  connection.replyBody = Body(32, {{4, 60}, {8, 103}});
  ASSERT_EQ(table.OPE_Flower(0), 1);
  EXPECT_EQ(table.GetBoard(3)->flowerCount, 1);
  EXPECT_EQ(table.HandPlace(3, 0), nullptr);
  // The server's flower notice of the own chair comes before the
  // replacement and after it: neither draws it again.
  ASSERT_EQ(Flower(kOwnChair, 137, 60, 103), 1);
  EXPECT_EQ(table.HandPlace(3, 0), nullptr);
  MjTile* replacement = table.WallPlace(103);
  screen->Wait(300);
  ASSERT_NE(table.HandPlace(3, 0), nullptr);
  EXPECT_EQ(table.HandPlace(3, 0), replacement);
  EXPECT_EQ(table.HandPlace(3, 0)->tileId, 60);
  const auto once = Snapshot();
  ASSERT_EQ(Flower(kOwnChair, 137, 60, 103), 1);
  EXPECT_EQ(Snapshot(), once);
  EXPECT_EQ(table.GetBoard(3)->flowerCount, 1);
  EXPECT_EQ(Concealed(3), static_cast<int>(kHand.size()) + 1);
}

TEST_F(MjTableNoticesTest, GangsDoneWithTheirReplacementTiles) {
  struct Case {
    int32_t code;
    int32_t chair;
    int32_t kind;  // the meld kind of the tiles laid
  };
  const Case cases[] = {{MJ_NOTIFY_GANG_DONE_A, 2, MJ_OPTION_GANG},
                        {MJ_NOTIFY_GANG_DONE_B, 3, MJ_OPTION_GANG},
                        {MJ_NOTIFY_GANG_DONE_A, 0, MJ_OPTION_GANG}};
  int32_t wall = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.code << " " << c.chair);
    const int32_t b = kViewOfChair[c.chair];
    const int32_t giver = c.code == MJ_NOTIFY_GANG_DONE_A ? table.ViewToChair(table.NextView(b)) : -1;
    if (c.code == MJ_NOTIFY_GANG_DONE_A) Thrown(table.NextView(b), 120 + c.chair);
    // A concealed gang follows the ganger's draw.
    if (c.code == MJ_NOTIFY_GANG_DONE_B) {
      ASSERT_NE(table.PlaceDrawnTile(b, 120, kHiddenTile), nullptr);
    }
    table.TableClock().SetClockValue(4);
    const int before = Concealed(b);
    MjTile* replacement = table.WallPlace(wall);
    ASSERT_EQ(GangDone(c.code, c.chair, giver, 120 + c.chair, {kHiddenTile, kHiddenTile, kHiddenTile}, kHiddenTile,
                       wall),
              1);
    EXPECT_LT(Concealed(b), before);
    EXPECT_EQ(table.HandPlace(b, 0), replacement);
    EXPECT_EQ(Pointer(), 2 * b);
    EXPECT_EQ(Clock(), c.code == MJ_NOTIFY_GANG_DONE_B ? 4 + 3 : kThrowWait);
    ++wall;
  }
}

TEST_F(MjTableNoticesTest, AnAddedGangOnAnExposedPeng) {
  // Chair 3 (view 1) pengs 91 from chair 0, later draws and adds the fourth 91.
  Thrown(2, 91);
  ASSERT_EQ(MeldDone(MJ_NOTIFY_PENG_DONE, 3, 0, 91, kHiddenTile, kHiddenTile), 1);
  ASSERT_EQ(Laid(1), 3);
  if (MjTile* t = table.HandPlace(1, 0)) {  // its discard after the peng
    table.HandPlace(1, 0) = nullptr;
    t->ResetState();
  }
  ASSERT_NE(table.PlaceDrawnTile(1, 110, kHiddenTile), nullptr);
  table.TableClock().SetClockValue(4);
  MjTile* replacement = table.WallPlace(111);
  ASSERT_EQ(GangDone(MJ_NOTIFY_GANG_DONE_C, 3, 0, 100, {91, kHiddenTile, kHiddenTile}, kHiddenTile, 111), 1);
  EXPECT_EQ(Laid(1), 4);
  EXPECT_EQ(table.HandPlace(1, 0), replacement);
  EXPECT_EQ(Pointer(), 2);
  EXPECT_EQ(Clock(), kThrowWait);
}

TEST_F(MjTableNoticesTest, FlowersFromEachSeat) {
  int32_t wall = 100;
  for (int32_t chair : {2, 3, 0}) {
    SCOPED_TRACE(chair);
    const int32_t a = kViewOfChair[chair];
    MjTile* replacement = table.WallPlace(wall);
    ASSERT_EQ(Flower(chair, 140 + chair, kHiddenTile, wall), 1);
    EXPECT_EQ(table.GetBoard(a)->flowerCount, 1);
    EXPECT_EQ(table.HandPlace(a, 0), replacement);
    EXPECT_EQ(Pointer(), 2 * a);
    EXPECT_EQ(Clock(), kThrowWait);
    ++wall;
  }
  // No replacement: the turn passes on with the claim clock.
  ASSERT_EQ(Flower(2, 143, kNoTile, -1), 1);
  EXPECT_EQ(table.GetBoard(0)->flowerCount, 2);
  EXPECT_EQ(Pointer(), 2 * table.PrevView(0));
  EXPECT_EQ(Clock(), kClaimWait);
}

// ---- relays, players' states and look-on -------------------------------------------------------

TEST_F(MjTableNoticesTest, PlayersOfflineAndBack) {
  // Chair 3 goes offline: a line and the board's mark.
  ASSERT_EQ(Send(MJ_NOTIFY_PLAYER_OFFLINE, Body(4, {{0, app.seatUsers[3]}})), 1);
  ASSERT_EQ(app.chatLines.size(), 1u);
  EXPECT_NE(app.chatLines[0].find(Gbk("north掉线了!")), std::string::npos) << app.chatLines[0];
  EXPECT_EQ(table.GetBoard(1)->IsOffline(), 1);
  // Back: the line, the mark off, the clock shown again.
  table.GetClockDigits()->Hide();
  ASSERT_EQ(Relay(app.seatUsers[3], MJ_RELAY_PLAYER_BACK, 3), 1);
  ASSERT_EQ(app.chatLines.size(), 2u);
  EXPECT_NE(app.chatLines[1].find(Gbk("north重新回到了游戏!")), std::string::npos) << app.chatLines[1];
  EXPECT_EQ(table.GetBoard(1)->IsOffline(), 0);
  EXPECT_TRUE(table.GetClockDigits()->IsVisible());
  // Back without the mark: nothing.
  ASSERT_EQ(Relay(app.seatUsers[3], MJ_RELAY_PLAYER_BACK, 3), 1);
  EXPECT_EQ(app.chatLines.size(), 2u);
  // The own seated player offline: the relay that says the client is here.
  const int relays = connection.Count(MJ_REQ_RELAY);
  ASSERT_EQ(Send(MJ_NOTIFY_PLAYER_OFFLINE, Body(4, {{0, app.userId}})), 1);
  EXPECT_EQ(app.chatLines.size(), 2u);
  EXPECT_EQ(table.GetBoard(3)->IsOffline(), 0);
  ASSERT_EQ(connection.Count(MJ_REQ_RELAY), relays + 1);
  EXPECT_EQ(Word(connection.lastBody, 8), MJ_RELAY_TABLE_RESET);
  EXPECT_EQ(Word(connection.lastBody, 16), 0);
  EXPECT_EQ(connection.lastWait, 0);
  // A spectator writes the line for the watched chair too.
  app.lookOn = true;
  ASSERT_EQ(Send(MJ_NOTIFY_PLAYER_OFFLINE, Body(4, {{0, app.userId}})), 1);
  EXPECT_EQ(app.chatLines.size(), 3u);
  EXPECT_EQ(table.GetBoard(3)->IsOffline(), 1);
}

TEST_F(MjTableNoticesTest, OtherRelaysChangeNothing) {
  const auto before = Snapshot();
  for (int32_t sub : {19840325, 19840326, 19840328, 19840331, 19840332, 19840335, 19840337, 19840340, 5})
    EXPECT_EQ(Relay(app.seatUsers[3], sub, 3), 1) << sub;
  EXPECT_EQ(Snapshot(), before);
}

// A relay too short for what its handler reads is dropped with its line
// before any handler runs: the player back and auto-play on and off
// without their chair word, any relay without its whole header.
TEST_F(MjTableNoticesTest, RelaysTooShortForTheirRecordsAreDroppedWithTheirLines) {
  table.GetBoard(table.ChairToView(3))->SetOffline(1);
  const auto before = Snapshot();
  auto autoPlayMarks = [&] {
    int marks = 0;
    for (int v = 0; v < 4; ++v)
      if (MjPlayerBoard* b = table.GetBoard(v); b && b->GetStatusBadge() && b->GetStatusBadge()->IsVisible()) ++marks;
    return marks;
  };
  const int marks = autoPlayMarks();
  StartRunLog();
  struct Case {
    const char* what;
    std::vector<uint8_t> body;
    const char* line;
  } cases[] = {
      {"a player back with half its word", Body(22, {{4, app.seatUsers[3]}, {8, MJ_RELAY_PLAYER_BACK}, {16, 2}}),
       "mahjong record 229500: relay 19840324 without a chair of the table: 2 bytes, fewer than the 4 the record "
       "needs; dropped"},
      {"auto-play on without data", Body(20, {{4, app.seatUsers[2]}, {8, MJ_RELAY_AUTO_PLAY_ON}}),
       "mahjong record 229500: relay 19840329 without a chair of the table: 0 bytes, fewer than the 4 the record "
       "needs; dropped"},
      {"auto-play off with three data bytes",
       Body(23, {{4, app.seatUsers[2]}, {8, MJ_RELAY_AUTO_PLAY_OFF}, {16, 3}}),
       "mahjong record 229500: relay 19840330 without a chair of the table: 3 bytes, fewer than the 4 the record "
       "needs; dropped"},
      {"an ignored relay without its whole header", Body(19, {{8, MJ_RELAY_IGNORED_FIRST}}),
       "mahjong record 229500: 19 bytes, shorter than 20; dropped"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A second apart, so that each line is written, not folded.
    screen->clock.Advance(kDropLogIntervalMs);
    EXPECT_EQ(Send(MJ_NOTIFY_RELAY, c.body), 0);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(autoPlayMarks(), marks);
    EXPECT_NE(RunLog().find(c.line), std::string::npos) << RunLog();
  }
  EXPECT_EQ(table.GetBoard(table.ChairToView(3))->IsOffline(), 1);
}

TEST_F(MjTableNoticesTest, PlayersStartedAndTheBoardsRefreshed) {
  ASSERT_EQ(Send(MJ_NOTIFY_PLAYER_STARTED, Body(16, {{12, 3}})), 1);
  ASSERT_EQ(app.chatLines.size(), 1u);
  EXPECT_EQ(app.chatLines[0], Gbk("<c=8421504> north 已经开始\r\n"));
  // The own start writes nothing.
  ASSERT_EQ(Send(MJ_NOTIFY_PLAYER_STARTED, Body(16, {{12, kOwnChair}})), 1);
  EXPECT_EQ(app.chatLines.size(), 1u);
  ASSERT_EQ(Send(MJ_NOTIFY_BOARDS_REFRESH, {}), 1);
  for (int c = 0; c < 4; ++c) EXPECT_EQ(table.GetBoard(kViewOfChair[c])->chair, c);
}

TEST_F(MjTableNoticesTest, LookOnRequestsStackAndTheSameSpectatorReplacesItsBoard) {
  auto ask = [&](int32_t user) { return Send(MJ_NOTIFY_LOOK_ON_REQUEST, Body(4, {{0, user}})); };
  // Two spectators at the table.
  for (int c : {0, 2}) {
    PLAYER_RECORD r{};
    r.userId = app.seatUsers[c];
    std::strncpy(r.nickname, app.seatNames[c].c_str(), sizeof r.nickname - 1);
    app.users.push_back(r);
  }
  ASSERT_EQ(ask(app.seatUsers[0]), 1);
  ASSERT_EQ(ask(app.seatUsers[2]), 1);
  EXPECT_EQ(table.TableNotices().OpenLookOnRequests(), (std::vector<int32_t>{app.seatUsers[0], app.seatUsers[2]}));
  ASSERT_EQ(ask(app.seatUsers[0]), 1);
  Step();
  EXPECT_EQ(table.TableNotices().OpenLookOnRequests(), (std::vector<int32_t>{app.seatUsers[2], app.seatUsers[0]}));
  EXPECT_EQ(ask(999), 0);
}

TEST_F(MjTableNoticesTest, ARefusalHidesTheWatchedHandAgain) {
  app.lookOn = true;
  // The watched hand shown to this spectator.
  std::vector<uint8_t> hand = Body(12 + 4 * 13, {{0, kOwnChair}, {8, 13}});
  for (int i = 0; i < 13; ++i) PutWord(hand, 12 + 4 * i, kHand[static_cast<size_t>(i)]);
  table.TableRows().HideRowFaces(3);
  ASSERT_FALSE(table.TableRows().IsRowFaceKnown(3));
  ASSERT_EQ(Send(MJ_NOTIFY_HANDS_REVEALED, hand), 1);
  EXPECT_TRUE(table.TableRows().IsRowFaceKnown(3));
  EXPECT_EQ(table.HandPlace(3, 1)->faceUp, 1);
  // Refused: hidden again.
  ASSERT_EQ(Send(MJ_NOTIFY_LOOK_ON_ANSWER,
                 Body(24, {{0, app.seatUsers[kOwnChair]}, {12, kOwnChair}, {16, app.userId}, {20, 0}})),
            1);
  EXPECT_FALSE(table.TableRows().IsRowFaceKnown(3));
  EXPECT_EQ(table.HandPlace(3, 1)->faceUp, 0);
  ASSERT_FALSE(app.chatLines.empty());
  EXPECT_NE(app.chatLines.back().find(Gbk("禁止")), std::string::npos);
  // Another chair's hand is not this spectator's.
  PutWord(hand, 0, 2);
  ASSERT_EQ(Send(MJ_NOTIFY_HANDS_REVEALED, hand), 1);
  EXPECT_FALSE(table.TableRows().IsRowFaceKnown(3));
}

// ---- game over --------------------------------------------------------------------------------------

TEST_F(MjTableNoticesTest, TheGameOverRevealsEveryHand) {
  for (int c = 0; c < 4; ++c) {
    info.end.handCounts[static_cast<size_t>(c)] = 13;
    for (int i = 0; i < 13; ++i) info.end.hands[static_cast<size_t>(c * 32 + i)] = 4 * i + c % 4;
  }
  // Chair 3 wins on chair 2's discard of 48.
  info.end.huCounts[3] = 1;
  info.end.discarder = 2;
  info.end.winner = 3;
  info.end.winningTile = 48;
  info.end.hasWinner = 1;
  table.PlaceDrawnTile(2, 100, kHiddenTile);
  table.TableInput().EnableClaimButton(MJ_OPTION_HU, 1);
  table.OnGameOver(info.end);
  EXPECT_EQ(table.GetPhase(), 0);
  EXPECT_EQ(table.GetClockAction(), 0);
  EXPECT_FALSE(table.GetClaimButton(MJ_OPTION_GUO)->IsVisible());
  for (int c = 0; c < 4; ++c) {
    SCOPED_TRACE(c);
    const int32_t v = kViewOfChair[c];
    // Every hand lies open with its ids.
    MjTile* first = table.HandPlace(v, 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->faceUp, 1);
    EXPECT_NE(first->tileId, kHiddenTile);
  }
  // The winner shows the winning tile at place 0.
  ASSERT_NE(table.HandPlace(1, 0), nullptr);
  EXPECT_EQ(table.HandPlace(1, 0)->tileId, 48);
  // A drawn round plays the draw sound; counts beyond the hand are cut.
  info.end = GameEndRecord{};
  info.end.handCounts = {500, -3, 13, 13};
  table.OnGameOver(info.end);
  EXPECT_EQ(table.GetPhase(), 0);
}

// ---- bodies that fail the table's rule --------------------------------------------------------

TEST_F(MjTableNoticesTest, BodiesOutsideTheTableAreDroppedWithNothingTouched) {
  app.chairCount = 3;  // chair 3 is no seat now
  Thrown(0, 20);
  const auto before = Snapshot();
  StartRunLog();
  struct Case {
    int32_t code;
    std::vector<uint8_t> body;
  };
  const Case cases[] = {
      {MJ_NOTIFY_DISCARD, Body(88, {{4, 3}, {84, 20}})},
      {MJ_NOTIFY_DISCARD, Body(87, {{4, 2}, {84, 20}})},
      {MJ_NOTIFY_TILE_DRAWN, Body(12, {{0, -1}, {4, 5}, {8, 100}})},
      {MJ_NOTIFY_TILE_DRAWN, Body(12, {{0, 2}, {4, 144}, {8, 100}})},
      {MJ_NOTIFY_TILE_DRAWN, Body(12, {{0, 2}, {4, 5}, {8, 144}})},
      {MJ_NOTIFY_TILE_DRAWN, Body(11, {{0, 2}, {4, 5}})},
      {MJ_NOTIFY_PENG_ANNOUNCED, Body(16, {{12, 4}})},
      {MJ_NOTIFY_CHI_ANNOUNCED, Body(16, {{12, 3}})},
      {MJ_NOTIFY_GANG_ANNOUNCED, Body(32, {{0, 7}, {12, 2}})},
      {MJ_NOTIFY_GANG_ANNOUNCED, Body(32, {{0, 2}, {4, 3}, {12, 2}})},
      {MJ_NOTIFY_PENG_DONE, Body(64, {{12, 2}, {16, 3}, {20, 20}})},
      {MJ_NOTIFY_CHI_DONE, Body(64, {{12, 2}, {16, 0}, {20, -1}})},
      {MJ_NOTIFY_GANG_DONE_A, Body(64, {{12, 2}, {16, 0}, {20, 20}, {40, 5}, {44, 168}})},
      {MJ_NOTIFY_GANG_DONE_B, Body(64, {{12, 2}, {16, -1}, {20, 20}, {40, 300}, {44, 100}})},
      {MJ_NOTIFY_GANG_DONE_C, Body(47, {{12, 2}, {16, -1}, {20, 20}})},
      {MJ_NOTIFY_FLOWER_DONE, Body(28, {{12, 9}, {16, 136}, {20, 5}, {24, 100}})},
      {MJ_NOTIFY_FLOWER_DONE, Body(28, {{12, 2}, {16, 136}, {20, 5}, {24, -1}})},
      {MJ_NOTIFY_FLOWER_DONE, Body(28, {{12, 2}, {16, 200}, {20, 5}, {24, 100}})},
      {MJ_NOTIFY_RELAY, Body(24, {{4, app.seatUsers[3]}, {8, MJ_RELAY_PLAYER_BACK}, {16, 4}, {20, 3}})},
      {MJ_NOTIFY_RELAY, Body(20, {{8, MJ_RELAY_AUTO_PLAY_ON}, {16, 4}})},
      {MJ_NOTIFY_LOOK_ON_ANSWER, Body(24, {{12, 3}})},
      {MJ_NOTIFY_HANDS_REVEALED, Body(16, {{0, 5}, {8, 1}})},
      {MJ_NOTIFY_PLAYER_STARTED, Body(16, {{12, 3}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.code << " of " << c.body.size());
    // A second apart, so that each record's line is written, not folded.
    screen->clock.Advance(kDropLogIntervalMs);
    EXPECT_EQ(Send(c.code, c.body), 0);
    EXPECT_EQ(Snapshot(), before);
  }
  EXPECT_TRUE(info.readyCalls.empty());
  // The first drop of each code names its field and range.
  const std::string log = RunLog();
  EXPECT_NE(log.find("mahjong record 222170: dropped: discarder 3 outside 0..2"), std::string::npos);
  EXPECT_NE(log.find("mahjong record 229185: dropped: giver 3 outside 0..2"), std::string::npos);
  EXPECT_NE(log.find("mahjong record 229500: dropped: relay chair 3 outside 0..2"), std::string::npos);
}

}  // namespace

// ---- screens ------------------------------------------------------------------------------------

namespace {

class MjTableNoticesScreenTest : public MjTableNoticesTest {
 protected:
  // Every tile placed where its state says, then drawn.
  void Draw() {
    table.OnLayout();
    for (int i = 0; i < kMjPoolSize; ++i)
      if (MjTile* t = table.GetPoolTile(i); t && t->inUse) t->PlaceByState();
    Step(5);
  }
};

TEST_F(MjTableNoticesScreenTest, ClaimButtonsOfferedOnAnothersDiscard) {
  std::array<int32_t, 4> flags = {};
  flags[kOwnChair] = MJ_CLAIM_PENG | MJ_CLAIM_CHI | MJ_CLAIM_GUO;
  ASSERT_EQ(Discard(2, 20, flags), 1);
  Draw();
  ASSERT_TRUE(screen->SaveScreen("mahjong_claims_offered_1366x768.png"));
  ExpectTileShown(table.ThrownPlace(0), "the thrown tile");
  for (int kind : {MJ_OPTION_PENG, MJ_OPTION_CHI, MJ_OPTION_GUO}) {
    Button* b = table.GetClaimButton(kind);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->IsVisible()) << kind;
    EXPECT_TRUE(Enabled(kind)) << kind;
  }
  EXPECT_FALSE(Enabled(MJ_OPTION_HU));
}

TEST_F(MjTableNoticesScreenTest, TheGameOverRevealsTheHands) {
  const TileId hands[4][13] = {
      {0, 9, 18, 27, 1, 10, 19, 36, 45, 54, 72, 81, 90},
      {2, 11, 3, 4, 8, 17, 26, 40, 50, 60, 70, 108, 112},
      {5, 14, 23, 6, 15, 24, 37, 46, 55, 73, 82, 91, 116},
      {7, 16, 25, 12, 21, 30, 38, 47, 56, 74, 83, 92, 120},
  };
  for (int c = 0; c < 4; ++c) {
    info.end.handCounts[static_cast<size_t>(c)] = 13;
    for (int i = 0; i < 13; ++i) info.end.hands[static_cast<size_t>(c * 32 + i)] = hands[c][i];
  }
  info.end.huCounts[3] = 1;
  info.end.discarder = 2;
  info.end.winner = 3;
  info.end.winningTile = 29;
  info.end.hasWinner = 1;
  table.OnGameOver(info.end);
  Draw();
  ASSERT_TRUE(screen->SaveScreen("mahjong_game_over_1366x768.png"));
  for (int v = 0; v < 4; ++v) {
    SCOPED_TRACE(v);
    MjTile* t = table.HandPlace(v, 1);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->faceUp, 1);
    ExpectTileShown(t, "a revealed tile");
  }
  ExpectTileShown(table.HandPlace(1, 0), "the winning tile");
}

}  // namespace
