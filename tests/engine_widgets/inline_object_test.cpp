/*
 * Puts inline objects and hyperlinks into a fake scene, fires mouse events at them and checks
 * frames, cursor changes and the links they report. Two LinkReceivers listen: one is the addressee
 * of the clicks, the other bears the cursor's name and so gets the cursor events. Clicks are
 * posted, so a test has to call Step before it looks at the received links, while cursor events
 * and frame changes are there at once. Pictures and animations are checked for having no mouse
 * handlers.
 */
#include "engine/widgets/inline_object.h"

#include <gtest/gtest.h>

#include "platform/open_link.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/engine_events.h"
#include "engine/core/sprite_object.h"
#include "engine/widgets/button.h"
#include "engine/widgets/rich_text_view.h"
#include "tests/engine_core/scene_api_fakes.h"
#include "tests/engine_widgets/widget_test_support.h"

namespace {

using scenetest::SceneFixture;
using widgettest::Fire;

// Keeps the texts of the link-clicked events it receives (read during the
// call, as every receiver must) and the ids of everything else.
struct LinkReceiver : objtest::Probe {
  // param1 carries a pointer to the link text, which is copied into a string here because it need
  // not last beyond the call. A null pointer is recorded as a marker of its own, so that it cannot
  // pass for an empty link.
  int OnEvent(const EventRecord& r) override {
    if (r.messageId == kLinkClickedEvent)
      links.push_back(r.param1 ? reinterpret_cast<const char*>(r.param1) : "<null>");
    else
      others.push_back(r.messageId);
    return 1;
  }
  std::vector<std::string> links;
  std::vector<int32_t> others;
};

struct ResizeProbe : InlineObject {
  void OnViewResize(int w, int h) override { sizes.push_back({w, h}); }
  std::vector<std::pair<int, int>> sizes;
};

class InlineObjectTest : public SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    paint->images["btn"] = &buttonImage;
    receiver = new LinkReceiver();
    om->AddObject(receiver, nullptr);
    cursor = new LinkReceiver();
    om->AddObject(cursor, nullptr);
    // The cursor is found by this name; no test hands its id to a button or link.
    cursor->SetName(kCursorObjectName);
  }
  template <typename T = InlineObject>
  T* Make() {
    auto* obj = new T();
    scene->AddObject(obj);
    return obj;
  }
  // A button reporting to the receiver, clicked once.
  InlineObject* ClickedButton(const char* link) {
    InlineObject* b = Make();
    b->SetButton("btn", receiver->GetId(), 0, 0);
    if (link) b->SetLink(link);
    // This only posts the click; the caller has to run Step before the receiver hears of it. With
    // a null link SetLink is not called at all.
    Fire(b->GetBodySprite(), EV_CLICK, in);
    return b;
  }
  int Frame(InlineObject* obj) const { return obj->GetBodySprite()->GetCurrentFrame(); }

  // Four frames of 8 x 6, which the button tests see as 0 at rest, 1 under the mouse, 2 pressed
  // and 3 disabled.
  objtest::TestImage buttonImage{8, 6, 4};
  LinkReceiver* receiver = nullptr;
  LinkReceiver* cursor = nullptr;
  InputData in{};
};

TEST_F(InlineObjectTest, PictureOfSizeZeroTakesTheFrameSizeAndIgnoresTheMouse) {
  InlineObject* pic = Make();
  EXPECT_EQ(pic->GetAltText(), "[\xCE\xB4\xD6\xAA\xCE\xEF\xCC\xE5]");  // unknown object
  ImageInfo ref;
  scene->FindImage(ref, "tiles", 0);
  // Width and height 0 stand for the size of the frame itself, 4 x 3 for this image. Other sizes
  // are taken as given, as the 20 x 10 picture below shows.
  EXPECT_EQ(pic->SetPicture(ref, 0, 0), pic->GetId());
  EXPECT_EQ(pic->GetWidthInt(), 4);
  EXPECT_EQ(pic->GetHeightInt(), 3);
  EXPECT_EQ(pic->GetAltText(), "[\xCD\xBC\xC6\xAC]");
  EXPECT_TRUE(pic->GetBodySprite()->Handlers().empty());

  InlineObject* sized = Make();
  sized->SetPicture(ref, 20, 10);
  EXPECT_EQ(sized->GetWidthInt(), 20);
  EXPECT_EQ(sized->GetHeightInt(), 10);
}

