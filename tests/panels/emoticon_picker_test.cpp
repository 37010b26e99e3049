// The emoticon index, the picker's pages, hover and picks, and the chat
// box opening and closing it exactly once per press of the button.
#include "panels/emoticon_picker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/canvas_object.h"
#include "engine/widgets/button.h"
#include "panels/chat_box.h"
#include "tests/panels/panel_test_support.h"

namespace {

using paneltest::At;
using paneltest::Engine;
using paneltest::Fire;
using paneltest::G;
using paneltest::Recorder;

// Feeds index texts to the parser and compares names and values in order. Entries are name and
// number pairs, and a part without "=" is dropped, which is why empty parts and a trailing bar add
// nothing.
TEST(EmoticonIndex, EntriesAreSplitAtBarsBetweenCharacters) {
  struct Case {
    std::string text;
    std::vector<std::string> names;
    std::vector<int32_t> values;
  };
  const std::string trailBar = std::string("\x81\x7C", 2);  // a GBK character whose second byte is "|"
  // The first "=" ends the name, so "a=b=3" gives the name a and the value text "b=3", which reads
  // as 0. Numbers may have a leading space and trailing letters, and too large a number stops at
  // 2147483647. Blanks and line breaks stay part of the name.
  const Case cases[] = {
      {"a=1|b=2", {"a", "b"}, {1, 2}},
      {"a=1|b", {"a"}, {1}},
      {"a=1|", {"a"}, {1}},
      {"", {}, {}},
      {"|||", {}, {}},
      {" x=5|\r\ny=6", {" x", "\r\ny"}, {5, 6}},
      {"=7|a=b=3|c=-4|d= 12x", {"", "a", "c", "d"}, {7, 0, -4, 12}},
      {"n" + trailBar + "=9|m=1", {"n" + trailBar, "m"}, {9, 1}},
      {"big=99999999999", {"big"}, {2147483647}},
  };
  for (const Case& c : cases) {
    const std::vector<EmoticonEntry> got = ParseEmoticonIndex(c.text);
    std::vector<std::string> names;
    std::vector<int32_t> values;
    for (const EmoticonEntry& e : got) {
      names.push_back(e.name);
      values.push_back(e.value);
      EXPECT_EQ(e.code, "#" + e.name);
    }
    EXPECT_EQ(names, c.names) << c.text;
    EXPECT_EQ(values, c.values) << c.text;
  }
  // Ten entries too many show that parsing stops at the limit and keeps what it has read so far.
  std::string many;
  for (size_t i = 0; i < kMaxEmoticons + 10; ++i) many += "e=1|";
  EXPECT_EQ(ParseEmoticonIndex(many).size(), kMaxEmoticons);
}

// Gives the picker tests an engine with the two page button pictures and a recorder named
// SubSystem, which hears the picks.
class EmoticonPickerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    e.AddSolid(kPreviousPagePicture, 20, 20, 0x808080);
    e.AddSolid(kNextPagePicture, 20, 20, 0x808080);
    sub = e.Add(new Recorder());
    sub->SetName("SubSystem");
    sub->textParam = true;
  }
  // The number in the name equals the entry's index, so a test can work out the expected code from
  // page and cell: entry 13 is "_013".
  static std::string Name(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "_%03d", i);
    return name;
  }
  // The grid is created first, then filled, and drawn once at the end, so the page count and
  // buttons reflect all entries by the time it is returned.
  EmoticonPicker* Picker(int entries, int columns = 10, int rows = 8) {
    auto* p = e.Add(new EmoticonPicker());
    p->Create(columns, rows, 32, 2);
    p->SetPosition(400, 300);
    p->Show();
    for (int i = 0; i < entries; ++i) p->AddEmoticon(Name(i), "#" + Name(i), i);
    p->DrawPage();
    return p;
  }
  Engine e;
  Recorder* sub = nullptr;
};

