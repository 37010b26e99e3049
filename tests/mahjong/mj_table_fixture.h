#pragma once
// A table view on a headless engine with the generated skin: a scene of the
// screen's size, the table laid out over the main view's place, and a test
// arrangement of the wall, four hands, discards, melds, a thrown tile and
// the four name boards.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "engine/core/object_module.h"
#include "engine/core/scene_object.h"
#include "engine/core/sprite_object.h"
#include "mahjong/mj_game_base.h"
#include "mahjong/mj_game_info.h"
#include "mahjong/mj_restore.h"
#include "net/player_records.h"
#include "tests/mahjong/mj_test_support.h"
#include "tests/support/headless_screen.h"

namespace mjtest {

// The table as the game sets it up: 144 tiles and its rule word, four
// seats with records; the room options, the relaunch flag and the
// connection are the test's.
class TestTable : public MjGameBase {
 public:
  using MjGameBase::MjGameBase;
  int32_t GetMaxTileSprites() override { return 144; }
  int32_t GetTileCount() override { return 144; }
  int32_t GetRuleFlags() override { return static_cast<int32_t>(0xB00C202Bu); }
  bool IsSeatOccupied(int chair) override { return GetSeatRecord(chair) != nullptr; }
  bool RoomOptionBit1() override { return roomBit1; }
  bool RoomOptionBit3() override { return roomBit3; }
  int32_t GetReenterFlag() override { return reenter; }
  MjConnection* GetConnection() override { return connection; }
  bool roomBit1 = false;
  bool roomBit3 = false;
  int32_t reenter = 0;
  MjConnection* connection = nullptr;
  const PLAYER_RECORD* GetSeatRecord(int chair) override {
    return chair >= 0 && chair < 4 && records[chair].userId ? &records[chair] : nullptr;
  }
  int32_t GetSeatUserId(int chair) override { return chair >= 0 && chair < 4 ? records[chair].userId : 0; }
  int32_t GetMatchPlayerValue(int chair) override { return chair >= 0 && chair < 4 ? ranks[chair] : -1; }
  PLAYER_RECORD records[4] = {};
  int32_t ranks[4] = {-1, -1, -1, -1};
};

// A round in play as the table record holds it. Chairs: the own chair is 1
// (view 3); chair 2 sits at view 0, chair 3 at view 1, chair 0 at view 2.
// Chair 2 (view 0), the banker, is to act on chair 3's discard; the wall was
// broken at 40 with 53 tiles dealt and two drawn at the tail past the
// turned-up tile at 38; every kind of meld lies on the table.
constexpr int kOwnHand[10] = {100, 5, 63, 62, 61, 108, 110, 7, 8, 50};

// The melds of one list and chair written into the record through their
// layout, and their count.
inline void PutMelds(RecordInfo& info, int list, int chair, const std::vector<MjMeldRecord>& melds) {
  std::vector<uint8_t> bytes = info.record.Bytes();
  mj_layout::MeldEntries(list, chair).Write(bytes, melds);
  info.record.Assign(bytes.data(), bytes.size());
  info.Parts([&](MjTableParts& s) {
    std::vector<int32_t>* counts[MJ_MELD_LISTS] = {&s.pengCounts, &s.chiCounts, &s.gangCounts, &s.anGangCounts,
                                                   &s.addedGangCounts};
    (*counts[list])[static_cast<size_t>(chair)] = static_cast<int32_t>(melds.size());
  });
}

// A meld of up to four tiles; the places it leaves are zero.
inline MjMeldRecord Meld(std::vector<TileId> tiles, int32_t from) {
  tiles.resize(4, 0);
  MjMeldRecord m;
  m.tiles = tiles;
  m.fromChair = from;
  return m;
}

// A chair's row of ids (discards or flowers) ended by -1, and its count.
inline void PutRow(std::vector<TileId>& rows, std::vector<int32_t>& counts, int chair,
                   std::initializer_list<TileId> ids) {
  size_t at = static_cast<size_t>(chair) * kMjRowTiles;
  for (TileId id : ids) rows[at++] = id;
  rows[at] = kNoTile;
  counts[static_cast<size_t>(chair)] = static_cast<int32_t>(ids.size());
}

// A table without a wall: every tile back in the pool, every place empty
// (the rows' tests lay their own hands from the whole pool).
inline void EmptyTable(MjGameBase& table) {
  for (int i = 0; i < kMjPoolSize; ++i)
    if (MjTile* t = table.GetPoolTile(i)) {
      t->ResetState();
      t->PlaceByState();
    }
  table.EmptyPlaces();
  table.ResetTable();
}

inline void WriteRunningRound(RecordInfo& info) {
  info.Start([](MJ_START_DATA& d) {
    d.dwStatus = kMjStatusPlaying;
    d.nBanker = 2;
    d.nCurrentChair = 2;
    d.nBaseSilver = 500;
    d.nThrowWait = 15;
    d.nPGCHWait[0] = 8;
    d.nChiAllowed = 1;
    d.nDice = {3, 4, 5, 6};
    d.nWallTail = 40;
    d.nWallHead = 93;
    d.nTailDraws = 3;
    d.nJokerNO = 38;
    d.nFanID = 77;
    d.nWildA = 78;
    d.nWildB = -1;
  });
  info.Parts([](MjTableParts& s) {
    PutRow(s.discards, s.discardCounts, 0, {30, 31, 32});
    PutRow(s.discards, s.discardCounts, 2, {40, 41});
    PutRow(s.discards, s.discardCounts, 3, {70, 71, 72, 115});
    PutRow(s.flowers, s.flowerCounts, 1, {136, 137});
    PutRow(s.flowers, s.flowerCounts, 2, {140});
    s.chairTileCounts[1] = 10;
    s.ownHand.assign(kTileListSize, 0);
    for (int i = 0; i < 10; ++i) s.ownHand[static_cast<size_t>(i)] = kOwnHand[i];
    s.ownHand[10] = -1;
  });
  // Own: a peng of 1-dots from chair 0, then its fourth tile. Chair 2: a
  // gang on chair 3's discard; chair 3: a chi from chair 2; chair 0: a
  // concealed gang with its faces hidden.
  PutMelds(info, MJ_MELDS_PENG, 1, {Meld({0, 9, 18}, 0)});
  PutMelds(info, MJ_MELDS_ADDED_GANG, 1, {Meld({0, 9, 18, 27}, 0)});
  PutMelds(info, MJ_MELDS_GANG, 2, {Meld({4, 13, 22, 31}, 3)});
  PutMelds(info, MJ_MELDS_CHI, 3, {Meld({45, 46, 47}, 2)});
  PutMelds(info, MJ_MELDS_AN_GANG, 0, {Meld({200, 200, 200, 80}, -1)});
}

// A headless engine with the generated skin and one scene of the screen's
// size; the table fixtures attach their table view to it.
class EngineFixture : public ::testing::Test {
 protected:
  void StartEngine(int width, int height) {
    screen = std::make_unique<testenv::HeadlessScreen>(width, height);
    om = screen->om;
    paint = screen->paint;
    present = screen->present;
    resources = screen->resources;
    watch = screen->watch.get();
    scene = new SceneObject();
    om->AddObject(scene, nullptr);
    paint->Clear(kBackground);
    // No wild tiles and no turned-up tile until a test says so.
    info.Start([](MJ_START_DATA& d) { d.nWildA = d.nWildB = d.nFanID = -1; });
    app.info = &info;
  }
  void Step(int frames = 3) { screen->Step(frames); }
  uint32_t ScreenPixel(double x, double y) const {
    return screen->ScreenPixel(static_cast<int>(x), static_cast<int>(y));
  }
  static uint32_t ImagePixel(const ImageInfo& info, int x, int y) {
    return testenv::HeadlessScreen::ImagePixel(info, x, y) & 0xFFFFFF;
  }
  static bool Near(uint32_t a, uint32_t b, int tolerance = 3) { return testenv::NearColour(a, b, tolerance); }
  // The tile's body shows its image at its computed place: the pixel at the
  // middle of the body against the middle of the image.
  void ExpectTileShown(MjTile* t, const char* what) {
    ASSERT_NE(t, nullptr) << what;
    ImageInfo img;
    t->GetBodySprite()->GetImageRef(img);
    ASSERT_NE(img.frame, nullptr) << what;
    const double w = t->GetBodySprite()->GetWidth(), h = t->GetBodySprite()->GetHeight();
    const int ix = img.width / 2, iy = img.height / 2;
    EXPECT_TRUE(Near(ScreenPixel(t->GetX() - w / 2 + ix, t->GetY() - h / 2 + iy), ImagePixel(img, ix, iy)))
        << what << " at " << t->GetX() << "," << t->GetY();
  }

