#include "mahjong/mj_connection.h"

#include <cstring>

#include "net/transport_log.h"

int MjConnection::SendRequest(std::string& text, int32_t id, int32_t& length, const std::vector<uint8_t>& body,
                              int32_t& code, std::vector<uint8_t>& replyBody, int wait) {
  int result = GameServerConnection::SendRequest(text, id, length, body, code, replyBody, wait);
  if (id > kFirstMahjongRequest && wait && !result && LogsFailedRequests())
    LogPrintf("ProcoessRequest Faild,ReQuestid:%ld,nResponse:%ld", static_cast<long>(id), static_cast<long>(code));
  // A request that does not wait reports whether it went out: a failed send
  // is a failure here too.
  return result;
}

int MjConnection::GetRequestTimeout(int32_t id) const {
  return id > kFirstMahjongRequest ? 5 : GameServerConnection::GetRequestTimeout(id);
}

int32_t MjConnection::NotifyFailureDetail(int32_t code, const uint8_t* body, int32_t length) const {
  if (code != kRelayNotification || !body || length < 12) return 0;
  int32_t subId;
  std::memcpy(&subId, body + 8, 4);
  return subId;
}

int MjConnection::SetLookOnAllowed(int32_t spectator, int32_t allowed) {
  return GameServerConnection::SetLookOnAllowed(spectator, allowed);
}

void MjConnection::OnEnterAsPlayer(const uint8_t* body, size_t length) {
  GameServerConnection::OnEnterAsPlayer(body, length);
}
