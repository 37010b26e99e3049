// The root view's events, relays, player cards, exit flows and boards.
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#include "tests/support/kept_words.h"
#include "engine/core/canvas_object.h"
#include "engine/core/engine_events.h"
#include "engine/core/sprite_object.h"
#include "engine/widgets/button.h"
#include "frame/request_boards.h"
#include "frame/system_message_box.h"
#include "tests/frame/root_view_test_support.h"

using rootview::BoardCall;
using rootview::Heard;
using rootview::MakePlayer;
using rootview::Rig;

namespace {

// The view's texts are GBK while the literals in this file are UTF-8, so a text read back is
// converted here before it is compared.
std::string Utf8(const std::string& gbk) { return plat::GbkToUtf8(gbk); }

// Reduces recorded events to their ids in order of arrival, so that one comparison catches a
// missing, an extra or a swapped event.
std::vector<int32_t> Ids(const std::vector<Heard>& heard) {
  std::vector<int32_t> ids;
  for (const Heard& h : heard) ids.push_back(h.id);
  return ids;
}

}  // namespace

// The order between the two child views is what matters first: their separate lists could not show
// it, so both also write into one shared list. The cases after that go back to the separate lists
// and check which view hears which relay.
TEST(RootViewRelays, TableViewFirstThenSidePanelThenTheUserList) {
  Rig rig(1280, 720);
  rig.Start();
  std::vector<Heard> order;
  rig.view->table->shared = &order;
  rig.view->side->shared = &order;
  const PLAYER_RECORD p = MakePlayer(7, "甲");
  rig.view->OnPlayerSeated(p);
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order[0].id, PlayerSeatedRelay::kId);
  EXPECT_EQ(order[0].p1, 1);  // the table view
  EXPECT_EQ(order[1].id, PlayerSeatedRelay::kId);
  EXPECT_EQ(order[1].p1, 2);  // the side panel
  EXPECT_EQ(order[2].id, FE_REBUILD_USER_LIST);
  EXPECT_EQ(rig.view->table->heard.back().userId, 7);

  const table_layout::SilverChange silver{.userId = 7, .silver = 900};
  const table_layout::WealthUpdate wealth{.userId = 7, .amount = 70};
  // Default-made names are enough, since only the id of this relay is checked.
  const table_layout::SeatNames names;
  // One relay call with the ids that the table view and the side panel must hear from it, in
  // order.
  struct Case {
    const char* name;
    std::function<void()> run;
    std::vector<int32_t> table, side;
  };
  // An empty list means that the view must hear nothing: the wealth change goes to the side panel
  // alone and the replay restore to the table view alone. Where the user list has to be rebuilt,
  // that event follows the relay itself, so the panel has the new data before it rebuilds.
  const Case cases[] = {
      {"11", [&] { rig.view->RelayEvent11(); }, {FE_RELAY_11}, {FE_RELAY_11}},
      {"13", [&] { rig.view->RelayEvent13(); }, {FE_RELAY_13}, {FE_RELAY_13}},
      {"table data", [&] { rig.view->OnTableData(); }, {FE_TABLE_DATA}, {FE_TABLE_DATA, FE_REBUILD_USER_LIST}},
      {"left", [&] { rig.view->OnPlayerLeft(p); }, {PlayerLeftRelay::kId}, {PlayerLeftRelay::kId, FE_REBUILD_USER_LIST}},
      {"looker", [&] { rig.view->OnLookerEntered(p); }, {LookerEnteredRelay::kId},
       {LookerEnteredRelay::kId, FE_REBUILD_USER_LIST}},
      {"updated", [&] { rig.view->OnPlayerUpdated(p); }, {PlayerUpdatedRelay::kId},
       {PlayerUpdatedRelay::kId, FE_REBUILD_USER_LIST}},
      {"20", [&] { rig.view->RelayEvent20(); }, {FE_TABLE_CHANGE}, {FE_TABLE_CHANGE, FE_REBUILD_USER_LIST}},
      {"21", [&] { rig.view->RelayEvent21(silver); }, {SilverChangeRelay::kId}, {SilverChangeRelay::kId}},
      {"104", [&] { rig.view->SendSubSystemEvent104(wealth); }, {}, {WealthChangeRelay::kId}},
      {"62", [&] { rig.view->RelayEvent62(names); }, {SeatNamesRelay::kId}, {SeatNamesRelay::kId}},
      {"3", [&] { rig.view->SendMainGameEvent3(); }, {FE_REPLAY_RESTORED}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptied before the call, so that ids heard in the previous case or while starting do not
    // count in this one.
    rig.view->table->heard.clear();
    rig.view->side->heard.clear();
    c.run();
    EXPECT_EQ(Ids(rig.view->table->heard), c.table);
    EXPECT_EQ(Ids(rig.view->side->heard), c.side);
  }
  // The record relays lend their records.
  rig.view->side->heard.clear();
  rig.view->RelayEvent21(silver);
  rig.view->SendSubSystemEvent104(wealth);
  ASSERT_EQ(rig.view->side->heard.size(), 2u);
  // The parameter is the address of the caller's own record, not of a copy. A listener that needs
  // the values after the relay has returned must copy them.
  EXPECT_EQ(rig.view->side->heard[0].p1, reinterpret_cast<intptr_t>(&silver));
  EXPECT_EQ(rig.view->side->heard[1].p1, reinterpret_cast<intptr_t>(&wealth));
  // Relay 11 refreshes the idle-start seconds first.
  EXPECT_EQ(rig.view->table->idleLoads, 1);
}

