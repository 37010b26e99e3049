/*
 * Turns encoded messages into frames, and a received byte stream back into messages and replies.
 * On the way out, BuildMessageFrames walks the parts list and AppendFrame lays out each frame. On
 * the way in, Feed cuts receive_ into frames, VerifyFrame tests each one, and DispatchFrame either
 * joins message parts in assembly_ or passes a reply part to DispatchReply. Replies are matched to
 * expectedReply_, which the sending thread sets, so the reply fields are guarded by replyLock_;
 * the stream and assembly buffers have no lock and belong to the thread that feeds.
 */
#include "net/wire_format.h"

#include <cstdio>
#include <cstring>

#include "net/crc32.h"
#include "net/transport_log.h"

namespace {


int32_t GetI32(const uint8_t* p) { return static_cast<int32_t>(GetLe32(p)); }

// Offsets of the CRC flag and CRC within a frame (after the length word).
constexpr size_t kCrcFlagAt = 4 + 8;
constexpr size_t kCrcAt = 4 + 12;
const uint8_t kZeros[8] = {};

// CRC-32 of a frame as its sender computed it: flag and CRC taken as zero.
uint32_t FrameCrc(const uint8_t* frame, size_t total) {
  // Covers bytes 0 to 11, eight zeros in place of flag and CRC, then byte 20 onward, so the
  // received frame need not be copied or changed.
  const Crc32Table& t = Crc32();
  uint32_t crc = t.Update(0, frame, kCrcFlagAt);
  crc = t.Update(crc, kZeros, 8);
  return t.Update(crc, frame + kCrcAt + 4, total - kCrcAt - 4);
}

std::string Format(const char* format, long a, long b = 0) {
  char text[160];
  snprintf(text, sizeof(text), format, a, b);
  return text;
}

}  // namespace

std::vector<uint8_t> BuildRawBlock(const void* bytes, size_t length) {
  std::vector<uint8_t> out(4 + length);
  PutLe32(out.data(), static_cast<uint32_t>(length));
  if (length) std::memcpy(out.data() + 4, bytes, length);
  return out;
}

std::vector<uint8_t> GreetingBytes() { return BuildRawBlock(kGreetingText, kGreetingLength); }

void WriteFrameHeader(const FrameHeader& h, uint8_t* out) {
  const int32_t words[13] = {h.kind,       h.sequence,  h.crcFlag,    static_cast<int32_t>(h.crc),
                             h.reserved16, h.reserved20, h.messageId, h.partIndex,
                             h.lastPart,   h.reserved36, h.replyWanted, h.reserved44,
                             h.reserved48};
  for (int i = 0; i < 13; ++i) PutLe32(out + 4 * i, static_cast<uint32_t>(words[i]));
}

FrameHeader ReadFrameHeader(const uint8_t* in) {
  FrameHeader h;
  h.kind = GetI32(in + 0);
  h.sequence = GetI32(in + 4);
  h.crcFlag = GetI32(in + 8);
  h.crc = GetLe32(in + 12);
  h.reserved16 = GetI32(in + 16);
  h.reserved20 = GetI32(in + 20);
  h.messageId = GetI32(in + 24);
  h.partIndex = GetI32(in + 28);
  h.lastPart = GetI32(in + 32);
  h.reserved36 = GetI32(in + 36);
  h.replyWanted = GetI32(in + 40);
  h.reserved44 = GetI32(in + 44);
  h.reserved48 = GetI32(in + 48);
  return h;
}

void AppendFrame(std::vector<uint8_t>& out, FrameHeader header, const uint8_t* part,
                 size_t partLength, bool crc) {
  // The resize may move the storage, so part must not point into out. A 10-byte part gives a
  // length word of 66 and a frame of 70 bytes.
  size_t start = out.size();
  out.resize(start + 4 + kFrameOverhead + partLength);
  uint8_t* f = out.data() + start;
  header.crcFlag = 0;
  header.crc = 0;
  PutLe32(f, static_cast<uint32_t>(partLength + kFrameOverhead));
  WriteFrameHeader(header, f + 4);
  PutLe32(f + 4 + kFrameHeaderSize, static_cast<uint32_t>(partLength));
  if (partLength) std::memcpy(f + 4 + kFrameOverhead, part, partLength);
  if (crc) {
    // The CRC is computed while flag and CRC are both zero, the state FrameCrc rebuilds on
    // receipt. Setting the flag first would change the sum, and the receiver would refuse the
    // frame.
    PutLe32(f + kCrcAt, Crc32Of(f, 4 + kFrameOverhead + partLength));
    PutLe32(f + kCrcFlagAt, 1);
  }
}

