#include "game/game_connection.h"

void CGameConnection::OnEnterAsSpectator(const uint8_t* body, size_t length) {
  if (length > 0 && body) GetApp()->OnGameEnterAsSpectator(body, length);
}
