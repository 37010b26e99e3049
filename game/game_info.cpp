#include "game/game_info.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/widgets/markup_escape.h"
#include "mahjong/mj_frame_app.h"
#include "net/transport_log.h"

namespace {

// Copies `size` bytes at `from` of a body to `to` of a record, as far as
// the body reaches; the part the body lacks is left as it was.
template <size_t N>
void CopyPart(GameWireRecord<N>& record, size_t to, const uint8_t* body, size_t length, size_t from, size_t size) {
  if (!body || from >= length || to >= N) return;
  size_t n = std::min({size, length - from, N - to});
  plat::ByteReader r(body, length);
  if (r.Seek(from)) (void)r.Bytes(record.bytes.data() + to, n);
}

}  // namespace

CGameInformation::CGameInformation(MjFrameApp* app) : MjGameInfoBase(app) {}

int CGameInformation::IsChairReady(int chair) {
  if (chair < 0 || chair >= 8) return 0;
  int32_t w;
  std::memcpy(&w, config_.data() + kReadyMarks + 4 * chair, 4);
  return (w & kReadyBit) ? 1 : 0;
}

void CGameInformation::SetChairReady(const uint8_t* body, size_t length) {
  plat::ByteReader r(body, length);
  if (!r.Seek(12) || !r.Has(4)) return;
  int32_t chair = r.I32();
  if (chair < 0 || chair >= 8) return;
  int32_t w;
  std::memcpy(&w, config_.data() + kReadyMarks + 4 * chair, 4);
  w |= kReadyBit;
  std::memcpy(config_.data() + kReadyMarks + 4 * chair, &w, 4);
}

void CGameInformation::ClearReadyMarks() {
  for (int chair = 0; chair < 8; ++chair) {
    int32_t w;
    std::memcpy(&w, config_.data() + kReadyMarks + 4 * chair, 4);
    w &= ~kReadyBit;
    std::memcpy(config_.data() + kReadyMarks + 4 * chair, &w, 4);
  }
}

int CGameInformation::GetChairTiles(int chair, TileId* out, int max) {
  if (!GameEndRecord::InChair(chair) || !out || max <= 0) return 0;
  int32_t count = end_.HandCount(chair);
  if (count < 0) count = 0;
  if (count > static_cast<int32_t>(game_end::kHandTiles)) count = game_end::kHandTiles;
  if (count > max) count = max;
  for (int i = 0; i < count; ++i) out[i] = end_.HandTile(chair, i);
  return count;
}

std::string CGameInformation::GetBaseCaption() { return IsSilverMode() ? "基础银" : "基础分"; }

std::string CGameInformation::GetGangCaption() { return "杠"; }

std::string CGameInformation::SeatName(int chair) const {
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
  int32_t round = end_.Word(game_end::kRoundNumber);
  if (IsDrawnRound()) {
    std::snprintf(line, sizeof(line), "【第%d局】流局！<>\r\n", round);
    return line;
  }
  std::string names;
  for (int chair = 0; chair < 4; ++chair)
    if (end_.HuCount(chair) > 0) names += SeatName(chair) + ",";
  if (names.empty()) return {};
  names.pop_back();
  std::string out = "【第" + std::to_string(round) + "局】胡：<c=255>" + names + " <>\r\n";
  return out;
}

void CGameInformation::NTF_GameStart(const uint8_t* body, size_t length) {
  namespace sm = mj_start_message;
  namespace tr = mj_table_record;
  ClearReadyMarks();
  CopyPart(table_, tr::kChairTileCounts, body, length, sm::kChairTileCounts, 16);
  CopyPart(table_, tr::kOwnHand, body, length, sm::kOwnHand, 128);
  CopyPart(table_, tr::kFlowers, body, length, sm::kFlowers, sm::kFlowerCounts - sm::kFlowers);
  CopyPart(table_, tr::kFlowerCounts, body, length, sm::kFlowerCounts, 16);
  CopyPart(table_, tr::kStartData, body, length, sm::kStartData, sizeof(MJ_START_DATA));
  MJ_START_DATA d = ReadStartData();
  LogPrintf("CGameInformation::NTF_GameStart(StartINFO)[MJ_START_DATA]{nBoutCount:%d, nJokerNO:%d, nFanID:%d}",
            d.nBoutCount, d.nJokerNO, d.nFanID);
  LogPrintf("CGameInformation::NTF_GameStart(StartINFO).[%x]{nThrowWait:%d, nPGCHWait:{%d,%d}, nEntrustWait:%d}",
            static_cast<unsigned>(d.dwStatus), d.nThrowWait, d.nPGCHWait[0], d.nPGCHWait[1], d.nEntrustWait);
}

void CGameInformation::NTF_GameTableInfo(const uint8_t* body, size_t length) {
  table_.Assign(body, length);
  MJ_START_DATA d = ReadStartData();
  LogPrintf("CGameInformation::NTF_GameTableInfo()[MJ_START_DATA]{nBoutCount:%d, nJokerNO:%d, nFanID:%d}",
            d.nBoutCount, d.nJokerNO, d.nFanID);
}

void CGameInformation::OnGameEnd(const uint8_t* body, size_t length) {
  SetStatus(0);
  end_.Assign(body, length);
  for (int chair = 0; chair < 4; ++chair) {
    size_t at = game_end::kSize + player_result::kSize * chair;
    if (body && at < length)
      results_[chair].Assign(body + at, length - at);
    else
      results_[chair].Assign(nullptr, 0);
  }
}

void CGameInformation::SetEnterValues(const uint8_t* reply, size_t length) {
  CopyPart(table_, mj_table_record::kFeatures, reply, length, kEnterReplyFeatures, 16);
}

void CGameInformation::UpdateLottery(const uint8_t* body, size_t length) { lottery_.Assign(body, length); }

void CGameInformation::UpdateLottery2(int32_t code, const uint8_t* body, size_t length) {
  static constexpr size_t k214101[5] = {4, 8, 12, 16, 20};
  static constexpr size_t k214102[5] = {28, 24, 12, 20, 16};
  static constexpr int kTargets[5] = {4, 3, 1, 2, 5};
  const size_t* from = code == 214102 ? k214102 : k214101;
  for (int i = 0; i < 5; ++i) {
    plat::ByteReader w(body, length);
    if (!w.Seek(from[i]) || !w.Has(4)) continue;
    lottery_.SetWord(4 * kTargets[i], w.I32());
  }
}
