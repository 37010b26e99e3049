#include "net/message_socket.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <sys/socket.h>
#include <vector>

#include "net/comm_thread.h"
#include "net/sys_helpers.h"
#include "net/transport_log.h"
#include "platform/post_tally.h"
#include "platform/window_registry.h"

namespace {
// Process-wide: every start takes the next value; the first is 1.
std::atomic<int32_t> g_instanceCounter{0};
}  // namespace

std::string PeerKey(const std::string& host, int port) { return host + ":" + std::to_string(port); }

struct PeerState : FrameReceiverSink {
  PeerState(MessageSocket& s, size_t maxPart) : socket(s), receiver(*this, maxPart) {}

  void OnMessage(const PacketBuffer& assembled) override { socket.DeliverMessage(*this, assembled); }
  void OnReply(int32_t messageId, const PacketBuffer& assembled) override {
    socket.DeliverReply(*this, messageId, assembled);
  }
  // Faults go to the log through the connection's throttle: a peer that
  // sends nothing but broken frames leaves a few counted lines.
  void OnFault(ReceiveFault fault, const std::string& detail) override {
    if (fault == ReceiveFault::kBadLength) lostFraming = true;
    std::string kind = std::string("MessageSocket receive: ") + ReceiveFaultName(fault);
    logThrottle.Write(static_cast<int>(fault) + 1, kind, detail.empty() ? kind : kind + ", " + detail);
  }

  MessageSocket& socket;
  // Receive buffer, assembly and the awaited reply id (socket thread and the
  // sender share the last through the receiver's own lock).
  FrameReceiver receiver;
  std::atomic<int> closing{0};

  // The last complete reply and the message id it answers.
  std::mutex replyLock;
  std::condition_variable replyReady;
  bool hasReply = false;
  int32_t replyId = 0;
  MessageRecord reply;

  std::atomic<int32_t> messageCounter{0};
  std::atomic<int32_t> sequenceCounter{0};

  // Socket thread only: the receive faults' log, whether the stream lost
  // its framing (a length word that cannot be a frame's) and whether it ran
  // past what the main window could take.
  LogThrottle logThrottle;
  bool lostFraming = false;
  bool flooded = false;
  // The deliveries posted to the owner that still wait in a queue (the
  // owner's, or the window's the communication thread passes them on to):
  // the delivery queue's bound holds for them too.
  std::shared_ptr<plat::PostTally> posted = std::make_shared<plat::PostTally>();
};

MessageSocket::MessageSocket(const uint8_t* key, int keyBits, uint32_t cipherFlags, uint32_t compressFlags,
                             bool crcAlways, size_t maxPart)
    : key_(key),
      keyBits_(keyBits),
      cipherFlags_(cipherFlags),
      compressFlags_(compressFlags),
      crcAlways_(crcAlways),
      maxPart_(maxPart == 0 ? 1 : (maxPart < kMaxPartLimit ? maxPart : kMaxPartLimit)) {}

MessageSocket::~MessageSocket() { Close(); }

bool MessageSocket::SetCodec(const uint8_t* key, int keyBits, uint32_t cipherFlags, uint32_t compressFlags) {
  std::lock_guard<std::mutex> g(codecLock_);
  key_ = key;
  keyBits_ = keyBits;
  cipherFlags_ = cipherFlags;
  compressFlags_ = compressFlags;
  ++codecGeneration_;
  return true;
}

bool MessageSocket::IsConnected() const {
  return !lostConnection_.load() && IsSocketConnected(socket_.load());
}

std::shared_ptr<PeerState> MessageSocket::AddPeer(const std::string& host, int port) {
  auto peer = std::make_shared<PeerState>(*this, maxPart_);
  std::lock_guard<std::mutex> g(peerLock_);
  peers_[PeerKey(host, port)] = peer;  // replaces an earlier peer of the key
  return peer;
}

