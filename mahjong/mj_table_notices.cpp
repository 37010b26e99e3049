// The table view's notification handlers: what each notification of the
// mahjong dispatcher changes on the table.
#include "mahjong/mj_table_notices.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/engine_log.h"
#include "engine/widgets/image_font.h"
#include "engine/widgets/markup_escape.h"
#include "frame/game_frame_view.h"
#include "frame/request_boards.h"
#include "mahjong/mj_app_base.h"
#include "mahjong/mj_checks.h"
#include "mahjong/mj_game_base.h"
#include "mahjong/mj_game_info.h"
#include "mahjong/mj_notify_base.h"
#include "mahjong/mj_requests.h"
#include "mahjong/mj_scene_base.h"
#include "net/player_records.h"
#include "panels/advert_bar.h"

namespace {

// The colour of a player's start line.
constexpr int kStartedColour = 8421504;
// The look-on lines' colour.
constexpr int kLookOnColour = 2906200;
// The colour of the offline line.
constexpr int kOfflineColour = 0;
// The scene's integer variable with the colour of players' names.
constexpr int kNameColourVar = 50014;
// The request board stands above the table's own boards.
constexpr double kRequestBoardDepth = 90000;
// The concealed gang's voice adds three seconds to the clock.
constexpr int32_t kAnGangExtraSeconds = 3;
// The advert page's element that the game over clicks.
constexpr const char* kRefreshRanking = "刷新排名";

// Leaves own[2] at its default, because a three-tile meld reads just the first two own tiles.
MjMeldBody MeldOf(const MjMeldDone& n) {
  MjMeldBody b;
  b.ownerChair = n.chair;
  b.giverChair = n.giverChair;
  b.claimed = n.claimed;
  b.own[0] = n.own[0];
  b.own[1] = n.own[1];
  return b;
}

// The gang's tile goes into claimed for all three kinds of gang, and the placing functions read it
// from there as the fourth tile.
MjMeldBody MeldOf(const MjGangDone& n) {
  MjMeldBody b;
  b.ownerChair = n.chair;
  b.giverChair = n.giverChair;
  b.claimed = n.tile;
  for (int i = 0; i < 3; ++i) b.own[i] = n.own[static_cast<size_t>(i)];
  return b;
}

}  // namespace

// ---- shared steps ------------------------------------------------------------------

int32_t MjTableNotices::ThrowWait() const { return table_.info ? table_.info->GetThrowWait() : 0; }

// Without game information both waits are 0.
int32_t MjTableNotices::ClaimWait() const { return table_.info ? table_.info->GetClaimWait() : 0; }

// Picks the tile that leaves a hand whose faces are unknown: the drawn tile if there is one, else
// the last of the hand. Its place is emptied, so the caller has to lay the tile somewhere or reset
// it. An invalid view or an empty hand gives null.
MjTile* MjTableNotices::TakeHiddenTile(int32_t view) {
  if (!MjTableState::ValidView(view)) return nullptr;
  // A reference to the place itself, so clearing it below empties the row.
  MjTile*& drawn = table_.HandPlace(view, 0);
  if (drawn && drawn->inUse) {
    MjTile* t = drawn;
    drawn = nullptr;
    return t;
  }
  const int32_t last = view_.TableRows().GetLastHandIndex(view);
  if (last < 0) return nullptr;
  MjTile* t = table_.HandPlace(view, last);
  table_.HandPlace(view, last) = nullptr;
  return t;
}

// Moves the discarded tile from the row to the thrown place. A known row gives the tile with that
// id, a hidden one whichever TakeHiddenTile picks. If there is none, the event is logged and the
// row is still put in order.
void MjTableNotices::ShowThrownTile(int32_t view, TileId tile) {
  MjTableRows& rows = view_.TableRows();
  const bool known = rows.IsRowFaceKnown(view);
  MjTile* t = nullptr;
  if (known) {
    t = view_.TakeTileFromRow(view, tile);
    if (!t) WriteRunLog("MjGameBase: view %d does not hold the discarded tile %d", view, tile);
  } else {
    t = TakeHiddenTile(view);
    if (!t) WriteRunLog("MjGameBase: view %d holds no tile to discard %d", view, tile);
  }
  if (t) {
    // A thrown tile nobody took before this one joins the discards.
    if (table_.ThrownPlace(view)) view_.RoundFlow().MoveThrownToDiscards(view);
    // An id outside the tile set is not shown: the tile is laid face down with the hidden id.
    const bool face = MjIsTile(tile, MjTableBounds::Of(kMjMaxChairs, view_.GetTileCount()));
    t->tileId = face ? tile : kHiddenTile;
    t->faceUp = face ? 1 : 0;
    rows.LayThrownTile(view, t);
  }
  // A known row may have lost a tile from its middle, so it is closed up before it is placed.
  if (known) view_.ShiftRowAfterTake(view);
  rows.PlaceHandRow(view);
}