bool BuildMessageFrames(const PacketBuffer& parts, int32_t messageId, bool replyWanted, bool crc,
                        size_t maxPart, std::atomic<int32_t>& sequenceCounter,
                        std::vector<std::vector<uint8_t>>& frames) {
  frames.clear();
  FrameHeader h;
  h.kind = kFrameMessage;
  h.messageId = messageId;
  h.replyWanted = replyWanted ? 1 : 0;
  const uint8_t* p = parts.Data();
  size_t left = parts.Size();
  // An entry needs a length word and at least one byte, so four bytes or fewer end the walk. The
  // bound also keeps left - 4 from wrapping below zero.
  while (left > 4) {
    uint32_t n = GetLe32(p);
    if (n == 0 || n > maxPart || n > left - 4) {
      frames.clear();
      return false;
    }
    // The counter is atomic, so senders that share it draw different numbers. Numbers drawn before
    // a malformed entry are not given back.
    h.sequence = ++sequenceCounter;
    h.partIndex += 1;
    // Uses the same bound that ends the loop. Parts of 3 and 2 bytes make a list of 13: after the
    // first, 13 - 4 - 3 = 6 bytes remain, so it is not the last; after the second, none remain.
    h.lastPart = left - 4 - n <= 4 ? 1 : 0;
    frames.emplace_back();
    AppendFrame(frames.back(), h, p + 4, n, crc);
    p += 4 + n;
    left -= 4 + n;
  }
  return !frames.empty();
}

// Relies on the order of ReceiveFault: the read failures come first and kReplyTooLarge is the last
// of them, so a new fault must be placed on the right side of it.
bool IsReadFailure(ReceiveFault fault) { return fault <= ReceiveFault::kReplyTooLarge; }

const char* ReceiveFaultName(ReceiveFault fault) {
  switch (fault) {
    case ReceiveFault::kBadLength: return "bad frame length";
    case ReceiveFault::kBadPartLength: return "bad part length";
    case ReceiveFault::kBadCrc: return "CRC mismatch";
    case ReceiveFault::kBadHeader: return "bad frame header";
    case ReceiveFault::kUnexpectedReply: return "reply while none is awaited";
    case ReceiveFault::kReplyAhead: return "reply to a later message";
    case ReceiveFault::kReplyGap: return "reply part missing";
    case ReceiveFault::kReplyTooLarge: return "reply too large";
    case ReceiveFault::kStrayPart: return "stray message part";
    case ReceiveFault::kBrokenMessage: return "message part out of order";
    case ReceiveFault::kMessageTooLarge: return "message too large";
    case ReceiveFault::kLateReply: return "late reply";
    case ReceiveFault::kRepeatedReplyPart: return "repeated reply part";
  }
  return "?";
}

void FrameReceiverSink::OnFault(ReceiveFault fault, const std::string& detail) {
  LogPrintf("MessageSocket receive: %s%s%s", ReceiveFaultName(fault), detail.empty() ? "" : ", ",
            detail.c_str());
}

FrameReceiver::FrameReceiver(FrameReceiverSink& sink, size_t maxPart)
    : sink_(sink), maxPart_(maxPart < kMaxPartLimit ? maxPart : kMaxPartLimit) {
  // With a maxPart_ of 0, Feed would refuse every frame, as no length is both at least 57 and at
  // most 56.
  if (maxPart_ == 0) maxPart_ = 1;
}

void FrameReceiver::SetIdentity(int32_t socket, int32_t instanceId) {
  socket_ = socket;
  instanceId_ = instanceId;
}

void FrameReceiver::Reset() {
  receive_.Clear();
  // The message in assembly is cleared without a lock, as is receive_, so Reset must not run while
  // another thread is in Feed.
  ResetAssembly();
  std::lock_guard<std::mutex> g(replyLock_);
  reply_.Clear();
  expectedReply_ = 0;
  replyPart_ = 0;
}

void FrameReceiver::ResetAssembly() {
  assemblingId_ = 0;
  assembledPart_ = 0;
  assembly_.Clear();
}

