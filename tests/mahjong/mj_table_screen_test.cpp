// The table view headless with the generated skin: its construction, the
// boards and marks, and the whole table drawn in a test arrangement at two
// screen sizes, kept as PNG files under the build folder's "screens" and
// probed where the tiles and boards must lie.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/core/canvas_object.h"
#include "engine/core/engine_events.h"
#include "engine/widgets/button.h"
#include "engine/widgets/image_font.h"
#include "mahjong/mj_scene_base.h"
#include "platform/text.h"
#include "tests/mahjong/mj_table_fixture.h"

namespace {

using mjtest::TableFixture;
using mjtest::Word;

class MjTableTest : public TableFixture {};

TEST_F(MjTableTest, ConstructionBuildsThePoolBoardsAndButtons) {
  Start(1024, 768);
  int made = 0, inWall = 0;
  for (int i = 0; i < kMjPoolSize; ++i) {
    MjTile* t = table.GetPoolTile(i);
    if (!t) continue;
    ++made;
    if (t->state == TILE_WALL) ++inWall;
  }
  EXPECT_EQ(made, 168);   // the pool is 168 even with a 144-tile set
  EXPECT_EQ(inWall, 144);  // the wall holds the game's tile count
  EXPECT_EQ(table.GetPlayerCount(), 4);
  EXPECT_EQ(table.GetWallSides(), 4);
  EXPECT_EQ(table.GetTableStyle(), 1);
  EXPECT_FLOAT_EQ(table.GetMusicVolume(), 0.5f);
  EXPECT_FLOAT_EQ(table.GetEffectVolume(), 0.5f);
  EXPECT_EQ(table.GetAutoPlayInterval(), 2);
  for (int v = 0; v < 4; ++v) {
    ASSERT_NE(table.GetBoard(v), nullptr) << v;
    EXPECT_EQ(table.GetBoard(v)->view, v);
  }
  // The own chair is 1: the next chair sits at view 0, the previous at 2.
  EXPECT_EQ(table.ChairToView(1), 3);
  EXPECT_EQ(table.ChairToView(2), 0);
  EXPECT_EQ(table.ChairToView(0), 2);
  EXPECT_EQ(table.ChairToView(3), 1);
  for (int kind = MJ_OPTION_PENG; kind <= MJ_OPTION_GUO; ++kind) {
    ASSERT_NE(table.GetClaimButton(kind), nullptr) << kind;
    EXPECT_FALSE(table.GetClaimButton(kind)->IsVisible());
    EXPECT_EQ(table.ClaimOption(kind).candidates[0], kNoTile);
  }
  EXPECT_NE(table.GetStartButton(), nullptr);
  EXPECT_NE(table.GetSkillPanel(), nullptr);
  for (int i = 0; i < 4; ++i) EXPECT_NE(table.GetDie(i), nullptr);
  EXPECT_EQ(scene->FindObjectByName("MainGame"), &table);
  for (int i = 0; i < 18; ++i) EXPECT_EQ(table.RoundFlow().GetWallStacksOfView(i % 4), 18);
}

TEST_F(MjTableTest, SeatArithmeticWithThreePlayers) {
  app.chairCount = 3;
  app.chair = 0;
  Start(1024, 768);
  EXPECT_EQ(table.GetPlayerCount(), 3);
  EXPECT_EQ(table.GetBoard(1), nullptr);  // nobody sits opposite
  EXPECT_EQ(table.GetWallSides(), 4);
  EXPECT_EQ(table.NextView(0), 2);
  EXPECT_EQ(table.PrevView(2), 0);
  EXPECT_EQ(table.NextView(3), 0);
  EXPECT_EQ(table.ChairToView(1), 0);
  EXPECT_EQ(table.ChairToView(2), 2);
  int a = 0, b = 0;
  table.GetNeighbourViews(0, a, b);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 3);
  table.GetSideViews(1, a, b);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 2);
  table.GetSideViews(0, a, b);  // (2, 1) stays: its first value is not 1
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 1);
}

