/*
 * Speaks the client's side of the game server protocol: it turns application state into request
 * bodies, and reply codes into return values, message texts and calls on app_. Fields() collects
 * the common values, a layout writes them as bytes, and Ask (waits for a reply) or Tell (does not)
 * passes them to SendRequest, where connection errors, time-outs and round-trip statistics are
 * handled. Connect has to succeed first, as SendRequest refuses to send on a closed channel. Reply
 * bodies go through layouts that can refuse them, or are copied within the capacity of a buffer
 * the application lends.
 */
#include "net/game_server_connection.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "engine/core/engine_log.h"
#include "net/body_layouts.h"
#include "net/table_bodies.h"
#include "platform/clock.h"
#include "platform/ini.h"
#include "platform/text.h"

namespace {

// One row of a result-text table. The text is a string literal, so a pointer returned by Lookup
// stays valid for the whole run.
struct CodeText {
  int32_t code;
  const char* text;
};

// SendRequest consults this table for each waited reply that is not an error text, before the
// request's own method sees the code.
const CodeText kGeneralTexts[] = {
    {1000, "对象不存在。"},
    {1001, "对象已存在。"},
    {1010, "请求处理失败。"},
    {10000, "不支持的请求。"},
    {210008, "用户认证失败。"},
    {210010, "游戏还没有准备好,请稍候再旁观。"},
    {210020, "没有空余的旁观位置。"},
    {210060, "进入游戏失败，请重新开始。"},
    {210070, "进入游戏失败，请重新开始。"},
    {210078, "进入游戏失败，请重新开始。"},
    {210535, "进入游戏失败，请重新开始。"},
};

// The tables are separate because one code can need different words: 60023 asks for a new login to
// the hall here, while kAccountTexts reports a broken connection for it.
const CodeText kSafeBoxTexts[] = {
    {60017, "该功能暂不支持。"},
    {60019, "非常抱歉，系统正在维护中，请稍候再操作。"},
    {60023, "请求失败，请您重新登录大厅进行身份验证。"},
    {60027, "请求失败，请您重新登录大厅进行身份验证。"},
    {60038, "密码位数不正确。"},
    {60039, "请先登录游戏大厅。"},
    {60040, "对不起，此房间已关闭，请到别的房间。"},
    {60050, "该房间暂时关闭，请换一个房间。"},
    {60078, "房间未开放。"},
    {60087, "服务器繁忙！"},
    {60101, "帐户已被禁用，请与管理员联系。"},
};

const CodeText kAccountTexts[] = {
    {1000, "对象不存在。"},
    {1001, "对象已存在。"},
    {1010, "请求处理失败。"},
    {1011, "无效的参数。"},
    {1020, "密码错误。"},
    {10000, "不支持的请求。"},
    {60017, "该功能暂不支持。"},
    {60019, "非常抱歉，系统正在维护中，请稍候再操作。"},
    {60021, "密码太简单，容易被盗号，请换一个密码。"},
    {60023, "与服务器连接已经断开。"},
    {60027, "请求失败，请您重新登录大厅进行身份验证。"},
    {60035, "没有许可！"},
    {60038, "密码位数不正确。"},
    {60039, "请先登录游戏大厅。"},
    {60040, "对不起，此房间已关闭，请到别的房间。"},
    {60043, "用户名位数不正确。"},
    {60050, "该房间暂时关闭，请换一个房间。"},
    {60060, "身份证号码无效，请准确输入您本人的身份证号码。"},
    {60061, "真实姓名无效，请准确输入您本人的真实姓名。"},
    {60078, "房间未开放。"},
    {60087, "服务器繁忙！"},
    {60101, "帐户已被禁用，请与管理员联系。"},
};

// The difference of two of the server's figures, wrapping as the two's
// complement does: figures far apart must not make it undefined.
template <class T>
T Difference(T a, T b) {
  using U = std::make_unsigned_t<T>;
  // Unsigned subtraction wraps by definition, where signed overflow would be undefined. For
  // int32_t, 100 - 130 is 4294967266 unsigned and comes back as -30, so ordinary negative results
  // survive the detour.
  return static_cast<T>(static_cast<U>(a) - static_cast<U>(b));
}

template <size_t N>
const char* Lookup(const CodeText (&table)[N], int32_t code) {
  // The first match wins: a second row with the same code would have no effect. The rows need no
  // particular order.
  for (const CodeText& c : table)
    if (c.code == code) return c.text;
  // Null tells the caller that the code has no row. What follows differs: the safe box puts in a
  // fallback text, the other two leave the text alone.
  return nullptr;
}


// The wait cursor for the duration of a request.
class WaitCursor {
 public:
  // A null app is accepted and makes both ends do nothing.
  explicit WaitCursor(AppServices* app) : app_(app) {
    if (app_) app_->BeginWaitCursor();
  }
  // Ending the cursor in the destructor covers the early returns of Connect and SendRequest, so
  // each begin is matched by one end.
  ~WaitCursor() {
    if (app_) app_->EndWaitCursor();
  }

 private:
  AppServices* app_;
};

// Open takes this in seconds; the proxy path multiplies it by 1000 and passes 10000 milliseconds.
constexpr int kConnectSeconds = 10;
namespace rq = request_layout;

}  // namespace

GameServerConnection::GameServerConnection(AppServices* app, const PacketKeyTable* keys, const uint8_t* key,
                                           int keyBits, uint32_t cipherFlags, uint32_t compressFlags)
    : GameChannelSocket(keys, key, keyBits, cipherFlags, compressFlags), app_(app) {}

// The channel is closed here although the base destructor closes it again: the socket thread must
// have stopped while this class's members still exist, and they are gone by the time the base
// destructor runs.
GameServerConnection::~GameServerConnection() {
  connector_.Close();
  Close();
}

// Uses the AES stage without compression. False means the key table has no row kGameChannelKeyRow,
// and the key is then left empty.
bool GameServerConnection::InitPacketCodec() { return SelectPacketKey(kGameChannelKeyRow, kStageAes, 0); }

