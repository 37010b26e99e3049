// The recharge page and the draw lottery through the real program (the rig):
// the recharge page from the server's address, signed with the room's hall
// id and the hall's own web sign; the lottery from the enter reply's flag
// and the server's state, its draw pressed, its result answered, a phone
// number typed and sent; and the program folder and the hall root searched
// for what must stay out of them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/kept_words.h"
#include "engine/widgets/button.h"
#include "engine/widgets/image_font.h"
#include "frame/platform_helpers.h"
#include "game/game_app.h"
#include "game/lottery_panel.h"
#include "game/mj_game.h"
#include "game/recharge_dialog.h"
#include "mahjong/mj_requests.h"
#include "platform/open_link.h"
#include "platform/text.h"
#include "tests/support/app_rig.h"
#include "tests/support/test_env.h"

namespace {

using apprig::AppRig;
using apprig::RigOptions;

constexpr const char* kKey = "r1gk3y0123456789";

RigOptions TwoPlayers() {
  RigOptions o;
  o.hall.players.push_back(apprig::Player(o.hall.userId, 0, "东风", 5000));
  o.hall.players.push_back(apprig::Player(1002, 1, "南风", 3000));
  return o;
}

// Every file below the folders: whether any holds the bytes.
std::string FileHolding(const std::vector<std::string>& dirs, const std::string& bytes) {
  for (const std::string& dir : dirs) {
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec); !ec && it != end(it); it.increment(ec))
      if (it->is_regular_file(ec) && testenv::ReadFile(it->path().string()).find(bytes) != std::string::npos)
        return it->path().string();
  }
  return {};
}

// The links the program hands to the desktop, while it lives.
class LaunchedLinks {
 public:
  LaunchedLinks() {
    plat::SetLinkLauncher([this](const std::string&, const std::vector<std::string>& args) {
      links.insert(links.end(), args.begin(), args.end());
      return true;
    });
  }
  ~LaunchedLinks() { plat::SetLinkLauncher({}); }
  std::vector<std::string> links;
};

// The recharge key in a private file named by its variable, while it lives.
class RechargeKey {
 public:
  RechargeKey() {
    path = testenv::MakeTempDir("rig-recharge-key") + "/recharge.key";
    std::ofstream(path) << kKey;
    chmod(path.c_str(), 0600);
    setenv(RechargeSigningKey::kFileVariable, path.c_str(), 1);
  }
  ~RechargeKey() { unsetenv(RechargeSigningKey::kFileVariable); }
  std::string path;
};

TEST(PagesRig, TheRechargeButtonOpensThePageSignedWithTheHallsWebSign) {
  RechargeKey key;
  RigOptions o = TwoPlayers();
  // A sign with the query's separators, blanks and GBK bytes ("钱").
  o.hall.sign = "h&s=1% 2\xC7\xAE";
  AppRig rig(o);
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  // The room record's hall id and minimum silver (the test hall leaves both 0).
  PutWord(rig.App().Records().MutableRoom(), 276, 7001);
  PutWord(rig.App().Records().MutableRoom(), 284, 1600);
  rig.App().SetNowForTests(1700000000);
  LaunchedLinks launched;
  // What the silver check board's "充值" sends the table view.
  auto press = [&] { rig.Table()->OnEvent(MakeEvent(rig.Table()->GetId(), kMjGameRecharge)); };
  press();
  EXPECT_TRUE(launched.links.empty()) << "no page address from the server yet";

  ASSERT_TRUE(rig.Deliver(230002, std::string("http://pay.example.com/charge\0", 30)));
  press();
  ASSERT_EQ(launched.links.size(), 1u);
  const RechargeQuery query{7001, rig.Script().userId, 1700000000, o.hall.sign, 1};
  const std::string signedUrl = SignedRechargeUrl("http://pay.example.com/charge", query, kKey);
  EXPECT_EQ(launched.links[0], plat::GbkToUtf8(signedUrl));
  EXPECT_NE(launched.links[0].find("&sign=h%26s%3D1%25%202%C7%AE&"), std::string::npos) << launched.links[0];
  // A second press opens the page again, signed afresh.
  rig.App().SetNowForTests(1700000100);
  press();
  ASSERT_EQ(launched.links.size(), 2u);
  EXPECT_NE(launched.links[1].find("&unix_time=1700000100&"), std::string::npos) << launched.links[1];

  rig.Frames(3);
  const std::vector<std::string> dirs = {rig.Home(), GetHallRoot()};
  const std::string signature = RechargeSignatureText(query, kKey);
  const std::pair<const char*, std::string> secrets[] = {
      {"the key", kKey},           {"the signature text", signature}, {"the signature", Md5Hex(signature)},
      {"the web sign", o.hall.sign}, {"the web sign encoded", PercentEncode(o.hall.sign)},
      {"the signed address", signedUrl},
  };
  for (const auto& [what, bytes] : secrets) EXPECT_EQ(FileHolding(dirs, bytes), "") << what;
}

std::string Words(size_t size, const std::vector<std::pair<size_t, int32_t>>& words) {
  std::string b(size, '\0');
  for (auto [at, v] : words) std::memcpy(b.data() + at, &v, 4);
  return b;
}

