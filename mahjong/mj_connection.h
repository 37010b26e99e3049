#pragma once
// The mahjong layer's connection: the platform's connection with the time-out
// and failure rule of the mahjong request ids (above 220000) and the relay
// sub-id in the report of a failed notification.
#include "net/game_server_connection.h"

constexpr int32_t kFirstMahjongRequest = 220000;
constexpr int32_t kRelayNotification = 229500;

class MjConnection : public GameServerConnection {
 public:
  using GameServerConnection::GameServerConnection;

  int SendRequest(std::string& text, int32_t id, int32_t& length, const std::vector<uint8_t>& body,
                  int32_t& code, std::vector<uint8_t>& replyBody, int wait) override;
  int GetRequestTimeout(int32_t id) const override;
  int32_t NotifyFailureDetail(int32_t code, const uint8_t* body, int32_t length) const override;
  int SetLookOnAllowed(int32_t spectator, int32_t allowed) override;
  void OnEnterAsPlayer(const uint8_t* body, size_t length) override;

 protected:
  // Whether a mahjong request that waited and failed is logged.
  virtual bool LogsFailedRequests() const { return true; }
};
