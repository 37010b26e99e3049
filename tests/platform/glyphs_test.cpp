#include "platform/glyphs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>

namespace {

// Face names as the program holds them (GBK bytes).
const char* const kDefaultNames[] = {
    "\xCB\xCE\xCC\xE5",  // 宋体
    "\xBA\xDA\xCC\xE5",  // 黑体
    "\xD3\xD7\xD4\xB2",  // 幼圆
    "",
};

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

int CoverageSum(const plat::GlyphImage& g) {
  return std::accumulate(g.coverage.begin(), g.coverage.end(), 0);
}

class GlyphSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!source_.IsReady()) GTEST_SKIP() << "no font face installed: " << source_.LastError();
  }
  plat::GlyphSource source_;
};

TEST_F(GlyphSourceTest, ChineseNamesAndUnknownNamesMeanTheDefaultFace) {
  const int id = source_.FindFace("");
  for (const char* name : kDefaultNames) {
    SCOPED_TRACE(name);
    int face = source_.FindFace(name);
    EXPECT_EQ(face, id);
    plat::GlyphSource::FaceInfo info = source_.Describe({face, 16, false, false});
    EXPECT_EQ(info.family, plat::GlyphSource::kDefaultFamily);
    EXPECT_TRUE(EndsWith(info.file, "wqy-microhei.ttc")) << info.file;
    EXPECT_EQ(info.index, 0);
  }
  // A family that is not installed falls back to the same face.
  EXPECT_EQ(source_.FindFace("No Such Family Here"), id);
  // Names are compared as GBK bytes: a UTF-8 spelling of a Chinese name is
  // a different (unknown) name, which falls back too.
  EXPECT_EQ(source_.FindFace("\xE5\xAE\x8B\xE4\xBD\x93"), id);
}

TEST_F(GlyphSourceTest, InstalledFamiliesAreFoundByName) {
  int face = source_.FindFace("DejaVu Sans");
  plat::GlyphSource::FaceInfo info = source_.Describe({face, 16, false, false});
  if (info.family != "DejaVu Sans") GTEST_SKIP() << "DejaVu Sans is not installed";
  EXPECT_NE(face, source_.FindFace(""));
  EXPECT_EQ(source_.FindFace("dejavu sans"), face);
  // The family has its own bold face, so nothing is synthesised.
  EXPECT_FALSE(source_.Describe({face, 16, true, false}).syntheticBold);
}

TEST_F(GlyphSourceTest, StylesTheFaceLacksAreSynthesised) {
  int face = source_.FindFace("");
  plat::FontSpec regular{face, 24, false, false};
  plat::FontSpec bold{face, 24, true, false};
  plat::FontSpec italic{face, 24, false, true};
  EXPECT_FALSE(source_.Describe(regular).syntheticBold);
  EXPECT_TRUE(source_.Describe(bold).syntheticBold);
  EXPECT_TRUE(source_.Describe(italic).syntheticItalic);
  const uint32_t ni = 0x4F60;  // 你
  auto r = source_.Glyph(regular, ni);
  auto b = source_.Glyph(bold, ni);
  auto i = source_.Glyph(italic, ni);
  ASSERT_TRUE(r && b && i);
  EXPECT_GT(CoverageSum(*b), CoverageSum(*r) * 11 / 10);
  EXPECT_NE(r->coverage, i->coverage);
}

TEST_F(GlyphSourceTest, RendersCoverageWithOffsets) {
  plat::FontSpec font{source_.FindFace(""), 24, false, false};
  for (uint32_t cp : {uint32_t('A'), uint32_t(0x4F60)}) {
    SCOPED_TRACE(cp);
    auto g = source_.Glyph(font, cp);
    ASSERT_TRUE(g);
    EXPECT_GT(g->width, 4);
    EXPECT_GT(g->rows, 4);
    EXPECT_LE(g->rows, 24 + 2);
    EXPECT_GT(g->top, 0);
    EXPECT_EQ(g->coverage.size(), size_t(g->width) * g->rows);
    EXPECT_EQ(*std::max_element(g->coverage.begin(), g->coverage.end()), 255);
  }
  // A blank has an advance and no ink.
  auto blank = source_.Glyph(font, ' ');
  ASSERT_TRUE(blank);
  EXPECT_EQ(CoverageSum(*blank), 0);
  EXPECT_GT(blank->advance, 0);
}

