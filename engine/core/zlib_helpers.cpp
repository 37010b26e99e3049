/*
 * Packs and unpacks whole buffers with one zlib call each; the original length is not stored, so
 * ZUncompress needs an upper bound from its caller.
 */
#include "engine/core/zlib_helpers.h"

#include <zlib.h>

#include <limits>

std::optional<std::vector<uint8_t>> ZCompress(const void* source, size_t sourceLength) {
  // Where uLong is 32 bits, the casts below would cut a longer size.
  if (sourceLength > std::numeric_limits<uLong>::max() || (!source && sourceLength)) return std::nullopt;
  static const Bytef kNothing = 0;
  // Empty input may be null and still yields a valid stream.
  const Bytef* in = source ? static_cast<const Bytef*>(source) : &kNothing;
  // compressBound is enough for any input, so one call does it.
  uLongf length = compressBound(static_cast<uLong>(sourceLength));
  std::vector<uint8_t> out(length);
  if (compress(out.data(), &length, in, static_cast<uLong>(sourceLength)) != Z_OK) return std::nullopt;
  out.resize(length);
  return out;
}

std::optional<std::vector<uint8_t>> ZUncompress(size_t length, const void* source, size_t sourceLength) {
  if (length > kMaxUncompressed || !source || sourceLength == 0 ||
      sourceLength > std::numeric_limits<uLong>::max())
    return std::nullopt;
  std::vector<uint8_t> out(length);
  uLongf produced = static_cast<uLongf>(length);
  static Bytef sink = 0;  // zlib wants a buffer even for no output
  int rc = uncompress(length ? out.data() : &sink, &produced, static_cast<const Bytef*>(source),
                      static_cast<uLong>(sourceLength));
  // With length 100, a 60-byte result is trimmed to 60 below, while one of 101 bytes fails here.
  if (rc != Z_OK) return std::nullopt;
  out.resize(produced);
  return out;
}