// Both are closed because a proxied connection begins in connector_ and passes to the channel when
// Connect attaches its socket.
void GameServerConnection::Disconnect() {
  connector_.Close();
  Close();
}

// Opens the channel directly or through the proxy, depending on proxy_, so LoadProxySettings has
// to run before this for its settings to count. The greeting is the same on both routes.
bool GameServerConnection::Connect(const std::string& localName, const std::string& host, int port, int* errorKind) {
  WaitCursor cursor(app_);
  // The earlier connection is dropped before the new attempt, so a failed Connect leaves the
  // channel closed.
  Close();
  bool ok = false;
  if (proxy_.need) {
    if (!connector_.ConnectWithTimeoutMs(host, port, proxy_, kConnectSeconds * 1000)) {
      // This is the one place that writes errorKind. A failed Attach or Open returns false without
      // touching it, so a caller that tells the cases apart must preset it.
      if (errorKind) *errorKind = 1;
      WriteRunLog("Connect: the proxy %s:%d did not reach %s:%d", proxy_.host.c_str(), proxy_.port, host.c_str(),
                  port);
      return false;
    }
    ok = Attach(connector_.TakeSocket(), 0, ownerThread_, kGreetingText, kGreetingLength, "", 0);
  } else {
    ok = Open(host, port, kConnectSeconds, 0, ownerThread_, kGreetingText, kGreetingLength);
  }
  // After a failed attempt the port and the names still describe the last connection that
  // succeeded.
  if (ok) {
    // Each text in its 32-character field.
    serverPort_ = port;
    localName_ = localName.substr(0, plat::GbkCutLength(localName, 31));
    serverHost_ = host.substr(0, plat::GbkCutLength(host, 31));
  }
  return ok;
}

// Replaces the whole of proxy_ from the [PROXY] section. Missing entries give no proxy, port 1080,
// type 3 and empty texts. An open connection is not affected; the next Connect reads the values.
void GameServerConnection::LoadProxySettings(const std::string& iniPath) {
  auto text = [&](const char* key) {
    std::string v = plat::GetPrivateProfileString("PROXY", key, "", iniPath);
    return v.substr(0, plat::GbkCutLength(v, 31));
  };
  proxy_.need = plat::GetPrivateProfileInt("PROXY", "Need", 0, iniPath) != 0;
  proxy_.port = plat::GetPrivateProfileInt("PROXY", "Port", 1080, iniPath);
  proxy_.type = plat::GetPrivateProfileInt("PROXY", "Sock", 3, iniPath);
  proxy_.host = text("Host");
  proxy_.user = text("User");
  proxy_.password = text("pwd");
}

// A code without a row leaves text as it was, so whatever the caller had in it survives. Callers
// that must not show an old text clear it first, as LeaveTable does.
void GameServerConnection::GetResultText(std::string& text, int32_t code) {
  if (const char* t = Lookup(kGeneralTexts, code)) text = t;
}

// Unlike the other two lookups this one replaces the text for any code, with a general failure
// message when the code has no row.
void GameServerConnection::GetSafeBoxResultText(std::string& text, int32_t code) {
  const char* t = Lookup(kSafeBoxTexts, code);
  text = t ? t : "操作失败！";
}

// Leaves text unchanged for an unknown code. After a request that means the general text stays, if
// SendRequest found one.
void GameServerConnection::GetAccountResultText(std::string& text, int32_t code) {
  if (const char* t = Lookup(kAccountTexts, code)) text = t;
}

// The result is in seconds, and SendRequest multiplies it by 1000. A new request id gets 10
// seconds unless it is given a case here.
int GameServerConnection::GetRequestTimeout(int32_t id) const {
  switch (id) {
    case kReqEnterGameRoom:
    case kReqEnterMatchRoom:
    case kReqClaimRelief:
    case kReqClaimRelief2:
    case kReqReliefConfig:
      return 30;
    case kReqCheckVersion:
      return 15;
    case kReqQueryGameRunning:
      return 5;
    default:
      return 10;
  }
}

// Sends one request and, when wait is set, takes in its reply. A result of 1 means that a reply
// came (or, without wait, that the request was sent), not that the server agreed: the caller still
// has to look at code. A result of 0 means no usable reply, with text and code saying why. length
// is an output; its value on entry is not read.
int GameServerConnection::SendRequest(std::string& text, int32_t id, int32_t& length,
                                      const std::vector<uint8_t>& body, int32_t& code,
                                      std::vector<uint8_t>& replyBody, int wait) {
  WaitCursor cursor(app_);
  // Emptied before the first return, so that a failed call cannot leave an earlier reply in the
  // caller's buffer.
  replyBody.clear();
  if (!IsConnected()) {
    code = RESULT_NOT_CONNECTED;
    text = "与服务器连接断开。";
    return 0;
  }
  RequestOptions options;
  options.wait = wait;
  MessageRecord request;
  request.header.id = id;
  request.body = body;
  MessageRecord reply;
  bool timedOut = false;
  // Timed on the real clock, as the request's time-out is: the round trip
  // the server sees, not the program clock's reading of it.
  plat::Clock& clock = roundTripClock_ ? *roundTripClock_ : realClock_;
  const uint64_t start = clock.NowMs();
  if (!SendAndWait(options, request, reply, timedOut, static_cast<uint32_t>(GetRequestTimeout(id)) * 1000u)) {
    // The time-out is tested before the connection state: a request that ran out of time is
    // reported that way even if the stream has ended meanwhile.
    if (timedOut) {
      code = RESULT_TIMEOUT;
      text = "请求处理超时。";
    } else if (!IsConnected()) {
      // The stream ended while the request waited (the peer closed it, or it could no longer be framed).
      code = RESULT_NOT_CONNECTED;
      text = "与服务器连接断开。";
    } else {
      code = RESULT_FAILURE;
      text = "请求发送失败。";
    }
    return 0;
  }
  // Only answered requests reach this point with wait set, so time-outs and failed sends do not
  // enter the averages. Requests without a reply have no round trip to measure.
  if (wait == 1) {
    // The 64-bit difference is capped before it is narrowed; a bare cast would turn a very long
    // wait into a small number.
    const uint32_t elapsed = static_cast<uint32_t>(std::min<uint64_t>(clock.NowMs() - start, UINT32_MAX));
    statCount_ += 1;
    statTotal_ += elapsed;
    statLargest_ = std::max(statLargest_, elapsed);
  }
  // Nothing was received, so there is no code to interpret: length and code are zeroed, and 1 says
  // just that the send succeeded.
  if (!wait) {
    length = 0;
    code = 0;
    return 1;
  }
  // Read before the body is moved out of the reply below.
  length = reply.BodyLength();
  // The server answers with its result code in the header field that carries the request id on the
  // way out.
  code = reply.Id();
  replyBody = std::move(reply.body);
  // Here the body is itself the message for the user. It is emptied once converted, so that no
  // caller parses it as data, and the request counts as failed while code keeps RESULT_ERROR_TEXT.
  if (code == RESULT_ERROR_TEXT) {
    text = plat::FieldText(reinterpret_cast<const char*>(replyBody.data()), replyBody.size());
    replyBody.clear();
    length = 0;
    return 0;
  }
  GetResultText(text, code);
  return 1;
}

