#pragma once
// The writer of replay files that the replay script and the table server's
// recorder share: a header, the table block, one player block per seat and
// the records in their order, one of them perhaps the snapshot record the
// header names, compressed into a file of either layout.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frame/replay_file.h"
#include "tools/tableserver/ts_bodies.h"

namespace replaywriter {

struct ReplayRecord {
  int32_t elapsed = 0;  // ms since the recording began
  int32_t code = 0;
  std::string body;
  // The snapshot record: the header's snapshot offset names it.
  bool snapshot = false;
};

struct ReplayContent {
  // The layout, the game, the recorder's user and chair and the start date;
  // the writer fills the counts, the total time and the snapshot offset.
  replay::Header header;
  replay::GameTableBlock table;  // game layout
  replay::MatchTableBlock matchTable;  // match layout (its ids come from the header and the game table)
  // The seated players by chair; the seats without one get empty blocks.
  std::vector<tsv::Player> players;
  // Level titles by user id (game layout).
  std::vector<std::pair<int32_t, std::string>> levelTitles;
  // -1: one seat past the highest player's chair.
  int32_t seats = -1;
  std::vector<ReplayRecord> records;
  int32_t saveDate = 0, saveTime = 0;
};

// A header of this game's files: the game code "vonu", version 1.1.
replay::Header GameHeader();

// The file's bytes; nullopt when compression fails or the stream is longer
// than a file may declare.
std::optional<std::vector<uint8_t>> WriteReplay(const ReplayContent& content);

// The block the client records for a seated player: the wire form read as
// the client reads it, with its level title.
replay::GamePlayerBlock GameBlock(const tsv::Player& p, const std::string& levelTitle = {});

}  // namespace replaywriter
