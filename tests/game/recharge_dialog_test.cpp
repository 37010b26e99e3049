// The recharge page: MD5 against its known answers, the signed address on a
// fixed clock and key (the web sign percent-encoded, the time in 64 bits),
// the signing key file's rules, and the dialog's openings: nothing without
// a page address or a key, nothing past the link opener's limit, a fresh
// signature at every press, and the application's own values (the room's
// hall id and amount level) through the real link opener.
#include "tests/support/kept_words.h"
#include "game/recharge_dialog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/engine_log.h"
#include "game/game_app.h"
#include "platform/open_link.h"
#include "tests/support/test_env.h"

namespace {

constexpr const char* kKey = "0123456789abcdef";

// A key file of the given bytes and mode.
std::string WriteKeyFile(const std::string& bytes, mode_t mode = 0600) {
  const std::string path = testenv::MakeTempDir("recharge-key") + "/recharge.key";
  std::ofstream(path, std::ios::binary) << bytes;
  chmod(path.c_str(), mode);
  return path;
}

// The key variable names a file for the test's lifetime.
class KeyVariable {
 public:
  explicit KeyVariable(const std::string& path) { setenv(RechargeSigningKey::kFileVariable, path.c_str(), 1); }
  ~KeyVariable() { unsetenv(RechargeSigningKey::kFileVariable); }
};

std::string DailyLog() { return testenv::ReadFile(DailyLogPath()); }

TEST(RechargeMd5, KnownAnswers) {
  // The test suite of the digest's definition.
  const std::pair<std::string, const char*> cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& [text, digest] : cases) EXPECT_EQ(Md5Hex(text), digest) << text;
}

TEST(RechargeQuery, OnlyUnreservedBytesStayPlain) {
  EXPECT_EQ(PercentEncode("AZaz09-._~"), "AZaz09-._~");
  EXPECT_EQ(PercentEncode("a&b=c%d e"), "a%26b%3Dc%25d%20e");
  EXPECT_EQ(PercentEncode("\xC7\xAE/?#+"), "%C7%AE%2F%3F%23%2B");
  EXPECT_EQ(PercentEncode(std::string("\0\x7F", 2)), "%00%7F");
}

struct SignedCase {
  const char* name;
  RechargeQuery query;
  const char* signature;  // what the digest is made of
  const char* vSign;      // its MD5, computed apart from the program
  const char* query_text;  // the address after "?"
};

void PrintTo(const SignedCase& c, std::ostream* os) { *os << c.name; }

class RechargeSignedAddress : public ::testing::TestWithParam<SignedCase> {};