TEST_F(EmoticonPickerTest, PagesHoldSeventyEightAndTheButtonsStopAtTheEnds) {
  struct Case {
    int entries, pages;
  };
  // Two of the 80 cells belong to the buttons, which leaves 78. The page count is entries / 78 +
  // 1, so exactly 78 entries already give a second, empty page, and 156 give a third.
  for (const Case& c : {Case{0, 1}, Case{77, 1}, Case{78, 2}, Case{79, 2}, Case{156, 3}}) {
    EmoticonPicker* p = Picker(c.entries);
    EXPECT_EQ(p->PerPage(), 78);
    EXPECT_EQ(p->GetPageCount(), c.pages) << c.entries;
    EXPECT_FALSE(p->PreviousButton()->IsInputEnabled());
    EXPECT_EQ(p->NextButton()->IsInputEnabled() != 0, c.pages > 1);
    p->OnEvent(MakeEvent(p->GetId(), EmoticonPicker::kPreviousPage));
    EXPECT_EQ(p->GetPage(), 0);
    // Two presses more than there are pages, to show that the page stops at the last one and does
    // not wrap round.
    for (int i = 0; i < c.pages + 2; ++i) p->OnEvent(MakeEvent(p->GetId(), EmoticonPicker::kNextPage));
    EXPECT_EQ(p->GetPage(), c.pages - 1);
    EXPECT_TRUE(p->PreviousButton()->IsInputEnabled() != 0 || c.pages == 1);
    EXPECT_FALSE(p->NextButton()->IsInputEnabled());
  }
  // The buttons sit on the last two cells: 78 and 79 of a 10 x 8 grid.
  EmoticonPicker* p = Picker(10);
  // A cell of 32 with a border of 2 on both sides is 36 wide, so ten columns make 360 and eight
  // rows 288. The previous button's x is then 2 + 288 + 18 = 308 from the left edge.
  const int pitch = p->Pitch();
  EXPECT_EQ(pitch, 36);
  EXPECT_EQ(p->Grid()->PixelWidth(), 360);
  EXPECT_EQ(p->Grid()->PixelHeight(), 288);
  EXPECT_DOUBLE_EQ(p->PreviousButton()->GetX(), p->GetLeft() + 2 + 8 * pitch + pitch / 2);
  EXPECT_DOUBLE_EQ(p->NextButton()->GetY(), p->GetTop() + 2 + 7 * pitch + pitch / 2);
}

TEST_F(EmoticonPickerTest, TheSeventyNinthIsAloneOnThePageAfter) {
  EmoticonPicker* p = Picker(79);
  p->OnEvent(MakeEvent(p->GetId(), EmoticonPicker::kNextPage));
  // Picks take coordinates within the grid. (5, 5) is cell 0, which on the second page is entry 78
  // + 0.
  p->OnLeftPick(5, 5);
  ASSERT_EQ(sub->heard.size(), 1u);
  EXPECT_EQ(sub->heard[0].text, "#_078");
  sub->heard.clear();
  p->OnLeftPick(36 + 5, 5);  // an empty cell
  EXPECT_TRUE(sub->heard.empty());
}

TEST_F(EmoticonPickerTest, LeftAndRightPicksSendTheSameCode) {
  EmoticonPicker* p = Picker(30);
  const int pitch = p->Pitch();
  // Column 3 of row 1 is cell 1 * 10 + 3 = 13. Unlike the direct picks, a fired event carries
  // screen coordinates, so the picker's corner is added.
  const InputData in = At(p->GetLeft() + 3 * pitch + 5, p->GetTop() + pitch + 5);  // cell 13
  Fire(p->Grid(), EV_LBUTTON_DOWN, in);
  // The left pick has hidden the grid, so it is shown again before the right one.
  p->Show();
  Fire(p->Grid(), EV_RBUTTON_DOWN, in);
  ASSERT_EQ(sub->Messages(), (std::vector<int32_t>{EmoticonLeftPick::kId, EmoticonRightPick::kId}));
  EXPECT_EQ(sub->heard[0].text, "#_013");
  EXPECT_EQ(sub->heard[1].text, "#_013");
  EXPECT_FALSE(p->Grid()->IsVisible()) << "a pick hides the grid";
  // The button cells and points outside take no pick.
  sub->heard.clear();
  p->OnLeftPick(8 * pitch + 3, 7 * pitch + 3);
  // Plain integer division would turn -3 / 36 into column 0, and column 10 would run on into cell
  // 10 of the next row. Both cells hold an emoticon, so points outside must be turned away before
  // a cell is worked out.
  p->OnLeftPick(-3, 4);
  p->OnLeftPick(10 * pitch + 1, 4);
  EXPECT_TRUE(sub->heard.empty());
}

