// The frame's events through the real program: the seat changes and a
// record relay that the root view hands to its two children reach the real
// table view and side panel with the parameters their one definition gives.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frame/game_frame_view.h"
#include "game/game_app.h"
#include "game/mj_game.h"
#include "mahjong/mj_player_board.h"
#include "panels/user_list.h"
#include "tests/support/app_rig.h"
#include "tools/tableserver/ts_bodies.h"

namespace {

using apprig::AppRig;
using apprig::RigOptions;

constexpr int32_t kGuest = 1003;
constexpr int32_t kGuestChair = 2;
constexpr int32_t kTable = 3;

RigOptions TwoPlayers() {
  RigOptions o;
  o.hall.players.push_back(apprig::Player(o.hall.userId, 0, "东风", 5000, kTable));
  o.hall.players.push_back(apprig::Player(1002, 1, "南风", 3000, kTable));
  return o;
}

int RowsOf(AppRig& rig, int32_t userId) {
  auto* bar = rig.FindAs<UserListBar>("UserListBar");
  if (!bar || !bar->GetList()) return -1;
  int n = 0;
  for (const UserListRow& row : bar->GetList()->Rows()) n += row.record.userId == userId;
  return n;
}

// The table view's name board of a chair (null without one).
MjPlayerBoard* BoardOf(AppRig& rig, int32_t chair) { return rig.Table()->GetBoard(rig.Table()->ChairToView(chair)); }

tsv::Bytes Words(size_t size, std::initializer_list<std::pair<size_t, int32_t>> words) {
  tsv::Bytes b(size, 0);
  for (const auto& [at, value] : words) std::memcpy(b.data() + at, &value, 4);
  return b;
}

TEST(RigEvents, APlayerWhoSitsDownAndLeavesReachesTheTableAndTheSidePanel) {
  AppRig rig(TwoPlayers());
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  MjPlayerBoard* board = BoardOf(rig, kGuestChair);
  ASSERT_NE(board, nullptr);
  EXPECT_NE(board->chair, kGuestChair) << "no one sits there yet";

  tsv::Player guest;
  guest.userId = kGuest;
  guest.table = kTable;
  guest.chair = kGuestChair;
  guest.nickname = apprig::Gbk("西风");
  guest.silver = 800;
  ASSERT_TRUE(rig.Deliver(211011, tsv::SitBody(guest)));
  rig.Frames(3);
  // The table view read the seat's record: its board took the chair.
  EXPECT_EQ(board->chair, kGuestChair);
  // The side panel read the same record: the notice names the player and
  // the table, and the rebuilt user list has a row for them.
  EXPECT_NE(rig.ChatText().find("西风进入第4桌"), std::string::npos) << rig.ChatText();
  EXPECT_EQ(RowsOf(rig, kGuest), 1);

  ASSERT_TRUE(rig.Deliver(211010, tsv::LeaveBody(kGuest, kGuestChair, kTable, false)));
  rig.Frames(3);
  EXPECT_EQ(board->chair, -1) << "the board was cleared";
  EXPECT_NE(rig.ChatText().find("西风离开第4桌"), std::string::npos) << rig.ChatText();
  EXPECT_EQ(RowsOf(rig, kGuest), 0);
  EXPECT_EQ(rig.App().Records().Seat(kGuestChair).userId, 0);
}

TEST(RigEvents, ASilverChangeIsRelayedWithItsRecordToTheSidePanel) {
  AppRig rig(TwoPlayers());
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  // 211600: user 1002 at chair 1 put 700 taels in the safe box, 2300 left.
  ASSERT_TRUE(rig.Deliver(211600, Words(24, {{0, 1002}, {4, 1}, {8, 2}, {12, 700}, {16, 2300}})));
  rig.Frames(3);
  EXPECT_EQ(rig.App().Records().Seat(1).silver, 2300);
  EXPECT_NE(rig.ChatText().find("南风存入700两银子到保险箱, 现有2300两银子"), std::string::npos) << rig.ChatText();
}

}  // namespace
