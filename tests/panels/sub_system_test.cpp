// The side panel: its bars and their layout in ordinary, random-seat and
// match rooms, the routing of every event it takes, sending chat (limits,
// flood gap over the tick wrap, the game's hook), every notice line against
// its text, the departure of a spectator (211020), and what it frees.
#include "panels/sub_system.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/widgets/button.h"
#include "engine/widgets/popup_menu.h"
#include "engine/widgets/rich_text_edit.h"
#include "frame/frame_events.h"
#include "net/server_notify_sink.h"
#include "panels/chat_box.h"
#include "panels/input_bar.h"
#include "panels/match_list.h"
#include "panels/panel_popup_menu.h"
#include "panels/user_list.h"
#include "tests/panels/panel_test_support.h"
#include "tests/panels/side_panel_fake.h"

namespace {

using paneltest::Engine;
using paneltest::FakeSidePanelHost;
using paneltest::G;
using paneltest::Player;

using paneltest::SideFixture;

// ---------------------------------------------------------------- layout

struct LayoutCase {
  // Becomes the last part of the generated test name, so it must be unique within the suite and
  // hold only letters, digits or underscores.
  const char* name;
  // A room of fewer than four chairs still gets an advert bar sized for four, while the user list
  // shrinks with it: three chairs give 20 + 12 + 4 * 26 = 136 pixels where four give 162.
  int chairs;
  // Random seats cut the user list to two rows, 20 + 12 + 2 * 26 = 84, whatever the chair count. A
  // match room replaces the list with the match bar.
  bool randomSeats, match;
  int height;
  int userListHeight;  // -1: no user list
  int chatHeight;      // below 1: hidden
};

// SideFixture is already a test fixture, so the parameter comes in through WithParamInterface
// rather than through a second fixture base class.
class SideLayout : public SideFixture, public ::testing::WithParamInterface<LayoutCase> {};

// Checks the vertical stack from top to bottom. An ordinary room has the advert bar, user list,
// chat box and input bar; a match room has the match bar, chat box and input bar. The chat box
// takes what the others leave, so its height is the figure that changes when any other bar does.
TEST_P(SideLayout, StacksTheBarsInThePanel) {
  const LayoutCase& c = GetParam();
  // The room's settings must be in the host before Make, because the bars and their heights are
  // settled while the panel is built.
  host.chairs = c.chairs;
  host.randomSeats = c.randomSeats;
  host.matchMode = c.match;
  Make({550, 0, 800, c.height});
  // Tab row 25, score header 22, scroll bar 12, score rows of 26 and one closing pixel: with four
  // chairs or fewer this is 25 + 22 + 12 + 104 + 1 = 164.
  const int input = 70, advert = 25 + 22 + 12 + std::max(c.chairs, 4) * 26 + 1;
  EXPECT_EQ(panel->GetAdvertBarHeight(), advert);
  // Checked for hidden boxes too: the panel reports the computed height even when it is negative,
  // as in the tiny case with -97.
  EXPECT_EQ(panel->GetChatBoxHeight(), c.chatHeight);

  SystemInputBar* input_bar = panel->FindInputBar();
  ASSERT_NE(input_bar, nullptr);
  EXPECT_EQ(input_bar->GetWidth(), 251);
  EXPECT_EQ(input_bar->GetHeight(), input);
  // GetY is the centre of an object, not its top. In a panel 600 high the input bar's centre is
  // 565, which puts its bottom edge at 600.
  EXPECT_EQ(input_bar->GetY(), c.height - input / 2);

  UserListBar* list = panel->FindUserListBar();
  SystemMatchListBar* match = panel->FindMatchListBar();
  if (c.match) {
    EXPECT_EQ(list, nullptr);
    // The canvas belongs to the ordinary room's advert bar and user list, so a match room has
    // none.
    EXPECT_EQ(panel->GetSystemBarCanvas(), nullptr);
    ASSERT_NE(match, nullptr);
    // The match bar is 300 high and starts at the top of the panel, so its centre is at 150. The
    // match case's chat height, 600 - 300 - 70 = 230, rests on the same figure.
    EXPECT_EQ(match->GetY(), 150);
    EXPECT_EQ(match->GetWidth(), 250);
  } else {
    EXPECT_EQ(match, nullptr);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(panel->GetUserListBarHeight(), c.userListHeight);
    EXPECT_EQ(list->GetHeight(), c.userListHeight);
    EXPECT_EQ(list->GetWidth(), 248);
    // The list hangs directly below the advert bar: for four chairs the centre is 164 + 162 / 2 =
    // 245.
    EXPECT_EQ(list->GetY(), advert + c.userListHeight / 2);
    ASSERT_NE(panel->GetSystemBarCanvas(), nullptr);
    // One canvas spans both upper bars and is two pixels taller than their sum: 162 + 164 + 2 =
    // 328 for four chairs.
    EXPECT_EQ(panel->GetSystemBarCanvas()->GetHeight(), c.userListHeight + advert + 2);
  }
  ChatBox* box = panel->FindChatBox();
  ASSERT_NE(box, nullptr);
  // A height below 1 leaves no room for a chat box. The box still exists then, so callers of
  // FindChatBox get an object, but it is hidden and its own height is not checked.
  if (c.chatHeight >= 1) {
    EXPECT_TRUE(box->IsVisible());
    EXPECT_EQ(box->GetHeight(), c.chatHeight);
    // Its bottom edge touches the input bar.
    EXPECT_EQ(static_cast<int>(box->GetY()), c.height - input - c.chatHeight / 2);
  } else {
    EXPECT_FALSE(box->IsVisible());
  }
}

// The expected chat heights come to 203, 229, 281, 230 and -97. The last one comes from a panel
// only 300 high, whose other bars already need 164 + 162 + 70 + 1 = 397 pixels. The sums are
// written out so that a changed bar height can be traced to its term.
INSTANTIATE_TEST_SUITE_P(
    Rooms, SideLayout,
    ::testing::Values(LayoutCase{"four", 4, false, false, 600, 20 + 12 + 5 * 26, 600 - 164 - 162 - 70 - 1},
                      LayoutCase{"three", 3, false, false, 600, 20 + 12 + 4 * 26, 600 - 164 - 136 - 70 - 1},
                      LayoutCase{"random", 4, true, false, 600, 20 + 12 + 2 * 26, 600 - 164 - 84 - 70 - 1},
                      LayoutCase{"match", 4, false, true, 600, -1, 600 - 300 - 70},
                      LayoutCase{"tiny", 4, false, false, 300, 162, 300 - 164 - 162 - 70 - 1}),
    [](const ::testing::TestParamInfo<LayoutCase>& i) { return std::string(i.param.name); });

// Five buttons exist only when the host allows the bank; the fifth, at index 4, is the safe-box
// button. Its centre is 20 + 40 * 4 = 180 from the bar's left.
TEST_F(SideFixture, OperateButtonsLineUpAndTheSafeBoxNeedsTheBank) {
  Make();
  SystemInputBar* bar = panel->FindInputBar();
  ASSERT_NE(bar, nullptr);
  for (int i = 0; i < 5; ++i) {
    GameObject* b = bar->GetOperateButton(i);
    ASSERT_NE(b, nullptr) << i;
    // Widths 30: centres at 20 + 40 i from the bar's left, tops 6 below its top.
    EXPECT_EQ(b->GetX() - bar->GetLeft(), 20 + 40 * i) << i;
    EXPECT_EQ(b->GetTop() - bar->GetTop(), 6) << i;
  }
  EXPECT_NE(e.scene->FindObjectByName(kSafeBoxButtonName), nullptr);
  EXPECT_NE(e.scene->FindObjectByName(kEmoticonButtonName), nullptr);
  EXPECT_NE(bar->GetQuickSetMenu(), nullptr);
  // The count and order matter beyond this test: the quick-chat menu sends a phrase picked from
  // this list, and another test takes the one at index 3.
  ASSERT_EQ(bar->GetPhrases().size(), 10u);
  EXPECT_EQ(bar->GetPhrases()[0], G("快点吧，我等到花儿也谢了!"));
  EXPECT_EQ(bar->GetPhrases()[9], G("下次再玩，我要走了。"));
}

// The safe-box button comes last, so leaving it out shifts none of the other four. The bank
// setting has to be off before Make, or the bar is built with the button and its menu.
TEST_F(SideFixture, WithoutTheBankFourButtonsAndNoQuickSetMenu) {
  host.canUseBank = false;
  Make();
  SystemInputBar* bar = panel->FindInputBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_NE(bar->GetOperateButton(3), nullptr);
  EXPECT_EQ(bar->GetOperateButton(4), nullptr);
  EXPECT_EQ(bar->GetQuickSetMenu(), nullptr);
  EXPECT_EQ(e.scene->FindObjectByName(kSafeBoxButtonName), nullptr);
}

// The panel is built before the hall's start data: on entering, the
// safe-box button and its menu follow what the room record says by then.
TEST_F(SideFixture, TheSafeBoxButtonFollowsTheRoomOnEntering) {
  // Off while the bar is built and on before entering, so that the button can only come from
  // OnEnterTable.
  host.canUseBank = false;
  Make();
  SystemInputBar* bar = panel->FindInputBar();
  ASSERT_NE(bar, nullptr);
  host.canUseBank = true;
  panel->OnEnterTable();
  GameObject* button = bar->GetOperateButton(4);
  ASSERT_NE(button, nullptr);
  // The bar's slot and the scene's lookup by name must give the same object; a second button of
  // that name would make the lookup ambiguous.
  EXPECT_EQ(button, e.scene->FindObjectByName(kSafeBoxButtonName));
  EXPECT_TRUE(button->IsVisible());
  EXPECT_EQ(button->GetX() - bar->GetLeft(), 20 + 40 * 4);
  ASSERT_NE(bar->GetQuickSetMenu(), nullptr);
  panel->OnEvent(MakeEvent(panel->GetId(), SP_SAFE_BOX));
  EXPECT_TRUE(bar->GetQuickSetMenu()->IsVisible());
  // Entering again changes nothing; a room without the safe box takes the
  // button away, and the menu closes.
  panel->OnEnterTable();
  // The pointer is compared, not just the slot's presence, so a button rebuilt on each entry would
  // fail here. The empty slot 5 shows that none was added twice.
  EXPECT_EQ(bar->GetOperateButton(4), button);
  EXPECT_EQ(bar->GetOperateButton(5), nullptr);
  host.canUseBank = false;
  panel->OnEnterTable();
  // Taking the button away empties its slot and hides it but does not destroy it, which is why the
  // pointer kept above can still be asked whether it is visible. The menu likewise stays, closed.
  EXPECT_EQ(bar->GetOperateButton(4), nullptr);
  EXPECT_FALSE(button->IsVisible());
  EXPECT_FALSE(bar->GetQuickSetMenu()->IsVisible());
  host.canUseBank = true;
  panel->OnEnterTable();
  // When the bank returns, the hidden button goes back into its slot instead of being built anew.
  EXPECT_EQ(bar->GetOperateButton(4), button);
  EXPECT_TRUE(button->IsVisible());
}

// The bar holds at most 20 operate buttons. Five are there after Make, so of the 20 offered here
// 15 fit and the last five are refused.
TEST_F(SideFixture, ATwentyFirstOperateButtonIsRefused) {
  Make();
  SystemInputBar* bar = panel->FindInputBar();
  int accepted = 0;
  // AddOperateButton answers 1 for a button taken and 0 for one refused, so the sum counts the
  // accepted ones.
  for (int i = 0; i < 20; ++i) accepted += bar->AddOperateButton(e.Add(new SceneObject()));
  EXPECT_EQ(accepted, 15);
}

// ---------------------------------------------------------------- routing

class RoutingPanel : public SubSystem {
 public:
  // The overrides below replace the real operations and only write their name here, with one value
  // from the argument. What is tested is thus the choice made in OnEvent, without bars, lines or
  // host calls getting in the way.
  std::vector<std::string> heard;
  void ClearChat() override { heard.push_back("ClearChat"); }
  void ToggleEmoticonPicker() override { heard.push_back("ToggleEmoticonPicker"); }
  void SaveScreenshot() override { heard.push_back("SaveScreenshot"); }
  void OpenComplaintPage() override { heard.push_back("OpenComplaintPage"); }
  void ToggleQuickSetMenu() override { heard.push_back("ToggleQuickSetMenu"); }
  void OnPlayerEnter(const PLAYER_RECORD& r) override { heard.push_back("OnPlayerEnter:" + std::to_string(r.userId)); }
  void OnLookerEnter(const PLAYER_RECORD& r) override { heard.push_back("OnLookerEnter:" + std::to_string(r.userId)); }
  void OnPlayerLeave(const PLAYER_RECORD& r) override { heard.push_back("OnPlayerLeave:" + std::to_string(r.userId)); }
  void OnLookerLeave(const PLAYER_RECORD& r) override { heard.push_back("OnLookerLeave:" + std::to_string(r.userId)); }
  void OnRandomTable() override { heard.push_back("OnRandomTable"); }
  void OnTableChanged() override { heard.push_back("OnTableChanged"); }
  void OnMatchStartHook() override { heard.push_back("OnMatchStartHook"); }
  void OnSeatNamesHook() override { heard.push_back("OnSeatNamesHook"); }
  // Each notice names the word of its body that the test set to tell it.
  void Heard(const char* name, int32_t word) { heard.push_back(std::string(name) + ":" + std::to_string(word)); }
  void OnSilverNotice(const SilverNotice& n) override { Heard("OnSilverNotice", n.amount); }
  void OnPrizeNotice(const PrizeNotice& n) override { Heard("OnPrizeNotice", n.amount); }
  void OnPlayerChat(const PlayerChatNotice& n) override { Heard("OnPlayerChat", n.senderId); }
  void OnChatMessage(const ChatMessageNotice& n) override { Heard("OnChatMessage", n.type); }
  void OnAmuletSkill(const AmuletSkillNotice& n) override { Heard("OnAmuletSkill", n.points.at(0)); }
  void OnLotteryInfo(const LotteryNotice& n) override { Heard("OnLotteryInfo", n.roundsPerDraw); }
  void OnLotteryInfo2(const LotteryNotice& n) override { Heard("OnLotteryInfo2", n.roundsPerDraw); }
  void OnLotteryResult(const LotteryNotice& n) override { Heard("OnLotteryResult", n.drawsPerDay); }
  void OnLotteryBroadcast(const LotteryBroadcastNotice& n) override { Heard("OnLotteryBroadcast", n.kind); }
  void OnServerText(const ServerTextNotice& n) override { heard.push_back("OnServerText:" + n.text); }
  void OnTaskAwardFailed(const TaskAwardNotice& n) override { Heard("OnTaskAwardFailed", n.status); }
  void AppendChatLine(const std::string& m) override { heard.push_back("AppendChatLine:" + m); }
  void SendChat(const std::string& t) override { heard.push_back("SendChat:" + t); }
  // The position is left out of the record; the last argument tells the buttons apart, 0 for a
  // left pick and 1 for a right pick.
  void InsertEmoticon(const std::string& code, const IntPoint*, int right) override {
    heard.push_back("InsertEmoticon:" + code + "," + std::to_string(right));
  }
};

// A table of event numbers against the operation each must reach, then the same record events
// without their record. A new event taken by the panel needs a row here and, if it has its own
// operation, an override in RoutingPanel.
TEST_F(SideFixture, EveryEventGoesToItsOperation) {
  auto* p = new RoutingPanel();
  Make({550, 0, 800, 600}, p);
  PLAYER_RECORD record = Player(9, "x", 2);
  // One record serves all four people events; the user id 9 in the expected text shows that the
  // record itself arrived.
  const intptr_t rec = reinterpret_cast<intptr_t>(&record);
  // The notices come decoded by the sink.
  const SilverNotice silver{.amount = 103};
  const PrizeNotice prize{.amount = 108};
  const LotteryNotice state{.roundsPerDraw = 103, .prizeText = "", .text = ""},
      update{.roundsPerDraw = 102, .prizeText = "", .text = ""}, result{.drawsPerDay = 107, .prizeText = "", .text = ""};
  const PlayerChatNotice chat{.senderId = 100, .text = ""};
  const ChatMessageNotice line{.type = 102, .text = ""};
  const AmuletSkillNotice amulet{.userIds = {}, .points = {109}};
  const LotteryBroadcastNotice broadcast{.kind = 104, .sender = "", .message = ""};
  const ServerTextNotice error{.text = "notice"};
  const TaskAwardNotice award{.text = "", .status = 108};
  // Gives the address of a notice as an event parameter. The notices are named variables because
  // the address must stay valid until the loop has sent it; a temporary would be gone by then.
  const auto at = [](const auto& r) { return reinterpret_cast<intptr_t>(&r); };
  const intptr_t silverAt = at(silver), prizeAt = at(prize);
  // The text events that borrow their text can share this array. The submit event cannot: the
  // panel frees what it is given, so its row gets a block of its own from NewEventBlock, with
  // sizeof counting the terminating zero.
  static const char kText[] = "hello";
  const intptr_t text = reinterpret_cast<intptr_t>(kText);
  struct Row {
    int32_t id;
    intptr_t p1, p2;
    const char* expected;
  };
  // Some pairs are not what the names suggest: a changed player record goes to OnLookerLeave,
  // which sorts out spectators itself, and the table data event goes to OnRandomTable. The submit
  // row's block is used up when it is sent, so that row can be sent only once.
  const Row rows[] = {
      {SP_CLEAR_CHAT, 0, 0, "ClearChat"},
      {SP_EMOTICONS, 0, 0, "ToggleEmoticonPicker"},
      {SP_SCREENSHOT, 0, 0, "SaveScreenshot"},
      {SP_COMPLAINT, 0, 0, "OpenComplaintPage"},
      {SP_SAFE_BOX, 0, 0, "ToggleQuickSetMenu"},
      {PlayerSeatedRelay::kId, rec, 0, "OnPlayerEnter:9"},
      {LookerEnteredRelay::kId, rec, 0, "OnLookerEnter:9"},
      {PlayerLeftRelay::kId, rec, 0, "OnPlayerLeave:9"},
      {PlayerUpdatedRelay::kId, rec, 0, "OnLookerLeave:9"},
      {FE_TABLE_DATA, 0, 0, "OnRandomTable"},
      {FE_TABLE_CHANGE, 0, 0, "OnTableChanged"},
      {SilverChangeRelay::kId, silverAt, 0, "OnSilverNotice:103"},
      {FE_MATCH_START_DATA, 0, 0, "OnMatchStartHook"},
      {PlayerChatRelay::kId, at(chat), 0, "OnPlayerChat:100"},
      {ChatMessageRelay::kId, at(line), 0, "OnChatMessage:102"},
      {AmuletSkillRelay::kId, at(amulet), 0, "OnAmuletSkill:109"},
      {SeatNamesRelay::kId, 0, 0, "OnSeatNamesHook"},
      {LotteryStateRelay::kId, reinterpret_cast<intptr_t>(&state), 0, "OnLotteryInfo:103"},
      {LotteryUpdateRelay::kId, reinterpret_cast<intptr_t>(&update), 0, "OnLotteryInfo2:102"},
      {LotteryResultRelay::kId, reinterpret_cast<intptr_t>(&result), 0, "OnLotteryResult:107"},
      {LotteryBroadcastRelay::kId, at(broadcast), 0, "OnLotteryBroadcast:104"},
      {ServerErrorTextRelay::kId, at(error), 0, "OnServerText:notice"},
      {TaskAwardRelay::kId, at(award), 0, "OnTaskAwardFailed:108"},
      {SideNoticeText::kId, text, 0, "AppendChatLine:hello"},
      {EmoticonLeftPick::kId, text, 0, "InsertEmoticon:hello,0"},
      {EmoticonRightPick::kId, text, 0, "InsertEmoticon:hello,1"},
      {SP_SUBMIT, NewEventBlock(kText, sizeof kText), 0, "SendChat:hello"},
      {QuickPhrasePick::kId, text, 0, "SendChat:hello"},
      {WealthChangeRelay::kId, prizeAt, 0, "OnPrizeNotice:108"},
  };
  for (const Row& r : rows) {
    p->heard.clear();
    EXPECT_EQ(p->OnEvent(MakeEvent(p->GetId(), r.id, r.p1, r.p2)), 1) << r.id;
    // Exactly one entry rules out an event that falls through into a second operation. It must be
    // an ASSERT, since the next line reads the first entry.
    ASSERT_EQ(p->heard.size(), 1u) << r.id;
    EXPECT_EQ(p->heard[0], r.expected) << r.id;
  }
  // A notice event without its record does nothing.
  for (const Row& r : rows) {
    // Skips the rows that have no parameter in the first place and those that carry a text instead
    // of a record.
    if (r.p1 == 0 || r.id == SP_SUBMIT || r.id == SideNoticeText::kId || r.id == EmoticonLeftPick::kId ||
        r.id == EmoticonRightPick::kId || r.id == QuickPhrasePick::kId)
      continue;
    p->heard.clear();
    p->OnEvent(MakeEvent(p->GetId(), r.id));
    EXPECT_TRUE(p->heard.empty()) << r.id;
  }
  // The avatar's details request goes to the server.
  p->OnEvent(MakeEvent(p->GetId(), SP_PLAYER_DETAILS, 77));
  // The details request has no override in RoutingPanel, so it runs the real path and shows up
  // among the host's calls, with the user id from the first parameter.
  EXPECT_EQ(host.calls.back(), "RequestPlayerDetails:77");
  // An event outside the table does nothing and still answers 1.
  p->heard.clear();
  EXPECT_EQ(p->OnEvent(MakeEvent(p->GetId(), 80000099)), 1);
  EXPECT_TRUE(p->heard.empty());
}

// Event texts follow two ownership rules: some are handed over and freed by the panel, others stay
// the sender's. Mixing them up gives a leak or a double free, neither of which an ordinary EXPECT
// would notice.
TEST_F(SideFixture, OwnedTextsAreFreedAlsoWithoutTheirBar) {
  Make();
  // 80000060: a new char[] copy; there is no advert bar here.
  char* address = new char[16];
  std::strcpy(address, "http://x");
  panel->OnEvent(AdvertTextRelay::Make(panel->GetId(), address));
  // 80000076: an event block; under the sanitizers a leak or double free fails.
  const std::string typed = "typed";
  // The length passed includes the terminating zero, because the panel reads the block as a C
  // string.
  panel->OnEvent(MakeEvent(panel->GetId(), SP_SUBMIT, NewEventBlock(typed.c_str(), typed.size() + 1)));
  ASSERT_EQ(host.sentChat.size(), 1u);
  EXPECT_EQ(host.sentChat[0], "typed");
  // 80000072 and 80000057 are borrowed: the sender frees them after the call.
  char* notice = new char[32];
  std::strcpy(notice, "notice <b>line</b>");
  panel->OnEvent(MakeEvent(panel->GetId(), SideNoticeText::kId, reinterpret_cast<intptr_t>(notice)));
  delete[] notice;
  // Read after the sender's buffer is gone, so the pane must have taken its own copy during the
  // event. Only the word before the tag is looked for, which keeps the check independent of how
  // the tag is drawn.
  EXPECT_NE(PaneText().find("notice"), std::string::npos);
}

// Follows the commands through the real panel and bar to the host, unlike the routing test, which
// stops at the panel's operations.
TEST_F(SideFixture, CommandsReachTheirTargets) {
  Make();
  panel->OnEvent(MakeEvent(panel->GetId(), SP_COMPLAINT));
  EXPECT_EQ(host.calls.back(), "AskHallOpenUrl:http://service.test/advice.aspx?gameid=30,1");
  panel->OnEvent(MakeEvent(panel->GetId(), SP_SCREENSHOT));
  EXPECT_EQ(host.calls.back(), "SaveScreenshot");
  // The safe-box button opens, then closes the quick-set menu.
  SystemInputBar* bar = panel->FindInputBar();
  auto* safe = dynamic_cast<Button*>(e.scene->FindObjectByName(kSafeBoxButtonName));
  ASSERT_NE(safe, nullptr);
  panel->OnEvent(MakeEvent(panel->GetId(), SP_SAFE_BOX));
  EXPECT_TRUE(bar->GetQuickSetMenu()->IsVisible());
  // The button's checked state must follow the menu's visibility in both directions, as the pair
  // of events here shows.
  EXPECT_TRUE(safe->IsChecked());
  panel->OnEvent(MakeEvent(panel->GetId(), SP_SAFE_BOX));
  EXPECT_FALSE(bar->GetQuickSetMenu()->IsVisible());
  EXPECT_FALSE(safe->IsChecked());
  // Picking the second amount sends it and closes the menu.
  panel->OnEvent(MakeEvent(panel->GetId(), SP_SAFE_BOX));
  // The parameter is an index into the amounts, not an amount: index 1 stands for 200. A pick also
  // becomes the selected amount, which outlives the closed menu.
  bar->OnEvent(MakeEvent(bar->GetId(), SystemInputBar::kQuickAmount, 1));
  EXPECT_EQ(host.calls.back(), "QuickSetSilver:200");
  EXPECT_FALSE(bar->GetQuickSetMenu()->IsVisible());
  EXPECT_EQ(bar->GetSelectedAmount(), 1);
  // The quick-chat button opens its menu; a phrase is sent and closes it.
  panel->OnEvent(MakeEvent(panel->GetId(), SP_QUICK_CHAT_BUTTON));
  ASSERT_NE(bar->GetQuickChatMenu(), nullptr);
  EXPECT_TRUE(bar->GetQuickChatMenu()->IsVisible());
  // The phrase is a borrowed pointer into the bar's own list and comes with the menu it was picked
  // from. The panel sends the phrase like typed chat, so the flood gap would apply; this is the
  // first line sent here.
  panel->OnEvent(QuickPhrasePick::Make(panel->GetId(), bar->GetPhrases()[3].c_str(), bar->GetQuickChatMenu()));
  EXPECT_FALSE(bar->GetQuickChatMenu()->IsVisible());
  ASSERT_EQ(host.sentChat.size(), 1u);
  EXPECT_EQ(host.sentChat[0], G("晕，打错牌啦!"));
}

// The bank is switched off after the bar was built, so the menu exists and its amounts are greyed
// out; with the bank off from the start there is no menu at all.
TEST_F(SideFixture, WithoutTheBankTheAmountsAreDisabled) {
  Make();
  SystemInputBar* bar = panel->FindInputBar();
  host.canUseBank = false;
  // Loading comes first and applying second, since applying brings the loaded amounts and the bank
  // setting into the menu's items.
  bar->LoadFixDeposit();
  bar->ApplyFixDeposit();
  PanelPopupMenu* menu = bar->GetQuickSetMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->GetItem(0)->GetLabel(), G("100 两"));
  EXPECT_FALSE(menu->GetItem(0)->IsInputEnabled());
  EXPECT_EQ(menu->GetItem(0)->GetBold(), 1);
  // The amounts are items 0 to 5, as index 6 is out of range for an amount pick. The items after
  // them are not amounts and stay usable without the bank.
  EXPECT_TRUE(menu->GetItem(6)->IsInputEnabled());
  EXPECT_TRUE(menu->GetItem(7)->IsInputEnabled());
}

