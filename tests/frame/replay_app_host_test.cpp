// The replay control over the application's own records: a writer-style
// replay restores the room and the seats, makes the recording player the own
// one, switches the viewer on, and its records change the seats through the
// platform's sink; a match replay's players become the seats.
#include "frame/replay_app_host.h"

#include <gtest/gtest.h>

#include "frame/game_frame_app.h"
#include "frame/game_replay.h"
#include "frame/match_replay.h"
#include "net/server_notify_sink.h"
#include "tests/frame/replay_test_support.h"

namespace {

class ViewerApp : public GameFrameApp {
 public:
  ViewerApp() : GameFrameApp("PVMJ", 22359, 1, 1), sink(this) {}
  int GetChairCount() const override { return 4; }
  ServerNotifySink* GetNotifySink() override { return &sink; }
  ServerNotifySink sink;
};

TEST(AppReplayHost, AGameReplayRestoresTheApplicationsTable) {
  ViewerApp app;
  AppReplayHost host(app);
  GameReplay player(&host);
  const std::vector<replaytest::TimedRecord> records = {
      {0, 211011, replaytest::SitBody(replaytest::Player(1003, 2, "west", 300))},
      {1000, 211600, replaytest::SilverBody(1, 2500)},
  };
  const std::vector<uint8_t> file = replaytest::GameFile(records);
  ASSERT_EQ(player.ParseFile(file.data(), file.size()), 1);
  EXPECT_EQ(app.GetUserId(), 1001);
  EXPECT_EQ(app.GetChairNo(), 0);
  EXPECT_EQ(app.GetRoomId(), 22);
  EXPECT_EQ(app.GetTableNo(), 33);
  EXPECT_EQ(app.GetPlayerCount(), 4);
  EXPECT_EQ(app.Records().Seat(1).Nickname(), "south");
  EXPECT_EQ(app.Records().Seat(1).silver, 2000);
  player.SeekTo(2);
  EXPECT_EQ(app.Records().Seat(2).userId, 1003);
  EXPECT_EQ(app.Records().Seat(1).silver, 2500);
  player.SeekTo(0);  // back to the recorded start
  EXPECT_EQ(app.Records().Seat(2).userId, 0);
  EXPECT_EQ(app.Records().Seat(1).silver, 2000);
}

TEST(AppReplayHost, AMatchReplaysPlayersBecomeTheSeats) {
  ViewerApp app;
  AppReplayHost host(app);
  MatchReplay player(&host);
  replay::MatchTableBlock t;
  t.roomId = 5;
  t.matchId = 4242;
  t.tableNo = 9;
  std::vector<replay::MatchPlayerBlock> players(2);
  for (int i = 0; i < 2; ++i) {
    players[i].userId = 1001 + i;
    players[i].nickname = i == 0 ? "a" : "b";
    players[i].silver = 100 * (i + 1);
  }
  const std::vector<uint8_t> file = *replaytest::MatchRecording(t, players).FileBytes(1, 1);
  ASSERT_EQ(player.ParseFile(file.data(), file.size()), 1);
  EXPECT_EQ(app.GetRoomId(), 5);
  EXPECT_EQ(app.Records().Seat(0).userId, 1001);
  EXPECT_EQ(app.Records().Seat(1).Nickname(), "b");
  EXPECT_EQ(app.Records().Seat(1).silver, 200);
  EXPECT_EQ(app.Records().Table().PlayerCount(), 2);
}

}  // namespace
