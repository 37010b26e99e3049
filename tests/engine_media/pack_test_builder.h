#pragma once
// Hand-built ".cvr" packs for the reader and registry tests: the header, the
// records, then the entries' bytes in record order. Fields are written
// byte by byte so that the tests do not lean on the code under test.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/resource_key.h"

namespace packtest {

struct Item {
  std::string keyText;    // e.g. "a.imge"
  std::string extension;  // e.g. ".png"
  std::string bytes;
};

inline void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(x >> (8 * i));
}

inline size_t RecordAt(size_t i) { return 176 + 32 * i; }

// Header counts default to the number of items.
inline std::vector<uint8_t> Build(const std::vector<Item>& items, uint8_t filler = 0) {
  std::vector<uint8_t> v(176 + 32 * items.size(), filler);
  Put32(v, 100, static_cast<uint32_t>(items.size()));
  Put32(v, 104, static_cast<uint32_t>(items.size()));
  for (size_t i = 0; i < items.size(); ++i) {
    ResourceKey k = MakeResourceKey(items[i].keyText);
    size_t r = RecordAt(i);
    Put32(v, r, k.rs);
    Put32(v, r + 4, k.js);
    Put32(v, r + 8, k.x31);
    Put32(v, r + 12, static_cast<uint32_t>(v.size()));
    Put32(v, r + 16, static_cast<uint32_t>(items[i].bytes.size()));
    Put32(v, r + 20, HashRS(items[i].extension));
    v.insert(v.end(), items[i].bytes.begin(), items[i].bytes.end());
  }
  return v;
}

}  // namespace packtest