// ---------------------------------------------------------------- sending chat

TEST_F(SideFixture, ChatLimitsAndTheFloodGapOverTheTickWrap) {
  // Runs one clock through the whole test, so each step depends on the advances before it. The gap
  // between two sent lines is 2000 ms, and tick differences must be taken in unsigned 32-bit
  // arithmetic for it to hold over the wrap.
  Make();
  e.clock.Advance(3000);  // 1096 ms before the 32-bit wrap
  // A non-member's line is cut to 60 bytes, never inside a character.
  const std::string wide = G("中") + std::string(59, 'a') + "tail";
  // The line is 1 + 2 + 59 + 4 = 66 bytes. The two-byte character sits at the front, so the cut at
  // 60 falls between single bytes and the full 60 remain.
  panel->SendChat(std::string(1, 'x') + wide);
  ASSERT_EQ(host.sentChat.size(), 1u);
  EXPECT_EQ(host.sentChat[0].size(), 60u);
  // 1999 ms later, across the 32-bit wrap, nothing is sent.
  e.clock.Advance(1999);
  // The refused line must not restart the gap: one millisecond later 2000 ms have passed since the
  // first line, and the third goes out. Were the refused attempt counted, the third would be
  // dropped too.
  panel->SendChat("second");
  EXPECT_EQ(host.sentChat.size(), 1u);
  e.clock.Advance(1);
  panel->SendChat("third");
  ASSERT_EQ(host.sentChat.size(), 2u);
  // The first line went out 1096 ms before the wrap and this one 2000 ms later, so the stored tick
  // is 2000 - 1096 = 904.
  EXPECT_LT(panel->GetLastChatTick(), 0x1000u);  // the tick count wrapped
  // A member's 300-byte line is cut to 250; a line of spaces is sent.
  host.seats[0].flags |= 1;
  e.clock.Advance(2000);
  panel->SendChat(std::string(300, 'm'));
  EXPECT_EQ(host.sentChat.back().size(), 250u);
  e.clock.Advance(2000);
  panel->SendChat("   ");
  EXPECT_EQ(host.sentChat.back(), "   ");
  // An empty line is not sent.
  e.clock.Advance(2000);
  // The gap has already passed at this point, so the emptiness of the line is the one reason left
  // for not sending it.
  const size_t before = host.sentChat.size();
  panel->SendChat("");
  EXPECT_EQ(host.sentChat.size(), before);
}

