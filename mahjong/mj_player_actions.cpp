// The own player's requests and operations, and the kept draw replies.
#include "mahjong/mj_player_actions.h"

#include <cstring>

#include "engine/core/engine_log.h"
#include "mahjong/mj_game_base.h"

int32_t MjPlayerActions::SendRelay(int32_t subId, int32_t length, const uint8_t* data, int wait) {
  MjConnection* c = view_.GetConnection();
  if (!c) {
    WriteRunLog("MjGameBase: no mahjong connection for the relay %d", subId);
    return MJ_RESULT_FAILURE;
  }
  return c->SendRelay(subId, length, data, wait);
}

// ---- the senders and operations: filled in as the table learns to play ----

int32_t MjGameBase::SendThrow(TileId) { return MJ_RESULT_FAILURE; }
int MjGameBase::OPE_CatchCard() { return 0; }
int MjGameBase::OPE_Peng() { return 0; }
int MjGameBase::OPE_Chi() { return 0; }
int MjGameBase::OPE_Flower(int32_t) { return 0; }
int32_t MjGameBase::CheckSelfDrawOptions() { return 0; }

int32_t MjPlayerActions::SendCatch(uint8_t (&)[kMjDrawReplySize]) { return 0; }
int32_t MjPlayerActions::SendGuo() { return 0; }
int32_t MjPlayerActions::SendPengAnnounce() { return 0; }
int32_t MjPlayerActions::SendGangAnnounce(uint8_t (&)[kMjGangReplySize]) { return 0; }
int32_t MjPlayerActions::SendBuGangAnnounce(const TileId (&)[3], uint8_t (&)[kMjGangReplySize]) { return 0; }
int32_t MjPlayerActions::SendChiAnnounce() { return 0; }
int32_t MjPlayerActions::SendPeng(MjMeldBody&) { return MJ_RESULT_FAILURE; }
int32_t MjPlayerActions::SendMingGang(MjMeldBody&, uint8_t (&)[kMjDrawReplySize]) { return MJ_RESULT_FAILURE; }
int32_t MjPlayerActions::SendAnGang(TileId, MjMeldBody&, uint8_t (&)[kMjDrawReplySize]) { return 0; }
int32_t MjPlayerActions::SendBuGang(const TileId (&)[3], MjMeldBody&, uint8_t (&)[kMjDrawReplySize]) {
  return MJ_RESULT_FAILURE;
}
int32_t MjPlayerActions::SendChi(const TileId (&)[2], MjMeldBody&) { return MJ_RESULT_FAILURE; }
int32_t MjPlayerActions::SendFlower(TileId, uint8_t (&)[kMjDrawReplySize]) { return 0; }
int32_t MjPlayerActions::SendZiMoHu() { return MJ_RESULT_FAILURE; }
int32_t MjPlayerActions::SendDiscardHu() { return MJ_RESULT_FAILURE; }
int MjPlayerActions::OPE_MingGang() { return 0; }
int MjPlayerActions::OPE_AnGang(TileId) { return 0; }
int MjPlayerActions::OPE_BuGang(TileId) { return 0; }
int MjPlayerActions::OPE_Hu() { return 0; }
int32_t MjPlayerActions::CheckSelfDrawHu(int32_t) { return 0; }
void MjPlayerActions::ShowCaishenBanner() {}
void MjPlayerActions::OnReplacementTile(intptr_t keptReply) {
  uint8_t reply[kMjDrawReplySize];
  if (!TakeDrawReply(keptReply, reply))
    WriteRunLog("MjGameBase: a replacement tile names no kept draw reply (%ld); ignored", static_cast<long>(keptReply));
}
void MjPlayerActions::OnDrawnTileArrived() {}
const char* MjPlayerActions::GetActionVoiceName(int32_t) { return ""; }

// ---- kept draw replies -----------------------------------------------------

int32_t MjPlayerActions::KeepDrawReply(const uint8_t* reply, size_t length) {
  if (!reply) return -1;
  for (size_t i = 0; i < table_.keptReplies.size(); ++i) {
    MjKeptReply& k = table_.keptReplies[i];
    if (k.used) continue;
    std::memset(k.bytes, 0, sizeof k.bytes);
    std::memcpy(k.bytes, reply, length < kMjDrawReplySize ? length : kMjDrawReplySize);
    k.used = true;
    return static_cast<int32_t>(i);
  }
  WriteRunLog("MjGameBase: no room for another draw reply; the replacement tile waits for the table record");
  return -1;
}

bool MjPlayerActions::TakeDrawReply(intptr_t index, uint8_t out[kMjDrawReplySize]) {
  if (index < 0 || index >= static_cast<intptr_t>(table_.keptReplies.size())) return false;
  MjKeptReply& k = table_.keptReplies[static_cast<size_t>(index)];
  if (!k.used) return false;
  std::memcpy(out, k.bytes, kMjDrawReplySize);
  k.used = false;
  return true;
}