// Prepares the own player's answer to another seat's discard. e is the view that discarded and g
// the view whose turn comes next. The options are cleared and filled first, and the buttons are
// switched last.
void MjTableNotices::OfferDiscardClaims(const MjDiscardNotice& n, int32_t e, int32_t g) {
  MjAppBase* app = table_.app;
  const int32_t ownChair = app ? app->GetChairNo() : -1;
  // A chair outside the flags that came with the notice counts as having no claim.
  auto flagsOfView = [&](int32_t v) -> int32_t {
    const int32_t chair = view_.ViewToChair(v);
    return chair >= 0 && chair < static_cast<int32_t>(n.claimFlags.size()) ? n.claimFlags[static_cast<size_t>(chair)]
                                                                           : 0;
  };
  const int32_t own = ownChair >= 0 && ownChair < static_cast<int32_t>(n.claimFlags.size())
                          ? n.claimFlags[static_cast<size_t>(ownChair)]
                          : 0;
  // The two views that neither discarded nor are the own seat; with three
  // players only the first is a seat.
  int32_t others[2] = {-1, -1};
  // With four players and view 0 discarding, others becomes 1 and 2. With three players view 1 is
  // no seat, so it becomes 2 and -1, and the missing one counts as no claim.
  int32_t count = 0;
  for (int32_t v = 0; v < kMjOwnView && count < 2; ++v)
    if (v != e && (table_.playerCount != 3 || v != 1)) others[count++] = v;
  const int32_t p = others[0] >= 0 ? flagsOfView(others[0]) : 0;
  const int32_t q = table_.playerCount == 3 || others[1] < 0 ? 0 : flagsOfView(others[1]);

  // Quick pass: nobody may claim, so the own draw comes almost at once.
  if (table_.info && table_.info->GetWord108() != 0 && own == 0 && p == 0 && q == 0) {
    table_.turn.discardPending = 0;
    // The short clock applies just when the own seat is next. Otherwise the code goes on, and
    // since own is 0 it clears the options and switches every claim button off.
    if (view_.TableClock().GetTurnPointer() == kMjOwnTurnPosition) {
      view_.TableClock().SetClockValue(1);
      return;
    }
  }
  const int32_t othersMayHu = ((p | q) & MJ_CLAIM_HU) ? 1 : 0;
  // Each option is wiped before it is filled, so no candidates of an earlier discard survive. The
  // loop needs the option values from peng to guo to follow one another.
  for (int kind = MJ_OPTION_PENG; kind <= MJ_OPTION_GUO; ++kind) {
    MjClaimOption& o = table_.ClaimOption(kind);
    o.Clear();
    o.giverChair = n.chair;
    o.tile = n.tile;
    o.otherMayHu = othersMayHu;
  }
  MjTableRows& rows = view_.TableRows();
  // One copy of the own hand serves all the candidate searches, so they agree with each other.
  TileId hand[kMjMaxCandidates];
  view_.RoundFlow().GetHandTileIds(kMjOwnView, hand);
  MjClaimOption& peng = table_.ClaimOption(MJ_OPTION_PENG);
  rows.FindPengOptions(hand, n.tile, peng.candidates);
  peng.candidateCount = MjTableRows::CountTileList(peng.candidates);
  MjClaimOption& gang = table_.ClaimOption(MJ_OPTION_GANG);
  rows.FindGangOptions(hand, n.tile, gang.candidates);
  gang.candidateCount = MjTableRows::CountTileList(gang.candidates);
  // Only the player just before the own seat gives a chi.
  if (g == kMjOwnView) {
    MjClaimOption& chi = table_.ClaimOption(MJ_OPTION_CHI);
    rows.FindChiOptions(hand, n.tile, chi.candidates);
    chi.candidateCount = MjTableRows::CountTileList(chi.candidates);
    chi.otherMayHu = flagsOfView(2);
  }
  MjTableInput& input = view_.TableInput();
  // The flags in the notice alone decide which buttons are enabled; the candidate lists do not.
  // Each button is set either way, which also switches off one left over from before.
  input.EnableClaimButton(MJ_OPTION_PENG, (own & MJ_CLAIM_PENG) ? 1 : 0);
  input.EnableClaimButton(MJ_OPTION_GANG, (own & MJ_CLAIM_GANG) ? 1 : 0);
  input.EnableClaimButton(MJ_OPTION_CHI, (own & MJ_CLAIM_CHI) ? 1 : 0);
  input.EnableClaimButton(MJ_OPTION_HU, (own & MJ_CLAIM_HU) ? 1 : 0);
  input.EnableClaimButton(MJ_OPTION_GUO, (own & MJ_CLAIM_GUO) ? 1 : 0);
}

