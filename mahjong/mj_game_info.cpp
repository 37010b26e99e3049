/*
 * Answers questions about the table by reading its start data and end record through two virtual
 * getters, so a derived class supplies the storage by overriding them. Reads mostly go through
 * StartData and EndFlags, which put zeros in place of a missing record. The two setters copy the
 * start data, change one field and write the whole back. Seat arithmetic is passed to an MjSeats
 * value built for the call. The last functions derive captions and layout sizes from these
 * getters, the player count and the application.
 */
#include "mahjong/mj_game_info.h"

#include <cstdio>

#include "engine/widgets/markup_escape.h"
#include "mahjong/mj_frame_app.h"

// ---------------------------------------------------------------------------
// SeatRing

int SeatRing::OwnChair() const { return app_ ? app_->GetChairNo() : -1; }
// Built by value for each call, so a changed playerCount or own chair counts from the next call
// on. Without an application the own chair goes in as -1.
MjSeats SeatRing::Seats() const { return MjSeats{OwnChair(), playerCount}; }

int SeatRing::NextChair(int chair) { return Seats().NextChair(chair); }
int SeatRing::PrevChair(int chair) { return Seats().PrevChair(chair); }
int SeatRing::OppositeChair(int chair) { return Seats().OppositeChair(chair); }
int SeatRing::OppositeView(int view) { return Seats().OppositeView(view); }
int SeatRing::ChairToView(int chair) { return Seats().ChairToView(chair); }
int SeatRing::ViewToChair(int view) { return Seats().ViewToChair(view); }
int SeatRing::NextView(int view) { return Seats().NextView(view); }
int SeatRing::PrevView(int view) { return Seats().PrevView(view); }
void SeatRing::GetNeighbourViews(int view, int& first, int& second) { Seats().GetNeighbourViews(view, first, second); }
void SeatRing::GetSideViews(int view, int& first, int& second) { Seats().GetSideViews(view, first, second); }

int SeatRing::PlaySound(int soundId, uint32_t flag) { return app_ ? app_->PlaySound(soundId, flag) : 0; }

// ---------------------------------------------------------------------------
// MjGameInfoBase

MJ_START_DATA MjGameInfoBase::StartData() {
  MjTableRecord* record = GetTableRecord();
  // The zeroed fallback spares the accessors a null check, but a zero can pass for real data: tile
  // fields then read 0, which is not kNoTile.
  return record ? record->StartData() : MJ_START_DATA{};
}

int32_t MjGameInfoBase::EndFlags() {
  const GameEndRecord* end = GetFlagsRecord();
  return end ? end->flags : 0;
}

int MjGameInfoBase::IsPlaying() { return (StartData().dwStatus & kMjStatusPlaying) != 0; }
int32_t MjGameInfoBase::GetWord88() { return StartData().nWord88; }
int32_t MjGameInfoBase::GetStatus() { return StartData().dwStatus; }
int32_t MjGameInfoBase::GetBoutCount() { return StartData().nBoutCount; }
int32_t MjGameInfoBase::GetBaseSilver() { return StartData().nBaseSilver; }
int32_t MjGameInfoBase::GetBaseScore() { return StartData().nBaseScore; }
int32_t MjGameInfoBase::GetCurrentChair() { return StartData().nCurrentChair; }
int32_t MjGameInfoBase::GetBankerChair() { return StartData().nBanker; }

// Replaces the whole status word, so a caller that wants to change one bit must start from
// GetStatus and keep the rest. Without a record the value is dropped silently.
void MjGameInfoBase::SetStatus(int32_t status) {
  MjTableRecord* record = GetTableRecord();
  if (!record) return;
  // d is a copy: the change reaches the record only through SetStartData, and the other fields go
  // back as they were read.
  MJ_START_DATA d = record->StartData();
  d.dwStatus = status;
  record->SetStartData(d);
}

void MjGameInfoBase::SetCurrentChair(int32_t chair) {
  MjTableRecord* record = GetTableRecord();
  if (!record) return;
  MJ_START_DATA d = record->StartData();
  d.nCurrentChair = chair;
  record->SetStartData(d);
}

// Hands out no length with the pointer, so the caller must know how far it may read, and must test
// for null when there is no record.
uint8_t* MjGameInfoBase::GetTableRecordTail() {
  MjTableRecord* record = GetTableRecord();
  return record ? record->Data() + mj_layout::kStartDataSize : nullptr;
}

int MjGameInfoBase::IsChiAllowed() { return StartData().nChiAllowed != 0; }
// The record is tested as well because the fallback's nFanID of 0 differs from kNoTile and would
// count as a tile.
int MjGameInfoBase::HasFlippedTile() { return GetTableRecord() && StartData().nFanID != kNoTile; }
int MjGameInfoBase::IsWaitingThrow() { return (StartData().dwStatus & kMjStatusWaitingThrow) != 0; }
int32_t MjGameInfoBase::GetWord108() { return StartData().nQuickPass; }
int MjGameInfoBase::IsAnGangShown() { return StartData().nAnGangShown != 0; }
int MjGameInfoBase::IsSilverMode() { return StartData().nSilverMode != 0; }
int MjGameInfoBase::IsWildSortedInPlace() { return StartData().nWildInPlace != 0; }
int MjGameInfoBase::IsSubstituteOwnCode() { return StartData().nSubstituteOwn != 0; }
int MjGameInfoBase::IsDrawnRound() { return (EndFlags() & kMjEndDrawn) != 0; }
int MjGameInfoBase::IsSelfDrawnWin() { return (EndFlags() & kMjEndSelfDrawn) != 0; }
int MjGameInfoBase::GetEndBit24() { return (EndFlags() & kMjEndBit24) != 0; }
int MjGameInfoBase::GetEndBit26() { return (EndFlags() & kMjEndBit26) != 0; }
// 0 is also a chair number, so the answer alone does not tell chair 0 from a missing end record.
int32_t MjGameInfoBase::GetEndChair() {
  const GameEndRecord* end = GetFlagsRecord();
  return end ? end->winner : 0;
}
int32_t MjGameInfoBase::GetWord48() { return StartData().nWord48; }
int32_t MjGameInfoBase::GetWallHead() { return StartData().nWallHead; }
int32_t MjGameInfoBase::GetWallTail() { return StartData().nWallTail; }
int32_t MjGameInfoBase::GetTailDrawCount() { return StartData().nTailDraws; }

