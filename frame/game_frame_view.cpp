// The root view: construction, creation, the children, the title buttons'
// pages, the skin packs, character pictures and the free functions; the
// chrome, the layout and the window's sizing are in root_view_chrome.cpp.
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
#include "frame/root_view_chrome.h"
#include "frame/splitter_bar.h"
#include "platform/files.h"
#include "platform/text.h"

namespace {

// Not owned: the first view created registers itself here unless one is already set, and a view's
// destructor clears the pointer only when it names that view. The free functions at the end of the
// file reach the view through it and test it for null.
GameFrameView* g_frameView = nullptr;

}  // namespace

// Replaces the pointer unconditionally, unlike OnCreate, which only fills an empty one; null
// detaches the free functions from any view.
void SetCurrentFrameView(GameFrameView* view) { g_frameView = view; }
GameFrameView* GetCurrentFrameView() { return g_frameView; }

GameFrameView::GameFrameView(RootViewHost* host) {
  frame_.host = host;
  frame_.fitted = 1;
  // A virtual call made during construction runs this class's own version, not an override in a
  // derived scene. A scene with another panel width has to set both widths itself afterwards.
  frame_.defaultSideWidth = GetSidePanelWidth();
  frame_.sideWidth = frame_.defaultSideWidth;
}

GameFrameView::~GameFrameView() {
  // The test keeps a second view's destruction from unregistering the one still in use.
  if (g_frameView == this) g_frameView = nullptr;
}

int GameFrameView::OnCreate() {
  SetName("GameFrame");
  if (!g_frameView) g_frameView = this;
  // Runs before any chrome is made, so packs a game opens in this hook are already there when the
  // title bar, buttons and decoration look up their pictures.
  CreateExtraParts();
  InitFrameProperties();
  CreateFrameButtons();
  UpdateTableDecoration();
  CreateGameParts();
  // The mode is read once, here, so the host must be set before creation; without a host no match
  // widgets are made.
  if (frame_.host && frame_.host->IsMatchMode()) CreateMatchWidgets();
  return 1;
}

void GameFrameView::CreateMatchWidgets() {
  // The event sender doubles as the mark that the match widgets exist, so a repeated call makes
  // nothing twice.
  if (frame_.eventSender) return;
  frame_.eventSender = new EventSender();
  // A sender that was not added still belongs to this function, so it is deleted and the pointer
  // reset. The match parts are made even then, so the sender can be null in match mode.
  if (!AddObject(frame_.eventSender)) {
    delete frame_.eventSender;
    frame_.eventSender = nullptr;
  }
  match_.CreateMatchParts();
}

void GameFrameView::AttachMainGame(MainGameView* view) {
  if (!view) return;
  view->SetName("MainGame");
  // Recorded before AddObject, so code that runs while the child is being added already finds it
  // through GetMainGameView. A view attached beforehand is only named and recorded.
  frame_.mainGame = view;
  if (!view->IsAttached()) AddObject(view);
}

void GameFrameView::AttachSubSystem(RectScene* view) {
  if (!view) return;
  view->SetName("SubSystem");
  frame_.subSystem = view;
  if (!view->IsAttached()) AddObject(view);
}

// Both child scenes are started before the host is asked to enter the room, so they are running
// when the answer is relayed to them.
void GameFrameView::OnGameStart() {
  if (frame_.mainGame) frame_.mainGame->OnSceneStart();
  if (frame_.subSystem) frame_.subSystem->OnSceneStart();
  if (frame_.host) frame_.host->EnterRoom();
}

// ---- Title buttons, pages and packs ----

void GameFrameView::OnSettingsButton() { DeliverTo(frame_.mainGame, FE_SETTINGS_TO_TABLE); }

void GameFrameView::OpenShop() {
  if (frame_.host) frame_.host->AskHallOpenUrl(frame_.host->GetShopHost(), 1);
}

int GameFrameView::OpenSkinPacks(const std::string& nativeFolder) {
  // The folder name is joined without a separator, so ResourceDir has to end with one.
  const std::string folder = nativeFolder.empty() ? plat::ResourceDir() + "skins" : nativeFolder;
  std::vector<std::string> packs;
  std::error_code ec;
  // With the error code, a folder that cannot be opened yields an empty range instead of an
  // exception, and the result is 0.
  for (const auto& item : std::filesystem::directory_iterator(folder, ec))
    if (item.is_regular_file(ec) && item.path().extension() == ".cvr") packs.push_back(item.path().string());
  // Directory iteration has no fixed order; sorting makes the opening order repeatable. It
  // compares text, so "a10.cvr" comes before "a2.cvr".
  std::sort(packs.begin(), packs.end());
  int opened = 0;
  // The resource module takes GBK program paths; an absolute one stays as it is.
  for (const std::string& p : packs)
    if (OpenResourcePack(plat::Utf8ToGbk(p).c_str()) > 0) ++opened;
  return opened;
}

