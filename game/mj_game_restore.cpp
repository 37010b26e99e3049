// The game's restore of a running table for a player who comes back or a
// spectator: the base's rebuild from the table record, then the flowers in
// their rows, a drawn tile waiting behind flowers, the auto-play marks, the
// clock as the record leaves it and the claims still open on the last
// discard; and the viewer's hands, every one of them face up.
#include "engine/core/engine_log.h"
#include "game/game_info.h"
#include "game/game_notify_sink.h"
#include "game/game_tile.h"
#include "game/mj_game.h"
#include "mahjong/mj_app_base.h"
#include "mahjong/mj_checks.h"
#include "mahjong/mj_game_info.h"
#include "mahjong/mj_notify_base.h"
#include "mahjong/mj_restore.h"

namespace {

// Player-state flags of a chair under auto-play.
constexpr uint32_t kAutoPlayStateBits = 0x8 | 0x20;
constexpr int32_t kMaxClockSeconds = 99;  // the clock shows two digits

}  // namespace

void MjGame::ResetTable() {
  MjGameBase::ResetTable();
  for (auto& row : flowers_) row.fill(nullptr);
}

void MjGame::EmptyPlaces() {
  MjGameBase::EmptyPlaces();
  for (auto& row : flowers_) row.fill(nullptr);
}

void MjGame::RestoreFlowers() {
  MjTableLists lists;
  if (!flow_.ReadTableLists(lists, "RestoreFlowers")) return;
  for (int32_t chair = 0; chair < GetPlayerCount() && chair < kMjMaxChairs; ++chair) {
    const int32_t view = ChairToView(chair);
    MjPlayerBoard* b = GetBoard(view);
    if (!b) continue;
    const MjChairLists& c = lists.chairs[static_cast<size_t>(chair)];
    for (int32_t i = 0; i < c.flowerCount; ++i) {
      b->flowerCount = i + 1;
      b->ShowFlowerCount();
      MjTile* t = FindFreeTile();
      if (!t) return;
      t->ResetState();
      t->inUse = 1;
      t->faceUp = 1;
      t->tileId = c.flowers[static_cast<size_t>(i)];
      t->view = view;
      t->rowPlace = i;
      t->state = TILE_FLOWER;
      t->PlaceByState();
      FlowerPlace(view, i) = t;
    }
  }
}

void MjGame::ResetAll() {
  MjGameBase::ResetAll();
  MjGameInfoBase* info = table_.info;
  if (!table_.restoredFromRecord || !info) return;
  // A drawn tile waiting behind flowers: the first flower takes the drawn
  // tile's place, and only flowers may be played.
  if (info->IsWaitingThrow() && rows_.HasDrawSlotTile(3)) {
    for (int32_t i = 1; i <= 13; ++i) {
      MjTile* t = HandPlace(3, i);
      if (!t || !t->inUse || !t->concealed || !rows_.IsFlowerTile(t->tileId)) continue;
      MjTile* drawn = HandPlace(3, 0);
      HandPlace(3, 0) = t;
      HandPlace(3, i) = drawn;
      t->rowPlace = 0;
      drawn->rowPlace = i;
      rows_.LockNonFlowerTiles();
      rows_.PlaceHandRow(3);
      break;
    }
  }
  const int32_t own = table_.app ? table_.app->GetChairNo() : -1;
  for (int32_t chair = 0; chair < GetPlayerCount(); ++chair) {
    if (chair == own && !IsSpectator()) continue;
    if (!(GetPlayerStateFlags(chair) & kAutoPlayStateBits)) continue;
    if (MjPlayerBoard* b = GetBoard(ChairToView(chair))) b->SetAutoPlay(1);
  }
  // The countdown goes on from what the record says is left of it.
  const MjTableRecord* record = info->GetTableRecord();
  const MjTableParts parts = record ? record->Parts() : MjTableParts{};
  if (record) {
    if (parts.clockSeconds >= 0 && parts.clockSeconds <= kMaxClockSeconds) {
      clock_.SetClockValue(parts.clockSeconds);
    } else {
      WriteRunLog("MjGame: the table record leaves %d seconds on the clock; the waiting time stays",
                  parts.clockSeconds);
    }
  }
  if (!(info->GetStatus() & kMjStatusClaimPending)) return;
  // Claims are open on the discard of the chair after the current one.
  MjTableLists lists;
  if (!flow_.ReadTableLists(lists, "ResetAll")) return;
  const int32_t current = info->GetCurrentChair();
  if (current < 0 || current >= GetPlayerCount()) return;
  const int32_t discarder = (current + 1) % GetPlayerCount();
  const MjChairLists& c = lists.chairs[static_cast<size_t>(discarder)];
  // A full row of 36 discards still ends in the discard waiting for claims.
  const TileId tile = c.discardCount >= 1 && c.discardCount <= kMjRowTiles
                          ? c.discards[static_cast<size_t>(c.discardCount - 1)]
                          : kNoTile;
  int32_t flags[4] = {};
  for (size_t k = 0; k < 4; ++k) flags[k] = parts.claimFlags[k];
  if (!TryQuickCatch(ChairToView(discarder), flags)) RebuildClaimOptions(discarder, tile, flags);
}

