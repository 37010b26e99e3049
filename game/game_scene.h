#pragma once
// The game's root view: the mahjong table scene with the game's resource
// packs (opened in their fixed order before any table part is made), its
// table decoration (the four corners, no halo) and its two children, the
// table view "MainGame" and the side panel "SubSystem".
#include <cstddef>
#include <functional>
#include <vector>
#include <string>

#include "mahjong/mj_scene_base.h"

class MainGameView;
class RectScene;

// The game's packs, in the order they are opened (program paths, GBK).
constexpr size_t kGamePackCount = 15;
extern const char* const kGamePacks[kGamePackCount];
// Whether the pack at that place may be absent from a whole skin: nothing
// the game shows or plays is taken from it ("CommonEx" and "erweima").
bool IsOptionalGamePack(size_t index);

class GameScene : public MjSceneBase {
 public:
  using TableMaker = std::function<MainGameView*()>;
  using SideMaker = std::function<RectScene*()>;

  explicit GameScene(RootViewHost* host = nullptr) : MjSceneBase(host) {}
  ~GameScene() override = default;

  // The makers of the two children (the application sets them; without a
  // side-panel maker a plain placeholder scene stands in).
  void SetTableMaker(TableMaker maker) { tableMaker_ = std::move(maker); }
  void SetSideMaker(SideMaker maker) { sideMaker_ = std::move(maker); }

  // The frame view's extra-parts hook: the packs.
  void CreateExtraParts() override { LoadPacks(); }
  // Opens the fifteen packs in order; one that fails does not stop the
  // others. An optional pack that is not in the skin is passed over with a
  // log line saying so (no failure is reported for it). The result of the
  // last open (0 for a pack passed over).
  virtual int LoadPacks();
  void CreateGameParts() override;
  // A new game of the table started: on screens at most 1024 wide the side
  // panel collapses (once; an already collapsed one stays).
  virtual void CollapseSidePanelOnSmallScreen();

  // The absolute path a pack is opened by (GBK): in the resource folder,
  // beside the executable.
  static std::string PackPath(const char* programPath);
  // For tests: the paths the last LoadPacks looked for, in order.
  const std::vector<std::string>& OpenedPacks() const { return opened_; }

 protected:
  // The game's table decoration shows the four corners but no halo.
  bool PaintsTableHalo() const override { return false; }

 private:
  TableMaker tableMaker_;
  SideMaker sideMaker_;
  std::vector<std::string> opened_;
};
