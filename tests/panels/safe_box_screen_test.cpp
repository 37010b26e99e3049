// Headless screens of the safe box's overview, the keypad and the advert
// bar's score tab from the generated skin, kept as PNG files under the build
// folder's screens/, with pixel probes at computed places; and the keypad
// board's typing, confirming and reporting through its events.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/canvas_object.h"
#include "engine/widgets/button.h"
#include "panels/advert_bar.h"
#include "panels/input_bar.h"
#include "panels/keypad_board.h"
#include "panels/quick_set_board.h"
#include "panels/panel_widgets.h"
#include "panels/safe_box_dlg.h"
#include "platform/image_codec.h"
#include "platform/ini.h"
#include "tests/panels/panel_screen_support.h"
#include "tests/panels/side_panel_fake_host.h"

namespace {

using paneltest::Engine;

using SafeBoxScreenTest = paneltest::ScreenTest;

// A receiver standing in for the take-out board.
class Receiver : public SceneObject {
 public:
  int got = 0;
  int OnEvent(const EventRecord& r) override {
    if (r.messageId == EV_TAKE_FROM_KEYPAD) ++got;
    return SceneObject::OnEvent(r);
  }
};

TEST_F(SafeBoxScreenTest, KeypadShuffledTypedAndReported) {
  auto* receiver = e.Add(new Receiver());
  receiver->SetName("TakeDepositDlg");
  auto* pad = e.Add(new NumKeyPadDlg());
  std::string board;
  ASSERT_TRUE(pad->Setup(0, KeypadSettings{}, [&](const std::string& t) { board = t; }));
  pad->MoveBy(400 - pad->GetX(), 300 - pad->GetY());
  pad->Open(123456789, 0);
  ASSERT_TRUE(pad->IsVisible());
  // Showing it again while visible keeps challenge, mode and key order.
  const auto map = pad->Entry().Map();
  pad->Open(5, 1);
  EXPECT_EQ(pad->Entry().Challenge(), 123456789);
  EXPECT_EQ(pad->Entry().Mode(), 0);
  EXPECT_EQ(pad->Entry().Map(), map);
  // Type the digits 1..8 by finding their keys.
  std::string typed;
  for (int d = 1; d <= 8; ++d)
    for (int k = 0; k < 10; ++k)
      if (pad->Entry().DigitOnKey(k) == d) pad->OnEvent(MakeEvent(pad->GetId(), NumKeyPadDlg::kDigit, k));
  EXPECT_EQ(pad->Display()->GetText(), "********");
  Save("keypad.png");
  // Keys sit at (29 + 44 col, 71 + 41 row) of the client area.
  const double kx = pad->ClientX() + 29, ky = pad->ClientY() + 71;
  EXPECT_NEAR(pad->Key(0)->GetX(), kx, 0.5);
  EXPECT_NEAR(pad->Key(11)->GetY(), ky + 82, 0.5);
  EXPECT_NE(Pixel(kx, ky), 0x303030u) << "a key is drawn";
  EXPECT_NE(Pixel(pad->GetLeft() + 2, pad->GetTop() + 2), 0x303030u) << "the frame is drawn";
  EXPECT_EQ(Pixel(pad->GetLeft() - 3, pad->GetTop() - 3), 0x303030u);

  pad->OnEvent(MakeEvent(pad->GetId(), NumKeyPadDlg::kConfirm));
  EXPECT_EQ(receiver->got, 1);
  EXPECT_FALSE(pad->IsVisible());
  EXPECT_EQ(pad->Entry().Count(), 0);
  EXPECT_EQ(pad->TakeResponse(), 1234 + 5678 + 12345 + 6789);
  EXPECT_EQ(pad->TakeResponse(), 0);

  // Seven digits: the length board, the entry kept, nothing reported.
  pad->Open(1, 0);
  for (int i = 0; i < 7; ++i) pad->OnEvent(MakeEvent(pad->GetId(), NumKeyPadDlg::kDigit, 0));
  pad->OnEvent(MakeEvent(pad->GetId(), NumKeyPadDlg::kConfirm));
  EXPECT_EQ(paneltest::U(board), "保护密码至少要有8位,不能超过16位。");
  EXPECT_EQ(pad->Entry().Count(), 7);
  EXPECT_EQ(receiver->got, 1);
  // Closing wipes the digits.
  pad->OnEvent(MakeEvent(pad->GetId(), NumKeyPadDlg::kClose));
  EXPECT_EQ(pad->Entry().Count(), 0);
  EXPECT_TRUE(watch->Complete());
}

class NoBank : public SafeBoxBank {
 public:
  int OpenSafeBox(std::string&, int32_t& b) override {
    b = 123456;
    return 1;
  }
  int DepositSilver(std::string&, int32_t&, int32_t&) override { return 0; }
  int TakeSilver(std::string&, int32_t, int32_t) override { return 0; }
  int QuerySafeBoxCode(std::string&, int32_t&, int32_t&) override { return 0; }
};
class QuietUi : public SafeBoxUi {
 public:
  void ShowWaitText(const std::string&, bool) override {}
  void ShowInfoBoard(const std::string&, int32_t, const std::string&) override {}
  void ShowConfirmBoard(const std::string&, int32_t, const std::string&) override {}
  void ShowKeypad(int32_t, int32_t) override {}
  void OnBalance(int32_t) override {}
  void HideBoard(const std::string&) override {}
  void SetSaveField(const std::string&) override {}
  void AddRecentAmount(const std::string&, int32_t) override {}
};

TEST_F(SafeBoxScreenTest, OverviewWithBalanceAndDisabledTransfers) {
  NoBank bank;
  QuietUi ui;
  SafeBoxFlow flow(&bank, &ui, paneltest::G("测试麻将"), testenv::MakeTempDir("sbscreen") + "/g.ini");
  ASSERT_TRUE(flow.Open());
  auto* box = e.Add(new SafeBoxDlg(&flow));
  ASSERT_TRUE(box->Setup(flow.Balance(), false, ""));
  box->MoveBy(400 - box->GetX(), 300 - box->GetY());
  box->Show();
  box->Invalidate();
  Save("safe_box.png");
  EXPECT_EQ(box->GetName(), std::string("SafeBoxDlg"));
  ASSERT_NE(box->TakeButton(), nullptr);
  EXPECT_FALSE(box->TakeButton()->IsInputEnabled());
  EXPECT_FALSE(box->SaveButton()->IsInputEnabled());
  EXPECT_NE(Pixel(box->TakeButton()->GetX(), box->TakeButton()->GetY()), 0x303030u);
  EXPECT_NE(Pixel(box->GetX(), box->GetTop() + 3), 0x303030u);
  // The take-out board opens over it with its amount field.
  box->OpenTakeDepositDlg();
  ASSERT_NE(box->TakeBoard(), nullptr);
  box->TakeBoard()->MoveBy(400 - box->TakeBoard()->GetX(), 300 - box->TakeBoard()->GetY());
  box->TakeBoard()->Show();
  box->TakeBoard()->Invalidate();
  EXPECT_TRUE(box->TakeBoard()->IsVisible());
  EXPECT_NE(box->TakeBoard()->Field(), nullptr);
  Save("safe_box_take.png");
  // The take-out board lies over the overview's transfer button.
  EXPECT_NE(Pixel(box->TakeButton()->GetX() + 30, box->TakeButton()->GetY()), 0x3C6C8Cu);
  EXPECT_TRUE(watch->Complete());
}

TEST_F(SafeBoxScreenTest, AClickOnTheOverviewOpensThePayPageThroughTheHost) {
  NoBank bank;
  QuietUi ui;
  SafeBoxFlow flow(&bank, &ui, paneltest::G("测试麻将"), testenv::MakeTempDir("sbpay") + "/g.ini");
  ASSERT_TRUE(flow.Open());
  paneltest::FakeSidePanelHost host;
  SetSidePanelHost(&host);
  auto* box = e.Add(new SafeBoxDlg(&flow));
  ASSERT_TRUE(box->Setup(flow.Balance(), true, "http://pay.test/page"));
  box->OnEvent(MakeEvent(box->GetId(), EV_CLICK));
  EXPECT_EQ(host.calls, std::vector<std::string>{"AskHallOpenUrl:http://pay.test/page,1"});
  // Without a pay page a click opens nothing.
  auto* plain = e.Add(new SafeBoxDlg(&flow));
  ASSERT_TRUE(plain->Setup(flow.Balance(), true, ""));
  host.calls.clear();
  plain->OnEvent(MakeEvent(plain->GetId(), EV_CLICK));
  EXPECT_TRUE(host.calls.empty());
  SetSidePanelHost(nullptr);
}

TEST_F(SafeBoxScreenTest, AdvertBarScoreTab) {
  paneltest::FakeSidePanelHost host;
  for (int c : {0, 1, 3})
    host.seats[static_cast<size_t>(c)] = paneltest::Player(c + 1, paneltest::G("玩家") + std::to_string(c), c);
  for (int r = 1; r <= 3; ++r) host.AddScoreRound({(r - 2) * 10, (r - 2) * 10 + 1, 0, (r - 2) * 10 + 3});
  host.advText = 0x000000;
  SetSidePanelHost(&host);
  auto* bar = new AdvertBar();
  bar->SetBarRect({500, 20, 782, 200});
  e.Add(bar);
  bar->Layout();
  EXPECT_EQ(bar->GetName(), std::string("AdvertBar"));
  EXPECT_TRUE(bar->AutoReturn().ScoreShown());
  EXPECT_EQ(bar->AutoReturn().ReturnsLeft(), 2);
  ASSERT_NE(bar->GetTableCanvas(), nullptr);
  EXPECT_EQ(bar->Table().width, 4 * 70 + 110);
  Save("advert_bar_scores.png");
  // The table's background under the name column, below the header.
  EXPECT_TRUE(Near(Pixel(510, 20 + 25 + 22 + 20), 0xF0F0F0u));
  // A vertical grid line at x = 110.
  EXPECT_TRUE(Near(Pixel(500 + 110, 20 + 25 + 22 + 13), 0x808080u));
  EXPECT_TRUE(bar->IsMouseOverBar() == false);
  // The delay ends with the mouse elsewhere: back to the advert.
  for (int i = 0; i < 1000 && bar->AutoReturn().ScoreShown(); ++i) e.Step(20);
  EXPECT_FALSE(bar->AutoReturn().ScoreShown());
  EXPECT_TRUE(bar->IsWebWindowShown());
  EXPECT_TRUE(watch->Complete());
  SetSidePanelHost(nullptr);
}

TEST_F(SafeBoxScreenTest, QuickSetBoardWritesTheSixAmounts) {
  const std::string file = testenv::MakeTempDir("setdeposit") + "/users/9.dat";
  auto* board = e.Add(new SetDepositDlg(file));
  ASSERT_TRUE(board->Setup());
  board->MoveBy(400 - board->GetX(), 300 - board->GetY());
  FixDepositAmounts a;
  a.values = {10, 20, 30, 40, 50, 60};
  board->SetValues(a);
  board->Show();
  board->Invalidate();
  Save("set_deposit.png");
  ASSERT_NE(board->Field(5), nullptr);
  EXPECT_EQ(board->Field(5)->GetText(), "60");
  EXPECT_NE(Pixel(board->Field(0)->GetX(), board->Field(0)->GetY()), 0x303030u);
  board->Field(2)->Clear();  // an empty field stores 0
  board->OnEvent(MakeEvent(board->GetId(), EV_SETDEPOSIT_SAVE));
  EXPECT_FALSE(board->IsVisible());
  EXPECT_EQ(plat::GetPrivateProfileString("FIXDEPOSIT", "Fix2", "", file), "0");
  EXPECT_EQ(plat::GetPrivateProfileString("FIXDEPOSIT", "Fix5", "", file), "60");
  EXPECT_TRUE(watch->Complete());
}

}  // namespace

