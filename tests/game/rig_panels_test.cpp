// The side panel of the real program through the rig: the advert page and
// the score tab, the emoticon picker's picks, the safe-box button, the
// quick-set keypad and the transfer boards, the user list's scrolling, the
// base-silver line and the server's own texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <list>
#include <string>
#include <vector>

#include "engine/widgets/button.h"
#include "engine/widgets/inline_object.h"
#include "engine/widgets/rich_text_edit.h"
#include "frame/game_frame_view.h"
#include "frame/splitter_bar.h"
#include "frame/system_message_box.h"
#include "frame/web_view.h"
#include "game/auto_refill_panel.h"
#include "game/deposit_option_bar.h"
#include "game/game_app.h"
#include "game/game_side_panel.h"
#include "game/mj_game.h"
#include "game/result_board.h"
#include "panels/advert_bar.h"
#include "panels/chat_box.h"
#include "panels/emoticon_picker.h"
#include "panels/input_bar.h"
#include "panels/keypad_board.h"
#include "engine/widgets/image_font.h"
#include "panels/match_list.h"
#include "panels/side_panel_host.h"
#include "panels/panel_popup_menu.h"
#include "panels/panel_widgets.h"
#include "panels/safe_box_dlg.h"
#include "panels/panel_scroll_bar.h"
#include "panels/sub_system.h"
#include "panels/user_list.h"
#include "platform/ini.h"
#include "platform/message_queue.h"
#include "platform/window_registry.h"
#include "engine/core/object_module.h"
#include "tests/game/rig_table_setups.h"
#include "tests/support/app_rig.h"
#include "tools/tableserver/ts_bodies.h"
#include "tools/tableserver/ts_bytes.h"
#include "tools/tableserver/ts_game_bodies.h"

