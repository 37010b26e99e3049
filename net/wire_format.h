#pragma once
// The bytes of the game channel: the greeting, length-prefixed frames with a
// 52-byte header and an optional CRC-32, and the receiver that cuts a byte
// stream into frames, checks them, reassembles messages and matches replies.
// The receiver is a plain state machine fed bytes; the socket layer owns the
// socket, the threads and the waiting.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "net/message_record.h"
#include "net/packet_buffer.h"

// The greeting the client sends once, right after connecting.
constexpr char kGreetingText[] = "Hello! Game Channel.";
constexpr size_t kGreetingLength = sizeof(kGreetingText);  // with its zero byte
// [uint32 length][bytes]: how raw blocks (the greeting) travel.
std::vector<uint8_t> BuildRawBlock(const void* bytes, size_t length);
std::vector<uint8_t> GreetingBytes();

constexpr int32_t kFrameMessage = 1;
constexpr int32_t kFrameReply = 2;
constexpr size_t kFrameHeaderSize = 52;
// Bytes of a frame after its length word besides the part: L = P + 56.
constexpr size_t kFrameOverhead = kFrameHeaderSize + 4;
// The largest part any socket may use (splitting and joining rely on it).
constexpr size_t kMaxPartLimit = 4000;
// Assembled messages and replies larger than this are dropped: twice the
// largest message a decoder accepts, which covers every stage's overhead.
constexpr size_t kMaxAssembledBytes = 8u << 20;

#pragma pack(push, 1)
struct FrameHeader {
  int32_t kind = 0;
  int32_t sequence = 0;
  int32_t crcFlag = 0;
  uint32_t crc = 0;
  int32_t reserved16 = 0;
  int32_t reserved20 = 0;
  int32_t messageId = 0;
  int32_t partIndex = 0;
  int32_t lastPart = 0;
  int32_t reserved36 = 0;
  int32_t replyWanted = 0;
  int32_t reserved44 = 0;
  int32_t reserved48 = 0;
};
static_assert(sizeof(FrameHeader) == kFrameHeaderSize, "frame header is 52 bytes");
#pragma pack(pop)

// Field by field, little-endian.
void WriteFrameHeader(const FrameHeader& header, uint8_t* out);
FrameHeader ReadFrameHeader(const uint8_t* in);

// Appends [L = P + 56][header][P][part]; with crc, the CRC-32 over all of it
// (flag and CRC zero while computing) goes into the header and the flag is 1.
void AppendFrame(std::vector<uint8_t>& out, FrameHeader header, const uint8_t* part,
                 size_t partLength, bool crc);

// The frames of one encoded message: each entry of the parts list
// ([uint32 length][bytes] repeated) becomes one kind-1 frame with the next
// part index and the next value of the sequence counter. False (no frames)
// when the list is malformed or a part is empty or larger than maxPart.
bool BuildMessageFrames(const PacketBuffer& parts, int32_t messageId, bool replyWanted, bool crc,
                        size_t maxPart, std::atomic<int32_t>& sequenceCounter,
                        std::vector<std::vector<uint8_t>>& frames);

// What the receiver met. Read failures stop the processing of the bytes
// and must end in the connection's error event; the others were ignored.
enum class ReceiveFault {
  // Read failures.
  kBadLength,        // L outside 57 ... maxPart + 56: all buffered bytes dropped
  kBadPartLength,    // P is not L - 56
  kBadCrc,
  kBadHeader,        // kind not 1 or 2, message id or part index not above 0
  kUnexpectedReply,  // a reply while none is awaited
  kReplyAhead,       // a reply to a later message than the awaited one
  kReplyGap,         // a reply part missing
  kReplyTooLarge,
  // Ignored: the stream goes on.
  kStrayPart,        // a message part while nothing is assembled
  kBrokenMessage,    // a part that does not continue the message in assembly
  kMessageTooLarge,
  kLateReply,        // a reply to a message given up earlier
  kRepeatedReplyPart,
};
bool IsReadFailure(ReceiveFault fault);
const char* ReceiveFaultName(ReceiveFault fault);

class FrameReceiverSink {
 public:
  virtual ~FrameReceiverSink() = default;
  // A complete incoming message: ReceivePrefix, then [P][part] per part (the
  // input of DecodeMessage). The buffer is reused after the call.
  virtual void OnMessage(const PacketBuffer& assembled) = 0;
  // The complete reply to messageId, which was still awaited; the expectation
  // is already cleared. Same layout as OnMessage.
  virtual void OnReply(int32_t messageId, const PacketBuffer& assembled) = 0;
  // Every fault; the default writes it to the transport log.
  virtual void OnFault(ReceiveFault fault, const std::string& detail);
};

class FrameReceiver {
 public:
  // maxPart is at most kMaxPartLimit (larger values are cut to it).
  FrameReceiver(FrameReceiverSink& sink, size_t maxPart);

  // The socket handle and instance id written into each prefix.
  void SetIdentity(int32_t socket, int32_t instanceId);
  // Forgets buffered bytes, the message in assembly and the awaited reply.
  void Reset();

  // Adds received bytes and processes every complete frame. False on a read
  // failure: processing stops after the failing frame, and bytes after it
  // stay buffered for the next call (each call takes up at least the failing
  // frame, so Feed(nullptr, 0) until it returns true drains them). Sink calls
  // happen inside; the sink must not feed this receiver from them.
  bool Feed(const void* bytes, size_t length);

  // The awaited reply, shared with the sending thread (locked). Setting an
  // expectation clears any reply parts taken so far.
  void SetExpectedReply(int32_t messageId);
  // Clears the expectation only while it is still messageId (a sender that
  // gives up must not wipe a newer request's expectation). True when cleared.
  bool ClearExpectedReply(int32_t messageId);
  int32_t ExpectedReply() const;

  size_t Buffered() const { return receive_.Size(); }
  size_t MaxPart() const { return maxPart_; }

 private:
  bool Fail(ReceiveFault fault, const std::string& detail);
  void Note(ReceiveFault fault, const std::string& detail);
  // Length and CRC test of the L + 4 bytes at frame.
  bool VerifyFrame(const uint8_t* frame, uint32_t length);
  bool DispatchFrame(const uint8_t* frame, uint32_t length);
  bool DispatchReply(const FrameHeader& h, const uint8_t* part, uint32_t partLength);
  void AppendPart(PacketBuffer& buffer, const FrameHeader& h, const uint8_t* part,
                  uint32_t partLength);
  void ResetAssembly();

  FrameReceiverSink& sink_;
  size_t maxPart_;
  int32_t socket_ = 0;
  int32_t instanceId_ = 0;
  PacketBuffer receive_;
  PacketBuffer assembly_;
  int32_t assemblingId_ = 0;
  int32_t assembledPart_ = 0;

  mutable std::mutex replyLock_;
  PacketBuffer reply_;
  int32_t expectedReply_ = 0;
  int32_t replyPart_ = 0;
  PacketBuffer delivered_;  // a finished reply, handed to the sink outside the lock
};
