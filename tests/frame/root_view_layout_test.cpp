// The root view's chrome, layout, fit and drag, character pictures and
// screenshots with pixel probes.
#include <gtest/gtest.h>

#include "engine/core/canvas_object.h"
#include "engine/core/engine_events.h"
#include "engine/core/resource_key.h"
#include "engine/widgets/button.h"
#include "tests/engine_media/paint_test_support.h"
#include "tests/frame/root_view_test_support.h"

using rootview::Rig;

namespace {

// Read from the live bar, so the rectangles expected below follow the width of the skin's picture;
// the cast lets it join whole-pixel sums.
int SplitterWidth(Rig& rig) { return static_cast<int>(rig.view->GetSplitter()->GetWidth()); }

}  // namespace

TEST(RootViewLayout, SideAndDefaultWidthsFollowTheWorkArea) {
  struct Case {
    int workArea, side, defaultWidth;
    bool collapsed;
  };
  // The rows stand on both sides of each switch: 1279 against 1280 moves the default width from
  // 800 to 1050, and 800 against 801 decides whether the bar starts collapsed.
  const Case cases[] = {
      {1280, 282, 1050, false}, {1279, 284, 800, false}, {1000, 250, 800, false},
      {800, 250, 800, true},    {801, 250, 800, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.workArea);
    // The rig uses its size for the screen, the host's work area and the host's window alike, so
    // one number drives the whole row.
    Rig rig(c.workArea, 600);
    rig.Start();
    EXPECT_EQ(rig.view->GetSidePanelWidth(), c.side);
    EXPECT_EQ(rig.view->GetDefaultWidth(), c.defaultWidth);
    EXPECT_EQ(rig.view->GetSplitter()->IsCollapsed(), c.collapsed ? 1 : 0);
    // Collapsed, the side panel lies beyond the right edge.
    const int sw = SplitterWidth(rig);
    // At 1280 the side panel starts at 1280 - 282 - 4 = 994; at 800 it starts at 800, off the
    // screen.
    EXPECT_EQ(rig.view->GetSideRect().left, c.collapsed ? c.workArea : c.workArea - c.side - 4);
    // The table ends one splitter width before the side panel, or before the 4 pixel border when
    // collapsed: 994 - sw at 1280, 796 - sw at 800.
    EXPECT_EQ(rig.view->GetTableRect().right, (c.collapsed ? c.workArea - 4 : c.workArea - c.side - 4) - sw);
    EXPECT_TRUE(rig.watch->Complete());
  }
}

TEST(RootViewLayout, RectanglesAt1280x720WithTheSplitter) {
  Rig rig(1280, 720);
  rig.Start();
  const int sw = SplitterWidth(rig);
  // Were both widths zero, the comparison with the picture below would hold without any splitter
  // on the screen.
  ASSERT_GT(sw, 0);
  EXPECT_EQ(sw, rig.Image("左右分隔条_bg").width);
  // The recording views append a rectangle at each SetRect, so the last entry is the one in force.
  const IntRect side = rig.view->side->rects.back();
  const IntRect table = rig.view->table->rects.back();
  // In numbers this is 994, 25, 1276, 716: 25 is kept for the title bar and 4 pixels for the right
  // and bottom borders.
  EXPECT_EQ(side, (IntRect{1280 - 282 - 4, 25, 1280 - 4, 716}));
  EXPECT_EQ(table, (IntRect{4, 25, 1280 - 282 - 4 - sw, 716}));
  // The splitter fills the gap between the table and the side panel.
  SplitterBar* bar = rig.view->GetSplitter();
  // GetX gives the bar's centre. Dividing by 2.0 keeps the half pixel that an odd width leaves.
  EXPECT_DOUBLE_EQ(bar->GetX(), table.right + sw / 2.0);
  EXPECT_EQ(static_cast<int>(bar->GetHeight()), table.Height());
  IntRect out;
  // These free functions take no view, so they depend on the current frame view that Start has
  // set.
  GetMainViewRect(out);
  EXPECT_EQ(out, table);
  GetSubSystemRect(out);
  EXPECT_EQ(out, side);
  EXPECT_EQ(GetFrameView(), rig.view);
  // The side panel's start hook and the table's run before the enter request.
  rig.view->OnGameStart();
  EXPECT_EQ(rig.view->table->starts, 1);
  EXPECT_EQ(rig.view->side->starts, 1);
  EXPECT_TRUE(rig.host.Called("EnterRoom"));
}

