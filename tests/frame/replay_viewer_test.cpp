// The viewer: the root view "GameFrame" with its table view in viewer mode
// makes the replay control, which plays a writer-made replay through the
// notification sink at the records' times on the injected clock, and a seek
// back leaves the table as playing forward did. The screen is kept as a PNG.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/engine_utils.h"
#include "engine/widgets/button.h"
#include "frame/game_replay.h"
#include "frame/replay_app_host.h"
#include "frame/replay_player.h"
#include "tests/frame/replay_test_support.h"
#include "tests/frame/root_view_test_support.h"

namespace {

using replaytest::TimedRecord;
namespace ev = replay_events;

class ViewerHost : public rootview::RecordingHost {
 public:
  ReplayHost* GetReplayHost() override { return &replay; }
  replaytest::SeatHost replay;
};

std::vector<TimedRecord> Round() {
  return {
      {0, 211011, replaytest::SitBody(replaytest::Player(1003, 2, "west", 300))},
      {0, 211600, replaytest::SilverBody(1, 2500)},
      {1500, 211011, replaytest::SitBody(replaytest::Player(1004, 3, "north", 400))},
      {2000, 211600, replaytest::SilverBody(0, 900)},
      {62000, 211010, replaytest::LeaveBody(1003, 2, 33)},
  };
}

TEST(ReplayViewer, AReplayPlaysInTheRootViewAtItsTimes) {
  // The host outlives the rig, whose engine owns the view made with it.
  ViewerHost host;
  rootview::Rig rig(1024, 768);
  host.viewer = true;
  host.standalone = true;
  host.characterRoot = rig.host.characterRoot;
  host.workArea = rig.host.workArea;
  host.window = rig.host.window;
  rootview::TestFrameView* view = rig.StartOn(&host);
  ASSERT_NE(view->table, nullptr);

  const std::string path =
      (std::filesystem::temp_directory_path() / ("vonu_viewer_" + std::to_string(::getpid()) + ".qzrep")).string();
  const std::vector<uint8_t> file = replaytest::GameFile(Round());
  ASSERT_EQ(WriteWholeFile(path, file.data(), file.size()), 1);
  ASSERT_TRUE(OpenReplayInViewer(*view->table, path));
  std::filesystem::remove(path);
  auto* player = static_cast<ReplayPlayer*>(view->table->GetReplayPlayer());
  ASSERT_NE(player, nullptr);
  EXPECT_TRUE(player->IsVisible());
  EXPECT_EQ(player->GetInterval(), 5000);
  EXPECT_EQ(host.replay.viewer, 1);

  // Played from the start: the first record was fed by the load.
  host.replay.sink.fed.clear();
  const uint32_t start = plat::TickCount();
  player->OnEvent(MakeEvent(player->GetId(), ev::kPlay));
  rig.Step(300, 10);  // three seconds in passes of 10 ms
  ASSERT_EQ(host.replay.sink.Codes(), std::vector<int32_t>({211600, 211011, 211600}));
  EXPECT_EQ(host.replay.sink.fed[0].second - start, 0u);
  EXPECT_NEAR(static_cast<double>(host.replay.sink.fed[1].second - start), 1500, 30);
  EXPECT_NEAR(static_cast<double>(host.replay.sink.fed[2].second - start), 2000, 60);
  rig.Step(3);
  ASSERT_TRUE(rig.SaveScreen("replay_viewer.png"));
  // The play button (showing its stop picture while playing) is drawn.
  Button* play = player->GetButton(ev::kPlay);
  ImageInfo stop = rig.Image("Rep_btnStop");
  ASSERT_NE(stop.frame, nullptr);
  const uint32_t expected = rootview::Rig::ImagePixel(stop, stop.width / 2, stop.height / 2 + 8) & 0xFFFFFF;
  const uint32_t seen = rig.ScreenPixel(static_cast<int>(play->GetX()), static_cast<int>(play->GetY()) + 8);
  for (int shift = 0; shift < 24; shift += 8)
    EXPECT_NEAR(static_cast<int>((seen >> shift) & 0xff), static_cast<int>((expected >> shift) & 0xff), 2);
  EXPECT_TRUE(rig.watch->Complete());

  // To the end after the interval, then back to three records: the same
  // seats as playing forward to three.
  rig.Wait(6000);
  EXPECT_FALSE(player->IsPlaying());
  EXPECT_EQ(player->GetPlayedCount(), 5);
  EXPECT_EQ(host.replay.app.records.Seat(2).userId, 0);
  player->SeekTo(3);
  const std::vector<uint8_t> back = host.replay.SeatBytes();
  player->Restart();
  player->SeekTo(3);
  EXPECT_EQ(host.replay.SeatBytes(), back);
  EXPECT_EQ(host.replay.app.records.Seat(3).userId, 1004);
  EXPECT_EQ(host.replay.app.records.Seat(2).userId, 1003);
}

}  // namespace

namespace {

TEST(ReplayViewer, WithoutViewerModeNoControlIsMade) {
  rootview::RecordingHost host;  // neither viewing nor recording
  rootview::Rig rig(800, 600);
  rootview::TestFrameView* view = rig.StartOn(&host);
  ASSERT_NE(view->table, nullptr);
  EXPECT_FALSE(OpenReplayInViewer(*view->table, "/nonexistent/none.qzrep"));
  EXPECT_EQ(view->table->GetReplayPlayer(), nullptr);
}

}  // namespace
