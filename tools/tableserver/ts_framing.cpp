/*
 * Cuts encoded messages into frames for sending and puts the client's frames together again. A
 * frame is a 60-byte header and one part; its first word counts everything after itself, hence
 * part size + 56. Feed buffers whatever arrives, checks the greeting once, and hands each complete
 * frame to TakeFrame, which collects parts by message id and passes a message on with its last
 * part. The first error is final: later calls to Feed return false.
 */
#include "tools/tableserver/ts_framing.h"

#include <algorithm>

namespace tsv {

Bytes GreetingBlock() {
  Bytes b;
  PutWord(b, sizeof(kHello));
  b.append(kHello, sizeof(kHello));  // with the zero byte
  return b;
}

Bytes Frame(const FrameFields& f, std::string_view part, bool crc) {
  Bytes b;
  PutWord(b, static_cast<uint32_t>(part.size() + 56));
  const int32_t head[13] = {f.kind, f.sequence, 0, 0, 0, 0, f.messageId, f.part,
                            f.last ? 1 : 0, 0, f.replyWanted ? 1 : 0, 0, 0};
  for (int32_t w : head) PutWord(b, static_cast<uint32_t>(w));
  PutWord(b, static_cast<uint32_t>(part.size()));
  b.append(part);
  if (crc) {
    // The sum is taken while the flag at 12 and the sum at 16 are both still zero, so the flag has
    // to be set afterwards.
    SetWordAt(b, 16, Crc(b));
    SetWordAt(b, 12, 1);
  }
  return b;
}

std::vector<Bytes> MessageFrames(std::string_view encoded, int32_t kind, int32_t messageId,
                                 bool replyWanted, bool crc, int32_t& sequence, size_t maxPart) {
  std::vector<Bytes> frames;
  FrameFields f;
  f.kind = kind;
  f.messageId = messageId;
  f.replyWanted = replyWanted;
  // Rounds up: 2500 bytes with a maxPart of 1000 give parts of 1000, 1000 and 500. An empty
  // message gives no frames, and maxPart must not be 0.
  size_t count = (encoded.size() + maxPart - 1) / maxPart;
  for (size_t i = 0; i < count; ++i) {
    f.sequence = ++sequence;
    f.part = static_cast<int32_t>(i + 1);
    f.last = i + 1 == count;
    frames.push_back(Frame(f, encoded.substr(i * maxPart, maxPart), crc));
  }
  return frames;
}

// The reason must not be empty, because Feed takes an empty error_ to mean a healthy stream.
// Clearing the buffer also ends the frame view TakeFrame was given, so callers must return at
// once.
bool ClientStream::Broken(std::string why) {
  error_ = std::move(why);
  buffer_.clear();
  return false;
}

bool ClientStream::Feed(std::string_view bytes, std::vector<ClientMessage>& out) {
  if (!error_.empty()) return false;
  buffer_.append(bytes);
  if (!greeted_) {
    Bytes want = GreetingBlock();
    // Compares only what has arrived, so a wrong first byte is refused without waiting for the
    // rest.
    size_t n = std::min(buffer_.size(), want.size());
    if (buffer_.compare(0, n, want, 0, n) != 0) return Broken("the stream does not begin with the greeting");
    if (buffer_.size() < want.size()) return true;
    buffer_.erase(0, want.size());
    greeted_ = true;
  }
  size_t at = 0;
  while (buffer_.size() - at >= 4) {
    uint32_t length = WordAt(buffer_, at);
    if (length < 57 || length > kMaxPart + 56)
      return Broken("frame length " + std::to_string(static_cast<int32_t>(length)) + " out of range");
    // An incomplete frame stays in the buffer for the next call. The length was checked first, so
    // a bad one cannot make the buffer wait for a huge frame.
    if (buffer_.size() - at < length + 4) break;
    if (!TakeFrame(std::string_view(buffer_).substr(at, length + 4), out)) return false;
    at += length + 4;
  }
  buffer_.erase(0, at);
  return true;
}

bool ClientStream::TakeFrame(std::string_view frame, std::vector<ClientMessage>& out) {
  uint32_t length = WordAt(frame, 0);
  if (WordAt(frame, 56) != length - 56) return Broken("part length does not match the frame length");
  if (WordAt(frame, 12) != 0) {
    Bytes copy(frame);
    SetWordAt(copy, 12, 0);
    SetWordAt(copy, 16, 0);
    if (Crc(copy) != WordAt(frame, 16)) return Broken("CRC mismatch");
  }
  int32_t kind = static_cast<int32_t>(WordAt(frame, 4));
  int32_t id = static_cast<int32_t>(WordAt(frame, 28));
  int32_t part = static_cast<int32_t>(WordAt(frame, 32));
  bool last = WordAt(frame, 36) != 0;
  if (kind != kKindMessage) return Broken("the client sent a frame of kind " + std::to_string(kind));
  if (id <= 0 || part <= 0) return Broken("bad message id or part index");
  int32_t sequence = static_cast<int32_t>(WordAt(frame, 8));
  // A gap in the numbering is only noted. Taking over the new number keeps one gap from being
  // reported again for every later frame.
  if (sequence != lastSequence_ + 1)
    notes_.push_back("sequence " + std::to_string(sequence) + " after " + std::to_string(lastSequence_));
  lastSequence_ = sequence;
  if (part == 1) {
    if (id != lastMessageId_ + 1)
      notes_.push_back("message id " + std::to_string(id) + " after " + std::to_string(lastMessageId_));
    lastMessageId_ = id;
  }
  // Each id has its own entry, so parts of different messages may interleave, but within a message
  // they must come as 1, 2, 3.
  ClientMessage& m = open_[id];
  if (part != m.parts + 1) {
    openBytes_ -= m.encoded.size();
    open_.erase(id);
    return Broken("part " + std::to_string(part) + " of message " + std::to_string(id) + " out of order");
  }
  // openBytes_ sums all unfinished messages, so the limit holds for them together and not for each
  // one.
  if (openBytes_ + (frame.size() - 60) > kMaxMessageBytes) {
    openBytes_ -= m.encoded.size();
    open_.erase(id);
    return Broken("message " + std::to_string(id) + " grows past " + std::to_string(kMaxMessageBytes) +
                  " bytes at part " + std::to_string(part));
  }
  openBytes_ += frame.size() - 60;
  if (part == 1) {
    m.messageId = id;
    m.replyWanted = WordAt(frame, 44) != 0;
  }
  m.parts = part;
  m.encoded.append(frame.substr(60));
  m.raw.append(frame);
  if (last) {
    // Must come before the move, after which the size of m.encoded can no longer be relied on.
    openBytes_ -= m.encoded.size();
    out.push_back(std::move(m));
    open_.erase(id);
  }
  return true;
}

}  // namespace tsv
