#pragma once
// What the mahjong layer's notification dispatcher drives on the table view
// "MainGame": one handler per mahjong notification. The table view
// implements them; the dispatcher finds it as the root view's child.
//
// Bodies are borrowed for the call; the dispatcher has checked each against
// its minimum length, its chairs and its counts before a handler sees it.
#include <cstddef>
#include <cstdint>

#include "frame/main_game_view.h"

class MjTableView {
 public:
  virtual ~MjTableView() = default;

  virtual int OnPlayerStarted(int chair) = 0;
  virtual int OnDiscard(const uint8_t* body, size_t length) = 0;
  virtual int OnTileDrawn(const uint8_t* body, size_t length) = 0;
  virtual int OnOperationTimeout(const uint8_t* body, size_t length) = 0;
  virtual int OnPengAnnounced(const uint8_t* body, size_t length) = 0;
  virtual int OnPengDone(const uint8_t* body, size_t length) = 0;
  virtual int OnChiAnnounced(const uint8_t* body, size_t length) = 0;
  virtual int OnChiDone(const uint8_t* body, size_t length) = 0;
  virtual int OnGangAnnounced(const uint8_t* body, size_t length) = 0;
  // code: 229195, 229197 or 229199.
  virtual int OnGangDone(int32_t code, const uint8_t* body, size_t length) = 0;
  virtual int OnFlowerDone(const uint8_t* body, size_t length) = 0;
  virtual int OnRelay(const uint8_t* body, size_t length) = 0;
  virtual int OnPlayerOffline(int32_t userId) = 0;
  virtual int OnLookOnRequest(const uint8_t* body, size_t length) = 0;
  virtual int OnLookOnAnswer(const uint8_t* body, size_t length) = 0;
  virtual int OnHandsRevealed(const uint8_t* body, size_t length) = 0;
  virtual int OnBoardsRefresh(const uint8_t* body, size_t length) = 0;
};

// The mahjong handlers of the root view's child "MainGame"; null when there
// is none or it is no mahjong table.
inline MjTableView* MjTableViewOf(MainGameView* view) { return dynamic_cast<MjTableView*>(view); }