namespace {

using apprig::AppRig;
using apprig::RigOptions;

// The own player "东风" at chair 0 with 5000 taels and "南风" at chair 1.
using rigtable::AnswerTheSafeBox;
using rigtable::ShownKeypad;
using rigtable::TwoPlayers;
using rigtable::Words;

tsv::Bytes WithText(tsv::Bytes body, size_t at, const std::string& gbk) {
  body.replace(at, gbk.size(), gbk);
  return body;
}

// The addresses the advert bar's page was asked to open (whether or not the
// white list let them through).
std::vector<std::string> AdvertPages(AdvertBar* bar) {
  std::vector<std::string> out;
  auto* view = bar && bar->GetWebView() ? dynamic_cast<plat::NullWebView*>(bar->GetWebView()->GetBackend()) : nullptr;
  if (!view) return out;
  for (const auto& n : view->Navigations()) out.push_back(n.url);
  for (const auto& n : view->Cancelled()) out.push_back(n.url);
  return out;
}

TEST(RigPanels, EnteringTheTableOpensTheAdvertPage) {
  AppRig rig(TwoPlayers());
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  auto* advert = rig.FindAs<AdvertBar>("AdvertBar");
  ASSERT_NE(advert, nullptr);
  EXPECT_EQ(AdvertPages(advert), std::vector<std::string>{rig.App().GetAdvertUrl()});
}


// The newest visible platform message board of the program.
SystemMessageBox* TopBoard(AppRig& rig) {
  SystemMessageBox* top = nullptr;
  for (int32_t id = 1; id < 200000; ++id)
    if (auto* b = dynamic_cast<SystemMessageBox*>(rig.Objects()->FindById(id)); b && b->IsVisible()) top = b;
  return top;
}

// Opens the overview through the quick-set menu's last entry.
SafeBoxDlg* OpenTheSafeBox(AppRig& rig) {
  rig.ClickOn(kSafeBoxButtonName);
  PanelPopupMenu* menu = rig.InputBar()->GetQuickSetMenu();
  if (!menu || !menu->IsVisible() || !menu->GetItem(7)) return nullptr;
  rig.ClickOn(menu->GetItem(7));
  auto* box = rig.FindAs<SafeBoxDlg>("SafeBoxDlg");
  return rig.StepUntil([&] { return box && box->IsVisible(); }) ? box : nullptr;
}

// Types an amount into a transfer board and presses its OK.
void Transfer(AppRig& rig, TransferBoard* board, const std::string& amount) {
  ASSERT_NE(board, nullptr);
  ASSERT_TRUE(board->IsVisible());
  board->Field()->Clear();
  rig.ClickOn(board->Field()->GetLineBox());
  rig.Type(amount);
  ASSERT_EQ(board->Field()->GetText(), amount);
  rig.ClickOn(board->GetOkButton());
}

// A deposit and a take-out each offer their amount in their board's
// drop-down once, however often the same amount is moved.
TEST(RigPanels, TheTransferBoardsOfferEachNewAmountOnce) {
  AppRig rig(TwoPlayers());
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  AnswerTheSafeBox(rig);
  for (int i = 0; i < 2; ++i) {
    SafeBoxDlg* box = OpenTheSafeBox(rig);
    ASSERT_NE(box, nullptr) << rig.Log();
    rig.ClickOn(box->SaveButton());
    ASSERT_NO_FATAL_FAILURE(Transfer(rig, box->SaveBoard(), "300"));
    SystemMessageBox* confirm = TopBoard(rig);
    ASSERT_NE(confirm, nullptr) << rig.Log();
    rig.ClickOn(confirm->GetOkButton());
    ASSERT_TRUE(rig.WaitForRequest(200042, i + 1)) << rig.Log();
    SystemMessageBox* done = TopBoard(rig);
    ASSERT_NE(done, nullptr);
    rig.ClickOn(done->GetOkButton());  // closes the overview too
    EXPECT_TRUE(rig.StepUntil([&] { return !box->IsVisible(); }));
    EXPECT_EQ(box->SaveBoard()->Field()->GetEntries(), std::list<std::string>{"300"});
  }

  SafeBoxDlg* box = OpenTheSafeBox(rig);
  ASSERT_NE(box, nullptr);
  rig.ClickOn(box->TakeButton());
  ASSERT_NO_FATAL_FAILURE(Transfer(rig, box->TakeBoard(), "200"));
  ASSERT_TRUE(rig.WaitForRequest(200043)) << rig.Log();
  auto* keypad = rig.FindAs<NumKeyPadDlg>("NumKeyPadDlg");
  ASSERT_TRUE(rig.StepUntil([&] {
    keypad = rig.FindAs<NumKeyPadDlg>("NumKeyPadDlg");
    return keypad && keypad->IsVisible();
  }));
  EXPECT_EQ(keypad->Entry().Mode(), 0);
  ASSERT_TRUE(rig.Screenshot("rig_safe_box_keypad_1366x768.png"));
  // The window resized meanwhile: the open overview stays in its middle;
  // the mahjong input bar leaves the keypad where it was.
  const double keypadX = keypad->GetX(), keypadY = keypad->GetY();
  plat::SendMessage(rig.App().GetMainWindow(), plat::WM_SIZE, plat::SIZE_RESTORED, plat::MakeLParam(1024, 768));
  rig.Frames(3);
  EXPECT_DOUBLE_EQ(box->GetX(), 512);
  EXPECT_DOUBLE_EQ(box->GetY(), 384);
  EXPECT_DOUBLE_EQ(keypad->GetX(), keypadX);
  EXPECT_DOUBLE_EQ(keypad->GetY(), keypadY);
  for (int d : {1, 2, 3, 4, 5, 6, 7, 8})
    for (int k = 0; k < 10; ++k)
      if (keypad->Entry().DigitOnKey(k) == d) rig.ClickOn(keypad->Key(k));
  rig.ClickOn(keypad->Key(11));
  ASSERT_TRUE(rig.WaitForRequest(200041)) << rig.Log();
  EXPECT_EQ(apprig::WordAt(rig.LastRequest(200041)->body, 20), 200);  // the amount
  EXPECT_EQ(apprig::WordAt(rig.LastRequest(200041)->body, 24), 1234 + 5678 + rigtable::kSafeBoxChallenge)
      << "the keypad's response to the challenge";
  EXPECT_EQ(box->TakeBoard()->Field()->GetEntries(), std::list<std::string>{"200"});
  EXPECT_EQ(box->SaveBoard()->Field()->GetEntries(), std::list<std::string>{"300"});
}

// The round results the server sends come into the score tab, newest first;
// after a re-layout of the window the table is drawn at once.
TEST(RigPanels, TheScoreTabShowsTheRoundsAndKeepsThemThroughARelayout) {
  AppRig rig(TwoPlayers());
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  auto* advert = rig.FindAs<AdvertBar>("AdvertBar");
  ASSERT_NE(advert, nullptr);
  ASSERT_NE(advert->GetTableCanvas(), nullptr);
  int32_t round = 0;
  for (int32_t won : {120, -40}) {
    tsv::GameRoundStart start;
    start.round = ++round;
    ASSERT_TRUE(rig.Deliver(tsv::kNoteRoundStart, tsv::RoundStartBody(start)));
    tsv::GameRoundResult result;
    result.round = round;
    result.silver[0] = won;
    result.silver[1] = -won;
    ASSERT_TRUE(rig.Deliver(tsv::kNoteRoundResult, tsv::RoundResultBody(result)));
  }
  rig.Frames(3);
  const ScoreTableLayout& t = advert->Table();
  ASSERT_EQ(t.columns, 3);
  ASSERT_GE(t.header.size(), 4u);
  EXPECT_EQ(apprig::Utf8(t.header[2].text), "第2局");
  EXPECT_EQ(apprig::Utf8(t.header[3].text), "第1局");
  ASSERT_GE(t.body.size(), 4u);
  EXPECT_EQ(t.body[1].text, "80");   // the own total
  EXPECT_EQ(t.body[2].text, "-40");  // the newest round

  // The table's background under the name column, just below its header.
  const auto shown = [&] {
    const IntRect& r = advert->GetBarRect();
    return apprig::Near(rig.Pixel(r.left + 60, r.top + 25 + 22 + 3), rig.App().GetAdvBkColor() & 0xFFFFFF, 8) ||
           apprig::Near(rig.Pixel(r.left + 60, r.top + 25 + 22 + 3),
                        ((rig.App().GetAdvBkColor() & 0xFF) << 16) | (rig.App().GetAdvBkColor() & 0xFF00) |
                            ((rig.App().GetAdvBkColor() >> 16) & 0xFF),
                        8);
  };
  ASSERT_TRUE(rig.Screenshot("rig_score_tab_1366x768.png"));
  EXPECT_TRUE(shown()) << std::hex << rig.Pixel(advert->GetBarRect().left + 60, advert->GetBarRect().top + 50);
  rig.Frame()->Layout();
  rig.Frames(3);
  EXPECT_TRUE(shown());
  // The side column closed and opened again with the splitter's arrow.
  ASSERT_NE(rig.Frame()->GetSplitter(), nullptr);
  rig.ClickOn(rig.Frame()->GetSplitter()->GetArrow());
  rig.Frames(3);
  ASSERT_FALSE(rig.Frame()->GetSplitter()->IsExpanded());
  rig.ClickOn(rig.Frame()->GetSplitter()->GetArrow());
  rig.Frames(3);
  ASSERT_TRUE(rig.Frame()->GetSplitter()->IsExpanded());
  EXPECT_TRUE(shown());
  // The window made narrower and wide again.
  for (int width : {1024, 1366}) {
    plat::SendMessage(rig.App().GetMainWindow(), plat::WM_SIZE, plat::SIZE_RESTORED, plat::MakeLParam(width, 768));
    rig.Frames(3);
    ASSERT_TRUE(rig.Screenshot("rig_score_tab_" + std::to_string(width) + ".png"));
    EXPECT_TRUE(shown()) << width;
  }
  ASSERT_TRUE(rig.Screenshot("rig_score_tab_relayout_1366x768.png"));
  EXPECT_TRUE(shown()) << std::hex << rig.Pixel(advert->GetBarRect().left + 60, advert->GetBarRect().top + 50);
}

// The emoticon button opens the chat box's picker; a left pick with an
// empty editor sends the code as a line, into a typed line it is inserted,
// and a right pick always inserts.
TEST(RigPanels, EmoticonPicksAreSentOrInserted) {
  AppRig rig(TwoPlayers());
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  rig.ClickOn(kEmoticonButtonName);
  EmoticonPicker* picker = rig.ChatBox()->GetPicker();
  ASSERT_NE(picker, nullptr);
  ASSERT_TRUE(picker->IsVisible());
  ASSERT_GE(picker->Entries().size(), 2u);
  const std::string code = picker->Entries()[1].code;
  const int x = static_cast<int>(picker->GetLeft()) + 36 + 18, y = static_cast<int>(picker->GetTop()) + 18;
  rig.Click(x, y);
  ASSERT_TRUE(rig.WaitForRequest(201211)) << rig.Log();
  EXPECT_EQ(apprig::TextAt(rig.LastRequest(201211)->body, 48), code);

  SystemInputBar* bar = rig.InputBar();
  rig.ClickOn(bar->GetEditor());
  rig.Type("hi");
  rig.ClickOn(kEmoticonButtonName);
  ASSERT_TRUE(picker->IsVisible());
  rig.Click(x, y);
  EXPECT_EQ(bar->GetEditor()->GetText(), "hi" + code);
  bar->ClearInput();
  rig.ClickOn(kEmoticonButtonName);
  rig.Click(x, y, apprig::Button::kRight);
  EXPECT_EQ(bar->GetEditor()->GetText(), code);
  EXPECT_EQ(rig.Requests(201211).size(), 1u);
}

// A silver room whose start data allow the safe box shows its button, and
// the button opens the quick-set menu.
class RigPanelScreens : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(RigPanelScreens, TheSafeBoxButtonIsThereInASilverRoom) {
  RigOptions o = TwoPlayers();
  o.width = GetParam().first;
  o.height = GetParam().second;
  AppRig rig(o);
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  ASSERT_TRUE(rig.App().CanUseBank());
  auto* button = rig.FindAs<Button>(kSafeBoxButtonName);
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->IsVisible());
  EXPECT_TRUE(rig.InputBar()->HasOperateButton(button));
  // The five operate buttons line up from 20 pixels in, 10 apart, each
  // centred on its place.
  SystemInputBar* bar = rig.InputBar();
  double cursor = 20;
  for (int i = 0; i < 5; ++i) {
    GameObject* b = bar->GetOperateButton(i);
    ASSERT_NE(b, nullptr) << i;
    EXPECT_DOUBLE_EQ(b->GetX(), bar->GetLeft() + cursor) << i;
    EXPECT_DOUBLE_EQ(b->GetTop(), bar->GetTop() + 6) << i;
    cursor = static_cast<int>(cursor + b->GetWidth() + 10);
  }
  EXPECT_EQ(bar->GetOperateButton(4), button);
  // Its picture is drawn where it stands.
  const apprig::Point at = AppRig::Centre(button);
  ASSERT_TRUE(rig.Screenshot("rig_safe_box_button_" + std::to_string(o.width) + "x" + std::to_string(o.height) + ".png"));
  ImageInfo face;
  button->FindImage(face, apprig::Gbk("qz保险箱按钮").c_str(), 0);
  ASSERT_NE(face.frame, nullptr) << "the skin's safe-box button";
  EXPECT_FALSE(apprig::Near(rig.Pixel(at.x, at.y), rig.Pixel(at.x, static_cast<int>(bar->GetBottom()) - 3), 4))
      << "the button's face differs from the bar's";
  rig.ClickOn(button);
  ASSERT_NE(rig.InputBar()->GetQuickSetMenu(), nullptr);
  EXPECT_TRUE(rig.InputBar()->GetQuickSetMenu()->IsVisible());
}

