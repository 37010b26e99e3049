// Layout of the text renderer: advances, pitch, margins, row spacing and
// wrapping, measured and drawn with glyphs that fill their cells.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "tests/engine_media/text_test_support.h"

namespace {

using texttest::BlockGlyphs;
using texttest::Canvas;
using texttest::MakeStyle;

#define NI "\xC4\xE3"  // 你, one two-byte character

struct MeasureCase {
  const char* name;
  std::string text;
  int width;
  int expected;
  int pitch = 0, rowSpace = 0, left = 0, right = 0, wrap = 1;
};

class TextLayout : public ::testing::Test {
 protected:
  void SetUp() override { renderer_.Setup(); }
  void Use(TextStyle style) { renderer_.ApplyStyle(style); }
  BlockGlyphs glyphs_;
  TextRenderer renderer_{&glyphs_};
};

TEST_F(TextLayout, MeasuresWithTheWidthRule) {
  const MeasureCase cases[] = {
      {"empty", "", 100, 1},
      {"one line", "ab", 100, 12},
      {"two-byte", NI NI, 100, 12},
      {"new line", "ab\ncd", 100, 24},
      {"row space", "ab\ncd", 100, 27, 0, 3},
      {"new line at the end", "ab\n", 100, 13},
      {"wraps after four halves", "abcde", 24, 24},
      {"exactly full", "abcd", 24, 12},
      {"two-byte fits the edge", "a" NI "b", 18, 24},
      {"two-byte wraps at the edge", "a" NI "b", 17, 36},
      {"pitch between halves", "abcd", 30, 24, 3},
      {"pitch 3, three fit", "abc", 27, 12, 3},
      {"the first character's pitch counts in the fit test", "a", 8, 1, 3},
      {"two-byte takes pitch twice", NI NI, 30, 12, 3},
      {"two-byte pitch wraps", NI NI, 29, 24, 3},
      {"right margin", "abcde", 30, 24, 0, 0, 0, 6},
      {"left margin", "abcde", 30, 24, 0, 0, 10},
      {"left margin, three fit", "abc", 28, 12, 0, 0, 10},
      {"no wrap stops", "abcdef", 12, 12, 0, 0, 0, 0, 0},
      {"lead byte at the end", std::string("ab\xC4", 3), 100, 12},
      {"lone lead byte wraps as two-byte", std::string("ab\xC4", 3), 12, 24},
      {"size tag raises the line", "a<size=20>b", 100, 20},
      {"break", "ab<break>cd", 100, 24},
      {"break at the end", "ab<break>", 100, 13},
      {"unclosed tag is text", "<abc", 24, 12},
      {"refused tag is text", "<abc>", 24, 24},
  };
  for (const MeasureCase& c : cases) {
    SCOPED_TRACE(c.name);
    TextStyle s = MakeStyle(12);
    s.pitch = c.pitch;
    s.rowSpace = c.rowSpace;
    s.leftMargin = c.left;
    s.rightMargin = c.right;
    s.wrap = c.wrap;
    Use(s);
    // The text lives in a block of exactly its size, so a read past its end
    // is caught by the address sanitizer.
    std::unique_ptr<char[]> block(new char[c.text.size() + 1]);
    std::memcpy(block.get(), c.text.data(), c.text.size());
    EXPECT_EQ(renderer_.Measure(c.width, std::string_view(block.get(), c.text.size())), c.expected);
  }
}

TEST_F(TextLayout, CharactersThatFitNowhereEndTheText) {
  // A character wider than the room a line leaves can never be placed; the
  // layout ends instead of opening new lines forever.
  TextStyle s = MakeStyle(12);
  s.rightMargin = 10;
  Use(s);
  EXPECT_EQ(renderer_.Measure(20, NI), 1);
  EXPECT_EQ(renderer_.Measure(20, "a" NI "b"), 13);
  s.rowSpace = -40;  // lines climbing upward never reach the bottom either
  Use(s);
  Canvas canvas(20, 40);
  renderer_.DrawText(canvas.pixels.data(), 20, 40, 0, 0, "a" NI "b");
  EXPECT_EQ(canvas.InkCount(), 6 * 12);
  // A tag that raises the start of the line pushes its drawing pass past
  // the edge: the line cannot be drawn and the text ends.
  Use(MakeStyle(12));
  Canvas other(30, 200);
  renderer_.DrawText(other.pixels.data(), 30, 200, 0, 0, "a<leftmargin=25>b");
  EXPECT_EQ(other.InkCount(), 0);
}

TEST_F(TextLayout, PlacesCharactersByAdvanceAndPitch) {
  struct Case {
    const char* name;
    std::string text;
    int pitch;
    std::vector<std::pair<int, int>> runs;  // on row 5
  } cases[] = {
      {"two halves make a size", "ab", 0, {{0, 12}}},
      {"one two-byte character", NI, 0, {{0, 12}}},
      {"pitch 3", "abc", 3, {{0, 6}, {9, 15}, {18, 24}}},
      {"two-byte pitch twice", NI "a", 3, {{0, 12}, {15, 21}}},
      {"half then two-byte", "a" NI, 2, {{0, 6}, {10, 22}}},
      {"blank draws nothing", "a b", 0, {{0, 6}, {12, 18}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TextStyle s = MakeStyle(12);
    s.pitch = c.pitch;
    Use(s);
    Canvas canvas(100, 30);
    renderer_.DrawText(canvas.pixels.data(), canvas.width, canvas.height, 0, 0, c.text);
    EXPECT_EQ(canvas.Runs(5), c.runs);
  }
}

TEST_F(TextLayout, WrapsLinesFromTheLeftMarginWithoutPitch) {
  TextStyle s = MakeStyle(12);
  s.pitch = 3;
  s.rowSpace = 2;
  s.leftMargin = 4;
  Use(s);
  Canvas canvas(30, 60);
  // Drawn from x = 0: raised to the margin. Line 1: 4, 13 (22 + 3 + 6 > 30).
  renderer_.DrawText(canvas.pixels.data(), 30, 60, 0, 1, "abcd" NI);
  EXPECT_EQ(canvas.Runs(1), (std::vector<std::pair<int, int>>{{4, 10}, {13, 19}, {22, 28}}));
  EXPECT_FALSE(canvas.Inked(0, 0));
  // Line 2 starts at 1 + 12 + 2 and again at the margin, with no pitch before
  // its first character.
  EXPECT_FALSE(canvas.Inked(4, 14));
  // The two-byte character follows with its double pitch: 10 + 6 = 16.
  EXPECT_EQ(canvas.Runs(15), (std::vector<std::pair<int, int>>{{4, 10}, {16, 28}}));
}

TEST_F(TextLayout, GlyphsOfALineShareItsBottom) {
  Use(MakeStyle(12));
  Canvas canvas(100, 40);
  renderer_.DrawText(canvas.pixels.data(), 100, 40, 0, 0, "a<size=20>b</size>c\nd");
  // a at 0-5, b at 6-15, c at 16-21: all end on row 19.
  EXPECT_EQ(canvas.InkRows(10), std::make_pair(0, 19));
  EXPECT_EQ(canvas.InkRows(18), std::make_pair(8, 19));
  // The next line (d under a) begins right below the 20-pixel line.
  EXPECT_EQ(canvas.InkRows(0), std::make_pair(8, 31));
  EXPECT_TRUE(canvas.Inked(0, 19) && canvas.Inked(0, 20));
  EXPECT_EQ(renderer_.Measure(100, "a<size=20>b"), 20);
}

TEST_F(TextLayout, DrawingStopsAtTheBottom) {
  Use(MakeStyle(12));
  Canvas canvas(12, 20);
  renderer_.DrawText(canvas.pixels.data(), 12, 20, 0, 0, "abcdef");
  EXPECT_EQ(canvas.InkCount(), 12 * 12);  // the second line would not fit
  EXPECT_EQ(glyphs_.Drawn(), "ab");
  Canvas tall(12, 24);
  renderer_.DrawText(tall.pixels.data(), 12, 24, 0, 0, "abcdef");
  EXPECT_EQ(tall.InkCount(), 2 * 12 * 12);
}

TEST_F(TextLayout, WithoutWrapTheFittingPartIsDrawnAndTheStyleRestored) {
  TextStyle s = MakeStyle(12);
  s.wrap = 0;
  Use(s);
  Canvas canvas(15, 20);
  renderer_.DrawText(canvas.pixels.data(), 15, 20, 0, 0, "a<size=14;pitch=1>bcdef");
  EXPECT_EQ(canvas.Runs(6), (std::vector<std::pair<int, int>>{{0, 6}, {7, 14}}));
  EXPECT_EQ(glyphs_.Drawn(), "ab");
  // The early stop put the start style back.
  EXPECT_EQ(renderer_.Style().size, 12);
  EXPECT_EQ(renderer_.Style().pitch, 0);
  // A text that ends normally keeps what its tags set.
  renderer_.DrawText(canvas.pixels.data(), 15, 20, 0, 0, "a<size=16>");
  EXPECT_EQ(renderer_.Style().size, 16);
}

TEST_F(TextLayout, HugeSizesDrawNothing) {
  renderer_.SetFont(400, 400, "", 0, 0);
  EXPECT_EQ(renderer_.Style().size, 300);
  EXPECT_EQ(renderer_.Style().wideAdvance, 300);
  EXPECT_EQ(renderer_.HalfAdvance(), 150);
  Canvas canvas(40, 40);
  renderer_.DrawText(canvas.pixels.data(), 40, 40, 0, 0, "ab");
  EXPECT_EQ(canvas.InkCount(), 0);
  EXPECT_TRUE(glyphs_.requests.empty());
}

TEST_F(TextLayout, StylesKeepTheTwoByteAdvanceEqualToTheSize) {
  TextStyle s = MakeStyle(14);
  s.wideAdvance = 0;  // a canvas style made with "the rest 0"
  Use(s);
  TextStyle out;
  renderer_.GetStyle(&out);
  EXPECT_EQ(out.wideAdvance, 14);
  EXPECT_EQ(renderer_.HalfAdvance(), 7);
  EXPECT_EQ(renderer_.Measure(14, NI NI), 28);
}

TEST(TextPlainWidth, CountsLikeCanvasesCentreText) {
  TextStyle s = MakeStyle(12);
  EXPECT_EQ(TextRenderer::PlainWidth(s, "ab"), 12);
  EXPECT_EQ(TextRenderer::PlainWidth(s, NI), 12);
  s.pitch = 2;
  EXPECT_EQ(TextRenderer::PlainWidth(s, "a" NI), 8 + 16);
  EXPECT_EQ(TextRenderer::PlainWidth(s, std::string("a\xC4", 2)), 8 + 16);
  EXPECT_EQ(TextRenderer::PlainWidth(s, "<c>"), 24);
}

TEST(TextRendererLock, IsASemaphoreOfOne) {
  BlockGlyphs glyphs;
  TextRenderer renderer(&glyphs);
  std::atomic<bool> started{false};
  std::atomic<bool> acquired{false};
  renderer.Lock();
  std::thread other([&] {
    started = true;
    renderer.Lock();
    acquired = true;
  });
  // The other thread is about to take the lock; while this thread holds it,
  // the other cannot have it, however far it has got.
  while (!started.load()) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(acquired.load());
  renderer.Unlock();
  other.join();
  EXPECT_TRUE(acquired.load());
  // A semaphore, not a thread's mutex: the other thread took it and never
  // gave it back, so this thread releases it for the other, and a lock that
  // is still held is not taken by another thread meanwhile.
  std::atomic<bool> third{false};
  std::thread waiter([&] {
    renderer.Lock();
    third = true;
    renderer.Unlock();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(third.load());
  renderer.Unlock();
  waiter.join();
  EXPECT_TRUE(third.load());
  // Released again, it can be taken at once.
  renderer.Lock();
  renderer.Unlock();
}

}  // namespace
