/*
 * Lets a replay player change a real seat table without a running game, and builds the files it
 * loads. A record fed by the player goes through the sink, which notes it and passes it to the
 * base sink; that calls the application fake, whose seats live in the table records. The host owns
 * both and also writes down the calls that would open boards or restore the table. The builders
 * work the other way, packing records and seats into the bytes of a replay file.
 */
#pragma once
// A replay host over real seat records and the platform's notification
// sink, with recording views; and the bodies of a few seat notifications.
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "frame/replay_file.h"
#include "frame/replay_player.h"
#include "frame/table_records.h"
#include "net/server_notify_sink.h"
#include "platform/byte_reader.h"
#include "platform/clock.h"
#include "tests/support/recording_app.h"

namespace replaytest {

// The application fake with its seats kept in real table records.
class SeatApp : public testsupport::RecordingApp {
 public:
  // Starts as user 1001 in chair 0, the same identity that GameFile writes into its header.
  SeatApp() {
    chairNo = 0;
    userId = 1001;
  }
  // This and the lookups below go to the same records that notifications change, so a later
  // notification sees the effect of an earlier one.
  const PLAYER_RECORD* FindUserRecord(int32_t id) const override { return records.FindUserRecord(id); }
  PLAYER_RECORD* FindUserRecordMutable(int32_t id) override { return records.FindMutable(id); }
  PLAYER_RECORD* SeatRecord(int chair) override { return records.MutableSeat(chair); }
  bool IsSeatOccupied(int chair) const override { return records.IsSeatOccupied(chair); }
  std::string GetSeatDisplayName(int chair) const override { return records.GetSeatDisplayName(chair); }
  int GetUserChair(int32_t id) const override { return records.GetUserChair(id); }
  void PlayerRecordFromWire(PLAYER_RECORD& r, const WirePlayerForm& wire) const override {
    records.PlayerRecordFromWire(r, wire);
  }
  // Notes the call and also applies it, so a silver change shows both in the call list and in the
  // seat bytes.
  void SetPlayerSilver(const table_layout::SilverChange& silver) override {
    Note("SetPlayerSilver");
    records.SetPlayerSilver(silver);
  }
  TableRecords records;
};

// The sink, noting each code it is handed with the clock's time.
class TimedSink : public ServerNotifySink {
 public:
  explicit TimedSink(AppServices* app) : ServerNotifySink(app) {}
  int Dispatch(int32_t code, const uint8_t* body, size_t length) override {
    // Noted before the base class handles it, so a code is kept whatever the base does with it,
    // and the order is the order of arrival.
    fed.push_back({code, static_cast<uint32_t>(plat::TickCount())});
    return ServerNotifySink::Dispatch(code, body, length);
  }
  std::vector<std::pair<int32_t, uint32_t>> fed;
  std::vector<int32_t> Codes() const {
    std::vector<int32_t> out;
    for (const auto& f : fed) out.push_back(f.first);
    return out;
  }
};

// Answers the player's questions from plain members that a test may change before loading or
// saving, such as the game code, the version or the wall clock.
class SeatHost : public testsupport::RecordingReplayHost {
 public:
  std::string GetGameCode() const override { return gameCode; }
  std::string GetGameName() const override { return gameName; }
  int32_t GetGameId() const override { return 44; }
  int GetVersionMajor() const override { return major; }
  int GetVersionMinor() const override { return minor; }
  int32_t GetUserId() const override { return app.userId; }
  int32_t GetChairNo() const override { return app.chairNo; }
  // The identity is kept twice, in the application fake and in the table records, and both must
  // change together. 33 is the table number used throughout these helpers.
  void SetOwnSeat(int32_t userId, int32_t chair) override {
    app.userId = userId;
    app.chairNo = chair;
    app.records.SetOwnIdentity(userId, chair, 33, 0);
  }
  void EnterViewerMode() override { viewer = 1; }
  void ShowConfirmBoard(const std::string& text, int seconds) override {
    boards.push_back(text + "|" + std::to_string(seconds));
  }
  ServerNotifySink* GetNotifySink() override { return &sink; }
  // Has to run before PlayerFromReplay, which copies the application's table number into each seat
  // it fills.
  void SetRoomFromReplay(const replay::GameTableBlock& b) override {
    app.roomId = b.roomId;
    app.tableNo = b.tableNo;
    app.playerCount = b.playerCount;
    app.records.MutableTable().SetPlayerCount(b.playerCount);
  }
  void PlayerFromReplay(int seat, const replay::GamePlayerBlock& b) override {
    if (PLAYER_RECORD* r = app.records.MutableSeat(seat)) {
      replay::RecordFromPlayerBlock(b, *r);
      r->tableNumber = app.tableNo;
    }
  }
  // Marks the moment the table returns to its start. The same text goes into both call lists
  // because CallsSinceRestore cuts each of them at it.
  void SendMainGameEvent3() override {
    app.Note("Event:table:80000003");
    app.root.Note("Event:table:80000003");
  }
  replay::GameTableBlock GetReplayTableBlock() const override {
    replay::GameTableBlock b;
    b.roomId = 22;
    b.tableNo = 33;
    return b;
  }
  int GetChairCount() const override { return 4; }
  const PLAYER_RECORD* GetSeatRecord(int chair) const override { return &app.records.Seat(chair); }
  void ApplyMatchTableFromReplay(const replay::MatchTableBlock& b) override {
    app.Note("ApplyMatchTable:" + std::to_string(b.matchId) + "/" + std::to_string(b.playerCount));
  }
  void MatchPlayerFromReplay(int index, const replay::MatchPlayerBlock& b, int32_t tableNo) override {
    app.Note("MatchPlayer:" + std::to_string(index) + ":" + std::to_string(b.userId) + "@" + std::to_string(tableNo));
  }
  void ShowEliminationRound() override { app.Note("ShowEliminationRound"); }
  std::string GetMatchTitle() const override { return matchTitle; }
  int32_t GetMatchId() const override { return 4242; }
  std::string GetHallRoot() const override { return hallRoot; }
  std::string GetUserDisplayName() const override { return "Alice"; }
  int64_t GetWallClockSeconds() const override { return wallClock; }