TEST_F(InlineObjectTest, AnimationReceivesNoMouseEvents) {
  InlineObject* anim = Make();
  anim->SetAnimation("tiles", 0, 0);
  EXPECT_EQ(anim->GetAltText(), "[\xB6\xAF\xBB\xAD]");
  EXPECT_TRUE(anim->GetBodySprite()->Handlers().empty());
}

struct ButtonStep {
  int32_t trigger;
  int frame;
  bool handCursor, arrowCursor;
};

TEST_F(InlineObjectTest, ButtonShowsItsFramesAndCursorsThroughItsBody) {
  InlineObject* b = Make();
  b->SetButton("btn", receiver->GetId(), 0, 0);
  EXPECT_EQ(b->GetAltText(), "[\xB0\xB4\xC5\xA5]");
  SpriteObject* body = b->GetBodySprite();
  // The rows run in order on one button, so each starts from the state the row before left. After
  // the click the mouse is still over the button, hence frame 1 and not 0. The hand is requested
  // once on entering and the arrow once on leaving; pressing and clicking send neither.
  const ButtonStep steps[] = {
      {EV_MOUSE_ENTER, 1, true, false},
      {EV_LBUTTON_DOWN, 2, false, false},
      {EV_CLICK, 1, false, false},
      {EV_MOUSE_LEAVE, 0, false, true},
  };
  for (const ButtonStep& s : steps) {
    cursor->others.clear();
    Fire(body, s.trigger, in);
    EXPECT_EQ(Frame(b), s.frame) << s.trigger;
    EXPECT_EQ(std::count(cursor->others.begin(), cursor->others.end(), EV_CURSOR_HAND), s.handCursor ? 1 : 0);
    EXPECT_EQ(std::count(cursor->others.begin(), cursor->others.end(), EV_CURSOR_ARROW), s.arrowCursor ? 1 : 0);
  }
}

TEST_F(InlineObjectTest, DisabledButtonShowsFrameThreeAndIgnoresTheMouse) {
  InlineObject* b = Make();
  b->SetButton("btn", receiver->GetId(), 0, 0);
  b->SetEnabled(0);
  EXPECT_EQ(Frame(b), 3);
  Fire(b->GetBodySprite(), EV_MOUSE_ENTER, in);
  Fire(b->GetBodySprite(), EV_CLICK, in);
  // Delivers anything the click might have posted. Since even a button without a link reports its
  // clicks, an empty list afterwards means that the click was ignored.
  Step();
  EXPECT_EQ(Frame(b), 3);
  EXPECT_TRUE(receiver->links.empty());
  b->SetEnabled(1);
  EXPECT_EQ(Frame(b), 1);
}

TEST_F(InlineObjectTest, ClickPostsACopyOfTheLinkThatOutlivesTheButton) {
  InlineObject* b = ClickedButton("http://example.org/a");
  // The sender goes before the posted event is delivered.
  b->SetLink("overwritten");
  // With the button gone and its link overwritten, only a separate copy of the text can still
  // arrive intact.
  scene->DestroyObject(b, 0);
  EXPECT_TRUE(receiver->links.empty());  // posted, not sent
  Step();
  ASSERT_EQ(receiver->links.size(), 1u);
  EXPECT_EQ(receiver->links[0], "http://example.org/a");
}

TEST_F(InlineObjectTest, ButtonWithAnEmptyLinkStillReportsTheClick) {
  ClickedButton(nullptr);
  Step();
  // The entry has to be an empty string; a null pointer would show up as the marker.
  ASSERT_EQ(receiver->links.size(), 1u);
  EXPECT_EQ(receiver->links[0], "");
}

TEST_F(InlineObjectTest, LinkToAGoneReceiverIsDroppedAndFreed) {
  // Whatever happens to the link, no browser opens for it.
  int launches = 0;
  // The launcher refers to the local counter, so it has to be taken out again before the test
  // returns. It reports success without opening anything.
  plat::SetLinkLauncher([&](const std::string&, const std::vector<std::string>&) {
    ++launches;
    return true;
  });
  LinkReceiver* other = Make<LinkReceiver>();
  ClickedButton("http://example.org/");
  scene->DestroyObject(receiver, 0);
  receiver = nullptr;
  Step();  // the sanitizer build sees a leak if the copy is not freed
  plat::SetLinkLauncher(nullptr);
  EXPECT_EQ(launches, 0);
  // The posted link went nowhere else either.
  EXPECT_TRUE(other->links.empty());
}

