// The game's play on the table: the own discard, the flower played into its
// row, the concealed gangs offered after a draw, the chi choice, the own
// tiles' cursor, the clock's tick, the drawn tiles of the viewer, the
// claimed tile's place in a meld and the hu marks, and the voices in the
// chosen dialect.
#include <set>
#include <string>

#include "engine/core/cursor_object.h"
#include "mahjong/mj_checks.h"
#include "engine/core/event_record.h"
#include "engine/core/sprite_object.h"
#include "engine/widgets/button.h"
#include "game/game_app.h"
#include "game/game_connection.h"
#include "game/mj_game.h"
#include "mahjong/mj_app_base.h"
#include "mahjong/mj_game_info.h"
#include "mahjong/mj_requests.h"
#include "platform/text.h"

namespace {

// The own flower row's tiles keep their depth; another seat's lie here.
constexpr double kFlowerDepth = 1000;
// The hu marks stand over the table's tiles.
constexpr double kHuMarkDepth = 5000;
// The own tiles' cursors: the arrow, and the hand over a tile.
constexpr int32_t kArrowCursor = 0;
constexpr int32_t kHandCursor = 1;
// The own tile's sound when the pointer or the button touches it.
constexpr const char* kTileSound = "SndDe";
// The Chi button's faces.
constexpr const char* kChiFace = "btn_Chi_big";
constexpr const char* kChiCancelFace = "btn_Xiao_big";
// The log codes of this room's skipped steps (the drop log folds repeats).
constexpr int kLogMeldGiver = -3601;
constexpr int kLogFlowerRow = -3602;
constexpr int kLogVoiceSeat = -3603;
// The meld kind of a tile of another seat shown face up (the viewer).
constexpr int32_t kShownTileKind = 4;

}  // namespace

// ---- the discard ----------------------------------------------------------------

int32_t MjGame::SendThrow(TileId tile) {
  auto* connection = dynamic_cast<CGameConnection*>(GetConnection());
  if (!connection) return MjGameBase::SendThrow(tile);
  std::string text;
  return connection->SendThrowTile(text, tile);
}

int MjGame::OPE_ThrowOneCard(int32_t place) {
  if (place < 0 || place > kMjLastRowPlace) return 0;
  MjTile* tile = HandPlace(kMjOwnView, place);
  if (!tile || !tile->inUse || !rows_.HasDrawSlotTile(kMjOwnView)) return 0;
  const TileId id = tile->tileId;
  WriteDailyLog("MjGame.OPE_ThrowOneCard(Index:%d):", place);
  // Refused (229450) or not answered: the tile stays and so does the turn.
  if (SendThrow(id) != MJ_RESULT_SUCCESS) return 0;
  input_.EnableClaimButtons(0);
  rows_.PlayEffect("SndThrow");
  table_.turn.drewThisTurn = 0;
  clock_.SetPendingClaim(MJ_OPTION_NONE);
  clock_.SetClockValue(table_.info ? table_.info->GetClaimWait() : 0);
  clock_.MoveTurnPointer(kMjOwnTurnPosition, 2 * TurnAfter(kMjOwnView));
  rows_.PlayTileVoice(kMjOwnView, id);
  // The own tile thrown before and not claimed joins the discards first.
  flow_.MoveThrownToDiscards(kMjOwnView);
  MjTile* thrown = TakeTileFromRow(kMjOwnView, id);
  if (!thrown) {
    MjLogRecord(MJ_REQ_THROW, "MjGame: the discarded tile %d is gone from the own row; nothing thrown", id);
    return 0;
  }
  thrown->faceUp = 1;
  rows_.LayThrownTile(kMjOwnView, thrown);
  ShiftRowAfterTake(kMjOwnView);
  rows_.PlaceHandRow(kMjOwnView);
  return 1;
}

// ---- flowers ----------------------------------------------------------------------

int32_t MjGame::FreeFlowerPlace(int32_t view) {
  if (!MjTableState::ValidView(view)) return -1;
  for (int32_t i = 0; i < kMjDiscardPlaces; ++i)
    if (!FlowerPlace(view, i)) return i;
  return -1;
}

bool MjGame::LayFlower(int32_t view, MjTile* tile, double depth) {
  const int32_t place = FreeFlowerPlace(view);
  if (!tile || place < 0) {
    MjLogRecord(kLogFlowerRow, "MjGame: no place in the flower row of view %d; the flower is not laid", view);
    return false;
  }
  tile->inUse = 1;
  tile->faceUp = 1;
  tile->concealed = 0;
  tile->locked = tile->selected = tile->hovered = 0;
  tile->view = view;
  tile->state = TILE_FLOWER;
  tile->rowPlace = place;
  tile->depth = static_cast<int32_t>(depth);
  FlowerPlace(view, place) = tile;
  tile->PlaceByState();
  return true;
}

