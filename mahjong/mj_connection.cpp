/*
 * Turns each table action into one server request and its answer into a result. MjFields takes the
 * player's place from the application, the operation adds its claim or tile, a layout writes the
 * bytes, and Send passes them to the virtual SendRequest, where the mahjong failure rule sits over
 * the base's. Waited operations then weigh two things: whether the request went through, and the
 * code the server gave. Draw-like answers are also read through their layout before they count as
 * a success.
 */
#include "mahjong/mj_connection.h"

#include <cstddef>
#include <optional>
#include <string>

#include "engine/core/engine_log.h"
#include "mahjong/mj_notify_base.h"
#include "net/transport_log.h"
#include "platform/clock.h"
#include "platform/text.h"

namespace rq = mj_request_layout;

namespace {

// Returns f itself, so a claim can be filled in and written within a single expression.
MjRequestFields& SetClaim(MjRequestFields& f, const MjClaimRequest& c) {
  f.chair = c.chair;
  f.tile = c.tile;
  f.own0 = c.own[0];
  f.own1 = c.own[1];
  f.own2 = c.own[2];
  f.kind = c.kind;
  f.gangKind = c.gangKind;
  return f;
}

// A relay request's body: the relay head with the sub-id and the data's
// length, then the data. Nothing (and a log line) for a negative length or
// missing data.
std::optional<std::vector<uint8_t>> RelayBody(const MjRequestFields& f, int32_t subId, int32_t length,
                                              const uint8_t* data) {
  // Must come before the insert below, which reads data up to data + length. A length of 0 with no
  // data is valid and sends the relay head alone.
  if (length < 0 || (length > 0 && !data)) {
    WriteRunLog("MjConnection: relay %d with a length of %d; not sent", subId, length);
    return std::nullopt;
  }
  MjRelayHeader header;
  header.roomId = f.roomId;
  header.userId = f.userId;
  header.subId = subId;
  header.length = length;
  std::vector<uint8_t> body = mj_layout::kRelayHeader.Write(header);
  body.insert(body.end(), data, data + length);
  return body;
}

// A claim that names two own tiles (a peng or a chi): no third one.
MjRequestFields& SetPairClaim(MjRequestFields& f, const MjClaimRequest& c) {
  SetClaim(f, c).own2 = -1;
  return f;
}

// The code a claim reports: the reply's, or 10100 when it was not sent.
int32_t ClaimResult(int sent, int32_t code) { return sent ? code : MJ_RESULT_FAILURE; }

// A draw-like answer (a catch, a flower's replacement): code 229101 (no
// tile left) sets the reply's tile to -1; only code 10 goes on to the
// reply's body.
bool DrawAnswered(int32_t code, MjDrawReply& reply) {
  // Lets the caller tell an empty wall (failed, tile -1) from other failures, where the tile is
  // not touched here.
  if (code == MJ_RESULT_NO_TILE) reply.tile = kNoTile;
  return code == MJ_RESULT_SUCCESS;
}

}  // namespace

int MjConnection::SendRequest(std::string& text, int32_t id, int32_t& length, const std::vector<uint8_t>& body,
                              int32_t& code, std::vector<uint8_t>& replyBody, int wait) {
  int result = GameServerConnection::SendRequest(text, id, length, body, code, replyBody, wait);
  // A base result other than 0 passes through unchanged; only a mahjong request that got 0 is
  // handled below.
  if (id <= kFirstMahjongRequest || result) return result;
  // A waited failure leaves code as the base left it, so callers must go by the returned 0 and not
  // by code; ClaimResult does this for the claims.
  if (wait) {
    if (LogsFailedRequests())
      LogPrintf("ProcoessRequest Faild,ReQuestid:%ld,nResponse:%ld", static_cast<long>(id), static_cast<long>(code));
    return 0;
  }
  // A request that does not wait and could not be sent is a failure too.
  code = MJ_RESULT_FAILURE;
  return 0;
}

int MjConnection::GetRequestTimeout(int32_t id) const {
  // Id 220000 itself still belongs to the base, matching the test in SendRequest.
  return id > kFirstMahjongRequest ? 5 : GameServerConnection::GetRequestTimeout(id);
}

int32_t MjConnection::NotifyFailureDetail(int32_t code, const uint8_t* body, int32_t length) const {
  // The relay's sub-id; a body too short for it has none.
  MjRelayHeader header;
  // The sign is tested before the cast: a length of -1 would turn into a huge size_t and pass for
  // a long body.
  if (code != MJ_NOTIFY_RELAY || length < 0 ||
      !mj_layout::kRelaySubId.Read(body, static_cast<size_t>(length), header))
    return 0;
  return header.subId;
}

// Read afresh from the application for every request, so a change of seat or of look-on state
// shows in the next one. The own* fields repeat the same values; SetClaim later fills chair, not
// chairNo or ownChair.
MjRequestFields MjConnection::MjFields() const {
  MjRequestFields f;
  f.userId = app_->GetUserId();
  f.roomId = app_->GetRoomId();
  f.tableNo = app_->GetTableNo();
  f.chairNo = app_->GetChairNo();
  f.ownTable = f.tableNo;
  f.ownChair = f.chairNo;
  f.ownUser = f.userId;
  f.lookOn = app_->IsLookOn() ? 1 : 0;
  f.machineId = app_->GetMachineId();
  return f;
}

