// The safe box and quick-set silver flows against a scripted bank: the
// requests each step sends, the wait texts in pairs, the boards' texts and
// OK events, the keypad modes, the codes 60000 and 60092, and the recent
// amounts and Fix0-Fix5 through real ini files.
#include "panels/quick_set.h"
#include "panels/safe_box.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "platform/ini.h"
#include "platform/text.h"
#include "tests/support/test_env.h"

namespace {

// The flows take and hand out GBK text while these sources hold UTF-8, so literals given to a flow
// go through here. The recorder converts the other way before it logs a board.
std::string G(const char* utf8) { return plat::Utf8ToGbk(utf8); }

// One scripted answer. The constructor lets a test write three values in braces and leave the text
// empty, as in {1, 10, 5000}: success, code 10, value 5000. What the value means depends on which
// request consumes it.
struct Reply {
  Reply(int ok_, int32_t code_, int32_t value_, std::string text_ = {})
      : ok(ok_), code(code_), value(value_), text(std::move(text_)) {}
  int ok = 1;
  int32_t code = 10;
  int32_t value = 0;  // balance, challenge or the amount allowed
  std::string text;
};

// Answers each request with the next scripted reply and records the call.
class ScriptedBank : public SafeBoxBank {
 public:
  // Used up front to back, one per request. Tests assign a whole new list, which also discards
  // replies left from an earlier step.
  std::deque<Reply> replies;
  // One entry per request in the order sent, arguments included, so comparing the whole vector
  // checks order, count and amounts together.
  std::vector<std::string> calls;

  int OpenSafeBox(std::string& text, int32_t& balance) override {
    Reply r = Next("open");
    text = r.text;
    // The balance is written only on success. On failure the caller's variable stays as it was,
    // which the test of the stored balance relies on.
    if (r.ok) balance = r.value;
    return r.ok;
  }
  int DepositSilver(std::string& text, int32_t& amount, int32_t& code) override {
    // The amount is both input and output, so it is recorded before the reply can overwrite it.
    // With {0, 60092, 40} a deposit of 100 is logged as "deposit 100" and comes back as 40.
    Reply r = Next("deposit " + std::to_string(amount));
    text = r.text;
    code = r.code;
    if (r.code == 60092) amount = r.value;
    return r.ok;
  }
  // This request has no code to return, so the reply's code is dropped and only ok and the text
  // reach the flow.
  int TakeSilver(std::string& text, int32_t amount, int32_t response) override {
    Reply r = Next("take " + std::to_string(amount) + " " + std::to_string(response));
    text = r.text;
    return r.ok;
  }
  int QuerySafeBoxCode(std::string& text, int32_t& challenge, int32_t& code) override {
    Reply r = Next("challenge");
    text = r.text;
    // The code is set on failure too, because the flow tells 60000 from other failures by it. The
    // challenge is set only on success.
    code = r.code;
    if (r.ok) challenge = r.value;
    return r.ok;
  }

 private:
  // The call is recorded before the script is consulted. A request the test did not plan therefore
  // still shows up in the calls and gets a failure with code 10100, instead of reading an empty
  // deque.
  Reply Next(const std::string& call) {
    calls.push_back(call);
    if (replies.empty()) return Reply{0, 10100, 0, "no script"};
    // Copied out first, since pop_front destroys the element.
    Reply r = replies.front();
    replies.pop_front();
    return r;
  }
};

// Records what the user sees, one line per step.
class RecordingUi : public SafeBoxUi {
 public:
  std::vector<std::string> log;
  // Goes up with each wait text and down when it is taken away. Holding it between 0 and 1 makes a
  // nested wait, or an "off" without an "on", fail at the very step where it happens.
  int waitDepth = 0;
  void ShowWaitText(const std::string& text, bool on) override {
    waitDepth += on ? 1 : -1;
    EXPECT_GE(waitDepth, 0);
    EXPECT_LE(waitDepth, 1);
    log.push_back(on ? "wait " + plat::GbkToUtf8(text) : "wait off");
  }
  void ShowInfoBoard(const std::string& text, int32_t okEvent, const std::string& target) override {
    log.push_back("info " + plat::GbkToUtf8(text) + Ok(okEvent, target));
  }
  void ShowConfirmBoard(const std::string& text, int32_t okEvent, const std::string& target) override {
    log.push_back("confirm " + plat::GbkToUtf8(text) + Ok(okEvent, target));
  }
  void ShowKeypad(int32_t challenge, int32_t mode) override {
    log.push_back("keypad " + std::to_string(challenge) + " mode " + std::to_string(mode));
  }
  void OnBalance(int32_t balance) override { log.push_back("balance " + std::to_string(balance)); }
  void HideBoard(const std::string& name) override { log.push_back("hide " + name); }
  void SetSaveField(const std::string& text) override { log.push_back("field " + text); }
  void AddRecentAmount(const std::string& board, int32_t amount) override {
    log.push_back("recent " + board + " " + std::to_string(amount));
  }