// Start(false) makes the root view without its table view and side panel. The relays then have no
// receivers and must do without them, while the start of the game still reaches the host as
// EnterRoom.
TEST(RootViewRelays, ChildlessViewRelaysNothingAndUsesItsOwnRectangle) {
  Rig rig(1024, 768);
  rig.Start(false);
  rig.view->OnTableData();
  rig.view->RelayEvent11();
  rig.view->OnGameStart();
  EXPECT_TRUE(rig.host.Called("EnterRoom"));
  IntRect own, out;
  rig.view->GetRect(own);
  // With no table view to ask, the main view rectangle falls back to that of the root view.
  GetMainViewRect(out);
  EXPECT_EQ(out, own);
}

TEST(PlayerCard, RatesAndValueLines) {
  PLAYER_RECORD r = MakePlayer(1, "乙");
  r.silver = 1234;
  r.points = 56;
  plat::SetFieldText(r.levelTitle, sizeof r.levelTitle, plat::Utf8ToGbk("新手"));
  // The flag picks the order of the first four lines: true puts silver and wealth level before
  // points and level, false puts points and level first. With no games counted there is nothing to
  // divide by, so the disconnection rate is given as 0.00% and the win rate as a plain 100%.
  PlayerCardLines none = MakePlayerCardLines(r, true, plat::Utf8ToGbk("平民"));
  EXPECT_EQ(Utf8(none.lines[5]), "断 线 率 ： 0.00%");
  EXPECT_EQ(Utf8(none.lines[10]), "   胜 率 ： 100%");
  EXPECT_EQ(Utf8(none.lines[0]), "   银 子 ： 1234 两");
  EXPECT_EQ(Utf8(none.lines[1]), "财富等级 ： 平民");
  EXPECT_EQ(Utf8(none.lines[2]), "   积 分 ： 56");
  EXPECT_EQ(Utf8(none.lines[3]), "   级 别 ： 新手");

  PlayerCardLines points = MakePlayerCardLines(r, false, plat::Utf8ToGbk("平民"));
  EXPECT_EQ(Utf8(points.lines[0]), "   积 分 ： 56");
  EXPECT_EQ(Utf8(points.lines[1]), "   级 别 ： 新手");
  EXPECT_EQ(Utf8(points.lines[2]), "   银 子 ： 1234 两");

  // Three wins and one loss make four games: 3 / 4 gives 75.00% and one disconnection in 4 gives
  // 25.00%. The disconnection does not add a game of its own, or the win rate would be 60%.
  r.wins = 3;
  r.losses = 1;
  r.disconnections = 1;
  PlayerCardLines played = MakePlayerCardLines(r, true, "");
  EXPECT_EQ(Utf8(played.lines[10]), "   胜 率 ： 75.00%");
  EXPECT_EQ(Utf8(played.lines[5]), "断 线 率 ： 25.00%");
  EXPECT_EQ(Utf8(played.lines[9]), "   和 局 ： 0");
  // Eleven lines, the draws at 232 between the losses and the win rate.
  EXPECT_EQ(kPlayerCardLineY[8], 214);
  EXPECT_EQ(kPlayerCardLineY[9], 232);
  EXPECT_EQ(kPlayerCardLineY[10], 250);

  // Counters at their limits neither overflow nor divide by zero.
  r.wins = INT32_MAX;
  // Two counters of 2147483647 add up to 4294967294, beyond a signed 32-bit sum, so the total must
  // be formed in a wider type.
  r.losses = INT32_MAX;
  r.draws = INT32_MIN;
  r.disconnections = 0;
  // rfind at position 0 checks the start of the line only. The label must be there; the rate
  // printed for such counters is left open.
  EXPECT_EQ(Utf8(MakePlayerCardLines(r, true, "").lines[10]).rfind("   胜 率 ： ", 0), 0u);
}

TEST(PlayerCard, BoardIsClampedNearTheTablesTopLeftButMayLeaveOnTheRight) {
  Rig rig(1280, 720);
  rig.Start();
  const PLAYER_RECORD r = MakePlayer(9, "丙");
  rig.view->ShowPlayerCard(&r);
  CanvasObject* board = rig.view->GetPlayerBoard();
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(rig.view->GetShownUserId(), 9);
  EXPECT_EQ(rig.view->GetShownCharacterId(), 1);
  const IntRect t = rig.view->TableViewRect();
  // The height of this picture is the margin the board keeps from the table's left, top and bottom
  // edges.
  const int m = rig.Image("PlayerBoardSmall").height;
  const int bw = board->PixelWidth(), bh = board->PixelHeight();
  // Five pixels in from the corner is too close. GetX and GetY give the board's centre, so the
  // nearest allowed place is half the board's size plus the margin from each of the two edges.
  rig.view->ShowPlayerBoardAt(9, t.left + 5, t.top + 5);
  EXPECT_TRUE(board->IsVisible());
  EXPECT_EQ(static_cast<int>(board->GetX()), t.left + bw / 2 + m);
  EXPECT_EQ(static_cast<int>(board->GetY()), t.top + bh / 2 + m);
  EXPECT_DOUBLE_EQ(board->GetDepth(), kPlayerBoardDepth);
  // On the right there is no clamp: the centre lies half a width left of the given x, so the
  // board's right edge lands on t.right + 100, outside the table. The bottom is still clamped, to
  // the margin above the table's lower edge.
  rig.view->ShowPlayerBoardAt(9, t.right + 100, t.top + t.Height() - 2);
  EXPECT_EQ(static_cast<int>(board->GetX()), t.right + 100 - bw / 2);
  EXPECT_EQ(static_cast<int>(board->GetY()), t.top + t.Height() - bh / 2 - m);
  rig.Step(2);
  EXPECT_TRUE(rig.SaveScreen("player_card.png"));
  EXPECT_TRUE(rig.watch->Complete());
}