std::shared_ptr<PeerState> MessageSocket::FindPeer(const std::string& host, int port) const {
  std::lock_guard<std::mutex> g(peerLock_);
  auto it = peers_.find(PeerKey(host, port));
  return it == peers_.end() ? nullptr : it->second;
}

std::shared_ptr<PeerState> MessageSocket::FirstPeer() const {
  std::lock_guard<std::mutex> g(peerLock_);
  return peers_.empty() ? nullptr : peers_.begin()->second;
}

void MessageSocket::MarkPeersClosing() {
  std::lock_guard<std::mutex> g(peerLock_);
  for (auto& [key, peer] : peers_) {
    peer->closing.fetch_add(1);
    // Taking the lock orders the wake-up after a waiter's check.
    std::lock_guard<std::mutex> r(peer->replyLock);
    peer->replyReady.notify_all();
  }
}

void MessageSocket::DeleteAllPeers() {
  std::lock_guard<std::mutex> g(peerLock_);
  peers_.clear();
}

bool MessageSocket::Open(const std::string& host, int port, int connectSeconds, uint32_t ownerWindow,
                         plat::ThreadId ownerThread, const void* hello, size_t helloLength) {
  Close();
  if (port <= 0 || port > 65535) {
    LogPrintf("MessageSocket: bad port %d", port);
    return false;
  }
  std::string error;
  plat::Socket s = plat::ConnectTcp(host, static_cast<uint16_t>(port), connectSeconds * 1000, &error);
  if (!s.Valid()) {
    LogPrintf("MessageSocket: cannot connect to %s:%d: %s", host.c_str(), port, error.c_str());
    return false;
  }
  return Start(std::move(s), ownerWindow, ownerThread, hello, helloLength, host, port);
}

bool MessageSocket::Attach(plat::Socket socket, uint32_t ownerWindow, plat::ThreadId ownerThread,
                           const void* hello, size_t helloLength, const std::string& host, int port) {
  Close();
  if (!socket.Valid()) return false;
  return Start(std::move(socket), ownerWindow, ownerThread, hello, helloLength, host, port);
}

bool MessageSocket::Start(plat::Socket socket, uint32_t ownerWindow, plat::ThreadId ownerThread,
                          const void* hello, size_t helloLength, const std::string& host, int port) {
  ownerWindow_ = ownerWindow;
  ownerThread_ = ownerWindow ? 0 : ownerThread;
  stopping_.store(false);
  closedPosted_.store(false);
  errorPosted_.store(false);
  lostConnection_.store(false);
  threadWake_.Drain();
  senderWake_.Drain();
  int err = 0;
  if (!socket.SetBlocking(false, &err)) {
    LogPrintf("MessageSocket: cannot make the socket non-blocking: %s", plat::ErrorText(err).c_str());
    return false;
  }
  socket.SetNoDelay(true);
  owned_ = std::move(socket);
  socket_.store(owned_.Handle());
  instanceId_.store(g_instanceCounter.fetch_add(1) + 1);

  std::shared_ptr<PeerState> peer = AddPeer(host, port);
  peer->receiver.SetIdentity(owned_.Handle(), instanceId_.load());
  {
    std::lock_guard<std::mutex> g(codecLock_);
    sendCodec_ = std::make_unique<MessageCodec>(key_, keyBits_, cipherFlags_, compressFlags_);
    receiveCodec_ = std::make_unique<MessageCodec>(key_, keyBits_, cipherFlags_, compressFlags_);
    sendGeneration_ = receiveGeneration_ = codecGeneration_;
    sendCipher_ = cipherFlags_;
    sendCompress_ = compressFlags_;
  }

  // The greeting goes out before the socket thread exists.
  if (hello || helloLength) {
    std::vector<uint8_t> block = BuildRawBlock(hello, helloLength);
    if (!SendBuffer(block.data(), block.size())) {
      LogPrintf("MessageSocket: the greeting could not be sent");
      Close();
      return false;
    }
  }

  auto ready = std::make_shared<plat::Event>(true, false);
  try {
    thread_ = std::thread([this, ready] {
      ready->Set();
      ThreadMain();
    });
  } catch (const std::exception& e) {
    LogPrintf("MessageSocket: cannot start the socket thread: %s", e.what());
    Close();
    return false;
  }
  if (!ready->Wait(5000)) {
    LogPrintf("MessageSocket: the socket thread did not start");
    Close();
    return false;
  }
  return true;
}

