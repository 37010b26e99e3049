// The root view: construction, chrome, decoration, layout, window sizing and
// dragging, character pictures and the free functions.
#include "frame/game_frame_view.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "engine/core/canvas_object.h"
#include "engine/core/engine_events.h"
#include "engine/core/module_interfaces.h"
#include "engine/core/resource_key.h"
#include "engine/core/sprite_object.h"
#include "engine/widgets/button.h"
#include "engine/widgets/event_sender.h"
#include "engine/widgets/markup_escape.h"
#include "frame/main_game_view.h"
#include "frame/splitter_bar.h"
#include "platform/files.h"
#include "platform/text.h"

namespace {

GameFrameView* g_frameView = nullptr;

constexpr uint32_t kPictureKey = 0xFF00FF;
constexpr int kTableTop = 25;
constexpr int kEdge = 4;
// Core string variable naming the scroll-bar picture whose height is 50011.
constexpr int kScrollPictureVar = 27;

ImageInfo Find(GameFrameView& v, const char* name, int frame = 0) {
  ImageInfo info;
  v.FindImage(info, name, frame);
  return info;
}

void Place(GameObject* obj, double x, double y) {
  if (!obj) return;
  obj->SetPosition(x, y);
}

int ObjW(GameObject* obj) { return obj ? static_cast<int>(obj->GetWidth()) : 0; }
int ObjH(GameObject* obj) { return obj ? static_cast<int>(obj->GetHeight()) : 0; }

}  // namespace

void SetCurrentFrameView(GameFrameView* view) { g_frameView = view; }
GameFrameView* GetCurrentFrameView() { return g_frameView; }

GameFrameView::GameFrameView(RootViewHost* host) {
  frame_.host = host;
  frame_.fitted = 1;
  frame_.defaultSideWidth = GetSidePanelWidth();
  frame_.sideWidth = frame_.defaultSideWidth;
}

GameFrameView::~GameFrameView() {
  if (g_frameView == this) g_frameView = nullptr;
}

int GameFrameView::WorkAreaWidth() const {
  IntRect wa;
  if (frame_.host && frame_.host->GetWorkArea(wa)) return wa.Width();
  return GetCore() ? GetScreenWidth() : 0;
}

int GameFrameView::GetSidePanelWidth() {
  if (!frame_.fitted) return 250;
  const int wa = WorkAreaWidth();
  if (wa >= 1280) return 282;
  return std::max(250, wa * 2 / 9);
}

int GameFrameView::GetDefaultWidth() { return WorkAreaWidth() < 1280 ? 800 : 1050; }

int GameFrameView::OnCreate() {
  SetName("GameFrame");
  if (!g_frameView) g_frameView = this;
  CreateExtraParts();
  InitFrameProperties();
  CreateFrameButtons();
  UpdateTableDecoration();
  CreateGameParts();
  if (frame_.host && frame_.host->IsMatchMode()) CreateMatchWidgets();
  return 1;
}

void GameFrameView::CreateMatchWidgets() {
  if (frame_.eventSender) return;
  frame_.eventSender = new EventSender();
  if (!AddObject(frame_.eventSender)) {
    delete frame_.eventSender;
    frame_.eventSender = nullptr;
  }
  match_.CreateMatchParts();
}

void GameFrameView::InitFrameProperties() {
  SetListProperties(28);
  SetIntVar(FP_NOTICE_COLOUR, 1341440);
  SetIntVar(FP_NOTICE_NAME_COLOUR, 15098910);
}

void GameFrameView::SetListProperties(int metricA) {
  SetIntVar(FP_LIST_METRIC_A, metricA);
  SetIntVar(FP_LIST_METRIC_B, 22);
  SetIntVar(FP_LIST_ROW_HEIGHT, 26);
  SetIntVar(FP_LIST_COLUMN_WIDTH, 70);
  int scrollHeight = 0;
  if (const char* name = GetStringVar(kScrollPictureVar); name && *name) scrollHeight = Find(*this, name).height;
  SetIntVar(FP_SCROLL_PICTURE_HEIGHT, scrollHeight);
  SetIntVar(FP_BOARD_Z, 1);
}

