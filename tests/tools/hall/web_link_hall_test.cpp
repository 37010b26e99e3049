// In-page platform links against the test hall: app links reach the hall's
// "GameHallFrame" window, and a new-window link is signed with the hall's
// sign only for a host of the white list.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "frame/hall_client.h"
#include "frame/hall_records.h"
#include "frame/web_link.h"
#include "frame/web_view.h"
#include "net/comm_thread.h"
#include "platform/files.h"
#include "platform/message_queue.h"
#include "platform/open_link.h"
#include "platform/text.h"
#include "tests/support/test_env.h"
#include "tests/tools/hall/hall_link_support.h"
#include "tools/hall/test_hall.h"

namespace {

// Drives a web link control with a stand-alone page backend, a real client and the test hall, and
// looks at where each link ends up. App links go through HallWebLinkServices and the client to the
// hall, which records the posts. New-window links are posted to the thread's queue first, so they
// reach the launcher only when Pump runs; a listed host gets the hall's sign on the way, which
// needs the communication thread that SetUp starts. The launcher is replaced by one that stores
// the address, so no browser opens.
class WebLinkHallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::EnsureThreadQueue();
    ASSERT_NO_FATAL_FAILURE(halltest::StartHall(script, "webhall", hall));
    HallCommandLine line;
    ASSERT_NO_FATAL_FAILURE(halltest::ConnectClient(script, client, line));
    ASSERT_NO_FATAL_FAILURE(halltest::StartCommThread(*client, comm));
    services = std::make_unique<HallWebLinkServices>(client.get());

    std::array<uint8_t, kWebKeyBlockSize> block{};
    // The bytes may be any fixed pattern, but the list must be enciphered with the same key that
    // the control gets below.
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 3 + 1);
    key.Set(block);
    listPath = testenv::MakeTempDir("weblist") + "/domain.dat";
    const std::vector<uint8_t> list = EncipherWhiteList(key, {"example.com"});
    ASSERT_TRUE(plat::WriteFileBytes(listPath, list.data(), list.size()));

    auto backend = std::make_unique<plat::NullWebView>();
    // The plain pointer is taken before the backend moves into the control, which owns it from
    // then on.
    page = backend.get();
    ctrl.SetBackend(std::move(backend));
    ctrl.SetFilterEnabled(1);
    ctrl.SetFilterListPath(listPath);
    ctrl.SetWhiteListKey(&key);
    ctrl.SetServices(services.get());
    ASSERT_TRUE(ctrl.Create(0, IntRect{0, 0, 400, 300}, 1));
    plat::SetLinkLauncher([this](const std::string&, const std::vector<std::string>& args) {
      launched.push_back(args.at(0));
      return true;
    });
  }
  void TearDown() override {
    // The launcher captures this fixture, so it is removed before the fixture goes. The
    // communication thread then stops before the client it works with is destroyed.
    plat::SetLinkLauncher(nullptr);
    if (comm) comm->Stop();
    comm.reset();
    client.reset();
    hall.reset();
    halltest::ClearHallVariables();
  }
  // Runs the posted links.
  void Pump() {
    // PeekMessage does not wait, so this runs what is queued now and returns on an empty queue.
    plat::Message m;
    while (plat::PeekMessage(m)) plat::DispatchMessage(m);
  }

  testhall::HallScript script;
  std::unique_ptr<testhall::TestHall> hall;
  std::unique_ptr<HallClient> client;
  std::unique_ptr<CGameCommThread> comm;
  std::unique_ptr<HallWebLinkServices> services;
  WebListKey key;
  std::string listPath;
  // Declared after services and key, to which it was given pointers, so it is destroyed before
  // them.
  CWebLinkCtrl ctrl;
  plat::NullWebView* page = nullptr;
  std::vector<std::string> launched;
};

TEST_F(WebLinkHallTest, AppLinksReachTheHallFrameWindow) {
  page->SetElements({{plat::Utf8ToGbk("换装"), "brlapp://changeclothing/"},
                     {plat::Utf8ToGbk("会员"), "BRLAPP://BECOMEMEMBER/"}});
  ctrl.ClickElementByText(plat::Utf8ToGbk("换装"));
  ctrl.ClickElementByText(plat::Utf8ToGbk("会员"));
  ASSERT_TRUE(hall->WaitUntil([&] { return hall->Posts().size() >= 2; }, 5000));
  const std::vector<testhall::PostRecord> posts = hall->Posts();
  EXPECT_EQ(posts[0].target, script.hallId + testhall::kFrameWindowOffset);
  EXPECT_EQ(posts[0].message, static_cast<uint32_t>(HALL_FRAME_CHANGE_CLOTHING));
  EXPECT_EQ(posts[0].wParam, script.userId);
  EXPECT_EQ(posts[1].message, static_cast<uint32_t>(HALL_FRAME_BECOME_MEMBER));
  // An app link is handled in place, so the page itself loads nothing.
  EXPECT_TRUE(page->Navigations().empty());
}

TEST_F(WebLinkHallTest, NewLinksAreSignedByTheHallOnlyForListedHosts) {
  EXPECT_EQ(ctrl.Navigate("brlnew://www.example.com/pay?a=1"), 0);
  Pump();
  EXPECT_EQ(ctrl.Navigate("brlnew://evil.com/?x=.example.com"), 0);
  Pump();
  ASSERT_EQ(launched.size(), 2u);
  EXPECT_EQ(launched[0], "http://www.example.com/pay?a=1&uid=" + std::to_string(script.userId) + "&sign=" + script.sign);
  EXPECT_EQ(launched[1], "http://evil.com/?x=.example.com");
}

}  // namespace
