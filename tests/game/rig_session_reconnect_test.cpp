// A player cut off in the middle of a round at the played table comes back
// at the message boundary where it was cut: the program plays on auto-play;
// the table, told to cut the player after its k-th notification of the
// round, sends the seat nothing more after the table's step that sent it
// and ends the link; the seat is then away and the table stands still. The
// program sees the end after its last notification, ends, starts again
// through the hall and is answered with the table record of the round as
// the table stood; the restored table shows what the cut program showed
// after its last notification. The round then plays on with the restored
// program to the next cut.
// What a restore does not bring back is left out of the comparison: a claim
// of the own seat the server held (210050, the button pressed stays
// pressed only in the program that pressed it; auto-play claims nothing
// but a win, which ends the round), the clock within a second (the
// record's seconds left at +5096 are whole seconds, and the own seat's:
// they are compared while the own seat is to act), the restored
// program's own relay 19840325, which only the other seats receive, the
// order of the melds (the record keeps them kind by kind) and the place of
// the own tile just drawn (the record does not name it, and the restore
// sorts it into the row: the own tiles compare by their places and, apart,
// their faces).
// The notices of one step of the table go out together (a robot's claim
// announced and granted at once, the round's end with the hands): a cut
// asked for between them comes after the step. A cut right after the own
// flower or gang, while the program has yet to lay its replacement tile,
// is left out: the cut program then shows the table of no boundary.
//
// The table hands a relay back to every seat, the one that sent it too: the
// restored program's own 19840325 comes back to it as a notification, which
// is none of the round's. Its boundary is not cut at when every boundary is,
// and the round's notifications are numbered without these.
//
// CI cuts at a sample of boundaries spread over the round, among them a
// discard that offers the own seat a claim and a robot's gang with its
// replacement draw. VONU_RECONNECT_EVERY=1 cuts at every boundary of the
// round (of the seed VONU_RECONNECT_SEED, if set) and goes on past a
// restore that differs. Either way the run prints its figures: one line for
// the run (the boundaries tried, equal and left out, and why, and the time
// taken), and one for each boundary whose restore differs (the
// notification and what differs).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/widgets/button.h"
#include "game/game_app.h"
#include "game/main_frame.h"
#include "game/mj_game.h"
#include "mahjong/mj_table_state.h"
#include "tests/support/app_rig.h"
#include "tests/support/table_hash.h"
#include "tools/tableserver/ts_bytes.h"
#include "tools/tableserver/ts_game_bodies.h"
#include "tools/tableserver/ts_play.h"