// One-byte characters come from the family's monospaced face, every glyph in
// half the em: a narrow letter stands in the middle of its half cell like a
// wide one, instead of at its left edge.
TEST_F(GlyphSourceTest, HalfWidthGlyphsComeFromTheMonospacedFaceInHalfAnEm) {
  const int face = source_.FindFace("");
  plat::FontSpec half{face, 16, false, false, true};
  const plat::GlyphSource::FaceInfo info = source_.Describe(half);
  EXPECT_EQ(info.family, std::string(plat::GlyphSource::kDefaultFamily) + plat::GlyphSource::kMonospacedSuffix);
  EXPECT_EQ(info.file, source_.Describe({face, 16, false, false}).file) << "the same font collection";
  EXPECT_EQ(source_.Describe({face, 16, true, false, true}).family, info.family) << "bold too";
  for (int size : {12, 13, 16, 24}) {
    SCOPED_TRACE(size);
    half.size = size;
    const int cell = (size + 1) / 2;
    for (uint32_t cp : {uint32_t('l'), uint32_t('M'), uint32_t('a'), uint32_t('%'), uint32_t('i')}) {
      SCOPED_TRACE(static_cast<char>(cp));
      auto g = source_.Glyph(half, cp);
      ASSERT_TRUE(g);
      EXPECT_LE(g->advance, cell);
      EXPECT_GE(g->left, 0);
      EXPECT_LE(g->left + g->width, cell + 1);
      // The ink's middle within a column of the cell's.
      const double middle = g->left + g->width / 2.0;
      EXPECT_NEAR(middle, cell / 2.0, 1.0);
    }
  }
  // The two-byte characters keep the family's own face.
  EXPECT_EQ(source_.Describe({face, 16, false, false}).family, plat::GlyphSource::kDefaultFamily);
}

TEST_F(GlyphSourceTest, MetricsFillTheCell) {
  for (int size : {1, 9, 12, 16, 25, 299}) {
    SCOPED_TRACE(size);
    plat::FontMetrics m = source_.Metrics({source_.FindFace(""), size, false, false});
    EXPECT_EQ(m.ascent + m.descent, size);
    EXPECT_GT(m.ascent, 0);
    EXPECT_GE(m.underlineThickness, 1);
    EXPECT_GE(m.underlinePosition, 0);
    EXPECT_LE(m.ascent + m.underlinePosition + m.underlineThickness, std::max(size, 1 + m.ascent));
  }
}

TEST(GlyphCache, RemembersGlyphsWithinItsBound) {
  plat::GlyphSource source(4);
  if (!source.IsReady()) GTEST_SKIP() << source.LastError();
  plat::FontSpec font{source.FindFace(""), 16, false, false};
  auto first = source.Glyph(font, 'a');
  auto again = source.Glyph(font, 'a');
  EXPECT_EQ(first.get(), again.get());
  EXPECT_EQ(source.CacheHits(), 1u);
  EXPECT_EQ(source.CacheMisses(), 1u);
  // Every Chinese name shares the cached glyphs of the one face.
  plat::FontSpec other{source.FindFace("\xCB\xCE\xCC\xE5"), 16, false, false};
  EXPECT_EQ(source.Glyph(other, 'a').get(), first.get());
  // Size and style are part of the key.
  EXPECT_NE(source.Glyph({font.face, 17, false, false}, 'a').get(), first.get());
  EXPECT_NE(source.Glyph({font.face, 16, true, false}, 'a').get(), first.get());
  for (uint32_t cp = 'b'; cp <= 'k'; ++cp) source.Glyph(font, cp);
  EXPECT_EQ(source.CachedGlyphs(), 4u);
  size_t misses = source.CacheMisses();
  auto later = source.Glyph(font, 'a');  // pushed out: made again
  EXPECT_EQ(source.CacheMisses(), misses + 1);
  // A glyph still held stays valid after it left the cache.
  EXPECT_EQ(later->coverage, first->coverage);
  source.Glyph(font, 'k');
  EXPECT_EQ(source.CacheMisses(), misses + 1);
}

TEST(GbkCodePoint, ConvertsOneCharacter) {
  struct Case {
    std::string bytes;
    uint32_t cp;
  };
  const Case cases[] = {
      {"A", 'A'},
      {"\xC4\xE3", 0x4F60},            // 你
      {"\xBE\xAB", 0x7CBE},            // 精
      {"\xC4\xE3zz", 0x4F60},          // only the first character counts
      {std::string("\xC4", 1), 0xFFFD},  // a lead byte without its trail
      {"\x81\x20", 0xFFFD},            // no such character
      {"", 0xFFFD},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(plat::GbkCodePoint(c.bytes), c.cp);
    EXPECT_EQ(plat::GbkCodePoint(c.bytes), c.cp);  // the remembered value
  }
}

}  // namespace
