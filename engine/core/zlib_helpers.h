#pragma once
// zlib's one-call compression and decompression, with failures reported.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// The zlib stream of the bytes (compress's format); nullopt when zlib fails.
// Empty input gives the stream of nothing.
std::optional<std::vector<uint8_t>> ZCompress(const void* source, size_t sourceLength);

// Inflates a zlib stream whose output is expected to be length bytes (from
// a file header: at most kMaxUncompressed). The result holds the bytes
// produced, which may be fewer; nullopt when the stream is damaged, holds
// more than length bytes, or length is out of bounds.
std::optional<std::vector<uint8_t>> ZUncompress(size_t length, const void* source, size_t sourceLength);

constexpr size_t kMaxUncompressed = 256u << 20;