// A snapshot of the application's state, taken anew for each request so that a change of table or
// chair shows in the next one. Callers add their own values before a layout writes the fields.
// app_ must not be null here, although SendRequest itself can do without it.
RequestFields GameServerConnection::Fields() const {
  RequestFields f;
  f.userId = app_->GetUserId();
  f.roomId = app_->GetRoomId();
  f.tableNo = app_->GetTableNo();
  f.chairNo = app_->GetChairNo();
  f.gameId = app_->GetGameId();
  f.matchId = app_->GetMatchId();
  f.lookOn = app_->IsLookOn() ? 1 : 0;
  f.roomValueA = app_->GetRoomValueA();
  f.roomValueB = app_->GetRoomValueB();
  f.machineId = app_->GetMachineId();
  return f;
}

// Waits for the reply. The reply length stays in a local because reply.size() already gives it to
// the caller.
int GameServerConnection::Ask(std::string& text, int32_t id, const std::vector<uint8_t>& body, int32_t& code,
                              std::vector<uint8_t>& reply) {
  int32_t length = static_cast<int32_t>(body.size());
  code = 0;
  return SendRequest(text, id, length, body, code, reply, 1);
}

// Does not wait. A result of 1 means the request was sent, and says nothing of what the server
// made of it; the text and code of a failed send are discarded.
int GameServerConnection::Tell(int32_t id, const std::vector<uint8_t>& body) {
  std::string text;
  int32_t length = static_cast<int32_t>(body.size()), code = 0;
  std::vector<uint8_t> reply;
  return SendRequest(text, id, length, body, code, reply, 0);
}

void GameServerConnection::LogRefusedReply(const char* what, const layout::Result& why) {
  WriteDailyLog("GameServerConnection: %s reply refused: %s", what, why.Reason().c_str());
}

// Copies what fits and logs the rest as cut: 300 bytes into a buffer of 256 copy 256. A shorter
// reply leaves the end of the buffer as it was, and a null buffer or null data copies nothing.
void GameServerConnection::CopyInto(ReplyBuffer buffer, const uint8_t* data, size_t length, const char* what) {
  if (!buffer.data || !data) return;
  size_t n = std::min(length, buffer.capacity);
  if (n < length) WriteDailyLog("GameServerConnection: %s reply of %zu bytes cut to %zu", what, length, n);
  std::memcpy(buffer.data, data, n);
}

std::string GameServerConnection::Nickname() const { return app_->GetUserName(app_->GetUserId()); }

int GameServerConnection::QueryGameRunning() {
  std::string text;
  int32_t code;
  std::vector<uint8_t> reply;
  if (!Ask(text, kReqQueryGameRunning, rq::kHead32.Write(Fields()), code, reply)) return 0;
  ReplyWords w;
  // The flags are stored before the code is looked at, so they are refreshed whether or not a game
  // is running. A reply too short for one word leaves them alone.
  if (reply_layout::kFirst.Read(reply, w)) app_->SetRoomFlags(w.first);
  return code == kReplyGameRunning;
}

int GameServerConnection::FetchTableData() {
  std::string text;
  int32_t code;
  std::vector<uint8_t> reply;
  if (!Ask(text, kReqFetchTableData, rq::kHead32.Write(Fields()), code, reply)) return 0;
  // Success without a body is treated as a failure, since there is no table data to hand over.
  if (code != RESULT_SUCCESS || reply.empty()) return 0;
  CopyInto(app_->QueryGameInfo(), reply.data(), reply.size(), "table data");
  return 1;
}

int GameServerConnection::CheckVersion(std::string& text, int* serverMajor, int* serverMinor) {
  int32_t code;
  std::vector<uint8_t> reply;
  ReplyWords version;
  // A missing reply and one without two words end the same way, and the text that SendRequest
  // chose is replaced.
  if (!Ask(text, kReqCheckVersion, {}, code, reply) || !reply_layout::kTwo.Read(reply, version)) {
    text = "服务器繁忙，请稍候再试。";
    return 0;
  }
  int major = version.first, minor = version.second;
  int ourMajor = app_->GetVersionMajor(), ourMinor = app_->GetVersionMinor();
  if (major == ourMajor && minor == ourMinor) return 1;
  if (major > ourMajor) {
    text = "您的游戏程序太旧了,必须下载新的程序才能玩游戏。";
    if (serverMajor) *serverMajor = major;
  } else if (major < ourMajor) {
    text = "服务正在更新中，请稍候再试。";
  } else if (minor > ourMinor) {
    text = "您的游戏程序需要更新。";
    if (serverMinor) *serverMinor = minor;
  } else {
    text = "服务正在更新中，请稍候再试。";
  }
  return 0;
}

