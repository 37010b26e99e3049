// The engine's own boards: the system board with its timed hide, the
// statistics note with its refresh, the message panel's size and drawing,
// the detail panel, and system events addressed through core variables.
#include <string>

#include "tests/engine_core/scene_api_fakes.h"

namespace {

using scenetest::SceneFixture;

// Spelled as byte escapes, so the comparisons with a style's face do not depend on the encoding of
// this source file.
constexpr char kSongTi[] = "\xCB\xCE\xCC\xE5";

// Both lookups search afresh on each call and give null when the object is absent or is not a
// canvas, so tests check the pointer before using it.
class SceneBoardTest : public SceneFixture {
 protected:
  CanvasObject* Board() { return dynamic_cast<CanvasObject*>(scene->FindSystemBoard()); }
  CanvasObject* Note() { return dynamic_cast<CanvasObject*>(scene->FindObjectByName("object_systemnote")); }
};

// The board is created by the first ShowSystemBoard and reused by later calls, which resize and
// redraw the same canvas.
TEST_F(SceneBoardTest, SystemBoardIsMadeOnceSizedToItsTextAndCentred) {
  EXPECT_EQ(scene->FindSystemBoard(), nullptr);
  EXPECT_NE(scene->ShowSystemBoard("abcd", 0), 0);
  CanvasObject* board = Board();
  ASSERT_NE(board, nullptr);
  EXPECT_TRUE(board->IsVisible());
  EXPECT_TRUE(board->Style().size == 15 && std::string(board->Style().face) == kSongTi);
  // 4 bytes at size 15: W = 30, two lines of the painter at that width.
  EXPECT_EQ(board->PixelWidth(), 50);
  // FakePainter counts 4 * 8 = 32 pixels, which at width 30 takes two lines of 20. Those 40 pixels
  // plus 20 give 60, just as the width is 30 plus 20.
  EXPECT_EQ(board->PixelHeight(), 60);
  EXPECT_EQ(board->GetX(), 400);
  EXPECT_EQ(board->GetY(), 300);
  // The board starts fully transparent and needs frames to fade in, so alpha is read once before
  // any frame and again after 400 ms.
  EXPECT_EQ(board->GetAlpha(), 0);
  EXPECT_TRUE(painter.Drew("abcd"));
  EXPECT_EQ(board->GetPixelRGB(0, 0), 0xffffffu);  // the outer border line
  EXPECT_EQ(board->GetPixelRGB(1, 1), 0u);
  Run(400);
  EXPECT_DOUBLE_EQ(board->GetAlpha(), 1.0);

  // A text wider than half the screen: half the screen plus 20, wrapped.
  scene->ShowSystemBoard(std::string(100, 'x').c_str(), 0);
  // By the same rule 100 bytes would be 750 wide, so the text width is cut to 400. The 800
  // measured pixels then fill two lines, and the height is 60 again.
  EXPECT_EQ(Board(), board);
  EXPECT_EQ(board->PixelWidth(), 420);
  EXPECT_EQ(board->PixelHeight(), 60);
  // A null text shows the board as last drawn.
  painter.drawn.clear();
  // The drawn list was emptied just above, so an entry in it now would mean that the null text
  // caused a redraw.
  scene->ShowSystemBoard(nullptr, 0);
  EXPECT_EQ(board->PixelWidth(), 420);
  EXPECT_TRUE(painter.drawn.empty());
}

TEST_F(SceneBoardTest, SystemBoardHidesAfterItsSeconds) {
  // The second argument is in seconds. The returned id names an action that the object module can
  // find while the hide is pending.
  const int64_t id = scene->ShowSystemBoard("notice", 3);
  ASSERT_NE(id, 0);
  EXPECT_NE(om->Actions()->Find(id), nullptr);
  CanvasObject* board = Board();
  // The two runs bracket the 3000 ms limit: still visible at 2900, hidden by 3100.
  Run(2900);
  EXPECT_TRUE(board->IsVisible());
  Run(200);
  EXPECT_FALSE(board->IsVisible());
}

TEST_F(SceneBoardTest, HideSystemBoardStopsItsActions) {
  scene->ShowSystemBoard("notice", 0);
  // With 0 seconds no hide is scheduled, so the board is still up after two seconds.
  Run(2000);
  EXPECT_TRUE(Board()->IsVisible());
  scene->HideSystemBoard();
  EXPECT_FALSE(Board()->IsVisible());

  // A hide that was pending goes with the board's other actions.
  scene->ShowSystemBoard("notice", 1);
  Run(100);
  scene->HideSystemBoard();
  scene->ShowSystemBoard("again", 0);
  // The cancelled one-second hide would have fallen inside these 1500 ms and taken the second
  // notice down. The run is also long enough for the fade to end, which leaves no active action.
  Run(1500);
  EXPECT_TRUE(Board()->IsVisible());
  EXPECT_EQ(om->CountActiveActions(), 0);
}

TEST_F(SceneBoardTest, SystemNoteRefreshesOnceAndStopsWhenHidden) {
  // The second call must not add a second refresh: one active action is expected after both.
  scene->ToggleSystemNote(1);
  scene->ToggleSystemNote(1);
  CanvasObject* note = Note();
  ASSERT_NE(note, nullptr);
  EXPECT_TRUE(note->IsVisible());
  EXPECT_EQ(note->GetX(), 50);
  EXPECT_EQ(note->GetTextColour(), 255u);
  Step();
  EXPECT_EQ(om->CountActiveActions(), 1);
  painter.drawn.clear();
  // The list was emptied first, so the lines found below come from the timed refresh and not from
  // the first drawing.
  Run(1100);
  const std::string objects = "\xCA\xB5\xCC\xE5:" + std::to_string(om->GetObjectCount());
  EXPECT_TRUE(painter.Drew(objects)) << objects;
  EXPECT_TRUE(painter.Drew("\xCA\xC2\xBC\xFE:1"));
  // 25.0 is the fixed rate that FakePaint reports.
  EXPECT_TRUE(painter.Drew("FPS :25.0"));

  scene->ToggleSystemNote(0);
  EXPECT_FALSE(note->IsVisible());
  Step();
  EXPECT_EQ(om->CountActiveActions(), 0);
  // Hiding ends the refresh but keeps the object, so the name still finds the same canvas.
  EXPECT_EQ(Note(), note);
}

// Core variable 16 holds the id of the target and 17 the message. If either is 0 nothing is sent
// and the result is 0; otherwise the target's own answer, 42 here, comes back.
TEST_F(SceneBoardTest, SystemEventGoesToTheObjectNamedByVariables) {
  struct Case {
    int target;  // 0: none; 1: the scene
    int message;
    int result;
    size_t heard;
  };
  const Case cases[] = {{0, 777, 0, 0}, {1, 0, 0, 0}, {1, 777, 42, 1}};
  for (const Case& c : cases) {
    // The scene appends to this list, so it is emptied to make the size below count one case only.
    heard.clear();
    scene->SetIntVar(16, c.target ? scene->GetId() : 0);
    scene->SetIntVar(17, c.message);
    EXPECT_EQ(scene->SendSystemEvent(11, 22), c.result);
    ASSERT_EQ(heard.size(), c.heard);
    if (c.heard) {
      EXPECT_EQ(heard[0].message, 777);
      EXPECT_EQ(heard[0].param1, 11);
    }
  }
}

// A text and the panel size expected for it, in pixels.
struct MessageSize {
  std::string text;
  int width, height;
};

class MessagePanelTest : public SceneBoardTest, public ::testing::WithParamInterface<MessageSize> {};

// The canvas bitmap and the object's own size are checked separately, because both must follow the
// text.
TEST_P(MessagePanelTest, IsSizedToTheText) {
  const MessageSize& m = GetParam();
  auto* panel = dynamic_cast<CanvasObject*>(scene->ShowMessage(m.text.c_str(), nullptr, nullptr, 0));
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->PixelWidth(), m.width);
  EXPECT_EQ(panel->PixelHeight(), m.height);
  EXPECT_EQ(panel->GetWidth(), m.width);
  EXPECT_EQ(panel->GetHeight(), m.height);
}

