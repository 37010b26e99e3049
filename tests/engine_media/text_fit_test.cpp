// Fitting short labels into rectangles, and the ".." shortening.
#include <gtest/gtest.h>

#include "tests/engine_media/text_test_support.h"

namespace {

using texttest::BlockGlyphs;
using texttest::Canvas;
using texttest::MakeStyle;

// Kept as a separate literal so that the hex escape ends at the quote. In NI "ab", a joined
// "\xE3ab" would read a and b as hex digits.
#define NI "\xC4\xE3"  // 你
#define HAO "\xBA\xC3"  // 好

struct FitCase {
  const char* name;
  int width, height;
  std::string text;
  int marginX, marginY, forced;
  int size, pitch, rowSpace, leftMargin;
  int x, y;
  // FitText rewrites the string it is given, so this differs from text only where the label had to
  // be shortened.
  std::string fitted;  // the text after fitting
};

// The expected values centre the label. For "three halves", 3 * 10 + 2 * 15 = 60 pixels of 90
// leave 15 on each side, and a 20-pixel row in 30 leaves 5 above.
TEST(TextFit, ChoosesSizePitchAndPosition) {
  const FitCase cases[] = {
      {"two rows of two", 80, 80, NI HAO NI HAO, 0, 0, 0, 26, 1, 10, 13, 13, 9, NI HAO NI HAO},
      {"two halves", 80, 30, "ab", 0, 0, 0, 20, 20, 0, 20, 20, 5, "ab"},
      {"forced size that fits stays whole", 80, 30, "ab", 0, 0, 10, 10, 24, 0, 23, 23, 10, "ab"},
      {"one two-byte character", 60, 30, NI, 0, 0, 0, 20, 0, 0, 20, 20, 5, NI},
      {"three halves", 90, 30, "abc", 0, 0, 0, 20, 15, 0, 15, 15, 5, "abc"},
      {"margins given", 100, 40, "abcd", 10, 5, 0, 30, 6, 0, 11, 11, 5, "abcd"},
      {"forced size shortens", 40, 20, "abcdefghij", 0, 0, 12, 12, 3, 0, 3, 3, 4, "ab.."},
      {"small size shortens", 100, 100, "abcdefghijklmnopqrstuvwxyz0123", 0, 0, 0, 20, 0, 0, 10, 10, 40,
       "abcdef.."},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(c.name);
    BlockGlyphs glyphs;
    TextRenderer renderer(&glyphs);
    TextFitRecord fit;
    fit.width = c.width;
    fit.height = c.height;
    fit.style = MakeStyle(12);
    std::string text = c.text;
    TextPoint at = renderer.FitText(c.width, c.height, text, &fit, c.marginX, c.marginY, c.forced);
    EXPECT_EQ(fit.style.size, c.size);
    EXPECT_EQ(fit.style.wideAdvance, c.size);
    EXPECT_EQ(fit.style.pitch, c.pitch);
    EXPECT_EQ(fit.style.rowSpace, c.rowSpace);
    // The left margin equals the x returned, because a wrapped row starts from the margin and must
    // line up with the first.
    EXPECT_EQ(fit.style.leftMargin, c.leftMargin);
    EXPECT_EQ(at.x, c.x);
    EXPECT_EQ(at.y, c.y);
    EXPECT_EQ(text, c.fitted);
  }
}

TEST(TextFit, EmptyAndHopelessLabels) {
  BlockGlyphs glyphs;
  TextRenderer renderer(&glyphs);
  TextFitRecord fit;
  fit.style = MakeStyle(12);
  std::string empty;
  TextPoint at = renderer.FitText(80, 80, empty, &fit, 0, 0, 0);
  EXPECT_EQ(at.x, 0);
  EXPECT_EQ(at.y, 0);
  EXPECT_EQ(fit.style.size, 12);
  // A forced size too big for any shortening empties the label.
  std::string label = "abcdefgh";
  // At size 40 a one-byte character is 20 pixels wide, so even the two dots alone would need 40 of
  // the 20 available.
  at = renderer.FitText(20, 20, label, &fit, 0, 0, 40);
  EXPECT_EQ(label, "");
  EXPECT_EQ(at.x, 0);
  // Degenerate rectangles and margins bigger than the rectangle end too.
  for (int w : {0, 1, -5}) {
    std::string t = "abcdefghijklmnop";
    // No result is checked here: the call only has to return.
    renderer.FitText(w, 10, t, &fit, 0, 0, 0);
    std::string u = NI HAO NI HAO;
    renderer.FitText(w, w, u, &fit, 50, 50, 0);
  }
}

TEST(TextFit, TwoRowLabelsDrawInTwoRows) {
  BlockGlyphs glyphs;
  TextRenderer renderer(&glyphs);
  renderer.Setup();
  TextFitRecord fit;
  fit.width = fit.height = 80;
  fit.style = MakeStyle(12);
  std::string text = NI HAO NI HAO;
  TextPoint at = renderer.FitText(80, 80, text, &fit, 0, 0, 0);
  // FitText leaves its result in the record, while DrawText uses the renderer's current style, so
  // the fitted style must be applied first.
  renderer.ApplyStyle(fit.style);
  Canvas canvas(80, 80);
  renderer.DrawText(canvas.pixels.data(), 80, 80, at.x, at.y, text);
  // Rows at y 9 and 9 + 26 + 10; columns 13 and 13 + 26 + twice the pitch.
  EXPECT_EQ(canvas.Runs(9 + 5), (std::vector<std::pair<int, int>>{{13, 39}, {41, 67}}));
  // A third character would end at 67 + 2 + 26 = 95, past the 80-pixel edge, so it wraps to this
  // row.
  EXPECT_EQ(canvas.Runs(45 + 5), (std::vector<std::pair<int, int>>{{13, 39}, {41, 67}}));
  EXPECT_EQ(canvas.InkRows(20), std::make_pair(9, 70));
}

// Up to four bytes, the last three go and no dots are added. From five, the last four make way for
// "..". Where that cut would split a two-byte character, one byte less is removed: NI "abc" loses
// only "abc".
TEST(TextShorten, CutsWithTwoDots) {
  struct Case {
    std::string text;
    std::string shortened;
  } cases[] = {
      {"", ""},
      {"ab", ""},
      {"abc", "a"},
      {NI "ab", NI},
      {"abcd", "a"},
      {"abcde", "a.."},
      {"abcdef", "ab.."},
      {NI HAO NI, NI ".."},
      {"a" NI HAO, "a.."},
      {"ab" NI "c", "a.."},
      {"abc" NI, "a.."},
      {"a" NI HAO "c", "a" NI ".."},  // odd count of high bytes among the last four
      {NI "abc", NI ".."},
      // Trail bytes can look like ASCII (丂 is 0x81 0x40): the cut still falls
      // between characters.
      {"a" NI "\x81\x40", "a.."},
      {"\x81\x40\x81\x40\x81\x40", "\x81\x40.."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // ShortenLabel edits its argument in place, so each case works on a copy.
    std::string t = c.text;
    TextRenderer::ShortenLabel(t);
    EXPECT_EQ(t, c.shortened);
  }
}

}  // namespace