TEST_F(SideFixture, ACharacterCutAtTheLimitIsDroppedWhole) {
  Make();
  // 59 single bytes and a two-byte character: the character would end at 61.
  panel->SendChat(std::string(59, 'a') + G("中"));
  ASSERT_EQ(host.sentChat.size(), 1u);
  EXPECT_EQ(host.sentChat[0], std::string(59, 'a'));
}

TEST_F(SideFixture, AdministratorsHaveNoGapAndTheGameMayTakeALine) {
  // Bit 12 of the player's own flags marks an administrator; bit 0, used in other tests, marks a
  // member.
  host.seats[0].flags |= 1u << 12;
  Make();
  // The clock does not move between these two lines, so for anyone else the second would fall
  // within the gap.
  panel->SendChat("a");
  panel->SendChat("b");
  EXPECT_EQ(host.sentChat.size(), 2u);
  // From here the host claims the line for the game. The panel must ask it before sending, and a
  // claimed line does not reach the server.
  host.takeChat = 1;
  panel->SendChat("/cmd");
  EXPECT_EQ(host.sentChat.size(), 2u);
  EXPECT_EQ(host.calls.back(), "HandleChatCommand:/cmd");
}

// SendChat gets its text as an argument but clears the editor only when the line went out, so a
// player who typed too soon does not lose the text and can send it again.
TEST_F(SideFixture, TheEditorKeepsADroppedLine) {
  Make();
  SystemInputBar* bar = panel->FindInputBar();
  // Starts the flood gap, so that the next line is the one refused.
  panel->SendChat("first");
  bar->InsertText("kept");
  panel->SendChat("kept");
  EXPECT_EQ(host.sentChat.size(), 1u);
  EXPECT_NE(bar->GetInputLength(), 0);
  e.clock.Advance(2000);
  panel->SendChat("kept");
  EXPECT_EQ(bar->GetInputLength(), 0);
}

