// The game's table scene headless: the game's root view with the table view
// and the placeholder side panel as children, the table decoration drawn,
// the table in a test arrangement; kept as PNG files under "screens" and
// probed at the computed places.
#include <gtest/gtest.h>

#include "engine/core/sprite_object.h"
#include "game/game_scene.h"
#include "platform/image_codec.h"
#include "tests/mahjong/mj_table_fixture.h"

namespace {

struct ScreenCase {
  int width, height;
  const char* file;
};

class GameTableScreenTest : public mjtest::TableFixture, public ::testing::WithParamInterface<ScreenCase> {
 protected:
  void AttachTable(int width, int height) override {
    root = new GameScene();
    root->SetTableMaker([this] { return &table; });
    scene->AddObject(root);
    root->SetRect(IntRect{0, 0, width, height});
  }
  GameScene* root = nullptr;
};

TEST_P(GameTableScreenTest, TheTableSceneShowsTheArrangedTable) {
  const ScreenCase sc = GetParam();
  Start(sc.width, sc.height);
  ASSERT_EQ(root->GetMainGameView(), &table);
  ASSERT_NE(root->FindObjectByName("SubSystem"), nullptr);
  Arrange();
  Step();
  ASSERT_TRUE(plat::SavePng(ScreensDir() + "/" + sc.file, present->Pixels().data(), present->Width(),
                            present->Height(), false));

  // The table spans the window less 1 pixel at each side and the side
  // column, from the title bar down to 4 above the bottom.
  IntRect r;
  table.GetRect(r);
  EXPECT_EQ(r.left, 1);
  EXPECT_EQ(r.top, 25);
  EXPECT_EQ(r.bottom, sc.height - 4);

  // The corners lie 13 pixels inside the table's corners.
  ImageInfo corner;
  root->FindImage(corner, "TableCornerLT", 0);
  ASSERT_NE(corner.frame, nullptr);
  EXPECT_TRUE(Near(ScreenPixel(r.left + 13 + corner.width / 2, r.top + 13 + corner.height / 2),
                   ImagePixel(corner, corner.width / 2, corner.height / 2), 4));

  // Own hand faces, other hands' backs, discards and the thrown tile show
  // their images where their layout put them.
  auto probe = [&](MjTile* t, const char* what) {
    ASSERT_NE(t, nullptr) << what;
    ImageInfo info;
    t->GetBodySprite()->GetImageRef(info);
    ASSERT_NE(info.frame, nullptr) << what;
    const double w = t->GetBodySprite()->GetWidth(), h = t->GetBodySprite()->GetHeight();
    const int ix = info.width / 2, iy = info.height / 2;
    EXPECT_TRUE(Near(ScreenPixel(t->GetX() - w / 2 + ix, t->GetY() - h / 2 + iy), ImagePixel(info, ix, iy)))
        << what << " at " << t->GetX() << "," << t->GetY();
  };
  for (int i = 0; i < 14; ++i) probe(table.HandPlace(3, i), "own hand");
  for (int v = 0; v < 4; ++v) probe(table.DiscardPlace(v, 3), "discard");
  probe(table.HandPlace(2, 13), "right hand");
  probe(thrown, "thrown");
  // A wall tile of every side is still on the table.
  for (int v = 0; v < 4; ++v) {
    bool found = false;
    for (int i = v * 36; i < v * 36 + 36; ++i)
      if (MjTile* t = table.WallPlace(i); t && t->IsVisible()) found = true;
    EXPECT_TRUE(found) << v;
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, GameTableScreenTest,
                         ::testing::Values(ScreenCase{1024, 768, "game_table_1024x768.png"},
                                           ScreenCase{1366, 768, "game_table_1366x768.png"}));

}  // namespace
