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