// Standalone there is no server to send the line back, so the panel writes it into the pane
// itself. The second line follows without a clock advance, so the flood gap does not hold here
// either.
TEST_F(SideFixture, StandaloneShowsTheOwnLineAtOnce) {
  host.standalone = true;
  Make();
  panel->SendChat("hi");
  panel->SendChat("again");
  EXPECT_EQ(host.sentChat.size(), 2u);
  const std::string pane = PaneText();
  // The pane's text is searched with plain UTF-8 literals, whereas the lines kept by the host are
  // compared in the converted form that G gives.
  EXPECT_NE(pane.find("我说: hi"), std::string::npos) << pane;
  EXPECT_NE(pane.find("我说: again"), std::string::npos) << pane;
}

// The editor's content decides: a left pick is sent at once when the editor is empty and added to
// the text otherwise, so that a half-typed line is neither sent nor lost.
TEST_F(SideFixture, AnEmoticonIsSentOrInserted) {
  Make();
  SystemInputBar* bar = panel->FindInputBar();
  panel->InsertEmoticon("#12", nullptr, 0);
  ASSERT_EQ(host.sentChat.size(), 1u);
  EXPECT_EQ(host.sentChat[0], "#12");
  bar->InsertText("text");
  panel->InsertEmoticon("#13", nullptr, 0);
  EXPECT_EQ(host.sentChat.size(), 1u);
  EXPECT_EQ(bar->GetEditor()->GetText(), "text#13");
}