// The input bar's boards: an open one is centred again at each re-layout
// (the window was resized meanwhile), a closed one stays where it was, and
// the keypad hides when the bar is told to hide it.
TEST_F(SafeBoxScreenTest, TheInputBarsOpenBoardsStayCentredAndTheKeypadHides) {
  auto* bar = e.Add(new SystemInputBar());
  bar->SetSize(282, 70);
  bar->SetPosition(659, 565);
  NoBank bank;
  QuietUi ui;
  SafeBoxFlow flow(&bank, &ui, paneltest::G("测试麻将"), testenv::MakeTempDir("sbcentre") + "/g.ini");
  ASSERT_TRUE(flow.Open());
  auto* box = new SafeBoxDlg(&flow);
  ASSERT_TRUE(bar->AddObject(box));
  ASSERT_TRUE(box->Setup(flow.Balance(), true, ""));
  bar->AddChild(box, 0x1);
  auto* pad = new NumKeyPadDlg();
  ASSERT_TRUE(bar->AddObject(pad));
  ASSERT_TRUE(pad->Setup(0, KeypadSettings{}, [](const std::string&) {}));
  bar->AddChild(pad, 0x1);
  auto* quick = new SetDepositDlg(testenv::MakeTempDir("sbcentre") + "/users/1.dat");
  ASSERT_TRUE(bar->AddObject(quick));
  ASSERT_TRUE(quick->Setup());
  bar->AddChild(quick, 0x1);

  box->CentreOnScreen();
  box->Show();
  box->OpenTakeDepositDlg();
  pad->Open(7, 1);
  quick->CentreOnScreen();  // made, then closed: it keeps its place
  quick->Close();
  e.paint->Resize(1024, 768);
  bar->Layout();
  for (SafeBoxBoard* b : {static_cast<SafeBoxBoard*>(box), static_cast<SafeBoxBoard*>(box->TakeBoard()),
                          static_cast<SafeBoxBoard*>(pad)}) {
    EXPECT_DOUBLE_EQ(b->GetX(), 512) << b->GetName();
    EXPECT_DOUBLE_EQ(b->GetY(), 384) << b->GetName();
  }
  EXPECT_DOUBLE_EQ(quick->GetX(), 400);

  bar->ShowKeypad(0, 0, 0);
  EXPECT_FALSE(pad->IsVisible());
  EXPECT_TRUE(box->IsVisible());
}
