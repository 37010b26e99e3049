// The root view's chrome: the title bar with its buttons, the three
// borders, the table decoration and the splitter, the layout of the table
// and the side panel, the list metrics, and the window's fitting,
// minimising and dragging.
#include "frame/root_view_chrome.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/canvas_object.h"
#include "engine/core/engine_events.h"
#include "engine/core/module_interfaces.h"
#include "engine/core/resource_key.h"
#include "engine/core/sprite_object.h"
#include "engine/widgets/button.h"
#include "engine/widgets/event_sender.h"
#include "engine/widgets/markup_escape.h"
#include "frame/game_frame_view.h"
#include "frame/main_game_view.h"
#include "frame/splitter_bar.h"
#include "platform/text.h"

namespace {

// Builds the frame pieces once, then sizes, draws and places them again for each new screen size.
// CreateFrameButtons fills the slots in frame_, and the Create methods return early while their
// slot is null, so it has to run first. Layout works out the side and table rectangles and hands
// them to the two children, then goes through UpdateTableDecoration to RebuildChrome, which
// redraws the pieces around them. The window methods share fitted, savedLeft, savedTop and the
// drag point: a drag step on a fitted window first restores it through ToggleFitWindow.
constexpr uint32_t kPictureKey = 0xFF00FF;
// Table and side panel both start at this fixed row, whatever height the title picture has. With a
// screen height of 600 they run from 25 to 596, as kEdge is left free below.
constexpr int kTableTop = 25;
constexpr int kEdge = 4;
// Core string variable naming the scroll-bar picture whose height is 50011.
constexpr int kScrollPictureVar = 27;

// Callers test the returned frame to see whether there is a picture to draw, and test width or
// height before using them as sizes, so a lookup without a result falls back to the defaults in
// frame_.
ImageInfo Find(GameFrameView& v, const char* name, int frame = 0) {
  ImageInfo info;
  v.FindImage(info, name, frame);
  return info;
}

// Accepts null so that the layout can name optional widgets without a test for each. The point is
// the object's centre, not its corner.
void Place(GameObject* obj, double x, double y) {
  if (!obj) return;
  obj->SetPosition(x, y);
}

// A missing object counts as 0 wide, so its neighbours close up over its place. Fractions of a
// pixel are cut off.
int ObjW(GameObject* obj) { return obj ? static_cast<int>(obj->GetWidth()) : 0; }
int ObjH(GameObject* obj) { return obj ? static_cast<int>(obj->GetHeight()) : 0; }

}  // namespace

// The host's answer comes first, then the screen width, and 0 when there is no core either.
// Callers compare the result with lower limits, so 0 is treated as a narrow screen.
int RootViewChrome::WorkAreaWidth() const {
  IntRect wa;
  if (frame_.host && frame_.host->GetWorkArea(wa)) return wa.Width();
  return view_.GetCore() ? view_.GetScreenWidth() : 0;
}

// Depends on frame_.fitted, which must be up to date before the call. For a fitted window a work
// area of 1200 gives 266, while 1024 gives 227 and is raised to 250; from 1280 upwards the width
// stays at 282.
int RootViewChrome::GetSidePanelWidth() {
  if (!frame_.fitted) return 250;
  const int wa = WorkAreaWidth();
  if (wa >= 1280) return 282;
  return std::max(250, wa * 2 / 9);
}

// The limit is exact: 1279 still gives 800 and 1280 gives 1050. ToggleFitWindow collapses the
// splitter when the result is 800 or less.
int RootViewChrome::GetDefaultWidth() { return WorkAreaWidth() < 1280 ? 800 : 1050; }

void RootViewChrome::InitFrameProperties() {
  SetListProperties(28);
  view_.SetIntVar(FP_NOTICE_COLOUR, 1341440);
  view_.SetIntVar(FP_NOTICE_NAME_COLOUR, 15098910);
}

