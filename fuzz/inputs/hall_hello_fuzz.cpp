// The hall's hello frame on any window list, through a real hall connection:
// the list is read from the frame, and the windows it names (whole entries)
// are known afterwards, unless the connection already knows its most windows
// (then a new one is refused, as the target's own count of them says).
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "fuzz/inputs/fuzz_support.h"
#include "platform/hall_link.h"

namespace {

// One connection for the run; a marker message after each hello tells that
// the reader has taken it.
struct Link {
  int peer = -1;
  std::unique_ptr<plat::HallConnection> conn;
  std::mutex lock;
  std::condition_variable seen;
  uint32_t lastMarker = 0;
  std::set<uint32_t> known;  // the windows the connection should know by now

  Link() {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds) != 0) std::abort();
    peer = fds[1];
    conn = std::make_unique<plat::HallConnection>(fds[0], [this](plat::HallMessage&& m) {
      if (m.type != plat::HallMessage::kPost) return;
      std::lock_guard<std::mutex> g(lock);
      lastMarker = m.message;
      seen.notify_all();
    });
  }
  // One frame a packet, as the hall's socket carries them.
  bool Send(const plat::HallMessage& m) {
    std::vector<uint8_t> bytes = plat::EncodeHallFrame(m);
    return ::send(peer, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }
};

// The connection keeps every window any hello named; a fresh one every few
// hundred inputs keeps the look-ups as fast as the first.
Link& TheLink() {
  static Link* link = nullptr;
  static int uses = 0;
  if (!link || ++uses % 512 == 0) {
    if (link) {
      link->conn->Close();
      ::close(link->peer);
      delete link;
    }
    link = new Link();
  }
  return *link;
}

uint32_t Word(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > plat::HallConnection::kMaxPayload) return 0;
  Link& link = TheLink();
  static uint32_t marker = 0x4000;
  plat::HallMessage hello;
  hello.type = plat::HallMessage::kHello;
  hello.payload.assign(data, data + size);
  plat::HallMessage post;
  post.type = plat::HallMessage::kPost;
  post.message = ++marker;
  if (!link.Send(hello) || !link.Send(post)) std::abort();
  {
    std::unique_lock<std::mutex> g(link.lock);
    if (!link.seen.wait_for(g, std::chrono::seconds(10), [&] { return link.lastMarker == marker; })) std::abort();
  }
  // The whole entries of the list, by id (a later entry of an id wins).
  std::map<uint32_t, std::string> named;
  size_t i = 0;
  while (i + 5 <= size) {
    const uint32_t id = Word(data + i);
    const size_t len = data[i + 4];
    i += 5;
    if (i + len > size) break;
    named[id] = std::string(reinterpret_cast<const char*>(data + i), len);
    i += len;
  }
  // Each is known now, up to the connection's most windows: past them only
  // the ones it knew already.
  for (const auto& [id, name] : named)
    if (link.known.size() < plat::HallConnection::kMaxPeerWindows || link.known.count(id)) link.known.insert(id);
  for (const auto& [id, name] : named) {
    if (link.conn->PeerHasWindow(id) != (link.known.count(id) > 0)) std::abort();
    fuzzsupport::Touch(name);
    (void)link.conn->PeerWindowOfClass(name);
  }
  return 0;
}