// ---------------------------------------------------------------- notice lines

std::vector<uint8_t> Body(size_t n, std::initializer_list<std::pair<size_t, int32_t>> ints,
                          std::initializer_list<std::pair<size_t, std::string>> texts = {}) {
  // Builds a raw message body: n zero bytes, then 4-byte integers in the machine's byte order and
  // texts without a terminator, each at its offset. The zero filling ends the texts, so n should
  // leave at least one byte after each, and offset plus length must stay within n. For example,
  // "busy" at 16 in a 32-byte body fills bytes 16 to 19.
  std::vector<uint8_t> b(n, 0);
  for (const auto& [at, v] : ints) std::memcpy(b.data() + at, &v, 4);
  for (const auto& [at, t] : texts) std::memcpy(b.data() + at, t.data(), t.size());
  return b;
}

// Checks the lines for people coming and going, including escaping: the angle brackets of a name
// get a # before them, so that they are not read as tags. Table numbers are stored from 0 and
// shown from 1, hence table 4 reads as 5.
TEST_F(SideFixture, PeopleLines) {
  Make();
  host.seats[2] = Player(3, G("张<三>"), 2, 4);
  // A remark the player has set for someone is shown in square brackets after the nickname.
  plat::SetFieldText(host.seats[2].remark, sizeof host.seats[2].remark, G("备注"));
  panel->OnPlayerEnter(host.seats[2]);
  EXPECT_EQ(host.lines.back(), G(" <c=255>张#<三#>[备注]进入第5桌 \r\n"));
  host.spectators[0] = Player(5, G("看客"), 1, 4, true);
  panel->OnLookerEnter(host.spectators[0]);
  EXPECT_EQ(host.lines.back(), G(" <c=2906200>看客进入旁观 \r\n"));
  // The argument is the host's own seat record, which leaving empties. The line must therefore be
  // composed before the seat is cleared, or the name in it would be blank.
  panel->OnPlayerLeave(host.seats[2]);
  EXPECT_EQ(host.lines.back(), G(" <c=255>张#<三#>[备注]离开第5桌 \r\n"));
  EXPECT_EQ(host.seats[2].userId, 0) << "the application empties the seat record";
  panel->OnRandomTable();
  EXPECT_EQ(host.lines.back(), G(" <c=255>您已经被随机分配到第5桌\r\n"));
  panel->OnTableChanged();
  EXPECT_EQ(host.lines.back(), G(" <c=255>您已经被换到第5桌\r\n"));
  panel->OnEnterTable();
  EXPECT_EQ(host.lines.back(), G(" 欢迎来到 <s=180,c=10715996,e=b>site\r\n<> 您的位置：group 第5桌\r\n"));
  // The notice download starts after the welcome line is written, as the last call that entering
  // makes.
  EXPECT_EQ(host.calls.back(), "StartNoticeDownload");
}

