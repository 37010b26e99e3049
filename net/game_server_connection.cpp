#include "net/game_server_connection.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "engine/core/engine_log.h"
#include "platform/clock.h"
#include "platform/ini.h"
#include "platform/text.h"

namespace {

struct CodeText {
  int32_t code;
  const char* text;
};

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
  return static_cast<T>(static_cast<U>(a) - static_cast<U>(b));
}

template <size_t N>
const char* Lookup(const CodeText (&table)[N], int32_t code) {
  for (const CodeText& c : table)
    if (c.code == code) return c.text;
  return nullptr;
}


// The wait cursor for the duration of a request.
class WaitCursor {
 public:
  explicit WaitCursor(AppServices* app) : app_(app) {
    if (app_) app_->BeginWaitCursor();
  }
  ~WaitCursor() {
    if (app_) app_->EndWaitCursor();
  }

 private:
  AppServices* app_;
};

constexpr size_t kMachineIdField = 32;
constexpr int kConnectSeconds = 10;

}  // namespace

GameServerConnection::GameServerConnection(AppServices* app, const PacketKeyTable* keys, const uint8_t* key,
                                           int keyBits, uint32_t cipherFlags, uint32_t compressFlags)
    : GameChannelSocket(keys, key, keyBits, cipherFlags, compressFlags), app_(app) {}

GameServerConnection::~GameServerConnection() {
  connector_.Close();
  Close();
}

bool GameServerConnection::InitPacketCodec() { return SelectPacketKey(kGameChannelKeyRow, kStageAes, 0); }

void GameServerConnection::Disconnect() {
  connector_.Close();
  Close();
}

bool GameServerConnection::Connect(const std::string& localName, const std::string& host, int port, int* errorKind) {
  WaitCursor cursor(app_);
  Close();
  bool ok = false;
  if (proxy_.need) {
    if (!connector_.ConnectWithTimeoutMs(host, port, proxy_, kConnectSeconds * 1000)) {
      if (errorKind) *errorKind = 1;
      WriteRunLog("Connect: the proxy %s:%d did not reach %s:%d", proxy_.host.c_str(), proxy_.port, host.c_str(),
                  port);
      return false;
    }
    ok = Attach(connector_.TakeSocket(), 0, ownerThread_, kGreetingText, kGreetingLength, "", 0);
  } else {
    ok = Open(host, port, kConnectSeconds, 0, ownerThread_, kGreetingText, kGreetingLength);
  }
  if (ok) {
    // Each text in its 32-character field.
    serverPort_ = port;
    localName_ = localName.substr(0, plat::GbkCutLength(localName, 31));
    serverHost_ = host.substr(0, plat::GbkCutLength(host, 31));
  }
  return ok;
}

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

void GameServerConnection::GetResultText(std::string& text, int32_t code) {
  if (const char* t = Lookup(kGeneralTexts, code)) text = t;
}

void GameServerConnection::GetSafeBoxResultText(std::string& text, int32_t code) {
  const char* t = Lookup(kSafeBoxTexts, code);
  text = t ? t : "操作失败！";
}

void GameServerConnection::GetAccountResultText(std::string& text, int32_t code) {
  if (const char* t = Lookup(kAccountTexts, code)) text = t;
}

int GameServerConnection::GetRequestTimeout(int32_t id) const {
  switch (id) {
    case 200110:
    case 201220:
    case 214000:
    case 214001:
    case 214010:
      return 30;
    case 201001:
      return 15;
    case 201130:
      return 5;
    default:
      return 10;
  }
}

int GameServerConnection::SendRequest(std::string& text, int32_t id, int32_t& length,
                                      const std::vector<uint8_t>& body, int32_t& code,
                                      std::vector<uint8_t>& replyBody, int wait) {
  WaitCursor cursor(app_);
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
  uint32_t start = plat::TickCount();
  if (!SendAndWait(options, request, reply, timedOut, static_cast<uint32_t>(GetRequestTimeout(id)) * 1000u)) {
    if (timedOut) {
      code = RESULT_TIMEOUT;
      text = "请求处理超时。";
    } else {
      text = "请求发送失败。";
    }
    return 0;
  }
  if (wait == 1) {
    uint32_t elapsed = plat::Elapsed(plat::TickCount(), start);
    statCount_ += 1;
    statTotal_ += elapsed;
    statLargest_ = std::max(statLargest_, elapsed);
  }
  if (!wait) {
    length = 0;
    code = 0;
    return 1;
  }
  length = reply.BodyLength();
  code = reply.Id();
  replyBody = std::move(reply.body);
  if (code == RESULT_ERROR_TEXT) {
    text = FieldText(reinterpret_cast<const char*>(replyBody.data()), replyBody.size());
    replyBody.clear();
    length = 0;
    return 0;
  }
  GetResultText(text, code);
  return 1;
}

