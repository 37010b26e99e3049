#pragma once
// The client's TCP message transport: one object per connection. It connects
// (or adopts a socket another component connected), sends the greeting, and
// from then on sends messages as checksummed frames and receives them on a
// socket thread of its own. A sender may wait for the reply to its message;
// every other incoming message and every connection event (closed, error) is
// posted to the owner, a window or a thread, as WM_SOCKET_DELIVER with a heap
// ReceivePrefix and a heap MessageRecord that the receiver frees, or handed
// to a delivery queue (delivery_queue.h) when the socket has one.
//
// The socket thread waits in poll on the socket and a wake-up descriptor; it
// never blocks on the network. Senders run on their own threads and block on
// a condition while they wait for a reply.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "net/delivery_queue.h"
#include "net/message_codec.h"
#include "net/request_channel.h"
#include "net/wire_format.h"
#include "platform/message_queue.h"
#include "platform/socket.h"

// One peer of a socket (a client socket has exactly one): its receiver, the
// reply its sender waits for, its counters.
struct PeerState;

class MessageSocket : public RequestChannel {
 public:
  // key: the cipher key bytes (not owned; at least 16 bytes when the cipher
  // stage is on). maxPart is cut to kMaxPartLimit.
  MessageSocket(const uint8_t* key, int keyBits, uint32_t cipherFlags, uint32_t compressFlags,
                bool crcAlways, size_t maxPart);
  // Closes the connection first.
  ~MessageSocket() override;
  MessageSocket(const MessageSocket&) = delete;
  MessageSocket& operator=(const MessageSocket&) = delete;

  // Connects to host:port within connectSeconds, sends the greeting (hello,
  // as a raw block) and starts the socket thread. Deliveries go to the owner
  // window when one is given, else to the owner thread. False (and closed)
  // on any failure.
  virtual bool Open(const std::string& host, int port, int connectSeconds, uint32_t ownerWindow,
                    plat::ThreadId ownerThread, const void* hello, size_t helloLength);
  // The same on a socket that is already connected (a proxy's); the socket
  // is taken over, also on failure.
  virtual bool Attach(plat::Socket socket, uint32_t ownerWindow, plat::ThreadId ownerThread,
                      const void* hello, size_t helloLength, const std::string& host, int port);
  // Deliveries go to the queue instead of the owner (null: to the owner
  // again). Set while the socket is closed: the socket thread reads it.
  void SetDeliveryQueue(std::shared_ptr<DeliveryQueue> queue) { deliveries_ = std::move(queue); }
  // Stops the socket thread, wakes every waiting sender, waits for them and
  // the thread to finish, then closes the socket and frees the peers. Any
  // state; any thread but the socket thread.
  virtual void Close();

  // Sends the request; with options.wait, waits up to waitMs for its reply.
  // Flags 0 mean the socket's own stages; crc asks for a CRC on every frame
  // (the socket's CRC-always setting forces it anyway). True when the
  // message went out and, when waited for, its own reply is in reply.
  // timedOut: the reply did not come in time, or Close ended the wait. A
  // connection dropped during the wait (a stream that can no longer be
  // framed) ends it at once with timedOut false and IsConnected false.
  virtual bool SendAndWait(const RequestOptions& options, const MessageRecord& request,
                           MessageRecord& reply, bool& timedOut, uint32_t waitMs,
                           uint32_t cipherFlags, uint32_t compressFlags, bool crc);
  bool SendAndWait(const RequestOptions& options, const MessageRecord& request, MessageRecord& reply,
                   bool& timedOut, uint32_t timeoutMs) override;

  int GetSocket() const { return socket_.load(); }
  int32_t GetInstanceId() const { return instanceId_.load(); }
  void SetInstanceId(int32_t id) { instanceId_.store(id); }
  bool IsConnected() const override;
  // Stores the four codec settings for the messages that follow.
  virtual bool SetCodec(const uint8_t* key, int keyBits, uint32_t cipherFlags, uint32_t compressFlags);

  uint64_t BytesRead() const { return bytesRead_.load(); }
  uint32_t ReadCount() const { return readCount_.load(); }
  int BusySenders() const { return busySenders_.load(); }
  size_t MaxPart() const { return maxPart_; }
  bool CrcAlways() const { return crcAlways_; }