void GameFrameView::CreateFrameButtons() {
  const int W = ScreenW(), H = ScreenH();
  const ImageInfo top = Find(*this, "Frame_Top");
  const ImageInfo bottom = Find(*this, "Frame_Bottom");
  const ImageInfo left = Find(*this, "Frame_Left");
  const ImageInfo right = Find(*this, "Frame_Right");
  auto keyOf = [](const ImageInfo& i) { return i.frame ? kPictureKey : kMissingChromeKey; };
  if (!frame_.titleBar) {
    frame_.titleBar = CreateCanvas(W, top.height > 0 ? top.height : frame_.defaultTitleHeight, keyOf(top));
    if (frame_.titleBar) {
      const int32_t me = GetId();
      frame_.titleBar->AddHandler(EV_DBLCLICK, me, FE_FIT_TOGGLE);
      frame_.titleBar->AddHandler(EV_DRAG, me, FE_DRAG_STEP);
      frame_.titleBar->AddHandler(EV_LBUTTON_DOWN, me, TitleDragStart::kId);
      frame_.titleBar->AddHandler(EV_LBUTTON_UP, me, FE_END_DRAG);
      frame_.titleBar->AddHandler(EV_FOCUS_LOST, me, FE_END_DRAG);
      frame_.titleBar->SetInputEnabled(1);
    }
  }
  if (!frame_.leftBorder) frame_.leftBorder = CreateCanvas(left.width > 0 ? left.width : frame_.defaultSideBorder, H, keyOf(left));
  if (!frame_.rightBorder)
    frame_.rightBorder = CreateCanvas(right.width > 0 ? right.width : frame_.defaultSideBorder, H, keyOf(right));
  if (!frame_.bottomBorder)
    frame_.bottomBorder = CreateCanvas(W, bottom.height > 0 ? bottom.height : frame_.defaultBottomHeight, keyOf(bottom));

  struct Spec {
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
    Button* b = AddButton(s.image, MakeEvent(GetId(), s.event), 0);
    if (!b) continue;
    b->SetSound(Button::kSoundHover, "SndTouchButton");
    b->SetSound(Button::kSoundPress, "SndHitButton");
    *s.slot = b;
  }
  if (!frame_.splitter) {
    auto* bar = new SplitterBar();
    bar->SetFrameView(this);
    if (AddObject(bar)) {
      frame_.splitter = bar;
    } else {
      delete bar;
    }
  }
  if (frame_.splitter && WorkAreaWidth() < CollapseBelowWidth() && frame_.splitter->IsExpanded()) {
    frame_.splitter->SetCollapsed(1);
    frame_.sideWidth = 0;
  }
}

Button* GameFrameView::AddButton(const char* image, const EventRecord& click, uint32_t bodyFlags) {
  auto* b = new Button();
  if (!AddObject(b)) {
    delete b;
    return nullptr;
  }
  b->Create(Find(*this, image), &click, 0, bodyFlags);
  return b;
}

Button* GameFrameView::AddBoardButton(CanvasObject* board, const char* image, const EventRecord& click, double x,
                                      double y, uint32_t link) {
  Button* b = AddButton(image, click, 4);
  if (!b) return nullptr;
  b->SetDepth(board->GetDepth() + 0.1);
  b->SetPosition(x, y);
  board->AddChild(b, link);
  return b;
}

