// Headless screens of the side panel from the generated skin, in an
// ordinary and in a match room, kept as PNG files under the build folder's
// screens/, with pixel probes at the places the layout computes.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "frame/frame_events.h"
#include "panels/advert_bar.h"
#include "panels/chat_box.h"
#include "panels/input_bar.h"
#include "panels/match_list.h"
#include "panels/sub_system.h"
#include "panels/user_list.h"
#include "platform/image_codec.h"
#include "tests/panels/panel_screen_support.h"
#include "tests/panels/side_panel_fake.h"

namespace {

using paneltest::G;
using paneltest::Player;

class SidePanelScreenTest : public paneltest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    SetSidePanelHost(&host);
    plat::SetClock(&e.clock);
    e.scene->SetIntVar(kVarTabRow, 25);
    e.scene->SetIntVar(kVarScoreHeader, 22);
    e.scene->SetIntVar(kVarScoreRow, 26);
    e.scene->SetIntVar(kVarHScroll, 12);
    e.scene->SetIntVar(kVarOwnColour, 0x008000);
    e.scene->SetIntVar(kVarNameColour, 0x800000);
    e.scene->SetIntVar(kVarTextColour, 0x000000);
    host.seats[0] = Player(1, G("我自己"), 0, 4);
    host.seats[1] = Player(2, G("东风"), 1, 4);
    host.seats[2] = Player(3, G("南风<3>"), 2, 4);
    host.spectators[0] = Player(9, G("看热闹"), 0, 4, true);
    host.siteName = G("测试站");
    host.groupName = G("麻将一区");
  }
  void TearDown() override {
    SetSidePanelHost(nullptr);
    plat::SetClock(nullptr);
  }
  void Build() {
    panel = e.Add(new SubSystem());
    host.panel = panel;
    panel->SetRect(kRect);
    panel->Show();
    panel->OnEnterTable();
  }

  static constexpr IntRect kRect{518, 0, 800, 600};
  paneltest::FakeSidePanelHost host;
  SubSystem* panel = nullptr;
};

TEST_F(SidePanelScreenTest, OrdinaryRoom) {
  Build();
  PLAYER_RECORD looker = host.spectators[0];
  panel->OnLookerEnter(looker);
  panel->OnPlayerEnter(host.seats[2]);
  Save("side_panel_ordinary.png");
  EXPECT_TRUE(watch->Complete());
  UserListBar* list = panel->FindUserListBar();
  SystemInputBar* input = panel->FindInputBar();
  ChatBox* chat = panel->FindChatBox();
  ASSERT_TRUE(list && input && chat);
  // The input bar fills the bottom 70 pixels; its face is the bar picture.
  EXPECT_EQ(input->GetBottom(), 600);
  EXPECT_NE(Pixel(kRect.left + 4, 600 - 4), kBackdrop);
  // The user list's header starts below the advert bar's room.
  const int advert = 25 + 22 + 12 + 4 * 26 + 1;
  EXPECT_EQ(static_cast<int>(list->GetTop()), advert);
  EXPECT_NE(Pixel(kRect.left + 60, advert + 11), kBackdrop);
  // The chat box lies between the user list and the input bar.
  EXPECT_EQ(static_cast<int>(chat->GetBottom()), 600 - 70);
  EXPECT_NE(Pixel(kRect.left + 140, chat->GetTop() + 4), kBackdrop);
}

TEST_F(SidePanelScreenTest, MatchRoom) {
  host.matchMode = true;
  host.matchTitle = G("周末麻将大赛");
  for (int i = 0; i < 6; ++i) {
    MatchScoreEntry m;
    m.userId = i + 1;
    m.score = 900 - 50 * i;
    m.rank = i + 1;
    m.nickname = G("选手") + std::to_string(i + 1);
    host.standings.entries.push_back(m);
  }
  host.standings.qualifyingZone = true;
  host.standings.qualifyingCount = 3;
  host.standings.remaining = 6;
  Build();
  panel->OnEvent(MakeEvent(panel->GetId(), FE_RANKING_SORTED));
  panel->OnEvent(MakeEvent(panel->GetId(), FE_SIDE_MATCH_BEGINS));
  for (int i = 0; i < 25; ++i) e.Step(100);
  Save("side_panel_match.png");
  EXPECT_TRUE(watch->Complete());
  SystemMatchListBar* bar = panel->FindMatchListBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(panel->FindUserListBar(), nullptr);
  EXPECT_EQ(static_cast<int>(bar->GetTop()), 0);
  // The match bar's dark face beside the avatar, and the clock ran.
  EXPECT_NE(Pixel(kRect.left + 250, 100), kBackdrop);
  EXPECT_GE(bar->GetElapsed(), 2);
  EXPECT_NE(bar->GetClockText().find(G("比赛进行")), std::string::npos);
}

}  // namespace

namespace {

// The score tab draws the rounds the application records, newest first, each
// time it is refreshed; after a re-layout of the panel (the window resized)
// the table shows at once, without the mouse passing over it.
TEST_F(SidePanelScreenTest, TheScoreTableShowsEachRoundAndSurvivesARelayout) {
  Build();
  AdvertBar* advert = panel->FindAdvertBar();
  ASSERT_NE(advert, nullptr);
  ASSERT_NE(advert->GetTableCanvas(), nullptr);
  EXPECT_EQ(advert->Table().columns, 2);
  host.AddScoreRound({30, -10, -20, 0});
  host.AddScoreRound({-5, 15, -10, 0});
  advert->OnEvent(MakeEvent(advert->GetId(), FE_ADVERT_REFRESH));
  ASSERT_EQ(advert->Table().columns, 3);
  ASSERT_EQ(advert->Table().header.size(), 4u);
  EXPECT_EQ(advert->Table().header[2].text, G("第2局"));
  EXPECT_EQ(advert->Table().header[3].text, G("第1局"));
  EXPECT_EQ(advert->Table().body[1].text, "25");  // chair 0's total
  EXPECT_EQ(advert->Table().body[2].text, "-5");  // its newest round

  // The table's background under the name column, below its header.
  const auto tableShown = [&] {
    const double x = advert->GetBarRect().left + 60, y = advert->GetBarRect().top + 25 + 22 + 2;
    return Near(Pixel(x, y), 0xF0F0F0u);
  };
  Save("side_panel_scores.png");
  EXPECT_TRUE(tableShown());
  panel->SetRect({550, 0, 800, 600});
  Save("side_panel_scores_relayout.png");
  EXPECT_TRUE(tableShown());
}

}  // namespace