// Only the first metric depends on the caller; the others are the same on each call.
void RootViewChrome::SetListProperties(int metricA) {
  view_.SetIntVar(FP_LIST_METRIC_A, metricA);
  view_.SetIntVar(FP_LIST_METRIC_B, 22);
  view_.SetIntVar(FP_LIST_ROW_HEIGHT, 26);
  view_.SetIntVar(FP_LIST_COLUMN_WIDTH, 70);
  int scrollHeight = 0;
  // The variable may be unset or empty; the height then stays 0 and no picture is looked up.
  if (const char* name = view_.GetStringVar(kScrollPictureVar); name && *name) scrollHeight = Find(view_, name).height;
  view_.SetIntVar(FP_SCROLL_PICTURE_HEIGHT, scrollHeight);
  view_.SetIntVar(FP_BOARD_Z, 1);
}

// Can be called again: each piece is made only while its slot is null, so a later call fills in
// what failed before. The pictures read here give the first size and the colour key; drawing is
// left to the Create methods.
void RootViewChrome::CreateFrameButtons() {
  const int W = view_.ScreenW(), H = view_.ScreenH();
  const ImageInfo top = Find(view_, "Frame_Top");
  const ImageInfo bottom = Find(view_, "Frame_Bottom");
  const ImageInfo left = Find(view_, "Frame_Left");
  const ImageInfo right = Find(view_, "Frame_Right");
  // The key is settled when the canvas is made. The Create methods pass the canvas's own key back
  // in when they resize it, so this choice lasts.
  auto keyOf = [](const ImageInfo& i) { return i.frame ? kPictureKey : kMissingChromeKey; };
  if (!frame_.titleBar) {
    frame_.titleBar = view_.CreateCanvas(W, top.height > 0 ? top.height : frame_.defaultTitleHeight, keyOf(top));
    if (frame_.titleBar) {
      const int32_t me = view_.GetId();
      // The handlers are added only together with a new bar, so repeated calls don't register them
      // twice. Their events come back to the view by its id and end in HandleFrameEvent.
      frame_.titleBar->AddHandler(EV_DBLCLICK, me, FE_FIT_TOGGLE);
      frame_.titleBar->AddHandler(EV_DRAG, me, FE_DRAG_STEP);
      frame_.titleBar->AddHandler(EV_LBUTTON_DOWN, me, TitleDragStart::kId);
      frame_.titleBar->AddHandler(EV_LBUTTON_UP, me, FE_END_DRAG);
      // Losing the focus ends a drag as the button release does. Otherwise the drag point would
      // stay set when no release arrives, and later drag steps would go on moving the window.
      frame_.titleBar->AddHandler(EV_FOCUS_LOST, me, FE_END_DRAG);
      frame_.titleBar->SetInputEnabled(1);
    }
  }
  if (!frame_.leftBorder)
    frame_.leftBorder = view_.CreateCanvas(left.width > 0 ? left.width : frame_.defaultSideBorder, H, keyOf(left));
  if (!frame_.rightBorder)
    frame_.rightBorder = view_.CreateCanvas(right.width > 0 ? right.width : frame_.defaultSideBorder, H, keyOf(right));
  if (!frame_.bottomBorder)
    frame_.bottomBorder =
        view_.CreateCanvas(W, bottom.height > 0 ? bottom.height : frame_.defaultBottomHeight, keyOf(bottom));

  struct Spec {
    // Address of the slot in frame_, so that one loop can both test and fill it.
    Button** slot;
    const char* image;
    int32_t event;
  };
  const Spec specs[] = {
      {&frame_.closeButton, "btnFrameClose", FE_CLOSE}, {&frame_.fitButton, "btnFrameFit", FE_FIT_TOGGLE},
      {&frame_.minButton, "btnFrameMin", FE_MINIMIZE},  {&frame_.setButton, "btnSet2", FE_SETTINGS},
      {&frame_.helpButton, "btnHelp2", FE_HELP},        {&frame_.shopButton, "btnShop2", FE_SHOP},
  };
  for (const Spec& s : specs) {
    if (*s.slot) continue;
    Button* b = AddButton(s.image, MakeEvent(view_.GetId(), s.event), 0);
    // The slot stays null after a failure, and the next call tries again.
    if (!b) continue;
    b->SetSound(Button::kSoundHover, "SndTouchButton");
    b->SetSound(Button::kSoundPress, "SndHitButton");
    *s.slot = b;
  }
  if (!frame_.splitter) {
    auto* bar = new SplitterBar();
    bar->SetFrameView(&view_);
    if (view_.AddObject(bar)) {
      frame_.splitter = bar;
    } else {
      // The view did not take the bar, so it still belongs to this method.
      delete bar;
    }
  }
  // Needs the splitter made above. Setting sideWidth to 0 along with the collapse keeps the stored
  // width in step with the splitter's state.
  if (frame_.splitter && WorkAreaWidth() < view_.CollapseBelowWidth() && frame_.splitter->IsExpanded()) {
    frame_.splitter->SetCollapsed(1);
    frame_.sideWidth = 0;
  }
}

