// The game table's own events and boards in the real program against the
// table server: the voices each seat's gender and the dialect name, the
// dialect toggle, the relief button claimed with the server's answer, the
// silver check before the start, the exchange button's board and the
// server-records event that nothing sends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/kept_words.h"
#include "engine/core/cursor_object.h"
#include "engine/core/event_record.h"
#include "engine/core/object_module.h"
#include "engine/widgets/button.h"
#include "frame/system_message_box.h"
#include "game/game_app.h"
#include "game/mj_game.h"
#include "mahjong/mj_requests.h"
#include "tests/game/rig_table_setups.h"
#include "tests/support/app_rig.h"

namespace {

using apprig::AppRig;
using apprig::RigOptions;

RigOptions Table(int32_t ownSilver = 5000) {
  RigOptions o = rigtable::FourPlayers(ownSilver);
  o.hall.players[2].value68 = 1;  // 西风 plays with the female voices
  return o;
}

struct VoiceCase {
  const char* name;
  int32_t fangyan, soundEffect, keepSilence;
  int32_t view;
  const char* part;
  const char* file;  // empty: no voice
};
void PrintTo(const VoiceCase& c, std::ostream* os) { *os << c.name; }

class RigVoices : public ::testing::TestWithParam<VoiceCase> {};

TEST_P(RigVoices, NameTheFileBySeatAndDialect) {
  const VoiceCase& c = GetParam();
  AppRig rig(Table());
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  GameSettings& s = rig.App().Settings();
  s.nFangyan = c.fangyan;
  s.SoundEffect = c.soundEffect;
  s.KeepSilence = c.keepSilence;
  EXPECT_EQ(rig.Table()->GetVoiceFile(c.view, c.part), c.file);
}

// Own chair 1 is view 3; chair 2 (female) is view 0.
INSTANTIATE_TEST_SUITE_P(
    Seats, RigVoices,
    ::testing::Values(VoiceCase{"StandardTile", 0, 1, 0, 3, "11", "male_11.wav"},
                      VoiceCase{"DialectTile", 2, 1, 0, 3, "11", "male2_11.wav"},
                      VoiceCase{"DialectAction", 1, 1, 0, 3, "peng0", "male1_peng0.wav"},
                      VoiceCase{"FemaleSeat", 0, 1, 0, 0, "hu1", "female_hu1.wav"},
                      VoiceCase{"FemaleDialect", 1, 1, 0, 0, "31", "female1_31.wav"},
                      VoiceCase{"EffectsOff", 0, 0, 0, 3, "11", ""},
                      VoiceCase{"Silence", 0, 1, 1, 3, "11", ""},
                      VoiceCase{"NoSeatAtTheView", 0, 1, 0, 7, "11", ""}),
    [](const ::testing::TestParamInfo<VoiceCase>& info) { return std::string(info.param.name); });

TEST(RigTableEvents, TheDialectToggleWritesOneOrZeroAndFollowsTheSetting) {
  AppRig rig(Table());
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  MjGame& table = *rig.Table();
  ToggleButton* toggle = table.GetDialectToggle();
  ASSERT_NE(toggle, nullptr);
  EXPECT_EQ(rig.Find(apprig::Gbk("方言").c_str()), toggle);
  GameSettings& s = rig.App().Settings();
  for (int32_t on : {1, 0, 1}) {
    table.OnEvent(MakeEvent(table.GetId(), kMjGameDialectToggle, on, 0));
    EXPECT_EQ(s.nFangyan, on);
  }
  // A dialect of 2 shows the toggle on; the toggle's own event then writes 1.
  s.nFangyan = 2;
  table.SyncDialectToggle();
  EXPECT_EQ(toggle->GetState(), 1);
  rig.Frames(3);
  EXPECT_EQ(s.nFangyan, 1);
  s.nFangyan = 0;
  table.SyncDialectToggle();
  rig.Frames(3);
  EXPECT_EQ(toggle->GetState(), 0);
  EXPECT_EQ(s.nFangyan, 0);
}

// ---- relief ---------------------------------------------------------------------------

// The relief configuration's answer in `words` words (31: the whole
// record; the threshold is the 21st): open from opensAt to closesAt, on when
// active, for players below the threshold with their safe box.
struct ReliefAnswer {
  int active = 1, opensAt = 0, closesAt = 2000, threshold = 10000, words = 31;
};
std::string ReliefScript(int claimCode, const ReliefAnswer& a = {}) {
  std::string config = "reply 214010 10 words=";
  for (int i = 0; i < a.words; ++i) {
    const int v = i == 16 ? a.opensAt : i == 17 ? a.closesAt : i == 18 ? a.active : i == 20 ? a.threshold : 0;
    config += (i ? "," : "") + std::to_string(v);
  }
  return config + "\nreply 200040 10 words=1001,100\nreply 214000 " + std::to_string(claimCode) +
         " words=1\n";
}

struct ReliefCase {
  const char* name;
  int claimCode;
  bool offeredAfter;
};
void PrintTo(const ReliefCase& c, std::ostream* os) { *os << c.name; }

class RigRelief : public ::testing::TestWithParam<ReliefCase> {};

TEST_P(RigRelief, TheClaimHidesTheButtonOrLeavesItOffered) {
  const ReliefCase& c = GetParam();
  RigOptions o = Table();
  o.serverScript = ReliefScript(c.claimCode);
  AppRig rig(o);
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  CGameApp& app = rig.App();
  app.SetNowForTests(1000);
  MjEnterFeatures features;
  features.reliefFlag = 1;
  features.reliefId = 7;
  app.Info().SetEnterValues(features);
  MjGame& table = *rig.Table();
  // Offered outside a round: the button shows with its mark blinking (here
  // in the table's middle, where nothing covers it).
  IntRect r;
  table.GetRect(r);
  table.GetReliefButton()->SetPosition((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  app.ShowReliefOption(true, true);
  rig.Frames(3);
  GameButton* button = table.GetReliefButton();
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->IsVisible());
  EXPECT_EQ(button->alert, 1);
  EXPECT_TRUE(table.GetReliefMark()->IsVisible());
  ASSERT_TRUE(rig.Screenshot(std::string("rig_relief_") + c.name + "_1366x768.png"));

  rig.ClickOn(button);
  ASSERT_TRUE(rig.WaitForRequest(214000)) << rig.Log();
  rig.Frames(3);
  EXPECT_EQ(rig.Requests(214010).size(), 1u);
  EXPECT_EQ(button->IsVisible(), c.offeredAfter);
  EXPECT_EQ(table.GetReliefMark()->IsVisible(), c.offeredAfter);
  EXPECT_EQ(app.ReliefOptionShown(), c.offeredAfter);

  // Withdrawn: hidden with its mark.
  app.ShowReliefOption(false, false);
  EXPECT_FALSE(button->IsVisible());
  EXPECT_FALSE(table.GetReliefMark()->IsVisible());
}

INSTANTIATE_TEST_SUITE_P(Answers, RigRelief,
                         ::testing::Values(ReliefCase{"Accepted", MJ_RESULT_SUCCESS, false},
                                           ReliefCase{"Refused", MJ_RESULT_FAILURE, true}),
                         [](const ::testing::TestParamInfo<ReliefCase>& info) { return std::string(info.param.name); });

// The server's configuration decides the claim: each case changes one of
// its fields (own silver 5000, 100 in the safe box, the clock at 1000). A
// reply that ends with the threshold is enough; one that ends before it is
// refused and claims nothing.
struct ReliefConfigCase {
  const char* name;
  ReliefAnswer answer;
  bool claims;
};
void PrintTo(const ReliefConfigCase& c, std::ostream* os) { *os << c.name; }

class RigReliefConfig : public ::testing::TestWithParam<ReliefConfigCase> {};

TEST_P(RigReliefConfig, TheServersConfigurationDecidesTheClaim) {
  const ReliefConfigCase& c = GetParam();
  RigOptions o = Table();
  o.serverScript = ReliefScript(MJ_RESULT_SUCCESS, c.answer);
  AppRig rig(o);
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  CGameApp& app = rig.App();
  app.SetNowForTests(1000);
  MjEnterFeatures features;
  features.reliefFlag = 1;
  features.reliefId = 7;
  app.Info().SetEnterValues(features);
  MjGame& table = *rig.Table();
  IntRect r;
  table.GetRect(r);
  GameButton* button = table.GetReliefButton();
  ASSERT_NE(button, nullptr);
  button->SetPosition((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  app.ShowReliefOption(true, true);
  rig.Frames(3);
  ASSERT_TRUE(button->IsVisible());

  rig.ClickOn(button);
  ASSERT_TRUE(rig.WaitForRequest(214010)) << rig.Log();
  if (c.claims) {
    ASSERT_TRUE(rig.WaitForRequest(214000)) << rig.Log();
  }
  // The click's handler has run once the frames after it have.
  rig.Frames(5);
  EXPECT_EQ(rig.Requests(214000).size(), c.claims ? 1u : 0u);
  EXPECT_EQ(button->IsVisible(), !c.claims) << "a claim takes the offer away";
  ASSERT_TRUE(rig.Screenshot(std::string("rig_relief_config_") + c.name + "_1366x768.png"));
  if (c.answer.words < 21) {
    EXPECT_NE(rig.Log().find("relief configuration reply refused"), std::string::npos) << rig.Log();
    EXPECT_NE(rig.ChatText().find("获取低保活动配置失败!"), std::string::npos) << rig.ChatText();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Fields, RigReliefConfig,
    ::testing::Values(ReliefConfigCase{"Open", {}, true},
                      ReliefConfigCase{"Inactive", {.active = 0}, false},
                      ReliefConfigCase{"NotYetOpen", {.opensAt = 1001}, false},
                      ReliefConfigCase{"Closed", {.closesAt = 999}, false},
                      ReliefConfigCase{"SilverAboveTheLine", {.threshold = 5100}, false},
                      ReliefConfigCase{"EndsWithTheThreshold", {.words = 21}, true},
                      ReliefConfigCase{"EndsBeforeTheThreshold", {.words = 20}, false}),
    [](const ::testing::TestParamInfo<ReliefConfigCase>& info) { return std::string(info.param.name); });

// ---- the silver check ------------------------------------------------------------------

TEST(RigTableEvents, BelowTheRoomsMinimumTheStartOpensTheSilverCheckOnce) {
  AppRig rig(Table(300));
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  PutWord(rig.App().Records().MutableRoom(), 284, 1000);
  MjGame& table = *rig.Table();
  rig.Frames(5);
  rig.ClickOn(table.GetStartButton());
  rig.Frames(5);
  auto* board = dynamic_cast<SystemMessageBox*>(rig.Find(apprig::Gbk("游戏银两检查").c_str()));
  ASSERT_NE(board, nullptr) << rig.Log();
  EXPECT_TRUE(board->IsVisible());
  EXPECT_TRUE(rig.Requests(201160).empty()) << "no ready request";
  ASSERT_TRUE(rig.Screenshot("rig_silver_check_1366x768.png"));
  // A second press makes no second board.
  const int objects = rig.Objects()->GetObjectCount();
  table.OnStartClicked();
  rig.Frames(3);
  EXPECT_EQ(rig.Objects()->GetObjectCount(), objects);
  EXPECT_EQ(rig.Find(apprig::Gbk("游戏银两检查").c_str()), board);
}

TEST(RigTableEvents, WithEnoughSilverTheStartSendsTheReadyRequest) {
  AppRig rig(Table(5000));
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  PutWord(rig.App().Records().MutableRoom(), 284, 1000);
  rig.Frames(5);
  rig.ClickOn(rig.Table()->GetStartButton());
  ASSERT_TRUE(rig.WaitForRequest(201160)) << rig.Log();
  EXPECT_EQ(rig.Find(apprig::Gbk("游戏银两检查").c_str()), nullptr);
}

// ---- the click layer ---------------------------------------------------------------------

TEST(RigTableEvents, APressOnTheFeltEndsAutoPlayThroughTheCursorObject) {
  RigOptions o = Table();
  // The server passes every relay on to the table: auto-play follows its echo.
  o.serverScript = "reply 229510 10 echo=229500\n";
  AppRig rig(o);
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  MjGame& table = *rig.Table();
  ASSERT_NE(table.GetCursorObject(), nullptr);
  EXPECT_EQ(rig.Find("object_cursor"), static_cast<GameObject*>(table.GetCursorObject()));
  table.GetGameInfo()->SetStatus(kMjStatusPlaying);
  table.TableClock().ToggleAutoPlay();
  ASSERT_TRUE(rig.WaitUntil([&] { return table.IsAutoPlayOn() == 1; })) << rig.Log();
  rig.Frames(3);
  IntRect r;
  table.GetRect(r);
  // Empty felt between the left seat's row and the wall.
  rig.Click(r.left + 250, r.top + 200);
  rig.Step(apprig::kInputSettleMs * 2);
  ASSERT_TRUE(rig.WaitUntil([&] { return table.IsAutoPlayOn() == 0; })) << rig.Log();
}

// ---- the dormant parts ------------------------------------------------------------------

TEST(RigTableEvents, TheExchangePartsStayHiddenAndTheServerRecordsEventDoesNothing) {
  AppRig rig(Table());
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  MjGame& table = *rig.Table();
  ASSERT_NE(table.GetExchangeButton(), nullptr);
  EXPECT_FALSE(table.GetExchangeButton()->IsVisible());
  for (const char* name : {"aniGetTickets01", "aniGetTickets02", "aniGetTickets03"})
    EXPECT_EQ(rig.Find(name), nullptr) << name << " is a sprite of the table, not named";
  EXPECT_EQ(table.GetExchangeActivityId(), -1);
  const size_t before = rig.Requests().size();
  EXPECT_EQ(table.OnEvent(MakeEvent(table.GetId(), kMjGameServerRecords)), 1);
  rig.Frames(3);
  EXPECT_EQ(rig.Requests().size(), before) << "no request 240000";
}

}  // namespace