std::vector<uint8_t> GameServerConnection::Body(size_t size, bool head) const {
  std::vector<uint8_t> b(size, 0);
  if (head && size >= 16) {
    PutInt(b, 0, app_->GetUserId());
    PutInt(b, 4, app_->GetRoomId());
    PutInt(b, 8, app_->GetTableNo());
    PutInt(b, 12, app_->GetChairNo());
  }
  return b;
}

void GameServerConnection::PutInt(std::vector<uint8_t>& b, size_t offset, int32_t v) {
  if (offset + 4 <= b.size()) std::memcpy(b.data() + offset, &v, 4);
}

void GameServerConnection::PutText(std::vector<uint8_t>& b, size_t offset, size_t field, const std::string& text) {
  if (offset + field > b.size()) return;
  SetFieldText(reinterpret_cast<char*>(b.data() + offset), field, text);
}

int32_t GameServerConnection::WordAt(const std::vector<uint8_t>& b, size_t offset) {
  int32_t v = 0;
  if (offset + 4 <= b.size()) std::memcpy(&v, b.data() + offset, 4);
  return v;
}

int GameServerConnection::Ask(std::string& text, int32_t id, const std::vector<uint8_t>& body, int32_t& code,
                              std::vector<uint8_t>& reply) {
  int32_t length = static_cast<int32_t>(body.size());
  code = 0;
  return SendRequest(text, id, length, body, code, reply, 1);
}

int GameServerConnection::Tell(int32_t id, const std::vector<uint8_t>& body) {
  std::string text;
  int32_t length = static_cast<int32_t>(body.size()), code = 0;
  std::vector<uint8_t> reply;
  return SendRequest(text, id, length, body, code, reply, 0);
}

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
  if (!Ask(text, 201130, Body(32, true), code, reply)) return 0;
  if (reply.size() >= 4) app_->SetRoomFlags(WordAt(reply, 0));
  return code == 210030;
}

int GameServerConnection::FetchTableData() {
  std::string text;
  int32_t code;
  std::vector<uint8_t> reply;
  if (!Ask(text, 201140, Body(32, true), code, reply)) return 0;
  if (code != RESULT_SUCCESS || reply.empty()) return 0;
  CopyInto(app_->QueryGameInfo(), reply.data(), reply.size(), "table data");
  return 1;
}

int GameServerConnection::CheckVersion(std::string& text, int* serverMajor, int* serverMinor) {
  int32_t code;
  std::vector<uint8_t> reply;
  if (!Ask(text, 201001, {}, code, reply) || reply.size() < 8) {
    text = "服务器繁忙，请稍候再试。";
    return 0;
  }
  int major = WordAt(reply, 0), minor = WordAt(reply, 4);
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
  out.assign(kTableEntrySize, 0);
  PlayerRecordToWireBytes(out.data(), *own);
  return 1;
}

int GameServerConnection::FillEnterRequest(std::vector<uint8_t>& out) const {
  const PLAYER_RECORD* own = app_->FindUserRecord(app_->GetUserId());
  if (!own) return 0;
  out.assign(108, 0);
  PutInt(out, 0, own->userId);
  PutInt(out, 4, static_cast<int32_t>(own->flags));
  PutInt(out, 8, app_->GetGameId());
  PutInt(out, 12, app_->GetRoomId());
  PutInt(out, 16, app_->GetTableNo());
  PutInt(out, 20, app_->GetChairNo());
  PutText(out, 24, kMachineIdField, app_->GetMachineId());
  PutInt(out, 56, app_->IsLookOn() ? 1 : 0);
  PutInt(out, 72, app_->HasGameSettings());
  PutInt(out, 88, app_->GetRoomValueB());
  return 1;
}

