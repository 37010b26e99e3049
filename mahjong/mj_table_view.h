#pragma once
// What the mahjong layer's notification dispatcher drives on the table view
// "MainGame": one handler per mahjong notification. The table view
// implements them; the dispatcher finds it as the root view's child.
//
// Each handler takes the record the dispatcher read from the body once
// (mahjong/mj_notices.h), its chairs seated at the table and its counts
// within the body.
#include <cstddef>
#include <cstdint>

#include "frame/main_game_view.h"
#include "mahjong/mj_notices.h"

class MjTableView {
 public:
  virtual ~MjTableView() = default;

  virtual int OnPlayerStarted(int chair) = 0;
  virtual int OnDiscard(const MjDiscardNotice& discard) = 0;
  virtual int OnTileDrawn(const MjTileDrawnNotice& drawn) = 0;
  virtual int OnOperationTimeout() = 0;
  virtual int OnPengAnnounced(const MjClaimAnnounced& claim) = 0;
  virtual int OnPengDone(const MjMeldDone& meld) = 0;
  virtual int OnChiAnnounced(const MjClaimAnnounced& claim) = 0;
  virtual int OnChiDone(const MjMeldDone& meld) = 0;
  virtual int OnGangAnnounced(const MjGangAnnounced& gang) = 0;
  // code: 229195, 229197 or 229199.
  virtual int OnGangDone(int32_t code, const MjGangDone& gang) = 0;
  virtual int OnFlowerDone(const MjFlowerDone& flower) = 0;
  virtual int OnRelay(const MjRelayNotice& relay) = 0;
  virtual int OnPlayerOffline(int32_t userId) = 0;
  // A spectator (the user id) asks to see the own hand.
  virtual int OnLookOnRequest(int32_t spectator) = 0;
  virtual int OnLookOnAnswer(const MjLookOnAnswer& answer) = 0;
  virtual int OnHandsRevealed(const MjHandsRevealed& hand) = 0;
  virtual int OnBoardsRefresh() = 0;

  // The tiles of the table's set: the dispatcher checks tile ids and wall
  // indexes against it.
  virtual int32_t GetTileCount() = 0;
};

// The mahjong handlers of the root view's child "MainGame"; null when there
// is none or it is no mahjong table.
inline MjTableView* MjTableViewOf(MainGameView* view) { return dynamic_cast<MjTableView*>(view); }
