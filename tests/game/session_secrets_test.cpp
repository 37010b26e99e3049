// The session's secrets stay out of every log and file: the recharge page
// is opened, refused and left unopened (no key, past the opener's limit, a
// page the opener will not take), the phone number goes to the table server
// and another player's comes back as a relay; then every file under the
// program folder and the hall root, and what went to standard error, is
// searched for the signing key, the signature text, the signed address,
// the web sign and both phone numbers.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/kept_words.h"
#include "engine/core/engine_log.h"
#include "frame/platform_helpers.h"
#include "game/game_app.h"
#include "game/game_connection.h"
#include "game/lottery_panel.h"
#include "game/mj_game.h"
#include "game/recharge_dialog.h"
#include "mahjong/mj_notify_base.h"
#include "net/transport_log.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/open_link.h"
#include "platform/text.h"
#include "tests/mahjong/mj_table_fixture.h"
#include "tests/support/loopback_wire.h"
#include "tests/support/test_env.h"

namespace {

constexpr const char* kKey = "k3y0f7h1ss3ss10n";
// A web sign with the query's separators, blanks and GBK bytes ("钱").
const std::string kWebSign = "sg&n=1%2 x\xC7\xAE";
constexpr const char* kOwnPhone = "13800138000";
constexpr const char* kOtherPhone = "13912345678";

class Host : public RechargeHost {
 public:
  int32_t GetRechargeHallId() const override { return 7001; }
  int32_t GetRechargeUserId() const override { return 5; }
  std::string GetRechargeWebSign() override { return kWebSign; }
  int64_t GetRechargeTime() const override { return 1700000000; }
  bool OpenRechargePage(const std::string& url) override { return plat::OpenLink(url); }
};

class PhoneApp : public mjtest::FakeMjApp {
 public:
  GameServerConnection* GetConnection() override { return connection; }
  MjConnection* connection = nullptr;
};

// Every file below a folder, with its bytes.
void ReadAll(const std::string& dir, std::vector<std::pair<std::string, std::string>>& out) {
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(dir, ec); !ec && it != end(it); it.increment(ec))
    if (it->is_regular_file(ec)) out.emplace_back(it->path().string(), testenv::ReadFile(it->path().string()));
}

std::vector<uint8_t> Relay(int32_t subId, const std::string& data, int32_t length) {
  MjRelayHeader h;
  h.subId = subId;
  h.length = length;
  std::vector<uint8_t> body = mj_layout::kRelayHeader.Write(h);
  body.insert(body.end(), data.begin(), data.end());
  return body;
}

class SessionSecrets : public mjtest::EngineFixture {};