int GameServerConnection::FillMatchEnterRequest(std::vector<uint8_t>& out) const {
  const PLAYER_RECORD* own = app_->FindUserRecord(app_->GetUserId());
  if (!own) return 0;
  out.assign(176, 0);
  PutInt(out, 0, own->userId);
  PutInt(out, 4, static_cast<int32_t>(own->flags));
  PutInt(out, 8, app_->GetGameId());
  PutInt(out, 12, app_->GetMatchId());
  PutInt(out, 16, app_->GetRoomId());
  PutInt(out, 20, app_->GetTableNo());
  PutInt(out, 24, app_->GetChairNo());
  PutText(out, 28, kMachineIdField, app_->GetMachineId());
  PutInt(out, 60, app_->IsLookOn() ? 1 : 0);
  PutInt(out, 64, app_->GetRoomValueA());
  PutInt(out, 68, app_->GetRoomValueB());
  return 1;
}

void GameServerConnection::OnEnterAsPlayer(const uint8_t* body, size_t length) {
  if (length > 0) CopyInto(app_->GetGameConfig(), body, length, "enter");
}

void GameServerConnection::OnEnterAsSpectator(const uint8_t* body, size_t length) {
  if (length == 0 || !body) return;
  if (app_->RoomOptionBit3() && !app_->IsLookOn()) {
    app_->UpdateSeats(body, length);
    if (length < 12) return;
    int32_t count;
    std::memcpy(&count, body + 8, 4);
    // The offset comes from the body: check it before use.
    uint64_t offset = 60 + 136ull * static_cast<uint32_t>(count);
    if (count < 0 || offset > length) {
      WriteDailyLog("GameServerConnection: spectator enter body of %zu bytes names %d entries; dropped", length,
                    count);
      return;
    }
    CopyInto(app_->QueryGameInfo(), body + offset, length - offset, "spectator enter");
  } else {
    CopyInto(app_->QueryGameInfo(), body, length, "spectator enter");
  }
}

void GameServerConnection::OnEnterOther(const uint8_t* body, size_t length) {
  if (length > 0) CopyInto(app_->QueryGameInfo(), body, length, "enter");
}

int GameServerConnection::EnterGameRoom(std::string& text) {
  std::vector<uint8_t> request, extra;
  if (!FillEnterRequest(request) || !FillEnterExtra(extra)) {
    text = "对象不存在。";
    return 0;
  }
  if (app_->RoomOptionBit6()) request.insert(request.end(), extra.begin(), extra.end());
  int32_t code;
  std::vector<uint8_t> reply;
  if (!Ask(text, 200110, request, code, reply)) {
    text = "服务器未回应登入请求!";
    return 0;
  }
  switch (code) {
    case 210200:
      app_->SetEnterResult(0);
      OnEnterAsPlayer(reply.data(), reply.size());
      app_->OnTableHook65(reply.data(), reply.size());
      return 1;
    case 210210:
      app_->SetEnterResult(app_->IsLookOn() ? 0 : 1);
      OnEnterAsSpectator(reply.data(), reply.size());
      app_->OnTableHook66(reply.data(), reply.size());
      return 1;
    case 210220:
      app_->SetEnterResult(0);
      OnEnterOther(reply.data(), reply.size());
      app_->OnTableHook67(reply.data(), reply.size());
      return 1;
    case 210087:
      text = "进入游戏失败，请等待本局结果提交。";
      return 0;
    default:
      return 0;
  }
}

int GameServerConnection::EnterMatchRoom(std::string& text) {
  std::vector<uint8_t> request;
  if (!FillMatchEnterRequest(request)) {
    text = "对象不存在。";
    return 0;
  }
  int32_t code;
  std::vector<uint8_t> reply;
  if (!Ask(text, 201220, request, code, reply)) {
    text = "服务器未回应登入请求!";
    return 0;
  }
  const uint8_t* b = reply.data();
  size_t n = reply.size();
  switch (code) {
    case 210500: app_->OnMatchStartData(b, n); return 1;
    case 210521: app_->OnMatchSignUpFee(b, n); return 1;
    case 210531: app_->OnMatchWashout(b, n); return 1;
    case 210533: app_->OnMatchStarted(b, n); return 1;
    case 210534: app_->OnMatchEnd(b, n); return 1;
    case 210536: app_->OnMatchSystemCancel(b, n); return 1;
    case 210537: app_->OnMatchSelfCancel(b, n); return 1;
    case 210538: app_->OnMatchWaitSignUpCheck(b, n); return 1;
    case 210539: app_->OnMatchSystemRejected(b, n); return 1;
    case 210540: app_->OnMatchLate(b, n); return 1;
    case 210530:
      app_->ShowStatusAndClose(FieldText(reinterpret_cast<const char*>(b), n));
      return 1;
    default:
      return 0;
  }
}

