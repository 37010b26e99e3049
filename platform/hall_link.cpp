#include "platform/hall_link.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/byte_reader.h"
#include "platform/log.h"
#include "platform/record_layout.h"
#include "platform/window_registry.h"

namespace plat {
namespace {

constexpr uint32_t kMagic = 0x4B4E4C48;  // "HLNK"

// A frame's head: the magic, the message's words and the payload's length.
struct FrameHead {
  uint32_t magic = kMagic;
  uint32_t type = 0, target = 0, sender = 0, message = 0;
  int64_t wParam = 0, lParam = 0;
  uint32_t kind = 0, serial = 0, payload = 0;
};
constexpr auto kFrameHead = layout::Make<FrameHead>(
    HallConnection::kHeaderSize, layout::U32(0, &FrameHead::magic), layout::U32(4, &FrameHead::type),
    layout::U32(8, &FrameHead::target), layout::U32(12, &FrameHead::sender), layout::U32(16, &FrameHead::message),
    layout::I64(20, &FrameHead::wParam), layout::I64(28, &FrameHead::lParam), layout::U32(36, &FrameHead::kind),
    layout::U32(40, &FrameHead::serial), layout::U32(44, &FrameHead::payload));

bool PeerIsUs(int fd) {
  ucred cred{};
  socklen_t len = sizeof(cred);
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  return cred.uid == getuid();
}

bool MakeWakePipe(int fds[2]) { return pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0; }

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

bool FillAddress(const std::string& path, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof(addr));
  addr.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof(addr.sun_path)) return false;
  std::memcpy(addr.sun_path, path.data(), path.size());
  return true;
}

}  // namespace

namespace {
void DisposeHallCopy(const Message& m) { delete reinterpret_cast<HallMessage*>(m.lparam); }
}  // namespace

bool RouteHallMessage(HallMessage&& m) {
  if (m.type == HallMessage::kPost)
    return PostMessage(m.target, m.message, static_cast<intptr_t>(m.wParam), static_cast<intptr_t>(m.lParam));
  if (m.type != HallMessage::kCopyData) return false;
  uint32_t target = m.target;
  auto heap = std::make_unique<HallMessage>(std::move(m));
  if (!PostMessage(target, WM_HALL_COPYDATA, heap->sender, reinterpret_cast<intptr_t>(heap.get()), &DisposeHallCopy))
    return false;
  heap.release();
  return true;
}

std::string HallSocketDir() {
  std::string dir;
  if (const char* d = std::getenv("VONU_HALL_RUNTIME_DIR"); d && *d) {
    dir = d;
  } else if (const char* x = std::getenv("XDG_RUNTIME_DIR"); x && *x) {
    dir = std::string(x) + "/brellin";
  } else {
    dir = "/tmp/brellin-" + std::to_string(getuid());
  }
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    Diagnostic("hall link: cannot make %s: %s", dir.c_str(), strerror(errno));
    return {};
  }
  struct stat st{};
  if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() ||
      (st.st_mode & 077) != 0) {
    Diagnostic("hall link: %s is not a private folder of ours; refused", dir.c_str());
    return {};
  }
  return dir;
}

std::string HallSocketPath(uint32_t hallId) {
  std::string dir = HallSocketDir();
  return dir.empty() ? std::string() : dir + "/hall-" + std::to_string(hallId) + ".sock";
}

std::vector<uint8_t> EncodeHallFrame(const HallMessage& m) {
  std::vector<uint8_t> out = kFrameHead.Write({.type = m.type,
                                               .target = m.target,
                                               .sender = m.sender,
                                               .message = m.message,
                                               .wParam = m.wParam,
                                               .lParam = m.lParam,
                                               .kind = m.kind,
                                               .serial = m.serial,
                                               .payload = static_cast<uint32_t>(m.payload.size())});
  out.insert(out.end(), m.payload.begin(), m.payload.end());
  return out;
}

bool DecodeHallFrame(const uint8_t* p, size_t length, HallMessage& m) {
  FrameHead head;
  if (!kFrameHead.Read(p, length, head) || head.magic != kMagic) return false;
  if (head.payload > HallConnection::kMaxPayload || length != HallConnection::kHeaderSize + head.payload) return false;
  m.type = head.type;
  m.target = head.target;
  m.sender = head.sender;
  m.message = head.message;
  m.wParam = head.wParam;
  m.lParam = head.lParam;
  m.kind = head.kind;
  m.serial = head.serial;
  m.payload.assign(p + HallConnection::kHeaderSize, p + length);
  return m.type >= HallMessage::kPost && m.type <= HallMessage::kHello;
}

