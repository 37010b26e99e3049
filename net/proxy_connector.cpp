/*
 * Makes a proxy connect look like one blocking call that returns 1 on success and 0 otherwise.
 * Both entry points choose the proxy settings, start the attempt with Connect and then drive it in
 * Wait, which alternates between checking the state, running the caller's pump and waiting on the
 * socket. Giving up, timing out or a failed wait closes the connection before returning.
 */
#include "net/proxy_connector.h"

#include <algorithm>
#include <chrono>

#include "net/transport_log.h"

// The pump may be empty; Wait then sleeps for the whole time left instead of in slices.
ProxyConnector::ProxyConnector(Pump pump) : pump_(std::move(pump)) {}

ProxyConnector::~ProxyConnector() = default;

int ProxyConnector::ConnectWithTimeout(const std::string& host, int port, int type, const std::string& proxyHost,
                                       int proxyPort, const char* user, const char* password, int seconds,
                                       int useAuth) {
  switch (type) {
    case kProxyNone: SetProxy(kProxyNone); break;
    case kProxySocks4:
    case kProxySocks4A: SetProxy(type, proxyHost, proxyPort); break;
    case kProxySocks5:
    case kProxyHttp:
      // A null user selects the form without credentials, while a null password becomes an empty
      // text, as a std::string cannot be built from null.
      if (user)
        SetProxy(type, proxyHost, proxyPort, user, password ? password : "");
      else
        SetProxy(type, proxyHost, proxyPort);
      break;
    default:
      LogPrintf("ProxyConnector: unknown proxy type %d", type);
      return 0;
  }
  // A second's worth at the least; an hour at the most.
  int clamped = std::clamp(seconds, 1, 3600);
  timedOut_ = false;
  if (!Connect(host, port)) return 0;
  // The clamp also keeps this product within an int: 3600 seconds give 3,600,000 ms.
  return Wait(clamped * 1000);
}

int ProxyConnector::ConnectWithTimeoutMs(const std::string& host, int port, const ProxySettings& settings,
                                         int timeoutMs) {
  if (settings.type < kProxyNone || settings.type > kProxyHttp) {
    LogPrintf("ProxyConnector: unknown proxy type %d", settings.type);
    return 0;
  }
  if (settings.type == kProxyNone)
    SetProxy(kProxyNone);
  else if (settings.type == kProxySocks5 || settings.type == kProxyHttp)
    SetProxy(settings.type, settings.host, settings.port, settings.user, settings.password);
  else
    SetProxy(settings.type, settings.host, settings.port);
  // Cleared before each attempt, so that a time-out of an earlier one is not reported for this
  // one.
  timedOut_ = false;
  if (!Connect(host, port)) return 0;
  return Wait(std::max(timeoutMs, 0));
}

int ProxyConnector::Wait(int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  // The time-out counts from the start of the attempt: a busy window does
  // not stretch it.
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // Tested before the deadline, so a connection completed in the last slice still counts as a
    // success.
    if (IsConnected()) return 1;
    if (!IsHandshaking()) return 0;  // failed, and the failure was logged
    if (pump_ && !pump_()) {
      LogPrintf("ProxyConnector: the connect to the %s proxy was given up: the program is ending",
                ProxyTypeName(Type()));
      Close();
      return 0;
    }
    // The cast drops fractions: with less than a millisecond left the attempt has timed out. A
    // time-out of 0 therefore ends here on the first pass unless the connection is already up.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      timedOut_ = true;
      LogPrintf("ProxyConnector: the connect through the %s proxy timed out after %d ms",
                ProxyTypeName(Type()), timeoutMs);
      Close();
      return 0;
    }
    // Short slices let the pump run again even while the socket stays silent.
    int slice = pump_ ? static_cast<int>(std::min<long long>(left, kPumpIntervalMs)) : static_cast<int>(left);
    plat::WaitResult r = plat::WaitSocket(Handle(), WantedEvents(), slice);
    if (r.failed) {
      LogPrintf("ProxyConnector: waiting on the socket failed: %s", plat::ErrorText(r.errorCode).c_str());
      Close();
      return 0;
    }
    OnReady(r);
  }
}