 private:
  // Event 0 stands for a board without an OK event, so nothing is appended, and a target passed
  // along with event 0 is not logged either.
  static std::string Ok(int32_t ev, const std::string& target) {
    return ev ? " [ok " + std::to_string(ev) + " to " + target + "]" : "";
  }
};

// Member order matters: the flow is built from the addresses of the bank and the recorder and from
// the ini path, which in turn needs the directory, so it is declared last. GoogleTest makes a new
// fixture object for each test, so neither log nor script carries over.
class SafeBoxFlowTest : public ::testing::Test {
 protected:
  std::string dir = testenv::MakeTempDir("safebox");
  std::string ini = dir + "/game.ini";
  ScriptedBank bank;
  RecordingUi ui;
  SafeBoxFlow flow{&bank, &ui, G("测试麻将"), ini};
};

TEST_F(SafeBoxFlowTest, OpenShowsBalanceOrFailureBoard) {
  // The failure's own text "x" must not appear: the board expected below is a fixed sentence.
  bank.replies = {{1, 10, 5000}, {0, 10100, 0, "x"}};
  EXPECT_TRUE(flow.Open());
  EXPECT_FALSE(flow.Open());
  EXPECT_EQ(flow.Balance(), 5000);  // a failure keeps the stored balance
  const std::vector<std::string> expected = {
      "wait 正在打开保险箱，请稍等......", "wait off", "balance 5000",
      "wait 正在打开保险箱，请稍等......", "wait off", "info 保险箱打开失败。"};
  EXPECT_EQ(ui.log, expected);
}

TEST_F(SafeBoxFlowTest, DepositFlow) {
  // Bad amounts send nothing.
  for (const char* text : {"", "0", "-5", "abc"}) EXPECT_FALSE(flow.ConfirmDeposit(text));
  EXPECT_TRUE(bank.calls.empty());
  // Drops whatever the refused amounts put on the screen, so the expected list starts at the
  // confirm board.
  ui.log.clear();
  // Two replies because a successful deposit is followed by an "open" that fetches the new
  // balance, here 900.
  bank.replies = {{1, 10, 0}, {1, 10, 900}};
  ASSERT_TRUE(flow.ConfirmDeposit("100"));
  ASSERT_TRUE(flow.Deposit());
  const std::vector<std::string> expected = {
      "confirm 确定要从【测试麻将】划出【100两】银子到保险箱? [ok 80000009 to SaveDepositDlg]",
      "hide SaveDepositDlg",
      "wait 正在存银子，请您稍候......",
      "wait off",
      "balance 900",
      "recent SaveDepositDlg 100",
      "info 银子已经存入保险箱！ [ok 80000006 to SaveDepositDlg]"};
  EXPECT_EQ(ui.log, expected);
  EXPECT_EQ(bank.calls, (std::vector<std::string>{"deposit 100", "open"}));
  // An accepted amount is stored with a bar after it, even when it is the only one.
  EXPECT_EQ(plat::GetPrivateProfileString("DEPOSIT", "Save", "", ini), "100|");
}

// Each transfer that succeeds offers its amount in its board's drop-down
// once: an amount already listed is not offered again.
TEST_F(SafeBoxFlowTest, ANewAmountOfEitherTransferIsOfferedOnce) {
  // Picks the drop-down lines out of the log. rfind with position 0 can match only at the start of
  // the line, so other lines holding the word are left out.
  auto recent = [&] {
    std::vector<std::string> out;
    for (const std::string& line : ui.log)
      if (line.rfind("recent ", 0) == 0) out.push_back(line);
    return out;
  };
  // The second pass repeats both amounts and must add no "recent" line. A deposit uses two replies
  // (deposit, open), a take three (challenge, take, open).
  for (int i = 0; i < 2; ++i) {
    bank.replies = {{1, 10, 0}, {1, 10, 900 - i}};
    ASSERT_TRUE(flow.ConfirmDeposit("100"));
    ASSERT_TRUE(flow.Deposit());
    bank.replies = {{1, 10, 7}, {1, 10, 0}, {1, 10, 800 - i}};
    // The amount is given here and kept by the flow; Take receives only the keypad's response.
    ASSERT_TRUE(flow.QueryChallenge("300"));
    ASSERT_TRUE(flow.Take(4242));
  }
  EXPECT_EQ(recent(), (std::vector<std::string>{"recent SaveDepositDlg 100", "recent TakeDepositDlg 300"}));
}

TEST_F(SafeBoxFlowTest, Deposit60092OffersTheAllowedAmountOnlyWhenGiven) {
  // Both replies carry 60092 and differ in the amount: 40 goes into the input field, while 0 means
  // none was given and the bank's text is shown on a board.
  bank.replies = {{0, 60092, 40, "limited"}, {0, 60092, 0, "limited, short body"}};
  ASSERT_TRUE(flow.ConfirmDeposit("100"));
  EXPECT_FALSE(flow.Deposit());
  EXPECT_EQ(ui.log.back(), "field 40");
  ui.log.clear();
  // Sent again without a new confirmation, so a refusal leaves the flow able to repeat the
  // deposit.
  EXPECT_FALSE(flow.Deposit());
  EXPECT_EQ(ui.log.back(), "info limited, short body");
  // A refused deposit is not remembered, so the key is still absent from the file.
  EXPECT_EQ(plat::GetPrivateProfileString("DEPOSIT", "Save", "", ini), "");
}

TEST_F(SafeBoxFlowTest, TakeThroughTheKeypad) {
  bank.replies = {{1, 10, 77777}};
  ASSERT_TRUE(flow.QueryChallenge("300"));
  // Entries 0 and 1 are the wait text going on and off. The safe box asks for keypad mode 0; the
  // quick-set flow uses mode 1.
  EXPECT_EQ(ui.log[2], "keypad 77777 mode 0");
  EXPECT_EQ(ui.log[3], "hide TakeDepositDlg");
  EXPECT_EQ(bank.calls, (std::vector<std::string>{"challenge"}));
  bank.replies = {{1, 10, 0}, {1, 10, 700}};
  ASSERT_TRUE(flow.Take(4242));
  // The calls were not cleared in between, so this shows the full sequence, with the 300 from the
  // challenge step paired with the response 4242.
  EXPECT_EQ(bank.calls, (std::vector<std::string>{"challenge", "take 300 4242", "open"}));
  EXPECT_EQ(ui.log.back(), "info 银子已经成功划入 测试麻将 [ok 80000006 to TakeDepositDlg]");
  EXPECT_EQ(plat::GetPrivateProfileString("DEPOSIT", "Take", "", ini), "300|");
}

TEST_F(SafeBoxFlowTest, NoProtectionPasswordTakesAtOnceWithResponseZero) {
  // A response left over from an earlier entry must not go out.
  flow.Keypad().SetChallenge(5);
  // Eight digits make an entry that Confirm accepts, leaving a response in the keypad before the
  // flow starts.
  for (int i = 0; i < 8; ++i) flow.Keypad().PressKey(1);
  ASSERT_EQ(flow.Keypad().Confirm(), KeypadEntry::ConfirmResult::kAccepted);
  // Code 60000 in answer to the challenge makes the flow go straight on to the take with response
  // 0. The other two replies serve that take and the balance query after it.
  bank.replies = {{0, 60000, 0, ""}, {1, 10, 0}, {1, 10, 1}};
  ASSERT_TRUE(flow.QueryChallenge("50"));
  EXPECT_EQ(bank.calls, (std::vector<std::string>{"challenge", "take 50 0", "open"}));
  EXPECT_EQ(flow.Keypad().PeekResponse(), 0);
  // npos means that no line starts with "keypad", so the user was never asked.
  for (const std::string& line : ui.log) EXPECT_EQ(line.rfind("keypad", 0), std::string::npos) << line;
}

TEST_F(SafeBoxFlowTest, FailedChallengeSendsNothingMore) {
  // Only 60000 lets the safe box go on without a challenge. With 1030 it stops and shows the
  // bank's text.
  bank.replies = {{0, 1030, 0, "time-out"}};
  EXPECT_FALSE(flow.QueryChallenge("50"));
  EXPECT_EQ(bank.calls, (std::vector<std::string>{"challenge"}));
  EXPECT_EQ(ui.log.back(), "info time-out");
}

TEST(RecentAmounts, KeptInPlaceOldestDroppedWrittenBack) {
  const std::string ini = testenv::MakeTempDir("recent") + "/game.ini";
  // The zero and the "x" are entries that parsing must skip, leaving 10, 20 and 30.
  plat::WritePrivateProfileString("DEPOSIT", "Save", "10|0|20|x|30|", ini);
  RecentAmounts list(ini, "Save");
  list.Load();
  EXPECT_EQ(list.Values(), (std::vector<int32_t>{10, 20, 30}));
  // A known amount returns false and keeps its place; it does not move to the end as the newest.
  EXPECT_FALSE(list.Remember(20));
  EXPECT_EQ(list.Values(), (std::vector<int32_t>{10, 20, 30}));
  // Three loaded and three added make six, the most the list holds.
  for (int32_t v : {40, 50, 60}) EXPECT_TRUE(list.Remember(v));
  EXPECT_EQ(plat::GetPrivateProfileString("DEPOSIT", "Save", "", ini), "10|20|30|40|50|60|");
  EXPECT_TRUE(list.Remember(70));  // the seventh drops the oldest
  EXPECT_EQ(plat::GetPrivateProfileString("DEPOSIT", "Save", "", ini), "20|30|40|50|60|70|");
  RecentAmounts reread(ini, "Save");
  reread.Load();
  EXPECT_EQ(reread.Values(), list.Values());
  EXPECT_TRUE(RecentAmounts::Parse("").empty());
}

TEST(FixDeposit, ReadAndWrittenThroughTheUserFile) {
  const std::string file = testenv::MakeTempDir("fix") + "/users/7.dat";
  // Nothing has been written to this file yet, so all six defaults come back.
  EXPECT_EQ(FixDepositAmounts::Load(file).values, (std::array<int32_t, 6>{100, 200, 500, 1000, 10000, 30000}));
  FixDepositAmounts a = FixDepositAmounts::FromTexts({"1", "2", "", "4", "5", "6"});
  EXPECT_EQ(a.values[2], 0);  // an empty field stores 0
  ASSERT_TRUE(a.Save(file));
  // Zero is written as the digit and not as an empty value, which matters because an empty Fix5
  // brings the defaults back.
  EXPECT_EQ(plat::GetPrivateProfileString("FIXDEPOSIT", "Fix2", "", file), "0");
  EXPECT_EQ(FixDepositAmounts::Load(file).values, a.values);
  // An empty Fix5 restores all six defaults, even with Fix0-Fix4 set.
  plat::WritePrivateProfileString("FIXDEPOSIT", "Fix5", "", file);
  EXPECT_EQ(FixDepositAmounts::Load(file).values, (std::array<int32_t, 6>{100, 200, 500, 1000, 10000, 30000}));
}

class QuickSetTest : public ::testing::Test {
 protected:
  ScriptedBank bank;
  RecordingUi ui;
  int32_t current = 1000;
  // The flow asks for the silver through the callback, so a test changes what it sees by assigning
  // to current. The lambda holds this, which is valid as long as the fixture lives.
  QuickSetFlow flow{&bank, &ui, G("测试麻将"), [this] { return current; }};
};

TEST_F(QuickSetTest, EachOfSixAmounts) {
  FixDepositAmounts amounts;
  amounts.values = {100, 500, 1000, 1500, 3000, 0};
  struct Case {
    int index;
    std::vector<std::string> calls;
    std::string lastBoard;
  };
  // Each target is compared with the current 1000: 100 deposits 900, 1000 sends nothing, 1500 and
  // 3000 need a take and so a challenge, and 0 deposits everything.
  const Case cases[] = {
      {0, {"deposit 900"}, "info 设定成功。\r\n\r\n(已经存入保险箱 900 两，测试麻将当前有银子 100 两)"},
      {1, {"deposit 500"}, "info 设定成功。\r\n\r\n(已经存入保险箱 500 两，测试麻将当前有银子 500 两)"},
      {2, {}, "info 当前银子等于设定值。"},
      {3, {"challenge"}, "keypad 99 mode 1"},
      {4, {"challenge"}, "keypad 99 mode 1"},
      {5, {"deposit 1000"}, "info 设定成功。\r\n\r\n(已经存入保险箱 1000 两，测试麻将当前有银子 0 两)"},
  };
  for (const Case& c : cases) {
    bank.calls.clear();
    ui.log.clear();
    // One reply is enough, as this flow sends no "open" after a deposit. The 99 is used only as
    // the challenge.
    bank.replies = {{1, 10, 99}};
    flow.PickEntry(c.index, amounts);
    EXPECT_EQ(bank.calls, c.calls) << c.index;
    EXPECT_EQ(ui.log.back(), c.lastBoard) << c.index;
    EXPECT_EQ(ui.waitDepth, 0);
  }
  // The keypad of entry 4 reports back: the take-out of the difference.
  bank.calls.clear();
  bank.replies = {{1, 10, 0}};
  // Entry 5 ran after entry 4, yet the pending target is still 3000: a deposit does not replace
  // it. The take is 3000 - 1000 = 2000.
  EXPECT_EQ(flow.TakeToTarget(flow.PendingTarget(), 31337), QuickSetFlow::Step::kTaken);
  EXPECT_EQ(bank.calls, (std::vector<std::string>{"take 2000 31337"}));
  EXPECT_EQ(ui.log.back(), "info 设定成功。\r\n\r\n(已经从保险箱中取出 2000 两，测试麻将当前有银子 3000 两)");
}

TEST_F(QuickSetTest, FailedChallengeTakesWithResponseZero) {
  // Unlike the safe box, quick-set goes on to the take with response 0 after each of these codes,
  // not just 60000. The amount is 2500 - 1000 = 1500.
  for (int32_t code : {60000, 1030, 10100}) {
    bank.calls.clear();
    bank.replies = {{0, code, 0, "no"}, {0, 10100, 0, "take refused"}};
    EXPECT_EQ(flow.QuickSetSilver(2500), QuickSetFlow::Step::kTakeFailed);
    EXPECT_EQ(bank.calls, (std::vector<std::string>{"challenge", "take 1500 0"})) << code;
    EXPECT_EQ(ui.log.back(), "info take refused");
  }
}

TEST_F(QuickSetTest, SilverReachedMeanwhileTakesNothing) {
  bank.replies = {{1, 10, 5}};
  EXPECT_EQ(flow.QuickSetSilver(2000), QuickSetFlow::Step::kKeypad);
  current = 2500;  // the silver changed before the keypad's confirmation
  bank.calls.clear();
  // Both targets lie below the 2500 now held, so there is no difference to take and no request
  // goes out.
  EXPECT_EQ(flow.TakeToTarget(0, 1), QuickSetFlow::Step::kNothing);
  EXPECT_EQ(flow.TakeToTarget(2000, 1), QuickSetFlow::Step::kNothing);
  EXPECT_TRUE(bank.calls.empty());
}

}  // namespace