void GameFrameView::CreateTitleBar() {
  if (!frame_.titleBar) return;
  const int W = ScreenW();
  const ImageInfo top = Find(*this, "Frame_Top");
  const int h = top.height > 0 ? top.height : frame_.defaultTitleHeight;
  frame_.titleBar->Create(W, h, frame_.titleBar->GetColourKey());
  if (top.frame && top.width > 0)
    for (int x = 0; x < frame_.titleBar->PixelWidth(); x += top.width) frame_.titleBar->DrawImage(top, x, 0, -1, -1, 0, 1.0);
  const ImageInfo pl = Find(*this, "FramePatternLeft");
  if (pl.frame) frame_.titleBar->DrawImage(pl, 0, 0, -1, -1, 0, 1.0);
  const ImageInfo pr = Find(*this, "FramePatternRight");
  if (pr.frame) frame_.titleBar->DrawImage(pr, W - pr.width, 0, -1, -1, 0, 1.0);
  const ImageInfo pm = Find(*this, "FramePatternMiddle");
  if (pm.frame) frame_.titleBar->DrawImage(pm, W / 2 - pm.width / 2, 0, -1, -1, 0, 1.0);
  frame_.titleBar->SetDepth(kTitleBarDepth);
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
  const int wc = ObjW(frame_.closeButton), wf = ObjW(frame_.fitButton), wm = ObjW(frame_.minButton);
  const int gap = TitleButtonsGap();
  put(frame_.closeButton, W - wc / 2 - gap);
  put(frame_.fitButton, W - wc - wf / 2 - gap);
  put(frame_.minButton, W - wc - wf - wm / 2 - gap);
  int x0 = W - wc - wf - wm - gap;
  for (Button* b : {frame_.helpButton, frame_.setButton, frame_.shopButton}) {
    if (!b) continue;
    const int w = ObjW(b);
    put(b, x0 - w / 2);
    x0 -= w;
  }

  if (!frame_.titleText) {
    frame_.titleText = CreateCanvas(200, h, kPictureKey);
    if (frame_.titleText) {
      frame_.titleText->SetFont(12, 400, kWidgetFace);
      frame_.titleText->SetTextColour(frame_.host ? frame_.host->GetTitleTextColor() : 0xFFFFFF, 1.0);
      const ImageInfo icon = Find(*this, "GameIcon");
      if (icon.frame) frame_.titleText->DrawImage(icon, 10, cy - icon.height / 2, -1, -1, 0, 1.0);
      const std::string name = frame_.host ? frame_.host->GetGameName() : std::string();
      // The name comes from the hall: shown as text, never as tags.
      frame_.titleText->DrawText(icon.width + 15, cy - 7, EscapeMarkup(name).c_str());
      frame_.titleText->Show();
      frame_.titleBar->AddChild(frame_.titleText, kTitleTextLink);
    }
  }
  if (frame_.titleText) {
    frame_.titleText->SetPosition(frame_.titleBar->GetLeft() + frame_.titleText->GetWidth() / 2, frame_.titleBar->GetY());
    frame_.titleText->SetDepth(frame_.titleBar->GetDepth() + 0.0000001);
    frame_.titleText->Invalidate();
  }
}

void GameFrameView::CreateLeftBorder() {
  if (!frame_.leftBorder) return;
  const ImageInfo img = Find(*this, "Frame_Left");
  const int w = img.width > 0 ? img.width : frame_.defaultSideBorder;
  const int H = ScreenH();
  frame_.leftBorder->Create(w, H, frame_.leftBorder->GetColourKey());
  if (img.frame) frame_.leftBorder->DrawImage(img, 0, 0, 0, 0, 0, 1.0);
  frame_.leftBorder->SetDepth(kSideBorderDepth);
  frame_.leftBorder->SetPosition(LeftBorderX(w), H / 2.0);
  frame_.leftBorder->Show();
  frame_.leftBorder->Invalidate();
}

void GameFrameView::CreateRightBorder() {
  if (!frame_.rightBorder) return;
  const ImageInfo img = Find(*this, "Frame_Right");
  const int w = img.width > 0 ? img.width : frame_.defaultSideBorder;
  const int W = ScreenW(), H = ScreenH();
  frame_.rightBorder->Create(w, H, frame_.rightBorder->GetColourKey());
  if (img.frame) frame_.rightBorder->DrawImage(img, 0, 0, 0, 0, 0, 1.0);
  frame_.rightBorder->SetDepth(kSideBorderDepth);
  frame_.rightBorder->SetPosition(W - w / 2.0, H / 2.0);
  frame_.rightBorder->Show();
  frame_.rightBorder->Invalidate();
}

