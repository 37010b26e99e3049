/*
 * Pins the three words of MakeResourceKey for two texts, and the sign and order of
 * CompareResourceKey.
 */
#include "engine/core/resource_key.h"

#include <gtest/gtest.h>

TEST(ResourceKey, CheckValues) {
  struct Case {
    const char* text;
    uint32_t rs, js, x31;
  };
  // For "abc", x31 is (97 * 31 + 98) * 31 + 99 = 96354.
  const Case cases[] = {
      {"abc", 822160044u, 446371745u, 96354u},
      {"", 0u, 1315423911u, 0u},
  };
  for (const Case& c : cases) {
    ResourceKey k = MakeResourceKey(c.text);
    EXPECT_EQ(k.rs, c.rs) << c.text;
    EXPECT_EQ(k.js, c.js) << c.text;
    EXPECT_EQ(k.x31, c.x31) << c.text;
  }
}

TEST(ResourceKey, OrdersByRsThenJsThenX31) {
  ResourceKey a{1, 5, 9}, b{1, 6, 0}, c{2, 0, 0}, d{1, 5, 10};
  EXPECT_LT(CompareResourceKey(a, b), 0);
  EXPECT_LT(CompareResourceKey(b, c), 0);
  EXPECT_LT(CompareResourceKey(a, d), 0);
  EXPECT_EQ(CompareResourceKey(a, a), 0);
  // Read as a signed 32-bit value, 0x80000000 would be negative and sort below 2.
  EXPECT_GT(CompareResourceKey(ResourceKey{0x80000000u, 0, 0}, c), 0);  // unsigned
}