TEST_F(MjTableTest, EventsAreRoutedAndUnknownIdsIgnored) {
  Start(1024, 768);
  table.GetStartButton()->Show();
  EXPECT_EQ(table.OnEvent(MakeEvent(table.GetId(), 80001139)), 1);  // inside a range, no row
  EXPECT_EQ(table.OnEvent(MakeEvent(table.GetId(), 80001166)), 1);
  EXPECT_TRUE(table.GetStartButton()->IsVisible());
  // A claim button while auto-play is on asks the server to switch it off
  // first; the flag follows the server's echo.
  info.Start([](MJ_START_DATA& d) { d.dwStatus = kMjStatusPlaying; });
  const auto offAsked = [&] {
    int n = 0;
    for (const auto& [id, body] : connection.requests)
      n += id == MJ_REQ_RELAY && Word(body, 8) == MJ_RELAY_AUTO_PLAY_OFF ? 1 : 0;
    return n;
  };
  table.OnEvent(MakeEvent(table.GetId(), MJ_EV_AUTO_PLAY));
  EXPECT_EQ(Word(connection.lastBody, 8), MJ_RELAY_AUTO_PLAY_ON);
  table.TableClock().SetAutoPlayFlag(1);
  table.OnEvent(MakeEvent(table.GetId(), MJ_EV_GUO));
  EXPECT_EQ(offAsked(), 1);
  // A mouse press outside the main view or over an object leaves auto-play on.
  InputData outside;
  outside.x = 1020;
  outside.y = 700;
  table.OnEvent(MakeEvent(table.GetId(), MJ_FE_MOUSE_DOWN, 0, reinterpret_cast<intptr_t>(&outside)));
  InputData inside;
  inside.x = 300;
  inside.y = 300;
  inside.hover = table.GetPoolTile(0)->GetId();
  table.OnEvent(MakeEvent(table.GetId(), MJ_FE_MOUSE_DOWN, 0, reinterpret_cast<intptr_t>(&inside)));
  EXPECT_EQ(offAsked(), 1);
  inside.hover = 0;
  table.OnEvent(MakeEvent(table.GetId(), MJ_FE_MOUSE_DOWN, 0, reinterpret_cast<intptr_t>(&inside)));
  EXPECT_EQ(offAsked(), 2);
  info.Start([](MJ_START_DATA& d) { d.dwStatus = 0; });
  // The start button clears the table and hides itself.
  table.OnEvent(MakeEvent(table.GetId(), MJ_EV_START));
  EXPECT_FALSE(table.GetStartButton()->IsVisible());
}

// The table under a mahjong root view: the own auto-play flag loops or
// stops the root view's auto-play animation above the table's centre.
class MjTableAutoPlayTest : public TableFixture {
 protected:
  class Root : public MjSceneBase {
   public:
    explicit Root(MjGameBase* table) : table_(table) {}
    void CreateGameParts() override {
      AttachMainGame(table_);
      AttachSubSystem(new RectScene());
      SetSidePanelWidth(GetSidePanelWidth());
    }

   private:
    MjGameBase* table_;
  };
  void AttachTable(int width, int height) override {
    root = new Root(&table);
    scene->AddObject(root);
    root->SetRect(IntRect{0, 0, width, height});
  }
  // The animation's frames shown over two seconds.
  std::set<int> FramesShown(SpriteObject* s) {
    std::set<int> frames;
    for (int i = 0; i < 20; ++i) {
      screen->Step(1, 100);
      frames.insert(s->GetCurrentFrame());
    }
    return frames;
  }
  Root* root = nullptr;
};

