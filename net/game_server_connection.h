#pragma once
// The platform's connection to the game server: one operation per request,
// each building its body from the application's identity data, sending it
// and, when it waits, interpreting the reply code and body into a result and
// a text for the user. Response times of waiting requests are gathered, on
// the real clock, for the statistics the main window reports every 60
// seconds.
#include <cstdint>
#include <string>
#include <vector>

#include "net/app_services.h"
#include "net/body_layouts.h"
#include "net/game_channel_socket.h"
#include "net/proxy_connector.h"
#include "platform/clock.h"

// Result codes.
enum : int32_t {
  RESULT_SUCCESS = 10,
  RESULT_FAILURE = 10100,
  RESULT_ERROR_TEXT = 60031,
  RESULT_TIMEOUT = 1030,
  RESULT_NOT_CONNECTED = 1031,
};

// Request ids of the platform.
enum : int32_t {
  kReqCheckVersion = 201001,
  kReqResponseStats = 201020,
  kReqOpenSafeBox = 200040,
  kReqTakeSilver = 200041,
  kReqDepositSilver = 200042,
  kReqQuerySafeBoxCode = 200043,
  kReqEnterGameRoom = 200110,
  kReqReportPlayerQuit = 201120,
  kReqLeaveTable = 201125,
  kReqQueryGameRunning = 201130,
  kReqFetchTableData = 201140,
  kReqRoundReady = 201160,
  kReq201161 = 201161,
  kReqNotifyFailure = 201162,
  kReq201165 = 201165,
  kReq201180 = 201180,
  kReqCallPlayer = 201200,
  kReq201210 = 201210,
  kReqSendChat = 201211,
  kReqExitRequest = 201212,
  kReqAnswerExitRequest = 201213,
  kReqEnterMatchRoom = 201220,
  kReq201221 = 201221,
  kReq201230 = 201230,
  kReqMatchSignUp = 201231,
  kReqMatchWithdraw = 201232,
  kReqChangeTable = 201300,
  kReq201302 = 201302,
  kReqClaimSilverReward = 201303,
  kReqClaimRelief = 214000,
  kReqClaimRelief2 = 214001,
  kReqReliefConfig = 214010,
  kReq214102 = 214102,
  kReq214104 = 214104,
  kReq214110 = 214110,
  kReqSetLookOnAllowed = 229560,
};

// Reply codes the connection interprets by name.
enum : int32_t {
  kReplyGameRunning = 210030,          // the table's game runs (to the running-game query)
  kReplyEnteredAsPlayer = 210200,      // entered the table as a player
  kReplyEnteredAsSpectator = 210210,   // entered the table as a spectator
  kReplyEnteredOther = 210220,         // entered otherwise
  kReplySilverBelowMinimum = 210541,   // the player's silver is below the room's least
  kReplySilverAboveMaximum = 210542,   // the player's silver is above the room's most
  kReplyKeepPlaying = 210086,          // the leave is refused: the game goes on
  kReplyRandomSeatWait = 210085,       // a random seat may be left only after some seconds
  kReplyResultPending = 210087,        // the round's result is not yet submitted
  kReplyChangeTableTooOften = 210550,  // the table was changed too often
};

// Replies to the match enter request, each handed to its application hook.
enum : int32_t {
  kReplyMatchStartData = 210500,        // the match start data
  kReplyMatchSignUpFee = 210521,        // the sign-up screen with the fee
  kReplyMatchStatusText = 210530,       // a text shown before the program closes
  kReplyMatchWashout = 210531,          // the player was washed out
  kReplyMatchStarted = 210533,          // the match has started
  kReplyMatchEnd = 210534,              // the match has ended
  kReplyMatchSystemCancel = 210536,     // the system cancelled the match
  kReplyMatchSelfCancel = 210537,       // the player withdrew
  kReplyMatchWaitSignUpCheck = 210538,  // the sign-up is being checked
  kReplyMatchSystemRejected = 210539,   // the system refused the sign-up
  kReplyMatchLate = 210540,             // the player came too late
};

// The directions of a safe-box transfer (+84 of its body).
constexpr int32_t kTransferIn = 1;   // 200042, into the safe box
constexpr int32_t kTransferOut = 2;  // 200041, out of it

// The one result convention of new code: a request either succeeded, was
// refused (with a text for the user), or never got an answer.
enum class [[nodiscard]] RequestResult { kOk, kRefused, kNoAnswer };
// The platform's 1/0 results seen from new code: non-zero is kOk.
[[nodiscard]] inline RequestResult ToRequestResult(int result) {
  return result ? RequestResult::kOk : RequestResult::kRefused;
}
// LeaveTable answers the other way round: non-zero is a refusal (with its
// text), 0 the leave (or no answer, which leaves as well).
[[nodiscard]] inline RequestResult LeaveRequestResult(int result) {
  return result ? RequestResult::kRefused : RequestResult::kOk;
}