// The button has to be accepted by the view before Create sets it up. If it is refused it is
// deleted here and the caller gets null, which each caller must test.
Button* RootViewChrome::AddButton(const char* image, const EventRecord& click, uint32_t bodyFlags) {
  auto* b = new Button();
  if (!view_.AddObject(b)) {
    delete b;
    return nullptr;
  }
  b->Create(Find(view_, image), &click, 0, bodyFlags);
  return b;
}

Button* RootViewChrome::AddBoardButton(CanvasObject* board, const char* image, const EventRecord& click, double x,
                                       double y, uint32_t link) {
  Button* b = AddButton(image, click, 4);
  if (!b) return nullptr;
  b->SetDepth(board->GetDepth() + 0.1);
  b->SetPosition(x, y);
  board->AddChild(b, link);
  return b;
}

void RootViewChrome::CreateTitleBar() {
  if (!frame_.titleBar) return;
  const int W = view_.ScreenW();
  const ImageInfo top = Find(view_, "Frame_Top");
  const int h = top.height > 0 ? top.height : frame_.defaultTitleHeight;
  // The canvas object is kept and only given a new size, so its handlers needn't be added again.
  // Everything is then drawn anew, the tiled background before the patterns that lie over it.
  frame_.titleBar->Create(W, h, frame_.titleBar->GetColourKey());
  // The width test is needed because the loop steps by it: a width of 0 would never end. A 300
  // pixel picture on an 800 pixel bar is drawn at 0, 300 and 600, the last one running past the
  // edge.
  if (top.frame && top.width > 0)
    for (int x = 0; x < frame_.titleBar->PixelWidth(); x += top.width)
      frame_.titleBar->DrawImage(top, x, 0, -1, -1, 0, 1.0);
  const ImageInfo pl = Find(view_, "FramePatternLeft");
  if (pl.frame) frame_.titleBar->DrawImage(pl, 0, 0, -1, -1, 0, 1.0);
  const ImageInfo pr = Find(view_, "FramePatternRight");
  if (pr.frame) frame_.titleBar->DrawImage(pr, W - pr.width, 0, -1, -1, 0, 1.0);
  const ImageInfo pm = Find(view_, "FramePatternMiddle");
  if (pm.frame) frame_.titleBar->DrawImage(pm, W / 2 - pm.width / 2, 0, -1, -1, 0, 1.0);
  frame_.titleBar->SetDepth(kTitleBarDepth);
  // Rounds half a pixel up: a height of 25 gives 13. The bar and its buttons use the same value
  // and so stay on one line.
  const int cy = (h + 1) / 2;
  frame_.titleBar->SetPosition(W / 2.0, cy);
  frame_.titleBar->Show();
  frame_.titleBar->Invalidate();

  // The title buttons, from the right edge leftwards, each touching the next.
  auto put = [&](Button* b, int x) {
    if (!b) return;
    b->SetDepth(kTitleBarDepth + 0.1);
    b->SetPosition(x, cy);
    b->Show();
    b->Invalidate();
  };
  // With three buttons 30 wide, a gap of 2 and W at 800, the centres are 783, 753 and 723. The
  // next button to the left then ends at x0, which is 708.
  const int wc = ObjW(frame_.closeButton), wf = ObjW(frame_.fitButton), wm = ObjW(frame_.minButton);
  const int gap = view_.TitleButtonsGap();
  put(frame_.closeButton, W - wc / 2 - gap);
  put(frame_.fitButton, W - wc - wf / 2 - gap);
  put(frame_.minButton, W - wc - wf - wm / 2 - gap);
  int x0 = W - wc - wf - wm - gap;
  for (Button* b : {frame_.helpButton, frame_.setButton, frame_.shopButton}) {
    if (!b) continue;
    const int w = ObjW(b);
    put(b, x0 - w / 2);
    // Moves the right limit on by the width just used, so a skipped button leaves no hole in the
    // row.
    x0 -= w;
  }

  // The icon, name and colour are drawn only when the canvas is first made. Later calls just move
  // it, so a changed game name would not show up through this method.
  if (!frame_.titleText) {
    frame_.titleText = view_.CreateCanvas(200, h, kPictureKey);
    if (frame_.titleText) {
      frame_.titleText->SetFont(12, 400, kWidgetFace);
      frame_.titleText->SetTextColour(frame_.host ? frame_.host->GetTitleTextColor() : 0xFFFFFF, 1.0);
      const ImageInfo icon = Find(view_, "GameIcon");
      if (icon.frame) frame_.titleText->DrawImage(icon, 10, cy - icon.height / 2, -1, -1, 0, 1.0);
      const std::string name = frame_.host ? frame_.host->GetGameName() : std::string();
      // The name comes from the hall: shown as text, never as tags.
      frame_.titleText->DrawText(icon.width + 15, cy - 7, EscapeMarkup(name).c_str());
      frame_.titleText->Show();
      frame_.titleBar->AddChild(frame_.titleText, kTitleTextLink);
    }
  }
  if (frame_.titleText) {
    // Half the text's width is added to the bar's left edge because positions are centres; the
    // text so stays at the left however wide the bar becomes.
    frame_.titleText->SetPosition(frame_.titleBar->GetLeft() + frame_.titleText->GetWidth() / 2,
                                  frame_.titleBar->GetY());
    // The tiny step puts the text's depth between the bar and the buttons, which are 0.1 above the
    // bar.
    frame_.titleText->SetDepth(frame_.titleBar->GetDepth() + 0.0000001);
    frame_.titleText->Invalidate();
  }
}

