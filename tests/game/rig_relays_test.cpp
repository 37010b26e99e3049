// The table's relays through the real program: the relay sender writes the
// chair word, the table server passes the relay on to the whole table, and
// the table's receiver changes the boards. A player who went offline is
// back (the line, the offline mark gone); the own auto-play switch marks
// the own board.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/sprite_object.h"
#include "engine/widgets/button.h"
#include "game/mj_game.h"
#include "mahjong/mj_notices.h"
#include "mahjong/mj_requests.h"
#include "tests/game/rig_table_setups.h"
#include "tests/support/app_rig.h"

namespace {

using apprig::AppRig;
using apprig::RigOptions;

constexpr int32_t kOwnChair = 1;
// 北风, user 1004.
constexpr int32_t kNorthChair = 3;
constexpr int32_t kNorthUser = 1004;

// The relay request's header and its chair word, read through their layouts.
RelayChairWord ChairWordOf(const tsv::Bytes& body, MjRelayHeader& header) {
  RelayChairWord word;
  const auto* bytes = reinterpret_cast<const uint8_t*>(body.data());
  EXPECT_TRUE(mj_layout::kRelayHeader.Read(bytes, body.size(), header));
  const size_t head = mj_layout::kRelayHeader.size;
  EXPECT_TRUE(mj_layout::kRelayChairWord.Read(bytes + head, body.size() - head, word));
  return word;
}

TEST(RigRelays, APlayerBackAndAnAutoPlayRelayComeBackFromTheServerAndChangeTheBoards) {
  AppRig rig(rigtable::FourPlayersWithEcho());
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  MjGame& table = *rig.Table();
  table.GetGameInfo()->SetStatus(kMjStatusPlaying);
  table.TableInput().ShowSkillPanel();

  // 北风 goes offline: the server's notice marks the board.
  ASSERT_TRUE(rig.Deliver(MJ_NOTIFY_PLAYER_OFFLINE, tsv::Bytes(reinterpret_cast<const char*>(&kNorthUser), 4)));
  ASSERT_TRUE(rig.WaitUntil([&] { return rigtable::Badge(table, kNorthChair) == "animation_Offline"; })) << rig.Log();
  EXPECT_NE(rig.ChatText().find("北风掉线了!"), std::string::npos) << rig.ChatText();
  rig.Frames(5);
  ASSERT_TRUE(rig.Screenshot("rig_relay_offline_1366x768.png"));

  // Back: the relay for chair 3 through the table's own sender, its chair
  // word written by the layout every table reads it with.
  RelayChairWord back;
  back.chair = kNorthChair;
  const std::vector<uint8_t> data = mj_layout::kRelayChairWord.Write(back);
  table.PlayerActions().SendRelay(MJ_RELAY_PLAYER_BACK, static_cast<int32_t>(data.size()), data.data(), 0);
  ASSERT_TRUE(rig.WaitForRequest(MJ_REQ_RELAY)) << rig.Log();
  MjRelayHeader sent;
  EXPECT_EQ(ChairWordOf(rig.LastRequest(MJ_REQ_RELAY)->body, sent).chair, kNorthChair);
  EXPECT_EQ(sent.subId, MJ_RELAY_PLAYER_BACK);
  EXPECT_EQ(sent.length, 4);
  ASSERT_TRUE(rig.WaitUntil([&] { return rigtable::Badge(table, kNorthChair).empty(); })) << rig.Log();
  EXPECT_EQ(table.GetBoard(table.ChairToView(kNorthChair))->IsOffline(), 0);
  EXPECT_NE(rig.ChatText().find("北风重新回到了游戏!"), std::string::npos) << rig.ChatText();

  // Auto-play on by the skill panel's button: the clock's relay names the
  // own chair, and its echo marks the own board.
  rig.Step(1500);
  Button* button = table.State().autoPlayButton;
  ASSERT_NE(button, nullptr);
  rig.ClickOn(button);
  ASSERT_TRUE(rig.WaitForRequest(MJ_REQ_RELAY, 2)) << rig.Log();
  EXPECT_EQ(ChairWordOf(rig.LastRequest(MJ_REQ_RELAY)->body, sent).chair, kOwnChair);
  EXPECT_EQ(sent.subId, MJ_RELAY_AUTO_PLAY_ON);
  EXPECT_EQ(sent.userId, rig.Script().userId);
  ASSERT_TRUE(rig.WaitUntil([&] { return rigtable::Badge(table, kOwnChair) == "animation_AutoPlay"; })) << rig.Log();
  EXPECT_EQ(table.IsAutoPlayOn(), 1);
  EXPECT_TRUE(rigtable::Badge(table, kNorthChair).empty());
  rig.Frames(5);
  ASSERT_TRUE(rig.Screenshot("rig_relay_back_and_auto_play_1366x768.png"));
}

}  // namespace