// The own client lays its meld when the player makes it, so the notice that follows must not lay
// it twice. An open tile with the claimed id in the own row shows that it is done. A spectator
// makes no moves and gets false.
bool MjTableNotices::IsOwnMeldEcho(int32_t chair, TileId meldTile) const {
  if (view_.IsSpectator() || !table_.app || chair != table_.app->GetChairNo()) return false;
  for (int32_t i = 0; i <= kMjLastRowPlace; ++i) {
    const MjTile* t = table_.HandPlace(kMjOwnView, i);
    if (t && t->inUse && !t->concealed && t->tileId == meldTile) return true;
  }
  return false;
}

// The own flower leaves the row when the player lays it, so its absence marks the notice as an
// echo. If it is still there, the notice is carried out.
bool MjTableNotices::IsOwnFlowerEcho(int32_t chair, TileId flower) const {
  if (view_.IsSpectator() || !table_.app || chair != table_.app->GetChairNo()) return false;
  return view_.TableRows().FindTileInRow(kMjOwnView, flower) < 0;
}

// ---- a player's start and the boards ------------------------------------------------------

int MjGameBase::OnPlayerStarted(int chair) {
  MjAppBase* app = table_.app;
  // The own start writes no chat line, but the board below is marked ready for any chair.
  if (app && chair != app->GetChairNo()) {
    char line[256];
    std::snprintf(line, sizeof line, "<c=%d> %s 已经开始\r\n", kStartedColour,
                  EscapeMarkup(app->GetSeatDisplayName(chair)).c_str());
    app->AppendChatLine(line);
  }
  if (MjPlayerBoard* b = GetBoard(ChairToView(chair))) b->ShowReady();
  return 1;
}

// Fills or clears each board by whether its seat is taken. Without an application there are no
// chairs to visit, and the wait sign is still brought up; ShowWaitSign itself declines once the
// table is entered.
int MjGameBase::OnBoardsRefresh() {
  const int32_t chairs = table_.app ? table_.app->GetChairCount() : 0;
  for (int32_t chair = 0; chair < chairs && chair < kMjMaxChairs; ++chair) {
    MjPlayerBoard* b = GetBoard(ChairToView(chair));
    if (!b) continue;
    if (IsSeatOccupied(chair))
      b->SetPlayer(chair);
    else
      b->ClearPlayer();
  }
  layout_.ShowWaitSign();
  return 1;
}

// ---- draws and discards ----------------------------------------------------------------

int MjGameBase::OnDiscard(const MjDiscardNotice& n) {
  const int32_t e = ChairToView(n.chair);
  const int32_t ownChair = table_.app ? table_.app->GetChairNo() : -1;
  // The echo is recognised by the empty drawn-tile place. If the own seat still holds a drawn
  // tile, the discard was not made here and is shown like anyone else's.
  const bool spectator = IsSpectator();
  // The own discard is on the table already.
  if (!spectator && n.chair == ownChair && !rows_.HasDrawSlotTile(kMjOwnView)) return 1;
  rows_.PlayEffect("SndThrow");
  if (MjIsTile(n.tile, MjTableBounds::Of(kMjMaxChairs, GetTileCount()))) rows_.PlayTileVoice(e, n.tile);
  notices_.ShowThrownTile(e, n.tile);
  clock_.SetPendingClaim(MJ_OPTION_NONE);
  clock_.SetClockValue(notices_.ClaimWait());
  table_.turn.drewThisTurn = 0;
  // Marks the discard as open to claims; OfferDiscardClaims takes the mark back when nobody can
  // claim.
  table_.turn.discardPending = 1;
  const int32_t g = PrevView(e);
  // Turn positions are twice the view number, so view 2 is position 4. The pointer goes from the
  // discarder to the seat that follows.
  clock_.MoveTurnPointer(2 * e, 2 * g);
  // A spectator cannot claim, and nobody claims a discard of their own.
  if (spectator || e == kMjOwnView) return 1;
  notices_.OfferDiscardClaims(n, e, g);
  return 1;
}