TEST(PlayerCard, HoverFadesUnlessTheBoardItselfIsUnderTheMouse) {
  Rig rig(1280, 720);
  rig.Start();
  const PLAYER_RECORD r = MakePlayer(9, "丙");
  rig.view->ShowPlayerCard(&r);
  rig.view->ShowPlayerBoardAt(9, 300, 300);
  CanvasObject* board = rig.view->GetPlayerBoard();
  const int32_t me = rig.view->GetId();
  InputData onBoard;
  // hover holds the id of the object under the mouse. Moving from the player onto the card itself
  // must not close the card, or its buttons could not be reached.
  onBoard.hover = board->GetId();
  rig.view->OnEvent(MakeEvent(me, PlayerHoverEnd::kId, 9, reinterpret_cast<intptr_t>(&onBoard)));
  // A second is enough for a whole fade, as the last step of this test shows, so full alpha after
  // it means that no fade began.
  rig.Wait(1000);
  EXPECT_TRUE(board->IsVisible());
  EXPECT_DOUBLE_EQ(board->GetAlpha(), 1.0);
  InputData elsewhere;
  // An id other than the board's will do here.
  elsewhere.hover = 12345;
  // Another user's leave changes nothing.
  rig.view->OnEvent(MakeEvent(me, PlayerHoverEnd::kId, 8, reinterpret_cast<intptr_t>(&elsewhere)));
  rig.Wait(1000);
  EXPECT_TRUE(board->IsVisible());
  // Now both conditions hold: the user is the one shown and the mouse is not over the board, so
  // the fade runs to its end and hides the board.
  rig.view->OnEvent(MakeEvent(me, PlayerHoverEnd::kId, 9, reinterpret_cast<intptr_t>(&elsewhere)));
  rig.Wait(1000);
  EXPECT_FALSE(board->IsVisible());
}

TEST(PlayerCard, PinnedBoardIgnoresEnterAndLeaveAndClosingUnpinsIt) {
  Rig rig(1280, 720);
  rig.Start();
  const PLAYER_RECORD r = MakePlayer(9, "丙");
  rig.view->ShowPlayerCard(&r);
  // The second argument pins the board; with 0, as further down, the same card is shown unpinned.
  rig.view->ShowUserDetail(9, 1);
  CanvasObject* board = rig.view->GetPlayerBoard();
  EXPECT_EQ(rig.view->IsBoardPinned(), 1);
  const IntRect t = rig.view->TableViewRect();
  // The pinned board sits flush with the table's right edge: its centre is half a width to the
  // left of it.
  EXPECT_EQ(static_cast<int>(board->GetX()), t.right - board->PixelWidth() / 2);
  const int32_t me = rig.view->GetId();
  InputData away;
  // A point near the window's corner, well away from the board at the table's right edge. Without
  // the pin, the same leave fades the board out at the end of this test.
  away.x = away.y = 1;
  rig.view->OnEvent(MakeEvent(me, BoardMouseLeave::kId, 0, reinterpret_cast<intptr_t>(&away)));
  rig.view->OnEvent(MakeEvent(me, FE_BOARD_MOUSE_ENTER));
  rig.Wait(1000);
  EXPECT_TRUE(board->IsVisible());
  EXPECT_DOUBLE_EQ(board->GetAlpha(), 1.0);
  // Closing clears the pin and hides the board at once: no time passes before the two checks. A
  // pin left set would make the next card ignore the mouse.
  rig.view->OnEvent(MakeEvent(me, FE_BOARD_CLOSE));
  EXPECT_EQ(rig.view->IsBoardPinned(), 0);
  EXPECT_FALSE(board->IsVisible());
  // Unpinned, a leave away from the board fades it out.
  rig.view->ShowUserDetail(9, 0);
  rig.view->OnEvent(MakeEvent(me, BoardMouseLeave::kId, 0, reinterpret_cast<intptr_t>(&away)));
  rig.Wait(1000);
  EXPECT_FALSE(board->IsVisible());
}

TEST(PlayerCard, CardAtTheCursorStandaloneOrThroughTheHall) {
  Rig rig(1280, 720);
  rig.Start();
  rig.host.records[9] = MakePlayer(9, "丙");
  // Outside standalone mode the card is the hall's work: the view posts the message with the user
  // id and makes no board of its own.
  rig.view->ShowPlayerCardAtCursor(9, 1);
  ASSERT_EQ(rig.host.hallPosts.size(), 1u);
  EXPECT_EQ(rig.host.hallPosts[0].first, 0x9108u);
  EXPECT_EQ(rig.host.hallPosts[0].second, 9);
  EXPECT_EQ(rig.view->GetPlayerBoard(), nullptr);
  rig.host.standalone = true;
  // Standalone, the view shows the card itself, at the cursor position the host reports.
  rig.host.clientCursor = {500, 400};
  rig.view->ShowPlayerCardAtCursor(9, 1);
  ASSERT_NE(rig.view->GetPlayerBoard(), nullptr);
  EXPECT_TRUE(rig.view->GetPlayerBoard()->IsVisible());
  rig.view->ShowPlayerCardAtCursor(10, 1);  // no record: nothing changes
  EXPECT_EQ(rig.view->GetShownUserId(), 9);
  // The shop button opens the character's page (standalone: our own opener).
  rig.view->OnEvent(MakeEvent(rig.view->GetId(), FE_BUY_CHARACTER));
  // The id in the page's query is the character of the card being shown, that of user 9, as the
  // request for user 10 changed nothing. The prefix tells which opener the host was asked for.
  ASSERT_EQ(rig.host.urls.size(), 1u);
  EXPECT_EQ(rig.host.urls[0], "open:https://shop.example/?clothesid=1");
  rig.host.standalone = false;
  // A negative character id opens nothing: the count stays at two, one page from the shop button
  // and one from the call with 4.
  rig.view->OpenClothesShop(-1);
  rig.view->OpenClothesShop(4);
  EXPECT_EQ(rig.host.urls.back(), "hall:https://shop.example/?clothesid=4");
  EXPECT_EQ(rig.host.urls.size(), 2u);
}

