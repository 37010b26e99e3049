// The own player's requests and operations, and the kept draw replies.
#include "mahjong/mj_player_actions.h"

#include <iterator>
#include <string>
#include <vector>

#include "engine/core/engine_log.h"
#include "engine/core/event_record.h"
#include "engine/core/sprite_object.h"
#include "engine/widgets/button.h"
#include "mahjong/mj_app_base.h"
#include "mahjong/mj_game_base.h"
#include "mahjong/mj_game_info.h"
#include "mahjong/mj_notify_base.h"
#include "net/server_notify_sink.h"

namespace {

// The slide of a drawn tile: it starts this far up and left of its place.
constexpr int kDrawSlideOffset = 10;
// A replacement tile arrives this long after its gang or flower.
constexpr uint32_t kReplacementDelayMs = 200;
// A concealed gang gives the clock this many seconds more.
constexpr int32_t kAnGangExtraSeconds = 3;
// The wild-tile banner's depth.
constexpr int32_t kWildBannerDepth = 5000;

// The window's wait cursor for as long as the guard lives.
class WaitCursor {
 public:
  // Tying the begin and the end to a scope restores the cursor on each early return of the gang
  // operations. With a null application both do nothing.
  explicit WaitCursor(MjAppBase* app) : app_(app) {
    if (app_) app_->BeginWaitCursor();
  }
  ~WaitCursor() {
    if (app_) app_->EndWaitCursor();
  }
  // A copy would end the wait cursor a second time for a single begin.
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  MjAppBase* app_;
};

// The request of a claim option with its first `candidates` candidates.
MjClaimRequest ClaimOf(const MjClaimOption& o, int candidates) {
  // Places of `own` past `candidates` keep the request's defaults. A peng passes 2 and fills
  // own[0] and own[1]; a caller that passes 0 either names no own tiles or fills them in itself.
  // The loop also stops at 3, the number of own tiles a request carries.
  MjClaimRequest c;
  c.chair = o.giverChair;
  c.tile = o.tile;
  for (int i = 0; i < candidates && i < 3; ++i) c.own[i] = o.candidates[i];
  return c;
}

// The meld of an own claim as its request carried it.
MjMeldBody MeldOf(int32_t ownChair, const MjClaimRequest& c) {
  // The meld is built from what was asked and not from the server's answer, so it is worth placing
  // only after a successful result.
  MjMeldBody b;
  b.ownerChair = ownChair;
  b.giverChair = c.chair;
  b.claimed = c.tile;
  for (int i = 0; i < 3; ++i) b.own[i] = c.own[i];
  return b;
}

}  // namespace

// ---- the senders ----------------------------------------------------------------

int32_t MjGameBase::SendThrow(TileId tile) {
  MjConnection* c = GetConnection();
  if (!c) return MJ_RESULT_FAILURE;
  std::string text;
  // Starting from failure means that a call which leaves the result untouched is not taken for a
  // success.
  int32_t result = MJ_RESULT_FAILURE;
  c->SendThrow(text, {tile}, result);
  return result;
}

// The missing connection is logged here with `what`, so callers only test for null and return
// their own failure value.
MjConnection* MjPlayerActions::Connection(const char* what) {
  MjConnection* c = view_.GetConnection();
  if (!c) WriteRunLog("MjGameBase: no mahjong connection for %s", what);
  return c;
}

int32_t MjPlayerActions::OwnChair() const { return table_.app ? table_.app->GetChairNo() : -1; }

// The draw and the flower answer 1 or 0 and not an MJ_RESULT code. Without a connection `reply`
// stays untouched.
int32_t MjPlayerActions::SendCatch(MjDrawReply& reply) {
  MjConnection* c = Connection("the draw");
  std::string text;
  return c && c->SendCatch(text, reply) ? 1 : 0;
}

// A pass names the giver and the tile it declines, but no own tiles, hence 0 candidates.
int32_t MjPlayerActions::SendGuo() {
  MjConnection* c = Connection("the pass");
  std::string text;
  return c ? c->SendGuo(text, ClaimOf(table_.ClaimOption(MJ_OPTION_GUO), 0)) : 0;
}

