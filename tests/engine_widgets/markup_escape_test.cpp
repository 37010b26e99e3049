/*
 * Checks by table that EscapeMarkup puts a # before #, < and >, and ends its result at a NUL byte.
 */
#include "engine/widgets/markup_escape.h"

#include <gtest/gtest.h>

TEST(EscapeMarkup, OnlyMarkupCharactersAreEscaped) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"<c=255>x", "#<c=255#>x"},
      {"#r", "##r"},
      {"a\xD5\xC5<b", "a\xD5\xC5#<b"},  // a two-byte character stays whole
      {std::string("x\0y", 3), "x"},
  };
  for (const Case& c : cases) EXPECT_EQ(EscapeMarkup(c.in), c.out);
}
