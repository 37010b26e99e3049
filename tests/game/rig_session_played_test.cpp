// A whole round at the table server's played table with its three robots,
// in the real program, played by the engine's injected input only: the
// start button, every own discard by a click on a tile (a flower first when
// the hand holds one), the claims by their buttons (hu whenever offered, the
// first peng or gang offered, else the pass), to the result board. The seed
// deals the own seat a claim. The server judges every request and refuses
// none, and the round's replay from the server's recorder shows, after
// every record, the table the live program showed after the same
// notification.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "engine/widgets/button.h"
#include "game/game_app.h"
#include "game/mj_game.h"
#include "game/result_board.h"
#include "mahjong/mj_player_board.h"
#include "mahjong/mj_requests.h"
#include "tests/support/app_rig.h"
#include "tests/support/session_replay.h"
#include "tests/support/test_env.h"
#include "tools/tableserver/ts_game_bodies.h"
#include "tools/tableserver/ts_play.h"
#include "tools/tableserver/ts_replay_recorder.h"

namespace {

using apprig::AppRig;
using apprig::RigOptions;

constexpr int32_t kOwnChair = 1;
// A shuffle that offers the own seat a peng in its first round.
constexpr uint64_t kSeed = 7;
// Real time a whole round may take on a loaded machine: only a hang
// reaches it.
constexpr uint32_t kRoundRealMs = 280000;
// Program time a slice of waiting: the program's clocks (the own draw
// comes when the claim time of the discard before it is over) run five
// times as fast as the wall clock.
constexpr uint32_t kIdleStepMs = 5 * apprig::kFrameMs;
// Flowers are the tile ids from 136 on.
constexpr TileId kFirstFlower = 136;

// The hall seats the robots as they name themselves (the wind of their
// chair, user id 1002 + chair) and the own player under its own name
// ("player" and the user id).
RigOptions FourSeats() {
  RigOptions o;
  o.hall.chair = kOwnChair;
  o.hall.ownSilver = 5000;
  o.hall.players.push_back(apprig::Player(1002, 0, "东风", 3000));
  o.hall.players.push_back(apprig::Player(1004, 2, "西风", 4000));
  o.hall.players.push_back(apprig::Player(1005, 3, "北风", 2000));
  return o;
}

// The names of the seats by chair, as the hall gives them.
const char* const kSeatNames[4] = {"东风", "player1001", "西风", "北风"};

// The own concealed tiles, and the one a click discards: a flower first,
// else the drawn tile, else the last of the row.
struct OwnHand {
  int concealed = 0;
  MjTile* toDiscard = nullptr;
};

OwnHand LookAtOwnHand(MjGame& table) {
  OwnHand h;
  MjTile* flower = nullptr;
  for (int i = 0; i <= kMjLastRowPlace; ++i) {
    MjTile* t = table.HandPlace(kMjOwnView, i);
    if (!t || !t->inUse || !t->concealed) continue;
    ++h.concealed;
    if (t->tileId >= kFirstFlower && !flower) flower = t;
    if (!h.toDiscard || i == 0) h.toDiscard = t;
  }
  if (flower) h.toDiscard = flower;
  return h;
}

// What the own seat has to do now.
enum class Due { kNothing, kClaim, kDiscard, kOver };

struct Player {
  AppRig& rig;
  MjGame& table;
  tsv::PlayedTable& played;
  int claims = 0;    // pengs and gangs made
  int discards = 0;  // tiles discarded by a click

