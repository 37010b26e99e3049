// The panel widgets: the digit line box (typed, shifted, pasted, over-long),
// the input box's nine-slice frame, the history drop-down, and the percent
// slider's mouse rules.
#include "panels/panel_widgets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/canvas_object.h"
#include "engine/widgets/button.h"
#include "tests/panels/panel_test_support.h"

namespace {

using paneltest::At;
using paneltest::Engine;
using paneltest::Fire;
using paneltest::Recorder;

// COLORREF order, red in the low byte, so these compare directly with what GetPixelRGB returns.
constexpr uint32_t kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000;

// Sets up the engine, the two pictures the widgets look up by name, and a clipboard held in a
// string so that the system's own is never touched.
class PanelWidgetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The field picture in thirds: red corners, green edges, a blue middle.
    e.AddPicture(kInputBoxPicture, 30, 24, [](CanvasObject& c) {
      for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 30; ++x) {
          // Counts in how many directions the pixel lies in an outer third: 2 is a corner, 1 an
          // edge, 0 the middle. At (5, 12) only x is outside its middle third, so the pixel is
          // green.
          const int edges = (x < 10 || x >= 20) + (y < 8 || y >= 16);
          c.SetPixel(x, y, edges == 2 ? kRed : edges == 1 ? kGreen : kBlue);
        }
    });
    e.AddSolid(kHistoryDropPicture, 16, 20, 0x808080);
    RichTextView::SetClipboard({[this](const std::string& t) {
                                  clipboard = t;
                                  return true;
                                },
                                [this] { return clipboard; }});
  }
  // The clipboard hooks are static and capture this fixture, so they must go before it does, or a
  // later view would call into a dead object.
  void TearDown() override { RichTextView::SetClipboard({}); }

  // Makes a new box on each call, so text, flags and limits from an earlier case cannot leak into
  // the next. Earlier boxes stay in the scene at the same place.
  InputBox* Box() {
    auto* box = new InputBox();
    box->SetPosition(200, 200);
    e.Add(box);
    box->Show();
    return box;
  }
  // Sends a character together with its key code straight to OnEvent, past any handler lookup. The
  // record lives on this stack frame, so its address in param2 holds only during the call.
  static void Type(RichLineBox* line, char c, int key) {
    InputData in;
    in.chars[0] = c;
    in.keyDown = key;
    line->OnEvent(MakeEvent(line->GetId(), EV_CHAR, 0, reinterpret_cast<intptr_t>(&in)));
  }
  static void KeyDown(RichLineBox* line, int key) {
    InputData in;
    in.keyDown = key;
    line->OnEvent(MakeEvent(line->GetId(), EV_KEY_DOWN, 0, reinterpret_cast<intptr_t>(&in)));
  }
  // Ctrl+V through the editor's own key handling.
  void PasteKeys(RichLineBox* line, const std::string& text) {
    // The read hook returns this string, so it must be set before V goes down.
    clipboard = text;
    KeyDown(line, 0x11);
    KeyDown(line, 'V');
    // Lets Ctrl go again, so that a later key on the same line does not arrive with Ctrl still
    // held.
    InputData up;
    up.keyUp = 0x11;
    line->OnEvent(MakeEvent(line->GetId(), EV_KEY_UP, 0, reinterpret_cast<intptr_t>(&up)));
  }

  Engine e;
  std::string clipboard;
};

TEST_F(PanelWidgetsTest, DigitBoxTakesOnlyTheDigitCharacters) {
  struct Key {
    char c;
    int vk;
  };
  struct Case {
    const char* name;
    std::vector<Key> keys;
    const char* text;
  };
  // The shifted row sends digit key codes with the characters Shift gives them and must leave the
  // box empty, so the character decides and not the key. In the mixed row the refused * neither
  // ends nor clears the input: 5, * and 0 leave 50.
  const Case cases[] = {
      {"main row", {{'1', 0x31}, {'0', 0x30}, {'9', 0x39}}, "109"},
      {"numeric pad", {{'4', 0x64}, {'2', 0x62}}, "42"},
      {"shifted digits", {{'!', 0x31}, {'@', 0x32}, {'#', 0x33}, {'$', 0x34}, {'%', 0x35}, {'(', 0x39}, {')', 0x30}}, ""},
      {"letters", {{'a', 0x41}, {'e', 0x45}, {'<', 0xBC}}, ""},
      {"mixed", {{'5', 0x35}, {'*', 0x38}, {'0', 0x30}}, "50"},
  };
  for (const Case& c : cases) {
    InputBox* box = Box();
    for (const Key& k : c.keys) Type(box->GetLineBox(), k.c, k.vk);
    EXPECT_EQ(box->GetText(), c.text) << c.name;
  }
}

