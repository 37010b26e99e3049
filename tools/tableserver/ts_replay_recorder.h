#pragma once
// The table server's replay recorder: it watches what the server sends to
// the player's seat and writes every round it sees, from the round start
// (211040) to the round result (211080), as a replay file of this game,
// recorded from the player's chair (the round start's chair), with the
// four dealt hands as the all-hands record 229700 that the viewer feeds
// right after the round start (the header's snapshot, kept at the end of
// the stream, where it is not played as a record of its own).
//
// The viewer shows every hand face up, so that every tile a seat draws must
// have its face in the file. The wire tells the player's seat only its own
// draws (the draw replies, recorded as drawn notifications 229160 of the
// own chair; the replies of its flowers and gangs give the faces of their
// replacements) and hides the other seats' ones; the recorder gives each
// hidden draw the face the round later shows for it: a tile the seat
// discards, melds or lays out as a flower that it was not dealt and did not
// draw face up was one of its hidden draws, and the hand the result lays
// open holds the rest.
//
// Files: FOLDER/round-NNNN.qzrep, NNNN counting the rounds recorded from 1.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tools/replaywriter/replay_writer.h"
#include "tools/tableserver/ts_bodies.h"
#include "tools/tableserver/ts_server.h"

namespace tsv {

class ReplayRecorder : public SentObserver {
 public:
  // The all-hands record: the four hands, 4 rows of 32 tile ids.
  static constexpr int32_t kAllHandsCode = 229700;
  // The own draw, answered with +4 the tile and +8 its wall index.
  static constexpr int32_t kDrawRequest = 229000;
  // A reply that did what was asked.
  static constexpr int32_t kDone = 10;
  // The table's room and number as the files name them.
  struct Table {
    int32_t roomId = 0;
    int32_t tableNo = 0;
    int32_t roomFlags = 0;
    int32_t roomOptions = 0;
    bool silverRoom = true;
  };

  ReplayRecorder(std::string folder, Table table);

  void OnSent(const SentRecord& record) override;
  void OnDealtHands(int32_t round, const Bytes& allHands) override;
  // A seated player as the files name them; replaces what the seat updates
  // the player's seat received said of that chair.
  void SetPlayer(const Player& p);

  // The files written so far, in order.
  std::vector<std::string> Files() const;
  // The records of a file (0 the first) made from the own seat's replies,
  // by their index among the file's records: every other record went to
  // the player's seat as a notification.
  std::vector<size_t> RecordsFromReplies(size_t file) const;
  // Until n files were written.
  bool WaitFiles(size_t n, int timeoutMs) const;
  // What could not be recorded as seen (a hidden draw no later record
  // shows, a file that could not be written).
  std::vector<std::string> Problems() const;

 private:
  using Clock = std::chrono::steady_clock;
  struct Round {
    Clock::time_point start;
    int32_t chair = 0;  // the player's
    Bytes allHands;     // the dealt hands (229700's body), empty until told
    std::vector<replaywriter::ReplayRecord> records;  // elapsed: ms since the round start
    std::vector<size_t> fromReplies;
    std::map<int32_t, int32_t> wallFaces;  // the own replacements' faces by wall index
  };
  struct File {
    std::string path;
    std::vector<size_t> fromReplies;
  };

  void Append(int32_t code, const Bytes& body);
  void LearnSeats(const Bytes& seatUpdate, size_t countAt, size_t entriesAt);
  void LearnPlayer(const Bytes& wirePlayer);
  // Writes the round's file (the lock held).
  void Finish(Round& round);
  void Problem(const std::string& what);

  std::string folder_;
  Table table_;
  mutable std::mutex lock_;
  mutable std::condition_variable written_;
  std::map<int32_t, Player> players_;  // by chair
  std::map<int32_t, Player> fixed_;    // set from outside, by chair
  std::optional<Round> round_;
  // Dealt hands told before their round start went out.
  Bytes earlyHands_;
  int rounds_ = 0;
  std::vector<File> files_;
  std::vector<std::string> problems_;
};

}  // namespace tsv
