#include "net/crc32.h"

namespace {

uint32_t Reflect(uint32_t v, int bits) {
  uint32_t r = 0;
  for (int i = 0; i < bits; ++i)
    if (v & (1u << i)) r |= 1u << (bits - 1 - i);
  return r;
}

}  // namespace

Crc32Table::Crc32Table() {
  constexpr uint32_t kPolynomial = 0x04C11DB7;
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t v = Reflect(i, 8) << 24;
    for (int k = 0; k < 8; ++k) v = (v & 0x80000000u) ? (v << 1) ^ kPolynomial : v << 1;
    table_[0][i] = Reflect(v, 32);
  }
  // table_[k][i]: the CRC step of byte i followed by k zero bytes, so eight
  // input bytes fold in with eight look-ups ("slicing by eight").
  for (int k = 1; k < 8; ++k)
    for (int i = 0; i < 256; ++i)
      table_[k][i] = (table_[k - 1][i] >> 8) ^ table_[0][table_[k - 1][i] & 0xFF];
}

uint32_t Crc32Table::Update(uint32_t crc, const void* data, size_t length) const {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  uint32_t v = ~crc;
  while (length >= 8) {
    uint32_t lo = (static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                   static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24) ^ v;
    v = table_[7][lo & 0xFF] ^ table_[6][(lo >> 8) & 0xFF] ^ table_[5][(lo >> 16) & 0xFF] ^
        table_[4][lo >> 24] ^ table_[3][p[4]] ^ table_[2][p[5]] ^ table_[1][p[6]] ^
        table_[0][p[7]];
    p += 8;
    length -= 8;
  }
  while (length--) v = (v >> 8) ^ table_[0][(v ^ *p++) & 0xFF];
  return ~v;
}

uint32_t Crc32Table::Crc32Compute(const void* data, size_t length) const {
  if (!data || length == 0) return 0;
  return Update(0, data, length);
}

const Crc32Table& Crc32() {
  static const Crc32Table table;
  return table;
}
