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
  void StartClock();
  // Stops the clock and leaves the server's requests to its other answers;
  // the table keeps its state (Install again goes on with it).
  void Stop();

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
  void Deliver(const TableOutput& out);

  mutable std::mutex lock_;
  mutable std::condition_variable changed_;
  MjTable table_;
  TableServer* server_ = nullptr;
  std::atomic<bool> stopping_{false};
  std::thread clock_;
};

}  // namespace tsv