int MjConnection::Send(std::string& text, int32_t id, const std::vector<uint8_t>& body, int wait, int32_t& code,
                       std::vector<uint8_t>& reply) {
  int32_t length = static_cast<int32_t>(body.size());
  // Callers pass an uninitialised code; setting it here gives it a defined value even if the
  // request never gets as far as an answer. 0 is not the success code, which is 10.
  code = 0;
  return SendRequest(text, id, length, body, code, reply, wait);
}

int MjConnection::ReportNotifyFailure(int32_t code, const uint8_t* body, int32_t length) {
  MjRequestFields f = MjFields();
  // Adds the failed notification's details to the usual identity fields, which must be in place
  // first.
  SetFailureFields(f, code, body, length);
  std::string text;
  int32_t reply;
  std::vector<uint8_t> body2;
  return Send(text, MJ_REQ_NOTIFY_FAILURE, rq::kNotifyFailure.Write(f), 0, reply, body2);
}

int MjConnection::SetLookOnAllowed(int32_t spectator, int32_t allowed) {
  MjRequestFields f = MjFields();
  f.spectator = spectator;
  f.allowed = allowed;
  std::string text;
  int32_t code;
  std::vector<uint8_t> reply;
  return Send(text, MJ_REQ_LOOK_ON_ALLOWED, rq::kLookOnAllowed.Write(f), 0, code, reply);
}

void MjConnection::OnEnterAsPlayer(const uint8_t* body, size_t length) {
  GameServerConnection::OnEnterAsPlayer(body, length);
}

int MjConnection::AskLookOn(std::string& text) {
  int32_t code;
  std::vector<uint8_t> reply;
  return Send(text, MJ_REQ_ASK_LOOK_ON, rq::kAskLookOn.Write(MjFields()), 0, code, reply);
}

// The return value only says that the request went through. A throw the server refused also
// returns 1, so the caller has to look at result as well.
int MjConnection::SendThrow(std::string& text, const std::vector<TileId>& tiles, int32_t& result) {
  MjRequestFields f = MjFields();
  // The count is taken from the same list as the tile words written below, so the two agree.
  f.count = static_cast<int32_t>(tiles.size());
  std::vector<uint8_t> body = rq::kThrow.Write(f);
  std::vector<MjTileWord> words;
  for (TileId t : tiles) words.push_back({t});
  // Goes into the body that kThrow has already written, so the head has to be written first.
  rq::kThrowTiles.Write(body, words);
  int32_t code;
  std::vector<uint8_t> reply;
  const int sent = Send(text, MJ_REQ_THROW, body, 1, code, reply);
  result = ClaimResult(sent, code);
  return sent ? 1 : 0;
}

int MjConnection::SendCatch(std::string& text, MjDrawReply& reply) {
  int32_t code;
  std::vector<uint8_t> body;
  // The order matters: code and body mean something only after a successful send, and DrawAnswered
  // must see the code before the body is read, as only code 10 leads on to the draw record.
  if (!Send(text, MJ_REQ_CATCH, rq::kCatch.Write(MjFields()), 1, code, body) || !DrawAnswered(code, reply)) return 0;
  return ReadReply("draw", kMjDrawReply, body, reply);
}

// Does not wait, so the server's verdict on the pass is not known here; the result covers the
// sending only.
int MjConnection::SendGuo(std::string& text, const MjClaimRequest& claim) {
  MjRequestFields f = MjFields();
  int32_t code;
  std::vector<uint8_t> reply;
  return Send(text, MJ_REQ_GUO, rq::kGuo.Write(SetClaim(f, claim)), 0, code, reply);
}

// Only announces the claim and does not wait; SendPeng sends the same layout under its own id and
// waits for the verdict.
int MjConnection::SendPengAnnounce(std::string& text, const MjClaimRequest& claim) {
  MjRequestFields f = MjFields();
  int32_t code;
  std::vector<uint8_t> reply;
  return Send(text, MJ_REQ_PENG_ANNOUNCE, rq::kClaim.Write(SetPairClaim(f, claim)), 0, code, reply);
}

int MjConnection::SendChiAnnounce(std::string& text, const MjClaimRequest& claim) {
  MjRequestFields f = MjFields();
  int32_t code;
  std::vector<uint8_t> reply;
  return Send(text, MJ_REQ_CHI_ANNOUNCE, rq::kClaim.Write(SetPairClaim(f, claim)), 0, code, reply);
}

int MjConnection::SendGang(std::string& text, const MjClaimRequest& claim) {
  MjRequestFields f = MjFields();
  int32_t code;
  std::vector<uint8_t> body;
  if (!Send(text, MJ_REQ_GANG, rq::kGang.Write(SetClaim(f, claim)), 1, code, body)) return 0;
  if (code != MJ_RESULT_SUCCESS) return 0;
  MjGangAnnounceReply announced;
  // The record is read only to check it: announced is thrown away, but an unreadable reply still
  // makes the announcement fail.
  return ReadReply("gang announcement", kMjGangAnnounceReply, body, announced);
}

