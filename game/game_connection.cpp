/*
 * Builds the game's own requests and sends them, the first two through the inherited Send with a
 * body from the matching body method. Send's fourth argument separates the nickname request, which
 * does not wait, from the record request, which does.
 */
#include "game/game_connection.h"

#include "game/game_records.h"
#include "net/app_services.h"

void CGameConnection::OnEnterAsSpectator(const table_layout::SpectatorEnter& reply) {
  // A reply with neither seats nor table is not passed on.
  if (reply.seats || reply.table) GetApp()->OnGameEnterAsSpectator(reply);
}

std::vector<uint8_t> CGameConnection::NicknameBody() const {
  MjRequestFields f = MjFields();
  f.nickname = GetApp()->GetUserName(GetApp()->GetUserId());
  return game_layout::kNicknameRequest.Write(f);
}

std::vector<uint8_t> CGameConnection::ServerRecordsBody() const {
  return game_layout::kServerRecordsRequest.Write(MjFields());
}

int CGameConnection::Request400003() {
  std::string text;
  int32_t code = 0;
  std::vector<uint8_t> reply;
  return Send(text, GAME_REQ_NICKNAME, NicknameBody(), 0, code, reply);
}

bool CGameConnection::RequestServerRecords(std::string& text, std::vector<uint8_t>& out) {
  int32_t code = 0;
  std::vector<uint8_t> reply;
  if (!Send(text, GAME_REQ_SERVER_RECORDS, ServerRecordsBody(), 1, code, reply)) return false;
  out = std::move(reply);
  return true;
}

int32_t CGameConnection::SendThrowTile(std::string& text, TileId tile) {
  // Preset, so that a send that leaves result untouched returns as a failure.
  int32_t result = MJ_RESULT_FAILURE;
  (void)SendThrow(text, {tile}, result);
  return result;
}