TEST(RootViewLayout, SplitterArrowCollapsesAndRestoresTheSidePanel) {
  Rig rig(1280, 720);
  rig.Start();
  const int sw = SplitterWidth(rig);
  SplitterBar* bar = rig.view->GetSplitter();
  // The press goes straight to the bar without mouse input, and the view has laid itself out again
  // by the time the call returns.
  bar->OnEvent(MakeEvent(bar->GetId(), SplitterBar::kArrowPress));
  EXPECT_EQ(bar->IsCollapsed(), 1);
  EXPECT_EQ(rig.view->GetSideWidth(), 0);
  EXPECT_EQ(rig.view->side->rects.back().left, 1280);
  // The table gains the 282 pixels of the side panel: its right edge goes from 994 - sw to 1276 -
  // sw.
  EXPECT_EQ(rig.view->table->rects.back().right, 1280 - 4 - sw);
  // Restoring asks for the width anew rather than remembering one.
  rig.view->SetSidePanelWidth(123);
  bar->OnEvent(MakeEvent(bar->GetId(), SplitterBar::kArrowPress));
  EXPECT_EQ(bar->IsExpanded(), 1);
  EXPECT_EQ(rig.view->GetSideWidth(), 282);
  EXPECT_EQ(rig.view->table->rects.back().right, 1280 - 282 - 4 - sw);
  bar->OnEvent(MakeEvent(bar->GetId(), SplitterBar::kArrowEnter));
  // One entry for each event sent above, in order: two presses, then the pointer entering the
  // arrow.
  const std::vector<std::string> sounds = {"SndHitButton", "SndHitButton", "SndTouchButton"};
  EXPECT_EQ(rig.host.sounds, sounds);
}

TEST(RootViewLayout, FitToggledTwiceRestoresThenFitsTheWindow) {
  Rig rig(1280, 720);
  rig.Start();
  // Reads the button's picture at each call, because a toggle swaps it; keys are compared, so the
  // size of the picture plays no part.
  auto fitImage = [&] {
    ImageInfo info;
    rig.view->GetTitleButton(1)->GetSprite()->GetImageRef(info);
    return info.key;
  };
  rig.view->OnEvent(MakeEvent(rig.view->GetId(), FE_FIT_TOGGLE));
  // The restored window is 1150 - 100 = 1050 wide, the default width for a 1280 work area, and its
  // side panel narrows from 282 to 250.
  EXPECT_EQ(rig.host.window, (IntRect{100, 100, 1150, 700}));
  EXPECT_EQ(rig.view->IsFitted(), 0);
  EXPECT_EQ(rig.view->GetSideWidth(), 250);
  EXPECT_EQ(rig.view->GetDefaultSideWidth(), 250);
  EXPECT_TRUE(fitImage() == rig.Image("btnFrameMax").key);
  rig.view->OnEvent(MakeEvent(rig.view->GetId(), FE_FIT_TOGGLE));
  EXPECT_EQ(rig.host.window, (IntRect{0, 0, 1280, 720}));
  EXPECT_EQ(rig.view->IsFitted(), 1);
  EXPECT_EQ(rig.view->GetSideWidth(), 282);
  EXPECT_TRUE(fitImage() == rig.Image("btnFrameFit").key);
}

TEST(RootViewLayout, NarrowWorkAreaCollapsesAtEachFitToggle) {
  Rig rig(800, 600);
  rig.Start();
  SplitterBar* bar = rig.view->GetSplitter();
  // At 800 the bar starts collapsed, so one press opens it. Without this step the checks after the
  // toggle would pass even if the toggle left the bar alone.
  bar->OnEvent(MakeEvent(bar->GetId(), SplitterBar::kArrowPress));  // expand by hand
  ASSERT_EQ(bar->IsExpanded(), 1);
  rig.view->ToggleFitWindow();
  EXPECT_EQ(bar->IsCollapsed(), 1);
  EXPECT_EQ(rig.view->GetSideWidth(), 0);
}

TEST(RootViewLayout, DraggingAFittedWindowRestoresItThenMovesByTheCursor) {
  Rig rig(1280, 720);
  rig.Start();
  InputData at;
  at.x = 640;
  at.y = 10;
  // The event carries just the address of the input data, so that data must stay alive while the
  // event is handled.
  rig.view->OnEvent(MakeEvent(rig.view->GetId(), TitleDragStart::kId, 0, reinterpret_cast<intptr_t>(&at)));
  EXPECT_EQ(rig.view->GetDragOrigin().x, 640);
  // The cursor is still at the grab point, yet the first step must already restore the window.
  rig.host.cursor = {640, 10};
  rig.view->OnEvent(MakeEvent(rig.view->GetId(), FE_DRAG_STEP));
  // The cursor keeps its horizontal proportion: (1280 - 1050) * 640 / 1280.
  EXPECT_EQ(rig.view->GetSavedLeft(), 115);
  EXPECT_EQ(rig.host.window.left, 115);
  EXPECT_EQ(rig.host.window.Width(), 1050);
  EXPECT_EQ(rig.view->IsFitted(), 0);
  rig.host.cursor = {660, 40};
  rig.view->OnEvent(MakeEvent(rig.view->GetId(), FE_DRAG_STEP));
  // The cursor went 20 pixels to the right, from 640 to 660, so the left edge goes from 115 to
  // 135.
  EXPECT_EQ(rig.host.window.left, 135);
  EXPECT_EQ(rig.host.window.top, rig.view->GetSavedTop());
  EXPECT_EQ(rig.host.window.Width(), 1050);
  rig.view->OnEvent(MakeEvent(rig.view->GetId(), FE_END_DRAG));
  // Counting the moves also catches a step that would move the window to the place it already has.
  const size_t moves = rig.host.windowMoves.size();
  rig.view->OnEvent(MakeEvent(rig.view->GetId(), FE_DRAG_STEP));
  EXPECT_EQ(rig.host.windowMoves.size(), moves);
}