// ---- Exit flows ----

class ExitFlow : public ::testing::Test {
 protected:
  // gtest makes a new fixture object for each test, so the host settings and the clock time used
  // up by one test do not reach the next.
  Rig rig{1280, 720};
  void SetUp() override { rig.Start(); }
  int32_t Me() const { return rig.view->GetId(); }
  // Refers into the view's list of opened boards, so at least one board must have been opened. A
  // test that keeps the call while more boards may open takes a copy.
  const BoardCall& Last() const { return rig.view->boards.back(); }
  // OK on the forced-exit dialog with a typed reason.
  void Confirm(const char* utf8Reason) {
    const std::string gbk = plat::Utf8ToGbk(utf8Reason);
    // The block takes size + 1 bytes so that the terminating zero travels along and the receiver
    // can read the reason as a C string.
    rig.view->OnEvent(MakeEvent(Me(), ExitReasonGiven::kId, NewEventBlock(gbk.c_str(), gbk.size() + 1)));
  }
};

// Looking on is enough to skip the questions: the request goes straight through leaving the table,
// the exit notice and the end of communication to closing the window.
TEST_F(ExitFlow, SpectatorOrNoGameLeavesAtOnce) {
  rig.host.lookOn = true;
  rig.view->RequestExit();
  EXPECT_TRUE(rig.host.Called("LeaveTable"));
  EXPECT_TRUE(rig.host.Called("ExitNotice"));
  EXPECT_TRUE(rig.host.Called("StopComm"));
  EXPECT_TRUE(rig.host.Called("Close"));
}

TEST_F(ExitFlow, RefusedLeaveKeepsTheClientAtTheTable) {
  rig.host.gameRunning = 0;
  // A result other than 0 is a refusal, and leaveText is the reason shown to the player. Close
  // must not follow, since the player still has a seat at the table.
  rig.host.leaveResult = 1;
  rig.host.leaveText = plat::Utf8ToGbk("离开游戏失败，请等待本局结果提交。");
  rig.view->RequestExit();
  EXPECT_TRUE(rig.host.Called("LeaveTable"));
  EXPECT_FALSE(rig.host.Called("Close"));
  ASSERT_EQ(rig.view->boards.size(), 1u);
  EXPECT_EQ(Last().text, "离开游戏失败，请等待本局结果提交。");
  EXPECT_EQ(Last().seconds, 5);
  EXPECT_EQ(Last().flags, 0u);
  // The board only informs: it is given neither record, so it has no answer to send that could
  // start another leave.
  EXPECT_FALSE(Last().hasOk);
  EXPECT_FALSE(Last().hasCancel);
}

// A request sent holds back the next one for 30 seconds, and two may be sent. The waits below walk
// through this: 10 seconds after the first a chat line tells the time left, at 30 the dialog opens
// again, and 30 seconds after the second the loss question takes its place.
TEST_F(ExitFlow, ForcedExitTimingOnTheFakeClock) {
  rig.view->RequestExit();
  ASSERT_EQ(rig.view->boards.size(), 1u);
  EXPECT_EQ(Last().kind, "list");
  EXPECT_EQ(Last().text,
            "游戏还没结束，强退操作将扣除大量积分。输入理由请求其他玩家同意。（最多30个汉字，最多请求2次）");
  // Sixty bytes are the 30 Chinese characters the text promises, at two GBK bytes each.
  EXPECT_EQ(Last().flags, 60u);  // the input limit in bytes
  EXPECT_EQ(Last().picture, "请求强退");
  EXPECT_EQ(Last().ok.messageId, ExitReasonGiven::kId);
  EXPECT_EQ(Last().cancel.messageId, FE_EXIT_DIALOG_CANCEL);
  EXPECT_NE(rig.view->GetExitDialog(), nullptr);
  EXPECT_EQ(rig.host.sounds.back(), "SndHi");
  rig.Step(2);
  EXPECT_TRUE(rig.SaveScreen("forced_exit_dialog.png"));
  // While the dialog is shown another attempt opens nothing new.
  rig.view->RequestExit();
  EXPECT_EQ(rig.view->boards.size(), 1u);

  Confirm("有事");
  ASSERT_EQ(rig.host.exitReasons.size(), 1u);
  EXPECT_EQ(Utf8(rig.host.exitReasons[0]), "有事");
  EXPECT_EQ(rig.host.exitCount, 1);
  // The answer must clear the dialog, because RequestExit opens nothing while one is shown and a
  // second request could then never be made.
  EXPECT_EQ(rig.view->GetExitDialog(), nullptr);

  rig.Wait(10000);
  rig.view->RequestExit();
  ASSERT_EQ(rig.host.chat.size(), 1u);
  // 30 seconds less the 10 waited leave 20. The notice goes to the chat and the number of boards
  // stays at one.
  EXPECT_EQ(rig.host.chat[0], " <c=2906200>已经请求退出，请耐心等候其他玩家回应(20秒)。\r\n");
  EXPECT_EQ(rig.view->boards.size(), 1u);

  // With the 10 seconds before, this completes the 30, so the dialog opens a second time.
  rig.Wait(20000);
  rig.view->RequestExit();
  ASSERT_EQ(rig.view->boards.size(), 2u);
  EXPECT_EQ(Last().kind, "list");
  // An empty reason is accepted: it is sent as it is and counts as the second request.
  Confirm("");
  EXPECT_EQ(rig.host.exitCount, 2);
  EXPECT_EQ(rig.host.exitReasons.back(), "");

  // After two requests the player is asked to confirm leaving with a loss.
  rig.Wait(30000);
  rig.view->RequestExit();
  ASSERT_EQ(rig.view->boards.size(), 3u);
  EXPECT_EQ(Last().kind, "message");
  EXPECT_EQ(Last().flags, 53u);
  EXPECT_EQ(Last().seconds, 5);
  EXPECT_EQ(Last().picture, "cvf疑问");
  EXPECT_TRUE(Last().hasOk);
  // Only OK carries a record, the one that leaves the table; without it the player stays in the
  // game.
  EXPECT_EQ(Last().ok.messageId, FE_LEAVE_TABLE);
  EXPECT_FALSE(Last().hasCancel);
  EXPECT_EQ(rig.host.sounds.back(), "Snd_msg");

  // With bit 14 of the room flags set, the board's flags drop from 53 to 49, so the bit of value 4
  // is off, and the OK record is gone. The player is told about the game but cannot leave through
  // this board.
  rig.host.roomFlags = 1u << 14;
  rig.view->RequestExit();
  EXPECT_EQ(Last().flags, 49u);
  EXPECT_EQ(Last().picture, "cvf打牌");
  EXPECT_FALSE(Last().hasOk);
  EXPECT_TRUE(rig.watch->Complete());
}