int GameServerConnection::Request201165() {
  std::string text;
  int32_t code;
  std::vector<uint8_t> reply;
  if (!Ask(text, 201165, Body(32, true), code, reply)) return 0;
  switch (code) {
    case 210541: app_->OnSilverBelowMinimum(reply.data(), reply.size()); return 0;
    case 210542: app_->OnSilverAboveMaximum(reply.data(), reply.size()); return 0;
    case RESULT_SUCCESS: app_->StopIdleStartCountdown(); return 1;
    default: return 0;
  }
}

int GameServerConnection::ClaimSilverReward(std::string& text, int32_t amount) {
  if (amount < 0) return 0;
  std::vector<uint8_t> b = Body(192, false);
  PutInt(b, 0, app_->GetUserId());
  PutInt(b, 4, app_->GetGameId());
  PutInt(b, 8, app_->GetRoomId());
  PutInt(b, 12, app_->GetTableNo());
  PutInt(b, 16, app_->GetChairNo());
  PutInt(b, 20, amount);
  PutText(b, 28, kMachineIdField, app_->GetMachineId());
  int32_t code;
  std::vector<uint8_t> reply;
  if (!Ask(text, 201303, b, code, reply)) return 0;
  switch (code) {
    case RESULT_SUCCESS: return 1;
    case RESULT_FAILURE: text = "请求处理失败。"; return 0;
    case 229604: text = plat::FormatText("高于房间最高银子限制【%d两】。", WordAt(reply, 0)); return 0;
    case 60042: text = plat::FormatText("系统禁止在【%s】里存放银子。", app_->GetGameName().c_str()); return 0;
    default: GetAccountResultText(text, code); return 0;
  }
}

int GameServerConnection::SendRoundReady(std::string& text) { return Tell(201160, Body(32, true)); }
int GameServerConnection::Request201161(std::string& text) { return Tell(201161, Body(32, true)); }

std::vector<uint8_t> GameServerConnection::QuitBody(int32_t userId, int32_t chair) const {
  std::vector<uint8_t> b = Body(96, false);
  PutInt(b, 0, userId);
  PutInt(b, 4, app_->GetRoomId());
  PutInt(b, 8, app_->GetTableNo());
  PutInt(b, 12, chair);
  PutInt(b, 16, userId != app_->GetUserId() ? 1 : 0);
  PutInt(b, 20, app_->GetTableNo());
  PutInt(b, 24, app_->GetChairNo());
  PutInt(b, 28, app_->GetUserId());
  PutText(b, 32, kMachineIdField, app_->GetMachineId());
  return b;
}

int GameServerConnection::ReportPlayerQuit(int32_t userId, int32_t chair) {
  return Tell(201120, QuitBody(userId, chair));
}

int GameServerConnection::LeaveTable(std::string& text, int32_t userId, int32_t chair) {
  text.clear();
  std::vector<uint8_t> b = QuitBody(userId, chair);
  int32_t code;
  std::vector<uint8_t> reply;
  if (!Ask(text, 201125, b, code, reply)) return 0;
  switch (code) {
    case 210086:
      text = "生命不息，战斗不止，请继续游戏。\r\n(如果游戏中有玩家长时间不活动，请您等待2分钟后再退出)";
      return 1;
    case 210085:
      text = plat::FormatText("系统已经为您分配了随机桌位，\r\n\r\n必须再等 %d 秒钟才能离开。", WordAt(reply, 0));
      return 1;
    case 210087:
      text = "离开游戏失败，请等待本局结果提交。";
      return 1;
    default:
      return 0;
  }
}

