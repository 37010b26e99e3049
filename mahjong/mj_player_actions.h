#pragma once
// How the own player acts on the table: the request senders, which fill one
// mahjong request from the table's state and hand it to the mahjong
// connection, and the player operations (OPE_*), which run one action from
// the click or the clock's default action to the server's reply and then
// change the table. The draw replies that travel with delayed events are
// kept here.
//
// The front keeps the operations of this room that the game's view
// replaces (SendThrow, OPE_ThrowOneCard, OPE_CatchCard, OPE_Peng, OPE_Chi,
// OPE_Flower, CheckSelfDrawOptions); their bodies are in
// mj_player_actions.cpp. Call them through the front (view.OPE_Peng()) and
// this room's own through the room (view.PlayerActions().OPE_Hu()).
//
// The senders answer what the table shows: either 1 (sent, or answered 10)
// and 0, or the reply code (10 done, 210050 the server holds the claim, any
// other code refused, 10100 not sent or not answered). A claim the server
// holds is kept in the claim-pending flag and the pending claim kind, and
// the clock's default action runs its operation again.
#include <cstddef>
#include <cstdint>

#include "engine/core/event_record.h"
#include "mahjong/mj_table_events.h"
#include "mahjong/mj_table_state.h"

class MjGameBase;

class MjPlayerActions {
 public:
  MjPlayerActions(MjGameBase& view, MjTableState& table) : view_(view), table_(table) {}

  // ---- request senders: the head is the own place at the moment of sending ----
  // 229000: 1 when answered 10 (the draw reply in `reply`), else 0.
  int32_t SendCatch(MjDrawReply& reply);
  // 229005 with the pass option's chair and tile; no reply awaited.
  int32_t SendGuo();
  // 229010 with the peng option and its first two candidates; no reply awaited.
  int32_t SendPengAnnounce();
  // 229015, kind 1, with the gang option and its first three candidates:
  // 1 when answered 10 with its 48-byte reply, else 0.
  int32_t SendGangAnnounce();
  // 229015, kind 2, with the three tiles of the own peng.
  int32_t SendBuGangAnnounce(const TileId (&ids)[3]);
  // 229020 with the chi option and its first two candidates; no reply awaited.
  int32_t SendChiAnnounce();
  // 229025: the reply code; the request's meld fields in `body`.
  int32_t SendPeng(MjMeldBody& body);
  // 229045 with the gang option's first three candidates: the reply code
  // (the replacement tile's draw reply in `reply` on 10).
  int32_t SendMingGang(MjMeldBody& body, MjDrawReply& reply);
  // 229047 with the first three same tiles of the own row: 1 when answered 10.
  int32_t SendAnGang(TileId tile, MjMeldBody& body, MjDrawReply& reply);
  // 229049 with the gang option's tile and the three tiles of the peng: the
  // reply code.
  int32_t SendBuGang(const TileId (&ids)[3], MjMeldBody& body, MjDrawReply& reply);
  // 229030 with the two chosen tiles: the reply code.
  int32_t SendChi(const TileId (&pair)[2], MjMeldBody& body);
  // 229060: 1 when answered 10 (the replacement's draw reply in `reply`).
  int32_t SendFlower(TileId tile, MjDrawReply& reply);
  // 229080, self-drawn (kind 2) with the own chair: the reply code.
  int32_t SendZiMoHu();
  // 229080 on a discard (kind 1) or robbing a gang (kind 4 and the gang's
  // kind): the reply code.
  int32_t SendDiscardHu();
  // The table relay 229510. Without a wanted reply its result code (10100
  // when there is no connection); with one the reply is handed to the
  // notification sink as a 229500 and the code returned.
  int32_t SendRelay(int32_t subId, int32_t length, const uint8_t* data, int wait);

  // ---- the operations of this room (the front keeps the others) ----
  // The gang on the last discard.
  int OPE_MingGang();
  // A concealed gang of the tile's code; the clock gets 3 seconds more.
  int OPE_AnGang(TileId tile);
  // The fourth tile added to the own exposed peng; announced first unless
  // the server holds it and this is the repeat.
  int OPE_BuGang(TileId tile);
  // Hu, self-drawn or on a discard (robbing a gang when the offer says so):
  // 1 only when answered 10.
  int OPE_Hu();
  // The hu offer after the own draw from the draw's flag word (bit 0x8).
  int32_t CheckSelfDrawHu(int32_t flags);
  // The wild-tile banner over the drawn tile, sized by the screen.
  void ShowCaishenBanner();
  // The own turn begins with a tile to discard: nothing here.
  void OnMustDiscard() {}

  // ---- the delayed steps of the operations ----
  // GangReplacementDue and FlowerReplacementDue: the replacement tile of a
  // kept draw reply.
  void OnReplacementTile(const MjDrawReply* kept);
  // 80001160: the drawn tile finished its slide.
  void OnDrawnTileArrived();

  // The action part of a voice file name ("peng0", "gang1", ...; empty for
  // an index outside the table): the even entries are the own player's,
  // the odd ones another chair's (MjActionVoice).
  static const char* GetActionVoiceName(int32_t index);

  // A draw reply that travels with a delayed event: the view keeps the copy
  // in one of its slots and the event points to it, so nothing is left on
  // the heap. Null (logged) when every slot is taken.
  const MjDrawReply* KeepDrawReply(const MjDrawReply& reply);
  // Hands the kept reply out and frees its slot; false for a pointer to no
  // kept reply.
  bool TakeDrawReply(const MjDrawReply* kept, MjDrawReply& out);

  // ---- the steps the front's operations share ----
  // A claim the server holds (210050): kept pending, to be repeated.
  void HoldClaim(int32_t kind);
  // A claim done: nothing pending, and the turn's draw is over.
  void ClaimDone();
  // The discard waiting time of the round.
  int32_t ThrowWait() const;
  // The draw reply handed on to the replacement tile's event (Due is
  // GangReplacementDue or FlowerReplacementDue) 200 ms later.
  template <class Due>
  void SendReplacementLater(const MjDrawReply& reply) {
    if (const MjDrawReply* kept = KeepDrawReply(reply)) DelayReplacement(Due::Make(ViewId(), kept), kept);
  }

 private:
  // The mahjong connection; null (logged) when there is none.
  MjConnection* Connection(const char* what);
  int32_t OwnChair() const;
  int32_t ViewId() const;
  // Starts the delay of a replacement tile's event; frees the kept reply
  // when the delay cannot start.
  void DelayReplacement(const EventRecord& due, const MjDrawReply* kept);
  // The Gang button back from its choice to its normal face.
  void CancelGangChoice();

  MjGameBase& view_;
  MjTableState& table_;
};

// Indexes of the action voices (GetActionVoiceName).
enum MjActionVoice : int32_t {
  MJ_VOICE_OWN_PENG = 0,
  MJ_VOICE_PENG = 1,
  MJ_VOICE_OWN_GANG_TURN = 2,
  MJ_VOICE_AN_GANG = 3,
  MJ_VOICE_OWN_GANG_DISCARD = 4,
  MJ_VOICE_GANG_ON_DISCARD = 5,
  MJ_VOICE_GANG_OTHER = 7,
  MJ_VOICE_OWN_CHI = 8,
  MJ_VOICE_CHI = 9,
  MJ_VOICE_WIN = 11,
  MJ_VOICE_OWN_FLOWER = 12,
  MJ_VOICE_FLOWER = 13,
};