// Every line ends in a newline, and the last newline opens no further line: eight lines give 70 +
// 8 * 20 = 230, not 250.
std::string Lines(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "line\n";
  return s;
}

// Heights are 70 plus 20 for each line: "hello" gives 90, and 40 bytes are 320 pixels, two lines
// at width 200, so 110.
INSTANTIATE_TEST_SUITE_P(Sizes, MessagePanelTest,
                         ::testing::Values(MessageSize{"", 200, 70}, MessageSize{"hello", 200, 90},
                                           // 8 lines: 230 high, so one step of 50.
                                           MessageSize{Lines(8), 250, 230},
                                           // never wider than 500
                                           MessageSize{Lines(30), 500, 670},
                                           // a 40-byte line wraps at 200 into two
                                           MessageSize{std::string(40, 'w'), 200, 110}),
                         [](const ::testing::TestParamInfo<MessageSize>& p) {
                           // The size is the test's name suffix, which gtest requires to be
                           // unique, so two cases of equal size need another naming scheme.
                           return std::to_string(p.param.width) + "x" + std::to_string(p.param.height);
                         });

TEST_F(SceneBoardTest, MessagePanelIsDrawnInTheBoardColoursAndCentred) {
  // Variables 8, 9 and 10 give the text, fill and border colours. They are set before the call
  // because the panel is painted inside ShowMessage.
  scene->SetIntVar(8, 0x0000ff);
  scene->SetIntVar(9, 0x00ff00);
  scene->SetIntVar(10, 0xff0000);
  auto* panel = dynamic_cast<CanvasObject*>(scene->ShowMessage("first\n\nthird", nullptr, nullptr, 0));
  ASSERT_NE(panel, nullptr);
  // Three lines, the empty one keeping its height.
  EXPECT_EQ(panel->PixelHeight(), 130);
  EXPECT_EQ(panel->GetTextColour(), 0x0000ffu);
  EXPECT_EQ(std::string(panel->Style().face), kSongTi);
  EXPECT_EQ(panel->GetPixelRGB(0, 0), 0xff0000u);
  EXPECT_EQ(panel->GetPixelRGB(1, 1), 0u);
  // With a height of 130, row 120 lies below the text area and shows the plain fill.
  EXPECT_EQ(panel->GetPixelRGB(100, 120), 0x00ff00u);
  EXPECT_TRUE(painter.Drew("first"));
  EXPECT_TRUE(painter.Drew("third"));
  EXPECT_EQ(panel->GetX(), 400);
  EXPECT_EQ(panel->GetY(), 300);
  EXPECT_EQ(panel->GetDepth(), 100000.0);
  EXPECT_TRUE(panel->IsVisible());
  EXPECT_EQ(panel->GetAlpha(), 0);
  Run(400);
  EXPECT_DOUBLE_EQ(panel->GetAlpha(), 1.0);
}

TEST_F(SceneBoardTest, DetailPanelShowsTheEngineStatistics) {
  auto* panel = dynamic_cast<CanvasObject*>(scene->ShowSystemDetail());
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->PixelWidth(), 300);
  EXPECT_EQ(panel->PixelHeight(), 200);
  EXPECT_EQ(panel->GetX(), 400);
  EXPECT_EQ(panel->GetY(), 300);
  // FakePainter recognises no tags and Drew compares whole strings, so the size tag is expected as
  // part of the text.
  EXPECT_TRUE(painter.Drew("<size=20>\xCF\xB5\xCD\xB3\xCF\xEA\xC7\xE9"));
  // The count is drawn during ShowSystemDetail but read here afterwards, so both must agree with
  // the panel already made.
  EXPECT_TRUE(painter.Drew("\xCA\xB5\xCC\xE5:" + std::to_string(om->GetObjectCount())));
  EXPECT_TRUE(painter.Drew("FPS:25.0 \xD6\xA1"));
  EXPECT_EQ(panel->GetPixelRGB(0, 0), 0u);
  EXPECT_EQ(panel->GetPixelRGB(150, 190), 0x8000u);
}

}  // namespace
