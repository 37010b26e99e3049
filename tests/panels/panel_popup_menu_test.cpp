// The panels' context menu: body and item geometry, labels, icons, state
// colours, separators, and enabling by the item's click record.
#include "panels/panel_popup_menu.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/panels/panel_test_support.h"

namespace {

using paneltest::Engine;
using paneltest::Recorder;

// GoogleTest builds a new fixture for every test, so each one starts with its own engine and
// recorders and no menu carries over.
class PanelPopupMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    owner = e.Add(new Recorder());
    other = e.Add(new Recorder());
  }
  // Item i clicks with message 80000100 + i to owner, so a received message tells which item sent
  // it. The record lives for one pass of the loop only, yet clicks are fired long after, so the
  // tests count on the menu not holding on to this pointer.
  PanelPopupMenu* Menu(int w, int h, int items) {
    auto* menu = e.Add(new PanelPopupMenu());
    menu->Create(w, h, 12, 0xFF00FF);
    for (int i = 0; i < items; ++i) {
      const EventRecord click = MakeEvent(owner->GetId(), 80000100 + i);
      menu->AddItem(("item" + std::to_string(i)).c_str(), &click, 0, 0, 0);
    }
    return menu;
  }
  Engine e;
  Recorder* owner = nullptr;
  // A second target, needed to show that items with the same message but different receivers are
  // told apart.
  Recorder* other = nullptr;
};

TEST_F(PanelPopupMenuTest, BodyFitsTheItemsAndTheyStackFromItsTop) {
  struct Case {
    int w, h, items;
    int bodyW, bodyH;
    int firstDx, firstDy;  // first item's centre from the body's top left
  };
  // The body is 4 pixels larger than its items both ways, a border of 2 on each side: 3 items of
  // 100 x 20 give 104 x (3 * 20 + 4) = 64. The first centre is the border plus half an item, 2 +
  // 50 = 52 and 2 + 10 = 12; for 51 x 15 the halves round up to 26 and 8, giving 28 and 10.
  const Case cases[] = {
      {100, 20, 3, 104, 64, 52, 12},
      {51, 15, 1, 55, 19, 28, 10},  // odd sizes: the larger half
      {80, 24, 4, 84, 100, 42, 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " x" + std::to_string(c.items));
    PanelPopupMenu* menu = Menu(c.w, c.h, c.items);
    menu->SetPosition(300, 200);
    menu->Layout();
    CanvasObject* body = menu->GetCanvas();
    EXPECT_EQ(body->PixelWidth(), c.bodyW);
    EXPECT_EQ(body->PixelHeight(), c.bodyH);
    EXPECT_EQ(menu->GetItemCount(), c.items);
    for (int k = 0; k < c.items; ++k) {
      MenuItem* item = menu->GetItem(k);
      ASSERT_NE(item, nullptr);
      // An odd body size can put its edge on half a pixel, so the expected centre is cut to a
      // whole one. In the next line the cut comes before k * h is added, which keeps the rows
      // exactly one item height apart.
      EXPECT_DOUBLE_EQ(item->GetX(), static_cast<int>(body->GetLeft() + c.firstDx));
      EXPECT_DOUBLE_EQ(item->GetY(), static_cast<int>(body->GetTop() + c.firstDy) + k * c.h);
    }
    EXPECT_EQ(menu->GetItem(c.items), nullptr);
    EXPECT_EQ(menu->GetItem(-1), nullptr);
  }
}

TEST_F(PanelPopupMenuTest, AnEmptyMenuHidesAndHasNothingToMark) {
  PanelPopupMenu* menu = Menu(100, 20, 0);
  menu->Show();
  // Layout runs after Show on purpose: it has to take back the visibility that Show asked for when
  // there is no item to display.
  menu->Layout();
  EXPECT_FALSE(menu->IsVisible());
  EXPECT_EQ(menu->AddSeparator(), 0);
  EXPECT_EQ(menu->GetItem(0), nullptr);
}

TEST_F(PanelPopupMenuTest, LabelsAreFoundByTheirBytes) {
  auto* menu = e.Add(new PanelPopupMenu());
  menu->Create(100, 20, 12, 0xFF00FF);
  const std::string call = paneltest::G("呼叫玩家"), look = paneltest::G("查看");
  menu->AddItem(call.c_str(), nullptr, 0, 0, 0);
  menu->AddItem(look.c_str(), nullptr, 0, 0, 1);
  EXPECT_EQ(menu->FindItemByText(look.c_str()), menu->GetItem(1));
  // The first character of an existing label finds nothing, so the whole text has to match and not
  // just its beginning.
  EXPECT_EQ(menu->FindItemByText(paneltest::G("查").c_str()), nullptr);
  EXPECT_EQ(menu->FindItemByText(nullptr), nullptr);
  EXPECT_EQ(menu->GetItem(0)->GetLabel(), call);
  EXPECT_EQ(menu->GetItem(1)->GetBold(), 1);
}