void GameFrameView::CreateBottomBorder() {
  if (!frame_.bottomBorder) return;
  const ImageInfo img = Find(*this, "Frame_Bottom");
  const ImageInfo left = Find(*this, "Frame_Left");
  const ImageInfo right = Find(*this, "Frame_Right");
  const int hb = img.height > 0 ? img.height : frame_.defaultBottomHeight;
  const int W = ScreenW(), H = ScreenH();
  frame_.bottomBorder->Create(W, hb, frame_.bottomBorder->GetColourKey());
  if (img.frame) frame_.bottomBorder->DrawImage(img, 0, 0, 0, 0, 0, 1.0);
  if (left.frame && left.width > 0 && hb > 1) frame_.bottomBorder->DrawImage(left, 0, 0, left.width, hb - 1, 0, 1.0);
  if (right.frame && right.width > 0 && hb > 1)
    frame_.bottomBorder->DrawImage(right, W - right.width, 0, right.width, hb - 1, 0, 1.0);
  frame_.bottomBorder->SetDepth(kBottomBorderDepth);
  frame_.bottomBorder->SetPosition(W / 2.0, H - hb / 2.0);
  frame_.bottomBorder->Show();
  frame_.bottomBorder->Invalidate();
}

void GameFrameView::LayoutSplitter() {
  if (!frame_.splitter) return;
  const IntRect t = TableViewRect();
  const int w = Find(*this, "左右分隔条_bg").width;
  const int h = t.Height();
  frame_.splitter->SetBarGeometry(t.right + w / 2.0, t.top + (h + 1) / 2, w, h);
  frame_.splitter->Show();
  frame_.splitter->Invalidate();
  frame_.splitter->Layout();
}

void GameFrameView::UpdateTableDecoration() {
  const int W = ScreenW(), H = ScreenH();
  const ImageInfo pattern = Find(*this, "TablePatten");
  if (pattern.frame && pattern.width > 0 && pattern.height > 0) PaintTileImage(pattern, W, H);
  if (frame_.mainGame) {
    IntRect r;
    frame_.mainGame->GetRect(r);
    const int w = r.Width(), h = r.Height(), m = std::min(w, h);
    if (PaintsTableHalo()) {
      const ImageInfo halo = Find(*this, "TableHalo");
      if (halo.frame && m > 0) PaintDrawImage(halo, r.left + (w - m) / 2, r.top + (h - m) / 2, m, m, 0);
    }
    // The corners' outer edges lie k pixels inside the table's corners.
    const int k = TableCornerInset();
    const ImageInfo lt = Find(*this, "TableCornerLT");
    if (lt.frame) PaintDrawImage(lt, r.left + k, r.top + k, lt.width, lt.height, 0);
    const ImageInfo rt = Find(*this, "TableCornerRT");
    if (rt.frame) PaintDrawImage(rt, r.right - k - rt.width, r.top + k, rt.width, rt.height, 0);
    const ImageInfo lb = Find(*this, "TableCornerLB");
    if (lb.frame) PaintDrawImage(lb, r.left + k, r.bottom - k - lb.height, lb.width, lb.height, 0);
    const ImageInfo rb = Find(*this, "TableCornerRB");
    if (rb.frame) PaintDrawImage(rb, r.right - k - rb.width, r.bottom - k - rb.height, rb.width, rb.height, 0);
  }
  RebuildChrome();
}

void GameFrameView::RebuildChrome() {
  CreateTitleBar();
  CreateLeftBorder();
  CreateRightBorder();
  CreateBottomBorder();
  LayoutSplitter();
}

void GameFrameView::Layout() {
  const int W = ScreenW(), H = ScreenH();
  if (W < 1 || H < 1) return;
  AdvertWindowOps* advert = nullptr;
  if (GameObject* bar = FindObjectByName("AdvertBar")) advert = dynamic_cast<AdvertWindowOps*>(bar);
  if (advert && advert->IsAdvertShown()) advert->HideAdvertWindow();

  const bool expanded = !frame_.splitter || frame_.splitter->IsExpanded();
  const int splitterW = frame_.splitter ? ObjW(frame_.splitter) : 0;
  const int margin = SideMargin();
  IntRect side;
  side.left = expanded ? W - frame_.sideWidth - margin : W;
  side.top = kTableTop;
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
  if (frame_.mainGame) frame_.mainGame->SetRect(table);
  UpdateTableDecoration();
  PlaceMatchWidgets(table);
  if (advert && advert->IsAdvertShown()) advert->ShowAdvertWindow();
}