void RootViewChrome::CreateLeftBorder() {
  if (!frame_.leftBorder) return;
  const ImageInfo img = Find(view_, "Frame_Left");
  const int w = img.width > 0 ? img.width : frame_.defaultSideBorder;
  const int H = view_.ScreenH();
  frame_.leftBorder->Create(w, H, frame_.leftBorder->GetColourKey());
  if (img.frame) frame_.leftBorder->DrawImage(img, 0, 0, 0, 0, 0, 1.0);
  frame_.leftBorder->SetDepth(kSideBorderDepth);
  // The centre is asked of the view, so a scene can shift this border; the right one is computed
  // here instead.
  frame_.leftBorder->SetPosition(view_.LeftBorderX(w), H / 2.0);
  frame_.leftBorder->Show();
  frame_.leftBorder->Invalidate();
}

void RootViewChrome::CreateRightBorder() {
  if (!frame_.rightBorder) return;
  const ImageInfo img = Find(view_, "Frame_Right");
  const int w = img.width > 0 ? img.width : frame_.defaultSideBorder;
  const int W = view_.ScreenW(), H = view_.ScreenH();
  frame_.rightBorder->Create(w, H, frame_.rightBorder->GetColourKey());
  if (img.frame) frame_.rightBorder->DrawImage(img, 0, 0, 0, 0, 0, 1.0);
  frame_.rightBorder->SetDepth(kSideBorderDepth);
  // Halving as a double keeps the outer edge exactly on the screen edge: W at 800 and w at 7 give
  // 796.5, and the border ends at 800.
  frame_.rightBorder->SetPosition(W - w / 2.0, H / 2.0);
  frame_.rightBorder->Show();
  frame_.rightBorder->Invalidate();
}

