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

GameFrameView::GameFrameView(RootViewHost* host) : host_(host) {
  fitted_ = 1;
  defaultSideWidth_ = GetSidePanelWidth();
  sideWidth_ = defaultSideWidth_;
}

GameFrameView::~GameFrameView() {
  if (g_frameView == this) g_frameView = nullptr;
}

int GameFrameView::WorkAreaWidth() const {
  IntRect wa;
  if (host_ && host_->GetWorkArea(wa)) return wa.Width();
  return GetCore() ? GetScreenWidth() : 0;
}

int GameFrameView::GetSidePanelWidth() {
  if (!fitted_) return 250;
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
  if (host_ && host_->IsMatchMode()) CreateMatchWidgets();
  return 1;
}

void GameFrameView::CreateMatchWidgets() {
  if (eventSender_) return;
  eventSender_ = new EventSender();
  if (!AddObject(eventSender_)) {
    delete eventSender_;
    eventSender_ = nullptr;
  }
  CreateMatchParts();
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
  if (!titleBar_) {
    titleBar_ = CreateCanvas(W, top.height > 0 ? top.height : defaultTitleHeight_, keyOf(top));
    if (titleBar_) {
      const int32_t me = GetId();
      titleBar_->AddHandler(EV_DBLCLICK, me, FE_FIT_TOGGLE);
      titleBar_->AddHandler(EV_DRAG, me, FE_DRAG_STEP);
      titleBar_->AddHandler(EV_LBUTTON_DOWN, me, TitleDragStart::kId);
      titleBar_->AddHandler(EV_LBUTTON_UP, me, FE_END_DRAG);
      titleBar_->AddHandler(EV_FOCUS_LOST, me, FE_END_DRAG);
      titleBar_->SetInputEnabled(1);
    }
  }
  if (!leftBorder_) leftBorder_ = CreateCanvas(left.width > 0 ? left.width : defaultSideBorder_, H, keyOf(left));
  if (!rightBorder_)
    rightBorder_ = CreateCanvas(right.width > 0 ? right.width : defaultSideBorder_, H, keyOf(right));
  if (!bottomBorder_)
    bottomBorder_ = CreateCanvas(W, bottom.height > 0 ? bottom.height : defaultBottomHeight_, keyOf(bottom));

  struct Spec {
    Button** slot;
    const char* image;
    int32_t event;
  };
  const Spec specs[] = {
      {&closeButton_, "btnFrameClose", FE_CLOSE}, {&fitButton_, "btnFrameFit", FE_FIT_TOGGLE},
      {&minButton_, "btnFrameMin", FE_MINIMIZE},  {&setButton_, "btnSet2", FE_SETTINGS},
      {&helpButton_, "btnHelp2", FE_HELP},        {&shopButton_, "btnShop2", FE_SHOP},
  };
  for (const Spec& s : specs) {
    if (*s.slot) continue;
    Button* b = AddButton(s.image, MakeEvent(GetId(), s.event), 0);
    if (!b) continue;
    b->SetSound(Button::kSoundHover, "SndTouchButton");
    b->SetSound(Button::kSoundPress, "SndHitButton");
    *s.slot = b;
  }
  if (!splitter_) {
    auto* bar = new SplitterBar();
    bar->SetFrameView(this);
    if (AddObject(bar)) {
      splitter_ = bar;
    } else {
      delete bar;
    }
  }
  if (splitter_ && WorkAreaWidth() < CollapseBelowWidth() && splitter_->IsExpanded()) {
    splitter_->SetCollapsed(1);
    sideWidth_ = 0;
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
  if (!titleBar_) return;
  const int W = ScreenW();
  const ImageInfo top = Find(*this, "Frame_Top");
  const int h = top.height > 0 ? top.height : defaultTitleHeight_;
  titleBar_->Create(W, h, titleBar_->GetColourKey());
  if (top.frame && top.width > 0)
    for (int x = 0; x < titleBar_->PixelWidth(); x += top.width) titleBar_->DrawImage(top, x, 0, -1, -1, 0, 1.0);
  const ImageInfo pl = Find(*this, "FramePatternLeft");
  if (pl.frame) titleBar_->DrawImage(pl, 0, 0, -1, -1, 0, 1.0);
  const ImageInfo pr = Find(*this, "FramePatternRight");
  if (pr.frame) titleBar_->DrawImage(pr, W - pr.width, 0, -1, -1, 0, 1.0);
  const ImageInfo pm = Find(*this, "FramePatternMiddle");
  if (pm.frame) titleBar_->DrawImage(pm, W / 2 - pm.width / 2, 0, -1, -1, 0, 1.0);
  titleBar_->SetDepth(kTitleBarDepth);
  const int cy = (h + 1) / 2;
  titleBar_->SetPosition(W / 2.0, cy);
  titleBar_->Show();
  titleBar_->Invalidate();

  // The title buttons, from the right edge leftwards, each touching the next.
  auto put = [&](Button* b, int x) {
    if (!b) return;
    b->SetDepth(kTitleBarDepth + 0.1);
    b->SetPosition(x, cy);
    b->Show();
    b->Invalidate();
  };
  const int wc = ObjW(closeButton_), wf = ObjW(fitButton_), wm = ObjW(minButton_);
  const int gap = TitleButtonsGap();
  put(closeButton_, W - wc / 2 - gap);
  put(fitButton_, W - wc - wf / 2 - gap);
  put(minButton_, W - wc - wf - wm / 2 - gap);
  int x0 = W - wc - wf - wm - gap;
  for (Button* b : {helpButton_, setButton_, shopButton_}) {
    if (!b) continue;
    const int w = ObjW(b);
    put(b, x0 - w / 2);
    x0 -= w;
  }

  if (!titleText_) {
    titleText_ = CreateCanvas(200, h, kPictureKey);
    if (titleText_) {
      titleText_->SetFont(12, 400, kWidgetFace);
      titleText_->SetTextColour(host_ ? host_->GetTitleTextColor() : 0xFFFFFF, 1.0);
      const ImageInfo icon = Find(*this, "GameIcon");
      if (icon.frame) titleText_->DrawImage(icon, 10, cy - icon.height / 2, -1, -1, 0, 1.0);
      const std::string name = host_ ? host_->GetGameName() : std::string();
      // The name comes from the hall: shown as text, never as tags.
      titleText_->DrawText(icon.width + 15, cy - 7, EscapeMarkup(name).c_str());
      titleText_->Show();
      titleBar_->AddChild(titleText_, kTitleTextLink);
    }
  }
  if (titleText_) {
    titleText_->SetPosition(titleBar_->GetLeft() + titleText_->GetWidth() / 2, titleBar_->GetY());
    titleText_->SetDepth(titleBar_->GetDepth() + 0.0000001);
    titleText_->Invalidate();
  }
}

void GameFrameView::CreateLeftBorder() {
  if (!leftBorder_) return;
  const ImageInfo img = Find(*this, "Frame_Left");
  const int w = img.width > 0 ? img.width : defaultSideBorder_;
  const int H = ScreenH();
  leftBorder_->Create(w, H, leftBorder_->GetColourKey());
  if (img.frame) leftBorder_->DrawImage(img, 0, 0, 0, 0, 0, 1.0);
  leftBorder_->SetDepth(kSideBorderDepth);
  leftBorder_->SetPosition(LeftBorderX(w), H / 2.0);
  leftBorder_->Show();
  leftBorder_->Invalidate();
}

void GameFrameView::CreateRightBorder() {
  if (!rightBorder_) return;
  const ImageInfo img = Find(*this, "Frame_Right");
  const int w = img.width > 0 ? img.width : defaultSideBorder_;
  const int W = ScreenW(), H = ScreenH();
  rightBorder_->Create(w, H, rightBorder_->GetColourKey());
  if (img.frame) rightBorder_->DrawImage(img, 0, 0, 0, 0, 0, 1.0);
  rightBorder_->SetDepth(kSideBorderDepth);
  rightBorder_->SetPosition(W - w / 2.0, H / 2.0);
  rightBorder_->Show();
  rightBorder_->Invalidate();
}

void GameFrameView::CreateBottomBorder() {
  if (!bottomBorder_) return;
  const ImageInfo img = Find(*this, "Frame_Bottom");
  const ImageInfo left = Find(*this, "Frame_Left");
  const ImageInfo right = Find(*this, "Frame_Right");
  const int hb = img.height > 0 ? img.height : defaultBottomHeight_;
  const int W = ScreenW(), H = ScreenH();
  bottomBorder_->Create(W, hb, bottomBorder_->GetColourKey());
  if (img.frame) bottomBorder_->DrawImage(img, 0, 0, 0, 0, 0, 1.0);
  if (left.frame && left.width > 0 && hb > 1) bottomBorder_->DrawImage(left, 0, 0, left.width, hb - 1, 0, 1.0);
  if (right.frame && right.width > 0 && hb > 1)
    bottomBorder_->DrawImage(right, W - right.width, 0, right.width, hb - 1, 0, 1.0);
  bottomBorder_->SetDepth(kBottomBorderDepth);
  bottomBorder_->SetPosition(W / 2.0, H - hb / 2.0);
  bottomBorder_->Show();
  bottomBorder_->Invalidate();
}

void GameFrameView::LayoutSplitter() {
  if (!splitter_) return;
  const IntRect t = TableViewRect();
  const int w = Find(*this, "左右分隔条_bg").width;
  const int h = t.Height();
  splitter_->SetBarGeometry(t.right + w / 2.0, t.top + (h + 1) / 2, w, h);
  splitter_->Show();
  splitter_->Invalidate();
  splitter_->Layout();
}

void GameFrameView::UpdateTableDecoration() {
  const int W = ScreenW(), H = ScreenH();
  const ImageInfo pattern = Find(*this, "TablePatten");
  if (pattern.frame && pattern.width > 0 && pattern.height > 0) PaintTileImage(pattern, W, H);
  if (mainGame_) {
    IntRect r;
    mainGame_->GetRect(r);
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

  const bool expanded = !splitter_ || splitter_->IsExpanded();
  const int splitterW = splitter_ ? ObjW(splitter_) : 0;
  const int margin = SideMargin();
  IntRect side;
  side.left = expanded ? W - sideWidth_ - margin : W;
  side.top = kTableTop;
  side.right = side.left + defaultSideWidth_;
  side.bottom = H - kEdge;
  IntRect table;
  table.left = margin;
  table.top = kTableTop;
  table.right = (expanded ? W - sideWidth_ - margin : W - margin) - splitterW;
  table.bottom = H - kEdge;
  sideRect_ = side;
  tableRect_ = table;
  if (subSystem_) subSystem_->SetRect(side);
  if (mainGame_) mainGame_->SetRect(table);
  UpdateTableDecoration();
  PlaceMatchWidgets(table);
  if (advert && advert->IsAdvertShown()) advert->ShowAdvertWindow();
}

void GameFrameView::PlaceMatchWidgets(const IntRect& r) {
  const int l = r.left, t = r.top, w = r.Width(), h = r.Height();
  Place(matchAnimation_, l + w / 2, t + h / 3);
  if (waitAnimation_) {
    Place(waitAnimation_, l + w / 2, t + h / 2);
    if (tablesPlayingLabel_)
      Place(tablesPlayingLabel_, waitAnimation_->GetX(),
            static_cast<int>(waitAnimation_->GetTop()) - ObjH(tablesPlayingLabel_) / 2 - 5);
  }
  Place(resultBoard_, l + w / 2, t + 3 * h / 5);
  Place(countdownLabel_, l + w / 2, t + h / 2);
  Place(roundLabel_, l + w / 2, t + h / 2);
  if (withdrawButton_) Place(withdrawButton_, l + ObjW(withdrawButton_) / 2, t + h - ObjH(withdrawButton_) / 2);
  Place(signUpButton_, l + w / 2, t + 2 * h / 3);
  Place(autoPlay_, l + w / 2, t + h / 2 - AutoPlayLift());
}

void GameFrameView::AttachMainGame(MainGameView* view) {
  if (!view) return;
  view->SetName("MainGame");
  mainGame_ = view;
  if (!view->IsAttached()) AddObject(view);
}

void GameFrameView::AttachSubSystem(RectScene* view) {
  if (!view) return;
  view->SetName("SubSystem");
  subSystem_ = view;
  if (!view->IsAttached()) AddObject(view);
}

void GameFrameView::OnGameStart() {
  if (mainGame_) mainGame_->OnSceneStart();
  if (subSystem_) subSystem_->OnSceneStart();
  if (host_) host_->EnterRoom();
}

IntRect GameFrameView::TableViewRect() const {
  IntRect r;
  if (mainGame_) {
    mainGame_->GetRect(r);
  } else {
    GetRect(r);
  }
  return r;
}

// ---- Window size and dragging ----

int GameFrameView::IsFitToWorkArea() {
  IntRect win, wa;
  const bool ok = host_ && host_->GetWindowRect(win) && host_->GetWorkArea(wa);
  fitted_ = ok && win.Width() == wa.Width() && win.Height() == wa.Height() ? 1 : 0;
  return fitted_;
}

void GameFrameView::ToggleFitWindow() {
  IntRect wa;
  const bool haveWa = host_ && host_->GetWorkArea(wa);
  if (IsFitToWorkArea()) {
    fitted_ = 0;
    defaultSideWidth_ = sideWidth_ = 250;
    const int w = GetDefaultWidth();
    if (w <= 800 && splitter_ && splitter_->IsExpanded()) {
      splitter_->SetCollapsed(1);
      sideWidth_ = 0;
    }
    if (host_) host_->SetWindowPos(savedLeft_, savedTop_, w, GetDefaultHeight());
    if (fitButton_) fitButton_->SetImage(Find(*this, "btnFrameMax"), 1);
  } else {
    fitted_ = 1;
    defaultSideWidth_ = sideWidth_ = GetSidePanelWidth();
    if (WorkAreaWidth() < CollapseBelowWidth() && splitter_ && splitter_->IsExpanded()) {
      splitter_->SetCollapsed(1);
      sideWidth_ = 0;
    }
    if (host_ && haveWa) host_->SetWindowPos(wa.left, wa.top, wa.Width(), wa.Height());
    if (fitButton_) fitButton_->SetImage(Find(*this, "btnFrameFit"), 1);
  }
}

void GameFrameView::MinimizeWindow() {
  if (host_) host_->MinimizeWindow();
}

void GameFrameView::BeginDrag(int x, int y) {
  IntRect win;
  if (host_ && host_->GetWindowRect(win)) {
    dragX_ = x + win.left;
    dragY_ = y + win.top;
  } else {
    dragX_ = x;
    dragY_ = y;
  }
}

void GameFrameView::EndDrag() { dragX_ = dragY_ = -1; }

void GameFrameView::DragMove() {
  if (dragX_ == -1 && dragY_ == -1) return;
  IntPoint cursor;
  IntRect win;
  if (!host_ || !host_->GetCursorScreenPos(cursor) || !host_->GetWindowRect(win)) return;
  const int ww = win.Width(), wh = win.Height();
  if (fitted_) {
    if (ww > 0) savedLeft_ = static_cast<int>(int64_t{ww - GetDefaultWidth()} * cursor.x / ww);
    if (wh > 0) savedTop_ = static_cast<int>(int64_t{wh - ScreenH()} * cursor.y / wh);
    ToggleFitWindow();
    return;
  }
  savedLeft_ += cursor.x - dragX_;
  savedTop_ += cursor.y - dragY_;
  host_->MoveWindow(savedLeft_, savedTop_, ww, wh);
  dragX_ = cursor.x;
  dragY_ = cursor.y;
}

Button* GameFrameView::GetTitleButton(int index) const {
  switch (index) {
    case 0: return closeButton_;
    case 1: return fitButton_;
    case 2: return minButton_;
    case 3: return setButton_;
    case 4: return helpButton_;
    case 5: return shopButton_;
    default: return nullptr;
  }
}

void GameFrameView::OnSettingsButton() { DeliverTo(mainGame_, FE_SETTINGS_TO_TABLE); }

void GameFrameView::OpenShop() {
  if (host_) host_->AskHallOpenUrl(host_->GetShopHost(), 1);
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
    if (host_) {
      const std::string dir = host_->GetCharacterDir(id);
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