TEST(RootViewLayout, AZeroScreenMovesNothing) {
  Rig rig(1024, 768);
  rig.Start();
  const IntRect table = rig.view->GetTableRect();
  const double titleX = rig.view->GetTitleBar()->GetX();
  // The paint module refuses a zero drawing size and keeps its own.
  rig.Resize(0, 0);
  EXPECT_EQ(rig.view->GetTableRect(), table);
  EXPECT_DOUBLE_EQ(rig.view->GetTitleBar()->GetX(), titleX);
  // A view without a screen places nothing.
  rootview::RecordingHost host;
  // This view is not added to the object module, so no engine owns it; it is declared after its
  // host and is therefore destroyed before it.
  rootview::TestFrameView detached(&host);
  detached.Layout();
  EXPECT_TRUE(detached.GetTableRect().IsEmpty());
}

TEST(RootViewLayout, TitleButtonsTouchFromTheRightEdge) {
  Rig rig(1366, 768);
  rig.Start();
  int right = 1366 - 4;
  // The list gives the order on the screen from right to left, which is why 4 comes before 3; each
  // button's expected place depends on the widths of those before it.
  for (int i : {0, 1, 2, 4, 3, 5}) {  // close, fit, minimise, help, settings, shop
    Button* b = rig.view->GetTitleButton(i);
    ASSERT_NE(b, nullptr);
    const int w = static_cast<int>(b->GetWidth());
    // GetX is the centre, and w - w / 2 is the right half with the odd pixel. A button 33 wide has
    // its centre 17 pixels left of the running edge.
    EXPECT_EQ(static_cast<int>(b->GetX()), right - (w - w / 2)) << i;
    EXPECT_TRUE(b->IsVisible());
    right -= w;
  }
}

TEST(RootViewLayout, MissingFrameTopGivesADefaultTitleBar) {
  Rig rig(1024, 768);
  rig.watch->Allow("Frame_Top.imge");
  // The picture must go before Start, which makes the view and lays it out; afterwards the title
  // bar would already have been built from it.
  rig.resources->Remove(MakeResourceKey("Frame_Top.imge"));
  rig.Start();
  CanvasObject* bar = rig.view->GetTitleBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->PixelWidth(), 1024);
  EXPECT_EQ(bar->PixelHeight(), 25);
  EXPECT_EQ(bar->GetColourKey(), kMissingChromeKey);
  EXPECT_TRUE(rig.watch->Complete());
}

TEST(RootViewLayout, CharacterPicturesFallBackToCharacterZeroThenNothing) {
  Rig rig(1024, 768);
  rig.Start();
  EXPECT_EQ(rig.view->GetCharacterImage(1, 1), "Character1Type1");
  EXPECT_EQ(rig.view->GetCharacterImage(1, 2), "Character1Type2");
  EXPECT_EQ(rig.view->GetCharacterImage(1, 3), "Character1Type3");
  // The fallback changes the character but keeps the type: 77 with type 3 gives character 0 with
  // type 3.
  EXPECT_EQ(rig.view->GetCharacterImage(77, 3), "Character0Type3");
  // Known to the paint module now, so found without the files.
  rig.host.characterRoot.clear();
  EXPECT_EQ(rig.view->GetCharacterImage(1, 1), "Character1Type1");
  EXPECT_EQ(rig.view->GetCharacterImage(77, 3), "Character0Type3");
  rig.watch->Allow("Character77Type3.imge");
  rig.watch->Allow("Character77Type2.imge");
  rig.watch->Allow("Character1Type1.imge");
  rig.watch->Allow("Character1Type2.imge");
  rig.watch->Allow("Character1Type3.imge");
  rig.watch->Allow("Character0Type3.imge");
  rig.watch->Allow("Character0Type2.imge");
  EXPECT_TRUE(rig.watch->Complete());

  // A second rig is needed because the first one's paint module already knows these pictures and
  // would find them without a folder.
  Rig bare(800, 600);
  bare.host.characterRoot = "/nonexistent-hall";
  bare.Start();
  bare.watch->Allow("Character5Type1.imge");
  bare.watch->Allow("Character0Type1.imge");
  EXPECT_EQ(bare.view->GetCharacterImage(5, 1), "") << bare.host.GetCharacterDir(0);
  // The starting text shows that a failed lookup empties the string and does not merely leave it
  // untouched.
  std::string path = "x";
  GetCharacterImagePath(path, 5, 1);
  EXPECT_EQ(path, "");
}