TEST_F(EmoticonPickerTest, HoverHighlightsOnceAndPreviewsAwayFromThePointer) {
  e.AddSolid(G("cvf_002"), 40, 40, 0x00C000);
  EmoticonPicker* p = Picker(30);
  const int pitch = p->Pitch();
  // The preview is placed by the column's half of the grid: column 2 sends it to the right edge,
  // column 6 to the left, so it does not cover the cell being pointed at.
  p->OnHover(2 * pitch + 5, 5);  // cell 2: a first column, so the preview goes right
  ASSERT_NE(p->Preview(), nullptr);
  EXPECT_TRUE(p->Highlight()->IsVisible());
  EXPECT_DOUBLE_EQ(p->Highlight()->GetX(), p->GetLeft() + 2 * pitch + pitch / 2);
  EXPECT_DOUBLE_EQ(p->Preview()->GetX(), p->GetRight() - pitch);
  EXPECT_EQ(p->PreviewSprite()->GetWidth(), 48);
  EXPECT_EQ(p->GetLastHover(), 2);
  // Moving inside the cell changes nothing.
  p->Preview()->SetPosition(0, 0);
  p->OnHover(2 * pitch + 20, 20);
  EXPECT_DOUBLE_EQ(p->Preview()->GetX(), 0);
  p->OnHover(6 * pitch + 5, pitch + 5);  // cell 16: the preview goes left
  EXPECT_DOUBLE_EQ(p->Preview()->GetX(), p->GetLeft() + pitch);
  EXPECT_EQ(p->GetLastHover(), 16);
  // An empty cell hides both; leaving hides the highlight.
  p->OnHover(5, 5 * pitch + 5);
  EXPECT_FALSE(p->Highlight()->IsVisible());
  EXPECT_FALSE(p->Preview()->IsVisible());
  p->OnHover(5, 5);
  EXPECT_TRUE(p->Highlight()->IsVisible());
  p->OnEvent(MakeEvent(p->GetId(), EV_MOUSE_LEAVE));
  EXPECT_FALSE(p->Highlight()->IsVisible());
}

TEST_F(EmoticonPickerTest, NoCellsForEmoticonsMeansNoPages) {
  auto* p = e.Add(new EmoticonPicker());
  // Two cells are both taken by the buttons, so a page holds no emoticons. The page count has to
  // be 0 here without dividing by that zero.
  p->Create(2, 1, 32, 2);
  EXPECT_EQ(p->GetPageCount(), 0);
  EXPECT_FALSE(p->IsVisible());
  p->AddEmoticon("_000", "#_000", 0);
  p->DrawPage();
  EXPECT_EQ(p->GetPageCount(), 0);
  p->OnLeftPick(5, 5);
  EXPECT_TRUE(sub->heard.empty());
  auto* none = e.Add(new EmoticonPicker());
  // With no columns there is no grid at all, and drawing and hovering must cope with a null one.
  none->Create(0, 8, 32, 2);
  EXPECT_EQ(none->Grid(), nullptr);
  none->DrawPage();
  none->OnHover(1, 1);
}

