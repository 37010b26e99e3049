// The user list: rows rebuilt from the seats and spectators (counts, random
// seats, columns), the pop-up menu's states, the look-on permission toggle,
// the call request and its local notice, copying a name and addressing a
// player in the input bar; and the match list's clock texts, block styles,
// digits and menu.
#include "panels/user_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/widgets/button.h"
#include "engine/widgets/image_font.h"
#include "engine/widgets/rich_text_edit.h"
#include "frame/frame_events.h"
#include "net/server_notify_sink.h"
#include "panels/input_bar.h"
#include "panels/match_list.h"
#include "panels/panel_popup_menu.h"
#include "panels/panel_scroll_bar.h"
#include "tests/panels/side_panel_fake.h"

namespace {

using paneltest::G;
using paneltest::Player;

class UserListTest : public paneltest::SideFixture {
 protected:
  UserList* List() { return panel->FindUserListBar()->GetList(); }
  int Filled() {
    int n = 0;
    for (const UserListRow& r : List()->Rows()) n += r.record.userId != 0;
    return n;
  }
  InputData AtRow(int i) {
    UserList* l = List();
    return paneltest::At(l->GetLeft() + 10, l->GetTop() + i * 26 + 13);
  }
  void Press(int32_t trigger, int row) {
    const InputData in = AtRow(row);
    paneltest::Fire(List(), trigger, in);
  }
};

TEST_F(UserListTest, RowsArePlayersThenSpectatorsThenEmptyRows) {
  host.spectators[0] = Player(5, G("看客"), 1, 4, true);
  Make();
  ASSERT_EQ(List()->Rows().size(), 7u);  // chairs + 3
  EXPECT_EQ(Filled(), 3);
  EXPECT_EQ(List()->GetRowUserId(0), 1);
  EXPECT_EQ(List()->GetRowUserId(1), 2);
  EXPECT_EQ(List()->GetRowUserId(2), 5);
  EXPECT_EQ(List()->Rows()[0].zebra, 1);
  EXPECT_EQ(List()->Rows()[1].zebra, 2);
  // Six players and three spectators: nine rows, none empty.
  host.chairs = 6;
  for (int c = 2; c < 6; ++c) host.seats[static_cast<size_t>(c)] = Player(10 + c, "p", c, 4);
  host.spectators[1] = Player(6, "s1", 0, 4, true);
  host.spectators[2] = Player(7, "s2", 0, 4, true);
  panel->OnEvent(MakeEvent(panel->GetId(), FE_REBUILD_USER_LIST));
  EXPECT_EQ(List()->Rows().size(), 9u);
  EXPECT_EQ(Filled(), 9);
  EXPECT_EQ(panel->FindUserListBar()->GetRowCount(), 9);
}

TEST_F(UserListTest, ARandomSeatRoomShowsTheSeatedPlayerOnlyTheOwnSeat) {
  host.randomSeats = true;
  host.spectators[0] = Player(5, "s", 1, 4, true);
  Make();
  EXPECT_EQ(Filled(), 2);
  EXPECT_EQ(List()->GetRowUserId(0), 1);
  EXPECT_EQ(List()->GetRowUserId(1), 5);
  host.lookOn = true;  // a spectator sees every seat
  panel->FindUserListBar()->RebuildRows();
  EXPECT_EQ(Filled(), 3);
}

TEST_F(UserListTest, ColumnsShowTheirFields) {
  Make();
  const UserListRow& own = List()->Rows()[0];
  plat::SetFieldText(host.seats[0].levelTitle, sizeof host.seats[0].levelTitle, G("一二三四五六七"));
  UserListRow row = own;
  plat::SetFieldText(row.record.levelTitle, sizeof row.record.levelTitle, G("一二三四五六七"));
  EXPECT_EQ(List()->ColumnText(row, 2), "1000");
  EXPECT_EQ(List()->ColumnText(row, 1), "10");
  EXPECT_EQ(List()->ColumnText(row, 3), G("一二三四.."));  // at most 10 bytes, whole characters
  EXPECT_EQ(List()->ColumnText(row, 4), G("平民"));
  row.record.value68 = 1;
  EXPECT_EQ(List()->ColumnText(row, 8), G("美女"));
  EXPECT_EQ(List()->ColumnText(row, 5), "");  // a player watches nobody
  UserListRow looker;
  looker.record = Player(5, "s", 1, 4, true);
  EXPECT_EQ(List()->ColumnText(looker, 5), G("对家"));
  // The silver room's column order.
  const auto& cols = panel->FindUserListBar()->Columns();
  ASSERT_EQ(cols.size(), 6u);
  EXPECT_EQ(cols[1].id, 2);
  EXPECT_EQ(cols[3].title, G("财富等级"));
}

TEST_F(UserListTest, PointsRoomColumns) {
  host.silverRoom = false;
  Make();
  const auto& cols = panel->FindUserListBar()->Columns();
  ASSERT_EQ(cols.size(), 5u);
  const int32_t ids[] = {0, 1, 3, 2, 5};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(cols[i].id, ids[i]);
  EXPECT_EQ(panel->FindUserListBar()->TotalWidth() >= 418, true);
}

TEST_F(UserListTest, ALeftClickAddressesThePlayerInTheInputBar) {
  Make();
  Press(EV_LBUTTON_DOWN, 1);
  EXPECT_EQ(List()->GetSelectedIndex(), 1);
  EXPECT_EQ(panel->FindInputBar()->GetEditor()->GetText(), G("对家，"));
  // An empty row selects nothing and opens no menu.
  Press(EV_RBUTTON_DOWN, 5);
  EXPECT_EQ(List()->GetSelectedIndex(), 1);
  EXPECT_FALSE(List()->GetMenu()->IsVisible());
}

TEST_F(UserListTest, MenuStatesAndThePermissionToggle) {
  host.entered = true;
  host.spectators[0] = Player(5, G("看客"), 0, 4, true);  // watches the own chair
  Make();
  Press(EV_RBUTTON_DOWN, 2);
  PanelPopupMenu* menu = List()->GetMenu();
  ASSERT_TRUE(menu->IsVisible());
  EXPECT_EQ(menu->GetItem(0)->GetLabel(), G("看客"));
  EXPECT_EQ(menu->GetItem(2)->GetLabel(), G("银子：5000两"));
  EXPECT_EQ(menu->GetItem(3)->GetLabel(), G("积分：50分"));
  EXPECT_EQ(menu->GetItem(5)->GetLabel(), G("允许旁观看牌"));
  EXPECT_TRUE(menu->GetItem(5)->IsInputEnabled());
  EXPECT_TRUE(menu->GetItem(6)->IsInputEnabled());  // a spectator of the own chair
  // Allow, then the label turns; forbid, and the set is as it was.
  List()->OnEvent(MakeEvent(List()->GetId(), UserList::kToggleLookOn));
  EXPECT_TRUE(List()->IsLookOnAllowed(5));
  EXPECT_EQ(host.lines.back(), G(" <c=2906200>自己允许看客看牌 \r\n"));
  EXPECT_EQ(host.calls.back(), "SetLookOnAllowed:5,1");
  Press(EV_RBUTTON_DOWN, 2);
  EXPECT_EQ(menu->GetItem(5)->GetLabel(), G("禁止旁观看牌"));
  List()->OnEvent(MakeEvent(List()->GetId(), UserList::kToggleLookOn));
  EXPECT_FALSE(List()->IsLookOnAllowed(5));
  EXPECT_EQ(host.lines.back(), G(" <c=2906200>自己禁止看客看牌 \r\n"));
  // A failed request changes nothing.
  host.lookOnResult = 0;
  const size_t lines = host.lines.size();
  Press(EV_RBUTTON_DOWN, 2);
  List()->OnEvent(MakeEvent(List()->GetId(), UserList::kToggleLookOn));
  EXPECT_FALSE(List()->IsLookOnAllowed(5));
  EXPECT_EQ(host.lines.size(), lines);
  // The player in the own chair cannot be called; the other player can.
  Press(EV_RBUTTON_DOWN, 0);
  EXPECT_FALSE(menu->GetItem(6)->IsInputEnabled());
  EXPECT_FALSE(menu->GetItem(5)->IsInputEnabled());
  EXPECT_EQ(menu->GetItem(5)->GetLabel(), G("允许旁观看牌"));
  Press(EV_RBUTTON_DOWN, 1);
  EXPECT_TRUE(menu->GetItem(6)->IsInputEnabled());
  // The application's reset empties the set.
  List()->OnEvent(MakeEvent(List()->GetId(), UserList::kToggleLookOn));  // u=2 is no spectator: nothing
  Press(EV_RBUTTON_DOWN, 2);
  host.lookOnResult = 1;
  List()->OnEvent(MakeEvent(List()->GetId(), UserList::kToggleLookOn));
  ASSERT_TRUE(List()->IsLookOnAllowed(5));
  panel->FindUserListBar()->OnEvent(MakeEvent(0, FE_USERLIST_RESET));
  EXPECT_FALSE(List()->IsLookOnAllowed(5));
}

TEST_F(UserListTest, CallingAPlayerSendsTheRequestAndShowsItLocally) {
  Make();
  Press(EV_RBUTTON_DOWN, 1);
  List()->OnEvent(MakeEvent(List()->GetId(), UserList::kCallPlayer));
  const std::vector<std::string> called = {"CallPlayer:2", "ShowCallLocally:2,1"};
  EXPECT_EQ(std::vector<std::string>(host.calls.end() - 2, host.calls.end()), called);
  // In a random-seat room nobody is called.
  host.randomSeats = true;
  host.calls.clear();
  List()->OnEvent(MakeEvent(List()->GetId(), UserList::kCallPlayer));
  EXPECT_TRUE(host.calls.empty());
}

TEST_F(UserListTest, CopyAndDetails) {
  Make();
  List()->OnEvent(MakeEvent(List()->GetId(), UserList::kCopyName));  // no selection: nothing
  EXPECT_EQ(host.clipboard, "");
  Press(EV_RBUTTON_DOWN, 1);
  List()->OnEvent(MakeEvent(List()->GetId(), UserList::kCopyName));
  EXPECT_EQ(host.clipboard, G("对家"));
  EXPECT_FALSE(List()->GetMenu()->IsVisible());
  List()->OnEvent(MakeEvent(List()->GetId(), UserList::kShowDetails));
  EXPECT_EQ(host.calls.back(), "ShowPlayerCard:2");
}

TEST_F(UserListTest, HoverFollowsTheMouseOverFilledRows) {
  Make();
  Press(EV_MOUSE_HOVER, 1);
  EXPECT_EQ(List()->GetHoverIndex(), 1);
  EXPECT_EQ(List()->Rows()[1].hover, 1);
  Press(EV_MOUSE_HOVER, 4);  // empty: stays
  EXPECT_EQ(List()->GetHoverIndex(), 1);
  Press(EV_MOUSE_LEAVE, 0);
  EXPECT_EQ(List()->GetHoverIndex(), -1);
  EXPECT_EQ(List()->Rows()[1].hover, 0);
}

// ---------------------------------------------------------------- match list

TEST(MatchListText, ClockStylesAndTitle) {
  EXPECT_EQ(SystemMatchListBar::ClockText(-1, 3725),
            G("           <rgb=115,226,149>比赛进行:<rgb=198,255,10>01小时02分05秒"));
  EXPECT_EQ(SystemMatchListBar::ClockText(2, 59),
            G(" <rgb=115,226,149>总第<rgb=198,255,10> 03 <rgb=115,226,149>局   比赛进行:<rgb=198,255,10>00小时00分59秒"));
  EXPECT_EQ(SystemMatchListBar::EntryStyle(0, true, 3), 5);
  EXPECT_EQ(SystemMatchListBar::EntryStyle(1, true, 3), 2);
  EXPECT_EQ(SystemMatchListBar::EntryStyle(2, true, 3), 1);
  EXPECT_EQ(SystemMatchListBar::EntryStyle(3, true, 3), 4);
  EXPECT_EQ(SystemMatchListBar::EntryStyle(4, true, 3), 3);
  EXPECT_EQ(SystemMatchListBar::EntryStyle(1, false, 3), 4);
  EXPECT_EQ(SystemMatchListBar::TitleFontHeight(10, 250), 32);
  EXPECT_EQ(SystemMatchListBar::TitleFontHeight(20, 250), 22);  // (250 - 30) / 20 = 11
}

class MatchListTest : public paneltest::SideFixture {
 protected:
  void SetUp() override {
    SideFixture::SetUp();
    host.matchMode = true;
    for (int i = 0; i < 5; ++i) {
      MatchScoreEntry m;
      m.userId = i + 1;
      m.score = 100 - i;
      m.rank = i + 1;
      m.nickname = "p" + std::to_string(i);
      host.standings.entries.push_back(m);
    }
    host.standings.entries[4].outFlag = 1;
    host.standings.qualifyingZone = true;
    host.standings.qualifyingCount = 3;
    host.standings.remaining = 5;
  }
  SystemMatchListBar* Bar() { return panel->FindMatchListBar(); }
};

TEST_F(MatchListTest, TheClockRunsOnTheInjectedClockAndStops) {
  Make();
  panel->OnEvent(MakeEvent(panel->GetId(), FE_SIDE_MATCH_BEGINS));
  EXPECT_NE(Bar()->GetClockAction(), 0);
  for (int i = 0; i < 40; ++i) e.Step(100);
  EXPECT_GE(Bar()->GetElapsed(), 3);
  EXPECT_LE(Bar()->GetElapsed(), 5);
  panel->OnEvent(MatchOverRelay::Make(panel->GetId()));
  const int stopped = Bar()->GetElapsed();
  for (int i = 0; i < 30; ++i) e.Step(100);
  EXPECT_EQ(Bar()->GetElapsed(), stopped);
  // Resume takes the application's elapsed seconds.
  host.standings.clockValue = -3724;
  panel->ResumeMatchClock();
  for (int i = 0; i < 12; ++i) e.Step(100);
  EXPECT_EQ(Bar()->GetClockText(), SystemMatchListBar::ClockText(-1, 3725));
}

TEST_F(MatchListTest, StartingTheClockWhileItCountsRestartsItFromZero) {
  Make();
  panel->OnEvent(MakeEvent(panel->GetId(), FE_SIDE_MATCH_BEGINS));
  for (int i = 0; i < 40; ++i) e.Step(100);
  ASSERT_GE(Bar()->GetElapsed(), 3);
  const int64_t first = Bar()->GetClockAction();
  panel->OnEvent(MakeEvent(panel->GetId(), FE_SIDE_MATCH_BEGINS));
  EXPECT_EQ(Bar()->GetElapsed(), 0);
  EXPECT_NE(Bar()->GetClockAction(), first);
  // One clock counts from 0, not two, and not on from the old count.
  for (int i = 0; i < 25; ++i) e.Step(100);
  EXPECT_GE(Bar()->GetElapsed(), 1);
  EXPECT_LE(Bar()->GetElapsed(), 3);
}

TEST_F(MatchListTest, SignUpCountOnlyBeforeTheStart) {
  Make();
  panel->OnEvent(MatchStateValueRelay::Make(panel->GetId(), 17));
  EXPECT_EQ(Bar()->GetClockText(),
            G("    <rgb=115,226,149>本场比赛当前<rgb=255,255,255> 17 <rgb=115,226,149>人报名。"));
  host.matchStarted = true;
  panel->OnEvent(MatchStateValueRelay::Make(panel->GetId(), 18));
  EXPECT_EQ(Bar()->GetClockText().find(" 18 "), std::string::npos);
}

TEST_F(MatchListTest, StandingsBlocksAndTheirMenu) {
  Make();
  panel->OnEvent(MakeEvent(panel->GetId(), FE_RANKING_SORTED));
  MatchListView* view = Bar()->GetView();
  ASSERT_NE(view, nullptr);
  std::vector<MatchListBlock*> blocks;
  for (const TextNode* n = view->GetHead(); n; n = n->next)
    if (n->flags & TN_OBJECT)
      if (auto* b = dynamic_cast<MatchListBlock*>(view->FindObject(static_cast<int32_t>(n->code)))) blocks.push_back(b);
  ASSERT_EQ(blocks.size(), 5u);
  const int frames[] = {1, 2, 1, 4, 3};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(blocks[i]->BackgroundFrame(), frames[i]) << i;
  EXPECT_EQ(blocks[4]->ScoreText(), G("出局"));
  EXPECT_TRUE(Bar()->GetRankDigits()->IsVisible());
  EXPECT_TRUE(Bar()->GetDivider()->IsVisible());
  const int32_t staleId = blocks[2]->GetId();
  // A left click asks for the player's details; a right click opens the menu.
  view->OnEvent(MakeEvent(view->GetId(), MatchListBlock::kLeftDown, blocks[2]->GetId()));
  EXPECT_EQ(host.calls.back(), "RequestPlayerDetails:3");
  EXPECT_EQ(blocks[2]->GetHighlight(), 1);
  view->OnEvent(MakeEvent(view->GetId(), MatchListBlock::kRightDown, blocks[1]->GetId()));
  EXPECT_EQ(blocks[2]->GetHighlight(), 0);
  EXPECT_TRUE(view->GetMenu()->IsVisible());
  view->OnEvent(MakeEvent(view->GetId(), MatchListView::kCopyName));
  EXPECT_EQ(host.clipboard, "p1");
  // Leaving the block takes its highlight away.
  view->OnEvent(MakeEvent(view->GetId(), MatchListBlock::kLeave, blocks[1]->GetId()));
  EXPECT_EQ(blocks[1]->GetHighlight(), 0);
  // An eliminated own entry (state -4) shows only the rank and its score.
  host.standings.entries[0].state = -4;
  host.standings.entries[0].outFlag = 1;
  panel->OnEvent(MakeEvent(panel->GetId(), FE_RANKING_SORTED));
  EXPECT_FALSE(Bar()->GetDivider()->IsVisible());
  EXPECT_TRUE(Bar()->GetRankDigits()->IsVisible());
  // A stale block id after the rebuild does nothing.
  EXPECT_EQ(view->OnEvent(MakeEvent(view->GetId(), MatchListBlock::kLeftDown, staleId)), 1);
}

}  // namespace

