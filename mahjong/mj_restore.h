#pragma once
// The lists of a running table as the table record holds them (discards,
// flowers and the five kinds of melds of every chair) and the wall words,
// read once through the record's layouts and checked before the table view
// rebuilds the table from them: every count against its array, every tile
// against the tile set, every wall index against the wall and every chair
// against the seats. A record that fails is named in `why` and not used.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "mahjong/mj_game_info.h"

// The meld lists in the order the table record keeps them.
enum MjMeldList : int32_t {
  MJ_MELDS_PENG = 0,
  MJ_MELDS_CHI = 1,
  MJ_MELDS_GANG = 2,        // gangs on a discard
  MJ_MELDS_AN_GANG = 3,     // concealed gangs
  MJ_MELDS_ADDED_GANG = 4,  // a fourth tile added to an exposed peng
  MJ_MELD_LISTS = 5,
};

struct MjChairLists {
  std::array<TileId, kMjRowTiles> discards{};
  int32_t discardCount = 0;  // entries before the count or the first -1
  std::array<TileId, kMjRowTiles> flowers{};
  int32_t flowerCount = 0;
  std::array<std::array<MjMeldRecord, kMjMeldsPerChair>, MJ_MELD_LISTS> melds{};
  std::array<int32_t, MJ_MELD_LISTS> meldCounts{};
};

struct MjTableLists {
  std::array<MjChairLists, kMjMaxChairs> chairs{};
  // The wall: the break, the next tile at the head, the tiles drawn at the
  // tail, the turned-up tile's position and id (-1 without one).
  int32_t wallTail = 0;
  int32_t wallHead = 0;
  int32_t tailDraws = 0;
  int32_t jokerIndex = -1;
  TileId flipped = kNoTile;
};

// Reads the lists of the table record for a table of tileCount tiles and
// playerCount chairs. False, with the reason, when a count, tile, chair or
// wall index is out of its range; out is then unusable.
bool MjReadTableLists(const MjTableRecord& record, int32_t tileCount, int32_t playerCount, MjTableLists& out,
                      std::string& why);