// ---- Character pictures ----

std::string GameFrameView::GetCharacterImage(int characterId, int kind) {
  // At most two passes: the character asked for, then character 0. For character 7 and kind 2 that
  // is "Character7Type2", then "Character0Type2"; asking for 0 makes one pass.
  for (int id = characterId;; id = 0) {
    char name[48];
    std::snprintf(name, sizeof name, "Character%dType%d", id, kind);
    // Asked of the registry first, so that a character without a packed
    // picture is not reported as a missing resource.
    ResourceModuleBase* registry = GetCore() ? Resources() : nullptr;
    // The registry key carries the ".imge" ending, while FindImage and the returned name go
    // without it.
    if (registry && registry->Exists(MakeResourceKey(std::string(name) + ".imge"))) {
      ImageInfo info;
      FindImage(info, name, 0);
      // An entry that yields no frame does not end the search; the loose file of the same
      // character is tried next.
      if (info.frame) return name;
    }
    if (frame_.host) {
      const std::string dir = frame_.host->GetCharacterDir(id);
      if (!dir.empty()) {
        const char* file = kind == 1 ? "32x32.png" : kind == 2 ? "48x48.png" : "135x270.png";
        const std::string path = dir + file;
        // The loose file is registered under the same name a packed picture would have, so callers
        // use the result alike. Only the existence test takes the native form of the path.
        if (plat::FileExists(plat::NativePath(path)) && AddResourceFile(path.c_str(), name) != 0) return name;
      }
    }
    if (id == 0) return {};
  }
}

// ---- The root view's chrome, layout and window operations ----

int GameFrameView::WorkAreaWidth() const { return chrome_.WorkAreaWidth(); }
int GameFrameView::GetSidePanelWidth() { return chrome_.GetSidePanelWidth(); }
int GameFrameView::GetDefaultWidth() { return chrome_.GetDefaultWidth(); }
void GameFrameView::InitFrameProperties() { chrome_.InitFrameProperties(); }
void GameFrameView::SetListProperties(int metricA) { chrome_.SetListProperties(metricA); }
void GameFrameView::CreateFrameButtons() { chrome_.CreateFrameButtons(); }
Button* GameFrameView::AddButton(const char* image, const EventRecord& click, uint32_t bodyFlags) {
  return chrome_.AddButton(image, click, bodyFlags);
}
Button* GameFrameView::AddBoardButton(CanvasObject* board, const char* image, const EventRecord& click, double x,
                                      double y, uint32_t link) {
  return chrome_.AddBoardButton(board, image, click, x, y, link);
}
void GameFrameView::CreateTitleBar() { chrome_.CreateTitleBar(); }
void GameFrameView::CreateLeftBorder() { chrome_.CreateLeftBorder(); }
void GameFrameView::CreateRightBorder() { chrome_.CreateRightBorder(); }
void GameFrameView::CreateBottomBorder() { chrome_.CreateBottomBorder(); }
void GameFrameView::LayoutSplitter() { chrome_.LayoutSplitter(); }
void GameFrameView::UpdateTableDecoration() { chrome_.UpdateTableDecoration(); }
void GameFrameView::Layout() { chrome_.Layout(); }
void GameFrameView::PlaceMatchWidgets(const IntRect& r) { chrome_.PlaceMatchWidgets(r); }
IntRect GameFrameView::TableViewRect() const { return chrome_.TableViewRect(); }
int GameFrameView::IsFitToWorkArea() { return chrome_.IsFitToWorkArea(); }
void GameFrameView::ToggleFitWindow() { chrome_.ToggleFitWindow(); }
void GameFrameView::MinimizeWindow() { chrome_.MinimizeWindow(); }
void GameFrameView::BeginDrag(int x, int y) { chrome_.BeginDrag(x, y); }
void GameFrameView::EndDrag() { chrome_.EndDrag(); }
void GameFrameView::DragMove() { chrome_.DragMove(); }
Button* GameFrameView::GetTitleButton(int index) const { return chrome_.GetTitleButton(index); }

// ---- Free functions ----

void GetMainViewRect(IntRect& out) {
  out = IntRect{};
  GameFrameView* v = g_frameView;
  if (!v) return;
  // Before a table is attached the whole root view stands in for it, so callers still get a usable
  // area.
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
  // Cleared first, so a path left from an earlier call does not survive when there is no root
  // view.
  out.clear();
  if (g_frameView) out = g_frameView->GetCharacterImage(characterId, kind);
}
