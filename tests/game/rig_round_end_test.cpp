// A round's end from the server through the real program: the seats'
// silver, points, levels and counters in the user list, and the score tab's
// row follow the result; a result whose seat part counts more players than
// its rows hold is refused whole with a log line and changes nothing.
#include <gtest/gtest.h>

#include <string>

#include "game/game_app.h"
#include "game/mj_game.h"
#include "game/result_board.h"
#include "panels/advert_bar.h"
#include "panels/user_list.h"
#include "tests/game/rig_table_setups.h"
#include "tests/support/app_rig.h"
#include "tools/tableserver/ts_bytes.h"
#include "tools/tableserver/ts_game_bodies.h"

namespace {

using apprig::AppRig;
using rigtable::TwoPlayers;

// The user list's row of a user, nullptr when it has none.
const UserListRow* RowOf(UserList& list, int32_t userId) {
  for (const UserListRow& row : list.Rows())
    if (row.record.userId == userId) return &row;
  return nullptr;
}

// 东风 (own, chair 0) loses 200 taels to 南风 (1002, chair 1); both climb a
// level.
tsv::GameRoundResult LostToTheSouth() {
  tsv::GameRoundResult r;
  r.winner = 1;
  r.players = 2;
  r.silverBefore[0] = 5000;
  r.silverBefore[1] = 3000;
  r.silver[0] = -200;
  r.silver[1] = 200;
  r.pointsBefore[0] = 10;
  r.pointsBefore[1] = 20;
  r.points[0] = -2;
  r.points[1] = 2;
  r.levelIds[0] = 3;
  r.levelIds[1] = 4;
  r.levelTitles[0] = apprig::Gbk("新手");
  r.levelTitles[1] = apprig::Gbk("高手");
  return r;
}

TEST(RigRoundEnd, TheResultMovesTheSeatsWealthCountersAndScoreRowAndABrokenOneIsRefused) {
  AppRig rig(TwoPlayers());
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  auto* users = rig.FindAs<UserListBar>("UserListBar");
  auto* advert = rig.FindAs<AdvertBar>("AdvertBar");
  ASSERT_NE(users, nullptr);
  ASSERT_NE(advert, nullptr);
  UserList& list = *users->GetList();
  ASSERT_TRUE(rig.Deliver(tsv::kNoteRoundStart, tsv::RoundStartBody(tsv::GameRoundStart{})));
  ASSERT_TRUE(rig.App().IsEntered());

  // Nine players in rows of eight: the whole result is refused.
  tsv::Bytes broken = tsv::RoundResultBody(LostToTheSouth());
  tsv::SetWordAt(broken, 8, 9u);
  ASSERT_TRUE(rig.Deliver(tsv::kNoteRoundResult, broken));
  rig.Frames(3);
  const std::string log = rig.Log();
  EXPECT_NE(log.find("notification 211080 dropped: the field at +8 holds 9, outside 0..8"), std::string::npos)
      << log;
  EXPECT_TRUE(rig.App().IsEntered()) << "the round goes on";
  EXPECT_EQ(rig.App().Records().ScoreRoundCount(), 0);
  ASSERT_NE(RowOf(list, 1002), nullptr);
  EXPECT_EQ(list.ColumnText(*RowOf(list, 1002), 2), "3000");
  EXPECT_EQ(RowOf(list, 1002)->record.rounds, 0);
  EXPECT_FALSE(rig.Table()->GetResultBoard() && rig.Table()->GetResultBoard()->IsVisible());

  ASSERT_TRUE(rig.Deliver(tsv::kNoteRoundResult, tsv::RoundResultBody(LostToTheSouth())));
  rig.Frames(3);
  EXPECT_FALSE(rig.App().IsEntered());
  EXPECT_EQ(rig.App().OwnSilver(), 4800);
  struct Shown {
    int32_t userId;
    const char* points;
    const char* silver;
    const char* level;
    int32_t wins, losses;
  };
  const Shown shown[] = {
      {rig.App().GetUserId(), "8", "4800", "新手", 0, 1},
      {1002, "22", "3200", "高手", 1, 0},
  };
  for (const Shown& s : shown) {
    SCOPED_TRACE(s.userId);
    const UserListRow* row = RowOf(list, s.userId);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(list.ColumnText(*row, 1), s.points);
    EXPECT_EQ(list.ColumnText(*row, 2), s.silver);
    EXPECT_EQ(apprig::Utf8(list.ColumnText(*row, 3)), s.level);
    EXPECT_EQ(row->record.wins, s.wins);
    EXPECT_EQ(row->record.losses, s.losses);
    EXPECT_EQ(row->record.rounds, 1);
  }
  // The score tab: the round's silver change by seat, under its round.
  const ScoreTableLayout& t = advert->Table();
  ASSERT_GE(t.header.size(), 3u);
  EXPECT_EQ(apprig::Utf8(t.header[2].text), "第1局");
  ASSERT_GE(t.body.size(), 6u);
  EXPECT_EQ(t.body[1].text, "-200");
  EXPECT_EQ(t.body[2].text, "-200");
  EXPECT_EQ(t.body[4].text, "200");
  EXPECT_EQ(t.body[5].text, "200");
}

}  // namespace
