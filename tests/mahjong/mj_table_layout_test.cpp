// The table's layout under a mahjong root view with its side panel, at the
// screen sizes people play on: the wall's four sides meet at the corners
// without any tile of one side covering a tile of another, and the
// game-information panel stands wholly inside the table, clear of the side
// panel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/canvas_object.h"
#include "engine/core/sprite_object.h"
#include "engine/widgets/image_font.h"
#include "mahjong/mj_scene_base.h"
#include "tests/mahjong/mj_table_fixture.h"

namespace {

using mjtest::TableFixture;

struct Screen {
  int width, height;
  const char* file;
};

class MjTableLayoutTest : public TableFixture, public ::testing::WithParamInterface<Screen> {
 protected:
  class Root : public MjSceneBase {
   public:
    explicit Root(MjGameBase* table) : table_(table) {}
    void CreateGameParts() override {
      AttachMainGame(table_);
      AttachSubSystem(new RectScene());
      SetSidePanelWidth(GetSidePanelWidth());
    }

   private:
    MjGameBase* table_;
  };
  void AttachTable(int width, int height) override {
    root = new Root(&table);
    scene->AddObject(root);
    root->SetRect(IntRect{0, 0, width, height});
  }
  Root* root = nullptr;
};

TEST_P(MjTableLayoutTest, TheWallsSidesMeetAndTheInformationPanelStaysOnTheTable) {
  const Screen& sc = GetParam();
  app.screenWidth = sc.width;
  app.screenHeight = sc.height;
  Start(sc.width, sc.height);
  info.Start([](MJ_START_DATA& d) {
    d.nBaseSilver = 500;
    d.nJokerNO = 38;
    d.nFanID = 77;
    d.nWildA = 78;
  });
  table.OnLayout();
  table.ClearTable();
  table.RoundFlow().ShowGameInfoPanel(1);
  screen->Wait(1500);
  ASSERT_TRUE(screen->SaveScreen(sc.file));

  // Every wall tile of a side against every one of the other sides.
  struct Box {
    double left, top, right, bottom;
  };
  std::vector<Box> sides[4];
  for (int i = 0; i < kMjWallPlaces; ++i) {
    MjTile* t = table.WallPlace(i);
    if (!t || !t->IsVisible()) continue;
    ASSERT_TRUE(MjTableState::ValidView(t->view));
    sides[t->view].push_back({t->GetLeft(), t->GetTop(), t->GetRight(), t->GetBottom()});
  }
  for (int v = 0; v < 4; ++v) ASSERT_EQ(sides[v].size(), 36u) << v;
  for (int a = 0; a < 4; ++a)
    for (int b = a + 1; b < 4; ++b)
      for (const Box& x : sides[a])
        for (const Box& y : sides[b])
          ASSERT_FALSE(x.left < y.right && y.left < x.right && x.top < y.bottom && y.top < x.bottom)
              << "sides " << a << " and " << b << " at " << x.left << "," << x.top;

  // The panel at the table's top right, inside the table and left of the
  // side panel.
  CanvasObject* panel = table.GetGameInfoPanel();
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(panel->IsVisible());
  IntRect t, side;
  table.GetRect(t);
  root->GetSubSystemView()->GetRect(side);
  EXPECT_LE(panel->GetRight(), t.right);
  EXPECT_LE(panel->GetRight(), side.left);
  EXPECT_GE(panel->GetTop(), t.top);
  EXPECT_GT(panel->GetLeft(), t.left + t.Width() / 2);
  // Its right edge shows the panel's own picture on the screen.
  ImageInfo bk;
  table.FindImage(bk, sc.height > 600 ? "gameinfo_bk_big" : "gameinfo_bk_small", 0);
  ASSERT_NE(bk.frame, nullptr);
  EXPECT_TRUE(Near(ScreenPixel(panel->GetRight() - 2, panel->GetY()), ImagePixel(bk, bk.width - 2, bk.height / 2)));
  EXPECT_TRUE(watch->Complete());
}

// The clock over a dealt table on each seat's turn: the hand points at the
// seat (frame 2v for view v) and the digits count its seconds.
class MjTableClockScreenTest : public MjTableLayoutTest {};

TEST_F(MjTableClockScreenTest, TheClockAndPointerOnEachSeatsTurn) {
  app.screenWidth = 1366;
  app.screenHeight = 768;
  Start(1366, 768);
  Arrange();
  table.TableClock().StartClock();
  SpriteObject* hand = table.GetClockHand();
  ASSERT_NE(hand, nullptr);
  for (int view = 0; view < 4; ++view) {
    SCOPED_TRACE(view);
    table.TableClock().SetTurnPointer(2 * view);
    table.TableClock().SetClockValue(10 + view);
    Step();
    ASSERT_TRUE(screen->SaveScreen("mahjong_clock_view" + std::to_string(view) + "_1366x768.png"));
    EXPECT_TRUE(hand->IsVisible());
    EXPECT_TRUE(table.GetClockDigits()->IsVisible());
    EXPECT_EQ(hand->GetCurrentFrame(), 2 * view);
    EXPECT_EQ(table.TableClock().GetClockValue(), 10 + view);
    // A pixel of the frame where it differs from the next seat's frame and
    // the digits do not cover it shows on the screen.
    ImageInfo shown;
    hand->GetImageRef(shown);
    ASSERT_NE(shown.frame, nullptr);
    ImageInfo other = shown;
    other.frameIndex = (2 * view + 2) % 8;
    const ImageNumber* digits = table.GetClockDigits();
    const auto underDigits = [&](double x, double y) {
      return x >= digits->GetLeft() && x < digits->GetRight() && y >= digits->GetTop() && y < digits->GetBottom();
    };
    int px = -1, py = -1;
    for (int y = 0; y < shown.height && px < 0; ++y)
      for (int x = 0; x < shown.width && px < 0; ++x) {
        const uint32_t a = testenv::HeadlessScreen::ImagePixel(shown, x, y);
        const uint32_t b = testenv::HeadlessScreen::ImagePixel(other, x, y);
        if (a >> 24 == 0xFF && (a & 0xFFFFFF) != (b & 0xFFFFFF) &&
            !underDigits(hand->GetLeft() + x, hand->GetTop() + y)) {
          px = x;
          py = y;
        }
      }
    ASSERT_GE(px, 0) << "no pixel tells the frames apart";
    EXPECT_TRUE(Near(ScreenPixel(hand->GetLeft() + px, hand->GetTop() + py), ImagePixel(shown, px, py)));
  }
  EXPECT_TRUE(watch->Complete());
}

INSTANTIATE_TEST_SUITE_P(Screens, MjTableLayoutTest,
                         ::testing::Values(Screen{1366, 768, "mahjong_table_layout_1366x768.png"},
                                           Screen{1024, 768, "mahjong_table_layout_1024x768.png"},
                                           Screen{800, 600, "mahjong_table_layout_800x600.png"}),
                         [](const ::testing::TestParamInfo<Screen>& i) {
                           return std::to_string(i.param.width) + "x" + std::to_string(i.param.height);
                         });

}  // namespace