TEST_F(ExitFlow, SilverRoomsNameTheSilverAndCancelClearsTheDialog) {
  rig.host.silverRoom = true;
  rig.view->RequestExit();
  // Only the words that differ are looked for: in a silver room the price of leaving is named in
  // silver, elsewhere in points.
  EXPECT_NE(Last().text.find("大量银两"), std::string::npos);
  rig.view->OnEvent(MakeEvent(Me(), FE_EXIT_DIALOG_CANCEL));
  EXPECT_EQ(rig.view->GetExitDialog(), nullptr);
  // Cancel only drops the dialog: no reason reaches the host, so no request is counted against the
  // player.
  EXPECT_TRUE(rig.host.exitReasons.empty());
}

TEST_F(ExitFlow, LeaveRequestAnswersAndItsSlideIn) {
  // The name holds a colour tag on purpose, to follow it from the record to the drawn line.
  rig.host.records[42] = MakePlayer(42, "<c=255>丁", 1);
  rig.view->OnLeaveRequest({.userId = 42, .reason = plat::Utf8ToGbk("家里有事")});
  ASSERT_EQ(rig.view->boards.size(), 1u);
  // A copy, because the call is used after other events have gone through the view.
  const BoardCall c = Last();
  EXPECT_EQ(c.kind, "leave");
  // The view hands over the name as it stands in the record. The escaped form is checked in the
  // board's first line below; escaping here as well would show the escape signs to the player.
  EXPECT_EQ(c.text, "<c=255>丁|家里有事");
  EXPECT_EQ(c.seconds, 30);
  EXPECT_EQ(c.picture, "Character1Type1");
  EXPECT_EQ(c.ok.messageId, LeaveRequestAnswer::kId);
  // Both records name the requester in the first parameter; the second is 1 to agree and 0 to
  // refuse. The host's answers hold the same pair.
  EXPECT_EQ(c.ok.param1, 42);
  EXPECT_EQ(c.ok.param2, 1);
  EXPECT_EQ(c.cancel.param2, 0);
  EXPECT_EQ(rig.host.sounds.back(), "SndHi");
  EXPECT_TRUE(rig.host.Called("Flash"));
  GameObject* box = rig.view->FindObject(c.boxId);
  ASSERT_NE(box, nullptr);
  // The board slides up to the bottom-right corner.
  rig.Wait(3000);
  // GetX and GetY are the centre, so half the size and 4 more pixels leave a gap of 4 to the
  // window's right and bottom edges, at 1280 and 720.
  EXPECT_EQ(static_cast<int>(box->GetX()), 1280 - static_cast<int>(box->GetWidth()) / 2 - 4);
  EXPECT_EQ(static_cast<int>(box->GetY()), 720 - static_cast<int>(box->GetHeight()) / 2 - 4);
  // The requester's name is shown as text, not as markup.
  auto* leave = static_cast<LeaveRequestBox*>(box);
  EXPECT_NE(Utf8(leave->GetFirstLine()).find("#<c=255#>丁"), std::string::npos);
  rig.Step(2);
  EXPECT_TRUE(rig.SaveScreen("leave_request_board.png"));

  // Unanswered, the board refuses on its own after 31 seconds.
  rig.Wait(27000);
  // The waits of 3 and 27 seconds and two short steps bring the board to about 30 seconds, just
  // before its own refusal. The next wait carries it past 31.
  EXPECT_TRUE(rig.host.answers.empty());
  rig.Wait(2000);
  ASSERT_EQ(rig.host.answers.size(), 1u);
  EXPECT_EQ(rig.host.answers[0], std::make_pair(42, 0));

  // Answers sent by the buttons' records.
  rig.view->OnEvent(MakeEvent(Me(), LeaveRequestAnswer::kId, 42, 1));
  EXPECT_EQ(rig.host.answers.back(), std::make_pair(42, 1));
  // A request from a player without a record is ignored.
  rig.view->OnLeaveRequest({.userId = 43, .reason = plat::Utf8ToGbk("家里有事")});
  EXPECT_EQ(rig.view->boards.size(), 1u);
  EXPECT_TRUE(rig.watch->Complete());
}