INSTANTIATE_TEST_SUITE_P(Sizes, RigPanelScreens, ::testing::Values(std::make_pair(1366, 768), std::make_pair(1024, 768)),
                         [](const ::testing::TestParamInfo<std::pair<int, int>>& i) {
                           return std::to_string(i.param.first) + "x" + std::to_string(i.param.second);
                         });

TEST(RigPanels, APointsRoomHasNoSafeBoxButton) {
  RigOptions o = TwoPlayers();
  o.room = apprig::RoomKind::kPoints;
  AppRig rig(o);
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  EXPECT_FALSE(rig.App().CanUseBank());
  auto* button = rig.FindAs<Button>(kSafeBoxButtonName);
  EXPECT_TRUE(!button || !rig.InputBar()->HasOperateButton(button));
}

// Quick-set to more silver than the player carries asks for the protection
// code's challenge and shows the keypad, although the safe box was never
// opened.
TEST(RigPanels, QuickSetShowsTheKeypadWithoutTheSafeBoxOpenedFirst) {
  AppRig rig(TwoPlayers());
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  rig.Server().Answer(200043, rigtable::Reply(Words(24, {{0, rig.Script().userId}, {4, 4242}})));
  rig.ClickOn(kSafeBoxButtonName);
  PanelPopupMenu* menu = rig.InputBar()->GetQuickSetMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(menu->IsVisible());
  // The sixth amount, 30000 taels by default: more than the 5000 carried.
  MenuItem* item = menu->GetItem(5);
  ASSERT_NE(item, nullptr);
  rig.ClickOn(item);
  ASSERT_TRUE(rig.WaitForRequest(200043)) << rig.Log();
  auto* keypad = rig.FindAs<NumKeyPadDlg>("NumKeyPadDlg");
  ASSERT_TRUE(rig.StepUntil([&] {
    keypad = rig.FindAs<NumKeyPadDlg>("NumKeyPadDlg");
    return keypad && keypad->IsVisible();
  })) << rig.Log();
  EXPECT_EQ(keypad->Entry().Challenge(), 4242);
  EXPECT_EQ(keypad->Entry().Mode(), 1);
  EXPECT_EQ(rig.FindAs<GameObject>("SafeBoxDlg"), nullptr) << "the safe box was not opened";
  // Closing it through the input bar hides it.
  rig.InputBar()->ShowKeypad(0, 0, 0);
  EXPECT_FALSE(keypad->IsVisible());
}