TEST_F(PanelPopupMenuTest, LabelsAreDrawnFromTheTextOffset) {
  auto* menu = e.Add(new PanelPopupMenu());
  menu->Create(120, 24, 12, 0xFF00FF);
  MenuItem* item = menu->AddItem("WWWW", nullptr, 0x0000FF, 0, 0);
  CanvasObject* c = item->GetCanvas();
  // Counts the pixels in columns x0 up to but not including x1 that differ from the idle fill
  // 0xF0F0F0. Rows 4 to 19 stay clear of the item's top and bottom edges.
  auto inked = [c](int x0, int x1) {
    int n = 0;
    for (int y = 4; y < 20; ++y)
      for (int x = x0; x < x1; ++x) n += c->GetPixelRGB(x, y) != 0xF0F0F0u;
    return n;
  };
  EXPECT_EQ(inked(0, 40), 0) << "nothing left of the text offset";
  EXPECT_GT(inked(40, 70), 0);
  item->SetTextOffset(80);
  item->DrawState(0);
  EXPECT_EQ(inked(40, 80), 0);
  EXPECT_GT(inked(80, 110), 0);
  // A negative offset is refused and the call returns the one still in force.
  EXPECT_EQ(item->SetTextOffset(-3), 80);
}

TEST_F(PanelPopupMenuTest, CentredLabelsAndIconSizes) {
  auto* menu = e.Add(new PanelPopupMenu());
  menu->Create(102, 20, 12, 0xFF00FF);
  MenuItem* six = menu->AddItem("abcdef", nullptr, 0, 0, 0);
  MenuItem* wide = menu->AddItem("abcdefghijklmnopqrstuvwxyz", nullptr, 0, 0, 0);
  menu->CentreLabels();
  // 33 on both sides of 102 leaves 36 pixels for six letters, 6 each at this font size. At that
  // width the 26 letters need 156, and (102 - 156) / 2 is negative, so the second item stays at
  // its starting offset of 40.
  EXPECT_EQ(six->GetTextOffset(), 33);
  EXPECT_EQ(wide->GetTextOffset(), 40) << "an offset that is not above 0 keeps the old one";

  struct IconCase {
    int height, side;
  };
  // Heights from 1 to 24 are kept as the side of the square, larger ones are capped at 24, and a
  // height of 0 also falls back to 24.
  for (const IconCase& c : {IconCase{30, 24}, IconCase{16, 16}, IconCase{23, 23}, IconCase{24, 24}, IconCase{0, 24}}) {
    ImageInfo icon;
    icon.height = c.height;
    six->SetIcon(icon);
    EXPECT_EQ(six->GetIconSize(), c.side) << c.height;
  }
}

TEST_F(PanelPopupMenuTest, AThirtyPixelIconIsDrawnAtTwentyFour) {
  e.AddSolid("icon30", 30, 30, 0x00AA00);
  ImageInfo icon;
  e.scene->FindImage(icon, "icon30", 0);
  auto* menu = e.Add(new PanelPopupMenu());
  menu->Create(120, 30, 12, 0xFF00FF);
  MenuItem* item = menu->AddItem("x", nullptr, 0, 0, 0);
  item->SetIcon(icon);
  item->DrawState(0);
  CanvasObject* c = item->GetCanvas();
  // Square of 24 at ((40 - 24) / 2, (30 - 24) / 2) = (8, 3).
  EXPECT_TRUE(paneltest::Near(c->GetPixelRGB(8, 3), 0x00AA00u));
  // The square's last pixel is (8 + 23, 3 + 23). The three probes after it lie one pixel outside
  // the left, right and bottom edges and must still show the idle fill.
  EXPECT_TRUE(paneltest::Near(c->GetPixelRGB(31, 26), 0x00AA00u));
  EXPECT_EQ(c->GetPixelRGB(7, 3), 0xF0F0F0u);
  EXPECT_EQ(c->GetPixelRGB(32, 26), 0xF0F0F0u);
  EXPECT_EQ(c->GetPixelRGB(8, 27), 0xF0F0F0u);
}