  bool Enabled(int32_t kind) const { return table.TableInput().IsClaimButtonEnabled(kind) != 0; }
  Due WhatIsDue() const {
    GameResult* board = table.GetResultBoard();
    if (played.Rounds() >= 1 && board && board->IsVisible()) return Due::kOver;
    if (Enabled(MJ_OPTION_HU) || Enabled(MJ_OPTION_PENG) || Enabled(MJ_OPTION_GANG) || Enabled(MJ_OPTION_GUO))
      return Due::kClaim;
    const OwnHand h = LookAtOwnHand(table);
    if (table.TableClock().GetTurnPointer() == kMjOwnTurnPosition && h.concealed % 3 == 2 && h.toDiscard)
      return Due::kDiscard;
    return Due::kNothing;
  }
  // One click for what is due; then the answer and what it brought.
  void Act(Due due) {
    const size_t before = rig.Requests().size();
    if (due == Due::kClaim) {
      int32_t kind = MJ_OPTION_GUO;
      if (Enabled(MJ_OPTION_HU)) {
        kind = MJ_OPTION_HU;
      } else if (claims == 0 && Enabled(MJ_OPTION_PENG)) {
        kind = MJ_OPTION_PENG;
      } else if (claims == 0 && Enabled(MJ_OPTION_GANG) && table.ClaimOption(MJ_OPTION_GANG).candidateCount == 1) {
        kind = MJ_OPTION_GANG;
      } else if (!Enabled(MJ_OPTION_GUO)) {
        // Only a choice this player leaves alone (a chi, several gangs):
        // the clock passes for it.
        rig.Frames(1);
        return;
      }
      if (kind == MJ_OPTION_PENG || kind == MJ_OPTION_GANG) ++claims;
      rig.ClickOn(table.GetClaimButton(kind));
    } else {
      ++discards;
      rig.ClickOn(LookAtOwnHand(table).toDiscard);
    }
    rig.WaitUntil([&] { return rig.Requests().size() > before; }, 5000);
    rig.Frames(3);
  }
};

void PlayARound(sessionreplay::LiveRound& live, int* claims, int* discards) {
  tsv::TableConfig config;
  config.seed = kSeed;
  config.quick = true;
  tsv::PlayedTable played(config);
  const std::string folder = testenv::MakeTempDir("played-replays");
  tsv::ReplayRecorder recorder(folder, tsv::ReplayRecorder::Table{101, 3, 0x4, 0, true});
  sessionreplay::CountingObserver observer(recorder);
  RigOptions o = FourSeats();
  // The table answers the enter too, and the recorder hears it: the files
  // name the seats as the enter reply names them.
  o.onServer = [&](tsv::TableServer& server) {
    server.SetObserver(&observer);
    played.Install(server);
  };
  AppRig rig(o);
  // The table lets go of the rig's server before the rig ends it.
  struct StopTable {
    tsv::PlayedTable& played;
    ~StopTable() { played.Stop(); }
  } stopTable{played};
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  MjGame& table = *rig.Table();
  sessionreplay::WatchLive(rig, kOwnChair, live, observer);
  rig.Frames(5);
  rig.ClickOn(table.GetStartButton());
  ASSERT_TRUE(rig.WaitUntil([&] { return rig.App().IsEntered(); })) << rig.Log();

  Player player{rig, table, played};
  const auto started = std::chrono::steady_clock::now();
  for (;;) {
    Due due = Due::kNothing;
    // The own seat acts once the program has handled all the server sent.
    ASSERT_TRUE(rig.WaitUntil(
        [&] { return sessionreplay::CaughtUp(rig) && (due = player.WhatIsDue()) != Due::kNothing; }, kRoundRealMs,
        kIdleStepMs))
        << played.Summary() << "\n" << rig.Log();
    if (due == Due::kOver) break;
    player.Act(due);
    ASSERT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(kRoundRealMs)) << played.Summary();
  }
  rig.Frames(5);
  ASSERT_TRUE(rig.Screenshot("rig_session_played_result_1366x768.png"));
  EXPECT_EQ(played.Refused(), 0) << played.Summary();
  for (const std::string& why : played.TakeRefusals()) ADD_FAILURE() << "refused: " << why;
  *claims = player.claims;
  *discards = player.discards;
  ASSERT_NO_FATAL_FAILURE(sessionreplay::TakeReplay(rig, recorder, live));
}

TEST(RigSessionPlayed, AWholeRoundWithThreeRobotsByClicksAndAClaimToTheResultBoard) {
  sessionreplay::LiveRound live;
  int claims = 0, discards = 0;
  ASSERT_NO_FATAL_FAILURE(PlayARound(live, &claims, &discards));
  EXPECT_GE(claims, 1) << "the seed offers the own seat a claim";
  EXPECT_GE(discards, 1);
  EXPECT_TRUE(std::any_of(live.seen.begin(), live.seen.end(),
                          [](const sessionreplay::Seen& s) { return s.code == tsv::kNoteRoundResult; }));
}

TEST(RigSessionPlayed, TheRoundsReplayShowsTheLiveTableAfterEveryNotification) {
  sessionreplay::LiveRound live;
  int claims = 0, discards = 0;
  ASSERT_NO_FATAL_FAILURE(PlayARound(live, &claims, &discards));
  sessionreplay::ExpectReplayShowsLive(live, kOwnChair, [](MjGame& table) {
    // The viewer's name boards name every seat: the robots by their own
    // names, the own seat by the hall's.
    for (int view = 0; view < 4; ++view) {
      SCOPED_TRACE("view " + std::to_string(view));
      MjPlayerBoard* board = table.GetBoard(view);
      ASSERT_NE(board, nullptr);
      ASSERT_GE(board->chair, 0);
      ASSERT_LT(board->chair, 4);
      const PLAYER_RECORD* seat = table.GetSeatRecord(board->chair);
      ASSERT_NE(seat, nullptr);
      EXPECT_EQ(apprig::Utf8(seat->Nickname()), kSeatNames[board->chair]);
    }
    EXPECT_EQ(table.GetBoard(kMjOwnView)->chair, kOwnChair);
  });
}

}  // namespace