namespace {

// Scrolling moves the rows and, sideways, the header with them; a list that
// shrinks keeps its position inside the new range, so that no blank page is
// left in view.
TEST_F(UserListTest, ScrollingMovesTheColumnsAndAShrunkListStaysInRange) {
  for (int s = 0; s < 10; ++s) host.spectators[static_cast<size_t>(s)] = Player(20 + s, "s", 0, 4, true);
  Make();
  UserListBar* bar = panel->FindUserListBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(bar->GetHorizontalBar(), nullptr);
  ASSERT_NE(bar->GetVerticalBar(), nullptr);
  // What the first row shows on the screen, from 40 to 200 pixels in.
  auto firstRow = [&](int shift) {
    for (int i = 0; i < 3; ++i) e.Step();
    const auto& px = e.paint->PresentedBuffer();
    std::vector<uint32_t> out;
    const int y0 = static_cast<int>(List()->GetTop()) + 6, x0 = static_cast<int>(bar->GetLeft()) + 40 - shift;
    for (int y = y0; y < y0 + 14; ++y)
      for (int x = x0; x < x0 + 160; ++x) out.push_back(px[static_cast<size_t>(y) * 800 + static_cast<size_t>(x)]);
    return out;
  };
  const std::vector<uint32_t> before = firstRow(0);
  // Six columns of 498 pixels in a bar of 248: two steps right.
  for (int i = 0; i < 2; ++i) bar->OnEvent(MakeEvent(bar->GetId(), EV_SCROLL_RIGHT));
  EXPECT_EQ(bar->GetHorizontalBar()->GetPosition(), 20);
  EXPECT_DOUBLE_EQ(List()->GetLeft(), bar->GetLeft() - 20);
  EXPECT_DOUBLE_EQ(bar->GetHeader()->GetLeft(), bar->GetLeft() - 20);
  EXPECT_TRUE(firstRow(20) == before) << "the row's texts moved 20 pixels left";
  EXPECT_FALSE(firstRow(0) == before);

  // Twelve rows: down to the last page.
  PanelScrollBar* v = bar->GetVerticalBar();
  for (int i = 0; i < 20; ++i) bar->OnEvent(MakeEvent(bar->GetId(), EV_SCROLL_DOWN));
  ASSERT_GT(v->GetPosition(), 0);
  EXPECT_EQ(v->GetPosition(), v->GetMaxPosition());
  // The spectators leave: seven rows remain, and the last page of those shows.
  for (auto& s : host.spectators) std::memset(&s, 0, sizeof s);
  panel->OnEvent(MakeEvent(panel->GetId(), FE_REBUILD_USER_LIST));
  EXPECT_EQ(v->GetPosition(), v->GetMaxPosition());
  const double headerBottom = bar->GetTop() + bar->GetHeader()->GetHeight();
  EXPECT_DOUBLE_EQ(List()->GetTop(), headerBottom - v->GetMaxPosition());
  EXPECT_GE(List()->GetBottom(), v->GetBottom() - 1);
  // The sideways position stays where it was: the width did not change.
  EXPECT_EQ(bar->GetHorizontalBar()->GetPosition(), 20);
  EXPECT_DOUBLE_EQ(List()->GetLeft(), bar->GetLeft() - 20);
}

}  // namespace
