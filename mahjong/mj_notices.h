#pragma once
// The bodies of the mahjong notifications, each described once by its
// layout: the dispatcher reads a body once into its record and hands the
// record to the table view's handler. A layout's size is the part of the
// body every handler reads before any variable part (the relay's data, the
// revealed hand's tiles); chairs carry the range of the table's chairs.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "mahjong/mj_records.h"
#include "platform/record_layout.h"

// 201160: a player pressed start.
struct MjPlayerReady {
  int32_t chair = 0;
};

// 222170: a tile was discarded.
struct MjDiscardNotice {
  int32_t chair = 0;                                         // the discarder
  std::vector<int32_t> claimFlags = std::vector<int32_t>(4);  // MjClaimFlags of each chair
  TileId tile = kNoTile;
};

// 229160: a chair drew a tile.
struct MjTileDrawnNotice {
  int32_t chair = 0;
  TileId tile = kNoTile;
  int32_t wallIndex = 0;
};

// 229170 and 229175: a peng or a chi was announced.
struct MjClaimAnnounced {
  int32_t chair = 0;  // the chair that claims
};

// 229185 and 229190: a peng or a chi was made.
struct MjMeldDone {
  int32_t chair = 0;       // the chair that claims
  int32_t giverChair = 0;  // the chair that gave the tile
  TileId claimed = kNoTile;
  std::vector<TileId> own = std::vector<TileId>(2);  // the claimer's two tiles
};

// 229180: a gang was announced.
struct MjGangAnnounced {
  int32_t chair = 0;        // the chair that announces
  int32_t giverChair = -1;  // the chair recorded as the giver, -1 nobody
  TileId tile = kNoTile;
  int32_t kind = 0;  // 1 on a discard, 2 added to an exposed peng
  std::vector<int32_t> claimFlags = std::vector<int32_t>(4);
};

// 229195, 229197 and 229199: a gang was made (on a discard, concealed,
// added to an exposed peng).
struct MjGangDone {
  int32_t chair = 0;
  int32_t giverChair = -1;
  TileId tile = kNoTile;
  std::vector<TileId> own = std::vector<TileId>(3);  // the ganger's tiles
  TileId replacement = kNoTile;
  int32_t replacementWallIndex = 0;
};

// 229210: a flower was played.
struct MjFlowerDone {
  int32_t chair = 0;
  TileId flower = kNoTile;
  TileId replacement = kNoTile;  // -1: none
  int32_t replacementWallIndex = 0;
};

// 229500: the table relay, its header (as the request 229510 sends it too)
// and its data.
struct MjRelayHeader {
  int32_t roomId = 0, userId = 0, subId = 0, zero = 0, length = 0;
};
// The data of the relays that name a chair (a player back, auto-play on
// and off): the chair's number, as the own auto-play relays send it and
// every table reads it.
struct RelayChairWord {
  int32_t chair = -1;
};
struct MjRelayNotice {
  MjRelayHeader header;
  // The data read as its chair, for the sub-ids whose data is one
  // (RelayCarriesChair); -1 for the others.
  RelayChairWord chairWord;
  std::vector<uint8_t> data;  // header.length bytes
};

// 211240 (a seated player went offline) and 229550 (a spectator asks to see
// the own hand): the user id.
struct MjUserNotice {
  int32_t userId = 0;
};

// 229570: the answer to a look-on request.
struct MjLookOnAnswer {
  int32_t watchedUser = 0;
  int32_t watchedChair = 0;
  int32_t spectator = 0;
  int32_t allowed = 0;  // non-zero: allowed
};

// 229580: a watched player's hand shown to this spectator.
struct MjHandsRevealed {
  int32_t chair = 0;  // the watched chair
  int32_t count = 0;  // tiles that follow (at most the hand's 32)
  std::vector<TileId> tiles;
};

