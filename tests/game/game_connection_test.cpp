#include "game/game_connection.h"

#include <gtest/gtest.h>

#include "engine/core/engine_log.h"
#include "tests/mahjong/mj_test_support.h"
#include "tests/support/test_env.h"

namespace {

using mjtest::MiniApp;
using mjtest::Scripted;

TEST(GameConnection, HandsTheSpectatorBodyToTheGameAndLogsNothing) {
  MiniApp app;
  Scripted<CGameConnection> c(&app);
  const uint8_t body[20] = {1, 2, 3};
  c.OnEnterAsSpectator(body, sizeof(body));
  EXPECT_EQ(app.handedOver, sizeof(body));
  EXPECT_EQ(app.info[0], 0);  // not copied into the game information
  std::string before = testenv::ReadFile(DailyLogPath());
  std::string text;
  int32_t length = 0, code = 0;
  std::vector<uint8_t> reply;
  c.fail = true;
  EXPECT_EQ(c.SendRequest(text, 222080, length, {}, code, reply, 1), 0);
  EXPECT_EQ(testenv::ReadFile(DailyLogPath()), before);
}

}  // namespace
