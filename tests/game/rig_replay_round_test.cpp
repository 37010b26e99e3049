// A round of this game played live against the table server and then as a
// replay: the notifications the server sent (the round start, the result)
// written by the replay writer into a replay of the same table, opened by
// the real program's viewer (the file as its only argument) and played at
// its own pace to the result board, which shows the same seats as the live
// board; the viewer's table is seen from the recording player's chair with
// the wall laid and the own name board at the bottom. The program itself,
// started with the file as its only argument, plays it to the board too.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "frame/replay_player.h"
#include "game/game_app.h"
#include "game/mj_game.h"
#include "game/result_board.h"
#include "mahjong/mj_requests.h"
#include "platform/files.h"
#include "platform/image_codec.h"
#include "tests/game/vonu_process_fixture.h"
#include "tests/game/rig_table_setups.h"
#include "tests/support/app_rig.h"
#include "tests/support/skin_check.h"
#include "tests/support/test_env.h"
#include "tools/replaywriter/replay_script.h"
#include "tools/tableserver/ts_bytes.h"
#include "tools/tableserver/ts_round_script.h"

namespace {

using apprig::AppRig;
using apprig::RigOptions;

// The own chair 1 (banker chair 2) wins on the banker's discard; the hu
// request is answered with the round's result.
constexpr const char* kRound = R"(
start banker=2 chair=1 dice=3,5,0,0 break=40 head=93 throw-wait=15 claim-wait=8 hand=0,1,11,20,6,15,24,40,49,58,100,104,108
expect hu
result winner=1 silver=-30,90,-30,-30
)";

struct Seat {
  int32_t userId;
  const char* name;
  int32_t silver;
};
constexpr int32_t kOwnUser = 1001;
const Seat kSeats[4] = {{1002, "东风", 3000}, {kOwnUser, "南风", 5000}, {1003, "西风", 4000}, {1004, "北风", 2000}};
constexpr int kOwnChair = 1;

// What a board shows of each chair.
struct ShownRow {
  std::string name, status;
  int32_t silver;
  bool operator==(const ShownRow&) const = default;
};
std::vector<ShownRow> Rows(const GameResult& board) {
  std::vector<ShownRow> out;
  for (int chair = 0; chair < 4; ++chair) {
    const ResultRowData& d = board.GetScoreRow(chair)->GetRowData();
    out.push_back({apprig::Utf8(d.seatName), apprig::Utf8(d.status), d.silver});
  }
  return out;
}

// The replay of the round: the table and its seats, then each
// notification, the result 5 seconds after the round start.
std::string ReplayScript(const std::vector<tsv::Notice>& notices, int32_t gapMs = 5000) {
  std::string s = "layout game\ngame vonu\ngame-id 359\nversion 1 1\n";
  s += "recorder " + std::to_string(kOwnUser) + " " + std::to_string(kOwnChair) + "\n";
  s += "started 20261227 081500\nsaved 20261227 083000\n";
  s += "table room=22 table=4 flags=4 silver-room=1 banker=2 seats=4\n";
  for (int chair = 0; chair < 4; ++chair)
    s += "player chair=" + std::to_string(chair) + " id=" + std::to_string(kSeats[chair].userId) + " name=\"" +
         kSeats[chair].name + "\" silver=" + std::to_string(kSeats[chair].silver) + "\n";
  int32_t at = 0;
  for (const tsv::Notice& n : notices) {
    s += "at " + std::to_string(at) + " raw code=" + std::to_string(n.code) + " hex=" + tsv::ToHex(n.body) + "\n";
    at += gapMs;
  }
  return s;
}

