/*
 * Checks where RichTextView places its nodes and how it scrolls, trims, deletes and repaints,
 * against positions worked out by hand from the font size. A test gets a view from Make, feeds it
 * with AppendText and walks the node list through Lines, Text or Tops, which change nothing. The
 * sums rest on two facts: at size 12 a byte is 6 pixels wide, and line tops lie 14 apart while a
 * line itself is 12 high. Make's default flags repaint within the call, so results can be read at
 * once; the tests that leave that flag out drive the scene with Step or Run first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/canvas_object.h"
#include "engine/core/sprite_object.h"
#include "engine/widgets/inline_object.h"
#include "engine/widgets/rich_text_view.h"
#include "engine/widgets/scroll_bar.h"
#include "tests/engine_core/scene_api_fakes.h"

namespace {

using scenetest::SceneFixture;

// Glyph boxes depend only on the font size (a byte is size / 2 wide, a
// double-byte character size wide), so the layout is exact without fonts.
class LayoutTest : public SceneFixture {
 protected:
  RichTextView* Make(int width, int height, uint32_t flags = RTF_DEFAULT | RTF_REPAINT_AT_ONCE, int fontSize = 12) {
    auto* view = new RichTextView();
    scene->AddObject(view);
    view->Create(width, height, flags, 0);
    view->SetPosition(400, 300);
    // The size applies to text appended afterwards, so a test can change it between appends to mix
    // sizes on one line.
    view->SetFontSize(fontSize);
    return view;
  }
  // The text of each line, lines told apart by their tops.
  static std::vector<std::string> Lines(const RichTextView& v) {
    std::vector<std::string> lines;
    int top = 0;
    for (const TextNode* n = v.GetHead(); n; n = n->next) {
      // The empty() test starts the first line. That line's top is often 0, the same as the
      // initial top, and back() on an empty vector would be undefined.
      if (lines.empty() || n->lineTop != top) lines.emplace_back();
      top = n->lineTop;
      lines.back() += v.NodeText(n);
    }
    return lines;
  }
  static std::string Text(const RichTextView& v) {
    std::string text;
    for (const TextNode* n = v.GetHead(); n; n = n->next) text += v.NodeText(n);
    return text;
  }
  // obj added to the scene showing the test picture at w x h.
  template <typename T>
  T* Picture(T* obj, int w, int h) {
    scene->AddObject(obj);
    ImageInfo ref;
    scene->FindImage(ref, "tiles", 0);
    obj->SetPicture(ref, w, h);
    return obj;
  }
  static std::vector<int> Tops(const RichTextView& v) {
    std::vector<int> tops;
    for (const TextNode* n = v.GetHead(); n; n = n->next)
      if (tops.empty() || tops.back() != n->lineTop) tops.push_back(n->lineTop);
    return tops;
  }
};

// A line break belongs to the end of the line it closes, so the expected lines carry it as their
// last byte.
struct BreakCase {
  const char* name;
  int width;
  const char* text;
  std::vector<std::string> lines;
};

TEST_F(LayoutTest, LinesBreakAtTheWidthAndAtLineBreaks) {
  // At width 60 ten bytes fit exactly (10 x 6) and the eleventh wraps. Nine bytes take 54 and a
  // double-byte character 12 more, 66 in all, so both its bytes move down together.
  const BreakCase cases[] = {
      {"carriage return makes no node", 100, "a\r\nb", {"a\n", "b"}},
      {"wraps at the width", 60, "abcdefghijk", {"abcdefghij", "k"}},
      {"exact fit stays", 60, "abcdefghij", {"abcdefghij"}},
      {"double-byte moves whole", 60, "abcdefghi\xC4\xE3", {"abcdefghi", "\xC4\xE3"}},
      {"two line breaks", 100, "a\n\nb", {"a\n", "\n", "b"}},
      {"lead byte at the end", 100, "ab\xB0", {"ab\xB0"}},
  };
  for (const BreakCase& c : cases) {
    RichTextView* v = Make(c.width, 200);
    v->AppendText(c.text);
    EXPECT_EQ(Lines(*v), c.lines) << c.name;
  }
}

TEST_F(LayoutTest, TrailingLeadByteIsOneNodeAndNothingIsReadPastIt) {
  RichTextView* v = Make(100, 100);
  const std::string text("x\xB0", 2);  // no terminating zero is read past
  v->AppendText(std::string_view(text.data(), text.size()));
  ASSERT_EQ(v->GetNodeCount(), 2);
  // A lead byte with nothing to pair with is kept as a single-byte node. Masking with both flags
  // proves that the double-byte bit is clear too.
  EXPECT_EQ(v->LastNode()->flags & (TN_SINGLE_BYTE | TN_DOUBLE_BYTE), TN_SINGLE_BYTE);
}

TEST_F(LayoutTest, LineSpacingSetsTheDistanceOfLineTops) {
  RichTextView* v = Make(200, 200, RTF_DEFAULT | RTF_REPAINT_AT_ONCE, 14);
  v->AppendText("a\nb\nc");
  EXPECT_EQ(Tops(*v), (std::vector<int>{0, 16, 32}));  // 14 x 1.2 = 16.8
  // A spacing that has been set is added in pixels, 14 + 3 = 17, instead of the factor 1.2.
  // Relayout then applies it to the lines that are already there.
  v->SetLineSpacing(3);
  v->Relayout();
  EXPECT_EQ(Tops(*v), (std::vector<int>{0, 17, 34}));
}

TEST_F(LayoutTest, LineThatGrowsTallerIsPlacedAgain) {
  RichTextView* v = Make(200, 200);
  v->AppendText("ab");
  // This joins the line begun by the append before, at x 12 after two bytes of 6. The line is now
  // 20 high, so the older glyphs move down by 20 - 12 = 8.
  v->AppendText("<size=20>cd");
  const TextNode* a = v->GetHead();
  const TextNode* c = a->next->next;
  EXPECT_EQ(a->x, 0);
  EXPECT_EQ(a->y, 8);  // sits on the bottom of the taller line
  EXPECT_EQ(c->x, 12);
  EXPECT_EQ(c->y, 0);
  v->AppendText("\ne");
  EXPECT_EQ(v->LastNode()->lineTop, 24);  // 20 x 1.2
}

TEST_F(LayoutTest, NodeWiderThanTheAreaTakesALineOfItsOwn) {
  RichTextView* v = Make(30, 200);
  // The double-byte character is 40 wide in an area of 30, so no line can hold it and it is placed
  // alone. After "<>" the size is 12 again, but "b" still starts a new line.
  v->AppendText("a<size=40>\xC4\xE3<>b");
  EXPECT_EQ(Lines(*v), (std::vector<std::string>{"a", "\xC4\xE3", "b"}));
}

TEST_F(LayoutTest, EmptyTextAppendsNothing) {
  RichTextView* v = Make(100, 100);
  EXPECT_EQ(v->AppendText(""), 0);
  EXPECT_EQ(v->AppendText("a"), 1);
  EXPECT_EQ(v->GetNodeCount(), 1);
}

TEST_F(LayoutTest, OldestLinesGoBeyondTheLimit) {
  RichTextView* v = Make(200, 40);
  v->SetMaxLines(3);
  for (const char* line : {"L1\n", "L2\n", "L3\n", "L4\n", "L5\n"}) v->AppendText(line);
  // Dropping lines does not renumber the rest. The five lines stand at 0, 14, 28, 42 and 56, so L3
  // stays at 28 while the origin moves to 26, the bottom of L2. The break that closes L5 does not
  // count as a further line.
  EXPECT_EQ(v->GetLineCount(), 3);
  EXPECT_EQ(Text(*v), "L3\nL4\nL5\n");
  EXPECT_EQ(v->GetOrigin(), 14 + 12);  // bottom of the second line
  EXPECT_EQ(v->GetHead()->lineTop, 28);
  EXPECT_GE(v->GetScrollY(), v->GetOrigin());
}

TEST_F(LayoutTest, TheThousandAndFirstLineDropsTheFirst) {
  RichTextView* v = Make(200, 100);
  // No limit is set here, so this pins the default of 1000 lines. The first line has its own text
  // so that its loss shows at the head.
  for (int i = 0; i < 1000; ++i) v->AppendText(i == 0 ? "first\n" : "x\n");
  EXPECT_EQ(v->GetLineCount(), 1000);
  const int height = v->GetContentHeight();
  v->AppendText("x\n");
  EXPECT_EQ(v->GetLineCount(), 1000);
  EXPECT_EQ(v->NodeText(v->GetHead()), "x");
  // One line of 14 in, the dropped line's 12 out (its gap stays above).
  EXPECT_EQ(v->GetOrigin(), 12);
  EXPECT_EQ(v->GetContentHeight(), height + 14 - 12);
}

TEST_F(LayoutTest, TrimmingKeepsAViewScrolledElsewhereOnTheSameText) {
  RichTextView* v = Make(200, 30, RTF_REPAINT_AT_ONCE);  // does not follow the end
  v->SetMaxLines(20);
  for (int i = 0; i < 20; ++i) v->AppendText("line\n");
  // The twenty lines reach down to 19 x 14 + 12 = 278, so 150 is a valid position and falls on the
  // line from 140 to 152.
  v->ScrollTo(150);
  const TextNode* shown = v->NodeAtOrBelow(v->GetScrollY());
  const int scroll = v->GetScrollY();
  // The twenty-first line pushes out the first. Kept nodes hold their positions, so the unchanged
  // scroll value must find the very same node again.
  v->AppendText("more\n");
  EXPECT_EQ(v->GetScrollY(), scroll);
  EXPECT_EQ(v->NodeAtOrBelow(v->GetScrollY()), shown);
  EXPECT_EQ(v->GetLineCount(), 20);
}

TEST_F(LayoutTest, TrimmingEndsForAnyLimit) {
  // A limit below 1 acts as 1, so the newest line survives. Setting the limit trims at once,
  // without another append.
  for (int limit : {0, -5, 1}) {
    RichTextView* v = Make(200, 40);
    for (int i = 0; i < 4; ++i) v->AppendText("ab\n");
    v->SetMaxLines(limit);
    EXPECT_EQ(v->GetLineCount(), 1) << limit;
    EXPECT_EQ(Text(*v), "ab\n") << limit;
  }
}

struct DeleteCase {
  const char* name;
  const char* text;
  int from, to;  // node indexes; to -1: to the end
  const char* left;
  std::vector<std::string> lines;
};

TEST_F(LayoutTest, DeletingARangeLaysOutTheRestAgain) {
  // The range stops before `to`: 2 to 4 removes c and d. Equal nodes still remove that one node,
  // and a `to` that lies before `from` acts like null, deleting to the end. Removing a line break
  // lets the lines flow together and wrap anew at ten bytes.
  const DeleteCase cases[] = {
      {"middle", "abcdefghijkl", 2, 4, "abefghijkl", {"abefghijkl"}},
      {"equal nodes delete one", "abc", 1, 1, "ac", {"ac"}},
      {"to the end", "abc\ndef", 2, -1, "ab", {"ab"}},
      {"from the head", "abc\ndef", 0, 4, "def", {"def"}},
      {"joins lines", "abc\ndef", 3, 4, "abcdef", {"abcdef"}},
      {"rewraps", "abcdefghij\nk", 10, 11, "abcdefghijk", {"abcdefghij", "k"}},
      {"end before start deletes to the end", "abcd", 2, 1, "ab", {"ab"}},
  };
  for (const DeleteCase& c : cases) {
    RichTextView* v = Make(60, 200);
    v->AppendText(c.text);
    TextNode* from = v->NodeByIndex(c.from);
    TextNode* to = c.to < 0 ? nullptr : v->NodeByIndex(c.to);
    v->DeleteRange(from, to);
    EXPECT_EQ(Text(*v), c.left) << c.name;
    EXPECT_EQ(Lines(*v), c.lines) << c.name;
    // The texts are single-byte, so each byte left is one node, line breaks included.
    EXPECT_EQ(v->GetNodeCount(), static_cast<int>(std::string(c.left).size())) << c.name;
  }
}

TEST_F(LayoutTest, DeletingAnObjectNodeCanKeepTheObject) {
  RichTextView* v = Make(200, 100);
  InlineObject* keep = Picture(new InlineObject(), 10, 10);
  v->AppendText("a");
  v->AppendObject(keep);
  v->AppendText("b");
  ASSERT_EQ(v->GetNodeCount(), 3);
  // The 0 keeps the object in the scene while its node goes. Step runs before the lookup so that a
  // delayed destruction would show.
  v->DeleteObjectNode(keep->GetId(), 0);
  Step();
  EXPECT_EQ(Text(*v), "ab");
  EXPECT_EQ(scene->FindObject(keep->GetId()), keep);
}

TEST_F(LayoutTest, ObjectWiderThanTheAreaIsToldTheAreaFirst) {
  // Answers the notice by taking the width it is offered, which makes the node 50 wide instead of
  // 80. The record proves that the view tells it exactly once.
  struct Shrinking : InlineObject {
    void OnViewResize(int w, int h) override {
      told.push_back(w);
      GetBodySprite()->SetSize(w, 10);
    }
    std::vector<int> told;
  };
  RichTextView* v = Make(50, 100);
  Shrinking* wide = Picture(new Shrinking(), 80, 10);
  v->AppendObject(wide);
  ASSERT_EQ(wide->told, std::vector<int>{50});
  EXPECT_EQ(v->GetHead()->width, 50);
  EXPECT_EQ(v->GetHead()->flags & TN_OBJECT, TN_OBJECT);
}

TEST_F(LayoutTest, ScrollingStepsThreeLinesAndStaysInsideTheContent) {
  RichTextView* v = Make(200, 50, RTF_REPAINT_AT_ONCE);
  for (int i = 0; i < 10; ++i) v->AppendText("line\n");
  const int content = v->GetContentHeight();
  EXPECT_EQ(content, 9 * 14 + 12);
  v->ScrollToEnd();
  EXPECT_EQ(v->GetScrollY(), content - 50);
  // A step is 36, three times the glyph height of 12 and not three line distances of 14. The
  // content is 138 high, so the end is at 138 - 50 = 88 and the step leads to 52.
  v->ScrollUpStep();
  EXPECT_EQ(v->GetScrollY(), content - 50 - 36);
  v->ScrollTo(-100);
  EXPECT_EQ(v->GetScrollY(), 0);
  v->ScrollTo(100000);
  EXPECT_EQ(v->GetScrollY(), content - 50);
  v->ScrollToTop();
  v->ScrollDownStep();
  EXPECT_EQ(v->GetScrollY(), 36);
}

TEST_F(LayoutTest, KeepEndInViewFollowsAppends) {
  RichTextView* v = Make(200, 50);
  for (int i = 0; i < 10; ++i) v->AppendText("line\n");
  EXPECT_EQ(v->GetScrollY(), v->GetContentHeight() - 50);
}

TEST_F(LayoutTest, WheelOnShortContentDoesNothing) {
  RichTextView* v = Make(200, 100);
  v->AppendText("a\nb");
  // The content is 14 + 12 = 26 high in a view of 100, so there is nowhere to go. Turning down, up
  // and down again would reveal a position that slips past either end.
  for (int32_t wheel : {EV_WHEEL_DOWN, EV_WHEEL_UP, EV_WHEEL_DOWN}) {
    v->SendEvent(MakeEvent(v->GetId(), wheel));
    EXPECT_EQ(v->GetScrollY(), 0);
  }
}

TEST_F(LayoutTest, SingleLineScrollsSideways) {
  RichTextView* v = Make(60, 20, RTF_DEFAULT | RTF_SINGLE_LINE | RTF_REPAINT_AT_ONCE);
  v->AppendText("abcdefghijklmnopqrst");  // 120 pixels
  EXPECT_EQ(Lines(*v).size(), 1u);
  EXPECT_EQ(v->GetHead()->y, 20 - 12 - 1);
  EXPECT_EQ(v->GetContentWidth(), 120);
  // Following the end after an append stops at 62, two pixels beyond the text, while ScrollToEnd
  // below stops at 120 - 60 = 60. In a single-line view ScrollTo moves along x.
  EXPECT_EQ(v->GetScrollX(), 120 - 60 + 2);
  v->ScrollTo(0);
  EXPECT_EQ(v->GetScrollX(), 0);
  v->SendEvent(MakeEvent(v->GetId(), EV_SCROLL_RIGHT));  // the bar's step buttons
  EXPECT_EQ(v->GetScrollX(), 60);
  v->SendEvent(MakeEvent(v->GetId(), EV_SCROLL_LEFT));
  EXPECT_EQ(v->GetScrollX(), 0);
  v->ScrollToEnd();
  EXPECT_EQ(v->GetScrollX(), 60);
}

TEST_F(LayoutTest, ScrollBarAppearsWithTallContentAndNarrowsTheText) {
  // The track picture is 12 wide, which is what the text width loses once the bar shows. Picture
  // and string variable are set before Make because the bar already exists, hidden, when Make
  // returns.
  objtest::TestImage track{12, 40, 1};
  paint->images["track"] = &track;
  scene->SetStringVar(22, "track");
  RichTextView* v = Make(200, 50, RTF_DEFAULT | RTF_SCROLL_BARS | RTF_REPAINT_AT_ONCE);
  ASSERT_NE(v->GetVScrollBar(), nullptr);
  EXPECT_FALSE(v->GetVScrollBar()->IsVisible());
  EXPECT_EQ(v->GetTextWidth(), 200);
  for (int i = 0; i < 10; ++i) v->AppendText("line\n");
  EXPECT_TRUE(v->GetVScrollBar()->IsVisible());
  EXPECT_EQ(v->GetTextWidth(), 200 - 12);
  EXPECT_DOUBLE_EQ(v->GetVScrollBar()->Total(), v->GetContentHeight());
  v->Clear();
  EXPECT_FALSE(v->GetVScrollBar()->IsVisible());
  EXPECT_EQ(v->GetTextWidth(), 200);
}

struct AutoHeightCase {
  const char* name;
  uint32_t flags;
  int firstHeight;   // text height after "ab" at size 12
  int secondHeight;  // after "cd" at size 20
};

TEST_F(LayoutTest, AutoHeightResizesOncePerChangeAndSettles) {
  objtest::TestImage track{40, 10, 1};
  paint->images["htrack"] = &track;
  scene->SetStringVar(27, "htrack");
  const uint32_t base = RTF_AUTO_HEIGHT | RTF_KEEP_END_VISIBLE | RTF_REPAINT_AT_ONCE;
  const AutoHeightCase cases[] = {
      {"multi-line takes the content height", base, 12, 20},
      // One line: its glyphs stand a pixel above the bottom edge.
      {"single line takes the line height", base | RTF_SINGLE_LINE, 13, 21},
      {"single line with a scroll bar", base | RTF_SINGLE_LINE | RTF_SCROLL_BARS, 13, 21},
      {"single-line selectable password", base | RTF_SINGLE_LINE | RTF_SELECTABLE | RTF_PASSWORD, 13, 21},
  };
  for (const AutoHeightCase& c : cases) {
    RichTextView* v = Make(60, 40, c.flags);
    v->AppendText("ab");
    EXPECT_EQ(v->GetTextHeight(), c.firstHeight) << c.name;
    // Both runs fit side by side in 60 pixels (12 + 20 = 32), so the text stays on one line and
    // the taller run alone decides the new height.
    v->SetFontSize(20);
    v->AppendText("cd");
    EXPECT_EQ(v->GetTextHeight(), c.secondHeight) << c.name;
    // Settled: nothing changes on another pass, and the glyphs are inside.
    v->EnsureVisible();
    EXPECT_EQ(v->GetTextHeight(), c.secondHeight) << c.name;
    for (const TextNode* n = v->GetHead(); n; n = n->next) EXPECT_LE(n->Bottom(), v->GetTextHeight()) << c.name;
    // Long enough to scroll sideways (and show the bar): still one size.
    v->AppendText("efghijklmnopqrstuvwxyz");
    v->EnsureVisible();
    // The multi-line case is left out: 22 more bytes of 10 pixels wrap and rightly make it taller.
    if (c.flags & RTF_SINGLE_LINE) {
      EXPECT_EQ(v->GetTextHeight(), c.secondHeight) << c.name;
    }
  }
}

// NodeAtOrBelow resumes from where earlier searches ended; whatever happened
// to the list since, it must find what a walk from the head finds.
TEST_F(LayoutTest, NodeSearchAgreesWithAWalkFromTheHead) {
  RichTextView* v = Make(60, 40);
  v->SetMaxLines(30);
  // The plain search to compare with. It passes over hidden nodes and takes the first whose bottom
  // lies below py, so a py in the gap between two lines gives the lower one.
  auto fromHead = [&](int py) -> const TextNode* {
    for (const TextNode* n = v->GetHead(); n; n = n->next)
      if (!(n->flags & TN_HIDDEN) && n->Bottom() > py) return n;
    return nullptr;
  };
  // The positions jump forward and back, by large and small steps, before the origin and far past
  // the end, so a remembered starting point is approached from both sides. A failed ASSERT leaves
  // just this lambda, and the later steps still run.
  auto check = [&](const char* step) {
    for (int py : {v->GetOrigin() - 5, v->GetOrigin(), v->GetOrigin() + 40, v->GetOrigin() + 13, v->GetOrigin() + 200,
                   v->GetOrigin() + 100, v->GetOrigin() + 101, v->GetOrigin() + 99, v->GetOrigin() + 1000})
      ASSERT_EQ(v->NodeAtOrBelow(py), fromHead(py)) << step << " at " << py;
  };
  // The long text has 24 bytes and wraps at ten per line. Forty appends exceed the limit of 30, so
  // the origin has left 0.
  for (int i = 0; i < 40; ++i) v->AppendText(i % 3 ? "line\n" : "a longer line that wraps\n");
  check("appended and trimmed");
  v->SetFontSize(20);
  v->AppendText("ab");
  check("a new line");
  v->SetFontSize(30);
  v->AppendText("cd");  // the last line grows taller: placed again
  check("the last line grew");
  v->HideNode(3);
  v->HideNode(40);
  check("hidden nodes");
  v->ShowAllNodes();
  check("shown again");
  v->DeleteRange(v->NodeByIndex(10), v->NodeByIndex(60));
  check("a range deleted");
  v->SetSize(90, 40);
  check("laid out again at another width");
  // Deletes the node that a search has just returned, the one a remembered position is most likely
  // to point at.
  v->DeleteNode(v->NodeAtOrBelow(v->GetOrigin() + 40));
  check("the found node deleted");
  v->Clear();
  check("cleared");
  v->AppendText("x\ny\n");
  check("new text");
}

TEST_F(LayoutTest, PasswordDrawsStars) {
  RichTextView* v = Make(200, 100, RTF_DEFAULT | RTF_PASSWORD | RTF_REPAINT_AT_ONCE);
  painter.drawn.clear();
  v->AppendText("a\xC4\xE3");
  // There is one star per byte, so a double-byte character draws two and keeps its width.
  EXPECT_TRUE(painter.Drew("*"));
  EXPECT_TRUE(painter.Drew("**"));
  EXPECT_FALSE(painter.Drew("a"));
}

TEST_F(LayoutTest, RepaintsAreCoalesced) {
  // Without RTF_REPAINT_AT_ONCE an append changes the list but paints nothing until the scene
  // steps. The Step before the log is cleared keeps the painting of the new view out of the
  // result.
  RichTextView* v = Make(200, 100, RTF_DEFAULT);
  Step();
  painter.drawn.clear();
  v->AppendText("a");
  v->AppendText("b");
  EXPECT_TRUE(painter.drawn.empty());
  Step();
  Step();
  EXPECT_TRUE(painter.Drew("a"));
  EXPECT_TRUE(painter.Drew("b"));
}

TEST_F(LayoutTest, RepaintRendersOnlyWhatTheCacheDoesNotHold) {
  RichTextView* v = Make(200, 100, RTF_DEFAULT);
  // Returns the glyphs rendered since the last call and empties the log, so each check sees just
  // the latest change. Line breaks render nothing.
  auto rendered = [&] {
    std::string text;
    for (const auto& d : painter.drawn) text += d.text;
    painter.drawn.clear();
    return text;
  };
  v->AppendText("ab\n");
  Run(60);
  EXPECT_EQ(rendered(), "ab");
  v->AppendText("cd");
  Run(60);
  EXPECT_EQ(rendered(), "cd");
  // The second line grows taller: it is rendered again, the first is not.
  v->AppendText("<size=20>e");
  Run(60);
  EXPECT_EQ(rendered(), "cde");
  v->DeleteNodeAt(0);  // a deletion moves glyphs: everything is rendered
  Run(60);
  EXPECT_EQ(rendered(), "bcde");
}

TEST_F(LayoutTest, FaceTableHoldsTwentyNames) {
  RichTextView* v = Make(400, 100);
  std::string markup;
  // The 25 names are more than the table takes. Names beyond the limit are not stored and their
  // nodes have a null face, while earlier names stay valid. Clear leaves two entries, not none.
  for (int i = 0; i < 25; ++i) markup += "<face=f" + std::to_string(i) + ">x";
  v->AppendText(markup);
  EXPECT_EQ(v->GetFaceCount(), RichTextView::kMaxFaces);
  EXPECT_STREQ(v->LastNode()->face, nullptr);
  EXPECT_STREQ(v->GetHead()->face, "f0");
  v->Clear();
  EXPECT_EQ(v->GetFaceCount(), 2);
}

}  // namespace
