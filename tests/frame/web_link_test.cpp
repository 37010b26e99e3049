/*
 * Checks the web controls' link rules over a null backend that records navigations and an
 * application stub that records posts and opened addresses, so neither a browser nor a hall runs.
 * The host, list and key functions are called directly first; whole controls follow on a fixture
 * that supplies the thread queue, the enciphered list file and the services. There a URL enters
 * Navigate, the filter or the link rules decide on it, and links that act later wait in the queue
 * until Pump dispatches them. A check placed before Pump therefore sees only what happened inside
 * the call itself.
 */
#include "frame/web_link.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "frame/hall_records.h"
#include "frame/web_view.h"
#include "platform/files.h"
#include "platform/message_queue.h"
#include "platform/window_registry.h"
#include "tests/support/test_env.h"

namespace {

std::array<uint8_t, kWebKeyBlockSize> TestBlock(uint8_t seed = 5) {
  std::array<uint8_t, kWebKeyBlockSize> b{};
  // The cast wraps modulo 256. Seed 5 gives 5, 18, 31, 44 and so on; seed 9 gives bytes that are
  // each 4 higher, so the two blocks differ at every position.
  for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * 13 + seed);
  return b;
}

// Records what the links ask of the application.
class RecordingServices : public WebLinkServices {
 public:
  struct Post {
    uint32_t message;
    int64_t w, l;
  };
  // This id comes back in two places the tests compare: the w value of the change-clothing post
  // and the uid of signed addresses.
  int32_t GetUserId() const override { return 4711; }
  int32_t GetRoomId() const override { return 0; }
  int32_t GetTableNo() const override { return -1; }
  int32_t GetChairNo() const override { return -1; }
  bool IsStandalone() const override { return standalone; }
  bool PostToHallFrame(uint32_t message, int64_t w, int64_t l) override {
    posts.push_back({message, w, l});
    return true;
  }
  // Goes through BuildSignedUrl, so opened holds the final address and a test can tell a signed
  // link from an unsigned one by its text.
  void OpenUrl(const std::string& url, int sign) override { opened.push_back(BuildSignedUrl(url, sign)); }
  std::string BuildSignedUrl(const std::string& url, int sign) override {
    // An address that already has a query is continued with '&', any other starts one with '?':
    // "/r?a=1" becomes "/r?a=1&uid=4711&sign=S" and "/p" becomes "/p?uid=4711&sign=S". The fixed
    // "S" lets tests compare whole strings. With sign 0 the address comes back unchanged.
    return sign ? url + (url.find('?') == std::string::npos ? "?" : "&") + "uid=4711&sign=S" : url;
  }
  bool standalone = false;
  std::vector<Post> posts;
  std::vector<std::string> opened;
};

// Runs what the UI thread's queue holds.
void Pump() {
  // Runs until the queue is empty, so a message posted by a handler during the loop is dispatched
  // in the same call.
  plat::Message m;
  while (plat::PeekMessage(m)) plat::DispatchMessage(m);
}

TEST(HostFilterTest, HostsAreCutFromTheAuthorityOnly) {
  struct Case {
    const char* url;
    const char* host;
  } cases[] = {
      {"http://www.example.com/a/b", "www.example.com"},
      {"HTTPS://WWW.Example.COM", "www.example.com"},
      {"www.example.com/x", "www.example.com"},
      {"http://evil.com?x=.example.com", "evil.com"},
      {"http://evil.com#.example.com", "evil.com"},
      {"http://evil.com\\.example.com/", "evil.com"},
      {"http://www.example.com@evil.com/", "evil.com"},
      {"http://a@b@evil.com:81/", "evil.com:81"},
      {"http://example.com:8080/p", "example.com:8080"},
      {"ftp://example.com/", ""},
      {"file://example.com/etc", ""},
      {"http:///path", ""},
      // User information is only cut after a web scheme: before any other
      // scheme the '@' stays in the host, which no list holds.
      {"vbscript:msgbox(1)@example.com", "vbscript:msgbox(1)@example.com"},
  };
  for (const Case& c : cases) EXPECT_EQ(ExtractUrlHost(c.url), c.host) << c.url;
}