int GameServerConnection::Request201210(const std::string& text) {
  std::vector<uint8_t> b = Body(128, true);
  PutText(b, 16, kMachineIdField, app_->GetMachineId());
  PutText(b, 48, 62, text);  // at most 61 characters and a zero
  return Tell(201210, b);
}

int GameServerConnection::SendChat(const std::string& text) {
  std::vector<uint8_t> b = Body(128, true);
  PutText(b, 16, kMachineIdField, app_->GetMachineId());
  PutText(b, 48, 62, text);
  return Tell(201211, b);
}

int GameServerConnection::CallPlayer(int32_t userId) {
  std::vector<uint8_t> b = Body(40, true);
  PutInt(b, 16, userId);
  PutInt(b, 20, app_->GetUserChair(userId));
  return Tell(201200, b);
}

int GameServerConnection::Request201180(int32_t value) {
  std::vector<uint8_t> b = Body(36, true);
  PutInt(b, 16, value);
  return Tell(201180, b);
}

int GameServerConnection::SendResponseStats() {
  uint32_t average = 0, largest = 0;
  if (statCount_ != 0) {
    average = std::min<uint32_t>(statTotal_ / statCount_, 60000);
    largest = std::min<uint32_t>(statLargest_, 60000);
  }
  statTotal_ = statCount_ = statLargest_ = 0;
  std::vector<uint8_t> b = Body(16, false);
  PutInt(b, 0, app_->GetUserId());
  PutInt(b, 4, static_cast<int32_t>(average));
  PutInt(b, 8, static_cast<int32_t>(largest));
  return Tell(201020, b);
}

int GameServerConnection::Request201221() {
  std::vector<uint8_t> b = Body(32, false);
  PutInt(b, 0, app_->GetUserId());
  PutInt(b, 4, app_->GetMatchId());
  PutInt(b, 8, app_->GetRoomId());
  PutInt(b, 12, app_->GetRoomValueB());
  return Tell(201221, b);
}

int GameServerConnection::ReportNotifyFailure(int32_t code, const uint8_t* body, int32_t length) {
  std::vector<uint8_t> b = Body(128, false);
  PutInt(b, 0, app_->GetUserId());
  PutInt(b, 4, app_->GetRoomId());
  PutInt(b, 8, app_->GetTableNo());
  PutInt(b, 12, app_->GetTableNo());  // the table number again
  PutInt(b, 16, app_->IsLookOn() ? 1 : 0);
  PutInt(b, 20, code);
  PutInt(b, 24, NotifyFailureDetail(code, body, length));
  PutInt(b, 28, length);
  PutInt(b, 32, static_cast<int32_t>(plat::TickCount()));
  if (lastNotification_) {
    PutInt(b, 36, lastNotification_->code);
    PutInt(b, 40, lastNotification_->subId);
    PutInt(b, 44, lastNotification_->length);
    PutInt(b, 48, static_cast<int32_t>(lastNotification_->tick));
  }
  return Tell(201162, b);
}

int GameServerConnection::Request201230(int32_t value) {
  std::vector<uint8_t> b = Body(32, false);
  PutInt(b, 0, app_->GetRoomId());
  PutInt(b, 4, app_->GetUserId());
  PutInt(b, 8, value);
  return Tell(201230, b);
}

int GameServerConnection::MatchSignUp() {
  std::vector<uint8_t> b = Body(56, false);
  PutInt(b, 0, app_->GetUserId());
  PutInt(b, 4, app_->GetGameId());
  PutInt(b, 8, app_->GetRoomId());
  return Tell(201231, b);
}

int GameServerConnection::MatchWithdraw() {
  std::vector<uint8_t> b = Body(56, false);
  PutInt(b, 0, app_->GetUserId());
  PutInt(b, 4, app_->GetGameId());
  PutInt(b, 8, app_->GetRoomId());
  return Tell(201232, b);
}

int GameServerConnection::SendExitRequest(const std::string& reason) {
  std::vector<uint8_t> b = Body(84, true);
  std::memcpy(b.data() + 16, reason.data(), std::min<size_t>(reason.size(), 64));
  return Tell(201212, b);
}

int GameServerConnection::AnswerExitRequest(int32_t a, int32_t v) {
  std::vector<uint8_t> b = Body(40, true);
  PutInt(b, 16, a);
  PutInt(b, 20, v);
  return Tell(201213, b);
}

