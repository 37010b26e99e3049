// The table's clock on the engine's fake clock: the countdown above 0, the
// default action once and the waiting relay on the 3rd, 13th and 23rd tick
// at 0, nothing below 0; each step of the default action from its own
// table; the automatic step every second tick; auto-play switched through
// the server's echo of its relays (the 5 s refusal with its seconds, a
// relay from someone not seated at the chair dropped, the boards' marks
// following the relays only); the turn pointer's moves from every position,
// also while another move runs; the music and effect switches and volumes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/event_record.h"
#include "engine/widgets/button.h"
#include "engine/widgets/image_font.h"
#include "engine/media/music_module.h"
#include "mahjong/mj_notices.h"
#include "mahjong/mj_requests.h"
#include "mahjong/mj_volume_slider.h"
#include "platform/audio.h"
#include "platform/text.h"
#include "tests/mahjong/mj_table_fixture.h"

namespace {

using mjtest::EngineFixture;
using mjtest::Word;

constexpr int32_t kOwnChair = 1;
constexpr int32_t kOwnUser = 5;
constexpr int32_t kThrowWait = 15;
constexpr int32_t kClaimWait = 8;

// A relay as Relays() lists it: its sub-id and first data word.
std::pair<int32_t, int32_t> Sent(int32_t subId, int32_t word) { return {subId, word}; }

// The player operations the clock reaches, recorded; the chi answers as
// the test says.
class ClockTable : public mjtest::TestTable {
 public:
  using TestTable::TestTable;
  int OPE_ThrowOneCard(int32_t index) override { return Note("throw", index, 1); }
  int OPE_Flower(int32_t index) override { return Note("flower", index, 1); }
  int OPE_Peng() override { return Note("peng", 0, 1); }
  int OPE_Chi() override { return Note("chi", 0, chiResult); }
  int OPE_CatchCard() override { return Note("catch", 0, 1); }
  void AutoPlayStep() override {
    ++autoSteps;
    MjGameBase::AutoPlayStep();
  }
  int Note(const char* what, int32_t arg, int result) {
    calls.push_back(std::string(what) + ":" + std::to_string(arg));
    return result;
  }
  std::vector<std::string> calls;
  int chiResult = 1;
  int autoSteps = 0;
};

class MjClockTest : public EngineFixture {
 protected:
  void SetUp() override {
    StartEngine(1366, 768);
    table.connection = &connection;
    for (int c = 0; c < 4; ++c) {
      table.records[c].userId = app.seatUsers[c];
      table.records[c].chair = c;
    }
    info.Start([](MJ_START_DATA& d) {
      d.dwStatus = kMjStatusPlaying;
      d.nThrowWait = kThrowWait;
      d.nPGCHWait[0] = kClaimWait;
    });
    AddTable();
  }
  virtual void AddTable() {
    scene->AddObject(&table);
    table.SetRect(IntRect{1, 25, 1024, 764});
    table.OnLayout();
  }
  // The own hand of these ids at places 1.. (face up, locked when asked),
  // a drawn tile at place 0 when given; the claim buttons offered.
  void Hand(std::vector<TileId> ids, TileId drawn = kNoTile, bool locked = false) {
    table.ResetTable();
    for (size_t k = 0; k < ids.size(); ++k) Own(static_cast<int>(k) + 1, ids[k])->locked = locked ? 1 : 0;
    if (drawn != kNoTile) Own(0, drawn)->locked = locked ? 1 : 0;
    table.TableRows().PlaceHandRow(3);
    table.TableLayout().LayoutClaimButtons();
    table.TableInput().ShowClaimButtons(1);
    table.TableInput().EnableClaimButtons(1);
  }
  MjTile* Own(int place, TileId id) {
    MjTile* t = table.FindFreeTile();
    t->ResetState();
    t->tileId = id;
    t->faceUp = t->inUse = t->concealed = 1;
    t->state = TILE_ROW;
    t->view = 3;
    t->rowPlace = place;
    t->rowCount = 14;
    table.HandPlace(3, place) = t;
    return t;
  }
  // A tile the seat at view 0 has just thrown.
  void ThrownBefore(TileId id) {
    MjTile* t = table.FindFreeTile();
    t->ResetState();
    t->tileId = id;
    t->faceUp = t->inUse = 1;
    t->state = TILE_THROWN;
    t->view = 0;
    table.ThrownPlace(0) = t;
  }
  void Tick() { table.OnEvent(MakeEvent(table.GetId(), MJ_FE_CLOCK_TICK)); }
  int32_t Clock() { return table.TableClock().GetClockValue(); }
  // The relays that went out, by sub-id, with their first data word.
  std::vector<std::pair<int32_t, int32_t>> Relays() const {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (const auto& [id, body] : connection.requests)
      if (id == MJ_REQ_RELAY) out.push_back({Word(body, 8), body.size() >= 24 ? Word(body, 20) : -1});
    return out;
  }
  std::vector<int32_t> RequestIds() const {
    std::vector<int32_t> out;
    for (const auto& r : connection.requests) out.push_back(r.first);
    return out;
  }
  // The server's echo of an auto-play relay from the sender for the chair.
  int Echo(int32_t subId, int32_t sender, int32_t chair) {
    MjRelayHeader relay;
    relay.roomId = 6;
    relay.userId = sender;
    relay.subId = subId;
    relay.length = static_cast<int32_t>(mj_layout::kRelayChairWord.size);
    RelayChairWord word;
    word.chair = chair;
    return table.TableClock().OnAutoPlayRelay(relay, word);
  }
  bool Marked(int32_t chair) {
    MjPlayerBoard* b = table.GetBoard(table.ChairToView(chair));
    return b && b->GetStatusBadge() && b->GetStatusBadge()->IsVisible() &&
           std::string(b->GetBadgeImage()) == "animation_AutoPlay";
  }