void MjGame::RebuildClaimOptions(int32_t discarderChair, TileId tile, const int32_t (&claimFlags)[4]) {
  const int32_t v = ChairToView(discarderChair);
  MjGameInfoBase* info = table_.info;
  if (v < 0 || v > 3 || !info) return;
  int32_t a = -1, b = -1;
  GetSideViews(v, a, b);
  auto flagsOfView = [&](int32_t view) {
    const int32_t chair = ViewToChair(view);
    return chair >= 0 && chair < 4 ? claimFlags[chair] : 0;
  };
  const int32_t otherHu = (flagsOfView(a) & MJ_CLAIM_HU) || (flagsOfView(b) & MJ_CLAIM_HU) ? 1 : 0;
  for (int32_t kind = MJ_OPTION_PENG; kind <= MJ_OPTION_GUO; ++kind) {
    MjClaimOption& o = ClaimOption(kind);
    o.Clear();
    o.giverChair = discarderChair;
    o.tile = tile;
    o.otherMayHu = otherHu;
  }
  // The own concealed tiles.
  TileId hand[kMjMaxCandidates];
  for (TileId& t : hand) t = kNoTile;
  int32_t n = 0;
  for (int32_t i = 0; i <= 13 && n < kMjMaxCandidates; ++i) {
    const MjTile* t = HandPlace(3, i);
    if (t && t->inUse && t->concealed) hand[n++] = t->tileId;
  }
  const TileId wildA = info->GetWildTileA(), wildB = info->GetWildTileB();
  auto fill = [&](int32_t kind, auto options) {
    MjClaimOption& o = ClaimOption(kind);
    options(hand, kMjMaxCandidates, tile, wildA, wildB, GetRuleFlags(), o.candidates);
    o.candidateCount = 0;
    for (TileId t : o.candidates)
      if (t != kNoTile) ++o.candidateCount;
  };
  fill(MJ_OPTION_PENG, MjPengOptions);
  fill(MJ_OPTION_GANG, MjGangOptions);
  if (TurnAfter(v) == kMjOwnView) {
    fill(MJ_OPTION_CHI, MjChiOptions);
    ClaimOption(MJ_OPTION_CHI).otherMayHu = flagsOfView(2);
  }
  const int32_t own = table_.app ? table_.app->GetChairNo() : -1;
  const int32_t word = own >= 0 && own < 4 ? claimFlags[own] : 0;
  const bool peng = word & MJ_CLAIM_PENG, gang = word & MJ_CLAIM_GANG, chi = word & MJ_CLAIM_CHI;
  input_.EnableClaimButton(MJ_OPTION_PENG, peng);
  input_.EnableClaimButton(MJ_OPTION_GANG, gang);
  input_.EnableClaimButton(MJ_OPTION_CHI, chi);
  input_.EnableClaimButton(MJ_OPTION_HU, (word & MJ_CLAIM_HU) != 0);
  input_.EnableClaimButton(MJ_OPTION_GUO, peng || gang || chi);
}

void MjGame::PlaceInitialHands() {
  MjGameBase::PlaceInitialHands();
  if (!IsViewerMode()) return;
  auto* info = dynamic_cast<CGameInformation*>(table_.info);
  if (!info) return;
  // Every hand from the round's all-hands record; a replay without one
  // shows the recording player's own hand from its deal, the others face
  // down.
  const bool allHands = info->HasAllHands();
  const int32_t own = table_.app ? table_.app->GetChairNo() : -1;
  const MjTableBounds bounds = MjTableBounds::Of(GetPlayerCount(), GetTileCount());
  for (int32_t chair = 0; chair < GetPlayerCount() && chair < kMjMaxChairs; ++chair) {
    const int32_t view = ChairToView(chair);
    if (view < 0 || view > 3) continue;
    TileId ids[kTileListSize];
    int32_t known = 0;
    if (allHands) {
      const AllHands& hands = info->GetAllHands();
      for (int32_t k = 0; k < kTileListSize; ++k) ids[k] = hands.tiles[static_cast<size_t>(chair * kTileListSize + k)];
      known = kTileListSize;
    } else if (chair == own) {
      known = info->GetMyHandTiles(ids, kTileListSize);
    } else {
      continue;
    }
    // From the drawn tile's place when the row has one.
    const int32_t first = HandPlace(view, 0) ? 0 : 1;
    int32_t count = info->GetChairTileCount(chair);
    if (count < 0 || count > kTileListSize || first + count > kMjLastHandPlace + 1) {
      WriteRunLog("MjGame: chair %d holds %d tiles by the table record; its hand is not shown", chair, count);
      continue;
    }
    for (int32_t k = 0; k < count && k < known; ++k) {
      const TileId id = ids[k];
      MjTile* t = HandPlace(view, first + k);
      if (!t) continue;
      if (!MjIsTile(id, bounds)) {
        MjLogRecord(GAME_NOTIFY_ALL_HANDS, "chair %d's tile %d is none of the set; left face down", chair, id);
        continue;
      }
      t->tileId = id;
      t->facing = OppositeView(view);
      t->faceUp = 1;
      t->inUse = 1;
      t->meldKind = view == kMjOwnView ? 0 : kGameOpenHandTile;
      t->wildMark = IsWildTile(id) ? 1 : 0;
    }
  }
  for (int32_t view = 0; view < kMjOwnView; ++view) {
    const int32_t last = rows_.GetLastHandIndex(view);
    if (last >= 0) SortHand(view, HandPlace(view, 0) ? 0 : 1, last);
  }
}
