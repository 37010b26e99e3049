#pragma once
// The packet key table: configuration shared with the server, four rows of
// 128 bytes read from a file whose path is a setting. Only the first 16 bytes
// of a row are used (the AES-128 key). The bytes are never logged or shown.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

constexpr size_t kKeyRowSize = 128;
constexpr size_t kKeyRowCount = 4;
constexpr size_t kKeyTableSize = kKeyRowSize * kKeyRowCount;  // the file is exactly this
constexpr int kDefaultKeyRow = 0;      // a socket given no key
constexpr int kGameChannelKeyRow = 2;  // the game channel
constexpr int kKeyBits = 128;

class PacketKeyTable {
 public:
  PacketKeyTable() = default;
  ~PacketKeyTable();
  PacketKeyTable(const PacketKeyTable&) = delete;
  PacketKeyTable& operator=(const PacketKeyTable&) = delete;

  // Reads the file at a native path. Refused, with a reason in *error that
  // names the path but no key bytes, when the file is missing, not a regular
  // file, not exactly kKeyTableSize bytes, or readable by group or others.
  // On failure the table is left empty.
  bool Load(const std::string& nativePath, std::string* error);
  bool Loaded() const { return loaded_; }
  // A row (kKeyRowSize bytes), or null when nothing is loaded or the row is
  // out of range.
  const uint8_t* Row(int row) const;

 private:
  void Wipe();
  std::array<uint8_t, kKeyTableSize> bytes_{};
  bool loaded_ = false;
};