TEST_F(MjTableAutoPlayTest, TheOwnFlagLoopsOrStopsTheRootViewsAnimation) {
  Start(1024, 768);
  ASSERT_EQ(GetCurrentFrameView(), root);
  ASSERT_EQ(root->GetMainGameView(), &table);
  Arrange();

  table.TableClock().SetAutoPlayFlag(1);
  EXPECT_EQ(table.IsAutoPlayOn(), 1);
  SpriteObject* anim = root->GetAutoPlayAnimation();
  ASSERT_NE(anim, nullptr);
  EXPECT_TRUE(anim->IsVisible());
  IntRect r;
  table.GetRect(r);
  EXPECT_EQ(static_cast<int>(anim->GetX()), r.left + r.Width() / 2);
  EXPECT_EQ(static_cast<int>(anim->GetY()), r.top + r.Height() / 2 - kMjAutoPlayLift);
  ASSERT_GT(anim->GetFrameCount(), 1);
  EXPECT_GT(FramesShown(anim).size(), 1u);
  // Drawn over the table: an opaque pixel of its middle row on the screen.
  ASSERT_TRUE(screen->SaveScreen("mahjong_table_autoplay_1024x768.png"));
  ImageInfo img;
  anim->GetImageRef(img);
  ASSERT_NE(img.frame, nullptr);
  const int iy = img.height / 2;
  int ix = 0;
  while (ix < img.width && testenv::HeadlessScreen::ImagePixel(img, ix, iy) >> 24 != 0xFF) ++ix;
  ASSERT_LT(ix, img.width);
  EXPECT_TRUE(Near(ScreenPixel(anim->GetX() - anim->GetWidth() / 2 + ix, anim->GetY() - anim->GetHeight() / 2 + iy),
                   ImagePixel(img, ix, iy)));

  table.TableClock().SetAutoPlayFlag(0);
  EXPECT_EQ(table.IsAutoPlayOn(), 0);
  EXPECT_FALSE(anim->IsVisible());
  EXPECT_EQ(FramesShown(anim).size(), 1u);  // stopped

  // The server's echo of the own auto-play shows it again; starting the
  // clock clears the flag and hides it; it is made only once.
  table.TableClock().OnAutoPlayOn(app.GetChairNo());
  EXPECT_EQ(table.IsAutoPlayOn(), 1);
  EXPECT_TRUE(anim->IsVisible());
  table.TableClock().StartClock();
  EXPECT_EQ(table.IsAutoPlayOn(), 0);
  EXPECT_FALSE(anim->IsVisible());
  EXPECT_EQ(root->GetAutoPlayAnimation(), anim);
  EXPECT_TRUE(watch->Complete());
}

TEST_F(MjTableTest, StartDoesNothingForASpectator) {
  app.lookOn = true;
  Start(1024, 768);
  table.OnEvent(MakeEvent(table.GetId(), FE_RELAY_11));
  EXPECT_FALSE(table.GetStartButton()->IsVisible());
  table.TableInput().ShowClaimButtons(1);
  EXPECT_FALSE(table.GetClaimButton(MJ_OPTION_HU)->IsVisible());
}

TEST_F(MjTableTest, DrawRepliesOfDelayedEventsAreKeptInTheTablesSlots) {
  Start(1024, 768);
  MjPlayerActions& actions = table.PlayerActions();
  MjDrawReply reply;
  reply.tile = 77;
  reply.wallIndex = 12;
  reply.flags = MJ_DRAW_SELF_HU;
  const MjDrawReply* first = actions.KeepDrawReply(reply);
  ASSERT_NE(first, nullptr);
  MjDrawReply out;
  ASSERT_TRUE(actions.TakeDrawReply(first, out));
  EXPECT_EQ(out.tile, 77);
  EXPECT_EQ(out.wallIndex, 12);
  EXPECT_EQ(out.flags, MJ_DRAW_SELF_HU);
  EXPECT_FALSE(actions.TakeDrawReply(first, out));  // taken once
  EXPECT_FALSE(actions.TakeDrawReply(nullptr, out));
  const MjDrawReply elsewhere;
  EXPECT_FALSE(actions.TakeDrawReply(&elsewhere, out));  // no slot of the table
  // A full store refuses and reports; the event path frees its slot.
  reply.wallIndex = -1;  // the event's tile is laid nowhere
  std::vector<const MjDrawReply*> kept;
  for (int i = 0; i < kMjKeptDrawReplies; ++i) {
    kept.push_back(actions.KeepDrawReply(reply));
    EXPECT_NE(kept.back(), nullptr);
  }
  EXPECT_EQ(actions.KeepDrawReply(reply), nullptr);
  table.OnEvent(GangReplacementDue::Make(table.GetId(), kept[3]));
  EXPECT_EQ(actions.KeepDrawReply(reply), kept[3]);
  table.OnEvent(FlowerReplacementDue::Make(table.GetId(), kept[5]));
  EXPECT_EQ(actions.KeepDrawReply(reply), kept[5]);
}

