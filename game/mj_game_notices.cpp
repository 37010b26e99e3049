// The game's handlers of the table's notifications: a discard with the
// claims it allows and the quick draw, the gangs and flowers of every seat,
// and the see-cards answer.
#include "engine/core/event_record.h"
#include "engine/widgets/button.h"
#include "game/mj_game.h"
#include "mahjong/mj_checks.h"
#include "mahjong/mj_app_base.h"
#include "mahjong/mj_game_info.h"
#include "mahjong/mj_notify_base.h"
#include "mahjong/mj_player_actions.h"

namespace {

constexpr double kFlowerDepth = 1000;
// A concealed gang gives the clock this many seconds more.
constexpr int32_t kAnGangExtraSeconds = 3;

}  // namespace

// ---- the discard ------------------------------------------------------------------

int MjGame::OnDiscardNotice(const MjDiscardNotice& discard) {
  const int32_t v = ChairToView(discard.chair);
  if (!MjTableState::ValidView(v)) {
    MjLogRecord(MJ_NOTIFY_DISCARD, "MjGame: a discard of chair %d, which has no view; dropped", discard.chair);
    return 0;
  }
  const TileId id = discard.tile;
  // The own discard was shown when it was made.
  if (!IsSpectator() && v == kMjOwnView && !rows_.HasDrawSlotTile(kMjOwnView)) return 1;
  rows_.PlayEffect("SndThrow");
  rows_.PlayTileVoice(v, id);
  flow_.MoveThrownToDiscards(v);
  MjTile* thrown = nullptr;
  if (rows_.IsRowFaceKnown(v)) {
    thrown = TakeTileFromRow(v, id);
  } else if ((thrown = HandPlace(v, 0)) != nullptr) {
    HandPlace(v, 0) = nullptr;
    // A tile outside the set keeps its face hidden.
    if (id >= 0 && id < GetTileCount()) thrown->tileId = id;
  }
  if (thrown) {
    thrown->faceUp = 1;
    rows_.LayThrownTile(v, thrown);
    ShiftRowAfterTake(v);
    rows_.PlaceHandRow(v);
  } else {
    MjLogRecord(MJ_NOTIFY_DISCARD, "MjGame: view %d holds no tile %d to discard; the turn moves on", v, id);
  }
  clock_.SetPendingClaim(MJ_OPTION_NONE);
  clock_.SetClockValue(table_.info ? table_.info->GetClaimWait() : 0);
  table_.turn.drewThisTurn = 0;
  table_.turn.discardPending = 1;
  clock_.MoveTurnPointer(2 * v, 2 * TurnAfter(v));
  if (IsSpectator() || v == kMjOwnView) return 1;
  int32_t flags[4] = {};
  for (size_t c = 0; c < 4 && c < discard.claimFlags.size(); ++c) flags[c] = discard.claimFlags[c];
  if (TryQuickCatch(v, flags)) return 1;
  RebuildClaimOptions(discard.chair, id, flags);
  // Pass is offered by its own bit of the own claim word.
  const int32_t own = table_.app ? table_.app->GetChairNo() : -1;
  input_.EnableClaimButton(MJ_OPTION_GUO, own >= 0 && own < 4 && (flags[own] & MJ_CLAIM_GUO) ? 1 : 0);
  return 1;
}

bool MjGame::TryQuickCatch(int32_t discarderView, const int32_t (&claimFlags)[4]) {
  if (!table_.info || table_.info->GetWord108() == 0 || !MjTableState::ValidView(discarderView)) return false;
  int32_t a = -1, b = -1;
  GetSideViews(discarderView, a, b);
  for (int32_t view : {static_cast<int32_t>(kMjOwnView), a, b}) {
    const int32_t chair = ViewToChair(view);
    if (chair >= 0 && chair < 4 && claimFlags[chair] != 0) return false;
  }
  table_.turn.discardPending = 0;
  if (clock_.GetTurnPointer() != kMjOwnTurnPosition) return false;
  // Nobody can claim: the own draw comes at the next tick.
  clock_.SetClockValue(1);
  return true;
}

// ---- gangs and flowers of every seat ---------------------------------------------------