void MessageSocket::Close() {
  stopping_.store(true);
  threadWake_.Wake();
  senderWake_.Wake();
  MarkPeersClosing();
  if (thread_.joinable()) {
    if (thread_.get_id() == std::this_thread::get_id()) {
      // Only a delivery hook could get here; the thread ends on its own.
      LogPrintf("MessageSocket: Close called on the socket thread");
      thread_.detach();
    } else {
      thread_.join();
    }
  }
  // Every sender has been woken; wait until the last has left before the
  // socket and the peers go away.
  {
    std::unique_lock<std::mutex> g(busyLock_);
    while (busySenders_.load() > 0) {
      senderWake_.Wake();
      busyDone_.wait_for(g, std::chrono::milliseconds(100));
    }
  }
  socket_.store(-1);
  owned_.Close();
  instanceId_.store(0);
  bytesRead_.store(0);
  readCount_.store(0);
  DeleteAllPeers();
  {
    std::lock_guard<std::mutex> g(sendLock_);
    sendCodec_.reset();
  }
  receiveCodec_.reset();
}

bool MessageSocket::SendBuffer(const uint8_t* bytes, size_t length) {
  size_t sent = 0;
  while (sent < length) {
    if (stopping_.load()) return false;
    int err = 0;
    ssize_t n = owned_.Send(bytes + sent, length - sent, &err);
    if (n >= 0) {
      sent += static_cast<size_t>(n);
      continue;
    }
    if (err == EINTR) continue;
    if (err != EAGAIN && err != EWOULDBLOCK) {
      LogPrintf("MessageSocket: send failed: %s", plat::ErrorText(err).c_str());
      return false;
    }
    plat::WaitResult w = plat::WaitSocket(owned_.Handle(), plat::kWaitWritable, kWritableWaitMs, &senderWake_);
    if (stopping_.load()) {
      senderWake_.Wake();  // for any other waiter
      return false;
    }
    if (w.failed || w.timedOut) {
      LogPrintf("MessageSocket: no room to send within %d ms", kWritableWaitMs);
      return false;
    }
  }
  return true;
}

bool MessageSocket::SendAndWait(const RequestOptions& options, const MessageRecord& request, MessageRecord& reply,
                                bool& timedOut, uint32_t timeoutMs) {
  return SendAndWait(options, request, reply, timedOut, timeoutMs, 0, 0, true);
}

