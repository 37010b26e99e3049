// The table of the real program through the rig: the start button shown and
// its ready request; no tile backs left at the window's left edge; a
// returning player's running table rebuilt once from the server's record,
// with the flowers set aside, the wild marks, the claim row of the table's
// chi rule and the clock ticking; a spectator's look-on request answered
// from its board; the one-tile discard's body; a lost connection clearing
// the table.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/object_module.h"
#include "engine/core/sprite_object.h"
#include "engine/widgets/button.h"
#include "frame/request_boards.h"
#include "game/game_app.h"
#include "game/game_tile.h"
#include "game/mj_game.h"
#include "mahjong/mj_notify_base.h"
#include "mahjong/mj_requests.h"
#include "net/game_server_connection.h"
#include "tests/mahjong/mj_table_fixture.h"
#include "tests/game/rig_table_setups.h"
#include "tests/support/app_rig.h"

namespace {

using apprig::AppRig;
using apprig::RigOptions;

// Four players; the own one sits at chair 1, as the running round of the
// table fixtures has it.
using rigtable::FourPlayers;

// The shown pixel at an object's centre against its image's middle pixel.
bool ShowsItsImage(const AppRig& rig, GameObject* part, const char* image, int frame = 0) {
  ImageInfo info;
  rig.Table()->FindImage(info, image, frame);
  if (!info.frame || !part) return false;
  const apprig::Point c = AppRig::Centre(part);
  const uint32_t want = testenv::HeadlessScreen::ImagePixel(info, info.width / 2, info.height / 2) & 0xFFFFFF;
  return apprig::Near(rig.Pixel(c.x, c.y), want, 4);
}

using rigtable::Newest;

int RelaysOf(const AppRig& rig, int32_t subId) {
  int n = 0;
  for (const tsv::Request& r : rig.Requests(MJ_REQ_RELAY)) n += apprig::WordAt(r.body, 8) == subId ? 1 : 0;
  return n;
}

TEST(RigTable, TheStartButtonShowsAndSendsTheReadyRequest) {
  AppRig rig(FourPlayers());
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  rig.Frames(5);
  Button* start = rig.Table()->GetStartButton();
  ASSERT_NE(start, nullptr);
  ASSERT_TRUE(start->IsVisible());
  EXPECT_TRUE(ShowsItsImage(rig, start, "btn_StartGame")) << "the start button is drawn";
  EXPECT_TRUE(rig.Screenshot("rig_table_start_1366x768.png"));
  rig.ClickOn(start);
  ASSERT_TRUE(rig.WaitForRequest(kReqRoundReady)) << rig.Log();
  const tsv::Request ready = *rig.LastRequest(kReqRoundReady);
  EXPECT_EQ(apprig::WordAt(ready.body, 0), rig.Script().userId);
  EXPECT_EQ(apprig::WordAt(ready.body, 12), 1);
  rig.Frames(3);
  EXPECT_FALSE(start->IsVisible());
  EXPECT_FALSE(ShowsItsImage(rig, start, "btn_StartGame")) << "the pressed start button is gone from the screen";
}

class RigTableScreens : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(RigTableScreens, NoColumnOfTileBacksStandsAtTheWindowsLeftEdge) {
  const auto [width, height] = GetParam();
  AppRig rig(FourPlayers(width, height));
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  rig.Frames(5);
  ASSERT_TRUE(rig.Screenshot("rig_table_wall_" + std::to_string(width) + "x" + std::to_string(height) + ".png"));
  IntRect table;
  rig.Table()->GetRect(table);
  // Between the window's border and the table's corner pictures lies felt
  // only: no tile's ivory face edge.
  const IntRect edge{table.left, table.top + 60, table.left + 12, table.bottom - 60};
  EXPECT_EQ(rig.CountPixels(edge, [](uint32_t c) { return apprig::Red(c) > 150 && apprig::Green(c) > 150; }), 0);
  // Every wall tile lies round the table's centre.
  const double cx = (table.left + table.right) / 2.0, cy = (table.top + table.bottom) / 2.0;
  int walls = 0;
  for (int i = 0; i < kMjWallPlaces; ++i) {
    MjTile* t = rig.Table()->WallPlace(i);
    if (!t) continue;
    ++walls;
    EXPECT_LT(std::abs(t->GetX() - cx), (table.right - table.left) / 3.0) << i;
    EXPECT_LT(std::abs(t->GetY() - cy), (table.bottom - table.top) / 3.0) << i;
  }
  EXPECT_EQ(walls, 144);
}

INSTANTIATE_TEST_SUITE_P(Sizes, RigTableScreens,
                         ::testing::Values(std::make_pair(1366, 768), std::make_pair(1024, 768)));

// A returning player: the server answers the enter request with the running
// table's record (210210), which the table is rebuilt from once.
class RigRunningTable : public ::testing::Test {
 protected:
  void StartRunning(bool chiAllowed) {
    mjtest::RecordInfo record(nullptr);
    mjtest::WriteRunningRound(record);
    record.Start([chiAllowed](MJ_START_DATA& d) {
      d.nWildA = 14;  // 6 wan: the own tile 5
      d.nChiAllowed = chiAllowed ? 1 : 0;
    });
    record.Parts([](MjTableParts& s) { s.clockSeconds = 9; });  // left of the running countdown
    RigOptions o = FourPlayers();
    o.server.enterCode = kReplyEnteredAsSpectator;
    o.server.enterBody.assign(record.record.Bytes().begin(), record.record.Bytes().end());
    o.server.enterBodySet = true;
    rig = std::make_unique<AppRig>(o);
    ASSERT_NO_FATAL_FAILURE(rig->Start());
    rig->Frames(5);
  }
  MjGame& Table() { return *rig->Table(); }
  std::unique_ptr<AppRig> rig;
};

TEST_F(RigRunningTable, IsRebuiltOnceFromTheNewRecordWithItsFlowersAndWildMarks) {
  ASSERT_NO_FATAL_FAILURE(StartRunning(true));
  ASSERT_TRUE(rig->WaitForRequest(MJ_REQ_RELAY)) << rig->Log();
  rig->Frames(5);
  EXPECT_EQ(RelaysOf(*rig, MJ_RELAY_TABLE_RESET), 1) << "one rebuild tells the table once";
  EXPECT_EQ(Table().GetPhase(), 1);
  // The own flowers and the left seat's one lie face up in their rows.
  for (auto [view, place, id] : {std::tuple{3, 0, 136}, std::tuple{3, 1, 137}, std::tuple{0, 0, 140}}) {
    SCOPED_TRACE(view);
    MjTile* t = Table().FlowerPlace(view, place);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->tileId, id);
    EXPECT_TRUE(t->IsVisible());
    ImageInfo face;
    t->GetBodySprite()->GetImageRef(face);
    ASSERT_NE(face.frame, nullptr);
    const apprig::Point c = AppRig::Centre(t->GetBodySprite());
    const double scale = t->GetBodySprite()->GetWidth() / face.width;
    EXPECT_TRUE(apprig::Near(rig->Pixel(c.x, c.y),
                             testenv::HeadlessScreen::ImagePixel(face, face.width / 2, face.height / 2) & 0xFFFFFF, 8))
        << "scale " << scale;
  }
  // The own wild tile wears both marks; the others wear none.
  for (int i = 0; i <= 13; ++i) {
    auto* t = dynamic_cast<GameTile*>(Table().HandPlace(3, i));
    if (!t || !t->inUse) continue;
    EXPECT_EQ(t->GetWildCorner()->IsVisible(), t->tileId == 5) << t->tileId;
    EXPECT_EQ(t->GetWildMark()->IsVisible(), t->tileId == 5) << t->tileId;
  }
  EXPECT_TRUE(rig->Screenshot("rig_table_restored_1366x768.png"));
  // The clock goes on, one second a tick.
  const int32_t before = Table().TableClock().GetClockValue();
  EXPECT_EQ(before, 9);
  rig->Step(2000);
  EXPECT_EQ(Table().TableClock().GetClockValue(), before - 2);
}

