/*
 * Checks the application base through a fake that records what it is told: sounds are observed
 * through a replaceable player function, network errors through the call lists of the fake
 * application and table, and the defaults through plain getters. The sound player is set on the
 * class, not on an object, so the test that sets it also takes it away.
 */
#include "mahjong/mj_app_base.h"

#include <gtest/gtest.h>

#include "tests/mahjong/mj_test_support.h"

namespace {

using mjtest::FakeMjApp;
using mjtest::RecordingTable;

// Kept at file level because the player is a plain function with no context argument to carry a
// recorder.
std::vector<std::pair<int, uint32_t>> g_played;
bool RecordSound(int id, uint32_t flag) {
  g_played.emplace_back(id, flag);
  return true;
}

TEST(MjAppBase, SoundsFollowTheSwitch) {
  MjAppBase::SetSoundPlayer(RecordSound);
  g_played.clear();
  FakeMjApp app;
  app.soundOff = true;
  // Both switch positions return 1 here, so only the recorded list tells a muted call from a
  // played one.
  EXPECT_EQ(app.PlaySound(29010, 1), 1);  // the switch's value, nothing played
  EXPECT_TRUE(g_played.empty());
  app.soundOff = false;
  EXPECT_EQ(app.PlaySound(29011, 1), 1);
  ASSERT_EQ(g_played.size(), 1u);
  EXPECT_EQ(g_played[0].first, 29011);
  // The seat ring forwards to the application.
  mjtest::RecordInfo ring(&app);
  ring.PlaySound(29012, 8);
  EXPECT_EQ(g_played.back().first, 29012);
  EXPECT_EQ(g_played.back().second, 8u);
  MjAppBase::SetSoundPlayer(nullptr);
}

TEST(MjAppBase, NetworkError) {
  FakeMjApp app;
  RecordingTable table;
  app.SetTable(&table);
  app.standalone = true;  // the replay viewer shows nothing
  app.OnNetworkError();
  EXPECT_TRUE(app.calls.empty());
  EXPECT_TRUE(table.calls.empty());
  app.standalone = false;
  app.OnNetworkError();
  // Neither list was cleared after the standalone call, so these exact contents also confirm that
  // it added nothing.
  EXPECT_EQ(table.calls, (std::vector<std::string>{"ClearTable", "ResetAll"}));
  ASSERT_EQ(app.calls.size(), 2u);
  EXPECT_EQ(app.calls[0], "SetRestartFlag");
  EXPECT_EQ(app.calls[1],
            "Board:\xC4\xFA\xB5\xC4\xCD\xF8\xC2\xE7\xB3\xF6\xCF\xD6\xC1\xCB\xD2\xEC\xB3\xA3\xA3\xAC\xC7\xEB\xD6\xD8"
            "\xD0\xC2\xB5\xC7\xC2\xBC\xB4\xF3\xCC\xFC\xA1\xA3|10|0|");
  app.SetTable(nullptr);  // no table view yet: the board alone
  app.calls.clear();
  app.OnNetworkError();
  EXPECT_EQ(app.calls.size(), 2u);
}

TEST(MjAppBase, DefaultsAndStartUp) {
  FakeMjApp app;
  EXPECT_EQ(app.GetTileListSize(), 32);
  // The qualified name bypasses virtual dispatch, so the base's own answer is tested whatever the
  // fake overrides.
  EXPECT_EQ(app.MjAppBase::IsNotifyBlocked(), 0);
  EXPECT_EQ(app.MjAppBase::GetGameInfo(), nullptr);
  EXPECT_EQ(app.GetNotifySink(), nullptr);
  EXPECT_EQ(app.GetConnection(), nullptr);
  EXPECT_EQ(app.HasGameSettings(), 0);
  EXPECT_EQ(app.GetGameConfig().data, nullptr);
  EXPECT_EQ(app.QueryGameInfo().data, nullptr);
  EXPECT_EQ(app.GetGameCode(), "vonu");
  EXPECT_EQ(app.GetDefaultPort(), 22359);
  EXPECT_EQ(app.GetVersionMajor(), 1);
  EXPECT_EQ(app.GetVersionMinor(), 2);
  EXPECT_TRUE(app.InitInstance());
  EXPECT_EQ(app.ExitInstance(), 0);
}

}  // namespace