TEST_F(SessionSecrets, NoLogOrFileWrittenDuringTheTestHoldsThem) {
  const std::string hallRoot = testenv::MakeTempDir("secrets-hall");
  setenv("VONU_HALL_ROOT", hallRoot.c_str(), 1);
  ::testing::internal::CaptureStderr();
  std::vector<std::string> launched;
  plat::SetLinkLauncher([&](const std::string&, const std::vector<std::string>& args) {
    launched.insert(launched.end(), args.begin(), args.end());
    return true;
  });

  // The recharge page without a key, then with one: opened, refused by the
  // opener (a blank in the page's address), past the opener's limit.
  Host host;
  RechargeDialog dialog(host);
  unsetenv(RechargeSigningKey::kFileVariable);
  EXPECT_EQ(dialog.Open("http://pay.example.com/charge", 5), 0);
  const std::string keyPath = hallRoot + "/recharge.key";
  std::ofstream(keyPath) << kKey;
  chmod(keyPath.c_str(), 0600);
  setenv(RechargeSigningKey::kFileVariable, keyPath.c_str(), 1);
  EXPECT_EQ(dialog.Open("http://pay.example.com/charge", 5), 1);
  EXPECT_EQ(dialog.Open("http://pay.example.com/char ge", 5), 0);
  EXPECT_EQ(dialog.Open("http://pay.example.com/" + std::string(2100, 'c'), 5), 0);
  CGameApp app;
  PutWord(app.Records().MutableRoom(), 276, 7001);
  app.SetRechargePageUrl("http://pay.example.com/charge");
  EXPECT_EQ(app.ToggleRechargeDialog(), 1);
  ASSERT_EQ(launched.size(), 2u);
  const RechargeQuery query{7001, 5, 1700000000, kWebSign, 5};
  const std::string signature = RechargeSignatureText(query, kKey);
  const std::string vSign = Md5Hex(signature);
  EXPECT_EQ(launched[0], plat::GbkToUtf8(SignedRechargeUrl("http://pay.example.com/charge", query, kKey)));

  // The own phone number to the table server, another player's back as a
  // relay (whole, and with a length it does not hold).
  StartEngine(1024, 768);
  PhoneApp game;
  mjtest::RecordInfo gameInfo{&game};
  auto& view = *new MjGame(&game, &gameInfo);
  wiretest::LoopbackWire wire;
  ASSERT_NO_FATAL_FAILURE(wire.MakeServer("secrets-wire"));
  CGameConnection real(&game, &wire.keys);
  ASSERT_NO_FATAL_FAILURE(wire.Connect(real));
  game.connection = &real;
  scene->AddObject(&view);
  view.SetRect(IntRect{1, 25, 760, 764});
  view.OnLayout();
  view.OnLotteryState(LotteryNotice{}, 0);
  view.OnEvent(MakeEvent(view.GetId(), LOTTERY_EV_ENTRY));
  LotteryNotice result;
  result.kind = LOTTERY_PRIZE_CREDIT;
  view.OnLotteryResult(result, 0);
  LotteryPhoneEdit* edit = view.GetLotteryParts().phoneBox->GetEdit();
  for (const char* c = kOwnPhone; *c; ++c) {
    InputData in;
    in.chars[0] = *c;
    edit->OnEvent(MakeEvent(edit->GetId(), EV_CHAR, 0, reinterpret_cast<intptr_t>(&in)));
  }
  view.OnEvent(MakeEvent(view.GetId(), LOTTERY_EV_PHONE_OK));
  ASSERT_TRUE(wire.server->WaitRequests(1, 10000));
  EXPECT_EQ(wire.server->Requests().back().id, MJ_REQ_RELAY);
  const std::string other = std::string(kOtherPhone) + '\0';
  MjRelayNotice phone;
  phone.header.subId = MJ_RELAY_PHONE_NUMBER;
  phone.header.length = static_cast<int32_t>(other.size());
  phone.data.assign(other.begin(), other.end());
  EXPECT_EQ(view.OnRelay(phone), 1);
  for (const auto& body : {Relay(MJ_RELAY_PHONE_NUMBER, other, 12), Relay(MJ_RELAY_PHONE_NUMBER, other, 4000)})
    app.Sink().Dispatch(MJ_NOTIFY_RELAY, body.data(), body.size());
  game.connection = nullptr;
  wire.Finish(real);

  plat::SetLinkLauncher({});
  plat::FlushLogs();
  const std::string err = ::testing::internal::GetCapturedStderr();
  unsetenv(RechargeSigningKey::kFileVariable);
  unsetenv("VONU_HALL_ROOT");

  std::vector<std::pair<std::string, std::string>> files;
  ReadAll(plat::ProgramDir(), files);
  ReadAll(hallRoot, files);
  files.emplace_back("standard error", err);
  // The test wrote its lines: the missing key, the refusals.
  const std::string daily = testenv::ReadFile(DailyLogPath());
  EXPECT_NE(daily.find("recharge signing key not set"), std::string::npos) << daily;
  EXPECT_NE(daily.find("passes the opener's"), std::string::npos) << daily;
  EXPECT_NE((daily + err).find("refused link"), std::string::npos) << daily << err;
  const std::pair<const char*, std::string> secrets[] = {
      {"the key", kKey},
      {"the signature text", signature},
      {"the signature", vSign},
      {"the signed address", launched[0]},
      {"the web sign", kWebSign},
      {"the web sign in UTF-8", plat::GbkToUtf8(kWebSign)},
      {"the web sign encoded", PercentEncode(kWebSign)},
      {"the own phone number", kOwnPhone},
      {"another player's phone number", kOtherPhone},
  };
  size_t searched = 0;
  for (const auto& [name, bytes] : files) {
    if (name == keyPath) continue;  // the key's own file
    ++searched;
    for (const auto& [what, secret] : secrets)
      EXPECT_EQ(bytes.find(secret), std::string::npos) << what << " in " << name;
  }
  EXPECT_GE(searched, 3u) << "the daily log, the run log and standard error at least";
}

}  // namespace
