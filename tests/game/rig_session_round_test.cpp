// A whole round in the real program, played by the engine's injected input
// only, against the table server: the start button, a flower and discards
// by clicks on the tiles, a peng by its button, the own draws by the
// clock's default action, to the result board; the server refuses nothing.
// The server's recorder writes the round as the player's seat saw it, and
// the replay viewer, fed that file record by record, shows after every
// record the table the live program showed after the same notification
// (the viewer shows every hand face up: the other hands compare by count
// and place).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/widgets/button.h"
#include "frame/game_frame_wnd.h"
#include "frame/replay_player.h"
#include "game/game_app.h"
#include "game/main_frame.h"
#include "game/mj_game.h"
#include "game/result_board.h"
#include "mahjong/mj_requests.h"
#include "platform/files.h"
#include "tests/game/vonu_process_fixture.h"
#include "tests/support/app_rig.h"
#include "tests/support/session_replay.h"
#include "tests/support/test_env.h"
#include "tools/tableserver/ts_bytes.h"
#include "tools/tableserver/ts_game_bodies.h"
#include "tools/tableserver/ts_replay_recorder.h"
#include "tools/tableserver/ts_round_script.h"

namespace {

using apprig::AppRig;
using apprig::RigOptions;

constexpr int32_t kOwnChair = 1;

RigOptions FourPlayers() {
  RigOptions o;
  o.hall.chair = kOwnChair;
  o.hall.players.push_back(apprig::Player(1002, 0, "东风", 3000));
  o.hall.players.push_back(apprig::Player(o.hall.userId, 1, "南风", 5000));
  o.hall.players.push_back(apprig::Player(1003, 2, "西风", 4000));
  o.hall.players.push_back(apprig::Player(1004, 3, "北风", 2000));
  return o;
}

// The own banker (chair 1; play goes on to chairs 0, 3 and 2) lays its
// flower and discards; chair 0 draws and discards a 1-wan, which the own
// seat pengs with its two; the own seat discards again, the three others
// draw and discard (chair 3 pengs chair 0's discard), none of it claimable
// by the own seat, so the quick pass brings the own draw, which the own seat
// discards; chair 2 wins on it. Every request of
// the own seat is checked by the server, and every notice comes back to
// the own seat as well (its own discards, flower and peng).
constexpr const char* kRound = R"(
start banker=1 chair=1 quick=1 dice=3,5,0,0 break=40 head=93 throw-wait=15 claim-wait=8 hand=136,0,9,2,10,11,12,40,41,42,108,109,80,81
expect flower +16=136 draw=5,20,0
push flower chair=1 tile=136 replacement=200 wall=20
expect throw +104=109
push discard chair=1 tile=109
push drawn chair=0 tile=200 wall=21
push discard chair=0 tile=18 flags1=0x21
expect peng-announce +20=18
expect peng +20=18
push peng chair=1 giver=0 tile=18 own0=0 own1=9
expect throw +104=2
push discard chair=1 tile=2
push drawn chair=0 tile=200 wall=22
push discard chair=0 tile=50
push peng-announced chair=3
push peng chair=3 giver=0 tile=50 own0=59 own1=68
push discard chair=3 tile=13
push drawn chair=2 tile=200 wall=23
push discard chair=2 tile=52
expect catch draw=3,24,0
expect throw +104=3
push discard chair=1 tile=3
result winner=2 discarder=1 tile=3 silver=-10,-50,70,-10 hand0=60,61,62,63,64,65,66,67,68,69,70,71,111 hand2=95,96,97,98,99,100,101,102,103,104,105,106,110 hand3=14,15,16,17,112,113,114,115,116,117
)";

