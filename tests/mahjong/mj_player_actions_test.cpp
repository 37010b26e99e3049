// The own player's operations against a connection that answers each
// request with its scripted code: every operation with success (10), a
// held claim (210050), a request that could not be sent (10100) and the
// codes that matter to it; the bodies that went out, byte for byte; the
// table after each answer (rows, melds, wall, buttons, clock, pointer, the
// pending claim); the replacement tile 200 ms after a gang or flower.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <vector>

#include "engine/widgets/button.h"
#include "mahjong/mj_requests.h"
#include "tests/mahjong/mj_table_fixture.h"

namespace {

using mjtest::TableFixture;

// This is not a server code. It tells the scripted connection to fail the send, so nothing is
// recorded for that request.
constexpr int32_t kNotSent = -1;
// The own chair is seen at view 3, which is why the own row is read as HandPlace(3, ...)
// throughout. Requests carry chairs, while table places are addressed by view.
constexpr int32_t kOwnChair = 1;
// Chair 2 sits at view 0: it plays just before the own seat.
constexpr int32_t kBeforeChair = 2;

struct Reply {
  int32_t code = 10;
  std::vector<uint8_t> body;
};

std::vector<uint8_t> DrawReply(int32_t tile, int32_t wall, int32_t flags = 0, size_t size = 32) {
  // The body is filled at its full 32 bytes and cut afterwards, so the three writes fit whatever
  // size is asked for. With a size of 12 the tile and the wall place remain and the flags are
  // gone.
  std::vector<uint8_t> b(32, 0);
  auto put = [&b](size_t at, int32_t v) { std::memcpy(b.data() + at, &v, 4); };
  put(4, tile);
  put(8, wall);
  put(12, flags);
  b.resize(size);
  return b;
}

// The gang announcement's answer: 48 bytes the table does not read.
std::vector<uint8_t> AnnouncementReply() { return std::vector<uint8_t>(48, 0); }

// Answers each request id from its queue (code 10 and no body when the
// queue is empty; kNotSent: the request does not go out) and records every
// request.
class ReplyingConnection : public MjConnection {
 public:
  using MjConnection::MjConnection;
  // Reporting a connection lets the operations get as far as sending; a failed send is scripted
  // through kNotSent instead.
  bool IsConnected() const override { return true; }
  bool SendAndWait(const RequestOptions&, const MessageRecord& rq, MessageRecord& rp, bool& timedOut,
                   uint32_t) override {
    // A queued reply is used up by the request that takes it, also when that request is not sent.
    // Without a queue entry the default Reply stands, which is why tests that expect plain success
    // often queue nothing.
    Reply r;
    auto it = replies.find(rq.header.id);
    if (it != replies.end() && !it->second.empty()) {
      r = it->second.front();
      it->second.pop_front();
    }
    if (r.code == kNotSent) {
      // A false return with timedOut cleared marks a request that never went out, as opposed to
      // one that got no answer in time.
      timedOut = false;
      return false;
    }
    requests.push_back({rq.header.id, rq.body});
    rp.header.id = r.code;
    rp.body = r.body;
    return true;
  }
  // One queue per request id lets the same request be answered differently the second time, as the
  // repeated added gang needs.
  std::map<int32_t, std::deque<Reply>> replies;
  std::vector<std::pair<int32_t, std::vector<uint8_t>>> requests;
};

// What the table looks like after a case.
struct Expect {
  int result = 0;
  // The requests in their order, each with the words after its head
  // (+16 on).
  std::vector<std::pair<int32_t, std::vector<int32_t>>> requests;
};

class MjActionsTest : public TableFixture {
 protected:
  void SetUp() override {
    Start(1366, 768);
    table.connection = &wire;
    info.Start([](MJ_START_DATA& d) {
      d.dwStatus = kMjStatusPlaying | kMjStatusWaitingThrow;
      d.nBanker = kOwnChair;
      d.nCurrentChair = kOwnChair;
      // The two waits differ so that the clock shows which one was started: 15 is the own turn to
      // discard, 8 a claim.
      d.nThrowWait = 15;
      d.nPGCHWait[0] = 8;
      d.nChiAllowed = 1;
      // The tests draw from wall places 100 and 120, which lie outside the span from 40 to 93 set
      // here.
      d.nWallTail = 40;
      d.nWallHead = 40 + 53;
    });
    table.OnLayout();
    table.ClearTable();
  }
  // The own hand from place 1 (and a drawn tile at place 0 when given),
  // thirteen hidden tiles at every other seat, claim buttons shown.
  void Deal(std::vector<TileId> hand, TileId drawn = kNoTile) {
    // The hand is given as a count and a list that ends with -1, so the array needs one place more
    // than the hand has tiles.
    info.Parts([&](MjTableParts& s) {
      s.chairTileCounts[kOwnChair] = static_cast<int32_t>(hand.size());
      for (size_t i = 0; i < hand.size(); ++i) s.ownHand[i] = hand[i];
      s.ownHand[hand.size()] = -1;
    });
    // No drawn tile is dealt: the own seat's comes from the wall below.
    info.Start([](MJ_START_DATA& d) { d.dwStatus = kMjStatusPlaying; });
    // The wall is synced and the rows are built before any tile is placed. The drawn tile comes
    // last, because it is taken out of wall place 100 and needs a finished wall.
    table.RoundFlow().SyncWall();
    table.RoundFlow().BuildHandRows();
    table.PlaceInitialHands();
    // InOwnRow passes over tiles that are not in use, so the dealt tiles are marked here for all
    // four views. Place 0 is left out: it belongs to the drawn tile.
    for (int v = 0; v < 4; ++v)
      for (int p = 1; p <= 13; ++p)
        if (MjTile* t = table.HandPlace(v, p)) t->inUse = 1;
    if (drawn != kNoTile) table.PlaceDrawnTile(3, 100, drawn);
    table.TableLayout().LayoutClaimButtons();
    table.TableInput().ShowClaimButtons(1);
    // Pointer 6 is the own turn to discard. Without a drawn tile the pointer starts at 0, so a
    // claim that moves it can be seen.
    table.TableClock().SetTurnPointer(drawn != kNoTile ? 6 : 0);
    // 10 is neither the discard wait of 15 nor the claim wait of 8, so a clock that still reads 10
    // was not restarted.
    table.TableClock().SetClockValue(10);
  }
  // The tile view v has just thrown.
  void Thrown(int32_t view, TileId id) {
    MjTile* t = table.FindFreeTile();
    ASSERT_NE(t, nullptr);
    // The reset comes before the fields are set, or it could undo them, and PlaceByState comes
    // last because it works from the state and view given here.
    t->ResetState();
    t->tileId = id;
    t->faceUp = 1;
    t->inUse = 1;
    t->state = TILE_THROWN;
    t->view = view;
    table.ThrownPlace(view) = t;
    t->PlaceByState();
  }
  // Sets up both halves of a claim, the option's record and its button. The giver is a chair, not
  // a view. For a chi the candidates are a flat list of pairs, so 0, 1, 1, 3 means 0 with 1 or 1
  // with 3.
  void Offer(int32_t kind, int32_t giver, TileId tile, std::vector<TileId> candidates, int32_t robGang = 0) {
    MjClaimOption& o = table.ClaimOption(kind);
    o.giverChair = giver;
    o.tile = tile;
    o.candidateCount = static_cast<int32_t>(candidates.size());
    for (size_t i = 0; i < candidates.size(); ++i) o.candidates[i] = candidates[i];
    o.robGangKind = robGang;
    table.TableInput().EnableClaimButton(kind, 1);
  }
  void Answer(int32_t id, int32_t code, std::vector<uint8_t> body = {}) {
    wire.replies[id].push_back({code, std::move(body)});
  }
  void Select(TileId id) {
    // Looks the tile up by its id, since its place depends on how the row was sorted. The
    // assertion leaves only this helper, so the test itself goes on after a failure.
    const int32_t at = table.TableRows().FindTileInRow(3, id);
    ASSERT_GE(at, 0) << id;
    table.HandPlace(3, at)->selected = 1;
  }
  // The bodies that went out: the head, then the words from +16 up to
  // the body's end (zeros after the last one given).
  void ExpectRequests(const std::vector<std::pair<int32_t, std::vector<int32_t>>>& expected, const char* what) {
    ASSERT_EQ(wire.requests.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i) {
      const auto& [id, body] = wire.requests[i];
      EXPECT_EQ(id, expected[i].first) << what << " request " << i;
      // The expected body takes its length from the one that was sent, and put skips a word that
      // would run past that end. What is compared is therefore the content: the head of user,
      // room, table and own chair, then the given words.
      std::vector<uint8_t> want(body.size(), 0);
      auto put = [&want](size_t at, int32_t v) {
        if (at + 4 <= want.size()) std::memcpy(want.data() + at, &v, 4);
      };
      put(0, app.GetUserId());
      put(4, app.GetRoomId());
      put(8, app.GetTableNo());
      put(12, kOwnChair);
      for (size_t k = 0; k < expected[i].second.size(); ++k) put(16 + 4 * k, expected[i].second[k]);
      EXPECT_EQ(body, want) << what << " request " << id;
    }
  }
  // The game's discard after a claim: the tile the hand keeps at place 0
  // leaves it.
  void DiscardOne() {
    MjTile* t = table.HandPlace(3, 0);
    ASSERT_NE(t, nullptr);
    // The place is emptied before the tile is reset, so the row no longer points at a tile that
    // has left it. The next draw needs place 0 free.
    table.HandPlace(3, 0) = nullptr;
    t->ResetState();
    t->PlaceByState();
  }
  // Runs over the whole row, melds included. The meld kind must match as well: 0 stands for a tile
  // still in the hand, so the same id can be checked before and after a claim.
  bool InOwnRow(TileId id, int32_t meldKind) {
    for (int p = 0; p <= kMjLastRowPlace; ++p) {
      MjTile* t = table.HandPlace(3, p);
      if (t && t->inUse && t->tileId == id && t->meldKind == meldKind) return true;
    }
    return false;
  }
  bool Enabled(int32_t kind) { return table.TableInput().IsClaimButtonEnabled(kind) != 0; }
  // Pending is the kind of claim that waits, Held the flag that one is waiting. A held claim must
  // set both, and a refused one neither.
  int32_t Pending() { return table.TableClock().GetPendingClaim(); }
  int32_t Held() { return table.State().claimPending; }
  int32_t Clock() { return table.TableClock().GetClockValue(); }
  int32_t Pointer() { return table.TableClock().GetTurnPointer(); }