int GameServerConnection::SetLookOnAllowed(int32_t a, int32_t v) {
  std::vector<uint8_t> b = Body(40, true);
  PutInt(b, 16, a);
  PutInt(b, 20, v);
  return Tell(229560, b);
}

int GameServerConnection::Request214102() {
  std::vector<uint8_t> b = Body(428, true);
  PutText(b, 28, 32, Nickname());
  PutText(b, 60, kMachineIdField, app_->GetMachineId());
  Tell(214102, b);
  return 1;
}

int GameServerConnection::Request214104() {
  std::vector<uint8_t> b = Body(428, true);
  PutText(b, 28, 32, Nickname());
  PutText(b, 60, kMachineIdField, app_->GetMachineId());
  Tell(214104, b);
  return 1;
}

int GameServerConnection::Request214110(int32_t value) {
  std::vector<uint8_t> b = Body(380, true);
  PutText(b, 16, 32, Nickname());
  PutInt(b, 52, value);
  return Tell(214110, b);
}

int GameServerConnection::ChangeTable(std::string& text) {
  if (app_->IsLookOn()) return 0;
  int32_t code;
  std::vector<uint8_t> reply;
  if (!Ask(text, 201300, Body(32, true), code, reply)) return 0;
  if (code == RESULT_SUCCESS) return 1;
  if (code == 210550) app_->AppendChatLine(" <z=qz系统通知> <c=255>您的换桌操作过于频繁，请稍等片刻!\r\n");
  return 0;
}

int GameServerConnection::Request201302(std::string& text) {
  if (app_->IsLookOn() || !(app_->RoomOptionBit1() && app_->RoomOptionBit7())) return 0;
  int32_t code;
  std::vector<uint8_t> reply;
  if (!Ask(text, 201302, Body(32, true), code, reply)) return 0;
  switch (code) {
    case RESULT_SUCCESS: app_->StopIdleStartCountdown(); return 1;
    case 210541: app_->OnSilverBelowMinimum(reply.data(), reply.size()); return 0;
    case 210542: app_->OnSilverAboveMaximum(reply.data(), reply.size()); return 0;
    default: return 0;
  }
}

int GameServerConnection::OpenSafeBox(std::string& text, uint8_t out[32]) {
  if (app_->IsLookOn()) return 0;
  std::vector<uint8_t> b = Body(76, false);
  PutInt(b, 0, app_->GetUserId());
  PutInt(b, 4, app_->GetGameId());
  PutText(b, 12, kMachineIdField, app_->GetMachineId());
  int32_t code;
  std::vector<uint8_t> reply;
  if (!Ask(text, 200040, b, code, reply)) return 0;
  if (code == RESULT_SUCCESS && !reply.empty()) {
    std::memset(out, 0, 32);
    std::memcpy(out, reply.data(), std::min<size_t>(reply.size(), 32));
    return 1;
  }
  GetSafeBoxResultText(text, code);
  return 0;
}

std::vector<uint8_t> GameServerConnection::TransferBody(int32_t amount, int32_t answer, int32_t direction) const {
  std::vector<uint8_t> b = Body(112, false);
  PutInt(b, 0, app_->GetUserId());
  PutInt(b, 4, app_->GetGameId());
  PutInt(b, 8, app_->GetRoomId());
  PutInt(b, 12, app_->GetTableNo());
  PutInt(b, 16, app_->GetChairNo());
  PutInt(b, 20, amount);
  if (direction == 2) PutInt(b, 24, answer);
  PutText(b, 48, kMachineIdField, app_->GetMachineId());
  if (direction == 1) {
    const PLAYER_RECORD* own = app_->FindUserRecord(app_->GetUserId());
    PutInt(b, 80, own ? own->silver : 0);
  }
  PutInt(b, 84, direction);
  return b;
}