int32_t MjPlayerActions::SendPengAnnounce() {
  MjConnection* c = Connection("the peng announcement");
  std::string text;
  return c ? c->SendPengAnnounce(text, ClaimOf(table_.ClaimOption(MJ_OPTION_PENG), 2)) : 0;
}

int32_t MjPlayerActions::SendGangAnnounce() {
  MjConnection* c = Connection("the gang announcement");
  if (!c) return 0;
  // A gang on a discard joins three own tiles to the claimed one, so three candidates go out where
  // a peng sends two.
  MjClaimRequest claim = ClaimOf(table_.ClaimOption(MJ_OPTION_GANG), 3);
  claim.kind = MJ_GANG_ON_DISCARD;
  std::string text;
  return c->SendGang(text, claim) ? 1 : 0;
}

int32_t MjPlayerActions::SendBuGangAnnounce(const TileId (&ids)[3]) {
  MjConnection* c = Connection("the added gang's announcement");
  if (!c) return 0;
  // The chair and the tile come from the gang option, so OPE_BuGang must have written both there
  // before this call. The own tiles come from `ids`, not from the option's candidates.
  MjClaimRequest claim = ClaimOf(table_.ClaimOption(MJ_OPTION_GANG), 0);
  for (int i = 0; i < 3; ++i) claim.own[i] = ids[i];
  claim.kind = MJ_GANG_ADDED;
  std::string text;
  return c->SendGang(text, claim) ? 1 : 0;
}

int32_t MjPlayerActions::SendChiAnnounce() {
  MjConnection* c = Connection("the chi announcement");
  std::string text;
  return c ? c->SendChiAnnounce(text, ClaimOf(table_.ClaimOption(MJ_OPTION_CHI), 2)) : 0;
}

int32_t MjPlayerActions::SendPeng(MjMeldBody& body) {
  MjConnection* c = Connection("the peng");
  if (!c) return MJ_RESULT_FAILURE;
  MjClaimRequest claim = ClaimOf(table_.ClaimOption(MJ_OPTION_PENG), 2);
  std::string text;
  int32_t result = MJ_RESULT_FAILURE;
  c->SendPeng(text, claim, result);
  // The meld is filled in whatever the result is, pending and refused included, so the caller must
  // look at the result before placing it.
  body = MeldOf(OwnChair(), claim);
  return result;
}

int32_t MjPlayerActions::SendMingGang(MjMeldBody& body, MjDrawReply& reply) {
  MjConnection* c = Connection("the gang");
  if (!c) return MJ_RESULT_FAILURE;
  MjClaimRequest claim = ClaimOf(table_.ClaimOption(MJ_OPTION_GANG), 3);
  std::string text;
  int32_t result = MJ_RESULT_FAILURE;
  c->SendGangById(text, MJ_REQ_GANG_EXPOSED, claim, reply, result);
  body = MeldOf(OwnChair(), claim);
  return result;
}

int32_t MjPlayerActions::SendAnGang(TileId tile, MjMeldBody& body, MjDrawReply& reply) {
  MjConnection* c = Connection("the concealed gang");
  if (!c) return 0;
  TileId same[kMjMaxCandidates];
  // The array starts uninitialised; clearing it keeps a place that the search leaves alone from
  // going out as a stray tile id.
  MjTableRows::ClearTileList(same);
  view_.TableRows().FindSameTilesInRow(tile, same);
  MjClaimRequest claim;
  // Nobody gives the tile of a concealed gang, so the own chair stands as the giver, both in the
  // request and in the meld made from it.
  claim.chair = OwnChair();
  claim.tile = tile;
  for (int i = 0; i < 3; ++i) claim.own[i] = same[i];
  std::string text;
  int32_t result = MJ_RESULT_FAILURE;
  c->SendGangById(text, MJ_REQ_GANG_CONCEALED, claim, reply, result);
  body = MeldOf(OwnChair(), claim);
  // Unlike the other gang requests this one folds the result into 1 or 0, so a pending answer
  // counts as not done.
  return result == MJ_RESULT_SUCCESS ? 1 : 0;
}