HallConnection::HallConnection(int fd, Receiver receiver) : fd_(fd), receiver_(std::move(receiver)) {
  if (!MakeWakePipe(wake_)) wake_[0] = wake_[1] = -1;
  reader_ = std::thread([this] { ReadLoop(); });
}

HallConnection::~HallConnection() { Close(); }

std::unique_ptr<HallConnection> HallConnection::Connect(uint32_t hallId, Receiver receiver) {
  std::string path = HallSocketPath(hallId);
  sockaddr_un addr;
  if (!FillAddress(path, addr)) return nullptr;
  int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (fd < 0) return nullptr;
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
    ::close(fd);
    return nullptr;
  }
  if (!PeerIsUs(fd)) {
    Diagnostic("hall link: the hall socket is served by another user; refused");
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<HallConnection>(fd, std::move(receiver));
}

bool HallConnection::SendFrame(const HallMessage& m) {
  if (!open_.load() || m.payload.size() > kMaxPayload) return false;
  std::vector<uint8_t> bytes = EncodeHallFrame(m);
  std::lock_guard<std::mutex> g(sendLock_);
  ssize_t n;
  do {
    n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  } while (n < 0 && errno == EINTR);
  return n == static_cast<ssize_t>(bytes.size());
}

bool HallConnection::SendRawFrame(const std::vector<uint8_t>& frame) {
  if (!open_.load()) return false;
  std::lock_guard<std::mutex> g(sendLock_);
  ssize_t n;
  do {
    n = ::send(fd_, frame.data(), frame.size(), MSG_NOSIGNAL);
  } while (n < 0 && errno == EINTR);
  return n == static_cast<ssize_t>(frame.size());
}

bool HallConnection::Post(uint32_t target, uint32_t message, int64_t wParam, int64_t lParam) {
  HallMessage m;
  m.type = HallMessage::kPost;
  m.target = target;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  return SendFrame(m);
}

bool HallConnection::SendCopyData(uint32_t target, uint32_t sender, uint32_t kind, const void* data,
                                  size_t length, uint32_t timeoutMs) {
  if (length > kMaxPayload) return false;
  HallMessage m;
  m.type = HallMessage::kCopyData;
  m.target = target;
  m.sender = sender;
  m.wParam = sender;
  m.kind = kind;
  m.serial = serial_.fetch_add(1);
  const uint8_t* b = static_cast<const uint8_t*>(data);
  if (length) m.payload.assign(b, b + length);
  {
    std::lock_guard<std::mutex> g(ackLock_);
    acks_[m.serial] = false;
  }
  bool ok = SendFrame(m);
  std::unique_lock<std::mutex> lock(ackLock_);
  if (ok) {
    ok = ackCv_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                         [&] { return acks_[m.serial] || !open_.load(); }) &&
         acks_[m.serial];
  }
  acks_.erase(m.serial);
  return ok;
}

bool HallConnection::SendHello(const std::vector<uint32_t>& ids, const std::vector<std::string>& classes) {
  HallMessage m;
  m.type = HallMessage::kHello;
  for (size_t i = 0; i < ids.size(); ++i) {
    std::string cls = i < classes.size() ? classes[i] : std::string();
    if (cls.size() > 255) cls.resize(255);
    for (int k = 0; k < 4; ++k) m.payload.push_back(static_cast<uint8_t>(ids[i] >> (8 * k)));
    m.payload.push_back(static_cast<uint8_t>(cls.size()));
    m.payload.insert(m.payload.end(), cls.begin(), cls.end());
  }
  return SendFrame(m);
}

void HallConnection::HandleHello(const HallMessage& m) {
  std::map<uint32_t, std::string> windows;
  // Each window: its id, the length of its name in one byte, the name.
  ByteReader r(m.payload);
  while (r.Has(5)) {
    const uint32_t id = r.U32();
    const std::string_view name = r.View(r.U8());
    if (!r.Ok()) break;
    windows[id] = std::string(name);
  }
  std::lock_guard<std::mutex> g(peerLock_);
  size_t refused = 0;
  for (auto& w : windows) {
    // A peer names a handful of windows; one that names more cannot make the table grow without end.
    if (peerWindows_.size() >= kMaxPeerWindows && !peerWindows_.count(w.first)) {
      ++refused;
      continue;
    }
    peerWindows_[w.first] = w.second;
  }
  if (refused) Diagnostic("hall link: %zu windows of a hello refused, the peer already names %zu", refused, kMaxPeerWindows);
}

bool HallConnection::PeerHasWindow(uint32_t id) const {
  std::lock_guard<std::mutex> g(peerLock_);
  return open_.load() && peerWindows_.count(id);
}

uint32_t HallConnection::PeerWindowOfClass(const std::string& className) const {
  std::lock_guard<std::mutex> g(peerLock_);
  if (!open_.load()) return 0;
  for (const auto& w : peerWindows_)
    if (w.second == className) return w.first;
  return 0;
}

