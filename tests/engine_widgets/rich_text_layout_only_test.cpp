// Layout without drawing: a view whose drawing is held lays its text out
// exactly as a view that draws after every change, draws nothing while
// held, and draws the same glyphs once when the hold ends.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/canvas_object.h"
#include "engine/widgets/rich_text_view.h"
#include "engine/widgets/scroll_bar.h"
#include "tests/engine_core/scene_api_fakes.h"

namespace {

using scenetest::FakePainter;
using scenetest::SceneFixture;

// One node of the laid-out text. `top` is the top of the node's line, kept apart from `y` because
// nodes of different heights can share a line.
struct Box {
  std::string text;
  int x, y, w, h, top;
  bool operator==(const Box&) const = default;
};

// What the layout gives a view's text, in content coordinates.
struct Layout {
  // These take part in the comparison too, so a held view that scrolls differently or has another
  // text area fails even when its boxes agree.
  int lines = 0, nodes = 0, contentWidth = 0, contentHeight = 0, origin = 0, scrollX = 0, scrollY = 0;
  int textWidth = 0, textHeight = 0;
  std::vector<Box> boxes;
  // One rectangle (left, top, right, bottom) per line of each link run and
  // per image button.
  std::vector<std::array<int, 4>> links;
  bool operator==(const Layout&) const = default;
};

// GoogleTest finds this operator through the type's namespace and prints both layouts when a
// comparison fails, instead of their raw bytes.
std::ostream& operator<<(std::ostream& os, const Layout& l) {
  os << "lines " << l.lines << " nodes " << l.nodes << " content " << l.contentWidth << "x" << l.contentHeight
     << " origin " << l.origin << " scroll " << l.scrollX << "," << l.scrollY << " text " << l.textWidth << "x"
     << l.textHeight << "\n";
  for (const Box& b : l.boxes) os << "  '" << b.text << "' " << b.x << "," << b.y << " " << b.w << "x" << b.h << " top " << b.top << "\n";
  for (const auto& r : l.links) os << "  link " << r[0] << "," << r[1] << "-" << r[2] << "," << r[3] << "\n";
  return os;
}

// Reads the view through const getters and its node list, and asks for no drawing, so it can be
// used in the middle of a hold.
Layout LayoutOf(const RichTextView& v) {
  Layout l;
  l.lines = v.GetLineCount();
  l.nodes = v.GetNodeCount();
  l.contentWidth = v.GetContentWidth();
  l.contentHeight = v.GetContentHeight();
  l.origin = v.GetOrigin();
  l.scrollX = v.GetScrollX();
  l.scrollY = v.GetScrollY();
  l.textWidth = v.GetTextWidth();
  l.textHeight = v.GetTextHeight();
  // True while the last rectangle in `links` may still grow with the next node.
  bool open = false;
  for (const TextNode* n = v.GetHead(); n; n = n->next) {
    l.boxes.push_back({v.NodeText(n), n->x, n->y, n->width, n->height, n->lineTop});
    const bool linked = (n->flags & (TN_LINK | TN_BUTTON)) != 0;
    if (!linked) {
      open = false;
      continue;
    }
    const int right = n->x + n->Advance(), bottom = n->Bottom();
    // `open` is tested first, which keeps back() off an empty list. A link that wraps over two
    // lines gives two rectangles, as the line top changes; two links side by side also give two,
    // as the second starts with TN_LINK_FIRST.
    if (open && l.links.back()[1] == n->lineTop && !(n->flags & TN_LINK_FIRST)) {
      auto& r = l.links.back();
      r[2] = right;
      // The rectangle reaches down to the lowest node of its run on this line.
      r[3] = std::max(r[3], bottom);
    } else {
      l.links.push_back({n->x, n->lineTop, right, bottom});
    }
    // A button without TN_LINK leaves this false, so it keeps a rectangle of its own.
    open = (n->flags & TN_LINK) && !(n->flags & TN_LINK_LAST);
  }
  return l;
}

// Keeps the order of drawing and any repeats, so comparing two lists also catches a glyph drawn
// twice.
std::vector<std::string> DrawnList(const FakePainter& painter) {
  std::vector<std::string> out;
  for (const auto& d : painter.drawn) out.push_back(d.text + "@" + std::to_string(d.x) + "," + std::to_string(d.y));
  return out;
}

struct HoldCase {
  const char* name;
  uint32_t flags;
  int width, height, maxLines;
  // The drawn view appends each piece. The held view takes them by turns through LayoutText and
  // AppendText, so a case needs two pieces or more to use both.
  std::vector<std::string> pieces;
  // Run on both views after the pieces (may be empty).
  std::function<void(RichTextView&)> then;
};

class LayoutOnlyTest : public SceneFixture {
 protected:
  // Every view gets the same position and font size, so two views made from one case can be
  // compared directly, scroll bars included.
  RichTextView* Make(const HoldCase& c) {
    auto* view = new RichTextView();
    scene->AddObject(view);
    view->Create(c.width, c.height, c.flags, 0);
    view->SetPosition(400, 300);
    view->SetFontSize(12);
    if (c.maxLines > 0) view->SetMaxLines(c.maxLines);
    view->Show();
    return view;
  }
  void SetUp() override {
    SceneFixture::SetUp();
    // The painter is given pointers to images that belong to the fixture. String variables 22 and
    // 27 then refer to them by name.
    paint->images["track"] = &track;
    scene->SetStringVar(22, "track");
    paint->images["htrack"] = &htrack;
    scene->SetStringVar(27, "htrack");
  }
  objtest::TestImage track{12, 40, 1};
  objtest::TestImage htrack{40, 10, 1};
};

// With this flag the drawing happens within the call, so the tests can look at the painter without
// running the clock.
constexpr uint32_t kAtOnce = RTF_DEFAULT | RTF_REPAINT_AT_ONCE;

TEST_F(LayoutOnlyTest, HeldViewLaysOutAsADrawnOneAndDrawsItOnceAtTheEnd) {
  const HoldCase cases[] = {
      {"wrapping at the width", kAtOnce, 60, 100, 0, {"abcdefghijklmnopqrstuvwxyz0123456789"}, {}},
      {"line breaks", kAtOnce, 100, 100, 0, {"a\r\nb\n\nc", "d\n"}, {}},
      {"a line grows taller and is placed again", kAtOnce, 100, 100, 0, {"ab", "<size=20>\xC4\xE3<>cd", "\ne"}, {}},
      {"double-byte characters move whole", kAtOnce, 60, 100, 0, {"abcdefghi\xC4\xE3\xC4\xE3"}, {}},
      {"links", kAtOnce | RTF_LINKS, 90, 100, 0,
       {"see <url=http://a.test/x> and <url_text=http://b.test/,the b link> end"}, {}},
      {"pictures by name", kAtOnce, 80, 100, 0, {"<z=tiles> pic <z=tiles,0,30,20> big <z=missing>x"}, {}},
      {"oldest lines dropped", kAtOnce, 100, 40, 3, {"L1\n", "L2\n", "L3\n", "L4\n", "L5\n", "L6"}, {}},
      {"a scroll bar narrows the text", kAtOnce | RTF_SCROLL_BARS, 80, 30, 0,
       {"one two three four five six seven eight nine ten eleven"}, {}},
      {"a scroll bar comes and goes", kAtOnce | RTF_SCROLL_BARS, 80, 30, 0,
       {"one two three four five six seven eight nine ten eleven"},
       [](RichTextView& v) { v.DeleteRange(v.NodeByIndex(5), nullptr); }},
      {"single line with a scroll bar", kAtOnce | RTF_SINGLE_LINE | RTF_SCROLL_BARS, 60, 20, 0,
       {"abcdefghijklmnopqrstuvwxyz"}, {}},
      {"single line scrolls sideways", kAtOnce | RTF_SINGLE_LINE, 60, 20, 0, {"abcdefghijklmnopqrstuvwxyz"}, {}},
      {"auto height", kAtOnce | RTF_AUTO_HEIGHT, 60, 100, 0, {"abcdefghijklmnop", "qrstuvwxyz"}, {}},
      {"caret insertion", kAtOnce | RTF_CARET | RTF_SELECTABLE, 100, 60, 0, {"abcdef"},
       [](RichTextView& v) {
         v.PlaceCaret(v.NodeByIndex(2));
         v.AppendText("XY<c=255>Z");
       }},
      {"deleting and resizing", kAtOnce | RTF_SELECTABLE, 60, 60, 0, {"abcdefghijkl\nmnopqrstuvwxyz0123"},
       [](RichTextView& v) {
         // Both ends are looked up before anything is deleted, and the range takes in the line
         // break. Selecting comes last, so the selection canvases compared below belong to the
         // resized text.
         v.DeleteRange(v.NodeByIndex(3), v.NodeByIndex(14));
         v.SetSize(40, 50);
         v.SelectAll();
       }},
      {"scrolled back", kAtOnce, 100, 30, 0, {"1\n2\n3\n4\n5\n6\n7"},
       [](RichTextView& v) {
         // Seven lines of 14 pixels overflow the 30-pixel view, so there is room to step down from
         // the top.
         v.ScrollToTop();
         v.ScrollDownStep();
       }},
  };
  for (const HoldCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The view that draws after every change.
    RichTextView* drawn = Make(c);
    for (const std::string& piece : c.pieces) drawn->AppendText(piece);
    if (c.then) c.then(*drawn);
    // Drops the glyphs drawn after each piece. The full repaint then gives the reference: the
    // final text drawn once.
    painter.drawn.clear();
    drawn->Repaint(0);
    const std::vector<std::string> glyphs = DrawnList(painter);
    const Layout expected = LayoutOf(*drawn);
    // Two empty layouts would also be equal and prove nothing.
    ASSERT_GT(expected.nodes, 0);

    // The same work with drawing held, the pieces laid out through the
    // layout step alone and the whole append by turns.
    painter.drawn.clear();
    RichTextView* held = Make(c);
    held->HoldDrawing();
    int i = 0;
    // The first piece goes through LayoutText, the second through AppendText, the third through
    // LayoutText again: for "L1\n", "L2\n", "L3\n" only "L2\n" is a whole append.
    for (const std::string& piece : c.pieces) (i++ % 2 ? held->AppendText(piece) : held->LayoutText(piece));
    if (c.then) c.then(*held);
    EXPECT_TRUE(painter.drawn.empty());
    EXPECT_TRUE(held->IsDrawOwed());
    // Compared before the release, which shows that the layout is finished during the hold and
    // does not wait for the drawing.
    EXPECT_EQ(LayoutOf(*held), expected);

    held->ReleaseDrawing();
    EXPECT_FALSE(held->IsDrawOwed());
    EXPECT_EQ(DrawnList(painter), glyphs);
    // Compared again, since drawing must not move anything that the layout placed.
    EXPECT_EQ(LayoutOf(*held), expected);
    // What drawing also places: the canvases at the text area's size, the
    // scroll bar's range, the selection's highlight.
    EXPECT_EQ(held->GetCanvas()->PixelWidth(), held->GetTextWidth());
    EXPECT_EQ(held->GetCanvas()->PixelHeight(), held->GetTextHeight());
    // Goes through both getters by member pointer, so the vertical and horizontal bars get the
    // same checks.
    for (auto bar : {&RichTextView::GetVScrollBar, &RichTextView::GetHScrollBar}) {
      ScrollBar* got = (held->*bar)();
      ScrollBar* want = (drawn->*bar)();
      // Stops the test when just one view has the bar; after it, a non-null `got` means that
      // `want` can be used too.
      ASSERT_EQ(got == nullptr, want == nullptr);
      if (!got) continue;
      EXPECT_EQ(got->IsVisible(), want->IsVisible());
      if (!want->IsVisible()) continue;  // a hidden bar's place does not matter
      EXPECT_DOUBLE_EQ(got->GetX(), want->GetX());
      EXPECT_DOUBLE_EQ(got->GetY(), want->GetY());
      EXPECT_DOUBLE_EQ(got->GetWidth(), want->GetWidth());
      EXPECT_DOUBLE_EQ(got->GetHeight(), want->GetHeight());
      EXPECT_DOUBLE_EQ(got->Total(), want->Total());
      EXPECT_DOUBLE_EQ(got->Position(), want->Position());
    }
    if (CanvasObject* sel = held->GetSelectionCanvas()) {
      EXPECT_EQ(sel->IsVisible(), drawn->GetSelectionCanvas()->IsVisible());
    }
    // The views stay in the scene at the place the next pair will take, so they are hidden first.
    drawn->Hide();
    held->Hide();
  }
}

TEST_F(LayoutOnlyTest, LayoutTextDrawsNothingAndAppendTextDrawsOnce) {
  const HoldCase c{"", kAtOnce, 100, 60, 0, {}, {}};
  RichTextView* v = Make(c);
  painter.drawn.clear();
  // Empty text changes nothing and leaves no drawing owed, unlike the next call.
  EXPECT_EQ(v->LayoutText(""), 0);
  EXPECT_FALSE(v->IsDrawOwed());
  EXPECT_EQ(v->LayoutText("ab\ncd"), 1);
  // The line break is a node of its own: two letters, the break and two letters make 5. The line
  // count is 1 although the text stands on two rows.
  EXPECT_EQ(v->GetNodeCount(), 5);
  EXPECT_EQ(v->GetLineCount(), 1);
  EXPECT_TRUE(painter.drawn.empty());
  EXPECT_TRUE(v->IsDrawOwed());
  // The next repaint draws what the layout step left, each glyph once.
  v->AppendText("e");
  EXPECT_FALSE(v->IsDrawOwed());
  EXPECT_EQ(DrawnList(painter), (std::vector<std::string>{"a@0,0", "b@6,0", "c@0,14", "d@6,14", "e@12,14"}));
}

TEST_F(LayoutOnlyTest, HoldsNestAndOnlyTheLastReleaseDraws) {
  const HoldCase c{"", kAtOnce, 100, 60, 0, {}, {}};
  RichTextView* v = Make(c);
  painter.drawn.clear();
  v->HoldDrawing();
  v->HoldDrawing();
  v->AppendText("ab");
  // Two holds less one release leave the drawing held, so "c" below still only joins what is owed.
  v->ReleaseDrawing();
  EXPECT_TRUE(v->IsDrawingHeld());
  EXPECT_TRUE(painter.drawn.empty());
  v->AppendText("c");
  v->ReleaseDrawing();
  EXPECT_FALSE(v->IsDrawingHeld());
  EXPECT_EQ(DrawnList(painter), (std::vector<std::string>{"a@0,0", "b@6,0", "c@12,0"}));
  // Nothing owed: a release without a hold draws nothing more.
  painter.drawn.clear();
  v->ReleaseDrawing();
  EXPECT_TRUE(painter.drawn.empty());
}

TEST_F(LayoutOnlyTest, HeldResizeAndClearWaitForTheDrawing) {
  const HoldCase c{"", kAtOnce, 100, 60, 0, {}, {}};
  RichTextView* v = Make(c);
  // Appended before the hold, so the canvas already has its 100-pixel width and a picture when the
  // resize comes.
  v->AppendText("abc");
  v->HoldDrawing();
  v->SetSize(80, 40);
  EXPECT_EQ(v->GetTextWidth(), 80);
  // The pixels keep the old size (and picture) until the drawing.
  EXPECT_EQ(v->GetCanvas()->PixelWidth(), 100);
  // The release draws just the state at the end: "abc" was cleared during the hold and must not
  // appear.
  v->Clear();
  v->AppendText("de");
  painter.drawn.clear();
  v->ReleaseDrawing();
  EXPECT_EQ(v->GetCanvas()->PixelWidth(), 80);
  EXPECT_EQ(v->GetCanvas()->PixelHeight(), 40);
  EXPECT_EQ(DrawnList(painter), (std::vector<std::string>{"d@0,0", "e@6,0"}));
}

TEST_F(LayoutOnlyTest, DelayedRepaintsWhileHeldDrawNothing) {
  const HoldCase c{"", RTF_DEFAULT, 100, 60, 0, {}, {}};
  RichTextView* v = Make(c);
  // Lets any repaint left from making the view pass before the list is cleared.
  Step();
  painter.drawn.clear();
  v->HoldDrawing();
  v->AppendText("ab");
  Run(60);  // the delayed repaint comes and goes
  EXPECT_TRUE(painter.drawn.empty());
  // The repaint that passed during the hold must not use up the debt, or the release would have
  // nothing to draw.
  EXPECT_TRUE(v->IsDrawOwed());
  v->ReleaseDrawing();
  EXPECT_EQ(DrawnList(painter), (std::vector<std::string>{"a@0,0", "b@6,0"}));
  painter.drawn.clear();
  // A second wait shows that no delayed repaint is left over to draw the same glyphs again after
  // the release.
  Run(60);
  EXPECT_TRUE(painter.drawn.empty());
}

}  // namespace
