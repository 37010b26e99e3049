#pragma once
// The mahjong requests: ids, result codes, relay sub-ids and every body,
// each described once over the shared field set, and the draw reply.
#include <cstdint>
#include <string>
#include <vector>

#include "mahjong/mj_notices.h"
#include "mahjong/mj_records.h"
#include "mahjong/mj_tiles.h"
#include "platform/record_layout.h"

// Request ids.
enum MjRequestId : int32_t {
  MJ_REQ_THROW = 222080,            // discard
  MJ_REQ_CATCH = 229000,            // draw
  MJ_REQ_GUO = 229005,              // pass on a claim
  MJ_REQ_PENG_ANNOUNCE = 229010,    // announce a peng
  MJ_REQ_GANG = 229015,             // announce a gang
  MJ_REQ_CHI_ANNOUNCE = 229020,     // announce a chi
  MJ_REQ_PENG = 229025,             // make the peng
  MJ_REQ_CHI = 229030,              // make the chi
  MJ_REQ_GANG_EXPOSED = 229045,     // gang on a discard
  MJ_REQ_GANG_CONCEALED = 229047,   // concealed gang
  MJ_REQ_GANG_ADDED = 229049,       // a fourth tile added to an exposed peng
  MJ_REQ_FLOWER = 229060,           // play a flower
  MJ_REQ_HU = 229080,               // declare a win
  MJ_REQ_RELAY = 229510,            // the table relay
  MJ_REQ_ASK_LOOK_ON = 229550,      // ask to see the watched player's hand
  MJ_REQ_LOOK_ON_ALLOWED = 229560,  // allow or forbid a spectator
  MJ_REQ_NOTIFY_FAILURE = 201162,   // a notification whose handling failed
};

// Result codes beside the platform's.
enum MjResultCode : int32_t {
  MJ_RESULT_SUCCESS = 10,
  MJ_RESULT_FAILURE = 10100,      // also: the request could not be sent
  MJ_RESULT_CLAIM_PENDING = 210050,  // the server waits for a claim of higher priority
  MJ_RESULT_NO_TILE = 229101,     // a draw or a flower gets no tile
  MJ_RESULT_THROW_REFUSED = 229450,
};

// Relay sub-ids (the table relay 229510, passed on as notification 229500).
enum MjRelaySubId : int32_t {
  MJ_RELAY_PLAYER_BACK = 19840324,    // data: chair; a player came back
  MJ_RELAY_TABLE_RESET = 19840325,    // no data; no action
  MJ_RELAY_CLOCK_TICK = 19840327,     // no data; no action
  MJ_RELAY_AUTO_PLAY_ON = 19840329,   // data: chair
  MJ_RELAY_AUTO_PLAY_OFF = 19840330,  // data: chair
  MJ_RELAY_STATE_LAST = 19840332,     // the players' states run from 19840324 to here
  MJ_RELAY_IGNORED_FIRST = 19840335,
  MJ_RELAY_IGNORED_LAST = 19840337,
  MJ_RELAY_PHONE_NUMBER = 19840340,   // data: text (the lottery panel)
};

// The relay sub-ids whose data is the chair word (mj_layout::kRelayChairWord).
constexpr bool RelayCarriesChair(int32_t subId) {
  return subId == MJ_RELAY_PLAYER_BACK || subId == MJ_RELAY_AUTO_PLAY_ON || subId == MJ_RELAY_AUTO_PLAY_OFF;
}

// Hu kinds (+24 of 229080).
enum : int32_t { MJ_HU_ON_DISCARD = 1, MJ_HU_SELF_DRAWN = 2, MJ_HU_ROB_GANG = 4 };
// Gang kinds (+36 of 229015).
enum : int32_t { MJ_GANG_ON_DISCARD = 1, MJ_GANG_ADDED = 2 };

// What a caller fills for a claim request; the connection adds the head.
struct MjClaimRequest {
  int32_t chair = 0;  // the discarder, the option's chair or the own chair
  TileId tile = -1;
  TileId own[3] = {-1, -1, -1};
  int32_t kind = 0;
  int32_t gangKind = 0;
};

// The field set every mahjong body is written from.
struct MjRequestFields {
  int32_t userId = 0, roomId = 0, tableNo = 0, chairNo = 0;
  int32_t ownTable = 0, ownChair = 0, ownUser = 0;
  int32_t one = 1, count = 0;
  int32_t chair = 0, tile = -1, own0 = -1, own1 = -1, own2 = -1, kind = 0, gangKind = 0;
  int32_t spectator = 0, allowed = 0;
  int32_t lookOn = 0, code = 0, detail = 0, length = 0, tick = 0;
  int32_t lastCode = 0, lastSubId = 0, lastLength = 0, lastTick = 0;
  std::string machineId, nickname;
};

