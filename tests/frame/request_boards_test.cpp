// The request boards with the generated skin: their text-block sizes for
// short and long names, the notice look (no close button, the avatar on its
// background), names and reasons holding markup shown as typed, the leave
// request refused by its time-out, the view-cards request waiting, the text
// input board's typed text and limit, and a screenshot of each board.
#include "frame/request_boards.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/engine_events.h"
#include "platform/text.h"
#include "tests/frame/board_test_support.h"

namespace {

constexpr int32_t kAgree = 72000001;
constexpr int32_t kRefuse = 72000002;
constexpr int kH = 14;

std::string G(const char* utf8) { return plat::Utf8ToGbk(utf8); }

class RequestBoardTest : public boardtest::BoardScreen {
 protected:
  EventRecord Agree() const { return MakeEvent(scene_->GetId(), kAgree, 5, 1); }
  EventRecord Refuse() const { return MakeEvent(scene_->GetId(), kRefuse, 5, 0); }

  ViewCardsRequestBox* ViewCards(const std::string& gbkName) {
    auto* box = OpenBoard<ViewCardsRequestBox>(*scene_);
    const EventRecord a = Agree(), r = Refuse();
    const std::string avatar = G("cvf打牌");
    box->Setup(gbkName, avatar.c_str(), &a, &r);
    PlaceBoard(*box, 90000);
    Step();
    return box;
  }
  LeaveRequestBox* Leave(const std::string& gbkName, const std::string& gbkReason, int seconds = 30) {
    auto* box = OpenBoard<LeaveRequestBox>(*scene_);
    const EventRecord a = Agree(), r = Refuse();
    const std::string avatar = G("cvf打牌");
    box->Setup(gbkName, gbkReason, avatar.c_str(), &a, &r, seconds);
    PlaceBoard(*box, 90000);
    Step();
    return box;
  }
  ListChoiceBox* Choice(int limit = 60) {
    auto* box = OpenBoard<ListChoiceBox>(*scene_);
    const EventRecord a = Agree(), r = Refuse();
    box->Setup(G("游戏还没结束，强退操作将扣除大量银子。输入理由请求其他玩家同意。（最多30个汉字，最多请求2次）"), &a, &r,
               3);
    box->SetInputLimit(limit);
    PlaceBoard(*box, 90000);
    Step();
    return box;
  }
  void Type(RichTextEdit* editor, const std::string& gbk) {
    for (size_t i = 0; i < gbk.size(); ++i) {
      InputData in;
      in.chars[0] = gbk[i];
      if (static_cast<unsigned char>(gbk[i]) > 0x80 && i + 1 < gbk.size()) in.chars[1] = gbk[++i];
      editor->SendEvent(MakeEvent(editor->GetId(), EV_CHAR, 0, reinterpret_cast<intptr_t>(&in)));
    }
  }
  // Pixels of the text canvas's area on the screen that are mostly red or
  // mostly green.
  void CountColours(CanvasObject* c, int& red, int& green) {
    red = green = 0;
    for (int y = static_cast<int>(c->GetTop()); y < static_cast<int>(c->GetBottom()); ++y)
      for (int x = static_cast<int>(c->GetLeft()); x < static_cast<int>(c->GetRight()); ++x) {
        const uint32_t p = Pixel(x, y);
        const int r = p >> 16 & 255, g = p >> 8 & 255, b = p & 255;
        red += r > 150 && g < 90 && b < 90;
        green += g > 150 && r < 90 && b < 90;
      }
  }
};

TEST_F(RequestBoardTest, NoticeTextBlocksFollowTheNameLength) {
  struct Case {
    int nameBytes;
    int columns;
  };
  // (bytes + 10) / 2 columns, at least 12.
  const Case cases[] = {{4, 12}, {14, 12}, {15, 12}, {16, 13}, {20, 15}, {31, 20}};
  for (const Case& c : cases) {
    const std::string name(static_cast<size_t>(c.nameBytes), 'n');
    ViewCardsRequestBox* view = ViewCards(name);
    EXPECT_EQ(view->GetNameLength(), c.nameBytes);
    EXPECT_EQ(view->GetTextWidth(), c.columns * kH) << c.nameBytes;
    EXPECT_EQ(view->GetTextHeight(), 2 * kH);
    // Icon flag: g / 2 + text + icon + g.
    EXPECT_EQ(view->TargetRect(FramePanel::kClient).Width(), 10 + c.columns * kH + 40 + 21);
    LeaveRequestBox* leave = Leave(name, G("有事先走"));
    EXPECT_EQ(leave->GetTextWidth(), c.columns * kH) << c.nameBytes;
    // One line of reason at that width, plus two rows.
    EXPECT_EQ(leave->GetTextHeight(), leave->GetTextCanvas()->MeasureText(leave->GetReason().c_str(),
                                                                          leave->GetTextWidth()) + 2 * kH);
    EXPECT_GE(leave->GetTextHeight(), 3 * kH);
    view->GetOkButton()->FireClick();
    leave->GetOkButton()->FireClick();
    Step();
  }
  // A long reason wraps onto more lines and makes the board higher.
  LeaveRequestBox* shortReason = Leave("abcd", G("走"));
  LeaveRequestBox* longReason = Leave("abcd", G("我家里有很急的事情必须马上离开，实在抱歉，请大家同意让我先走一步吧"));
  EXPECT_GT(longReason->GetTextHeight(), shortReason->GetTextHeight());
}

TEST_F(RequestBoardTest, NoticeBoardsShowTheAvatarOnItsBackgroundAndNoCloseButton) {
  ViewCardsRequestBox* box = ViewCards(G("小明"));
  EXPECT_EQ(box->GetCloseButton(), nullptr);
  EXPECT_TRUE(box->GetTitle().empty());
  ASSERT_NE(box->GetIcon(), nullptr);
  SpriteObject* back = box->GetAvatarBackground();
  ASSERT_NE(back, nullptr);
  EXPECT_DOUBLE_EQ(back->GetX(), box->GetIcon()->GetX());
  EXPECT_DOUBLE_EQ(back->GetY(), box->GetIcon()->GetY());
  EXPECT_NEAR(back->GetDepth(), box->GetIcon()->GetDepth() - 1e-7, 1e-9);
  EXPECT_TRUE(box->GetIcon()->HasChild(back->GetId()));
  // The accept and refuse pictures, split about the centre.
  ASSERT_NE(box->GetCancelButton(), nullptr);
  EXPECT_LT(box->GetOkButton()->GetX(), box->GetCancelButton()->GetX());
  EXPECT_EQ(box->GetBoxFlags(), 0x15u);
}

TEST_F(RequestBoardTest, ANameHoldingMarkupIsShownAsText) {
  // Without the escape "<c=65280>" would turn the name green.
  const std::string name = "<c=65280>evil";
  ViewCardsRequestBox* box = ViewCards(name);
  EXPECT_EQ(box->GetNameLength(), static_cast<int>(name.size()));
  EXPECT_EQ(box->GetFirstLine(), "<c=255>#<c=65280#>evil<c=0> " + G("请求看牌!"));
  Run(50);
  int red = 0, green = 0;
  CountColours(box->GetTextCanvas(), red, green);
  EXPECT_EQ(green, 0);
  EXPECT_GT(red, 60);  // every character of the name, its brackets too
  SaveShot("request_view_cards_markup_name");

  LeaveRequestBox* leave = Leave("a<b", G("理由<c=65280>绿"));
  EXPECT_EQ(leave->GetReason(), G("理由#<c=65280#>绿"));
  Run(50);
  CountColours(leave->GetTextCanvas(), red, green);
  EXPECT_EQ(green, 0);
}

TEST_F(RequestBoardTest, AnUnansweredLeaveRequestIsRefusedAfter31Seconds) {
  LeaveRequestBox* box = Leave(G("小红"), G("有事"), 30);
  const int32_t id = box->GetId();
  EXPECT_EQ(box->GetCountdownCanvas(), nullptr);  // the ticks only
  const uint64_t start = ElapsedMs();
  Run(30900);
  EXPECT_TRUE(scene_->heard.empty());
  Run(300);
  ASSERT_EQ(Messages(), std::vector<int32_t>({kRefuse}));
  EXPECT_EQ(scene_->heard[0].param1, 5);
  EXPECT_EQ(scene_->heard[0].param2, 0);
  const uint64_t at = scene_->heard[0].atMs - kStartMs - start;
  EXPECT_GE(at, 31000u);
  EXPECT_LE(at, 31100u);
  Run(100);
  EXPECT_FALSE(Alive(id));
}

TEST_F(RequestBoardTest, AgreeAndRefuseSendTheirRecords) {
  LeaveRequestBox* agreed = Leave(G("甲"), G("理由"));
  agreed->GetOkButton()->FireClick();
  LeaveRequestBox* refused = Leave(G("乙"), G("理由"));
  refused->GetCancelButton()->FireClick();
  Run(40000);  // neither time-out answers again
  ASSERT_EQ(Messages(), std::vector<int32_t>({kAgree, kRefuse}));
  EXPECT_EQ(scene_->heard[0].param2, 1);
  EXPECT_EQ(scene_->heard[1].param2, 0);
}

TEST_F(RequestBoardTest, AViewCardsRequestNeverTimesOut) {
  ViewCardsRequestBox* box = ViewCards(G("丙"));
  const int32_t id = box->GetId();
  Run(60000);
  EXPECT_TRUE(scene_->heard.empty());
  EXPECT_TRUE(Alive(id));
  box->GetCancelButton()->FireClick();
  EXPECT_EQ(Messages(), std::vector<int32_t>({kRefuse}));
}

TEST_F(RequestBoardTest, TheTextInputBoardSendsWhatWasTyped) {
  ListChoiceBox* box = Choice(60);
  RichTextEdit* editor = box->GetEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(box->GetTextWidth(), 17 * kH);
  // Rows x h + the text's height (at least four rows) + 6.
  const int measured = box->GetTextCanvas()->MeasureText(
      G("游戏还没结束，强退操作将扣除大量银子。输入理由请求其他玩家同意。（最多30个汉字，最多请求2次）").c_str(), 17 * kH);
  EXPECT_EQ(box->GetTextHeight(), 3 * kH + std::max(measured, 4 * kH) + 6);
  // The editor: centred on the text block, its bottom on the block's.
  CanvasObject* text = box->GetTextCanvas();
  EXPECT_DOUBLE_EQ(editor->GetX(), text->GetX());
  EXPECT_NEAR(editor->GetBottom(), text->GetTop() + box->GetTextHeight(), 1.0);
  EXPECT_EQ(editor->GetMaxLength(), 60);
  ASSERT_NE(box->GetCloseButton(), nullptr);

  Type(editor, G("我有急事先走了"));  // seven characters
  Run(50);
  SaveShot("request_list_choice");
  box->GetOkButton()->FireClick();
  ASSERT_EQ(Messages(), std::vector<int32_t>({kAgree}));
  const char* typed = reinterpret_cast<const char*>(scene_->heard[0].param1);
  ASSERT_NE(typed, nullptr);
  EXPECT_EQ(std::strlen(typed), 14u);
  EXPECT_EQ(std::string(typed), G("我有急事先走了"));
  FreeEventBlock(scene_->heard[0].param1);
}

TEST_F(RequestBoardTest, TheEditorRefusesInputBeyondItsLimitAndCancelSendsNoText) {
  ListChoiceBox* box = Choice(6);
  Type(box->GetEditor(), G("一二三四五"));
  EXPECT_EQ(box->GetEditor()->GetText(), G("一二三"));
  box->GetCloseButton()->FireClick();  // the close button means Cancel
  ASSERT_EQ(Messages(), std::vector<int32_t>({kRefuse}));
  EXPECT_EQ(scene_->heard[0].param1, 5);  // the Cancel record unchanged
}

TEST_F(RequestBoardTest, AnEmptyReasonSendsAnEmptyText) {
  ListChoiceBox* box = Choice();
  box->GetOkButton()->FireClick();
  ASSERT_EQ(Messages(), std::vector<int32_t>({kAgree}));
  EXPECT_STREQ(reinterpret_cast<const char*>(scene_->heard[0].param1), "");
  FreeEventBlock(scene_->heard[0].param1);
}

TEST_F(RequestBoardTest, ScreenshotsOfTheNoticeBoards) {
  ViewCardsRequestBox* view = ViewCards(G("玩家小明"));
  MoveObjectTo(*view, 300, 300);
  LeaveRequestBox* leave = Leave(G("玩家小红"), G("家里有急事，请大家同意我先退出，谢谢！"));
  MoveObjectTo(*leave, 700, 300);
  Run(100);
  SaveShot("request_boards");
  // Each board shows its template over the clear screen, its first line
  // red (the name) and black, the accept button green, the refuse button red.
  for (NoticeRequestBox* box : {static_cast<NoticeRequestBox*>(view), static_cast<NoticeRequestBox*>(leave)}) {
    int red = 0, green = 0;
    CountColours(box->GetTextCanvas(), red, green);
    EXPECT_GT(red, 40);
    const uint32_t ok = Pixel(static_cast<int>(box->GetOkButton()->GetLeft()) + 4,
                              static_cast<int>(box->GetOkButton()->GetY()));
    const uint32_t no = Pixel(static_cast<int>(box->GetCancelButton()->GetLeft()) + 4,
                              static_cast<int>(box->GetCancelButton()->GetY()));
    EXPECT_GT(int(ok >> 8 & 255), int(ok >> 16 & 255) + 30);
    EXPECT_GT(int(no >> 16 & 255), int(no >> 8 & 255) + 30);
    // The rule under the first line, 0xbdd0b4 (COLORREF) = RGB b4 d0 bd.
    const int ruleY = static_cast<int>(box->GetTextCanvas()->GetTop()) + kH + 5;
    const uint32_t rule = Pixel(static_cast<int>(box->GetTextCanvas()->GetRight()) - 3, ruleY);
    // (within the blitter's rounding of 1 per channel)
    EXPECT_NEAR(int(rule >> 16 & 255), 0xb4, 1);
    EXPECT_NEAR(int(rule >> 8 & 255), 0xd0, 1);
    EXPECT_NEAR(int(rule & 255), 0xbd, 1);
  }
}

}  // namespace