// The hands the server dealt, as the all-hands record lays them: chair 0
// holds the 50 it discards later but not the 18 (its first hidden draw),
// chair 2 its 52; chair 3 the two tiles it pengs 50 with.
tsv::Bytes DealtHands() {
  const std::vector<int32_t> hands[4] = {
      {50, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71},
      {136, 0, 9, 2, 10, 11, 12, 40, 41, 42, 108, 109, 80, 81},
      {52, 95, 96, 97, 98, 99, 100, 101, 102, 103, 104, 105, 106},
      {13, 14, 15, 16, 17, 59, 68, 112, 113, 114, 115, 116, 117},
  };
  tsv::Bytes b;
  for (const auto& hand : hands)
    for (size_t i = 0; i < 32; ++i) tsv::PutWord(b, static_cast<uint32_t>(i < hand.size() ? hand[i] : -1));
  return b;
}

MjTile* OwnTile(MjGame& table, TileId id) {
  const int32_t at = table.TableRows().FindTileInRow(3, id);
  return at >= 0 ? table.HandPlace(3, at) : nullptr;
}

// Plays the round by input; the table after every notification goes to
// seen, the recorder's file to file.
void PlayTheRound(sessionreplay::LiveRound& live) {
  AppRig rig(FourPlayers());
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  const std::string folder = testenv::MakeTempDir("session-replays");
  tsv::ReplayRecorder recorder(folder, tsv::ReplayRecorder::Table{101, 3, 0x4, 0, true});
  sessionreplay::CountingObserver observer(recorder);
  rig.Server().SetObserver(&observer);
  rig.Server().ObserveDealtHands(1, DealtHands());
  tsv::RoundScript script;
  std::string why;
  ASSERT_TRUE(script.Load(kRound, &why)) << why;
  script.Install(rig.Server());
  MjGame& table = *rig.Table();
  sessionreplay::WatchLive(rig, kOwnChair, live, observer);
  // Each click waits until the program has handled all the server sent:
  // a notification handled after the click would be seen with the click's
  // own move on the table, where the replay shows it before that move.
  // After the click, what the server answered is handled before the
  // program's clock moves on, so that the live table's clock, set when the
  // answer came, ticks from the moment the replay sets it.
  auto click = [&](const GameObject* object) {
    ASSERT_TRUE(rig.WaitUntil([&] { return sessionreplay::CaughtUp(rig); })) << rig.Log();
    rig.ClickOn(object);
    ASSERT_TRUE(rig.WaitUntil([&] { return sessionreplay::CaughtUp(rig); }, 10000, 0)) << rig.Log();
  };
  rig.Frames(5);

  rig.ClickOn(table.GetStartButton());
  ASSERT_TRUE(rig.WaitUntil([&] { return rig.App().IsEntered(); }, 10000)) << rig.Log();
  // The dice and the deal, then the sort that begins the play.
  rig.Step(3300);
  rig.Step(2000);
  // The flower first (only it can be clicked), then a discard.
  ASSERT_NE(OwnTile(table, 136), nullptr) << rig.Log();
  ASSERT_NO_FATAL_FAILURE(click(OwnTile(table, 136)));
  ASSERT_TRUE(rig.WaitForRequest(MJ_REQ_FLOWER)) << rig.Log();
  ASSERT_TRUE(rig.WaitUntil([&] { return OwnTile(table, 5) != nullptr; })) << "the replacement drawn\n" << rig.Log();
  rig.Step(400);
  ASSERT_NO_FATAL_FAILURE(click(OwnTile(table, 109)));
  ASSERT_TRUE(rig.WaitForRequest(MJ_REQ_THROW)) << rig.Log();
  // Chair 0's 1-wan: the Peng button, then a discard.
  ASSERT_TRUE(rig.WaitUntil([&] { return table.TableInput().IsClaimButtonEnabled(MJ_OPTION_PENG) != 0; }))
      << rig.Log();
  ASSERT_NO_FATAL_FAILURE(click(table.GetClaimButton(MJ_OPTION_PENG)));
  ASSERT_TRUE(rig.WaitForRequest(MJ_REQ_PENG)) << rig.Log();
  rig.Frames(5);
  ASSERT_NE(OwnTile(table, 2), nullptr) << rig.Log();
  ASSERT_NO_FATAL_FAILURE(click(OwnTile(table, 2)));
  ASSERT_TRUE(rig.WaitForRequest(MJ_REQ_THROW, 2)) << rig.Log();
  // Nobody may claim the others' discards: the clock draws for the own seat.
  ASSERT_TRUE(rig.WaitForRequest(MJ_REQ_CATCH)) << rig.Log();
  ASSERT_TRUE(rig.WaitUntil([&] { return OwnTile(table, 3) != nullptr; })) << rig.Log();
  rig.Frames(5);
  ASSERT_NO_FATAL_FAILURE(click(OwnTile(table, 3)));
  ASSERT_TRUE(rig.WaitForRequest(MJ_REQ_THROW, 3)) << rig.Log();
  GameResult* board = table.GetResultBoard();
  ASSERT_TRUE(rig.WaitUntil([&] { return board && board->IsVisible() != 0; }, 10000)) << rig.Log();
  ASSERT_TRUE(rig.Screenshot("rig_session_round_result_1366x768.png"));
  EXPECT_EQ(rig.App().Info().LastResult().end.winner, 2);
  EXPECT_TRUE(script.Problems().empty()) << script.Problems().front();
  EXPECT_EQ(script.StepsLeft(), 0u);

  ASSERT_NO_FATAL_FAILURE(sessionreplay::TakeReplay(rig, recorder, live));
}

