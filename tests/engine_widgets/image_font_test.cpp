/*
 * Draws text and numbers from image frames into canvases of a fake scene and checks widths, pen
 * positions, glyph lookup, alignment and counting. GlyphPainter takes the place of the canvas
 * painter, so SetText, SetValue and DrawText leave a list of rectangles to compare. Counting runs
 * on simulated time: CountTo starts an action, Step moves the clock, and the end record shows up
 * in the event log that Ends reads. Both lists keep growing, so tests clear them before measuring.
 */
#include "engine/widgets/image_font.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/canvas_object.h"
#include "engine/core/engine_events.h"
#include "tests/engine_core/scene_api_fakes.h"

namespace {

using scenetest::SceneFixture;

// Records every image drawn into a canvas: where, how large, and which
// frame of the source.
class GlyphPainter : public scenetest::FakePainter {
 public:
  struct Draw {
    int left, top, width, height, frame, sourceWidth;
    bool operator==(const Draw&) const = default;
  };
  void DrawImage(uint32_t*, int32_t, int32_t, uint32_t, const ImageFrame& f, const CanvasImageDraw& d) override {
    // The painter is given centres, so the edges are worked out here, with half of an odd size
    // rounded up. Frames lie below one another in the source: sourceY 24 with frames 12 high is
    // frame 2. A frame without height gives -1 instead of a division by zero.
    draws.push_back({d.centreX - (d.width + 1) / 2, d.centreY - (d.height + 1) / 2, d.width, d.height,
                     f.height ? d.sourceY / f.height : -1, d.sourceWidth});
  }
  std::vector<Draw> draws;
};

// gtest finds this by argument-dependent lookup and uses it to print draw lists that differ, so it
// has to stay in the namespace of GlyphPainter.
void PrintTo(const GlyphPainter::Draw& d, std::ostream* os) {
  *os << "{" << d.left << "," << d.top << " " << d.width << "x" << d.height << " frame " << d.frame << " src "
      << d.sourceWidth << "}";
}

constexpr int32_t kCountDone = 80000077;

class ImageFontTest : public SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    SetDefaultCanvasPainter(&glyphs);
    paint->images["digits"] = &digits;
    paint->images["words"] = &words;
    paint->images["short"] = &shortDigits;
  }
  ImageInfo Frame(const char* name, int frame) {
    ImageInfo ref;
    scene->FindImage(ref, name, frame);
    return ref;
  }
  ImageFont* MakeFont(int cell, int line, uint32_t flags, int spacing = 0) {
    auto* font = new ImageFont();
    scene->AddObject(font);
    font->Create(cell, line, flags);
    font->SetSpacing(spacing);
    return font;
  }
  ImageNumber* MakeNumber(const char* image = "digits", uint32_t flags = ImageFont::kAlignLeft) {
    auto* number = new ImageNumber();
    scene->AddObject(number);
    number->Create(image, flags);
    return number;
  }
  // Frame passes until the number stops changing; the values it showed.
  std::vector<int> RunCount(ImageNumber* number, uint32_t ms = 2000) {
    // Runs the whole of ms in passes of 10 ms, so a late extra change would be recorded too. Only
    // differences from the previous pass are kept.
    std::vector<int> shown;
    int last = number->GetValue();
    for (uint32_t t = 0; t < ms; t += 10) {
      Step(10);
      if (number->GetValue() != last) shown.push_back(last = number->GetValue());
    }
    return shown;
  }
  int Ends() const {
    int n = 0;
    for (const objtest::Heard& h : heard) n += h.kind == "event" && h.message == kCountDone;
    return n;
  }

  GlyphPainter glyphs;
  objtest::TestImage digits{8, 12, 10};
  objtest::TestImage words{16, 16, 3};
  objtest::TestImage shortDigits{8, 12, 4};
};

