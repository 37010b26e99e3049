#include "mahjong/mj_connection.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/engine_log.h"
#include "net/transport_log.h"
#include "tests/mahjong/mj_test_support.h"
#include "tests/support/test_env.h"

namespace {

using mjtest::MiniApp;
using mjtest::Scripted;
using mjtest::Word;

TEST(MjConnection, MahjongIdsWaitFiveSecondsAndFailuresAreFailures) {
  LogInit("Game", 0);  // the transport's log is the daily log, as at start-up
  MiniApp app;
  Scripted<MjConnection> c(&app);
  struct Case {
    int32_t id;
    uint32_t timeoutMs;
  };
  for (Case k : {Case{222080, 5000}, Case{229560, 5000}, Case{200110, 30000}, Case{201140, 10000}})
    EXPECT_EQ(c.GetRequestTimeout(k.id) * 1000, static_cast<int>(k.timeoutMs)) << k.id;
  std::string text;
  int32_t length = 0, code = 0;
  std::vector<uint8_t> reply;
  c.fail = true;
  EXPECT_EQ(c.SendRequest(text, 222080, length, {1, 2}, code, reply, 1), 0);
  EXPECT_NE(testenv::ReadFile(DailyLogPath()).find("ProcoessRequest Faild,ReQuestid:222080"), std::string::npos);
  // A send that does not wait and fails is reported as failed, not as sent.
  EXPECT_EQ(c.SendRequest(text, 222080, length, {1, 2}, code, reply, 0), 0);
  c.fail = false;
  EXPECT_EQ(c.SendRequest(text, 222080, length, {1, 2}, code, reply, 0), 1);
}

TEST(MjConnection, RelayFailuresCarryTheSubId) {
  MiniApp app;
  Scripted<MjConnection> c(&app);
  uint8_t relay[12] = {};
  int32_t sub = 4242;
  std::memcpy(relay + 8, &sub, 4);
  c.ReportNotifyFailure(229500, relay, sizeof(relay));
  EXPECT_EQ(Word(c.lastBody, 24), 4242);
  EXPECT_EQ(Word(c.lastBody, 12), 7);  // the table number, twice
  c.ReportNotifyFailure(229500, relay, 8);  // too short to hold it
  EXPECT_EQ(Word(c.lastBody, 24), 0);
  c.ReportNotifyFailure(222170, relay, sizeof(relay));
  EXPECT_EQ(Word(c.lastBody, 24), 0);
}

}  // namespace