  // The seat records, whole, for comparing two table states.
  std::vector<uint8_t> SeatBytes() const {
    std::vector<uint8_t> out;
    for (int i = 0; i < TableRecords::kSeats; ++i) {
      const auto* p = reinterpret_cast<const uint8_t*>(&app.records.Seat(i));
      out.insert(out.end(), p, p + sizeof(PLAYER_RECORD));
    }
    return out;
  }
  // What the application and the root view heard since the table last
  // returned to its start.
  std::vector<std::string> CallsSinceRestore() const {
    // Keeps the list from the last marker on, marker included: {A, marker, B, marker, C} gives
    // {marker, C}. With no marker, from stays 0 and the whole list is returned.
    auto suffix = [](const std::vector<std::string>& calls) {
      size_t from = 0;
      for (size_t i = 0; i < calls.size(); ++i)
        if (calls[i] == "Event:table:80000003") from = i;
      return std::vector<std::string>(calls.begin() + static_cast<std::ptrdiff_t>(from), calls.end());
    };
    std::vector<std::string> out = suffix(app.calls);
    for (const std::string& c : suffix(app.root.calls)) out.push_back("root " + c);
    return out;
  }

  SeatApp app;
  // Declared after app because it is built with its address.
  TimedSink sink{&app};
  std::string gameCode = "PVMJ";
  std::string gameName = "Pelvanu";
  std::string matchTitle = "Cup";
  std::string hallRoot;
  int major = 1, minor = 1;
  int viewer = 0;
  int64_t wallClock = 1798360507;
  std::vector<std::string> boards;
};

inline PLAYER_RECORD Player(int32_t userId, int32_t chair, const char* name, int32_t silver) {
  PLAYER_RECORD r{};
  r.userId = userId;
  r.chair = chair;
  r.tableNumber = 33;
  r.silver = silver;
  plat::SetFieldText(r.nickname, sizeof(r.nickname), name);
  return r;
}

// 211011: the 120-byte wire form of the seated player.
inline std::vector<uint8_t> SitBody(const PLAYER_RECORD& r) {
  std::vector<uint8_t> b(kWirePlayerSize);
  PlayerRecordToWireBytes(b.data(), r);
  return b;
}
// 211010: {user, chair, table at 28, agreed at 32}.
inline std::vector<uint8_t> LeaveBody(int32_t userId, int32_t chair, int32_t table) {
  // 4 + 4 + 20 bytes put the table at offset 28 and the last word at 32, 36 bytes in all.
  plat::ByteWriter w;
  w.I32(userId);
  w.I32(chair);
  w.Zeros(20);
  w.I32(table);
  w.I32(0);
  return w.Take();
}
// 211600: +4 chair, +8 guard word, +16 the new silver.
inline std::vector<uint8_t> SilverBody(int32_t chair, int32_t silver) {
  // Five 4-byte words, so the chair falls at offset 4, the 1 at offset 8 and the silver at 16.
  plat::ByteWriter w;
  w.I32(0);
  w.I32(chair);
  w.I32(1);
  w.I32(0);
  w.I32(silver);
  return w.Take();
}

// One notification to be recorded, with its time in milliseconds from the start of the recording.
struct TimedRecord {
  int32_t elapsed;
  int32_t code;
  std::vector<uint8_t> body;
};

// A file of ordinary rooms: four seats (two players), the records, and the
// snapshot record when given.
inline std::vector<uint8_t> GameFile(const std::vector<TimedRecord>& records, const TimedRecord* snapshot = nullptr,
                                     const std::string& code = "PVMJ", int major = 1, int minor = 1) {
  replay::Header h;
  h.layout = replay::Layout::kGame;
  h.gameCode = code;
  h.versionMajor = major;
  h.versionMinor = minor;
  h.userId = 1001;
  h.chair = 0;
  replay::Recording rec;
  rec.Begin(h);
  replay::GameTableBlock t;
  t.roomId = 22;
  t.tableNo = 33;
  t.playerCount = 4;
  rec.AppendBytes(replay::EncodeTableBlock(t));
  for (int i = 0; i < 4; ++i) {
    PLAYER_RECORD p{};
    // Seat 0 becomes user 1001 with 1000 silver and seat 1 user 1002 with 2000. Seats 2 and 3 keep
    // the zeroed record, whose user id 0 means an empty seat.
    if (i < 2) p = Player(1001 + i, i, i == 0 ? "east" : "south", 1000 * (i + 1));
    rec.AppendBytes(replay::EncodePlayerBlock(replay::PlayerBlockFromRecord(p)));
  }
  bool first = true;
  for (const TimedRecord& r : records) {
    rec.AppendRecord(r.elapsed, r.code, r.body.data(), r.body.size());
    // The snapshot goes in once, right after the first record, as time, code, body length and
    // body. With no records it is not written at all.
    if (first && snapshot) {
      plat::ByteWriter w;
      w.I32(snapshot->elapsed);
      w.I32(snapshot->code);
      w.U32(static_cast<uint32_t>(snapshot->body.size()));
      w.Bytes(snapshot->body.data(), snapshot->body.size());
      rec.MarkSnapshot(w.Data().data(), w.Size());
    }
    first = false;
  }
  return *rec.FileBytes(20261227, 90000);
}

// A match recording begun by player 1002 in chair 1 of a "PVMJ" 1.1
// client: the header with the match's title, the table block (its player
// count is the number of players) and one player block each.
inline replay::Recording MatchRecording(replay::MatchTableBlock table,
                                        const std::vector<replay::MatchPlayerBlock>& players,
                                        const std::string& title = "") {
  replay::Header h;
  h.layout = replay::Layout::kMatch;
  h.gameCode = "PVMJ";
  h.versionMajor = 1;
  h.versionMinor = 1;
  h.userId = 1002;
  h.chair = 1;
  h.matchTitle = title;
  replay::Recording r;
  r.Begin(h);
  // Replaces whatever count the caller set, so the table block always agrees with the player
  // blocks that follow it.
  table.playerCount = static_cast<int32_t>(players.size());
  r.AppendBytes(replay::EncodeTableBlock(table));
  for (const replay::MatchPlayerBlock& p : players) r.AppendBytes(replay::EncodePlayerBlock(p));
  // Returns the open recording rather than its bytes, so a test can append records before asking
  // for the file.
  return r;
}

}  // namespace replaytest
