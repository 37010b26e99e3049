/*
 * Checks how a RichTextView answers mouse, keys and clipboard: selecting, copying, caret moves,
 * editing at the caret, link hover and link opening. The fixture swaps the clipboard for two
 * lambdas, registers a probe under the cursor's name and places views so that a test can aim at
 * one character. A typical test appends markup, calls the view's handlers directly and then reads
 * the caret node, the copied strings or the recorded links. The caret is a pointer to the node it
 * stands before, and null means the end of the text. Clicks on link objects are posted, so they
 * need Step() before the result shows.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/core/canvas_object.h"
#include "engine/core/engine_events.h"
#include "engine/widgets/button.h"
#include "engine/widgets/inline_object.h"
#include "engine/widgets/rich_text_view.h"
#include "platform/open_link.h"
#include "tests/engine_core/scene_api_fakes.h"
#include "tests/engine_widgets/widget_test_support.h"

namespace {

using scenetest::SceneFixture;
using widgettest::Fire;

// A view that keeps the links it is asked to open instead of opening them.
struct LinkView : RichTextView {
  void OpenLink(const std::string& url) override { opened.push_back(url); }
  std::vector<std::string> opened;
};

// Takes the place of the mouse cursor object, which the view reaches through its registered name.
// Message ids are kept in order of arrival, so seen.back() is the cursor shape requested last.
struct CursorProbe : objtest::Probe {
  int OnEvent(const EventRecord& r) override {
    seen.push_back(r.messageId);
    return 1;
  }
  std::vector<int32_t> seen;
};

class SelectionTest : public SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    // The hooks are set on the class, not on one view, so they serve whichever views a test makes.
    // Both lambdas capture this, which is why TearDown has to replace them before the fixture is
    // destroyed. pasteText is read at the moment of pasting, so a test can set it at any time
    // before that.
    RichTextView::SetClipboard({[this](const std::string& text) {
                                  copied.push_back(text);
                                  return true;
                                },
                                [this] { return pasteText; }});
    cursor = new CursorProbe();
    om->AddObject(cursor, nullptr);
    cursor->SetName(kCursorObjectName);
  }
  void TearDown() override {
    RichTextView::SetClipboard({});
    SceneFixture::TearDown();
  }
  // 200 x 100 at (400, 300): the text rectangle starts at (300, 250).
  LinkView* Make(uint32_t flags = RTF_DEFAULT | RTF_SELECTABLE | RTF_REPAINT_AT_ONCE | RTF_LINKS) {
    auto* view = new LinkView();
    scene->AddObject(view);
    view->Create(200, 100, flags, 0);
    view->SetPosition(400, 300);
    // The x positions in the tests rest on this size: a Latin character is 6 pixels wide and a
    // Chinese one 12. Changing it shifts the character under each hard-coded point.
    view->SetFontSize(12);
    return view;
  }
  // Window point of a content point.
  static int X(int px) { return 300 + px; }
  static int Y(int py) { return 250 + py; }
  void Press(RichTextView* v, int px, int py) { v->OnMouseDown(X(px), Y(py)); }
  void DragTo(RichTextView* v, int px, int py) { v->OnDrag(X(px), Y(py)); }
  // The button goes up at window point (0, 0), which lies outside the view. The selection must
  // therefore come from the last drag position and not from where the button was released.
  void Release(RichTextView* v) { v->OnMouseUp(0, 0); }
  // Turns a node pointer into its position by walking the list, so expectations can be written as
  // numbers. A null caret matches no node and gives -1, as does a node that belongs to another
  // list.
  static int IndexOf(const RichTextView* v, const TextNode* node) {
    int i = 0;
    for (const TextNode* n = v->GetHead(); n; n = n->next, ++i)
      if (n == node) return i;
    return -1;  // none: the end
  }
  // Sends a key event with the code in the one field that fits the event: keyDown for EV_KEY_DOWN,
  // otherwise keyUp.
  void Key(RichTextView* v, int32_t id, int vk) {
    InputData in;
    (id == EV_KEY_DOWN ? in.keyDown : in.keyUp) = vk;
    Fire(v, id, in);
  }

  std::vector<std::string> copied;
  std::string pasteText;
  CursorProbe* cursor = nullptr;
};

// A press or drag falls before or after a character depending on which half is hit. The fifth
// character covers x 24 to 29, so 29 lies in its right half and the "o" is included.
TEST_F(SelectionTest, DragSelectsAndCopyTakesTheSelectedBytes) {
  LinkView* v = Make();
  v->AppendText("hello world\nnext");
  Press(v, 1, 5);
  DragTo(v, 29, 5);  // right half of the fifth character
  Release(v);
  v->Copy();
  ASSERT_EQ(copied.size(), 1u);
  EXPECT_EQ(copied[0], "hello");
  // Backwards over the line end: the line break comes along as "\n".
  Press(v, 20, 17);
  // The press at x 20 hits the left half of "t" (18 to 23), so the selection stops before it. The
  // drag ends at x 40, in the right half of "w" (36 to 41), so it begins after that letter. The
  // ends are swapped into text order, giving "orld\nnex". This copy goes through the event instead
  // of a direct call, which covers both ways in.
  DragTo(v, 40, 5);
  Release(v);
  v->SendEvent(MakeEvent(v->GetId(), kRichCopyEvent));
  ASSERT_EQ(copied.size(), 2u);
  EXPECT_EQ(copied[1], "orld\nnex");
}

// Copy is refused for two separate reasons. The first call comes between press and release; the
// second has a finished selection of the whole text, so the password flag alone must stop it.
TEST_F(SelectionTest, CopyIsRefusedWhileDraggingAndForPasswords) {
  LinkView* v = Make();
  v->AppendText("secret");
  Press(v, 0, 5);
  DragTo(v, 30, 5);
  v->Copy();  // still dragging
  EXPECT_TRUE(copied.empty());
  Release(v);
  v->SelectAll();
  v->SetViewFlags(v->GetViewFlags() | RTF_PASSWORD);
  v->Copy();
  EXPECT_TRUE(copied.empty());
}

// The selection mixes plain text with objects. A picture is copied as its alternative text in
// square brackets, a link button as its address, the two-byte character unchanged, and "\r\n" as a
// single "\n".
TEST_F(SelectionTest, SelectAllCopiesObjectsAsTheirAltText) {
  LinkView* v = Make();
  v->AppendText("a<z=tiles>\xC4\xE3\r\n<url_btn=http://b.example/,tiles>");
  v->SelectAll();
  v->Copy();
  ASSERT_EQ(copied.size(), 1u);
  EXPECT_EQ(copied[0], "a[\xCD\xBC\xC6\xAC]\xC4\xE3\nhttp://b.example/");
}

TEST_F(SelectionTest, CtrlCCopiesThroughKeyEvents) {
  LinkView* v = Make();
  v->AppendText("abc");
  v->SelectAll();
  Key(v, EV_KEY_DOWN, 'C');
  EXPECT_TRUE(copied.empty());
  // Key code 0x11 counts as Ctrl while it is down. Of the three C presses only the second falls
  // between its down and up events, so exactly one copy is expected.
  Key(v, EV_KEY_DOWN, 0x11);
  Key(v, EV_KEY_DOWN, 'C');
  Key(v, EV_KEY_UP, 0x11);
  Key(v, EV_KEY_DOWN, 'C');
  EXPECT_EQ(copied, std::vector<std::string>{"abc"});
}

// Ctrl comes from the keyboard's modifier state, so a Ctrl pressed while
// another object had the focus still counts.
TEST_F(SelectionTest, CtrlCUsesTheKeyboardModifierState) {
  LinkView* v = Make();
  v->AppendText("abc");
  v->SelectAll();
  SDL_SetModState(KMOD_RCTRL);
  EXPECT_TRUE(v->IsCtrlHeld());
  Key(v, EV_KEY_DOWN, 'C');
  SDL_SetModState(KMOD_SHIFT);
  EXPECT_FALSE(v->IsCtrlHeld());
  Key(v, EV_KEY_DOWN, 'C');
  SDL_SetModState(KMOD_NONE);
  EXPECT_EQ(copied, std::vector<std::string>{"abc"});
}

// A double click takes one Chinese character but a whole run of Latin letters. A run ends at a
// blank, a line break or the end of the text, and the break itself is left out: the second line
// gives "cd", not "cd\n".
TEST_F(SelectionTest, DoubleClickSelectsACharacterOrAWord) {
  struct Case {
    const char* name;
    int px, py;
    const char* selected;
  };
  const Case cases[] = {
      {"Chinese character alone", 31, 5, "\xBA\xC3"},  // the second one, at x 30..41
      {"Latin word to the space", 2, 5, "ab"},
      {"word at the line end", 3, 19, "cd"},         // second line "cd\n"
      {"word at the end of the text", 3, 33, "ef"},  // third line
  };
  for (const Case& c : cases) {
    LinkView* v = Make();
    v->AppendText("ab \xC4\xE3\xBA\xC3\ncd\nef");
    v->OnDoubleClick(X(c.px), Y(c.py));
    // Emptied just before Copy, so the size check counts this case's copy and not those of earlier
    // cases.
    copied.clear();
    v->Copy();
    ASSERT_EQ(copied.size(), 1u) << c.name;
    EXPECT_EQ(copied[0], c.selected) << c.name;
  }
}

// Each drag event outside the area scrolls by a fixed step, however far away the mouse is: three
// lines of 12 pixels make 36. Thirty lines leave enough text below the 100-pixel view for two such
// steps.
TEST_F(SelectionTest, DraggingOutsideTheAreaScrollsThreeLines) {
  LinkView* v = Make(RTF_SELECTABLE | RTF_REPAINT_AT_ONCE);
  for (int i = 0; i < 30; ++i) v->AppendText("line\n");
  Press(v, 5, 5);
  v->OnDrag(X(5), Y(150));  // below the area
  EXPECT_EQ(v->GetScrollY(), 36);
  v->OnDrag(X(5), Y(150));
  EXPECT_EQ(v->GetScrollY(), 72);
  v->OnDrag(X(5), Y(-20));  // above it
  EXPECT_EQ(v->GetScrollY(), 36);
  Release(v);
}

TEST_F(SelectionTest, ClickRightOfALineEndsBeforeItsLineBreak) {
  LinkView* v = Make(RTF_DEFAULT | RTF_SELECTABLE | RTF_CARET | RTF_REPAINT_AT_ONCE);
  v->AppendText("abc\ndef");
  Press(v, 150, 5);
  // Index 3 is the line break itself, so text typed here would go to the end of the first line and
  // not to the start of the second.
  EXPECT_EQ(IndexOf(v, v->GetCaretNode()), 3);
  EXPECT_TRUE(v->IsCaretShown());
  Press(v, 150, 19);  // right of the last line: the end
  EXPECT_EQ(v->GetCaretNode(), nullptr);
}

struct CaretStep {
  const char* name;
  void (RichTextView::*move)();
  int expected;  // node index, -1 the end
};

// A vertical move goes by the column of the current position; the column from before a shorter
// line is not remembered. From column 3 (node 3) the caret drops to the break at node 7, which is
// column 2, and the next move down lands on node 10, column 2 of the last line, not on node 11.
TEST_F(SelectionTest, CaretMovesByCharactersAndLines) {
  LinkView* v = Make(RTF_DEFAULT | RTF_SELECTABLE | RTF_CARET | RTF_REPAINT_AT_ONCE);
  v->AppendText("abcd\nef\nghij");  // a0 b1 c2 d3 \n4 e5 f6 \n7 g8 h9 i10 j11
  v->PlaceCaret(v->NodeByIndex(2));
  const CaretStep steps[] = {
      {"right", &RichTextView::MoveCaretRight, 3},
      {"down to a shorter line", &RichTextView::MoveCaretDown, 7},
      {"down keeps the column", &RichTextView::MoveCaretDown, 10},
      {"up", &RichTextView::MoveCaretUp, 7},
      {"left", &RichTextView::MoveCaretLeft, 6},
      {"left", &RichTextView::MoveCaretLeft, 5},
      {"left over the line break", &RichTextView::MoveCaretLeft, 4},
      {"up from the first line stays", &RichTextView::MoveCaretUp, 4},
  };
  for (const CaretStep& s : steps) {
    (v->*s.move)();
    EXPECT_EQ(IndexOf(v, v->GetCaretNode()), s.expected) << s.name;
  }
  v->PlaceCaret(v->NodeByIndex(11));
  v->MoveCaretRight();
  EXPECT_EQ(v->GetCaretNode(), nullptr);
  v->MoveCaretDown();  // from the last line: stays at the end
  EXPECT_EQ(v->GetCaretNode(), nullptr);
}

// With a selection, left and right do not step a character: they drop the selection and put the
// caret at its start or end. The selection runs from b to d, so left gives node 1 and right gives
// node 4. Down starts from that end, column 4, and reaches node 11, since the second line begins
// at node 7.
TEST_F(SelectionTest, ArrowKeysCollapseASelectionFirst) {
  LinkView* v = Make(RTF_DEFAULT | RTF_SELECTABLE | RTF_CARET | RTF_REPAINT_AT_ONCE);
  v->AppendText("abcdef\nghijkl");
  auto select = [&] {
    Press(v, 7, 5);   // before b
    DragTo(v, 22, 5);  // after d
    Release(v);
    // A failed ASSERT inside the lambda leaves the lambda but not the test, so the checks after
    // select() still run.
    ASSERT_TRUE(v->HasSelection());
  };
  select();
  v->MoveCaretLeft();
  EXPECT_FALSE(v->HasSelection());
  EXPECT_EQ(IndexOf(v, v->GetCaretNode()), 1);
  select();
  v->MoveCaretRight();
  EXPECT_EQ(IndexOf(v, v->GetCaretNode()), 4);
  select();
  v->MoveCaretDown();  // collapses to the end, then one line down
  EXPECT_EQ(IndexOf(v, v->GetCaretNode()), 11);
}

TEST_F(SelectionTest, DeletingAtTheCaret) {
  LinkView* v = Make(RTF_DEFAULT | RTF_SELECTABLE | RTF_CARET | RTF_REPAINT_AT_ONCE);
  v->AppendText("abc");
  v->PlaceCaret(v->GetHead());
  v->DeleteBackward();  // at the head: nothing
  EXPECT_EQ(v->GetNodeCount(), 3);
  // The caret stands before "c": deleting backward removes "b", deleting forward removes "c".
  // Nothing is left behind the caret, so it becomes null, the end.
  v->PlaceCaret(v->NodeByIndex(2));
  v->DeleteBackward();
  v->DeleteForward();
  EXPECT_EQ(v->GetNodeCount(), 1);
  EXPECT_EQ(v->NodeText(v->GetHead()), "a");
  EXPECT_EQ(v->GetCaretNode(), nullptr);
  v->AppendText("xy");  // typed at the caret
  v->PlaceCaret(v->GetHead());
  // In a view with a caret, AppendText inserts at the caret instead of at the end. The colour tag
  // yields no node of its own, so only "z" appears in front of "axy".
  v->AppendText("<c=255>z");
  std::string text;
  for (const TextNode* n = v->GetHead(); n; n = n->next) text += v->NodeText(n);
  EXPECT_EQ(text, "zaxy");
}

// A 60-pixel view holds ten Latin characters of 6 pixels, so every insertion or deletion early in
// the text moves characters across the line break.
TEST_F(SelectionTest, InsertingAndDeletingAtTheCaretRewrapsTheLines) {
  auto* v = new LinkView();
  scene->AddObject(v);
  v->Create(60, 100, RTF_DEFAULT | RTF_SELECTABLE | RTF_CARET | RTF_REPAINT_AT_ONCE, 0);
  v->SetFontSize(12);
  // Rebuilds the displayed lines from the layout: a new string starts whenever lineTop differs
  // from that of the previous node.
  auto lines = [&] {
    std::vector<std::string> out;
    int top = -1;
    for (const TextNode* n = v->GetHead(); n; n = n->next) {
      if (out.empty() || n->lineTop != top) out.emplace_back();
      top = n->lineTop;
      out.back() += v->NodeText(n);
    }
    return out;
  };
  v->AppendText("abcdefghijklmno");
  TextNode* d = v->NodeByIndex(3);
  v->PlaceCaret(d);
  v->AppendText("XY");
  EXPECT_EQ(lines(), (std::vector<std::string>{"abcXYdefgh", "ijklmno"}));
  // Inserting keeps the caret on the same node object, so "d" is still the node after the caret
  // although its index moved from 3 to 5.
  EXPECT_EQ(v->GetCaretNode(), d);
  EXPECT_EQ(v->GetNodeCount(), 17);
  v->DeleteBackward();
  v->DeleteBackward();
  EXPECT_EQ(lines(), (std::vector<std::string>{"abcdefghij", "klmno"}));
  // A selection typed over is replaced.
  const IntRect r = v->GetTextRect();
  // This view was not placed by Make(), so the points are taken from its own text rectangle and
  // not from X() and Y(). Selected are "a" to "l", twelve characters across the wrapped line,
  // which "Z" then replaces.
  v->OnMouseDown(r.left + 1, r.top + 5);
  v->OnDrag(r.left + 10, r.top + 19);  // before m
  Release(v);
  v->AppendText("Z");
  EXPECT_EQ(lines(), (std::vector<std::string>{"Zmno"}));
  // The count is 0 although one line of text is displayed.
  EXPECT_EQ(v->GetLineCount(), 0);
  EXPECT_EQ(IndexOf(v, v->GetCaretNode()), 1);
}

// A move within the same link keeps it hovered, and leaving it resets the id to 0, hides the hover
// sprite and sends the arrow. Node 2 is the first linked character, after "ab".
TEST_F(SelectionTest, LinkHoverEntersLeavesAndShowsTheHand) {
  LinkView* v = Make();
  v->AppendText("ab<url_text=http://c.example/,link,tiles> cd");  // "link" at x 12..35
  Hyperlink* link = v->FindLinkObject(v->NodeByIndex(2));
  ASSERT_NE(link, nullptr);
  v->OnMouseMove(X(14), Y(5));
  EXPECT_EQ(v->GetHoveredLinkId(), link->GetId());
  EXPECT_TRUE(link->GetHoverSprite()->IsVisible());
  EXPECT_EQ(cursor->seen.back(), EV_CURSOR_HAND);
  v->OnMouseMove(X(30), Y(5));  // still the same link
  EXPECT_EQ(v->GetHoveredLinkId(), link->GetId());
  v->OnMouseMove(X(2), Y(5));
  EXPECT_EQ(v->GetHoveredLinkId(), 0);
  EXPECT_FALSE(link->GetHoverSprite()->IsVisible());
  EXPECT_EQ(cursor->seen.back(), EV_CURSOR_ARROW);
  v->OnMouseMove(X(150), Y(80));  // over nothing
  EXPECT_EQ(cursor->seen.back(), EV_CURSOR_ARROW);
}

// The link covers x 12 to 35. A press at 34 would put the caret after the last linked character,
// on the blank, so the link has to be found from the character under the mouse and not from the
// caret. A press at 37 is on the blank itself and opens nothing.
TEST_F(SelectionTest, ClickAnywhereOnALinkedCharacterOpensTheLink) {
  // The right half of the last linked character counts as the link too.
  for (int px : {12, 34}) {
    LinkView* v = Make();
    v->AppendText("ab<url_text=http://c.example/,link> cd");
    Press(v, px, 5);
    Release(v);
    EXPECT_TRUE(v->opened.empty());  // the click is posted
    Step();
    EXPECT_EQ(v->opened, std::vector<std::string>{"http://c.example/"}) << px;
  }
  LinkView* v = Make();
  v->AppendText("ab<url_text=http://c.example/,link> cd");
  Press(v, 37, 5);  // the blank after the link
  Step();
  EXPECT_TRUE(v->opened.empty());
}

// Press handling is added and removed with the selectable setting, while hover is handled in
// either case here because link hover does not depend on selecting.
TEST_F(SelectionTest, ViewThatIsNotSelectableTakesNoClicks) {
  LinkView* v = Make(RTF_DEFAULT | RTF_LINKS | RTF_REPAINT_AT_ONCE);
  v->AppendText("<url=http://d.example/>");
  EXPECT_EQ(v->GetCanvas()->FindHandler(EV_LBUTTON_DOWN), nullptr);
  EXPECT_NE(v->GetCanvas()->FindHandler(EV_MOUSE_HOVER), nullptr);
  v->SetSelectable(1);
  EXPECT_NE(v->GetCanvas()->FindHandler(EV_LBUTTON_DOWN), nullptr);
  v->SetSelectable(0);
  EXPECT_EQ(v->GetCanvas()->FindHandler(EV_LBUTTON_DOWN), nullptr);
}

// Mouse triggers are registered on the view's canvas, and key, focus and wheel triggers on the
// view itself, hence the two loops. A handler registered twice would run twice for one press and
// record the link twice.
TEST_F(SelectionTest, HandlersAreRegisteredOnceHoweverOftenTheyAreSet) {
  LinkView* v = Make();
  v->SetSelectable(1);
  v->SetSelectable(1);
  v->SetViewFlags(v->GetViewFlags());
  auto count = [](const GameObject* obj, int32_t trigger) {
    return std::count_if(obj->Handlers().begin(), obj->Handlers().end(),
                         [trigger](const HandlerNode& h) { return h.trigger == trigger; });
  };
  for (int32_t id : {EV_LBUTTON_DOWN, EV_LBUTTON_UP, EV_DRAG, EV_DBLCLICK, EV_MOUSE_HOVER})
    EXPECT_EQ(count(v->GetCanvas(), id), 1) << id;
  for (int32_t id : {EV_KEY_DOWN, EV_KEY_UP, EV_FOCUS_LOST, EV_WHEEL_UP, EV_WHEEL_DOWN}) EXPECT_EQ(count(v, id), 1) << id;
  // One press makes one click.
  v->AppendText("<url=http://a.example/>");
  Press(v, 3, 5);
  Step();
  EXPECT_EQ(v->opened, std::vector<std::string>{"http://a.example/"});
}

// Hide and Show must restore the selection canvas according to whether there is a selection, not
// simply turn on each part of the view.
TEST_F(SelectionTest, SelectionCanvasIsComposedOnlyWithASelection) {
  LinkView* v = Make();
  v->AppendText("abc");
  v->Show();
  EXPECT_FALSE(v->GetSelectionCanvas()->IsVisible());
  v->SelectAll();
  EXPECT_TRUE(v->GetSelectionCanvas()->IsVisible());
  v->Hide();
  v->Show();
  EXPECT_TRUE(v->GetSelectionCanvas()->IsVisible());
  v->ClearSelection();
  EXPECT_FALSE(v->GetSelectionCanvas()->IsVisible());
  v->Hide();
  v->Show();
  EXPECT_FALSE(v->GetSelectionCanvas()->IsVisible());
}

// The event carries a bare node pointer, so the view has to find it in its own list before using
// it. The flag alone is not enough: the local node has TN_TEXT_LINK set and is still ignored.
TEST_F(SelectionTest, TextLinkOpensOnlyForANodeOfThisView) {
  LinkView* v = Make();
  v->AppendText("go http://e.example/ now");
  for (TextNode* n = v->NodeByIndex(3); n && n->code != ' '; n = n->next) n->flags |= TN_TEXT_LINK;
  LinkView* other = Make();
  other->AppendText("x");
  // Another view's node and a made-up address are ignored.
  v->SendEvent(MakeEvent(v->GetId(), kRichOpenTextLinkEvent, reinterpret_cast<intptr_t>(other->GetHead())));
  TextNode stranger{};
  stranger.flags = TN_TEXT_LINK;
  v->SendEvent(MakeEvent(v->GetId(), kRichOpenTextLinkEvent, reinterpret_cast<intptr_t>(&stranger)));
  EXPECT_TRUE(v->opened.empty());
  // Node 8 lies in the middle of the flagged run, yet the whole address is opened, so the run is
  // collected in both directions from the given node.
  v->SendEvent(MakeEvent(v->GetId(), kRichOpenTextLinkEvent, reinterpret_cast<intptr_t>(v->NodeByIndex(8))));
  EXPECT_EQ(v->opened, std::vector<std::string>{"http://e.example/"});
  // The mouse shows the hand over it and a click opens it as well.
  v->OnMouseMove(X(20), Y(5));
  EXPECT_EQ(cursor->seen.back(), EV_CURSOR_HAND);
  // Unlike a link object, a text link is opened during the press itself: the count is checked
  // without a Step() in between.
  Press(v, 20, 5);
  EXPECT_EQ(v->opened.size(), 2u);
}

// Uses a plain RichTextView because LinkView would swallow the address before it reached the
// platform code. Of the three addresses just the web one gets as far as the launcher.
TEST_F(SelectionTest, OpeningFollowsOnlyThePlatformRules) {
  std::vector<std::string> launched;
  plat::SetLinkLauncher([&](const std::string&, const std::vector<std::string>& args) {
    launched.insert(launched.end(), args.begin(), args.end());
    return true;
  });
  auto* v = new RichTextView();
  scene->AddObject(v);
  v->Create(200, 100, RTF_DEFAULT | RTF_SELECTABLE | RTF_LINKS | RTF_REPAINT_AT_ONCE, 0);
  for (const char* url : {"javascript:alert(1)", "file:///etc/passwd", "http://f.example/"})
    v->SendEvent(MakeEvent(v->GetId(), kLinkClickedEvent, reinterpret_cast<intptr_t>(url)));
  // Reset before the first ASSERT: the launcher refers to the local vector, and a failed ASSERT
  // returns from the test at once.
  plat::SetLinkLauncher({});
  ASSERT_EQ(launched.size(), 1u);
  EXPECT_NE(launched[0].find("http://f.example/"), std::string::npos);
}

// Pasted text is parsed like appended text, so the tag becomes a colour and three nodes remain for
// "red". The value 255 is stored as 0x0000ff.
TEST_F(SelectionTest, PasteAppendsTheClipboardAsMarkup) {
  LinkView* v = Make();
  pasteText = "<c=255>red";
  v->PasteFromClipboard();
  ASSERT_EQ(v->GetNodeCount(), 3);
  EXPECT_EQ(v->GetHead()->colour, 0x0000ffu);
}

// Runs 400 random steps and checks after each one that caret and selection ends are null or still
// in the node list, which catches a pointer left on a deleted node. The fixed seed repeats the
// same steps on each run, so a reported round can be reproduced.
TEST_F(SelectionTest, RandomEditingKeepsCaretAndSelectionOnTheList) {
  LinkView* v = Make(RTF_DEFAULT | RTF_SELECTABLE | RTF_CARET | RTF_LINKS | RTF_REPAINT_AT_ONCE);
  v->SetMaxLines(4);
  std::mt19937 random(99);
  const char* texts[] = {"ab", "\xC4\xE3", "\n", "<url=http://x.example/>", " ", "<z=tiles>", "word "};
  for (int round = 0; round < 400; ++round) {
    // Gives x from -20 to 219 and y from -20 to 119, so points fall outside the 200 x 100 view on
    // all four sides as well as inside.
    const int px = static_cast<int>(random() % 240) - 20, py = static_cast<int>(random() % 140) - 20;
    switch (random() % 12) {
      case 0: v->AppendText(texts[random() % std::size(texts)]); break;
      case 1: Press(v, px, py); break;
      case 2: DragTo(v, px, py); break;
      case 3: Release(v); break;
      case 4: v->OnDoubleClick(X(px), Y(py)); break;
      case 5: v->MoveCaretLeft(); break;
      case 6: v->MoveCaretRight(); break;
      case 7: v->MoveCaretUp(); break;
      case 8: v->MoveCaretDown(); break;
      case 9: v->DeleteBackward(); break;
      case 10: v->DeleteForward(); break;
      default: v->OnMouseMove(X(px), Y(py)); v->Copy(); break;
    }
    ASSERT_TRUE(!v->GetCaretNode() || v->OwnsNode(v->GetCaretNode())) << round;
    ASSERT_TRUE(!v->GetSelectionStart() || v->OwnsNode(v->GetSelectionStart())) << round;
    ASSERT_TRUE(!v->GetSelectionEnd() || v->OwnsNode(v->GetSelectionEnd())) << round;
    // The resumed search finds what a walk from the head finds.
    const TextNode* first = v->GetHead();
    while (first && ((first->flags & TN_HIDDEN) || first->Bottom() <= v->GetScrollY())) first = first->next;
    ASSERT_EQ(v->NodeAtOrBelow(v->GetScrollY()), first) << round;
  }
  // Delivers events still queued from the last rounds, such as posted link clicks, while the view
  // exists.
  Step();
}

// The caret is put at the head first, so that its move to the end can be seen. With
// RTF_HIDE_ON_FOCUS_LOSS the whole view disappears too.
TEST_F(SelectionTest, FocusLossHidesTheCaretAndMovesItToTheEnd) {
  LinkView* v = Make(RTF_DEFAULT | RTF_SELECTABLE | RTF_CARET | RTF_HIDE_ON_FOCUS_LOSS | RTF_REPAINT_AT_ONCE);
  v->AppendText("abc");
  v->PlaceCaret(v->GetHead());
  v->SendEvent(MakeEvent(v->GetId(), EV_FOCUS_LOST));
  EXPECT_FALSE(v->IsCaretShown());
  EXPECT_FALSE(v->GetCaretCanvas()->IsVisible());
  EXPECT_EQ(v->GetCaretNode(), nullptr);
  EXPECT_FALSE(v->IsVisible());
}

}  // namespace
