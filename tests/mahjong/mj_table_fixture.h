#pragma once
// A table view on a headless engine with the generated skin: a scene of the
// screen's size, the table laid out over the main view's place, and a test
// arrangement of the wall, four hands, discards, melds, a thrown tile and
// the four name boards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/game_core.h"
#include "engine/core/object_module.h"
#include "engine/core/scene_object.h"
#include "engine/core/sprite_object.h"
#include "engine/media/paint_module.h"
#include "engine/media/resource_module.h"
#include "mahjong/mj_game_base.h"
#include "net/player_records.h"
#include "platform/clock.h"
#include "platform/present.h"
#include "mahjong/mj_game_info.h"
#include "tests/mahjong/mj_test_support.h"
#include "tests/support/skin_check.h"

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

inline void WriteRunningRound(RecordInfo& info) {
  namespace tr = mj_table_record;
  auto put = [&info](size_t at, int32_t v) { info.Put(at, v); };
  auto meld = [&](size_t block, int chair, int m, std::initializer_list<int32_t> tiles, int32_t from) {
    const size_t at = block + sizeof(MjMeldRecord) * (tr::kMeldsPerChair * chair + m);
    int k = 0;
    for (int32_t t : tiles) put(at + 4 * k++, t);
    put(at + 16, from);
    put(block + tr::kMeldCounts + 4 * chair, m + 1);
  };
  auto list = [&](size_t at, size_t counts, int chair, std::initializer_list<int32_t> ids) {
    int k = 0;
    for (int32_t id : ids) put(at + 4 * (tr::kRowLength * chair + k++), id);
    put(at + 4 * (tr::kRowLength * chair + k), -1);
    put(counts + 4 * chair, k);
  };
  put(offsetof(MJ_START_DATA, dwStatus), kMjStatusPlaying);
  put(offsetof(MJ_START_DATA, nBanker), 2);
  put(offsetof(MJ_START_DATA, nCurrentChair), 2);
  put(offsetof(MJ_START_DATA, nBaseSilver), 500);
  put(offsetof(MJ_START_DATA, nThrowWait), 15);
  put(offsetof(MJ_START_DATA, nPGCHWait), 8);
  for (int i = 0; i < 4; ++i) put(offsetof(MJ_START_DATA, nDice) + 4 * i, 3 + i);
  put(offsetof(MJ_START_DATA, nWallTail), 40);
  put(offsetof(MJ_START_DATA, nWallHead), 93);
  put(offsetof(MJ_START_DATA, nTailDraws), 3);
  put(offsetof(MJ_START_DATA, nJokerNO), 38);
  put(offsetof(MJ_START_DATA, nFanID), 77);
  put(offsetof(MJ_START_DATA, nWildA), 78);
  put(offsetof(MJ_START_DATA, nWildB), -1);
  list(tr::kDiscards, tr::kDiscardCounts, 0, {30, 31, 32});
  list(tr::kDiscards, tr::kDiscardCounts, 2, {40, 41});
  list(tr::kDiscards, tr::kDiscardCounts, 3, {70, 71, 72, 115});
  list(tr::kFlowers, tr::kFlowerCounts, 1, {136, 137});
  list(tr::kFlowers, tr::kFlowerCounts, 2, {140});
  // Own: a peng of 1-dots from chair 0, then its fourth tile. Chair 2: a
  // gang on chair 3's discard; chair 3: a chi from chair 2; chair 0: a
  // concealed gang with its faces hidden.
  meld(tr::kPengMelds, 1, 0, {0, 9, 18}, 0);
  meld(tr::kAddedGangMelds, 1, 0, {0, 9, 18, 27}, 0);
  meld(tr::kGangMelds, 2, 0, {4, 13, 22, 31}, 3);
  meld(tr::kChiMelds, 3, 0, {45, 46, 47}, 2);
  meld(tr::kAnGangMelds, 0, 0, {200, 200, 200, 80}, -1);
  put(tr::kChairTileCounts + 4 * 1, 10);
  for (int i = 0; i < 10; ++i) put(tr::kOwnHand + 4 * i, kOwnHand[i]);
  put(tr::kOwnHand + 40, -1);
}

// A headless engine with the generated skin and one scene of the screen's
// size; the table fixtures attach their table view to it.
class EngineFixture : public ::testing::Test {
 protected:
  void StartEngine(int width, int height) {
    if (!std::getenv("VONU_HOME")) setenv("VONU_HOME", "/tmp", 0);
    plat::SetClock(&clock);
    auto target = std::make_unique<plat::MemoryPresentTarget>();
    present = target.get();
    paint = new GdiPaintModule(nullptr, std::move(target));
    core.LoadModule(resources, 1, 0);
    core.LoadModule(om, 1, 0);
    core.LoadModule(paint, 1, 0);
    paint->Resize(width, height);
    om->SetViewCentre(width / 2, height / 2);
    om->SetViewSize(width, height);
    watch = std::make_unique<testenv::SkinWatch>(true, resources);
    scene = new SceneObject();
    om->AddObject(scene, nullptr);
    paint->Clear(kBackground);
    // No wild tiles and no turned-up tile until a test says so.
    info.Put(offsetof(MJ_START_DATA, nWildA), -1);
    info.Put(offsetof(MJ_START_DATA, nWildB), -1);
    info.Put(offsetof(MJ_START_DATA, nFanID), -1);
    app.info = &info;
  }
  void TearDown() override { plat::SetClock(nullptr); }
  void Step(int frames = 3) {
    for (int i = 0; i < frames; ++i) {
      clock.Advance(11);
      core.RunFrame();
    }
  }
  uint32_t ScreenPixel(double x, double y) const {
    return present->Pixel(static_cast<int>(x), static_cast<int>(y)) & 0xFFFFFF;
  }
  static uint32_t ImagePixel(const ImageInfo& info, int x, int y) {
    const ImageFrame& f = *info.frame;
    const size_t row = static_cast<size_t>(info.sourceY) + static_cast<size_t>(f.height) * info.frameIndex + y;
    const uint8_t* p = f.pixels + (row * f.width + info.sourceX + x) * 4;
    return (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
  }
  static bool Near(uint32_t a, uint32_t b, int tolerance = 3) {
    for (int shift = 0; shift < 24; shift += 8) {
      const int d = static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff);
      if (d < -tolerance || d > tolerance) return false;
    }
    return true;
  }
  std::string ScreensDir() const {
    std::filesystem::path p = testenv::ScreensDir();
    std::filesystem::create_directories(p);
    return p.string();
  }

  static constexpr uint32_t kBackground = 0x1E5A30;
  plat::FakeClock clock{0xFFFFFFFFull - 60000};
  GameCore core{&clock};
  ResourceModule* resources = new ResourceModule();
  ObjectModule* om = new ObjectModule();
  plat::MemoryPresentTarget* present = nullptr;
  GdiPaintModule* paint = nullptr;
  std::unique_ptr<testenv::SkinWatch> watch;
  SceneObject* scene = nullptr;
  FakeMjApp app;
  RecordInfo info{&app};
  Scripted<MjConnection> connection{&app};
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