void GameFrameView::PlaceMatchWidgets(const IntRect& r) {
  const int l = r.left, t = r.top, w = r.Width(), h = r.Height();
  Place(frame_.matchAnimation, l + w / 2, t + h / 3);
  if (frame_.waitAnimation) {
    Place(frame_.waitAnimation, l + w / 2, t + h / 2);
    if (frame_.tablesPlayingLabel)
      Place(frame_.tablesPlayingLabel, frame_.waitAnimation->GetX(),
            static_cast<int>(frame_.waitAnimation->GetTop()) - ObjH(frame_.tablesPlayingLabel) / 2 - 5);
  }
  Place(frame_.resultBoard, l + w / 2, t + 3 * h / 5);
  Place(frame_.countdownLabel, l + w / 2, t + h / 2);
  Place(frame_.roundLabel, l + w / 2, t + h / 2);
  if (frame_.withdrawButton) Place(frame_.withdrawButton, l + ObjW(frame_.withdrawButton) / 2, t + h - ObjH(frame_.withdrawButton) / 2);
  Place(frame_.signUpButton, l + w / 2, t + 2 * h / 3);
  Place(frame_.autoPlay, l + w / 2, t + h / 2 - AutoPlayLift());
}

void GameFrameView::AttachMainGame(MainGameView* view) {
  if (!view) return;
  view->SetName("MainGame");
  frame_.mainGame = view;
  if (!view->IsAttached()) AddObject(view);
}

void GameFrameView::AttachSubSystem(RectScene* view) {
  if (!view) return;
  view->SetName("SubSystem");
  frame_.subSystem = view;
  if (!view->IsAttached()) AddObject(view);
}

void GameFrameView::OnGameStart() {
  if (frame_.mainGame) frame_.mainGame->OnSceneStart();
  if (frame_.subSystem) frame_.subSystem->OnSceneStart();
  if (frame_.host) frame_.host->EnterRoom();
}

IntRect GameFrameView::TableViewRect() const {
  IntRect r;
  if (frame_.mainGame) {
    frame_.mainGame->GetRect(r);
  } else {
    GetRect(r);
  }
  return r;
}

// ---- Window size and dragging ----

int GameFrameView::IsFitToWorkArea() {
  IntRect win, wa;
  const bool ok = frame_.host && frame_.host->GetWindowRect(win) && frame_.host->GetWorkArea(wa);
  frame_.fitted = ok && win.Width() == wa.Width() && win.Height() == wa.Height() ? 1 : 0;
  return frame_.fitted;
}

void GameFrameView::ToggleFitWindow() {
  IntRect wa;
  const bool haveWa = frame_.host && frame_.host->GetWorkArea(wa);
  if (IsFitToWorkArea()) {
    frame_.fitted = 0;
    frame_.defaultSideWidth = frame_.sideWidth = 250;
    const int w = GetDefaultWidth();
    if (w <= 800 && frame_.splitter && frame_.splitter->IsExpanded()) {
      frame_.splitter->SetCollapsed(1);
      frame_.sideWidth = 0;
    }
    if (frame_.host) frame_.host->SetWindowPos(frame_.savedLeft, frame_.savedTop, w, GetDefaultHeight());
    if (frame_.fitButton) frame_.fitButton->SetImage(Find(*this, "btnFrameMax"), 1);
  } else {
    frame_.fitted = 1;
    frame_.defaultSideWidth = frame_.sideWidth = GetSidePanelWidth();
    if (WorkAreaWidth() < CollapseBelowWidth() && frame_.splitter && frame_.splitter->IsExpanded()) {
      frame_.splitter->SetCollapsed(1);
      frame_.sideWidth = 0;
    }
    if (frame_.host && haveWa) frame_.host->SetWindowPos(wa.left, wa.top, wa.Width(), wa.Height());
    if (frame_.fitButton) frame_.fitButton->SetImage(Find(*this, "btnFrameFit"), 1);
  }
}

void GameFrameView::MinimizeWindow() {
  if (frame_.host) frame_.host->MinimizeWindow();
}

void GameFrameView::BeginDrag(int x, int y) {
  IntRect win;
  if (frame_.host && frame_.host->GetWindowRect(win)) {
    frame_.dragX = x + win.left;
    frame_.dragY = y + win.top;
  } else {
    frame_.dragX = x;
    frame_.dragY = y;
  }
}

void GameFrameView::EndDrag() { frame_.dragX = frame_.dragY = -1; }