TEST_F(InlineObjectTest, ViewResizeReachesTheHook) {
  auto* obj = Make<ResizeProbe>();
  // SendEvent delivers within the call, so no Step is needed. The two parameters arrive as width
  // and height.
  EXPECT_EQ(obj->SendEvent(MakeEvent(obj->GetId(), kViewResizeEvent, 120, 40)), 0);
  ASSERT_EQ(obj->sizes.size(), 1u);
  EXPECT_EQ(obj->sizes[0], std::make_pair(120, 40));
}

TEST_F(InlineObjectTest, HyperlinkPostsItsUrlUnlessEmpty) {
  auto* link = new Hyperlink();
  scene->AddObject(link);
  // An empty URL posts nothing, unlike a button with an empty link. The second Create on the same
  // object replaces the URL, and the next click reports it.
  link->Create("", "", receiver->GetId());
  link->OnClick(0, 0);
  Step();
  EXPECT_TRUE(receiver->links.empty());

  link->Create("http://example.org/b", "", receiver->GetId());
  link->OnClick(0, 0);
  Step();
  ASSERT_EQ(receiver->links.size(), 1u);
  EXPECT_EQ(receiver->links[0], "http://example.org/b");
}

TEST_F(InlineObjectTest, HyperlinkHoverFadesInItsPictureOrOnlyChangesTheCursor) {
  auto* plain = new Hyperlink();
  scene->AddObject(plain);
  plain->Create("http://a", "", receiver->GetId());
  plain->OnMouseEnter(0, 0);
  plain->ShowHandCursor(0, 0);
  EXPECT_EQ(plain->GetHoverSprite(), nullptr);
  EXPECT_EQ(std::count(cursor->others.begin(), cursor->others.end(), EV_CURSOR_HAND), 1);

  auto* fancy = new Hyperlink();
  scene->AddObject(fancy);
  fancy->Create("http://b", "tiles", receiver->GetId());
  SpriteObject* hover = fancy->GetHoverSprite();
  ASSERT_NE(hover, nullptr);
  // The hover sprite exists from Create on but stays hidden. Entering shows it at alpha 0 and
  // fades it in over simulated time; leaving hides it at once, without a fade.
  EXPECT_FALSE(hover->IsVisible());
  fancy->OnMouseEnter(0, 0);
  EXPECT_TRUE(hover->IsVisible());
  EXPECT_DOUBLE_EQ(hover->GetAlpha(), 0.0);
  Run(1000);
  EXPECT_NEAR(hover->GetAlpha(), 1.0, 1e-9);
  fancy->OnMouseLeave(0, 0);
  EXPECT_FALSE(hover->IsVisible());
}

TEST_F(InlineObjectTest, HyperlinkHoverNeedsItsOwner) {
  auto* link = new Hyperlink();
  scene->AddObject(link);
  // The id is meant to belong to no object. Create still makes the hover sprite, but entering
  // leaves it hidden.
  link->Create("http://b", "tiles", 987654);
  link->OnMouseEnter(0, 0);
  EXPECT_FALSE(link->GetHoverSprite()->IsVisible());
}

TEST_F(InlineObjectTest, HyperlinkHoverPictureStaysAboveItsViewAfterTheViewMoves) {
  auto* view = new RichTextView();
  scene->AddObject(view);
  view->Create(200, 100, RTF_DEFAULT | RTF_LINKS | RTF_REPAINT_AT_ONCE, 0);
  view->AppendText("<url_text=http://c,see,tiles>");
  Hyperlink* link = view->FindLinkObject(view->GetHead());
  ASSERT_NE(link, nullptr);
  // The view moves after its link was made, so a depth fixed at creation would leave the picture
  // behind the canvas. It has to be worked out again on entering.
  view->SetDepth(view->GetDepth() + 500.0);
  link->OnMouseEnter(0, 0);
  EXPECT_GT(link->GetHoverSprite()->GetDepth(), view->GetCanvas()->GetDepth());
}

}  // namespace
