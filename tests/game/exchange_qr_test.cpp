// The exchange activity and the QR-code panel: the table view's exchange
// control says the activity is over (no activity id in this program); the
// exchange dialog's page goes through its filtered web control and its
// member-close link ends the window; the QR-code panel's events and layout
// move its parts, and do nothing while it has none.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/sprite_object.h"
#include "frame/web_link.h"
#include "game/exchange_activity.h"
#include "game/mj_game.h"
#include "game/qr_code_panel.h"
#include "platform/files.h"
#include "platform/message_queue.h"
#include "platform/web_view.h"
#include "platform/window_registry.h"
#include "tests/mahjong/mj_table_fixture.h"
#include "tests/support/test_env.h"

namespace {

// The application of the table view records its boards and opened pages.
class PagesApp : public mjtest::FakeMjApp {
 public:
  void ShowConfirmBoard(const std::string& text, const EventRecord* ok, const EventRecord* cancel, int seconds,
                        uint32_t flags, const std::string& picture) override {
    boards.push_back(text + "|" + std::to_string(seconds) + "|" + std::to_string(flags) + "|" + picture +
                     (ok || cancel ? "|events" : ""));
  }
  void OpenUrl(const std::string& url, int signFlag) override { opened.push_back(url + "|" + std::to_string(signFlag)); }
  std::vector<std::string> boards, opened;
};

class PagesViewTest : public mjtest::EngineFixture {
 protected:
  void Open() {
    StartEngine(1366, 768);
    scene->AddObject(&view);
    view.SetRect(IntRect{1, 25, 1024, 764});
    view.OnLayout();
  }
  PagesApp game;
  mjtest::RecordInfo gameInfo{&game};
  MjGame& view = *new MjGame(&game, &gameInfo);
};

TEST_F(PagesViewTest, TheExchangeControlSaysTheActivityIsOver) {
  Open();
  EXPECT_EQ(view.GetExchangeActivityId(), -1);
  view.OnEvent(MakeEvent(view.GetId(), kMjGameExchangeActivity));
  ASSERT_EQ(game.boards.size(), 1u);
  // 10 seconds, the time-out as Cancel, the animated icon; no button events.
  EXPECT_EQ(game.boards[0], "\xB6\xD2\xBB\xBB\xBB\xEE\xB6\xAF\xD2\xD1\xCA\xA7\xD0\xA7\xA3\xA1|10|52|cvf\xB1\xA7\xC7\xB8");
  EXPECT_TRUE(game.opened.empty());
}

// The QR-code panel over parts of the test's own.
class QrPanelTest : public PagesViewTest {
 protected:
  void Supply() {
    entry = view.CreateSprite("choujiang");
    image = view.CreateSprite("bit_phoneTextBack");
    hint = view.CreateSprite("prompt");
    for (SpriteObject* s : {entry, image, hint}) ASSERT_NE(s, nullptr);
    qr()->SetParts(entry->GetId(), image->GetId(), hint->GetId());
  }
  QrCodePanel* qr() { return view.FindQrPanel(); }
  void Send(int32_t id) { EXPECT_EQ(qr()->OnEvent(MakeEvent(qr()->GetId(), id)), 1) << id; }
  SpriteObject* entry = nullptr;
  SpriteObject* image = nullptr;
  SpriteObject* hint = nullptr;
};

TEST_F(QrPanelTest, TheTableViewHasAnEmptyPanelThatIgnoresEveryEvent) {
  Open();
  ASSERT_NE(qr(), nullptr);
  EXPECT_STREQ(qr()->GetName(), "module_erweima");
  EXPECT_EQ(qr()->GetAddress(), "");
  EXPECT_EQ(qr()->GetTag(), 0);
  for (int32_t id = QR_EV_ENTRY_CLICK; id <= QR_EV_HIDE_ALL; ++id) Send(id);
  view.OnLayout();
  EXPECT_TRUE(game.opened.empty()) << "no address";
}

TEST_F(QrPanelTest, ItsEventsShowAndHideItsParts) {
  Open();
  Supply();
  entry->Show();
  hint->Show();
  image->Hide();
  // The entry: the hint goes, the picture comes and goes.
  Send(QR_EV_ENTRY_CLICK);
  EXPECT_FALSE(hint->IsVisible());
  EXPECT_TRUE(image->IsVisible());
  Send(QR_EV_ENTRY_CLICK);
  EXPECT_FALSE(image->IsVisible());
  Send(QR_EV_ENTRY_CLICK);
  Send(QR_EV_HIDE_IMAGE);
  EXPECT_FALSE(image->IsVisible());
  // The hint beside the entry.
  Send(QR_EV_SHOW_HINT);
  EXPECT_TRUE(hint->IsVisible());
  EXPECT_DOUBLE_EQ(hint->GetX(), entry->GetX() + hint->GetWidth() / 2);
  EXPECT_DOUBLE_EQ(hint->GetY(), entry->GetY());
  Send(QR_EV_HIDE_HINT);
  EXPECT_FALSE(hint->IsVisible());
  Send(QR_EV_SHOW_HINT);
  Send(QR_EV_ENTRY_CLICK);
  Send(QR_EV_HIDE_ALL);
  for (SpriteObject* s : {entry, image, hint}) EXPECT_FALSE(s->IsVisible());
  // The layout: the entry 50 from the left and 90 above the table's
  // bottom, the picture 115 right of it and 160 above.
  view.OnLayout();
  EXPECT_DOUBLE_EQ(entry->GetX(), 50);
  EXPECT_DOUBLE_EQ(entry->GetY(), 764 - 90);
  EXPECT_DOUBLE_EQ(image->GetX(), 50 + 115);
  EXPECT_DOUBLE_EQ(image->GetY(), 764 - 90 - 160);
}

TEST_F(QrPanelTest, ThePictureOpensItsAddressSigned) {
  Open();
  Supply();
  Send(QR_EV_OPEN_ADDRESS);
  EXPECT_TRUE(game.opened.empty());
  qr()->SetAddress("http://qr.example.com/" + std::string(300, 'q'));
  EXPECT_EQ(qr()->GetAddress().size(), QrCodePanel::kMaxAddress);
  qr()->SetAddress("http://qr.example.com/app");
  Send(QR_EV_OPEN_ADDRESS);
  EXPECT_EQ(game.opened, (std::vector<std::string>{"http://qr.example.com/app|1"}));
}

// The dialog over the null web view (no desktop in the tests), with the
// hall's advert domains listed under a hall root of the test's own.
class ExchangeDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::EnsureThreadQueue();
    root_ = testenv::MakeTempDir("exchange-hall");
    setenv("VONU_HALL_ROOT", root_.c_str(), 1);
    std::array<uint8_t, kWebKeyBlockSize> block{};
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 7 + 3);
    key_.Set(block);
    const std::vector<uint8_t> list = EncipherWhiteList(key_, {"example.com"});
    ASSERT_TRUE(plat::MakeDirectories(root_ + "/Share/advert"));
    ASSERT_TRUE(plat::WriteFileBytes(root_ + "/Share/advert/domain.dat", list.data(), list.size()));
    dialog.GetWebControl().SetWhiteListKey(&key_);
  }
  void TearDown() override { unsetenv("VONU_HALL_ROOT"); }
  plat::NullWebView* Page() { return dynamic_cast<plat::NullWebView*>(dialog.GetWebControl().GetBackend()); }
  static void Pump() {
    plat::Message m;
    while (plat::PeekMessage(m)) plat::DispatchMessage(m);
  }
  ExchangeActivityDialog dialog;
  WebListKey key_;
  std::string root_;
};