int32_t MjPlayerActions::SendBuGang(const TileId (&ids)[3], MjMeldBody& body, MjDrawReply& reply) {
  MjConnection* c = Connection("the added gang");
  if (!c) return MJ_RESULT_FAILURE;
  MjClaimRequest claim;
  claim.chair = OwnChair();
  claim.tile = table_.ClaimOption(MJ_OPTION_GANG).tile;
  for (int i = 0; i < 3; ++i) claim.own[i] = ids[i];
  std::string text;
  int32_t result = MJ_RESULT_FAILURE;
  c->SendGangById(text, MJ_REQ_GANG_ADDED, claim, reply, result);
  body = MeldOf(OwnChair(), claim);
  return result;
}

int32_t MjPlayerActions::SendChi(const TileId (&pair)[2], MjMeldBody& body) {
  MjConnection* c = Connection("the chi");
  if (!c) return MJ_RESULT_FAILURE;
  // The own tiles are left out here because a chi can often be made in more than one way: a
  // claimed 5 goes with 3 and 4, 4 and 6, or 6 and 7. The caller's pair says which is meant.
  MjClaimRequest claim = ClaimOf(table_.ClaimOption(MJ_OPTION_CHI), 0);
  claim.own[0] = pair[0];
  claim.own[1] = pair[1];
  std::string text;
  int32_t result = MJ_RESULT_FAILURE;
  c->SendChi(text, claim, result);
  body = MeldOf(OwnChair(), claim);
  // A chi takes two own tiles, so the third place must name none.
  body.own[2] = kNoTile;
  return result;
}

int32_t MjPlayerActions::SendFlower(TileId tile, MjDrawReply& reply) {
  MjConnection* c = Connection("the flower");
  std::string text;
  return c && c->SendFlower(text, tile, reply) ? 1 : 0;
}

int32_t MjPlayerActions::SendZiMoHu() {
  MjConnection* c = Connection("the hu");
  if (!c) return MJ_RESULT_FAILURE;
  MjClaimRequest claim;
  claim.chair = OwnChair();
  // CheckSelfDrawHu has put the drawn tile into the option.
  claim.tile = table_.ClaimOption(MJ_OPTION_HU).tile;
  claim.kind = MJ_HU_SELF_DRAWN;
  std::string text;
  return c->SendHu(text, claim);
}

int32_t MjPlayerActions::SendDiscardHu() {
  MjConnection* c = Connection("the hu");
  if (!c) return MJ_RESULT_FAILURE;
  const MjClaimOption& hu = table_.ClaimOption(MJ_OPTION_HU);
  MjClaimRequest claim;
  claim.chair = hu.giverChair;
  claim.tile = hu.tile;
  // A nonzero robGangKind means that the tile is taken from another chair's gang, and that kind
  // goes along in gangKind. Zero means an ordinary discard.
  claim.kind = hu.robGangKind ? MJ_HU_ROB_GANG : MJ_HU_ON_DISCARD;
  claim.gangKind = hu.robGangKind;
  std::string text;
  return c->SendHu(text, claim);
}

int32_t MjPlayerActions::SendRelay(int32_t subId, int32_t length, const uint8_t* data, int wait) {
  MjConnection* c = Connection("the relay");
  if (!c) return MJ_RESULT_FAILURE;
  if (!wait) return c->SendRelay(subId, length, data, 0);
  // `replyLength` goes in as the size of `data`; the size of the answer is taken from the returned
  // bytes.
  int32_t result = MJ_RESULT_FAILURE, replyLength = length;
  const std::vector<uint8_t> reply = c->SendRelayWithReply(subId, result, replyLength, data);
  // The answer runs the path of a relay from another client.
  if (!reply.empty() && table_.app)
    if (ServerNotifySink* sink = table_.app->GetNotifySink()) sink->Dispatch(MJ_NOTIFY_RELAY, reply.data(), reply.size());
  // The answer's handler has already run here, since Dispatch is a direct call. The value returned
  // is the request's result and not the handler's.
  return result;
}

// ---- the draw ---------------------------------------------------------------------