TEST_F(MjTableTest, BoardsShowNamesMarksDiceAndFlowers) {
  Start(1366, 768);
  table.OnLayout();
  MjPlayerBoard* own = table.GetBoard(3);
  ASSERT_NE(own, nullptr);
  own->SetPlayer(-1);  // ignored
  EXPECT_EQ(own->chair, -1);
  EXPECT_FALSE(own->IsVisible());
  own->SetPlayer(1);
  EXPECT_EQ(own->chair, 1);
  EXPECT_TRUE(own->IsVisible());
  EXPECT_EQ(table.FindObjectByName(plat::Utf8ToGbk("玩家姓名板3").c_str()), own);

  own->SetAutoPlay(1);
  EXPECT_STREQ(own->GetBadgeImage(), "animation_AutoPlay");
  own->SetOffline(1);
  EXPECT_STREQ(own->GetBadgeImage(), "animation_Offline");
  own->SetAutoPlay(0);  // no rank: the badge goes, whatever offline says
  EXPECT_STREQ(own->GetBadgeImage(), "");
  EXPECT_FALSE(own->GetStatusBadge()->IsVisible());
  table.ranks[1] = 4;
  own->SetAutoPlay(0);
  EXPECT_STREQ(own->GetBadgeImage(), "bit_Duan");

  EXPECT_FALSE(own->GetFlowerNumber()->IsVisible());
  own->AddFlower();
  own->AddFlower();
  EXPECT_EQ(own->flowerCount, 2);
  EXPECT_TRUE(own->GetFlowerNumber()->IsVisible());
  EXPECT_EQ(own->GetFlowerNumber()->GetValue(), 2);
  own->ResetMarks();
  EXPECT_EQ(own->flowerCount, 0);
  EXPECT_FALSE(own->GetFlowerNumber()->IsVisible());

  own->ShowBankerDice(3, 5);
  EXPECT_TRUE(own->GetBankerDice()->IsVisible());
  own->HideBankerDice();
  own->ShowBankerDice(0, 5);  // clears, leaves the visibility as it was
  EXPECT_FALSE(own->GetBankerDice()->IsVisible());

  own->ShowReady();
  ASSERT_NE(own->GetStatusAnimation(), nullptr);
  EXPECT_TRUE(own->GetStatusAnimation()->IsVisible());
  own->HideReady();
  EXPECT_FALSE(own->GetStatusAnimation()->IsVisible());

  own->ClearPlayer();
  EXPECT_EQ(own->chair, -1);
  EXPECT_FALSE(own->IsVisible());
}

// The events a tile's body sends to the table view: hover and the right
// button drag for a player, hover only for a spectator; the click event is
// the one the view binds last.
struct TileHandlerCase {
  bool spectator;
  int32_t enter, leave, dragStart;  // 0: no handler
};

class MjTileHandlerTest : public TableFixture, public ::testing::WithParamInterface<TileHandlerCase> {};

TEST_P(MjTileHandlerTest, BodyHandlersSendTableEvents) {
  const TileHandlerCase c = GetParam();
  app.lookOn = c.spectator;
  Start(1024, 768);
  MjTile* t = table.GetPoolTile(7);
  ASSERT_NE(t, nullptr);
  GameObject* body = t->GetBodySprite();
  auto check = [&](int32_t trigger, int32_t expected) {
    EventRecord* h = body->FindHandler(trigger);
    if (!expected) {
      EXPECT_EQ(h, nullptr) << trigger;
      return;
    }
    ASSERT_NE(h, nullptr) << trigger;
    EXPECT_EQ(h->messageId, expected);
    EXPECT_EQ(h->targetId, table.GetId());
    EXPECT_EQ(h->param1, reinterpret_cast<intptr_t>(t));
  };
  check(EV_MOUSE_ENTER, c.enter);
  check(EV_MOUSE_LEAVE, c.leave);
  check(EV_RBUTTON_DOWN, c.dragStart);
  check(EV_RDRAG, c.dragStart ? c.dragStart + 1 : 0);
  check(EV_RBUTTON_UP, c.dragStart ? c.dragStart + 2 : 0);
  check(EV_CLICK, 0);
  t->BindClick(MJ_EV_TILE_CLICK_TURN);
  t->BindClick(MJ_EV_TILE_CLICK_GANG);
  check(EV_CLICK, MJ_EV_TILE_CLICK_GANG);
  int cursor = 0;
  int clicks = 0;
  while (body->NextHandler(EV_CLICK, cursor)) ++clicks;
  EXPECT_EQ(clicks, 1);
}

