// A player cut off in the middle of a round at the played table comes back
// at the message boundary where it was cut, started again through the hall
// and answered with the table record of the round as the table stood: the
// restored table shows what the program showed after its last
// notification.
//
// CI cuts at a sample of boundaries spread over one round, among them a
// discard that offers the own seat a claim and a robot's gang with its
// replacement draw: the program plays on
// auto-play; the table, told to cut the player after its k-th
// notification of the round, sends the seat nothing more after the
// table's step that sent it and ends the link; the seat is then away and
// the table stands still. The program sees the end after its last
// notification and ends; the restored program is compared with it and
// plays on to the next cut.
//
// VONU_RECONNECT_EVERY=1 tries every boundary of one round (of the seed
// VONU_RECONNECT_SEED, if set): the round is played once, live and uncut,
// and the table is copied after each of its steps; then, for each step, a
// fresh table stands as that copy, with the player cut off right after the
// step, and a fresh program is restored from it and compared with what the
// live program showed after the same notification. A restore that differs
// does not stop the run. CI does the same for the round's first turns.
//
// Either way the run prints its figures: one line for the run (the
// boundaries tried, equal and left out, and why, and the time taken), and
// one for each boundary whose restore differs (the notification and what
// differs).
//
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
// Boundaries left out: those inside a step of the table (a robot's claim
// announced and granted at once, the round's end with the hands), whose
// notices go out together, so that a cut asked for between them comes
// after the step; those of the round's last step, after which there is no
// round to restore; and those right after the own flower or gang, while
// the program has yet to lay its replacement tile: the program then shows
// the table of no boundary.
// The table hands a relay back to every seat, the one that sent it too: a
// restored program's own 19840325 comes back to it as a notification,
// which is none of the round's, and the round's notifications are numbered
// without these.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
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
// The notifications of the round's first turns: the deal's, the robots'
// flowers and the first discards and draws.
constexpr long kFirstTurns = 12;
// The program time a dealt table must show the same to count as settled,
// looked at this often.
constexpr uint32_t kSettledMs = 3000, kLookMs = 100;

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

// The table lets go of a program's server before the rig ends it.
struct StopTable {
  tsv::PlayedTable& played;
  ~StopTable() { played.Stop(); }
};

tsv::TableConfig Config(uint64_t seed) {
  tsv::TableConfig config;
  config.seed = seed;
  config.quick = true;
  return config;
}

// The figures of a run, printed when it ends, however it ends.
struct Figures {
  const char* mode = "";
  uint64_t seed = 0;
  std::chrono::steady_clock::time_point began = std::chrono::steady_clock::now();
  long notifications = 0;  // of the round
  int tried = 0, equal = 0;
  long insideAStep = 0;  // inside a step of the table: cut after it
  long atTheEnd = 0;     // in the round's last step: the round is over
  long replacing = 0;    // the own replacement tile still to be laid
  long inTheDeal = 0;    // in the deal, which went on past the next notification
  long relays = 0;       // relays handed back, none of the round's
  std::string table;     // the table server's line
  ~Figures() {
    const auto took = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - began);
    std::printf(
        "reconnect: %s, seed %llu: %ld notifications of the round, %d boundaries tried, %d equal, %d unequal; left "
        "out: %ld inside a step of the table (cut after it), %ld in the round's last step (the round is over), %ld "
        "with the own replacement tile still to be laid, %ld in a deal that went on past the next notification; "
        "%ld relays handed back, none of the round's; %lld s; %s\n",
        mode, static_cast<unsigned long long>(seed), notifications, tried, equal, tried - equal, insideAStep, atTheEnd,
        replacing, inTheDeal, relays, static_cast<long long>(took.count()), table.c_str());
  }
};

// The restored table against the one the program showed after
// notification k (of the round) with its code.
void Compare(const Shown& before, const Shown& after, long k, int32_t code, Figures& figures) {
  SCOPED_TRACE("cut after notification " + std::to_string(k) + " of the round (" + std::to_string(code) + ")");
  EXPECT_EQ(after.table, before.table);
  const bool clockKept = before.pointer != kMjOwnTurnPosition || std::abs(after.clock - before.clock) <= 1;
  if (before.pointer == kMjOwnTurnPosition) {
    EXPECT_NEAR(after.clock, before.clock, 1);
  }
  ++figures.tried;
  if (after.table == before.table && clockKept) {
    ++figures.equal;
    return;
  }
  std::string differs = tablehash::Differences(before.table, after.table, "cut", "restored");
  if (!clockKept)
    differs += (differs.empty() ? "" : "; ") + std::string("clock: cut ") + std::to_string(before.clock) +
               ", restored " + std::to_string(after.clock);
  std::printf("reconnect: unequal after notification %ld of the round (%d): %s\n", k, code, differs.c_str());
}

