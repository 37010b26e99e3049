#pragma once
// The played table on a table server: the player's enter request seats the
// player (the robots are ready at once), its requests go to the table, and
// a thread of its own runs the table's clock (the robots' acts and the
// player's time-outs) and pushes what they tell. Everything the table says
// goes out under one lock, in the order the table said it.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/tableserver/ts_mj_table.h"
#include "tools/tableserver/ts_server.h"

namespace tsv {

// The enter request and the enter reply that seats the player.
constexpr int32_t kReqEnterTable = 200110;
constexpr int32_t kEnterSeated = 210200;

class PlayedTable {
 public:
  explicit PlayedTable(TableConfig config);
  ~PlayedTable();
  PlayedTable(const PlayedTable&) = delete;
  PlayedTable& operator=(const PlayedTable&) = delete;

  // Answers the enter, ready and play requests of the server's clients
  // and starts the table's clock.
  void Install(TableServer& server);
  // The answers alone: the table stands still until StartClock.
  void Attach(TableServer& server);
  // Starts the clock; a table that stood still for a cut player goes on
  // from where it stood.
  void StartClock();
  // Stops the clock and leaves the server's requests to its other answers;
  // the table keeps its state (Install again goes on with it).
  void Stop();

  // The seats the enter reply names, and so the replays: the robots by
  // their own names (the wind of their chair) and user ids (1002 + chair),
  // as the session's test hall seats them; the player by the user id of
  // its enter request and the name given here (GBK; empty: the test
  // hall's own, "player" and the user id).
  void SetPlayerName(const std::string& gbk);

  // Cuts the player off at a message boundary of the round: once the
  // notifications of the round sent to the player's seat (the round start
  // is the first) reach n, the link is closed after the table's step that
  // sent the n-th (the notices of one step, such as a robot's claim
  // announced and granted at once, go out together: the table never stands
  // between them). From then on the seat is away: the table stands still,
  // sends nothing and takes no request until the player enters again and
  // is restored; StartClock then lets it go on. With a mark, the cut comes
  // after the first notification from the n-th on that the mark takes.
  using CutMark = std::function<bool(const Notice&)>;
  void CutAfter(long n, CutMark mark = {});
  // The notifications of the round sent to the player's seat so far, and
  // whether it is away (cut off and not yet back).
  long NoticesSent() const;
  bool Away() const;

  // Called under the table's lock after each step of the table that sent
  // notifications of the round to the player's seat: their count so far
  // (the step's last), the table as it stands and the step's time.
  using StepWatch = std::function<void(long sent, const MjTable& table, int64_t atMs)>;
  void SetStepWatch(StepWatch watch);
  // The table stands as a step left it at atMs (a copy a StepWatch took),
  // its player cut off right then: the player's enter is answered with the
  // table record as it stood, and StartClock goes on from there. Before
  // Install or Attach.
  void StandAsCut(const MjTable& table, long sent, int64_t atMs);

  int32_t Rounds() const;
  int32_t Turns() const;
  int32_t Refused() const;
  // The reasons of the refusals since the last call.
  std::vector<std::string> TakeRefusals();
  // Until the table has played n rounds (false after the time).
  bool WaitRounds(int32_t n, int timeoutMs) const;
  // "tableserver: R rounds, T turns, X refused"
  std::string Summary() const;
  // Runs f on the table under its lock (tests look at the table).
  void WithTable(const std::function<void(const MjTable&)>& f) const;

 private:
  bool Respond(const Request& r, Answer* out);
  void Run();
  void Deliver(const TableOutput& out, int64_t now);
  // Counts notices going to the player's seat; true when the cut is due
  // after them (the seat is then away).
  bool CountSent(const std::vector<Notice>& notices, int64_t now);
  Bytes Seats(int32_t table) const;
  // Ends the cut link's sending once the cut is due (lock_ held).
  void EndCutLink();

  mutable std::mutex lock_;
  mutable std::condition_variable changed_;
  MjTable table_;
  int64_t tickMs_;  // how often the table's clock looks for what is due
  TableServer* server_ = nullptr;
  std::atomic<bool> stopping_{false};
  std::thread clock_;
  std::string playerName_;
  long sent_ = 0;             // notifications of the round sent to the seat
  bool roundSent_ = false;    // a round start went to the seat
  long cutFrom_ = 0;          // the cut's first boundary (0: no cut asked)
  CutMark cutMark_;
  StepWatch stepWatch_;
  bool away_ = false;         // the seat was cut off and has not come back
  bool restored_ = false;     // came back; the table goes on at StartClock
  int64_t awaySince_ = 0;
  int seatConnection_ = 0;    // the connection of the player's last enter
  int cutConnection_ = 0;     // the link that was cut
  bool endDue_ = false;       // the cut link is still to be ended
};

}  // namespace tsv
