#include "tools/tableserver/ts_replay_recorder.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <cstring>

#include "tools/tableserver/ts_game_bodies.h"

namespace tsv {
namespace {

// The mahjong notifications whose tiles the recorder follows.
// The enter request, answered with the seats; a player sits down (the
// wire player).
constexpr int32_t kEnterRequest = 200110;
constexpr int32_t kSitDownNotice = 211011;
constexpr int32_t kDiscardNotice = 222170;
constexpr int32_t kDrawnNotice = 229160;
constexpr int32_t kPengNotice = 229185;
constexpr int32_t kChiNotice = 229190;
constexpr int32_t kGangNotice = 229195;
constexpr int32_t kConcealedGangNotice = 229197;
constexpr int32_t kAddedGangNotice = 229199;
constexpr int32_t kFlowerNotice = 229210;
// The requests whose replies draw a tile for the player's seat: the draw,
// the flower and the three gangs (+4 the tile, +8 its wall index).
constexpr int32_t kFlowerRequest = 229060;
constexpr int32_t kGangExposedRequest = 229045;
constexpr int32_t kGangConcealedRequest = 229047;
constexpr int32_t kGangAddedRequest = 229049;
constexpr size_t kDrawReplyTile = 4, kDrawReplyWall = 8;
// The enter replies that carry the seats: +8 the count, +60 the entries.
constexpr int32_t kEnteredSeated = 210200;
constexpr int32_t kEnteredRunning = 210210;
constexpr size_t kSeatCountAt = 8, kSeatEntriesAt = 60;
// The round start: +200 the chair whose hand it holds.
constexpr size_t kStartChairAt = 200;
// The round result: +688 each chair's tile count, +704 the hands (32 words each).
constexpr size_t kResultCountsAt = 688, kResultHandsAt = 704;
// The all-hands record: four rows of 32 tile ids.
constexpr size_t kHandRowWords = 32;
constexpr size_t kAllHandsBytes = 4 * kHandRowWords * 4;
constexpr int32_t kChairs = 4;
// Tile ids of the 144-tile set; anything else is a hidden tile.
constexpr int32_t kTileIds = 144;
// The first record past this many tells the recorder the round is no real
// one (a round result never came): the round is dropped.
constexpr size_t kMaxRecords = 20000;

bool IsFace(int32_t id) { return id >= 0 && id < kTileIds; }

int32_t Word(const Bytes& b, size_t at) { return at + 4 <= b.size() ? static_cast<int32_t>(WordAt(b, at)) : -1; }

// Where a record's tile words lie: the chair, the tiles taken from the
// chair's hand, the tile drawn and its wall index (0: none).
struct TileWords {
  size_t chair = 0;
  std::vector<size_t> taken;
  size_t drawn = 0, wall = 0;
};

std::optional<TileWords> WordsOf(int32_t code) {
  switch (code) {
    case kDiscardNotice: return TileWords{4, {84}, 0, 0};
    case kDrawnNotice: return TileWords{0, {}, 4, 8};
    case kPengNotice:
    case kChiNotice: return TileWords{12, {24, 28}, 0, 0};
    case kGangNotice: return TileWords{12, {24, 28, 32}, 40, 44};
    case kConcealedGangNotice: return TileWords{12, {20, 24, 28, 32}, 40, 44};
    case kAddedGangNotice: return TileWords{12, {20}, 40, 44};
    case kFlowerNotice: return TileWords{12, {16}, 20, 24};
    default: return std::nullopt;
  }
}

}  // namespace

ReplayRecorder::ReplayRecorder(std::string folder, Table table) : folder_(std::move(folder)), table_(table) {}

void ReplayRecorder::SetPlayer(const Player& p) {
  std::lock_guard<std::mutex> g(lock_);
  fixed_[p.chair] = p;
  players_[p.chair] = p;
}

void ReplayRecorder::LearnPlayer(const Bytes& wire) {
  if (wire.size() < kWirePlayerBytes) return;
  Player p;
  p.userId = Word(wire, 0);
  p.flags = static_cast<uint32_t>(Word(wire, 4));
  p.state = Word(wire, 8);
  p.table = Word(wire, 12);
  p.chair = Word(wire, 16);
  p.characterId = Word(wire, 32);
  p.nickname = std::string(wire.data() + 36, strnlen(wire.data() + 36, 32));
  p.remark = std::string(wire.data() + 68, strnlen(wire.data() + 68, 16));
  p.silver = Word(wire, 84);
  p.levelId = Word(wire, 88);
  p.points = Word(wire, 92);
  if (p.chair < 0 || p.chair >= kChairs || fixed_.count(p.chair)) return;
  players_[p.chair] = p;
}

void ReplayRecorder::LearnSeats(const Bytes& body, size_t countAt, size_t entriesAt) {
  const int32_t count = Word(body, countAt);
  for (int32_t i = 0; i < count && i < static_cast<int32_t>(kMaxSeats); ++i) {
    const size_t at = entriesAt + static_cast<size_t>(i) * kTableEntryBytes;
    if (at + kWirePlayerBytes > body.size()) return;
    LearnPlayer(body.substr(at, kWirePlayerBytes));
  }
}

void ReplayRecorder::OnSent(const SentRecord& r) {
  std::lock_guard<std::mutex> g(lock_);
  if (r.reply) {
    if (r.requestId == kEnterRequest && (r.code == kEnteredSeated || r.code == kEnteredRunning))
      LearnSeats(r.body, kSeatCountAt, kSeatEntriesAt);
    if (!round_ || r.code != kDone) return;
    const int32_t tile = Word(r.body, kDrawReplyTile);
    const int32_t wall = Word(r.body, kDrawReplyWall);
    if (!IsFace(tile)) return;
    if (r.requestId == kDrawRequest) {
      // The own draw comes as a reply: recorded as the drawn notification
      // of the own chair, which the viewer lays as it lays another seat's.
      round_->fromReplies.push_back(round_->records.size());
      Append(kDrawnNotice, BodyWriter().Int(round_->chair).Int(tile).Int(wall).Get());
    } else if (r.requestId == kFlowerRequest || r.requestId == kGangExposedRequest || r.requestId == kGangConcealedRequest ||
               r.requestId == kGangAddedRequest) {
      // The replacement of the own flower or gang: its notice lays it, with
      // this face.
      round_->wallFaces[wall] = tile;
    }
    return;
  }
  if (r.code == kSitDownNotice) LearnPlayer(r.body);
  if (r.code == kNoteRoundStart) {
    if (round_) Problem("round " + std::to_string(rounds_ + 1) + " started again before its result; dropped");
    round_.emplace();
    round_->start = Clock::now();
    round_->chair = Word(r.body, kStartChairAt);
    round_->allHands = std::move(earlyHands_);
    earlyHands_.clear();
  }
  if (!round_) return;
  Append(r.code, r.body);
  if (r.code == kNoteRoundResult) {
    Finish(*round_);
    round_.reset();
  } else if (round_->records.size() > kMaxRecords) {
    Problem("a round of more than " + std::to_string(kMaxRecords) + " records; dropped");
    round_.reset();
  }
}

void ReplayRecorder::OnDealtHands(int32_t, const Bytes& allHands) {
  std::lock_guard<std::mutex> g(lock_);
  if (round_ && round_->allHands.empty())
    round_->allHands = allHands;
  else
    earlyHands_ = allHands;
}

void ReplayRecorder::Append(int32_t code, const Bytes& body) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - round_->start).count();
  round_->records.push_back({static_cast<int32_t>(std::min<int64_t>(ms, INT32_MAX)), code, body, false});
}

