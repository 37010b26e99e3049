// Outside texts drawn on canvases pass through the markup escape: its "#<",
// "#>" and "##" draw as the plain characters and never open a tag, also
// where a line wraps between the "#" and its character.
#include <gtest/gtest.h>

#include "tests/engine_media/text_test_support.h"

namespace {

using texttest::BlockGlyphs;
using texttest::Canvas;
using texttest::MakeStyle;

class TextEscape : public ::testing::Test {
 protected:
  void SetUp() override { renderer_.Setup(); }
  std::string Draw(const std::string& text, int width = 400) {
    renderer_.ApplyStyle(MakeStyle(12));
    glyphs_.requests.clear();
    canvas_ = Canvas(width, 80);
    renderer_.DrawText(canvas_.pixels.data(), canvas_.width, canvas_.height, 0, 0, text);
    return glyphs_.Drawn();
  }
  BlockGlyphs glyphs_;
  TextRenderer renderer_{&glyphs_};
  Canvas canvas_{1, 1};
};

TEST_F(TextEscape, EscapedCharactersDrawAsTyped) {
  struct Case {
    std::string text;
    std::string drawn;
  } cases[] = {
      {"#<c=255#>x", "<c=255>x"},
      {"##", "#"},
      {"#a", "#a"},  // any other "#" is a plain character
      {"a#", "a#"},
      {"<c=255>#<c=65280#>bad<c=0>!", "<c=65280>bad!"},  // as EscapeMarkup writes a name
  };
  for (const Case& c : cases) EXPECT_EQ(Draw(c.text), c.drawn) << c.text;
}

TEST_F(TextEscape, AWrapBetweenTheEscapeAndItsCharacterOpensNoTag) {
  // Six one-byte characters of 6 pixels fill a line 40 pixels wide at size
  // 12; the escaped "<" is the first that does not fit.
  const std::string text = "abcdef#<c=255>z";
  EXPECT_NE(Draw(text, 40).find("c=255>z"), std::string::npos);
}

}  // namespace
