// The real program through the rig: it reaches the table from the hall's
// command line, a chat line typed into the input bar reaches the server and
// comes back to the chat pane, a notification pushed by the server reaches
// the side panel, and a match room shows its sign-up screen.
#include <gtest/gtest.h>

#include "frame/game_frame_view.h"
#include "game/game_app.h"
#include "game/mj_game.h"
#include "panels/input_bar.h"
#include "panels/sub_system.h"
#include "engine/widgets/button.h"
#include "engine/widgets/rich_text_edit.h"
#include "engine/widgets/rich_text_view.h"
#include "panels/chat_box.h"
#include "tests/game/rig_table_setups.h"
#include "tests/support/app_rig.h"
#include "tools/tableserver/ts_bodies.h"

namespace {

using apprig::AppRig;
using apprig::RigOptions;

// Two players at the table: the own one at chair 0 and "南风" at chair 1.
using rigtable::TwoPlayers;

TEST(AppRig, TheProgramReachesTheTable) {
  AppRig rig(TwoPlayers());
  ASSERT_NO_FATAL_FAILURE(rig.Start());

  // The start-up in the order of the program: the version, the window's
  // announcement, the start data, the enter request.
  std::vector<tsv::Request> requests = rig.Requests();
  ASSERT_GE(requests.size(), 2u);
  EXPECT_EQ(requests[0].id, 201001);
  EXPECT_EQ(requests[1].id, 200110);
  bool announced = false;
  for (const auto& p : rig.Hall().Posts())
    announced |= p.message == 0x9105 && p.wParam == rig.App().GetMainWindow() && p.lParam == rig.Script().tableNumber;
  EXPECT_TRUE(announced);
  EXPECT_EQ(rig.Hall().StartDataSent(), 1u);

  // The records are the hall's, and the views are the program's own.
  EXPECT_EQ(rig.App().GetUserId(), rig.Script().userId);
  EXPECT_EQ(rig.App().GetChairNo(), 0);
  EXPECT_EQ(apprig::Utf8(rig.App().GetSeatDisplayName(1)), "南风");
  EXPECT_TRUE(rig.App().IsSilverRoom());
  EXPECT_EQ(rig.Find("GameFrame"), rig.Frame());
  EXPECT_EQ(rig.Find("MainGame"), rig.Table());
  EXPECT_EQ(rig.Find("SubSystem"), rig.Side());
  EXPECT_EQ(rig.Width(), 1366);
  EXPECT_EQ(rig.Height(), 768);

  rig.Frames(5);
  ASSERT_TRUE(rig.Screenshot("rig_table_1366x768.png"));
  // The table view's middle is the green felt, the side panel stands on
  // its right.
  IntRect table;
  rig.Table()->GetRect(table);
  ASSERT_FALSE(table.IsEmpty());
  const uint32_t felt = rig.Pixel((table.left + table.right) / 2, (table.top + table.bottom) / 2);
  EXPECT_GT(apprig::Green(felt), apprig::Red(felt) + 20) << std::hex << felt;
  EXPECT_GT(apprig::Green(felt), apprig::Blue(felt) + 20) << std::hex << felt;
  IntRect side;
  rig.Side()->GetRect(side);
  EXPECT_GE(side.left, table.right - 1);
  EXPECT_TRUE(rig.Server().Problems().empty());
  EXPECT_FALSE(rig.Ended());
}

TEST(AppRig, AChatLineTypedIntoTheInputBarReachesTheServerAndComesBack) {
  AppRig rig(TwoPlayers());
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  SystemInputBar* bar = rig.InputBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(bar->GetEditor(), nullptr);

  rig.ClickOn(bar->GetEditor());
  rig.Type("你好, table 3");
  EXPECT_EQ(bar->GetInputLength(), 11) << "characters in the editor";
  rig.Key(SDLK_RETURN);
  ASSERT_TRUE(rig.WaitForRequest(201211)) << rig.Log();

  // The request names the sender and carries the line in GBK at 48.
  const tsv::Request chat = *rig.LastRequest(201211);
  EXPECT_EQ(chat.body.size(), 128u);
  EXPECT_EQ(apprig::WordAt(chat.body, 0), rig.Script().userId);
  EXPECT_EQ(apprig::TextAt(chat.body, 48), apprig::Gbk("你好, table 3"));
  EXPECT_EQ(bar->GetInputLength(), 0) << "the editor is emptied";

  // The server brings the line back to the table; the chat pane shows it
  // under the own nickname.
  ASSERT_TRUE(rig.WaitUntil([&] { return rig.ChatText().find("你好, table 3") != std::string::npos; }))
      << rig.ChatText();
  EXPECT_NE(rig.ChatText().find("东风说: 你好, table 3"), std::string::npos) << rig.ChatText();
}

TEST(AppRig, APushedNotificationReachesTheSidePanel) {
  AppRig rig(TwoPlayers());
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  tsv::Head from;
  from.userId = 1002;
  from.roomId = rig.Script().roomId;
  from.table = rig.Script().tableNumber;
  from.chair = 1;
  ASSERT_TRUE(rig.Deliver(201210, tsv::ChatBody(from, "machine", apprig::Gbk("南风的话"))));
  EXPECT_NE(rig.ChatText().find("南风说: 南风的话"), std::string::npos) << rig.ChatText();
  EXPECT_NE(rig.Log().find("SubSystem event 80000058"), std::string::npos) << rig.Log();
}

}  // namespace