int MjGameBase::OnTileDrawn(const MjTileDrawnNotice& n) {
  const int32_t a = ChairToView(n.chair);
  // A draw means that the previous discard went unclaimed, and b is the view whose thrown tile is
  // now settled.
  const int32_t b = NextView(a);
  // The own draw is on the table already.
  if (!IsSpectator() && table_.app && n.chair == table_.app->GetChairNo() && rows_.HasDrawSlotTile(kMjOwnView))
    return 1;
  rows_.PlayEffect("SndCatch");
  // The thrown tile has to join the discards before their row is placed, or the row would be laid
  // out without it.
  flow_.MoveThrownToDiscards(b);
  rows_.PlaceDiscardRow(b);
  PlaceDrawnTile(a, n.wallIndex, n.tile);
  rows_.PlaceHandRow(a);
  table_.turn.drewThisTurn = 1;
  clock_.SetClockValue(notices_.ThrowWait());
  clock_.MoveTurnPointer(clock_.GetTurnPointer(), 2 * a);
  // With a new tile drawn, the claims on the old discard have lapsed, and so has the arrow that
  // pointed at a claimed tile.
  input_.CancelPendingClaim();
  input_.HideArrow();
  return 1;
}

// The clock runs its own expiry at once, so a timeout announced from outside ends like one counted
// here.
int MjGameBase::OnOperationTimeout() {
  clock_.ExpireNow();
  return 1;
}

// ---- claims announced -------------------------------------------------------------------

int MjGameBase::OnPengAnnounced(const MjClaimAnnounced& n) {
  // An announcement only speaks. The tiles move when OnPengDone arrives.
  rows_.PlayActionVoice(ChairToView(n.chair), MjPlayerActions::GetActionVoiceName(MJ_VOICE_PENG));
  return 1;
}

int MjGameBase::OnChiAnnounced(const MjClaimAnnounced& n) {
  rows_.PlayActionVoice(ChairToView(n.chair), MjPlayerActions::GetActionVoiceName(MJ_VOICE_CHI));
  // The players who may claim the same tile with a higher rank keep their time.
  clock_.SetClockValue(notices_.ClaimWait());
  return 1;
}

// Kind 1 has its own voice and all others share one; kind 2 also restarts the claim time. The rest
// concerns only an own seat whose flags allow hu.
int MjGameBase::OnGangAnnounced(const MjGangAnnounced& n) {
  rows_.PlayActionVoice(ChairToView(n.chair), MjPlayerActions::GetActionVoiceName(
                                                  n.kind == 1 ? MJ_VOICE_GANG_ON_DISCARD : MJ_VOICE_GANG_OTHER));
  if (n.kind == 2) clock_.SetClockValue(notices_.ClaimWait());
  const int32_t own = table_.app ? table_.app->GetChairNo() : -1;
  // Leaves early for a spectator and for an own chair without an entry in the flags, which keeps
  // the index below in range.
  if (IsSpectator() || own < 0 || own >= static_cast<int32_t>(n.claimFlags.size())) return 1;
  if (!(n.claimFlags[static_cast<size_t>(own)] & MJ_CLAIM_HU)) return 1;
  // The own seat may rob the gang.
  MjClaimOption& hu = table_.ClaimOption(MJ_OPTION_HU);
  // Only the hu option is written, with the gang's kind beside the tile and the giver, so that a
  // later hu can tell a robbed gang from a win on a discard.
  hu.robGangKind = n.kind;
  hu.tile = n.tile;
  hu.giverChair = n.giverChair;
  hu.enabled = 1;
  input_.EnableClaimButton(MJ_OPTION_HU, 1);
  input_.EnableClaimButton(MJ_OPTION_GUO, 1);
  return 1;
}

// ---- claims made ----------------------------------------------------------------------------

namespace {

// A peng or a chi laid in the claimer's row: the arrow on the claimed
// tile, the claimer to discard.
int LayMeldDone(MjGameBase& view, int32_t kind, const MjMeldDone& n) {
  MjTableState& table = view.State();
  // Must be asked before anything is placed, because laying the meld would itself make the answer
  // true.
  if (view.TableNotices().IsOwnMeldEcho(n.chair, n.claimed)) return 1;
  const int32_t a = view.ChairToView(n.chair);
  view.PlaceMeld(a, kind, MeldOf(n), 0);
  // The row is placed after the meld has taken its tiles, so the gap closes at once.
  view.TableRows().PlaceHandRow(a);
  view.TableInput().ShowArrowAt(a, n.claimed);
  // The claimer got a tile from another seat, not from the wall, and now has to discard.
  table.turn.drewThisTurn = 0;
  MjTableClock& clock = view.TableClock();
  clock.SetClockValue(view.TableNotices().ThrowWait());
  // The pointer starts from wherever it stands, since a claim can pass over seats: with view 0
  // claiming while it is at 4, it goes from 4 to 0.
  clock.MoveTurnPointer(clock.GetTurnPointer(), 2 * a);
  view.TableInput().CancelPendingClaim();
  return 1;
}

}  // namespace