TEST_F(RigRunningTable, TheClaimRowFollowsTheTablesChiRule) {
  for (bool chi : {true, false}) {
    SCOPED_TRACE(chi);
    ASSERT_NO_FATAL_FAILURE(StartRunning(chi));
    ASSERT_TRUE(rig->StepUntil([&] { return Table().GetPhase() == 1; }));
    Button* guo = Table().GetClaimButton(MJ_OPTION_GUO);
    Button* chiButton = Table().GetClaimButton(MJ_OPTION_CHI);
    ASSERT_TRUE(guo->IsVisible());
    EXPECT_TRUE(ShowsItsImage(*rig, guo, "btn_Guo_big", 3)) << "the disabled Guo button is drawn";
    EXPECT_EQ(chiButton->IsVisible(), chi);
    IntRect r;
    Table().GetRect(r);
    const int32_t W = r.right - r.left, c = static_cast<int32_t>(guo->GetWidth());
    const int32_t m = rig->Height() <= 600 ? 0 : 10, k = chi ? 0 : 1;
    EXPECT_EQ(guo->GetX(), r.left + W / 2 + (W / 2 + c * (k - 5) - 10) / 2 + c / 2 + m - 10);
    rig.reset();
  }
}

TEST(RigTable, ASpectatorsLookOnRequestIsAnsweredFromItsBoard) {
  RigOptions o = FourPlayers();
  o.hall.spectators.push_back(testhall::MakePlayer(2001, 1, apprig::Gbk("看客"), o.hall.tableNumber, 1, 100));
  AppRig rig(o);
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  const int32_t spectator = 2001;
  ASSERT_TRUE(rigtable::AskToLookOn(rig, spectator));
  auto* board = Newest<ViewCardsRequestBox>(rig);
  ASSERT_NE(board, nullptr) << "the request board";
  ASSERT_NE(board->GetOkButton(), nullptr);
  rig.Step(3000);  // the board slides in
  EXPECT_TRUE(rig.Screenshot("rig_look_on_request_1366x768.png"));
  rig.ClickOn(board->GetOkButton());
  ASSERT_TRUE(rig.WaitForRequest(MJ_REQ_LOOK_ON_ALLOWED)) << rig.Log();
  const tsv::Request answer = *rig.LastRequest(MJ_REQ_LOOK_ON_ALLOWED);
  EXPECT_EQ(answer.body.size(), 40u);
  EXPECT_EQ(apprig::WordAt(answer.body, 0), rig.Script().userId);
  EXPECT_EQ(apprig::WordAt(answer.body, 16), spectator);
  EXPECT_EQ(apprig::WordAt(answer.body, 20), 1);
  EXPECT_NE(rig.ChatText().find("南风允许看客看牌"), std::string::npos) << rig.ChatText();
}