TEST(RigReplayRound, TheViewerPlaysTheRoundToTheSameResultBoard) {
  tsv::RoundScript script;
  std::string why;
  ASSERT_TRUE(script.Load(kRound, &why)) << why;
  std::vector<ShownRow> live;
  {
    RigOptions o;
    o.hall.userId = kOwnUser;
    o.hall.chair = kOwnChair;
    for (int chair = 0; chair < 4; ++chair)
      o.hall.players.push_back(apprig::Player(kSeats[chair].userId, chair, kSeats[chair].name, kSeats[chair].silver));
    AppRig rig(o);
    ASSERT_NO_FATAL_FAILURE(rig.Start());
    script.Install(rig.Server());
    rig.Frames(5);
    MjGame& table = *rig.Table();
    rig.ClickOn(table.GetStartButton());
    ASSERT_TRUE(rig.WaitUntil([&] { return rig.App().IsEntered(); }, 10000)) << rig.Log();
    rig.Step(3300);
    // The banker's discard is won with the Hu button.
    ASSERT_NO_FATAL_FAILURE(rigtable::WinWithTheHuButton(rig));
    ASSERT_TRUE(rig.WaitUntil([&] { return table.GetResultBoard()->IsVisible() != 0; }, 10000)) << rig.Log();
    live = Rows(*table.GetResultBoard());
    EXPECT_EQ(script.StepsLeft(), 0u);
  }
  ASSERT_EQ(live[kOwnChair].status, "自摸");

  std::vector<std::string> errors;
  auto file = replaywriter::BuildReplay(ReplayScript(script.Notices()), errors);
  ASSERT_TRUE(file.has_value()) << (errors.empty() ? "" : errors[0]);
  RigOptions o;
  o.width = 1024;
  o.viewerReplay = *file;
  AppRig rig(o);
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  MjGame& table = *rig.Table();
  GameResult* board = table.GetResultBoard();
  ASSERT_NE(board, nullptr);
  ASSERT_TRUE(rig.ReplayControl()->IsLoaded());
  // The round start: the table from the recording player's chair, the wall
  // laid and dealt, no board yet.
  rig.Step(3500);
  EXPECT_FALSE(board->IsVisible());
  EXPECT_EQ(rig.App().GetChairNo(), kOwnChair);
  EXPECT_EQ(table.GetBoard(3)->chair, kOwnChair) << "the own name board is the recording player's";
  EXPECT_EQ(table.TableRows().GetLastHandIndex(3), 13);
  int wall = 0;
  for (int i = 0; i < kMjWallPlaces; ++i)
    if (table.WallPlace(i)) ++wall;
  EXPECT_EQ(wall, 144 - 53);
  // The replay holds no all-hands record: the own hand is the recording
  // player's deal, the other seats' hands lie face down.
  std::vector<TileId> ownHand;
  for (int place = 1; place <= 13; ++place) {
    MjTile* t = table.HandPlace(3, place);
    ASSERT_NE(t, nullptr) << place;
    EXPECT_EQ(t->faceUp, 1);
    ownHand.push_back(t->tileId);
  }
  std::sort(ownHand.begin(), ownHand.end());
  EXPECT_EQ(ownHand, (std::vector<TileId>{0, 1, 6, 11, 15, 20, 24, 40, 49, 58, 100, 104, 108}));
  for (int view = 0; view < 3; ++view)
    for (int place = 1; place <= 13; ++place) {
      MjTile* t = table.HandPlace(view, place);
      ASSERT_NE(t, nullptr) << view << " " << place;
      EXPECT_EQ(t->tileId, kHiddenTile) << view << " " << place;
    }
  rig.Frames(3);
  ASSERT_TRUE(rig.Screenshot("rig_replay_round_dealt_1024x768.png"));
  // The own name board stands at the bottom middle, left of the replay
  // control in the lower right corner.
  IntRect r;
  table.GetRect(r);
  MjPlayerBoard* own = table.GetBoard(3);
  EXPECT_GT(own->GetY(), r.top + r.Height() * 3 / 4);
  EXPECT_NEAR(own->GetX(), r.left + r.Width() / 2, r.Width() / 8);

  // Five seconds after the round start: the result, on the same board.
  ASSERT_TRUE(rig.StepUntil([&] { return board->IsVisible() != 0; }, 3000)) << rig.Log();
  EXPECT_EQ(Rows(*board), live);
  EXPECT_EQ(board->GetShownChair(), kOwnChair);
  rig.Frames(3);
  ASSERT_TRUE(rig.Screenshot("rig_replay_round_result_1024x768.png"));
  EXPECT_EQ(rig.Log().find("ReplayPlayer: "), std::string::npos) << rig.Log();
  EXPECT_TRUE(rig.Skin().Complete());
}

// The viewer's replay control in the table's lower right corner and the own
// name board at the bottom middle share the bottom edge: at every size
// class the control stays right of the board.
struct ViewerSize {
  int width, height;
};
void PrintTo(const ViewerSize& s, std::ostream* os) { *os << s.width << "x" << s.height; }

class RigViewerLayout : public ::testing::TestWithParam<ViewerSize> {};

