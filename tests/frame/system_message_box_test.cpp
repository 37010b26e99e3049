// The system message box on the fake clock with the generated skin: its
// geometry from the font size, its buttons by the flags, the countdown and
// its time-out answer, the link opened before the OK record, answering
// once, stacking, and a screenshot.
#include "frame/system_message_box.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/text.h"
#include "tests/frame/board_test_support.h"

namespace {

// Message ids that Make puts into the two event records; the tests tell an OK answer from a Cancel
// by them alone.
constexpr int32_t kOk = 71000001;
constexpr int32_t kCancel = 71000002;

// Stands in for the services the box asks for its title and its link. It writes an opened address
// into the caller's log, which it does not own and which has to outlive it.
class RecordingServices : public MessageBoxServices {
 public:
  explicit RecordingServices(std::vector<std::string>* log) : log_(log) {}
  std::string GetGameName() const override { return plat::Utf8ToGbk("测试麻将"); }
  // The flag is appended as plain text, so the expected address can be written out by hand: flag 3
  // gives "?sign=3".
  std::string BuildSignedUrl(const std::string& link, int signFlag) const override {
    return link + "?sign=" + std::to_string(signFlag);
  }
  bool OpenUrl(const std::string& url) override {
    log_->push_back("open " + url);
    return true;
  }

