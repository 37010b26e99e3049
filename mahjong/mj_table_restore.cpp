// The rebuild of a running table: the discards, the thrown tile, the
// flowers, the hands and the melds restored from the record's lists, and
// the panels, clock and turn of a running round. The record's lists are
// checked as a whole before anything is laid.
#include "engine/core/engine_log.h"
#include "mahjong/mj_app_base.h"
#include "mahjong/mj_game_base.h"
#include "mahjong/mj_game_info.h"
#include "mahjong/mj_restore.h"
#include "mahjong/mj_round_flow.h"
#include "mahjong/mj_tile_layout.h"

namespace {

// Turns a record entry into the body the meld calls take. Where the claimed tile sits depends on
// the list: a peng or chi keeps it at tiles[2] with two own tiles before it, a gang at tiles[3]
// with three own tiles before it. Owner and giver are chairs here, not views.
MjMeldBody BodyOf(int32_t list, const MjMeldRecord& r, int32_t owner) {
  MjMeldBody b;
  b.ownerChair = owner;
  b.giverChair = r.fromChair;
  if (list == MJ_MELDS_PENG || list == MJ_MELDS_CHI) {
    b.claimed = r.tiles[2];
    b.own[0] = r.tiles[0];
    b.own[1] = r.tiles[1];
    // A peng or chi has two own tiles, so the third place is marked empty and can't be read as a
    // tile.
    b.own[2] = kNoTile;
  } else {
    b.claimed = r.tiles[3];
    for (int k = 0; k < 3; ++k) b.own[k] = r.tiles[k];
  }
  return b;
}

bool ValidView(int32_t view) { return MjTableState::ValidView(view); }

}  // namespace

// ---- the record's lists ---------------------------------------------------------

bool MjRoundFlow::ReadTableLists(MjTableLists& out, const char* who) {
  // Without table info the record pointer stays null, and the reason preset in the next line is
  // the one logged. A player count not set yet is read as four seats.
  const MjTableRecord* record = table_.info ? table_.info->GetTableRecord() : nullptr;
  std::string why = "there is no table record";
  const int32_t players = table_.playerCount > 0 ? table_.playerCount : 4;
  if (record && MjReadTableLists(*record, view_.GetTileCount(), players, out, why)) return true;
  WriteRunLog("MjGameBase::%s: the table record is not used: %s", who, why.c_str());
  return false;
}

// ---- rebuilding the lists ---------------------------------------------------------

void MjGameBase::RestoreDiscards() {
  MjTableLists lists;
  if (!flow_.ReadTableLists(lists, "RestoreDiscards")) return;
  for (int32_t chair = 0; chair < table_.playerCount && chair < kMjMaxChairs; ++chair) {
    const int32_t view = ChairToView(chair);
    // A chair that maps to no view is skipped, and the other chairs are still laid.
    if (!ValidView(view)) continue;
    const MjChairLists& c = lists.chairs[static_cast<size_t>(chair)];
    for (int32_t i = 0; i < c.discardCount; ++i) {
      MjTile* t = table_.FindFreeTile();
      // When the pool runs out the restore stops where it is; the discards laid so far stay.
      if (!t) return;
      t->ResetState();
      t->inUse = 1;
      t->faceUp = 1;
      t->tileId = c.discards[static_cast<size_t>(i)];
      t->view = view;
      // The place follows the order of the record's list, so the last entry lies at the highest
      // place. PopLastDiscard relies on this to find the newest discard.
      t->rowPlace = i;
      t->state = TILE_DISCARD;
      table_.DiscardPlace(view, i) = t;
      t->PlaceByState();
    }
  }
}

// Must run after RestoreDiscards, because it lifts the thrown tile off a discard row. While the
// current chair still has to throw, no tile is waiting for claims and the discards stay as laid.
void MjRoundFlow::RestoreThrownTile() {
  MjGameInfoBase* info = table_.info;
  if (!info || info->IsWaitingThrow()) return;
  const int32_t current = info->GetCurrentChair();
  if (current < 0 || current >= table_.playerCount) {
    WriteRunLog("MjGameBase: the table record's current chair %d is no seat; no thrown tile", current);
    return;
  }
  // The thrower is taken to be the seat that NextView gives for the current chair's view. Its last
  // discard leaves the row, so the same tile doesn't lie both there and in the thrown place.
  const int32_t view = view_.NextView(view_.ChairToView(current));
  MjTile* t = view_.TableRows().PopLastDiscard(view);
  if (!t) return;
  t->inUse = 1;
  t->state = TILE_THROWN;
  table_.ThrownPlace(view) = t;
  t->PlaceByState();
}

