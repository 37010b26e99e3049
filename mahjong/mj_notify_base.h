#pragma once
// The mahjong layer's notification sink: each mahjong body is checked
// against one table of minimum lengths per code, read once into its record
// (mahjong/mj_notices.h: its chairs in the table's range, its counts within
// the body) and its chairs, tiles and wall indexes checked by the table's
// one rule (mahjong/mj_checks.h), then handed through one small virtual
// forwarder to the table view's handler (and, for a player's start, to the
// game information); every other code goes on to the platform's sink. A
// body that fails is logged and dropped.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "mahjong/mj_checks.h"
#include "mahjong/mj_notices.h"
#include "net/server_notify_sink.h"

class MjAppBase;
class MjTableView;

// Notification codes handled here.
enum MjNotifyId : int32_t {
  MJ_NOTIFY_PLAYER_STARTED = 201160,     // a player pressed start
  MJ_NOTIFY_PLAYER_OFFLINE = 211240,     // a seated player went offline
  MJ_NOTIFY_BOARDS_REFRESH = 211300,     // refresh the player boards
  MJ_NOTIFY_DISCARD = 222170,            // a chair discarded, with the claims it allows
  MJ_NOTIFY_TILE_DRAWN = 229160,         // a chair drew a tile
  MJ_NOTIFY_OPERATION_TIMEOUT = 229165,  // an operation timed out
  MJ_NOTIFY_PENG_ANNOUNCED = 229170,     // a chair announced a peng
  MJ_NOTIFY_CHI_ANNOUNCED = 229175,      // a chair announced a chi
  MJ_NOTIFY_GANG_ANNOUNCED = 229180,     // a chair announced a gang
  MJ_NOTIFY_PENG_DONE = 229185,          // a peng was made
  MJ_NOTIFY_CHI_DONE = 229190,           // a chi was made
  MJ_NOTIFY_GANG_DONE_A = 229195,        // a gang on a discard was made
  MJ_NOTIFY_GANG_DONE_B = 229197,        // a concealed gang was made
  MJ_NOTIFY_GANG_DONE_C = 229199,        // a tile was added to a peng
  MJ_NOTIFY_FLOWER_DONE = 229210,        // a chair laid out a flower
  MJ_NOTIFY_RELAY = 229500,              // the table relay: a sub-id and its data
  MJ_NOTIFY_LOOK_ON_REQUEST = 229550,    // a spectator asks to see the own hand
  MJ_NOTIFY_LOOK_ON_ANSWER = 229570,     // the watched player's answer to this spectator
  MJ_NOTIFY_HANDS_REVEALED = 229580,     // a watched player's hand shown to this spectator
};

// The per-chair claim word of 222170 and of the table record.
enum MjClaimFlags : int32_t {
  MJ_CLAIM_PENG = 0x1,
  MJ_CLAIM_GANG = 0x2,
  MJ_CLAIM_CHI = 0x4,
  MJ_CLAIM_HU = 0x8,
  MJ_CLAIM_GUO = 0x20,
};

// The bytes a mahjong body must hold before it is read: the fixed part of
// its layout (the relay's header, the revealed hand's head; their variable
// parts follow).
struct MjNotifyRule {
  int32_t code;
  size_t minLength;
};
// The rule of a mahjong code, or null for a code that is not one.
const MjNotifyRule* FindMjNotifyRule(int32_t code);
// Every rule, for tests and tools.
const std::vector<MjNotifyRule>& MjNotifyRules();

class MjNotifyBase : public ServerNotifySink {
 public:
  MjNotifyBase(AppServices* app, MjAppBase* mjApp) : ServerNotifySink(app), mjApp_(mjApp) {}
  void SetMjApp(MjAppBase* app) { mjApp_ = app; }

  int Dispatch(int32_t code, const uint8_t* body, size_t length) override;
  // Code, relay sub-id (229500 only), length and tick.
  void RecordLast(int32_t code, const uint8_t* body, size_t length, uint32_t tick) override;
  int OnPlayerValues(const uint8_t* b, size_t n) override;

  // One forwarder per code; each finds its target anew.
  virtual int OnPlayerStarted(const MjPlayerReady& n);
  virtual int OnDiscard(const MjDiscardNotice& n);
  virtual int OnTileDrawn(const MjTileDrawnNotice& n);
  virtual int OnOperationTimeout();
  virtual int OnPengAnnounced(const MjClaimAnnounced& n);
  virtual int OnPengDone(const MjMeldDone& n);
  virtual int OnChiAnnounced(const MjClaimAnnounced& n);
  virtual int OnChiDone(const MjMeldDone& n);
  virtual int OnGangAnnounced(const MjGangAnnounced& n);
  virtual int OnGangDone(int32_t code, const MjGangDone& n);
  virtual int OnFlowerDone(const MjFlowerDone& n);
  virtual int OnRelay(const MjRelayNotice& n);
  virtual int OnPlayerOffline(const MjUserNotice& n);
  virtual int OnLookOnRequest(const MjUserNotice& n);
  virtual int OnLookOnAnswer(const MjLookOnAnswer& n);
  virtual int OnHandsRevealed(const MjHandsRevealed& n);
  virtual int OnBoardsRefresh();

 protected:
  MjTableView* Table() const;
  // Reads a mahjong body through its layout; false (and a log line with
  // the reason) when it is refused.
  template <class R, class L>
  bool Read(int32_t code, const L& description, const uint8_t* body, size_t length, R& out) const;
  // The table the records are checked against (mahjong/mj_checks.h): the
  // application's chairs and the table view's tiles.
  MjTableBounds Bounds() const;
  bool ReadRelay(const uint8_t* body, size_t length, MjRelayNotice& out) const;
  bool ReadHandsRevealed(const uint8_t* body, size_t length, MjHandsRevealed& out) const;
  int Route(int32_t code, const uint8_t* body, size_t length);

  MjAppBase* mjApp_;
};
