// Where the platform leaves a hook, the real program's own answer, seen
// through the program against the table server: the game's packs opened
// and its table and side panel attached when the root view is made, the
// mahjong scene's table corners 13 pixels inside the table with no halo,
// its player card (the name and the lines in the table's places, the
// picture 50 pixels down, the recharge button opening the pay page through
// the hall), the auto-play animation 35 pixels above the table's middle,
// the game's notice of an exchange activity's silver paid into this game,
// the game's silence setting keeping the table's effects quiet, the
// game's own notifications reaching its sink, every typed chat line
// going to the server (the game takes none), the help button and the
// player board's event doing nothing, and the main window's dialog bar.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/canvas_object.h"
#include "engine/core/event_record.h"
#include "engine/core/sprite_object.h"
#include "engine/media/music_module.h"
#include "engine/widgets/button.h"
#include "engine/widgets/rich_text_edit.h"
#include "frame/dialog_bar.h"
#include "frame/frame_events.h"
#include "frame/game_frame_view.h"
#include "game/game_app.h"
#include "game/game_notify_sink.h"
#include "game/game_scene.h"
#include "game/game_side_panel.h"
#include "game/main_frame.h"
#include "game/mj_game.h"
#include "game/settings_board.h"
#include "panels/input_bar.h"
#include "mahjong/mj_scene_base.h"
#include "mahjong/mj_table_events.h"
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
  // Text stands where the card's own picture does not show through: the
  // nickname drawn from (195, 61), each value line from x 145 every 20
  // pixels from y 85 (the platform's card centres the name at y 46 and
  // steps its lines by 18 from y 70).
  ImageInfo face;
  rig.Frame()->FindImage(face, "bit_playerdetail", 0);
  ASSERT_TRUE(face.frame);
  auto inkIn = [&](int x0, int y0, int w, int h) {
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x)
        if (!apprig::Near(rig.Pixel(left + x, top + y), ImageRgb(face, x, y), 8)) return true;
    return false;
  };
  EXPECT_TRUE(inkIn(195, 61, 20, 14)) << "the nickname";
  EXPECT_FALSE(inkIn(150, 46, 44, 14)) << "nothing left of the nickname's point";
  for (int line = 0; line < 11; ++line) {
    SCOPED_TRACE(line);
    EXPECT_TRUE(inkIn(145, 85 + 20 * line, 95, 12));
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

// The root view's first hook opens the game's packs, in their order, before
// the chrome is made from their pictures; its last attaches the game's
// table and side panel, both side widths that of the screen.
TEST(RigGameHooks, TheRootViewOpensTheGamesPacksAndAttachesItsTwoViews) {
  AppRig rig(TwoPlayers());
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  auto* scene = dynamic_cast<GameScene*>(rig.Frame());
  ASSERT_NE(scene, nullptr);
  ASSERT_EQ(scene->OpenedPacks().size(), kGamePackCount);
  for (size_t i = 0; i < kGamePackCount; ++i) EXPECT_EQ(scene->OpenedPacks()[i], GameScene::PackPath(kGamePacks[i]));
  ImageInfo top;
  scene->FindImage(top, "Frame_Top", 0);
  ASSERT_TRUE(top.frame);
  ASSERT_NE(scene->GetTitleBar(), nullptr);
  EXPECT_EQ(scene->GetTitleBar()->PixelHeight(), top.height);

  EXPECT_EQ(scene->GetMainGameView(), static_cast<MainGameView*>(rig.Table()));
  EXPECT_EQ(rig.Find("MainGame"), static_cast<GameObject*>(rig.Table()));
  ASSERT_NE(dynamic_cast<GameSidePanel*>(scene->GetSubSystemView()), nullptr);
  EXPECT_EQ(rig.Find("SubSystem"), static_cast<GameObject*>(scene->GetSubSystemView()));
  EXPECT_EQ(scene->GetSideWidth(), scene->GetSidePanelWidth());
  EXPECT_EQ(scene->GetDefaultSideWidth(), scene->GetSidePanelWidth());
}

// The main window hands the server's notifications to the game's own sink:
// the recharge page's address, which only the game reads, reaches the game.
TEST(RigGameHooks, TheServersNotificationsReachTheGamesOwnSink) {
  AppRig rig(TwoPlayers());
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  const std::string url = "https://pay.example/charge";
  ASSERT_TRUE(rig.Deliver(GAME_NOTIFY_RECHARGE_URL, tsv::Bytes(url + '\0')));
  EXPECT_EQ(rig.App().RechargePageUrl(), url);
}

// The game takes no typed line: each goes to the server as typed, whatever
// it looks like, and the editor is emptied.
TEST(RigGameHooks, EveryTypedChatLineGoesToTheServer) {
  AppRig rig(TwoPlayers());
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  SystemInputBar* bar = rig.InputBar();
  ASSERT_NE(bar, nullptr);
  size_t sent = 0;
  for (const char* line : {"你好", "/help", "/quit", "!bank 100"}) {
    SCOPED_TRACE(line);
    rig.ClickOn(bar->GetEditor());
    rig.Type(line);
    rig.Key(SDLK_RETURN);
    ASSERT_TRUE(rig.WaitForRequest(201211, ++sent)) << rig.Log();
    EXPECT_EQ(apprig::Utf8(apprig::TextAt(rig.LastRequest(201211)->body, 48)), line);
    EXPECT_EQ(bar->GetEditor()->GetText(), "");
    rig.Step(2100);  // past the least gap between two lines
  }
}

// What a button or an event could have opened, sent or changed.
struct Seen {
  size_t pages = 0, requests = 0, boards = 0;
  bool settingsBoard = false, card = false, ended = false;
  int cardUser = -1;
  std::string chat;
  bool operator==(const Seen&) const = default;
};
void PrintTo(const Seen& s, std::ostream* os) {
  *os << "pages " << s.pages << ", requests " << s.requests << ", boards " << s.boards << ", settings "
      << s.settingsBoard << ", card " << s.card << " of " << s.cardUser << ", ended " << s.ended;
}
Seen Look(const AppRig& rig) {
  Seen s;
  s.pages = rig.Hall().OpenUrls().size();
  s.requests = rig.Requests().size();
  s.boards = rig.Frame()->ShownBoards();
  s.settingsBoard = rig.Table()->GetSettingsBoard() && rig.Table()->GetSettingsBoard()->IsVisible();
  const CanvasObject* card = rig.Frame()->GetPlayerBoard();
  s.card = card && card->IsVisible();
  s.cardUser = rig.Frame()->GetShownUserId();
  s.chat = rig.ChatText();
  s.ended = rig.Ended();
  return s;
}

// Half a second of the program, and as long of the wall clock for what it
// might have sent to reach the server.
void Settle(AppRig& rig) {
  rig.Frames(50);
  rig.WaitUntil([] { return false; }, 500);
}

// The title buttons beside each other: the settings button opens the
// game's settings board, the help button opens nothing (there is no help
// page); the player board's event, which nothing at this table sends,
// leaves the shown card as it was.
TEST(RigGameHooks, TheHelpButtonAndThePlayerBoardsEventOpenNothing) {
  AppRig rig(TwoPlayers());
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  rig.Frames(5);
  struct Case {
    const char* what;
    int button;
    bool opensSettings;
  };
  for (const Case& c : {Case{"help", 4, false}, Case{"settings", 3, true}}) {
    SCOPED_TRACE(c.what);
    Button* b = rig.Frame()->GetTitleButton(c.button);
    ASSERT_TRUE(b && b->IsVisible());
    Seen expected = Look(rig);
    expected.settingsBoard = c.opensSettings;
    rig.ClickOn(b);
    Settle(rig);
    EXPECT_EQ(Look(rig), expected);
  }
  rig.Table()->GetSettingsBoard()->Hide();

  rig.MoveTo(400, 300);
  ASSERT_TRUE(rig.SendHall(7, apprig::Player(1002, 1, "南风", 3000, 3, 1)));
  ASSERT_TRUE(rig.WaitUntil([&] { return Look(rig).card; }));
  const Seen before = Look(rig);
  ASSERT_EQ(before.cardUser, 1002);
  rig.Frame()->OnEvent(MakeEvent(rig.Frame()->GetId(), FE_PLAYER_BOARD_HOOK, 1002, 0));
  Settle(rig);
  EXPECT_EQ(Look(rig), before);
}

// The game's main window has a dialog bar along its top, made from its
// template when the window is created. It holds no controls and takes no
// room: the title bar and the table keep their places.
TEST(RigGameHooks, TheMainWindowHasItsDialogBarAlongItsTop) {
  AppRig rig(TwoPlayers());
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  const DialogBar* bar = rig.Window()->GetDialogBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->templateId, kMainFrameBarId);
  EXPECT_EQ(bar->controlId, kMainFrameBarId);
  EXPECT_EQ(bar->style, kBarAlignTop | kBarBorderBottom | kBarToolTips | kBarFlyBy);
  EXPECT_EQ(static_cast<int>(rig.Frame()->GetTitleBar()->GetTop()), 0);
  IntRect r;
  rig.Table()->GetRect(r);
  EXPECT_EQ(r.top, 25);
}

// The game's silence setting reaches the table: with it on, the dice's
// landing plays no sound; with it off, the dice's sound plays.
TEST(RigGameHooks, TheSilenceSettingKeepsTheTablesEffectsQuiet) {
  AppRig rig(TwoPlayers());
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  auto* music = dynamic_cast<MusicModule*>(rig.Table()->GetMusicModule());
  ASSERT_NE(music, nullptr);
  for (const int32_t silence : {1, 0}) {
    SCOPED_TRACE(silence);
    rig.App().Settings().KeepSilence = silence;
    const size_t playing = music->PlayCount();
    rig.Table()->OnEvent(MakeEvent(rig.Table()->GetId(), MJ_EV_DICE_FIRST_DONE));
    EXPECT_EQ(music->PlayCount(), playing + (silence ? 0 : 1));
  }
}

}  // namespace