void FrameReceiver::SetExpectedReply(int32_t messageId) {
  std::lock_guard<std::mutex> g(replyLock_);
  reply_.Clear();
  expectedReply_ = messageId;
  replyPart_ = 0;
}

bool FrameReceiver::ClearExpectedReply(int32_t messageId) {
  std::lock_guard<std::mutex> g(replyLock_);
  // Also false when the reply was completed first, because DispatchReply has then set the
  // expectation back to 0.
  if (expectedReply_ != messageId) return false;
  reply_.Clear();
  expectedReply_ = 0;
  replyPart_ = 0;
  return true;
}

int32_t FrameReceiver::ExpectedReply() const {
  std::lock_guard<std::mutex> g(replyLock_);
  return expectedReply_;
}

void FrameReceiver::Note(ReceiveFault fault, const std::string& detail) { sink_.OnFault(fault, detail); }

bool FrameReceiver::Fail(ReceiveFault fault, const std::string& detail) {
  Note(fault, detail);
  return false;
}

bool FrameReceiver::Feed(const void* bytes, size_t length) {
  if (length) receive_.Append(bytes, length);
  while (receive_.Size() >= 4) {
    // The length is checked as soon as it is read: a bad one means the
    // stream has lost its framing, so nothing buffered can be trusted.
    uint32_t frameLength = receive_.U32At(0);
    // With maxPart_ at 4000 the accepted lengths are 57 to 4056. The upper limit also keeps a
    // false length from making the receiver wait for bytes that may never come.
    if (frameLength < kFrameOverhead + 1 || frameLength > maxPart_ + kFrameOverhead) {
      receive_.Clear();
      return Fail(ReceiveFault::kBadLength,
                  Format("len = %ld", static_cast<int32_t>(frameLength)));
    }
    size_t total = size_t{frameLength} + 4;
    if (receive_.Size() < total) break;
    const uint8_t* frame = receive_.At(0);
    // The frame pointer leads into receive_, so the bytes are consumed after the sink calls, not
    // before. A failing frame is consumed too, or the next call would meet it again.
    bool ok = VerifyFrame(frame, frameLength) && DispatchFrame(frame, frameLength);
    receive_.Consume(total);
    if (!ok) return false;
  }
  return true;
}

bool FrameReceiver::VerifyFrame(const uint8_t* frame, uint32_t length) {
  size_t total = size_t{length} + 4;
  if (GetI32(frame + kCrcFlagAt) != 0) {
    uint32_t stored = GetLe32(frame + kCrcAt);
    uint32_t computed = FrameCrc(frame, total);
    if (stored != computed)
      return Fail(ReceiveFault::kBadCrc, Format("stored %08lx, computed %08lx", stored, computed));
  }
  uint32_t partLength = GetLe32(frame + 4 + kFrameHeaderSize);
  if (partLength != length - kFrameOverhead)
    return Fail(ReceiveFault::kBadPartLength, Format("part %ld, frame %ld", partLength, length));
  return true;
}

void FrameReceiver::AppendPart(PacketBuffer& buffer, const FrameHeader& h, const uint8_t* part,
                               uint32_t partLength) {
  // Part 1 starts the buffer afresh with the prefix, which takes replyWanted from that first
  // frame; later parts add just their length and bytes.
  if (h.partIndex == 1) {
    buffer.Clear();
    uint8_t prefix[sizeof(ReceivePrefix)] = {};
    PutLe32(prefix + 0, static_cast<uint32_t>(socket_));
    PutLe32(prefix + 4, static_cast<uint32_t>(h.messageId));
    PutLe32(prefix + 8, static_cast<uint32_t>(h.replyWanted));
    PutLe32(prefix + 12, static_cast<uint32_t>(instanceId_));
    buffer.Append(prefix, sizeof(prefix));
  }
  buffer.AppendU32(partLength);
  buffer.Append(part, partLength);
}