TEST_F(PanelWidgetsTest, DigitBoxPastesOnlyWholeNumbers) {
  struct Case {
    const char* clip;
    const char* text;
  };
  // A paste is taken or refused as a whole: 12ab leaves nothing, not 12. White space around the
  // number is dropped first, and a number that is too long is cut to the limit of 8, so 123456789
  // keeps its first eight digits.
  const Case cases[] = {
      {"4567", "4567"},  {" 42\r\n", "42"}, {"12ab", ""}, {"-5", ""}, {"1,000", ""},
      {"<e=b>7", ""},    {"", ""},          {"123456789", "12345678"},
  };
  for (const Case& c : cases) {
    InputBox* box = Box();
    box->SetMaxLength(8);
    PasteKeys(box->GetLineBox(), c.clip);
    EXPECT_EQ(box->GetText(), c.text) << c.clip;
  }
  // A full-width digit is not '0'-'9'.
  InputBox* box = Box();
  // In GBK these are the byte pairs A3 B1 and A3 B2. The second bytes are '1' and '2' with the
  // high bit set, so a test that ignored that bit would let them in.
  PasteKeys(box->GetLineBox(), paneltest::G("１２"));
  EXPECT_EQ(box->GetText(), "");
  // Without input allowed nothing is typed or pasted.
  box->SetLineFlags(0);
  Type(box->GetLineBox(), '3', 0x33);
  box->GetLineBox()->Paste();
  EXPECT_EQ(box->GetText(), "");
}

TEST_F(PanelWidgetsTest, DigitBoxStopsAtItsMaximum) {
  struct Case {
    const char* before;
    const char* append;
    const char* text;
  };
  // Text that does not fit is cut, not refused: with six characters in the box, 78901 has room for
  // two and adds 78. A full box takes nothing more.
  const Case cases[] = {{"12345678", "9", "12345678"}, {"123456", "78901", "12345678"}, {"", "123", "123"}};
  for (const Case& c : cases) {
    InputBox* box = Box();
    box->SetMaxLength(8);
    box->AppendText(c.before);
    box->AppendText(c.append);
    EXPECT_EQ(box->GetText(), c.text) << c.before << " + " << c.append;
  }
  InputBox* box = Box();
  box->SetMaxLength(8);
  box->AppendText("12345678");
  // A typed key comes in by another way than AppendText and must meet the same limit.
  Type(box->GetLineBox(), '9', 0x39);
  EXPECT_EQ(box->GetText(), "12345678");
  // Writing a value: clear, then append.
  box->Clear();
  box->AppendText("300");
  EXPECT_EQ(box->GetText(), "300");
}

TEST_F(PanelWidgetsTest, DigitBoxTextIsBoldUnlessTheFlagIsCleared) {
  InputBox* box = Box();
  box->AppendText("5");
  // The head is the node of the first character; it is null for an empty line, and the next check
  // reads through it.
  ASSERT_NE(box->GetLineBox()->GetHead(), nullptr);
  EXPECT_TRUE(box->GetLineBox()->GetHead()->flags & TN_BOLD);
  // Empties the line first, so that the head examined below is a node made under the new flags.
  box->Clear();
  // Replaces the whole set of flags, so input stays allowed while bold goes off.
  box->SetLineFlags(RichLineBox::kInputAllowed);
  box->AppendText("5");
  EXPECT_FALSE(box->GetLineBox()->GetHead()->flags & TN_BOLD);
  EXPECT_EQ(box->GetLineFlags(), RichLineBox::kInputAllowed);
}

