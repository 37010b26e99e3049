/*
 * Checks which navigations a web view lets through, without opening a browser. The null view asks
 * a listener that may cancel, and keeps what passed and what was stopped for the test to read. The
 * external view hands accepted addresses to a launcher, which the test replaces with one that only
 * records them.
 */
#include "platform/web_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/open_link.h"

namespace {

// Cancels every address that contains "blocked" and records what it saw.
class Gate : public plat::WebViewListener {
 public:
  // The address is noted before the decision, so seen holds cancelled navigations too, while
  // loaded gets only completed ones.
  void OnBeforeNavigate(const plat::WebNavigation& nav, bool& cancel) override {
    seen.push_back(nav.url);
    cancel = nav.url.find("blocked") != std::string::npos;
  }
  void OnDocumentComplete(const std::string& url) override { loaded.push_back(url); }
  void OnNavigateError(const std::string& url, const std::string&, int32_t status, bool& cancel) override {
    errors.push_back(url);
    // FailNavigation returns this answer, so 404 gives true and 500 gives false.
    cancel = status == 404;
  }
  std::vector<std::string> seen, loaded, errors;
};

plat::WebNavigation Nav(const std::string& url, std::vector<uint8_t> post = {}) {
  plat::WebNavigation n;
  n.url = url;
  n.postData = std::move(post);
  return n;
}

TEST(NullWebViewTest, TheHookDecidesEveryNavigationAndClick) {
  plat::NullWebView view;
  Gate gate;
  view.SetListener(&gate);
  EXPECT_TRUE(view.Navigate(Nav("http://a.example/", {1, 2, 3})));
  EXPECT_FALSE(view.Navigate(Nav("http://blocked.example/")));
  EXPECT_EQ(view.CurrentUrl(), "http://a.example/");
  ASSERT_EQ(view.Navigations().size(), 1u);
  EXPECT_EQ(view.Navigations()[0].postData, (std::vector<uint8_t>{1, 2, 3}));
  ASSERT_EQ(view.Cancelled().size(), 1u);
  EXPECT_EQ(gate.loaded, (std::vector<std::string>{"http://a.example/"}));

  // Clicks by inner text follow only exact matches; each goes through the hook.
  view.SetElements({{"go", "http://b.example/"}, {"go ", "http://c.example/"}, {"go", "http://blocked/"}});
  // The first and third elements match; "go " differs by its space. The count includes the click
  // that the hook then cancels, which is why the current address stays at the second-to-last one
  // seen.
  EXPECT_EQ(view.ClickElementsByText("go"), 2);
  EXPECT_EQ(gate.seen.back(), "http://blocked/");
  EXPECT_EQ(view.CurrentUrl(), "http://b.example/");

  EXPECT_TRUE(view.FailNavigation("http://x/", 404));
  EXPECT_FALSE(view.FailNavigation("http://x/", 500));
  EXPECT_EQ(gate.errors.size(), 2u);
}

TEST(ExternalWebViewTest, OnlyWebPagesWithoutFormDataReachTheBrowser) {
  std::vector<std::string> launched;
  // The launcher holds a reference to the local vector, so it has to be removed before the test
  // returns.
  plat::SetLinkLauncher([&](const std::string&, const std::vector<std::string>& args) {
    launched.push_back(args.at(0));
    return true;
  });
  plat::ExternalWebView view;
  struct Case {
    plat::WebNavigation nav;
    bool opened;
  } cases[] = {
      {Nav("https://pay.example/p?a=1"), true},
      {Nav("HTTP://pay.example/"), true},
      {Nav("http://pay.example/", {'a'}), false},
      {Nav("file:///etc/passwd"), false},
      {Nav("/tmp"), false},  // a folder is no web page here
      {Nav("javascript:alert(1)"), false},
  };
  for (const Case& c : cases) EXPECT_EQ(view.Navigate(c.nav), c.opened) << c.nav.url;
  EXPECT_EQ(launched, (std::vector<std::string>{"https://pay.example/p?a=1", "HTTP://pay.example/"}));
  plat::SetLinkLauncher(nullptr);
}

TEST(WebViewTest, HeadlessRunsGetTheNullView) {
  // The tests run on the dummy video driver.
  auto view = plat::CreateWebView();
  ASSERT_TRUE(view);
  EXPECT_FALSE(view->IsExternal());
}

}  // namespace