TEST_F(ExitFlow, QuitBoardAndSystemBoard) {
  rig.view->ShowQuitBoard();
  CanvasObject* quit = rig.view->GetQuitBoard();
  ASSERT_NE(quit, nullptr);
  EXPECT_TRUE(quit->IsVisible());
  const IntRect t = rig.view->TableViewRect();
  EXPECT_EQ(static_cast<int>(quit->GetX()), t.left + t.Width() / 2);
  // OK and Cancel, 55 apart at 163 below the top, centred as a pair.
  Button* ok = rig.view->GetQuitOkButton();
  Button* cancel = rig.view->GetQuitCancelButton();
  ASSERT_TRUE(ok && cancel);
  // The screen check below relies on this layout: a pair centred on the board lets one button's
  // outer edge be found by mirroring the other's.
  EXPECT_DOUBLE_EQ(cancel->GetX() - ok->GetX(), 55.0);
  EXPECT_NEAR((ok->GetX() + cancel->GetX()) / 2, quit->GetX(), 0.5);
  EXPECT_EQ(static_cast<int>(ok->GetY()), static_cast<int>(quit->GetTop()) + 163);
  rig.Step(2);
  EXPECT_TRUE(rig.SaveScreen("quit_board.png"));
  {
    // On the screen: OK's left edge mirrored about the board's centre
    // lands on Cancel's right edge.
    const ImageInfo okImage = rig.Image("btn_gameset_ok");
    const ImageInfo cancelImage = rig.Image("btn_gameset_cancel");
    // The row through the middle of the buttons, matching the height / 2 row read from the
    // pictures.
    const int y = static_cast<int>(ok->GetY());
    const int okX = static_cast<int>(ok->GetLeft()) + 3;
    // A pixel column p covers p to p + 1, so its mirror about the centre c is 2c - p - 1. With c =
    // 640, column 600 goes to 679; without the - 1 the sample would lie one column too far right.
    const int mirrored = static_cast<int>(2 * quit->GetX()) - okX - 1;
    const int col = mirrored - static_cast<int>(cancel->GetLeft());
    // Compares two colours channel by channel and lets each differ by 4, so that small blending
    // differences do not fail the check.
    auto near = [](uint32_t a, uint32_t b) {
      for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 4) return false;
      return true;
    };
    EXPECT_TRUE(near(rig.ScreenPixel(okX, y), Rig::ImagePixel(okImage, 3, okImage.height / 2) & 0xFFFFFF));
    // Column 3 from the left should mirror to the fourth from the right, width - 4. Rounded
    // positions may shift that a little, so the last six columns are accepted. These are ASSERTs
    // because col is used as an index into the picture next.
    ASSERT_GE(col, cancelImage.width - 6);
    ASSERT_LT(col, cancelImage.width);
    EXPECT_TRUE(
        near(rig.ScreenPixel(mirrored, y), Rig::ImagePixel(cancelImage, col, cancelImage.height / 2) & 0xFFFFFF));
  }
  // Hidden first, so that the second call really has to show the board again and not merely find
  // it open.
  quit->OnEvent(MakeEvent(quit->GetId(), EV_HIDE));
  rig.view->ShowQuitBoard();
  EXPECT_EQ(rig.view->GetQuitBoard(), quit);  // made once

  rig.view->ShowSystemBoard(plat::Utf8ToGbk("系统维护"), 255, 14);
  CanvasObject* sys = rig.view->GetSystemBoard();
  ASSERT_NE(sys, nullptr);
  EXPECT_TRUE(sys->IsVisible());
  // The system board's centre lies a third of the way down the table.
  EXPECT_EQ(static_cast<int>(sys->GetY()), t.top + t.Height() / 3);
  EXPECT_EQ(rig.host.sounds.back(), "snd_dang");
  EXPECT_TRUE(rig.watch->Complete());
}

TEST_F(ExitFlow, MessageBoardsStackAndAnswer) {
  const int z0 = rig.view->GetIntVar(FP_BOARD_Z);
  rig.view->ShowMessageBoard(plat::Utf8ToGbk("再见"), 10, 0x30, plat::Utf8ToGbk("cvf抱歉"));
  rig.view->ShowMessageBoard(plat::Utf8ToGbk("再会"), 10, 0x30, plat::Utf8ToGbk("cvf抱歉"));
  ASSERT_EQ(rig.view->boards.size(), 2u);
  // Each board opened raises the view's depth counter by one. That places a newer board in front
  // of an older one, as the depths below confirm.
  EXPECT_EQ(rig.view->GetIntVar(FP_BOARD_Z), z0 + 2);
  GameObject* first = rig.view->FindObject(rig.view->boards[0].boxId);
  GameObject* second = rig.view->FindObject(rig.view->boards[1].boxId);
  ASSERT_TRUE(first && second);
  EXPECT_GT(second->GetDepth(), first->GetDepth());
  EXPECT_EQ(rig.view->boards[0].ok.messageId, FE_LEAVE_TABLE);
  EXPECT_EQ(rig.view->boards[0].cancel.messageId, FE_CLOSE_WINDOW);
  EXPECT_EQ(static_cast<int>(first->GetX()), 640);
  rig.Step(2);
  EXPECT_TRUE(rig.SaveScreen("message_boards.png"));
  // The window buttons: close, minimise.
  rig.view->OnEvent(MakeEvent(Me(), FE_CLOSE));
  rig.view->OnEvent(MakeEvent(Me(), FE_MINIMIZE));
  EXPECT_TRUE(rig.host.Called("Close"));
  EXPECT_TRUE(rig.host.Called("Minimize"));
  EXPECT_TRUE(rig.watch->Complete());
}