void MjGameBase::RestoreFlowers() {
  MjTableLists lists;
  if (!flow_.ReadTableLists(lists, "RestoreFlowers")) return;
  for (int32_t chair = 0; chair < table_.playerCount && chair < kMjMaxChairs; ++chair) {
    MjPlayerBoard* b = GetBoard(ChairToView(chair));
    if (!b) continue;
    // The ids of the flowers aren't handed over; the board is told once per flower, so three
    // flowers in the list mean three RelayoutStatus calls.
    for (int32_t i = 0; i < lists.chairs[static_cast<size_t>(chair)].flowerCount; ++i) b->RelayoutStatus();
  }
}

void MjRoundFlow::BuildHandRows() {
  // The rows are emptied without returning their tiles to the pool, so the caller has to have
  // reset those tiles before. Place 0 stays empty here; PlaceInitialHands fills it for the seat
  // about to throw.
  for (auto& row : table_.hands) row.fill(nullptr);
  for (int32_t view = 0; view < 4; ++view) {
    // Only a seat that a chair sits at has a hand (three players leave one).
    const int32_t chair = view_.ViewToChair(view);
    // A view belongs to a seat when the mapping holds both ways: view to chair and back to the
    // same view.
    if (chair < 0 || chair >= table_.playerCount || view_.ChairToView(chair) != view) continue;
    for (int32_t place = 1; place <= kMjLastHandPlace; ++place) {
      MjTile* t = table_.FindFreeTile();
      if (!t) return;
      t->ResetState();
      t->state = TILE_ROW;
      t->concealed = 1;
      t->view = view;
      t->rowPlace = place;
      t->rowCount = view_.GetHandSize();
      table_.HandPlace(view, place) = t;
    }
  }
}

// Needs the rows of BuildHandRows, since the own ids are written into tiles already lying there.
// First comes the drawn tile of the seat about to throw, then the faces of the own hand.
void MjGameBase::PlaceInitialHands() {
  MjGameInfoBase* info = table_.info;
  if (!info) return;
  if (info->IsWaitingThrow()) {
    const int32_t current = info->GetCurrentChair();
    const int32_t view = current >= 0 && current < table_.playerCount ? ChairToView(current) : -1;
    if (!ValidView(view)) {
      WriteRunLog("MjGameBase: the table record's current chair %d is no seat; no drawn tile", current);
    } else if (!table_.HandPlace(view, 0)) {
      if (MjTile* t = table_.FindFreeTile()) {
        t->ResetState();
        t->inUse = 1;
        t->concealed = 1;
        t->view = view;
        t->rowPlace = 0;
        t->state = TILE_ROW;
        t->rowCount = GetHandSize();
        table_.HandPlace(view, 0) = t;
      }
    }
  }
  if (IsViewerMode()) return;
  const int32_t own = table_.app ? table_.app->GetChairNo() : -1;
  int32_t count = own >= 0 ? info->GetChairTileCount(own) : 0;
  // With a drawn tile the ids start at place 0, otherwise at place 1. The room is therefore one
  // larger with a drawn tile, which matches a hand that has just drawn.
  const int32_t first = rows_.HasDrawSlotTile(kMjOwnView) ? 0 : 1;
  const int32_t room = kMjLastHandPlace - first + 1;
  if (count < 0 || count > room) {
    WriteRunLog("MjGameBase: the own chair holds %d tiles by the table record, the hand has room for %d", count,
                room);
    // A count outside the room is cut to fit, so the loop below stays within the hand places.
    count = count < 0 ? 0 : room;
  }
  TileId ids[32];
  // A spectator reads no ids; the loop gives those tiles the hidden id and goes on before it
  // compares with the known count.
  const int32_t known = IsSpectator() ? 0 : info->GetMyHandTiles(ids, 32);
  for (int32_t k = 0; k < count; ++k) {
    MjTile* t = table_.HandPlace(kMjOwnView, first + k);
    if (!t) continue;
    t->concealed = 1;
    if (IsSpectator()) {
      t->tileId = kHiddenTile;
      continue;
    }
    // Fewer known ids than the count leaves the remaining tiles without a face.
    if (k >= known) break;
    t->tileId = ids[k];
    t->inUse = 1;
    t->faceUp = 1;
    t->wildMark = IsWildTile(ids[k]) ? 1 : 0;
  }
}

