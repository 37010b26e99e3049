#pragma once
// Helpers shared by the transport tests.
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "net/packet_buffer.h"
#include "platform/files.h"
#include "net/wire_format.h"

namespace nettest {

inline std::vector<uint8_t> Hex(std::string_view hex) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return out;
}

inline std::vector<uint8_t> Bytes(const PacketBuffer& b) {
  return std::vector<uint8_t>(b.Data(), b.Data() + b.Size());
}

// The AES key of the tests' key row: FIPS-197's example key 00 01 ... 0f.
inline std::vector<uint8_t> TestKeyRow() {
  std::vector<uint8_t> row(128);
  for (int i = 0; i < 128; ++i) row[i] = static_cast<uint8_t>(i < 16 ? i : 0xA5 ^ i);
  return row;
}

// A four-row key table of TestKeyRow: with distinct rows, row r is XORed
// with r * 0x11 (row 0 stays the test row).
inline std::vector<uint8_t> TestKeyTable(bool distinct) {
  std::vector<uint8_t> table;
  for (int row = 0; row < 4; ++row) {
    std::vector<uint8_t> r = TestKeyRow();
    if (distinct)
      for (auto& b : r) b = static_cast<uint8_t>(b ^ (row * 0x11));
    table.insert(table.end(), r.begin(), r.end());
  }
  return table;
}

// Writes the bytes as a file only its owner may read (as key files must be).
inline void WritePrivateFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  plat::WriteFileBytes(path, bytes.data(), bytes.size());
  chmod(path.c_str(), 0600);
}

// The part payloads of an assembled message or reply, joined as text, after
// "<message id>:".
inline std::string Describe(const PacketBuffer& assembled) {
  const uint8_t* p = assembled.Data();
  size_t n = assembled.Size();
  if (n < 24) return "short";
  std::string out = std::to_string(assembled.U32At(4)) + ":";
  size_t at = 24;
  while (at + 4 <= n) {
    uint32_t len = assembled.U32At(at);
    out.append(reinterpret_cast<const char*>(p + at + 4), len);
    at += 4 + len;
  }
  return out;
}

// Records what a receiver delivers and meets, as short texts.
struct Recorder : FrameReceiverSink {
  std::vector<std::string> events;
  bool keepIgnored = true;
  void OnMessage(const PacketBuffer& a) override { events.push_back("M" + Describe(a)); }
  void OnReply(int32_t id, const PacketBuffer& a) override {
    events.push_back("R" + Describe(a) + (static_cast<int32_t>(a.U32At(4)) == id ? "" : "!id"));
  }
  void OnFault(ReceiveFault fault, const std::string&) override {
    if (IsReadFailure(fault) || keepIgnored) events.push_back(std::string("F:") + ReceiveFaultName(fault));
  }
  std::string Joined() const {
    std::string s;
    for (const auto& e : events) s += (s.empty() ? "" : " | ") + e;
    return s;
  }
};

struct FrameSpec {
  int32_t kind = kFrameMessage;
  int32_t id = 1;
  int32_t part = 1;
  int32_t last = 1;
  std::string payload = "x";
  bool crc = true;
  int32_t sequence = 1;
};

inline std::vector<uint8_t> MakeFrame(const FrameSpec& s) {
  FrameHeader h;
  h.kind = s.kind;
  h.messageId = s.id;
  h.partIndex = s.part;
  h.lastPart = s.last;
  h.sequence = s.sequence;
  std::vector<uint8_t> out;
  AppendFrame(out, h, reinterpret_cast<const uint8_t*>(s.payload.data()), s.payload.size(), s.crc);
  return out;
}

}  // namespace nettest
