// The own hand under the player's hand: hover, click to discard or play a
// flower, the chi and gang choices, the right-button drag with its drop
// places, the claim and tool buttons reaching their operations (a claim
// click taking the seat back from auto-play first), the sort banner's
// conditions and the spectator's see-cards request.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/engine_events.h"
#include "engine/core/event_record.h"
#include "engine/widgets/button.h"
#include "mahjong/mj_requests.h"
#include "tests/mahjong/mj_table_fixture.h"

namespace {

using mjtest::EngineFixture;
using mjtest::Word;

// The operations the buttons and tiles reach, recorded.
class RecordingTable : public mjtest::TestTable {
 public:
  using TestTable::TestTable;
  int OPE_ThrowOneCard(int32_t index) override { return Note("throw", index); }
  int OPE_Flower(int32_t index) override { return Note("flower", index); }
  int OPE_Peng() override { return Note("peng", 0); }
  int OPE_Chi() override { return Note("chi", 0); }
  void OnStartClicked() override { Note("start", 0); }
  void ShowStartAfterRound() override { Note("again", 0); }
  int Note(const char* what, int32_t arg) {
    calls.push_back(std::string(what) + ":" + std::to_string(arg));
    return 1;
  }
  std::vector<std::string> calls;
};

class MjInputTest : public EngineFixture {
 protected:
  void SetUp() override {
    StartEngine(1024, 768);
    table.connection = &connection;
    for (int c = 0; c < 4; ++c) {
      table.records[c].userId = app.seatUsers[c];
      table.records[c].chair = c;
    }
    scene->AddObject(&table);
    table.SetRect(IntRect{1, 25, 768, 764});
    table.OnLayout();
  }
  // The own hand of these ids at places 1.., face up; a drawn tile at
  // place 0 when given; the own turn.
  void Hand(std::vector<TileId> ids, TileId drawn = kNoTile) {
    mjtest::EmptyTable(table);
    for (size_t k = 0; k < ids.size(); ++k) Own(static_cast<int>(k) + 1, ids[k]);
    if (drawn != kNoTile) Own(0, drawn);
    table.TableClock().SetTurnPointer(kMjOwnTurnPosition);
    table.TableRows().PlaceHandRow(3);
  }
  // The auto-play relays of that sub-id that went out.
  int AutoPlayRelays(int32_t subId) const {
    int n = 0;
    for (const auto& [id, body] : connection.requests) n += id == MJ_REQ_RELAY && Word(body, 8) == subId ? 1 : 0;
    return n;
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
  void Send(int32_t id, intptr_t p1 = 0, intptr_t p2 = 0) {
    EventRecord e = MakeEvent(table.GetId(), id);
    e.param1 = p1;
    e.param2 = p2;
    table.OnEvent(e);
  }
  void TileEvent(int32_t id, MjTile* t, const InputData* in = nullptr) {
    Send(id, reinterpret_cast<intptr_t>(t), reinterpret_cast<intptr_t>(in));
  }
  std::vector<TileId> Ids(int first, int last) {
    std::vector<TileId> out;
    for (int i = first; i <= last; ++i) out.push_back(table.HandPlace(3, i) ? table.HandPlace(3, i)->tileId : -2);
    return out;
  }
  RecordingTable& table = *new RecordingTable(&app, &info);
};

TEST_F(MjInputTest, HoverRaisesOneTileAndALeaveWithoutMovementIsIgnored) {
  Hand({100, 90, 80, 70});
  MjTile* a = table.HandPlace(3, 1);
  MjTile* b = table.HandPlace(3, 2);
  const double rest = a->GetY();
  TileEvent(MJ_EV_TILE_ENTER, a);
  EXPECT_EQ(a->hovered, 1);
  EXPECT_DOUBLE_EQ(a->GetY(), rest - 10);
  TileEvent(MJ_EV_TILE_ENTER, b);
  EXPECT_EQ(a->hovered, 0) << "one raised tile at a time";
  EXPECT_DOUBLE_EQ(a->GetY(), rest);
  EXPECT_EQ(b->hovered, 1);
  InputData still;
  TileEvent(MJ_EV_TILE_LEAVE, b, &still);
  EXPECT_EQ(b->hovered, 1) << "a leave with no movement";
  InputData moved;
  moved.dx = 3;
  TileEvent(MJ_EV_TILE_LEAVE, b, &moved);
  EXPECT_EQ(b->hovered, 0);
  // A tile that is not the own concealed hand's, or not a tile at all.
  MjTile* other = table.FindFreeTile();
  TileEvent(MJ_EV_TILE_ENTER, other);
  EXPECT_EQ(other->hovered, 0);
  Send(MJ_EV_TILE_ENTER, 12345);
}

TEST_F(MjInputTest, AClickDiscardsOrPlaysAFlowerAndTakesTheSeatBackFromAutoPlay) {
  info.Start([](MJ_START_DATA& d) { d.dwStatus = kMjStatusPlaying; });
  Hand({100, 90, 138}, 80);
  table.TableClock().SetAutoPlayFlag(1);
  TileEvent(MJ_EV_TILE_CLICK_TURN, table.HandPlace(3, 2));
  TileEvent(MJ_EV_TILE_CLICK_TURN, table.HandPlace(3, 3));
  table.HandPlace(3, 1)->locked = 1;
  TileEvent(MJ_EV_TILE_CLICK_TURN, table.HandPlace(3, 1));  // locked: nothing
  EXPECT_EQ(table.calls, (std::vector<std::string>{"throw:2", "flower:3"}));
  // Each click asks the server to switch auto-play off; the flag follows
  // its echo.
  EXPECT_EQ(AutoPlayRelays(MJ_RELAY_AUTO_PLAY_OFF), 2);
}

TEST_F(MjInputTest, TheClickEventFollowsTheTurnAndThePendingKind) {
  struct Case {
    int32_t pointer, pending;
    bool drawn;
    int32_t event;
  } cases[] = {{2, 0, true, MJ_EV_TILE_CLICK_NONE},        {6, 0, true, MJ_EV_TILE_CLICK_TURN},
               {6, 0, false, MJ_EV_TILE_CLICK_NONE},       {6, MJ_OPTION_CHI, false, MJ_EV_TILE_CLICK_CHI},
               {6, MJ_OPTION_GANG, true, MJ_EV_TILE_CLICK_GANG}, {6, MJ_OPTION_PENG, true, MJ_EV_TILE_CLICK_IDLE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event);
    Hand({100, 90}, c.drawn ? 80 : kNoTile);
    table.TableClock().SetTurnPointer(c.pointer);
    table.TableClock().SetPendingClaim(c.pending);
    EXPECT_EQ(table.HandPlace(3, 1)->GetClickEvent(), c.event);
  }
}

TEST_F(MjInputTest, TheChiChoiceUnlocksItsCandidatesAndRunsTheChiOnTwoTiles) {
  info.Start([&](MJ_START_DATA& d) { d.nChiAllowed = 1; });
  Hand({100, 4, 3, 50});
  MjClaimOption& chi = table.ClaimOption(MJ_OPTION_CHI);
  chi.candidateCount = 2;
  chi.candidates[0] = 4;
  chi.candidates[1] = 3;
  table.TableInput().ShowClaimButtons(1);
  table.TableInput().EnableClaimButtons(1);
  Send(MJ_EV_CHI);
  EXPECT_EQ(table.TableClock().GetPendingClaim(), MJ_OPTION_CHI);
  EXPECT_EQ(table.State().chiNormal, 0);
  EXPECT_EQ(table.TableInput().IsClaimButtonEnabled(MJ_OPTION_PENG), 0);
  EXPECT_EQ(table.HandPlace(3, 1)->locked, 1);
  EXPECT_EQ(table.HandPlace(3, 2)->locked, 0);
  EXPECT_EQ(table.HandPlace(3, 2)->GetClickEvent(), MJ_EV_TILE_CLICK_CHI);
  TileEvent(MJ_EV_TILE_CLICK_CHI, table.HandPlace(3, 1));  // locked
  TileEvent(MJ_EV_TILE_CLICK_CHI, table.HandPlace(3, 2));
  EXPECT_TRUE(table.calls.empty());
  TileEvent(MJ_EV_TILE_CLICK_CHI, table.HandPlace(3, 3));
  EXPECT_EQ(table.calls, (std::vector<std::string>{"chi:0"}));
  // Pressed again, the button cancels: all unlocked, the pass offered again.
  Send(MJ_EV_CHI);
  EXPECT_EQ(table.TableClock().GetPendingClaim(), 0);
  EXPECT_EQ(table.State().chiNormal, 1);
  EXPECT_EQ(table.HandPlace(3, 1)->locked, 0);
  EXPECT_EQ(table.TableInput().IsClaimButtonEnabled(MJ_OPTION_GUO), 1);
  // Not the own turn: nothing.
  table.TableClock().SetTurnPointer(2);
  Send(MJ_EV_CHI);
  EXPECT_EQ(table.TableClock().GetPendingClaim(), 0);
}

TEST_F(MjInputTest, SeveralConcealedGangsSwitchTheButtonToCancelAndBack) {
  // Four 1-dots and four 2-dots: two gangs to choose from.
  Hand({0, 9, 18, 27, 1, 10, 19, 28, 50}, 100);
  table.TableInput().ShowClaimButtons(1);
  table.TableInput().EnableClaimButtons(1);
  Send(MJ_EV_GANG);
  EXPECT_EQ(table.State().gangNormal, 0);
  EXPECT_EQ(table.TableClock().GetPendingClaim(), MJ_OPTION_GANG);
  EXPECT_EQ(table.HandPlace(3, 1)->locked, 0);
  EXPECT_EQ(table.HandPlace(3, 9)->locked, 1) << "not a gang's tile";
  EXPECT_EQ(table.HandPlace(3, 0)->locked, 1);
  Send(MJ_EV_GANG);
  EXPECT_EQ(table.State().gangNormal, 1);
  EXPECT_EQ(table.TableClock().GetPendingClaim(), 0);
  EXPECT_EQ(table.HandPlace(3, 9)->locked, 0);
}

TEST_F(MjInputTest, EachButtonReachesItsOperation) {
  info.Start([](MJ_START_DATA& d) { d.dwStatus = kMjStatusPlaying; });
  Hand({100, 90});
  struct Case {
    int32_t event;
    const char* call;
  } cases[] = {{MJ_EV_START, "start:0"}, {MJ_EV_RESULT_CLOSED, "again:0"}, {MJ_EV_PENG, "peng:0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event);
    table.calls.clear();
    table.State().autoPlay = 1;
    Send(c.event);
    EXPECT_EQ(table.calls, (std::vector<std::string>{c.call}));
  }
  // A claim click asked for auto-play off before its operation ran: only
  // the Peng click did.
  EXPECT_EQ(AutoPlayRelays(MJ_RELAY_AUTO_PLAY_OFF), 1);
  // The auto-play button asks for it, the pass disables every claim button.
  table.State().autoPlay = 0;
  Send(MJ_EV_AUTO_PLAY);
  EXPECT_EQ(AutoPlayRelays(MJ_RELAY_AUTO_PLAY_ON), 1);
  table.TableInput().EnableClaimButtons(1);
  Send(MJ_EV_GUO);
  for (int kind = 1; kind <= 5; ++kind) EXPECT_EQ(table.TableInput().IsClaimButtonEnabled(kind), 0) << kind;
  // The music and effects volumes from the sliders' values.
  int value = 30;
  Send(MJ_EV_MUSIC_VOLUME, reinterpret_cast<intptr_t>(&value));
  EXPECT_FLOAT_EQ(table.GetMusicVolume(), 0.3f);
  value = 80;
  Send(MJ_EV_EFFECT_VOLUME, reinterpret_cast<intptr_t>(&value));
  EXPECT_FLOAT_EQ(table.GetEffectVolume(), 0.8f);
  // The volume button shows and hides its panel.
  Send(MJ_EV_VOLUME);
  EXPECT_TRUE(table.State().volumePanel->IsVisible());
  Send(MJ_EV_VOLUME);
  EXPECT_FALSE(table.State().volumePanel->IsVisible());
}

// A tile dragged with the right button and dropped: on another tile it
// lands just right of it, left of the hand at its end, right of the first
// tile first, and elsewhere stays.
TEST_F(MjInputTest, ADragReordersTheHandAtEachDropPlace) {
  struct Case {
    const char* where;
    int from;
    int dropOn;  // the place whose tile it is dropped on, -1 left of the hand, -2 right of it, -3 between
    std::vector<TileId> expected;
  } cases[] = {{"on a tile", 1, 3, {90, 100, 80, 70}},
               {"left of the hand", 1, -1, {90, 80, 70, 100}},
               {"right of the first", 4, -2, {70, 100, 90, 80}},
               {"a gap below the hand", 2, -3, {100, 90, 80, 70}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    Hand({100, 90, 80, 70});
    MjTile* t = table.HandPlace(3, c.from);
    MjRect r;
    table.TableInput().GetHandRect(3, r);
    const double w = table.State().metrics.OwnTileWidth;
    double x = 0, y = r.top + 5;
    if (c.dropOn >= 0) x = table.HandPlace(3, c.dropOn)->GetLeft() + 2;
    if (c.dropOn == -1) x = table.HandPlace(3, 4)->GetLeft() - w - 2;
    if (c.dropOn == -2) x = table.HandPlace(3, 1)->GetRight() + 2;
    if (c.dropOn == -3) {
      x = table.HandPlace(3, 3)->GetLeft() + 2;
      y = r.top + table.State().metrics.OwnTileHeight + 40;  // below every tile
    }
    TileEvent(MJ_EV_TILE_DRAG_START, t);
    t->SetPosition(x + t->GetWidth() / 2, y + t->GetHeight() / 2);
    TileEvent(MJ_EV_TILE_DROP, t);
    EXPECT_EQ(Ids(1, 4), c.expected);
  }
  // Out of the hand's rectangle the tile drops at once; nothing while a
  // choice is pending.
  Hand({100, 90, 80, 70});
  MjRect r;
  table.TableInput().GetHandRect(3, r);
  InputData out;
  out.x = r.left + 5;
  out.y = r.top - 50;
  TileEvent(MJ_EV_TILE_DRAG, table.HandPlace(3, 1), &out);
  EXPECT_EQ(Ids(1, 4), (std::vector<TileId>{100, 90, 80, 70}));
  EXPECT_EQ(table.TableInput().HitTestHand(1, r.left - 100, 5), -1);
}

TEST_F(MjInputTest, TheSortButtonSortsOnlyWhenNothingIsPendingOrLocked) {
  Hand({70, 100, 80, 90});
  table.State().phase = 1;
  table.TableClock().SetPendingClaim(MJ_OPTION_CHI);
  Send(MJ_EV_SORT);
  EXPECT_EQ(table.State().sortRunning, 0) << "a pending choice";
  table.TableClock().SetPendingClaim(0);
  table.HandPlace(3, 2)->locked = 1;
  Send(MJ_EV_SORT);
  EXPECT_EQ(table.State().sortRunning, 0) << "a locked tile";
  table.HandPlace(3, 2)->locked = 0;
  Send(MJ_EV_SORT);
  EXPECT_EQ(table.State().sortRunning, 1);
  Send(MJ_EV_SORT);  // a second press while the banner runs
  EXPECT_EQ(Ids(1, 4), (std::vector<TileId>{70, 100, 80, 90})) << "sorted when the banner arrives";
  Step(200);
  // By code from high to low: 80 (29), 100 (22), 90 (21), 70 (18).
  EXPECT_EQ(Ids(1, 4), (std::vector<TileId>{80, 100, 90, 70}));
  Step(200);
  EXPECT_EQ(table.State().sortRunning, 0) << "the particles ended with the banner's fade";
  EXPECT_TRUE(table.State().sortParticles.empty());
}

TEST_F(MjInputTest, ASortStartedWhileTheLastOnesParticlesRunLeavesAFewParticles) {
  // The table can be reset while the banner's particles still rise, and a
  // new sort then starts its own: the old action ends and its particles go,
  // instead of both actions counting particles from one clock.
  Hand({70, 100, 80, 90});
  table.State().phase = 1;
  Send(MJ_EV_SORT);
  ASSERT_EQ(table.State().sortRunning, 1);
  Step(4);
  const std::vector<MjSortParticle> first = table.State().sortParticles;
  table.State().sortRunning = 0;
  Send(MJ_EV_SORT);
  Step(4);
  const size_t objects = static_cast<size_t>(om->GetObjectCount());
  Step(4);
  EXPECT_LE(table.State().sortParticles.size(), 64u);
  EXPECT_LE(static_cast<size_t>(om->GetObjectCount()), objects + 64);
  for (const MjSortParticle& p : first) EXPECT_EQ(table.FindObject(p.id), nullptr) << "a particle of the first sort";
}

TEST_F(MjInputTest, ASpectatorAsksToSeeTheCardsOnceEveryFifteenSeconds) {
  app.lookOn = true;
  Hand({kHiddenTile, kHiddenTile});
  for (int i = 1; i <= 2; ++i) table.HandPlace(3, i)->faceUp = 0;
  table.State().phase = 1;
  Button* see = table.GetAskCardViewButton();
  ASSERT_NE(see, nullptr);
  Send(MJ_EV_ASK_CARD_VIEW);
  EXPECT_EQ(connection.lastId, MJ_REQ_ASK_LOOK_ON);
  EXPECT_EQ(see->IsInputEnabled(), 0);
  const int sent = connection.sent;
  table.roomBit3 = true;
  Send(MJ_EV_ASK_CARD_VIEW);
  EXPECT_EQ(connection.sent, sent) << "never under room option bit 3";
  screen->Step(20, 1000);
  EXPECT_EQ(see->IsInputEnabled(), 1) << "back after 15 seconds";
}

}  // namespace

// Without the win picture its size, which spreads the particles, is 0: the
// effect shows no particles (and the missing picture is logged) instead of
// dividing by it.
TEST(MjHuEffect, WithoutItsPictureShowsNoParticles) {
  mjtest::FakeMjApp app;
  mjtest::RecordInfo info{&app};
  app.info = &info;
  testenv::HeadlessScreen screen(1024, 768, false);
  auto* scene = new SceneObject();
  screen.om->AddObject(scene, nullptr);
  auto& table = *new mjtest::TestTable(&app, &info);
  scene->AddObject(&table);
  table.SetRect(IntRect{1, 25, 768, 764});
  table.OnLayout();
  table.TableRows().ShowHuEffect(3);
  screen.Step(3);
  for (SpriteObject* p : table.State().huParticles) EXPECT_EQ(p, nullptr);
}