namespace {

TEST(AppRig, AMatchRoomShowsTheSignUpAndASignUpEntersAgain) {
  RigOptions o;
  o.room = apprig::RoomKind::kMatch;
  AppRig rig(o);
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  EXPECT_TRUE(rig.App().IsMatchMode());
  EXPECT_EQ(rig.Requests(200110).size(), 0u) << "a match room enters with its own request";
  ASSERT_EQ(rig.Requests(201220).size(), 1u);
  bool announced = false;
  for (const auto& p : rig.Hall().Posts()) announced |= p.message == 0x9118 && p.lParam == rig.Script().userId;
  EXPECT_TRUE(announced) << "the match window's announcement";
  rig.Frames(20);
  ASSERT_TRUE(rig.Screenshot("rig_match_signup_1366x768.png"));
  Button* signUp = rig.Frame()->GetSignUpButton();
  ASSERT_NE(signUp, nullptr);
  ASSERT_TRUE(signUp->IsVisible()) << "the sign-up screen";
  rig.ClickOn(signUp);
  ASSERT_TRUE(rig.WaitForRequest(201231)) << rig.Log();
  // The server accepts with 211203: the sign-up screen goes and the
  // client enters the match room again, now signed up.
  EXPECT_TRUE(rig.WaitForRequest(201220, 2)) << rig.Log();
  EXPECT_FALSE(signUp->IsVisible());
  rig.Frames(20);
  ASSERT_TRUE(rig.Screenshot("rig_match_signed_up_1366x768.png"));
}

}  // namespace

namespace {

TEST(AppRig, TheWheelTurnsTheChatPaneThatHasTheFocus) {
  AppRig rig(TwoPlayers());
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  for (int i = 0; i < 40; ++i) rig.App().AppendChatLine(apprig::Gbk("第" + std::to_string(i) + "行\r\n"));
  rig.Frames(5);
  RichTextView* pane = rig.ChatBox()->GetPane();
  ASSERT_NE(pane, nullptr);
  const int bottom = pane->GetScrollY();
  ASSERT_GT(bottom, 0) << "the newest lines are shown";
  // The wheel turns the view that has the focus: a click gives it.
  const IntRect shown = pane->GetTextRect();
  const int x = (shown.left + shown.right) / 2, y = (shown.top + shown.bottom) / 2;
  rig.Click(x, y);
  rig.Wheel(x, y, 1);
  EXPECT_LT(pane->GetScrollY(), bottom) << "a notch up shows older lines";
  const int older = pane->GetScrollY();
  rig.Wheel(x, y, -1);
  EXPECT_GT(pane->GetScrollY(), older) << "a notch down shows newer lines again";
}

}  // namespace
