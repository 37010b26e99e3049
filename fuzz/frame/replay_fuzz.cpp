// Replay files, loaded and played. The first byte picks the layout and the
// form of the rest: a whole file as it lies on disk, or a header followed by
// the stream, which the target compresses itself (so that the blocks and the
// records behind zlib are reached) with the header's stream length set to
// it unless the byte says to keep the file's own. A file that loads is then
// played by a replay control without a scene: every record stepped and fed
// to the platform's notification sink over real seat records, a seek by
// time, steps back and a restart.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/zlib_helpers.h"
#include "frame/game_replay.h"
#include "frame/match_replay.h"
#include "frame/replay_file.h"
#include "frame/table_records.h"
#include "fuzz/inputs/fuzz_support.h"
#include "net/server_notify_sink.h"
#include "tests/support/recording_app.h"

namespace {

using fuzzsupport::Touch;

class SeatApp : public testsupport::RecordingApp {
 public:
  SeatApp() { records.SetOwnIdentity(1001, 0, 3, 0); }
  const PLAYER_RECORD* FindUserRecord(int32_t id) const override { return records.FindUserRecord(id); }
  PLAYER_RECORD* FindUserRecordMutable(int32_t id) override { return records.FindMutable(id); }
  PLAYER_RECORD* SeatRecord(int chair) override { return records.MutableSeat(chair); }
  bool IsSeatOccupied(int chair) const override { return records.IsSeatOccupied(chair); }
  std::string GetSeatDisplayName(int chair) const override { return records.GetSeatDisplayName(chair); }
  void SetPlayerSilver(const table_layout::SilverChange& s) override { records.SetPlayerSilver(s); }
  void SetPlayerPoints(const table_layout::WealthValue& p) override { records.SetPlayerPoints(p); }
  void SetSeatsFromList(const table_layout::SeatListUpdate& l) override { records.SetSeatsFromList(l); }
  void SetSeatsFromTable(const table_layout::LookOnSeats& t) override { records.SetSeatsFromTable(t); }
  void UpdateSeats(const table_layout::SeatsUpdate& u) override { records.UpdateSeats(u); }
  void AppendChatLine(const std::string& line) override { Touch(line); }
  void ShowMessageBoard(const std::string& text, int, uint32_t, const std::string&) override { Touch(text); }
  bool SendViewEvent(AppView, int32_t id, intptr_t p1, intptr_t) override {
    if (id == AdvertTextRelay::kId) delete[] reinterpret_cast<char*>(p1);
    return true;
  }
  TableRecords records;
};

class Host : public testsupport::RecordingReplayHost {
 public:
  std::string GetGameCode() const override { return code; }
  int GetVersionMajor() const override { return 1; }
  int GetVersionMinor() const override { return 1; }
  void ShowConfirmBoard(const std::string& text, int) override { Touch(text); }
  ServerNotifySink* GetNotifySink() override { return &sink; }
  void SetOwnSeat(int32_t userId, int32_t chair) override { app.records.SetOwnIdentity(userId, chair, 3, 0); }
  void SetRoomFromReplay(const replay::GameTableBlock& b) override {
    app.records.MutableTable().SetPlayerCount(b.playerCount);
  }
  void PlayerFromReplay(int seat, const replay::GamePlayerBlock& b) override {
    PLAYER_RECORD* r = app.records.MutableSeat(seat);
    if (!r) __builtin_trap();  // seats are checked before they index anything
    replay::RecordFromPlayerBlock(b, *r);
  }
  void MatchPlayerFromReplay(int index, const replay::MatchPlayerBlock& b, int32_t) override {
    if (index < 0 || index >= replay::kMaxSeats) __builtin_trap();
    MATCH_PLAYER_RECORD m{};
    replay::MatchPlayerFromBlock(b, m);
    Touch(m.bytes, sizeof(m.bytes));
  }
  std::string code;
  SeatApp app;
  ServerNotifySink sink{&app};
};

std::vector<uint8_t> MakeFile(replay::Layout layout, bool keepLength, const uint8_t* data, size_t size) {
  const size_t headerSize = replay::HeaderSize(layout);
  std::vector<uint8_t> header(headerSize, 0);
  std::memcpy(header.data(), data, std::min(size, headerSize));
  const uint8_t* stream = size > headerSize ? data + headerSize : data + size;
  const size_t streamSize = size > headerSize ? size - headerSize : 0;
  if (!keepLength) {
    const uint32_t n = static_cast<uint32_t>(streamSize);
    std::memcpy(header.data() + (layout == replay::Layout::kGame ? 64 : 60), &n, 4);
  }
  std::optional<std::vector<uint8_t>> packed = ZCompress(stream, streamSize);
  if (packed) header.insert(header.end(), packed->begin(), packed->end());
  return header;
}

void Play(ReplayPlayer& player, const std::vector<uint8_t>& file, uint8_t mode) {
  if (!player.ParseFile(file.data(), file.size())) return;
  const int32_t total = player.GetRecordTotal();
  player.SeekTo(total);
  player.SeekToTime(player.GetTotalTime() / ((mode >> 4) + 1));
  player.StepBack();
  player.StepBack();
  player.Restart();
  while (player.Step() >= 0) {
  }
  player.SeekTo(total / 2);
  for (int i = 0; i < 8; ++i) player.GetPlayerBlock(i - 1);
  if (const uint8_t* snap = player.GetSnapshotRecord()) Touch(snap, replay::kRecordHeadSize);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t mode = data[0];
  const replay::Layout layout = (mode & 1) ? replay::Layout::kMatch : replay::Layout::kGame;
  ++data;
  --size;
  std::vector<uint8_t> file = (mode & 2) ? MakeFile(layout, (mode & 4) != 0, data, size)
                                         : std::vector<uint8_t>(data, data + size);
  replay::LoadError error;
  if (auto loaded = replay::LoadReplay(layout, file.data(), file.size(), &error)) {
    for (size_t o : loaded->recordOffsets) {
      auto r = replay::RecordAt(loaded->stream.data(), loaded->stream.size(), o);
      if (!r) __builtin_trap();  // every offset listed was checked
      Touch(r->body, r->length);
    }
  }
  Host host;
  host.code = replay::PeekGameCode(layout, file.data(), file.size()).value_or("");
  if (mode & 8) {
    MatchReplay player(&host);
    Play(player, file, mode);
  } else if (layout == replay::Layout::kGame) {
    GameReplay player(&host);
    Play(player, file, mode);
  } else {
    MatchReplay player(&host);
    Play(player, file, mode);
  }
  return 0;
}
