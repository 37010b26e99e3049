#pragma once
// The packet key file the server shares with the client: exactly 512 bytes
// (four rows of 128), readable by its owner only.
#include <string>

#include "tools/tableserver/ts_bytes.h"

namespace tsv {

constexpr size_t kKeyFileSize = 512;
constexpr size_t kKeyRowBytes = 128;
constexpr int kGameKeyRow = 2;

// The whole table, or false with the reason.
bool ReadKeyFile(const std::string& path, Bytes* table, std::string* why);
// The AES key of a row (its first 16 bytes).
inline std::string RowKey(const Bytes& table, int row) { return table.substr(row * kKeyRowBytes, 16); }

}  // namespace tsv
