// The table view's wall and the rebuild of a running table: the wall laid
// in its four sides and brought in line with the table record, the
// discards, the thrown tile, the flowers, the hands and the melds restored
// from the record's lists, and the panels, clock and turn of a running
// round. The record's lists are checked as a whole before anything is laid.
#include <cstdio>

#include "engine/core/canvas_object.h"
#include "engine/core/engine_log.h"
#include "engine/core/sprite_object.h"
#include "engine/widgets/button.h"
#include "engine/widgets/image_font.h"
#include "frame/game_frame_app.h"
#include "mahjong/mj_app_base.h"
#include "mahjong/mj_frame_app.h"
#include "mahjong/mj_game_base.h"
#include "mahjong/mj_game_info.h"
#include "mahjong/mj_restore.h"
#include "mahjong/mj_tile_layout.h"

namespace {

constexpr int32_t kOwnView = 3;
constexpr int32_t kLastHandPlace = 13;
constexpr uint32_t kKey = 0xFF00FF;
constexpr int32_t kOwnTurnPosition = 6;
constexpr uint32_t kClockInterval = 1000;

MjMeldBody BodyOf(int32_t list, const MjMeldRecord& r, int32_t owner) {
  MjMeldBody b;
  b.ownerChair = owner;
  b.giverChair = r.fromChair;
  if (list == MJ_MELDS_PENG || list == MJ_MELDS_CHI) {
    b.claimed = r.tiles[2];
    b.own[0] = r.tiles[0];
    b.own[1] = r.tiles[1];
    b.own[2] = kNoTile;
  } else {
    b.claimed = r.tiles[3];
    for (int k = 0; k < 3; ++k) b.own[k] = r.tiles[k];
  }
  return b;
}

}  // namespace

// ---- the platform application --------------------------------------------

bool MjGameBase::IsSeatOccupied(int chair) { return platform_ && platform_->IsSeatOccupied(chair); }

const PLAYER_RECORD* MjGameBase::GetSeatRecord(int chair) {
  if (!platform_ || !platform_->Records().IsSeatOccupied(chair)) return nullptr;
  return &platform_->Records().Seat(chair);
}

int32_t MjGameBase::GetSeatUserId(int chair) { return platform_ ? platform_->Records().GetSeatUserId(chair) : 0; }

int32_t MjGameBase::GetMatchPlayerValue(int chair) {
  return platform_ ? platform_->Records().GetMatchPlayerValue(chair) : -1;
}
bool MjGameBase::RoomOptionBit1() { return platform_ && platform_->RoomOptionBit1(); }
bool MjGameBase::RoomOptionBit3() { return platform_ && platform_->RoomOptionBit3(); }
bool MjGameBase::RoomOptionBit6() { return platform_ && platform_->RoomOptionBit6(); }
int32_t MjGameBase::GetReenterFlag() { return platform_ ? platform_->GetReenterFlag() : 0; }
bool MjGameBase::IsViewerMode() { return platform_ && platform_->IsViewerMode(); }

MjConnection* MjGameBase::GetConnection() {
  return platform_ ? dynamic_cast<MjConnection*>(platform_->GetConnection()) : nullptr;
}

int32_t MjGameBase::SendRelay(int32_t subId, int32_t length, const uint8_t* data, int wait) {
  MjConnection* c = GetConnection();
  if (!c) {
    WriteRunLog("MjGameBase: no mahjong connection for the relay %d", subId);
    return MJ_RESULT_FAILURE;
  }
  return c->SendRelay(subId, length, data, wait);
}

// ---- the wall -----------------------------------------------------------------

void MjGameBase::GetWallStackCounts(int32_t out[4]) {
  const int32_t tiles = GetTileCount();
  const int32_t base = tiles / 8, rest = tiles % 8;
  for (int s = 0; s < 4; ++s) out[s] = base;
  if (rest >= 2) ++out[0];
  if (rest >= 4) ++out[2];
  if (rest >= 6) ++out[1];
}

int32_t MjGameBase::GetWallStacksOfView(int32_t view) {
  if (!ValidView(view)) return 0;
  int32_t counts[4];
  GetWallStackCounts(counts);
  const int32_t own = app_ ? app_->GetChairNo() : 0;
  return counts[((view + (own > 0 ? own : 0)) % 4 + 4) % 4];
}

