#include "tools/tableserver/ts_play.h"

#include <algorithm>
#include <chrono>

#include "tools/tableserver/ts_bodies.h"
#include "tools/tableserver/ts_bytes.h"
#include "tools/tableserver/ts_game_bodies.h"

namespace tsv {
namespace {

// The table's clock looks this often for what is due (of the game's clock).
constexpr int64_t kTickMs = 20;
// The enter request's user id, table and chair.
constexpr size_t kEnterUserAt = 0, kEnterTableAt = 16, kEnterChairAt = 20;
// The robots' user ids: this plus their chair, as the session's hall seats them.
constexpr int32_t kRobotUserBase = 1002;
// The robots' own names: the wind of their chair.
const char* const kRobotNames[4] = {"东风", "南风", "西风", "北风"};

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

PlayedTable::PlayedTable(TableConfig config)
    : table_(std::move(config)), tickMs_(std::max<int64_t>(table_.GameMs(kTickMs), 1)) {}

PlayedTable::~PlayedTable() { Stop(); }

void PlayedTable::Install(TableServer& server) {
  Attach(server);
  StartClock();
}

void PlayedTable::Attach(TableServer& server) {
  {
    std::lock_guard<std::mutex> g(lock_);
    // The cut link was another server's.
    if (server_ != &server) cutConnection_ = 0;
  }
  server_ = &server;
  server.SetAnswerLock(&lock_);
  server.SetResponder([this](const Request& r, Answer* out) { return Respond(r, out); });
}

void PlayedTable::StartClock() {
  {
    std::lock_guard<std::mutex> g(lock_);
    if (restored_) {
      table_.StoodStill(NowMs() - awaySince_);
      restored_ = false;
    }
  }
  if (clock_.joinable()) return;
  stopping_.store(false);
  clock_ = std::thread([this] { Run(); });
}

void PlayedTable::SetPlayerName(const std::string& gbk) {
  std::lock_guard<std::mutex> g(lock_);
  playerName_ = gbk;
}

void PlayedTable::CutAfter(long n, CutMark mark) {
  std::lock_guard<std::mutex> g(lock_);
  cutFrom_ = n;
  cutMark_ = std::move(mark);
}

long PlayedTable::NoticesSent() const {
  std::lock_guard<std::mutex> g(lock_);
  return sent_;
}

bool PlayedTable::Away() const {
  std::lock_guard<std::mutex> g(lock_);
  return away_;
}

void PlayedTable::SetStepWatch(StepWatch watch) {
  std::lock_guard<std::mutex> g(lock_);
  stepWatch_ = std::move(watch);
}

void PlayedTable::StandAsCut(const MjTable& table, long sent, int64_t atMs) {
  std::lock_guard<std::mutex> g(lock_);
  table_ = table;
  sent_ = sent;
  roundSent_ = true;
  cutFrom_ = 0;
  away_ = true;
  restored_ = false;
  awaySince_ = atMs;
  cutConnection_ = 0;
}

bool PlayedTable::CountSent(const std::vector<Notice>& notices, int64_t now) {
  bool cut = false, counted = false;
  for (const Notice& n : notices) {
    if (n.code == kNoteRoundStart) {
      sent_ = 0;
      roundSent_ = true;
    }
    if (!roundSent_) continue;
    ++sent_;
    counted = true;
    if (cutFrom_ > 0 && sent_ >= cutFrom_ && (!cutMark_ || cutMark_(n))) cut = true;
  }
  if (counted && stepWatch_) stepWatch_(sent_, table_, now);
  if (!cut) return false;
  cutFrom_ = 0;
  away_ = true;
  cutConnection_ = seatConnection_;
  awaySince_ = now;
  return true;
}

Bytes PlayedTable::Seats(int32_t table) const {
  std::vector<Player> seats;
  for (int32_t chair = 0; chair < 4; ++chair) {
    Player p;
    p.chair = chair;
    p.table = table;
    p.silver = table_.Silver(chair);
    if (chair == table_.PlayerChair()) {
      p.userId = table_.PlayerUserId();
      p.nickname = playerName_.empty() ? "player" + std::to_string(p.userId) : playerName_;
    } else {
      p.userId = kRobotUserBase + chair;
      p.nickname = kRobotNames[chair];
    }
    seats.push_back(p);
  }
  return SeatUpdateBody(seats);
}

void PlayedTable::Stop() {
  stopping_.store(true);
  if (clock_.joinable()) clock_.join();
  std::lock_guard<std::mutex> g(lock_);
  EndCutLink();
  if (server_) {
    server_->SetResponder(nullptr);
    server_->SetAnswerLock(nullptr);
    server_ = nullptr;
  }
}

bool PlayedTable::Respond(const Request& r, Answer* out) {
  // lock_ is held by the server around this answer and its writing.
  const int64_t now = NowMs();
  if (r.id == kReqEnterTable) {
    if (r.body.size() < kEnterChairAt + 4) return false;
    const int32_t chair = static_cast<int32_t>(WordAt(r.body, kEnterChairAt));
    if (chair < 0 || chair > 3) return false;
    seatConnection_ = r.connection;
    if (table_.InRound() && chair == table_.PlayerChair()) {
      // The player comes back to the running round: its table record, as
      // the table stood when the player was cut off.
      out->code = kEnterReturned;
      out->body = TableRecordBody(table_.RestoreRecord(away_ ? awaySince_ : now));
      if (away_) {
        away_ = false;
        restored_ = true;
      }
      return true;
    }
    if (!table_.InRound()) {
      table_.SeatPlayer(chair, static_cast<int32_t>(WordAt(r.body, kEnterUserAt)));
      table_.PlayerEntered(now);
    }
    out->code = kEnterSeated;
    out->body = Seats(static_cast<int32_t>(WordAt(r.body, kEnterTableAt)));
    out->pushes = table_.RobotsReady();
    CountSent(out->pushes, now);
    return true;
  }
  if (away_ && r.connection == cutConnection_) {
    // What the cut link still carried: the table hears none of it.
    out->fault = Fault::kNoReply;
    return true;
  }
  TableOutput more;
  if (!table_.OnRequest(r, now, out, &more)) return false;
  if (!more.dealtHands.empty() && server_) server_->ObserveDealtHands(more.dealtRound, more.dealtHands);
  for (Notice& n : more.notices) out->pushes.push_back(std::move(n));
  // The link ends once this answer is written (the server writes it under
  // lock_, which the clock takes before it ends the link).
  if (CountSent(out->pushes, now)) endDue_ = true;
  changed_.notify_all();
  return true;
}

void PlayedTable::Deliver(const TableOutput& out, int64_t now) {
  if (!server_) return;
  if (!out.dealtHands.empty()) server_->ObserveDealtHands(out.dealtRound, out.dealtHands);
  for (const Notice& n : out.notices) server_->Push(n);
  if (CountSent(out.notices, now)) endDue_ = true;
  EndCutLink();
}

void PlayedTable::EndCutLink() {
  if (!endDue_ || !server_) return;
  server_->EndSending(cutConnection_);
  endDue_ = false;
}

void PlayedTable::Run() {
  while (!stopping_.load()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(tickMs_));
    std::lock_guard<std::mutex> g(lock_);
    EndCutLink();
    // A table whose player is away (or back, but not yet told to go on)
    // stands still.
    if (away_ || restored_) continue;
    const int64_t now = NowMs();
    TableOutput out;
    table_.Tick(now, &out);
    Deliver(out, now);
    if (!out.notices.empty()) changed_.notify_all();
  }
}

int32_t PlayedTable::Rounds() const {
  std::lock_guard<std::mutex> g(lock_);
  return table_.Rounds();
}

int32_t PlayedTable::Turns() const {
  std::lock_guard<std::mutex> g(lock_);
  return table_.Turns();
}

int32_t PlayedTable::Refused() const {
  std::lock_guard<std::mutex> g(lock_);
  return table_.Refused();
}

std::vector<std::string> PlayedTable::TakeRefusals() {
  std::lock_guard<std::mutex> g(lock_);
  return table_.TakeRefusals();
}

bool PlayedTable::WaitRounds(int32_t n, int timeoutMs) const {
  std::unique_lock<std::mutex> g(lock_);
  return changed_.wait_for(g, std::chrono::milliseconds(timeoutMs), [&] { return table_.Rounds() >= n; });
}

std::string PlayedTable::Summary() const {
  std::lock_guard<std::mutex> g(lock_);
  return "tableserver: " + std::to_string(table_.Rounds()) + " rounds, " + std::to_string(table_.Turns()) +
         " turns, " + std::to_string(table_.Refused()) + " refused";
}

void PlayedTable::WithTable(const std::function<void(const MjTable&)>& f) const {
  std::lock_guard<std::mutex> g(lock_);
  f(table_);
}

}  // namespace tsv