// With random seats the table must not be given away, so the lines for entering, leaving and the
// welcome all drop the table number, and the assignment line announces the start of the game
// instead.
TEST_F(SideFixture, ARandomSeatRoomNamesNoTable) {
  host.randomSeats = true;
  Make();
  panel->OnPlayerEnter(host.seats[1]);
  EXPECT_EQ(host.lines.back(), G(" <c=255>对家进入 \r\n"));
  panel->OnPlayerLeave(host.seats[1]);
  EXPECT_EQ(host.lines.back(), G(" <c=255>对家离开 \r\n"));
  panel->OnRandomTable();
  EXPECT_EQ(host.lines.back(), G(" <c=255>随机分桌成功，游戏开始\r\n"));
  EXPECT_EQ(panel->WelcomeLine(), G(" 欢迎来到 <s=180,c=10715996,e=b>site\r\n<> 您的位置：group\r\n"));
}

// The event behind OnLookerLeave arrives for any changed player record, so the panel has to check
// that the player sits in a spectator slot before it announces a departure.
TEST_F(SideFixture, ASpectatorLeavesOnlyFromASpectatorSlot) {
  Make();
  host.spectators[3] = Player(8, G("旁人"), 0, 4, true);
  UserList* list = panel->FindUserListBar()->GetList();
  // The slot was filled directly, without an event, so the list has to be rebuilt by hand before
  // its rows can be counted.
  panel->FindUserListBar()->RebuildRows();
  // Rows with user id 0 are blank fillers and are left out. The count is three: two seated players
  // and the spectator.
  const size_t rowsBefore = std::count_if(list->Rows().begin(), list->Rows().end(),
                                          [](const UserListRow& r) { return r.record.userId != 0; });
  EXPECT_EQ(rowsBefore, 3u);
  // A seated player's changed record: no line, nothing removed.
  const size_t linesBefore = host.lines.size();
  panel->OnLookerLeave(host.seats[1]);
  EXPECT_EQ(host.lines.size(), linesBefore);
  // The spectator: the line, the slot emptied, the list rebuilt.
  const PLAYER_RECORD copy = host.spectators[3];
  // The copy lies outside the host's array, so the panel must find the slot by the record's
  // contents and not by its address. The copy also keeps its name once the slot is emptied.
  panel->OnLookerLeave(copy);
  EXPECT_EQ(host.lines.back(), G(" <c=2906200>旁人退出旁观 \r\n"));
  EXPECT_EQ(host.spectators[3].userId, 0);
  const size_t rowsAfter = std::count_if(list->Rows().begin(), list->Rows().end(),
                                         [](const UserListRow& r) { return r.record.userId != 0; });
  EXPECT_EQ(rowsAfter, 2u);
}

struct NoticeCase {
  const char* name;
  int32_t event;
  // The bytes as the server sends them. In a silver record the user id is at 0, the kind at 8, the
  // amount at 12, the silver held at 16 and the base silver at 20.
  std::vector<uint8_t> body;
  // An empty list means that the event must write nothing, which the comparison checks as strictly
  // as a wrong text.
  std::vector<std::string> lines;  // UTF-8
};

class SideNotices : public SideFixture, public ::testing::WithParamInterface<NoticeCase> {};