TEST_P(RechargeSignedAddress, TheQueryInItsOrderSignedWithTheKey) {
  const SignedCase& c = GetParam();
  SCOPED_TRACE(c.name);
  EXPECT_EQ(RechargeSignatureText(c.query, kKey), c.signature);
  EXPECT_EQ(Md5Hex(c.signature), c.vSign);
  EXPECT_EQ(SignedRechargeUrl("http://pay.test/charge", c.query, kKey), std::string("http://pay.test/charge?") + c.query_text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RechargeSignedAddress,
    ::testing::Values(
        SignedCase{"sign with separators, blanks and GBK",
                   {7001, 5, 1700000000, "a&b=c%d e\xC7\xAE", 5},
                   "hall_id7001game_id359game_codevonuuser_id5unix_time17000000000123456789abcdef",
                   "7232d8a361872b0e1b17e8386028078c",
                   "hall_id=7001&game_id=359&game_code=vonu&uid=5&sign=a%26b%3Dc%25d%20e%C7%AE&unix_time=1700000000"
                   "&v_sign=7232d8a361872b0e1b17e8386028078c&init_money=5"},
        SignedCase{"no sign, zeros",
                   {0, 0, 0, "", 0},
                   "hall_id0game_id359game_codevonuuser_id0unix_time00123456789abcdef",
                   "097f010b89b16fae9dabc883b2062d84",
                   "hall_id=0&game_id=359&game_code=vonu&uid=0&sign=&unix_time=0"
                   "&v_sign=097f010b89b16fae9dabc883b2062d84&init_money=0"},
        SignedCase{"a time past 32 bits",
                   {-3, 2147483647, 4102444800, "5f1c0a9e", 10},
                   "hall_id-3game_id359game_codevonuuser_id2147483647unix_time41024448000123456789abcdef",
                   "6a949052868c7a279ae5fc851e224f23",
                   "hall_id=-3&game_id=359&game_code=vonu&uid=2147483647&sign=5f1c0a9e&unix_time=4102444800"
                   "&v_sign=6a949052868c7a279ae5fc851e224f23&init_money=10"}),
    [](const ::testing::TestParamInfo<SignedCase>& info) { return "Case" + std::to_string(info.index); });

TEST(RechargeKeyFile, OnlyAnOwnersFileOfTheKeyIsTaken) {
  struct Case {
    const char* name;
    std::string bytes;
    mode_t mode;
    bool taken;
  } cases[] = {
      {"the key", kKey, 0600, true},
      {"the key and a line end", std::string(kKey) + "\n", 0600, true},
      {"readable by others", kKey, 0644, false},
      {"short", "0123456789abcde", 0600, false},
      {"long", std::string(kKey) + "0", 0600, false},
      {"capitals", "0123456789ABCDEF", 0600, false},
      {"two line ends", std::string(kKey) + "\n\n", 0600, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = WriteKeyFile(c.bytes, c.mode);
    RechargeSigningKey key;
    std::string why;
    EXPECT_EQ(key.Load(path, &why), c.taken) << why;
    EXPECT_EQ(key.Loaded(), c.taken);
    EXPECT_EQ(key.Text(), c.taken ? kKey : "");
    if (!c.taken) {
      EXPECT_NE(why.find(path), std::string::npos) << why;
      EXPECT_EQ(why.find("0123456789"), std::string::npos) << "the reason never holds the bytes: " << why;
    }
  }
  RechargeSigningKey key;
  std::string why;
  unsetenv(RechargeSigningKey::kFileVariable);
  EXPECT_FALSE(key.LoadFromEnvironment(&why));
  EXPECT_NE(why.find("VONU_RECHARGE_KEY_FILE"), std::string::npos);
}

// The dialog's host with the test's values; it records each opening.
class FakeHost : public RechargeHost {
 public:
  int32_t GetRechargeHallId() const override { return 7001; }
  int32_t GetRechargeUserId() const override { return 5; }
  std::string GetRechargeWebSign() override {
    ++signs;
    return sign;
  }
  int64_t GetRechargeTime() const override { return now; }
  bool OpenRechargePage(const std::string& url) override {
    opened.push_back(url);
    return accept;
  }
  std::string sign = "s1";
  int64_t now = 1700000000;
  bool accept = true;
  int signs = 0;
  std::vector<std::string> opened;
};

class RechargeDialogTest : public ::testing::Test {
 protected:
  FakeHost host;
  RechargeDialog dialog{host};
};

TEST_F(RechargeDialogTest, WithoutAPageAddressNothingOpensAndNoSignIsAsked) {
  KeyVariable key(WriteKeyFile(kKey));
  EXPECT_EQ(dialog.Open("", 5), 0);
  EXPECT_TRUE(host.opened.empty());
  EXPECT_EQ(host.signs, 0);
}

TEST_F(RechargeDialogTest, WithoutTheKeyThePageDoesNotOpen) {
  unsetenv(RechargeSigningKey::kFileVariable);
  EXPECT_EQ(dialog.Open("http://pay.test/charge", 1), 0);
  EXPECT_TRUE(host.opened.empty());
  EXPECT_NE(DailyLog().find("recharge signing key not set"), std::string::npos) << DailyLog();
  // A key file that is not the owner's only counts as no key.
  KeyVariable key(WriteKeyFile(kKey, 0640));
  EXPECT_EQ(dialog.Open("http://pay.test/charge", 1), 0);
  EXPECT_TRUE(host.opened.empty());
}

TEST_F(RechargeDialogTest, EachPressOpensThePageSignedAfresh) {
  KeyVariable key(WriteKeyFile(kKey));
  ASSERT_EQ(dialog.Open("http://pay.test/charge", 5), 1);
  host.now += 60;
  host.sign = "s2";
  ASSERT_EQ(dialog.Open("http://pay.test/charge", 5), 1);
  ASSERT_EQ(host.opened.size(), 2u);
  EXPECT_EQ(host.signs, 2);
  RechargeQuery first{7001, 5, 1700000000, "s1", 5}, second{7001, 5, 1700000060, "s2", 5};
  EXPECT_EQ(host.opened[0], SignedRechargeUrl("http://pay.test/charge", first, kKey));
  EXPECT_EQ(host.opened[1], SignedRechargeUrl("http://pay.test/charge", second, kKey));
  EXPECT_EQ(dialog.GetPageUrl(), "http://pay.test/charge");
  EXPECT_EQ(dialog.GetInitMoneyLevel(), 5);
  // A refusal of the opener is an opening that failed.
  host.accept = false;
  EXPECT_EQ(dialog.Open("http://pay.test/charge", 5), 0);
}

TEST_F(RechargeDialogTest, AnAddressPastTheOpenersLimitIsNotOpenedAndItsQueryNotLogged) {
  KeyVariable key(WriteKeyFile(kKey));
  // The signed address is the page, 1 byte over what the limit leaves the query.
  const std::string shortPage = "http://pay.test/";
  const size_t query = SignedRechargeUrl(shortPage, {7001, 5, 1700000000, "s1", 5}, kKey).size() - shortPage.size();
  const std::string atLimit = shortPage + std::string(plat::kMaxLinkLength - query - shortPage.size(), 'p');
  EXPECT_EQ(dialog.Open(atLimit, 5), 1);
  ASSERT_EQ(host.opened.size(), 1u);
  EXPECT_EQ(host.opened[0].size(), plat::kMaxLinkLength) << "not cut at 1024 bytes";
  EXPECT_EQ(dialog.Open(atLimit + "p", 5), 0);
  EXPECT_EQ(host.opened.size(), 1u);
  const std::string log = DailyLog();
  EXPECT_NE(log.find("passes the opener's"), std::string::npos) << log;
  EXPECT_EQ(log.find("hall_id"), std::string::npos) << log;
  EXPECT_EQ(log.find("ppppp"), std::string::npos) << log;
}

// The application signs with the room record's hall id (+276) and offers
// the level of its minimum silver (+284); the page goes to the desktop
// through the link opener, which takes the encoded sign.
TEST(RechargeApplication, TheRechargeButtonOpensTheSignedPageThroughTheLinkOpener) {
  KeyVariable key(WriteKeyFile(kKey));
  std::vector<std::string> launched;
  plat::SetLinkLauncher([&](const std::string&, const std::vector<std::string>& args) {
    launched.insert(launched.end(), args.begin(), args.end());
    return true;
  });
  CGameApp app;
  app.Hall().MutableCommandLine().userId = 5;
  PutWord(app.Records().MutableRoom(), 276, 7001);
  PutWord(app.Records().MutableRoom(), 284, 6400);
  app.SetNowForTests(1700000000);
  EXPECT_EQ(app.ToggleRechargeDialog(), 0) << "no address from the server yet";
  EXPECT_TRUE(launched.empty());
  app.SetRechargePageUrl("http://pay.test/charge");
  EXPECT_EQ(app.ToggleRechargeDialog(), 1);
  EXPECT_EQ(app.ToggleRechargeDialog(), 1) << "a second press opens the page again";
  plat::SetLinkLauncher({});
  ASSERT_EQ(launched.size(), 2u);
  // Without a hall there is no web sign.
  EXPECT_EQ(launched[0], SignedRechargeUrl("http://pay.test/charge", {7001, 5, 1700000000, "", 5}, kKey));
  EXPECT_EQ(launched[1], launched[0]);
}

}  // namespace