int GameServerConnection::DepositSilver(std::string& text, int32_t& amount, int32_t& code) {
  if (!app_->CanUseBank()) return 0;
  text.clear();
  std::vector<uint8_t> reply;
  if (!Ask(text, 200042, TransferBody(amount, 0, 1), code, reply)) return 0;
  int32_t w0 = WordAt(reply, 0), w1 = WordAt(reply, 4);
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
  if (!Ask(text, 200041, TransferBody(amount, answer, 2), code, reply)) return 0;
  std::string game = app_->GetGameName();
  switch (code) {
    case RESULT_SUCCESS: text = "银子已经成功划入您指定的游戏。"; return 1;
    case 60042: text = plat::FormatText("系统禁止在【%s】里存放银子。", game.c_str()); break;
    case 60005: text = "您的保险箱里的银子不够。"; break;
    case 1011: text = "保护密码计算结果错误。"; break;
    case 229601: text = "正在玩的游戏不能划帐。"; break;
    case 229600: text = "已经准备的游戏不能划帐。"; break;
    case 229604: text = plat::FormatText("高于房间最高银子限制【%d两】。", WordAt(reply, 0)); break;
    case 60029: text = "由于您连续的保护密码计算结果错误,系统禁止您在这段时间内取银子。"; break;
    case 60086: {
      int32_t moved = WordAt(reply, 0), limit = WordAt(reply, 4), remaining = Difference(limit, moved);
      text = remaining > 0
                 ? plat::FormatText("系统限定每日划入【%s】不能超过%d两，\r\n今天您最多还可以划入%d两。", game.c_str(), limit, remaining)
                 : plat::FormatText("系统限定每日划入【%s】不能超过%d两，\r\n今天您已经超限，到明天才能划银。", game.c_str(), limit);
      break;
    }
    case 60095: {
      int64_t moved = 0, limit = 0;
      if (reply.size() >= 16) {
        std::memcpy(&moved, reply.data(), 8);
        std::memcpy(&limit, reply.data() + 8, 8);
      }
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

int GameServerConnection::QuerySafeBoxCode(std::string& text, uint8_t out[24], int32_t& code) {
  std::vector<uint8_t> b = Body(76, false);
  PutInt(b, 0, app_->GetUserId());
  PutInt(b, 4, app_->GetGameId());
  PutText(b, 12, kMachineIdField, app_->GetMachineId());
  std::vector<uint8_t> reply;
  if (!Ask(text, 200043, b, code, reply)) return 0;
  if (code == RESULT_SUCCESS && !reply.empty()) {
    std::memset(out, 0, 24);
    std::memcpy(out, reply.data(), std::min<size_t>(reply.size(), 24));
    return 1;
  }
  GetSafeBoxResultText(text, code);
  return 0;
}

int GameServerConnection::QueryReliefConfig(std::string& text, int32_t value, uint8_t out[124]) {
  std::vector<uint8_t> b = Body(320, true);
  PutInt(b, 20, value);
  int32_t code;
  std::vector<uint8_t> reply;
  if (!Ask(text, 214010, b, code, reply)) return 0;
  if (code != RESULT_SUCCESS || reply.empty()) return 0;
  std::memset(out, 0, 124);
  std::memcpy(out, reply.data(), std::min<size_t>(reply.size(), 124));
  return 1;
}

int GameServerConnection::ClaimRelief(std::string& text, int32_t value, int32_t kind, int32_t& result) {
  if (app_->IsLookOn() || (kind != 0 && kind != 1)) return 0;
  std::vector<uint8_t> b = Body(104, true);
  PutText(b, 16, 32, Nickname());
  PutInt(b, 52, value);
  PutInt(b, 56, kind);
  result = 0;
  int32_t code;
  std::vector<uint8_t> reply;
  if (!Ask(text, 214000, b, code, reply) || code != RESULT_SUCCESS) return 0;
  result = WordAt(reply, 0);
  return 1;
}

int GameServerConnection::ClaimRelief2(std::string& text, int32_t value, int32_t kind, int32_t& result) {
  if (app_->IsLookOn() || (kind != 0 && kind != 1)) return 0;
  std::vector<uint8_t> b = Body(136, true);
  PutText(b, 16, 32, Nickname());
  PutInt(b, 52, value);
  PutInt(b, 56, kind);
  PutText(b, 72, kMachineIdField, app_->GetMachineId());
  result = 0;
  int32_t code;
  std::vector<uint8_t> reply;
  if (!Ask(text, 214001, b, code, reply) || code != RESULT_SUCCESS) return 0;
  result = WordAt(reply, 0);
  return 1;
}
