#include "mahjong/mj_game_info.h"

#include <cstdio>
#include <cstring>

#include "engine/widgets/markup_escape.h"
#include "mahjong/mj_frame_app.h"
#include "platform/byte_reader.h"

// ---------------------------------------------------------------------------
// SeatRing

int SeatRing::OwnChair() const { return app_ ? app_->GetChairNo() : -1; }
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

int32_t MjGameInfoBase::RecordWord(size_t offset) {
  uint8_t* record = GetTableRecord();
  if (!record || offset + 4 > mj_table_record::kSize) return 0;
  plat::ByteReader r(record, mj_table_record::kSize);
  r.Seek(offset);
  return r.I32();
}

void MjGameInfoBase::SetRecordWord(size_t offset, int32_t value) {
  uint8_t* record = GetTableRecord();
  if (!record || offset + 4 > mj_table_record::kSize) return;
  uint32_t v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) record[offset + i] = static_cast<uint8_t>(v >> (8 * i));
}

int32_t MjGameInfoBase::EndWord(size_t offset) {
  uint8_t* record = GetFlagsRecord();
  if (!record || offset + 4 > mj_end_record::kSize) return 0;
  plat::ByteReader r(record, mj_end_record::kSize);
  r.Seek(offset);
  return r.I32();
}

MJ_START_DATA MjGameInfoBase::ReadStartData() {
  MJ_START_DATA d;
  std::memset(&d, 0, sizeof(d));
  uint8_t* record = GetTableRecord();
  if (!record) return d;
  plat::ByteReader r(record, sizeof(d));
  int32_t* words = reinterpret_cast<int32_t*>(&d);
  for (size_t i = 0; i < sizeof(d) / 4; ++i) words[i] = r.I32();
  return d;
}

#define MJ_START_WORD(field) RecordWord(offsetof(MJ_START_DATA, field))

int MjGameInfoBase::IsPlaying() { return (MJ_START_WORD(dwStatus) & kMjStatusPlaying) != 0; }
int32_t MjGameInfoBase::GetWord88() { return MJ_START_WORD(nWord88); }
int32_t MjGameInfoBase::GetStatus() { return MJ_START_WORD(dwStatus); }
void MjGameInfoBase::SetStatus(int32_t status) { SetRecordWord(offsetof(MJ_START_DATA, dwStatus), status); }
int32_t MjGameInfoBase::GetBoutCount() { return MJ_START_WORD(nBoutCount); }
int32_t MjGameInfoBase::GetBaseSilver() { return MJ_START_WORD(nBaseSilver); }
int32_t MjGameInfoBase::GetBaseScore() { return MJ_START_WORD(nBaseScore); }
int32_t MjGameInfoBase::GetCurrentChair() { return MJ_START_WORD(nCurrentChair); }
int32_t MjGameInfoBase::GetBankerChair() { return MJ_START_WORD(nBanker); }
void MjGameInfoBase::SetCurrentChair(int32_t chair) {
  SetRecordWord(offsetof(MJ_START_DATA, nCurrentChair), chair);
}

uint8_t* MjGameInfoBase::GetTableRecordTail() {
  uint8_t* record = GetTableRecord();
  return record ? record + mj_table_record::kTail : nullptr;
}

int MjGameInfoBase::IsChiAllowed() { return MJ_START_WORD(nChiAllowed) != 0; }
int MjGameInfoBase::HasFlippedTile() { return GetTableRecord() && MJ_START_WORD(nFanID) != -1; }
int MjGameInfoBase::IsWaitingThrow() { return (MJ_START_WORD(dwStatus) & kMjStatusWaitingThrow) != 0; }
int32_t MjGameInfoBase::GetWord108() { return MJ_START_WORD(nQuickPass); }
int MjGameInfoBase::IsAnGangShown() { return MJ_START_WORD(nAnGangShown) != 0; }
int MjGameInfoBase::IsSilverMode() { return MJ_START_WORD(nSilverMode) != 0; }
int MjGameInfoBase::IsWildSortedInPlace() { return MJ_START_WORD(nWildInPlace) != 0; }
int MjGameInfoBase::IsSubstituteOwnCode() { return MJ_START_WORD(nSubstituteOwn) != 0; }
int MjGameInfoBase::IsDrawnRound() { return (EndWord(mj_end_record::kFlags) & mj_end_record::kDrawn) != 0; }
int MjGameInfoBase::IsSelfDrawnWin() { return (EndWord(mj_end_record::kFlags) & mj_end_record::kSelfDrawn) != 0; }
int MjGameInfoBase::GetEndBit24() { return (EndWord(mj_end_record::kFlags) & mj_end_record::kBit24) != 0; }
int MjGameInfoBase::GetEndBit26() { return (EndWord(mj_end_record::kFlags) & mj_end_record::kBit26) != 0; }
int32_t MjGameInfoBase::GetEndChair() { return EndWord(mj_end_record::kEndChair); }
int32_t MjGameInfoBase::GetWord48() { return MJ_START_WORD(nWord48); }
int32_t MjGameInfoBase::GetWallHead() { return MJ_START_WORD(nWallHead); }
int32_t MjGameInfoBase::GetWallTail() { return MJ_START_WORD(nWallTail); }
int32_t MjGameInfoBase::GetTailDrawCount() { return MJ_START_WORD(nTailDraws); }