TEST_F(PanelPopupMenuTest, StatesFillTheirColoursAndTheSeparatorSitsAtTheBottom) {
  auto* menu = e.Add(new PanelPopupMenu());
  menu->Create(100, 20, 12, 0xFF00FF);
  MenuItem* item = menu->AddItem("", nullptr, 0, 0, 0);
  CanvasObject* c = item->GetCanvas();
  // No DrawState has been called yet, so adding the item must already have painted it idle. The
  // empty label leaves nothing but the fill to probe.
  EXPECT_EQ(c->GetPixelRGB(1, 1), 0xF0F0F0u);
  item->DrawState(1);
  EXPECT_EQ(c->GetPixelRGB(1, 1), 0xCBDADCu);
  // Going back to idle first gives the inversion a known base: 0xF0F0F0 turns into 0x0F0F0F, while
  // the hover colour would turn into 0x342523.
  item->DrawState(0);
  item->DrawState(2);  // pressed colour 0: the item is inverted
  EXPECT_EQ(c->GetPixelRGB(1, 1), 0xF0F0F0u ^ 0xFFFFFFu);
  // The new colours show without a DrawState call, and the item is back in its idle one. With a
  // pressed colour other than 0, state 2 fills with that colour instead of inverting.
  menu->SetItemBackColours(0x112233, 0x445566, 0x778899);
  EXPECT_EQ(c->GetPixelRGB(1, 1), 0x112233u);
  item->DrawState(2);
  EXPECT_EQ(c->GetPixelRGB(1, 1), 0x778899u);

  // The separator takes the last two rows of the 20 pixel item, 18 dark and 19 light. The item was
  // last drawn pressed, so the idle colour found at x = 2 also shows that adding the separator
  // redraws it idle.
  EXPECT_EQ(menu->AddSeparator(), 1);
  EXPECT_EQ(c->GetPixelRGB(10, 18), 0xA0A0A0u);
  EXPECT_EQ(c->GetPixelRGB(10, 19), 0xFFFFFFu);
  EXPECT_EQ(c->GetPixelRGB(2, 18), 0x112233u) << "inset 4";
  // With the inset at 1 the line reaches x = 2, which the inset of 4 had left as background.
  menu->SetItemSeparatorInset(1);
  menu->SetItemSeparatorColours(0x010203, 0x040506);
  EXPECT_EQ(c->GetPixelRGB(2, 18), 0x010203u);
  EXPECT_EQ(c->GetPixelRGB(2, 19), 0x040506u);
}

TEST_F(PanelPopupMenuTest, AFrameColourLastsUntilTheNextLayout) {
  PanelPopupMenu* menu = Menu(100, 20, 1);
  CanvasObject* body = menu->GetCanvas();
  menu->SetFrameColour(0x0000FF);
  EXPECT_EQ(body->GetPixelRGB(0, 0), 0x0000FFu);
  const EventRecord click = MakeEvent(owner->GetId(), 80000200);
  // Adding an item lays the menu out again, and that repaints the frame in black.
  menu->AddItem("more", &click, 0, 0, 0);
  EXPECT_EQ(body->GetPixelRGB(0, 0), 0u);
  // An RGB of 0 could also be a cleared pixel; the alpha proves the frame is opaque black.
  EXPECT_EQ(body->GetPixelAlpha(0, 0), 255);
}

TEST_F(PanelPopupMenuTest, ItemsAreEnabledByTheRecordTheirClickSends) {
  auto* menu = e.Add(new PanelPopupMenu());
  menu->Create(100, 20, 12, 0xFF00FF);
  // a and b differ only in the message, a and c only in the target, so matching on one half of the
  // record alone would fail a step below.
  const EventRecord a = MakeEvent(owner->GetId(), 80000300), b = MakeEvent(owner->GetId(), 80000301),
                    c = MakeEvent(other->GetId(), 80000300);
  menu->AddItem("a", &a, 0, 0, 0);
  menu->AddItem("b", &b, 0, 0, 0);
  menu->AddItem("c", &c, 0, 0, 0);
  menu->AddItem("a2", &a, 0, 0, 0);
  struct Step {
    int32_t target, message;
    int flag;
    bool enabled[4];
  };
  // The steps build on each other: each row lists all four items after every call so far. The
  // first turns off a and a2, which share a record, the second c, the third b; the fourth brings
  // back only a and a2, and the last matches no item and changes nothing.
  const Step steps[] = {
      {owner->GetId(), 80000300, 0, {false, true, true, false}},
      {other->GetId(), 80000300, 0, {false, true, false, false}},
      {owner->GetId(), 80000301, 0, {false, false, false, false}},
      {owner->GetId(), 80000300, 1, {true, false, false, true}},
      {owner->GetId(), 80000999, 1, {true, false, false, true}},
  };
  for (const Step& s : steps) {
    menu->EnableItemsByEvent(s.target, s.message, s.flag);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(menu->GetItem(k)->IsInputEnabled() != 0, s.enabled[k]) << k;
  }
}

TEST_F(PanelPopupMenuTest, AClickSendsTheItemsRecordAndLosingTheFocusHides) {
  PanelPopupMenu* menu = Menu(100, 20, 2);
  menu->Show();
  MenuItem* item = menu->GetItem(1);
  paneltest::Fire(item->GetCanvas(), EV_CLICK, paneltest::At(item->GetX(), item->GetY()));
  // Comparing the whole list also shows that the click sent one message and no more; 80000101 is
  // item 1's.
  ASSERT_EQ(owner->Messages(), (std::vector<int32_t>{80000101}));
  EXPECT_TRUE(menu->IsVisible()) << "the receiver closes it";
  paneltest::Fire(menu->GetCanvas(), EV_FOCUS_LOST, InputData{});
  EXPECT_FALSE(menu->IsVisible());
}

}  // namespace