int MjGameBase::OnPengDone(const MjMeldDone& n) { return LayMeldDone(*this, MJ_OPTION_PENG, n); }

int MjGameBase::OnChiDone(const MjMeldDone& n) { return LayMeldDone(*this, MJ_OPTION_CHI, n); }

// Each kind of gang has its own placement, and all share the ending: the turn goes to the gang's
// owner, who receives a replacement tile. An own gang that is already laid is left alone.
int MjGameBase::OnGangDone(int32_t code, const MjGangDone& n) {
  if (notices_.IsOwnMeldEcho(n.chair, n.tile)) return 1;
  const int32_t b = ChairToView(n.chair);
  const MjMeldBody body = MeldOf(n);
  switch (code) {
    case MJ_NOTIFY_GANG_DONE_A:
      PlaceGang(b, body, 0);
      rows_.PlaceHandRow(b);
      table_.turn.drewThisTurn = 0;
      clock_.SetClockValue(notices_.ThrowWait());
      break;
    case MJ_NOTIFY_GANG_DONE_C:
      rows_.PlaceBuGang(b, body, 0);
      rows_.PlaceHandRow(b);
      clock_.SetClockValue(notices_.ThrowWait());
      break;
    default:  // the concealed gang
      rows_.PlayActionVoice(b, MjPlayerActions::GetActionVoiceName(MJ_VOICE_AN_GANG));
      rows_.PlaceAnGang(b, body, 0);
      rows_.PlaceHandRow(b);
      // Adds to the time that is running instead of restarting it: 12 seconds left become 15.
      clock_.SetClockValue(clock_.GetClockValue() + kAnGangExtraSeconds);
      break;
  }
  clock_.MoveTurnPointer(clock_.GetTurnPointer(), 2 * b);
  // Has to follow the placement, because an added or concealed gang from a hidden hand uses up the
  // tile in the drawn-tile place.
  PlaceDrawnTile(b, n.replacementWallIndex, n.replacement);
  input_.ShowArrowAt(b, n.tile);
  input_.CancelPendingClaim();
  return 1;
}

int MjGameBase::OnFlowerDone(const MjFlowerDone& n) {
  // The own flower is laid out, and its replacement drawn, by the own
  // operation; its echo changes nothing.
  if (notices_.IsOwnFlowerEcho(n.chair, n.flower)) return 1;
  const int32_t a = ChairToView(n.chair);
  rows_.PlayActionVoice(a, MjPlayerActions::GetActionVoiceName(MJ_VOICE_FLOWER));
  // A known row gives up the flower by its id. A hidden row cannot tell which tile it was, so it
  // gives the drawn tile or else its last one.
  if (rows_.IsRowFaceKnown(a)) {
    if (MjTile* t = TakeTileFromRow(a, n.flower)) {
      t->ResetState();
      t->PlaceByState();
    }
    ShiftRowAfterTake(a);
  } else if (MjTile* t = notices_.TakeHiddenTile(a)) {
    t->ResetState();
    t->PlaceByState();
  }
  rows_.PlaceHandRow(a);
  if (MjPlayerBoard* board = GetBoard(a)) board->AddFlower();
  table_.turn.drewThisTurn = 0;
  clock_.SetClockValue(notices_.ThrowWait());
  clock_.MoveTurnPointer(clock_.GetTurnPointer(), 2 * a);
  // The turn was first moved to the player who laid the flower; without a replacement it moves on
  // from there to the following seat, with the claim time on the clock.
  if (n.replacement == kNoTile) {
    // No replacement: the turn passes on.
    clock_.MoveTurnPointer(2 * a, 2 * PrevView(a));
    clock_.SetClockValue(notices_.ClaimWait());
    return 1;
  }
  PlaceDrawnTile(a, n.replacementWallIndex, n.replacement);
  input_.CancelPendingClaim();
  return 1;
}

// ---- relays and players' states ---------------------------------------------------------