void HallConnection::ReadLoop() {
  std::vector<uint8_t> buf(kHeaderSize + kMaxPayload);
  while (open_.load()) {
    pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    int r = poll(fds, wake_[0] >= 0 ? 2 : 1, -1);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 || (fds[1].revents & POLLIN)) break;
    if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    ssize_t n = ::recv(fd_, buf.data(), buf.size(), MSG_TRUNC);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the peer went away
    HallMessage m;
    if (static_cast<size_t>(n) > buf.size()) {
      // Past the link's limit: the head is there, the payload is cut off.
      // A copy-data record goes on marked, so that its window can say what
      // did not arrive; any other frame is dropped.
      FrameHead head;
      if (kFrameHead.Read(buf.data(), kHeaderSize, head) && head.magic == kMagic &&
          head.type == HallMessage::kCopyData) {
        Diagnostic("hall link: a record of kind %u and %zd bytes passes the link's limit of %zu; refused", head.kind,
                   n - static_cast<ssize_t>(kHeaderSize), kMaxPayload);
        m.type = head.type;
        m.target = head.target;
        m.sender = head.sender;
        m.wParam = head.wParam;
        m.kind = head.kind;
        m.oversized = true;
        if (receiver_) receiver_(std::move(m));
        continue;
      }
      Diagnostic("hall link: a malformed frame of %zd bytes was dropped", n);
      continue;
    }
    if (!DecodeHallFrame(buf.data(), static_cast<size_t>(n), m)) {
      Diagnostic("hall link: a malformed frame of %zd bytes was dropped", n);
      continue;
    }
    if (m.type == HallMessage::kAck) {
      std::lock_guard<std::mutex> g(ackLock_);
      auto it = acks_.find(m.serial);
      if (it != acks_.end()) it->second = true;
      ackCv_.notify_all();
      continue;
    }
    if (m.type == HallMessage::kHello) {
      HandleHello(m);
      continue;
    }
    uint32_t serial = m.serial;
    bool wantsAck = m.type == HallMessage::kCopyData;
    if (receiver_) receiver_(std::move(m));
    if (wantsAck) {
      HallMessage ack;
      ack.type = HallMessage::kAck;
      ack.serial = serial;
      SendFrame(ack);
    }
  }
  open_.store(false);
  std::lock_guard<std::mutex> g(ackLock_);
  ackCv_.notify_all();
}

void HallConnection::Close() {
  open_.store(false);
  if (wake_[1] >= 0) {
    char c = 1;
    if (::write(wake_[1], &c, 1) < 0) {
    }
  }
  if (reader_.joinable()) {
    if (reader_.get_id() == std::this_thread::get_id()) {
      reader_.detach();
    } else {
      reader_.join();
    }
  }
  {
    std::lock_guard<std::mutex> g(ackLock_);
    ackCv_.notify_all();
  }
  std::lock_guard<std::mutex> g(sendLock_);
  CloseFd(fd_);
  CloseFd(wake_[0]);
  CloseFd(wake_[1]);
}

HallListener::~HallListener() { Close(); }

bool HallListener::Listen(uint32_t hallId, HallConnection::Receiver receiver, Accepted accepted) {
  path_ = HallSocketPath(hallId);
  sockaddr_un addr;
  if (!FillAddress(path_, addr)) return false;
  fd_ = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return false;
  ::unlink(path_.c_str());
  if (bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || listen(fd_, 8) != 0 ||
      !MakeWakePipe(wake_)) {
    CloseFd(fd_);
    return false;
  }
  receiver_ = std::move(receiver);
  accepted_ = std::move(accepted);
  acceptor_ = std::thread([this] { AcceptLoop(); });
  return true;
}

void HallListener::AcceptLoop() {
  while (true) {
    pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    int r = poll(fds, 2, -1);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 || (fds[1].revents & POLLIN)) return;
    int c = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0) continue;
    if (!PeerIsUs(c)) {
      Diagnostic("hall link: a connection from another user was refused");
      ::close(c);
      continue;
    }
    if (accepted_) accepted_(std::make_unique<HallConnection>(c, receiver_));
    else ::close(c);
  }
}

void HallListener::Close() {
  if (wake_[1] >= 0) {
    char c = 1;
    if (::write(wake_[1], &c, 1) < 0) {
    }
  }
  if (acceptor_.joinable()) acceptor_.join();
  CloseFd(fd_);
  CloseFd(wake_[0]);
  CloseFd(wake_[1]);
  if (!path_.empty()) ::unlink(path_.c_str());
  path_.clear();
}

}  // namespace plat
