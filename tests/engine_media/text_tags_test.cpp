// Inline tags of the text renderer: which bodies are tags, what each one
// changes, and what is drawn as text when a tag is refused.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/engine_media/text_test_support.h"

namespace {

using texttest::BlockGlyphs;
using texttest::Canvas;
using texttest::MakeStyle;

class TextTags : public ::testing::Test {
 protected:
  void SetUp() override {
    renderer_.Setup();
    renderer_.ApplyStyle(MakeStyle(12));
  }
  // Draws a text into a wide buffer and returns the characters drawn.
  // Every text starts from the same style.
  std::string Draw(const std::string& text) {
    renderer_.ApplyStyle(MakeStyle(12));
    glyphs_.requests.clear();
    canvas_ = Canvas(400, 60);
    renderer_.DrawText(canvas_.pixels.data(), canvas_.width, canvas_.height, 0, 0, text);
    return glyphs_.Drawn();
  }
  BlockGlyphs glyphs_;
  TextRenderer renderer_{&glyphs_};
  Canvas canvas_{1, 1};
};

TEST_F(TextTags, AcceptedAndRefusedBodies) {
  struct Case {
    std::string text;
    std::string drawn;
  } cases[] = {
      {"<c=255>a", "a"},
      {"<color=255>a", "a"},
      {"<COLOR=255>a", "a"},  // names in any case
      {"<  c=255>a", "a"},    // leading blanks
      {"<c = 255>a", "<c=255>a"},  // the name ends at "=", blanks stay in it
      {"<rgb=1,2,3>a", "a"},
      {"<rgb=1,2>a", "<rgb=1,2>a"},
      {"<rgb=1,2,3,4>a", "<rgb=1,2,3,4>a"},
      {"<>a", "<>a"},
      {"<nosuch=1>a", "<nosuch=1>a"},
      {"<c=255;nosuch=1>a", "a"},  // a later unknown name only ends the list
      {"<nosuch=1;c=255>a", "<nosuch=1;c=255>a"},
      {"<underline;italic>a", "a"},
      {"<;;bold>a", "a"},
      {"<script>a", "a"},
      {"<script:x=1>a", "a"},
      {"<//:a comment>a", "a"},
      {"<//>a", "a"},
      {"<// comment>a", "<//comment>a"},  // blank not drawn
      {"<c=255", "<c=255"},
      {"a<b", "a<b"},
      {"<<c=255>a", "<a"},
      {"<break>", ""},
      {"</size></bold></italic></underline></fontname></color>a", "a"},
      {"</rowspace></pitch></rightmargin></leftmargin>a", "a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Draw(c.text), c.drawn);
  }
}

TEST_F(TextTags, TheCloseMustComeWithin256Bytes) {
  std::string value(240, '0');
  EXPECT_EQ(Draw("<c=" + value + "1>a"), "a");
  std::string tooLong = "<c=" + std::string(260, '0') + ">a";
  EXPECT_EQ(Draw(tooLong).size(), tooLong.size());
}

TEST_F(TextTags, FontTagsFollowTheirTable) {
  struct Expect {
    uint32_t cp;
    int size;
    bool bold;
    bool italic;
  };
  struct Case {
    std::string text;
    std::vector<Expect> glyphs;
  } cases[] = {
      {"<bold>a</bold>b", {{'a', 12, true, false}, {'b', 12, false, false}}},
      {"<bold=900>a<bold=400>b", {{'a', 12, true, false}, {'b', 12, false, false}}},
      {"<italic>a<bold>b", {{'a', 12, false, true}, {'b', 12, true, false}}},
      {"<italic>a<underline>b</italic>c", {{'a', 12, false, true}, {'b', 12, false, true}, {'c', 12, false, false}}},
      {"<italic>a<size=16>b", {{'a', 12, false, true}, {'b', 16, false, false}}},
      {"<size=16>a</size>b", {{'a', 16, false, false}, {'b', 12, false, false}}},
      {"<bold><italic>a<fontname=x>b", {{'a', 12, true, true}, {'b', 12, true, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Draw(c.text);
    ASSERT_EQ(glyphs_.requests.size(), c.glyphs.size());
    for (size_t i = 0; i < c.glyphs.size(); ++i) {
      const texttest::Request& r = glyphs_.requests[i];
      EXPECT_EQ(r.codePoint, c.glyphs[i].cp);
      EXPECT_EQ(r.font.size, c.glyphs[i].size);
      EXPECT_EQ(r.font.bold, c.glyphs[i].bold);
      EXPECT_EQ(r.font.italic, c.glyphs[i].italic);
    }
  }
}

TEST_F(TextTags, FontNameChangesTheFaceAndRestores) {
  // 黑体 in GBK, quoted; names are matched as bytes.
  Draw("<fontname='\xBA\xDA\xCC\xE5'>a</fontname>b<fontname=\"Some Face\">c");
  ASSERT_EQ(glyphs_.requests.size(), 3u);
  EXPECT_EQ(glyphs_.requests[0].font.face, glyphs_.faces.at("\xBA\xDA\xCC\xE5"));
  EXPECT_EQ(glyphs_.requests[1].font.face, glyphs_.faces.at(""));
  EXPECT_EQ(glyphs_.requests[2].font.face, glyphs_.faces.at("some face"));
  // A face longer than the style holds is cut between characters.
  std::string longName;
  for (int i = 0; i < 20; ++i) longName += "\xBA\xDA";
  Draw("<fontname=" + longName + ">a");
  EXPECT_EQ(std::strlen(renderer_.Style().face), 30u);
}

TEST_F(TextTags, ColourTagsSetAndRestoreTheColour) {
  // Pixels are blue, green, red, alpha; COLORREF is 0x00BBGGRR.
  Draw("<c=255>a<rgb=0,255,0>b</color>c</color>d");
  EXPECT_EQ(canvas_.At(2, 5), 0xFFFF0000u);   // red
  EXPECT_EQ(canvas_.At(8, 5), 0xFF00FF00u);   // green
  EXPECT_EQ(canvas_.At(14, 5), 0xFFFF0000u);  // back to red
  EXPECT_EQ(canvas_.At(20, 5), 0xFFFF0000u);  // remembered is still red
  Draw("</color>a<rgb=1,2,3>b</color>c");
  EXPECT_EQ(canvas_.At(2, 5), 0xFFFFFFFFu);   // the start colour
  EXPECT_EQ(canvas_.At(8, 5), 0xFF010203u);
  EXPECT_EQ(canvas_.At(14, 5), 0xFFFFFFFFu);
  // The remembered colour is the same in both passes of every line.
  Draw("<c=255>a\n</color>b<c=65280>c<c=16711680>d");
  EXPECT_EQ(canvas_.At(2, 17), 0xFFFFFFFFu);
  EXPECT_EQ(canvas_.At(14, 17), 0xFF0000FFu);  // blue
}

TEST_F(TextTags, SpacingAndMarginTags) {
  Draw("a<pitch=4>b</pitch>c");
  EXPECT_EQ(canvas_.Runs(5), (std::vector<std::pair<int, int>>{{0, 6}, {10, 22}}));
  Draw("a<rowspace=5>\nb</rowspace>\nc");
  EXPECT_EQ(canvas_.InkRows(2), std::make_pair(0, 40));
  EXPECT_FALSE(canvas_.Inked(2, 12));  // the 5-pixel gap after line 1
  EXPECT_TRUE(canvas_.Inked(2, 17));
  EXPECT_FALSE(canvas_.Inked(2, 16));
  EXPECT_TRUE(canvas_.Inked(2, 29));   // no gap after line 2
  Draw("<leftmargin=20>ab<break>c</leftmargin><break>d");
  EXPECT_EQ(canvas_.Runs(5), (std::vector<std::pair<int, int>>{{20, 32}}));
  EXPECT_EQ(canvas_.Runs(17), (std::vector<std::pair<int, int>>{{20, 26}}));
  EXPECT_EQ(canvas_.Runs(29), (std::vector<std::pair<int, int>>{{0, 6}}));
  renderer_.ApplyStyle(MakeStyle(12));
  EXPECT_EQ(renderer_.Measure(60, "abcdef<rightmargin=30>gh</rightmargin>ij"), 24);
}

TEST_F(TextTags, UnderlineDrawsUnderBlanksToo) {
  Draw("a <underline> b");
  // Without underline the blank leaves its cell empty; with it the cell gets
  // the underline row (the last row of these cells).
  EXPECT_FALSE(canvas_.Inked(8, 11));
  EXPECT_TRUE(canvas_.Inked(14, 11));
  EXPECT_FALSE(canvas_.Inked(14, 10));
  EXPECT_TRUE(canvas_.Inked(20, 10));
}

TEST_F(TextTags, ParseTagAppliesAndIsTagDoesNot) {
  EXPECT_TRUE(renderer_.IsTag("size=20", 7));
  EXPECT_EQ(renderer_.Style().size, 12);
  EXPECT_FALSE(renderer_.IsTag("nosuch", 6));
  EXPECT_FALSE(renderer_.IsTag("", 0));
  EXPECT_FALSE(renderer_.ParseTag(nullptr, 3));
  EXPECT_TRUE(renderer_.ParseTag("size=20;c=255;rowspace=7", 24));
  EXPECT_EQ(renderer_.Style().size, 20);
  EXPECT_EQ(renderer_.Style().wideAdvance, 20);
  EXPECT_EQ(renderer_.HalfAdvance(), 10);
  EXPECT_EQ(renderer_.Style().colour, 255u);
  EXPECT_EQ(renderer_.Style().rowSpace, 7);
  // Numbers read like atoi: no digits give 0, huge values stop at the limit.
  EXPECT_TRUE(renderer_.ParseTag("pitch=x", 7));
  EXPECT_EQ(renderer_.Style().pitch, 0);
  EXPECT_TRUE(renderer_.ParseTag("pitch=99999999999999", 20));
  EXPECT_EQ(renderer_.Style().pitch, INT32_MAX);
  EXPECT_TRUE(renderer_.ParseTag("pitch=-7", 8));
  EXPECT_EQ(renderer_.Style().pitch, -7);
  // Only the given length is read.
  EXPECT_TRUE(renderer_.ParseTag("bold=500junk", 8));
  EXPECT_EQ(renderer_.Style().weight, 500);
}

TEST_F(TextTags, TwoByteCharactersInBodiesStayAsTheyAre) {
  // The trail byte 0x43 ('C') of this character must not be lower-cased:
  // the face name keeps its bytes.
  Draw("<fontname=\x81\x43>a");
  EXPECT_EQ(std::string(renderer_.Style().face), "\x81\x43");
}

TEST_F(TextTags, HugeValuesCannotBreakTheLayout) {
  EXPECT_EQ(Draw("a<pitch=2147483647>bc"), "a");
  EXPECT_EQ(Draw("a<pitch=-2147483648>bc"), "a");  // the rest lands far left
  EXPECT_EQ(Draw("a<rowspace=-2147483648>\nb\nc"), "a");  // and far above
  Draw("<leftmargin=2147483647>a<break>b");
  EXPECT_EQ(Draw("<size=-5>ab<size=0>cd</size>e"), "e");
}

}  // namespace