int GameServerConnection::FillEnterExtra(std::vector<uint8_t>& out) const {
  const PLAYER_RECORD* own = app_->FindUserRecord(app_->GetUserId());
  if (!own) return 0;
  // PlayerRecordToWireBytes writes through a bare pointer, so the buffer must have its full size
  // beforehand.
  out.assign(kTableEntrySize, 0);
  PlayerRecordToWireBytes(out.data(), *own);
  return 1;
}

// Returns 0 without writing out when the application has no record of the own player. The user id
// and flags come from that record, and override the id that Fields() took from the application.
int GameServerConnection::FillEnterRequest(std::vector<uint8_t>& out) const {
  const PLAYER_RECORD* own = app_->FindUserRecord(app_->GetUserId());
  if (!own) return 0;
  RequestFields f = Fields();
  f.userId = own->userId;
  f.flags = static_cast<int32_t>(own->flags);
  f.settings = app_->HasGameSettings();
  out = rq::kEnter.Write(f);
  return 1;
}

// The counterpart of FillEnterRequest for a match room: the same precondition, another layout, and
// no settings field.
int GameServerConnection::FillMatchEnterRequest(std::vector<uint8_t>& out) const {
  const PLAYER_RECORD* own = app_->FindUserRecord(app_->GetUserId());
  if (!own) return 0;
  RequestFields f = Fields();
  f.userId = own->userId;
  f.flags = static_cast<int32_t>(own->flags);
  out = rq::kMatchEnter.Write(f);
  return 1;
}

// A player's reply goes to the game configuration buffer, while the spectator and other replies go
// to the table's game info. An empty body leaves the buffer as it is.
void GameServerConnection::OnEnterAsPlayer(const uint8_t* body, size_t length) {
  if (length > 0) CopyInto(app_->GetGameConfig(), body, length, "enter");
}

// Splits the reply into optional seats and an optional table record without changing the
// application; OnEnterAsSpectator applies the parts. A part that is missing or refused stays empty
// in the result.
table_layout::SpectatorEnter GameServerConnection::ReadSpectatorEnter(const uint8_t* body, size_t length) const {
  table_layout::SpectatorEnter reply;
  if (length == 0 || !body) return reply;
  size_t offset = 0;
  // Seat entries precede the table record only under this condition. Otherwise offset stays 0 and
  // the whole body is the table record.
  if (app_->RoomOptionBit3() && !app_->IsLookOn()) {
    table_layout::SeatsUpdate seats;
    // Refused seats do not end the reading: the record behind them can still be located from the
    // head.
    if (layout::Result r = table_layout::Read(body, length, seats); r)
      reply.seats = std::move(seats);
    else
      WriteDailyLog("GameServerConnection: spectator enter seats refused: %s", r.Reason().c_str());
    // The table record follows the entries the head counts; the offset
    // comes from the body: check it before use.
    SpectatorEnterHead head;
    const bool read = static_cast<bool>(kSpectatorEnterHead.Read(body, length, head));
    // Computed in 64 bits so that a large count cannot wrap to a small offset. With a count of 2
    // the record starts at kSpectatorEnterEntries + 2 * kTableEntryStride. A negative count is
    // taken as 0 here and rejected by the next test.
    const uint64_t at = kSpectatorEnterEntries + kTableEntryStride * static_cast<uint64_t>(head.count >= 0 ? head.count : 0);
    // An offset equal to length is accepted and gives a table record that is present but empty.
    // Anything beyond would put the start of the copy below past the end of the body.
    if (!read || head.count < 0 || at > length) {
      WriteDailyLog("GameServerConnection: spectator enter body of %zu bytes names %d entries; no table record", length,
                    head.count);
      return reply;
    }
    offset = static_cast<size_t>(at);
  }
  reply.table = table_layout::KeptRecord{std::vector<uint8_t>(body + offset, body + length)};
  return reply;
}

// The seats are updated before the table data is stored. Either part may be absent, and what it
// would have replaced then stays.
void GameServerConnection::OnEnterAsSpectator(const table_layout::SpectatorEnter& reply) {
  if (reply.seats) app_->UpdateSeats(*reply.seats);
  if (reply.table) CopyInto(app_->QueryGameInfo(), reply.table->bytes.data(), reply.table->bytes.size(), "spectator enter");
}

void GameServerConnection::OnEnterOther(const uint8_t* body, size_t length) {
  if (length > 0) CopyInto(app_->QueryGameInfo(), body, length, "enter");
}

// Asks for a seat and passes the reply on according to how the server admitted the player. A
// result of 1 means admitted in one of three ways; which one shows in the enter result and in the
// hook that is called last.
int GameServerConnection::EnterGameRoom(std::string& text) {
  std::vector<uint8_t> request, extra;
  // Both parts are built even when the second is not sent; they fail for the same reason, a
  // missing own record.
  if (!FillEnterRequest(request) || !FillEnterExtra(extra)) {
    text = "对象不存在。";
    return 0;
  }
  // The own table entry follows the fixed request directly, without a length of its own, when this
  // room option is set.
  if (app_->RoomOptionBit6()) request.insert(request.end(), extra.begin(), extra.end());
  int32_t code;
  std::vector<uint8_t> reply;
  if (!Ask(text, kReqEnterGameRoom, request, code, reply)) {
    text = "服务器未回应登入请求!";
    return 0;
  }
  switch (code) {
    case kReplyEnteredAsPlayer:
      app_->SetEnterResult(0);
      OnEnterAsPlayer(reply.data(), reply.size());
      // The body is moved away only here, after OnEnterAsPlayer has copied from it. Swapping the
      // two calls would leave nothing to copy.
      app_->OnTableHook65(table_layout::KeptRecord{std::move(reply)});
      return 1;
    case kReplyEnteredAsSpectator:
      // The result is 1 when a client that was not looking on is admitted as a spectator all the
      // same, and 0 when it was looking on already.
      app_->SetEnterResult(app_->IsLookOn() ? 0 : 1);
      OnEnterAsSpectator(ReadSpectatorEnter(reply.data(), reply.size()));
      app_->OnTableHook66();
      return 1;
    case kReplyEnteredOther:
      app_->SetEnterResult(0);
      OnEnterOther(reply.data(), reply.size());
      app_->OnTableHook67();
      return 1;
    case kReplyResultPending:
      text = "进入游戏失败，请等待本局结果提交。";
      return 0;
    // The text that SendRequest found for the code, if any, is left for the caller to show.
    default:
      return 0;
  }
}