// The dispatcher has read the relay's chair word for the sub-ids that name
// a chair; each handler takes the header and that word.
int MjGameBase::OnRelay(const MjRelayNotice& relay) {
  // Sorts relays by sub-id. The auto-play pair is tested first and returns the clock's own result.
  // The others are matched by range, and a sub-id in neither range changes nothing and still
  // returns 1.
  const int32_t sub = relay.header.subId;
  // Auto-play on and off count only from the user seated at the chair they
  // name: the clock's check reads the relay's sender.
  if (sub == MJ_RELAY_AUTO_PLAY_ON || sub == MJ_RELAY_AUTO_PLAY_OFF)
    return clock_.OnAutoPlayRelay(relay.header, relay.chairWord);
  if (sub >= MJ_RELAY_PLAYER_BACK && sub <= MJ_RELAY_STATE_LAST) {
    OnRelayPlayerState(relay.header, relay.chairWord);
  } else if (sub >= MJ_RELAY_IGNORED_FIRST && sub <= MJ_RELAY_IGNORED_LAST) {
    OnRelayOther(relay.header);
  }
  return 1;
}

void MjGameBase::OnRelayPlayerState(const MjRelayHeader& relay, const RelayChairWord& word) {
  // The chair comes from the message, so it is checked against the number of players before it is
  // turned into a view.
  if (word.chair < 0 || word.chair >= table_.playerCount) return;
  const int32_t view = ChairToView(word.chair);
  switch (relay.subId) {
    case MJ_RELAY_PLAYER_BACK: {
      MjPlayerBoard* b = GetBoard(view);
      // A return counts only for a player marked offline, so a repeated message writes no second
      // line.
      if (!b || !b->IsOffline()) return;
      if (MjAppBase* app = table_.app) {
        char line[256];
        // The colour is the scene variable that SetupMetrics sets. The name is escaped because the
        // line is markup and a name could hold tag characters.
        std::snprintf(line, sizeof line, " <z=qz系统通知> <c=%d>%s重新回到了游戏!\r\n", GetIntVar(kNameColourVar),
                      EscapeMarkup(app->GetSeatName(word.chair)).c_str());
        app->AppendChatLine(line);
      }
      b->SetOffline(0);
      MjShowPart(table_.clockHand, true);
      MjShowPart(table_.clockDigits, true);
      return;
    }
    default: return;
  }
}

// The message names a user, so the chair has to be looked up first. A user without a seat in this
// game gives 0, and the table stays as it was.
int MjGameBase::OnPlayerOffline(int32_t userId) {
  MjAppBase* app = table_.app;
  if (!app) return 0;
  const int32_t chair = app->GetUserChair(userId);
  if (chair < 0 || chair >= table_.playerCount) return 0;
  if (!IsSpectator() && chair == app->GetChairNo()) {
    // The server counts the own client as gone: tell the table it is here.
    actions_.SendRelay(MJ_RELAY_TABLE_RESET, 0, nullptr, 0);
    return 1;
  }
  char line[256];
  std::snprintf(line, sizeof line, " <z=qz系统通知> <c=%d>%s掉线了!\r\n", kOfflineColour,
                EscapeMarkup(app->GetSeatName(chair)).c_str());
  app->AppendChatLine(line);
  // This mark is what OnRelayPlayerState looks for when the player comes back.
  if (MjPlayerBoard* b = GetBoard(ChairToView(chair))) b->SetOffline(1);
  return 1;
}

// ---- look-on requests --------------------------------------------------------------

int MjGameBase::OnLookOnRequest(int32_t spectator) { return notices_.OpenLookOnRequest(spectator) ? 1 : 0; }

// Writes the chat line for each answer, then acts only when this client is the spectator
// concerned. An allowed answer changes no tiles here: their ids arrive through OnHandsRevealed.
int MjGameBase::OnLookOnAnswer(const MjLookOnAnswer& answer) {
  const int32_t watchedChair = answer.watchedChair;
  const int32_t spectator = answer.spectator;
  const bool allowed = answer.allowed != 0;
  notices_.WriteLookOnAnswer(answer.watchedUser, spectator, allowed);
  // The spectator who was refused no longer sees the watched hand.
  const bool ownAnswer = IsSpectator() && table_.app && watchedChair == table_.app->GetChairNo() &&
                         spectator == table_.app->GetUserId();
  if (ownAnswer && !allowed && rows_.IsRowFaceKnown(kMjOwnView)) {
    rows_.HideRowFaces(kMjOwnView);
    // The row is placed again so that the tiles are drawn with their faces now hidden.
    rows_.PlaceHandRow(kMjOwnView);
    PlaySound("SndTanPai", 1, nullptr);
  }
  return 1;
}

