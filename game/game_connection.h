#pragma once
// The game's connection: the mahjong connection without the log line of a
// failed request, a spectator's enter reply handed to the game itself, and
// the game's own requests: 400003 (the own nickname, once a run), 240000
// (the server's record stream of the last round) and the one-tile discard.
#include <cstdint>
#include <string>
#include <vector>

#include "mahjong/mj_connection.h"

enum GameRequestId : int32_t {
  GAME_REQ_NICKNAME = 400003,
  GAME_REQ_SERVER_RECORDS = 240000,
};

class CGameConnection : public MjConnection {
 public:
  using MjConnection::MjConnection;

  void OnEnterAsSpectator(const table_layout::SpectatorEnter& reply) override;

  // 400003 without waiting: the request head and the own nickname in 32 bytes.
  virtual int Request400003();
  // 240000, waiting: true with the reply body (the record stream) in out;
  // false when the request failed (out is left as it was).
  bool RequestServerRecords(std::string& text, std::vector<uint8_t>& out);
  // 222080 for one tile, the discard body of that one id: the reply code,
  // 10100 when sending failed.
  int32_t SendThrowTile(std::string& text, TileId tile);

  // The bodies, as they go out.
  std::vector<uint8_t> NicknameBody() const;
  std::vector<uint8_t> ServerRecordsBody() const;

 protected:
  bool LogsFailedRequests() const override { return false; }
};