  static constexpr uint32_t kBackground = 0x1E5A30;
  FakeMjApp app;
  RecordInfo info{&app};
  Scripted<MjConnection> connection{&app};
  // Made by StartEngine and gone before the application and the connection
  // that the table view holds on to; the module pointers are the screen's.
  std::unique_ptr<testenv::HeadlessScreen> screen;
  ObjectModule* om = nullptr;
  GdiPaintModule* paint = nullptr;
  plat::MemoryPresentTarget* present = nullptr;
  ResourceModule* resources = nullptr;
  testenv::SkinWatch* watch = nullptr;
  SceneObject* scene = nullptr;
};

class TableFixture : public EngineFixture {
 protected:
  void Start(int width, int height) {
    StartEngine(width, height);
    table.connection = &connection;
    const char* names[4] = {"east", "own", "west", "north"};
    for (int c = 0; c < 4; ++c) {
      app.seatNames[c] = names[c];
      table.records[c].userId = app.seatUsers[c];
      table.records[c].chair = c;
      std::strncpy(table.records[c].nickname, names[c], sizeof table.records[c].nickname - 1);
    }
    AttachTable(width, height);
  }
  // The table fills the main view's place beside a side column; a root view
  // above it replaces this.
  virtual void AttachTable(int width, int height) {
    scene->AddObject(&table);
    table.SetRect(IntRect{1, 25, width * 3 / 4, height - 4});
  }
  // Takes the next tile off the end of a wall side, side by side, so that
  // each side keeps a part of its wall.
  MjTile* FromWall() {
    for (int tries = 0; tries < 8; ++tries) {
      const int side = nextSide++ % 4;
      const int first = side * 36;
      while (sideEnd[side] > first) {
        MjTile*& place = table.WallPlace(--sideEnd[side]);
        if (!place) continue;
        MjTile* t = place;
        place = nullptr;
        t->ResetState();
        return t;
      }
    }
    return nullptr;
  }
  // Four hands (the own face up), a peng and a chi, discards, a thrown tile
  // and the four boards.
  void Arrange() {
    const TileId own[14] = {3, 0, 1, 2, 10, 11, 12, 40, 41, 42, 108, 108 + 7, 80, 81};
    for (int i = 0; i < 14; ++i) {
      MjTile* t = FromWall();
      ASSERT_NE(t, nullptr);
      t->tileId = own[i];
      t->faceUp = 1;
      t->state = TILE_ROW;
      t->view = 3;
      t->rowPlace = i;
      t->rowCount = 14;
      t->inUse = 1;
      table.HandPlace(3, i) = t;
    }
    for (int view = 0; view < 3; ++view) {
      const int concealed = view == 2 ? 13 : 10;  // views 0 and 1 hold a meld
      for (int i = 1; i <= concealed; ++i) {
        MjTile* t = FromWall();
        ASSERT_NE(t, nullptr);
        t->state = TILE_ROW;
        t->view = view;
        t->rowPlace = i;
        t->rowCount = 14;
        t->inUse = 1;
        table.HandPlace(view, i) = t;
      }
    }
    const TileId melds[2][3] = {{20, 29, 56}, {60, 61, 62}};
    for (int view = 0; view < 2; ++view)
      for (int i = 0; i < 3; ++i) {
        MjTile* t = FromWall();
        ASSERT_NE(t, nullptr);
        t->tileId = melds[view][i];
        t->faceUp = 1;
        t->state = TILE_ROW;
        t->meldKind = view == 0 ? 1 : 3;
        t->facing = (view + 2) % 4;
        t->view = view;
        t->rowPlace = i;
        t->rowCount = 0;
        t->inUse = 1;
        table.HandPlace(view, 11 + i) = t;
      }
    for (int view = 0; view < 4; ++view)
      for (int i = 0; i < 7; ++i) {
        MjTile* t = FromWall();
        ASSERT_NE(t, nullptr);
        t->tileId = (view * 7 + i * 5) % 136;
        t->faceUp = 1;
        t->state = TILE_DISCARD;
        t->view = view;
        t->rowPlace = i;
        t->inUse = 1;
        table.DiscardPlace(view, i) = t;
      }
    thrown = FromWall();
    ASSERT_NE(thrown, nullptr);
    thrown->tileId = 115;
    thrown->faceUp = 1;
    thrown->state = TILE_THROWN;
    thrown->view = 2;
    thrown->inUse = 1;
    table.ThrownPlace(2) = thrown;
    for (int c = 0; c < 4; ++c)
      if (MjPlayerBoard* b = table.GetBoard(table.ChairToView(c))) b->SetPlayer(c);
    table.OnLayout();
    for (int i = 0; i < kMjPoolSize; ++i)
      if (MjTile* t = table.GetPoolTile(i)) t->PlaceByState();
  }

  TestTable& table = *new TestTable(&app, &info);
  MjTile* thrown = nullptr;
  int sideEnd[4] = {36, 72, 108, 144};
  int nextSide = 0;
};

}  // namespace mjtest