// The four words the notification sink keeps about the last notification.
struct LastNotificationRecord {
  int32_t code = 0;
  int32_t subId = 0;
  int32_t length = 0;
  uint32_t tick = 0;
};

class GameServerConnection : public GameChannelSocket {
 public:
  // keys: the packet key table (not owned); key and flags as for the socket
  // (none: no key, both stages off until InitPacketCodec).
  explicit GameServerConnection(AppServices* app, const PacketKeyTable* keys = nullptr, const uint8_t* key = nullptr,
                                int keyBits = 0, uint32_t cipherFlags = 0, uint32_t compressFlags = 0);
  ~GameServerConnection() override;

  // Key row 2 of the table, the cipher stage on, compression off.
  virtual bool InitPacketCodec();
  // Closes the proxy connector's socket, then the connection.
  virtual void Disconnect();
  // Closes any earlier connection, then connects to host:port, directly or
  // (with [PROXY] Need set) through the proxy, sends the greeting and starts
  // receiving; deliveries go to the owner thread. errorKind (set to 0 by the
  // caller) becomes 1 when the proxy could not reach the server.
  virtual bool Connect(const std::string& localName, const std::string& host, int port, int* errorKind);
  const std::string& GetProxyHost() const { return proxy_.host; }
  // The thread that receives the deliveries of the next Connect.
  void SetOwnerThread(plat::ThreadId thread) { ownerThread_ = thread; }
  plat::ThreadId OwnerThread() const { return ownerThread_; }
  const std::string& ServerHost() const { return serverHost_; }
  int ServerPort() const { return serverPort_; }
  ProxyConnector& Connector() { return connector_; }
  void SetProxySettings(const ProxySettings& settings) { proxy_ = settings; }

  void SetApp(AppServices* app) { app_ = app; }
  AppServices* GetApp() const { return app_; }
  void SetLastNotification(const LastNotificationRecord* r) { lastNotification_ = r; }

  // [PROXY] Need (default 0), Port (1080), Sock (3), Host, User, pwd (at
  // most 31 characters each) of the hall's settings file (a program path).
  void LoadProxySettings(const std::string& iniPath);
  const ProxySettings& Proxy() const { return proxy_; }

  // The general request: see the operations below for what they make of it.
  // length is in/out (the reply body's length), code and replyBody out.
  virtual int SendRequest(std::string& text, int32_t id, int32_t& length, const std::vector<uint8_t>& body,
                          int32_t& code, std::vector<uint8_t>& replyBody, int wait);
  virtual int GetRequestTimeout(int32_t id) const;
  static void GetResultText(std::string& text, int32_t code);
  static void GetSafeBoxResultText(std::string& text, int32_t code);
  static void GetAccountResultText(std::string& text, int32_t code);

  int QueryGameRunning();
  int FetchTableData();
  int CheckVersion(std::string& text, int* serverMajor, int* serverMinor);
  int EnterMatchRoom(std::string& text);
  int EnterGameRoom(std::string& text);
  // Asks to start the round in rooms with an idle start: answered by the
  // silver-limit hooks or, on success, by stopping the idle countdown.
  int Request201165();
  int ClaimSilverReward(std::string& text, int32_t amount);
  int SendRoundReady(std::string& text);
  // Asks for the match information of the running match (no answer awaited).
  int Request201161(std::string& text);
  int ReportPlayerQuit(int32_t userId, int32_t chair);
  int LeaveTable(std::string& text, int32_t userId, int32_t chair);
  // A chat text sent to the table the way the server relays as 201210.
  int Request201210(const std::string& text);
  int SendChat(const std::string& text);
  int CallPlayer(int32_t userId);
  // A value for the server (the caller decides its meaning), no answer awaited.
  int Request201180(int32_t value);
  int SendResponseStats();
  // Asks for the match table after the match-begin animation.
  int Request201221();
  virtual int ReportNotifyFailure(int32_t code, const uint8_t* body, int32_t length);
  // The word at +24 of request 201162 for a failed notification (0 here;
  // the mahjong layer puts a relay's sub-id there).
  virtual int32_t NotifyFailureDetail(int32_t code, const uint8_t* body, int32_t length) const { return 0; }
  // Asks for the shown player's match information.
  int Request201230(int32_t value);
  int MatchSignUp();
  int MatchWithdraw();
  int SendExitRequest(const std::string& reason);
  int AnswerExitRequest(int32_t a, int32_t b);
  virtual int SetLookOnAllowed(int32_t a, int32_t b);
  // Allowance and activity requests of the table view (214102, 214104, 214110).
  int Request214102();
  int Request214104();
  int Request214110(int32_t value);