TEST(RigTable, TheOneTileDiscardSendsTheDiscardBodyOfOneId) {
  RigOptions o = FourPlayers();
  o.serverScript = "reply 222080 10\n";
  AppRig rig(o);
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  std::string text;
  EXPECT_EQ(rig.App().Connection().SendThrowTile(text, 45), 10);
  ASSERT_TRUE(rig.WaitForRequest(MJ_REQ_THROW));
  const tsv::Request discard = *rig.LastRequest(MJ_REQ_THROW);
  ASSERT_EQ(discard.body.size(), 108u);
  EXPECT_EQ(apprig::WordAt(discard.body, 100), 1);
  EXPECT_EQ(apprig::WordAt(discard.body, 104), 45);
}

TEST(RigTable, ALostConnectionClearsAndResetsTheTable) {
  AppRig rig(FourPlayers());
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  rig.Frames(5);
  ASSERT_EQ(rig.Table()->GetPhase(), 0);
  ASSERT_TRUE(rig.Server().CloseClient(false));
  // The table is cleared and rebuilt from the table record the
  // application holds; the program starts again from the hall when it ends.
  ASSERT_TRUE(rig.WaitUntil([&] { return rig.Table()->GetPhase() == 1; })) << rig.Log();
  EXPECT_NE(rig.Table()->GetClockAction(), 0);
  EXPECT_TRUE(rig.App().GetRestartFlag());
}

}  // namespace