INSTANTIATE_TEST_SUITE_P(Seats, MjTileHandlerTest,
                         ::testing::Values(TileHandlerCase{false, 80001119, 80001120, 80001125},
                                           TileHandlerCase{true, 80001117, 80001118, 0}));

TEST_F(MjTableTest, PlacementHidesTilesOutOfUseAndKeepsABadFacingsImage) {
  Start(1024, 768);
  MjTile* t = table.GetPoolTile(160);  // past the wall: free
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->state, TILE_FREE);
  t->tileId = 40;
  t->faceUp = 1;
  t->view = 3;
  t->rowPlace = 1;
  t->rowCount = 14;
  t->state = TILE_THROWN;
  t->inUse = 1;
  t->PlaceByState();
  EXPECT_TRUE(t->IsVisible());
  EXPECT_TRUE(t->GetThrowBack()->IsVisible());
  EXPECT_DOUBLE_EQ(t->GetDepth(), 3000);
  t->inUse = 0;
  t->PlaceByState();
  EXPECT_FALSE(t->IsVisible());
  EXPECT_FALSE(t->GetThrowBack()->IsVisible());

  t->state = TILE_ROW;
  t->inUse = 1;
  t->meldKind = 1;
  t->facing = 1;
  t->PlaceByState();
  ImageInfo before;
  t->GetBodySprite()->GetImageRef(before);
  EXPECT_EQ(before.frameIndex, MjFaceFrameOfTile(40));
  t->facing = 6;  // outside 0-3: logged, the image stays
  t->PlaceByState();
  ImageInfo after;
  t->GetBodySprite()->GetImageRef(after);
  EXPECT_EQ(after.frame, before.frame);
  EXPECT_TRUE(t->IsVisible());
  t->inUse = 0;
  t->PlaceByState();
  EXPECT_FALSE(t->IsVisible());
}

TEST(MjPlayerBoardName, CutOnACharacterBoundary) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"abcdefghi", "abcdefghi"},         // 9 bytes stay
      {"abcdefghij", "abcdefgh.."},       // ASCII: 8 bytes
      {"\xD5\xC5\xC8\xFD\xC0\xEE\xCB\xC4\xCD\xF5", "\xD5\xC5\xC8\xFD\xC0\xEE\xCB\xC4.."},
      // a two-byte character across byte 8 is left out whole
      {"abcdefg\xD5\xC5xyz", "abcdefg.."},
  };
  for (const Case& c : cases) EXPECT_EQ(MjPlayerBoard::ShortenName(c.in), c.out) << c.in;
}

// The class and height set the table view lays itself out with, from the
// engine's screen and its main view (three quarters of the width here).
struct ClassCase {
  int width, height;
  MjSizeClass cls;
  MjHeightClass heights;
  int32_t ownTileWidth, wallColumnStep;
};

class MjTableClassTest : public TableFixture, public ::testing::WithParamInterface<ClassCase> {};

