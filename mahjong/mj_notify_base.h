#pragma once
// The mahjong layer's notification sink: the mahjong codes go through one
// small virtual forwarder each to the table view's handler (and, for a
// player's start, to the game information); every other code goes on to
// the platform's sink. Each body is checked against one table of minimum
// lengths per code, and its chairs, user ids and counts, before any handler
// reads it; a body that fails is logged and dropped.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "net/server_notify_sink.h"

class MjAppBase;
class MjTableView;

// Notification codes handled here.
enum MjNotifyId : int32_t {
  MJ_NOTIFY_PLAYER_STARTED = 201160,
  MJ_NOTIFY_PLAYER_OFFLINE = 211240,
  MJ_NOTIFY_BOARDS_REFRESH = 211300,
  MJ_NOTIFY_DISCARD = 222170,
  MJ_NOTIFY_TILE_DRAWN = 229160,
  MJ_NOTIFY_OPERATION_TIMEOUT = 229165,
  MJ_NOTIFY_PENG_ANNOUNCED = 229170,
  MJ_NOTIFY_CHI_ANNOUNCED = 229175,
  MJ_NOTIFY_GANG_ANNOUNCED = 229180,
  MJ_NOTIFY_PENG_DONE = 229185,
  MJ_NOTIFY_CHI_DONE = 229190,
  MJ_NOTIFY_GANG_DONE_A = 229195,
  MJ_NOTIFY_GANG_DONE_B = 229197,
  MJ_NOTIFY_GANG_DONE_C = 229199,
  MJ_NOTIFY_FLOWER_DONE = 229210,
  MJ_NOTIFY_RELAY = 229500,
  MJ_NOTIFY_LOOK_ON_REQUEST = 229550,
  MJ_NOTIFY_LOOK_ON_ANSWER = 229570,
  MJ_NOTIFY_HANDS_REVEALED = 229580,
};

// The per-chair claim word of 222170 and of the table record.
enum MjClaimFlags : int32_t {
  MJ_CLAIM_PENG = 0x1,
  MJ_CLAIM_GANG = 0x2,
  MJ_CLAIM_CHI = 0x4,
  MJ_CLAIM_HU = 0x8,
  MJ_CLAIM_GUO = 0x20,
};

// What a mahjong body must hold before its handler may read it.
struct MjNotifyRule {
  int32_t code;
  uint32_t minLength;
  // Up to two chair words that index tables (-1: none); the second may also
  // be -1 in the body (a giver that is nobody) when secondMayBeNone is set.
  int32_t chairAt;
  int32_t secondChairAt;
  bool secondMayBeNone;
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
  void RecordLast(int32_t code, const uint8_t* body, size_t length) override;
  int OnPlayerValues(const uint8_t* b, size_t n) override;

  // One forwarder per code; each finds its target anew.
  virtual int OnPlayerStarted(const uint8_t* b, size_t n);
  virtual int OnDiscard(const uint8_t* b, size_t n);
  virtual int OnTileDrawn(const uint8_t* b, size_t n);
  virtual int OnOperationTimeout(const uint8_t* b, size_t n);
  virtual int OnPengAnnounced(const uint8_t* b, size_t n);
  virtual int OnPengDone(const uint8_t* b, size_t n);
  virtual int OnChiAnnounced(const uint8_t* b, size_t n);
  virtual int OnChiDone(const uint8_t* b, size_t n);
  virtual int OnGangAnnounced(const uint8_t* b, size_t n);
  virtual int OnGangDone(int32_t code, const uint8_t* b, size_t n);
  virtual int OnFlowerDone(const uint8_t* b, size_t n);
  virtual int OnRelay(const uint8_t* b, size_t n);
  virtual int OnPlayerOffline(const uint8_t* b, size_t n);
  virtual int OnLookOnRequest(const uint8_t* b, size_t n);
  virtual int OnLookOnAnswer(const uint8_t* b, size_t n);
  virtual int OnHandsRevealed(const uint8_t* b, size_t n);
  virtual int OnBoardsRefresh(const uint8_t* b, size_t n);

 protected:
  MjTableView* Table() const;
  // Checks a mahjong body; a count or a relay length beyond the body is
  // clamped into `fixed` (which then holds the body to use). False: drop it.
  bool CheckBody(const MjNotifyRule& rule, const uint8_t* body, size_t length, std::vector<uint8_t>& fixed) const;
  bool IsChair(int32_t chair) const;
  int Route(int32_t code, const uint8_t* body, size_t length);

  MjAppBase* mjApp_;
};