// The base-silver line comes only when the server names a base silver other
// than the round's.
TEST(RigPanels, TheBaseSilverLineOnlyForANewBaseSilver) {
  AppRig rig(TwoPlayers());
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  tsv::GameRoundStart start;
  start.baseSilver = 100;
  ASSERT_TRUE(rig.Deliver(tsv::kNoteRoundStart, tsv::RoundStartBody(start)));
  // 211600: user, chair, kind 2 (put into the safe box), amount, silver now, base silver.
  ASSERT_TRUE(rig.Deliver(211600, Words(24, {{0, 1002}, {4, 1}, {8, 2}, {12, 50}, {16, 2950}, {20, 100}})));
  EXPECT_NE(rig.ChatText().find("南风存入50两银子到保险箱, 现有2950两银子"), std::string::npos) << rig.ChatText();
  EXPECT_EQ(rig.ChatText().find("当前基础银"), std::string::npos) << rig.ChatText();
  ASSERT_TRUE(rig.Deliver(211600, Words(24, {{0, 1002}, {4, 1}, {8, 2}, {12, 50}, {16, 2900}, {20, 200}})));
  EXPECT_NE(rig.ChatText().find("当前基础银为200两"), std::string::npos) << rig.ChatText();
}

// The server's own texts keep their links; another player's do not.
TEST(RigPanels, TheServersTextsKeepTheirLinks) {
  AppRig rig(TwoPlayers());
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  RichTextView* pane = rig.ChatBox()->GetPane();
  ASSERT_NE(pane, nullptr);
  auto links = [&] {
    std::vector<std::string> out;
    for (const auto& [first, id] : pane->GetLinkMap())
      if (auto* link = dynamic_cast<Hyperlink*>(pane->FindObject(id))) out.push_back(link->GetUrl());
    std::sort(out.begin(), out.end());
    return out;
  };
  tsv::Head from;
  from.userId = 1002;
  from.roomId = rig.Script().roomId;
  from.table = rig.Script().tableNumber;
  from.chair = 1;
  ASSERT_TRUE(rig.Deliver(201210, tsv::ChatBody(from, "machine", "<url=http://player.example/>")));
  ASSERT_TRUE(rig.Deliver(211200, WithText(Words(128, {{8, 2}}), 36, "<url=http://notice.example/>\r\n")));
  ASSERT_TRUE(rig.Deliver(60031, WithText(Words(96, {}), 16, "<url=http://help.example/>")));
  EXPECT_EQ(links(), (std::vector<std::string>{"http://help.example/", "http://notice.example/"}));
  EXPECT_NE(rig.ChatText().find("<url=http://player.example/>"), std::string::npos) << rig.ChatText();
}

// The user list scrolls with the mouse: the wheel moves the rows, a drag of
// the horizontal thumb moves the columns on the screen; when the spectators
// leave, the shorter list keeps its end in view instead of a blank page.
TEST(RigPanels, TheUserListScrollsAndStaysInRangeWhenItShrinks) {
  RigOptions o = TwoPlayers();
  // A points room's columns: the list is less than two views wide, so that a
  // press on the track moves it by less than a view.
  o.room = apprig::RoomKind::kPoints;
  for (int i = 0; i < 10; ++i) {
    PLAYER_RECORD r = apprig::Player(2000 + i, 0, "看客" + std::to_string(i), 100);
    r.lookOn = 1;
    o.hall.spectators.push_back(r);
  }
  AppRig rig(o);
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  auto* bar = rig.FindAs<UserListBar>("UserListBar");
  ASSERT_NE(bar, nullptr);
  UserList* list = bar->GetList();
  PanelScrollBar* v = bar->GetVerticalBar();
  PanelScrollBar* h = bar->GetHorizontalBar();
  ASSERT_TRUE(list && v && h);
  ASSERT_EQ(list->Rows().size(), 12u);
  const int rowsY = static_cast<int>(bar->GetTop() + bar->GetHeader()->GetHeight()) + 13;
  // A click on the header gives it the focus, which the wheel's turns go to.
  const apprig::Point header = AppRig::Centre(bar->GetHeader());
  rig.Click(static_cast<int>(bar->GetLeft()) + 60, header.y);
  for (int i = 0; i < 12; ++i) rig.Wheel(static_cast<int>(bar->GetLeft()) + 60, rowsY, -1);
  ASSERT_GT(v->GetPosition(), 0);
  EXPECT_EQ(v->GetPosition(), v->GetMaxPosition());

  // What the first visible row shows, x pixels into the list's view.
  const int viewLeft = static_cast<int>(bar->GetLeft()), viewWidth = static_cast<int>(h->Track()->GetWidth());
  auto row = [&](int x0, int n) {
    std::vector<uint32_t> out;
    for (int y = rowsY - 7; y < rowsY + 7; ++y)
      for (int x = viewLeft + x0; x < viewLeft + x0 + n; ++x) out.push_back(rig.Pixel(x, y));
    return out;
  };
  const std::vector<uint32_t> before = row(0, viewWidth);
  ASSERT_GT(h->GetMaxPosition(), 30);
  // A press on the track beyond the thumb.
  rig.Click(static_cast<int>(h->Track()->GetRight()) - 3, AppRig::Centre(h->Track()).y);
  const int moved = h->GetPosition();
  ASSERT_GT(moved, 0);
  ASSERT_EQ(h->Position(), moved);
  EXPECT_DOUBLE_EQ(list->GetLeft(), bar->GetLeft() - moved);
  ASSERT_LT(moved, viewWidth - 20);
  const int n = viewWidth - moved;
  std::vector<uint32_t> shifted;
  for (int y = 0; y < 14; ++y)
    shifted.insert(shifted.end(), before.begin() + y * viewWidth + moved, before.begin() + y * viewWidth + viewWidth);
  EXPECT_TRUE(row(0, n) == shifted) << "the columns moved " << moved << " pixels left on the screen";

  for (int i = 0; i < 10; ++i) ASSERT_TRUE(rig.Deliver(211020, Words(4, {{0, 2000 + i}})));
  ASSERT_EQ(list->Rows().size(), 7u) << rig.Log();
  EXPECT_EQ(v->GetPosition(), v->GetMaxPosition());
  EXPECT_GE(list->GetBottom(), v->GetBottom() - 1);
}

