#pragma once
// A socket that reaches a target host directly or through a SOCKS4, SOCKS4A,
// SOCKS5 or HTTP CONNECT proxy.
//
// ProxyHandshake is the protocol alone: it is handed the bytes the proxy
// sent and says which bytes go back, so it never touches a socket. ProxySocket
// drives it from socket readiness: its owner polls Handle() for
// WantedEvents() and hands each result to OnReady. Nothing here blocks except
// the look-up of host names.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/socket.h"

// Proxy types (the hall's [PROXY] Sock values).
enum ProxyType : int {
  kProxyNone = 0,
  kProxySocks4 = 1,
  kProxySocks4A = 2,
  kProxySocks5 = 3,
  kProxyHttp = 4,
};

// The socket's last proxy error.
enum ProxyError : int {
  kProxyOk = 0,
  kProxyErrorConnect = 1,         // the TCP connection to the proxy failed
  kProxyErrorRequest = 2,         // a request failed or was refused, a malformed reply
  kProxyErrorSocks5Version = 3,   // method reply not version 5, or no acceptable method
  kProxyErrorSocks5Method = 4,    // the proxy chose a method we did not offer
  kProxyErrorSocks5Auth = 5,      // user name and password refused
  kProxyErrorSocks5NoLogon = 6,   // the proxy wants a logon and we have none
  kProxyErrorUnresolved = 7,      // SOCKS4 cannot carry the unresolved target name
};

// Request kinds.
enum ProxyRequest : int {
  kProxyRequestNone = 0,
  kProxyRequestConnect = 1,
};

// Longest HTTP reply header the handshake takes, and longest status line.
constexpr size_t kMaxHttpReplyHeader = 8192;
constexpr size_t kMaxHttpStatusLine = 1024;

const char* ProxyTypeName(int type);

// Where the proxy is to connect: the address when it was resolved here (4
// bytes IPv4 or 16 bytes IPv6, network order), else the name for the proxy
// to resolve.
struct ProxyTarget {
  std::string host;
  uint16_t port = 0;
  std::vector<uint8_t> address;
};

class ProxyHandshake {
 public:
  enum class State { kIdle, kRunning, kDone, kFailed };

  // type 1-4. With useLogon the SOCKS5 greeting offers user name and
  // password and the HTTP request carries Basic credentials.
  ProxyHandshake(int type, ProxyTarget target, bool useLogon, std::string user, std::string password);

  // Queues the opening request (step 1). Fails at once when the request
  // cannot be made (a name too long, a target with control characters).
  void Start();

  // Hands over bytes received from the proxy; returns how many belong to the
  // handshake. The rest (the server's first bytes after the proxy's reply)
  // is not taken and stays for the connection. Bytes that arrive while an
  // answer of ours is still queued, or before the opening request, fail the
  // handshake.
  size_t Feed(const uint8_t* data, size_t length);

  // Bytes to send to the proxy, taken off the queue.
  std::string TakeOutput();
  bool HasOutput() const { return !output_.empty(); }

  // The longest piece Feed may take now (for reading without going past the
  // proxy's reply).
  size_t MaxFeed() const;

  State GetState() const { return state_; }
  int Step() const { return step_; }
  int Error() const { return error_; }
  // Why the handshake failed, for the log; never holds the credentials.
  const std::string& FailureText() const { return failure_; }

 private:
  void Fail(int error, std::string why);
  void Finish();
  void SendSocks5Connect();
  void HandleSocks4();
  void HandleSocks5();
  void HandleHttpByte();

  int type_;
  ProxyTarget target_;
  bool useLogon_;
  std::string user_;
  std::string password_;

  State state_ = State::kIdle;
  int step_ = 0;
  int error_ = kProxyOk;
  std::string failure_;
  std::string output_;
  std::vector<uint8_t> reply_;  // the SOCKS reply being read
  size_t need_ = 0;             // bytes of it wanted before the next look
  std::string http_;            // the HTTP reply header so far
  bool statusChecked_ = false;  // the HTTP status line was looked at
};

class ProxySocket {
 public:
  ProxySocket();
  virtual ~ProxySocket();
  ProxySocket(const ProxySocket&) = delete;
  ProxySocket& operator=(const ProxySocket&) = delete;

  void SetProxy(int type);
  void SetProxy(int type, const std::string& proxyHost, int proxyPort);
  void SetProxy(int type, const std::string& proxyHost, int proxyPort, const std::string& user,
                const std::string& password);

  // Starts reaching host:port (through the proxy when a type is set). False
  // when it cannot start: LastProxyError() and SocketError() say why. True
  // while it is under way or done; the owner then polls and calls OnReady.
  bool Connect(const std::string& host, int port);
  bool Connect(const plat::SocketAddress& address);

  // What to poll Handle() for now (0 when nothing is under way).
  unsigned WantedEvents() const;
  // Handles one poll result of Handle().
  void OnReady(const plat::WaitResult& result);

  // Ordinary traffic once connected. While the handshake runs both refuse
  // with -1 and *err = EAGAIN and leave the socket alone.
  ssize_t Send(const void* data, size_t length, int* err);
  ssize_t Receive(void* buffer, size_t length, int* err);

  // Back to idle from any step; closes the handle when this socket still
  // owns it.
  void Close();
  // Hands the connected handle over; this socket no longer owns or closes it.
  plat::Socket TakeSocket();

  int Handle() const { return socket_.Handle(); }
  bool IsHandshaking() const { return phase_ == Phase::kConnecting || phase_ == Phase::kHandshake; }
  bool IsConnected() const { return phase_ == Phase::kConnected; }
  bool HasFailed() const { return phase_ == Phase::kFailed; }
  int LastProxyError() const { return lastError_; }
  int SocketError() const { return socketError_; }
  int RequestKind() const { return requestKind_; }
  int Type() const { return type_; }
  const std::string& FailureText() const { return failure_; }

 protected:
  // After a failure, once the socket is closed.
  virtual void OnProxyError(int requestKind) {}
  // The target is reached; the socket is an ordinary connection now.
  virtual void OnConnected() {}
  // Looks the target name up here (the proxy gets the address form when
  // this finds one). Tests replace it so that no name service is asked.
  virtual std::vector<plat::SocketAddress> ResolveTarget(const std::string& host, uint16_t port, int family);

 private:
  enum class Phase { kIdle, kConnecting, kHandshake, kConnected, kFailed };

  bool StartProxyConnect();
  bool StartNextAddress();
  void ConnectFinished();
  void Flush();
  void ReadHandshake();
  void Complete();
  void Fail(int error, const std::string& why);
  std::string Where() const;
  // Clears the last error; false (with *err) while the handshake runs or
  // without a handle.
  bool MayCarryTraffic(int* err);

  int type_ = kProxyNone;
  std::string proxyHost_;
  int proxyPort_ = 0;
  std::string user_;
  std::string password_;
  bool useLogon_ = false;

  plat::Socket socket_;
  Phase phase_ = Phase::kIdle;
  int requestKind_ = kProxyRequestNone;
  int lastError_ = kProxyOk;
  int socketError_ = 0;
  std::string failure_;
  ProxyTarget target_;
  std::vector<plat::SocketAddress> addresses_;  // still to try
  plat::SocketAddress current_;
  std::optional<ProxyHandshake> handshake_;
  std::string pending_;  // handshake bytes not yet sent
};
