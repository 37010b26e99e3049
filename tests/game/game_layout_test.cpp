// The game table's layout at every size class of the screen: the metrics
// of the class, the clock beside the table's centre, the dice, the boards
// centred, the game's extra controls, the own tiles' steps, depths and wild
// marks, a hand laid open with its wild tile marked, the set-aside
// flowers; the game-information panel small at a
// screen 600 high and big at 601; screenshots of a running table at
// 1024 x 768 and 1366 x 768 probed at the computed places.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "tests/support/kept_words.h"
#include "engine/core/canvas_object.h"
#include "engine/core/sprite_object.h"
#include "engine/widgets/button.h"
#include "engine/widgets/image_font.h"
#include "game/game_info.h"
#include "game/game_scene.h"
#include "game/game_tile.h"
#include "game/mj_game.h"
#include "mahjong/mj_digit_widget.h"
#include "game/result_board.h"
#include "game/settings_board.h"
#include "tests/mahjong/mj_table_fixture.h"

namespace {

struct SizeCase {
  int width, height;
  const char* sizeClass;  // the prefix of the upright tile images
  int ownWidth, ownHeight;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.width << "x" << c.height; }

// The seats and the room words are the test's.
class LayoutApp : public mjtest::FakeMjApp {
 public:
  ReplyBuffer QueryGameInfo() override { return {record ? record->Data() : nullptr, record ? MjTableRecord::kSize : 0}; }
  MjTableRecord* record = nullptr;
  void SetRoomOptions(uint32_t options) { PutWord(Records().MutableRoom(), 292, static_cast<int32_t>(options)); }
};
// Room option bit 6: the idle start counts down.
constexpr uint32_t kIdleStartRoom = 1u << 6;

template <class Info>
class LayoutFixture : public mjtest::EngineFixture {
 protected:
  // The table over the whole window less its frame, so that the size class
  // is the screen's.
  void Open(int width, int height) {
    StartEngine(width, height);
    game.screenWidth = width;
    game.screenHeight = height;
    game.chair = 1;
    game.Records().SetOwnIdentity(5, 1, 7, 0);
    for (int c = 0; c < 4; ++c) game.Records().MutableSeat(c)->userId = game.seatUsers[c];
    scene->AddObject(&view);
    view.SetRect(IntRect{1, 25, width - 1, height - 4});
    view.OnLayout();
    view.GetRect(r);
  }
  double CentreX() const { return r.left + r.Width() / 2; }
  double CentreY() const { return r.top + r.Height() / 2; }

