#pragma once
// Golden bodies for the layout tests: a body of n zero bytes with
// little-endian words and texts put at the given offsets.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

inline std::vector<uint8_t> Golden(size_t n, std::initializer_list<std::pair<size_t, int32_t>> words,
                                   std::initializer_list<std::pair<size_t, std::string>> texts = {}) {
  std::vector<uint8_t> b(n, 0);
  for (const auto& [at, v] : words)
    for (size_t i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
  for (const auto& [at, t] : texts)
    for (size_t i = 0; i < t.size(); ++i) b[at + i] = static_cast<uint8_t>(t[i]);
  return b;
}
