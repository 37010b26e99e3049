/*
 * Keeps the table's state between notifications and answers the accessors from it. Round start,
 * table data, round result and lottery notices each overwrite their share of table_, result_,
 * lottery_ or allHands_, and the summaries build display text. Ready marks live apart, as bits
 * inside the raw bytes of config_, so a change reads the words out, alters one bit in them and
 * writes them back.
 */
#include "game/game_info.h"

#include <algorithm>
#include <cstdio>

#include "engine/widgets/markup_escape.h"
#include "mahjong/mj_frame_app.h"
#include "net/transport_log.h"

namespace {

// The frame's configuration record as the game reads it: the ready marks
// of chairs 0-7 in its words 5-12.
struct ReadyMarks {
  std::vector<int32_t> marks = std::vector<int32_t>(8);
};
// Words are four bytes, so word 5 starts at byte 20 and the eight marks end before byte 52.
constexpr auto kReadyMarks = layout::Make<ReadyMarks>(CGameInformation::kConfigSize,
                                                      layout::I32s(20, 8, &ReadyMarks::marks));

}  // namespace

CGameInformation::CGameInformation(MjFrameApp* app) : MjGameInfoBase(app) {}

int CGameInformation::IsChairReady(int chair) {
  ReadyMarks r;
  if (chair < 0 || chair >= static_cast<int>(r.marks.size()) || !kReadyMarks.Read(config_, r)) return 0;
  return (r.marks[static_cast<size_t>(chair)] & kReadyBit) ? 1 : 0;
}

void CGameInformation::SetChairReady(const MjPlayerReady& ready) {
  ReadyMarks r;
  if (ready.chair < 0 || ready.chair >= static_cast<int>(r.marks.size()) || !kReadyMarks.Read(config_, r)) return;
  // Only the ready bit is set, so a mark of 5 becomes 7 and its other bits stay.
  r.marks[static_cast<size_t>(ready.chair)] |= kReadyBit;
  kReadyMarks.WriteInto(config_, r);
}

void CGameInformation::ClearReadyMarks() {
  ReadyMarks r;
  if (!kReadyMarks.Read(config_, r)) return;
  for (int32_t& mark : r.marks) mark &= ~kReadyBit;
  kReadyMarks.WriteInto(config_, r);
}

int CGameInformation::GetChairTiles(int chair, TileId* out, int max) {
  const GameEndRecord& end = result_.end;
  if (!GameEndRecord::IsChair(chair) || !out || max <= 0) return 0;
  // max is above zero here, which keeps the upper bound from falling below the lower one, as
  // std::clamp requires. A count of 14 with max 10 copies 10 tiles; a negative count copies none.
  const int32_t count = std::clamp(end.HandCount(chair), 0, std::min(kTileListSize, max));
  for (int i = 0; i < count; ++i) out[i] = end.HandTile(chair, i);
  return count;
}

std::string CGameInformation::GetBaseCaption() { return IsSilverMode() ? "基础银" : "基础分"; }

std::string CGameInformation::GetGangCaption() { return "杠"; }

std::string CGameInformation::SeatName(int chair) const {
  // Escaped because the summaries set the name between markup tags; without an application the
  // name is empty.
  return EscapeMarkup(App() ? App()->GetSeatName(chair) : std::string());
}

std::string CGameInformation::GetRoundSummary() {
  bool silver = IsSilverMode() != 0;
  char line[512];
  std::snprintf(line, sizeof(line),
                silver ? "【第%d局】庄：<c=255>%s <>\r\n     %s：<c=255>%d<> 两\r\n"
                       : "【第%d局】庄：<c=255>%s <>\r\n     %s：<c=255>%d<> 分\r\n",
                GetBoutCount(), SeatName(GetBankerChair()).c_str(), GetBaseCaption().c_str(),
                silver ? GetBaseSilver() : GetBaseScore());
  return line;
}