bool MessageSocket::SendAndWait(const RequestOptions& options, const MessageRecord& request, MessageRecord& reply,
                                bool& timedOut, uint32_t waitMs, uint32_t cipherFlags, uint32_t compressFlags,
                                bool crc) {
  struct Busy {
    MessageSocket& s;
    explicit Busy(MessageSocket& socket) : s(socket) { s.busySenders_.fetch_add(1); }
    ~Busy() {
      std::lock_guard<std::mutex> g(s.busyLock_);
      s.busySenders_.fetch_sub(1);
      s.busyDone_.notify_all();
    }
  } busy(*this);
  if (stopping_.load()) return false;
  std::shared_ptr<PeerState> peer = FirstPeer();
  if (!peer || peer->closing.load() > 0) return false;
  timedOut = false;
  const bool wait = options.wait == 1;
  int32_t messageId = 0;
  {
    std::lock_guard<std::mutex> g(sendLock_);
    if (!sendCodec_ || stopping_.load()) return false;
    {
      std::lock_guard<std::mutex> c(codecLock_);
      uint32_t cipher = cipherFlags ? cipherFlags : cipherFlags_;
      uint32_t compress = compressFlags ? compressFlags : compressFlags_;
      if (cipher != sendCipher_ || compress != sendCompress_ || sendGeneration_ != codecGeneration_) {
        sendCodec_->SetParams(key_, keyBits_, cipher, compress);
        sendCipher_ = cipher;
        sendCompress_ = compress;
        sendGeneration_ = codecGeneration_;
      }
    }
    PacketBuffer parts;
    // Room for the whole parts list at once: the buffer grows only to what
    // each append needs, so growing part by part would copy the message
    // once per part.
    size_t laidOut = kMessageHeadSize + request.body.size();
    parts.Reserve(laidOut + laidOut / 64 + 4096);
    if (!sendCodec_->EncodeMessage(request, parts, maxPart_)) {
      LogPrintf("MessageSocket: message %d could not be encoded", request.Id());
      return false;
    }
    if (socket_.load() <= 0 || !IsConnected()) return false;
    messageId = peer->messageCounter.fetch_add(1) + 1;
    std::vector<std::vector<uint8_t>> frames;
    if (wait) {
      {
        std::lock_guard<std::mutex> r(peer->replyLock);
        peer->hasReply = false;
        peer->reply = MessageRecord();
      }
      peer->receiver.SetExpectedReply(messageId);  // before the first frame leaves
    }
    bool ok = BuildMessageFrames(parts, messageId, wait, crc || crcAlways_, maxPart_, peer->sequenceCounter,
                                 frames);
    for (size_t i = 0; ok && i < frames.size(); ++i) ok = SendBuffer(frames[i].data(), frames[i].size());
    if (!ok) {
      if (wait) peer->receiver.ClearExpectedReply(messageId);
      return false;
    }
  }
  if (!wait) return true;

  std::unique_lock<std::mutex> r(peer->replyLock);
  auto ours = [&] { return peer->hasReply && peer->replyId == messageId; };
  auto over = [&] { return ours() || stopping_.load() || peer->closing.load() > 0; };
  // Wait in slices so that the waiting thread's pump keeps its window alive.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  const RequestWaitPump pump = CurrentRequestWaitPump();
  while (!over()) {
    auto now = std::chrono::steady_clock::now();
    if (now >= deadline) break;
    auto slice = deadline - now;
    if (pump && slice > std::chrono::milliseconds(kRequestPumpSliceMs)) slice = std::chrono::milliseconds(kRequestPumpSliceMs);
    peer->replyReady.wait_for(r, slice, over);
    if (pump && !over()) {
      r.unlock();
      pump();
      r.lock();
    }
  }
  if (!ours()) {
    // Give the expectation up first, so that the reply cannot complete
    // after the check below; a reply that did complete meanwhile is ours.
    r.unlock();
    peer->receiver.ClearExpectedReply(messageId);
    r.lock();
    if (!ours() || stopping_.load() || peer->closing.load() > 0) {
      peer->hasReply = false;
      peer->reply = MessageRecord();
      // A connection dropped under the wait is no time-out: the request
      // failed because the connection is gone (IsConnected says so).
      timedOut = !(lostConnection_.load() && !stopping_.load());
      return false;
    }
  }
  reply = std::move(peer->reply);
  peer->reply = MessageRecord();
  peer->hasReply = false;
  return true;
}

namespace {
std::atomic<RequestWaitPump> g_requestPump{nullptr};
}  // namespace

void SetRequestWaitPump(RequestWaitPump pump) { g_requestPump.store(pump); }
RequestWaitPump CurrentRequestWaitPump() { return g_requestPump.load(); }