  ReplyingConnection wire{&app};
};

// ---- the claims of a discard: peng and chi -------------------------------------------

// The own hand: two more 3-dots (11, 20) for a peng of 2, the 1- and 2-dots
// (0, 1) for a chi of it, and tiles that make nothing.
const std::vector<TileId> kHand = {0, 1, 11, 20, 40, 44, 48, 52, 60, 64, 68, 72, 76};

struct ClaimCase {
  const char* name;
  int32_t code;  // the answer of the claim
  int result;
  bool placed;    // the meld lies in the own row
  // 1 only for the answer 210050, which neither places the meld nor gives the claim up.
  int32_t held;   // the claim-pending flag after it
  int32_t pending;
};

class MjPengTest : public MjActionsTest, public ::testing::WithParamInterface<ClaimCase> {};

TEST_P(MjPengTest, ThePengIsPlacedHeldOrLeftAsTheServerAnswers) {
  const ClaimCase& c = GetParam();
  // The same face repeats every 9 ids, so 2, 11, 20 and 29 are the four 3-dots.
  Deal(kHand);
  Thrown(0, 2);
  Offer(MJ_OPTION_PENG, kBeforeChair, 2, {11, 20});
  Answer(MJ_REQ_PENG, c.code);
  EXPECT_EQ(table.OPE_Peng(), c.result) << c.name;
  if (c.code == kNotSent) {
    EXPECT_TRUE(wire.requests.empty());
  } else {
    // The body names the giver's chair, the claimed tile and the two own tiles. A peng leaves the
    // third tile place unused, which is sent as -1; a gang fills it.
    ExpectRequests({{MJ_REQ_PENG, {kBeforeChair, 2, 11, 20, -1}}}, c.name);
  }
  EXPECT_EQ(InOwnRow(2, MJ_OPTION_PENG), c.placed) << c.name;
  EXPECT_EQ(Held(), c.held) << c.name;
  EXPECT_EQ(Pending(), c.pending) << c.name;
  // Done: the own turn to discard, on the discard clock; else as it was.
  EXPECT_EQ(Pointer(), c.placed ? 6 : 0) << c.name;
  EXPECT_EQ(Clock(), c.placed ? 15 : 10) << c.name;
  // The thrown tile moves into the meld, so its place at the giver's side is empty only after a
  // claim that was done.
  EXPECT_EQ(table.ThrownPlace(0) == nullptr, c.placed) << c.name;
  if (c.placed) {
    Step();
    EXPECT_TRUE(screen->SaveScreen("mahjong_claim_peng_1366x768.png"));
  }
}

// The suite names its cases by index, because googletest does not accept names with spaces such as
// "not sent". The readable name is added to the failure messages instead.
INSTANTIATE_TEST_SUITE_P(Replies, MjPengTest,
                         ::testing::Values(ClaimCase{"done", 10, 1, true, 0, 0},
                                           ClaimCase{"held", 210050, 0, false, 1, MJ_OPTION_PENG},
                                           ClaimCase{"not sent", kNotSent, 0, false, 0, 0},
                                           ClaimCase{"refused", 10100, 0, false, 0, 0},
                                           ClaimCase{"another code", 229450, 0, false, 0, 0}),
                         [](const auto& i) { return std::to_string(i.index); });

class MjChiTest : public MjActionsTest, public ::testing::WithParamInterface<ClaimCase> {};

TEST_P(MjChiTest, TheChiOfTheTwoChosenTilesIsPlacedHeldOrLeft) {
  const ClaimCase& c = GetParam();
  Deal(kHand);
  Thrown(0, 2);
  Offer(MJ_OPTION_CHI, kBeforeChair, 2, {0, 1});
  // The pair to use is taken from the marked tiles of the own row, so both are selected before the
  // operation runs.
  Select(0);
  Select(1);
  Answer(MJ_REQ_CHI, c.code);
  EXPECT_EQ(table.OPE_Chi(), c.result) << c.name;
  if (c.code != kNotSent) ExpectRequests({{MJ_REQ_CHI, {kBeforeChair, 2, 0, 1, -1}}}, c.name);
  EXPECT_EQ(InOwnRow(2, MJ_OPTION_CHI), c.placed) << c.name;
  EXPECT_EQ(Held(), c.held) << c.name;
  EXPECT_EQ(Pending(), c.code == 210050 ? MJ_OPTION_CHI : 0) << c.name;
  // Done: every claim button off and the choice marks gone.
  if (c.placed) {
    // The loop counts on the option kinds from peng to guo being consecutive numbers.
    for (int k = MJ_OPTION_PENG; k <= MJ_OPTION_GUO; ++k) EXPECT_FALSE(Enabled(k)) << k;
    for (int p = 0; p <= kMjLastRowPlace; ++p)
      if (MjTile* t = table.HandPlace(3, p)) {
        EXPECT_EQ(t->selected, 0) << p;
      }
    Step();
    EXPECT_TRUE(screen->SaveScreen("mahjong_claim_chi_1366x768.png"));
  }
}

INSTANTIATE_TEST_SUITE_P(Replies, MjChiTest,
                         ::testing::Values(ClaimCase{"done", 10, 1, true, 0, 0},
                                           ClaimCase{"held", 210050, 0, false, 1, MJ_OPTION_CHI},
                                           ClaimCase{"not sent", kNotSent, 0, false, 0, 0},
                                           ClaimCase{"refused", 10100, 0, false, 0, 0}),
                         [](const auto& i) { return std::to_string(i.index); });

struct ChiChoiceCase {
  const char* name;
  std::vector<TileId> chosen;
  std::vector<TileId> candidates;
  bool sent;
  // The two tiles expected in the request. It is read only for cases that send one and may be
  // empty otherwise.
  std::vector<int32_t> pair;
};

class MjChiChoiceTest : public MjActionsTest, public ::testing::WithParamInterface<ChiChoiceCase> {};

TEST_P(MjChiChoiceTest, OneChosenTileIsEnoughOnlyForASinglePair) {
  const ChiChoiceCase& c = GetParam();
  Deal({0, 1, 3, 4, 11, 40, 44, 48, 52, 60, 64, 68, 72});
  Thrown(0, 2);
  Offer(MJ_OPTION_CHI, kBeforeChair, 2, c.candidates);
  for (TileId id : c.chosen) Select(id);
  // No reply is queued, so a request that goes out succeeds. A result of 0 therefore means that
  // the choice itself was turned down. With the pairs 0-1, 1-3 and 3-4, tile 1 alone fits two of
  // them and is not enough, while with 0-1 as the only pair it brings in tile 0.
  EXPECT_EQ(table.OPE_Chi(), c.sent ? 1 : 0) << c.name;
  if (c.sent) {
    ExpectRequests({{MJ_REQ_CHI, {kBeforeChair, 2, c.pair[0], c.pair[1], -1}}}, c.name);
  } else {
    EXPECT_TRUE(wire.requests.empty()) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Choices, MjChiChoiceTest,
    ::testing::Values(ChiChoiceCase{"two chosen", {3, 4}, {0, 1, 1, 3, 3, 4}, true, {3, 4}},
                      ChiChoiceCase{"one chosen, one pair", {1}, {0, 1}, true, {0, 1}},
                      ChiChoiceCase{"one chosen, three pairs", {1}, {0, 1, 1, 3, 3, 4}, false, {}},
                      ChiChoiceCase{"none chosen", {}, {0, 1}, false, {}},
                      ChiChoiceCase{"two that make no chi", {0, 4}, {0, 1}, false, {}}),
    [](const auto& i) { return std::to_string(i.index); });

// ---- gangs -----------------------------------------------------------------------

class MjMingGangTest : public MjActionsTest, public ::testing::WithParamInterface<ClaimCase> {};

TEST_P(MjMingGangTest, TheGangOnADiscardThenItsReplacementTile) {
  const ClaimCase& c = GetParam();
  Deal({11, 20, 29, 0, 1, 40, 44, 48, 52, 60, 64, 68, 72});
  Thrown(0, 2);
  Offer(MJ_OPTION_GANG, kBeforeChair, 2, {11, 20, 29});
  // The replacement is in the reply for each code, also for held and refused. The checks below
  // thus show that the answer's code decides whether the body is used, not the body being there.
  Answer(MJ_REQ_GANG_EXPOSED, c.code, DrawReply(30, 120));
  EXPECT_EQ(table.PlayerActions().OPE_MingGang(), c.result) << c.name;
  if (c.code != kNotSent) ExpectRequests({{MJ_REQ_GANG_EXPOSED, {kBeforeChair, 2, 11, 20, 29}}}, c.name);
  EXPECT_EQ(InOwnRow(2, MJ_OPTION_GANG), c.placed) << c.name;
  EXPECT_EQ(Held(), c.held) << c.name;
  EXPECT_EQ(Pending(), c.pending) << c.name;
  // The replacement comes from its wall place 200 ms later.
  EXPECT_EQ(table.HandPlace(3, 0), nullptr);
  // 400 ms leaves the 200 ms delay time to pass. Just before this the place must still be empty,
  // so the tile may not be put there during the operation itself.
  screen->Wait(400);
  MjTile* drawn = table.HandPlace(3, 0);
  EXPECT_EQ(drawn != nullptr, c.placed) << c.name;
  if (drawn) {
    EXPECT_EQ(drawn->tileId, 30);
  }
  EXPECT_EQ(table.WallPlace(120) == nullptr, c.placed) << c.name;
  if (c.placed) {
    EXPECT_TRUE(screen->SaveScreen("mahjong_claim_gang_1366x768.png"));
  }
}

INSTANTIATE_TEST_SUITE_P(Replies, MjMingGangTest,
                         ::testing::Values(ClaimCase{"done", 10, 1, true, 0, 0},
                                           ClaimCase{"held", 210050, 0, false, 1, MJ_OPTION_GANG},
                                           ClaimCase{"refused", 10100, 0, false, 0, 0}),
                         [](const auto& i) { return std::to_string(i.index); });

TEST_F(MjActionsTest, ASpectatorMakesNoGangAndNoHu) {
  app.lookOn = true;
  Deal({11, 20, 29, 0, 1, 40, 44, 48, 52, 60, 64, 68, 72});
  Offer(MJ_OPTION_GANG, kBeforeChair, 2, {11, 20, 29});
  // Both claims are fully offered, so the spectator flag is what keeps the requests from going
  // out.
  Offer(MJ_OPTION_HU, kBeforeChair, 2, {});
  EXPECT_EQ(table.PlayerActions().OPE_MingGang(), 0);
  EXPECT_EQ(table.PlayerActions().OPE_Hu(), 0);
  EXPECT_TRUE(wire.requests.empty());
}

TEST_F(MjActionsTest, AConcealedGangGivesTheClockThreeSecondsMore) {
  Deal({11, 20, 29, 0, 1, 40, 44, 48, 52, 60, 64, 68, 72}, 2);
  Answer(MJ_REQ_GANG_CONCEALED, 10, DrawReply(30, 120));
  // The request names the own chair as giver and the tile asked for first, then the other three.
  // The clock goes from 10 to 13, as the time is added and not restarted.
  EXPECT_EQ(table.PlayerActions().OPE_AnGang(11), 1);
  // The three other tiles of the code as the own row holds them, drawn tile first.
  ExpectRequests({{MJ_REQ_GANG_CONCEALED, {kOwnChair, 11, 2, 20, 29}}}, "concealed gang");
  EXPECT_EQ(Clock(), 13);
  EXPECT_FALSE(Enabled(MJ_OPTION_GANG));
  // The tile has moved from the sorted hand to the far end of the row, where the gang now lies.
  EXPECT_EQ(table.TableRows().FindTileInRow(3, 11) > kMjLastHandPlace - 4, true);
  screen->Wait(400);
  ASSERT_NE(table.HandPlace(3, 0), nullptr);
  EXPECT_EQ(table.HandPlace(3, 0)->tileId, 30);
  EXPECT_TRUE(screen->SaveScreen("mahjong_claim_an_gang_1366x768.png"));
}

TEST_F(MjActionsTest, ARefusedConcealedGangBringsTheGangButtonBack) {
  Deal({11, 20, 29, 0, 1, 40, 44, 48, 52, 60, 64, 68, 72}, 2);
  // Cleared beforehand, so the 1 after the refusal must have been set by the operation. The clock
  // stays at 10 and tile 11 keeps meld kind 0, so nothing else of the gang took place.
  table.State().gangNormal = 0;
  Answer(MJ_REQ_GANG_CONCEALED, 10100);
  EXPECT_EQ(table.PlayerActions().OPE_AnGang(11), 0);
  EXPECT_EQ(table.State().gangNormal, 1);
  EXPECT_EQ(Clock(), 10);
  EXPECT_TRUE(InOwnRow(11, 0));
}

class MjBuGangTest : public MjActionsTest {
 protected:
  // An exposed peng of 3-dots (2 from chair 2 with 11 and 20) and the
  // fourth one (29) just drawn.
  void PengThenDraw() {
    Deal({11, 20, 0, 1, 40, 44, 48, 52, 60, 64, 68, 72, 76});
    Thrown(0, 2);
    Offer(MJ_OPTION_PENG, kBeforeChair, 2, {11, 20});
    // Nothing is queued for this peng, so it gets the default answer 10. The discard then frees
    // place 0 for the tile drawn below.
    ASSERT_EQ(table.OPE_Peng(), 1);
    DiscardOne();
    // Drops the peng's request, so the tests that follow compare only what the gang sends.
    wire.requests.clear();
    ASSERT_NE(table.PlaceDrawnTile(3, 100, 29), nullptr);
    // An enabled hu lets the held case show that the button is turned off.
    Offer(MJ_OPTION_HU, kOwnChair, 29, {});
    // The three tiles of the peng as the row holds them.
    TileId same[kMjMaxCandidates];
    MjTableRows::ClearTileList(same);
    // The request lists the tiles in the row's order, so they are read from the row instead of
    // being assumed here. The list is cleared first because the search fills only the places it
    // finds.
    ASSERT_EQ(table.TableRows().FindSameTilesInRow(29, same), 3);
    peng = {same[0], same[1], same[2]};
  }
  // Both requests carry the same tiles, and the announcement has one more word at its end.
  std::vector<int32_t> Announced() { return {kOwnChair, 29, peng[0], peng[1], peng[2], 2}; }
  std::vector<int32_t> Added() { return {kOwnChair, 29, peng[0], peng[1], peng[2]}; }
  std::vector<int32_t> peng;
};

TEST_F(MjBuGangTest, IsAnnouncedThenMadeWithTheTilesOfThePeng) {
  PengThenDraw();
  Answer(MJ_REQ_GANG, 10, AnnouncementReply());
  Answer(MJ_REQ_GANG_ADDED, 10, DrawReply(30, 120));
  EXPECT_EQ(table.PlayerActions().OPE_BuGang(29), 1);
  ExpectRequests({{MJ_REQ_GANG, Announced()}, {MJ_REQ_GANG_ADDED, Added()}}, "added gang");
  EXPECT_TRUE(InOwnRow(29, MJ_OPTION_GANG));
  // The tiles of the old peng change their kind too, so the row holds one gang and not a peng
  // beside a single tile.
  EXPECT_TRUE(InOwnRow(2, MJ_OPTION_GANG));
  EXPECT_EQ(Clock(), 15);
  EXPECT_EQ(Pending(), 0);
  screen->Wait(400);
  EXPECT_TRUE(screen->SaveScreen("mahjong_claim_added_gang_1366x768.png"));
}

TEST_F(MjBuGangTest, HeldItOffersNoHuRestartsTheClaimClockAndIsRepeatedWithoutItsAnnouncement) {
  PengThenDraw();
  Answer(MJ_REQ_GANG, 10, AnnouncementReply());
  Answer(MJ_REQ_GANG_ADDED, 210050);
  EXPECT_EQ(table.PlayerActions().OPE_BuGang(29), 0);
  EXPECT_FALSE(Enabled(MJ_OPTION_HU));
  // The clock restarts at the claim wait of 8, while the gang stays pending so that it can be sent
  // again.
  EXPECT_EQ(Clock(), 8);
  EXPECT_EQ(Held(), 1);
  EXPECT_EQ(Pending(), MJ_OPTION_GANG);
  wire.requests.clear();
  // The repeat (the clock's default action): only the gang itself.
  Answer(MJ_REQ_GANG_ADDED, 10, DrawReply(30, 120));
  // The pending gang makes this second call skip the announcement. A success then clears the held
  // flag.
  EXPECT_EQ(table.PlayerActions().OPE_BuGang(29), 1);
  ExpectRequests({{MJ_REQ_GANG_ADDED, Added()}}, "repeat");
  EXPECT_EQ(Held(), 0);
}

TEST_F(MjBuGangTest, ARefusedAnnouncementSendsNoGang) {
  PengThenDraw();
  Answer(MJ_REQ_GANG, 10100);
  EXPECT_EQ(table.PlayerActions().OPE_BuGang(29), 0);
  ExpectRequests({{MJ_REQ_GANG, Announced()}}, "announcement");
  // The tile stays in the hand with meld kind 0, and the gang request that would follow is not
  // sent.
  EXPECT_TRUE(InOwnRow(29, 0));
}

// ---- the draw --------------------------------------------------------------------

struct DrawCase {
  const char* name;
  int32_t code;
  int result;
  size_t replySize = 32;  // a shorter reply is refused
};

class MjCatchTest : public MjActionsTest, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(MjCatchTest, TheDrawnTileComesFromItsWallPlaceAndTheLastDiscardJoinsItsRow) {
  const DrawCase& c = GetParam();
  Deal(kHand);
  // Tile 99 is the last discard of view 0. A successful draw moves it from the thrown place to the
  // first place of that side's discard row; a failed one must leave it where it is.
  Thrown(0, 99);
  Answer(MJ_REQ_CATCH, c.code, DrawReply(30, 120, 0x8, c.replySize));
  EXPECT_EQ(table.OPE_CatchCard(), c.result) << c.name;
  const bool drew = c.result == 1;
  // This request has its own words after the head: a 0, the table, the own chair and the user.
  if (c.code != kNotSent) ExpectRequests({{MJ_REQ_CATCH, {0, app.GetTableNo(), kOwnChair, app.GetUserId()}}}, c.name);
  MjTile* drawn = table.HandPlace(3, 0);
  EXPECT_EQ(drawn != nullptr, drew) << c.name;
  if (drawn) {
    EXPECT_EQ(drawn->tileId, 30);
  }
  EXPECT_EQ(table.WallPlace(120) == nullptr, drew) << c.name;
  EXPECT_EQ(table.ThrownPlace(0) == nullptr, drew) << c.name;
  EXPECT_EQ(table.DiscardPlace(0, 0) != nullptr, drew) << c.name;
  // Bit 0x8 of the reply offers the self-drawn hu.
  EXPECT_EQ(Enabled(MJ_OPTION_HU), drew) << c.name;
  if (drew) {
    EXPECT_EQ(table.ClaimOption(MJ_OPTION_HU).tile, 30);
  }
  // The tile slides in from 10 pixels up and left.
  if (drawn) {
    // The position is read before any time passes, as it is the start of the slide. After 600 ms
    // the tile must have moved 10 pixels right and down, give or take one.
    const double x = drawn->GetX(), y = drawn->GetY();
    screen->Wait(600);
    EXPECT_NEAR(drawn->GetX(), x + 10, 1);
    EXPECT_NEAR(drawn->GetY(), y + 10, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Replies, MjCatchTest,
                         ::testing::Values(DrawCase{"drawn", 10, 1}, DrawCase{"no tile left", 229101, 0},
                                           DrawCase{"not sent", kNotSent, 0}, DrawCase{"refused", 10100, 0},
                                           DrawCase{"a reply short of its 32 bytes", 10, 0, 12}),
                         [](const auto& i) { return std::to_string(i.index); });

TEST_F(MjActionsTest, ADrawWhileTheHandHoldsAFlowerOffersNothingUntilItIsPlayed) {
  Deal({0, 1, 11, 20, 40, 44, 48, 52, 60, 64, 68, 72, 136});
  // The reply carries the same 0x8 that enables the hu in the test above, so the flower 136 in the
  // hand is what holds the offer back.
  Answer(MJ_REQ_CATCH, 10, DrawReply(30, 120, 0x8));
  EXPECT_EQ(table.OPE_CatchCard(), 1);
  EXPECT_FALSE(Enabled(MJ_OPTION_HU));
  EXPECT_FALSE(Enabled(MJ_OPTION_GANG));
}

// ---- the flower ------------------------------------------------------------------

struct FlowerCase {
  const char* name;
  int32_t code;
  TileId replacement;
  int result;
};

class MjFlowerTest : public MjActionsTest, public ::testing::WithParamInterface<FlowerCase> {};

TEST_P(MjFlowerTest, TheFlowerLeavesTheHandAndItsReplacementFollows) {
  const FlowerCase& c = GetParam();
  Deal(kHand, 136);
  Answer(MJ_REQ_FLOWER, c.code, DrawReply(c.replacement, 120));
  // The argument is the place in the own row; the flower was dealt as the drawn tile and lies at
  // place 0.
  EXPECT_EQ(table.OPE_Flower(0), c.result) << c.name;
  if (c.code != kNotSent) ExpectRequests({{MJ_REQ_FLOWER, {136}}}, c.name);
  // Follows the code and not the result: without a replacement the operation returns 0, yet the
  // flower has left the hand.
  const bool played = c.code == 10;
  EXPECT_EQ(table.TableRows().FindTileInRow(3, 136) < 0, played) << c.name;
  // The flower count is checked only when the flower was played; otherwise both sides are false
  // whatever the board says.
  EXPECT_EQ(table.GetBoard(3)->GetFlowerNumber() && played, played) << c.name;
  if (!played) return;
  if (c.replacement == kNoTile) {
    // No replacement: the turn passes to the next seat on the claim clock.
    EXPECT_EQ(Pointer(), 4);
    EXPECT_EQ(Clock(), 8);
    screen->Wait(400);
    EXPECT_EQ(table.HandPlace(3, 0), nullptr);
    return;
  }
  EXPECT_EQ(Pointer(), 6);
  EXPECT_EQ(Clock(), 15);
  screen->Wait(400);
  ASSERT_NE(table.HandPlace(3, 0), nullptr);
  EXPECT_EQ(table.HandPlace(3, 0)->tileId, c.replacement);
}

INSTANTIATE_TEST_SUITE_P(Replies, MjFlowerTest,
                         ::testing::Values(FlowerCase{"replaced", 10, 30, 1}, FlowerCase{"no replacement", 10, -1, 0},
                                           FlowerCase{"refused", 10100, 30, 0}, FlowerCase{"not sent", kNotSent, 30, 0}),
                         [](const auto& i) { return std::to_string(i.index); });

// ---- hu ---------------------------------------------------------------------------

struct HuCase {
  const char* name;
  TileId drawn;  // kNoTile: hu on a discard
  int32_t robGang;
  bool offered;
  int32_t code;
  int result;
  // The words are the giver, the tile and the way the hand was won: 2 self-drawn, 1 on a discard,
  // 4 robbing a gang. The last one adds the kind of gang, so it has a fourth word.
  std::vector<int32_t> words;  // +16 on; empty: nothing sent
};

class MjHuTest : public MjActionsTest, public ::testing::WithParamInterface<HuCase> {};

TEST_P(MjHuTest, HuIsDoneOnlyOnTen) {
  const HuCase& c = GetParam();
  Deal(kHand, c.drawn);
  if (c.drawn == kNoTile) Thrown(0, 2);
  // The giver of a self-drawn tile is the own chair. On a discard it is the chair before, with
  // tile 2.
  if (c.offered) Offer(MJ_OPTION_HU, c.drawn == kNoTile ? kBeforeChair : kOwnChair, c.drawn == kNoTile ? 2 : c.drawn, {}, c.robGang);
  Answer(MJ_REQ_HU, c.code);
  EXPECT_EQ(table.PlayerActions().OPE_Hu(), c.result) << c.name;
  if (c.words.empty()) {
    EXPECT_TRUE(wire.requests.empty()) << c.name;
  } else {
    ExpectRequests({{MJ_REQ_HU, c.words}}, c.name);
  }
  EXPECT_EQ(Pending(), c.code == 210050 ? MJ_OPTION_HU : 0) << c.name;
  // The buttons are off after each of these cases, a refusal included, unlike the refused
  // concealed gang, which brings its button back.
  for (int k = MJ_OPTION_PENG; k <= MJ_OPTION_GUO; ++k) EXPECT_FALSE(Enabled(k)) << c.name << " " << k;
}

INSTANTIATE_TEST_SUITE_P(
    Replies, MjHuTest,
    ::testing::Values(HuCase{"self-drawn", 30, 0, true, 10, 1, {kOwnChair, 30, 2}},
                      HuCase{"on a discard", kNoTile, 0, true, 10, 1, {kBeforeChair, 2, 1}},
                      HuCase{"robbing a gang", kNoTile, 2, true, 10, 1, {kBeforeChair, 2, 4, 2}},
                      HuCase{"held", 30, 0, true, 210050, 0, {kOwnChair, 30, 2}},
                      HuCase{"refused", 30, 0, true, 10100, 0, {kOwnChair, 30, 2}},
                      HuCase{"another code", kNoTile, 0, true, 229450, 0, {kBeforeChair, 2, 1}},
                      HuCase{"not offered", 30, 0, false, 10, 0, {}}),
    [](const auto& i) { return std::to_string(i.index); });

// ---- the offers after a draw, the pass, the voices ----------------------------------------

TEST_F(MjActionsTest, FourOfACodeAfterTheDrawOfferTheGang) {
  Deal({11, 20, 29, 0, 1, 40, 44, 48, 52, 60, 64, 68, 72}, 2);
  EXPECT_EQ(table.CheckSelfDrawOptions(), 1);
  EXPECT_TRUE(Enabled(MJ_OPTION_GANG));
  EXPECT_GT(table.ClaimOption(MJ_OPTION_GANG).candidateCount, 0);
  // Taking one of the four away leaves three of the face, so a second check must offer nothing.
  table.TakeTileFromRow(3, 2);
  EXPECT_EQ(table.CheckSelfDrawOptions(), 0);
}

TEST_F(MjActionsTest, ThePassAndTheAnnouncementsCarryTheirOption) {
  Deal(kHand);
  Offer(MJ_OPTION_GUO, kBeforeChair, 2, {});
  Offer(MJ_OPTION_PENG, kBeforeChair, 2, {11, 20});
  Offer(MJ_OPTION_CHI, kBeforeChair, 2, {0, 1});
  EXPECT_EQ(table.PlayerActions().SendGuo(), 1);
  EXPECT_EQ(table.PlayerActions().SendPengAnnounce(), 1);
  EXPECT_EQ(table.PlayerActions().SendChiAnnounce(), 1);
  // The pass names only the giver and the tile. The two announcements use the same words as the
  // claims themselves, and the chi takes its pair from the offer, as no tile is selected here.
  ExpectRequests({{MJ_REQ_GUO, {kBeforeChair, 2}},
                  {MJ_REQ_PENG_ANNOUNCE, {kBeforeChair, 2, 11, 20, -1}},
                  {MJ_REQ_CHI_ANNOUNCE, {kBeforeChair, 2, 0, 1, -1}}},
                 "announcements");
}

TEST(MjActionVoices, EvenForTheOwnPlayerOddForAnother) {
  // The index is twice the action, plus one for another player. Two actions share the names gang0
  // and gang2, so different indexes can give the same voice. Numbers just outside 0 to 13 give an
  // empty name, not a null pointer.
  const char* names[] = {"peng0", "peng1", "gang0", "gang1", "gang0", "gang2", "gang0",
                         "gang2", "chi0",  "chi1",  "hu0",   "hu1",   "hua0",  "hua1"};
  for (int i = 0; i < 14; ++i) EXPECT_STREQ(MjPlayerActions::GetActionVoiceName(i), names[i]) << i;
  EXPECT_STREQ(MjPlayerActions::GetActionVoiceName(-1), "");
  EXPECT_STREQ(MjPlayerActions::GetActionVoiceName(14), "");
}

}  // namespace