namespace mj_request_layout {
using F = MjRequestFields;
using layout::I32;
using layout::Text;

#define VONU_MJ_HEAD I32(0, &F::userId), I32(4, &F::roomId), I32(8, &F::tableNo), I32(12, &F::chairNo)

// 222080: the fixed part; the count's TileIds follow, one word each.
constexpr auto kThrow = layout::Make<F>(104, VONU_MJ_HEAD, I32(20, &F::ownTable), I32(24, &F::ownChair),
                                        I32(28, &F::ownUser), Text(32, 32, &F::machineId), I32(80, &F::one),
                                        I32(100, &F::count));
constexpr auto kThrowTiles = layout::EntriesOf(mj_layout::kTileWord, kThrow.size, mj_layout::kTileWord.size,
                                               kTileListSize);
// 229000: the draw.
constexpr auto kCatch =
    layout::Make<F>(96, VONU_MJ_HEAD, I32(20, &F::ownTable), I32(24, &F::ownChair), I32(28, &F::ownUser));
// 229005: a pass.
constexpr auto kGuo = layout::Make<F>(40, VONU_MJ_HEAD, I32(16, &F::chair), I32(20, &F::tile));
// 229010, 229025, 229020, 229030: peng and chi, announced and made (+32 is -1).
constexpr auto kClaim = layout::Make<F>(64, VONU_MJ_HEAD, I32(16, &F::chair), I32(20, &F::tile),
                                        I32(24, &F::own0), I32(28, &F::own1), I32(32, &F::own2));
// 229015: the gang announcement.
constexpr auto kGang = layout::Make<F>(64, VONU_MJ_HEAD, I32(16, &F::chair), I32(20, &F::tile), I32(24, &F::own0),
                                       I32(28, &F::own1), I32(32, &F::own2), I32(36, &F::kind));
// 229045, 229047, 229049: the gangs by id.
constexpr auto kGangById = layout::Make<F>(64, VONU_MJ_HEAD, I32(16, &F::chair), I32(20, &F::tile),
                                           I32(24, &F::own0), I32(28, &F::own1), I32(32, &F::own2));
// 229060: a flower.
constexpr auto kFlower = layout::Make<F>(44, VONU_MJ_HEAD, I32(16, &F::tile));
// 229080: hu.
constexpr auto kHu = layout::Make<F>(48, VONU_MJ_HEAD, I32(16, &F::chair), I32(20, &F::tile), I32(24, &F::kind),
                                     I32(28, &F::gangKind));
// 229510: the relay header (mj_layout::kRelayHeader, as the notification
// 229500 carries it), then the data (the chair word where the sub-id names
// a chair).

// 229550: ask to see a hand.
constexpr auto kAskLookOn = layout::Make<F>(32, VONU_MJ_HEAD);
// 229560: allow or forbid a spectator.
constexpr auto kLookOnAllowed =
    layout::Make<F>(40, VONU_MJ_HEAD, I32(16, &F::spectator), I32(20, &F::allowed));
// 201162: a notification whose handling failed, and the one before it.
constexpr auto kNotifyFailure = layout::Make<F>(
    128, VONU_MJ_HEAD, I32(16, &F::lookOn), I32(20, &F::code), I32(24, &F::detail), I32(28, &F::length),
    I32(32, &F::tick), I32(36, &F::lastCode), I32(40, &F::lastSubId), I32(44, &F::lastLength),
    I32(48, &F::lastTick));

#undef VONU_MJ_HEAD
}  // namespace mj_request_layout

// The 32-byte reply to a draw (229000), a flower (229060) and a gang by id
// (229045, 229047, 229049): the tile given (-1: none) and its wall index,
// and the flag word (MjDrawFlag); the other bytes are not read. The wall
// index is checked where the tile is taken from the wall.
struct MjDrawReply {
  TileId tile = kNoTile;
  int32_t wallIndex = 0;
  int32_t flags = 0;
};
constexpr auto kMjDrawReply = layout::Make<MjDrawReply>(
    32, layout::I32(4, &MjDrawReply::tile).In(kNoTile, kTileIdCount - 1), layout::I32(8, &MjDrawReply::wallIndex),
    layout::I32(12, &MjDrawReply::flags));
// The 48-byte reply to a gang announcement (229015): the table reads none
// of it, so its record holds nothing; a shorter reply is refused.
struct MjGangAnnounceReply {};
constexpr auto kMjGangAnnounceReply = layout::Make<MjGangAnnounceReply>(48);
// Bits of the draw reply's flag word.
enum MjDrawFlag : int32_t {
  MJ_DRAW_SELF_HU = 0x8,  // the drawn tile makes a self-drawn hu
};