int MjGame::OPE_Flower(int32_t place) {
  if (place < 0 || place > kMjLastRowPlace) return 0;
  MjTile* flower = HandPlace(kMjOwnView, place);
  if (!flower || !flower->inUse) return 0;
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
  if (MjTile* t = TakeTileFromRow(kMjOwnView, id)) {
    if (MjPlayerBoard* own = GetBoard(kMjOwnView)) own->AddFlower();
    LayFlower(kMjOwnView, t, t->depth);
  } else {
    MjLogRecord(MJ_REQ_FLOWER, "MjGame: the flower %d is gone from the own row; not laid", id);
  }
  rows_.UnlockAllTiles();
  ShiftRowAfterTake(kMjOwnView);
  rows_.PlaceHandRow(kMjOwnView);
  if (reply.tile == kNoTile) {
    // No replacement: the turn passes on.
    clock_.SetClockValue(table_.info ? table_.info->GetClaimWait() : 0);
    clock_.MoveTurnPointer(kMjOwnTurnPosition, 2 * TurnAfter(kMjOwnView));
    return 0;
  }
  actions_.SendReplacementLater<FlowerReplacementDue>(reply);
  return 1;
}

// ---- the concealed gangs after a draw -------------------------------------------------

int32_t MjGame::CheckSelfDrawOptions() {
  if (!rows_.HasDrawSlotTile(kMjOwnView)) return 0;
  TileId list[kMjMaxCandidates];
  MjTableRows::ClearTileList(list);
  int32_t n = 0;
  for (int32_t i = 0; i <= kMjLastRowPlace && n < kMjMaxCandidates; ++i) {
    const MjTile* t = HandPlace(kMjOwnView, i);
    if (t && t->inUse && t->meldKind != MJ_OPTION_GANG && t->meldKind != MJ_OPTION_CHI) list[n++] = t->tileId;
  }
  MjClaimOption& gang = ClaimOption(MJ_OPTION_GANG);
  for (TileId& c : gang.candidates) c = kNoTile;
  // Wild tiles never make a concealed gang.
  const int32_t rules = GetRuleFlags() & ~MJ_RULE_WILD;
  const int32_t result = MjHandAnGangOptions(list, kMjMaxCandidates, kNoTile, kNoTile, rules, gang.candidates);
  int32_t remaining = 0;
  if (result & MJ_CAN_GANG) {
    gang.candidateCount = MjTableRows::CountTileList(gang.candidates);
    remaining = gang.candidateCount;
    // A candidate that lies in an exposed meld makes no concealed gang.
    for (TileId c : gang.candidates) {
      if (c == kNoTile) continue;
      const int32_t at = rows_.FindTileInRow(kMjOwnView, c);
      if (at >= 0 && !HandPlace(kMjOwnView, at)->concealed) --remaining;
    }
  } else {
    gang.candidateCount = 0;
  }
  const int32_t offered = remaining > 0 ? 1 : 0;
  gang.enabled = offered;
  input_.EnableClaimButton(MJ_OPTION_GANG, offered);
  return offered;
}

// ---- the chi choice -----------------------------------------------------------------------

bool MjGame::IsChiChoiceUnique() {
  const MjClaimOption& chi = ClaimOption(MJ_OPTION_CHI);
  std::set<int32_t> codes;
  for (TileId c : chi.candidates)
    if (c != kNoTile) codes.insert(rows_.GetTileCode(c));
  return codes.size() == 2;
}

void MjGame::MarkChiTiles() {
  const MjClaimOption& chi = ClaimOption(MJ_OPTION_CHI);
  int32_t marked = 0, lastCode = -1;
  for (TileId c : chi.candidates) {
    if (c == kNoTile || marked == 2) continue;
    for (int32_t i = 0; i < GetHandSize(); ++i) {
      MjTile* t = HandPlace(kMjOwnView, i);
      if (!t || !t->concealed || !t->inUse || t->tileId != c || t->selected) continue;
      const int32_t code = rows_.GetTileCode(t->tileId);
      if (code == lastCode) continue;
      t->selected = 1;
      t->PlaceByState();
      lastCode = code;
      ++marked;
      break;
    }
  }
}

namespace {

void SetFace(MjGame& view, Button* button, const char* face) {
  if (!button) return;
  ImageInfo img;
  button->SetImage(view.FindImage(img, face, 0), 0);
  button->Invalidate();
}

}  // namespace