// Returns 1 for each reply code it knows, including rejection, cancellation and a late arrival:
// the outcome reaches the application through the callback. A result of 0 means no own record, no
// reply or an unknown code.
int GameServerConnection::EnterMatchRoom(std::string& text) {
  std::vector<uint8_t> request;
  if (!FillMatchEnterRequest(request)) {
    text = "对象不存在。";
    return 0;
  }
  int32_t code;
  std::vector<uint8_t> reply;
  if (!Ask(text, kReqEnterMatchRoom, request, code, reply)) {
    text = "服务器未回应登入请求!";
    return 0;
  }
  switch (code) {
    case kReplyMatchStartData: {
      table_layout::MatchStartNotice start;
      // Refused start data is logged and the application is not called, yet the reply counts as
      // handled.
      if (layout::Result r = table_layout::kMatchStartNotice.Read(reply, start); r)
        app_->OnMatchStartData(start);
      else
        WriteDailyLog("GameServerConnection: match start data refused: %s", r.Reason().c_str());
      return 1;
    }
    case kReplyMatchSignUpFee: {
      SignUpFee fee;
      if (reply_layout::kSignUpFee.Read(reply, fee)) {
        app_->OnMatchSignUpFee(fee);
      } else {
        WriteDailyLog("GameServerConnection: a sign-up fee reply of %zu bytes carries no fee", reply.size());
        // The application is called even without a readable fee, so that it learns of the sign-up
        // reply; the empty optional marks the fee as unknown.
        app_->OnMatchSignUpFee(std::nullopt);
      }
      return 1;
    }
    case kReplyMatchWashout: app_->OnMatchWashout(); return 1;
    case kReplyMatchStarted: app_->OnMatchStarted(); return 1;
    case kReplyMatchEnd: app_->OnMatchEnd(); return 1;
    case kReplyMatchSystemCancel: app_->OnMatchSystemCancel(); return 1;
    case kReplyMatchSelfCancel: app_->OnMatchSelfCancel(); return 1;
    case kReplyMatchWaitSignUpCheck: app_->OnMatchWaitSignUpCheck(); return 1;
    case kReplyMatchSystemRejected: app_->OnMatchSystemRejected(); return 1;
    case kReplyMatchLate: app_->OnMatchLate(); return 1;
    case kReplyMatchStatusText:
      app_->ShowStatusAndClose(plat::FieldText(reinterpret_cast<const char*>(reply.data()), reply.size()));
      return 1;
    default:
      return 0;
  }
}

// Shared by the two requests that can meet a silver limit. When the body is refused neither
// callback runs, so the application is not given made-up limits. Callers must pass one of the two
// limit codes, as any code but the minimum's is taken for the maximum.
void GameServerConnection::OnSilverLimit(int32_t code, const std::vector<uint8_t>& reply) {
  SilverLimit limit;
  if (layout::Result r = reply_layout::kSilverLimit.Read(reply, limit); !r) {
    WriteDailyLog("GameServerConnection: silver-limit reply %d refused: %s", code, r.Reason().c_str());
    return;
  }
  if (code == kReplySilverBelowMinimum)
    app_->OnSilverBelowMinimum(limit);
  else
    app_->OnSilverAboveMaximum(limit);
}

// On success the idle countdown is stopped before returning. The local text is dropped, so a
// caller learns the reason for a refusal only through the silver-limit callbacks.
int GameServerConnection::Request201165() {
  std::string text;
  int32_t code;
  std::vector<uint8_t> reply;
  if (!Ask(text, kReq201165, rq::kHead32.Write(Fields()), code, reply)) return 0;
  switch (code) {
    case kReplySilverBelowMinimum:
    case kReplySilverAboveMaximum: OnSilverLimit(code, reply); return 0;
    case RESULT_SUCCESS: app_->StopIdleStartCountdown(); return 1;
    default: return 0;
  }
}

int GameServerConnection::ClaimSilverReward(std::string& text, int32_t amount) {
  // A negative amount is turned away before anything is sent, and text is not touched.
  if (amount < 0) return 0;
  RequestFields f = Fields();
  f.amount = amount;
  int32_t code;
  std::vector<uint8_t> reply;
  if (!Ask(text, kReqClaimSilverReward, rq::kReward.Write(f), code, reply)) return 0;
  // The body is read for all codes, but only 229604 quotes the figure. A reply too short to hold
  // it leaves w as it was constructed.
  ReplyWords w;
  (void)reply_layout::kFirst.Read(reply, w);
  switch (code) {
    case RESULT_SUCCESS: return 1;
    case RESULT_FAILURE: text = "请求处理失败。"; return 0;
    case 229604: text = plat::FormatText("高于房间最高银子限制【%d两】。", w.first); return 0;
    case 60042: text = plat::FormatText("系统禁止在【%s】里存放银子。", app_->GetGameName().c_str()); return 0;
    // A row in the account table overrides the general text already set by SendRequest; without
    // one that text stays.
    default: GetAccountResultText(text, code); return 0;
  }
}

int GameServerConnection::SendRoundReady(std::string& text) { return Tell(kReqRoundReady, rq::kHead32.Write(Fields())); }
int GameServerConnection::Request201161(std::string& text) { return Tell(kReq201161, rq::kHead32.Write(Fields())); }