int MjGameBase::OPE_CatchCard() {
  MjDrawReply r;
  // Nothing on the table changes before the draw has succeeded, so a failed one leaves it as it
  // was.
  if (!actions_.SendCatch(r)) return 0;
  if (!IsSpectator() && table_.app) table_.app->FlashMainWindow();
  table_.claimPending = 0;
  rows_.PlayEffect("SndCatch");
  // The discard nobody claimed joins its row.
  flow_.MoveThrownToDiscards(0);
  rows_.PlaceDiscardRow(0);
  input_.HideArrow();
  PlaceDrawnTile(kMjOwnView, r.wallIndex, r.tile);
  rows_.RefreshHandClickEvents();
  if (MjTile* t = table_.HandPlace(kMjOwnView, 0)) {
    // The tile's proper place is read before the tile is moved. A tile that belongs at (500, 600)
    // is set to (490, 590) and slides back, and the end of the slide raises the arrival event.
    const double x = t->GetX(), y = t->GetY();
    t->SetPosition(x - kDrawSlideOffset, y - kDrawSlideOffset);
    t->Invalidate();
    if (IsWildTile(t->tileId)) t->ShowWildDrawFace();
    const EventRecord arrived = MakeEvent(GetId(), MJ_EV_DRAWN_TILE_ARRIVED);
    StartMoveTo(t, static_cast<int>(x), static_cast<int>(y), 4.0, 1.0, 0.0, &arrived);
  }
  // Flowers are played before anything else.
  if (rows_.LockNonFlowerTiles()) return 1;
  // With a flower in the hand the return above skips these offers; OnReplacementTile makes them
  // once the flower's replacement has come.
  actions_.OnMustDiscard();
  CheckSelfDrawOptions();
  // Whether hu is offered comes from the flags in the draw reply, while the gang offer above is
  // worked out from the hand.
  actions_.CheckSelfDrawHu(r.flags);
  return 1;
}

void MjPlayerActions::OnDrawnTileArrived() {
  MjTile* t = table_.HandPlace(kMjOwnView, 0);
  // The tile may have left its place during the slide, and then there is nothing to lay out or
  // announce.
  if (!t || !t->inUse) return;
  view_.TableRows().PlaceHandRow(kMjOwnView);
  if (view_.IsWildTile(t->tileId) && view_.IsWildBannerOn()) ShowCaishenBanner();
}

// ---- claims of the last discard ----------------------------------------------------

void MjPlayerActions::HoldClaim(int32_t kind) {
  // Used when a request comes back as pending. The clock keeps the kind of claim, and claimPending
  // lets a repeated added gang go without a second announcement; ClaimDone clears both.
  table_.claimPending = 1;
  view_.TableClock().SetPendingClaim(kind);
}

// Call this only after a success: it drops the held claim, and the turn no longer counts as one
// that began with a draw.
void MjPlayerActions::ClaimDone() {
  table_.claimPending = 0;
  view_.TableClock().SetPendingClaim(MJ_OPTION_NONE);
  table_.turn.drewThisTurn = 0;
}

int32_t MjPlayerActions::ThrowWait() const { return table_.info ? table_.info->GetThrowWait() : 0; }

int MjGameBase::OPE_Peng() {
  MjMeldBody body;
  const int32_t r = actions_.SendPeng(body);
  // Pending and refused both return 0, so a caller tells them apart by claimPending. In neither
  // case is a tile moved.
  if (r == MJ_RESULT_CLAIM_PENDING) {
    actions_.HoldClaim(MJ_OPTION_PENG);
    return 0;
  }
  if (r != MJ_RESULT_SUCCESS) return 0;
  actions_.ClaimDone();
  clock_.SetClockValue(actions_.ThrowWait());
  clock_.MoveTurnPointer(clock_.GetTurnPointer(), kMjOwnTurnPosition);
  // The meld is laid before the hand row is placed, so the row is arranged after its tiles have
  // gone into the meld.
  PlaceMeld(kMjOwnView, MJ_OPTION_PENG, body, 0);
  rows_.PlaceHandRow(kMjOwnView);
  input_.ShowArrowAt(kMjOwnView, body.claimed);
  actions_.OnMustDiscard();
  return 1;
}