TEST_P(RigViewerLayout, TheReplayControlStandsInTheLowerRightCornerRightOfTheOwnNameBoard) {
  const ViewerSize size = GetParam();
  std::vector<std::string> errors;
  auto file = replaywriter::BuildReplay(ReplayScript({}), errors);
  ASSERT_TRUE(file.has_value()) << (errors.empty() ? "" : errors[0]);
  RigOptions o;
  o.width = size.width;
  o.height = size.height;
  o.viewerReplay = *file;
  AppRig rig(o);
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  rig.Frames(5);
  MjGame& table = *rig.Table();
  IntRect r;
  table.GetRect(r);
  ReplayPlayer* control = rig.ReplayControl();
  double left = r.right, right = r.left, top = r.bottom, bottom = r.top;
  for (const ChildLink& link : control->Children()) {
    const GameObject* part = link.child;
    if (!part || part->GetWidth() <= 0 || part->GetHeight() <= 0) continue;
    left = std::min(left, part->GetLeft());
    right = std::max(right, part->GetRight());
    top = std::min(top, part->GetTop());
    bottom = std::max(bottom, part->GetBottom());
  }
  EXPECT_NEAR(right, r.right, 1);
  EXPECT_NEAR(bottom, r.bottom, 1);
  MjPlayerBoard* own = table.GetBoard(3);
  ASSERT_NE(own, nullptr);
  EXPECT_GT(own->GetBottom(), top) << "the two share the bottom edge";
  EXPECT_LT(own->GetRight(), left) << "the control stands right of the own name board";
  const std::string name =
      "rig_viewer_layout_" + std::to_string(size.width) + "x" + std::to_string(size.height) + ".png";
  ASSERT_TRUE(rig.Screenshot(name));
}

INSTANTIATE_TEST_SUITE_P(SizeClasses, RigViewerLayout,
                         ::testing::Values(ViewerSize{800, 600}, ViewerSize{1024, 768}, ViewerSize{1366, 768},
                                           ViewerSize{1600, 900}));

class VonuReplayRound : public vonutest::ProcessTest {
 protected:
  void SetUp() override { MakeHome("vonu-replay-round"); }
};

TEST_F(VonuReplayRound, TheProgramGivenTheFilePlaysItToTheResultBoard) {
  tsv::RoundScript script;
  std::string why;
  ASSERT_TRUE(script.Load(kRound, &why)) << why;
  std::vector<std::string> errors;
  // The result 200 ms after the round start: the program runs on the real clock.
  auto file = replaywriter::BuildReplay(ReplayScript(script.Notices(), 200), errors);
  ASSERT_TRUE(file.has_value()) << (errors.empty() ? "" : errors[0]);
  const std::string replay = home + "/round.qzrep";
  ASSERT_TRUE(plat::WriteFileBytes(replay, file->data(), file->size()));
  setenv("VONU_SCREEN_SIZE", "1024x768", 1);
  std::error_code ec;
  std::filesystem::create_directories(testenv::ScreensDir(), ec);
  const std::string shot = testenv::ScreensDir() + "/vonu_replay_round_1024x768.png";
  Spawn({VONU_PROGRAM, "--frames", "300", "--screenshot", shot, replay});
  EXPECT_EQ(WaitExit(30000), 0);
  unsetenv("VONU_SCREEN_SIZE");
  const std::string log = Log();
  const size_t start = log.find("CGameApp: round 1 starts");
  ASSERT_NE(start, std::string::npos) << log;
  const size_t end = log.find("CGameApp: round 1 ends, 1 winner(s)", start);
  ASSERT_NE(end, std::string::npos) << log;
  EXPECT_NE(log.find("MainGame: the result board shows round 1 for chair 1", end), std::string::npos) << log;

  // The board stands over the table's middle in the screenshot: its
  // background's warm colour, not the felt.
  auto bytes = plat::ReadFileBytes(shot);
  ASSERT_TRUE(bytes.has_value()) << shot;
  plat::DecodedImage image;
  ASSERT_TRUE(plat::DecodeImageBytes(bytes->data(), bytes->size(), plat::ImageFormat::kPng, image, why)) << why;
  ASSERT_EQ(image.width, 1024u);
  const uint8_t* p = image.bgra.data() + 4 * ((image.height / 2 + 150) * image.width + 600);
  EXPECT_GT(p[2], p[1]) << "red over green: the board, not the felt";
  EXPECT_GT(p[1], p[0] + 40) << "green over blue: the board's warm background";
}

}  // namespace
