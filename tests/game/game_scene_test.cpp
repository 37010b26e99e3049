// The game's scene and name board: the fifteen packs opened in their order
// (a missing one does not stop the rest), and the game board's extra mark.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/sprite_object.h"
#include "frame/splitter_bar.h"
#include "game/game_player_board.h"
#include "game/game_scene.h"
#include "platform/files.h"
#include "platform/text.h"
#include "tests/mahjong/mj_table_fixture.h"

namespace {

TEST(GameScenePacks, FifteenPacksInTheirOrder) {
  const char* const expected[] = {
      "frame",      "common",  "gameresult", "malesound",  "femalesound", "聊天框资源包", "cvface_lulu",
      "cvfaces_lulu", "replay", "Vonu",       "pv_fangyan", "CommonEx",    "DrawLottery", "exchact",
      "erweima",
  };
  ASSERT_EQ(std::size(expected), kGamePackCount);
  for (size_t i = 0; i < kGamePackCount; ++i) {
    const std::string path = GameScene::PackPath(kGamePacks[i]);
    EXPECT_EQ(plat::GbkToUtf8(path), plat::ProgramDir() + "skins/" + expected[i] + ".cvr") << i;
  }
}

class GameSceneTest : public mjtest::TableFixture {};

TEST_F(GameSceneTest, AMissingPackDoesNotStopTheOthers) {
  Start(1024, 768);
  auto* sceneView = new GameScene();
  // Opened through the engine without the frame's start-up: only the packs.
  scene->AddObject(sceneView);
  const int last = sceneView->LoadPacks();
  EXPECT_EQ(sceneView->OpenedPacks().size(), kGamePackCount);
  EXPECT_EQ(sceneView->OpenedPacks().front(), GameScene::PackPath("skins\\frame.cvr"));
  EXPECT_EQ(sceneView->OpenedPacks().back(), GameScene::PackPath("skins\\erweima.cvr"));
  EXPECT_LE(last, 0);  // no program folder packs in a test
}

struct CollapseCase {
  int width;
  bool collapsedAfter;
};

class GameSceneCollapseTest : public mjtest::TableFixture, public ::testing::WithParamInterface<CollapseCase> {};

TEST_P(GameSceneCollapseTest, ANewGameCollapsesTheSidePanelOnSmallScreens) {
  const CollapseCase c = GetParam();
  Start(c.width, 768);
  auto* root = new GameScene();
  scene->AddObject(root);
  root->SetRect(IntRect{0, 0, c.width, 768});
  ASSERT_NE(root->GetSplitter(), nullptr);
  ASSERT_TRUE(root->GetSplitter()->IsExpanded());
  root->CollapseSidePanelOnSmallScreen();
  EXPECT_EQ(!root->GetSplitter()->IsExpanded(), c.collapsedAfter);
  root->CollapseSidePanelOnSmallScreen();  // an already collapsed panel stays so
  EXPECT_EQ(!root->GetSplitter()->IsExpanded(), c.collapsedAfter);
}

INSTANTIATE_TEST_SUITE_P(Screens, GameSceneCollapseTest,
                         ::testing::Values(CollapseCase{1024, true}, CollapseCase{1280, false}));

TEST_F(GameSceneTest, TheBoardsExtraMarkStaysHiddenBesideTheBadge) {
  Start(1366, 768);
  for (int v = 0; v < 4; ++v) {
    auto* board = new GamePlayerBoard(&table);
    ASSERT_TRUE(table.AddObject(board));
    board->Build(v);
    ASSERT_NE(board->GetBaodingMark(), nullptr);
    EXPECT_FALSE(board->GetBaodingMark()->IsVisible());
    EXPECT_LT(board->GetBaodingMark()->GetX(), board->GetStatusBadge()->GetX());
    board->SetPlayer(v);
    board->Layout();
    EXPECT_TRUE(board->IsVisible());
    EXPECT_FALSE(board->GetBaodingMark()->IsVisible());  // not carried by the board's showing
  }
}

}  // namespace