int MjGameBase::OPE_Chi() {
  TileId chosen[kMjMaxCandidates];
  const int32_t n = rows_.GetSelectedTileIds(chosen);
  const MjClaimOption& option = table_.ClaimOption(MJ_OPTION_CHI);
  TileId pair[2];
  // Two selected tiles are taken as the pair. One is enough when the option has exactly two
  // candidates, since there is then a single way to make the chi: with 6 and 7 on offer for a
  // claimed 5, selecting either gives both. Any other selection sends nothing.
  if (n == 2) {
    pair[0] = chosen[0];
    pair[1] = chosen[1];
  } else if (n == 1 && option.candidateCount == 2) {
    pair[0] = option.candidates[0];
    pair[1] = option.candidates[1];
  } else {
    return 0;
  }
  // The pair must make a chi with the claimed tile.
  TileId list[kMjMaxCandidates], found[kMjMaxCandidates];
  // Both lists are cleared so that the search sees the two chosen tiles and no leftovers. What it
  // puts in `found` is not used; only its return value counts.
  MjTableRows::ClearTileList(list);
  MjTableRows::ClearTileList(found);
  list[0] = pair[0];
  list[1] = pair[1];
  if (!rows_.FindChiOptions(list, option.tile, found)) return 0;
  MjMeldBody body;
  const int32_t r = actions_.SendChi(pair, body);
  if (r == MJ_RESULT_CLAIM_PENDING) {
    actions_.HoldClaim(MJ_OPTION_CHI);
    return 0;
  }
  if (r != MJ_RESULT_SUCCESS) return 0;
  input_.EnableClaimButtons(0);
  actions_.ClaimDone();
  clock_.SetClockValue(actions_.ThrowWait());
  PlaceMeld(kMjOwnView, MJ_OPTION_CHI, body, 0);
  rows_.UnlockAllTiles();
  rows_.PlaceHandRow(kMjOwnView);
  input_.ShowArrowAt(kMjOwnView, body.claimed);
  actions_.OnMustDiscard();
  CheckSelfDrawOptions();
  return 1;
}

// ---- gangs ----------------------------------------------------------------------------

int MjPlayerActions::OPE_MingGang() {
  WaitCursor wait(table_.app);
  if (view_.IsSpectator()) return 0;
  MjMeldBody body;
  MjDrawReply reply;
  const int32_t r = SendMingGang(body, reply);
  if (r == MJ_RESULT_CLAIM_PENDING) {
    HoldClaim(MJ_OPTION_GANG);
    view_.TableRows().PlaceHandRow(kMjOwnView);
    return 0;
  }
  if (r != MJ_RESULT_SUCCESS) return 0;
  ClaimDone();
  MjTableClock& clock = view_.TableClock();
  clock.SetClockValue(ThrowWait());
  clock.MoveTurnPointer(clock.GetTurnPointer(), kMjOwnTurnPosition);
  view_.PlaceGang(kMjOwnView, body, 0);
  view_.TableRows().PlaceHandRow(kMjOwnView);
  view_.TableInput().ShowArrowAt(kMjOwnView, body.claimed);
  // The reply already holds the replacement tile, but it is shown after a delay. The discard is
  // therefore not asked for here, as it is after a peng; OnReplacementTile does that.
  SendReplacementLater<GangReplacementDue>(reply);
  return 1;
}

int MjPlayerActions::OPE_AnGang(TileId tile) {
  WaitCursor wait(table_.app);
  MjMeldBody body;
  MjDrawReply reply;
  // A failure also puts the gang choice and its button back to normal.
  if (!SendAnGang(tile, body, reply)) {
    CancelGangChoice();
    return 0;
  }
  table_.turn.drewThisTurn = 0;
  view_.TableClock().SetPendingClaim(MJ_OPTION_NONE);
  MjTableClock& clock = view_.TableClock();
  // The seconds are added to the time left instead of restarting the clock: with 7 left it goes to
  // 10.
  clock.SetClockValue(clock.GetClockValue() + kAnGangExtraSeconds);
  view_.TableRows().PlaceAnGang(kMjOwnView, body, 0);
  view_.TableRows().UnlockAllTiles();
  view_.TableRows().PlaceHandRow(kMjOwnView);
  view_.TableInput().EnableClaimButton(MJ_OPTION_GANG, 0);
  view_.TableInput().ShowArrowAt(kMjOwnView, tile);
  SendReplacementLater<GangReplacementDue>(reply);
  return 1;
}