// Decodes each body with the same layout descriptions the program has and hands the panel the
// resulting record, so a case fails for a wrong offset as well as for a wrong wording.
TEST_P(SideNotices, WriteTheirLines) {
  Make();
  host.seats[1].flags |= 1;  // a member
  const NoticeCase& c = GetParam();
  const size_t before = host.lines.size();
  // The parameter is const and the wealth case has to lengthen the body, so the test works on a
  // copy.
  std::vector<uint8_t> body = c.body;
  intptr_t p1 = reinterpret_cast<intptr_t>(body.data()), p2 = static_cast<intptr_t>(body.size());
  // The records reach the panel as the sink decoded them.
  table_layout::SilverChange silver;
  table_layout::WealthUpdate wealth;
  LotteryNotice lottery;
  LotteryBroadcastNotice broadcast;
  ServerTextNotice error;
  TaskAwardNotice award;
  auto lend = [&](const auto& description, auto& record) {
    ASSERT_TRUE(description.Read(body, record));
    p1 = reinterpret_cast<intptr_t>(&record);
    p2 = 0;
  };
  if (c.event == LotteryStateRelay::kId) lend(notify_layout::kLotteryState, lottery);
  // The state and update bodies hold the same counters in a different order: remaining rounds are
  // at 4 in the first and at 12 in the second. Both number cases expect the same line, which
  // catches a mix-up of the two layouts.
  if (c.event == LotteryUpdateRelay::kId) lend(notify_layout::kLotteryUpdate, lottery);
  if (c.event == LotteryResultRelay::kId) lend(notify_layout::kLotteryResult, lottery);
  if (c.event == LotteryBroadcastRelay::kId) lend(notify_layout::kLotteryBroadcast, broadcast);
  if (c.event == ServerErrorTextRelay::kId) lend(notify_layout::kServerText, error);
  if (c.event == TaskAwardRelay::kId) lend(notify_layout::kTaskAward, award);
  if (c.event == SilverChangeRelay::kId) {
    ASSERT_TRUE(table_layout::Read(body.data(), body.size(), silver));
    p1 = reinterpret_cast<intptr_t>(&silver);
    p2 = 0;
  } else if (c.event == WealthChangeRelay::kId) {
    // The cases write out only the first 44 bytes of a wealth record; where the layout is longer,
    // resize adds zeros. The user id is at 0, the destination at 4, the currency at 8, the game at
    // 12, the new balance at 24, the amount at 32 and the flags at 40.
    body.resize(table_layout::kWealthUpdate.size);
    ASSERT_TRUE(table_layout::kWealthUpdate.Read(body, wealth));
    p1 = reinterpret_cast<intptr_t>(&wealth);
    p2 = 0;
  }
  panel->OnEvent(MakeEvent(panel->GetId(), c.event, p1, p2));
  // Building the panel may already have written lines, so only those added by this event are
  // compared.
  std::vector<std::string> got(host.lines.begin() + static_cast<long>(before), host.lines.end());
  std::vector<std::string> want;
  for (const std::string& l : c.lines) want.push_back(G(l.c_str()));
  EXPECT_EQ(got, want);
}

const std::string kNick = "对家";

// The cases cover the choices within each notice. User 1 is the player, addressed directly, and
// user 2 is named. Game 30 is the current one, so 31 gives the wording for other games. Currency
// 0, 1 and 2 have their own units, while 7 falls back to the general line. Unknown silver kinds,
// broadcast kinds other than 1 and a task status of 1 write nothing.
INSTANTIATE_TEST_SUITE_P(
    Bodies, SideNotices,
    ::testing::Values(
        NoticeCase{"take", SilverChangeRelay::kId, Body(24, {{0, 2}, {8, 1}, {12, 500}, {16, 900}}),
                   {" <z=qz系统通知> <c=255>对家<>从保险箱中取出<c=255>500<>两银子, 现有<c=255>900<>两银子 \r\n"}},
        NoticeCase{"store", SilverChangeRelay::kId, Body(24, {{0, 2}, {8, 2}, {12, 5}, {16, 9}}),
                   {" <z=qz系统通知> <c=255>对家<>存入<c=255>5<>两银子到保险箱, 现有<c=255>9<>两银子 \r\n"}},
        NoticeCase{"allowance", SilverChangeRelay::kId, Body(24, {{0, 2}, {8, 3}, {12, 7}}),
                   {" <z=qz系统通知> <c=255>对家<>领取了低保到游戏, 共<c=255>7<>两银子 \r\n"}},
        NoticeCase{"own reward and base", SilverChangeRelay::kId, Body(24, {{0, 1}, {8, 4}, {12, 3}, {16, 4}, {20, 50}}),
                   {" <z=qz系统通知> 您领取了<c=255>3<>两银子奖励到游戏, 现有<c=255>4<>两银子 \r\n",
                    " <z=qz系统通知> 当前基础银为<c=255>50<>两 \r\n"}},
        NoticeCase{"other reward", SilverChangeRelay::kId, Body(24, {{0, 2}, {8, 4}, {12, 3}, {16, 4}}),
                   {" <z=qz系统通知> <c=255>对家<>领取了<c=255>3<>两银子奖励到游戏, 现有<c=255>4<>两银子 \r\n"}},
        NoticeCase{"unknown kind", SilverChangeRelay::kId, Body(24, {{8, 9}}), {}},
        NoticeCase{"prize silver in game", WealthChangeRelay::kId,
                   Body(44, {{0, 1}, {4, 2}, {8, 0}, {12, 30}, {24, 900}, {32, 100}, {40, 1}}),
                   {" <z=qz系统通知> 您充值成功 得到了<c=255>100<>两银子, 现有<c=255>900<>两银子 \r\n"}},
        NoticeCase{"prize other player", WealthChangeRelay::kId,
                   Body(44, {{0, 2}, {4, 2}, {8, 1}, {12, 30}, {24, 9}, {32, 1}, {40, 2}}),
                   {" <z=qz系统通知> 玩家【对家】充值活动奖励成功 得到了<c=255>1<>积分, 现有<c=255>9<>积分 \r\n"}},
        NoticeCase{"prize other game", WealthChangeRelay::kId, Body(44, {{4, 2}, {8, 2}, {12, 31}, {24, 9}, {32, 1}}),
                   {" <z=qz系统通知> 您在其他游戏得到了<c=255>1<>通宝, 现有<c=255>9<>通宝 \r\n"}},
        NoticeCase{"prize safe box", WealthChangeRelay::kId, Body(44, {{4, 0}, {8, 0}, {32, 5}}),
                   {" <z=qz系统通知> 您得到了银子<c=255>5<>两, 请到保险箱领取 \r\n"}},
        NoticeCase{"prize backup box", WealthChangeRelay::kId, Body(44, {{4, 1}, {8, 1}, {32, 5}}),
                   {" <z=qz系统通知> 您得到了积分<c=255>5<>, 请到后备箱领取 \r\n"}},
        NoticeCase{"prize other currency", WealthChangeRelay::kId, Body(44, {{8, 7}}), {" <z=qz系统通知> 充值成功 \r\n"}},
        NoticeCase{"lottery text", LotteryStateRelay::kId, Body(64, {}, {{40, "server text"}}), {"server text"}},
        NoticeCase{"lottery numbers", LotteryStateRelay::kId, Body(40, {{0, 9}, {4, 1}, {8, 2}, {12, 3}, {16, 4}, {20, 5}}),
                   {"myID=1, ntfID=9, \r\n剩余：1, 已玩：2, 3局一抽, 最大：4, 已用：5\r\n"}},
        NoticeCase{"lottery2 numbers", LotteryUpdateRelay::kId, Body(24, {{0, 9}, {4, 4}, {8, 3}, {12, 1}, {16, 2}, {20, 5}}),
                   {"myID=1, ntfID=9, \r\n剩余：1, 已玩：2, 3局一抽, 最大：4, 已用：5\r\n"}},
        NoticeCase{"lottery miss", LotteryResultRelay::kId, Body(64, {{4, 0}, {8, 0}}, {{32, "none"}}),
                   {" <z=qz系统通知> none\r\n"}},
        NoticeCase{"lottery code", LotteryResultRelay::kId,
                   Body(64, {{4, 1}, {8, 5}, {12, 1}, {16, 5}, {20, 2}, {24, 3}, {28, 4}}, {{32, "cup"}, {48, "C7"}}),
                   {"抽中cup, 代号C7\r\n剩余：1, 已玩：2, 3局一抽, 最大：4, 已用：5\r\n"}},
        NoticeCase{"lottery value", LotteryResultRelay::kId,
                   Body(64, {{4, 1}, {8, 5}, {12, 1}, {16, 5}, {20, 2}, {24, 3}, {28, 4}}, {{32, "silver"}}),
                   {"抽中silver5\r\n剩余：1, 已玩：2, 3局一抽, 最大：4, 已用：5\r\n"}},
        NoticeCase{"broadcast", LotteryBroadcastRelay::kId, Body(80, {{16, 1}}, {{20, "hall"}, {52, "<win>"}}),
                   {" <z=qz系统通知> 收到广播[抽奖]\r\n来自:hall, 信息:#<win#>\r\n"}},
        NoticeCase{"broadcast other kind", LotteryBroadcastRelay::kId, Body(80, {{16, 2}}), {}},
        NoticeCase{"server text", ServerErrorTextRelay::kId, Body(32, {}, {{16, "busy"}}), {" <z=qz系统通知> busy\r\n"}},
        NoticeCase{"task failed", TaskAwardRelay::kId, Body(36, {{32, 0}}, {{8, "late"}}),
                   {" <z=qz系统通知> 任务领奖失败：<c=255>late<>\r\n"}},
        NoticeCase{"task ok", TaskAwardRelay::kId, Body(36, {{32, 1}}, {{8, "late"}}), {}}),
    [](const ::testing::TestParamInfo<NoticeCase>& i) {
      std::string n = i.param.name;
      // Test names may hold only letters, digits and underscores, so "own reward and base" becomes
      // own_reward_and_base.
      for (char& ch : n)
        if (ch == ' ') ch = '_';
      return n;
    });

