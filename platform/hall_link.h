#pragma once
// The link between the game and the hall program: the messages that travel
// between their windows (posts and copy-data records) over a Unix-domain
// SOCK_SEQPACKET connection. The hall listens on a socket named by its 32-bit
// window id in a private folder (mode 0700); the game connects to it. Every
// packet is one frame: a fixed header and a payload of at most
// kMaxPayload bytes. A copy-data frame is acknowledged as soon as the
// receiver has queued it; the sender waits for the acknowledgement up to its
// time-out. Only a peer running under our own user id is accepted.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace plat {

struct HallMessage {
  enum Type : uint32_t { kPost = 1, kCopyData = 2, kAck = 3, kHello = 4 };
  uint32_t type = kPost;
  uint32_t target = 0;  // window id the message is for
  uint32_t sender = 0;  // window id of the sender (the wParam of copy-data)
  uint32_t message = 0;
  int64_t wParam = 0;
  int64_t lParam = 0;
  uint32_t kind = 0;  // copy-data kind (its data word)
  uint32_t serial = 0;
  std::vector<uint8_t> payload;
  // A copy-data record past the link's kMaxPayload: its head came, its
  // payload did not (it is empty), and it is not acknowledged.
  bool oversized = false;
};

// A copy-data record from the hall, posted to the window it is for:
// wparam the sender's window id, lparam a heap HallMessage the receiver owns.
constexpr uint32_t WM_HALL_COPYDATA = 0xBFF0;

// Hands a received hall message to the window it names, on that window's
// thread: a post as the same message, a copy-data record as
// WM_HALL_COPYDATA. False (and the message dropped) when the window is gone.
bool RouteHallMessage(HallMessage&& m);

// The folder of the link sockets: $VONU_HALL_RUNTIME_DIR when set, else
// $XDG_RUNTIME_DIR/brellin, else /tmp/brellin-<uid>. Made with mode 0700; a
// folder that is not ours or is open to others is refused (empty result).
std::string HallSocketDir();
std::string HallSocketPath(uint32_t hallId);

// One end of a link connection (either side). Received frames other than
// acknowledgements go to the receiver callback, on the link's own thread;
// the callback queues them and returns quickly.
class HallConnection {
 public:
  static constexpr size_t kMaxPayload = 64 * 1024;
  static constexpr size_t kHeaderSize = 52;
  using Receiver = std::function<void(HallMessage&&)>;

  // Takes a connected socket.
  HallConnection(int fd, Receiver receiver);
  ~HallConnection();
  HallConnection(const HallConnection&) = delete;
  HallConnection& operator=(const HallConnection&) = delete;

  // Connects to the hall's socket; nullptr when there is none, or when it
  // is not served by our own user.
  static std::unique_ptr<HallConnection> Connect(uint32_t hallId, Receiver receiver);

  bool IsOpen() const { return open_.load(); }
  bool Post(uint32_t target, uint32_t message, int64_t wParam, int64_t lParam);
  // Sends a copy-data record and waits for its acknowledgement; true when it
  // came within the time-out.
  bool SendCopyData(uint32_t target, uint32_t sender, uint32_t kind, const void* data, size_t length,
                    uint32_t timeoutMs = 5000);
  bool SendHello(const std::vector<uint32_t>& windowIds, const std::vector<std::string>& classNames);
  // Sends the bytes as one frame whatever they hold and however long they
  // are, as a hall of another make may: for the test peers only.
  bool SendRawFrame(const std::vector<uint8_t>& frame);
  // Window ids (and their class names) the peer announced.
  bool PeerHasWindow(uint32_t id) const;
  uint32_t PeerWindowOfClass(const std::string& className) const;
  void Close();

  // The most windows one peer may name over the link's life.
  static constexpr size_t kMaxPeerWindows = 256;

 private:
  bool SendFrame(const HallMessage& m);
  void ReadLoop();
  void HandleHello(const HallMessage& m);

  int fd_;
  int wake_[2] = {-1, -1};
  Receiver receiver_;
  std::atomic<bool> open_{true};
  std::mutex sendLock_;
  std::mutex ackLock_;
  std::condition_variable ackCv_;
  std::map<uint32_t, bool> acks_;  // serial -> acknowledged
  std::atomic<uint32_t> serial_{1};
  mutable std::mutex peerLock_;
  std::map<uint32_t, std::string> peerWindows_;
  std::thread reader_;
};

// The hall's side: listens on its socket and accepts game connections.
class HallListener {
 public:
  using Accepted = std::function<void(std::unique_ptr<HallConnection>)>;
  HallListener() = default;
  ~HallListener();
  bool Listen(uint32_t hallId, HallConnection::Receiver receiver, Accepted accepted);
  void Close();
  const std::string& Path() const { return path_; }

 private:
  void AcceptLoop();
  int fd_ = -1;
  int wake_[2] = {-1, -1};
  std::string path_;
  HallConnection::Receiver receiver_;
  Accepted accepted_;
  std::thread acceptor_;
};

// Serialises a frame (header + payload) and parses one; Parse refuses a
// frame whose sizes do not match.
std::vector<uint8_t> EncodeHallFrame(const HallMessage& m);
bool DecodeHallFrame(const uint8_t* data, size_t length, HallMessage& out);

}  // namespace plat