int MjConnection::SendPeng(std::string& text, const MjClaimRequest& claim, int32_t& result) {
  MjRequestFields f = MjFields();
  int32_t code;
  std::vector<uint8_t> reply;
  const int sent = Send(text, MJ_REQ_PENG, rq::kClaim.Write(SetPairClaim(f, claim)), 1, code, reply);
  // A request that did not go through gives 10100 here, so the single comparison below covers both
  // a failed send and a refusal.
  result = ClaimResult(sent, code);
  return result == MJ_RESULT_SUCCESS;
}

int MjConnection::SendChi(std::string& text, const MjClaimRequest& claim, int32_t& result) {
  MjRequestFields f = MjFields();
  int32_t code;
  std::vector<uint8_t> reply;
  const int sent = Send(text, MJ_REQ_CHI, rq::kClaim.Write(SetPairClaim(f, claim)), 1, code, reply);
  result = ClaimResult(sent, code);
  return result == MJ_RESULT_SUCCESS;
}

int MjConnection::SendGangById(std::string& text, int32_t requestId, const MjClaimRequest& claim, MjDrawReply& reply,
                               int32_t& result) {
  // The id comes from the caller, so only the three gang requests that share the kGangById layout
  // and the draw reply are let through. Any other sets result to 10100 and sends nothing.
  if (requestId != MJ_REQ_GANG_EXPOSED && requestId != MJ_REQ_GANG_CONCEALED && requestId != MJ_REQ_GANG_ADDED) {
    WriteRunLog("MjConnection: %d is not a gang request; not sent", requestId);
    result = MJ_RESULT_FAILURE;
    return 0;
  }
  MjRequestFields f = MjFields();
  int32_t code;
  std::vector<uint8_t> body;
  const int sent = Send(text, requestId, rq::kGangById.Write(SetClaim(f, claim)), 1, code, body);
  result = ClaimResult(sent, code);
  if (result != MJ_RESULT_SUCCESS) return 0;
  if (ReadReply(plat::FormatText("gang %d", requestId).c_str(), kMjDrawReply, body, reply)) return 1;
  // The server said 10, but without a readable replacement tile the caller cannot go on. Lowering
  // result to 10100 keeps it in step with the returned 0.
  result = MJ_RESULT_FAILURE;
  return 0;
}

int MjConnection::SendFlower(std::string& text, TileId flower, MjDrawReply& reply) {
  MjRequestFields f = MjFields();
  f.tile = flower;
  int32_t code;
  std::vector<uint8_t> body;
  // Same order as in SendCatch: sent, then the code, then the body. A wall with no tile left
  // returns 0 with reply.tile at -1.
  if (!Send(text, MJ_REQ_FLOWER, rq::kFlower.Write(f), 1, code, body) || !DrawAnswered(code, reply)) return 0;
  return ReadReply("flower", kMjDrawReply, body, reply);
}

int32_t MjConnection::SendHu(std::string& text, const MjClaimRequest& claim) {
  MjRequestFields f = MjFields();
  int32_t code;
  std::vector<uint8_t> reply;
  // Unlike the peng and chi operations, the code itself is the return value, so a caller compares
  // it with 10 instead of testing for non-zero.
  if (!Send(text, MJ_REQ_HU, rq::kHu.Write(SetClaim(f, claim)), 1, code, reply)) return MJ_RESULT_FAILURE;
  return code;
}

int32_t MjConnection::SendRelay(int32_t subId, int32_t length, const uint8_t* data, int wait) {
  const std::optional<std::vector<uint8_t>> body = RelayBody(MjFields(), subId, length, data);
  std::string text;
  int32_t code;
  std::vector<uint8_t> reply;
  // A body refused by RelayBody stops the test before Send, so bad arguments and a failed send
  // both answer 10100.
  if (!body || !Send(text, MJ_REQ_RELAY, *body, wait, code, reply)) return MJ_RESULT_FAILURE;
  return code;
}

std::vector<uint8_t> MjConnection::SendRelayWithReply(int32_t subId, int32_t& result, int32_t& length,
                                                      const uint8_t* data) {
  // length is the size of data on the way in and of the reply on the way out, so the body must be
  // built before it is overwritten.
  const std::optional<std::vector<uint8_t>> body = RelayBody(MjFields(), subId, length, data);
  std::vector<uint8_t> reply;
  std::string text;
  int32_t code;
  if (!body || !Send(text, MJ_REQ_RELAY, *body, 1, code, reply)) {
    result = MJ_RESULT_FAILURE;
    length = 0;
    // Drops any bytes a failed request may have left, so that the body agrees with length 0.
    reply.clear();
    return reply;
  }
  // A code other than 10 is no failure at this point: the reply is returned with it, and the
  // caller must check result.
  result = code;
  length = static_cast<int32_t>(reply.size());
  return reply;
}