void RootViewChrome::CreateBottomBorder() {
  if (!frame_.bottomBorder) return;
  const ImageInfo img = Find(view_, "Frame_Bottom");
  const ImageInfo left = Find(view_, "Frame_Left");
  const ImageInfo right = Find(view_, "Frame_Right");
  const int hb = img.height > 0 ? img.height : frame_.defaultBottomHeight;
  const int W = view_.ScreenW(), H = view_.ScreenH();
  frame_.bottomBorder->Create(W, hb, frame_.bottomBorder->GetColourKey());
  if (img.frame) frame_.bottomBorder->DrawImage(img, 0, 0, 0, 0, 0, 1.0);
  // The side pictures are drawn over the ends of the bottom picture to carry the side borders down
  // through the corners. They stop one pixel short of the lower edge, and the test on hb keeps
  // their height above 0.
  if (left.frame && left.width > 0 && hb > 1) frame_.bottomBorder->DrawImage(left, 0, 0, left.width, hb - 1, 0, 1.0);
  if (right.frame && right.width > 0 && hb > 1)
    frame_.bottomBorder->DrawImage(right, W - right.width, 0, right.width, hb - 1, 0, 1.0);
  frame_.bottomBorder->SetDepth(kBottomBorderDepth);
  frame_.bottomBorder->SetPosition(W / 2.0, H - hb / 2.0);
  frame_.bottomBorder->Show();
  frame_.bottomBorder->Invalidate();
}

void RootViewChrome::LayoutSplitter() {
  if (!frame_.splitter) return;
  const IntRect t = TableViewRect();
  const int w = Find(view_, "左右分隔条_bg").width;
  const int h = t.Height();
  // The bar touches the table's right edge: a table ending at 538 and a bar 8 wide give a centre
  // of 542. The table must already have its new rectangle, as this reads it back.
  frame_.splitter->SetBarGeometry(t.right + w / 2.0, t.top + (h + 1) / 2, w, h);
  frame_.splitter->Show();
  frame_.splitter->Invalidate();
  frame_.splitter->Layout();
}

// Paints from back to front: the tiled pattern, the halo, then the corners. The chrome is rebuilt
// at the end even when there is no table.
void RootViewChrome::UpdateTableDecoration() {
  const int W = view_.ScreenW(), H = view_.ScreenH();
  const ImageInfo pattern = Find(view_, "TablePatten");
  if (pattern.frame && pattern.width > 0 && pattern.height > 0) view_.PaintTileImage(pattern, W, H);
  if (frame_.mainGame) {
    IntRect r;
    frame_.mainGame->GetRect(r);
    // The halo is a square of the shorter side, centred on the table. For a table of 534 by 571 it
    // is 534 wide and starts 18 pixels below the top.
    const int w = r.Width(), h = r.Height(), m = std::min(w, h);
    if (view_.PaintsTableHalo()) {
      const ImageInfo halo = Find(view_, "TableHalo");
      if (halo.frame && m > 0) view_.PaintDrawImage(halo, r.left + (w - m) / 2, r.top + (h - m) / 2, m, m, 0);
    }
    // The corners' outer edges lie k pixels inside the table's corners.
    const int k = view_.TableCornerInset();
    const ImageInfo lt = Find(view_, "TableCornerLT");
    if (lt.frame) view_.PaintDrawImage(lt, r.left + k, r.top + k, lt.width, lt.height, 0);
    const ImageInfo rt = Find(view_, "TableCornerRT");
    if (rt.frame) view_.PaintDrawImage(rt, r.right - k - rt.width, r.top + k, rt.width, rt.height, 0);
    const ImageInfo lb = Find(view_, "TableCornerLB");
    if (lb.frame) view_.PaintDrawImage(lb, r.left + k, r.bottom - k - lb.height, lb.width, lb.height, 0);
    const ImageInfo rb = Find(view_, "TableCornerRB");
    if (rb.frame) view_.PaintDrawImage(rb, r.right - k - rb.width, r.bottom - k - rb.height, rb.width, rb.height, 0);
  }
  RebuildChrome();
}

// Each call goes through the view so that a scene's own version runs; calling the methods of this
// class directly would bypass it.
void RootViewChrome::RebuildChrome() {
  view_.CreateTitleBar();
  view_.CreateLeftBorder();
  view_.CreateRightBorder();
  view_.CreateBottomBorder();
  view_.LayoutSplitter();
}