TEST_P(MjTableClassTest, LayoutUsesTheClassOfTheScreenAndMainView) {
  const ClassCase c = GetParam();
  Start(c.width, c.height);
  table.OnLayout();
  const MjMetrics& m = table.GetLayoutMetrics();
  EXPECT_EQ(m.sizeClass, c.cls);
  EXPECT_EQ(m.heightClass, c.heights);
  EXPECT_EQ(m.OwnTileWidth, c.ownTileWidth);
  EXPECT_EQ(m.WallColumnStep, c.wallColumnStep);
  EXPECT_EQ(table.GetIntVar(50013), 0x787800);
  EXPECT_EQ(table.GetIntVar(50014), 0xE6641E);
  EXPECT_EQ(table.GetIntVar(50015), 0x404040);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, MjTableClassTest,
    ::testing::Values(ClassCase{800, 600, MJ_CLASS_800, MJ_HEIGHT_SHORT, 50, 11},
                      ClassCase{1024, 768, MJ_CLASS_800, MJ_HEIGHT_MIDDLE, 50, 13},  // main view 767 wide
                      ClassCase{1366, 768, MJ_CLASS_1366, MJ_HEIGHT_MIDDLE, 58, 13},
                      ClassCase{1600, 900, MJ_CLASS_1600, MJ_HEIGHT_MIDDLE, 64, 13},
                      ClassCase{1920, 1080, MJ_CLASS_1600, MJ_HEIGHT_TALL, 64, 14}));

struct ScreenCase {
  int width, height;
  const char* file;
};

class MjTableScreenTest : public TableFixture, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(MjTableScreenTest, TheArrangedTableIsDrawnWhereTheLayoutSays) {
  const ScreenCase sc = GetParam();
  Start(sc.width, sc.height);
  Arrange();
  Step();
  ASSERT_TRUE(screen->SaveScreen(sc.file));
  watch->Allow("");
  EXPECT_TRUE(watch->Complete());

  // Every placed tile is shown at its image's width and shows its image at
  // its computed place (the middle of its body against the image's).
  int probed = 0;
  auto probe = [&](MjTile* t, const char* what) {
    ASSERT_NE(t, nullptr) << what;
    ASSERT_TRUE(t->IsVisible()) << what;
    ImageInfo info;
    t->GetBodySprite()->GetImageRef(info);
    ASSERT_EQ(static_cast<int>(t->GetBodySprite()->GetWidth()), info.width) << what;
    ExpectTileShown(t, what);
    ++probed;
  };
  for (int i = 0; i < 14; ++i) probe(table.HandPlace(3, i), "own hand");
  probe(table.HandPlace(1, 12), "top meld");
  probe(table.HandPlace(0, 13), "left meld");
  probe(table.HandPlace(2, 13), "right hand");
  for (int v = 0; v < 4; ++v) probe(table.DiscardPlace(v, 6), "discard");
  probe(thrown, "thrown");
  EXPECT_EQ(probed, 22);

  // The own row: centred on the table, the drawn tile apart at the right end.
  MjTile* drawn = table.HandPlace(3, 0);
  MjTile* first = table.HandPlace(3, 1);
  EXPECT_EQ(static_cast<int>(drawn->GetX() - first->GetX()), static_cast<int>(drawn->GetWidth()) + 12);
  EXPECT_LT(drawn->GetBottom(), sc.height - 4);
  // Faces of the own hand, backs of the others.
  ImageInfo img;
  drawn->GetBodySprite()->GetImageRef(img);
  EXPECT_EQ(img.frameIndex, MjFaceFrameOfTile(3));
  table.HandPlace(1, 5)->GetBodySprite()->GetImageRef(img);
  EXPECT_EQ(img.frameIndex, 0);

  // The thrown tile's plate lies under it.
  EXPECT_TRUE(thrown->GetThrowBack()->IsVisible());
  EXPECT_LT(thrown->GetThrowBack()->GetDepth(), thrown->GetDepth());

  // The four boards stand at their sides of the main view.
  MjRect mv;
  table.TableLayout().GetMainRect(mv);
  for (int v = 0; v < 4; ++v) {
    MjPlayerBoard* b = table.GetBoard(v);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->IsVisible()) << v;
  }
  EXPECT_EQ(static_cast<int>(table.GetBoard(1)->GetX()), mv.left + mv.Width() / 2);
  EXPECT_EQ(static_cast<int>(table.GetBoard(3)->GetX()), mv.left + mv.Width() / 2);
  EXPECT_LT(table.GetBoard(0)->GetX(), table.GetBoard(2)->GetX());
}

INSTANTIATE_TEST_SUITE_P(Screens, MjTableScreenTest,
                         ::testing::Values(ScreenCase{1024, 768, "mahjong_table_1024x768.png"},
                                           ScreenCase{1366, 768, "mahjong_table_1366x768.png"}));

}  // namespace
