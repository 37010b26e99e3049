/*
 * Writes text into an n-byte field, stopping at its first zero byte; the last byte stays zero.
 */
#include "platform/byte_reader.h"

#include "platform/text.h"

namespace plat {

void ByteWriter::FixedText(std::string_view text, size_t n) {
  if (n == 0) return;
  size_t len = GbkCutLength(text, n - 1);
  size_t nul = text.find('\0');
  if (nul != std::string_view::npos && nul < len) len = nul;
  Bytes(text.data(), len);
  Zeros(n - len);
}

}  // namespace plat