int MjPlayerActions::OPE_BuGang(TileId tile) {
  WaitCursor wait(table_.app);
  TileId same[kMjMaxCandidates];
  MjTableRows::ClearTileList(same);
  view_.TableRows().FindSameTilesInRow(tile, same);
  // The senders take an array of exactly three, so the first three matches are copied out of the
  // longer list.
  const TileId ids[3] = {same[0], same[1], same[2]};
  MjClaimOption& gang = table_.ClaimOption(MJ_OPTION_GANG);
  // The tile and the giver must be in the option before either send: the announcement takes both
  // from it, and the request takes the tile.
  gang.tile = tile;
  gang.giverChair = OwnChair();
  // The announcement lets the others rob the gang; a repeat of a held
  // claim goes without it.
  if (!table_.claimPending) {
    if (!SendBuGangAnnounce(ids)) return 0;
  }
  MjMeldBody body;
  MjDrawReply reply;
  const int32_t r = SendBuGang(ids, body, reply);
  // While the others may still rob the gang nothing is laid out. The clock gets the claim wait,
  // and the held claim makes the next call skip the announcement.
  if (r == MJ_RESULT_CLAIM_PENDING) {
    view_.TableInput().EnableClaimButton(MJ_OPTION_HU, 0);
    view_.TableClock().SetClockValue(table_.info ? table_.info->GetClaimWait() : 0);
    HoldClaim(MJ_OPTION_GANG);
    view_.TableRows().PlaceHandRow(kMjOwnView);
    return 0;
  }
  if (r != MJ_RESULT_SUCCESS) return 0;
  ClaimDone();
  view_.TableClock().SetClockValue(ThrowWait());
  view_.TableRows().PlaceBuGang(kMjOwnView, body, 0);
  view_.TableRows().UnlockAllTiles();
  view_.TableRows().PlaceHandRow(kMjOwnView);
  view_.TableInput().EnableClaimButton(MJ_OPTION_GANG, 0);
  view_.TableInput().ShowArrowAt(kMjOwnView, tile);
  SendReplacementLater<GangReplacementDue>(reply);
  return 1;
}

void MjPlayerActions::CancelGangChoice() {
  table_.gangNormal = 1;
  // The choice is reset even when there is no button to redraw.
  if (Button* b = table_.gangButton) {
    ImageInfo img;
    b->SetImage(view_.FindImage(img, "btn_Gang_big", 0), 0);
    b->Invalidate();
  }
}

// ---- the flower and the replacement tile ------------------------------------------------

int MjGameBase::OPE_Flower(int32_t index) {
  // kMjLastRowPlace is itself a valid place, so the upper bound is inclusive.
  if (index < 0 || index > kMjLastRowPlace) return 0;
  MjTile* flower = table_.HandPlace(kMjOwnView, index);
  if (!flower || !flower->inUse) return 0;
  // The id is kept because the request and the later removal from the row both go by it.
  const TileId id = flower->tileId;
  rows_.PlayActionVoice(kMjOwnView, MjPlayerActions::GetActionVoiceName(MJ_VOICE_OWN_FLOWER));
  MjDrawReply reply;
  if (!actions_.SendFlower(id, reply)) return 0;
  input_.EnableClaimButtons(0);
  clock_.SetPendingClaim(MJ_OPTION_NONE);
  table_.turn.drewThisTurn = 0;
  clock_.SetClockValue(actions_.ThrowWait());
  clock_.MoveTurnPointer(clock_.GetTurnPointer(), kMjOwnTurnPosition);
  rows_.PlayEffect("SndCatch");
  // The board counts the flower only when the tile was really found in the row.
  if (MjTile* t = TakeTileFromRow(kMjOwnView, id)) {
    if (MjPlayerBoard* own = GetBoard(kMjOwnView)) own->AddFlower();
    t->ResetState();
    t->PlaceByState();
  }
  // The rest of the hand may have been locked while a flower was waiting. If the replacement is a
  // flower too, OnReplacementTile locks it again.
  rows_.UnlockAllTiles();
  ShiftRowAfterTake(kMjOwnView);
  rows_.PlaceHandRow(kMjOwnView);
  // This path returns 0 although the flower has been laid out; 1 is kept for the case where a
  // replacement is on its way.
  if (reply.tile == kNoTile) {
    // No replacement: the turn passes on.
    clock_.SetClockValue(table_.info ? table_.info->GetClaimWait() : 0);
    clock_.MoveTurnPointer(kMjOwnTurnPosition, 4);
    return 0;
  }
  actions_.SendReplacementLater<FlowerReplacementDue>(reply);
  return 1;
}

