/*
 * Checks how markup given to AppendText becomes styled nodes, links, inline objects and hook
 * calls. Tests compare the shown text, joined from the list by Text, and then the colour, flags
 * and size of the node that At finds for a byte of that text. Two subclasses of the view override
 * its hooks, one to record "url_load" values and one to move the parse position. One test feeds
 * random pieces and checks the rules of the list instead of exact results. A tag that is not
 * accepted stays in the text as typed, so the expected strings show refusals directly; a picture
 * that cannot be found vanishes instead.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/widgets/inline_object.h"
#include "engine/widgets/markup_escape.h"
#include "engine/widgets/rich_text_markup.h"
#include "engine/widgets/rich_text_view.h"
#include "tests/engine_core/scene_api_fakes.h"

namespace {

using scenetest::SceneFixture;

// Colours hold red in the lowest byte: red is 0x0000ff and blue 0xff0000. This value differs from
// 0, so a tag that sets black can be told from no tag at all.
constexpr uint32_t kStart = 0x010101;  // a view's initial colour
constexpr uint32_t kStyleBits = TN_ITALIC | TN_UNDERLINE | TN_BOLD | TN_LINK;

// A view that reports "url_load=" values.
struct LoadingView : RichTextView {
  // The hook receives the tag's second element before its first. The record puts them back in tag
  // order, so "a,b,TRUE,d" is kept as "a|b|1|d".
  int LoadUrlHook(const std::string& second, const std::string& first, int flag, const std::string& fourth) override {
    loads.push_back(first + "|" + second + "|" + std::to_string(flag) + "|" + fourth);
    return 1;
  }
  std::vector<std::string> loads;
};

class MarkupTest : public SceneFixture {
 protected:
  LoadingView* Make(uint32_t flags = RTF_DEFAULT | RTF_REPAINT_AT_ONCE | RTF_LINKS) {
    auto* view = new LoadingView();
    scene->AddObject(view);
    view->Create(400, 200, flags, 0);
    view->SetFontSize(12);
    return view;
  }
  static std::string Text(const RichTextView& v) {
    std::string text;
    for (const TextNode* n = v.GetHead(); n; n = n->next) text += v.NodeText(n);
    return text;
  }
  // The node that shows byte `index` of the view's text.
  static const TextNode* At(const RichTextView& v, size_t index) {
    // Positions count the bytes NodeText returns, so a double-byte character covers two indexes
    // and a picture the six bytes of its alt text. An index past the end gives null.
    size_t pos = 0;
    for (const TextNode* n = v.GetHead(); n; n = n->next) {
      const size_t len = v.NodeText(n).size();
      if (index < pos + len) return n;
      pos += len;
    }
    return nullptr;
  }
};

struct StyleCheck {
  size_t index;  // byte of the shown text
  uint32_t colour;
  uint32_t style;  // italic, underline, bold and link bits
  int height;
};

struct MarkupCase {
  const char* name;
  const char* markup;
  const char* shown;
  std::vector<StyleCheck> checks;
};

TEST_F(MarkupTest, TagsEscapesAndCodesShowAsSpecified) {
  // The number after "c=" is the stored value itself, so 255 is red. The hex digits after "color="
  // come in the order red, green, blue: ff0000 becomes 0x0000ff, and a short "ff" fills red first.
  // A size above 1000 is capped, but zero or a negative size refuses the whole tag, which then
  // shows: in "<size=0>x" the x is byte 8.
  const MarkupCase cases[] = {
      {"hash escapes", "##a#<#>#/", "#a<>/", {}},
      {"hash and digits", "#12x", "#12x", {{0, kStart, 0, 12}}},
      {"colour letter", "a#rb", "ab", {{0, kStart, 0, 12}, {1, 0x0000ff, 0, 12}}},
      {"colour letters either case", "#Gx#bY", "xY", {{0, 0x00ff00, 0, 12}, {1, 0xff0000, 0, 12}}},
      {"black, white and yellow letters", "#kx#wy#Yz", "xyz", {{0, 0, 0, 12}, {1, 0xffffff, 0, 12}, {2, 0x00ffff, 0, 12}}},
      {"colour letter inside a tag", "<#y>x<#R,e=i>y", "xy", {{0, 0x00ffff, 0, 12}, {1, 0x0000ff, TN_ITALIC, 12}}},
      {"unknown letter stays", "#qx", "#qx", {{0, kStart, 0, 12}}},
      {"hash and other bytes", "#!abc", "#!abc", {}},
      {"lone hash at the end", "a#", "a#", {}},
      {"decimal colour", "<c=255>x", "x", {{0, 0x0000ff, 0, 12}}},
      {"colour without digits is black", "<c=abc>x", "x", {{0, 0, 0, 12}}},
      {"hex colour", "<color=ff0000>x", "x", {{0, 0x0000ff, 0, 12}}},
      {"short hex colour", "<color=ff>x", "x", {{0, 0x0000ff, 0, 12}}},
      {"several keys", "<c=255,e=b>x", "x", {{0, 0x0000ff, TN_BOLD, 12}}},
      {"underline and italic", "<e=u><e=i>x", "x", {{0, kStart, TN_UNDERLINE | TN_ITALIC, 12}}},
      {"size", "<size=20>x", "x", {{0, kStart, 0, 20}}},
      {"size capped at the maximum", "<size=5000>x", "x", {{0, kStart, 0, 1000}}},
      {"size zero refused", "<size=0>x", "<size=0>x", {{8, kStart, 0, 12}}},
      {"negative size refused", "<size=-4>x", "<size=-4>x", {}},
      {"restore goes to the start", "<c=255><e=b>a<>b", "ab", {{0, 0x0000ff, TN_BOLD, 12}, {1, kStart, 0, 12}}},
      {"style ends with the text", "<c=255>a", "a", {{0, 0x0000ff, 0, 12}}},
      {"unknown tag shows as typed", "<b>x</b>", "<b>x</b>", {{1, kStart, 0, 12}}},
      {"open bracket without close", "a<b", "a<b", {}},
      {"notify vanishes", "a<notify>b", "ab", {{1, kStart, 0, 12}}},
      {"empty tag", "a<>b", "ab", {}},
      {"carriage return dropped", "a\r\nb", "a\nb", {}},
      {"spaced number", "<c= 255>x", "x", {{0, 0x0000ff, 0, 12}}},
  };
  for (const MarkupCase& c : cases) {
    LoadingView* v = Make();
    v->AppendText(c.markup);
    EXPECT_EQ(Text(*v), c.shown) << c.name;
    for (const StyleCheck& k : c.checks) {
      const TextNode* n = At(*v, k.index);
      ASSERT_NE(n, nullptr) << c.name;
      EXPECT_EQ(n->colour, k.colour) << c.name << " @" << k.index;
      // The style bits are masked and compared as a whole, so a bit that should be off fails the
      // check too.
      EXPECT_EQ(n->flags & kStyleBits, k.style) << c.name << " @" << k.index;
      EXPECT_EQ(n->height, k.height) << c.name << " @" << k.index;
    }
  }
}

TEST_F(MarkupTest, EachAppendStartsFromTheViewsStyle) {
  LoadingView* v = Make();
  // No "<>" closes this style, yet it ends with the call: the next append is back at the start
  // colour and not bold.
  v->AppendText("<c=255,e=b>a");
  v->AppendText("b");
  EXPECT_EQ(At(*v, 1)->colour, kStart);
  EXPECT_EQ(At(*v, 1)->flags & TN_BOLD, 0u);
}

TEST_F(MarkupTest, EscapedOutsideTextShowsAsTyped) {
  const std::string typed = "<c=255>#r## <z=tiles> #12";
  LoadingView* v = Make();
  v->AppendText(EscapeMarkup(typed));
  EXPECT_EQ(Text(*v), typed);
  // The typed text holds tags, a colour code and a doubled hash. Equal text shows that none of
  // them was swallowed, and the start colour on every node shows that none was applied.
  for (const TextNode* n = v->GetHead(); n; n = n->next) EXPECT_EQ(n->colour, kStart);
}

TEST_F(MarkupTest, PostedHeapTextIsAppendedAndFreedOnce) {
  LoadingView* v = Make();
  const char line[] = "<e=b>posted";
  // Both event ids lead to the same append, and the markup in the block is parsed as usual. sizeof
  // counts the terminating zero, 12 bytes for 11 characters. Step lets the scene handle the posted
  // events before the text is read.
  for (int32_t id : {static_cast<int32_t>(EV_SYSTEM_TEXT), kRichAppendEvent})
    v->PostEvent(MakeEvent(v->GetId(), id, NewEventBlock(line, sizeof line)));
  Step();
  EXPECT_EQ(Text(*v), "postedposted");
  EXPECT_EQ(v->GetHead()->flags & TN_BOLD, TN_BOLD);
}

TEST_F(MarkupTest, FaceStopsAtSemicolonAndTheSizeStillApplies) {
  LoadingView* v = Make();
  // A semicolon parts keys just as a comma does, so the name ends before it and "size" is read as
  // the next key.
  v->AppendText("<face=\xBA\xDA\xCC\xE5;size=16>x");
  const TextNode* n = v->GetHead();
  ASSERT_NE(n, nullptr);
  EXPECT_STREQ(n->face, "\xBA\xDA\xCC\xE5");
  EXPECT_EQ(n->height, 16);
}

TEST_F(MarkupTest, NoticeLineKeepsTheStyleItStartedWith) {
  // " <z=pic> if you do not press start within <c=255,e=b>%d<> seconds ..."
  LoadingView* v = Make();
  // By bytes of the shown text, the space is 0, the alt text 1 to 6 and " x " 7 to 9, so "15"
  // starts at 10 and y is at 13. The "<>" ends colour and bold after the digits.
  v->AppendText(" <z=tiles> x <c=255,e=b>15<> y\r\n");
  EXPECT_EQ(Text(*v), " [\xCD\xBC\xC6\xAC] x 15 y\n");
  const TextNode* pic = v->GetHead()->next;
  EXPECT_EQ(pic->flags & TN_OBJECT, TN_OBJECT);
  const TextNode* digit = At(*v, 10);
  EXPECT_EQ(digit->code, static_cast<uint32_t>('1'));
  EXPECT_EQ(digit->colour, 0x0000ffu);
  EXPECT_EQ(digit->flags & TN_BOLD, TN_BOLD);
  EXPECT_EQ(At(*v, 13)->colour, kStart);
}

struct LinkCase {
  const char* name;
  const char* markup;
  bool linksOn;
  const char* shown;
  size_t links;
  const char* url;
};

TEST_F(MarkupTest, HyperlinksNeedLinksEnabled) {
  // With links off, an address or its text still shows, but as plain text. With links on,
  // "url_text" needs a text that is not empty, or the tag stays as typed. A blank after the comma
  // belongs to the shown text, and a third element does not show.
  const LinkCase cases[] = {
      {"url shows itself", "<url=http://a.example/>", true, "http://a.example/", 1, "http://a.example/"},
      {"url text", "<url_text=http://b.example/, go><c=255>\r\n", true, " go\n", 1, "http://b.example/"},
      {"url text with hover picture", "<url_text=http://c.example/,see,tiles>", true, "see", 1, "http://c.example/"},
      {"url text needs two elements", "<url_text=http://d.example/>", true, "<url_text=http://d.example/>", 0, ""},
      {"disabled url is plain text", "<url=http://e.example/>", false, "http://e.example/", 0, ""},
      {"disabled url text is plain", "<url_text=http://f.example/,go>", false, "go", 0, ""},
      {"empty url text makes no link", "<url_text=http://g.example/,>", true, "<url_text=http://g.example/,>", 0, ""},
  };
  for (const LinkCase& c : cases) {
    LoadingView* v = Make(RTF_DEFAULT | RTF_REPAINT_AT_ONCE | (c.linksOn ? static_cast<uint32_t>(RTF_LINKS) : 0u));
    v->AppendText(c.markup);
    EXPECT_EQ(Text(*v), c.shown) << c.name;
    ASSERT_EQ(v->GetLinkMap().size(), c.links) << c.name;
    // Without links the map is empty, and the checks below start from begin(), so they must not be
    // reached.
    if (!c.links) {
      for (const TextNode* n = v->GetHead(); n; n = n->next) EXPECT_EQ(n->flags & TN_LINK, 0u) << c.name;
      continue;
    }
    // The map is keyed by a link's first node, which is also what FindLinkObject is asked with.
    // From there the link runs on as long as nodes carry TN_LINK, and the last of them must be
    // marked as the end.
    const TextNode* first = v->GetLinkMap().begin()->first;
    EXPECT_EQ(first, v->GetHead()) << c.name;
    EXPECT_EQ(first->flags & (TN_LINK_FIRST | TN_LINK | TN_UNDERLINE), TN_LINK_FIRST | TN_LINK | TN_UNDERLINE);
    EXPECT_EQ(first->colour, 0xff0000u) << c.name;
    Hyperlink* link = v->FindLinkObject(first);
    ASSERT_NE(link, nullptr) << c.name;
    EXPECT_EQ(link->GetUrl(), c.url) << c.name;
    const TextNode* last = first;
    while (last->next && (last->next->flags & TN_LINK)) last = last->next;
    EXPECT_EQ(last->flags & TN_LINK_LAST, TN_LINK_LAST) << c.name;
    // The colour after the link is the one before it.
    if (last->next) {
      EXPECT_NE(last->next->colour, 0xff0000u) << c.name;
    }
  }
}

// Zero nodeFlags marks a case that makes no object. Then just the text is compared, and width and
// height are unused.
struct ObjectCase {
  const char* name;
  const char* markup;
  bool linksOn;
  const char* shown;  // objects show their alt text
  uint32_t nodeFlags;
  int width, height;
};

TEST_F(MarkupTest, ObjectTagsMakeInlineObjects) {
  // The test picture is 4 by 3. A size counts when both width and height are given, so
  // "tiles,1,20" keeps 4 by 3. A button's alt text is its address. With "m" and "z" in one tag a
  // single object results. A picture that cannot be found takes its tag out of the text, while an
  // empty value leaves the tag standing.
  const ObjectCase cases[] = {
      {"picture at its own size", "<z=tiles>", false, "[\xCD\xBC\xC6\xAC]", TN_OBJECT, 4, 3},
      {"picture frame and size", "<z=tiles,2,20,10>", false, "[\xCD\xBC\xC6\xAC]", TN_OBJECT, 20, 10},
      {"three elements keep the own size", "<z=tiles,1,20>", false, "[\xCD\xBC\xC6\xAC]", TN_OBJECT, 4, 3},
      {"animation shows as a picture", "<m=tiles>", false, "[\xCD\xBC\xC6\xAC]", TN_OBJECT, 4, 3},
      {"button with its link", "<url_btn=http://h.example/,tiles>", true, "http://h.example/",
       TN_OBJECT | TN_BUTTON, 4, 3},
      {"button needs links", "<url_btn=http://h.example/,tiles>", false, "<url_btn=http://h.example/,tiles>", 0, 0,
       0},
      {"missing picture vanishes", "a<z=nothing-here>b", false, "ab", 0, 0, 0},
      {"empty picture value stays", "<z=>", false, "<z=>", 0, 0, 0},
      {"picture wins over the others", "<m=tiles,z=tiles>", false, "[\xCD\xBC\xC6\xAC]", TN_OBJECT, 4, 3},
  };
  for (const ObjectCase& c : cases) {
    LoadingView* v = Make(RTF_DEFAULT | RTF_REPAINT_AT_ONCE | (c.linksOn ? static_cast<uint32_t>(RTF_LINKS) : 0u));
    v->AppendText(c.markup);
    EXPECT_EQ(Text(*v), c.shown) << c.name;
    if (!c.nodeFlags) continue;
    const TextNode* n = v->GetHead();
    ASSERT_NE(n, nullptr) << c.name;
    EXPECT_EQ(n->flags & (TN_OBJECT | TN_BUTTON), c.nodeFlags) << c.name;
    EXPECT_EQ(n->width, c.width) << c.name;
    EXPECT_EQ(n->height, c.height) << c.name;
  }
}

TEST_F(MarkupTest, UrlLoadGoesToTheHookOnlyWhenAsked) {
  LoadingView* off = Make();
  off->AppendText("<url_load=a,b,TRUE,d>");
  EXPECT_EQ(Text(*off), "<url_load=a,b,TRUE,d>");
  EXPECT_TRUE(off->loads.empty());

  LoadingView* on = Make(RTF_DEFAULT | RTF_REPAINT_AT_ONCE | RTF_URL_LOAD);
  // Three elements are enough: TRUE arrives as 1, FALSE as 0, and a missing fourth element as an
  // empty string. A single element is refused and does not reach the hook.
  on->AppendText("<url_load=a,b,TRUE,d>x<url_load=p,q,FALSE>y<url_load=only>z");
  EXPECT_EQ(Text(*on), "xy<url_load=only>z");
  EXPECT_EQ(on->loads, (std::vector<std::string>{"a|b|1|d", "p|q|0|"}));
}

TEST_F(MarkupTest, ArbitraryBytesKeepTheListConsistent) {
  // Pieces that make tags, codes and double-byte characters likely.
  const char* pieces[] = {"<", ">", "#", "#r", "<>", "<c=", "255", "size=", "-3", "e=b", "url=", "url_text=",
                          "url_btn=", "z=", "m=", "tiles", ",", ";", "\r", "\n", "\xB0", "\xA1", "a", " ", "face="};
  // The fixed seed gives the same 300 rounds on every run, so a failure can be repeated.
  std::mt19937 random(1234);
  LoadingView* v = Make(RTF_DEFAULT | RTF_REPAINT_AT_ONCE | RTF_LINKS | RTF_SELECTABLE | RTF_URL_LOAD);
  v->SetMaxLines(5);
  for (int round = 0; round < 300; ++round) {
    std::string markup;
    // The count runs down to 0 inclusive, which gives 1 to 12 pieces per round.
    for (int i = random() % 12; i >= 0; --i) markup += pieces[random() % std::size(pieces)];
    v->AppendText(markup);
    // Every seventh round also deletes a random node, which may be an object or part of a link.
    // Asking for more than two nodes means the deletion does not empty the view.
    if (round % 7 == 0 && v->GetNodeCount() > 2) v->DeleteNodeAt(static_cast<int>(random() % v->GetNodeCount()));
    // Whatever the input, line tops must not decrease along the list and the walk must meet as
    // many nodes as the view reports. Starting from INT32_MIN lets the first node pass at any top.
    int count = 0, top = INT32_MIN;
    for (const TextNode* n = v->GetHead(); n; n = n->next, ++count) {
      EXPECT_GE(n->lineTop, top);
      top = n->lineTop;
      // A node at x 0 may be wider than the area, since it then has a line to itself. One that
      // follows another node must end within the text width.
      if (n->x > 0) {
        EXPECT_LE(n->x + n->Advance(), v->GetTextWidth());
      }
    }
    ASSERT_EQ(count, v->GetNodeCount()) << round;
    EXPECT_LE(v->GetLineCount(), 5);
    // Trimming and deleting must take link entries along, or a key would name a node that is no
    // longer in the list.
    for (const auto& [first, id] : v->GetLinkMap()) EXPECT_TRUE(v->OwnsNode(first));
  }
}

// A view whose "skip=N" key reads on N bytes past its tag, as a view's self
// links do, by moving the parse position.
struct SkippingView : RichTextView {
  int ApplyStyleTag(std::string_view tag) override {
    // Searching backwards from position 0 tests for a prefix; other tags go to the base class. The
    // tag comes without its brackets, so 2 is added to its size, and a negative number counts as
    // 0.
    if (tag.rfind("skip=", 0) != 0) return RichTextView::ApplyStyleTag(tag);
    // The position stands on the tag's "<".
    parsePos_ += tag.size() + 2 + static_cast<size_t>(std::max(0, markup::ReadNumber(tag.substr(5))));
    return 1;
  }
};

TEST_F(MarkupTest, AKeyMayReadOnPastItsTag) {
  // In the first case "<" is at 1 and the tag has 6 bytes, so the position becomes 1 + 6 + 2 + 2 =
  // 11, the index of d. The third case ends with a skip of one byte past the end, which simply
  // ends the text.
  const std::pair<const char*, const char*> cases[] = {
      {"a<skip=2>bcd", "ad"},
      {"a<skip=0>bcd", "abcd"},
      {"<skip=1>x<c=255>y<skip=1>", "y"},
      {"a<skip=9>bc", "a"},  // past the end: the text ends there
      {"a#<skip=1>bc", "a<skip=1>bc"},  // an escaped "<" makes no tag
  };
  for (const auto& [markupText, shown] : cases) {
    auto* v = new SkippingView();
    scene->AddObject(v);
    v->Create(400, 200, RTF_DEFAULT | RTF_REPAINT_AT_ONCE, 0);
    v->AppendText(markupText);
    EXPECT_EQ(Text(*v), shown) << markupText;
  }
}

TEST_F(MarkupTest, ALinesInlineObjectsAreBoundedAndThoseBeyondShowAsText) {
  // Makes the view's bound readable here, so the test follows if its value changes.
  struct View : LoadingView {
    using RichTextView::kMaxLineObjects;
  };
  const int most = View::kMaxLineObjects;
  auto objects = [](const RichTextView& v) {
    int n = 0;
    for (const TextNode* t = v.GetHead(); t; t = t->next) n += (t->flags & TN_OBJECT) != 0;
    return n;
  };
  std::string tags;
  // The two kinds alternate to show that they share one bound. Each tag is nine bytes long, which
  // the multiplication by 9 below depends on.
  for (int i = 0; i < 1000; ++i) tags += i % 2 ? "<m=tiles>" : "<z=tiles>";
  // One line of a thousand picture tags: the first ones are pictures, the
  // rest stays text.
  LoadingView* v = Make();
  v->AppendText(tags);
  EXPECT_EQ(objects(*v), most);
  const std::string shown = Text(*v);
  // Cuts off the tags that became pictures. The rest must stand in the text unbroken, exactly as
  // typed.
  EXPECT_NE(shown.find(tags.substr(static_cast<size_t>(most) * 9)), std::string::npos);
  // Each line of a text has its own bound; so has each appended line.
  LoadingView* w = Make();
  w->AppendText(tags + "\n" + tags);
  EXPECT_EQ(objects(*w), 2 * most);
  // This text continues the second line without a break, yet gets a full bound of its own: the
  // count starts again with each append as well as after a line break.
  w->AppendText(tags);
  EXPECT_EQ(objects(*w), 3 * most);
}

TEST_F(MarkupTest, ClearDestroysObjectsAndLinks) {
  LoadingView* v = Make();
  v->AppendText("<z=tiles><url=http://i.example/>");
  // An object node keeps its object's id in code. Both ids are read before Clear, because the node
  // and the map entry that hold them go with it.
  const int32_t picture = static_cast<int32_t>(v->GetHead()->code);
  const int32_t link = v->GetLinkMap().begin()->second;
  v->Clear();
  Run(50);
  EXPECT_EQ(scene->FindObject(picture), nullptr);
  EXPECT_EQ(scene->FindObject(link), nullptr);
  EXPECT_TRUE(v->GetLinkMap().empty());
  EXPECT_EQ(v->GetNodeCount(), 0);
}

}  // namespace
