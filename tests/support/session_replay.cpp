#include "tests/support/session_replay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "frame/replay_player.h"
#include "game/main_frame.h"
#include "game/main_frame.h"
#include "game/mj_game.h"
#include "platform/files.h"
#include "tests/support/app_rig.h"
#include "tests/support/table_hash.h"
#include "tools/tableserver/ts_game_bodies.h"

namespace sessionreplay {
namespace {

// The same table, its clock within a second: the viewer's clock ticks from
// when the viewer set it, the live one from when the live table did, so a
// tick may fall on either side of a notification.
bool SameTable(const std::string& shown, const std::string& live) {
  static const std::string kSeconds = "clock seconds=";
  const size_t a = shown.find(kSeconds), b = live.find(kSeconds);
  if (a == std::string::npos || b == std::string::npos) return shown == live;
  const size_t aEnd = shown.find(' ', a + kSeconds.size()), bEnd = live.find(' ', b + kSeconds.size());
  if (aEnd == std::string::npos || bEnd == std::string::npos) return shown == live;
  const int sa = std::atoi(shown.c_str() + a + kSeconds.size()), sb = std::atoi(live.c_str() + b + kSeconds.size());
  return std::abs(sa - sb) <= 1 && shown.compare(0, a, live, 0, b) == 0 && shown.substr(aEnd) == live.substr(bEnd);
}

// A chair laid out a flower: +12 the chair.
constexpr int32_t kFlowerNotice = 229210;
constexpr size_t kFlowerChairAt = 12;
// The table relay: +4 the user who sent it.
constexpr int32_t kRelayNotice = 229500;
constexpr size_t kRelayUserAt = 4;
// The viewer's deal, and what follows it, is over within this time.
constexpr uint32_t kViewerSettleMs = 6000;

// The watched round: the server's counting observer, and the program's
// deliveries before the round start (-1 until it came).
struct Baseline {
  const CountingObserver* observer = nullptr;
  long delivered = -1;
};
Baseline g_baseline;

}  // namespace

void CountingObserver::OnSent(const tsv::SentRecord& record) {
  next_.OnSent(record);
  if (record.reply) return;
  if (record.code == tsv::kNoteRoundStart) started_.store(true);
  if (started_.load()) ++notices_;
}

bool CaughtUp(apprig::AppRig& rig) {
  if (!g_baseline.observer || !rig.Window()) return true;
  if (g_baseline.delivered < 0) return g_baseline.observer->NoticesSinceRoundStart() == 0;
  return rig.Window()->DeliveredCount() - g_baseline.delivered >= g_baseline.observer->NoticesSinceRoundStart();
}

void WatchLive(apprig::AppRig& rig, int32_t ownChair, LiveRound& round, CountingObserver& observer) {
  rig.Server().SetObserver(&observer);
  g_baseline = {&observer, -1};
  WatchLive(rig, ownChair, round);
}

void WatchLive(apprig::AppRig& rig, int32_t ownChair, LiveRound& round) {
  MjGame& table = *rig.Table();
  const int32_t ownUser = rig.Script().userId;
  rig.Window()->SetDeliveryWatch([&rig, &table, &round, ownChair, ownUser](int32_t code, const uint8_t* body,
                                                                          size_t length) {
    if (round.seen.empty() && code != tsv::kNoteRoundStart) return;
    if (!round.seen.empty() && round.seen.back().code == tsv::kNoteRoundResult) return;
    if (round.seen.empty() && g_baseline.observer) g_baseline.delivered = rig.Window()->DeliveredCount() - 1;
    const tsv::Bytes b(reinterpret_cast<const char*>(body), length);
    const bool ownFlower = code == kFlowerNotice && apprig::WordAt(b, kFlowerChairAt) == ownChair;
    const bool ownRelay = code == kRelayNotice && apprig::WordAt(b, kRelayUserAt) == ownUser;
    round.seen.push_back({code, rig.Clock().NowMs(), tablehash::TableText(table),
                          tablehash::TableText(table, tablehash::Options{false, false}), ownFlower, ownRelay});
  });
}

void TakeReplay(apprig::AppRig& rig, tsv::ReplayRecorder& recorder, LiveRound& round) {
  ASSERT_TRUE(recorder.WaitFiles(1, 10000));
  rig.Window()->SetDeliveryWatch(nullptr);
  rig.Server().SetObserver(nullptr);
  g_baseline = {};
  EXPECT_TRUE(recorder.Problems().empty()) << recorder.Problems().front();
  auto bytes = plat::ReadFileBytes(recorder.Files().front());
  ASSERT_TRUE(bytes.has_value());
  round.file = *bytes;
  if (const char* keep = std::getenv("VONU_KEEP_REPLAY")) plat::WriteFileBytes(keep, bytes->data(), bytes->size());
  round.fromReplies = recorder.RecordsFromReplies(0);
}

void ExpectReplayShowsLive(const LiveRound& round, int32_t ownChair, const std::function<void(MjGame&)>& atEnd) {
  const std::vector<Seen>& live = round.seen;
  ASSERT_FALSE(live.empty());
  apprig::RigOptions o;
  o.viewerReplay = round.file;
  apprig::AppRig rig(o);
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  ReplayPlayer& player = *rig.ReplayControl();
  ASSERT_TRUE(player.IsLoaded()) << rig.Log();
  EXPECT_EQ(player.GetLoadedHeader()->chair, ownChair);
  EXPECT_NE(player.GetLoadedHeader()->snapshotOffset, -1) << "the dealt hands are the snapshot";
  // The viewer began to play the file as it opened it: stopped, its deal
  // let run to its end, and back to the table's recorded start. From there
  // it is fed by hand, one record at a time, the program's clock moved as
  // far as it moved between the live notifications.
  if (player.IsPlaying()) player.TogglePlay();
  rig.Step(kViewerSettleMs);
  player.RestoreTable();
  // What the viewer logs from here on (its first pass played the records at
  // the pace of the live test, which is no player's pace).
  const size_t logFrom = rig.RunLog().size();
  MjGame& table = *rig.Table();
  size_t k = 0;
  const int32_t records = player.GetLoadedHeader()->recordCount;
  uint64_t lastLive = live.front().atMs;
  int differing = 0;
  for (int32_t i = 0; i < records; ++i) {
    const bool fromReply =
        std::find(round.fromReplies.begin(), round.fromReplies.end(), static_cast<size_t>(i)) != round.fromReplies.end();
    // A record made from a reply is fed when the notification after it
    // came: the reply came a moment before it.
    if (!fromReply) {
      ASSERT_LT(k, live.size()) << "record " << i << " was never seen live";
    }
    if (k < live.size()) {
      rig.Step(static_cast<uint32_t>(live[k].atMs - lastLive));
      lastLive = live[k].atMs;
    }
    player.Step();
    if (fromReply) continue;
    // Sent back to its start, the viewer's clock keeps the seconds it
    // showed until a record sets them.
    tablehash::Options options;
    options.clock = i > 0;
    const std::string shown = tablehash::TableText(table, options);
    if (!live[k].ownFlower && !live[k].ownRelay && !SameTable(shown, i > 0 ? live[k].table : live[k].clockless) &&
        differing++ < 3) {
      ADD_FAILURE() << "record " << i << ", notification " << k << " (" << live[k].code << ")\nviewer:\n"
                    << shown << "live:\n"
                    << (i > 0 ? live[k].table : live[k].clockless);
    }
    ++k;
  }
  EXPECT_EQ(differing, 0) << "records after which the viewer showed another table";
  if (atEnd) atEnd(table);
  EXPECT_EQ(k, live.size()) << "every notification has its record";
  EXPECT_EQ(rig.Log().find("ReplayPlayer: "), std::string::npos) << rig.Log();
  const std::string log = rig.RunLog().substr(logFrom);
  EXPECT_EQ(log.find("mahjong record"), std::string::npos) << "no record was dropped\n" << log;
  EXPECT_EQ(log.find("MjGameBase: view"), std::string::npos) << log;
}

}  // namespace sessionreplay