namespace mj_layout {
using layout::I32;
using layout::I32s;

// The chairs of a table, and a giver that may be nobody.
constexpr int64_t kLastChair = kMjMaxChairs - 1;

constexpr auto kPlayerReady = layout::Make<MjPlayerReady>(16, I32(12, &MjPlayerReady::chair).In(0, kLastChair));
constexpr auto kDiscardNotice = layout::Make<MjDiscardNotice>(
    88, I32(4, &MjDiscardNotice::chair).In(0, kLastChair), I32s(24, 4, &MjDiscardNotice::claimFlags),
    I32(84, &MjDiscardNotice::tile));
constexpr auto kTileDrawn = layout::Make<MjTileDrawnNotice>(
    12, I32(0, &MjTileDrawnNotice::chair).In(0, kLastChair), I32(4, &MjTileDrawnNotice::tile),
    I32(8, &MjTileDrawnNotice::wallIndex));
constexpr auto kClaimAnnounced =
    layout::Make<MjClaimAnnounced>(16, I32(12, &MjClaimAnnounced::chair).In(0, kLastChair));
constexpr auto kMeldDone = layout::Make<MjMeldDone>(
    32, I32(12, &MjMeldDone::chair).In(0, kLastChair), I32(16, &MjMeldDone::giverChair).In(0, kLastChair),
    I32(20, &MjMeldDone::claimed), I32s(24, 2, &MjMeldDone::own));
constexpr auto kGangAnnounced = layout::Make<MjGangAnnounced>(
    32, I32(0, &MjGangAnnounced::chair).In(0, kLastChair), I32(4, &MjGangAnnounced::giverChair).In(-1, kLastChair),
    I32(8, &MjGangAnnounced::tile), I32(12, &MjGangAnnounced::kind), I32s(16, 4, &MjGangAnnounced::claimFlags));
constexpr auto kGangDone = layout::Make<MjGangDone>(
    48, I32(12, &MjGangDone::chair).In(0, kLastChair), I32(16, &MjGangDone::giverChair).In(-1, kLastChair),
    I32(20, &MjGangDone::tile), I32s(24, 3, &MjGangDone::own), I32(40, &MjGangDone::replacement),
    I32(44, &MjGangDone::replacementWallIndex));
constexpr auto kFlowerDone = layout::Make<MjFlowerDone>(
    28, I32(12, &MjFlowerDone::chair).In(0, kLastChair), I32(16, &MjFlowerDone::flower),
    I32(20, &MjFlowerDone::replacement), I32(24, &MjFlowerDone::replacementWallIndex));
// The relay's data follows its header.
constexpr auto kRelayHeader = layout::Make<MjRelayHeader>(
    20, I32(0, &MjRelayHeader::roomId), I32(4, &MjRelayHeader::userId), I32(8, &MjRelayHeader::subId),
    I32(12, &MjRelayHeader::zero), I32(16, &MjRelayHeader::length));
// The data of a relay that names a chair, in the range of the table's chairs.
constexpr auto kRelayChairWord = layout::Make<RelayChairWord>(4, I32(0, &RelayChairWord::chair).In(0, kLastChair));
// The relay's sub-id alone, as the failure report and the record of the
// last notification take it from a body that reaches it.
constexpr auto kRelaySubId = layout::Make<MjRelayHeader>(12, I32(8, &MjRelayHeader::subId));
constexpr auto kUserNotice = layout::Make<MjUserNotice>(4, I32(0, &MjUserNotice::userId));
constexpr auto kLookOnAnswer = layout::Make<MjLookOnAnswer>(
    24, I32(0, &MjLookOnAnswer::watchedUser), I32(12, &MjLookOnAnswer::watchedChair).In(0, kLastChair),
    I32(16, &MjLookOnAnswer::spectator), I32(20, &MjLookOnAnswer::allowed));
// The revealed hand's tiles follow its head, one word each.
constexpr auto kHandsRevealed = layout::Make<MjHandsRevealed>(
    12, I32(0, &MjHandsRevealed::chair).In(0, kLastChair), I32(8, &MjHandsRevealed::count));
constexpr auto kRevealedTiles = layout::EntriesOf(kTileWord, kHandsRevealed.size, kTileWord.size, kTileListSize);
}  // namespace mj_layout
