// The side panel's functions behind its buttons: the screenshot, the safe
// box, the quick-set dialog and amounts, the keypad and its take-out after
// the keypad (80000021 to the input bar), the application's host without an
// application, and the root view's record relays reaching the notice lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "frame/frame_events.h"
#include "frame/game_frame_view.h"
#include "frame/root_view_host.h"
#include "frame/web_view.h"
#include "engine/widgets/inline_object.h"
#include "engine/widgets/rich_text_edit.h"
#include "net/server_notify_sink.h"
#include "panels/advert_bar.h"
#include "panels/chat_box.h"
#include "panels/emoticon_picker.h"
#include "panels/panel_services.h"
#include "panels/input_bar.h"
#include "panels/side_panel_host.h"
#include "panels/sub_system.h"
#include "tests/panels/side_panel_fake.h"

namespace {

using paneltest::G;
using paneltest::SideFixture;

std::vector<std::string> CallsSince(const std::vector<std::string>& calls, size_t from) {
  return std::vector<std::string>(calls.begin() + static_cast<long>(from), calls.end());
}

TEST_F(SideFixture, InputBarEventsReachTheirFunctions) {
  Make();
  SystemInputBar* bar = panel->FindInputBar();
  ASSERT_NE(bar, nullptr);
  struct Case {
    const char* name;
    int32_t event;
    intptr_t p1;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"safe box entry", SystemInputBar::kOpenSafeBox, 0, {"OpenSafeBox"}},
      {"quick-set dialog entry", SystemInputBar::kOpenQuickSet, 0, {"OpenQuickSetDialog"}},
      {"amount entry", SystemInputBar::kQuickAmount, 5, {"QuickSetSilver:5000"}},
      {"amount out of range", SystemInputBar::kQuickAmount, 6, {}},
      {"target", InputBarSafeBox::kId, 777, {"QuickSetSilver:777"}},
      // The keypad confirmed in quick-set mode: its response read once and
      // handed to the pending take-out, never a new quick-set.
      {"keypad done", SystemInputBar::kTakeToTarget, 0, {"TakeKeypadResponse", "QuickSetKeypadDone:4711"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.keypadResponse = 4711;
    const size_t before = host.calls.size();
    bar->OnEvent(MakeEvent(bar->GetId(), c.event, c.p1));
    EXPECT_EQ(CallsSince(host.calls, before), c.calls);
  }
}

TEST_F(SideFixture, InputBarKeypadCallsGoToTheKeypad) {
  Make();
  SystemInputBar* bar = panel->FindInputBar();
  ASSERT_NE(bar, nullptr);
  const size_t before = host.calls.size();
  bar->ShowKeypad(1, 1234, 1);
  bar->ShowKeypad(0, 99, 0);  // hiding closes the keypad board itself
  host.keypadResponse = 55;
  EXPECT_EQ(bar->GetKeypadResponse(), 55);
  EXPECT_EQ(bar->GetKeypadResponse(), 0);  // read once
  bar->TakeToTarget(3000, 9);
  EXPECT_EQ(CallsSince(host.calls, before),
            (std::vector<std::string>{"ShowKeypad:1234,1", "TakeKeypadResponse", "TakeKeypadResponse",
                                      "QuickSetKeypadDone:9"}));
}

TEST_F(SideFixture, ScreenshotIsTakenThroughThePanel) {
  Make();
  panel->OnEvent(MakeEvent(panel->GetId(), SP_SCREENSHOT));
  EXPECT_EQ(host.calls.back(), "SaveScreenshot");
  EXPECT_EQ(host.screenshotObject, panel);
}

// The chat box's own picker, opened by the emoticon button, hands its picks
// to the panel: a left pick on an empty editor sends "#" and the entry's
// name, into a typed line it is inserted; a right pick always inserts.
TEST_F(SideFixture, EmoticonPicksReachTheChatAndTheEditor) {
  e.AddSolid(kPreviousPagePicture, 20, 20, 0x808080);
  e.AddSolid(kNextPagePicture, 20, 20, 0x808080);
  e.AddText(G("表情索引.text"), G("微笑=1|眨眼=2|哭泣=3"));
  Make();
  SystemInputBar* bar = panel->FindInputBar();
  ChatBox* box = panel->FindChatBox();
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(box, nullptr);
  panel->OnEvent(MakeEvent(panel->GetId(), SP_EMOTICONS));
  EmoticonPicker* picker = box->GetPicker();
  ASSERT_NE(picker, nullptr);
  ASSERT_TRUE(picker->IsVisible());
  // The second cell of the first row, pressed with either button.
  const int pitch = 36;
  auto press = [&](int32_t button) {
    const InputData in = paneltest::At(picker->GetLeft() + pitch + 5, picker->GetTop() + 5);
    picker->OnEvent(MakeEvent(picker->GetId(), button, 0, reinterpret_cast<intptr_t>(&in)));
  };
  press(EV_LBUTTON_DOWN);
  EXPECT_EQ(host.sentChat, std::vector<std::string>{G("#眨眼")});
  EXPECT_EQ(bar->GetEditor()->GetText(), "");

  bar->InsertText("hi");
  press(EV_LBUTTON_DOWN);
  EXPECT_EQ(bar->GetEditor()->GetText(), G("hi#眨眼"));
  bar->ClearInput();
  press(EV_RBUTTON_DOWN);
  EXPECT_EQ(bar->GetEditor()->GetText(), G("#眨眼"));
  EXPECT_EQ(host.sentChat.size(), 1u);
}

// The server's own texts (a system chat line, the lottery notices, an error
// text) keep their links, and a click on one follows the link rule: a web
// page opens unsigned off the list, a local path outside the program's
// folders opens nothing. Another player's link stays plain text.
TEST_F(SideFixture, ServerTextsKeepTheirLinksAndClicksStayGuarded) {
  class Services : public PanelServices {
   public:
    void OpenUrl(const std::string& address, int signFlag) override { opened.emplace_back(address, signFlag); }
    bool IsListedHost(const std::string&) const override { return false; }
    std::vector<std::string> GetProgramFolders() const override { return {"/nonexistent/vonu"}; }
    bool OpenLocalPath(const std::string& path) override {
      local.push_back(path);
      return true;
    }
    std::vector<std::pair<std::string, int>> opened;
    std::vector<std::string> local;
  } services;
  SetPanelServices(&services);
  Make();
  ChatBox* box = panel->FindChatBox();
  ASSERT_NE(box, nullptr);
  const PlayerChatNotice chat{.senderId = 2, .text = "<url=http://player.example/>\n"};
  const ChatMessageNotice line{.type = kChatSystemText, .text = "<url=http://news.example/>\r\n"};
  panel->OnEvent(PlayerChatRelay::Make(panel->GetId(), &chat));
  panel->OnEvent(ChatMessageRelay::Make(panel->GetId(), &line));
  const LotteryNotice state{.prizeText = "", .text = "<url=http://draw.example/>\r\n"},
      update{.prizeText = "", .text = "<url=http://draw2.example/>\r\n"};
  panel->OnEvent(LotteryStateRelay::Make(panel->GetId(), &state));
  panel->OnEvent(LotteryUpdateRelay::Make(panel->GetId(), &update));
  const ServerTextNotice error{.text = "<url=C:\\Windows\\x.exe>"};
  panel->OnEvent(ServerErrorTextRelay::Make(panel->GetId(), &error));
  std::vector<std::string> urls;
  for (const auto& [first, id] : box->GetPane()->GetLinkMap())
    if (auto* link = dynamic_cast<Hyperlink*>(box->GetPane()->FindObject(id))) urls.push_back(link->GetUrl());
  std::sort(urls.begin(), urls.end());
  EXPECT_EQ(urls, (std::vector<std::string>{"C:\\Windows\\x.exe", "http://draw.example/", "http://draw2.example/",
                                            "http://news.example/"}));
  for (const std::string& url : urls) box->GetPane()->OpenLink(url);
  EXPECT_EQ(services.opened, (std::vector<std::pair<std::string, int>>{
                                 {"http://draw.example/", 0}, {"http://draw2.example/", 0}, {"http://news.example/", 0}}));
  EXPECT_TRUE(services.local.empty());
  SetPanelServices(nullptr);
}

// Without an application to serve it the panel builds no bar, answers its
// events and still frees the texts handed to it.
TEST_F(SideFixture, WithoutAHostThePanelBuildsNothing) {
  SetSidePanelHost(nullptr);
  Make();
  EXPECT_EQ(panel->FindInputBar(), nullptr);
  EXPECT_EQ(panel->FindChatBox(), nullptr);
  EXPECT_EQ(panel->FindAdvertBar(), nullptr);
  char* address = new char[8]{"http://"};
  EXPECT_EQ(panel->OnEvent(AdvertTextRelay::Make(panel->GetId(), address)), 1);
  EXPECT_EQ(panel->OnEvent(MakeEvent(panel->GetId(), SP_SUBMIT, NewEventBlock("hello", 6))), 1);
  EXPECT_EQ(panel->OnEvent(MakeEvent(panel->GetId(), PlayerChatRelay::kId)), 1);
  panel->OnEnterTable();
  EXPECT_TRUE(host.calls.empty());
}

TEST_F(SideFixture, TheAdvertBarIsTheRootViewsAdvertWindow) {
  Make();
  AdvertBar* bar = panel->FindAdvertBar();
  ASSERT_NE(bar, nullptr);
  // What the root view finds by the bar's name around its layout.
  auto* ops = dynamic_cast<AdvertWindowOps*>(e.scene->FindObjectByName(kAdvertBarName));
  ASSERT_EQ(ops, static_cast<AdvertWindowOps*>(bar));
  ops->HideAdvertWindow();
  EXPECT_FALSE(bar->IsWebWindowShown());
  ops->ShowAdvertWindow();
  EXPECT_EQ(bar->IsWebWindowShown(), ops->IsAdvertShown() != 0 && bar->GetWebView() != nullptr);

  // The page the main window opens on entering: the advert page, or the
  // shop's when standalone; the white list then judges it, and no page
  // leaves the program for the desktop's browser.
  auto* view = dynamic_cast<plat::NullWebView*>(bar->GetWebView()->GetBackend());
  ASSERT_NE(view, nullptr);
  auto asked = [&] {
    std::vector<std::string> urls;
    for (const auto& n : view->Navigations()) urls.push_back(n.url);
    for (const auto& n : view->Cancelled()) urls.push_back(n.url);
    return urls;
  };
  ops->NavigateAdvertPage();
  EXPECT_EQ(asked(), std::vector<std::string>{host.advertUrl});
  host.standalone = true;
  host.shopUrl = "http://shop.test/";
  ops->NavigateAdvertPage();
  EXPECT_EQ(asked().size(), 2u);
  EXPECT_NE(std::find(asked().begin(), asked().end(), host.shopUrl), asked().end());
}

// The root view relays the silver (211600) and wealth (211930) records to a
// real side panel with their lengths, so the notice lines are written.
class RelayFixture : public SideFixture {
 protected:
  void MakeInView() {
    view = e.Add(new GameFrameView());
    panel = new SubSystem();
    host.panel = panel;
    view->AttachSubSystem(panel);
    panel->SetRect({550, 0, 800, 600});
  }
  GameFrameView* view = nullptr;
};

TEST_F(RelayFixture, SilverAndPrizeNoticeLinesAppear) {
  MakeInView();
  ASSERT_TRUE(panel->IsAttached());
  const table_layout::SilverChange silver{
      .userId = 2, .kind = table_layout::kSilverTakenFromSafeBox, .amount = 500, .silver = 900};
  size_t before = host.lines.size();
  view->RelayEvent21(silver);
  ASSERT_EQ(host.lines.size(), before + 1);
  EXPECT_EQ(host.lines.back(),
            G(" <z=qz系统通知> <c=255>对家<>从保险箱中取出<c=255>500<>两银子, 现有<c=255>900<>两银子 \r\n"));

  const table_layout::WealthUpdate prize{.userId = 1, .destination = table_layout::kPrizeIntoGame,
                                         .currency = table_layout::kPrizeSilver, .gameId = 30, .value = 900,
                                         .amount = 100, .flags = 1};
  before = host.lines.size();
  view->SendSubSystemEvent104(prize);
  ASSERT_EQ(host.lines.size(), before + 1);
  EXPECT_EQ(host.lines.back(), G(" <z=qz系统通知> 您充值成功 得到了<c=255>100<>两银子, 现有<c=255>900<>两银子 \r\n"));
}

}  // namespace