int MjGameBase::OnHandsRevealed(const MjHandsRevealed& hand) {
  // Only the hand of the chair this view sits at is taken; others are ignored.
  if (!table_.app || hand.chair != table_.app->GetChairNo()) return 1;
  TileId list[kTileListSize];
  MjTableRows::ClearTileList(list);
  // A longer list is cut to the array's size, and a shorter one leaves the remaining entries
  // cleared.
  const size_t n = std::min<size_t>(hand.tiles.size(), kTileListSize);
  for (size_t i = 0; i < n; ++i) list[i] = hand.tiles[i];
  rows_.SetRowTileIds(kMjOwnView, 0, list);
  // Only concealed tiles that now have an id are turned up. Tiles laid in melds keep their faces,
  // so a concealed gang stays as it was.
  for (int32_t i = 0; i <= kMjLastHandPlace; ++i)
    if (MjTile* t = table_.HandPlace(kMjOwnView, i); t && t->concealed && t->tileId != kHiddenTile) t->faceUp = 1;
  input_.PlaySortEffect();
  rows_.PlaceHandRow(kMjOwnView);
  PlaySound("SndTanPai", 1, nullptr);
  return 1;
}

// Boards are kept by id, not by pointer, because a board can be destroyed elsewhere. An id that no
// longer leads to a message box, or leads to an answered one, is dropped.
void MjTableNotices::ForgetClosedBoards() {
  std::erase_if(lookOnBoards_, [&](const LookOnBoard& b) {
    auto* box = dynamic_cast<SystemMessageBox*>(view_.FindObject(b.boardId));
    return !box || box->HasAnswered();
  });
}

// Applies the same test as ForgetClosedBoards but leaves the list alone. The spectators come out
// in the order in which their boards were opened.
std::vector<int32_t> MjTableNotices::OpenLookOnRequests() const {
  std::vector<int32_t> out;
  for (const LookOnBoard& b : lookOnBoards_) {
    auto* box = dynamic_cast<SystemMessageBox*>(view_.FindObject(b.boardId));
    if (box && !box->HasAnswered()) out.push_back(b.spectator);
  }
  return out;
}

// Opens a board on which the player allows or refuses a spectator. Returns false when the user has
// no record at the table or the board cannot be opened, and then remembers no new entry.
bool MjTableNotices::OpenLookOnRequest(int32_t spectator) {
  MjAppBase* app = table_.app;
  const PLAYER_RECORD* r = app ? app->FindUserRecord(spectator) : nullptr;
  if (!r) {
    WriteRunLog("MjGameBase: a look-on request from user %d, who is not at the table; ignored", spectator);
    return false;
  }
  // Closed boards go first, so an entry found by the loop below stands for a board that is still
  // open.
  ForgetClosedBoards();
  // The same spectator asking again: the new board takes the old one's place.
  for (auto it = lookOnBoards_.begin(); it != lookOnBoards_.end(); ++it) {
    if (it->spectator != spectator) continue;
    if (GameObject* old = view_.FindObject(it->boardId)) {
      WriteRunLog("MjGameBase: user %d asks to see the hand again; the earlier request board closes unanswered",
                  spectator);
      // The board's running actions are stopped while it still exists, since they are found by its
      // id.
      view_.StopActionsOf(old->GetId());
      view_.DestroyObject(old, 1);
    }
    // Erasing makes the iterator invalid, so the loop has to end here. One entry at most is kept
    // for each spectator, which is why nothing further needs to be searched.
    lookOnBoards_.erase(it);
    break;
  }
  GameFrameView* frame = GetFrameView();
  // Held in a named string so that the pointer passed to Setup stays valid during the call. An
  // empty name is passed as null.
  const std::string avatar = frame ? frame->GetCharacterImage(r->characterId, 1) : std::string();
  // Both answers send the same event with the spectator's id and differ in the last value, 1 to
  // allow and 0 to refuse.
  const EventRecord allow = MakeEvent(view_.GetId(), MJ_FE_LOOK_ON_ANSWERED, spectator, 1);
  const EventRecord refuse = MakeEvent(view_.GetId(), MJ_FE_LOOK_ON_ANSWERED, spectator, 0);
  auto* box = OpenBoard<ViewCardsRequestBox>(view_);
  if (!box) return false;
  box->Setup(r->Nickname(), avatar.empty() ? nullptr : avatar.c_str(), &allow, &refuse);
  box->SetDraggable(1);
  box->SetDepth(kRequestBoardDepth);
  box->Invalidate();
  // Remembered only once the board exists, so the list never gets an entry for a board that failed
  // to open.
  lookOnBoards_.push_back({spectator, box->GetId()});
  view_.PlaySound("SndHi", 1, nullptr);
  // Any other kind of frame view skips this step, and the board stays where OpenBoard put it.
  if (auto* scene = dynamic_cast<MjSceneBase*>(frame)) scene->ShowRequestBoard(box);
  return true;
}