void RootViewChrome::Layout() {
  const int W = view_.ScreenW(), H = view_.ScreenH();
  // An empty screen leaves the last rectangles and the children untouched.
  if (W < 1 || H < 1) return;
  AdvertWindowOps* advert = nullptr;
  // The advert bar is found by name and may not offer this interface; the cast then gives null and
  // the advert steps are skipped.
  if (GameObject* bar = view_.FindObjectByName("AdvertBar")) advert = dynamic_cast<AdvertWindowOps*>(bar);
  if (advert && advert->IsAdvertShown()) advert->HideAdvertWindow();

  const bool expanded = !frame_.splitter || frame_.splitter->IsExpanded();
  const int splitterW = frame_.splitter ? ObjW(frame_.splitter) : 0;
  const int margin = view_.SideMargin();
  IntRect side;
  // With W at 800, a side width of 250, a margin of 4 and a splitter 8 wide, the panel starts at
  // 546 and the table ends at 538. When collapsed the panel starts at 800, just outside the
  // screen, and the table reaches 788.
  side.left = expanded ? W - frame_.sideWidth - margin : W;
  side.top = kTableTop;
  // Uses the default width, not the current one, so a collapsed panel keeps its full size off the
  // screen instead of shrinking to nothing.
  side.right = side.left + frame_.defaultSideWidth;
  side.bottom = H - kEdge;
  IntRect table;
  table.left = margin;
  table.top = kTableTop;
  table.right = (expanded ? W - frame_.sideWidth - margin : W - margin) - splitterW;
  table.bottom = H - kEdge;
  frame_.sideRect = side;
  frame_.tableRect = table;
  if (frame_.subSystem) frame_.subSystem->SetRect(side);
  // The table needs its rectangle before the decoration is updated, because the corners, the halo
  // and the splitter are placed from what the table reports.
  if (frame_.mainGame) frame_.mainGame->SetRect(table);
  view_.UpdateTableDecoration();
  PlaceMatchWidgets(table);
  if (advert && advert->IsAdvertShown()) advert->ShowAdvertWindow();
}

// Works in whole pixels from the table's rectangle. With left 4, top 25, width 534 and height 571
// the common centre line is 271; the result board lands at 367 and the sign-up button at 405.
void RootViewChrome::PlaceMatchWidgets(const IntRect& r) {
  const int l = r.left, t = r.top, w = r.Width(), h = r.Height();
  Place(frame_.matchAnimation, l + w / 2, t + h / 3);
  if (frame_.waitAnimation) {
    // Placed before the label, which takes its position from the animation. The label's lower edge
    // ends about 5 pixels above the animation: a top of 280 and a label 20 high give a centre of
    // 265.
    Place(frame_.waitAnimation, l + w / 2, t + h / 2);
    if (frame_.tablesPlayingLabel)
      Place(frame_.tablesPlayingLabel, frame_.waitAnimation->GetX(),
            static_cast<int>(frame_.waitAnimation->GetTop()) - ObjH(frame_.tablesPlayingLabel) / 2 - 5);
  }
  Place(frame_.resultBoard, l + w / 2, t + 3 * h / 5);
  Place(frame_.countdownLabel, l + w / 2, t + h / 2);
  Place(frame_.roundLabel, l + w / 2, t + h / 2);
  if (frame_.withdrawButton)
    Place(frame_.withdrawButton, l + ObjW(frame_.withdrawButton) / 2, t + h - ObjH(frame_.withdrawButton) / 2);
  Place(frame_.signUpButton, l + w / 2, t + 2 * h / 3);
  Place(frame_.autoPlay, l + w / 2, t + h / 2 - view_.AutoPlayLift());
}

IntRect RootViewChrome::TableViewRect() const {
  IntRect r;
  if (frame_.mainGame) {
    frame_.mainGame->GetRect(r);
  } else {
    view_.GetRect(r);
  }
  return r;
}

// Not a plain query: it also stores the answer in frame_.fitted. Only the sizes are compared, so a
// window of the work area's size counts as fitted wherever it stands. Without a host, or when
// either rectangle can't be read, the answer is 0.
int RootViewChrome::IsFitToWorkArea() {
  IntRect win, wa;
  const bool ok = frame_.host && frame_.host->GetWindowRect(win) && frame_.host->GetWorkArea(wa);
  frame_.fitted = ok && win.Width() == wa.Width() && win.Height() == wa.Height() ? 1 : 0;
  return frame_.fitted;
}