// A program started against the table and restored from its record: the
// restored table.
Shown Restored(AppRig& rig) {
  MjGame& table = *rig.Table();
  EXPECT_TRUE(rig.WaitUntil([&] { return table.GetPhase() == 1; }, 20000)) << rig.Log();
  rig.Frames(10);
  return Look(table);
}

// The table once the program's own moves after the deal are over (the
// deal's flowers laid out seat by seat, the banker's turn shown): it has
// shown the same for kSettledMs of program time.
Shown Settled(AppRig& rig) {
  MjGame& table = *rig.Table();
  Shown shown = Look(table);
  for (uint32_t still = 0, t = 0; still < kSettledMs && t < kRealMs; t += kLookMs) {
    rig.Step(kLookMs);
    const Shown now = Look(table);
    still = now.table == shown.table ? still + kLookMs : 0;
    shown = now;
  }
  return shown;
}

// What the live program showed after a notification of the round.
struct Seen {
  Shown shown;
  int32_t code = 0;
  bool replacing = false;
};

// A step of the live table: the notifications of the round up to its
// last, the table it left, and when.
struct Step {
  long sent;
  tsv::MjTable table;
  int64_t atMs;
};

// Every boundary of one round up to the notification `last` of those sent
// (the round's end, if sooner).
void EveryBoundary(uint64_t seed, long last, const char* mode) {
  Figures figures;
  figures.mode = mode;
  figures.seed = seed;
  const tsv::TableConfig config = Config(seed);
  // The live round, its table copied after each step.
  tsv::PlayedTable live(config);
  live.SetPlayerName(apprig::Gbk("南风"));
  std::vector<Step> steps;
  std::atomic<long> copiedUpTo{0};  // the last copied step's notification
  std::atomic<bool> copied{false};  // the round's end, or the last boundary, copied
  // (Under the table's lock: up to the step that ends the round, or that
  // reaches the last boundary asked for.)
  live.SetStepWatch([&](long sent, const tsv::MjTable& table, int64_t atMs) {
    if (copied.load()) return;
    steps.push_back(Step{sent, table, atMs});
    copiedUpTo.store(sent);
    if (!table.InRound() || sent >= last) copied.store(true);
  });
  std::vector<Seen> seen;
  // Notifications the deal was still going after (the restored table is
  // dealt), and the live table once the deal and what the program does by
  // itself after it were over, if that came before the next notification.
  long inTheDeal = 0;
  Shown dealt;
  bool dealtSeen = false;
  {
    RigOptions o = FourSeats();
    o.onServer = [&](tsv::TableServer& server) { live.Install(server); };
    AppRig rig(o);
    StopTable stopTable{live};
    ASSERT_NO_FATAL_FAILURE(rig.Start());
    MjGame& table = *rig.Table();
    bool inRound = false;
    rig.Window()->SetDeliveryWatch([&](int32_t code, const uint8_t*, size_t) {
      if (code == tsv::kNoteRoundStart) inRound = true;
      if (inRound) seen.push_back({Look(table), code, ReplacementDue(table)});
    });
    rig.Frames(5);
    rig.ClickOn(table.GetStartButton());
    ASSERT_TRUE(rig.WaitUntil([&] { return OwnTiles(table) >= kDealtTiles; }, kRealMs)) << rig.Log();
    inTheDeal = static_cast<long>(seen.size());
    dealt = Settled(rig);
    dealtSeen = static_cast<long>(seen.size()) == inTheDeal;
    ASSERT_NO_FATAL_FAILURE(AutoPlayOn(rig, live));
    // Until the program has handled the notifications of the steps copied.
    ASSERT_TRUE(rig.WaitUntil([&] { return copied.load() && static_cast<long>(seen.size()) >= copiedUpTo.load(); },
                              kRealMs))
        << live.Summary();
    rig.Window()->SetDeliveryWatch(nullptr);
  }
  figures.table = live.Summary();
  for (const std::string& why : live.TakeRefusals()) ADD_FAILURE() << "refused: " << why;
  // The last step is the round's end, or reaches the last boundary.
  ASSERT_FALSE(steps.empty());
  figures.notifications = steps.back().sent;
  ASSERT_GE(static_cast<long>(seen.size()), figures.notifications)
      << "the live program handled every notification of the round";
  // The boundaries of the round are numbered without the relays handed
  // back (the auto-play switch's): a step that sent only relays changes
  // nothing on the table.
  std::vector<long> ofTheRound(seen.size() + 1, 0);
  for (size_t i = 0; i < seen.size(); ++i) ofTheRound[i + 1] = ofTheRound[i] + (seen[i].code != kRelayNotice);
  figures.relays = figures.notifications - ofTheRound[static_cast<size_t>(figures.notifications)];
  figures.notifications -= figures.relays;
  long before = 0;
  for (const Step& step : steps) {
    const long k = ofTheRound[static_cast<size_t>(step.sent)];
    const long inStep = k - before;
    before = k;
    if (inStep == 0) continue;
    if (!step.table.InRound()) {
      figures.atTheEnd += inStep;
      continue;
    }
    figures.insideAStep += inStep - 1;
    const Seen& shown = seen[static_cast<size_t>(step.sent - 1)];
    if (shown.replacing) {
      ++figures.replacing;
      continue;
    }
    if (step.sent <= inTheDeal && !dealtSeen) {
      ++figures.inTheDeal;
      continue;
    }
    tsv::PlayedTable cut(config);
    cut.SetPlayerName(apprig::Gbk("南风"));
    cut.StandAsCut(step.table, step.sent, step.atMs);
    RigOptions o = FourSeats();
    o.onServer = [&](tsv::TableServer& server) { cut.Attach(server); };
    AppRig rig(o);
    StopTable stopTable{cut};
    ASSERT_NO_FATAL_FAILURE(rig.Start());
    const Shown after = Restored(rig);
    Compare(step.sent <= inTheDeal ? dealt : shown.shown, after, k, shown.code, figures);
    for (const std::string& why : cut.TakeRefusals()) ADD_FAILURE() << "refused: " << why;
  }
}