  ClockTable& table = *new ClockTable(&app, &info);
};

// ---- the clock ---------------------------------------------------------------------

TEST_F(MjClockTest, TheClockCountsDownActsOnceAtZeroAndWaitsBelowIt) {
  table.TableClock().StartClock();
  EXPECT_NE(table.GetClockAction(), 0);
  EXPECT_TRUE(table.GetClockHand()->IsVisible());
  EXPECT_TRUE(table.GetClockDigits()->IsVisible());
  // Own turn with a drawn tile: the default action discards it.
  Hand({100, 90}, 80);
  table.TableClock().SetTurnPointer(kMjOwnTurnPosition);
  table.TableClock().SetClockValue(3);
  // Above 0: one second less, the zero counter back at 0, auto-play's step
  // only while auto-play is on.
  table.State().zeroTicks = 5;
  Tick();
  EXPECT_EQ(Clock(), 2);
  EXPECT_EQ(table.State().zeroTicks, 0);
  EXPECT_EQ(table.autoSteps, 0);
  table.TableClock().SetAutoPlayFlag(1);
  Tick();
  Tick();
  EXPECT_EQ(Clock(), 0);
  EXPECT_EQ(table.autoSteps, 2);
  table.TableClock().SetAutoPlayFlag(0);
  table.calls.clear();
  connection.requests.clear();
  // At 0: the default action on the first tick only; the waiting relay on
  // the 3rd, 13th and 23rd, without data.
  std::vector<int> relayTicks;
  for (int n = 1; n <= 25; ++n) {
    const int before = connection.Count(MJ_REQ_RELAY);
    Tick();
    if (connection.Count(MJ_REQ_RELAY) > before && Word(connection.lastBody, 8) == MJ_RELAY_CLOCK_TICK)
      relayTicks.push_back(n);
  }
  EXPECT_EQ(table.calls, (std::vector<std::string>{"throw:0"}));
  EXPECT_EQ(relayTicks, (std::vector<int>{3, 13, 23}));
  EXPECT_EQ(Word(connection.lastBody, 16), 0);
  EXPECT_EQ(Clock(), 0);
  // Below 0 (only the digits can hold it): nothing at all.
  table.GetClockDigits()->SetValue(-1);
  table.State().zeroTicks = 0;
  connection.requests.clear();
  table.calls.clear();
  for (int n = 0; n < 25; ++n) Tick();
  EXPECT_EQ(Clock(), -1);
  EXPECT_TRUE(table.calls.empty());
  EXPECT_TRUE(connection.requests.empty());
  // Negative values are not taken; the stopped clock is hidden.
  table.TableClock().SetClockValue(4);
  table.TableClock().SetClockValue(-3);
  EXPECT_EQ(Clock(), 4);
  table.TableClock().StopClock();
  EXPECT_EQ(table.GetClockAction(), 0);
  EXPECT_FALSE(table.GetClockHand()->IsVisible());
  EXPECT_FALSE(table.GetClockDigits()->IsVisible());
}

TEST_F(MjClockTest, TheRunningClockTicksOnTheEnginesTime) {
  table.TableClock().StartClock();
  table.TableClock().SetClockValue(5);
  screen->Wait(3500);
  EXPECT_EQ(Clock(), 2);
  table.TableClock().StopClock();
  screen->Wait(2000);
  EXPECT_EQ(Clock(), 2);
}

TEST_F(MjClockTest, TheServersTimeoutRunsTheDefaultActionOnce) {
  Hand({100, 90}, 80);
  table.TableClock().SetTurnPointer(kMjOwnTurnPosition);
  table.TableClock().SetClockValue(6);
  table.State().autoPlaySteps = 1;
  table.TableClock().ExpireNow();
  EXPECT_EQ(Clock(), 0);
  EXPECT_EQ(table.State().autoPlaySteps, 0);
  EXPECT_EQ(table.calls, (std::vector<std::string>{"throw:0"}));
  // The following ticks at 0 do not act again; the waiting relay comes on
  // the third second at 0, the timeout's counted as the first.
  std::vector<int> relayTicks;
  for (int n = 2; n <= 13; ++n) {
    const size_t before = Relays().size();
    Tick();
    if (Relays().size() > before && Relays().back().first == MJ_RELAY_CLOCK_TICK)
      relayTicks.push_back(n);
  }
  EXPECT_EQ(table.calls, (std::vector<std::string>{"throw:0"}));
  EXPECT_EQ(relayTicks, (std::vector<int>{3, 13}));
}

TEST_F(MjClockTest, ADefaultDiscardInAutoPlayKeepsAutoPlayOn) {
  Hand({100, 90}, 80);
  table.TableClock().SetTurnPointer(kMjOwnTurnPosition);
  table.TableClock().SetAutoPlayFlag(1);
  table.TableClock().SetClockValue(0);
  Tick();
  EXPECT_EQ(table.calls, (std::vector<std::string>{"throw:0"}));
  EXPECT_TRUE(Relays().empty());
}

// ---- the default action ------------------------------------------------------------------

struct ExpiryCase {
  const char* name;
  bool spectator;
  int32_t pointer;
  int32_t pending;  // the pending claim kind
  int32_t held;     // the server holds the claim
  TileId drawn;     // the own drawn tile, kNoTile for none
  bool thrownBefore;
  bool selectAddedGang;  // the fourth tile of the own peng selected
  int chiResult;
  // What follows.
  std::vector<std::string> calls;
  std::vector<int32_t> requests;
  bool buttonsOff;
  bool unlocked;
  int32_t pendingAfter, heldAfter, clockAfter;
};

class MjClockExpiryTest : public MjClockTest, public ::testing::WithParamInterface<ExpiryCase> {
 protected:
  void AddTable() override {
    app.lookOn = GetParam().spectator;
    MjClockTest::AddTable();
  }
};

TEST_P(MjClockExpiryTest, TheDefaultActionTakesItsStep) {
  const ExpiryCase& c = GetParam();
  // The own row: a peng of 1-dots (0, 9, 18) and concealed tiles.
  Hand({100, 90, 44, 48}, c.drawn, true);
  for (int i = 0; i < 3; ++i) {
    MjTile* t = Own(11 + i, i * 9);
    t->meldKind = MJ_OPTION_PENG;
    t->concealed = 0;
    t->locked = 1;
  }
  if (c.selectAddedGang) table.HandPlace(3, 0)->selected = 1;
  if (c.thrownBefore) ThrownBefore(60);
  table.TableClock().SetTurnPointer(c.pointer);
  table.TableClock().SetPendingClaim(c.pending);
  table.State().claimPending = c.held;
  table.chiResult = c.chiResult;
  table.TableClock().SetClockValue(0);
  // The claims the server is asked for again are refused: the table shows
  // what the default action itself did.
  connection.fail = true;
  table.TableClock().OnClockExpired();

  EXPECT_EQ(table.calls, c.calls);
  std::vector<int32_t> ids = RequestIds();
  EXPECT_EQ(ids, c.requests);
  for (int kind = MJ_OPTION_PENG; kind <= MJ_OPTION_GUO; ++kind)
    EXPECT_EQ(table.TableInput().IsClaimButtonEnabled(kind) == 0, c.buttonsOff || c.spectator) << kind;
  bool anyLocked = false;
  for (int p = 0; p <= 4; ++p)
    if (MjTile* t = table.HandPlace(3, p)) anyLocked = anyLocked || t->locked;
  EXPECT_EQ(!anyLocked, c.unlocked);
  EXPECT_EQ(table.TableClock().GetPendingClaim(), c.pendingAfter);
  EXPECT_EQ(table.State().claimPending, c.heldAfter);
  EXPECT_EQ(Clock(), c.clockAfter);
  if (c.clockAfter == kThrowWait) {
    EXPECT_EQ(table.TurnState().drewThisTurn, 1);
  }
  // A default discard asks for auto-play.
  if (!Relays().empty()) {
    EXPECT_EQ(Relays().back(), Sent(MJ_RELAY_AUTO_PLAY_ON, kOwnChair));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, MjClockExpiryTest,
    ::testing::Values(
        ExpiryCase{"Spectator", true, 6, 0, 0, 80, false, false, 1, {}, {}, false, false, 0, 0, 0},
        ExpiryCase{"ChiChoiceGivenUp", false, 2, MJ_OPTION_CHI, 0, kNoTile, false, false, 1, {}, {}, true, true,
                   MJ_OPTION_CHI, 0, 0},
        ExpiryCase{"HeldPengRepeated", false, 2, MJ_OPTION_PENG, 1, kNoTile, false, false, 1, {"peng:0"}, {}, true,
                   false, 0, 1, 0},
        ExpiryCase{"HeldGangOnADiscardRepeated", false, 6, MJ_OPTION_GANG, 1, kNoTile, true, false, 1, {},
                   {MJ_REQ_GANG_EXPOSED}, true, false, 0, 0, 0},
        ExpiryCase{"HeldAddedGangRepeated", false, 6, MJ_OPTION_GANG, 1, 27, false, true, 1, {},
                   {MJ_REQ_GANG_ADDED}, true, false, 0, 0, 0},
        ExpiryCase{"HeldGangWithNothingChosen", false, 6, MJ_OPTION_GANG, 1, 27, false, false, 1, {}, {}, true,
                   false, 0, 0, 0},
        ExpiryCase{"HeldHuRepeated", false, 2, MJ_OPTION_HU, 1, kNoTile, false, false, 1, {}, {MJ_REQ_HU}, true,
                   false, 0, 0, 0},
        ExpiryCase{"ConcealedGangChoiceGivenUpAndTheTileDiscarded", false, 6, MJ_OPTION_GANG, 0, 80, false, false,
                   1, {"throw:0"}, {MJ_REQ_RELAY}, true, true, 0, 0, 0},
        ExpiryCase{"HeldChiGranted", false, 6, MJ_OPTION_CHI, 1, kNoTile, true, false, 1, {"chi:0"}, {}, true,
                   false, MJ_OPTION_CHI, 1, 0},
        ExpiryCase{"HeldChiRefusedDraws", false, 6, MJ_OPTION_CHI, 1, kNoTile, true, false, 0, {"chi:0", "catch:0"},
                   {}, true, true, 0, 0, kThrowWait},
        ExpiryCase{"DrawnTileDiscarded", false, 6, 0, 0, 80, false, false, 1, {"throw:0"}, {MJ_REQ_RELAY}, true,
                   true, 0, 0, 0},
        ExpiryCase{"DrawnFlowerPlayed", false, 6, 0, 0, 138, false, false, 1, {"flower:0"}, {MJ_REQ_RELAY}, true,
                   true, 0, 0, 0},
        ExpiryCase{"OwnDrawAfterTheClaimWindow", false, 6, 0, 0, kNoTile, true, false, 1, {"catch:0"}, {}, true,
                   false, 0, 0, kThrowWait},
        ExpiryCase{"AnothersTurn", false, 4, 0, 0, kNoTile, true, false, 1, {}, {}, true, false, 0, 0, 0}),
    [](const ::testing::TestParamInfo<ExpiryCase>& i) { return std::string(i.param.name); });

// ---- the automatic step --------------------------------------------------------------

TEST_F(MjClockTest, AutoPlayActsEverySecondTick) {
  table.TableClock().SetAutoPlayFlag(1);
  table.TableClock().SetClockValue(30);
  // Another's turn, nothing offered: no count.
  Hand({100, 90}, 80);
  table.TableInput().EnableClaimButtons(0);
  table.TableClock().SetTurnPointer(2);
  for (int n = 0; n < 4; ++n) Tick();
  EXPECT_TRUE(table.calls.empty());
  EXPECT_EQ(table.State().autoPlaySteps, 0);
  // The own turn: the drawn tile on every second tick.
  table.TableClock().SetTurnPointer(kMjOwnTurnPosition);
  std::vector<size_t> after;
  for (int n = 0; n < 4; ++n) {
    Tick();
    after.push_back(table.calls.size());
  }
  EXPECT_EQ(after, (std::vector<size_t>{0, 1, 1, 2}));
  EXPECT_EQ(table.calls.front(), "throw:0");
  // A wild drawn tile stays: the first tile that is not wild goes.
  info.Start([](MJ_START_DATA& d) { d.nWildA = 80; });
  table.calls.clear();
  Tick();
  Tick();
  EXPECT_EQ(table.calls, (std::vector<std::string>{"throw:1"}));
  // Every tile wild (80, 89 and 98 are one code): the last concealed one.
  Hand({89, 98}, 80);
  table.TableInput().EnableClaimButtons(0);
  table.TableClock().SetTurnPointer(kMjOwnTurnPosition);
  table.calls.clear();
  Tick();
  Tick();
  EXPECT_EQ(table.calls, (std::vector<std::string>{"throw:2"}));
  // A claim offered on another's turn is passed.
  table.TableClock().SetTurnPointer(2);
  table.TableInput().EnableClaimButtons(1);
  table.calls.clear();
  Tick();
  EXPECT_EQ(connection.Count(MJ_REQ_GUO), 0);
  Tick();
  EXPECT_EQ(connection.Count(MJ_REQ_GUO), 1);
  EXPECT_TRUE(table.calls.empty());
  EXPECT_EQ(table.TableInput().IsClaimButtonEnabled(MJ_OPTION_GUO), 0);
}

TEST_F(MjClockTest, ASpectatorsClockNeverPlays) {
  app.lookOn = true;
  Hand({100, 90}, 80);
  table.TableClock().SetTurnPointer(kMjOwnTurnPosition);
  table.State().autoPlay = 1;
  table.TableClock().SetClockValue(2);
  for (int n = 0; n < 4; ++n) Tick();
  table.MjGameBase::AutoPlayStep();
  table.MjGameBase::AutoPlayStep();
  table.TableClock().ToggleAutoPlay();
  EXPECT_EQ(table.autoSteps, 0);
  EXPECT_TRUE(table.calls.empty());
  EXPECT_EQ(connection.Count(MJ_REQ_RELAY), 0);
}

// ---- auto-play through the server's echo ---------------------------------------------------

TEST_F(MjClockTest, AutoPlaySwitchesOnTheServersEcho) {
  // No round: nothing is asked.
  info.Start([](MJ_START_DATA& d) { d.dwStatus = 0; });
  table.TableClock().ToggleAutoPlay();
  EXPECT_TRUE(Relays().empty());
  info.Start([](MJ_START_DATA& d) { d.dwStatus = kMjStatusPlaying; });

  // The button asks; the flag waits for the echo.
  table.OnEvent(MakeEvent(table.GetId(), MJ_EV_AUTO_PLAY));
  ASSERT_EQ(Relays(), (std::vector<std::pair<int32_t, int32_t>>{{MJ_RELAY_AUTO_PLAY_ON, kOwnChair}}));
  EXPECT_EQ(connection.lastWait, 0);
  EXPECT_EQ(table.IsAutoPlayOn(), 0);
  EXPECT_EQ(Echo(MJ_RELAY_AUTO_PLAY_ON, kOwnUser, kOwnChair), 1);
  EXPECT_EQ(table.IsAutoPlayOn(), 1);
  EXPECT_TRUE(Marked(kOwnChair));
  ASSERT_EQ(app.chatLines.size(), 1u);
  EXPECT_EQ(app.chatLines.back(), plat::Utf8ToGbk(" <m=qz系统通知> #r游戏托管已启动,单击鼠标解除!\r\n"));

  // Off: asked, then echoed; the time is kept.
  table.TableClock().ToggleAutoPlay();
  EXPECT_EQ(Relays().back(), Sent(MJ_RELAY_AUTO_PLAY_OFF, kOwnChair));
  EXPECT_EQ(table.IsAutoPlayOn(), 1);
  EXPECT_EQ(Echo(MJ_RELAY_AUTO_PLAY_OFF, kOwnUser, kOwnChair), 1);
  EXPECT_EQ(table.IsAutoPlayOn(), 0);
  EXPECT_FALSE(Marked(kOwnChair));
  EXPECT_EQ(app.chatLines.back(), plat::Utf8ToGbk(" <z=qz系统通知> #b游戏托管已解除!\r\n"));

  // On again within 5 s: refused with the seconds still to wait.
  struct Wait {
    uint32_t after;  // ms since it went off
    const char* seconds;
  } waits[] = {{2500, "3"}, {4001, "1"}, {4999, "1"}};
  uint32_t elapsed = 0;
  const size_t sent = Relays().size();
  for (const Wait& w : waits) {
    screen->clock.Advance(w.after - elapsed);
    elapsed = w.after;
    table.TableClock().ToggleAutoPlay();
    EXPECT_EQ(Relays().size(), sent) << w.after;
    EXPECT_EQ(app.chatLines.back(),
              plat::Utf8ToGbk(std::string(" <z=qz系统通知> #b您还需要") + w.seconds + "秒才能再次开启托管功能!\r\n"))
        << w.after;
  }
  screen->clock.Advance(5000 - elapsed);
  table.TableClock().ToggleAutoPlay();
  EXPECT_EQ(Relays().back(), Sent(MJ_RELAY_AUTO_PLAY_ON, kOwnChair));
}

TEST_F(MjClockTest, AnAutoPlayRelayCountsOnlyFromTheUserSeatedAtItsChair) {
  // Seats: chair 0 user 11, chair 1 (own) user 5, chair 2 user 13, chair 3 user 14.
  struct Case {
    const char* what;
    int32_t subId, sender, chair;
    int applied;
    bool ownFlag;
    bool markedAfter;
  } cases[] = {
      {"a table-mate switching us on", MJ_RELAY_AUTO_PLAY_ON, 11, kOwnChair, 0, false, false},
      {"the seated player of chair 2", MJ_RELAY_AUTO_PLAY_ON, 13, 2, 1, false, true},
      {"someone else for chair 3", MJ_RELAY_AUTO_PLAY_ON, 13, 3, 0, false, false},
      {"a user from outside the table", MJ_RELAY_AUTO_PLAY_ON, 99, 2, 0, false, true},
      {"off for chair 2 from another", MJ_RELAY_AUTO_PLAY_OFF, 14, 2, 0, false, true},
      {"our own switch on", MJ_RELAY_AUTO_PLAY_ON, kOwnUser, kOwnChair, 1, true, true},
      {"off for our chair from anyone", MJ_RELAY_AUTO_PLAY_OFF, 14, kOwnChair, 1, false, false},
      {"a chair past the table", MJ_RELAY_AUTO_PLAY_ON, 13, 4, 0, false, false},
      {"a negative chair", MJ_RELAY_AUTO_PLAY_ON, 13, -1, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Echo(c.subId, c.sender, c.chair), c.applied);
    EXPECT_EQ(table.IsAutoPlayOn() != 0, c.ownFlag);
    if (c.chair >= 0 && c.chair < 4) {
      EXPECT_EQ(Marked(c.chair), c.markedAfter);
    }
  }
  // Nothing above was ever sent.
  EXPECT_TRUE(connection.requests.empty());
}

TEST_F(MjClockTest, TheBoardsMarksFollowTheRelaysNotTheClock) {
  EXPECT_EQ(Echo(MJ_RELAY_AUTO_PLAY_ON, 13, 2), 1);
  EXPECT_EQ(Echo(MJ_RELAY_AUTO_PLAY_ON, kOwnUser, kOwnChair), 1);
  // Starting and stopping the clock clear the own flag only.
  table.TableClock().StartClock();
  EXPECT_EQ(table.IsAutoPlayOn(), 0);
  EXPECT_TRUE(Marked(2));
  EXPECT_TRUE(Marked(kOwnChair));
  for (int c : {0, 3}) EXPECT_FALSE(Marked(c));
  table.TableClock().StopClock();
  EXPECT_TRUE(Marked(2));
  EXPECT_TRUE(Marked(kOwnChair));
  EXPECT_EQ(Echo(MJ_RELAY_AUTO_PLAY_OFF, 13, 2), 1);
  EXPECT_FALSE(Marked(2));
}

TEST_F(MjClockTest, ASpectatorSeesTheMarkButKeepsNoFlag) {
  app.lookOn = true;
  EXPECT_EQ(Echo(MJ_RELAY_AUTO_PLAY_ON, kOwnUser, kOwnChair), 1);
  EXPECT_EQ(table.IsAutoPlayOn(), 0);
  EXPECT_TRUE(Marked(kOwnChair));
  EXPECT_TRUE(app.chatLines.empty());
}

// ---- the turn pointer -------------------------------------------------------------------

// The positions the hand shows one after another from a move's start.
std::vector<int32_t> ShownWhile(testenv::HeadlessScreen& screen, ClockTable& table, int steps) {
  std::vector<int32_t> seen;
  int32_t last = table.TurnState().pointerShown;
  for (int i = 0; i < steps; ++i) {
    screen.Step(1, 100);
    const int32_t now = table.TurnState().pointerShown;
    if (now != last) seen.push_back(now);
    last = now;
  }
  return seen;
}

TEST_F(MjClockTest, ThePointerTurnsBackwardsFromEveryPosition) {
  struct Move {
    int32_t from, to;
    std::vector<int32_t> shown;
  } moves[] = {
      {0, 2, {1, 2}}, {0, 4, {7, 6, 5, 4}}, {0, 6, {7, 6}},    {2, 0, {1, 0}},
      {2, 4, {3, 4}}, {2, 6, {1, 0, 7, 6}}, {4, 0, {3, 2, 1, 0}}, {4, 2, {3, 2}},
      {4, 6, {5, 6}}, {6, 0, {7, 0}},       {6, 2, {5, 4, 3, 2}}, {6, 4, {5, 4}},
  };
  for (const Move& m : moves) {
    SCOPED_TRACE(testing::Message() << m.from << " -> " << m.to);
    table.TableClock().SetTurnPointer(m.from);
    table.TableClock().MoveTurnPointer(m.from, m.to);
    EXPECT_EQ(table.TableClock().GetTurnPointer(), m.to);
    EXPECT_EQ(ShownWhile(*screen, table, 8), m.shown);
    EXPECT_EQ(table.GetClockHand()->GetCurrentFrame(), m.to);
  }
  // Every other pair moves nothing: the same position, an odd target, an
  // odd start. The target is taken all the same.
  for (int32_t from = 0; from < 8; ++from)
    for (int32_t to = 0; to < 8; ++to) {
      if (from != to && from % 2 == 0 && to % 2 == 0) continue;
      SCOPED_TRACE(testing::Message() << from << " -> " << to);
      table.TableClock().SetTurnPointer(from);
      table.TableClock().MoveTurnPointer(from, to);
      EXPECT_EQ(table.TableClock().GetTurnPointer(), to);
      EXPECT_TRUE(ShownWhile(*screen, table, 8).empty());
      EXPECT_EQ(table.TurnState().pointerShown, from);
    }
  // Positions outside 0-7 are taken modulo 8, never negative.
  table.TableClock().SetTurnPointer(-2);
  EXPECT_EQ(table.TableClock().GetTurnPointer(), 6);
  table.TableClock().MoveTurnPointer(-2, 10);
  EXPECT_EQ(ShownWhile(*screen, table, 8), (std::vector<int32_t>{5, 4, 3, 2}));
}

// Frame passes of 100 ms until the hand shows p (at most ten).
void StepUntilShown(testenv::HeadlessScreen& screen, ClockTable& table, int32_t p) {
  for (int i = 0; i < 10 && table.TurnState().pointerShown != p; ++i) screen.Step(1, 100);
  ASSERT_EQ(table.TurnState().pointerShown, p);
}

TEST_F(MjClockTest, ANewMoveStopsTheOneStillRunning) {
  table.TableClock().SetTurnPointer(2);
  table.TableClock().MoveTurnPointer(2, 6);
  ASSERT_NO_FATAL_FAILURE(StepUntilShown(*screen, table, 0));
  // The turn passes on at once: the hand goes from where it is to 4.
  table.TableClock().MoveTurnPointer(6, 4);
  EXPECT_EQ(ShownWhile(*screen, table, 8), (std::vector<int32_t>{5, 4}));
  EXPECT_EQ(table.TurnState().pointerShown, 4);
  EXPECT_TRUE(table.State().pointerSteps.empty());
  // A move that makes no steps leaves a running one alone.
  table.TableClock().MoveTurnPointer(4, 6);
  ASSERT_NO_FATAL_FAILURE(StepUntilShown(*screen, table, 5));
  table.TableClock().MoveTurnPointer(6, 6);
  EXPECT_EQ(ShownWhile(*screen, table, 8), (std::vector<int32_t>{6}));
  // Setting the pointer stops a move too.
  table.TableClock().MoveTurnPointer(6, 2);
  table.TableClock().SetTurnPointer(0);
  EXPECT_TRUE(ShownWhile(*screen, table, 8).empty());
  EXPECT_EQ(table.TurnState().pointerShown, 0);
}

TEST_F(MjClockTest, TheOwnTilesClickEventFollowsAMoveToOrFromTheOwnSeat) {
  Hand({100, 90}, 80);
  table.TableClock().SetTurnPointer(4);
  table.TableClock().SetPendingClaim(0);
  MjTile* t = table.HandPlace(3, 1);
  EXPECT_EQ(t->GetClickEvent(), MJ_EV_TILE_CLICK_NONE);
  table.TableClock().MoveTurnPointer(4, 6);
  EXPECT_EQ(t->GetClickEvent(), MJ_EV_TILE_CLICK_TURN);
  table.TableClock().MoveTurnPointer(6, 4);
  EXPECT_EQ(t->GetClickEvent(), MJ_EV_TILE_CLICK_NONE);
}

TEST_F(MjClockTest, TheTurnBeginsWithTheRecordsChairAndWaitingTime) {
  Hand({100, 90}, 80);
  struct Case {
    int32_t status, current;
    int32_t clock, pointer;
    int32_t click;
  } cases[] = {
      {kMjStatusPlaying, 2, kClaimWait, 0, 0},
      {kMjStatusPlaying | kMjStatusWaitingThrow, 0, kThrowWait, 4, 0},
      // The own turn: the own tiles take their turn's click event.
      {kMjStatusPlaying | kMjStatusWaitingThrow, kOwnChair, kThrowWait, 6, MJ_EV_TILE_CLICK_TURN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.current);
    info.Start([&](MJ_START_DATA& d) {
      d.dwStatus = c.status;
      d.nCurrentChair = c.current;
    });
    table.TurnState().drewThisTurn = 0;
    table.TableClock().BeginTurnState();
    EXPECT_EQ(table.TurnState().drewThisTurn, 1);
    EXPECT_EQ(Clock(), c.clock);
    EXPECT_EQ(table.TableClock().GetTurnPointer(), c.pointer);
    EXPECT_EQ(table.TurnState().pointerShown, c.pointer);
    if (c.click) {
      EXPECT_EQ(table.HandPlace(3, 1)->GetClickEvent(), c.click);
    }
  }
}

// ---- music and volumes -----------------------------------------------------------------

class MjClockMusicTest : public MjClockTest {
 protected:
  void AddTable() override {
    auto device = std::make_unique<plat::FakeAudioDevice>();
    audio = device.get();
    music = new MusicModule(std::move(device));
    screen->core.LoadModule(music, 1, 0);
    MjClockTest::AddTable();
  }
  float Volume() { return audio->Volume(static_cast<plat::SoundHandle>(table.State().musicChannel)); }
  bool Face(Button* b, const char* image) {
    ImageInfo want, shown;
    table.FindImage(want, image, 0);
    b->GetSprite()->GetImageRef(shown);
    return want.frame && shown.frame == want.frame;
  }
  plat::FakeAudioDevice* audio = nullptr;
  MusicModule* music = nullptr;
};

TEST_F(MjClockMusicTest, TheMusicPlaysAndItsSwitchesAndSlidersSetTheVolumes) {
  // Made with the table, playing on and on.
  const intptr_t first = table.State().musicChannel;
  ASSERT_NE(first, 0);
  EXPECT_EQ(music->IsPlaying(first), 1);
  // Played again on new settings: the first play stops, one plays on.
  table.OnEvent(MakeEvent(table.GetId(), MJ_FE_SETTINGS_APPLIED));
  EXPECT_EQ(music->PlayCount(), 1u);
  EXPECT_EQ(music->IsPlaying(table.State().musicChannel), 1);

  Button* musicButton = table.State().musicButton;
  Button* effectsButton = table.State().effectsButton;
  table.OnEvent(MakeEvent(table.GetId(), MJ_EV_MUSIC_TOGGLE));
  EXPECT_EQ(table.State().musicOn, 0);
  EXPECT_FLOAT_EQ(Volume(), 0.0f);
  EXPECT_TRUE(Face(musicButton, "btn_VolumeOff"));
  table.OnEvent(MakeEvent(table.GetId(), MJ_EV_MUSIC_TOGGLE));
  EXPECT_EQ(table.State().musicOn, 1);
  EXPECT_FLOAT_EQ(Volume(), 0.5f);
  EXPECT_TRUE(Face(musicButton, "btn_VolumeOn"));
  // The slider sets the volume, and switches the music on when it is off.
  int value = 30;
  table.OnEvent(MakeEvent(table.GetId(), MJ_EV_MUSIC_VOLUME, reinterpret_cast<intptr_t>(&value)));
  EXPECT_FLOAT_EQ(Volume(), 0.3f);
  table.TableClock().ToggleMusic();
  value = 70;
  table.OnEvent(MakeEvent(table.GetId(), MJ_EV_MUSIC_VOLUME, reinterpret_cast<intptr_t>(&value)));
  EXPECT_EQ(table.State().musicOn, 1);
  EXPECT_FLOAT_EQ(Volume(), 0.7f);

  // Effects: off is volume 0; on again takes the slider's place.
  table.OnEvent(MakeEvent(table.GetId(), MJ_EV_EFFECTS_TOGGLE));
  EXPECT_EQ(table.State().effectsOn, 0);
  EXPECT_FLOAT_EQ(table.GetEffectVolume(), 0.0f);
  EXPECT_TRUE(Face(effectsButton, "btn_VolumeOff"));
  table.State().effectSlider->SetValue(80);
  table.OnEvent(MakeEvent(table.GetId(), MJ_EV_EFFECTS_TOGGLE));
  EXPECT_EQ(table.State().effectsOn, 1);
  EXPECT_FLOAT_EQ(table.GetEffectVolume(), 0.8f);
  EXPECT_TRUE(Face(effectsButton, "btn_VolumeOn"));
  table.TableClock().ToggleEffects();
  table.State().effectSlider->SetValue(40);
  value = 40;
  table.OnEvent(MakeEvent(table.GetId(), MJ_EV_EFFECT_VOLUME, reinterpret_cast<intptr_t>(&value)));
  EXPECT_EQ(table.State().effectsOn, 1);
  EXPECT_FLOAT_EQ(table.GetEffectVolume(), 0.4f);
  EXPECT_TRUE(watch->Complete());
}

}  // namespace