void GameFrameView::DragMove() {
  if (frame_.dragX == -1 && frame_.dragY == -1) return;
  IntPoint cursor;
  IntRect win;
  if (!frame_.host || !frame_.host->GetCursorScreenPos(cursor) || !frame_.host->GetWindowRect(win)) return;
  const int ww = win.Width(), wh = win.Height();
  if (frame_.fitted) {
    if (ww > 0) frame_.savedLeft = static_cast<int>(int64_t{ww - GetDefaultWidth()} * cursor.x / ww);
    if (wh > 0) frame_.savedTop = static_cast<int>(int64_t{wh - ScreenH()} * cursor.y / wh);
    ToggleFitWindow();
    return;
  }
  frame_.savedLeft += cursor.x - frame_.dragX;
  frame_.savedTop += cursor.y - frame_.dragY;
  frame_.host->MoveWindow(frame_.savedLeft, frame_.savedTop, ww, wh);
  frame_.dragX = cursor.x;
  frame_.dragY = cursor.y;
}

Button* GameFrameView::GetTitleButton(int index) const {
  switch (index) {
    case 0: return frame_.closeButton;
    case 1: return frame_.fitButton;
    case 2: return frame_.minButton;
    case 3: return frame_.setButton;
    case 4: return frame_.helpButton;
    case 5: return frame_.shopButton;
    default: return nullptr;
  }
}

void GameFrameView::OnSettingsButton() { DeliverTo(frame_.mainGame, FE_SETTINGS_TO_TABLE); }

void GameFrameView::OpenShop() {
  if (frame_.host) frame_.host->AskHallOpenUrl(frame_.host->GetShopHost(), 1);
}

int GameFrameView::OpenSkinPacks(const std::string& nativeFolder) {
  const std::string folder = nativeFolder.empty() ? plat::ResourceDir() + "skins" : nativeFolder;
  std::vector<std::string> packs;
  std::error_code ec;
  for (const auto& item : std::filesystem::directory_iterator(folder, ec))
    if (item.is_regular_file(ec) && item.path().extension() == ".cvr") packs.push_back(item.path().string());
  std::sort(packs.begin(), packs.end());
  int opened = 0;
  // The resource module takes GBK program paths; an absolute one stays as it is.
  for (const std::string& p : packs)
    if (OpenResourcePack(plat::Utf8ToGbk(p).c_str()) > 0) ++opened;
  return opened;
}

// ---- Character pictures ----

std::string GameFrameView::GetCharacterImage(int characterId, int kind) {
  for (int id = characterId;; id = 0) {
    char name[48];
    std::snprintf(name, sizeof name, "Character%dType%d", id, kind);
    // Asked of the registry first, so that a character without a packed
    // picture is not reported as a missing resource.
    ResourceModuleBase* registry = GetCore() ? Resources() : nullptr;
    if (registry && registry->Exists(MakeResourceKey(std::string(name) + ".imge"))) {
      ImageInfo info;
      FindImage(info, name, 0);
      if (info.frame) return name;
    }
    if (frame_.host) {
      const std::string dir = frame_.host->GetCharacterDir(id);
      if (!dir.empty()) {
        const char* file = kind == 1 ? "32x32.png" : kind == 2 ? "48x48.png" : "135x270.png";
        const std::string path = dir + file;
        if (plat::FileExists(plat::NativePath(path)) && AddResourceFile(path.c_str(), name) != 0) return name;
      }
    }
    if (id == 0) return {};
  }
}

// ---- Free functions ----

void GetMainViewRect(IntRect& out) {
  out = IntRect{};
  GameFrameView* v = g_frameView;
  if (!v) return;
  if (MainGameView* m = v->GetMainGameView()) {
    m->GetRect(out);
  } else {
    v->GetRect(out);
  }
}

void GetSubSystemRect(IntRect& out) {
  out = IntRect{};
  GameFrameView* v = g_frameView;
  if (!v) return;
  if (RectScene* s = v->GetSubSystemView()) {
    s->GetRect(out);
  } else {
    v->GetRect(out);
  }
}

void GetCharacterImagePath(std::string& out, int characterId, int kind) {
  out.clear();
  if (g_frameView) out = g_frameView->GetCharacterImage(characterId, kind);
}
