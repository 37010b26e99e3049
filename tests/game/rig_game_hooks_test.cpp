// Where the platform leaves a hook, the real program's own answer, seen
// through the program against the table server: the mahjong scene's table
// corners 13 pixels inside the table with no halo, its player card (the
// name drawn from its point, the picture 50 pixels down, the recharge
// button opening the pay page through the hall), the auto-play
// animation 35 pixels above the table's middle, and the game's notice of
// an exchange activity's silver paid into this game.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/canvas_object.h"
#include "engine/core/sprite_object.h"
#include "engine/widgets/button.h"
#include "frame/game_frame_view.h"
#include "game/game_app.h"
#include "game/mj_game.h"
#include "mahjong/mj_scene_base.h"
#include "net/notify_codes.h"
#include "net/table_bodies.h"
#include "tests/support/app_rig.h"
#include "tests/support/headless_screen.h"

namespace {

using apprig::AppRig;
using apprig::RigOptions;
using testenv::HeadlessScreen;

RigOptions TwoPlayers() {
  RigOptions o;
  o.hall.players.push_back(apprig::Player(o.hall.userId, 0, "东风", 5000));
  o.hall.players.push_back(apprig::Player(1002, 1, "南风", 3000, 3, 1));
  return o;
}

uint32_t ImageRgb(const ImageInfo& image, int x, int y) { return HeadlessScreen::ImagePixel(image, x, y) & 0xFFFFFF; }

TEST(RigGameHooks, TheTablesCornersSitThirteenPixelsInsideItWithNoHalo) {
  AppRig rig(TwoPlayers());
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  rig.Frames(5);
  IntRect r;
  rig.Table()->GetRect(r);
  ImageInfo lt, rb, pattern;
  rig.Frame()->FindImage(lt, "TableCornerLT", 0);
  rig.Frame()->FindImage(rb, "TableCornerRB", 0);
  rig.Frame()->FindImage(pattern, "TablePatten", 0);
  ASSERT_TRUE(lt.frame && rb.frame && pattern.frame);
  EXPECT_TRUE(apprig::Near(rig.Pixel(r.left + kMjCornerInset + lt.width / 2, r.top + kMjCornerInset + lt.height / 2),
                           ImageRgb(lt, lt.width / 2, lt.height / 2)));
  EXPECT_TRUE(apprig::Near(
      rig.Pixel(r.right - kMjCornerInset - rb.width / 2, r.bottom - kMjCornerInset - rb.height / 2),
      ImageRgb(rb, rb.width / 2, rb.height / 2)));
  // Outside the inset corner the table's pattern shows.
  const int x = r.left + kMjCornerInset / 2, y = r.top + kMjCornerInset / 2;
  EXPECT_TRUE(apprig::Near(rig.Pixel(x, y), ImageRgb(pattern, x % pattern.width, y % pattern.height)));
  ASSERT_TRUE(rig.Screenshot("rig_table_corners_1366x768.png"));
}

TEST(RigGameHooks, ThePlayerCardDrawsTheTablesPlaces) {
  AppRig rig(TwoPlayers());
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  rig.MoveTo(400, 300);
  rig.Frames(30);
  ASSERT_TRUE(rig.SendHall(7, apprig::Player(1002, 1, "南风", 3000, 3, 1)));
  ASSERT_TRUE(rig.WaitUntil([&] {
    const CanvasObject* b = rig.Frame()->GetPlayerBoard();
    return b && b->IsVisible();
  }));
  rig.Frames(3);
  const CanvasObject* card = rig.Frame()->GetPlayerBoard();
  ImageInfo picture;
  rig.Frame()->FindImage(picture, rig.Frame()->GetCharacterImage(1, 3).c_str(), 0);
  ASSERT_TRUE(picture.frame);
  ASSERT_EQ(picture.width, 135);
  ASSERT_EQ(picture.height, 270);
  // The character's picture stands 10 pixels in and 50 down: its last rows
  // lie where the platform's card, 10 down, shows none of it.
  const int left = static_cast<int>(card->GetLeft()), top = static_cast<int>(card->GetTop());
  for (const int py : {5, 135, 265}) {
    SCOPED_TRACE(py);
    EXPECT_TRUE(apprig::Near(rig.Pixel(left + 10 + 67, top + 50 + py), ImageRgb(picture, 67, py)));
  }
  ASSERT_TRUE(rig.Screenshot("rig_table_player_card_1366x768.png"));
}

TEST(RigGameHooks, TheCardsRechargeButtonAsksTheHallToOpenThePayPage) {
  RigOptions o = TwoPlayers();
  o.gameIni.push_back({"ADVERT", "Pay", " https://pay.example/vonu "});
  AppRig rig(o);
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  rig.MoveTo(400, 300);
  rig.Frames(30);
  ASSERT_TRUE(rig.SendHall(7, apprig::Player(1002, 1, "南风", 3000, 3, 1)));
  auto* scene = dynamic_cast<MjSceneBase*>(rig.Frame());
  ASSERT_NE(scene, nullptr);
  ASSERT_TRUE(rig.WaitUntil([&] { return scene->GetRechargeButton() && scene->GetRechargeButton()->IsVisible(); }));
  rig.Frames(3);
  rig.ClickOn(scene->GetRechargeButton());
  ASSERT_TRUE(rig.WaitUntil([&] { return !rig.Hall().OpenUrls().empty(); }));
  EXPECT_EQ(rig.Hall().OpenUrls().back().url, "https://pay.example/vonu");
  EXPECT_EQ(rig.Hall().OpenUrls().back().flag, 1);
}

TEST(RigGameHooks, TheAutoPlayAnimationStandsAboveTheTablesMiddle) {
  AppRig rig(TwoPlayers());
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  MjGame& table = *rig.Table();
  table.TableClock().SetAutoPlayFlag(1);
  rig.Frames(3);
  const SpriteObject* anim = rig.Frame()->GetAutoPlayAnimation();
  ASSERT_NE(anim, nullptr);
  EXPECT_TRUE(anim->IsVisible());
  IntRect r;
  table.GetRect(r);
  EXPECT_EQ(static_cast<int>(anim->GetX()), r.left + r.Width() / 2);
  EXPECT_EQ(static_cast<int>(anim->GetY()), r.top + r.Height() / 2 - kMjAutoPlayLift);
}

TEST(RigGameHooks, SilverOfAnExchangeActivityPaidIntoThisGameIsAnnounced) {
  AppRig rig(TwoPlayers());
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  struct Case {
    const char* what;
    int32_t userId;
    int32_t destination;
    int32_t currency;
    int32_t amount;
    bool announced;
  };
  const int32_t own = rig.Script().userId;
  const Case cases[] = {
      {"the own silver", own, table_layout::kPrizeIntoGame, table_layout::kPrizeSilver, 800, true},
      {"another player's", 1002, table_layout::kPrizeIntoGame, table_layout::kPrizeSilver, 801, false},
      {"points", own, table_layout::kPrizeIntoGame, table_layout::kPrizePoints, 802, false},
      {"no amount", own, table_layout::kPrizeIntoGame, table_layout::kPrizeSilver, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    table_layout::WealthUpdate w{.userId = c.userId, .destination = c.destination, .currency = c.currency,
                                 .amount = c.amount};
    const std::vector<uint8_t> body = table_layout::kWealthUpdateHooked.Write(w);
    ASSERT_TRUE(rig.Deliver(NOTIFY_PLAYER_WEALTH_HOOKED, tsv::Bytes(body.begin(), body.end())));
    const std::string line = "兑换活动银两" + std::to_string(c.amount) + "(两)已成功发放到游戏";
    EXPECT_EQ(rig.ChatText().find(line) != std::string::npos, c.announced) << rig.ChatText();
  }
}

}  // namespace
