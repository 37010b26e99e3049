// The game's scene and name board: the fifteen packs opened in their order
// (a missing one does not stop the rest; an optional one that is absent is
// passed over), the packs the generated skin writes, the side panel collapsed at each
// game start on small screens, the table decoration's corners without the
// halo, and the game board's extra mark.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "engine/core/engine_log.h"
#include "engine/core/sprite_object.h"
#include "frame/splitter_bar.h"
#include "game/game_player_board.h"
#include "game/game_scene.h"
#include "platform/files.h"
#include "platform/text.h"
#include "tests/frame/root_view_test_support.h"
#include "tests/support/headless_screen.h"
#include "tests/support/test_env.h"
#include "tests/mahjong/mj_table_fixture.h"

namespace {

// The packs come with the program: they are read beside the executable,
// not from the writable program folder ($VONU_HOME in a test).
TEST(GameScenePacks, FifteenPacksInTheirOrderFromTheResourceFolder) {
  ASSERT_NE(plat::ResourceDir(), plat::ProgramDir());
  const char* const expected[] = {
      "frame",      "common",  "gameresult", "malesound",  "femalesound", "聊天框资源包", "cvface_lulu",
      "cvfaces_lulu", "replay", "Vonu",       "pv_fangyan", "CommonEx",    "DrawLottery", "exchact",
      "erweima",
  };
  ASSERT_EQ(std::size(expected), kGamePackCount);
  for (size_t i = 0; i < kGamePackCount; ++i) {
    const std::string path = GameScene::PackPath(kGamePacks[i]);
    EXPECT_EQ(plat::GbkToUtf8(path), plat::ResourceDir() + "skins/" + expected[i] + ".cvr") << i;
  }
}

// The pack's file name as the generated skin writes it (UTF-8).
std::string FileName(const char* programPath) {
  const std::string path = plat::GbkToUtf8(programPath);
  return path.substr(path.rfind('\\') + 1);
}

// The build's skin holds every pack the scene needs and no pack the scene
// never opens, so every name the code asks for is found through the
// scene's own packs.
TEST(GameScenePacks, TheGeneratedSkinWritesEveryNeededPackAndNoOther) {
  std::set<std::string> opened;
  for (size_t i = 0; i < kGamePackCount; ++i) {
    const std::string file = FileName(kGamePacks[i]);
    opened.insert(file);
    EXPECT_EQ(plat::FileExists(testenv::GeneratedSkinDir() + "/" + file), !IsOptionalGamePack(i)) << file;
  }
  EXPECT_TRUE(IsOptionalGamePack(11));  // CommonEx
  EXPECT_TRUE(IsOptionalGamePack(14));  // erweima
  EXPECT_FALSE(IsOptionalGamePack(kGamePackCount));
  std::error_code ec;
  for (const auto& item : std::filesystem::directory_iterator(testenv::GeneratedSkinDir(), ec)) {
    if (item.path().extension() != ".cvr") continue;
    EXPECT_TRUE(opened.count(item.path().filename().string())) << item.path() << " is opened by no one";
  }
  EXPECT_FALSE(ec) << ec.message();
}

// Each voice set and each part with a pack of its own is in that pack:
// the names of the skin's listing by their beginnings.
TEST(GameScenePacks, VoiceSetsAndPartsLieInTheirOwnPacks) {
  const auto listing = plat::ReadFileBytes(testenv::GeneratedSkinDir() + "/names.txt", 1u << 20);
  ASSERT_TRUE(listing.has_value());
  std::map<std::string, std::string> packOf;  // name without extension -> pack
  std::string pack, line;
  for (uint8_t b : *listing) {
    if (b != '\n') {
      line += static_cast<char>(b);
      continue;
    }
    if (!line.empty() && line[0] == '\t') packOf[line.substr(1, line.rfind('.') - 1)] = pack;
    else if (line.size() > 4 && line.compare(line.size() - 4, 4, ".cvr") == 0) pack = line.substr(0, line.size() - 4);
    line.clear();
  }
  struct Set {
    const char* prefix;
    const char* pack;
    size_t least;  // names of the set the skin must hold
  };
  const Set sets[] = {
      {"male_", "malesound", 61},      {"female_", "femalesound", 61}, {"male1_", "pv_fangyan", 61},
      {"female1_", "pv_fangyan", 61},  {"Rep_", "replay", 10},         {"btn_ExchAct", "exchact", 1},
      {"aniGetTickets", "exchact", 3}, {"digit_ticket", "exchact", 1},
  };
  for (const Set& set : sets) {
    SCOPED_TRACE(set.prefix);
    size_t count = 0;
    for (const auto& [name, in] : packOf)
      if (name.compare(0, std::strlen(set.prefix), set.prefix) == 0) {
        ++count;
        EXPECT_EQ(in, set.pack) << name;
      }
    EXPECT_GE(count, set.least);
  }
  // The tile and action voices of both standard sets, the self-drawn win's too.
  for (const char* name : {"male_11", "male_hua1", "male_zimo", "female_58", "female_zimo", "male1_peng0", "female1_31"})
    EXPECT_TRUE(packOf.count(name)) << name;
}

class GameSceneTest : public mjtest::TableFixture {};

TEST_F(GameSceneTest, AMissingPackDoesNotStopTheOthers) {
  // A resource folder without any of the packs.
  const std::string saved = plat::ResourceDir();
  plat::SetResourceDirForTest(testenv::MakeTempDir("no-skin"));
  Start(1024, 768);
  auto* sceneView = new GameScene();
  // Opened through the engine without the frame's start-up: only the packs.
  scene->AddObject(sceneView);
  StartRunLog();
  const int last = sceneView->LoadPacks();
  EXPECT_EQ(sceneView->OpenedPacks().size(), kGamePackCount);
  EXPECT_EQ(sceneView->OpenedPacks().front(), GameScene::PackPath("skins\\frame.cvr"));
  EXPECT_EQ(sceneView->OpenedPacks().back(), GameScene::PackPath("skins\\erweima.cvr"));
  EXPECT_LE(last, 0);
  // Each needed pack is named as not opened, each optional one as missing.
  const std::string run = testenv::ReadFile(RunLogPath());
  for (size_t i = 0; i < kGamePackCount; ++i) {
    const std::string path = plat::GbkToUtf8(GameScene::PackPath(kGamePacks[i]));
    const std::string said = IsOptionalGamePack(i) ? "GameScene: optional pack " + path + " is missing"
                                                   : "GameScene: pack " + path + " did not open";
    EXPECT_NE(run.find(said), std::string::npos) << said << "\n" << run;
  }
  plat::SetResourceDirForTest(saved);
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
  SplitterBar* bar = root->GetSplitter();
  ASSERT_NE(bar, nullptr);
  // Below 1024 the panel starts collapsed; the player opens it.
  EXPECT_EQ(bar->IsExpanded(), c.width < 1024 ? 0 : 1);
  auto toggle = [&] { bar->OnEvent(MakeEvent(bar->GetId(), 80000004)); };
  if (!bar->IsExpanded()) toggle();
  ASSERT_TRUE(bar->IsExpanded());
  root->CollapseSidePanelOnSmallScreen();
  EXPECT_EQ(!bar->IsExpanded(), c.collapsedAfter);
  root->CollapseSidePanelOnSmallScreen();  // an already collapsed panel stays so
  EXPECT_EQ(!bar->IsExpanded(), c.collapsedAfter);
  // Opened again by the player, it collapses again at the next game.
  if (!bar->IsExpanded()) toggle();
  ASSERT_TRUE(bar->IsExpanded());
  root->CollapseSidePanelOnSmallScreen();
  EXPECT_EQ(!bar->IsExpanded(), c.collapsedAfter);
}

INSTANTIATE_TEST_SUITE_P(Screens, GameSceneCollapseTest,
                         ::testing::Values(CollapseCase{1000, true}, CollapseCase{1024, true},
                                           CollapseCase{1025, false}, CollapseCase{1280, false}));

bool Near(uint32_t a, uint32_t b, int tolerance = 3) { return testenv::NearColour(a, b, tolerance); }

TEST(GameSceneDecoration, TheFourCornersButNoHalo) {
  rootview::Rig rig(1366, 768);
  auto* root = new GameScene(&rig.host);
  rootview::RecordingTable* table = nullptr;
  root->SetTableMaker([&] { return table = new rootview::RecordingTable(&rig.host); });
  root->SetSideMaker([] { return new rootview::RecordingSide(); });
  SetCurrentFrameView(root);
  rig.om->AddObject(root, nullptr);
  root->Layout();
  rig.Step(2);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(root->GetMainGameView(), table);
  const IntRect r = table->rects.back();
  EXPECT_EQ(r.left, 1);
  ImageInfo pattern, lt, rb;
  root->FindImage(pattern, "TablePatten", 0);
  root->FindImage(lt, "TableCornerLT", 0);
  root->FindImage(rb, "TableCornerRB", 0);
  ASSERT_TRUE(pattern.frame && lt.frame && rb.frame);
  auto patternAt = [&](int x, int y) {
    return rootview::Rig::ImagePixel(pattern, x % pattern.width, y % pattern.height) & 0xFFFFFF;
  };
  const int cx = r.left + r.Width() / 2, cy = r.top + r.Height() / 2;
  EXPECT_TRUE(Near(rig.ScreenPixel(cx, cy), patternAt(cx, cy)));  // no halo
  EXPECT_TRUE(Near(rig.ScreenPixel(r.left + 13 + lt.width / 2, r.top + 13 + lt.height / 2),
                   rootview::Rig::ImagePixel(lt, lt.width / 2, lt.height / 2) & 0xFFFFFF));
  EXPECT_TRUE(Near(rig.ScreenPixel(r.right - 13 - rb.width / 2, r.bottom - 13 - rb.height / 2),
                   rootview::Rig::ImagePixel(rb, rb.width / 2, rb.height / 2) & 0xFFFFFF));
  EXPECT_TRUE(Near(rig.ScreenPixel(r.left + 6, r.top + 6), patternAt(r.left + 6, r.top + 6)));
  EXPECT_TRUE(rig.SaveScreen("game_scene_decoration.png"));
}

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