int32_t MjPlayerActions::ViewId() const { return view_.GetId(); }

void MjPlayerActions::DelayReplacement(const EventRecord& due, const MjDrawReply* kept) {
  // If the delay cannot start, no event will come for the kept reply. It is taken and thrown away
  // so that its slot does not stay used.
  if (view_.StartDelay(kReplacementDelayMs, &due)) return;
  MjDrawReply dropped;
  TakeDrawReply(kept, dropped);
}

void MjPlayerActions::OnReplacementTile(const MjDrawReply* kept) {
  MjDrawReply r;
  // Taking the reply frees its slot, so a repeated event finds nothing there and does not place
  // the tile a second time.
  if (!TakeDrawReply(kept, r)) {
    WriteRunLog("MjGameBase: a replacement tile names no kept draw reply; ignored");
    return;
  }
  if (view_.IsWildTile(r.tile) && view_.IsWildBannerOn()) ShowCaishenBanner();
  MjTableRows& rows = view_.TableRows();
  view_.PlaceDrawnTile(kMjOwnView, r.wallIndex, r.tile);
  rows.RefreshHandClickEvents();
  // The steps match those after an ordinary draw: another flower holds back the discard and the
  // offers until it is played.
  if (!rows.LockNonFlowerTiles()) {
    OnMustDiscard();
    view_.CheckSelfDrawOptions();
    CheckSelfDrawHu(r.flags);
  }
  rows.PlaceHandRow(kMjOwnView);
}

// ---- hu ------------------------------------------------------------------------------------

int MjPlayerActions::OPE_Hu() {
  if (view_.IsSpectator()) return 0;
  // Whether hu is offered is read before the buttons go off.
  const bool offered = table_.ClaimOption(MJ_OPTION_HU).enabled != 0;
  view_.TableInput().EnableClaimButtons(0);
  if (!offered) return 0;
  // A tile in the draw slot means a win by the own draw. An empty slot means that the winning tile
  // comes from another chair, which the option names.
  const int32_t r = view_.TableRows().HasDrawSlotTile(kMjOwnView) ? SendZiMoHu() : SendDiscardHu();
  if (r == MJ_RESULT_CLAIM_PENDING) {
    HoldClaim(MJ_OPTION_HU);
    return 0;
  }
  // The result of the round comes by notification.
  return r == MJ_RESULT_SUCCESS ? 1 : 0;
}

// ---- the offers after the own draw -------------------------------------------------------------

int32_t MjGameBase::CheckSelfDrawOptions() {
  if (!rows_.HasDrawSlotTile(kMjOwnView)) return 0;
  TileId list[kMjMaxCandidates];
  MjTableRows::ClearTileList(list);
  // Tiles of a laid peng are listed with the free ones, so a drawn fourth tile can be found as an
  // added gang; tiles of other melds are left out. Each tile keeps its place number, and skipped
  // places stay empty.
  for (int32_t i = 0; i <= kMjLastRowPlace && i < kMjMaxCandidates; ++i) {
    const MjTile* t = table_.HandPlace(kMjOwnView, i);
    if (t && t->inUse && (t->meldKind == 0 || t->meldKind == MJ_OPTION_PENG)) list[i] = t->tileId;
  }
  MjClaimOption& gang = table_.ClaimOption(MJ_OPTION_GANG);
  const TileId a = table_.info ? table_.info->GetWildTileA() : kNoTile;
  const TileId b = table_.info ? table_.info->GetWildTileB() : kNoTile;
  // Candidates from an earlier offer are wiped first, or they could be counted again below.
  for (TileId& c : gang.candidates) c = kNoTile;
  const int32_t result = MjHandAnGangOptions(list, kMjMaxCandidates, a, b, GetRuleFlags(), gang.candidates);
  // The candidates count only when the result carries MJ_CAN_GANG; otherwise the count is 0
  // whatever the list holds.
  gang.candidateCount = result & MJ_CAN_GANG ? MjTableRows::CountTileList(gang.candidates) : 0;
  const int32_t offered = gang.candidateCount > 0 ? 1 : 0;
  input_.EnableClaimButton(MJ_OPTION_GANG, offered);
  return offered;
}

