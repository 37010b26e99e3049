#pragma once
// A live round and its replay compared through the real program: while a
// round is played in a rig, the table (tests/support/table_hash.h) after
// every notification the main window handled is kept with the program time
// it came at; the server's recorder writes the round's replay; the viewer
// (a rig of its own) is then fed that file record by record, its clock
// moved as far as the live one moved between the notifications, and after
// each record shows the table the live program showed after the same
// notification. Records the recorder made from the own seat's replies have
// no live notification and are fed without a comparison.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/tableserver/ts_replay_recorder.h"

class MjGame;
namespace apprig {
class AppRig;
}

namespace sessionreplay {

// What the live table showed after one notification, and when.
struct Seen {
  int32_t code = 0;
  uint64_t atMs = 0;
  std::string table;
  std::string clockless;  // the same without the clock's seconds
  // The notice of the own flower: the live table draws its replacement a
  // moment after the request's answer, and the notice may come first.
  bool ownFlower = false;
  // The echo of a relay the own seat sent: it comes back after whatever the
  // seat did since it sent it.
  bool ownRelay = false;
};

struct LiveRound {
  std::vector<Seen> seen;  // from the round start (211040) to its result (211080)
  std::vector<uint8_t> file;
  std::vector<size_t> fromReplies;
};

// The server's observer during a live round: it hands everything to the
// recorder and counts the notifications sent, so that a test can act only
// once the program has handled all of them (an own action taken before a
// notification already sent was handled would reach the table in another
// order than the notices do in the replay).
class CountingObserver : public tsv::SentObserver {
 public:
  explicit CountingObserver(tsv::SentObserver& next) : next_(next) {}
  void OnSent(const tsv::SentRecord& record) override;
  void OnDealtHands(int32_t round, const tsv::Bytes& allHands) override { next_.OnDealtHands(round, allHands); }
  // The notifications sent since the first round start (it counted), 0
  // before it.
  long NoticesSinceRoundStart() const { return notices_.load(); }

 private:
  tsv::SentObserver& next_;
  std::atomic<long> notices_{0};
  std::atomic<bool> started_{false};
};

// Keeps the table after every notification from the next round start on;
// with a counting observer (installed now), CaughtUp tells whether the
// program has handled every notification it was sent since.
void WatchLive(apprig::AppRig& rig, int32_t ownChair, LiveRound& round);
void WatchLive(apprig::AppRig& rig, int32_t ownChair, LiveRound& round, CountingObserver& observer);
bool CaughtUp(apprig::AppRig& rig);
// Stops watching and takes the recorder's first file (fatal failures when
// it is not written).
void TakeReplay(apprig::AppRig& rig, tsv::ReplayRecorder& recorder, LiveRound& round);
// The viewer fed the file shows the live table after every notification;
// atEnd looks at the viewer's table after the last record.
void ExpectReplayShowsLive(const LiveRound& round, int32_t ownChair,
                           const std::function<void(MjGame&)>& atEnd = {});

}  // namespace sessionreplay