TEST_F(ExchangeDialogTest, ThePageGoesThroughTheFilteredControlAndItsMemberCloseLinkEndsTheWindow) {
  ASSERT_NE(Page(), nullptr);
  EXPECT_EQ(dialog.OnWebNavigate("http://www.example.com/Activity/Index?activityId=3"), 0) << "no window yet";
  ASSERT_TRUE(dialog.Create());
  EXPECT_FALSE(dialog.IsWindowVisible());
  dialog.ShowAndRedraw();
  EXPECT_TRUE(dialog.IsWindowVisible());
  EXPECT_EQ(dialog.OnWebNavigate("http://www.example.com/Activity/Index?activityId=3"), 1);
  EXPECT_EQ(dialog.GetAddress(), "http://www.example.com/Activity/Index?activityId=3");
  CWebLinkCtrl& web = dialog.GetWebControl();
  EXPECT_EQ(web.IsFilterEnabled(), 1);
  EXPECT_EQ(web.GetCloseOnMemberClose(), 1);
  EXPECT_EQ(web.GetRect(), ExchangeActivityDialog::kWebRect);
  EXPECT_EQ(web.GetParentWindow(), dialog.GetWindow());
  ASSERT_EQ(Page()->Navigations().size(), 1u);
  // A host outside the list is refused.
  EXPECT_EQ(web.Navigate("http://evil.test/"), 0);
  // Another platform link changes nothing here; the member-close link ends
  // the window and the object stays.
  Page()->ClickLink("brlapp://changeclothing/");
  Pump();
  EXPECT_TRUE(dialog.HasWindow());
  Page()->ClickLink("brlapp://memberclose/");
  EXPECT_TRUE(dialog.HasWindow()) << "after the navigation hook returned";
  Pump();
  EXPECT_FALSE(dialog.HasWindow());
  EXPECT_FALSE(dialog.IsWindowVisible());
  // The next opening makes a new window; the close button ends it.
  ASSERT_TRUE(dialog.Create());
  dialog.ShowAndRedraw();
  dialog.OnCloseButton();
  EXPECT_FALSE(dialog.HasWindow());
}

}  // namespace