int32_t MjPlayerActions::CheckSelfDrawHu(int32_t flags) {
  MjTile* drawn = table_.HandPlace(kMjOwnView, 0);
  if (!drawn || !drawn->inUse) return 0;
  MjClaimOption& hu = table_.ClaimOption(MJ_OPTION_HU);
  // The tile is stored even when hu is not offered, and SendZiMoHu later reads it from here.
  hu.tile = drawn->tileId;
  const int32_t offered = flags & MJ_DRAW_SELF_HU ? 1 : 0;
  view_.TableInput().EnableClaimButton(MJ_OPTION_HU, offered);
  return offered;
}

// ---- the wild-tile banner ---------------------------------------------------------------------------

void MjPlayerActions::ShowCaishenBanner() {
  double x = 0, y = 0;
  if (MjTile* drawn = table_.HandPlace(kMjOwnView, 0); drawn && drawn->inUse) {
    // This puts a tile that is still sliding at its final place, so the banner is not set at a
    // point along the way.
    drawn->PlaceByState();
    x = drawn->GetX();
    y = drawn->GetY();
  }
  // The sprite is created once and reused. If that fails nothing is shown, and the next call tries
  // again.
  if (!table_.wildBanner) {
    table_.wildBanner = view_.CreateSprite("1366_caishen");
    if (!table_.wildBanner) return;
    table_.wildBanner->SetDepth(kWildBannerDepth);
  }
  MjRect main;
  view_.TableLayout().GetMainRect(main);
  const int width = view_.GetScreenWidth();
  const char* name;
  // Either a narrow screen or a narrow main area picks the small image: 1280 wide with a main area
  // of 700 gives 800_caishen. With a main area of 800 or more, 1280 gives 1024_caishen, 1366 gives
  // 1366_caishen and 1600 gives 1600_caishen. The small image is also raised 2 more.
  if (width < 1024 || main.right - main.left < 800) {
    name = "800_caishen";
    y -= 12;
  } else {
    name = width > 1599 ? "1600_caishen" : width > 1365 ? "1366_caishen" : "1024_caishen";
    y -= 10;
  }
  SpriteObject* banner = table_.wildBanner;
  ImageInfo img;
  banner->SetImage(view_.FindImage(img, name, 0), 1);
  banner->SetPosition(x, y);
  MjShowPart(banner, true);
  const EventRecord done = MakeEvent(view_.GetId(), MJ_EV_WILD_BANNER_DONE);
  view_.StartFrameAnimation(banner, 1, -1, 0, 0, &done);
}

// ---- the voices ---------------------------------------------------------------------------------------

const char* MjPlayerActions::GetActionVoiceName(int32_t index) {
  // The voice constants index this table, so an entry cannot be moved without changing them. An
  // index outside 0 to 13 gives an empty name and not null.
  static constexpr const char* kNames[] = {"peng0", "peng1", "gang0", "gang1", "gang0", "gang2", "gang0",
                                           "gang2", "chi0",  "chi1",  "hu0",   "hu1",   "hua0",  "hua1"};
  return index >= 0 && index < static_cast<int32_t>(std::size(kNames)) ? kNames[index] : "";
}

// ---- kept draw replies -----------------------------------------------------

const MjDrawReply* MjPlayerActions::KeepDrawReply(const MjDrawReply& reply) {
  // The first free slot takes a copy, and the address of that copy is the key by which
  // TakeDrawReply finds it again. When all slots are used the result is null.
  for (MjKeptReply& k : table_.keptReplies) {
    if (k.used) continue;
    k.reply = reply;
    k.used = true;
    return &k.reply;
  }
  WriteRunLog("MjGameBase: no room for another draw reply; the replacement tile waits for the table record");
  return nullptr;
}

bool MjPlayerActions::TakeDrawReply(const MjDrawReply* kept, MjDrawReply& out) {
  for (MjKeptReply& k : table_.keptReplies) {
    // Only addresses are compared and `kept` is never read through, so a null or outdated pointer
    // matches no used slot or is simply refused once its slot is free.
    if (!k.used || &k.reply != kept) continue;
    out = k.reply;
    k.used = false;
    return true;
  }
  return false;
}