TEST_F(ExitFlow, BoardsOfEqualTextReplaceEachOtherAndTheOldestGoesPastTheLimit) {
  // A dismissed board may still be found for a few steps before it is removed, so finding the
  // object is not enough: it must also be visible and not have answered. A removed board gives a
  // null pointer, which the cast passes on and the test takes as not shown.
  auto shown = [&](int32_t id) {
    auto* box = dynamic_cast<SystemMessageBox*>(rig.view->FindObject(id));
    return box && box->IsVisible() && !box->HasAnswered();
  };
  // The same text again replaces the shown board, which answers nothing.
  rig.view->ShowMessageBoard(plat::Utf8ToGbk("系统消息"), 5, 1, "");
  rig.view->ShowMessageBoard(plat::Utf8ToGbk("系统消息"), 8, 1, "");
  ASSERT_EQ(rig.view->boards.size(), 2u);
  EXPECT_FALSE(shown(rig.view->boards[0].boxId));
  EXPECT_TRUE(shown(rig.view->boards[1].boxId));
  EXPECT_EQ(rig.view->ShownBoards(), 1u);
  // Past the 5 seconds of the first board but short of the 8 of the second. The next wait reaches
  // 9.5 seconds, when only the second can have answered.
  rig.Wait(6500);
  EXPECT_FALSE(rig.host.Called("LeaveTable")) << "the replaced board's countdown is gone with it";
  rig.Wait(3000);
  EXPECT_TRUE(rig.host.Called("LeaveTable")) << "the newer board answers at its own time";

  // A flood of different texts keeps the newest boards up to the limit.
  rig.view->boards.clear();
  const size_t limit = GameFrameView::kMaxBoards;
  // The texts differ by their number, so none replaces another by equal text and only the limit
  // can remove boards.
  for (int i = 0; i < 50; ++i) rig.view->ShowMessageBoard(plat::Utf8ToGbk("第" + std::to_string(i) + "条"), 60, 1, "");
  EXPECT_EQ(rig.view->ShownBoards(), limit);
  // Boards are numbered in the order they were opened, so the last ones must be left: with a limit
  // of 4 these would be 46 to 49.
  for (size_t i = 0; i < 50; ++i) EXPECT_EQ(shown(rig.view->boards[i].boxId), i >= 50 - limit) << i;
  // The plain message box is one of them.
  rig.view->ShowPlainMessageBox(plat::Utf8ToGbk("第49条"));
  // The plain box has the same text as board 49 and so takes its place. The number shown stays at
  // the limit, and no other board has to go.
  EXPECT_EQ(rig.view->ShownBoards(), limit);
  EXPECT_FALSE(shown(rig.view->boards[49].boxId));
  // The dismissed boards are removed: the view keeps no more than the limit.
  rig.Step(3);
  // Counts the recorded boards that still exist as objects. The plain box is not in this list, so
  // with board 49 replaced one less than the limit remains.
  size_t alive = 0;
  for (const BoardCall& c : rig.view->boards) alive += rig.view->FindObject(c.boxId) != nullptr;
  EXPECT_EQ(alive, limit - 1);
}

TEST_F(ExitFlow, AnotherPlayersNewerLeaveRequestReplacesTheirShownOne) {
  for (int32_t user : {42, 43, 44, 45, 46, 47}) rig.host.records[user] = MakePlayer(user, "丁", 1);
  auto ask = [&](int32_t user, const char* reason) {
    rig.view->OnLeaveRequest({.userId = user, .reason = plat::Utf8ToGbk(reason)});
  };
  // The reason alternates, so equal text cannot be what replaces the board: a newer request
  // replaces the shown one because it comes from the same player. A hundred requests leave one
  // board.
  for (int i = 0; i < 100; ++i) ask(42, i % 2 ? "家里有事" : "有急事");
  EXPECT_EQ(rig.view->ShownRequestBoards(), 1u);
  // Five more players make six requesters, and now the limit on request boards decides how many
  // stay.
  for (int32_t user : {43, 44, 45, 46, 47}) ask(user, "有急事");
  EXPECT_EQ(rig.view->ShownRequestBoards(), GameFrameView::kMaxRequestBoards);
  // The dismissed requests answer nothing; the shown ones refuse on their own.
  rig.Wait(29000);
  // Still short of the 31 seconds after which a request refuses by itself, so an answer here could
  // only come from a dismissed board.
  EXPECT_TRUE(rig.host.answers.empty());
  rig.Wait(3000);
  // One refusal for each board still shown. A larger count would mean that replaced requests had
  // answered too.
  EXPECT_EQ(rig.host.answers.size(), GameFrameView::kMaxRequestBoards);
}