 private:
  std::vector<std::string>* log_;
};

class MessageBoxTest : public boardtest::BoardScreen {
 protected:
  // Opens a box on the scene, sets it up from UTF-8 text turned into GBK, and steps once before
  // handing it out. With records false both event records are null, which leaves the box nothing
  // to send.
  SystemMessageBox* Make(const std::string& utf8Text, int seconds, uint32_t flags, const char* icon = nullptr,
                         bool records = true) {
    auto* box = OpenBoard<SystemMessageBox>(*scene_);
    EXPECT_NE(box, nullptr);
    // The last argument differs as well, 1 for OK and 2 for Cancel, so a test can see that the
    // record's parameter arrives along with its message id.
    const EventRecord ok = MakeEvent(scene_->GetId(), kOk, 1), cancel = MakeEvent(scene_->GetId(), kCancel, 2);
    // The converted name needs a named local, because Setup gets a pointer into it. Without an
    // icon Setup gets null, not an empty name.
    const std::string iconName = icon ? plat::Utf8ToGbk(icon) : std::string();
    box->Setup(plat::Utf8ToGbk(utf8Text), records ? &ok : nullptr, records ? &cancel : nullptr, seconds, flags,
               icon ? iconName.c_str() : nullptr);
    // The number grows with each box a test makes, 90000 and then 90001, so two boxes of one test
    // never share it.
    PlaceBoard(*box, 90000 + boards_++);
    Step();
    return box;
  }
  int boards_ = 0;
};

TEST_F(MessageBoxTest, GeometryFollowsTheFontSize) {
  SystemMessageBox* box = Make("这是一条消息。", 0, 0);
  // The expected sizes follow from the font size h and the side margin g, one and a half times h.
  // The text is 17 * 14 = 238 wide, and with 21 on both sides the client area is 280.
  const int h = 14, g = 21;
  ASSERT_EQ(box->GetFontSize(), h);
  const IntRect& client = box->TargetRect(FramePanel::kClient);
  EXPECT_EQ(client.Width(), g + 17 * h + 0 + g);  // 280
  EXPECT_EQ(box->GetTextWidth(), 238);
  EXPECT_EQ(box->GetTextHeight(), 56);  // one line, at least four rows
  const int buttonHeight = box->GetButtonHeight();
  EXPECT_EQ(buttonHeight, 26);
  // 26 for the button row, 28 for the margins above and below the text, 56 for the text and 14 at
  // the bottom make 124.
  EXPECT_EQ(client.Height(), buttonHeight + 2 * h + 56 + h);

  // The board's position is cut to whole pixels before offsets are added. The client rectangle is
  // relative to the board, so its left and top are added to these.
  const int left = static_cast<int>(box->GetLeft()), top = static_cast<int>(box->GetTop());
  CanvasObject* text = box->GetTextCanvas();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(static_cast<int>(text->GetLeft()), left + client.left + g);
  EXPECT_EQ(static_cast<int>(text->GetTop()), top + client.top + h);
  EXPECT_EQ(box->GetContent(), text);

  // OK alone, centred on the board, on the button row; no Cancel.
  ASSERT_NE(box->GetOkButton(), nullptr);
  EXPECT_EQ(box->GetCancelButton(), nullptr);
  // The middle of the button row: 14 + 56 + 14 + 13 = 97 below the client top. The buttons' X and
  // Y are compared as centres, not corners.
  const double rowY = top + client.top + h + 56 + h + buttonHeight / 2;
  EXPECT_DOUBLE_EQ(box->GetOkButton()->GetX(), left + static_cast<int>(box->GetWidth()) / 2);
  EXPECT_DOUBLE_EQ(box->GetOkButton()->GetY(), rowY);
  EXPECT_NEAR(box->GetOkButton()->GetDepth(), box->GetDepth() + 0.02, 1e-9);

  // The close button: right edge 7 inside, top 1 below the board's top.
  Button* close = box->GetCloseButton();
  ASSERT_NE(close, nullptr);
  EXPECT_DOUBLE_EQ(close->GetRight(), box->GetRight() - 7);
  EXPECT_DOUBLE_EQ(close->GetTop(), box->GetTop() + 1);
  EXPECT_EQ(box->GetCountdownCanvas(), nullptr);
}

TEST_F(MessageBoxTest, CancelAndIconWidenTheBoardAndSplitTheButtons) {
  SystemMessageBox* box = Make("你好", 10, 0x35, "cvf疑问");
  const int h = 14, g = 21;
  ASSERT_NE(box->GetIcon(), nullptr);
  EXPECT_EQ(box->GetIconWidth(), 40);
  const IntRect& client = box->TargetRect(FramePanel::kClient);
  // With an icon the left margin shrinks from 21 to g / 2, which is 10 in whole numbers: 10 + 238
  // + 40 + 21 = 309.
  EXPECT_EQ(client.Width(), g / 2 + 238 + 40 + g);
  const int left = static_cast<int>(box->GetLeft()), top = static_cast<int>(box->GetTop());
  // The icon's top-left corner at (client left + g / 2, client top + margin).
  EXPECT_DOUBLE_EQ(box->GetIcon()->GetLeft(), left + client.left + g / 2);
  EXPECT_DOUBLE_EQ(box->GetIcon()->GetTop(), top + client.top + h);
  EXPECT_EQ(static_cast<int>(box->GetTextCanvas()->GetLeft()), left + client.left + 40 + g);

  const double centre = left + static_cast<int>(box->GetWidth()) / 2;
  ASSERT_NE(box->GetCancelButton(), nullptr);
  // The two buttons keep a gap of 20 between them, split evenly about the board's centre.
  EXPECT_DOUBLE_EQ(box->GetOkButton()->GetRight(), centre - 10);
  EXPECT_DOUBLE_EQ(box->GetCancelButton()->GetLeft(), centre + 10);
  EXPECT_DOUBLE_EQ(box->GetOkButton()->GetY(), box->GetCancelButton()->GetY());

  // The countdown: h x digits / 2 wide, h high, one width left of the text
  // block's right edge, on the button row.
  CanvasObject* countdown = box->GetCountdownCanvas();
  ASSERT_NE(countdown, nullptr);
  // The starting value 10 has two digits: 14 * 2 / 2 = 14.
  EXPECT_EQ(countdown->PixelWidth(), 14);
  EXPECT_EQ(countdown->PixelHeight(), 14);
  EXPECT_DOUBLE_EQ(countdown->GetX(), left + client.left + 40 + g + 238 - 14);
  EXPECT_DOUBLE_EQ(countdown->GetY(), box->GetOkButton()->GetY());
}

// Bit 0x4 decides the time-out answer: 0x5 ends in Cancel, while 0x1 still ends in OK. A count
// from 10 takes 11 seconds, because the 0 is shown for a full second too.
TEST_F(MessageBoxTest, TimeOutAndCloseButtonFollowTheFlags) {
  struct Case {
    const char* what;
    uint32_t flags;
    bool byClose;  // answer with the close button instead of waiting
    int32_t answer;
    uint64_t atLeastMs, atMostMs;
  };
  const Case cases[] = {
      {"0x5 runs out: Cancel after 11 s", 0x5, false, kCancel, 11000, 11100},
      {"0x5 close button: Cancel", 0x5, true, kCancel, 0, 100},
      {"0 runs out: OK", 0, false, kOk, 11000, 11100},
      {"0 close button: OK", 0, true, kOk, 0, 100},
      {"0x1 runs out: OK", 0x1, false, kOk, 11000, 11100},
  };
  for (const Case& c : cases) {
    // The cases share one scene, so old answers are cleared to let the size check below count this
    // case alone.
    scene_->heard.clear();
    SystemMessageBox* box = Make("倒计时", 10, c.flags);
    // The id is taken while the box is there; once it has answered, the pointer may no longer be
    // used and only Alive(id) can be asked.
    const int32_t id = box->GetId();
    const uint64_t start = ElapsedMs();
    if (c.byClose) box->GetCloseButton()->FireClick();
    std::vector<int> shown;
    // 1200 steps of 10 ms cover 12 seconds, more than the longest allowed wait. A box that never
    // answers therefore ends the loop and fails the size check instead of hanging.
    for (int i = 0; i < 1200 && scene_->heard.empty(); ++i) {
      Step(10);
      // Only changes of the number are noted, and the box is read only while it still lives.
      if (Alive(id) && (shown.empty() || shown.back() != box->GetSecondsLeft())) shown.push_back(box->GetSecondsLeft());
    }
    ASSERT_EQ(scene_->heard.size(), 1u) << c.what;
    EXPECT_EQ(scene_->heard[0].message, c.answer) << c.what;
    // Heard times are absolute on the fake clock, so both its starting value and the time already
    // elapsed at this case's start come off.
    const uint64_t at = scene_->heard[0].atMs - kStartMs - start;
    EXPECT_GE(at, c.atLeastMs) << c.what;
    EXPECT_LE(at, c.atMostMs) << c.what;
    if (!c.byClose) {
      // 10, 9, ..., 0 were shown before the answer.
      ASSERT_GE(shown.size(), 11u) << c.what;
      EXPECT_EQ(shown.front(), 10);
      EXPECT_EQ(shown[10], 0);
    }
    Run(100);
    EXPECT_FALSE(Alive(id)) << c.what;
    // Nothing more comes from the countdown once answered.
    Run(5000);
    EXPECT_EQ(scene_->heard.size(), 1u) << c.what;
  }
}

TEST_F(MessageBoxTest, AnswersOnceAndTwoBoardsAreIndependent) {
  SystemMessageBox* first = Make("第一", 0, 0x1);
  SystemMessageBox* second = Make("第二", 0, 0x1);
  EXPECT_GT(second->GetDepth(), first->GetDepth());
  EXPECT_GT(second->GetOkButton()->GetDepth(), first->GetOkButton()->GetDepth());
  const int32_t firstId = first->GetId(), secondId = second->GetId();
  second->GetCancelButton()->FireClick();
  // Both clicks come before the next Step, while the second box and its buttons still exist.
  second->GetOkButton()->FireClick();  // a second answer is ignored
  Step();
  EXPECT_EQ(Messages(), std::vector<int32_t>({kCancel}));
  EXPECT_FALSE(Alive(secondId));
  EXPECT_TRUE(Alive(firstId));
  first->GetOkButton()->FireClick();
  Step();
  EXPECT_EQ(Messages(), std::vector<int32_t>({kCancel, kOk}));
  EXPECT_EQ(scene_->heard[1].param1, 1);
  EXPECT_FALSE(Alive(firstId));
}

TEST_F(MessageBoxTest, AnEmptyBoardClosesWithoutSendingAnything) {
  SystemMessageBox* box = Make("", 0, 0, nullptr, false);
  // The four-row minimum, 4 * 14 = 56, holds for an empty text too.
  EXPECT_EQ(box->GetTextHeight(), 56);
  const int32_t id = box->GetId();
  box->GetOkButton()->FireClick();
  Step();
  EXPECT_TRUE(scene_->heard.empty());
  EXPECT_FALSE(Alive(id));
}

TEST_F(MessageBoxTest, AnEndlessTextIsCutToASaneBoard) {
  std::string text;
  // 3000 copies of nine characters are 27000; at 17 to a row that would be near 1600 rows, over
  // 22000 pixels high.
  for (int i = 0; i < 3000; ++i) text += "很长的服务器消息。";
  SystemMessageBox* box = Make(text, 0, 0);
  EXPECT_EQ(box->GetTextHeight(), SystemMessageBox::kMaxTextHeight);
  EXPECT_EQ(box->GetTextCanvas()->PixelHeight(), SystemMessageBox::kMaxTextHeight);
  box->GetOkButton()->FireClick();
  EXPECT_EQ(Messages(), std::vector<int32_t>({kOk}));
}

TEST_F(MessageBoxTest, TheSignedLinkOpensBeforeTheOkRecord) {
  std::vector<std::string> log;
  RecordingServices services(&log);
  // Installed before Make, since the box takes its title from GetGameName. The object lives on
  // this test's stack, so the pointer is set back to null after the click.
  SetMessageBoxServices(&services);
  scene_->onEvent = nullptr;
  SystemMessageBox* box = Make("去看看", 0, 0);
  EXPECT_EQ(plat::GbkToUtf8(box->GetTitle()), "测试麻将");
  box->SetLink("http://example.test/page", 3);
  // The OK record arrives at once: the log holds the opening already.
  static std::vector<std::string>* s_log;
  // The handler below captures nothing and reaches the log through this static pointer, which has
  // to be set before the click.
  s_log = &log;
  scene_->onEvent = [](const EventRecord& r) { s_log->push_back("record " + std::to_string(r.messageId)); };
  box->GetOkButton()->FireClick();
  SetMessageBoxServices(nullptr);
  EXPECT_EQ(log, std::vector<std::string>({"open http://example.test/page?sign=3", "record " + std::to_string(kOk)}));
}

TEST_F(MessageBoxTest, AMissingIconLeavesAWorkingBoard) {
  watch_->Allow("没有这个图片.imge");
  SystemMessageBox* box = Make("没有图标", 0, 0x10, "没有这个图片");
  // A picture that cannot be found takes no width, so the text is not moved aside for it.
  EXPECT_EQ(box->GetIconWidth(), 0);
  EXPECT_NE(box->GetIcon(), nullptr);  // there, without a picture
  box->GetOkButton()->FireClick();
  Step();
  EXPECT_EQ(Messages(), std::vector<int32_t>({kOk}));
}

TEST_F(MessageBoxTest, ScreenshotShowsTheBoardAndItsButtons) {
  SystemMessageBox* box = Make("游戏还没有结束，现在退出要扣你分，还要扣你银子。确定退出吗？", 10, 0x35, "cvf疑问");
  Run(200);
  SaveShot("system_message_box");
  const int left = static_cast<int>(box->GetLeft()), top = static_cast<int>(box->GetTop());
  // Outside the board the screen is still clear; the title band and the
  // client paper differ from it and from each other.
  const uint32_t outside = Pixel(left - 20, top - 20);
  const uint32_t band = Pixel(left + 40, top + 5);
  const IntRect& client = box->TargetRect(FramePanel::kClient);
  const uint32_t paper = Pixel(left + client.right - 4, top + client.top + 4);
  EXPECT_NE(band, outside);
  EXPECT_NE(paper, outside);
  EXPECT_NE(band, paper);
  // The OK button's face is blue, the Cancel button's grey, the close
  // button's red.
  auto channels = [](uint32_t p) { return std::array<int, 3>{int(p >> 16 & 255), int(p >> 8 & 255), int(p & 255)}; };
  // Sampled just inside the left edge at half height. The channels come as red, green, blue, so
  // index 2 is blue; the margin of 40 keeps a grey face from passing.
  const auto ok = channels(Pixel(static_cast<int>(box->GetOkButton()->GetLeft()) + 4,
                                 static_cast<int>(box->GetOkButton()->GetY())));
  EXPECT_GT(ok[2], ok[0] + 40);
  const auto close = channels(Pixel(static_cast<int>(box->GetCloseButton()->GetLeft()) + 3,
                                    static_cast<int>(box->GetCloseButton()->GetTop()) + 3));
  EXPECT_GT(close[0], close[2] + 40);
  // Black text somewhere on the text block's first line.
  CanvasObject* text = box->GetTextCanvas();
  // The top byte is masked off before comparing, so opaque black counts as 0. More than 50 dark
  // pixels are wanted, so a few stray ones do not pass for text.
  int dark = 0;
  for (int x = static_cast<int>(text->GetLeft()); x < static_cast<int>(text->GetRight()); ++x)
    for (int y = static_cast<int>(text->GetTop()); y < static_cast<int>(text->GetBottom()); ++y)
      dark += (Pixel(x, y) & 0xFFFFFF) < 0x404040;
  EXPECT_GT(dark, 50);
}

}  // namespace