// Adds a chat box and an index of 100 emoticons, so the picker is reached through the box's toggle
// rather than built by hand.
class ChatPickerTest : public EmoticonPickerTest {
 protected:
  void SetUp() override {
    EmoticonPickerTest::SetUp();
    e.AddSolid("btn", 30, 20, 0x00A0A0);
    std::string index;
    // 100 entries fill one page of 78 and leave 22 for a second.
    for (int i = 0; i < 100; ++i) index += Name(i) + "=" + std::to_string(i) + "|";
    e.AddText(G("表情索引.text"), index);
    box = new ChatBox();
    e.Add(box);
    box->SetPosition(400, 300);
    box->SetSize(240, 300);
    box->Layout();
  }
  // Kept out of SetUp so that a test can also run without the button. The chat box is not handed
  // the button; it goes by the name given here.
  Button* AddButton() {
    auto* b = e.Add(new Button());
    ImageInfo img;
    e.scene->FindImage(img, "btn", 0);
    b->Create(img, nullptr, 0, 0);
    b->SetName(G("系统栏表情按钮").c_str());
    b->SetPosition(600, 560);
    b->Show();
    return b;
  }
  // What the focus loss of the picker sends, with the mouse at (x, y).
  void LoseFocus(int x, int y) {
    const InputData in = At(x, y);
    Fire(box->GetPicker()->Grid(), EV_FOCUS_LOST, in);
  }
  ChatBox* box = nullptr;
};

TEST_F(ChatPickerTest, TheButtonOpensAndClosesItExactlyOnce) {
  Button* button = AddButton();
  box->ToggleEmoticonPicker();
  EmoticonPicker* picker = box->GetPicker();
  ASSERT_NE(picker, nullptr);
  EXPECT_TRUE(picker->IsVisible());
  EXPECT_TRUE(button->IsChecked());
  EXPECT_EQ(picker->Entries().size(), 100u);
  EXPECT_EQ(picker->GetPageCount(), 2);
  // Pressing the button: the focus goes first, with the mouse on the button,
  // and leaves the picker open; the button's own click then closes it.
  LoseFocus(static_cast<int>(button->GetX()), static_cast<int>(button->GetY()));
  EXPECT_TRUE(picker->IsVisible());
  box->ToggleEmoticonPicker();
  EXPECT_FALSE(picker->IsVisible());
  EXPECT_FALSE(button->IsChecked());
  // Opening again shows the same picker, filled once.
  box->ToggleEmoticonPicker();
  EXPECT_EQ(box->GetPicker(), picker);
  EXPECT_TRUE(picker->IsVisible());
  EXPECT_EQ(picker->Entries().size(), 100u);
  // A press elsewhere closes it through the focus loss.
  LoseFocus(10, 10);
  EXPECT_FALSE(picker->IsVisible());
  EXPECT_FALSE(button->IsChecked());
  // A single toggle must open it again, which fails if the focus loss hid the picker but left it
  // marked as open.
  box->ToggleEmoticonPicker();
  EXPECT_TRUE(picker->IsVisible());
}

// With no button to check or to compare the mouse with, the toggle must follow the picker's own
// state, and a focus loss always closes it.
TEST_F(ChatPickerTest, WithoutTheButtonItStillOpensAndCloses) {
  box->ToggleEmoticonPicker();
  EmoticonPicker* picker = box->GetPicker();
  ASSERT_NE(picker, nullptr);
  EXPECT_TRUE(picker->IsVisible());
  box->ToggleEmoticonPicker();
  EXPECT_FALSE(picker->IsVisible());
  box->ToggleEmoticonPicker();
  EXPECT_TRUE(picker->IsVisible());
  LoseFocus(1, 1);
  EXPECT_FALSE(picker->IsVisible());
}

TEST_F(ChatPickerTest, ThePickerSitsAboveTheBarsBottomRightWithoutASidePanel) {
  box->ToggleEmoticonPicker();
  EmoticonPicker* picker = box->GetPicker();
  // The right edge is the box's edge less 50, cut to a whole pixel before the comparison.
  EXPECT_DOUBLE_EQ(picker->GetRight(), static_cast<int>(box->GetRight() - 50));
  EXPECT_DOUBLE_EQ(picker->GetBottom(), box->GetBottom());
  EXPECT_GE(picker->GetDepth(), ChatBox::kPickerDepth);
}

}  // namespace
