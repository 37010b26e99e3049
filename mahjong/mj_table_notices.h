#pragma once
// What the table does on the server's notifications: the dispatcher hands
// each one to a handler of the front's MjTableView interface (the game's
// view replaces several), defined in mj_table_notices.cpp; this room holds
// the table-side steps the handlers share.
#include <cstdint>
#include <vector>

#include "mahjong/mj_notices.h"
#include "mahjong/mj_table_state.h"

class MjGameBase;
class MjTile;

class MjTableNotices {
 public:
  MjTableNotices(MjGameBase& view, MjTableState& table) : view_(view), table_(table) {}

  // A spectator at the table asks to see the own hand: the request board
  // whose buttons answer it, with the hello sound. A second request of the
  // same spectator replaces that spectator's board (the replaced board
  // sends no answer). False (logged) when the user is not at the table.
  bool OpenLookOnRequest(int32_t spectator);
  // The chat line of a look-on answer: who allowed or refused whom.
  void WriteLookOnAnswer(int32_t watched, int32_t spectator, bool allowed);
  // The spectators whose request boards are open, oldest first.
  std::vector<int32_t> OpenLookOnRequests() const;

  // A tile of a row whose faces are hidden leaves the row for a discard or
  // a flower: the drawn tile (place 0), or the last concealed tile when
  // the row holds no drawn tile (a discard during the deal, after a claim).
  // Null when the row holds no concealed tile.
  MjTile* TakeHiddenTile(int32_t view);
  // The thrown tile of a discard: the tile leaves the row and becomes the
  // view's last thrown tile (a tile thrown before it joins the discards).
  // A tile id outside the set leaves the face hidden.
  void ShowThrownTile(int32_t view, TileId tile);
  // The claim options and buttons a discard offers to the own seat.
  void OfferDiscardClaims(const MjDiscardNotice& discard, int32_t discarderView, int32_t nextView);

  // Whether a done notification is the echo of the own seat's operation,
  // already on the table: the own seated player's meld whose tile lies in
  // the own melds, or whose flower has left the own hand.
  bool IsOwnMeldEcho(int32_t chair, TileId meldTile) const;
  bool IsOwnFlowerEcho(int32_t chair, TileId flower) const;

  // The table's discard and claim waiting times.
  int32_t ThrowWait() const;
  int32_t ClaimWait() const;

 private:
  struct LookOnBoard {
    int32_t spectator;
    int32_t boardId;
  };
  // The request boards still open; a closed board leaves the list.
  void ForgetClosedBoards();

  MjGameBase& view_;
  MjTableState& table_;
  std::vector<LookOnBoard> lookOnBoards_;
};