namespace {

// Gives every hidden draw of the round a face: the face its wall index
// showed elsewhere, else a tile its chair later gives up that the chair
// was not known to hold (the latest hidden draw before it), else one of
// the tiles the result lays open that no record accounts for, else a tile
// no record of the round names.
std::vector<std::string> ShowHiddenDraws(std::vector<replaywriter::ReplayRecord>& records, const Bytes& allHands,
                                         std::map<int32_t, int32_t> wallFaces, int32_t ownChair) {
  std::vector<std::string> problems;
  std::set<int32_t> known[kChairs];  // the faces each chair is known to hold
  std::set<int32_t> accounted;       // every face the round names
  for (int32_t c = 0; c < kChairs; ++c)
    for (size_t i = 0; i < kHandRowWords; ++i) {
      const int32_t id = Word(allHands, (static_cast<size_t>(c) * kHandRowWords + i) * 4);
      if (IsFace(id)) {
        known[c].insert(id);
        accounted.insert(id);
      }
    }
  for (const replaywriter::ReplayRecord& rec : records) {
    auto w = WordsOf(rec.code);
    if (!w) continue;
    const Bytes& b = rec.body;
    for (size_t at : w->taken) accounted.insert(Word(b, at));
    if (w->drawn && IsFace(Word(b, w->drawn))) {
      wallFaces[Word(b, w->wall)] = Word(b, w->drawn);
      accounted.insert(Word(b, w->drawn));
    }
  }
  // The hidden draws not yet given a face, by chair: the record and the word.
  std::vector<std::pair<Bytes*, size_t>> hidden[kChairs];
  for (replaywriter::ReplayRecord& rec : records) {
    auto w = WordsOf(rec.code);
    if (!w) continue;
    Bytes& b = rec.body;
    const int32_t chair = Word(b, w->chair);
    if (chair < 0 || chair >= kChairs) continue;
    for (size_t at : w->taken) {
      const int32_t id = Word(b, at);
      if (!IsFace(id)) continue;
      if (known[chair].erase(id)) continue;
      if (hidden[chair].empty()) {
        // A meld's tiles may be the claimed tile itself or a tile laid
        // before: nothing to give.
        continue;
      }
      auto [body, word] = hidden[chair].back();
      hidden[chair].pop_back();
      SetWordAt(*body, word, static_cast<uint32_t>(id));
    }
    if (!w->drawn) continue;
    int32_t id = Word(b, w->drawn);
    if (!IsFace(id)) {
      auto face = wallFaces.find(Word(b, w->wall));
      if (face != wallFaces.end()) {
        id = face->second;
        SetWordAt(b, w->drawn, static_cast<uint32_t>(id));
        // A second notice of a draw already laid face up.
        if (known[chair].count(id)) continue;
      }
    }
    if (IsFace(id))
      known[chair].insert(id);
    else if (id != -1)
      hidden[chair].push_back({&b, w->drawn});
  }
  // The hands the result lays open hold the faces of the draws kept.
  const Bytes* result = nullptr;
  for (const replaywriter::ReplayRecord& rec : records)
    if (rec.code == kNoteRoundResult) result = &rec.body;
  std::vector<int32_t> unnamed;
  for (int32_t id = 0; id < kTileIds; ++id)
    if (!accounted.count(id)) unnamed.push_back(id);
  for (int32_t c = 0; c < kChairs; ++c) {
    if (hidden[c].empty()) continue;
    std::vector<int32_t> kept;
    if (result) {
      const int32_t n = std::clamp(Word(*result, kResultCountsAt + 4 * static_cast<size_t>(c)), 0, 32);
      for (int32_t i = 0; i < n; ++i) {
        const int32_t id = Word(*result, kResultHandsAt + 128 * static_cast<size_t>(c) + 4 * static_cast<size_t>(i));
        if (IsFace(id) && !accounted.count(id)) kept.push_back(id);
      }
    }
    for (auto [body, word] : hidden[c]) {
      int32_t id = -1;
      if (!kept.empty()) {
        id = kept.back();
        kept.pop_back();
      } else if (!unnamed.empty()) {
        id = unnamed.back();
        unnamed.pop_back();
        if (c == ownChair) problems.push_back("a draw of the own chair " + std::to_string(c) + " shows no face");
      }
      accounted.insert(id);
      std::erase(unnamed, id);
      if (id >= 0) SetWordAt(*body, word, static_cast<uint32_t>(id));
    }
  }
  return problems;
}

}  // namespace