TEST(PagesRig, TheLotteryFromTheServersStateToTheDrawAndThePhoneNumber) {
  RigOptions o = TwoPlayers();
  // The enter reply's lottery flag (+1088) and id (+1092).
  o.server.enterBody = Words(1096, {{1088, 1}, {1092, 77}});
  o.server.enterBodySet = true;
  AppRig rig(o);
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  MjGame* table = rig.Table();
  const LotteryParts& L = table->GetLotteryParts();
  ASSERT_NE(L.entry, nullptr);
  EXPECT_FALSE(L.entry->IsVisible());
  const int32_t user = rig.Script().userId;

  // 214100: one draw remains, 17 rounds played at 15 a draw, 5 draws a day,
  // none used: the entry shows and its animation runs.
  ASSERT_TRUE(rig.Deliver(214100, Words(104, {{0, user}, {4, 1}, {8, 17}, {12, 15}, {16, 5}, {20, 0}})));
  rig.Frames(2);
  ASSERT_TRUE(L.entry->IsVisible());
  EXPECT_TRUE(L.entryAnimation->IsVisible());
  EXPECT_EQ(L.rounds->GetValue(), 17) << "the progress: the smaller of 15 x 5 and (17 mod 15) + 15 x 1";
  rig.ClickOn(L.entry);
  ASSERT_TRUE(L.back->IsVisible());
  ASSERT_TRUE(L.draw->IsInputEnabled()) << "a draw is due";
  ASSERT_TRUE(rig.Screenshot("rig_lottery_1366x768.png"));

  // The draw: the box opens and request 214104 goes out, no reply awaited.
  rig.ClickOn(L.draw);
  ASSERT_TRUE(rig.WaitForRequest(214104)) << rig.Log();
  const tsv::Request draw = *rig.LastRequest(214104);
  EXPECT_FALSE(draw.replyWanted);
  EXPECT_EQ(apprig::WordAt(draw.body, 0), user);
  EXPECT_TRUE(L.boxAnimation->IsVisible());
  EXPECT_FALSE(L.draw->IsVisible());

  // The result: 50 of phone credit (the prize's text after the words, empty
  // here); the phone part opens on the open panel.
  ASSERT_TRUE(rig.Deliver(214102, Words(48, {{0, user}, {4, LOTTERY_PRIZE_CREDIT}, {8, 50}, {12, 0},
                                             {16, 1}, {20, 17}, {24, 15}, {28, 5}})));
  ASSERT_TRUE(L.phoneBack->IsVisible());
  EXPECT_EQ(L.creditWon->GetValue(), 50);
  EXPECT_FALSE(L.phoneOk->IsInputEnabled());
  // The draw comes back 3 seconds later, not at once: no draw remains.
  rig.Step(3200);
  EXPECT_FALSE(L.draw->IsInputEnabled());

  // The number typed: letters are refused, eleven digits enable OK.
  rig.ClickOn(L.phoneBox);
  rig.Type("138a0013800");
  EXPECT_EQ(L.phoneBox->GetText(), "1380013800");
  EXPECT_FALSE(L.phoneOk->IsInputEnabled());
  rig.Type("0");
  EXPECT_TRUE(L.phoneOk->IsInputEnabled());
  ASSERT_TRUE(rig.Screenshot("rig_lottery_phone_1366x768.png"));
  rig.ClickOn(L.phoneOk);
  ASSERT_TRUE(rig.WaitForRequest(MJ_REQ_RELAY)) << rig.Log();
  const tsv::Request relay = *rig.LastRequest(MJ_REQ_RELAY);
  EXPECT_EQ(apprig::WordAt(relay.body, 8), MJ_RELAY_PHONE_NUMBER);
  EXPECT_EQ(apprig::WordAt(relay.body, 16), 12);
  EXPECT_EQ(relay.body.substr(20), std::string("13800138000\0", 12));
  EXPECT_FALSE(L.back->IsVisible()) << "the panel closes";

  // Another player's number comes back as a relay: nothing shows it.
  std::string echo = Words(20, {{4, 1002}, {8, MJ_RELAY_PHONE_NUMBER}, {16, 12}}) + std::string("13912345678\0", 12);
  ASSERT_TRUE(rig.Deliver(229500, echo));
  rig.Frames(3);
  EXPECT_EQ(rig.ChatText().find("13912345678"), std::string::npos);
  for (const char* number : {"13800138000", "13912345678"})
    EXPECT_EQ(FileHolding({rig.Home(), GetHallRoot()}, number), "") << number;
  // Every picture of the lottery is in the generated skin.
  const std::vector<std::string> missing = rig.Skin().Missing();
  for (const char* name : {"choujiang", "choujiangdonghua", "bit_LotteryBack", "bit_silverTitle", "digit_获奖数字",
                           "digit_抽奖数字红", "斜杠", "bit_phoneTextBack", "bit_phoneOK", "btn_GotolotteryBox",
                           "bit_开宝箱", "prompt", "title01", "btn_活动关闭", "title_blank", "textbox"})
    EXPECT_EQ(std::count(missing.begin(), missing.end(), std::string(name) + ".imge"), 0) << name;
}

}  // namespace
