#pragma once
// The key of every resource: three 32-bit hashes of its key text (the name
// followed by its category extension, ".imge" for images, ".sound" for
// sounds). Shared by the resource registry, the image cache and the sound
// table, and held inside every image reference.
#include <cstdint>
#include <string_view>

struct ResourceKey {
  uint32_t rs = 0;   // HashRS of the key text
  uint32_t js = 0;   // HashJS of the key text
  uint32_t x31 = 0;  // Hash31 of the key text

  friend bool operator==(const ResourceKey& a, const ResourceKey& b) {
    return a.rs == b.rs && a.js == b.js && a.x31 == b.x31;
  }
  friend bool operator!=(const ResourceKey& a, const ResourceKey& b) { return !(a == b); }
  // rs first, then js, then x31, all unsigned.
  friend bool operator<(const ResourceKey& a, const ResourceKey& b) {
    if (a.rs != b.rs) return a.rs < b.rs;
    if (a.js != b.js) return a.js < b.js;
    return a.x31 < b.x31;
  }
};
static_assert(sizeof(ResourceKey) == 12);

// The hashes work on the bytes as they stand (GBK, no case folding).
inline uint32_t HashRS(std::string_view text) {
  uint32_t h = 0, a = 63689;
  for (char ch : text) {
    h = h * a + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(ch)));
    a *= 378551u;
  }
  return h & 0x7FFFFFFFu;
}

inline uint32_t HashJS(std::string_view text) {
  uint32_t h = 1315423911u;
  for (char ch : text)
    h ^= (h << 5) + (h >> 2) + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(ch)));
  return h & 0x7FFFFFFFu;
}

inline uint32_t Hash31(std::string_view text) {
  uint32_t h = 0;
  for (char ch : text) h = h * 31u + static_cast<unsigned char>(ch);
  return h;
}

inline ResourceKey MakeResourceKey(std::string_view keyText) {
  return {HashRS(keyText), HashJS(keyText), Hash31(keyText)};
}

// -1, 0 or 1 in the key order.
inline int CompareResourceKey(const ResourceKey& a, const ResourceKey& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}