TEST(HostFilterTest, TheListRulesAndTheirBypasses) {
  const std::vector<std::string> list = {"example.com", "pay.example.net:8443"};
  struct Case {
    std::string url;
    bool allowed;
  } cases[] = {
      // The listed domain, one label below it by the part after the first
      // dot, two labels below it by its last two labels.
      {"http://example.com/", true},
      {"http://www.example.com/", true},
      {"http://a.b.example.com/", true},
      {"https://www.example.com/pay", true},
      {"HTTP://WWW.EXAMPLE.COM/", true},
      {"javascript:void(0)", true},
      // Hosts that only mention the domain.
      {"http://evil.com?x=.example.com", false},
      {"http://evil.com/?.example.com", false},
      {"http://evil.com#.example.com", false},
      {"http://www.example.com@evil.com/", false},
      {"http://evil.com\\@www.example.com/", false},
      {"http://evil.com\\.example.com", false},
      {"http://example.com.evil.com/", false},
      {"http://notexample.com/", false},
      {"http://javascript:x@evil.com/", false},
      // Another scheme whose text ends in "@" and a listed host.
      {"vbscript:msgbox(1)@example.com", false},
      {"data:,hello@www.example.com", false},
      {"VBScript:x@pay.example.net:8443", false},
      // Ports stay part of the host.
      {"http://example.com:8080/", false},
      {"http://pay.example.net:8443/", true},
      {"http://www.pay.example.net:8443/", true},
      {"http://pay.example.net/", false},
      {"http://pay.example.net:84x3/", false},
      // Labels: empty ones, non-ASCII or encoded bytes.
      {"http://.example.com/", false},
      {"http://www..example.com/", false},
      {"http://www.example.com./", false},
      {"http://w\xD0\xB5" "b.example.com/", false},
      {"http://xn--80ak6aa92e.example.com/", true},
      {"http://ex%61mple.com/", false},
      {"ftp://www.example.com/", false},
      {"", false},
      {"http://", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsUrlAllowedByList(c.url, list), c.allowed) << c.url;
  // An empty list admits no host, so a list that could not be read must not open the filter.
  EXPECT_FALSE(IsUrlAllowedByList("http://example.com/", {}));
}

TEST(WhiteListFileTest, RecordsDecipherToLowerCaseHosts) {
  WebListKey key;
  key.Set(TestBlock());
  std::vector<uint8_t> bytes = EncipherWhiteList(key, {"Example.COM", "", "pay.example.net"});
  // The empty name still takes up a record, which makes three. Deciphering drops it, so two hosts
  // come back below.
  ASSERT_EQ(bytes.size(), 3 * kWhiteListRecordSize);
  bytes.resize(bytes.size() + 10, 0);  // a short tail is no record
  EXPECT_EQ(DecipherWhiteList(key, bytes.data(), bytes.size()),
            (std::vector<std::string>{"example.com", "pay.example.net"}));
  // A key from another block must not yield the same hosts. The test leaves open what comes out
  // instead.
  WebListKey other;
  other.Set(TestBlock(9));
  EXPECT_NE(DecipherWhiteList(other, bytes.data(), bytes.size()),
            (std::vector<std::string>{"example.com", "pay.example.net"}));
  // A key that was not set gives an empty list rather than undeciphered bytes.
  WebListKey none;
  EXPECT_TRUE(DecipherWhiteList(none, bytes.data(), bytes.size()).empty());
}

class WebViewFixture : public ::testing::Test {
 protected:
  // The order matters: WriteList enciphers with key_, so the key is set first, and it writes to
  // listPath_, so the path is too. The services are installed as a plain pointer to a member of
  // this fixture.
  void SetUp() override {
    plat::EnsureThreadQueue();
    key_.Set(TestBlock());
    dir_ = testenv::MakeTempDir("weblist");
    listPath_ = dir_ + "/domain.dat";
    WriteList({"example.com"});
    SetWebLinkServices(&app_);
  }
  // Clears the shared pointer before app_ is destroyed with the fixture; otherwise it would dangle
  // into the next test.
  void TearDown() override { SetWebLinkServices(nullptr); }
  // Replaces the whole list file. A failed ASSERT here leaves only this helper, not the test that
  // called it.
  void WriteList(const std::vector<std::string>& hosts) {
    std::vector<uint8_t> bytes = EncipherWhiteList(key_, hosts);
    ASSERT_TRUE(plat::WriteFileBytes(listPath_, bytes.data(), bytes.size()));
  }
  // A filtered control over the null backend.
  template <typename T>
  T* Setup(T& view) {
    auto backend = std::make_unique<plat::NullWebView>();
    // The address is taken before ownership moves to the view. A second Setup in the same test
    // redirects null_ to the newer view's backend, and the pointer is valid only while that view
    // keeps its backend.
    null_ = backend.get();
    view.SetBackend(std::move(backend));
    view.SetFilterEnabled(1);
    view.SetFilterListPath(listPath_);
    view.SetWhiteListKey(&key_);
    // EXPECT and not ASSERT, because ASSERT needs a function returning void and this one returns
    // the view.
    EXPECT_TRUE(view.Create(0, IntRect{0, 0, 300, 200}, 1001));
    return &view;
  }
  WebListKey key_;
  std::string dir_, listPath_;
  RecordingServices app_;
  plat::NullWebView* null_ = nullptr;
};

TEST_F(WebViewFixture, TheFilterReadsTheListForEveryNavigation) {
  CFixHtmlView view;
  Setup(view);
  EXPECT_EQ(view.Navigate("http://www.example.com/"), 1);
  EXPECT_EQ(view.Navigate("http://evil.com?x=.example.com"), 0);
  // Rewriting the file swaps the two verdicts without any call on the view, so a list cached from
  // an earlier navigation would fail here.
  WriteList({"evil.com"});
  EXPECT_EQ(view.Navigate("http://evil.com/"), 1);
  EXPECT_EQ(view.Navigate("http://www.example.com/"), 0);
  // No list: nothing but scripts.
  ASSERT_EQ(std::remove(listPath_.c_str()), 0);
  std::vector<std::string> list;
  EXPECT_EQ(view.LoadWhiteList(list), 0);
  EXPECT_EQ(view.Navigate("http://evil.com/"), 0);
  EXPECT_EQ(view.Navigate("javascript:go()"), 1);
  // Unfiltered views go anywhere; form data travels with the navigation.
  view.SetFilterEnabled(0);
  const char form[] = "a=1&b=2";
  // The last argument is 0, yet all seven characters of the form are expected in the record,
  // without the terminating null.
  EXPECT_EQ(view.NavigateWithPost("http://evil.com/", 4, "_top", "X: y", form, 0), 1);
  ASSERT_FALSE(null_->Navigations().empty());
  const plat::WebNavigation& last = null_->Navigations().back();
  EXPECT_EQ(std::string(last.postData.begin(), last.postData.end()), "a=1&b=2");
  EXPECT_EQ(last.flags, 4);
  EXPECT_EQ(last.targetFrame, "_top");
}

TEST_F(WebViewFixture, TheProgramKeyComesFromAPrivateFile) {
  std::string keyPath = dir_ + "/web.key";
  std::array<uint8_t, kWebKeyBlockSize> block = TestBlock();
  ASSERT_TRUE(plat::WriteFileBytes(keyPath, block.data(), block.size()));
  WebListKey loaded;
  ::chmod(keyPath.c_str(), 0644);
  std::string error;
  EXPECT_FALSE(loaded.Load(keyPath, &error));  // others may read it
  // The message must not contain the first four raw bytes of the key, since errors may end up in a
  // log.
  EXPECT_EQ(error.find(std::string(reinterpret_cast<const char*>(block.data()), 4)), std::string::npos);
  ::chmod(keyPath.c_str(), 0600);
  ASSERT_TRUE(loaded.Load(keyPath, &error));

  ::setenv("VONU_WEB_KEY_FILE", keyPath.c_str(), 1);
  // The variable must be set before this reset, because the next use of the shared key reads the
  // file it names.
  WebListKey::SetSharedForTest(nullptr);  // loads again on first use
  CFixHtmlView view;
  Setup(view);
  // Removes the fixture's key so that the view falls back to the shared one. The key file holds
  // the same block the list was enciphered with, so the listed host is let through.
  view.SetWhiteListKey(nullptr);
  EXPECT_EQ(view.Navigate("http://www.example.com/"), 1);
  ::unsetenv("VONU_WEB_KEY_FILE");
  // The shared key outlives the test, so it is dropped once the variable is gone and later tests
  // do not inherit it.
  WebListKey::SetSharedForTest(nullptr);
}

TEST(WebLinkTest, SchemesAndAppLinks) {
  struct Case {
    const char* url;
    int old_, new_, blank, http, app;
    // Everything before the first colon is replaced by "http" and the rest kept as written, even
    // where no usable address results: "about:blankx" gives "http:blankx", and "nocolon" gives
    // just "http".
    const char* httpUrl;
  } cases[] = {
      {"brlold://www.example.com/a", 1, 0, 0, 0, 0, "http://www.example.com/a"},
      {"BRLOLD://www.example.com/a", 1, 0, 0, 0, 0, "http://www.example.com/a"},
      {"brlnew://pay.example.com/?x=1", 0, 1, 0, 0, 0, "http://pay.example.com/?x=1"},
      {"brlapp://memberclose/", 0, 0, 0, 0, 1, "http://memberclose/"},
      {"about:blank", 0, 0, 1, 0, 0, "http:blank"},
      {"ABOUT:BLANK", 0, 0, 1, 0, 0, "http:BLANK"},
      {"about:blankx", 0, 0, 0, 0, 0, "http:blankx"},
      {"http://a/", 0, 0, 0, 1, 0, "http://a/"},
      {"nocolon", 0, 0, 0, 0, 0, "http"},
  };
  for (const Case& c : cases) {
    WebLink link(c.url, nullptr);
    EXPECT_EQ(link.IsOldLink(), c.old_) << c.url;
    EXPECT_EQ(link.IsNewLink(), c.new_) << c.url;
    EXPECT_EQ(link.IsBlank(), c.blank) << c.url;
    EXPECT_EQ(link.IsHttp(), c.http) << c.url;
    EXPECT_EQ(link.IsAppLink(), c.app) << c.url;
    EXPECT_EQ(link.GetHttpUrl(), c.httpUrl) << c.url;
  }
  EXPECT_TRUE(WebLink("BrlApp://ChangeClothing/", nullptr).IsChangeClothing());
  EXPECT_TRUE(WebLink("brlapp://becomemember/", nullptr).IsBecomeMember());
  // The closing slash is part of the match; without it the link is not recognised.
  EXPECT_FALSE(WebLink("brlapp://becomemember", nullptr).IsBecomeMember());
  EXPECT_TRUE(WebLink("brlapp://memberclose/", nullptr).IsMemberClose());
}

TEST_F(WebViewFixture, AppLinksPostToTheHallFrameAndCancelTheNavigation) {
  CWebLinkCtrl ctrl;
  Setup(ctrl);
  EXPECT_EQ(ctrl.Navigate("brlapp://changeclothing/"), 0);
  EXPECT_EQ(ctrl.Navigate("brlapp://becomemember/"), 0);
  EXPECT_EQ(ctrl.Navigate("brlapp://memberclose/"), 0);  // close flag clear: nothing else
  EXPECT_EQ(ctrl.Navigate("brlapp://unknown/"), 0);        // not a platform link: refused by the filter
  Pump();
  ASSERT_EQ(app_.posts.size(), 2u);
  EXPECT_EQ(app_.posts[0].message, static_cast<uint32_t>(HALL_FRAME_CHANGE_CLOTHING));
  EXPECT_EQ(app_.posts[0].w, 4711);
  EXPECT_EQ(app_.posts[1].message, static_cast<uint32_t>(HALL_FRAME_BECOME_MEMBER));
  EXPECT_TRUE(null_->Navigations().empty());
  // All four calls are cancelled, the recognised links as well as the refused one, although only
  // two of them led to a post.
  EXPECT_EQ(null_->Cancelled().size(), 4u);
}

TEST_F(WebViewFixture, MemberCloseGoesToTheDialogWhenAsked) {
  int received = 0;
  uint32_t dialog = plat::CreateWindow("TestDialog", [&](uint32_t, uint32_t msg, intptr_t w, intptr_t) -> intptr_t {
    if (msg != WM_WEB_LINK) return 0;
    ++received;
    EXPECT_TRUE(reinterpret_cast<WebLink*>(w)->IsMemberClose());
    // The message carries the link's address in w. The handler questions the link first, then
    // hands it to RunPosted and does not touch it again.
    WebLink::RunPosted(w);
    return 1;
  });
  CWebLinkCtrl ctrl;
  Setup(ctrl);
  // Setup created the control without a parent. Creating it again under the dialog gives the
  // member-close message a window to go to.
  ASSERT_TRUE(ctrl.Create(dialog, IntRect{0, 0, 10, 10}, 7));
  ctrl.SetCloseOnMemberClose(1);
  EXPECT_EQ(ctrl.Navigate("brlapp://memberclose/"), 0);
  EXPECT_EQ(received, 0);  // after the hook returned
  Pump();
  EXPECT_EQ(received, 1);
  // The window's handler refers to the local counter, so the window is destroyed before the test
  // returns.
  plat::DestroyWindow(dialog);
}

TEST_F(WebViewFixture, OldAndNewLinksAreSignedOnlyForListedHosts) {
  CWebLinkCtrl ctrl;
  Setup(ctrl);
  struct Case {
    const char* link;
    const char* navigated;  // the control's next page, or null
    const char* opened;     // what the browser got, or null
  } cases[] = {
      {"BRLOLD://www.example.com/p", "http://www.example.com/p?uid=4711&sign=S", nullptr},
      {"brlnew://pay.example.com/r?a=1", nullptr, "http://pay.example.com/r?a=1&uid=4711&sign=S"},
      {"brlnew://evil.com/?x=.example.com", nullptr, "http://evil.com/?x=.example.com"},
      {"brlold://evil.com/", nullptr, nullptr},  // unsigned, and the filter refuses it
  };
  for (const Case& c : cases) {
    // One control serves all the cases and its navigations add up, so each case is measured from
    // its own starting count.
    size_t before = null_->Navigations().size();
    app_.opened.clear();
    // Navigate returns 0 even for links that will be followed: the original link is cancelled, and
    // the rewritten address is opened or navigated to from the queue.
    EXPECT_EQ(ctrl.Navigate(c.link), 0) << c.link;
    EXPECT_EQ(null_->Navigations().size(), before) << "acted on later, from the queue";
    Pump();
    if (c.navigated) {
      ASSERT_EQ(null_->Navigations().size(), before + 1) << c.link;
      EXPECT_EQ(null_->Navigations().back().url, c.navigated);
    } else {
      EXPECT_EQ(null_->Navigations().size(), before) << c.link;
    }
    if (c.opened) {
      EXPECT_EQ(app_.opened, std::vector<std::string>{c.opened}) << c.link;
    } else {
      EXPECT_TRUE(app_.opened.empty()) << c.link;
    }
  }
  // Standalone nothing is signed.
  app_.standalone = true;
  // The host is listed and would be signed otherwise; the standalone flag alone makes the address
  // arrive plain.
  ctrl.Navigate("brlnew://www.example.com/");
  Pump();
  EXPECT_EQ(app_.opened.back(), "http://www.example.com/");
}

TEST_F(WebViewFixture, ALinkPostedToAControlThatIsGoneIsFreedUnrun) {
  auto ctrl = std::make_unique<CWebLinkCtrl>();
  Setup(*ctrl);
  ctrl->Navigate("brlnew://www.example.com/");
  // Must come before Pump. With the control still there, the queued link would reach the browser,
  // as in the test above.
  ctrl.reset();
  Pump();  // the link was disposed of with the window's messages
  EXPECT_TRUE(app_.opened.empty());
}

TEST_F(WebViewFixture, LoadAndErrorFlags) {
  CWebLinkCtrl ctrl;
  Setup(ctrl);
  ctrl.SetFilterEnabled(0);
  ctrl.Navigate("about:blank");
  EXPECT_EQ(ctrl.IsDocumentLoaded(), 0);
  ctrl.Navigate("http://www.example.com/");
  EXPECT_EQ(ctrl.IsDocumentLoaded(), 1);

  CWebLinkCtrl failing;
  Setup(failing);
  failing.SetFilterEnabled(0);
  // null_ now points at the backend of the second control, so the failure is reported to that one
  // and not to the first.
  EXPECT_FALSE(null_->FailNavigation("http://down.example.com/", 500));  // error page allowed
  EXPECT_EQ(failing.GetNavigateError(), 1);
  failing.Navigate("http://www.example.com/");
  // The error outlasts the next navigation: a page that would count as loaded in a fresh control
  // does not count here.
  EXPECT_EQ(failing.IsDocumentLoaded(), 0);

  CWebLinkCtrl cancelled;
  Setup(cancelled);
  cancelled.SetFilterEnabled(0);
  // Arriving at the browser's own "navigation cancelled" page counts as an error, without the
  // backend reporting a failure.
  cancelled.Navigate("res://ieframe.dll/NAVCANCL.htm");
  EXPECT_EQ(cancelled.GetNavigateError(), 1);
}

TEST_F(WebViewFixture, ClickingByTextFollowsTheLinkRules) {
  CWebLinkCtrl ctrl;
  Setup(ctrl);
  ctrl.Navigate("http://www.example.com/");
  null_->SetElements({{"Close", "brlapp://becomemember/"}, {"close", "brlapp://changeclothing/"}});
  // The two elements differ only in the case of their text, and just the first is followed. The
  // post is checked without Pump, so it is made within the click.
  ctrl.ClickElementByText("Close");
  ASSERT_EQ(app_.posts.size(), 1u);
  EXPECT_EQ(app_.posts[0].message, static_cast<uint32_t>(HALL_FRAME_BECOME_MEMBER));
}

struct FakeDialog : WebDialogHost {
  uint32_t GetWindow() const override { return 99; }
  bool TakeItem(int id, IntRect& rect) override {
    // The item can be taken once. A wrong id leaves taken clear, so the failed try with 1300 does
    // not use up item 1200.
    if (id != 1200 || taken) return false;
    taken = true;
    rect = IntRect{10, 20, 210, 120};
    return true;
  }
  bool taken = false;
};

TEST_F(WebViewFixture, AControlTakesTheDialogItemsPlace) {
  FakeDialog dialog;
  CHtmlCtrl ctrl;
  EXPECT_EQ(ctrl.CreateFromStatic(1300, &dialog), 0);
  EXPECT_EQ(ctrl.CreateFromStatic(1200, &dialog), 1);
  EXPECT_EQ(ctrl.GetControlId(), 1200);
  EXPECT_EQ(ctrl.GetParentWindow(), 99u);
  // The control takes over the item's rectangle: 210 - 10 = 200.
  EXPECT_EQ(ctrl.GetRect().Width(), 200);
  EXPECT_STREQ(ctrl.GetRuntimeClassName(), "CHtmlCtrl");
  EXPECT_EQ(ctrl.CreateFromStatic(1200, nullptr), 0);
}

}  // namespace