void MjRoundFlow::RestoreMelds() {
  MjTableLists lists;
  if (!ReadTableLists(lists, "RestoreMelds")) return;
  // The tiles from BuildHandRows are marked in use before the melds are placed. GetLastHandIndex
  // and the row searches pass over tiles not in use, so a hand left unmarked would look empty to
  // them.
  for (auto& row : table_.hands)
    for (int32_t place = 1; place <= kMjLastHandPlace; ++place)
      if (MjTile* t = row[static_cast<size_t>(place)]) t->inUse = 1;
  // Pengs and chis first, then gangs on a discard, added gangs, concealed gangs.
  static constexpr int32_t kOrder[] = {MJ_MELDS_PENG, MJ_MELDS_CHI, MJ_MELDS_GANG, MJ_MELDS_ADDED_GANG,
                                       MJ_MELDS_AN_GANG};
  for (int32_t chair = 0; chair < table_.playerCount && chair < kMjMaxChairs; ++chair) {
    const int32_t view = view_.ChairToView(chair);
    if (!ValidView(view)) continue;
    const MjChairLists& c = lists.chairs[static_cast<size_t>(chair)];
    for (int32_t list : kOrder) {
      for (int32_t m = 0; m < c.meldCounts[static_cast<size_t>(list)]; ++m) {
        const MjMeldBody body = BodyOf(list, c.melds[static_cast<size_t>(list)][static_cast<size_t>(m)], chair);
        switch (list) {
          case MJ_MELDS_PENG:
            view_.PlaceMeld(view, MJ_OPTION_PENG, body, 1);
            break;
          case MJ_MELDS_CHI:
            view_.PlaceMeld(view, MJ_OPTION_CHI, body, 1);
            break;
          case MJ_MELDS_GANG:
            view_.PlaceGang(view, body, 1);
            break;
          case MJ_MELDS_ADDED_GANG:
            view_.TableRows().PlaceBuGang(view, body, 1);
            break;
          // kOrder holds five lists and four have their own case, so this branch is the concealed
          // gang.
          default:
            view_.TableRows().PlaceAnGang(view, body, 1);
            break;
        }
      }
    }
  }
}

void MjGameBase::EmptyPlaces() { table_.ClearPlaces(); }

// ---- the rebuild ----------------------------------------------------------------

void MjGameBase::ResetAll() {
  // The record is checked whole first: a table is rebuilt from all of it
  // or not at all.
  MjTableLists lists;
  // The lists read here serve as the check; the restore steps read the record again themselves.
  // When the check fails, the table stays as it was and the flag remains false.
  table_.restoredFromRecord = flow_.ReadTableLists(lists, "ResetAll");
  if (!table_.restoredFromRecord) return;
  // The rebuild starts from a clear table: the tiles of an earlier state go
  // back to the pool and the wall is laid afresh (a view made while a round
  // ran has none).
  for (MjTile* t : table_.pool) {
    // Unlike ResetTable, this also takes back the wall's tiles, because SetUpWall lays a new wall
    // below.
    if (!t || t->state == TILE_FREE) continue;
    t->ResetState();
    t->PlaceByState();
  }
  // The places still point at tiles that have just been reset, so they are emptied before the wall
  // and the rows take tiles again.
  EmptyPlaces();
  flow_.SetUpWall();
  if (!IsSpectator()) actions_.SendRelay(MJ_RELAY_TABLE_RESET, 0, nullptr, 0);
  flow_.SyncWall();
  RestoreDiscards();
  flow_.RestoreThrownTile();
  RestoreFlowers();
  flow_.BuildHandRows();
  PlaceInitialHands();
  flow_.RestoreMelds();
  flow_.PrepareFirstTurn();
  flow_.ShowGameInfoPanel(1);
  input_.ShowSkillPanel();
  flow_.ShowBankerDice();
  input_.HideArrow();
  flow_.SetPhasePlaying();
  clock_.StartClock();
  clock_.BeginTurnState();
  // Read after the melds are placed, so the sort ends at the last concealed tile and leaves open
  // tiles behind it alone.
  const int32_t last = rows_.GetLastHandIndex(kMjOwnView);
  SortHand(kMjOwnView, rows_.HasDrawSlotTile(kMjOwnView) ? 0 : 1, last);
  // Placed after the sort, which moves ids between tiles. For the own view this also binds the
  // click events from the turn state as it stands now.
  for (int32_t view = 0; view < 4; ++view) rows_.PlaceHandRow(view);
}