int32_t MjGameBase::GetWallStartOfView(int32_t view) {
  if (!ValidView(view)) return 0;
  int32_t counts[4];
  GetWallStackCounts(counts);
  const int32_t own = app_ ? app_->GetChairNo() : 0;
  const int32_t side = ((view + (own > 0 ? own : 0)) % 4 + 4) % 4;
  int32_t start = 0;
  for (int s = 0; s < side; ++s) start += 2 * counts[s];
  return start;
}

void MjGameBase::BuildWall() {
  wall_.fill(nullptr);
  for (int32_t view = 0; view < 4; ++view) {
    const int32_t n = GetWallStacksOfView(view), s = GetWallStartOfView(view);
    for (int32_t j = 0; j < n; ++j) {
      for (int32_t half = 0; half < 2; ++half) {
        const int32_t p = s + 2 * j + half;
        if (p < 0 || p >= kMjWallPlaces) return;
        MjTile* t = FindFreeTile();
        if (!t) return;  // the pool is used up: the wall stays incomplete
        t->ResetState();
        t->state = TILE_WALL;
        t->view = view;
        t->rowCount = 2 * n;
        t->rowPlace = 2 * j + half;
        const bool upper = half == 0;
        switch (view) {
          case 0:
            t->depth = (upper ? 1400 : 1200) - p;
            break;
          case 1:
            t->depth = upper ? 1200 : 1000;
            break;
          case 2:
            t->depth = (upper ? 1400 : 1200) + p;
            break;
          default:
            t->depth = upper ? 1600 : 1400;
            break;
        }
        wall_[static_cast<size_t>(p)] = t;
        t->PlaceByState();
      }
    }
  }
}

void MjGameBase::ShowWall(int32_t flag) {
  for (MjTile* t : wall_) {
    if (!t) continue;
    t->inUse = flag;
    ShowPart(t, flag != 0);
  }
}

void MjGameBase::SetUpWall() {
  BuildWall();
  ShowWall(1);
  ResetTurnState();
}

void MjGameBase::SyncWall() {
  MjTableLists lists;
  if (!ReadTableLists(lists, "SyncWall")) return;
  const int32_t count = GetTileCount();
  auto take = [this](int32_t p) {
    MjTile*& place = wall_[static_cast<size_t>(p)];
    if (!place) return;
    place->ResetState();
    place->PlaceByState();
    place = nullptr;
  };
  if (lists.flipped != kNoTile) {
    if (MjTile* t = wall_[static_cast<size_t>(lists.jokerIndex)]) {
      t->tileId = lists.flipped;
      t->faceUp = 1;
      t->PlaceByState();
    }
  }
  // The tail: backwards from the break in stacks of two, passing over the
  // turned-up tile (a pass counts as a draw).
  int32_t drawn = 0, skipped = 0;
  for (int32_t guard = 0; drawn < lists.tailDraws && guard <= count; ++guard) {
    const int32_t p = MjTailWallIndex(lists.wallTail, lists.jokerIndex, count, drawn, skipped);
    if (p < 0 || p >= count) break;
    take(p);
  }
  // The head: forwards from the break up to the next tile to draw; a head
  // at the break means the wall is used up.
  if (lists.wallHead == lists.wallTail) {
    for (int32_t p = 0; p < kMjWallPlaces; ++p) take(p);
    return;
  }
  for (int32_t p = lists.wallTail; p != lists.wallHead; p = (p + 1) % count) take(p);
}

// ---- the record's lists ---------------------------------------------------------

bool MjGameBase::ReadTableLists(MjTableLists& out, const char* who) {
  uint8_t* record = info_ ? info_->GetTableRecord() : nullptr;
  std::string why;
  const int32_t players = playerCount_ > 0 ? playerCount_ : 4;
  if (MjReadTableLists(record, record ? mj_table_record::kSize : 0, GetTileCount(), players, out, why)) return true;
  WriteRunLog("MjGameBase::%s: the table record is not used: %s", who, why.c_str());
  return false;
}

// ---- rebuilding the lists ---------------------------------------------------------

void MjGameBase::RestoreDiscards() {
  MjTableLists lists;
  if (!ReadTableLists(lists, "RestoreDiscards")) return;
  for (int32_t chair = 0; chair < playerCount_ && chair < kMjMaxChairs; ++chair) {
    const int32_t view = ChairToView(chair);
    if (!ValidView(view)) continue;
    const MjChairLists& c = lists.chairs[static_cast<size_t>(chair)];
    for (int32_t i = 0; i < c.discardCount; ++i) {
      MjTile* t = FindFreeTile();
      if (!t) return;
      t->ResetState();
      t->inUse = 1;
      t->faceUp = 1;
      t->tileId = c.discards[static_cast<size_t>(i)];
      t->view = view;
      t->rowPlace = i;
      t->state = TILE_DISCARD;
      DiscardPlace(view, i) = t;
      t->PlaceByState();
    }
  }
}