int MjGame::OnGangDone(int32_t code, const MjGangDone& gang) {
  const int32_t v = ChairToView(gang.chair);
  if (!MjTableState::ValidView(v)) {
    MjLogRecord(code, "MjGame: a gang of chair %d, which has no view; dropped", gang.chair);
    return 0;
  }
  // The own gang was laid when its request was answered.
  if (!IsSpectator() && v == kMjOwnView) return 1;
  MjMeldBody body;
  body.ownerChair = gang.chair;
  body.giverChair = gang.giverChair;
  body.claimed = gang.tile;
  for (size_t k = 0; k < 3 && k < gang.own.size(); ++k) body.own[k] = gang.own[k];
  switch (code) {
    case MJ_NOTIFY_GANG_DONE_A:
      PlaceGang(v, body, 0);
      rows_.PlaceHandRow(v);
      table_.turn.drewThisTurn = 0;
      clock_.SetClockValue(actions_.ThrowWait());
      break;
    case MJ_NOTIFY_GANG_DONE_B:
      rows_.PlayActionVoice(v, MjPlayerActions::GetActionVoiceName(MJ_VOICE_AN_GANG));
      rows_.PlaceAnGang(v, body, 0);
      rows_.PlaceHandRow(v);
      clock_.SetClockValue(clock_.GetClockValue() + kAnGangExtraSeconds);
      break;
    case MJ_NOTIFY_GANG_DONE_C:
      rows_.PlaceBuGang(v, body, 0);
      rows_.PlaceHandRow(v);
      clock_.SetClockValue(actions_.ThrowWait());
      break;
    default:
      return 0;
  }
  clock_.MoveTurnPointer(clock_.GetTurnPointer(), 2 * v);
  if (!PlaceDrawnTile(v, gang.replacementWallIndex, gang.replacement))
    MjLogRecord(code, "MjGame: the replacement of view %d's gang finds no tile at wall place %d; not drawn", v,
                    gang.replacementWallIndex);
  input_.CancelPendingClaim();
  return 1;
}

int MjGame::OnFlowerDone(const MjFlowerDone& flower) {
  const int32_t v = ChairToView(flower.chair);
  if (!MjTableState::ValidView(v)) {
    MjLogRecord(MJ_NOTIFY_FLOWER_DONE, "MjGame: a flower of chair %d, which has no view; dropped", flower.chair);
    return 0;
  }
  // The own flower was laid when its request was answered; the viewer,
  // which asks nothing, lays the recording player's flowers from their
  // notices.
  if (!IsSpectator() && !IsViewerMode() && v == kMjOwnView) return 1;
  rows_.PlayActionVoice(v, MjPlayerActions::GetActionVoiceName(MJ_VOICE_FLOWER));
  const bool shown = rows_.IsRowFaceKnown(v);
  MjTile* t = nullptr;
  if (shown) {
    t = TakeTileFromRow(v, flower.flower);
  } else if ((t = HandPlace(v, 0)) != nullptr) {
    HandPlace(v, 0) = nullptr;
    t->tileId = flower.flower;
  }
  if (t) {
    LayFlower(v, t, kFlowerDepth);
    if (shown) {
      ShiftRowAfterTake(v);
      rows_.PlaceHandRow(v);
    }
  } else {
    MjLogRecord(MJ_NOTIFY_FLOWER_DONE, "MjGame: view %d holds no flower %d to play; not laid", v, flower.flower);
  }
  if (MjPlayerBoard* board = GetBoard(v)) board->AddFlower();
  table_.turn.drewThisTurn = 0;
  clock_.SetClockValue(actions_.ThrowWait());
  clock_.MoveTurnPointer(clock_.GetTurnPointer(), 2 * v);
  if (flower.replacement == kNoTile) {
    clock_.MoveTurnPointer(2 * v, 2 * TurnAfter(v));
    clock_.SetClockValue(table_.info ? table_.info->GetClaimWait() : 0);
    return 1;
  }
  if (!PlaceDrawnTile(v, flower.replacementWallIndex, flower.replacement))
    MjLogRecord(MJ_NOTIFY_FLOWER_DONE, "MjGame: the replacement of view %d's flower finds no tile at wall place %d",
                    v, flower.replacementWallIndex);
  input_.CancelPendingClaim();
  return 1;
}

// ---- the see-cards answer ----------------------------------------------------------------

int MjGame::OnLookOnAnswer(const MjLookOnAnswer& answer) {
  MjGameBase::OnLookOnAnswer(answer);
  if (!answer.allowed) return 1;
  if (lookOnAction_ != -1) StopAction(lookOnAction_);
  lookOnAction_ = -1;
  if (Button* b = table_.askCardViewButton) {
    StopActionsOf(b->GetId());
    b->SetEnabled(0);
  }
  return 1;
}