// Probes sit on both sides of the slice borders. At 90 x 40 the right corners start at x = 80 and
// the bottom ones at y = 32. At 15 x 12 a corner shrinks to 5 x 4. The blue middle of the picture
// never shows, because the line's background covers it.
TEST_F(PanelWidgetsTest, InputBoxFrameIsNineSlices) {
  struct Probe {
    int x, y;
    uint32_t colour;
  };
  struct Case {
    int w, h;
    std::vector<Probe> probes;
  };
  const Case cases[] = {
      // Corners 10 x 8 stay, edges stretch, the inside is the line's colour.
      {90, 40,
       {{0, 0, kRed}, {1, 7, kRed}, {9, 1, kRed}, {80, 0, kRed}, {89, 39, kRed}, {0, 32, kRed}, {45, 0, kGreen}, {10, 1, kGreen},
        {0, 20, kGreen}, {89, 8, kGreen}, {45, 39, kGreen}, {45, 20, InputBox::kLineBackground}}},
      // Smaller than the picture: corners of a third of the box.
      {15, 12, {{0, 0, kRed}, {14, 11, kRed}, {1, 1, kRed}, {13, 10, kRed}, {7, 6, InputBox::kLineBackground}}},
      // Width 0: the picture's own.
      {0, 24, {{0, 0, kRed}, {29, 23, kRed}, {15, 0, kGreen}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    InputBox* box = Box();
    box->SetSize(c.w, c.h);
    CanvasObject* bg = box->GetBackgroundCanvas();
    // A width of 0 stands for the picture's width, 30.
    const int w = c.w ? c.w : 30;
    EXPECT_EQ(bg->PixelWidth(), w);
    EXPECT_EQ(bg->PixelHeight(), c.h);
    EXPECT_DOUBLE_EQ(bg->GetX(), box->GetX());
    for (const Probe& p : c.probes) EXPECT_EQ(bg->GetPixelRGB(p.x, p.y), p.colour) << p.x << "," << p.y;
    // The line is 4 narrower than the frame, for example 86 in a box of 90. Its height is 14 for
    // every size here, even in the box that is only 12 high.
    EXPECT_EQ(box->GetLineBox()->GetTextWidth(), w - 4);
    EXPECT_EQ(box->GetLineBox()->GetTextHeight(), 14);
  }
  InputBox* box = Box();
  box->SetSize(50, 30);
  // Negative sizes are ignored and not clamped, so the box stays 50 x 30.
  box->SetWidth(-1);
  box->SetHeight(-5);
  EXPECT_EQ(box->GetBackgroundCanvas()->PixelWidth(), 50);
  EXPECT_EQ(box->GetBackgroundCanvas()->PixelHeight(), 30);
  box->FillInner(0, 0, 2, 2, 0xFF00FF);  // the colour key paints nothing
  EXPECT_EQ(box->GetBackgroundCanvas()->GetPixelRGB(0, 0), kRed);
}

// Uses a second engine where the field picture was not registered. The box then has no line, and
// sizing, writing and reading must all cope with that null.
TEST_F(PanelWidgetsTest, InputBoxWithoutItsPictureBuildsNothing) {
  Engine bare;
  auto* box = new InputBox();
  bare.Add(box);
  EXPECT_EQ(box->GetLineBox(), nullptr);
  box->SetSize(40, 20);
  box->AppendText("1");
  EXPECT_EQ(box->GetText(), "");
}

TEST_F(PanelWidgetsTest, HistoryKeepsSixEntriesAndAPickWritesTheField) {
  auto* box = new HistoryInputBox();
  box->SetPosition(300, 100);
  e.Add(box);
  box->Show();
  // Seven entries against a limit of six: the oldest, 100, falls out, and the rest stay in the
  // order they were added.
  for (int i = 1; i <= 7; ++i) box->AddHistoryEntry(std::to_string(i * 100));
  const std::list<std::string> expected = {"200", "300", "400", "500", "600", "700"};
  EXPECT_EQ(box->GetEntries(), expected);
  DropDownList* list = box->GetList();
  ASSERT_NE(list, nullptr);
  std::vector<std::string> labels;
  // GetItem returns null past the last item, which ends the loop, so a surplus item would show up
  // as an extra label.
  for (int i = 0; list->GetItem(i); ++i) labels.push_back(list->GetItem(i)->GetLabel());
  EXPECT_EQ(labels, std::vector<std::string>(expected.begin(), expected.end()));
  // Six rows of 20 plus 4 give 124, so the canvas has shrunk back to the entries that are left.
  EXPECT_EQ(list->GetCanvas()->PixelHeight(), 6 * 20 + 4);

  // The drop button toggles the list, hanging below it at its right edge.
  Button* drop = box->GetDropButton();
  ASSERT_NE(drop, nullptr);
  EXPECT_EQ(drop->GetClickEvent().messageId, HistoryInputBox::kToggleEvent);
  EXPECT_TRUE(drop->GetButtonFlags() & Button::kFireOnPress);
  EXPECT_DOUBLE_EQ(drop->GetRight(), box->GetBackgroundCanvas()->GetRight() + 1);
  // Hands the box the event its button is set to send, so the toggle runs without a mouse.
  box->OnEvent(drop->GetClickEvent());
  EXPECT_TRUE(list->IsVisible());
  EXPECT_DOUBLE_EQ(list->GetRight(), drop->GetRight());
  EXPECT_DOUBLE_EQ(list->GetTop(), drop->GetBottom());

  TextButton* third = list->GetItem(2);
  // The click handler sits on the item's canvas, so the event is fired there and not at the list.
  // Index 2 is the third oldest entry, 400.
  paneltest::Fire(third->GetCanvas(), EV_CLICK, At(third->GetX(), third->GetY()));
  EXPECT_EQ(box->GetText(), "400");
  EXPECT_FALSE(list->IsVisible());
  // The pick closed the list, so the first call opens it and the second closes it again.
  box->ToggleDropDown();
  box->ToggleDropDown();
  EXPECT_FALSE(list->IsVisible());

  // Removing a text that is not there only lays the list out again.
  list->RemoveItemByText("999");
  EXPECT_EQ(list->GetItem(5)->GetLabel(), "700");
  e.Step();  // the removed item goes at the next update
}

class PercentSliderTest : public PanelWidgetsTest {
 protected:
  // The base set-up runs first for the clipboard, whose hooks the inherited TearDown removes. The
  // owner must exist before a slider is made, because its id goes into the change event.
  void SetUp() override {
    PanelWidgetsTest::SetUp();
    e.AddSolid("track_h", 100, 10, 0x406080);
    e.AddSolid("track_v", 10, 100, 0x406080);
    e.AddSolid("thumb", 10, 10, 0xC0C0C0);
    owner = e.Add(new Recorder());
  }
  PercentSlider* Slider(int orientation, int value) {
    auto* s = e.Add(new PercentSlider());
    ImageInfo track, thumb;
    e.scene->FindImage(track, orientation == 1 ? "track_v" : "track_h", 0);
    e.scene->FindImage(thumb, "thumb", 0);
    // This record and the two image records end with this function, while the slider sends its
    // event and draws later, so Create must not hold on to their addresses.
    const EventRecord change = MakeEvent(owner->GetId(), 80000500);
    s->Create(track, thumb, orientation, &change, value, 1);
    s->SetPosition(200, 200);  // the body is there once made
    s->Show();
    s->Redraw();
    return s;
  }
  Recorder* owner = nullptr;
};

TEST_F(PercentSliderTest, DragsAndPressesStayWithinTheRange) {
  struct Case {
    int orientation, start;
    bool drag;
    int x, y;  // the mouse, on the horizontal track from 150 to 250 or the vertical one from 150 to 250
    int value;
  };
  // A drag puts the value where the mouse is: x = 175 on the track from 150 gives 25, and places
  // past an end give 0 or 100. A press on the track moves 20 towards the mouse, within the range:
  // 90 becomes 100 or 70. A press at the thumb's own place changes nothing. Vertically the top is
  // 100, so y = 175 gives 75, and a value of 10 has its thumb at y = 240.
  const Case cases[] = {
      {0, 50, true, 175, 200, 25},  {0, 50, true, 400, 200, 100}, {0, 50, true, 10, 200, 0},
      {0, 90, false, 248, 200, 100}, {0, 90, false, 150, 200, 70}, {0, 50, false, 200, 200, 50},
      {1, 50, true, 200, 175, 75},  {1, 50, true, 200, 500, 0},   {1, 50, true, 200, 0, 100},
      {1, 10, false, 200, 248, 0}, {1, 10, false, 200, 240, 10},   {1, 10, false, 200, 160, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.orientation) + " " + std::to_string(c.start) + " " + std::to_string(c.x) + "," +
                 std::to_string(c.y));
    PercentSlider* s = Slider(c.orientation, c.start);
    // The owner is shared by all rounds, so the count below must start from nothing.
    owner->heard.clear();
    // Sliders of earlier rounds lie at the same place, but Fire reaches just the object it is
    // given. At leaves the movement at 0, so a drag is judged by the mouse's position.
    Fire(c.drag ? s->ThumbCanvas() : s->Track(), c.drag ? EV_DRAG : EV_LBUTTON_DOWN, At(c.x, c.y));
    EXPECT_EQ(s->GetValue(), c.value);
    // One event for a change, none when the value comes out the same.
    EXPECT_EQ(owner->heard.size(), c.value != c.start ? 1u : 0u);
  }
}

TEST_F(PercentSliderTest, SetValueTakesOnlyZeroToHundredAndSendsNothing) {
  PercentSlider* s = Slider(0, 40);
  // Values out of range are dropped, not clamped: 101 leaves 40 and does not become 100.
  for (int v : {101, -1, 1000}) s->SetValue(v);
  EXPECT_EQ(s->GetValue(), 40);
  s->SetValue(100);
  EXPECT_EQ(s->GetValue(), 100);
  EXPECT_DOUBLE_EQ(s->GetFraction(), 1.0);
  // The track runs from 150 to 250, so the thumb's centre lies on its right end.
  EXPECT_DOUBLE_EQ(s->ThumbCanvas()->GetX(), 250);
  EXPECT_TRUE(owner->heard.empty());
  // The change event carries the address of the value.
  int seen = -1;
  struct Reader : SceneObject {
    int* out;
    int OnEvent(const EventRecord& r) override {
      *out = *reinterpret_cast<const int*>(r.param1);
      return 1;
    }
  };
  auto* reader = new Reader();
  reader->out = &seen;
  e.Add(reader);
  auto* t = e.Add(new PercentSlider());
  ImageInfo track, thumb;
  e.scene->FindImage(track, "track_h", 0);
  e.scene->FindImage(thumb, "thumb", 0);
  const EventRecord change = MakeEvent(reader->GetId(), 80000501);
  t->Create(track, thumb, 0, &change, 10, 1);
  // This slider was not given a position, so the place is taken from its own right edge. It lies
  // beyond the thumb at 10, and one step of 20 gives 30.
  Fire(t->Track(), EV_LBUTTON_DOWN, At(t->GetRight() - 1, t->GetY()));
  EXPECT_EQ(seen, 30);
}

TEST_F(PercentSliderTest, ADisabledSliderIgnoresTheMouseAndHidesItsLabel) {
  PercentSlider* s = Slider(0, 50);
  Fire(s->ThumbCanvas(), EV_MOUSE_ENTER, At(200, 200));
  EXPECT_TRUE(s->Label()->IsVisible());
  // The mouse has not left the thumb, so the label must go because of the disabling itself.
  s->SetSliderEnabled(0);
  EXPECT_FALSE(s->Label()->IsVisible());
  // If the slider were enabled, this drag would give 10, and the press after it would also move
  // the value.
  Fire(s->ThumbCanvas(), EV_DRAG, At(160, 200));
  Fire(s->Track(), EV_LBUTTON_DOWN, At(245, 200));
  EXPECT_EQ(s->GetValue(), 50);
  EXPECT_TRUE(owner->heard.empty());
}

}  // namespace
