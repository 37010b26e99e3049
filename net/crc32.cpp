#include "net/crc32.h"

#include <zlib.h>

// zlib carries the same CRC (with its own fast tables); this class keeps the
// transport's interface over it.
Crc32Table::Crc32Table() = default;

uint32_t Crc32Table::Update(uint32_t crc, const void* data, size_t length) const {
  if (length == 0) return crc;
  return static_cast<uint32_t>(crc32_z(crc, static_cast<const Bytef*>(data), length));
}

uint32_t Crc32Table::Crc32Compute(const void* data, size_t length) const {
  if (!data || length == 0) return 0;
  return Update(0, data, length);
}

uint32_t Crc32Table::Entry(int index) const {
  return static_cast<uint32_t>(get_crc_table()[index & 0xFF]);
}

const Crc32Table& Crc32() {
  static const Crc32Table table;
  return table;
}
