#include "game/game_connection.h"

#include "net/app_services.h"
#include "platform/byte_reader.h"

namespace {

// The request head every game body starts with: user, room, table, chair.
void WriteHead(plat::ByteWriter& w, AppServices* app) {
  w.I32(app->GetUserId());
  w.I32(app->GetRoomId());
  w.I32(app->GetTableNo());
  w.I32(app->GetChairNo());
}

}  // namespace

void CGameConnection::OnEnterAsSpectator(const uint8_t* body, size_t length) {
  if (length > 0 && body) GetApp()->OnGameEnterAsSpectator(body, length);
}

std::vector<uint8_t> CGameConnection::NicknameBody() const {
  plat::ByteWriter w;
  WriteHead(w, GetApp());
  w.FixedText(GetApp()->GetUserName(GetApp()->GetUserId()), 32);
  std::vector<uint8_t> body = w.Take();
  body.resize(kNicknameRequestSize, 0);
  return body;
}

std::vector<uint8_t> CGameConnection::ServerRecordsBody() const {
  plat::ByteWriter w;
  WriteHead(w, GetApp());
  std::vector<uint8_t> body = w.Take();
  body.resize(kServerRecordsRequestSize, 0);
  return body;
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
  int32_t result = MJ_RESULT_FAILURE;
  (void)SendThrow(text, {tile}, result);
  return result;
}
