/*
 * Each request fetches the connection anew and returns 0 when there is none, otherwise the
 * connection's own result.
 */
#include "frame/match_host.h"

#include "net/game_server_connection.h"

int MatchHost::MatchSignUp() {
  GameServerConnection* c = GetConnection();
  return c ? c->MatchSignUp() : 0;
}

int MatchHost::MatchWithdraw() {
  GameServerConnection* c = GetConnection();
  return c ? c->MatchWithdraw() : 0;
}

int MatchHost::RequestMatchInfo() {
  GameServerConnection* c = GetConnection();
  // This text is not handed on to the caller.
  std::string text;
  return c ? c->Request201161(text) : 0;
}

int MatchHost::RequestShownPlayer(int32_t userId) {
  GameServerConnection* c = GetConnection();
  return c ? c->Request201230(userId) : 0;
}
