/*
 * Opens the game's resource packs, attaches the table view and the side panel, and folds the side
 * panel away on narrow screens. LoadPacks walks kGamePacks in order, turning each entry into an
 * absolute path with PackPath, and goes on after a failure. CreateGameParts takes the children
 * from the makers, which must therefore be set before it runs.
 */
#include "game/game_scene.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "engine/core/engine_log.h"
#include "frame/main_game_view.h"
#include "frame/splitter_bar.h"
#include "panels/sub_system.h"
#include "platform/files.h"
#include "platform/text.h"

const char* const kGamePacks[kGamePackCount] = {
    "skins\\frame.cvr",       "skins\\common.cvr",     "skins\\gameresult.cvr", "skins\\malesound.cvr",
    "skins\\femalesound.cvr", "skins\\聊天框资源包.cvr", "skins\\cvface_lulu.cvr", "skins\\cvfaces_lulu.cvr",
    "skins\\replay.cvr",      "skins\\Vonu.cvr",       "skins\\pv_fangyan.cvr", "skins\\CommonEx.cvr",
    "skins\\DrawLottery.cvr", "skins\\exchact.cvr",    "skins\\erweima.cvr",
};

bool IsOptionalGamePack(size_t index) {
  // No picture or sound the game asks for belongs to these two (the QR
  // panel is never given its pictures).
  static constexpr std::string_view kOptional[] = {"skins\\CommonEx.cvr", "skins\\erweima.cvr"};
  // Compared as text, since string_view equality looks at the characters and not at the pointers.
  // The index test comes first and keeps the array read in range.
  return index < kGamePackCount &&
         std::find(std::begin(kOptional), std::end(kOptional), kGamePacks[index]) != std::end(kOptional);
}

namespace {

// The splitter's own toggle event.
constexpr int32_t kSplitterToggle = 80000004;
constexpr int kSmallScreenWidth = 1024;

}  // namespace

std::string GameScene::PackPath(const char* programPath) {
  std::string path = plat::Utf8ToGbk(plat::ResourceDir());
  for (const char* p = programPath; *p; ++p) path += *p == '\\' ? '/' : *p;
  return path;
}

int GameScene::LoadPacks() {
  opened_.clear();
  int result = 0, opened = 0;
  for (size_t i = 0; i < kGamePackCount; ++i) {
    const std::string path = PackPath(kGamePacks[i]);
    // Noted before the attempt, so the list also holds packs that were missing or did not open.
    opened_.push_back(path);
    // The file check takes the path in UTF-8, while OpenResourcePack below gets the GBK form. A
    // missing pack that is not optional goes on to the open and is logged there as a failure.
    if (IsOptionalGamePack(i) && !plat::FileExists(plat::GbkToUtf8(path))) {
      WriteRunLog("GameScene: optional pack %s is missing; nothing the table shows needs it", path.c_str());
      result = 0;
      continue;
    }
    result = OpenResourcePack(path.c_str());
    if (result > 0) ++opened;
    else WriteRunLog("GameScene: pack %s did not open", path.c_str());
  }
  WriteDailyLog("GameScene: %d of %zu game packs opened", opened, kGamePackCount);
  return result;
}

void GameScene::CreateGameParts() {
  if (tableMaker_) AttachMainGame(tableMaker_());
  RectScene* side = sideMaker_ ? sideMaker_() : nullptr;
  if (!side) side = new SubSystem();  // the platform side panel until the game's own exists
  AttachSubSystem(side);
  // Read after the side panel is attached, then kept as the default width as well.
  const int width = GetSidePanelWidth();
  SetSidePanelWidth(width);
  frame_.defaultSideWidth = width;
}

void GameScene::CollapseSidePanelOnSmallScreen() {
  // A width of exactly 1024 still collapses.
  if (ScreenW() > kSmallScreenWidth || !frame_.splitter) return;
  // The event is a toggle, so sending it to a collapsed splitter would open the panel again.
  if (!frame_.splitter->IsExpanded()) return;
  frame_.splitter->OnEvent(MakeEvent(frame_.splitter->GetId(), kSplitterToggle));
}
