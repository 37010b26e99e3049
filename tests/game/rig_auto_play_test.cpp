// Auto-play through the real program: the skill panel's auto-play button
// sends its relay to the table server, whose echo to the table switches the
// seat into auto-play (flag, mark, notice); pressed again it asks for off,
// and pressed a third time at once it is refused with the seconds to wait.
// A relay that another client sends for our chair is ignored; a seated
// player's own relay marks that player's board. When the own time runs out
// with the drawn tile in hand, the clock's default action plays it and asks
// for auto-play, and the server's echo switches the seat.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/widgets/button.h"
#include "game/game_app.h"
#include "game/mj_game.h"
#include "mahjong/mj_requests.h"
#include "tests/game/rig_table_setups.h"
#include "tests/support/app_rig.h"

namespace {

using apprig::AppRig;
using apprig::RigOptions;

constexpr int32_t kOwnChair = 1;

int32_t WordAt(const tsv::Bytes& b, size_t at) {
  int32_t v = 0;
  if (at + 4 <= b.size()) std::memcpy(&v, b.data() + at, 4);
  return v;
}

// A relay as the server passes it on: room, sender, sub-id, 0, length, data.
tsv::Bytes RelayBody(int32_t sender, int32_t subId, int32_t chair) {
  const int32_t words[6] = {0, sender, subId, 0, 4, chair};
  return tsv::Bytes(reinterpret_cast<const char*>(words), sizeof words);
}

bool Marked(MjGame& table, int32_t chair) { return rigtable::Badge(table, chair) == "animation_AutoPlay"; }

TEST(RigAutoPlay, TheButtonsRelayComesBackAndSwitchesTheSeat) {
  AppRig rig(rigtable::FourPlayersWithEcho());
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  MjGame& table = *rig.Table();
  // A round in play, the skill panel in.
  table.GetGameInfo()->SetStatus(kMjStatusPlaying);
  table.TableInput().ShowSkillPanel();
  rig.Step(1500);
  Button* button = table.State().autoPlayButton;
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->IsVisible());

  // On: the relay with the own chair, and the echo switches the seat.
  rig.ClickOn(button);
  ASSERT_TRUE(rig.WaitForRequest(MJ_REQ_RELAY)) << rig.Log();
  const tsv::Bytes on = rig.LastRequest(MJ_REQ_RELAY)->body;
  EXPECT_EQ(WordAt(on, 8), MJ_RELAY_AUTO_PLAY_ON);
  EXPECT_EQ(WordAt(on, 4), rig.Script().userId);
  EXPECT_EQ(WordAt(on, 20), kOwnChair);
  ASSERT_TRUE(rig.WaitUntil([&] { return table.IsAutoPlayOn() == 1; })) << rig.Log();
  EXPECT_TRUE(Marked(table, kOwnChair));
  EXPECT_NE(rig.ChatText().find("游戏托管已启动,单击鼠标解除!"), std::string::npos) << rig.ChatText();
  rig.Frames(5);
  ASSERT_TRUE(rig.Screenshot("rig_auto_play_on_1366x768.png"));

  // Off by the same button, then on again at once: refused with 5 seconds.
  rig.ClickOn(button);
  ASSERT_TRUE(rig.WaitForRequest(MJ_REQ_RELAY, 2)) << rig.Log();
  EXPECT_EQ(WordAt(rig.LastRequest(MJ_REQ_RELAY)->body, 8), MJ_RELAY_AUTO_PLAY_OFF);
  ASSERT_TRUE(rig.WaitUntil([&] { return table.IsAutoPlayOn() == 0; })) << rig.Log();
  EXPECT_FALSE(Marked(table, kOwnChair));
  EXPECT_NE(rig.ChatText().find("游戏托管已解除!"), std::string::npos);
  rig.ClickOn(button);
  rig.Frames(5);
  EXPECT_EQ(rig.Requests(MJ_REQ_RELAY).size(), 2u);
  EXPECT_NE(rig.ChatText().find("您还需要5秒才能再次开启托管功能!"), std::string::npos) << rig.ChatText();

  // Another client's relay for our chair changes nothing; chair 2's own
  // relay marks its board.
  ASSERT_TRUE(rig.Deliver(MJ_NOTIFY_RELAY, RelayBody(1002, MJ_RELAY_AUTO_PLAY_ON, kOwnChair)));
  EXPECT_EQ(table.IsAutoPlayOn(), 0);
  EXPECT_FALSE(Marked(table, kOwnChair));
  ASSERT_TRUE(rig.Deliver(MJ_NOTIFY_RELAY, RelayBody(1003, MJ_RELAY_AUTO_PLAY_ON, 2)));
  EXPECT_TRUE(Marked(table, 2));
  rig.Frames(5);
  ASSERT_TRUE(rig.Screenshot("rig_auto_play_mark_1366x768.png"));
}

TEST(RigAutoPlay, WhenTheOwnTimeRunsOutTheSeatGoesIntoAutoPlay) {
  AppRig rig(rigtable::FourPlayersWithEcho());
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  MjGame& table = *rig.Table();
  table.GetGameInfo()->SetStatus(kMjStatusPlaying | kMjStatusWaitingThrow);
  // The own turn with a drawn tile, two seconds left.
  table.ResetTable();
  for (int place = 0; place < 3; ++place) {
    MjTile* t = table.FindFreeTile();
    ASSERT_NE(t, nullptr);
    t->ResetState();
    t->tileId = 40 + 9 * place;
    t->faceUp = t->inUse = t->concealed = 1;
    t->state = TILE_ROW;
    t->view = 3;
    t->rowPlace = place;
    t->rowCount = 14;
    table.HandPlace(3, place) = t;
  }
  table.TableRows().PlaceHandRow(3);
  table.TableClock().StartClock();
  table.TableClock().SetTurnPointer(kMjOwnTurnPosition);
  table.TableClock().SetClockValue(2);
  rig.Step(1100);
  EXPECT_EQ(table.TableClock().GetClockValue(), 1);
  EXPECT_TRUE(rig.Requests(MJ_REQ_RELAY).empty());
  // The clock at 0: the default action, once.
  ASSERT_TRUE(rig.StepUntil([&] { return table.TableClock().GetClockValue() == 0; }, 2000));
  rig.Step(1100);
  ASSERT_TRUE(rig.WaitForRequest(MJ_REQ_RELAY)) << rig.Log();
  EXPECT_EQ(WordAt(rig.LastRequest(MJ_REQ_RELAY)->body, 8), MJ_RELAY_AUTO_PLAY_ON);
  ASSERT_TRUE(rig.WaitUntil([&] { return table.IsAutoPlayOn() == 1; })) << rig.Log();
  EXPECT_TRUE(Marked(table, kOwnChair));
  rig.Frames(5);
  ASSERT_TRUE(rig.Screenshot("rig_auto_play_time_out_1366x768.png"));
}

}  // namespace
