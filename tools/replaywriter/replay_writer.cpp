/*
 * Turns seated players and timed records into the bytes of a replay file. WriteReplay feeds one
 * replay::Recording in stream order: header, table block, a player block per chair from 0, then
 * the records, so its append steps cannot be swapped. The header's layout decides whether
 * GameBlock or MatchBlock converts the players, and the table's player count is overwritten to
 * equal the number of blocks that follow.
 */
#include "tools/replaywriter/replay_writer.h"

#include <algorithm>

namespace replaywriter {
namespace {

replay::MatchPlayerBlock MatchBlock(const tsv::Player& p) {
  replay::MatchPlayerBlock b;
  b.userId = p.userId;
  b.flags = static_cast<int32_t>(p.flags);
  b.value16 = p.characterId;
  b.nickname = p.nickname;
  b.remark = p.remark;
  b.points = p.points;
  b.silver = p.silver;
  b.wins = p.wins;
  b.losses = p.losses;
  b.draws = p.draws;
  b.rounds = p.rounds;
  b.disconnections = p.disconnections;
  return b;
}

// The record's head and body, as the stream holds it.
std::vector<uint8_t> RecordBytes(const ReplayRecord& r) {
  std::vector<uint8_t> bytes;
  auto word = [&](uint32_t v) {
    // Least significant byte first, whatever the host's order: 0x0102 becomes 02 01 00 00.
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  word(static_cast<uint32_t>(r.elapsed));
  word(static_cast<uint32_t>(r.code));
  word(static_cast<uint32_t>(r.body.size()));
  bytes.insert(bytes.end(), r.body.begin(), r.body.end());
  return bytes;
}

}  // namespace

replay::Header GameHeader() {
  replay::Header h;
  h.gameCode = "vonu";
  h.versionMajor = 1;
  h.versionMinor = 1;
  return h;
}

replay::GamePlayerBlock GameBlock(const tsv::Player& p, const std::string& levelTitle) {
  const tsv::Bytes wire = tsv::WirePlayer(p);
  PLAYER_RECORD r{};
  // A shorter wire form is not read; the block then comes from the zeroed record.
  if (wire.size() >= kWirePlayerSize) PlayerRecordFromWireBytes(r, reinterpret_cast<const uint8_t*>(wire.data()));
  replay::GamePlayerBlock b = replay::PlayerBlockFromRecord(r);
  if (!levelTitle.empty()) b.levelTitle = levelTitle;
  return b;
}

std::optional<std::vector<uint8_t>> WriteReplay(const ReplayContent& content) {
  replay::Recording rec;
  rec.Begin(content.header);
  int32_t seats = content.seats;
  if (seats < 0) {
    seats = 0;
    // Chairs count from 0, so players in chairs 0 and 3 give 4 seats, and no players give 0.
    for (const tsv::Player& p : content.players) seats = std::max(seats, p.chair + 1);
  }
  // A player whose chair lies at or past the cap gets no block.
  seats = std::min(seats, replay::kMaxSeats);
  auto player = [&](int32_t chair) -> const tsv::Player* {
    // If two players share a chair, the first in the list takes it.
    for (const tsv::Player& p : content.players)
      if (p.chair == chair) return &p;
    return nullptr;
  };
  if (content.header.layout == replay::Layout::kGame) {
    replay::GameTableBlock table = content.table;
    table.playerCount = seats;
    rec.AppendBytes(replay::EncodeTableBlock(table));
    for (int32_t c = 0; c < seats; ++c) {
      replay::GamePlayerBlock b;
      if (const tsv::Player* p = player(c)) {
        std::string title;
        // The loop runs to the end, so the last title listed for a user wins.
        for (const auto& [user, text] : content.levelTitles)
          if (user == p->userId) title = text;
        b = GameBlock(*p, title);
      }
      rec.AppendBytes(replay::EncodePlayerBlock(b));
    }
  } else {
    replay::MatchTableBlock table = content.matchTable;
    table.playerCount = seats;
    table.matchId = content.header.matchId;
    rec.AppendBytes(replay::EncodeTableBlock(table));
    for (int32_t c = 0; c < seats; ++c) {
      replay::MatchPlayerBlock b;
      if (const tsv::Player* p = player(c)) b = MatchBlock(*p);
      rec.AppendBytes(replay::EncodePlayerBlock(b));
    }
  }
  for (const ReplayRecord& r : content.records) {
    if (r.snapshot) {
      // MarkSnapshot receives head and body as one run of bytes, while AppendRecord takes the
      // parts separately.
      const std::vector<uint8_t> bytes = RecordBytes(r);
      rec.MarkSnapshot(bytes.data(), bytes.size());
    } else {
      rec.AppendRecord(r.elapsed, r.code, reinterpret_cast<const uint8_t*>(r.body.data()), r.body.size());
    }
  }
  return rec.FileBytes(content.saveDate, content.saveTime);
}

}  // namespace replaywriter
