// The table-scene base: the idle-start time-out on the fake clock, the
// relayed notification hooks, the allowance and silver-reward requests.
#include <cstring>

#include <gtest/gtest.h>

#include "net/server_notify_sink.h"
#include "tests/frame/root_view_test_support.h"

using rootview::Rig;

namespace {

// Tells the player that no game was started for a long time and that the system asks them to
// leave. It must match the text in the program exactly, or IdleBoards counts nothing.
constexpr const char* kIdleText = "由于您长时间没有开始游戏，系统请您离开游戏";

int IdleBoards(Rig& rig) {
  int n = 0;
  // The comparison adds 1 or 0, so boards with other texts are left out of the count.
  for (const rootview::BoardCall& b : rig.view->boards) n += b.text == kIdleText;
  return n;
}

}  // namespace

TEST(IdleStart, TheTimeOutNeedsBothRoomBitsAndPositiveSeconds) {
  struct Case {
    const char* name;
    uint32_t options;
    int seconds;
    int starts;
    bool board;
  };
  // 0xC0 is 0x40 and 0x80 together, bits 6 and 7. With either bit alone, or with both but zero
  // seconds, no timer starts and no board appears.
  const Case cases[] = {
      {"bits 6 and 7", 0xC0, 20, 1, true},
      {"bit 6 only", 0x40, 20, 1, false},
      {"bit 7 only", 0x80, 20, 1, false},
      {"zero seconds", 0xC0, 0, 1, false},
      {"started twice", 0xC0, 20, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig(1024, 768);
    rig.host.roomOptions = c.options;
    rig.host.idleConfigSeconds = c.seconds;
    rig.Start();
    MainGameView* table = rig.view->table;
    // Loads the configured seconds when both room bits are set. It has to run before
    // StartIdleTimer, which has no time to work with while they are unloaded.
    table->GetIdleStartSeconds();
    int started = 0;
    // Starting again must replace the running timer. If both kept running, the case with two
    // starts would show two boards.
    for (int i = 0; i < c.starts; ++i) started = table->StartIdleTimer();
    EXPECT_EQ(started != 0, c.board);
    // The clock stops at 19.9 seconds, just short of the time-out of 20, and the next wait takes
    // it to 20.3.
    rig.Wait(19900);
    EXPECT_EQ(IdleBoards(rig), 0);
    rig.Wait(400);
    EXPECT_EQ(IdleBoards(rig), c.board ? 1 : 0);
    // At 45.3 seconds a repeating timer would have fired again at 40, so an unchanged count shows
    // that it fires once.
    rig.Wait(25000);
    EXPECT_EQ(IdleBoards(rig), c.board ? 1 : 0);
    if (c.board) {
      const rootview::BoardCall& b = rig.view->boards.back();
      EXPECT_EQ(b.seconds, 10);
      EXPECT_EQ(b.flags, 48u);
      EXPECT_EQ(b.picture, "cvf抱歉");
      // The id returns to 0 after firing, the same state that StopIdleTimer leaves behind.
      EXPECT_EQ(table->GetIdleActionId(), 0);
    }
    EXPECT_TRUE(rig.watch->Complete());
  }
}

TEST(IdleStart, SecondsStayUnloadedWithoutTheBitsAndStoppingCancels) {
  Rig rig(1024, 768);
  rig.host.roomOptions = 0x40;
  rig.host.idleConfigSeconds = 20;
  rig.Start();
  MainGameView* table = rig.view->table;
  table->GetIdleStartSeconds();
  // -1 marks seconds that were never loaded, as distinct from a configured 0.
  EXPECT_EQ(table->GetIdleSeconds(), -1);
  rig.host.roomOptions = 0xC0;
  // The room bits are looked at again on this call, so a first attempt without them does not block
  // a later one.
  table->GetIdleStartSeconds();
  EXPECT_EQ(table->GetIdleSeconds(), 20);
  EXPECT_NE(table->StartIdleTimer(), 0);
  table->StopIdleTimer();
  EXPECT_EQ(table->GetIdleActionId(), 0);
  // 30 seconds is well past the time-out of 20, so a timer that was still alive would have shown
  // its board.
  rig.Wait(30000);
  EXPECT_EQ(IdleBoards(rig), 0);
}

namespace {

// Each override notes its name and one value from its record, so a test can check which hook ran,
// with which data and in what order.
class HookedTable : public MainGameView {
 public:
  using MainGameView::MainGameView;
  std::vector<std::string> hooks;
  void OnNotify211920(const notify_layout::Notice& n) override { hooks.push_back("211920:" + n.text); }
  void OnCharacterChanged(const table_layout::PlayerChange& c) override {
    hooks.push_back("character:" + std::to_string(c.value));
  }
  void OnNotify214100(const notify_layout::LotteryNotice& n) override { hooks.push_back("214100:" + n.text); }
  void OnNotify214101(const notify_layout::LotteryNotice& n) override { hooks.push_back("214101:" + n.text); }
  void OnNotify214102(const notify_layout::LotteryNotice& n) override { hooks.push_back("214102:" + n.text); }
  void OnNotify214103(const notify_layout::LotteryBroadcastNotice& n) override { hooks.push_back("214103:" + n.message); }
  void OnServerErrorText(const notify_layout::ServerTextNotice& n) override { hooks.push_back("error:" + n.text); }
  void OnNotify214110(const notify_layout::TaskAwardNotice& n) override { hooks.push_back("214110:" + n.text); }
};

}  // namespace

TEST(MainGameHooks, RelayedNotificationsReachTheirHooks) {
  HookedTable table;
  // The 211920 hook runs only for a notice with a text.
  const notify_layout::Notice empty, notice{"code"};
  // The event is answered with 1 although no hook runs: the return value does not tell whether a
  // hook was called.
  EXPECT_EQ(table.OnEvent(TableNoticeRelay::Make(0, &empty)), 1);
  EXPECT_TRUE(table.hooks.empty());
  const table_layout::PlayerChange change{.value = 6};
  const notify_layout::LotteryNotice state{.prizeText = "", .text = "s"}, update{.prizeText = "", .text = "u"},
      result{.prizeText = "", .text = "r"};
  const notify_layout::LotteryBroadcastNotice broadcast{.sender = "", .message = "b"};
  const notify_layout::ServerTextNotice error{.text = "e"};
  const notify_layout::TaskAwardNotice award{.text = "t"};
  const EventRecord events[] = {
      TableNoticeRelay::Make(0, &notice),       CharacterChangeRelay::Make(0, &change),
      LotteryStateRelay::Make(0, &state),       LotteryUpdateRelay::Make(0, &update),
      LotteryResultRelay::Make(0, &result),     LotteryBroadcastRelay::Make(0, &broadcast),
      ServerErrorTextRelay::Make(0, &error),    TaskAwardRelay::Make(0, &award),
  };
  // The events are sent in the order of the expected list, so a relay wired to the wrong hook
  // shows up as a different name at that position.
  for (const EventRecord& e : events) EXPECT_EQ(table.OnEvent(e), 1) << e.messageId;
  const std::vector<std::string> expected = {"211920:code", "character:6", "214100:s", "214101:u",
                                             "214102:r",    "214103:b",    "error:e",  "214110:t"};
  EXPECT_EQ(table.hooks, expected);
  // An event without its record calls nothing.
  table.hooks.clear();
  // The same message ids are sent again, this time without a record, and the hooks must not run
  // with nothing to read.
  for (const EventRecord& e : events) table.OnEvent(MakeEvent(0, e.messageId));
  EXPECT_TRUE(table.hooks.empty());
  // Every event answers 1, also one the base does not know.
  EXPECT_EQ(table.OnEvent(MakeEvent(0, 12345)), 1);
}

namespace {

// Plays the host for the requests: it notes the wait texts in one list and the requests, their
// answers and the boards in another. The return value of the requests is set through result, where
// 0 stands for failure.
class RequestHost : public rootview::RecordingHost {
 public:
  std::vector<std::string> waits;
  int result = 0;
  std::string text = "no";
  void ShowWaitText(const std::string* t, int on) override {
    // Turning the wait text off and passing no text are both noted as "off". Texts arrive in GBK
    // and are converted, so that they compare with the UTF-8 literals in this source.
    waits.push_back(on && t ? plat::GbkToUtf8(*t) : "off");
  }
  int QueryReliefConfig(std::string& out, int32_t kind, ReliefConfig& config) override {
    out = text;
    // The 9 must come back in OnAllowanceConfig, which shows that the filled config is handed on
    // even though the result is 0.
    config.value = 9;
    calls.push_back("config:" + std::to_string(kind));
    return result;
  }
  int ClaimRelief(std::string& out, int32_t kind, int32_t value, int32_t& amount) override {
    amount = 300;
    calls.push_back("claim:" + std::to_string(kind) + "," + std::to_string(value));
    return result;
  }
  // Leaves the amount untouched, unlike ClaimRelief, so the 0 noted later shows that the caller
  // starts from zero.
  int ClaimRelief2(std::string& out, int32_t kind, int32_t value, int32_t& amount) override {
    calls.push_back("claim2:" + std::to_string(kind) + "," + std::to_string(value));
    return result;
  }
  int ClaimSilverReward(std::string& out, int32_t value) override {
    out = plat::Utf8ToGbk("请求处理失败。");
    calls.push_back("reward:" + std::to_string(value));
    return result;
  }
  void OnAllowanceConfig(int r, const std::string&, int32_t kind, const ReliefConfig& config) override {
    calls.push_back("onConfig:" + std::to_string(r) + "," + std::to_string(kind) + "," + std::to_string(config.value));
  }
  void OnAllowanceClaim(int r, const std::string&, int32_t kind, int32_t value, int32_t amount) override {
    calls.push_back("onClaim:" + std::to_string(r) + "," + std::to_string(amount));
  }
  void ShowMessageBoard(const std::string& t, int seconds, uint32_t flags, const std::string& pic) override {
    calls.push_back("board:" + plat::GbkToUtf8(t) + "," + std::to_string(seconds) + "," + std::to_string(flags) + "," +
                    plat::GbkToUtf8(pic));
  }
};

}  // namespace

TEST(MainGameRequests, WaitTextsAroundEachRequestAndTheAnswers) {
  RequestHost host;
  MainGameView table(&host);
  table.QueryAllowanceConfig(2);
  table.ClaimAllowance(1, 5);
  table.ClaimAllowance2(0, 6);
  host.result = 1;
  table.ClaimSilverReward(500);  // success: no board
  // With a failing result the same request does bring a board, showing the text the host put into
  // out.
  host.result = 0;
  table.ClaimSilverReward(600);
  // Five requests give ten entries: a wait text is shown before each and taken down after it, on
  // success and on failure alike.
  const std::vector<std::string> waits = {"正在获取低保配置，请稍等......", "off", "正在领取低保，请稍等......", "off",
                                          "正在领取低保，请稍等......",   "off", "正在领取银子奖励，请稍等......", "off",
                                          "正在领取银子奖励，请稍等......", "off"};
  EXPECT_EQ(host.waits, waits);
  // The allowance requests are each followed by their answer hook. The silver reward has no such
  // hook here, so the first one leaves a single entry and the failed one adds the board.
  const std::vector<std::string> calls = {"config:2",      "onConfig:0,2,9", "claim:1,5",  "onClaim:0,300",
                                          "claim2:0,6",    "onClaim:0,0",        "reward:500", "reward:600",
                                          "board:请求处理失败。,10,48,cvf抱歉"};
  EXPECT_EQ(host.calls, calls);
  // Without replays recorded or viewed no replay player is made; viewing
  // without the application's replay host makes none either.
  EXPECT_EQ(table.CreateReplay(), 0);
  host.viewer = true;
  EXPECT_EQ(table.CreateReplay(), 0);
  EXPECT_EQ(table.GetReplayPlayer(), nullptr);
}
