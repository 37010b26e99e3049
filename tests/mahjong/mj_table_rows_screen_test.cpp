// Screens of the own hand and the melds: the hand with the claim buttons
// offered, a chi choice with only its candidates clickable, every kind of
// meld in every row, the win effect and the volume panel; pixel probes at
// the places the layout computed.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/canvas_object.h"
#include "engine/core/sprite_object.h"
#include "engine/widgets/button.h"
#include "mahjong/mj_volume_slider.h"
#include "tests/mahjong/mj_table_fixture.h"

namespace {

using mjtest::TableFixture;

class MjRowsScreenTest : public TableFixture {
 protected:
  void SetUp() override {
    Start(1024, 768);
    table.OnLayout();
    mjtest::EmptyTable(table);
    table.RoundFlow().BuildHandRows();
    for (int v = 0; v < 4; ++v)
      for (int i = 1; i <= 13; ++i)
        if (MjTile* t = table.HandPlace(v, i)) t->inUse = 1;
    table.State().phase = 1;
  }
  // The own hand of these ids from place 1, face up, and the drawn tile.
  void OwnHand(const std::vector<TileId>& ids, TileId drawn) {
    for (int i = 1; i <= 13; ++i) {
      MjTile* t = table.HandPlace(3, i);
      ASSERT_NE(t, nullptr);
      t->inUse = 1;
      if (i - 1 < static_cast<int>(ids.size())) {
        t->tileId = ids[static_cast<size_t>(i - 1)];
        t->faceUp = 1;
      } else {
        table.HandPlace(3, i) = nullptr;
        t->ResetState();
      }
    }
    if (drawn == kNoTile) return;
    MjTile* t = table.FindFreeTile();
    t->ResetState();
    t->tileId = drawn;
    t->faceUp = t->inUse = t->concealed = 1;
    t->state = TILE_ROW;
    t->view = 3;
    t->rowPlace = 0;
    t->rowCount = 14;
    table.HandPlace(3, 0) = t;
  }
  void PlaceAll() {
    for (int v = 0; v < 4; ++v) {
      for (int i = 1; i <= 13; ++i)
        if (MjTile* t = table.HandPlace(v, i)) t->inUse = 1;
      table.TableRows().PlaceHandRow(v);
    }
    Step();
  }
  // A shown control shows its picture's middle at its centre.
  void ExpectPicture(GameObject* o, const char* what) {
    ASSERT_NE(o, nullptr) << what;
    ASSERT_TRUE(o->IsVisible()) << what;
    ImageInfo img;
    if (auto* s = dynamic_cast<SpriteObject*>(o)) s->GetImageRef(img);
    if (auto* b = dynamic_cast<Button*>(o))
      if (auto* s = dynamic_cast<SpriteObject*>(b->GetBody())) s->GetImageRef(img);
    ASSERT_NE(img.frame, nullptr) << what;
    const int ix = img.width / 2, iy = img.height / 2;
    EXPECT_TRUE(Near(ScreenPixel(o->GetLeft() + ix, o->GetTop() + iy), ImagePixel(img, ix, iy), 12)) << what;
  }
  static MjMeldBody Body(int giver, TileId claimed, TileId a, TileId b, TileId c = kNoTile) {
    MjMeldBody m;
    m.giverChair = giver;
    m.claimed = claimed;
    m.own[0] = a;
    m.own[1] = b;
    m.own[2] = c;
    return m;
  }
};

TEST_F(MjRowsScreenTest, TheOwnHandWithTheClaimButtonsOffered) {
  info.Start([&](MJ_START_DATA& d) { d.nChiAllowed = 1; });
  OwnHand({100, 99, 90, 81, 72, 63, 54, 45, 36, 27, 18, 9, 0}, 108);
  table.TableLayout().LayoutClaimButtons();
  table.TableInput().ShowClaimButtons(1);
  table.TableInput().EnableClaimButtons(1);
  PlaceAll();
  ASSERT_TRUE(screen->SaveScreen("mahjong_own_hand_claims_1024x768.png"));
  for (int kind = MJ_OPTION_PENG; kind <= MJ_OPTION_GUO; ++kind) ExpectPicture(table.GetClaimButton(kind), "claim button");
  for (int i = 0; i <= 13; ++i) ExpectTileShown(table.HandPlace(3, i), "own hand");
  EXPECT_TRUE(watch->Complete());
}

TEST_F(MjRowsScreenTest, AChiChoiceLeavesOnlyItsCandidatesClear) {
  info.Start([&](MJ_START_DATA& d) { d.nChiAllowed = 1; });
  OwnHand({100, 99, 90, 81, 72, 63, 54, 45, 36, 27, 4, 3, 0}, kNoTile);
  table.TableClock().SetTurnPointer(kMjOwnTurnPosition);
  MjClaimOption& chi = table.ClaimOption(MJ_OPTION_CHI);
  chi.candidateCount = 2;
  chi.candidates[0] = 4;
  chi.candidates[1] = 3;
  table.TableLayout().LayoutClaimButtons();
  table.TableInput().ShowClaimButtons(1);
  table.TableInput().EnableClaimButtons(1);
  table.OnChiClicked();
  PlaceAll();
  ASSERT_TRUE(screen->SaveScreen("mahjong_chi_choice_1024x768.png"));
  ExpectTileShown(table.HandPlace(3, 11), "a candidate");
  ExpectTileShown(table.HandPlace(3, 12), "a candidate");
  // A locked tile is drawn faded.
  MjTile* locked = table.HandPlace(3, 1);
  ASSERT_EQ(locked->locked, 1);
  ImageInfo img;
  locked->GetBodySprite()->GetImageRef(img);
  const int ix = img.width / 2, iy = img.height / 2;
  EXPECT_FALSE(Near(ScreenPixel(locked->GetLeft() + ix, locked->GetTop() + iy), ImagePixel(img, ix, iy), 3));
  ExpectPicture(table.GetClaimButton(MJ_OPTION_CHI), "the chi button's cancel face");
}

// Every row holds a peng, a chi, a gang and a concealed gang, each from
// its own block; every meld's tiles show their pictures.
TEST_F(MjRowsScreenTest, EveryMeldKindInEveryRow) {
  info.Start([&](MJ_START_DATA& d) { d.nAnGangShown = 1; });
  OwnHand({100, 99, 90, 81, 72, 63, 54, 45, 36, 27, 18, 9, 0}, kNoTile);
  for (int v = 0; v < 4; ++v) {
    const int other = table.ViewToChair((v + 1) % 4);
    table.PlaceMeld(v, MJ_OPTION_PENG, Body(other, 108, 109, 110), 1);
    table.PlaceMeld(v, MJ_OPTION_CHI, Body(other, 38, 37, 39), 1);
    table.PlaceGang(v, Body(other, 112, 113, 114, 115), 1);
    table.TableRows().PlaceAnGang(v, Body(-1, 130, 131, 132, 133), 1);
  }
  PlaceAll();
  ASSERT_TRUE(screen->SaveScreen("mahjong_melds_1024x768.png"));
  for (int v = 0; v < 4; ++v)
    // A gang's fourth tile lies over its others: it is the one probed.
    for (int place : {17, 13, 6, 2}) {
      SCOPED_TRACE(v * 100 + place);
      MjTile* t = table.HandPlace(v, place);
      ASSERT_NE(t, nullptr);
      EXPECT_NE(t->meldKind, 0);
      ExpectTileShown(t, "meld tile");
    }
  EXPECT_TRUE(watch->Complete());
}

TEST_F(MjRowsScreenTest, TheWinEffectAndTheVolumePanel) {
  OwnHand({100, 99, 90, 81, 72, 63, 54, 45, 36, 27, 18, 9, 0}, 108);
  PlaceAll();
  table.TableRows().ShowHuEffect(0);
  MjShowPart(table.GetBoard(0), false);
  table.ToggleVolumePanel();
  Step();
  ASSERT_TRUE(screen->SaveScreen("mahjong_win_and_volume_1024x768.png"));
  SpriteObject* hu = table.State().huBanner;
  ASSERT_NE(hu, nullptr);
  MjPoint anchor;
  table.TableLayout().GetViewAnchor(0, anchor);
  EXPECT_DOUBLE_EQ(hu->GetX(), anchor.x);
  int particles = 0;
  for (SpriteObject* p : table.State().huParticles) particles += p ? 1 : 0;
  EXPECT_EQ(particles, kMjHuParticles);
  ASSERT_NE(table.State().volumePanel, nullptr);
  EXPECT_TRUE(table.State().volumePanel->IsVisible());
  VolumeSlider* music = table.State().musicSlider;
  ASSERT_NE(music, nullptr);
  EXPECT_EQ(music->GetValue(), 50);
  // The fill's picture at the middle of the fill.
  CanvasObject* fill = music->Fill();
  ASSERT_TRUE(fill->IsVisible());
  ImageInfo img;
  table.FindImage(img, kVolumeFillPicture, 0);
  EXPECT_TRUE(Near(ScreenPixel(fill->GetX(), fill->GetY()), ImagePixel(img, img.width / 2, img.height / 2), 12));
  EXPECT_TRUE(watch->Complete());
}

}  // namespace
