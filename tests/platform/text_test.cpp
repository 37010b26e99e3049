#include "platform/text.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  const char* gbk;
  const char* utf8;
};

// GBK bytes written by hand from the code page.
const Case kCases[] = {
    {"abc", "abc"},
    {"\xD7\xCA\xD4\xB4\xB0\xFC", "资源包"},
    {"\xBE\xAB", "精"},
    {"A\xC2\xE9\xBD\xABz", "A麻将z"},
};

TEST(GbkText, ConvertsBothWays) {
  for (const Case& c : kCases) {
    EXPECT_EQ(plat::GbkToUtf8(c.gbk), c.utf8);
    EXPECT_EQ(plat::Utf8ToGbk(c.utf8), c.gbk);
  }
}

TEST(GbkText, BadInputNeverFails) {
  // A lead byte at the very end is dropped, not read past.
  EXPECT_EQ(plat::GbkToUtf8(std::string("ab\xD7", 3)), "ab");
  // A character GBK cannot hold.
  EXPECT_EQ(plat::Utf8ToGbk("a\xF0\x9F\x98\x80" "b"), "a?b");
}

TEST(GbkText, CutsOnlyAtCharacterBoundaries) {
  std::string s = "a\xD7\xCA\xD4\xB4";  // a + two characters
  EXPECT_EQ(plat::GbkCutLength(s, 5), 5u);
  EXPECT_EQ(plat::GbkCutLength(s, 4), 3u);
  EXPECT_EQ(plat::GbkCutLength(s, 2), 1u);
  EXPECT_EQ(plat::GbkCutLength(std::string("a\xD7", 2), 10), 1u);
}

}  // namespace
