#pragma once
// The game's connection: the mahjong connection without the log line of a
// failed request, and a spectator's enter reply handed to the game itself.
#include "mahjong/mj_connection.h"

class CGameConnection : public MjConnection {
 public:
  using MjConnection::MjConnection;

  void OnEnterAsSpectator(const uint8_t* body, size_t length) override;

 protected:
  bool LogsFailedRequests() const override { return false; }
};
