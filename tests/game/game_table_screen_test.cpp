// The game's table scene headless: the game's root view with the table view
// and the placeholder side panel as children, the table decoration drawn,
// the table in a test arrangement; kept as PNG files under "screens" and
// probed at the computed places.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <set>

#include "tests/support/kept_words.h"
#include "engine/core/sprite_object.h"
#include "engine/widgets/button.h"
#include "engine/widgets/image_font.h"
#include "game/game_player_board.h"
#include "game/game_scene.h"
#include "game/game_tile.h"
#include "game/mj_game.h"
#include "mahjong/mj_notify_base.h"
#include "tests/mahjong/mj_table_fixture.h"
#include "tests/support/played_driver.h"
#include "tools/tableserver/ts_game_bodies.h"

namespace {

struct ScreenCase {
  int width, height;
  const char* file;
};

class GameTableScreenTest : public mjtest::TableFixture, public ::testing::WithParamInterface<ScreenCase> {
 protected:
  void AttachTable(int width, int height) override {
    root = new GameScene();
    root->SetTableMaker([this] { return &table; });
    scene->AddObject(root);
    root->SetRect(IntRect{0, 0, width, height});
  }
  GameScene* root = nullptr;
};

TEST_P(GameTableScreenTest, TheTableSceneShowsTheArrangedTable) {
  const ScreenCase sc = GetParam();
  Start(sc.width, sc.height);
  ASSERT_EQ(root->GetMainGameView(), &table);
  ASSERT_NE(root->FindObjectByName("SubSystem"), nullptr);
  Arrange();
  Step();
  ASSERT_TRUE(screen->SaveScreen(sc.file));

  // The table spans the window less 1 pixel at each side and the side
  // column, from the title bar down to 4 above the bottom.
  IntRect r;
  table.GetRect(r);
  EXPECT_EQ(r.left, 1);
  EXPECT_EQ(r.top, 25);
  EXPECT_EQ(r.bottom, sc.height - 4);

  // The corners lie 13 pixels inside the table's corners.
  ImageInfo corner;
  root->FindImage(corner, "TableCornerLT", 0);
  ASSERT_NE(corner.frame, nullptr);
  EXPECT_TRUE(Near(ScreenPixel(r.left + 13 + corner.width / 2, r.top + 13 + corner.height / 2),
                   ImagePixel(corner, corner.width / 2, corner.height / 2), 4));

  // Own hand faces, other hands' backs, discards and the thrown tile show
  // their images where their layout put them.
  auto probe = [&](MjTile* t, const char* what) { ExpectTileShown(t, what); };
  for (int i = 0; i < 14; ++i) probe(table.HandPlace(3, i), "own hand");
  for (int v = 0; v < 4; ++v) probe(table.DiscardPlace(v, 3), "discard");
  probe(table.HandPlace(2, 13), "right hand");
  probe(thrown, "thrown");
  // A wall tile of every side is still on the table.
  for (int v = 0; v < 4; ++v) {
    bool found = false;
    for (int i = v * 36; i < v * 36 + 36; ++i)
      if (MjTile* t = table.WallPlace(i); t && t->IsVisible()) found = true;
    EXPECT_TRUE(found) << v;
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, GameTableScreenTest,
                         ::testing::Values(ScreenCase{1024, 768, "game_table_1024x768.png"},
                                           ScreenCase{1366, 768, "game_table_1366x768.png"}));

// The game's table view over a mahjong application whose seat table,
// room options and table record are the test's.
class RecordApp : public mjtest::FakeMjApp {
 public:
  ReplyBuffer QueryGameInfo() override { return {record ? record->Data() : nullptr, record ? MjTableRecord::kSize : 0}; }
  void AppendChatLine(const std::string& markup) override { chat.push_back(markup); }
  void SetRoomOptions(uint32_t options) { PutWord(Records().MutableRoom(), 292, static_cast<int32_t>(options)); }
  MjTableRecord* record = nullptr;
  std::vector<std::string> chat;
};

class GameViewTest : public mjtest::EngineFixture {
 protected:
  void Open(int width = 1024, int height = 768, int32_t chair = 1) {
    StartEngine(width, height);
    game.chair = chair;
    game.Records().SetOwnIdentity(5, 1, 7, 0);
    for (int c = 0; c < 4; ++c) game.Records().MutableSeat(c)->userId = game.seatUsers[c];
    gameInfo.Start([](MJ_START_DATA& d) { d.nWildA = d.nWildB = d.nFanID = -1; });
    scene->AddObject(&view);
    view.SetRect(IntRect{1, 25, width * 3 / 4, height - 4});
    view.OnLayout();
  }
  RecordApp game;
  mjtest::RecordInfo gameInfo{&game};
  MjGame& view = *new MjGame(&game, &gameInfo);
};

TEST_F(GameViewTest, TheRestoredTableLaysTheFlowersAndKeepsTheClocksSeconds) {
  Open();
  mjtest::WriteRunningRound(gameInfo);
  gameInfo.Parts([](MjTableParts& st) { st.clockSeconds = 5; });
  game.record = gameInfo.GetTableRecord();
  view.ResetAll();
  EXPECT_EQ(view.GetPhase(), 1);
  struct FlowerCase {
    int view;
    std::vector<TileId> ids;
  } flowers[] = {{3, {136, 137}}, {0, {140}}, {1, {}}, {2, {}}};
  for (const FlowerCase& c : flowers) {
    SCOPED_TRACE(c.view);
    EXPECT_EQ(view.GetBoard(c.view)->flowerCount, static_cast<int32_t>(c.ids.size()));
    for (int i = 0; i < 4; ++i) {
      MjTile* t = view.FlowerPlace(c.view, i);
      if (i >= static_cast<int>(c.ids.size())) {
        EXPECT_EQ(t, nullptr);
        continue;
      }
      ASSERT_NE(t, nullptr);
      EXPECT_EQ(t->tileId, c.ids[static_cast<size_t>(i)]);
      EXPECT_EQ(t->state, TILE_FLOWER);
      EXPECT_EQ(t->rowPlace, i);
      EXPECT_TRUE(t->IsVisible());
    }
  }
  // The flowers lie face up in their owners' flower rows.
  Step();
  ExpectTileShown(view.FlowerPlace(3, 0), "own first flower");
  ExpectTileShown(view.FlowerPlace(3, 1), "own second flower");
  ExpectTileShown(view.FlowerPlace(0, 0), "left flower");
  EXPECT_LT(view.FlowerPlace(3, 0)->GetX(), view.FlowerPlace(3, 1)->GetX());
  EXPECT_EQ(view.TableClock().GetClockValue(), 5);  // what the record says is left
  // A record that leaves an impossible time keeps the waiting time.
  gameInfo.Parts([](MjTableParts& st) { st.clockSeconds = 1000; });
  view.ResetAll();
  EXPECT_EQ(view.TableClock().GetClockValue(), 8);
  // A second rebuild lays every flower once.
  int flowerTiles = 0;
  for (int i = 0; i < kMjPoolSize; ++i)
    if (view.GetPoolTile(i) && view.GetPoolTile(i)->state == TILE_FLOWER) ++flowerTiles;
  EXPECT_EQ(flowerTiles, 3);
}

// A robot's meld on the played table, and the record the table answers a
// returning player with right after it, restored into the table view: the
// robot's row shows the meld with its tiles and as many hidden tiles as
// the robot holds.
struct RobotMeldCase {
  const char* name;
  int32_t chair;   // the robot's
  int32_t notice;  // the meld done
  int32_t kind;    // of its tiles in the row
  int places;      // of the meld in the row
};

playedwalls::Scenario ExposedGang() {
  playedwalls::Tiles t;
  playedwalls::Scenario s;
  s.banker = 1;
  s.hands[1] = t.Of({1, 2, 3, 11, 12, 13, 21, 22, 23, 14, 15, 16, 9, 37});
  s.hands[3] = t.Of({37, 37, 37, 3, 5, 8, 13, 16, 18, 25, 27, 29, 32});
  s.hands[0] = t.Of({31, 33, 4, 7, 17, 18, 26, 28, 24, 6, 19, 2, 5});
  s.hands[2] = t.Of(playedwalls::kNothing);
  return s;
}

playedwalls::Scenario ConcealedGang() {
  playedwalls::Tiles t;
  playedwalls::Scenario s;
  s.banker = 1;
  s.hands[1] = t.Of({2, 2, 2, 2, 11, 12, 13, 22, 23, 24, 14, 15, 16, 37});
  s.hands[0] = t.Of({31, 33, 4, 7, 17, 18, 26, 28, 24, 6, 19, 3, 5});
  s.hands[3] = t.Of(playedwalls::kNothing);
  s.hands[2] = t.Of(playedwalls::kNothing);
  return s;
}

TEST_F(GameViewTest, ARobotsMeldComesBackFromThePlayedTablesRecordInItsRow) {
  using playeddriver::Driver;
  const RobotMeldCase cases[] = {
      {"a peng", 3, 229185, MJ_OPTION_PENG, 3},
      {"a gang on a discard", 3, 229195, MJ_OPTION_GANG, 4},
      {"a concealed gang", 1, 229197, MJ_OPTION_GANG, 4},
      {"a tile added to a peng", 3, 229199, MJ_OPTION_GANG, 4},
  };
  const playedwalls::Scenario scenarios[] = {playedwalls::DragonDiscard(false), ExposedGang(), ConcealedGang(),
                                             playedwalls::PlayerRobsGang().s};
  Open(1024, 768, 0);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const RobotMeldCase& c = cases[i];
    SCOPED_TRACE(c.name);
    const auto dealt = playeddriver::Dealt(scenarios[i]);
    Driver& d = *dealt;
    if (c.notice == 229199) {
      playeddriver::AddedGangSeen seen;
      ASSERT_NO_FATAL_FAILURE(playeddriver::PlayToARobotsAddedGang(d, seen));
    }
    const tsv::Notice* meld = playeddriver::RunUntilNotice(d, c.notice);
    ASSERT_NE(meld, nullptr) << d.Refusals();
    ASSERT_EQ(playeddriver::Word(meld->body, 12), c.chair);
    // The meld's tiles as the notice named them: the claimed or fourth, the own.
    std::multiset<TileId> named;
    for (int k = 0; k < c.places; ++k) named.insert(playeddriver::Word(meld->body, 20 + 4 * static_cast<size_t>(k)));

    const tsv::Bytes b = tsv::TableRecordBody(d.Table().RestoreRecord(d.Now()));
    gameInfo.GetTableRecord()->Assign(reinterpret_cast<const uint8_t*>(b.data()), b.size());
    game.record = gameInfo.GetTableRecord();
    view.ResetAll();
    ASSERT_EQ(view.GetPhase(), 1);
    const int32_t row = view.ChairToView(c.chair);
    std::multiset<TileId> shown;
    int meldTiles = 0, hidden = 0;
    for (int place = 0; place <= kMjLastRowPlace; ++place) {
      const MjTile* t = view.HandPlace(row, place);
      if (!t || !t->inUse) continue;
      if (t->concealed) {
        ++hidden;
        continue;
      }
      ++meldTiles;
      EXPECT_EQ(t->meldKind, c.kind) << place;
      if (t->faceUp) shown.insert(t->tileId);
    }
    EXPECT_EQ(meldTiles, c.places);
    EXPECT_EQ(hidden, static_cast<int>(d.Table().Hand(c.chair).size()));
    // Open melds show every tile; a concealed one at most its fourth.
    if (c.notice == 229197) {
      EXPECT_LE(shown.size(), 1u);
      for (TileId id : shown) EXPECT_EQ(named.count(id), 1u);
    } else {
      EXPECT_EQ(shown, named);
    }
  }
}

TEST_F(GameViewTest, TheTableIsMadeOfTheGamesTilesAndBoardsLaidInItsPlace) {
  Open();
  for (int i = 0; i < kMjPoolSize; ++i) EXPECT_NE(dynamic_cast<GameTile*>(view.GetPoolTile(i)), nullptr) << i;
  for (int v = 0; v < 4; ++v) {
    auto* board = dynamic_cast<GamePlayerBoard*>(view.GetBoard(v));
    ASSERT_NE(board, nullptr) << v;
    EXPECT_NE(board->GetBaodingMark(), nullptr) << v;
  }
  // The wall was laid when the view was made, before it had its place; the
  // layout puts it round the table's centre.
  IntRect r;
  view.GetRect(r);
  const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
  int walls = 0;
  for (int i = 0; i < kMjWallPlaces; ++i) {
    MjTile* t = view.WallPlace(i);
    if (!t) continue;
    ++walls;
    EXPECT_LT(std::abs(t->GetX() - cx), (r.right - r.left) / 3.0) << i;
    EXPECT_LT(std::abs(t->GetY() - cy), (r.bottom - r.top) / 3.0) << i;
  }
  EXPECT_EQ(walls, 144);
}

TEST_F(GameViewTest, WildTilesWearTheirMarksWhileTheirFacesShow) {
  Open();
  mjtest::WriteRunningRound(gameInfo);
  gameInfo.Start([](MJ_START_DATA& d) { d.nWildA = 14; });  // 6 wan: the own tile 5
  view.ResetAll();
  Step();
  int wild = 0;
  for (int i = 0; i <= 13; ++i) {
    auto* t = dynamic_cast<GameTile*>(view.HandPlace(3, i));
    if (!t || !t->inUse) continue;
    const bool isWild = t->tileId == 5;
    wild += isWild ? 1 : 0;
    EXPECT_EQ(t->GetWildCorner()->IsVisible(), isWild) << t->tileId;
    EXPECT_EQ(t->GetWildMark()->IsVisible(), isWild) << t->tileId;
    ImageInfo corner;
    t->GetWildCorner()->GetImageRef(corner);
    EXPECT_NE(corner.frame, nullptr) << t->tileId;
  }
  EXPECT_EQ(wild, 1);
  // Face-down tiles never show them, wild or not.
  for (int v = 0; v < 3; ++v)
    for (int i = 0; i <= 13; ++i)
      if (auto* t = dynamic_cast<GameTile*>(view.HandPlace(v, i))) {
        EXPECT_FALSE(t->GetWildCorner()->IsVisible());
      }
  // Once the tiles are no longer wild, the next placement takes the marks off.
  gameInfo.Start([&](MJ_START_DATA& d) { d.nWildA = -1; });
  view.TableRows().PlaceHandRow(3);
  for (int i = 0; i <= 13; ++i)
    if (auto* t = dynamic_cast<GameTile*>(view.HandPlace(3, i))) {
      EXPECT_FALSE(t->GetWildMark()->IsVisible());
    }
}

TEST_F(GameViewTest, ADrawnTileBehindAFlowerGivesItsPlaceToTheFlower) {
  Open();
  mjtest::WriteRunningRound(gameInfo);
  gameInfo.Start([](MJ_START_DATA& d) {
    d.dwStatus = kMjStatusPlaying | kMjStatusWaitingThrow;
    d.nCurrentChair = 1;
  });
  gameInfo.Parts([](MjTableParts& st) {
    st.chairTileCounts[1] = 11;
    st.ownHand[0] = 141;  // a flower first in the hand, 100 drawn last
    st.ownHand[10] = 100;
  });
  view.ResetAll();
  ASSERT_TRUE(view.TableRows().HasDrawSlotTile(3));
  EXPECT_EQ(view.HandPlace(3, 0)->tileId, 141);
  EXPECT_EQ(view.HandPlace(3, 0)->locked, 0);
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(view.HandPlace(3, i)->locked, 1) << i;
}

TEST_F(GameViewTest, ClaimsOpenOnTheLastDiscardAreOfferedAgain) {
  Open();
  mjtest::WriteRunningRound(gameInfo);
  // Claims wait on chair 3's discard (the chair after the current chair 2):
  // the own chair may peng or hu, chair 0 (a side seat of the discarder) may hu.
  gameInfo.Start([](MJ_START_DATA& d) { d.dwStatus = kMjStatusPlaying | kMjStatusClaimPending; });
  gameInfo.Parts([](MjTableParts& st) {
    st.claimFlags[1] = MJ_CLAIM_PENG | MJ_CLAIM_HU;
    st.claimFlags[0] = MJ_CLAIM_HU;
  });
  view.ResetAll();
  struct Case {
    int kind;
    int32_t enabled;
  } cases[] = {{MJ_OPTION_PENG, 1}, {MJ_OPTION_GANG, 0}, {MJ_OPTION_CHI, 0}, {MJ_OPTION_HU, 1}, {MJ_OPTION_GUO, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const MjClaimOption& o = view.ClaimOption(c.kind);
    EXPECT_EQ(o.giverChair, 3);
    EXPECT_EQ(o.tile, 115);
    EXPECT_EQ(o.otherMayHu, 1);
    EXPECT_EQ(view.TableInput().IsClaimButtonEnabled(c.kind), c.enabled);
    EXPECT_TRUE(view.GetClaimButton(c.kind)->IsVisible());
  }
  // A full row of 36 discards still ends in the discard waiting; none leaves
  // the claims without a tile.
  for (int count : {36, 0}) {
    SCOPED_TRACE(count);
    gameInfo.Parts([count](MjTableParts& st) {
      for (int i = 0; i < kMjRowTiles; ++i) st.discards[static_cast<size_t>(3 * kMjRowTiles + i)] = i + 1;
      st.discardCounts[3] = count;
    });
    view.ResetAll();
    EXPECT_EQ(view.ClaimOption(MJ_OPTION_PENG).tile, count ? 36 : kNoTile);
  }
  // Without open claims every button stays disabled.
  gameInfo.Start([](MJ_START_DATA& d) { d.dwStatus = kMjStatusPlaying; });
  view.ResetAll();
  for (const Case& c : cases) EXPECT_EQ(view.TableInput().IsClaimButtonEnabled(c.kind), 0) << c.kind;
}

// The idle start at the entry: only with room option bit 6, never in a room
// that seats its players itself (bit 1), never for a spectator.
struct IdleCase {
  uint32_t options;
  bool spectator;
  bool running;
};

class GameIdleStartTest : public GameViewTest, public ::testing::WithParamInterface<IdleCase> {};

TEST_P(GameIdleStartTest, StartsWithTheRoomsOptions) {
  const IdleCase c = GetParam();
  game.lookOn = c.spectator;
  game.SetRoomOptions(c.options);
  Open();
  view.OnEvent(MakeEvent(view.GetId(), FE_RELAY_11));
  EXPECT_EQ(view.IsIdleStartRunning(), c.running);
  EXPECT_EQ(view.GetBoard(0)->chair, 2);
  if (!c.running) return;
  EXPECT_EQ(view.GetIdleStartSecondsLeft(), 45);
  ASSERT_NE(view.GetIdleStartDigits(), nullptr);
  EXPECT_TRUE(view.GetIdleStartDigits()->IsVisible());
  ASSERT_FALSE(game.chat.empty());
  EXPECT_NE(game.chat.back().find("<c=255,e=b>45<>"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Rooms, GameIdleStartTest,
                         ::testing::Values(IdleCase{0x40, false, true}, IdleCase{0x0, false, false},
                                           IdleCase{0x40 | 0x2, false, false}, IdleCase{0x40, true, false}));

TEST_F(GameViewTest, TheIdleStartCountsDownToTheBoardOrEndsWhenThePlayerStarts) {
  game.SetRoomOptions(0x40);
  Open();
  view.OnEvent(MakeEvent(view.GetId(), FE_RELAY_11));
  ASSERT_TRUE(view.IsIdleStartRunning());
  view.OnPlayerStarted(1);  // the own start ends it
  EXPECT_FALSE(view.IsIdleStartRunning());
  EXPECT_FALSE(view.GetIdleStartDigits()->IsVisible());

  // Every second shows what is left, from 45 down; the tick that shows 0
  // ends it.
  view.StartIdleStartTimer();
  int seconds = 0, lastShown = 46;
  while (view.IsIdleStartRunning() && seconds < 60) {
    screen->Step(1, 1000);
    ++seconds;
    const int shown = view.GetIdleStartDigits()->GetValue();
    EXPECT_LE(shown, lastShown);
    lastShown = shown;
  }
  EXPECT_FALSE(view.IsIdleStartRunning());
  EXPECT_GE(seconds, 46);
  EXPECT_LE(seconds, 47);
  EXPECT_EQ(lastShown, 0);
  EXPECT_FALSE(view.GetStartButton()->IsVisible());
  ASSERT_FALSE(game.calls.empty());
  EXPECT_EQ(game.calls.back().rfind("Board:", 0), 0u);
  EXPECT_NE(game.calls.back().find("|5|48|"), std::string::npos);
}

}  // namespace
