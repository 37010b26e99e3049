/*
 * Forwards the root view's requests to whatever game server connection the host hands out at that
 * moment. GetConnection is asked anew on each call, so a connection that comes or goes in between
 * is noticed. Without one the text and out parameters keep what the caller put in them, and the 0
 * returned can't be told from a 0 the connection itself answers.
 */
#include "frame/root_view_host.h"

#include "net/game_server_connection.h"

int RootViewHost::QueryGameRunning() {
  GameServerConnection* c = GetConnection();
  return c ? c->QueryGameRunning() : 0;
}

// User id and chair are read at the call, and only once a connection is there; the caller supplies
// just the text.
int RootViewHost::LeaveTable(std::string& text) {
  GameServerConnection* c = GetConnection();
  return c ? c->LeaveTable(text, GetUserId(), GetChairNo()) : 0;
}

int RootViewHost::SendExitRequest(const std::string& reason) {
  GameServerConnection* c = GetConnection();
  return c ? c->SendExitRequest(reason) : 0;
}

int RootViewHost::AnswerExitRequest(int32_t requesterId, int32_t agree) {
  GameServerConnection* c = GetConnection();
  return c ? c->AnswerExitRequest(requesterId, agree) : 0;
}

int RootViewHost::Request201221() {
  GameServerConnection* c = GetConnection();
  return c ? c->Request201221() : 0;
}

int RootViewHost::Request201302(std::string& text) {
  GameServerConnection* c = GetConnection();
  return c ? c->Request201302(text) : 0;
}

int RootViewHost::QueryReliefConfig(std::string& text, int32_t kind, ReliefConfig& out) {
  GameServerConnection* c = GetConnection();
  return c ? c->QueryReliefConfig(text, kind, out) : 0;
}

int RootViewHost::ClaimRelief(std::string& text, int32_t kind, int32_t value, int32_t& amount) {
  GameServerConnection* c = GetConnection();
  return c ? c->ClaimRelief(text, kind, value, amount) : 0;
}

int RootViewHost::ClaimRelief2(std::string& text, int32_t kind, int32_t value, int32_t& amount) {
  GameServerConnection* c = GetConnection();
  return c ? c->ClaimRelief2(text, kind, value, amount) : 0;
}

int RootViewHost::ClaimSilverReward(std::string& text, int32_t value) {
  GameServerConnection* c = GetConnection();
  return c ? c->ClaimSilverReward(text, value) : 0;
}