bool FrameReceiver::DispatchFrame(const uint8_t* frame, uint32_t length) {
  FrameHeader h = ReadFrameHeader(frame + 4);
  if ((h.kind != kFrameMessage && h.kind != kFrameReply) || h.messageId <= 0 || h.partIndex <= 0)
    return Fail(ReceiveFault::kBadHeader,
                Format("kind %ld, id %ld", h.kind, h.messageId) + Format(", part %ld", h.partIndex));
  const uint8_t* part = frame + 4 + kFrameOverhead;
  uint32_t partLength = length - kFrameOverhead;
  if (h.kind == kFrameReply) return DispatchReply(h, part, partLength);

  if (assemblingId_ == 0) {
    if (h.partIndex != 1) {
      Note(ReceiveFault::kStrayPart, Format("id %ld, part %ld", h.messageId, h.partIndex));
      return true;
    }
    assemblingId_ = h.messageId;
  } else if (h.messageId != assemblingId_ || int64_t{h.partIndex} != int64_t{assembledPart_} + 1) {
    // The arriving part is dropped together with the unfinished message, even when it is part 1 of
    // another one, whose later parts are then noted as strays.
    Note(ReceiveFault::kBrokenMessage, Format("id %ld, part %ld", h.messageId, h.partIndex) +
                                           Format(" after id %ld, part %ld", assemblingId_,
                                                  assembledPart_));
    ResetAssembly();
    return true;
  }
  // Tested before appending, so assembly_ stays within 8 MiB. The prefix is counted for each part
  // although it is stored once, which makes the limit slightly stricter.
  if (assembly_.Size() + partLength + 4 + sizeof(ReceivePrefix) > kMaxAssembledBytes) {
    Note(ReceiveFault::kMessageTooLarge, Format("id %ld, part %ld", h.messageId, h.partIndex));
    ResetAssembly();
    return true;
  }
  assembledPart_ = h.partIndex;
  AppendPart(assembly_, h, part, partLength);
  if (h.lastPart) {
    sink_.OnMessage(assembly_);
    ResetAssembly();
  }
  return true;
}

// Sorts a reply part by message id, then by part number. The lock is released before each sink
// call, because a sink that sets or clears the expectation takes the same mutex, and a std::mutex
// must not be locked twice by one thread.
bool FrameReceiver::DispatchReply(const FrameHeader& h, const uint8_t* part, uint32_t partLength) {
  std::unique_lock<std::mutex> g(replyLock_);
  int32_t expected = expectedReply_;
  auto clear = [&] {
    expectedReply_ = 0;
    replyPart_ = 0;
    reply_.Clear();
  };
  if (expected == 0) {
    g.unlock();
    return Fail(ReceiveFault::kUnexpectedReply, Format("id %ld, part %ld", h.messageId, h.partIndex));
  }
  // While message 7 is awaited, a reply to 6 is late and ignored, but a reply to 8 ends the wait
  // and fails.
  if (h.messageId < expected) {
    g.unlock();
    Note(ReceiveFault::kLateReply, Format("id %ld, awaited %ld", h.messageId, expected));
    return true;
  }
  if (h.messageId > expected) {
    clear();
    g.unlock();
    return Fail(ReceiveFault::kReplyAhead, Format("id %ld, awaited %ld", h.messageId, expected));
  }
  // Held in 64 bits so that adding 1 to the largest part number cannot overflow. After part 2,
  // next is 3: another part 2 is a repeat and is ignored, while part 4 is a gap and fails.
  int64_t next = int64_t{replyPart_} + 1;
  if (h.partIndex < next) {
    g.unlock();
    Note(ReceiveFault::kRepeatedReplyPart, Format("id %ld, part %ld", h.messageId, h.partIndex));
    return true;
  }
  if (h.partIndex > next) {
    clear();
    g.unlock();
    return Fail(ReceiveFault::kReplyGap,
                Format("id %ld, part %ld", h.messageId, h.partIndex) + Format(" after %ld", next - 1));
  }
  if (reply_.Size() + partLength + 4 + sizeof(ReceivePrefix) > kMaxAssembledBytes) {
    clear();
    g.unlock();
    return Fail(ReceiveFault::kReplyTooLarge, Format("id %ld, part %ld", h.messageId, h.partIndex));
  }
  replyPart_ = h.partIndex;
  AppendPart(reply_, h, part, partLength);
  if (!h.lastPart) return true;
  // The expectation ends with the reply, in the same locked step, so a
  // sender that sets a new expectation meanwhile cannot lose it.
  delivered_.Swap(reply_);
  expectedReply_ = 0;
  replyPart_ = 0;
  // After the swap reply_ holds what was delivered before; left there, it would count towards the
  // size limit of the next reply.
  reply_.Clear();
  g.unlock();
  sink_.OnReply(h.messageId, delivered_);
  return true;
}
