#pragma once
// The table server's side of the game channel's framing: it reads the
// client's greeting and frames (kind 1 messages, possibly in several parts)
// and writes frames of either kind (replies carry the id they answer).
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tools/tableserver/ts_bytes.h"

namespace tsv {

constexpr char kHello[] = "Hello! Game Channel.";
constexpr int32_t kKindMessage = 1;
constexpr int32_t kKindReply = 2;
constexpr size_t kMaxPart = 4000;
// The most bytes the messages in assembly on one connection may hold, as the
// client bounds what it assembles: a message past it breaks the stream.
constexpr size_t kMaxMessageBytes = 8u << 20;

// [uint32 21]["Hello! Game Channel." and its zero byte]
Bytes GreetingBlock();

struct FrameFields {
  int32_t kind = kKindReply;
  int32_t messageId = 0;
  int32_t sequence = 0;
  int32_t part = 1;
  bool last = true;
  bool replyWanted = false;
};

// One frame: [L][52-byte header][P][part], CRC-32 over it all (CRC flag and
// field zero while computing) when crc is set.
Bytes Frame(const FrameFields& f, std::string_view part, bool crc);

// An encoded message cut into frames of at most maxPart bytes; sequence is
// the last sequence number used and moves on with every frame.
std::vector<Bytes> MessageFrames(std::string_view encoded, int32_t kind, int32_t messageId,
                                 bool replyWanted, bool crc, int32_t& sequence,
                                 size_t maxPart = kMaxPart);

// A message of the client, its parts joined.
struct ClientMessage {
  int32_t messageId = 0;
  bool replyWanted = false;
  int parts = 0;
  Bytes encoded;
  Bytes raw;  // the frames exactly as they arrived
};

// Reads what the client sends: the greeting first, then frames.
class ClientStream {
 public:
  // Adds bytes; complete messages are appended to out. False, with the
  // reason in Error(), once the stream is broken; it stays broken.
  bool Feed(std::string_view bytes, std::vector<ClientMessage>& out);
  bool GreetingSeen() const { return greeted_; }
  const std::string& Error() const { return error_; }
  size_t Pending() const { return buffer_.size(); }
  // Things the client got wrong without breaking the stream: sequence
  // numbers that do not count up from 1, message ids that do not.
  const std::vector<std::string>& Notes() const { return notes_; }

 private:
  bool Broken(std::string why);
  bool TakeFrame(std::string_view frame, std::vector<ClientMessage>& out);

  Bytes buffer_;
  bool greeted_ = false;
  std::string error_;
  std::map<int32_t, ClientMessage> open_;  // messages with parts still to come
  size_t openBytes_ = 0;                   // their encoded bytes
  int32_t lastSequence_ = 0;
  int32_t lastMessageId_ = 0;
  std::vector<std::string> notes_;
};

}  // namespace tsv