  static constexpr size_t kReadChunkSize = 4096;
  static constexpr int kWritableWaitMs = 1000;

 protected:
  // The connection's end: the peer closed it, or a socket error. Each is
  // posted once per connection. (A frame the receiver refuses posts an
  // error event of its own, once per read, and the connection goes on;
  // a stream that can no longer be framed ends the connection.)
  virtual void NotifyError();
  virtual void NotifyClosed();
  // A complete incoming message, or a complete reply (socket thread).
  virtual void DeliverMessage(PeerState& peer, const PacketBuffer& assembled);
  virtual void DeliverReply(PeerState& peer, int32_t messageId, const PacketBuffer& assembled);

 private:
  friend struct PeerState;
  bool Start(plat::Socket socket, uint32_t ownerWindow, plat::ThreadId ownerThread, const void* hello,
             size_t helloLength, const std::string& host, int port);
  std::shared_ptr<PeerState> AddPeer(const std::string& host, int port);
  std::shared_ptr<PeerState> FindPeer(const std::string& host, int port) const;
  std::shared_ptr<PeerState> FirstPeer() const;
  void MarkPeersClosing();
  void DeleteAllPeers();

  void ThreadMain();
  // Reads everything available and feeds the receiver; false once the
  // socket is finished (peer closed or socket error), events already posted.
  bool OnReadable();
  // Sends the whole buffer, waiting for room when the socket is full; false
  // when not everything went out.
  bool SendBuffer(const uint8_t* bytes, size_t length);
  // The stream cannot go on (the receiver met a length word no frame can
  // have, or the server ran past the delivery queue's bound): logs why,
  // shuts the socket down, posts the error event and wakes every waiting
  // sender.
  void CloseBrokenStream(PeerState& peer, const char* why);
  bool PostDelivery(std::unique_ptr<ReceivePrefix> prefix, std::unique_ptr<MessageRecord> record);
  void PostEvent(int32_t eventId);
  // Hands the deliveries decoded so far from the current read to the queue
  // in one push; a queue run past its bound ends the stream.
  void PushDecoded(PeerState& peer);
  bool Decode(const PacketBuffer& assembled, ReceivePrefix* prefix, MessageRecord* record);

  // Codec settings (guarded by codecLock_).
  mutable std::mutex codecLock_;
  const uint8_t* key_;
  int keyBits_;
  uint32_t cipherFlags_;
  uint32_t compressFlags_;
  uint32_t codecGeneration_ = 0;
  const bool crcAlways_;
  const size_t maxPart_;

  std::atomic<int> socket_{-1};
  plat::Socket owned_;
  std::atomic<int32_t> instanceId_{0};
  uint32_t ownerWindow_ = 0;
  plat::ThreadId ownerThread_ = 0;
  std::shared_ptr<DeliveryQueue> deliveries_;
  // Socket thread: the deliveries decoded from the current read, in order,
  // not yet pushed.
  std::vector<Delivery*> decoded_;

  std::thread thread_;
  std::atomic<bool> stopping_{false};
  plat::WakeupFd threadWake_;  // wakes the socket thread
  plat::WakeupFd senderWake_;  // wakes senders waiting for room to send
  std::atomic<uint64_t> bytesRead_{0};
  std::atomic<uint32_t> readCount_{0};
  std::atomic<bool> closedPosted_{false};
  std::atomic<bool> errorPosted_{false};
  std::atomic<bool> lostConnection_{false};  // the stream was dropped as unframeable

  mutable std::mutex peerLock_;
  std::unordered_map<std::string, std::shared_ptr<PeerState>> peers_;

  // Busy senders: Close waits until none is left.
  std::atomic<int> busySenders_{0};
  std::mutex busyLock_;
  std::condition_variable busyDone_;

  // One message's frames at a time; the send codec with them.
  std::mutex sendLock_;
  std::unique_ptr<MessageCodec> sendCodec_;
  uint32_t sendGeneration_ = 0;
  uint32_t sendCipher_ = 0;
  uint32_t sendCompress_ = 0;
  // Socket thread only.
  std::unique_ptr<MessageCodec> receiveCodec_;
  uint32_t receiveGeneration_ = 0;
};

// "host:port", the key of the peer map.
std::string PeerKey(const std::string& host, int port);