bool MessageSocket::Decode(const PacketBuffer& assembled, ReceivePrefix* prefix, MessageRecord* record) {
  if (!receiveCodec_) return false;
  {
    std::lock_guard<std::mutex> c(codecLock_);
    if (receiveGeneration_ != codecGeneration_) {
      receiveCodec_->SetParams(key_, keyBits_, cipherFlags_, compressFlags_);
      receiveGeneration_ = codecGeneration_;
    }
  }
  if (receiveCodec_->DecodeMessage(assembled.Data(), assembled.Size(), maxPart_, prefix, record)) return true;
  LogPrintf("MessageSocket: a received message could not be decoded (%zu bytes)", assembled.Size());
  return false;
}

namespace {
// Posts a delivery to the socket's owner, a window or else a thread, counted
// in tally (when given) while it waits; on success the records belong to the
// receiver, on failure they are freed here.
bool PostToOwner(uint32_t window, plat::ThreadId thread, std::unique_ptr<ReceivePrefix> prefix,
                 std::unique_ptr<MessageRecord> record, const std::shared_ptr<plat::PostTally>& tally) {
  intptr_t w = reinterpret_cast<intptr_t>(prefix.get());
  intptr_t l = reinterpret_cast<intptr_t>(record.get());
  const size_t bytes = record->body.size();
  bool posted = false;
  if (window)
    posted = plat::PostMessage(window, WM_SOCKET_DELIVER, w, l, &DisposeDelivery, tally, bytes);
  else if (thread)
    posted = plat::PostThreadMessage(thread, WM_SOCKET_DELIVER, w, l, &DisposeDelivery, tally, bytes);
  else
    return true;  // nobody to tell
  if (!posted) return false;
  prefix.release();
  record.release();
  return true;
}
}  // namespace

void MessageSocket::DeliverMessage(PeerState& peer, const PacketBuffer& assembled) {
  if (peer.flooded) return;
  if (deliveries_) {
    Delivery* d = deliveries_->Take();
    if (!Decode(assembled, &d->prefix, &d->record)) {
      deliveries_->GiveBack(d);
      return;
    }
    // Pushed with the rest of its read.
    decoded_.push_back(d);
    return;
  }
  auto prefix = std::make_unique<ReceivePrefix>();
  auto record = std::make_unique<MessageRecord>();
  if (!Decode(assembled, prefix.get(), record.get())) return;
  const plat::PostTally& waiting = *peer.posted;
  if (waiting.waiting.load() >= DeliveryQueue::kMaxWaiting ||
      waiting.weight.load() + record->body.size() > DeliveryQueue::kMaxWaitingBytes) {
    peer.flooded = true;
    CloseBrokenStream(peer, "the server's messages run past what the owner's queue can take");
    return;
  }
  PostToOwner(ownerWindow_, ownerThread_, std::move(prefix), std::move(record), peer.posted);
}

void MessageSocket::PushDecoded(PeerState& peer) {
  if (decoded_.empty()) return;
  if (!deliveries_->Push(decoded_) && deliveries_->TakeOverflow()) {
    // A server that sends faster than the window handles, far beyond any
    // burst of the game, is treated as broken.
    peer.flooded = true;
    CloseBrokenStream(peer, "the server's messages run past what the main window can take");
  }
}

void MessageSocket::DeliverReply(PeerState& peer, int32_t messageId, const PacketBuffer& assembled) {
  // The notifications that came before the reply are on their way first.
  PushDecoded(peer);
  ReceivePrefix prefix;
  MessageRecord record;
  if (!Decode(assembled, &prefix, &record)) return;  // the sender runs into its time-out
  std::lock_guard<std::mutex> r(peer.replyLock);
  peer.reply = std::move(record);
  peer.replyId = messageId;
  peer.hasReply = true;
  peer.replyReady.notify_all();
}


bool MessageSocket::PostDelivery(std::unique_ptr<ReceivePrefix> prefix, std::unique_ptr<MessageRecord> record) {
  return PostToOwner(ownerWindow_, ownerThread_, std::move(prefix), std::move(record), nullptr);
}

