#pragma once
// Byte strings of the table server: std::string holds the bytes; words are
// little-endian 32-bit.
#include <cstdint>
#include <string>
#include <string_view>

namespace tsv {

using Bytes = std::string;

void PutWord(Bytes& out, uint32_t v);
// The word at offset; the caller checks the size.
uint32_t WordAt(std::string_view b, size_t offset);
void SetWordAt(Bytes& b, size_t offset, uint32_t v);

// zlib's CRC-32.
uint32_t Crc(std::string_view b);

std::string ToHex(std::string_view b);
Bytes FromHex(std::string_view hex);

}  // namespace tsv