void MjGameInfoBase::GetDice(int32_t dice[4]) {
  const MJ_START_DATA d = StartData();
  // All four places of dice are written; those beyond the stored array get 0.
  for (size_t i = 0; i < 4; ++i) dice[i] = i < d.nDice.size() ? d.nDice[i] : 0;
}

TileId MjGameInfoBase::GetFlippedTile() { return StartData().nFanID; }
int32_t MjGameInfoBase::GetJokerIndex() { return StartData().nJokerNO; }
TileId MjGameInfoBase::GetWildTileA() { return StartData().nWildA; }
TileId MjGameInfoBase::GetWildTileB() { return StartData().nWildB; }
int32_t MjGameInfoBase::GetActionFlags() { return StartData().dwActionFlags; }
int32_t MjGameInfoBase::GetWord76() { return StartData().nWord76; }
int32_t MjGameInfoBase::GetThrowWait() { return StartData().nThrowWait; }
int32_t MjGameInfoBase::GetClaimWait() { return StartData().nPGCHWait[0]; }
int32_t MjGameInfoBase::GetClaimWait2() { return StartData().nPGCHWait[1]; }

int MjGameInfoBase::ReadOwnHand(TileId* out, int max) {
  MjTableRecord* record = GetTableRecord();
  if (!out || !record) return 0;
  const MjTableParts state = record->Parts();
  int n = 0;
  for (TileId id : state.ownHand) {
    // The limit is tested before the write, so a max of 0 copies nothing. Places of out past the
    // returned count keep their old content.
    if (id == kNoTile || n >= max) break;
    out[n++] = id;
  }
  return n;
}

int32_t MjGameInfoBase::ReadChairTileCount(int chair) {
  MjTableRecord* record = GetTableRecord();
  // The range is checked before the cast below, since -1 as size_t would become a huge index.
  if (!record || chair < 0 || chair >= kMjMaxChairs) return 0;
  return record->Parts().chairTileCounts[static_cast<size_t>(chair)];
}

// GetRoundSummary takes its caption from this virtual call, so an override changes the summary
// too.
std::string MjGameInfoBase::GetBaseCaption() { return IsSilverMode() ? "基础银" : "基础分"; }
std::string MjGameInfoBase::GetGangCaption() { return "杠"; }
std::string MjGameInfoBase::GetExtraCaption() { return ""; }
std::string MjGameInfoBase::GetExtraSummary() { return ""; }

std::string MjGameInfoBase::GetRoundSummary() {
  bool silver = IsSilverMode();
  // The name is escaped because it lands inside markup such as <c=255>, where its own angle
  // brackets could be read as tags.
  std::string banker = app_ ? EscapeMarkup(app_->GetSeatName(GetBankerChair())) : std::string();
  std::string caption = GetBaseCaption();
  // The two formats differ only in the closing unit. Both must take the same arguments in the same
  // order, as the calls below share one argument list.
  const char* format = silver ? "【第%d局】庄：<c=255>%s <>\r\n         %s：<c=255>%d<> 两\r\n"
                              : "【第%d局】庄：<c=255>%s <>\r\n         %s：<c=255>%d<> 分\r\n";
  int32_t base = silver ? GetBaseSilver() : GetBaseScore();
  // With a null buffer snprintf only measures: n is the length without the terminator, or negative
  // on an error, which gives an empty text.
  int n = std::snprintf(nullptr, 0, format, GetBoutCount(), banker.c_str(), caption.c_str(), base);
  std::string text(static_cast<size_t>(n > 0 ? n : 0), '\0');
  // The extra 1 leaves room for the terminator, which falls on the string's own closing null.
  std::snprintf(text.data(), text.size() + 1, format, GetBoutCount(), banker.c_str(), caption.c_str(), base);
  return text;
}

int MjGameInfoBase::GetLayoutMetricA() { return 250; }
int MjGameInfoBase::GetLayoutMetricB() { return 24; }
int MjGameInfoBase::GetLayoutMetricC() {
  if (!app_) return 0;
  // Multiplying before dividing keeps the precision: 1024 gives 14336 / 18 = 796. A small screen
  // 800 wide gives 622 - 10 = 612.
  return app_->GetScreenWidth() * 14 / 18 - (app_->IsSmallScreen() ? 10 : 0);
}
int MjGameInfoBase::GetLayoutMetricD() { return app_ ? app_->GetScreenHeight() / 6 : 0; }
int MjGameInfoBase::GetLayoutMetricE() { return app_ && app_->IsSmallScreen() && layoutMode == 2 ? 72 : 36; }
int MjGameInfoBase::GetLayoutMetricF() {
  // The condition covers both tests, so a missing application takes the large-screen branch. Four
  // players give 120 on a small screen and 200 otherwise.
  return app_ && app_->IsSmallScreen() ? playerCount * 16 + 56 : playerCount * 32 + 72;
}
int MjGameInfoBase::GetLayoutMetricG() {
  return app_ && app_->IsSmallScreen() ? playerCount * 16 + 68 : playerCount * 24 + 68;
}
