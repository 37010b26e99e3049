#include "tools/tableserver/ts_play.h"

#include <chrono>

#include "tools/tableserver/ts_bodies.h"
#include "tools/tableserver/ts_bytes.h"

namespace tsv {
namespace {

// The table's clock looks this often for what is due.
constexpr int kTickMs = 20;
// The enter request's user id and chair.
constexpr size_t kEnterUserAt = 0, kEnterChairAt = 20;

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

PlayedTable::PlayedTable(TableConfig config) : table_(std::move(config)) {}

PlayedTable::~PlayedTable() { Stop(); }

void PlayedTable::Install(TableServer& server) {
  Attach(server);
  StartClock();
}

void PlayedTable::Attach(TableServer& server) {
  server_ = &server;
  server.SetAnswerLock(&lock_);
  server.SetResponder([this](const Request& r, Answer* out) { return Respond(r, out); });
}

void PlayedTable::StartClock() {
  if (clock_.joinable()) return;
  stopping_.store(false);
  clock_ = std::thread([this] { Run(); });
}

void PlayedTable::Stop() {
  stopping_.store(true);
  if (clock_.joinable()) clock_.join();
  if (server_) {
    server_->SetResponder(nullptr);
    server_->SetAnswerLock(nullptr);
    server_ = nullptr;
  }
}

bool PlayedTable::Respond(const Request& r, Answer* out) {
  // lock_ is held by the server around this answer and its writing.
  if (r.id == kReqEnterTable) {
    if (r.body.size() < kEnterChairAt + 4) return false;
    const int32_t chair = static_cast<int32_t>(WordAt(r.body, kEnterChairAt));
    if (chair < 0 || chair > 3) return false;
    if (table_.InRound() && chair == table_.PlayerChair()) {
      // The player comes back to the running round: its table record.
      out->code = kEnterReturned;
      out->body = TableRecordBody(table_.RestoreRecord(NowMs()));
      return true;
    }
    if (!table_.InRound()) {
      table_.SeatPlayer(chair, static_cast<int32_t>(WordAt(r.body, kEnterUserAt)));
      table_.PlayerEntered(NowMs());
    }
    out->code = kEnterSeated;
    out->body = SeatUpdateBody({});
    out->pushes = table_.RobotsReady();
    return true;
  }
  TableOutput more;
  if (!table_.OnRequest(r, NowMs(), out, &more)) return false;
  if (!more.dealtHands.empty() && server_) server_->ObserveDealtHands(more.dealtRound, more.dealtHands);
  for (Notice& n : more.notices) out->pushes.push_back(std::move(n));
  changed_.notify_all();
  return true;
}

void PlayedTable::Deliver(const TableOutput& out) {
  if (!server_) return;
  if (!out.dealtHands.empty()) server_->ObserveDealtHands(out.dealtRound, out.dealtHands);
  for (const Notice& n : out.notices) server_->Push(n);
}

void PlayedTable::Run() {
  while (!stopping_.load()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(kTickMs));
    std::lock_guard<std::mutex> g(lock_);
    TableOutput out;
    table_.Tick(NowMs(), &out);
    Deliver(out);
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