void MjGame::OnChiClicked() {
  if (IsSpectator() || clock_.GetTurnPointer() != kMjOwnTurnPosition) return;
  Button* chi = table_.chiButton;
  if (!chi || !chi->IsVisible() || !chi->IsInputEnabled()) return;
  if (!table_.chiNormal || !IsChiChoiceUnique()) {
    MjGameBase::OnChiClicked();
    return;
  }
  // One way to chi: the two tiles are picked and the chi is sent at once.
  table_.chiNormal = 0;
  rows_.PlayActionVoice(kMjOwnView, MjPlayerActions::GetActionVoiceName(MJ_VOICE_OWN_CHI));
  for (int32_t kind : {MJ_OPTION_GANG, MJ_OPTION_PENG, MJ_OPTION_GUO}) input_.EnableClaimButton(kind, 0);
  SetFace(*this, chi, kChiCancelFace);
  MarkChiTiles();
  clock_.SetPendingClaim(MJ_OPTION_CHI);
  if (OPE_Chi()) {
    table_.chiNormal = 1;
    SetFace(*this, chi, kChiFace);
  }
}

// ---- the own tiles ------------------------------------------------------------------------

void MjGame::OnTileEvent(const EventRecord& record) {
  if (!input_.OnOwnTileEvent(record) || !cursor_) return;
  switch (record.messageId) {
    case MJ_EV_TILE_ENTER_SPECTATOR:
    case MJ_EV_TILE_ENTER:
      cursor_->SetCurrentCursorById(kHandCursor);
      break;
    case MJ_EV_TILE_LEAVE_SPECTATOR:
    case MJ_EV_TILE_LEAVE:
      cursor_->SetCurrentCursorById(kArrowCursor);
      break;
    default:
      break;
  }
}

// ---- the drawn tile, melds and hu marks -------------------------------------------------------

MjTile* MjGame::PlaceDrawnTile(int32_t view, int32_t wallIndex, TileId id) {
  MjTile* t = MjGameBase::PlaceDrawnTile(view, wallIndex, id);
  if (!t || view == kMjOwnView || !IsViewerMode()) return t;
  // The viewer shows every hand.
  t->tileId = id;
  t->faceUp = 1;
  t->meldKind = kShownTileKind;
  t->PlaceByState();
  return t;
}

int32_t MjGame::ClaimedTilePlace(int32_t view, int32_t giverView) {
  if (giverView == TurnBefore(view)) return 0;
  if (giverView == OppositeView(view)) return 1;
  if (giverView == TurnAfter(view)) return 2;
  MjLogRecord(kLogMeldGiver, "MjGame: a meld of view %d was given by view %d, no neighbour; the claimed tile lies in the centre",
                  view, giverView);
  return 1;
}

SpriteObject* MjGame::GetHuMark(int32_t view) const {
  return MjTableState::ValidView(view) ? extras_.huMarks[static_cast<size_t>(view)] : nullptr;
}

void MjGame::ClearTable() {
  MjGameBase::ClearTable();
  for (SpriteObject* mark : extras_.huMarks) MjShowPart(mark, false);
}

void MjGame::ShowHuEffect(int32_t view) {
  MjGameBase::ShowHuEffect(view);
  if (!MjTableState::ValidView(view)) return;
  auto* game = dynamic_cast<CGameApp*>(table_.app);
  const int32_t chair = ViewToChair(view);
  if (!game || chair < 0 || chair >= kMjMaxChairs) return;
  if (game->Info().LastResult().end.winMarks[static_cast<size_t>(chair)] <= 0) return;
  SpriteObject*& mark = extras_.huMarks[static_cast<size_t>(view)];
  if (!mark) {
    mark = CreateSprite("bit_hu");
    if (!mark) return;
    mark->SetDepth(kHuMarkDepth);
  }
  MjPoint at;
  layout_.GetViewAnchor(view, at);
  mark->SetPosition(at.x, at.y);
  MjShowPart(mark, true);
}

// ---- voices -----------------------------------------------------------------------------------------

std::string MjGame::GetVoiceFile(int32_t view, const std::string& part) {
  auto* game = dynamic_cast<CGameApp*>(table_.app);
  if (!game) return MjGameBase::GetVoiceFile(view, part);
  if (!game->IsSoundEffectOn() || game->IsSoundOff()) return {};
  const int32_t chair = ViewToChair(view);
  if (chair < 0 || chair >= GetPlayerCount()) {
    MjLogRecord(kLogVoiceSeat, "MjGame: view %d has no seat; its voice is not played", view);
    return {};
  }
  return plat::FormatText("%s_%s.wav", game->GetVoicePrefix(chair).c_str(), part.c_str());
}