std::string CGameInformation::GetExtraSummary() {
  char line[512];
  const GameEndRecord& end = result_.end;
  const int32_t round = end.roundNumber;
  if (IsDrawnRound()) {
    std::snprintf(line, sizeof(line), "【第%d局】流局！<>\r\n", round);
    return line;
  }
  std::string names;
  for (int chair = 0; chair < 4; ++chair)
    if (end.HuCount(chair) > 0) names += SeatName(chair) + ",";
  // A round without a winner ends here, before pop_back, which must not run on an empty string.
  // Winners A and B give "A,B,", and the last comma is then dropped.
  if (names.empty()) return {};
  names.pop_back();
  std::string out = "【第" + std::to_string(round) + "局】胡：<c=255>" + names + " <>\r\n";
  return out;
}

void CGameInformation::NTF_GameStart(const MjStartMessage& start) {
  ClearReadyMarks();
  // A new round: the last round's hands are no longer its.
  allHands_ = AllHands{};
  hasAllHands_ = false;
  // The parts are copied, changed and set back as a whole, so those not assigned here, such as the
  // lottery words, go back as they were.
  MjTableParts parts = table_.Parts();
  parts.chairTileCounts = start.chairTileCounts;
  parts.ownHand = start.ownHand;
  parts.flowers = start.flowers;
  parts.flowerCounts = start.flowerCounts;
  table_.SetParts(parts);
  table_.SetStartBytes(start.startData);
  const MJ_START_DATA d = table_.StartData();
  LogPrintf("CGameInformation::NTF_GameStart(StartINFO)[MJ_START_DATA]{nBoutCount:%d, nJokerNO:%d, nFanID:%d}",
            d.nBoutCount, d.nJokerNO, d.nFanID);
  LogPrintf("CGameInformation::NTF_GameStart(StartINFO).[%x]{nThrowWait:%d, nPGCHWait:{%d,%d}, nEntrustWait:%d}",
            static_cast<unsigned>(d.dwStatus), d.nThrowWait, d.nPGCHWait[0], d.nPGCHWait[1], d.nEntrustWait);
}

void CGameInformation::NTF_GameTableInfo(const MjTableRecord& record) {
  // Replaces the whole record, including relief and lottery words that SetEnterValues stored
  // before.
  table_ = record;
  const MJ_START_DATA d = table_.StartData();
  LogPrintf("CGameInformation::NTF_GameTableInfo()[MJ_START_DATA]{nBoutCount:%d, nJokerNO:%d, nFanID:%d}",
            d.nBoutCount, d.nJokerNO, d.nFanID);
}

void CGameInformation::OnGameEnd(const RoundResult& result) {
  SetStatus(0);
  result_ = result;
}

void CGameInformation::SetEnterValues(const MjEnterFeatures& features) {
  MjTableParts parts = table_.Parts();
  parts.reliefFlag = features.reliefFlag;
  parts.reliefId = features.reliefId;
  parts.lotteryFlag = features.lotteryFlag;
  parts.lotteryId = features.lotteryId;
  table_.SetParts(parts);
}

void CGameInformation::UpdateLottery(const LotteryNotice& n) {
  // The values follow the field order of LotteryRecord, so the two must change together.
  lottery_ = LotteryRecord{n.userId, n.drawsRemaining, n.roundsPlayed, n.roundsPerDraw, n.drawsPerDay, n.drawsToday};
}

void CGameInformation::UpdateLottery2(const LotteryNotice& n) {
  // userId stays as UpdateLottery left it, or -1 if that has not run.
  lottery_.drawsRemaining = n.drawsRemaining;
  lottery_.roundsPlayed = n.roundsPlayed;
  lottery_.roundsPerDraw = n.roundsPerDraw;
  lottery_.drawsPerDay = n.drawsPerDay;
  lottery_.drawsToday = n.drawsToday;
}

void CGameInformation::SetAllHands(const AllHands& hands) {
  allHands_ = hands;
  // Tells a received record from the empty one a round start leaves.
  hasAllHands_ = true;
}