TEST_F(ExitFlow, AutoPlayAnimationRunsAndStops) {
  rig.view->ShowAutoPlay(1);
  SpriteObject* s = rig.view->GetAutoPlayAnimation();
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->IsVisible());
  EXPECT_DOUBLE_EQ(s->GetDepth(), kAutoPlayDepth);
  // Remembered to show that the animation really runs: after half a second another frame must be
  // current.
  const int f0 = s->GetCurrentFrame();
  rig.Wait(500);
  EXPECT_NE(s->GetCurrentFrame(), f0);
  rig.view->ShowAutoPlay(0);
  EXPECT_FALSE(s->IsVisible());
  rig.view->ShowAutoPlay(1);
  // Stopping only hides the sprite, and starting again shows the same one, so repeated switching
  // does not pile up objects.
  EXPECT_EQ(rig.view->GetAutoPlayAnimation(), s);
  EXPECT_TRUE(rig.watch->Complete());
}

namespace {

// Pixels of a canvas drawn in strong red (what a "<color=255>" tag gives).
int RedPixels(CanvasObject* c) {
  int n = 0;
  for (int y = 0; y < c->PixelHeight(); ++y)
    for (int x = 0; x < c->PixelWidth(); ++x) {
      // A COLORREF keeps red in the lowest byte, the reverse of the screen pixels used elsewhere
      // in these tests, so the shifts differ from those.
      const uint32_t rgb = c->GetPixelRGB(x, y);  // COLORREF
      const int r = rgb & 0xFF, g = (rgb >> 8) & 0xFF, b = (rgb >> 16) & 0xFF;
      // The comparison adds 1 or 0. Black, grey and the green 0x00A000 used below all fail it, so
      // ordinary text does not count.
      n += r > 200 && g < 80 && b < 80;
    }
  return n;
}

}  // namespace

// Player names and server texts come from outside, so a tag in them must appear as letters and not
// change the drawing. Red pixels show whether the colour tag was obeyed.
TEST(OutsideTexts, NamesAndServerTextsHoldingTagsAreDrawnAsText) {
  Rig rig(1280, 720);
  rig.Start();
  const std::string tag = plat::Utf8ToGbk("<color=255>丙丙丙<size=30>");
  PLAYER_RECORD r = MakePlayer(9, "x");
  plat::SetFieldText(r.nickname, sizeof r.nickname, tag);
  rig.view->ShowPlayerCard(&r);
  EXPECT_EQ(RedPixels(rig.view->GetPlayerBoard()), 0);
  // The text colour is a green without any red, so red pixels could only come from an obeyed tag.
  rig.view->ShowSystemBoard(tag + tag, 0x00A000, 14);
  EXPECT_EQ(RedPixels(rig.view->GetSystemBoard()), 0);
  // The same text drawn without the escape does turn red: the check sees tags.
  CanvasObject* probe = rig.view->CreateCanvas(200, 40, 0xFFFFFF);
  probe->SetFont(14, 400, kWidgetFace);
  probe->SetTextColour(0x00A000, 1.0);
  probe->DrawText(0, 0, tag.c_str());
  // Without this check, a count of 0 above could also mean that RedPixels never finds anything.
  EXPECT_GT(RedPixels(probe), 0);
}

TEST(PlayerCard, MatchPlayersCardFromTheirRecordOrTheNotification) {
  Rig rig(1280, 720);
  rig.host.matchMode = true;
  rig.Start();
  MATCH_PLAYER_RECORD m{};
  // The record is filled by byte offset: the word at 0 is the user id and the one at 16 the
  // character id, as the checks on the shown card confirm.
  PutWord(m, 0, 55);
  PutWord(m, 16, 1);
  // Three letters without a terminating zero: the record was cleared by m{}, so the byte after
  // them already ends the name.
  std::memcpy(m.bytes + 20, "abc", 3);
  PutWord(m, 96, 2);    // rank badge
  PutWord(m, 100, 40);  // rank points
  PutWord(m, 264, 80);  // of the next rank
  PutWord(m, 108, 3);
  PutWord(m, 112, 1);
  rig.host.matchPlayers[55] = m;
  // A seated player in a room with option bit 3 sees only the own card.
  rig.host.roomOptions = 0x8;
  rig.view->ShowMatchPlayerDetail(55, 0, 0);
  // The refusal comes before anything is made: no board exists yet, hidden or not.
  EXPECT_EQ(rig.view->GetPlayerBoard(), nullptr);
  rig.host.roomOptions = 0;
  rig.view->ShowMatchPlayerDetail(55, 0, 0);
  CanvasObject* board = rig.view->GetPlayerBoard();
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(rig.view->GetShownUserId(), 55);
  EXPECT_EQ(rig.view->GetShownCharacterId(), 1);
  // Unknown: nobody is shown and the board hides.
  rig.view->ShowMatchPlayerDetail(56, 0, 0);
  EXPECT_EQ(rig.view->GetShownUserId(), -1);
  EXPECT_FALSE(board->IsVisible());

  // Notification 211241 carries a whole card (the sink refuses a short one).
  MatchPlayerCard card;
  card.userId = 77;
  card.characterId = 1;
  // The card is shown from the notification alone: the host has a match record for user 55 but
  // none for 77.
  rig.view->ShowPlayer(card);
  EXPECT_EQ(rig.view->GetShownUserId(), 77);
  EXPECT_TRUE(board->IsVisible());
  // A card shown this way is pinned, so it stays until it is closed and does not fade when the
  // mouse leaves.
  EXPECT_EQ(rig.view->IsBoardPinned(), 1);
  rig.Step(2);
  EXPECT_TRUE(rig.SaveScreen("match_player_card.png"));
  rig.watch->Allow("Character77Type3.imge");
  EXPECT_TRUE(rig.watch->Complete());
}
