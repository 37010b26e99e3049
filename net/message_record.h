#pragma once
// The two records every user of the message transport sees: the message as
// the application handles it, and the prefix that travels beside each
// delivered message. Both keep their wire layout (little-endian 32-bit words).
#include <cstddef>
#include <cstdint>
#include <vector>

#pragma pack(push, 1)
// The 24-byte application header of a message: word 0, the id (request id,
// reply code or notification code), four more words. The sender writes zeros
// in every word but the id; a receiver keeps what arrived.
struct AppHeader {
  int32_t word0 = 0;
  int32_t id = 0;
  int32_t words[4] = {0, 0, 0, 0};
};
static_assert(sizeof(AppHeader) == 24, "application header is 24 bytes on the wire");

// Written in front of every assembled message and reply; deliveries carry it.
struct ReceivePrefix {
  int32_t socket = 0;
  int32_t messageId = 0;
  int32_t replyWanted = 0;
  int32_t instanceId = 0;
  int32_t reserved[2] = {0, 0};
};
static_assert(sizeof(ReceivePrefix) == 24, "receive prefix is 24 bytes");
#pragma pack(pop)

// Message ids 1 and 2 are connection events, not messages.
constexpr int32_t kConnectionClosed = 1;
constexpr int32_t kConnectionError = 2;

// A message as the application sees it: header, then the body (its length is
// the body length word on the wire). Owns its body.
struct MessageRecord {
  AppHeader header;
  std::vector<uint8_t> body;

  int32_t Id() const { return header.id; }
  int32_t BodyLength() const { return static_cast<int32_t>(body.size()); }
};

// dst becomes a copy of src with its own body; returns the body length.
inline int32_t CopyMessageRecord(MessageRecord& dst, const MessageRecord& src) {
  dst = src;
  return dst.BodyLength();
}

// Frees the body (a missing record is ignored).
inline void FreeMessageBody(MessageRecord* record) {
  if (!record) return;
  record->body.clear();
  record->body.shrink_to_fit();
}