namespace {

using apprig::AppRig;
using apprig::RigOptions;

constexpr int32_t kOwnChair = 1;
// A round whose robots peng, chi and add a tile to a peng.
constexpr uint64_t kSeed = 5;
// Real time a part of the round may take on a loaded machine.
constexpr uint32_t kRealMs = 120000;
// A discard notice: +24 the claim flags of chair 0, then of each chair.
constexpr int32_t kDiscardNotice = 222170;
// A seat's relay, handed back to the table.
constexpr int32_t kRelayNotice = 229500;
constexpr size_t kDiscardFlagsAt = 24;
// A dealt hand (the banker's holds one more); the program time from the
// last dealt tile to the first turn's clock.
constexpr int kDealtTiles = 13;
constexpr uint32_t kDealEndMs = 1500;
// A gang done, with its replacement tile (exposed, concealed, added): +12
// the chair that made it.
constexpr int32_t kGangNotices[] = {229195, 229197, 229199};
constexpr size_t kGangChairAt = 12;

RigOptions FourSeats() {
  RigOptions o;
  o.hall.chair = kOwnChair;
  o.hall.players.push_back(apprig::Player(1002, 0, "东风", 3000));
  o.hall.players.push_back(apprig::Player(o.hall.userId, kOwnChair, "南风", 5000));
  o.hall.players.push_back(apprig::Player(1004, 2, "西风", 4000));
  o.hall.players.push_back(apprig::Player(1005, 3, "北风", 2000));
  o.traceViewEvents = false;
  return o;
}

bool OffersTheOwnSeatAClaim(const tsv::Notice& n) {
  return n.code == kDiscardNotice && n.body.size() >= kDiscardFlagsAt + 16 &&
         tsv::WordAt(n.body, kDiscardFlagsAt + 4 * kOwnChair) != 0;
}

bool IsARobotsGang(const tsv::Notice& n) {
  return std::find(std::begin(kGangNotices), std::end(kGangNotices), n.code) != std::end(kGangNotices) &&
         n.body.size() >= kGangChairAt + 4 && static_cast<int32_t>(tsv::WordAt(n.body, kGangChairAt)) != kOwnChair;
}

bool OfTheRound(const tsv::Notice& n) { return n.code != kRelayNotice; }

// Where CI cuts: from the notification `from` of the round on, the first
// one the mark takes (none: that one).
struct Cut {
  long from;
  const char* what;
  tsv::PlayedTable::CutMark mark;
};
const std::vector<Cut>& Sampled() {
  static const std::vector<Cut> cuts = {
      {3, "the banker's first turn", {}},
      {1, "a discard that offers the own seat a claim", OffersTheOwnSeatAClaim},
      {30, "the middle of the round", {}},
      {60, "late in the round", {}},
      {1, "right after a robot's gang's replacement draw", IsARobotsGang},
      {90, "near the wall's end", {}},
  };
  return cuts;
}

// The tiles of the own row: none until the deal lays them.
int OwnTiles(MjGame& table) {
  int n = 0;
  for (int i = 0; i <= kMjLastRowPlace; ++i)
    if (MjTile* t = table.HandPlace(kMjOwnView, i); t && t->inUse) ++n;
  return n;
}

// The replacement tile of the own flower or gang: the program lays it a
// moment after the request's reply, from the reply it kept. Cut before
// that, the program shows the table of no boundary (and at the link's end
// it resets its table to its last table record): the boundary is left out.
bool ReplacementDue(MjGame& table) {
  const auto& kept = table.State().keptReplies;
  return std::any_of(kept.begin(), kept.end(), [](const MjKeptReply& k) { return k.used; });
}

// The table as both programs must show it (the melds as a set: the record
// keeps them kind by kind, and the restore lays them so), and its clock.
struct Shown {
  std::string table;
  int32_t clock = 0;
  int32_t pointer = 0;
  int ownTiles = 0;
};

Shown Look(MjGame& table) {
  tablehash::Options o;
  o.clock = false;
  o.meldPlaces = false;
  o.claims = true;
  o.ownFacesAsSet = true;
  return {tablehash::TableText(table, o), table.TableClock().GetClockValue(), table.TableClock().GetTurnPointer(),
          OwnTiles(table)};
}

// The skill panel's auto-play button, once the table shows it.
void AutoPlayOn(AppRig& rig, tsv::PlayedTable& played) {
  MjGame& table = *rig.Table();
  if (table.IsAutoPlayOn() == 1) return;
  Button* autoPlay = nullptr;
  ASSERT_TRUE(rig.WaitUntil([&] {
    autoPlay = table.State().autoPlayButton;
    return (autoPlay && autoPlay->IsVisible()) || played.Rounds() > 0 || played.Away();
  }, kRealMs)) << rig.Log();
  if (played.Rounds() > 0 || played.Away()) return;
  rig.ClickOn(autoPlay);
  rig.WaitUntil([&] { return table.IsAutoPlayOn() == 1 || played.Rounds() > 0 || played.Away(); }, 10000);
}

// The figures of a run, printed when it ends, however it ends.
struct Figures {
  bool every = false;
  std::chrono::steady_clock::time_point began = std::chrono::steady_clock::now();
  const tsv::PlayedTable* played = nullptr;
  uint64_t seed = 0;
  int tried = 0, equal = 0;
  long insideAStep = 0;  // boundaries inside a step of the table: cut after it
  long atTheEnd = 0;     // in the round's last step: the round is over
  long replacing = 0;    // the own replacement tile still to be laid
  long relays = 0;       // the restored programs' own relays handed back
  ~Figures() {
    const auto took = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - began);
    std::string leftOut;
    if (every)
      leftOut = "; left out: " + std::to_string(insideAStep) + " inside a step of the table (cut after it), " +
                std::to_string(atTheEnd) + " in the round's last step (the round is over), " +
                std::to_string(replacing) + " with the own replacement tile still to be laid";
    std::printf(
        "reconnect: %s, seed %llu: %ld notifications of the round, %d boundaries tried, %d equal, %d unequal%s; %ld "
        "relays of the restored programs' own, none of the round's; %lld s; %s\n",
        every ? "every boundary" : "sample", static_cast<unsigned long long>(seed), played->NoticesSent() - relays,
        tried, equal, tried - equal, leftOut.c_str(), relays, static_cast<long long>(took.count()),
        played->Summary().c_str());
  }
};

