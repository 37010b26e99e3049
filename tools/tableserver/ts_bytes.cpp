/*
 * Appends, reads and patches little-endian words in byte strings and converts bytes to hex and
 * back; the word reads and patches index without a bounds check.
 */
#include "tools/tableserver/ts_bytes.h"

#include <zlib.h>

namespace tsv {

void PutWord(Bytes& out, uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

uint32_t WordAt(std::string_view b, size_t offset) {
  uint32_t v = 0;
  // The cast to uint8_t keeps a byte of 0x80 or more from being sign-extended over the bytes
  // gathered so far.
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(b[offset + i]);
  return v;
}

void SetWordAt(Bytes& b, size_t offset, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[offset + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

uint32_t Crc(std::string_view b) {
  uLong c = crc32(0L, Z_NULL, 0);
  return static_cast<uint32_t>(crc32(c, reinterpret_cast<const Bytef*>(b.data()), static_cast<uInt>(b.size())));
}

std::string ToHex(std::string_view b) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  for (char c : b) {
    s += digits[static_cast<uint8_t>(c) >> 4];
    s += digits[static_cast<uint8_t>(c) & 15];
  }
  return s;
}

Bytes FromHex(std::string_view hex) {
  // Expects hex digits only. Setting bit 0x20 folds upper case to lower, so 'A' and 'a' both give
  // 10.
  auto nibble = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
  Bytes out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<char>(nibble(hex[i]) << 4 | nibble(hex[i + 1])));
  return out;
}

}  // namespace tsv