void MjGameBase::RestoreThrownTile() {
  if (!info_ || info_->IsWaitingThrow()) return;
  const int32_t current = info_->GetCurrentChair();
  if (current < 0 || current >= playerCount_) {
    WriteRunLog("MjGameBase: the table record's current chair %d is no seat; no thrown tile", current);
    return;
  }
  const int32_t view = NextView(ChairToView(current));
  MjTile* t = PopLastDiscard(view);
  if (!t) return;
  t->inUse = 1;
  t->state = TILE_THROWN;
  ThrownPlace(view) = t;
  t->PlaceByState();
}

void MjGameBase::RestoreFlowers() {
  MjTableLists lists;
  if (!ReadTableLists(lists, "RestoreFlowers")) return;
  for (int32_t chair = 0; chair < playerCount_ && chair < kMjMaxChairs; ++chair) {
    MjPlayerBoard* b = GetBoard(ChairToView(chair));
    if (!b) continue;
    for (int32_t i = 0; i < lists.chairs[static_cast<size_t>(chair)].flowerCount; ++i) b->RelayoutStatus();
  }
}

void MjGameBase::BuildHandRows() {
  for (auto& row : hands_) row.fill(nullptr);
  for (int32_t view = 0; view < 4; ++view) {
    // Only a seat that a chair sits at has a hand (three players leave one).
    const int32_t chair = ViewToChair(view);
    if (chair < 0 || chair >= playerCount_ || ChairToView(chair) != view) continue;
    for (int32_t place = 1; place <= kLastHandPlace; ++place) {
      MjTile* t = FindFreeTile();
      if (!t) return;
      t->ResetState();
      t->state = TILE_ROW;
      t->concealed = 1;
      t->view = view;
      t->rowPlace = place;
      t->rowCount = GetHandSize();
      HandPlace(view, place) = t;
    }
  }
}

void MjGameBase::PlaceInitialHands() {
  if (!info_) return;
  if (info_->IsWaitingThrow()) {
    const int32_t current = info_->GetCurrentChair();
    const int32_t view = current >= 0 && current < playerCount_ ? ChairToView(current) : -1;
    if (!ValidView(view)) {
      WriteRunLog("MjGameBase: the table record's current chair %d is no seat; no drawn tile", current);
    } else if (!HandPlace(view, 0)) {
      if (MjTile* t = FindFreeTile()) {
        t->ResetState();
        t->inUse = 1;
        t->concealed = 1;
        t->view = view;
        t->rowPlace = 0;
        t->state = TILE_ROW;
        t->rowCount = GetHandSize();
        HandPlace(view, 0) = t;
      }
    }
  }
  if (IsViewerMode()) return;
  const int32_t own = app_ ? app_->GetChairNo() : -1;
  int32_t count = own >= 0 ? info_->GetChairTileCount(own) : 0;
  const int32_t first = HasDrawSlotTile(kOwnView) ? 0 : 1;
  const int32_t room = kLastHandPlace - first + 1;
  if (count < 0 || count > room) {
    WriteRunLog("MjGameBase: the own chair holds %d tiles by the table record, the hand has room for %d", count,
                room);
    count = count < 0 ? 0 : room;
  }
  TileId ids[32];
  const int32_t known = IsSpectator() ? 0 : info_->GetMyHandTiles(ids, 32);
  for (int32_t k = 0; k < count; ++k) {
    MjTile* t = HandPlace(kOwnView, first + k);
    if (!t) continue;
    t->concealed = 1;
    if (IsSpectator()) {
      t->tileId = kHiddenTile;
      continue;
    }
    if (k >= known) break;
    t->tileId = ids[k];
    t->inUse = 1;
    t->faceUp = 1;
    t->wildMark = IsWildTile(ids[k]) ? 1 : 0;
  }
}

