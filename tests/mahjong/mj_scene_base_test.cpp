// The mahjong root view: the side panel collapsed on work areas narrower
// than 1024 (at creation and when the window is fitted), the 1-pixel
// margins, the title buttons 4 pixels further left and the left border at
// x 1, the auto-play animation above the table's centre, the corners inset
// over the halo, request boards sliding in to the bottom edge one above the
// other, the player card with its recharge and clear-negative-points
// buttons, and the pages through the hall.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/canvas_object.h"
#include "engine/core/engine_events.h"
#include "engine/core/sprite_object.h"
#include "engine/widgets/button.h"
#include "frame/splitter_bar.h"
#include "mahjong/mj_scene_base.h"
#include "tests/frame/root_view_test_support.h"
#include "tests/support/headless_screen.h"

namespace {

using rootview::Rig;

// The scene under test: the real base view with its table and side panel swapped for recording
// parts, whose recorded rectangles show what each layout pass handed out. The raw pointers are
// kept so that the tests can reach those parts, and they stay null until CreateGameParts runs.
class TestScene : public MjSceneBase {
 public:
  using MjSceneBase::MjSceneBase;
  rootview::RecordingTable* table = nullptr;
  rootview::RecordingSide* side = nullptr;
  void CreateGameParts() override {
    table = new rootview::RecordingTable(GetHost());
    side = new rootview::RecordingSide();
    AttachMainGame(table);
    AttachSubSystem(side);
    // The width the scene reports is written back as both the current and the default panel width,
    // so the two start out equal.
    SetSidePanelWidth(GetSidePanelWidth());
    SetDefaultSidePanelWidth(GetSidePanelWidth());
  }
  GameObject* lastLeaveBoard = nullptr;

