// A player cut off in the middle of a round at the played table comes back
// at the message boundary where it was cut: the program plays on auto-play;
// after the k-th notification of the round the table stands still, the
// program ends (its connection goes), starts again through the hall and is
// answered with the table record of the round as it stands; the restored
// table shows what the cut program showed after its last notification. The
// round then plays on with the restored program to the next boundary.
// What a restore does not bring back is left out of the comparison: a claim
// of the own seat the server held (210050, the button pressed stays
// pressed only in the program that pressed it), the clock within a second
// (the record's seconds left at +5096 are whole seconds, and the own
// seat's: they are compared while the own seat is to act) and the restored
// program's own relay 19840325, which only the other seats receive.
//
// CI cuts at a sample of boundaries; VONU_RECONNECT_EVERY=1 cuts at every
// one of the round and prints the count.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/widgets/button.h"
#include "game/game_app.h"
#include "game/main_frame.h"
#include "game/mj_game.h"
#include "game/result_board.h"
#include "tests/support/app_rig.h"
#include "tests/support/table_hash.h"
#include "tools/tableserver/ts_game_bodies.h"
#include "tools/tableserver/ts_play.h"

namespace {

using apprig::AppRig;
using apprig::RigOptions;

constexpr int32_t kOwnChair = 1;
constexpr uint64_t kSeed = 20261227;
// Real time a part of the round may take on a loaded machine.
constexpr uint32_t kRealMs = 120000;
// The boundaries CI cuts at (notifications since the round start).
const std::vector<long> kSampled = {8, 40, 90};

RigOptions FourSeats() {
  RigOptions o;
  o.hall.chair = kOwnChair;
  o.hall.players.push_back(apprig::Player(1002, 0, "东风", 3000));
  o.hall.players.push_back(apprig::Player(o.hall.userId, kOwnChair, "南风", 5000));
  o.hall.players.push_back(apprig::Player(1003, 2, "西风", 4000));
  o.hall.players.push_back(apprig::Player(1004, 3, "北风", 2000));
  o.traceViewEvents = false;
  return o;
}

// The table as both programs must show it (the melds as a set: the record
// keeps them kind by kind, and the restore lays them so), and its clock.
struct Shown {
  std::string table;
  int32_t clock = 0;
  int32_t pointer = 0;
  std::chrono::steady_clock::time_point at;
};

Shown Look(MjGame& table) {
  tablehash::Options o;
  o.clock = false;
  o.meldPlaces = false;
  return {tablehash::TableText(table, o), table.TableClock().GetClockValue(), table.TableClock().GetTurnPointer(),
          std::chrono::steady_clock::now()};
}

// The skill panel's auto-play button, once the table shows it.
void AutoPlayOn(AppRig& rig, tsv::PlayedTable& played) {
  MjGame& table = *rig.Table();
  if (table.IsAutoPlayOn() == 1) return;
  Button* autoPlay = nullptr;
  ASSERT_TRUE(rig.WaitUntil([&] {
    autoPlay = table.State().autoPlayButton;
    return (autoPlay && autoPlay->IsVisible()) || played.Rounds() > 0;
  }, kRealMs)) << rig.Log();
  if (played.Rounds() > 0) return;
  rig.ClickOn(autoPlay);
  rig.WaitUntil([&] { return table.IsAutoPlayOn() == 1 || played.Rounds() > 0; }, 10000);
}

TEST(RigSessionReconnect, APlayerCutAtAMessageBoundaryIsRestoredToTheTableItSaw) {
  const bool every = std::getenv("VONU_RECONNECT_EVERY") != nullptr;
  tsv::TableConfig config;
  config.seed = kSeed;
  config.quick = true;
  tsv::PlayedTable played(config);
  RigOptions o = FourSeats();
  bool first = true;
  o.onServer = [&](tsv::TableServer& server) {
    if (first)
      played.Install(server);
    else
      played.Attach(server);
  };
  long delivered = 0;  // notifications of the round handled by the programs so far
  int cuts = 0;
  Shown before;
  for (size_t next = 0;; ++next) {
    auto rig = std::make_unique<AppRig>(o);
    // The table lets go of this program's server before the rig ends it.
    struct StopTable {
      tsv::PlayedTable& played;
      ~StopTable() { played.Stop(); }
    } stopTable{played};
    ASSERT_NO_FATAL_FAILURE(rig->Start());
    MjGame& table = *rig->Table();
    long seenHere = 0;
    if (first) {
      rig->Frames(5);
      rig->ClickOn(table.GetStartButton());
      ASSERT_TRUE(rig->WaitUntil([&] { return rig->App().IsEntered(); })) << rig->Log();
    } else {
      // Restored from the table record: the table the cut program showed.
      ASSERT_TRUE(rig->WaitUntil([&] { return table.GetPhase() == 1; }, 20000)) << rig->Log();
      rig->Frames(10);
      const Shown after = Look(table);
      SCOPED_TRACE("cut after notification " + std::to_string(delivered));
      EXPECT_EQ(after.table, before.table);
      // The record's seconds left are the own seat's: while the own seat
      // is to act they count on while the program is away, in whole
      // seconds.
      if (before.pointer == kMjOwnTurnPosition) {
        const auto away = std::chrono::duration_cast<std::chrono::seconds>(after.at - before.at).count();
        EXPECT_LE(after.clock, before.clock + 1);
        EXPECT_GE(after.clock, std::max<int64_t>(0, before.clock - away - 1)) << "away " << away << " s";
      }
      ++cuts;
      if (::testing::Test::HasFailure()) break;
      played.StartClock();
    }
    first = false;
    rig->Window()->SetDeliveryWatch([&](int32_t, const uint8_t*, size_t) { ++seenHere; });
    ASSERT_NO_FATAL_FAILURE(AutoPlayOn(*rig, played));
    const long target = every ? delivered + seenHere + 1
                              : (next < kSampled.size() ? kSampled[next] : std::numeric_limits<long>::max());
    ASSERT_TRUE(rig->WaitUntil([&] { return delivered + seenHere >= target || played.Rounds() > 0; }, kRealMs,
                               5 * apprig::kFrameMs))
        << played.Summary();
    if (played.Rounds() > 0) break;
    // The table stands still; what it sent has arrived.
    played.Stop();
    rig->Step(500);
    rig->WaitUntil([] { return false; }, 300);
    delivered += seenHere;
    before = Look(table);
    rig->Window()->SetDeliveryWatch(nullptr);
  }
  for (const std::string& why : played.TakeRefusals()) ADD_FAILURE() << "refused: " << why;
  std::printf("reconnect: %d cuts, %ld notifications; %s\n", cuts, delivered, played.Summary().c_str());
  EXPECT_GE(cuts, every ? 1 : static_cast<int>(kSampled.size()));
}

}  // namespace