void MjGameBase::RestoreMelds() {
  MjTableLists lists;
  if (!ReadTableLists(lists, "RestoreMelds")) return;
  for (auto& row : hands_)
    for (int32_t place = 1; place <= kLastHandPlace; ++place)
      if (MjTile* t = row[static_cast<size_t>(place)]) t->inUse = 1;
  // Pengs and chis first, then gangs on a discard, added gangs, concealed gangs.
  static constexpr int32_t kOrder[] = {MJ_MELDS_PENG, MJ_MELDS_CHI, MJ_MELDS_GANG, MJ_MELDS_ADDED_GANG,
                                       MJ_MELDS_AN_GANG};
  for (int32_t chair = 0; chair < playerCount_ && chair < kMjMaxChairs; ++chair) {
    const int32_t view = ChairToView(chair);
    if (!ValidView(view)) continue;
    const MjChairLists& c = lists.chairs[static_cast<size_t>(chair)];
    for (int32_t list : kOrder) {
      for (int32_t m = 0; m < c.meldCounts[static_cast<size_t>(list)]; ++m) {
        const MjMeldBody body = BodyOf(list, c.melds[static_cast<size_t>(list)][static_cast<size_t>(m)], chair);
        switch (list) {
          case MJ_MELDS_PENG:
            PlaceMeld(view, MJ_OPTION_PENG, body, 1);
            break;
          case MJ_MELDS_CHI:
            PlaceMeld(view, MJ_OPTION_CHI, body, 1);
            break;
          case MJ_MELDS_GANG:
            PlaceGang(view, body, 1);
            break;
          case MJ_MELDS_ADDED_GANG:
            PlaceBuGang(view, body, 1);
            break;
          default:
            PlaceAnGang(view, body, 1);
            break;
        }
      }
    }
  }
}

void MjGameBase::EmptyPlaces() {
  wall_.fill(nullptr);
  for (auto& row : hands_) row.fill(nullptr);
  thrown_.fill(nullptr);
  for (auto& row : discards_) row.fill(nullptr);
}

void MjGameBase::ResetAll() {
  // The record is checked whole first: a table is rebuilt from all of it
  // or not at all.
  MjTableLists lists;
  restoredFromRecord_ = ReadTableLists(lists, "ResetAll");
  if (!restoredFromRecord_) return;
  // The rebuild starts from a clear table: the tiles of an earlier state go
  // back to the pool and the wall is laid afresh (a view made while a round
  // ran has none).
  for (MjTile* t : pool_) {
    if (!t || t->state == TILE_FREE) continue;
    t->ResetState();
    t->PlaceByState();
  }
  EmptyPlaces();
  SetUpWall();
  if (!IsSpectator()) SendRelay(MJ_RELAY_TABLE_RESET, 0, nullptr, 0);
  SyncWall();
  RestoreDiscards();
  RestoreThrownTile();
  RestoreFlowers();
  BuildHandRows();
  PlaceInitialHands();
  RestoreMelds();
  PrepareFirstTurn();
  ShowGameInfoPanel(1);
  ShowSkillPanel();
  ShowBankerDice();
  HideArrow();
  SetPhasePlaying();
  StartClock();
  BeginTurnState();
  const int32_t last = GetLastHandIndex(kOwnView);
  SortHand(kOwnView, HasDrawSlotTile(kOwnView) ? 0 : 1, last);
  for (int32_t view = 0; view < 4; ++view) PlaceHandRow(view);
}

// ---- start of play ------------------------------------------------------------

void MjGameBase::PrepareFirstTurn() {
  LayoutClaimButtons();
  EnableClaimButtons(0);
  ShowClaimButtons(1);
  if (!info_ || IsSpectator() || !app_ || info_->GetCurrentChair() != app_->GetChairNo()) return;
  LockNonFlowerTiles();
  OnMustDiscard();
  CheckSelfDrawOptions();
  CheckSelfDrawHu(info_->GetActionFlags());
}

void MjGameBase::ShowBankerDice() {
  if (!info_) return;
  const int32_t banker = info_->GetBankerChair();
  if (banker < 0 || banker >= playerCount_) return;
  int32_t dice[4];
  info_->GetDice(dice);
  if (MjPlayerBoard* b = GetBoard(ChairToView(banker))) b->ShowBankerDice(dice[0], dice[1]);
}

void MjGameBase::HideArrow() {
  ShowPart(arrow_, false);
}

void MjGameBase::ShowSkillPanel() {
  if (IsSpectator()) {
    if (!RoomOptionBit3()) ShowPart(askCardViewButton_, true);
    return;
  }
  if (!skillPanel_ || skillPanel_->IsVisible()) return;
  ShowPart(skillPanel_, true);
  ShowPart(hideSkillButton_, false);
  ShowPart(showSkillButton_, true);
  SlideSkillPanel(1);
}