void MjGameInfoBase::GetDice(int32_t dice[4]) {
  for (int i = 0; i < 4; ++i) dice[i] = RecordWord(offsetof(MJ_START_DATA, nDice) + 4 * i);
}

TileId MjGameInfoBase::GetFlippedTile() { return MJ_START_WORD(nFanID); }
int32_t MjGameInfoBase::GetJokerIndex() { return MJ_START_WORD(nJokerNO); }
TileId MjGameInfoBase::GetWildTileA() { return MJ_START_WORD(nWildA); }
TileId MjGameInfoBase::GetWildTileB() { return MJ_START_WORD(nWildB); }
int32_t MjGameInfoBase::GetActionFlags() { return MJ_START_WORD(dwActionFlags); }
int32_t MjGameInfoBase::GetWord76() { return MJ_START_WORD(nWord76); }
int32_t MjGameInfoBase::GetThrowWait() { return MJ_START_WORD(nThrowWait); }
int32_t MjGameInfoBase::GetClaimWait() { return MJ_START_WORD(nPGCHWait[0]); }
int32_t MjGameInfoBase::GetClaimWait2() { return RecordWord(offsetof(MJ_START_DATA, nPGCHWait) + 4); }

#undef MJ_START_WORD

int MjGameInfoBase::ReadOwnHand(TileId* out, int max) {
  if (!out || !GetTableRecord()) return 0;
  int n = 0;
  for (int i = 0; i < kTileListSize && n < max; ++i) {
    TileId id = RecordWord(mj_table_record::kOwnHand + 4 * i);
    if (id == -1) break;
    out[n++] = id;
  }
  return n;
}

int32_t MjGameInfoBase::ReadChairTileCount(int chair) {
  if (chair < 0 || chair >= kMjMaxChairs) return 0;
  return RecordWord(mj_table_record::kChairTileCounts + 4 * chair);
}

std::string MjGameInfoBase::GetBaseCaption() { return IsSilverMode() ? "基础银" : "基础分"; }
std::string MjGameInfoBase::GetGangCaption() { return "杠"; }
std::string MjGameInfoBase::GetExtraCaption() { return ""; }
std::string MjGameInfoBase::GetExtraSummary() { return ""; }

std::string MjGameInfoBase::GetRoundSummary() {
  bool silver = IsSilverMode();
  std::string banker = app_ ? EscapeMarkup(app_->GetSeatName(GetBankerChair())) : std::string();
  std::string caption = GetBaseCaption();
  const char* format = silver ? "【第%d局】庄：<c=255>%s <>\r\n         %s：<c=255>%d<> 两\r\n"
                              : "【第%d局】庄：<c=255>%s <>\r\n         %s：<c=255>%d<> 分\r\n";
  int32_t base = silver ? GetBaseSilver() : GetBaseScore();
  int n = std::snprintf(nullptr, 0, format, GetBoutCount(), banker.c_str(), caption.c_str(), base);
  std::string text(static_cast<size_t>(n > 0 ? n : 0), '\0');
  std::snprintf(text.data(), text.size() + 1, format, GetBoutCount(), banker.c_str(), caption.c_str(), base);
  return text;
}

int MjGameInfoBase::GetLayoutMetricA() { return 250; }
int MjGameInfoBase::GetLayoutMetricB() { return 24; }
int MjGameInfoBase::GetLayoutMetricC() {
  if (!app_) return 0;
  return app_->GetScreenWidth() * 14 / 18 - (app_->IsSmallScreen() ? 10 : 0);
}
int MjGameInfoBase::GetLayoutMetricD() { return app_ ? app_->GetScreenHeight() / 6 : 0; }
int MjGameInfoBase::GetLayoutMetricE() { return app_ && app_->IsSmallScreen() && layoutMode == 2 ? 72 : 36; }
int MjGameInfoBase::GetLayoutMetricF() {
  return app_ && app_->IsSmallScreen() ? playerCount * 16 + 56 : playerCount * 32 + 72;
}
int MjGameInfoBase::GetLayoutMetricG() {
  return app_ && app_->IsSmallScreen() ? playerCount * 16 + 68 : playerCount * 24 + 68;
}