// In a match room the server's standings (211170) reach the match list: one
// block per entry, the own rank, and the players still in the match (those
// not eliminated).
TEST(RigPanels, TheMatchStandingsReachTheMatchList) {
  RigOptions o;
  o.room = apprig::RoomKind::kMatch;
  AppRig rig(o);
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  auto* bar = rig.FindAs<SystemMatchListBar>("MatchListBar");
  ASSERT_NE(bar, nullptr);
  struct Entry {
    int32_t user, score, rank, out;
    const char* name;
  };
  const Entry entries[] = {{rig.Script().userId, 900, 2, 0, "自己"},
                           {3001, 950, 1, 0, "甲"},
                           {3002, 400, 3, 0, "乙"},
                           {3003, 100, 4, 1, "丙"}};
  tsv::Bytes body = Words(24, {{4, 4}});
  for (const Entry& e : entries) {
    tsv::Bytes entry = Words(64, {{0, e.user}, {4, e.score}, {12, e.rank}, {20, e.out}});
    body += WithText(entry, 32, apprig::Gbk(e.name));
  }
  ASSERT_TRUE(rig.Deliver(211170, body));
  rig.Frames(30);
  ASSERT_TRUE(rig.Screenshot("rig_match_standings_1366x768.png"));
  const MatchStandings s = GetSidePanelHost()->GetMatchStandings();
  ASSERT_EQ(s.entries.size(), 4u);
  EXPECT_EQ(s.entries[0].userId, rig.Script().userId) << "the own entry first";
  EXPECT_EQ(s.remaining, 3);
  EXPECT_EQ(bar->GetRankDigits()->GetValue(), 2);
  EXPECT_EQ(bar->GetRestDigits()->GetValue(), 3);
}

}  // namespace

// The screenshot button writes the picture as a JPEG into the program
// folder's temp/, named from the game code and the own user id, and says so
// in the chat.
TEST(RigPanels, TheScreenshotButtonWritesTheJpegAndItsLine) {
  AppRig rig(TwoPlayers());
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  GameObject* button = rig.InputBar()->GetOperateButton(2);  // after the emoticon and clear buttons
  ASSERT_NE(button, nullptr);
  rig.ClickOn(button);
  ASSERT_TRUE(rig.StepUntil([&] { return rig.ChatText().find("游戏截图已保存到") != std::string::npos; }))
      << rig.ChatText();
  const std::string prefix = "vonu_" + std::to_string(rig.Script().userId) + "_";
  int jpegs = 0;
  for (const auto& f : std::filesystem::directory_iterator(rig.Home() + "/temp")) {
    const std::string name = f.path().filename().string();
    if (name.rfind(prefix, 0) == 0 && f.path().extension() == ".jpg" && f.file_size() > 0) ++jpegs;
  }
  EXPECT_EQ(jpegs, 1);
}

// A call from the user list's menu: the call request for the player and his
// chair, and the call line shown at once as the server would relay it.
TEST(RigPanels, CallingAPlayerFromTheUserList) {
  AppRig rig(TwoPlayers());
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  auto* bar = rig.FindAs<UserListBar>("UserListBar");
  ASSERT_NE(bar, nullptr);
  UserList* list = bar->GetList();
  ASSERT_NE(list, nullptr);
  ASSERT_GE(list->Rows().size(), 2u);
  ASSERT_EQ(list->Rows()[1].record.userId, 1002);
  const int rowY = static_cast<int>(list->GetTop() + list->RowHeight() * 1.5);
  rig.Click(static_cast<int>(bar->GetLeft()) + 60, rowY, apprig::Button::kRight);
  PanelPopupMenu* menu = list->GetMenu();
  ASSERT_TRUE(menu && menu->IsVisible());
  ASSERT_NE(menu->GetItem(UserList::kMenuCallItem), nullptr);
  rig.ClickOn(menu->GetItem(UserList::kMenuCallItem));
  ASSERT_TRUE(rig.WaitForRequest(201200)) << rig.Log();
  const tsv::Bytes body = rig.LastRequest(201200)->body;
  EXPECT_EQ(apprig::WordAt(body, 0), rig.Script().userId);
  EXPECT_EQ(apprig::WordAt(body, 16), 1002);
  EXPECT_EQ(apprig::WordAt(body, 20), 1);
  EXPECT_NE(rig.ChatText().find("东风呼叫 南风"), std::string::npos) << rig.ChatText();
}

// The quick-chat button opens the phrases; a chosen phrase goes to the
// server as a chat line and the menu closes.
TEST(RigPanels, AQuickPhraseIsSentAsAChatLine) {
  AppRig rig(TwoPlayers());
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  ASSERT_NE(rig.InputBar()->GetQuickChatButton(), nullptr);
  rig.ClickOn(rig.InputBar()->GetQuickChatButton());
  PopupMenu* menu = rig.InputBar()->GetQuickChatMenu();
  ASSERT_TRUE(menu && menu->IsVisible());
  ASSERT_NE(menu->GetItem(3), nullptr);
  rig.ClickOn(menu->GetItem(3));
  ASSERT_TRUE(rig.WaitForRequest(201211)) << rig.Log();
  EXPECT_EQ(apprig::Utf8(apprig::TextAt(rig.LastRequest(201211)->body, 48)), "晕，打错牌啦!");
  EXPECT_TRUE(rig.StepUntil([&] { return !menu->IsVisible(); }));
}

// The server's prize, broadcast and task notices reach the chat as their
// lines, read from their bodies by name.
TEST(RigPanels, PrizeBroadcastAndTaskNoticesWriteTheirLines) {
  AppRig rig(TwoPlayers());
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  // 211930: a recharge (flag bit 0) of 100 silver (currency 0) into the safe box (destination 0);
  // the application reads the chair at 112.
  ASSERT_TRUE(rig.Deliver(211930, Words(116, {{0, rig.Script().userId}, {4, 0}, {8, 0}, {32, 100}, {40, 1}})));
  EXPECT_NE(rig.ChatText().find("您充值成功 得到了银子100两, 请到保险箱领取"), std::string::npos) << rig.ChatText();
  // 214103: a lottery broadcast (kind 1 at 16), the sender at 20, the message at 52.
  ASSERT_TRUE(rig.Deliver(214103, WithText(WithText(Words(80, {{16, 1}}), 20, "hall"), 52, "lucky")));
  // 214110: a task's award that failed (status 0 at 32), its text at 8.
  ASSERT_TRUE(rig.Deliver(214110, WithText(Words(36, {{32, 0}}), 8, "late")));
  EXPECT_NE(rig.ChatText().find("来自:hall, 信息:lucky"), std::string::npos) << rig.ChatText();
  EXPECT_NE(rig.ChatText().find("任务领奖失败：late"), std::string::npos) << rig.ChatText();
}

