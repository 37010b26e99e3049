/*
 * Drives a CGameConnection against a scripted transport and a small fake app, with no server
 * involved. Each request leaves its id, wait flag and body in the script object, where the tests
 * read them back as words at fixed offsets. The script's fail flag, reply code and reply body
 * decide what the caller gets, and they stay set until changed, so the order of the steps matters.
 */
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
  // The first byte is nonzero so that a copy into the game information would show at info[0].
  const uint8_t body[20] = {1, 2, 3};
  c.OnEnterAsSpectator(c.ReadSpectatorEnter(body, sizeof(body)));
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

class NamedApp : public MiniApp {
 public:
  // Any user but 5 gets an empty name, so the name check also proves which user was asked for.
  std::string GetUserName(int32_t user) const override { return user == 5 ? name : ""; }
  std::string name = std::string(40, 'n');  // longer than its field
};

int32_t At(const std::vector<uint8_t>& b, size_t offset) { return mjtest::Word(b, offset); }

TEST(GameConnection, RequestBodiesByteForByte) {
  NamedApp app;
  Scripted<CGameConnection> c(&app);
  ASSERT_EQ(c.Request400003(), 1);
  EXPECT_EQ(c.lastId, 400003);
  EXPECT_EQ(c.lastWait, 0);
  ASSERT_EQ(c.lastBody.size(), 48u);
  EXPECT_EQ(At(c.lastBody, 0), 5);
  EXPECT_EQ(At(c.lastBody, 4), 6);
  EXPECT_EQ(At(c.lastBody, 8), 7);
  EXPECT_EQ(At(c.lastBody, 12), 1);
  // The name field is 32 bytes, 16 to 47: of the 40 letters 31 fit, and the last byte stays zero.
  EXPECT_EQ(std::string(c.lastBody.begin() + 16, c.lastBody.begin() + 47), std::string(31, 'n'));
  EXPECT_EQ(c.lastBody[47], 0);  // the terminating zero

  // Starts non-empty to show that a reply replaces the old contents instead of being appended.
  std::vector<uint8_t> records = {9, 9};
  std::string text;
  c.replyBody = {1, 2, 3, 4, 5};
  ASSERT_TRUE(c.RequestServerRecords(text, records));
  EXPECT_EQ(c.lastId, 240000);
  EXPECT_EQ(c.lastWait, 1);
  ASSERT_EQ(c.lastBody.size(), 32u);
  EXPECT_EQ(std::vector<uint8_t>(c.lastBody.begin() + 16, c.lastBody.end()), std::vector<uint8_t>(16, 0));
  EXPECT_EQ(records, c.replyBody);
  c.fail = true;
  std::vector<uint8_t> kept = {9, 9};
  EXPECT_FALSE(c.RequestServerRecords(text, kept));
  EXPECT_EQ(kept, (std::vector<uint8_t>{9, 9}));  // left as it was
  // The fail flag is still set here: a failed send gives 10100, while an answered one passes the
  // reply code through.
  EXPECT_EQ(c.SendThrowTile(text, 33), 10100);
  c.fail = false;
  c.replyCode = 229450;
  EXPECT_EQ(c.SendThrowTile(text, 33), 229450);
  EXPECT_EQ(c.lastId, 222080);
  EXPECT_EQ(c.lastWait, 1);
  // The discard body of one id: 104 bytes and the tile, nothing after it.
  ASSERT_EQ(c.lastBody.size(), 108u);
  EXPECT_EQ(At(c.lastBody, 80), 1);
  EXPECT_EQ(At(c.lastBody, 100), 1);   // one tile
  EXPECT_EQ(At(c.lastBody, 104), 33);  // the tile
}

}  // namespace