TEST_F(ImageFontTest, TextWidths) {
  struct Case {
    const char* what;
    uint32_t flags;
    int cell, spacing;
    // Literals with hex escapes are split before the next character, because an escape takes in
    // every hex digit that follows and would swallow a 1 or a b.
    std::string text;
    int width;
  };
  const uint32_t kFixed = ImageFont::kAlignLeft, kProp = ImageFont::kProportional;
  // Fixed mode gives a single byte half the cell and half the spacing, a wide character all of
  // both; spacing after the last character is left off. With cell 20 and spacing 4, wide then byte
  // takes 20 + 4 + 10 = 34, byte then wide 10 + 2 + 20 = 32. Spacing 5 halves to 2. Spacing -50
  // would give 30 - 50 = -20 for three bytes, which is held at 0.
  const Case cases[] = {
      {"fixed, two digits", kFixed, 20, 4, "12", 22},
      {"fixed, no spacing", kFixed, 20, 0, "12", 20},
      {"fixed, one byte", kFixed, 20, 4, "1", 10},
      {"fixed, empty", kFixed, 20, 4, "", 0},
      {"fixed, wide then byte", kFixed, 20, 4, "\xCA\xFD" "1", 34},
      {"fixed, byte then wide", kFixed, 20, 4, "1\xCA\xFD", 32},
      {"fixed, odd spacing halves down", kFixed, 20, 5, "123", 34},
      {"fixed, glyphs do not matter", kFixed, 20, 4, "xy", 22},
      {"fixed, lone lead byte at the end", kFixed, 20, 4, "1\xCA", 22},
      {"fixed, spacing below nothing", kFixed, 20, -50, "123", 0},
      {"proportional, glyph widths", kProp, 20, 3, "12", 19},
      {"proportional, missing byte", kProp, 20, 3, "1x", 21},
      {"proportional, missing wide", kProp, 20, 3, "1\xC4\xE3", 31},
      {"proportional, wide glyph", kProp, 20, 3, "\xCA\xFD" "1", 27},
      {"proportional, empty", kProp, 20, 3, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ImageFont* font = MakeFont(c.cell, 14, c.flags, c.spacing);
    // Proportional text uses these frame widths and full spacing: 8 + 3 + 8 = 19 for two digits. A
    // character without a glyph falls back to the cell, 10 for a byte and 20 for a wide one, so 8
    // + 3 + 20 = 31.
    font->AddGlyph("1", Frame("digits", 1));
    font->AddGlyph("2", Frame("digits", 2));
    font->AddGlyph("\xCA\xFD", Frame("words", 0));
    font->SetText(c.text.c_str());
    EXPECT_EQ(font->MeasureWidth(c.text.c_str()), c.width);
    EXPECT_EQ(font->GetCanvas()->GetWidth(), c.width);
    EXPECT_EQ(font->GetCanvas()->GetHeight(), 14);
    if (c.width > 0) {
      EXPECT_EQ(font->GetCanvas()->GetImageWidth(), c.width);
    }
  }
}

TEST_F(ImageFontTest, GlyphsAreDrawnAlongThePen) {
  using Draw = GlyphPainter::Draw;
  struct Case {
    const char* what;
    uint32_t flags;
    int spacing;
    std::string text;
    std::vector<Draw> draws;
  };
  const uint32_t kProp = ImageFont::kProportional;
  // Positions are canvas pixels, so the pen starts at 0 even in a centred font. A fixed byte
  // advances 10 + 2 = 12. Proportional digits, 12 high on a line of 20, start at (20 - 12) / 2 =
  // 4. The missing x advances by the fixed rule, which puts the next digit at 8 + 4 + 12 = 24.
  const Case cases[] = {
      // Fixed: single bytes stretched to half the cell, wide ones to the cell.
      {"fixed digits", 0, 4, "12", {{0, 0, 10, 20, 1, 8}, {12, 0, 10, 20, 2, 8}}},
      {"fixed, a character without glyph still advances", 0, 4, "1x2",
       {{0, 0, 10, 20, 1, 8}, {24, 0, 10, 20, 2, 8}}},
      {"fixed wide", 0, 4, "\xCA\xFD" "1", {{0, 0, 20, 20, 0, 16}, {24, 0, 10, 20, 1, 8}}},
      // Proportional: own size, centred on the line.
      {"proportional digits", kProp, 3, "12", {{0, 4, 8, 12, 1, 8}, {11, 4, 8, 12, 2, 8}}},
      {"proportional, missing byte advances half a cell", kProp, 4, "1x2",
       {{0, 4, 8, 12, 1, 8}, {24, 4, 8, 12, 2, 8}}},
      {"proportional wide", kProp, 4, "\xCA\xFD" "1", {{0, 2, 16, 16, 0, 16}, {20, 4, 8, 12, 1, 8}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ImageFont* font = MakeFont(20, 20, c.flags, c.spacing);
    font->AddGlyph("1", Frame("digits", 1));
    font->AddGlyph("2", Frame("digits", 2));
    font->AddGlyph("\xCA\xFD", Frame("words", 0));
    glyphs.draws.clear();
    font->SetText(c.text.c_str());
    EXPECT_EQ(glyphs.draws, c.draws);
  }
}

TEST_F(ImageFontTest, DrawTextPenStartsByTheAlignFlags) {
  struct Case {
    uint32_t alignFlags;
    int left;
  };
  // Cell 20, spacing 4, two bytes: (4 + 20) x 2 / 2 or / 4 left of x.
  const Case cases[] = {{0x1, 100}, {0x2, 88}, {0x0, 76}, {0x4, 76}};
  // The flags passed to DrawText decide, not those of the font: 0x1 starts at x, 0x2 centres on x,
  // 0x0 and 0x4 end at x. The spacing after the last byte counts here, so the text takes 24 pixels
  // and starts at 100 - 12 = 88 or 100 - 24 = 76.
  ImageFont* font = MakeFont(20, 20, 0, 4);
  font->AddGlyph("1", Frame("digits", 1));
  CanvasObject* target = scene->CreateCanvas(200, 20, 0xff00ff);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alignFlags);
    glyphs.draws.clear();
    font->DrawText(target, 100, 0, "11", c.alignFlags);
    ASSERT_EQ(glyphs.draws.size(), 2u);
    EXPECT_EQ(glyphs.draws[0].left, c.left);
    EXPECT_EQ(glyphs.draws[1].left, c.left + 12);
  }
  // Nothing to draw into, or nothing to draw.
  glyphs.draws.clear();
  font->DrawText(nullptr, 0, 0, "11", 1);
  font->DrawText(target, 0, 0, nullptr, 1);
  EXPECT_TRUE(glyphs.draws.empty());
}

TEST_F(ImageFontTest, GlyphsWithoutRoomAreLeftOut) {
  // A cell of 1 leaves single bytes 0 pixels: a draw of width 0 would cover
  // the whole canvas, so nothing is drawn.
  ImageFont* font = MakeFont(1, 20, 0);
  font->AddGlyph("1", Frame("digits", 1));
  CanvasObject* target = scene->CreateCanvas(50, 20, 0xff00ff);
  glyphs.draws.clear();
  font->DrawText(target, 0, 0, "1", 1);
  EXPECT_TRUE(glyphs.draws.empty());
  // No line height either.
  ImageFont* flat = MakeFont(20, 0, 0);
  flat->AddGlyph("1", Frame("digits", 1));
  flat->DrawText(target, 0, 0, "1", 1);
  EXPECT_TRUE(glyphs.draws.empty());
  // Negative sizes count as none.
  ImageFont* negative = MakeFont(-20, -5, 0);
  EXPECT_EQ(negative->GetCellWidth(), 0);
  EXPECT_EQ(negative->GetLineHeight(), 0);
  negative->AddGlyph("1", Frame("digits", 1));
  negative->SetText("111");
  EXPECT_EQ(negative->GetCanvas()->GetWidth(), 0);
  EXPECT_TRUE(glyphs.draws.empty());
}

TEST_F(ImageFontTest, CharacterCodes) {
  ImageFont* font = MakeFont(20, 20, 0);
  // The code of a pair is the lead byte times 256 plus the trail byte, so these bytes are found
  // under 0xCAFD and not under the swapped value. Different frames tell the glyphs apart.
  font->AddGlyph("\xCA\xFD", Frame("words", 1));
  font->AddGlyph("A", Frame("words", 2));
  font->AddGlyph("\xCA", Frame("words", 0));  // a lone lead byte is a byte
  // Empty and null characters add nothing, so code 0, the string terminator, stays without a
  // glyph.
  font->AddGlyph("", Frame("words", 0));
  font->AddGlyph(nullptr, Frame("words", 0));
  ASSERT_NE(font->FindGlyph(0xCAFD), nullptr);
  EXPECT_EQ(font->FindGlyph(0xCAFD)->frameIndex, 1);
  EXPECT_EQ(font->FindGlyph(0xFDCA), nullptr);
  ASSERT_NE(font->FindGlyph('A'), nullptr);
  EXPECT_EQ(font->FindGlyph('A')->frameIndex, 2);
  ASSERT_NE(font->FindGlyph(0xCA), nullptr);
  EXPECT_EQ(font->FindGlyph(0), nullptr);
  // A later glyph of the same code replaces the earlier one.
  font->AddGlyph("A", Frame("words", 0));
  EXPECT_EQ(font->FindGlyph('A')->frameIndex, 0);
}

TEST_F(ImageFontTest, AddGlyphsTakesOneFramePerCharacterUntilTheFramesRunOut) {
  struct Case {
    uint32_t flags;
    int byteWidth;  // of a single-byte glyph cut from the 16-pixel frames
  };
  // Fixed mode halves the width of a single-byte glyph, 16 to 8, and leaves the pair at 16;
  // proportional mode keeps the frame width for both. A pair uses up one frame, so the three
  // frames reach as far as b.
  for (const Case& c : {Case{0, 8}, Case{ImageFont::kProportional, 16}}) {
    SCOPED_TRACE(c.flags);
    ImageFont* font = MakeFont(16, 16, c.flags);
    // Three frames: a, the pair 0xCA 0xFD, b; c and d get nothing.
    font->AddGlyphs("a\xCA\xFD" "bcd", "words");
    const struct {
      uint32_t code;
      int frame, width;
    } expected[] = {{'a', 0, c.byteWidth}, {0xCAFD, 1, 16}, {'b', 2, c.byteWidth}};
    for (const auto& e : expected) {
      const ImageInfo* g = font->FindGlyph(e.code);
      ASSERT_NE(g, nullptr) << e.code;
      EXPECT_EQ(g->frameIndex, e.frame) << e.code;
      EXPECT_EQ(g->width, e.width) << e.code;
      EXPECT_EQ(g->height, 16) << e.code;
    }
    EXPECT_EQ(font->FindGlyph('c'), nullptr);
    EXPECT_EQ(font->FindGlyph('d'), nullptr);
    EXPECT_EQ(font->FindGlyph(0xCA), nullptr);
  }
  ImageFont* font = MakeFont(16, 16, 0);
  font->AddGlyphs("abc", "no such image");
  font->AddGlyphs(nullptr, "words");
  EXPECT_EQ(font->FindGlyph('a'), nullptr);
}

TEST_F(ImageFontTest, CanvasIsAlignedOnTheAnchor) {
  struct Case {
    uint32_t flags;
    double centre;  // of the 22-pixel canvas, anchor at x 200
  };
  // GetX of the canvas is its centre, so half the width of 22 is added to or taken from the
  // anchor: 200 + 11 = 211, 200 - 11 = 189. Without an align flag the canvas is centred.
  const Case cases[] = {{ImageFont::kAlignLeft, 211}, {ImageFont::kAlignRight, 189}, {0, 200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    ImageFont* font = MakeFont(20, 14, c.flags, 4);
    font->SetPosition(200, 50);
    font->SetText("12");
    EXPECT_EQ(font->GetCanvas()->GetX(), c.centre);
    EXPECT_EQ(font->GetCanvas()->GetY(), 50);
    // Moving carries the anchor; the canvas follows, aligned again.
    font->MoveBy(10, 5);
    EXPECT_EQ(font->GetCanvas()->GetX(), c.centre + 10);
    EXPECT_EQ(font->GetCanvas()->GetY(), 55);
    // A longer text keeps the aligned edge on the anchor.
    font->SetText("1212");
    // Four bytes take 4 x 10 + 3 x 2 = 46 pixels, and the anchor is at 210 after the move.
    const double w = font->GetCanvas()->GetWidth();
    EXPECT_EQ(w, 46);
    const double edges[] = {font->GetCanvas()->GetLeft(), font->GetCanvas()->GetRight(), font->GetCanvas()->GetX()};
    const int which = c.flags == ImageFont::kAlignLeft ? 0 : c.flags == ImageFont::kAlignRight ? 1 : 2;
    EXPECT_EQ(edges[which], 210);
  }
}

TEST_F(ImageFontTest, NumberTakesItsDigitsFromTheFramesOfOneImage) {
  ImageNumber* number = MakeNumber();
  // The cell is twice the frame width, because a digit is a single byte and gets half a cell: 16 /
  // 2 = 8 pixels, its own size.
  EXPECT_EQ(number->GetCellWidth(), 16);
  EXPECT_EQ(number->GetLineHeight(), 12);
  for (int i = 0; i < 10; ++i) {
    const ImageInfo* g = number->FindGlyph('0' + i);
    ASSERT_NE(g, nullptr) << i;
    EXPECT_EQ(g->frameIndex, i);
    EXPECT_EQ(g->width, 8);
  }
  glyphs.draws.clear();
  // The minus sign has no glyph in this image but still takes 8 pixels, so the 4 starts at 8, the
  // 2 at 16, and the canvas is 24 wide.
  number->SetValue(-42);
  EXPECT_EQ(number->GetValue(), -42);
  EXPECT_EQ(number->GetCanvas()->GetWidth(), 24);
  using Draw = GlyphPainter::Draw;
  const std::vector<Draw> drawn = {{8, 0, 8, 12, 4, 8}, {16, 0, 8, 12, 2, 8}};
  EXPECT_EQ(glyphs.draws, drawn);

  // An image with four frames gives four digits; the others are not wrapped
  // round onto the wrong frames.
  ImageNumber* short4 = MakeNumber("short");
  EXPECT_NE(short4->FindGlyph('3'), nullptr);
  EXPECT_EQ(short4->FindGlyph('4'), nullptr);
  EXPECT_EQ(short4->FindGlyph('9'), nullptr);
  // Without its image the number still takes values.
  ImageNumber* none = MakeNumber("no such image");
  none->SetValue(7);
  EXPECT_EQ(none->GetValue(), 7);
  EXPECT_EQ(none->FindGlyph('7'), nullptr);
}

TEST_F(ImageFontTest, SuffixShowsFromTheNextRefresh) {
  ImageNumber* number = MakeNumber();
  number->AddGlyphs("%", "words");  // a single byte: half of 16 wide
  number->SetValue(7);
  EXPECT_EQ(number->GetCanvas()->GetWidth(), 8);
  // The suffix and its flag are set at once, but the canvas waits for Refresh or a change of
  // value. ClearSuffix redraws by itself, taking the width from 24 back to 16.
  number->SetSuffix("%");
  EXPECT_EQ(number->GetCanvas()->GetWidth(), 8);
  EXPECT_EQ(number->GetSuffix(), "%");
  EXPECT_TRUE(number->GetFontFlags() & ImageFont::kHasSuffix);
  number->Refresh();
  EXPECT_EQ(number->GetCanvas()->GetWidth(), 16);
  number->AddValue(3);  // "10%"
  EXPECT_EQ(number->GetCanvas()->GetWidth(), 24);
  number->ClearSuffix();
  EXPECT_EQ(number->GetCanvas()->GetWidth(), 16);
  EXPECT_FALSE(number->GetFontFlags() & ImageFont::kHasSuffix);
}

TEST_F(ImageFontTest, AddValueStaysInsideTheIntRange) {
  ImageNumber* number = MakeNumber();
  // AddValue stops at the ends of the int range; plain signed overflow would be undefined
  // behaviour.
  number->SetValue(INT_MAX - 1);
  number->AddValue(5);
  EXPECT_EQ(number->GetValue(), INT_MAX);
  number->SetValue(INT_MIN + 1);
  number->AddValue(-5);
  EXPECT_EQ(number->GetValue(), INT_MIN);
}

TEST_F(ImageFontTest, CountingStepsTowardsTheTargetAndEndsOnIt) {
  struct Case {
    const char* what;
    int from, target, step;
    std::vector<int> shown;
  };
  // The last step is cut short to land on the target, so 9 is followed by 10 and not 12. In the
  // final case the magnitude of INT_MIN does not fit an int and counts as INT_MAX: INT_MIN +
  // INT_MAX = -1 comes first, then INT_MAX - 1, then a step of 1. The distance itself is beyond
  // int as well.
  const Case cases[] = {
      {"up by 3", 0, 10, 3, {3, 6, 9, 10}},
      {"step 0 counts by 1", 0, 3, 0, {1, 2, 3}},
      {"down, the step's sign does not matter", 10, 0, 4, {6, 2, 0}},
      {"down with a negative step", 10, 0, -4, {6, 2, 0}},
      {"up with a negative step", 0, 5, -2, {2, 4, 5}},
      {"one step lands on the target", 0, 3, 3, {3}},
      {"already there", 5, 5, 2, {}},
      {"across the whole int range", INT_MIN, INT_MAX, INT_MIN, {-1, INT_MAX - 1, INT_MAX}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    heard.clear();
    ImageNumber* number = MakeNumber();
    number->SetValue(c.from);
    const EventRecord end = MakeEvent(scene->GetId(), kCountDone);
    // A number already on its target still gets a non-zero result and one end record, so a caller
    // waiting for the record is not left hanging.
    EXPECT_NE(number->CountTo(c.target, c.step, 40, &end), 0);
    EXPECT_EQ(RunCount(number), c.shown);
    EXPECT_EQ(number->GetValue(), c.target);
    EXPECT_EQ(Ends(), 1);
    EXPECT_EQ(om->CountActiveActions(), 0);
  }
}

TEST_F(ImageFontTest, CountingIntervals) {
  struct Case {
    int intervalMs;
    uint32_t gap;  // between two shown values
  };
  for (const Case& c : {Case{0, kMinActionInterval}, Case{-10, kMinActionInterval}, Case{100, 100}}) {
    SCOPED_TRACE(c.intervalMs);
    ImageNumber* number = MakeNumber();
    number->SetValue(0);
    number->CountTo(3, 1, c.intervalMs, nullptr);
    std::vector<uint32_t> times;
    int last = 0;
    for (uint32_t t = 0; t < 1000; t += 10) {
      Step(10);
      if (number->GetValue() != last) {
        last = number->GetValue();
        times.push_back(scene->GetTime());
      }
    }
    ASSERT_EQ(times.size(), 3u);
    for (size_t i = 1; i < times.size(); ++i) {
      EXPECT_GE(times[i] - times[i - 1], c.gap) << i;
      // Steps fall on passes of 10 ms, so a gap may run a little over the interval. Intervals of 0
      // and below are raised to kMinActionInterval.
      EXPECT_LT(times[i] - times[i - 1], c.gap + 20) << i;
    }
  }
}

TEST_F(ImageFontTest, StoppedCountingSendsNoEndRecord) {
  heard.clear();
  ImageNumber* number = MakeNumber();
  number->SetValue(0);
  const EventRecord end = MakeEvent(scene->GetId(), kCountDone);
  number->CountTo(100, 1, 30, &end);
  // Reaching 100 would take 100 steps of 30 ms, about 3000 ms, so the count is still under way
  // when it is stopped.
  Run(100);
  number->StopCounting();
  Step();
  const int stoppedAt = number->GetValue();
  EXPECT_GT(stoppedAt, 0);
  EXPECT_LT(stoppedAt, 100);
  Run(500);
  EXPECT_EQ(number->GetValue(), stoppedAt);
  EXPECT_EQ(Ends(), 0);

  // A number destroyed while counting ends its action quietly.
  number->CountTo(200, 1, 30, &end);
  Run(60);
  // The number goes while its action is running, so the pointer is not used after this. The action
  // has to end without sending the record.
  om->RemoveObject(number->GetId());
  Run(200);
  EXPECT_EQ(Ends(), 0);
  EXPECT_EQ(om->CountActiveActions(), 0);
}

}  // namespace