  LayoutApp game;
  Info gameInfo{&game};
  MjGame& view = *new MjGame(&game, &gameInfo);
  IntRect r;
};

class GameLayoutTest : public LayoutFixture<mjtest::RecordInfo>, public ::testing::WithParamInterface<SizeCase> {
 protected:
  // A round in play whose wild tiles some of the own tiles are.
  void RunRound() {
    mjtest::WriteRunningRound(gameInfo);
    gameInfo.Start([](MJ_START_DATA& d) { d.nWildA = 62; });
    game.record = gameInfo.GetTableRecord();
    view.ResetAll();
    view.OnLayout();
  }
};

TEST_P(GameLayoutTest, ThePartsStandWhereTheGamePutsThem) {
  const SizeCase c = GetParam();
  Open(c.width, c.height);
  const MjMetrics& m = view.GetLayoutMetrics();
  EXPECT_EQ(m.OwnTileWidth, c.ownWidth);
  EXPECT_EQ(m.OwnTileHeight, c.ownHeight);

  // The clock: the hand a quarter of both widths right of the centre, the
  // digits one pixel further, 35 above the centre.
  SpriteObject* hand = view.GetClockHand();
  ImageNumber* digits = view.GetClockDigits();
  ASSERT_TRUE(hand && digits);
  EXPECT_DOUBLE_EQ(hand->GetX(), CentreX() + (hand->GetWidth() + digits->GetWidth()) * 0.25);
  EXPECT_DOUBLE_EQ(digits->GetX(), hand->GetX() + 1);
  EXPECT_DOUBLE_EQ(hand->GetY(), CentreY() - 35);
  EXPECT_DOUBLE_EQ(digits->GetY(), hand->GetY());
  // The dice: 43 left and 63 right of the centre, all on one row.
  const int32_t w = r.Width(), h = r.Height();
  for (int i = 0; i < 4; ++i) {
    ASSERT_NE(view.GetDie(i), nullptr);
    EXPECT_DOUBLE_EQ(view.GetDie(i)->GetX(), r.left + w / 2 + (i % 2 == 0 ? -43 : 63)) << i;
    EXPECT_DOUBLE_EQ(view.GetDie(i)->GetY(), (h - 99) / 2 + r.top - 25) << i;
  }
  // Both boards over the table's centre.
  for (GameObject* board : {static_cast<GameObject*>(view.GetSettingsBoard()),
                            static_cast<GameObject*>(view.GetResultBoard())}) {
    ASSERT_NE(board, nullptr);
    EXPECT_DOUBLE_EQ(board->GetX(), r.left + w / 2);
    EXPECT_DOUBLE_EQ(board->GetY(), r.top + h / 2);
  }
  // The skill panel's slide buttons at its right edge.
  CanvasObject* skill = view.GetSkillPanel();
  ASSERT_NE(skill, nullptr);
  for (Button* b : {view.State().hideSkillButton, view.State().showSkillButton}) {
    ASSERT_NE(b, nullptr);
    EXPECT_DOUBLE_EQ(b->GetX(), skill->GetRight() - b->GetWidth());
    EXPECT_DOUBLE_EQ(b->GetY(), skill->GetY());
  }
  // The idle-start digits beside the start button.
  game.SetRoomOptions(kIdleStartRoom);
  view.StartIdleStartTimer();
  view.OnLayout();
  ImageNumber* idle = view.GetIdleStartDigits();
  Button* start = view.GetStartButton();
  ASSERT_TRUE(idle && start);
  EXPECT_DOUBLE_EQ(idle->GetX(), start->GetRight() + 30);
  EXPECT_DOUBLE_EQ(idle->GetY(), start->GetTop() + 22);

  // The own tiles: one tile's width apart, each in front of the next, the
  // wild ones wearing the marks of the class's images.
  RunRound();
  ImageInfo corner, mark;
  view.FindImage(corner, (std::string(c.sizeClass) + "_largecard_corner").c_str(), 0);
  view.FindImage(mark, (std::string(c.sizeClass) + "_largecard_joker_y").c_str(), 0);
  ASSERT_TRUE(corner.frame && mark.frame);
  int wild = 0, tiles = 0;
  GameTile* previous = nullptr;
  for (int i = 0; i <= view.TableRows().GetLastHandIndex(3); ++i) {
    SCOPED_TRACE(i);
    auto* t = dynamic_cast<GameTile*>(view.HandPlace(3, i));
    if (!t) continue;  // the empty draw place
    ++tiles;
    EXPECT_DOUBLE_EQ(t->GetBodySprite()->GetWidth(), c.ownWidth);
    EXPECT_EQ(t->depth, 2800 - i);
    if (previous) {
      EXPECT_DOUBLE_EQ(previous->GetX() - t->GetX(), c.ownWidth);
    }
    previous = t;
    const bool isWild = view.IsWildTile(t->tileId);
    wild += isWild ? 1 : 0;
    EXPECT_EQ(t->GetWildCorner()->IsVisible() != 0, isWild);
    EXPECT_EQ(t->GetWildMark()->IsVisible() != 0, isWild);
    ImageInfo shown;
    t->GetWildCorner()->GetImageRef(shown);
    EXPECT_EQ(shown.frame, corner.frame);
    t->GetWildMark()->GetImageRef(shown);
    EXPECT_EQ(shown.frame, mark.frame);
  }
  EXPECT_EQ(tiles, 10);
  EXPECT_GT(wild, 0);
  // A hand laid open at the round's end (the opposite seat's): its wild
  // tile wears the marks of its lying face, the others none.
  std::array<TileId, kTileListSize> opened;
  opened.fill(kNoTile);
  TileId wildId = 0;
  while (wildId < 143 && !view.IsWildTile(wildId)) ++wildId;
  std::vector<TileId> plain;
  for (TileId id = 0; plain.size() < 3; ++id)
    if (!view.IsWildTile(id)) plain.push_back(id);
  for (TileId id : {wildId, plain[0], plain[1], plain[2]}) *std::find(opened.begin(), opened.end(), kNoTile) = id;
  ASSERT_EQ(view.TableRows().RevealHand(1, opened.data()), 4);
  view.TableRows().PlaceHandRow(1);
  MjTileScreen screenNow;
  view.GetTileScreen(screenNow);
  int openWild = 0;
  for (int i = 1; i <= 4; ++i) {
    SCOPED_TRACE(i);
    auto* t = dynamic_cast<GameTile*>(view.HandPlace(1, i));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->state, TILE_SINGLE);
    const bool isWild = view.IsWildTile(t->tileId);
    openWild += isWild ? 1 : 0;
    EXPECT_EQ(t->GetWildCorner()->IsVisible() != 0, isWild);
    EXPECT_EQ(t->GetWildMark()->IsVisible() != 0, isWild);
    GameWildMarkNames names;
    ASSERT_TRUE(GameWildMarksOf(GameChooseTileImage(*t, screenNow).name, names));
    ImageInfo expected, shown;
    view.FindImage(expected, names.corner, 0);
    t->GetWildCorner()->GetImageRef(shown);
    ASSERT_NE(expected.frame, nullptr) << names.corner;
    EXPECT_EQ(shown.frame, expected.frame) << names.corner;
  }
  EXPECT_EQ(openWild, 1);
  // The set-aside flowers: the own row runs right, the left column down
  // with depths of its own.
  MjTile* own0 = view.FlowerPlace(3, 0);
  MjTile* own1 = view.FlowerPlace(3, 1);
  MjTile* left = view.FlowerPlace(0, 0);
  ASSERT_TRUE(own0 && own1 && left);
  EXPECT_DOUBLE_EQ(own1->GetX() - own0->GetX(), own0->GetBodySprite()->GetWidth());
  EXPECT_EQ(left->depth, 1000);
  EXPECT_TRUE(watch->Complete());
}