TEST(RigSessionReconnect, APlayerCutAtAMessageBoundaryIsRestoredToTheTableItSaw) {
  const bool every = std::getenv("VONU_RECONNECT_EVERY") != nullptr;
  const char* seed = every ? std::getenv("VONU_RECONNECT_SEED") : nullptr;
  tsv::TableConfig config;
  config.seed = seed ? std::strtoull(seed, nullptr, 10) : kSeed;
  config.quick = true;
  tsv::PlayedTable played(config);
  played.SetPlayerName(apprig::Gbk("南风"));
  Figures figures;
  figures.every = every;
  figures.played = &played;
  figures.seed = config.seed;
  RigOptions o = FourSeats();
  bool first = true;
  o.onServer = [&](tsv::TableServer& server) {
    if (first)
      played.Install(server);
    else
      played.Attach(server);
  };
  Shown before;
  long cutAt = 0;       // the cut's notification, of those sent
  int32_t cutCode = 0;  // and its code
  bool cutReplacing = false;  // with the own replacement tile still to be laid
  const char* what = "";
  for (size_t next = 0;; ++next) {
    // The next cut, asked for before the table goes on.
    const long sent = played.NoticesSent();
    if (every) {
      played.CutAfter(first ? 1 : sent + 1, OfTheRound);
    } else if (next < Sampled().size()) {
      played.CutAfter(std::max(Sampled()[next].from, first ? 1 : sent + 1), Sampled()[next].mark);
    }
    auto rig = std::make_unique<AppRig>(o);
    // The table lets go of this program's server before the rig ends it.
    struct StopTable {
      tsv::PlayedTable& played;
      ~StopTable() { played.Stop(); }
    } stopTable{played};
    ASSERT_NO_FATAL_FAILURE(rig->Start());
    MjGame& table = *rig->Table();
    // The program's deliveries before the round (the first program: the
    // robots' ready notices), its own relays handed back, and the table
    // after its last notification.
    long beforeRound = first ? -1 : 0;
    long relaysHere = 0;
    int32_t lastCode = 0;
    bool lastReplacing = false;
    Shown last;
    rig->Window()->SetDeliveryWatch([&](int32_t code, const uint8_t*, size_t) {
      if (code == tsv::kNoteRoundStart && beforeRound < 0) beforeRound = rig->Window()->DeliveredCount() - 1;
      if (code == kRelayNotice)
        ++relaysHere;
      else
        lastCode = code;
      last = Look(table);
      lastReplacing = ReplacementDue(table);
    });
    if (first) {
      rig->Frames(5);
      rig->ClickOn(table.GetStartButton());
      ASSERT_TRUE(rig->WaitUntil([&] { return rig->App().IsEntered(); })) << rig->Log();
    } else {
      // Restored from the table record: the table the cut program showed.
      ASSERT_TRUE(rig->WaitUntil([&] { return table.GetPhase() == 1; }, 20000)) << rig->Log();
      rig->Frames(10);
      const Shown after = Look(table);
      SCOPED_TRACE(std::string("cut after notification ") + std::to_string(cutAt) + " (" + what + ")");
      if (cutReplacing) {
        ++figures.replacing;
      } else {
        EXPECT_EQ(after.table, before.table);
        const bool clockKept = before.pointer != kMjOwnTurnPosition || std::abs(after.clock - before.clock) <= 1;
        if (before.pointer == kMjOwnTurnPosition) {
          EXPECT_NEAR(after.clock, before.clock, 1);
        }
        ++figures.tried;
        if (after.table == before.table && clockKept) {
          ++figures.equal;
        } else {
          std::string differs = tablehash::Differences(before.table, after.table, "cut", "restored");
          if (!clockKept)
            differs += (differs.empty() ? "" : "; ") + std::string("clock: cut ") + std::to_string(before.clock) +
                       ", restored " + std::to_string(after.clock);
          std::printf("reconnect: unequal after notification %ld of the round (%d): %s\n", cutAt - figures.relays,
                      cutCode, differs.c_str());
        }
      }
      if (!every && ::testing::Test::HasFailure()) break;
      // A relay of its own may come back before the table goes on: it
      // changes nothing on the table.
      last = after;
      played.StartClock();
    }
    first = false;
    ASSERT_NO_FATAL_FAILURE(AutoPlayOn(*rig, played));
    // Program time follows the wall clock here, as the table's does: the
    // clocks of both count the same seconds.
    ASSERT_TRUE(rig->WaitUntil([&] { return played.Away() || played.Rounds() > 0; }, kRealMs)) << played.Summary();
    if (played.Rounds() > 0) {
      // A sampled cut the round did not reach is a sample lost.
      if (!every && next < Sampled().size()) ADD_FAILURE() << "the round ended before " << Sampled()[next].what;
      figures.relays += relaysHere;
      if (every) figures.atTheEnd = played.NoticesSent() - sent - relaysHere;
      break;
    }
    // The program reads all the table sent, then the link's end.
    ASSERT_TRUE(rig->WaitUntil([&] { return rig->App().GetDisconnectNotice(); }, 20000)) << rig->Log();
    if (last.ownTiles == 0) {
      // Cut while the program still deals the round it was sent: the
      // restored table is dealt, so the cut one is seen once its deal and
      // the first turn's start are over (the own seat has nothing to do
      // until the banker's first discard).
      ASSERT_TRUE(rig->StepUntil([&] { return OwnTiles(table) >= kDealtTiles; }, 20000)) << rig->Log();
      rig->Step(kDealEndMs);
      last = Look(table);
    }
    const long asked = every ? sent + 1 : std::max(next < Sampled().size() ? Sampled()[next].from : 0, sent + 1);
    cutAt = played.NoticesSent();
    cutCode = lastCode;
    cutReplacing = lastReplacing;
    figures.relays += relaysHere;
    if (every) figures.insideAStep += cutAt - asked - relaysHere;
    what = every ? "every boundary" : Sampled()[next].what;
    // Its deliveries: the notifications and the link's end.
    const long seenHere = rig->Window()->DeliveredCount() - 1 - beforeRound;
    EXPECT_EQ(sent + seenHere, cutAt) << "the program handled every notification up to the cut, and none after it";
    before = last;
    rig->Window()->SetDeliveryWatch(nullptr);
  }
  for (const std::string& why : played.TakeRefusals()) ADD_FAILURE() << "refused: " << why;
  EXPECT_GE(figures.tried, every ? 1 : static_cast<int>(Sampled().size()));
}

}  // namespace
