/*
 * Checks which strings plat::OpenLink agrees to open, what it hands to the launcher and what it
 * writes to the diagnostic log. The fixture swaps in its own launcher and diagnostic sink, so a
 * launch shows up as an entry in launches_, a log line as an entry in g_diagnostics, and no
 * program is started. Both records only grow, so a test that loops over cases clears the one it
 * counts before each call. The last test does without the fixture in order to meet the default
 * launcher.
 */
#include "platform/open_link.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/log.h"
#include "tests/support/test_env.h"

namespace {

// Collect is a free function and cannot reach a fixture, so the lines are kept in a global. They
// outlive a test, which is why each user clears them first.
std::vector<std::string> g_diagnostics;
void Collect(const std::string& line) { g_diagnostics.push_back(line); }

struct Launch {
  std::string program;
  std::vector<std::string> args;
};

class OpenLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_diagnostics.clear();
    plat::SetDiagnosticSink(Collect);
    plat::SetLinkLauncher([this](const std::string& program, const std::vector<std::string>& args) {
      launches_.push_back({program, args});
      return true;
    });
  }
  void TearDown() override {
    // The installed lambda holds a pointer to this fixture, which is destroyed after TearDown.
    // Taking it out also gives OpenLinkDefault the default launcher it relies on.
    plat::SetLinkLauncher(nullptr);
    plat::SetDiagnosticSink(nullptr);
  }
  std::vector<Launch> launches_;
};

TEST_F(OpenLinkTest, OpensOnlyWebAddressesAndFolders) {
  struct Case {
    std::string link;
    bool opened;
  };
  const std::string folder = testenv::MakeTempDir("linkdir");
  const Case cases[] = {
      {"http://example.org/a?b=1&c=2", true},
      {"https://example.org/", true},
      {"HTTP://EXAMPLE.ORG", true},
      {"hTtPs://x.y/#frag", true},
      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"ftp://example.org/", false},
      {"http://a b", false},
      {"http://a\nb", false},
      {"http://a\r\nLocation: x", false},
      {std::string("http://a\0b", 10), false},
      {"http://", false},
      {"http:///path", false},
      {"http://a\"b", false},
      {"-flag", false},
      {"--help", false},
      {"", false},
      {folder + "/missing", false},
      {"http://" + std::string(plat::kMaxLinkLength, 'a'), false},
      {folder, true},
  };
  for (const Case& c : cases) {
    launches_.clear();
    EXPECT_EQ(plat::OpenLink(c.link), c.opened) << c.link;
    // A refused link must not reach the launcher at all. ASSERT, because launches_[0] is read
    // next.
    ASSERT_EQ(launches_.size(), c.opened ? 1u : 0u) << c.link;
    if (c.opened) {
      EXPECT_EQ(launches_[0].program, "xdg-open");
      ASSERT_EQ(launches_[0].args.size(), 1u);
      // What is launched never reads as an option.
      EXPECT_NE(launches_[0].args[0][0], '-');
    }
  }
}

TEST_F(OpenLinkTest, PassesAddressAsUtf8) {
  // "http://a/麻将" written in GBK.
  ASSERT_TRUE(plat::OpenLink("http://a/\xC2\xE9\xBD\xAB"));
  ASSERT_EQ(launches_.size(), 1u);
  // The four GBK bytes become six in UTF-8, three for each character.
  EXPECT_EQ(launches_[0].args[0], "http://a/\xE9\xBA\xBB\xE5\xB0\x86");
}

TEST_F(OpenLinkTest, FolderIsOpenedByAbsolutePath) {
  const std::string folder = testenv::MakeTempDir("linkabs");
  ASSERT_TRUE(plat::OpenLink(folder + "/./"));
  ASSERT_EQ(launches_.size(), 1u);
  EXPECT_EQ(launches_[0].args[0].front(), '/');
  EXPECT_EQ(launches_[0].args[0].find("/./"), std::string::npos);
}

TEST_F(OpenLinkTest, RefusalIsLoggedWithBoundedSanitisedPrefix) {
  std::string hostile = "javascript:\n\x1b[31m" + std::string(5000, 'x');
  EXPECT_FALSE(plat::OpenLink(hostile));
  ASSERT_EQ(g_diagnostics.size(), 1u);
  const std::string& line = g_diagnostics[0];
  EXPECT_NE(line.find("refused link"), std::string::npos);
  EXPECT_LT(line.size(), 200u);
  for (unsigned char c : line) EXPECT_TRUE(c >= 0x20 && c < 0x7f) << int(c);
}

// A refused address may be a signed one: its path, query and any user name
// stay out of the log, only the scheme and the host are written.
TEST_F(OpenLinkTest, RefusalLogsOnlySchemeAndHost) {
  struct Case {
    std::string link;
    std::string logged;     // what the line shows
    std::string neverSeen;  // what it must not show
  };
  // The two http rows are refused for the space and the quote in them, so a web scheme also takes
  // the refusal path.
  const Case cases[] = {
      {"https://pay.example.test/recharge?sign=ab12cd&user=1001 x", "\"https://pay.example.test/...\"", "sign="},
      {"http://user:pw@host.test/a\"b", "\"http://host.test/...\"", "pw"},
      {"ftp://files.test/private/key.txt", "\"ftp://files.test/...\"", "private"},
      {"mailto:someone@example.test?subject=token", "\"mailto:...\"", "someone"},
      {"C:\\no such folder\\secret", "without a scheme", "secret"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    g_diagnostics.clear();
    EXPECT_FALSE(plat::OpenLink(c.link));
    ASSERT_EQ(g_diagnostics.size(), 1u);
    EXPECT_NE(g_diagnostics[0].find(c.logged), std::string::npos) << g_diagnostics[0];
    EXPECT_EQ(g_diagnostics[0].find(c.neverSeen), std::string::npos) << g_diagnostics[0];
  }
  // The loop does not clear launches_, so this covers every row.
  EXPECT_TRUE(launches_.empty());
}

TEST(OpenLinkDefault, LaunchesNothingWithoutADesktop) {
  // The test environment is headless: a valid address reaches the default
  // launcher, which refuses to start anything.
  g_diagnostics.clear();
  plat::SetDiagnosticSink(Collect);
  EXPECT_FALSE(plat::OpenLink("https://example.org/"));
  // Removed before the ASSERT below, which would return early and leave the sink installed.
  plat::SetDiagnosticSink(nullptr);
  ASSERT_EQ(g_diagnostics.size(), 1u);
  EXPECT_NE(g_diagnostics[0].find("no desktop"), std::string::npos);
}

}  // namespace
