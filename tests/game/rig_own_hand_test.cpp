// The own hand through the real program: the mouse over a tile raises it
// by 10 pixels (and one tile at a time), a right-button drag across the
// hand puts the tile where it is dropped, and a press of an offered claim
// button takes the seat back from auto-play and disables the offer; the
// pointer over an own tile is the skin's hand, elsewhere its arrow.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/cursor_object.h"
#include "platform/cursor.h"

#include "engine/widgets/button.h"
#include "game/game_app.h"
#include "game/mj_game.h"
#include "tests/game/rig_table_setups.h"
#include "tests/support/app_rig.h"

namespace {

using apprig::AppRig;
using apprig::RigOptions;

using rigtable::TwoPlayers;

// Four own tiles at places 1-4, face up, laid out; the own turn.
void DealFour(MjGame& table, const std::vector<TileId>& ids) {
  table.ResetTable();
  for (size_t k = 0; k < ids.size(); ++k) {
    MjTile* t = table.FindFreeTile();
    ASSERT_NE(t, nullptr);
    t->ResetState();
    t->tileId = ids[k];
    t->faceUp = t->inUse = t->concealed = 1;
    t->state = TILE_ROW;
    t->view = 3;
    t->rowPlace = static_cast<int32_t>(k) + 1;
    t->rowCount = 14;
    table.HandPlace(3, static_cast<int>(k) + 1) = t;
  }
  table.TableClock().SetTurnPointer(kMjOwnTurnPosition);
  table.TableRows().PlaceHandRow(3);
}

std::vector<TileId> OwnIds(MjGame& table) {
  std::vector<TileId> out;
  for (int i = 1; i <= 4; ++i) out.push_back(table.HandPlace(3, i) ? table.HandPlace(3, i)->tileId : -2);
  return out;
}

TEST(RigOwnHand, HoverRaisesATileAndADragMovesIt) {
  AppRig rig(TwoPlayers());
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  MjGame& table = *rig.Table();
  ASSERT_NO_FATAL_FAILURE(DealFour(table, {100, 90, 80, 70}));
  rig.Frames(2);
  MjTile* a = table.HandPlace(3, 1);
  MjTile* b = table.HandPlace(3, 2);
  const double restA = a->GetY(), restB = b->GetY();
  rig.MoveTo(static_cast<int>(a->GetX()), static_cast<int>(a->GetY()));
  EXPECT_EQ(a->hovered, 1);
  EXPECT_DOUBLE_EQ(a->GetY(), restA - 10);
  rig.MoveTo(static_cast<int>(b->GetX()), static_cast<int>(restB));
  EXPECT_EQ(a->hovered, 0) << "one raised tile at a time";
  EXPECT_DOUBLE_EQ(a->GetY(), restA);
  EXPECT_EQ(b->hovered, 1);
  ASSERT_TRUE(rig.Screenshot("rig_own_hand_hover_1366x768.png"));

  // The rightmost tile dragged onto the third: it ends just right of it.
  const apprig::Point from = AppRig::Centre(a);
  const MjTile* third = table.HandPlace(3, 3);
  const int toX = static_cast<int>(third->GetLeft()) + 4;
  rig.Press(from.x, from.y, apprig::Button::kRight);
  rig.MoveTo((from.x + toX) / 2, from.y);
  rig.MoveTo(toX + static_cast<int>(a->GetWidth() / 2), from.y);
  rig.Release(toX + static_cast<int>(a->GetWidth() / 2), from.y, apprig::Button::kRight);
  EXPECT_EQ(OwnIds(table), (std::vector<TileId>{90, 100, 80, 70}));
}

// The program's SDL cursors are made from the skin's cursor files: the
// colour cursor of each picture SDL loaded (the dummy video driver makes
// none itself, so the test keeps what it was asked to make).
TEST(RigOwnHand, ThePointerIsTheSkinsHandOverAnOwnTileAndItsArrowElsewhere) {
  struct Made {
    int width, height, hotX, hotY;
    uint32_t hotPixel;
  };
  std::vector<Made> made;
  std::vector<std::unique_ptr<int>> handles;
  plat::SdlCursorMaker maker;
  maker.make = [&](SDL_Surface* picture, int hotX, int hotY) {
    const auto* row = static_cast<const uint8_t*>(picture->pixels) + hotY * picture->pitch;
    uint32_t pixel;
    std::memcpy(&pixel, row + 4 * hotX, 4);
    made.push_back({picture->w, picture->h, hotX, hotY, pixel});
    handles.push_back(std::make_unique<int>(0));
    return reinterpret_cast<SDL_Cursor*>(handles.back().get());
  };
  maker.free = [](SDL_Cursor*) {};
  std::unique_ptr<plat::CursorBackend> sdl = plat::MakeSdlCursorBackend(maker);
  plat::SetCursorBackend(sdl.get());
  {
    AppRig rig(TwoPlayers());
    ASSERT_NO_FATAL_FAILURE(rig.Start());
    MjGame& table = *rig.Table();
    CursorObject* cursors = table.GetCursorObject();
    ASSERT_NE(cursors, nullptr);
    // The arrow (its tip the hot spot) and the hand (its finger's tip).
    ASSERT_EQ(made.size(), 2u);
    const plat::CursorHandle arrow = reinterpret_cast<plat::CursorHandle>(handles[0].get());
    const plat::CursorHandle hand = reinterpret_cast<plat::CursorHandle>(handles[1].get());
    for (const Made& m : made) {
      EXPECT_EQ(m.width, 32);
      EXPECT_EQ(m.height, 32);
      EXPECT_EQ(m.hotPixel >> 24, 255u) << "the hot spot lies on the drawn shape";
    }
    EXPECT_EQ(made[0].hotX, 0);
    EXPECT_EQ(made[1].hotX, 5);
    EXPECT_EQ(cursors->GetCursorById(0), arrow);
    EXPECT_EQ(cursors->GetCursorById(1), hand);
    ASSERT_NO_FATAL_FAILURE(DealFour(table, {100, 90, 80, 70}));
    rig.Frames(2);
    MjTile* a = table.HandPlace(3, 1);
    rig.MoveTo(static_cast<int>(a->GetX()), static_cast<int>(a->GetY()));
    EXPECT_EQ(cursors->Current(), hand);
    // Off the hand, onto the felt above it.
    rig.MoveTo(static_cast<int>(a->GetX()), static_cast<int>(a->GetY() - 3 * a->GetHeight()));
    EXPECT_EQ(cursors->Current(), arrow);
  }
  plat::SetCursorBackend(nullptr);
}

TEST(RigOwnHand, AClaimButtonTakesTheSeatBackFromAutoPlay) {
  RigOptions o = TwoPlayers();
  // The server passes every relay on to the table.
  o.serverScript = "reply 229510 10 echo=229500\n";
  AppRig rig(o);
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  MjGame& table = *rig.Table();
  table.GetGameInfo()->SetStatus(kMjStatusPlaying);
  ASSERT_NO_FATAL_FAILURE(DealFour(table, {100, 90, 80, 70}));
  table.TableLayout().LayoutClaimButtons();
  table.TableInput().ShowClaimButtons(1);
  table.TableInput().EnableClaimButtons(1);
  table.TableClock().ToggleAutoPlay();
  ASSERT_TRUE(rig.WaitUntil([&] { return table.IsAutoPlayOn() == 1; })) << rig.Log();
  rig.Frames(2);
  rig.ClickOn(table.GetClaimButton(MJ_OPTION_PENG));
  ASSERT_TRUE(rig.WaitUntil([&] { return table.IsAutoPlayOn() == 0; })) << rig.Log();
  for (int kind = MJ_OPTION_PENG; kind <= MJ_OPTION_GUO; ++kind)
    EXPECT_EQ(table.TableInput().IsClaimButtonEnabled(kind), 0) << kind;
}

}  // namespace