// Screenshots at two screen sizes, probed where the layout put the chrome.
class RootViewScreens : public ::testing::TestWithParam<std::pair<int, int>> {};

// Each probe works out which picture pixel the layout should have put at a screen point, then
// compares the two with a tolerance of 3. The screenshot is saved first, so it is there to look at
// when a probe fails.
TEST_P(RootViewScreens, ChromeButtonsAndSplitterAreWhereTheLayoutPutThem) {
  const auto [W, H] = GetParam();
  Rig rig(W, H);
  rig.Start();
  rig.Step(3);
  ASSERT_TRUE(rig.SaveScreen("root_view_" + std::to_string(W) + "x" + std::to_string(H) + ".png"));
  // Drops the top byte, the alpha, so that only the colour is compared.
  auto rgb = [](uint32_t argb) { return argb & 0xFFFFFF; };

  // Title bar: "Frame_Top" tiled, away from the patterns and the buttons.
  const ImageInfo top = rig.Image("Frame_Top");
  ASSERT_GT(top.width, 0);
  // At a width of 1024 this is x = 662, and row 12 lies inside the 25 pixel title bar.
  const int px = W / 2 + 150, py = 12;
  // The tiles start at x = 0, so the remainder gives the column within one tile.
  EXPECT_TRUE(painttest::WithinOne(rig.ScreenPixel(px, py), rgb(Rig::ImagePixel(top, px % top.width, py)), 3));
  // Left border and bottom border.
  const ImageInfo left = rig.Image("Frame_Left");
  EXPECT_TRUE(painttest::WithinOne(rig.ScreenPixel(1, H / 2), rgb(Rig::ImagePixel(left, 1, (H / 2) % left.height)), 3));
  // The close button's centre shows its normal frame's centre.
  Button* close = rig.view->GetTitleButton(0);
  const ImageInfo closeFace = rig.Image("btnFrameClose", 0);
  const int cx = static_cast<int>(close->GetX()), cy = static_cast<int>(close->GetY());
  // Screen and picture are both read 8 pixels left of the centre, so the two pixels still
  // correspond.
  EXPECT_TRUE(painttest::WithinOne(rig.ScreenPixel(cx - 8, cy), rgb(Rig::ImagePixel(closeFace, closeFace.width / 2 - 8, closeFace.height / 2)), 3));
  // The splitter's body above its arrow.
  SplitterBar* bar = rig.view->GetSplitter();
  const ImageInfo body = rig.Image("左右分隔条_bg");
  const int bx = static_cast<int>(bar->GetX()), by = static_cast<int>(bar->GetTop()) + 5;
  // The body is stretched to the bar's height, so the row is scaled back: with a picture a fifth
  // as high as the bar, screen row 5 reads picture row 1.
  EXPECT_TRUE(painttest::WithinOne(rig.ScreenPixel(bx, by), rgb(Rig::ImagePixel(body, body.width / 2, 5 * body.height / bar->GetHeight())), 3));
  // The table area shows the pattern, not the chrome colour.
  EXPECT_NE(rig.ScreenPixel(W / 4, H / 2), rig.ScreenPixel(px, py));
  EXPECT_TRUE(rig.watch->Complete());
}

// The two widths lie on either side of 1280, where the default width changes.
INSTANTIATE_TEST_SUITE_P(Sizes, RootViewScreens,
                         ::testing::Values(std::make_pair(1024, 768), std::make_pair(1366, 768)));

TEST(RootViewLayout, SkinPacksOfAFolderAreOpenedForTheGame) {
  // The last argument keeps the skin closed, so the first lookup finds no frame and the later one
  // can succeed only through OpenSkinPacks.
  Rig rig(1024, 768, false);
  rig.Start();
  ImageInfo before;
  rig.view->FindImage(before, "Frame_Top", 0);
  EXPECT_EQ(before.frame, nullptr);
  EXPECT_GE(rig.view->OpenSkinPacks(testenv::GeneratedSkinDir()), 1);
  EXPECT_GT(rig.Image("Frame_Top").height, 0);
  EXPECT_EQ(rig.view->OpenSkinPacks("/nonexistent-skins"), 0);
  rig.watch->Allow("Frame_Top.imge");
}