// Describes two people at once: the other fields name the one who leaves, the own fields the
// sender. isOther is 0 when they are the same user and 1 otherwise.
std::vector<uint8_t> GameServerConnection::QuitBody(int32_t userId, int32_t chair) const {
  RequestFields f = Fields();
  f.otherUser = userId;
  f.otherChair = chair;
  f.isOther = userId != app_->GetUserId() ? 1 : 0;
  f.ownTable = app_->GetTableNo();
  f.ownChair = app_->GetChairNo();
  f.ownUser = app_->GetUserId();
  return rq::kQuit.Write(f);
}

// Carries the same body as LeaveTable but expects no answer, so the server has no say in it here.
int GameServerConnection::ReportPlayerQuit(int32_t userId, int32_t chair) {
  return Tell(kReqReportPlayerQuit, QuitBody(userId, chair));
}

// The result is 1 when the server holds the player at the table, with text giving the reason. Any
// other code gives 0, and so does a missing reply, so 0 alone does not prove that the server
// agreed.
int GameServerConnection::LeaveTable(std::string& text, int32_t userId, int32_t chair) {
  text.clear();
  int32_t code;
  std::vector<uint8_t> reply;
  if (!Ask(text, kReqLeaveTable, QuitBody(userId, chair), code, reply)) return 0;
  ReplyWords w;
  (void)reply_layout::kFirst.Read(reply, w);
  switch (code) {
    case kReplyKeepPlaying:
      text = "生命不息，战斗不止，请继续游戏。\r\n(如果游戏中有玩家长时间不活动，请您等待2分钟后再退出)";
      return 1;
    // The first word of the reply is the number of seconds left to wait.
    case kReplyRandomSeatWait:
      text = plat::FormatText("系统已经为您分配了随机桌位，\r\n\r\n必须再等 %d 秒钟才能离开。", w.first);
      return 1;
    case kReplyResultPending:
      text = "离开游戏失败，请等待本局结果提交。";
      return 1;
    default:
      return 0;
  }
}

int GameServerConnection::Request201210(const std::string& text) {
  RequestFields f = Fields();
  f.text = text;  // at most 61 characters and a zero
  return Tell(kReq201210, rq::kChat.Write(f));
}

int GameServerConnection::SendChat(const std::string& text) {
  RequestFields f = Fields();
  f.text = text;
  return Tell(kReqSendChat, rq::kChat.Write(f));
}

int GameServerConnection::CallPlayer(int32_t userId) {
  RequestFields f = Fields();
  f.otherUser = userId;
  // The chair is looked up from the user id rather than passed in, so the request carries the
  // application's current view of the seats.
  f.otherChair = app_->GetUserChair(userId);
  return Tell(kReqCallPlayer, rq::kCall.Write(f));
}

int GameServerConnection::Request201180(int32_t value) {
  RequestFields f = Fields();
  f.value = value;
  return Tell(kReq201180, rq::kHeadValue36.Write(f));
}

// Reports the round trips measured since the last call. Three replies of 100, 200 and 401 ms give
// an average of 701 / 3 = 233, rounded down, and a largest of 401. Both are capped at 60000, and
// both are 0 when nothing was measured, which also avoids a division by zero.
int GameServerConnection::SendResponseStats() {
  uint32_t average = 0, largest = 0;
  if (statCount_ != 0) {
    average = std::min<uint32_t>(statTotal_ / statCount_, 60000);
    largest = std::min<uint32_t>(statLargest_, 60000);
  }
  // A new measuring period starts before the report goes out, so a failed send loses these
  // figures. The report itself is not measured, since it waits for no reply.
  statTotal_ = statCount_ = statLargest_ = 0;
  RequestFields f = Fields();
  f.average = static_cast<int32_t>(average);
  f.largest = static_cast<int32_t>(largest);
  return Tell(kReqResponseStats, rq::kStats.Write(f));
}

int GameServerConnection::Request201221() { return Tell(kReq201221, rq::kMatchInfo.Write(Fields())); }

int GameServerConnection::ReportNotifyFailure(int32_t code, const uint8_t* body, int32_t length) {
  RequestFields f = Fields();
  f.ownTable = app_->GetTableNo();  // the table number again
  SetFailureFields(f, code, body, length);
  return Tell(kReqNotifyFailure, rq::kNotifyFailure.Write(f));
}

int GameServerConnection::Request201230(int32_t value) {
  RequestFields f = Fields();
  f.value = value;
  return Tell(kReq201230, rq::kRoomUserValue.Write(f));
}

int GameServerConnection::MatchSignUp() { return Tell(kReqMatchSignUp, rq::kMatchSign.Write(Fields())); }

int GameServerConnection::MatchWithdraw() { return Tell(kReqMatchWithdraw, rq::kMatchSign.Write(Fields())); }

int GameServerConnection::SendExitRequest(const std::string& reason) {
  RequestFields f = Fields();
  f.text = reason;
  return Tell(kReqExitRequest, rq::kExitRequest.Write(f));
}

int GameServerConnection::AnswerExitRequest(int32_t a, int32_t v) {
  RequestFields f = Fields();
  f.value = a;
  f.value2 = v;
  return Tell(kReqAnswerExitRequest, rq::kHeadPair40.Write(f));
}

int GameServerConnection::SetLookOnAllowed(int32_t a, int32_t v) {
  RequestFields f = Fields();
  f.value = a;
  f.value2 = v;
  return Tell(kReqSetLookOnAllowed, rq::kHeadPair40.Write(f));
}

// Answers 1 whether or not the send worked, whereas Request214110 passes on the result of Tell.
int GameServerConnection::Request214102() {
  RequestFields f = Fields();
  f.nickname = Nickname();
  (void)Tell(kReq214102, rq::kNamed428.Write(f));
  return 1;
}

