#pragma once
// The standard CRC-32 (IEEE 802.3, zlib: reflected polynomial 0x04C11DB7,
// initial value and final XOR all ones) that guards every wire frame.
#include <cstddef>
#include <cstdint>

class Crc32Table {
 public:
  Crc32Table();
  // CRC-32 of the bytes; 0 for no data or length 0.
  uint32_t Crc32Compute(const void* data, size_t length) const;
  // Continues a CRC over more bytes (crc = the result over the bytes before).
  uint32_t Update(uint32_t crc, const void* data, size_t length) const;
  // The byte table's entry for index & 0xFF.
  uint32_t Entry(int index) const;
};

// The process-wide table.
const Crc32Table& Crc32();
// CRC-32 of the bytes through the process-wide table.
inline uint32_t Crc32Of(const void* data, size_t length) { return Crc32().Crc32Compute(data, length); }
