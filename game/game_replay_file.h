#pragma once
// This game's replay files (the ordinary rooms' layout: a 108-byte header,
// then the zlib stream of the table block, one player block per seat and
// the recorded notifications), checked before the player uses anything of
// them. A file of another game, one whose stream does not inflate whole to
// its declared length (at most 64 MiB), or whose table names no seats of a
// four-seat table or blocks the stream lacks is refused. The records are
// kept up to the first one whose head or body passes the end of the stream;
// a snapshot offset that names no kept record is dropped. Needs no engine
// object.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "frame/replay_file.h"

namespace game_replay {

// A table of this game has four seats.
constexpr int32_t kSeats = 4;

enum class LoadResult {
  kLoaded,
  kTooShort,   // shorter than the header
  kOtherGame,  // the header names another game's code
  kDamaged,    // the stream or its blocks cannot be played
};

struct LoadedFile {
  LoadResult result = LoadResult::kDamaged;
  // What was refused, or dropped from a loaded file (for the log).
  std::string why;
  // The header's game code (read within its 10 bytes).
  std::string gameCode;
  replay::LoadedReplay replay;  // when loaded
  // The first record that does not fit the stream, -1 when every one fits;
  // the records before it are kept.
  int32_t badRecord = -1;
  // The header named a snapshot record that is none of the kept records.
  bool snapshotDropped = false;
  // The records the header's count asks to play, within those kept.
  int32_t playCount = 0;
};

LoadedFile LoadGameReplay(const uint8_t* data, size_t length, std::string_view gameCode);

}  // namespace game_replay
