#pragma once
// A proxy socket with a blocking connect under a time-out. The calling
// thread (the UI thread at start-up) waits in it; while it waits it calls
// the pump it was given now and then, so that the window stays alive.
#include <functional>
#include <string>

#include "net/proxy_socket.h"

// The hall's proxy settings as the game-server connection reads them.
struct ProxySettings {
  bool need = false;
  int type = kProxySocks5;
  std::string host;
  int port = 1080;
  std::string user;
  std::string password;
};

class ProxyConnector : public ProxySocket {
 public:
  // Called about every kPumpIntervalMs while ConnectWithTimeout waits.
  // Returning false means the program is quitting: the wait ends, the socket
  // is closed and the connect fails.
  using Pump = std::function<bool()>;
  static constexpr int kPumpIntervalMs = 15;

  explicit ProxyConnector(Pump pump = {});
  ~ProxyConnector() override;

  void SetPump(Pump pump) { pump_ = std::move(pump); }

  // Reaches host:port through the proxy (type 0: directly) and returns 1
  // once the target is reached, 0 on failure, at once when the attempt
  // fails and at the latest after *seconds*. For types 3 and 4 a non-null
  // user (an empty one counts) offers user name and password. useAuth is
  // not consulted. The connected handle is then taken with TakeSocket.
  int ConnectWithTimeout(const std::string& host, int port, int type, const std::string& proxyHost,
                         int proxyPort, const char* user, const char* password, int seconds, int useAuth);
  // The same from the settings record (the proxy is used whatever need says;
  // the caller decides on it), waiting at most timeoutMs.
  int ConnectWithTimeoutMs(const std::string& host, int port, const ProxySettings& settings, int timeoutMs);

  // How the last ConnectWithTimeout ended, for the caller's log.
  bool TimedOut() const { return timedOut_; }

 protected:
  void OnProxyError(int requestKind) override {}
  void OnConnected() override {}

 private:
  int Wait(int timeoutMs);

  Pump pump_;
  bool timedOut_ = false;
};