INSTANTIATE_TEST_SUITE_P(Classes, GameLayoutTest,
                         ::testing::Values(SizeCase{800, 600, "800", 50, 72}, SizeCase{1024, 768, "1024", 54, 78},
                                           SizeCase{1366, 768, "1366", 58, 86}, SizeCase{1600, 900, "1600", 64, 94}),
                         [](const ::testing::TestParamInfo<SizeCase>& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

// The game's extra controls, as the parts of the view that make them hand
// them to the layout.
class GameExtrasLayoutTest : public LayoutFixture<CGameInformation> {};

TEST_F(GameExtrasLayoutTest, TheExtraControlsAndAWinnersHuMarkTakeTheirPlaces) {
  Open(1366, 768);
  auto sprite = [this](const char* name) {
    SpriteObject* s = view.CreateSprite(name);
    EXPECT_NE(s, nullptr) << name;
    return s;
  };
  MjGame::ExtraControls& x = view.Extras();
  x.exchange = sprite("btn_ResultClose");
  x.tickets = {sprite("icon_hu"), sprite("icon_hu"), sprite("icon_hu")};
  x.relief = sprite("btn_ResultClose");
  x.reliefMark = sprite("icon_hu");
  x.archive = sprite("btn_ResultClose");
  x.archiveLift = 6;
  x.dialectToggle = sprite("btn_ResultClose");
  x.huMarks = {sprite("icon_hu"), sprite("icon_hu"), sprite("icon_hu"), sprite("icon_hu")};
  // Chair 2 (view 0) won the last round.
  RoundResult result;
  result.end.huCounts[2] = 1;
  result.end.hasWinner = 1;
  gameInfo.OnGameEnd(result);
  view.OnLayout();

  const double ew = x.exchange->GetWidth();
  EXPECT_DOUBLE_EQ(x.exchange->GetX(), r.right - ew / 2 - 3);
  EXPECT_DOUBLE_EQ(x.exchange->GetY(), r.top + 40);
  for (SpriteObject* t : x.tickets) {
    EXPECT_DOUBLE_EQ(t->GetX(), r.right - ew / 2 - 137);
    EXPECT_DOUBLE_EQ(t->GetY(), r.top + 40);
  }
  MjPlayerBoard* own = view.GetBoard(3);
  ASSERT_NE(own, nullptr);
  EXPECT_DOUBLE_EQ(x.relief->GetX(), own->GetRight() + 80);
  EXPECT_DOUBLE_EQ(x.relief->GetY(), own->GetBottom() - 22);
  EXPECT_DOUBLE_EQ(x.reliefMark->GetX(), x.relief->GetX());
  EXPECT_DOUBLE_EQ(x.archive->GetX(), r.right - x.archive->GetWidth() / 2 - 3);
  EXPECT_DOUBLE_EQ(x.archive->GetBottom(), r.bottom);
  CanvasObject* skill = view.GetSkillPanel();
  const double tw = x.dialectToggle->GetWidth();
  EXPECT_DOUBLE_EQ(x.dialectToggle->GetX(), skill->GetLeft() + tw / 2 + 3 * tw + 4);
  EXPECT_DOUBLE_EQ(x.dialectToggle->GetY(), skill->GetY() + 3);
  // Only the winner's view has its mark at the view's anchor.
  MjPoint anchor;
  view.TableLayout().GetViewAnchor(0, anchor);
  EXPECT_DOUBLE_EQ(x.huMarks[0]->GetX(), anchor.x);
  EXPECT_DOUBLE_EQ(x.huMarks[0]->GetY(), anchor.y);
  view.TableLayout().GetViewAnchor(3, anchor);
  EXPECT_NE(x.huMarks[3]->GetY(), anchor.y);
}

// The game-information panel by the screen's height: small up to 600.
struct InfoCase {
  int height;
  const char* background;
  const char* digits;  // the stake's digit picture
  int wildX, wildY;    // the wild tile from the panel's left and centre
  int stakeX, stakeY;  // the stake digits from the panel's top left
};

class GameInfoPanelTest : public LayoutFixture<mjtest::RecordInfo>, public ::testing::WithParamInterface<InfoCase> {};

TEST_P(GameInfoPanelTest, IsSmallUpTo600AndBigAbove) {
  const InfoCase c = GetParam();
  Open(1024, c.height);
  mjtest::WriteRunningRound(gameInfo);  // with a turned-up tile
  view.RoundFlow().ShowGameInfoPanel(1);
  Step();
  CanvasObject* panel = view.GetGameInfoPanel();
  ASSERT_NE(panel, nullptr);
  ImageInfo bk;
  view.FindImage(bk, c.background, 0);
  ASSERT_NE(bk.frame, nullptr);
  EXPECT_DOUBLE_EQ(panel->GetWidth(), bk.width);
  EXPECT_DOUBLE_EQ(panel->GetHeight(), bk.height);
  // Wholly on the table: its right edge at the table's, its top not above
  // the table's.
  EXPECT_DOUBLE_EQ(panel->GetX(), r.right - bk.width / 2.0);
  EXPECT_DOUBLE_EQ(panel->GetY(), std::max(r.top + bk.height - 35.0, r.top + bk.height / 2.0));
  CanvasObject* face = view.State().wildTileCanvas;
  ASSERT_NE(face, nullptr);
  EXPECT_TRUE(face->IsVisible());
  EXPECT_DOUBLE_EQ(face->GetX(), panel->GetLeft() + c.wildX);
  EXPECT_DOUBLE_EQ(face->GetY(), panel->GetY() + c.wildY);
  // The stake: the base silver and the tael sign in the size class's digits.
  DigitWidget* stake = view.State().stakeDigits;
  ASSERT_NE(stake, nullptr);
  EXPECT_DOUBLE_EQ(stake->GetX(), panel->GetLeft() + c.stakeX);
  EXPECT_DOUBLE_EQ(stake->GetY(), panel->GetTop() + c.stakeY);
  EXPECT_EQ(stake->GetShownText(), "500\xC1\xBD");
  EXPECT_EQ(stake->GetZeroPad(), 0);
  ImageInfo digits;
  view.FindImage(digits, c.digits, 0);
  ASSERT_NE(digits.frame, nullptr);
  EXPECT_EQ(stake->GetLineHeight(), digits.height);
  EXPECT_TRUE(watch->Complete());
}

INSTANTIATE_TEST_SUITE_P(Heights, GameInfoPanelTest,
                         ::testing::Values(InfoCase{600, "gameinfo_bk_small", "digit_basesdeposit_small", 75, 10, 60, 10},
                                           InfoCase{601, "gameinfo_bk_big", "digit_basesdeposit_big", 95, 20, 75, 15}),
                         [](const ::testing::TestParamInfo<InfoCase>& info) {
                           return "Height" + std::to_string(info.param.height);
                         });

// The game's table in the game's scene, a round in play: the clock, the
// dice, the game-information panel and the idle-start digits where the
// layout put them.
class GameLayoutScreenTest : public mjtest::EngineFixture, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(GameLayoutScreenTest, ARunningTableShowsTheGamesParts) {
  const SizeCase c = GetParam();
  StartEngine(c.width, c.height);
  LayoutApp game;
  game.screenWidth = c.width;
  game.screenHeight = c.height;
  game.chair = 1;
  game.Records().SetOwnIdentity(5, 1, 7, 0);
  for (int ch = 0; ch < 4; ++ch) game.Records().MutableSeat(ch)->userId = game.seatUsers[ch];
  game.SetRoomOptions(kIdleStartRoom);
  mjtest::RecordInfo gameInfo{&game};
  mjtest::WriteRunningRound(gameInfo);
  gameInfo.Start([](MJ_START_DATA& d) { d.nWildA = 62; });
  game.record = gameInfo.GetTableRecord();
  auto* view = new MjGame(&game, &gameInfo);
  auto* root = new GameScene();
  root->SetTableMaker([view] { return view; });
  scene->AddObject(root);
  root->SetRect(IntRect{0, 0, c.width, c.height});
  view->ResetAll();
  view->StartIdleStartTimer();
  for (int i = 0; i < 4; ++i) view->GetDie(i)->Show();
  view->OnLayout();
  Step(30);  // the game-information panel fades in
  const std::string file = std::string("game_layout_") + std::to_string(c.width) + "x" + std::to_string(c.height) + ".png";
  ASSERT_TRUE(screen->SaveScreen(file.c_str()));

  // Each part shows its own picture at the middle of where it stands.
  auto probe = [&](GameObject* o, const char* image, int frame, const char* what) {
    ASSERT_NE(o, nullptr) << what;
    ASSERT_TRUE(o->IsVisible()) << what;
    ImageInfo img;
    view->FindImage(img, image, frame);
    ASSERT_NE(img.frame, nullptr) << what;
    const int ix = img.width / 2, iy = img.height / 2;
    EXPECT_TRUE(Near(ScreenPixel(o->GetLeft() + ix, o->GetTop() + iy), ImagePixel(img, ix, iy), 4))
        << what << " at " << o->GetX() << "," << o->GetY();
  };
  const IntRect r = [&] {
    IntRect out;
    view->GetRect(out);
    return out;
  }();
  CanvasObject* panel = view->GetGameInfoPanel();
  ASSERT_NE(panel, nullptr);
  EXPECT_DOUBLE_EQ(panel->GetX(), r.right - panel->GetWidth() / 2);
  // The panel's background below its captions; its right edge no further
  // than the table's, beside the side column's splitter.
  ImageInfo bk;
  view->FindImage(bk, "gameinfo_bk_big", 0);
  ASSERT_NE(bk.frame, nullptr);
  EXPECT_TRUE(Near(ScreenPixel(panel->GetLeft() + 4, panel->GetBottom() - 4), ImagePixel(bk, 4, bk.height - 4), 4));
  EXPECT_LE(panel->GetRight(), r.right);
  probe(view->GetDie(0), "dice1_00", 0, "the first die");
  EXPECT_TRUE(view->GetIdleStartDigits()->IsVisible());
  EXPECT_TRUE(view->GetStartButton() != nullptr);
}

INSTANTIATE_TEST_SUITE_P(Screens, GameLayoutScreenTest,
                         ::testing::Values(SizeCase{1024, 768, "1024", 54, 78}, SizeCase{1366, 768, "1366", 58, 86}),
                         [](const ::testing::TestParamInfo<SizeCase>& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