void MjGameBase::SlideSkillPanel(int32_t flag) {
  if (autoPlay_) ToggleAutoPlay();
  if (!skillPanel_) return;
  IntRect r;
  GetRect(r);
  const double pw = skillPanel_->GetWidth(), ph = skillPanel_->GetHeight();
  const int x = static_cast<int>(flag ? r.left + pw / 2 : r.left - pw / 2 + 40);
  const int y = static_cast<int>(r.bottom - ph / 2 + 2);
  const EventRecord end = MakeEvent(GetId(), flag ? MJ_EV_SKILL_IN_DONE : MJ_EV_SKILL_OUT_DONE);
  StartMoveTo(skillPanel_, x, y, 10.0, 1.0, 0.0, &end);
}

void MjGameBase::ShowSkillButtons(int32_t flag) {
  Button* shown = flag ? showSkillButton_ : hideSkillButton_;
  Button* hidden = flag ? hideSkillButton_ : showSkillButton_;
  ShowPart(shown, true);
  ShowPart(hidden, false);
}

// ---- the game-information panel ---------------------------------------------------

void MjGameBase::ShowGameInfoPanel(int32_t flag) {
  if (!gameInfoPanel_) {
    ImageInfo bk;
    FindImage(bk, "gameinfo_bk_big", 0);
    gameInfoPanel_ = CreateCanvas(bk.width > 0 ? bk.width : 1, bk.height > 0 ? bk.height : 1, kKey);
    if (!gameInfoPanel_) return;
    gameInfoPanel_->SetDepth(10500);
    gameInfoPanel_->Hide();
    wildTileCanvas_ = CreateCanvas(26, 38, kKey);
    if (wildTileCanvas_) {
      wildTileCanvas_->SetDepth(10501);
      gameInfoPanel_->AddChild(wildTileCanvas_, LINK_PART);
    }
    stakeDigits_ = new ImageNumber();
    if (AddObject(stakeDigits_)) {
      stakeDigits_->Create("digit_basesdeposit_big", 0);
      stakeDigits_->SetDepth(10501);
      gameInfoPanel_->AddChild(stakeDigits_, LINK_PART);
    } else {
      delete stakeDigits_;
      stakeDigits_ = nullptr;
    }
  }
  if (!flag) {
    ShowPart(gameInfoPanel_, false);
    return;
  }
  LayoutGameInfoPanel();
  gameInfoPanel_->SetAlpha(0.0);
  gameInfoPanel_->Show();
  StartFadeTo(gameInfoPanel_, 0.1, 1.0);
}

void MjGameBase::LayoutGameInfoPanel() {
  if (!gameInfoPanel_) return;
  const bool big = GetScreenHeight() > 600;
  const bool wild = info_ && info_->HasFlippedTile();
  ImageInfo bk;
  FindImage(bk, big ? "gameinfo_bk_big" : "gameinfo_bk_small", 0);
  if (bk.width > 0 && bk.height > 0) {
    gameInfoPanel_->ResizeImage(bk.width, bk.height);
    gameInfoPanel_->SetSize(bk.width, bk.height);
  }
  gameInfoPanel_->Clear();
  if (bk.frame) gameInfoPanel_->DrawImage(bk, 0, 0, 0, 0, 0, 1.0);
  auto caption = [this](const char* name, int x, int y) {
    ImageInfo img;
    FindImage(img, name, 0);
    if (img.frame) gameInfoPanel_->DrawImage(img, x, y, 0, 0, 0, 1.0);
  };
  const char* stake = big ? "info_deposite_big" : "info_deposite_small";
  if (wild) {
    caption(stake, big ? 5 : 1, big ? 5 : 3);
    caption(big ? "info_joker_big" : "info_joker_small", big ? 5 : 1, big ? 50 : 25);
  } else {
    caption(stake, big ? 5 : 1, big ? 28 : 15);
  }
  IntRect r;
  GetRect(r);
  const double pw = gameInfoPanel_->GetWidth(), ph = gameInfoPanel_->GetHeight();
  gameInfoPanel_->SetPosition(r.right - pw / 2 + 10, r.top + ph - 35);
  const double left = gameInfoPanel_->GetLeft(), top = gameInfoPanel_->GetTop(), cy = gameInfoPanel_->GetY();
  if (wildTileCanvas_) {
    wildTileCanvas_->Clear();
    if (wild) {
      ImageInfo face;
      FindImage(face, "800_middle3", MjFaceFrameOfTile(info_->GetWildTileA()));
      if (face.frame) wildTileCanvas_->DrawImage(face, 0, 0, 0, 0, 0, 1.0);
      wildTileCanvas_->SetPosition(left + (big ? 95 : 75), cy + (big ? 20 : 10));
      wildTileCanvas_->Show();
    } else {
      wildTileCanvas_->Hide();
    }
  }
  if (stakeDigits_) {
    ImageInfo liang;
    FindImage(liang, big ? "deposit_liang_big" : "deposit_liang_small", 0);
    // The glyphs of the size class; the digits keep their one canvas.
    ImageInfo digits;
    FindImage(digits, big ? "digit_basesdeposit_big" : "digit_basesdeposit_small", 0);
    const int frames = digits.frame ? digits.frame->frameCount : 0;
    for (int i = 0; i < 10 && i < frames; ++i) {
      const char digit[2] = {static_cast<char>('0' + i), 0};
      ImageInfo glyph = digits;
      glyph.frameIndex = i;
      stakeDigits_->AddGlyph(digit, glyph);
    }
    if (liang.frame) stakeDigits_->AddGlyph("\xC1\xBD", liang);  // the tael sign
    char text[24];
    std::snprintf(text, sizeof text, "%d\xC1\xBD", info_ ? info_->GetBaseSilver() : 0);
    stakeDigits_->SetText(text);
    const int x = big ? 75 : 60, y = wild ? (big ? 15 : 10) : (big ? 37 : 21);
    stakeDigits_->SetPosition(left + x, top + y);
    stakeDigits_->Show();
  }
  gameInfoPanel_->Invalidate();
}