void MessageSocket::PostEvent(int32_t eventId) {
  if (deliveries_) {
    Delivery* d = deliveries_->Take();
    d->prefix.socket = socket_.load();
    d->prefix.instanceId = instanceId_.load();
    d->record.header.id = eventId;
    deliveries_->Push(d);
    return;
  }
  auto prefix = std::make_unique<ReceivePrefix>();
  prefix->socket = socket_.load();
  prefix->instanceId = instanceId_.load();
  auto record = std::make_unique<MessageRecord>();
  record->header.id = eventId;
  PostDelivery(std::move(prefix), std::move(record));
}

void MessageSocket::NotifyError() {
  if (!errorPosted_.exchange(true)) PostEvent(kConnectionError);
}

void MessageSocket::NotifyClosed() {
  if (!closedPosted_.exchange(true)) PostEvent(kConnectionClosed);
}

bool MessageSocket::OnReadable() {
  readCount_.fetch_add(1);
  std::shared_ptr<PeerState> peer = FindPeer("", 0);
  if (!peer) peer = FirstPeer();
  uint8_t chunk[kReadChunkSize];
  bool readFailed = false;
  for (;;) {
    int err = 0;
    ssize_t n = owned_.Receive(chunk, sizeof(chunk), &err);
    if (n > 0) {
      bytesRead_.fetch_add(static_cast<uint64_t>(n));
      if (!peer) continue;
      const bool fed = peer->receiver.Feed(chunk, static_cast<size_t>(n));
      PushDecoded(*peer);
      if (peer->flooded) return false;
      if (!fed) {
        if (peer->lostFraming) {
          // Nothing after a bad length word can be cut into frames again:
          // the connection ends here, and a waiting request fails at once.
          CloseBrokenStream(*peer, "the stream from the server cannot be framed any more");
          return false;
        }
        // One error event per read notification, however many frames failed.
        if (!readFailed) PostEvent(kConnectionError);
        readFailed = true;
        // Frames after the failing one are still taken.
        for (;;) {
          const bool rest = peer->receiver.Feed(nullptr, 0);
          PushDecoded(*peer);
          if (peer->flooded) return false;
          if (rest) break;
          if (peer->lostFraming) {
            CloseBrokenStream(*peer, "the stream from the server cannot be framed any more");
            return false;
          }
        }
      }
      continue;
    }
    if (n == 0) {
      NotifyClosed();
      return false;
    }
    if (err == EINTR) continue;
    if (err == EAGAIN || err == EWOULDBLOCK) return true;
    LogPrintf("MessageSocket: receive failed: %s", plat::ErrorText(err).c_str());
    NotifyError();
    return false;
  }
}

void MessageSocket::CloseBrokenStream(PeerState& peer, const char* why) {
  peer.logThrottle.Flush();
  LogPrintf("MessageSocket: %s; the connection is closed", why);
  lostConnection_.store(true);
  // Both directions end: the socket reads as unconnected from now on.
  ::shutdown(owned_.Handle(), SHUT_RDWR);
  NotifyError();
  MarkPeersClosing();
}

void MessageSocket::ThreadMain() {
  bool watching = true;
  while (!stopping_.load()) {
    plat::WaitResult w =
        plat::WaitSocket(watching ? owned_.Handle() : -1, watching ? static_cast<unsigned>(plat::kWaitReadable) : 0u, -1, &threadWake_);
    if (stopping_.load()) break;
    if (w.failed) {
      LogPrintf("MessageSocket: poll failed: %s", plat::ErrorText(w.errorCode).c_str());
      NotifyError();
      watching = false;
      continue;
    }
    if (!watching || !(w.readable || w.hangup || w.error)) continue;
    if (!OnReadable()) {
      watching = false;
    } else if (w.error) {
      // An error with nothing to read.
      int pending = owned_.PendingError();
      LogPrintf("MessageSocket: socket error: %s", plat::ErrorText(pending).c_str());
      NotifyError();
      watching = false;
    } else if (w.hangup && !w.readable) {
      NotifyClosed();
      watching = false;
    }
  }
}
