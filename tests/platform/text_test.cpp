#include "platform/text.h"

#include <gtest/gtest.h>

#include <cstring>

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

TEST(GbkText, LeadBytesAreThoseOfTwoByteCharacters) {
  EXPECT_FALSE(plat::IsGbkLead(0x7F));
  EXPECT_FALSE(plat::IsGbkLead(0x80));  // a one-byte character of the code page
  EXPECT_TRUE(plat::IsGbkLead(0x81));
  EXPECT_TRUE(plat::IsGbkLead(0xFE));
  EXPECT_FALSE(plat::IsGbkLead(0xFF));
}

TEST(GbkText, AFieldHoldsItsSizeLessOneAndNeverReadsPastItself) {
  char field[6];
  std::memset(field, 'x', sizeof field);
  plat::SetFieldText(field, sizeof field, "ab\xD7\xCA\xD4\xB4");  // the second character does not fit
  EXPECT_EQ(std::string(field, sizeof field), std::string("ab\xD7\xCA\0\0", 6));
  EXPECT_EQ(plat::FieldText(field, sizeof field), "ab\xD7\xCA");
  const char full[3] = {'a', 'b', 'c'};  // no zero: the whole field
  EXPECT_EQ(plat::FieldText(full, sizeof full), "abc");
  EXPECT_EQ(plat::GbkCut("ab\xD7\xCA", 3), "ab");
}

TEST(GbkText, PrefixesAndEqualityIgnoreTheCaseOfAsciiLetters) {
  EXPECT_TRUE(plat::StartsWithNoCase("HTTP://host", "http://"));
  EXPECT_TRUE(plat::StartsWithNoCase("brlold:x", "BRLOLD:"));
  EXPECT_FALSE(plat::StartsWithNoCase("http", "http://"));
  EXPECT_TRUE(plat::StartsWithNoCase("anything", ""));
  EXPECT_FALSE(plat::StartsWithNoCase("\xC1\xE3", "\xC1\xC3"));  // two-byte characters compare as they are
  EXPECT_TRUE(plat::EqualsNoCase("About:Blank", "about:blank"));
  EXPECT_FALSE(plat::EqualsNoCase("about:blank/", "about:blank"));
}

}  // namespace
