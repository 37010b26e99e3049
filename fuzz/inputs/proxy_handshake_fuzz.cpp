// The proxy handshake of every kind, fed any bytes as the proxy's replies.
// The bytes are fed once in pieces of random sizes and once whole; both runs
// must end the same way, and no run may take more than it was given.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "net/proxy_socket.h"

namespace {

struct Outcome {
  ProxyHandshake::State state;
  int error;
  int step;
  size_t used;
  std::string sent;
};

ProxyTarget MakeTarget(uint8_t form) {
  ProxyTarget t;
  t.port = static_cast<uint16_t>(1000 + form);
  switch (form % 4) {
    case 0: t.address = {127, 0, 0, 1}; break;
    case 1: t.address.assign(16, 0); t.address[15] = 1; break;
    case 2: t.host = "game.example.test"; break;
    default: t.host = std::string(300, 'a'); break;  // too long for SOCKS5
  }
  return t;
}

// Feeds data in pieces; seed 0 feeds each step all that is left.
Outcome Run(int type, uint8_t form, bool logon, const uint8_t* data, size_t size, uint32_t seed) {
  ProxyHandshake h(type, MakeTarget(form), logon, "user", "secret");
  Outcome o{};
  h.Start();
  size_t at = 0;
  // Every round sends our queued answer first, as the socket would.
  for (int rounds = 0; rounds < 100000; ++rounds) {
    o.sent += h.TakeOutput();
    if (h.GetState() != ProxyHandshake::State::kRunning || at >= size) break;
    size_t piece = size - at;
    if (seed) {
      seed = seed * 1103515245u + 12345u;
      piece = std::min<size_t>(piece, 1 + (seed >> 16) % 17);
    }
    size_t took = h.Feed(data + at, piece);
    if (took > piece) std::abort();
    // A handshake still reading with nothing queued takes all it is offered.
    if (took < piece && h.GetState() == ProxyHandshake::State::kRunning && !h.HasOutput()) std::abort();
    at += took;
    if (took == 0 && !h.HasOutput()) break;
  }
  o.state = h.GetState();
  o.error = h.Error();
  o.step = h.Step();
  o.used = at;
  // The failure text never carries the password (unless the proxy itself
  // sent it back in a reply that is quoted).
  std::string_view replies(reinterpret_cast<const char*>(data), size);
  if (h.FailureText().find("secret") != std::string::npos && replies.find("secret") == std::string_view::npos)
    std::abort();
  return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  int type = 1 + data[0] % 4;
  uint8_t form = data[1];
  bool logon = data[2] & 1;
  uint32_t seed = 1u | (static_cast<uint32_t>(data[2]) << 8);
  data += 3;
  size -= 3;
  Outcome whole = Run(type, form, logon, data, size, 0);
  Outcome pieces = Run(type, form, logon, data, size, seed);
  if (whole.state != pieces.state || whole.error != pieces.error || whole.used != pieces.used ||
      whole.sent != pieces.sent)
    std::abort();
  return 0;
}