void MjTableNotices::WriteLookOnAnswer(int32_t watched, int32_t spectator, bool allowed) {
  MjAppBase* app = table_.app;
  if (!app) return;
  char line[256];
  // Both names are escaped because the line is markup. A line longer than the buffer is cut off,
  // not written past its end.
  std::snprintf(line, sizeof line, " <c=%d>%s%s%s看牌 \r\n", kLookOnColour,
                EscapeMarkup(app->GetUserName(watched)).c_str(), allowed ? "允许" : "禁止",
                EscapeMarkup(app->GetUserName(spectator)).c_str());
  app->AppendChatLine(line);
}

// ---- game over --------------------------------------------------------------------------

void MjGameBase::OnGameOver(const GameEndRecord& end) {
  // Ends the round in a fixed order: input and clock stop first, then each hand is revealed, and
  // the phase changes last.
  const bool spectator = IsSpectator();
  if (!spectator && table_.app) table_.app->FlashMainWindow();
  if (end.hasWinner == 0) rows_.PlayEffect("SndTanPai");
  clock_.StopClock();
  input_.ShowClaimButtons(0);
  flow_.ShowGameInfoPanel(0);
  input_.HideArrow();
  // Done before the hands are revealed, so no tile goes into the final display still locked.
  rows_.UnlockAllTiles();
  const MjTableBounds bounds = MjTableBounds::Of(table_.playerCount, GetTileCount());
  // The result may carry no usable winning tile, so each step that shows or removes that tile asks
  // this first.
  const bool winningFace = MjIsTile(end.winningTile, bounds);
  for (int32_t chair = 0; chair < table_.playerCount && chair < kMjMaxChairs; ++chair) {
    const int32_t v = ChairToView(chair);
    TileId list[kTileListSize];
    MjTableRows::ClearTileList(list);
    // The hand as the game information holds it: at most the list's 32
    // tiles, each of the set.
    const int32_t n = table_.info ? std::clamp(table_.info->GetChairTiles(chair, list, kTileListSize), 0,
                                               static_cast<int32_t>(kTileListSize))
                                  : 0;
    // Entries past the count, and ids outside the set, are emptied in place without moving the
    // others: with n = 14, entries 14 to 31 become kNoTile.
    for (int32_t i = 0; i < kTileListSize; ++i)
      if (i >= n || !MjIsTile(list[i], bounds)) list[i] = kNoTile;
    if (end.HuCount(chair) > 0) {
      rows_.ShowHuEffect(v);
      // A self-drawn winning tile is part of the winner's own list. It is taken out because
      // ShowWinningTile shows it separately and it would otherwise appear twice.
      if (winningFace && table_.info && table_.info->IsSelfDrawnWin()) MjTableRows::RemoveTileFromList(list, end.winningTile);
      rows_.RevealHand(v, list);
      if (winningFace) rows_.ShowWinningTile(v, end.winningTile);
    } else if (rows_.HasDrawSlotTile(v)) {
      // This hand did not win but still holds a drawn tile. If somebody discarded the winning
      // tile, that tile is passed along with the hand; otherwise the hand is revealed from its
      // first place.
      if (end.discarder != -1 && winningFace)
        rows_.RevealHandWithTile(v, end.winningTile, list);
      else
        rows_.RevealHandFromStart(v, list);
    } else {
      rows_.RevealHand(v, list);
    }
    // Comes after whichever reveal was used, so the row is laid out with its final tiles.
    rows_.PlaceHandRow(v);
  }
  // The ranking is refreshed only when there is an advert text; a missing frame or advert bar just
  // skips the click.
  if (table_.app && !table_.app->GetAdvertText().empty())
    if (GameFrameView* frame = GetFrameView())
      if (auto* bar = dynamic_cast<AdvertBar*>(frame->FindObjectByName("AdvertBar")))
        bar->ClickPageElement(kRefreshRanking);
  flow_.SetPhaseOver();
}
