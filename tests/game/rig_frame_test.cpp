// The frame through the real program: the server's message box, the hall's
// player card and spectators, the borderless main window (fit, minimise,
// drag, the shop button), the room words of the command line, the match
// data the application keeps, and the replay viewer's file chooser and
// tooltips.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/canvas_object.h"
#include "engine/core/sprite_object.h"
#include "engine/widgets/button.h"
#include "engine/widgets/image_font.h"
#include "engine/widgets/rich_text_view.h"
#include "frame/game_frame_view.h"
#include "frame/replay_file_chooser.h"
#include "frame/replay_player.h"
#include "frame/system_message_box.h"
#include "game/game_app.h"
#include "game/main_frame.h"
#include "panels/user_list.h"
#include "platform/files.h"
#include "platform/sdl_window.h"
#include "tests/support/app_rig.h"
#include "tools/replaywriter/replay_script.h"
#include "tools/tableserver/ts_bodies.h"
#include "tools/tableserver/ts_match_script.h"

namespace {

using apprig::AppRig;
using apprig::RigOptions;

constexpr int32_t kAskCardMessage = 0x9108;  // the player card of a user, asked of the hall

RigOptions TwoPlayers() {
  RigOptions o;
  o.hall.players.push_back(apprig::Player(o.hall.userId, 0, "东风", 5000));
  o.hall.players.push_back(apprig::Player(1002, 1, "南风", 3000, 3, 1));
  return o;
}

tsv::Bytes TextBody(const std::string& utf8) {
  const std::string gbk = apprig::Gbk(utf8);
  tsv::Bytes b(gbk.begin(), gbk.end());
  b.push_back(0);
  return b;
}

size_t PostsOf(AppRig& rig, uint32_t message) {
  size_t n = 0;
  for (const auto& p : rig.Hall().Posts()) n += p.message == message;
  return n;
}

// ---------------------------------------------------------------------------
// The server's message box (210530).

TEST(RigFrame, TheServersMessageBoxShowsItsTextWithoutCaptionAndOnlyCloses) {
  AppRig rig(TwoPlayers());
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  ASSERT_TRUE(rig.Deliver(210530, TextBody("服务器将于十分钟后维护")));
  rig.Frames(3);
  auto* box = dynamic_cast<SystemMessageBox*>(rig.Frame()->GetPlainMessageBox());
  ASSERT_NE(box, nullptr) << "a plain message box";
  EXPECT_EQ(box->GetTitle(), "") << "no caption";
  EXPECT_EQ(box->GetCancelButton(), nullptr);
  EXPECT_EQ(box->GetCountdownCanvas(), nullptr) << "no countdown";
  ASSERT_TRUE(rig.Screenshot("rig_server_message_box_1366x768.png"));
  // Long past the 30 seconds after which the old board left the table.
  rig.Step(32000);
  ASSERT_EQ(rig.Frame()->GetPlainMessageBox(), box) << "it waits for the player";
  rig.ClickOn(box->GetOkButton());
  rig.Frames(3);
  EXPECT_EQ(rig.Frame()->GetPlainMessageBox(), nullptr) << "OK closed it";
  EXPECT_TRUE(rig.Requests(201125).empty()) << "no leave request";
  EXPECT_FALSE(rig.Ended());
}

// ---------------------------------------------------------------------------
// The hall's player card (record 7) and its spectators (record 4).

TEST(RigFrame, TheHallsCardRecordShowsTheCardWithItsPictureAtThePointer) {
  AppRig rig(TwoPlayers());
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  rig.MoveTo(400, 300);
  rig.Frames(30);
  const size_t asked = PostsOf(rig, kAskCardMessage);
  ASSERT_TRUE(rig.SendHall(7, apprig::Player(1002, 1, "南风", 3000, 3, 1)));
  ASSERT_TRUE(rig.WaitUntil([&] {
    const CanvasObject* b = rig.Frame()->GetPlayerBoard();
    return b && b->IsVisible();
  })) << "the card shows";
  CanvasObject* board = rig.Frame()->GetPlayerBoard();
  EXPECT_EQ(rig.Frame()->GetShownUserId(), 1002);
  // Left of the table's middle the card's left edge is the pointer's.
  EXPECT_EQ(static_cast<int>(board->GetLeft()), 400);
  EXPECT_EQ(PostsOf(rig, kAskCardMessage), asked) << "the hall is not asked again";
  // The character's picture came from the hall's folder.
  EXPECT_EQ(rig.Frame()->GetCharacterImage(1, 3), "Character1Type3");
  rig.Frames(3);
  ASSERT_TRUE(rig.Screenshot("rig_player_card_1366x768.png"));

  // The same player's card again (the hall answering a refresh) is drawn
  // where the card stands.
  rig.MoveTo(700, 500);
  const double left = board->GetLeft(), top = board->GetTop();
  ASSERT_TRUE(rig.SendHall(7, apprig::Player(1002, 1, "南风", 3300, 3, 1)));
  rig.Step(500);
  EXPECT_EQ(board->GetLeft(), left);
  EXPECT_EQ(board->GetTop(), top);
}

int RowsOf(AppRig& rig, int32_t userId) {
  auto* bar = rig.FindAs<UserListBar>("UserListBar");
  if (!bar || !bar->GetList()) return -1;
  int n = 0;
  for (const UserListRow& row : bar->GetList()->Rows()) n += row.record.userId == userId;
  return n;
}

int SpectatorRecordsOf(const GameFrameApp& app, int32_t userId) {
  int n = 0;
  for (int i = 0; i < TableRecords::kSpectators; ++i) n += app.Records().Spectator(i).userId == userId;
  return n;
}

TEST(RigFrame, AHallSpectatorIsListedOnceAndGoesWhenTheyLeave) {
  AppRig rig(TwoPlayers());
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  const int before = rig.App().Records().Table().SpectatorCount();
  const PLAYER_RECORD guest = testhall::MakePlayer(1005, 1, apprig::Gbk("看客"), 3, 1);
  ASSERT_TRUE(rig.SendHall(4, guest));
  ASSERT_TRUE(rig.WaitUntil([&] { return RowsOf(rig, 1005) > 0; })) << "the user list shows the spectator";
  // The hall says it again (a second look): still one record and one row.
  ASSERT_TRUE(rig.SendHall(4, guest));
  rig.Step(500);
  EXPECT_EQ(SpectatorRecordsOf(rig.App(), 1005), 1);
  EXPECT_EQ(RowsOf(rig, 1005), 1);
  EXPECT_EQ(rig.App().Records().Table().SpectatorCount(), before + 1);

  // The server says the spectator left (211020): record and row go.
  tsv::Bytes left(4, 0);
  const int32_t id = 1005;
  std::memcpy(left.data(), &id, 4);
  ASSERT_TRUE(rig.Deliver(211020, left));
  rig.Frames(3);
  EXPECT_EQ(SpectatorRecordsOf(rig.App(), 1005), 0);
  EXPECT_EQ(RowsOf(rig, 1005), 0) << "no row stays behind";
  EXPECT_EQ(rig.App().Records().Table().SpectatorCount(), before);
  EXPECT_EQ(RowsOf(rig, 1002), 1) << "the seated player stays";
}

// ---------------------------------------------------------------------------
// The main window: no system caption; the root view fits, restores,
// minimises and drags it, and its shop button names the shop's address.

TEST(RigFrame, TheBorderlessWindowFitsMinimisesAndDragsByItsTitleBar) {
  AppRig rig(TwoPlayers());
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  plat::SdlWindow& sdl = rig.Window()->GetSdlWindow();
  EXPECT_TRUE(SDL_GetWindowFlags(sdl.Handle()) & SDL_WINDOW_BORDERLESS);
  IntRect r;
  ASSERT_TRUE(rig.App().GetWindowRect(r));
  EXPECT_EQ(r, (IntRect{0, 0, 1366, 768}));

  // The fit button: the default size at the saved place, then the work area.
  Button* fit = rig.Frame()->GetTitleButton(1);
  ASSERT_NE(fit, nullptr);
  rig.ClickOn(fit);
  rig.Frames(3);
  ASSERT_TRUE(rig.App().GetWindowRect(r));
  EXPECT_EQ(r, (IntRect{100, 100, 1150, 700}));
  EXPECT_EQ(rig.Width(), 1050) << "the root view took the new size";
  ASSERT_TRUE(rig.Screenshot("rig_restored_window_1050x600.png"));
  // A double click on the title bar (clear of its buttons) fits it again.
  rig.DoubleClick(300, 10);
  rig.Frames(3);
  ASSERT_TRUE(rig.App().GetWindowRect(r));
  EXPECT_EQ(r, (IntRect{0, 0, 1366, 768}));

  // Dragging a fitted window first restores it under the pointer, then
  // moves it with the pointer.
  rig.ClickOn(fit);
  rig.Frames(3);
  rig.Press(300, 10);
  rig.MoveTo(360, 30);
  rig.Frames(2);
  ASSERT_TRUE(rig.App().GetWindowRect(r));
  EXPECT_EQ(r.left, 160);
  EXPECT_EQ(r.top, 120);
  EXPECT_EQ(r.Width(), 1050);
  rig.Release(300, 10);

  Button* minimise = rig.Frame()->GetTitleButton(2);
  ASSERT_NE(minimise, nullptr);
  rig.ClickOn(minimise);
  rig.Frames(3);
  EXPECT_TRUE(sdl.IsMinimized());
  EXPECT_FALSE(rig.Ended());
}

TEST(RigFrame, TheShopButtonAsksTheHallToOpenTheShopsAddress) {
  RigOptions o = TwoPlayers();
  o.gameIni.push_back({"ADVERT", "Shop", "https://shop.example/"});
  AppRig rig(o);
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  rig.ClickOn(rig.Frame()->GetTitleButton(5));
  ASSERT_TRUE(rig.WaitUntil([&] { return !rig.Hall().OpenUrls().empty(); }));
  EXPECT_EQ(rig.Hall().OpenUrls().back().url, "https://shop.example");
  EXPECT_EQ(rig.Hall().OpenUrls().back().flag, 1);
}

// ---------------------------------------------------------------------------
// The room words of the command line (fields 12-14) hold until the hall's
// start data replace them.

TEST(RigFrame, TheCommandLinesRoomWordsHoldUntilTheStartData) {
  RigOptions o = TwoPlayers();
  o.room = apprig::RoomKind::kAsScripted;
  o.hall.roomFlags = testhall::kSilverRoomFlag;
  o.hall.roomOptions = testhall::kSafeBoxRoomOption;
  o.hall.roomOptions3 = 1u << 18;
  o.hall.answerAnnouncement = false;
  o.enter = false;
  AppRig rig(o);
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  rig.Step(200);
  ASSERT_EQ(rig.Hall().StartDataSent(), 0u) << "no start data yet";
  EXPECT_EQ(rig.App().GetRoomFlags(), testhall::kSilverRoomFlag);
  EXPECT_EQ(rig.App().GetRoomOptions(), testhall::kSafeBoxRoomOption);
  EXPECT_EQ(rig.App().GetRoomOptions3(), 1u << 18);
  EXPECT_TRUE(rig.App().IsSilverRoom()) << "the room is known before the start data";
}

// ---------------------------------------------------------------------------
// The match data the application keeps: the sign-up fee, the start of the
// match and the last result.

TEST(RigFrame, TheSignUpFeeTheMatchStartAndTheResultReachTheApplication) {
  RigOptions o;
  o.room = apprig::RoomKind::kMatch;
  o.match.firstEnterBody = tsv::Bytes{1, 0, 0, 0, 30, 0, 0, 0};  // 30 taels
  AppRig rig(o);
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  rig.Frames(10);
  EXPECT_EQ(rig.App().GetSignUpFeeKind(), 1);
  EXPECT_EQ(rig.App().GetSignUpFee(), 30);
  ImageFont* fee = rig.Frame()->GetFeeLabel();
  ASSERT_NE(fee, nullptr);
  EXPECT_TRUE(fee->IsVisible()) << "the fee stands beside the sign-up button";
  EXPECT_EQ(static_cast<int>(fee->GetWidth()), fee->MeasureWidth(apprig::Gbk("报名费30两\r\n").c_str()));
  ASSERT_TRUE(rig.Screenshot("rig_match_fee_1366x768.png"));

  const int raised = rig.Window()->GetSdlWindow().RaiseCount();
  ASSERT_TRUE(rig.Deliver(tsv::kNoteMatchBegin, tsv::Bytes(40, 0)));
  EXPECT_EQ(rig.Window()->GetSdlWindow().RaiseCount(), raised + 1) << "the window comes to the front";

  tsv::MatchResult result;
  result.userId = rig.Script().userId;
  result.value16 = 12;
  result.place = 3;
  ASSERT_TRUE(rig.Deliver(tsv::kNoteMatchEnd, tsv::MatchEndBody()));
  ASSERT_TRUE(rig.Deliver(tsv::kNoteMatchResult, tsv::MatchResultBody(result)));
  ASSERT_TRUE(rig.StepUntil([&] { return rig.App().GetMatchFinalPlace() == 3; }, 10000));
  EXPECT_EQ(rig.App().GetMatchResultValue16(), 12);
}

// Whether the sprite shows the named image (UTF-8).
bool ShowsImage(GameFrameView* view, SpriteObject* sprite, const char* utf8) {
  if (!sprite || !sprite->IsVisible()) return false;
  ImageInfo shown, named;
  sprite->GetImageRef(shown);
  view->FindImage(named, apprig::Gbk(utf8).c_str(), 0);
  return shown.frame && shown.frame == named.frame;
}

// The match's end and result through the real program: the end animation,
// then the result board and the own match record written from the server's
// result record. Bodies short of their records are refused at the sink:
// nothing shows and the match is not over.
TEST(RigFrame, TheMatchEndAndTheResultBoardShowTheServersRecords) {
  RigOptions o;
  o.room = apprig::RoomKind::kMatch;
  tsv::MatchStart start;
  start.userId = o.hall.userId;
  start.rankBadge = 1;
  start.rankPoints = 100;
  o.match.firstEnterCode = tsv::kMatchStartData;
  o.match.firstEnterBody = tsv::MatchStartBody(start);
  AppRig rig(o);
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  rig.Frames(10);
  GameFrameView* view = rig.Frame();
  ASSERT_NE(view, nullptr);
  ASSERT_NE(rig.App().FindMatchPlayer(o.hall.userId), nullptr);
  ASSERT_TRUE(rig.Deliver(tsv::kNoteMatchBegin, tsv::Bytes(16, 0)));

  ASSERT_TRUE(rig.Deliver(tsv::kNoteMatchEnd, tsv::Bytes(39, 0)));
  ASSERT_TRUE(rig.Deliver(tsv::kNoteMatchResult, tsv::Bytes(223, 0)));
  rig.Frames(5);
  EXPECT_FALSE(rig.App().IsMatchOver());
  EXPECT_FALSE(ShowsImage(view, view->GetMatchAnimation(), "animation_MatchEnd"));
  EXPECT_EQ(view->GetResultBoard(), nullptr);
  const std::string log = rig.Log();
  EXPECT_NE(log.find("notification 211190 with 39 bytes (needs 40) dropped"), std::string::npos) << log;
  EXPECT_NE(log.find("notification 211191 with 223 bytes (needs 224) dropped"), std::string::npos) << log;

  ASSERT_TRUE(rig.Deliver(tsv::kNoteMatchEnd, tsv::MatchEndBody()));
  ASSERT_TRUE(rig.WaitUntil([&] { return ShowsImage(view, view->GetMatchAnimation(), "animation_MatchEnd"); }));
  EXPECT_TRUE(rig.App().IsMatchOver());
  ASSERT_TRUE(rig.Screenshot("rig_match_end_1366x768.png"));

  tsv::MatchResult result;
  result.userId = o.hall.userId;
  result.value16 = 12;
  result.place = 2;
  result.gainedPoints = 35;
  result.coupons = 6;
  result.silver = 800;
  result.awardId = 9;
  result.awardText = apprig::Gbk("冠军奖杯");
  result.rankBadge = 4;
  result.rankPoints = 1200;
  result.nextRankPoints = 1500;
  ASSERT_TRUE(rig.Deliver(tsv::kNoteMatchResult, tsv::MatchResultBody(result)));
  ASSERT_TRUE(rig.WaitUntil([&] { return view->GetResultBoard() && view->GetResultBoard()->IsVisible(); }));
  rig.Frames(3);
  EXPECT_EQ(rig.App().GetMatchFinalPlace(), 2);
  EXPECT_EQ(rig.App().GetMatchResultValue16(), 12);
  const table_layout::MatchPlayer me = table_layout::ReadMatchPlayer(*rig.App().FindMatchPlayer(o.hall.userId));
  EXPECT_EQ(me.rankBadge, 4);
  EXPECT_EQ(me.rankPoints, 1200);
  EXPECT_EQ(me.nextRankPoints, 1500);
  ASSERT_NE(view->GetResultText(), nullptr);
  const std::string text = apprig::Utf8(apprig::PaneText(*view->GetResultText()));
  for (const char* line : {"冠军奖杯", "银两   +800", "奖券   +6", "段位分   +35"})
    EXPECT_NE(text.find(line), std::string::npos) << line << " in " << text;
  Button* action = view->GetResultActionButton();
  ASSERT_NE(action, nullptr);
  EXPECT_TRUE(ShowsImage(view, action->GetSprite(), "btn_Award"));
  // The award text shows in its colour once the pane has painted.
  const IntRect award = apprig::TextRect(*view->GetResultText(), apprig::Gbk("冠军奖杯"));
  ASSERT_GT(award.Width(), 0);
  ASSERT_TRUE(rig.WaitUntil([&] {
    return rig.CountPixels(award, [](uint32_t p) { return (p >> 16 & 0xFF) > 160 && (p >> 8 & 0xFF) > 160 && (p & 0xFF) < 96; }) > 0;
  })) << "the award text is painted";
  ASSERT_TRUE(rig.Screenshot("rig_match_result_1366x768.png"));

  // The award button opens the page of the result's award.
  rig.ClickOn(action);
  ASSERT_TRUE(rig.WaitUntil([&] { return !rig.Hall().OpenUrls().empty(); }));
  EXPECT_NE(rig.Hall().OpenUrls().back().url.find("&act=lj&awardid=9"), std::string::npos)
      << rig.Hall().OpenUrls().back().url;
}

// ---------------------------------------------------------------------------
// The replay viewer: "选择录像" opens the program's own file chooser, and the
// buttons' tooltips fit their texts.

std::vector<uint8_t> Replay(int32_t firstUser) {
  const std::string script = "layout game\ngame vonu\ngame-id 359\nversion 1 1\nrecorder 1001 0\n"
                             "started 20261227 081500\nsaved 20261227 083000\n"
                             "table room=22 table=33 flags=4 silver-room=1 seats=4\n"
                             "player chair=0 id=1001 name=\"东风\" silver=1000 points=10\n"
                             "player chair=1 id=" +
                             std::to_string(firstUser) +
                             " name=\"南风\" silver=2000 points=20\n"
                             "at 100 silver chair=0 silver=900\n";
  std::vector<std::string> errors;
  auto file = replaywriter::BuildReplay(script, errors);
  EXPECT_TRUE(file.has_value()) << (errors.empty() ? "" : errors[0]);
  return file.value_or(std::vector<uint8_t>{});
}

TEST(RigFrame, TheViewersOpenButtonChoosesAReplayOnTheProgramsOwnBoard) {
  RigOptions o;
  o.viewerReplay = Replay(1002);
  AppRig rig(o);
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  ReplayPlayer* player = rig.ReplayControl();
  ASSERT_TRUE(player->IsLoaded());
  const std::string other = rig.Home() + "/replays/东风/other.qzrep";
  std::filesystem::create_directories(rig.Home() + "/replays/东风");
  const std::vector<uint8_t> bytes = Replay(1003);
  ASSERT_TRUE(plat::WriteFileBytes(other, bytes.data(), bytes.size()));

  rig.ClickOn(player->GetButton(replay_events::kOpenFile));
  ReplayFileChooser* chooser = player->GetFileChooser();
  ASSERT_NE(chooser, nullptr) << "the button opens the chooser";
  EXPECT_EQ(chooser->GetFolder(), rig.Home() + "/replays");
  ASSERT_EQ(chooser->GetEntries().size(), 2u);
  EXPECT_EQ(chooser->GetEntries()[0].name, "东风") << "the folder first";
  EXPECT_EQ(chooser->GetEntries()[1].name, "viewer.qzrep");
  rig.Frames(3);
  ASSERT_TRUE(rig.Screenshot("rig_replay_chooser_1366x768.png"));

  // Rows are the font's height and 6 more, under a header row.
  const CanvasObject* list = chooser->GetTextCanvas();
  const auto row = [&](int i) {
    return apprig::Point{static_cast<int>(list->GetLeft()) + 40, static_cast<int>(list->GetTop()) + 20 * (i + 1) + 10};
  };
  rig.DoubleClick(row(0).x, row(0).y);
  rig.Frames(2);
  ASSERT_EQ(chooser->GetEntries().size(), 2u) << "the folder was entered: the way back and its file";
  EXPECT_TRUE(chooser->GetEntries()[0].up);
  rig.Click(row(1).x, row(1).y);
  EXPECT_EQ(chooser->GetSelected(), 1);
  rig.ClickOn(chooser->GetOkButton());
  rig.Frames(3);
  EXPECT_EQ(player->GetFileChooser(), nullptr) << "the chooser closed";
  EXPECT_EQ(rig.App().FindUserRecord(1003) != nullptr, true) << "the chosen replay's table is shown";
}

TEST(RigFrame, TheViewersTooltipsFitTheirTexts) {
  RigOptions o;
  o.width = 1024;
  o.viewerReplay = Replay(1002);
  AppRig rig(o);
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  ReplayPlayer* player = rig.ReplayControl();
  const Button* open = player->GetButton(replay_events::kOpenFile);
  const apprig::Point at = AppRig::Centre(open);
  rig.MoveTo(at.x, at.y);
  ASSERT_TRUE(rig.StepUntil([&] { return player->GetTooltip() && player->GetTooltip()->IsVisible(); }, 5000));
  const CanvasObject* tip = player->GetTooltip();
  EXPECT_EQ(player->GetTooltipText(), apprig::Gbk("选择录像"));
  EXPECT_EQ(static_cast<int>(tip->GetWidth()), 8 * 6 + 6) << "eight bytes of text, 6 pixels each, and the margins";
  EXPECT_EQ(static_cast<int>(tip->GetHeight()), 18);
  rig.Frames(2);
  ASSERT_TRUE(rig.Screenshot("rig_replay_tooltip_1024x768.png"));
}

}  // namespace