TEST(RigSessionRound, AWholeRoundIsPlayedByInputToTheResultBoard) {
  sessionreplay::LiveRound live;
  ASSERT_NO_FATAL_FAILURE(PlayTheRound(live));
  EXPECT_EQ(live.seen.front().code, tsv::kNoteRoundStart);
  EXPECT_EQ(live.seen.back().code, tsv::kNoteRoundResult);
  EXPECT_EQ(live.fromReplies.size(), 1u) << "the own draw";
}

TEST(RigSessionRound, TheRoundsReplayShowsTheLiveTableAfterEveryNotification) {
  sessionreplay::LiveRound live;
  ASSERT_NO_FATAL_FAILURE(PlayTheRound(live));
  sessionreplay::ExpectReplayShowsLive(live, kOwnChair, [](MjGame& table) {
    // The viewer shows chair 3's hand (view 1): its peng took the two tiles
    // it names from the row.
    for (int i = 0; i <= kMjLastRowPlace; ++i)
      if (MjTile* t = table.HandPlace(1, i); t && t->inUse && t->concealed) {
        EXPECT_NE(t->tileId, 59) << i;
        EXPECT_NE(t->tileId, 68) << i;
      }
  });
}

class VonuSessionReplay : public vonutest::ProcessTest {
 protected:
  void SetUp() override { MakeHome("vonu-session-replay"); }
};

// The program given the recorder's file plays the round to its result.
TEST_F(VonuSessionReplay, TheProgramPlaysTheRecordedRoundToItsResult) {
  sessionreplay::LiveRound live;
  ASSERT_NO_FATAL_FAILURE(PlayTheRound(live));
  const std::string replay = home + "/round-0001.qzrep";
  ASSERT_TRUE(plat::WriteFileBytes(replay, live.file.data(), live.file.size()));
  setenv("VONU_HOME", home.c_str(), 1);
  Spawn({VONU_PROGRAM, "--frames", "1500", replay});
  EXPECT_EQ(WaitExit(60000), 0);
  const std::string log = Log();
  const size_t start = log.find("CGameApp: round 1 starts, banker chair 1");
  ASSERT_NE(start, std::string::npos) << log;
  EXPECT_NE(log.find("CGameApp: round 1 ends, 1 winner(s)", start), std::string::npos) << log;
  EXPECT_NE(log.find("MainGame: the result board shows round 1"), std::string::npos) << log;
}

}  // namespace