void ReplayRecorder::Finish(Round& round) {
  ++rounds_;
  if (round.allHands.size() < kAllHandsBytes) {
    Problem("round " + std::to_string(rounds_) + ": no dealt hands; the file has no all-hands snapshot");
  }
  for (const std::string& p : ShowHiddenDraws(round.records, round.allHands, round.wallFaces, round.chair))
    Problem("round " + std::to_string(rounds_) + ": " + p);

  replaywriter::ReplayContent c;
  c.header = replaywriter::GameHeader();
  c.header.chair = round.chair;
  if (auto it = players_.find(round.chair); it != players_.end()) c.header.userId = it->second.userId;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  c.header.startDate = (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
  c.header.startTime = local.tm_hour * 10000 + local.tm_min * 100 + local.tm_sec;
  c.saveDate = c.header.startDate;
  c.saveTime = c.header.startTime;
  c.table.roomId = table_.roomId;
  c.table.tableNo = table_.tableNo;
  c.table.roomFlags = table_.roomFlags;
  c.table.roomOptions = table_.roomOptions;
  c.table.silverRoom = table_.silverRoom ? 1 : 0;
  c.seats = kChairs;
  for (const auto& [chair, p] : players_) c.players.push_back(p);
  c.records = std::move(round.records);
  if (round.allHands.size() >= kAllHandsBytes) {
    // The snapshot the viewer feeds after the round start, at the end of
    // the stream: past the header's record count, it is never played by
    // itself.
    c.records.push_back({0, kAllHandsCode, round.allHands.substr(0, kAllHandsBytes), true});
  }
  std::optional<std::vector<uint8_t>> file = replaywriter::WriteReplay(c);
  char name[32];
  std::snprintf(name, sizeof name, "round-%04d.qzrep", rounds_);
  const std::string path = folder_ + "/" + name;
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (file) out.write(reinterpret_cast<const char*>(file->data()), static_cast<std::streamsize>(file->size()));
  if (!file || !out) {
    Problem("cannot write " + path);
    return;
  }
  out.close();
  files_.push_back({path, round.fromReplies});
  written_.notify_all();
}

void ReplayRecorder::Problem(const std::string& what) { problems_.push_back(what); }

std::vector<std::string> ReplayRecorder::Files() const {
  std::lock_guard<std::mutex> g(lock_);
  std::vector<std::string> out;
  for (const File& f : files_) out.push_back(f.path);
  return out;
}

std::vector<size_t> ReplayRecorder::RecordsFromReplies(size_t file) const {
  std::lock_guard<std::mutex> g(lock_);
  return file < files_.size() ? files_[file].fromReplies : std::vector<size_t>{};
}

bool ReplayRecorder::WaitFiles(size_t n, int timeoutMs) const {
  std::unique_lock<std::mutex> g(lock_);
  return written_.wait_for(g, std::chrono::milliseconds(timeoutMs), [&] { return files_.size() >= n; });
}

std::vector<std::string> ReplayRecorder::Problems() const {
  std::lock_guard<std::mutex> g(lock_);
  return problems_;
}

}  // namespace tsv