TEST(RigSessionReconnect, APlayerCutAtAMessageBoundaryIsRestoredToTheTableItSaw) {
  if (std::getenv("VONU_RECONNECT_EVERY")) {
    const char* seed = std::getenv("VONU_RECONNECT_SEED");
    EveryBoundary(seed ? std::strtoull(seed, nullptr, 10) : kSeed, std::numeric_limits<long>::max(),
                  "every boundary");
    return;
  }
  Figures figures;
  figures.mode = "sample";
  figures.seed = kSeed;
  tsv::PlayedTable played(Config(kSeed));
  played.SetPlayerName(apprig::Gbk("南风"));
  RigOptions o = FourSeats();
  bool first = true;
  o.onServer = [&](tsv::TableServer& server) {
    if (first)
      played.Install(server);
    else
      played.Attach(server);
  };
  Shown before;
  long cutAt = 0;             // the cut's notification, of those sent
  int32_t cutCode = 0;        // and its code
  bool cutReplacing = false;  // with the own replacement tile still to be laid
  for (size_t next = 0;; ++next) {
    // The next cut, asked for before the table goes on.
    const long sent = played.NoticesSent();
    if (next < Sampled().size())
      played.CutAfter(std::max(Sampled()[next].from, first ? 1 : sent + 1), Sampled()[next].mark);
    auto rig = std::make_unique<AppRig>(o);
    StopTable stopTable{played};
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
      const Shown after = Restored(*rig);
      if (cutReplacing)
        ++figures.replacing;
      else
        Compare(before, after, cutAt - figures.relays, cutCode, figures);
      if (::testing::Test::HasFailure()) break;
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
      if (next < Sampled().size()) ADD_FAILURE() << "the round ended before " << Sampled()[next].what;
      figures.relays += relaysHere;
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
    cutAt = played.NoticesSent();
    cutCode = lastCode;
    cutReplacing = lastReplacing;
    figures.relays += relaysHere;
    // Its deliveries: the notifications and the link's end.
    const long seenHere = rig->Window()->DeliveredCount() - 1 - beforeRound;
    EXPECT_EQ(sent + seenHere, cutAt) << "the program handled every notification up to the cut, and none after it";
    before = last;
    rig->Window()->SetDeliveryWatch(nullptr);
  }
  figures.notifications = played.NoticesSent() - figures.relays;
  figures.table = played.Summary();
  for (const std::string& why : played.TakeRefusals()) ADD_FAILURE() << "refused: " << why;
  EXPECT_GE(figures.tried, static_cast<int>(Sampled().size()));
}

// Each boundary of the round's first turns, restored from a fresh table
// that stands as the live table stood after the step that sent it.
TEST(RigSessionReconnect, EachBoundaryOfTheFirstTurnsIsRestoredFromTheTableAsItStoodThen) {
  EveryBoundary(kSeed, kFirstTurns, "the first turns");
}

}  // namespace