 protected:
  GameObject* MakeLeaveRequestBox(const std::string& nickname, const std::string& reason, const std::string& avatar,
                                  const EventRecord& agree, const EventRecord& refuse, int seconds) override {
    // The base still builds the real box. Only its pointer is kept, because OnLeaveRequest gives
    // the test nothing to hold it by. It stays null until a first request arrives.
    lastLeaveBoard = MjSceneBase::MakeLeaveRequestBox(nickname, reason, avatar, agree, refuse, seconds);
    return lastLeaveBoard;
  }
};

TestScene* StartScene(Rig& rig) {
  // The scene works on the rig's own host, not on a copy: tests change fields of rig.host after
  // this call and expect the scene to follow them.
  auto* v = new TestScene(&rig.host);
  SetCurrentFrameView(v);
  rig.om->AddObject(v, nullptr);
  // The first layout runs here, so a test may read rects.back() of the table or the side panel as
  // soon as this function returns.
  v->Layout();
  return v;
}

ImageInfo Image(SceneObject* v, const char* utf8Name) {
  ImageInfo info;
  // The name is written in UTF-8 here and looked up in GBK. The call's own result is dropped, so
  // callers must check info.frame before they use sizes or pixels.
  v->FindImage(info, plat::Utf8ToGbk(utf8Name).c_str(), 0);
  return info;
}

// The size is cut to whole pixels, and halves taken from it are integer divisions: a width of 25
// gives a half of 12. Positions are cut to int as well before they are compared with such halves.
int W(GameObject* o) { return static_cast<int>(o->GetWidth()); }
int H(GameObject* o) { return static_cast<int>(o->GetHeight()); }

// Colours read from images are masked with 0xFFFFFF first, so the top byte never takes part in the
// comparison. Checks on the player card widen the tolerance to 8.
bool Near(uint32_t a, uint32_t b, int tolerance = 3) { return testenv::NearColour(a, b, tolerance); }

TEST(MjSceneCollapse, WorkAreasBelow1024CollapseAtCreationAndWhenTheWindowIsFitted) {
  struct Case {
    int workWidth;
    bool collapsed;
  };
  // 1023 and 1024 pin the limit from both sides: a work area of exactly 1024 keeps the panel open.
  const Case cases[] = {{1000, true}, {1023, true}, {1024, false}, {1280, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.workWidth);
    {
      Rig rig(c.workWidth, 740);
      TestScene* v = StartScene(rig);
      EXPECT_EQ(v->GetSplitter()->IsExpanded(), c.collapsed ? 0 : 1);
      const int sw = W(v->GetSplitter());
      const int side = v->GetSidePanelWidth();
      // A collapsed panel is parked with its left edge on the work area's right edge, at 1000 for
      // a width of 1000. Open, it starts one margin pixel plus its own width before that edge.
      EXPECT_EQ(v->GetSideRect().left, c.collapsed ? c.workWidth : c.workWidth - side - 1);
      EXPECT_EQ(v->GetTableRect().right, (c.collapsed ? c.workWidth - 1 : c.workWidth - side - 1) - sw);
    }
    {
      // A restored window on a wide work area, fitted to this one.
      Rig rig(1280, 740);
      // The window is set before the scene is made and the work area is narrowed only afterwards.
      // The panel therefore starts expanded, and a collapse seen below can only come from fitting
      // the window.
      rig.host.window = {100, 100, 900, 700};
      TestScene* v = StartScene(rig);
      ASSERT_TRUE(v->GetSplitter()->IsExpanded());
      rig.host.workArea = {0, 0, c.workWidth, 740};
      v->ToggleFitWindow();
      EXPECT_EQ(v->IsFitted(), 1);
      EXPECT_EQ(rig.host.window, (IntRect{0, 0, c.workWidth, 740}));
      EXPECT_EQ(v->GetSplitter()->IsExpanded(), c.collapsed ? 0 : 1);
      // GetSideWidth is the width in use, so it drops to 0 on collapse.
      EXPECT_EQ(v->GetSideWidth(), c.collapsed ? 0 : v->GetSidePanelWidth());
    }
  }
}

TEST(MjSceneLayout, OnePixelMarginsAndTheAutoPlayAboveTheCentre) {
  Rig rig(1280, 720);
  TestScene* v = StartScene(rig);
  const int sw = W(v->GetSplitter());
  ASSERT_GT(sw, 0);
  // With a panel 282 wide this runs from 997 to 1279, leaving 1 pixel on the right; the bottom at
  // 716 leaves 4 of the 720 rows.
  EXPECT_EQ(v->side->rects.back(), (IntRect{1280 - 282 - 1, 25, 1280 - 1, 716}));
  // The rectangle is copied because the second layout below records a new last entry.
  const IntRect t = v->table->rects.back();
  EXPECT_EQ(t, (IntRect{1, 25, 1280 - 282 - 1 - sw, 716}));
  EXPECT_EQ(v->GetIntVar(FP_LIST_METRIC_A), 25);
  EXPECT_EQ(v->GetIntVar(FP_LIST_ROW_HEIGHT), 26);
  v->ShowAutoPlay(1);
  SpriteObject* autoPlay = v->GetAutoPlayAnimation();
  ASSERT_NE(autoPlay, nullptr);
  EXPECT_TRUE(autoPlay->IsVisible());
  EXPECT_DOUBLE_EQ(autoPlay->GetDepth(), kAutoPlayDepth);
  EXPECT_EQ(static_cast<int>(autoPlay->GetX()), t.left + t.Width() / 2);
  // The table spans 25 to 716, so it is 691 high, half of that is 345, and the animation sits at
  // 25 + 345 - 35 = 335.
  EXPECT_EQ(static_cast<int>(autoPlay->GetY()), t.top + t.Height() / 2 - 35);
  // Collapsed, the table reaches 1 pixel short of the right edge and the
  // animation follows the new centre.
  v->GetSplitter()->SetCollapsed(1);
  v->Layout();
  const IntRect c = v->table->rects.back();
  EXPECT_EQ(c.right, 1280 - 1 - sw);
  EXPECT_EQ(v->side->rects.back().left, 1280);
  EXPECT_EQ(static_cast<int>(autoPlay->GetX()), c.left + c.Width() / 2);
  EXPECT_EQ(static_cast<int>(autoPlay->GetY()), c.top + c.Height() / 2 - 35);
  v->ShowAutoPlay(0);
  EXPECT_FALSE(autoPlay->IsVisible());
  EXPECT_TRUE(rig.watch->Complete());
}

TEST(MjSceneTitleBar, ButtonsSitFourPixelsFurtherLeftAndTheLeftBorderAtX1) {
  Rig rig(1280, 720);
  TestScene* v = StartScene(rig);
  Button* close = v->GetTitleButton(0);
  Button* fit = v->GetTitleButton(1);
  Button* min = v->GetTitleButton(2);
  ASSERT_TRUE(close && fit && min);
  const int h = H(v->GetTitleBar());
  // The three buttons are packed without gaps from the right, each centre lying half its own width
  // past the ones before it. If all were 30 wide, the centres would be 1257, 1227 and 1197.
  EXPECT_EQ(static_cast<int>(close->GetX()), 1280 - W(close) / 2 - 8);
  EXPECT_EQ(static_cast<int>(fit->GetX()), 1280 - W(close) - W(fit) / 2 - 8);
  EXPECT_EQ(static_cast<int>(min->GetX()), 1280 - W(close) - W(fit) - W(min) / 2 - 8);
  // The half is rounded up: a bar 25 high puts the centre at 13.
  EXPECT_EQ(static_cast<int>(close->GetY()), (h + 1) / 2);
  // The rest of the row still touches the minimise button.
  for (int i = 3; i <= 5; ++i) ASSERT_NE(v->GetTitleButton(i), nullptr);
  // Indices do not follow the positions along the bar: the neighbour to the left of button 2 is
  // button 4, not 3.
  EXPECT_EQ(static_cast<int>(v->GetTitleButton(4)->GetRight()), static_cast<int>(min->GetLeft()));
  EXPECT_DOUBLE_EQ(v->GetLeftBorder()->GetX(), 1.0);
  EXPECT_DOUBLE_EQ(v->GetLeftBorder()->GetDepth(), kSideBorderDepth);
}

TEST(MjSceneDecoration, CornersThirteenPixelsInsideOverTheHalo) {
  Rig rig(1024, 768);
  TestScene* v = StartScene(rig);
  // The pixel checks below read the screen, so frames have to be run first.
  rig.Step(2);
  const IntRect r = v->table->rects.back();
  const ImageInfo corner = Image(v, "TableCornerLT");
  const ImageInfo rb = Image(v, "TableCornerRB");
  const ImageInfo pattern = Image(v, "TablePatten");
  ASSERT_TRUE(corner.frame && rb.frame && pattern.frame);
  auto patternAt = [&](int x, int y) {
    // The pattern is tiled from the screen's origin, not from the table's corner, so screen
    // coordinates are reduced by the tile size: with a tile 100 wide, x 105 reads column 5.
    return Rig::ImagePixel(pattern, x % pattern.width, y % pattern.height) & 0xFFFFFF;
  };
  // Inside the inset the pattern shows; the corners' outer corners lie
  // 13 pixels inside the table's.
  EXPECT_TRUE(Near(rig.ScreenPixel(r.left + 6, r.top + 6), patternAt(r.left + 6, r.top + 6)));
  // The centre of the corner picture is compared, so an inset off by some pixels shows only where
  // the picture changes colour around that point.
  EXPECT_TRUE(Near(rig.ScreenPixel(r.left + 13 + corner.width / 2, r.top + 13 + corner.height / 2),
                   Rig::ImagePixel(corner, corner.width / 2, corner.height / 2) & 0xFFFFFF));
  EXPECT_TRUE(Near(rig.ScreenPixel(r.right - 13 - rb.width / 2, r.bottom - 13 - rb.height / 2),
                   Rig::ImagePixel(rb, rb.width / 2, rb.height / 2) & 0xFFFFFF));
  // The halo tints the table's centre.
  const int cx = r.left + r.Width() / 2, cy = r.top + r.Height() / 2;
  // This asks only that the centre differs from the bare pattern; the halo's own colour is not
  // pinned.
  EXPECT_FALSE(Near(rig.ScreenPixel(cx, cy), patternAt(cx, cy)));
  EXPECT_TRUE(rig.watch->Complete());
}

TEST(MjSceneBoards, RequestBoardsSlideToTheBottomEdgeOneAboveTheOther) {
  Rig rig(1024, 768);
  TestScene* v = StartScene(rig);
  CanvasObject* first = v->CreateCanvas(200, 100, 0xFF00FF);
  CanvasObject* second = v->CreateCanvas(200, 100, 0xFF00FF);
  v->ShowRequestBoard(nullptr);  // nothing
  // Read after the null call, so the increases checked below belong to the real boards alone.
  const int before = v->GetIntVar(FP_BOARD_Z);
  v->ShowRequestBoard(first);
  v->ShowRequestBoard(second);
  EXPECT_EQ(v->GetIntVar(FP_BOARD_Z), before + 2);
  // The counter is raised before it is used: the first board gets before + 1 and the second before
  // + 2, hence 10 units of depth between them.
  EXPECT_DOUBLE_EQ(first->GetDepth(), kDialogDepth + 10.0 * (before + 1));
  EXPECT_DOUBLE_EQ(second->GetDepth() - first->GetDepth(), 10.0);
  // Positions are centres. A board 200 wide centred at 920 ends at 1020, 4 pixels short of the
  // right edge.
  EXPECT_DOUBLE_EQ(first->GetX(), 1024 - 100 - 4);
  // With a centre at 818 and a height of 100, the top edge is exactly at 768, so nothing of the
  // board shows before it slides.
  EXPECT_DOUBLE_EQ(first->GetY(), 768 + 50);  // starts below the screen
  EXPECT_TRUE(first->IsVisible());
  rig.Wait(2000);
  EXPECT_DOUBLE_EQ(first->GetY(), 768 - 50);  // and ends on the bottom edge
  // Both boards end at the same place; it is depth, not height, that puts the second above the
  // first.
  EXPECT_DOUBLE_EQ(second->GetY(), 768 - 50);
  EXPECT_TRUE(rig.host.Called("Flash"));

  // Another player's leave request comes the same way.
  rig.host.records[42] = rootview::MakePlayer(42, "丁", 1);
  // The request carries an id and a reason, while the box also takes a nickname and an avatar, so
  // the player's record is stored in the host beforehand.
  v->OnLeaveRequest({.userId = 42, .reason = ""});
  GameObject* leave = v->lastLeaveBoard;
  ASSERT_NE(leave, nullptr);
  EXPECT_EQ(v->GetIntVar(FP_BOARD_Z), before + 3);
  EXPECT_GT(leave->GetDepth(), second->GetDepth());
  rig.Wait(3000);
  EXPECT_EQ(static_cast<int>(leave->GetY()), 768 - H(leave) / 2);
  EXPECT_EQ(static_cast<int>(leave->GetX()), 1024 - W(leave) / 2 - 4);
  EXPECT_EQ(rig.host.sounds.back(), "SndHi");
}

TEST(MjScenePages, PropsShopAndRechargeThroughTheHallOrDirectly) {
  Rig rig(1024, 768);
  TestScene* v = StartScene(rig);
  v->OnEvent(MakeEvent(v->GetId(), MJ_SE_CLEAR_NEGATIVE));
  ASSERT_EQ(rig.host.urls.size(), 1u);
  // The prefix tells which way the host was asked to open the page: "hall:" through the hall,
  // "open:" directly when the host is standalone.
  EXPECT_EQ(rig.host.urls.back(), "hall:https://shop.example/props");
  rig.host.standalone = true;
  v->OnEvent(MakeEvent(v->GetId(), MJ_SE_CLEAR_NEGATIVE));
  EXPECT_EQ(rig.host.urls.back(), "open:https://shop.example/props");
  // Without a recharge address nothing opens; the pay page is the recharge page.
  v->OnEvent(MakeEvent(v->GetId(), MJ_SE_RECHARGE));
  // The count is checked because the last entry would look the same whether or not the request had
  // been ignored.
  EXPECT_EQ(rig.host.urls.size(), 2u);
  rig.host.payUrl = "https://pay.example/vonu";
  v->OnEvent(MakeEvent(v->GetId(), MJ_SE_RECHARGE));
  EXPECT_EQ(rig.host.urls.back(), "open:https://pay.example/vonu");
  // Switching back shows that the mode is read at each click and not remembered from the start.
  rig.host.standalone = false;
  v->OnEvent(MakeEvent(v->GetId(), MJ_SE_RECHARGE));
  EXPECT_EQ(rig.host.urls.back(), "hall:https://pay.example/vonu");
}

// ---- Player card ----

PLAYER_RECORD CardOf(int32_t id, int32_t points) {
  PLAYER_RECORD r = rootview::MakePlayer(id, "庚", 1);
  r.points = points;
  r.silver = 1200;
  return r;
}

TEST(MjPlayerCard, ClearNegativeButtonOnlyOnTheOwnSeatedUsersCardBelowZero) {
  struct Case {
    const char* name;
    bool own, lookOn;
    int32_t points;
    bool shown;
  };
  // Each later row breaks one condition of the first: the viewer must not be a spectator, the
  // points must be below zero (0 is not enough), and the card must be the user's own.
  const Case cases[] = {
      {"own seated user at -5", true, false, -5, true},
      {"the same card seen by a spectator", true, true, -5, false},
      {"own user at 0", true, false, 0, false},
      {"another player at -5", false, false, -5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig(1280, 720);
    rig.host.lookOn = c.lookOn;
    TestScene* v = StartScene(rig);
    const int32_t id = c.own ? rig.host.userId : 77;
    const PLAYER_RECORD r = CardOf(id, c.points);
    // This fills the card without showing it; ShowPlayerBoardAt below places and shows it.
    v->ShowPlayerCard(&r);
    Button* clear = v->GetClearNegativeButton();
    ASSERT_NE(clear, nullptr);
    EXPECT_FALSE(clear->IsVisible());  // the card is not shown yet
    v->ShowPlayerBoardAt(id, 300, 300);
    EXPECT_TRUE(v->GetPlayerBoard()->IsVisible());
    // Recharge has no such condition: it appears with the card in all four cases, another player's
    // card included.
    EXPECT_TRUE(v->GetRechargeButton()->IsVisible());
    EXPECT_EQ(clear->IsVisible(), c.shown);
    // Closing the card hides it, showing the card again does not bring it
    // back by itself: the rule decides.
    v->OnEvent(MakeEvent(v->GetId(), FE_BOARD_CLOSE));
    EXPECT_FALSE(v->GetPlayerBoard()->IsVisible());
    EXPECT_FALSE(clear->IsVisible());
    // Showing the canvas directly skips the rule, so the button stays hidden until ShowUserDetail
    // applies it again.
    v->GetPlayerBoard()->Show();
    EXPECT_FALSE(clear->IsVisible());
    v->ShowUserDetail(id, 1);
    EXPECT_EQ(clear->IsVisible(), c.shown);
    // Hidden with the card, never left floating without it.
    v->GetPlayerBoard()->Hide();
    EXPECT_FALSE(clear->IsVisible());
    EXPECT_FALSE(v->GetRechargeButton()->IsVisible());
  }
}

TEST(MjPlayerCard, ARefreshedCardFollowsThePoints) {
  Rig rig(1280, 720);
  TestScene* v = StartScene(rig);
  PLAYER_RECORD r = CardOf(rig.host.userId, -5);
  v->ShowPlayerCard(&r);
  v->ShowPlayerBoardAt(r.userId, 300, 300);
  EXPECT_TRUE(v->GetClearNegativeButton()->IsVisible());
  r.points = 3;  // cleared: the refreshed card drops the button
  // Filling a card that is already on screen applies the rule at once; no second ShowPlayerBoardAt
  // is needed.
  v->ShowPlayerCard(&r);
  EXPECT_FALSE(v->GetClearNegativeButton()->IsVisible());
}

TEST(MjPlayerCard, ButtonPlacesAndTheirSwapInASilverRoom) {
  for (bool silver : {false, true}) {
    SCOPED_TRACE(silver ? "silver room" : "points room");
    Rig rig(1280, 720);
    rig.host.silverRoom = silver;
    TestScene* v = StartScene(rig);
    const PLAYER_RECORD r = CardOf(rig.host.userId, -5);
    v->ShowPlayerCard(&r);
    v->ShowPlayerBoardAt(r.userId, 200, 200);
    CanvasObject* card = v->GetPlayerBoard();
    Button* clear = v->GetClearNegativeButton();
    Button* recharge = v->GetRechargeButton();
    ASSERT_TRUE(card && clear && recharge);
    const int left = static_cast<int>(card->GetLeft()), top = static_cast<int>(card->GetTop());
    const int right = static_cast<int>(card->GetRight()), bottom = static_cast<int>(card->GetBottom());
    // There are two fixed slots, at 90 and 131 pixels below the card's top, and the kind of room
    // decides which button takes which.
    Button* upper = silver ? recharge : clear;
    Button* lower = silver ? clear : recharge;
    // The slots share a right edge 14 pixels inside the card, so buttons of different widths still
    // line up on the right.
    EXPECT_EQ(static_cast<int>(upper->GetX()), right - W(upper) / 2 - 14);
    EXPECT_EQ(static_cast<int>(upper->GetY()), top + 90);
    EXPECT_EQ(static_cast<int>(lower->GetX()), right - W(lower) / 2 - 14);
    EXPECT_EQ(static_cast<int>(lower->GetY()), top + 131);
    // The close button's top right corner 17 pixels inside the card's, the
    // shop button centred 22 pixels above the bottom; all move with the card.
    GameObject* close = nullptr;
    GameObject* buy = nullptr;
    for (const ChildLink& l : card->Children()) {
      // The card's other children have no getter here, so they are told apart by height: centred
      // within the top 60 pixels is the close button, lower is the shop button. A further child on
      // the card would overwrite one of the two.
      if (l.child == clear || l.child == recharge) continue;
      (l.child->GetY() < top + 60 ? close : buy) = l.child;
    }
    ASSERT_TRUE(close && buy);
    EXPECT_EQ(static_cast<int>(close->GetRight()), right - 17);
    EXPECT_EQ(static_cast<int>(close->GetTop()), top + 17);
    EXPECT_EQ(static_cast<int>(buy->GetX()), (left + right) / 2);
    EXPECT_EQ(static_cast<int>(buy->GetBottom()), bottom - 22);
    // Above the card, at the depth of its other buttons.
    EXPECT_GT(clear->GetDepth(), card->GetDepth());
    EXPECT_DOUBLE_EQ(clear->GetDepth(), close->GetDepth());
    EXPECT_DOUBLE_EQ(recharge->GetDepth(), buy->GetDepth());
  }
}

TEST(MjPlayerCard, ScreenWithBothButtonsTheLinesAndThePicture) {
  Rig rig(1280, 720);
  TestScene* v = StartScene(rig);
  PLAYER_RECORD r = CardOf(rig.host.userId, -5);
  // The title is converted to GBK before it is copied, and the field's size bounds the copy.
  plat::SetFieldText(r.levelTitle, sizeof r.levelTitle, plat::Utf8ToGbk("新手"));
  v->ShowPlayerCard(&r);
  v->ShowPlayerBoardAt(r.userId, 200, 200);
  rig.Step(2);
  EXPECT_TRUE(rig.SaveScreen("mj_player_card.png"));
  CanvasObject* card = v->GetPlayerBoard();
  const int left = static_cast<int>(card->GetLeft()), top = static_cast<int>(card->GetTop());
  const ImageInfo face = Image(v, "bit_playerdetail");
  ASSERT_TRUE(face.frame);
  // The card must be as wide as its picture, because the ink test below compares screen and
  // picture pixel for pixel.
  EXPECT_EQ(card->PixelWidth(), face.width);
  auto cardPixel = [&](int x, int y) { return Rig::ImagePixel(face, x, y) & 0xFFFFFF; };
  // A pixel counts as ink when it differs from the card's blank picture at the same place by more
  // than the tolerance.
  auto inked = [&](int x, int y) { return !Near(rig.ScreenPixel(left + x, top + y), cardPixel(x, y), 8); };
  // Both buttons show their own pictures at their centres.
  for (const char* name : {"btn_clearzero", "btn_recharge"}) {
    SCOPED_TRACE(name);
    Button* b = std::string(name) == "btn_clearzero" ? v->GetClearNegativeButton() : v->GetRechargeButton();
    const ImageInfo img = Image(v, name);
    ASSERT_TRUE(img.frame);
    EXPECT_TRUE(b->IsVisible());
    // The sample lies 4 pixels in from the button's left edge at mid height, and is compared with
    // the same spot of its picture.
    EXPECT_TRUE(Near(rig.ScreenPixel(static_cast<int>(b->GetLeft()) + 4, static_cast<int>(b->GetY())),
                     Rig::ImagePixel(img, 4, img.height / 2) & 0xFFFFFF, 8));
  }
  // The picture at (10, 50), 135 wide: its last column is free of text ink
  // on every value line, and each line's ink starts right of it.
  const std::string pictureName = v->GetCharacterImage(1, 3);
  ASSERT_FALSE(pictureName.empty());
  ImageInfo picture;
  v->FindImage(picture, pictureName.c_str(), 0);
  ASSERT_TRUE(picture.frame);
  for (int line = 0; line < 11; ++line) {
    SCOPED_TRACE(line);
    const int y0 = 85 + 20 * line;
    bool ink = false;
    for (int y = y0; y < y0 + 12; ++y) {
      // The picture covers card columns 10 to 144, so its last column, 134, falls on 144, and card
      // row 85 is picture row 35.
      EXPECT_TRUE(Near(rig.ScreenPixel(left + 144, top + y), Rig::ImagePixel(picture, 134, y - 50) & 0xFFFFFF, 8));
      // One inked pixel right of the picture is enough for a line, and the scan stops at the
      // first.
      for (int x = 145; x < 240 && !ink; ++x) ink = inked(x, y);
    }
    EXPECT_TRUE(ink);
  }
  // The nickname is drawn from (195, 61).
  bool nameInk = false;
  for (int y = 61; y < 75 && !nameInk; ++y)
    for (int x = 195; x < 215 && !nameInk; ++x) nameInk = inked(x, y);
  EXPECT_TRUE(nameInk);
  EXPECT_TRUE(rig.watch->Complete());
}

}  // namespace