TEST_F(SideFixture, ChatLinesOfOtherPlayersAndTheServer) {
  Make();
  host.seats[1].flags |= 1;
  // Each body reaches the panel as the record the sink decodes from it.
  auto send = [&](auto def, const auto& layout, std::vector<uint8_t> body) {
    // The record type is taken from the relay's own parameter type with pointer and const removed,
    // so a relay paired with the wrong layout fails to compile or to read.
    std::remove_cv_t<std::remove_pointer_t<typename decltype(def)::Param1Type>> record;
    ASSERT_TRUE(layout.Read(body, record));
    // The record is local to this call and is only lent: the panel has to take what it needs
    // before OnEvent returns.
    panel->OnEvent(decltype(def)::Make(panel->GetId(), &record));
  };
  // Sender 2 is seated, so the line gets that player's name in front. The text starts at offset 48
  // here, but at 36 in a chat message.
  send(PlayerChatRelay{}, notify_layout::kPlayerChat, Body(64, {{0, 2}}, {{48, "hello"}}));
  send(ChatMessageRelay{}, notify_layout::kChatMessage, Body(64, {{0, 1}, {8, 8}}, {{36, "mine\n"}}));
  // No nickname: dropped.
  send(ChatMessageRelay{}, notify_layout::kChatMessage, Body(64, {{0, 99}, {8, 8}}, {{36, "ghost\n"}}));
  // Type 2 is the server's own text and is shown without a name, so the missing sender does not
  // matter, unlike for type 8 above.
  send(ChatMessageRelay{}, notify_layout::kChatMessage, Body(64, {{8, 2}}, {{36, "system text\n"}}));
  const std::string pane = PaneText();
  EXPECT_NE(pane.find("对家说: hello"), std::string::npos) << pane;
  EXPECT_NE(pane.find("我说: mine"), std::string::npos) << pane;
  EXPECT_EQ(pane.find("ghost"), std::string::npos) << pane;
  EXPECT_NE(pane.find("system text"), std::string::npos) << pane;
  // The amulet line of a member who got points back.
  send(AmuletSkillRelay{}, notify_layout::kAmuletSkill, Body(68, {{0, 1}, {4, 1}, {8, 2}, {36, 0}, {40, 12}}));
  EXPECT_NE(PaneText().find("对家发动会员积分护身符技能，补回12分"), std::string::npos) << PaneText();
}

TEST_F(SideFixture, AnotherPlayersNicknameHoldingMarkupIsShownAsText) {
  Make();
  // The name imitates a colour tag and a picture tag. Put into the line unescaped, both would be
  // taken as markup and be missing from the pane's text, and the search below would fail.
  host.seats[2] = Player(3, G("<c=255>张<z=tiles>"), 2, 4);
  const ChatMessageNotice line{.senderId = 3, .type = kChatUserLine, .text = "hello\n"};
  panel->OnEvent(ChatMessageRelay::Make(panel->GetId(), &line));
  const std::string pane = PaneText();
  // The name's tags are characters of the line, not a colour or a picture.
  EXPECT_NE(pane.find("<c=255>张<z=tiles>说: hello"), std::string::npos) << pane;
}

}  // namespace