// The members' amulet (211900) writes a line for each member whose points
// came back; a body short of its chairs' words is dropped before the panel.
TEST(RigPanels, TheAmuletNamesTheMemberWhoGotPointsBack) {
  RigOptions o = TwoPlayers();
  o.hall.players[1].flags |= 1;  // 南风 is a member
  AppRig rig(o);
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  // Flags bit 0, then the user ids by chair from 4 and the points from 36.
  ASSERT_TRUE(rig.Deliver(211900, Words(67, {{0, 1}, {8, 1002}, {40, 34}})));
  ASSERT_TRUE(rig.Deliver(211900, Words(68, {{0, 1}, {8, 1002}, {40, 12}})));
  EXPECT_NE(rig.ChatText().find("南风发动会员积分护身符技能，补回12分"), std::string::npos) << rig.ChatText();
  EXPECT_EQ(rig.ChatText().find("补回34分"), std::string::npos) << rig.ChatText();
}

namespace {

// The side column in an ordinary and a match room at two screen sizes.
struct ColumnScreen {
  int width, height;
  apprig::RoomKind room;
};

class RigSideColumnScreens : public ::testing::TestWithParam<ColumnScreen> {};

// Pixels lighter than the lists' row faces (which are at most 0xF0 in a
// channel); the skin's row pictures hold none.
bool Bright(uint32_t c) { return apprig::Red(c) > 247 && apprig::Green(c) > 247 && apprig::Blue(c) > 247; }

// The list's rows, right of the portraits (whose labels are white), are
// free of light stray pixels: rows with a player, empty rows and the part
// of a row past its texts.
TEST_P(RigSideColumnScreens, TheListRowsHoldNoStrayPixels) {
  RigOptions o = TwoPlayers();
  o.width = GetParam().width;
  o.height = GetParam().height;
  o.room = GetParam().room;
  AppRig rig(o);
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  rig.Frames(5);
  const bool match = o.room == apprig::RoomKind::kMatch;
  const std::string name = std::string("rig_side_column_") + (match ? "match_" : "") + std::to_string(o.width) + "x" +
                           std::to_string(o.height) + ".png";
  if (match) {
    // Standings of four: the own entry, two more and one eliminated.
    tsv::Bytes body = Words(24, {{4, 4}});
    const int32_t users[] = {rig.Script().userId, 3001, 3002, 3003};
    for (int i = 0; i < 4; ++i)
      body += WithText(Words(64, {{0, users[i]}, {4, 900 - 100 * i}, {12, i + 1}, {20, i == 3 ? 1 : 0}}), 32,
                       apprig::Gbk(i == 0 ? "自己" : "对手"));
    ASSERT_TRUE(rig.Deliver(211170, body));
    rig.Frames(30);
  }
  ASSERT_TRUE(rig.Screenshot(name));
  IntRect rows;
  if (match) {
    auto* bar = rig.FindAs<SystemMatchListBar>("MatchListBar");
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->GetView(), nullptr);
    const GameObject* view = bar->GetView();
    rows = IntRect{static_cast<int32_t>(view->GetLeft()), static_cast<int32_t>(view->GetTop()),
                   static_cast<int32_t>(view->GetRight()), static_cast<int32_t>(view->GetBottom())};
  } else {
    auto* bar = rig.FindAs<UserListBar>("UserListBar");
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->GetList(), nullptr);
    bar->GetList()->GetClipRect(rows);
    rows.left += 36;
  }
  ASSERT_FALSE(rows.IsEmpty());
  EXPECT_EQ(rig.CountPixels(rows, Bright), 0) << name;
}

INSTANTIATE_TEST_SUITE_P(
    Rooms, RigSideColumnScreens,
    ::testing::Values(ColumnScreen{1366, 768, apprig::RoomKind::kSilver}, ColumnScreen{1024, 768, apprig::RoomKind::kSilver},
                      ColumnScreen{1366, 768, apprig::RoomKind::kMatch}, ColumnScreen{1024, 768, apprig::RoomKind::kMatch}),
    [](const ::testing::TestParamInfo<ColumnScreen>& i) {
      return std::string(i.param.room == apprig::RoomKind::kMatch ? "Match" : "Ordinary") + std::to_string(i.param.width) +
             "x" + std::to_string(i.param.height);
    });

}  // namespace