// ---- clock, turn and claim buttons ------------------------------------------------

void MjGameBase::StartClock() {
  if (clockHand_) {
    clockHand_->Show();
    clockHand_->Invalidate();
  }
  if (clockAction_) StopAction(clockAction_);
  const EventRecord tick = MakeEvent(GetId(), MJ_FE_CLOCK_TICK);
  clockAction_ = StartRepeatEvent(kClockInterval, 0, &tick);
  ShowPart(clockDigits_, true);
  SetAutoPlayFlag(0);
}

void MjGameBase::StopClock() {
  ShowPart(clockHand_, false);
  if (clockAction_) StopAction(clockAction_);
  clockAction_ = 0;
  ShowPart(clockDigits_, false);
  SetAutoPlayFlag(0);
}

int32_t MjGameBase::GetClockValue() { return clockDigits_ ? clockDigits_->GetValue() : 0; }

void MjGameBase::SetClockValue(int32_t n) {
  if (n >= 0 && clockDigits_) clockDigits_->SetValue(n);
}

void MjGameBase::SetTurnPointer(int32_t p) {
  turn_.pointerTarget = turn_.pointerShown = p;
  if (clockHand_) clockHand_->SetFrame(p);
}

void MjGameBase::BeginTurnState() {
  turn_.drewThisTurn = 1;
  if (!info_) return;
  SetClockValue(info_->IsWaitingThrow() ? info_->GetThrowWait() : info_->GetClaimWait());
  const int32_t current = info_->GetCurrentChair();
  const int32_t view = current >= 0 && current < playerCount_ ? ChairToView(current) : -1;
  if (!ValidView(view)) {
    WriteRunLog("MjGameBase: the table record's current chair %d is no seat; the turn pointer stays", current);
    return;
  }
  SetTurnPointer(2 * view);
  if (2 * view == kOwnTurnPosition) RefreshHandClickEvents();
}

void MjGameBase::EnableClaimButtons(int32_t on) {
  for (int32_t kind = MJ_OPTION_PENG; kind <= MJ_OPTION_GUO; ++kind) EnableClaimButton(kind, on);
}

void MjGameBase::EnableClaimButton(int32_t kind, int32_t on) {
  if (IsSpectator() || kind < MJ_OPTION_PENG || kind > MJ_OPTION_GUO) return;
  ClaimOption(kind).enabled = on ? 1 : 0;
  if (Button* b = GetClaimButton(kind)) b->SetEnabled(on ? 1 : 0);
}

int32_t MjGameBase::IsClaimButtonEnabled(int32_t kind) {
  if (IsSpectator() || kind < MJ_OPTION_PENG || kind > MJ_OPTION_GUO) return 0;
  return ClaimOption(kind).enabled;
}