void RootViewChrome::ToggleFitWindow() {
  IntRect wa;
  const bool haveWa = frame_.host && frame_.host->GetWorkArea(wa);
  // Decides by the window's real size, not by the flag left from the last toggle.
  if (IsFitToWorkArea()) {
    frame_.fitted = 0;
    frame_.defaultSideWidth = frame_.sideWidth = 250;
    const int w = view_.GetDefaultWidth();
    if (w <= 800 && frame_.splitter && frame_.splitter->IsExpanded()) {
      frame_.splitter->SetCollapsed(1);
      // Only the current width becomes 0; the default width keeps its 250, which Layout still
      // needs for the panel's size.
      frame_.sideWidth = 0;
    }
    // Returns to the saved corner, so a caller that wants another place must set savedLeft and
    // savedTop first, as DragMove does.
    if (frame_.host) frame_.host->SetWindowPos(frame_.savedLeft, frame_.savedTop, w, view_.GetDefaultHeight());
    if (frame_.fitButton) frame_.fitButton->SetImage(Find(view_, "btnFrameMax"), 1);
  } else {
    // Must come before the width is asked for, since GetSidePanelWidth answers 250 as long as the
    // flag is 0.
    frame_.fitted = 1;
    frame_.defaultSideWidth = frame_.sideWidth = view_.GetSidePanelWidth();
    if (WorkAreaWidth() < view_.CollapseBelowWidth() && frame_.splitter && frame_.splitter->IsExpanded()) {
      frame_.splitter->SetCollapsed(1);
      frame_.sideWidth = 0;
    }
    if (frame_.host && haveWa) frame_.host->SetWindowPos(wa.left, wa.top, wa.Width(), wa.Height());
    if (frame_.fitButton) frame_.fitButton->SetImage(Find(view_, "btnFrameFit"), 1);
  }
}

void RootViewChrome::MinimizeWindow() {
  if (frame_.host) frame_.host->MinimizeWindow();
}

// Turns the point within the window into a screen point, because DragMove compares it with the
// cursor on the screen. A press at 40 in a window standing at 100 is kept as 140.
void RootViewChrome::BeginDrag(int x, int y) {
  IntRect win;
  if (frame_.host && frame_.host->GetWindowRect(win)) {
    frame_.dragX = x + win.left;
    frame_.dragY = y + win.top;
  } else {
    frame_.dragX = x;
    frame_.dragY = y;
  }
}

// The pair -1, -1 stands for no drag; DragMove does nothing only when both values are -1.
void RootViewChrome::EndDrag() { frame_.dragX = frame_.dragY = -1; }

void RootViewChrome::DragMove() {
  if (frame_.dragX == -1 && frame_.dragY == -1) return;
  IntPoint cursor;
  IntRect win;
  if (!frame_.host || !frame_.host->GetCursorScreenPos(cursor) || !frame_.host->GetWindowRect(win)) return;
  const int ww = win.Width(), wh = win.Height();
  if (frame_.fitted) {
    // Keeps the cursor at the same share of the width once the window shrinks. From 1920 to 1050
    // with the cursor at 960 the left edge becomes 435, so the cursor is still at the middle. The
    // product is formed in 64 bits so it can't overflow.
    if (ww > 0) frame_.savedLeft = static_cast<int>(int64_t{ww - view_.GetDefaultWidth()} * cursor.x / ww);
    if (wh > 0) frame_.savedTop = static_cast<int>(int64_t{wh - view_.ScreenH()} * cursor.y / wh);
    view_.ToggleFitWindow();
    return;
  }
  // Adds only the movement since the last step: a saved left of 100, a drag point of 140 and a
  // cursor at 150 give 110.
  frame_.savedLeft += cursor.x - frame_.dragX;
  frame_.savedTop += cursor.y - frame_.dragY;
  frame_.host->MoveWindow(frame_.savedLeft, frame_.savedTop, ww, wh);
  // The cursor becomes the new start point; without this the next step would add the same movement
  // again.
  frame_.dragX = cursor.x;
  frame_.dragY = cursor.y;
}

// The numbers are fixed by this switch and differ from the order on the bar, where help stands
// before the settings button. Null means an unknown index or a button that was not made.
Button* RootViewChrome::GetTitleButton(int index) const {
  switch (index) {
    case 0:
      return frame_.closeButton;
    case 1:
      return frame_.fitButton;
    case 2:
      return frame_.minButton;
    case 3:
      return frame_.setButton;
    case 4:
      return frame_.helpButton;
    case 5:
      return frame_.shopButton;
    default:
      return nullptr;
  }
}