int GameServerConnection::Request214104() {
  RequestFields f = Fields();
  f.nickname = Nickname();
  (void)Tell(kReq214104, rq::kNamed428.Write(f));
  return 1;
}

int GameServerConnection::Request214110(int32_t value) {
  RequestFields f = Fields();
  f.nickname = Nickname();
  f.value = value;
  return Tell(kReq214110, rq::kNamed380.Write(f));
}

int GameServerConnection::ChangeTable(std::string& text) {
  // Someone looking on has no table to change, so nothing is sent and text stays as it was.
  if (app_->IsLookOn()) return 0;
  int32_t code;
  std::vector<uint8_t> reply;
  if (!Ask(text, kReqChangeTable, rq::kHead32.Write(Fields()), code, reply)) return 0;
  if (code == RESULT_SUCCESS) return 1;
  // This refusal is shown as a chat line rather than through text.
  if (code == kReplyChangeTableTooOften) app_->AppendChatLine(" <z=qz系统通知> <c=255>您的换桌操作过于频繁，请稍等片刻!\r\n");
  return 0;
}

int GameServerConnection::Request201302(std::string& text) {
  // Needs both room options; with either one off, or while looking on, no request is sent.
  if (app_->IsLookOn() || !(app_->RoomOptionBit1() && app_->RoomOptionBit7())) return 0;
  int32_t code;
  std::vector<uint8_t> reply;
  if (!Ask(text, kReq201302, rq::kHead32.Write(Fields()), code, reply)) return 0;
  switch (code) {
    case RESULT_SUCCESS: app_->StopIdleStartCountdown(); return 1;
    case kReplySilverBelowMinimum:
    case kReplySilverAboveMaximum: OnSilverLimit(code, reply); return 0;
    default: return 0;
  }
}

int GameServerConnection::OpenSafeBox(std::string& text, SafeBoxRecord& out) {
  if (app_->IsLookOn()) return 0;
  int32_t code;
  std::vector<uint8_t> reply;
  if (!Ask(text, kReqOpenSafeBox, rq::kSafeBox.Write(Fields()), code, reply)) return 0;
  // Success counts only together with a body. An empty one falls through to the text lookup and
  // returns 0, leaving out unchanged.
  if (code == RESULT_SUCCESS && !reply.empty()) return ReadReply("safe box", reply_layout::kSafeBoxRecord, reply, out);
  GetSafeBoxResultText(text, code);
  return 0;
}

namespace {
// The transfer replies whose text quotes figures from the reply body.
bool UsesReplyFigures(int32_t code) {
  // For these codes a reply without its figures must not be formatted, or the player would be
  // shown amounts the server did not send. A code whose text gains a figure has to be added here
  // as well.
  switch (code) {
    case 229603: case 229604: case 60070: case 60071: case 60086: case 60092: case 60095: return true;
    default: return false;
  }
}
}  // namespace

// The answer is sent only when silver is taken out of the safe box; a deposit carries 0 whatever
// was passed. Without an own record the silver is given as 0.
std::vector<uint8_t> GameServerConnection::TransferBody(int32_t amount, int32_t answer, int32_t direction) const {
  RequestFields f = Fields();
  f.amount = amount;
  f.answer = direction == kTransferOut ? answer : 0;
  f.direction = direction;
  // Both directions carry the own silver.
  const PLAYER_RECORD* own = app_->FindUserRecord(app_->GetUserId());
  f.silver = own ? own->silver : 0;
  return rq::kTransfer.Write(f);
}

// amount is both input and output: it changes only for code 60092, where the server names what it
// would allow. code is handed back so that the caller can recognise that case, which still returns
// 0.
int GameServerConnection::DepositSilver(std::string& text, int32_t& amount, int32_t& code) {
  if (!app_->CanUseBank()) return 0;
  text.clear();
  std::vector<uint8_t> reply;
  if (!Ask(text, kReqDepositSilver, TransferBody(amount, 0, kTransferIn), code, reply)) return 0;
  ReplyWords w;
  // The two words are read before the code is examined, and missing ones matter only for codes
  // whose text quotes them.
  const bool haveWords = static_cast<bool>(reply_layout::kTwo.Read(reply, w));
  int32_t w0 = w.first, w1 = w.second;
  if (!haveWords && UsesReplyFigures(code)) {
    WriteDailyLog("GameServerConnection: reply %d to 200042 of %zu bytes lacks its figures", code, reply.size());
    GetSafeBoxResultText(text, code);
    if (code == 60092) amount = 0;  // no allowed amount to offer
    return 0;
  }
  switch (code) {
    case RESULT_SUCCESS: return 1;
    case 60042: text = plat::FormatText("系统禁止在【%s】里存放银子。", app_->GetGameName().c_str()); break;
    case 60005: text = "您的划帐数额超过现在拥有的金额。"; break;
    case 229601: text = "正在玩的游戏不能划帐。"; break;
    case 229600: text = "已经准备的游戏不能划帐。"; break;
    case 229603: text = plat::FormatText("低于房间最低银子限制【%d两】。", w0); break;
    case 60070: text = plat::FormatText("很抱歉，由于您在初次进入游戏房间时获赠了银两，\r\n请您至少玩 %d 局才能转出。", w0); break;
    case 60071: text = plat::FormatText("很抱歉，由于您在初次进入游戏房间时获赠了银两，\r\n请您至少玩 %d 分钟才能转出。", w0); break;
    case 60092:
      // The first word is what the player has to draw on and the second what must remain: 5000 and
      // 2000 offer 3000, which also becomes the new amount.
      text = plat::FormatText("很抱歉，由于您在初次进入游戏房间时获赠了银两,系统只允许你转出%d两。(至少保留%d两)", Difference(w0, w1), w1);
      amount = Difference(w0, w1);
      break;
    default: GetSafeBoxResultText(text, code); break;
  }
  return 0;
}