  int FillEnterExtra(std::vector<uint8_t>& out) const;
  int FillEnterRequest(std::vector<uint8_t>& out) const;
  int FillMatchEnterRequest(std::vector<uint8_t>& out) const;
  virtual void OnEnterAsPlayer(const uint8_t* body, size_t length);
  // The spectator's enter reply, decoded once (ReadSpectatorEnter).
  virtual void OnEnterAsSpectator(const table_layout::SpectatorEnter& reply);
  void OnEnterOther(const uint8_t* body, size_t length);
  // The spectator's enter reply as this room sends it (the seats first in
  // rooms with option bit 3, unless the own user looks on); each part the
  // body does not hold is left out with a log line.
  table_layout::SpectatorEnter ReadSpectatorEnter(const uint8_t* body, size_t length) const;

  int ChangeTable(std::string& text);
  // Asks to start the round when room option bits 1 and 7 are set; answered
  // like 201165.
  int Request201302(std::string& text);
  // A silver-limit reply (210541 below the room's least, 210542 above its
  // most) decoded and handed to the application.
  void OnSilverLimit(int32_t code, const std::vector<uint8_t>& reply);
  int OpenSafeBox(std::string& text, SafeBoxRecord& out);
  int DepositSilver(std::string& text, int32_t& amount, int32_t& code);
  int TakeSilver(std::string& text, int32_t amount, int32_t answer);
  int QuerySafeBoxCode(std::string& text, ProtectCodeRecord& out, int32_t& code);
  int QueryReliefConfig(std::string& text, int32_t value, ReliefConfig& out);
  int ClaimRelief(std::string& text, int32_t value, int32_t kind, int32_t& result);
  int ClaimRelief2(std::string& text, int32_t value, int32_t kind, int32_t& result);

  // Statistics since the last report.
  uint32_t StatTotalMs() const { return statTotal_; }
  uint32_t StatCount() const { return statCount_; }
  uint32_t StatLargestMs() const { return statLargest_; }
  // The clock that times the round trips: the real monotonic one, whatever
  // rate the program clock runs at; a test may lend another (not owned;
  // nullptr goes back to the real one).
  void SetRoundTripClock(plat::Clock* clock) { roundTripClock_ = clock; }

 protected:
  // Sends a request that waits; the reply's code and body come back.
  int Ask(std::string& text, int32_t id, const std::vector<uint8_t>& body, int32_t& code,
          std::vector<uint8_t>& reply);
  int Tell(int32_t id, const std::vector<uint8_t>& body);
  // The fields of a notification failure report, in either request field
  // set: the code, its detail, the length, the tick and the last
  // notification received.
  template <class F>
  void SetFailureFields(F& f, int32_t code, const uint8_t* body, int32_t length) const {
    f.code = code;
    f.detail = NotifyFailureDetail(code, body, length);
    f.length = length;
    f.tick = static_cast<int32_t>(plat::TickCount());
    if (!lastNotification_) return;
    f.lastCode = lastNotification_->code;
    f.lastSubId = lastNotification_->subId;
    f.lastLength = lastNotification_->length;
    f.lastTick = static_cast<int32_t>(lastNotification_->tick);
  }
  // 214000 and 214001: a relief claim; the reply's first word is the result.
  int Claim(std::string& text, int32_t requestId, int32_t value, int32_t kind, int32_t& result);
  // Copies a reply into an application buffer, never past its capacity.
  static void CopyInto(ReplyBuffer buffer, const uint8_t* data, size_t length, const char* what);
  // Reads a successful reply into its record: 1, or 0 with a log line when
  // it is refused (out is left as it was).
  template <class L, class R>
  static int ReadReply(const char* what, const L& layout, const std::vector<uint8_t>& reply, R& out) {
    const layout::Result r = layout.Read(reply, out);
    if (!r) LogRefusedReply(what, r);
    return r ? 1 : 0;
  }
  static void LogRefusedReply(const char* what, const layout::Result& why);
  std::string Nickname() const;
  // The request fields every body may use, filled from the application.
  RequestFields Fields() const;
  // 201120 and 201125: the player who goes, and the own place.
  std::vector<uint8_t> QuitBody(int32_t userId, int32_t chair) const;
  // 200042 (direction 1, into the safe box) and 200041 (direction 2, out).
  std::vector<uint8_t> TransferBody(int32_t amount, int32_t answer, int32_t direction) const;

  AppServices* app_;
  ProxySettings proxy_;
  int serverPort_ = 0;
  std::string localName_;
  std::string serverHost_;
  plat::ThreadId ownerThread_ = 0;
  ProxyConnector connector_;
  const LastNotificationRecord* lastNotification_ = nullptr;
  plat::SystemClock realClock_;  // rate 1: real milliseconds
  plat::Clock* roundTripClock_ = nullptr;
  uint32_t statTotal_ = 0;
  uint32_t statCount_ = 0;
  uint32_t statLargest_ = 0;
};