namespace {

// ---------------------------------------------------------------- auto-refill

// Opens the auto-refill panel with the deposit option bar's button.
AutoRefillPanel* OpenTheRefillPanel(AppRig& rig) {
  auto* bar = rig.FindAs<DepositOptionBar>(kDepositOptionBarName);
  if (!bar || !bar->GetButton(DepositOptionBar::kAutoRefill)) return nullptr;
  rig.ClickOn(bar->GetButton(DepositOptionBar::kAutoRefill));
  auto* side = dynamic_cast<GameSidePanel*>(rig.Side());
  AutoRefillPanel* panel = side ? side->GetAutoRefillPanel() : nullptr;
  return panel && rig.StepUntil([&] { return panel->IsVisible(); }) ? panel : nullptr;
}

// Types an amount into the panel, sets its check box and presses OK.
void ConfirmRefill(AppRig& rig, AutoRefillPanel* panel, const std::string& amount, bool on) {
  ASSERT_NE(panel, nullptr);
  if ((panel->GetCheckBox()->GetState() == 1) != on) rig.ClickOn(panel->GetCheckBox());
  ASSERT_EQ(panel->GetCheckBox()->GetState(), on ? 1 : 0);
  panel->GetAmountBox()->Clear();
  rig.ClickOn(panel->GetAmountBox()->GetLineBox());
  // Each digit as a keyboard types it: the key pressed, its character, the key let go.
  for (char digit : amount) {
    rig.KeyDown(static_cast<SDL_Keycode>(digit));
    rig.Type(std::string(1, digit));
    rig.KeyUp(static_cast<SDL_Keycode>(digit));
  }
  ASSERT_EQ(panel->GetAmountBox()->GetText(), amount);
  ASSERT_TRUE(panel->GetOkButton()->IsInputEnabled());
  rig.ClickOn(panel->GetOkButton());
  EXPECT_TRUE(rig.StepUntil([&] { return !panel->IsVisible(); }));
}

// The visible take-out board of the safe box, when there is one.
TakeDepositDlg* ShownTakeBoard(AppRig& rig) {
  auto* board = rig.FindAs<TakeDepositDlg>("TakeDepositDlg");
  return board && board->IsVisible() ? board : nullptr;
}

// Types the protection password 12345678 on the keypad and confirms it.
void TypePassword(AppRig& rig, NumKeyPadDlg* keypad) {
  for (int d : {1, 2, 3, 4, 5, 6, 7, 8})
    for (int k = 0; k < 10; ++k)
      if (keypad->Entry().DigitOnKey(k) == d) rig.ClickOn(keypad->Key(k));
  rig.ClickOn(keypad->Key(11));
}

// OK with auto-refill on and more than the 5000 taels carried: the setting
// is stored, the take-out board opens with the shortfall, the keypad asks
// for the password at once, and the password sends the take-out.
TEST(RigRefill, OkBelowTheAmountTakesTheShortfallAfterThePassword) {
  AppRig rig(TwoPlayers());
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  AnswerTheSafeBox(rig);
  AutoRefillPanel* panel = OpenTheRefillPanel(rig);
  ASSERT_NE(panel, nullptr);
  ASSERT_NO_FATAL_FAILURE(ConfirmRefill(rig, panel, "8000", true));
  EXPECT_EQ(rig.App().AutoRefill(), (AutoRefillSettings{1, 8000}));
  EXPECT_EQ(plat::GetPrivateProfileInt("FIXDEPOSIT", "nFixDeposit", 0, rig.App().GetUserSettingsPath()), 8000);
  EXPECT_EQ(plat::GetPrivateProfileInt("FIXDEPOSIT", "bAutoFix", 0, rig.App().GetUserSettingsPath()), 1);
  ASSERT_TRUE(rig.WaitForRequest(200040)) << rig.Log();
  ASSERT_TRUE(rig.WaitForRequest(200043)) << rig.Log();
  NumKeyPadDlg* keypad = nullptr;
  ASSERT_TRUE(rig.StepUntil([&] { return (keypad = ShownKeypad(rig)) != nullptr; })) << rig.Log();
  EXPECT_EQ(keypad->Entry().Mode(), 0) << "the take-out board's keypad";
  // The take-out board, filled with the shortfall, gave way to the keypad.
  auto* take = rig.FindAs<TakeDepositDlg>("TakeDepositDlg");
  ASSERT_NE(take, nullptr);
  EXPECT_EQ(take->Field()->GetText(), "3000");
  EXPECT_FALSE(rig.FindAs<SafeBoxDlg>("SafeBoxDlg")->IsVisible()) << "the overview is hidden again";
  TypePassword(rig, keypad);
  ASSERT_TRUE(rig.WaitForRequest(200041)) << rig.Log();
  EXPECT_EQ(apprig::WordAt(rig.LastRequest(200041)->body, 20), 3000) << "the shortfall";
  EXPECT_EQ(apprig::WordAt(rig.LastRequest(200041)->body, 24), 1234 + 5678 + rigtable::kSafeBoxChallenge);
}

// Refill switched off, or an amount the carried silver already reaches:
// the setting is stored and nothing opens.
TEST(RigRefill, OffOrEnoughSilverOpensNothing) {
  struct Case {
    const char* amount;
    bool on;
  };
  for (const Case c : {Case{"8000", false}, Case{"5000", true}, Case{"4000", true}}) {
    SCOPED_TRACE(c.amount);
    AppRig rig(TwoPlayers());
    ASSERT_NO_FATAL_FAILURE(rig.Start());
    AnswerTheSafeBox(rig);
    AutoRefillPanel* panel = OpenTheRefillPanel(rig);
    ASSERT_NE(panel, nullptr);
    ASSERT_NO_FATAL_FAILURE(ConfirmRefill(rig, panel, c.amount, c.on));
    EXPECT_EQ(rig.App().AutoRefill().nFixDeposit, std::stoi(c.amount));
    rig.Frames(20);
    EXPECT_TRUE(rig.Requests(200040).empty());
    EXPECT_TRUE(rig.Requests(200043).empty());
    EXPECT_EQ(ShownTakeBoard(rig), nullptr);
    EXPECT_EQ(ShownKeypad(rig), nullptr);
  }
}

// The silver check's "保险箱": the take-out board with the silver missing,
// left for the player to confirm (no challenge, no keypad).
TEST(RigRefill, TheSilverChecksSafeBoxFillsTheBoardWithoutThePassword) {
  AppRig rig(TwoPlayers());
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  AnswerTheSafeBox(rig);
  // The room asks for 6200 taels; the player carries 5000 and presses start.
  ROOM_INFO& room = rig.App().Records().MutableRoom();
  RoomWords words = room.Words();
  words.minimumSilver = 6200;
  room.SetWords(words);
  rig.Frames(5);
  rig.ClickOn(rig.Table()->GetStartButton());
  auto* check = dynamic_cast<SystemMessageBox*>(rig.Find(apprig::Gbk("游戏银两检查").c_str()));
  ASSERT_TRUE(rig.StepUntil([&] {
    check = dynamic_cast<SystemMessageBox*>(rig.Find(apprig::Gbk("游戏银两检查").c_str()));
    return check && check->IsVisible();
  })) << rig.Log();
  rig.ClickOn(check->GetOkButton());  // "保险箱"
  ASSERT_TRUE(rig.WaitForRequest(200040)) << rig.Log();
  TakeDepositDlg* take = nullptr;
  ASSERT_TRUE(rig.StepUntil([&] { return (take = ShownTakeBoard(rig)) != nullptr; })) << rig.Log();
  EXPECT_EQ(take->Field()->GetText(), "1200");
  rig.Frames(20);
  EXPECT_TRUE(rig.Requests(200043).empty());
  EXPECT_EQ(ShownKeypad(rig), nullptr);
  // A second answer uses the same boards without asking the balance again.
  rig.ClickOn(take->GetCancelButton());
  rig.App().OpenTakeDeposit(300);
  ASSERT_TRUE(rig.StepUntil([&] { return ShownTakeBoard(rig) != nullptr; }));
  EXPECT_EQ(take->Field()->GetText(), "300");
  EXPECT_EQ(rig.Requests(200040).size(), 1u);
}

// A round played to its result, whose board the player closes.
void PlayARound(AppRig& rig) {
  tsv::GameRoundStart start;
  ASSERT_TRUE(rig.Deliver(tsv::kNoteRoundStart, tsv::RoundStartBody(start)));
  tsv::GameRoundResult result;
  result.winner = 1;
  result.silver[0] = -200;
  result.silver[1] = 200;
  ASSERT_TRUE(rig.Deliver(tsv::kNoteRoundResult, tsv::RoundResultBody(result)));
  ASSERT_FALSE(rig.App().IsEntered());
  // The board with the round's result (the table shows it on the result).
  RoundResult shown;
  shown.end.winner = 1;
  shown.end.hasWinner = 1;
  shown.end.silver[0] = -200;
  shown.end.silver[1] = 200;
  rig.Table()->ShowResultBoard(shown);
  GameResult* board = rig.Table()->GetResultBoard();
  ASSERT_NE(board, nullptr);
  ASSERT_TRUE(rig.StepUntil([&] { return board->IsVisible(); })) << rig.Log();
  rig.ClickOn(board->GetCloseButton());
  ASSERT_TRUE(rig.StepUntil([&] { return rig.Table()->GetStartButton()->IsVisible(); })) << "the start again";
}

// After a round, with auto-refill on and less silver than its amount, the
// take-out board opens with the shortfall and the keypad asks for the
// password; switched off, nothing opens.
TEST(RigRefill, AfterARoundTheShortfallIsTakenAfterThePassword) {
  for (const bool on : {false, true}) {
    SCOPED_TRACE(on ? "on" : "off");
    AppRig rig(TwoPlayers());
    ASSERT_NO_FATAL_FAILURE(rig.Start());
    AnswerTheSafeBox(rig);
    rig.App().SetAutoRefill(8000, on ? 1 : 0);
    ASSERT_NO_FATAL_FAILURE(PlayARound(rig));
    const int32_t shortfall = 8000 - rig.App().OwnSilver();
    ASSERT_GT(shortfall, 0);
    if (!on) {
      rig.Frames(20);
      EXPECT_TRUE(rig.Requests(200043).empty());
      EXPECT_EQ(ShownKeypad(rig), nullptr);
      continue;
    }
    ASSERT_TRUE(rig.WaitForRequest(200043)) << rig.Log();
    NumKeyPadDlg* keypad = nullptr;
    ASSERT_TRUE(rig.StepUntil([&] { return (keypad = ShownKeypad(rig)) != nullptr; })) << rig.Log();
    EXPECT_EQ(rig.FindAs<TakeDepositDlg>("TakeDepositDlg")->Field()->GetText(), std::to_string(shortfall));
    TypePassword(rig, keypad);
    ASSERT_TRUE(rig.WaitForRequest(200041)) << rig.Log();
    EXPECT_EQ(apprig::WordAt(rig.LastRequest(200041)->body, 20), shortfall);
  }
}

class RigRefillScreens : public ::testing::TestWithParam<std::pair<int, int>> {};

// The panel opens in the middle of the screen with the stored setting;
// dragged by its frame it follows the mouse and stays open.
TEST_P(RigRefillScreens, ThePanelOpensCentredAndIsDragged) {
  RigOptions o = TwoPlayers();
  o.width = GetParam().first;
  o.height = GetParam().second;
  AppRig rig(o);
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  rig.App().SetAutoRefill(6000, 1);
  AutoRefillPanel* panel = OpenTheRefillPanel(rig);
  ASSERT_NE(panel, nullptr);
  EXPECT_DOUBLE_EQ(panel->GetX(), o.width / 2);
  EXPECT_DOUBLE_EQ(panel->GetY(), o.height / 2);
  EXPECT_EQ(panel->GetAmountBox()->GetText(), "6000");
  EXPECT_EQ(panel->GetCheckBox()->GetState(), 1);
  rig.Frames(3);
  ASSERT_TRUE(rig.Screenshot("rig_refill_panel_" + std::to_string(o.width) + "x" + std::to_string(o.height) + ".png"));
  // The title line, a little right of the close button's left.
  const int x = static_cast<int>(panel->GetLeft()) + 80, y = static_cast<int>(panel->GetTop()) + 8;
  EXPECT_FALSE(apprig::Near(rig.Pixel(x, y), rig.Pixel(x, static_cast<int>(panel->GetTop()) - 20), 8))
      << "the frame is drawn";
  rig.MoveTo(x, y);
  rig.Press(x, y);
  rig.MoveTo(x + 40, y + 30);
  rig.Release(x + 40, y + 30);
  EXPECT_TRUE(panel->IsVisible()) << "its own drag does not close it";
  EXPECT_DOUBLE_EQ(panel->GetX(), o.width / 2 + 40);
  EXPECT_DOUBLE_EQ(panel->GetY(), o.height / 2 + 30);
  rig.ClickOn(panel->GetCancelButton());
  EXPECT_FALSE(panel->IsVisible());
  EXPECT_EQ(rig.App().AutoRefill(), (AutoRefillSettings{1, 6000}));
  EXPECT_TRUE(rig.Skin().Complete()) << "every picture of the side column and the panel is in the skin";
}

INSTANTIATE_TEST_SUITE_P(Sizes, RigRefillScreens, ::testing::Values(std::make_pair(1366, 768), std::make_pair(1024, 768)),
                         [](const ::testing::TestParamInfo<std::pair<int, int>>& i) {
                           return std::to_string(i.param.first) + "x" + std::to_string(i.param.second);
                         });

}  // namespace