int GameServerConnection::TakeSilver(std::string& text, int32_t amount, int32_t answer) {
  if (!app_->CanUseBank()) return 0;
  text.clear();
  int32_t code;
  std::vector<uint8_t> reply;
  if (!Ask(text, kReqTakeSilver, TransferBody(amount, answer, kTransferOut), code, reply)) return 0;
  ReplyWords w;
  const bool haveWords = static_cast<bool>(reply_layout::kTwo.Read(reply, w));
  ReplyWords wide;
  // The same body is read in two layouts because its shape depends on the code: 60095 carries two
  // wide figures, the others two ordinary words.
  const bool haveWide = static_cast<bool>(reply_layout::kTwoWide.Read(reply, wide));
  // Each code is checked against the layout it uses. A body long enough for two words but not for
  // two wide ones is thus still refused for 60095.
  if (code == 60095 ? !haveWide : !haveWords && UsesReplyFigures(code)) {
    WriteDailyLog("GameServerConnection: reply %d to 200041 of %zu bytes lacks its figures", code, reply.size());
    GetSafeBoxResultText(text, code);
    return 0;
  }
  std::string game = app_->GetGameName();
  switch (code) {
    case RESULT_SUCCESS: text = "银子已经成功划入您指定的游戏。"; return 1;
    case 60042: text = plat::FormatText("系统禁止在【%s】里存放银子。", game.c_str()); break;
    case 60005: text = "您的保险箱里的银子不够。"; break;
    case 1011: text = "保护密码计算结果错误。"; break;
    case 229601: text = "正在玩的游戏不能划帐。"; break;
    case 229600: text = "已经准备的游戏不能划帐。"; break;
    case 229604: text = plat::FormatText("高于房间最高银子限制【%d两】。", w.first); break;
    case 60029: text = "由于您连续的保护密码计算结果错误,系统禁止您在这段时间内取银子。"; break;
    case 60086: {
      // The first word is what was moved today, the second the daily limit. 7000 of 10000 leaves
      // 3000 and names it; 12000 of 10000 gives -2000 and picks the text that sends the player to
      // the next day.
      int32_t moved = w.first, limit = w.second, remaining = Difference(limit, moved);
      text = remaining > 0
                 ? plat::FormatText("系统限定每日划入【%s】不能超过%d两，\r\n今天您最多还可以划入%d两。", game.c_str(), limit, remaining)
                 : plat::FormatText("系统限定每日划入【%s】不能超过%d两，\r\n今天您已经超限，到明天才能划银。", game.c_str(), limit);
      break;
    }
    case 60095: {
      // The monthly totals are 64-bit throughout; the casts to long long below match the %lld in
      // the format on platforms where int64_t is another type.
      int64_t moved = wide.wide1, limit = wide.wide2;
      int64_t remaining = Difference(limit, moved);
      text = remaining > 0
                 ? plat::FormatText("系统限定每月划入游戏总额不能超过%lld两，\r\n本月您最多还可以划入%lld两。",
                          static_cast<long long>(limit), static_cast<long long>(remaining))
                 : plat::FormatText("系统限定每月划入游戏不能超过%lld两，\r\n本月您已经超限，到下个月才能划银。",
                          static_cast<long long>(limit));
      break;
    }
    default: GetSafeBoxResultText(text, code); break;
  }
  return 0;
}

// Reports code to the caller as well as text. Success needs a body here too; without one the safe
// box text is set and the result is 0.
int GameServerConnection::QuerySafeBoxCode(std::string& text, ProtectCodeRecord& out, int32_t& code) {
  std::vector<uint8_t> reply;
  if (!Ask(text, kReqQuerySafeBoxCode, rq::kSafeBox.Write(Fields()), code, reply)) return 0;
  if (code == RESULT_SUCCESS && !reply.empty())
    return ReadReply("protection code", reply_layout::kProtectCodeRecord, reply, out);
  GetSafeBoxResultText(text, code);
  return 0;
}

int GameServerConnection::QueryReliefConfig(std::string& text, int32_t value, ReliefConfig& out) {
  RequestFields f = Fields();
  f.value = value;
  int32_t code;
  std::vector<uint8_t> reply;
  if (!Ask(text, kReqReliefConfig, rq::kReliefConfig.Write(f), code, reply)) return 0;
  // No text is chosen here for a refusal; the caller finds what SendRequest left in it.
  if (code != RESULT_SUCCESS || reply.empty()) return 0;
  return ReadReply("relief configuration", reply_layout::kReliefConfig, reply, out);
}

int GameServerConnection::ClaimRelief(std::string& text, int32_t value, int32_t kind, int32_t& result) {
  return Claim(text, kReqClaimRelief, value, kind, result);
}

int GameServerConnection::ClaimRelief2(std::string& text, int32_t value, int32_t kind, int32_t& result) {
  return Claim(text, kReqClaimRelief2, value, kind, result);
}

// Carries out both relief claims, which differ in request id and body layout. It returns 1 only
// for RESULT_SUCCESS, with the first word of the reply in result.
int GameServerConnection::Claim(std::string& text, int32_t requestId, int32_t value, int32_t kind, int32_t& result) {
  if (app_->IsLookOn() || (kind != 0 && kind != 1)) return 0;
  RequestFields f = Fields();
  f.nickname = Nickname();
  f.value = value;
  f.kind = kind;
  // Zeroed after the guard above: a claim turned away there leaves the caller's value, while one
  // that fails later leaves 0.
  result = 0;
  int32_t code;
  std::vector<uint8_t> reply;
  // The layout must match the id. Any id other than kReqClaimRelief is written as kRelief2, so a
  // third kind of claim would need its own choice here.
  const std::vector<uint8_t> body = requestId == kReqClaimRelief ? rq::kRelief.Write(f) : rq::kRelief2.Write(f);
  if (!Ask(text, requestId, body, code, reply) || code != RESULT_SUCCESS) return 0;
  ReplyWords w;
  (void)reply_layout::kFirst.Read(reply, w);
  result = w.first;
  return 1;
}
